#include "gedcom/GedcomExportLezer.h"

#include "dates/objDate.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomRecordHulp.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>

namespace {

// Person numbers below this are kept in a table; a tree numbers its persons
// from 1 upwards, so only a damaged or hand-made tree goes past it.
constexpr std::uint32_t kTabelGrens = 1u << 25;

// Persons copied at once.
constexpr std::uint32_t kBlokPersonen = 512;

// The links of (persoon, person kind) as JoinFile::ZoekAlle gives them. The
// table holds the first position of each person's run of links; the run is
// read from there under one lock of the file (ZoekAlleVanaf), which searches
// again when the position no longer begins that run (the file changed).
template <class T>
void Koppelingen(GedcomExportLezer::Beginnen& beginnen, JoinFile<T>& bestand, std::uint32_t persoon,
                 std::vector<T>& uit)
{
    uit.clear();
    if (!beginnen.gemaakt) {
        beginnen.gemaakt = true;
        const std::uint32_t aantal = bestand.Count();
        for (std::uint32_t i = 0; i < aantal; ++i) {
            const T& link = bestand[i];
            if (link.Soort1 != LinkSoortPersoon || link.Nummer1 >= kTabelGrens) continue;
            if (link.Nummer1 >= beginnen.perNummer.size())
                beginnen.perNummer.resize(std::max<std::size_t>(link.Nummer1 + 1, beginnen.perNummer.size() * 2), 0);
            if (beginnen.perNummer[link.Nummer1] == 0) beginnen.perNummer[link.Nummer1] = i + 1;
        }
    }
    if (persoon >= kTabelGrens) {
        bestand.ZoekAlle(persoon, LinkSoortPersoon, uit);
        return;
    }
    if (persoon >= beginnen.perNummer.size() || beginnen.perNummer[persoon] == 0) return;
    std::uint32_t plek = beginnen.perNummer[persoon] - 1;
    bestand.ZoekAlleVanaf(persoon, LinkSoortPersoon, uit, plek);
}

// The entries of each person of the block after one another in reeks, each
// person's read by lees(number, room) into the room first. The slot of the
// table of first positions of the person eight places ahead is asked of
// memory beforehand.
template <class T, class Lees>
void LeesReeks(const std::vector<PERSOON_REC>& blok, const std::vector<std::uint32_t>& eerste,
              GedcomExportLezer::BlokReeks<T>& reeks, std::vector<T>& een, Lees&& lees)
{
    reeks.elementen.clear();
    reeks.begin.clear();
    constexpr std::size_t kVooruit = 8;
    for (std::size_t plek = 0; plek < blok.size(); ++plek) {
#if defined(__GNUC__)
        if (plek + kVooruit < blok.size()) {
            const std::uint32_t later = blok[plek + kVooruit].Persoon.Nummer;
            if (later < eerste.size()) __builtin_prefetch(&eerste[later]);
        }
#endif
        reeks.begin.push_back(static_cast<std::uint32_t>(reeks.elementen.size()));
        const std::uint32_t wie = blok[plek].Persoon.Nummer;
        if (wie == 0) continue;
        lees(wie, een);
        reeks.elementen.insert(reeks.elementen.end(), een.begin(), een.end());
    }
    reeks.begin.push_back(static_cast<std::uint32_t>(reeks.elementen.size()));
}

// The table by number of a list, made again when the list's count or highest
// number changed; the caller holds the list's lock.
template <class T> void TabelBijwerken(GedcomExportLezer::PerNummer<T>& tabel, const GenericList<T>& lijst)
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
}

// The element of a number as GenericList::Get gives it; the caller holds the
// list's lock.
template <class T> T Element(GedcomExportLezer::PerNummer<T>& tabel, const GenericList<T>& lijst, std::uint32_t nummer)
{
    TabelBijwerken(tabel, lijst);
    if (tabel.bruikbaar) {
        const T* element = nummer < tabel.elementen.size() ? tabel.elementen[nummer] : nullptr;
        if (element && GenericListNumber(*element) == nummer) return *element;
    }
    return lijst.Get(nummer);
}

