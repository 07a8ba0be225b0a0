/*
 * Runs the material window: a sortable grid of media records on the left, and the chosen record's
 * picture, publish switch, description and linked persons on the right. A grid choice goes through
 * GridMateriaalSelectCell, which saves a pending description edit and then lets ToonMateriaal load
 * the record into m_huidig and refill the right pane. Changes of order or columns end in VulGrid,
 * which sets the row count and shows m_huidig again. m_bezig marks stretches in which code moves
 * the grid's row or clears its selection; the selection callback does nothing then. Cell texts are
 * read from the tree on request.
 */
#include "ui/materiaal/TFrmMateriaal.h"

#include "base/DeveloperLog.h"
#include "base/HtmlEncoding.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "media/MateriaalBewerken.h"
#include "media/MateriaalKoppelen.h"
#include "media/MateriaalOrde.h"
#include "platform/IdleSlot.h"
#include "platform/ShellOpen.h"
#include "platform/StwError.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/FotoVlak.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/StirwenHelp.h"
#include "ui/TFrmFotoViewer.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/TxtFileAutoComplete.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"
#include "ui/Zweven.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/materiaal/MateriaalLijst.h"
#include "ui/materiaal/MateriaalRooster.h"
#include "ui/personenlijst/TFrmSamenvatting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

using Nsprogrammasettings::ProgramSettings;

namespace {

constexpr int kHelpContext = 90000000;
// The lock's pictures: released and locked.
constexpr int kLosPlaatje = 2;
constexpr int kVastPlaatje = 3;

// Returns a reference into the program settings, so a write through it changes the stored column
// layout directly. ColumnWidth and ColumnVWidth are indexed by column, ColumnOrder by display
// position, and ColumnSort by key rank, with column + 1 as its value and 0 as the end of the keys.
auto& Tabel()
{
    return ProgramSettings.MaterialList.Columns;
}

// Translates a display position into a column index. Both the position and the stored value are
// clamped, so position -1 or an order entry out of range still yields an index that fits the
// column tables.
int KolomOp(int positie)
{
    return std::clamp(Tabel().ColumnOrder[std::clamp(positie, 0, AantalMateriaalKolommen - 1)], 0,
                      AantalMateriaalKolommen - 1);
}

QString Materiaalmap()
{
    return nsStamboomSettings::Settings().Path;
}

// Halves go away from zero: 3 at font scale 1.5 is 4.5 and becomes 5.
int Rond(double waarde)
{
    return int(std::lround(waarde));
}

// The pixels a splitter shares among its two panes.
int Ruimte(const QSplitter* splitter)
{
    const int maat = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
    // At least 2, so that both panes can have a pixel and the callers' clamps to 1..total - 1 keep
    // a valid range even when the splitter has no size yet.
    return std::max(2, maat - splitter->handleWidth());
}

// Every material column can be sorted.
std::int32_t g_nietSorteerbaar[AantalMateriaalKolommen] = {};

} // namespace

// ---- the grid frame

MateriaalRooster::MateriaalRooster(QWidget* host, TFrmMateriaal& venster)
    : TFrmGenericStringGrid(host, {}, g_nietSorteerbaar, Tabel().ColumnSort, Tabel().ColumnWidth,
                            Tabel().ColumnVWidth, Tabel().ColumnOrder, AantalMateriaalKolommen, venster.Boom(), false),
      m_venster(venster)
{
    setObjectName(QStringLiteral("PnlLinks"));
    Grid->setObjectName(QStringLiteral("GridMateriaal"));
    Grid->ZetRangeSelect(true);
    Grid->ZetDefaultRowHeight(18);

    ToolBar = new QWidget(PnlTop);
    ToolBar->setObjectName(QStringLiteral("ControlBar"));
    // A first size only: Herschik stretches the bar over PnlTop and scales its height with the
    // font.
    ToolBar->setGeometry(0, 0, 200, 33);
    auto* balk = new QHBoxLayout(ToolBar);
    balk->setContentsMargins(2, 2, 2, 2);
    ButLijst = new QToolButton(ToolBar);
    ButLijst->setObjectName(QStringLiteral("ButLijst"));
    ButLijst->setAutoRaise(true);
    ButLijst->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    ButLijst->setToolTip(QStringLiteral("Overzicht..."));
    balk->addWidget(ButLijst);
    ButLock = new QToolButton(ToolBar);
    ButLock->setObjectName(QStringLiteral("ButLock"));
    ButLock->setAutoRaise(true);
    ButLock->setText(QStringLiteral("\u21C5"));
    // The property carries the lock's picture number; VulGrid and ButLockClick set it again from
    // SortLock.
    ButLock->setProperty("ImageIndex", kLosPlaatje);
    balk->addWidget(ButLock);
    balk->addStretch();

    Grid->ZetColCount(AantalMateriaalKolommen);
    // Row 0 is the header, so one row is an empty list. VulGrid sets the real count.
    Grid->ZetRowCount(1);
    Grid->OnGetDisplText = [this](int col, int row, QString& text) { GetDisplText(col, row, text); };
}

// Supplies the text of one cell on demand. Row 0 gets the column title with its markup intact; row
// n reads list position n - 1, so row 1 is position 0. Without a tree or a record at that position
// the cell is empty. A column outside the table leaves the text as it was passed in.
void MateriaalRooster::GetDisplText(int col, int row, QString& text) const
{
    if (col < 0 || col >= AantalMateriaalKolommen) return;
    if (row == 0) {
        text = m_venster.KolomTitel(col);
        return;
    }
    Stamboom* boom = HuidigeStamboom;
    text.clear();
    if (!boom || row < 1) return;
    const std::optional<ARCHIVE> record = boom->MateriaalOpPositie(std::uint32_t(row - 1));
    if (!record) return;
    // Stored names and descriptions are data: every character that the cell
    // markup reads is escaped, so a "<b>" in a description shows as typed.
    text = HtmlEscape(MateriaalKolomWaarde(*boom, *record, KolomOp(col)));
}

// Remembers the material by number instead of by row, because a sort moves the rows while the
// numbers stay. The first selected range goes before the current row: with rows 5-8 selected, the
// material of row 5 is kept. The header row or a missing tree leaves 0, for which HerstelPositie
// finds no row.
void MateriaalRooster::BewaarPositie()
{
    m_onthouden = 0;
    const auto bereiken = Grid->SelectedRowRanges();
    const int row = bereiken.isEmpty() ? Grid->Row() : bereiken.first().first;
    Stamboom* boom = HuidigeStamboom;
    if (boom && row >= 1)
        if (const std::optional<ARCHIVE> a = boom->MateriaalOpPositie(std::uint32_t(row - 1)))
            m_onthouden = std::uint32_t(a->Nummer);
    // This panel counts the rows from a search result onward that share its value, which no longer
    // holds once the order changes.
    m_venster.StatusPanelen[3]->clear();
}

// Looks the remembered number up in the new order and shows that material again. The old row
// selection is dropped first, since the same row numbers now stand for other materials.
void MateriaalRooster::HerstelPositie()
{
    {
        const QScopedValueRollback<bool> bezig(m_venster.m_bezig, true);
        Grid->ClearRowSelect();
    }
    const int row = m_venster.RijVan(m_onthouden);
    if (row > 0) {
        m_venster.KiesRij(row);
        // Set before VulGrid, which reloads the pane and the current row from m_huidig; without
        // this line it would go back to the material shown earlier.
        m_venster.m_huidig = m_venster.m_boom->ZoekMateriaal(m_onthouden).value_or(ARCHIVE{});
    }
    m_venster.VulGrid();
}

