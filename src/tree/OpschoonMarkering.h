#pragma once
// The marker of a clean-up in progress ("Bestand opschonen"): a file of this
// name in the working folder, written (synced) before the clean-up changes
// anything and removed once it ended with every member file on disk. Opening a
// tree whose working folder holds it sets that folder aside and unpacks the
// tree as saved (Stamboom::OneFileContinue).
inline constexpr const char* kOpschoonMarkering = "stirwen-opschonen.bezig";
// The same for a check and repair ("Bestandscontrole en -reparatie"): written
// before its first change, removed once its closing flush put every member file
// on disk after a normal end or a stop; a failed run leaves it in place.
inline constexpr const char* kReparatieMarkering = "stirwen-reparatie.bezig";
