// The relation index operations of the tree: adding, removing and changing a
// relation with its mirror, and the queries that list a person's partners,
// parents, children, siblings and witness links joined with the other person.

#include "person/Generaties.h"
#include "person/PersoonVolgorde.h"
#include "tree/BoomPerelBron.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"

#include <QString>

#include <algorithm>
#include <mutex>

namespace {

// A stable sort of a relation list: short lists (nearly every person's) by
// insertion, without the buffer std::stable_sort takes and gives back on every call.
template <class Less>
void StabielSorteren(PERSOON_RELATIE& lijst, Less less)
{
    // The moves of an insertion sort grow with the square of the length, so lists of more than 16
    // go to the library. Both ways leave equal elements in their order.
    if (lijst.size() > 16) {
        std::stable_sort(lijst.begin(), lijst.end(), less);
        return;
    }
    for (std::size_t i = 1; i < lijst.size(); ++i) {
        // Only a strictly smaller element moves; an equal one stays behind its predecessor, which
        // is what makes this sort stable.
        if (!less(lijst[i], lijst[i - 1])) continue;
        PEREL waarde = std::move(lijst[i]);
        std::size_t j = i;
        // The first shift needs no test, as the check above already showed that this element
        // belongs before its neighbour. With keys 3, 5, 1 and i at 2, first 5 and then 3 move up
        // one place, j ends at 0 and 1 is stored there.
        do {
            lijst[j] = std::move(lijst[j - 1]);
            --j;
        } while (j > 0 && less(waarde, lijst[j - 1]));
        lijst[j] = std::move(waarde);
    }
}

// Guards the callback of Melding(). Being a local static, it is made on first use, also when
// several threads arrive together.
std::mutex& MeldingSlot()
{
    static std::mutex slot;
    return slot;
}

// The one callback shared by all trees of the program. The reference may only be used while
// MeldingSlot is held.
Stamboom::GroepenGewijzigdMelding& Melding()
{
    static Stamboom::GroepenGewijzigdMelding melding;
    return melding;
}

bool BevatPersoon(const PERSOON_RELATIE& lijst, std::uint32_t nummer)
{
    return std::any_of(lijst.begin(), lijst.end(), [nummer](const PEREL& p) { return p.Persoon.Persoon.Nummer == nummer; });
}

} // namespace

// Installs the new callback and returns the previous one, so a caller can put it back later. An
// empty callback turns the notification off.
Stamboom::GroepenGewijzigdMelding Stamboom::ZetGroepenGewijzigdMelding(GroepenGewijzigdMelding melding)
{
    std::lock_guard lock(MeldingSlot());
    std::swap(Melding(), melding);
    return melding;
}

// ---- changing relations

void Stamboom::HersorteerNaRelatiewijziging()
{
    const PersoonSorteerTabel tabel = SorteerTabel();
    // A changed relation can shift generations, so the person list is sorted again only when
    // generation is one of its sort keys.
    if (std::find(tabel.begin(), tabel.end(), SleutelGeneratie) != tabel.end()) m_personen.Sort(true);
}

void Stamboom::MeldGroepenGewijzigd()
{
    GroepenGewijzigdMelding melding;
    {
        // The callback is copied under the lock and called after it is released. It may thus call
        // ZetGroepenGewijzigdMelding itself, which would otherwise block on this non-recursive
        // mutex. A callback that has just been replaced can still run once.
        std::lock_guard lock(MeldingSlot());
        melding = Melding();
    }
    if (melding) melding(*this);
}

// To be called after the index has stored the change, since sorting and group evaluation must see
// the new relations. With hersorteer false the person list keeps its order, also when generation
// is a sort key.
void Stamboom::NaRelatiewijziging(std::uint32_t persoon1, std::uint32_t persoon2, bool hersorteer)
{
    if (hersorteer) HersorteerNaRelatiewijziging();
    // Both persons, even when the first changed something: one notification.
    const bool eerste = GroepenNaRelatiewijzigingIntern(persoon1);
    const bool tweede = GroepenNaRelatiewijzigingIntern(persoon2);
    if (eerste || tweede) MeldGroepenGewijzigd();
}