// The elements the links name, each as Element gives it, appended to uit in
// link order; the caller holds the list's lock. First the slots of all links
// are read from the table, then all elements: the reads of one pass do not
// wait on one another, so memory serves many of them at once.
template <class T, class L>
void Elementen(GedcomExportLezer::PerNummer<T>& tabel, const GenericList<T>& lijst, const std::vector<L>& links,
               std::vector<const void*>& slots, std::vector<T>& uit)
{
    const std::size_t n = links.size();
    if (n == 0) return;
    TabelBijwerken(tabel, lijst);
    slots.assign(n, nullptr);
    if (tabel.bruikbaar) {
        const std::size_t grootte = tabel.elementen.size();
        const T* const* elementen = tabel.elementen.data();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t nummer = links[i].Nummer2;
            if (nummer < grootte) slots[i] = elementen[nummer];
        }
    }
    uit.reserve(uit.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const T* element = static_cast<const T*>(slots[i]);
        if (element && GenericListNumber(*element) == links[i].Nummer2)
            uit.push_back(*element);
        else
            uit.push_back(lijst.Get(links[i].Nummer2));
    }
}

// The links and records of the person at position plek of the loaded block, when the
// block holds a record for every link; false otherwise (then they are read from the tree).
template <typename Blok, typename Link, typename Record>
bool UitHuidigBlok(const Blok& blok, const std::vector<Record>& records, std::size_t plek, std::vector<Link>& links,
                   std::vector<Record>& uit)
{
    if (records.size() != blok.elementen.size()) return false;
    links.assign(blok.Van(plek), blok.Tot(plek));
    uit.assign(records.data() + blok.begin[plek], records.data() + blok.begin[plek + 1]);
    return true;
}

} // namespace

void GedcomExportLezer::FeitenVan(std::uint32_t persoon, std::vector<FEIT_KOPPELING>& links, std::vector<FEIT>& uit)
{
    std::size_t plek = 0;
    if (HuidigePlek(persoon, plek) && UitHuidigBlok(m_nu.feitLinks, m_nu.feiten, plek, links, uit)) return;
    FeitKoppelingen(persoon, links);
    Feiten(links, uit);
}

void GedcomExportLezer::MateriaalVan(std::uint32_t persoon, std::vector<ARCHIVE_KOPPELING>& links,
                                     std::vector<ARCHIVE>& uit)
{
    std::size_t plek = 0;
    if (HuidigePlek(persoon, plek) && UitHuidigBlok(m_nu.materiaalLinks, m_nu.materiaal, plek, links, uit)) return;
    MateriaalKoppelingen(persoon, links);
    Materiaal(links, uit);
}

void GedcomExportLezer::Feiten(const std::vector<FEIT_KOPPELING>& links, std::vector<FEIT>& uit)
{
    uit.clear();
    if (links.empty()) return;
    WachtOpWerker();
    uit.reserve(links.size());
    std::shared_lock lock(m_boom.FeitenSlot);
    for (const FEIT_KOPPELING& link : links)
        uit.push_back(Element(m_feiten, m_boom.FeitenLijst.Lijst(), link.Nummer2));
}

void GedcomExportLezer::Materiaal(const std::vector<ARCHIVE_KOPPELING>& links, std::vector<ARCHIVE>& uit)
{
    uit.clear();
    if (links.empty()) return;
    WachtOpWerker();
    uit.reserve(links.size());
    std::shared_lock lock(m_boom.MateriaalSlot);
    for (const ARCHIVE_KOPPELING& link : links)
        uit.push_back(Element(m_materiaal, m_boom.Materiaal.Lijst(), link.Nummer2));
}

