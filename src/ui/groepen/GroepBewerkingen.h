#pragma once
// The set operations of the groups window over person numbers. Each group's
// members come sorted by number without repeats (GroepLeden); the operations
// merge them in one pass per group and give the result sorted by number.
// Groups are visited in the order given; a group's members are asked for only
// when the operation needs them, so an intersection that is already empty
// reads no further group.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class Stamboom;

namespace GroepBewerkingen {

enum class Bewerking
{
    Vereniging,  // in at least one chosen group
    Doorsnede,   // in every chosen group
    PreciesEen,  // in exactly one chosen group
    Complement,  // shown persons in none of the chosen groups
};

// The members of chosen group i (0-based, in grid order), sorted, unique.
using LedenBron = std::function<std::vector<std::uint32_t>(std::size_t groep)>;

std::vector<std::uint32_t> Vereniging(std::size_t groepen, const LedenBron& leden);
std::vector<std::uint32_t> Doorsnede(std::size_t groepen, const LedenBron& leden);
std::vector<std::uint32_t> PreciesEen(std::size_t groepen, const LedenBron& leden);
// alle: the persons to start from (the shown person list), any order.
std::vector<std::uint32_t> Complement(std::vector<std::uint32_t> alle, std::size_t groepen, const LedenBron& leden);

std::vector<std::uint32_t> Bereken(Bewerking bewerking, std::size_t groepen, const LedenBron& leden,
                                   const std::function<std::vector<std::uint32_t>()>& alle);

// The members of a group as stored in the group-link file, sorted and unique.
std::vector<std::uint32_t> GroepLeden(Stamboom& boom, std::uint32_t groep);
// The person numbers of the tree's shown person list, in display order.
std::vector<std::uint32_t> GetoondePersonen(const Stamboom& boom);

} // namespace GroepBewerkingen
