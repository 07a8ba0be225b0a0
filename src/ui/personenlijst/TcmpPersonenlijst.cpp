/*
 * Shows the persons of a family tree as a grid in which row 0 holds the titles and row r holds the
 * person at position r-1 of the tree's sorted list. The grid keeps no texts: while drawing it
 * calls back for a cell, and the answer is built as HTML from the person's record. Vernieuw sizes
 * and fills a list after its tree was set or changed. Lists enter a shared registry when
 * constructed and leave it when destroyed, so a sort, layout change or delete in one list can be
 * carried over to the others through PasKolommenAan.
 */
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "person/Perel.h"
#include "person/PersoonRec.h"
#include "platform/IdleSlot.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "ui/StirwenForm.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"
#include "ui/Zweven.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TFrmSamenvatting.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// A status-bar panel: as wide as its text when there is room, shortened with an
// ellipsis when there is not.
class StatusPaneel : public QLabel
{
public:
    using QLabel::QLabel;

    // QLabel would ask for room for its whole text. A minimum width of 0 lets the layout squeeze
    // the panel, which is what makes the shortened drawing below possible; the height keeps its
    // normal minimum.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // The text is drawn here instead of by QLabel, so it is cut to the width the panel has at this
    // moment. The stored text stays complete and returns in full once the panel is widened.
    void paintEvent(QPaintEvent*) override
    {
        QPainter schilder(this);
        const QRect vak = contentsRect();
        schilder.drawText(vak, Qt::AlignLeft | Qt::AlignVCenter,
                          fontMetrics().elidedText(text(), Qt::ElideRight, vak.width()));
    }
};

using Nsprogrammasettings::ProgramSettings;

// The set is created at first use, so it exists before the first constructor inserts itself. It
// holds plain pointers and owns no list.
std::set<TcmpPersonenlijst*>& Register()
{
    static std::set<TcmpPersonenlijst*> lijsten;
    return lijsten;
}

// One set of services for the whole program: replacing it through ZetDiensten also affects lists
// that already exist, as GeefDiensten hands out this same object.
TcmpPersonenlijst::Diensten& GedeeldeDiensten()
{
    static TcmpPersonenlijst::Diensten diensten;
    return diensten;
}

// Returned by reference, so the arrays passed to the base class are those of the program settings
// and not copies made here.
auto& Tabel()
{
    return ProgramSettings.PersonsList.Columns;
}

// Fragments that are glued around a colour, number or text. A complete piece is kFontOpen, the
// colour, kTagEind, the text and kFontSluit; the background pieces for the match column start with
// kAchtergrondOpen. Changing a quote or bracket in one fragment means checking the fragments it is
// joined with.
const QString kFontOpen = QStringLiteral("<FONT color=\"");
const QString kTagEind = QStringLiteral("\">");
const QString kFontSluit = QStringLiteral("</FONT>");
const QString kUitroepEind = QStringLiteral("\">!</FONT>");
const QString kAchtergrondOpen = QStringLiteral("&nbsp;<FONT bgcolor=\"");
const QString kWachtrijEind = QStringLiteral("\" color=\"#000000\">&nbsp;?&nbsp;</blink></FONT>");
const QString kLinkBegin = QStringLiteral("\" color=\"#000000\">&nbsp;<a href=\"");
const QString kLinkEind = QStringLiteral("</a>&nbsp;</FONT>");
const QString kNulEind = QStringLiteral("\" color=\"#999999\">&nbsp;0&nbsp;</FONT>");
const QString kLeegIcoon = QStringLiteral("<IMG src=\"idx:4\">");

QString Icoon(int index)
{
    return QStringLiteral("<IMG src=\"idx:%1\">").arg(index);
}

QString Gekleurd(const QString& kleur, const QString& tekst)
{
    return kFontOpen + kleur + kTagEind + tekst + kFontSluit;
}

// A date as the list shows it, escaped: a date before or after reads "<" or ">".
QString Datum(std::uint32_t datum)
{
    return HtmlEscape(objDate(datum).Text().trimmed());
}

QString Tijd(std::uint32_t tijd)
{
    return objTime(tijd).Text(2);
}

constexpr std::array<PersoonVlag, 7> kOnderzoek = {
    PersoonVlag::OnderzoekGeboorte, PersoonVlag::OnderzoekRelaties, PersoonVlag::OnderzoekKinderen,
    PersoonVlag::OnderzoekOverlijden, PersoonVlag::Onderzoek1, PersoonVlag::Onderzoek2, PersoonVlag::Onderzoek3};

// The tool bar is as high as its design scaled to the font size (33 pixels at
// size 10) and only as wide as its buttons, and the control bar holds it: the
// designed 400 pixels, scaled, would reach past a narrow list.
void PlaatsWerkbalk(QWidget* controlBar, QWidget* toolBar)
{
    // Rounded up so that the buttons are not clipped by a fraction of a pixel: a scale of 1.2
    // gives 39.6 and so a height of 40.
    const int hoogte = int(std::ceil(33 * objStyle::FontScale()));
    toolBar->setGeometry(0, 0, toolBar->sizeHint().width(), hoogte);
    controlBar->resize(toolBar->size());
}

// The parent must already have a layout, as the button is added to it here. The parent also owns
// the button and deletes it.
QToolButton* Knop(QWidget* ouder, const char* naam, const QString& hint)
{
    auto* knop = new QToolButton(ouder);
    knop->setObjectName(QString::fromLatin1(naam));
    knop->setFixedHeight(25);
    knop->setAutoRaise(true);
    knop->setToolTip(hint);
    ouder->layout()->addWidget(knop);
    return knop;
}

} // namespace

