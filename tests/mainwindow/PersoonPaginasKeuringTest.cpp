// The window check for the person pages: the main window with a filled tree
// open, made at the font sizes 10, 12 and 16 on a laptop screen of 1366 x 768,
// shows a married person with parents and children on every page and sub-page
// in turn. The top panel, the family panels and every page must hold their
// controls inside them, with every text whole, no letters cut at the bottom
// and no two labels over each other. The screen is the offscreen platform's,
// set up for a child run of this binary, as the main window's own check does.

#include "PersoonPaginasFixture.h"

#include "settings/nsStirwenSettings.h"
#include "store/StoredRecords.h"
#include "support/ChildRun.h"
#include "support/Passen.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>

namespace {

const char* const kVariabele = "STIRWEN_PERSOONPAGINASKEURING";
constexpr QSize kLaptop(1366, 768);

class PersoonPaginasKeuring : public PersoonPaginasTest
{
protected:
    void TearDown() override
    {
        nsStirwenSettings::PreferencesMain.FontSize = m_grootte;
        PersoonPaginasTest::TearDown();
    }

    // What the check finds in the column of the person pages (the top panel
    // and the pages beside the family panels) as it stands now.
    QStringList Gebreken()
    {
        QApplication::processEvents();
        auto* kolom = Venster().findChild<QWidget*>(QStringLiteral("PnlAlignRechts"));
        if (!kolom || !kolom->isVisible()) return {QStringLiteral("PnlAlignRechts: niet getoond")};
        QStringList uit = passen::Gebreken(*kolom);
        // A panel that scrolls holds its controls in its scrolled area: they
        // are checked inside that area, not against the column they scroll past.
        for (const QScrollArea* rol : kolom->findChildren<QScrollArea*>()) {
            const QWidget* inhoud = rol->widget();
            if (!inhoud || !inhoud->isVisible() || inhoud->height() <= rol->viewport()->height()) continue;
            QSet<QString> namen{inhoud->objectName()};
            for (const QWidget* w : inhoud->findChildren<QWidget*>()) namen.insert(w->objectName());
            uit.removeIf([&namen](const QString& gebrek) {
                return namen.contains(gebrek.section(QStringLiteral(": "), 0, 0)) ||
                       namen.contains(gebrek.section(QStringLiteral(" / "), 0, 0));
            });
            uit += passen::Gebreken(*inhoud);
            m_gerold.insert(inhoud->objectName());
        }
        return uit;
    }

    // Every page of the person pages that shows a tab, and on the relation
    // page every sub-page, each checked while it is the one shown.
    void KeurPaginas()
    {
        auto* paginas = Venster().findChild<QTabWidget*>(QStringLiteral("PageMain"));
        ASSERT_NE(paginas, nullptr);
        ASSERT_TRUE(paginas->isVisible());
        int getoond = 0;
        for (int i = 0; i < paginas->count(); ++i) {
            if (!paginas->isTabVisible(i)) continue;
            paginas->setCurrentIndex(i);
            ++getoond;
            const QString naam = paginas->widget(i)->objectName();
            EXPECT_EQ(Gebreken(), QStringList()) << naam.toStdString();
            auto* boek = paginas->widget(i)->findChild<QTabWidget*>(QStringLiteral("PageHuwelijk"));
            if (!boek) continue;
            int subGetoond = 0;
            for (int j = 0; j < boek->count(); ++j) {
                if (!boek->isTabVisible(j)) continue;
                boek->setCurrentIndex(j);
                ++subGetoond;
                EXPECT_EQ(Gebreken(), QStringList())
                    << naam.toStdString() << " / " << boek->widget(j)->objectName().toStdString();
            }
            // A marriage shows its three sub-pages.
            EXPECT_EQ(subGetoond, 3) << naam.toStdString();
        }
        // Persoon, Geboorte, Huwelijk, Overlijden, Feiten, Verwanten, Groepen, Diversen.
        EXPECT_GE(getoond, 8);
    }

    // The person pages' least heights leave the window on the laptop screen:
    // the top panel, the tabs and the page fit in the screen's height less what
    // the window puts around the column of the pages (menus, tool bars, status bar).
    void KeurHoogten()
    {
        TFrmPersoon& w = Venster();
        auto* kolom = w.findChild<QWidget*>(QStringLiteral("PnlAlignRechts"));
        auto* boven = w.findChild<QWidget*>(QStringLiteral("PnlBoven"));
        auto* paginas = w.findChild<QTabWidget*>(QStringLiteral("PageMain"));
        ASSERT_TRUE(kolom && boven && paginas);
        const int ruimte = w.screen()->availableGeometry().height() - (w.height() - kolom->height());
        const int kop = paginas->height() - paginas->currentWidget()->height();
        for (const char* naam : {"TabPersoon", "TabPersGeboorte", "TabPersHuwelijk", "TabPersOverlijden", "TabFeiten",
                                 "TabVerwanten", "TabGroepen", "TabDiversen"}) {
            auto* pagina = paginas->findChild<QWidget*>(QString::fromLatin1(naam));
            ASSERT_NE(pagina, nullptr) << naam;
            EXPECT_LE(boven->height() + kop + pagina->minimumSizeHint().height(), ruimte) << naam;
        }
    }

