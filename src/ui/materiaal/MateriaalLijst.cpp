/*
 * Builds an HTML table of the material rows picked in the material window and hands it to the
 * preview. Toon takes the grid's selected ranges once, wraps them in a row test and calls Schrijf
 * with that test and a progress callback. Schrijf walks the material list by position and appends
 * a table row for the positions the test accepts. The page is finished only when Schrijf answers
 * true, so a stopped run shows nothing.
 */
#include "ui/materiaal/MateriaalLijst.h"

#include "base/Translate.h"
#include "media/MateriaalOrde.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/Stamboom.h"
#include "ui/ModaleVoortgang.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/materiaal/TFrmMateriaal.h"
#include "ui/rapporten/RapportIntern.h"

#include <QLocale>

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace MateriaalLijst {

bool Schrijf(RapportIntern& pagina, Stamboom& boom, const std::function<bool(int row)>& geselecteerd,
             const std::function<bool(int positie, int aantal)>& stap)
{
    const auto& tabel = Nsprogrammasettings::ProgramSettings.MaterialList.Columns;
    // The visible columns in display order.
    std::vector<int> kolommen;
    for (int positie = 0; positie < AantalMateriaalKolommen; ++positie) {
        // A stored order value outside the column range is pulled to the nearest end, so -3 reads
        // as column 0 and cannot index past the width and caption tables.
        const int kolom = std::clamp(tabel.ColumnOrder[positie], 0, AantalMateriaalKolommen - 1);
        if (tabel.ColumnVWidth[kolom] != 0) kolommen.push_back(kolom);
    }
    const QString titel = Vertaal(QStringLiteral("Materiaallijst"));
    pagina.AppendHtml(u"<p><b>");
    pagina.AppendText(titel + u' ' + boom.Naam());
    pagina.AppendHtml(u"</b></p>\n<table><tr>");
    for (const int kolom : kolommen) {
        pagina.AppendHtml(u"<td><i>");
        pagina.AppendText(Vertaal(QString::fromUtf8(kMateriaalKolommen[size_t(kolom)].kop)));
        pagina.AppendHtml(u"</i></td>");
    }
    pagina.AppendHtml(u"</tr>\n");
    const std::uint32_t aantal = boom.AantalMateriaal();
    const QLocale locale;
    for (std::uint32_t positie = 0; positie < aantal; ++positie) {
        // Asked before the selection test, so a stop also works in a long unselected stretch.
        // Returning here leaves the table unclosed; the caller has to drop the page.
        if (stap && !stap(int(positie) + 1, int(aantal))) return false;
        if (!geselecteerd(int(positie) + 1)) continue;
        const std::optional<ARCHIVE> gelezen = boom.MateriaalOpPositie(positie);
        // A position without a record ends the rows, yet the table is closed and true is answered;
        // a record with Nummer 0 is merely skipped.
        if (!gelezen) break;
        const ARCHIVE& record = *gelezen;
        if (record.Nummer == 0) continue;
        pagina.AppendHtml(u"<tr>");
        for (const int kolom : kolommen) {
            pagina.AppendHtml(u"<td>");
            pagina.AppendText(kolom == KolomNummer ? locale.toString(qlonglong(record.Nummer))
                                                   : MateriaalKolomWaarde(boom, record, kolom));
            pagina.AppendHtml(u"</td>");
        }
        pagina.AppendHtml(u"</tr>\n");
    }
    pagina.AppendHtml(u"</table>\n");
    return true;
}

void Toon(TFrmMateriaal& venster)
{
    Stamboom* boom = venster.Boom();
    if (!boom) return;
    TAdvStringGrid* grid = venster.GridMateriaal;
    // The selection as it stands at the command.
    const auto bereiken = grid->SelectedRowRanges();
    const auto geselecteerd = [&bereiken](int row) {
        // Relies on ranges that are sorted and do not overlap: finds the first range ending at or
        // after the row, then tests its start. With ranges 2-4 and 8-9, row 6 lands on 8-9 and is
        // refused.
        const auto it = std::lower_bound(bereiken.begin(), bereiken.end(), row,
                                         [](const std::pair<int, int>& r, int v) { return r.second < v; });
        return it != bereiken.end() && it->first <= row;
    };
    const QString titel = Vertaal(QStringLiteral("Materiaallijst"));
    RapportIntern pagina(titel, RapportIntern::kVensterSoort);
    bool klaar = false;
    {
        // The block ends the progress window before Finish opens the preview.
        ModaleVoortgang voortgang(&venster, titel, QString());
        klaar = Schrijf(pagina, *boom, geselecteerd,
                        [&voortgang](int positie, int aantal) { return voortgang.Stap(positie, aantal); });
    }
    if (klaar) pagina.Finish(&venster);
}

} // namespace MateriaalLijst