// A list is built on the sort keys, widths and order in the program settings, the same for each
// list. The order of the steps matters: the controls must exist before they are scaled, and the
// list registers itself last, when PasKolommenAan can use its grid.
TcmpPersonenlijst::TcmpPersonenlijst(QWidget* host, bool kiesModus, Stamboom* stamboom)
    : TFrmGenericStringGrid(
          host,
          [](TFrmGenericStringGrid* eigenaar, Stamboom*) {
              // The base class hands over its own type, so the cast finds the list again. Should
              // the call come while the base part is still being constructed, the cast yields null
              // and nothing happens.
              if (auto* lijst = dynamic_cast<TcmpPersonenlijst*>(eigenaar)) lijst->KiesPersoon();
          },
          ProgramSettings.PersonsList.NoSortColumns, Tabel().ColumnSort, Tabel().ColumnWidth,
          Tabel().ColumnVWidth, Tabel().ColumnOrder, Kolommen, stamboom, kiesModus),
      KiesModus(kiesModus)
{
    setObjectName(QStringLiteral("TcmpPersonenlijst"));

    ControlBar1 = new QWidget(PnlTop);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    ControlBar1->setGeometry(0, 0, 400, 33);
    ToolBar1 = new QWidget(ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* balk = new QHBoxLayout(ToolBar1);
    balk->setContentsMargins(2, 2, 2, 2);
    balk->setSpacing(1);
    ButLijst = Knop(ToolBar1, "ButLijst", QStringLiteral("Overzicht..."));
    ButLijst->setText(QStringLiteral("\u2630"));
    ButLock = Knop(ToolBar1, "ButLock", QString());
    ButLock->setCheckable(true);
    ButLock->setText(QStringLiteral("\u21C5"));
    ButFilter = Knop(ToolBar1, "ButFilter", QStringLiteral("Groep..."));
    ButFilter->setText(QStringLiteral("\u2637"));
    ButSaveAs = Knop(ToolBar1, "ButSaveAs", QStringLiteral("Bewaar groep als nieuwe stamboom"));
    ButGedcom = Knop(ToolBar1, "ButGedcom", QStringLiteral("Bewaar groep als GEDCOM-bestand..."));
    for (QToolButton* knop : {ButSaveAs, ButGedcom}) {
        knop->setEnabled(false);
        knop->setVisible(false);
    }
    ToolBar1->setGeometry(0, 0, 400, 33);

    StatusBar = new QWidget(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(19);
    auto* panelen = new QHBoxLayout(StatusBar);
    panelen->setContentsMargins(2, 0, 2, 0);
    // Each panel is as wide as its text; where the list is narrower the texts
    // are shortened with an ellipsis, never drawn over each other.
    panelen->setSpacing(8);
    // Panel 2 shows the number of selected rows and panel 1 is emptied when the full list returns;
    // the code addresses the panels by these indexes, so their order is fixed.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new StatusPaneel(StatusBar);
        panelen->addWidget(panel);
        Panelen.append(panel);
    }
    panelen->addStretch(1);
    layout()->addWidget(StatusBar);

    // The menus: the grid's popup, rebuilt at each opening, and the group drop-down.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopFilter = new QMenu(ButFilter);
    PopFilter->setObjectName(QStringLiteral("PopFilter"));
    MitSelecteerPersonen = PopFilter->addAction(QStringLiteral("Selecteer personen..."));
    MitSelecteerPersonen->setObjectName(QStringLiteral("MitSelecteerPersonen"));
    MitSelecteerPersonen->setVisible(false);
    Allepersonenselecteren1 = PopFilter->addAction(QStringLiteral("Selecteer alle personen"));
    Allepersonenselecteren1->setObjectName(QStringLiteral("Allepersonenselecteren1"));
    N1 = PopFilter->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    MitGroepNieuw = PopFilter->addAction(QStringLiteral("Geselecteerde personen toevoegen aan nieuwe groep..."));
    MitGroepNieuw->setObjectName(QStringLiteral("MitGroepNieuw"));
    MitSelectieUitbreiden = PopFilter->addMenu(QStringLiteral("Geselecteerde personen toevoegen aan bestaande groep..."));
    MitSelectieUitbreiden->setObjectName(QStringLiteral("MitSelectieUitbreiden"));
    connect(Allepersonenselecteren1, &QAction::triggered, this, [this] { MitSelectAllClick(); });
    connect(MitGroepNieuw, &QAction::triggered, this, [this] { MitSelectieNieuweGroepOptiesClick(); });
    connect(PopFilter, &QMenu::aboutToShow, this, [this] { PopFilterPopup(); });
    ButFilter->setMenu(PopFilter);
    ButFilter->setPopupMode(QToolButton::InstantPopup);
    connect(ButLock, &QToolButton::clicked, this, [this] { ButLockClick(); });
    connect(ButLijst, &QToolButton::clicked, this, [this] { ButLijstClick(); });
    // The menu is filled first and opened only if that left something in it, so a click where no
    // action applies does not show an empty frame.
    const auto popup = [this](QPoint scherm) {
        PopupMenuPopup(scherm);
        if (!PopupMenu->isEmpty()) PopupMenu->popup(scherm);
    };
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the place of a context menu in viewport coordinates, so the viewport
    // must translate it. The header is a widget of its own and translates its own places below.
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this, popup](QPoint plek) { popup(Grid->viewport()->mapToGlobal(plek)); });
    Grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this, popup](QPoint plek) { popup(Grid->horizontalHeader()->mapToGlobal(plek)); });

    // 2: the grid's events and images.
    Grid->OnDblClick = [this] { GridDblClick(); };
    // This runs while the grid draws, for the cells it needs, so what CelTekst does must stay
    // quick and must cope with rows that have no person.
    Grid->OnGetDisplText = [this](int col, int row, QString& text) { CelTekst(col, row, text); };
    Grid->OnKeyDown = [this](int& key, TShiftState shift) { GridKeyDown(key, shift); };
    Grid->OnKeyUp = [this](int& key, TShiftState shift) { GridKeyUp(key, shift); };
    Grid->OnSelectionChanged = [this] { GridSelectionChanged(); };
    Grid->OnAnchorClick = [this](int, int, const QString& anker) { GridAnchorClick(anker); };
    Grid->OnAnchorEnter = [this](int, int, const QString& anker) { GridAnchorEnter(anker, QCursor::pos()); };
    Grid->OnAnchorExit = [this](int, int, const QString&) { GridAnchorExit(); };
    Grid->ZetGridImages(SymboolPlaatjes::Personenlijstplaatjes());
    // The filter sees mouse events before the grid handles them, which lets eventFilter note the
    // place of a double click before GridDblClick needs it.
    Grid->viewport()->installEventFilter(this);

    // 3: fonts and scaling from the designed size.
    // The base frame scaled its own controls already; only those added here are
    // scaled now, so nothing is scaled twice.
    LijstFormaat = 10;
    // The font goes to the host when there is one, otherwise to the list itself. It is applied
    // before the scaling of the added controls.
    objStyle::ApplyFont(host ? static_cast<QObject*>(host) : this);
    objStyle::ScaleControls(ControlBar1, LijstFormaat);
    // Placed again whenever it is shown or its font changes (PlaatsWerkbalk): the
    // scaling of a host form may walk the bar a second time.
    ControlBar1->installEventFilter(this);
    objStyle::ScaleControls(StatusBar, LijstFormaat);
    // From here on the field holds the size the controls were scaled to, no longer the design size
    // of 10. A later scaling that starts from it therefore does not count the same enlargement
    // twice.
    LijstFormaat = objStyle::FontSize();

    // 4.
    VolledigMenu = false;
    ButLijst->setEnabled(!KiesModus);
    // The table of columns that cannot be sorted is shorter than the layout's.
    NietSorteerbaarAantal = int(std::size(ProgramSettings.PersonsList.NoSortColumns));
    // The tree is passed as a function and not as a pointer, because ZetStamboom can replace it
    // later; the hover windows then get the tree that is current at the time they ask.
    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return HuidigeStamboom; }, ZweefIdle{[this](bool& done) { IdleHandler(done); }, this},
        false);
    // A list always leaves the registry with its destructor, so the registry never
    // holds a list that is gone (also one made and dropped during start-up).
    Register().insert(this);
}

