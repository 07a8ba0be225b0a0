#include "gedcom/GedcomExportLezer.h"

#include "dates/objDate.h"
#include "tree/Stamboom.h"
#include "tree/StamboomRecordHulp.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {

// Person numbers below this are kept in a table; a tree numbers its persons
// from 1 upwards, so only a damaged or hand-made tree goes past it.
constexpr std::uint32_t kTabelGrens = 1u << 25;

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
    // The file keeps its entries in blocks: each entry is taken by its
    // position, never by stepping a pointer past the one before.
    beginnen.basis = reinterpret_cast<std::uintptr_t>(&bestand[i]) - std::uintptr_t(i) * sizeof(T);
    beginnen.aantal = aantal;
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

void GedcomExportLezer::PerPersoon::Zet(std::uint32_t persoon, std::uint32_t waarde)
{
    if (persoon >= kTabelGrens) return;
    if (persoon >= waarden.size())
        waarden.resize(std::max<std::size_t>(std::size_t(persoon) + 1, waarden.size() + waarden.size() / 2), 0);
    waarden[persoon] = waarde;
}

// Stamboom::LeesRecord after its privacy question: the record of the
// person's index entry, its slot from the table or, past it, from the file.
// The record number of each person's entry is taken into a table by person
// number in one pass over the index (made again when the index's count
// changed); a person past the table is searched in the index.
template <class Rec, class Idx>
void GedcomExportLezer::LeesRecord(PerPersoon& records, GebeurtenisLezer::Tabel<Rec>& tabel, DataFile<Rec>& data,
                                   IndexFile<Idx>& index, std::uint32_t persoon, Rec& uit)
{
    if (persoon == 0) return;
    const std::uint32_t aantal = index.Count();
    if (!records.gemaakt || records.aantal != aantal) {
        records.gemaakt = true;
        records.aantal = aantal;
        records.waarden.assign(records.waarden.size(), 0);
        // The index keeps its entries in blocks: each is taken by its position.
        std::uint32_t vorige = 0;
        for (std::uint32_t i = 0; i < aantal; ++i) {
            const Idx& entry = index[i];
            if (entry.Persoon != 0 && (i == 0 || vorige != entry.Persoon) && entry.Record < 0xFFFFFFFFu)
                records.Zet(entry.Persoon, entry.Record + 1);
            vorige = entry.Persoon;
        }
    }
    std::uint32_t n = 0;
    if (persoon < kTabelGrens) {
        const std::uint32_t waarde = records.Op(persoon);
        if (waarde == 0) return; // the pass found no entry
        n = waarde - 1;
    } else {
        const Idx entry = index.Lookup(Idx{persoon, 0});
        if (entry.Persoon != persoon) return;
        n = entry.Record;
    }
    tabel.Laad(data);
    if (n < tabel.records.size()) {
        if (tabel.inGebruik[n] != 0) uit = tabel.records[n];
        return;
    }
    Rec gelezen;
    if (data.LeesRecordUitDataBestand(gelezen, n) == objDataFile::LeesOk) uit = gelezen;
}

void GedcomExportLezer::LeesGeboorte(std::uint32_t persoon, GEBOORTE& uit)
{
    LeesRecord(m_geboorteRecords, m_geboortes, m_boom.Geboortes, m_boom.GeboorteIdx, persoon, uit);
}

void GedcomExportLezer::LeesOverlijden(std::uint32_t persoon, OVERLIJDEN& uit)
{
    LeesRecord(m_overlijdenRecords, m_overlijdens, m_boom.Overlijdens, m_boom.OverlijdenIdx, persoon, uit);
}

const PERSOON_REC* GedcomExportLezer::PersoonOp(std::uint32_t positie)
{
    // Persons copied at once.
    constexpr std::uint32_t kBlok = 512;
    if (positie < m_blokBegin || positie - m_blokBegin >= m_blok.size()) {
        m_blokBegin = positie;
        m_boom.Personenlijst().GetoondBlok(positie, kBlok, m_blok, false);
        // The relatives the family step will ask about, decided at once.
        VerwantenVooraf();
        // The first positions of the block have no earlier position that
        // asked for them.
        for (std::size_t plek = 0; plek < 16; ++plek)
            for (int stap = 0; stap < 4 && plek < (std::size_t(16) >> stap); ++stap)
                Vooruit(plek, stap);
    }
    const std::size_t plek = positie - m_blokBegin;
    if (plek >= m_blok.size()) return nullptr;
    Vooruit(plek + 16, 0);
    Vooruit(plek + 8, 1);
    Vooruit(plek + 4, 2);
    Vooruit(plek + 2, 3);
    return &m_blok[plek];
}

