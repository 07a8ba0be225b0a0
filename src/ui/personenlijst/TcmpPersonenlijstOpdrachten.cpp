// The person list's commands: the sort lock, the popup menu with its column
// chooser, the group drop-down, the selection and group commands, the search
// boxes' position and count, the hover summary and the match links.

#include "ui/personenlijst/TcmpPersonenlijst.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "dates/objDate.h"
#include "groups/Selectie.h"
#include "person/Perel.h"
#include "person/PersoonRec.h"
#include "platform/IdleSlot.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomCondities.h"
#include "ui/TFrmHint.h"
#include "ui/TdlgQuestion.h"
#include "ui/TxtFileAutoComplete.h"
#include "ui/Zweven.h"
#include "ui/grid/AnkerNummer.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/groepen/TDlgGroepSelectie.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

using Nsprogrammasettings::ProgramSettings;

// A function-local static, made at the first call, so all person lists share one hover state
// instead of keeping one each.
Zweven& LijstZweven()
{
    static Zweven zweven;
    return zweven;
}

// The captions of the column chooser by column id; empty: not offered.
QString KiezerTitel(int id)
{
    static const std::array<const char*, TcmpPersonenlijst::Kolommen> titels = {
        "Tussenvoegsel", "Achternaam", "Voornaam", "Roepnaam", "Geboren/gedoopt", "Plaats geboren/gedoopt", "",
        "Overleden/begraven", "Plaats overleden/begraven", "", "Uitzoeken", "M/V", "Code", "Symbolen", "Gewijzigd",
        "Intern nummer", "Relatie", "Generatie", "Match"};
    // The id is checked before it indexes the table; ids 6 and 9 pass the check and give the empty
    // caption.
    if (id < 0 || id >= TcmpPersonenlijst::Kolommen) return {};
    return QString::fromUtf8(titels[static_cast<std::size_t>(id)]);
}

// The label of the count in status panel 3 for the text columns.
QString TelLabel(int id)
{
    switch (id) {
    case TcmpPersonenlijst::KolTussenvoegsel:
        return QStringLiteral("Aantal met tussenvoegsel");
    case TcmpPersonenlijst::KolAchternaam:
        return QStringLiteral("Aantal met naam");
    case TcmpPersonenlijst::KolVoornaam:
        return QStringLiteral("Aantal met voornaam");
    case TcmpPersonenlijst::KolRoepnaam:
        return QStringLiteral("Aantal met roepnaam");
    case TcmpPersonenlijst::KolGeboorteplaats:
        return QStringLiteral("Aantal geboren in");
    case TcmpPersonenlijst::KolOverlijdensplaats:
        return QStringLiteral("Aantal overleden in");
    case TcmpPersonenlijst::KolCode:
        return QStringLiteral("Aantal met code");
    default:
        return {};
    }
}

// The text store of a text column; none for the other columns.
TxtFile<char16_t>* Opslag(const Stamboom& boom, int id)
{
    switch (id) {
    case TcmpPersonenlijst::KolTussenvoegsel:
        return boom.Tekstbestand(stwf::Tussenvoegsel);
    case TcmpPersonenlijst::KolAchternaam:
        return boom.Tekstbestand(stwf::Achternaam);
    case TcmpPersonenlijst::KolVoornaam:
    // First names and call names are numbered in one store, as are both place columns below, so a
    // text number means the same text in either column of a pair.
    case TcmpPersonenlijst::KolRoepnaam:
        return boom.Tekstbestand(stwf::Voornaam);
    case TcmpPersonenlijst::KolGeboorteplaats:
    case TcmpPersonenlijst::KolOverlijdensplaats:
        return boom.Tekstbestand(stwf::Plaats);
    case TcmpPersonenlijst::KolCode:
        return boom.Tekstbestand(stwf::Code);
    default:
        return nullptr;
    }
}

// The field of a text column in a person record.
std::uint32_t TekstVeld(const PERSOON& p, int id)
{
    switch (id) {
    case TcmpPersonenlijst::KolTussenvoegsel:
        return p.Tussenvoegsel;
    case TcmpPersonenlijst::KolAchternaam:
        // The surname field is signed. Zero and negative values become 0, "no text", since a plain
        // cast would turn -1 into 4294967295 and ask the store for a text of that number.
        return p.Achternaam > 0 ? static_cast<std::uint32_t>(p.Achternaam) : 0;
    case TcmpPersonenlijst::KolVoornaam:
        return p.Voornamen;
    case TcmpPersonenlijst::KolRoepnaam:
        return p.Roepnaam;
    case TcmpPersonenlijst::KolCode:
        return p.Code;
    // The two place columns end up here as well and give 0. TelGelijken reads them through its own
    // helper, because a place has a second field to fall back on.
    default:
        return 0;
    }
}

