/*
 * Tests the summary window in its two forms: the shared popup that follows the hover, and the
 * separate window with a caption bar that stays until it is closed. The fixture supplies a main
 * window of 800 by 600, which bounds size and position, a fixed font size, and a callback that
 * notes which person a double click goes to. Sizes are worked out from the window's own line
 * height and text widths, so most checks do not depend on the installed fonts. The last test
 * drives both forms through SamenvattingZweef, as a list window does. Preferences, main form,
 * callback and idle handler outlive a test, so TearDown puts them back or empties them.
 */
#include "ui/personenlijst/TFrmSamenvatting.h"

#include "SamenvattingBoom.h"
#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"
#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "ui/TFrmHint.h"

#include <QApplication>
#include <QClipboard>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class FrmSamenvatting : public SamenvattingBoom
{
protected:
    void SetUp() override
    {
        SamenvattingBoom::SetUp();
        // The preferences are copied before the font size changes, so that TearDown can restore
        // them whole.
        m_main = nsStirwenSettings::PreferencesMain;
        m_schermMain = nsStirwenSettings::PreferencesScreenMain;
        m_scherm = nsStirwenSettings::PreferencesScreen;
        nsStirwenSettings::PreferencesMain.FontSize = 12;
        hoofd.setGeometry(0, 0, 800, 600);
        ZetMainForm(&hoofd);
        TFrmSamenvatting::ZetGaNaar([this](std::uint32_t persoon) { getoond.push_back(persoon); });
        Familie();
    }
    void TearDown() override
    {
        // The callback holds this fixture's address and must be gone before the fixture is.
        TFrmSamenvatting::ZetGaNaar({});
        ZetMainForm(nullptr);
        nsStirwenSettings::PreferencesMain = m_main;
        nsStirwenSettings::PreferencesScreenMain = m_schermMain;
        nsStirwenSettings::PreferencesScreen = m_scherm;
        ZetIdleHandler({});
        SamenvattingBoom::TearDown();
    }

    // As a member it lives from before SetUp until after TearDown, so building the family falls
    // under it too.
    nsStirwen::PrivacyScope m_privacy{false};
    QWidget hoofd;
    std::vector<std::uint32_t> getoond;
    nsStirwenSettings::TPreferencesMain m_main;
    nsStirwenSettings::TPreferencesScreenMain m_schermMain;
    nsStirwenSettings::TPreferencesScreen m_scherm;
};

} // namespace

TEST_F(FrmSamenvatting, TheSharedPopupOfALonePersonIsTwoLinesHigh)
{
    TFrmSamenvatting popup;
    popup.ToonSamenvatting(100, 100, Alleen, ZweefIdle{}, *boom);
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.RegelHoogte(), 16);
    // Two lines of 16 plus 4 pixels of margin give 36.
    EXPECT_EQ(popup.height(), 2 * 16 + 4);
    EXPECT_EQ(popup.width(), popup.Breedste());
    EXPECT_EQ(popup.Breedste(), std::max(popup.RegelBreedte(QStringLiteral("Persoon:")),
                                         popup.RegelBreedte(QStringLiteral("Piet Alleen"))));
    EXPECT_TRUE(popup.Volgen());
    EXPECT_FALSE(popup.IsVenster());
}

TEST_F(FrmSamenvatting, AWideSummaryGetsHalfTheMainWindowAndStaysInsideIt)
{
    Mens(20, 1, QString(300, u'n'), QStringLiteral("Lang"));
    // Person 20 comes after Familie has loaded the tree, so the person list is filled again before
    // the popup asks for them.
    ASSERT_TRUE(boom->VulPersonenlijst());
    TFrmSamenvatting popup;
    // The requested spot is near the bottom right corner, so a popup 400 wide, half of 800, cannot
    // stay there.
    popup.ToonSamenvatting(700, 590, 20, ZweefIdle{}, *boom);
    EXPECT_GT(popup.Breedste(), 400);
    EXPECT_EQ(popup.width(), 400);
    // Moved back inside the main window's right and bottom edges.
    EXPECT_EQ(popup.x(), hoofd.frameGeometry().right() + 1 - 400 - 3);
    // Qt's bottom() is one less than the real edge: 599 for a height of 600 from 0. Adding 1 gives
    // 600, from which the popup's height and a gap of 3 are taken.
    EXPECT_EQ(popup.y(), hoofd.frameGeometry().bottom() + 1 - popup.height() - 3);
}

