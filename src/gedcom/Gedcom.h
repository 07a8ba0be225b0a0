#pragma once
// The GEDCOM reader object: the file's text read whole into UTF-16, the check of
// its declared character set against the encoding it was read in, the ANSEL
// conversion, the tag map and the date phrases of GEDCOM values.

#include "gedcom/GedcomTags.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

// The import's reading step: the whole GEDCOM file as UTF-16 text (its buffer
// ends in 0, so the reader may work on it in place), as ReadTextFileInBuffer reads
// text files, and besides that a file without byte-order mark that starts with
// the bytes 30 00 (UTF-16 little-endian, code 6) or 00 30 (big-endian, code 5),
// as GEDCOM 5.5.1 allows. Nothing when the file does not exist or is in use
// (encoding untouched), or when it holds no text after its mark (encoding set). Throws StwError as
// ReadTextFileInBuffer does, and for a UTF-16 file that ends inside a character: "Bestand <path> is
// afgebroken: het eindigt midden in een UTF-16-teken.".
std::optional<QString> ReadGedcomFile(const QString& path, int& encoding);

class Gedcom;
enum class stwf : std::int32_t;
struct PERSOON;
struct FEIT;
struct GedcomPersoon;
struct GedcomGezin;

// Why a line of the file went into the skip report: nothing was made of it, or
// only a note. The order is the order of the counts in the log.
enum class SkipReason : std::uint8_t
{
    Unsupported,    // a known tag nothing takes here
    UnknownTag,     // a tag outside the tag map
    Dangling,       // a pointer to an identifier no usable record has
    Ring,           // a record reached again while it is being read, or too deep a chain
    NotWholeNumber, // a number tag whose value is not a whole number
    NotReached,     // a record no pointer and no pass reaches
    DateInexact,    // a DATE value read only in part, or by a rule outside GEDCOM's forms
    Used,           // not a reason: the line was used by another reading of its record
    Count = Used
};

// One line of the line table, 8 bytes: where its tag stands in the text, its
// tag, level and kind. The value's start is found again from the tag when the
// line is read (NextLine); a pointer runs to the first blank (at most 254
// units), a text value to the line end, or to the zero character the line
// reader puts behind a value it made shorter. The text itself keeps the tag and
// pointer in upper case and the value with "@@" reduced and zero characters
// taken out. Levels from kDeepLevel up are kept in a table of their own
// (Gedcom::LevelAt), so that a million persons' lines take little room.
struct GedcomLineEntry
{
    enum Flags : std::uint8_t
    {
        HasValue = 1,   // the line has a value (empty when it is a pointer)
        HasPointer = 2, // the value is a cross-reference pointer
        IsRecord = 4,   // the line opens a record of one of the eight kinds
    };
    static constexpr std::uint8_t kDeepLevel = 255;
    std::uint32_t tagOffset = 0;
    std::int16_t tag = 0;
    std::uint8_t flags = 0;
    std::uint8_t level = 0; // kDeepLevel: see Gedcom::LevelAt
};
static_assert(sizeof(GedcomLineEntry) == 8);

// The line last read by Gedcom::NextLine. The views point into the text, or into
// joined for a value joined from CONC and CONT lines; they hold until the next
// NextLine.
struct GedcomLine
{
    std::int32_t level = 0;
    TagType tag = TagUnknown;
    QStringView tagText; // upper case; the identifier with its at signs on a record line
    QStringView value;   // trailing blanks and tabs removed
    bool hasValue = false;
    QStringView pointer;     // the pointer with its at signs, upper case; empty when none
    std::uint32_t date1 = 0; // DATE and _DATE lines: the dates of the value
    std::uint32_t date2 = 0;
    bool isRecord = false;
    bool valueOwned = false; // value views joined
    QString joined;
};

