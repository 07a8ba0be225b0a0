/*
 * Tests the window helpers on small widgets built on the spot, comparing geometry and fonts before
 * and after. KeepFormOnScreen is given windows that stick out or are too small, and
 * VerticalScrollArea must pass on the width of its contents but not their height. ApplyBigEditFont
 * must touch edits and memos alone, and CursorPosInWindow must refuse a point outside the window.
 * Positions are derived from the available screen area where the screen matters, so those cases
 * hold for screens of different sizes.
 */
#include "ui/WindowTools.h"

#include "settings/SettingsFixture.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

class WindowToolsTest : public SettingsFixture
{
};

TEST_F(WindowToolsTest, KeepFormOnScreenMovesInAndGrowsToTheMinimum)
{
    struct Case
    {
        QRect before;
        QRect after;
    };
    // In the first case the left edge goes from -20 to 0 and the width from 100 to 150, while top
    // and height stay. The second does the same for the other direction: top from -5 to 0, height
    // from 100 to 150.
    const Case cases[] = {
        {QRect(-20, 10, 100, 400), QRect(0, 10, 150, 400)},
        {QRect(30, -5, 200, 100), QRect(30, 0, 200, 150)},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.move(c.before.topLeft());
        form.resize(c.before.size());
        KeepFormOnScreen(&form);
        EXPECT_EQ(QRect(form.pos(), form.size()), c.after);
    }
}

TEST_F(WindowToolsTest, KeepFormOnScreenKeepsTheRightAndBottomEdgesOnTheScreen)
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint in = a.topLeft() + QPoint(40, 30);
    struct Case
    {
        const char* name;
        QRect before;
        // An invalid size, as QSize() gives, means that the window sets no minimum of its own.
        QSize minimum;
        QRect after;
    };
    // QRect::right() is left + width - 1, so the expected places are worked out from left and
    // width. On an area 800 wide starting at 0, OffTheRight starts at 749 and must end at 500. A
    // minimum larger than the screen wins over fitting: the window then keeps that minimum and
    // starts in the top left corner.
    const Case cases[] = {
        {"LargerThanTheScreen", QRect(in, a.size() + QSize(200, 100)), QSize(), a},
        {"OffTheRight", QRect(QPoint(a.right() - 50, in.y()), QSize(300, 200)), QSize(),
         QRect(QPoint(a.left() + a.width() - 300, in.y()), QSize(300, 200))},
        {"OffTheBottom", QRect(QPoint(in.x(), a.bottom() - 20), QSize(300, 200)), QSize(),
         QRect(QPoint(in.x(), a.top() + a.height() - 200), QSize(300, 200))},
        {"MinimumLargerThanTheScreen", QRect(in, a.size() + QSize(300, 300)), a.size() + QSize(100, 50),
         QRect(a.topLeft(), a.size() + QSize(100, 50))},
        {"FitsAlready", QRect(in, QSize(300, 200)), QSize(), QRect(in, QSize(300, 200))},
    };
    for (const Case& c : cases) {
        QWidget form;
        if (c.minimum.isValid()) form.setMinimumSize(c.minimum);
        form.move(c.before.topLeft());
        form.resize(c.before.size());
        KeepFormOnScreen(&form);
        EXPECT_EQ(QRect(form.pos(), form.size()), c.after) << c.name;
    }

    // A layout's minimum counts as the window's minimum.
    QWidget form;
    // The contents fit in width but are 40 higher than the screen. The window must therefore keep
    // its x, move to the top and shrink to what the layout needs, not to the height of the screen.
    auto* lijn = new QVBoxLayout(&form);
    auto* inhoud = new QWidget(&form);
    inhoud->setMinimumSize(a.width() / 2, a.height() + 40);
    lijn->addWidget(inhoud);
    form.move(in);
    form.resize(a.width() / 2 + 40, a.height() + 300);
    KeepFormOnScreen(&form);
    EXPECT_EQ(form.pos(), QPoint(in.x(), a.top()));
    EXPECT_EQ(form.height(), form.minimumSizeHint().height());
}

