#pragma once
// The person of the delete benchmarks: a new person with two parents, two
// partners (each with a relation-event record) and sixteen children, twenty
// relations in all, and a birth record.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <cstdint>

// ander gives the other person of each relation; the relation codes start at
// eersteCode. The new person's number, or 0 when a write failed.
template <class Ander>
std::uint32_t PersoonMetTwintigRelaties(Stamboom& boom, Ander ander, std::uint32_t eersteCode)
{
    PERSOON_REC r(0);
    r.Persoon.Geslacht = 1;
    const std::uint32_t p = boom.PersoonToevoegen(r, true);
    bool ok = p != 0;
    for (std::uint32_t k = 0; ok && k < 20; ++k) {
        RELATIE_IDX e(p);
        e.AnderePersoon = ander();
        e.Type = k < 2 ? RelatieOuder : (k < 4 ? RelatiePartner : RelatieKind);
        e.RelatieCode = k < 2 ? eersteCode : eersteCode + 1 + (k < 4 ? k : 2 + k % 2);
        if (e.Type == RelatiePartner) {
            HUWELIJK h(static_cast<std::int32_t>(e.RelatieCode));
            h.Persoon1 = static_cast<std::int32_t>(p);
            h.Persoon2 = static_cast<std::int32_t>(e.AnderePersoon);
            ok = boom.HuwelijkSchrijven(h);
        }
        ok = ok && boom.RelatieToevoegen(e, false);
    }
    ok = ok && boom.GeboorteSchrijven(GEBOORTE(static_cast<std::int32_t>(p)));
    return ok ? p : 0;
}