TcmpPersonenlijst::~TcmpPersonenlijst()
{
    Register().erase(this);
}

void TcmpPersonenlijst::ZetDiensten(Diensten diensten)
{
    GedeeldeDiensten() = std::move(diensten);
}

const TcmpPersonenlijst::Diensten& TcmpPersonenlijst::GeefDiensten()
{
    return GedeeldeDiensten();
}

void TcmpPersonenlijst::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    m_zweef = std::move(vensters);
}

const std::set<TcmpPersonenlijst*>& TcmpPersonenlijst::Personenlijsten()
{
    return Register();
}

// The titles stand in the order of the column ids, not of the places on screen. A new column needs
// its title at the index of its id. Ids 6 and 9 have an empty title, and an id out of range gives
// an empty string.
QString TcmpPersonenlijst::Titel(int id)
{
    static const std::array<const char*, Kolommen> titels = {
        "Tussenvoegsel", "Achternaam", "Voornaam", "Roepnaam", "Geboren/gedoopt", "Plaats geboren/gedoopt", "",
        "Overleden/begraven", "Plaats overleden/begraven", "", "Uitzoeken", "M/V", "Code", "Symbolen", "Gewijzigd",
        "Intern#", "Relatie", "Generatie", "Match"};
    if (id < 0 || id >= Kolommen) return {};
    return QString::fromUtf8(titels[static_cast<std::size_t>(id)]);
}

// A new tree is only stored; the number of rows follows when Vernieuw is called. Without a tree
// the grid goes back to the title row and one blank row, and the repaint wipes the old texts
// because PersoonOpRij then answers 0.
void TcmpPersonenlijst::ZetStamboom(Stamboom* stamboom)
{
    HuidigeStamboom = stamboom;
    if (!stamboom) {
        Grid->ZetRowCount(2);
        Grid->viewport()->update();
    }
}

// Translates a grid row to a person number, with 0 for "no person": no tree, the title row, or a
// row past the end. Row 1 is position 0 in the sorted list. The check on row below 1 comes before
// the conversion to unsigned, where a negative position would become a huge one.
std::uint32_t TcmpPersonenlijst::PersoonOpRij(int row) const
{
    if (!HuidigeStamboom || row < 1) return 0;
    const objPersonenLijst& lijst = HuidigeStamboom->Personenlijst();
    const auto positie = static_cast<std::uint32_t>(row - 1);
    return positie < lijst.SortedCount() ? lijst.SortedAt(positie) : 0;
}

