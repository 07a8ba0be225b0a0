/*
 * Ties the person model and the person pages to the main window through the makers that
 * InstalleerPersoonPaginas puts into the services. The window asks one maker for a person and the
 * other for the pages, then calls both through their base classes. The pages in turn reach the
 * window through callbacks wired in the constructor, and fetch the shown person through one of
 * them instead of receiving it as an argument. The two menu switches and the shortcut table are
 * free functions, as they need just the window and the settings.
 */
#include "mainwindow/PersoonPaginasKoppeling.h"

#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "base/Translate.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/MateriaalPaneel.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QFrame>
#include <QMenu>
#include <QTabWidget>

namespace {

// Copies number and gender by value in the order of the relation list, so the result stays usable
// after the model loads again.
std::vector<Verwant> Verwanten(const PERSOON_RELATIE& lijst)
{
    std::vector<Verwant> uit;
    uit.reserve(lijst.size());
    for (const PEREL& p : lijst) uit.push_back({p.Persoon.Persoon.Nummer, p.Persoon.Persoon.Geslacht});
    return uit;
}

} // namespace

PersoonCompleet::PersoonCompleet(Stamboom& boom, std::uint32_t nummer) : m_persoon(&boom, nummer, true) {}

// Fills the part of the state that depends on the person; PersoonPaginasKoppeling::VulToestand
// adds which page is active to the same structure.
void PersoonCompleet::VulToestand(Scherm::PersoonToestand& t) const
{
    // A non-const reference inside a const method, possible because m_persoon is mutable.
    PersonComplete& p = m_persoon;
    t.ouders = static_cast<int>(p.Ouders.size());
    t.partners = static_cast<int>(p.Partners.size());
    t.kinderen = static_cast<int>(p.Kinderen.size());
    t.feiten = static_cast<int>(p.Feiten.size());
    t.media = static_cast<int>(p.MaterialCount());
    // A negative index becomes 0, so index 0 does not prove that there is media: t.media has to be
    // looked at as well.
    t.mediaIndex = std::max(0, p.HuidigeMediaIndex());
    t.geslacht = p.Werk.Persoon.Geslacht;
    t.kinderloos = p.GetFlag(QStringLiteral("_CHILLESS"), false);
    t.ongehuwd = p.GetFlag(QStringLiteral("_RELALESS"), false);
    t.uitgeslotenVanControle = p.GetFlag(QStringLiteral("_EXCLVERI"), false);
    t.inquVar1 = p.GetFlag(QStringLiteral("_INQUVAR1"), false);
    t.inquVar2 = p.GetFlag(QStringLiteral("_INQUVAR2"), false);
    t.inquVar3 = p.GetFlag(QStringLiteral("_INQUVAR3"), false);
    t.persKleur = p.GetFlag(QStringLiteral("_PERSCOLO"), false);
    // CurrentRelation is reached only with an index inside Relaties. With two relations, indexes 0
    // and 1 give their form, while -1 and 2 give -1, meaning no relation form.
    const std::int32_t relatie = p.HuidigeRelatieIndex();
    t.relatievorm =
        relatie >= 0 && std::size_t(relatie) < p.Relaties.size() ? p.CurrentRelation().Relatievorm : -1;
}

std::vector<Verwant> PersoonCompleet::Ouders() const { return Verwanten(m_persoon.Ouders); }
std::vector<Verwant> PersoonCompleet::Partners() const { return Verwanten(m_persoon.Partners); }
std::vector<Verwant> PersoonCompleet::Kinderen() const { return Verwanten(m_persoon.Kinderen); }
std::vector<Verwant> PersoonCompleet::Gezin() const { return Verwanten(m_persoon.BroersZussen); }

