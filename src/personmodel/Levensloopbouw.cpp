/*
 * Builds the dated lines of one person's life: births and deaths of relatives, and relations that
 * start or end while the person lives. The constructor fixes the span of that life, Voeg is then
 * called per relative and collects lines through Regel in m_regels, and Afronden sorts them, joins
 * the two sides of a relation and empties the collection. BouwLevensloop runs these steps in that
 * order. Without a usable span Voeg adds nothing and the result is empty.
 */
#include "personmodel/Levensloopbouw.h"

#include "base/Translate.h"
#include "dates/DateOrder.h"
#include "kinship/Verwanten.h"
#include "person/Leeftijd.h"
#include "person/Perel.h"
#include "person/Woorden.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace {

constexpr std::int32_t kGeenRelatie = 4;

// Strict: equal dates are not before each other, so a life or relation that starts and ends on one
// date is still accepted.
bool Voor(std::uint32_t a, std::uint32_t b)
{
    return CompareDateValues(a, b) < 0;
}

} // namespace

LevensloopOpbouw::LevensloopOpbouw(const Stamboom& boom, std::uint32_t persoon)
    : m_boom(boom), m_persoon(boom.GeefPersoon(persoon))
{
    const PERSOON& p = m_persoon.Persoon;
    m_en = Vertaal(QStringLiteral("en"));
    m_metPad = nsStirwenSettings::PreferencesScreenMain.ShowRelationshipWithoutDescription;
    if (p.Nummer == 0) return;
    m_zonderTweeOuders = boom.TelRelaties(p.Nummer, SubsoortBiologisch) < 2;
    // Baptism stands in for a missing birth date; with neither there is no start and so no span.
    m_begin = p.GeboorteDatum != 0 ? p.GeboorteDatum : p.DoopDatum;
    m_einde = boom.LaatsteLevensdatum(p);
    if (p.Vlag(PersoonVlag::Levenloos) || m_begin == 0) return;
    if (p.Vlag(PersoonVlag::Overleden) && m_einde == 0) return;
    // A life that ends before it starts has no span to fill.
    if (m_einde == 0 || Voor(m_einde, m_begin)) return;
    m_venster = true;
}

// With grenzenMee the first and last day of the life count, without it they do not: a relative
// born on the person's own birth date gets a line, a relation starting on that date gets none. An
// unknown date (0) is outside either way.
bool LevensloopOpbouw::Binnen(std::uint32_t datum, bool grenzenMee) const
{
    if (datum == 0) return false;
    const int na = CompareDateValues(datum, m_begin);
    const int voor = CompareDateValues(datum, m_einde);
    return grenzenMee ? na >= 0 && voor <= 0 : na > 0 && voor < 0;
}

void LevensloopOpbouw::Regel(const PERSOON_REC& verwant, std::uint32_t datum, std::int32_t subsleutel, QString eerste,
                             QString tweede, QString derde, std::uint32_t relatie, std::uint32_t nummer)
{
    Levensloop r;
    r.Nummer = static_cast<std::int32_t>(nummer);
    r.Datum = datum;
    r.Tijd = subsleutel;
    r.RelatieCode = relatie;
    r.RelatieType = relatie != 0 ? verwant.RelatieType() : 0;
    // The age is that of the person whose life is shown, on the date of the line, not that of the
    // relative.
    r.Leeftijd = LeeftijdOpDatum(m_persoon.Persoon, datum, false);
    r.Verwantschap = std::move(eerste);
    r.PersoonRegel = std::move(tweede);
    r.Gebeurtenis = std::move(derde);
    // Clamped before narrowing, as a plain cast would wrap: 256 would become 0, where it now
    // becomes 255.
    r.Zekerheid = static_cast<std::uint8_t>(std::clamp(verwant.Zekerheid(), 0, 255));
    m_regels.push_back(std::move(r));
}

