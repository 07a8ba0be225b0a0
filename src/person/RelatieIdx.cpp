/*
 * Looks up the mirror and the name of a link type in one table, and builds the entry for the other
 * person's side from it.
 */
#include "person/RelatieIdx.h"

#include <array>
#include <utility>

namespace {

struct TypeRegel
{
    // Mirroring twice gives the type back: 7 leads to 13 and 13 to 7. A changed row needs its
    // partner changed too.
    std::int16_t spiegel;
    const char* naam;
};

// Indexed by type.
constexpr std::array<TypeRegel, RelatieLaatsteType + 1> kTypen{{
    {0, "<GEEN>"},
    {1, "PARTNER"},
    {3, "OUDER"},
    {2, "KIND"},
    {4, "VADER"},
    {5, "MOEDER"},
    {6, "GEZIN"},
    {13, "GETUIGE HUWELIJK"},
    {14, "GETUIGE REGISTRATIE"},
    {15, "GETUIGE GEBOORTE"},
    {16, "GETUIGE OVRLIJDEN"},
    {17, "GETUIGE DOOP"},
    {18, "GETUIGE BEGRAFENIS"},
    {7, "ALS GETUIGE HUW"},
    {8, "ALS GETUIGE REG"},
    {9, "ALS GETUIGE GEB"},
    {10, "ALS GETUIGE OVL"},
    {11, "ALS GETUIGE DOOP"},
    {12, "ALS GETUIGE BGR"},
}};

// Guards the table index; negative types are possible because the type is signed.
bool Bekend(std::int16_t type)
{
    return type >= 0 && type <= RelatieLaatsteType;
}

} // namespace

std::int16_t SpiegelType(std::int16_t type)
{
    return Bekend(type) ? kTypen[static_cast<std::size_t>(type)].spiegel : type;
}

QString RelatieTypeNaam(std::int16_t type)
{
    return Bekend(type) ? QString::fromLatin1(kTypen[static_cast<std::size_t>(type)].naam) : QString();
}

RELATIE_IDX RELATIE_IDX::Spiegel() const
{
    // Everything but the persons and the type is carried over unchanged.
    RELATIE_IDX spiegel = *this;
    std::swap(spiegel.Persoon, spiegel.AnderePersoon);
    spiegel.Type = SpiegelType(Type);
    return spiegel;
}
