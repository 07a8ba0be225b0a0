/*
 * Shows the open tree's sources in a grid that is never filled with cell texts: VulGrid sets the
 * number of rows, and GrdBronnenGetDisplText reads each text from the tree when the grid asks for
 * it. Row 0 is the header, so grid row r stands for list position r - 1. A grid column is a
 * position, which the order array turns into a column kind; widths and sort keys go by kind.
 * Sorting reorders the tree's own list and then refills the grid. After ZetStamboom with a tree,
 * VulGrid has to be called before its sources appear.
 */
#include "ui/bronnen/TCmpBronnen.h"

#include "base/DeveloperLog.h"
#include "base/HtmlEncoding.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "person/FeitBron.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BronZoeken.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"
#include "ui/TxtFileAutoComplete.h"
#include "ui/VclColors.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>

using Nsprogrammasettings::ProgramSettings;

namespace {

// Returns a reference, so that the constructor hands the base the arrays of the live settings and
// not those of a copy.
auto& Tabel()
{
    return ProgramSettings.SourceList.Columns;
}

// Every column of the source list can be sorted.
std::int32_t g_nietSorteerbaar[TCmpBronnen::Kolommen] = {};

// Both text tables are indexed by column kind, in the order of the Kolom enum, and not by grid
// position.
constexpr std::array<const char*, TCmpBronnen::Kolommen> kKoppen = {"Intern#", "Type", "Archief", "Akte",
                                                                    "Notitie"};
constexpr std::array<const char*, TCmpBronnen::Kolommen> kMenuTeksten = {"Intern nummer", "Type", "Archief",
                                                                         "Akte", "Notitie"};
// The lock's pictures: released and locked.
constexpr int kLosPlaatje = 2;
constexpr int kVastPlaatje = 3;

// Turns a grid position into a column kind. Position and stored kind are both clamped, so a
// damaged order setting cannot lead outside the arrays indexed by kind: position 7 reads entry 4,
// and an entry of 9 counts as 4 (KolNotitie).
int Soort(const std::int32_t* volgorde, int positie)
{
    return std::clamp(volgorde[std::clamp(positie, 0, TCmpBronnen::Kolommen - 1)], 0,
                      TCmpBronnen::Kolommen - 1);
}

} // namespace

// The base constructor makes the grid and the top panel; the bars, the menu and the grid's
// callbacks are added to them here. Modus is const, so which bars show is settled here for good.
// The frame starts with its header row only.
TCmpBronnen::TCmpBronnen(QWidget* owner, int modus)
    : TFrmGenericStringGrid(owner, {}, g_nietSorteerbaar, Tabel().ColumnSort, Tabel().ColumnWidth,
                            Tabel().ColumnVWidth, Tabel().ColumnOrder, Kolommen, nullptr, false),
      Modus(modus)
{
    setObjectName(QStringLiteral("TCmpBronnen"));
    Grid->setObjectName(QStringLiteral("GrdBronnen"));
    // One row at a time; a search box completes from the note store.
    Grid->ZetRangeSelect(false);

    ToolBar = new QWidget(PnlTop);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setGeometry(0, 0, 200, 30);
    auto* balk = new QHBoxLayout(ToolBar);
    balk->setContentsMargins(2, 2, 2, 2);
    butLock = new QToolButton(ToolBar);
    butLock->setObjectName(QStringLiteral("butLock"));
    butLock->setAutoRaise(true);
    butLock->setText(QStringLiteral("\u21C5"));
    butLock->setProperty("ImageIndex", kLosPlaatje);
    butLock->setToolTip(QStringLiteral("Sortering vastzetten"));
    balk->addWidget(butLock);
    balk->addStretch();
    connect(butLock, &QToolButton::clicked, this, [this] { butLockClick(); });

    Statusbar = new QWidget(this);
    Statusbar->setObjectName(QStringLiteral("Statusbar"));
    Statusbar->setFixedHeight(19);
    auto* panelen = new QHBoxLayout(Statusbar);
    panelen->setContentsMargins(2, 0, 2, 0);
    StatusPaneel = new QLabel(Statusbar);
    StatusPaneel->setObjectName(QStringLiteral("StatusPaneel0"));
    panelen->addWidget(StatusPaneel);
    panelen->addStretch(1);
    layout()->addWidget(Statusbar);

    PupKolommen = new QMenu(this);
    PupKolommen->setObjectName(QStringLiteral("PupKolommen"));
    Grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& plek) {
        // The menu is built anew for each right click, because its ticks and greyed items follow
        // the current widths and sort keys. The 0 is the header row, the only row the method
        // accepts.
        PupKolommenPopup(0);
        PupKolommen->popup(Grid->horizontalHeader()->mapToGlobal(plek));
    });

    Grid->OnGetDisplText = [this](int col, int row, QString& text) {
        GrdBronnenGetDisplText(col, row, text);
    };
    // The source list's own header rules: nothing without a tree or while locked.
    Grid->OnClickCell = [this](int row, int col) { GrdBronnenClickCell(row, col); };
    Grid->OnDblClick = [this] { GrdBronnenDblClick(); };

    PnlTop->setVisible(!KiesModus());
    Statusbar->setVisible(!KiesModus());
    objStyle::ApplyFont(owner ? static_cast<QObject*>(owner) : this);
    objStyle::ScaleControls(ToolBar, 10);
    objStyle::ScaleControls(Statusbar, 10);
    Grid->ZetColCount(Kolommen);
    ZetKolomBreedtes();
    Grid->ZetRowCount(1);
}

