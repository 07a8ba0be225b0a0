// The overview pages of the kinship window: the total overview of every kin
// code, the detail overview of one code with its two ascent lines side by side,
// and the vocabulary of kinship words. Every person label and every text goes
// through HtmlEscape; the markup is the program's own.

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "kinship/AncestorList.h"
#include "kinship/DescriptionList.h"
#include "kinship/Relation.h"
#include "platform/VclTypes.h"
#include "tree/Stamboom.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/rapporten/RapportIntern.h"
#include "ui/verwantschap/TfrmVerwantschap.h"

namespace {

// Translates first and escapes the result, so a translation holding & or < can't break the table.
// Callers append the result as it stands; escaping it again would show entities as text.
QString T(const char* tekst)
{
    return HtmlEscape(Vertaal(QString::fromUtf8(tekst)));
}

// The key of (A, B) on the vocabulary page: A, and for B above 1 "." and B,
// with a leading zero below 10.
QString Sleutel(std::uint64_t a, std::uint64_t b)
{
    // (4, 1) gives "4", (4, 5) gives "4.05" and (4, 12) gives "4.12". The zero keeps two digits
    // after the point for every b from 2 to 99.
    QString sleutel = QString::number(a);
    if (b > 1) sleutel += (b < 10 ? QStringLiteral(".0") : QStringLiteral(".")) + QString::number(b);
    return sleutel;
}

} // namespace

// Opens an outer bordered table with one cell and an inner table inside it, and leaves both open.
// RapportTotaal or RapportDetail must follow on the same string to add rows and, through
// RapportVoet, the closing tags. All three return without output under the same condition, so no
// half page arises.
void TfrmVerwantschap::RapportKop(QString& pagina, bool totaal, int index) const
{
    if (!m_relatie || !m_relatie->HasKinship()) return;
    const bool detail = !totaal;
    // The total overview describes code 0. An index out of range is pulled to the nearest code:
    // with 3 codes, 7 becomes 2. std::clamp needs at least one code here, as its upper bound would
    // otherwise lie below 0.
    const auto code =
        static_cast<std::size_t>(totaal ? 0 : std::clamp<int>(index, 0, int(m_relatie->Count()) - 1));
    // The detail page pads its rows with two empty cells, giving four per row.
    const QString rijEinde =
        detail ? QStringLiteral("</td><td></td><td></td></tr>") : QStringLiteral("</td></tr>");
    const QString open = QStringLiteral("<tr><td valign=\"top\">");
    const QString midden = QStringLiteral("</td><td valign=\"top\">");
    // 1.
    pagina += QStringLiteral("<style type=text/css>");
    pagina += QStringLiteral(".rand { border: 1px; border-style: solid; border-color: #000000;}");
    pagina += QStringLiteral("</style>");
    pagina += QStringLiteral("<table class=\"rand\" cellpadding =\"10\"><tr><td>");
    pagina += QStringLiteral("<table cellspacing=\"3\">");
    // 2.
    pagina += QStringLiteral("<tr><th colspan=\"") + QStringLiteral("2") +
              QStringLiteral("\" valign=\"top\" align=\"left\"><b><h2>") + T("Verwantschap") +
              QStringLiteral(" (") +
              (detail && m_relatie->Count() > 1 ? T("detailoverzicht") : T("totaaloverzicht")) +
              QStringLiteral(")") + QStringLiteral("</h2></b>") + QStringLiteral("</th></tr>");
    // 3.
    pagina += open + T("Proband") + T(":") + midden + HtmlEscape(Label(m_persoonLinks)) + rijEinde;
    // 4.
    const PERSOON_REC verwant = m_boom ? m_boom->GeefPersoon(m_persoonRechts) : PERSOON_REC();
    // Sex 0 takes the feminine form, in line with the (V) rows of RapportOmschrijvingen. Without a
    // tree a default record decides.
    pagina += open + (verwant.Persoon.Geslacht == 0 ? T("Verwante") : T("Verwant")) + QStringLiteral(":") +
              midden + HtmlEscape(Label(m_persoonRechts)) + rijEinde;
    // 5.
    const QString omschrijving = m_relatie->Description(code, 2);
    if (!omschrijving.isEmpty())
        pagina +=
            open + T("Omschrijving") + QStringLiteral(":") + midden + HtmlEscape(omschrijving) + rijEinde;
    // 6.
    if (detail)
        pagina += open + T("Kincode") + QStringLiteral(":") + midden +
                  HtmlEscape(m_relatie->KinCodeText(code, false)) +
                  QStringLiteral("</td><td></td><td></td></tr>");
    // 7.
    pagina += open + T("Graad") + T(":") + midden;
    // Both codes are ancestor numbers: a counts from the left person, b from the right one. If
    // either is 0 the cell stays empty, but the row is still closed below.
    const std::uint64_t a = m_relatie->KinCodeAt(code);
    const std::uint64_t b = m_relatie->KinCodeBAt(code);
    if (a != 0 && b != 0) {
        pagina += QString::number(Generatie(a) + Generatie(b));
        // The split into two generation counts is shown only when neither person is the common
        // ancestor. A code of 1 is the person himself, so the sum alone then says it all.
        if (a > 1 && b > 1)
            pagina += QStringLiteral(" (") + QString::number(Generatie(a)) + QStringLiteral(" + ") +
                      QString::number(Generatie(b)) + QStringLiteral(")");
    }
    pagina += rijEinde;
    // 8.
    pagina += open + T("Consanguïniteit") + T(":") + midden;
    // With several codes the detail page gives the share of this code and then the whole: a share
    // of 0.25 in a coefficient of 0.5 reads "25% (totaal 50%)". In the other cases only the whole
    // is printed.
    if (detail && m_relatie->Count() > 1)
        pagina += Procent(m_relatie->CoefficientAt(code)) + QStringLiteral("% (") + T("totaal") + u' ' +
                  Procent(m_relatie->Coefficient()) + QStringLiteral("%)");
    else
        pagina += Procent(m_relatie->Coefficient()) + u'%';
    pagina += rijEinde;
    // 9.
    if (detail) {
        const QString kop = QStringLiteral("<td bgcolor=\"#F0F0F0\">");
        // Ends the inner table of the head and starts a new one for the ascent lines, with a
        // number and a person column for each side. The nesting depth stays the same, so
        // RapportVoet closes either page alike.
        pagina += QStringLiteral("</table><table cellspacing=\"1\">");
        pagina += QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>");
        pagina += QStringLiteral("<tr>") + kop + T("Kwartier") + QStringLiteral("</td>") + kop +
                  T("Persoon") + QStringLiteral("</td>") + kop + T("Kwartier") + QStringLiteral("</td>") +
                  kop + T("Persoon") + QStringLiteral("</td></tr>");
    }
}