// Reads the setting at each question, so a click on the lock button works at once without telling
// the frame.
bool MateriaalRooster::SorterenToegestaan()
{
    return !ProgramSettings.MaterialList.SortLock;
}

void MateriaalRooster::KolommenGewijzigd()
{
    m_venster.VulGrid();
}

// Lets the arrow and page keys of a search box move through the grid: the grid gets the focus and
// then a key press made here. A key other than VK_DOWN, VK_UP or VK_PRIOR counts as page down.
void MateriaalRooster::ZoekToets(int key)
{
    Grid->setFocus();
    const Qt::Key qtKey = key == VK_DOWN    ? Qt::Key_Down
                          : key == VK_UP    ? Qt::Key_Up
                          : key == VK_PRIOR ? Qt::Key_PageUp
                                            : Qt::Key_PageDown;
    QKeyEvent druk(QEvent::KeyPress, qtKey, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack; a posted event
    // would have to be allocated on the heap.
    QApplication::sendEvent(Grid, &druk);
}

void MateriaalRooster::Sorteer()
{
    if (!HuidigeStamboom) return;
    // The rows change under the grid: no row event shows a material meanwhile.
    const QScopedValueRollback<bool> bezig(m_venster.m_bezig, true);
    // A failed reorder is logged and not passed on to the frame; the rollback object gives m_bezig
    // its old value in either case.
    try {
        MateriaalOpnieuwOrdenen(*HuidigeStamboom);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("TFrmMateriaal::GridMateriaalClickCell"), e);
    }
}

void MateriaalRooster::ToonZoekresultaat(int positie, const QList<QLineEdit*>& zoekvelden)
{
    // List position 0 is grid row 1. A negative position means that nothing was found, and the
    // material shown stays.
    if (positie >= 0) m_venster.GridMateriaalSelectCell(positie + 1);
    m_venster.StatusPanelen[3]->clear();
    // How many rows from the one found share its value in the first box's
    // column, when that box holds text.
    if (positie < 0 || zoekvelden.isEmpty() || zoekvelden.first()->text().isEmpty() || !HuidigeStamboom) return;
    // The box's tag is the rank of its sort key, and the key holds column + 1: tag 0 with a first
    // key of 3 gives column 2.
    const int k = Tag(zoekvelden.first());
    if (k < 0 || k >= AantalMateriaalKolommen) return;
    const std::int32_t kolom = SorteerSleutels[k] - 1;
    const std::uint32_t aantal = Media::AantalMetZelfdeWaarde(*HuidigeStamboom, positie, kolom);
    if (aantal == 0) return;
    QString tekst;
    switch (kolom) {
    case KolomType: tekst = QStringLiteral("Aantal met type"); break;
    case KolomPad: tekst = QStringLiteral("Aantal met pad"); break;
    case KolomNaam: tekst = QStringLiteral("Aantal met naam"); break;
    case KolomOmschrijving: tekst = QStringLiteral("Aantal met omschrijving"); break;
    default: {
        const std::optional<ARCHIVE> a = HuidigeStamboom->MateriaalOpPositie(std::uint32_t(positie));
        const bool aan = a && a->Publiceren();
        tekst = aan ? QStringLiteral("Aantal met publiceren wel") : QStringLiteral("Aantal met publiceren niet");
        break;
    }
    }
    m_venster.StatusPanelen[3]->setText(Vertaal(tekst) + QStringLiteral(": ") + QString::number(aantal));
}

// Turns the search boxes into pairs of column and text, has a search record made of them and
// answers the list position for that record, or -1 without a tree. A box whose tag or sort key is
// out of range is left out, which includes a key of 0.
int MateriaalRooster::ZoekPositie(const QList<QLineEdit*>& zoekvelden)
{
    if (!HuidigeStamboom) return -1;
    std::vector<Media::ZoekVeld> velden;
    for (const QLineEdit* box : zoekvelden) {
        const int k = Tag(box);
        if (k < 0 || k >= AantalMateriaalKolommen || SorteerSleutels[k] < 1 ||
            SorteerSleutels[k] > AantalMateriaalKolommen)
            continue;
        velden.push_back({SorteerSleutels[k] - 1, box->text()});
    }
    const Media::MateriaalZoekopdracht zoek = Media::MateriaalZoekRecord(*HuidigeStamboom, velden);
    // An entry that cannot be used is reported, but the search still goes on with the record that
    // was made.
    if (!zoek.fout.isEmpty()) ShowError(zoek.fout);
    return Media::MateriaalZoekPositie(*HuidigeStamboom, zoek.record);
}

// Completion is offered for the description column only, out of the store that also holds the
// material names and descriptions.
void MateriaalRooster::AutoAanvullen(QLineEdit* zoekveld, int kolom)
{
    if (!HuidigeStamboom || kolom != KolomOmschrijving) return;
    if (TxtFile<char16_t>* store = HuidigeStamboom->Tekstbestand(stwf::MateriaalTekst))
        AutoComplete(*store, zoekveld);
}

// ---- the window

