/*
 * Shows a grid of marked-up strings on a Qt table view, with grid row 0 as the header and grid row
 * r as model row r - 1; columns have the same number in both. Texts and numbers sit in sparse
 * stores whose key has the column in its upper 32 bits and the row in the lower. Painting, hit
 * testing and cell scrolling each fetch a text through DisplayText, parse it and lay it out
 * afresh, so the display callback runs often and should answer the same until a repaint. Input
 * events update the hover, press and scroll state and are then passed on through the On callbacks.
 */
#include "ui/grid/TAdvStringGrid.h"

#include "ui/grid/GridMarkup.h"
#include "ui/grid/GridRenderer.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

// The hint "Open|Opens a file" gives "Open" here and "Opens a file" in GetLongHint. Without a bar
// both return the whole text.
QString GetShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// The rows and columns the view shows; it holds nothing but the counts, which it
// reads from the grid.
class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(TAdvStringGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A table is flat: a valid parent is a cell, and cells have no children.
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_cols;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
        // Markup is stripped here, so users of the model get readable text; painting takes the
        // marked-up text from the grid itself.
        return GridMarkup::PlainText(m_grid->DisplayText(index.column(), index.row() + 1));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
        return GridMarkup::PlainText(m_grid->DisplayText(section, 0));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void ZetRows(int rows)
    {
        // Growing from 3 to 5 rows announces rows 3 to 4 as inserted. The count must change
        // between the begin and end calls, as the view relies on the old count before and the new
        // one after; an equal count sends no signal.
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows(QModelIndex(), rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }
    void ZetCols(int cols)
    {
        if (cols > m_cols) {
            beginInsertColumns(QModelIndex(), m_cols, cols - 1);
            m_cols = cols;
            endInsertColumns();
        } else if (cols < m_cols) {
            beginRemoveColumns(QModelIndex(), cols, m_cols - 1);
            m_cols = cols;
            endRemoveColumns();
        }
    }

private:
    TAdvStringGrid* m_grid;
    int m_rows = 0;
    int m_cols = 0;
};

// Hands each cell to the grid's PaintCell with its states worked out. Current and hovered are
// tested by row alone, so the colour covers the whole row; PaintCell checks the column itself for
// the bold font.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(TAdvStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row() + 1;
        m_grid->PaintCell(*painter, option.rect, index.column(), row,
                          option.state.testFlag(QStyle::State_Selected), row == m_grid->Row(),
                          row == m_grid->m_hoverRow);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(64, m_grid->DefaultRowHeight());
    }

private:
    TAdvStringGrid* m_grid;
};

// The header row: painted with the cells' markup; its moves and resizes are
// reported to the grid.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(TAdvStringGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(m_grid->m_gridLineColor);
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The clip leaves out the right and bottom pixels, so a long title cannot run over the
        // lines just drawn.
        painter->setClipRect(rect.adjusted(0, 0, -1, -1));
        const GridMarkup::Document document = GridMarkup::Parse(m_grid->DisplayText(logicalIndex, 0));
        GridRenderer::FontCache& fonts = m_grid->Fonts(false);
        const GridRenderer::Layout layout = GridRenderer::Lay(document, fonts, m_grid->m_images);
        // A title taller than the header starts at the top edge instead of above it. Titles are
        // left aligned whatever the column's alignment.
        const QPoint origin(rect.left() + 2,
                            rect.top() + std::max(0, (rect.height() - layout.size.height()) / 2));
        GridRenderer::Paint(*painter, document, layout, origin, fonts, palette().color(QPalette::ButtonText),
                            m_grid->m_images);
        painter->restore();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Set before the base class sees the press, so that a resize that follows is already known
        // as the user's.
        m_pressed = true;
        QHeaderView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class finishes its move or resize first; only then is the flag dropped and the
        // end of a resize reported.
        QHeaderView::mouseReleaseEvent(event);
        m_pressed = false;
        m_grid->HeaderReleased();
    }

public:
    // True while the user holds a mouse button on the header: a resize then is the
    // user's, not the program's.
    bool m_pressed = false;

