/*
 * Lists birth and death days in one grid and holidays per year in another, and writes either as a
 * report page. Vul loads the entries, notes the tree's change count and display order length, and
 * selects a row; VolgPersoon compares those two later and refills through Vernieuw only when one
 * moved. Cell texts are made on demand by KalenderCel and FeestdagCel, called from the grids'
 * callbacks. Row 0 is the header in both grids, so row r of the calendar stands for entry r - 1
 * wherever rows and entries meet.
 */
#include "ui/personenlijst/TcmpKalender.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/ModaleVoortgang.h"
#include "ui/StirwenForm.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/VclColors.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/rapporten/RapportIntern.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by all calendar frames. Until ZetDiensten fills it, gaNaar is empty and ToonRij does
// nothing.
TcmpKalender::Diensten g_diensten;

// Any kind other than KalenderGeboorte reads as a death; DatumVan splits the kinds the same way,
// so word and date agree.
QString Soortnaam(std::int32_t soort)
{
    return Vertaal(soort == KalenderGeboorte ? QStringLiteral("Geboorte") : QStringLiteral("Overlijden"));
}

const char* const kKalenderKoppen[] = {"Datum", "Reden", "Naam"};
const char* const kRapportKoppen[] = {"Datum", "Soort", "Persoon"};
// FeestdagCel indexes this by column, so it needs an entry for each of the Feestdagen::kKolommen
// columns, in the order in which Feestdagen::Cel numbers them.
const char* const kFeestdagKoppen[] = {"Jaar",       "Nieuwjaar",  "Goede vrijdag", "Pasen",
                                       "Hemelvaart", "Pinksteren", "Kerst",         "Oudjaar"};

// The date of the person's record for an entry's kind.
std::uint32_t DatumVan(const PERSOON& persoon, std::int32_t soort)
{
    return soort == KalenderGeboorte ? persoon.GeboorteDatum : persoon.OverlijdensDatum;
}

} // namespace

void TcmpKalender::ZetDiensten(Diensten diensten)
{
    g_diensten = std::move(diensten);
}

TcmpKalender::TcmpKalender(QWidget* owner, Stamboom* boom) : QWidget(owner), m_boom(boom)
{
    setObjectName(QStringLiteral("cmpKalender"));
    ZetVclClassName(this, QStringLiteral("TFrame"));
    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    laag->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    butUitvoer = new QToolButton(ToolBar1);
    butUitvoer->setObjectName(QStringLiteral("butUitvoer"));
    butUitvoer->setText(QStringLiteral("Overzicht..."));
    butUitvoer->setToolTip(QStringLiteral("Overzicht..."));
    ZetVclClassName(butUitvoer, QStringLiteral("TToolButton"));
    ToolBar1->addWidget(butUitvoer);
    connect(butUitvoer, &QToolButton::clicked, this, [this] { butUitvoerClick(); });
    laag->addWidget(ToolBar1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ZetVclClassName(PageControl1, QStringLiteral("TPageControl"));
    // Takes the grid member by reference and fills it, so GrdKalender and GrdFeestdagen exist only
    // after the two calls below. PageControl1 must have been made before.
    const auto tab = [this](const char* naam, const char* titel, TAdvStringGrid*& grid,
                            const char* gridNaam) {
        auto* blad = new QWidget(PageControl1);
        blad->setObjectName(QString::fromLatin1(naam));
        ZetVclClassName(blad, QStringLiteral("TTabSheet"));
        auto* bladLaag = new QVBoxLayout(blad);
        bladLaag->setContentsMargins(0, 0, 0, 0);
        grid = new TAdvStringGrid(blad);
        grid->setObjectName(QString::fromLatin1(gridNaam));
        bladLaag->addWidget(grid);
        PageControl1->addTab(blad, QString::fromUtf8(titel));
        return blad;
    };
    TabPersonen = tab("TabPersonen", "Personen", GrdKalender, "GrdKalender");
    TabFeestdagen = tab("TabFeestdagen", "Feestdagen", GrdFeestdagen, "GrdFeestdagen");
    laag->addWidget(PageControl1, 1);

    GrdKalender->ZetColCount(3);
    GrdKalender->ZetRowCount(2);
    GrdKalender->ZetColWidth(0, 72);
    GrdKalender->ZetColWidth(1, 146);
    GrdKalender->ZetColWidth(2, 243);
    GrdKalender->ZetDefaultRowHeight(18);
    GrdKalender->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GrdKalender->ZetGridImages(SymboolPlaatjes::Roosterplaatjes());
    GrdKalender->OnGetDisplText = [this](int col, int row, QString& tekst) {
        tekst += KalenderCel(col, row);
    };
    GrdKalender->OnSelectionChanged = [this] { GrdKalenderClick(); };
    GrdKalender->OnDblClick = [this] { GrdKalenderDblClick(); };
    GrdKalender->OnKeyUp = [this](int& key, TShiftState) { GrdKalenderKeyUp(key); };
    // After the user drags a column border, the name column takes up what is left of the width
    // again.
    GrdKalender->OnEndColumnSize = [this](int) { VulDerdeKolom(); };
    GrdKalender->installEventFilter(this);

    GrdFeestdagen->ZetColCount(Feestdagen::kKolommen);
    GrdFeestdagen->ZetRowCount(Feestdagen::kRijen);
    for (int c = 0; c < Feestdagen::kKolommen; ++c)
        GrdFeestdagen->ZetColWidth(c, 75);
    GrdFeestdagen->ZetDefaultRowHeight(18);
    GrdFeestdagen->OnGetDisplText = [this](int col, int row, QString& tekst) {
        tekst += FeestdagCel(col, row);
    };

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    laag->addWidget(StatusBar1);

    // The popups get the tree through a callback that reads m_boom at the moment of asking.
    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return m_boom; }, ZweefIdle{[this](bool& done) { IdleHint(done); }, this}, false);

    // The frame is designed for font size 10.
    objStyle::ApplyFont(owner ? static_cast<QObject*>(owner) : this);
    objStyle::ScaleControls(this, 10);
    m_lettergrootte = objStyle::FontSize();
    // Comes last because Vul works on both grids, the tab control and the columns set up above.
    Vul();
}

