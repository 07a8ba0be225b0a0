#pragma once
// The interpreter of report templates. A `Sjab` runs one template in two passes
// over the same text: a check pass that reads the whole template without running
// anything (blocks paired, required parameter lists, "_BEGI" after tests, template
// functions registered, libraries of "_USES" joined), and, only when the check
// found no error, a run pass for the start person. `Interpret` runs one level: it
// copies the text between tags, has each tag carried out by the tag executor
// (`SjabTagExecutor`, behind `ExecuteTag`), formats the value, applies the
// modifiers after it and handles "|" alternatives, "?" tests and the all-of and
// any-of levels.
//
// Bounds: one depth count per run covers levels, block checks, "[:" fragments in
// parameter lists and template-function calls; a "_LOOPBEGI" makes at most
// LoopBound() passes per entry. Past either bound the run writes a severity-2
// message and stops. A run that is cancelled, stopped by a bound, or left by an
// exception has failed: `CloseOutput` then drops the report files of the run and
// the previous files stay as they were.

#include "dates/objDate.h"
#include "reports/ExtendedFile.h"
#include "reports/TemplateSets.h"
#include "tags/TagTokens.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

class Sjab;

// One parsed tag parameter.
struct Parm
{
    enum Type : std::int32_t { Tag = 0, Text = 1, Number = 2, None = 3 };
    std::int32_t token = 0;
    QString text;
    std::int32_t type = None;
    // Number: the number. Tag: its index in the run's tag table. Text: 0, or 1
    // when the text is the result of a template fragment ("[:" in the list).
    std::int32_t value = 0;
    // A number whose digits do not fit in 32 bits (its text holds the digits).
    bool Overflowed() const { return type == Number && !text.isEmpty(); }

    void SetText(const QString& t, std::int32_t v)
    {
        type = Text;
        text = t;
        value = v;
        token = 0;
    }
    void ZetTag(std::int32_t tok, std::int32_t index)
    {
        type = Tag;
        token = tok;
        value = index;
        text.clear();
    }
};
inline constexpr int kMaxParms = 6;
using ParmArray = std::array<Parm, kMaxParms>;

class Memo;          // a media item (media/Memo.h)
struct Aantekening; // a node of the notes tree (comes with the notes tags)
struct RELATIE_IDX;

// The state of one level, copied by value into every nested level. Pointers are
// shared, not owned; only the element text belongs to the record.
struct environment
{
    enum Modes : std::int32_t { AllOf = 0, AnyOf = 1, Check = 2, Test = 3, Ordinary = 4, SjabForHeader = 5 };
    enum CallTypes : std::int32_t { CallNormal = 0, CallDate = 1, CallPath = 2, CallTest = 3, CallParameter = 4 };
    enum PositionFlags : std::int32_t { LastElement = 0x01, FirstElement = 0x02 };

    Memo* media = nullptr;                    // current photo or material item
    bool mediaPublished = true;               // the publish flag of that item's link
    const RELATIE_IDX* relation = nullptr;    // relation entry of a partner element
    std::int32_t fact = 0;                    // record number of the current fact
    PersoonData* loopOwner = nullptr;         // whose relatives the loop lists
    std::int32_t flags = 0;                   // LastElement, FirstElement
    std::int32_t kindToken = 0;               // kind of the current relation or parent link
    std::int32_t executorWord = 0;            // used by the tag executor only
    std::int32_t elementNumber = 0;           // 1-based loop index ("_NUMB")
    SetSymbol* variables = nullptr;           // the run's named sets
    SetSymbol* dialogs = nullptr;             // the template's question dialogs
    std::int32_t mode = Ordinary;
    PersoonData* swapPerson = nullptr;        // owner / "_SWAPBEGI" person
    std::int32_t count = 0;                   // element count ("_AMOU")
    const Aantekening* annotation = nullptr;  // current notes-tree node
    QString text;                             // text of a text-set or event-set element
    std::int32_t elementValue = 0;            // number of the current set element
    std::uint32_t elementDate = 0;            // packed date of an event-set element
    std::uint32_t currentDate = 0;            // date whose parameters are read
    std::int32_t level = 0;                   // nesting at which a test bracket marks operators
    std::uint8_t executorByte = 0;            // used by the tag executor only
    std::int32_t certainty = 0;
    std::int32_t callType = CallNormal;