// Rebuilds the view from the tree and, if a person is given, makes that person's row current and
// puts it at the top. A null pointer leaves the current row to the grid. The return without a tree
// comes before BeginUpdate, so each BeginUpdate here is matched by EndUpdate.
void TcmpPersonenlijst::Vernieuw(const PERSOON_REC* persoon)
{
    if (!HuidigeStamboom) return;
    const objPersonenLijst& lijst = HuidigeStamboom->Personenlijst();
    // The panel heights were designed for font size 10. At size 12 the factor is 1.2, so 52
    // becomes 62 and 22, used when the tool bar is hidden, becomes 26.
    const double s = objStyle::FontSize() / 10.0;
    Grid->BeginUpdate();
    // 1, 2.
    PnlTop->setFixedHeight(int(std::lround((WerkbalkZichtbaar() ? 52 : 22) * s)));
    Grid->ZetColCount(Kolommen);
    for (int i = 0; i < Kolommen; ++i)
        Grid->ZetColWidth(i, KolomBreedte[std::clamp(KolomVolgorde[i], 0, Kolommen - 1)]);
    // 3.
    const bool vast = ProgramSettings.PersonsList.LockSort;
    ButLock->setChecked(vast);
    ButLijst->setToolTip(Vertaal(QStringLiteral("Overzicht...")));
    ButFilter->setToolTip(Vertaal(QStringLiteral("Groep...")));
    ButLock->setToolTip(Vertaal(vast ? QStringLiteral("Sortering vrijgeven") : QStringLiteral("Sortering vastzetten")));
    // 4.
    const std::uint32_t aantal = lijst.SortedCount();
    // One row more than there are persons, for the titles. An empty list still gets 2 rows, the
    // second one blank. The count is capped before 1 is added, so the sum cannot overflow an int.
    Grid->ZetRowCount(aantal == 0 ? 2 : int(std::min<std::uint32_t>(aantal, INT32_MAX - 1)) + 1);
    // 5.
    if (aantal > 0) {
        if (persoon) {
            // The position is negative when the person is not in the displayed list, for instance
            // because a group is shown; the current row then stays where it was.
            const std::int32_t positie = lijst.Pos(*persoon);
            if (positie >= 0) {
                Grid->ZetRow(positie + 1);
                Grid->ZetTopRow(positie + 1);
            }
        }
        HerstelZoekvelden();
    }
    // 6.
    Grid->ClearRowSelect();
    // The selection is reduced to the current row before ToonSelectie counts it, otherwise the
    // status bar would show the old number.
    if (Grid->Row() >= 1) Grid->SelectRows(Grid->Row(), 1);
    // 7.
    ToonAantalPersonen();
    ToonSelectie();
    ZetKleuren();
    Grid->EndUpdate();
}

void TcmpPersonenlijst::ToonSelectie()
{
    Panelen[2]->setText(Vertaal(QStringLiteral("Selectie")) + QStringLiteral(": ") +
                        QString::number(Grid->SelectedRowCount()));
}

std::uint32_t TcmpPersonenlijst::HuidigePersoon() const
{
    return PersoonOpRij(Grid->Row());
}

// Brings the other lists in line with the shared layout. The list that caused the change is passed
// as the exception, as it has already updated itself; a null pointer would include every list.
void TcmpPersonenlijst::PasKolommenAan(TcmpPersonenlijst* behalve)
{
    // A copy: applying the layout makes and deletes search boxes, never lists.
    const std::vector<TcmpPersonenlijst*> lijsten(Register().begin(), Register().end());
    for (TcmpPersonenlijst* lijst : lijsten) {
        if (lijst == behalve) continue;
        lijst->Grid->ZetColCount(Kolommen);
        for (int i = 0; i < Kolommen; ++i)
            lijst->Grid->ZetColWidth(i, lijst->KolomBreedte[std::clamp(lijst->KolomVolgorde[i], 0, Kolommen - 1)]);
        // The rows follow the tree's display order, which a sort or a delete in
        // another list changed.
        if (lijst->HuidigeStamboom) {
            const std::uint32_t aantal = lijst->HuidigeStamboom->Personenlijst().SortedCount();
            // The count is taken per list from its own tree, since two lists need not show the
            // same one. The same minimum of 2 rows applies as in Vernieuw.
            lijst->Grid->ZetRowCount(aantal == 0 ? 2 : int(aantal) + 1);
        }
        lijst->MaakZoekvelden(true);
        lijst->ZetKleuren();
    }
}

// Takes a place on screen and finds the column id there through KolomVolgorde. The sort keys hold
// id + 1, so that 0 can end the row of keys. With keys 2, 3, 0 the column Achternaam (id 1) reads
// "Achternaam (1)" in bold and Voornaam (id 2) reads "Voornaam (2)".
QString TcmpPersonenlijst::KolomTitels(int positie) const
{
    if (positie < 0 || positie >= Kolommen) return {};
    const int id = KolomVolgorde[positie];
    if (id == KolLeeg6 || id == KolLeeg9) return {};
    const QString titel = Vertaal(Titel(id));
    for (int k = 0; k < Kolommen && SorteerSleutels[k] != 0; ++k)
        if (SorteerSleutels[k] == id + 1)
            return QStringLiteral("<b>") + titel + QStringLiteral(" (") + QString::number(k + 1) +
                   QStringLiteral(")</b>");
    return titel;
}

// Cell texts are read as HTML, so a name with "<" or "&" must be escaped before it is joined with
// tags.
QString TcmpPersonenlijst::PartnerNaam(const PERSOON_REC& partner) const
{
    return HtmlEscape(HuidigeStamboom->PersoonLabel(partner, false));
}

