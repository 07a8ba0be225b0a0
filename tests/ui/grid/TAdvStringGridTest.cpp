/*
 * Drives a small visible grid through its own calls and through mouse and key events, then checks
 * what it stores, shows and reports. The handlers are plain callbacks that a test sets on the
 * grid, often to record their arguments for comparison in order. Grid rows count the heading as
 * row 0 while the model leaves it out, so grid row n is model row n - 1. Cells are addressed
 * column first, but the click and anchor handlers get the row first.
 */
#include "ui/grid/TAdvStringGrid.h"

#include "support/KeyPress.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <set>

namespace {

// Sends the event straight to the target and returns when it has been handled. As in Qt itself, a
// release no longer lists its button among those held, and a move names no button. A move from
// here is therefore a hover; a drag needs an event of its own. For cells the target must be the
// viewport, since the positions are relative to it.
void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Starts from three columns of 100, 120 and 80 pixels, with borders at x 100 and 220, and a
// heading with five rows below it. The grid is shown and its events handled first, so that
// rectangles and hit tests work.
class TAdvStringGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.resize(400, 300);
        grid.ZetColCount(3);
        grid.ZetRowCount(6);
        grid.ZetColWidth(0, 100);
        grid.ZetColWidth(1, 120);
        grid.ZetColWidth(2, 80);
        grid.show();
        QApplication::processEvents();
    }

    // The position, in the viewport, of the middle of the first run of a cell.
    QPoint TextPoint(int col, int row, int dx = 6) const
    {
        // The model has no heading row, hence row - 1.
        const QRect rect = grid.visualRect(grid.model()->index(row - 1, col));
        // With the default dx this is eight pixels from the cell's left edge, inside the first of
        // the wide letters the tests write there.
        return QPoint(rect.left() + 2 + dx, rect.center().y());
    }

    TAdvStringGrid grid;
};

} // namespace

TEST_F(TAdvStringGridTest, DisplayTextPassesTheStoredTextThroughTheEvent)
{
    grid.ZetCells(1, 2, "<b>opgeslagen</b>");
    // The handler changes the text in place: column 2 is replaced outright, and other cells get a
    // "!" unless they are empty.
    grid.OnGetDisplText = [](int col, int row, QString& text) {
        if (col == 2)
            text = QStringLiteral("r%1").arg(row);
        else if (!text.isEmpty())
            text += QStringLiteral("!");
    };
    EXPECT_EQ(grid.DisplayText(1, 2), "<b>opgeslagen</b>!");
    EXPECT_EQ(grid.DisplayText(2, 4), "r4");
    EXPECT_EQ(grid.DisplayText(0, 1), "");
    // Model row 1 is grid row 2. The model gives the text without its tags, and the heading goes
    // through the same handler as row 0.
    EXPECT_EQ(grid.model()->data(grid.model()->index(1, 1)).toString(), "opgeslagen!");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "r0");
}

