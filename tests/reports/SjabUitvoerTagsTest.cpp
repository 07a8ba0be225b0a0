// The output-file tags with the real executor on a small family (Jan and Anna,
// their children Kees and Lies): folders, patterns and modes, write blocks,
// per-person pages and the list file of "_SJABFOR", copied files, and the
// containment of every file a run writes: inside the report output folder, links
// never followed out of it. Runs without a worker (Sjab::Run) and through the
// report worker (SjabExp, with the user's answers given by the test).

#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"

#include "SjabExpSupport.h"
#include "StamboomGeneratorFixture.h"

#include "base/nsStirwen.h"
#include "platform/FileSystem.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "support/TempDir.h"
#include "tree/KleineBoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The numbers are the record keys of the persons and come back in the output as _CODEINTE: Jan is
// 1, so the default link pattern gives "visser_jan_1.html". Mien is the fifth person, linked to
// Lies as partner and given no parents.
enum : std::uint32_t
{
    Jan = 1,
    Anna,
    Kees,
    Lies,
    Mien
};

// Two ways to run a template share one tree and one job. Run calls Sjab directly and returns the
// written text with the messages mixed in; RunJob goes through SjabExp and returns a status, with
// the messages in venster. The job lives for the whole test, so what one run leaves in it is there
// at the next.
class SjabUitvoerTagsTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // The preferences are global to the process. Both structures are saved whole before the
        // changes below, so that TearDown can put them back and later tests see the values they
        // had.
        reportPath = nsStirwenSettings::PreferencesReportPath;
        reportText = nsStirwenSettings::PreferencesReportText;
        nsStirwenSettings::PreferencesReportText.DescendentsGeneration = false;
        nsStirwenSettings::PreferencesReportText.DescendentsBranch = false;
        // The folder is given with its closing slash. The _FILEPATH test compares the tag's value
        // with exactly this text, slash included.
        nsStirwenSettings::PreferencesReportPath.Report = report.Path() + u'/';
        const struct
        {
            std::uint32_t nummer;
            std::uint8_t geslacht;
            const char* voornaam;
            const char* achternaam;
        } persons[] = {{Jan, GeslachtMan, "Jan", "Visser"},
                       {Anna, GeslachtVrouw, "Anna", "Bakker"},
                       {Kees, GeslachtMan, "Kees", "Visser"},
                       {Lies, GeslachtVrouw, "Lies", "Visser"},
                       {Mien, GeslachtVrouw, "Mien", "Mulder"}};
        // The names are stored as texts first; the person record then refers to them by the
        // numbers that Tekst returned. All this comes before Laad, while the relations below are
        // added after it.
        for (const auto& p : persons) {
            const std::uint32_t first = Tekst(stwf::Voornaam, QString::fromUtf8(p.voornaam));
            const std::uint32_t last = Tekst(stwf::Achternaam, QString::fromUtf8(p.achternaam));
            Persoon(p.nummer, p.geslacht, [&](PERSOON& r) {
                r.Voornamen = first;
                r.Achternaam = std::int32_t(last);
            });
        }
        Laad();
        for (std::uint32_t child : {Kees, Lies}) {
            Ouder(child, Jan);
            Ouder(child, Anna);
        }
        // The two partner links serve the page tests: in a selection of women Anna's partner Jan
        // falls outside and Lies's partner Mien inside, so both answers of "_LINK?" occur.
        Link(Jan, Anna, RelatiePartner);
        Link(Lies, Mien, RelatiePartner);
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesReportPath = reportPath;
        nsStirwenSettings::PreferencesReportText = reportText;
        KleineBoom::TearDown();
    }

    // A run without a worker; answers what it wrote, messages included.
    QString Run(const QString& templ, std::uint32_t start = Jan)
    {
        // extendedFile works on the string it is given, so the const template is copied first. In
        // the same way "written" fills up while the run writes to "out", and must outlive it.
        QString source = templ;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString written;
        extendedFile out(written, extendedFile::TextMode);
        out.Open("w");
        // The null pointer stands in the worker's place. Questions to the user cannot be asked in
        // such a run, so whatever needs consent is refused with a message.
        SjabExecutor executor(boom.get(), nullptr, SjabExecutor::Settings{});
        Sjab sjab(boom.get(), &job, &executor);
        // The run starts with html as its extension, which is where the end of "visser_jan_1.html"
        // comes from. A template can change it with _FILEMODE.
        sjab.ZetOutputExtension(QStringLiteral("html"));
        // The object must stay alive during the run, because the privacy setting holds for its
        // scope. RunJob needs another way, since its report runs in a different thread.
        nsStirwen::PrivacyScope entry(false);
        sjab.Run(in, out, boom->GeefPersoon(start));
        // Both counts are copied into the fixture because sjab is gone once this method returns.
        errors = sjab.ErrorCount();
        indexWritten = sjab.IndexWritten();
        return written;
    }

    // A job through the report worker; answers its status.
    std::int32_t RunJob(const QString& templ, std::uint32_t start = Jan)
    {
        // The file name matters to the tests: messages from a worker run end in "van rapport.qsj",
        // while those from Run, which has no template file, end in "van " and nothing more. A
        // second call overwrites the template of the first.
        const QString path = templates.WriteText(QStringLiteral("rapport.qsj"), templ);
        job.Prepare(path, report.Path() + u'/', boom.get(), boom->GeefPersoon(start), QString(), false,
                    &venster);
        // The two library folders are set after Prepare, on each call, so that they hold whatever
        // Prepare does to the job.
        job.templatesFolder = program.Path() + u'/';
        job.pluginFolder = plugins.Path() + u'/';
        SjabExp worker(job, &venster);
        // Privacy is set for the worker's own thread and before Start, so that it already holds
        // when the first tag is handled.
        nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), false);
        // The status goes to Gestart before the thread starts. Set afterwards, it could overwrite
        // the result the worker has stored. WaitFor then makes sure the value read below is the
        // final one.
        job.status = ExportResultaten::Gestart;
        worker.Start();
        worker.WaitFor();
        return job.status.load();
    }

    // The lines are joined in order, so a startsWith on this text tests the first message. The
    // list grows over runs; tests that look at the start clear venster.lines first.
    QString Log() const { return venster.lines.join(u'\n'); }
    QString Report(const QString& name) const { return QString::fromUtf8(report.Read(name)); }
    // Hidden and System are included so that a stray temporary file or a dangling link also shows
    // up and breaks the comparison. Subfolders are not listed, and the sort by name gives a fixed
    // order to compare with.
    static QStringList Files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    TempDir report;    // the configured report output folder
    TempDir templates; // the template's own folder
    TempDir program;   // the program's templates folder ("lib Stirwen")
    TempDir plugins;   // the plug-in folder ("lib User")
    TempDir outside;   // a folder no run may write into
    ExportResultaten job;
    HeadlessRapport venster;
    // -1 means that no run has taken place yet, so a forgotten Run cannot pass for one with zero
    // errors.
    std::int32_t errors = -1;
    std::int32_t indexWritten = -1;
    nsStirwenSettings::TPreferencesReportPath reportPath;
    nsStirwenSettings::TPreferencesReportText reportText;
};

} // namespace