// One record with an identifier. Pointers find the first record of an
// identifier; a second record of the same identifier keeps an entry of its own.
struct Xreference
{
    std::uint64_t hash = 0;        // of the identifier in upper case, with its at signs
    std::uint32_t line = 0;        // index of the line that opens the record
    std::uint32_t idOffset = 0;    // where the identifier stands in the text
    std::int32_t number = 0;       // INDI: person number; FAM: relation code; NOTE/SOUR: cached note id
    std::int32_t sourceNumber = 0; // cached id in the source-text store
    std::int8_t kind = 0;          // TagRecordIndi … TagRecordRepo
    bool busy = false;             // being read (stops records that point at each other in a ring)
    std::uint8_t idLength = 0;     // its length (at most 254)
};

// The kinds of messages; past 100 of one kind the rest are only counted.
enum class GedcomMessage : int
{
    Structure,     // a line that cannot be read
    UnknownTag,    // a tag outside the tag map (once per text)
    EmptyTag,      // a line without tag
    Undefined,     // a pointer to an identifier no record has (once per identifier)
    Duplicate,     // a second record under one identifier
    ZeroCharacter, // zero characters taken out of a value
    Handler,       // messages of the record handlers
    Count
};

// A handler of a line and the lines below it: the reader, then two untyped
// pointers and a number that a record handler passes on to its sub-handlers.
using TagHandler = std::function<bool(Gedcom&, void*, void*, int)>;

class Gedcom
{
public:
    Gedcom();

    // Log lines: kind 0 information, 1 error.
    using LogCallback = std::function<void(const QString& text, int kind)>;

    // The text of the file (not owned: the owner keeps the text of
    // ReadGedcomFile and points here into it), its length in UTF-16 units and the
    // encoding it was read in (-1 none); set by the owner before the import.
    char16_t* text = nullptr;
    std::int64_t length = 0;
    int encoding = -1;
    // After the structure pass the reader keeps the text in a form of its own,
    // about half the size for the mostly ASCII text of a GEDCOM file (each
    // UTF-16 unit as one, two or three bytes, as UTF-8 writes it), and reads
    // only that; the text above is then no longer read, and this is called so
    // that its owner can free it. The text pointer is cleared after the call.
    std::function<void()> releaseText;
    // 1 converts ANSEL; every other kind leaves the text as read.
    int charsetKind = 3;
    bool atEnd = true;
    bool atLineEnd = true;
    LogCallback onLog;

    // ---------------------------------------------------------------- reader
    // Progress (maximum, position), the status line, and a call to let the
    // window handle its messages (about every 50 ms, never per line).
    std::function<void(std::int64_t maximum, std::int64_t position)> onProgress;
    std::function<void(const QString& text)> onStatus;
    std::function<void()> onPump;
    // What the reader needs of the tree: a new relation code for each FAM record
    // (without it families are numbered 1, 2, …); room for the relation entries
    // of the families, given the count after the structure pass (sets
    // relationIndexCount; false when the memory cannot be had); and the step
    // after all families (sort and write the relation index).
    std::function<std::int32_t()> newRelationCode;
    std::function<bool(std::int64_t linkCount)> reserveRelations;
    std::function<void()> familiesDone;

    // The options of the import window.
    bool convertPrefix = true;
    bool nameCase = false;
    bool unknownToNote = false;

    // 0 idle, 1 running, 2 stop asked.
    int state = 0;
    int Status() const { return state; }
    void Stop() { state = 2; }

    // The handler table, by tag (TagRecordRepo … Tag_ORDER). A line whose tag
    // has a handler (HasHandler) is handed to its entry; an empty entry skips the
    // line and its children and counts them. SUBM, SUBN and REPO records start
    // with DefaultHandler.
    void ZetHandler(TagType tag, TagHandler handler);
    // Gives the tag a handler for the rest of this import (as the header does for
    // ORDI and _LIV in files of one program).
    void AssignHandler(TagType tag, TagHandler handler);
    bool HasHandler(TagType tag) const;
    static bool DefaultHandler(Gedcom& gedcom, void*, void*, int);

