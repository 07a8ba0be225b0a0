#pragma once
// Installs the check list (the findings of a check in a window of their own,
// which leads back to the main window) and the text-maintenance window's
// overview pages.

void InstalleerControlelijstEnTekstRapporten();