TFrmMateriaal::TFrmMateriaal(QWidget* owner, Stamboom* boom) : StirwenForm(owner), m_boom(boom)
{
    setObjectName(QStringLiteral("FrmMateriaal"));
    setWindowTitle(QStringLiteral("Materiaal"));
    setWindowFlags(Qt::Window);
    BorderStyle = bsSizeable;
    WindowType = 19;
    ZetHelpContext(this, kHelpContext);
    m_zweven = std::make_unique<Zweven>();

    auto* rand = new QVBoxLayout(this);
    rand->setContentsMargins(0, 0, 0, 0);
    rand->setSpacing(0);
    SplitLinksRechts = new QSplitter(Qt::Horizontal, this);
    SplitLinksRechts->setObjectName(QStringLiteral("SplitLinksRechts"));
    rand->addWidget(SplitLinksRechts, 1);

    // The left pane.
    auto* links = new QWidget(SplitLinksRechts);
    links->setObjectName(QStringLiteral("PnlLinksHouder"));
    links->setLayout(new QVBoxLayout);
    links->layout()->setContentsMargins(0, 0, 0, 0);
    // The frame takes the tree from this window while it is being built, so m_boom has to be set
    // before this line; the initialiser list sees to that. The three members below are second
    // names for the frame's own controls.
    Rooster = new MateriaalRooster(links, *this);
    GridMateriaal = Rooster->Grid;
    ButLijst = Rooster->ButLijst;
    ButLock = Rooster->ButLock;
    connect(ButLijst, &QToolButton::clicked, this, [this] { ButLijstClick(); });
    connect(ButLock, &QToolButton::clicked, this, [this] { ButLockClick(); });
    // Silent while m_bezig is set: VulGrid, KiesRij and the sort move the row themselves and fill
    // the pane in their own step, so reacting here would load it twice or with a passing row.
    GridMateriaal->OnSelectionChanged = [this] {
        if (!m_bezig) GridMateriaalSelectCell(GridMateriaal->Row());
    };
    GridMateriaal->OnKeyDown = [this](int& key, TShiftState) { GridMateriaalKeyDown(key); };
    GridMateriaalPopupMenu = new QMenu(this);
    GridMateriaalPopupMenu->setObjectName(QStringLiteral("GridMateriaalPopupMenu"));
    // Two sources share one menu. A negative vasteRij means that the row is looked up under the
    // click; the header passes 0, since its clicks are not on a cell of the grid's viewport.
    // GridMateriaalPopupMenuPopup chooses the items by that row.
    const auto menuOp = [this](QWidget* bron, int vasteRij) {
        bron->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bron, &QWidget::customContextMenuRequested, this, [this, bron, vasteRij](const QPoint& plek) {
            const int row = vasteRij >= 0 ? vasteRij : GridMateriaal->CellAt(plek).second;
            GridMateriaalPopupMenuPopup(row);
            GridMateriaalPopupMenu->popup(bron->mapToGlobal(plek));
        });
    };
    menuOp(GridMateriaal->viewport(), -1);
    menuOp(GridMateriaal->horizontalHeader(), 0);

    // The right pane: name, publish switch and picture over the description,
    // over the linked persons.
    SplitRechts_BovenOnder = new QSplitter(Qt::Vertical, SplitLinksRechts);
    SplitRechts_BovenOnder->setObjectName(QStringLiteral("SplitRechts_BovenOnder"));
    SplitRechtsBoven_BovenOnder = new QSplitter(Qt::Vertical, SplitRechts_BovenOnder);
    SplitRechtsBoven_BovenOnder->setObjectName(QStringLiteral("SplitRechtsBoven_BovenOnder"));
    // The picture part: the name on top, the publish switch at the bottom and
    // the picture between them, placed by LegBeeldUit from the part's size.
    PnlFoto = new QWidget(SplitRechtsBoven_BovenOnder);
    PnlFoto->setObjectName(QStringLiteral("PnlFoto"));
    // This part has no layout object: its resize events reach LegBeeldUit through eventFilter,
    // which places the three controls.
    PnlFoto->installEventFilter(this);
    PnlFoto->setMinimumHeight(1);
    LblFotonaam = new QLabel(QStringLiteral(" "), PnlFoto);
    LblFotonaam->setObjectName(QStringLiteral("LblFotonaam"));
    LblFotonaam->setTextFormat(Qt::PlainText);
    MatPriv = new QCheckBox(QStringLiteral("Publiceren"), PnlFoto);
    MatPriv->setObjectName(QStringLiteral("_MATPRIV"));
    Foto = new FotoVlak(PnlFoto);
    Foto->setObjectName(QStringLiteral("Foto"));
    // Placed by hand between the name and the switch: its own minimum would push
    // it past the bottom of a low picture part.
    Foto->setMinimumSize(0, 0);
    Foto->Klik = [this](Qt::KeyboardModifiers toetsen) { FotoClick(toetsen); };
    Foto->Dubbelklik = [this](Qt::KeyboardModifiers toetsen) { FotoDblClick(toetsen); };
    // clicked is not emitted when the check state is set by code, so ToonPubliekstatus can change
    // the box without publishing anything.
    connect(MatPriv, &QCheckBox::clicked, this, [this] { MatPrivClick(); });

    Omschrijving = new QPlainTextEdit(SplitRechtsBoven_BovenOnder);
    Omschrijving->setObjectName(QStringLiteral("Omschrijving"));
    Omschrijving->setFrameShape(QFrame::NoFrame);
    // The panes' own rules bound the sizes (see the splitter handlers), not the
    // controls' preferred minimums.
    Omschrijving->setMinimumHeight(1);
    Omschrijving->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Omschrijving->installEventFilter(this);
    Omschrijving->setContextMenuPolicy(Qt::CustomContextMenu);
    OmschrijvingMenu = new QMenu(this);
    OmschrijvingMenu->setObjectName(QStringLiteral("OmschrijvingMenu"));
    connect(Omschrijving, &QWidget::customContextMenuRequested, this, [this](const QPoint& plek) {
        OmschrijvingMenuPopup();
        OmschrijvingMenu->popup(Omschrijving->mapToGlobal(plek));
    });

    GridPersonen = new TAdvStringGrid(SplitRechts_BovenOnder);
    GridPersonen->setObjectName(QStringLiteral("GridPersonen"));
    GridPersonen->ZetColCount(2);
    // The header and one row are kept even when no person is linked; VulPersonen holds to the same
    // minimum.
    GridPersonen->ZetRowCount(2);
    GridPersonen->ZetDefaultRowHeight(18);
    GridPersonen->ZetRangeSelect(false);
    GridPersonen->ZetColWidth(0, 20);
    // The viewport is watched instead of the grid, because its width also changes when a scroll
    // bar comes or goes, and the second column is fitted to that width.
    m_personenVlak = GridPersonen->viewport();
    m_personenVlak->installEventFilter(this);
    GridPersonen->setMinimumHeight(1);
    GridPersonen->ZetGridImages(SymboolPlaatjes::Roosterplaatjes());
    GridPersonen->OnGetDisplText = [this](int col, int row, QString& text) { GridPersonenGetDisplText(col, row, text); };
    GridPersonen->OnClickCell = [this](int row, int) { GridPersonenSelectCell(row); };
    GridPersonen->OnDblClick = [this] { GridPersonenDblClick(); };

    // Otherwise dragging a handle far enough would fold a pane to nothing, below the minimum sizes
    // set on the controls.
    SplitLinksRechts->setChildrenCollapsible(false);
    SplitRechts_BovenOnder->setChildrenCollapsible(false);
    SplitRechtsBoven_BovenOnder->setChildrenCollapsible(false);
    connect(SplitLinksRechts, &QSplitter::splitterMoved, this, [this] { SplitLinksRechtsMoved(); });
    connect(SplitRechts_BovenOnder, &QSplitter::splitterMoved, this, [this] { SplitRechts_BovenOnderMoved(); });
    connect(SplitRechtsBoven_BovenOnder, &QSplitter::splitterMoved, this,
            [this] { SplitRechtsBoven_BovenOnderMoved(); });

    // The status bar's four panels.
    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    StatusBar = status;
    auto* panelen = new QHBoxLayout(status);
    panelen->setContentsMargins(2, 0, 2, 0);
    const int breedtes[4] = {150, 150, 150, 300};
    for (int i = 0; i < 4; ++i) {
        StatusPanelen[size_t(i)] = new QLabel(status);
        StatusPanelen[size_t(i)]->setObjectName(QStringLiteral("StatusPaneel%1").arg(i));
        StatusPanelen[size_t(i)]->setMinimumWidth(breedtes[i]);
        // Only the last panel has a stretch factor and takes the remaining width; the search
        // counts appear there.
        panelen->addWidget(StatusPanelen[size_t(i)], i == 3 ? 1 : 0);
    }
    rand->addWidget(status);

    // Gets a function that answers the tree instead of the pointer itself, so the hover follows a
    // later ZetStamboom.
    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return m_boom; }, ZweefIdle{[this](bool& done) { IdleHandler(done); }, this}, false);
    ZetClientSize(600, 800);
    StyleForm();
}

TFrmMateriaal::~TFrmMateriaal()
{
    // The idle handler holds a pointer to this window and must be gone before the window is.
    ClearIdleHandler(this);
}

// Takes ownership; the hover windows held until now are destroyed by the assignment.
void TFrmMateriaal::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    m_zweef = std::move(vensters);
}

// Moves the window to another tree or to none. The frame gets the pointer before anything is
// filled, as its cell texts come from there. For null, m_huidig and m_personen are emptied too:
// the handlers test these before they act, and their contents belong to the tree that is gone.
void TFrmMateriaal::ZetStamboom(Stamboom* boom)
{
    m_boom = boom;
    Rooster->HuidigeStamboom = boom;
    Rooster->Timer->stop();
    if (!boom) {
        m_huidig = ARCHIVE(0);
        m_personen.clear();
        GridMateriaal->ZetRowCount(1);
        GridPersonen->ZetRowCount(2);
        WisPaneel();
        return;
    }
    VulGrid();
}

void TFrmMateriaal::ApplyStyle()
{
    StirwenForm::ApplyStyle();
    Herschik();
}

// ---- the layout

