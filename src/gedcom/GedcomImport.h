#pragma once
// The import run: a GEDCOM file read into a new tree or into the open tree, as
// one transaction. The window only gathers the choices and shows what the hooks
// hand it; everything else happens here, without windows.
//
// A new tree is built in a folder of a random name inside the target's folder
// (".stirwen-import." + six random characters, made exclusively), in memory
// mode, flushed once, packed there and only then moved over the target; the
// folder goes whatever the outcome. The open tree is imported into in memory
// mode; a failure or a stop gives up every change made in memory
// (Stamboom::VerwerpGeheugen), so its files stay as they were and its lists are
// read again. Before its one flush its member files are copied aside (a folder
// of a random name beside the working folder); a flush that fails half-way puts
// the copies back before the files are read again. Errors, lack of memory included, end in log lines and a
// false answer, never in an exception.
//
// The record handlers installed in the reader's table reach the tree through
// the run (Huidig): persons are gathered and appended in one write, relation
// entries go into the room the structure pass reserved, texts are found through
// a table of the texts given before.

#include "gedcom/Gedcom.h"
#include "gedcom/GedcomTekstTabel.h"
#include "person/RelatieIdx.h"
#include "platform/SyncGathering.h"
#include "store/JoinFile.h"
#include "store/StoredRecords.h"
#include "tree/StamboomSleutels.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Stamboom;

struct GedcomImportOpties
{
    QString gedcomPad;
    // A new tree: the container to make (".stwf" is not added here).
    QString boomPad;
    // The open tree to import into; boomPad is then not used.
    Stamboom* boom = nullptr;
    bool convertPrefix = true;
    bool nameCase = false;
    bool unknownToNote = false;
};

class GedcomImport
{
public:
    // The phases of a run, in order.
    enum class Fase
    {
        Lezen,     // the GEDCOM file into memory
        Boom,      // the new tree made and opened, or the open tree to memory mode
        Structuur, // the reader's character-set check and structure pass
        Families,  // the record pass over the families
        Personen,  // the record pass over the individuals
        Bewaren,   // persons appended, the one flush, the pack and the move
        Klaar
    };

    explicit GedcomImport(Gedcom& reader);
    ~GedcomImport();
    GedcomImport(const GedcomImport&) = delete;
    GedcomImport& operator=(const GedcomImport&) = delete;

    // Log lines (kind 0 information, 1 error), progress, status and the pump,
    // handed on to the reader as well. The pump is called about every 50 ms.
    Gedcom::LogCallback onLog;
    std::function<void(std::int64_t maximum, std::int64_t position)> onProgress;
    std::function<void(const QString& text)> onStatus;
    std::function<void()> onPump;
    // Called as each phase starts (the benchmark times them, tests stop in them).
    std::function<void(Fase fase)> onFase;
    // Called once the tree is in memory mode, before the reader starts (tests
    // inject faults into its member files here).
    std::function<void(Stamboom& boom)> onBoomGereed;
    // Called just before the one flush (tests make it fail here).
    std::function<void(Stamboom& boom)> onVoorFlush;

    // The import; true when it ran whole and its result is stored. The reader's
    // handler table stays as installed.
    bool Run(const GedcomImportOpties& opties);
    // Asks the running import to stop at its next line, record or phase.
    void Stop() { m_reader.Stop(); }

    // ---- for the record handlers, during a run

    // The run of the reader being read now; none outside a run.
    static GedcomImport* Huidig();
    Stamboom& Boom() { return *m_boom; }
    Gedcom& Reader() { return m_reader; }
    // Stores a person (number and fields set by the handler) with the others,
    // in one write after the record pass.
    void PersoonToevoegen(const PERSOON& persoon);
    // A person's birth or death record, stored with the others in one write
    // per data file after the persons (one record per person: the caller
    // gathers a person's lines into one).
    void GeboorteToevoegen(const GEBOORTE& geboorte);
    void OverlijdenToevoegen(const OVERLIJDEN& overlijden);
    // A fact of a person (its texts stored, its number not yet given), stored
    // with the others after the persons: appended in one write, linked with
    // one AddAll, listed with one sort (Stamboom::FeitenToevoegen).
    void FeitToevoegen(std::uint32_t persoon, const FEIT& feit);
    // A person the file marks as reference person. The first one becomes the
    // tree's reference person once the run has stored everything, when the
    // tree has none then.
    void ReferentieVoorstellen(std::uint32_t persoon);
    // Puts the entry and its mirror into the relation index's room. False, with
    // nothing stored, when either person is 0.
    bool RelatieToevoegen(const RELATIE_IDX& entry);
    // Families and links (GedcomImportVerbanden.cpp). The position the next
    // relation entry gets in the relation index.
    std::uint32_t RelatiePositie();
    // A family's relation record (its texts stored), stored with the others in
    // one write after the record pass; eerstePartner is the family's first
    // partner as read, also when the record names no partners.
    void HuwelijkToevoegen(const HUWELIJK& huwelijk, std::uint32_t eerstePartner);
    // The first partner of a family of this run; 0 when none.
    std::uint32_t EerstePartner(std::uint32_t code);
    // The person's parent entries (type 2) of the family get the sub-kind,
    // with their mirrors, keeping the family's code: of both parents (kant
    // 0), of the family's first partner only (1) or of the other only (2).
    // Gathered and applied after the record pass, before the entries
    // RelatieToevoegen gathered then, in one change of the index.
    void OuderSoortWijzigen(std::uint32_t persoon, std::uint32_t code, std::int32_t subsoort, int kant = 0);
    // A material (key: its file text) and the person's link to it; a key met
    // before keeps its first material, a person gets one link per material.
    // Stored in one write each after the record pass.
    void MateriaalToevoegen(std::uint32_t persoon, const ARCHIVE& materiaal,
                            const ARCHIVE_KOPPELING& koppeling);
    // The id of a text in a store: taken from the texts given before in this
    // run, else from the store (found or appended). A text the store refuses
    // (its write came short, its ids are used up) stops the run: it raises
    // "Kan tekst niet opslaan in <alias>", which ends the record pass with the
    // line it stopped at, so no person is stored without its text.
    //
    // Texts given before in this run are found by the store's sort key; the
    // store itself is searched only when it held texts before the run, and
    // then sees only those. A new text gets its id and its record at once
    // (TxtFile::AppendUnordered) and waits for its place in the store's order
    // until TekstenVastleggen, which orders each store once.
    std::uint32_t Tekst(stwf store, QStringView tekst);
    // The text of an id of a store; null for none.
    QString TekstVan(stwf store, std::uint32_t id);
    // Orders the new texts of every store, once per store (before the records
    // that use them are stored).
    void TekstenVastleggen();
    // The time the last run spent ordering texts (milliseconds).
    double TekstOrdenMs() const { return m_ordenMs; }

