/*
 * Shows the findings of a check run in a one-column grid and lets the user go to the persons
 * named, exclude a person from later checks, or make a printable overview. Grid row n shows
 * finding n - 1, since row 0 is a hidden heading, and the code converts between the two
 * throughout. Within a row the height of the mouse decides which person is meant, by text lines of
 * the default row height. Going to a person and reloading are left to the callbacks in m_diensten.
 * While the window is in use its idle handler works the tree's search queue and drives the hover,
 * whose state is shared by all these windows.
 */
#include "ui/checks/TfrmControle.h"

#include "ui/checks/LabelVoorraad.h"

#include "base/HtmlEncoding.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"
#include "platform/StwError.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/ModaleVoortgang.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"
#include "ui/checks/LabelVoorraad.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/rapporten/RapportIntern.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The height of one text line. Through DefaultRowHeight it is also the unit for the row heights
// and for finding the person under the mouse, so the drawing and the hit test have to keep using
// the same value.
constexpr int kRijHoogte = 18;
// From this many findings on, the overview goes to its file while it is written.
constexpr int kStroomVanaf = 5000;

// The hover state shared by every check list.
Zweven& GedeeldZweven()
{
    // Made at the first call and kept until the program ends, so it outlives each window that uses
    // it.
    static Zweven zweven;
    return zweven;
}

// The lines of a finding text: CR LF, LF or CR end a line; a line end at the
// very end starts no empty line.
QStringList Regels(const QString& tekst)
{
    // For example "A\r\n\r\nB\n" gives "A", an empty line and "B". Empty lines inside the text are
    // kept because they take up height in the row.
    QStringList regels;
    qsizetype begin = 0;
    const qsizetype n = tekst.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = tekst[i];
        if (c != u'\r' && c != u'\n') continue;
        regels << tekst.mid(begin, i - begin);
        // Steps over the LF of a CR LF pair, which would otherwise count as a second line end and
        // add an empty line.
        if (c == u'\r' && i + 1 < n && tekst[i + 1] == u'\n') ++i;
        begin = i + 1;
    }
    if (begin < n) regels << tekst.mid(begin);
    return regels;
}

} // namespace

// The window deletes itself when it closes, so a pointer kept by a caller is dead after that. The
// sizes below are taken from m_rijen, because the parameter rijen has been moved from by then.
TfrmControle::TfrmControle(QWidget* owner, Stamboom& boom, std::vector<CONTROLE_REGEL> rijen, Diensten diensten)
    : StirwenForm(nullptr), m_boom(&boom), m_rijen(std::move(rijen)), m_diensten(std::move(diensten))
{
    setObjectName(QStringLiteral("frmControle"));
    BorderStyle = bsSizeable;
    WindowType = 8;
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    ZetHelpContext(this, 11513200);
    ZetClientSize(600, 800);
    setWindowTitle(QStringLiteral("Controle"));

    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    laag->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ButInstelling = new QToolButton(ToolBar1);
    ButInstelling->setObjectName(QStringLiteral("ButInstelling"));
    ButInstelling->setText(QStringLiteral("Overzicht..."));
    ButInstelling->setToolTip(QStringLiteral("Overzicht..."));
    ZetVclClassName(ButInstelling, QStringLiteral("TToolButton"));
    ToolBar1->addWidget(ButInstelling);
    laag->addWidget(ToolBar1);

    List = new TAdvStringGrid(this);
    List->setObjectName(QStringLiteral("List"));
    List->ZetColCount(1);
    List->ZetDefaultRowHeight(kRijHoogte);
    // One row for the heading plus at least one below it: 3 findings give 4 rows, and none gives
    // 2. The methods that turn a row into a finding therefore check the index against m_rijen and
    // not against the grid.
    List->ZetRowCount(1 + std::max<int>(1, static_cast<int>(m_rijen.size())));
    List->horizontalHeader()->hide();
    List->ZetRangeSelect(true);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    laag->addWidget(List, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    Paneel1 = new QLabel(StatusBar1);
    Paneel1->setObjectName(QStringLiteral("Paneel1"));
    Paneel1->setFixedWidth(100);
    Paneel2 = new QLabel(StatusBar1);
    Paneel2->setObjectName(QStringLiteral("Paneel2"));
    Paneel2->setMinimumWidth(50);
    StatusBar1->addWidget(Paneel1);
    StatusBar1->addWidget(Paneel2, 1);
    laag->addWidget(StatusBar1);

    popActie = new QMenu(this);
    popActie->setObjectName(QStringLiteral("popActie"));
    mitUitsluiten = popActie->addAction(QStringLiteral("Persoon uitsluiten van controle"));
    mitUitsluiten->setObjectName(QStringLiteral("mitUitsluiten"));

    connect(ButInstelling, &QToolButton::clicked, this, [this] { ButInstellingClick(); });
    connect(mitUitsluiten, &QAction::triggered, this, [this] { mitUitsluitenClick(); });
    connect(List, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
        // Has to run before the menu opens: it takes the person while the mouse is still over the
        // row and sets whether the command is enabled.
        popActiePopup();
        popActie->popup(List->viewport()->mapToGlobal(p));
    });
    List->OnGetDisplText = [this](int, int row, QString& tekst) { tekst = ListGetDisplText(row); };
    List->OnDblClick = [this] { ListDblClick(); };
    List->OnKeyUp = [this](int& key, TShiftState) { ListKeyUp(key); };

    TFrmVensters::InstalleerListKey(this);
    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return m_boom; }, ZweefIdle{[this](bool& done) { IdleHint(done); }, this}, false);
    StyleForm();
    // setParent without flags would turn the window into a child widget inside its owner; passing
    // the present flags keeps it a window of its own.
    if (owner) setParent(owner, windowFlags());
}