void TfrmVerwantschap::RapportTotaal(QString& pagina) const
{
    if (!m_relatie || !m_relatie->HasKinship()) return;
    const std::size_t aantal = m_relatie->Count();
    // 1. Both partners of a couple make the primary part together.
    std::size_t primair = 1;
    // Only the first two codes are compared. Codes (2, 2) and (3, 3), the father and mother of
    // full siblings, differ by one on both sides and give 2; (2, 2) followed by (4, 4) leaves it
    // at 1.
    if (aantal > 1 && m_relatie->KinCodeAt(1) == m_relatie->KinCodeAt(0) + 1 &&
        m_relatie->KinCodeBAt(1) == m_relatie->KinCodeBAt(0) + 1)
        primair = 2;
    // 2.
    const QString leeg = QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td></tr>");
    pagina += leeg;
    pagina += QStringLiteral("<tr><td bgcolor=\"#F0F0F0\">Kincode</td><td bgcolor=\"#F0F0F0\">") +
              T("Persoon") + QStringLiteral("</td></tr>");
    pagina += QStringLiteral("<tr><td valign=\"top\"><i>") + T("Primair") +
              QStringLiteral(":</i></td><td></td></tr>");
    // 3.
    for (std::size_t i = 0; i < aantal; ++i) {
        // The heading comes just before the first row past the primary part. If the primary part
        // covers every code, i never reaches this value and the heading is left out.
        if (i == primair)
            pagina += leeg + QStringLiteral("<tr><td valign=\"top\"><i>") + T("Secundair") +
                      QStringLiteral(":</i></td><td></td></tr>");
        pagina += QStringLiteral("<tr><td valign=\"top\">");
        if (m_relatie->FullBloodAt(i)) pagina += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
        if (m_relatie->UncertainAt(i) != 0) pagina += QStringLiteral("?&nbsp;");
        pagina += HtmlEscape(m_relatie->KinCodeText(i, false)) + QStringLiteral("</td><td valign=\"top\">");
        const std::uint32_t voorouder = m_relatie->AncestorAt(i);
        // An ancestor that the tree can't find leaves the cell empty; the row keeps its two
        // columns.
        if (m_boom && m_boom->ZoekPersoonRec(voorouder)) pagina += HtmlEscape(Label(voorouder));
        pagina += QStringLiteral("</td></tr>");
    }
    // 4.
    RapportVoet(pagina);
}

