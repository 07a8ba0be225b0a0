#pragma once
// What the export's record writers read of the tree, read once per run: the
// privacy decision on each related person (as Stamboom::GeefPersoon and
// MagDetailsTonen give it on the exporting thread, with the fields the child
// order needs), the relation entries and the fact and media links of the
// persons being written (read with their block of persons), and the birth,
// death and relation-event records (GebeurtenisLezer: each file read whole in
// blocks). Every answer is the tree's own; only the number of reads changes,
// so that an export costs linear time in the size of the tree. The relation
// index and the link files are never copied whole (a copy of a large index
// costs more than all the reads of it): each person's entries are read from
// the position a table of first positions names, a block of persons at a
// time.
//
// A reader belongs to one run on one thread: a change of the tree during the
// run is not seen. While the writers write a block of persons, a thread of
// the reader's own reads the next block (entries, links and the records they
// name, through tables the exporting thread made); every other read of the
// reader's tables, and the run's pump (where the tree may change), waits
// for that thread first.

#include "tree/RelatieIndexBestand.h"
#include "gedcom/GedcomExport.h"
#include "store/DataFile.h"
#include "store/IndexFile.h"
#include "store/JoinFile.h"
#include "person/PersoonRec.h"
#include "tree/GebeurtenisLezer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class Stamboom;

class GedcomExportLezer
{
public:
    explicit GedcomExportLezer(Stamboom& boom);
    ~GedcomExportLezer();
    GedcomExportLezer(const GedcomExportLezer&) = delete;
    GedcomExportLezer& operator=(const GedcomExportLezer&) = delete;

    // The copy GeefPersoon hands out keeps its number (the person is there and
    // the privacy decision did not refuse it).
    bool Getoond(std::uint32_t persoon) { return Verwant(persoon).getoond; }
    // MagDetailsTonen of the tree.
    bool MagDetails(std::uint32_t persoon);
    // The copy of the person with that number as the writer took the privacy
    // decision on it (the unfiltered record, Stamboom::MagPubliceren with
    // verbergen): what GeefPersoon gives, kept so that it is not asked again.
    void Beslist(std::uint32_t persoon, const PERSOON_REC& kopie);
    // Of that copy: the first date (EersteDatum) and the birth time, by which
    // children are ordered.
    std::uint32_t EersteDatum(std::uint32_t persoon) { return Verwant(persoon).eersteDatum; }
    std::uint32_t GeboorteTijd(std::uint32_t persoon) { return Verwant(persoon).geboorteTijd; }

    // The relation entries of a person in index order (Stamboom::RelatiesVan);
    // the entries of the last person asked are kept. For the person at the
    // position PersoonOp gave last they are those read with its block, else
    // read as the block reads them: through a table of the first entry of
    // each person, made by one pass over the index (again when its count
    // changed) and checked on use (else the index's own search).
    const std::vector<RELATIE_IDX>& Relaties(std::uint32_t persoon);

    // The person at a position of the display order as objPersonenLijst::Find
    // gives it for SortedAt (no privacy decision taken), or null past the
    // order. The records are copied in blocks (objPersonenLijst::GetoondBlok),
    // and with them each person's relation entries and fact and media links;
    // on each position what the record
    // writers read of the persons a few positions ahead is asked of memory
    // beforehand, so that those reads do not wait on it one after the other.
    const PERSOON_REC* PersoonOp(std::uint32_t positie);
    // Waits until the reading thread read its block: the run calls it before
    // anything may change the tree (its pump).
    void Wacht() { WachtOpWerker(); }

    // Whether the note or source of the number is present for the run
    // (GedcomExport::LosseTekst is not empty). Asked in blocks of numbers in
    // ascending order, where the store's search is cheap, and kept as two bits
    // a number, so that a note met at random costs no search of its own.
    bool TekstAanwezig(GedcomExport& run, stwf store, std::uint32_t nummer);

    // Room the INDI writer reuses from person to person.
    std::vector<FEIT_KOPPELING> feitLinks;
    std::vector<FEIT> feiten;
    std::vector<ARCHIVE_KOPPELING> materiaalLinks;
    std::vector<ARCHIVE> materiaal;
    QString regel;
    std::vector<RELATIE_IDX> partners;
    std::vector<RELATIE_IDX> kinderen;
    std::vector<std::uint32_t> gezien;
    std::vector<std::uint32_t> eenPartner;
    // The date that stands in for a missing end date when facts are ordered:
    // the day the run began.
    const std::uint32_t vandaag;