TfrmControle::~TfrmControle()
{
    // The handler captures this. Closing clears it as well, but the window can also be destroyed
    // without a close event, for instance together with its owner.
    ClearIdleHandler(this);
}

// Replaces the hover windows made by the constructor, which are destroyed here. Null is allowed:
// the idle handler and the closing code test for it.
void TfrmControle::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    m_zweef = std::move(vensters);
}

// ---- the cells

QString TfrmControle::ListGetDisplText(int row)
{
    // Also sets the row's height, so a row gets its real height when the grid first asks for its
    // text. A finding of 3 lines becomes (3 + 1) * 18 = 72 high, one line being left as space
    // below.
    const int index = row - 1;
    if (index < 0 || index >= static_cast<int>(m_rijen.size())) return {};
    const CONTROLE_REGEL& r = m_rijen[static_cast<std::size_t>(index)];
    const QStringList regels = Regels(r.Tekst);
    const int hoogte = (static_cast<int>(regels.size()) + 1) * List->DefaultRowHeight();
    // Set only when it differs, so that asking for the text again does not cause a new layout each
    // time.
    if (List->RowHeights(row) != hoogte) List->ZetRowHeight(row, hoogte);
    QString tekst;
    qsizetype i = 0;
    // The leading lines of the text name the persons: one for each person number that is not 0,
    // set in bold. The lines left over are the finding itself. Each line is escaped, as the cell
    // holds markup.
    if (r.Persoon1 != 0 && i < regels.size())
        tekst += QStringLiteral("<b>") + HtmlEscape(regels[i++]) + QStringLiteral("</b>");
    if (r.Persoon2 != 0 && i < regels.size()) {
        if (!tekst.isEmpty()) tekst += QStringLiteral("<br />");
        tekst += QStringLiteral("<b>") + HtmlEscape(regels[i++]) + QStringLiteral("</b>");
    }
    for (; i < regels.size(); ++i) {
        if (!tekst.isEmpty()) tekst += QStringLiteral("<br />");
        tekst += HtmlEscape(regels[i]);
    }
    return tekst;
}

// ---- the person under the mouse

std::int32_t TfrmControle::PersoonOp(QPoint viewportPos)
{
    // Besides finding the person it records the choice in Keuze: 1 for the second person, 0 for
    // the first. With lines of 18, a mouse 18 to 35 below the top of the row means the second
    // person, if there is one; any other height means the first.
    if (m_rijen.empty()) return 0;
    const auto [col, row] = List->CellAt(viewportPos);
    const int index = row - 1;
    if (col < 0 || index < 0 || index >= static_cast<int>(m_rijen.size())) return 0;
    CONTROLE_REGEL& r = m_rijen[static_cast<std::size_t>(index)];
    // rowViewportPosition counts without the heading row, hence index and not row.
    const int dy = viewportPos.y() - List->rowViewportPosition(index);
    const int h = List->DefaultRowHeight();
    if (dy >= h && dy < 2 * h && r.Persoon2 != 0) {
        r.Keuze = 1;
        return r.Persoon2;
    }
    r.Keuze = 0;
    return r.Persoon1;
}

