#pragma once
// Generation depth over the relation index: whether a person has any entry, and
// how many generations of ancestors (parent entries) or descendants (child
// entries) lie beyond the person, up to a level limit.

#include "person/NummerTabel.h"
#include "person/PersonenLijstBron.h"

#include <climits>

#include <cstdint>
#include <span>
#include <vector>

// The longest run of links of one type (parents or children) from a person,
// remembered per person for as long as the object lives, so that a walk over
// many persons reads each person's entries once. The walk keeps its own stack
// (no recursion, any depth) and is linear in the persons and links reached; a
// person from whom a cycle of links can be reached has no longest run
// (Onbegrensd), which every level limit cuts to the limit, as a walk of all
// paths up to the limit would.
class LangstePad
{
public:
    static constexpr std::int32_t Onbegrensd = INT32_MAX;
    LangstePad(const PersonenLijstBron& bron, std::int16_t type) : m_bron(bron), m_type(type) {}
    // The number of links of the longest run from the person; 0 without any.
    std::int32_t Van(std::uint32_t persoon);
    // The same, at most grens (0 for a limit of 0 or less).
    std::int32_t Van(std::uint32_t persoon, std::int32_t grens);
    // Whether the person has any relation entry, once Van was asked for it.
    bool HeeftRelatie(std::uint32_t persoon) const
    {
        const std::uint8_t* r = m_relatie.Zoek(persoon);
        return r != nullptr && *r == 2;
    }

private:
    struct Stap
    {
        std::uint32_t persoon;
        std::uint32_t begin; // of its targets in m_doelen
        std::uint32_t volgende;
        std::int32_t beste;
    };
    void Open(std::uint32_t persoon);

    const PersonenLijstBron& m_bron;
    std::int16_t m_type;
    NummerIndex<std::int32_t, INT32_MIN> m_lengte; // -1 while on the walk's stack
    NummerIndex<std::uint8_t, 0> m_relatie;        // 1 no entry, 2 some
    std::vector<Stap> m_stapel;
    std::vector<std::uint32_t> m_doelen;
    std::vector<RELATIE_IDX> m_entries;
};

// True when the person has at least one relation-index entry.
bool HeeftRelatie(const PersonenLijstBron& bron, std::uint32_t persoon);
// Raises counter by the greatest number of parent steps (type 2, any sub-kind)
// that can be taken from the person, at most levels steps (LangstePad: no
// recursion, each person's entries read once).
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