private:
    TAdvStringGrid* m_grid;
};

TAdvStringGrid::TAdvStringGrid(QWidget* parent) : QTableView(parent)
{
    m_model = new GridModel(this);
    m_header = new GridHeader(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    // PaintCell and paintSection draw the grid lines themselves.
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Scrolling per item makes a scroll bar value a row or column number. TopRow and LeftCol
    // depend on it and would return pixels in the other mode.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, moves arrive only while a button is down and the hover colour would not
    // follow the mouse.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setTabKeyNavigation(false);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(18);

    m_header->setSectionsMovable(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    m_header->setMinimumSectionSize(0);
    m_header->setDefaultSectionSize(64);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setFixedHeight(18);

    connect(m_header, &QHeaderView::sectionMoved, this, &TAdvStringGrid::HeaderSectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical) { HeaderResized(logical); });
    // A double click on a column border would size the column to the few rows on
    // screen; the grid's columns keep the widths the user and the program give them.
    disconnect(m_header, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    // A header click is reported as row 0. OnClickCell takes the row first, while OnGetDisplText
    // takes the column first.
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (OnClickCell) OnClickCell(0, logical);
    });
    // The selection model is made by setModel, so this connection must come after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (OnSelectionChanged) OnSelectionChanged();
    });
    // The header and one empty row.
    ZetRowCount(2);
}

TAdvStringGrid::~TAdvStringGrid() = default;

void TAdvStringGrid::ZetColCount(int count)
{
    count = std::max(0, count);
    if (count < m_colCount) {
        // Contents outside the new count are dropped, so columns added again later start empty.
        m_cells.removeIf([count](auto it) { return int(it.key() >> 32) >= count; });
        m_ints.removeIf([count](auto it) { return int(it.key() >> 32) >= count; });
        // The alignment list may be shorter than the column count; ColAlignment reads the missing
        // entries as left.
        if (m_colAlignment.size() > count) m_colAlignment.resize(count);
    }
    m_colCount = count;
    m_model->ZetCols(count);
}

void TAdvStringGrid::ZetRowCount(int count)
{
    // Row 0 is the header and cannot be removed.
    count = std::max(1, count);
    if (count < m_rowCount) {
        m_cells.removeIf([count](auto it) { return int(quint32(it.key())) >= count; });
        m_ints.removeIf([count](auto it) { return int(quint32(it.key())) >= count; });
    }
    m_rowCount = count;
    // The model leaves out the header: 5 grid rows are 4 model rows.
    m_model->ZetRows(count - 1);
}

// Read from the view, which the window kit's font styling also sets.
int TAdvStringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

int TAdvStringGrid::FontRowHeight() const
{
    // A line of text and the grid line under it.
    return fontMetrics().height() + 2;
}

void TAdvStringGrid::ZetDefaultRowHeight(int height)
{
    // The requested heights are kept apart from the applied ones, so a height raised for a large
    // font can come down again with a smaller font. With a request of 16 and a font height of 17
    // the rows become 19 high.
    m_gevraagdeRij = m_gevraagdeKop = std::max(1, height);
    PasRijHoogtesAan();
}

void TAdvStringGrid::PasRijHoogtesAan()
{
    // A designed height lower than the font's line would cut the letters' feet.
    verticalHeader()->setDefaultSectionSize(std::max(m_gevraagdeRij, FontRowHeight()));
    m_header->setFixedHeight(std::max(m_gevraagdeKop, FontRowHeight()));
}

void TAdvStringGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // The lowest usable height depends on the font, so it is worked out again from the requested
    // heights.
    if (event->type() == QEvent::FontChange) PasRijHoogtesAan();
}

int TAdvStringGrid::RowHeights(int row) const
{
    if (row == 0) return m_header->height();
    if (row < 0 || row >= m_rowCount) return 0;
    return verticalHeader()->sectionSize(row - 1);
}

void TAdvStringGrid::ZetRowHeight(int row, int height)
{
    if (row == 0) {
        // The header height is applied as given here. The font's minimum comes into play again at
        // the next ZetDefaultRowHeight or font change, which starts from this stored request.
        m_gevraagdeKop = std::max(0, height);
        m_header->setFixedHeight(m_gevraagdeKop);
        return;
    }
    if (row < 0 || row >= m_rowCount) return;
    verticalHeader()->resizeSection(row - 1, std::max(0, height));
}

