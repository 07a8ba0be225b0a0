/*
 * Writes reports about the texts of a store as HTML pages: texts with the persons that use them,
 * texts with their sort-as texts, or the uses found by a search. Maak guards the order, asks the
 * privacy question where persons are named, and runs Schrijf under a modal progress window.
 * Schrijf turns the selection into positions once and hands them to the writer of the chosen kind.
 * Each writer reports progress through stap and answers false as soon as stap does, so that Maak
 * shows a page only when it is complete.
 */
#include "ui/checks/TekstRapporten.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "personmodel/PersoonRegels.h"
#include "platform/StwError.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/TekstenGebruik.h"
#include "ui/ModaleVoortgang.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TdlgQuestion.h"
#include "ui/checks/LabelVoorraad.h"
#include "ui/checks/TFrmString.h"
#include "ui/rapporten/RapportIntern.h"

#include <QWidget>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace TekstRapport {

namespace {

using Soort = TekstRapportOpdracht::Soort;

// From this many rows on, a page goes to its file while it is written.
constexpr int kStroomVanaf = 5000;

// A null gezocht leaves the second heading line out. An empty string still writes the line break,
// which happens for the found uses when no searched text is set.
void Kop(RapportIntern& pagina, const TekstRapportOpdracht& o, const QString* gezocht)
{
    pagina.AppendHtml(u"<p><b>");
    pagina.AppendText(o.titel + u' ' + o.boom->Naam());
    if (gezocht) {
        pagina.AppendHtml(u"<br />");
        pagina.AppendText(*gezocht);
    }
    pagina.AppendHtml(u"</b></p>\n");
}

// The text numbers and texts at the store positions.
struct Teksten
{
    // The three vectors run in parallel: index i in each belongs to posities[i]. Totaaloverzicht
    // relies on this when it pairs teksten[i] with gebruik[i].
    std::vector<std::uint32_t> nummers;
    std::vector<std::uint32_t> aliassen;
    std::vector<QString> teksten;
};
Teksten LeesTeksten(TxtFile<char16_t>& store, const std::vector<int>& posities)
{
    Teksten t;
    t.nummers.reserve(posities.size());
    t.aliassen.reserve(posities.size());
    t.teksten.reserve(posities.size());
    for (const int p : posities) {
        std::uint32_t id = 0, alias = 0;
        t.teksten.push_back(store.TextAndAliasBySortedPosition(static_cast<std::uint32_t>(p), id, alias));
        t.nummers.push_back(id);
        t.aliassen.push_back(alias);
    }
    return t;
}

// Works in bulk before it writes rows: read the texts, find all their uses, make the labels, order
// the labels, and only then build the table. Labels must be filled before they are ordered, and
// ordered before Rang is asked for. The slow steps come before the first row, so progress stays at
// 0 of aantal until then.
bool Totaaloverzicht(RapportIntern& pagina, const TekstRapportOpdracht& o, const std::vector<int>& posities,
                     const std::function<bool(int, int)>& stap)
{
    Stamboom& boom = *o.boom;
    Kop(pagina, o, nullptr);
    const int aantal = static_cast<int>(posities.size());
    if (stap && !stap(0, aantal)) return false;
    const Teksten t = LeesTeksten(*o.store, posities);
    // Every use of every selected text, in one pass over the holders.
    std::vector<std::vector<TekstGebruik>> gebruik;
    (void)ZoekGebruikVan(boom, TekstTabelVan(o.tabel).soort, t.nummers, gebruik);
    // Each person's label once, whatever the number of uses.
    LabelVoorraad labels;
    {
        // A person can occur here many times, once for each use. Uses without a person (number 0)
        // have no label to make and are dropped again when the rows are built.
        std::vector<std::uint32_t> personen;
        for (const auto& rijen : gebruik)
            for (const TekstGebruik& g : rijen)
                if (g.persoon != 0) personen.push_back(g.persoon);
        if (!labels.Vul(boom, std::move(personen), true, [&] { return !stap || stap(0, aantal); })) return false;
    }
    // The lines of a text go by label: the labels are ordered once.
    labels.Ordenen();
    const QString geenPersonen = Vertaal(QStringLiteral("[Geen personen]"));
    const QString grijs = QStringLiteral("<td bgcolor=\"#F0F0F0\">");
    pagina.AppendHtml(u"<table>\n");
    struct Regel
    {
        std::uint32_t persoon;
        std::uint32_t rang;
        // Borrowed from labels, not owned: the label store has to outlive the rows.
        const QString* label;
        std::int32_t veldcode;
    };
    std::vector<Regel> regels;
    // The field names, translated and escaped once per field code.
    std::unordered_map<std::int32_t, QString> veldNamen;
    // Gives back a reference into the map. That stays valid when later field codes are added,
    // because an unordered_map does not move its elements when it grows.
    const auto veldNaam = [&veldNamen](std::int32_t veldcode) -> const QString& {
        auto at = veldNamen.find(veldcode);
        if (at == veldNamen.end()) at = veldNamen.emplace(veldcode, HtmlEscape(TFrmString::VeldNaam(veldcode))).first;
        return at->second;
    };
    for (std::size_t i = 0; i < t.nummers.size(); ++i) {
        if (stap && !stap(static_cast<int>(i), aantal)) return false;
        pagina.AppendHtml(u"<tr>");
        pagina.AppendHtml(grijs);
        pagina.AppendText(t.teksten[i]);
        pagina.AppendHtml(u"</td>");
        pagina.AppendHtml(grijs);
        pagina.AppendHtml(u"&nbsp;</td></tr>\n");
        const std::vector<TekstGebruik>& rijen = gebruik[i];
        // The message is for a text without any use. A text whose uses all lack a person or a
        // label takes the other branch and gets no lines below its heading row.
        if (rijen.empty()) {
            pagina.AppendHtml(u"<tr><td>");
            pagina.AppendText(geenPersonen);
            pagina.AppendHtml(u"</td><td></td></tr>\n");
        } else {
            // The uses as the found-uses list orders them: by label.
            regels.clear();
            for (const TekstGebruik& g : rijen) {
                if (g.persoon == 0) continue;
                // No label means that the person is hidden or gone; the use is then left out, so
                // that not even a link with the number appears.
                const QString* label = labels.Van(g.persoon);
                if (!label) continue;
                regels.push_back({g.persoon, labels.Rang(label), label, g.veldcode});
            }
            // The sort is stable, so rows of equal rank keep the order in which the uses were
            // found. A person who uses the text in three fields gets three adjacent rows, with the
            // fields in that order.
            std::stable_sort(regels.begin(), regels.end(),
                             [](const Regel& a, const Regel& b) { return a.rang < b.rang; });
            for (const Regel& r : regels) {
                pagina.AppendHtml(u"<tr><td>");
                pagina.JumpLink(r.persoon);
                pagina.AppendHtml(u" ");
                pagina.AppendText(*r.label);
                pagina.AppendHtml(u"</td><td>");
                // The name was escaped when it entered the map, so it goes out as HTML; AppendText
                // would escape it a second time.
                pagina.AppendHtml(veldNaam(r.veldcode));
                pagina.AppendHtml(u"</td></tr>\n");
            }
        }
        pagina.AppendHtml(u"<tr><td>&nbsp;</td><td>&nbsp;</td></tr>\n");
    }
    pagina.AppendHtml(u"</table>\n");
    // The answer is ignored here: the page is already complete, so a stop at this point no longer
    // discards it.
    if (stap) stap(aantal, aantal);
    return true;
}

// Reads each text when its row is written, so a stop request is noticed between any two rows and
// memory use does not grow with a separate copy of the texts.
bool Overzicht(RapportIntern& pagina, const TekstRapportOpdracht& o, const std::vector<int>& posities,
               const std::function<bool(int, int)>& stap)
{
    Kop(pagina, o, nullptr);
    const int aantal = static_cast<int>(posities.size());
    pagina.AppendHtml(u"<table>\n<tr><td><i>");
    pagina.AppendText(Vertaal(QStringLiteral("Tekst")));
    pagina.AppendHtml(u"</i></td>");
    if (o.tweeKolommen) {
        pagina.AppendHtml(u"<td><i>");
        pagina.AppendText(Vertaal(QStringLiteral("Sorteren als")));
        pagina.AppendHtml(u"</i></td>");
    }
    pagina.AppendHtml(u"</tr>\n");
    for (int i = 0; i < aantal; ++i) {
        if (stap && !stap(i, aantal)) return false;
        const int p = posities[static_cast<std::size_t>(i)];
        std::uint32_t id = 0, alias = 0;
        const QString tekst = o.store->TextAndAliasBySortedPosition(static_cast<std::uint32_t>(p), id, alias);
        pagina.AppendHtml(u"<tr><td>");
        pagina.AppendText(tekst);
        pagina.AppendHtml(u"</td>");
        if (o.tweeKolommen) {
            // Alias 0 means that the text has no sort-as text. The empty cell is still written to
            // keep two cells in each row. Otherwise alias is a text number, not a position, and is
            // looked up with Tekst.
            if (alias == 0) {
                pagina.AppendHtml(u"<td></td>");
            } else {
                pagina.AppendHtml(u"<td>");
                pagina.AppendText(o.store->Tekst(alias));
                pagina.AppendHtml(u"</td>");
            }
        }
        pagina.AppendHtml(u"</tr>\n");
    }
    pagina.AppendHtml(u"</table>\n");
    if (stap) stap(aantal, aantal);
    return true;
}

// The positions index the list of found uses here, not the store; the store only supplies the
// searched text for the heading. Rows keep the order of the list.
bool Gevonden(RapportIntern& pagina, const TekstRapportOpdracht& o, const std::vector<int>& posities,
              const std::function<bool(int, int)>& stap)
{
    const QString gezocht = o.gezochteTekst != 0 ? o.store->Tekst(o.gezochteTekst) : QString();
    Kop(pagina, o, &gezocht);
    const int aantal = static_cast<int>(posities.size());
    pagina.AppendHtml(u"<table>\n<tr><td><i>");
    pagina.AppendText(Vertaal(QStringLiteral("Persoon")));
    pagina.AppendHtml(u"</i></td><td><i>");
    pagina.AppendText(Vertaal(QStringLiteral("Veld")));
    pagina.AppendHtml(u"</i></td></tr>\n");
    const QString onbekend = QStringLiteral("[onbekend]");
    for (int i = 0; i < aantal; ++i) {
        if (stap && !stap(i, aantal)) return false;
        const PersoonRegel& r = (*o.gevonden)[static_cast<std::size_t>(posities[static_cast<std::size_t>(i)])];
        // Three cases: number 0 is a use without a known person and is shown as "[onbekend]", a
        // negative number is skipped, and a positive one is looked up again now, because the list
        // may be older than the present filter or tree.
        if (r.Persoon() != 0) {
            // A person the filter hides now, or gone, is left out entirely.
            if (r.Persoon() < 0) continue;
            if (o.boom->GeefPersoon(static_cast<std::uint32_t>(r.Persoon())).Persoon.Nummer == 0) continue;
        }
        pagina.AppendHtml(u"<tr><td>");
        pagina.AppendText(r.Persoon() != 0 ? r.Tekst() : onbekend);
        pagina.AppendHtml(u"</td><td>");
        pagina.AppendText(TFrmString::VeldNaam(r.Veldcode()));
        pagina.AppendHtml(u"</td></tr>\n");
    }
    pagina.AppendHtml(u"</table>\n");
    if (stap) stap(aantal, aantal);
    return true;
}

} // namespace