void GedcomExportLezer::FeitKoppelingen(std::uint32_t persoon, std::vector<FEIT_KOPPELING>& uit)
{
    std::size_t plek = 0;
    if (HuidigePlek(persoon, plek))
        uit.assign(m_nu.feitLinks.Van(plek), m_nu.feitLinks.Tot(plek));
    else {
        WachtOpWerker();
        Koppelingen(m_feitBeginnen, m_boom.FeitKoppelingen, persoon, uit);
    }
}

void GedcomExportLezer::MateriaalKoppelingen(std::uint32_t persoon, std::vector<ARCHIVE_KOPPELING>& uit)
{
    std::size_t plek = 0;
    if (HuidigePlek(persoon, plek))
        uit.assign(m_nu.materiaalLinks.Van(plek), m_nu.materiaalLinks.Tot(plek));
    else {
        WachtOpWerker();
        Koppelingen(m_materiaalBeginnen, m_boom.MateriaalKoppelingen, persoon, uit);
    }
}

void GedcomExportLezer::BlokVerbanden(Blok& b)
{
    // The relation entries of the whole block under one lock of the index:
    // each person's from the position the table names (a person the table
    // has no entry for has none; past the table the index searches).
    RelatieEersteBijwerken();
    b.nummers.clear();
    b.plekken.clear();
    for (const PERSOON_REC& record : b.personen) {
        const std::uint32_t wie = record.Persoon.Nummer;
        const std::uint32_t plek = wie < kTabelGrens ? m_relatieEerste.Op(wie) : 0;
        b.nummers.push_back(wie < kTabelGrens && plek == 0 ? 0 : wie);
        b.plekken.push_back(plek);
    }
    b.relaties.elementen.clear();
    b.relaties.begin.clear();
    m_boom.RelatieIdx.VanPersonen(b.nummers, b.plekken, b.relaties.elementen, b.relaties.begin);
    LeesReeks(b.personen, m_feitBeginnen.perNummer, b.feitLinks, b.eenFeit,
              [this](std::uint32_t wie, std::vector<FEIT_KOPPELING>& een) {
                  Koppelingen(m_feitBeginnen, m_boom.FeitKoppelingen, wie, een);
              });
    LeesReeks(b.personen, m_materiaalBeginnen.perNummer, b.materiaalLinks, b.eenMateriaal,
              [this](std::uint32_t wie, std::vector<ARCHIVE_KOPPELING>& een) {
                  Koppelingen(m_materiaalBeginnen, m_boom.MateriaalKoppelingen, wie, een);
              });
    LeesBlokRecords(b, m_geboorteRecords, m_geboortes, m_boom.Geboortes, m_boom.GeboorteIdx, b.geboortes);
    LeesBlokRecords(b, m_overlijdenRecords, m_overlijdens, m_boom.Overlijdens, m_boom.OverlijdenIdx, b.overlijdens);
    // The facts and media records the block's links name, all at once.
    b.feiten.clear();
    b.materiaal.clear();
    {
        std::shared_lock lock(m_boom.FeitenSlot);
        Elementen(m_feiten, m_boom.FeitenLijst.Lijst(), b.feitLinks.elementen, b.slots, b.feiten);
    }
    {
        std::shared_lock lock(m_boom.MateriaalSlot);
        Elementen(m_materiaal, m_boom.Materiaal.Lijst(), b.materiaalLinks.elementen, b.slots, b.materiaal);
    }
}

void GedcomExportLezer::LeesBlok(Blok& b, std::uint32_t positie)
{
    b.begin = positie;
    m_boom.Personenlijst().GetoondBlok(positie, kBlokPersonen, b.personen, false);
    BlokVerbanden(b);
}