void TFrmMateriaal::Herschik()
{
    // Style and resize calls can come while the constructor is still at work. The status bar is
    // made after the splitters and both grids, so its presence stands for theirs.
    if (!StatusBar) return;
    const double s = objStyle::FontScale();
    const int a = Rond(3 * s);
    StatusBar->setFixedHeight(Rond(19 * s));
    // The right pane starts 2a right of the left pane.
    SplitLinksRechts->setHandleWidth(2 * a);
    // The picture part never gets lower than its name and switch rows with a line of picture.
    if (PnlFoto) PnlFoto->setMinimumHeight(NaamHoogte() + SchakelaarHoogte() + 1);
    // The left pane's control bar in its tool-bar area (60 s high, the frame's own).
    Rooster->ToolBar->setGeometry(0, 0, std::max(0, Rooster->PnlTop->width()), Rond(33 * s));
    LegBeeldUit();
    PasPersonenAan();
}

// The designed 15 at the font scale, or more when the label's font is taller, so that the name is
// not cut off. SchakelaarHoogte does the same for the switch with 20.
int TFrmMateriaal::NaamHoogte() const
{
    return std::max(Rond(15 * objStyle::FontScale()), LblFotonaam->fontMetrics().height());
}

int TFrmMateriaal::SchakelaarHoogte() const
{
    return std::max(Rond(20 * objStyle::FontScale()), MatPriv->sizeHint().height());
}

// Divides the picture part from top to bottom into name, picture and switch. At 400 by 300 with
// rows of 15 and 20, the name gets 240 by 15, the picture 400 by 265 from y 15, and the switch
// starts at y 280 with a width of 120, or more if its text needs it.
void TFrmMateriaal::LegBeeldUit()
{
    if (!PnlFoto) return;
    // The widths are parts of the right pane's width; the picture part fills it.
    const int breedte = PnlFoto->width();
    const int hoogte = PnlFoto->height();
    const int naam = NaamHoogte();
    const int schakelaar = SchakelaarHoogte();
    // The switch keeps its text whole where its part of the width is too narrow.
    const int schakelaarBreedte = std::min(breedte, std::max(Rond(0.3 * breedte), MatPriv->sizeHint().width()));
    LblFotonaam->setGeometry(0, 0, Rond(0.6 * breedte), naam);
    // When the part is lower than both rows together the switch stays below the name instead of
    // covering it, and the picture gets height 0.
    MatPriv->setGeometry(0, std::max(naam, hoogte - schakelaar), schakelaarBreedte, schakelaar);
    Foto->setGeometry(0, naam, breedte, std::max(0, hoogte - naam - schakelaar));
}

// Column 0 holds the tick and keeps 20 pixels; the names get what is left of the viewport, down to
// 0 in a very narrow pane.
void TFrmMateriaal::PasPersonenAan()
{
    if (!GridPersonen) return;
    GridPersonen->ZetColWidth(0, 20);
    GridPersonen->ZetColWidth(1, std::max(0, GridPersonen->viewport()->width() - 20));
}

void TFrmMateriaal::SplitLinksRechtsMoved()
{
    Herschik();
}

void TFrmMateriaal::SplitRechts_BovenOnderMoved()
{
    // The right upper pane keeps at least 100 pixels; its picture part becomes
    // three quarters of it.
    const int totaal = Ruimte(SplitRechts_BovenOnder);
    // The upper bound is applied last, so the lower pane keeps a pixel even where 100 does not
    // fit: with 80 to share, boven becomes 79.
    const int boven = std::min(std::max(100, SplitRechts_BovenOnder->sizes().value(0)), totaal - 1);
    // setSizes does not emit splitterMoved, so this correction does not call the handler again.
    if (boven != SplitRechts_BovenOnder->sizes().value(0)) SplitRechts_BovenOnder->setSizes({boven, totaal - boven});
    const int binnen = Ruimte(SplitRechtsBoven_BovenOnder);
    // An upper pane of 300 gives the picture part 225 and leaves the rest to the description. This
    // replaces a division the user made with the inner handle.
    const int beeld = std::min(Rond(0.75 * boven), binnen - 1);
    SplitRechtsBoven_BovenOnder->setSizes({beeld, binnen - beeld});
    Herschik();
}

void TFrmMateriaal::SplitRechtsBoven_BovenOnderMoved()
{
    // The picture part keeps at least 100 pixels.
    const int totaal = Ruimte(SplitRechtsBoven_BovenOnder);
    const int beeld = std::min(std::max(100, SplitRechtsBoven_BovenOnder->sizes().value(0)), totaal - 1);
    if (beeld != SplitRechtsBoven_BovenOnder->sizes().value(0))
        SplitRechtsBoven_BovenOnder->setSizes({beeld, totaal - beeld});
    Herschik();
}

void TFrmMateriaal::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    Herschik();
}

// ---- showing, activation and the settings

void TFrmMateriaal::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
}

// Opens the window at its stored place, divides the panes and chooses the program's current
// material. The order matters: the sizes need a shown window, and choosing a row needs the row
// count that VulGrid sets.
void TFrmMateriaal::FormShow()
{
    TranslateControls(this);
    const auto& plek = ProgramSettings.Material;
    move(plek.ScreenLeft, plek.ScreenTop);
    // Without a stored size the window keeps the one from the constructor.
    if (plek.ScreenWidth > 0 && plek.ScreenHeight > 0) resize(plek.ScreenWidth, plek.ScreenHeight);
    KeepFormOnScreen(this);
    show();
    // Once shown, the panes get their stored sizes out of the space the
    // splitters have at this window size (a splitter spreads a total that differs over its panes).
    const int breedte = Ruimte(SplitLinksRechts);
    // A stored width of 0 or less becomes 300, and the clamp leaves both panes at least one pixel:
    // a stored 400 in a space of 350 gives 349 and 1.
    const int links = std::clamp(plek.PanelLeftWidth > 0 ? plek.PanelLeftWidth : 300, 1, breedte - 1);
    SplitLinksRechts->setSizes({links, breedte - links});
    const int hoogte = Ruimte(SplitRechts_BovenOnder);
    const int boven = std::clamp(plek.PanelRT > 0 ? plek.PanelRT : 290, 1, hoogte - 1);
    SplitRechts_BovenOnder->setSizes({boven, hoogte - boven});
    // Measured after the outer splitter has its sizes, because this splitter lies in its upper
    // pane.
    const int binnen = Ruimte(SplitRechtsBoven_BovenOnder);
    const int beeld = std::clamp(plek.PanelRTT > 0 ? plek.PanelRTT : 203, 1, binnen - 1);
    SplitRechtsBoven_BovenOnder->setSizes({beeld, binnen - beeld});
    Herschik();
    raise();
    // From here on hiding the window or leaving it may store the placement; before this point the
    // pane sizes were not yet the user's.
    m_getoond = true;
    GridMateriaal->setFocus();
    if (!m_boom) return;
    VulGrid();
    // The Diensten functions are optional; an unset one counts as no current material.
    std::uint32_t materiaal = Diensten.huidigMateriaal ? Diensten.huidigMateriaal() : 0;
    int row = RijVan(materiaal);
    if (row == 0) {
        // Without a current material: where an empty record sorts.
        const std::int32_t positie = Media::MateriaalZoekPositie(*m_boom, ARCHIVE(0));
        // A position of -1 gives row 0, after which nothing is chosen.
        row = positie + 1;
    }
    if (row > 0) {
        // KiesRij moves the row without running the selection callback, so the pane has to be
        // filled by this separate call.
        GridMateriaalSelectCell(row);
        KiesRij(row);
    }
}

// A spontaneous hide comes from the window system, for instance when the window is minimised, and
// stores nothing. A hide by the program saves the placement and columns and takes the hover window
// away; m_getoond limits that to once for each FormShow.
void TFrmMateriaal::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous() && m_getoond) {
        m_getoond = false;
        BewaarPlaats();
        Rooster->BewaarKolommen();
        m_zweven->Verberg(*m_zweef);
    }
    StirwenForm::hideEvent(event);
}

