#pragma once
// The persons to whom the numbering from a reference person gave a kinship
// value, kept per tree, so that the next numbering clears only them instead of
// writing every record of a list of a million. Unknown until a numbering
// cleared the whole list once; forgotten when the tree's list is emptied or
// loaded again and when the tree goes. Used by the tree's own sources only.
//
// It holds while only the numbering gives kinship values to the list's records:
// the tree keeps the list's value when it writes a person back and gives a new
// person none.

#include <cstdint>
#include <optional>
#include <vector>

class Stamboom;

namespace GenummerdePersonen {

// The person got a value.
void Voeg(const Stamboom& boom, std::uint32_t persoon);
// The persons that may hold a value, taken out: none when that is unknown (the
// caller clears every record). Afterwards the tree's set is known and empty.
std::optional<std::vector<std::uint32_t>> Neem(const Stamboom& boom);
// Unknown again.
void Vergeet(const Stamboom& boom);

} // namespace GenummerdePersonen