// False means either that the entry was already there or that the index did not store it; in both
// cases no follow-up work runs.
bool Stamboom::RelatieToevoegen(const RELATIE_IDX& entry, bool hersorteer)
{
    // A copy, so the values used after Vervang do not depend on what entry refers to.
    const RELATIE_IDX e = entry;
    if (RelatieIdx.ZoekExact(e)) return false;
    const RELATIE_IDX spiegel = e.Spiegel();
    if (RelatieIdx.ZoekExact(spiegel)) {
        // Only the mirror was there: the entry completes the pair, which is a write.
        if (!RelatieIdx.Vervang({}, {e})) return false;
        NaRelatiewijziging(e.Persoon, e.AnderePersoon, hersorteer);
        return true;
    }
    // Both directions go in with one call, because queries look only at the entries stored under
    // the person asked for.
    if (!RelatieIdx.Vervang({}, {e, spiegel})) return false;
    NaRelatiewijziging(e.Persoon, e.AnderePersoon, hersorteer);
    return true;
}

bool Stamboom::RelatieVerwijderen(const RELATIE_IDX& entry, bool hersorteer)
{
    const RELATIE_IDX spiegel = entry.Spiegel();
    // A relation that is already gone counts as success, without follow-up work. One remaining
    // half is enough to go on, and then both halves are offered for removal.
    if (!RelatieIdx.ZoekExact(entry) && !RelatieIdx.ZoekExact(spiegel)) return true;
    if (!RelatieIdx.Vervang({entry, spiegel}, {})) return false;
    NaRelatiewijziging(entry.Persoon, entry.AnderePersoon, hersorteer);
    return true;
}

namespace {

// Moves a pair in one change of the index: the old pair out, the changed one in.
// The argument takes the new value only when the change was stored. When the
// new pair is there already, only the old one goes.
template <class Wijzig> bool VerplaatsPaar(Stamboom& boom, RELATIE_IDX& entry, Wijzig wijzig)
{
    const RELATIE_IDX oud = entry;
    RELATIE_IDX nieuw = oud;
    wijzig(nieuw);
    // An unchanged entry succeeds without a write to the index.
    if (StamboomOrde::Relaties(nieuw, oud) == 0) return true;
    std::vector<RELATIE_IDX> erbij;
    // Each half is tested separately, so one that is already stored is not added twice; erbij may
    // hold two, one or no entries.
    for (const RELATIE_IDX& e : {nieuw, nieuw.Spiegel()})
        if (!boom.RelatieIdx.ZoekExact(e)) erbij.push_back(e);
    if (!boom.RelatieIdx.Vervang({oud, oud.Spiegel()}, erbij)) return false;
    entry = nieuw;
    return true;
}

} // namespace

// Only the type changes, so the two persons in oud are also those of the new pair. When soort is
// already the type, the groups are still evaluated again.
bool Stamboom::RelatieSoortWijzigen(RELATIE_IDX& entry, std::int16_t soort)
{
    const RELATIE_IDX oud = entry;
    if (!VerplaatsPaar(*this, entry, [soort](RELATIE_IDX& e) { e.Type = soort; })) return false;
    NaRelatiewijziging(oud.Persoon, oud.AnderePersoon, false);
    return true;
}

bool Stamboom::RelatieWijzigen(RELATIE_IDX& entry, std::int32_t subsoort)
{
    // The value 99 is not stored as a subtype: it selects writing the certainty that entry already
    // carries.
    if (subsoort == 99) return RelatieVlaggenWijzigen(entry);
    const RELATIE_IDX oud = entry;
    if (!VerplaatsPaar(*this, entry, [subsoort](RELATIE_IDX& e) { e.Subsoort = subsoort; })) return false;
    NaRelatiewijziging(oud.Persoon, oud.AnderePersoon, false);
    return true;
}

// The caller sets the new Zekerheid in entry beforehand. It is copied to the mirror so that both
// directions agree. Groups and sort order are left alone.
bool Stamboom::RelatieVlaggenWijzigen(const RELATIE_IDX& entry)
{
    RELATIE_IDX spiegel = entry.Spiegel();
    spiegel.Zekerheid = entry.Zekerheid;
    return RelatieIdx.ZetZekerheid(entry, spiegel);
}

// Expects the entry as seen from the parent. All child entries between these two persons with the
// same subtype are replaced by one pair, whatever their codes: with codes 5 and 7 stored and 9 as
// the new code, both pairs go and one pair with 9 remains.
bool Stamboom::OuderKindCodeWijzigen(const RELATIE_IDX& entry, std::uint32_t nieuweCode)
{
    std::vector<RELATIE_IDX> weg;
    for (const RELATIE_IDX& e : RelatiesVan(entry.Persoon))
        if (e.Type == RelatieKind && e.AnderePersoon == entry.AnderePersoon && e.Subsoort == entry.Subsoort) {
            weg.push_back(e);
            weg.push_back(e.Spiegel());
        }
    RELATIE_IDX nieuw = entry;
    nieuw.RelatieCode = nieuweCode;
    if (!RelatieIdx.Vervang(weg, {nieuw, nieuw.Spiegel()})) return false;
    NaRelatiewijziging(entry.Persoon, entry.AnderePersoon, false);
    return true;
}

