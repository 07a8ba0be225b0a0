// The overview of a person list: the selected rows, in the list's display
// order, with the columns the list shows, as an HTML page in the preview.
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "person/Perel.h"
#include "person/PersoonRec.h"
#include "platform/StwError.h"
#include "tree/Stamboom.h"
#include "ui/ModaleVoortgang.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TdlgQuestion.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/rapporten/RapportIntern.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Datum and Tijd return text that is already escaped, so callers append it straight into markup
// and must not escape it again.
QString Datum(std::uint32_t datum)
{
    return HtmlEscape(objDate(datum).Text().trimmed());
}

QString Tijd(std::uint32_t tijd)
{
    return HtmlEscape(objTime(tijd).Text(2));
}

// The headings of the overview, by column id (6 and 9 have none).
QString Kop(int id)
{
    // The place in the array is the column id, so a new column needs its heading at the matching
    // index. A list shorter than Kolommen would still compile and leave null pointers at the end,
    // which fromLatin1 turns into empty headings.
    static const std::array<const char*, TcmpPersonenlijst::Kolommen> koppen = {
        "tv", "Achternaam", "Voornaam", "Roepnaam", "Geboren/gedoopt", "Plaats geboren/gedoopt", "",
        "Overleden/begraven", "Plaats overleden/begraven", "", "Uitzoeken", "M/V", "Code", "", "Gewijzigd",
        "Intern#", "Relatie", "Generatie", "Match"};
    if (id < 0 || id >= TcmpPersonenlijst::Kolommen) return {};
    const QString kop = QString::fromLatin1(koppen[static_cast<std::size_t>(id)]);
    return kop.isEmpty() ? kop : Vertaal(kop);
}

} // namespace

// Walks the display positions and maps each to its column id, so the result follows the screen and
// not the id order. An order that starts 2, 1, 0 with width 0 for column 1 gives 2, 0.
std::vector<int> TcmpPersonenlijst::OverzichtKolommen() const
{
    std::vector<int> ids;
    for (int positie = 0; positie < Kolommen; ++positie) {
        const int id = KolomVolgorde[positie];
        // The range test must come before KolomBreedte[id], which a stray id would index out of
        // bounds. Width 0 counts as hidden, and the symbols column is left out at whatever width.
        if (id < 0 || id >= Kolommen || id == KolSymbolen || KolomBreedte[id] == 0) continue;
        ids.push_back(id);
    }
    return ids;
}

