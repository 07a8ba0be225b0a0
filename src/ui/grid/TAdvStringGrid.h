#pragma once
// The program's string grid: a QTableView whose cells are asked for their text when
// they are drawn. Nothing is stored per cell unless a caller writes a cell (Cells,
// Ints), so a grid of a million rows costs only the rows on screen.
//
// Rows count as the program counts them: row 0 is the header row (the table's
// horizontal header), data rows start at 1. Columns are display positions: a column
// moved by the user is put back at once and reported through OnColumnMoved, and the
// caller shows other contents there (the grid never keeps a column order of its own).
// Cell texts are the mini-HTML of GridMarkup, painted by GridRenderer.

#include "platform/VclTypes.h"
#include "ui/grid/GridRenderer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QTableView>

#include <functional>

class GridModel;
class GridHeader;

// The short hint of "text|N" (before the "|", the whole hint without one) and
// the long hint (after the "|", the whole hint without one).
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);

class TAdvStringGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TAdvStringGrid(QWidget* parent = nullptr);
    ~TAdvStringGrid() override;

    // ---- size
    int ColCount() const { return m_colCount; }
    void ZetColCount(int count);
    // With the header row: a grid with one empty data row has RowCount 2.
    int RowCount() const { return m_rowCount; }
    void ZetRowCount(int count);
    int FixedRows() const { return 1; }

    int DefaultRowHeight() const;
    // Never lower than FontRowHeight.
    void ZetDefaultRowHeight(int height);
    // The lowest row that shows a line of the grid's font whole.
    int FontRowHeight() const;
    int RowHeights(int row) const;
    void ZetRowHeight(int row, int height);
    int ColWidths(int col) const;
    void ZetColWidth(int col, int width);
    // The horizontal place of the text in a display position's data cells
    // (Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight; left unless set). The
    // header row keeps its text at the left. A moved column takes its alignment
    // along, as it takes its width.
    Qt::Alignment ColAlignment(int col) const;
    void ZetColAlignment(int col, Qt::Alignment alignment);

    // ---- texts: stored cells (sparse) and the display-text event
    QString Cells(int col, int row) const;
    void ZetCells(int col, int row, const QString& text);
    int Ints(int col, int row) const;
    void ZetInts(int col, int row, int value);
    void ClearCells();
    // The text drawn in a cell: the stored text, passed through OnGetDisplText.
    QString DisplayText(int col, int row) const;

    // ---- scrolling and the current row
    int TopRow() const;
    void ZetTopRow(int row);
    int LeftCol() const;
    void ZetLeftCol(int col);
    int VisibleRowCount() const;
    int Row() const;
    int Col() const;
    // Makes row the current row and, with row selection, the only selected row.
    void ZetRow(int row);

    // ---- selection
    bool RangeSelect() const;
    void ZetRangeSelect(bool on);
    bool RowSelect(int row) const;
    void SelectRows(int row, int count);
    void ClearRowSelect();
    int SelectedRowCount() const;
    // The selected data rows as [first, last] pairs in ascending order, merged.
    QList<std::pair<int, int>> SelectedRowRanges() const;

    // ---- look
    void ZetGridImages(const QList<QPixmap>& images);
    const QList<QPixmap>& GridImages() const { return m_images; }
    QColor SelectionColor = QColor(0xE8, 0xE8, 0xE8);
    QColor SelectionTextColor = Qt::black;
    QColor ActiveRowColor = QColor(0xC0, 0xDC, 0xC0); // money green
    QColor HoverRowColor = QColor(0xF2, 0xF2, 0xF2);
    QColor HoverSelectedRowColor = QColor(0xD8, 0xD8, 0xD8);
    void ZetGridLineColor(const QColor& colour);
    QColor GridLineColor() const { return m_gridLineColor; }
    // Shows an anchor's target as its hint while the mouse rests on it.
    bool AnchorHint = true;

    // The hint "text|N": the short hint is the grid's tool tip, the long hint its
    // status tip (the status bar shows picture N for a number).
    QString Hint() const { return m_hint; }
    void ZetHint(const QString& hint);

    // ---- updates
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateDepth > 0; }
    void RepaintCell(int col, int row);
    void RepaintRow(int row);
    void RepaintHeader();

    // ---- a cell whose content is taller than its row: it shows a thin vertical
    // scroll bar of its own, and the wheel over it scrolls its content a line at
    // a time until its end before the grid scrolls. Writing the cell puts it
    // back at its top.
    // The pixels the cell's content is scrolled up.
    int CellScroll(int col, int row) const;
    // How far it can be scrolled: 0 when the content fits the row.
    int CellScrollMax(int col, int row) const;
    // The width of the cell's scroll bar, at the cell's right edge.
    static constexpr int CellScrollBarWidth = 6;

    // The cell under a point of the grid's viewport: {col, row}, {-1, -1} outside.
    std::pair<int, int> CellAt(QPoint viewportPos) const;
    // The anchor's target under a point of the viewport, empty for none.
    QString AnchorAt(QPoint viewportPos, int* col = nullptr, int* row = nullptr) const;

    // ---- events (col, row as above)
    std::function<void(int col, int row, QString& text)> OnGetDisplText;
    std::function<void(int row, int col)> OnClickCell;
    std::function<void()> OnDblClick;
    std::function<void(int row, int col, const QString& anchor)> OnAnchorClick;
    std::function<void(int row, int col, const QString& anchor)> OnAnchorEnter;
    std::function<void(int row, int col, const QString& anchor)> OnAnchorExit;
    std::function<void(int fromIndex, int toIndex)> OnColumnMoved;
    std::function<void(int col)> OnEndColumnSize;
    std::function<void()> OnTopLeftChanged;
    std::function<void()> OnSelectionChanged;
    std::function<void(int& key, TShiftState shift)> OnKeyDown;
    std::function<void(int& key, TShiftState shift)> OnKeyUp;

    // How many times a cell's text was asked for (header included); the benchmark
    // reads it to show that only the cells drawn are asked.
    quint64 TextRequests() const { return m_textRequests; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    friend class GridDelegate;
    friend class GridHeader;
    void PasRijHoogtesAan();
    void HeaderSectionMoved(int logical, int oldVisual, int newVisual);
    void HeaderResized(int col);
    void HeaderReleased();
    void ZetHover(int row, int col, int anchor, const QString& href);
    void PaintCell(QPainter& painter, const QRect& rect, int col, int row, bool selected, bool current,
                   bool hovered) const;
    static quint64 Key(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }
    // The left edge of a data cell's content of the given width, by the column's alignment.
    int ContentLeft(const QRect& rect, int col, int contentWidth) const;

    GridModel* m_model = nullptr;
    GridHeader* m_header = nullptr;
    // The heights asked for, kept so that a change of font can raise the rows
    // to its line and bring them back when the font gets smaller.
    int m_gevraagdeRij = 18;
    int m_gevraagdeKop = 18;
    int m_colCount = 0;
    int m_rowCount = 1;
    QHash<quint64, QString> m_cells;
    QHash<quint64, int> m_ints;
    QHash<quint64, int> m_cellScroll;
    QList<Qt::Alignment> m_colAlignment; // by display position; missing entries are left
    QList<QPixmap> m_images;
    QColor m_gridLineColor = QColor(0xD3, 0xD9, 0xDC);
    QString m_hint;
    int m_updateDepth = 0;
    bool m_movingBack = false;
    bool m_columnResized = false;
    int m_resizedColumn = -1;
    int m_pressedAnchorRow = -1;
    QString m_pressedAnchor;
    std::pair<int, int> m_pressedCell{-1, -1};
    // The hovered row and anchor (row -1: none).
    int m_hoverRow = -1;
    int m_hoverCol = -1;
    int m_hoverAnchor = -1;
    QString m_hoverHref;
    int m_lastTop = -1;
    int m_lastLeft = -1;
    mutable quint64 m_textRequests = 0;
    // The fonts of the cell styles, for the grid's font and its bold form.
    GridRenderer::FontCache& Fonts(bool bold) const;
    mutable GridRenderer::FontCache m_fonts;
    mutable GridRenderer::FontCache m_boldFonts;
};
