#pragma once
// What the main window's status bar shows of the shown person, as data: the
// texts of the panels "Nieuw", "Wijzig" and "ID", and the picture of the online
// panel. The window puts them into its seven panels.

#include <QLocale>
#include <QString>

#include <cstdint>

struct PERSOON;

namespace Statusbalk {

// The panels of the bar, with their designed widths: the panels share the bar in
// that ratio (the online panel, one picture wide, keeps its width).
enum Paneel
{
    Nieuw = 0,
    Wijzig = 1,
    ID = 2,
    Interactie = 3,
    Voortgang = 4,
    Info = 5,
    Online = 6,
    AantalPanelen = 7,
};
inline constexpr int kBreedten[AantalPanelen] = {300, 200, 200, 50, 50, 150, 16};

struct Teksten
{
    QString nieuw;  // "Toegevoegd <date> <time>" and "  (GEDCOM)" for an imported person
    QString wijzig; // "Gewijzigd <date> <time>"
    QString id;     // "Intern#: " and the number grouped by the locale
};

// The texts for a stored person; all empty for a person without a number.
Teksten PersoonTeksten(const PERSOON& persoon, const QLocale& locale = QLocale());

// The picture of the online panel (-1: none): only in test mode with a tree
// open; 10 while the tree's online-search queue holds requests, else 12 while
// matching runs (online state 0) and none while it is paused or off.
int OnlineBeeld(bool testMode, bool boomOpen, bool wachtrijVol, int onlineState);

} // namespace Statusbalk