TEST_F(TAdvStringGridTest, OnlyDrawnCellsAreAskedForTheirText)
{
    // A sorted set, so its ends are the lowest and highest row asked for.
    std::set<int> rowsAsked;
    grid.OnGetDisplText = [&](int, int row, QString& text) {
        rowsAsked.insert(row);
        text = QStringLiteral("<FONT color=\"#FF0000\">%1</FONT>").arg(row);
    };
    // One of these rows is the heading, which leaves the model a round million.
    grid.ZetRowCount(1'000'001);
    EXPECT_EQ(grid.model()->rowCount(), 1'000'000);
    grid.ZetTopRow(500'000);
    // Forgets what was asked during the jump, so that the rows asked by the painting below are
    // what is left.
    rowsAsked.clear();
    grid.grab();
    ASSERT_FALSE(rowsAsked.empty());
    // The header row and the rows on screen; nothing far away.
    EXPECT_EQ(*rowsAsked.begin(), 0);
    EXPECT_GE(*std::next(rowsAsked.begin()), 500'000);
    // A grid 300 pixels high shows at most about 17 rows of 18 pixels; the margin of 20 allows for
    // partly visible ones.
    EXPECT_LE(*rowsAsked.rbegin(), 500'000 + 20);
    EXPECT_EQ(grid.TopRow(), 500'000);
}

TEST_F(TAdvStringGridTest, StoredCellsAndNumbersFollowTheSize)
{
    grid.ZetCells(2, 5, "x");
    grid.ZetInts(2, 5, 42);
    grid.ZetCells(9, 1, "buiten"); // no such column: ignored
    EXPECT_EQ(grid.Ints(2, 5), 42);
    EXPECT_EQ(grid.Cells(9, 1), "");
    // Five rows are numbers 0 to 4, so row 5 goes with its text and number. Growing again must
    // give an empty row and not bring the old contents back.
    grid.ZetRowCount(5);
    grid.ZetRowCount(6);
    EXPECT_EQ(grid.Cells(2, 5), "");
    EXPECT_EQ(grid.Ints(2, 5), 0);
    grid.ZetCells(2, 1, "y");
    grid.ZetColCount(2);
    grid.ZetColCount(3);
    EXPECT_EQ(grid.Cells(2, 1), "");
}

TEST_F(TAdvStringGridTest, MovedColumnGoesBackAndIsReported)
{
    std::vector<std::pair<int, int>> moves;
    grid.OnColumnMoved = [&](int from, int to) { moves.emplace_back(from, to); };
    grid.ZetCells(0, 1, "a");
    grid.ZetInts(0, 1, 7);
    // Stands in for the user's drag. The grid puts the header section back and moves the column's
    // contents instead, so column numbers keep matching their place on screen.
    grid.horizontalHeader()->moveSection(0, 2);
    ASSERT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(grid.horizontalHeader()->visualIndex(col), col);
    // Widths and stored cells moved with the column.
    EXPECT_EQ(grid.ColWidths(0), 120);
    EXPECT_EQ(grid.ColWidths(1), 80);
    EXPECT_EQ(grid.ColWidths(2), 100);
    EXPECT_EQ(grid.Cells(2, 1), "a");
    EXPECT_EQ(grid.Ints(2, 1), 7);
    EXPECT_EQ(grid.Cells(0, 1), "");
}

TEST_F(TAdvStringGridTest, AnchorEnterExitAndClickNameTheirCell)
{
    grid.ZetCells(1, 2, "<a href=\"1234\">MMMMMMMM</a>");
    grid.ZetCells(1, 3, "MMMMMMMM");
    QStringList events;
    grid.OnAnchorEnter = [&](int row, int col, const QString& a) {
        events << QStringLiteral("enter %1 %2 %3").arg(row).arg(col).arg(a);
    };
    grid.OnAnchorExit = [&](int row, int col, const QString& a) {
        events << QStringLiteral("exit %1 %2 %3").arg(row).arg(col).arg(a);
    };
    grid.OnAnchorClick = [&](int row, int col, const QString& a) {
        events << QStringLiteral("click %1 %2 %3").arg(row).arg(col).arg(a);
    };
    grid.OnClickCell = [&](int row, int col) { events << QStringLiteral("cell %1 %2").arg(row).arg(col); };

    QWidget* viewport = grid.viewport();
    // Starts over plain text, so the enter event that follows comes from crossing into the link.
    SendMouse(viewport, QEvent::MouseMove, TextPoint(1, 3));
    EXPECT_TRUE(events.isEmpty());
    SendMouse(viewport, QEvent::MouseMove, TextPoint(1, 2));
    SendMouse(viewport, QEvent::MouseMove, TextPoint(1, 2, 10)); // still on the same anchor
    SendMouse(viewport, QEvent::MouseButtonPress, TextPoint(1, 2));
    SendMouse(viewport, QEvent::MouseButtonRelease, TextPoint(1, 2));
    SendMouse(viewport, QEvent::MouseMove, TextPoint(1, 3));
    // One enter in spite of two moves over the link, the cell click before the link click, and an
    // exit that names the cell left behind and not the one entered.
    EXPECT_EQ(events, (QStringList{"enter 2 1 1234", "cell 2 1", "click 2 1 1234", "exit 2 1 1234"}));

    // A click on plain text is a cell click only.
    events.clear();
    SendMouse(viewport, QEvent::MouseButtonPress, TextPoint(1, 3));
    SendMouse(viewport, QEvent::MouseButtonRelease, TextPoint(1, 3));
    EXPECT_EQ(events, QStringList{"cell 3 1"});
}

TEST_F(TAdvStringGridTest, ADragOverRowsIsNoCellClick)
{
    grid.ZetCells(1, 2, "<a href=\"9\">MMMMMMMM</a>");
    int clicks = 0;
    grid.OnClickCell = [&](int, int) { ++clicks; };
    grid.OnAnchorClick = [&](int, int, const QString&) { ++clicks; };
    SendMouse(grid.viewport(), QEvent::MouseButtonPress, TextPoint(1, 2));
    // Released two rows below the press, so neither the cell nor its link counts as clicked.
    SendMouse(grid.viewport(), QEvent::MouseButtonRelease, TextPoint(1, 4));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(grid.DefaultRowHeight(), 18);
}

TEST_F(TAdvStringGridTest, EscapedAnchorInADataTextIsNoLink)
{
    grid.ZetCells(0, 1, "&lt;a href=&quot;1&quot;&gt;MMMMMMMM&lt;/a&gt;");
    // AnchorAt gives the link's target, or an empty text where there is none.
    EXPECT_EQ(grid.AnchorAt(TextPoint(0, 1)), "");
    grid.ZetCells(0, 1, "<a href=\"1\">MMMMMMMM</a>");
    EXPECT_EQ(grid.AnchorAt(TextPoint(0, 1)), "1");
}

TEST_F(TAdvStringGridTest, AColumnsAlignmentPlacesItsTextAndAnchorsWhereTheyAreDrawn)
{
    // Column 1 is 120 pixels wide; "MM" is far narrower.
    grid.ZetCells(1, 1, "<a href=\"1\">MM</a>");
    const QRect cel = grid.visualRect(grid.model()->index(0, 1));
    // Probes 4 pixels inside each edge and in the middle. "MM" is narrow enough to cover one of
    // the three, which shows where it was placed.
    const QPoint links(cel.left() + 4, cel.center().y());
    const QPoint midden = cel.center();
    const QPoint rechts(cel.right() - 4, cel.center().y());
    // Which of the three probe points must hit the link under each alignment.
    struct Geval
    {
        Qt::Alignment uitlijning;
        bool links, midden, rechts;
    };
    const Geval gevallen[] = {
        {Qt::AlignLeft, true, false, false},
        {Qt::AlignHCenter, false, true, false},
        {Qt::AlignRight, false, false, true},
    };
    EXPECT_EQ(grid.ColAlignment(1), Qt::Alignment(Qt::AlignLeft));
    for (const Geval& g : gevallen) {
        grid.ZetColAlignment(1, g.uitlijning);
        EXPECT_EQ(grid.ColAlignment(1), g.uitlijning);
        EXPECT_EQ(grid.AnchorAt(links) == "1", g.links) << g.uitlijning.toInt();
        EXPECT_EQ(grid.AnchorAt(midden) == "1", g.midden) << g.uitlijning.toInt();
        EXPECT_EQ(grid.AnchorAt(rechts) == "1", g.rechts) << g.uitlijning.toInt();
    }
    // Text wider than its cell starts at the left margin, centred or not.
    grid.ZetColAlignment(1, Qt::AlignHCenter);
    // Centring this text by its width would push its start out of the cell on the left; the probe
    // near the left edge must still find the link.
    grid.ZetCells(1, 1, "<a href=\"2\">MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM</a>");
    EXPECT_EQ(grid.AnchorAt(links), "2");
    // The header row and the other columns stay at the left.
    EXPECT_EQ(grid.ColAlignment(0), Qt::Alignment(Qt::AlignLeft));
    EXPECT_EQ(grid.ColAlignment(2), Qt::Alignment(Qt::AlignLeft));
}

TEST_F(TAdvStringGridTest, AMovedColumnTakesItsAlignmentAlong)
{
    grid.ZetColAlignment(0, Qt::AlignHCenter);
    grid.ZetColAlignment(2, Qt::AlignRight);
    // Centre, left, right becomes left, right, centre, in step with the way the columns shift.
    grid.horizontalHeader()->moveSection(0, 2);
    EXPECT_EQ(grid.ColAlignment(0), Qt::Alignment(Qt::AlignLeft));
    EXPECT_EQ(grid.ColAlignment(1), Qt::Alignment(Qt::AlignRight));
    EXPECT_EQ(grid.ColAlignment(2), Qt::Alignment(Qt::AlignHCenter));
    // Fewer columns forget the alignment of those that went.
    grid.ZetColCount(2);
    grid.ZetColCount(3);
    EXPECT_EQ(grid.ColAlignment(2), Qt::Alignment(Qt::AlignLeft));
}

TEST_F(TAdvStringGridTest, OnlyTheUsersResizeEndsInAnEvent)
{
    std::vector<int> ends;
    grid.OnEndColumnSize = [&](int col) { ends.push_back(col); };
    // A width set by the program must not be reported, or a handler that sets widths could set
    // itself off.
    grid.ZetColWidth(1, 60);
    EXPECT_TRUE(ends.empty());
    // Dragging the border between columns 0 and 1 (at x 100) to the right.
    QWidget* header = grid.horizontalHeader()->viewport();
    const int y = grid.horizontalHeader()->height() / 2;
    // One pixel left of the border at 100, within the strip where the header takes hold of column
    // 0's edge.
    SendMouse(header, QEvent::MouseButtonPress, QPoint(99, y));
    {
        // Built by hand because the header resizes only while the left button is held, and
        // SendMouse sends moves without one.
        QMouseEvent move(QEvent::MouseMove, QPointF(140, y), QPointF(header->mapToGlobal(QPoint(140, y))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header, &move);
    }
    EXPECT_TRUE(ends.empty());
    SendMouse(header, QEvent::MouseButtonRelease, QPoint(140, y));
    EXPECT_EQ(ends, std::vector<int>{0});
    // The drag runs from x 99 to 140, which is 41 pixels: 100 + 41 = 141.
    EXPECT_EQ(grid.ColWidths(0), 141);
}

TEST_F(TAdvStringGridTest, HeaderClickIsACellClickOnRowZero)
{
    std::vector<std::pair<int, int>> clicks;
    grid.OnClickCell = [&](int row, int col) { clicks.emplace_back(row, col); };
    // The header's signal is sent directly, so no mouse position is involved.
    Q_EMIT grid.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST_F(TAdvStringGridTest, RowsAreSelectedInRanges)
{
    grid.ZetRowCount(20);
    // Takes a first row and a count, so this is rows 2 to 4.
    grid.SelectRows(2, 3);
    grid.SelectRows(10, 1);
    grid.SelectRows(5, 1); // joins the first range
    EXPECT_EQ(grid.SelectedRowCount(), 5);
    // A range gives its first and last row, not a count: row 5 touches 2 to 4 and makes 2 to 5,
    // four rows, and row 10 is the fifth.
    EXPECT_EQ(grid.SelectedRowRanges(), (QList<std::pair<int, int>>{{2, 5}, {10, 10}}));
    EXPECT_TRUE(grid.RowSelect(4));
    EXPECT_FALSE(grid.RowSelect(6));
    // Making a row current replaces the whole selection by that row.
    grid.ZetRow(7);
    EXPECT_EQ(grid.Row(), 7);
    EXPECT_EQ(grid.SelectedRowCount(), 1);
    grid.ClearRowSelect();
    EXPECT_EQ(grid.SelectedRowCount(), 0);
    grid.ZetRangeSelect(false);
    EXPECT_FALSE(grid.RangeSelect());
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(TAdvStringGridTest, HomeAndEndGoToFirstAndLastRow)
{
    grid.ZetRowCount(200);
    grid.ZetRow(50);
    PressKey(&grid, Qt::Key_End);
    // The heading is one of the 200 rows, so the last is 199. Fewer than 20 rows fit on screen,
    // which puts the top row well above 150.
    EXPECT_EQ(grid.Row(), 199);
    EXPECT_GT(grid.TopRow(), 150);
    PressKey(&grid, Qt::Key_Home);
    // Home goes to the first row under the heading, not to row 0.
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST_F(TAdvStringGridTest, KeyDownHandlerCanSwallowTheKey)
{
    grid.ZetRow(3);
    std::vector<int> keys;
    // The key comes by reference as a VK code, not as Qt's own number. Setting it to 0 stops the
    // grid from acting on it: Down leaves row 3 current, while Up passes through and moves to 2.
    grid.OnKeyDown = [&](int& key, TShiftState) {
        keys.push_back(key);
        if (key == VK_DOWN) key = 0;
    };
    PressKey(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
    PressKey(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(keys, (std::vector<int>{VK_DOWN, VK_UP}));
}

TEST_F(TAdvStringGridTest, ScrollingReportsTopLeftChanges)
{
    // Narrower than the 300 pixels of the columns together; otherwise there would be nothing to
    // scroll sideways.
    grid.resize(200, 300);
    QApplication::processEvents();
    grid.ZetRowCount(100);
    int changes = 0;
    grid.OnTopLeftChanged = [&] { ++changes; };
    grid.ZetTopRow(10);
    EXPECT_EQ(grid.TopRow(), 10);
    EXPECT_EQ(changes, 1);
    // Asking for the row already at the top changes nothing and must not be reported.
    grid.ZetTopRow(10);
    EXPECT_EQ(changes, 1);
    grid.ZetLeftCol(1);
    EXPECT_EQ(grid.LeftCol(), 1);
    EXPECT_EQ(changes, 2);
}

TEST(GridHintTest, HintSplitsAtTheBar)
{
    // The first bar splits, so later bars stay in the long part. Without a bar both parts are the
    // whole text; with a bar in front the short part is empty.
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"Gebruik rechtermuisknop|3", "Gebruik rechtermuisknop", "3"},
        {"|4", "", "4"},
        {"zonder balk", "zonder balk", "zonder balk"},
        {"a|b|c", "a", "b|c"},
        {"", "", ""},
    };
    for (const auto& [hint, shortHint, longHint] : cases) {
        EXPECT_EQ(GetShortHint(hint), shortHint);
        EXPECT_EQ(GetLongHint(hint), longHint);
    }
    TAdvStringGrid grid;
    // The short part becomes the tool tip and the long part the status tip, while Hint gives back
    // the text as set.
    grid.ZetHint("Ontkoppel Jan|3");
    EXPECT_EQ(grid.toolTip(), "Ontkoppel Jan");
    EXPECT_EQ(grid.statusTip(), "3");
    EXPECT_EQ(grid.Hint(), "Ontkoppel Jan|3");
}

// A row designed lower than the grid's font would cut the feet of its letters
// ("Jan" reading "Ian"): each row, and the fixed row, holds a whole line of the
// font above the grid line, whatever height was asked for.
TEST_F(TAdvStringGridTest, RowsAreNeverLowerThanALineOfTheGridsFont)
{
    for (const int pixels : {11, 16, 21, 28}) {
        SCOPED_TRACE(pixels);
        QFont letter = grid.font();
        letter.setPixelSize(pixels);
        grid.setFont(letter);
        // Asked for again after each font change, with a height that the larger fonts cannot fit
        // in.
        grid.ZetDefaultRowHeight(16);
        grid.ZetCells(0, 1, QStringLiteral("Jan"));
        QApplication::processEvents();
        const int regel = QFontMetrics(letter).height();
        // One pixel of the row's height goes to the grid line and is not available to the letters.
        EXPECT_GE(grid.visualRect(grid.model()->index(0, 0)).height() - 1, regel);
        EXPECT_GE(grid.RowHeights(0) - 1, regel);
        // The height asked for holds until the font needs more: a line of 13 pixels gives 15, so
        // 16 stays, while a line of 25 raises the row to 27.
        EXPECT_EQ(grid.DefaultRowHeight(), std::max(16, regel + 2));
    }
}