TcmpKalender::~TcmpKalender()
{
    // The installed idle handler captures this frame; left in place it would call a destroyed
    // object.
    ClearIdleHandler(this);
}

// The previous popups are destroyed here. After a null pointer IdleHint still runs the queue step
// but skips the hover.
void TcmpKalender::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    m_zweef = std::move(vensters);
}

bool TcmpKalender::PersonenActief() const
{
    return PageControl1->currentWidget() == TabPersonen;
}

bool TcmpKalender::DataGewijzigd() const
{
    // Without an open tree there is only something to do while old entries remain: with 12 left
    // the answer is true, and after the refill has cleared them it is false.
    if (!m_boom || !m_boom->IsOpen()) return !m_lijst.Leeg();
    return m_boom->Wijzigingsteller() != m_wijzigingen || m_boom->Personenlijst().SortedCount() != m_volgorde;
}

void TcmpKalender::Vul()
{
    ++m_vullingen;
    const std::uint32_t vandaag = objDate::Today();
    if (m_boom && m_boom->IsOpen()) {
        // DataGewijzigd compares against these two values, so they have to be taken at every fill
        // from an open tree; otherwise each person shown later would cause another refill.
        m_wijzigingen = m_boom->Wijzigingsteller();
        m_volgorde = m_boom->Personenlijst().SortedCount();
        const auto& instelling = nsStirwenSettings::PreferencesScreenCalendar;
        m_lijst.Vul(m_boom->Personenlijst(), vandaag,
                    {static_cast<std::uint32_t>(instelling.BornAfter),
                     static_cast<std::uint32_t>(instelling.DiedAfter)});
    } else {
        m_lijst.Wis();
    }
    const int aantal = static_cast<int>(m_lijst.Aantal());
    // Keeps one data row under the header even without entries: 0 entries give 2 rows, 5 give 6.
    // That spare row has no person, and KalenderCel leaves it blank.
    GrdKalender->ZetRowCount(aantal + 1 < 2 ? 2 : aantal + 1);
    // A negative m_gekozenRij means no row was remembered yet, so the row is looked up from
    // today's date. Otherwise the remembered row is kept within the list: row 9 with 4 entries
    // left becomes 4, and with none left 1.
    int rij =
        m_gekozenRij < 0 ? m_lijst.EersteRijVanaf(vandaag) : std::min(m_gekozenRij, std::max(aantal, 1));
    rij = std::max(rij, 1);
    GrdKalender->ZetRow(rij);
    if (aantal > GrdKalender->VisibleRowCount()) GrdKalender->ZetTopRow(rij);

    // Every fill brings "Personen" to the front, also one that started while the holidays were
    // showing.
    PageControl1->setCurrentWidget(TabPersonen);
    const QColor keuze = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSelection);
    const QColor lijn = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorFrame);
    for (TAdvStringGrid* grid : {GrdKalender, GrdFeestdagen}) {
        grid->SelectionColor = keuze;
        grid->ZetGridLineColor(lijn);
    }
    VulDerdeKolom();
    GrdKalender->viewport()->update();
    // The same row number can hold another entry after a refill, so the holidays are moved to the
    // year of the entry that is there now.
    GrdKalenderClick();
}