TEST_F(FrmSamenvatting, WidthCountsTheDisplaySettingsAndTextMovesRightForTwoOfThem)
{
    TFrmSamenvatting popup;
    // Measured before the settings go on, as the base for the difference they make.
    const int kaal = popup.RegelBreedte(QStringLiteral("Piet Alleen"));
    auto& hoofdScherm = nsStirwenSettings::PreferencesScreenMain;
    auto& scherm = nsStirwenSettings::PreferencesScreen;
    hoofdScherm.ShowReliability = hoofdScherm.ShowGender = true;
    scherm.ShowPersonNote = scherm.ShowPersonFile = scherm.ShowPersonFact = scherm.ShowPersonTodo = true;
    // Each of the six settings adds a square as wide as the line is high: 6 * 16 = 96 pixels here.
    EXPECT_EQ(popup.RegelBreedte(QStringLiteral("Piet Alleen")), kaal + 6 * popup.RegelHoogte());
    // Two of those squares stand before the text, which then starts at 4 + 2 * 16 = 36. Headers
    // have none and stay at 4.
    EXPECT_EQ(popup.TekstX(Regel::Persoon), 4 + 2 * popup.RegelHoogte());
    EXPECT_EQ(popup.TekstX(Regel::Verwant), 4 + 2 * popup.RegelHoogte());
    EXPECT_EQ(popup.TekstX(Regel::Kop), 4);
}

TEST_F(FrmSamenvatting, AnUnknownPersonHidesTheWindow)
{
    TFrmSamenvatting popup;
    popup.ToonSamenvatting(10, 10, Alleen, ZweefIdle{}, *boom);
    ASSERT_TRUE(popup.isVisible());
    // The popup is already showing someone, so both the hiding and the emptied list must come from
    // this second call.
    popup.ToonSamenvatting(10, 10, 999, ZweefIdle{}, *boom);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(popup.Regels().empty());
}

TEST_F(FrmSamenvatting, ASummaryWindowHasItsCaptionBarAndWindowKind)
{
    // Made with new because closing deletes it; the QPointer turns null when that happens.
    auto* venster = new TFrmSamenvatting(nullptr, true);
    QPointer<TFrmSamenvatting> bewaakt(venster);
    venster->BouwSamenvatting(5, 5, Vader, true, ZweefIdle{}, *boom);
    EXPECT_TRUE(venster->IsVenster());
    EXPECT_EQ(venster->WindowType, 3);
    EXPECT_TRUE(venster->Controlbar->isVisible());
    EXPECT_EQ(venster->windowTitle(), QStringLiteral("Samenvatting van Jan Jansen [A1]"));
    EXPECT_EQ(venster->height(), static_cast<int>(venster->Regels().size()) * venster->RegelHoogte() +
                                     venster->Controlbar->sizeHint().height() + 4);
    venster->close();
    // The deletion is only posted by close(), and no event loop runs here to carry it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bewaakt.isNull());
}

