#include "tree/RelatiesMomentopname.h"

#include "tree/RelatieIndexBestand.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>

namespace {
thread_local const RelatiesMomentopname* t_kopie = nullptr;
}

RelatiesMomentopname::RelatiesMomentopname(const RelatieIndexBestand& index) : m_index(&index)
{
    // The counter first: a change made while the copy is taken moves it, so
    // the copy is never taken for valid when it could miss that change.
    m_wijzigingen = MemberFile::Wijzigingen();
    index.KopieerAlle(m_entries);
}

RelatiesMomentopname::RelatiesMomentopname(const Stamboom& boom) : RelatiesMomentopname(boom.RelatieIdx) {}

bool RelatiesMomentopname::Geldig() const
{
    return MemberFile::Wijzigingen() == m_wijzigingen;
}

bool RelatiesMomentopname::VanPersoon(std::uint32_t persoon, std::vector<RELATIE_IDX>& uit) const
{
    if (!Geldig()) return false;
    // The index keeps each person's entries together, persons in rising order.
    const auto begin = std::partition_point(m_entries.begin(), m_entries.end(),
                                            [persoon](const RELATIE_IDX& e) { return e.Persoon < persoon; });
    auto eind = begin;
    while (eind != m_entries.end() && eind->Persoon == persoon)
        ++eind;
    uit.assign(begin, eind);
    return true;
}

RelatiesMomentopname::Lezen::Lezen(const RelatiesMomentopname* kopie) : m_vorige(t_kopie)
{
    t_kopie = kopie;
}

RelatiesMomentopname::Lezen::~Lezen()
{
    t_kopie = m_vorige;
}

const RelatiesMomentopname* RelatiesMomentopname::Van(const RelatieIndexBestand& index)
{
    const RelatiesMomentopname* kopie = t_kopie;
    return kopie && &kopie->Index() == &index ? kopie : nullptr;
}