// Puts the style and colour tags of the person around what DataCel returns. A row without a
// person, or a person that can no longer be found, gives an empty cell.
void TcmpPersonenlijst::CelTekst(int col, int row, QString& text)
{
    if (row == 0) {
        text = KolomTitels(col);
        return;
    }
    text.clear();
    if (col < 0 || col >= Kolommen) return;
    const std::uint32_t nummer = PersoonOpRij(row);
    if (nummer == 0) return;
    const std::optional<PERSOON_REC> kopie = HuidigeStamboom->Personenlijst().Find(nummer);
    if (!kopie) return;
    const PERSOON_REC& p = *kopie;
    const int id = KolomVolgorde[col];
    // With the relation column hidden nothing else would bring back a row that had grown to
    // several lines. This stands before the check on hidden columns, so any cell of the row can
    // restore the height.
    if (KolomBreedte[KolRelatie] == 0 && Grid->RowHeights(row) != Grid->DefaultRowHeight())
        Grid->ZetRowHeight(row, Grid->DefaultRowHeight());
    // A hidden column is never seen: its cell asks the tree nothing (the grid asks
    // for every column of a drawn row).
    if (id < 0 || id >= Kolommen || KolomBreedte[id] == 0) return;
    const bool vet = p.Persoon.Vlag(PersoonVlag::Vet);
    const bool cursief = p.Persoon.Vlag(PersoonVlag::Cursief);
    const bool onderstreept = p.Persoon.Vlag(PersoonVlag::Onderstreept);
    if (vet) text += QStringLiteral("<b>");
    if (cursief) text += QStringLiteral("<i>");
    if (onderstreept) text += QStringLiteral("<u>");
    // The relation column sets its own colours, because each line there is another person;
    // elsewhere the colour is that of the person on this row.
    if (id != KolRelatie) text += HuidigeStamboom->PersoonKleurTag(p);
    text += DataCel(id, p, row);
    text += kFontSluit;
    // The tags close in the reverse order of opening, so that they stay properly nested.
    if (onderstreept) text += QStringLiteral("</u>");
    if (cursief) text += QStringLiteral("</i>");
    if (vet) text += QStringLiteral("</b>");
}

