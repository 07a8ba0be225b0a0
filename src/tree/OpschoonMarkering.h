#pragma once
// The marker of a clean-up in progress ("Bestand opschonen"): a file of this
// name in the working folder, written (synced) before the clean-up changes
// anything and removed once it ended with every member file on disk. Opening a
// tree whose working folder holds it sets that folder aside and unpacks the
// tree as saved (Stamboom::OneFileContinue).
inline constexpr const char* kOpschoonMarkering = "stirwen-opschonen.bezig";
