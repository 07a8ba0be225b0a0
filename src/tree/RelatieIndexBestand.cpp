#include "tree/RelatieIndexBestand.h"

#include "store/StoreGuard.h"
#include "tree/StamboomIndexen.h"

namespace {

std::int16_t VolledigeVergelijking(void*, const void* key, const void* entry)
{
    return stamboom_orde::Relaties(*static_cast<const RELATIE_IDX*>(key), *static_cast<const RELATIE_IDX*>(entry));
}

} // namespace

IndexKeyCompare RelatieIndexBestand::Volledig()
{
    return {&VolledigeVergelijking, nullptr};
}

std::uint32_t RelatieIndexBestand::Eerste(std::uint32_t persoon) const
{
    auto* self = const_cast<RelatieIndexBestand*>(this);
    std::uint32_t laag = 0;
    std::uint32_t hoog = self->Count();
    const RELATIE_IDX* e = Begin();
    while (laag < hoog) {
        const std::uint32_t midden = laag + (hoog - laag) / 2;
        if (e[midden].Persoon < persoon)
            laag = midden + 1;
        else
            hoog = midden;
    }
    return laag;
}

void RelatieIndexBestand::VanPersoon(std::uint32_t persoon, std::vector<RELATIE_IDX>& uit) const
{
    uit.clear();
    std::lock_guard lock(Mutex());
    const std::uint32_t n = const_cast<RelatieIndexBestand*>(this)->Count();
    const RELATIE_IDX* e = Begin();
    std::uint32_t eind = Eerste(persoon);
    const std::uint32_t begin = eind;
    while (eind < n && e[eind].Persoon == persoon) ++eind;
    uit.assign(e + begin, e + eind);
}

std::optional<RELATIE_IDX> RelatieIndexBestand::ZoekExact(const RELATIE_IDX& entry) const
{
    auto* self = const_cast<RelatieIndexBestand*>(this);
    std::lock_guard lock(Mutex());
    const std::int32_t positie = self->GetPosition(entry, Volledig());
    if (positie < 0) return std::nullopt;
    return Begin()[positie];
}

bool RelatieIndexBestand::BevatCode(std::uint32_t code) const
{
    std::lock_guard lock(Mutex());
    const std::uint32_t n = const_cast<RelatieIndexBestand*>(this)->Count();
    const RELATIE_IDX* e = Begin();
    for (std::uint32_t i = 0; i < n; ++i)
        if (e[i].RelatieCode == code) return true;
    return false;
}

bool RelatieIndexBestand::Vervang(const std::vector<RELATIE_IDX>& weg, const std::vector<RELATIE_IDX>& erbij)
{
    std::lock_guard lock(Mutex());
    if (!StoreAccessAllowed()) return false;
    // One change of the store: in direct mode one group of journal records (or
    // one rewrite), replayed whole or not at all; memory is put back when it
    // could not be written.
    return Change(weg, erbij, Volledig());
}

bool RelatieIndexBestand::ZetZekerheid(const RELATIE_IDX& a, const RELATIE_IDX& b)
{
    if (!StoreAccessAllowed()) return false;
    std::lock_guard lock(Mutex());
    struct Oud
    {
        std::int32_t positie;
        std::uint32_t zekerheid;
    };
    std::vector<Oud> oud;
    for (const RELATIE_IDX* e : {&a, &b}) {
        const std::int32_t positie = GetPosition(*e, Volledig());
        if (positie < 0) continue;
        RELATIE_IDX& opgeslagen = (*this)[static_cast<std::uint32_t>(positie)];
        oud.push_back({positie, opgeslagen.Zekerheid});
        opgeslagen.Zekerheid = a.Zekerheid;
    }
    if (oud.empty()) return true;
    // In memory mode the write waits for the flush; the index counts the change.
    if (Write(false)) return true;
    for (auto it = oud.rbegin(); it != oud.rend(); ++it)
        (*this)[static_cast<std::uint32_t>(it->positie)].Zekerheid = it->zekerheid;
    return false;
}

bool RelatieIndexBestand::ZetVolgnummers(const std::vector<RELATIE_IDX>& entries)
{
    if (!StoreAccessAllowed()) return false;
    std::lock_guard lock(Mutex());
    struct Oud
    {
        std::int32_t positie;
        std::uint32_t volgnummer;
    };
    std::vector<Oud> oud;
    for (const RELATIE_IDX& e : entries) {
        const std::int32_t positie = GetPosition(e, Volledig());
        if (positie < 0) continue;
        RELATIE_IDX& opgeslagen = (*this)[static_cast<std::uint32_t>(positie)];
        oud.push_back({positie, opgeslagen.Volgnummer});
        opgeslagen.Volgnummer = e.Volgnummer;
    }
    if (oud.empty()) return true;
    // In memory mode the write waits for the flush; the index counts the change.
    if (Write(false)) return true;
    for (auto it = oud.rbegin(); it != oud.rend(); ++it)
        (*this)[static_cast<std::uint32_t>(it->positie)].Volgnummer = it->volgnummer;
    return false;
}
