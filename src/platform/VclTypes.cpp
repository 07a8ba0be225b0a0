#include "platform/VclTypes.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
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

// Windows system-colour index to the palette role that plays its part in Qt.
struct SystemRole
{
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr std::array<SystemRole, 30> kSystemRoles{{
    {0, QPalette::Active, QPalette::Mid},                // scroll bar
    {1, QPalette::Active, QPalette::Dark},               // desktop
    {2, QPalette::Active, QPalette::Highlight},          // active caption
    {3, QPalette::Inactive, QPalette::Highlight},        // inactive caption
    {4, QPalette::Active, QPalette::Window},             // menu
    {5, QPalette::Active, QPalette::Base},               // window (edit and list background)
    {6, QPalette::Active, QPalette::Shadow},             // window frame
    {7, QPalette::Active, QPalette::WindowText},         // menu text
    {8, QPalette::Active, QPalette::Text},               // window text
    {9, QPalette::Active, QPalette::HighlightedText},    // caption text
    {10, QPalette::Active, QPalette::Window},            // active border
    {11, QPalette::Inactive, QPalette::Window},          // inactive border
    {12, QPalette::Active, QPalette::Dark},              // application work space
    {13, QPalette::Active, QPalette::Highlight},         // highlight
    {14, QPalette::Active, QPalette::HighlightedText},   // highlight text
    {15, QPalette::Active, QPalette::Window},            // button face (dialog background)
    {16, QPalette::Active, QPalette::Dark},              // button shadow
    {17, QPalette::Disabled, QPalette::Text},            // grey text
    {18, QPalette::Active, QPalette::ButtonText},        // button text
    {19, QPalette::Inactive, QPalette::HighlightedText}, // inactive caption text
    {20, QPalette::Active, QPalette::Light},             // button highlight
    {21, QPalette::Active, QPalette::Shadow},            // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight},          // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText},       // info text
    {24, QPalette::Active, QPalette::ToolTipBase},       // info background
    {26, QPalette::Active, QPalette::Link},              // hot-tracked item
    {27, QPalette::Active, QPalette::Highlight},         // gradient of the active caption
    {28, QPalette::Inactive, QPalette::Highlight},       // gradient of the inactive caption
    {29, QPalette::Active, QPalette::Highlight},         // menu highlight
    {30, QPalette::Active, QPalette::Window},            // menu bar
}};

QPalette ApplicationPalette()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                        : QPalette();
}

} // namespace

int VkFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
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
        default:
            break;
        }
    }
    if (qtKey == Qt::Key_Enter) return VK_RETURN;
    if (qtKey == Qt::Key_Backtab) return VK_TAB;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // Qt uses the ASCII codes here, as Windows does
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
    for (const auto& [vk, key] : kNamedKeys)
        if (key == qtKey) return vk;
    return 0;
}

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

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers)
{
    TShiftState state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) state |= ssShift;
    if (modifiers.testFlag(Qt::AltModifier)) state |= ssAlt;
    if (modifiers.testFlag(Qt::ControlModifier)) state |= ssCtrl;
    return state;
}

TShiftState CurrentShiftState()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    return ShiftStateFromQt(QGuiApplication::queryKeyboardModifiers());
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

QColor TColorToQColor(TColor color)
{
    if (color == clNone || color == clDefault) return QColor();
    const auto bits = static_cast<std::uint32_t>(color);
    if (IsSystemColor(color)) {
        const int index = static_cast<int>(bits & 0xFF);
        const QPalette palette = ApplicationPalette();
        for (const SystemRole& entry : kSystemRoles)
            if (entry.index == index) return palette.color(entry.group, entry.role);
        return palette.color(QPalette::Active, QPalette::Window);
    }
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

TColor QColorToTColor(const QColor& color)
{
    if (!color.isValid()) return clNone;
    const QColor rgb = color.toRgb();
    return RgbColor(rgb.red(), rgb.green(), rgb.blue());
}

TColor ColorToRGB(TColor color)
{
    if (!IsSystemColor(color)) return color;
    return QColorToTColor(TColorToQColor(color));
}
