/*
 * Carries out the tags of a template one at a time and leaves each result in the call's value.
 * ExecuteTag first checks for cancellation and takes over the run's settings, then finds the
 * handler of the token in a table built once, and either does the work here or passes it to the
 * method of the tag's family. Blocks, loops and function bodies go back to the interpreter with a
 * changed copy of the environment. Person tags read through a one-record cache, and their texts
 * pass through StoredText and PipelineText, which may also copy the files they mention. The caches
 * belong to one settings snapshot and are dropped when the next one arrives.
 */
#include "reports/SjabExecutor.h"
#include "reports/SjabInstellingen.h"

#include "media/Memo.h"

#include "base/FileOperations.h"
#include "settings/nsStirwenSettings.h"
#include "tags/TagTokenNumbers.h"
#include "tree/PublicatieBesluiten.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

using namespace TagToken;

namespace {

using Handler = SjabExecutor::Handler;

// Option words: read as parameters by the tags that take them (the set filler,
// the dialog and sort tags, the numbering and photo tags). Used as a tag they
// write nothing and give one warning per tag and run.
constexpr const char16_t* kOptionWordNames[] = {
    u"_SETDUPL",  u"_DIALRADIO", u"_DIALCHECK", u"_DIALEDIT", u"_DIALNEDI",  u"_DESCSUBN", u"_DESCORDE",
    u"_DESCROMA", u"_DESCGENE",  u"_DESCBRAN",  u"_SORTORDE", u"_SORTCASE",  u"_SORTNOCA", u"_SORTNUM",
    u"_SORTDATE", u"_SORTTIME",  u"_GROUP",     u"_GROUPNAMES", u"_PHOTNOPUB", u"_MATNOPUB", u"_DESC",
    u"_ASCE",     u"_PERS",      u"_FAMIFILE",  u"_FAMITREE", u"_FAMI",
};
// Template header words, read by the header reader and "_SJABFOR": inert where
// they stand ("_METAHOST…" hold no credentials and give none).
constexpr const char16_t* kHeaderNames[] = {
    u"_METAINFO", u"_METAEND", u"_METAHOST", u"_METAHOSTID", u"_METAHOSTPW", u"_SJABBEGI", u"_SJABEND", u"_SJABINC",
};
// Tags whose value is already report text.
constexpr std::int32_t kReportTextTokens[] = {SETSTRI, AndOpen, OrOpen, TestOpen, kTokenFunction};

// Ties one token to the handler that ExecuteTag switches on.
struct Own
{
    std::int32_t token;
    Handler handler;
};
// Tags done in ExecuteTag itself. Several tokens may share a handler, which then looks at
// call.token to tell them apart, as the note tags do.
constexpr Own kOwn[] = {
    {BRK, Handler::Break},
    {BEGI, Handler::TestWord},
    {ELSE, Handler::TestWord},
    {END, Handler::TestWord},
    {kTokenFunction, Handler::Function},
    {AndOpen, Handler::AndOpen},
    {OrOpen, Handler::OrOpen},
    {TestOpen, Handler::TestOpen},
    {LOOPBEGI, Handler::LoopBegin},
    {FUNCBEGI, Handler::FunctionBegin},
    {NUMB, Handler::LoopIndex},
    {AMOU, Handler::LoopCount},
    {FIRS, Handler::First},
    {LAST, Handler::Last},
    {CALLTYPE, Handler::CallType},
    {CODE, Handler::Code},
    {SURN, Handler::Surname},
    {NAMEPREF, Handler::Prefix},
    {NAME, Handler::FirstName},
    {SEX, Handler::Sex},
    {NOTE, Handler::Note},
    {BIRTNOTE, Handler::Note},
    {DEATNOTE, Handler::Note},
    {PERMNOTE, Handler::Note},
    {NOTESECRET, Handler::SecretNote},
    {BIRTNOTESECRET, Handler::SecretNote},
    {DEATNOTESECRET, Handler::SecretNote},
    {PERMNOTESECRET, Handler::SecretNote},
    {RELATYPE, Handler::RelationType},
};

// The person, life-event, relation and person-set tags (SjabPersoonTags.cpp).
constexpr std::int32_t kPersonTokens[] = {
    CODEINTE, NAMESORT, NAMEFIRS, NAMENICK, MALE, FEMA, SEXUN, EXCLPUBL, EXCLVERI, CHILLESS, RELALESS, PERMCHCK,
    HIDENOTE, INQU, INQUBIRT, INQURELA, INQUCHIL, INQUDEAT, INQUVAR1, INQUVAR2, INQUVAR3, INQUVAR1CAT, INQUVAR2CAT,
    INQUVAR3CAT, CREADATE, CREATIME, MODIDATE, MODITIME, GENENUM, ASCENUM, DESCNUM, AGE,
    BIRTDATE, BIRTPLAC, BIRTTIME, BIRTWEIG, BIRTLENG, BIRTSOUR, BIRRDATE, BIRRSOUR, STIL, BAPT, BAPTDATE, BAPTPLAC,
    BAPTSOUR, DEAT, DEATDATE, DEATPLAC, DEATTIME, DEATCAUS, DEATSOUR, DEARDATE, DEARSOUR, BURITYPE, BURI, CREM, SCIE,
    LOST, UNBU, BURIDATE, CREMDATE, BURIPLAC, CREMPLAC, BURISOUR, CREMSOUR, BIRW, BIRWAMOU, BIRWBEGI, BAPW, BAPWAMOU,
    BAPWBEGI, DERW, DERWAMOU, DERWBEGI, BURW, BURWAMOU, BURWBEGI,
    RELABEGI, RELA, RELAAMOU, INRELA, QUAY, RELAINTE, RELASTAR, MARR, REGI, TOGE, OTHE, UNRE, NORE, CIVI,
    MARL, RERE, MARLDATE, REREDATE, MARLPLAC, REREPLAC, MARLSOUR, RERESOUR, RELAPLAC, RELASOUR, MARC, RELACONT,
    MARCDATE, CONTDATE, MARCPLAC, CONTPLAC, MARCSOUR, CONTSOUR, DIV, DIVDATE, REDIDATE, CODIDATE, OTDIDATE, DIVPLAC,
    REDIPLAC, CODIPLAC, OTDIPLAC, DIVREAS, REDIREAS, CODIREAS, OTDIREAS, DIVSOUR, REDISOUR, CODISOUR, OTDISOUR,
    DIVSPOK, DIVREG, RELANOTE, RELANOTESECRET, MARWBEGI, MARW, MARWAMOU, RERWBEGI, RERW, RERWAMOU,
    PERSBOLD, PERSITAL, PERSUNDE, CHILSORT, RELASORT, PERSUSECOLO, PERSCOLO, PRIVREAS, GROU, ALLWAMOU,
};
// The set tags (SjabSetTags.cpp).
constexpr std::int32_t kSetTokens[] = {
    SETDEF, SETDEL, SETCLR, SETADD, SETSUB, SETTRUNPREV, SETTRUNNEXT, SETORDE, SETORDESORT, SETAMOU, SETSORT,
    SETREVSORT, SETFILL, SETSPLICE, SETBEGI, PERSBEGI, SETEXP, SETSTRI, SETDATE,
};
// The tags VariableTag carries out. As in the other lists, a token here must not lie above the
// highest static row, since the table is filled without a range check.
constexpr std::int32_t kVariableTokens[] = {
    VARDEF, VARIN, VARADD, VARSUB, VARMUL, VARDIV, VARMOD, VARMIN, VARMAX, VARABS, VAROUT, VARDEL,
};
// Level, trace, translation, library, progress, dialog and date-part tags (SjabControleTags.cpp).
constexpr std::int32_t kControlTokens[] = {
    LEVL,    ON,       OFF, TRAN, USES, PROGRESS, DIALDEF, DIALADD, DIALEXP, DIALCLR,  DIALDEL,
    DIALERR, DIALINFO, D,   M,    Y,    WD,       W,       E,       S,       DIFFDATE,
};
// The output-file tags (SjabUitvoerTags.cpp).
constexpr std::int32_t kOutputTokens[] = {
    FILEMODE, FILENAME, METALINK, METAPATH, METAWINDOW, LINK, WRITBEGI, SJABFOR, RECO, LIST, SORT,
    FILECOPY, FILECOPYBACK, FILEPATH, PLUGPATH, MATPATH, STIRWEN1PATH, STIRWEN2PATH, STIRWEN3PATH, STIRWEN4PATH,
    METAPRIVATE, PRIV,
};
// Set tags that may change a set (the per-person pages make their set again after them).
constexpr std::int32_t kSetChangingTokens[] = {
    SETDEF, SETDEL, SETCLR, SETADD, SETSUB, SETTRUNPREV, SETTRUNNEXT, SETSORT, SETREVSORT, SETFILL, SETSPLICE,
};

// Two lists of equal length, both indexed by token. Report text is kept apart from the handler
// because a tag such as SETSTRI needs both: the set handler and an unescaped value.
struct Dispatch
{
    std::vector<Handler> handlers; // by token; a token no row carries is NoRow
    std::vector<bool> reportText;
};

// Built at the first call and then just read. C++ makes the initialisation of a local static safe
// between threads, so workers with their own executors can share it. The filling order counts: a
// later pass overwrites an earlier one, so the general rule comes first and the named lists after
// it.
const Dispatch& Table()
{
    static const Dispatch table = [] {
        // The size follows the highest token in the rows and is at least large enough for
        // kTokenFunction, which is set below whether or not a row carries it.
        std::int32_t highest = kTokenFunction;
        for (const TagRow& row : StaticTagRows()) highest = std::max(highest, row.token);
        Dispatch d;
        d.handlers.assign(std::size_t(highest) + 1, Handler::NoRow);
        d.reportText.assign(std::size_t(highest) + 1, false);
        const auto set = [&](std::int32_t token, Handler h) { d.handlers[std::size_t(token)] = h; };
        // A row that no family below claims stays Missing (the table test fails on it).
        for (const TagRow& row : StaticTagRows()) {
            if (row.token == kTokenNone) continue; // the empty row: no tag
            Handler h = Handler::Missing;
            // The block flag goes before the kind, so a modifier row that also ends a block
            // becomes BlockEnd.
            if (row.flags & TagFlag::EndsBlock)
                h = Handler::BlockEnd;
            else if (row.kind == TagKind::Modifier)
                h = Handler::Empty;
            set(row.token, h);
        }
        // These words are looked up by name, and a name without a row is passed over.
        for (const char16_t* name : kHeaderNames)
            if (const TagRow* row = FindTagRow(QStringView(name))) set(row->token, Handler::Empty);
        for (const char16_t* name : kOptionWordNames)
            if (const TagRow* row = FindTagRow(QStringView(name))) set(row->token, Handler::OptionWord);
        // From here on the lists take their tokens from the general pass. A token placed in two
        // lists ends up with the handler of the later one.
        for (const Own& own : kOwn) set(own.token, own.handler);
        for (std::int32_t token : kPersonTokens) set(token, Handler::PersonTag);
        for (std::int32_t token : kSetTokens) set(token, Handler::ZetTag);
        for (std::int32_t token : kVariableTokens) set(token, Handler::Variable);
        for (std::int32_t token : kControlTokens) set(token, Handler::Control);
        for (std::int32_t token : SjabExecutor::FamilyTokens()) set(token, Handler::FamilyTag);
        for (std::int32_t token : kOutputTokens) set(token, Handler::OutputTag);
        for (std::int32_t token : SjabExecutor::MatchTokens()) set(token, Handler::MatchTag);
        for (const SjabExecutor::SettingsRow& row : SjabExecutor::SettingsRows()) set(row.token, Handler::SettingsTag);
        for (std::int32_t token : SjabExecutor::MediaTokens()) set(token, Handler::MediaTag);
        for (std::int32_t token : kReportTextTokens) d.reportText[std::size_t(token)] = true;
        return d;
    }();
    return table;
}

// The default list of a tag without parameters, or null. The texts are static
// data: inserting one allocates nothing.
const QString* DefaultList(std::int32_t token, const environment& env)
{
    // The order follows the numbers ExecuteTag gives: 0 is "M", 1 is "V", 2 is "?". The relation
    // list below runs likewise from 0, marriage, to 4, no relation. Changing one side means
    // changing the other.
    static const QString sexList = QStringLiteral("M;V;?");
    static const QString relationList =
        QStringLiteral("huwelijk;geregistreerd partnerschap;samenleven;relatie;geen relatie");
    if (token == SEX) return &sexList;
    // Inside a test the relation type gets no list and stays a number that can be compared, such
    // as 1 for REGI. The sex gets its list there too.
    const bool inTest = env.mode == environment::Test || env.callType == environment::CallTest;
    if (token == RELATYPE && !inTest) return &relationList;
    return nullptr;
}

// The name of a tag's row, for messages.
QString TagName(std::int32_t token)
{
    const TagRow* row = TagRowByToken(token);
    return row ? QString::fromUtf16(row->name) : QString::number(token);
}

// A name after a macro stays in the macro's folder: no "..", no drive.
bool NameStaysInside(const QString& name)
{
    // A colon would allow a drive. Just a whole segment ".." is refused, so "a..b" passes. This
    // looks at the text alone; CopyReferencedFiles also checks the real path.
    if (name.isEmpty() || name.contains(u':')) return false;
    const QStringList segments = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString& segment : segments)
        if (segment == QLatin1String("..")) return false;
    return true;
}

} // namespace

