/*
 * Reads the selected relation of an assembled person and answers from its event record, its
 * witnesses and the sexes of the two partners, changing nothing. Both answers start with Gekozen
 * and give false or 0 when it finds no selection.
 */
#include "personmodel/RelatiePaar.h"

#include "personmodel/PersonComplete.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <iterator>

namespace {

// The selected relation's index, or -1.
std::int32_t Gekozen(const PersonComplete& p)
{
    const std::int32_t i = p.HuidigeRelatieIndex();
    // Relaties and Partners are read with the same index, so it must be valid in both.
    if (i < 0 || std::size_t(i) >= p.Relaties.size() || std::size_t(i) >= p.Partners.size()) return -1;
    return i;
}

} // namespace

bool RelatieVerliestGegevens(const PersonComplete& persoon)
{
    const std::int32_t i = Gekozen(persoon);
    if (i < 0) return false;
    const Relatie& r = persoon.Relaties[std::size_t(i)];
    if (!r.Getuigen.empty()) return true;
    const HUWELIJK& h = r.Huwelijk;
    // Only the lowest three bits count: a value of 8 alone passes as no loss.
    if ((h.Vlaggen & 7u) != 0) return true;
    const std::uint32_t velden[] = {
        h.OndertrouwDatum, h.OndertrouwPlaats, h.OndertrouwBron, h.RelatieDatum, h.RelatiePlaats,
        h.RelatieBron,     h.KerkDatum,        h.KerkPlaats,     h.KerkBron,     h.ScheidingDatum,
        h.ScheidingPlaats, h.ScheidingReden,   h.ScheidingBron};
    return std::any_of(std::begin(velden), std::end(velden), [](std::uint32_t v) { return v != 0; });
}

std::int32_t HuwelijkEerstePersoon(const PersonComplete& persoon)
{
    const std::int32_t i = Gekozen(persoon);
    if (i < 0) return 0;
    const HUWELIJK& r = persoon.Relaties[std::size_t(i)].Huwelijk;
    const auto ik = std::int32_t(persoon.Nummer());
    const auto ander = std::int32_t(persoon.Partners[std::size_t(i)].Relatie.AnderePersoon);
    const auto mijn = persoon.Werk.Persoon.Geslacht;
    const Stamboom* boom = persoon.Boom();
    // Without a tree the partner's sex is unknown, so the man and woman rules below cannot match.
    const auto zijn = boom ? boom->GeefPersoon(std::uint32_t(ander)).Persoon.Geslacht : GeslachtOnbekend;
    if (mijn == GeslachtMan && zijn == GeslachtVrouw) return ik;
    if (mijn == GeslachtVrouw && zijn == GeslachtMan) return ander;
    // Both orders are accepted, but only for these two persons: with 12 shown and 30 as partner, a
    // record of 30 and 12 gives 30.
    if ((r.Persoon1 == ik && r.Persoon2 == ander) || (r.Persoon1 == ander && r.Persoon2 == ik))
        return r.Persoon1;
    return mijn == GeslachtVrouw ? ander : ik;
}
