#pragma once
// Generation depth over the relation index: whether a person has any entry, and
// how many generations of ancestors (parent entries) or descendants (child
// entries) lie beyond the person, up to a level limit.

#include "person/PersonenLijstBron.h"

#include <cstdint>
#include <span>
#include <vector>

// True when the person has at least one relation-index entry.
bool HeeftRelatie(const PersonenLijstBron& bron, std::uint32_t persoon);
// Raises counter by the greatest number of parent steps (type 2, any sub-kind)
// that can be taken from the person, at most levels steps.
void GeneratiesType2(const PersonenLijstBron& bron, std::uint32_t persoon, std::int32_t levels,
                     std::int32_t& counter);
// The same over child steps (type 3).
void GeneratiesType3(const PersonenLijstBron& bron, std::uint32_t persoon, std::int32_t levels,
                     std::int32_t& counter);

// What key 18 of the person order reads of one person.
struct GeneratieStand
{
    bool Relatie = false;    // HeeftRelatie
    std::uint8_t Omhoog = 0; // GeneratiesType2 over 4 levels
    std::uint8_t Omlaag = 0; // GeneratiesType3 over 4 levels
    friend bool operator==(const GeneratieStand&, const GeneratieStand&) = default;
};
GeneratieStand GeneratieStandVan(const PersonenLijstBron& bron, std::uint32_t persoon);
// The same for many persons at once: each person's entries are read once and the
// depths found level by level, so the work grows with the persons, not with the
// paths. Equal to GeneratieStandVan for each person.
std::vector<GeneratieStand> GeneratieStanden(const PersonenLijstBron& bron, std::span<const std::uint32_t> personen);
