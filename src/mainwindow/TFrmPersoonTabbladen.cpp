// The pages "Feiten", "Geboorte", "Groepen" and "Diversen" of the main window:
// their commands' menu items and popups, and their refresh for the shown
// person (captions, page icons, colours and the start of the members list).

#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/PersoonvensterPlaatjes.h"
#include "mainwindow/TFrmPersoon.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "personmodel/PersonComplete.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/VclColors.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>

// Connects the commands, popups and grids of the four pages once, then redraws each page from the
// shown person whenever its refresh method runs. The helpers look controls up by name and pass
// over those that are absent, so a refresh works with whatever the window holds. Each refresh
// takes the model through Getoond, stops when there is none, and sets the tab's caption and icon
// through ZetPagina. The groups grid and its refresh share the property "Zetten", which tells a
// row set by code from a row chosen by the user. The icon of "Diversen" also follows its check
// boxes between refreshes.
QLabel* PaneelKop(const TFrmPersoon& venster, const char* paneel);

namespace {

// Gives null when there is no shown person, and also when Persoon() is some other implementation
// than PersoonCompleet; the refresh methods use that as their sign to leave the page as it is.
PersonComplete* Getoond(const TFrmPersoon& venster)
{
    const auto* persoon = dynamic_cast<const PersoonCompleet*>(venster.Persoon());
    return persoon ? &persoon->Model() : nullptr;
}

// Null both for an unknown name and for a control that is not a grid, so a caller has to test the
// result before using it.
TAdvStringGrid* Rooster(const TFrmPersoon& venster, const char* naam)
{
    return qobject_cast<TAdvStringGrid*>(venster.Control(QString::fromLatin1(naam)));
}

// A null titel leaves the tab's text alone. A beeld of -1 falls into the default case of
// PersoonvensterPlaatje, whose empty icon removes an earlier mark; callers therefore pass -1
// instead of skipping the call.
void ZetPagina(TFrmPersoon& venster, const char* naam, const QString* titel, int beeld)
{
    auto* pagina = qobject_cast<QWidget*>(venster.Control(QString::fromLatin1(naam)));
    QTabWidget* tabs = venster.PageMain;
    if (!pagina || !tabs) return;
    // indexOf gives -1 for a page that exists but is not among the tabs of PageMain at the moment.
    const int tab = tabs->indexOf(pagina);
    if (tab < 0) return;
    if (titel) tabs->setTabText(tab, *titel);
    tabs->setTabIcon(tab, PersoonvensterPlaatje(beeld));
    // A QIcon does not tell which number it was made from, so the number is kept on the page
    // itself.
    pagina->setProperty("ImageIndex", beeld);
}

// The Base role is the background of a text field. The palette is copied, changed in that one role
// and set again, so the other colours stay.
void ZetMemoKleur(TFrmPersoon& venster, const char* code)
{
    auto* memo = qobject_cast<QWidget*>(venster.Control(QString::fromLatin1(code)));
    if (!memo) return;
    QPalette kleuren = memo->palette();
    kleuren.setColor(QPalette::Base, TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSecondary));
    memo->setPalette(kleuren);
}

// A field with its caption shown or hidden; a field of a form layout takes
// its caption along.
void ZetVeldZichtbaar(TFrmPersoon& venster, const char* code, bool aan)
{
    auto* veld = qobject_cast<QWidget*>(venster.Control(QString::fromLatin1(code)));
    if (!veld) return;
    QWidget* ouder = veld->parentWidget();
    // Only a field placed directly in its parent's form layout takes this branch; for one in a
    // nested layout indexOf gives -1 and just the field itself is switched.
    if (auto* vorm = qobject_cast<QFormLayout*>(ouder ? ouder->layout() : nullptr);
        vorm && vorm->indexOf(veld) >= 0) {
        vorm->setRowVisible(veld, aan);
        return;
    }
    veld->setVisible(aan);
}