void LevensloopOpbouw::Voeg(const PERSOON_REC& verwant)
{
    if (!m_venster) return;
    const PERSOON& v = verwant.Persoon;
    const bool zelf = v.Nummer == m_persoon.Persoon.Nummer;
    const bool partner = verwant.RelatieType() == RelatiePartner;
    const QString woord = verwant.VerwantschapTekst(m_zonderTweeOuders, m_metPad, 1);
    const QString naam = m_boom.RoepnaamOfVoornaam(verwant);
    const std::uint32_t geboorte = v.GeboorteDatum != 0 ? v.GeboorteDatum : v.DoopDatum;
    std::uint32_t dood = v.OverlijdensDatum != 0 ? v.OverlijdensDatum : v.BegraafDatum;
    // For a stillborn relative with a birth date the birth line alone remains. With just a baptism
    // date the death line is kept.
    if (v.Vlag(PersoonVlag::Levenloos) && v.GeboorteDatum != 0) dood = 0;
    const auto tijd = static_cast<std::int32_t>(v.GeboorteTijd);
    // A relative who dies before being born has no span either.
    const bool mogelijk = geboorte == 0 || dood == 0 || !Voor(dood, geboorte);
    if (!zelf && mogelijk) {
        // A partner's birth gives no line, but the death below does.
        if (!partner && Binnen(geboorte, true))
            Regel(verwant, geboorte, tijd, woord, naam, GeboorteTekst(v), 0, v.Nummer);
        // The added 1 sorts a death behind the birth of the same relative when both fall on one
        // date: birth time 0 gives keys 0 and 1.
        if (Binnen(dood, true)) Regel(verwant, dood, tijd + 1, woord, naam, OverlijdenTekst(v), 0, v.Nummer);
    }
    // A partner's own relations are not read. The relation with the person comes from the person's
    // own entry in the list, through the zelf branch below.
    if (partner) return;
    PERSOON_RELATIE relaties;
    m_boom.GetRelaties(v.Nummer, RelatiePartner, false, relaties);
    for (const PEREL& r : relaties) {
        if (r.Relatievorm == kGeenRelatie) continue;
        const std::uint32_t begin = r.RelatieDatum;
        const std::uint32_t einde = r.EindDatum;
        // A relation that ends before it starts gives no lines.
        if (begin != 0 && einde != 0 && Voor(einde, begin)) continue;
        const bool begonnen = Binnen(begin, false);
        // An end date equal to the other partner's date of death gives no line, since the relation
        // then ended by that death.
        const bool beeindigd = einde != r.Persoon.Persoon.OverlijdensDatum && Binnen(einde, false);
        if (!begonnen && !beeindigd) continue;
        const std::uint32_t code = r.Relatie.RelatieCode;
        // The person's own relations name the partner instead of a kinship, and the line carries
        // the partner's number. At a start the name is the third text; at an end "beëindigd" takes
        // that place and the name moves into the second.
        if (zelf) {
            const QString partnerNaam = m_boom.RoepnaamOfVoornaam(r.Persoon);
            const QString familie =
                m_boom.RelatieOmschrijving(m_persoon, r.Persoon, RelatieGezin, QString(), false, true);
            const QString met = Vertaal(QStringLiteral("met"));
            const std::uint32_t ander = r.Relatie.AnderePersoon;
            if (begonnen)
                Regel(verwant, begin, 0, RelatieVormNaam(r, true, false),
                      familie.isEmpty() ? met : met + u' ' + familie, partnerNaam, code, ander);
            if (beeindigd)
                Regel(verwant, einde, 0, RelatieVormNaam(r, false, false),
                      met + u' ' + (familie.isEmpty() ? QString() : familie + u' ') + partnerNaam,
                      Vertaal(QStringLiteral("beëindigd")), code, ander);
            continue;
        }
        // When both partners are in the list, each yields such a line with the same code and date,
        // which Afronden joins.
        if (begonnen) Regel(verwant, begin, 0, woord, naam, RelatieVormNaam(r, true, false), code, v.Nummer);
        if (beeindigd)
            Regel(verwant, einde, 0, woord, naam,
                  r.Relatievorm == 0 ? Vertaal(QStringLiteral("gescheiden"))
                                     : RelatieVormNaam(r, false, false) + u' ' + Vertaal(QStringLiteral("beëindigd")),
                  code, v.Nummer);
    }
}

std::vector<Levensloop> LevensloopOpbouw::Afronden()
{
    // The order of LevensloopVolgorde from keys computed once; equal lines keep
    // the order of the relatives list.
    using Sleutel = std::tuple<std::uint64_t, std::int32_t, std::uint32_t, std::int16_t>;
    std::vector<std::pair<Sleutel, std::size_t>> sleutels;
    sleutels.reserve(m_regels.size());
    for (std::size_t i = 0; i < m_regels.size(); ++i) {
        const Levensloop& r = m_regels[i];
        // The relation code ranks above the type, so two lines of one relation with equal date and
        // Tijd become neighbours even if their types differ. The join below looks no further than
        // the next line.
        sleutels.push_back({Sleutel{DateSortKey(r.Datum), r.Tijd, r.RelatieCode,
                                    static_cast<std::int16_t>(r.RelatieType)},
                            i});
    }
    std::stable_sort(sleutels.begin(), sleutels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Levensloop> uit;
    uit.reserve(m_regels.size());
    for (std::size_t k = 0; k < sleutels.size(); ++k) {
        Levensloop regel = std::move(m_regels[sleutels[k].second]);
        if (k + 1 < sleutels.size()) {
            const Levensloop& volgende = m_regels[sleutels[k + 1].second];
            // Birth and death lines have code 0; without the first test two of them on one date
            // would be joined as if they were a relation.
            if (regel.RelatieCode != 0 && volgende.RelatieCode == regel.RelatieCode &&
                volgende.Datum == regel.Datum) {
                // The two sides of one relation between two relatives: one line.
                regel.Verwantschap = regel.Verwantschap + u' ' + regel.PersoonRegel + u' ' + m_en;
                regel.PersoonRegel = volgende.Verwantschap + u' ' + volgende.PersoonRegel;
                // Passes over the line just absorbed, which would otherwise appear again by
                // itself.
                ++k;
            }
        }
        uit.push_back(std::move(regel));
    }
    // The lines left are moved-from shells, so they are dropped; calling Afronden again without
    // new Voeg calls gives an empty result.
    m_regels.clear();
    return uit;
}

std::vector<Levensloop> BouwLevensloop(const Stamboom& boom, std::uint32_t persoon, const objVerwantenLijst& lijst)
{
    LevensloopOpbouw opbouw(boom, persoon);
    // The list's order matters: it decides the order of lines with equal keys, and so which side
    // of a joined relation is named first.
    for (int i = 0; i < lijst.Count(); ++i)
        opbouw.Voeg(lijst.Persoon(i));
    return opbouw.Afronden();
}
