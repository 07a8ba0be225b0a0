#include "gedcom/GedcomExportLezer.h"

#include "tree/Stamboom.h"
#include "tree/StamboomRecordHulp.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {

// Person numbers below this are kept in a table; a tree numbers its persons
// from 1 upwards, so only a damaged or hand-made tree goes past it.
constexpr std::uint32_t kTabelGrens = 1u << 25;

// Stamboom::LeesRecord after its privacy question: the index entry of the
// person, its slot from the table or, past it, from the file.
template <class Rec, class Idx>
void LeesRecord(GebeurtenisLezer::Tabel<Rec>& tabel, DataFile<Rec>& data, IndexFile<Idx>& index,
                std::uint32_t persoon, Rec& uit)
{
    const Idx entry = index.Lookup(Idx{persoon, 0});
    if (persoon == 0 || entry.Persoon != persoon) return;
    tabel.Laad(data);
    const std::uint32_t n = entry.Record;
    if (n < tabel.records.size()) {
        if (tabel.inGebruik[n] != 0) uit = tabel.records[n];
        return;
    }
    Rec gelezen;
    if (data.LeesRecordUitDataBestand(gelezen, n) == objDataFile::LeesOk) uit = gelezen;
}

// The links of (persoon, person kind) as JoinFile::ZoekAlle gives them. The
// table holds the first position of each person's run of links; a position
// that no longer begins that run (the file changed) is searched for again.
template <class T>
void Koppelingen(GedcomExportLezer::Beginnen& beginnen, JoinFile<T>& bestand, std::uint32_t persoon,
                 std::vector<T>& uit)
{
    uit.clear();
    const std::uint32_t aantal = bestand.Count();
    if (!beginnen.gemaakt) {
        beginnen.gemaakt = true;
        for (std::uint32_t i = 0; i < aantal; ++i) {
            const T& link = bestand[i];
            if (link.Soort1 != LinkSoortPersoon || link.Nummer1 >= kTabelGrens) continue;
            if (link.Nummer1 >= beginnen.perNummer.size())
                beginnen.perNummer.resize(std::max<std::size_t>(link.Nummer1 + 1, beginnen.perNummer.size() * 2), 0);
            if (beginnen.perNummer[link.Nummer1] == 0) beginnen.perNummer[link.Nummer1] = i + 1;
        }
    }
    const auto vanPersoon = [persoon](const T& link) {
        return link.Nummer1 == persoon && link.Soort1 == LinkSoortPersoon;
    };
    if (persoon >= kTabelGrens) {
        bestand.ZoekAlle(persoon, LinkSoortPersoon, uit);
        return;
    }
    if (persoon >= beginnen.perNummer.size() || beginnen.perNummer[persoon] == 0) return;
    std::uint32_t i = beginnen.perNummer[persoon] - 1;
    if (i >= aantal || !vanPersoon(bestand[i]) || (i > 0 && vanPersoon(bestand[i - 1]))) {
        bestand.ZoekAlle(persoon, LinkSoortPersoon, uit);
        return;
    }
    for (; i < aantal; ++i) {
        const T& link = bestand[i];
        if (!vanPersoon(link)) break;
        uit.push_back(link);
    }
}

// The element of a number as GenericList::Get gives it; the caller holds the
// list's lock.
template <class T> T Element(GedcomExportLezer::PerNummer<T>& tabel, const GenericList<T>& lijst, std::uint32_t nummer)
{
    const std::uint32_t aantal = lijst.Count();
    const std::uint32_t hoogste = lijst.HighestNumber();
    if (tabel.elementen.empty() || tabel.aantal != aantal || tabel.hoogste != hoogste) {
        tabel.aantal = aantal;
        tabel.hoogste = hoogste;
        // Only while the numbers lie close together; else the list's own map.
        tabel.bruikbaar = hoogste < kTabelGrens && hoogste <= std::uint64_t(aantal) * 4 + 1024;
        tabel.elementen.assign(tabel.bruikbaar ? std::size_t(hoogste) + 1 : 1, nullptr);
        if (tabel.bruikbaar)
            for (std::uint32_t i = 0; i < aantal; ++i) {
                const T* element = lijst[i];
                const std::uint32_t n = GenericListNumber(*element);
                if (n <= hoogste) tabel.elementen[n] = element;
            }
    }
    if (tabel.bruikbaar) {
        const T* element = nummer < tabel.elementen.size() ? tabel.elementen[nummer] : nullptr;
        if (element && GenericListNumber(*element) == nummer) return *element;
    }
    return lijst.Get(nummer);
}

} // namespace

void GedcomExportLezer::Feiten(const std::vector<FEIT_KOPPELING>& links, std::vector<FEIT>& uit)
{
    uit.clear();
    if (links.empty()) return;
    uit.reserve(links.size());
    std::shared_lock lock(m_boom.FeitenSlot);
    for (const FEIT_KOPPELING& link : links)
        uit.push_back(Element(m_feiten, m_boom.FeitenLijst, link.Nummer2));
}

