#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/PluginBeheer.h"
#include "mainwindow/DiagnoseTab.h"
#include "mainwindow/Werkbalken.h"

#include "base/Log.h"
#include "base/StwVersion.h"
#include "base/SystemTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "groups/BoomZoeken.h"
#include "mainwindow/BestandOpenen.h"
#include "mainwindow/BladwijzerStrook.h"
#include "mainwindow/HoofdvensterDiensten.h"
#include "mainwindow/OpdrachtTerugval.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/Programma.h"
#include "mainwindow/StartMelding.h"
#include "mainwindow/VerwantenStaat.h"
#include "mainwindow/Zijvensters.h"
#include "online/ThreadQuarn.h"
#include "platform/IdleSlot.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomLezers.h"
#include "tree/GewijzigdePersonen.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TFrmLog.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"
#include "ui/WindowTools.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHash>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// The display-order position of a person (-1: not in the list), asked at every
// refresh for the previous/next items. Searching the order compares persons on
// its keys, and on the generations key each comparison walks relatives; so the
// position found last is tried first and taken when the person still stands
// there.
std::int32_t PositieInVolgorde(const objPersonenLijst& lijst, std::uint32_t nummer)
{
    struct Gevonden
    {
        const objPersonenLijst* lijst = nullptr;
        std::uint32_t nummer = 0;
        std::uint32_t positie = 0;
    };
    static Gevonden laatste;
    if (laatste.lijst == &lijst && laatste.nummer == nummer && laatste.positie < lijst.SortedCount() &&
        lijst.SortedAt(laatste.positie) == nummer)
        return static_cast<std::int32_t>(laatste.positie);
    const std::optional<PERSOON_REC> record = lijst.Find(nummer);
    if (!record) return -1;
    const std::int32_t positie = lijst.Pos(*record);
    if (positie >= 0 && lijst.SortedAt(static_cast<std::uint32_t>(positie)) == nummer)
        laatste = {&lijst, nummer, static_cast<std::uint32_t>(positie)};
    return positie;
}

using Nsprogrammasettings::ProgramSettings;

// The main menu: each item under the name the commands use, its caption and
// the menu it stands in ("" for an action of the window that no menu shows yet).
struct MenuItem
{
    const char* naam;
    const char* tekst;
    const char* menu;
};

constexpr MenuItem kMenus[] = {
    {"MenuBestand", "Bestand", ""},
    {"MenuBewerken", "Bewerken", ""},
    {"MenuPersoon", "Persoon", ""},
    {"MenuVenster", "Stamboom", ""},
    {"MenuVensterGanaar", "Ga naar", "MenuVenster"},
    {"Gezin1", "Gezin", "MenuPersoon"},
    {"MenuGezinToevoegen", "Gezin koppelen", "Gezin1"},
    {"MenuGezinVerwijderen", "Gezin ontkoppelen", "Gezin1"},
    {"menuStirwen", "[STIRWEN]", ""},
    {"MenuTaal", "Taal", ""},
    {"MenuHelp", "Help", ""},
};

constexpr MenuItem kItems[] = {
    {"ActBestandNieuw", "Nieuw...", "MenuBestand"},
    {"ActBestandOpen", "Open...", "MenuBestand"},
    {"ActBestandSave", "Opslaan", "MenuBestand"},
    {"MitOpslaanAls", "Opslaan als...", "MenuBestand"},
    {"menuBestandSluiten", "Sluiten", "MenuBestand"},
    {"ActBestandVeiligheidskopie", "Veiligheidskopie maken...", "MenuBestand"},
    {"Eigenschappen1", "Eigenschappen...", "MenuBestand"},
    {"ActBestandGedcomImport", "Importeer GEDCOM...", "MenuBestand"},
    {"MenuBestandExportGedcom", "Exporteer GEDCOM...", "MenuBestand"},
    {"ActBestandGedcomExport", "GEDCOM...", "MenuBestand"},
    {"ActBestandSjabloonExport", "Via sjabloon...", "MenuBestand"},
    {"ActBestandZoekStambomen", "Zoek Stirwen-bestanden...", "MenuBestand"},
    {"ActBestandInstellingen", "Instellingen...", "MenuBestand"},
    {"mitReadOnly", "Alleen-lezen-modus", ""},
    {"ActBestandAfsluiten", "Afsluiten", "MenuBestand"},
    {"ActEditUndo", "", ""},
    {"ActEditCut", "", ""},
    {"ActEditCopy", "", ""},
    {"ActEditPaste", "", ""},
    {"ActEditDelete", "", ""},
    {"ActEditSelectAll", "", ""},
    {"ActPersoonNieuw", "Nieuw... ", "MenuPersoon"},
    {"ActPersoonVerwijder", "Verwijder...", "MenuPersoon"},
    {"GezinToevoegenOuder", "Ouder...", "MenuGezinToevoegen"},
    {"Vader1", "Vader...", "MenuGezinToevoegen"},
    {"Moeder1", "Moeder...", "MenuGezinToevoegen"},
    {"MenuGezinToevoegenPartner", "Partner...", "MenuGezinToevoegen"},
    {"MenuGezinToevoegenKind", "Kind...", "MenuGezinToevoegen"},
    {"Zoon1", "Zoon...", "MenuGezinToevoegen"},
    {"Dochter2", "Dochter...", "MenuGezinToevoegen"},
    {"MenuGezinVerwijderenOuder", "Ouder", "MenuGezinVerwijderen"},
    {"MenuGezinVerwijderenPartner", "Partner", "MenuGezinVerwijderen"},
    {"MenuGezinVerwijderenKind", "Kind", "MenuGezinVerwijderen"},
    {"MenuPersoonControleer", "Controleer gegevens", "MenuPersoon"},
    {"MenuPersoonMaakTab", "Bladwijzer toevoegen", "MenuPersoon"},
    {"MenuPersoonVerwijderTab", "Bladwijzer verwijderen", "MenuPersoon"},
    {"MenuPersoonVerwijderTabNiet", "Bladwijzer niet verwijderen", "MenuPersoon"},
    {"MenuPersoonBewerkTab", "Bladwijzer bewerken", "MenuPersoon"},
    {"Alletabsverwijderen1", "Alle bladwijzers verwijderen", "MenuPersoon"},
    {"ActPersoonReferentieSet", "Maak referentiepersoon", "MenuPersoon"},
    {"ActReferentieOpheffen", "Referentie opheffen", "MenuPersoon"},
    {"ActPersoonFeitWijzig", "Wijzigen feit...", "MenuPersoon"},
    {"ActPersoonFeitVerwijder", "Verwijderen feit...", "MenuPersoon"},
    {"ActPersoonMateriaalToevoegen", "Toevoegen afbeelding, video of geluid...", "MenuPersoon"},
    {"ActPersoonMateriaalVerwijderen", "Verwijderen afbeelding, video of geluid", "MenuPersoon"},
    {"ToonVorigGekoppeldBestand", "Vorig gekoppeld bestand", "MenuPersoon"},
    {"ToonVolgendGekoppeldBestand", "Volgend gekoppeld bestand", "MenuPersoon"},
    {"MenuPersoonOnlineZoekresultaat", "Online zoekresultaat", "MenuPersoon"},
    {"ActPersoonFeitNieuw", "", ""},
    {"ActGotoVorige", "Vorige persoon in venster", "MenuVensterGanaar"},
    {"ActGotoVolgende", "Volgende persoon in venster", "MenuVensterGanaar"},
    {"ActGotoVorigePersoon", "Vorige persoon in personenlijst", "MenuVensterGanaar"},
    {"ActGotoVolgendePersoon", "Volgende persoon in personenlijst", "MenuVensterGanaar"},
    {"ActGotoReferentie", "Referentie", "MenuVensterGanaar"},
    {"MenuVensterGanaarVader", "Vader", "MenuVensterGanaar"},
    {"MenuVensterGanaarMoeder", "Moeder", "MenuVensterGanaar"},
    {"ActGotoVader", "Vader", ""},
    {"ActGotoMoeder", "Moeder", ""},
    {"MenuStamboomZoek", "Zoeken...", "MenuVenster"},
    {"ActStamboomZoeken", "Zoeken...", ""},
    {"MenuStamboomControleer", "Controleer gegevens... ", "MenuVenster"},
    {"MenuStamboomIntegriteit", "Bestand opschonen", "MenuVenster"},
    {"MenuStamboomReparatie", "Bestandscontrole en -reparatie", "MenuVenster"},
    {"MenuSTamboomTussenvoegselsConverteren", "Tussenvoegsels converteren...", "MenuVenster"},
    {"ActBestandscontrole", "Bestandsherstel", "MenuVenster"},
    {"Onderhoud1", "Onderhoud", "MenuVenster"},
    {"MenuExtraNotities", "Aantekeningen...", "MenuVenster"},
    {"MitMateriaal", "Materiaal...", "MenuVenster"},
    {"ActVensterMateriaal", "Materiaal...", ""},
    {"MitBronnen", "Bronnen...", "MenuVenster"},
    {"MitFeiten", "Feiten...", "MenuVenster"},
    {"MenuVensterSamenvatting", "Samenvatting...", "MenuVenster"},
    {"ActVensterSamenvatting", "Samenvatting...", ""},
    {"ActVensterPersonenlijst", "Personenlijst...", "MenuVenster"},
    {"Rapporten1", "Rapporten...", "MenuVenster"},
    {"ActVensterRapporten", "Rapporten...", ""},
    {"MitGroepen", "Groepen...", "MenuVenster"},
    {"ActVensterGroep", "Groepen...", ""},
    {"MitVerwantschap", "Verwantschap...", "MenuVenster"},
    {"ActVensterVerwantschap", "Verwantschap...", ""},
    {"ActVensterKalender", "Kalender...", "MenuVenster"},
    {"SjabloonWizard1", "Rapportage Wizard...", "MenuVenster"},
    {"ActOvzKSTekst", "Voorgeslacht", "MenuVenster"},
    {"ActOvzKSGrafisch", "Voorgeslacht (grafisch)", "MenuVenster"},
    {"ActOvzGENTekst", "Nageslacht", "MenuVenster"},
    {"ActOvzGENGrafisch", "Nageslacht (grafisch)", "MenuVenster"},
    {"ActOvzPRS", "Persoonskaart", "MenuVenster"},
    {"MitToonLeeftijdoverzicht", "Leeftijdoverzicht", "MenuVenster"},
    {"MitToonMateriaal", "Materiaal", "MenuVenster"},
    {"MitToonNotitie", "Notitie", "MenuVenster"},
    {"MitPrivacyFilter", "", "MenuVenster"},
    {"MitPrivacyFilterMH", "", "MenuVenster"},
    {"mitAutoComplete", "", "MenuVenster"},
    {"ActVensterStandaardInstelling", "Standaardinstelling", "MenuVenster"},
    {"Venster1", "Vensters...", "MenuVenster"},
    {"ActVensterVenster", "Vensters...", ""},
    {"mitLog", "Log stamboom", "menuStirwen"},
    {"MitMyHeritageMonitor", "MyHeritage Monitor...", "menuStirwen"},
    {"MenuVersieaanduiding", "Testversie", ""},
};

