// Random and mutated templates through both passes of the interpreter with the
// real tag executor behind it (no tree: every person reads as empty; a media
// source with a random number of items), under the address and
// undefined-behaviour sanitizers: loops over lists, "_LOOPBEGI" with a lowered
// bound, "[?" tests, functions, unfinished tags, cancel in the middle of a
// loop. Whatever the text, the run ends without a fault and its counters are
// back at 0. Random texts with folder macros go through the copy of referenced
// files: nothing lands outside the output folder and nothing but plain names.

#include "FuzzTools.h"
#include "media/Memo.h"
#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"

#include "base/nsStirwen.h"
#include "reports/StamboomGeneratorFixture.h"
#include "settings/nsStirwenSettings.h"
#include "store/OnlineRecords.h"
#include "support/TempDir.h"
#include "tags/TagTable.h"
#include "tags/TagTokenNumbers.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <pthread.h>
#include <random>
#include <set>

namespace {

// Openers, ends, brackets and separators are separate pieces, so joining them at random gives both
// balanced and broken blocks. Mutate hands the same list to FuzzMutate.
const char16_t* const kBrokken[] = {
    u"_SURN", u"_NAME", u"_CODE", u"_SEX", u"_AMOU", u"_NUMB", u"_FIRS", u"_LAST", u"_NOTE", u"_NOTESECRET",
    u"_RELATYPE", u"_CALLTYPE", u"_BEGI", u"_ELSE", u"_END", u"_LOOPBEGI\n", u"_LOOPEND\n", u"_BRK",
    u"_PHOTBEGI\n", u"_PHOTEND\n", u"_MATBEGI\n", u"_MATEND\n", u"_CHILBEGI\n", u"_CHILEND\n", u"_PERSBOLD",
    u"_ANNOEND", u"_FUNCBEGI(f)\n", u"_FUNCEND\n", u" f ", u"[&", u"&]", u"[:", u":]", u"[?", u"?]", u"=", u"<",
    u"|", u"?", u".", u"._UPPE", u"(", u")", u",", u"\"", u"(\"a;b;c\")", u"(_MARR)", u":. comment\n", u"\n",
    u"  ", u"x", u"12", u"<NT><b>", u"</NT>", u"&", u"\u00E9",
    u"_SETDEF(\"S\")", u"_SETFILL(\"S\",_DESC)", u"_SETFILL(\"S\",_ASCE,_MALE)", u"_SETBEGI(\"S\")\n",
    u"_SETBEGI(\"S\",-1)\n", u"_SETEND\n", u"_RELABEGI\n", u"_RELAEND\n", u"_MARCDATE", u"_DIVREAS", u"_DESCNUM",
    u"_DESCNUM(_DESCROMA,\"/\")", u"_AGE", u"_AGE(_DEATDATE)", u"_ASCENUM(_FEMA)", u"_GENENUM", u"_BIRWBEGI\n",
    u"_BIRWEND\n", u"_MARWBEGI(_CIVI)\n", u"_MARWEND\n", u"_INRELA", u"_QUAY", u"_RELAAMOU", u"_BURITYPE",
};
// The control, dialog, progress and date tags.
const char16_t* const kControleBrokken[] = {
    u"_LEVL", u"_ON", u"_OFF", u"_TRAN(\"x\")", u"_TRAN(_SURN)", u"_USES(lib)", u"_USES", u"_PROGRESS(20)",
    u"_PROGRESS", u"_PROGRESS(x)", u"_PROGRESS(-5)", u"_DIALDEF(d,_DIALRADIO,\"t\",\"x\",99999)",
    u"_DIALDEF(e,_DIALEDIT)", u"_DIALDEF(d)", u"_DIALADD(d,\"a\",\"b\",1)", u"_DIALADD(e,\"a\",\"b\")",
    u"_DIALADD(d,\"c\",\"\",-2147483648)", u"_DIALADD(d,\"c\",\"\",99999999999)", u"_DIALEXP(d)",
    u"_DIALEXP(d,-7)", u"_DIALEXP(e,2)", u"_DIALEXP(d,2147483647)", u"_DIALEXP(d,4294967297)", u"_DIALEXP(e)",
    u"_DIALCLR(d)", u"_DIALDEL(d)", u"_DIALERR", u"_DIALINFO(\"i\")", u"_D", u"_M", u"_Y", u"_WD", u"_W", u"_E",
    u"_S", u"_DIFFDATE(_BIRTDATE)", u"_DIFFDATE(\"x\")", u"_BIRTDATE(\"DDD D MMMM YYYY Yx DDDD MMMMM YYY\")",
    u"_BIRTDATE([:_DIFFDATE(_DEATDATE)_Y _WD:])", u"_BIRTDATE(\"\")", u"_SETDATE(\"DD-MM-YYYY\")", u"_NAMEPREF |",
};

// Joins 0 to 79 pieces. Of twenty draws, fifteen on average take a general piece and two a control
// piece; the other three give a random character, a run of "[&" or, one time in four, a NUL.
QString RandomTemplate(std::mt19937& rng)
{
    QString text;
    const int brokken = int(rng() % 80);
    for (int i = 0; i < brokken; ++i) {
        switch (rng() % 20) {
        // Covers all UTF-16 units, so an unpaired surrogate can occur.
        case 0: text += QChar(char16_t(rng() % 0x10000)); break;
        // Repeats a two-character piece by replacing each letter of a filler string: three "x"
        // become "[&[&[&". Up to 299 levels are opened this way, mostly without their ends.
        case 1: text += QString(int(rng() % 300), u'x').replace(u'x', QStringLiteral("[&")); break;
        case 2:
            if (rng() % 4 == 0) text += QChar(u'\0'); // a NUL ends the template where it stands
            break;
        case 3:
        case 4: text += QString::fromUtf16(kControleBrokken[rng() % std::size(kControleBrokken)]); break;
        default: text += QString::fromUtf16(kBrokken[rng() % std::size(kBrokken)]); break;
        }
    }
    return text;
}

QString Mutate(const QString& text, std::mt19937& rng)
{
    return FuzzMutate(text, rng, kBrokken, 6, 8);
}

// A media list of n memos that raises the job's cancel flag when one chosen index is read. That
// places the cancel inside a loop over media instead of before or after it.
class Items : public SjabMediaList
{
public:
    Items(std::int32_t n, ExportResultaten* job, std::int32_t cancelAt) : m_job(job), m_cancelAt(cancelAt)
    {
        for (std::int32_t i = 0; i < n; ++i)
            m_items.push_back(std::make_unique<Memo>(nullptr, QStringLiteral("m.jpg"), QString()));
    }
    std::int32_t Count() const override { return std::int32_t(m_items.size()); }
    Memo* Item(std::int32_t i) const override
    {
        // The flag is set before the item is handed out, so the loop still gets a valid memo for
        // the round in which it is cancelled. An index of -1 in m_cancelAt matches no item.
        if (i == m_cancelAt) m_job->cancel = 1;
        // at() throws on an index outside the list, also on a negative one, which becomes a huge
        // size_t. The memo stays owned by the list, so the pointer is valid only as long as the
        // list lives.
        return m_items.at(std::size_t(i)).get();
    }

private:
    std::vector<std::unique_ptr<Memo>> m_items;
    ExportResultaten* m_job;
    std::int32_t m_cancelAt;
};

// Gives the same number of items whatever person or kind of list is asked for. The job must be set
// before a list with a cancel index is read, since Items writes through that pointer.
class Media : public SjabMediaSource
{
public:
    std::int32_t n = 0;
    std::int32_t cancelAt = -1;
    ExportResultaten* job = nullptr;
    std::unique_ptr<SjabMediaList> ListFor(const PERSOON&, SjabMediaLijst) override
    {
        return std::make_unique<Items>(n, job, cancelAt);
    }
};

// The counters start at -1, so a counter that was not filled in cannot pass for one that returned
// to 0.
struct Outcome
{
    QString written;
    int result = 0;
    bool failed = false;
    std::int32_t errors = 0;
    std::int32_t nesting = -1, depth = -1, loopDepth = -1, functionDepth = -1;
};

// Runs one template with a fresh job, media source, executor and interpreter, so nothing carries
// over between runs except the position of the random generator. A negative items value draws 0 to
// 2 media items; a caller that needs a fixed count passes it.
Outcome RunOne(const QString& text, std::mt19937& rng, std::int64_t loopBound, bool functions, std::int32_t items = -1)
{
    ExportResultaten job;
    Media media;
    media.job = &job;
    media.n = items >= 0 ? items : std::int32_t(rng() % 3);
    // One run in eight gets a cancel index of 0 to 2. It may lie past the last item, as with one
    // item and index 2, and then the cancel does not fire.
    media.cancelAt = rng() % 8 == 0 ? std::int32_t(rng() % 3) : -1;
    SjabExecutor executor(nullptr, &media, SjabExecutor::Settings{});
    // The text comes in as a const reference, so the file gets a string of its own to work on.
    QString source = text;
    extendedFile in(source, extendedFile::TextMode);
    in.Open("rb");
    Outcome o;
    // Both the report text and the message of a refused template arrive in this string, which is
    // why the tests search it for the one and compare it with the other.
    extendedFile messages(o.written, extendedFile::TextMode);
    messages.Open("w");
    Sjab sjab(nullptr, &job, &executor);
    sjab.ZetLoopBound(loopBound);
    sjab.ZetOutputExtension(rng() % 2 ? QStringLiteral("html") : QStringLiteral("xml"));
    // The template is its own function source, so a "_FUNCBEGI(f)" block and a call of f can stand
    // in the same text.
    if (functions) sjab.ZetFunctionInput(&in);
    o.result = sjab.Run(in, messages, PERSOON_REC());
    o.failed = sjab.Failed();
    o.errors = sjab.ErrorCount();
    // The counters are read after Run has returned, also when it was cancelled or stopped on
    // errors; a value other than 0 means a block was entered and not left.
    o.nesting = sjab.Nesting();
    o.depth = sjab.Depth();
    o.loopDepth = sjab.LoopDepth();
    o.functionDepth = sjab.FunctionDepth();
    return o;
}

// Each round runs a random template and a mutated copy of it, which makes 600 runs for 300 rounds.
TEST(SjabExecutorFuzz, RandomTemplatesWithTheRealExecutor)
{
    std::mt19937 rng(FuzzSeed());
    int ran = 0;
    for (int round = 0; round < 300; ++round) {
        const QString text = RandomTemplate(rng);
        for (const QString& t : {text, Mutate(text, rng)}) {
            // The loop bound of 1 to 50 keeps a "_LOOPBEGI" without a break short.
            const Outcome o = RunOne(t, rng, 1 + rng() % 50, rng() % 2);
            EXPECT_EQ(o.nesting, 0);
            EXPECT_EQ(o.depth, 0);
            EXPECT_EQ(o.loopDepth, 0);
            EXPECT_EQ(o.functionDepth, 0);
            // A template refused by the check pass writes this message; only the others count as
            // having passed it.
            if (!o.written.contains(QStringLiteral("Afgebroken wegens fouten in het sjabloon"))) ++ran;
        }
        // Stops at the first bad round and names it, so that round can be found again with the
        // same seed.
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
    std::printf("%d of 600 runs passed the check\n", ran);
    // Guards the test itself: if nearly all templates were refused by the check, the second pass
    // would hardly be exercised while the counter checks still held.
    EXPECT_GT(ran, 30);
}

// Builds a media folder with a file, a file in a subfolder and a link to a file elsewhere, then
// feeds texts of macros and odd names to the copy. Whatever the text, the output folder may hold
// only a.jpg and b.jpg, directly and as real files.
TEST(SjabExecutorFuzz, ReferencedFilesStayPlainNamesInTheOutputFolder)
{
    std::mt19937 rng(FuzzSeed());
    TempDir media;
    TempDir outside;
    outside.Write(QStringLiteral("s.txt"), QByteArray("s"));
    media.Write(QStringLiteral("a.jpg"), QByteArray("a"));
    media.Write(QStringLiteral("d/b.jpg"), QByteArray("b"));
    // The link lies inside the media folder but its target does not. Its name is not among the
    // allowed ones below, so copying it under that name fails the test.
    QFile::link(outside.FilePath(QStringLiteral("s.txt")), media.FilePath(QStringLiteral("l.jpg")));
    // The settings are shared by the whole process, so a copy is kept and put back at the end.
    const nsStamboomSettings::TStamboomSettings before = nsStamboomSettings::Settings();
    nsStamboomSettings::Settings().Path = media.Path();
    // b.jpg can now be reached in two ways: as d/b.jpg under Path and as b.jpg under the alias
    // folder.
    nsStamboomSettings::Settings().Alias[0] = media.FilePath(QStringLiteral("d"));
    const char16_t* const macros[] = {u"$MATERIAAL", u"$STIRWEN1", u"$STIRWEN2", u"x", u"\""};
    const char16_t* const names[] = {u"a.jpg", u"a.jpg", u"b.jpg", u"d/b.jpg", u"d/", u"b.jpg", u"..", u"/", u"\\", u"l.jpg", u"s.txt", u":", u"x",
                                     u"\u00E9", u".", u"\n", u"\""};
    int copied = 0; // rounds that copied a file
    for (int round = 0; round < 1200; ++round) {
        QString text;
        // A text has 0 to 3 units, each a macro or stray piece, one or two names and, three times
        // in four, a closing quote. "$MATERIAAL" with "d/", "b.jpg" and the quote is one such
        // unit.
        for (int unit = int(rng() % 4); unit > 0; --unit) {
            text += QString::fromUtf16(macros[rng() % std::size(macros)]);
            for (int i = 1 + int(rng() % 2); i > 0; --i) text += QString::fromUtf16(names[rng() % std::size(names)]);
            if (rng() % 4 != 0) text += u'"';
        }
        // A new folder for each round ties every file found in it to this round's text.
        TempDir target;
        SjabExecutor e(nullptr, nullptr, SjabExecutor::Settings{});
        e.CopyReferencedFiles(text, target.Path());
        // The second call meets the files that the first one left, so the checks below also cover
        // copying onto existing names.
        e.CopyReferencedFiles(text, target.Path());
        // Hidden and system entries and subfolders are listed too; otherwise a dot file, a broken
        // link or a nested file would go unnoticed.
        QDirIterator it(target.Path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        // hasNext does not move the iterator, so the loop below still sees the first entry.
        if (it.hasNext()) ++copied;
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            // The parent must be the output folder itself, so a file in a subfolder fails here,
            // and the subfolder fails on its name.
            EXPECT_EQ(f.path(), target.Path()) << text.toStdString();
            EXPECT_TRUE(f.fileName() == u"a.jpg" || f.fileName() == u"b.jpg") << text.toStdString();
            // A link called a.jpg would satisfy the name check, so links are ruled out separately.
            EXPECT_FALSE(f.isSymLink());
        }
        // Leaves the loop instead of the test, so the settings are still restored.
        if (HasFailure()) break;
    }
    // The file behind the link must not have been written through it.
    EXPECT_EQ(ReadFileBytes(outside.FilePath(QStringLiteral("s.txt"))), QByteArray("s"));
    nsStamboomSettings::Settings() = before;
    std::printf("%d of 1200 texts copied a file\n", copied);
    EXPECT_GT(copied, 10); // the texts do reach the copy
}


// The person, life-event, relation, set and variable tags on a generated tree
// of real persons (partners, children over generations, facts and witnesses),
// with the thread's privacy entry on or off: each tag alone inside and outside
// a partner loop, then random mixes of them with loops, "_BRK" and cancel; the
// set and variable tags with random parameters (names, numbers at the edges of
// 32 bits, texts to split, sort keys, selection words, fragments). Every tag of
// the executor's person, set and variable handlers is executed; the counters
// and the relation depth are back at 0 after each run.
class CountingExecutor : public SjabExecutor
{
public:
    using SjabExecutor::SjabExecutor;
    // Notes the token before passing the call on, so a tag counts as executed even if its handler
    // fails or the run is cancelled. The set proves that a tag reached the executor and says
    // nothing about its output.
    int ExecuteTag(Sjab& sjab, const Call& call) override
    {
        executed.insert(call.token);
        // Counts down per tag: with 3, the flag goes up just before the third tag is executed. A
        // value of 0 never cancels, and after reaching 0 the counter stays there.
        if (cancelAfter > 0 && --cancelAfter == 0 && job) job->cancel = 1;
        return SjabExecutor::ExecuteTag(sjab, call);
    }
    std::set<std::int32_t> executed;
    ExportResultaten* job = nullptr;
    int cancelAfter = 0;
};

namespace {

// A random parameter list for a set or variable tag.
QString RandomParameters(std::mt19937& rng)
{
    // Mixes set and variable names, numbers at and beyond their limits, separators inside texts,
    // sort keys and other tags. The last entry has a comma inside a fragment, where it must not be
    // taken for a separator between parameters.
    static const char* const kParms[] = {
        "\"S\"",       "\"T\"",     "\"v\"",       "\"Stirwen\"", "0",         "1",        "-1",
        "2",           "9",         "-2147483648", "2147483647",  "65536",     "\"a,,b\"", "\",\"",
        "\"\"",        "\"7x\"",    "\"+3\"",      "\"v\"",       "_SORTCASE", "_SORTNUM", "_SORTDATE",
        "_SURN",       "_BIRTDATE", "_CODEINTE",   "_SETSTRI",    "_SETDATE",  "_NAME",    "_GROUP",
        "_GROUPNAMES", "_FAMIFILE", "_PERS",       "_DESC",       "_SETDUPL",  "_SETBEGI", "[:x,y _NAME:]",
    };
    // Zero parameters gives no brackets at all, not an empty pair; two may give ("S",-1).
    const int n = int(rng() % 6);
    if (n == 0) return QString();
    QString list = QStringLiteral("(");
    for (int i = 0; i < n; ++i) {
        if (i > 0) list += u',';
        list += QString::fromUtf8(kParms[rng() % std::size(kParms)]);
    }
    return list + u')';
}

} // namespace

// First runs each person, set and variable tag in a fixed frame and demands that all of them
// reached the executor, then runs random mixes in which blocks may be unbalanced, arguments odd
// and the job cancelled.
TEST(SjabExecutorFuzz, PersonTagsOnARealTree)
{
    std::mt19937 rng(FuzzSeed());
    // Declared before the tree, so the folder is removed only after the tree in it has been
    // destroyed.
    TempDir dir;
    const NageslachtBoom tree = MaakNageslachtBoom(dir.FilePath(QStringLiteral("Boom.stwf")), 80, rng());
    ASSERT_TRUE(tree.boom);
    // Process-wide settings, restored on the last line; the loops below stop on a failure instead
    // of returning, so that line is reached.
    const nsStirwenSettings::TPreferencesPrivacy saved = nsStirwenSettings::PreferencesPrivacy;
    const PrivacyInstellingen standaard;
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    // The years come from a default-constructed PrivacyInstellingen, so the outcome does not
    // depend on values set earlier in the process.
    nsStirwenSettings::PreferencesPrivacy.YearsAfterBirth = standaard.YearsAfterBirth;
    nsStirwenSettings::PreferencesPrivacy.YearsAfterRelation = standaard.YearsAfterRelation;
    nsStirwenSettings::PreferencesPrivacy.PublishText = true;

    // Used both to choose the tags and to demand their execution afterwards, so the two selections
    // cannot drift apart.
    const auto covered = [](std::int32_t token) {
        const SjabExecutor::Handler h = SjabExecutor::HandlerOf(token);
        return h == SjabExecutor::Handler::PersonTag || h == SjabExecutor::Handler::ZetTag ||
               h == SjabExecutor::Handler::Variable;
    };
    std::vector<QString> tags, fragments;
    for (const TagRow& row : StaticTagRows()) {
        if (row.token <= 0 || !covered(row.token)) continue;
        QString name = QString::fromUtf16(row.name);
        if (name.endsWith(QStringLiteral("BEGI"))) {
            // The end is built from the bare name, "_CHILBEGI" giving "_CHILEND". This has to come
            // before the parameter list is appended to "_SETBEGI", since chopping four characters
            // would then cut the list.
            QString end = name.chopped(4) + QStringLiteral("END");
            if (name == QStringLiteral("_SETBEGI")) name += QStringLiteral("(\"S\")");
            // The set is defined and filled in front of the block so that "_SETBEGI" has something
            // to walk through.
            tags.push_back(QStringLiteral("_SETDEF(\"S\")_SETFILL(\"S\",_DESC)") + name + QStringLiteral("\n_NAME\n") + end + u'\n');
            // Opener and end go in as separate fragments, so the random mixes also contain blocks
            // without an end and ends without a block.
            fragments.push_back(name + u'\n');
            fragments.push_back(end + u'\n');
        } else if (SjabExecutor::HandlerOf(row.token) != SjabExecutor::Handler::PersonTag) {
            // Set and variable tags need their parameter lists.
            tags.push_back(name + QStringLiteral("(\"S\",1)"));
            // Twelve lists per tag give the random mixes a wide choice of arguments, and make
            // these tags twelve times as likely to be drawn as a plain person tag.
            for (int i = 0; i < 12; ++i) fragments.push_back(name + RandomParameters(rng));
        } else {
            tags.push_back(name);
            fragments.push_back(name);
        }
    }
    for (const char* extra : {"_SETDEF(\"S\")", "_SETDEF(\"T\",_SETDUPL)", "_VARDEF(\"v\")",
                              "_SETDEF(\"Stirwen\")_SETFILL(\"Stirwen\",_FAMIFILE)", "_SETBEGI(\"T\",-1)\n",
                              "_SETEND\n", "_SETFILL(\"S\",_DESC)", "_SETFILL(\"S\",_ASCE,_MALE)",
                              "_SETFILL(\"S\",_FAMITREE)", "_SETFILL(\"S\",_FAMIFILE,_FEMA)", "_BRK", "\n", "[&", "&]",
                              "(_CIVI)", "(_MARL)", "(_DEATDATE)", "(_DESCROMA,\"/\")", "(_DESCSUBN)", "(_REGI)", "x"})
        fragments.push_back(QString::fromUtf8(extra));
    // Keeps the coverage check from passing on an almost empty list if the table or the handler
    // groups change.
    ASSERT_GT(tags.size(), 100u);

    // Runs one text on the shared tree with a new job, executor and interpreter, and checks the
    // counters on the spot. Passing a set collects the executed tokens over several runs; a null
    // pointer skips that.
    const auto run = [&](const QString& text, std::uint32_t start, bool privacy, int cancelAfter,
                         std::set<std::int32_t>* executed) {
        ExportResultaten job;
        CountingExecutor executor(tree.boom.get(), nullptr, SjabExecutor::Settings{});
        executor.job = &job;
        executor.cancelAfter = cancelAfter;
        QString source = text;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        Sjab sjab(tree.boom.get(), &job, &executor);
        sjab.ZetLoopBound(20);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        // A named local, so that the entry lasts through Run; a temporary would be gone at the end
        // of its own statement.
        nsStirwen::PrivacyScope entry(privacy);
        sjab.Run(in, out, tree.boom->GeefPersoon(start));
        EXPECT_EQ(sjab.Nesting(), 0);
        EXPECT_EQ(sjab.Depth(), 0);
        EXPECT_EQ(sjab.LoopDepth(), 0);
        EXPECT_EQ(executor.RelationDepth(), 0) << text.toStdString();
        if (executed) executed->insert(executor.executed.begin(), executor.executed.end());
    };
    std::set<std::int32_t> executed;
    for (const QString& tag : tags)
        for (const bool privacy : {false, true})
            run(QStringLiteral("_RELABEGI\n") + tag + QStringLiteral("\n_RELAEND\n") + tag, tree.stamvader, privacy, 0,
                &executed);
    // A row added to the table for one of these handlers is picked up by itself, and fails here if
    // its tag never gets as far as the executor.
    for (const TagRow& row : StaticTagRows()) {
        if (row.token > 0 && covered(row.token)) {
            EXPECT_TRUE(executed.count(row.token)) << QString::fromUtf16(row.name).toStdString();
        }
    }
    for (int round = 0; round < 200 && !HasFailure(); ++round) {
        QString text;
        for (int i = int(rng() % 40); i > 0; --i) text += fragments[rng() % fragments.size()];
        // Person numbers start at 1, so the start is drawn from 1 up to and including
        // tree.personen.
        const std::uint32_t start = 1 + rng() % tree.personen;
        // One run in four is cancelled, at its 1st to 30th tag; a shorter run may end before that.
        run(text, start, rng() % 2, rng() % 4 == 0 ? int(1 + rng() % 30) : 0, nullptr);
        run(Mutate(text, rng), start, rng() % 2, 0, nullptr);
        if (HasFailure()) ADD_FAILURE() << "round " << round;
    }
    nsStirwenSettings::PreferencesPrivacy = saved;
}

namespace {

// The template fragment that uses one row of the tag table where it belongs:
// a block opener with its block and end, a modifier after a value, a set or
// variable tag with a parameter list, anything else alone. Block ends are used
// by the fragments of their openers.
QString RowFragment(const TagRow& row)
{
    // The rows handled by name come before the general block case, and that order matters:
    // "_SETBEGI" would otherwise become a bare block without a set, and "_LOOPBEGI" would lose its
    // "_BRK".
    const QString name = QString::fromUtf16(row.name);
    const SjabExecutor::Handler h = SjabExecutor::HandlerOf(row.token);
    // A modifier needs a value in front of it: "_UPPE" becomes "_NAME|_UPPE".
    if (row.kind == TagKind::Modifier) return QStringLiteral("_NAME|") + name;
    if (name == u"[&") return QStringLiteral("[&_NAME&]");
    if (name == u"[:") return QStringLiteral("[:_CODE_NAME:]");
    if (name == u"[?") return QStringLiteral("[?_NUMB[&=&]1?]");
    if (name == u"_BEGI") return QStringLiteral("_DEAT?_BEGI d_ELSE l_END");
    if (name == u"_LOOPBEGI") return QStringLiteral("_LOOPBEGI\n_NUMB _BRK\n_LOOPEND\n");
    if (name == u"_FUNCBEGI") return QStringLiteral("_FUNCBEGI(f)\n_NAME\n_FUNCEND\n");
    if (name == u"_WRITBEGI") return QStringLiteral("_FILENAME(\"w-_CODEINTE\")_WRITBEGI\n_NAME\n_WRITEND\n");
    // These three tags depend on each other, so they share one fragment; the same text is then run
    // once for each of the three rows.
    if (name == u"_SJABFOR" || name == u"_LIST" || name == u"_SORT")
        return QStringLiteral("_FILEMODE(\"html\",\"overwrite\")_FILENAME(\"l.html\")_SJABFOR\n_LIST(_DESC)\n"
                              "_SORT(_NAME)\n_SETBEGI(\"Stirwen\")_LINK?_BEGI(_NAME)_END _SETEND\n_LISTEND\n_SJABEFOR\n");
    if (name == u"_RECO")
        return QStringLiteral("_METALINK(\"p-_CODEINTE\")_SJABFOR\n_RECO(_PERS)\n_NAME _LINK\n_RECOEND\n_SJABEFOR\n");
    if (name == u"_SETBEGI") return QStringLiteral("_SETDEF(\"S\")_SETFILL(\"S\",_DESC)_SETBEGI(\"S\")\n_NAME\n_SETEND\n");
    if (name == u"_PERSBEGI")
        return QStringLiteral("_SETDEF(\"Stirwen\")_SETFILL(\"Stirwen\",_ASCE)_PERSBEGI\n_NAME\n_PERSEND\n");
    if (name == u"_METAPRIVATE") return QStringLiteral("_METAPRIVATE(\"levend\",\"2\")_METAPRIVATE(\"filter\")");
    if (row.kind == TagKind::BlockOpen || row.kind == TagKind::LoopOpen) {
        // An opener whose name does not end in "BEGI" is closed by its own name.
        const QString end = name.endsWith(QStringLiteral("BEGI")) ? name.chopped(4) + QStringLiteral("END") : name;
        return name + QStringLiteral("\n_NAME _NUMB/_AMOU\n") + end + u'\n';
    }
    // A set and a variable are both defined under the name S, so the tag finds its name whichever
    // of the two it works on.
    if (h == SjabExecutor::Handler::ZetTag || h == SjabExecutor::Handler::Variable)
        return QStringLiteral("_SETDEF(\"S\")_VARDEF(\"S\")") + name + QStringLiteral("(\"S\",1)");
    // A tag that must have parameters is refused by the check pass without them.
    if (row.flags & TagFlag::NeedsParameters) return name + QStringLiteral("(1,\"2\")");
    return name;
}

} // namespace

// Every row of the tag table on a generated tree that holds what the tags read
// (partners, children of every kind, witnesses, facts, notes with protected
// parts and folder macros, groups, online-match records): each row alone,
// inside a partner loop and inside a children loop, with the thread's privacy
// entry on and off; then random mixes with "_BRK" and cancel. Every row is
// used where it belongs, every row with a handler reaches the executor, and the
// counters are back at 0 after each run.
TEST(SjabExecutorFuzz, EveryTagOnARealTree)
{
    // Prepares the first persons with groups, match records and notes, runs the fragment of each
    // row in three surroundings with privacy off and on, checks that the rows arrived at the
    // executor, and ends with random mixes.
    std::mt19937 rng(FuzzSeed());
    TempDir dir;
    const NageslachtBoom tree = MaakNageslachtBoom(dir.FilePath(QStringLiteral("Boom.stwf")), 60, rng());
    ASSERT_TRUE(tree.boom);
    Stamboom& boom = *tree.boom;
    // Groups, match records with value-adds, and a note with a protected part
    // and a folder macro on the first persons.
    for (std::uint32_t p = 1; p <= 6 && p <= tree.personen; ++p) {
        GROEP g;
        // Six persons give only three different names, "Groep <0>" to "Groep <2>", so names
        // repeat. The angle brackets are characters with a meaning in HTML output.
        g.SetNaam(boom.Tekstbestand(stwf::GroepTekst)->SetText(QStringLiteral("Groep <%1>").arg(p % 3), true));
        ASSERT_TRUE(boom.GroepToevoegen(g));
        // The group is added first, because the link needs its number.
        ASSERT_TRUE(boom.GroepKoppelingToevoegen(p, LinkSoortPersoon, g.Nummer()));
        MyHeritageMatch m(std::int32_t(p), 1);
        m.ZetMatchCount(std::int32_t(p));
        // Odd persons get a web address and even ones a script address, so the link tags meet both
        // kinds of text.
        m.ZetLinkText(std::int32_t(boom.Tekstbestand(stwf::MatchUrlPrefix)
                                       ->SetText(p % 2 ? QStringLiteral("https://m.example/?r=")
                                                       : QStringLiteral("javascript:alert(1)//"),
                                                 true)));
        ASSERT_TRUE(m.ZetRequestId("0123abcd"));
        ASSERT_TRUE(boom.MatchToevoegen(m, false));
        MyHeritageValueAdd add;
        add.matchType = 1 + std::int32_t(p % 2);
        add.category = std::int32_t(p);
        add.isAddition = std::int32_t(p % 2);
        ASSERT_TRUE(boom.ValueAddsVervangen(m, {add}, false));
        // r keeps the record as it was found and only the copy n is changed, since the write takes
        // the old and the new record.
        PERSOON_REC r = boom.Personenlijst().Find(p).value_or(PERSOON_REC());
        PERSOON_REC n = r;
        // The protected part holds another one, so filtering has to match the inner and outer ends
        // correctly.
        n.Persoon.Notitie = boom.Tekstbestand(stwf::Notitie)
                                ->SetText(QStringLiteral("a [*geheim [*dieper*]*] <img src=\"$MATERIAAL\\x.jpg\"> b"), true);
        // The flags differ between persons, with the colour on odd numbers and the error on person
        // 3 only, so that both states of each occur.
        n.Persoon.ZetVlag(PersoonVlag::KleurGebruiken, p % 2);
        n.Persoon.ZetVlag(PersoonVlag::OnlineGezocht, true);
        n.Persoon.ZetVlag(PersoonVlag::OnlineFout, p == 3);
        ASSERT_TRUE(boom.PersoonSchrijven(r, n, false));
    }
    const nsStirwenSettings::TPreferencesPrivacy saved = nsStirwenSettings::PreferencesPrivacy;
    const nsStirwenSettings::TPreferencesReportPath savedPath = nsStirwenSettings::PreferencesReportPath;
    TempDir report;
    // Points the report folder at a temporary one for the duration of the test; the path is given
    // with its closing slash.
    nsStirwenSettings::PreferencesReportPath.Report = report.Path() + u'/';
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    nsStirwenSettings::PreferencesPrivacy.PublishText = true;

    std::vector<QString> fragments;
    // Runs parallel to fragments: the same index gives the token whose row produced the text. Both
    // must be filled together.
    std::vector<std::int32_t> fragmentTokens;
    QString allText;
    for (const TagRow& row : StaticTagRows()) {
        // Ends and "_BRK" mean nothing alone. The ends are looked for below, and "_BRK" stands in
        // the "_LOOPBEGI" fragment.
        if (row.token <= 0 || (row.flags & TagFlag::EndsBlock) || row.token == TagToken::BRK) continue;
        fragments.push_back(RowFragment(row));
        fragmentTokens.push_back(row.token);
        allText += fragments.back();
    }
    // Every block end stands in the fragment of its opener.
    for (const TagRow& row : StaticTagRows())
        if (row.flags & TagFlag::EndsBlock) {
            // Fails when a block end is added to the table without a fragment that uses it.
            EXPECT_TRUE(allText.contains(QString::fromUtf16(row.name))) << QString::fromUtf16(row.name).toStdString();
        }

    // Goes further than the helper of the previous test: the text is also its own function source,
    // the function depth must return to 0, and the output may not hold the marker word checked
    // below.
    const auto run = [&](const QString& text, std::uint32_t start, bool privacy, int cancelAfter,
                         std::set<std::int32_t>* executed) {
        ExportResultaten job;
        CountingExecutor executor(tree.boom.get(), nullptr, SjabExecutor::Settings{});
        executor.job = &job;
        executor.cancelAfter = cancelAfter;
        QString source = text;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        Sjab sjab(tree.boom.get(), &job, &executor);
        sjab.ZetLoopBound(20);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        sjab.ZetFunctionInput(&in);
        nsStirwen::PrivacyScope entry(privacy);
        sjab.Run(in, out, tree.boom->GeefPersoon(start));
        EXPECT_EQ(sjab.Nesting(), 0);
        EXPECT_EQ(sjab.Depth(), 0);
        EXPECT_EQ(sjab.LoopDepth(), 0);
        EXPECT_EQ(sjab.FunctionDepth(), 0);
        EXPECT_EQ(executor.RelationDepth(), 0) << text.toStdString();
        EXPECT_FALSE(written.contains(QStringLiteral("NogNietKlaar"))) << text.toStdString();
        if (executed) executed->insert(executor.executed.begin(), executor.executed.end());
    };
    std::set<std::int32_t> executed;
    for (const QString& f : fragments)
        for (const bool privacy : {false, true}) {
            // Six runs per fragment: alone, in a partner loop and in a children loop, each with
            // privacy off and on.
            run(f, tree.stamvader, privacy, 0, &executed);
            run(QStringLiteral("_RELABEGI\n") + f + QStringLiteral("\n_RELAEND\n"), tree.stamvader, privacy, 0,
                &executed);
            // Starts at a random person, so the children loop sees different families, and also
            // persons for whom it may have nothing to loop over.
            run(QStringLiteral("_CHILBEGI\n") + f + QStringLiteral("\n_CHILEND\n"), 1 + rng() % tree.personen,
                privacy, 0, &executed);
            if (HasFailure()) return;
        }
    for (std::size_t i = 0; i < fragmentTokens.size(); ++i) {
        const SjabExecutor::Handler h = SjabExecutor::HandlerOf(fragmentTokens[i]);
        // Modifiers and the test words are the interpreter's; every other row reaches the executor.
        if (h == SjabExecutor::Handler::TestWord) continue;
        // An Empty handler alone is no excuse for a missing tag; only a row that is also a
        // modifier is left out.
        if (h == SjabExecutor::Handler::Empty && TagRowByToken(fragmentTokens[i])->kind == TagKind::Modifier) continue;
        EXPECT_TRUE(executed.count(fragmentTokens[i])) << fragments[i].toStdString();
    }
    for (int round = 0; round < 150 && !HasFailure(); ++round) {
        QString text;
        for (int i = int(rng() % 30); i > 0; --i) {
            text += fragments[rng() % fragments.size()];
            // Puts a break after about one fragment in eight, which can fall inside a loop or
            // outside one.
            if (rng() % 8 == 0) text += QStringLiteral("_BRK");
        }
        const std::uint32_t start = 1 + rng() % tree.personen;
        run(text, start, rng() % 2, rng() % 4 == 0 ? int(1 + rng() % 40) : 0, nullptr);
        // The mutated copy runs from the same person but without a cancel, so it is not cut short
        // by the counter.
        run(Mutate(text, rng), start, rng() % 2, 0, nullptr);
        if (HasFailure()) ADD_FAILURE() << "round " << round;
    }
    nsStirwenSettings::PreferencesPrivacy = saved;
    nsStirwenSettings::PreferencesReportPath = savedPath;
}

// The deepest "[&" nesting the depth bound lets through runs with the real
// executor on a thread with a 2 MiB stack.
TEST(SjabExecutorFuzz, TheDepthBoundFitsAWorkersStack)
{
    struct Job
    {
        QString text;
        Outcome outcome;
    };
    // Stays two below the bound, so the template must be accepted; the error count is checked for
    // that.
    const int deep = Sjab::kDefaultDepthBound - 2;
    // The first text nests brackets around one value, the second nests media loops to half that
    // number. They take different paths through the interpreter, so each gets its own thread.
    std::vector<Job> jobs = {
        {QString(deep, u'x').replace(u'x', QStringLiteral("[&")) + QStringLiteral("_NUMB(\"a;b\")") +
             QString(deep, u'x').replace(u'x', QStringLiteral("&]")), {}},
        {QString(deep / 2, u'x').replace(u'x', QStringLiteral("_PHOTBEGI\n")) + QStringLiteral("p\n") +
             QString(deep / 2, u'x').replace(u'x', QStringLiteral("_PHOTEND\n")), {}},
    };
    for (Job& job : jobs) {
        // std::thread offers no way to choose the stack size, hence the pthread calls.
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        ASSERT_EQ(pthread_attr_setstacksize(&attr, 2 * 1024 * 1024), 0);
        pthread_t thread;
        // A lambda without captures converts to the plain function pointer that pthread_create
        // wants, so the job travels through the void pointer.
        ASSERT_EQ(pthread_create(
                      &thread, &attr,
                      [](void* arg) -> void* {
                          Job& j = *static_cast<Job*>(arg);
                          std::mt19937 rng(1);
                          // One media item makes each nested loop run its body once. With two, the
                          // innermost body would run twice as often for every level, so ten levels
                          // would already mean 1024 times. The fixed seed keeps the other draws in
                          // RunOne the same each time.
                          j.outcome = RunOne(j.text, rng, 10, false, 1);
                          return nullptr;
                      },
                      &job),
                  0);
        // The join must come before the outcome is read, and before the job, which the thread uses
        // through a pointer, goes away.
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
        EXPECT_EQ(job.outcome.depth, 0);
        EXPECT_EQ(job.outcome.errors, 0) << job.outcome.written.left(300).toStdString();
    }
    // The value chosen at the innermost level has to come out through all the brackets unchanged
    // and without additions.
    EXPECT_EQ(jobs[0].outcome.written, QStringLiteral("a"));
}

} // namespace

// The control, dialog, progress and date tags from templates read from a file
// and from a text, with a worker whose question form answers at random (OK,
// cancel, numbers at the edges of 32 bits), on the generated tree; the trace is
// switched on and off by the templates. Dates of the tree's persons go through
// the date formats and "_DIFFDATE". Every run ends without a fault, the trace
// flag is put back, and the counters are back at 0.
namespace {

// Answers the interpreter's questions at random and swallows its messages. It draws from the
// test's own generator by reference, so the answers follow from the same seed, and the generator
// must outlive the worker.
class RandomWorker : public SjabExpServices
{
public:
    explicit RandomWorker(std::mt19937& rng) : m_rng(rng) {}
    std::int64_t steps = 0;
    void Log(const QString&) override {}
    void ShowError(const QString&) override {}
    void ShowInformation(const QString&) override {}
    bool AskQuestion(const QString&) override { return m_rng() % 2; }
    void SetProgressMax(std::int32_t) override {}
    void SetProgress(std::int32_t) override {}
    void StepProgress() override { ++steps; }
    // Reports success without touching the disk.
    bool WriteFile(const QString&, const QString&, std::uint32_t) override { return true; }
    bool ToonDialoog(DSet& dialog) override
    {
        // Only the first showing of a dialog fills in answers; later ones return true at once and
        // leave them as they are.
        if (dialog.Vlag) return true;
        dialog.Vlag = 1;
        static const std::int32_t kNumbers[] = {0, 1, -1, INT32_MIN, INT32_MAX, 3};
        for (std::int32_t i = 0; i < std::int32_t(dialog.Count()); ++i) {
            // Changes the dialog's own item in place, so the caller finds the answers in the
            // dialog it passed.
            auto& item = *const_cast<SjabDialog*>(static_cast<const SjabDialog*>(dialog.At(i)));
            item.Nummer = kNumbers[m_rng() % std::size(kNumbers)];
            // Characters that are special in HTML, in about one answer in three.
            if (m_rng() % 3 == 0) item.Waarde = QStringLiteral("<b>&\"");
        }
        // About one first showing in six ends as a cancel, after the answers have already been
        // written.
        return m_rng() % 6 != 0;
    }

private:
    std::mt19937& m_rng;
};

} // namespace

// Runs random templates on a generated tree, half of them read from a file and three in four with
// a worker that answers dialogs. It checks the counters after each run and, at the end, that
// enough templates passed the check.
TEST(SjabExecutorFuzz, ControlTagsFromFilesAndTexts)
{
    std::mt19937 rng(FuzzSeed());
    TempDir dir;
    const NageslachtBoom tree = MaakNageslachtBoom(dir.FilePath(QStringLiteral("Boom.stwf")), 40, rng());
    ASSERT_TRUE(tree.boom);
    nsStirwen::PrivacyScope unfiltered(false);
    int ran = 0;
    for (int round = 0; round < 300; ++round) {
        const QString text = RandomTemplate(rng);
        const QString templ = rng() % 2 ? text : Mutate(text, rng);
        const bool fromFile = rng() % 2;
        const QString path = dir.FilePath(QStringLiteral("t.qsj"));
        // The same file is overwritten each time. An unpaired surrogate has no UTF-8 form, so such
        // a template can read back differently from the text in memory.
        if (fromFile) WriteFileBytes(path, templ.toUtf8());
        // The string holds either the path or the template itself; the mode on the next line must
        // match it.
        QString source = fromFile ? path : templ;
        extendedFile in(source, fromFile ? extendedFile::IfNewer : extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile messages(written, extendedFile::TextMode);
        messages.Open("w");
        ExportResultaten job;
        SjabExecutor executor(tree.boom.get(), nullptr, SjabExecutor::Settings{});
        RandomWorker worker(rng);
        Sjab sjab(tree.boom.get(), &job, &executor);
        sjab.ZetLoopBound(1 + rng() % 50);
        sjab.ZetOutputExtension(rng() % 2 ? QStringLiteral("html") : QStringLiteral("txt"));
        if (rng() % 2) sjab.ZetFunctionInput(&in);
        // One run in four has no worker, so the dialog and progress tags also run with nobody to
        // answer.
        if (rng() % 4 != 0) sjab.ZetWorker(&worker);
        sjab.Run(in, messages, tree.boom->GeefPersoon(1 + rng() % tree.personen));
        // The trace switch is static and so shared by all interpreters; a template that turned it
        // on would otherwise affect the rounds and tests that follow.
        Sjab::ZetTrace(false);
        EXPECT_EQ(sjab.Nesting(), 0);
        EXPECT_EQ(sjab.Depth(), 0);
        EXPECT_EQ(sjab.LoopDepth(), 0);
        EXPECT_EQ(sjab.FunctionDepth(), 0);
        if (!written.contains(QStringLiteral("Afgebroken wegens fouten in het sjabloon"))) ++ran;
        if (HasFailure()) {
            // Prints the template along with the round, as it may be a mutated text that is hard
            // to rebuild by hand.
            ADD_FAILURE() << "round " << round << ": " << templ.toStdString();
            return;
        }
    }
    std::printf("%d of 300 runs passed the check\n", ran);
    // As in the first test, a floor on the number of accepted templates, so the run cannot pass on
    // refusals alone.
    EXPECT_GT(ran, 15);
}
