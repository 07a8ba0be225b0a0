// The label of a person, the line naming the principal of a witnessed event and
// its date, and the export tests of relation entries.

#include "tree/PersoonLabel.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "person/Leeftijd.h"
#include "person/Privacy.h"

namespace {

// Qualifier sign, "-" for a date before Christ, the year.
QString JaarDeel(std::uint32_t datum)
{
    // The parts follow each other without spaces: with an empty qualifier, a date before Christ
    // whose Year() is 44 gives "-44".
    const objDate d(datum);
    return d.QualifierText() + (d.IsBC() ? QStringLiteral("-") : QString()) + QString::number(d.Year());
}

QString VormLetter(std::int32_t vorm)
{
    // The form is the index into this table, so the range test must come before the lookup. Form 0
    // gives "x" and form 5 gives "o", both before translation. Form 4 and values outside 0 to 5
    // give an empty text, and in the label the year then follows without a letter.
    static const char* const kLetters[] = {"x", "g", "s", "r", "", "o"};
    if (vorm < 0 || vorm > 5 || vorm == 4) return {};
    return Vertaal(QString::fromLatin1(kLetters[vorm]));
}

} // namespace

QString Stamboom::PersoonRegel(const PERSOON_REC& persoon, bool achternaamEerst) const
{
    // Form 4: the first names, else the call name.
    return PersoonRegel(persoon.Persoon, 4, achternaamEerst);
}

// Appends to the name line, in this order, the age, the years of birth and death, and a bracketed
// part with the relations and the number of children; a part with nothing to show is left out. The
// relations come in ready made, so the caller must fetch them first. With an age text "70" a full
// label reads "Jan, 70, 1850-1920 (x1875-1900, 3k) ".
QString PersoonLabelTekst(QString uit, const PERSOON& p, std::span<const LabelPartner> partners,
                          std::int32_t kinderen)
{
    // Room for what follows the name, so that the label grows in one step.
    uit.reserve(uit.size() + 48 + 16 * qsizetype(partners.size()));
    // The age at death, or today for a living person.
    const QString leeftijd = LeeftijdTekstPersoon(p);
    if (!leeftijd.isEmpty()) uit += QStringLiteral(", ") + leeftijd;

    // Years of birth and death.
    const bool levenloos = p.Vlag(PersoonVlag::Levenloos);
    // Optional texts, because set but empty differs from not set: a death date without a year
    // leaves overlijden set and empty, and a birth in 1850 then shows as "1850-".
    std::optional<QString> geboorte, overlijden;
    if (levenloos) {
        std::uint32_t datum = 0;
        // The first date that is filled counts, in the order of this list: with no birth or
        // baptism date, the year of death is shown.
        for (std::uint32_t d : {p.GeboorteDatum, p.DoopDatum, p.OverlijdensDatum, p.BegraafDatum})
            if (datum == 0) datum = d;
        geboorte = (datum != 0 ? JaarDeel(datum) + QLatin1Char(' ') : QString()) +
                   Vertaal(QStringLiteral("levenloos"));
    } else {
        // A year taken from the baptism is marked with "~": baptised in 1801 without a birth date
        // gives "~1801".
        if (p.GeboorteDatum != 0 || p.DoopDatum != 0)
            geboorte = p.GeboorteDatum != 0 ? JaarDeel(p.GeboorteDatum)
                                            : QStringLiteral("~") + JaarDeel(p.DoopDatum);
        // The sign tells where the year comes from: none for a death date, "[]" for a burial date
        // alone, as in "[]1820", and "?" when only the flag says that the person died.
        if (p.OverlijdensDatum != 0 || p.BegraafDatum != 0 || p.Vlag(PersoonVlag::Overleden)) {
            QString deel;
            if (p.OverlijdensDatum == 0 && p.BegraafDatum != 0)
                deel = QStringLiteral("[]");
            else if (p.OverlijdensDatum == 0 && p.BegraafDatum == 0)
                deel = QStringLiteral("?");
            const std::uint32_t datum = p.OverlijdensDatum != 0 ? p.OverlijdensDatum : p.BegraafDatum;
            if (datum != 0 && objDate(datum).Year() != 0) deel += JaarDeel(datum);
            overlijden = deel;
        }
    }
    if (geboorte || overlijden) {
        uit += QStringLiteral(", ");
        // A prefix is needed only when one of the two stands alone; with both, the dash shows
        // which is which. A stillborn person gets none, since the text already says it.
        if (geboorte && !overlijden && !levenloos)
            uit += Vertaal(QStringLiteral("geb.")) + QLatin1Char(' ');
        else if (overlijden && !geboorte)
            uit += Vertaal(QStringLiteral("ovl.")) + QLatin1Char(' ');
        if (geboorte) uit += *geboorte;
        if (geboorte && overlijden) uit += QLatin1Char('-');
        if (overlijden) uit += *overlijden;
    }

    // Partner relations and children: " (a, b, 2k) ".
    bool eerste = true;
    // Must be called before each part is added. The first call opens the bracket, later ones write
    // a comma, and eerste tells at the end whether there is a bracket to close.
    const auto deel = [&] {
        uit += eerste ? QLatin1String(" (") : QLatin1String(", ");
        eerste = false;
    };
    for (const LabelPartner& r : partners) {
        deel();
        uit += VormLetter(r.Relatievorm);
        // An unknown start still takes a place: form 1 without a date gives "g?" before
        // translation.
        if (r.RelatieDatum != 0)
            uit += JaarDeel(r.RelatieDatum);
        else
            uit += QLatin1Char('?');
        if (r.EindDatum != 0) {
            uit += QLatin1Char('-');
            uit += JaarDeel(r.EindDatum);
        }
    }
    if (kinderen != 0) {
        deel();
        uit += QString::number(kinderen);
        uit += Vertaal(QStringLiteral("k"));
    }
    if (!eerste) uit += QLatin1String(") ");
    return uit;
}

