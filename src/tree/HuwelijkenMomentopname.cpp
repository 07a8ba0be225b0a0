#include "tree/HuwelijkenMomentopname.h"

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

namespace {
thread_local const HuwelijkenMomentopname* t_kopie = nullptr;
}

HuwelijkenMomentopname::HuwelijkenMomentopname(Stamboom& boom) : m_boom(&boom)
{
    // The counter first: a change made while the file is read moves it, so
    // the copy is never taken for valid when it could miss that change.
    m_wijzigingen = MemberFile::Wijzigingen();
    const std::uint32_t slots = boom.Huwelijken.Count();
    m_records.reserve(slots);
    m_inGebruik.reserve(slots);
    // A failed read keeps the slots before it; the rest are read from the file.
    static_cast<void>(boom.Huwelijken.ReadAll([this](const HUWELIJK& record, std::uint32_t n, bool inGebruik) {
        if (n != m_records.size()) return;
        m_records.push_back(record);
        m_inGebruik.push_back(inGebruik ? 1 : 0);
    }));
}

int HuwelijkenMomentopname::Lees(std::uint32_t n, HUWELIJK& record) const
{
    if (n >= m_records.size() || MemberFile::Wijzigingen() != m_wijzigingen) return -1;
    if (!m_inGebruik[n]) return objDataFile::LeesVerwijderd;
    record = m_records[n];
    return objDataFile::LeesOk;
}

HuwelijkenMomentopname::Lezen::Lezen(const HuwelijkenMomentopname* kopie) : m_vorige(t_kopie)
{
    t_kopie = kopie;
}

HuwelijkenMomentopname::Lezen::~Lezen()
{
    t_kopie = m_vorige;
}

const HuwelijkenMomentopname* HuwelijkenMomentopname::Van(const Stamboom& boom)
{
    const HuwelijkenMomentopname* kopie = t_kopie;
    return kopie && &kopie->Boom() == &boom ? kopie : nullptr;
}
