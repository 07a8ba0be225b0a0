/*
 * Orders persons by name in two ways: a pairwise comparison that fetches the sort keys of two
 * texts when their numbers differ, and a bulk sort that packs all keys of a person into three or
 * four 64-bit words. The bulk overloads copy the key fields out of the records, let Orde work out
 * a permutation of places, and only then rearrange the caller's vector. Both ways draw their
 * fields from TekstenVan and GetallenVan, so a change in the choice of keys belongs there or the
 * two orders drift apart.
 */
#include "groups/PersoonOrde.h"

#include "dates/DateOrder.h"
#include "person/TekstRangen.h"

#include "person/objPersonenLijst.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// The three text keys: store and text number.
struct TekstDelen
{
    std::array<std::uint32_t, 3> nummers;
};

// The place in this array is the place in TekstDelen::nummers and in the rank tables, and it also
// sets which text decides first.
constexpr std::array<TekstBestand, 3> kBestanden = {TekstBestand::Achternaam, TekstBestand::Tussenvoegsel,
                                                    TekstBestand::Voornamen};

TekstDelen TekstenVan(const PERSOON& p)
{
    // The call name's number is looked up in the same store as the first names, so it can take
    // their slot without a fourth key.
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
    // The defaulted comparison goes through the members in the order they are declared, so moving
    // a member changes the sort; SorteerOpWoorden packs them in this same order.
    friend auto operator<=>(const GetalDelen&, const GetalDelen&) = default;
};

GetalDelen GetallenVan(const PERSOON& p)
{
    // Flipping the top bit turns signed order into unsigned order: -1 (0xFFFFFFFF) becomes
    // 0x7FFFFFFF, just below 0, which becomes 0x80000000.
    return {DateSortKey(p.GeboorteDatum != 0 ? p.GeboorteDatum : p.DoopDatum), p.GeboorteTijd ^ 0x80000000u,
            DateSortKey(p.OverlijdensDatum != 0 ? p.OverlijdensDatum : p.BegraafDatum), p.Nummer};
}

int VergelijkSleutels(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b)
{
    // A missing key sorts before a present one, and two missing keys are equal.
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    // Only the common length is compared; if that is equal the shorter key comes first, so a key
    // of 2 bytes precedes a key of 3 that starts with it.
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
        // Two different text numbers can still give equal keys, and then the next text decides.
        if (c != 0) return c < 0;
    }
    return GetallenVan(a.Persoon) < GetallenVan(b.Persoon);
}

namespace {

// The fields of a person that the name order reads.
struct Velden
{
    TekstDelen teksten;
    GetalDelen getallen;
};

Velden VeldenVan(const PERSOON& p)
{
    return {TekstenVan(p), GetallenVan(p)};
}

constexpr std::size_t kBlok = 1 << 16;

// The packed keys of W words with the places of their persons, sorted on the
// words; the person number packed last makes every key unique.
template <std::size_t W>
bool SorteerOpWoorden(const std::vector<Velden>& velden, const std::array<RangTabel, 3>& rangen,
                      std::vector<std::uint32_t>& volgorde, const std::function<bool()>& stop)
{
    // Ranks as wide as they need, dates of 41 bits, time and number of 32.
    constexpr std::uint8_t kDatumBits = 41;
    struct Item
    {
        // The array compares from its first word on, so the keys must be packed from the most to
        // the least deciding.
        std::array<std::uint64_t, W> woorden;
        std::uint32_t plaats;
    };
    std::vector<Item> items(velden.size());
    for (std::size_t i = 0; i < velden.size(); ++i) {
        if (i % kBlok == 0 && stop()) return false;
        const TekstDelen& t = velden[i].teksten;
        const GetalDelen& g = velden[i].getallen;
        Pakker pakker(items[i].woorden.data());
        // Text number 0 is not entered in the rank tables by Orde, so it gets rank 0 here without
        // a lookup.
        for (std::size_t s = 0; s < 3; ++s)
            pakker.Zet(t.nummers[s] == 0 ? 0 : rangen[s].Rang(t.nummers[s]), rangen[s].Bits());
        pakker.Zet(g.geboren, kDatumBits);
        pakker.Zet(g.tijd, 32);
        pakker.Zet(g.overleden, kDatumBits);
        pakker.Zet(g.nummer, 32);
        items[i].plaats = static_cast<std::uint32_t>(i);
    }
    if (stop()) return false;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.woorden < b.woorden; });
    // The result is first written here, after the last stop test, which is what leaves volgorde
    // untouched on a stop.
    volgorde.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        volgorde[i] = items[i].plaats;
    return true;
}