void GedcomExportLezer::TabellenBijwerken()
{
    RelatieEersteBijwerken();
    // Person 0 has no links: the call makes the table of first positions.
    std::vector<FEIT_KOPPELING> feitLinks;
    Koppelingen(m_feitBeginnen, m_boom.FeitKoppelingen, 0, feitLinks);
    std::vector<ARCHIVE_KOPPELING> materiaalLinks;
    Koppelingen(m_materiaalBeginnen, m_boom.MateriaalKoppelingen, 0, materiaalLinks);
    RecordsBijwerken(m_geboorteRecords, m_boom.GeboorteIdx);
    RecordsBijwerken(m_overlijdenRecords, m_boom.OverlijdenIdx);
    m_geboortes.Laad(m_boom.Geboortes);
    m_overlijdens.Laad(m_boom.Overlijdens);
    {
        std::shared_lock lock(m_boom.FeitenSlot);
        TabelBijwerken(m_feiten, m_boom.FeitenLijst.Lijst());
    }
    {
        std::shared_lock lock(m_boom.MateriaalSlot);
        TabelBijwerken(m_materiaal, m_boom.Materiaal.Lijst());
    }
}

struct GedcomExportLezer::Werker
{
    std::mutex slot;
    std::condition_variable wacht;
    bool opdracht = false; // a block is asked and not yet begun
    bool bezig = false;    // a block is asked and not yet read
    bool gelezen = false;  // the block last asked was read whole
    bool stop = false;
    std::uint32_t positie = 0;
    std::thread draad;
};