    bool IsLast() const { return flags & LastElement; }
    bool IsFirst() const { return flags & FirstElement; }
    void ZetLast(bool on) { flags = on ? (flags | LastElement) : (flags & ~LastElement); }
    void ZetFirst(bool on) { flags = on ? (flags | FirstElement) : (flags & ~FirstElement); }
    void ClearPositionFlags() { flags = 0; }
    bool IsKind(std::int32_t token) const { return kindToken == token; }
};

// The value of one tag, as the tag executor hands it back.
struct TagValue
{
    enum Type : std::int32_t { NumberValue = 0, DateValue = 1, TimeMinutes = 2, TextValue = 3,
                               TimeSeconds = 4, TimeHundredths = 5 };
    std::int32_t type = TextValue;
    QString text;
    std::uint32_t date = 0;
    std::int64_t number = 0; // numbers of tags and variables have 64 bits
    std::uint32_t time = 0;
    bool escape = true;
};

class SjabExpServices;
class SjabExpVenster;
struct SjabInstellingen;
class Stamboom;
class PERSOON_REC;
struct KinPair;

// The report job: one program-wide record (`RapportJob()`), filled by the run
// dialog, read and written by the worker, the interpreter and the tag executor.
// Tests and benchmarks may run a job of their own.
struct ExportResultaten
{
    // Status: 6 prepared, 4 started, 2 running; at the end 0 done, 1 cancelled,
    // 3 finished with errors, 5 the start person may not be published.
    enum Status : std::int32_t { Klaar = 0, Afgebroken = 1, Bezig = 2, Fouten = 3, Gestart = 4,
                                 NietPubliceren = 5, Voorbereid = 6 };
    // Output-folder decision: undecided (a fresh numbered folder under
    // outputFolder is made at the run's first level), the template named its
    // own folder ("_METAPATH"), or the run made a fresh folder.
    static constexpr std::uint8_t kFolderUndecided = 255;
    static constexpr std::uint8_t kFolderOwn = 0;
    static constexpr std::uint8_t kFolderFresh = 1;

    ExportResultaten();
    ~ExportResultaten();
    ExportResultaten(const ExportResultaten&) = delete;
    ExportResultaten& operator=(const ExportResultaten&) = delete;

    std::atomic<std::int32_t> status{Klaar};
    std::atomic<bool> cancel{false}; // the request to stop: set by the dialog and the executor
    std::uint8_t folderMarker = kFolderOwn;
    QString unsavedResult;   // what a write block without a file name wrote
    QString resultFileName;  // the main output file ("index.html" after a run that wrote one)
    QString outputFolder;    // the result folder
    QString templatePath;    // full path of the template
    QString outputExtension; // extension of the last output file, without the full stop
    QString pluginLibraryFolder; // the plug-in's library folder, empty: none
    QString pluginFolder;        // folder with "lib User" (the program's plug-in folder)
    QString templatesFolder;     // folder with "lib Stirwen" (the program's templates folder)
    const Stamboom* tree = nullptr;
    std::unique_ptr<PERSOON_REC> startPerson; // the job's copy; none between jobs
    bool standardLibrariesOnly = false;
    SjabExpVenster* dialog = nullptr; // the run dialog: owner of the worker's boxes
    // The settings the job's run reads, copied by Prepare on the user-interface
    // thread; none for a job that was not prepared (its run copies them at its start).
    std::shared_ptr<const SjabInstellingen> settings;

    // True from Prepare until the job has ended (status 0, 1, 3 or 5) or was
    // dropped before it started.
    bool Busy() const;
    // Fills the record for a new job (status 6, decision undecided, result name
    // "StirwenTmp", cancel off, no unsaved result, a copy of the start person).
    void Prepare(const QString& templ, const QString& resultFolder, const Stamboom* boom, const PERSOON_REC& start,
                 const QString& libraryFolder, bool standardOnly, SjabExpVenster* owner);
};

