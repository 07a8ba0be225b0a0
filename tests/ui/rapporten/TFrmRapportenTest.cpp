// The reports window on fixture folders with a real web view, offscreen; the
// report start is a recorder.
#include "RapportenMappen.h"

#include "base/FileOperations.h"

#include "settings/Nsprogrammasettings.h"
#include "support/BronMap.h"
#include "support/EventWait.h"
#include "support/WebViewClick.h"
#include "ui/TdlgQuestion.h"
#include "ui/rapporten/TFrmRapporten.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>

#include <vector>

namespace {

// One call of the report start, with its arguments in the order of the callback. The defaulted
// comparison lets a test compare the whole list of calls at once, including their number and
// order.
struct Start
{
    QString pad;
    bool ctrl;
    bool shift;
    bool alt;
    bool operator==(const Start&) const = default;
};

// A page whose only content is one link covering the whole view.
QByteArray LinkPage(const QString& href, const char* extra = "")
{
    return QByteArray("<html><head><title>Info</title></head><body style='margin:0'>") + extra +
           "<a href=\"" + href.toUtf8() +
           "\" "
           "style='display:block;position:absolute;left:0;top:0;width:100%;height:100%'>link</a></body></"
           "html>";
}

// The window is made on the first call of Venster(), not in SetUp, so that a test can first write
// its templates and settings. Report starts end up in m_starts and message texts in m_meldingen,
// where the tests read them.
class TFrmRapportenTest : public RapportenMappen
{
protected:
    void SetUp() override
    {
        // The base class must come first: it sets the folders from which Sjablonen() gets its
        // path, and the files below are written there.
        RapportenMappen::SetUp();
        Nsprogrammasettings::ProgramSettings.ReportScreen = {};
        // Questions are answered here without a dialog, which would otherwise hold up the test,
        // and their text is kept. The call returns the previous hook, which TearDown puts back.
        m_hook = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            m_meldingen << r.text;
            return QuestionAnswer{7, false};
        });
        Maak(Sjablonen(), {"Stirwen-rapporten/Kwartier staat.qsj", "Stirwen-rapporten/Sub/Diep.qsj"});
        // Maak gives each file its own name as content, so a template of zero bytes has to be
        // written directly.
        WriteFileBytes(Sjablonen() + QStringLiteral("Stirwen-rapporten/Leeg.qsj"), QByteArray());
    }
    void TearDown() override
    {
        // The window stores its place in ReportScreen, so it is deleted before that setting is
        // cleared. It also goes before the hook that refers to this fixture is replaced.
        delete m_venster.data();
        ZetQuestionDialogHook(m_hook);
        Nsprogrammasettings::ProgramSettings.ReportScreen = {};
        RapportenMappen::TearDown();
    }

    TFrmRapporten& Venster()
    {
        // The pointer becomes null when a test deletes the window, so the next call makes a fresh
        // one. Its tree is filled when it is shown, so call show() before looking for nodes.
        if (!m_venster)
            m_venster =
                new TFrmRapporten(nullptr, [this](const QString& pad, bool ctrl, bool shift, bool alt) {
                    m_starts.push_back({pad, ctrl, shift, alt});
                });
        return *m_venster;
    }

    // The node at a path of captions.
    QTreeWidgetItem* Knoop(const QStringList& route)
    {
        QTreeWidget* boom = Venster().TreeViewRapporten;
        QTreeWidgetItem* gevonden = nullptr;
        for (int i = 0; i < boom->topLevelItemCount(); ++i)
            if (boom->topLevelItem(i)->text(0) == route[0]) gevonden = boom->topLevelItem(i);
        // Each round goes one level deeper, from the children of the node found so far. A caption
        // that is missing gives null, which ends the loop and is returned. The route must hold at
        // least one caption, because route[0] is read without a check.
        for (qsizetype d = 1; gevonden && d < route.size(); ++d) {
            QTreeWidgetItem* volgende = nullptr;
            for (int i = 0; i < gevonden->childCount(); ++i)
                if (gevonden->child(i)->text(0) == route[d]) volgende = gevonden->child(i);
            gevonden = volgende;
        }
        return gevonden;
    }

    QTreeWidgetItem* Kies(const QStringList& route)
    {
        QTreeWidgetItem* knoop = Knoop(route);
        EXPECT_NE(knoop, nullptr) << route.join(u'/').toStdString();
        // Making the node current is what the window reacts to, so this has the effect of a user's
        // selection. With a missing node the test is marked as failed and null is returned.
        if (knoop) Venster().TreeViewRapporten->setCurrentItem(knoop);
        return knoop;
    }

    // Clicks the middle of the information pane, as the user does.
    void Klik() { ASSERT_TRUE(ClickWebView(Venster().Browser())); }

    // The count runs on for the life of a window: the first page needs n = 1 and a second
    // selection n = 2. After the window is deleted and made again it starts over.
    void WachtOpPagina(int n)
    {
        ASSERT_TRUE(WaitUntil([&] { return Venster().LoadsFinished() >= n; }, 30000));
    }

    // Captions of folders end in "..." and those of templates drop ".qsj", so this route leads to
    // "Stirwen-rapporten/Kwartier staat.qsj".
    const QStringList kKwartier{QStringLiteral("Standaard tekstrapporten..."),
                                QStringLiteral("Stirwen-rapporten..."), QStringLiteral("Kwartier staat")};
    QPointer<TFrmRapporten> m_venster;
    std::vector<Start> m_starts;
    QStringList m_meldingen;
    QuestionDialogHook m_hook;
};