SjabExecutor::SjabExecutor(const Stamboom* tree, SjabMediaSource* media)
    : m_tree(tree), m_media(media), m_person(0)
{
    // The values come from the run's settings copy at its first tag; nothing is
    // read here (a worker makes its executor on its own thread).
}

// For a caller with settings of its own: m_givenSettings keeps TakeRunSettings from replacing them
// with those of the run.
SjabExecutor::SjabExecutor(const Stamboom* tree, SjabMediaSource* media, const Settings& settings)
    : m_tree(tree), m_media(media), m_settings(settings), m_givenSettings(true), m_person(0)
{
}

// Called for each tag, so it must be cheap: as long as the run holds the same snapshot, one
// pointer comparison is all it does.
void SjabExecutor::TakeRunSettings(Sjab& sjab)
{
    const std::shared_ptr<const SjabInstellingen>& s = sjab.SettingsShared();
    // Compares the pointers, not the contents. Another snapshot counts as a new run even when its
    // settings are equal.
    if (s == m_snapshot) return;
    m_snapshot = s;
    // The run's privacy settings decide anew.
    m_decisions.reset();
    m_havePerson = false;
    m_mediaCache = MediaCache{}; // a new run reads its files anew
    m_exported.clear();
    // Stands after the clearing on purpose: given settings stay, but the caches of the former run
    // must go in any case.
    if (m_givenSettings) return;
    m_settings.showProtected = s->gebruiker.PreferencesReportText.PublishSecretText;
    m_settings.privacyIndicator = s->gebruiker.PreferencesPrivacy.TextToPublish;
    m_settings.monthNames = s->gebruiker.PreferencesReportText.NameOfMonth;
    m_settings.dayNames = s->gebruiker.PreferencesReportText.NameOfDay;
}