// Gathers what PersoonLabelTekst needs: the name line, the partner relations and the number of
// children. Person number 0 gives an empty label. The flag for an own partner order goes along to
// GetRelaties.
QString Stamboom::PersoonLabel(const PERSOON_REC& persoon, bool achternaamEerst) const
{
    const PERSOON& p = persoon.Persoon;
    if (p.Nummer == 0) return {};
    PERSOON_RELATIE partners;
    GetRelaties(p.Nummer, RelatiePartner, p.Vlag(PersoonVlag::EigenVolgordePartners), partners);
    std::vector<LabelPartner> delen;
    delen.reserve(partners.size());
    for (const PEREL& r : partners)
        delen.push_back({r.Relatievorm, r.RelatieDatum, r.EindDatum});
    return PersoonLabelTekst(PersoonRegel(persoon, achternaamEerst), p, delen, AantalKinderen(p.Nummer));
}

namespace {

// The principal's relation of the code, with the partner, when both are there.
struct Relatie
{
    bool gevonden = false;
    PEREL perel;
    PERSOON_REC partner;
    HUWELIJK huwelijk;
};

} // namespace

// Finds the date belonging to the event by kind and subkind; 0 stands for no date, and PersoonHtml
// then leaves the date out. Only kinds 13 and 14 use the code, to pick one of the principal's
// partner relations.
std::uint32_t Stamboom::GebeurtenisDatum(const PERSOON_REC& hoofd, std::int16_t soort, std::int32_t subsoort,
                                         std::uint32_t code) const
{
    const std::uint32_t nummer = hoofd.Persoon.Nummer;
    if (nummer == 0) return 0;
    if (soort == 15 && subsoort == 0) {
        GEBOORTE g;
        LeesGeboorte(nummer, g);
        return g.AangifteDatum;
    }
    if (soort == 15 && subsoort == 1) return hoofd.Persoon.DoopDatum;
    if (soort == 16 && subsoort == 0) {
        OVERLIJDEN o;
        LeesOverlijden(nummer, o);
        return o.AangifteDatum;
    }
    if (soort == 16 && subsoort == 1) return hoofd.Persoon.BegraafDatum;
    if (soort == 13 || soort == 14) {
        PERSOON_RELATIE partners;
        GetRelaties(nummer, RelatiePartner, hoofd.Persoon.Vlag(PersoonVlag::EigenVolgordePartners), partners);
        for (const PEREL& r : partners) {
            if (r.Relatie.RelatieCode != code) continue;
            const PERSOON_REC partner = GeefPersoon(r.Relatie.AnderePersoon);
            // The code has been found, so there is no point in looking further: without the
            // partner there is no date.
            if (partner.Persoon.Nummer == 0) return 0;
            if (subsoort != 1) return r.RelatieDatum;
            HUWELIJK h;
            LeesHuwelijk(code, nummer, partner.Persoon.Nummer, h, true);
            return h.KerkDatum;
        }
    }
    return 0;
}

