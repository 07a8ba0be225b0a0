// The preview on a real web engine view, offscreen, on small fixture pages.
#include "ui/rapporten/TFrmPreview.h"

#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"
#include "support/WebViewClick.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QToolButton>
#include <QUrl>

namespace {

// A page whose only content is one link covering the whole view.
QByteArray LinkPage(const QString& href, const char* title = "Pagina")
{
    // Both arguments go into the markup unescaped. The href stands between double quotes, so a
    // link may hold single quotes, as the javascript case further down does, but a double quote
    // would end the attribute early.
    return QByteArray("<html><head><title>") + title +
           "</title></head><body style='margin:0'><a href=\"" + href.toUtf8() +
           "\" style='display:block;position:absolute;left:0;top:0;width:100%;height:100%'>link</a></body></html>";
}

// The window reads its output folder and its callbacks from static settings, so SetUp fills them
// before a window exists and TearDown empties them for the next test. A test writes its pages into
// dir, calls Open, and then looks at the window, at persons or at the files on disk.
class PreviewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nsStirwenSettings::PreferencesReportPath.Report = output;
        // The callback keeps a pointer to this fixture and is stored statically, so it would
        // outlive the test if TearDown did not replace it with an empty one.
        TFrmPreview::ZetShowPerson([this](std::uint32_t person) { persons.push_back(person); });
    }
    void TearDown() override
    {
        // The window goes first, while the callbacks and the output path are still set. If a test
        // has already deleted or closed it, the QPointer is null and the delete does nothing.
        delete window.data();
        TFrmPreview::ZetShowPerson({});
        TFrmPreview::ZetChoosers({});
        nsStirwenSettings::PreferencesReportPath.Report.clear();
    }

    // The new window replaces the pointer without deleting the previous one, so a test that opens
    // several pages must delete the window between them.
    TFrmPreview* Open(const QString& path, const QString& extension = QStringLiteral("html"), bool remove = false,
                      bool copy = false, bool asFolder = false)
    {
        window = new TFrmPreview(nullptr);
        window->ZetWindowKind(-1);
        window->OpenBestand(path, extension, remove, copy, asFolder);
        window->show();
        window->resize(400, 300);
        // LoadsFinished belongs to the window just made, so one finished load means this page is
        // there. On a timeout the test is marked as failed, but the window is still returned.
        EXPECT_TRUE(WaitUntil([&] { return window->LoadsFinished() >= 1; }, 30000));
        return window;
    }

    // Clicks the middle of the view, as the user does.
    void Click() { ASSERT_TRUE(ClickWebView(window->BrowserWidget())); }

    TempDir dir;
    // This initialiser calls dir, so dir must stay declared above it. The slash at the end lets
    // the path be compared directly with the start folder that the choosers receive.
    QString output = dir.MakeDir(QStringLiteral("Rapportuitvoer")) + QLatin1Char('/');
    // A window that destroys itself after close() sets this to null, which is how the saving tests
    // see that closing has finished.
    QPointer<TFrmPreview> window;
    std::vector<std::uint32_t> persons;
};

} // namespace

TEST_F(PreviewFixture, JumpLinksAskTheMainWindowForThePersonAndThePageStays)
{
    // The marker may stand at the start of the link or further on: "persoon.html?x=[JUMP]77" must
    // give 77. A marker without a number still makes the call, with person 0.
    const struct { const char* href; std::uint32_t person; } cases[] = {
        {"[JUMP]1234", 1234},
        {"persoon.html?x=[JUMP]77", 77},
        {"[JUMP]", 0},
    };
    for (const auto& c : cases) {
        // The check below compares the whole list, so a person left from the previous case would
        // make it fail.
        persons.clear();
        const QString page = dir.Write(QStringLiteral("p.html"), LinkPage(QString::fromLatin1(c.href)));
        Open(page);
        const QUrl before = window->PageUrl();
        Click();
        EXPECT_TRUE(WaitUntil([&] { return !persons.empty(); }, 10000)) << c.href;
        EXPECT_EQ(persons, std::vector<std::uint32_t>{c.person}) << c.href;
        // The call may come before a wrong navigation shows in the URL. This pause gives such a
        // navigation time to happen before the URL is compared.
        RunEventLoopFor(200);
        EXPECT_EQ(window->PageUrl(), before) << c.href;
        delete window.data();
    }
}

