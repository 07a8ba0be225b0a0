#pragma once
// Installs the hover popups and the windows that show persons found or
// summarised: the hint window and the shared summary (made at start-up), the
// main window's hover popups, the summary's and the search results' way back
// to the main window.

#include <cstdint>

struct HoofdvensterDiensten;

// The window makers and the hover maker go into the main window's services.
void InstalleerSamenvatting(HoofdvensterDiensten& hoofdvenster);

// Shows the person in the main window with a step in the history; voorgrond
// brings the main window to the front. The list windows' way back to it.
void ToonInHoofdvenster(std::uint32_t persoon, bool voorgrond);
