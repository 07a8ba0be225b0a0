#pragma once
// Replacing the whole definition of a rule group at once, and adding many
// kinship conditions to a group at once.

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

// Kinship conditions (kind 2) of the group around each person, in the order
// given: the same records in the same slots and the same index entries as one
// Stamboom::NieuweConditie per person, but the records are appended in one
// write and the entries enter the index as one change. All or nothing: when the
// records cannot be appended none stays; when the index change is refused the
// records are marked deleted again; either way the group keeps the conditions
// it had. False when refused (group 0 included); true for no persons.
[[nodiscard]] bool NieuweCondities(Stamboom& boom, std::uint32_t groep, const std::vector<std::uint32_t>& personen,
                                   const VerwantenKeuze& keuze);