void ZetStand(QObject* control, const Scherm::Stand& stand)
{
    if (auto* menu = qobject_cast<QMenu*>(control)) control = menu->menuAction();
    if (auto* action = qobject_cast<QAction*>(control)) {
        if (stand.enabled) action->setEnabled(*stand.enabled);
        if (stand.visible) action->setVisible(*stand.visible);
        if (stand.checked) {
            action->setCheckable(true);
            action->setChecked(*stand.checked);
        }
        return;
    }
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget) return;
    if (stand.enabled) widget->setEnabled(*stand.enabled);
    if (stand.visible) {
        // A page of a page control shows and hides its tab.
        auto* pagina = widget->parentWidget();
        auto* tabs = pagina ? qobject_cast<QTabWidget*>(pagina->parentWidget()) : nullptr;
        const int index = tabs ? tabs->indexOf(widget) : -1;
        if (index >= 0)
            tabs->setTabVisible(index, *stand.visible);
        else
            widget->setVisible(*stand.visible);
    }
    if (stand.checked) {
        if (auto* knop = qobject_cast<QAbstractButton*>(widget)) knop->setChecked(*stand.checked);
    }
}

// The least width of the side panel: its list's tool bar and status texts.
int ZijpaneelMinimum(const QWidget* links)
{
    const QLayout* lijn = links->layout();
    int minimum = lijn ? lijn->minimumSize().width() : 0;
    // The list's status texts shorten only where the list is narrower than this.
    if (const QWidget* status = links->findChild<QWidget*>(QStringLiteral("StatusBar"));
        status && !status->isHidden())
        minimum = std::max(minimum, status->sizeHint().width());
    return minimum;
}

// The side panel as wide as asked and as the texts of the persons list in it
// need at the font size; while it is shown never so wide that the window no
// longer fits the screen beside the person pages, and never narrower than its
// least width (ZijpaneelMinimum).
void ZetZijpaneelBreedte(QWidget* links, int breedte)
{
    QLayout* lijn = links->layout();
    if (lijn) breedte = std::max(breedte, lijn->sizeHint().width());
    QWidget* venster = links->window();
    if (const QScreen* scherm = venster->screen(); scherm && !links->isHidden()) {
        const int kader = venster->frameGeometry().width() - venster->width();
        const int rest = venster->minimumSizeHint().width() - links->width();
        breedte = std::min(breedte, scherm->availableGeometry().width() - kader - rest);
    }
    links->setFixedWidth(std::max(breedte, ZijpaneelMinimum(links)));
}

// The middle column's scroll area: it asks the size its pages need as far as
// the screen has room for it beside the rest of the window (menus, tool bars,
// status bar, the family panels; the side panel at its least width, for the
// side panel gives way first), so that the window always fits the screen and
// the pages scroll, up and down or sideways, only where the screen is too
// small for them.
class MiddenRol : public FollowingScrollArea
{
public:
    MiddenRol(QWidget* ouder, QWidget* zijpaneel) : FollowingScrollArea(ouder), m_zijpaneel(zijpaneel) {}

