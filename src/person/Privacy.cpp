/*
 * Decides whether a person copy may be shown and cuts it down when it may not. MagPubliceren
 * settles the case of a filter that is off; PrivacyRegels runs the numbered rules of Regels and
 * turns a failed read into a hidden person. The rules go from the person's own flags through dates
 * to estimates, and the first one that settles the matter returns. Each outcome leaves its reason
 * in the copy before any reduction, and PrivacyAfschermen then picks what survives.
 */
#include "person/Privacy.h"

#include "base/DeveloperLog.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/StwError.h"
#include "dates/objDate.h"
#include "person/Generaties.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// The signed year of a date; none when the date has no usable year.
std::optional<std::int32_t> JaarVan(std::uint32_t datum)
{
    // Date 0 means not filled in. A year of 0 is turned into none as well, so callers never
    // calculate with it.
    if (datum == 0) return std::nullopt;
    const std::int32_t jaar = objDate(datum).SignedYear();
    if (jaar == 0) return std::nullopt;
    return jaar;
}

// The order of the list is a preference, not a search for the earliest: a burial date counts only
// when the death date before it gives no year.
std::optional<std::int32_t> EersteJaar(std::initializer_list<std::uint32_t> datums)
{
    for (std::uint32_t d : datums)
        if (auto j = JaarVan(d)) return j;
    return std::nullopt;
}

// An empty list gives 0, which JaarVan in turn reads as no year.
std::uint32_t EnigeDatum(const std::vector<std::uint32_t>& datums)
{
    return datums.empty() ? 0 : datums.front();
}

// A reason of fixed pieces with the number of years between them; each piece
// translated on its own.
QString Reden(const char* voor, std::int32_t jaren, const char* na)
{
    // The number is added without spaces, so the pieces bring their own, as in " jaar geleden".
    return Vertaal(QString::fromUtf8(voor)) + QString::number(jaren) + Vertaal(QString::fromUtf8(na));
}

QString Reden(const char* tekst)
{
    return Vertaal(QString::fromUtf8(tekst));
}

} // namespace

// The limit is passed on to the count; rule 14 asks with 4 and needs to know only whether 4 is
// reached.
std::int32_t PersonenLijstBron::NageslachtGeneraties(std::uint32_t persoon, std::int32_t grens) const
{
    std::int32_t nageslacht = 0;
    GeneratiesType3(*this, persoon, grens, nageslacht);
    return nageslacht;
}

int PrivacyAfschermen(const PrivacyInstellingen& instellingen, PERSOON_REC& persoon)
{
    if (instellingen.PublishNothing) {
        // The whole record is replaced, so number, sex and reason go too. The mark is set after
        // the assignment, which would otherwise overwrite it.
        persoon = PERSOON_REC();
        persoon.MarkeerVerkleind();
        return 0;
    }
    if (!instellingen.PublishName && !instellingen.PublishText) {
        // No hiding choice on counts as the default choice: a hidden person is
        // never handed out whole. The reason stays, to say why the copy is empty.
        QString reden = std::move(persoon.PrivacyReden);
        persoon = PERSOON_REC();
        persoon.PrivacyReden = std::move(reden);
        persoon.MarkeerVerkleind();
        return 0;
    }

    // The old data is set aside because the next line overwrites the record. What follows is a
    // list of what is kept: a field of PERSOON not copied here stays out of the hidden copy.
    const PERSOON oud = persoon.Persoon;
    persoon = PERSOON_REC(oud.Nummer);
    PERSOON& p = persoon.Persoon;
    p.Geslacht = oud.Geslacht;
    p.ZetVlag(PersoonVlag::EigenVolgordePartners, oud.Vlag(PersoonVlag::EigenVolgordePartners));
    p.ZetVlag(PersoonVlag::EigenVolgordeKinderen, oud.Vlag(PersoonVlag::EigenVolgordeKinderen));
    // The dates move to separate fields while the ordinary ones stay blank. The choice tests for 0
    // only: a birth date that is filled in but has no usable year still goes before the baptism
    // date.
    p.VerborgenEersteDatum = oud.GeboorteDatum != 0 ? oud.GeboorteDatum : oud.DoopDatum;
    p.VerborgenLaatsteDatum = oud.OverlijdensDatum != 0 ? oud.OverlijdensDatum : oud.BegraafDatum;
    // With both PublishName and PublishText on, the name wins.
    if (instellingen.PublishName) {
        p.Achternaam = oud.Achternaam;
        p.Tussenvoegsel = oud.Tussenvoegsel;
        p.Voornamen = oud.Voornamen;
        p.Roepnaam = oud.Roepnaam;
        p.ZetVlag(PersoonVlag::NietPubliceren, oud.Vlag(PersoonVlag::NietPubliceren));
        p.ZetVlag(PersoonVlag::ToestemmingPublicatie, oud.Vlag(PersoonVlag::ToestemmingPublicatie));
    } else {
        p.Achternaam = -1; // the report writes TextToPublish in its place
    }
    persoon.MarkeerVerkleind();
    // 1 means that the reduced copy may be handed out, so a caller cannot take 1 as proof of a
    // complete record.
    return 1;
}