// Gives the cell as finished HTML: text from the tree is escaped here, the fixed signs and tags
// are not, and SchrijfOverzicht inserts the result as it is. The fields come from the record
// passed in, so a reduction the caller made to it shows in the cell. An id without a case gives an
// empty cell.
QString TcmpPersonenlijst::OverzichtCel(int id, const PERSOON_REC& p) const
{
    if (!HuidigeStamboom) return {};
    const Stamboom& boom = *HuidigeStamboom;
    const PERSOON& r = p.Persoon;
    // Number 0 means that no text is set and skips the lookup in the tree.
    const auto tekst = [&](TekstBestand bestand, std::uint32_t nummer) {
        return nummer == 0 ? QString() : HtmlEscape(boom.Tekst(bestand, nummer));
    };
    switch (id) {
    case KolTussenvoegsel:
        return tekst(TekstBestand::Tussenvoegsel, r.Tussenvoegsel);
    case KolAchternaam: {
        // The number is signed here, so zero and negative values are kept out before the cast
        // would make a large index of them.
        const QString achternaam =
            r.Achternaam > 0 ? boom.Tekst(TekstBestand::Achternaam, static_cast<std::uint32_t>(r.Achternaam)) : QString();
        // The prefix is put before the surname only while its own column is hidden; otherwise it
        // would appear twice in the row.
        if (KolomBreedte[KolTussenvoegsel] != 0 || r.Tussenvoegsel == 0) return HtmlEscape(achternaam);
        const QString voorvoegsel = boom.Tekst(TekstBestand::Tussenvoegsel, r.Tussenvoegsel);
        // Two characters ending in an apostrophe join without a space: "d'" and "Ancona" give
        // "d'Ancona". "van" gets the space, and so does "'t", which ends in a letter.
        const bool apostrof = voorvoegsel.size() == 2 && voorvoegsel.endsWith(QLatin1Char('\''));
        return HtmlEscape(voorvoegsel + (apostrof ? QString() : QStringLiteral(" ")) + achternaam);
    }
    case KolVoornaam:
        return tekst(TekstBestand::Voornamen, r.Voornamen);
    case KolRoepnaam:
        return tekst(TekstBestand::Voornamen, r.Roepnaam);
    case KolGeboren: {
        QString uit = QStringLiteral("<nobr>");
        // Birth goes before baptism, and the sign tells which of the two is shown. The tilde is an
        // HTML entity, so it has to stay outside the escaping.
        if (r.GeboorteDatum != 0)
            uit += QStringLiteral("*") + Datum(r.GeboorteDatum);
        else if (r.DoopDatum != 0)
            uit += QStringLiteral("&tilde;") + Datum(r.DoopDatum);
        return uit + QStringLiteral("</nobr>");
    }
    case KolGeboorteplaats:
        // The place is chosen apart from the date: someone with a birth date but only a baptism
        // place gets the star in one column and the tilde in the other.
        if (r.GeboortePlaats != 0) return QStringLiteral("*") + tekst(TekstBestand::Plaats, r.GeboortePlaats);
        if (r.DoopPlaats != 0) return QStringLiteral("&tilde;") + tekst(TekstBestand::Plaats, r.DoopPlaats);
        return {};
    case KolOverleden: {
        QString uit = QStringLiteral("<nobr>");
        if (r.OverlijdensDatum != 0)
            uit += QStringLiteral("+") + Datum(r.OverlijdensDatum);
        else if (r.BegraafDatum != 0)
            uit += QStringLiteral("[]") + Datum(r.BegraafDatum);
        return uit + QStringLiteral("</nobr>");
    }
    case KolOverlijdensplaats:
        if (r.OverlijdensPlaats != 0) return QStringLiteral("+") + tekst(TekstBestand::Plaats, r.OverlijdensPlaats);
        if (r.BegraafPlaats != 0) return QStringLiteral("[]") + tekst(TekstBestand::Plaats, r.BegraafPlaats);
        return {};
    case KolUitzoeken: {
        QString uit;
        const std::array<std::pair<const char*, PersoonVlag>, 4> letters = {
            std::pair{"G", PersoonVlag::OnderzoekGeboorte}, std::pair{"R", PersoonVlag::OnderzoekRelaties},
            std::pair{"K", PersoonVlag::OnderzoekKinderen}, std::pair{"O", PersoonVlag::OnderzoekOverlijden}};
        // Each set flag adds its own letter, while the three further flags share one mark: birth,
        // children and Onderzoek2 give "GK!" if the translation keeps the letters.
        for (const auto& [letter, vlag] : letters)
            if (r.Vlag(vlag)) uit += HtmlEscape(Vertaal(QString::fromLatin1(letter)));
        if (r.Vlag(PersoonVlag::Onderzoek1) || r.Vlag(PersoonVlag::Onderzoek2) || r.Vlag(PersoonVlag::Onderzoek3))
            uit += QStringLiteral("!");
        return uit;
    }
    case KolGeslacht:
        if (r.Geslacht == GeslachtOnbekend) return QStringLiteral("?");
        return HtmlEscape(Vertaal(r.Geslacht == GeslachtMan ? QStringLiteral("Man") : QStringLiteral("Vrouw")));
    case KolCode:
        return tekst(TekstBestand::Code, r.Code);
    case KolGewijzigd: {
        QString uit = QStringLiteral("<nobr>");
        // Without a change date the creation date and time are shown, and the bracketed mark tells
        // the two cases apart.
        if (r.WijzigDatum != 0) {
            uit += Datum(r.WijzigDatum) + QStringLiteral(" ") + Tijd(r.WijzigTijd);
        } else {
            uit += Datum(r.AanmaakDatum) + QStringLiteral(" ") + Tijd(r.AanmaakTijd);
            uit += HtmlEscape(Vertaal(r.Herkomst == 1 ? QStringLiteral("[NA]") : QStringLiteral("[NG]")));
        }
        return uit + QStringLiteral("</nobr>");
    }
    case KolIntern:
        // The default locale groups the digits: 12345 reads 12.345 under a Dutch one.
        return QLocale().toString(static_cast<qulonglong>(r.Nummer));
    case KolRelatie: {
        PERSOON_RELATIE relaties;
        boom.GetRelaties(r.Nummer, RelatiePartner, r.Vlag(PersoonVlag::EigenVolgordePartners), relaties);
        QString uit;
        for (const PEREL& rel : relaties) {
            if (rel.RelatieDatum != 0) uit += Datum(rel.RelatieDatum);
            uit += QStringLiteral(" ") + HtmlEscape(boom.PersoonLabel(rel.Persoon, false)) + QStringLiteral("<br />");
        }
        return uit;
    }
    case KolGeneratie:
        return HtmlEscape(boom.GeneratieIndicator(r.Nummer, false));
    case KolMatch:
        // A count of 0 leaves the cell empty instead of showing a zero.
        if (nsStirwen::OnlineState.load() != 3 && r.Vlag(PersoonVlag::OnlineGezocht) && r.AantalMatches != 0)
            return QString::number(r.AantalMatches);
        return {};
    default:
        return {};
    }
}

