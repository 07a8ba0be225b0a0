#pragma once
// Lays out and paints the mini-HTML of a grid cell (GridMarkup). A cell is one block
// of lines without wrapping; pictures come from the grid's picture list by index.

#include "ui/grid/GridMarkup.h"

#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>

class QColor;
class QPainter;

namespace GridRenderer {

// The fonts of the styles met so far on top of one cell font, so that a page of cells
// makes each font and its metrics once instead of once per run.
class FontCache
{
public:
    explicit FontCache(const QFont& font = QFont()) : m_font(font) {}
    const QFont& Font() const { return m_font; }
    // Starts again when the cell font changed.
    void ZetFont(const QFont& font);
    struct Entry
    {
        QFont font;
        QFontMetrics metrics;
    };
    const Entry& Get(const GridMarkup::Style& style, bool anchor);

private:
    QFont m_font;
    QList<std::pair<int, Entry>> m_entries;
};

struct Item
{
    int run = 0; // index into the document's runs
    QRect rect;  // relative to the layout's top left, the height of its line
    int baseline = 0;
};

struct Layout
{
    QList<Item> items;
    QSize size;
};

Layout Lay(const GridMarkup::Document& document, FontCache& fonts, const QList<QPixmap>& images);
Layout Lay(const GridMarkup::Document& document, const QFont& font, const QList<QPixmap>& images);

// Paints at origin (the layout's top left). Text without a colour of its own takes
// textColor; anchors are underlined and, without a colour of their own, blue.
void Paint(QPainter& painter, const GridMarkup::Document& document, const Layout& layout, QPoint origin,
           FontCache& fonts, const QColor& textColor, const QList<QPixmap>& images);
void Paint(QPainter& painter, const GridMarkup::Document& document, const Layout& layout, QPoint origin,
           const QFont& font, const QColor& textColor, const QList<QPixmap>& images);

// The anchor under pos (relative to the layout's top left), -1 for none.
int AnchorAt(const GridMarkup::Document& document, const Layout& layout, QPoint pos);

// The font of a run's style on top of the cell's font.
QFont StyledFont(const QFont& font, const GridMarkup::Style& style, bool anchor);

} // namespace GridRenderer