namespace {

// Rules 5 to 10 publish at once when enough years have passed, but only note a reason when they
// have not, so a later rule can still publish. Rule 11 hides on the noted reason; the estimates
// after it are reached only when nothing was noted.
int Regels(const PersonenLijstBron& bron, const PrivacyInstellingen& instellingen, PERSOON_REC& persoon,
           bool verbergen, std::int32_t huidigJaar)
{
    const PERSOON& p = persoon.Persoon;
    // Today's year only when a rule compares with it: the clock's local date
    // costs a look at the time zone.
    std::int32_t jaarNu = huidigJaar;
    // 0 stands for not yet known; the first call fills it in and the later rules then compare with
    // the same year.
    const auto nu = [&jaarNu] {
        if (jaarNu == 0) jaarNu = objDate(objDate::Today()).SignedYear();
        return jaarNu;
    };
    const auto publiceer = [&](QString reden) {
        persoon.PrivacyReden = std::move(reden);
        return 1;
    };
    // The reason goes in first because the reduction decides whether it survives. Without
    // verbergen the copy stays whole and the result is 0.
    const auto verberg = [&](QString reden) {
        persoon.PrivacyReden = std::move(reden);
        return verbergen ? PrivacyAfschermen(instellingen, persoon) : 0;
    };

    // 1. The thread does not apply the filter.
    if (!nsStirwen::PrivacyForCurrentThread()) return publiceer(Reden("Publiceren: geen controle op privacyfilter"));
    // Exclusion beats permission: with both flags on the person is hidden.
    const bool uitgesloten = p.Vlag(PersoonVlag::NietPubliceren);
    // 2, 3. The person's own permission or exclusion.
    if (p.Vlag(PersoonVlag::ToestemmingPublicatie) && !uitgesloten)
        return publiceer(Reden("Publiceren: toestemming tot publicatie verleend"));
    // An excluded person does not go through PrivacyAfschermen: even with PublishName on, nothing
    // of the record remains and the result is 0.
    if (uitgesloten) {
        persoon.PrivacyReden =
            Reden("Uitsluiten van publicatie: optie 'uitsluiten van publicatie' is aangevinkt");
        if (verbergen) {
            persoon = PERSOON_REC();
            persoon.MarkeerVerkleind();
        }
        return 0;
    }
    // 4.
    const std::int32_t naGeboorte = instellingen.YearsAfterBirth;
    if (naGeboorte == 0) return publiceer(Reden("Publiceren: geboorte is 0 jaar of langer geleden"));

    // Only the first reason is kept, so a recent death is named before a recent relation or birth.
    std::optional<QString> genoteerd;
    const auto noteer = [&](QString reden) {
        if (!genoteerd) genoteerd = std::move(reden);
    };
    const std::uint32_t nummer = p.Nummer;

    // 5, 6. Death.
    if (p.Vlag(PersoonVlag::Overleden)) {
        const std::int32_t naOverlijden = instellingen.YearsAfterDeath;
        if (naOverlijden == 0) return publiceer(Reden("Publiceren: persoon is overleden"));
        // The declaration is read from the source only when neither date of the person gives a
        // year. Without a year there either, a deceased person falls through to the next rules.
        std::optional<std::int32_t> jaar = EersteJaar({p.OverlijdensDatum, p.BegraafDatum});
        if (!jaar) jaar = JaarVan(EnigeDatum(bron.PrivacyDatums(nummer, PrivacyDatumSoort::OverlijdenAangifte)));
        if (jaar) {
            // Only years are compared: with a limit of 20, a death in 2004 is published from the
            // start of 2024, as 20 < 20 fails.
            if (nu() - *jaar < naOverlijden)
                noteer(Reden("Niet publiceren: (aangifte) overlijden is nog geen ", naOverlijden, " jaar geleden"));
            else
                return publiceer(
                    Reden("Publiceren: (aangifte) overlijden is ", naOverlijden, " jaar of langer geleden"));
        }
    }

    // 7 to 9. The last partner relation.
    const std::vector<std::uint32_t> relaties = bron.PrivacyDatums(nummer, PrivacyDatumSoort::PartnerRelaties);
    const std::int32_t naRelatie = instellingen.YearsAfterRelation;
    // A limit of 0 needs only a relation, even one without a usable year; a person without
    // relations goes on to the birth rule.
    if (naRelatie == 0 && !relaties.empty())
        return publiceer(Reden("Publiceren: laatste relatie is 0 jaar of langer geleden"));
    std::optional<std::int32_t> laatsteRelatie;
    // The latest year decides: relations of 1950 and 1980 count from 1980.
    for (std::uint32_t d : relaties)
        if (auto j = JaarVan(d)) laatsteRelatie = laatsteRelatie ? std::max(*laatsteRelatie, *j) : *j;
    if (laatsteRelatie) {
        if (nu() - *laatsteRelatie < naRelatie)
            noteer(Reden("Niet publiceren: laatste relatie is nog geen ", naRelatie, " jaar geleden"));
        else
            return publiceer(Reden("Publiceren: laatste relatie is ", naRelatie, " jaar of langer geleden"));
    }

    // 10. Birth.
    std::optional<std::int32_t> geboorte = EersteJaar({p.GeboorteDatum, p.DoopDatum});
    if (!geboorte) geboorte = JaarVan(EnigeDatum(bron.PrivacyDatums(nummer, PrivacyDatumSoort::GeboorteAangifte)));
    if (geboorte) {
        // A birth long enough ago overrides what was noted before. With limits of 100 and 20,
        // someone born in 1900 who died in 2015 is published in 2024: the death is 9 years ago,
        // but the birth 124.
        if (nu() - *geboorte < naGeboorte)
            noteer(Reden("Niet publiceren: (aangifte) geboorte is nog geen ", naGeboorte, " jaar geleden"));
        else
            return publiceer(Reden("Publiceren: (aangifte) geboorte is ", naGeboorte, " jaar of langer geleden"));
    }

    // 11.
    if (genoteerd) return verberg(*genoteerd);

    // 12. Estimate from the first fact with a year.
    for (std::uint32_t d : bron.PrivacyDatums(nummer, PrivacyDatumSoort::Feiten)) {
        const auto jaar = JaarVan(d);
        if (!jaar) continue;
        // Both outcomes return, so facts after the first with a year play no part, even older
        // ones.
        if (nu() - *jaar < naGeboorte)
            return verberg(Reden("Niet publiceren: geschatte (aangifte) geboorte op basis van een feit is nog geen ",
                                 naGeboorte, " jaar geleden"));
        return publiceer(Reden("Publiceren: geschatte (aangifte) geboorte op basis van een feit is ", naGeboorte,
                               " jaar of langer geleden"));
    }

    // 13. Estimate from the earliest witnessed event: born 18 years before it.
    std::optional<std::int32_t> getuigenis;
    for (std::uint32_t d : bron.PrivacyDatums(nummer, PrivacyDatumSoort::Getuigenissen))
        if (auto j = JaarVan(d)) getuigenis = getuigenis ? std::min(*getuigenis, *j) : *j;
    if (getuigenis) {
        // With a limit of 100 in 2024, a witnessed event of 1950 puts the birth in 1932, 92 years
        // ago, and hides; one of 1940 gives 102 years and publishes.
        if (nu() - (*getuigenis - 18) < naGeboorte)
            return verberg(Reden("Niet publiceren: geschatte geboorte (op basis van een getuigenis) is nog geen ",
                                 naGeboorte, " jaar geleden"));
        return publiceer(Reden("Publiceren: geschatte geboorte (op basis van een getuigenis) is ", naGeboorte,
                               " jaar of langer geleden"));
    }

    // 14. Four generations of descendants.
    const std::int32_t nageslacht = bron.NageslachtGeneraties(nummer, 4);
    if (nageslacht >= 4) return publiceer(Reden("Publiceren: nageslacht bestaat uit minstens 4 generaties"));
    // Knowing nothing usable about a person hides them.
    return verberg(Reden("Niet publiceren: geboorte-, relatie- en overlijdensdatum niet bekend"));
}

// A read of the filter that failed: the person is hidden, never published.
int LeesFout(const PrivacyInstellingen& instellingen, PERSOON_REC& persoon, bool verbergen, const QString& oorzaak)
{
    // The number is read here, before a reduction can empty the record.
    const QString tekst = QStringLiteral("persoon ") + QString::number(persoon.Persoon.Nummer) +
                          QStringLiteral(": [FOUT] ") + oorzaak + QStringLiteral(" (verborgen)");
    DeveloperLogLine(QStringLiteral("Stamboom::MagPubliceren"), tekst);
    StwLog::Log(QStringLiteral("Privacyfilter, ") + tekst);
    // The cause goes to the logs only; the copy gets a fixed reason.
    persoon.PrivacyReden = Reden("Niet publiceren: gegevens konden niet gelezen worden");
    return verbergen ? PrivacyAfschermen(instellingen, persoon) : 0;
}

} // namespace