QString TCmpBronnen::Kop(int soort)
{
    return soort >= 0 && soort < Kolommen ? QString::fromUtf8(kKoppen[size_t(soort)]) : QString();
}

QString TCmpBronnen::MenuTekst(int soort)
{
    return soort >= 0 && soort < Kolommen ? QString::fromUtf8(kMenuTeksten[size_t(soort)]) : QString();
}

// Keeps the pointer without owning it, so it must be set to null before the tree goes away. The
// timer is stopped in both cases, so that nothing still pending runs against another tree or none.
void TCmpBronnen::ZetStamboom(Stamboom* stamboom)
{
    HuidigeStamboom = stamboom;
    Timer->stop();
    if (!stamboom) {
        Grid->BeginUpdate();
        Grid->ClearCells();
        Grid->ZetRowCount(1);
        Grid->EndUpdate();
        StatusPaneel->clear();
    }
}

// Widths are stored per kind, so a column that moves to another position takes its width along. A
// negative stored width is applied as 0.
void TCmpBronnen::ZetKolomBreedtes()
{
    for (int i = 0; i < Kolommen; ++i)
        Grid->ZetColWidth(i, std::max(0, KolomBreedte[Soort(KolomVolgorde, i)]));
}

// Must run again after a change of the tree, its source order or its number of sources. Without a
// tree it returns at once and leaves the grid as it is.
void TCmpBronnen::VulGrid()
{
    if (!HuidigeStamboom) return;
    // The bar heights are meant for font size 10. At size 15 the factor is 1.5, and the panel with
    // the tool bar becomes 78 high instead of 52.
    const double s = objStyle::FontSize() / 10.0;
    Grid->BeginUpdate();
    // 1.
    PnlTop->setFixedHeight(int(std::lround((WerkbalkZichtbaar() ? 52 : 22) * s)));
    // 2.
    const std::uint32_t aantal = HuidigeStamboom->AantalBronnen();
    Grid->ClearCells();
    // One row more than there are sources, for the header: 12 sources give 13 rows. The cap keeps
    // the count within an int after that 1 is added.
    Grid->ZetRowCount(int(std::min<std::uint32_t>(aantal, INT32_MAX - 1)) + 1);
    Grid->ZetColCount(Kolommen);
    ZetKolomBreedtes();
    // 3. The search boxes belong to the standalone frame.
    if (!KiesModus()) MaakZoekvelden(true);
    // 4.
    StatusPaneel->setText(Vertaal(QStringLiteral("Bronnen")) + QStringLiteral(": ") +
                          QString::number(aantal));
    // 5.
    const auto& scherm = nsStirwenSettings::PreferencesScreen;
    Grid->SelectionColor = TColorToQColor(scherm.ColorSelection);
    QPalette kleuren = Grid->palette();
    kleuren.setColor(QPalette::Base, scherm.ColorIncludeLists ? TColorToQColor(scherm.ColorSecondary)
                                                              : palette().color(QPalette::Button));
    Grid->setPalette(kleuren);
    Grid->EndUpdate();
    // The texts live outside the grid: after a sort the row count can be the same while the rows
    // show other sources, so cells and header are both painted again.
    Grid->viewport()->update();
    Grid->RepaintHeader();
}

