// The open tree as the person checker's source: each answer read from the tree
// at the call, unfiltered.

#include "base/nsStirwen.h"
#include "checks/ControleBron.h"
#include "person/Perel.h"
#include "tree/Stamboom.h"

#include <algorithm>

// Copies the fields the rules compare out of a tree record: flag bits become plain bools and names
// stay text numbers. The source below calls it for every person it fetches and the check image for
// every record it stores, so a field added here reaches both. The source's methods keep nothing
// between calls; those that read records lift the privacy filter first and put it back on return.
ControlePersoon ControlePersoonVan(const PERSOON& p)
{
    ControlePersoon c;
    c.Nummer = p.Nummer;
    c.Geslacht = p.Geslacht;
    c.Overleden = p.Vlag(PersoonVlag::Overleden);
    c.Levenloos = p.Vlag(PersoonVlag::Levenloos);
    c.Uitgesloten = p.Vlag(PersoonVlag::UitsluitenControle);
    c.EigenVolgordePartners = p.Vlag(PersoonVlag::EigenVolgordePartners);
    c.EigenVolgordeKinderen = p.Vlag(PersoonVlag::EigenVolgordeKinderen);
    c.Geboorte = p.GeboorteDatum;
    c.Doop = p.DoopDatum;
    c.Overlijden = p.OverlijdensDatum;
    c.Begrafenis = p.BegraafDatum;
    // The cast keeps the bit pattern: a surname number of -1 arrives as 4294967295, the value
    // ControleBeeld::Label tests for.
    c.Achternaam = static_cast<std::uint32_t>(p.Achternaam);
    c.Tussenvoegsel = p.Tussenvoegsel;
    c.Voornamen = p.Voornamen;
    c.Roepnaam = p.Roepnaam;
    return c;
}

bool BoomControleBron::Persoon(std::uint32_t nummer, ControlePersoon& uit) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    // Emptied before the first test, so a caller that reuses its object never sees the previous
    // person after a false return.
    uit = ControlePersoon();
    if (nummer == 0) return false;
    const PERSOON_REC rec = m_boom.GeefPersoon(nummer);
    // GeefPersoon answers a missing person with a record whose number is 0.
    if (rec.Persoon.Nummer == 0) return false;
    uit = ControlePersoonVan(rec.Persoon);
    return true;
}

// Collects the index entries of one type, sorts them as full PEREL objects because the comparisons
// need more than the entry, and then hands out three fields of each.
void BoomControleBron::Relaties(std::uint32_t nummer, std::int16_t soort, bool opVolgnummer,
                                std::vector<ControleRelatie>& uit) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    uit.clear();
    // As the tree's relation lists are made, but an entry whose other person is
    // missing stays in the list (with an empty person) instead of being dropped.
    PERSOON_RELATIE lijst;
    for (const RELATIE_IDX& r : m_boom.RelatiesVan(nummer)) {
        if (r.Type != soort) continue;
        PEREL perel;
        perel.Relatie = r;
        perel.Persoon = m_boom.GeefPersoon(r.AnderePersoon);
        if (soort == RelatiePartner) {
            HUWELIJK h;
            // The relation event is loaded for partners only: NeemRelatieOver copies its data into
            // the entry, and it must be there before the sort below.
            m_boom.LeesHuwelijk(r.RelatieCode, r.Persoon, r.AnderePersoon, h, true);
            perel.NeemRelatieOver(h);
        }
        lijst.push_back(std::move(perel));
    }
    // Other types stay in index order. The sorts are stable, so entries that compare equal keep
    // that order too.
    if (soort == RelatiePartner || soort == RelatieOuder || soort == RelatieKind) {
        if (opVolgnummer)
            std::stable_sort(lijst.begin(), lijst.end(), PerelVolgnummerLess);
        else
            std::stable_sort(lijst.begin(), lijst.end(), PerelLess());
    }
    uit.reserve(lijst.size());
    for (const PEREL& p : lijst)
        uit.push_back({p.Relatie.AnderePersoon, p.Relatie.RelatieCode, p.Relatie.Subsoort});
}

bool BoomControleBron::HeeftRelatie(std::uint32_t nummer) const
{
    // True for an entry of any type, also when the other person no longer exists.
    return !m_boom.RelatiesVan(nummer).empty();
}

ControleHuwelijk BoomControleBron::Huwelijk(std::uint32_t relatieCode) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    HUWELIJK h;
    // Only the code is known here, so both person numbers are passed as 0.
    m_boom.LeesHuwelijk(relatieCode, 0, 0, h, true);
    return {h.Relatievorm, h.OndertrouwDatum, h.RelatieDatum, h.KerkDatum, h.ScheidingDatum};
}

std::uint32_t BoomControleBron::AangifteGeboorte(std::uint32_t nummer) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    GEBOORTE g;
    m_boom.LeesGeboorte(nummer, g);
    return g.AangifteDatum;
}

std::uint32_t BoomControleBron::AangifteOverlijden(std::uint32_t nummer) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    OVERLIJDEN o;
    m_boom.LeesOverlijden(nummer, o);
    return o.AangifteDatum;
}

void BoomControleBron::Feiten(std::uint32_t nummer, std::vector<ControleFeit>& uit) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    std::vector<FEIT> feiten;
    m_boom.GetFeiten(nummer, KoppelSoortPersoon, feiten, -1, true);
    uit.clear();
    uit.reserve(feiten.size());
    for (const FEIT& f : feiten)
        uit.push_back({f.BeginDatum, f.EindDatum});
}

std::uint32_t BoomControleBron::Vader(std::uint32_t nummer) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    return m_boom.GetVader(nummer);
}

std::uint32_t BoomControleBron::Moeder(std::uint32_t nummer) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    return m_boom.GetMoeder(nummer);
}

QString BoomControleBron::Voornaam(const ControlePersoon& persoon) const
{
    const QString voornamen = m_boom.Tekst(TekstBestand::Voornamen, persoon.Voornamen);
    // The fallback number is looked up in the same text file. ControleBeeld::LeesPersonen applies
    // the same rule, so the two must change together.
    if (!voornamen.isEmpty()) return voornamen;
    return m_boom.Tekst(TekstBestand::Voornamen, persoon.Roepnaam);
}

QString BoomControleBron::Label(std::uint32_t nummer) const
{
    const nsStirwen::PrivacyScope ongefilterd(false);
    return m_boom.PersoonLabel(m_boom.GeefPersoon(nummer), false);
}
