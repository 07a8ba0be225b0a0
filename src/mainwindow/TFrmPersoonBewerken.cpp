// The general handling of the main window: the Edit menu on the focused text
// field, Help and Exit, the command shortcuts and the window's own keys, the
// nine toolbars and their menus, the status-bar pictures, the panel toggles and
// the default layout.

#include "mainwindow/TFrmPersoon.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "mainwindow/Toetsen.h"
#include "mainwindow/Werkbalken.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/DataHistorie.h"
#include "tree/Stamboom.h"
#include "ui/StirwenHelp.h"
#include "ui/TFrmVensters.h"
#include "ui/VensterAfdrukken.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

using Nsprogrammasettings::ProgramSettings;

// The toolbars by the tag of their menu items (the main-menu items carry the
// tag + 100), with their captions.
struct WerkbalkItem
{
    // Tags run 0, 2, 3 to 9 with no 1, so an entry is found by comparing this value and not by
    // using the tag as an index.
    int tag;
    // Object name under which the QToolBar is looked up; the two item names below serve in the
    // same way to find the check marks again.
    const char* balk;
    const char* tekst;
    const char* popupItem;
    const char* menuItem;
};
// The order here is the order of the items in both toolbar menus, since MaakBewerken builds them
// by walking this table.
constexpr WerkbalkItem kWerkbalkItems[] = {
    {0, "TBBestand", "Bestand", "MitTBBestand", "MitTBBestand2"},
    {2, "TBExtra", "Overig", "MitTBOverig", "MitTBOverig2"},
    {3, "TBPersoon", "Persoon", "MitTBPersoon", "MitTBPersoon2"},
    {4, "TBGoto", "Ga naar", "MitTBGanaar", "MitTBGanaar2"},
    {5, "TBVenster", "Vensters", "MitTBVenster", "MitTBVenster2"},
    {6, "TBOverzicht", "Rapport", "MitTBOverzicht", "MitTBOverzicht2"},
    {7, "TBFamilie", "Relaties", "MitTBRelaties", "MitTBRelaties2"},
    {8, "TBHelp", "Help", "MitTBHelp", "MitTBHelp2"},
    {9, "TBZoek", "Zoek", "MitTBZoek", "MitTBZoek2"},
};

// Lets one click handler serve both menus: tag 3 and tag 103 both give the TBPersoon entry. A tag
// without an entry, such as 1 or 101, gives nullptr, which the caller must test.
const WerkbalkItem* ItemVanTag(int tag)
{
    const int basis = tag >= 100 ? tag - 100 : tag;
    for (const WerkbalkItem& w : kWerkbalkItems)
        if (w.tag == basis) return &w;
    return nullptr;
}

// The edit operations on the focused control; other controls ignore them.
enum class Bewerking { OngedaanMaken, Knippen, Kopieren, Plakken, Verwijderen, AllesSelecteren };

// Picks the operation by the real type of the control. A null pointer fails each cast, so calling
// this without a focused control does nothing.
void Bewerk(QWidget* veld, Bewerking b)
{
    if (auto* e = qobject_cast<QLineEdit*>(veld)) {
        switch (b) {
        case Bewerking::OngedaanMaken: e->undo(); break;
        case Bewerking::Knippen: e->cut(); break;
        case Bewerking::Kopieren: e->copy(); break;
        case Bewerking::Plakken: e->paste(); break;
        // Without a selection, del() removes the character to the right of the cursor; the
        // multi-line editors below remove selected text only.
        case Bewerking::Verwijderen: e->del(); break;
        case Bewerking::AllesSelecteren: e->selectAll(); break;
        }
        return;
    }
    // Generic because QPlainTextEdit and QTextEdit have the same edit calls but no common base
    // class that declares them.
    const auto tekst = [b](auto* m) {
        switch (b) {
        case Bewerking::OngedaanMaken: m->undo(); break;
        case Bewerking::Knippen: m->cut(); break;
        case Bewerking::Kopieren: m->copy(); break;
        case Bewerking::Plakken: m->paste(); break;
        // textCursor() returns a copy, but removing text through it still changes the document.
        // With nothing selected it has no effect.
        case Bewerking::Verwijderen: m->textCursor().removeSelectedText(); break;
        case Bewerking::AllesSelecteren: m->selectAll(); break;
        }
    };
    // Only an editable combo box has a line edit; it is then handled by the QLineEdit branch
    // through one recursive call. A plain drop-down list is left alone.
    if (auto* m = qobject_cast<QPlainTextEdit*>(veld)) tekst(m);
    else if (auto* m = qobject_cast<QTextEdit*>(veld)) tekst(m);
    else if (auto* c = qobject_cast<QComboBox*>(veld); c && c->lineEdit()) Bewerk(c->lineEdit(), b);
}

