#pragma once
// The hand-over of finding rows to the check-list window. The window layer
// installs the window (InstalleerControlelijst); the check wizard's run and the
// check of one person hand their rows over through ZetControlelijst. Without a
// window the rows are only logged (their log lines were written by the run).

#include "checks/ControleRegel.h"

#include <functional>
#include <vector>

class Stamboom;

// Shows the rows in a new check-list window for the tree (not modal).
using ControlelijstTonen = std::function<void(Stamboom& boom, std::vector<CONTROLE_REGEL> rijen)>;
void InstalleerControlelijst(ControlelijstTonen tonen);
// True once a check-list window is installed.
bool ControlelijstBeschikbaar();

// Hands the rows over; without a window, a log line says how many were not shown.
void ZetControlelijst(Stamboom& boom, std::vector<CONTROLE_REGEL> rijen);