    QSize minimumSizeHint() const override
    {
        QSize minimum = QScrollArea::minimumSizeHint();
        const QWidget* venster = window();
        const QScreen* scherm = venster->screen();
        if (!widget() || !scherm) return minimum;
        const QSize inhoud = ContentsMinimum() + QSize(2 * frameWidth(), 2 * frameWidth());
        const QSize kader = venster->frameGeometry().size() - venster->size();
        // What the shown side panel can give up before the pages scroll.
        const int wijkt = m_zijpaneel && !m_zijpaneel->isHidden()
                              ? m_zijpaneel->width() - ZijpaneelMinimum(m_zijpaneel)
                              : 0;
        const QSize ruimte = scherm->availableGeometry().size() - kader - (venster->size() - size()) +
                             QSize(std::max(0, wijkt), 0);
        // Room for the vertical scroll bar is kept, as the pages scroll up and
        // down on any lower screen; a column narrower than its pages scrolls
        // sideways too, below its pages.
        const int breed = inhoud.width() + verticalScrollBar()->sizeHint().width();
        const int breedte = std::min(breed, ruimte.width());
        const int hoog = inhoud.height() + (breedte < breed ? horizontalScrollBar()->sizeHint().height() : 0);
        minimum.setWidth(std::max(minimum.width(), breedte));
        minimum.setHeight(std::max(minimum.height(), std::min(hoog, ruimte.height())));
        m_gevraagd = minimum;
        return minimum;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        FollowingScrollArea::resizeEvent(event);
        // The room beside the rest of the window is taken from the window as it
        // stands: once its layout settles (the family panels' width, the side
        // panel shown) the least size asked before may no longer be the one.
        // (minimumSizeHint keeps what it answers: compare with the one before.)
        const QSize voor = m_gevraagd;
        if (minimumSizeHint() != voor) updateGeometry();
    }

private:
    QPointer<QWidget> m_zijpaneel;
    mutable QSize m_gevraagd;
};

// A page of the window's own (the diagnostics, the online information) whose
// tab is hidden outside test mode: while its tab is hidden the page asks no
// room of the middle column, where the stack of pages would count it as it
// counts every page it holds.
class EigenPagina : public QWidget
{
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override { return TabGetoond() ? QWidget::minimumSizeHint() : QSize(0, 0); }
    QSize sizeHint() const override { return TabGetoond() ? QWidget::sizeHint() : QSize(0, 0); }

protected:
    bool event(QEvent* event) override
    {
        // A tab hidden or shown hides or shows its page: the sizes asked change.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) updateGeometry();
        return QWidget::event(event);
    }

private:
    bool TabGetoond() const
    {
        const QWidget* stapel = parentWidget();
        const auto* tabs = stapel ? qobject_cast<const QTabWidget*>(stapel->parentWidget()) : nullptr;
        const int index = tabs ? tabs->indexOf(this) : -1;
        return index < 0 || tabs->isTabVisible(index);
    }
};

QFrame* Paneel(QWidget* ouder, const char* naam)
{
    auto* paneel = new QFrame(ouder);
    paneel->setObjectName(QString::fromLatin1(naam));
    ZetVclClassName(paneel, QStringLiteral("TPanel"));
    return paneel;
}

} // namespace

TFrmPersoon::TFrmPersoon(std::shared_ptr<const HoofdvensterDiensten> diensten, QWidget* owner)
    : StirwenForm(owner),
      m_diensten(diensten ? std::move(diensten) : std::make_shared<const HoofdvensterDiensten>())
{
    setObjectName(QStringLiteral("FrmPersoon"));
    WindowType = 1;
    setModal(false);
    setWindowFlags(Qt::Window);
    ZetMainForm(this);
    // The options are taken from the services at each start.
    m_quarn = std::make_unique<ThreadQuarn>([diensten = m_diensten] {
        return diensten->OnlineOpties ? diensten->OnlineOpties() : Quarn::Opties::UitInstellingen();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Binnen = new QMainWindow(this);
    // A main window is always made a window of its own; this one is embedded.
    Binnen->setWindowFlags(Qt::Widget);
    Binnen->setObjectName(QStringLiteral("Binnen"));
    layout->addWidget(Binnen);
    MaakMenus();
    MaakWerkbalken();
    MaakPanelen();
    MaakNavigatie();
    VerbindBoomOpdrachten();
    MaakKopieCommando();
    MaakRapportMenus();
    MaakProfielMenu();
    MaakWaardenlijstMenus();
    MaakOnline();
    MaakTaalOpdrachten();
    VerbindGezin();
    // Last: it gives the shortcuts to the commands made above.
    MaakBewerken();

    // The log window exists from here on, so that logging works while the main
    // window is built; it is the one log window of the run.
    if (!TFrmLog::Instance()) new TFrmLog(nullptr);

    if (const auto& maker = m_diensten->MaakKader) {
        m_kader = maker(PnlLinks);
        if (m_kader) {
            m_kader->setParent(PnlLinks);
            PnlLinks->layout()->addWidget(m_kader);
        }
    }
    // The side panel's width is the stored one from the start, as the window
    // that start-up lays out has it.
    ZetZijpaneelBreedte(PnlLinks, ProgramSettings.MainScreen.PanelLeftWidth);
    if (const auto& maker = m_diensten->MaakPaginas) m_paginas = maker(*this);
    VerbindVerwanten();
    if (const auto& maker = m_diensten->MaakZweef) m_zweef = maker(*this);
    VerbindBladwijzers();
    VerbindZijvensters();
    VerbindZoeken();
    VerbindPersoonTabbladen();
    // A click on a tab is the user's change: the page then takes the focus.
    connect(PageMain->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        PageMain->tabBar()->setProperty("Geklikt", index != PageMain->currentIndex());
    });
    connect(PageMain, &QTabWidget::currentChanged, this, [this](int index) { PageMainChange(index); });

    FormCreate();
    StyleForm();
    // Every item of the menus and tool bars that still runs nothing says so.
    OpdrachtTerugval::Installeer(*Binnen);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) ActivateApp();
    });
    // The end of the desktop session: from here on the window is no longer
    // rebuilt, and it is closed as by the user.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        nsStirwen::ProgramEnding = true;
        close();
    });
}

TFrmPersoon::~TFrmPersoon()
{
    // A worker cut off at tree close may still be ending: it goes first.
    m_quarn->WachtOpWerkers();
    WachtOpVeiligheidskopie();
    StopWerker(Werker::Verwanten);
    StopWerker(Werker::PersonenInGroep);
    // What still reads the tree goes while this window is whole.
    if (m_boom) BoomLezers::StopAlle(*m_boom);
    // The relatives grids read the window's relatives state, which goes before
    // the tree does; closing the tree shows its progress window and handles
    // events, so the grids may paint meanwhile: from here on they read nothing.
    for (const char* naam : {"GrdVerwanten", "GrdVerwantenLeft", "GrdVerwantenRight", "GrdLevensloop"})
        if (auto* grid = qobject_cast<TAdvStringGrid*>(Control(QString::fromLatin1(naam))))
            grid->OnGetDisplText = nullptr;
    m_persoon.reset();
    qApp->removeEventFilter(this);
    ClearIdleHandler(this);
    if (MainForm() == this) ZetMainForm(nullptr);
}

