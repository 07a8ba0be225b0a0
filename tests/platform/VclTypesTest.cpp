/*
 * Checks how Windows virtual-key numbers and Qt keys translate into each other, how Qt modifiers
 * become a shift state, and how the keyboard state and system colours depend on an installed
 * source. Pairs that hold in both directions go through one table; conversions that lose
 * information are asserted one by one. The two sources outlive a single test, so the last test
 * keeps what was installed before and puts it back when it is done.
 */
#include "platform/VclTypes.h"

#include <gtest/gtest.h>

namespace {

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
    // Both Enter keys give 13, but 13 converts back to Key_Return, so Key_Enter cannot be in the
    // two-way table.
    EXPECT_EQ(VkFromQtKey(Qt::Key_Enter), 13);
    EXPECT_EQ(VkFromQtKey(Qt::Key_Enter, Qt::KeypadModifier), 13);
    EXPECT_EQ(VkFromQtKey(Qt::Key_Backtab, Qt::ShiftModifier), 9);
    // The keypad modifier moves a digit out of the '0' to '9' codes: 7 becomes 0x60 + 7 = 0x67.
    EXPECT_EQ(VkFromQtKey(Qt::Key_7, Qt::KeypadModifier), 0x67);
    EXPECT_EQ(VkFromQtKey(Qt::Key_Plus, Qt::KeypadModifier), 0x6B);
    EXPECT_EQ(VkFromQtKey(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier), 'A');
    EXPECT_EQ(VkFromQtKey(Qt::Key_F13), 0);
    EXPECT_EQ(VkFromQtKey(Qt::Key_Eacute), 0);
    // The way back drops the keypad: 0x63 gives the plain 3 key.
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
}

TEST(VclTypes, KeyboardAndColourSourcesAnswerOnlyOnceInstalled)
{
    // Without the window layer nothing is held and system colours stay as they are.
    const ShiftStateSource savedShift = ZetShiftStateSource({});
    const SystemColorSource savedColour = ZetSystemColorSource({});
    EXPECT_EQ(CurrentShiftState(), 0);
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
    EXPECT_EQ(ColorToRGB(clBtnFace), clBtnFace);

    ZetShiftStateSource([] { return static_cast<TShiftState>(ssShift | ssCtrl); });
    // Answers clNone for anything but clBtnFace, so a wrongful lookup of 0x123456 below would
    // show.
    ZetSystemColorSource([](TColor c) { return c == clBtnFace ? RgbColor(1, 2, 3) : clNone; });
    EXPECT_EQ(CurrentShiftState(), ssShift | ssCtrl);
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    EXPECT_TRUE(IsKeyDown(VK_CONTROL));
    EXPECT_FALSE(IsKeyDown(VK_MENU));
    EXPECT_FALSE(IsKeyDown('A'));
    EXPECT_EQ(ColorToRGB(clBtnFace), RgbColor(1, 2, 3));
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456) << "a plain colour is never looked up";

    ZetShiftStateSource(savedShift);
    ZetSystemColorSource(savedColour);
}

} // namespace