// ---- queries

bool Stamboom::HeeftRelatie(std::uint32_t persoon) const
{
    return ::HeeftRelatie(*this, persoon);
}

// The result is a list of its own, so callers may change the index or ask for another person while
// they walk through it.
std::vector<RELATIE_IDX> Stamboom::RelatiesVan(std::uint32_t persoon) const
{
    return RelatieIdx.VanPersoon(persoon);
}

bool Stamboom::HeeftKind(std::uint32_t persoon, std::uint32_t kind, std::int32_t subsoort) const
{
    const auto e = RelatiesVan(persoon);
    return std::any_of(e.begin(), e.end(), [&](const RELATIE_IDX& r) {
        return r.Type == RelatieKind && r.AnderePersoon == kind && r.Subsoort == subsoort;
    });
}

// Counts links, not persons: a child linked under two subtypes counts twice, and nobody checks
// whether the child's record can be had.
std::int32_t Stamboom::AantalKinderen(std::uint32_t persoon) const
{
    const auto e = RelatiesVan(persoon);
    return static_cast<std::int32_t>(
        std::count_if(e.begin(), e.end(), [](const RELATIE_IDX& r) { return r.Type == RelatieKind; }));
}

// Counts only the links to parents of the given subtype; other relations are left out.
std::int32_t Stamboom::TelRelaties(std::uint32_t persoon, std::int32_t subsoort) const
{
    const auto e = RelatiesVan(persoon);
    return static_cast<std::int32_t>(std::count_if(
        e.begin(), e.end(), [subsoort](const RELATIE_IDX& r) { return r.Type == RelatieOuder && r.Subsoort == subsoort; }));
}

// Returns the first parent in index order with this subtype and sex, or 0 when there is none. A
// kandidaat other than 0 limits the search to that person.
std::uint32_t Stamboom::GetOuder(std::uint32_t persoon, std::int32_t subsoort, std::uint8_t geslacht,
                                 std::uint32_t kandidaat) const
{
    for (const RELATIE_IDX& r : RelatiesVan(persoon)) {
        if (r.Type != RelatieOuder || r.Subsoort != subsoort) continue;
        if (kandidaat != 0 && r.AnderePersoon != kandidaat) continue;
        const PERSOON_REC ouder = GeefPersoon(r.AnderePersoon);
        // A record with number 0 stands for no usable person, so such a link is passed over and
        // the search goes on.
        if (ouder.Persoon.Nummer != 0 && ouder.Persoon.Geslacht == geslacht) return r.AnderePersoon;
    }
    return 0;
}

// Without a match the answer is a default entry, so the caller has to test it before use.
RELATIE_IDX Stamboom::ZoekRelatie(std::uint32_t persoon, std::uint32_t ander, std::int16_t soort) const
{
    for (const RELATIE_IDX& r : RelatiesVan(persoon))
        if (r.AnderePersoon == ander && r.Type == soort) return r;
    return RELATIE_IDX();
}

// Takes the first entry with this code, whatever its type. On false, uit keeps its old value.
bool Stamboom::ZoekRelatieOpCode(std::uint32_t persoon, std::uint32_t code, RELATIE_IDX& uit) const
{
    for (const RELATIE_IDX& r : RelatiesVan(persoon))
        if (r.RelatieCode == code) {
            uit = r;
            return true;
        }
    return false;
}

// Joins an index entry with the record of the other person and appends the result. An entry whose
// person comes back with number 0 is skipped, and false returned, unless ookLeeg is set. The
// marriage record is read only for partner entries and only on request.
bool Stamboom::Samenvoegen(const RELATIE_IDX& entry, PERSOON_RELATIE& lijst, bool ookLeeg, bool partnerGegevens) const
{
    PEREL perel;
    perel.Relatie = entry;
    perel.Persoon = GeefPersoon(entry.AnderePersoon);
    if (perel.Persoon.Persoon.Nummer == 0 && !ookLeeg) return false;
    if (partnerGegevens && entry.Type == RelatiePartner) {
        HUWELIJK h;
        LeesHuwelijk(entry.RelatieCode, entry.Persoon, entry.AnderePersoon, h, true);
        perel.NeemRelatieOver(h);
    }
    lijst.push_back(std::move(perel));
    return true;
}

