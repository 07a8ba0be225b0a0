// The window check for the main window without a tree: made at the font sizes
// 10, 12 and 16 on a laptop screen of 1366 x 768, it must lie on the screen with
// every visible control inside it (menus, tool bars, status bar, side panel),
// every text whole, no letters cut at the bottom and no two labels over each
// other. The screen is the offscreen platform's, set up for a child run of this
// binary, as the window check of the other windows does. The window with a
// tree open waits for the person pages' layout (the window check's list).

#include "PersoonPaginasFixture.h"

#include "settings/nsStirwenSettings.h"
#include "support/ChildRun.h"
#include "support/Passen.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

namespace {

const char* const kVariabele = "STIRWEN_HOOFDVENSTERKEURING";
constexpr QSize kLaptop(1366, 768);

class HoofdvensterKeuring : public PersoonPaginasTest
{
protected:
    void TearDown() override
    {
        nsStirwenSettings::PreferencesMain.FontSize = m_grootte;
        PersoonPaginasTest::TearDown();
    }

    // What the check finds on the window as it stands, per page of the person
    // pages that shows a tab.
    void Keur(const char* wat)
    {
        TFrmPersoon& w = Venster();
        QApplication::processEvents();
        EXPECT_TRUE(w.isVisible()) << wat;
        EXPECT_EQ(passen::Gebreken(w), QStringList()) << wat;
        auto* paginas = w.findChild<QTabWidget*>(QStringLiteral("PageMain"));
        if (!paginas || !paginas->isVisible()) return;
        for (int i = 0; i < paginas->count(); ++i) {
            if (!paginas->isTabVisible(i)) continue;
            paginas->setCurrentIndex(i);
            QApplication::processEvents();
            EXPECT_EQ(passen::Gebreken(w), QStringList()) << wat << ", pagina " << i;
        }
    }

    int m_grootte = nsStirwenSettings::PreferencesMain.FontSize;
};

// The check itself, in a child whose screen is the laptop's.
TEST_F(HoofdvensterKeuring, Kind)
{
    if (qEnvironmentVariableIsEmpty(kVariabele))
        GTEST_SKIP() << "runs only as the child of ZonderStamboomPastOpEenLaptopschermBijElkeLettergrootte";
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), kLaptop);
    for (const int grootte : {10, 12, 16}) {
        SCOPED_TRACE(testing::Message() << "lettergrootte " << grootte);
        // The font size takes effect in a new window, as after a restart.
        nsStirwenSettings::PreferencesMain.FontSize = grootte;
        m_venster.reset();
        Venster().show();
        Keur("zonder stamboom");
        m_venster.reset();
    }
}

TEST_F(HoofdvensterKeuring, ZonderStamboomPastOpEenLaptopschermBijElkeLettergrootte)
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