TEST_F(TFrmRapportenTest, ShowingBuildsTheTreeWithoutSelection)
{
    Venster().show();
    QTreeWidget* boom = Venster().TreeViewRapporten;
    // The plug-in folder is still empty here, so the templates give the one root. After a template
    // is added there, the second show must give two.
    ASSERT_EQ(boom->topLevelItemCount(), 1);
    EXPECT_EQ(boom->currentItem(), nullptr);
    EXPECT_FALSE(Venster().ButRapport->isEnabled());
    QTreeWidgetItem* map =
        Knoop({QStringLiteral("Standaard tekstrapporten..."), QStringLiteral("Stirwen-rapporten...")});
    ASSERT_NE(map, nullptr);
    QStringList kinderen;
    for (int i = 0; i < map->childCount(); ++i)
        kinderen << map->child(i)->text(0);
    // The subfolder is expected before the templates, and the empty template is listed as well,
    // although it cannot be started.
    EXPECT_EQ(kinderen, (QStringList{QStringLiteral("Sub..."), QStringLiteral("Kwartier staat"),
                                     QStringLiteral("Leeg")}));

    // Shown again, the tree follows the folders.
    Venster().hide();
    Maak(Plugins(), {"Eigen/Lijst.qsj"});
    // The tree is read again on each show, in the same widget, so the pointer taken above stays
    // usable.
    Venster().show();
    EXPECT_EQ(boom->topLevelItemCount(), 2);
    EXPECT_NE(
        Knoop({QStringLiteral("Overige rapporten..."), QStringLiteral("Eigen..."), QStringLiteral("Lijst")}),
        nullptr);
}