// What the writers read of a person is asked of memory in four steps, each
// for a person nearer to the one being written, so that every step finds
// what the step before asked for in the cache: at 16 positions ahead the
// tables by person number; at 8 the records, links and relation entries
// they name; at 4 the slots of the facts, media, families and related
// persons those name; at 2 the facts, media and families themselves.
void GedcomExportLezer::Vooruit(std::size_t plek, int stap)
{
#if defined(__GNUC__)
    const auto vraag = [](const void* adres) { __builtin_prefetch(adres); };
    if (plek >= m_blok.size()) return;
    const std::uint32_t persoon = m_blok[plek].Persoon.Nummer;
    if (persoon == 0 || persoon >= kTabelGrens) return;
    if (stap == 0) {
        const auto tabel = [&vraag, persoon](const std::vector<std::uint32_t>& waarden) {
            if (persoon < waarden.size()) vraag(&waarden[persoon]);
        };
        tabel(m_geboorteRecords.waarden);
        tabel(m_overlijdenRecords.waarden);
        tabel(m_relatieEerste.waarden);
        tabel(m_feitBeginnen.perNummer);
        tabel(m_materiaalBeginnen.perNummer);
    }
    if (stap == 1) {
        const std::uint32_t eerder = persoon;
        const auto record = [&vraag, eerder](const PerPersoon& records, const auto& tabel) {
            const std::uint32_t n = records.Op(eerder);
            if (n != 0 && n - 1 < tabel.records.size()) vraag(&tabel.records[n - 1]);
        };
        record(m_geboorteRecords, m_geboortes);
        record(m_overlijdenRecords, m_overlijdens);
        const auto links = [&vraag, eerder](const Beginnen& beginnen, std::size_t grootte) {
            if (beginnen.basis == 0 || eerder >= beginnen.perNummer.size()) return;
            const std::uint32_t n = beginnen.perNummer[eerder];
            if (n != 0 && n <= beginnen.aantal)
                vraag(reinterpret_cast<const void*>(beginnen.basis + std::uintptr_t(n - 1) * grootte));
        };
        links(m_feitBeginnen, sizeof(FEIT_KOPPELING));
        links(m_materiaalBeginnen, sizeof(ARCHIVE_KOPPELING));
        if (const std::uint32_t n = m_relatieEerste.Op(eerder); n != 0 && m_relatieBasis && n <= m_relatieEerste.aantal)
            vraag(m_relatieBasis + (n - 1));
    }
    // The last two steps read what was asked for: links and entries through
    // the files' own (locked) access, tables of this reader.
    const auto elementenStap = [&](std::uint32_t wie, bool laatste) {
        // The person's relation entries: its families and the persons it is related to.
        if (m_relatieEerste.gemaakt) {
            MetRelaties([&](const RELATIE_IDX* e, std::uint32_t aantal) {
                const std::uint32_t n = m_relatieEerste.Op(wie);
                if (n == 0 || n > aantal || e[n - 1].Persoon != wie) return;
                for (std::uint32_t i = n - 1, eind = std::min(aantal, n + 15); i < eind && e[i].Persoon == wie; ++i) {
                    const std::uint32_t ander = e[i].AnderePersoon;
                    const std::uint32_t code = e[i].RelatieCode;
                    const bool gezin = e[i].Type == RelatiePartner || e[i].Type == RelatieKind;
                    const std::uint32_t* vak = gezin && m_gezinTabel ? m_gezinTabel->Plek(code) : nullptr;
                    if (!laatste) {
                        if (ander < m_perNummer.size()) vraag(&m_perNummer[ander]);
                        if (vak) vraag(vak);
                    } else if (vak && *vak != 0) {
                        vraag(m_gezinTabel->OpPlek(*vak));
                    }
                }
            });
        }
        const auto elementenVan = [&](Beginnen& beginnen, auto& bestand, const auto& tabel) {
            if (!tabel.bruikbaar || wie >= beginnen.perNummer.size()) return;
            const std::uint32_t n = beginnen.perNummer[wie];
            const std::uint32_t aantal = bestand.Count();
            if (n == 0 || n > aantal) return;
            for (std::uint32_t i = n - 1; i < aantal; ++i) {
                const auto& link = bestand[i];
                if (link.Nummer1 != wie || link.Soort1 != LinkSoortPersoon) break;
                if (link.Nummer2 >= tabel.elementen.size()) continue;
                if (!laatste)
                    vraag(&tabel.elementen[link.Nummer2]);
                else if (tabel.elementen[link.Nummer2])
                    vraag(tabel.elementen[link.Nummer2]);
            }
        };
        elementenVan(m_feitBeginnen, m_boom.FeitKoppelingen, m_feiten);
        elementenVan(m_materiaalBeginnen, m_boom.MateriaalKoppelingen, m_materiaal);
    };
    if (stap >= 2) elementenStap(persoon, stap == 3);
#else
    static_cast<void>(plek);
    static_cast<void>(stap);
#endif
}

