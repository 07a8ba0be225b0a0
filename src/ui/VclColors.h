#pragma once
// The window layer's side of the program's colour and key numbers: colours turned
// into Qt colours for painting, system colours read from the application palette,
// and the keyboard state.

#include "platform/VclTypes.h"

#include <QColor>

// The colour to paint with: system colours come from the application palette;
// clNone and clDefault give an invalid QColor, which callers treat as "leave as is".
QColor TColorToQColor(TColor color);
// The plain 0x00BBGGRR value of a colour (alpha is dropped); invalid gives clNone.
TColor QColorToTColor(const QColor& color);