    // The import without the tree: the character-set check, the structure pass
    // and the record pass, with the log lines of each; false after an error or a
    // stop. Resets the reader for the next import; the handler table stays.
    bool Import(std::int32_t firstPersonNumber);
    void CheckStructure();
    void ProcessRecords();

    // The walk over the line table for the handlers.
    bool NextLine();
    void SkipChildren();
    void SkipSubLines(); // SkipChildren, then StepBack
    void StepBack() { nextIndex = curIndex; }
    bool CallHandler(void* a, void* b, int n);

    // The record of an identifier (with its at signs, any case); nothing when no
    // record has it (reported once, after the structure pass).
    Xreference* FindXref(QStringView id);
    // The entry of the record that the line at index opens; nothing for another line.
    Xreference* RecordXref(std::uint32_t index);
    // The file's own line number (from 1) of a line of the table.
    std::int64_t FileLineNumber(std::uint32_t index) const;
    // A message of a kind, logged as an error while fewer than 100 of its kind
    // have been; then only counted.
    void Report(GedcomMessage kind, const QString& text);
    std::int64_t MessageCount(GedcomMessage kind) const { return m_messages[int(kind)]; }
    static constexpr int kMessagesShown = 100;

    // ---------------------------------------------------------------- conventions of the record handlers
    // The walk below a handler's line: reads the next line when it is deeper
    // than level (at any depth) and answers true; otherwise reads nothing, so
    // that the line ending the walk is read next by the caller.
    bool NextSubLine(std::int32_t level);
    // The date rule for the current DATE or _DATE line: a DATE line fills the
    // date only while it is 0 (the first counts), a _DATE line always. Events
    // take date1; facts take date1 as begin (end false) and date2 as end.
    void TakeDate(std::uint32_t& date, bool end = false) const;
    // An alias line: its value found or added in the store and made the alias
    // of textId; while the record has no text (textId 0) the line is passed
    // over into the skip report.
    // With convert, the value is trimmed and converted as a name (ConvertNameCase).
    void ReadAlias(stwf store, std::uint32_t textId, bool convert = false);

    // ---------------------------------------------------------------- services of the record handlers
    // All of them work on the current line and reach the tree's text stores
    // through the import run being read (GedcomImport::Huidig); without a run
    // they give no text (0).

    // The note of the current line: a pointer gives the record's text, read
    // once and stored (its id cached in Xreference::number); otherwise a draft
    // (see AppendText) of the line's value and the values of the NOTE and TEXT
    // lines below it, joined without separator. A pointer to no record, to a record of another kind
    // than NOTE or SOUR, to a record being read or past kMaxChain records deep
    // gives 0 and a skip-report line.
    std::uint32_t ReadNote();
    // The source-text store id of the current SOUR line: a pointer gives the
    // record's text, read once (cached in Xreference::sourceNumber), followed by
    // a blank and the values of the PAGE, TEXT and NOTE lines below the
    // pointer when there are any; an inline source its value and the values of
    // the ABBR, AUTH, NAME, PAGE, PUBL, REFN, TEXT, TITL and NOTE lines below it,
    // at any depth, joined by single blanks. Reads the lines below it.
    std::uint32_t ReadSource();
    static constexpr int kMaxChain = 64;

    // Texts built line by line for one record. AppendText gives the text of id,
    // then CR LF when id is not 0, then prefix and text, trimmed; AppendTextById
    // the same with the text of secondId. The result is a draft (its id has
    // kDraftText set) that later appends change in place; it reaches the store
    // only through StoredTextId, once, when the handler writes its record, so
    // no text of a step in between is left in the store. 0 for a text that is
    // empty after trimming. Drafts live for one record of the record pass: a
    // draft id is never written into a record, only what StoredTextId gives.
    std::uint32_t AppendText(stwf store, std::uint32_t id, QStringView text, QStringView prefix);
    std::uint32_t AppendTextById(stwf store, std::uint32_t id, std::uint32_t secondId, QStringView prefix);
    std::uint32_t StoredTextId(stwf store, std::uint32_t id);
    static constexpr std::uint32_t kDraftText = 0x80000000u;
    // The text of a stored id or a draft; empty for 0 or no run.
    QString TextOf(stwf store, std::uint32_t id);