void TFrmPersoon::MaakMenus()
{
    QMenuBar* balk = Binnen->menuBar();
    for (const MenuItem& m : kMenus) {
        const QString naam = QString::fromLatin1(m.naam);
        auto* menu = new QMenu(QString::fromUtf8(m.tekst), this);
        menu->setObjectName(naam);
        menu->menuAction()->setObjectName(naam);
        if (*m.menu)
            qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(m.menu)))->addMenu(menu);
        else
            balk->addMenu(menu);
        m_controls.insert(naam, menu);
    }
    for (const MenuItem& m : kItems) {
        const QString naam = QString::fromLatin1(m.naam);
        auto* action = new QAction(QString::fromUtf8(m.tekst), this);
        action->setObjectName(naam);
        if (*m.menu)
            qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(m.menu)))->addAction(action);
        else
            addAction(action);
        m_controls.insert(naam, action);
    }
    // The family submenu follows "Nieuw...".
    auto* persoon = qobject_cast<QMenu*>(m_controls.value(QStringLiteral("MenuPersoon")));
    const QList<QAction*> persoonItems = persoon->actions();
    const qsizetype nieuw =
        persoonItems.indexOf(qobject_cast<QAction*>(m_controls.value(QStringLiteral("ActPersoonNieuw"))));
    if (nieuw >= 0 && nieuw + 1 < persoonItems.size())
        persoon->insertAction(persoonItems[nieuw + 1],
                              qobject_cast<QMenu*>(m_controls.value(QStringLiteral("Gezin1")))->menuAction());
    auto* readOnly = qobject_cast<QAction*>(m_controls.value(QStringLiteral("mitReadOnly")));
    // In no menu: its shortcut reaches it while it is enabled. A hidden action
    // would take its shortcut and its enabled state away.
    readOnly->setCheckable(true);
    readOnly->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_R));
    connect(readOnly, &QAction::triggered, this, [this] { mitReadOnlyClick(); });
    qobject_cast<QAction*>(m_controls.value(QStringLiteral("MenuVensterGanaarVader")))
        ->setShortcut(QKeySequence(Qt::Key_F2));
    qobject_cast<QAction*>(m_controls.value(QStringLiteral("MenuVensterGanaarMoeder")))
        ->setShortcut(QKeySequence(Qt::Key_F3));
    qobject_cast<QAction*>(m_controls.value(QStringLiteral("MenuPersoonVerwijderTabNiet")))
        ->setCheckable(true);
    connect(qobject_cast<QAction*>(m_controls.value(QStringLiteral("ActBestandAfsluiten"))),
            &QAction::triggered, this, &QWidget::close);
    VerbindOpslaan();
}

void TFrmPersoon::MaakWerkbalken()
{
    for (const Werkbalk& w : kWerkbalken) {
        auto* balk = new QToolBar(Binnen);
        balk->setObjectName(QString::fromLatin1(w.naam));
        Binnen->addToolBar(balk);
        m_controls.insert(balk->objectName(), balk);
    }
    const auto knop = [this](const char* balk, const char* naam, const char* tekst) {
        auto* k = new QToolButton(this);
        k->setObjectName(QString::fromLatin1(naam));
        k->setText(QString::fromUtf8(tekst));
        qobject_cast<QToolBar*>(m_controls.value(QString::fromLatin1(balk)))->addWidget(k);
        m_controls.insert(k->objectName(), k);
        return k;
    };
    m_werkbalkWachter = new Werkbalken::Wachter(*Binnen, [this] { WerkbalkenBewaren(); });
    TBExtra = qobject_cast<QToolBar*>(m_controls.value(QStringLiteral("TBExtra")));
    TBFamilie = qobject_cast<QToolBar*>(m_controls.value(QStringLiteral("TBFamilie")));
    // The person buttons run the commands of "Persoon".
    for (const auto& [naam, actie, hint] :
         {std::tuple{"ButNieuwPersoon", "ActPersoonNieuw", "Voeg nieuwe persoon toe..."},
          std::tuple{"ButVerwijderPersoon", "ActPersoonVerwijder", "Persoon verwijderen..."}}) {
        auto* action = qobject_cast<QAction*>(m_controls.value(QString::fromLatin1(actie)));
        action->setToolTip(QString::fromUtf8(hint));
        knop("TBPersoon", naam, "")->setDefaultAction(action);
    }
    for (const auto& [naam, tekst] :
         {std::pair{"ButGotoVader", "Vader"}, std::pair{"ButGotoMoeder", "Moeder"},
          std::pair{"ButGotoGezin", "Gezin"}, std::pair{"ButGotoPartner", "Partner"},
          std::pair{"ButGotoKind", "Kind"}})
        knop("TBFamilie", naam, tekst);
    // The window buttons and the search button run the same actions as their
    // menu items, and so are enabled and disabled with them.
    for (const auto& [balk, naam, actie] :
         {std::tuple{"TBVenster", "ButGroep", "ActVensterGroep"},
          std::tuple{"TBVenster", "ButVerwantschap", "ActVensterVerwantschap"},
          std::tuple{"TBVenster", "Butkalender", "ActVensterKalender"},
          std::tuple{"TBZoek", "ButZoek", "ActStamboomZoeken"}}) {
        auto* action = qobject_cast<QAction*>(m_controls.value(QString::fromLatin1(actie)));
        if (action) knop(balk, naam, "")->setDefaultAction(action);
    }
    ButInstellingen = knop("TBExtra", "ButInstellingen", "Instellingen");
    connect(ButInstellingen, &QToolButton::clicked,
            qobject_cast<QAction*>(m_controls.value(QStringLiteral("ActBestandInstellingen"))),
            &QAction::trigger);

    MaakStatusbalk();
}

void TFrmPersoon::MaakPanelen()
{
    auto* midden = new QWidget(Binnen);
    midden->setObjectName(QStringLiteral("PnlMain"));
    auto* rij = new QHBoxLayout(midden);
    rij->setContentsMargins(0, 0, 0, 0);
    PnlLinks = Paneel(midden, "PnlLinks");
    auto* links = new QVBoxLayout(PnlLinks);
    links->setContentsMargins(0, 0, 0, 0);
    PnlInvisible = Paneel(midden, "PnlInvisible");
    PnlInvisible->setFrameShape(QFrame::NoFrame);
    PnlInvisible->setAutoFillBackground(true);
    PnlAlignRechts = Paneel(midden, "PnlAlignRechts");
    // The middle column; the person pages put the family panels beside it. The
    // column scrolls where its pages need more room than the screen leaves them,
    // so that the window itself always fits the screen: in width the side panel
    // gives way first (ZetZijpaneelBreedte), then the column scrolls sideways.
    auto* kolommen = new QHBoxLayout(PnlAlignRechts);
    kolommen->setContentsMargins(0, 0, 0, 0);
    auto* rol = new MiddenRol(PnlAlignRechts, PnlLinks);
    rol->setObjectName(QStringLiteral("RolMidden"));
    PnlMidden = Paneel(rol, "PnlMidden");
    auto* rechts = new QVBoxLayout(PnlMidden);
    rechts->setContentsMargins(0, 0, 0, 0);
    pagTabPersoon = new BladwijzerStrook(PnlMidden);
    pagTabPersoon->setObjectName(QStringLiteral("pagTabPersoon"));
    rechts->addWidget(pagTabPersoon);
    PageMain = new QTabWidget(PnlMidden);
    PageMain->setObjectName(QStringLiteral("PageMain"));
    rechts->addWidget(PageMain, 1);
    rol->setWidget(PnlMidden);
    kolommen->addWidget(rol, 1);
    // The person pages add their own pages; these two belong to the window.
    for (const auto& [naam, tekst] :
         {std::pair{"TabDebug", "DEBUG"}, std::pair{"TabOnlineInformatie", "Online informatie"}}) {
        auto* pagina = new EigenPagina;
        pagina->setObjectName(QString::fromLatin1(naam));
        ZetVclClassName(pagina, QStringLiteral("TTabSheet"));
        PageMain->addTab(pagina, QString::fromLatin1(tekst));
        m_controls.insert(pagina->objectName(), pagina);
    }
    rij->addWidget(PnlLinks);
    rij->addWidget(PnlInvisible, 1);
    rij->addWidget(PnlAlignRechts, 1);
    Binnen->setCentralWidget(midden);
    for (QWidget* w : {static_cast<QWidget*>(PnlLinks), static_cast<QWidget*>(PnlInvisible),
                       static_cast<QWidget*>(PnlAlignRechts), static_cast<QWidget*>(PnlMidden),
                       static_cast<QWidget*>(pagTabPersoon), static_cast<QWidget*>(PageMain)})
        m_controls.insert(w->objectName(), w);
}