int TAdvStringGrid::ColWidths(int col) const
{
    if (col < 0 || col >= m_colCount) return 0;
    return m_header->sectionSize(col);
}

void TAdvStringGrid::ZetColWidth(int col, int width)
{
    if (col < 0 || col >= m_colCount) return;
    m_header->resizeSection(col, std::max(0, width));
}

Qt::Alignment TAdvStringGrid::ColAlignment(int col) const
{
    const Qt::Alignment alignment = m_colAlignment.value(col, Qt::AlignLeft);
    // ZetColAlignment stores an empty value when it is given only vertical flags; that too reads
    // as left.
    if (!alignment) return Qt::AlignLeft;
    return alignment;
}

void TAdvStringGrid::ZetColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= m_colCount) return;
    alignment &= Qt::AlignHorizontal_Mask;
    // The list grows only as far as the column that is set, with the columns before it left
    // aligned.
    if (m_colAlignment.size() <= col) m_colAlignment.resize(col + 1, Qt::AlignLeft);
    if (m_colAlignment[col] == alignment) return;
    m_colAlignment[col] = alignment;
    viewport()->update();
}

int TAdvStringGrid::ContentLeft(const QRect& rect, int col, int contentWidth) const
{
    // Two pixels of margin on either side; content wider than the cell starts at
    // the left margin whatever the alignment, so its beginning stays readable.
    const int ruimte = rect.width() - 4 - contentWidth;
    const Qt::Alignment alignment = ColAlignment(col);
    // In a cell 100 wide, content 40 wide leaves 56 spare: right alignment starts it at 58, so it
    // ends 2 pixels before the edge, and centring starts it at 30.
    if (ruimte <= 0 || !(alignment & (Qt::AlignHCenter | Qt::AlignRight))) return rect.left() + 2;
    if (alignment & Qt::AlignRight) return rect.left() + 2 + ruimte;
    return rect.left() + 2 + ruimte / 2;
}

QString TAdvStringGrid::Cells(int col, int row) const
{
    // The stored text only, without the change OnGetDisplText may make; a cell never set gives an
    // empty string.
    return m_cells.value(Key(col, row));
}

void TAdvStringGrid::ZetCells(int col, int row, const QString& text)
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount) return;
    // An empty text and a missing entry read the same, so the entry is removed and the store holds
    // only filled cells.
    if (text.isEmpty())
        m_cells.remove(Key(col, row));
    else
        m_cells.insert(Key(col, row), text);
    // A scroll place belongs to the old text; the new one starts at its top.
    m_cellScroll.remove(Key(col, row));
    RepaintCell(col, row);
}

int TAdvStringGrid::Ints(int col, int row) const
{
    return m_ints.value(Key(col, row), 0);
}

void TAdvStringGrid::ZetInts(int col, int row, int value)
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount) return;
    // Zero is what Ints returns for a missing entry, so it needs no storage.
    if (value == 0)
        m_ints.remove(Key(col, row));
    else
        m_ints.insert(Key(col, row), value);
}

// Empties the contents but leaves the counts, widths, heights and alignments as they are.
void TAdvStringGrid::ClearCells()
{
    m_cells.clear();
    m_ints.clear();
    m_cellScroll.clear();
    viewport()->update();
    m_header->viewport()->update();
}

QString TAdvStringGrid::DisplayText(int col, int row) const
{
    ++m_textRequests;
    QString text = m_cells.value(Key(col, row));
    // The callback gets the stored text and may replace it for display; the result is not written
    // back to the store.
    if (OnGetDisplText) OnGetDisplText(col, row, text);
    return text;
}

int TAdvStringGrid::TopRow() const
{
    // A scroll value of 0 means that grid row 1 is at the top.
    return verticalScrollBar()->value() + 1;
}