// The program's one job record.
ExportResultaten& RapportJob();

// Carries out one tag (the tag executor). Answers -1 when the loop has nothing
// more to do (block tags, whose body it runs itself with Sjab::Interpret, and
// tags that wrote their output), else 0 or 1 with the value filled in. A tag that
// the executor does not know answers 0 with an empty value.
class SjabTagExecutor
{
public:
    struct Call
    {
        extendedFile& in;
        extendedFile& out;
        TagValue& value;
        std::int32_t token;
        std::int32_t index; // the tag's entry in the run's table
        PersoonData* person;
        environment& env;
        std::int32_t& parmCount; // the executor may give default parameters
        ParmArray& parms;
        std::int32_t nesting;
        std::int32_t tagLine; // the tag's line within its file part
    };
    virtual ~SjabTagExecutor() = default;
    virtual int ExecuteTag(Sjab& sjab, const Call& call) = 0;
    // A date formatted by the format text of a date tag's parameters.
    virtual QString FormatDate(Sjab& sjab, std::uint32_t date, const QString& format);
};

// Raised when a second run would start while one is going; the run is refused.
inline constexpr const char* kSecondRunMessage = "Er wordt al een sjabloon uitgevoerd: een tweede rapport kan pas daarna starten";

class Sjab
{
public:
    // The deepest nesting of levels, block checks, "[:" fragments and function
    // calls in one run.
    static constexpr std::int32_t kDefaultDepthBound = 200;
    static constexpr std::int64_t kDefaultLoopBound = 1000000;

    // tree: through which person texts are read (may be null). job: may be null.
    Sjab(const PersonenLijstBron* tree, ExportResultaten* job, SjabTagExecutor* executor);
    ~Sjab();
    Sjab(const Sjab&) = delete;
    Sjab& operator=(const Sjab&) = delete;

    // The two passes. Result 1 when the template ran to its end, 0 when it was
    // refused by the check or stopped. Throws StwError when another run is going
    // (kSecondRunMessage). Exceptions of the executor and of writers pass through
    // after the run was marked failed.
    int Run(extendedFile& templ, extendedFile& messages, const PERSOON_REC& start);

    // One level.
    int Interpret(extendedFile& in, extendedFile& out, PersoonData* person, environment env, bool force);
    // Reads over a block up to its end without running it; the end's token, 0
    // at the end of the template (or when the run stopped).
    std::int32_t CheckBlock(extendedFile& in, extendedFile& scratch);
    void Conditional(extendedFile& in, extendedFile& out, bool condition, PersoonData* person,
                     const environment& env);
    void CallFunction(extendedFile& in, extendedFile& out, std::int32_t index, PersoonData* person,
                      const environment& env);
    std::int32_t ParseParameters(extendedFile& in, extendedFile& out, ParmArray& parms, PersoonData* person,
                                 const environment& env);
    void ApplyModifiers(extendedFile& in, extendedFile& out, const environment& env, QString& value, bool escape);
    int ExecuteTag(const SjabTagExecutor::Call& call);

    // Messages: text, ", op regel ", line, " van ", file name, line feed.
    // Severity 2 counts as an error.
    void Message(const QString& text, std::int32_t severity, const extendedFile& in);
    void MessageAt(const QString& text, std::int32_t severity, std::int32_t line, const extendedFile& in);
    void SyntaxError(std::int32_t expected, std::int32_t found, std::int32_t severity, const extendedFile& in);
    void Trace(const char* label, const extendedFile& in);
    void Trace(const QString& label, const extendedFile& in);
    static void ZetTrace(bool on);
    static bool TraceOn();