    // Reports the current line as a tag its parent does not take: logged once
    // per parent, level and tag, with the file line; with unknownToNote the tag
    // and value are added to the note every time (AppendText). Returns the note id.
    std::uint32_t ReportUnsupportedTag(stwf store, std::uint32_t noteId, TagType parent);
    // With nameCase on: every word a capital and then small letters (a word
    // starts after a blank, "(", an apostrophe or "-"; a letter before an
    // apostrophe is small; "ij" at the start is "IJ"). Small particles ("van",
    // "of") and Roman numbers after the first word ("II") stay as written.
    // Otherwise as given.
    QString ConvertNameCase(const QString& name) const;
    // Takes the person's prefix, and one blank after it, out of the surname
    // where it starts the surname or follows a blank; stores the new surname.
    void RemovePrefixFromSurname(PERSOON& person);

    // ---------------------------------------------------------------- individuals
    // The INDI record: one person, built while its lines are read and handed
    // to the run at its end with its birth and death records. The handlers of
    // the lines below it get the GedcomPersoon as their first pointer.
    bool ReadIndividual();
    void ReadName(GedcomPersoon& person);
    void ReadNew(GedcomPersoon& person);
    void ReadPrivacy(GedcomPersoon& person);
    // A CHAN line's DATE, _DATE and TIME lines into a record's change stamp.
    void ReadChange(std::uint32_t& date, std::uint32_t& time);
    // Life events: each fills fields of the person and of its birth or death record.
    void ReadBirth(GedcomPersoon& person);
    void ReadBaptism(GedcomPersoon& person);
    void ReadDeath(GedcomPersoon& person);
    // Disposal kinds: 0 cremation, 1 burial, 2 body to science, 3 missing, 4 not recorded.
    void ReadBurial(GedcomPersoon& person, int kind = 1);
    void ReadCremation(GedcomPersoon& person) { ReadBurial(person, 0); }
    void ReadTbs(GedcomPersoon& person) { ReadBurial(person, 2); }
    void ReadVrm(GedcomPersoon& person) { ReadBurial(person, 3); }
    void ReadOnb(GedcomPersoon& person) { ReadBurial(person, 4); }
    // Registrations, for the EVEN handler with the EVEN line current: every line
    // below it (those before its TYPE line too) is read.
    void ReadBirthRegistration(GedcomPersoon& person);
    void ReadDeathRegistration(GedcomPersoon& person);
    // The current line's value as a whole number within [lowest, highest]; false,
    // with a log line and a skip-report line, when it is not one.
    bool WholeNumber(std::int64_t lowest, std::int64_t highest, std::int64_t& number);

    // ---------------------------------------------------------------- facts
    // One fact per line, built while its lines are read (GedcomFeiten.cpp).
    // ReadFact is the one handler of OCCU, RELI, EDUC, TITL (_TITL2, _TITL3),
    // PROP, IMMI, EMIG, NATU and _MENT, driven by a table of FactMember rows:
    // kind, store and field of the main text, fixed category, CAUS, place
    // label, alias tag and the use of TYPE lines.
    enum class FactType;
    struct FactMember;
    void ReadFact(GedcomPersoon& person);
    // RESI: an address fact with its ADDR, CITY, PLAC, CTRY, POST and PHON lines.
    void ReadResidence(GedcomPersoon& person);
    // EVEN of a person: a TYPE "birth registration" or "death registration"
    // (any case) hands the EVEN to that registration and makes no fact;
    // otherwise a fact whose TYPE word sets its kind, or its category.
    void ReadEvent(GedcomPersoon& person);
    // EVEN of a family: one copy of the fact for each partner that is not 0,
    // handed to the run. With neither partner nothing is read and the answer
    // is false (the family takes the lines as its own).
    bool ReadEventFact(std::uint32_t first, std::uint32_t second);
    // An ADDR line and its lines into an address fact: the street is the first
    // line of the value; further lines of the value, ADR1 and ADR2 go below it
    // (a value line that repeats this address's "POST CITY" or CTRY is left
    // out); CITY, CTRY, POST, NOTE, SOUR and the aliases of place, street and
    // country.
    void ReadAddress(FEIT& fact);
    // ADDR of the person: an address fact of its own.
    void ReadPersonAddress(GedcomPersoon& person);
    // NPFX (predicate), NSFX (title), ALIA and _ALIA (kind other, category
    // "Alias", the value as notes) below NAME.
    void ReadNamePartFact(GedcomPersoon& person);

