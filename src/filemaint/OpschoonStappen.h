#pragma once
// Steps 7 and 12 of the clean-up of a tree (Bestandherstel): the check of the
// four link files and the clean-up of the 26 text stores. Installeer puts both
// in the worker's place for them; the program does so at start-up.

#include <cstdint>

class Bestandherstel;

namespace OpschoonStappen {

// The four link files in order (materials, facts, sources, group memberships):
// every entry is decided in one pass (its mirror first, then both ends) and
// the entries found invalid leave the file in one compaction and one write.
// A membership of a group the group index lacks goes silently, with every other
// membership of that group; each other invalid link logs "Bestandsherstel
// <alias>: record verwijderd" once. Adds 3 to the overall position.
void ControleerKoppelingen(Bestandherstel& werker);

// The 26 text stores in their clean-up order: the texts that no record names
// and no text sorts as are released as one batch (each logged), and a store
// whose dead share reached the pack factor, or that holds damage, is packed.
// Adds one to the overall position per store; returns at once when Stop was
// pressed. A failure of a pack ends the run (StwError).
void PackTeksten(Bestandherstel& werker);

// Puts both steps into the worker.
void Installeer();

} // namespace OpschoonStappen
