#pragma once
// The edit menu of a log memo (cut, copy, paste, delete, select all), shown as
// the memo's context menu: the log window and the connection monitor share it.

class QAction;
class QMenu;
class QPlainTextEdit;

struct MemoBewerkActies
{
    QAction* knippen = nullptr;
    QAction* kopieren = nullptr;
    QAction* plakken = nullptr;
    QAction* verwijderen = nullptr;
    QAction* selecteren = nullptr;
};

// Fills the menu with the five items (named as the windows name them), links
// them to the memo and makes the menu the memo's context menu.
MemoBewerkActies VulMemoBewerkMenu(QMenu* menu, QPlainTextEdit* memo);
