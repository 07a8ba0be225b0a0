#pragma once
// What the dialogs that open the preferences or the settings-profile menu need
// from the main window, installed by it at start-up: its settings-profile menu
// and the applying of changed preferences. While one is missing the dialogs
// skip that step.

#include <functional>

class QMenu;
struct PreferencesOutcome;

namespace InstellingenHaken {

// The main window's settings-profile menu; none while it has none.
using ProfielMenu = std::function<QMenu*()>;
void ZetProfielMenu(ProfielMenu menu);
QMenu* Profielmenu();

// The main window applies the preferences after the dialog stored them (the
// outcome says whether the compatibility mode changed and the earlier font size).
using Toepassen = std::function<void(const PreferencesOutcome& uitkomst)>;
void ZetToepassen(Toepassen toepassen);
void PasVoorkeurenToe(const PreferencesOutcome& uitkomst);

// Pops the main window's settings-profile menu up at the mouse, 20 pixels to
// the left of it; nothing without a menu.
void ToonProfielMenu();

} // namespace InstellingenHaken
