#pragma once
// What the main window's refresh decides, as a function of the program's state:
// for each menu item, action, panel and tool button whether it is enabled,
// visible or checked. The window gathers a snapshot of its state, asks these
// functions and applies the answer to its controls by name, so the rules are
// checked without a window.
//
// Read-only mode disables every command that writes, in both columns: new tree,
// GEDCOM import and new person too while no person list is shown, and the
// death witnesses' "Getuige koppelen" (MenuItem4). The read-only menu item
// itself stays enabled in both columns, so the mode can always be switched back.

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace Scherm {

// The state of one control; an empty field is left as it is.
struct Stand
{
    std::optional<bool> enabled;
    std::optional<bool> visible;
    std::optional<bool> checked;
    bool operator==(const Stand&) const = default;
};

using Standen = std::map<QString, Stand>;

// The shown person, as the assembled person and the person pages give it.
struct PersoonToestand
{
    std::uint32_t nummer = 0;
    int ouders = 0;
    int partners = 0;
    int kinderen = 0;
    int feiten = 0;
    int media = 0;
    // The media item on show, counted from 0.
    int mediaIndex = 0;
    // Online matches of the person's match record.
    int matches = 0;
    // 0 female, 1 male, 2 not stated.
    int geslacht = 2;
    bool kinderloos = false;
    bool ongehuwd = false;
    // The check box "Uitsluiten van controle" (_EXCLVERI) is ticked.
    bool uitgeslotenVanControle = false;
    // A bookmark tab of the person, its keep flag, and the keep flag of the
    // bookmark at the active tab's position.
    bool heeftBladwijzer = false;
    bool bladwijzerBehouden = false;
    bool actieveBladwijzerBehouden = false;
    // The active page of PageMain.
    bool feitPaginaActief = false;
    bool persoonPaginaActief = false;
    // Items of the family popups (filled by the navigation).
    int vaderItems = 0;
    int moederItems = 0;
    int gezinPopupItems = 0;
    int gezinMenuItems = 0;
    // Position in the display order and the number of persons in it.
    int positie = 0;
    int aantalInVolgorde = 0;
    bool terugStapel = false;  // the back stack is not empty
    bool vooruitStapel = false; // the forward stack is not empty
    // The check boxes _INQUVAR1, _INQUVAR2, _INQUVAR3 and _PERSCOLO.
    bool inquVar1 = false;
    bool inquVar2 = false;
    bool inquVar3 = false;
    bool persKleur = false;
    // The form of the selected relation; -1 while none is selected.
    int relatievorm = -1;
};

// Where online matching stands (0 runs, 2 paused, 3 off); off hides the online items.
inline constexpr int OnlineUit = 3;

struct Toestand
{
    bool boom = false;      // a tree object exists
    bool open = false;      // its open flag is set
    std::uint32_t personen = 0;
    bool readOnly = false;
    bool wijzigingen = false; // the tree has unsaved changes
    bool bladwijzerTabs = false; // the bookmark tab row has tabs
    bool referentie = false;     // the tree's reference person is set
    int onlineStatus = 0;
    bool monitorAan = false;
    // The shown person's online result shows (queued, or searched before).
    bool onlineResultaat = true;
    bool testMode = false;
    bool toonPersonen = false; // PreferencesScreenMain/ShowPersons
    // The shown person; none while no person is shown.
    std::optional<PersoonToestand> persoon;
};

// The panels of the refresh: which are shown, and whether the idle handler goes.
struct Panelen
{
    bool leeg = true;      // PnlInvisible, the empty window
    bool links = false;    // PnlLinks, the person list
    bool rechts = false;   // PnlAlignRechts, the person pages
    bool idleWeg = false;  // no open tree: the idle handler is removed
};
Panelen PanelenVan(const Toestand& toestand);

// True when the column with persons applies: a tree with at least one person.
bool MetPersonen(const Toestand& toestand);

// The whole refresh: the column that applies and, with persons and a shown
// person, the person-dependent states on top.
Standen VerversSchermStanden(const Toestand& toestand);

// The person-dependent states alone; empty while no person is shown.
Standen PersoonStanden(const Toestand& toestand);

} // namespace Scherm