void TcmpKalender::Vernieuw()
{
    // Remembers a row number, not a person: when entries above it come or go, the selection lands
    // on another person. From here on Vul no longer starts at today.
    m_gekozenRij = GrdKalender->Row();
    Vul();
}

void TcmpKalender::VolgPersoon(std::uint32_t)
{
    // ToonRij sets m_eigenNavigatie around its call to the main window, so a call that comes back
    // here meanwhile cannot refill the list under the user's selection.
    if (m_eigenNavigatie || !DataGewijzigd()) return;
    Vernieuw();
}

void TcmpKalender::VulDerdeKolom()
{
    // The name column gets the rest of the width: a viewport of 500 with columns of 72 and 146
    // leaves 282. The minimum of 20 keeps the width from turning negative when the first two
    // columns take all the room.
    const int rest = GrdKalender->viewport()->width() - GrdKalender->ColWidths(0) - GrdKalender->ColWidths(1);
    GrdKalender->ZetColWidth(2, std::max(rest, 20));
}

bool TcmpKalender::eventFilter(QObject* watched, QEvent* event)
{
    // Only looks on: the event goes to the base class and is not swallowed here, so the grid still
    // handles its own resize.
    if (watched == GrdKalender && event->type() == QEvent::Resize) VulDerdeKolom();
    return QWidget::eventFilter(watched, event);
}

void TcmpKalender::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    GrdKalender->viewport()->update();
    GrdFeestdagen->viewport()->update();
}

// Answers 0 for the header, for the spare row of an empty list and for negative rows, so callers
// need only test the number. Row 1 gives index 0, the first entry.
std::uint32_t TcmpKalender::PersoonOpRij(int row) const
{
    const int index = row - 1;
    return index >= 0 && index < static_cast<int>(m_lijst.Aantal())
               ? m_lijst.Regel(static_cast<std::size_t>(index)).Persoon
               : 0;
}

QString TcmpKalender::KalenderCel(int col, int row) const
{
    if (col < 0 || col > 2) return {};
    if (row == 0) return Vertaal(QString::fromLatin1(kKalenderKoppen[col]));
    if (row > static_cast<int>(m_lijst.Aantal())) return {};
    const KalenderRegel regel = m_lijst.Regel(static_cast<std::size_t>(row - 1));
    QString tekst;
    switch (col) {
    case 0:
        // Cell text is markup, so plain text is escaped before tags are put around it.
        tekst = HtmlEscape(objDate(regel.Datum).Text().trimmed());
        break;
    case 1:
        tekst = Soortnaam(regel.Soort);
        break;
    case 2: {
        if (!m_boom || !m_boom->IsOpen()) return {};
        const PERSOON_REC persoon = m_boom->GeefPersoon(regel.Persoon);
        // When the record comes back without a number the name stays empty, while the date and
        // reason still show what the last fill saw.
        if (persoon.Persoon.Nummer == 0) return {};
        // The label is escaped, but the colour tag and the symbols are markup and go in as they
        // are. The closing tag at the end belongs to the one PersoonKleurTag opens.
        tekst = m_boom->PersoonKleurTag(persoon) + HtmlEscape(m_boom->PersoonLabel(persoon, false)) +
                m_boom->PersoonIconen(regel.Persoon, false) + QStringLiteral("</FONT>");
        break;
    }
    }
    return regel.Vandaag ? QStringLiteral("<b>") + tekst + QStringLiteral("</b>") : tekst;
}

QString TcmpKalender::FeestdagCel(int col, int row) const
{
    if (col < 0 || col >= Feestdagen::kKolommen) return {};
    if (row == 0)
        return QStringLiteral("<b>") + Vertaal(QString::fromLatin1(kFeestdagKoppen[col])) +
               QStringLiteral("</b>");
    // kRijen counts the header row, so the last year stands on row kRijen - 1.
    if (row >= Feestdagen::kRijen) return {};
    return Feestdagen::Cel(Feestdagen::JaarVanRij(row), col);
}