const SjabInstellingen& SjabExecutor::RunSettings()
{
    // Before the first tag there is no snapshot yet, so the current settings stand in.
    // TakeRunSettings replaces them when the run brings its own.
    if (!m_snapshot) m_snapshot = SjabInstellingen::Nu();
    return *m_snapshot;
}

// The plain pointer is passed on before ownership moves. The object keeps its address, so m_media
// stays valid, also when the executor itself is moved later.
SjabExecutor::SjabExecutor(const Stamboom* tree, std::unique_ptr<SjabMediaSource> media)
    : SjabExecutor(tree, media.get())
{
    m_ownMedia = std::move(media);
}

SjabExecutor::~SjabExecutor() = default;
SjabExecutor::SjabExecutor(SjabExecutor&&) noexcept = default;
SjabExecutor& SjabExecutor::operator=(SjabExecutor&&) noexcept = default;

// A token outside the table counts as having no row, which ExecuteTag answers with a fixed text in
// the output.
SjabExecutor::Handler SjabExecutor::HandlerOf(std::int32_t token)
{
    const Dispatch& d = Table();
    if (token < 0 || std::size_t(token) >= d.handlers.size()) return Handler::NoRow;
    return d.handlers[std::size_t(token)];
}

bool SjabExecutor::WritesReportText(std::int32_t token)
{
    const Dispatch& d = Table();
    return token >= 0 && std::size_t(token) < d.reportText.size() && d.reportText[std::size_t(token)];
}

