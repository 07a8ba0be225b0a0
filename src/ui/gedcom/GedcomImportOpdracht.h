#pragma once
// The main window's "Importeer GEDCOM..." command: the import dialog, shown
// modally with the main window as owner and its open tree. Before a new tree
// is made the main window's tree is closed through sluitBoom (its save
// question; false keeps it open and starts nothing); a new tree imported whole
// is opened afterwards through openBoom, which shows it and puts it in front
// of the recent files.

#include <functional>

class QString;
class QWidget;
class Stamboom;

// True when the dialog ended with OK.
bool ImporteerGedcom(QWidget* hoofdvenster, Stamboom* boom, std::function<bool()> sluitBoom,
                     const std::function<bool(const QString& pad)>& openBoom);