// Accepts the ends in either order and clamps them to the rows that exist. With 10 rows, 7 and 3
// give {3, 7}, 8 and 20 give {8, 9}, and 4 and 4 give {0, 9}, since a single row stands for no
// real selection.
std::pair<int, int> Bereik(const TekstRapportOpdracht& o)
{
    int aantal = 0;
    if (o.soort == Soort::Gevonden)
        aantal = o.gevonden ? static_cast<int>(o.gevonden->Count()) : 0;
    else
        aantal = o.store ? static_cast<int>(o.store->Count()) : 0;
    if (aantal <= 0) return {0, -1};
    int eerste = std::clamp(std::min(o.eerste, o.laatste), 0, aantal - 1);
    int laatste = std::clamp(std::max(o.eerste, o.laatste), 0, aantal - 1);
    if (eerste == laatste) return {0, aantal - 1};
    return {eerste, laatste};
}

std::vector<int> Posities(const TekstRapportOpdracht& o)
{
    std::vector<int> uit;
    if (o.blokken.size() > 1) {
        int aantal = 0;
        if (o.soort == Soort::Gevonden)
            aantal = o.gevonden ? static_cast<int>(o.gevonden->Count()) : 0;
        else
            aantal = o.store ? static_cast<int>(o.store->Count()) : 0;
        // Unlike in Bereik, a block of one row stays one row here. With 10 rows, the blocks {2, 3}
        // and {8, 12} give 2, 3, 8, 9. A block wholly past the end has its first row above its
        // last and adds nothing.
        for (const auto& [a, b] : o.blokken) {
            const int eerste = std::max(std::min(a, b), 0);
            const int laatste = std::min(std::max(a, b), aantal - 1);
            for (int p = eerste; p <= laatste; ++p)
                uit.push_back(p);
        }
        return uit;
    }
    const auto [eerste, laatste] = Bereik(o);
    // For {0, -1} the size would be 0, and the loop below does not run either, so an empty source
    // gives an empty list.
    if (laatste >= eerste) uit.reserve(static_cast<std::size_t>(laatste - eerste + 1));
    for (int p = eerste; p <= laatste; ++p)
        uit.push_back(p);
    return uit;
}

