#pragma once
// The numbers the program keeps from its Windows past: modal results, virtual-key
// codes and colours. Our code and our stored settings use these numbers; they are
// turned into Qt values only at the edge (key events, painting).

#include <Qt>

#include <cstdint>
#include <functional>

// Modal results, as returned by a dialog's exec() through done(int).
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;
inline constexpr int mrClose = 11;

// The numbers are the Windows ones: stored settings and key handlers rely on them.
static_assert(mrNone == 0 && mrOk == 1 && mrCancel == 2 && mrAbort == 3 && mrRetry == 4 && mrIgnore == 5 &&
              mrYes == 6 && mrNo == 7 && mrAll == 8 && mrNoToAll == 9 && mrYesToAll == 10 && mrClose == 11);

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '0').
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_NUMPAD0 = 0x60; // VK_NUMPAD0 .. VK_NUMPAD9 follow one another
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70; // VK_F1 .. VK_F12 follow one another
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_F6 = 0x75;
inline constexpr int VK_F7 = 0x76;
inline constexpr int VK_F8 = 0x77;
inline constexpr int VK_F9 = 0x78;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F11 = 0x7A;
inline constexpr int VK_F12 = 0x7B;

static_assert(VK_BACK == 8 && VK_TAB == 9 && VK_RETURN == 13 && VK_SHIFT == 16 && VK_CONTROL == 17 &&
              VK_MENU == 18 && VK_ESCAPE == 27 && VK_SPACE == 32 && VK_PRIOR == 33 && VK_NEXT == 34 &&
              VK_END == 35 && VK_HOME == 36 && VK_LEFT == 37 && VK_UP == 38 && VK_RIGHT == 39 && VK_DOWN == 40 &&
              VK_INSERT == 45 && VK_DELETE == 46 && VK_NUMPAD0 == 0x60 && VK_ADD == 0x6B &&
              VK_SUBTRACT == 0x6D && VK_F1 == 0x70 && VK_F5 == 0x74 && VK_F12 == 0x7B);

// The virtual-key code of a Qt key, 0 when the program has none for it. Keys of the
// numeric keypad (KeypadModifier) give the keypad codes.
int VkFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The Qt key of a virtual-key code, Qt::Key_unknown when there is none.
Qt::Key QtKeyFromVk(int vk);

// The shift state of a key or mouse event, as a set of bits.
using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers);
// The shift state of the keyboard now (not of a queued event); 0 until the window
// layer has installed its source.
TShiftState CurrentShiftState();
// Whether VK_SHIFT, VK_CONTROL or VK_MENU is held down now; false for any other key.
bool IsKeyDown(int vk);

// A colour: 0x00BBGGRR (red in the lowest byte), a system colour 0xFF0000nn (nn the
// Windows system-colour index), or one of the two markers clNone and clDefault.
// Signed, because settings store colours as signed decimal numbers.
using TColor = std::int32_t;

inline constexpr TColor RgbColor(int red, int green, int blue)
{
    return static_cast<TColor>((static_cast<std::uint32_t>(blue & 0xFF) << 16) |
                               (static_cast<std::uint32_t>(green & 0xFF) << 8) |
                               static_cast<std::uint32_t>(red & 0xFF));
}

inline constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index & 0xFF));
}

inline constexpr TColor clBlack = RgbColor(0x00, 0x00, 0x00);
inline constexpr TColor clMaroon = RgbColor(0x80, 0x00, 0x00);
inline constexpr TColor clGreen = RgbColor(0x00, 0x80, 0x00);
inline constexpr TColor clOlive = RgbColor(0x80, 0x80, 0x00);
inline constexpr TColor clNavy = RgbColor(0x00, 0x00, 0x80);
inline constexpr TColor clPurple = RgbColor(0x80, 0x00, 0x80);
inline constexpr TColor clTeal = RgbColor(0x00, 0x80, 0x80);
inline constexpr TColor clGray = RgbColor(0x80, 0x80, 0x80);
inline constexpr TColor clSilver = RgbColor(0xC0, 0xC0, 0xC0);
inline constexpr TColor clRed = RgbColor(0xFF, 0x00, 0x00);
inline constexpr TColor clLime = RgbColor(0x00, 0xFF, 0x00);
inline constexpr TColor clYellow = RgbColor(0xFF, 0xFF, 0x00);
inline constexpr TColor clBlue = RgbColor(0x00, 0x00, 0xFF);
inline constexpr TColor clFuchsia = RgbColor(0xFF, 0x00, 0xFF);
inline constexpr TColor clAqua = RgbColor(0x00, 0xFF, 0xFF);
inline constexpr TColor clWhite = RgbColor(0xFF, 0xFF, 0xFF);
inline constexpr TColor clMoneyGreen = RgbColor(0xC0, 0xDC, 0xC0);
inline constexpr TColor clSkyBlue = RgbColor(0xA6, 0xCA, 0xF0);
inline constexpr TColor clCream = RgbColor(0xFF, 0xFB, 0xF0);
inline constexpr TColor clMedGray = RgbColor(0xA0, 0xA0, 0xA4);
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

// Colours as settings store them: blue in the high byte, system colours as
// negative decimals.
static_assert(clMaroon == 0x000080 && clNavy == 0x800000 && clRed == 0x0000FF && clBlue == 0xFF0000 &&
              clYellow == 0x00FFFF && clAqua == 0xFFFF00 && clWhite == 0xFFFFFF && clSilver == 0xC0C0C0 &&
              clMoneyGreen == 12639424 && clSkyBlue == 0xF0CAA6 && clCream == 0xF0FBFF &&
              clMedGray == 0xA4A0A0 && clNone == 0x1FFFFFFF && clDefault == 0x20000000);
static_assert(clWindow == -16777211 && clWindowText == -16777208 && clBtnFace == -16777201 &&
              clHighlight == -16777203 && clHighlightText == -16777202 && clGrayText == -16777199 &&
              clBtnText == -16777198 && clInfoBk == -16777192 && clInfoText == -16777193 &&
              clBtnShadow == -16777200 && static_cast<std::uint32_t>(clInfoBk) == 0xFF000018u);

inline constexpr bool IsSystemColor(TColor color)
{
    return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0xFF000000u;
}

// A system colour resolved to its current 0x00BBGGRR value; others unchanged.
// The window layer resolves system colours (ui/VclColors.h); without it a system
// colour is given back as it is.
TColor ColorToRGB(TColor color);

// What only the window layer can answer, installed by it at start-up: the shift
// state of the keyboard now, and the current value of a system colour. Each
// setter gives back the previous source; an empty source removes it.
using ShiftStateSource = std::function<TShiftState()>;
ShiftStateSource ZetShiftStateSource(ShiftStateSource source);
using SystemColorSource = std::function<TColor(TColor systemColor)>;
SystemColorSource ZetSystemColorSource(SystemColorSource source);
