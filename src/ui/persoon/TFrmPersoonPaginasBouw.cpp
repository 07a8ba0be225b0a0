// The building of the person pages: the top panel with the family panels,
// the pages with their panels and field controls, the grids and the popups.

#include "ui/persoon/TFrmPersoonPaginas.h"

#include "base/Translate.h"
#include "personmodel/PersonComplete.h"
#include "ui/StirwenForm.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/WindowTools.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/grid/TAdvStringGridRooster.h"
#include "ui/persoon/MateriaalPaneel.h"
#include "ui/persoon/PersoonPaginaBeschrijving.h"
#include "ui/persoon/PersoonPaginaTeksten.h"
#include "ui/persoon/PersoonPaginasDelen.h"
#include "ui/persoon/VeldOpschriften.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <tuple>
#include <utility>

namespace {

// The family panels from the top down, in the order of the least-height rule.
constexpr const char* kGezinPanelen[] = {"PnlPartner", "PnlKinderen", "PnlOuder", "PnlGezin"};

// One line edit of the top panel, written as a brace list at each call of the edit lambda in
// MaakBovenpaneel. For example {"_BIRTDATE", 0, 32} sets the property Tag to 0 and stops typing at
// 32 characters.
struct VeldDef
{
    const char* code;
    int tag;    // completion list
    int lengte; // maximum length, 0 none
};

// Calls its function when the watched widget changes size.
class BijNieuweMaat : public QObject
{
public:
    // The filter is a QObject child of ouder, so it is deleted together with it and no caller
    // keeps a pointer to it. It watches nothing by itself: the caller still has to hand it to
    // installEventFilter.
    BijNieuweMaat(QObject* ouder, std::function<void()> doe) : QObject(ouder), m_doe(std::move(doe)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt delivers Resize after the widget has taken its new geometry, so m_doe can read the
        // new size. It does run before the widget's own resize handling, because a filter sees the
        // event first.
        if (event->type() == QEvent::Resize) m_doe();
        // Returning false lets the event go on to the widget. Returning true would swallow it, and
        // the widget would miss its own resize.
        return false;
    }

private:
    std::function<void()> m_doe;
};

// A panel of the pages, registered under its name.
QFrame* Paneel(const char* naam, QWidget* ouder, QHash<QString, QObject*>& controls)
{
    // The panel goes into controls under its object name, which is how later steps find it. A
    // QHash holds one value per key, so a second control with the same name would push the first
    // out of the table; names must be unique over all pages.
    auto* p = new QFrame(ouder);
    p->setObjectName(QString::fromLatin1(naam));
    ZetVclClassName(p, QStringLiteral("TPanel"));
    controls.insert(p->objectName(), p);
    return p;
}

// The vertical splitter that fills a page: its fields above, its note below.
QSplitter* PaginaSplitter(QWidget* pagina, const char* naam, QHash<QString, QObject*>& controls)
{
    // The splitter takes the whole page through a layout without margins. Its parts can't be
    // dragged to nothing, so neither the fields nor the note can be lost from sight. The parts are
    // still to be added by the caller, the upper one first.
    auto* rand = new QVBoxLayout(pagina);
    rand->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, pagina);
    splitter->setObjectName(QString::fromLatin1(naam));
    splitter->setChildrenCollapsible(false);
    rand->addWidget(splitter);
    controls.insert(splitter->objectName(), splitter);
    return splitter;
}

// The note panel below a page's fields (the splitter's second part): its bold
// caption (the panel's name with "Kop") and the memo, named by its field code.
// The fields above get two parts of a height change, the note one.
QPlainTextEdit* NotitiePaneel(QSplitter* splitter, const char* naam, const char* code,
                              QHash<QString, QObject*>& controls)
{
    // The caller must have added the upper part to the splitter already, because position decides
    // which part is above. The memo is returned without being registered; the callers pass it to
    // Veld, which does that and also hooks up the event filter.
    QFrame* notitie = Paneel(naam, splitter, controls);
    splitter->addWidget(notitie);
    auto* rand = new QVBoxLayout(notitie);
    rand->setContentsMargins(0, 0, 0, 0);
    auto* kop = new QLabel(VeldTekst(QString::fromLatin1(code)), notitie);
    kop->setObjectName(notitie->objectName() + QStringLiteral("Kop"));
    QFont vet = kop->font();
    vet.setBold(true);
    kop->setFont(vet);
    controls.insert(kop->objectName(), kop);
    rand->addWidget(kop);
    auto* memo = new QPlainTextEdit(notitie);
    memo->setObjectName(QString::fromLatin1(code));
    rand->addWidget(memo);
    // Stretch factors go by position and need a widget at that position, so they are set here,
    // after the note has joined as part 1, and not where the splitter is made.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    return memo;
}

// The witness panel of an event page with its caption "Getuigen" (the panel's
// name with "Kop"); the page puts the witness grid in it.
QFrame* GetuigenPaneel(const char* naam, QWidget* ouder, QHash<QString, QObject*>& controls)
{
    // The layout made here is what MaakGrids later adds the witness grid to, below the caption.
    // Without a layout on this panel that step would have nothing to add to.
    QFrame* getuigen = Paneel(naam, ouder, controls);
    auto* rand = new QVBoxLayout(getuigen);
    rand->setContentsMargins(0, 0, 0, 0);
    auto* kop = new QLabel(Vertaal(QStringLiteral("Getuigen")), getuigen);
    kop->setObjectName(getuigen->objectName() + QStringLiteral("Kop"));
    controls.insert(kop->objectName(), kop);
    rand->addWidget(kop);
    return getuigen;
}

} // namespace

// ---- the top panel and the pages

void TFrmPersoonPaginas::Veld(QObject* control)
{
    // Enters a control in m_controls and hooks it up by its name, so the object name must be set
    // before the call. A name with a leading underscore marks a field: "_SURN" gets this object's
    // event filter, while "LblNaam" is only registered. A line edit among the fields also has its
    // text changes followed.
    m_controls.insert(control->objectName(), control);
    if (!control->objectName().startsWith(QLatin1Char('_'))) return;
    control->installEventFilter(this);
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        const QString code = e->objectName();
        // The twin is looked up by code at each change, so a field without one costs only the
        // lookup. textChanged also fires when code sets the text, not just when the user types, so
        // Tweelingwijziging must expect both.
        connect(e, &QLineEdit::textChanged, this, [this, code](const QString& tekst) {
            if (!Tweeling(code).isEmpty()) Tweelingwijziging(code, tekst);
        });
    }
}

