// The tag executor through Sjab::Run on a small tree: dispatch ("NogNietKlaar",
// block ends, test words, template functions), default lists, the text pipeline
// of stored texts (protected passages, folder macros and the files they name), the
// loop protocol (empty list, "_BRK", cancel), privacy of person reads, and the
// golden template of the interpreter with the real executor.

#include "media/Beelden.h"
#include "media/Memo.h"
#include "reports/SjabExecutor.h"
#include "reports/SjabMemoBron.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "support/TempDir.h"
#include "tags/TagTable.h"
#include "tags/TagTokenNumbers.h"
#include "tree/KleineBoom.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;

using namespace TagToken;

namespace {

// Media items named m1.jpg .. mn.jpg (no such files); a hook sees every item
// as the loop takes it.
class TestMediaList : public SjabMediaList
{
public:
    // Makes n items numbered from 1 in their names, so index 0 is m1.jpg. The hook may be empty.
    TestMediaList(std::int32_t n, std::function<void(std::int32_t)> hook) : m_hook(std::move(hook))
    {
        for (std::int32_t i = 0; i < n; ++i)
            m_items.push_back(std::make_unique<Memo>(nullptr, QStringLiteral("m%1.jpg").arg(i + 1), QString()));
    }
    std::int32_t Count() const override { return std::int32_t(m_items.size()); }
    // The hook runs before the item is handed out, so a test can act exactly between two passes of
    // a loop: with index 1 the first element has been written and the second has not. The list
    // keeps ownership of the Memo.
    Memo* Item(std::int32_t index) const override
    {
        if (m_hook) m_hook(index);
        return m_items[std::size_t(index)].get();
    }

private:
    std::vector<std::unique_ptr<Memo>> m_items;
    std::function<void(std::int32_t)> m_hook;
};

// Answers with photos items for the list of published photos and with an empty list for any other.
// asked counts the requests, so a test can see that a tag which needs no media does not cause one.
class TestMedia : public SjabMediaSource
{
public:
    std::int32_t photos = 0;
    std::int32_t asked = 0;
    // Handed to a list when that list is made, so a test sets it before the run reaches its media
    // tag.
    std::function<void(std::int32_t)> hook;
    std::unique_ptr<SjabMediaList> ListFor(const PERSOON&, SjabMediaLijst lijst) override
    {
        ++asked;
        return std::make_unique<TestMediaList>(lijst == SjabMediaLijst::FotosGepubliceerd ? photos : 0, hook);
    }
};

std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

// Works on process-wide settings for folders and privacy, so it saves them, puts its own values in
// place and restores them afterwards. The tests first store a person and load the tree, then call
// UseTree, then Run.
class SjabExecutorTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        mappen = nsStamboomSettings::Settings();
        privacy = nsStirwenSettings::PreferencesPrivacy;
        // The folder behind "$MATERIAAL" becomes an empty temporary one, and the aliases are
        // cleared, so no folder from the machine's own settings can take part in a test.
        nsStamboomSettings::Settings().Path = media.Path();
        for (QString& alias : nsStamboomSettings::Settings().Alias) alias.clear();
        job.outputFolder = out.Path();
    }
    void TearDown() override
    {
        // Both settings are shared by all tests in the process; leaving them would point later
        // tests to a temporary folder that has been removed.
        nsStamboomSettings::Settings() = mappen;
        nsStirwenSettings::PreferencesPrivacy = privacy;
        KleineBoom::TearDown();
    }

    // Person 1: Piet Jansen, a man, with a note.
    void Piet(const QString& note = QString(), std::uint8_t sex = GeslachtMan)
    {
        const std::uint32_t surname = Tekst(stwf::Achternaam, QStringLiteral("Jansen"));
        const std::uint32_t first = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
        // No note means number 0, so a person without a note has no text record for it and "_NOTE"
        // comes out empty.
        const std::uint32_t noteNumber = note.isEmpty() ? 0 : Tekst(stwf::Notitie, note);
        Persoon(1, sex, [&](PERSOON& p) {
            p.Achternaam = std::int32_t(surname);
            p.Voornamen = first;
            p.Notitie = noteNumber;
        });
        Laad();
    }

    // Runs the template for person 1 and keeps the result, the error count, the failure flag and
    // the output folder, since sjab is gone when the method returns. functions must be true for a
    // template that defines its own functions with "_FUNCBEGI".
    QString Run(const QString& templ, const QString& extension = QStringLiteral("txt"), bool functions = false)
    {
        QString source = templ;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile messages(written, extendedFile::TextMode);
        messages.Open("w");
        Sjab sjab(boom.get(), &job, &executor);
        sjab.ZetOutputExtension(extension);
        if (functions) sjab.ZetFunctionInput(&in);
        // Lets a media hook reach the run that is going on, for instance to ask for its output
        // folder. It is set back to null below, before sjab is destroyed, so that no hook is left
        // with a dangling pointer.
        current = &sjab;
        // Person reads follow filtered, which is false unless a test sets it, so the outcome does
        // not hang on the privacy preferences.
        nsStirwen::PrivacyScope unfiltered(filtered);
        result = sjab.Run(in, messages, boom->GeefPersoon(1));
        errors = sjab.ErrorCount();
        failed = sjab.Failed();
        outputFolder = sjab.OutputFolder();
        current = nullptr;
        return written;
    }

    TempDir media;
    TempDir out;
    ExportResultaten job;
    TestMedia photos;
    SjabExecutor::Settings settings;
    SjabExecutor executor{nullptr, &photos, settings};
    bool filtered = false;
    int result = -1;
    std::int32_t errors = -1;
    bool failed = false;
    QString outputFolder;
    Sjab* current = nullptr;
    nsStamboomSettings::TStamboomSettings mappen;
    nsStirwenSettings::TPreferencesPrivacy privacy;

    // Puts the executor on the tree as it is now. Call it again after the tree is loaded or
    // replaced, because the previous executor was built on the earlier pointer, and also to bring
    // in other settings.
    void UseTree(const SjabExecutor::Settings& s = {}) { executor = SjabExecutor(boom.get(), &photos, s); }
};

