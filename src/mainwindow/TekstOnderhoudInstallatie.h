#pragma once
// Installs the text-maintenance window as the main window's value-list window
// ("Onderhoud" and "Huidige veld...") and its way back to the main window: the
// person on the page of a found use's field, and the follow-ups of a changed
// text or sort-as text.

struct HoofdvensterDiensten;

// The value-list maker goes into the main window's services.
void InstalleerTekstOnderhoud(HoofdvensterDiensten& diensten);