// The marks of the boxes on "Diversen": icon 21 for a person excluded from
// publication, 22 for a granted permission, else 5 and a red "Uitzoeken" for
// any research mark; the label keeps its colour in the first two cases. No
// icon without ShowTabTodo.
void DiversenMarkeringen(TFrmPersoon& venster)
{
    // A box that does not exist counts as not checked.
    const auto aan = [&venster](const char* code) {
        auto* box = qobject_cast<QAbstractButton*>(venster.Control(QString::fromLatin1(code)));
        return box && box->isChecked();
    };
    auto* label = qobject_cast<QLabel*>(venster.Control(QStringLiteral("LblUitzoeken")));
    const bool tonen = nsStirwenSettings::PreferencesScreen.ShowTabTodo;
    int beeld = -1;
    // The order decides when several boxes are checked: with both "_PRIV" and "_INQUBIRT" on, the
    // icon is 21 and the label is not touched.
    if (aan("_PRIV")) {
        beeld = 21;
    } else if (aan("_PERMCHCK")) {
        beeld = 22;
    } else {
        bool uitzoeken = false;
        for (const char* code : {"_INQUBIRT", "_INQURELA", "_INQUCHIL", "_INQUDEAT", "_INQUVAR1", "_INQUVAR2", "_INQUVAR3"})
            uitzoeken = uitzoeken || aan(code);
        if (label) {
            QPalette kleuren = label->palette();
            // Without a research mark the colour comes from the application's palette for labels,
            // not from the label's own, which may still be red from an earlier call.
            kleuren.setColor(QPalette::WindowText,
                             uitzoeken ? QColor(Qt::red) : QApplication::palette(label).color(QPalette::WindowText));
            label->setPalette(kleuren);
        }
        if (uitzoeken) beeld = 5;
    }
    // ShowTabTodo governs the icon alone; the label has been coloured above whatever that setting
    // says.
    ZetPagina(venster, "TabDiversen", nullptr, tonen ? beeld : -1);
}

// The menu owns the new item. The object name is the fixed handle for finding it, as the visible
// text changes with the language.
QAction* NieuwItem(QMenu* menu, const char* naam, const char* tekst)
{
    QAction* item = menu->addAction(Vertaal(QString::fromUtf8(tekst)));
    item->setObjectName(QString::fromLatin1(naam));
    return item;
}

// addMenu does not take ownership, so the parent given to the constructor is what deletes the
// submenu. The menu and its action carry the same name, so a search by type finds either one.
QMenu* NieuwSubmenu(QMenu* menu, const char* naam, const char* tekst)
{
    auto* sub = new QMenu(Vertaal(QString::fromUtf8(tekst)), menu);
    sub->setObjectName(QString::fromLatin1(naam));
    sub->menuAction()->setObjectName(QString::fromLatin1(naam));
    menu->addMenu(sub);
    return sub;
}

} // namespace

// Translates the icon numbers used by the page refreshes into pictures. Any number without a case,
// -1 included, gives an empty icon.
QIcon PersoonvensterPlaatje(int index)
{
    switch (index) {
    case 1: return QIcon(SymboolPlaatjes::Symboolplaatje(SymboolPlaatjes::Symbool::Notitie));
    case 4: return QIcon(SymboolPlaatjes::Symboolplaatje(SymboolPlaatjes::Symbool::Feiten));
    case 5: return QIcon(SymboolPlaatjes::Personenlijstplaatjes().value(0));
    case 21: return QIcon(SymboolPlaatjes::Personenlijstplaatjes().value(7));
    case 22: return QIcon(SymboolPlaatjes::Personenlijstplaatjes().value(8));
    case 23: return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
    default: return {};
    }
}