// Goes by the VCL class name and not the Qt type. FormKeyDown passes the answer on to the key
// rules, so that they can tell typing in a field from a command.
bool IsTekstVeld(const QWidget* w)
{
    if (!w) return false;
    const QString klasse = VclClassName(w);
    return klasse == u"TEdit" || klasse == u"TMemo";
}

} // namespace

// Returns the action registered under this name, or makes and registers one. For an existing
// action the text and menu arguments are ignored, so a repeated call neither renames it nor adds
// it to a second menu.
QAction* TFrmPersoon::NieuweActie(const char* naam, const char* tekst, const char* menu)
{
    const QString sleutel = QString::fromLatin1(naam);
    if (auto* bestaand = qobject_cast<QAction*>(m_controls.value(sleutel))) return bestaand;
    auto* action = new QAction(QString::fromUtf8(tekst), this);
    action->setObjectName(sleutel);
    // With no menu of that name the action is added to the window itself, so that a shortcut set
    // on it can still work.
    if (auto* m = qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(menu))))
        m->addAction(action);
    else
        addAction(action);
    m_controls.insert(sleutel, action);
    return action;
}

// Fills the menus and connects the actions. The menus, actions and toolbars named here must exist
// already, because most lookups are used without a test. Run it once per window: a second run
// would connect the handlers again, and one click would then run them twice.
void TFrmPersoon::MaakBewerken()
{
    const std::pair<const char*, const char*> bewerken[] = {
        {"ActEditUndo", "Ongedaan maken"}, {"ActEditCut", "Knippen"},   {"ActEditCopy", "Kopiëren"},
        {"ActEditPaste", "Plakken"},       {"ActEditDelete", "Verwijderen"}, {"ActEditSelectAll", "Alles selecteren"}};
    auto* bewerkMenu = qobject_cast<QMenu*>(Control(QStringLiteral("MenuBewerken")));
    auto* popEdit = new QMenu(this);
    popEdit->setObjectName(QStringLiteral("popEdit"));
    m_controls.insert(popEdit->objectName(), popEdit);
    // The same QAction object goes into both menus, so its text, enabled state and shortcut are
    // shared between the menu bar and popEdit.
    for (const auto& [naam, tekst] : bewerken) {
        auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(naam)));
        action->setText(QString::fromUtf8(tekst));
        bewerkMenu->addAction(action);
        popEdit->addAction(action);
    }
    // Looks the action up by name, so it must be registered before the call. The handlers take no
    // argument; the checked flag that triggered carries is dropped.
    const auto verbind = [this](const char* naam, void (TFrmPersoon::*functie)()) {
        connect(qobject_cast<QAction*>(Control(QString::fromLatin1(naam))), &QAction::triggered, this, functie);
    };
    verbind("ActEditUndo", &TFrmPersoon::MenuBewerkenOngedaanMakenClick);
    verbind("ActEditCut", &TFrmPersoon::MenuBewerkenKnipClick);
    verbind("ActEditCopy", &TFrmPersoon::MenuBewerkenKopieClick);
    verbind("ActEditPaste", &TFrmPersoon::MenuBewerkenPlakClick);
    verbind("ActEditDelete", &TFrmPersoon::MenuBewerkenVerwijderClick);
    verbind("ActEditSelectAll", &TFrmPersoon::MenuBewerkenAllesSelecterenClick);

    // Has to come before the connection on the next line, which finds the action by this name.
    NieuweActie("ActHelp", "Inhoud", "MenuHelp");
    verbind("ActHelp", &TFrmPersoon::MenuHelpDocumentatieClick);
    verbind("ActVensterVenster", &TFrmPersoon::Venster1Click);
    verbind("Venster1", &TFrmPersoon::Venster1Click);
    verbind("ActVensterStandaardInstelling", &TFrmPersoon::StandaardformaatHoofdschermClick);
    verbind("MitToonLeeftijdoverzicht", &TFrmPersoon::MitToonLeeftijdoverzichtClick);
    verbind("MitToonMateriaal", &TFrmPersoon::MitToonMateriaalClick);
    verbind("MitToonNotitie", &TFrmPersoon::MitToonNotitieClick);

    // The toolbar menus: the popup of the toolbars and the main-menu submenu.
    auto* pupTB = new QMenu(this);
    pupTB->setObjectName(QStringLiteral("PupTB"));
    m_controls.insert(pupTB->objectName(), pupTB);
    auto* knoppenbalk = new QMenu(Vertaal(QStringLiteral("Knoppenbalk")), this);
    knoppenbalk->setObjectName(QStringLiteral("Knoppenbalk1"));
    knoppenbalk->menuAction()->setObjectName(knoppenbalk->objectName());
    qobject_cast<QMenu*>(Control(QStringLiteral("MenuVenster")))->addMenu(knoppenbalk);
    m_controls.insert(knoppenbalk->objectName(), knoppenbalk);
    // Makes two items per toolbar, one for each menu. TBPersoon, for example, gets MitTBPersoon
    // with tag 3 in the popup and MitTBPersoon2 with tag 103 in the submenu.
    for (const WerkbalkItem& w : kWerkbalkItems) {
        for (const auto& [menu, naam, tag] : {std::tuple{pupTB, w.popupItem, w.tag},
                                              std::tuple{knoppenbalk, w.menuItem, w.tag + 100}}) {
            auto* item = new QAction(QString::fromUtf8(w.tekst), this);
            item->setObjectName(QString::fromLatin1(naam));
            item->setCheckable(true);
            ZetTag(item, tag);
            menu->addAction(item);
            m_controls.insert(item->objectName(), item);
            // The check mark is the toolbar's state before the click (Qt turns it
            // over first), so the click reads it from the toolbar itself.
            const int itemTag = tag;
            // Connected to triggered and not to toggled: setChecked does not emit triggered, so
            // bringing the check marks up to date cannot show or hide a toolbar. The tag is copied
            // to a plain variable because a structured binding cannot be captured before C++20.
            connect(item, &QAction::triggered, this, [this, itemTag] { MitTBBestandClick(itemTag); });
        }
        auto* balk = qobject_cast<QToolBar*>(Control(QString::fromLatin1(w.balk)));
        // Makes Qt emit customContextMenuRequested for a right click instead of leaving it to the
        // main window's built-in toolbar menu.
        balk->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the toolbar's own coordinates, while popup() expects screen
        // coordinates.
        connect(balk, &QWidget::customContextMenuRequested, this, [this, balk, pupTB](const QPoint& plek) {
            PupTBPopup();
            pupTB->popup(balk->mapToGlobal(plek));
        });
    }
    connect(pupTB, &QMenu::aboutToShow, this, &TFrmPersoon::PupTBPopup);
    // The submenu is brought up to date each time it opens, since a toolbar may have been shown or
    // hidden by another route in the meantime.
    connect(knoppenbalk, &QMenu::aboutToShow, this, [this] {
        for (const WerkbalkItem& w : kWerkbalkItems)
            qobject_cast<QAction*>(Control(QString::fromLatin1(w.menuItem)))
                ->setChecked(Control(QString::fromLatin1(w.balk)) &&
                             !qobject_cast<QWidget*>(Control(QString::fromLatin1(w.balk)))->isHidden());
    });

    // Done last, so that the actions made above can receive their keys too. A name in the table
    // without an action is skipped.
    for (const Toetsen::Sneltoets& s : Toetsen::Sneltoetsen())
        if (auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(s.actie))))
            action->setShortcut(QKeySequence(s.toets));
}

