#pragma once
// Running the translation table over a window: every caption, hint, item and
// filter of the window and of everything in it is replaced by its translation, and
// backwards by its Dutch source text, so that a window holds its Dutch texts
// whenever it is not shown and a language change can turn every window over.
//
// What counts as a text, per kind of control: the window's title and hint; the
// hint (tool tip and status tip) of every control; the caption of labels, buttons,
// check boxes, group boxes, tabs, menus and actions; a "Filter" property; the items
// and edit text of combo boxes (the selected item stays selected); the whole text
// of a memo whose Tag is 0; the column captions of a list view (a table, or a tree
// widget whose kind is set to TListView), not its rows; every node of a tree
// view. Edits keep their text.

#include "base/Translate.h"

class QObject;

// Nothing while the table is inactive or without a window.
void TranslateControls(QObject* window, TranslateDirection direction = TranslateDirection::Forward);
// The window's Dutch texts back: every text found as a translation gets its source.
void RestoreForm(QObject* window);