void TcmpKalender::GrdKalenderClick()
{
    const std::uint32_t nummer = PersoonOpRij(GrdKalender->Row());
    if (nummer == 0 || !m_boom || !m_boom->IsOpen()) return;
    const PERSOON_REC persoon = m_boom->GeefPersoon(nummer);
    if (persoon.Persoon.Nummer == 0) return;
    const KalenderRegel regel = m_lijst.Regel(static_cast<std::size_t>(GrdKalender->Row() - 1));
    const objDate datum(DatumVan(persoon.Persoon, regel.Soort));
    // Years before Christ are made negative, so that 400 BC, as -400, is not taken for the year
    // 400.
    const int jaar = static_cast<int>(datum.Year()) * (datum.IsBC() ? -1 : 1);
    const int rij = Feestdagen::RijVanJaar(jaar);
    // Row 0 is the header and here means that the year has no row; the holidays then stay where
    // they were.
    if (rij == 0) return;
    GrdFeestdagen->ZetRow(rij);
    GrdFeestdagen->ZetTopRow(rij);
}

void TcmpKalender::ToonRij(bool voorgrond)
{
    const std::uint32_t nummer = PersoonOpRij(GrdKalender->Row());
    if (nummer == 0 || !g_diensten.gaNaar) return;
    // The main window shows the person without the calendar being filled again.
    const QScopedValueRollback<bool> eigen(m_eigenNavigatie, true);
    // The flag is put back when this call returns or throws, so a later person display can refill
    // the list again.
    g_diensten.gaNaar(nummer, voorgrond);
}

void TcmpKalender::GrdKalenderDblClick()
{
    if (PersonenActief()) ToonRij(true);
}

void TcmpKalender::GrdKalenderKeyUp(int key)
{
    // Only keys that move to another row count; Left, Right or a letter do not touch the main
    // window.
    if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT && key != VK_HOME &&
        key != VK_END)
        return;
    if (!m_boom || !m_boom->IsOpen() || m_lijst.Leeg()) return;
    ToonRij(false);
    // Comes after ToonRij, so a handler set while the main window showed the person is not the
    // last one set.
    ZetIdleHandler([this](bool& done) { IdleHint(done); }, this);
}

void TcmpKalender::IdleHint(bool&)
{
    // Runs before the tab test, so the queue keeps moving while the holidays are in front.
    if (m_boom && m_boom->IsOpen()) m_boom->VerwerkZoekwachtrij();
    if (!PersonenActief() || !m_zweef) return;
    m_zweven.Pas(*m_zweef, m_boom && m_boom->IsOpen(), [this](QPoint cursor) { return DoelOnder(cursor); });
}

std::optional<ZweefDoel> TcmpKalender::DoelOnder(QPoint cursor) const
{
    QWidget* vlak = GrdKalender->viewport();
    // Asks which widget is really under the cursor, so another window or a popup lying over the
    // grid gives no person, even where a row lies beneath it.
    if (QApplication::widgetAt(cursor) != vlak) return std::nullopt;
    const auto [col, row] = GrdKalender->CellAt(vlak->mapFromGlobal(cursor));
    const std::uint32_t nummer = col < 0 ? 0 : PersoonOpRij(row);
    if (nummer == 0) return std::nullopt;
    return ZweefDoel{nummer, {}};
}

// Clips the selection to the data rows, which drops the header and anything past the last row.
// With 12 entries, the ranges 0-3 and 10-20 become 1-3 and 10-12, six rows in all.
std::vector<std::pair<int, int>> TcmpKalender::RapportRijen() const
{
    const bool personen = PersonenActief();
    const int laatste = personen ? static_cast<int>(m_lijst.Aantal()) : Feestdagen::kRijen - 1;
    if (laatste < 1) return {};
    const TAdvStringGrid* grid = personen ? GrdKalender : GrdFeestdagen;
    std::vector<std::pair<int, int>> rijen;
    int aantal = 0;
    for (auto [eerste, tot] : grid->SelectedRowRanges()) {
        eerste = std::max(eerste, 1);
        tot = std::min(tot, laatste);
        if (eerste > tot) continue;
        rijen.emplace_back(eerste, tot);
        aantal += tot - eerste + 1;
    }
    // One selected row is just the cursor's place, so 5-5 yields all rows, 1-12 in a list of 12.
    // The same happens when no selected row is left after clipping.
    if (aantal <= 1) return {{1, laatste}};
    return rijen;
}