// Keeps the last person read, so a row of tags about one person reads the record once. The
// reference points to that single place: a read of another person overwrites it, so copy what you
// need before reading the next.
const PERSOON_REC& SjabExecutor::ReadPersonRecord(std::uint32_t number)
{
    // The change counter of the tree is part of the key; without it an edited person would still
    // be served from the old copy.
    const std::uint64_t changes = m_tree ? m_tree->Wijzigingsteller() : 0;
    if (m_havePerson && m_person.Persoon.Nummer == number && m_personChanges == changes) return m_person;
    // Emptied first, so that number 0 or a missing tree gives an empty record and not the previous
    // person.
    m_person = PERSOON_REC(0);
    if (number != 0 && m_tree) {
        // The record comes through the publication decisions and not straight from the tree, so
        // the privacy settings have been applied to what the tags see.
        m_person = Decisions().Persoon(number);
    }
    // An empty result is not kept as a hit and is looked up again next time.
    m_havePerson = m_person.Persoon.Nummer != 0;
    m_personChanges = changes;
    return m_person;
}

// Takes just the number from the call's person and reads the record by it. A call without a person
// asks for number 0.
const PERSOON& SjabExecutor::PersonOf(const Call& call)
{
    return ReadPerson(call.person ? call.person->Persoon.Persoon.Nummer : 0);
}