// Builds the pages and does all the wiring once. The callbacks hold the window by reference, so
// the window has to outlive the pages widget. The environment is filled completely before it is
// moved into the widget and is not to be used after that. Controls are looked up by name, and one
// that isn't found is skipped without a message, so renaming a control silently drops its wiring.
PersoonPaginasKoppeling::PersoonPaginasKoppeling(TFrmPersoon& venster) : m_venster(venster)
{
    TFrmPersoonPaginas::Omgeving omgeving;
    omgeving.persoon = [&venster]() -> PersonComplete* {
        // Yields null when no person is shown, or when the shown person is of another class than
        // PersoonCompleet.
        const auto* persoon = dynamic_cast<const PersoonCompleet*>(venster.Persoon());
        return persoon ? &persoon->Model() : nullptr;
    };
    omgeving.boom = [&venster] { return venster.Boom(); };
    omgeving.toonPersoon = [&venster](bool herbouw, bool materiaal, int reden) {
        // The side windows follow an edit, so the persons list shows the new
        // text; an edit with a reason offers the person for a new online search
        // (the online tab, after its button is set up).
        venster.ToonPersoon(herbouw, materiaal, true, reden);
    };
    omgeving.gaNaar = [&venster](std::uint32_t nummer) { venster.GaNaarPersoon(nummer, true); };
    omgeving.sneltoetsen = [&venster](bool aan) { Sneltoetsen(venster, aan); };
    omgeving.bewerkMenu = [&venster](const std::array<bool, 6>& aan) {
        // The names stand in the order of the flags: aan[0] switches undo, aan[5] select all. The
        // loop runs over the flags, so a flag added to the array needs a name here too, or the
        // lookup reads past the end.
        static const char* const kItems[] = {"ActEditUndo",   "ActEditCut",    "ActEditCopy",
                                             "ActEditPaste",  "ActEditDelete", "ActEditSelectAll"};
        for (std::size_t i = 0; i < aan.size(); ++i)
            if (auto* item = qobject_cast<QAction*>(venster.Control(QString::fromLatin1(kItems[i]))))
                item->setEnabled(aan[i]);
    };
    m_paginas = new TFrmPersoonPaginas(venster.PnlMidden, venster.PageMain, std::move(omgeving));
    // The family panels stand in a column of their own right of the pages.
    if (auto* familie = qobject_cast<QWidget*>(m_paginas->Control(QStringLiteral("PnlFamilie")))) {
        venster.PnlMidden->layout()->removeWidget(familie);
        // Adding to this layout also makes PnlAlignRechts the parent of the panels, so they are
        // destroyed along with it.
        venster.PnlAlignRechts->layout()->addWidget(familie);
    }
    // Links in the grids: the window opens them (only what may be opened) and
    // shows a person's online summary while the pointer is on a match link.
    m_paginas->AnkerKlik = [&venster](const QString& anker, bool& standaard) {
        venster.GridAnchorClick(anker, standaard);
    };
    m_paginas->AnkerIn = [&venster](const QString& anker) { venster.GridAnchorEnter(anker, QCursor::pos()); };
    m_paginas->AnkerUit = [&venster](const QString&) { venster.GridAnchorExit(); };
    // The family items of the popups run the window's family commands.
    m_paginas->FamilieKlik = [&venster](QAction* item, int rij) { venster.GezinItemClick(item, rij); };
    // The material panel of the person page runs the window's material commands.
    venster.VerbindMateriaal(*m_paginas);
    // The family popups set their item states as they open.
    for (const auto& [naam, staat] : {std::pair{"pupOuder", &TFrmPersoon::pupOuderPopup},
                                      std::pair{"PupOuderKop", &TFrmPersoon::pupOuderPopup},
                                      std::pair{"PupKind", &TFrmPersoon::PupKindPopup},
                                      std::pair{"PupKindKop", &TFrmPersoon::PupKindPopup},
                                      std::pair{"PupPartner", &TFrmPersoon::PupPartnerPopup},
                                      std::pair{"PupPartnerKop", &TFrmPersoon::PupPartnerPopup}})
        if (auto* menu = qobject_cast<QMenu*>(m_paginas->Control(QString::fromLatin1(naam))))
            QObject::connect(menu, &QMenu::aboutToShow, m_paginas,
                             [&venster, menu, staat = staat] { (venster.*staat)(menu); });
    // The relation form and the witness popups run the window's commands.
    m_paginas->RelatievormKlik = [&venster](QAction* item) { venster._MARR2Click(item); };
    m_paginas->GetuigeKlik = [&venster](QAction* item) { venster.GetuigeItemClick(item); };
    // The window's command takes the name of the grid, not the grid itself; a null grid is
    // ignored.
    m_paginas->GetuigeDubbelklik = [&venster](TAdvStringGrid* grid) {
        if (grid) venster.GetuigeDubbelklik(grid->objectName());
    };
    // The two switches of the menu "Extra".
    if (auto* item = qobject_cast<QAction*>(venster.Control(QStringLiteral("mitAutoComplete")))) {
        item->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_A));
        // With the pages widget as context the connection ends when that widget is destroyed. The
        // switch itself does not use the pages.
        QObject::connect(item, &QAction::triggered, m_paginas, [&venster] { MitAutoCompleteClick(venster); });
    }
    if (auto* item = qobject_cast<QAction*>(venster.Control(QStringLiteral("MitPrivacyFilter")))) {
        item->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_P));
        QObject::connect(item, &QAction::triggered, m_paginas, [&venster] { MitPrivacyFilterClick(venster); });
    }
}

