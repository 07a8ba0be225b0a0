#pragma once
// The program's record handlers of the GEDCOM import.

class Gedcom;

// Fills a reader's handler table with the program's record handlers (the
// header record; records without a handler are skipped and go into the skip
// report). The import window and the command-line import call it.
void InstalleerGedcomHandlers(Gedcom& reader);