std::int32_t TfrmControle::PersoonOnderMuis()
{
    QWidget* vlak = List->viewport();
    const QPoint p = vlak->mapFromGlobal(QCursor::pos());
    // The mouse can have left the list since the event; then no person is meant.
    if (!vlak->rect().contains(p)) return 0;
    return PersoonOp(p);
}

std::int32_t TfrmControle::PersoonOpHoogte(int row, int dy) const
{
    // The strict variant for the hover: it leaves Keuze alone and gives 0 below the second line,
    // so that resting on the finding's own text brings up nobody. PersoonOp gives the first person
    // there.
    const int index = row - 1;
    if (index < 0 || index >= static_cast<int>(m_rijen.size())) return 0;
    const CONTROLE_REGEL& r = m_rijen[static_cast<std::size_t>(index)];
    const int h = List->DefaultRowHeight();
    if (dy < h) return r.Persoon1;
    if (dy < 2 * h) return r.Persoon2;
    return 0;
}

// ---- going to a person

void TfrmControle::ListDblClick()
{
    const std::int32_t persoon = PersoonOnderMuis();
    if (persoon > 0 && m_diensten.gaNaar) m_diensten.gaNaar(static_cast<std::uint32_t>(persoon), true);
    List->viewport()->update();
}

void TfrmControle::ListKeyUp(int key)
{
    // Follows the selection after the keys that move it by row or to either end. The keyboard
    // cannot point at a line within a row, so the choice goes back to the first person.
    if (key != VK_UP && key != VK_DOWN && key != VK_HOME && key != VK_END) return;
    const int index = List->Row() - 1;
    if (index < 0 || index >= static_cast<int>(m_rijen.size())) return;
    CONTROLE_REGEL& r = m_rijen[static_cast<std::size_t>(index)];
    r.Keuze = 0;
    if (r.Persoon1 > 0 && m_diensten.gaNaar) m_diensten.gaNaar(static_cast<std::uint32_t>(r.Persoon1), false);
    List->viewport()->update();
}

// ---- exclusion from the checks

void TfrmControle::popActiePopup()
{
    // Kept for the menu command, because by the time it is chosen the mouse is over the menu and
    // no longer over the row.
    m_menuPersoon = PersoonOnderMuis();
    bool aan = false;
    if (m_menuPersoon > 0 && m_boom->IsOpen() && !nsStirwen::ReadOnlyMode.load()) {
        // Read as stored: the filter may hide or reduce the copy.
        nsStirwen::PrivacyScope privacy(false);
        const PERSOON_REC p = m_boom->GeefPersoon(static_cast<std::uint32_t>(m_menuPersoon));
        // Number 0 means that the person no longer exists. Someone already excluded gets a
        // disabled command as well.
        aan = p.Persoon.Nummer != 0 && !p.Persoon.Vlag(PersoonVlag::UitsluitenControle);
    }
    mitUitsluiten->setEnabled(aan);
}

void TfrmControle::mitUitsluitenClick()
{
    // Taken and cleared in one step, so that a later trigger cannot act on the person of an
    // earlier menu. The conditions are tested again because they may have changed while the menu
    // was open.
    const std::int32_t persoon = std::exchange(m_menuPersoon, 0);
    if (persoon <= 0 || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode.load()) return;
    const auto nummer = static_cast<std::uint32_t>(persoon);
    bool geschreven = false;
    {
        // The whole record is written back, so it has to be read unfiltered: a reduced copy would
        // overwrite the stored data. The scope ends before the message and the reload, which run
        // under the privacy decision that held before.
        nsStirwen::PrivacyScope privacy(false);
        const PERSOON_REC oud = m_boom->GeefPersoon(nummer);
        // A person gone meanwhile: nothing to exclude.
        if (oud.Persoon.Nummer == 0) return;
        if (oud.Persoon.Vlag(PersoonVlag::UitsluitenControle)) return;
        // The old record stays untouched beside the changed copy, as PersoonSchrijven takes both.
        PERSOON_REC nieuw = oud;
        nieuw.Persoon.ZetVlag(PersoonVlag::UitsluitenControle, true);
        geschreven = m_boom->PersoonSchrijven(oud, nieuw, true);
    }
    if (!geschreven) {
        StwLog::Log(QStringLiteral("Persoon uitsluiten van controle (%1): [FOUT] niet geschreven").arg(nummer));
        ShowError(Vertaal(QStringLiteral("De persoon kon niet worden uitgesloten van controle.")));
        return;
    }
    if (m_diensten.herlaad) m_diensten.herlaad(nummer);
    List->viewport()->update();
}