// Does not look at instellingen.Active; that test lies with the caller.
int PrivacyRegels(const PersonenLijstBron& bron, const PrivacyInstellingen& instellingen, PERSOON_REC& persoon,
                  bool verbergen, std::int32_t huidigJaar)
{
    // The rules change the copy only at their end (reason, reduction), so a
    // failed read leaves the copy whole for hiding.
    try {
        return Regels(bron, instellingen, persoon, verbergen, huidigJaar);
    } catch (const StwError& fout) {
        return LeesFout(instellingen, persoon, verbergen, fout.Message());
    } catch (const std::exception& fout) {
        return LeesFout(instellingen, persoon, verbergen, QString::fromLocal8Bit(fout.what()));
    }
}

int MagPubliceren(const PersonenLijstBron& bron, PERSOON_REC& persoon, bool verbergen, std::int32_t huidigJaar)
{
    // One copy of the settings serves the whole decision.
    const PrivacyInstellingen instellingen = bron.Privacy();
    // With the filter off, the person's exclusion flag is not looked at either.
    if (!instellingen.Active) {
        persoon.PrivacyReden = Reden("Publiceren: privacyfilter staat uit");
        return 1;
    }
    return PrivacyRegels(bron, instellingen, persoon, verbergen, huidigJaar);
}
