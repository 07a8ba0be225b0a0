#pragma once
// The export run: one GEDCOM file written from the open tree, whole or not at
// all. The dialog gathers the path and shows what the hooks hand it; the run
// owns the line writer, the three collections the record writers fill (families,
// sources, notes) and the prepared texts of the run.
//
// The file is written to a temporary file beside the target (StwAtomicFile) and
// put in its place only when every byte was written and synced; a failure, a
// "no" to the overwrite question or an exception leaves the old file as it was
// and no temporary file. Record order: byte-order mark, HEAD, one INDI record
// per position of the person list (display order), then the families, sources
// and notes collected on the way, and "0 TRLR".
//
// The record writers are narrow interfaces (GedcomRecordSchrijvers) that the
// program installs once; while one is missing the run writes nothing in its
// place.

#include "gedcom/GedcomWriter.h"
#include "settings/nsStirwenSettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class GedcomExport;
class GedcomExportLezer;
class PERSOON_REC;
class Stamboom;
enum class stwf : std::int32_t;

// A child met while the persons were written: its number and the certainty of
// its link to the husband and to the wife (0: none).
struct GedcomKind
{
    std::uint32_t persoon = 0;
    std::uint32_t zekerheidMan = 0;
    std::uint32_t zekerheidVrouw = 0;
    friend bool operator==(const GedcomKind&, const GedcomKind&) = default;
};

// A family met while the persons were written, under its relation number (not
// the import's GedcomGezin: one program holds both).
struct GedcomExportGezin
{
    std::uint32_t relatie = 0;
    std::uint32_t man = 0;   // 0 when none
    std::uint32_t vrouw = 0; // 0 when none
    std::uint32_t zekerheid = 0;
    // Slots kept for a parent whose side a child's ADOP line named before
    // the parent was written: the parent takes that slot, the other one
    // leaves it free.
    std::uint32_t voorMan = 0;
    std::uint32_t voorVrouw = 0;
    std::vector<GedcomKind> kinderen; // in the order of addition

    // The child of that person number, or none. A small family is searched;
    // past a few children an index by person number is kept beside kinderen
    // (children appended to kinderen directly are taken into it at the next
    // look-up), so a family of many children costs linear time in all.
    GedcomKind* ZoekKind(std::uint32_t persoon);

private:
    std::unique_ptr<std::unordered_map<std::uint32_t, std::uint32_t>> m_kindIndex;
    std::size_t m_geindexeerd = 0;
};

// The families a run met, by relation number. The families lie in blocks in
// the order they were met (a reference stays valid until clear); a table by
// number finds each in constant time and walks them in ascending number.
// Numbers past the table's bound (a damaged or hand-made tree) are kept by map
// and walked after the others.
class GedcomGezinnen
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GedcomExportGezin;
        using difference_type = std::ptrdiff_t;
        using pointer = const GedcomExportGezin*;
        using reference = const GedcomExportGezin&;

        const_iterator() = default;
        const GedcomExportGezin& operator*() const { return m_set->Op(m_inTabel ? m_set->m_plek[m_nummer] - 1 : m_rest->second); }
        const GedcomExportGezin* operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator oud = *this;
            ++*this;
            return oud;
        }
        bool operator==(const const_iterator& ander) const
        {
            return m_inTabel == ander.m_inTabel && (m_inTabel ? m_nummer == ander.m_nummer : m_rest == ander.m_rest);
        }

    private:
        friend class GedcomGezinnen;
        const GedcomGezinnen* m_set = nullptr;
        bool m_inTabel = false;
        std::uint32_t m_nummer = 0;
        std::map<std::uint32_t, std::uint32_t>::const_iterator m_rest;
        // From number nummer of the table on, the first family; past it the rest.
        void Zoek(std::uint32_t nummer);
    };

    // The family of the number, made (with that number) when absent.
    GedcomExportGezin& operator[](std::uint32_t relatie);
    // The family of the number, or null.
    GedcomExportGezin* Zoek(std::uint32_t relatie);
    // Where the table keeps the place of a number (for asking memory ahead),
    // or null past it.
    const std::uint32_t* Plek(std::uint32_t relatie) const
    {
        return relatie < m_plek.size() ? &m_plek[relatie] : nullptr;
    }
    // The family a place of the table names, or null (for asking memory ahead).
    const GedcomExportGezin* OpPlek(std::uint32_t plek) const { return plek == 0 ? nullptr : &Op(plek - 1); }
    std::size_t size() const { return m_aantal; }
    bool empty() const { return m_aantal == 0; }
    void clear();
    const_iterator begin() const;
    const_iterator end() const;