    // Numbers of parameters.
    // ok (when given): false when the parameter gave no number (reported, 0).
    // A number beyond 32 bits is reported ("Getal te groot: …") and gives none.
    std::int32_t NumericParameter(const Parm& parm, const extendedFile& in, bool* ok = nullptr);
    // The same in 64 bits (the variable tags): a number beyond 64 bits is
    // reported ("Getal te groot: …") and gives none.
    std::int64_t NumericParameter64(const Parm& parm, const extendedFile& in, bool* ok = nullptr);
    // The whole number a text holds (an optional sign and decimal digits).
    // 1: read; 0: not a number; -1: a number beyond 64 bits.
    static int WholeNumber(QStringView text, std::int64_t& value);
    // The text of a number parameter as the template wrote it (its digits when
    // it does not fit 32 bits, which its value cannot hold).
    static QString NumberText(const Parm& parm);
    // The number a parameter stands for: a number, a text that holds a whole
    // number (an optional sign, decimal digits, 32 bits) or the name of a
    // template variable. Answers what is wrong ("Geen numerieke parameter
    // gevonden" without parameters, "Operant '…' is niet numeriek.",
    // "Variabele '…' onbekend."), empty when all is well; callers report it at
    // level 2 and skip their action. A tag, no parameter or an empty text is
    // no error and gives no number (found false, result unchanged).
    static QString NumericOperand(std::int32_t count, const Parm& parm, std::int32_t& result,
                                  bool* found = nullptr);
    // Whether a side of a test counts as a number: not empty, not starting with
    // a letter, an optional sign and decimal digits of any length, 0 or more.
    // value: the number, or INT32_MAX for one that does not fit.
    static bool TestNumber(const QString& text, std::int32_t& value);
    // A character of a word in a parameter list: a letter or digit (the C
    // locale's classes below 256, Unicode's above) or "_". Unlike the template's
    // words, no rule for the Latin-1 letters "À" to "þ".
    static bool ParameterWordChar(char16_t c);
    // The 1-based place an index parameter (parms[0], a number or a whole-number
    // text, 64 bits) picks among n elements: 1 to n that one, 0 and negative
    // values above -n from the end (0 the last), any other value the first.
    // 0x80000000 when no index is given (no parameter, a tag, another text).
    static std::int32_t NormalisePosition(std::int32_t count, const ParmArray& parms, std::int32_t n);
    // Cuts a text into pieces. A piece is at least `minimum` characters long
    // (below 1 counts as 1) before a separator character ends it (the separator
    // belongs to the piece), at most `maximum` characters when that is above 0;
    // without separators and maximum a piece is `minimum` characters long. keep:
    // every piece with its separator; otherwise the separator is dropped and
    // empty pieces are skipped. An empty text gives no pieces. The caller checks
    // that a maximum is not below the minimum. Each piece goes to `piece` in
    // order (nothing is gathered: a megabyte of pieces makes no list of them).
    static void SplitText(const QString& text, std::int32_t minimum, std::int32_t maximum,
                          const QString& separators, bool keep,
                          const std::function<void(QStringView)>& piece);
    // Removes the first parameter: the rest move down, the count goes down by one.
    static void DropParameter(std::int32_t& count, ParmArray& parms);

    // Asked before each pass of a "_LOOPBEGI" after `done` passes: false when the
    // bound is reached; the message then names the loop's line (in the file part
    // of the input's place) and the run stops.
    bool LoopPass(std::int64_t done, const extendedFile& in, std::int32_t loopLine);
    void ZetLoopBound(std::int64_t bound) { m_loopBound = bound; }
    std::int64_t LoopBound() const { return m_loopBound; }
    void ZetDepthBound(std::int32_t bound) { m_depthBound = bound; }

    // The "_USES" digits: the check pass records, the run pass takes.
    void RecordInclusion(char16_t digit) { m_inclusions.prepend(QChar(digit)); }
    char16_t TakeInclusion();
    const QString& Inclusions() const { return m_inclusions; }
    // The digit the check pass recorded for the "_USES" whose parameters end at
    // this reading place ('0' when none was recorded there).
    char16_t InclusionAt(std::int64_t position) const;

