#pragma once
// The tag executor of report runs: carries out one tag of a template for the
// interpreter (`Sjab::ExecuteTag`). It dispatches on the tag's token (0 to 562)
// through a table of handlers made once from the tag table, and holds the rules
// every tag shares:
//  - value kinds and results (TagValue, 0 / 1 / -1);
//  - consumed kind parameters (`TakeKindParameter`) and default lists;
//  - the text pipeline of stored texts (`StoredText`): read, copy the files the
//    folder macros name (only when the text holds a "$"), prepare for output;
//  - the loop protocol every list loop shares (`RunLoop`);
//  - escape flags per tag;
//  - every person read goes through `ReadPerson`, which reads the tree's
//    filtered copy of the calling thread (the one place where a run's privacy
//    decisions are taken);
//  - media lists made only when a media tag asks, from the narrow
//    `SjabMediaSource` interface, kept for the last person of the run.
// Every row of the tag table has its handler; a token no row carries writes
// "NogNietKlaar".

#include "reports/Sjab.h"
#include "reports/SjabNummering.h"

#include "person/PersoonRec.h"
#include "person/PersonenLijstBron.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stop_token>
#include <thread>
#include <tuple>
#include <vector>

class Memo;
namespace nsStirwenSettings {
struct TUserSettings;
}
class PublicatieBesluiten;
struct SjabInstellingen;
class Stamboom;
struct FEIT;
struct PEREL;

// A node of the notes tree as the notes-tree tags walk it. The executor holds
// all nodes of a run in one array: element 0 is an empty root, then the nodes
// of the file in its order.
struct Aantekening
{
    QString Titel;
    std::int32_t TekstNr = 0; // the note in the notes-tree text store; 0 for a category
    const Aantekening* EersteKind = nullptr;
    const Aantekening* Volgende = nullptr;
};

// The five media lists of a person that the photo and material tags ask for.
enum class SjabMediaLijst : std::uint8_t
{
    FotosGepubliceerd,         // the published photos (MemoList::Vul, photo kind, published)
    FotosNietGepubliceerd,     // the photos not published ("_PHOTNOPUB")
    MateriaalGepubliceerd,     // published material of every kind (MemoList::VulMemo)
    MateriaalNietGepubliceerd, // material not published ("_MATNOPUB")
    AlleMateriaal,             // all material of kinds 0 to 3 (MemoList::VulAlles; the first item)
};
inline constexpr int AantalSjabMediaLijsten = 5;

// The photos or material items of one person, as the media tags see them. An
// item stays valid while the list lives; it becomes the environment's current
// media item inside a photo or material loop.
class SjabMediaList
{
public:
    virtual ~SjabMediaList() = default;
    virtual std::int32_t Count() const = 0;
    virtual Memo* Item(std::int32_t index) const = 0;
};

// Makes one of a person's media lists.
class SjabMediaSource
{
public:
    virtual ~SjabMediaSource() = default;
    virtual std::unique_ptr<SjabMediaList> ListFor(const PERSOON& person, SjabMediaLijst lijst) = 0;
};

class SjabExecutor : public SjabTagExecutor
{
public:
    // What the executor does with a token, decided once from the tag table.
    enum class Handler : std::uint8_t
    {
        Missing,      // a row no family has claimed yet: no value (the table test names every such row)
        NoRow,        // a token no row of the tag table carries: writes "NogNietKlaar"
        Empty,        // inert where it stands: modifiers and template header words
        BlockEnd,     // a block end that reaches the executor: no value
        OptionWord,   // an option word used as a tag: nothing, one level-1 message per run
        Break,        // "_BRK" reaching the executor: sets the break flag
        TestWord,     // "_BEGI", "_ELSE", "_END": -1
        Function,     // a template function's call: no second escaping
        AndOpen,
        OrOpen,
        TestOpen,
        LoopBegin,
        FunctionBegin,
        LoopIndex,    // "_NUMB"
        LoopCount,    // "_AMOU"
        First,        // "_FIRS"
        Last,         // "_LAST"
        CallType,     // "_CALLTYPE"
        Code,
        Surname,
        Prefix,
        FirstName,    // "_NAME"
        Sex,
        Note,         // "_NOTE", "_BIRTNOTE", "_DEATNOTE", "_PERMNOTE"
        SecretNote,   // their secret forms
        RelationType,
        PersonTag, // person, life-event and relation tags (SjabPersoonTags.cpp)
        ZetTag,    // the set tags and "_PERSBEGI" (SjabSetTags.cpp)
        Variable,  // the variable tags (SjabSetTags.cpp)
        Control,   // level, trace, library, progress, dialog, date tags (SjabControleTags.cpp)
        FamilyTag, // parents, children, witnessed events, kinship, facts, notes tree (SjabFamilieTags.cpp)
        OutputTag, // output folders, file names, write blocks, "_SJABFOR", copied files, report privacy (SjabUitvoerTags.cpp)
        MatchTag,  // the online-match values of the person (SjabMatchTags.cpp)
        SettingsTag, // settings, program, tree and template values (SjabInstellingTags.cpp)
        MediaTag,    // photo and material values (SjabMediaTags.cpp)
    };

