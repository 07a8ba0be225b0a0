// The window check for the main window, without a tree and with a filled tree
// open: made at the font sizes 10, 12 and 16 on a laptop screen of 1366 x 768, it
// must lie on the screen with every visible control inside it (menus, tool bars,
// status bar, side panel, bookmark strip, person pages), every text whole, no
// letters cut at the bottom and no two labels over each other, on every page a
// user can switch to. The screen is the offscreen platform's, set up for a child
// run of this binary, as the window check of the other windows does.

#include "PersoonPaginasFixture.h"

#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/nsStamboomSettings.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"
#include "ui/VclColors.h"
#include "support/ChildRun.h"
#include "support/Passen.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const char* const kVariabele = "STIRWEN_HOOFDVENSTERKEURING";
constexpr QSize kLaptop(1366, 768);

class HoofdvensterKeuring : public PersoonPaginasTest
{
protected:
    void TearDown() override
    {
        nsStirwenSettings::PreferencesMain.FontSize = m_grootte;
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = m_personen;
        PersoonPaginasTest::TearDown();
    }

    // What the check finds on the window as it stands, and on every page of its
    // tab and stacked pages a user can switch to.
    void Keur(const char* wat)
    {
        TFrmPersoon& w = Venster();
        // The layouts settle over a few rounds of the event loop (a column's
        // least width goes up to the window, which then grows), as the user
        // sees the window afterwards.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(w.isVisible()) << wat;
        EXPECT_EQ(passen::Gebreken(w), QStringList()) << wat;
        passen::ElkePagina(w, [&](const QString& pagina) {
            EXPECT_EQ(passen::Gebreken(w), QStringList()) << wat << ", " << pagina.toStdString();
        });
    }

    // A filled tree saved with bookmarks on several persons, so that the window
    // shows its bookmark strip beside the persons, parents, partners, children
    // and facts of the person pages.
    QString BoomMetBladwijzers()
    {
        const QString pad = m_dir.FilePath(QStringLiteral("Keuring.stwf"));
        auto boom = MaakGevuldeBoom(pad, 40);
        if (!boom) return {};
        const auto& lijst = boom->Personenlijst();
        boom->Eigenschappen.HuidigePersoon = lijst.SortedAt(20);
        auto& bladwijzers = nsStamboomSettings::Settings().Bladwijzers;
        bladwijzers.clear();
        for (std::uint32_t i = 0; i < 12; ++i)
            bladwijzers.push_back({static_cast<std::int32_t>(lijst.SortedAt(i * 3)),
                                   QStringLiteral("Bladwijzer %1").arg(i + 1), clBlue, false, i % 2 == 0});
        if (!boom->BoomBewaren() || !boom->SchrijfHeader()) return {};
        return pad;
    }

    // At the largest font size, a window stored larger than the screen and
    // partly off it, a side panel stored wider than the screen leaves room for
    // beside the person pages, and pages that need more height than the screen
    // has: the window lies on the screen, the pages scroll up and down inside
    // it, the side panel gives way down to its list's tool bar and status
    // texts, and where the pages are still wider than the room left them they
    // scroll sideways; no control of the window's frame reaches outside its
    // parent.
    void KrappeRuimte()
    {
        const QString pad = BoomMetBladwijzers();
        ASSERT_FALSE(pad.isEmpty());
        nsStirwenSettings::PreferencesMain.FontSize = 16;
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = true;
        auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
        // Crosswise: ScreenTop holds the left edge, ScreenLeft the top edge.
        scherm.ScreenTop = 700;
        scherm.ScreenLeft = 400;
        scherm.ScreenWidth = 1600;
        scherm.ScreenHeight = 1000;
        scherm.PanelLeftWidth = 700;
        TFrmPersoon& w = Venster();
        w.show();
        ASSERT_TRUE(w.OpenBestand(pad, false));
        ASSERT_TRUE(WachtOpVerwanten());
        w.PageMain->setMinimumHeight(kLaptop.height());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QRect vak = w.frameGeometry();
        EXPECT_TRUE(w.screen()->availableGeometry().contains(vak))
            << vak.x() << "," << vak.y() << " " << vak.width() << "x" << vak.height();
        auto* rol = w.findChild<QScrollArea*>(QStringLiteral("RolMidden"));
        ASSERT_NE(rol, nullptr);
        EXPECT_TRUE(rol->verticalScrollBar()->isVisible());
        EXPECT_GT(rol->verticalScrollBar()->maximum(), 0);
        ASSERT_TRUE(w.PnlLinks->isVisible());
        EXPECT_LT(w.PnlLinks->width(), 700);
        auto* lijst = w.PnlLinks->findChild<TcmpPersonenlijst*>();
        ASSERT_NE(lijst, nullptr);
        EXPECT_GE(w.PnlLinks->width(), lijst->ToolBar1->width());
        // At this font size the pages, the family panels and the side panel at
        // its least are wider than the screen: the side panel has given way as
        // far as it goes, and the pages scroll sideways.
        EXPECT_LE(w.PnlLinks->width(), std::max(w.PnlLinks->layout()->minimumSize().width(),
                                                lijst->StatusBar->sizeHint().width()));
        EXPECT_TRUE(rol->horizontalScrollBar()->isVisible());
        EXPECT_GT(rol->widget()->width(), rol->viewport()->width());
        EXPECT_GT(rol->horizontalScrollBar()->maximum(), 0);
        // The frame's own panels; the person pages inside them are theirs.
        QStringList frame;
        for (const QString& gebrek : passen::Buiten(w))
            for (const char* naam : {"PnlMain", "PnlLinks", "PnlAlignRechts", "RolMidden", "PnlMidden",
                                     "PageMain", "pagTabPersoon", "PnlFamilie", "StatusBar", "TcmpPersonenlijst"})
                if (gebrek.startsWith(QLatin1String(naam) + QLatin1Char(':'))) frame.append(gebrek);
        EXPECT_EQ(frame, QStringList());
    }