// ---- the overview

std::pair<int, int> TfrmControle::OverzichtRijen() const
{
    const int aantal = static_cast<int>(m_rijen.size());
    const auto blokken = List->SelectedRowRanges();
    // Without a selected block the current row counts. Several blocks become one range: 2-3 and
    // 6-8 give 2 to 8, with the rows between them.
    int eerste = blokken.isEmpty() ? List->Row() : blokken.first().first;
    int laatste = blokken.isEmpty() ? List->Row() : blokken.last().second;
    eerste = std::clamp(eerste, 1, std::max(1, aantal));
    laatste = std::clamp(laatste, eerste, std::max(1, aantal));
    // A single row means the whole list, so row 3 of 5 gives {1, 5}. An empty list gives {1, 0}, a
    // range without rows.
    if (eerste == laatste) return {1, aantal};
    return {eerste, laatste};
}

bool TfrmControle::SchrijfOverzicht(RapportIntern& pagina, int eerste, int laatste,
                                    const std::function<bool(int, int)>& stap) const
{
    // Rows count from 1 here, as in the grid. A range outside the list shrinks to what exists, and
    // aantal becomes 0 when nothing is left.
    eerste = std::max(eerste, 1);
    laatste = std::min(laatste, static_cast<int>(m_rijen.size()));
    const QString titel = Vertaal(QStringLiteral("Controlelijst"));
    pagina.AppendHtml(u"<p><b>");
    pagina.AppendText(titel + u' ' + m_boom->Naam());
    pagina.AppendHtml(u"</b></p>\n");
    const int aantal = std::max(0, laatste - eerste + 1);
    // The labels of the persons of the rows, each made once.
    LabelVoorraad labels;
    {
        std::vector<std::uint32_t> personen;
        personen.reserve(2 * static_cast<std::size_t>(aantal));
        for (int row = eerste; row <= laatste; ++row) {
            const CONTROLE_REGEL& r = m_rijen[static_cast<std::size_t>(row - 1)];
            for (const std::int32_t nummer : {r.Persoon1, r.Persoon2})
                if (nummer > 0) personen.push_back(static_cast<std::uint32_t>(nummer));
        }
        // Makes the labels before the first row is written; the callback keeps the progress window
        // alive meanwhile and lets a stop end the work.
        if (!labels.Vul(*m_boom, std::move(personen), true, [&] { return !stap || stap(0, aantal); })) return false;
    }
    // A person line: a link with the person's label as the tree gives it now;
    // a person gone (or hidden by the filter) gets neither.
    const auto persoonRegel = [&](std::int32_t nummer) {
        if (nummer <= 0) return;
        const QString* label = labels.Van(static_cast<std::uint32_t>(nummer));
        if (!label) return;
        pagina.AppendHtml(u"<b>");
        pagina.JumpLink(static_cast<std::uint32_t>(nummer), *label);
        pagina.AppendHtml(u"</b><br>\n");
    };
    for (int row = eerste; row <= laatste; ++row) {
        if (stap && !stap(row - eerste, aantal)) return false;
        const CONTROLE_REGEL& r = m_rijen[static_cast<std::size_t>(row - 1)];
        const QStringList regels = Regels(r.Tekst);
        qsizetype i = 0;
        if (r.Persoon1 != 0) {
            // The counter moves on even when no label was written. The stored line holds the
            // person's name, so falling back on it would print someone who is hidden or gone.
            persoonRegel(r.Persoon1);
            ++i;
        }
        if (r.Persoon2 != 0) {
            persoonRegel(r.Persoon2);
            ++i;
        }
        for (; i < regels.size(); ++i) {
            pagina.AppendText(regels[i]);
            pagina.AppendHtml(u"<br />\n");
        }
        pagina.AppendHtml(u"<br />\n");
    }
    if (stap) stap(aantal, aantal);
    return true;
}