// To be called once for a window: each call makes new popups and submenus and adds further
// connections, after which one click would run its command twice.
void TFrmPersoon::VerbindPersoonTabbladen()
{
    const auto actie = [this](const char* naam) { return qobject_cast<QAction*>(Control(QString::fromLatin1(naam))); };
    auto* persoonMenu = qobject_cast<QMenu*>(Control(QStringLiteral("MenuPersoon")));
    // ---- facts: the menu items, the popup of the facts grid, its double click and Delete key
    if (QAction* nieuw = actie("ActPersoonFeitNieuw")) {
        nieuw->setText(Vertaal(QStringLiteral("Feit toevoegen...")));
        nieuw->setStatusTip(Vertaal(QStringLiteral("Nieuw feit...")));
        // The item goes in front of "ActPersoonFeitWijzig"; if that action is not found, Qt gets
        // null and appends the item at the end of the menu.
        if (persoonMenu) persoonMenu->insertAction(actie("ActPersoonFeitWijzig"), nieuw);
        connect(nieuw, &QAction::triggered, this, [this] { Feittoevoegen1Click(); });
    }
    if (QAction* a = actie("ActPersoonFeitWijzig")) connect(a, &QAction::triggered, this, [this] { FeitWijzigenClick(); });
    if (QAction* a = actie("ActPersoonFeitVerwijder"))
        connect(a, &QAction::triggered, this, [this] { FeitVerwijderenClick(); });
    if (TAdvStringGrid* feiten = Rooster(*this, "GrdFeit")) {
        auto* pup = new QMenu(this);
        pup->setObjectName(QStringLiteral("PupFeit"));
        connect(NieuwItem(pup, "Feittoevoegen1", "Feit toevoegen"), &QAction::triggered, this,
                [this] { Feittoevoegen1Click(); });
        connect(NieuwItem(pup, "FeitWijzigen", "Feit wijzigen"), &QAction::triggered, this,
                [this] { FeitWijzigenClick(); });
        connect(NieuwItem(pup, "FeitVerwijderen", "Feit verwijderen"), &QAction::triggered, this,
                [this] { FeitVerwijderenClick(); });
        // aboutToShow comes before the popup is drawn, so what PupFeitPopup changes is already
        // visible when the menu opens.
        connect(pup, &QMenu::aboutToShow, this, [this, pup] { PupFeitPopup(pup); });
        // Qt emits customContextMenuRequested only under this policy.
        feiten->setContextMenuPolicy(Qt::CustomContextMenu);
        // For a scrolling widget the position is relative to the viewport, so it is mapped from
        // there; mapping from the grid itself would shift the menu by the frame and headers.
        connect(feiten, &QWidget::customContextMenuRequested, this,
                [feiten, pup](QPoint plek) { pup->popup(feiten->viewport()->mapToGlobal(plek)); });
        feiten->OnDblClick = [this] { FeitWijzigenClick(); };
        feiten->OnKeyDown = [this](int& toets, TShiftState) {
            if (toets != VK_DELETE) return;
            // The key is passed by reference, and 0 is the VCL way of saying that it has been
            // dealt with. It is cleared before the command starts.
            toets = 0;
            FeitVerwijderenClick();
        };
    }
    // ---- groups: "Persoon > Groep", the popup of the groups grid, the members grid
    if (persoonMenu) {
        QMenu* groep = NieuwSubmenu(persoonMenu, "MitPersoonGroep", "Groep");
        connect(NieuwItem(groep, "MitSelectieAanNieuweGroep", "Toevoegen aan nieuwe groep..."), &QAction::triggered,
                this, [this] { MitSelectieAanNieuweGroepClick(); });
        NieuwSubmenu(groep, "MitToevoegenBestaandeGroep", "Toevoegen aan bestaande groep");
        // Hooked to the whole person menu, so MenuPersoonClick runs before the user can reach the
        // group submenu inside it.
        connect(persoonMenu, &QMenu::aboutToShow, this, [this] { MenuPersoonClick(); });
    }
    if (TAdvStringGrid* groepen = Rooster(*this, "GrdGroep")) {
        auto* pup = new QMenu(this);
        pup->setObjectName(QStringLiteral("PupGroep"));
        connect(NieuwItem(pup, "MitGroepVerversen", "Groep vernieuwen"), &QAction::triggered, this,
                [this] { MitGroepVerversenClick(); });
        // The same command as in the "Persoon > Groep" menu, so a change to its handler affects
        // both places.
        connect(NieuwItem(pup, "MitToevoegenGroepNieuw", "Persoon toevoegen aan nieuwe groep..."),
                &QAction::triggered, this, [this] { MitSelectieAanNieuweGroepClick(); });
        NieuwSubmenu(pup, "MitToevoegenGroepBestaand", "Persoon toevoegen aan bestaande groep");
        connect(pup, &QMenu::aboutToShow, this, [this, pup] { PupGroepPopup(pup); });
        groepen->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(groepen, &QWidget::customContextMenuRequested, this,
                [groepen, pup](QPoint plek) { pup->popup(groepen->viewport()->mapToGlobal(plek)); });
        // TabGroepenVernieuwen sets "Zetten" while it places the row itself. Without this test
        // that would count as a choice by the user and run GroepGekozen in the middle of the
        // refresh.
        groepen->OnSelectionChanged = [this, groepen] {
            if (!groepen->property("Zetten").toBool()) GroepGekozen();
        };
        groepen->OnDblClick = [this] { GrdGroepDblClick(); };
    }
    if (TAdvStringGrid* leden = Rooster(*this, "GrdGroepPersonen")) {
        // The text is passed by reference, so the handler supplies what a cell shows at the time
        // it is drawn.
        leden->OnGetDisplText = [this](int kolom, int rij, QString& tekst) {
            GrdGroepPersonenGetDisplText(kolom, rij, tekst);
        };
        leden->OnDblClick = [this] { GrdGroepPersonenDblClick(); };
        leden->OnKeyUp = [this](int& toets, TShiftState) { GroepPersoonToets(toets); };
    }
    // The marks of "Diversen" follow its boxes as they are clicked.
    for (const char* code : {"_PRIV", "_PERMCHCK", "_INQUBIRT", "_INQURELA", "_INQUCHIL", "_INQUDEAT", "_INQUVAR1",
                             "_INQUVAR2", "_INQUVAR3"})
        if (auto* box = qobject_cast<QAbstractButton*>(Control(QString::fromLatin1(code))))
            connect(box, &QAbstractButton::toggled, this, [this] { DiversenMarkeringen(*this); });
    // Entering the groups page refreshes it.
    if (PageMain)
        connect(PageMain, &QTabWidget::currentChanged, this, [this](int index) {
            // widget() gives null for index -1, which Qt reports when no page is left.
            QWidget* pagina = PageMain->widget(index);
            if (pagina && pagina->objectName() == QLatin1String("TabGroepen") && m_persoon) TabGroepenVernieuwen();
        });
}