    // The settings tags are one data table: tag, section and key of the user
    // settings file, the field of the run's copy and the rule of the value.
    enum class SettingsRule : std::uint8_t
    {
        Plain,          // yes/no as 1/0, a number, a text
        WhenOn,         // the field while the condition is on, else 0 or empty
        PhotoChoice,    // "_PREFPHOT": 0 off, 1 on with a single image, 2 on
        Colour,         // "#RRGGBB", system colours resolved
        PrivacyFilter,  // the setting and the report thread's privacy entry
        FittedPhoto,    // the current photo fitted into the maximum box
        KinshipDegree,  // the tree's "MaxMainScreen"
        Today,
        Now,
        Version,
        Build,
        SystemName,
        Language,
        TreeName,
        TreeFolder,
        TreeSlots,
        TemplateName,
        TemplateFolder,
    };
    // One field of the settings: exactly one pointer is set.
    struct SettingsField
    {
        SettingsField(bool& b) : yesNo(&b) {}
        SettingsField(std::int32_t& n) : number(&n) {}
        SettingsField(QString& t) : text(&t) {}
        bool* yesNo = nullptr;
        std::int32_t* number = nullptr;
        QString* text = nullptr;
    };
    using SettingsAccessor = SettingsField (*)(nsStirwenSettings::TUserSettings&);
    struct SettingsRow
    {
        std::int32_t token;
        const char16_t* section; // null for the values that are no setting
        const char16_t* key;
        SettingsRule rule;
        SettingsAccessor field;     // null for the values that are no user setting
        SettingsAccessor condition; // the yes/no key of a WhenOn or PhotoChoice row
    };
    static std::span<const SettingsRow> SettingsRows();
    static const SettingsRow* SettingsRowOf(std::int32_t token);
    // The tokens of the photo and material values (SjabMediaTags.cpp).
    static std::span<const std::int32_t> MediaTokens();
    static constexpr std::int32_t kHighestToken = 562;

    struct Settings
    {
        bool showProtected = false; // "_PREFPROT": protected text kept (markers removed)
        QString privacyIndicator = QStringLiteral("Niet publiceren"); // "_SURN" of a hidden person
        bool monthNames = false; // "NameOfMonth": dates formatted without a format
        bool dayNames = false;   // "NameOfDay"
    };

    // tree may be null (every person reads as empty); media may be null (no
    // person has media). Every settings value comes from the run's copy
    // (`Sjab::Settings`); given settings replace the four values above for
    // every run (tests and benchmarks).
    explicit SjabExecutor(const Stamboom* tree, SjabMediaSource* media = nullptr);
    SjabExecutor(const Stamboom* tree, SjabMediaSource* media, const Settings& settings);
    // A report run's executor: the media source is owned with it.
    SjabExecutor(const Stamboom* tree, std::unique_ptr<SjabMediaSource> media);
    ~SjabExecutor() override;
    SjabExecutor(SjabExecutor&&) noexcept;
    SjabExecutor& operator=(SjabExecutor&&) noexcept;

