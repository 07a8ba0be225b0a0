// Texts about a person that need the tree's text stores and records: the
// given-name forms, the one-line name and the latest date at which a deceased
// person is known to have lived. They only read; the latest date reads
// unfiltered records, since the privacy decision itself asks for it.

#include "dates/objDate.h"
#include "tree/PersoonLabel.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QString>

namespace {

// A prefix ending in an apostrophe is joined to the surname without a blank: "d'" and "Ancona"
// give "d'Ancona". The straight and the curved apostrophe both count.
bool EindigtMetApostrof(const QString& tekst)
{
    return tekst.endsWith(QLatin1Char('\'')) || tekst.endsWith(QChar(0x2019));
}

// Callers rule out 0 first: it stands for an unknown date, which has no next day.
std::uint32_t PlusDag(std::uint32_t datum)
{
    objDate d(datum);
    return d.AddDays(1);
}

} // namespace

// With given names "Johannes" and call name "Jan", forms 1 to 4 give "Johannes", "Jan", "Johannes
// (Jan)" and "Johannes". Form 1 stays empty when the given names are missing, where form 4 falls
// back on the call name. Another number gives an empty text.
QString Stamboom::VoornaamTekst(const PERSOON& persoon, int vorm) const
{
    const QString voornamen = Tekst(TekstBestand::Voornamen, persoon.Voornamen);
    const QString roepnaam = Tekst(TekstBestand::Voornamen, persoon.Roepnaam);
    switch (vorm) {
    case 1: return voornamen;
    case 2: return !roepnaam.isEmpty() ? roepnaam : voornamen;
    case 3:
        if (voornamen.isEmpty()) return roepnaam;
        if (roepnaam.isEmpty() || roepnaam == voornamen) return voornamen;
        return voornamen + QStringLiteral(" (") + roepnaam + QLatin1Char(')');
    case 4: return !voornamen.isEmpty() ? voornamen : roepnaam;
    default: return QString();
    }
}

QString Stamboom::PersoonRegel(const PERSOON& persoon, int vorm, bool achternaamEerst) const
{
    const QString voornaam = VoornaamTekst(persoon, vorm);
    const QString tussenvoegsel = Tekst(TekstBestand::Tussenvoegsel, persoon.Tussenvoegsel);
    QString achternaam;
    // Must be tested before the cast below, which would turn -1 into text number 4294967295.
    if (persoon.Achternaam == -1)
        achternaam = Privacy().TextToPublish; // the name of a person the filter hides
    else
        achternaam = Tekst(TekstBestand::Achternaam, static_cast<std::uint32_t>(persoon.Achternaam));

    return PersoonRegelTekst(voornaam, tussenvoegsel, achternaam, achternaamEerst);
}

// "Jan", "van" and "Dijk" become "Jan van Dijk", or "Dijk, Jan van" with the surname first. A
// separator is added only between parts that are present, so a lone surname stays bare.
QString PersoonRegelTekst(const QString& voornaam, const QString& tussenvoegsel, const QString& achternaam,
                          bool achternaamEerst)
{
    QString regel;
    if (const qsizetype lengte = voornaam.size() + tussenvoegsel.size() + achternaam.size(); lengte > 0)
        regel.reserve(lengte + 2);
    if (achternaamEerst) {
        regel += achternaam;
        if (!voornaam.isEmpty() || !tussenvoegsel.isEmpty()) {
            if (!achternaam.isEmpty()) regel += QStringLiteral(", ");
        }
        regel += voornaam;
        if (!voornaam.isEmpty() && !tussenvoegsel.isEmpty()) regel += QLatin1Char(' ');
        regel += tussenvoegsel;
        return regel;
    }
    regel += voornaam;
    if (!voornaam.isEmpty() && (!tussenvoegsel.isEmpty() || !achternaam.isEmpty())) regel += QLatin1Char(' ');
    regel += tussenvoegsel;
    if (!tussenvoegsel.isEmpty() && !achternaam.isEmpty() && !EindigtMetApostrof(tussenvoegsel))
        regel += QLatin1Char(' ');
    regel += achternaam;
    return regel;
}

// The entry is seen from the witness: AnderePersoon is the one whose event was witnessed. Answers
// 0 when that person, the record or the date is missing, which the caller takes as no evidence.
std::uint32_t Stamboom::GetuigenisDatum(const RELATIE_IDX& entry) const
{
    const std::optional<PERSOON_REC> hoofd = m_personen.Find(entry.AnderePersoon);
    if (!hoofd) return 0;
    const PERSOON& p = hoofd->Persoon;
    auto* self = const_cast<Stamboom*>(this);
    // These two types are reached by counting on from RelatieAlsGetuigeHuwelijk, so renumbering
    // the relation types breaks the tests below.
    const std::int16_t getuigeGeboorte = RelatieAlsGetuigeHuwelijk + 2;
    const std::int16_t getuigeOverlijden = RelatieAlsGetuigeHuwelijk + 3;
    if (entry.Type == getuigeGeboorte) {
        if (entry.Subsoort == 1) return p.DoopDatum;
        if (entry.Subsoort != 0) return 0;
        const GEBOORTE_IDX e = self->GeboorteIdx.Lookup(GEBOORTE_IDX{p.Nummer, 0});
        GEBOORTE record;
        // The entry counts only if it carries this person's number; otherwise its Record must not
        // be read.
        if (e.Persoon != p.Nummer || self->Geboortes.LeesRecordUitDataBestand(record, e.Record) != objDataFile::LeesOk)
            return 0;
        return record.AangifteDatum;
    }
    if (entry.Type == getuigeOverlijden) {
        if (entry.Subsoort == 1) return p.BegraafDatum;
        if (entry.Subsoort != 0) return 0;
        const OVERLIJDEN_IDX e = self->OverlijdenIdx.Lookup(OVERLIJDEN_IDX{p.Nummer, 0});
        OVERLIJDEN record;
        if (e.Persoon != p.Nummer ||
            self->Overlijdens.LeesRecordUitDataBestand(record, e.Record) != objDataFile::LeesOk)
            return 0;
        return record.AangifteDatum;
    }
    if (entry.Type == RelatieAlsGetuigeHuwelijk || entry.Type == RelatieAlsGetuigeHuwelijk + 1) {
        // The witness entry names one partner only; the partner entry with the same code supplies
        // the other, whom LeesHuwelijk needs too. Parent and child entries can carry that code as
        // well, hence the test on type.
        for (const RELATIE_IDX& r : RelatiesVan(p.Nummer)) {
            if (r.Type != RelatiePartner || r.RelatieCode != entry.RelatieCode) continue;
            if (!m_personen.Find(r.AnderePersoon)) return 0;
            HUWELIJK h;
            LeesHuwelijk(r.RelatieCode, r.Persoon, r.AnderePersoon, h, false);
            // Here a Subsoort other than 1 gives the civil date, whereas for birth and death a
            // value besides 0 and 1 gives 0.
            return entry.Subsoort == 1 ? h.KerkDatum : h.RelatieDatum;
        }
    }
    return 0;
}