TEST_F(FrmSamenvatting, DoubleClickGoesToTheLinesPersonOnlyOnPersonLines)
{
    TFrmSamenvatting venster(nullptr, true);
    // This window lives on the stack and must not be deleted by closing.
    venster.setAttribute(Qt::WA_DeleteOnClose, false);
    venster.BouwSamenvatting(5, 5, Solo, false, ZweefIdle{}, *boom);
    EXPECT_FALSE(venster.Volgen());
    const int h = venster.RegelHoogte();
    // Lines: 0 "Persoon:", 1 the name, 2 the double rule, 3 "Ouders:", 4 and 5 the parents.
    venster.RegelDubbelklik(0 * h + 2 + h / 2);
    // A header leads to no person, yet the double click does turn following on again.
    EXPECT_TRUE(getoond.empty());
    EXPECT_TRUE(venster.Volgen());
    // The middle of line n lies at n * h + 2 + h / 2, where 2 is the top margin: 4 * 16 + 2 + 8 =
    // 74 for the first parent.
    venster.RegelDubbelklik(4 * h + 2 + h / 2);
    ASSERT_EQ(getoond.size(), 1u);
    EXPECT_EQ(getoond[0], venster.Regels()[4].persoon);
    EXPECT_EQ(venster.GeklikteRegelPersoon(), getoond[0]);
    // Above the first line and below the last: nothing.
    venster.RegelDubbelklik(1);
    venster.RegelDubbelklik(static_cast<int>(venster.Regels().size()) * h + 2 + h / 2);
    EXPECT_EQ(getoond.size(), 1u);
    // The shared popup takes no double click.
    TFrmSamenvatting popup;
    popup.ToonSamenvatting(0, 0, Enig, ZweefIdle{}, *boom);
    popup.RegelDubbelklik(4 * h + 2 + h / 2);
    EXPECT_EQ(getoond.size(), 1u);
    venster.hide();
    popup.hide();
}

TEST_F(FrmSamenvatting, CopyPutsTheLinesOnTheClipboard)
{
    TFrmSamenvatting popup;
    popup.ToonSamenvatting(0, 0, Enig, ZweefIdle{}, *boom);
    // Emptied first, so that text from an earlier copy cannot satisfy the checks.
    QApplication::clipboard()->clear();
    popup.Action1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), SamenvattingTekst(popup.Regels()));
    EXPECT_TRUE(
        QApplication::clipboard()->text().startsWith(QStringLiteral("Persoon:\nKees Jansen\n\nOuders:")));
    popup.hide();
}

TEST_F(FrmSamenvatting, HoverPopupsFollowOpenOneWindowWithShiftAndHide)
{
    TFrmSamenvatting gedeeld;
    ASSERT_EQ(TFrmSamenvatting::Gedeeld(), &gedeeld);
    QWidget lijst;
    // The tree is passed as a function, so it is asked for when needed instead of being stored as
    // a pointer.
    SamenvattingZweef popups(
        &lijst, [this] { return boom.get(); }, ZweefIdle{}, false);
    popups.ToonSamenvatting({40, 50}, Vader);
    EXPECT_TRUE(gedeeld.isVisible());
    EXPECT_EQ(gedeeld.Persoon(), Vader);
    // Opening a separate window hides the shared popup. The new window becomes a child of lijst,
    // which is how it is found below.
    popups.NieuweSamenvatting({60, 70}, Moeder);
    EXPECT_FALSE(gedeeld.isVisible());
    const QList<TFrmSamenvatting*> vensters = lijst.findChildren<TFrmSamenvatting*>();
    ASSERT_EQ(vensters.size(), 1);
    EXPECT_TRUE(vensters[0]->isVisible());
    EXPECT_EQ(vensters[0]->Persoon(), Moeder);
    popups.ToonSamenvatting({40, 50}, Vader);
    // A shown popup that stopped following is what the hover leaves alone.
    EXPECT_FALSE(popups.SamenvattingAlsVenster());
    // The false stops the following, the same state a user reaches by keeping the popup;
    // SamenvattingAlsVenster then reports it as a window.
    gedeeld.BouwSamenvatting(40, 50, Vader, false, ZweefIdle{}, *boom);
    EXPECT_TRUE(popups.SamenvattingAlsVenster());
    popups.Verberg();
    EXPECT_FALSE(gedeeld.isVisible());
    vensters[0]->close();
}
