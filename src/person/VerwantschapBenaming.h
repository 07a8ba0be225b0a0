#pragma once
// The kinship wording of a pair of ancestor numbers. The kinship service installs
// itself here at start-up; until it has, there is no wording and every question
// answers the empty text.

#include <QString>

#include <cstdint>
#include <memory>

// modus non-zero allows the degree wording ("verwant in 5de graad") for a pair
// outside the table of terms whose two numbers have the same parity.
class VerwantschapBenaming
{
public:
    virtual ~VerwantschapBenaming() = default;
    virtual QString RelationName(std::uint64_t code1, std::uint64_t code2, std::uint8_t geslacht, bool volleLijn,
                                 int modus) const = 0;
    // The wording followed by the spelled-out path in parentheses.
    virtual QString RelationNameWithPath(std::uint64_t code1, std::uint64_t code2, std::uint8_t geslacht,
                                         bool volleLijn, int modus) const = 0;
};

// Installs the service (null removes it). Safe to call while other threads ask.
void InstalleerVerwantschapBenaming(std::shared_ptr<const VerwantschapBenaming> benaming);
// The installed service, or null.
std::shared_ptr<const VerwantschapBenaming> GeinstalleerdeVerwantschapBenaming();