    int ExecuteTag(Sjab& sjab, const Call& call) override;
    // A date by a format of letter codes (SjabControleTags.cpp); an empty format
    // gives the ordinary text in the report form of the settings.
    QString FormatDate(Sjab& sjab, std::uint32_t date, const QString& format) override;
    static QString FormatDateText(std::uint32_t date, const QString& format);

    // The handler of a token; a token no row carries is NoRow.
    static Handler HandlerOf(std::int32_t token);
    // Whether a tag's value is already report text (no escaping).
    static bool WritesReportText(std::int32_t token);

    // The one place where the executor reads a person: the copy the run's
    // privacy decisions give for the calling thread (each person decided once
    // per run, again after the tree changed); an empty record (number 0) for an
    // unknown number. The last copy is kept, so a run of tags on one person reads
    // it once.
    const PERSOON& ReadPerson(std::uint32_t number) { return ReadPersonRecord(number).Persoon; }
    const PERSOON_REC& ReadPersonRecord(std::uint32_t number);

    // The text pipeline of a stored text: the text of the number in its store;
    // with secret false the files its folder macros name are copied into the
    // output folder; the text prepared for output in report form.
    QString StoredText(Sjab& sjab, TekstBestand store, std::uint32_t number, bool secret);
    // The same pipeline from its second step, for a text that is not stored
    // (a media item's description).
    QString PipelineText(Sjab& sjab, const QString& raw, bool secret);
    // Copies the files a text names through its folder macros into folder (under
    // their bare names). Without a "$" in the text nothing is looked at.
    void CopyReferencedFiles(const QString& text, const QString& folder);
    // The leading parameter when it is a token (a kind word): its token, dropped
    // from the list; 0 (the list unchanged) otherwise.
    static std::int32_t TakeKindParameter(const Call& call);
    // The comparison of a "[?" text: 1 when it holds, else 0.
    static int EvaluateTest(const QString& text);
    // Runs the block behind the tag once per element (the loop protocol); set
    // fills the element's environment. setsCount: the element count becomes the
    // environment's count (person, set and notes-tree loops). Answers -1.
    template <class SetElement>
    int RunLoop(Sjab& sjab, const Call& call, std::int32_t count, bool setsCount, SetElement set);

    // Person sets and numbering (SjabPersoonTags.cpp). The person set is filled by
    // the selection words of "_SETFILL" (`_DESC`, `_ASCE`, `_FAMITREE`, `_PERS`,
    // `_FAMIFILE`, `_GROUP` with a group name, a person number) with their
    // filters; it is not emptied.
    void FillPersonSet(Sjab& sjab, USet& set, const Call& call, std::int32_t first);
    // Runs the block once per element of a person set (copies; the set may change
    // meanwhile). currentSet: the elements carry their own numbering; otherwise
    // each takes the numbering of the same person in the linked-persons set.
    // single: the 0-based element to run alone, or -1 for all.
    int RunPersonLoop(Sjab& sjab, const Call& call, USet& set, bool currentSet, std::int32_t single);
    // The linked-persons set of the run (the set "_SETFILL" filled last), or none.
    USet* LinkedSet(const environment& env) const;
    // The per-generation counts of the last fill.
    const SjabNummer::VolgNummer& GenerationCounts() const { return m_generations; }
    // The relation depth ("_INRELA").
    std::int32_t RelationDepth() const { return m_relationDepth; }
    // "_AGE" without a date, and the age at a date (empty without a birth date).
    static QString AgeText(const PERSOON& person, std::uint32_t today = 0);
    static QString AgeAtDate(const PERSOON& person, std::uint32_t date);

    // The tokens of the online-match tags (SjabMatchTags.cpp).
    static std::span<const std::int32_t> MatchTokens();
    // The tokens of the family, fact and notes-tree tags (SjabFamilieTags.cpp).
    static std::span<const std::int32_t> FamilyTokens();
    // The kind token of a witness link seen from the witness (entry types 13 to
    // 18 with the link's sub-kind); 0 for any other type.
    static std::int32_t WitnessRoleToken(std::int16_t type, std::int16_t subKind);
    // The notes tree of the run, loaded on first use; null when the tree has
    // no notes-tree file or it could not be read (one message per run).
    const Aantekening* LoadNotes(Sjab& sjab, const extendedFile& in);