void GedcomExportLezer::Materiaal(const std::vector<ARCHIVE_KOPPELING>& links, std::vector<ARCHIVE>& uit)
{
    uit.clear();
    if (links.empty()) return;
    uit.reserve(links.size());
    std::shared_lock lock(m_boom.MateriaalSlot);
    for (const ARCHIVE_KOPPELING& link : links)
        uit.push_back(Element(m_materiaal, m_boom.Materiaal, link.Nummer2));
}

void GedcomExportLezer::FeitKoppelingen(std::uint32_t persoon, std::vector<FEIT_KOPPELING>& uit)
{
    Koppelingen(m_feitBeginnen, m_boom.FeitKoppelingen, persoon, uit);
}

void GedcomExportLezer::MateriaalKoppelingen(std::uint32_t persoon, std::vector<ARCHIVE_KOPPELING>& uit)
{
    Koppelingen(m_materiaalBeginnen, m_boom.MateriaalKoppelingen, persoon, uit);
}

void GedcomExportLezer::LeesGeboorte(std::uint32_t persoon, GEBOORTE& uit)
{
    LeesRecord(m_geboortes, m_boom.Geboortes, m_boom.GeboorteIdx, persoon, uit);
}

void GedcomExportLezer::LeesOverlijden(std::uint32_t persoon, OVERLIJDEN& uit)
{
    LeesRecord(m_overlijdens, m_boom.Overlijdens, m_boom.OverlijdenIdx, persoon, uit);
}

GedcomExportLezer::GedcomExportLezer(Stamboom& boom) : m_boom(boom), m_gebeurtenissen(boom) {}

GedcomExportLezer::~GedcomExportLezer() = default;

GedcomExportLezer::Gegevens& GedcomExportLezer::Plek(std::uint32_t persoon)
{
    if (persoon >= kTabelGrens) return m_verspreid[persoon];
    if (persoon >= m_perNummer.size()) {
        std::size_t grootte = std::max<std::size_t>(m_perNummer.size() * 2, 1024);
        while (grootte <= persoon)
            grootte *= 2;
        m_perNummer.resize(std::min<std::size_t>(grootte, kTabelGrens));
    }
    return m_perNummer[persoon];
}

const GedcomExportLezer::Gegevens& GedcomExportLezer::Verwant(std::uint32_t persoon)
{
    Gegevens& g = Plek(persoon);
    if (!g.bekend) {
        g.bekend = true;
        const PERSOON_REC kopie = m_boom.GeefPersoon(persoon);
        g.getoond = kopie.Persoon.Nummer != 0;
        g.eersteDatum = ::EersteDatum(kopie.Persoon);
        g.geboorteTijd = kopie.Persoon.GeboorteTijd;
    }
    return g;
}

bool GedcomExportLezer::MagDetails(std::uint32_t persoon)
{
    Gegevens& g = Plek(persoon);
    if (g.details < 0) g.details = MagDetailsTonen(m_boom, persoon) ? 1 : 0;
    return g.details == 1;
}

const std::vector<RELATIE_IDX>& GedcomExportLezer::Relaties(std::uint32_t persoon)
{
    if (!m_relatiesGelezen || m_relatiesVan != persoon) {
        m_boom.RelatieIdx.VanPersoon(persoon, m_relaties);
        m_relatiesVan = persoon;
        m_relatiesGelezen = true;
    }
    return m_relaties;
}

void GedcomExportLezer::LeesHuwelijk(std::uint32_t code, HUWELIJK& uit)
{
    // Both partners of the record may be shown in full: the record as it is,
    // which the tree's privacy step would hand out too; else that step.
    const HUWELIJK_IDX entry = m_boom.HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
    const bool geheel = code != 0 && entry.RelatieCode == code && MagDetails(entry.Persoon1) &&
                        MagDetails(entry.Persoon2);
    m_gebeurtenissen.LeesHuwelijk(code, uit, !geheel);
}

GedcomExportGezin& GedcomExportLezer::Gezin(std::map<std::uint32_t, GedcomExportGezin>& gezinnen,
                                            std::uint32_t relatie)
{
    const auto plaats = [this](std::uint32_t code) -> GedcomExportGezin*& {
        if (code >= m_gezinnen.size())
            m_gezinnen.resize(std::max<std::size_t>(std::size_t(code) + 1, m_gezinnen.size() * 2), nullptr);
        return m_gezinnen[code];
    };
    if (m_gezinnenGezien != gezinnen.size()) {
        std::fill(m_gezinnen.begin(), m_gezinnen.end(), nullptr);
        for (auto& [code, gezin] : gezinnen)
            if (code < kTabelGrens) plaats(code) = &gezin;
        m_gezinnenGezien = gezinnen.size();
    }
    if (relatie >= kTabelGrens) {
        GedcomExportGezin& gezin = gezinnen[relatie];
        gezin.relatie = relatie;
        m_gezinnenGezien = gezinnen.size();
        return gezin;
    }
    GedcomExportGezin*& bekend = plaats(relatie);
    if (!bekend) {
        bekend = &gezinnen[relatie];
        m_gezinnenGezien = gezinnen.size();
    }
    bekend->relatie = relatie;
    return *bekend;
}