    // Progress. The bar of "_PROGRESS": started with a total, counted per step;
    // while it is started the per-tag ticks stop.
    struct TemplateProgress
    {
        bool started = false;
        std::int64_t total = 0;
        std::int64_t count = 0;
    };
    TemplateProgress& Progress() { return m_progress; }
    // One tick of the run (each tag the loop reads, each template-function call):
    // every 5000th tick steps the worker's bar, unless "_PROGRESS" counts.
    void ProgressTick();
    static constexpr std::int64_t kTicksPerStep = 5000;

    // Report files of the run: committed only while the run has not failed,
    // else dropped (the previous file stays).
    void CloseOutput(extendedFile& file);

    // State.
    bool BreakFlag() const { return m_break; }
    void ZetBreakFlag(bool on) { m_break = on; }
    // True once the run was cancelled, stopped by a bound or left by an exception.
    bool Failed() const { return m_failed; }
    // Marks the run failed and stops it (every level ends at its next tag).
    void Stop() { m_failed = true; m_stopped = true; }
    bool Stopped() const { return m_stopped; }
    std::int32_t ErrorCount() const { return m_errors; }
    void ZetErrorCount(std::int32_t n) { m_errors = n; }
    // The report's own privacy mode ("_METAPRIVATE"): 1, 3, 4 by the exclusion
    // mark, 8, 24, 32 by the deceased mark; kPrivacyUnset until a template sets it.
    static constexpr std::uint8_t kPrivacyUnset = 64;
    std::uint8_t PrivacyMode() const { return m_privacyMode; }
    void ZetPrivacyMode(std::uint8_t mode) { m_privacyMode = mode; }
    // True the first time a token is named in this run (one message per tag and run).
    bool FirstNotice(std::int32_t token) { return m_noticed.insert(token).second; }
    std::int32_t Nesting() const { return m_nesting; }
    std::int32_t Depth() const { return m_depth; }
    std::int32_t LoopDepth() const { return m_loopDepth; }
    std::int64_t TokenCount() const { return m_tokens; }
    std::int32_t FunctionDepth() const { return m_functionDepth; }
    std::int32_t IndexWritten() const { return m_indexWritten; }
    void ZetIndexWritten(std::int32_t v) { m_indexWritten = v; }
    TagTokens& Tags() { return *m_tags; }
    ExportResultaten* Job() { return m_job; }
    // The settings of this run: the job's copy, else a copy taken when the run
    // started (or at the first call outside a run).
    const SjabInstellingen& Settings();
    const std::shared_ptr<const SjabInstellingen>& SettingsShared();
    // The report worker's services (boxes, progress, files, question form); none
    // for a run without a worker.
    SjabExpServices* Worker() const { return m_worker; }
    void ZetWorker(SjabExpServices* worker) { m_worker = worker; }
    const PersonenLijstBron* Tree() const { return m_tree; }
    extendedFile* Messages() { return m_messages; }
    // Where messages go outside Run (Run sets its own).
    void ZetMessages(extendedFile* messages) { m_messages = messages; }
    const QString& OutputFolder() const { return m_outputFolder; }
    const QString& OutputExtension() const { return m_outputExtension; }
    void ZetOutputExtension(const QString& ext) { m_outputExtension = ext; }
    // Output files of the run (SjabUitvoerTags.cpp). The folder ends with '/'
    // when it is not empty.
    void ZetOutputFolder(const QString& folder) { m_outputFolder = folder; }
    struct OutputState
    {
        QString fileNamePattern; // cleared after each write block and "_SJABFOR"
        QString linkPattern = QStringLiteral("_SURN[&_&]_NAME[&_&]_CODEINTE[&.&]_FILEMODE");
        std::uint32_t fileMode = extendedFile::IfNewer;
        // The "_SJABFOR" header: the selection words, one file per person, sort keys.
        ParmArray selection;
        std::int32_t selectionCount = 0;
        bool perPerson = false;
        std::array<std::int32_t, 3> sortKeys{};
    };
    OutputState& Output() { return m_output; }
    // A file-name pattern run for a person (call type 2) and made fit for a file
    // name by the path rule ("_PATH").
    QString OutputFileName(const QString& pattern, PersoonData* person);
    // "overwrite" 0, "ifNewer" 1, "ifNotExist" 2, "append" 3 (exact words); else 1.
    static std::uint32_t FileMode(const QString& word);
    // The input in which a template function's name runs the function.
    void ZetFunctionInput(extendedFile* in) { m_functionInput = in; }
    // The report form of dates without parameters.
    void ZetDateStyle(DateTextType type, bool dayNames)
    {
        m_dateType = type;
        m_dayNames = dayNames;
    }

