#pragma once
// The search of the whole tree with one field rule, and storing its result as
// a group of its own.

#include "store/StoredRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Stamboom;

// The rule a search starts from before the user chose one: "Alle gegevens",
// "bevat", no value.
ConditieRegel StandaardZoekRegel();

// The persons of the display order that meet the rule, in the name order
// (PersoonNaamLess), as the calling thread may see them. voortgang is told the
// position after each person and the number of positions; when it answers
// false the search stops and answers none.
std::optional<std::vector<std::uint32_t>>
ZoekPersonen(Stamboom& boom, const ConditieRegel& regel,
             const std::function<bool(int positie, int aantal)>& voortgang);

// A new rule group named after the rule's text, with the rule as its one
// condition and as members the persons of the list that the tree still holds,
// added in one call. Answers the group's number; 0 when the tree refused it
// (nothing of it is left behind then).
std::uint32_t BewaarAlsGroep(Stamboom& boom, const ConditieRegel& regel,
                             const std::vector<std::uint32_t>& personen);