    // ---------------------------------------------------------------- families and links
    // The FAM record (GedcomGezinnen.cpp): the partner and child entries of the
    // couple and one relation record with its events, handed to the run. The
    // handlers of a family's event lines get the GedcomGezin as their second
    // pointer (the first is a person's).
    bool ReadFamily();
    // The certainty of the partner line just read: the next line when it is a
    // _QUAY with a value, else 0 (nothing read).
    std::uint32_t ReadPartnerCertainty();
    // The lines below CHIL: _QUAYHUSB, _QUAYWIFE and the combined _QUAY.
    void ReadChildCertainty(std::uint32_t& first, std::uint32_t& second);
    // The TYPE word of the current line: sets the relation kind; 1 when it
    // names a church marriage, else 0.
    int MarriageKind(GedcomGezin& family);
    void ReadMarriage(GedcomGezin& family);
    void ReadMarriageBann(GedcomGezin& family);
    void ReadDivorce(GedcomGezin& family);
    void ChurchMarriageNote(GedcomGezin& family);
    void CohabitationNote(GedcomGezin& family);
    // FAMC of a person: PEDI words give the person's parent entries of that
    // family a sub-kind (applied by the run after the record pass).
    void ReadFamilyChild(GedcomPersoon& person);
    // ADOP of a person: its FAMC line names the adoptive family, whose parent
    // entries of the person get the sub-kind adoption (of one parent when the
    // FAMC's ADOP line says HUSB or WIFE). The event's other lines have no
    // place and are listed.
    void ReadAdoption(GedcomPersoon& person);
    // ASSO of a person: a witness entry (GedcomKoppelingen.cpp).
    void ReadAssociation(GedcomPersoon& person);
    // OBJE of a person (order: its place among the person's OBJE lines): a
    // material keyed by its FILE text, shared by every person that names the
    // file, and the person's link to it, handed to the run; a pointer reads the
    // OBJE record (again for every pointer). The material's key, 0 for none.
    std::uint32_t ReadMedia(GedcomPersoon& person, int order);

    // The handlers the header gives ORDI and _LIV lines in files of PRO-GEN
    // (set by InstalleerGedcomHandlers; an empty one skips and counts the lines).
    TagHandler churchMarriageNote;
    TagHandler cohabitationNote;
    // The header record and its two sub-readers; each steps back at its end.
    bool ReadHead();
    void SourceProgram();
    void ReadGedcomVersion();

    // ---------------------------------------------------------------- skip report
    // One line per line outside HEAD that was passed over, reported or could
    // not be used, written beside the target tree when the import ends (in
    // blocks, through a temporary file) when skipReportPath is set.
    void SkipLine(std::uint32_t index, SkipReason reason, bool toNote = false);
    // The line passed over, its reason taken from the line itself (unknown tag,
    // pointer to no record, else unsupported); lines whose data another line
    // carries (CONC, CONT, FAMS, TRLR) are not listed.
    void PassOver(std::uint32_t index);
    static QString SkipReasonText(SkipReason reason);
    // The tag path of a line ("INDI.BIRT._FOO").
    QString TagPath(std::uint32_t index) const;
    QString skipReportPath;
    // Of the last import: lines per reason, whether the report was written.
    std::array<std::int64_t, int(SkipReason::Count)> skipCounts{};
    bool skipReportWritten = false;