void Stamboom::SorteerRelaties(PERSOON_RELATIE& lijst, bool opVolgnummer) const
{
    if (opVolgnummer) {
        StabielSorteren(lijst, PerelVolgnummerLess);
        return;
    }
    // The comparison holds a pointer to this source, which must therefore live until the sort is
    // done.
    const BoomPerelBron bron(*this);
    StabielSorteren(lijst, PerelLess(&bron));
}

// Keeps index order and also lists parents whose record comes back empty, so the length equals the
// number of matching links.
void Stamboom::GetOuderRelaties(std::uint32_t persoon, PERSOON_RELATIE& lijst, std::int32_t subsoort) const
{
    lijst.clear();
    for (const RELATIE_IDX& r : RelatiesVan(persoon))
        if (r.Type == RelatieOuder && r.Subsoort == subsoort) Samenvoegen(r, lijst, true, false);
}

bool Stamboom::GetRelatiesIntern(std::uint32_t persoon, std::int16_t soort, bool opVolgnummer,
                                 PERSOON_RELATIE& lijst) const
{
    lijst.clear();
    const auto entries = RelatiesVan(persoon);
    // False means that the person has no relations at all. Someone with only parents who is asked
    // for children gives true with an empty list. The list is cleared in either case.
    if (entries.empty()) return false;
    for (const RELATIE_IDX& r : entries)
        if (r.Type == soort) Samenvoegen(r, lijst, false, soort == RelatiePartner);
    SorteerRelaties(lijst, opVolgnummer);
    return true;
}

bool Stamboom::GetRelaties(std::uint32_t persoon, std::int16_t soort, bool opVolgnummer, PERSOON_RELATIE& lijst) const
{
    return GetRelatiesIntern(persoon, soort, opVolgnummer, lijst);
}

namespace {

// The shared start of the selecting queries: empties the list, fetches the entries and keeps those
// that kies accepts. The test for emptiness comes before the selection, so true can go with no
// entries left.
template <class Kies>
bool Gekozen(const Stamboom& boom, std::uint32_t persoon, PERSOON_RELATIE& lijst, Kies kies,
             std::vector<RELATIE_IDX>& entries)
{
    lijst.clear();
    entries = boom.RelatiesVan(persoon);
    if (entries.empty()) return false;
    std::erase_if(entries, [&](const RELATIE_IDX& r) { return !kies(r); });
    return true;
}

} // namespace

bool Stamboom::GetRelatiesMetCode(std::uint32_t persoon, std::int16_t soort, std::uint32_t code,
                                  PERSOON_RELATIE& lijst) const
{
    std::vector<RELATIE_IDX> entries;
    if (!Gekozen(*this, persoon, lijst, [&](const RELATIE_IDX& r) { return r.Type == soort && r.RelatieCode == code; },
                 entries))
        return false;
    // Joined without marriage data, also when soort is the partner type; GetRelaties does read it.
    for (const RELATIE_IDX& r : entries) Samenvoegen(r, lijst, false, false);
    SorteerRelaties(lijst, false);
    return true;
}

bool Stamboom::GetRelatiesMetSubsoort(std::uint32_t persoon, std::int16_t soort, std::int32_t subsoort,
                                      PERSOON_RELATIE& lijst) const
{
    std::vector<RELATIE_IDX> entries;
    if (!Gekozen(*this, persoon, lijst, [&](const RELATIE_IDX& r) { return r.Type == soort && r.Subsoort == subsoort; },
                 entries))
        return false;
    // Persons without a usable record drop out here, so the list can be shorter than the
    // selection.
    for (const RELATIE_IDX& r : entries) Samenvoegen(r, lijst, false, false);
    SorteerRelaties(lijst, false);
    return true;
}

bool Stamboom::GetAlleRelaties(std::uint32_t persoon, PERSOON_RELATIE& lijst) const
{
    std::vector<RELATIE_IDX> entries;
    if (!Gekozen(*this, persoon, lijst, [](const RELATIE_IDX&) { return true; }, entries)) return false;
    for (const RELATIE_IDX& r : entries) Samenvoegen(r, lijst, false, false);
    // This list mixes all relation types and is ordered by PerelSleutelLess instead of the order
    // SorteerRelaties gives.
    std::stable_sort(lijst.begin(), lijst.end(), PerelSleutelLess);
    return true;
}

bool Stamboom::GetGetuigen(std::uint32_t persoon, PERSOON_RELATIE& lijst) const
{
    std::vector<RELATIE_IDX> entries;
    // There is no upper bound: every type numbered from RelatieAlsGetuigeHuwelijk upwards is
    // taken.
    if (!Gekozen(*this, persoon, lijst, [](const RELATIE_IDX& r) { return r.Type >= RelatieAlsGetuigeHuwelijk; },
                 entries))
        return false;
    for (const RELATIE_IDX& r : entries) Samenvoegen(r, lijst, false, false);
    SorteerRelaties(lijst, false);
    return true;
}