void TFrmPersoon::FormCreate()
{
    PnlLinks->hide();
    PnlAlignRechts->hide();
    ClearIdleHandler(this);
    PageMain->setCurrentIndex(0);
    StatusVoortgangUit();
    ZetVoortgangKleuren();
    ZetStand(Control(QStringLiteral("MenuTaal")), {std::nullopt, false, std::nullopt});
    const int online =
        PageMain->indexOf(qobject_cast<QWidget*>(Control(QStringLiteral("TabOnlineInformatie"))));
    PageMain->setTabVisible(online, nsStirwen::TestSwitchGiven);
    PageMain->setCurrentIndex(0);
    for (const char* naam :
         {"ButGotoVader", "ButGotoMoeder", "ButGotoGezin", "ButGotoPartner", "ButGotoKind"}) {
        auto* knop = qobject_cast<QToolButton*>(Control(QString::fromLatin1(naam)));
        knop->setPopupMode(QToolButton::DelayedPopup);
    }
    setWindowTitle(TitelZonderBoom());
}

void TFrmPersoon::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    if (m_getoond) return;
    m_getoond = true;
    FormShow();
}

void TFrmPersoon::FormShow()
{
    const bool versie = nsStirwen::IsTestBuild || nsStirwen::IsReleaseCandidate;
    if (QAction* item = qobject_cast<QAction*>(Control(QStringLiteral("MenuVersieaanduiding"))))
        item->setText(
            Vertaal(nsStirwen::IsTestBuild ? QStringLiteral("Testversie") : QStringLiteral("RC-versie")));
    ZetStand(Control(QStringLiteral("MenuVersieaanduiding")), {std::nullopt, versie, std::nullopt});
    // The two position keys hold the edges crosswise: ScreenTop the left edge,
    // ScreenLeft the top edge; closing stores them the same way. The pixel taken
    // off is given back at the end of start-up, so that the finished layout gets
    // a real size change.
    const auto& scherm = ProgramSettings.MainScreen;
    setGeometry(scherm.ScreenTop, scherm.ScreenLeft, scherm.ScreenWidth - 1, scherm.ScreenHeight - 1);
    KeepFormOnScreen(this);
    if (const QClipboard* klembord = QGuiApplication::clipboard())
        ZetStand(Control(QStringLiteral("ActEditPaste")),
                 {!klembord->text().isEmpty(), std::nullopt, std::nullopt});
    PageMain->setCurrentIndex(0);
    const bool profielen = CountSettingsProfiles() >= 2;
    ButInstellingen->setMenu(profielen ? m_pupIniFile : nullptr);
    ButInstellingen->setPopupMode(profielen ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    // The arrow changes the button's width; its tool bar lays it out again.
    ButInstellingen->updateGeometry();
    ZetIdleHandler([this](bool& done) { AppIdle(done); }, this);
    DonatieStart();
}

bool TFrmPersoon::Opstarten(const QString& staart)
{
    QString mapErboven;
    if (!IsOutsideProgramFiles(QCoreApplication::applicationFilePath(), mapErboven)) {
        QMessageBox::warning(nullptr, QString(), Programma::ProgramFilesMelding(mapErboven));
        QCoreApplication::quit();
        return false;
    }
    QuestionDialog();
    OpruimenOudeInstallatie();
    MaakMateriaalMap();

    const QString taal = ProgramSettings.Main.Language.toLower();
    if (!taal.isEmpty() && taal != QStringLiteral("nederlands")) {
        const QString programma =
            nsStirwenFolder::LanguageFolder() + ProgramSettings.Main.Language + QStringLiteral(".qtr");
        const QString gebruiker =
            ProgramSettings.Path.Translation.isEmpty()
                ? QString()
                : ProgramSettings.Path.Translation + ProgramSettings.Main.Language + QStringLiteral(".utr");
        // A table the reader refuses leaves the program in Dutch, and says so.
        try {
            if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->TranslateAll(programma, gebruiker);
            TranslateControls(this);
        } catch (const StwError& fout) {
            ShowError(fout.Message());
        }
    }
    MenuTaalClick();

    const StwVersion versie = StwVersion::RunningProgram();
    nsStirwen::ZetVersionCaption(Vertaal(QStringLiteral("versie")) + QLatin1Char(' ') +
                                 versie.Text(QStringLiteral("-")));
    nsStirwen::ProgramVersionNumber = versie.Number();
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->AddWindow(this, 1);
    LayoutUitInstellingen();

    const bool control = (CurrentShiftState() & ssCtrl) != 0;
    const QString pad = Programma::StartBestand(staart, control, ProgramSettings.Main.Recent);
    StartMelding::Markeer("openen");
    if (!pad.isEmpty()) OpenBestand(pad, true);
    StartMelding::Markeer("geopend");

    VerversScherm();
    ZetSchakelTeksten();
    HintsToepassen();
    resize(width() + 1, height() + 1);
    const bool versieItem = nsStirwen::IsTestBuild || nsStirwen::IsReleaseCandidate;
    ZetStand(Control(QStringLiteral("MenuVersieaanduiding")), {std::nullopt, versieItem, std::nullopt});
    m_starten = false;
    if (m_boom && m_boom->IsOpen()) {
        PageMain->setCurrentIndex(ProgramSettings.MainScreen.TabCurrent);
        HeropenZijvensters();
    }
    PluginBeheer::StartVersiecontrole(*this);
    PluginBeheer::StartScan(*this);
    setFocus();
    return true;
}

void TFrmPersoon::LayoutUitInstellingen()
{
    const auto& scherm = ProgramSettings.MainScreen;
    ZetZijpaneelBreedte(PnlLinks, scherm.PanelLeftWidth);
    Werkbalken::Plaats(*Binnen, Werkbalken::VanVenster(*Binnen), Werkbalken::UitInstellingen(scherm));
    for (const Werkbalk& w : kWerkbalken)
        ZetStand(Control(QString::fromLatin1(w.naam)), {std::nullopt, scherm.*w.zichtbaar, std::nullopt});
    m_werkbalkWachter->Bewaard();
}

void TFrmPersoon::ZetSchakelTeksten()
{
    const auto zet = [this](const char* naam, const char* tekst) {
        if (auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(naam))))
            action->setText(Vertaal(QString::fromUtf8(tekst)));
    };
    zet("mitAutoComplete", ProgramSettings.Main.NotAutoComplete ? "Automatisch aanvullen aanzetten"
                                                                : "Automatisch aanvullen uitzetten");
    zet("MitPrivacyFilter", nsStirwenSettings::PreferencesPrivacy.Active
                                ? "Algemeen privacyfilter uitzetten"
                                : "Algemeen privacyfilter aanzetten");
    zet("MitPrivacyFilterMH", nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter
                                  ? "Online privacyfilter uitzetten"
                                  : "Online privacyfilter aanzetten");
}