// ---- the Edit menu

void TFrmPersoon::MenuBewerkenOngedaanMakenClick()
{
    // focusWidget() keeps returning this window's last focused child while another window is
    // active. Without the test, the command could change a field here while the user works
    // elsewhere. The other five edit handlers keep the same rule.
    if (isActiveWindow()) Bewerk(focusWidget(), Bewerking::OngedaanMaken);
}

void TFrmPersoon::MenuBewerkenKnipClick()
{
    if (isActiveWindow()) Bewerk(focusWidget(), Bewerking::Knippen);
}

void TFrmPersoon::MenuBewerkenKopieClick()
{
    if (isActiveWindow()) Bewerk(focusWidget(), Bewerking::Kopieren);
}

void TFrmPersoon::MenuBewerkenPlakClick()
{
    if (isActiveWindow()) Bewerk(focusWidget(), Bewerking::Plakken);
}

void TFrmPersoon::MenuBewerkenVerwijderClick()
{
    if (isActiveWindow()) Bewerk(focusWidget(), Bewerking::Verwijderen);
}

void TFrmPersoon::MenuBewerkenAllesSelecterenClick()
{
    if (isActiveWindow()) Bewerk(focusWidget(), Bewerking::AllesSelecteren);
}

// A disabled action does not fire from its menus or from its shortcut, so this blocks all the
// routes to the edit handlers that run through these actions.
void TFrmPersoon::BewerkenMenuUitschakelen()
{
    for (const char* naam : {"ActEditUndo", "ActEditCut", "ActEditCopy", "ActEditDelete", "ActEditPaste",
                             "ActEditSelectAll"})
        if (auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(naam)))) action->setEnabled(false);
}

