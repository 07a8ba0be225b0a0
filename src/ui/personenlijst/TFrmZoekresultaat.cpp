/*
 * Shows the persons found by a search as a one-column grid, and can turn them into a report page
 * or a new group. The window keeps only person numbers and the search condition; names, colours
 * and icons are asked from the tree whenever a cell is drawn. Row 0 holds no person, so
 * PersoonOpRij translates rows for drawing, keys, clicks and hover alike. Navigation and match
 * actions go through the services set with ZetDiensten, each tested before it is called. While the
 * window is active, its idle handler works off the tree's search queue and drives the hover
 * popups.
 */
#include "ui/personenlijst/TFrmZoekresultaat.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "groups/BoomZoeken.h"
#include "groups/ConditieTekst.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TFrmHint.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/grid/AnkerNummer.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/rapporten/RapportIntern.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One set for all results windows; a service that was not set simply makes its command do nothing.
TFrmZoekresultaat::Diensten g_diensten;

// The hover state shared by every results window of the run.
Zweven& GedeeldZweven()
{
    // Made on first use and kept for the rest of the run, so hover state carries over when the
    // user moves between results windows.
    static Zweven zweven;
    return zweven;
}

} // namespace

void TFrmZoekresultaat::ZetDiensten(Diensten diensten)
{
    g_diensten = std::move(diensten);
}

TFrmZoekresultaat::TFrmZoekresultaat(QWidget* owner, const QString& caption, Stamboom* boom)
    : StirwenForm(nullptr), m_boom(boom)
{
    setObjectName(QStringLiteral("FrmZoekresultaat"));
    BorderStyle = bsSizeable;
    WindowType = 16;
    setWindowFlags(Qt::Window);
    // Closed, the window goes: it holds the tree, which a closing tree must
    // not leave behind in a hidden window.
    setAttribute(Qt::WA_DeleteOnClose);
    ZetClientSize(473, 602);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    laag->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    const auto knop = [this](const char* naam, const char* hint, std::function<void()> klik) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(naam));
        b->setText(QString::fromUtf8(hint));
        b->setToolTip(QString::fromUtf8(hint));
        ZetVclClassName(b, QStringLiteral("TToolButton"));
        ToolBar1->addWidget(b);
        connect(b, &QToolButton::clicked, this, std::move(klik));
        return b;
    };
    ButLijst = knop("ButLijst", "Overzicht...", [this] { ButLijstClick(); });
    ToolBar1->addSeparator()->setObjectName(QStringLiteral("ToolButton1"));
    ButGroep = knop("ButGroep", "Bewaar als nieuwe groep...", [this] { ButGroepClick(); });
    laag->addWidget(ToolBar1);

    GrdPersonen = new TAdvStringGrid(this);
    GrdPersonen->setObjectName(QStringLiteral("GrdPersonen"));
    GrdPersonen->ZetColCount(1);
    // Row 0 plus one row for persons, the same minimum that ZetPersonen keeps for an empty result.
    GrdPersonen->ZetRowCount(2);
    GrdPersonen->horizontalHeader()->hide();
    GrdPersonen->ZetDefaultRowHeight(18);
    GrdPersonen->ZetGridImages(SymboolPlaatjes::Roosterplaatjes());
    GrdPersonen->OnGetDisplText = [this](int col, int row, QString& tekst) {
        // The text is made at display time and stored in no cell, so a change in the tree shows at
        // the next repaint.
        if (col == 0 && !m_gevonden.empty()) tekst += CelTekst(row);
    };
    GrdPersonen->OnDblClick = [this] { GrdPersonenDblClick(); };
    GrdPersonen->OnKeyDown = [this](int& key, TShiftState) {
        if (key == VK_RETURN) ToonRij(true);
    };
    // Handled on key up because the current row has moved by then; on key down ToonRij would still
    // find the old row. The list keeps the foreground here, whereas Enter passes true.
    GrdPersonen->OnKeyUp = [this](int& key, TShiftState) {
        if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_END ||
            key == VK_HOME)
            ToonRij(false);
    };
    GrdPersonen->OnAnchorClick = [this](int, int, const QString& anker) { GrdPersonenAnchorClick(anker); };
    GrdPersonen->OnAnchorEnter = [this](int, int, const QString& anker) {
        GrdPersonenAnchorEnter(anker, QCursor::pos());
    };
    GrdPersonen->OnAnchorExit = [this](int, int, const QString&) { GrdPersonenAnchorExit(); };
    laag->addWidget(GrdPersonen, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPaneel = new QLabel(StatusBar);
    StatusBar->addWidget(StatusPaneel, 1);
    laag->addWidget(StatusBar);

    TFrmVensters::InstalleerListKey(this);
    // The tree is passed as a function, so the popups read m_boom at the moment of use. The
    // closing false means that hiding the summary leaves the hint window alone;
    // GrdPersonenAnchorExit hides that one.
    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return m_boom; }, ZweefIdle{[this](bool& done) { IdleHandler(done); }, this}, false);
    setWindowTitle(caption);
    StyleForm();
    // Owned, not styled with the owner: styling walks a form's parent.
    if (owner) setParent(owner, windowFlags());
}

