/*
 * Combines the member lists of several groups by ordered merges: Bereken picks the operation,
 * which pulls lists one by one through the leden callback and folds them into a running result.
 * The standard set algorithms need sorted input, which is why GroepLeden sorts and strips repeats
 * and Complement does the same to its start list. Nothing is kept between calls.
 */
#include "ui/groepen/GroepBewerkingen.h"

#include "store/JoinFile.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <iterator>

namespace GroepBewerkingen {

std::vector<std::uint32_t> Vereniging(std::size_t groepen, const LedenBron& leden)
{
    std::vector<std::uint32_t> uit;
    for (std::size_t i = 0; i < groepen; ++i) {
        std::vector<std::uint32_t> deel = leden(i);
        if (deel.empty()) continue;
        // As long as nothing is gathered, the union is simply this list, so it is taken over
        // without a merge.
        if (uit.empty()) {
            uit = std::move(deel);
            continue;
        }
        std::vector<std::uint32_t> samen;
        samen.reserve(uit.size() + deel.size());
        std::set_union(uit.begin(), uit.end(), deel.begin(), deel.end(), std::back_inserter(samen));
        uit.swap(samen);
    }
    return uit;
}

// Zero groups give an empty result here, not everyone.
std::vector<std::uint32_t> Doorsnede(std::size_t groepen, const LedenBron& leden)
{
    std::vector<std::uint32_t> uit;
    for (std::size_t i = 0; i < groepen; ++i) {
        std::vector<std::uint32_t> deel = leden(i);
        // A group without members, or a running result already empty, ends it.
        if (deel.empty()) return {};
        if (i == 0) {
            uit = std::move(deel);
            continue;
        }
        const auto einde = std::set_intersection(uit.begin(), uit.end(), deel.begin(), deel.end(), uit.begin());
        uit.erase(einde, uit.end());
        if (uit.empty()) return {};
    }
    return uit;
}

// The second set is needed to stop a third occurrence from counting as a first. With {1,2}, {2,3}
// and {2,4}, the second group moves 2 to vaker and leaves {1,3}; the third brings 2 back into
// alle, but vaker removes it again, giving {1,3,4}.
std::vector<std::uint32_t> PreciesEen(std::size_t groepen, const LedenBron& leden)
{
    // eenmaal: in exactly one group so far; vaker: in more than one.
    std::vector<std::uint32_t> eenmaal, vaker;
    for (std::size_t i = 0; i < groepen; ++i) {
        const std::vector<std::uint32_t> deel = leden(i);
        if (deel.empty()) continue;
        std::vector<std::uint32_t> nieuwVaker;
        std::set_intersection(eenmaal.begin(), eenmaal.end(), deel.begin(), deel.end(),
                              std::back_inserter(nieuwVaker));
        std::vector<std::uint32_t> samenVaker;
        std::set_union(vaker.begin(), vaker.end(), nieuwVaker.begin(), nieuwVaker.end(),
                       std::back_inserter(samenVaker));
        vaker.swap(samenVaker);
        std::vector<std::uint32_t> alle;
        alle.reserve(eenmaal.size() + deel.size());
        std::set_union(eenmaal.begin(), eenmaal.end(), deel.begin(), deel.end(), std::back_inserter(alle));
        eenmaal.clear();
        std::set_difference(alle.begin(), alle.end(), vaker.begin(), vaker.end(), std::back_inserter(eenmaal));
    }
    return eenmaal;
}

std::vector<std::uint32_t> Complement(std::vector<std::uint32_t> alle, std::size_t groepen, const LedenBron& leden)
{
    // The start list may come in display order, while set_difference needs both ranges sorted.
    std::sort(alle.begin(), alle.end());
    alle.erase(std::unique(alle.begin(), alle.end()), alle.end());
    for (std::size_t i = 0; i < groepen && !alle.empty(); ++i) {
        const std::vector<std::uint32_t> deel = leden(i);
        if (deel.empty()) continue;
        const auto einde = std::set_difference(alle.begin(), alle.end(), deel.begin(), deel.end(), alle.begin());
        alle.erase(einde, alle.end());
    }
    return alle;
}

std::vector<std::uint32_t> Bereken(Bewerking bewerking, std::size_t groepen, const LedenBron& leden,
                                   const std::function<std::vector<std::uint32_t>()>& alle)
{
    switch (bewerking) {
    case Bewerking::Doorsnede: return Doorsnede(groepen, leden);
    case Bewerking::PreciesEen: return PreciesEen(groepen, leden);
    // The person list is fetched for this operation alone; without a callback the start list, and
    // so the result, is empty.
    case Bewerking::Complement: return Complement(alle ? alle() : std::vector<std::uint32_t>{}, groepen, leden);
    case Bewerking::Vereniging: break;
    }
    // Vereniging leaves the switch by break and lands here, so the function also returns a list
    // for a value outside the enum.
    return Vereniging(groepen, leden);
}

// Establishes the order and uniqueness that the operations above rely on.
std::vector<std::uint32_t> GroepLeden(Stamboom& boom, std::uint32_t groep)
{
    std::vector<std::uint32_t> leden = boom.Groepsleden(groep);
    std::sort(leden.begin(), leden.end());
    leden.erase(std::unique(leden.begin(), leden.end()), leden.end());
    return leden;
}

std::vector<std::uint32_t> GetoondePersonen(const Stamboom& boom)
{
    return boom.Personenlijst().BewaarWeergave().nummers;
}

} // namespace GroepBewerkingen