// Stores what FormShow reads back. x() and y() include the window frame, as move() expects, while
// width() and height() leave it out, as resize() does, so the window returns to the same place.
// The first entry of sizes() is the left or upper pane.
void TFrmMateriaal::BewaarPlaats()
{
    auto& plek = ProgramSettings.Material;
    plek.ScreenTop = y();
    plek.ScreenLeft = x();
    plek.ScreenWidth = width();
    plek.ScreenHeight = height();
    plek.PanelLeftWidth = SplitLinksRechts->sizes().value(0);
    plek.PanelRT = SplitRechts_BovenOnder->sizes().value(0);
    plek.PanelRTT = SplitRechtsBoven_BovenOnder->sizes().value(0);
}

void TFrmMateriaal::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        // The idle work for the search queue and the hover runs while this window is active; the
        // other branch takes the handler away again.
        ZetIdleHandler([this](bool& done) { IdleHandler(done); }, this);
        if (!Rooster->Zoekvelden.isEmpty()) Rooster->Zoekvelden.first()->setFocus();
    } else {
        if (m_getoond) BewaarPlaats();
        // Writes a pending description before the user works in another window. If the focus loss
        // has already done so, the text equals the remembered one and nothing is written again.
        OmschrijvingExit();
        ClearIdleHandler(this);
    }
}

void TFrmMateriaal::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        StirwenHelp::Instance().ShowForControl(QApplication::focusWidget() ? QApplication::focusWidget() : this);
        return;
    }
    StirwenForm::keyPressEvent(event);
}

// Reacts to three watched objects and then passes the event on to the base class, so the controls
// still handle their own focus and resize events.
bool TFrmMateriaal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Omschrijving && event->type() == QEvent::FocusOut) OmschrijvingExit();
    if (watched == PnlFoto && event->type() == QEvent::Resize) LegBeeldUit();
    if (watched == m_personenVlak && event->type() == QEvent::Resize) PasPersonenAan();
    return StirwenForm::eventFilter(watched, event);
}

// ---- the grid

QString TFrmMateriaal::KolomTitel(int positie) const
{
    const int kolom = KolomOp(positie);
    const QString kop = Vertaal(QString::fromUtf8(kMateriaalKolommen[size_t(kolom)].kop));
    const auto& sleutels = Tabel().ColumnSort;
    // The sort keys stand at the front of the array and a 0 ends them. With keys 3, 1, 0 the title
    // of column 2 is bold with (1), that of column 0 bold with (2), and the others are plain.
    for (int k = 0; k < AantalMateriaalKolommen && sleutels[k] != 0; ++k)
        if (sleutels[k] == kolom + 1)
            return QStringLiteral("<b>") + kop + QStringLiteral(" (") + QString::number(k + 1) + QStringLiteral(")</b>");
    return kop;
}

// Grid columns are display positions while widths are stored by column, hence the step through
// KolomOp. A hidden column stays in the grid with width 0, so that grid columns and display
// positions keep matching.
void TFrmMateriaal::ZetKolomBreedtes()
{
    for (int i = 0; i < AantalMateriaalKolommen; ++i) {
        const int kolom = KolomOp(i);
        GridMateriaal->ZetColWidth(i, std::max(0, Tabel().ColumnVWidth[kolom]));
        // The short marks and counts stand in the middle of their columns.
        const bool midden = kolom == KolomPubliek || kolom == KolomBestaand || kolom == KolomKoppelingen;
        GridMateriaal->ZetColAlignment(i, midden ? Qt::AlignHCenter : Qt::AlignLeft);
    }
}

// Called from VulGrid, so changed colour preferences show at the next refill.
void TFrmMateriaal::ZetKleuren()
{
    const auto& scherm = nsStirwenSettings::PreferencesScreen;
    for (TAdvStringGrid* grid : {GridMateriaal, GridPersonen}) {
        grid->SelectionColor = TColorToQColor(scherm.ColorSelection);
        QPalette kleuren = grid->palette();
        kleuren.setColor(QPalette::Base, scherm.ColorIncludeLists ? TColorToQColor(scherm.ColorSecondary)
                                                                  : palette().color(QPalette::Button));
        grid->setPalette(kleuren);
    }
}

// Brings the window in line with the tree and the settings: row count, current material, lock
// button, status text, column widths, search boxes and colours. Without a tree it changes nothing;
// ZetStamboom empties the window in that case.
void TFrmMateriaal::VulGrid()
{
    if (!m_boom) return;
    const std::uint32_t aantal = m_boom->AantalMateriaal();
    {
        const QScopedValueRollback<bool> bezig(m_bezig, true);
        // One row more than there are materials, for the header. The minimum is taken before
        // adding 1, so the sum is at most INT32_MAX and does not overflow an int.
        GridMateriaal->ZetRowCount(int(std::min<std::uint32_t>(aantal, INT32_MAX - 1)) + 1);
        GridMateriaal->ZetColCount(AantalMateriaalKolommen);
    }
    // Reads the material again by its number, so a changed record shows its new values and the row
    // follows it through a new order. It comes after the row count, as the row has to exist before
    // it can be made current.
    Ververs(std::uint32_t(m_huidig.Nummer));
    GridMateriaal->BeginUpdate();
    ButLijst->setToolTip(Vertaal(QStringLiteral("Overzicht...")));
    const bool vast = ProgramSettings.MaterialList.SortLock;
    ButLock->setProperty("ImageIndex", vast ? kVastPlaatje : kLosPlaatje);
    ButLock->setToolTip(Vertaal(vast ? QStringLiteral("Sortering vrijgeven") : QStringLiteral("Sortering vastzetten")));
    StatusPanelen[0]->setText(Vertaal(QStringLiteral("Bestanden")) + QStringLiteral(": ") + QString::number(aantal));
    ZetKolomBreedtes();
    Rooster->MaakZoekvelden(true);
    ZetKleuren();
    GridMateriaal->EndUpdate();
    GridMateriaal->viewport()->update();
    GridMateriaal->RepaintHeader();
}

// Finds the grid row of a material number. The record's place in the sort order and its number
// together go to MateriaalPositie, and the header adds one: position 0 is row 1. Row 0 is the
// header and so serves as the answer for nothing found: no tree, number 0 or an unknown number.
int TFrmMateriaal::RijVan(std::uint32_t materiaal) const
{
    if (!m_boom || materiaal == 0) return 0;
    const std::optional<ARCHIVE> record = m_boom->ZoekMateriaal(materiaal);
    if (!record) return 0;
    return int(m_boom->MateriaalPositie(materiaal, Media::MateriaalZoekPositie(*m_boom, *record))) + 1;
}

// Makes a row current without filling the pane and scrolls it into view with up to four rows above
// it: row 20 puts row 16 on top, row 3 puts row 1 there. The header and rows past the end are
// ignored.
void TFrmMateriaal::KiesRij(int row)
{
    if (row < 1 || row >= GridMateriaal->RowCount()) return;
    const QScopedValueRollback<bool> bezig(m_bezig, true);
    GridMateriaal->ZetRow(row);
    GridMateriaal->ZetTopRow(std::max(1, row - 4));
}

void TFrmMateriaal::GridMateriaalSelectCell(int row)
{
    if (!m_boom) return;
    std::uint32_t nummer = 0;
    if (row >= 1)
        if (const std::optional<ARCHIVE> a = m_boom->MateriaalOpPositie(std::uint32_t(row - 1)))
            nummer = std::uint32_t(a->Nummer);
    if (nummer == 0) {
        WisPaneel();
        return;
    }
    // Has to come before ToonMateriaal: the edit belongs to the material still in m_huidig, and
    // loading the next one replaces both the record and the text in the box.
    OmschrijvingExit();
    // The row the user chose, without touching the selection.
    ToonMateriaal(nummer);
}