    int m_grootte = nsStirwenSettings::PreferencesMain.FontSize;
    // The scrolled areas that scrolled during the check.
    QSet<QString> m_gerold;
};

// A page whose tab is hidden (the online information outside test mode) asks
// no height of the middle column: the pages are as low as the tallest page a
// user can reach, at the largest font size where the hidden page needs more.
TEST_F(PersoonPaginasKeuring, EenVerborgenPaginaVraagtGeenHoogte)
{
    nsStirwenSettings::PreferencesMain.FontSize = 16;
    Open(9);
    TFrmPersoon& w = Venster();
    QApplication::processEvents();
    auto* online = w.findChild<QWidget*>(QStringLiteral("TabOnlineInformatie"));
    ASSERT_NE(online, nullptr);
    ASSERT_FALSE(w.PageMain->isTabVisible(w.PageMain->indexOf(online)));
    int hoogste = 0;
    for (int i = 0; i < w.PageMain->count(); ++i)
        if (w.PageMain->isTabVisible(i))
            hoogste = std::max(hoogste, w.PageMain->widget(i)->minimumSizeHint().height());
    // The hidden page would need more than every page shown.
    ASSERT_NE(online->layout(), nullptr);
    const int verborgen = online->layout()->totalMinimumSize().height();
    ASSERT_GT(verborgen, hoogste + 20);
    const int kop = w.PageMain->height() - w.PageMain->currentWidget()->height();
    EXPECT_LT(w.PageMain->minimumSizeHint().height(), kop + verborgen);
    // Shown, it is counted.
    w.PageMain->setTabVisible(w.PageMain->indexOf(online), true);
    w.PageMain->setCurrentWidget(online);
    QApplication::processEvents();
    EXPECT_GE(w.PageMain->minimumSizeHint().height(), kop + verborgen);
}

// The check itself, in a child whose screen is the laptop's.
TEST_F(PersoonPaginasKeuring, Kind)
{
    if (qEnvironmentVariableIsEmpty(kVariabele))
        GTEST_SKIP() << "runs only as the child of MetStamboomPassenOpEenLaptopschermBijElkeLettergrootte";
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), kLaptop);
    const QString pad = BewaardeBoom(QStringLiteral("Keuring.stwf"), 40);
    ASSERT_FALSE(pad.isEmpty());
    for (const int grootte : {10, 12, 16}) {
        SCOPED_TRACE(testing::Message() << "lettergrootte " << grootte);
        // The font size takes effect in a new window, as after a restart.
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        m_venster.reset();
        TFrmPersoon& w = Venster();
        w.show();
        ASSERT_TRUE(w.OpenBestand(pad, false));
        ASSERT_NE(ToonEerste([](PersonComplete& m) {
                      return !m.Ouders.empty() && !m.Kinderen.empty() && m.Partners.size() == 1 &&
                             m.CurrentRelation().Relatievorm == RelatievormHuwelijk;
                  }),
                  0u);
        // At the window's own size, and at its least size, where the pages
        // are lowest and their fields scroll.
        KeurPaginas();
        w.resize(w.minimumSizeHint());
        QApplication::processEvents();
        KeurPaginas();
        if (grootte == 16) EXPECT_TRUE(m_gerold.contains(QStringLiteral("pnlGeboorteTop")));
        KeurHoogten();
        m_venster.reset();
    }
}

TEST_F(PersoonPaginasKeuring, MetStamboomPassenOpEenLaptopschermBijElkeLettergrootte)
{
    TempDir dir;
    const QString scherm = dir.WriteText(
        QStringLiteral("laptop.json"),
        QStringLiteral("{\"screens\": [{\"name\": \"Laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2,"
                       " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
            .arg(kLaptop.width())
            .arg(kLaptop.height()));
    const ChildRunResult run =
        RunTestChild(QStringLiteral("PersoonPaginasKeuring.Kind"),
                     {{QString::fromLatin1(kVariabele), QStringLiteral("1")},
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

} // namespace
