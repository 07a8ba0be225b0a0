/*
 * Translates Qt keys and modifiers into the program's own codes and back, and answers for the
 * current keyboard and system colours through two installed callbacks. The key translation keeps
 * no state: runs of consecutive codes are computed, the rest is looked up in one table used in
 * both directions. The callbacks are globals behind one mutex, copied out under the lock by their
 * readers.
 */
#include "platform/VclTypes.h"

#include <array>
#include <mutex>
#include <utility>

namespace {

// Keys whose codes are not a plain run of Qt keys.
constexpr std::array<std::pair<int, Qt::Key>, 21> kNamedKeys{{
    {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},           {VK_RETURN, Qt::Key_Return},
    {VK_SHIFT, Qt::Key_Shift},    {VK_CONTROL, Qt::Key_Control},   {VK_MENU, Qt::Key_Alt},
    {VK_PAUSE, Qt::Key_Pause},    {VK_ESCAPE, Qt::Key_Escape},     {VK_SPACE, Qt::Key_Space},
    {VK_PRIOR, Qt::Key_PageUp},   {VK_NEXT, Qt::Key_PageDown},     {VK_END, Qt::Key_End},
    {VK_HOME, Qt::Key_Home},      {VK_LEFT, Qt::Key_Left},         {VK_UP, Qt::Key_Up},
    {VK_RIGHT, Qt::Key_Right},    {VK_DOWN, Qt::Key_Down},         {VK_INSERT, Qt::Key_Insert},
    {VK_DELETE, Qt::Key_Delete},  {VK_MULTIPLY, Qt::Key_Asterisk}, {VK_DIVIDE, Qt::Key_Slash},
}};

} // namespace

int VkFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Qt gives a keypad digit the same key code as the main row; only the modifier tells them
    // apart. Key_5 becomes 0x65 with it and 0x35 without, so this test must come before the plain
    // digits.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Enter:
            return VK_RETURN;
        // Other keypad keys, such as the asterisk, slash and arrows, go on to the general rules
        // and the table below.
        default:
            break;
        }
    }
    if (qtKey == Qt::Key_Enter) return VK_RETURN;
    // Qt reports Shift+Tab as a key of its own; the Shift is still in the modifiers.
    if (qtKey == Qt::Key_Backtab) return VK_TAB;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // Qt uses the ASCII codes here, as Windows does
    // F5 gives 0x70 + 4 = 0x74. F13 and above find no entry in the table either and end as 0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
    for (const auto& [vk, key] : kNamedKeys)
        if (key == qtKey) return vk;
    return 0;
}

// Not a full inverse of VkFromQtKey: VK_RETURN gives Key_Return, also where the key was Key_Enter,
// and 0x65 gives a plain Key_5 with no sign of the keypad, which translates back to 0x35 unless
// the caller adds KeypadModifier.
Qt::Key QtKeyFromVk(int vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<Qt::Key>(vk);
    if (vk >= VK_F1 && vk <= VK_F12) return static_cast<Qt::Key>(Qt::Key_F1 + (vk - VK_F1));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<Qt::Key>(Qt::Key_0 + (vk - VK_NUMPAD0));
    if (vk == VK_ADD) return Qt::Key_Plus;
    if (vk == VK_SUBTRACT) return Qt::Key_Minus;
    if (vk == VK_DECIMAL) return Qt::Key_Period;
    for (const auto& [code, key] : kNamedKeys)
        if (code == vk) return key;
    return Qt::Key_unknown;
}

// Modifiers other than these three, such as Meta and Keypad, are dropped.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers)
{
    TShiftState state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) state |= ssShift;
    if (modifiers.testFlag(Qt::AltModifier)) state |= ssAlt;
    if (modifiers.testFlag(Qt::ControlModifier)) state |= ssCtrl;
    return state;
}

namespace {

std::mutex g_sourceMutex;
ShiftStateSource g_shiftState;
SystemColorSource g_systemColor;

} // namespace

ShiftStateSource ZetShiftStateSource(ShiftStateSource source)
{
    std::lock_guard lock(g_sourceMutex);
    // After the swap the parameter holds the previous source, which the caller can install again
    // later.
    std::swap(g_shiftState, source);
    return source;
}

SystemColorSource ZetSystemColorSource(SystemColorSource source)
{
    std::lock_guard lock(g_sourceMutex);
    std::swap(g_systemColor, source);
    return source;
}

TShiftState CurrentShiftState()
{
    ShiftStateSource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = g_shiftState;
    }
    // Called after the lock is released: std::mutex is not recursive, so a source that installed
    // another one would otherwise block on itself.
    return source ? source() : 0;
}

bool IsKeyDown(int vk)
{
    const TShiftState state = CurrentShiftState();
    switch (vk) {
    case VK_SHIFT:
        return state & ssShift;
    case VK_CONTROL:
        return state & ssCtrl;
    case VK_MENU:
        return state & ssAlt;
    default:
        return false;
    }
}

TColor ColorToRGB(TColor color)
{
    // clNone and clDefault have 0x1F and 0x20 as their high byte, so they leave here unchanged
    // too.
    if (!IsSystemColor(color)) return color;
    SystemColorSource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = g_systemColor;
    }
    return source ? source(color) : color;
}
