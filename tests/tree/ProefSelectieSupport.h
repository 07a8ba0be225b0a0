#pragma once
// A small selection engine for the tests and benchmarks of the group upkeep:
// a rule group's field rules are all to be met; the field code says what a rule
// tests. It stands in for the program's selection engine only where a test
// installs it (StamboomDiensten::Selectie).

#include "tree/GroepSelectie.h"

#include <cstdint>
#include <vector>

// The sex byte equals the rule's number.
inline constexpr std::int32_t kProefVeldGeslacht = 100;
// The person has a partner in the relation index (a relation field).
inline constexpr std::int32_t kProefVeldPartner = 200;
// The surname text number equals the rule's number.
inline constexpr std::int32_t kProefVeldAchternaam = 300;

struct ProefSelectieLog
{
    std::vector<std::uint32_t> getest; // the persons tested, in order
    int gemaakt = 0;                   // selections made
};

// A field rule of the engine.
ConditieRegel ProefRegel(std::int32_t veld, std::int32_t getal);
GroepSelectieMaker ProefSelectieMaker(ProefSelectieLog* log = nullptr);
