#pragma once
// The fallback for commands that have no handler yet: every item of the main
// window's menu bar and tool bars whose command runs nothing says so instead
// ("<caption>: deze functie is niet beschikbaar.", with a log line) and does
// nothing else. Installed once, at the end of the window's construction; an
// item that gets a handler later is left to that handler, so a command that
// lands later needs no change here.

#include <QList>
#include <QString>

class QAction;
class QMainWindow;

namespace OpdrachtTerugval {

// Every item of the menu bar (with its submenus) and of the tool bars (a tool
// button by its action), each once, without separators, submenus and the
// indicator items that are no commands.
QList<QAction*> Items(const QMainWindow& venster);
// True for an item that shows a state and runs nothing ("Testversie").
bool IsIndicator(const QAction* item);
// True when the item's command has a handler of its own: a connection to its
// triggered or toggled signal, or to the triggered signal of a menu or action
// group it is in. The fallback itself and Qt's own connections do not count.
bool HeeftHandler(const QAction* item);
// True when the fallback answers the item now: it is installed on the item
// and the item has no handler of its own.
bool IsOnbebouwd(const QAction* item);
// Installs the fallback on every item of Items that has no handler.
void Installeer(QMainWindow& venster);
// The caption the message names: the item's text without its accelerator
// marks and outer blanks (the name of the item when it has no text).
QString Opschrift(const QAction* item);

} // namespace OpdrachtTerugval
