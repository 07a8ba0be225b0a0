/*
 * Turns the parsed runs of a cell into placed items, then draws them or finds the anchor under a
 * point. Lay goes over the runs once to set horizontal places and measure each line, and then over
 * the items to set tops and baselines. Paint and AnchorAt find a run by the index kept in its
 * item, so they need the document the layout was made from. Lay and Paint must also get the same
 * cell font and pictures, or the text no longer fits its measured rectangles.
 */
#include "ui/grid/GridRenderer.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace GridRenderer {

namespace {

// Takes 0xRRGGBB, so 0xFF8000 gives 255, 128, 0. Callers test for NoColour first: -1 has all its
// bits set and would come out as white.
QColor RgbColour(std::int64_t rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

const QPixmap* Picture(const QList<QPixmap>& images, int index)
{
    // An index out of range and a null picture both give null, so Lay reserves no room and Paint
    // draws nothing.
    if (index < 0 || index >= images.size() || images[index].isNull()) return nullptr;
    return &images[index];
}

} // namespace

QFont StyledFont(const QFont& font, const GridMarkup::Style& style, bool anchor)
{
    QFont styled = font;
    // Flags are only switched on, so a bold cell font stays bold in runs without a bold tag.
    if (style.bold) styled.setBold(true);
    if (style.italic) styled.setItalic(true);
    if (style.underline || anchor) styled.setUnderline(true);
    // The size indexes kScale and so must not exceed 7. A 10 point font with size 5 becomes 14
    // point.
    if (style.size > 0 && style.size != 3) {
        // HTML sizes 1..7 against the cell's size, which stands for size 3.
        static constexpr double kScale[8] = {1.0, 0.7, 0.85, 1.0, 1.15, 1.4, 1.8, 2.6};
        // A font set in pixels reports a point size of -1; it is scaled in pixels instead, rounded
        // and kept at 1 or more.
        if (styled.pointSizeF() > 0)
            styled.setPointSizeF(styled.pointSizeF() * kScale[style.size]);
        else if (styled.pixelSize() > 0)
            styled.setPixelSize(std::max(1, int(styled.pixelSize() * kScale[style.size] + 0.5)));
    }
    return styled;
}

void FontCache::ZetFont(const QFont& font)
{
    // Equality of two fonts does not cover which properties were set explicitly, so the masks are
    // compared too.
    if (font == m_font && font.resolveMask() == m_font.resolveMask()) return;
    m_font = font;
    m_entries.clear();
}

const FontCache::Entry& FontCache::Get(const GridMarkup::Style& style, bool anchor)
{
    // Colours stay out of the key because they do not change the font. A bold anchor of size 5
    // gets 1 + 4 + 40 = 45.
    const int key = (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline || anchor ? 4 : 0) |
                    (style.size << 3);
    for (const auto& [k, entry] : m_entries)
        if (k == key) return entry;
    const QFont font = StyledFont(m_font, style, anchor);
    // Appending may move the entries, so a returned reference holds only until the next Get or
    // ZetFont.
    m_entries.append({key, Entry{font, QFontMetrics(font)}});
    return m_entries.last().second;
}

Layout Lay(const GridMarkup::Document& document, const QFont& font, const QList<QPixmap>& images)
{
    FontCache fonts(font);
    return Lay(document, fonts, images);
}

void Paint(QPainter& painter, const GridMarkup::Document& document, const Layout& layout, QPoint origin,
           const QFont& font, const QColor& textColor, const QList<QPixmap>& images)
{
    FontCache fonts(font);
    Paint(painter, document, layout, origin, fonts, textColor, images);
}

Layout Lay(const GridMarkup::Document& document, FontCache& fonts, const QList<QPixmap>& images)
{
    Layout layout;
    struct Line
    {
        qsizetype first = 0;
        int ascent = 0;
        int descent = 0;
    };
    // One line exists from the start, so an empty document still gets the height of a plain line.
    QList<Line> lines{Line{}};
    // Copied: a later Get may move the cache's entries.
    const int plainAscent = fonts.Get(GridMarkup::Style(), false).metrics.ascent();
    const int plainDescent = fonts.Get(GridMarkup::Style(), false).metrics.descent();
    int x = 0;
    int width = 0;
    const auto& runs = document.runs;
    for (int i = 0; i < runs.size(); ++i) {
        const GridMarkup::Run& run = runs[i];
        Line& line = lines.last();
        switch (run.kind) {
        case GridMarkup::RunKind::Break:
            // A line closed by a break is at least as tall as plain text. The append comes last
            // because it may invalidate the line reference.
            line.ascent = std::max(line.ascent, plainAscent);
            line.descent = std::max(line.descent, plainDescent);
            lines.append(Line{layout.items.size()});
            x = 0;
            break;
        case GridMarkup::RunKind::Image:
            if (const QPixmap* picture = Picture(images, run.image)) {
                // A picture 32 pixels wide with a device pixel ratio of 2 takes 16 units.
                const QSize size = picture->deviceIndependentSize().toSize();
                layout.items.append(Item{i, QRect(x, 0, size.width(), size.height()), size.height()});
                line.ascent = std::max(line.ascent, size.height());
                x += size.width();
            }
            break;
        case GridMarkup::RunKind::Text: {
            const QFontMetrics& metrics = fonts.Get(run.style, run.anchor >= 0).metrics;
            const int advance = metrics.horizontalAdvance(run.text);
            // Top, height and baseline are provisional until the whole line has been measured.
            layout.items.append(Item{i, QRect(x, 0, advance, metrics.height()), metrics.ascent()});
            line.ascent = std::max(line.ascent, metrics.ascent());
            line.descent = std::max(line.descent, metrics.descent());
            x += advance;
            break;
        }
        }
        width = std::max(width, x);
    }
    // Lines without text still get the height of the cell's font.
    int top = 0;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        Line& line = lines[l];
        if (line.ascent == 0 && line.descent == 0) {
            line.ascent = plainAscent;
            line.descent = plainDescent;
        }
        const qsizetype end = l + 1 < lines.size() ? lines[l + 1].first : layout.items.size();
        const int height = line.ascent + line.descent;
        for (qsizetype k = line.first; k < end; ++k) {
            Item& item = layout.items[k];
            const bool picture = runs[item.run].kind == GridMarkup::RunKind::Image;
            // A picture stands on the baseline; text shares the line's baseline.
            const int itemTop = picture ? top + line.ascent - item.rect.height() : top;
            // With a text ascent of 12, a descent of 3 and a picture 20 high, the line is 23 high
            // and its baseline lies at 20.
            item.baseline = top + line.ascent;
            // Text takes the full line height, so an anchor can be hit anywhere between the line's
            // top and bottom.
            item.rect = QRect(item.rect.x(), picture ? itemTop : top, item.rect.width(),
                              picture ? item.rect.height() : height);
        }
        top += height;
    }
    layout.size = QSize(width, top);
    return layout;
}

