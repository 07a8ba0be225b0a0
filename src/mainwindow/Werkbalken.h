#pragma once
// The main window's tool bars and the settings keys of their visibility: read
// when the window is built, stored when it closes.

#include "settings/Nsprogrammasettings.h"

struct Werkbalk
{
    const char* naam;
    bool Nsprogrammasettings::TMainScreen::*zichtbaar;
};

inline constexpr Werkbalk kWerkbalken[] = {
    {"TBBestand", &Nsprogrammasettings::TMainScreen::ToolBarFileVisible},
    {"TBExtra", &Nsprogrammasettings::TMainScreen::ToolBarExtraVisible},
    {"TBPersoon", &Nsprogrammasettings::TMainScreen::ToolBarPersonVisible},
    {"TBGoto", &Nsprogrammasettings::TMainScreen::ToolBarGotoVisible},
    {"TBVenster", &Nsprogrammasettings::TMainScreen::ToolBarScreenVisible},
    {"TBOverzicht", &Nsprogrammasettings::TMainScreen::ToolBarReportVisible},
    {"TBFamilie", &Nsprogrammasettings::TMainScreen::ToolBarFamilyVisible},
    {"TBZoek", &Nsprogrammasettings::TMainScreen::ToolBarSearchVisible},
    {"TBHelp", &Nsprogrammasettings::TMainScreen::ToolBarHelpVisible},
};