void TFrmPersoon::MenuHelpDocumentatieClick()
{
    // Takes the application's active window, which may be a dialog, so that help opens for the
    // field in use there. Without a focused field the main window itself is the subject.
    QWidget* actief = QApplication::activeWindow();
    QWidget* veld = actief ? actief->focusWidget() : nullptr;
    StirwenHelp::Instance().ShowForControl(veld ? veld : this);
}

void TFrmPersoon::Venster1Click()
{
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->ShowList();
}

// ---- the keys

bool TFrmPersoon::ToetsVanVenster(QObject* watched, QEvent* event)
{
    // Returns true when the key is used up and must not reach the control. FormKeyPress sees the
    // typed character first; only if it declines does FormKeyDown get the virtual key code.
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys for controls in another top-level window, such as a dialog, are left to that window.
    if (!widget || widget->window() != this) return false;
    // Once per key: at the control that has the focus, or at the window without one.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : widget != this) return false;
    auto* toets = static_cast<QKeyEvent*>(event);
    // Keys that produce no text, such as the function keys, skip this step; at(0) on an empty
    // string would be out of range.
    if (!toets->text().isEmpty() && FormKeyPress(toets->text().at(0))) return true;
    const int vk = VkFromQtKey(toets->key(), toets->modifiers());
    const Qt::KeyboardModifiers m = toets->modifiers();
    return FormKeyDown(vk, (m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0);
}

// Makes Enter move to the next control, as Tab does. In a TMemo it declines, so that Enter can
// still start a new line there.
bool TFrmPersoon::FormKeyPress(QChar teken)
{
    if (teken != u'\r') return false;
    QWidget* veld = focusWidget();
    if (!veld || VclClassName(veld) == u"TMemo") return false;
    focusNextChild();
    return true;
}

// Toetsen::Regel decides what the key means and this method carries it out. True stops the key
// here; false lets the control with the focus handle it as well, even when an action has been
// done.
bool TFrmPersoon::FormKeyDown(int vk, bool shift, bool control)
{
    Toetsen::Invoer in;
    in.vk = vk;
    in.shift = shift;
    in.control = control;
    in.testSchakelaar = nsStirwen::TestSwitchGiven;
    in.tekstVeld = IsTekstVeld(focusWidget());
    const Toetsen::Actie actie = Toetsen::Regel(in);
    const auto klik = [this](const char* naam) {
        if (auto* knop = qobject_cast<QAbstractButton*>(Control(QString::fromLatin1(naam))))
            if (knop->isEnabled()) knop->click();
    };
    // Zero stands for no person; the cases below test for it before they consult the tree.
    const std::uint32_t nummer = m_persoon ? m_persoon->Nummer() : 0;
    switch (actie.doe) {
    case Toetsen::Doe::Niets:
        return false;
    case Toetsen::Doe::Historie: {
        auto* notitie = qobject_cast<QPlainTextEdit*>(Control(QStringLiteral("_NOTE")));
        if (!m_boom || !m_boom->Historie || !nummer || !notitie) return false;
        std::vector<DataHistorie> regels;
        m_boom->Historie->GetEntries(nummer, 1, regels);
        for (const DataHistorie& regel : regels)
            notitie->appendPlainText(regel.Text());
        return false;
    }
    case Toetsen::Doe::Geslacht:
        // Steps to the next choice and wraps round: with three choices index 2 goes to 0, and an
        // empty selection (-1) also goes to 0. The count test prevents a division by zero. When
        // the control is not a filled combo box, it is clicked as a button instead.
        if (auto* keuze = qobject_cast<QComboBox*>(Control(QStringLiteral("_SEX"))); keuze && keuze->count() > 0)
            keuze->setCurrentIndex((keuze->currentIndex() + 1) % keuze->count());
        else
            klik("_SEX");
        return false;
    case Toetsen::Doe::VolgendePagina:
    case Toetsen::Doe::VorigePagina: {
        // The relation page is passed over for a person without partners.
        const Scherm::Toestand t = Toestand();
        // With no person at all nothing is passed over; only a known person with zero partners
        // causes the skip.
        const bool overslaan = t.persoon && t.persoon->partners == 0;
        const int aantal = PageMain->count();
        const int huidig = PageMain->currentIndex();
        PageMain->setCurrentIndex(actie.doe == Toetsen::Doe::VolgendePagina
                                      ? Toetsen::VolgendePagina(huidig, aantal, overslaan)
                                      : Toetsen::VorigePagina(huidig, aantal, overslaan));
        // The page control would step once more on its own.
        return true;
    }
    case Toetsen::Doe::VorigeFoto:
        klik("ButFotoPrev");
        return false;
    case Toetsen::Doe::VolgendeFoto:
        klik("ButFotoNext");
        return false;
    // A key that opened a dialog or a window is used up: were it passed on, the
    // focus the dialog took away would let the window's own turn run it again.
    case Toetsen::Doe::Help:
        MenuHelpDocumentatieClick();
        return true;
    case Toetsen::Doe::Afdrukken:
        VensterAfdrukken::Afdrukken(*this);
        return true;
    case Toetsen::Doe::Vensterlijst:
        Venster1Click();
        return true;
    case Toetsen::Doe::Terug: {
        // Escape closes an open popup (a menu, a tool bar's "»" list) and no more.
        if (QApplication::activePopupWidget() || UitgeklapteWerkbalk()) return false;
        auto* knop = qobject_cast<QWidget*>(Control(QStringLiteral("ButPrev")));
        // The button's enabled state decides when the button exists, otherwise whether m_terug
        // holds anything. The key is used up even when there is nothing to go back to.
        if (knop ? knop->isEnabled() : !m_terug.empty()) ButPrevOudClick();
        return true;
    }
    case Toetsen::Doe::Vader:
    case Toetsen::Doe::Moeder: {
        if (!m_boom || !m_boom->IsOpen() || !nummer) return false;
        const std::uint32_t ouder =
            actie.doe == Toetsen::Doe::Vader ? m_boom->GetVader(nummer) : m_boom->GetMoeder(nummer);
        // A parent number of zero means there is none to go to, and the current person stays.
        if (ouder) GaNaarPersoon(ouder, true);
        return false;
    }
    case Toetsen::Doe::Kind:
    case Toetsen::Doe::Partner: {
        if (!m_persoon) return false;
        const std::vector<Verwant> lijst =
            actie.doe == Toetsen::Doe::Kind ? m_persoon->Kinderen() : m_persoon->Partners();
        // The number counts from 1, so 2 goes to the second entry, lijst[1]. Zero, or a number
        // beyond the list, is ignored.
        if (actie.n >= 1 && static_cast<std::size_t>(actie.n) <= lijst.size())
            GaNaarPersoon(lijst[static_cast<std::size_t>(actie.n - 1)].nummer, true);
        return false;
    }
    }
    return false;
}

// ---- toolbars

bool TFrmPersoon::UitgeklapteWerkbalk() const
{
    // A tool bar too short for its buttons shows the rest under its "»" button,
    // which stays pressed while they are out.
    for (const QToolBar* balk : Binnen->findChildren<QToolBar*>())
        for (const QToolButton* knop : balk->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            if (knop->isVisible() && knop->isChecked()) return true;
    return false;
}

// Sets the popup's check marks from the toolbars. A missing toolbar counts as not shown.
// isHidden() is used because isVisible() would also be false while the main window itself is
// hidden.
void TFrmPersoon::PupTBPopup()
{
    for (const WerkbalkItem& w : kWerkbalkItems) {
        auto* balk = qobject_cast<QWidget*>(Control(QString::fromLatin1(w.balk)));
        if (auto* item = qobject_cast<QAction*>(Control(QString::fromLatin1(w.popupItem))))
            item->setChecked(balk && !balk->isHidden());
    }
}

// Shared by the items of both menus; the toolbar's own state, not the clicked item, decides the
// new state.
void TFrmPersoon::MitTBBestandClick(int tag)
{
    const WerkbalkItem* w = ItemVanTag(tag);
    if (!w) return;
    auto* balk = qobject_cast<QToolBar*>(Control(QString::fromLatin1(w->balk)));
    if (!balk) return;
    // The item's check mark before the click: the toolbar's visibility.
    const bool aangevinkt = !balk->isHidden();
    balk->setVisible(!aangevinkt);
    // Both items are set, so the popup and the submenu agree whichever of the two was clicked.
    for (const char* naam : {w->popupItem, w->menuItem})
        if (auto* item = qobject_cast<QAction*>(Control(QString::fromLatin1(naam)))) item->setChecked(!aangevinkt);
}

// ---- layout

void TFrmPersoon::SplitLeftRightMoved()
{
    // While the window is still starting, the layout is left alone.
    if (m_starten) return;
    const std::pair<const char*, int> minimum[] = {
        {"pnlGeboorteTop", 300}, {"PnlTabHuwelijk", 325}, {"pnlOverlijdenTop", 300}};
    // Minimum heights are only raised: a panel at 250 with a limit of 300 becomes 300, one at 400
    // keeps its 400.
    for (const auto& [naam, hoogte] : minimum)
        if (auto* paneel = qobject_cast<QWidget*>(Control(QString::fromLatin1(naam))))
            if (paneel->minimumHeight() < hoogte) paneel->setMinimumHeight(hoogte);
    if (auto* status = Binnen->statusBar()) status->update();
    SchikIndeling();
}

void TFrmPersoon::StandaardformaatHoofdschermClick()
{
    resize(1000, 724);
    // A fixed width sets both minimum and maximum. It is applied only when the preference to show
    // the persons is on.
    if (nsStirwenSettings::PreferencesScreenMain.ShowPersons) PnlLinks->setFixedWidth(200);
    // All nine shown, in one row in the table's order.
    const Werkbalken::Balken balken = Werkbalken::VanVenster(*Binnen);
    Werkbalken::Plaats(*Binnen, balken, Werkbalken::Standaard());
    // The set may hold null entries, hence the test. Placing a toolbar is not relied on to show
    // it, so hidden ones are shown here.
    for (QToolBar* balk : balken)
        if (balk) balk->show();
    ProgramSettings.MainScreen.PanelFotoTitleHeight = 30;
    auto& scherm = nsStirwenSettings::PreferencesScreenMain;
    scherm.ChronologyVisible = true;
    scherm.ShowImages = true;
    scherm.ShowNote = true;
    // Comes after the preferences have been set, so that the pages refresh with the new values.
    if (m_paginas) m_paginas->RefreshInterface(false, false, false);
    // Last, so that the arrangement is worked out from the new window size, toolbars and panels.
    SplitLeftRightMoved();
}

namespace {
// Takes a reference, so the stored preference itself changes and not a copy.
void Omdraaien(bool& instelling)
{
    instelling = !instelling;
}
} // namespace

// The preference is flipped first, then the person is shown again and the layout arranged, so both
// steps run with the new value. The two handlers below follow the same order.
void TFrmPersoon::MitToonLeeftijdoverzichtClick()
{
    Omdraaien(nsStirwenSettings::PreferencesScreenMain.ChronologyVisible);
    ToonPersoon(false, false, true);
    SplitLeftRightMoved();
}

void TFrmPersoon::MitToonMateriaalClick()
{
    Omdraaien(nsStirwenSettings::PreferencesScreenMain.ShowImages);
    ToonPersoon(false, false, true);
    SplitLeftRightMoved();
}

void TFrmPersoon::MitToonNotitieClick()
{
    // StandaardformaatHoofdschermClick sets this preference, like the other two, back to true.
    Omdraaien(nsStirwenSettings::PreferencesScreenMain.ShowNote);
    ToonPersoon(false, false, true);
    SplitLeftRightMoved();
}