void GedcomExportLezer::VraagBlok(std::uint32_t positie)
{
    if (!m_werker) {
        m_werker = std::make_unique<Werker>();
        Werker& w = *m_werker;
        try {
            w.draad = std::thread([this, &w] {
                std::unique_lock lock(w.slot);
                while (true) {
                    w.wacht.wait(lock, [&w] { return w.opdracht || w.stop; });
                    if (w.stop) return;
                    w.opdracht = false;
                    const std::uint32_t van = w.positie;
                    lock.unlock();
                    bool gelukt = true;
                    try {
                        LeesBlok(m_volgend, van);
                    } catch (...) {
                        // The exporting thread reads the block itself.
                        gelukt = false;
                    }
                    lock.lock();
                    w.gelezen = gelukt;
                    w.bezig = false;
                    w.wacht.notify_all();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: every block is read on the exporting thread.
            m_werker.reset();
            return;
        }
    }
    Werker& w = *m_werker;
    {
        std::lock_guard lock(w.slot);
        w.positie = positie;
        w.opdracht = true;
        w.bezig = true;
        w.gelezen = false;
    }
    w.wacht.notify_all();
}

bool GedcomExportLezer::WachtOpWerker(bool neem)
{
    if (!m_werker) return false;
    Werker& w = *m_werker;
    std::unique_lock lock(w.slot);
    w.wacht.wait(lock, [&w] { return !w.bezig; });
    const bool gelezen = w.gelezen;
    if (neem) w.gelezen = false;
    return gelezen;
}

bool GedcomExportLezer::HuidigePlek(std::uint32_t persoon, std::size_t& plek) const
{
    const std::size_t n = m_nu.personen.size();
    if (persoon == 0 || m_huidig >= n || m_nu.personen[m_huidig].Persoon.Nummer != persoon) return false;
    if (m_nu.relaties.begin.size() != n + 1 || m_nu.feitLinks.begin.size() != n + 1 ||
        m_nu.materiaalLinks.begin.size() != n + 1)
        return false;
    plek = m_huidig;
    return true;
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
template <class Idx> void GedcomExportLezer::RecordsBijwerken(PerPersoon& records, IndexFile<Idx>& index)
{
    const std::uint32_t aantal = index.Count();
    if (records.gemaakt && records.aantal == aantal) return;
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

template <class Rec, class Idx>
bool GedcomExportLezer::RecordVan(const PerPersoon& records, GebeurtenisLezer::Tabel<Rec>& tabel,
                                  DataFile<Rec>& data, IndexFile<Idx>& index, std::uint32_t persoon, Rec& uit)
{
    if (persoon == 0) return false;
    std::uint32_t n = 0;
    if (persoon < kTabelGrens) {
        const std::uint32_t waarde = records.Op(persoon);
        if (waarde == 0) return false; // the pass found no entry
        n = waarde - 1;
    } else {
        const Idx entry = index.Lookup(Idx{persoon, 0});
        if (entry.Persoon != persoon) return false;
        n = entry.Record;
    }
    tabel.Laad(data);
    if (n < tabel.records.size()) {
        if (tabel.inGebruik[n] == 0) return false;
        uit = tabel.records[n];
        return true;
    }
    Rec gelezen;
    if (data.LeesRecordUitDataBestand(gelezen, n) != objDataFile::LeesOk) return false;
    uit = gelezen;
    return true;
}

template <class Rec, class Idx>
void GedcomExportLezer::LeesRecord(PerPersoon& records, GebeurtenisLezer::Tabel<Rec>& tabel, DataFile<Rec>& data,
                                   IndexFile<Idx>& index, std::uint32_t persoon, Rec& uit)
{
    if (persoon == 0) return;
    RecordsBijwerken(records, index);
    RecordVan(records, tabel, data, index, persoon, uit);
}

template <class Rec, class Idx>
void GedcomExportLezer::LeesBlokRecords(const Blok& blok, PerPersoon& records, GebeurtenisLezer::Tabel<Rec>& tabel,
                                        DataFile<Rec>& data, IndexFile<Idx>& index, BlokRecords<Rec>& uit)
{
    // The index's count is asked once for the block.
    RecordsBijwerken(records, index);
    uit.records.clear();
    uit.gevonden.clear();
    for (const PERSOON_REC& record : blok.personen) {
        Rec gelezen(std::int32_t(record.Persoon.Nummer));
        const bool gevonden = RecordVan(records, tabel, data, index, record.Persoon.Nummer, gelezen);
        uit.records.push_back(gelezen);
        uit.gevonden.push_back(gevonden ? 1 : 0);
    }
}

void GedcomExportLezer::LeesGeboorte(std::uint32_t persoon, GEBOORTE& uit)
{
    std::size_t plek = 0;
    if (HuidigePlek(persoon, plek) && plek < m_nu.geboortes.gevonden.size()) {
        if (m_nu.geboortes.gevonden[plek]) uit = m_nu.geboortes.records[plek];
        return;
    }
    WachtOpWerker();
    LeesRecord(m_geboorteRecords, m_geboortes, m_boom.Geboortes, m_boom.GeboorteIdx, persoon, uit);
}

void GedcomExportLezer::LeesOverlijden(std::uint32_t persoon, OVERLIJDEN& uit)
{
    std::size_t plek = 0;
    if (HuidigePlek(persoon, plek) && plek < m_nu.overlijdens.gevonden.size()) {
        if (m_nu.overlijdens.gevonden[plek]) uit = m_nu.overlijdens.records[plek];
        return;
    }
    WachtOpWerker();
    LeesRecord(m_overlijdenRecords, m_overlijdens, m_boom.Overlijdens, m_boom.OverlijdenIdx, persoon, uit);
}

const PERSOON_REC* GedcomExportLezer::PersoonOp(std::uint32_t positie)
{
    if (positie < m_nu.begin || positie - m_nu.begin >= m_nu.personen.size()) {
        m_huidig = SIZE_MAX;
        // The block the reading thread read when it is the one asked, else
        // read here.
        if (WachtOpWerker(true) && m_volgend.begin == positie) {
            std::swap(m_nu, m_volgend);
        } else {
            TabellenBijwerken();
            LeesBlok(m_nu, positie);
        }
        // The relatives the family step will ask about, decided at once.
        VerwantenVooraf();
        // The first positions of the block have no earlier position that
        // asked for them.
        for (std::size_t plek = 0; plek < 16; ++plek)
            for (int stap = 0; stap < 4 && plek < (std::size_t(16) >> stap); ++stap)
                Vooruit(plek, stap);
        // The next block is read while this one is written.
        if (m_nu.personen.size() == kBlokPersonen) {
            TabellenBijwerken();
            VraagBlok(m_nu.begin + kBlokPersonen);
        }
    }
    const std::size_t plek = positie - m_nu.begin;
    if (plek >= m_nu.personen.size()) {
        m_huidig = SIZE_MAX;
        return nullptr;
    }
    m_huidig = plek;
    Vooruit(plek + 16, 0);
    Vooruit(plek + 8, 1);
    Vooruit(plek + 4, 2);
    Vooruit(plek + 2, 3);
    return &m_nu.personen[plek];
}

// What the writers read of a person is asked of memory in steps, each for a
// person nearer to the one being written, so that every step finds what the
// step before asked for in the cache: at 16 positions ahead the person's
// relation entries and links read with the block; at 4 the slots of the
// families and related persons the entries name; at 2 the families
// themselves (8 asks nothing now). The birth, death, facts and media records
// were copied with the block.
void GedcomExportLezer::Vooruit(std::size_t plek, int stap)
{
#if defined(__GNUC__)
    const auto vraag = [](const void* adres) { __builtin_prefetch(adres); };
    if (plek >= m_nu.personen.size()) return;
    const std::uint32_t persoon = m_nu.personen[plek].Persoon.Nummer;
    if (persoon == 0 || persoon >= kTabelGrens) return;
    // The entries and links read with the block: a person's run of each.
    const bool metReeksen = m_nu.relaties.begin.size() == m_nu.personen.size() + 1 &&
                            m_nu.feitLinks.begin.size() == m_nu.personen.size() + 1 &&
                            m_nu.materiaalLinks.begin.size() == m_nu.personen.size() + 1;
    if (stap == 0 && metReeksen) {
        vraag(m_nu.relaties.Van(plek));
        vraag(m_nu.feitLinks.Van(plek));
        vraag(m_nu.materiaalLinks.Van(plek));
    }
    if (stap < 2 || !metReeksen) return;
    // The last two steps: the slots of the related persons and families the
    // person's entries name, then what those slots name.
    const bool laatste = stap == 3;
    const RELATIE_IDX* eind = m_nu.relaties.Tot(plek);
    if (eind - m_nu.relaties.Van(plek) > 16) eind = m_nu.relaties.Van(plek) + 16;
    for (const RELATIE_IDX* e = m_nu.relaties.Van(plek); e != eind; ++e) {
        const std::uint32_t ander = e->AnderePersoon;
        const bool gezin = e->Type == RelatiePartner || e->Type == RelatieKind;
        const std::uint32_t* vak = gezin && m_gezinTabel ? m_gezinTabel->Plek(e->RelatieCode) : nullptr;
        if (!laatste) {
            if (ander < m_perNummer.size()) vraag(&m_perNummer[ander]);
            if (vak) vraag(vak);
        } else if (vak && *vak != 0) {
            vraag(m_gezinTabel->OpPlek(*vak));
        }
    }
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

GedcomExportLezer::~GedcomExportLezer()
{
    if (!m_werker) return;
    {
        std::lock_guard lock(m_werker->slot);
        m_werker->stop = true;
    }
    m_werker->wacht.notify_all();
    m_werker->draad.join();
}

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
    std::size_t plek = 0;
    if (HuidigePlek(persoon, plek))
        m_relaties.assign(m_nu.relaties.Van(plek), m_nu.relaties.Tot(plek));
    else
        RelatieEntries(persoon, m_relaties);
    return m_relaties;
}

void GedcomExportLezer::RelatieEersteBijwerken()
{
    RelatieIndexBestand& index = m_boom.RelatieIdx;
    const std::uint32_t aantal = index.Count();
    PerPersoon& eerste = m_relatieEerste;
    if (!eerste.gemaakt || eerste.aantal != aantal) {
        eerste.gemaakt = true;
        eerste.aantal = aantal;
        eerste.waarden.assign(eerste.waarden.size(), 0);
        // The index keeps its entries in blocks: each is taken by its position.
        std::uint32_t vorige = 0;
        for (std::uint32_t i = 0; i < aantal; ++i) {
            const std::uint32_t wie = index[i].Persoon;
            if (i == 0 || vorige != wie) eerste.Zet(wie, i + 1);
            vorige = wie;
        }
    }
}

void GedcomExportLezer::RelatieEntries(std::uint32_t persoon, std::vector<RELATIE_IDX>& uit)
{
    uit.clear();
    WachtOpWerker();
    RelatieIndexBestand& index = m_boom.RelatieIdx;
    RelatieEersteBijwerken();
    const std::uint32_t aantal = index.Count();
    const PerPersoon& eerste = m_relatieEerste;
    if (persoon < kTabelGrens) {
        const std::uint32_t plek = eerste.Op(persoon);
        if (plek == 0) return; // the pass found no entry
        std::uint32_t i = plek - 1;
        // The position still begins the person's entries: they are read from
        // there, each by its position (a search of the index costs more than
        // the few entries of a person).
        if (i < aantal && index[i].Persoon == persoon && (i == 0 || index[i - 1].Persoon != persoon)) {
            for (; i < aantal; ++i) {
                const RELATIE_IDX entry = index[i];
                if (entry.Persoon != persoon) break;
                uit.push_back(entry);
            }
            return;
        }
    }
    index.VanPersoon(persoon, uit);
}

void GedcomExportLezer::VerwantenVooraf()
{
    std::vector<std::uint32_t>& nummers = m_vooraf;
    nummers.clear();
    if (m_nu.relaties.begin.size() != m_nu.personen.size() + 1) return;
    for (std::size_t plek = 0; plek < m_nu.personen.size(); ++plek)
        for (const RELATIE_IDX* e = m_nu.relaties.Van(plek); e != m_nu.relaties.Tot(plek); ++e) {
            if (e->Type != RelatiePartner && e->Type != RelatieKind && e->Type != RelatieOuder) continue;
            const std::uint32_t ander = e->AnderePersoon;
            if (ander != 0 && ander < m_perNummer.size() && !m_perNummer[ander].bekend) nummers.push_back(ander);
        }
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
    // A record of one partner asks that partner only.
    const bool geheel = code != 0 && entry.RelatieCode == code && (entry.Persoon1 || entry.Persoon2) &&
                        (!entry.Persoon1 || MagDetails(entry.Persoon1)) &&
                        (!entry.Persoon2 || MagDetails(entry.Persoon2));
    m_gebeurtenissen.LeesHuwelijk(code, uit, !geheel);
}

void GedcomExportLezer::EenPartnerGezinnen(std::uint32_t persoon, std::vector<std::uint32_t>& uit)
{
    uit.clear();
    if (!m_eenPartnerGemaakt) {
        m_eenPartnerGemaakt = true;
        // Read where the entries stand; nothing is marked.
        m_boom.HuwelijkIdx.Mark([this](const HUWELIJK_IDX& e) {
            if (e.RelatieCode != 0 && (e.Persoon1 == 0) != (e.Persoon2 == 0))
                m_eenPartner.emplace_back(e.Persoon1 ? e.Persoon1 : e.Persoon2, e.RelatieCode);
            return false;
        });
        std::sort(m_eenPartner.begin(), m_eenPartner.end());
    }
    auto at = std::lower_bound(m_eenPartner.begin(), m_eenPartner.end(),
                               std::pair<std::uint32_t, std::uint32_t>(persoon, 0));
    for (; at != m_eenPartner.end() && at->first == persoon; ++at)
        uit.push_back(at->second);
}
