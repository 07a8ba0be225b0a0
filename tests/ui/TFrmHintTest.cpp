/*
 * Checks how the hint window gets its size and what it does with the application's idle handler.
 * ClientGrootte turns a line count, a text width and a font size into a window size, which
 * ToonHint applies. ToonHint also remembers an idle handler with its owner, and FormActivate later
 * puts that handler in the idle slot or empties the slot.
 */
#include "ui/TFrmHint.h"

#include "platform/IdleSlot.h"
#include "settings/nsStirwenSettings.h"

#include <QFontMetrics>
#include <QObject>
#include <QPlainTextEdit>

#include <QScreen>

#include <gtest/gtest.h>

namespace {

class FrmHint : public ::testing::Test
{
protected:
    void SetUp() override { m_grootte = nsStirwenSettings::PreferencesMain.FontSize; }
    // The font size and the idle slot are shared by the whole program, and a test's handler may
    // belong to a hint that no longer exists.
    void TearDown() override
    {
        nsStirwenSettings::PreferencesMain.FontSize = m_grootte;
        ZetIdleHandler({});
    }
    int m_grootte = 0;
};

} // namespace

TEST_F(FrmHint, ClientSizeFollowsLinesAndFontSize)
{
    struct Geval
    {
        // The input is the number of lines, the widest line in pixels and the font size; the last
        // two are the expected width and height. For the first case the width is (100 + 10) × 12 ÷
        // 10 = 132.
        int regels, breedste, fontSize, breedte, hoogte;
    };
    const Geval gevallen[] = {
        {1, 100, 12, 132, 19}, // 16 × 12 ÷ 10 = 19.2, rounded down
        {3, 100, 10, 110, 48},
        {2, 35, 9, 40, 28}, // (35 + 10) × 9 ÷ 10 = 40.5
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(TFrmHint::ClientGrootte(g.regels, g.breedste, g.fontSize), QSize(g.breedte, g.hoogte))
            << g.regels << " " << g.fontSize;
}

TEST_F(FrmHint, ShownBesideThePointerSizedToItsWidestLineNeverWrapped)
{
    nsStirwenSettings::PreferencesMain.FontSize = 12;
    TFrmHint hint;
    const QString lang(30, u'w');
    hint.ToonHint(30, 40, ZweefIdle{}, QStringLiteral("kort\r\n") + lang + QStringLiteral("\r\nmidden\r\n"));
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.pos(), QPoint(30, 40));
    const int breedste = QFontMetrics(hint.Memo->font()).horizontalAdvance(lang);
    // The text ends in a line break, so the memo has a fourth, empty block, but the height counts
    // three lines.
    EXPECT_EQ(hint.size(), TFrmHint::ClientGrootte(3, breedste, 12));
    EXPECT_EQ(hint.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(hint.Memo->document()->blockCount(), 4);
    hint.hide();
    // A line wider than the screen: the window stays on the screen, unwrapped.
    hint.ToonHint(30, 40, ZweefIdle{}, QString(400, u'w'));
    const QRect vrij = hint.screen()->availableGeometry();
    EXPECT_TRUE(vrij.contains(hint.frameGeometry()));
    EXPECT_EQ(hint.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    hint.hide();
}

TEST_F(FrmHint, ActivationGivesTheRememberedIdleHandlerBackWhileItsWindowLives)
{
    TFrmHint hint;
    auto eigenaar = std::make_unique<QObject>();
    hint.ToonHint(0, 0, ZweefIdle{[](bool&) {}, eigenaar.get()}, QStringLiteral("tekst"));
    // Emptied so that the owner found below can only have been put there by FormActivate.
    ZetIdleHandler({});
    hint.FormActivate();
    EXPECT_EQ(IdleHandlerOwner(), eigenaar.get());

    // Its window gone, the handler is not installed again: the slot is emptied.
    const ZweefIdle vanWeg{[](bool&) {}, eigenaar.get()};
    eigenaar.reset();
    hint.ToonHint(0, 0, vanWeg, QStringLiteral("tekst"));
    // Filled first, so that an empty slot afterwards shows that FormActivate cleared it.
    ZetIdleHandler([](bool&) {}, &hint);
    hint.FormActivate();
    EXPECT_FALSE(HasIdleHandler());
    // Shown with no handler, activation leaves the application without one.
    ZetIdleHandler([](bool&) {}, &hint);
    hint.ToonHint(0, 0, ZweefIdle{}, QStringLiteral("tekst"));
    hint.FormActivate();
    EXPECT_FALSE(HasIdleHandler());
    hint.hide();
}