// ---- refresh

void TFrmPersoon::TabFeitenVernieuwen()
{
    const PersonComplete* persoon = Getoond(*this);
    if (!persoon) return;
    const std::size_t feiten = persoon->Feiten.size();
    const std::size_t getuigenissen = persoon->Getuigenissen.size();
    // With 3 facts and 2 witness entries the caption is "Feiten 3:2", with 3 and 0 "Feiten 3", and
    // with 0 and 2 "Feiten 0:2": the zero is written so that the number after the colon cannot be
    // taken for facts.
    QString titel = Vertaal(QStringLiteral("Feiten")) + QLatin1Char(' ');
    if (feiten > 0 || getuigenissen > 0) titel += QString::number(feiten);
    if (getuigenissen > 0) titel += QLatin1Char(':') + QString::number(getuigenissen);
    // The icon asks for at least one fact of the person's own; witness entries alone do not bring
    // it up.
    ZetPagina(*this, "TabFeiten", &titel, feiten > 0 && nsStirwenSettings::PreferencesScreen.ShowTabFact ? 4 : -1);
}

void TFrmPersoon::TabGeboorteVernieuwen()
{
    PersonComplete* persoon = Getoond(*this);
    if (!persoon) return;
    // The fields belong to the pages object, which refreshes them itself; only the tab's mark is
    // set here.
    if (auto* paginas = findChild<TFrmPersoonPaginas*>()) paginas->VerversGeboorte();
    // The note mark follows the person's note, also before the memo shows it.
    const bool tekst = !persoon->TextProperty(false, QStringLiteral("_BIRTNOTE"), QString()).isEmpty();
    ZetPagina(*this, "TabPersGeboorte", nullptr, nsStirwenSettings::PreferencesScreen.ShowTabNote && tekst ? 1 : -1);
}

// Brings the caption, the panel heading, the grid's row and the members list into line with the
// person's groups. It runs on entering the page as well, so it tries to keep the group that was
// being viewed.
void TFrmPersoon::TabGroepenVernieuwen()
{
    PersonComplete* persoon = Getoond(*this);
    if (!persoon) return;
    const std::size_t aantal = persoon->Groepen.size();
    // One outdated group is enough to give the whole page the reload icon.
    const bool verouderd = std::any_of(persoon->Groepen.begin(), persoon->Groepen.end(),
                                       [](const GROEP& g) { return g.IsVerouderd(); });
    QString titel = Vertaal(QStringLiteral("Groepen"));
    if (aantal > 0) titel += QLatin1Char(' ') + QString::number(aantal);
    ZetPagina(*this, "TabGroepen", &titel, verouderd ? 23 : -1);
    // The heading writes the number its own way: three groups give "Groepen (3)" here and "Groepen
    // 3" on the tab.
    if (QLabel* kop = PaneelKop(*this, "pnlGroep")) {
        QString tekst = Vertaal(QStringLiteral("Groepen"));
        if (aantal > 0) tekst += QStringLiteral(" (") + QString::number(aantal) + QLatin1Char(')');
        kop->setText(tekst);
    }
    TAdvStringGrid* grid = Rooster(*this, "GrdGroep");
    // 0 stands for no group and stays so when the grid is absent or the person has no groups.
    std::uint32_t groep = 0;
    if (grid) {
        // Row 0 is the fallback when the group shown before, m_getoondeGroep, is not among this
        // person's groups.
        int rij = 0;
        for (std::size_t i = 0; i < aantal; ++i)
            if (persoon->Groepen[i].Nummer() == m_getoondeGroep) rij = static_cast<int>(i);
        grid->setProperty("Zetten", true);
        grid->ZetRow(rij);
        grid->setProperty("Zetten", false);
        grid->viewport()->update();
        // Without groups rij is still 0, and this test keeps that from reading past the end of the
        // empty list.
        if (std::size_t(rij) < aantal) groep = persoon->Groepen[std::size_t(rij)].Nummer();
        const auto& scherm = nsStirwenSettings::PreferencesScreen;
        // With no groups the highlight takes a background colour in place of the selection colour,
        // so that the empty row does not look chosen.
        const QColor selectie = aantal > 0                ? TColorToQColor(scherm.ColorSelection)
                                : scherm.ColorIncludeLists ? TColorToQColor(scherm.ColorSecondary)
                                                           : grid->palette().color(QPalette::Button);
        QPalette kleuren = grid->palette();
        kleuren.setColor(QPalette::Highlight, selectie);
        grid->setPalette(kleuren);
    }
    // The selection handler was held back while the row was set, so the members list has to be
    // started from here.
    GroepPersonenTonen(groep);
}