// Gives the source's own number, not its place in the list: with the cursor on row 3 it reads
// position 2 and returns the Nummer of that record.
std::int32_t TCmpBronnen::GeselecteerdeBron() const
{
    const int row = Grid->Row();
    if (!HuidigeStamboom || row < 1) return 0;
    const std::optional<BRON> bron = HuidigeStamboom->BronOpPositie(std::uint32_t(row - 1));
    return bron ? bron->Nummer : 0;
}

// A sort key is stored as the kind plus 1, and a 0 ends the list. With keys 3, 1, 0 the archive
// column (kind 2) is titled "Archief (1)" and the number column "Intern# (2)", both in bold; the
// others stay plain.
QString TCmpBronnen::KolomTitel(int positie) const
{
    const int soort = Soort(KolomVolgorde, positie);
    const QString kop = Vertaal(Kop(soort));
    for (int k = 0; k < Kolommen && SorteerSleutels[k] != 0; ++k)
        if (SorteerSleutels[k] == soort + 1)
            return QStringLiteral("<b>") + kop + QStringLiteral(" (") + QString::number(k + 1) +
                   QStringLiteral(")</b>");
    return kop;
}

// Needs a row of 1 or higher, since row 0 would wrap round to the highest unsigned position. Texts
// are escaped because the grid takes markup, as the bold headers show; a < in a note would
// otherwise be read as a tag.
QString TCmpBronnen::CelTekst(int soort, int row) const
{
    if (!HuidigeStamboom) return {};
    const std::optional<BRON> gelezen = HuidigeStamboom->BronOpPositie(std::uint32_t(row - 1));
    if (!gelezen) return {};
    const BRON& bron = *gelezen;
    // Archive and note are both stored as numbers of texts in the note store, with 0 for no text.
    const auto notitie = [this](std::uint32_t nummer) {
        return nummer != 0 ? HtmlEscape(HuidigeStamboom->TekstVan(stwf::Notitie, nummer)) : QString();
    };
    switch (soort) {
    case KolIntern:
        return QString::number(bron.Nummer);
    case KolType:
        return HtmlEscape(BronTypeNaam(bron.Type));
    case KolArchief:
        return notitie(bron.Archief);
    case KolAkte:
        return bron.Akte != 0 ? QString::number(bron.Akte) : QString();
    case KolNotitie:
        return notitie(bron.Notitie);
    default:
        return {};
    }
}

// The column comes in as a position and is turned into a kind here, so CelTekst works by kind
// only. Outside the five columns the text is left untouched.
void TCmpBronnen::GrdBronnenGetDisplText(int col, int row, QString& text) const
{
    if (col < 0 || col >= Kolommen) return;
    text = row == 0 ? KolomTitel(col) : CelTekst(Soort(KolomVolgorde, col), row);
}

// Clicks on source rows end here as well, so GridClickCell is reached with row 0 only.
void TCmpBronnen::GrdBronnenClickCell(int row, int col)
{
    if (row != 0 || !HuidigeStamboom || !SorterenToegestaan()) return;
    GridClickCell(row, col);
}

// Read from the program settings at each call, so a lock set in one source list also holds in the
// others, including a choose-mode list that shows no lock button.
bool TCmpBronnen::SorterenToegestaan()
{
    return !ProgramSettings.SourceList.SortLock;
}

// The tree is handed no sort keys, so they must be in place before this is called. When sorting
// throws, the error is logged and the refill is skipped.
void TCmpBronnen::Sorteer()
{
    if (!HuidigeStamboom) return;
    try {
        HuidigeStamboom->SorteerBronnen();
    } catch (const std::exception& e) {
        // The grid keeps the rows it had.
        DeveloperLogException(QStringLiteral("TCmpBronnen::GrdBronnenClickCell"), e);
        StwLog::Log(QStringLiteral("Fout bij sorteren bronnen ") + QString::fromUtf8(e.what()));
        return;
    }
    VulGrid();
}

// A repaint is enough, because the kind of each column is looked up again when its cells ask for
// their text.
void TCmpBronnen::KolommenGewijzigd()
{
    Grid->viewport()->update();
}

