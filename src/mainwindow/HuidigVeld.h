#pragma once
// "Huidige veld..." (Stamboom > Onderhoud, Ctrl+Shift+O): the value list that
// serves the field control that has the focus on the person pages, chosen by
// the control's field code.

#include "tree/StamboomSleutels.h"

#include <QString>

namespace HuidigVeld {

struct Keuze
{
    stwf lijst = stwf::Code;
    // The caption word (untranslated) and the index of the value-list window's
    // list selector.
    const char* woord = "Code";
    int index = 0;
    // The control's text becomes the window's search text; false for a control
    // that no list serves (the codes list opens with an empty search box).
    bool zoeken = false;
};

// The list of a field code; any other name (a date field, a grid, no control)
// gives the codes list without a search text.
Keuze VoorVeld(const QString& code);

} // namespace HuidigVeld