void TfrmVerwantschap::RapportDetail(QString& pagina, int index) const
{
    if (!m_relatie || !m_relatie->HasKinship()) return;
    const auto code = static_cast<std::size_t>(std::clamp<int>(index, 0, int(m_relatie->Count()) - 1));
    // The lines are built afresh from the given index instead of taken from m_lijnLinks and
    // m_lijnRechts, so the page doesn't depend on what the grids hold.
    const kinship::AscentList links(m_boom, m_persoonLinks, m_relatie->KinCodeAt(code));
    const kinship::AscentList rechts(m_boom, m_persoonRechts, m_relatie->KinCodeBAt(code));
    // The cells of entry i from the ancestor (row 0) down to the line's end.
    const auto cellen = [this](const kinship::AscentList& lijn, std::size_t i, const QString& open) {
        // The shorter line is filled up with two empty cells, which keeps the right line in its
        // own columns. This test must precede the subtraction below, where an unsigned value would
        // wrap around.
        if (i >= lijn.Count()) return QStringLiteral("<td></td><td></td>");
        // The list runs from the line's end up to the ancestor, the page the other way: with 4
        // entries, i = 0 reads entry 3 and i = 3 reads entry 0.
        const std::size_t n = lijn.Count() - 1 - i;
        QString cel = open;
        if (lijn.Uncertainty(n) != 0) cel += QStringLiteral("?&nbsp;");
        // The closing b tag belongs to the one at the end of the open argument, so each caller's
        // opening text must end with it.
        cel += QString::number(lijn.Code(n)) + QStringLiteral("</b>&nbsp;</td><td valign=\"top\">");
        const QString label = HtmlEscape(Label(lijn.PersonAt(n)));
        cel += i == 0 ? QStringLiteral("<b>") + label + QStringLiteral("</b>") : label;
        return cel + QStringLiteral("</td>");
    };
    // Runs to the length of the longer line: 4 entries on the left and 3 on the right make four
    // rows, the last with empty cells on the right.
    for (std::size_t i = 0; i < links.Count() || i < rechts.Count(); ++i)
        pagina += QStringLiteral("<tr>") +
                  cellen(links, i, QStringLiteral("<td align=\"right\" valign=\"top\">&nbsp;<b>")) +
                  cellen(rechts, i, QStringLiteral("<td align=\"right\" valign=\"top\">&nbsp;&nbsp;<b>")) +
                  QStringLiteral("</tr>");
    RapportVoet(pagina);
}

// Closes what RapportKop opened: first the inner table, then, after a closing row, the outer one.
// It must run once per page, as the last step.
void TfrmVerwantschap::RapportVoet(QString& pagina)
{
    // The notation is named as plain text: no link leaves the page.
    pagina += QStringLiteral("</table><tr colspan=\"2\"><td><small><br /><br />");
    pagina += T("De verwantschapnotatie is gebaseerd op het") + QStringLiteral(" Knot System");
    pagina += QStringLiteral("<br />");
    pagina += QStringLiteral("</small></td></tr></table>");
}