// The QPointer turns null once the pages widget is deleted, after which this call does nothing.
// The other forwarding methods rely on the same test.
void PersoonPaginasKoppeling::VeldGewijzigd(QWidget* actief)
{
    if (m_paginas) m_paginas->VeldGewijzigd(actief);
}

// The argument is left unused: the pages get at the person through the callback from the
// constructor. The window must therefore already hold the new person when it calls this.
void PersoonPaginasKoppeling::VeldenKoppelen(const GetoondePersoon& /*persoon*/)
{
    if (m_paginas) m_paginas->VeldenKoppelen();
}

void PersoonPaginasKoppeling::VulFamilieGrids()
{
    if (m_paginas) m_paginas->VulFamilieGrids();
}

void PersoonPaginasKoppeling::VulOverzichten(const GetoondePersoon& /*persoon*/)
{
    if (m_paginas) m_paginas->VulOverzichten();
}

// Refreshes the pages first, then the window's own four tabs, and sets the title last. An empty
// title leaves the previous one standing. The side-window flag has no effect here.
void PersoonPaginasKoppeling::RefreshInterface(bool wisLevensloop, bool materiaal, bool /*zijvensters*/)
{
    if (!m_paginas) return;
    m_paginas->RefreshInterface(wisLevensloop, materiaal);
    m_venster.TabFeitenVernieuwen();
    m_venster.TabGeboorteVernieuwen();
    m_venster.TabGroepenVernieuwen();
    m_venster.TabDiversenVernieuwen();
    const QString titel = m_paginas->VensterTitel();
    if (!titel.isEmpty()) m_venster.setWindowTitle(titel);
}

void PersoonPaginasKoppeling::VulToestand(Scherm::PersoonToestand& t) const
{
    // On this early return both page flags keep the values the caller gave them.
    if (!m_paginas || !m_venster.PageMain) return;
    const QWidget* actief = m_venster.PageMain->currentWidget();
    // Pages are recognised by object name, so reordering the tabs does no harm but renaming a page
    // does.
    t.persoonPaginaActief = actief && actief->objectName() == QLatin1String("TabPersoon");
    t.feitPaginaActief = actief && actief->objectName() == QLatin1String("TabFeiten");
}

void PersoonPaginasKoppeling::ZetGridHint(QPoint cursor)
{
    if (m_paginas) m_paginas->ZetGridHint(cursor);
}

// Plain Left and Right, Ctrl+Left and Ctrl+Delete are editing keys in a text field as well, hence
// the means to take the shortcuts off as a group. Off assigns an empty sequence and on puts the
// table's key back, so repeated calls change nothing.
void Sneltoetsen(TFrmPersoon& venster, bool aan)
{
    static const std::pair<const char*, QKeyCombination> kToetsen[] = {
        {"ActGotoVorige", Qt::CTRL | Qt::Key_Left},
        {"ActGotoReferentie", Qt::CTRL | Qt::Key_Home},
        {"ActGotoVolgende", Qt::CTRL | Qt::Key_Right},
        {"ToonVorigGekoppeldBestand", QKeyCombination(Qt::Key_Left)},
        {"ToonVolgendGekoppeldBestand", QKeyCombination(Qt::Key_Right)},
        {"ActPersoonVerwijder", Qt::CTRL | Qt::Key_Delete},
    };
    for (const auto& [naam, toets] : kToetsen)
        if (auto* item = qobject_cast<QAction*>(venster.Control(QString::fromLatin1(naam))))
            item->setShortcut(aan ? QKeySequence(toets) : QKeySequence());
}

// The setting is stored in the negative: uit is true while completion is off. The caption names
// what the next click will do, so after switching off it offers to switch on. The tree keeps the
// opposite sense and gets !uit.
void MitAutoCompleteClick(TFrmPersoon& venster)
{
    bool& uit = Nsprogrammasettings::ProgramSettings.Main.NotAutoComplete;
    uit = !uit;
    if (auto* item = qobject_cast<QAction*>(venster.Control(QStringLiteral("mitAutoComplete")))) {
        item->setText(Vertaal(uit ? QStringLiteral("Automatisch aanvullen aanzetten")
                                  : QStringLiteral("Automatisch aanvullen uitzetten")));
        item->setProperty("ImageIndex", uit ? 90 : 89);
    }
    if (Stamboom* boom = venster.Boom(); boom && boom->IsOpen()) boom->ZetTekstbestandenVlag(!uit);
}