TEST_F(WindowToolsTest, VerticalScrollAreaIsAsWideAsItsContentsButNotAsHigh)
{
    VerticalScrollArea rol;
    auto* inhoud = new QWidget;
    inhoud->setMinimumSize(400, 2000);
    auto* lijn = new QVBoxLayout(inhoud);
    lijn->addStretch();
    rol.setWidget(inhoud);
    // There is no horizontal scroll bar to reach a part that is cut off, so the width has to be
    // asked for in full; the height of 2000 can be scrolled.
    EXPECT_GE(rol.minimumSizeHint().width(), 400);
    EXPECT_LT(rol.minimumSizeHint().height(), 200);
    EXPECT_EQ(rol.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// Contents laid out by hand (no layout of their own) that get a larger least
// width: the area beside another widget in a shown window asks its layout again,
// and the window widens so that the contents are not cut. The least width is set
// while the area is shown, or while it is on a page not shown, after which the
// page is shown.
TEST_F(WindowToolsTest, VerticalScrollAreaFollowsALeastWidthSetOnHandLaidContents)
{
    for (const bool opVerborgenPagina : {false, true}) {
        SCOPED_TRACE(opVerborgenPagina ? "op een verborgen pagina" : "getoond");
        QWidget venster;
        auto* rij = new QHBoxLayout(&venster);
        rij->addWidget(new QLabel(QStringLiteral("Naast")));
        auto* paginas = new QTabWidget;
        rij->addWidget(paginas);
        paginas->addTab(new QLabel(QStringLiteral("Eerste")), QStringLiteral("Eerste"));
        auto* pagina = new QWidget;
        auto* rand = new QVBoxLayout(pagina);
        auto* rol = new VerticalScrollArea;
        rand->addWidget(rol);
        auto* inhoud = new QWidget;
        inhoud->setMinimumSize(100, 50);
        rol->setWidget(inhoud);
        paginas->addTab(pagina, QStringLiteral("Tweede"));
        // Page 0 in front leaves the scroll area on the page that is not shown.
        paginas->setCurrentIndex(opVerborgenPagina ? 0 : 1);
        venster.show();
        QCoreApplication::processEvents();
        // Makes sure that the window is still narrower than 600, or the checks at the end would
        // prove nothing.
        ASSERT_LT(venster.width(), 600);
        inhoud->setMinimumSize(600, 50);
        QCoreApplication::processEvents();
        paginas->setCurrentIndex(1);
        // A new least width travels up from the area through the page and the tabs to the window,
        // and each step may post new events, hence several rounds.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Measured on the viewport, since the frame and a vertical scroll bar take their width
        // from the area itself.
        EXPECT_GE(rol->viewport()->width(), 600);
        EXPECT_GE(inhoud->width(), 600);
        EXPECT_GE(venster.width(), 600);
    }
}

TEST_F(WindowToolsTest, BigEditFontOnlyForEditsAndMemosAndOnlyWhenAsked)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(0, 0, 100, 21);
    auto* memo = new QPlainTextEdit(&form);
    auto* label = new QLabel(QStringLiteral("Naam"), &form);
    const int labelSize = label->font().pixelSize();
    ApplyBigEditFont(&form, false);
    EXPECT_NE(edit->font().pixelSize(), 14);
    EXPECT_EQ(edit->height(), 21);
    ApplyBigEditFont(&form, true);
    EXPECT_EQ(edit->font().pixelSize(), 14);
    // The height is set along with the font, and here goes down from 21 to 16.
    EXPECT_EQ(edit->height(), 16);
    EXPECT_EQ(memo->font().pixelSize(), 14);
    EXPECT_EQ(label->font().pixelSize(), labelSize);
}

TEST_F(WindowToolsTest, CursorOutsideTheWindowIsNotInIt)
{
    QWidget form;
    // The window covers 10 up to and including 59 in both directions, so the cursor at 500, 500
    // lies well outside. A null window must give false as well.
    form.setGeometry(10, 10, 50, 50);
    QCursor::setPos(500, 500);
    QPoint point;
    EXPECT_FALSE(CursorPosInWindow(&form, point));
    EXPECT_FALSE(CursorPosInWindow(nullptr, point));
}

} // namespace