void TAdvStringGrid::ZetTopRow(int row)
{
    // The scroll range follows a new row count only when the view next lays out.
    updateGeometries();
    verticalScrollBar()->setValue(std::max(0, row - 1));
}

int TAdvStringGrid::LeftCol() const
{
    return horizontalScrollBar()->value();
}

void TAdvStringGrid::ZetLeftCol(int col)
{
    updateGeometries();
    horizontalScrollBar()->setValue(std::max(0, col));
}

// Counts the rows that fit completely from the top row on. A viewport of 100 with rows of 18 gives
// 5, as a sixth would need 108.
int TAdvStringGrid::VisibleRowCount() const
{
    const int available = viewport()->height();
    int used = 0;
    int rows = 0;
    for (int row = TopRow(); row < m_rowCount; ++row) {
        used += RowHeights(row);
        if (used > available) break;
        ++rows;
    }
    return rows;
}

int TAdvStringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    // 0 means that there is no current row, as the header cannot be current. Col also returns 0
    // then, which is a real column, so test Row to tell the cases apart.
    return current.isValid() ? current.row() + 1 : 0;
}

int TAdvStringGrid::Col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

void TAdvStringGrid::ZetRow(int row)
{
    // The header and rows outside the grid are ignored, and without columns there is no cell to
    // make current.
    if (row < 1 || row >= m_rowCount || m_colCount == 0) return;
    const QModelIndex index = m_model->index(row - 1, std::clamp(Col(), 0, m_colCount - 1));
    // The current column is kept, but the selection is replaced by this one row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool TAdvStringGrid::RangeSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TAdvStringGrid::ZetRangeSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TAdvStringGrid::RowSelect(int row) const
{
    if (row < 1 || row >= m_rowCount) return false;
    return selectionModel()->isRowSelected(row - 1, QModelIndex());
}

void TAdvStringGrid::SelectRows(int row, int count)
{
    if (m_colCount == 0 || count <= 0) return;
    const int first = std::clamp(row, 1, m_rowCount - 1);
    const int last = std::clamp(row + count - 1, 1, m_rowCount - 1);
    if (first > last || m_rowCount < 2) return;
    // Grid rows 3 to 4 become model rows 2 to 3. They are added to what is selected already; call
    // ClearRowSelect first to replace the selection.
    const QItemSelection selection(m_model->index(first - 1, 0), m_model->index(last - 1, m_colCount - 1));
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TAdvStringGrid::ClearRowSelect()
{
    selectionModel()->clearSelection();
}

// Returns the selected grid rows as sorted ranges that neither overlap nor touch, whatever pieces
// the selection model holds.
QList<std::pair<int, int>> TAdvStringGrid::SelectedRowRanges() const
{
    QList<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges.append({range.top() + 1, range.bottom() + 1});
    std::sort(ranges.begin(), ranges.end());
    QList<std::pair<int, int>> merged;
    for (const auto& range : ranges) {
        // The + 1 joins neighbours: 2-4 and 5-7 become 2-7, while 2-4 and 6-7 stay apart. The
        // maximum keeps the longer end when one range lies inside another, such as 3-4 in 2-9.
        if (!merged.isEmpty() && range.first <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, range.second);
        else
            merged.append(range);
    }
    return merged;
}

int TAdvStringGrid::SelectedRowCount() const
{
    // The ranges do not overlap, so no row is counted twice.
    int count = 0;
    for (const auto& [first, last] : SelectedRowRanges())
        count += last - first + 1;
    return count;
}

void TAdvStringGrid::ZetGridImages(const QList<QPixmap>& images)
{
    m_images = images;
    viewport()->update();
}

void TAdvStringGrid::ZetGridLineColor(const QColor& colour)
{
    m_gridLineColor = colour;
    viewport()->update();
    m_header->viewport()->update();
}

void TAdvStringGrid::ZetHint(const QString& hint)
{
    m_hint = hint;
    setToolTip(GetShortHint(hint));
    setStatusTip(GetLongHint(hint));
}

// Calls may be nested: only the outermost pair switches painting off and on, so each BeginUpdate
// needs its EndUpdate. An EndUpdate too many is ignored.
void TAdvStringGrid::BeginUpdate()
{
    if (m_updateDepth++ == 0) setUpdatesEnabled(false);
}

void TAdvStringGrid::EndUpdate()
{
    if (m_updateDepth == 0) return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
        m_header->viewport()->update();
    }
}

void TAdvStringGrid::RepaintCell(int col, int row)
{
    // The header has no index in the model, so it is repainted as a whole.
    if (row == 0) {
        m_header->viewport()->update();
        return;
    }
    update(m_model->index(row - 1, col));
}

void TAdvStringGrid::RepaintRow(int row)
{
    // This also takes the -1 that ZetHover passes when no row is under the mouse.
    if (row < 1 || row >= m_rowCount) return;
    // Only the top and height of the first column's rectangle are used. The strip is as wide as
    // the viewport, so it also works when that column is scrolled out at the side.
    const QRect rect = visualRect(m_model->index(row - 1, 0));
    if (rect.isValid()) viewport()->update(0, rect.top(), viewport()->width(), rect.height());
}

void TAdvStringGrid::RepaintHeader()
{
    m_header->viewport()->update();
}

// Gives the column first, then the grid row; a point beside or below the cells gives -1 for both.
std::pair<int, int> TAdvStringGrid::CellAt(QPoint viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid()) return {-1, -1};
    return {index.column(), index.row() + 1};
}