// Every row of the tag table has its behaviour: a block end ends its block, a
// modifier or header word is inert, an option word warns, and every other row
// runs a handler of its family. A row added to the table without one fails here.
TEST(SjabExecutorTable, EveryRowHasItsHandler)
{
    using H = SjabExecutor::Handler;
    // These lists are written out by hand and not derived from the table, so a row that changes
    // its behaviour by mistake does not change the expectation with it.
    const std::set<QString> headerWords = {u"_METAINFO"_s, u"_METAEND"_s,  u"_METAHOST"_s, u"_METAHOSTID"_s,
                                           u"_METAHOSTPW"_s, u"_SJABBEGI"_s, u"_SJABEND"_s, u"_SJABINC"_s};
    const std::set<QString> optionWords = {
        u"_SETDUPL"_s,  u"_DIALRADIO"_s, u"_DIALCHECK"_s, u"_DIALEDIT"_s,   u"_DIALNEDI"_s,  u"_DESCSUBN"_s,
        u"_DESCORDE"_s, u"_DESCROMA"_s,  u"_DESCGENE"_s,  u"_DESCBRAN"_s,   u"_SORTORDE"_s,  u"_SORTCASE"_s,
        u"_SORTNOCA"_s, u"_SORTNUM"_s,   u"_SORTDATE"_s,  u"_SORTTIME"_s,   u"_GROUP"_s,     u"_GROUPNAMES"_s,
        u"_PHOTNOPUB"_s, u"_MATNOPUB"_s, u"_DESC"_s,      u"_ASCE"_s,       u"_PERS"_s,      u"_FAMIFILE"_s,
        u"_FAMITREE"_s, u"_FAMI"_s};
    QStringList missing;
    for (const TagRow& row : StaticTagRows()) {
        if (row.token == 0) continue; // the empty row
        const QString name = QString::fromUtf16(row.name);
        SCOPED_TRACE(name.toStdString());
        const H h = SjabExecutor::HandlerOf(row.token);
        // Asked before the block flag, because these two words must go to the test-word handler
        // whatever flags their rows carry.
        if (row.token == ELSE || row.token == END) {
            EXPECT_EQ(h, H::TestWord);
        } else if (row.flags & TagFlag::EndsBlock) {
            EXPECT_EQ(h, H::BlockEnd);
        } else if (row.kind == TagKind::Modifier || headerWords.contains(name)) {
            EXPECT_EQ(h, H::Empty);
        } else if (optionWords.contains(name)) {
            EXPECT_EQ(h, H::OptionWord);
        } else if (h == H::Missing || h == H::NoRow || h == H::Empty || h == H::BlockEnd || h == H::OptionWord) {
            // Names are gathered instead of failing at the first, so that one run shows every row
            // that lacks a handler.
            missing << name;
        }
    }
    // Every tag of the table is carried out.
    const QStringList expected;
    EXPECT_EQ(missing, expected) << "rows without behaviour: " << missing.join(u' ').toStdString();
}

