// The two items of the main menu bar that the program draws itself, grabbed
// from the real menu bar: the donation item while highlighted and after its
// minute, the edition item in a test build, a release candidate and a release.

#include "MainWindowFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "mainwindow/MenuBalkStijl.h"
#include "settings/nsStirwenSettings.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Nsprogrammasettings::ProgramSettings;

namespace {

TEST(MenuBalkStijl, TextOffsetAndExtraHeightFollowTheFontSize)
{
    const struct
    {
        int grootte, offset, extra;
    } gevallen[] = {{8, 3, 0},   {11, 3, 0},  {12, 1, 0},  {13, -1, 0},
                    {14, -2, 0}, {15, -3, 1}, {16, -3, 0}, {20, -3, 0}};
    for (const auto& g : gevallen) {
        EXPECT_EQ(MenuTekstOffset(g.grootte), g.offset) << g.grootte;
        EXPECT_EQ(MenuExtraHoogte(g.grootte), g.extra) << g.grootte;
    }
}

class MenuBalkTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_test = nsStirwen::IsTestBuild;
        m_rc = nsStirwen::IsReleaseCandidate;
        m_grootte = nsStirwenSettings::PreferencesMain.FontSize;
    }
    void TearDown() override
    {
        m_venster.reset();
        nsStirwen::IsTestBuild = m_test;
        nsStirwen::IsReleaseCandidate = m_rc;
        nsStirwen::DonationHighlighted = false;
        nsStirwenSettings::PreferencesMain.FontSize = m_grootte;
        MainWindowFixture::TearDown();
    }

    std::unique_ptr<TFrmPersoon> m_venster;

private:
    bool m_test = false, m_rc = false;
    int m_grootte = 0;
};

// The colour in an item's rectangle right of its text.
QColor Vulling(const QImage& beeld, const QRect& vak)
{
    return beeld.pixelColor(vak.right() - 2, vak.top() + 2);
}

bool HeeftKleur(const QImage& beeld, const QRect& vak, const std::function<bool(const QColor&)>& past)
{
    for (int y = vak.top(); y <= vak.bottom(); ++y)
        for (int x = vak.left(); x <= vak.right(); ++x)
            if (past(beeld.pixelColor(x, y))) return true;
    return false;
}

TEST_F(MenuBalkTest, DonationAndEditionItemsAreFilledAsTheBuildAndTheHighlightSay)
{
    const auto rood = [](const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    const auto donker = [](const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };
    const struct
    {
        const char* wat;
        bool test, rc;
        QString tekst; // empty: the item is not shown
    } gevallen[] = {
        {"test build", true, false, QStringLiteral("Testversie")},
        {"release candidate", false, true, QStringLiteral("RC-versie")},
        {"release", false, false, QString()},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        nsStirwen::IsTestBuild = g.test;
        nsStirwen::IsReleaseCandidate = g.rc;
        nsStirwenSettings::PreferencesMain.FontSize = 10;
        // Last highlighted long ago: this start highlights the donation item.
        ProgramSettings.System.Dk = static_cast<std::int32_t>(objDate(1, 1, 2020).Value());
        m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        TFrmPersoon& w = *m_venster;
        w.show();
        // The first showing places the window from the settings; wide enough for the whole menu bar.
        w.resize(1400, 600);
        QApplication::processEvents();
        QMenuBar* balk = w.Binnen->menuBar();
        auto* doneer = qobject_cast<QAction*>(w.Control(QStringLiteral("MenuDoneer")));
        auto* versie = qobject_cast<QAction*>(w.Control(QStringLiteral("MenuVersieaanduiding")));
        ASSERT_TRUE(doneer && versie);
        ASSERT_TRUE(nsStirwen::DonationHighlighted);
        const QRect doneerVak = balk->actionGeometry(doneer);
        ASSERT_FALSE(doneerVak.isEmpty());
        const QRect versieVak = balk->actionGeometry(versie);

        QImage beeld = balk->grab().toImage();
        EXPECT_EQ(Vulling(beeld, doneerVak), QColor(0xC0, 0xDC, 0xC0));
        EXPECT_TRUE(HeeftKleur(beeld, doneerVak, donker)) << "black text";
        if (g.tekst.isEmpty()) {
            EXPECT_FALSE(versie->isVisible());
            EXPECT_TRUE(versieVak.isEmpty());
        } else {
            EXPECT_TRUE(versie->isVisible());
            EXPECT_EQ(versie->text(), g.tekst);
            ASSERT_FALSE(versieVak.isEmpty());
            EXPECT_EQ(Vulling(beeld, versieVak), QColor(Qt::white));
            EXPECT_EQ(HeeftKleur(beeld, versieVak, rood), g.rc) << "red text only in a release candidate";
            EXPECT_EQ(HeeftKleur(beeld, versieVak, donker), g.test) << "black text only in a test build";
        }

        // The minute is over: the donation item is filled as a button.
        w.TimerDoneerknopTimer();
        EXPECT_FALSE(nsStirwen::DonationHighlighted);
        beeld = balk->grab().toImage();
        EXPECT_EQ(Vulling(beeld, doneerVak), balk->palette().color(QPalette::Button));
        if (!g.tekst.isEmpty()) {
            EXPECT_EQ(Vulling(beeld, versieVak), QColor(Qt::white));
        }
        m_venster.reset();
    }
}

} // namespace
