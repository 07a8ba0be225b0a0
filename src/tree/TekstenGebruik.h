#pragma once
// The usage scan for a set of texts: every holder of the store kind is read
// once, whatever the number of texts (the overview of a whole store).

#include "tree/TekstHouders.h"

#include <cstdint>
#include <span>
#include <vector>

class Stamboom;

// Every use of the text numbers of the store kind: rijen[i] holds the uses of
// nummers[i] in the order Stamboom::ZoekGebruik gives them for that number alone.
// A number named twice gets its uses at its first place; 0 has none. False
// when a file could not be read (the rows hold what was found).
[[nodiscard]] bool ZoekGebruikVan(Stamboom& boom, std::int32_t soort, std::span<const std::uint32_t> nummers,
                                  std::vector<std::vector<TekstGebruik>>& rijen);