    // Escaping of a value for the output type (the extension, any case).
    static void EscapeOutput(QString& value, const QString& outputType);
    // Modifiers, in place.
    static void QuoteText(QString& v);
    static void PathText(QString& v);
    static void NormaliseSpaces(QString& v);
    static void Abbreviate(QString& v);
    static void Substring(std::int32_t a, std::int32_t b, QString& v);
    static void FillRight(std::int32_t n, char16_t c, QString& v);
    static void FillLeft(char16_t c, std::int32_t n, QString& v);
    static void RomanText(QString& v);
    static void AncestorChildText(QString& v);
    static void AncestorFatherText(QString& v);
    static void AncestorMotherText(QString& v);
    static QString RomanNumeral(std::int32_t n);
    // The notation of one kin code ("_KINCODE"): A, then "." and B padded to the
    // code's width; with form set and the code not the full-blood code of a
    // second partner, a blank and the partner's pair (both numbers one higher).
    static QString KinCodeNotation(const KinPair& code, bool form);
    // The item of a ";" list at a 0-based position; a backslash makes the next
    // character literal. False when the list has no such item.
    static bool ListItem(const QString& list, std::int32_t position, QString& item);
    // A raw region of a stored note for HTML output: parsed as HTML and written
    // anew from an allow-list of elements and attributes (SafeNoteMarkup.cpp);
    // links lead only to http(s), mailto or relative paths inside the folder.
    static QString SafeNoteMarkup(const QString& raw);

private:
    friend class SjabDepthGuard;
    bool EnterDepth(const extendedFile& in);
    void IncludeLibrary(extendedFile& in, std::int32_t count, const ParmArray& parms);
    std::int32_t BlockEndOf(std::int32_t opener, bool& loop) const;
    void FormatValue(TagValue& value, std::int32_t count, const ParmArray& parms);
    void SkipAlternatives(extendedFile& in, PersoonData* person);

    const PersonenLijstBron* m_tree;
    ExportResultaten* m_job;
    std::shared_ptr<const SjabInstellingen> m_settings;
    SjabTagExecutor* m_executor;
    SjabExpServices* m_worker = nullptr;
    std::unique_ptr<TagTokens> m_tags;
    extendedFile* m_messages = nullptr;
    extendedFile* m_functionInput = nullptr;
    QString m_inclusions;
    QString m_outputFolder;
    QString m_outputExtension;
    OutputState m_output;
    std::set<QString> m_joined;
    std::map<std::int64_t, char16_t> m_inclusionAt; // "_USES" digits by reading place
    TemplateProgress m_progress;
    std::int64_t m_ticks = 0;
    DateTextType m_dateType = DateTextType::Numeric;
    bool m_dayNames = false;
    std::int32_t m_errors = 0;
    std::uint8_t m_privacyMode = kPrivacyUnset;
    std::set<std::int32_t> m_noticed;
    std::int32_t m_indexWritten = 0;
    std::int32_t m_nesting = 0;
    std::int32_t m_depth = 0;
    std::int32_t m_depthBound = kDefaultDepthBound;
    std::int32_t m_loopDepth = 0;
    std::int32_t m_functionDepth = 0;
    std::int64_t m_tokens = 0;
    std::int64_t m_loopBound = kDefaultLoopBound;
    bool m_break = false;
    bool m_failed = false;
    bool m_stopped = false;
    bool m_checkPass = false;
    bool m_depthReported = false;
    bool m_ran = false;
};