// A living person yields today, or vandaag when it is given. For a deceased one the death date
// settles it, then the burial date; failing both, the latest date found among children, partners,
// facts and witnessed events is taken. The answer is 0 when none of these is dated.
std::uint32_t Stamboom::LaatsteLevensdatum(const PERSOON& persoon, std::uint32_t vandaag) const
{
    if (!persoon.Vlag(PersoonVlag::Overleden)) return vandaag != 0 ? vandaag : objDate::Today();
    if (persoon.OverlijdensDatum != 0) return persoon.OverlijdensDatum;
    if (persoon.BegraafDatum != 0) return persoon.BegraafDatum;

    std::uint32_t laatste = 0;
    const auto verhoog = [&laatste](std::uint32_t datum) {
        // The first known date is taken without comparing, since 0 in laatste means nothing found
        // yet.
        if (datum != 0 && (laatste == 0 || objDate::IsLater(objDate(datum), objDate(laatste)))) laatste = datum;
    };
    const std::vector<RELATIE_IDX> entries = RelatiesVan(persoon.Nummer);
    // Children and partners in the person's own order, with unfiltered copies.
    const auto lijstVan = [&](std::int16_t type) {
        PERSOON_RELATIE lijst;
        for (const RELATIE_IDX& r : entries) {
            if (r.Type != type) continue;
            const std::optional<PERSOON_REC> ander = m_personen.Find(r.AnderePersoon);
            if (!ander) continue;
            PEREL perel;
            perel.Relatie = r;
            perel.Persoon = *ander;
            if (type == RelatiePartner) {
                HUWELIJK h;
                LeesHuwelijk(r.RelatieCode, r.Persoon, r.AnderePersoon, h, false);
                // The relation's own data come from its record, not from the index entry; the
                // RelatieDatum used further on depends on this step.
                perel.NeemRelatieOver(h);
            }
            lijst.push_back(std::move(perel));
        }
        return lijst;
    };

    PERSOON_RELATIE kinderen = lijstVan(RelatieKind);
    SorteerRelaties(kinderen, persoon.Vlag(PersoonVlag::EigenVolgordeKinderen));
    if (!kinderen.empty()) {
        // Only the last child in the sorted order is consulted. If it has neither a birth nor a
        // baptism date, earlier children are not tried.
        const PERSOON& kind = kinderen.back().Persoon.Persoon;
        const std::uint32_t geboren = kind.GeboorteDatum != 0 ? kind.GeboorteDatum : kind.DoopDatum;
        if (geboren != 0) {
            objDate d(geboren);
            if (persoon.Geslacht == GeslachtMan) {
                // A father lived at least until the conception, nine months before.
                d.PreviousYear();
                // A year back and 91 days on is 274 days before the birth: a child born on 1
                // October 1900 puts the father at 31 December 1899. For other parents the birth
                // date itself stands.
                d.AddDays(91);
            }
            verhoog(d.Value());
        }
    }
    PERSOON_RELATIE partners = lijstVan(RelatiePartner);
    SorteerRelaties(partners, persoon.Vlag(PersoonVlag::EigenVolgordePartners));
    // As with the children, only the last partner counts, dated or not.
    if (!partners.empty() && partners.back().RelatieDatum != 0) verhoog(PlusDag(partners.back().RelatieDatum));
    // Every fact is weighed, its begin and end separately, so one with a begin date alone still
    // counts.
    for (const FEIT& feit : FeitenOngefilterd(persoon.Nummer, LinkSoortPersoon)) {
        if (feit.BeginDatum != 0) verhoog(PlusDag(feit.BeginDatum));
        if (feit.EindDatum != 0) verhoog(PlusDag(feit.EindDatum));
    }
    for (const RELATIE_IDX& r : entries) {
        // The range test relies on the witness types being numbered consecutively. A type inside
        // it that GetuigenisDatum does not handle yields 0 and adds nothing.
        if (r.Type < RelatieAlsGetuigeHuwelijk || r.Type > RelatieAlsGetuigeBegrafenis) continue;
        if (const std::uint32_t datum = GetuigenisDatum(r)) verhoog(PlusDag(datum));
    }
    return laatste;
}
