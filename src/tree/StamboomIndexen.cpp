/*
 * Compares index entries field by field: the first field that differs decides, and 0 means equal
 * for the index, even if fields outside the order differ.
 */
#include "tree/StamboomIndexen.h"

namespace StamboomOrde {

namespace {

// Compares instead of subtracting, because an unsigned 1 - 2 would wrap to a large positive
// number.
template <class A> std::int16_t Drie(A a, A b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

std::int16_t RelatieSleutel(const RELATIE_IDX& key, const RELATIE_IDX& entry)
{
    return Drie(key.Persoon, entry.Persoon);
}

std::int16_t Relaties(const RELATIE_IDX& a, const RELATIE_IDX& b)
{
    if (const std::int16_t r = Drie(a.Persoon, b.Persoon)) return r;
    if (const std::int16_t r = Drie(a.AnderePersoon, b.AnderePersoon)) return r;
    if (const std::int16_t r = Drie(a.Type, b.Type)) return r;
    if (const std::int16_t r = Drie(a.Subsoort, b.Subsoort)) return r;
    return Drie(a.RelatieCode, b.RelatieCode);
}

std::int16_t Geboorte(const GEBOORTE_IDX& a, const GEBOORTE_IDX& b)
{
    return Drie(a.Persoon, b.Persoon);
}

std::int16_t Overlijden(const OVERLIJDEN_IDX& a, const OVERLIJDEN_IDX& b)
{
    return Drie(a.Persoon, b.Persoon);
}

std::int16_t Huwelijk(const HUWELIJK_IDX& a, const HUWELIJK_IDX& b)
{
    // The two persons play no part, so a key made from the relation code alone finds the entry.
    return Drie(a.RelatieCode, b.RelatieCode);
}

std::int16_t Groep(const GROEP_IDX& a, const GROEP_IDX& b)
{
    return Drie(a.Groep, b.Groep);
}

std::int16_t Conditie(const CONDITIE_IDX& a, const CONDITIE_IDX& b)
{
    // Record is left out, so all conditions of a group compare equal and stand together; a key
    // with record 0 therefore matches them.
    return Drie(a.Groep, b.Groep);
}

std::int16_t Match(const MyHeritageMatchIndex& a, const MyHeritageMatchIndex& b)
{
    if (const std::int16_t r = Drie(a.Persoon, b.Persoon)) return r;
    return Drie(a.Tweede, b.Tweede);
}

std::int16_t ValueAdd(const MyHeritageValueAddIndex& a, const MyHeritageValueAddIndex& b)
{
    if (const std::int16_t r = Drie(a.Eerste, b.Eerste)) return r;
    if (const std::int16_t r = Drie(a.Tweede, b.Tweede)) return r;
    return Drie(a.Derde, b.Derde);
}

} // namespace StamboomOrde