// The places of the persons in the name order; false (volgorde untouched)
// once the stop test answers true.
bool Orde(const PersonenLijstBron& boom, const std::vector<Velden>& velden,
          std::vector<std::uint32_t>& volgorde, const std::function<bool()>& stop)
{
    const std::size_t n = velden.size();
    const bool natuurlijk = NatuurlijkVergelijken();

    // One rank table per store over the text numbers in use.
    std::array<RangTabel, 3> rangen;
    for (std::size_t s = 0; s < kBestanden.size(); ++s) {
        if (stop()) return false;
        GebruikteNummers gebruikt(n);
        for (const Velden& v : velden)
            if (const std::uint32_t nummer = v.teksten.nummers[s]; nummer != 0) gebruikt.Zet(nummer);
        rangen[s].Vul(boom, kBestanden[s], gebruikt.Nummers(), natuurlijk);
    }

    // The fixed keys take 146 bits. Ranks of 20, 10 and 16 bits make 192, which is three words;
    // one bit more needs the fourth.
    std::size_t bits = 2 * 41 + 2 * 32;
    for (const RangTabel& r : rangen)
        bits += r.Bits();
    if ((bits + 63) / 64 == 3) return SorteerOpWoorden<3>(velden, rangen, volgorde, stop);
    return SorteerOpWoorden<4>(velden, rangen, volgorde, stop);
}

std::function<bool()> StopTest(bool (*gestopt)(void*), void* argument)
{
    return [gestopt, argument] { return gestopt != nullptr && gestopt(argument); };
}

} // namespace

bool SorteerOpNaam(const PersonenLijstBron& boom, std::vector<PERSOON_REC*>& personen, bool (*gestopt)(void*),
                   void* argument)
{
    if (personen.size() < 2) return true;
    std::vector<Velden> velden;
    velden.reserve(personen.size());
    for (const PERSOON_REC* p : personen)
        velden.push_back(VeldenVan(p->Persoon));
    std::vector<std::uint32_t> volgorde;
    if (!Orde(boom, velden, volgorde, StopTest(gestopt, argument))) return false;
    // The copy is needed because places are read in any order: with volgorde {1, 0}, writing in
    // place would overwrite the first pointer before it is read.
    const std::vector<PERSOON_REC*> oud = personen;
    for (std::size_t i = 0; i < volgorde.size(); ++i)
        personen[i] = oud[volgorde[i]];
    return true;
}

void SorteerOpNaam(const PersonenLijstBron& boom, std::vector<const PERSOON*>& personen)
{
    if (personen.size() < 2) return;
    std::vector<Velden> velden;
    velden.reserve(personen.size());
    for (const PERSOON* p : personen)
        velden.push_back(VeldenVan(*p));
    std::vector<std::uint32_t> volgorde;
    // The answer can be ignored, since a null stop function makes StopTest answer false each time.
    Orde(boom, velden, volgorde, StopTest(nullptr, nullptr));
    const std::vector<const PERSOON*> oud = personen;
    for (std::size_t i = 0; i < volgorde.size(); ++i)
        personen[i] = oud[volgorde[i]];
}

bool SorteerOpNaam(const PersonenLijstBron& boom, const objPersonenLijst& lijst,
                   std::vector<std::uint32_t>& nummers, bool (*gestopt)(void*), void* argument)
{
    const std::function<bool()> stop = StopTest(gestopt, argument);
    if (nummers.size() < 2) return true;
    // Each person is read once, in blocks of copies under one lock each.
    constexpr std::size_t kLeesBlok = 4096;
    std::vector<Velden> velden;
    velden.reserve(nummers.size());
    std::vector<PERSOON_REC> blok;
    for (std::size_t i = 0; i < nummers.size(); i += kLeesBlok) {
        // With steps of 4096 the stop test is asked once in 16 blocks; kBlok must stay a multiple
        // of kLeesBlok for that.
        if (i % kBlok == 0 && stop()) return false;
        // The block must hold one record per number in the same order, because the places in
        // volgorde index both velden and nummers.
        lijst.Blok(nummers.data() + i, std::min(kLeesBlok, nummers.size() - i), blok, true);
        for (const PERSOON_REC& p : blok)
            velden.push_back(VeldenVan(p.Persoon));
    }
    std::vector<std::uint32_t> volgorde;
    if (!Orde(boom, velden, volgorde, stop)) return false;
    // The key fields are released before the result vector is allocated, to keep the peak of
    // memory down.
    velden = {};
    std::vector<std::uint32_t> uit(nummers.size());
    for (std::size_t i = 0; i < volgorde.size(); ++i)
        uit[i] = nummers[volgorde[i]];
    nummers = std::move(uit);
    return true;
}
