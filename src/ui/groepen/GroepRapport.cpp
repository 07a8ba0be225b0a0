/*
 * Builds the HTML by appending to one string: both pages write a title row, then a GroepRegel row
 * and a DefinitieBlok per group, and PersonenOverzicht adds a sentence for the operation and the
 * rows of persons. The helpers return whole table rows, so they fit only inside the table that the
 * page functions open and close. Fixed wording is translated first and escaped after, so the
 * lookup sees the plain Dutch text.
 */
#include "ui/groepen/GroepRapport.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "groups/ConditieTekst.h"
#include "store/JoinFile.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"

namespace GroepRapport {

namespace {

QString GroepNaam(Stamboom& boom, const GROEP& groep)
{
    return boom.TekstVan(stwf::GroepTekst, groep.Naam());
}

// The opening goes in unescaped and must open both the row and the cell, because this function
// closes them. It may only be fixed markup, never user data.
QString GroepRegel(Stamboom& boom, const GROEP& groep, const QString& opening)
{
    return opening + HtmlEscape(GroepNaam(boom, groep)) + QStringLiteral(" (") +
           QString::number(boom.AantalGroepsleden(groep.Nummer())) +
           QStringLiteral(")</td></tr>");
}

} // namespace

QString DefinitieBlok(Stamboom& boom, std::uint32_t groep)
{
    std::vector<Conditie<char16_t>> condities;
    boom.GetCondities(groep, condities);
    if (condities.empty()) return {};
    QString html = QStringLiteral("<tr><td valign=\"top\">") + HtmlEscape(Vertaal(QStringLiteral("selectie"))) +
                   QStringLiteral(":</td><td align=\"left\">");
    int i = 0;
    for (const Conditie<char16_t>& conditie : condities) {
        // Counts conditions without a person too, so a printed number is the place in the stored
        // order: if only the second of two has a reference person, it shows as 2.
        ++i;
        if (conditie.Persoon() != 0) {
            // The reference person as the calling thread may see it.
            const PERSOON_REC persoon = boom.GeefPersoon(conditie.Persoon());
            // Number 0 means no person came back; number and label are then left out, but the
            // condition text still follows.
            if (persoon.Persoon.Nummer != 0) {
                if (condities.size() > 1) html += QString::number(i) + QStringLiteral(".&nbsp;");
                html += HtmlEscape(boom.PersoonLabel(persoon, false)) + QStringLiteral(": ");
            }
        }
        html += HtmlEscape(ConditieTekst(conditie)) + QStringLiteral("</br >");
    }
    html += QStringLiteral("</br ></td></tr>");
    return html;
}

QString GroepenOverzicht(Stamboom& boom, const std::vector<GROEP>& groepen)
{
    QString html = QStringLiteral("<table><tr><td colspan=\"2\"><b>") +
                   HtmlEscape(Vertaal(QStringLiteral("Groepen"))) + QStringLiteral("</b></td></tr>");
    for (const GROEP& groep : groepen) {
        html += GroepRegel(boom, groep, QStringLiteral("<tr><td colspan=\"2\" bgcolor=\"#F0F0F0\">"));
        html += DefinitieBlok(boom, groep.Nummer());
    }
    html += QStringLiteral("</table>");
    return html;
}

QString PersonenOverzicht(Stamboom& boom, const PersonenKeuze& keuze, const std::function<void()>& stap)
{
    QString html = QStringLiteral("<table><tr><td colspan = \"2\"><b>") +
                   HtmlEscape(Vertaal(keuze.eenGroep ? QStringLiteral("Groep") : QStringLiteral("Groepen"))) +
                   QStringLiteral("</b></td></tr>");
    for (const GROEP& groep : keuze.gekozen) {
        html += GroepRegel(boom, groep, QStringLiteral("<tr><td  bgcolor=\"#F0F0F0\" colspan=\"2\">"));
        html += DefinitieBlok(boom, groep.Nummer());
    }
    html += QStringLiteral("<tr><td colspan=\"2\"><br /><i>");
    QString zin;
    // With several groups each button has its own sentence. With one group only the union and the
    // complement have one; the other buttons leave zin empty and the row is written without text.
    if (keuze.meerdere) {
        switch (keuze.knop) {
        case Knop::Vereniging: zin = QStringLiteral("Alle personen in bovenstaande groepen:"); break;
        case Knop::PreciesEen:
            zin = QStringLiteral("Personen die slechts in \u00e9\u00e9n van de bovenstaande groepen voorkomen:");
            break;
        case Knop::Doorsnede: zin = QStringLiteral("Personen die in elk van de bovenstaande groepen voorkomen:"); break;
        case Knop::Complement:
            zin = QStringLiteral("Personen die in geen van de bovenstaande groepen voorkomen:");
            break;
        case Knop::Geen: break;
        }
    } else if (keuze.knop == Knop::Vereniging) {
        zin = QStringLiteral("Alle personen:");
    } else if (keuze.knop == Knop::Complement) {
        zin = QStringLiteral("Personen die niet in de bovenstaand groep voorkomen:");
    }
    if (!zin.isEmpty()) html += HtmlEscape(Vertaal(zin));
    html += QStringLiteral("</i></td></tr>");
    for (const std::uint32_t nummer : keuze.personen) {
        if (nummer == 0) continue;
        // Read again under the answer to the privacy question: the list's own
        // record, decided on this thread; one it hides is left out.
        std::optional<PERSOON_REC> eigen = boom.Personenlijst().Find(nummer);
        // A number no longer in the list yields no record and is passed over without a row.
        if (eigen) {
            PERSOON_REC persoon = *eigen;
            if (boom.MagPubliceren(persoon, true) != 0)
                html += QStringLiteral("<tr><td colspan=\"2\">") + HtmlEscape(boom.PersoonLabel(persoon, true)) +
                        QStringLiteral("</td></tr>");
        }
        // Runs for hidden and unfound persons too, so progress follows the numbers handled, not
        // the rows written; only a number 0 skips it.
        if (stap) stap();
    }
    html += QStringLiteral("</table>");
    return html;
}

} // namespace GroepRapport