    // The line table and what the structure pass found.
    std::vector<GedcomLineEntry> lines;
    // The level of the line at index.
    std::int32_t LevelAt(std::uint32_t index) const
    {
        const std::uint8_t level = lines[index].level;
        return level != GedcomLineEntry::kDeepLevel ? level : DeepLevel(index);
    }
    std::vector<std::uint32_t> indiLines;
    std::vector<std::uint32_t> famLines;
    std::vector<Xreference> xrefs; // one per record line, in line order
    std::int64_t pos = 0;
    std::uint32_t headIndex = 0;
    bool haveHead = false;
    bool sawTrailer = false;
    GedcomLine current;
    std::uint32_t curIndex = 0;
    std::uint32_t nextIndex = 0;
    std::int32_t nextPersonNumber = 0;
    std::int64_t relationIndexCount = 0;
    std::int64_t personCount = 0, familyCount = 0, noteCount = 0, sourceCount = 0, mediaCount = 0;
    std::int64_t husbCount = 0, wifeCount = 0, chilCount = 0, linkCount = 0;
    // Lines an empty handler entry skipped; lines that could not be read;
    // identifiers pointed at that no record has.
    std::int64_t skippedLines = 0, unreadableLines = 0, undefinedCount = 0;
    QString sourceProgram;
    bool cohabitationNoted = false;
    // The longest text the reader takes, in UTF-16 units.
    static constexpr std::int64_t kMaxLength = 2147483647;

    // The first step of the import: refuses a file whose declared character set
    // does not fit the encoding it was read in (StwError with the message to
    // log) and converts an ANSEL file in place.
    void CheckCharacterSet();
    // The character-set kind of the file's "1 CHAR " line; declared receives its
    // value with only ASCII letters and digits kept. Throws StwError.
    int ReadHeadChar(QString& declared) const;
    // Converts the text, read through Windows-1252, from ANSEL in place and in
    // one pass; length becomes the number of units kept.
    void AnselToAnsi();

    // Reduces every "@@" of a value to "@" in place ("@@@" becomes "@@"); returns
    // the new length. The line reader applies it within values, after it has
    // seen whether a value is a pointer.
    static std::int64_t UnescapeAtSigns(char16_t* value, std::int64_t count);

    // The tag map: built once per program run from TagTable(); later calls do
    // nothing. Safe to call from several threads.
    static void InitTagMap();
    // The number of an upper-case tag text, straight from the text buffer; 0 when
    // the map does not hold it. Builds the map when needed.
    static TagType LookupTag(QStringView tag);
    // The number of texts in the map.
    static int TagMapSize();

