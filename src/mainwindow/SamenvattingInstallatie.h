#pragma once
// Installs the hover popups and the windows that show persons found or
// summarised: the hint window and the shared summary (made at start-up), the
// main window's hover popups, the summary's and the search results' way back
// to the main window.

void InstalleerSamenvatting();