// Builds the top panel with the person's main fields and, under it, the stack of family panels. It
// must run before MaakGrids and MaakPopups, which look up PnlOuder, PnlPartner, PnlKinderen,
// PnlGezin and their captions in m_controls and use them without a check.
void TFrmPersoonPaginas::MaakBovenpaneel(QWidget* boven)
{
    auto* paneel = new QFrame(boven);
    paneel->setObjectName(QStringLiteral("PnlBoven"));
    m_controls.insert(paneel->objectName(), paneel);
    // The controls are placed by hand for the font size and the panel's width
    // (BovenpaneelIndeling); the panel's height follows the lines shown.
    paneel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Creates a field directly on the panel without a layout, since BovenpaneelIndeling places it.
    // A length of 0 leaves Qt's own maximum in force; setMaxLength(0) would make the field refuse
    // all text. Veld comes last because it reads the object name.
    const auto edit = [&](const VeldDef& d) {
        auto* e = new QLineEdit(paneel);
        e->setObjectName(QString::fromLatin1(d.code));
        e->setProperty("Tag", d.tag);
        if (d.lengte > 0) e->setMaxLength(d.lengte);
        Veld(e);
        return e;
    };
    // Captions pass through Veld too, so the ones named like a field, "_SEX" and "_AGE", get the
    // event filter here. The "Lbl" ones and imgGeslacht are only registered and receive it near
    // the end of this method.
    const auto label = [&](const char* naam, const char* tekst) {
        auto* l = new QLabel(Vertaal(QString::fromUtf8(tekst)), paneel);
        l->setObjectName(QString::fromLatin1(naam));
        Veld(l);
        return l;
    };
    label("LblCode", "Code");
    edit({"_CODE", 10, 0});
    label("_SEX", "M/V")->setToolTip(Vertaal(QStringLiteral("Geslacht (Klik om te wijzigen)")));
    label("imgGeslacht", "");
    label("_AGE", "");
    // Surname and prefix on the "Naam" line, first names and call name below
    // them, each box showing what it holds while empty.
    label("LblNaam", "Naam");
    edit({"_SURN", 1, 0});
    edit({"_NAMEPREF", 2, 0});
    edit({"_NAMEFIRS", 3, 0});
    edit({"_NAMENICK", 3, 0});
    for (const char* code : {"_SURN", "_NAMEPREF", "_NAMEFIRS", "_NAMENICK"})
        qobject_cast<QLineEdit*>(m_controls.value(QString::fromLatin1(code)))
            ->setPlaceholderText(VeldTekst(QString::fromLatin1(code)));
    // One row for each event: caption name, caption text, date field, name of the place caption,
    // place field and the word between them. The first row gives "Geb", a date field _BIRTDATE of
    // at most 32 characters, "te", and _BIRTPLAC with Tag 4 and no limit.
    const std::array<std::array<const char*, 6>, 4> regels = {{
        {"LblGeb", "Geb", "_BIRTDATE", "LblGebTe", "_BIRTPLAC", "te"},
        {"LblGed", "Ged", "_BAPTDATE", "LblGedTe", "_BAPTPLAC", "te"},
        {"LblOvl", "Ovl", "_DEATDATE", "LblOvlTe", "_DEATPLAC", "te"},
        {"LblBgr", "Bgr", "_BURIDATE", "LblBgrTe", "_BURIPLAC", "te"},
    }};
    for (const auto& r : regels) {
        label(r[0], r[1]);
        edit({r[2], 0, 32});
        label(r[3], r[5]);
        edit({r[4], 4, 0});
    }
    // The filter is installed after the fields of the panel have been made, so a resize that
    // reaches BovenpaneelIndeling finds them in m_controls.
    paneel->installEventFilter(new BijNieuweMaat(paneel, [this] { BovenpaneelIndeling(); }));
    // The family panels, stacked from the top: partners, children, parents and
    // the family. Each keeps a least height of its own (GezinResize), so the
    // splitter lets them be dragged smaller and the rule puts them back.
    auto* familiePaneel = new QFrame(boven);
    familiePaneel->setObjectName(QStringLiteral("PnlFamilie"));
    familiePaneel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_controls.insert(familiePaneel->objectName(), familiePaneel);
    auto* familie = new QVBoxLayout(familiePaneel);
    familie->setContentsMargins(0, 0, 0, 0);
    auto* stapel = new QSplitter(Qt::Vertical, familiePaneel);
    stapel->setObjectName(QStringLiteral("splitGezin"));
    stapel->setChildrenCollapsible(false);
    familie->addWidget(stapel);
    m_controls.insert(stapel->objectName(), stapel);
    // Each family panel has its caption on top and leaves the space below it to the grid that
    // MaakGrids adds to the same layout. The caption is registered as the panel's name plus "Kop",
    // for example PnlOuderKop, the name MaakPopups uses to put its event filter on it.
    for (const char* naam : kGezinPanelen) {
        auto* p = new QFrame(stapel);
        p->setObjectName(QString::fromLatin1(naam));
        new QVBoxLayout(p);
        p->layout()->setContentsMargins(0, 0, 0, 0);
        auto* kop = new QLabel(p);
        kop->setObjectName(QString::fromLatin1(naam) + QStringLiteral("Kop"));
        kop->setTextFormat(Qt::RichText);
        p->layout()->addWidget(kop);
        // A minimum of 1 and not 0: QSplitter takes an explicit minimum above zero in place of the
        // one the layout asks for. With 0 it would fall back on the layout's minimum and hold the
        // panel at the height of its caption and grid.
        p->setMinimumHeight(1);
        stapel->addWidget(p);
        m_controls.insert(p->objectName(), p);
        m_controls.insert(kop->objectName(), kop);
        // A change of a panel's height is looked at once all four have their
        // new heights (a splitter move changes two, a resize all four).
        p->installEventFilter(new BijNieuweMaat(p, [this] { GezinResizeLater(); }));
    }
    // The labels answer double clicks and open popups.
    for (const char* naam : {"LblCode", "LblNaam", "LblGeb", "LblGed", "LblOvl", "LblBgr", "LblGebTe",
                             "LblGedTe", "LblOvlTe", "LblBgrTe", "imgGeslacht"})
        m_controls.value(QString::fromLatin1(naam))->installEventFilter(this);
    // With a vertical box layout in boven the two panels go to its top, ahead of anything already
    // there. Otherwise they become children of this object and no layout manages them.
    if (auto* lijn = qobject_cast<QVBoxLayout*>(boven->layout())) {
        lijn->insertWidget(0, paneel);
        lijn->insertWidget(1, familiePaneel);
    } else {
        paneel->setParent(this);
        familiePaneel->setParent(this);
    }
}

// Builds the pages from a table and puts them at the front of tabs. Each page takes one of three
// ways: its own builder, a description for MaakVeldenPagina, or a plain scrolling column of
// panels. The panels registered here must exist before MaakGrids runs, since that method looks
// them up by name.
void TFrmPersoonPaginas::MaakPaginas(QTabWidget* tabs)
{
    // Describes one page. If velden is set, indelen must be set as well, because MaakVeldenPagina
    // calls it without a check. If both maak and velden are null, the page is made of the names in
    // panelen; in the other cases panelen is not read.
    struct Pagina
    {
        const char* naam;
        const char* titel;
        std::vector<const char*> panelen;
        // The pages laid out by hand: the person page by its panels
        // (VerversTabPersoon), birth, relation, death and miscellaneous by
        // their layouts in PersoonIndeling and RelatieTabIndeling, the
        // relatives with the relationship line of the selected one below.
        void (TFrmPersoonPaginas::*maak)(QWidget*) = nullptr;
        // A page of fields over a note: its description and the rule that places its fields.
        const PersoonPaginaBeschrijving::VeldenPagina* velden = nullptr;
        void (TFrmPersoonPaginas::*indelen)() = nullptr;
    };
    // The other pages hold the panels their grids go into ("Feiten", "Groepen").
    const std::vector<Pagina> paginas = {
        {"TabPersoon", "Persoon", {}, &TFrmPersoonPaginas::MaakPersoonPagina},
        {"TabPersGeboorte", "Geboorte", {}, nullptr, &PersoonPaginaBeschrijving::Geboorte(),
         &TFrmPersoonPaginas::GeboorteIndeling},
        {"TabPersHuwelijk", "Huwelijk", {}, nullptr, &PersoonPaginaBeschrijving::Relatie(),
         &TFrmPersoonPaginas::RelatieTabIndeling},
        {"TabPersOverlijden", "Overlijden", {}, nullptr, &PersoonPaginaBeschrijving::Overlijden(),
         &TFrmPersoonPaginas::OverlijdenIndeling},
        {"TabFeiten", "Feiten", {"pnlFeitFeit", "pnlFeitGetuige"}},
        {"TabVerwanten", "Verwanten", {}, &TFrmPersoonPaginas::MaakVerwantenPagina},
        {"TabGroepen", "Groepen", {"pnlGroep", "pnlGroepPersonen"}},
        {"TabDiversen", "Diversen", {}, &TFrmPersoonPaginas::MaakDiversenPagina},
    };
    // Counts the insert position, so the pages stand in table order before any tabs that were
    // already there. With the eight rows above, TabPersoon gets position 0 and TabDiversen
    // position 7.
    int plek = 0;
    for (const Pagina& p : paginas) {
        // The page starts without a parent; insertTab gives it to the tab widget, which owns it
        // from then on. It is registered before its contents are built.
        auto* pagina = new QWidget;
        pagina->setObjectName(QString::fromLatin1(p.naam));
        ZetVclClassName(pagina, QStringLiteral("TTabSheet"));
        m_controls.insert(pagina->objectName(), pagina);
        if (p.maak || p.velden) {
            // velden goes before maak, so a row that had both would be built from its description.
            // The continue below skips the scrolling column, which would otherwise put a second
            // layout on the page.
            if (p.velden)
                MaakVeldenPagina(pagina, *p.velden, p.indelen);
            else
                (this->*p.maak)(pagina);
            tabs->insertTab(plek++, pagina, Vertaal(QString::fromLatin1(p.titel)));
            continue;
        }
        // The page scrolls when the window is lower than its fields.
        auto* rol = new VerticalScrollArea(pagina);
        rol->setObjectName(pagina->objectName() + QStringLiteral("Rol"));
        auto* inhoud = new QWidget;
        rol->setWidget(inhoud);
        auto* rand = new QVBoxLayout(pagina);
        rand->setContentsMargins(0, 0, 0, 0);
        rand->addWidget(rol);
        auto* vorm = new QFormLayout(inhoud);
        for (const char* naam : p.panelen) {
            // The panel starts as a child of the page, and addRow moves it into the scrolled
            // contents. Its own layout is needed because MaakGrids adds the grid through
            // paneel->layout().
            auto* paneel = new QFrame(pagina);
            paneel->setObjectName(QString::fromLatin1(naam));
            new QVBoxLayout(paneel);
            paneel->layout()->setContentsMargins(0, 0, 0, 0);
            m_controls.insert(paneel->objectName(), paneel);
            vorm->addRow(paneel);
        }
        tabs->insertTab(plek++, pagina, Vertaal(QString::fromLatin1(p.titel)));
    }
    // Inserting pages before existing tabs leaves the tab that was current selected, so the first
    // page is chosen explicitly.
    tabs->setCurrentIndex(0);
}
// ---- the relatives page