// The store is required for every kind, as the found uses need it for the heading. False covers
// both a stop and an incomplete order; the caller cannot tell them apart.
bool Schrijf(RapportIntern& pagina, const TekstRapportOpdracht& o, const std::function<bool(int, int)>& stap)
{
    if (!o.boom || !o.store) return false;
    const std::vector<int> posities = Posities(o);
    switch (o.soort) {
    case Soort::Totaaloverzicht:
        return Totaaloverzicht(pagina, o, posities, stap);
    case Soort::Overzicht:
        return Overzicht(pagina, o, posities, stap);
    case Soort::Gevonden:
        if (!o.gevonden) return false;
        return Gevonden(pagina, o, posities, stap);
    }
    return false;
}

void Maak(QWidget& venster, const TekstRapportOpdracht& o)
{
    if (!o.boom || !o.boom->IsOpen() || !o.store) return;
    // Tested before the privacy question, so that the user is not asked anything for a report
    // without rows.
    if (o.soort == Soort::Gevonden && (!o.gevonden || o.gevonden->empty())) return;
    // The answer holds for this thread while the page is made, whatever way
    // the command ends; the overview of the texts alone names no person.
    nsStirwen::PrivacyScope privacy(false);
    if (o.soort != Soort::Overzicht &&
        VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1)
        return;
    const QString titel = Vertaal(QStringLiteral("Teksten"));
    const QString voortgangTitel =
        o.soort == Soort::Gevonden ? Vertaal(QStringLiteral("Gevonden teksten")) : titel;
    // Counted up front only to choose between memory and file; Schrijf works the positions out
    // again for itself.
    const std::size_t rijen = Posities(o).size();
    RapportIntern pagina(titel, RapportIntern::kVensterSoort);
    bool klaar = false;
    try {
        // Decided before Schrijf appends anything. The progress window lives inside the try block,
        // so it is gone before an error is shown or the preview opens.
        if (rijen >= static_cast<std::size_t>(kStroomVanaf)) pagina.Stroom();
        ModaleVoortgang voortgang(&venster, voortgangTitel, QString());
        klaar = Schrijf(pagina, o, [&voortgang](int positie, int aantal) { return voortgang.Stap(positie, aantal); });
    } catch (const StwError& e) {
        ShowError(e.Message());
        return;
    }
    if (klaar) pagina.Finish(&venster);
}

} // namespace TekstRapport