private:
    static constexpr std::uint32_t kGrens = 1u << 24;
    static constexpr std::uint32_t kBlokBits = 12;
    const GedcomExportGezin& Op(std::uint32_t i) const { return m_blokken[i >> kBlokBits][i & ((1u << kBlokBits) - 1)]; }
    GedcomExportGezin& Nieuw(std::uint32_t relatie);

    std::vector<std::unique_ptr<GedcomExportGezin[]>> m_blokken;
    std::uint32_t m_aantal = 0;
    std::vector<std::uint32_t> m_plek;             // by number: place + 1 (0: none)
    std::map<std::uint32_t, std::uint32_t> m_rest; // numbers past the bound: place
};

// The numbers of the sources or notes a run pointed to, answered in ascending
// order: a bit per number below a bound (a tree numbers its texts from 1
// upwards), a sorted set for the rest, so that a run over a million notes
// asks and adds each in constant time.
class GedcomNummerSet
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::uint32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::uint32_t*;
        using reference = std::uint32_t;

        const_iterator() = default;
        std::uint32_t operator*() const { return m_inBits ? m_nummer : *m_rest; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator oud = *this;
            ++*this;
            return oud;
        }
        bool operator==(const const_iterator& ander) const
        {
            return m_inBits == ander.m_inBits && (m_inBits ? m_nummer == ander.m_nummer : m_rest == ander.m_rest);
        }

    private:
        friend class GedcomNummerSet;
        const GedcomNummerSet* m_set = nullptr;
        bool m_inBits = false;
        std::uint32_t m_nummer = 0;
        std::set<std::uint32_t>::const_iterator m_rest;
        // From bit nummer on, the first number present; past the bits the rest.
        void Zoek(std::uint32_t nummer);
    };
    using iterator = const_iterator;

    // True when the number was not there yet.
    bool insert(std::uint32_t nummer);
    bool contains(std::uint32_t nummer) const
    {
        if (nummer < kGrens) return nummer / 64 < m_bits.size() && (m_bits[nummer / 64] >> (nummer % 64) & 1);
        return m_rest.contains(nummer);
    }
    bool empty() const { return m_aantal == 0; }
    std::size_t size() const { return m_aantal; }
    void clear();
    const_iterator begin() const;
    const_iterator end() const;

private:
    static constexpr std::uint32_t kGrens = 1u << 26;
    std::vector<std::uint64_t> m_bits;
    std::set<std::uint32_t> m_rest;
    std::size_t m_aantal = 0;
};

// The record writers, each given the run. persoon writes the person at a
// position of the person list (or nothing) and fills the collections; the
// others write the records of their collection in ascending number.
// persoonGezinnen writes the FAMS and FAMC lines of the person whose INDI
// record persoon is writing (the copy as the privacy decision left it) and
// collects its families; while it is missing an INDI record has none.
struct GedcomRecordSchrijvers
{
    std::function<void(GedcomExport& run, std::uint32_t positie)> persoon;
    std::function<void(GedcomExport& run, const PERSOON_REC& persoon)> persoonGezinnen;
    std::function<void(GedcomExport& run)> gezinnen;
    std::function<void(GedcomExport& run)> bronnen;
    std::function<void(GedcomExport& run)> notities;
};
// The writers every new run starts with (the program installs them at start-up).
void ZetGedcomRecordSchrijvers(GedcomRecordSchrijvers schrijvers);
const GedcomRecordSchrijvers& GedcomRecordSchrijversVanProgramma();