    const Settings& CurrentSettings() const { return m_settings; }
    // The settings copy of the running run (taken at the run's first tag); a
    // copy of the program's values when no run has started.
    const SjabInstellingen& RunSettings();
    // Files copied in this executor's runs (their resolved sources).
    const std::set<QString>& CopiedFiles() const { return m_copied; }

private:
    // Takes the run's settings copy when the run is another than the last one.
    void TakeRunSettings(Sjab& sjab);
    int SettingsTag(Sjab& sjab, const Call& call);
    int MediaTag(Sjab& sjab, const Call& call);
    int FamilyTag(Sjab& sjab, const Call& call);
    int MatchTag(Sjab& sjab, const Call& call);
    int PrivacyTag(Sjab& sjab, const Call& call);
    // Whether the report's privacy mode lets the publication rule of the fill
    // add the person (bit 0x02: not excluded; bit 0x10: marked deceased).
    bool PassesPublicationRule(const Sjab& sjab, std::uint32_t person);
    // The privacy part of the "_LINK" test (modes 1, 3 by the exclusion mark,
    // 8, 24 by the deceased mark).
    bool LinkAllowed(const Sjab& sjab, std::uint32_t person);
    int FactTag(Sjab& sjab, const Call& call);
    int KinshipTag(Sjab& sjab, const Call& call);
    int NotesTag(Sjab& sjab, const Call& call);
    PublicatieBesluiten& Decisions();
    // Whether the run shows the person's own data (groups, online matches):
    // a person the filter hides, empties or reduces to a name shows none.
    bool DetailsShown(const PERSOON& p);
    // The person's relation entries of one type (13: every witness link), each
    // with the run's copy of the other person (left out when it is not shown),
    // in the user's order or the list order.
    void DecidedRelatives(std::uint32_t person, std::int16_t type, bool ownOrder, std::vector<PEREL>& out);
    // The witness links of the person, each element the person whose event it
    // was, with the role token; filter 0 keeps every role.
    void CollectWitnessEntries(const PersoonData& person, std::vector<PersoonData>& out, std::int32_t filter);
    // The lists of one person, read once while the tree does not change.
    const std::vector<PersoonData>& FamilyList(const Call& call, int kind, std::int32_t filter);
    std::shared_ptr<const std::vector<FEIT>> FactsOf(std::uint32_t person);
    const FEIT* CurrentFact(const environment& env) const;
    int PersonTag(Sjab& sjab, const Call& call);
    // The parts of PersonTag with more than a line: the descendant number in
    // its style ("_DESCNUM"), the age now or at a date ("_AGE"), the person's
    // groups ("_GROU") and the count of all event witnesses ("_ALLWAMOU").
    int DescendantNumberTag(const Call& call);
    int AgeTag(Sjab& sjab, const Call& call, const PERSOON& p);
    int GroupsTag(const Call& call, const PERSOON& p);
    int AllWitnessesTag(const Call& call);
    // The steps of FillPersonSet: what one fill works with (the template
    // function that filters, -1 none; the sex filter), whether a person passes
    // that function, whether the set holds a person, and the selections.
    struct SetFill
    {
        Sjab& sjab;
        USet& set;
        const Call& call;
        std::int32_t filter = 0;
        std::int32_t function = -1;
    };
    bool FillKeeps(const SetFill& fill, PersoonData& p);
    static bool InSet(USet& set, std::uint32_t number);
    void FillByNumber(const SetFill& fill, const Parm& option, std::int32_t first);
    void FillDescendants(const SetFill& fill);
    void FillAncestors(const SetFill& fill);
    void FillFromFamilyFile(const SetFill& fill);
    void FillGroupMembers(const SetFill& fill, std::int32_t first);
    int RelationTag(Sjab& sjab, const Call& call);
    int ZetTag(Sjab& sjab, const Call& call);
    int VariableTag(Sjab& sjab, const Call& call);
    int ControlTag(Sjab& sjab, const Call& call);
    int DialogTag(Sjab& sjab, const Call& call);
    int ProgressTag(Sjab& sjab, const Call& call);
    // Output files (SjabUitvoerTags.cpp).
    int OutputTag(Sjab& sjab, const Call& call);
    int MetaPath(Sjab& sjab, const Call& call);
    int WriteBlock(Sjab& sjab, const Call& call);
    int SjabFor(Sjab& sjab, const Call& call);
    int PerPersonFiles(Sjab& sjab, const Call& call, USet& selected, const StwMark& start);
    int FileCopy(Sjab& sjab, const Call& call);
    // The run's output folder, made when missing; empty when it cannot be made.
    QString EnsureOutputFolder(Sjab& sjab);
    // Writes one output file of the run in its file mode (through the worker
    // when there is one); false when the name was refused or the write failed.
    bool WriteOutputFile(Sjab& sjab, const Call& call, const QString& folder, const QString& name,
                         const QString& text);
    // Whether a folder outside the report output folder may be used (asked once).
    bool OutsideFolderAllowed(Sjab& sjab, const Call& call, const QString& folder);
    int FillTag(Sjab& sjab, const Call& call);
    int ZetLoop(Sjab& sjab, const Call& call, const QString& name, bool indexed);
    int SetValue(Sjab& sjab, const Call& call);
    // The value of a tag given as a parameter, carried out for a person in an
    // environment; block and loop tags give no value.
    TagValue ValueOfTag(Sjab& sjab, const Call& call, const Parm& tag, PersoonData* person, environment& env);
    // The numbering of the same person in the linked-persons set, else none.
    void TakeLinkedNumbering(const environment& env, PersoonData& element);
    // The environment of a loop's element: first and last flags, number, count.
    static environment ElementEnvironment(const Call& call, std::int32_t number, bool last,
                                          std::int32_t count);
    // Runs the block behind the loop tag once for an element (cancel, stop and
    // "_BRK" end the loop: false).
    bool RunElementBlock(Sjab& sjab, const Call& call, const StwMark& mark, PersoonData* person,
                         const environment& e);
    // One element of a person loop: its environment, the block; false ends the loop.
    bool RunPersonElement(Sjab& sjab, const Call& call, PersoonData& element, std::int32_t number, bool last,
                          std::int32_t count, const StwMark& mark);
    PersoonData Element(std::uint32_t number, const RELATIE_IDX& entry, std::int32_t kindToken);
    void CollectChildren(const PersoonData& person, const RELATIE_IDX* relation, std::vector<PersoonData>& out,
                         std::int32_t filter);
    void CollectParents(const PersoonData& person, std::vector<PersoonData>& out, std::int32_t filter,
                        std::uint8_t sex);
    void CollectPartners(const PersoonData& person, USet& set, std::int32_t filter);
    void CollectRelationWitnesses(const PersoonData& person, std::vector<PersoonData>& out, std::int16_t kind,
                                  std::int32_t filter, const environment& env);
    void CollectEventWitnesses(const PersoonData& person, std::vector<PersoonData>& out, std::int16_t kind,
                               std::int32_t subKind);
    // The relation-event record of the environment's relation, read once per
    // partner element; null when there is none or it came back empty.
    const HUWELIJK* RelationRecord(const environment& env);
    QString StoredTextOf(Sjab& sjab, int store, std::uint32_t number, bool secret);
    int RunElements(Sjab& sjab, const Call& call, std::vector<PersoonData>& elements, bool currentSet,
                    std::int32_t single, bool partners);

