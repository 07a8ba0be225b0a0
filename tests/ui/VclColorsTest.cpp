/*
 * Checks the conversions between TColor numbers and QColor in both directions, with ColorToRGB
 * reducing a TColor to its plain number. Fixed colours are compared byte by byte, the markers
 * clNone and clDefault must give an invalid QColor, and system colours must follow the application
 * palette. The tests that need the palette or the keyboard state call InstalleerWindowLayer first.
 * The one that changes the palette puts it back, as it is shared by the whole process.
 */
#include "ui/VclColors.h"
#include "ui/WindowLayer.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

struct RgbCase
{
    TColor color;
    int red, green, blue;
};

TEST(VclColors, PlainColoursAreBlueGreenRed)
{
    // The lowest byte is red and the highest of the three is blue: 0x123456 gives red 0x56, green
    // 0x34 and blue 0x12, and 12639424 is 0xC0DCC0.
    const RgbCase cases[] = {
        {12639424, 0xC0, 0xDC, 0xC0}, {0x0000FF, 0xFF, 0, 0}, {0xFF0000, 0, 0, 0xFF},
        {0x123456, 0x56, 0x34, 0x12}, {0, 0, 0, 0},           {0xFFFFFF, 0xFF, 0xFF, 0xFF},
    };
    for (const RgbCase& c : cases) {
        SCOPED_TRACE(c.color);
        const QColor q = TColorToQColor(c.color);
        EXPECT_EQ(q, QColor(c.red, c.green, c.blue));
        EXPECT_EQ(QColorToTColor(q), c.color);
        EXPECT_EQ(ColorToRGB(c.color), c.color);
    }
    EXPECT_EQ(QColorToTColor(QColor(0x11, 0x22, 0x33, 0x40)), 0x332211) << "alpha is dropped";
    // A colour held as hue, saturation and value must come out as red, green and blue too: hue 0
    // at full saturation and value is pure red.
    EXPECT_EQ(QColorToTColor(QColor::fromHsv(0, 255, 255)), 0x0000FF);
}

TEST(VclColors, MarkersGiveNoColourAndNoColourGivesNone)
{
    EXPECT_FALSE(TColorToQColor(clNone).isValid());
    EXPECT_FALSE(TColorToQColor(clDefault).isValid());
    EXPECT_EQ(QColorToTColor(QColor()), clNone);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(VclColors, SystemColoursFollowTheApplicationPalette)
{
    InstalleerWindowLayer();
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    // Each role gets its own triple, so a system colour read from a wrong role or group shows up.
    // Text is set in two groups: clWindowText expects the active 7, 8, 9 and clGrayText the
    // disabled 19, 20, 21.
    palette.setColor(QPalette::Active, QPalette::Window, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 11, 12));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(13, 14, 15));
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(16, 17, 18));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(19, 20, 21));
    palette.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(22, 23, 24));
    palette.setColor(QPalette::Active, QPalette::ToolTipText, QColor(25, 26, 27));
    QGuiApplication::setPalette(palette);

    const RgbCase cases[] = {
        {clBtnFace, 1, 2, 3},      {clWindow, 4, 5, 6},           {clWindowText, 7, 8, 9},
        {clHighlight, 10, 11, 12}, {clHighlightText, 13, 14, 15}, {clBtnText, 16, 17, 18},
        {clGrayText, 19, 20, 21},  {clInfoBk, 22, 23, 24},        {clInfoText, 25, 26, 27},
    };
    for (const RgbCase& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.color) & 0xFF);
        EXPECT_TRUE(IsSystemColor(c.color));
        EXPECT_EQ(TColorToQColor(c.color), QColor(c.red, c.green, c.blue));
        EXPECT_EQ(ColorToRGB(c.color), RgbColor(c.red, c.green, c.blue));
    }
    QGuiApplication::setPalette(saved);
}

TEST(VclColors, InstalledSourcesAnswerForTheLibrariesBelow)
{
    InstalleerWindowLayer();
    // Nothing is pressed in a test run.
    EXPECT_EQ(CurrentShiftState(), 0);
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
    EXPECT_EQ(ColorToRGB(clBtnFace), QColorToTColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Window)));
}

} // namespace
