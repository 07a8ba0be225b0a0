#pragma once
// The main window's plug-in state and the dialogs it opens: the shared plug-in
// list that the scans fill and the dialogs read, the one controller of the
// start-up scan (both live as long as the main window), the version-management
// dialogs of the two modes, the automatic-update offer and the bonus-report
// offer.

#include "plugins/Plugin.h"

#include <vector>

class QWidget;
class TFrmPersoon;
struct HoofdvensterDiensten;
struct PluginVersies;
class ThreadPlugin;

namespace PluginBeheer {

// Installs the version management (HoofdvensterDiensten::Versiebeheer), the update
// dialog of the idle pass (HoofdvensterDiensten::UpdateDialoog), the bonus
// offer (HoofdvensterDiensten::BiedBonusAan), the language menu's rebuild after
// the bonus reports came or went (PluginOmgeving::ZetTaalmenu) and the closing
// of the help viewer before a help package is installed
// (thrPlugin::ZetHelpSluiter).
void Installeer(HoofdvensterDiensten& diensten);

// The window's shared list and controller, made on first use as a child of the
// window.
PluginLijst& Lijst(TFrmPersoon& venster);
ThreadPlugin& Controller(TFrmPersoon& venster);

// The start-up scan: with PreferencesMain/CheckForUpdates on, the controller is
// stopped (aborting) and started in mode 0 on the shared list; its end calls
// TFrmPersoon::UpdateControleKlaar with the versions found. False when no scan
// was started.
bool StartScan(TFrmPersoon& venster);

// In a test build or a release-candidate build: asks the web site, off the main
// thread, whether a final version has been published since, and tells the
// user so when it has. False when no check was started (a release).
bool StartVersiecontrole(TFrmPersoon& venster);
// Waits for that check and shows its message (tests).
void WachtOpVersiecontrole(TFrmPersoon& venster);

// The versions of the list's entries, for the end of the update check.
std::vector<PluginVersies> Versies(const PluginLijst& lijst);

} // namespace PluginBeheer
