#pragma once
// The tree's list of facts (a GenericList<FEIT>, ordered by FeitLess), filled
// on a worker after the opening (tree/Achtergrondlijst.h): a fact is found by
// its number once the records are read, the order is there once the main
// thread first waits for events or a reader needs it. A million persons'
// facts are read and ordered in seconds; the opening does not wait for that.

#include "tree/Achtergrondlijst.h"

using Feitenlijst = Achtergrondlijst<FEIT>;
using FeitenlijstGestopt = LijstVullingGestopt;
