/*
 * Fills the partner fields of a PEREL from a relation record and supplies the orders in which
 * lists of them are sorted. PerelLess first separates the link types through Groep and then
 * applies the rule of that type. The rule for children is GeboorteVolgorde, which
 * PerelGeboorteLess applies regardless of type.
 */
#include "person/Perel.h"

#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "dates/DateOrder.h"

namespace {

// -1, 0 or 1 of two plain values.
template <class T> int Drie(T a, T b)
{
    // Compares instead of subtracting, so unsigned and extreme values cannot wrap.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// First date, birth time, person number: the children order and the birth order.
int GeboorteVolgorde(const PEREL& a, const PEREL& b)
{
    if (const int r = CompareDateValues(EersteDatum(a.Persoon.Persoon), EersteDatum(b.Persoon.Persoon))) return r;
    if (const int r = Drie(a.Persoon.Persoon.GeboorteTijd, b.Persoon.Persoon.GeboorteTijd)) return r;
    return Drie(a.Persoon.Persoon.Nummer, b.Persoon.Persoon.Nummer);
}

// Lists of one link type are sorted by that type's rule. Entries of different
// rules are kept apart, partners, parents and children before the other links,
// so that a mixed list still has one consistent order.
int Groep(std::int16_t type)
{
    return type == RelatiePartner || type == RelatieOuder || type == RelatieKind ? type : 4;
}

} // namespace

void PEREL::NeemRelatieOver(const HUWELIJK& r)
{
    if (Relatie.Type != RelatiePartner) return;
    Relatievorm = r.Relatievorm;
    // From here on the other fields keep what they held; only the form has been taken over.
    if (r.Relatievorm == RelatievormGeen) return;
    struct Gebeurtenis
    {
        std::uint32_t datum, plaats;
        std::int32_t bron;
    };
    // The order of the list is the order of preference, and date, place and source are taken from
    // one event together. With nothing civil but a church date, the church date and place are used
    // with DatumBronKerkelijk.
    for (const Gebeurtenis& g : {Gebeurtenis{r.RelatieDatum, r.RelatiePlaats, DatumBronBurgerlijk},
                                 Gebeurtenis{r.KerkDatum, r.KerkPlaats, DatumBronKerkelijk},
                                 Gebeurtenis{r.OndertrouwDatum, r.OndertrouwPlaats, DatumBronOndertrouw}}) {
        // A place alone is enough to choose an event, and RelatieDatum is then 0.
        if (g.datum == 0 && g.plaats == 0) continue;
        RelatieDatum = g.datum;
        Plaats = g.plaats;
        DatumBron = g.bron;
        break;
    }
    EindDatum = r.ScheidingDatum;
    EindPlaats = r.ScheidingPlaats;
    RedenScheiding = r.ScheidingReden != 0 ? 1 : 0;
    RelatieNotitie = r.Notitie;
}

// Goes by dates alone, so a place without a date does not hold back the next event.
std::uint32_t HuwelijkDatum(const HUWELIJK& r)
{
    if (r.RelatieDatum != 0) return r.RelatieDatum;
    if (r.KerkDatum != 0) return r.KerkDatum;
    return r.OndertrouwDatum;
}

std::uint32_t PerelLess::PartnerDatum(const PEREL& perel, bool vers) const
{
    // When the source has no such relation, the date held in the PEREL is used after all.
    if (vers && m_bron)
        if (const std::optional<HUWELIJK> r = m_bron->RelatieGebeurtenis(perel.Relatie.RelatieCode))
            return HuwelijkDatum(*r);
    return perel.RelatieDatum;
}

bool PerelLess::operator()(const PEREL& a, const PEREL& b) const
{
    // Past this point both entries are in the same group, so the type of a selects the rule for
    // both. In the last group their types may still differ.
    if (const int r = Drie(Groep(a.Relatie.Type), Groep(b.Relatie.Type))) return r < 0;
    const PERSOON& pa = a.Persoon.Persoon;
    const PERSOON& pb = b.Persoon.Persoon;
    switch (a.Relatie.Type) {
    case RelatiePartner: {
        // Determined once per comparison, so both dates are obtained in the same way. The outcome
        // depends on the privacy setting of the thread that sorts.
        const bool vers = m_bron && nsStirwen::PrivacyForCurrentThread();
        if (const int r = CompareDateValues(PartnerDatum(a, vers), PartnerDatum(b, vers))) return r < 0;
        return a.Relatie.RelatieCode < b.Relatie.RelatieCode;
    }
    case RelatieOuder:
        if (a.Relatie.Subsoort != b.Relatie.Subsoort) return a.Relatie.Subsoort < b.Relatie.Subsoort;
        // The higher Geslacht value comes first. Parents equal in both fields have no further
        // tie-break and count as equivalent.
        return pa.Geslacht > pb.Geslacht;
    case RelatieKind:
        return GeboorteVolgorde(a, b) < 0;
    default:
        break;
    }
    if (const int r = CompareDateValues(EersteDatum(pa), EersteDatum(pb))) return r < 0;
    if (const int r = Drie(pa.GeboorteTijd, pb.GeboorteTijd)) return r < 0;
    if (const int r = CompareDateValues(::EindDatum(pa), ::EindDatum(pb))) return r < 0;
    // The record's surname has to be looked up through the source; without one the person number
    // decides directly.
    if (m_bron) {
        const QString na = m_bron->Achternaam(pa.Achternaam), nb = m_bron->Achternaam(pb.Achternaam);
        if (const int r = nsStringTool::CompareText(na, nb, nsStringTool::CompareIgnoreCase)) return r < 0;
    }
    return pa.Nummer < pb.Nummer;
}

// Entries with the same Volgnummer are equivalent, so only a stable sort keeps their earlier
// order.
bool PerelVolgnummerLess(const PEREL& a, const PEREL& b)
{
    return a.Relatie.Volgnummer < b.Relatie.Volgnummer;
}

bool PerelGeboorteLess(const PEREL& a, const PEREL& b)
{
    return GeboorteVolgorde(a, b) < 0;
}

// Entries of one relation lie together, and two are equivalent only when all four fields agree.
bool PerelSleutelLess(const PEREL& a, const PEREL& b)
{
    if (const int r = Drie(a.Relatie.RelatieCode, b.Relatie.RelatieCode)) return r < 0;
    if (const int r = Drie(a.Relatie.Type, b.Relatie.Type)) return r < 0;
    if (const int r = Drie(a.Relatie.AnderePersoon, b.Relatie.AnderePersoon)) return r < 0;
    return a.Relatie.Subsoort < b.Relatie.Subsoort;
}