// Gives the contents of one cell by column id, without the person's own style tags. Texts from the
// tree are escaped here; the tags are added afterwards, as escaping them would make them visible.
// The relation column also changes the height of the row, so this is more than a plain lookup.
QString TcmpPersonenlijst::DataCel(int id, const PERSOON_REC& p, int row)
{
    const Stamboom& boom = *HuidigeStamboom;
    const PERSOON& r = p.Persoon;
    // Number 0 stands for "no text" and is not looked up.
    const auto tekst = [&](TekstBestand bestand, std::uint32_t nummer) {
        return nummer == 0 ? QString() : HtmlEscape(boom.Tekst(bestand, nummer));
    };
    switch (id) {
    case KolTussenvoegsel:
        return tekst(TekstBestand::Tussenvoegsel, r.Tussenvoegsel);
    case KolAchternaam: {
        const QString achternaam = r.Achternaam > 0
                                       ? boom.Tekst(TekstBestand::Achternaam, static_cast<std::uint32_t>(r.Achternaam))
                                       : QString();
        QString naam = achternaam;
        // When the prefix column is hidden its text moves in front of the surname, so it does not
        // get lost. A prefix of two characters ending in an apostrophe is joined directly: "d'"
        // and "Hondt" give "d'Hondt", while "van" and "Dijk" give "van Dijk".
        if (KolomBreedte[KolTussenvoegsel] == 0 && r.Tussenvoegsel != 0) {
            const QString voorvoegsel = boom.Tekst(TekstBestand::Tussenvoegsel, r.Tussenvoegsel);
            const bool apostrof = voorvoegsel.size() == 2 && voorvoegsel.endsWith(QLatin1Char('\''));
            naam = voorvoegsel + (apostrof ? QString() : QStringLiteral(" ")) + achternaam;
        }
        QString uit = HtmlEscape(naam);
        if (p.Nummering() < 0) {
            // Negating in two steps avoids overflow for the lowest possible value, which has no
            // positive counterpart. For -3 this is -(-3 + 1) + 1 = 3, shown as " [3]".
            const std::uint64_t n = static_cast<std::uint64_t>(-(p.Nummering() + 1)) + 1;
            uit += n <= 1073741822u ? QStringLiteral(" [") + QString::number(n) + QStringLiteral("]")
                                    : QStringLiteral(" [...]");
        }
        return uit;
    }
    case KolVoornaam:
        return tekst(TekstBestand::Voornamen, r.Voornamen);
    case KolRoepnaam:
        return tekst(TekstBestand::Voornamen, r.Roepnaam);
    case KolGeboren:
        if (r.GeboorteDatum != 0) return QStringLiteral("*") + Datum(r.GeboorteDatum);
        // Baptism stands in only when there is no birth date, and "~" tells the reader so. The
        // death columns do the same with burial and "[]".
        if (r.DoopDatum != 0) return QStringLiteral("~") + Datum(r.DoopDatum);
        return {};
    case KolGeboorteplaats:
        // The birthplace gets no mark, unlike the birth date; only the place of baptism does. The
        // place is chosen apart from the date, so a birth date can stand beside a place of
        // baptism.
        if (r.GeboortePlaats != 0) return tekst(TekstBestand::Plaats, r.GeboortePlaats);
        if (r.DoopPlaats != 0) return QStringLiteral("~") + tekst(TekstBestand::Plaats, r.DoopPlaats);
        return {};
    case KolOverleden:
        if (r.OverlijdensDatum != 0) return QStringLiteral("+") + Datum(r.OverlijdensDatum);
        if (r.BegraafDatum != 0) return QStringLiteral("[]") + Datum(r.BegraafDatum);
        return {};
    case KolOverlijdensplaats:
        if (r.OverlijdensPlaats != 0) return QStringLiteral("+") + tekst(TekstBestand::Plaats, r.OverlijdensPlaats);
        if (r.BegraafPlaats != 0) return QStringLiteral("[]") + tekst(TekstBestand::Plaats, r.BegraafPlaats);
        return {};
    case KolUitzoeken: {
        QString uit;
        const std::array<std::pair<const char*, PersoonVlag>, 4> letters = {
            std::pair{"G", PersoonVlag::OnderzoekGeboorte}, std::pair{"R", PersoonVlag::OnderzoekRelaties},
            std::pair{"K", PersoonVlag::OnderzoekKinderen}, std::pair{"O", PersoonVlag::OnderzoekOverlijden}};
        // The four letters are present whatever the flags are, black when set and grey when not,
        // so they stay in the same place from row to row. The three further flags add an
        // exclamation mark only when set.
        for (const auto& [letter, vlag] : letters)
            uit += Gekleurd(r.Vlag(vlag) ? QStringLiteral("#000000") : QStringLiteral("#808080"),
                            Vertaal(QString::fromLatin1(letter)));
        for (PersoonVlag vlag : {PersoonVlag::Onderzoek1, PersoonVlag::Onderzoek2, PersoonVlag::Onderzoek3})
            if (r.Vlag(vlag)) uit += kFontOpen + QStringLiteral("#000000") + kUitroepEind;
        return uit;
    }
    case KolGeslacht:
        if (r.Geslacht == GeslachtOnbekend) return QStringLiteral("?");
        return Icoon(r.Geslacht == GeslachtMan ? 5 : 6);
    case KolCode:
        return tekst(TekstBestand::Code, r.Code);
    case KolSymbolen: {
        const auto& scherm = nsStirwenSettings::PreferencesScreen;
        QString uit;
        // A symbol that does not apply is replaced by an empty icon, which keeps the others lined
        // up between rows. The first two places remain even when the to-do symbols are switched
        // off in the settings; the later ones then disappear for the whole column.
        uit += scherm.ShowListTodo && r.Vlag(PersoonVlag::NietPubliceren) ? Icoon(7) : kLeegIcoon;
        uit += scherm.ShowListTodo && r.Vlag(PersoonVlag::ToestemmingPublicatie) ? Icoon(8) : kLeegIcoon;
        if (scherm.ShowListTodo)
            uit += std::any_of(kOnderzoek.begin(), kOnderzoek.end(), [&](PersoonVlag v) { return r.Vlag(v); })
                       ? Icoon(0)
                       : kLeegIcoon;
        if (scherm.ShowListNote) uit += boom.HeeftExtraGegevens(r.Nummer) ? Icoon(1) : kLeegIcoon;
        if (scherm.ShowListFact) uit += boom.HeeftFeiten(r.Nummer) ? Icoon(3) : kLeegIcoon;
        if (scherm.ShowListFile) uit += boom.HeeftMateriaal(r.Nummer) ? Icoon(2) : kLeegIcoon;
        return uit;
    }
    case KolGewijzigd:
        // The time of the last change wins. A person that was never changed shows the time of
        // creation, and only then the mark for the origin.
        if (r.WijzigDatum != 0) return Datum(r.WijzigDatum) + QStringLiteral(" ") + Tijd(r.WijzigTijd);
        if (r.AanmaakDatum != 0) {
            QString uit = Datum(r.AanmaakDatum) + QStringLiteral(" ") + Tijd(r.AanmaakTijd);
            if (r.Herkomst == 1) uit += Vertaal(QStringLiteral("[NA]"));
            if (r.Herkomst == 2) uit += Vertaal(QStringLiteral("[NG]"));
            return uit;
        }
        return {};
    case KolIntern:
        return QLocale().toString(static_cast<qulonglong>(r.Nummer));
    case KolRelatie: {
        if (r.Vlag(PersoonVlag::Ongehuwd))
            return kFontOpen + ColorToHtml(static_cast<std::uint32_t>(nsStirwenSettings::PreferencesScreen.ColorStandard)) +
                   kTagEind + Vertaal(QStringLiteral("Ongehuwd"));
        PERSOON_RELATIE relaties;
        boom.GetRelaties(r.Nummer, RelatiePartner, r.Vlag(PersoonVlag::EigenVolgordePartners), relaties);
        const int hoogte = Grid->DefaultRowHeight();
        if (relaties.empty()) {
            if (Grid->RowHeights(row) != hoogte) Grid->ZetRowHeight(row, hoogte);
            return {};
        }
        // Relations of form 4 are not shown and so do not count for the height. Of three relations
        // with one of form 4, two lines remain and the row becomes twice the default height. The
        // minimum of one line keeps the row visible when none is left.
        const auto getoond = std::count_if(relaties.begin(), relaties.end(),
                                           [](const PEREL& rel) { return rel.Relatievorm != 4; });
        const int gewenst = hoogte * int(std::max<std::ptrdiff_t>(1, getoond));
        // Set only when it differs, as this runs during drawing and a needless change of height
        // could make the grid lay out its rows again.
        if (Grid->RowHeights(row) != gewenst) Grid->ZetRowHeight(row, gewenst);
        // One line per shown relation: a relation of the form "Geen relatie"
        // adds no line, so the lines match the row's height.
        QString uit;
        bool eerste = true;
        for (const PEREL& rel : relaties) {
            if (rel.Relatievorm == 4) continue;
            if (!eerste) uit += QStringLiteral("<br>");
            eerste = false;
            uit += boom.PersoonKleurTag(rel.Persoon) + PartnerNaam(rel.Persoon);
            if (rel.RelatieDatum != 0) uit += QStringLiteral(" ") + Datum(rel.RelatieDatum);
        }
        return uit;
    }
    case KolGeneratie:
        return HtmlEscape(boom.GeneratieIndicator(r.Nummer, false));
    case KolMatch: {
        if (nsStirwen::OnlineState.load() == 3) return {};
        const QString b = boom.PersoonAchtergrond(p);
        // The order decides what is shown: a person still in the search queue gets the question
        // mark, even if an earlier search left a number of matches.
        if (boom.InZoekwachtrij(r.Nummer)) return kAchtergrondOpen + b + kWachtrijEind;
        // The link carries the person's number as its address and shows the number of matches.
        // Clicking it reaches GridAnchorClick with that address, so the format here and the
        // reading there belong together.
        if (r.Vlag(PersoonVlag::OnlineGezocht) && r.AantalMatches != 0)
            return kAchtergrondOpen + b + kLinkBegin + QString::number(r.Nummer) + kTagEind +
                   QString::number(r.AantalMatches) + kLinkEind;
        // Reached only with zero matches: searched, but nothing found. A person not yet searched
        // gets an empty cell instead, so the two can be told apart.
        if (r.Vlag(PersoonVlag::OnlineGezocht)) return kAchtergrondOpen + b + kNulEind;
        return {};
    }
    default:
        return {};
    }
}