void TFrmPersoonPaginas::MaakVerwantenPagina(QWidget* pagina)
{
    // The page is one vertical splitter: the list of relatives above, and below it the
    // relationship line as two grids side by side. The grids themselves come from MaakGrids, which
    // finds Panel3, PnlVerwantschapLeft and PnlVerwantschapRight by name.
    auto* rand = new QVBoxLayout(pagina);
    rand->setContentsMargins(0, 0, 0, 0);
    QFrame* tab = Paneel("PnlTabVerwantschap", pagina, m_controls);
    rand->addWidget(tab);
    auto* tabRand = new QVBoxLayout(tab);
    tabRand->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, tab);
    splitter->setObjectName(QStringLiteral("splitVerwantschapslijn"));
    splitter->setChildrenCollapsible(false);
    tabRand->addWidget(splitter);
    m_controls.insert(splitter->objectName(), splitter);
    // A panel with its caption (a plain-text label named after it with "Kop").
    const auto metKop = [this](const char* naam, const char* kop, QWidget* ouder) {
        QFrame* p = Paneel(naam, ouder, m_controls);
        auto* lijn = new QVBoxLayout(p);
        lijn->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(Vertaal(QString::fromLatin1(kop)), p);
        label->setObjectName(QString::fromLatin1(naam) + QStringLiteral("Kop"));
        label->setTextFormat(Qt::PlainText);
        m_controls.insert(label->objectName(), label);
        lijn->addWidget(label);
        return p;
    };
    // An empty panel with a layout ready for one grid. It has no caption, so the grid fills it to
    // the edges.
    const auto gridPaneel = [this](const char* naam, QWidget* ouder) {
        QFrame* p = Paneel(naam, ouder, m_controls);
        auto* lijn = new QVBoxLayout(p);
        lijn->setContentsMargins(0, 0, 0, 0);
        return p;
    };
    QFrame* boven = metKop("PnlVerwantschap", "Verwanten", splitter);
    boven->layout()->addWidget(gridPaneel("Panel3", boven));
    splitter->addWidget(boven);
    QFrame* lijn = metKop("PnlVerwantschapslijn", "Verwantschapslijn", splitter);
    auto* naast = new QSplitter(Qt::Horizontal, lijn);
    naast->setObjectName(QStringLiteral("SplitVerwantschap"));
    naast->setChildrenCollapsible(false);
    m_controls.insert(naast->objectName(), naast);
    // The order of these two calls puts the left grid's panel on the left; the splitter goes by
    // the order of adding and not by the names.
    naast->addWidget(gridPaneel("PnlVerwantschapLeft", naast));
    naast->addWidget(gridPaneel("PnlVerwantschapRight", naast));
    lijn->layout()->addWidget(naast);
    splitter->addWidget(lijn);
    // Connected after both parts are in, so SplitVerwantschapMoved can count on two sizes in this
    // splitter.
    connect(naast, &QSplitter::splitterMoved, this, [this] { SplitVerwantschapMoved(); });
}
// ---- the pages of fields over a note: "Geboorte", "Huwelijk", "Overlijden"

void TFrmPersoonPaginas::MaakVeldenPagina(QWidget* pagina, const PersoonPaginaBeschrijving::VeldenPagina& p,
                                          void (TFrmPersoonPaginas::*indelen)())
{
    // Builds the page from the top down: splitter, scrolled field panel, parts, optional book with
    // sub-pages, witness panel and note. The fields have no layout of their own; the given rule
    // places them, once at the end and again at each resize of the panel.
    QSplitter* splitter = PaginaSplitter(pagina, p.splitter, m_controls);
    // The fields scroll when the page is lower than they need (a large font on
    // a low screen); the panel is as wide as its lines.
    auto* rol = new VerticalScrollArea(splitter);
    rol->setObjectName(QString::fromLatin1(p.boven) + QStringLiteral("Rol"));
    // Made without a parent because setWidget of the scroll area takes the panel over and owns it.
    // The scroll area, not the panel, is the upper part of the splitter.
    QFrame* boven = Paneel(p.boven, nullptr, m_controls);
    rol->setWidget(boven);
    splitter->addWidget(rol);
    boven->installEventFilter(new BijNieuweMaat(boven, [this, indelen] { (this->*indelen)(); }));
    MaakOnderdelen(boven, p.onderdelen);
    if (p.boek) {
        // MaakSubPaginas sets m_pageHuwelijk, so it has to come before the search through its
        // children. The filter goes on frames that are not labels, since QLabel is itself a
        // QFrame, and on the sub-pages, recognised by the QStackedWidget that QTabWidget keeps its
        // pages in.
        MaakSubPaginas(boven, p);
        // The lines of a sub-page follow its width, which its book gives it.
        for (QWidget* ouder : m_pageHuwelijk->findChildren<QWidget*>())
            if ((qobject_cast<QFrame*>(ouder) && !qobject_cast<QLabel*>(ouder)) ||
                ouder->parentWidget()->inherits("QStackedWidget"))
                ouder->installEventFilter(new BijNieuweMaat(ouder, [this, indelen] { (this->*indelen)(); }));
    }
    GetuigenPaneel(p.getuigen, boven, m_controls);
    // The note is added after the scroll area so that it becomes the lower part. The layout rule
    // runs last, when all the controls it may look up are registered.
    Veld(NotitiePaneel(splitter, p.notitie, p.notitieCode, m_controls));
    (this->*indelen)();
}