    // The birth and death record of a person whose details the caller found
    // may be shown (Stamboom::LeesGeboorte, LeesOverlijden without asking
    // again); uit stays as it was when there is none. For the person at the
    // position PersoonOp gave last the records read with its block.
    void LeesGeboorte(std::uint32_t persoon, GEBOORTE& uit);
    void LeesOverlijden(std::uint32_t persoon, OVERLIJDEN& uit);
    // The links of a person to its facts and to its media (JoinFile::ZoekAlle
    // of kind person): for the person at the position PersoonOp gave last
    // those read with its block, else found through a table of first
    // positions made by one pass over each link file (JoinFile::ZoekAlleVanaf
    // from there) instead of a search per person.
    void FeitKoppelingen(std::uint32_t persoon, std::vector<FEIT_KOPPELING>& uit);
    void MateriaalKoppelingen(std::uint32_t persoon, std::vector<ARCHIVE_KOPPELING>& uit);

    // Copies of the facts and media records the links name (GenericList::Get
    // of FeitenLijst and Materiaal, under their locks), through a table by
    // number made by one pass over each list; the table is made again when
    // the list's count or highest number changed.
    void Feiten(const std::vector<FEIT_KOPPELING>& links, std::vector<FEIT>& uit);
    void Materiaal(const std::vector<ARCHIVE_KOPPELING>& links, std::vector<ARCHIVE>& uit);
    // A person's links and the records they name, one record per link in
    // link order: FeitKoppelingen and then Feiten (MateriaalKoppelingen and
    // Materiaal). For the person at the position PersoonOp gave last the
    // records were copied with its block, all links of the block at once.
    void FeitenVan(std::uint32_t persoon, std::vector<FEIT_KOPPELING>& links, std::vector<FEIT>& uit);
    void MateriaalVan(std::uint32_t persoon, std::vector<ARCHIVE_KOPPELING>& links, std::vector<ARCHIVE>& uit);

    // Elements of a list by number.
    template <class T> struct PerNummer
    {
        bool bruikbaar = false;
        std::uint32_t aantal = 0;
        std::uint32_t hoogste = 0;
        std::vector<const T*> elementen;
    };

    // Where the links of each person begin in a link file (position + 1; 0: none).
    struct Beginnen
    {
        bool gemaakt = false;
        std::vector<std::uint32_t> perNummer;
    };

    // Entries of the persons of the block one after the other: those of the
    // person at place i of the block run from begin[i] to begin[i + 1].
    template <class T> struct BlokReeks
    {
        std::vector<T> elementen;
        std::vector<std::uint32_t> begin;
        const T* Van(std::size_t plek) const { return elementen.data() + begin[plek]; }
        const T* Tot(std::size_t plek) const { return elementen.data() + begin[plek + 1]; }
    };

    // The family of a relation number in the run's families, made when
    // absent; the families met are asked of memory ahead from then on.
    GedcomExportGezin& Gezin(GedcomGezinnen& gezinnen, std::uint32_t relatie)
    {
        m_gezinTabel = &gezinnen;
        return gezinnen[relatie];
    }

    // The relation-event record as Stamboom::LeesHuwelijk gives it with the
    // privacy decision (the partners' answers asked once per run).
    void LeesHuwelijk(std::uint32_t code, HUWELIJK& uit);
    // The relation numbers of the records that name the person as their only
    // partner (a family of one partner, which no partner entry reaches), in
    // ascending order; a table made by one pass over the relation-event index
    // at the first call.
    void EenPartnerGezinnen(std::uint32_t persoon, std::vector<std::uint32_t>& uit);

private:
    struct Gegevens
    {
        bool bekend = false;
        bool getoond = false;
        std::int8_t details = -1; // -1 not asked yet
        std::uint32_t eersteDatum = 0;
        std::uint32_t geboorteTijd = 0;
    };
    Gegevens& Plek(std::uint32_t persoon);
    struct Blok;
    // Reads the relation entries, the fact and media links and the facts and
    // media records they name, and the birth and death records, of the
    // persons of the block (PersoonOp).
    void BlokVerbanden(Blok& blok);
    // The table of the first relation entry of each person (m_relatieEerste),
    // made again when the index's count changed.
    void RelatieEersteBijwerken();
    // A person's relation entries into uit, read entry by entry from the
    // position the table of first entries names.
    void RelatieEntries(std::uint32_t persoon, std::vector<RELATIE_IDX>& uit);
    // The place in the block of the person PersoonOp gave last, when it has
    // that number.
    bool HuidigePlek(std::uint32_t persoon, std::size_t& plek) const;
    // The privacy decision on the partners, children and parents of the
    // persons of the block not decided yet, asked in ascending number.
    void VerwantenVooraf();
    const Gegevens& Verwant(std::uint32_t persoon);