// Needs no persons or relation, since it walks the word list itself. It opens and closes its own
// table, so RapportKop and RapportVoet play no part.
void TfrmVerwantschap::RapportOmschrijvingen(QString& pagina)
{
    const kinship::DescriptionList& woorden = kinship::DescriptionList::Instance();
    const QString leeg = QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td></tr>");
    // 1.
    pagina += QStringLiteral(
        "<table><tr><td bgcolor=\"#F0F0F0\">KinCode</td><td bgcolor=\"#F0F0F0\">Beschrijving</td></tr>");
    pagina += leeg;
    // 2. The direct ancestors.
    for (std::uint64_t a = 1; a <= 31; ++a)
        pagina += QStringLiteral("<tr><td align=\"left\">") + QString::number(a) +
                  QStringLiteral("&nbsp;&nbsp;&nbsp;") + QStringLiteral("</td><td>") +
                  HtmlEscape(woorden.RelationNameWithPath(a, 1, 0, true, 1)) + QStringLiteral("</td></tr>");
    pagina += leeg;
    // 3. Every pair with a wording; for a couple of ancestors also the full-blood rows.
    struct Sekse
    {
        std::uint8_t sekse;
        const char* teken;
    };
    static constexpr Sekse seksen[] = {{2, " (M/V)"}, {1, " (M)"}, {0, " (V)"}};
    for (std::uint64_t a = 1; a <= 31; ++a)
        for (std::uint64_t b = 1; b <= 15; ++b) {
            // Leaves out a pair only when a is 16 or more and b is 8 or more: (15, 15) and (31, 7)
            // stay, (16, 8) goes.
            if (!(a < 16 || b < 8)) continue;
            // One probe, for sex 0 without full blood, decides for the whole pair: an empty
            // wording also drops the other sexes, the full-blood rows and the blank row.
            if (woorden.RelationNameWithPath(a, b, 0, false, 1).isEmpty()) continue;
            for (const Sekse& s : seksen)
                pagina += QStringLiteral("<tr><td align=\"left\">") + Sleutel(a, b) +
                          QString::fromLatin1(s.teken) + QStringLiteral("&nbsp;</td><td>") +
                          HtmlEscape(woorden.RelationNameWithPath(a, b, s.sekse, false, 1)) +
                          QStringLiteral("</td></tr>");
            // An even a stands for the first of two partners, a and a + 1. For (4, 2) the key cell
            // shows both codes, "4.02" and "5.03", and the wording is asked for with full blood.
            if (a % 2 == 0 && a != 1 && b != 1)
                for (const Sekse& s : seksen)
                    pagina += QStringLiteral("<tr><td align=\"left\">") + Sleutel(a, b) +
                              QStringLiteral("&nbsp;&nbsp;") + Sleutel(a + 1, b + 1) +
                              QString::fromLatin1(s.teken) + QStringLiteral("&nbsp;</td><td>") +
                              HtmlEscape(woorden.RelationNameWithPath(a, b, s.sekse, true, 1)) +
                              QStringLiteral("</td></tr>");
            pagina += leeg;
        }
    // 4.
    pagina += QStringLiteral("</table>");
}

void TfrmVerwantschap::butUitvoerClick()
{
    // The vocabulary holds no person data, so this branch comes before the kinship check and the
    // privacy question and also works with no relation computed.
    if ((CurrentShiftState() & ssShift) != 0) {
        QString html;
        RapportOmschrijvingen(html);
        RapportIntern pagina(Vertaal(QStringLiteral("Verwantschap")), RapportIntern::kVensterSoort);
        pagina.AppendHtml(html);
        pagina.Finish(this);
        return;
    }
    if (!m_boom || !m_relatie || !m_relatie->HasKinship()) return;
    // The answer holds for this thread while the page is made; the earlier entry
    // comes back on every way out, a Cancel included.
    nsStirwen::PrivacyScope privacy(false);
    // The question must come after the scope is set up and before the first label is made, because
    // the page is built under its answer. Answer 1 leaves without a page.
    if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1) return;
    QString html;
    if (m_totaal) {
        RapportKop(html, true, 0);
        RapportTotaal(html);
    } else {
        // The head and the lines get the same index, so both describe the chosen code. The head
        // has to go first, because the rows land in the table it leaves open.
        RapportKop(html, false, m_gekozen);
        RapportDetail(html, m_gekozen);
    }
    RapportIntern pagina(Vertaal(QStringLiteral("Verwantschap")), RapportIntern::kVensterSoort);
    pagina.AppendHtml(html);
    pagina.Finish(this);
}