// Takes a leading tag parameter off the list and returns its token, or 0 when there is none. The
// parameters that remain then start at place 0, where the caller expects them.
std::int32_t SjabExecutor::TakeKindParameter(const Call& call)
{
    if (call.parmCount <= 0 || call.parms[0].type != Parm::Tag) return 0;
    // Read before the drop, which changes the parameters.
    const std::int32_t token = call.parms[0].token;
    Sjab::DropParameter(call.parmCount, call.parms);
    return token;
}

// Copies the files a text mentions through a folder macro to the output folder. A name runs from
// the macro to the next double quote: $STIRWEN1/foto/a.jpg" gives /foto/a.jpg, looked for under
// the first alias folder. Whatever fails a check is skipped without a message, and the text itself
// is not changed.
void SjabExecutor::CopyReferencedFiles(const QString& text, const QString& folder)
{
    // The cheap tests come first, because this is called for each text that is not secret. The
    // header pass copies nothing.
    if (folder.isEmpty() || !text.contains(u'$') || m_headerPass) return;
    const nsStamboomSettings::TStamboomSettings& s = RunSettings().boom;
    const std::pair<QLatin1StringView, QString> macros[] = {
        {QLatin1StringView("$MATERIAAL"), s.Path},   {QLatin1StringView("$STIRWEN1"), s.Alias[0]},
        {QLatin1StringView("$STIRWEN2"), s.Alias[1]}, {QLatin1StringView("$STIRWEN3"), s.Alias[2]},
        {QLatin1StringView("$STIRWEN4"), s.Alias[3]},
    };
    QString target = folder;
    if (!target.endsWith(u'/')) target += u'/';
    for (const auto& [macro, macroFolder] : macros) {
        if (macroFolder.trimmed().isEmpty()) continue;
        // The canonical path is empty for a folder that does not exist, and then the macro is
        // skipped. It also gives the prefix test below a root with its links already followed.
        const QString root = QFileInfo(QString(macroFolder).replace(u'\\', u'/')).canonicalFilePath();
        if (root.isEmpty()) continue;
        for (qsizetype at = text.indexOf(macro); at >= 0; at = text.indexOf(macro, at + macro.size())) {
            const qsizetype begin = at + macro.size();
            const qsizetype quote = text.indexOf(u'"', begin);
            if (quote < 0) continue;
            const QString name = text.mid(begin, quote - begin);
            if (!NameStaysInside(name)) continue;
            // The source with its links followed must still lie inside the folder.
            const QString source = QFileInfo(root + u'/' + QString(name).replace(u'\\', u'/')).canonicalFilePath();
            // The slash belongs to the test: without it a file in "/data/foto2" would pass as
            // lying inside "/data/foto".
            if (source.isEmpty() || !source.startsWith(root + u'/')) continue;
            // Noted before the remaining tests, so a source that fails them, or whose copy fails,
            // is not tried again at its next mention.
            if (!m_copied.insert(source).second) continue; // once per run
            const QFileInfo info(source);
            if (!info.isFile()) continue;
            // Just the file name is kept, without subfolders. Of two sources with the same name
            // the first one copied stays.
            const QString to = target + info.fileName();
            const QFileInfo present(to);
            // The link test is needed besides exists(), which follows a link and says no when its
            // target is gone.
            if (present.exists() || present.isSymLink()) continue; // an existing file is kept
            // The folder is made at this late point, so a run that has nothing to copy leaves no
            // empty folder behind.
            if (!QDir().mkpath(folder)) continue;
            CopyFileTo(source, to, true);
        }
    }
}

QString SjabExecutor::StoredText(Sjab& sjab, TekstBestand store, std::uint32_t number, bool secret)
{
    // Number 0 means that no text is stored, so the tree is not asked.
    if (!m_tree || number == 0) return QString();
    const QString raw = m_tree->Tekst(store, number);
    if (raw.isEmpty()) return QString();
    return PipelineText(sjab, raw, secret);
}