    // Date phrases. Both dates 0 for an empty text.
    static void ParseDateRange(QStringView text, std::uint32_t& date1, std::uint32_t& date2);
    // The same; exact is false when part of the text was not read into the
    // dates: words passed over, a part that gives nothing, a phrase in
    // brackets, a calendar other than the Gregorian, a day cut to its month,
    // or a form outside GEDCOM's read by a rule of its own (a dual year gives
    // the later year, "A OR B" A as an estimate, a range with a dash the two
    // dates of BET … AND …). Such a line is listed in the skip report.
    static void ParseDateRange(QStringView text, std::uint32_t& date1, std::uint32_t& date2, bool& exact);
    // An empty phrase (after trimming) leaves date unchanged; a phrase that
    // cannot be read gives 0.
    static void ParseDate(QStringView text, std::uint32_t& date);
    // 1 to 12; 14 for "0", "00" and "EMPTY"; 13 for any other word.
    static int ParseMonth(QStringView word);
    // -16380 to 16380, else 16381.
    static int ParseYear(QStringView word);
    // 0 to 31, else 32.
    static int ParseDay(QStringView word);

private:
    static constexpr int kTagSlots = 8 + 202;
    static int Slot(TagType tag) { return int(tag) + 8; }
    bool ReadLine(std::int64_t& fileLine);
    void TagAction(TagType tag, std::uint32_t index);
    void AddRecord(TagType kind, QStringView id, std::uint32_t index, std::int64_t fileLine);
    void SettleLinkCounts();
    void CheckPointers();
    void Pump();
    void Reset();
    void LogClosing();
    void FinishSkipReport(bool recordPassWhole);
    bool WriteSkipReport(std::vector<std::uint64_t>& entries);
    std::uint32_t ReadNoteRecord(Xreference& x, bool asSource);
    // Families: a family event line handed to its handler (false for any
    // other line); the person a pointer of the current line names, 0 (reported
    // and listed) when it names no person.
    bool HandFamilyLine(GedcomGezin& family);
    std::uint32_t PointedPerson();
    std::uint32_t ReadMediaRecord(GedcomPersoon& person, int order);
    // The lines a family's event shares: DATE and _DATE into date, PLAC into
    // place with its alias, SOUR appended to source, NOTE to the relation's
    // notes behind notePrefix; own takes the event's other lines first; lines
    // with a handler go to it, the rest are passed over.
    struct FamilyEventFields
    {
        std::uint32_t* date;
        std::uint32_t* place;
        std::uint32_t* source;
        const char16_t* notePrefix;
    };
    void ReadFamilyEvent(GedcomGezin& family, const FamilyEventFields& fields,
                         const std::function<bool()>& own);
    void TakeMarriageValue(std::uint32_t& field, std::uint32_t& setBy, std::uint32_t value,
                           std::uint32_t line);
    // Below INDI: a line with a handler handed to it with the person, a family
    // event reported as unsupported; false for every other line.
    bool HandPersonLine(GedcomPersoon& person);
    void PassOverSubLines();
    // The fields an event line fills: the person's date and place with the
    // birth or death record's copies (none when it keeps no copy), the source
    // and the notes; witnesses go into the notes or are passed over.
    struct EventFields
    {
        std::uint32_t* date;
        std::uint32_t* dateCopy;
        std::uint32_t* place;
        std::uint32_t* placeCopy;
        std::uint32_t* source;
        std::uint32_t* notes;
        bool witnesses;
    };
    // The walk below an event line: own takes the lines of this event alone
    // (true when it took the current line), the rest go by fields.
    void ReadLifeEvent(GedcomPersoon& person, const EventFields& fields, const std::function<bool()>& own);
    // Lists the current event line when no line stands below it; true then.
    bool ListBareEvent();
    // Sets a fact's place; a different place it had goes into its notes.
    void ZetFactPlace(FEIT& fact, QStringView place);
    void ReadRegistration(std::uint32_t& date, std::uint32_t& source);
    // Facts: the value of a line of the table, read without moving the walk;
    // the first TYPE line below the current one whose value is one of the
    // words (any case), its index or 0; the common lines of a fact (false for
    // a line it does not take); the drafts of a finished fact stored.
    QString LineValue(std::uint32_t index);
    std::uint32_t FindTypeLine(const char* const* words, std::size_t count, std::size_t& which);
    bool ReadFactLine(FEIT& fact, TagType parent, bool cause, const char* placeLabel);
    std::uint32_t AppendLabelled(std::uint32_t notes, const char* label);
    void ZetPostalCode(FEIT& fact, QStringView value);
    void ReadEventLines(FEIT& fact, const QString& value);
    void FinishFact(FEIT& fact);
    void AddFact(GedcomPersoon& person, FEIT& fact);
    std::uint32_t NameText(stwf store, QStringView value);
    void StoreSurname(GedcomPersoon& person, const QString& part);
    void StoreDrafts(GedcomPersoon& person);
    QString NoteText();
    QString SourceText();
    Xreference* PointedRecord();
    QString PointedText(bool asSource);
    std::uint32_t StoreText(stwf store, QStringView text);
    void ClearDrafts();
    std::uint32_t MakeDraft(stwf store, QString text);
    bool InHead(std::uint32_t index) const { return index >= headIndex && index < m_headEnd; }
    // The tag and the value of a line (the value from ValueStart to its end);
    // the views hold until the next call that uses the same buffer (only used
    // while the text is kept in bytes).
    QStringView TagView(const GedcomLineEntry& entry) const { return TagViewInto(entry, m_tagScratch); }
    QStringView ValueView(const GedcomLineEntry& entry) const { return ValueViewInto(entry, m_valueScratch); }
    QStringView TagViewInto(const GedcomLineEntry& entry, std::u16string& buffer) const;
    QStringView ValueViewInto(const GedcomLineEntry& entry, std::u16string& buffer) const;
    std::int64_t ValueStart(const GedcomLineEntry& entry) const;
    // Where the tag of a line ends (its first blank or line end, at most 254 units on).
    std::int64_t TagEnd(const GedcomLineEntry& entry) const;
    // The line ends between two places of the text as it is kept now.
    std::int64_t LineEnds(std::int64_t from, std::int64_t to) const;
    std::int32_t DeepLevel(std::uint32_t index) const;
    // Puts the text into bytes (m_bytes) and moves the table's offsets with it.
    void KeepTextAsBytes();
    Xreference* Lookup(std::uint64_t hash, QStringView id);
    void Insert(std::uint32_t xrefIndex);
    void Log(const QString& text, int kind) const
    {
        if (onLog) onLog(text, kind);
    }