TEST_F(TFrmRapportenTest, PlaceComesFromAndGoesToTheSwappedSettings)
{
    // This refers to the live settings, not to a copy, so the values that the window stores on
    // hiding can be read through it.
    auto& plek = Nsprogrammasettings::ProgramSettings.ReportScreen;
    plek.ScreenTop = 40;  // the left edge
    plek.ScreenLeft = 70; // the top edge
    plek.ScreenWidth = 700;
    plek.ScreenHeight = 500;
    plek.SplitHorizontal = 180;
    Venster().show();
    // ScreenTop holds the x and ScreenLeft the y, so 40 and 70 give the point (40, 70). Code that
    // puts the names right on one side alone would swap the coordinates at each show.
    EXPECT_EQ(Venster().pos(), QPoint(40, 70));
    EXPECT_EQ(Venster().size(), QSize(700, 500));
    EXPECT_EQ(Venster().PnlLeft->width(), 180);

    Venster().move(55, 66);
    Venster().resize(640, 480);
    Venster().Splitter1->setSizes({210, 430});
    // Hiding is the moment at which the place is stored. The new numbers all differ from the ones
    // loaded, so a value that was not written would show up below.
    Venster().hide();
    EXPECT_EQ(plek.ScreenTop, 55);
    EXPECT_EQ(plek.ScreenLeft, 66);
    EXPECT_EQ(plek.ScreenWidth, 640);
    EXPECT_EQ(plek.ScreenHeight, 480);
    EXPECT_EQ(plek.SplitHorizontal, 210);

    // A stored 0 gives the splitter 200.
    plek.SplitHorizontal = 0;
    Venster().show();
    EXPECT_EQ(Venster().PnlLeft->width(), 200);
}