// Sets the filter items, the permission note, the page icon and the preview from the settings and
// the person's stored flags.
void TFrmPersoon::TabDiversenVernieuwen()
{
    PersonComplete* persoon = Getoond(*this);
    if (!persoon) return;
    const bool algemeen = nsStirwenSettings::PreferencesPrivacy.Active;
    if (auto* item = qobject_cast<QAction*>(Control(QStringLiteral("MitPrivacyFilter")))) {
        // The text names what a click will do, so it is the opposite of the present state: an
        // active filter reads "uitzetten".
        item->setText(Vertaal(algemeen ? QStringLiteral("Algemeen privacyfilter uitzetten")
                                       : QStringLiteral("Algemeen privacyfilter aanzetten")));
        item->setProperty("ImageIndex", algemeen ? 94 : 95);
    }
    const bool online = nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter;
    if (auto* item = qobject_cast<QAction*>(Control(QStringLiteral("MitPrivacyFilterMH")))) {
        item->setText(Vertaal(online ? QStringLiteral("Online privacyfilter uitzetten")
                                     : QStringLiteral("Online privacyfilter aanzetten")));
        item->setProperty("ImageIndex", online ? 94 : 95);
    }
    ZetMemoKleur(*this, "_PERMNOTE");
    ZetVeldZichtbaar(*this, "_PERMNOTE", nsStirwenSettings::PreferencesScreenMain.ShowNote);
    ZetVeldZichtbaar(*this, "LblPermNotitie", nsStirwenSettings::PreferencesScreenMain.ShowNote);
    int beeld = -1;
    if (nsStirwenSettings::PreferencesScreen.ShowTabTodo) {
        const auto vlag = [persoon](const char* code) { return persoon->GetFlag(QString::fromLatin1(code), false); };
        // The same order of precedence as in DiversenMarkeringen; a change to one has to be made
        // in the other too.
        if (vlag("_PRIV"))
            beeld = 21;
        else if (vlag("_PERMCHCK"))
            beeld = 22;
        else
            for (const char* code :
                 {"_INQUBIRT", "_INQURELA", "_INQUCHIL", "_INQUDEAT", "_INQUVAR1", "_INQUVAR2", "_INQUVAR3"})
                if (vlag(code)) beeld = 5;
    }
    ZetPagina(*this, "TabDiversen", nullptr, beeld);
    // Runs last and sets the icon again from the boxes, so its outcome is the one that stays; it
    // also colours the label.
    DiversenMarkeringen(*this);
    // The preview: the person as the lists show him.
    if (auto* voorbeeld = qobject_cast<QLabel*>(Control(QStringLiteral("LblVoorbeeld")))) {
        const auto vlag = [persoon](const char* code) { return persoon->GetFlag(QString::fromLatin1(code), false); };
        QPalette kleuren = voorbeeld->palette();
        // The person's own colour counts only with the flag "_PERSCOLO"; otherwise the standard
        // colour of the settings is used, whatever colour is stored.
        kleuren.setColor(QPalette::WindowText,
                         TColorToQColor(vlag("_PERSCOLO") ? static_cast<TColor>(persoon->Werk.Persoon.Kleur)
                                                          : nsStirwenSettings::PreferencesScreen.ColorStandard));
        voorbeeld->setPalette(kleuren);
        QFont letter = voorbeeld->font();
        // Each trait is set to true or false, so nothing of the previously shown person's style
        // lingers in the label.
        letter.setBold(vlag("_PERSBOLD"));
        letter.setItalic(vlag("_PERSITAL"));
        letter.setUnderline(vlag("_PERSUNDE"));
        voorbeeld->setFont(letter);
    }
}