// Turns a list of parts into controls, in list order. The order has meaning: a Paneel entry opens
// a panel, and the entries after it go into that panel until the next Paneel. Panels are always
// made on ouder, so they stand beside each other and are never nested; entries before the first
// one land on ouder itself.
void TFrmPersoonPaginas::MaakOnderdelen(QWidget* ouder, const std::vector<PersoonPaginaBeschrijving::Onderdeel>& lijst)
{
    using PersoonPaginaBeschrijving::Soort;
    QWidget* in = ouder;
    for (const PersoonPaginaBeschrijving::Onderdeel& o : lijst) {
        // Stays null for panels, fields, check boxes and radio buttons. Only Kop and Beeld set it,
        // so hint and klik work for those two kinds and have no effect on the others.
        QLabel* label = nullptr;
        switch (o.soort) {
        case Soort::Paneel:
            in = Paneel(o.naam, ouder, m_controls);
            break;
        case Soort::Kop: {
            // A heading uses its own text if it has one, translated; without it the text comes
            // from the group of the field code. An entry without tekst must therefore have a code.
            label = PaginaLabel(o.naam, o.tekst ? Vertaal(QString::fromUtf8(o.tekst)) : VeldGroep(QString::fromLatin1(o.code)),
                                in);
            QFont vet = label->font();
            vet.setBold(true);
            label->setFont(vet);
            break;
        }
        case Soort::Veld:
            // A field gets two controls, a caption and an edit. The caption text is looked up
            // under opschrift when that is given, so a field can carry the caption of another code
            // while its edit keeps its own.
            PaginaLabel(o.naam, VeldTekst(QString::fromLatin1(o.opschrift ? o.opschrift : o.code)), in);
            PaginaEdit(o.code, o.tag, o.lengte, in);
            break;
        case Soort::Vinkje: {
            auto* vinkje = new QCheckBox(VeldTekst(QString::fromLatin1(o.code)), in);
            vinkje->setObjectName(QString::fromLatin1(o.code));
            Veld(vinkje);
            break;
        }
        case Soort::Rondje:
            PaginaRondje(o.code, in);
            break;
        case Soort::Beeld:
            label = PaginaLabel(o.naam, QString(), in);
            break;
        }
        if (!label) continue;
        if (o.hint) label->setToolTip(Vertaal(QString::fromUtf8(o.hint)));
        if (o.klik) label->installEventFilter(this);
    }
}

void TFrmPersoonPaginas::MaakSubPaginas(QWidget* boven, const PersoonPaginaBeschrijving::VeldenPagina& p)
{
    // Makes the book of sub-pages, each filled by MaakOnderdelen from its own list. The tabs
    // follow the order of p.subPaginas.
    auto* boek = new QTabWidget(boven);
    boek->setObjectName(QString::fromLatin1(p.boek));
    m_controls.insert(boek->objectName(), boek);
    // Kept in a member because MaakVeldenPagina searches its children as soon as this method
    // returns.
    m_pageHuwelijk = boek;
    for (const PersoonPaginaBeschrijving::SubPagina& sub : p.subPaginas) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(sub.naam));
        ZetVclClassName(w, QStringLiteral("TTabSheet"));
        m_controls.insert(w->objectName(), w);
        boek->addTab(w, Vertaal(QString::fromUtf8(sub.titel)));
        MaakOnderdelen(w, sub.onderdelen);
    }
    // Connected only after the sub-pages are in: QTabWidget reports a change of current page when
    // it gets its first tab, and PageHuwelijkChange would then run on a book that is half built.
    connect(boek, &QTabWidget::currentChanged, this, [this](int index) { PageHuwelijkChange(index); });
}

// Makes a radio button that stores its flag as soon as it is clicked. It is registered directly in
// m_controls and not through Veld, and it gets the event filter whatever its name is.
QRadioButton* TFrmPersoonPaginas::PaginaRondje(const char* code, QWidget* ouder)
{
    auto* knop = new QRadioButton(VeldTekst(QString::fromLatin1(code)), ouder);
    knop->setObjectName(QString::fromLatin1(code));
    // The divorce kinds commit on their own click handler.
    m_controls.insert(knop->objectName(), knop);
    knop->installEventFilter(this);
    connect(knop, &QRadioButton::clicked, this, [this, knop] {
        // The mouse release that made the click follows it, as its own
        // handler runs after the click.
        const bool muis = m_losgelaten == knop;
        m_losgelaten = nullptr;
        // While the window is being built, or when MagBewaren() says no, nothing is stored. The
        // test on VensterInOpbouw comes first, so MagBewaren() isn't called at all during the
        // build.
        if (!VensterInOpbouw && MagBewaren()) {
            PersonComplete* persoon = Persoon();
            // The person's data decides the final state: SetFlagProperty returns the stand of the
            // flag, which may differ from what was asked, and the button then shows that stand.
            // The blocker keeps this correction from sending signals of its own.
            const bool stand = persoon->SetFlagProperty(knop->objectName(), knop->isChecked());
            const QSignalBlocker stil(knop);
            knop->setChecked(stand);
            if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, 1);
        }
        // Runs even if nothing was stored, but only for a mouse click, and after the new state has
        // been set and shown.
        if (muis) DivMouseUp(knop, m_losShift);
    });
    return knop;
}

// A caption for the pages. Unlike Veld, this installs no event filter, also not for a name with an
// underscore; MaakOnderdelen does so itself for the labels with klik set.
QLabel* TFrmPersoonPaginas::PaginaLabel(const char* naam, const QString& tekst, QWidget* ouder)
{
    auto* l = new QLabel(tekst, ouder);
    l->setObjectName(QString::fromLatin1(naam));
    m_controls.insert(l->objectName(), l);
    return l;
}

// The counterpart of the edit lambda in MaakBovenpaneel, with the field's text as its tooltip. As
// there, a length of 0 means that no maximum is set, and Veld has to come after the object name.
QLineEdit* TFrmPersoonPaginas::PaginaEdit(const char* code, int tag, int lengte, QWidget* ouder)
{
    auto* e = new QLineEdit(ouder);
    e->setObjectName(QString::fromLatin1(code));
    e->setProperty("Tag", tag);
    if (lengte > 0) e->setMaxLength(lengte);
    e->setToolTip(VeldTekst(e->objectName()));
    Veld(e);
    return e;
}
// ---- the page "Diversen"

