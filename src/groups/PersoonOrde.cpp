#include "groups/PersoonOrde.h"

#include "dates/DateOrder.h"
#include "person/TekstRangen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// The three text keys: store and text number.
struct TekstDelen
{
    std::array<std::uint32_t, 3> nummers;
};

constexpr std::array<TekstBestand, 3> kBestanden = {TekstBestand::Achternaam, TekstBestand::Tussenvoegsel,
                                                    TekstBestand::Voornamen};

TekstDelen TekstenVan(const PERSOON& p)
{
    return {{static_cast<std::uint32_t>(p.Achternaam), p.Tussenvoegsel,
             p.Voornamen != 0 ? p.Voornamen : p.Roepnaam}};
}

// The four number keys, each an unsigned number of the same order.
struct GetalDelen
{
    std::uint64_t geboren;
    std::uint32_t tijd;
    std::uint64_t overleden;
    std::uint32_t nummer;
    friend auto operator<=>(const GetalDelen&, const GetalDelen&) = default;
};

GetalDelen GetallenVan(const PERSOON& p)
{
    return {DateSortKey(p.GeboorteDatum != 0 ? p.GeboorteDatum : p.DoopDatum), p.GeboorteTijd ^ 0x80000000u,
            DateSortKey(p.OverlijdensDatum != 0 ? p.OverlijdensDatum : p.BegraafDatum), p.Nummer};
}

int VergelijkSleutels(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b)
{
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    const int c = std::memcmp(a->constData(), b->constData(), std::size_t(std::min(a->size(), b->size())));
    if (c != 0) return c;
    return a->size() == b->size() ? 0 : (a->size() < b->size() ? -1 : 1);
}

} // namespace

bool PersoonNummerLess(const PERSOON_REC& a, const PERSOON_REC& b)
{
    return a.Persoon.Nummer < b.Persoon.Nummer;
}

bool PersoonNaamLess(const PersonenLijstBron& boom, const PERSOON_REC& a, const PERSOON_REC& b)
{
    const bool natuurlijk = NatuurlijkVergelijken();
    const TekstDelen ta = TekstenVan(a.Persoon), tb = TekstenVan(b.Persoon);
    for (std::size_t i = 0; i < kBestanden.size(); ++i) {
        if (ta.nummers[i] == tb.nummers[i]) continue;
        const int c = VergelijkSleutels(TekstSorteerSleutel(boom, kBestanden[i], ta.nummers[i], natuurlijk),
                                        TekstSorteerSleutel(boom, kBestanden[i], tb.nummers[i], natuurlijk));
        if (c != 0) return c < 0;
    }
    return GetallenVan(a.Persoon) < GetallenVan(b.Persoon);
}

namespace {

// The packed keys of W words with their records, sorted on the words; the
// person number packed last makes every key unique.
template <std::size_t W>
void SorteerOpWoorden(std::vector<PERSOON_REC*>& personen, const std::vector<std::uint64_t>& plat)
{
    struct Item
    {
        std::array<std::uint64_t, W> woorden;
        PERSOON_REC* record;
    };
    std::vector<Item> items(personen.size());
    for (std::size_t i = 0; i < personen.size(); ++i) {
        std::copy_n(plat.begin() + std::ptrdiff_t(i * W), W, items[i].woorden.begin());
        items[i].record = personen[i];
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.woorden < b.woorden; });
    for (std::size_t i = 0; i < personen.size(); ++i)
        personen[i] = items[i].record;
}

} // namespace

bool SorteerOpNaam(const PersonenLijstBron& boom, std::vector<PERSOON_REC*>& personen, bool (*gestopt)(void*),
                   void* argument)
{
    const auto stop = [&] { return gestopt != nullptr && gestopt(argument); };
    const std::size_t n = personen.size();
    if (n < 2) return true;
    const bool natuurlijk = NatuurlijkVergelijken();

    // One rank table per store over the text numbers in use.
    std::array<RangTabel, 3> rangen;
    for (std::size_t s = 0; s < kBestanden.size(); ++s) {
        if (stop()) return false;
        GebruikteNummers gebruikt(n);
        for (const PERSOON_REC* p : personen)
            if (const std::uint32_t nummer = TekstenVan(p->Persoon).nummers[s]; nummer != 0)
                gebruikt.Zet(nummer);
        rangen[s].Vul(boom, kBestanden[s], gebruikt.Nummers(), natuurlijk);
    }

    // Ranks as wide as they need, dates of 41 bits, time and number of 32.
    constexpr std::uint8_t kDatumBits = 41;
    std::size_t bits = 2 * kDatumBits + 2 * 32;
    for (const RangTabel& r : rangen)
        bits += r.Bits();
    const std::size_t w = (bits + 63) / 64;
    std::vector<std::uint64_t> plat(n * w, 0);
    constexpr std::size_t kBlok = 1 << 16;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kBlok == 0 && stop()) return false;
        const PERSOON& p = personen[i]->Persoon;
        const TekstDelen t = TekstenVan(p);
        const GetalDelen g = GetallenVan(p);
        Pakker pakker(plat.data() + i * w);
        for (std::size_t s = 0; s < 3; ++s)
            pakker.Zet(t.nummers[s] == 0 ? 0 : rangen[s].Rang(t.nummers[s]), rangen[s].Bits());
        pakker.Zet(g.geboren, kDatumBits);
        pakker.Zet(g.tijd, 32);
        pakker.Zet(g.overleden, kDatumBits);
        pakker.Zet(g.nummer, 32);
    }
    if (stop()) return false;
    switch (w) {
    case 3:
        SorteerOpWoorden<3>(personen, plat);
        break;
    default:
        SorteerOpWoorden<4>(personen, plat);
        break;
    }
    return true;
}
