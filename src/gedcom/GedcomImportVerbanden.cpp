// The run's side of families and links: relation records gathered per family
// and stored in one write, the relation entries of the individual pass
// (witnesses, and parent entries a pedigree word changes) applied in one change
// of the relation index.

#include "gedcom/GedcomImport.h"

#include "platform/StwError.h"
#include "tree/RelatieIndexBestand.h"
#include "tree/StamboomIndexen.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <shared_mutex>

void GedcomImport::VerbandenLegen()
{
    std::vector<HUWELIJK>().swap(m_huwelijken);
    std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(m_eerstePartners);
    m_eerstePartnersGeordend = false;
    std::vector<RELATIE_IDX>().swap(m_latereRelaties);
    std::vector<OuderSoort>().swap(m_ouderSoorten);
    std::vector<ARCHIVE>().swap(m_materialen);
    std::vector<ARCHIVE_KOPPELING>().swap(m_materiaalKoppelingen);
    m_materiaalGezien.clear();
}

std::uint32_t GedcomImport::RelatiePositie()
{
    return m_boom ? m_boom->RelatieIdx.Count() : 0;
}

void GedcomImport::HuwelijkToevoegen(const HUWELIJK& huwelijk, std::uint32_t eerstePartner)
{
    if (huwelijk.RelatieCode == 0) return;
    if (m_huwelijken.empty())
        m_huwelijken.reserve(std::size_t(std::max<std::int64_t>(m_reader.familyCount, 16)));
    m_huwelijken.push_back(huwelijk);
    if (eerstePartner) {
        m_eerstePartners.emplace_back(std::uint32_t(huwelijk.RelatieCode), eerstePartner);
        m_eerstePartnersGeordend = false;
    }
}

std::uint32_t GedcomImport::EerstePartner(std::uint32_t code)
{
    if (!m_eerstePartnersGeordend) {
        std::sort(m_eerstePartners.begin(), m_eerstePartners.end());
        m_eerstePartnersGeordend = true;
    }
    const auto at = std::lower_bound(m_eerstePartners.begin(), m_eerstePartners.end(),
                                     std::pair<std::uint32_t, std::uint32_t>(code, 0));
    return at != m_eerstePartners.end() && at->first == code ? at->second : 0;
}

void GedcomImport::OuderSoortWijzigen(std::uint32_t persoon, std::uint32_t code, std::int32_t subsoort,
                                      int kant)
{
    if (persoon == 0 || code == 0) return;
    m_ouderSoorten.push_back(OuderSoort{persoon, code, subsoort, kant});
}

void GedcomImport::MateriaalToevoegen(std::uint32_t persoon, const ARCHIVE& materiaal,
                                      const ARCHIVE_KOPPELING& koppeling)
{
    const auto sleutel = std::uint32_t(materiaal.Nummer);
    if (persoon == 0 || sleutel == 0) return;
    if (m_materiaalGezien.insert(sleutel).second) m_materialen.push_back(materiaal);
    if (!m_materiaalGezien.insert(std::uint64_t(persoon) << 32 | sleutel).second) return;
    ARCHIVE_KOPPELING link = koppeling;
    link.Nummer1 = persoon;
    link.Soort1 = LinkSoortPersoon;
    link.Nummer2 = sleutel;
    link.Soort2 = LinkSoortMateriaal;
    m_materiaalKoppelingen.push_back(link);
}

bool GedcomImport::MaterialenBewaren()
{
    Stamboom& boom = *m_boom;
    // New materials in one write; a key the tree has keeps its material.
    std::vector<ARCHIVE> nieuw;
    {
        std::shared_lock lock(boom.MateriaalSlot);
        for (const ARCHIVE& m : m_materialen)
            if (!boom.Materiaal.Find(std::uint32_t(m.Nummer))) nieuw.push_back(m);
    }
    std::vector<ARCHIVE>().swap(m_materialen);
    const std::uint32_t eersteSlot = boom.MateriaalRecords.Count();
    for (std::size_t i = 0; i < nieuw.size(); ++i)
        nieuw[i].Slot = std::int32_t(eersteSlot + i);
    if (!nieuw.empty() && !boom.MateriaalRecords.AppendAll(nieuw.data(), std::uint32_t(nieuw.size()), true))
        return false;
    // The links in one write: none the tree holds already (a tree that had no
    // material has no links to one).
    std::vector<ARCHIVE_KOPPELING> links;
    links.reserve(m_materiaalKoppelingen.size());
    for (const ARCHIVE_KOPPELING& k : m_materiaalKoppelingen)
        if (eersteSlot == 0 || !boom.MateriaalKoppelingen.Bestaat(k.Nummer1, k.Soort1, k.Nummer2, k.Soort2))
            links.push_back(k);
    std::vector<ARCHIVE_KOPPELING>().swap(m_materiaalKoppelingen);
    if (!links.empty() && !boom.MateriaalKoppelingen.AddAll(links)) return false;
    // The open tree's material list read again once; a new tree is closed after the write.
    if (!nieuw.empty() && !m_nieuweBoom) {
        {
            std::unique_lock lock(boom.MateriaalSlot);
            boom.Materiaal.Clear(true);
        }
        return boom.VulMateriaallijst();
    }
    return true;
}