void Paint(QPainter& painter, const GridMarkup::Document& document, const Layout& layout, QPoint origin,
           FontCache& fonts, const QColor& textColor, const QList<QPixmap>& images)
{
    for (const Item& item : layout.items) {
        const GridMarkup::Run& run = document.runs[item.run];
        const QRect rect = item.rect.translated(origin);
        if (run.style.bgcolor != GridMarkup::NoColour) painter.fillRect(rect, RgbColour(run.style.bgcolor));
        if (run.kind == GridMarkup::RunKind::Image) {
            if (const QPixmap* picture = Picture(images, run.image))
                painter.drawPixmap(rect.topLeft(), *picture);
            continue;
        }
        const bool anchor = run.anchor >= 0;
        painter.setFont(fonts.Get(run.style, anchor).font);
        QColor colour = textColor;
        if (run.style.color != GridMarkup::NoColour)
            colour = RgbColour(run.style.color);
        else if (anchor)
            colour = Qt::blue;
        painter.setPen(colour);
        painter.drawText(QPoint(rect.x(), origin.y() + item.baseline), run.text);
    }
}

int AnchorAt(const GridMarkup::Document& document, const Layout& layout, QPoint pos)
{
    for (const Item& item : layout.items) {
        const int anchor = document.runs[item.run].anchor;
        if (anchor >= 0 && item.rect.contains(pos)) return anchor;
    }
    return -1;
}

} // namespace GridRenderer