// The words are compared exactly, case and spaces included. "append" gives 3, but "Append" and
// "append " fall back to 1, the same mode as "ifNewer", and so does an empty word.
TEST(SjabFileMode, ExactWordsGiveTheirModesAndAnyOtherWordIfNewer)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"overwrite", 0}, {"ifNewer", 1},   {"ifNotExist", 2}, {"append", 3},
        {"Append", 1},    {"OVERWRITE", 1}, {"", 1},           {"append ", 1},
    };
    for (const auto& [word, mode] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Sjab::FileMode(QString::fromUtf8(word)), mode);
    }
}

TEST_F(SjabUitvoerTagsTest, PatternsExtensionAndModeAsTexts)
{
    struct Case
    {
        const char* templ;
        const char* output;
    };
    // A tag with parameters sets a pattern and the bare tag afterwards gives it back. _FILENAME
    // and _METALINK return the pattern as typed, so "x_NAME" stays unfilled, whereas _LINK fills
    // it in: "p-_CODEINTE" becomes "p-1", with no extension added to a pattern of one's own. With
    // a parameter too few the message comes first in the output, followed by the extension.
    const Case cases[] = {
        // Leading dots go; without parameters the extension is the value.
        {"_FILEMODE(\"..htm\",\"overwrite\")_FILEMODE", "htm"},
        // The default link pattern: surname, name, internal code and extension, by the path rule.
        {"_LINK", "visser_jan_1.html"},
        {"_METALINK(\"p-_CODEINTE\")_LINK", "p-1"},
        {"_FILENAME(\"x_NAME\")_FILENAME", "x_NAME"},
        {"_METALINK(\"_NAME.Ä b\")_FILENAME(_METALINK)_FILENAME", "_NAME.Ä b"},
        {"_FILEMODE(\"txt\")_FILEMODE", "Fout in parameters, op regel 1 van \ntxt"},
        // Path tags are text of the report: escaped like any value.
        {"_FILEPATH", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        QString expected = QString::fromUtf8(c.output);
        // The temporary folder is not known when the table is compiled, so the expected text of
        // this case is filled in here.
        if (QByteArray(c.templ) == "_FILEPATH") expected = report.Path() + u'/';
        EXPECT_EQ(Run(QString::fromUtf8(c.templ)), expected);
    }
    // This folder need not exist, since the template writes no file. The ampersand in its name
    // shows the escaping: "a&b" appears as "a&amp;b".
    nsStirwenSettings::PreferencesReportPath.Report = report.Path() + QStringLiteral("/a&b/");
    EXPECT_EQ(Run(QStringLiteral("_FILEPATH")), report.Path() + QStringLiteral("/a&amp;b/"));
}

TEST_F(SjabUitvoerTagsTest, WriteBlocksNameTheirFilesAndTheMainFile)
{
    // A provisional name for the main file. The checks below show that the run replaces it by
    // "index.html" and leaves no file under the provisional name.
    job.resultFileName = QStringLiteral("StirwenTmp");
    // The extension is added to "index" but not doubled on "index.html", so the first and last
    // blocks name the same file. In overwrite mode the last one stays, "(1)". "Pagina _NAME"
    // becomes "pagina_jan.html" by the path rule: lower case, with an underscore for the space.
    // Nothing between the blocks reaches the ordinary output, not even the line ends.
    EXPECT_EQ(Run(QStringLiteral(
                  "_FILEMODE(\"html\",\"overwrite\")_FILENAME(\"index\")_WRITBEGI\n<p>_NAME</p>\n_WRITEND\n"
                  "_WRITBEGI<b>_SURN</b>_WRITEND\n"
                  "_FILENAME(\"Pagina _NAME\")_WRITBEGI<i>_NAME</i>_WRITEND\n"
                  "_FILENAME(\"index.html\")_WRITBEGI(_CODEINTE)_WRITEND")),
              QString());
    EXPECT_EQ(errors, 0);
    // The second block has no pattern of its own: the job's main file, overwritten.
    EXPECT_EQ(Report(QStringLiteral("index.html")), QStringLiteral("(1)"));
    EXPECT_EQ(Report(QStringLiteral("pagina_jan.html")), QStringLiteral("<i>Jan</i>"));
    EXPECT_EQ(job.resultFileName, QStringLiteral("index.html"));
    // The value is 1 although several blocks wrote to index.html, so it must not be read as a
    // count of writes.
    EXPECT_EQ(indexWritten, 1);
    EXPECT_EQ(job.outputExtension, QStringLiteral("html"));
    EXPECT_EQ(Files(report.Path()),
              (QStringList{QStringLiteral("index.html"), QStringLiteral("pagina_jan.html")}));

    // Append mode adds to the file.
    Run(QStringLiteral("_FILEMODE(\"txt\",\"append\")_FILENAME(\"log\")_WRITBEGI[_NAME]_WRITEND\n"
                       "_FILENAME(\"log\")_WRITBEGI[_SURN]_WRITEND"));
    EXPECT_EQ(Report(QStringLiteral("log.txt")), QStringLiteral("[Jan][Visser]"));
}

// The name is judged after the pattern is filled in. These persons have no note, so "_NOTE" gives
// an empty name, as the message between the quotes shows. A refused block costs one error, and its
// text goes neither to a file nor to the output.
TEST_F(SjabUitvoerTagsTest, NamesAPatternMayNotGiveWriteNoFile)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("_NOTE"), QString()},
        {QStringLiteral("."), QStringLiteral(".")},
        {QStringLiteral(".."), QStringLiteral("..")},
        {QString(300, u'x'), QString(300, u'x')},
    };
    for (const auto& [pattern, name] : cases) {
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_EQ(Run(QStringLiteral("_FILENAME(\"") + pattern +
                      QStringLiteral("\")_WRITBEGI<p>_NAME</p>_WRITEND")),
                  QStringLiteral("Ongeldige bestandsnaam voor uitvoer: '") + name +
                      QStringLiteral("', op regel 1 van \n"));
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(Files(report.Path()).isEmpty());
    }
    // 200 characters are allowed.
    Run(QStringLiteral("_FILEMODE(\"\",\"overwrite\")_FILENAME(\"") + QString(200, u'y') +
        QStringLiteral("\")_WRITBEGI<p>_NAME</p>_WRITEND"));
    // An empty extension adds nothing, not even a dot, so the file name is exactly the 200
    // characters. Together with the refused 300 this places the limit somewhere between the two.
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Files(report.Path()), QStringList{QString(200, u'y')});
}