// A whole number spelt by digits only, not above the maximum; none otherwise
// (signs, blanks inside, letters, too many digits).
std::optional<std::uint32_t> Getal(const QString& tekst, std::uint32_t maximum)
{
    // Ten digits are enough for 4294967295 and can never overflow the 64-bit conversion below. The
    // length counts leading zeros, so "00000000012" is refused although its value is 12.
    if (tekst.isEmpty() || tekst.size() > 10) return std::nullopt;
    for (const QChar c : tekst)
        if (c < u'0' || c > u'9') return std::nullopt;
    const qulonglong n = tekst.toULongLong();
    // Ten digits can still be too much: 4294967296 passes the length test and stops here, which
    // keeps the narrowing cast from wrapping to 0.
    if (n > maximum) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

// A group name as a menu caption: "&" is shown, never read as a shortcut.
QString MenuTekst(const QString& tekst)
{
    QString uit = tekst;
    // "Jansen & Zn" becomes "Jansen && Zn", which a Qt menu shows with a single ampersand.
    return uit.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// ---- the default layout

void TcmpPersonenlijst::StandaardIndeling(Stamboom* boom)
{
    // The reset comes first so that the re-sort already runs under the default layout. A null tree
    // or an empty list only has the settings reset.
    Nsprogrammasettings::ResetPersonListColumns();
    if (boom && boom->Personenlijst().Count() > 0) boom->Personenlijst().Sort(true);
}

// ---- the sort lock

void TcmpPersonenlijst::ButLockClick()
{
    // A reference to the program-wide setting itself, so inverting it changes the lock for all
    // lists. Without a tree the lock stays as it is, but the button is still set to match it.
    bool& vast = ProgramSettings.PersonsList.LockSort;
    if (HuidigeStamboom) vast = !vast;
    ButLock->setChecked(vast);
    ButLock->setToolTip(Vertaal(vast ? QStringLiteral("Sortering vrijgeven") : QStringLiteral("Sortering vastzetten")));
}

// ---- the popup menu

std::pair<int, int> TcmpPersonenlijst::CelOp(QPoint scherm) const
{
    // The header is tried before the cells because it is a widget of its own, outside the
    // viewport. A hit there is reported as row 0, which is how the grid counts its title row;
    // person rows start at 1.
    const QHeaderView* kop = Grid->horizontalHeader();
    const QPoint opKop = kop->mapFromGlobal(scherm);
    if (kop->isVisible() && kop->rect().contains(opKop)) {
        const int col = kop->logicalIndexAt(opKop.x());
        // logicalIndexAt gives -1 in the empty stretch beyond the last column, and that must not
        // pass for a header cell.
        return col < 0 ? std::pair{-1, -1} : std::pair{col, 0};
    }
    const QPoint plek = Grid->viewport()->mapFromGlobal(scherm);
    if (!Grid->viewport()->rect().contains(plek)) return {-1, -1};
    return Grid->CellAt(plek);
}

// Fills the menu with one item per group. Without a tree the menu stays empty, and PopupMenuPopup
// uses that emptiness to disable its sub-menu.
void TcmpPersonenlijst::MaakGroepMenu(QMenu* menu)
{
    menu->clear();
    if (!HuidigeStamboom) return;
    for (const Stamboom::GroepMenuKeuze& keuze : HuidigeStamboom->GroepMenu(0, false)) {
        QAction* item = menu->addAction(MenuTekst(keuze.Titel));
        item->setData(keuze.Groep);
        // The number is copied for the lambda, which runs long after the loop variable is gone.
        const std::uint32_t groep = keuze.Groep;
        connect(item, &QAction::triggered, this, [this, groep] { BestaandeGroepClick(groep); });
    }
}

// The cell decides what is built: a person row with the full menu gets the row commands, the
// header gets the column chooser, and in the other cases the menu stays empty.
void TcmpPersonenlijst::PopupMenuPopup(QPoint scherm)
{
    // 1: the items of the last opening go, sub-menus too.
    for (QMenu* sub : PopupMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        // QMenu::clear() does not remove sub-menus, as their actions belong to the sub-menus
        // themselves. They are deleted only when the event loop runs again, so they are hidden at
        // once to keep them out of this opening.
        sub->menuAction()->setVisible(false);
        sub->deleteLater();
    }
    PopupMenu->clear();
    // 2.
    const auto [col, row] = CelOp(scherm);
    // Read once, so that all items of one opening agree on the mode.
    const bool alleenLezen = nsStirwen::ReadOnlyMode.load();
    if (VolledigMenu && row > 0) {
        // 3: the row commands.
        QAction* alle = PopupMenu->addAction(Vertaal(QStringLiteral("Selecteer alle personen")));
        connect(alle, &QAction::triggered, this, [this] { MitSelectAllClick(); });
        PopupMenu->addSeparator();
        QAction* nieuw =
            PopupMenu->addAction(Vertaal(QStringLiteral("Geselecteerde personen toevoegen aan nieuwe groep")) +
                                 QStringLiteral("..."));
        nieuw->setEnabled(!alleenLezen);
        connect(nieuw, &QAction::triggered, this, [this] { MitSelectieNieuweGroepOptiesClick(); });
        QMenu* bestaand =
            PopupMenu->addMenu(Vertaal(QStringLiteral("Geselecteerde personen toevoegen aan bestaande groep")) +
                               QStringLiteral("..."));
        bestaand->setObjectName(QStringLiteral("MitBestaandeGroep"));
        MaakGroepMenu(bestaand);
        // Must follow MaakGroepMenu, since isEmpty() tells whether there is a group to choose.
        bestaand->menuAction()->setEnabled(!alleenLezen && !bestaand->isEmpty());
        PopupMenu->addSeparator();
        QAction* overzicht = PopupMenu->addAction(
            Vertaal(QStringLiteral("Overzicht van geselecteerde personen")) + QStringLiteral("..."));
        connect(overzicht, &QAction::triggered, this, [this] { ButLijstClick(); });
        QAction* weg = PopupMenu->addAction(
            Vertaal(QStringLiteral("Geselecteerde personen verwijderen uit stamboom")) + QStringLiteral("..."));
        weg->setEnabled(!alleenLezen);
        connect(weg, &QAction::triggered, this, [this] { VerwijderMenuClick(); });
        return;
    }
    if (row != 0 || col < 0) return; // 5: nothing outside the cells or without the full menu
    // 4: the column chooser.
    const auto& online = nsStirwenSettings::PreferencesOnlineServices;
    // The match column is offered only while the online services and this one service are both
    // switched on.
    const bool match = online.UseOnlineServices && online.UseMyHeritage;
    int sleutels = 0;
    // Sort keys are stored as column id plus 1 and the first 0 ends them: 2, 3, 0 means surname,
    // then first name, and gives two keys. The search for id + 1 below stays within those two.
    while (sleutels < Kolommen && SorteerSleutels[sleutels] != 0)
        ++sleutels;
    for (int positie = 0; positie < Kolommen; ++positie) {
        const int id = KolomVolgorde[positie];
        // Positions run in display order, so the chooser lists the columns as the grid shows them.
        // An entry outside the valid ids is skipped before it can index the width table.
        if (id < 0 || id >= Kolommen || id == KolLeeg6 || id == KolLeeg9 || (id == KolMatch && !match)) continue;
        QAction* item = PopupMenu->addAction(Vertaal(KiezerTitel(id)));
        item->setData(id);
        item->setCheckable(true);
        item->setChecked(KolomBreedte[id] != 0);
        // A column that is sorted on cannot be hidden.
        item->setEnabled(std::find(SorteerSleutels, SorteerSleutels + sleutels, id + 1) == SorteerSleutels + sleutels);
        connect(item, &QAction::triggered, this, [this, item] { KolomMenuClick(item); });
    }
    QAction* scheiding = PopupMenu->addSeparator();
    // Without data the separator would read as tag 0, which is the id of the first column.
    scheiding->setData(TagScheiding);
    QAction* standaard = PopupMenu->addAction(Vertaal(QStringLiteral("Standaardinstelling")));
    standaard->setData(TagStandaard);
    connect(standaard, &QAction::triggered, this, [this, standaard] { KolomMenuClick(standaard); });
}

// The tag set when the menu was built selects the action. A column's width goes to 0 or comes
// back, or the default layout is restored; after either, this grid is laid out again and the other
// lists follow.
void TcmpPersonenlijst::KolomMenuClick(QAction* item)
{
    if (!item) return;
    const int tag = item->data().toInt();
    if (tag == TagScheiding) return;
    if (tag == TagStandaard) {
        if (const auto& standaard = GeefDiensten().standaardIndeling)
            standaard();
        else
            StandaardIndeling(HuidigeStamboom);
    } else if (tag >= 0 && tag < Kolommen) {
        if (KolomBreedte[tag] != 0) {
            // The width has to be remembered before it is set to 0. A column of 120 is stored as
            // 120 and hidden, and the next click brings it back at 120.
            OnthoudenBreedte[tag] = KolomBreedte[tag];
            KolomBreedte[tag] = 0;
        } else {
            // A column hidden from the start has no remembered width: it comes
            // back in the grid's default width rather than staying hidden.
            KolomBreedte[tag] = OnthoudenBreedte[tag] > 0 ? OnthoudenBreedte[tag]
                                                          : Grid->horizontalHeader()->defaultSectionSize();
        }
        // The tick is taken from the width, so it cannot drift from what the grid shows, whatever
        // the click itself did to it.
        item->setChecked(KolomBreedte[tag] != 0);
    } else {
        return;
    }
    // The column changes are held between BeginUpdate and EndUpdate; an early return in between
    // would leave the pair open.
    Grid->BeginUpdate();
    Grid->ZetColCount(Kolommen);
    // Widths are kept by column id but set by grid position: with KolomVolgorde[0] at 1, the first
    // grid column gets the surname's width. The clamp keeps a bad entry inside the table, so 40
    // reads as 18.
    for (int p = 0; p < Kolommen; ++p)
        Grid->ZetColWidth(p, KolomBreedte[std::clamp(KolomVolgorde[p], 0, Kolommen - 1)]);
    MaakZoekvelden(true);
    Grid->viewport()->update();
    Grid->EndUpdate();
    Grid->RepaintHeader();
    // The other lists read the same layout settings and only need their grids adjusted. This list
    // is left out because that has just been done here.
    PasKolommenAan(this);
}

// These items are permanent, unlike those of the popup menu, so their captions and state are set
// again at each opening. The group sub-menu is refilled as well, to show the groups that exist
// now.
void TcmpPersonenlijst::PopFilterPopup()
{
    MitSelecteerPersonen->setVisible(false);
    Allepersonenselecteren1->setText(Vertaal(QStringLiteral("Selecteer alle personen")));
    MitGroepNieuw->setText(Vertaal(QStringLiteral("Geselecteerde personen toevoegen aan nieuwe groep")) +
                           QStringLiteral("..."));
    MitSelectieUitbreiden->setTitle(Vertaal(QStringLiteral("Geselecteerde personen toevoegen aan bestaande groep")) +
                                    QStringLiteral("..."));
    MaakGroepMenu(MitSelectieUitbreiden);
    // Enabled by the mode alone, also without a kinship group.
    const bool schrijven = !nsStirwen::ReadOnlyMode.load();
    MitGroepNieuw->setEnabled(schrijven);
    MitSelectieUitbreiden->menuAction()->setEnabled(schrijven);
}

// ---- selection

void TcmpPersonenlijst::MitSelectAllClick()
{
    // RowCount includes the header. With 250 persons it is 251, rows 1 to 250 are selected and the
    // panel below shows 250. A grid with only its header has nothing to select.
    if (Grid->RowCount() > 1) Grid->SelectRows(1, Grid->RowCount() - 1);
    Panelen[1]->clear();
    Panelen[2]->clear();
    Panelen[1]->setText(Vertaal(QStringLiteral("Groep")) + QStringLiteral(": ") +
                        QString::number(Grid->RowCount() - 1));
    ToonSelectie();
}

void TcmpPersonenlijst::DeselecteerAlles()
{
    // With one person row (or none) the selection stays.
    if (Grid->RowCount() > 2) Grid->ClearRowSelect();
}

void TcmpPersonenlijst::GridSelectionChanged()
{
    Panelen[2]->clear();
    ToonSelectie();
}

void TcmpPersonenlijst::ToonAantalPersonen()
{
    // Without a tree the panel keeps its old text. The number shown is Count(), not the
    // SortedCount() by which the search and the hover judge the displayed order.
    if (!HuidigeStamboom) return;
    Panelen[0]->clear();
    Panelen[0]->setText(Vertaal(QStringLiteral("Personen")) + QStringLiteral(": ") +
                        QString::number(HuidigeStamboom->Personenlijst().Count()));
}

void TcmpPersonenlijst::VerwijderMenuClick()
{
    VerwijderPersonen();
}

// ---- groups from the selection

bool TcmpPersonenlijst::GroepDialoog(const QString& naam, bool nieuweGroep, std::uint32_t& groep,
                                     VerwantenKeuze& keuze)
{
    // A modal dialog takes the idle time away from every window.
    ZetIdleHandler(::IdleHandler());
    TDlgGroepSelectie dialoog(this, naam, true, nieuweGroep, true, HuidigeStamboom);
    // On cancel both output arguments are left untouched, so a group number that started as 0 is
    // still 0.
    if (dialoog.exec() != mrOk) return false;
    keuze = dialoog.LeesOpties();
    // Only a new group gets its number from the dialog; for an existing group the caller's number
    // stands.
    if (nieuweGroep) groep = dialoog.Groep().Nummer();
    return true;
}

// Called after the conditions are written, so that the main window and the groups window read the
// new membership. Either service may be missing.
void TcmpPersonenlijst::NaGroep(std::uint32_t groep)
{
    const Diensten& diensten = GeefDiensten();
    if (diensten.toonPersoon) diensten.toonPersoon();
    if (diensten.toonGroepen) diensten.toonGroepen(static_cast<std::int32_t>(groep));
}

void TcmpPersonenlijst::MitSelectieNieuweGroepOptiesClick()
{
    // Refused before anything is asked or made: a read-only tree is never
    // written in part.
    if (!HuidigeStamboom || nsStirwen::ReadOnlyMode.load()) return;
    QString naam = QStringLiteral("Selectie personenlijst");
    // Only a single selected person lends its label to the new group. With none or several
    // selected, or when the row yields no person record, the general name stays.
    if (Grid->SelectedRowCount() == 1) {
        const std::uint32_t nummer = PersoonOpRij(Grid->SelectedRowRanges().first().first);
        const PERSOON_REC persoon = nummer != 0 ? HuidigeStamboom->GeefPersoon(nummer) : PERSOON_REC();
        if (persoon.Persoon.Nummer != 0) naam = HuidigeStamboom->PersoonLabel(persoon, false);
    }
    std::uint32_t groep = 0;
    VerwantenKeuze keuze;
    if (!GroepDialoog(naam, true, groep, keuze) || groep == 0) return;
    VoegSelectieToe(groep, keuze);
    NaGroep(groep);
}

void TcmpPersonenlijst::BestaandeGroepClick(std::uint32_t groep)
{
    if (!HuidigeStamboom || groep == 0 || nsStirwen::ReadOnlyMode.load()) return;
    // The dialog takes the number by reference, so it gets a copy; the steps below keep working
    // with the group that was clicked.
    std::uint32_t gekozen = groep;
    VerwantenKeuze keuze;
    if (!GroepDialoog(QString(), false, gekozen, keuze)) return;
    VoegSelectieToe(groep, keuze);
    NaGroep(groep);
}

void TcmpPersonenlijst::VoegSelectieToe(std::uint32_t groep, const VerwantenKeuze& keuze)
{
    // Checked again although both menu commands do so, because this method is public and can be
    // called without them.
    if (!HuidigeStamboom || groep == 0 || nsStirwen::ReadOnlyMode.load()) return;
    Stamboom& boom = *HuidigeStamboom;
    // Qt stacks override cursors, so each set needs its restore. A return added between here and
    // the restore would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One condition per selected person, in display order, written together:
    // all of them or, when a write fails, none.
    std::vector<std::uint32_t> personen;
    // Both ends of a range belong to it: 3 to 5 means three rows. Rows that yield no person are
    // left out.
    for (const auto& [van, tot] : Grid->SelectedRowRanges()) {
        for (int rij = van; rij <= tot; ++rij) {
            const std::uint32_t nummer = PersoonOpRij(rij);
            if (nummer != 0) personen.push_back(nummer);
        }
    }
    const bool geschreven = NieuweCondities(boom, groep, personen, keuze);
    // The members follow the conditions the group has.
    Selectie(boom, groep).KeepSelection(0);
    // Restored before the error message, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!geschreven)
        ShowError(Vertaal(QStringLiteral("Niet alle geselecteerde personen konden aan de groep worden toegevoegd.")));
}

// ---- keys

void TcmpPersonenlijst::GaNaarPersoon(std::uint32_t nummer)
{
    if (nummer == 0) return;
    if (Haak.Toon) Haak.Toon(nummer);
    // Showing a person installs the main window's idle handler: the list takes
    // its own back.
    ZetIdleHandler([this](bool& done) { IdleHandler(done); }, this);
}

void TcmpPersonenlijst::GridKeyUp(int& key, TShiftState)
{
    // In picking mode, moving through the rows with the keys must not change the person in the
    // main window.
    if (!HuidigeStamboom || KiesModus) return;
    const std::uint32_t nummer = PersoonOpRij(Grid->Row());
    if (nummer == 0) return;
    // Enter shows the person when it goes down (GridKeyDown); showing it again
    // on the release would show it twice.
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME)
        GaNaarPersoon(nummer);
}

void TcmpPersonenlijst::ZoekToets(int key)
{
    if (!HuidigeStamboom || HuidigeStamboom->Personenlijst().SortedCount() == 0) return;
    // The grid moves its current row by the key as if it had been pressed there;
    // the key goes to the grid as an event of its own, nothing reaches the
    // system's input and no events are run in between.
    Grid->setFocus();
    QKeyEvent toets(QEvent::KeyPress, QtKeyFromVk(key), Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack and the grid's row
    // is already the new one in the next line.
    QApplication::sendEvent(Grid, &toets);
    const std::uint32_t nummer = PersoonOpRij(Grid->Row());
    // Only a key press was sent, so no release follows to make GridKeyUp show the person; it is
    // done here.
    if (nummer != 0) GaNaarPersoon(nummer);
}

// ---- the search boxes

QString TcmpPersonenlijst::ZoekTekst(const QLineEdit* box)
{
    QString tekst = box->text();
    // Line breaks become blanks rather than vanish, so a pasted "Jan", line break, "Piet" reads as
    // "Jan Piet". Those at the ends are then trimmed off.
    tekst.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return tekst.trimmed();
}

// Builds a record that the display order can compare like a stored person. A box's tag is the
// index of a sort key, not a column id, and fields without a box keep their initial values.
PERSOON_REC TcmpPersonenlijst::ZoekProbe(const QList<QLineEdit*>& zoekvelden, int* fouten) const
{
    PERSOON_REC probe;
    PERSOON& p = probe.Persoon;
    if (fouten) *fouten = 0;
    for (const QLineEdit* box : zoekvelden) {
        const int k = Tag(box);
        if (k < 0 || k >= Kolommen || SorteerSleutels[k] <= 0 || SorteerSleutels[k] > Kolommen) continue;
        // Keys hold the id plus 1: a box with tag 0 and a first key of 2 searches column 1, the
        // surname. The test above drops a key of 0, which would give id -1.
        const int id = SorteerSleutels[k] - 1;
        const QString tekst = ZoekTekst(box);
        switch (id) {
        case KolTussenvoegsel:
        case KolAchternaam:
        case KolVoornaam:
        case KolRoepnaam:
        case KolGeboorteplaats:
        case KolOverlijdensplaats:
        case KolCode: {
            TxtFile<char16_t>* opslag = HuidigeStamboom ? Opslag(*HuidigeStamboom, id) : nullptr;
            // The probe needs a text number, as a stored person has, so the typed text is replaced
            // by the number of the nearest text in the store. An empty box gives 0, no text.
            const std::uint32_t nummer = tekst.isEmpty() || !opslag ? 0 : opslag->FindNearest(tekst);
            switch (id) {
            case KolTussenvoegsel: p.Tussenvoegsel = nummer; break;
            case KolAchternaam: p.Achternaam = static_cast<std::int32_t>(nummer); break;
            case KolVoornaam: p.Voornamen = nummer; break;
            case KolRoepnaam: p.Roepnaam = nummer; break;
            case KolGeboorteplaats: p.GeboortePlaats = nummer; break;
            case KolOverlijdensplaats: p.OverlijdensPlaats = nummer; break;
            // Only the code column can get here, because the outer switch lets just seven ids in
            // and the other six have their own case.
            default: p.Code = nummer; break;
            }
            break;
        }
        case KolGeboren: p.GeboorteDatum = objDate::Parse(tekst); break;
        // Ids 6 and 9 have no title and are not offered in the column chooser, but as sort keys
        // they stand for the baptism and the burial date.
        case KolLeeg6: p.DoopDatum = objDate::Parse(tekst); break;
        case KolOverleden: p.OverlijdensDatum = objDate::Parse(tekst); break;
        case KolLeeg9: p.BegraafDatum = objDate::Parse(tekst); break;
        case KolGewijzigd: p.WijzigDatum = objDate::Parse(tekst); break;
        case KolIntern:
        case KolMatch: {
            // An empty box is no mistake; the field stays unset and nothing is counted in fouten.
            if (tekst.isEmpty()) break;
            // The number of matches is stored with 1 added, in a signed field.
            const std::uint32_t maximum = id == KolIntern ? std::numeric_limits<std::uint32_t>::max()
                                                          : std::numeric_limits<std::int32_t>::max() - 1;
            // Twelve typed matches are stored as 13. The limit for that column is 2147483646, so
            // that the added 1 still fits the signed field.
            const std::optional<std::uint32_t> getal = Getal(tekst, maximum);
            if (!getal) {
                if (fouten) ++*fouten;
                break;
            }
            if (id == KolIntern)
                p.Nummer = *getal;
            else
                p.AantalMatches = static_cast<std::int32_t>(*getal + 1);
            break;
        }
        default:
            break;
        }
        // Set for these keys even when the box is empty or its text was not usable.
        if (id == KolOverleden || id == KolOverlijdensplaats || id == KolLeeg9) p.ZetVlag(PersoonVlag::Overleden, true);
    }
    return probe;
}

int TcmpPersonenlijst::ZoekPositie(const QList<QLineEdit*>& zoekvelden)
{
    if (!HuidigeStamboom) return -1;
    int fouten = 0;
    const PERSOON_REC probe = ZoekProbe(zoekvelden, &fouten);
    // One message per faulty box, after which the search still runs with those fields unset.
    for (int i = 0; i < fouten; ++i)
        ShowError(QStringLiteral("Alleen cijfers zijn toegestaan."));
    return HuidigeStamboom->Personenlijst().Pos(probe);
}

// Positions count from 0 while row 0 is the header, so position p is grid row p + 1. Panel 3 is
// cleared first, so that an old count does not survive a search without a result.
void TcmpPersonenlijst::ToonZoekresultaat(int positie, const QList<QLineEdit*>& zoekvelden)
{
    Panelen[3]->clear();
    if (!HuidigeStamboom || positie < 0) return;
    // With 100 persons RowCount is 101. Position 100, beyond the last person, fails the test and
    // the current row stays.
    if (positie + 1 < Grid->RowCount()) {
        Grid->ZetRow(positie + 1);
        Grid->ZetTopRow(positie + 1);
    }
    if (zoekvelden.isEmpty()) return;
    // Only the first box counts: the list is ordered by its key first, so equal values of that key
    // lie together.
    const int k = Tag(zoekvelden.first());
    if (k < 0 || k >= Kolommen || SorteerSleutels[k] <= 0 || SorteerSleutels[k] > Kolommen) return;
    Panelen[3]->setText(TelGelijken(static_cast<std::uint32_t>(positie), SorteerSleutels[k] - 1));
}

// Equal values form one unbroken run in the display order. The method therefore walks back from
// the position to the start of the run and then forward to its end, reading in blocks rather than
// the whole list.
QString TcmpPersonenlijst::TelGelijken(std::uint32_t positie, int id) const
{
    Stamboom& boom = *HuidigeStamboom;
    const objPersonenLijst& lijst = boom.Personenlijst();
    const std::uint32_t aantal = lijst.SortedCount();
    // A search may end just past the last person, where there is no value to show.
    if (positie >= aantal) return {};
    switch (id) {
    case KolGeboren:
    case KolLeeg6:
    case KolOverleden:
    case KolLeeg9:
    case KolGewijzigd:
    case KolIntern:
        return {}; // dates and numbers are not counted
    default:
        break;
    }
    TxtFile<char16_t>* opslag = Opslag(boom, id);
    if (!opslag) {
        // Every position is equal.
        return QStringLiteral(": ") + QString::number(aantal);
    }
    const auto plaatsen = [id](const PERSOON& p) -> std::pair<std::uint32_t, std::uint32_t> {
        return id == KolGeboorteplaats ? std::pair{p.GeboortePlaats, p.DoopPlaats}
                                       : std::pair{p.OverlijdensPlaats, p.BegraafPlaats};
    };
    const bool plaats = id == KolGeboorteplaats || id == KolOverlijdensplaats;
    const auto waarde = [&](const PERSOON& p) -> std::uint32_t {
        if (!plaats) return TekstVeld(p, id);
        const auto [eigen, anders] = plaatsen(p);
        // A person without a birth place but with a baptism place counts by the latter; the death
        // column falls back on the burial place in the same way.
        return eigen != 0 ? eigen : anders;
    };
    std::vector<PERSOON_REC> blok;
    if (lijst.GetoondBlok(positie, 1, blok, false) != 1) return {};
    const std::uint32_t v = waarde(blok.front().Persoon);
    QString tekst = Vertaal(TelLabel(id)) + QLatin1Char(' ') + (v != 0 ? QString(opslag->Tekst(v)) : QString());

    // Equality by the sort-as texts under the program's comparison, decided
    // once per text number.
    const QString sorteerV = v != 0 ? QString(opslag->SorteerTekst(v)) : QString();
    std::unordered_map<std::uint32_t, bool> gelijk;
    const auto tekstGelijk = [&](std::uint32_t x) {
        // No value equals nothing, not even another missing value, so persons without a place or
        // name are never counted as a group.
        if (x == 0 || v == 0) return false;
        if (x == v) return true;
        // Different text numbers can still be equal, such as "Vries" and "vries". try_emplace
        // reports whether the number is new, so the costly comparison runs once for each.
        const auto [plek, nieuw] = gelijk.try_emplace(x, false);
        if (nieuw)
            plek->second = nsStringTool::CompareText(QString(opslag->SorteerTekst(x)), sorteerV,
                                                     nsStringTool::CompareIgnoreCase |
                                                         nsStringTool::CompareIgnoreDiacritics) == 0;
        return plek->second;
    };
    // Without its own place a person with the other place (baptism, burial)
    // counts by that; a person with neither is not equal.
    const auto isGelijk = [&](const PERSOON& p) { return tekstGelijk(waarde(p)); };

    constexpr std::uint32_t kBlok = 4096;
    std::uint32_t eerste = positie;
    // The record at the position is compared with its own value here, so this fails only when that
    // value is missing. The label is then shown without a count.
    if (!isGelijk(blok.front().Persoon)) return tekst;
    // Backwards to the first equal position.
    bool door = true;
    while (door && eerste > 0) {
        // From position 10000 the first block covers 5904 to 9999, the next 1808 to 5903, and the
        // last starts at 0.
        const std::uint32_t van = eerste > kBlok ? eerste - kBlok : 0;
        lijst.GetoondBlok(van, eerste - van, blok, false);
        for (std::size_t i = blok.size(); i-- > 0;) {
            if (!isGelijk(blok[i].Persoon)) {
                door = false;
                break;
            }
            // Lowered once per equal record, so after a fully equal block it stands at the block's
            // start, ready for the next round, and after a break at the first position of the run.
            --eerste;
        }
        // An empty read would leave eerste unchanged and the loop would never end.
        if (blok.empty()) break;
    }
    // Forwards from there.
    std::uint32_t n = 0;
    door = true;
    // Counting starts again at the beginning of the run, so the records passed on the way back are
    // included: a run from 9990 to 10004 found at 10000 gives 15.
    for (std::uint32_t pos = eerste; door && pos < aantal; pos += kBlok) {
        lijst.GetoondBlok(pos, kBlok, blok, false);
        if (blok.empty()) break;
        for (const PERSOON_REC& r : blok) {
            if (!isGelijk(r.Persoon)) {
                door = false;
                break;
            }
            ++n;
        }
    }
    if (n > 0) tekst += QStringLiteral(": ") + QString::number(n);
    return tekst;
}

void TcmpPersonenlijst::AutoAanvullen(QLineEdit* zoekveld, int kolom)
{
    if (!HuidigeStamboom || !zoekveld) return;
    // kolom is a column id here, not a key index. Columns without a text store, such as dates, get
    // no completion.
    if (TxtFile<char16_t>* opslag = Opslag(*HuidigeStamboom, kolom)) AutoComplete(*opslag, zoekveld);
}

// ---- the hover and the match links

int TcmpPersonenlijst::BijInactiviteit()
{
    // Without a person on the current row the hover is not run at all.
    if (!HuidigeStamboom || PersoonOpRij(Grid->Row()) == 0) return 0;
    // The online queue's step is taken by the frame's idle handler before this.
    if (m_zweef)
        LijstZweven().Pas(*m_zweef, HuidigeStamboom->Personenlijst().SortedCount() > 0,
                          [this](QPoint cursor) { return DoelOnder(cursor); });
    return 0;
}

// Handed to the shared hover by BijInactiviteit, which asks for the person under the cursor; no
// answer means there is nothing to summarise there.
std::optional<ZweefDoel> TcmpPersonenlijst::DoelOnder(QPoint scherm) const
{
    if (!HuidigeStamboom) return std::nullopt;
    QWidget* vlak = Grid->viewport();
    // Another window or widget lying over the grid is found instead of the viewport, so persons
    // hidden behind it give no summary.
    if (QApplication::widgetAt(scherm) != vlak) return std::nullopt;
    const QPoint plek = vlak->mapFromGlobal(scherm);
    const auto [col, row] = Grid->CellAt(plek);
    if (col < 0 || row < 1) return std::nullopt;
    const std::uint32_t nummer = PersoonOpPlek(col, row, plek);
    if (nummer == 0) return std::nullopt;
    return ZweefDoel{nummer, {}};
}

void TcmpPersonenlijst::GridAnchorClick(const QString& anker)
{
    // Number 0 means the link names no person, and the click is ignored.
    const std::uint32_t nummer = AnkerPersoonNummer(anker);
    if (nummer == 0 || !HuidigeStamboom) return;
    if (const auto& open = GeefDiensten().openMatch) open(*HuidigeStamboom, nummer);
}

void TcmpPersonenlijst::GridAnchorEnter(const QString& anker, QPoint scherm)
{
    // Keeps the hint from popping up while a dialog or another window has the focus.
    if (!HuidigeStamboom || QApplication::activeWindow() != window()) return;
    const std::uint32_t nummer = AnkerPersoonNummer(anker);
    if (nummer == 0) return;
    // The field holds the count plus 1, so 0 means no count is stored while 1 means zero matches.
    // The latter passes, and the service's text decides whether a hint appears.
    if (HuidigeStamboom->GeefPersoon(nummer).Persoon.AantalMatches == 0) return;
    const auto& hint = GeefDiensten().matchHint;
    if (!hint) return;
    const QString tekst = hint(*HuidigeStamboom, nummer);
    if (tekst.isEmpty()) return;
    // The offset keeps the hint clear of the link: a position of 400, 300 puts it at 415, 315.
    if (TFrmHint* venster = TFrmHint::Instance()) venster->ToonHint(scherm.x() + 15, scherm.y() + 15, ZweefIdle{}, tekst);
}

void TcmpPersonenlijst::GridAnchorExit()
{
    if (TFrmHint* venster = TFrmHint::Instance(); venster && venster->isVisible()) venster->hide();
}