QString TAdvStringGrid::AnchorAt(QPoint viewportPos, int* col, int* row) const
{
    const auto [c, r] = CellAt(viewportPos);
    // Filled in before the early returns, so callers learn the cell even where it has no anchor.
    if (col) *col = c;
    if (row) *row = r;
    if (r < 1) return QString();
    const QRect rect = visualRect(m_model->index(r - 1, c));
    const GridMarkup::Document document = GridMarkup::Parse(DisplayText(c, r));
    if (document.anchors.isEmpty()) return QString();
    // The font must be the one PaintCell uses, bold for the active cell: bold text is wider and
    // would shift the anchors sideways.
    const GridRenderer::Layout layout =
        GridRenderer::Lay(document, Fonts(r == Row() && c == Col()), m_images);
    const QPoint origin(ContentLeft(rect, c, layout.size.width()),
                        rect.top() + std::max(0, (rect.height() - layout.size.height()) / 2));
    const int anchor = GridRenderer::AnchorAt(document, layout, viewportPos - origin);
    return anchor < 0 ? QString() : document.anchors[anchor];
}

// Two caches, because a page draws the active cell bold among normal ones; a single cache would be
// emptied at each change between them. Asking for the font each time picks up a change of the
// widget's font.
GridRenderer::FontCache& TAdvStringGrid::Fonts(bool bold) const
{
    if (!bold) {
        m_fonts.ZetFont(font());
        return m_fonts;
    }
    QFont boldFont = font();
    boldFont.setBold(true);
    m_boldFonts.ZetFont(boldFont);
    return m_boldFonts;
}

