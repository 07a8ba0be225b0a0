/*
 * Makes a summary of one person and their nearest relatives. SamenvattingRegels reads the tree
 * once and returns a flat list of rows, and SamenvattingTekst and SamenvattingHtml each turn that
 * list into output without needing the tree. Content and order are therefore decided in one place.
 * Each row has a kind, and the two writers look only at that kind and the text.
 */
#include "ui/personenlijst/Samenvatting.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "dates/objDate.h"
#include "person/Woorden.h"
#include "tree/Stamboom.h"

#include <QStringList>

#include <iterator>

namespace {

QString Kop(const char* woord)
{
    return Vertaal(QString::fromLatin1(woord)) + u':';
}

// "<label>:", then the date and the place, each after a blank, when there.
QString Gebeurtenis(const Stamboom& boom, const QString& label, std::uint32_t datum, std::uint32_t plaats)
{
    // A number 0 means that the date or place is absent. With only a place the result is "<label>:
    // <place>", without a double blank.
    QString tekst = label + u':';
    if (datum != 0) tekst += u' ' + objDate(datum).Text();
    if (plaats != 0) tekst += u' ' + boom.Tekst(TekstBestand::Plaats, plaats);
    return tekst;
}

// The value is an index into the table: 0 gives "crematie", 4 "onbekend". From 5 on the label is
// empty, so nothing is read past the end.
QString BegraafLabel(std::uint8_t wijze)
{
    static const char* const kLabels[] = {"crematie", "begrafenis", "tbs", "vermist", "onbekend"};
    return wijze < std::size(kLabels) ? Vertaal(QString::fromLatin1(kLabels[wijze])) : QString();
}

// The qualifier of the link between the relative and the person ("[adoptie] "),
// empty for a biological link and for the person itself.
QString Kwalificatie(const Stamboom& boom, const PERSOON_REC& verwant, const PERSOON_REC& persoon,
                     std::int16_t modus)
{
    return boom.RelatieOmschrijving(verwant, persoon, modus, QString(), false, false);
}

// One entry gives the singular heading, any other number the plural. The callers skip empty lists.
void Sectie(std::vector<Regel>& regels, const char* enkel, const char* meer, std::size_t aantal)
{
    regels.push_back({Kop(aantal == 1 ? enkel : meer), Regel::Kop, 0, 0, 0});
}

// The row carries the number and sex of the relative, not those of the person being summarised.
Regel VerwantRegel(const PEREL& verwant, const QString& tekst)
{
    return {tekst, Regel::Verwant, static_cast<std::int32_t>(verwant.Relatie.Zekerheid),
            verwant.Persoon.Persoon.Geslacht, verwant.Persoon.Persoon.Nummer};
}

} // namespace

