#pragma once
// Printing a window as it stands: the print dialog, and when it is confirmed,
// the window's image scaled to the page, keeping its proportions, on one page.

#include <QString>

#include <functional>

class QWidget;

namespace VensterAfdrukken {

// What the print dialog answered: Cancel, or print, to the printer the user
// chose or (set by a caller that stands in for the dialog) to a PDF file.
struct Antwoord
{
    bool afdrukken = false;
    QString pdfBestand;
};
// Stands in for the print dialog (a test answers it); gives back the one it
// replaces, empty for the real dialog.
using Dialoog = std::function<Antwoord(QWidget* venster)>;
Dialoog ZetDialoog(Dialoog dialoog);

// Asks and prints; true when a page was printed, false after Cancel or when the
// printer could not be started.
bool Afdrukken(QWidget& venster);

} // namespace VensterAfdrukken