    // The skip report of a run: beside the target tree, named after it
    // ("Familie.stwf" gives "Familie-gedcom-overgeslagen.txt").
    static QString OverslagPad(const GedcomImportOpties& opties);

    // The phase reached, and the time spent in each (milliseconds) by the last run.
    Fase HuidigeFase() const { return m_fase; }
    double FaseMs(Fase fase) const { return m_faseMs[int(fase)]; }

    // For the tests: the reservation of the relation index fails.
    bool testReserveringMislukt = false;

private:
    bool NieuweBoom(const QString& pad);
    bool OpenBoomVoorbereiden();
    bool Bewaren();
    void Terugdraaien();
    // The open tree's member files copied aside before the flush, and put back
    // when the flush failed half-way.
    bool KopieMaken();
    bool KopieTerugzetten();
    void NaarFase(Fase fase);
    bool Gestopt() const { return m_reader.state == 2; }
    void Log(const QString& text, int kind) const
    {
        if (onLog) onLog(text, kind);
    }
    std::uint32_t NieuweRelatiecode();
    // What the families and links of the record pass gathered, stored in one
    // write each; the gathered lists emptied.
    bool VerbandenBewaren();
    bool RelatiesVastleggen();
    bool MaterialenBewaren();
    void VerbandenLegen();

    Gedcom& m_reader;
    GedcomImportOpties m_opties;
    Stamboom* m_boom = nullptr;
    std::unique_ptr<Stamboom> m_nieuweBoom;
    QString m_bouwmap;
    // A new tree's syncs from its making to the end of the flush, in one pass.
    std::unique_ptr<StwSyncGathering> m_syncs;
    QString m_kopiemap;
    std::vector<QString> m_gekopieerd;
    bool m_wasDirect = true;
    std::vector<PERSOON> m_personen;
    std::vector<GEBOORTE> m_geboortes;
    std::vector<OVERLIJDEN> m_overlijdens;
    std::vector<FEIT> m_feiten;
    std::vector<std::uint32_t> m_feitEigenaars;
    std::uint32_t m_referentie = 0;
    std::vector<HUWELIJK> m_huwelijken;
    // Code and first partner of each family, sorted by code at the first look-up.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_eerstePartners;
    bool m_eerstePartnersGeordend = false;
    std::vector<RELATIE_IDX> m_latereRelaties;
    struct OuderSoort
    {
        std::uint32_t persoon;
        std::uint32_t code;
        std::int32_t subsoort;
        int kant; // 0 both parents, 1 the first partner, 2 the other
    };
    std::vector<OuderSoort> m_ouderSoorten;
    std::vector<ARCHIVE> m_materialen;
    std::vector<ARCHIVE_KOPPELING> m_materiaalKoppelingen;
    std::unordered_set<std::uint64_t> m_materiaalGezien; // key, and person << 32 | key
    std::unordered_set<std::uint32_t> m_gebruikteCodes;
    std::uint32_t m_volgendeCode = 1;
    // The texts of a store given in this run: their ids by a 64-bit hash of
    // the text as given and by one of its sort key (so that texts the store
    // counts as equal share an id); a hit is checked against the store's text
    // of the id, so the tables hold no texts. How many wait for their place.
    struct Wachtend
    {
        bool begonnen = false;
        bool hadTeksten = false; // the store held texts before this run
        std::uint32_t nieuw = 0;
        GedcomTekstTabel exact;
        GedcomTekstTabel perSleutel;
        // Texts met again (names, places, words of facts) with their ids, by
        // the low bits of their hash: a repeat is answered without copying
        // the text out of the store to compare it.
        struct Recent
        {
            std::uint64_t hash = 0;
            std::uint32_t id = 0;
            QString tekst;
        };
        std::vector<Recent> recent;
    };
    // By store number (the text stores' keys lie below kAantalSleutels).
    std::array<Wachtend, kAantalSleutels> m_wachtend;
    void WachtendLegen();
    double m_ordenMs = 0;
    Fase m_fase = Fase::Lezen;
    double m_faseMs[int(Fase::Klaar) + 1] = {};
    std::int64_t m_faseStart = 0;
};