    // At the largest font size the pages are wider than the laptop's screen
    // leaves them: the side panel appearing beside them changes the room of
    // the middle column. Once the column is resized, the layout that holds it
    // asks its least size anew and does not keep the one it asked without the
    // side panel.
    void ZijpaneelVerschijnt()
    {
        const QString pad = BoomMetBladwijzers();
        ASSERT_FALSE(pad.isEmpty());
        nsStirwenSettings::PreferencesMain.FontSize = 16;
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = false;
        TFrmPersoon& w = Venster();
        w.show();
        ASSERT_TRUE(w.OpenBestand(pad, false));
        ASSERT_TRUE(WachtOpVerwanten());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        auto* rol = w.findChild<QScrollArea*>(QStringLiteral("RolMidden"));
        ASSERT_NE(rol, nullptr);
        QLayout* kolommen = w.PnlAlignRechts->layout();
        ASSERT_NE(kolommen, nullptr);
        const int plek = kolommen->indexOf(rol);
        ASSERT_GE(plek, 0);
        const QSize voor = rol->minimumSizeHint();
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = true;
        w.VerversScherm();
        ASSERT_TRUE(w.PnlLinks->isVisible());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QSize na = rol->minimumSizeHint();
        // Without a change of what the column asks the check shows nothing.
        ASSERT_NE(na.width(), voor.width());
        EXPECT_EQ(kolommen->itemAt(plek)->minimumSize().width(), na.width());
    }

    int m_grootte = nsStirwenSettings::PreferencesMain.FontSize;
    bool m_personen = nsStirwenSettings::PreferencesScreenMain.ShowPersons;
};

// The check itself, in a child whose screen is the laptop's; the variable says
// whether a tree is opened in the window.
TEST_F(HoofdvensterKeuring, Kind)
{
    const QString soort = qEnvironmentVariable(kVariabele);
    if (soort.isEmpty()) GTEST_SKIP() << "runs only as the child of the tests below";
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), kLaptop);
    // The settings of a new user: the program's defaults.
    Nsprogrammasettings::ReadProgramSettings(m_dir.FilePath(QStringLiteral("Nieuw.ini")));
    if (soort == QLatin1String("krap")) {
        KrappeRuimte();
        return;
    }
    if (soort == QLatin1String("zijpaneel")) {
        ZijpaneelVerschijnt();
        return;
    }
    const bool metBoom = soort == QLatin1String("met");
    const QString pad = metBoom ? BoomMetBladwijzers() : QString();
    if (metBoom) ASSERT_FALSE(pad.isEmpty());
    for (const int grootte : {10, 12, 16}) {
        SCOPED_TRACE(testing::Message() << "lettergrootte " << grootte);
        // The font size takes effect in a new window, as after a restart.
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = false;
        m_venster.reset();
        Venster().show();
        if (!metBoom) {
            Keur("zonder stamboom");
            m_venster.reset();
            continue;
        }
        ASSERT_TRUE(Venster().OpenBestand(pad, false));
        ASSERT_NE(Venster().Persoon(), nullptr);
        ASSERT_TRUE(WachtOpVerwanten());
        ASSERT_TRUE(Venster().pagTabPersoon->isVisible());
        Keur("met stamboom");
        // The persons list in the side panel takes its width from the pages.
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = true;
        Venster().VerversScherm();
        ASSERT_TRUE(Venster().PnlLinks->isVisible());
        Keur("met stamboom en personenlijst");
        m_venster.reset();
    }
}

// The child run of the check on the laptop's screen, with or without a tree.
void KeurInKind(const char* soort)
{
    TempDir dir;
    const QString scherm = dir.WriteText(
        QStringLiteral("laptop.json"),
        QStringLiteral("{\"screens\": [{\"name\": \"Laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2,"
                       " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
            .arg(kLaptop.width())
            .arg(kLaptop.height()));
    const ChildRunResult run =
        RunTestChild(QStringLiteral("HoofdvensterKeuring.Kind"),
                     {{QString::fromLatin1(kVariabele), QString::fromLatin1(soort)},
                      {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + scherm},
                      // The web engine's sandbox refuses to start as root (a test
                      // machine's user) and would end the child.
                      {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1")}});
    EXPECT_TRUE(run.normalExit) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The child ran the check, not skipped it.
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("SKIPPED"))) << run.output.toStdString();
}

TEST_F(HoofdvensterKeuring, ZonderStamboomPastOpEenLaptopschermBijElkeLettergrootte)
{
    KeurInKind("zonder");
}

TEST_F(HoofdvensterKeuring, MetStamboomPastOpEenLaptopschermBijElkeLettergrootte)
{
    KeurInKind("met");
}

TEST_F(HoofdvensterKeuring, BijKrappeRuimteSchuivenDePaginasEnBlijftHetVensterOpHetScherm)
{
    KeurInKind("krap");
}

TEST_F(HoofdvensterKeuring, DeMiddenkolomVraagtZijnMinimumOpnieuwAlsHetZijpaneelVerschijnt)
{
    KeurInKind("zijpaneel");
}

} // namespace