QString SjabExecutor::PipelineText(Sjab& sjab, const QString& raw, bool secret)
{
    if (raw.isEmpty()) return QString();
    // Files mentioned in a secret text are not copied. This comes before the shortcut below
    // because it works on the raw text, where the macros still stand.
    if (!secret) CopyReferencedFiles(raw, sjab.OutputFolder());
    // Without a "$" or "[*" there is nothing to prepare.
    if (!raw.contains(u'$') && !raw.contains(QLatin1StringView("[*"))) return raw;
    // With protected text switched off the mode is 0 for both kinds; otherwise it is 1 for
    // ordinary and 2 for secret text.
    const int mode = m_settings.showProtected ? (secret ? 2 : 1) : 0;
    return m_tree->TekstVoorUitvoer(raw, mode, true);
}

// Gives 1 or 0 for a text such as "5 [&<=&] 12". The left side is 5 and the right side 12; both
// are numbers, 5 has fewer digits and so is smaller, and the answer is 1. Compared as texts, "5"
// would come after "12".
int SjabExecutor::EvaluateTest(const QString& input)
{
    const QString text = input.trimmed();
    // Without a comparison, the test asks whether there is any text at all: empty gives 0, other
    // text gives 1. An unknown operator is treated as such text too.
    if (text.isEmpty()) return 0;
    const qsizetype open = text.indexOf(QLatin1StringView("[&"));
    if (open < 0 || open + 2 >= text.size()) return 1;
    qsizetype at = open + 2;
    const char16_t op = text[at].unicode();
    if (op != u'=' && op != u'!' && op != u'<' && op != u'>') return 1;
    bool orEqual = false;
    ++at;
    // A second "=" matters just after "<" and ">". After "=" and "!" it is read over, so "==" and
    // "!=" mean the same as the short forms.
    if (at < text.size() && text[at] == u'=') {
        orEqual = op == u'<' || op == u'>';
        ++at;
    }
    const QString left = text.left(open).trimmed();
    // When the closing mark is absent, all that follows the operator is the right side.
    const qsizetype close = text.indexOf(QLatin1StringView("&]"), at);
    QString right = close < 0 ? text.mid(at) : text.mid(close + 2);
    right.remove(QLatin1StringView("[&"));
    right.remove(QLatin1StringView("&]"));
    right = right.trimmed();
    std::int32_t unused = 0;
    // An empty side may count as a number, so that nothing equals 0. Two empty sides are compared
    // as texts and come out equal.
    const bool leftNumber = left.isEmpty() || Sjab::TestNumber(left, unused);
    const bool rightNumber = right.isEmpty() || Sjab::TestNumber(right, unused);
    int order;
    if (leftNumber && rightNumber && !(left.isEmpty() && right.isEmpty())) {
        // Numbers of any length: by their digits without sign and leading zeros
        // (an empty side is 0), by length first.
        const auto digits = [](const QString& v) {
            // The last digit is left standing even if it is zero: "007" becomes "7" and "000"
            // becomes "0". The result is a view into left or right, which therefore have to
            // outlive it.
            qsizetype i = v.isEmpty() || v[0].isDigit() ? 0 : 1;
            while (i + 1 < v.size() && v[i] == u'0') ++i;
            return v.isEmpty() ? QStringView(u"0") : QStringView(v).mid(i);
        };
        const QStringView a = digits(left), b = digits(right);
        // With leading zeros gone, more digits means a larger number. At equal length the order of
        // the characters is the order of the numbers.
        if (a.size() != b.size())
            order = a.size() < b.size() ? -1 : 1;
        else
            order = a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
    } else {
        const int c = QString::compare(left, right, Qt::CaseSensitive);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    switch (op) {
    case u'=': return order == 0;
    case u'!': return order != 0;
    case u'<': return orEqual ? order <= 0 : order < 0;
    default: return orEqual ? order >= 0 : order > 0;
    }
}

// The entry for a single tag. Handlers rely on what is set up before the switch: current settings,
// a value of type text and the default list in place. A handler with a number has to set the type
// itself.
int SjabExecutor::ExecuteTag(Sjab& sjab, const Call& call)
{
    if (ExportResultaten* job = sjab.Job(); job && job->cancel.load() == 1) {
        sjab.Stop(); // as the interpreter does: no level writes anything more
        return -1;
    }
    TakeRunSettings(sjab);
    call.value.type = TagValue::TextValue;
    // Such a value is already in output form, and escaping it again would spoil its markup.
    if (WritesReportText(call.token)) call.value.escape = false;

    const Handler handler = HandlerOf(call.token);
    if (call.parmCount == 0) {
        // Put in as if the template had written it, so from here on parmCount is 1 and the
        // handlers cannot tell it from a list that was given. The caller's parameters need room
        // for at least one entry.
        if (const QString* list = DefaultList(call.token, call.env)) {
            call.parms[0].SetText(*list, 0);
            call.parmCount = 1;
        }
    }
    switch (handler) {
    case Handler::NoRow: call.out.WriteText(QStringLiteral("NogNietKlaar")); return 0;
    case Handler::Empty:
    case Handler::BlockEnd: return 0;
    case Handler::Missing: return 0; // no value (the table test names every such row)
    case Handler::OptionWord:
        if (sjab.FirstNotice(call.token))
            sjab.Message(TagName(call.token) + QStringLiteral(" is alleen als parameter te gebruiken"), 1, call.in);
        return 0;
    // Just raises the flag; the loop around it sees it after the pass, ends and lowers it again.
    case Handler::Break: sjab.ZetBreakFlag(true); return -1;
    case Handler::TestWord: return -1;
    case Handler::Function: return 0;
    case Handler::AndOpen:
    case Handler::OrOpen:
    case Handler::TestOpen: {
        // The mode is changed in a copy, so the tags after the block run in the old mode again.
        environment inner = call.env;
        if (handler == Handler::OrOpen) inner.mode = environment::AnyOf;
        if (handler == Handler::TestOpen) {
            inner.mode = environment::Test;
            inner.callType = environment::CallTest;
            inner.level = call.nesting + 1;
        }
        // Traced: "AND begi" ... "AND end, true" (OR, TEST likewise; TEST with its text).
        const bool trace = Sjab::TraceOn();
        const QLatin1StringView name(
            handler == Handler::AndOpen ? "AND" : (handler == Handler::OrOpen ? "OR" : "TEST"));
        if (trace) sjab.Trace(name + QStringLiteral(" begi"), call.in);
        // The block writes into this text and not to the output, because whether it may appear is
        // known only at its end. The writer's scope closes before the text is read.
        QString text;
        int r;
        {
            extendedFile writer(text, extendedFile::TextMode);
            writer.Open("wb");
            r = sjab.Interpret(call.in, writer, call.person, inner, handler == Handler::AndOpen);
        }
        // For a test the interpreter's own answer is dropped; the collected text is what gets
        // compared.
        if (handler == Handler::TestOpen) {
            if (trace) sjab.Trace(QStringLiteral("Test string:>>") + text + QStringLiteral(" <<"), call.in);
            r = EvaluateTest(text);
        }
        if (trace)
            sjab.Trace(name + (r == 1 ? QStringLiteral(" end, true") : QStringLiteral(" end, false")),
                       call.in);
        // A test leaves no text, just its outcome. AND and OR below pass on the text they
        // collected, and only when the outcome is 1.
        if (handler == Handler::TestOpen) {
            call.value.text.clear();
            return r;
        }
        if (r == 1)
            call.value.text = text;
        else
            call.value.text.clear();
        return r;
    }
    case Handler::LoopBegin: {
        StwMark start;
        call.in.SetMark(start);
        for (std::int64_t pass = 0;; ++pass) {
            // Back to the start before LoopPass as well, so that it reads from the same point in
            // each round.
            call.in.GotoMark(start);
            if (!sjab.LoopPass(pass, call.in, call.tagLine)) break;
            environment element = call.env;
            // The element starts from the surrounding environment, so the first and last flags of
            // an outer loop must go before this loop sets its own. Numbering starts at 1: pass 0
            // is element 1.
            element.ClearPositionFlags();
            element.ZetFirst(pass == 0);
            element.elementNumber = std::int32_t(pass + 1);
            sjab.Interpret(call.in, call.out, call.person, element, false);
            if (sjab.Stopped()) break;
            if (sjab.BreakFlag()) {
                // Lowered here so that the break ends this loop and not the one around it as well.
                sjab.ZetBreakFlag(false);
                break;
            }
        }
        return -1;
    }
    case Handler::FunctionBegin: {
        // The check pass registered the function; its body is read over here.
        environment skip = call.env;
        // In check mode, set on a copy, the body is passed by and the input ends up behind it.
        skip.mode = environment::Check;
        sjab.Interpret(call.in, call.out, call.person, skip, false);
        // Reads past the line break after the function, which would otherwise show up as an empty
        // line in the output.
        call.in.SkipLineBreak();
        return -1;
    }
    case Handler::LoopIndex: call.value.type = TagValue::NumberValue; call.value.number = call.env.elementNumber; return 0;
    case Handler::LoopCount: call.value.type = TagValue::NumberValue; call.value.number = call.env.count; return 0;
    case Handler::First: call.value.type = TagValue::NumberValue; call.value.number = call.env.IsFirst() ? 1 : 0; return 0;
    case Handler::Last: call.value.type = TagValue::NumberValue; call.value.number = call.env.IsLast() ? 1 : 0; return 0;
    case Handler::CallType: call.value.type = TagValue::NumberValue; call.value.number = call.env.callType; return 0;
    case Handler::Sex: {
        const PERSOON& p = PersonOf(call);
        call.value.type = TagValue::NumberValue;
        // These numbers are places in the default list "M;V;?". Values other than man and unknown
        // count as 1.
        call.value.number = p.Geslacht == GeslachtMan ? 0 : (p.Geslacht == GeslachtOnbekend ? 2 : 1);
        return 0;
    }
    case Handler::RelationType: {
        call.value.type = TagValue::NumberValue;
        // The numbers follow the default relation list, and a kind not named here, marriage
        // included, gives 0.
        switch (call.env.kindToken) {
        case REGI: call.value.number = 1; break;
        case TOGE: call.value.number = 2; break;
        case OTHE: call.value.number = 3; break;
        case NORE: call.value.number = 4; break;
        case UNRE: call.value.number = 5; break;
        default: call.value.number = 0; break;
        }
        return 0;
    }
    case Handler::PersonTag: return PersonTag(sjab, call);
    case Handler::ZetTag:
        // Counted before the tag runs, so an attempt that changes nothing counts too. That costs
        // at most a needless rebuild.
        if (std::find(std::begin(kSetChangingTokens), std::end(kSetChangingTokens), call.token) !=
            std::end(kSetChangingTokens))
            ++m_setChanges;
        return ZetTag(sjab, call);
    case Handler::OutputTag: return OutputTag(sjab, call);
    case Handler::Variable: return VariableTag(sjab, call);
    case Handler::Control:
        return ControlTag(sjab, call);
    case Handler::FamilyTag: return FamilyTag(sjab, call);
    case Handler::MatchTag: return MatchTag(sjab, call);
    case Handler::SettingsTag: return SettingsTag(sjab, call);
    case Handler::MediaTag: return MediaTag(sjab, call);
    case Handler::Surname: {
        const PERSOON& p = PersonOf(call);
        // The value -1 marks a withheld surname, and the privacy text takes its place. It must be
        // caught before the cast below, which would turn it into a very large text number.
        if (p.Achternaam == -1)
            call.value.text = m_settings.privacyIndicator;
        else
            call.value.text = StoredText(sjab, TekstBestand::Achternaam, std::uint32_t(p.Achternaam), false);
        return 0;
    }
    case Handler::Code: call.value.text = StoredText(sjab, TekstBestand::Code, PersonOf(call).Code, false); return 0;
    case Handler::Prefix:
        call.value.text = StoredText(sjab, TekstBestand::Tussenvoegsel, PersonOf(call).Tussenvoegsel, false);
        return 0;
    case Handler::FirstName: {
        const PERSOON& p = PersonOf(call);
        // The call name goes first when there is one, otherwise the first names. Both numbers
        // refer to the same text store.
        call.value.text = StoredText(sjab, TekstBestand::Voornamen, p.Roepnaam ? p.Roepnaam : p.Voornamen, false);
        return 0;
    }
    case Handler::Note:
    case Handler::SecretNote: {
        const PERSOON& p = PersonOf(call);
        // Starts with the general note and replaces it for birth, death and permission. The secret
        // tags read the same stored text as the ordinary ones; the last argument of StoredText
        // makes the difference.
        std::uint32_t number = p.Notitie;
        if (call.token == BIRTNOTE || call.token == BIRTNOTESECRET) number = p.GeboorteNotitie;
        if (call.token == DEATNOTE || call.token == DEATNOTESECRET) number = p.OverlijdensNotitie;
        if (call.token == PERMNOTE || call.token == PERMNOTESECRET) number = p.ToestemmingNotitie;
        call.value.text = StoredText(sjab, TekstBestand::Notitie, number, handler == Handler::SecretNote);
        return 0;
    }
    }
    return 0;
}
