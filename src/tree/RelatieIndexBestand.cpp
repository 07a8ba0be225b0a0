#include "tree/RelatieIndexBestand.h"

#include "store/StoreGuard.h"
#include "tree/RelatiesMomentopname.h"
#include "tree/StamboomIndexen.h"

#include <algorithm>
#include <cstring>

namespace {

std::int16_t VolledigeVergelijking(void*, const void* key, const void* entry)
{
    return StamboomOrde::Relaties(*static_cast<const RELATIE_IDX*>(key), *static_cast<const RELATIE_IDX*>(entry));
}

} // namespace

IndexKeyCompare RelatieIndexBestand::Volledig()
{
    return {&VolledigeVergelijking, nullptr};
}

std::uint32_t RelatieIndexBestand::Eerste(std::uint32_t persoon) const
{
    auto* self = const_cast<RelatieIndexBestand*>(this);
    RELATIE_IDX sleutel{};
    sleutel.Persoon = persoon;
    const IndexKeyCompare opPersoon{[](void*, const void* key, const void* entry) -> std::int16_t {
                                        const std::uint32_t a = static_cast<const RELATIE_IDX*>(key)->Persoon;
                                        const std::uint32_t b = static_cast<const RELATIE_IDX*>(entry)->Persoon;
                                        return a < b ? -1 : (a > b ? 1 : 0);
                                    },
                                    nullptr};
    return static_cast<std::uint32_t>(self->objIndexFile::GetInsertPosition(&sleutel, opPersoon));
}

void RelatieIndexBestand::VanPersoon(std::uint32_t persoon, std::vector<RELATIE_IDX>& uit) const
{
    // A batch's copy of the whole index, while it is still valid: no lock.
    if (const RelatiesMomentopname* kopie = RelatiesMomentopname::Van(*this))
        if (kopie->VanPersoon(persoon, uit)) return;
    uit.clear();
    std::lock_guard lock(Mutex());
    const std::uint32_t n = const_cast<RelatieIndexBestand*>(this)->Count();
    for (std::uint32_t i = Eerste(persoon); i < n && Op(i).Persoon == persoon; ++i)
        uit.push_back(Op(i));
}

void RelatieIndexBestand::VanPersonen(const std::vector<std::uint32_t>& personen,
                                      const std::vector<std::uint32_t>& plekken, std::vector<RELATIE_IDX>& uit,
                                      std::vector<std::uint32_t>& begin) const
{
    std::lock_guard lock(Mutex());
    const std::uint32_t n = const_cast<RelatieIndexBestand*>(this)->Count();
    for (std::size_t p = 0; p < personen.size(); ++p) {
        begin.push_back(static_cast<std::uint32_t>(uit.size()));
        const std::uint32_t persoon = personen[p];
        if (persoon == 0) continue;
        const std::uint32_t plek = p < plekken.size() ? plekken[p] : 0;
        std::uint32_t i = plek == 0 ? n : plek - 1;
        const bool begint =
            i < n && Op(i).Persoon == persoon && (i == 0 || Op(i - 1).Persoon != persoon);
        if (!begint) i = Eerste(persoon);
        for (; i < n && Op(i).Persoon == persoon; ++i)
            uit.push_back(Op(i));
    }
    begin.push_back(static_cast<std::uint32_t>(uit.size()));
}

std::optional<RELATIE_IDX> RelatieIndexBestand::ZoekExact(const RELATIE_IDX& entry) const
{
    auto* self = const_cast<RelatieIndexBestand*>(this);
    std::lock_guard lock(Mutex());
    const std::int32_t positie = self->GetPosition(entry, Volledig());
    if (positie < 0) return std::nullopt;
    return Op(static_cast<std::uint32_t>(positie));
}

bool RelatieIndexBestand::BevatCode(std::uint32_t code) const
{
    std::lock_guard lock(Mutex());
    bool gevonden = false;
    ForEachRun(0, const_cast<RelatieIndexBestand*>(this)->Count(), [&](const char* bytes, std::uint32_t n) {
        const auto* e = reinterpret_cast<const RELATIE_IDX*>(bytes);
        for (std::uint32_t i = 0; i < n && !gevonden; ++i)
            gevonden = e[i].RelatieCode == code;
    });
    return gevonden;
}

void RelatieIndexBestand::KopieerAlle(std::vector<RELATIE_IDX>& uit) const
{
    std::lock_guard lock(Mutex());
    const std::uint32_t n = const_cast<RelatieIndexBestand*>(this)->Count();
    uit.clear();
    // Reserved, then appended run by run: each entry is written once, the
    // array not first filled with empty entries.
    uit.reserve(n);
    ForEachRun(0, n, [&](const char* bytes, std::uint32_t aantal) {
        const auto* e = reinterpret_cast<const RELATIE_IDX*>(bytes);
        uit.insert(uit.end(), e, e + aantal);
    });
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
    std::vector<RELATIE_IDX> nieuw{a, b};
    nieuw[1].Zekerheid = a.Zekerheid;
    return ZetVelden(nieuw, [](RELATIE_IDX& opgeslagen, const RELATIE_IDX& e) { opgeslagen.Zekerheid = e.Zekerheid; });
}

bool RelatieIndexBestand::ZetVolgnummers(const std::vector<RELATIE_IDX>& entries)
{
    return ZetVelden(entries, [](RELATIE_IDX& opgeslagen, const RELATIE_IDX& e) { opgeslagen.Volgnummer = e.Volgnummer; });
}

bool RelatieIndexBestand::ZetVelden(const std::vector<RELATIE_IDX>& entries,
                                    void (*zet)(RELATIE_IDX& opgeslagen, const RELATIE_IDX& e))
{
    if (!StoreAccessAllowed()) return false;
    std::lock_guard lock(Mutex());
    // Each stored entry once, taken out and put in again with the field set,
    // as one change: the field is in no comparison, so the entry comes back at
    // its place, and in direct mode the change is one group of journal records,
    // never a rewrite of the whole index.
    std::vector<std::int32_t> posities;
    std::vector<RELATIE_IDX> weg, erbij;
    for (const RELATIE_IDX& e : entries) {
        const std::int32_t positie = GetPosition(e, Volledig());
        if (positie < 0) continue;
        const auto al = std::find(posities.begin(), posities.end(), positie);
        if (al != posities.end()) {
            // Asked again: the last value counts, as when each was set in turn.
            zet(erbij[static_cast<std::size_t>(al - posities.begin())], e);
            continue;
        }
        const RELATIE_IDX opgeslagen = Op(static_cast<std::uint32_t>(positie));
        RELATIE_IDX gezet = opgeslagen;
        zet(gezet, e);
        posities.push_back(positie);
        weg.push_back(opgeslagen);
        erbij.push_back(gezet);
    }
    // Entries whose field already has the value change nothing.
    std::vector<RELATIE_IDX> uit, in;
    for (std::size_t i = 0; i < weg.size(); ++i)
        if (std::memcmp(&weg[i], &erbij[i], sizeof(RELATIE_IDX)) != 0) {
            uit.push_back(weg[i]);
            in.push_back(erbij[i]);
        }
    if (uit.empty()) return true;
    return Change(uit, in, Volledig());
}
