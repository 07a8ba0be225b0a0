#include "platform/VclTypes.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

struct Named
{
    const char* name;
    std::int64_t value;
    std::int64_t expected;
};

TEST(VclTypes, ModalResultsKeepTheirNumbers)
{
    const Named cases[] = {
        {"mrNone", mrNone, 0},
        {"mrOk", mrOk, 1},
        {"mrCancel", mrCancel, 2},
        {"mrAbort", mrAbort, 3},
        {"mrRetry", mrRetry, 4},
        {"mrIgnore", mrIgnore, 5},
        {"mrYes", mrYes, 6},
        {"mrNo", mrNo, 7},
        {"mrAll", mrAll, 8},
        {"mrNoToAll", mrNoToAll, 9},
        {"mrYesToAll", mrYesToAll, 10},
        {"mrClose", mrClose, 11},
    };
    for (const Named& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(VclTypes, VirtualKeysKeepTheirNumbers)
{
    const Named cases[] = {
        {"VK_BACK", VK_BACK, 8},          {"VK_TAB", VK_TAB, 9},          {"VK_RETURN", VK_RETURN, 13},
        {"VK_SHIFT", VK_SHIFT, 16},       {"VK_CONTROL", VK_CONTROL, 17}, {"VK_MENU", VK_MENU, 18},
        {"VK_ESCAPE", VK_ESCAPE, 27},     {"VK_SPACE", VK_SPACE, 32},     {"VK_PRIOR", VK_PRIOR, 33},
        {"VK_NEXT", VK_NEXT, 34},         {"VK_END", VK_END, 35},         {"VK_HOME", VK_HOME, 36},
        {"VK_LEFT", VK_LEFT, 37},         {"VK_UP", VK_UP, 38},           {"VK_RIGHT", VK_RIGHT, 39},
        {"VK_DOWN", VK_DOWN, 40},         {"VK_INSERT", VK_INSERT, 45},   {"VK_DELETE", VK_DELETE, 46},
        {"VK_NUMPAD0", VK_NUMPAD0, 0x60}, {"VK_ADD", VK_ADD, 0x6B},       {"VK_SUBTRACT", VK_SUBTRACT, 0x6D},
        {"VK_F1", VK_F1, 0x70},           {"VK_F5", VK_F5, 0x74},         {"VK_F12", VK_F12, 0x7B},
    };
    for (const Named& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

struct KeyCase
{
    int vk;
    int qtKey;
};

TEST(VclTypes, KeysConvertBothWays)
{
    const KeyCase cases[] = {
        {13, Qt::Key_Return},   {27, Qt::Key_Escape},   {46, Qt::Key_Delete}, {45, Qt::Key_Insert},
        {37, Qt::Key_Left},     {38, Qt::Key_Up},       {39, Qt::Key_Right},  {40, Qt::Key_Down},
        {33, Qt::Key_PageUp},   {34, Qt::Key_PageDown}, {36, Qt::Key_Home},   {35, Qt::Key_End},
        {16, Qt::Key_Shift},    {17, Qt::Key_Control},  {18, Qt::Key_Alt},    {9, Qt::Key_Tab},
        {8, Qt::Key_Backspace}, {32, Qt::Key_Space},    {0x70, Qt::Key_F1},   {0x7B, Qt::Key_F12},
        {0x75, Qt::Key_F6},     {'A', Qt::Key_A},       {'Z', Qt::Key_Z},     {'0', Qt::Key_0},
        {'9', Qt::Key_9},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(VkFromQtKey(c.qtKey), c.vk);
        EXPECT_EQ(static_cast<int>(QtKeyFromVk(c.vk)), c.qtKey);
    }
}

TEST(VclTypes, KeysThatOnlyConvertOneWay)
{
    EXPECT_EQ(VkFromQtKey(Qt::Key_Enter), 13);
    EXPECT_EQ(VkFromQtKey(Qt::Key_Enter, Qt::KeypadModifier), 13);
    EXPECT_EQ(VkFromQtKey(Qt::Key_Backtab, Qt::ShiftModifier), 9);
    EXPECT_EQ(VkFromQtKey(Qt::Key_7, Qt::KeypadModifier), 0x67);
    EXPECT_EQ(VkFromQtKey(Qt::Key_Plus, Qt::KeypadModifier), 0x6B);
    EXPECT_EQ(VkFromQtKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier), 'A');
    EXPECT_EQ(VkFromQtKey(Qt::Key_F13), 0);
    EXPECT_EQ(VkFromQtKey(Qt::Key_Eacute), 0);
    EXPECT_EQ(QtKeyFromVk(0x63), Qt::Key_3);
    EXPECT_EQ(QtKeyFromVk(0xFF), Qt::Key_unknown);
    EXPECT_EQ(QtKeyFromVk(0x5B), Qt::Key_unknown);
    EXPECT_EQ(QtKeyFromVk(0), Qt::Key_unknown);
}

TEST(VclTypes, ShiftStateFromModifiers)
{
    EXPECT_EQ(ShiftStateFromQt(Qt::NoModifier), 0);
    EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier), ssShift);
    EXPECT_EQ(ShiftStateFromQt(Qt::ControlModifier | Qt::AltModifier), ssCtrl | ssAlt);
    EXPECT_EQ(ShiftStateFromQt(Qt::KeypadModifier | Qt::MetaModifier), 0);
    // Nothing is pressed in a test run.
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(IsKeyDown('A'));
}

TEST(VclTypes, ColoursKeepTheirNumbers)
{
    const Named cases[] = {
        {"clBlack", clBlack, 0x000000},
        {"clMaroon", clMaroon, 0x000080},
        {"clGreen", clGreen, 0x008000},
        {"clOlive", clOlive, 0x008080},
        {"clNavy", clNavy, 0x800000},
        {"clPurple", clPurple, 0x800080},
        {"clTeal", clTeal, 0x808000},
        {"clGray", clGray, 0x808080},
        {"clSilver", clSilver, 0xC0C0C0},
        {"clRed", clRed, 0x0000FF},
        {"clLime", clLime, 0x00FF00},
        {"clYellow", clYellow, 0x00FFFF},
        {"clBlue", clBlue, 0xFF0000},
        {"clFuchsia", clFuchsia, 0xFF00FF},
        {"clAqua", clAqua, 0xFFFF00},
        {"clWhite", clWhite, 0xFFFFFF},
        {"clMoneyGreen", clMoneyGreen, 12639424},
        {"clSkyBlue", clSkyBlue, 0xF0CAA6},
        {"clCream", clCream, 0xF0FBFF},
        {"clMedGray", clMedGray, 0xA4A0A0},
        {"clNone", clNone, 0x1FFFFFFF},
        {"clDefault", clDefault, 0x20000000},
        // System colours, as stored in settings: signed decimal numbers.
        {"clWindow", clWindow, -16777211},
        {"clWindowText", clWindowText, -16777208},
        {"clBtnFace", clBtnFace, -16777201},
        {"clHighlight", clHighlight, -16777203},
        {"clHighlightText", clHighlightText, -16777202},
        {"clGrayText", clGrayText, -16777199},
        {"clBtnText", clBtnText, -16777198},
        {"clInfoBk", clInfoBk, -16777192},
        {"clInfoText", clInfoText, -16777193},
        {"clBtnShadow", clBtnShadow, -16777200},
    };
    for (const Named& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0xFF00000Fu);
    EXPECT_EQ(static_cast<std::uint32_t>(clInfoBk), 0xFF000018u);
}

struct RgbCase
{
    TColor color;
    int red, green, blue;
};

TEST(VclTypes, PlainColoursAreBlueGreenRed)
{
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
    EXPECT_EQ(QColorToTColor(QColor::fromHsv(0, 255, 255)), 0x0000FF);
}

TEST(VclTypes, MarkersGiveNoColourAndNoColourGivesNone)
{
    EXPECT_FALSE(TColorToQColor(clNone).isValid());
    EXPECT_FALSE(TColorToQColor(clDefault).isValid());
    EXPECT_EQ(QColorToTColor(QColor()), clNone);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(VclTypes, SystemColoursFollowTheApplicationPalette)
{
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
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

} // namespace