TEST_F(PreviewFixture, WebLinksGoToTheUsersBrowserOthersDoNothing)
{
    const struct { const char* href; const char* opened; } cases[] = {
        {"http://example.org/a", "http://example.org/a"},
        {"https://example.org/b", "https://example.org/b"},
        {"www.example.nl", "http://www.example.nl"},
        {"https://www.MyHeritage.nl/c", "https://www.myheritage.nl/c"},
        {"javascript:document.title='x'", nullptr},
        {"data:text/html,<b>x</b>", nullptr},
    };
    for (const auto& c : cases) {
        ShellOpenRecorder recorder;
        const QString page = dir.Write(QStringLiteral("w.html"), LinkPage(QString::fromLatin1(c.href)));
        Open(page);
        const QUrl before = window->PageUrl();
        Click();
        if (c.opened) {
            EXPECT_TRUE(WaitUntil([&] { return !recorder.Calls().isEmpty(); }, 10000)) << c.href;
            EXPECT_EQ(recorder.Calls(), QStringList{QString::fromLatin1(c.opened)}) << c.href;
        } else {
            // There is no event to wait for when nothing should happen, so the test lets half a
            // second pass and then checks that the recorder is still empty.
            RunEventLoopFor(500);
            EXPECT_TRUE(recorder.Calls().isEmpty()) << c.href;
        }
        EXPECT_EQ(window->PageUrl(), before) << c.href;
        // "Pagina" is the default title of LinkPage. Had the javascript link run, the title would
        // be "x".
        EXPECT_EQ(window->PageTitle(), QStringLiteral("Pagina")) << c.href;
        EXPECT_TRUE(persons.empty());
        delete window.data();
    }
}

TEST_F(PreviewFixture, NoScriptRunsAndNothingIsFetchedFromTheNetwork)
{
    LoopbackHttpServer server;
    // The server answers a GET for whatever path with 200, so a request that got through would be
    // served and counted. The stylesheet, refresh, image and frame of the page below all point at
    // it.
    server.Serve("GET", ".*", 200, "body{}", "text/css");
    const QString page = dir.Write(
        QStringLiteral("s.html"),
        "<html><head><title>Vast</title><link rel='stylesheet' href='" + server.Url(QStringLiteral("/s.css")).toUtf8() +
            "'><meta http-equiv='refresh' content='0;url=" + server.Url(QStringLiteral("/refresh")).toUtf8() +
            "'></head><body><script>document.title='Veranderd';</script>"
            "<img src='" + server.Url(QStringLiteral("/i.png")).toUtf8() + "'>"
            "<iframe src='" + server.Url(QStringLiteral("/f.html")).toUtf8() + "'></iframe></body></html>");
    ShellOpenRecorder recorder;
    Open(page);
    // The refresh has a delay of 0 seconds, so it would have fired well within this time, as would
    // the script and the other requests.
    RunEventLoopFor(1500);
    EXPECT_EQ(window->PageTitle(), QStringLiteral("Vast"));
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_TRUE(recorder.Calls().isEmpty()); // a refresh opens nothing
    // A refresh that was followed would have left an http address here instead of the local file.
    EXPECT_TRUE(window->PageUrl().isLocalFile());
}