TFrmZoekresultaat::~TFrmZoekresultaat()
{
    // The installed handler captures this window and must not outlive it.
    ClearIdleHandler(this);
}

void TFrmZoekresultaat::ZetZoekRegel(const ConditieRegel& regel)
{
    m_zoekRegel = regel;
}

void TFrmZoekresultaat::ZetPersonen(std::vector<std::uint32_t> personen)
{
    m_gevonden = std::move(personen);
    // Three persons give 4 rows; none still gives 2, the second of which draws empty because
    // PersoonOpRij returns 0 for it.
    GrdPersonen->ZetRowCount(1 + static_cast<int>(std::max<std::size_t>(m_gevonden.size(), 1)));
    // An equally long new result leaves the row count as it was, so the repaint is asked for
    // explicitly.
    GrdPersonen->viewport()->update();
}

void TFrmZoekresultaat::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    m_zweef = std::move(vensters);
}

void TFrmZoekresultaat::ApplyEnabled()
{
    const bool schrijven = !nsStirwen::ReadOnlyMode.load();
    if (ButGroep) ButGroep->setEnabled(schrijven);
}

std::uint32_t TFrmZoekresultaat::PersoonOpRij(int row) const
{
    // With three persons rows 1 to 3 give index 0 to 2; row 0, row 4 and a negative row give 0,
    // which callers read as no person.
    const int index = row - 1;
    return index >= 0 && index < static_cast<int>(m_gevonden.size())
               ? m_gevonden[static_cast<std::size_t>(index)]
               : 0;
}

QString TFrmZoekresultaat::CelTekst(int row) const
{
    const std::uint32_t nummer = PersoonOpRij(row);
    if (nummer == 0 || !m_boom || !m_boom->IsOpen()) return {};
    const PERSOON_REC persoon = m_boom->GeefPersoon(nummer);
    // The tree may no longer give a person that the search found; the row stays but is drawn
    // empty.
    if (persoon.Persoon.Nummer == 0) return {};
    // Only the label is escaped; the colour tag and the icons are markup for the grid, and the
    // closing tag ends the colour tag.
    return m_boom->PersoonKleurTag(persoon) + HtmlEscape(m_boom->PersoonLabel(persoon, true)) +
           m_boom->PersoonIconen(nummer, true) + QStringLiteral("</FONT>");
}

void TFrmZoekresultaat::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    GrdPersonen->SelectionColor = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSelection);
    StatusPaneel->setText(Vertaal(QStringLiteral("Aantal personen:")) + u' ' +
                          QString::number(m_gevonden.size()));
}

void TFrmZoekresultaat::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        ZetIdleHandler([this](bool& done) { IdleHandler(done); }, this);
    else
        ClearIdleHandler(this);
}

void TFrmZoekresultaat::IdleHandler(bool&)
{
    if (!m_boom) return;
    // The queue is worked off even when no hover popups are set.
    m_boom->VerwerkZoekwachtrij();
    if (m_zweef)
        GedeeldZweven().Pas(*m_zweef, m_boom->IsOpen(), [this](QPoint cursor) { return DoelOnder(cursor); });
}

std::optional<ZweefDoel> TFrmZoekresultaat::DoelOnder(QPoint cursor) const
{
    QWidget* vlak = GrdPersonen->viewport();
    // Another window or popup lying over the grid makes this a different widget, so rows hidden
    // beneath it give no target.
    if (QApplication::widgetAt(cursor) != vlak) return std::nullopt;
    const auto [col, row] = GrdPersonen->CellAt(vlak->mapFromGlobal(cursor));
    // A negative column means the cursor is beside the cells; the row is then not looked up.
    const std::uint32_t nummer = col < 0 ? 0 : PersoonOpRij(row);
    if (nummer == 0) return std::nullopt;
    return ZweefDoel{nummer, {}};
}

void TFrmZoekresultaat::ToonRij(bool voorgrond)
{
    const std::uint32_t nummer = PersoonOpRij(GrdPersonen->Row());
    if (nummer != 0 && g_diensten.gaNaar) g_diensten.gaNaar(nummer, voorgrond);
}

void TFrmZoekresultaat::GrdPersonenDblClick()
{
    ToonRij(true);
}