TEST_F(TFrmRapportenTest, SelectingShowsTheInformationAndEnablesTheButton)
{
    // An information page belongs to a template by its base name, "Kwartier staat.html" beside
    // "Kwartier staat.qsj". A folder has a page inside it that bears the folder's own name.
    Maak(Sjablonen(), {"Stirwen-rapporten/Kwartier staat.html", "Stirwen-rapporten/Stirwen-rapporten.html"});
    Venster().show();
    Kies(kKwartier);
    WachtOpPagina(1);
    EXPECT_EQ(Venster().PageUrl(),
              QUrl::fromLocalFile(Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartier staat.html")));
    EXPECT_TRUE(Venster().ButRapport->isEnabled());
    EXPECT_EQ(HelpContext(Venster().TreeViewRapporten), 30011000);

    Kies({QStringLiteral("Standaard tekstrapporten..."), QStringLiteral("Stirwen-rapporten...")});
    WachtOpPagina(2);
    EXPECT_EQ(Venster().PageUrl(),
              QUrl::fromLocalFile(Sjablonen() + QStringLiteral("Stirwen-rapporten/Stirwen-rapporten.html")));
    // A folder can show a page but has no template to start, so the button must go off again after
    // the template had turned it on.
    EXPECT_FALSE(Venster().ButRapport->isEnabled());

    Kies({QStringLiteral("Standaard tekstrapporten..."), QStringLiteral("Stirwen-rapporten..."),
          QStringLiteral("Leeg")});
    EXPECT_FALSE(Venster().ButRapport->isEnabled());
}

// A fresh install: the shipped templates as they come. The "Informatie" entry
// shows its page, and its button starts its own template.
TEST_F(TFrmRapportenTest, TheShippedInformationEntryShowsItsPageAndStartsItsReport)
{
    const QString source = BronMap() + QStringLiteral("/resources/Stirwen-sjablonen");
    // Sjablonen() ends in a slash, as the joined paths in these tests show, and cleanPath takes it
    // off before the copy.
    ASSERT_TRUE(CopyFolderTree(source, QDir::cleanPath(Sjablonen())));
    Venster().show();
    // This entry stands at the top level of the tree, beside the folders, and its caption has no
    // dots because it is a template itself.
    QTreeWidgetItem* informatie = Kies({QStringLiteral("Informatie")});
    ASSERT_NE(informatie, nullptr);
    WachtOpPagina(1);
    EXPECT_EQ(Venster().PageUrl(), QUrl::fromLocalFile(Sjablonen() + QStringLiteral("Informatie.html")));
    EXPECT_TRUE(Venster().ButRapport->isEnabled());
    Venster().ButRapport->click();
    EXPECT_EQ(m_starts, (std::vector<Start>{{Sjablonen() + QStringLiteral("Informatie.qsj"), false, false, false}}));
}

TEST_F(TFrmRapportenTest, ButtonAndDoubleClickHandTheTemplateToTheReportStart)
{
    Venster().show();
    const QString kwartier = Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartier staat.qsj");
    QTreeWidgetItem* knoop = Kies(kKwartier);
    Venster().ButRapport->click();
    // The signal is sent directly, so the test does not depend on where the row is drawn.
    Q_EMIT Venster().TreeViewRapporten->itemDoubleClicked(knoop, 0);
    // A folder and an empty template start nothing.
    QTreeWidgetItem* map =
        Knoop({QStringLiteral("Standaard tekstrapporten..."), QStringLiteral("Stirwen-rapporten...")});
    Q_EMIT Venster().TreeViewRapporten->itemDoubleClicked(map, 0);
    Q_EMIT Venster().TreeViewRapporten->itemDoubleClicked(
        Knoop({QStringLiteral("Standaard tekstrapporten..."), QStringLiteral("Stirwen-rapporten..."),
               QStringLiteral("Leeg")}),
        0);
    Venster().TreeViewRapporten->setCurrentItem(map);
    // A click on a disabled button does nothing, so the handler is called directly to show that it
    // refuses a folder by itself. The two entries below therefore come from the one click and the
    // first double-click.
    Venster().ButRapportClick();
    EXPECT_EQ(m_starts,
              (std::vector<Start>{{kwartier, false, false, false}, {kwartier, false, false, false}}));
}

TEST_F(TFrmRapportenTest, AnInformationPageRunsNoScript)
{
    WriteFileBytes(Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartier staat.html"),
                   "<html><head><title>Info</title></head><body>"
                   "<script>document.title='gedraaid';</script><p>Uitleg</p></body></html>");
    Venster().show();
    Kies(kKwartier);
    WachtOpPagina(1);
    // The script would change the title to "gedraaid". The pause gives a late change time to
    // arrive before the title is read.
    RunEventLoopFor(300);
    EXPECT_EQ(Venster().PageTitle(), QStringLiteral("Info"));
}

TEST_F(TFrmRapportenTest, AReportLinkReachesTheReportStartAndABadOneAMessage)
{
    const struct
    {
        const char* href;
        bool start;
    } gevallen[] = {
        {"[report]Kwartier%20staat.qsj", true},
        // A program in the folder is no template ("../" is tried without the engine).
        {"[REPORT]run.sh", false},
    };
    // The program really exists in the folder, so the message in the second case comes from its
    // not being a template and not from a missing file.
    Maak(Sjablonen(), {"Stirwen-rapporten/run.sh"});
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.href);
        m_starts.clear();
        m_meldingen.clear();
        WriteFileBytes(Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartier staat.html"),
                       LinkPage(QString::fromUtf8(g.href)));
        Venster().show();
        Venster().resize(700, 500);
        Kies(kKwartier);
        WachtOpPagina(1);
        RunEventLoopFor(200);
        const QUrl voor = Venster().PageUrl();
        Klik();
        // Waiting for either outcome lets a wrong one end the wait at once, and the checks below
        // then tell which of the two came.
        ASSERT_TRUE(WaitUntil([&] { return !m_starts.empty() || !m_meldingen.isEmpty(); }, 10000));
        // Gives a second start, a second message or an unwanted navigation time to appear before
        // the lists and the URL are compared.
        RunEventLoopFor(200);
        if (g.start) {
            EXPECT_EQ(
                m_starts,
                (std::vector<Start>{
                    {QDir::cleanPath(Sjablonen() + QStringLiteral("Stirwen-rapporten/Kwartier staat.qsj")),
                     false, false, false}}));
            EXPECT_TRUE(m_meldingen.isEmpty());
        } else {
            EXPECT_TRUE(m_starts.empty());
            ASSERT_EQ(m_meldingen.size(), 1);
            EXPECT_TRUE(m_meldingen[0].startsWith(QStringLiteral("Rapport niet gevonden: ")));
        }
        EXPECT_EQ(Venster().PageUrl(), voor);
        // The next case rewrites the same page, so it needs a new window, whose load count starts
        // at 0. With the old one WachtOpPagina(1) would return at once, before the new link was
        // loaded.
        delete m_venster.data();
    }
}

} // namespace