// ---- sorting and position

bool TcmpPersonenlijst::SorterenToegestaan()
{
    return !ProgramSettings.PersonsList.LockSort;
}

void TcmpPersonenlijst::Sorteer()
{
    if (HuidigeStamboom) HuidigeStamboom->Personenlijst().Sort(true);
}

// Remembers the person and not the row, as the row changes with the sorting. With several rows
// selected the topmost one counts. The distance to the top row is kept too, so HerstelPositie can
// put the person back at the same height on screen.
void TcmpPersonenlijst::BewaarPositie()
{
    const QList<std::pair<int, int>> reeksen = Grid->SelectedRowRanges();
    int rij = Grid->Row();
    if (!reeksen.isEmpty()) {
        rij = reeksen.first().first;
        for (const auto& reeks : reeksen)
            rij = std::min(rij, reeks.first);
    }
    BewaardePersoon = PersoonOpRij(rij);
    BewaardeAfstand = rij - Grid->TopRow();
}

void TcmpPersonenlijst::HerstelPositie()
{
    Grid->ClearRowSelect();
    if (HuidigeStamboom && BewaardePersoon != 0) {
        const PERSOON_REC record = HuidigeStamboom->GeefPersoon(BewaardePersoon);
        if (record.Persoon.Nummer != 0) {
            // A person missing from the displayed list has a negative position, which makes the
            // row lower than 1 and leaves the grid where it is.
            const int rij = HuidigeStamboom->Personenlijst().Pos(record) + 1;
            if (rij >= 1 && rij < Grid->RowCount()) {
                Grid->ZetRow(rij);
                const int boven = rij - BewaardeAfstand;
                // Row 0 holds the titles and cannot be the top row. If the person stood 3 rows
                // below the top and now lands on row 3, the result would be 0, and the person's
                // own row is taken instead.
                Grid->ZetTopRow(boven == 0 ? rij : boven);
            }
        }
    }
    Grid->viewport()->update();
    PasKolommenAan(this);
}

void TcmpPersonenlijst::KolommenGewijzigd()
{
    PasKolommenAan(this);
}

bool TcmpPersonenlijst::WerkbalkZichtbaar()
{
    // Hidden by its host, not merely not shown yet.
    return !ControlBar1->isHidden();
}

// ---- choosing a row

bool TcmpPersonenlijst::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid->viewport() && event->type() == QEvent::MouseButtonDblClick)
        m_laatsteDubbelklik = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The event is passed on untouched, so the grid still does its own selecting and double-click
    // handling. The base class is not asked about the viewport.
    if (watched == Grid->viewport()) return false;
    if (watched == ControlBar1 && (event->type() == QEvent::Show || event->type() == QEvent::FontChange))
        PlaatsWerkbalk(ControlBar1, ToolBar1);
    return TFrmGenericStringGrid::eventFilter(watched, event);
}

void TcmpPersonenlijst::GridDblClick()
{
    if (!HuidigeStamboom || HuidigePersoon() == 0) return;
    QPoint plek = m_laatsteDubbelklik;
    // The place is used once. Without a fresh one the negative x makes the next call fall back on
    // the position of the mouse pointer, so an old click cannot choose a person.
    m_laatsteDubbelklik = QPoint(-1, -1);
    if (plek.x() < 0) plek = Grid->viewport()->mapFromGlobal(QCursor::pos());
    if (!Grid->viewport()->rect().contains(plek)) return;
    const auto [col, row] = Grid->CellAt(plek);
    // Only a double click on the current row counts, which excludes the title row, the empty space
    // below the rows and a row that did not become current.
    if (row < 1 || row != Grid->Row() || col < 0 || col >= Kolommen) return;
    const std::uint32_t doel = PersoonOpPlek(col, row, plek);
    if (doel == 0) return;
    if (KiesModus) {
        if (Haak.KiesUitLijst) Haak.KiesUitLijst();
        return;
    }
    GaNaarPersoon(doel);
}

// Finds the person meant by a click: normally the one on the row, but in the relation column the
// partner on the clicked line. It must select and order relations just as DataCel does, or the
// click would open another person than the one shown.
std::uint32_t TcmpPersonenlijst::PersoonOpPlek(int col, int row, QPoint plek) const
{
    std::uint32_t doel = PersoonOpRij(row);
    if (doel == 0 || col < 0 || col >= Grid->ColCount() || KolomVolgorde[col] != KolRelatie) return doel;
    const std::optional<PERSOON_REC> p = HuidigeStamboom->Personenlijst().Find(doel);
    PERSOON_RELATIE relaties;
    if (p && !p->Persoon.Vlag(PersoonVlag::Ongehuwd))
        HuidigeStamboom->GetRelaties(doel, RelatiePartner, p->Persoon.Vlag(PersoonVlag::EigenVolgordePartners),
                                     relaties);
    // The lines of the cell: the relations it shows.
    std::erase_if(relaties, [](const PEREL& rel) { return rel.Relatievorm == 4; });
    if (relaties.size() == 1) return relaties.front().Persoon.Persoon.Nummer;
    if (relaties.size() > 1) {
        // The view counts its rows without the title row, hence row - 1. With a line height of 20,
        // a cell starting at 100 and a click at 145, the line is 45 / 20 = 2, the third partner. A
        // click below the last line chooses the last partner.
        const int boven = Grid->rowViewportPosition(row - 1);
        const int hoogte = std::max(1, Grid->DefaultRowHeight());
        const int regel = (plek.y() - boven) / hoogte;
        const std::size_t index =
            regel >= 0 && std::size_t(regel) < relaties.size() ? std::size_t(regel) : relaties.size() - 1;
        return relaties[index].Persoon.Persoon.Nummer;
    }
    return doel;
}

