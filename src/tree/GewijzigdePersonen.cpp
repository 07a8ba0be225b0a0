/*
 * One process-wide list behind a mutex holds the noted persons; the vector keeps their order and
 * the set refuses duplicates, so the two are filled and cleared together.
 */
#include "tree/GewijzigdePersonen.h"

#include <mutex>
#include <unordered_set>
#include <utility>

namespace GewijzigdePersonen {

namespace {

struct Lijst
{
    std::mutex slot;
    const Stamboom* boom = nullptr;
    std::vector<std::uint32_t> personen;
    std::unordered_set<std::uint32_t> gezien;
};

Lijst& Huidige()
{
    static Lijst lijst;
    return lijst;
}

} // namespace

void Voeg(const Stamboom& boom, std::uint32_t persoon)
{
    if (persoon == 0) return;
    Lijst& l = Huidige();
    const std::lock_guard slot(l.slot);
    // Trees are told apart by address, so noting a person of another tree drops whatever was not
    // yet taken for the previous one.
    if (l.boom != &boom) {
        l.boom = &boom;
        l.personen.clear();
        l.gezien.clear();
    }
    if (l.gezien.insert(persoon).second) l.personen.push_back(persoon);
}

std::vector<std::uint32_t> Neem(const Stamboom& boom)
{
    Lijst& l = Huidige();
    const std::lock_guard slot(l.slot);
    if (l.boom != &boom) return {};
    l.gezien.clear();
    return std::exchange(l.personen, {});
}

} // namespace GewijzigdePersonen