void TfrmControle::ButInstellingClick()
{
    if (m_rijen.empty() || !m_boom->IsOpen()) return;
    // The answer holds for this thread while the page is made, whatever way
    // the command ends.
    nsStirwen::PrivacyScope privacy(false);
    // The answer 1 cancels the command. The question comes after the scope is opened, so that its
    // answer ends with the scope.
    if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1) return;
    const auto [eerste, laatste] = OverzichtRijen();
    const QString titel = Vertaal(QStringLiteral("Controlelijst"));
    RapportIntern pagina(titel, RapportIntern::kVensterSoort);
    bool klaar = false;
    try {
        // The rows are counted inclusively: 1 to 5000 is 5000 rows and goes to the file.
        if (laatste - eerste + 1 >= kStroomVanaf) pagina.Stroom();
        ModaleVoortgang voortgang(this, titel, QString());
        klaar = SchrijfOverzicht(pagina, eerste, laatste,
                                 [&voortgang](int positie, int aantal) { return voortgang.Stap(positie, aantal); });
    } catch (const StwError& e) {
        ShowError(e.Message());
        return;
    }
    // After a stop klaar is false and the unfinished page is dropped without a preview.
    if (klaar) pagina.Finish(this);
}

// ---- the hover

void TfrmControle::InstalleerIdle()
{
    ZetIdleHandler([this](bool& done) { IdleHint(done); }, this);
}

void TfrmControle::IdleHint(bool&)
{
    // Runs on each idle call, also when the mouse is nowhere near the list. The hover part then
    // gets a function that finds the person under a given point of the screen.
    if (m_boom) m_boom->VerwerkZoekwachtrij();
    if (m_zweef)
        GedeeldZweven().Pas(*m_zweef, m_boom && m_boom->IsOpen(), [this](QPoint c) { return DoelOnder(c); });
}

std::optional<ZweefDoel> TfrmControle::DoelOnder(QPoint cursor) const
{
    QWidget* vlak = List->viewport();
    // Asks which widget is really on top at that point. A test on the rectangle alone would also
    // answer when another window covers the list.
    if (QApplication::widgetAt(cursor) != vlak) return std::nullopt;
    const QPoint p = vlak->mapFromGlobal(cursor);
    const auto [col, row] = List->CellAt(p);
    if (col < 0 || row < 1 || row > static_cast<int>(m_rijen.size())) return std::nullopt;
    const std::int32_t persoon = PersoonOpHoogte(row, p.y() - List->rowViewportPosition(row - 1));
    if (persoon <= 0) return std::nullopt;
    return ZweefDoel{static_cast<std::uint32_t>(persoon), {}};
}

// ---- housekeeping

void TfrmControle::ToonAantal()
{
    Paneel1->setText(QString::number(List->RowCount() - 1));
}

void TfrmControle::showEvent(QShowEvent* event)
{
    const auto& c = Nsprogrammasettings::ProgramSettings.Check;
    // Takes the place saved at the last close; a width or height of 0 means that none was saved
    // and gives 600 by 800. The place is corrected to the screen afterwards, since the saved one
    // may lie outside the present screens.
    move(c.ScreenLeft, c.ScreenTop);
    resize(c.ScreenWidth > 0 ? c.ScreenWidth : 600, c.ScreenHeight > 0 ? c.ScreenHeight : 800);
    KeepFormOnScreen(this);
    StirwenForm::showEvent(event);
    // After the base class has handled the event, so that the viewport has its shown width.
    List->ZetColWidth(0, List->viewport()->width());
    const auto& scherm = nsStirwenSettings::PreferencesScreen;
    List->SelectionColor = TColorToQColor(scherm.ColorSelection);
    List->ZetGridLineColor(TColorToQColor(scherm.ColorFrame));
    InstalleerIdle();
    ToonAantal();
}

void TfrmControle::closeEvent(QCloseEvent* event)
{
    auto& c = Nsprogrammasettings::ProgramSettings.Check;
    // x and y include the window frame while width and height do not, just as move and resize
    // expect them, so the window does not shift with each opening.
    c.ScreenLeft = x();
    c.ScreenTop = y();
    c.ScreenWidth = width();
    c.ScreenHeight = height();
    // The idle handler goes first; otherwise a later idle call could bring the hover window back
    // after it was hidden.
    ClearIdleHandler(this);
    if (m_zweef) GedeeldZweven().Verberg(*m_zweef);
    StirwenForm::closeEvent(event);
}

void TfrmControle::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // Only on becoming active, not on losing it: the window then installs its idle handler again,
    // as another window may have installed its own meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        InstalleerIdle();
        ToonAantal();
    }
}

void TfrmControle::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    // The only column has to fill the list, because the horizontal scroll bar is off and anything
    // wider could not be reached.
    List->ZetColWidth(0, List->viewport()->width());
    List->viewport()->update();
    ToonAantal();
}

void TfrmControle::paintEvent(QPaintEvent* event)
{
    StirwenForm::paintEvent(event);
    ToonAantal();
}
