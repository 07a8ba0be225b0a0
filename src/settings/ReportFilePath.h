#pragma once
// The template file of a report entry of the menus and of the reports window:
// from the entry's kind and its path relative to its folder to the file to run.

#include <QString>

namespace RapportSoort {

// The kinds of a report entry.
enum : int
{
    StandaardTekst = 0,    // a template under the templates folder
    StandaardGrafisch = 1, // a template under its graphic reports' folder
    Overig = 2,            // a template under the plug-in folder
    Snelkoppeling = 3,     // a Windows shortcut under the plug-in folder
    Koppeling = 4,         // a link file (".qlnk") under the plug-in folder
    Dieper = 5,            // a subfolder's entries (the folder walk only)
    Recent = 6,            // an entry of the recent reports
};

} // namespace RapportSoort

// naam: the entry's path relative to its folder, without extension; positie: the
// place in the recent reports (kind Recent only). Kinds 0 to 2 add the folder and
// ".qsj"; 3 and 4 give the target of the shortcut or link file (empty when it
// cannot be followed or leads out of the plug-in folder); Recent gives the list's
// entry (empty for an empty place and for a place outside 0..9); any other kind
// gives naam itself.
QString ReportFilePath(const QString& naam, int soort, int positie);
