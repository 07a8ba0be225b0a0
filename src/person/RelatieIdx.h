#pragma once
// A link between two persons as the relation index file holds it: once from each
// person's side, the second entry the mirror of the first.

#include <QString>

#include <cstddef>
#include <cstdint>

// Link types: what the other person is to the person of the entry.
inline constexpr std::int16_t RelatieGeen = 0;
inline constexpr std::int16_t RelatiePartner = 1;
inline constexpr std::int16_t RelatieOuder = 2;
inline constexpr std::int16_t RelatieKind = 3;
inline constexpr std::int16_t RelatieVader = 4;
inline constexpr std::int16_t RelatieMoeder = 5;
inline constexpr std::int16_t RelatieGezin = 6;
// Witnesses at the person's events: 7 relation, 8 registration, 9 birth,
// 10 death, 11 baptism, 12 burial; 13 to 18 the same seen from the witness.
inline constexpr std::int16_t RelatieGetuigeHuwelijk = 7;
inline constexpr std::int16_t RelatieGetuigeRegistratie = 8;
inline constexpr std::int16_t RelatieGetuigeGeboorte = 9;
inline constexpr std::int16_t RelatieGetuigeOverlijden = 10;
inline constexpr std::int16_t RelatieGetuigeDoop = 11;
inline constexpr std::int16_t RelatieGetuigeBegrafenis = 12;
inline constexpr std::int16_t RelatieAlsGetuigeHuwelijk = 13;
inline constexpr std::int16_t RelatieAlsGetuigeBegrafenis = 18;
inline constexpr std::int16_t RelatieLaatsteType = 18;

// Sub-kinds of parent and child links.
inline constexpr std::int32_t SubsoortBiologisch = 0;
inline constexpr std::int32_t SubsoortAdoptie = 1;
inline constexpr std::int32_t SubsoortPleeg = 2;
inline constexpr std::int32_t SubsoortStief = 3;
inline constexpr std::int32_t SubsoortWettig = 4;
// Sub-kinds of witness links of a relation event (types 7 and 13); the other
// witness links use 0 for the registration and 1 for the ceremony.
inline constexpr std::int32_t SubsoortBurgerlijk = 0;
inline constexpr std::int32_t SubsoortKerkelijk = 1;
inline constexpr std::int32_t SubsoortOndertrouw = 2;

#pragma pack(push, 1)

struct RELATIE_IDX
{
    std::uint32_t Persoon = 0;
    std::uint32_t AnderePersoon = 0;
    // The couple's relation-event record for partners; for parents and children
    // the parents' relation through which the child is linked; 0 when none.
    std::uint32_t RelatieCode = 0;
    std::int16_t Type = RelatieGeen;
    std::uint8_t Gereserveerd14[2] = {};
    std::uint32_t Zekerheid = 0; // the same on an entry and its mirror
    std::int32_t Subsoort = 0;
    std::uint32_t Volgnummer = 0; // the user's own position among the siblings
    std::uint32_t Gereserveerd28 = 0; // carried along unchanged

    RELATIE_IDX() = default;
    explicit RELATIE_IDX(std::uint32_t persoon) : Persoon(persoon) {}

    void Clear() { *this = RELATIE_IDX(); }
    // The same link seen from the other person.
    RELATIE_IDX Spiegel() const;
};

#pragma pack(pop)

static_assert(sizeof(RELATIE_IDX) == 32);
static_assert(offsetof(RELATIE_IDX, Type) == 12 && offsetof(RELATIE_IDX, Zekerheid) == 16 &&
              offsetof(RELATIE_IDX, Subsoort) == 20 && offsetof(RELATIE_IDX, Volgnummer) == 24 &&
              offsetof(RELATIE_IDX, Gereserveerd28) == 28);

// The type of the mirror entry. A type outside the known ones (a damaged entry)
// is its own mirror, so mirroring never invents a link kind.
std::int16_t SpiegelType(std::int16_t type);
// The program's name of a link type in its relation listing; the empty text for
// an unknown type.
QString RelatieTypeNaam(std::int16_t type);