// Returns false when there is no tree or when stap asks to stop; the page may then be half written
// and the caller must not finish it. An empty stap means that the run cannot be stopped.
bool TcmpPersonenlijst::SchrijfOverzicht(RapportIntern& pagina, const std::function<bool(int, int)>& stap) const
{
    if (!HuidigeStamboom) return false;
    const Stamboom& boom = *HuidigeStamboom;
    const objPersonenLijst& lijst = boom.Personenlijst();
    // Taken once, so that the headings and all the rows use the same columns in the same order.
    const std::vector<int> kolommen = OverzichtKolommen();
    pagina.AppendHtml(QStringLiteral("<p><b>"));
    pagina.AppendText(Vertaal(QStringLiteral("Personenlijst")) + QStringLiteral(" ") + boom.Naam());
    pagina.AppendHtml(QStringLiteral("</b></p>\n<table><tr>"));
    for (const int id : kolommen)
        pagina.AppendHtml(QStringLiteral("<td><i>") + HtmlEscape(Kop(id)) + QStringLiteral("</i></td>"));
    pagina.AppendHtml(QStringLiteral("</tr>\n"));
    // The cap leaves room for the loop below: r can reach aantal + 1, which still fits an int.
    const auto aantal = static_cast<int>(std::min<std::uint32_t>(lijst.SortedCount(), INT32_MAX - 1));
    QString rij;
    // Only the selected rows are read: ranges of grid rows, row r at display position r - 1.
    for (const auto& [eerste, laatste] : Grid->SelectedRowRanges()) {
        // Row 0 of the grid is no person, hence the start at 1. With 5 persons a range 0 to 2
        // reads positions 0 and 1, and a range 4 to 9 stops after row 5.
        for (int r = std::max(eerste, 1); r <= laatste && r - 1 < aantal; ++r) {
            // Progress is the row's place in the whole list, not among the selected rows: a
            // selection that begins at row 50 of 100 starts halfway.
            if (stap && !stap(r, aantal)) return false;
            const std::uint32_t nummer = lijst.SortedAt(static_cast<std::uint32_t>(r - 1));
            // The list's own record decided under this thread's answer: a person the
            // filter hides gets no row, one it reduces shows reduced.
            std::optional<PERSOON_REC> eigen = lijst.Find(nummer);
            if (!eigen) continue;
            PERSOON_REC persoon = *eigen;
            // This must come before the cells are built, because they read the same copy that the
            // check was given.
            if (boom.MagPubliceren(persoon, true) == 0 || persoon.Persoon.Nummer == 0) continue;
            rij = QStringLiteral("<tr>");
            for (const int id : kolommen)
                rij += QStringLiteral("<td>") + OverzichtCel(id, persoon) + QStringLiteral("</td>");
            rij += QStringLiteral("</tr>\n");
            pagina.AppendHtml(rij);
        }
    }
    pagina.AppendHtml(QStringLiteral("</table>"));
    return true;
}

void TcmpPersonenlijst::ButLijstClick()
{
    if (KiesModus || !HuidigeStamboom) return;
    // The answer holds for this thread while the page is made, whatever way the
    // command ends; afterwards the thread's entry is back as it was.
    nsStirwen::PrivacyScope privacy(false);
    // Answer 1 ends the command before a page is made. The question comes after the scope is set
    // up, so the scope's end also covers this way out.
    if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1) return;
    RapportIntern pagina(Vertaal(QStringLiteral("Personenlijst")), RapportIntern::kVensterSoort);
    // The page goes to its file as it is written: all rows of a large tree fit.
    try {
        pagina.Stroom();
    } catch (const StwError& fout) {
        ShowError(fout.Message());
        return;
    }
    {
        // The inner block closes the progress window before Finish runs; the step function refers
        // to that window and must not outlive it.
        ModaleVoortgang voortgang(window(), Vertaal(QStringLiteral("Personenlijst")), QString());
        if (!SchrijfOverzicht(pagina, [&voortgang](int positie, int aantal) { return voortgang.Stap(positie, aantal); }))
            return;
    }
    pagina.Finish();
}
