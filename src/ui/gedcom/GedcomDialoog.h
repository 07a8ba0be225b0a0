#pragma once
// What the GEDCOM dialogs share.

class QWidget;

// Places the window in the middle of the primary screen, not of the main window.
void CentreerOpScherm(QWidget& venster);