    // A media list of the person, made when first asked and kept with the
    // others of the last person of the run (each file read once while they
    // live); none for a person whose details the run does not show.
    std::shared_ptr<SjabMediaList> MediaListOf(const PERSOON& person, SjabMediaLijst list);
    struct MediaCache
    {
        std::uint32_t person = 0;
        std::uint64_t changes = 0;
        bool shown = false;
        std::array<std::shared_ptr<SjabMediaList>, AantalSjabMediaLijsten> lists;
    };
    MediaCache m_mediaCache;
    // The names of the files the run has exported so far, by tag, folder and
    // source: a file linked to several persons is placed once, not read and
    // compared again for each of them.
    std::map<std::tuple<std::int32_t, QString, QString>, QString> m_exported;
    const PERSOON& PersonOf(const Call& call);

    const Stamboom* m_tree;
    std::unique_ptr<SjabMediaSource> m_ownMedia;
    SjabMediaSource* m_media;
    Settings m_settings;
    bool m_givenSettings = false;
    std::shared_ptr<const SjabInstellingen> m_snapshot;
    std::unique_ptr<PublicatieBesluiten> m_decisions;
    PERSOON_REC m_person;
    SjabNummer::VolgNummer m_generations;
    std::int32_t m_relationDepth = 0;
    QString m_linkedName;                // name of the linked-persons set
    const SetSymbol* m_linkedTable = nullptr;
    std::uint64_t m_elementSerial = 0;   // partner elements, for the record cache
    std::uint64_t m_recordSerial = ~std::uint64_t(0);
    std::uint64_t m_recordChanges = 0;
    std::unique_ptr<HUWELIJK> m_record;  // the cached relation-event record
    bool m_recordEmpty = true;
    bool m_havePerson = false;
    std::uint64_t m_personChanges = 0; // the tree's change count when m_person was read
    std::set<QString> m_copied; // resolved sources handled in this run
    struct FamilyCache
    {
        bool valid = false;
        std::uint32_t person = 0, relationCode = 0, relationOwner = 0, relationPartner = 0;
        std::int32_t filter = 0;
        std::uint64_t changes = 0;
        std::vector<PersoonData> list;
    };
    std::array<FamilyCache, 4> m_family;              // fathers, mothers, children, witnessed events
    std::shared_ptr<const std::vector<FEIT>> m_facts; // of m_factsPerson
    std::uint32_t m_factsPerson = 0;
    std::uint64_t m_factsChanges = 0;
    std::vector<std::shared_ptr<const std::vector<FEIT>>> m_factLoops; // lists of the running fact loops
    std::vector<Aantekening> m_notes;                                  // element 0: the root
    bool m_notesLoaded = false;
    bool m_headerPass = false;          // "_SJABFOR" header: no files written or copied
    std::uint64_t m_setChanges = 0;     // raised by every set tag that may change a set
    std::set<QString> m_outsideFolders; // folders outside the report output folder the user allowed
    std::int8_t m_replaceBack = -1;     // "_FILECOPYBACK" may replace files: -1 not asked, 0 no, 1 yes
    QString m_madeFolder;               // the output folder made (or found) last in this run
    // The stop of the kinship computations of this run: requested as soon as
    // the job is cancelled, by a watcher that looks every 20 ms while the run
    // lasts, so a long computation ends within 100 ms of the request.
    std::stop_token KinshipStop(Sjab& sjab);
    std::stop_source m_kinshipStop;
    const ExportResultaten* m_watchedJob = nullptr;
    std::jthread m_cancelWatch; // last: joined before anything it reads goes
};

template <class SetElement>
int SjabExecutor::RunLoop(Sjab& sjab, const Call& call, std::int32_t count, bool setsCount, SetElement set)
{
    if (count <= 0) {
        environment skip = call.env;
        skip.mode = environment::Check;
        sjab.Interpret(call.in, call.out, call.person, skip, false);
        call.in.SkipLineBreak();
        return -1;
    }
    StwMark start;
    call.in.SetMark(start);
    for (std::int32_t i = 0; i < count; ++i) {
        call.in.GotoMark(start);
        environment element = call.env;
        element.ClearPositionFlags();
        element.ZetFirst(i == 0);
        element.ZetLast(i == count - 1);
        element.elementNumber = i + 1;
        if (setsCount) element.count = count;
        set(element, i);
        if (const ExportResultaten* job = sjab.Job(); job && job->cancel.load() == 1) {
            sjab.Stop(); // as the interpreter does: no level writes anything more
            break;
        }
        sjab.Interpret(call.in, call.out, call.person, element, false);
        if (sjab.Stopped()) break;
        if (sjab.BreakFlag()) {
            sjab.ZetBreakFlag(false);
            break;
        }
    }
    return -1;
}