// An option word used as a tag writes nothing and warns once per tag and run.
TEST_F(SjabExecutorTest, OptionWordsUsedAsTagsWarnOncePerRun)
{
    Piet();
    UseTree();
    for (const char16_t* name : {u"_SETDUPL", u"_DIALRADIO", u"_SORTNUM", u"_GROUPNAMES", u"_PHOTNOPUB",
                                 u"_MATNOPUB", u"_DESCBRAN", u"_DESC", u"_FAMI", u"_FAMIFILE"}) {
        const QString tag = QString::fromUtf16(name);
        SCOPED_TRACE(tag.toStdString());
        // The tag stands in the template twice while the warning may come once. A new Run has a
        // new Sjab, so the warning is due again for the next name.
        QString written = Run(u"a "_s + tag + u" b "_s + tag + u" c"_s);
        const QString warning = tag + u" is alleen als parameter te gebruiken, op regel 1 van \n"_s;
        EXPECT_EQ(written.count(warning), 1) << written.toStdString();
        // With the warning taken out, the two blanks around each tag remain, which shows that the
        // tag itself wrote nothing.
        EXPECT_EQ(written.remove(warning), u"a  b  c"_s);
        EXPECT_FALSE(written.contains(u"NogNietKlaar"_s));
        EXPECT_EQ(errors, 0);
    }
}