void TFrmPersoon::HeropenZijvensters()
{
    const auto& opener = m_diensten->OpenZijvenster;
    if (!opener) return;
    for (const int soort : Programma::HeropenSoorten(ProgramSettings))
        opener(*this, soort);
}

bool TFrmPersoon::OpenBestand(const QString& pad, bool vragen)
{
    const auto& opener = m_diensten->OpenBestand;
    if (!opener) {
        StwLog::Log(QStringLiteral("Stamboom niet geopend (openen is niet beschikbaar): ") + pad);
        return false;
    }
    return opener(*this, pad, vragen);
}

void TFrmPersoon::MaakNavigatie()
{
    MaakFamilieMenus();
    const auto verbind = [this](const char* naam, auto functie) {
        auto* action = qobject_cast<QAction*>(m_controls.value(QString::fromLatin1(naam)));
        connect(action, &QAction::triggered, this, functie);
        return action;
    };
    verbind("ActGotoReferentie", [this] {
        ButHomeOldClick();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    verbind("ActGotoVorige", [this] {
        ButPrevOudClick();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    verbind("ActGotoVolgende", [this] {
        ButNextOudClick();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    verbind("ActGotoVorigePersoon", [this] {
        GaNaarBuur(-1);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    verbind("ActGotoVolgendePersoon", [this] {
        GaNaarBuur(1);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    verbind("MenuVensterGanaarVader", [this] { ButGotoVaderClick(); });
    verbind("MenuVensterGanaarMoeder", [this] { ButGotoMoederClick(); });
    verbind("ActGotoVader", [this] { ButGotoVaderClick(); });
    verbind("ActGotoMoeder", [this] { ButGotoMoederClick(); });
    const std::pair<const char*, const char*> hints[] = {{"ButGotoVader", "Ga naar vader (F2)"},
                                                         {"ButGotoMoeder", "Ga naar moeder (F3)"},
                                                         {"ButGotoPartner", "Ga naar partner"},
                                                         {"ButGotoKind", "Ga naar kind"},
                                                         {"ButGotoGezin", "Ga naar broer/zuster"}};
    for (const auto& [naam, hint] : hints)
        qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)))
            ->setToolTip(QString::fromUtf8(hint));
    verbind("ActBestandOpen", [this] {
        BestandOpenen::MenuBestandOpenClick(*this);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    verbind("ActBestandNieuw", [this] {
        MenuBestandNieuwClick();
    })->setToolTip(QStringLiteral("Nieuwe stamboom..."));
    auto* open = new QToolButton(this);
    open->setObjectName(QStringLiteral("ButOpen"));
    open->setDefaultAction(qobject_cast<QAction*>(m_controls.value(QStringLiteral("ActBestandOpen"))));
    auto* recent = new QMenu(open);
    recent->setObjectName(QStringLiteral("PupBestandenlijst"));
    open->setMenu(recent);
    open->setPopupMode(QToolButton::MenuButtonPopup);
    connect(recent, &QMenu::aboutToShow, this,
            [this, recent] { BestandOpenen::VulRecentMenu(*this, *recent); });
    qobject_cast<QToolBar*>(m_controls.value(QStringLiteral("TBBestand")))->addWidget(open);
    m_controls.insert(open->objectName(), open);
    m_controls.insert(recent->objectName(), recent);
}

void TFrmPersoon::ZetStamboom(std::unique_ptr<Stamboom> boom)
{
    // The relatives of the old tree go before it does.
    VerwantenLijst(PERSOON_REC());
    m_persoon.reset();
    m_terug = {};
    m_vooruit = {};
    m_boom = std::move(boom);
    if (auto* kader = Kader()) kader->ZetStamboom(m_boom.get());
    // Every opened tree starts its searches from the default rule.
    if (m_boom) m_zoekRegel = StandaardZoekRegel();
    if (!m_boom) {
        m_boomTitel.clear();
        setWindowTitle(TitelZonderBoom());
    }
}

std::unique_ptr<Stamboom> TFrmPersoon::NeemStamboom()
{
    VerwantenLijst(PERSOON_REC());
    m_persoon.reset();
    m_terug = {};
    m_vooruit = {};
    if (auto* kader = Kader()) kader->ZetStamboom(nullptr);
    m_boomTitel.clear();
    setWindowTitle(TitelZonderBoom());
    return std::move(m_boom);
}

PersonenlijstKader* TFrmPersoon::Kader() const
{
    return dynamic_cast<PersonenlijstKader*>(m_kader.data());
}

QString TFrmPersoon::TitelZonderBoom()
{
    return QLatin1Char('[') + Nsprogrammasettings::ProfileName() + QStringLiteral("] ") +
           Vertaal(QStringLiteral("Geen stamboom open"));
}

QObject* TFrmPersoon::Control(const QString& naam) const
{
    if (QObject* control = m_controls.value(naam)) return control;
    // Controls of the person pages and the frames carry their names too.
    return findChild<QObject*>(naam);
}

QLabel* TFrmPersoon::StatusPaneel(int index) const
{
    return index >= 0 && index < m_status.size() ? m_status[index] : nullptr;
}

// ---- the display cycle

void TFrmPersoon::ToonPersoon(bool wisLevensloop, bool materiaal, bool zijvensters, int onlineReden)
{
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    if (m_boom && m_boom->IsOpen())
        ZetStand(Control(QStringLiteral("ActVensterMateriaal")),
                 {m_boom->AantalMateriaal() > 0, std::nullopt, std::nullopt});
    if (!m_persoon) return;
    m_persoon->Laad(wisLevensloop);
    VensterOpbouwen(wisLevensloop, materiaal, zijvensters, onlineReden);
}

void TFrmPersoon::VensterOpbouwen(bool wisLevensloop, bool materiaal, bool zijvensters, int onlineReden)
{
    if (nsStirwen::ProgramEnding || !m_persoon) return;
    const std::uint32_t nummer = m_persoon->Nummer();
    if (nsStirwen::TestMode) StwLog::Log(QStringLiteral("Venster opbouwen: start (persoon %1)").arg(nummer));
    Vullen = true;
    const auto idle = [this](bool& done) { AppIdle(done); };
    if (m_paginas) m_paginas->VeldenKoppelen(*m_persoon);
    ZetIdleHandler(idle, this);
    if (m_paginas) m_paginas->VulOverzichten(*m_persoon);
    if (m_paginas) m_paginas->RefreshInterface(wisLevensloop, materiaal, zijvensters);
    SchikIndeling();
    BladwijzerNamenVernieuwen();
    VulFamilieMenus();
    // The person pages set the caption of a shown person themselves.
    if (!m_paginas) ZetPersoonTitel();
    // The online result before the refresh, which shows the menu command by it.
    FillOnlineResults(onlineReden);
    VerversScherm();
    VulStatusbalk();
    if (m_boom && (!m_boom->PersonenlijstActief || zijvensters)) {
        std::vector<std::uint32_t> soorten = {2, 4};
        if (materiaal) soorten.push_back(19);
        for (const std::uint32_t soort : soorten)
            if (auto* volgt = dynamic_cast<ZijvensterVolgt*>(Zijvensters::Zoek(soort)))
                volgt->VolgPersoon(nummer);
        if (nsStirwenSettings::PreferencesScreenMain.ShowPersons)
            if (auto* kader = dynamic_cast<PersonenlijstKader*>(m_kader.data())) kader->Vernieuw(nummer);
    }
    // The shown person is remembered for the next opening; the person count of
    // the record is the one the last pack wrote (unsaved persons do not count).
    if (m_boom) m_boom->Eigenschappen.HuidigePersoon = nummer;
    // With the rebuild flag the relatives and the life course are collected
    // anew; last, so that the progress panel the restart shows stays.
    if (wisLevensloop) VerwantenHerstarten();
    ZetIdleHandler(idle, this);
    Vullen = false;
    if (nsStirwen::TestMode) {
        StwLog::Log(QStringLiteral("Venster opbouwen: gereed"));
        StwLog::Log(QStringLiteral("------------------------------"));
        VulDebugMemo(*this);
    }
}

Scherm::Toestand TFrmPersoon::Toestand() const
{
    Scherm::Toestand t;
    t.boom = m_boom != nullptr;
    t.open = m_boom && m_boom->IsOpen();
    t.personen = m_boom ? m_boom->Personenlijst().Count() : 0;
    t.readOnly = nsStirwen::ReadOnlyMode;
    t.wijzigingen = t.open && !t.readOnly && m_boom->HeeftWijzigingen();
    t.bladwijzerTabs = pagTabPersoon->count() > 0;
    t.referentie = t.boom && nsStamboomSettings::Settings().Reference != 0;
    t.onlineStatus = nsStirwen::OnlineState;
    t.monitorAan = nsStirwen::MyHeritageMonitorOn;
    t.onlineResultaat = m_onlineZichtbaar;
    t.testMode = nsStirwen::TestMode;
    t.toonPersonen = nsStirwenSettings::PreferencesScreenMain.ShowPersons;
    if (m_persoon) {
        Scherm::PersoonToestand p;
        m_persoon->VulToestand(p);
        // The navigation's part: the family menus and the display-order position.
        p.vaderItems = FamilieAantal(Familie::Vader);
        p.moederItems = FamilieAantal(Familie::Moeder);
        p.gezinPopupItems = FamilieAantal(Familie::Gezin);
        p.gezinMenuItems = p.gezinPopupItems;
        if (m_boom) {
            const objPersonenLijst& lijst = m_boom->Personenlijst();
            p.aantalInVolgorde = static_cast<int>(lijst.SortedCount());
            p.positie = PositieInVolgorde(lijst, m_persoon->Nummer());
        }
        BladwijzerToestand(p);
        if (m_paginas) m_paginas->VulToestand(p);
        p.nummer = m_persoon->Nummer();
        p.terugStapel = !m_terug.empty();
        p.vooruitStapel = !m_vooruit.empty();
        t.persoon = p;
    }
    return t;
}

void TFrmPersoon::PasStandenToe(const Scherm::Standen& standen)
{
    // The names the window does not hold itself (the pages' and frames'
    // controls) are looked up in one walk over its children, not in one
    // search of every child per name; a name that more than one child
    // carries is searched as Control searches it.
    QHash<QString, QPointer<QObject>> gevonden;
    QSet<QString> dubbel;
    for (const auto& [naam, stand] : standen)
        if (!m_controls.value(naam)) gevonden.insert(naam, nullptr);
    if (!gevonden.isEmpty())
        for (QObject* kind : findChildren<QObject*>()) {
            const auto it = gevonden.find(kind->objectName());
            if (it == gevonden.end()) continue;
            if (it->isNull())
                *it = kind;
            else
                dubbel.insert(it.key());
        }
    for (const auto& [naam, stand] : standen) {
        QObject* control = m_controls.value(naam);
        if (!control) control = dubbel.contains(naam) ? findChild<QObject*>(naam) : gevonden.value(naam).data();
        if (control) ZetStand(control, stand);
    }
}

void TFrmPersoon::VerversScherm()
{
    ++m_verversingen;
    // A refresh asked for by forgetting deleted persons is done by this one.
    m_verversNaVergeten = false;
    // Panel 4 of the status bar is a text panel again.
    StatusVoortgangUit();
    const Scherm::Toestand t = Toestand();
    const Scherm::Panelen panelen = Scherm::PanelenVan(t);
    PnlInvisible->setVisible(panelen.leeg);
    PnlLinks->setVisible(panelen.links);
    if (panelen.links) ZetZijpaneelBreedte(PnlLinks, ProgramSettings.MainScreen.PanelLeftWidth);
    PnlAlignRechts->setVisible(panelen.rechts);
    if (panelen.idleWeg) ClearIdleHandler(this);
    if (!m_boom) setWindowTitle(TitelZonderBoom());
    PasStandenToe(Scherm::VerversSchermStanden(t));
    // "Materiaal..." has nothing to show in a tree without material.
    if (Scherm::MetPersonen(t)) {
        const bool materiaal = t.open && m_boom->AantalMateriaal() > 0;
        for (const char* naam : {"MitMateriaal", "ActVensterMateriaal"})
            ZetStand(Control(QString::fromLatin1(naam)), {materiaal, std::nullopt, std::nullopt});
    }
    if (!Scherm::MetPersonen(t))
        for (int i = 0; i < 4; ++i)
            m_status[i]->clear();
}

void TFrmPersoon::UpdateReadOnlyControls()
{
    PasStandenToe(Scherm::PersoonStanden(Toestand()));
}

// ---- idle, hints, activation

void TFrmPersoon::AppIdle(bool& done)
{
    done = true;
    if (UpdateKlaar.exchange(false))
        if (const auto& dialoog = m_diensten->UpdateDialoog) dialoog(*this);
    if (m_boom && m_boom->IsOpen())
        if (const auto& stap = m_diensten->OnlineStap) stap(*this);
    if (nsStirwen::MyHeritageMonitorOn)
        if (const auto& vernieuw = m_diensten->MonitorVernieuwing) vernieuw(*this);
    Zweef();
}

void TFrmPersoon::Zweef()
{
    if (!m_zweef) return;
    const bool metPersonen = m_boom && m_boom->IsOpen() && m_boom->Personenlijst().Count() > 0;
    m_zweven.Pas(
        *m_zweef, metPersonen,
        [this](QPoint cursor) { return m_paginas ? m_paginas->DoelOnder(cursor) : std::nullopt; },
        [this](QPoint cursor) {
            if (m_paginas) m_paginas->ZetGridHint(cursor);
        });
}

void TFrmPersoon::VerbergZweef()
{
    if (m_zweef)
        m_zweven.Verberg(*m_zweef);
    else
        m_zweven.Reset();
}

void TFrmPersoon::DoHint(const QString& langeHint)
{
    if (!nsStirwenSettings::PreferencesScreenMain.ShowHint) return;
    if (langeHint.isEmpty() || !langeHint.at(0).isDigit()) return;
    int lengte = 0;
    while (lengte < langeHint.size() && langeHint.at(lengte).isDigit())
        ++lengte;
    m_statusBeeld = langeHint.left(lengte).toInt();
    m_status[3]->setProperty("ImageIndex", m_statusBeeld);
}

bool TFrmPersoon::eventFilter(QObject* watched, QEvent* event)
{
    if (ToetsVanVenster(watched, event)) return true;
    // The status tip of a control is the long part of its hint.
    if (event->type() == QEvent::StatusTip && watched->isWidgetType()) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        DoHint(tip);
        // A long hint that starts with digits names the interaction panel's
        // picture; the bar never shows it as text.
        if (!tip.isEmpty() && tip.at(0).isDigit()) return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const std::pair<const char*, Familie> knoppen[] = {{"ButGotoVader", Familie::Vader},
                                                           {"ButGotoMoeder", Familie::Moeder},
                                                           {"ButGotoPartner", Familie::Partner},
                                                           {"ButGotoKind", Familie::Kind},
                                                           {"ButGotoGezin", Familie::Gezin}};
        for (const auto& [naam, soort] : knoppen) {
            auto* knop = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
            if (watched != knop) continue;
            if (knop->isEnabled()) FamilieKnopIngedrukt(soort, static_cast<QMouseEvent*>(event)->button());
            return true;
        }
    }
    return StirwenForm::eventFilter(watched, event);
}

void TFrmPersoon::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    SchikIndeling();
}

namespace {

// Whether the window lies over the screen's edge in width and in height.
std::pair<bool, bool> OverDeRand(const QWidget& venster)
{
    const QScreen* scherm = venster.screen();
    if (!venster.isVisible() || !scherm) return {false, false};
    const QRect vak = venster.frameGeometry();
    const QRect ruimte = scherm->availableGeometry();
    return {vak.left() < ruimte.left() || vak.right() > ruimte.right(),
            vak.top() < ruimte.top() || vak.bottom() > ruimte.bottom()};
}

// Whether the window lies over the screen's edge in width or in height at its
// least size there (grown to it by its layout, not given a larger size).
std::pair<bool, bool> OverDeRandOpMinimum(const QWidget& venster)
{
    const auto [breed, hoog] = OverDeRand(venster);
    return {breed && venster.width() <= venster.minimumWidth(),
            hoog && venster.height() <= venster.minimumHeight()};
}

} // namespace

bool TFrmPersoon::event(QEvent* event)
{
    const bool gedaan = StirwenForm::event(event);
    // A layout that grows the window to its least size (a tree opened, the side
    // panel shown) may push it over the screen's edge: it is brought back once
    // the layout has settled, in the direction it was grown in. A larger size
    // the window is given is its own affair.
    if (event->type() != QEvent::Resize) return gedaan;
    const auto [breed0, hoog0] = OverDeRandOpMinimum(*this);
    if (breed0 || hoog0)
        QTimer::singleShot(0, this, [this, gegroeid = size(), breed0 = breed0, hoog0 = hoog0] {
            // As the window stands now: a size given meanwhile is left alone.
            // Still at the size its layout grew it to, the window is brought
            // back also when its least size has meanwhile gone down (the side
            // panel gave way, the pages scroll).
            if (size() != gegroeid) return;
            const auto [breedNu, hoogNu] = OverDeRand(*this);
            const bool breed = breed0 && breedNu;
            const bool hoog = hoog0 && hoogNu;
            if (!breed && !hoog) return;
            // The side panel gives way first, then the window is shrunk and moved.
            if (breed && PnlLinks->isVisible()) ZetZijpaneelBreedte(PnlLinks, PnlLinks->width());
            // The window's least size follows the narrower panel before it shrinks.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (layout()) layout()->activate();
            const QRect ruimte = screen()->availableGeometry();
            const QSize kader = frameGeometry().size() - size();
            const QSize minimum = minimumSize().expandedTo(minimumSizeHint());
            QSize maat = size();
            QPoint plek = frameGeometry().topLeft();
            if (breed) {
                maat.setWidth(std::max(minimum.width(), std::min(maat.width(), ruimte.width() - kader.width())));
                plek.setX(std::clamp(plek.x(), ruimte.left(),
                                     std::max(ruimte.left(), ruimte.right() + 1 - maat.width() - kader.width())));
            }
            if (hoog) {
                maat.setHeight(
                    std::max(minimum.height(), std::min(maat.height(), ruimte.height() - kader.height())));
                plek.setY(std::clamp(plek.y(), ruimte.top(),
                                     std::max(ruimte.top(), ruimte.bottom() + 1 - maat.height() - kader.height())));
            }
            if (maat != size()) resize(maat);
            if (plek != frameGeometry().topLeft()) move(plek);
        });
    return gedaan;
}

void TFrmPersoon::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    StirwenForm::keyPressEvent(event);
}

void TFrmPersoon::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}

void TFrmPersoon::FormActivate()
{
    ZetIdleHandler([this](bool& done) { AppIdle(done); }, this);
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->SelectWindow(this);
    // The navigation keys cleared when the window was left come back, except
    // in a text field, where they move the caret.
    const QWidget* veld = focusWidget();
    Sneltoetsen(*this, !qobject_cast<const QLineEdit*>(veld) && !qobject_cast<const QPlainTextEdit*>(veld));
    VerversScherm();
    LeegZoekWachtrij();
}

void TFrmPersoon::ActivateApp()
{
    LeegZoekWachtrij();
}

void TFrmPersoon::LeegZoekWachtrij()
{
    const auto& herzoek = m_diensten->Herzoeken;
    if (!m_boom || !m_boom->IsOpen() || !herzoek) return;
    // The whole list is one offer, the last page opened first.
    std::vector<std::uint32_t> personen;
    personen.reserve(m_boom->MatchPaginas.size());
    while (!m_boom->MatchPaginas.empty()) {
        personen.push_back(m_boom->MatchPaginas.top());
        m_boom->MatchPaginas.pop();
    }
    // Then the persons that other windows and workers changed meanwhile.
    for (const std::uint32_t p : GewijzigdePersonen::Neem(*m_boom))
        if (std::find(personen.begin(), personen.end(), p) == personen.end()) personen.push_back(p);
    if (personen.empty()) return;
    herzoek(*m_boom, personen);
}

void TFrmPersoon::FormDeactivate()
{
    if (m_paginas) m_paginas->VeldGewijzigd(focusWidget());
    for (const char* naam : {"ActGotoVorige", "ActGotoReferentie", "ActGotoVolgende",
                             "ToonVorigGekoppeldBestand", "ToonVolgendGekoppeldBestand"})
        if (auto* action = qobject_cast<QAction*>(Control(QString::fromLatin1(naam))))
            action->setShortcut(QKeySequence());
    ClearIdleHandler(this);
}

void TFrmPersoon::mitReadOnlyClick()
{
    // Off while the open tree runs without its lock takes the lock first; while
    // another run holds it the mode stays on (the tree tells the user).
    (void)SchakelAlleenLezen(m_boom.get(), !nsStirwen::ReadOnlyMode);
    if (auto* action = qobject_cast<QAction*>(Control(QStringLiteral("mitReadOnly"))))
        action->setChecked(nsStirwen::ReadOnlyMode);
    if (TFrmVensters* lijst = TFrmVensters::Instance()) lijst->ApplyStyleAll();
    for (QWidget* venster : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<StirwenForm*>(venster);
        if (!form || form == this) continue;
        form->ApplyReadOnly(form);
        form->ApplyEnabled();
    }
    VerversScherm();
}

void TFrmPersoon::ApplyReadOnly(QObject* /*root*/)
{
    // The person fields take their read-only state from the person pages.
    if (PnlInvisible) VerversScherm();
}