class GedcomExport
{
public:
    enum class Uitkomst
    {
        Gereed,       // the file is in place
        Geweigerd,    // "no" to the overwrite question: nothing written
        Mislukt,      // the error was shown; the old file stays as it was
        AlBezig,      // a run was under way: nothing done
    };

    // The HEAD's "2 CORP" value and the "3 ADDR" under it.
    static const QString kOrganisatie;
    static const QString kOrganisatieAdres;

    // The phases of a run, in order.
    enum class Fase
    {
        Kop,            // path, folder, question, the temporary file, mark and HEAD
        Personen,       // the person loop
        Verzamelingen,  // families, sources, notes and TRLR
        Bewaren,        // the last block, the sync and the rename
        Klaar
    };

    explicit GedcomExport(Stamboom* boom);
    ~GedcomExport();
    GedcomExport(const GedcomExport&) = delete;
    GedcomExport& operator=(const GedcomExport&) = delete;

    // ---- choices, taken from the settings when the run is made

    nsStirwenSettings::TPreferencesGedcom voorkeuren;
    nsStirwenSettings::TPreferencesUser gebruiker;
    // 0: passages between "[*" and "*]" left out; 1: their words kept without
    // the marks; 2: text and marks kept. Set from the settings by ZetBeschermdeTekstModus.
    int beschermdeTekstModus = 0;
    void ZetBeschermdeTekstModus();
    GedcomRecordSchrijvers schrijvers;

    // ---- hooks

    // The overwrite question (the text, the forced answer passed by the caller):
    // true for yes. None: no.
    std::function<bool(const QString& vraag, int standaard)> onVraag;
    // An error to show (untranslated parts already translated).
    std::function<void(const QString& melding)> onFout;
    // Progress (maximum, position); called when the maximum changes and with the pump.
    std::function<void(std::int64_t maximum, std::int64_t positie)> onVoortgang;
    // Pending window messages; called about every 50 ms during the person loop.
    std::function<void()> onPomp;
    // Called as each phase starts (the benchmark times them).
    std::function<void(Fase fase)> onFase;
    // A line for the log (media files not copied); none: the program's log.
    std::function<void(const QString& regel)> onLog;
    // The clock of the HEAD's date and time; none: the current local time.
    std::function<QDateTime()> klok;
    // The version text of the HEAD's "2 VERS"; empty: the running program's ("-" without one).
    QString versie;

    // ---- the run

    // Writes the whole file. vraagStandaard goes to the overwrite question.
    Uitkomst SchrijfBestand(const QString& pad, int vraagStandaard = 0);
    bool Bezig() const { return m_bezig; }
    // The path the last run wrote or meant to write (".ged" appended where due).
    const QString& Pad() const { return m_pad; }
    // The folder media files are copied into: folder of the path, the file
    // name as typed, " (", the translated "Materiaal", ")".
    const QString& MediaMap() const { return m_mediaMap; }

    // The path to write for the path as typed: ".ged" appended unless the
    // extension is ".GED" in any case.
    static QString MetExtensie(const QString& pad);
    static QString MediaMapVan(const QString& pad);

    // ---- for the record writers, during a run

