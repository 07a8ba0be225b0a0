#pragma once
// The main window's "GEDCOM..." command: the privacy question (Annuleer ends),
// then the export dialog, shown modally for the open tree. The current thread's
// privacy entry is put back as it was afterwards, also when an exception leaves.

class QWidget;
class Stamboom;

// The question's text, as the privacy dialog shows it.
extern const char* const kGedcomPrivacyVraag;

void ExporteerGedcom(QWidget* hoofdvenster, Stamboom* boom);

// Whether the program's person writer is installed: without it an export would
// hold no record, so the command is not offered as done.
bool GedcomExportBeschikbaar();