// Escape drops the selection of rows, provided that a material row is current.
void TFrmMateriaal::GridMateriaalKeyDown(int key)
{
    if (key != VK_ESCAPE) return;
    const int row = GridMateriaal->Row();
    if (row >= 1 && row < GridMateriaal->RowCount()) MitFilterGeenClick();
}

void TFrmMateriaal::MitFilterGeenClick()
{
    VulGrid();
    {
        // Clearing would otherwise count as a choice and load the pane again.
        const QScopedValueRollback<bool> bezig(m_bezig, true);
        GridMateriaal->ClearRowSelect();
    }
    StatusPanelen[1]->clear();
    StatusPanelen[2]->setText(Vertaal(QStringLiteral("Selectie")) + QStringLiteral(": ") +
                              QString::number(GridMateriaal->SelectedRowCount()));
}

void TFrmMateriaal::ButLockClick()
{
    // A reference, so the switch is written straight into the setting that SorterenToegestaan
    // reads.
    bool& vast = ProgramSettings.MaterialList.SortLock;
    vast = !vast;
    ButLock->setProperty("ImageIndex", vast ? kVastPlaatje : kLosPlaatje);
    ButLock->setToolTip(Vertaal(vast ? QStringLiteral("Sortering vrijgeven") : QStringLiteral("Sortering vastzetten")));
}

// Builds the menu anew for the clicked place: the selection commands on a material row, the column
// switches on row 0, and no items for a negative row. Clearing first deletes the former actions
// together with their connections.
void TFrmMateriaal::GridMateriaalPopupMenuPopup(int row)
{
    GridMateriaalPopupMenu->clear();
    if (row > 0) {
        QAction* alles = GridMateriaalPopupMenu->addAction(Vertaal(QStringLiteral("Selecteer al het materiaal")));
        alles->setObjectName(QStringLiteral("MitSelecteerAlles"));
        alles->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        connect(alles, &QAction::triggered, this, [this] { GridMateriaalPopupMenuSelectAll(); });
        GridMateriaalPopupMenu->addSeparator();
        QAction* lijst = GridMateriaalPopupMenu->addAction(
            Vertaal(QStringLiteral("Overzicht van geselecteerd materiaal")) + QStringLiteral("..."));
        lijst->setObjectName(QStringLiteral("MitOverzicht"));
        connect(lijst, &QAction::triggered, this, [this] { ButLijstClick(); });
        return;
    }
    if (row < 0) return;
    const auto& sleutels = Tabel().ColumnSort;
    for (int positie = 0; positie < AantalMateriaalKolommen; ++positie) {
        const int kolom = KolomOp(positie);
        QAction* item = GridMateriaalPopupMenu->addAction(Vertaal(QString::fromUtf8(kMateriaalKolommen[size_t(kolom)].kiezer)));
        item->setCheckable(true);
        item->setChecked(Tabel().ColumnVWidth[kolom] != 0);
        // ColumnSort holds column + 1, so that is the value to look for. A sort key is shown
        // greyed, in step with KolomMenuClick, which refuses to hide one.
        const bool sleutel = std::find(sleutels, sleutels + AantalMateriaalKolommen, kolom + 1) !=
                             sleutels + AantalMateriaalKolommen;
        item->setEnabled(!sleutel);
        // Passes the display position, which KolomMenuClick turns back into the column; this holds
        // as long as the column order stays the same while the menu is open.
        connect(item, &QAction::triggered, this, [this, positie] { KolomMenuClick(positie); });
    }
    GridMateriaalPopupMenu->addSeparator();
    QAction* standaard = GridMateriaalPopupMenu->addAction(Vertaal(QStringLiteral("Standaardinstelling")));
    standaard->setObjectName(QStringLiteral("MitStandaard"));
    connect(standaard, &QAction::triggered, this, [this] { StandaardinstellingClick(); });
}

void TFrmMateriaal::GridMateriaalPopupMenuSelectAll()
{
    // The header is part of the row count: 51 rows select 1 to 50, and a count of 1 selects
    // nothing.
    const int aantal = GridMateriaal->RowCount() - 1;
    if (aantal > 0) GridMateriaal->SelectRows(1, aantal);
}

void TFrmMateriaal::KolomMenuClick(int positie)
{
    const int kolom = KolomOp(positie);
    auto& t = Tabel();
    if (std::find(t.ColumnSort, t.ColumnSort + AantalMateriaalKolommen, kolom + 1) !=
        t.ColumnSort + AantalMateriaalKolommen)
        return; // a sort key stays visible
    if (t.ColumnVWidth[kolom] != 0) {
        // Hiding keeps the width for the way back: a visible width of 120 moves to ColumnWidth and
        // ColumnVWidth becomes 0; the next click copies the 120 back.
        t.ColumnWidth[kolom] = t.ColumnVWidth[kolom];
        t.ColumnVWidth[kolom] = 0;
    } else {
        t.ColumnVWidth[kolom] = std::max(0, t.ColumnWidth[kolom]);
    }
    ZetKolomBreedtes();
    Rooster->MaakZoekvelden(true);
    GridMateriaal->RepaintHeader();
    VulGrid();
}

// Follows the steps of a sort: remember the material, change the keys, reorder, restore.
// BewaarPositie has to run before the reorder, because it finds the material by its row in the old
// order.
void TFrmMateriaal::StandaardinstellingClick()
{
    if (!m_boom) return;
    Rooster->BewaarPositie();
    Nsprogrammasettings::ResetMaterialListColumns();
    {
        const QScopedValueRollback<bool> bezig(m_bezig, true);
        try {
            MateriaalOpnieuwOrdenen(*m_boom);
        } catch (const std::exception& e) {
            DeveloperLogException(QStringLiteral("TFrmMateriaal::GridMateriaalPopUpMenuItemClick"), e);
        }
    }
    ZetKolomBreedtes();
    GridMateriaal->RepaintHeader();
    // Also reached when reordering threw, so the grid is filled again from the tree in whatever
    // order it has then. The m_bezig block has ended by now.
    Rooster->HerstelPositie();
}

// ---- the item pane

QString TFrmMateriaal::VolledigPad() const
{
    // Pad is the number of a text, with 0 for no name. The result can also be empty for a name
    // that is present, so an empty answer does not prove that none is stored; FotoDblClick tests
    // for that separately.
    if (!m_boom || m_huidig.Pad == 0) return {};
    const QString naam = m_boom->TekstVan(stwf::MateriaalTekst, m_huidig.Pad);
    return Media::VolledigeNaam(Materiaalmap(), naam);
}

// Moves the row silently and then fills the pane in one explicit call. A number without a row
// leaves the current row where it is and loads an empty pane. Unlike KiesRij it does not set the
// top row.
void TFrmMateriaal::Ververs(std::uint32_t materiaal)
{
    const int row = RijVan(materiaal);
    if (row > 0) {
        const QScopedValueRollback<bool> bezig(m_bezig, true);
        GridMateriaal->ZetRow(row);
    }
    ToonMateriaal(materiaal);
}

void TFrmMateriaal::ToonMateriaal(std::uint32_t materiaal)
{
    // Goes first, because VulPersonen reads the links of the material that this call puts in
    // m_huidig.
    UpdateArchive(materiaal);
    VulPersonen();
    QPalette kleuren = Omschrijving->palette();
    kleuren.setColor(QPalette::Base, TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSecondary));
    Omschrijving->setPalette(kleuren);
}