void TFrmPersoonPaginas::MaakDiversenPagina(QWidget* tab)
{
    // The groups scroll when the page is lower than they need.
    auto* rand = new QVBoxLayout(tab);
    rand->setContentsMargins(0, 0, 0, 0);
    auto* rol = new VerticalScrollArea(tab);
    rol->setObjectName(QStringLiteral("TabDiversenRol"));
    rand->addWidget(rol);
    // Made without a parent, as setWidget hands it to the scroll area. The groups on it have no
    // layout; DiversenIndeling places them each time the panel changes size.
    QFrame* pagina = Paneel("pnlDiversen", nullptr, m_controls);
    rol->setWidget(pagina);
    pagina->installEventFilter(new BijNieuweMaat(pagina, [this] { DiversenIndeling(); }));
    // A framed group with its heading (bold) as its first row.
    const auto kader = [this, pagina](const char* naam, const char* kop, const char* code) {
        QFrame* k = Paneel(naam, pagina, m_controls);
        k->setFrameShape(QFrame::StyledPanel);
        k->setFrameShadow(QFrame::Sunken);
        auto* titel = new QLabel(VeldGroep(QString::fromLatin1(code)), k);
        titel->setObjectName(QString::fromLatin1(kop));
        QFont vet = titel->font();
        vet.setBold(true);
        titel->setFont(vet);
        m_controls.insert(titel->objectName(), titel);
        return k;
    };
    // A check box that goes to CheckClick when clicked. The clicked signal is used and not
    // toggled, so filling the page with setChecked doesn't set off that handler.
    const auto box = [this](const char* code, QWidget* ouder) {
        auto* b = new QCheckBox(VeldTekst(QString::fromLatin1(code)), ouder);
        b->setObjectName(QString::fromLatin1(code));
        connect(b, &QCheckBox::clicked, this, [this, b] { CheckClick(b); });
        Veld(b);
        return b;
    };
    // The free text that belongs to a check box; each is named as its box with "CAT" added, so
    // "_INQUVAR1" goes with "_INQUVAR1CAT". All three share Tag 7.
    const auto omschrijving = [this](const char* code, QWidget* ouder) {
        auto* e = new QLineEdit(ouder);
        e->setObjectName(QString::fromLatin1(code));
        e->setProperty("Tag", 7);
        e->setToolTip(Vertaal(QStringLiteral("Omschrijving")));
        Veld(e);
    };
    QFrame* uitzoeken = kader("pnlUitzoeken", "LblUitzoeken", "_INQUBIRT");
    for (const char* code : {"_INQUBIRT", "_INQUCHIL", "_INQURELA", "_INQUDEAT"}) box(code, uitzoeken);
    box("_INQUVAR1", uitzoeken);
    omschrijving("_INQUVAR1CAT", uitzoeken);
    box("_INQUVAR2", uitzoeken);
    omschrijving("_INQUVAR2CAT", uitzoeken);
    box("_INQUVAR3", uitzoeken);
    omschrijving("_INQUVAR3CAT", uitzoeken);

    QFrame* presentatie = kader("pnlPresentatie", "LblPresentatie", "_PERSBOLD");
    for (const char* code : {"_PERSBOLD", "_PERSITAL", "_PERSUNDE", "_PERSCOLO"}) box(code, presentatie);
    // The box for the person's own colour stands before the button that chooses it.
    auto* kleur = new QPushButton(Vertaal(QStringLiteral("Kleur")), presentatie);
    kleur->setObjectName(QStringLiteral("ButKleur"));
    kleur->setToolTip(Vertaal(QStringLiteral("Kleur van de persoon (Shift+klik voor standaardkleur)")));
    m_controls.insert(kleur->objectName(), kleur);
    // The Shift key is read at the moment of the click, because the clicked signal doesn't carry
    // the keyboard state.
    connect(kleur, &QPushButton::clicked, this,
            [this] { ButKleurClick(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    // The person as the lists show him (DiversenMarkeringen of the main window).
    auto* voorbeeld = new QLabel(Vertaal(QStringLiteral("Voorbeeld")), presentatie);
    voorbeeld->setObjectName(QStringLiteral("LblVoorbeeld"));
    voorbeeld->setTextFormat(Qt::PlainText);
    m_controls.insert(voorbeeld->objectName(), voorbeeld);

    QFrame* controle = kader("pnlControle", "LblControle", "_EXCLVERI");
    box("_EXCLVERI", controle);

    QFrame* privacy = kader("pnlPrivacy", "LblPrivacy", "_PRIV");
    // Registered directly and not through Veld, so in spite of its underscore this label gets no
    // event filter. Plain text format shows its contents literally, also where they contain
    // characters that look like markup.
    auto* reden = new QLabel(privacy);
    reden->setObjectName(QStringLiteral("_PRIVREAS"));
    reden->setTextFormat(Qt::PlainText);
    m_controls.insert(reden->objectName(), reden);
    box("_PRIV", privacy);
    box("_PERMCHCK", privacy);
    auto* notitieLabel = new QLabel(VeldTekst(QStringLiteral("_PERMNOTE")), privacy);
    notitieLabel->setObjectName(QStringLiteral("LblPermNotitie"));
    m_controls.insert(notitieLabel->objectName(), notitieLabel);
    auto* notitie = new QPlainTextEdit(privacy);
    notitie->setObjectName(QStringLiteral("_PERMNOTE"));
    Veld(notitie);
    // First placing of the groups, after all of them exist. From then on the filter on the panel
    // repeats it at each resize.
    DiversenIndeling();
}
// ---- the person page

void TFrmPersoonPaginas::MaakPersoonPagina(QWidget* pagina)
{
    // spliPersoonBottom: the upper area over the note panel.
    QSplitter* splitter = PaginaSplitter(pagina, "spliPersoonBottom", m_controls);
    QFrame* boven = Paneel("pnlChronologieEnMateriaal", splitter, m_controls);
    splitter->addWidget(boven);
    auto* rij = new QHBoxLayout(boven);
    rij->setContentsMargins(0, 0, 0, 0);
    auto* naast = new QSplitter(Qt::Horizontal, boven);
    naast->setObjectName(QStringLiteral("SplitterChronologieEnMateriaal"));
    naast->setChildrenCollapsible(false);
    m_controls.insert(naast->objectName(), naast);
    rij->addWidget(naast);
    QFrame* chronologie = Paneel("pnlChronologie", naast, m_controls);
    // The layout is for GrdLevensloop, which MaakGrids adds to this panel.
    new QVBoxLayout(chronologie);
    chronologie->layout()->setContentsMargins(0, 0, 0, 0);
    chronologie->setToolTip(Vertaal(QStringLiteral("Leeftijdoverzicht")));
    naast->addWidget(chronologie);
    // The title memo and the check box are made and registered here but handed to the material
    // panel, which works with them. They have to exist before its constructor is called.
    auto* titel = new QPlainTextEdit(pagina);
    titel->setObjectName(QStringLiteral("_PHOTTITL"));
    Veld(titel);
    auto* publiceer = new QCheckBox(VeldTekst(QStringLiteral("_PHOTPRIV")), pagina);
    publiceer->setObjectName(QStringLiteral("_PHOTPRIV"));
    Veld(publiceer);
    connect(publiceer, &QCheckBox::clicked, this, [this, publiceer] { CheckClick(publiceer); });
    m_materiaal = new MateriaalPaneel(naast, titel, publiceer);
    m_controls.insert(m_materiaal->objectName(), m_materiaal);
    // The material panel builds its own controls; this copies them into m_controls so that they
    // can be found by name like the rest. A name the panel doesn't know gives null and is skipped.
    for (const char* naam : {"PnlFoto", "Foto", "StaticTextMelding", "Splitter1", "PnlKnoppen", "ButFotoStart",
                             "ButFotoPrev", "ButMediaPlay", "ButFotoNext", "ButFotoEnd", "TrackBarFoto",
                             "LblMateriaal", "imgKoppelingen", "imgKoppelingenDisabled", "LblAantalKoppelingen",
                             "PupFoto", "MitMatToevoegen", "MitMatVerwijderen", "MitMatVooraan", "MitMatNaarvoren",
                             "MitMatNaarachteren", "MitMatAchteraan"})
        if (QObject* o = m_materiaal->Control(QString::fromLatin1(naam))) m_controls.insert(o->objectName(), o);
    naast->addWidget(m_materiaal);
    Veld(NotitiePaneel(splitter, "pnlPersoonBottom", "_NOTE", m_controls));
}
// ---- the grids

void TFrmPersoonPaginas::MaakGrids()
{
    // One grid: its name, the panel that receives it, the number of columns, whether it has a
    // heading row, and its hint. A hint that starts with "|" is used as it stands; any other
    // non-empty hint is a text still to be translated.
    struct GridDef
    {
        const char* naam;
        const char* paneel;
        int kolommen;
        bool kop;
        const char* hint;
    };
    // The table relies on the panels of MaakBovenpaneel and MaakPaginas being registered. The
    // panel found for a row is used without a check, so a name that isn't in m_controls would make
    // this method crash.
    static const std::array<GridDef, 15> kGrids = {{
        {"GrdOuder", "PnlOuder", 3, false, ""},
        {"GrdPartner", "PnlPartner", 3, false, ""},
        {"GrdKind", "PnlKinderen", 3, false, ""},
        {"GrdGezin", "PnlGezin", 3, false, "|2"},
        {"GrdLevensloop", "pnlChronologie", 2, true, "|2"},
        {"GrdGetuigen", "pnlGeboorteGetuigen", 1, false,
         "Gebruik rechter muisknop voor het (ont)koppelen van getuige"},
        {"GrdHuwGetuigen", "pnlHuwelijkGetuigen", 1, false,
         "Gebruik rechter muisknop voor het (ont)koppelen van getuige"},
        {"GrdOvlGetuigen", "pnlOverlijdenGetuigen", 1, false,
         "Gebruik rechter muisknop voor het (ont)koppelen van getuige"},
        {"GrdWasGetuige", "pnlFeitGetuige", 1, false, "|2"},
        {"GrdFeit", "pnlFeitFeit", 5, true,
         "Gebruik rechter muisknop voor toevoegen, wijzigen of verwijderen van feit"},
        {"GrdVerwanten", "Panel3", 2, true, "|2"},
        {"GrdVerwantenLeft", "PnlVerwantschapLeft", 2, true, "|2"},
        {"GrdVerwantenRight", "PnlVerwantschapRight", 2, true, "|2"},
        {"GrdGroep", "pnlGroep", 1, false, "Gebruik rechter muisknop voor groepopties"},
        {"GrdGroepPersonen", "pnlGroepPersonen", 1, false, "|2"},
    }};
    const auto hintNummer = [](const QString& naam) -> QString {
        if (naam == QLatin1String("GrdFeit")) return QStringLiteral("|4");
        if (naam == QLatin1String("GrdGroep")) return QStringLiteral("|7");
        return QStringLiteral("|3");
    };
    for (const GridDef& d : kGrids) {
        auto* paneel = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(d.paneel)));
        auto* grid = new TAdvStringGrid(paneel);
        const QString naam = QString::fromLatin1(d.naam);
        grid->setObjectName(naam);
        grid->ZetColCount(d.kolommen);
        // A grid with a heading starts with two rows, the heading and one empty row below it; the
        // others start with one.
        grid->ZetRowCount(d.kop ? 2 : 1);
        grid->ZetDefaultRowHeight(16);
        grid->AnchorHint = false;
        grid->ZetGridImages(SymboolPlaatjes::Roosterplaatjes());
        TAdvStringGridRooster(*grid, d.kop);
        QString hint = QString::fromLatin1(d.hint);
        // The number is added after translation, so the text is looked up without it. GrdFeit ends
        // in "|4", GrdGroep in "|7" and the other translated ones, such as GrdGetuigen, in "|3";
        // "|2" is passed on unchanged and an empty hint stays empty.
        if (!hint.isEmpty() && !hint.startsWith(QLatin1Char('|'))) hint = Vertaal(hint) + hintNummer(naam);
        grid->ZetHint(hint);
        paneel->layout()->addWidget(grid);
        m_controls.insert(naam, grid);
        // The three anchor handlers look at the window's callback when the event happens, not now,
        // so AnkerKlik, AnkerIn and AnkerUit may be set after the grids are made. Without a
        // callback the event does nothing. What AnkerKlik leaves in standaard is not used here.
        grid->OnAnchorClick = [this](int, int, const QString& anker) {
            bool standaard = true;
            if (AnkerKlik) AnkerKlik(anker, standaard);
        };
        grid->OnAnchorEnter = [this](int, int, const QString& anker) {
            if (AnkerIn) AnkerIn(anker);
        };
        grid->OnAnchorExit = [this](int, int, const QString& anker) {
            if (AnkerUit) AnkerUit(anker);
        };
    }
    if (auto* levensloop = Grid(QStringLiteral("GrdLevensloop"))) levensloop->ZetRowCount(2);
    // The Tag tells the two grids of the relationship line apart: 0 for the left one and 1 for the
    // right one.
    if (auto* rechts = Grid(QStringLiteral("GrdVerwantenRight"))) rechts->setProperty("Tag", 1);
    if (auto* links = Grid(QStringLiteral("GrdVerwantenLeft"))) links->setProperty("Tag", 0);
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind", "GrdGezin"}) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        // The outer columns get the fixed widths 1 and 0, which leaves the middle column for the
        // visible text. FamilieKolomBreedte is called again whenever the room changes.
        grid->ZetColWidth(0, 1);
        grid->ZetColWidth(2, 0);
        // The viewport is watched and not the grid, because a scroll bar that appears or goes
        // changes the width of the viewport while the grid keeps its size.
        grid->viewport()->installEventFilter(new BijNieuweMaat(grid, [grid] { PersoonPaginasDelen::FamilieKolomBreedte(grid); }));
        grid->OnDblClick = [this, grid] { GrdPersonenDblClick(grid); };
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    // The unlink menus of the parents, partners and children grids.
    const std::array<std::array<const char*, 4>, 3> menus = {{
        {"GrdOuder", "pupOuder", "Ouderverwijderen1", "Ouder ontkoppelen"},
        {"GrdPartner", "PupPartner", "RelatieVerwijderen", "Partner ontkoppelen"},
        {"GrdKind", "PupKind", "KindVerwijderen", "Kind ontkoppelen"},
    }};
    for (const auto& m : menus) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(m[0]));
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(m[1]));
        QAction* item = menu->addAction(Vertaal(QString::fromLatin1(m[3])));
        item->setObjectName(QString::fromLatin1(m[2]));
        // -1 stands for no row, until a popup is opened for one. The row is kept twice: the unlink
        // item reads it from itself, while the items added by rijItems read it from the menu, so
        // both must be kept in step.
        item->setProperty(PersoonPaginasDelen::kRij, -1);
        menu->setProperty(PersoonPaginasDelen::kRij, -1);
        m_controls.insert(menu->objectName(), menu);
        m_controls.insert(item->objectName(), item);
        m_menus.insert(grid, menu);
        connect(item, &QAction::triggered, this, [this, item] {
            if (FamilieKlik) FamilieKlik(item, item->property(PersoonPaginasDelen::kRij).toInt());
        });
        // FamilieRechtsKlik runs first, with the cell that was clicked, and only then is the popup
        // chosen. If Popup gives none, the popup of the panel's caption is tried, and if that is
        // missing too nothing opens. CellAt returns the column before the row, while
        // FamilieRechtsKlik takes the row first.
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](QPoint plek) {
            const auto [kolom, rij] = grid->CellAt(plek);
            FamilieRechtsKlik(grid, rij, kolom);
            QMenu* popup = Popup(grid);
            if (!popup) popup = KopPopup(grid);
            // For a scrolling widget Qt gives the position relative to the viewport, so it is the
            // viewport that maps it to the screen. Mapping through the grid would shift the popup
            // by its frame and headings.
            if (popup) popup->popup(grid->viewport()->mapToGlobal(plek));
        });
    }
    // The further items of the row popups go to the window with the row their
    // popup is for: the reliability of the link (Tag the certainty, 0 "Zeker" to
    // 3 "Onbetrouwbaar") and, for children and partners, the moves in the manual
    // order (Tag 0 "Bovenaan", 1 "Naar boven", 2 "Naar onderen", 3 "Onderaan").
    const auto rijItems = [this](const char* popup, const char* scheiding,
                                 std::initializer_list<std::pair<const char*, const char*>> items) {
        auto* menu = qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(popup)));
        QAction* lijn = menu->addSeparator();
        if (scheiding) lijn->setObjectName(QString::fromLatin1(scheiding));
        int tag = 0;
        for (const auto& [naam, tekst] : items) {
            QAction* item = menu->addAction(Vertaal(QString::fromUtf8(tekst)));
            item->setObjectName(QString::fromLatin1(naam));
            ZetTag(item, tag++);
            m_controls.insert(item->objectName(), item);
            // The row is read from the menu at the moment of the click, so one connection serves
            // every row for which the popup is opened.
            connect(item, &QAction::triggered, this, [this, item, menu] {
                if (FamilieKlik) FamilieKlik(item, menu->property(PersoonPaginasDelen::kRij).toInt());
            });
        }
    };
    const auto zekerheid = [rijItems](const char* popup, const char* soort) {
        const QByteArray s(soort);
        // The names are built from the kind, "Ouder" giving "OuderZeker" and so on. The array has
        // to live until rijItems returns, because the list passes only pointers into it; rijItems
        // copies the names into the object names.
        const QByteArray namen[] = {s + "Zeker", s + "Waarschijnlijk", s + "Twijfelachtig",
                                    s + "Onbetrouwbaar"};
        rijItems(popup, nullptr,
                 {{namen[0].constData(), "Zeker"},
                  {namen[1].constData(), "Waarschijnlijk"},
                  {namen[2].constData(), "Twijfelachtig"},
                  {namen[3].constData(), "Onbetrouwbaar"}});
    };
    const auto bewegingen = [rijItems](const char* popup, const char* soort) {
        const QByteArray s(soort);
        // For "Kind" this gives MitKindBovenaan to MitKindOnderaan and a separator called
        // KindScheidingVolgorde. The separator gets a name here, unlike the one for the
        // reliability, so it can be found again among the menu's actions.
        const QByteArray namen[] = {"Mit" + s + "Bovenaan", "Mit" + s + "Naarboven",
                                    "Mit" + s + "Naaronderen", "Mit" + s + "Onderaan"};
        const QByteArray scheiding = s + "ScheidingVolgorde";
        rijItems(popup, scheiding.constData(),
                 {{namen[0].constData(), "Bovenaan"},
                  {namen[1].constData(), "Naar boven"},
                  {namen[2].constData(), "Naar onderen"},
                  {namen[3].constData(), "Onderaan"}});
    };
    zekerheid("pupOuder", "Ouder");
    zekerheid("PupKind", "Kind");
    bewegingen("PupKind", "Kind");
    // The partner's popup also changes the relation form (the Tag is the form);
    // the items are checked by the form of the selected relation.
    auto* partnerMenu = qobject_cast<QMenu*>(m_controls.value(QStringLiteral("PupPartner")));
    partnerMenu->addSeparator();
    const std::array<std::pair<const char*, const char*>, 6> vormen = {
        {{"_MARR", "Huwelijk"},
         {"_REGI", "Geregistreerd partnerschap"},
         {"_TOGE", "Samenleven"},
         {"_OTHE", "Relatie"},
         {"_UNRE", "Onbekende relatievorm"},
         {"_NORE", "Geen relatie"}}};
    for (const auto& [code, tekst] : vormen) {
        QAction* vorm = partnerMenu->addAction(Vertaal(QString::fromUtf8(tekst)));
        vorm->setObjectName(QString::fromLatin1(code));
        vorm->setCheckable(true);
        const QString naam = vorm->objectName();
        // The Tag is chosen by name and not by place, because the two differ at the end: "_UNRE"
        // is fifth in the menu but has Tag 5, and "_NORE" is sixth with Tag 4. The items of
        // pupHuwelijk in MaakPopups use the same numbering, so a change here has to be made there
        // as well.
        ZetTag(vorm, naam == QLatin1String("_MARR")   ? 0
                     : naam == QLatin1String("_REGI") ? 1
                     : naam == QLatin1String("_TOGE") ? 2
                     : naam == QLatin1String("_OTHE") ? 3
                     : naam == QLatin1String("_NORE") ? 4
                                                      : 5);
        m_controls.insert(naam, vorm);
        // Nothing is passed on while the window is being built, and RelatievormKlik is looked up
        // at the click, so it may be set later.
        connect(vorm, &QAction::triggered, this, [this, vorm] {
            if (!VensterInOpbouw && RelatievormKlik) RelatievormKlik(vorm);
        });
    }
    // Added after the relation forms, so in this popup the reliability and the moves come below
    // them.
    zekerheid("PupPartner", "Partner");
    bewegingen("PupPartner", "Partner");
    TAdvStringGrid* partner = Grid(QStringLiteral("GrdPartner"));
    partner->OnSelectionChanged = [this, partner] { GrdPartnerSelectCell(partner->Row()); };
    // Mouse events of a scrolling widget arrive at its viewport, so the filter for the partners
    // grid has to sit there to see them.
    partner->viewport()->installEventFilter(this);
    Grid(QStringLiteral("GrdLevensloop"))->OnEndColumnSize = [this](int) { GrdLevensloopEndColumnSize(); };
    // The lambda copies the pointer naam and not the text. That holds because it points to a
    // string literal, which lasts as long as the program.
    for (const char* naam : {"GrdVerwanten", "GrdVerwantenLeft", "GrdVerwantenRight"})
        Grid(QString::fromLatin1(naam))->OnEndColumnSize = [this, naam](int) {
            VerwantenKolomGewijzigd(QString::fromLatin1(naam));
        };
    Grid(QStringLiteral("GrdFeit"))->OnEndColumnSize = [this](int) { FeitKolommenIndelen(); };
    TAdvStringGrid* kind = Grid(QStringLiteral("GrdKind"));
    kind->OnSelectionChanged = [this, kind] { GrdKindSelectCell(kind->Row()); };
    // Only the Shift key is passed on, as a yes or no; the other modifiers in shift are dropped
    // here.
    kind->OnKeyDown = [this](int& toets, TShiftState shift) {
        GrdKindKeyDown(toets, (shift & ssShift) != 0);
    };
}
// ---- popups and their items