void TCmpBronnen::GrdBronnenDblClick()
{
    if (KiesModus() && BijKiezen) BijKiezen();
}

// Works on a reference, so the flip goes straight into the program settings. The picture shows the
// present state, the tooltip what the next click will do; the order of the list stays as it is.
void TCmpBronnen::butLockClick()
{
    if (!HuidigeStamboom) return;
    bool& vast = ProgramSettings.SourceList.SortLock;
    vast = !vast;
    butLock->setProperty("ImageIndex", vast ? kVastPlaatje : kLosPlaatje);
    butLock->setToolTip(
        Vertaal(vast ? QStringLiteral("Sortering vrijgeven") : QStringLiteral("Sortering vastzetten")));
}

void TCmpBronnen::PupKolommenPopup(int row)
{
    if (row != 0) return;
    PupKolommen->clear();
    for (int positie = 0; positie < Kolommen; ++positie) {
        const int soort = Soort(KolomVolgorde, positie);
        QAction* item = PupKolommen->addAction(Vertaal(MenuTekst(soort)));
        item->setCheckable(true);
        item->setChecked(KolomBreedte[soort] != 0);
        // A column that is a sort key cannot be hidden, so its item is greyed. Keys are stored as
        // kind plus 1: a key of 3 greys the item of kind 2, the archive.
        const bool sleutel =
            std::find(SorteerSleutels, SorteerSleutels + Kolommen, soort + 1) != SorteerSleutels + Kolommen;
        item->setEnabled(!sleutel);
        connect(item, &QAction::triggered, this, [this, positie] { KolomMenuClick(positie); });
    }
    PupKolommen->addSeparator();
    QAction* standaard = PupKolommen->addAction(Vertaal(QStringLiteral("Standaardinstelling")));
    connect(standaard, &QAction::triggered, this, [this] { StandaardinstellingClick(); });
}

// Hiding sets the width to 0 and keeps the old one by kind. A column of 120 becomes 0 with 120
// remembered, and the next click on its item brings the 120 back.
void TCmpBronnen::KolomMenuClick(int positie)
{
    const int soort = Soort(KolomVolgorde, positie);
    if (KolomBreedte[soort] != 0) {
        OnthoudenBreedte[soort] = KolomBreedte[soort];
        KolomBreedte[soort] = 0;
    } else {
        KolomBreedte[soort] = std::max(0, OnthoudenBreedte[soort]);
    }
    // VulGrid sets the widths too but returns early without a tree; this call makes the change
    // show then as well.
    ZetKolomBreedtes();
    VulGrid();
}

// The settings are reset before the tree sorts, so that the list follows the standard keys, and
// the grid is filled last, from the new order.
void TCmpBronnen::StandaardinstellingClick()
{
    if (!HuidigeStamboom) return;
    Nsprogrammasettings::ResetSourceListColumns();
    HuidigeStamboom->SorteerBronnen();
    ZetKolomBreedtes();
    VulGrid();
}

// Combines the texts of the search boxes into one probe record under the current sort keys and
// looks up its place in the sorted list. Returns -1 without a tree, or when the texts make no
// valid probe; the user then sees the reason.
int TCmpBronnen::ZoekPositie(const QList<QLineEdit*>& zoekvelden)
{
    if (!HuidigeStamboom) return -1;
    QStringList teksten;
    for (const QLineEdit* veld : zoekvelden)
        teksten.append(veld->text());
    QString fout;
    const std::optional<BRON> probe = BronZoekProbe(*HuidigeStamboom, HuidigeBronSleutels(), teksten, &fout);
    if (!probe) {
        // The grid stays where it is.
        ShowError(fout);
        return -1;
    }
    return BronZoekPositie(*HuidigeStamboom, HuidigeBronSleutels(), *probe);
}

// Only the note column completes. For another kind, or when the tree gives no note store, the box
// is left without completion.
void TCmpBronnen::AutoAanvullen(QLineEdit* zoekveld, int kolom)
{
    if (!HuidigeStamboom || kolom != KolNotitie) return;
    if (TxtFile<char16_t>* store = HuidigeStamboom->Tekstbestand(stwf::Notitie))
        AutoComplete(*store, zoekveld);
}