// Where "_METAPATH" may put the output: inside the report output folder as
// given; outside it only after the user agreed (never without a worker).
TEST_F(SjabUitvoerTagsTest, MetaPathStaysInsideTheReportOutputFolder)
{
    const QString out = outside.Path();
    // The link lies inside the output folder by its text but leads out of it. A check on the path
    // text alone would let "naarbuiten/diep" through.
    QFile::link(out, report.FilePath(QStringLiteral("naarbuiten")));
    // The options are pasted behind the folder as they are, so they bring their own comma:
    // ",\"g\"" makes _METAPATH(\"sub\",\"g\"), and an empty text leaves a single parameter.
    const auto write = [](const QString& folder, const char* options) {
        return QStringLiteral("_METAPATH(\"") + folder + u'"' + QString::fromUtf8(options) +
               QStringLiteral(")_FILEMODE(\"html\",\"overwrite\")_FILENAME(\"p\")_WRITBEGI(_NAME)_WRITEND");
    };
    struct Case
    {
        QString templ;
        QString output;
        QString written; // the file expected, empty: none anywhere
    };
    // With "g" or "G" missing folders are made, nested ones too, and a backslash counts as a
    // separator. Without it "nieuw" is reported as not existing. After a refusal the block is
    // still written, but to the output folder itself: p.html then lands directly in the report
    // folder. For the link the message names the place it leads to, not the link.
    const Case cases[] = {
        {write(QStringLiteral("sub\\deel"), ",\"g\""), QString(),
         report.FilePath(QStringLiteral("sub/deel/p.html"))},
        {write(report.FilePath(QStringLiteral("abs")), ",\"G\""), QString(),
         report.FilePath(QStringLiteral("abs/p.html"))},
        {write(QStringLiteral("nieuw"), ""), QStringLiteral("Doelmap bestaat niet, op regel 1 van \n"),
         report.FilePath(QStringLiteral("p.html"))},
        {write(QStringLiteral("a/../../x"), ",\"g\""),
         QStringLiteral("Gebruik .. in het pad niet toegestaan, op regel 1 van \n"),
         report.FilePath(QStringLiteral("p.html"))},
        {write(out, ",\"g\""),
         QStringLiteral(
             "Absoluut pad in _METAPATH, overweeg hier een relatief tov de uitvoermap, op regel 1 van \n"
             "Doelmap buiten de uitvoermap niet toegestaan: ") +
             out + QStringLiteral(", op regel 1 van \n"),
         report.FilePath(QStringLiteral("p.html"))},
        {write(QStringLiteral("naarbuiten/diep"), ",\"g\""),
         QStringLiteral("Doelmap buiten de uitvoermap niet toegestaan: ") + out +
             QStringLiteral("/diep, op regel 1 van \n"),
         report.FilePath(QStringLiteral("p.html"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ.toStdString());
        // Most refused cases end in the same p.html, so the file of the previous case must go
        // first. Otherwise the check below could pass on an old file.
        for (const QString& f : {report.FilePath(QStringLiteral("p.html"))})
            QFile::remove(f);
        EXPECT_EQ(Run(c.templ), c.output);
        EXPECT_TRUE(QFileInfo(c.written).isFile()) << c.written.toStdString();
        EXPECT_TRUE(Files(out).isEmpty());
        // The folder must not have been made either: the place is checked before "g" creates
        // anything.
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/diep")));
    }
}

TEST_F(SjabUitvoerTagsTest, MetaPathOutsideAsksOnceAndNoCancels)
{
    const QString out = outside.Path();
    // Both blocks name the same outside folder. With consent, one question covers the two, and
    // p.html and q.html both arrive there.
    const QString templ =
        QStringLiteral("_METAPATH(\"") + out +
        QStringLiteral("\")_FILEMODE(\"html\",\"overwrite\")_FILENAME(\"p\")_WRITBEGI(_NAME)_WRITEND\n"
                       "_METAPATH(\"") +
        out + QStringLiteral("\")_FILENAME(\"q\")_WRITBEGI(_SURN)_WRITEND");
    venster.answer = [](const QString&) { return true; };
    EXPECT_EQ(RunJob(templ), ExportResultaten::Klaar);
    ASSERT_EQ(venster.questions.size(), 1);
    EXPECT_TRUE(venster.questions[0].startsWith(out + QStringLiteral(" ligt buiten de uitvoermap")));
    EXPECT_EQ(Files(out), (QStringList{QStringLiteral("p.html"), QStringLiteral("q.html")}));

    // The files of the first run are removed so that an empty folder after the second proves that
    // nothing was written.
    QFile::remove(out + QStringLiteral("/p.html"));
    QFile::remove(out + QStringLiteral("/q.html"));
    venster.questions.clear();
    venster.answer = [](const QString&) { return false; };
    // A no ends the whole report: the second _METAPATH does not lead to another question, and the
    // status is Afgebroken, not Fouten.
    EXPECT_EQ(RunJob(templ), ExportResultaten::Afgebroken);
    EXPECT_EQ(venster.questions.size(), 1);
    EXPECT_TRUE(Files(out).isEmpty());

    // "c" asks and never empties; no stops the report with the warning.
    const QString keep = report.Write(QStringLiteral("sub/blijft.txt"), "x");
    venster.questions.clear();
    EXPECT_EQ(RunJob(QStringLiteral("_METAPATH(\"sub\",\"c\")_FILENAME(\"p\")_WRITBEGI(_NAME)_WRITEND")),
              ExportResultaten::Afgebroken);
    ASSERT_EQ(venster.questions.size(), 1);
    EXPECT_EQ(venster.questions[0],
              report.Path() + QStringLiteral("/sub/ kan niet worden leegmaakt ivm veiligheid. Doorgaan?"));
    EXPECT_TRUE(Log().contains(QStringLiteral("Parameter c bij _METAPATH wordt niet meer ondersteund")));
    EXPECT_TRUE(QFileInfo::exists(keep));
    EXPECT_FALSE(report.Exists(QStringLiteral("sub/p.html")));
}

TEST_F(SjabUitvoerTagsTest, FileCopyFindsItsSourceAndKeepsOutsideFiles)
{
    // The two library folders hold different names, so a copy that succeeds shows which of them
    // was searched.
    program.Write(QStringLiteral("lib Stirwen/stijl.css"), "body{}");
    plugins.Write(QStringLiteral("lib User/eigen.css"), "p{}");
    // The first link would bring an outside file in as a source, the next one would carry a copy
    // out over an existing file, and the last does the same through a folder.
    const QString secret = outside.Write(QStringLiteral("geheim.css"), "geheim");
    QFile::link(secret, plugins.FilePath(QStringLiteral("lib User/lek.css")));
    const QString victim = outside.Write(QStringLiteral("doel.css"), "blijft");
    report.MakeDir(QStringLiteral("web"));
    QFile::link(victim, report.FilePath(QStringLiteral("web/link.css")));
    QFile::link(outside.Path(), report.FilePath(QStringLiteral("web/uit")));

    struct Case
    {
        const char* call;
        const char* message; // empty: copied
        const char* target;
        const char* content;
    };
    // An extension given on one side serves for the other: "web\\stijl" becomes web/stijl.css, and
    // the source "stijl" is found as stijl.css. Two different extensions are refused. A source
    // that is a link leading out is reported as not existing, with its path in the template's
    // folder. The space before "/s.css" does not hide that the path is absolute.
    const Case cases[] = {
        {"_FILECOPY(\"stijl.css\",\"web\\stijl\")", "", "web/stijl.css", "body{}"},
        {"_FILECOPY(\"stijl\",\"web/s2.css\")", "", "web/s2.css", "body{}"},
        {"_FILECOPY(\"eigen.css\",\"web/eigen.css\")", "", "web/eigen.css", "p{}"},
        // A link in the target's place is replaced; the file it pointed at stays.
        {"_FILECOPY(\"stijl.css\",\"web/link.css\")", "", "web/link.css", "body{}"},
        {"_FILECOPY(\"stijl.css\",\"web/s.txt\")", "Bestandsextenties niet gelijk", "", ""},
        {"_FILECOPY(\"lek.css\",\"web/lek.css\")", "File @T/lek.css bestaat niet", "", ""},
        {"_FILECOPY(\"stijl.css\",\"web/uit/s.css\")",
         "Doelbestand buiten de uitvoermap niet toegestaan: @R/web/uit/s.css", "", ""},
        {"_FILECOPY(\"stijl.css\",\"C:\\s.css\")", "Schijfspecificatie niet toegestaan", "", ""},
        {"_FILECOPY(\"..\\stijl.css\",\"s.css\")", "Gebruik .. in het pad niet toegestaan", "", ""},
        {"_FILECOPY(\"stijl.css\",\" /s.css\")", "Alleen relatieve paden toegestaan", "", ""},
        {"_FILECOPY(\"stijl.css\")", "_FILECOPY moet twee parameters hebben", "", ""},
        {"_FILECOPY(\"stijl.css\",1)", "_FILECOPY moet stringparameters hebben", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        venster.lines.clear();
        const std::int32_t status = RunJob(QStringLiteral("_METAPATH(\"\")") + QString::fromUtf8(c.call));
        QString message = QString::fromUtf8(c.message);
        // @T and @R stand for the template folder and the report folder, whose paths are known
        // only while the test runs.
        message.replace(QStringLiteral("@T"), templates.Path()).replace(QStringLiteral("@R"), report.Path());
        if (message.isEmpty()) {
            EXPECT_EQ(status, ExportResultaten::Klaar) << Log().toStdString();
            EXPECT_EQ(report.Read(QString::fromUtf8(c.target)), QByteArray(c.content));
            // Reading the target would follow a link and give the same bytes, so this separate
            // check is needed to show that web/link.css is now a file of its own.
            EXPECT_FALSE(QFileInfo(report.FilePath(QString::fromUtf8(c.target))).isSymLink());
        } else {
            EXPECT_EQ(status, ExportResultaten::Fouten);
            EXPECT_TRUE(Log().startsWith(message + QStringLiteral(", op regel 1 van rapport.qsj")))
                << Log().toStdString();
        }
    }
    // These checks come after all the cases: the file behind the link kept its contents, and no
    // s.css arrived through "web/uit".
    EXPECT_EQ(ReadFileBytes(victim), QByteArray("blijft"));
    EXPECT_EQ(ReadFileBytes(secret), QByteArray("geheim"));
    EXPECT_EQ(Files(outside.Path()), (QStringList{QStringLiteral("doel.css"), QStringLiteral("geheim.css")}));
}

// Here the direction is reversed: the first parameter is the target beside the template, the
// second the source in the report output folder.
TEST_F(SjabUitvoerTagsTest, FileCopyBackOnlyBesideTheTemplate)
{
    report.Write(QStringLiteral("terug.txt"), "uitvoer");
    templates.Write(QStringLiteral("bestaand.txt"), "oud");
    struct Case
    {
        const char* call;
        const char* message; // empty: copied
    };
    // The extension is compared without regard to case, so "lib.QSJL" is refused too and the
    // message shows it in lower case. The sources terug.qsj and terug.QSJL do not exist, yet the
    // message is about the extension, so that check comes first.
    const Case cases[] = {
        {"_FILECOPYBACK(\"nieuw.txt\",\"terug.txt\")", ""},
        {"_FILECOPYBACK(\"ander.qsj\",\"terug.qsj\")", "_FILECOPYBACK mag geen .qsj-bestand schrijven"},
        {"_FILECOPYBACK(\"lib.QSJL\",\"terug.QSJL\")", "_FILECOPYBACK mag geen .qsjl-bestand schrijven"},
        {"_FILECOPYBACK(\"sub/nieuw.txt\",\"terug.txt\")",
         "_FILECOPYBACK schrijft alleen direct in de map van het sjabloon"},
        {"_FILECOPYBACK(\"../nieuw.txt\",\"terug.txt\")", "Gebruik .. in het pad niet toegestaan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        venster.lines.clear();
        const std::int32_t status = RunJob(QStringLiteral("_METAPATH(\"\")") + QString::fromUtf8(c.call));
        if (*c.message == 0) {
            EXPECT_EQ(status, ExportResultaten::Klaar) << Log().toStdString();
        } else {
            EXPECT_EQ(status, ExportResultaten::Fouten);
            EXPECT_TRUE(Log().startsWith(QString::fromUtf8(c.message))) << Log().toStdString();
        }
    }
    EXPECT_EQ(templates.Read(QStringLiteral("nieuw.txt")), QByteArray("uitvoer"));
    // rapport.qsj is the template RunJob wrote there itself; nieuw.txt is the one file added by
    // the calls.
    EXPECT_EQ(Files(templates.Path()),
              (QStringList{QStringLiteral("bestaand.txt"), QStringLiteral("nieuw.txt"),
                           QStringLiteral("rapport.qsj")}));

    // Replacing asks once per run; no keeps the file.
    const QString twice = QStringLiteral("_METAPATH(\"\")_FILECOPYBACK(\"bestaand.txt\",\"terug.txt\")"
                                         "_FILECOPYBACK(\"nieuw.txt\",\"terug.txt\")");
    report.Write(QStringLiteral("terug.txt"), "nieuwer");
    venster.answer = [](const QString&) { return false; };
    // Unlike a no at _METAPATH, a no here just skips the copying: the report runs on and ends in
    // Klaar.
    EXPECT_EQ(RunJob(twice), ExportResultaten::Klaar);
    EXPECT_EQ(venster.questions.size(), 1);
    EXPECT_EQ(templates.Read(QStringLiteral("bestaand.txt")), QByteArray("oud"));
    venster.questions.clear();
    venster.answer = [](const QString&) { return true; };
    EXPECT_EQ(RunJob(twice), ExportResultaten::Klaar);
    EXPECT_EQ(venster.questions.size(), 1);
    EXPECT_EQ(templates.Read(QStringLiteral("bestaand.txt")), QByteArray("nieuwer"));
    EXPECT_EQ(templates.Read(QStringLiteral("nieuw.txt")), QByteArray("nieuwer"));

    // Without a worker nothing is replaced; the program's templates are never written.
    job.templatePath = templates.FilePath(QStringLiteral("rapport.qsj"));
    EXPECT_EQ(Run(QStringLiteral("_FILECOPYBACK(\"bestaand.txt\",\"terug.txt\")")),
              QStringLiteral("Bestand ") + templates.FilePath(QStringLiteral("bestaand.txt")) +
                  QStringLiteral(" bestaat al en wordt niet vervangen, op regel 1 van \n"));
    // This template lies under the program's templates folder. RunJob cannot be used, as it writes
    // its template to the test's own template folder. The source terug.txt does exist, so the
    // refusal can only concern the target's place.
    const QString shipped = program.WriteText(QStringLiteral("Standaard/rapport.qsj"),
                                              QStringLiteral("_FILECOPYBACK(\"x.txt\",\"terug.txt\")"));
    job.Prepare(shipped, report.Path() + u'/', boom.get(), boom->GeefPersoon(Jan), QString(), false,
                &venster);
    job.templatesFolder = program.Path() + u'/';
    venster.lines.clear();
    {
        SjabExp worker(job, &venster);
        nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), false);
        job.status = ExportResultaten::Gestart;
        worker.Start();
        worker.WaitFor();
    }
    EXPECT_EQ(job.status.load(), ExportResultaten::Fouten);
    EXPECT_TRUE(
        Log().startsWith(QStringLiteral("_FILECOPYBACK schrijft niet in de sjablonenmap van Stirwen")));
    EXPECT_FALSE(program.Exists(QStringLiteral("Standaard/x.txt")));
}

// One page per selected person; the header pass writes nothing, so a start
// person outside the selection gets no page.
TEST_F(SjabUitvoerTagsTest, SjabForRecordWritesAPagePerSelectedPerson)
{
    // The link pattern has no extension, so the pages are called "anna", "lies" and "mien". _NUMB
    // and _AMOU count within the sorted selection: Lies is 2 of 3. _LINK is filled in even for a
    // partner without a page, which is why "_LINK?" is needed to tell them apart: Jan gives "jan
    // (uit)", Mien "mien (in)".
    const QString templ =
        QStringLiteral("_FILEMODE(\"html\",\"overwrite\")_METALINK(\"_NAME\")\n"
                       "_SJABFOR\n"
                       "_RECO(_FAMIFILE,_FEMA)\n"
                       "_SORT(_NAME)\n"
                       "<h1>_NAME _NUMB/_AMOU</h1>_RELABEGI p:_LINK _LINK?_BEGI(in)_ELSE(uit)_END _RELAEND\n"
                       "_FILECOPY(\"s.css\",\"s.css\")\n"
                       "_RECOEND\n"
                       "_SJABEFOR\n"
                       "na");
    program.Write(QStringLiteral("lib Stirwen/s.css"), "css");
    // Run leaves the folders of the job alone, so it is set here for _FILECOPY to find s.css in
    // "lib Stirwen".
    job.templatesFolder = program.Path() + u'/';
    // Only the text outside the _SJABFOR block comes back: the line end after the settings and
    // "na". The pages themselves go to their files.
    EXPECT_EQ(Run(templ, Jan), QStringLiteral("\nna"));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Files(report.Path()), (QStringList{QStringLiteral("anna"), QStringLiteral("lies"),
                                                 QStringLiteral("mien"), QStringLiteral("s.css")}));
    EXPECT_EQ(Report(QStringLiteral("anna")), QStringLiteral("<h1>Anna 1/3</h1> p:jan (uit) "));
    EXPECT_EQ(Report(QStringLiteral("lies")), QStringLiteral("<h1>Lies 2/3</h1> p:mien (in) "));

    // The same from a start person inside the selection.
    QFile::remove(report.FilePath(QStringLiteral("anna")));
    EXPECT_EQ(Run(templ, Lies), QStringLiteral("\nna"));
    EXPECT_TRUE(report.Exists(QStringLiteral("anna")));
    EXPECT_FALSE(report.Exists(QStringLiteral("jan")));
}

TEST_F(SjabUitvoerTagsTest, SjabForListWritesTheIndexPage)
{
    job.resultFileName = QStringLiteral("StirwenTmp");
    const QString templ = QStringLiteral(
        "_FILEMODE(\"html\",\"ifNewer\")_FILENAME(\"index.html\")\n"
        "_SJABFOR\n"
        "_LIST(_FAMIFILE)\n"
        "<ul>_SETBEGI(\"Stirwen\")<li>_NAME _LINK?_BEGI*_END</li>_SETEND</ul>_LINK?_BEGI!_END\n"
        "_LISTEND\n"
        "_SJABEFOR\n");
    EXPECT_EQ(Run(templ, Kees), QStringLiteral("\n"));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Files(report.Path()), QStringList{QStringLiteral("index.html")});
    // The list runs by surname and then name: Bakker, Mulder, and the three Vissers as Jan, Kees,
    // Lies. "_LINK?" holds for all five here, and also after the set has ended, which gives the
    // closing exclamation mark.
    EXPECT_EQ(Report(QStringLiteral("index.html")),
              QStringLiteral(
                  "<ul><li>Anna *</li><li>Mien *</li><li>Jan *</li><li>Kees *</li><li>Lies *</li></ul>!"));
    EXPECT_EQ(indexWritten, 1);
    EXPECT_EQ(job.resultFileName, QStringLiteral("index.html"));
}

