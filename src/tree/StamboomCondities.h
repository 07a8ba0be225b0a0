#pragma once
// Replacing the whole definition of a rule group at once.

#include "store/StoredRecords.h"

#include <cstdint>
#include <vector>

class Stamboom;

// Puts the conditions in the place of every condition the group has, in the
// list's order (each gets the group and its new slot). All or nothing: the new
// records are appended first, then the index entries of the old and the new
// ones change in one write; when any step is refused, the records appended so
// far are marked deleted again and the group keeps its former conditions.
// The former records are marked deleted last; one that cannot be is logged
// (no entry leads to it any more). False when refused, with the list's slots
// as they were.
[[nodiscard]] bool ConditiesVervangen(Stamboom& boom, std::uint32_t groep,
                                      std::vector<Conditie<char16_t>>& condities);