void TAdvStringGrid::PaintCell(QPainter& painter, const QRect& rect, int col, int row, bool selected,
                               bool current, bool hovered) const
{
    painter.save();
    // The viewport is filled with the base colour already; filling only the cells
    // that differ saves most of the fills of a page.
    QColor background;
    // The active row's colour wins over the selection, and the selection over the hover; a
    // selected row under the mouse has a colour of its own.
    if (current)
        background = ActiveRowColor;
    else if (selected)
        background = hovered ? HoverSelectedRowColor : SelectionColor;
    else if (hovered)
        background = HoverRowColor;
    if (background.isValid()) painter.fillRect(rect, background);
    painter.setPen(m_gridLineColor);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    // Keeps the text off the bottom pixel row, where the grid line has just been drawn.
    painter.setClipRect(rect.adjusted(0, 0, 0, -1));

    const GridMarkup::Document document = GridMarkup::Parse(DisplayText(col, row));
    // The active cell is drawn bold.
    GridRenderer::FontCache& fonts = Fonts(current && col == Col());
    const GridRenderer::Layout layout = GridRenderer::Lay(document, fonts, m_images);
    const QColor text = selected || current ? SelectionTextColor : palette().color(QPalette::Text);
    // Content taller than the row is drawn from its scrolled place, beside a
    // thin scroll bar.
    const int teVeel = layout.size.height() - (rect.height() - 1);
    if (teVeel <= 0) {
        const QPoint origin(ContentLeft(rect, col, layout.size.width()),
                            rect.top() + (rect.height() - layout.size.height()) / 2);
        GridRenderer::Paint(painter, document, layout, origin, fonts, text, m_images);
    } else {
        // The stored place may be too far down after the text or the row height changed, so it is
        // limited again at each paint.
        const int verschoven = std::clamp(m_cellScroll.value(Key(col, row)), 0, teVeel);
        const QRect baan(rect.right() - CellScrollBarWidth + 1, rect.top(), CellScrollBarWidth,
                         rect.height() - 1);
        // Replaces the earlier clip, so that the text ends where the scroll bar begins. Content
        // that scrolls starts at the left margin whatever the column's alignment.
        painter.setClipRect(rect.adjusted(0, 0, -CellScrollBarWidth, -1));
        GridRenderer::Paint(painter, document, layout, QPoint(rect.left() + 2, rect.top() - verschoven),
                            fonts, text, m_images);
        painter.setClipRect(baan);
        painter.fillRect(baan, QColor(0xF0, 0xF0, 0xF0));
        // The thumb shows the visible share: a track of 40 for content of 100 gives 16, and never
        // less than 8 so that it stays visible.
        const int duim = std::max(8, baan.height() * baan.height() / layout.size.height());
        // In that example 60 pixels do not fit; scrolled down by 30, the thumb stands at 24 * 30 /
        // 60 = 12 below the top of the track.
        const int y = baan.top() + (baan.height() - duim) * verschoven / teVeel;
        painter.fillRect(QRect(baan.left() + 1, y, baan.width() - 2, duim), QColor(0xA0, 0xA0, 0xA0));
    }
    painter.restore();
}

void TAdvStringGrid::HeaderSectionMoved(int, int oldVisual, int newVisual)
{
    // Moving the section back sends the same signal again; without this flag the handler would
    // call itself.
    if (m_movingBack) return;
    // The grid keeps display positions: the section goes back, its width and stored
    // cells move with it, and the caller shows the moved column's contents there.
    m_movingBack = true;
    m_header->moveSection(newVisual, oldVisual);
    m_movingBack = false;

    // Widths are read after the section is back, when logical and visual order agree. A move from
    // 0 to 2 turns 50, 60, 70 into 60, 70, 50.
    QList<int> widths;
    for (int col = 0; col < m_colCount; ++col)
        widths.append(ColWidths(col));
    widths.move(oldVisual, newVisual);
    for (int col = 0; col < m_colCount; ++col)
        ZetColWidth(col, widths[col]);
    // The list may be shorter than the column count, and both positions must exist for the move.
    if (m_colAlignment.size() < m_colCount) m_colAlignment.resize(m_colCount, Qt::AlignLeft);
    m_colAlignment.move(oldVisual, newVisual);

    // Maps each old column to its new place. For a move from 0 to 2 the order is 1, 2, 0, and its
    // inverse sends column 0 to 2, column 1 to 0 and column 2 to 1.
    QList<int> target(m_colCount);
    {
        QList<int> order(m_colCount);
        for (int col = 0; col < m_colCount; ++col)
            order[col] = col;
        order.move(oldVisual, newVisual);
        for (int position = 0; position < m_colCount; ++position)
            target[order[position]] = position;
    }
    // Fills a new store instead of changing keys in place, where a moved cell could overwrite one
    // that has yet to move.
    auto moveStore = [&](auto& store) {
        std::remove_reference_t<decltype(store)> moved;
        for (auto it = store.cbegin(); it != store.cend(); ++it) {
            const int col = int(it.key() >> 32);
            moved.insert(Key(col < m_colCount ? target[col] : col, int(quint32(it.key()))), it.value());
        }
        store.swap(moved);
    };
    moveStore(m_cells);
    moveStore(m_ints);

    viewport()->update();
    m_header->viewport()->update();
    // Called last, so the handler finds widths, alignments and cells in their new order.
    if (OnColumnMoved) OnColumnMoved(oldVisual, newVisual);
}