    // A table by person number of a value + 1 (0: none), made by one pass
    // over an index or file; aantal is the count it was made from.
    struct PerPersoon
    {
        bool gemaakt = false;
        std::uint32_t aantal = 0;
        std::vector<std::uint32_t> waarden;
        std::uint32_t Op(std::uint32_t persoon) const { return persoon < waarden.size() ? waarden[persoon] : 0; }
        void Zet(std::uint32_t persoon, std::uint32_t waarde);
    };
    // The table of records by person number, made again when the index's
    // count changed.
    template <class Idx> void RecordsBijwerken(PerPersoon& records, IndexFile<Idx>& index);
    // The person's record into uit through the table (made by the caller);
    // false, uit as it was, when there is none.
    template <class Rec, class Idx>
    bool RecordVan(const PerPersoon& records, GebeurtenisLezer::Tabel<Rec>& tabel, DataFile<Rec>& data,
                   IndexFile<Idx>& index, std::uint32_t persoon, Rec& uit);
    template <class Rec, class Idx>
    void LeesRecord(PerPersoon& records, GebeurtenisLezer::Tabel<Rec>& tabel, DataFile<Rec>& data,
                    IndexFile<Idx>& index, std::uint32_t persoon, Rec& uit);
    // The records of the persons of the block, one per place, with whether
    // there was one.
    template <class Rec> struct BlokRecords
    {
        std::vector<Rec> records;
        std::vector<std::uint8_t> gevonden;
    };
    // A block of persons of the display order and what was read with them.
    struct Blok
    {
        std::uint32_t begin = 0;
        std::vector<PERSOON_REC> personen;
        BlokReeks<RELATIE_IDX> relaties;
        BlokReeks<FEIT_KOPPELING> feitLinks;
        BlokReeks<ARCHIVE_KOPPELING> materiaalLinks;
        // The facts and media records of the links, one per link at the
        // link's place in feitLinks and materiaalLinks.
        std::vector<FEIT> feiten;
        std::vector<ARCHIVE> materiaal;
        BlokRecords<GEBOORTE> geboortes;
        BlokRecords<OVERLIJDEN> overlijdens;
        // Room for the reads: one person's links on their way into the
        // arrays, the slots found in a table by number, the persons and the
        // first positions of their relation entries.
        std::vector<FEIT_KOPPELING> eenFeit;
        std::vector<ARCHIVE_KOPPELING> eenMateriaal;
        std::vector<const void*> slots;
        std::vector<std::uint32_t> nummers;
        std::vector<std::uint32_t> plekken;
    };
    template <class Rec, class Idx>
    void LeesBlokRecords(const Blok& blok, PerPersoon& records, GebeurtenisLezer::Tabel<Rec>& tabel,
                         DataFile<Rec>& data, IndexFile<Idx>& index, BlokRecords<Rec>& uit);
    // The persons of the block from a position, and what is read with them.
    void LeesBlok(Blok& blok, std::uint32_t positie);
    // Makes the tables by number the block reads use (each again when its
    // file's count changed), so that a block read on the reading thread only
    // reads them.
    void TabellenBijwerken();
    // The thread that reads the next block while the writers write this one.
    struct Werker;
    // Waits until the reading thread is idle; false when it read no block
    // (it failed, or was not asked). With neem the block counts as taken.
    bool WachtOpWerker(bool neem = false);
    // Asks the reading thread for the block from the position (into
    // m_volgend); the tables it reads must be made.
    void VraagBlok(std::uint32_t positie);
    // Asks memory for what the writers will read of the person at a place of
    // the block: step 0 the entries read with the block, 2 and 3 the slots
    // and elements those name (1 nothing).
    void Vooruit(std::size_t plek, int stap);

    // Presence of the texts of one store: per number a bit "asked" and a bit
    // "present"; numbers past the table by map.
    struct Aanwezig
    {
        std::vector<std::uint64_t> gevraagd;
        std::vector<std::uint64_t> aanwezig;
        std::unordered_map<std::uint32_t, bool> verspreid;
    };

    Stamboom& m_boom;
    GebeurtenisLezer m_gebeurtenissen;
    // Person and relation number of each one-partner record, sorted.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_eenPartner;
    bool m_eenPartnerGemaakt = false;
    PerPersoon m_geboorteRecords;
    PerPersoon m_overlijdenRecords;
    PerPersoon m_relatieEerste;
    // The block being written, and the next one, read beside it.
    Blok m_nu;
    Blok m_volgend;
    // The place PersoonOp gave last (past the block: none).
    std::size_t m_huidig = SIZE_MAX;
    std::unique_ptr<Werker> m_werker;
    Aanwezig m_notities;
    Aanwezig m_bronnen;
    GebeurtenisLezer::Tabel<GEBOORTE> m_geboortes;
    GebeurtenisLezer::Tabel<OVERLIJDEN> m_overlijdens;
    Beginnen m_feitBeginnen;
    Beginnen m_materiaalBeginnen;
    PerNummer<FEIT> m_feiten;
    PerNummer<ARCHIVE> m_materiaal;
    const GedcomGezinnen* m_gezinTabel = nullptr;
    // By person number while the numbers stay below a bound; past it by map.
    std::vector<Gegevens> m_perNummer;
    std::unordered_map<std::uint32_t, Gegevens> m_verspreid;
    std::uint32_t m_relatiesVan = 0;
    bool m_relatiesGelezen = false;
    std::vector<RELATIE_IDX> m_relaties;
    std::vector<std::uint32_t> m_vooraf;
};