// A tag that reaches the executor directly: a token no row carries, a block
// end, a test word.
TEST_F(SjabExecutorTest, DirectCallsByToken)
{
    UseTree();
    struct Case
    {
        std::int32_t token;
        int result;
        QString written;
    };
    // Tokens without a row, 0 included, write the marker text and return 0. A block end that
    // arrives on its own returns 0 and writes nothing. The test words return -1, also without
    // output.
    const Case cases[] = {
        {563, 0, QStringLiteral("NogNietKlaar")},  {600, 0, QStringLiteral("NogNietKlaar")},
        {100000, 0, QStringLiteral("NogNietKlaar")}, {0, 0, QStringLiteral("NogNietKlaar")},
        {PHOTEND, 0, QString()}, {FACTEND, 0, QString()}, {AndClose, 0, QString()}, {LOOPEND, 0, QString()},
        {BEGI, -1, QString()},   {ELSE, -1, QString()},   {END, -1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        QString source, written, messages;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        extendedFile w(written, extendedFile::TextMode);
        w.Open("w");
        extendedFile m(messages, extendedFile::TextMode);
        m.Open("w");
        Sjab sjab(boom.get(), &job, &executor);
        // Run normally supplies the stream for messages. ExecuteTag is called directly here, so it
        // is set by hand, and the test can check that nothing is written to it.
        sjab.ZetMessages(&m);
        TagValue value;
        ParmArray parms;
        std::int32_t count = 0;
        environment env;
        PersoonData person;
        const int r = sjab.ExecuteTag({in, w, value, c.token, 0, &person, env, count, parms, 0, 1});
        w.Close();
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(written, c.written);
        EXPECT_TRUE(value.text.isEmpty());
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(sjab.ErrorCount(), 0);
    }
}

TEST_F(SjabExecutorTest, BlockEndsAndTestWordsThroughARun)
{
    Piet();
    UseTree();
    // The surname fills the first all-of level. The second level has an empty prefix and vanishes,
    // which leaves its two dashes side by side. The test on "_SURN" holds, so the part after
    // "_ELSE" is skipped.
    EXPECT_EQ(Run(QStringLiteral("[&_SURN&]-[&_NAMEPREF&]-_SURN?_BEGI\nja\n_ELSE\nnee\n_END\n.")),
              QStringLiteral("Jansen--ja\n."));
    EXPECT_EQ(errors, 0);
}

TEST_F(SjabExecutorTest, DefaultListsAndTheirModes)
{
    struct Case
    {
        std::uint8_t sex;
        QString templ;
        QString written;
    };
    // A list gives the texts for man, woman and unknown, in that order; without one "_SEX" uses M,
    // V and ?. "_RELATYPE" writes "huwelijk" as a tag but has no value in a test unless the
    // template gives a list, so the bare test answers "nee" and the one with "x;y" answers "ja".
    const Case cases[] = {
        {GeslachtMan, QStringLiteral("_SEX"), QStringLiteral("M")},
        {GeslachtVrouw, QStringLiteral("_SEX"), QStringLiteral("V")},
        {GeslachtOnbekend, QStringLiteral("_SEX"), QStringLiteral("?")},
        {GeslachtOnbekend, QStringLiteral("_SEX(\"man;vrouw;onbekend\")"), QStringLiteral("onbekend")},
        // "_SEX" keeps its list inside a test, "_RELATYPE" does not.
        {GeslachtMan, QStringLiteral("[?_SEX=M?]?_BEGI\nja\n_ELSE\nnee\n_END\n"), QStringLiteral("ja\n")},
        {GeslachtVrouw, QStringLiteral("[?_SEX=M?]?_BEGI\nja\n_ELSE\nnee\n_END\n"), QStringLiteral("nee\n")},
        {GeslachtMan, QStringLiteral("_RELATYPE"), QStringLiteral("huwelijk")},
        {GeslachtMan, QStringLiteral("[?_RELATYPE?]?_BEGI\nja\n_ELSE\nnee\n_END\n"), QStringLiteral("nee\n")},
        {GeslachtMan, QStringLiteral("[?_RELATYPE(\"x;y\")?]?_BEGI\nja\n_ELSE\nnee\n_END\n"), QStringLiteral("ja\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ.toStdString());
        // Person 1 is stored again with another sex in each case, so each case starts from a new
        // tree. The folder is set again after it.
        Open();
        nsStamboomSettings::Settings().Path = media.Path();
        Piet(QString(), c.sex);
        UseTree();
        EXPECT_EQ(Run(c.templ), c.written);
        EXPECT_EQ(errors, 0);
    }
}

TEST_F(SjabExecutorTest, KindParameterIsTakenOnlyWhenItIsAToken)
{
    QString source, written;
    extendedFile in(source, extendedFile::TextMode);
    extendedFile w(written, extendedFile::TextMode);
    TagValue value;
    environment env;
    struct Case
    {
        std::vector<Parm> given;
        std::int32_t taken;
        std::vector<QString> left;
    };
    Parm marr, list, other, number;
    marr.ZetTag(MARR, 1);
    list.SetText(QStringLiteral("a;b"), 0);
    other.ZetTag(REGI, 2);
    number.type = Parm::Number;
    number.value = 7;
    // The kind is looked for in the first place only. When it is taken, the others move up one
    // place and the count drops: of MARR, REGI and a list, REGI and the list are left. A tag in
    // the second place stays where it is, and a text, a number or an empty list gives 0 and
    // changes nothing.
    const Case cases[] = {
        {{marr, list}, MARR, {QStringLiteral("a;b")}},
        {{marr, other, list}, MARR, {QString(), QStringLiteral("a;b")}},
        {{list, marr}, 0, {QStringLiteral("a;b"), QString()}},
        {{number}, 0, {QString()}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        ParmArray parms;
        std::int32_t count = std::int32_t(c.given.size());
        for (std::size_t i = 0; i < c.given.size(); ++i) parms[i] = c.given[i];
        const SjabTagExecutor::Call call{in, w, value, SEX, 0, nullptr, env, count, parms, 0, 1};
        // The call holds count and parms by reference, so the shift shows in the local variables
        // checked below.
        EXPECT_EQ(SjabExecutor::TakeKindParameter(call), c.taken);
        ASSERT_EQ(count, std::int32_t(c.left.size()));
        for (std::size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(parms[i].text, c.left[i]);
        if (c.taken) {
            EXPECT_EQ(parms[std::size_t(count)].type, Parm::None); // the freed place is empty
            if (count > 0 && c.given[1].type == Parm::Tag) {
                EXPECT_EQ(parms[0].token, REGI);
            }
        }
    }
}

TEST_F(SjabExecutorTest, ProtectedTextOnAndOff)
{
    struct Case
    {
        QString note;
        bool show;
        QString note_;
        QString secret;
    };
    // With showing off, a protected passage goes together with its marks, and the blanks on both
    // sides stay, hence "een  twee". Passages can be nested: the outer one takes everything up to
    // its own end, so " d" does not survive. With showing on, "_NOTE" drops just the marks and
    // "_NOTESECRET" keeps them.
    const Case cases[] = {
        {QStringLiteral("een [*geheim*] twee"), false, QStringLiteral("een  twee"), QStringLiteral("een  twee")},
        {QStringLiteral("een [*geheim*] twee"), true, QStringLiteral("een geheim twee"),
         QStringLiteral("een [*geheim*] twee")},
        {QStringLiteral("a [*b [*c*] d*] e"), false, QStringLiteral("a  e"), QStringLiteral("a  e")},
        {QStringLiteral("a [*b [*c*] d*] e"), true, QStringLiteral("a b c d e"), QStringLiteral("a [*b [*c*] d*] e")},
        {QStringLiteral("zonder"), true, QStringLiteral("zonder"), QStringLiteral("zonder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.toStdString() + (c.show ? " on" : " off"));
        Open();
        Piet(c.note);
        SjabExecutor::Settings s;
        s.showProtected = c.show;
        UseTree(s);
        // The note has a value in every case, so the tag joined to it with "|" is skipped. The
        // result is that of "_NOTE" alone.
        EXPECT_EQ(Run(QStringLiteral("_NOTE|_NOTESECRET")), c.note_);
        EXPECT_EQ(Run(QStringLiteral("_NOTESECRET")), c.secret);
    }
}

TEST_F(SjabExecutorTest, MaterialNoteCopiesItsImageOncePerRun)
{
    media.Write(QStringLiteral("a.jpg"), QByteArray("JPEG-a"));
    Piet(QStringLiteral("<NT><img src=\"$MATERIAALa.jpg\"></NT>"));
    // The mark for a folder not yet chosen makes the run pick one itself, below the output folder.
    // The expectations at the end check that it lies there.
    job.folderMarker = ExportResultaten::kFolderUndecided; // a fresh output folder for the run
    photos.photos = 2;     // two pages with the same note
    QString folder;
    bool copiedByFirst = false;
    photos.hook = [&](std::int32_t i) {
        // Index 1 is the second photo. At that moment the first page has been written and its
        // image copied.
        if (i != 1) return;
        // Between the pages the copy is taken away: the second page must not copy again.
        folder = current ? current->OutputFolder() : QString();
        // Remembered here, because the copy is removed on the next line and could not be seen
        // after the run.
        copiedByFirst = ReadFileBytes(QDir(folder).filePath(QStringLiteral("a.jpg"))) == QByteArray("JPEG-a");
        QFile::remove(QDir(folder).filePath(QStringLiteral("a.jpg")));
    };
    UseTree();
    EXPECT_EQ(Run(QStringLiteral("_PHOTBEGI\n<p>_NOTE</p>\n_PHOTEND\n"), QStringLiteral("html")),
              QStringLiteral("<p><img src=\"a.jpg\"></p>\n<p><img src=\"a.jpg\"></p>\n"));
    EXPECT_TRUE(copiedByFirst);
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(out.Path()));
    // The second page has the same link but does not bring the file back: a file copied once in a
    // run is not copied again, even when it has gone missing.
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("a.jpg"))));
    EXPECT_EQ(ReadFileBytes(media.FilePath(QStringLiteral("a.jpg"))), QByteArray("JPEG-a"));
}

TEST_F(SjabExecutorTest, HostileMacroPathsCopyNothing)
{
    TempDir outside;
    outside.Write(QStringLiteral("secret.txt"), QByteArray("outside"));
    media.Write(QStringLiteral("sub/b.jpg"), QByteArray("b"));
    media.Write(QStringLiteral("c.jpg"), QByteArray("c"));
    media.MakeDir(QStringLiteral("map.jpg"));
    // Three links are needed: one to a file outside the material folder, one to a file inside it,
    // and one to a folder outside. Where links cannot be made, the cases below have nothing to
    // test, so the test stops here.
    ASSERT_TRUE(QFile::link(outside.FilePath(QStringLiteral("secret.txt")), media.FilePath(QStringLiteral("out.jpg"))));
    ASSERT_TRUE(QFile::link(media.FilePath(QStringLiteral("c.jpg")), media.FilePath(QStringLiteral("in.jpg"))));
    ASSERT_TRUE(QFile::link(outside.Path(), media.FilePath(QStringLiteral("dir"))));
    struct Case
    {
        QString name;
        QString copiedAs; // empty: nothing is copied
        QByteArray bytes;
    };
    // A name is accepted when it leads to an existing file that lies inside the folder once links
    // are followed, and contains no "..", no root and no drive letter. Both kinds of slash
    // separate folders. The copy gets the bare name of the file it really is: "sub/b.jpg" becomes
    // b.jpg, and the link in.jpg becomes c.jpg.
    const Case cases[] = {
        {QStringLiteral("../x/secret.txt"), {}, {}},
        {QStringLiteral("sub/../../secret.txt"), {}, {}},
        {QStringLiteral("sub\\..\\c.jpg"), {}, {}}, // ".." is refused even when it would stay inside
        {QStringLiteral("out.jpg"), {}, {}},        // a link that leads out
        {QStringLiteral("dir/secret.txt"), {}, {}}, // through a linked folder
        {QStringLiteral("/etc/passwd"), {}, {}},
        {QStringLiteral("C:secret.txt"), {}, {}},
        {QStringLiteral("map.jpg"), {}, {}},        // a folder
        {QStringLiteral("missing.jpg"), {}, {}},
        {QStringLiteral("sub/b.jpg"), QStringLiteral("b.jpg"), QByteArray("b")},
        {QStringLiteral("sub\\b.jpg"), QStringLiteral("b.jpg"), QByteArray("b")},
        {QStringLiteral("in.jpg"), QStringLiteral("c.jpg"), QByteArray("c")}, // a link inside the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TempDir target;
        SjabExecutor e(nullptr, nullptr, settings);
        e.CopyReferencedFiles(QStringLiteral("<img src=\"$MATERIAAL") + c.name + QStringLiteral("\">"), target.Path());
        // System entries are listed too, so that a copied link without a target would show up
        // instead of being left out.
        const QStringList present = QDir(target.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        if (c.copiedAs.isEmpty()) {
            EXPECT_TRUE(present.isEmpty()) << present.join(u',').toStdString();
        } else {
            EXPECT_EQ(present, QStringList{c.copiedAs});
            EXPECT_EQ(ReadFileBytes(QDir(target.Path()).filePath(c.copiedAs)), c.bytes);
        }
    }
    EXPECT_EQ(ReadFileBytes(outside.FilePath(QStringLiteral("secret.txt"))), QByteArray("outside"));
}

TEST_F(SjabExecutorTest, FolderAliasesAndMissingQuote)
{
    TempDir alias;
    alias.Write(QStringLiteral("d.pdf"), QByteArray("d"));
    media.Write(QStringLiteral("a.jpg"), QByteArray("a"));
    // The number in the macro is one higher than the index: "$STIRWEN3" reads Alias[2].
    // "$STIRWEN1" belongs to Alias[0], which SetUp has emptied, so x.jpg has no folder to come
    // from.
    nsStamboomSettings::Settings().Alias[2] = alias.Path();
    TempDir target;
    // A file with the same name is already in the target, with other bytes. It must keep them:
    // copying does not overwrite.
    WriteFileBytes(QDir(target.Path()).filePath(QStringLiteral("a.jpg")), QByteArray("kept"));
    SjabExecutor e(nullptr, nullptr, settings);
    // A file name runs from the macro to the next quote, so this one text names several files. The
    // last macro has no quote behind it, so its name has no end and nothing is copied for it.
    e.CopyReferencedFiles(QStringLiteral("$STIRWEN3d.pdf\" en $MATERIAALa.jpg\" en $STIRWEN1x.jpg\" $MATERIAALc.jpg"),
                          target.Path());
    EXPECT_EQ(ReadFileBytes(QDir(target.Path()).filePath(QStringLiteral("d.pdf"))), QByteArray("d"));
    EXPECT_EQ(ReadFileBytes(QDir(target.Path()).filePath(QStringLiteral("a.jpg"))), QByteArray("kept"));
    EXPECT_EQ(QDir(target.Path()).entryList(QDir::Files).size(), 2);
}

TEST_F(SjabExecutorTest, LoopProtocol)
{
    Piet();
    struct Case
    {
        std::int32_t photos;
        QString templ;
        QString written;
    };
    // Shows the counters in each pass. "_FIRS" and "_LAST" pick from a list of two texts, the
    // first one empty, so F and L appear only where they apply. With a single photo both do, which
    // gives "FL".
    const QString numbered = QStringLiteral("voor\n_PHOTBEGI\n<_NUMB/_AMOU/_FIRS(\";F\")_LAST(\";L\")>\n_PHOTEND\nna");
    // An empty list leaves out the whole block with its line breaks. In the nested case the inner
    // loop stops at 3 after writing it, the bar is written, and the outer loop goes round again
    // with a new count from 1, until its own "_BRK" in round 2.
    const Case cases[] = {
        {0, numbered, QStringLiteral("voor\nna")},
        {1, numbered, QStringLiteral("voor\n<1//FL>\nna")},
        {3, numbered, QStringLiteral("voor\n<1//F>\n<2//>\n<3//L>\nna")},
        // "_BRK" in the third element ends this loop; the enclosing one goes on.
        {5,
         QStringLiteral("_LOOPBEGI\n_PHOTBEGI\n<_NUMB>[?_NUMB=3?]?_BEGI\n_BRK\n_END\n_PHOTEND\n"
                        "|[?_NUMB=2?]?_BEGI\n_BRK\n_END\n_LOOPEND\nna"),
         QStringLiteral("<1><2><3>|<1><2><3>|na")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ.toStdString());
        photos.photos = c.photos;
        photos.asked = 0;
        UseTree();
        EXPECT_EQ(Run(c.templ), c.written);
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(result, 1);
        // At least one and not exactly one, since the nested template reaches the photo loop
        // twice.
        EXPECT_GE(photos.asked, 1);
    }
}

TEST_F(SjabExecutorTest, CancelDuringALoopWritesNothingMore)
{
    Piet();
    photos.photos = 4;
    photos.hook = [&](std::int32_t i) {
        // The cancel arrives while the second item is being fetched. The page of that item must
        // not be written any more, so "<1>" is the only line and "na" does not follow.
        if (i == 1) job.cancel = 1;
    };
    UseTree();
    EXPECT_EQ(Run(QStringLiteral("_PHOTBEGI\n<_NUMB>\n_PHOTEND\nna _SURN")), QStringLiteral("<1>\n"));
    // A cancel ends the run as failed, so a caller can tell the short text from a complete report.
    EXPECT_TRUE(failed);
}

// A report run's own media source: two photos whose names give one export
// name are written as two files; a second page finds them in place.
TEST_F(SjabExecutorTest, CollidingPhotosOfAReportRunBecomeTwoFiles)
{
    Piet();
    const struct
    {
        std::int32_t nummer;
        const char* naam;
        QByteArray bytes;
    } fotos[] = {{1, "Album (1).jpg", beelden::Jpeg(3, 2)}, {2, "Album [1].jpg", beelden::Jpeg(2, 3)}};
    // Stores both files in the material folder and links them to person 1, with Volgorde giving
    // the order. The images have different sizes, 3 by 2 and 2 by 3, so their bytes show which
    // photo landed in which file.
    for (const auto& f : fotos) {
        media.Write(QString::fromLatin1(f.naam), f.bytes);
        ARCHIVE a(f.nummer);
        a.Pad = Tekst(stwf::MateriaalTekst, QString::fromLatin1(f.naam));
        a.Mediasoort = MediaAfbeelding;
        a.ZetPubliceren(true);
        ARCHIVE_KOPPELING k;
        k.Volgorde = f.nummer;
        k.Vlaggen = 1;
        ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, a, k));
    }
    // One executor and one job serve both pages, each page with its own Sjab. The names given out
    // on the first page must therefore hold on the second.
    SjabExecutor run(boom.get(), std::make_unique<SjabMemoBron>(boom.get()));
    for (int pagina = 0; pagina < 2; ++pagina) {
        QString source = QStringLiteral("_PHOTBEGI\n<_PHOT>\n_PHOTEND\n|_MAT|");
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile messages(written, extendedFile::TextMode);
        messages.Open("w");
        Sjab sjab(boom.get(), &job, &run);
        nsStirwen::PrivacyScope unfiltered(false);
        EXPECT_EQ(sjab.Run(in, messages, boom->GeefPersoon(1)), 1);
        // Small letters, with blanks and brackets turned into underscores, make "album__1_.jpg" of
        // both names. The second photo gets "_2" before the extension, giving "album__1__2.jpg".
        // "_MAT" behind the loop names the first photo again.
        EXPECT_EQ(written, QStringLiteral("<album__1_.jpg>\n<album__1__2.jpg>\n|album__1_.jpg|"));
        const QDir map(sjab.OutputFolder());
        // Still two files after the second page; numbering the names afresh would have added more.
        EXPECT_EQ(map.entryList(QDir::Files), (QStringList{QStringLiteral("album__1_.jpg"), QStringLiteral("album__1__2.jpg")}));
        EXPECT_EQ(ReadFileBytes(map.filePath(QStringLiteral("album__1_.jpg"))), fotos[0].bytes);
        EXPECT_EQ(ReadFileBytes(map.filePath(QStringLiteral("album__1__2.jpg"))), fotos[1].bytes);
    }
}

TEST_F(SjabExecutorTest, MediaListIsMadeOnlyWhenAMediaTagAsks)
{
    Piet();
    photos.photos = 2;
    UseTree();
    EXPECT_EQ(Run(QStringLiteral("_SURN _NAME _SEX _NOTE")), QStringLiteral("Jansen Piet M "));
    // None of the four tags needs media, so the source is not asked, although it has two photos to
    // offer.
    EXPECT_EQ(photos.asked, 0);
    Run(QStringLiteral("_PHOTBEGI\nx\n_PHOTEND\n_MATBEGI\ny\n_MATEND\n"));
    // One request for each of the two blocks. The second is asked for as well, although its list
    // turns out to be empty.
    EXPECT_EQ(photos.asked, 2);
}

TEST_F(SjabExecutorTest, PersonReadsGoThroughThePrivacyFilter)
{
    Persoon(1, GeslachtMan, [&](PERSOON& p) {
        p.Achternaam = std::int32_t(Tekst(stwf::Achternaam, QStringLiteral("Jansen")));
        p.Voornamen = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
        p.GeboorteDatum = Datum(1, 1, 2000);
    });
    Laad();
    // A reference to the process-wide preferences, so the changes in the loop take effect at once;
    // TearDown puts the old values back. With 100 years after birth, a person born in 2000 is
    // protected until 2100.
    auto& p = nsStirwenSettings::PreferencesPrivacy;
    p.Active = true;
    p.YearsAfterBirth = 100;
    p.YearsAfterDeath = 0;
    p.YearsAfterRelation = 75;
    struct Case
    {
        bool filter;
        bool nothing, name, text;
        QString written;
    };
    // Without the filter PublishNothing has no effect. With it, publishing text puts the indicator
    // in place of the surname and leaves the first name empty, publishing the name keeps both, and
    // publishing nothing empties them and turns the sex into "?".
    const Case cases[] = {
        {false, true, false, false, QStringLiteral("Jansen/Piet/M")},
        {true, false, false, true, QStringLiteral("Verborgen//M")},
        {true, false, true, false, QStringLiteral("Jansen/Piet/M")},
        {true, true, false, false, QStringLiteral("//?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        p.PublishNothing = c.nothing;
        p.PublishName = c.name;
        p.PublishText = c.text;
        SjabExecutor::Settings s;
        s.privacyIndicator = QStringLiteral("Verborgen");
        UseTree(s);
        // Read by Run when it makes its PrivacyScope, so it has to be set before the call.
        filtered = c.filter;
        EXPECT_EQ(Run(QStringLiteral("_SURN/_NAME/_SEX")), c.written);
    }
}

TEST_F(SjabExecutorTest, TemplateFunctionOutputIsEscapedOnce)
{
    const std::uint32_t surname = Tekst(stwf::Achternaam, QStringLiteral("A & B"));
    Persoon(1, GeslachtMan, [&](PERSOON& p) { p.Achternaam = std::int32_t(surname); });
    Laad();
    UseTree();
    // The text of f is escaped while f runs. Putting it into the page must not escape it again, or
    // "&amp;" would become "&amp;amp;". The angle brackets belong to the template itself and stay
    // as they are.
    EXPECT_EQ(Run(QStringLiteral("_FUNCBEGI(f)\n<_SURN>_FUNCEND\n[f] _SURN"), QStringLiteral("html"), true),
              QStringLiteral("[<A &amp; B>] A &amp; B"));
    EXPECT_EQ(errors, 0);
}

TEST(SjabExecutorTests, EvaluateTest)
{
    struct Case
    {
        const char* text;
        int holds;
    };
    // Blank text is false and text without an operator is true. Blanks around an operand do not
    // count, an empty operand equals 0, and capitals matter. Two numbers compare by value, so 9 is
    // not above 18, while texts compare by character: "a10" comes before "a9". An unknown second
    // operator makes the whole test false, and an unclosed "[&" is ordinary text.
    const Case cases[] = {
        {"", 0},
        {"  ", 0},
        {"abc", 1},
        {"3[&=&]3", 1},
        {"3[&=&]4", 0},
        {"3[&!&]4", 1},
        {"10[&>&]9", 1},
        {"a10[&>&]a9", 0},
        {"3[&<=&]3", 1},
        {"4[&>=&]5", 0},
        {"x[&==&]x", 1},
        {"x[&!=&]x", 0},
        {"[&=&]0", 1},
        {" M [&=&] M ", 1},
        {"M[&=&]m", 0},
        {"1[&=&]1[&x&]", 0},
        {"5[&", 1},
        // Digit strings of any length are numbers; a negative number or a text
        // that starts with digits is a text.
        {"100000000000000000000[&>&]9", 1},
        {"99999999999999999999[&<&]100000000000000000000", 1},
        {"0007[&=&]7", 1},
        {"+7[&=&]7", 1},
        {"[&<&]100000000000000000000", 1},
        {"-3[&<&]2", 1},
        {"12abc[&>&]9", 0},
        {"21[&>&]18", 1},
        {"9[&>&]18", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SjabExecutor::EvaluateTest(QString::fromUtf8(c.text)), c.holds);
    }
}

TEST_F(SjabExecutorTest, GoldenTemplate)
{
    const std::uint32_t surname = Tekst(stwf::Achternaam, QStringLiteral("Jansen"));
    const std::uint32_t first = Tekst(stwf::Voornaam, QStringLiteral("Piet"));
    const std::uint32_t call = Tekst(stwf::Voornaam, QStringLiteral("Pietje"));
    // Besides the first name Piet this person has a Roepnaam, Pietje, and the expected heading
    // shows that "_NAME" prefers it.
    Persoon(1, GeslachtOnbekend, [&](PERSOON& p) {
        p.Achternaam = std::int32_t(surname);
        p.Voornamen = first;
        p.Roepnaam = call;
    });
    Laad();
    UseTree();
    const QString templ = QStringLiteral(":. a report of one person\n"
                                         "<h1>_NAMEPREF|_SURN, _NAME</h1>\n"
                                         "_SEX(\"man;vrouw;onbekend\")|_NAME\n"
                                         "[&(_NAMEPREF) &]_CODE|-\n"
                                         "_NAME?_BEGI\n"
                                         "  met naam\n"
                                         "_ELSE\n"
                                         "  zonder naam\n"
                                         "_END\n"
                                         "_LOOPBEGI\n"
                                         "<li>ronde _NUMB</li>\n"
                                         "[?_NUMB=3?]?_BEGI\n"
                                         "_BRK\n"
                                         "_END\n"
                                         "_LOOPEND\n"
                                         "einde _SURN._UPPE.\n");
    // The comment line leaves no trace. The empty prefix gives way to the surname, while the
    // filled "_SEX" skips the "_NAME" behind its bar. "_CODE" is empty here, so the dash stands in
    // for it. Indents before "met naam" are dropped, the loop stops after writing round 3, and
    // "_UPPE" turns the surname into capitals without taking the full stop that follows.
    EXPECT_EQ(Run(templ, QStringLiteral("html")), QStringLiteral("<h1>Jansen, Pietje</h1>\n"
                                                                 "onbekend\n"
                                                                 "-\n"
                                                                 "met naam\n"
                                                                 "<li>ronde 1</li>\n<li>ronde 2</li>\n<li>ronde 3</li>\n"
                                                                 "einde JANSEN.\n"));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(errors, 0);
}

} // namespace
