#pragma once
// The changed-person list of the open tree: windows and workers other than the
// person window note here a person they changed; the person window takes the
// list when it is activated and offers each person for a new online search.
// Each person once, in the order first noted; callable from any thread. The
// list belongs to one tree: noting a person of another tree starts afresh, and
// taking the list of a tree that is not the one noted gives nothing.

#include <cstdint>
#include <vector>

class Stamboom;

namespace GewijzigdePersonen {

void Voeg(const Stamboom& boom, std::uint32_t persoon);
// The list of the tree as it stands, emptied.
std::vector<std::uint32_t> Neem(const Stamboom& boom);

} // namespace GewijzigdePersonen
