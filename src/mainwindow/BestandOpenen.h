#pragma once
// The main window's way into a file: the open command, the recent-files list
// with its drop-down menu and the one opening routine every other place uses.
// Three kinds are told apart by the extension alone: an HTML page (shown in a
// preview window), a tree file (".stwf", or the older ".stw", which is renamed
// to ".stwf" on the way) and a backup archive (".qix", restored to a place the
// user chooses and then opened). When a tree has opened, the window is
// connected to it and its start person is shown.

#include "mainwindow/HoofdvensterDelen.h"
#include "settings/Nsprogrammasettings.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class BoomVoortgang;
class Stamboom;
class QMenu;
class TFrmPersoon;

namespace BestandOpenen {

// "0": nothing was opened and the previous state stands.
inline const QString kNiets = QStringLiteral("0");

// Opens one file of any kind and connects the window; true when a tree is
// open afterwards. The program's BestandOpener (Programma::InstalleerHooks).
bool OpenBestand(TFrmPersoon& venster, const QString& pad, bool vragen);
// Closes the current tree and opens a tree file: the path handed to the tree
// object (after a rename of an older file), or kNiets.
QString OpenStamboom(TFrmPersoon& venster, const QString& pad, bool vragen);
// Restores a backup archive and opens the restored tree: its path, or kNiets.
QString OpenVeiligheidskopie(TFrmPersoon& venster, const QString& archief);
// Connects the window to the tree just opened from pad and shows its start person.
void KoppelBoom(TFrmPersoon& venster, const QString& pad);
// The person an opened tree shows first: the remembered one (unless
// onthouden is false, after an import), else the reference person, else the
// first person with a name in the display order, else the first; 0 for a tree
// without persons.
std::uint32_t StartPersoon(const Stamboom& boom, bool onthouden = true);

// The refusal of an older tree file whose ".stwf" twin exists; empty when the
// path is not a ".stw" file or no twin exists.
QString TweelingMelding(const QString& pad);
// Puts a path at the head of the recent-files list (exact comparison).
void RecentBestandToevoegen(QString (&lijst)[Nsprogrammasettings::RecentCount], const QString& pad);

// The open command: the dialog, the lock check, the last open folder.
void MenuBestandOpenClick(TFrmPersoon& venster);
// The file chooser of the open command (HoofdvensterDiensten::KiesOpenBestand;
// none: the file dialog): the chosen path, empty for Cancel.
using BestandKiezer = HoofdvensterDelen::OpenKiezer;
// The progress window of an opening, captioned "Open " + the file name (the
// program puts one into the main window's services,
// HoofdvensterDiensten::MaakVoortgang): made when the opening starts, the
// tree's steps move its bar, and it is destroyed when the opening ends,
// whichever way. None: no bar.
using VoortgangMaker = HoofdvensterDelen::VoortgangMaker;

// Fills the recent-files drop-down: one item per existing file, the ones open
// in another session marked, the own open tree disabled.
void VulRecentMenu(TFrmPersoon& venster, QMenu& menu);

} // namespace BestandOpenen