void TAdvStringGrid::HeaderResized(int col)
{
    // The signal also comes for widths the program sets, so without a pressed button it is
    // ignored. A drag sends it many times; only the column is noted here, and HeaderReleased
    // reports it once.
    if (!m_header->m_pressed) return;
    m_columnResized = true;
    m_resizedColumn = col;
}

void TAdvStringGrid::HeaderReleased()
{
    if (!m_columnResized) return;
    m_columnResized = false;
    if (OnEndColumnSize) OnEndColumnSize(m_resizedColumn);
}

void TAdvStringGrid::keyPressEvent(QKeyEvent* event)
{
    int key = VkFromQtKey(event->key(), event->modifiers());
    if (OnKeyDown && key != 0) {
        OnKeyDown(key, ShiftStateFromQt(event->modifiers()));
        // A handler that sets the key to 0 has dealt with it, and neither the grid nor the base
        // class sees it.
        if (key == 0) {
            event->accept();
            return;
        }
    }
    // The base class would move to the first or last column; here Home and End go to the first and
    // last row. With a modifier the base class decides.
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        if (m_rowCount > 1) ZetRow(event->key() == Qt::Key_Home ? 1 : m_rowCount - 1);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TAdvStringGrid::keyReleaseEvent(QKeyEvent* event)
{
    int key = VkFromQtKey(event->key(), event->modifiers());
    if (OnKeyUp && key != 0) OnKeyUp(key, ShiftStateFromQt(event->modifiers()));
    QTableView::keyReleaseEvent(event);
}

// Takes over the cell and anchor under the mouse and reports the difference. Leaving the old
// anchor is reported before entering the new one; moving within one anchor reports nothing. The
// anchor argument counts only as negative or not, while cell and href tell one anchor from
// another.
void TAdvStringGrid::ZetHover(int row, int col, int anchor, const QString& href)
{
    const int oldRow = m_hoverRow;
    if (m_hoverAnchor >= 0 && (row != m_hoverRow || col != m_hoverCol || href != m_hoverHref)) {
        const QString left = m_hoverHref;
        const int leftRow = m_hoverRow, leftCol = m_hoverCol;
        // The state is cleared before the callback, so a handler that leads back here does not
        // report the same exit twice.
        m_hoverAnchor = -1;
        m_hoverHref.clear();
        if (OnAnchorExit) OnAnchorExit(leftRow, leftCol, left);
    }
    const bool entering = anchor >= 0 && m_hoverAnchor < 0;
    m_hoverRow = row;
    m_hoverCol = col;
    m_hoverAnchor = anchor;
    m_hoverHref = href;
    viewport()->setCursor(anchor >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (entering && OnAnchorEnter) OnAnchorEnter(row, col, href);
    // The hover colour covers a whole row, so a move within the row needs no repaint.
    if (oldRow != row) {
        RepaintRow(oldRow);
        RepaintRow(row);
    }
}

void TAdvStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    int col = -1, row = -1;
    const QString href = AnchorAt(event->position().toPoint(), &col, &row);
    ZetHover(row, col, href.isEmpty() ? -1 : 0, href);
}

void TAdvStringGrid::mousePressEvent(QMouseEvent* event)
{
    // Read before the base class acts, because the press can change the current cell and scroll
    // the view, after which the point may lie on something else.
    m_pressedAnchor = AnchorAt(event->position().toPoint(), nullptr, &m_pressedAnchorRow);
    m_pressedCell = CellAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void TAdvStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    int col = -1, row = -1;
    const QString href = AnchorAt(event->position().toPoint(), &col, &row);
    // A click is a press and a release on one cell; a drag over rows selects.
    if (row >= 1 && std::pair(col, row) == m_pressedCell && OnClickCell) OnClickCell(row, col);
    // The press is used up here, so a later release without its own press is not taken for a
    // click.
    m_pressedCell = {-1, -1};
    // An anchor click needs press and release on the same href in the same row, and comes after
    // the cell click.
    if (!href.isEmpty() && href == m_pressedAnchor && row == m_pressedAnchorRow && OnAnchorClick)
        OnAnchorClick(row, col, href);
    m_pressedAnchor.clear();
    m_pressedAnchorRow = -1;
}

void TAdvStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick) OnDblClick();
}