// Goes from each parent, of whatever subtype, to that parent's children, so one shared parent is
// enough. If parent 10 has children 1 and 2 and parent 11 has 1, 2 and 3, person 1 gets 2 and 3,
// each once. The relation in each element is the one between parent and child, taken from the
// first parent that led there.
bool Stamboom::GetBroersZussen(std::uint32_t persoon, PERSOON_RELATIE& lijst) const
{
    lijst.clear();
    const auto entries = RelatiesVan(persoon);
    if (entries.empty()) return false;
    for (const RELATIE_IDX& ouder : entries) {
        if (ouder.Type != RelatieOuder) continue;
        for (const RELATIE_IDX& kind : RelatiesVan(ouder.AnderePersoon))
            if (kind.Type == RelatieKind && kind.AnderePersoon != persoon && !BevatPersoon(lijst, kind.AnderePersoon))
                Samenvoegen(kind, lijst, false, false);
    }
    std::stable_sort(lijst.begin(), lijst.end(), PerelGeboorteLess);
    return true;
}

// Adds to both lists without clearing them, so children already present stay and are not added
// again. The same child stands in lijstP with its relation to p and in lijstQ with its relation to
// q.
bool Stamboom::GemeenschappelijkeKinderenBeide(std::uint32_t p, std::uint32_t q, PERSOON_RELATIE& lijstP,
                                               PERSOON_RELATIE& lijstQ, bool opVolgnummer) const
{
    PERSOON_RELATIE kinderenP, kinderenQ;
    GetRelaties(p, RelatieKind, opVolgnummer, kinderenP);
    GetRelaties(q, RelatieKind, opVolgnummer, kinderenQ);
    for (const PEREL& a : kinderenP)
        for (const PEREL& b : kinderenQ) {
            const std::uint32_t kind = a.Persoon.Persoon.Nummer;
            // Children are matched by person number alone; their subtype and relation code may
            // differ between the two parents.
            if (kind != b.Persoon.Persoon.Nummer) continue;
            if (!BevatPersoon(lijstP, kind)) lijstP.push_back(a);
            if (!BevatPersoon(lijstQ, kind)) lijstQ.push_back(b);
        }
    SorteerRelaties(lijstP, opVolgnummer);
    return true;
}

bool Stamboom::GemeenschappelijkeKinderen(std::uint32_t p, std::uint32_t q, PERSOON_RELATIE& lijst,
                                          bool opVolgnummer) const
{
    PERSOON_RELATIE andere;
    // The elements carry the relation to p, not to q; that second list is dropped. The answer is
    // true even without common children.
    return GemeenschappelijkeKinderenBeide(p, q, lijst, andere, opVolgnummer);
}

bool Stamboom::HeeftGemeenschappelijkeKinderen(std::uint32_t p, std::uint32_t q, std::uint32_t code) const
{
    PERSOON_RELATIE lijst;
    GemeenschappelijkeKinderen(p, q, lijst, false);
    // The code compared is that of the link between p and the child, so swapping p and q can
    // change the answer when the two links carry different codes.
    return std::any_of(lijst.begin(), lijst.end(), [code](const PEREL& k) { return k.Relatie.RelatieCode == code; });
}

bool Stamboom::KinderenVanRelaties(const PERSOON_RELATIE& relaties, PERSOON_RELATIE& lijst, bool opVolgnummer) const
{
    // The caller must not pass one list for both arguments: clearing it here would also empty
    // relaties.
    lijst.clear();
    // Each parent's children pass through one list of this thread that keeps
    // its room (a batch of many persons asks this for each of them).
    thread_local PERSOON_RELATIE kinderen;
    for (const PEREL& relatie : relaties) {
        // The order of this partial list matters only for ties, since the whole is sorted at the
        // end. GetRelaties clears the list first, so elements moved out in the previous round do
        // no harm.
        GetRelaties(relatie.Persoon.Persoon.Nummer, RelatieKind, false, kinderen);
        for (PEREL& kind : kinderen)
            if (!BevatPersoon(lijst, kind.Persoon.Persoon.Nummer)) lijst.push_back(std::move(kind));
    }
    // The sort is stable, so children who compare equal stay in the order in which their parents
    // were visited.
    if (opVolgnummer)
        StabielSorteren(lijst, PerelVolgnummerLess);
    else
        StabielSorteren(lijst, PerelGeboorteLess);
    return true;
}