// Builds HTML: the names are escaped here and the colour tags are not, so the result must not be
// escaped again. Each PersoonKleurTag is closed by a "</FONT>" directly after its name.
QString Stamboom::PersoonHtml(const PERSOON_REC& hoofd, std::int16_t soort, std::int32_t subsoort,
                              std::uint32_t code) const
{
    const std::uint32_t nummer = hoofd.Persoon.Nummer;
    if (nummer == 0) return Vertaal(QStringLiteral("Onbekend"));
    QString uit = PersoonKleurTag(hoofd) + HtmlEscape(PersoonRegel(hoofd, false)) + QStringLiteral("</FONT>");
    if (soort == 13 || soort == 14) {
        PERSOON_RELATIE partners;
        GetRelaties(nummer, RelatiePartner, hoofd.Persoon.Vlag(PersoonVlag::EigenVolgordePartners), partners);
        for (const PEREL& r : partners) {
            if (r.Relatie.RelatieCode != code) continue;
            const PERSOON_REC partner = GeefPersoon(r.Relatie.AnderePersoon);
            // Leaves the loop and not the method, so the principal's name is still returned.
            // GebeurtenisDatum makes the same search and gives 0 here.
            if (partner.Persoon.Nummer == 0) break;
            uit += QLatin1Char(' ') + Vertaal(QStringLiteral("en")) + QLatin1Char(' ') + PersoonKleurTag(partner) +
                   HtmlEscape(PersoonRegel(partner, false)) + QStringLiteral("</FONT>");
            break;
        }
    }
    const std::uint32_t datum = GebeurtenisDatum(hoofd, soort, subsoort, code);
    if (datum != 0) uit += QStringLiteral(", ") + objDate(datum).HtmlText();
    return uit;
}

bool Stamboom::RelatieZichtbaar(const PEREL& relatie) const
{
    const auto zichtbaar = [this](std::uint32_t persoon) {
        if (!m_personen.Bevat(persoon)) return false;
        PERSOON_REC r = GeefPersoon(persoon);
        return r.Persoon.Nummer != 0 && MagTonen(r, false);
    };
    const std::uint32_t ander = relatie.Relatie.AnderePersoon;
    if (!zichtbaar(ander)) return false;
    // For other types the other person alone decides. For 13 and 14 that person's partner in the
    // relation with the same code must be visible too, and a code that is not found hides the
    // entry.
    if (relatie.Relatie.Type != 13 && relatie.Relatie.Type != 14) return true;
    PERSOON_RELATIE partners;
    GetRelaties(ander, RelatiePartner, false, partners);
    for (const PEREL& r : partners)
        if (r.Relatie.RelatieCode == relatie.Relatie.RelatieCode) return zichtbaar(r.Relatie.AnderePersoon);
    return false;
}
