/*
 * Lays out parsed markup with Lay and checks the rectangles of the items, then looks up links with
 * AnchorAt and paints into an image whose pixels are read back. A layout is used together with the
 * document it was made from. Text widths are compared with font metrics or with each other, so the
 * tests do not depend on the font installed.
 */
#include "ui/grid/GridRenderer.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A picture's number is its place in this list: 0 is red, 1 fully transparent. Both are filled
// because a new QPixmap has undefined contents, and they are made on call because a QPixmap needs
// the application object to exist.
QList<QPixmap> Pictures()
{
    QPixmap red(13, 13);
    red.fill(Qt::red);
    QPixmap empty(13, 13);
    empty.fill(Qt::transparent);
    return {red, empty};
}

} // namespace

TEST(GridRendererTest, PicturesTakeTheirWidthAndUnknownOnesNothing)
{
    const QFont font;
    const auto document = GridMarkup::Parse(u"<IMG src=\"idx:0\"><IMG src=\"idx:1\"><IMG src=\"idx:9\">x");
    const auto layout = GridRenderer::Lay(document, font, Pictures());
    ASSERT_EQ(layout.items.size(), 3); // picture 9 is not in the list
    EXPECT_EQ(layout.items[0].rect.x(), 0);
    EXPECT_EQ(layout.items[0].rect.width(), 13);
    EXPECT_EQ(layout.items[1].rect.x(), 13);
    // Two pictures of 13 pixels put the letter at 26; the unknown picture 9 leaves neither an item
    // nor a gap.
    EXPECT_EQ(layout.items[2].rect.x(), 26);
    EXPECT_EQ(layout.size.width(), 26 + QFontMetrics(font).horizontalAdvance(u'x'));
}

TEST(GridRendererTest, BreaksStackLinesAndBoldIsWider)
{
    QFont font;
    font.setPixelSize(12);
    const auto one = GridRenderer::Lay(GridMarkup::Parse(u"Jansen"), font, {});
    const auto two = GridRenderer::Lay(GridMarkup::Parse(u"Jansen<br>Smit"), font, {});
    const auto bold = GridRenderer::Lay(GridMarkup::Parse(u"<b>Jansen</b>"), font, {});
    EXPECT_EQ(two.size.height(), 2 * one.size.height());
    ASSERT_EQ(two.items.size(), 2);
    EXPECT_EQ(two.items[1].rect.x(), 0);
    EXPECT_EQ(two.items[1].rect.y(), one.size.height());
    EXPECT_GT(bold.size.width(), one.size.width());
}

TEST(GridRendererTest, AnchorIsFoundOnlyOverItsText)
{
    QFont font;
    font.setPixelSize(12);
    const auto document = GridMarkup::Parse(u"voor <a href=\"77\">link</a> na");
    const auto layout = GridRenderer::Lay(document, font, {});
    ASSERT_EQ(layout.items.size(), 3);
    const QRect link = layout.items[1].rect;
    // The result is an index into the document's anchors, so 0 is the first link and -1 means
    // none.
    EXPECT_EQ(GridRenderer::AnchorAt(document, layout, link.center()), 0);
    EXPECT_EQ(GridRenderer::AnchorAt(document, layout, layout.items[0].rect.center()), -1);
    EXPECT_EQ(GridRenderer::AnchorAt(document, layout, layout.items[2].rect.center()), -1);
    EXPECT_EQ(GridRenderer::AnchorAt(document, layout, QPoint(link.right() + 50, link.center().y())), -1);
}

TEST(GridRendererTest, PaintsColoursBackgroundsAndPictures)
{
    QFont font;
    font.setPixelSize(12);
    QImage image(120, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const auto document =
        GridMarkup::Parse(u"<IMG src=\"idx:0\"><FONT bgcolor=\"#0000FF\">&nbsp;&nbsp;&nbsp;</FONT>");
    const auto layout = GridRenderer::Lay(document, font, Pictures());
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        GridRenderer::Paint(painter, document, layout, QPoint(0, 0), font, Qt::black, Pictures());
    }
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    const QRect blanks = layout.items[1].rect;
    // No-break spaces draw no ink, so the centre of the run shows the bare background colour.
    EXPECT_EQ(image.pixelColor(blanks.center()), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(blanks.right() + 5, 5), QColor(Qt::white));
}