GedcomExportLezer::GedcomExportLezer(Stamboom& boom)
    : vandaag(objDate::Today()), m_boom(boom), m_gebeurtenissen(boom)
{
    // The table of related persons covers every number the list gives out.
    const std::uint32_t volgende = boom.Personenlijst().NextFreeNumber();
    if (volgende > 0 && volgende < kTabelGrens) m_perNummer.resize(std::size_t(volgende) + 1);
}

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

void GedcomExportLezer::Beslist(std::uint32_t persoon, const PERSOON_REC& kopie)
{
    if (persoon == 0) return;
    Gegevens& g = Plek(persoon);
    if (g.bekend) return;
    g.bekend = true;
    g.getoond = kopie.Persoon.Nummer != 0;
    g.eersteDatum = ::EersteDatum(kopie.Persoon);
    g.geboorteTijd = kopie.Persoon.GeboorteTijd;
}

bool GedcomExportLezer::MagDetails(std::uint32_t persoon)
{
    Gegevens& g = Plek(persoon);
    if (g.details < 0) g.details = MagDetailsTonen(m_boom, persoon) ? 1 : 0;
    return g.details == 1;
}

const std::vector<RELATIE_IDX>& GedcomExportLezer::Relaties(std::uint32_t persoon)
{
    if (m_relatiesGelezen && m_relatiesVan == persoon) return m_relaties;
    m_relatiesVan = persoon;
    m_relatiesGelezen = true;
    m_relaties.clear();
    bool gevonden = false;
    MetRelaties([&](const RELATIE_IDX* e, std::uint32_t aantal) {
        EersteRelaties(e, aantal);
        const PerPersoon& eerste = m_relatieEerste;
        if (persoon >= kTabelGrens) return;
        const std::uint32_t plek = eerste.Op(persoon);
        gevonden = true;
        if (plek == 0) return; // the pass found no entry
        std::uint32_t i = plek - 1;
        if (i >= aantal || e[i].Persoon != persoon || (i > 0 && e[i - 1].Persoon == persoon)) {
            gevonden = false;
            return;
        }
        std::uint32_t eind = i;
        while (eind < aantal && e[eind].Persoon == persoon)
            ++eind;
        m_relaties.assign(e + i, e + eind);
    });
    if (!gevonden) m_boom.RelatieIdx.VanPersoon(persoon, m_relaties);
    return m_relaties;
}

void GedcomExportLezer::EersteRelaties(const RELATIE_IDX* e, std::uint32_t aantal)
{
    m_relatieBasis = e;
    PerPersoon& eerste = m_relatieEerste;
    if (eerste.gemaakt && eerste.aantal == aantal) return;
    eerste.gemaakt = true;
    eerste.aantal = aantal;
    eerste.waarden.assign(eerste.waarden.size(), 0);
    for (std::uint32_t i = 0; i < aantal; ++i)
        if (i == 0 || e[i - 1].Persoon != e[i].Persoon) eerste.Zet(e[i].Persoon, i + 1);
}