bool TcmpKalender::SchrijfRapport(RapportIntern& pagina, const std::vector<std::pair<int, int>>& rijen,
                                  const std::function<bool(int, int)>& stap) const
{
    const bool personen = PersonenActief();
    const QString titel = Vertaal(personen ? QStringLiteral("Kalender") : QStringLiteral("Feestdagen"));
    pagina.AppendHtml(u"<p><b>");
    pagina.AppendText(titel);
    pagina.AppendHtml(u"</b></p><table><tr><td><i>");
    bool eerste = true;
    // Each heading after the first closes the cell before it and opens its own. The first cell is
    // opened along with the table above, the last one closed after the loops.
    const auto kop = [&](const char* tekst) {
        if (!eerste) pagina.AppendHtml(u"</i></td><td><i>");
        eerste = false;
        pagina.AppendText(Vertaal(QString::fromLatin1(tekst)));
    };
    if (personen)
        for (const char* tekst : kRapportKoppen)
            kop(tekst);
    else
        for (const char* tekst : kFeestdagKoppen)
            kop(tekst);
    pagina.AppendHtml(u"</i></td></tr>");

    int totaal = 0;
    // Both ends of a range count: 1-3 and 10-12 make 6.
    for (const auto& [van, tot] : rijen)
        totaal += tot - van + 1;
    int gedaan = 0;
    for (const auto& [van, tot] : rijen)
        for (int rij = van; rij <= tot; ++rij) {
            if (personen) {
                if (!m_boom || !m_boom->IsOpen() || rij > static_cast<int>(m_lijst.Aantal())) break;
                const KalenderRegel regel = m_lijst.Regel(static_cast<std::size_t>(rij - 1));
                // Decided on the list's own record under the thread's answer; a
                // person the filter hides, or whose date it blanks, is left out.
                std::optional<PERSOON_REC> eigen = m_boom->Personenlijst().Find(regel.Persoon);
                if (eigen && m_boom->MagPubliceren(*eigen, true) != 0 &&
                    DatumVan(eigen->Persoon, regel.Soort) != 0) {
                    pagina.AppendHtml(u"<tr><td><nobr>");
                    // The date is read again from the record MagPubliceren was given, not from
                    // regel.Datum, which still holds what the last fill saw.
                    pagina.AppendText(objDate(DatumVan(eigen->Persoon, regel.Soort)).Text().trimmed());
                    pagina.AppendHtml(u"</nobr></td><td>");
                    pagina.AppendText(Soortnaam(regel.Soort));
                    pagina.AppendHtml(u"</td><td>");
                    pagina.AppendText(m_boom->PersoonLabel(*eigen, false));
                    pagina.AppendHtml(u"</td></tr>");
                }
            } else {
                pagina.AppendHtml(u"<tr>");
                for (int kolom = 0; kolom < Feestdagen::kKolommen; ++kolom) {
                    pagina.AppendHtml(u"<td>");
                    pagina.AppendText(Feestdagen::Cel(Feestdagen::JaarVanRij(rij), kolom));
                    pagina.AppendHtml(u"</td>");
                }
                pagina.AppendHtml(u"</tr>");
            }
            // Persons left out count as well, so the progress follows the rows and not the lines
            // written. A stop returns with the table still open, so the page must not be finished
            // then.
            if (stap && !stap(++gedaan, totaal)) return false;
        }
    pagina.AppendHtml(u"</table>");
    return true;
}

void TcmpKalender::butUitvoerClick()
{
    const bool personen = PersonenActief();
    // Also guards the use of m_boom for the progress title below; the holidays need no tree.
    if (personen && (m_lijst.Leeg() || !m_boom || !m_boom->IsOpen())) return;
    const std::vector<std::pair<int, int>> rijen = RapportRijen();
    if (rijen.empty()) return;
    // The answer holds for this thread while the page is made, whatever way
    // the command ends.
    nsStirwen::PrivacyScope privacy(false);
    // Asked only for persons, and before the page is made; answer 1 ends the command without a
    // page.
    if (personen && VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1) return;
    const QString titel = Vertaal(personen ? QStringLiteral("Kalender") : QStringLiteral("Feestdagen"));
    RapportIntern pagina(titel);
    bool klaar = false;
    {
        // Application modal: nothing closes the tree while the rows are read.
        ModaleVoortgang voortgang(window(), personen ? titel + u' ' + m_boom->Naam() : titel, QString());
        voortgang.show();
        // The inner block ends before Finish, so the progress window is gone by the time the page
        // is completed.
        klaar = SchrijfRapport(
            pagina, rijen, [&voortgang](int gedaan, int totaal) { return voortgang.Stap(gedaan, totaal); });
    }
    // A stopped report is dropped together with the local page.
    if (klaar) pagina.Finish(window());
}