TEST_F(PreviewFixture, BackAndForwardFollowTheHistory)
{
    // Page A links to "b.html" by its bare name, which resolves against A's own folder, so both
    // files are written into the same directory and B exists before the click.
    dir.Write(QStringLiteral("b.html"), "<html><head><title>B</title></head><body>B</body></html>");
    Open(dir.Write(QStringLiteral("a.html"), LinkPage(QStringLiteral("b.html"), "A")));
    EXPECT_FALSE(window->ButBack->isEnabled());
    EXPECT_FALSE(window->ButForward->isEnabled());
    Click();
    ASSERT_TRUE(WaitUntil([&] { return window->PageTitle() == QLatin1String("B"); }, 10000));
    // The title and the state of the buttons need not change at the same moment, so the button
    // gets a wait of its own after the title has become "B".
    EXPECT_TRUE(WaitUntil([&] { return window->ButBack->isEnabled(); }, 5000));
    EXPECT_FALSE(window->ButForward->isEnabled());
    window->ButBack->click();
    ASSERT_TRUE(WaitUntil([&] { return window->PageTitle() == QLatin1String("A"); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return window->ButForward->isEnabled() && !window->ButBack->isEnabled(); }, 5000));
}

TEST_F(PreviewFixture, SavingCopiesThePageBytesAndTheFolder)
{
    // A UTF-16 page with a zero byte in its second character.
    const QByteArray utf16("\xFF\xFE<\0h\0t\0m\0l\0>\0\xE9\0<\0/\0h\0t\0m\0l\0>\0", 26);
    const QString run = dir.MakeDir(QStringLiteral("Rapportuitvoer/5"));
    dir.Write(QStringLiteral("Rapportuitvoer/5/STIRWENTMP.html"), utf16);
    dir.Write(QStringLiteral("Rapportuitvoer/5/a.png"), "png");
    const QString target = dir.MakeDir(QStringLiteral("doel"));
    TFrmPreview::FileDialog asked;
    TFrmPreview::Choosers choosers;
    // Takes the place of the save dialog: it keeps what the window asked for and answers with a
    // new name in another folder. It refers to locals of this test, so it must not be called once
    // the test body has ended.
    choosers.saveFile = [&](QWidget*, const TFrmPreview::FileDialog& d) {
        asked = d;
        return target + QStringLiteral("/mijn.html");
    };
    TFrmPreview::ZetChoosers(choosers);
    // The three flags stand for removing the folder on close, copying the folder on save, and
    // saving as a folder. Here the first two are on, so the user picks a file name and the
    // neighbouring files go along.
    Open(run + QStringLiteral("/STIRWENTMP.html"), QStringLiteral(".html"), true, true, false);
    window->ButSaveClick();
    EXPECT_EQ(asked.title, QStringLiteral("Bewaren"));
    EXPECT_EQ(asked.folder, output);
    EXPECT_EQ(asked.filter, QStringLiteral("HTML (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtml"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("html"));
    // The page must arrive byte for byte under the chosen name. Reading and writing it as text
    // could alter the byte order mark or the zero bytes. The image keeps its own name, and the
    // page must not appear a second time under its old one.
    EXPECT_EQ(dir.Read(QStringLiteral("doel/mijn.html")), utf16);
    EXPECT_EQ(dir.Read(QStringLiteral("doel/a.png")), QByteArray("png"));
    EXPECT_FALSE(dir.Exists(QStringLiteral("doel/STIRWENTMP.html")));

    // Closing removes the run's folder.
    window->close();
    EXPECT_TRUE(WaitUntil([&] {
        // The closed window is destroyed through a deferred delete, which Qt does not handle in a
        // plain round of event processing. Sending it by hand, for every receiver, lets the
        // pointer become null inside this wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }, 5000));
    EXPECT_FALSE(QFileInfo::exists(run));
}

TEST_F(PreviewFixture, SavingAsFolderAndIntoTheOwnFolder)
{
    const QString run = dir.MakeDir(QStringLiteral("Rapportuitvoer/6"));
    dir.Write(QStringLiteral("Rapportuitvoer/6/Kwartierstaat.html"), "<html>k</html>");
    dir.Write(QStringLiteral("Rapportuitvoer/6/a.png"), "png");
    QString chosen = dir.MakeDir(QStringLiteral("map"));
    QString startedAt;
    TFrmPreview::Choosers choosers;
    // The folder argument works both ways: it comes in with the folder to start at and goes out
    // with the user's choice. Because chosen is captured by reference, changing it later changes
    // the answer to the second save.
    choosers.folder = [&](QWidget*, QString& folder) {
        startedAt = folder;
        folder = chosen;
        return true;
    };
    TFrmPreview::ZetChoosers(choosers);
    Open(run + QStringLiteral("/Kwartierstaat.html"), QStringLiteral(".html"), true, true, true);
    window->ButSaveClick();
    EXPECT_EQ(startedAt, output);
    EXPECT_EQ(dir.Read(QStringLiteral("map/Kwartierstaat.html")), QByteArray("<html>k</html>"));
    EXPECT_EQ(dir.Read(QStringLiteral("map/a.png")), QByteArray("png"));

    // Saved into its own folder: nothing is copied, and closing keeps the folder.
    chosen = run;
    // This window was opened with removal on close, so without this save the folder would be gone
    // after close(). Choosing the page's own folder must cancel that removal, and both files must
    // still have their contents.
    window->ButSaveClick();
    window->close();
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }, 5000));
    EXPECT_EQ(dir.Read(QStringLiteral("Rapportuitvoer/6/Kwartierstaat.html")), QByteArray("<html>k</html>"));
    EXPECT_EQ(dir.Read(QStringLiteral("Rapportuitvoer/6/a.png")), QByteArray("png"));
}

TEST_F(PreviewFixture, OpenSetsCaptionFilterAndTheEntryFlags)
{
    const QString page = dir.Write(QStringLiteral("Lijst.TXT"), "tekst");
    // The extension is given in capitals and without a dot, while the expected filter has it in
    // lower case as "*.txt". The caption and PageFile keep the spelling of the file.
    Open(page, QStringLiteral("TXT"));
    EXPECT_EQ(window->windowTitle(), page);
    EXPECT_EQ(window->PageFolder, dir.Path());
    EXPECT_EQ(window->PageFile, QStringLiteral("Lijst.TXT"));
    EXPECT_EQ(window->SaveFilter(), QStringLiteral("TXT (*.txt )|*.txt|Alle bestanden (*.*)|*.*"));
    delete window.data();

    const QString tmp = dir.Write(QStringLiteral("Rapportuitvoer/7/stirwentmp.HTML"), "<html></html>");
    // The file name differs from STIRWENTMP.html in its capitals. With the last argument false the
    // result is a temporary one: its folder goes on close and is copied on save.
    window = Preview::ShowReportResult(nullptr, 15, tmp, QStringLiteral(".html"), false);
    EXPECT_EQ(window->WindowKind(), 15);
    EXPECT_TRUE(window->DeleteFolderOnClose && window->CopyFolderOnSave && !window->SaveAsFolder);
    delete window.data();
    // With the last argument true and a page under its own name, the folder must survive closing,
    // and saving asks for a folder instead of a file.
    window = Preview::ShowReportResult(nullptr, 15, page, QStringLiteral(".html"), true);
    EXPECT_TRUE(!window->DeleteFolderOnClose && window->CopyFolderOnSave && window->SaveAsFolder);
    delete window.data();
    window = Preview::ShowListPage(nullptr, 2, page);
    EXPECT_TRUE(window->DeleteFolderOnClose && !window->CopyFolderOnSave && !window->SaveAsFolder);
    EXPECT_EQ(window->WindowKind(), 2);
    delete window.data();
    window = Preview::ShowExistingPage(nullptr, page);
    EXPECT_TRUE(!window->DeleteFolderOnClose && !window->CopyFolderOnSave && !window->SaveAsFolder);
    EXPECT_EQ(window->WindowKind(), -1);
    // ShowExistingPage receives no extension, so this filter has to come from the file name, and
    // it equals the one for the explicit "TXT" above.
    EXPECT_EQ(window->SaveFilter(), QStringLiteral("TXT (*.txt )|*.txt|Alle bestanden (*.*)|*.*"));
    // Capitals make no difference, and a bare dot, an extension with nothing after it, counts as
    // HTML too.
    for (const char* extension : {".HTML", ".htm", "."}) EXPECT_TRUE(Preview::IsHtmlResult(QLatin1String(extension)));
    EXPECT_FALSE(Preview::IsHtmlResult(QStringLiteral(".txt")));
}