    Stamboom* Boom() const { return m_boom; }
    GedcomWriter& Schrijver() { return *m_schrijver; }
    // The writer's line entries.
    void SchrijfRegel(int level, QStringView tekst, bool verdubbel) { m_schrijver->SchrijfRegel(level, tekst, verdubbel); }
    void SchrijfRegel(int level, const char* tekst) { m_schrijver->SchrijfRegel(level, tekst); }
    // A date the file cannot carry (no year, extension tags off) is named in
    // the log with the record it belongs to.
    void SchrijfDatum(int level, std::uint32_t datum)
    {
        if (!m_schrijver->SchrijfDatum(level, datum)) DatumWeggelaten(datum);
    }
    void SchrijfPeriode(int level, std::uint32_t van, std::uint32_t tot)
    {
        if (!m_schrijver->SchrijfPeriode(level, van, tot)) DatumWeggelaten(van != 0 ? van : tot);
    }
    // The record being written, for the log: 'I' or 'F' and its number.
    char recordSoort = 0;
    std::uint32_t recordNummer = 0;
    // A text of a store prepared for output (protected passages and folder
    // macros), made once per store and number in a run; empty when absent.
    const QString& Tekst(stwf store, std::uint32_t nummer);
    // The same, prepared at every call and not kept: notes and sources, so
    // that memory stays flat however many the tree holds.
    QString LosseTekst(stwf store, std::uint32_t nummer) const;
    // A stored text prepared for output (Stamboom::TekstVoorUitvoer in the
    // run's mode); a text without marks or macros as it is.
    QString VoorUitvoer(const QString& opgeslagen) const;
    // level, blank, tag, "AS " and the alias text (as stored, doubled), when
    // extension tags are on and the text has an alias in its store.
    void SchrijfAlias(int level, QStringView tag, std::uint32_t nummer, stwf store);

    GedcomNummerSet bronnen;                         // sources with a SOUR pointer written
    GedcomNummerSet notities;                        // notes with a NOTE pointer written
    // Stored names of media files that were not copied in this run, each
    // named once in the log; the run's last log line gives their number.
    std::set<QString> nietGekopieerd;
    void Log(const QString& regel);
    void DatumWeggelaten(std::uint32_t datum);
    GedcomGezinnen gezinnen; // families met, by relation number
    // Whether the person is in the display order of the tree's person list (the
    // persons the run writes, before the privacy decision). Made once per run
    // at the first question; dropped at the end of the run.
    bool InLijst(std::uint32_t persoon);
    // The tree as the record writers read it during a run (GedcomExportLezer):
    // made at the first question, dropped at the end of the run.
    GedcomExportLezer& Lezer();
    // Advances the bar by one (the source and note writers, per entry).
    void Stap();
    // Empties the three collections (end of a run, the dialog's close).
    void LeegVerzamelingen();

    void SchrijfHeader();
    void SchrijfTrailer();

    // For the tests: a block write fails once this many bytes reached the file (-1 never).
    std::int64_t testFoutNaBytes = -1;

private:
    Uitkomst Schrijven(const QString& pad, int vraagStandaard);
    void Voortgang();
    void VergeetLijst();
    // The bar and the pending messages, when 50 ms have passed since the last time.
    void Pomp();
    void Fout(const QString& melding) const
    {
        if (onFout) onFout(melding);
    }

    Stamboom* m_boom;
    bool m_bezig = false;
    QString m_pad;
    QString m_mediaMap;
    std::unique_ptr<GedcomWriter> m_schrijver;
    // The prepared texts of the run: per store a table by number (sized once
    // from the store, so references handed out stay valid), numbers past it
    // in a map. Beside each text whether its alias was looked up and found.
    struct Tekstvak
    {
        bool gemaakt = false;
        std::vector<QString> teksten;
        std::vector<std::uint8_t> staat; // 1 prepared, 2 alias looked up, 4 alias present
    };
    Tekstvak* Vak(stwf store);
    std::uint8_t& TekstStaat(stwf store, std::uint32_t nummer);
    void VergeetTeksten();
    std::array<Tekstvak, 64> m_tekstvakken;
    std::unordered_map<std::uint64_t, QString> m_teksten;
    std::unordered_map<std::uint64_t, std::uint8_t> m_tekstStaten;
    // The display order by person number: one bit each, or, when the numbers
    // lie far apart, the numbers in ascending order.
    std::vector<std::uint64_t> m_inLijstBits;
    std::vector<std::uint32_t> m_inLijstNummers;
    bool m_inLijstGemaakt = false;
    std::unique_ptr<GedcomExportLezer> m_lezer;
    std::int64_t m_maximum = 0;
    std::int64_t m_positie = 0;
    std::int64_t m_geschreven = 0;
    QElapsedTimer m_klok;
    qint64 m_volgendePomp = 0;
    QString m_schrijffout;
};
