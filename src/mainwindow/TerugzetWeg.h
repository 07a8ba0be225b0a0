#pragma once
// The restore of a backup archive as the main window's open road uses it: the
// location dialog TDlgRestore and the steps of filemaint/RestoreBackup.h with the
// program's messages, question dialog and progress window. The program installs
// them (Programma::InstalleerHooks).

#include "filemaint/RestoreBackup.h"
#include "mainwindow/HoofdvensterDelen.h"

namespace TerugzetWeg {

// The services of the restore steps: ShowError, AskQuestion, the shared progress
// window and the main window's screen-building flag.
TerugzetDiensten Diensten();
// The four steps; a failure the archive throws is shown and stops the restore.
HoofdvensterDelen::TerugzetStappen Maak();

} // namespace TerugzetWeg
