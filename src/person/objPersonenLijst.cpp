#include "person/objPersonenLijst.h"

#include "base/DeveloperLog.h"
#include "person/PersoonVolgorde.h"
#include "person/Privacy.h"
#include "platform/StwError.h"

#include <algorithm>
#include <limits>
#include <mutex>

objPersonenLijst::objPersonenLijst(const PersonenLijstBron& bron) : m_bron(bron) {}

objPersonenLijst::~objPersonenLijst() = default;

int objPersonenLijst::Vergelijk(const PERSOON_REC& a, const PERSOON_REC& b) const
{
    return ComparePersons(m_bron, m_bron.SorteerTabel(), a.Persoon, b.Persoon);
}

std::size_t objPersonenLijst::OndergrensIn(const std::vector<PERSOON_REC*>& lijst, const PERSOON_REC& record) const
{
    const PersoonSorteerTabel tabel = m_bron.SorteerTabel();
    const auto at = std::lower_bound(lijst.begin(), lijst.end(), &record, [&](const PERSOON_REC* e, const PERSOON_REC* k) {
        return ComparePersons(m_bron, tabel, e->Persoon, k->Persoon) < 0;
    });
    return static_cast<std::size_t>(at - lijst.begin());
}

std::vector<PERSOON_REC*>::iterator objPersonenLijst::Zoek(std::vector<PERSOON_REC*>& lijst,
                                                           const PERSOON_REC& record) const
{
    const std::uint32_t nummer = record.Persoon.Nummer;
    const auto at = lijst.begin() + static_cast<std::ptrdiff_t>(OndergrensIn(lijst, record));
    if (at != lijst.end() && (*at)->Persoon.Nummer == nummer) return at;
    // The list's record no longer sorts where the given one does (its fields
    // changed since it was placed): look through the whole list, so that no
    // entry for the number ever stays behind.
    return std::find_if(lijst.begin(), lijst.end(), [nummer](const PERSOON_REC* e) { return e->Persoon.Nummer == nummer; });
}

std::uint32_t objPersonenLijst::Count() const
{
    std::shared_lock lock(m_slot);
    return static_cast<std::uint32_t>(m_alle.size());
}

std::uint32_t objPersonenLijst::SortedCount() const
{
    std::shared_lock lock(m_slot);
    return static_cast<std::uint32_t>(m_getoond.size());
}

std::uint32_t objPersonenLijst::SortedAt(std::uint32_t positie) const
{
    std::shared_lock lock(m_slot);
    if (positie < m_getoond.size()) return m_getoond[positie]->Persoon.Nummer;
    const QString tekst = QStringLiteral("Onjuiste positie in GenericList[]");
    DeveloperLogError(tekst);
    throw StwError(tekst);
}

std::uint32_t objPersonenLijst::NextFreeNumber() const
{
    std::shared_lock lock(m_slot);
    if (m_perNummer.empty()) return 1;
    const std::uint32_t hoogste = m_perNummer.rbegin()->first;
    // No number is left above the highest possible one: 0 says so.
    return hoogste == std::numeric_limits<std::uint32_t>::max() ? 0 : hoogste + 1;
}

void objPersonenLijst::Clear()
{
    std::unique_lock lock(m_slot);
    m_getoond.clear();
    m_alle.clear();
    m_perNummer.clear();
}

bool objPersonenLijst::Add(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    const auto [at, nieuw] = m_perNummer.try_emplace(record.Persoon.Nummer);
    if (!nieuw) return false;
    at->second = std::make_unique<PERSOON_REC>(record);
    m_alle.push_back(at->second.get());
    return true;
}

bool objPersonenLijst::AddSorted(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    const auto [at, nieuw] = m_perNummer.try_emplace(record.Persoon.Nummer);
    if (!nieuw) return false;
    at->second = std::make_unique<PERSOON_REC>(record);
    PERSOON_REC* eigen = at->second.get();
    m_alle.insert(m_alle.begin() + static_cast<std::ptrdiff_t>(OndergrensIn(m_alle, *eigen)), eigen);
    m_getoond.insert(m_getoond.begin() + static_cast<std::ptrdiff_t>(OndergrensIn(m_getoond, *eigen)), eigen);
    return true;
}

void objPersonenLijst::ToonInLijst(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    const auto eigen = m_perNummer.find(record.Persoon.Nummer);
    if (eigen == m_perNummer.end()) return; // only persons of the list are shown
    const std::size_t at = OndergrensIn(m_getoond, record);
    if (at < m_getoond.size() && m_getoond[at]->Persoon.Nummer == record.Persoon.Nummer) return;
    if (std::find(m_getoond.begin(), m_getoond.end(), eigen->second.get()) != m_getoond.end()) return;
    m_getoond.insert(m_getoond.begin() + static_cast<std::ptrdiff_t>(at), eigen->second.get());
}

void objPersonenLijst::Remove(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    const auto at = Zoek(m_getoond, record);
    if (at != m_getoond.end()) m_getoond.erase(at);
}

void objPersonenLijst::RemoveSorted(const PERSOON_REC& record)
{
    std::unique_lock lock(m_slot);
    const auto getoond = Zoek(m_getoond, record);
    if (getoond != m_getoond.end()) m_getoond.erase(getoond);
    const auto alle = Zoek(m_alle, record);
    if (alle != m_alle.end()) m_alle.erase(alle);
    m_perNummer.erase(record.Persoon.Nummer);
}

void objPersonenLijst::HerstelVolledigeLijst()
{
    std::unique_lock lock(m_slot);
    m_getoond = m_alle;
}

std::int32_t objPersonenLijst::Pos(const PERSOON_REC& record) const
{
    std::shared_lock lock(m_slot);
    if (m_getoond.empty()) return -1;
    const std::size_t at = OndergrensIn(m_getoond, record);
    return static_cast<std::int32_t>(std::min(at, m_getoond.size() - 1));
}

std::optional<PERSOON_REC> objPersonenLijst::Find(std::uint32_t nummer) const
{
    std::shared_lock lock(m_slot);
    const auto at = m_perNummer.find(nummer);
    if (at == m_perNummer.end()) return std::nullopt;
    return *at->second;
}

PERSOON_REC objPersonenLijst::GetPersoon(std::uint32_t nummer, std::int32_t huidigJaar) const
{
    PERSOON_REC kopie = Find(nummer).value_or(PERSOON_REC(0));
    // Outside the lock: the decision reads the tree.
    MagPubliceren(m_bron, kopie, true, huidigJaar);
    return kopie;
}

bool objPersonenLijst::Bevat(std::uint32_t nummer) const
{
    const PERSOON_REC kopie = GetPersoon(nummer);
    std::shared_lock lock(m_slot);
    const std::size_t at = OndergrensIn(m_getoond, kopie);
    return at < m_getoond.size() && m_getoond[at]->Persoon.Nummer == kopie.Persoon.Nummer;
}

void objPersonenLijst::Sort(bool kopie)
{
    std::unique_lock lock(m_slot);
    const PersoonSorteerTabel tabel = m_bron.SorteerTabel();
    SorteerPersonen(m_bron, tabel, m_alle);
    if (!m_getoond.empty() && m_getoond.size() != m_alle.size())
        SorteerPersonen(m_bron, tabel, m_getoond);
    else if (kopie)
        m_getoond = m_alle;
}