// A publication of 10,000 pages killed while it writes leaves each page with its
// old or its new contents.
TEST(SjabPublicatie, KilledWhileWritingLeavesEachPageOldOrNew)
{
    TempDir dir;
    NageslachtBoom t = MaakNageslachtBoom(dir.FilePath(QStringLiteral("N.stwf")), 10'000);
    ASSERT_TRUE(t.boom);
    const QString out = dir.MakeDir(QStringLiteral("uit")) + u'/';
    // The mark stands in the text of each page, so the old and new versions differ everywhere and
    // a page can be told to belong to one or the other. The code in the link pattern gives each
    // person a separate file.
    const auto templ = [](const char* mark) {
        return QStringLiteral(
                   "_FILEMODE(\"html\",\"overwrite\")_METALINK(\"p-_CODEINTE\")_SJABFOR\n_RECO(_FAMIFILE)\n"
                   "<p>%1 _SURN _NAME</p>_RELABEGI <a href=\"_LINK\">_NAME</a>_RELAEND\n"
                   "_RECOEND\n_SJABEFOR\n")
            .arg(QString::fromUtf8(mark));
    };
    // A worker stand-in that writes through the report worker's file writer.
    class Writer : public SjabExpServices
    {
    public:
        void Log(const QString&) override {}
        void ShowError(const QString&) override {}
        void ShowInformation(const QString&) override {}
        bool AskQuestion(const QString&) override { return false; }
        void SetProgressMax(std::int32_t) override {}
        void SetProgress(std::int32_t) override {}
        void StepProgress() override {}
        // Counts the requests and, at the 200th, sends one byte through the pipe before that page
        // is written; 199 requests have been handled by then. The writing itself is left to
        // WriteReportFile, whose behaviour is what the test is about.
        bool WriteFile(const QString& path, const QString& text, std::uint32_t mode) override
        {
            ++written;
            if (written == 200 && ready >= 0) {
                const char c = 'w';
                // _exit skips the destructors and the test framework's own ending, which in the
                // child would remove the temporary folder the parent still uses.
                if (::write(ready, &c, 1) != 1) ::_exit(2);
            }
            return WriteReportFile(path, text, mode, true);
        }
        bool ToonDialoog(DSet&) override { return true; }
        int written = 0;
        // -1 means no pipe: the runs in the parent write without giving a signal.
        int ready = -1;
    };
    // One complete publication with a job and executor of its own; it returns the number of write
    // requests. The worker must be set before Run, or the pages would not pass through Writer.
    const auto publish = [&](const QString& text, int ready) {
        QString source = text;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString messages;
        extendedFile log(messages, extendedFile::TextMode);
        log.Open("w");
        ExportResultaten job;
        job.outputFolder = out;
        SjabExecutor executor(t.boom.get(), nullptr, SjabExecutor::Settings{});
        Sjab sjab(t.boom.get(), &job, &executor);
        sjab.ZetOutputFolder(out);
        Writer writer;
        writer.ready = ready;
        sjab.ZetWorker(&writer);
        nsStirwen::PrivacyScope entry(false);
        sjab.Run(in, log, t.boom->GeefPersoon(t.stamvader));
        return writer.written;
    };
    // Reads the whole folder into memory, so that the three states can be compared after later
    // runs have overwritten the files. Hidden files are left out.
    const auto pages = [&] {
        std::map<QString, QByteArray> all;
        for (const QString& name : QDir(out).entryList(QDir::Files))
            all[name] = ReadFileBytes(out + name);
        return all;
    };
    ASSERT_GE(publish(templ("oud"), -1), 10'000);
    const std::map<QString, QByteArray> before = pages();

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child gets a copy of the loaded tree, so it can start publishing at once without
    // building it again.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        publish(templ("nieuw"), ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    // Waits until the child is well under way. The parent has closed its own writing end, so if
    // the child dies early the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::usleep(20000);
    // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a page. If it had
    // already ended, the call would still succeed, because it has not been waited for yet.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // After this the child is certainly gone and the folder no longer changes while it is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::map<QString, QByteArray> killed = pages();

    // A full new run, made after the killed state was read, supplies the new bytes to compare
    // with.
    publish(templ("nieuw"), -1);
    const std::map<QString, QByteArray> after = pages();
    ASSERT_EQ(after.size(), before.size());
    int fresh = 0;
    // A page cut off halfway would match neither version, and a leftover under an unknown name
    // would fail the first check.
    for (const auto& [name, bytes] : killed) {
        ASSERT_TRUE(before.count(name)) << name.toStdString();
        const bool isNew = bytes == after.at(name);
        EXPECT_TRUE(isNew || bytes == before.at(name)) << name.toStdString();
        fresh += isNew;
    }
    // Shows that the kill came during the writing and not before it; with no new pages the
    // comparison above would prove nothing.
    EXPECT_GE(fresh, 200);
    EXPECT_EQ(killed.size(), before.size());
}