void TFrmMateriaal::WisPaneel()
{
    LblFotonaam->setText(QStringLiteral(" "));
    Foto->Wis();
}

// Loads a material into m_huidig and shows its name, picture or icon, description and publish
// state. Number 0 or an unknown number leaves an empty record, whose text numbers of 0 make the
// helper answer empty strings, so the pane goes blank without a separate path.
void TFrmMateriaal::UpdateArchive(std::uint32_t materiaal)
{
    m_huidig = ARCHIVE(0);
    if (m_boom && materiaal != 0)
        if (const std::optional<ARCHIVE> a = m_boom->ZoekMateriaal(materiaal)) m_huidig = *a;
    Foto->Wis();
    const auto tekst = [this](std::uint32_t n) {
        return n != 0 && m_boom ? m_boom->TekstVan(stwf::MateriaalTekst, n) : QString();
    };
    const QString naam = tekst(m_huidig.Pad);
    LblFotonaam->setText(naam.isEmpty() ? QStringLiteral(" ") : naam);
    // volledig is the path that files are read from and can be empty for a stored name; getoond is
    // used for messages and for choosing an icon by name.
    const QString volledig = naam.isEmpty() ? QString() : Media::VolledigeNaam(Materiaalmap(), naam);
    const QString getoond = naam.isEmpty() ? QString() : Media::WeergaveNaam(Materiaalmap(), naam);
    bool beeld = false;
    // An image that cannot be read is logged and reported, and beeld stays false, so the file
    // type's icon takes its place below.
    if (!volledig.isEmpty() && QFileInfo(volledig).isFile() && IsImageFile(volledig)) {
        QString reden;
        if (Foto->ToonBestand(volledig, reden)) {
            beeld = true;
        } else {
            DeveloperLogLine(QStringLiteral("TFrmMateriaal::UpdateArchive"), reden + QStringLiteral(": ") + volledig);
            ShowInformation(Vertaal(QStringLiteral("Fout bij openen bestand")) + u' ' + QDir::toNativeSeparators(getoond));
        }
    }
    if (!beeld && !naam.isEmpty()) {
        // The file type's icon: by the file when it is there, else by its name.
        static QFileIconProvider iconen;
        const QFileInfo info(volledig.isEmpty() ? getoond : volledig);
        QIcon icoon = iconen.icon(info);
        if (icoon.isNull()) icoon = iconen.icon(QAbstractFileIconProvider::File);
        Foto->ToonIcoon(icoon);
    }
    // The reference that OmschrijvingExit compares with. It has to be the text put in the box, or
    // leaving the box would store a change that nobody typed.
    m_getoondeOmschrijving = tekst(m_huidig.Titel);
    {
        const QSignalBlocker stil(Omschrijving);
        Omschrijving->setPlainText(m_getoondeOmschrijving);
    }
    ToonPubliekstatus(m_boom && m_huidig.Nummer != 0 ? Publiekstatus(*m_boom, m_huidig) : 0);
}

// Shows 0 as clear, 1 as set and 2 as greyed. The third state is allowed only while it is shown,
// since a tristate box would step through it on the user's clicks as well. The status is
// remembered because a click changes the box before MatPrivClick runs.
void TFrmMateriaal::ToonPubliekstatus(int status)
{
    m_publiekstatus = status;
    const QSignalBlocker stil(MatPriv);
    MatPriv->setTristate(status == 2);
    MatPriv->setCheckState(status == 2 ? Qt::PartiallyChecked : status == 1 ? Qt::Checked : Qt::Unchecked);
}

void TFrmMateriaal::MatPrivClick()
{
    if (!m_boom || m_huidig.Nummer == 0) {
        // Qt has already flipped the box; this puts the remembered state back.
        ToonPubliekstatus(m_publiekstatus);
        return;
    }
    // Greyed or clear: a click publishes; set: it withholds.
    const bool aan = m_publiekstatus != 1;
    const auto materiaal = std::uint32_t(m_huidig.Nummer);
    if (!Media::PubliceerVoorAlleKoppelingen(*m_boom, materiaal, aan))
        DeveloperLogLine(QStringLiteral("TFrmMateriaal::_MATPRIVClick"),
                         QStringLiteral("materiaal %1 niet gewijzigd").arg(materiaal));
    // Reads the state back from the tree, so the box shows what is stored even if the change
    // failed, and m_publiekstatus in the next line is the new one.
    VulGrid();
    if (Diensten.zetPubliceren) Diensten.zetPubliceren(m_publiekstatus == 1);
}

// Stores the description if it differs from the text last shown. It runs when the box loses the
// focus, when the window is deactivated and before another material is chosen, so it has to cope
// with repeated calls.
void TFrmMateriaal::OmschrijvingExit()
{
    if (!m_boom || m_huidig.Nummer == 0) return;
    const QString tekst = Omschrijving->toPlainText();
    if (tekst == m_getoondeOmschrijving) return;
    const auto materiaal = std::uint32_t(m_huidig.Nummer);
    // Set before storing, so that a further call finds no difference and does not write the same
    // text again.
    m_getoondeOmschrijving = tekst;
    const int uitkomst = Media::ZetMateriaalOmschrijving(*m_boom, materiaal, tekst);
    // After outcome 2 the record is fetched again, so that m_huidig, and with it the text number
    // in Titel, is current.
    if (uitkomst == 2)
        if (const std::optional<ARCHIVE> a = m_boom->ZoekMateriaal(materiaal)) m_huidig = *a;
    VulPersonen();
    GridMateriaal->viewport()->update();
    if (Diensten.toonPersoon) Diensten.toonPersoon();
}

void TFrmMateriaal::OmschrijvingMenuPopup()
{
    OmschrijvingMenu->clear();
    try {
        QPlainTextEdit* edit = Omschrijving;
        const bool selectie = edit->textCursor().hasSelection();
        // Adds one entry that works on the editor. Its enabled state is fixed here, which is
        // enough because the menu is built anew before each popup.
        const auto item = [this](const char* tekst, QKeySequence toets, bool aan, auto doe) {
            QAction* a = OmschrijvingMenu->addAction(Vertaal(QString::fromUtf8(tekst)));
            a->setShortcut(toets);
            a->setEnabled(aan);
            connect(a, &QAction::triggered, this, doe);
        };
        item("Ongedaan maken", QKeySequence::Undo, edit->document()->isUndoAvailable(), [edit] { edit->undo(); });
        item("Knippen", QKeySequence::Cut, selectie, [edit] { edit->cut(); });
        item("Kopi\u00EBren", QKeySequence::Copy, selectie, [edit] { edit->copy(); });
        const QClipboard* klembord = QApplication::clipboard();
        item("Plakken", QKeySequence::Paste, klembord && !klembord->text().isEmpty(), [edit] { edit->paste(); });
        item("Verwijderen", QKeySequence(), selectie, [edit] { edit->textCursor().removeSelectedText(); });
        item("Alles selecteren", QKeySequence::SelectAll, !edit->toPlainText().isEmpty(), [edit] { edit->selectAll(); });
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("TFrmMateriaal::EditChange"), e);
    }
}