void MitPrivacyFilterClick(TFrmPersoon& venster)
{
    bool& aan = nsStirwenSettings::PreferencesPrivacy.Active;
    aan = !aan;
    // Saved before the test for an open tree, so the choice is kept without one too.
    Nsprogrammasettings::SaveAllSettings();
    Stamboom* boom = venster.Boom();
    if (!boom || !boom->IsOpen()) return;
    // The groups are worked out before the person is shown again, so that the display follows the
    // new setting.
    boom->PrivacyGroepen();
    if (venster.Persoon()) venster.ToonPersoon(false, false, true);
}

// Finds the person whose row in a family grid lies under the pointer, given in screen coordinates.
// The widget under the pointer is usually the grid's viewport, so the search climbs through the
// parents to the first grid. That grid decides: if it isn't one of the four family grids, or the
// cell has no person, the answer is none and the climb stops.
std::optional<ZweefDoel> PersoonPaginasKoppeling::DoelOnder(QPoint cursor) const
{
    if (!m_paginas) return std::nullopt;
    for (QWidget* w = QApplication::widgetAt(cursor); w; w = w->parentWidget()) {
        auto* grid = qobject_cast<TAdvStringGrid*>(w);
        if (!grid) continue;
        const QString naam = grid->objectName();
        if (naam != QLatin1String("GrdOuder") && naam != QLatin1String("GrdPartner") &&
            naam != QLatin1String("GrdKind") && naam != QLatin1String("GrdGezin"))
            return std::nullopt;
        // CellAt gets viewport coordinates. Row 0 and negative positions are refused, so only rows
        // from 1 on can yield a person.
        const auto [kolom, rij] = grid->CellAt(grid->viewport()->mapFromGlobal(cursor));
        if (rij < 1 || kolom < 0) return std::nullopt;
        // The person number is read from column 2 whichever column the pointer is on; 0 means the
        // row has no person.
        const int nummer = grid->Ints(2, rij);
        if (nummer == 0) return std::nullopt;
        return ZweefDoel{static_cast<std::uint32_t>(nummer), {}};
    }
    return std::nullopt;
}

void InstalleerPersoonPaginas(HoofdvensterDiensten& diensten)
{
    diensten.MaakPersoon = [](Stamboom& boom, std::uint32_t nummer) -> std::unique_ptr<GetoondePersoon> {
        // Checked before the model is built, so an unknown number gives the window a null person
        // instead of an empty one.
        if (!boom.Personenlijst().Bestaat(nummer)) return nullptr;
        return std::make_unique<PersoonCompleet>(boom, nummer);
    };
    diensten.MaakPaginas = [](TFrmPersoon& venster) { return std::make_unique<PersoonPaginasKoppeling>(venster); };
    // The material page's buttons follow the reference person.
    diensten.VerversMateriaalKnoppen = [](TFrmPersoon& venster) {
        // Null as long as the window has no pages widget; the buttons are then left as they are.
        const auto* paginas = venster.findChild<TFrmPersoonPaginas*>();
        if (MateriaalPaneel* paneel = paginas ? paginas->Materiaal() : nullptr) paneel->ZetMateriaalKnoppen();
    };
    // The relatives page: restarted with the reference person, its life course
    // rebuilt after a change of a relation form, its selected relative for
    // "Verwantschap..." while it is the active page.
    diensten.HerstartVerwanten = [](TFrmPersoon& venster) { venster.VerwantenHerstarten(); };
    diensten.BouwLevensloop = [](TFrmPersoon& venster) { venster.BouwLevensloop(); };
    diensten.GekozenVerwant = [](const TFrmPersoon& venster) -> std::optional<std::uint32_t> {
        const QWidget* pagina = venster.PageMain ? venster.PageMain->currentWidget() : nullptr;
        // A selection on the relatives page counts only while that page is in front; on another
        // page the answer is none, even if a relative is still selected there.
        if (!pagina || pagina->objectName() != QLatin1String("TabVerwanten")) return std::nullopt;
        return venster.GekozenVerwant();
    };
}
