/*
 * Builds the text of one grid cell per call from the data handed in, and keeps nothing between
 * calls. The three cell functions share one course: row 0 gives a translated header, a row outside
 * the data gives an empty text, and otherwise column 0 gives the code or age and the other columns
 * the person. Texts are escaped one by one as they are joined, while tags and icons go in as they
 * are.
 */
#include "personmodel/VerwantenCellen.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "kinship/AncestorList.h"
#include "kinship/Verwanten.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"

namespace {

QString Kop(const char* tekst)
{
    // Translated before it is escaped, so that the lookup sees the plain text.
    return QStringLiteral("<FONT>") + HtmlEscape(Vertaal(QString::fromUtf8(tekst))) + QStringLiteral("</FONT>");
}

QString Icoon(std::int64_t n)
{
    return QStringLiteral("<IMG src=\"idx:") + QString::number(n) + QStringLiteral("\">");
}

bool Zekerheid()
{
    // Read again for each cell, so a changed preference shows as soon as the cells are asked for
    // again.
    return nsStirwenSettings::PreferencesScreenMain.ShowReliability;
}

} // namespace

QString VerwantWoord(const PERSOON_REC& verwant)
{
    return verwant.VerwantschapTekst(false, nsStirwenSettings::PreferencesScreenMain.ShowRelationshipWithoutDescription, 1)
        .trimmed();
}

QString VerwantenCel(const Stamboom& boom, const objVerwantenLijst& lijst, int kolom, int rij)
{
    if (rij == 0) return kolom == 0 ? Kop("Primaire KinCode") : Kop("Persoon");
    if (rij < 1 || rij > lijst.Count()) return {};
    const PERSOON_REC& v = lijst.Persoon(rij - 1);
    if (kolom == 0) {
        QString uit = Zekerheid() ? Icoon(v.Zekerheid()) : QString();
        return uit + QStringLiteral("<FONT>") + HtmlEscape(v.CodeA().Notation()) + QStringLiteral("  ") +
               HtmlEscape(v.CodeB().Notation()) + QStringLiteral("</FONT>");
    }
    QString uit = boom.PersoonKleurTag(v);
    const QString woord = VerwantWoord(v);
    // The word was trimmed, so a wording of blanks alone counts as empty and leaves no loose space
    // before the name.
    if (!woord.isEmpty()) uit += HtmlEscape(woord) + u' ';
    return uit + HtmlEscape(boom.PersoonLabel(v, false)) + boom.PersoonIconen(v.Persoon.Nummer, false) +
           QStringLiteral("</FONT>");
}

QString VoorouderlijnCel(const Stamboom& boom, const kinship::AscentList* lijn, int kolom, int rij)
{
    if (rij == 0) return kolom == 0 ? Kop("Kwartier") : Kop("Persoon");
    if (!lijn || rij < 1 || std::size_t(rij) > lijn->Count()) return {};
    // The line is shown from its end back to its start: with 5 entries, row 1 reads index 4 and
    // row 5 reads index 0.
    const std::size_t i = lijn->Count() - std::size_t(rij);
    const QString begin = rij == 1 ? QStringLiteral("<b>") : QString();
    const QString einde = rij == 1 ? QStringLiteral("</b></FONT>") : QStringLiteral("</FONT>");
    if (kolom == 0) {
        QString uit = begin;
        if (Zekerheid()) uit += Icoon(i == 0 ? 13 : std::int64_t(lijn->Uncertainty(i)));
        return uit + QStringLiteral("<FONT>") + QString::number(lijn->Code(i)) + einde;
    }
    const std::uint32_t nummer = lijn->PersonAt(i);
    const PERSOON_REC p = boom.GeefPersoon(nummer);
    QString uit = begin + boom.PersoonKleurTag(p);
    // Without a person number or a found record the cell keeps its tags but has no name.
    if (nummer != 0 && p.Persoon.Nummer != 0)
        uit += HtmlEscape(boom.PersoonLabel(p, false)) + boom.PersoonIconen(nummer, false);
    return uit + einde;
}

QString LevensloopCel(const Stamboom& boom, const std::vector<Levensloop>& regels, int kolom, int rij)
{
    if (rij == 0) return kolom == 0 ? Kop("Leeftijd") : Kop("Persoon");
    if (rij < 1 || std::size_t(rij) > regels.size()) return {};
    const Levensloop& r = regels[std::size_t(rij) - 1];
    if (kolom == 0) return HtmlEncodeText(r.Leeftijd) + u' ';
    QString uit = Zekerheid() ? Icoon(r.Zekerheid) : QString();
    // The record is fetched for its colour tag; the wording, person line and event come ready-made
    // from the life-course line.
    const PERSOON_REC p = boom.GeefPersoon(static_cast<std::uint32_t>(r.Nummer));
    uit += boom.PersoonKleurTag(p) + HtmlEscape(r.Verwantschap);
    if (!r.Verwantschap.isEmpty()) uit += u' ';
    uit += HtmlEscape(r.PersoonRegel) + u' ' + HtmlEscape(r.Gebeurtenis) +
           boom.PersoonIconen(static_cast<std::uint32_t>(r.Nummer), false) + QStringLiteral("</FONT>");
    return uit;
}