    std::array<TagHandler, kTagSlots> m_handlers{};
    std::array<bool, kTagSlots> m_handled{};
    std::array<bool, kTagSlots> m_assigned{};
    std::array<std::int64_t, int(GedcomMessage::Count)> m_messages{};
    // The hash table of xrefs: the hash's upper 32 bits, then index + 1 in the
    // lower 32 bits; 0 free. A probe reads the entry only when both halves agree.
    std::vector<std::uint64_t> m_slots;
    std::vector<std::uint32_t> m_fileLines; // the file line of every 256th table entry
    // Lines of level kDeepLevel or deeper: index and level, in index order.
    std::vector<std::pair<std::uint32_t, std::int32_t>> m_deepLevels;
    // The text in bytes after the structure pass (see releaseText); every
    // offset of the tables then counts bytes of it.
    std::unique_ptr<unsigned char[]> m_bytes;
    std::int64_t m_byteLength = 0;
    // The tag and value of the line last read, and scratch for the other
    // readers of a line, decoded from the bytes.
    std::u16string m_lineTag, m_lineValue;
    mutable std::u16string m_tagScratch, m_valueScratch;
    std::unordered_set<std::u16string> m_reportedTags;
    std::unordered_set<std::uint64_t> m_reportedUndefined;
    bool m_handlersReady = false;
    // Skip-report entries: line index << 8 | reason << 1 | into a note.
    std::vector<std::uint64_t> m_skipped;
    // The file lines of unreadable lines (no table entry), in file order.
    std::vector<std::int64_t> m_unreadable;
    std::vector<bool> m_reached; // level-0 lines read by the record pass
    bool m_recordPass = false;
    bool m_recordPassWhole = false;
    std::uint32_t m_headEnd = 0;
    int m_depth = 0;
    std::unordered_set<std::u16string> m_reportedUnsupported;
    // Surname parts split into prefix and rest, by part.
    QHash<QString, std::pair<QString, QString>> m_prefixSplits;
    struct Draft
    {
        stwf store;
        QString text;
        std::uint32_t stored = 0;
    };
    std::vector<Draft> m_drafts;
    std::int64_t m_lastPump = 0;
    std::int64_t m_readUpTo = 0; // structure pass: the file line of pos
};