const std::vector<RELATIE_IDX>& GedcomExportLezer::RelatieKopie()
{
    if (!m_relatieKopieGenomen || m_relatieKopie.size() != m_boom.RelatieIdx.Count()) {
        m_boom.RelatieIdx.Doorloop(
            [this](const RELATIE_IDX* e, std::uint32_t aantal) { m_relatieKopie.assign(e, e + aantal); });
        m_relatieKopieGenomen = true;
        // A new array: the table of first entries is made again for it.
        m_relatieEerste.gemaakt = false;
        m_relatieBasis = nullptr;
    }
    return m_relatieKopie;
}

void GedcomExportLezer::VerwantenVooraf()
{
    std::vector<std::uint32_t>& nummers = m_vooraf;
    nummers.clear();
    MetRelaties([&](const RELATIE_IDX* e, std::uint32_t aantal) {
        EersteRelaties(e, aantal);
        for (const PERSOON_REC& record : m_blok) {
            const std::uint32_t wie = record.Persoon.Nummer;
            if (wie == 0 || wie >= kTabelGrens) continue;
            const std::uint32_t n = m_relatieEerste.Op(wie);
            if (n == 0 || n > aantal || e[n - 1].Persoon != wie) continue;
            for (std::uint32_t i = n - 1; i < aantal && e[i].Persoon == wie; ++i) {
                if (e[i].Type != RelatiePartner && e[i].Type != RelatieKind && e[i].Type != RelatieOuder) continue;
                const std::uint32_t ander = e[i].AnderePersoon;
                if (ander != 0 && ander < m_perNummer.size() && !m_perNummer[ander].bekend) nummers.push_back(ander);
            }
        }
    });
    if (nummers.empty()) return;
    // In ascending number the tree's records and its table by number are
    // read in the order they lie in memory.
    std::sort(nummers.begin(), nummers.end());
    nummers.erase(std::unique(nummers.begin(), nummers.end()), nummers.end());
    for (const std::uint32_t n : nummers)
        Verwant(n);
}

bool GedcomExportLezer::TekstAanwezig(GedcomExport& run, stwf store, std::uint32_t nummer)
{
    if (nummer == 0) return false;
    Aanwezig& a = store == stwf::Notitie ? m_notities : m_bronnen;
    if (store != stwf::Notitie && store != stwf::Bron) return !run.LosseTekst(store, nummer).isEmpty();
    if (nummer >= kTabelGrens) {
        const auto it = a.verspreid.find(nummer);
        if (it != a.verspreid.end()) return it->second;
        return a.verspreid[nummer] = !run.LosseTekst(store, nummer).isEmpty();
    }
    const std::size_t woord = nummer / 64;
    const std::uint64_t bit = std::uint64_t(1) << (nummer % 64);
    if (woord < a.gevraagd.size() && (a.gevraagd[woord] & bit)) return (a.aanwezig[woord] & bit) != 0;
    // The block of 256 numbers around it, in ascending order: the store's
    // search by number then finds what it needs in the cache.
    constexpr std::uint32_t kBlok = 256;
    const std::uint32_t van = nummer - nummer % kBlok;
    const std::size_t nodig = (std::size_t(van) + kBlok) / 64 + 1;
    if (nodig > a.gevraagd.size()) {
        const std::size_t grootte = std::max<std::size_t>(nodig, a.gevraagd.size() + a.gevraagd.size() / 2);
        a.gevraagd.resize(grootte, 0);
        a.aanwezig.resize(grootte, 0);
    }
    for (std::uint32_t n = std::max<std::uint32_t>(van, 1); n < van + kBlok && n < kTabelGrens; ++n) {
        const std::size_t w = n / 64;
        const std::uint64_t b = std::uint64_t(1) << (n % 64);
        if (w >= a.gevraagd.size()) break;
        if (a.gevraagd[w] & b) continue;
        a.gevraagd[w] |= b;
        if (!run.LosseTekst(store, n).isEmpty()) a.aanwezig[w] |= b;
    }
    return (a.aanwezig[woord] & bit) != 0;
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
