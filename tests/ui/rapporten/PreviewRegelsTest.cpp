/*
 * Checks the rules behind a report preview by calling them directly: which filter a save dialog
 * gets, which person a jump link names, what becomes of a navigation request, and how a run's
 * folder is copied or removed. The first three tests feed tables of input and expected answer to
 * functions that need no files. The folder tests work on real files and symbolic links in a
 * TempDir, since what counts there is what is left on disk. The last test also installs a hook in
 * GehoudenMap that swaps a folder during the clean-up, and it takes the hook away again before its
 * locals go.
 */
#include "ui/rapporten/PreviewRegels.h"

#include "platform/GehoudenMap.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace PreviewRegels;

// The extension counts without its leading dot and in any case, so ".htm" and "ShTmL" both get the
// one HTML filter. Another extension gets its own entry, upper case in the label and lower case in
// the pattern, followed by an entry for all files: ".Csv" gives "CSV (*.csv )|*.csv|..." When
// nothing is left, as with "" and ".", the entry for all files stands alone.
TEST(PreviewSaveFilter, FollowsThePageExtension)
{
    const QString html = QStringLiteral("HTML (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtml");
    const struct { const char* extension; QString filter; } cases[] = {
        {"html", html},
        {"HTML", html},
        {".htm", html},
        {"ShTmL", html},
        {"shtm", html},
        {"txt", QStringLiteral("TXT (*.txt )|*.txt|Alle bestanden (*.*)|*.*")},
        {".Csv", QStringLiteral("CSV (*.csv )|*.csv|Alle bestanden (*.*)|*.*")},
        {"", QStringLiteral("Alle bestanden (*.*)|*.*")},
        {".", QStringLiteral("Alle bestanden (*.*)|*.*")},
    };
    for (const auto& c : cases) EXPECT_EQ(OpslaanFilter(QString::fromLatin1(c.extension)), c.filter) << c.extension;
    // The input is a row of label and pattern pairs divided by "|". Qt's file dialogs want entries
    // joined by ";;" with the pattern inside the label's brackets, so the separate patterns drop
    // out and the blank before the closing bracket goes: four parts become two entries.
    EXPECT_EQ(QtFilter(QStringLiteral("TXT (*.txt )|*.txt|Alle bestanden (*.*)|*.*")),
              QStringLiteral("TXT (*.txt);;Alle bestanden (*.*)"));
}

// Reading starts behind the first mark, passes over blanks and a plus sign, and stops at the first
// character that is no digit: "x[JUMP]  56abc[JUMP]7" gives 56. Zero is the answer for a missing
// mark, no digits, a negative number and a number beyond 32 bits; 4294967295 is the largest that
// still comes through.
TEST(PreviewJump, ReadsTheNumberAfterTheFirstMark)
{
    const struct { const char* text; std::uint32_t person; } cases[] = {
        {"[JUMP]1234", 1234},
        {"file:///r/[JUMP]1234", 1234},
        {"x[JUMP]  56abc[JUMP]7", 56},
        {"[JUMP]+8", 8},
        {"[JUMP]", 0},
        {"[JUMP]abc", 0},
        {"[JUMP]-5", 0},
        {"[JUMP]4294967295", 4294967295u},
        {"[JUMP]4294967296", 0},
        {"[JUMP]99999999999999999999999", 0},
        {"no mark 12", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SpringPersoon(QString::fromLatin1(c.text)), c.person) << c.text;
}

// The answer depends on the address and on whether the user clicked. A page in the folder loads
// either way, while a jump or a web address is followed after a click and refused without one. A
// clicked jump mark without digits is still a jump, to person 0. The mark's brackets arrive
// percent-encoded, so the rule has to look at the decoded address.
TEST(PreviewNavigation, DecidesEveryKindOfAddress)
{
    const QString folder = QStringLiteral("/r/1");
    const auto local = [&](const char* name) { return QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(name)); };
    // The address is filled for the browser step and the person for a jump; the other rows expect
    // both empty, so a value left over from a refused request fails the test as well.
    const struct { QUrl url; bool clicked; Stap step; QString address; std::uint32_t person; } cases[] = {
        {local("page.html"), false, Stap::Laden, {}, 0},
        {local("other.html"), true, Stap::Laden, {}, 0},
        {QUrl(QStringLiteral("file:///r/1/%5BJUMP%5D1234")), true, Stap::Springen, {}, 1234},
        {QUrl(QStringLiteral("file:///r/1/%5BJUMP%5D")), true, Stap::Springen, {}, 0},
        {QUrl(QStringLiteral("file:///r/1/%5BJUMP%5D1234")), false, Stap::Weigeren, {}, 0},
        {QUrl(QStringLiteral("http://example.org/a")), true, Stap::Browser, QStringLiteral("http://example.org/a"), 0},
        {QUrl(QStringLiteral("HTTPS://Example.org/b?q=1")), true, Stap::Browser, QStringLiteral("https://example.org/b?q=1"), 0},
        {QUrl(QStringLiteral("https://www.myheritage.nl/x")), true, Stap::Browser, QStringLiteral("https://www.myheritage.nl/x"), 0},
        {QUrl(QStringLiteral("http://example.org/a")), false, Stap::Weigeren, {}, 0},
        {local("www.example.nl"), true, Stap::Browser, QStringLiteral("http://www.example.nl"), 0},
        {local("WWW.example.nl/p"), true, Stap::Browser, QStringLiteral("http://WWW.example.nl/p"), 0},
        {local("www.example.nl"), false, Stap::Weigeren, {}, 0},
        {QUrl(QStringLiteral("javascript:alert(1)")), true, Stap::Weigeren, {}, 0},
        {QUrl(QStringLiteral("data:text/html,<b>x</b>")), true, Stap::Weigeren, {}, 0},
        {QUrl(QStringLiteral("ftp://example.org/")), true, Stap::Weigeren, {}, 0},
        {QUrl(QStringLiteral("ws://example.org/")), true, Stap::Weigeren, {}, 0},
    };
    for (const auto& c : cases) {
        const Besluit b = BeslisNavigatie(c.url, c.clicked, folder);
        EXPECT_EQ(b.stap, c.step) << c.url.toString().toStdString();
        EXPECT_EQ(b.adres, c.address) << c.url.toString().toStdString();
        EXPECT_EQ(b.persoon, c.person) << c.url.toString().toStdString();
    }
    // What a page pulls in, such as pictures and style sheets, may come from a local file. Network
    // addresses are refused even when they point at the own machine, and so is a data: address.
    EXPECT_TRUE(MagBronLaden(local("a.png")));
    for (const char* url : {"http://127.0.0.1/a.png", "https://x/a.css", "ws://x/", "ftp://x/", "data:image/png,xx"})
        EXPECT_FALSE(MagBronLaden(QUrl(QString::fromLatin1(url)))) << url;
}