void TFrmPersoonPaginas::MaakPopups()
{
    // One menu item: its object name, its text before translation and its Tag. What the Tag means
    // differs from menu to menu.
    struct Item
    {
        const char* code;
        const char* tekst;
        int tag;
    };
    const auto menuVan = [this](const char* naam) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(naam));
        m_controls.insert(menu->objectName(), menu);
        return menu;
    };
    // The common way to make an item. It only names and registers it; connecting it is left to the
    // caller, because the menus send their clicks to different handlers.
    const auto item = [this](QMenu* menu, const Item& i) {
        QAction* item = menu->addAction(Vertaal(QString::fromUtf8(i.tekst)));
        item->setObjectName(QString::fromLatin1(i.code));
        ZetTag(item, i.tag);
        m_controls.insert(item->objectName(), item);
        return item;
    };
    // Fills a menu with checkable items that all go to one member function, given as klik, with
    // the clicked item as its argument.
    const auto vul = [this, item](QMenu* menu, std::initializer_list<Item> items, auto klik) {
        for (const Item& i : items) {
            QAction* a = item(menu, i);
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [this, a, klik] { (this->*klik)(a); });
        }
    };
    const auto maak = [menuVan, vul](const char* naam, std::initializer_list<Item> items, auto klik) {
        vul(menuVan(naam), items, klik);
    };
    // The popups of the family panels: their add items (the Tag is the sex the
    // relation dialog preselects: 0 woman, 1 man, 2 unknown, 4 none) go to the
    // window through FamilieKlik; the flag items follow a separator.
    const auto familie = [this, menuVan, item](const char* naam, std::initializer_list<Item> items) {
        QMenu* menu = menuVan(naam);
        for (const Item& i : items) {
            QAction* a = item(menu, i);
            connect(a, &QAction::triggered, this, [this, a] {
                // The row is -1 because these popups belong to a panel's caption and not to a row,
                // unlike the row popups of MaakGrids, which use the same callback.
                if (FamilieKlik) FamilieKlik(a, -1);
            });
        }
        return menu;
    };
    familie("PupOuderKop", {{"Ouderkoppelen1", "Ouder koppelen...", 4},
                            {"Vaderkoppelen1", "Vader koppelen...", 1},
                            {"Moederkoppelen1", "Moeder koppelen...", 0}});
    // Automatic and manual order of the children and of the partners (Tag 0 and
    // 1), checked as their popup opens.
    const auto volgorde = [this, item](QMenu* menu, const char* soort) {
        const QByteArray s(soort);
        for (const auto& [naam, tekst, tag] :
             {std::tuple{"Mit" + s + "Automatisch", "Automatisch sorteren", 0},
              std::tuple{"Mit" + s + "Handmatig", "Handmatig sorteren", 1}}) {
            QAction* a = item(menu, {naam.constData(), tekst, tag});
            a->setCheckable(true);
            a->setChecked(tag == 0);
            connect(a, &QAction::triggered, this, [this, a] {
                if (FamilieKlik) FamilieKlik(a, -1);
            });
        }
    };
    QMenu* partnerKop = familie("PupPartnerKop", {{"RelatieNieuw", "Partner koppelen...", 0}});
    partnerKop->addSeparator()->setObjectName(QStringLiteral("PartnerScheidingOngehuwd"));
    // The flag item goes to MenuClick like those of the burial popup, while the items around it in
    // the same menu go to FamilieKlik.
    vul(partnerKop, {{"_RELALESS", "Ongehuwd", 0}}, &TFrmPersoonPaginas::MenuClick);
    volgorde(partnerKop, "Partner");
    QMenu* kindKop = familie("PupKindKop", {{"KindNieuw", "Kind koppelen...", 2},
                                            {"Zoontoevoegen1", "Zoon koppelen...", 1},
                                            {"Dochter1", "Dochter koppelen...", 0}});
    kindKop->addSeparator()->setObjectName(QStringLiteral("KindScheidingKinderloos"));
    vul(kindKop, {{"_CHILLESS", "Kinderloos", 0}}, &TFrmPersoonPaginas::MenuClick);
    volgorde(kindKop, "Kind");
    maak("PupGeslacht", {{"_MALE", "Man", 1}, {"_FEMA", "Vrouw", 0}, {"_SEXUN", "M/V", 2}},
         &TFrmPersoonPaginas::MALEClick);
    maak("PupBegrafenis",
         {{"_BURI", "Begrafenis", 0},
          {"_CREM", "Crematie", 0},
          {"_SCIE", "Wetenschap", 0},
          {"_LOST", "Vermist", 0},
          {"_UNBU", "Onbekend", 0}},
         &TFrmPersoonPaginas::MenuClick);
    const auto relatievorm = [](TFrmPersoonPaginas* self, QAction* item) {
        if (!VensterInOpbouw && self->RelatievormKlik) self->RelatievormKlik(item);
    };
    // The names end in 2 because PupPartner already has items called "_MARR", "_REGI" and so on.
    // With equal names these would take their places in m_controls.
    maak("pupHuwelijk",
         {{"_MARR2", "Huwelijk", 0},
          {"_REGI2", "Geregistreerd partnerschap", 1},
          {"_TOGE2", "Samenleven", 2},
          {"_OTHE2", "Relatie", 3},
          {"_NORE2", "Geen relatie", 4},
          {"_UNRE2", "Onbekende relatievorm", 5}},
         &TFrmPersoonPaginas::MenuClick);
    // The relation-form items belong to the relation page's command, not to
    // the flag items' handler.
    for (QAction* item : qobject_cast<QMenu*>(m_controls.value(QStringLiteral("pupHuwelijk")))->actions()) {
        // maak has just connected these items to MenuClick. The null slot removes every connection
        // from triggered to this object, lambdas with this as their context included, so it must
        // come before the new connect; the other way round the new handler would be removed too.
        disconnect(item, &QAction::triggered, this, nullptr);
        connect(item, &QAction::triggered, this, [this, item, relatievorm] { relatievorm(this, item); });
    }
    // The captions come from MaakBovenpaneel and must be registered by now; the result of the
    // lookup is used without a check.
    for (const char* kop : {"PnlOuderKop", "PnlKinderenKop", "PnlPartnerKop"})
        m_controls.value(QString::fromLatin1(kop))->installEventFilter(this);
    // Item is a local type of this method, so MaakGetuigenPopups can't name it. The lambda takes
    // the separate values and packs them into an Item.
    MaakGetuigenPopups([item](QMenu* menu, const char* code, const char* tekst, int tag) {
        return item(menu, Item{code, tekst, tag});
    });
}

