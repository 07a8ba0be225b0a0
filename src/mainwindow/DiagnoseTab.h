#pragma once
// The "DEBUG" tab of the main window in test mode: its memo DebugMemo lists
// the shown person's media items and relation entries (personmodel/
// PersoonDiagnose.h), rebuilt after every display of a person.

class TFrmPersoon;
class QPlainTextEdit;

// The memo of the tab, made on first use; none when the window has no tab.
QPlainTextEdit* DebugMemo(TFrmPersoon& venster);
// Writes the listing of the shown person into the memo; nothing outside test mode.
void VulDebugMemo(TFrmPersoon& venster);