void TFrmZoekresultaat::GrdPersonenAnchorClick(const QString& anker)
{
    const std::uint32_t nummer = AnkerPersoonNummer(anker);
    if (nummer == 0 || !m_boom || !m_boom->IsOpen() || !g_diensten.openMatch) return;
    g_diensten.openMatch(*m_boom, nummer);
}

void TFrmZoekresultaat::GrdPersonenAnchorEnter(const QString& anker, QPoint cursor)
{
    if (QApplication::activeWindow() != this || !m_boom || !m_boom->IsOpen()) return;
    const std::uint32_t nummer = AnkerPersoonNummer(anker);
    if (nummer == 0 || !g_diensten.matchHint) return;
    // Tested before asking for the text, so a person without matches costs no call to the service.
    if (m_boom->GeefPersoon(nummer).Persoon.AantalMatches == 0) return;
    const QString tekst = g_diensten.matchHint(*m_boom, nummer);
    if (tekst.isEmpty()) return;
    if (TFrmHint* hint = TFrmHint::Instance())
        hint->ToonHint(cursor.x() + 15, cursor.y() + 15, ZweefIdle{}, tekst);
}

void TFrmZoekresultaat::GrdPersonenAnchorExit()
{
    if (TFrmHint* hint = TFrmHint::Instance(); hint && hint->isVisible()) hint->hide();
}

QString TFrmZoekresultaat::RapportBody() const
{
    Conditie<char16_t> conditie(0, 0);
    // The condition is rebuilt from the stored search rule, so the page can describe the selection
    // in words.
    conditie.SetRegel(m_zoekRegel);
    QString html = QStringLiteral("<table>");
    html += QStringLiteral("<tr><td><b>") + HtmlEscape(Vertaal(QStringLiteral("Groep"))) +
            QStringLiteral("</b></td></tr>");
    html += QStringLiteral("<tr><td  bgcolor=\"#F0F0F0\">") +
            HtmlEscape(Vertaal(QStringLiteral("Zoekresultaat"))) + QStringLiteral(" (") +
            QString::number(m_gevonden.size()) + QStringLiteral(")</td></tr>");
    html += QStringLiteral("<tr><td>") + HtmlEscape(Vertaal(QStringLiteral("Selectie"))) +
            QStringLiteral(": ") + HtmlEscape(ConditieTekst(conditie)) + QStringLiteral("</td></tr>");
    html += QStringLiteral("<tr><td>&nbsp;</td></tr><tr><td>&nbsp;</td></tr>");
    html += QStringLiteral("<tr><td><i>Personen:</i></td></tr>");
    if (m_boom && m_boom->IsOpen())
        for (const std::uint32_t nummer : m_gevonden) {
            // The list's own record is decided under the thread's answer (a copy
            // the filter already emptied would pass); one it hides is left out.
            std::optional<PERSOON_REC> eigen = m_boom->Personenlijst().Find(nummer);
            // A person removed from the tree since the search has no record and is skipped.
            if (!eigen) continue;
            PERSOON_REC persoon = *eigen;
            if (m_boom->MagPubliceren(persoon, true) == 0) continue;
            html += QStringLiteral("<tr><td>") + HtmlEscape(m_boom->PersoonLabel(persoon, true)) +
                    QStringLiteral("</td></tr>");
        }
    html += QStringLiteral("</table>");
    return html;
}

void TFrmZoekresultaat::ButLijstClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    // The answer holds for this thread while the page is made, whatever way
    // the command ends.
    nsStirwen::PrivacyScope privacy(false);
    if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1) return;
    RapportIntern pagina(Vertaal(QStringLiteral("Zoekresultaat")));
    // Has to be built while the privacy scope above is alive, since RapportBody decides per person
    // under that answer.
    pagina.AppendHtml(RapportBody());
    pagina.Finish(this);
}

void TFrmZoekresultaat::ButGroepClick()
{
    // Read-only mode is tested again at the click, because the button only reflects the mode of
    // the last ApplyEnabled.
    if (!m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode.load()) return;
    const std::uint32_t groep = BewaarAlsGroep(*m_boom, m_zoekRegel, m_gevonden);
    // Group number 0 means nothing was saved; the window then stays open with its result, so the
    // user can try again.
    if (groep == 0) {
        ShowError(Vertaal(QStringLiteral("De groep kan niet worden opgeslagen.")));
        return;
    }
    if (g_diensten.toonPersoon) g_diensten.toonPersoon();
    if (g_diensten.toonGroepen) g_diensten.toonGroepen(groep);
    // Last on purpose: closing also deletes this window, and the group number has been handed on
    // by then.
    close();
}