// The order is fixed: name, events, partners, children, parents, then the family from the parents'
// relations.
std::vector<Regel> SamenvattingRegels(const Stamboom& boom, std::uint32_t nummer, QString* naam)
{
    std::vector<Regel> regels;
    const PERSOON_REC rec = boom.GeefPersoon(nummer);
    const PERSOON& p = rec.Persoon;
    // An unknown person gives an empty list, and naam is left untouched.
    if (p.Nummer == 0) return regels;

    regels.push_back({Kop("Persoon"), Regel::Kop, 0, 0, 0});
    QString naamTekst = boom.PersoonRegel(rec, false);
    if (p.Code != 0) naamTekst += QStringLiteral(" [") + boom.Tekst(TekstBestand::Code, p.Code) + u']';
    // The caller gets the same text as the name row, the code in brackets included. The pointer
    // may be null.
    if (naam) *naam = naamTekst;
    regels.push_back({naamTekst, Regel::Persoon, 0, p.Geslacht, p.Nummer});

    const auto gebeurtenis = [&](const QString& label, std::uint32_t datum, std::uint32_t plaats) {
        // An event without date and place gets no row, so no bare label appears.
        if (datum == 0 && plaats == 0) return;
        regels.push_back({Gebeurtenis(boom, label, datum, plaats), Regel::Persoon, 0, 255, p.Nummer});
    };
    gebeurtenis(Vertaal(QStringLiteral("geboorte")), p.GeboorteDatum, p.GeboortePlaats);
    gebeurtenis(Vertaal(QStringLiteral("doop")), p.DoopDatum, p.DoopPlaats);
    gebeurtenis(Vertaal(QStringLiteral("overlijden")), p.OverlijdensDatum, p.OverlijdensPlaats);
    gebeurtenis(BegraafLabel(p.Begraafwijze), p.BegraafDatum, p.BegraafPlaats);

    PERSOON_RELATIE partners, kinderen, ouders, gezin;
    // The person's own flags decide whether partners and children come in a custom order.
    boom.GetRelaties(nummer, RelatiePartner, p.Vlag(PersoonVlag::EigenVolgordePartners), partners);
    boom.GetRelaties(nummer, RelatieKind, p.Vlag(PersoonVlag::EigenVolgordeKinderen), kinderen);

    if (!partners.empty()) {
        regels.push_back({{}, Regel::Streep, 0, 0, 0});
        Sectie(regels, "Relatie", "Relaties", partners.size());
        for (const PEREL& partner : partners) {
            // Each part brings its own trailing blank, so absent dates leave no gap: "<form>
            // <date> tot <end> met <name>" shrinks to "<form> met <name>".
            QString tekst = RelatieVormNaam(partner, false, false).toLower() + u' ';
            if (partner.RelatieDatum != 0) tekst += objDate(partner.RelatieDatum).Text() + u' ';
            if (partner.EindDatum != 0)
                tekst += Vertaal(QStringLiteral("tot")) + u' ' + objDate(partner.EindDatum).Text() + u' ';
            tekst += Vertaal(QStringLiteral("met")) + u' ' + boom.PersoonLabel(partner.Persoon, false);
            regels.push_back(VerwantRegel(partner, tekst));
        }
    }
    if (!kinderen.empty()) {
        regels.push_back({{}, Regel::Streep, 0, 0, 0});
        Sectie(regels, "Kind", "Kinderen", kinderen.size());
        for (const PEREL& kind : kinderen)
            regels.push_back(VerwantRegel(kind, Kwalificatie(boom, kind.Persoon, rec, RelatieKind) +
                                                    boom.PersoonLabel(kind.Persoon, false)));
    }

    boom.GetRelaties(nummer, RelatieOuder, false, ouders);
    // Works from the parents just read, so it has to follow that call.
    boom.KinderenVanRelatiesGesorteerd(ouders, gezin, false);
    // The double line appears once, before whichever of the two sections comes first.
    if (!ouders.empty() || !gezin.empty()) regels.push_back({{}, Regel::Dubbel, 0, 0, 0});
    if (!ouders.empty()) {
        regels.push_back({Kop("Ouders"), Regel::Kop, 0, 0, 0});
        for (const PEREL& ouder : ouders)
            regels.push_back(VerwantRegel(ouder, Kwalificatie(boom, ouder.Persoon, rec, RelatieOuder) +
                                                     boom.PersoonLabel(ouder.Persoon, false)));
    }
    if (!gezin.empty()) {
        // Without parents the double line already separates this section.
        if (!ouders.empty()) regels.push_back({{}, Regel::Streep, 0, 0, 0});
        regels.push_back({Kop("Gezin"), Regel::Kop, 0, 0, 0});
        for (const PEREL& lid : gezin)
            regels.push_back(VerwantRegel(lid, Kwalificatie(boom, lid.Persoon, rec, 6) +
                                                   boom.PersoonLabel(lid.Persoon, false)));
    }
    return regels;
}

// Each row becomes one line and both separators an empty one. Heading, name, separator, heading
// gives "Persoon:", the name, an empty line and the next heading, with no line break at the end.
QString SamenvattingTekst(const std::vector<Regel>& regels)
{
    QStringList lijnen;
    for (const Regel& r : regels)
        lijnen.append(r.soort == Regel::Streep || r.soort == Regel::Dubbel ? QString() : r.tekst);
    return lijnen.join(u'\n');
}

// All text is escaped, so a "<" in a name stays a character and the only markup is what is added
// here. Unlike the plain text, the last row also ends with a break.
QString SamenvattingHtml(const std::vector<Regel>& regels)
{
    QString html;
    for (const Regel& r : regels) {
        switch (r.soort) {
        case Regel::Kop:
            html += QStringLiteral("<b>") + HtmlEscape(r.tekst) + QStringLiteral("</b><br />");
            break;
        case Regel::Streep:
        case Regel::Dubbel:
            html += QStringLiteral("<br />");
            break;
        default:
            html += HtmlEscape(r.tekst) + QStringLiteral("<br />");
            break;
        }
    }
    return html;
}