// Return opens the current person, Escape brings back the full list and Shift+Delete deletes the
// selection; Delete alone does nothing, which guards against a slip. Setting key to 0 tells the
// caller that the key has been dealt with. In choosing mode none of these keys is handled here.
void TcmpPersonenlijst::GridKeyDown(int& key, TShiftState shift)
{
    if (!HuidigeStamboom || KiesModus || HuidigePersoon() == 0) return;
    if (key == VK_RETURN) {
        key = 0;
        KiesPersoon();
    } else if (key == VK_ESCAPE) {
        key = 0;
        MitFilterGeenClick();
    } else if (key == VK_DELETE && (shift & ssShift)) {
        key = 0;
        VerwijderPersonen();
    }
}

// In choosing mode the host decides what happens through its hook, and without a hook nothing
// does. Otherwise the program goes to the person, and the search text is cleared as the search is
// finished.
void TcmpPersonenlijst::KiesPersoon()
{
    if (KiesModus) {
        if (Haak.KiesUitLijst) Haak.KiesUitLijst();
        return;
    }
    const std::uint32_t nummer = HuidigePersoon();
    if (nummer == 0) return;
    GaNaarPersoon(nummer);
    Zoek->clear();
}

void TcmpPersonenlijst::MitFilterGeenClick()
{
    if (!HuidigeStamboom) return;
    // The person is copied before the full list is restored, because the same row then belongs to
    // someone else. The copy lives until the end of the method, so the pointer given to Vernieuw
    // stays valid.
    const std::optional<PERSOON_REC> huidig = HuidigeStamboom->Personenlijst().Find(HuidigePersoon());
    HuidigeStamboom->Personenlijst().HerstelVolledigeLijst();
    Vernieuw(huidig ? &*huidig : nullptr);
    PasKolommenAan(this);
    DeselecteerAlles();
    Panelen[1]->clear();
    Panelen[2]->clear();
    ToonSelectie();
    ButSaveAs->setEnabled(false);
    ButGedcom->setEnabled(false);
}

// ---- deleting

void TcmpPersonenlijst::VerwijderPersonen()
{
    // Deleting changes the tree: nothing in read-only mode.
    if (!HuidigeStamboom || nsStirwen::ReadOnlyMode.load()) return;
    // Any answer other than 1 leaves the tree as it is.
    if (AskYesNo(QStringLiteral("Bent u zeker dat u de geselecteerde personen uit uw bestand wilt verwijderen? "
                                "Dit kan niet ongedaan gemaakt worden.")) != 1)
        return;
    Stamboom& boom = *HuidigeStamboom;
    TfrmProgressbar& voortgang = ProgressWindow();
    voortgang.setWindowTitle(Vertaal(QStringLiteral("Personen verwijderen")));
    voortgang.Label->clear();
    // At least 1, because a progress bar with the range 0 to 0 shows an endless busy pattern
    // instead of a value.
    voortgang.pbTotaal->setRange(0, std::max(1, Grid->RowCount()));
    voortgang.pbTotaal->setValue(0);
    voortgang.show();
    // Gives the progress window the chance to appear before the work below keeps the program busy.
    QApplication::processEvents();

    // The selected rows in list order, each deselected.
    std::vector<std::uint32_t> nummers;
    QList<std::pair<int, int>> reeksen = Grid->SelectedRowRanges();
    // The numbers are collected before the first delete. A delete shortens the sorted list, after
    // which the remaining row numbers would point at other persons. Rows without a person are left
    // out.
    std::sort(reeksen.begin(), reeksen.end());
    for (const auto& [van, tot] : reeksen)
        for (int rij = van; rij <= tot; ++rij)
            if (const std::uint32_t nummer = PersoonOpRij(rij); nummer != 0) nummers.push_back(nummer);
    Grid->ClearRowSelect();
    voortgang.pbTotaal->setValue(voortgang.pbTotaal->maximum());

    voortgang.pbTotaal->setRange(0, std::max<int>(1, int(nummers.size())));
    voortgang.pbTotaal->setValue(0);
    for (std::size_t i = 0; i < nummers.size(); ++i) {
        // The tree's delete marks the person's slot deleted as its first step.
        const PERSOON_REC record = boom.GeefPersoon(nummers[i]);
        // The record is read again just before its turn, as deleting an earlier person may have
        // changed it. Number 0 means that it no longer exists, and it is skipped.
        if (record.Persoon.Nummer != 0) static_cast<void>(boom.PersoonVerwijderen(record));
        voortgang.pbTotaal->setValue(int(i + 1));
    }
    voortgang.hide();

    const std::uint32_t aantal = boom.Personenlijst().SortedCount();
    // The row count is corrected here first, since PasKolommenAan below leaves this list out. The
    // hook comes last, so the host is called when the lists already match the tree.
    Grid->ZetRowCount(aantal == 0 ? 2 : int(aantal) + 1);
    ToonAantalPersonen();
    Grid->viewport()->update();
    PasKolommenAan(this);
    if (Haak.NaVerwijderen) Haak.NaVerwijderen();
}