// Reads the persons linked to m_huidig. Entry i of m_personen belongs to grid row i + 1, and the
// handlers for display, click, double click and hover count on that.
void TFrmMateriaal::VulPersonen()
{
    m_personen.clear();
    if (m_boom && m_huidig.Nummer != 0)
        for (auto& [persoon, link] : Media::MateriaalKoppelingenVan(*m_boom, std::uint32_t(m_huidig.Nummer)))
            m_personen.push_back({persoon, link});
    GridPersonen->ZetRowCount(std::max<int>(2, int(m_personen.size()) + 1));
    GridPersonen->ClearRowSelect();
    PasPersonenAan();
    if (!m_personen.empty()) {
        // The program's current person gets the current row if linked to this material; otherwise
        // row 1 is taken.
        const std::uint32_t huidig = Diensten.huidigePersoon ? Diensten.huidigePersoon() : 0;
        int row = 1;
        for (std::size_t i = 0; i < m_personen.size(); ++i)
            if (m_personen[i].persoon == huidig) {
                row = int(i) + 1;
                break;
            }
        GridPersonen->ZetRow(row);
    }
    GridPersonen->viewport()->update();
    GridPersonen->RepaintHeader();
}

void TFrmMateriaal::GridPersonenGetDisplText(int col, int row, QString& text) const
{
    text.clear();
    // With no linked persons the header text is left out too, so the grid is blank.
    if (m_personen.empty() || !m_boom) return;
    if (row == 0) {
        if (col == 1) text = QStringLiteral("<b>") + Vertaal(QStringLiteral("Gekoppelde personen")) + QStringLiteral("</b>");
        return;
    }
    if (row < 1 || std::size_t(row - 1) >= m_personen.size()) return;
    // The grid asks for these texts while it draws. A person that cannot be read is logged and
    // leaves an empty cell instead of breaking off the drawing.
    try {
        const GridPersonenInhoud& inhoud = m_personen[std::size_t(row - 1)];
        const PERSOON_REC persoon = m_boom->GeefPersoon(inhoud.persoon);
        // The colour tag is opened here and closed at the end of both branches. Only the person's
        // label is escaped, since the tag and the icons are markup themselves.
        const QString kleur = m_boom->PersoonKleurTag(persoon);
        if (col == 1)
            text = kleur + HtmlEscape(m_boom->PersoonLabel(persoon, true)) + m_boom->PersoonIconen(inhoud.persoon, true) +
                   QStringLiteral("</FONT>");
        else if (col == 0 && (inhoud.koppeling.Vlaggen & 1u))
            text = kleur + QStringLiteral("\u2713</FONT>");
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("TFrmMateriaal::GrdPersonenGetDisplText"), e);
        text.clear();
    }
}

void TFrmMateriaal::GridPersonenSelectCell(int row)
{
    if (row < 1 || std::size_t(row - 1) >= m_personen.size()) return;
    // The remembered text and the box are set together, as in UpdateArchive, so leaving the box
    // afterwards does not count as an edit.
    m_getoondeOmschrijving =
        m_huidig.Titel != 0 && m_boom ? m_boom->TekstVan(stwf::MateriaalTekst, m_huidig.Titel) : QString();
    {
        const QSignalBlocker stil(Omschrijving);
        Omschrijving->setPlainText(m_getoondeOmschrijving);
    }
    GridPersonen->ZetRow(row);
    GridPersonen->viewport()->update();
}

void TFrmMateriaal::GridPersonenDblClick()
{
    const int row = GridPersonen->Row();
    // Row 1 exists even without linked persons, so the current row is checked against the list
    // before it is used as an index.
    if (row < 1 || std::size_t(row - 1) >= m_personen.size()) return;
    if (Diensten.toonMateriaalVanPersoon)
        Diensten.toonMateriaalVanPersoon(m_personen[std::size_t(row - 1)].persoon, std::uint32_t(m_huidig.Nummer));
}

// With Shift the path is shown, with Ctrl the file is opened outside the program, and a plain
// click does nothing. Shift is tested first and wins when both are held.
void TFrmMateriaal::FotoClick(Qt::KeyboardModifiers toetsen)
{
    if (!m_boom || m_boom->AantalMateriaal() == 0 || m_huidig.Nummer == 0) return;
    const QString naam = m_huidig.Pad ? m_boom->TekstVan(stwf::MateriaalTekst, m_huidig.Pad) : QString();
    if (toetsen & Qt::ShiftModifier) {
        ShowInformation(QDir::toNativeSeparators(Media::WeergaveNaam(Materiaalmap(), naam)));
        return;
    }
    if (!(toetsen & Qt::ControlModifier)) return;
    // ShellOpen hands the file to the system, so it gets the path that TeOpenen answers and not
    // the stored name; an empty answer ends in the message.
    const QString echt = Media::TeOpenen(Materiaalmap(), VolledigPad());
    if (echt.isEmpty()) {
        ShowError(QStringLiteral("Het bestand kan niet geopend worden."));
        return;
    }
    ShellOpen(echt);
}

void TFrmMateriaal::FotoDblClick(Qt::KeyboardModifiers toetsen)
{
    // These modifiers belong to FotoClick; without this return a double click with Ctrl would open
    // the file from here as well.
    if (toetsen & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    if (!m_boom || m_boom->AantalMateriaal() == 0 || m_huidig.Nummer == 0) return;
    const QString volledig = VolledigPad();
    if (volledig.isEmpty()) {
        // A stored name that leads out of the folder: refused, not missing.
        const QString naam = m_huidig.Pad ? m_boom->TekstVan(stwf::MateriaalTekst, m_huidig.Pad) : QString();
        if (!naam.isEmpty() && QFileInfo::exists(Media::WeergaveNaam(Materiaalmap(), naam).replace(u'\\', u'/')))
            ShowError(QStringLiteral("Het bestand kan niet geopend worden."));
        return;
    }
    // A file that is not there is passed over without a message.
    if (!QFileInfo(volledig).isFile()) return;
    try {
        if (m_huidig.Mediasoort == 0 && IsImageFile(volledig)) {
            // A photo opens in the program's own viewer; nothing is run.
            auto* viewer = new TFrmFotoViewer(this, volledig);
            // The viewer is a child of this window and is deleted with it at the latest.
            viewer->setWindowTitle(QDir::toNativeSeparators(volledig));
            viewer->show();
            return;
        }
        // Other kinds of material take the same way out as in FotoClick: TeOpenen answers the path
        // to open, or nothing.
        const QString echt = Media::TeOpenen(Materiaalmap(), volledig);
        if (echt.isEmpty()) {
            ShowError(QStringLiteral("Het bestand kan niet geopend worden."));
            return;
        }
        ShellOpen(echt);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("TFrmMateriaal::FotoDblClick"), e);
    }
}

// ---- the hover and the online queue

void TFrmMateriaal::IdleHandler(bool&)
{
    // Each pass first works on the tree's search queue and then lets the hover judge the cursor.
    // DoelOnder is handed over as a function, to be called with the position that the hover code
    // supplies. The done flag is left as it came in.
    if (!m_boom) return;
    m_boom->VerwerkZoekwachtrij();
    if (m_zweef)
        m_zweven->Pas(*m_zweef, m_boom->IsOpen(), [this](QPoint cursor) { return DoelOnder(cursor); });
}

// Answers the linked person under a screen position, or nothing. widgetAt gives the topmost
// widget, so a menu or window lying over the grid means no target. CellAt needs viewport
// coordinates, and the header and rows without a person are refused; row 1 is the first entry of
// m_personen.
std::optional<ZweefDoel> TFrmMateriaal::DoelOnder(QPoint cursor) const
{
    QWidget* vlak = GridPersonen->viewport();
    if (QApplication::widgetAt(cursor) != vlak) return std::nullopt;
    const auto [col, row] = GridPersonen->CellAt(vlak->mapFromGlobal(cursor));
    if (col < 0 || row < 1 || std::size_t(row - 1) >= m_personen.size()) return std::nullopt;
    return ZweefDoel{m_personen[std::size_t(row - 1)].persoon, {}};
}

// ---- the material list

void TFrmMateriaal::ButLijstClick()
{
    if (!m_boom) return;
    MateriaalLijst::Toon(*this);
}