bool GedcomImport::VerbandenBewaren()
{
    Stamboom& boom = *m_boom;
    if (!RelatiesVastleggen()) {
        Log(QStringLiteral("Kan relatie-index niet schrijven"), 1);
        return false;
    }
    // The relation records in one write, their index ordered once. Every code
    // is new in this run (drawn past the codes in use).
    std::vector<HUWELIJK> nieuw;
    nieuw.reserve(m_huwelijken.size());
    for (const HUWELIJK& h : m_huwelijken) {
        if (boom.HuwelijkIdx.Count() &&
            boom.HuwelijkIdx.Contains(HUWELIJK_IDX(std::uint32_t(h.RelatieCode)))) {
            if (!boom.HuwelijkWijzigen(h)) {
                Log(QStringLiteral("Kan huwelijken niet opslaan"), 1);
                return false;
            }
        } else {
            nieuw.push_back(h);
        }
    }
    std::vector<HUWELIJK>().swap(m_huwelijken);
    if (!nieuw.empty()) {
        const std::uint32_t eersteSlot = boom.Huwelijken.Count();
        std::vector<HUWELIJK_IDX> entries(nieuw.size());
        for (std::size_t i = 0; i < nieuw.size(); ++i) {
            entries[i].RelatieCode = std::uint32_t(nieuw[i].RelatieCode);
            entries[i].Persoon1 = std::uint32_t(nieuw[i].Persoon1);
            entries[i].Persoon2 = std::uint32_t(nieuw[i].Persoon2);
            entries[i].Record = std::uint32_t(eersteSlot + i);
        }
        if (!boom.Huwelijken.AppendAll(nieuw.data(), std::uint32_t(nieuw.size()), true) ||
            !boom.HuwelijkIdx.AddAll(entries)) {
            Log(QStringLiteral("Kan huwelijken niet opslaan"), 1);
            return false;
        }
    }
    if (!MaterialenBewaren()) {
        Log(QStringLiteral("Kan materiaal niet opslaan"), 1);
        return false;
    }
    return true;
}

bool GedcomImport::RelatiesVastleggen()
{
    if (m_ouderSoorten.empty() && m_latereRelaties.empty()) return true;
    RelatieIndexBestand& index = m_boom->RelatieIdx;
    const IndexKeyCompare volledig = RelatieIndexBestand::Volledig();
    // Every look-up first: the index is in order only until the first change.
    std::vector<std::pair<std::uint32_t, RELATIE_IDX>> wijzigingen;
    std::set<std::uint32_t> gewijzigd;
    for (const OuderSoort& soort : m_ouderSoorten) {
        // Only the parent entries found before the first change of this line.
        for (const RELATIE_IDX& e : index.VanPersoon(soort.persoon)) {
            if (e.Type != RelatieOuder || e.RelatieCode != soort.code) continue;
            const std::int32_t hier = index.GetPosition(e, volledig);
            const std::int32_t spiegel = index.GetPosition(e.Spiegel(), volledig);
            if (hier < 0 || spiegel < 0 || gewijzigd.count(std::uint32_t(hier)) ||
                gewijzigd.count(std::uint32_t(spiegel)))
                continue;
            if (soort.kant != 0 && (e.AnderePersoon == EerstePartner(soort.code)) != (soort.kant == 1))
                continue;
            // The link keeps its family's code: an adopted or foster child
            // stays a child of the family it was listed in.
            RELATIE_IDX nieuw = e;
            nieuw.Subsoort = soort.subsoort;
            RELATIE_IDX nieuweSpiegel = index[std::uint32_t(spiegel)];
            nieuweSpiegel.Subsoort = soort.subsoort;
            gewijzigd.insert(std::uint32_t(hier));
            gewijzigd.insert(std::uint32_t(spiegel));
            wijzigingen.emplace_back(std::uint32_t(hier), nieuw);
            wijzigingen.emplace_back(std::uint32_t(spiegel), nieuweSpiegel);
        }
    }
    // Later entries: each once, none that the index holds already.
    std::vector<RELATIE_IDX> erbij;
    erbij.reserve(m_latereRelaties.size() * 2);
    std::sort(m_latereRelaties.begin(), m_latereRelaties.end(),
              [](const RELATIE_IDX& a, const RELATIE_IDX& b) { return StamboomOrde::Relaties(a, b) < 0; });
    for (std::size_t i = 0; i < m_latereRelaties.size(); ++i) {
        const RELATIE_IDX& e = m_latereRelaties[i];
        if (i && StamboomOrde::Relaties(e, m_latereRelaties[i - 1]) == 0) continue;
        if (index.GetPosition(e, volledig) >= 0 || index.GetPosition(e.Spiegel(), volledig) >= 0) continue;
        erbij.push_back(e);
        erbij.push_back(e.Spiegel());
    }
    std::vector<RELATIE_IDX>().swap(m_latereRelaties);
    std::vector<OuderSoort>().swap(m_ouderSoorten);
    if (wijzigingen.empty() && erbij.empty()) return true;
    for (const auto& [positie, entry] : wijzigingen)
        index.AddAt(entry, std::int32_t(positie));
    for (const RELATIE_IDX& e : erbij)
        if (!index.Append(e)) throw std::bad_alloc();
    return index.SortAndWrite();
}