// Makes the three witness popups and ties each to its grid and the panel around it. It runs from
// MaakPopups and needs the grids of MaakGrids, which it uses without a check.
void TFrmPersoonPaginas::MaakGetuigenPopups(
    const std::function<QAction*(QMenu*, const char*, const char*, int)>& item)
{
    // One popup with the grid and the panel it opens on, the names of its link and unlink items,
    // the four names for the reliability, and the kinds of witness that belong to that event.
    struct Getuigenmenu
    {
        const char* menu;
        const char* grid;
        const char* paneel;
        const char* koppelen;
        const char* ontkoppelen;
        std::array<const char*, 4> zekerheid;
        std::vector<std::pair<const char*, const char*>> soorten; // Tags from 4 on
    };
    const std::array<Getuigenmenu, 3> menus = {{
        {"PupGebGetuigen",
         "GrdGetuigen",
         "pnlGeboorteGetuigen",
         "GetuigeGNieuw",
         "GetuigeGVerwijderen",
         {"Primairebron7", "Secundairebron7", "Twijfelachtig7", "Onbetrouwbaar7"},
         {{"GetuigeGAangifte", "Aangifte"}, {"GetuigeGDoop", "Doop"}}},
        {"PupHuwGetuigen",
         "GrdHuwGetuigen",
         "pnlHuwelijkGetuigen",
         "GetuigeHNieuw",
         "GetuigeHVerwijderen",
         {"Primairebron5", "Secundairebron5", "Twijfelachtig5", "Onbetrouwbaar5"},
         {{"GetuigeHBurgerlijk", "Burgerlijk"},
          {"GetuigeHKerkelijk", "Kerkelijk"},
          {"GetuigeHOndertrouw", "Ondertrouw"}}},
        {"PupOvlGetuigen",
         "GrdOvlGetuigen",
         "pnlOverlijdenGetuigen",
         "MenuItem4",
         "OvlGVerwijderen",
         {"Primairebron8", "Secundairebron8", "Twijfelachtig8", "Onbetrouwbaar8"},
         {{"OvlGAangifte", "Aangifte"}, {"OvlGBegrafenis", "Begrafenis"}}},
    }};
    static const char* const kZekerheid[] = {"Zeker", "Waarschijnlijk", "Twijfelachtig", "Onbetrouwbaar"};
    for (const Getuigenmenu& m : menus) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(m.menu));
        m_controls.insert(menu->objectName(), menu);
        std::vector<QAction*> items;
        // Linking and unlinking both have Tag 0, and so does "Zeker" below. GetuigeKlik therefore
        // can't go by the Tag alone and needs the item's name as well.
        items.push_back(item(menu, m.koppelen, "Getuige koppelen", 0));
        items.push_back(item(menu, m.ontkoppelen, "Getuige ontkoppelen", 0));
        menu->addSeparator();
        for (int i = 0; i < 4; ++i) {
            QAction* a = item(menu, m.zekerheid[std::size_t(i)], kZekerheid[i], i);
            a->setCheckable(true);
            items.push_back(a);
        }
        menu->addSeparator();
        // The kinds go on counting where the reliability stops at 3. In the marriage popup
        // "Burgerlijk" gets 4, "Kerkelijk" 5 and "Ondertrouw" 6, so the place in soorten fixes the
        // Tag.
        int tag = 4;
        for (const auto& [naam, tekst] : m.soorten) {
            QAction* a = item(menu, naam, tekst, tag++);
            a->setCheckable(true);
            items.push_back(a);
        }
        for (QAction* a : items)
            connect(a, &QAction::triggered, this, [this, a] {
                if (GetuigeKlik) GetuigeKlik(a);
            });
        // aboutToShow comes before the menu is visible, so GetuigenPopup can still adjust the
        // items. It fires whether the popup was opened on the grid or on the panel.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { GetuigenPopup(menu); });
        TAdvStringGrid* grid = Grid(QString::fromLatin1(m.grid));
        auto* paneel = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(m.paneel)));
        m_getuigenMenus.insert(grid, menu);
        grid->OnDblClick = [this, grid] {
            if (GetuigeDubbelklik) GetuigeDubbelklik(grid);
        };
        // The popup on the grid (the row under the mouse becomes the current
        // row) and on its panel.
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [grid, menu](QPoint plek) {
            const int rij = grid->CellAt(plek).second;
            // Only rows from 1 up to the last become current. In a grid with three rows a right
            // click on row 1 or 2 selects it, while row 0 or a place outside the rows leaves the
            // current row as it was; the popup opens in each case.
            if (rij >= 1 && rij < grid->RowCount()) grid->ZetRow(rij);
            menu->popup(grid->viewport()->mapToGlobal(plek));
        });
        if (paneel) {
            paneel->setContextMenuPolicy(Qt::CustomContextMenu);
            // Covers the part of the panel outside the grid, such as the caption. Here the
            // position is relative to the panel itself, so no viewport is involved and the current
            // row stays as it is.
            connect(paneel, &QWidget::customContextMenuRequested, this,
                    [paneel, menu](QPoint plek) { menu->popup(paneel->mapToGlobal(plek)); });
        }
    }
    // This grid gets the same double click as the witness grids but no popup, as it isn't in the
    // table above.
    TAdvStringGrid* wasGetuige = Grid(QStringLiteral("GrdWasGetuige"));
    wasGetuige->OnDblClick = [this, wasGetuige] {
        if (GetuigeDubbelklik) GetuigeDubbelklik(wasGetuige);
    };
}
