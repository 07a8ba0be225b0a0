#pragma once
// Calls run just before a tree switches its member files between direct and
// memory mode (Stamboom::ZetStatus): a worker that reads the tree's files is
// stopped first. Registered and run on the main thread.

#include <functional>

class Stamboom;

namespace status_wissel {

// Registers a call for the tree; the handle removes it again.
int Voeg(const Stamboom& boom, std::function<void()> aanroep);
void Verwijder(int handle);
// Runs the calls registered for the tree, in the order they were registered.
// A call may remove itself or others.
void Meld(const Stamboom& boom);

} // namespace status_wissel