namespace {

// The output folder in which runs get their numbered folders. Members are initialised in the order
// of their declaration, so dir must stay above output, which is made through it.
struct RunFolders
{
    TempDir dir;
    QString output = dir.MakeDir(QStringLiteral("Rapportuitvoer"));
};

} // namespace

TEST(PreviewFolderRemoval, RemovesOnlyTheRunsNumberedFolder)
{
    RunFolders f;
    // The run's own folder: its files go, then the folder.
    f.dir.Write(QStringLiteral("Rapportuitvoer/17/page.html"), "p");
    f.dir.Write(QStringLiteral("Rapportuitvoer/17/pic.png"), "i");
    // The output folder is passed with a closing slash here and without one below; both forms have
    // to match the parent of the run's folder.
    EXPECT_TRUE(RuimRunMapOp(f.output + QStringLiteral("/17"), f.output + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo::exists(f.output + QStringLiteral("/17")));

    // A folder of another name, a user's page elsewhere, a numbered folder behind
    // a link and a numbered folder that is not in the output folder all stay.
    f.dir.Write(QStringLiteral("Rapportuitvoer/mijn/page.html"), "p");
    f.dir.Write(QStringLiteral("Mijn pagina's/18/page.html"), "p");
    f.dir.Write(QStringLiteral("elders/page.html"), "p");
    // The name is a number and stands directly in the output folder, so what has to give it away
    // is that it is a link.
    ASSERT_TRUE(QFile::link(f.dir.FilePath(QStringLiteral("elders")), f.output + QStringLiteral("/19")));
    for (const QString& folder : {f.output + QStringLiteral("/mijn"), f.dir.FilePath(QStringLiteral("Mijn pagina's/18")),
                                  f.output + QStringLiteral("/19")}) {
        EXPECT_FALSE(IsRunMap(folder, f.output)) << folder.toStdString();
        EXPECT_FALSE(RuimRunMapOp(folder, f.output)) << folder.toStdString();
    }
    EXPECT_TRUE(f.dir.Exists(QStringLiteral("Rapportuitvoer/mijn/page.html")));
    EXPECT_TRUE(f.dir.Exists(QStringLiteral("Mijn pagina's/18/page.html")));
    EXPECT_TRUE(f.dir.Exists(QStringLiteral("elders/page.html")));
    // QFileInfo::exists would look through the link at its target; isSymLink tells whether the
    // link itself is still there.
    EXPECT_TRUE(QFileInfo(f.output + QStringLiteral("/19")).isSymLink());

    // A subfolder with its files stays, and with it the run's folder; a link in
    // the folder stays and its target is not touched.
    f.dir.Write(QStringLiteral("Rapportuitvoer/20/page.html"), "p");
    f.dir.Write(QStringLiteral("Rapportuitvoer/20/sub/keep.png"), "k");
    ASSERT_TRUE(QFile::link(f.dir.FilePath(QStringLiteral("elders/page.html")), f.output + QStringLiteral("/20/link.html")));
    // False does not mean untouched: page.html is gone by now, but the folder cannot go while the
    // subfolder and the link are still in it.
    EXPECT_FALSE(RuimRunMapOp(f.output + QStringLiteral("/20"), f.output));
    EXPECT_FALSE(f.dir.Exists(QStringLiteral("Rapportuitvoer/20/page.html")));
    EXPECT_TRUE(f.dir.Exists(QStringLiteral("Rapportuitvoer/20/sub/keep.png")));
    EXPECT_TRUE(QFileInfo(f.output + QStringLiteral("/20/link.html")).isSymLink());
    EXPECT_TRUE(f.dir.Exists(QStringLiteral("elders/page.html")));
}

// The flag after the page's name says whether the page is copied along with the other files. A
// copy that went well returns an empty result, and so does a copy that had nothing to do.
TEST(PreviewFolderCopy, CopiesTheFilesDirectlyInTheFolder)
{
    TempDir d;
    d.Write(QStringLiteral("run/STIRWENTMP.html"), "page");
    d.Write(QStringLiteral("run/a.png"), "png");
    d.Write(QStringLiteral("run/.hidden.css"), "css");
    d.Write(QStringLiteral("run/sub/deep.txt"), "deep");
    const QString run = d.FilePath(QStringLiteral("run"));

    // As folder: the page too; subfolders not.
    const QString all = d.MakeDir(QStringLiteral("all"));
    // The target is still empty, so no name can clash and the callback may be null here.
    EXPECT_TRUE(KopieerPaginaMap(run, all, QStringLiteral("STIRWENTMP.html"), true, nullptr).isEmpty());
    // Names starting with a dot are listed only with QDir::Hidden. QDir::Name sorts by character
    // code, which puts the capitals of "STIRWENTMP.html" before "a.png".
    EXPECT_EQ(QDir(all).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".hidden.css"), QStringLiteral("STIRWENTMP.html"), QStringLiteral("a.png")}));
    EXPECT_EQ(d.Read(QStringLiteral("all/a.png")), QByteArray("png"));
    EXPECT_FALSE(d.Exists(QStringLiteral("all/sub")));

    // Beside a saved file: the page stays behind; existing names are asked for
    // once, and "no" keeps them.
    d.Write(QStringLiteral("beside/a.png"), "mine");
    QStringList asked;
    int questions = 0;
    const QString beside = d.FilePath(QStringLiteral("beside"));
    // The callback gets all clashing names in one list, and its answer holds for that whole list.
    // Files that clash with nothing are copied even after "no", which is why .hidden.css arrives.
    KopieerPaginaMap(run, beside, QStringLiteral("STIRWENTMP.html"), false, [&](const QStringList& names) {
        ++questions;
        asked = names;
        return false;
    });
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(d.Read(QStringLiteral("beside/a.png")), QByteArray("mine"));
    EXPECT_EQ(d.Read(QStringLiteral("beside/.hidden.css")), QByteArray("css"));
    EXPECT_FALSE(d.Exists(QStringLiteral("beside/STIRWENTMP.html")));
    // "yes" replaces them.
    KopieerPaginaMap(run, beside, QStringLiteral("STIRWENTMP.html"), false, [](const QStringList&) { return true; });
    EXPECT_EQ(d.Read(QStringLiteral("beside/a.png")), QByteArray("png"));

    // Into its own folder: nothing, and no question.
    EXPECT_TRUE(KopieerPaginaMap(run, run + QStringLiteral("/."), QStringLiteral("STIRWENTMP.html"), true,
                                 [&](const QStringList&) { ADD_FAILURE() << "asked"; return true; })
                    .isEmpty());
    EXPECT_EQ(QDir(run).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// The run folder is swapped for a link to a folder with a same-named file after
// it was taken: the clean-up deletes nothing outside and fails.
TEST(PreviewFolderRemoval, ASwappedRunFolderDeletesNothingOutside)
{
    RunFolders f;
    f.dir.Write(QStringLiteral("Rapportuitvoer/21/page.html"), "p");
    f.dir.Write(QStringLiteral("elders/page.html"), "van de gebruiker");
    const QString run = f.output + QStringLiteral("/21");
    // Runs inside the clean-up and swaps the folder at that moment: the real one moves to "weg"
    // and a link takes its name. After that the path is a link, so a further call returns at the
    // first line. The lambda holds references to run and f, so it must be gone before they are.
    GehoudenMap::ZetWisselHaak([&](const QString& pad) {
        if (pad != run || QFileInfo(pad).isSymLink()) return;
        // A failing ASSERT leaves just the lambda, not the test; the checks after the clean-up
        // still run.
        ASSERT_TRUE(QDir().rename(run, f.output + QStringLiteral("/weg")));
        ASSERT_TRUE(QFile::link(f.dir.FilePath(QStringLiteral("elders")), run));
    });
    EXPECT_FALSE(RuimRunMapOp(run, f.output));
    GehoudenMap::ZetWisselHaak({});
    EXPECT_EQ(f.dir.Read(QStringLiteral("elders/page.html")), QByteArray("van de gebruiker"));
    // The clean-up does not go after the moved folder either: its page is still there.
    EXPECT_TRUE(f.dir.Exists(QStringLiteral("Rapportuitvoer/weg/page.html")));
}
