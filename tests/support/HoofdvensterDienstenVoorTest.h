#pragma once
// The main window's services a test starts from: the program's own, less those
// that show a modal dialog or restart the test program. A test that needs one
// of those installs its own, or the program's again, in the services it hands
// to its window. Only the main window's tests include this.

#include "mainwindow/HoofdvensterDiensten.h"

#include <memory>

// The program's services (Programma::InstalleerHooks) without the restore's
// steps (the location dialog), the GEDCOM export and import dialogs, the first
// persons' entry (the relation dialog), the report run (the report dialog), the
// save-as target (the location dialog) and the restart after a change of the
// font size (it would start the test program anew).
inline std::shared_ptr<HoofdvensterDiensten> HoofdvensterDienstenVoorTest(HoofdvensterDiensten programma)
{
    programma.Terugzetten = {};
    programma.VraagLocatie = {};
    programma.Herstart = {};
    programma.ExporteerGedcom = {};
    programma.ImporteerGedcom = {};
    programma.EerstePersonen = {};
    programma.StartRapport = {};
    return std::make_shared<HoofdvensterDiensten>(std::move(programma));
}