int TAdvStringGrid::CellScroll(int col, int row) const
{
    // Limits the stored place to the present content, as the text or row height may have changed
    // since it was stored.
    return std::clamp(m_cellScroll.value(Key(col, row)), 0, CellScrollMax(col, row));
}

int TAdvStringGrid::CellScrollMax(int col, int row) const
{
    if (row < 1 || row >= m_rowCount || col < 0 || col >= m_colCount) return 0;
    const GridMarkup::Document document = GridMarkup::Parse(DisplayText(col, row));
    const GridRenderer::Layout layout = GridRenderer::Lay(document, Fonts(false), m_images);
    // Content of 50 in a row of 18 can scroll by 33, as the grid line takes one pixel of the row.
    // Content that fits gives 0.
    return std::max(0, layout.size.height() - (RowHeights(row) - 1));
}

void TAdvStringGrid::wheelEvent(QWheelEvent* event)
{
    const auto [col, row] = CellAt(event->position().toPoint());
    const int dy = event->angleDelta().y();
    // Outside the cells, and for a purely sideways wheel, the maximum is 0 and the event goes to
    // the grid. This test also spares the layout work in those cases.
    const int maximum = row >= 1 && dy != 0 ? CellScrollMax(col, row) : 0;
    if (maximum > 0) {
        const int nu = CellScroll(col, row);
        // The tops of the content's lines: a step shows the next or the previous
        // line first.
        const GridMarkup::Document document = GridMarkup::Parse(DisplayText(col, row));
        const GridRenderer::Layout layout = GridRenderer::Lay(document, Fonts(false), m_images);
        QList<int> regels;
        // Items that share a line mostly share a top, so duplicates are left out. A picture lower
        // than its line adds a stop of its own.
        for (const GridRenderer::Item& item : layout.items)
            if (!regels.contains(item.rect.top())) regels.append(item.rect.top());
        std::sort(regels.begin(), regels.end());
        int naar = nu;
        if (dy < 0) {
            // With tops 0, 15 and 30 and a maximum of 20, steps down go from 0 to 15 to 20. At 20
            // the result stays 20, and the grid scrolls instead.
            const auto volgende = std::upper_bound(regels.begin(), regels.end(), nu);
            naar = volgende == regels.end() ? maximum : std::min(*volgende, maximum);
        } else {
            // Takes the last top above the present place: from 20 to 15, then to 0.
            const auto eerder = std::lower_bound(regels.begin(), regels.end(), nu);
            naar = eerder == regels.begin() ? 0 : *(eerder - 1);
        }
        if (naar != nu) {
            m_cellScroll.insert(Key(col, row), naar);
            RepaintCell(col, row);
            event->accept();
            return;
        }
    }
    // A cell at its end, or one that fits: the grid scrolls.
    QTableView::wheelEvent(event);
}

void TAdvStringGrid::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
    // Goes through ZetHover so that an anchor still under the mouse gets its exit call and the row
    // loses its hover colour.
    ZetHover(-1, -1, -1, QString());
}

bool TAdvStringGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // With AnchorHint on, the href under the mouse goes before the grid's own hint.
        const QString href = AnchorHint ? AnchorAt(help->pos()) : QString();
        const QString tip = href.isEmpty() ? GetShortHint(m_hint) : href;
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        // The event ends here; the base class would pass it to the delegate for a tip of its own.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TAdvStringGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    const int top = TopRow(), left = LeftCol();
    // The base class has moved the view by now. The callback runs only when the top row or left
    // column really differs from the last one seen.
    if (top == m_lastTop && left == m_lastLeft) return;
    m_lastTop = top;
    m_lastLeft = left;
    if (OnTopLeftChanged) OnTopLeftChanged();
}
