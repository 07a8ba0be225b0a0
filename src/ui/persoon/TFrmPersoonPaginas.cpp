#include "ui/persoon/TFrmPersoonPaginas.h"

#include "base/SystemTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "person/Woorden.h"
#include "personmodel/PersonComplete.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tags/TagTable.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/StirwenForm.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/TxtFileAutoComplete.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"
#include "ui/grid/GridMarkup.h"
#include "ui/grid/GridRenderer.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/grid/TAdvStringGridRooster.h"
#include "ui/persoon/MateriaalPaneel.h"
#include "ui/persoon/PersoonIndeling.h"
#include "ui/persoon/PersoonPaginaBeschrijving.h"
#include "ui/persoon/PersoonPaginaTeksten.h"
#include "ui/persoon/RelatiePagina.h"
#include "ui/persoon/VeldOpschriften.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFocusEvent>
#include <QFormLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

bool TFrmPersoonPaginas::VensterInOpbouw = false;

namespace {

TFrmPersoonPaginas::KleurKiezer& Kiezer()
{
    static TFrmPersoonPaginas::KleurKiezer kiezer = [](QColor huidig) -> std::optional<QColor> {
        const QColor kleur = QColorDialog::getColor(huidig, QApplication::activeWindow());
        if (!kleur.isValid()) return std::nullopt;
        return kleur;
    };
    return kiezer;
}

// The family panels from the top down, in the order of the least-height rule.
constexpr const char* kGezinPanelen[] = {"PnlPartner", "PnlKinderen", "PnlOuder", "PnlGezin"};
// The designed width of the column of family panels.
constexpr int kGezinBreedte = 260;

// The top-panel fields whose details stand on another page (AutomaticTab).
const char* PaginaVanVeld(const QString& code)
{
    static const std::array<std::pair<const char*, const char*>, 14> kPaginas = {{
        {"_CODE", "TabPersoon"},
        {"_SEX", "TabPersoon"},
        {"_SURN", "TabPersoon"},
        {"_NAMEPREF", "TabPersoon"},
        {"_NAMEFIRS", "TabPersoon"},
        {"_NAMENICK", "TabPersoon"},
        {"_BIRTDATE", "TabPersGeboorte"},
        {"_BIRTPLAC", "TabPersGeboorte"},
        {"_BAPTDATE", "TabPersGeboorte"},
        {"_BAPTPLAC", "TabPersGeboorte"},
        {"_DEATDATE", "TabPersOverlijden"},
        {"_DEATPLAC", "TabPersOverlijden"},
        {"_BURIDATE", "TabPersOverlijden"},
        {"_BURIPLAC", "TabPersOverlijden"},
    }};
    for (const auto& [veld, pagina] : kPaginas)
        if (code == QLatin1String(veld)) return pagina;
    return nullptr;
}

// The labels of the top panel and the page a double click on them selects
// (none for the "te" labels).
const char* PaginaVanLabel(const QString& naam)
{
    static const std::array<std::pair<const char*, const char*>, 6> kLabels = {{
        {"LblCode", "TabPersoon"},
        {"LblNaam", "TabPersoon"},
        {"LblGeb", "TabPersGeboorte"},
        {"LblGed", "TabPersGeboorte"},
        {"LblOvl", "TabPersOverlijden"},
        {"LblBgr", "TabPersOverlijden"},
    }};
    for (const auto& [label, pagina] : kLabels)
        if (naam == QLatin1String(label)) return pagina;
    return nullptr;
}

// Sets VensterInOpbouw for a block and restores it afterwards.
class Opbouw
{
public:
    Opbouw() : m_was(TFrmPersoonPaginas::VensterInOpbouw) { TFrmPersoonPaginas::VensterInOpbouw = true; }
    ~Opbouw() { TFrmPersoonPaginas::VensterInOpbouw = m_was; }

private:
    bool m_was;
};

bool IsTekstVeld(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o);
}

QString TekstVan(const QObject* o)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(o)) return e->text();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(o)) return m->toPlainText();
    if (const auto* l = qobject_cast<const QLabel*>(o)) return l->text();
    return {};
}

void ZetTekst(QObject* o, const QString& tekst)
{
    if (auto* e = qobject_cast<QLineEdit*>(o)) {
        if (e->text() != tekst) e->setText(tekst);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(o)) {
        if (m->toPlainText() != tekst) m->setPlainText(tekst);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(tekst);
    }
}

// The text store of an edit box's completion list (its Tag).
std::optional<stwf> LijstVanTag(int tag)
{
    switch (tag) {
    case 1:
        return stwf::Achternaam;
    case 2:
        return stwf::Tussenvoegsel;
    case 3:
        return stwf::Voornaam;
    case 4:
        return stwf::Plaats;
    case 5:
        return stwf::RedenScheiding;
    case 6:
        return stwf::OorzaakOverlijden;
    case 7:
        return stwf::Uitzoeken;
    case 8:
        return stwf::Bron;
    case 10:
        return stwf::Code;
    default:
        return std::nullopt;
    }
}

// The property of an unlink item that holds the row its popup was opened for.
constexpr const char* kRij = "Rij";

struct VeldDef
{
    const char* code;
    int tag;    // completion list
    int lengte; // maximum length, 0 none
};

// Column 1 of a family grid fills the grid and is at least as wide as its
// longest cell (drawn bold when it is the current cell), so a long name is
// scrolled to, never cut.
void FamilieKolomBreedte(TAdvStringGrid* grid)
{
    QFont vet = grid->font();
    vet.setBold(true);
    GridRenderer::FontCache letters(vet);
    int langste = 0;
    for (int rij = 0; rij < grid->RowCount(); ++rij) {
        const GridMarkup::Document cel = GridMarkup::Parse(grid->DisplayText(1, rij));
        // The grid draws a cell's text 2 pixels in from its left edge.
        langste = std::max(langste, GridRenderer::Lay(cel, letters, grid->GridImages()).size.width() + 4);
    }
    const int ruimte = grid->viewport()->width() - grid->ColWidths(0) - grid->ColWidths(2);
    grid->SetColWidth(1, std::max(langste, ruimte));
}

// Calls its function when the watched widget changes size.
class BijNieuweMaat : public QObject
{
public:
    BijNieuweMaat(QObject* ouder, std::function<void()> doe) : QObject(ouder), m_doe(std::move(doe)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) m_doe();
        return false;
    }

private:
    std::function<void()> m_doe;
};

// A panel of the pages, registered under its name.
QFrame* Paneel(const char* naam, QWidget* ouder, QHash<QString, QObject*>& controls)
{
    auto* p = new QFrame(ouder);
    p->setObjectName(QString::fromLatin1(naam));
    SetVclClassName(p, QStringLiteral("TPanel"));
    controls.insert(p->objectName(), p);
    return p;
}

// The vertical splitter that fills a page: its fields above, its note below.
QSplitter* PaginaSplitter(QWidget* pagina, const char* naam, QHash<QString, QObject*>& controls)
{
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
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 1);
    return memo;
}

// The witness panel of an event page with its caption "Getuigen" (the panel's
// name with "Kop"); the page puts the witness grid in it.
QFrame* GetuigenPaneel(const char* naam, QWidget* ouder, QHash<QString, QObject*>& controls)
{
    QFrame* getuigen = Paneel(naam, ouder, controls);
    auto* rand = new QVBoxLayout(getuigen);
    rand->setContentsMargins(0, 0, 0, 0);
    auto* kop = new QLabel(Vertaal(QStringLiteral("Getuigen")), getuigen);
    kop->setObjectName(getuigen->objectName() + QStringLiteral("Kop"));
    controls.insert(kop->objectName(), kop);
    rand->addWidget(kop);
    return getuigen;
}

// Shows or hides a page's note panel; shown again, the fields above it get
// boven pixels and the note the rest.
void NotitieTonen(QSplitter* splitter, QWidget* notitie, bool aan, int boven)
{
    if (notitie->isHidden() != aan) return;
    notitie->setVisible(aan);
    // The handle that shows again takes its own height from the rest.
    if (aan) splitter->setSizes({boven, std::max(1, splitter->height() - splitter->handleWidth() - boven)});
}

// The note mark (image 1) on a page's tab.
void NotitieMerk(QTabWidget* tabs, QWidget* pagina, bool merk)
{
    tabs->setTabIcon(tabs->indexOf(pagina),
                     merk ? QIcon(SymboolPlaatjes::Symboolplaatje(SymboolPlaatjes::Symbool::Notitie))
                          : QIcon());
    pagina->setProperty("ImageIndex", merk ? 1 : -1);
}

} // namespace

TFrmPersoonPaginas::TFrmPersoonPaginas(QWidget* boven, QTabWidget* tabs, Omgeving omgeving)
    : QWidget(boven), m_omgeving(std::move(omgeving)), m_boven(boven), m_tabs(tabs)
{
    setObjectName(QStringLiteral("PersoonPaginas"));
    hide();
    MaakBovenpaneel(boven);
    MaakPaginas(tabs);
    MaakGrids();
    MaakPopups();
    // A page change by the user forgets that the relation page had to be left.
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (!m_paginaZelf) m_relatieVerlaten = false;
    });
}

TFrmPersoonPaginas::KleurKiezer TFrmPersoonPaginas::ZetKleurKiezer(KleurKiezer kiezer)
{
    KleurKiezer vorig = std::move(Kiezer());
    Kiezer() = std::move(kiezer);
    return vorig;
}

TFrmPersoonPaginas::~TFrmPersoonPaginas() = default;

// ---- building

void TFrmPersoonPaginas::Veld(QObject* control)
{
    m_controls.insert(control->objectName(), control);
    if (!control->objectName().startsWith(QLatin1Char('_'))) return;
    control->installEventFilter(this);
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        const QString code = e->objectName();
        connect(e, &QLineEdit::textChanged, this, [this, code](const QString& tekst) {
            if (!Tweeling(code).isEmpty()) Tweelingwijziging(code, tekst);
        });
    }
}

void TFrmPersoonPaginas::MaakBovenpaneel(QWidget* boven)
{
    auto* paneel = new QFrame(boven);
    paneel->setObjectName(QStringLiteral("PnlBoven"));
    m_controls.insert(paneel->objectName(), paneel);
    // The controls are placed by hand for the font size and the panel's width
    // (BovenpaneelIndeling); the panel's height follows the lines shown.
    paneel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto edit = [&](const VeldDef& d) {
        auto* e = new QLineEdit(paneel);
        e->setObjectName(QString::fromLatin1(d.code));
        e->setProperty("Tag", d.tag);
        if (d.lengte > 0) e->setMaxLength(d.lengte);
        Veld(e);
        return e;
    };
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
    for (const char* naam : kGezinPanelen) {
        auto* p = new QFrame(stapel);
        p->setObjectName(QString::fromLatin1(naam));
        new QVBoxLayout(p);
        p->layout()->setContentsMargins(0, 0, 0, 0);
        auto* kop = new QLabel(p);
        kop->setObjectName(QString::fromLatin1(naam) + QStringLiteral("Kop"));
        kop->setTextFormat(Qt::RichText);
        p->layout()->addWidget(kop);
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
    if (auto* lijn = qobject_cast<QVBoxLayout*>(boven->layout())) {
        lijn->insertWidget(0, paneel);
        lijn->insertWidget(1, familiePaneel);
    } else {
        paneel->setParent(this);
        familiePaneel->setParent(this);
    }
}

void TFrmPersoonPaginas::MaakPaginas(QTabWidget* tabs)
{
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
    int plek = 0;
    for (const Pagina& p : paginas) {
        auto* pagina = new QWidget;
        pagina->setObjectName(QString::fromLatin1(p.naam));
        SetVclClassName(pagina, QStringLiteral("TTabSheet"));
        m_controls.insert(pagina->objectName(), pagina);
        if (p.maak || p.velden) {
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
            auto* paneel = new QFrame(pagina);
            paneel->setObjectName(QString::fromLatin1(naam));
            new QVBoxLayout(paneel);
            paneel->layout()->setContentsMargins(0, 0, 0, 0);
            m_controls.insert(paneel->objectName(), paneel);
            vorm->addRow(paneel);
        }
        tabs->insertTab(plek++, pagina, Vertaal(QString::fromLatin1(p.titel)));
    }
    tabs->setCurrentIndex(0);
}

// ---- the relatives page

void TFrmPersoonPaginas::MaakVerwantenPagina(QWidget* pagina)
{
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
    naast->addWidget(gridPaneel("PnlVerwantschapLeft", naast));
    naast->addWidget(gridPaneel("PnlVerwantschapRight", naast));
    lijn->layout()->addWidget(naast);
    splitter->addWidget(lijn);
    connect(naast, &QSplitter::splitterMoved, this, [this] { SplitVerwantschapMoved(); });
}

void TFrmPersoonPaginas::SplitVerwantschapMoved()
{
    const std::pair<const char*, const char*> paren[] = {{"GrdVerwantenLeft", "PnlVerwantschapLeft"},
                                                         {"GrdVerwantenRight", "PnlVerwantschapRight"}};
    for (const auto& [naam, paneel] : paren) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        auto* p = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(paneel)));
        if (!grid || !p) continue;
        grid->resize(p->width(), grid->height());
        grid->SetColWidth(1, std::max(0, p->width() - grid->ColWidths(0)));
    }
}

void TFrmPersoonPaginas::VerwantenKolomGewijzigd(const QString& naam)
{
    TAdvStringGrid* grid = Grid(naam);
    if (!grid) return;
    auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
    const int eerste = grid->ColWidths(0);
    if (naam == QLatin1String("GrdVerwanten"))
        scherm.RelationshipWidth = eerste;
    else if (naam == QLatin1String("GrdVerwantenLeft"))
        scherm.RelationshipLeftColumnWidth = eerste;
    else if (naam == QLatin1String("GrdVerwantenRight"))
        scherm.RelationshipRightColumnWidth = eerste;
    else
        return;
    grid->SetColWidth(1, std::max(0, grid->width() - eerste));
}

// ---- the pages of fields over a note: "Geboorte", "Huwelijk", "Overlijden"

void TFrmPersoonPaginas::MaakVeldenPagina(QWidget* pagina, const PersoonPaginaBeschrijving::VeldenPagina& p,
                                          void (TFrmPersoonPaginas::*indelen)())
{
    QSplitter* splitter = PaginaSplitter(pagina, p.splitter, m_controls);
    QFrame* boven = Paneel(p.boven, splitter, m_controls);
    splitter->addWidget(boven);
    boven->installEventFilter(new BijNieuweMaat(boven, [this, indelen] { (this->*indelen)(); }));
    MaakOnderdelen(boven, p.onderdelen);
    if (p.boek) MaakSubPaginas(boven, p);
    GetuigenPaneel(p.getuigen, boven, m_controls);
    Veld(NotitiePaneel(splitter, p.notitie, p.notitieCode, m_controls));
    (this->*indelen)();
}

void TFrmPersoonPaginas::MaakOnderdelen(QWidget* ouder, const std::vector<PersoonPaginaBeschrijving::Onderdeel>& lijst)
{
    using PersoonPaginaBeschrijving::Soort;
    QWidget* in = ouder;
    for (const PersoonPaginaBeschrijving::Onderdeel& o : lijst) {
        QLabel* label = nullptr;
        switch (o.soort) {
        case Soort::Paneel:
            in = Paneel(o.naam, ouder, m_controls);
            break;
        case Soort::Kop: {
            label = PaginaLabel(o.naam, o.tekst ? Vertaal(QString::fromUtf8(o.tekst)) : VeldGroep(QString::fromLatin1(o.code)),
                                in);
            QFont vet = label->font();
            vet.setBold(true);
            label->setFont(vet);
            break;
        }
        case Soort::Veld:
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
    auto* boek = new QTabWidget(boven);
    boek->setObjectName(QString::fromLatin1(p.boek));
    m_controls.insert(boek->objectName(), boek);
    m_pageHuwelijk = boek;
    for (const PersoonPaginaBeschrijving::SubPagina& sub : p.subPaginas) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(sub.naam));
        SetVclClassName(w, QStringLiteral("TTabSheet"));
        m_controls.insert(w->objectName(), w);
        boek->addTab(w, Vertaal(QString::fromUtf8(sub.titel)));
        MaakOnderdelen(w, sub.onderdelen);
    }
    connect(boek, &QTabWidget::currentChanged, this, [this](int index) { PageHuwelijkChange(index); });
}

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
        if (!VensterInOpbouw && MagBewaren()) {
            PersonComplete* persoon = Persoon();
            const bool stand = persoon->SetFlagProperty(knop->objectName(), knop->isChecked());
            const QSignalBlocker stil(knop);
            knop->setChecked(stand);
            if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, 1);
        }
        if (muis) DivMouseUp(knop, m_losShift);
    });
    return knop;
}

void TFrmPersoonPaginas::PlaatsVeldenPagina(const PersoonPaginaBeschrijving::VeldenPagina& p)
{
    auto* boven = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(p.boven)));
    if (!boven || m_indelen) return;
    m_indelen = true;
    PlaatsPagina(boven, p.indeling(objStyle::FontScale(), boven->width()), p.getuigen);
    m_indelen = false;
}

bool TFrmPersoonPaginas::VerversVeldenPagina(const PersoonPaginaBeschrijving::VeldenPagina& p)
{
    const auto widget = [this](const char* naam) {
        return qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
    };
    QWidget* pagina = widget(p.pagina);
    QWidget* boven = widget(p.boven);
    QWidget* notitie = widget(p.notitie);
    auto* splitter = qobject_cast<QSplitter*>(widget(p.splitter));
    auto* memo = qobject_cast<QPlainTextEdit*>(widget(p.notitieCode));
    if (!pagina || !boven || !notitie || !splitter || !memo) return false;
    // 1. The note panel by the setting; without it the upper panel fills the page,
    // shown again the upper panel gets two thirds of the person list's height.
    NotitieTonen(
        splitter, notitie, nsStirwenSettings::PreferencesScreenMain.ShowNote,
        PersoonIndeling::OverlijdenBovenHoogte(
            Nsprogrammasettings::ProgramSettings.MainScreen.PanelLeftHeight, boven->minimumHeight()));
    // 2. Bold captions of the witness and note panels.
    for (const char* paneel : {p.getuigen, p.notitie})
        if (auto* l = qobject_cast<QLabel*>(m_controls.value(QString::fromLatin1(paneel) + QStringLiteral("Kop")))) {
            QFont vet = l->font();
            vet.setBold(true);
            l->setFont(vet);
        }
    // 3. The note's colour.
    QPalette kleuren = memo->palette();
    kleuren.setColor(QPalette::Base, TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSecondary));
    memo->setPalette(kleuren);
    // 4. The note mark on the tab.
    if (m_tabs)
        NotitieMerk(m_tabs, pagina,
                    nsStirwenSettings::PreferencesScreen.ShowTabNote && !memo->toPlainText().isEmpty());
    return true;
}

void TFrmPersoonPaginas::RelatieTabIndeling()
{
    auto* boven = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("PnlTabHuwelijk")));
    if (!boven || m_indelen) return;
    m_indelen = true;
    const double schaal = objStyle::FontScale();
    const RelatiePagina::Indeling indeling =
        RelatiePagina::RelatieTabIndeling(schaal, boven->width(), boven->height());
    for (const RelatiePagina::Plek& plek : indeling.plekken) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(plek.naam)));
        if (!w) continue;
        if (w == boven) {
            // The splitter gives the panel its place; the designed size is its least.
            boven->setMinimumSize(plek.breedte, plek.hoogte);
            continue;
        }
        objStyle::SetBounds(w, plek.links, plek.boven, plek.hoogte, plek.breedte);
    }
    TitelBreedte();
    QWidget* vorige = nullptr;
    for (const char* naam : indeling.tabvolgorde) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
        if (!w) continue;
        if (vorige) QWidget::setTabOrder(vorige, w);
        vorige = w;
    }
    m_indelen = false;
}

// ---- the top panel

void TFrmPersoonPaginas::BovenpaneelIndeling()
{
    auto* paneel = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("PnlBoven")));
    if (!paneel || m_indelen) return;
    m_indelen = true;
    const double schaal = objStyle::FontScale();
    const auto* leeftijd = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("_AGE")));
    // The age label is never narrower than its text.
    const std::vector<PersoonIndeling::Plek> plekken = PersoonIndeling::Bovenpaneel(
        schaal, paneel->width(), leeftijd ? static_cast<int>(leeftijd->text().size()) : 0,
        leeftijd ? leeftijd->sizeHint().width() : 0);
    // A hidden baptism line moves the death and burial lines up by its height
    // and the 3 pixels above it.
    const auto* doop = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("_BAPTDATE")));
    const int omhoog = doop && doop->isHidden() ? PersoonIndeling::Rijhoogte(schaal) + 3 : 0;
    int overlijden = 0;
    for (const PersoonIndeling::Plek& plek : plekken)
        if (QLatin1String(plek.naam) == QLatin1String("_DEATDATE")) overlijden = plek.boven;
    int onderste = 0;
    for (const PersoonIndeling::Plek& plek : plekken) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(plek.naam)));
        if (!w) continue;
        const int boven = plek.boven >= overlijden ? plek.boven - omhoog : plek.boven;
        objStyle::SetBounds(w, plek.links, boven, plek.hoogte, plek.breedte);
        if (!w->isHidden()) onderste = std::max(onderste, boven + plek.hoogte);
    }
    // The panel ends 10 pixels below the last line shown.
    paneel->setFixedHeight(onderste + 10);
    // The column of family panels follows the same font scale.
    if (auto* familie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("PnlFamilie"))))
        familie->setFixedWidth(PersoonIndeling::Maal(schaal, kGezinBreedte));
    m_indelen = false;
    EersteRijIndeling();
}

void TFrmPersoonPaginas::EersteRijIndeling()
{
    auto* paneel = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("PnlBoven")));
    const auto veld = [this](const char* naam) {
        return qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
    };
    QWidget* code = veld("_CODE");
    QWidget* geslacht = veld("_SEX");
    QWidget* plaatje = veld("imgGeslacht");
    QWidget* leeftijd = veld("_AGE");
    QWidget* achternaam = veld("_SURN");
    QWidget* voorvoegsel = veld("_NAMEPREF");
    if (!paneel || !code || !geslacht || !plaatje || !leeftijd || !achternaam || !voorvoegsel) return;
    // The online-result button, when the window has put one in the panel.
    auto* knop = paneel->findChild<QWidget*>(QStringLiteral("ButOnlineResult"), Qt::FindDirectChildrenOnly);
    const bool metKnop = knop && !knop->isHidden();
    PersoonIndeling::EersteRijMaten m;
    m.paneelBreedte = paneel->width();
    m.codeLinks = code->x();
    m.boven = code->y();
    m.hoogte = code->height();
    m.geslacht = geslacht->width();
    m.plaatje = plaatje->width();
    m.leeftijd = leeftijd->width();
    m.achternaam = achternaam->width();
    m.voorvoegselRechts = voorvoegsel->x() + voorvoegsel->width();
    if (metKnop)
        m.knop = QFontMetrics(knop->font()).horizontalAdvance(knop->property("text").toString()) + 10;
    for (const PersoonIndeling::Plek& plek : PersoonIndeling::EersteRij(m)) {
        QWidget* w = QLatin1String(plek.naam) == QLatin1String("ButOnlineResult") ? knop : veld(plek.naam);
        if (w) objStyle::SetBounds(w, plek.links, plek.boven, plek.hoogte, plek.breedte);
    }
}

void TFrmPersoonPaginas::FamilieKolommenIndelen()
{
    // Column 0 is a pixel, column 2 hidden, column 1 takes the rest of the grid.
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind", "GrdGezin"}) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        if (!grid) continue;
        grid->SetColWidth(0, 1);
        grid->SetColWidth(2, 0);
        FamilieKolomBreedte(grid);
    }
}

// ---- the family panels

void TFrmPersoonPaginas::GezinResizeLater()
{
    if (m_gezinBezig || m_gezinLater) return;
    m_gezinLater = true;
    QMetaObject::invokeMethod(
        this, [this] { GezinResize(); }, Qt::QueuedConnection);
}

void TFrmPersoonPaginas::GezinResize()
{
    m_gezinLater = false;
    auto* stapel = qobject_cast<QSplitter*>(m_controls.value(QStringLiteral("splitGezin")));
    if (!stapel || m_gezinBezig) return;
    const QList<int> nu = stapel->sizes();
    if (nu.size() != 4) return;
    const std::array<int, 4> voor = {nu[0], nu[1], nu[2], nu[3]};
    const std::array<int, 4> na = PersoonIndeling::FamilieHoogten(voor);
    if (na == voor) return;
    // The panels' own resizes during the correction are not looked at again.
    m_gezinBezig = true;
    stapel->setSizes({na[0], na[1], na[2], na[3]});
    m_gezinBezig = false;
}

// ---- the page "Geboorte"

void TFrmPersoonPaginas::GeboorteIndeling()
{
    PlaatsVeldenPagina(PersoonPaginaBeschrijving::Geboorte());
}

void TFrmPersoonPaginas::VerversGeboorte()
{
    VerversVeldenPagina(PersoonPaginaBeschrijving::Geboorte());
}

// ---- the page "Diversen"

void TFrmPersoonPaginas::MaakDiversenPagina(QWidget* pagina)
{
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
    const auto box = [this](const char* code, QWidget* ouder) {
        auto* b = new QCheckBox(VeldTekst(QString::fromLatin1(code)), ouder);
        b->setObjectName(QString::fromLatin1(code));
        connect(b, &QCheckBox::clicked, this, [this, b] { CheckClick(b); });
        Veld(b);
        return b;
    };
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
    DiversenIndeling();
}

void TFrmPersoonPaginas::DiversenIndeling()
{
    auto* pagina = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabDiversen")));
    if (!pagina || m_indelen) return;
    m_indelen = true;
    const PersoonIndeling::Diversen indeling =
        PersoonIndeling::DiversenIndeling(objStyle::FontScale(), pagina->width(), pagina->height());
    // A group whose captions need more room than designed grows; the groups
    // right of it on the top row move along.
    int verschuiving = 0;
    int bovenRechts = 0;
    for (const PersoonIndeling::Kader& k : indeling.kaders) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(k.plek.naam)));
        if (!w) continue;
        const bool bovenaan = k.plek.boven == indeling.kaders.front().plek.boven;
        const int rechts = PlaatsRegels(k.inhoud);
        int breedte = std::max(k.plek.breedte, rechts + 8);
        int links = k.plek.links;
        if (bovenaan) {
            links += verschuiving;
            verschuiving += breedte - k.plek.breedte;
            bovenRechts = links + breedte;
        } else {
            breedte = std::max(breedte, bovenRechts - links);
        }
        objStyle::SetBounds(w, links, k.plek.boven, k.plek.hoogte, breedte);
    }
    ZetTabvolgorde(indeling.tabvolgorde);
    m_indelen = false;
}

// ---- the page "Overlijden"

void TFrmPersoonPaginas::OverlijdenIndeling()
{
    PlaatsVeldenPagina(PersoonPaginaBeschrijving::Overlijden());
}

void TFrmPersoonPaginas::PlaatsPagina(QWidget* boven, const PersoonIndeling::Overlijden& indeling,
                                      const char* getuigenPaneel)
{
    const double schaal = objStyle::FontScale();
    PlaatsRegels(indeling.plekken);
    // The fields stand in the upper panel's designed size at least; the
    // witnesses take the rest of the panel below them.
    const int b = PersoonIndeling::Rijhoogte(schaal);
    boven->setMinimumHeight(std::max(boven->minimumHeight(), indeling.getuigenBoven + 3 * b));
    if (auto* getuigen = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(getuigenPaneel))))
        objStyle::SetBounds(getuigen, getuigen->x(), indeling.getuigenBoven,
                            std::max(1, boven->height() - indeling.getuigenBoven), indeling.getuigenBreedte);
    ZetTabvolgorde(indeling.tabvolgorde);
}

int TFrmPersoonPaginas::PlaatsRegels(std::vector<PersoonIndeling::Plek> plekken)
{
    // A caption wider than its place grows to its text; the controls after it on
    // its line move along, and the last one gives the room back at the panel's edge.
    std::stable_sort(plekken.begin(), plekken.end(), [](const auto& a, const auto& b) {
        return a.boven != b.boven ? a.boven < b.boven : a.links < b.links;
    });
    int verschuiving = 0;
    int rechts = 0;
    for (std::size_t i = 0; i < plekken.size(); ++i) {
        PersoonIndeling::Plek& plek = plekken[i];
        if (i == 0 || plekken[i - 1].boven != plek.boven) verschuiving = 0;
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(plek.naam)));
        if (!w) continue;
        plek.links += verschuiving;
        const int voor = verschuiving;
        const bool opschrift = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
        const int nodig = opschrift ? w->sizeHint().width() : 1;
        if (nodig > plek.breedte) {
            verschuiving += nodig - plek.breedte;
            plek.breedte = nodig;
        }
        const bool laatste = i + 1 == plekken.size() || plekken[i + 1].boven != plek.boven;
        if (laatste && voor > 0) plek.breedte = std::max(std::max(1, nodig), plek.breedte - voor);
        objStyle::SetBounds(w, plek.links, plek.boven, plek.hoogte, plek.breedte);
        rechts = std::max(rechts, plek.links + plek.breedte);
    }
    return rechts;
}

void TFrmPersoonPaginas::ZetTabvolgorde(const std::vector<const char*>& volgorde)
{
    QWidget* vorige = nullptr;
    for (const char* naam : volgorde) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
        if (!w) continue;
        if (vorige) QWidget::setTabOrder(vorige, w);
        vorige = w;
    }
}

void TFrmPersoonPaginas::VerversOverlijden()
{
    if (!VerversVeldenPagina(PersoonPaginaBeschrijving::Overlijden())) return;
    // The burial picture 5 pixels right of its heading, which grows with its text.
    auto* kop = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("LblBegrafenisGroep")));
    auto* beeld = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("imgBegrafenis")));
    if (kop && beeld) {
        kop->resize(std::max(kop->width(), kop->sizeHint().width()), kop->height());
        beeld->move(kop->x() + kop->width() + 5, beeld->y());
    }
}

namespace {

// The form of the selected relation; -1 while none is selected.
int HuidigeVorm(const PersonComplete& persoon)
{
    const std::int32_t index = persoon.HuidigeRelatieIndex();
    if (index < 0 || std::size_t(index) >= persoon.Relaties.size()) return -1;
    return persoon.CurrentRelation().Relatievorm;
}

} // namespace

void TFrmPersoonPaginas::TitelBreedte()
{
    // The title grows with the form's name, the picture stands right of it.
    auto* titel = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("lblHuwelijk")));
    auto* beeld = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("imgHuwelijk")));
    if (!titel || !beeld) return;
    titel->resize(std::max(titel->width(), titel->sizeHint().width()), titel->height());
    beeld->move(titel->x() + titel->width(), beeld->y());
}

void TFrmPersoonPaginas::PageHuwelijkChange(int index)
{
    if (VensterInOpbouw) return;
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    RelatiePagina::OnthoudSubPagina(HuidigeVorm(*persoon), index);
}

bool TFrmPersoonPaginas::ZetPaginaZelf(QWidget* pagina)
{
    if (!m_tabs || !pagina) return false;
    const int index = m_tabs->indexOf(pagina);
    if (index < 0) return false;
    const bool was = m_paginaZelf;
    m_paginaZelf = true;
    m_tabs->setCurrentIndex(index);
    m_paginaZelf = was;
    return true;
}

void TFrmPersoonPaginas::RelatieTabVerversen()
{
    PersonComplete* persoon = Persoon();
    auto* pagina = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabPersHuwelijk")));
    if (!persoon || !pagina || !m_tabs) return;
    Opbouw opbouw;
    // 1. The note panel by the setting; the relation fields fill the page without it.
    auto* notitie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlHuwelijkNotitie")));
    auto* splitter = qobject_cast<QSplitter*>(m_controls.value(QStringLiteral("splitHuwelijkBottom")));
    if (notitie && splitter) {
        const int hoogte = Nsprogrammasettings::ProgramSettings.MainScreen.PanelLeftHeight;
        NotitieTonen(splitter, notitie, nsStirwenSettings::PreferencesScreenMain.ShowNote,
                     (hoogte > 0 ? hoogte : 900) * 2 / 3);
    }
    // 2. The form's name on the tab and the title.
    const int tab = m_tabs->indexOf(pagina);
    const QString naam = RelatieVormNaam(persoon->CurrentPartner(), false, true);
    m_tabs->setTabText(tab, naam);
    if (auto* titel = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("lblHuwelijk")))) {
        titel->setText(naam);
        TitelBreedte();
    }
    // 3. The page only for a person with partners whose selected relation is one.
    const int vorm = HuidigeVorm(*persoon);
    const bool zichtbaar = !persoon->Partners.empty() && vorm != RelatievormGeen;
    if (!zichtbaar) {
        if (m_tabs->currentWidget() == pagina) {
            m_relatieVerlaten = true;
            ZetPaginaZelf(qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabPersoon"))));
        }
        m_tabs->setTabVisible(tab, false);
    } else {
        m_tabs->setTabVisible(tab, true);
        if (m_relatieVerlaten) {
            m_relatieVerlaten = false;
            ZetPaginaZelf(pagina);
        }
    }
    // 5. The sub-pages of the form; "Geen relatie" leaves them as they are.
    if (const std::optional<RelatiePagina::Vorm> v = RelatiePagina::VormVan(vorm < 0 ? 0 : vorm);
        v && m_pageHuwelijk) {
        const auto sub = [this](const char* n) {
            return qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(n)));
        };
        const int ondertrouw = m_pageHuwelijk->indexOf(sub("TabTHHOndertrouw"));
        const int kerk = m_pageHuwelijk->indexOf(sub("TabTHHKHuwelijk"));
        m_pageHuwelijk->setTabVisible(ondertrouw, v->ondertrouw);
        if (v->ondertrouw) m_pageHuwelijk->setTabText(ondertrouw, v->ondertrouwTitel);
        m_pageHuwelijk->setTabVisible(kerk, v->kerk);
        if (v->kerk) m_pageHuwelijk->setTabText(kerk, v->kerkTitel);
        m_pageHuwelijk->setCurrentIndex(v->actief);
        if (QWidget* w = sub("pnlBeeindiging")) w->setVisible(v->beeindiging);
        if (QWidget* w = sub("pnlHuwelijkGetuigen")) w->setVisible(v->getuigen);
        if (QWidget* w = sub("GrdHuwGetuigen")) w->setVisible(v->getuigen);
    }
    // 6. The note mark on the tab.
    NotitieMerk(m_tabs, pagina,
                nsStirwenSettings::PreferencesScreen.ShowTabNote &&
                    !TekstVan(m_controls.value(QStringLiteral("_RELANOTE"))).isEmpty());
}

void TFrmPersoonPaginas::MaakGrids()
{
    struct GridDef
    {
        const char* naam;
        const char* paneel;
        int kolommen;
        bool kop;
        const char* hint;
    };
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
        grid->SetColCount(d.kolommen);
        grid->SetRowCount(d.kop ? 2 : 1);
        grid->SetDefaultRowHeight(16);
        grid->AnchorHint = false;
        grid->SetGridImages(SymboolPlaatjes::Roosterplaatjes());
        TAdvStringGridRooster(*grid, d.kop);
        QString hint = QString::fromLatin1(d.hint);
        if (!hint.isEmpty() && !hint.startsWith(QLatin1Char('|'))) hint = Vertaal(hint) + hintNummer(naam);
        grid->SetHint(hint);
        paneel->layout()->addWidget(grid);
        m_controls.insert(naam, grid);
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
    if (auto* levensloop = Grid(QStringLiteral("GrdLevensloop"))) levensloop->SetRowCount(2);
    if (auto* rechts = Grid(QStringLiteral("GrdVerwantenRight"))) rechts->setProperty("Tag", 1);
    if (auto* links = Grid(QStringLiteral("GrdVerwantenLeft"))) links->setProperty("Tag", 0);
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind", "GrdGezin"}) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        grid->SetColWidth(0, 1);
        grid->SetColWidth(2, 0);
        grid->viewport()->installEventFilter(new BijNieuweMaat(grid, [grid] { FamilieKolomBreedte(grid); }));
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
        item->setProperty(kRij, -1);
        menu->setProperty(kRij, -1);
        m_controls.insert(menu->objectName(), menu);
        m_controls.insert(item->objectName(), item);
        m_menus.insert(grid, menu);
        connect(item, &QAction::triggered, this, [this, item] {
            if (FamilieKlik) FamilieKlik(item, item->property(kRij).toInt());
        });
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](QPoint plek) {
            const auto [kolom, rij] = grid->CellAt(plek);
            FamilieRechtsKlik(grid, rij, kolom);
            QMenu* popup = Popup(grid);
            if (!popup) popup = KopPopup(grid);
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
            SetTag(item, tag++);
            m_controls.insert(item->objectName(), item);
            connect(item, &QAction::triggered, this, [this, item, menu] {
                if (FamilieKlik) FamilieKlik(item, menu->property(kRij).toInt());
            });
        }
    };
    const auto zekerheid = [rijItems](const char* popup, const char* soort) {
        const QByteArray s(soort);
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
        SetTag(vorm, naam == QLatin1String("_MARR")   ? 0
                     : naam == QLatin1String("_REGI") ? 1
                     : naam == QLatin1String("_TOGE") ? 2
                     : naam == QLatin1String("_OTHE") ? 3
                     : naam == QLatin1String("_NORE") ? 4
                                                      : 5);
        m_controls.insert(naam, vorm);
        connect(vorm, &QAction::triggered, this, [this, vorm] {
            if (!VensterInOpbouw && RelatievormKlik) RelatievormKlik(vorm);
        });
    }
    zekerheid("PupPartner", "Partner");
    bewegingen("PupPartner", "Partner");
    TAdvStringGrid* partner = Grid(QStringLiteral("GrdPartner"));
    partner->OnSelectionChanged = [this, partner] { GrdPartnerSelectCell(partner->Row()); };
    partner->viewport()->installEventFilter(this);
    Grid(QStringLiteral("GrdLevensloop"))->OnEndColumnSize = [this](int) { GrdLevensloopEndColumnSize(); };
    for (const char* naam : {"GrdVerwanten", "GrdVerwantenLeft", "GrdVerwantenRight"})
        Grid(QString::fromLatin1(naam))->OnEndColumnSize = [this, naam](int) {
            VerwantenKolomGewijzigd(QString::fromLatin1(naam));
        };
    Grid(QStringLiteral("GrdFeit"))->OnEndColumnSize = [this](int) { FeitKolommenIndelen(); };
    TAdvStringGrid* kind = Grid(QStringLiteral("GrdKind"));
    kind->OnSelectionChanged = [this, kind] { GrdKindSelectCell(kind->Row()); };
    kind->OnKeyDown = [this](int& toets, TShiftState shift) {
        GrdKindKeyDown(toets, (shift & ssShift) != 0);
    };
}

// ---- access

QObject* TFrmPersoonPaginas::Control(const QString& naam) const
{
    return m_controls.value(naam);
}

TAdvStringGrid* TFrmPersoonPaginas::Grid(const QString& naam) const
{
    return qobject_cast<TAdvStringGrid*>(m_controls.value(naam));
}

PersonComplete* TFrmPersoonPaginas::Persoon() const
{
    return m_omgeving.persoon ? m_omgeving.persoon() : nullptr;
}

bool TFrmPersoonPaginas::MagBewaren() const
{
    if (nsStirwen::ReadOnlyMode) return false;
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    return boom && boom->IsOpen() && Persoon() && Persoon()->Nummer() != 0;
}

// ---- field editing

bool TFrmPersoonPaginas::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        VeldEnter(watched);
        break;
    case QEvent::FocusOut: {
        // Focus taken by a menu or another window commits nothing.
        const Qt::FocusReason reden = static_cast<QFocusEvent*>(event)->reason();
        if (reden != Qt::PopupFocusReason && reden != Qt::ActiveWindowFocusReason &&
            reden != Qt::MenuBarFocusReason)
            VeldExit(watched);
        break;
    }
    case QEvent::KeyRelease: {
        const auto* toets = static_cast<QKeyEvent*>(event);
        const int k = toets->key();
        const bool navigatie = toets->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (navigatie) {
            // Caret moves and selections change what the Edit menu offers.
            const bool ctrl = toets->modifiers() & Qt::ControlModifier;
            const bool shift = toets->modifiers() & Qt::ShiftModifier;
            if ((ctrl && (k == Qt::Key_Left || k == Qt::Key_Right)) ||
                (shift && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End)))
                EditChange();
        } else if (k != Qt::Key_Backspace && k != Qt::Key_Clear && k != Qt::Key_Delete && k != Qt::Key_End) {
            if (auto* w = qobject_cast<QWidget*>(watched)) Autoaanvullen(w);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* muis = static_cast<QMouseEvent*>(event);
        if (watched->objectName() == QLatin1String("_SEX") && muis->button() == Qt::LeftButton) {
            SexClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && PaginaVanLabel(watched->objectName())) {
            ControlClick(watched);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            if (watched == Grid(QStringLiteral("GrdPartner"))->viewport()) GrdPartnerMouseDown();
            if (QMenu* menu = PopupVan(watched, muis->button())) {
                menu->popup(muis->globalPosition().toPoint());
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (auto* knop = qobject_cast<QAbstractButton*>(watched)) {
            m_losgelaten = knop;
            m_losShift = static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier;
        } else if (IsTekstVeld(watched)) {
            EditChange();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmPersoonPaginas::VeldEnter(QObject* control)
{
    const bool tekstveld = control && IsTekstVeld(control);
    if (control) {
        if (tekstveld || qobject_cast<QLabel*>(control)) {
            m_oudeTekst = control == m_geweigerd ? m_geweigerdOud : TekstVan(control);
            m_huidigVeld = control->objectName();
            if (tekstveld) EditChange();
        } else if (auto* knop = qobject_cast<QAbstractButton*>(control)) {
            m_oudeWaarde = knop->isChecked() ? 1 : 0;
            m_huidigVeld = control->objectName();
        } else if (qobject_cast<QAction*>(control)) {
            m_oudeWaarde = 0;
        }
        m_veldVerwerkt = false;
        if (control == m_geweigerd) m_geweigerd = nullptr;
        if (nsStirwenSettings::PreferencesScreenMain.AutomaticTab)
            if (const char* pagina = PaginaVanVeld(control->objectName())) KiesPagina(pagina);
    }
    // In a text field the navigation keys move the caret.
    if (m_omgeving.sneltoetsen) m_omgeving.sneltoetsen(!tekstveld);
}

void TFrmPersoonPaginas::VeldExit(QObject* control)
{
    BewerkenMenuUitschakelen();
    bool herbouw = false;
    bool zoek = false;
    if (VeldGewijzigd(control, &herbouw, &zoek) && m_omgeving.toonPersoon)
        m_omgeving.toonPersoon(herbouw, true, zoek ? 3 : 0);
}

bool TFrmPersoonPaginas::VeldGewijzigd(QObject* control, bool* herbouw, bool* zoek)
{
    if (!control || m_veldVerwerkt || !MagBewaren()) return false;
    PersonComplete* persoon = Persoon();
    const QString code = control->objectName();
    bool gewijzigd = false;
    bool datum = false;
    bool zoeken = false;
    if (IsTekstVeld(control)) {
        const QString tekst = VeldTrim(TekstVan(control));
        if (tekst != m_oudeTekst) {
            if (DatumVeld(code) && DatumGeweigerd(control, tekst)) return false;
            persoon->SetTextProperty(code, tekst);
            gewijzigd = true;
            datum = HerbouwVeld(code);
            zoeken = ZoekVeld(code);
            if (TFrmVensters* vensters = TFrmVensters::Instance()) vensters->RefreshTextMaintenance(0);
        }
    } else if (qobject_cast<QLabel*>(control)) {
        const QString tekst = TekstVan(control);
        if (tekst != m_oudeTekst) {
            persoon->SetTextProperty(code, tekst);
            gewijzigd = true;
            zoeken = code == QLatin1String("_SEX");
        }
    } else if (auto* knop = qobject_cast<QAbstractButton*>(control)) {
        if ((knop->isChecked() ? 1 : 0) != m_oudeWaarde) {
            persoon->SetFlagProperty(code, knop->isChecked());
            gewijzigd = true;
        }
    }
    m_veldVerwerkt = true;
    if (gewijzigd) {
        if (herbouw) *herbouw = datum;
        if (zoek) *zoek = zoeken;
        if (m_omgeving.lijstVernieuwen) m_omgeving.lijstVernieuwen();
    }
    return gewijzigd;
}

bool TFrmPersoonPaginas::DatumGeweigerd(QObject* control, const QString& tekst)
{
    const QString melding = DatumWeigering(tekst);
    if (melding.isEmpty()) return false;
    // Nothing is stored; the typed text stays in the field for correction and
    // the stored text remains the one to compare with.
    m_veldVerwerkt = true;
    m_geweigerd = control;
    m_geweigerdOud = m_oudeTekst;
    ShowError(melding);
    if (auto* veld = qobject_cast<QWidget*>(control)) {
        QTimer::singleShot(0, veld, [veld] {
            if (veld->isVisible() && veld->isEnabled()) veld->setFocus(Qt::OtherFocusReason);
        });
    }
    return true;
}

QLabel* TFrmPersoonPaginas::PaginaLabel(const char* naam, const QString& tekst, QWidget* ouder)
{
    auto* l = new QLabel(tekst, ouder);
    l->setObjectName(QString::fromLatin1(naam));
    m_controls.insert(l->objectName(), l);
    return l;
}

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

void TFrmPersoonPaginas::Tweelingwijziging(const QString& code, const QString& tekst)
{
    if (VensterInOpbouw) return;
    QObject* tweeling = m_controls.value(Tweeling(code));
    if (!tweeling) return;
    Opbouw opbouw;
    ZetTekst(tweeling, IsDatumTweeling(code) ? objDate(objDate::Parse(tekst)).Text() : tekst);
}

void TFrmPersoonPaginas::Autoaanvullen(QWidget* control)
{
    const std::optional<stwf> lijst = LijstVanTag(control->property("Tag").toInt());
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    if (!lijst || !boom || nsStirwen::ReadOnlyMode) return;
    if (TxtFile<char16_t>* store = boom->Tekstbestand(*lijst)) AutoComplete(*store, control);
}

void TFrmPersoonPaginas::VeldenKoppelen()
{
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    Opbouw opbouw;
    // Every field shows its stored text again, a refused date's field too.
    m_geweigerd = nullptr;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const QString& code = it.key();
        if (!code.startsWith(QLatin1Char('_'))) continue;
        QObject* o = it.value();
        if (IsTekstVeld(o) || qobject_cast<QLabel*>(o)) {
            ZetTekst(o, persoon->TextProperty(false, code, TekstVan(o)));
        } else if (auto* knop = qobject_cast<QAbstractButton*>(o)) {
            const QSignalBlocker stil(knop);
            const bool stand = persoon->FlagProperty(false, code, knop->isChecked());
            // Radio buttons: neither kind may be set.
            const bool exclusief = knop->autoExclusive();
            knop->setAutoExclusive(false);
            knop->setChecked(stand);
            knop->setAutoExclusive(exclusief);
        } else if (auto* item = qobject_cast<QAction*>(o)) {
            const QSignalBlocker stil(item);
            item->setChecked(persoon->FlagProperty(false, code, item->isChecked()));
        }
    }
}

void TFrmPersoonPaginas::CheckClick(QCheckBox* box)
{
    if (VensterInOpbouw) return;
    if (box->objectName() == QLatin1String("_PHOTPRIV") && PubliceerKlik) {
        // The material's publish flag belongs to the link, not to the person.
        PubliceerKlik(box->isChecked(), QApplication::keyboardModifiers() & Qt::ShiftModifier);
        return;
    }
    if (!MagBewaren()) {
        // Read-only mode: the box shows the stored state again.
        if (PersonComplete* persoon = Persoon()) {
            const QSignalBlocker stil(box);
            box->setChecked(persoon->FlagProperty(false, box->objectName(), !box->isChecked()));
        }
        return;
    }
    const bool stand = Persoon()->SetFlagProperty(box->objectName(), box->isChecked());
    {
        const QSignalBlocker stil(box);
        box->setChecked(stand);
    }
    // Stored: leaving the box later finds nothing pending.
    if (m_huidigVeld == box->objectName()) m_oudeWaarde = stand ? 1 : 0;
    // A person just made private is offered for no online search, nor are
    // his relatives.
    const bool prive = stand && box->objectName() == QLatin1String("_PRIV");
    if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, prive ? 0 : 1);
}

void TFrmPersoonPaginas::SexClick()
{
    if (!MagBewaren()) return;
    auto* label = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("_SEX")));
    VeldGewijzigd(focusWidget() ? static_cast<QObject*>(QApplication::focusWidget()) : nullptr);
    VeldEnter(label);
    const QString man = Vertaal(QStringLiteral("Man"));
    const QString vrouw = Vertaal(QStringLiteral("Vrouw"));
    const QString tekst = label->text();
    label->setText(tekst == man ? vrouw : tekst == vrouw ? Vertaal(QStringLiteral("M/V")) : man);
    VeldExit(label);
}

// ---- grids

void TFrmPersoonPaginas::VulOverzichten()
{
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    static const std::array<std::pair<const char*, const char*>, 10> kVullen = {{
        {"GrdOuder", "_FATH"},
        {"GrdPartner", "_RELA"},
        {"GrdKind", "_CHIL"},
        {"GrdGezin", "_FAMI"},
        {"GrdGetuigen", "_BIRW"},
        {"GrdHuwGetuigen", "_MARW"},
        {"GrdOvlGetuigen", "_DERW"},
        {"GrdWasGetuige", "_WITN"},
        {"GrdFeit", "_FACT"},
        {"GrdGroep", "_GROU"},
    }};
    for (const auto& [naam, token] : kVullen) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        TAdvStringGridRooster rooster(*grid, naam == std::string_view("GrdFeit"));
        persoon->FillOverviewGrid(TagTokenByName(QString::fromLatin1(token)), rooster);
    }
    for (const char* naam : {"GrdOuder", "GrdPartner", "GrdKind", "GrdGezin"})
        FamilieKolomBreedte(Grid(QString::fromLatin1(naam)));
}

void TFrmPersoonPaginas::VulFamilieGrids()
{
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    static const std::array<std::pair<const char*, const char*>, 4> kFamilie = {{
        {"GrdOuder", "_FATH"},
        {"GrdPartner", "_RELA"},
        {"GrdKind", "_CHIL"},
        {"GrdGezin", "_FAMI"},
    }};
    for (const auto& [naam, token] : kFamilie) {
        TAdvStringGrid* grid = Grid(QString::fromLatin1(naam));
        if (!grid) continue;
        grid->setUpdatesEnabled(false);
        {
            TAdvStringGridRooster rooster(*grid, false);
            persoon->FillOverviewGrid(TagTokenByName(QString::fromLatin1(token)), rooster);
        }
        FamilieKolomBreedte(grid);
        grid->setUpdatesEnabled(true);
    }
}

void TFrmPersoonPaginas::GrdPersonenDblClick(TAdvStringGrid* grid)
{
    const int rij = grid->Row();
    if (rij < 0 || rij >= grid->RowCount()) return;
    const int nummer = grid->Ints(2, rij);
    if (nummer != 0 && m_omgeving.gaNaar) m_omgeving.gaNaar(static_cast<std::uint32_t>(nummer));
}

void TFrmPersoonPaginas::GrdPartnerSelectCell(int rij)
{
    PersonComplete* persoon = Persoon();
    if (!persoon || rij < 1) return;
    persoon->SelectRelation(TagTokenByName(u"_RELA"), 0, rij - 1);
    TAdvStringGrid* getuigen = Grid(QStringLiteral("GrdHuwGetuigen"));
    TAdvStringGridRooster rooster(*getuigen, false);
    persoon->FillOverviewGrid(TagTokenByName(u"_MARW"), rooster);
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlPartnerKop"))))
        kop->setText(PaneelTekst(persoon->CurrentRelationText()));
    persoon->Load(false);
    VeldenKoppelen();
    RelatieTabVerversen();
    TAdvStringGrid* grid = Grid(QStringLiteral("GrdPartner"));
    FamilieRechtsKlik(grid, rij, 1);
}

void TFrmPersoonPaginas::GrdKindSelectCell(int rij)
{
    PersonComplete* persoon = Persoon();
    if (!persoon || rij < 1) return;
    persoon->SelectRelation(TagTokenByName(u"_CHIL"), 0, rij - 1);
    const int relatie = persoon->HuidigeRelatieIndex();
    TAdvStringGrid* partner = Grid(QStringLiteral("GrdPartner"));
    if (relatie >= 0 && partner->Row() != relatie + 1) {
        partner->SetRow(relatie + 1);
        GrdPartnerSelectCell(relatie + 1);
    }
    FamilieRechtsKlik(Grid(QStringLiteral("GrdKind")), rij, 1);
}

void TFrmPersoonPaginas::FamilieRechtsKlik(TAdvStringGrid* grid, int rij, int kolom)
{
    if (nsStirwen::ReadOnlyMode) return;
    m_popups.remove(grid);
    if (rij < 1 || kolom < 0 || rij >= grid->RowCount()) return;
    const auto nummer = static_cast<std::uint32_t>(grid->Ints(2, rij));
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    if (nummer == 0 || !boom) return;
    const PERSOON_REC record = boom->GeefPersoon(nummer);
    const int rol = grid->objectName() == QLatin1String("GrdOuder")     ? 0
                    : grid->objectName() == QLatin1String("GrdPartner") ? 1
                                                                        : 2;
    QMenu* menu = m_menus.value(grid);
    if (!menu) return;
    QAction* ontkoppel = menu->actions().value(0);
    ontkoppel->setText(OntkoppelTekst(rol, record.Persoon.Geslacht, boom->PersoonRegel(record, false)));
    // The unlink item acts on the row it was opened for.
    ontkoppel->setProperty(kRij, rij - 1);
    menu->setProperty(kRij, rij - 1);
    m_popups.insert(grid, menu);
}

QMenu* TFrmPersoonPaginas::Popup(TAdvStringGrid* grid) const
{
    return m_popups.value(grid);
}

QMenu* TFrmPersoonPaginas::KopPopup(TAdvStringGrid* grid) const
{
    if (!grid) return nullptr;
    const QString naam = grid->objectName();
    const char* menu = naam == QLatin1String("GrdOuder")     ? "PupOuderKop"
                       : naam == QLatin1String("GrdPartner") ? "PupPartnerKop"
                       : naam == QLatin1String("GrdKind")    ? "PupKindKop"
                                                             : nullptr;
    return menu ? qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(menu))) : nullptr;
}

void TFrmPersoonPaginas::GrdKindKeyDown(int& toets, bool shift)
{
    PersonComplete* persoon = Persoon();
    if (nsStirwen::ReadOnlyMode || !persoon || persoon->Kinderen.empty() || !shift) return;
    if (toets != Qt::Key_Up && toets != Qt::Key_Down) return;
    if (!persoon->GetFlag(QStringLiteral("_CHILSORT"), false)) persoon->SwitchChildrenToManualOrder();
    TAdvStringGrid* grid = Grid(QStringLiteral("GrdKind"));
    persoon->MoveChild(grid->Row() - 1, toets == Qt::Key_Up ? -1 : 1);
    toets = 0;
    grid->viewport()->update();
    if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, 0);
}

// ---- refresh

void TFrmPersoonPaginas::RefreshInterface(bool /*herbouw*/, bool materiaal)
{
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    Opbouw opbouw;
    RegelsBovenpaneel();
    RelatieTabVerversen();
    VerversOverlijden();
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlPartnerKop"))))
        kop->setText(PaneelTekst(persoon->CurrentRelationText()));
    TAdvStringGrid* partner = Grid(QStringLiteral("GrdPartner"));
    {
        TAdvStringGridRooster rooster(*partner, false);
        SelectieStil stil(rooster);
        partner->SetRow(std::max(0, persoon->HuidigeRelatieIndex()) + 1);
    }
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlKinderenKop"))))
        kop->setText(KinderenTitel(persoon->GetFlag(QStringLiteral("_CHILLESS"), false),
                                   static_cast<int>(persoon->Kinderen.size())));
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlOuderKop"))))
        kop->setText(Vertaal(QStringLiteral("Ouders")));
    if (auto* kop = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("PnlGezinKop"))))
        kop->setText(Vertaal(QStringLiteral("Gezin")));
    if (TabPersoonVerversen) TabPersoonVerversen(materiaal);
}

void TFrmPersoonPaginas::RegelsBovenpaneel()
{
    PersonComplete* persoon = Persoon();
    const bool altijd = nsStirwenSettings::PreferencesScreenMain.ShowBaptismAndBurialDate;
    const PERSOON& p = persoon->Werk.Persoon;
    const bool doop = altijd || (p.GeboorteDatum == 0 && (p.DoopDatum != 0 || p.DoopPlaats != 0));
    const bool begrafenis =
        altijd || (p.OverlijdensDatum == 0 && (p.BegraafDatum != 0 || p.BegraafPlaats != 0));
    for (const char* naam : {"LblGed", "_BAPTDATE", "LblGedTe", "_BAPTPLAC"})
        if (auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam))))
            w->setVisible(doop);
    for (const char* naam : {"LblBgr", "_BURIDATE", "LblBgrTe", "_BURIPLAC"})
        if (auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam))))
            w->setVisible(begrafenis);
    BovenpaneelIndeling();
    if (!begrafenis) return;
    const std::optional<BegrafenisTekst> t = BegrafenisTeksten(p.Begraafwijze);
    if (!t) return;
    const auto zet = [this](const char* naam, const QString& tekst, bool hint) {
        auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(naam)));
        if (!w) return;
        if (hint)
            w->setToolTip(tekst);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(tekst);
    };
    zet("LblBgr",
        t->labelHint + QLatin1Char(' ') +
            Vertaal(QStringLiteral("(Dubbelklik om tabblad Overlijden te openen)")),
        true);
    zet("_BURIDATE", t->datumHint, true);
    zet("LblBgr", t->label, false);
    zet("_BURIPLAC", t->plaatsHint, true);
    zet("LblBegrafenisGroep", t->groep, false);
}

QString TFrmPersoonPaginas::VensterTitel() const
{
    PersonComplete* persoon = Persoon();
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    if (!persoon || !boom) return {};
    TitelDelen d;
    d.profielen = CountSettingsProfiles();
    d.profiel = Nsprogrammasettings::ProfileName();
    d.map = boom->Map();
    d.naam = boom->Naam();
    d.aantal = boom->Personenlijst().Count();
    d.voornamen = TekstVan(m_controls.value(QStringLiteral("_NAMEFIRS")));
    d.tussenvoegsel = TekstVan(m_controls.value(QStringLiteral("_NAMEPREF")));
    d.achternaam = TekstVan(m_controls.value(QStringLiteral("_SURN")));
    d.nummering = persoon->Werk.Nummering();
    d.referentie = static_cast<std::int64_t>(persoon->Nummer()) == nsStamboomSettings::Settings().Reference;
    return PersoonVensterTitel(d);
}

// ---- popups and their items

void TFrmPersoonPaginas::MaakPopups()
{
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
    const auto item = [this](QMenu* menu, const Item& i) {
        QAction* item = menu->addAction(Vertaal(QString::fromUtf8(i.tekst)));
        item->setObjectName(QString::fromLatin1(i.code));
        SetTag(item, i.tag);
        m_controls.insert(item->objectName(), item);
        return item;
    };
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
        disconnect(item, &QAction::triggered, this, nullptr);
        connect(item, &QAction::triggered, this, [this, item, relatievorm] { relatievorm(this, item); });
    }
    for (const char* kop : {"PnlOuderKop", "PnlKinderenKop", "PnlPartnerKop"})
        m_controls.value(QString::fromLatin1(kop))->installEventFilter(this);
    MaakGetuigenPopups([item](QMenu* menu, const char* code, const char* tekst, int tag) {
        return item(menu, Item{code, tekst, tag});
    });
}

void TFrmPersoonPaginas::MaakGetuigenPopups(
    const std::function<QAction*(QMenu*, const char*, const char*, int)>& item)
{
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
        items.push_back(item(menu, m.koppelen, "Getuige koppelen", 0));
        items.push_back(item(menu, m.ontkoppelen, "Getuige ontkoppelen", 0));
        menu->addSeparator();
        for (int i = 0; i < 4; ++i) {
            QAction* a = item(menu, m.zekerheid[std::size_t(i)], kZekerheid[i], i);
            a->setCheckable(true);
            items.push_back(a);
        }
        menu->addSeparator();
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
            if (rij >= 1 && rij < grid->RowCount()) grid->SetRow(rij);
            menu->popup(grid->viewport()->mapToGlobal(plek));
        });
        if (paneel) {
            paneel->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(paneel, &QWidget::customContextMenuRequested, this,
                    [paneel, menu](QPoint plek) { menu->popup(paneel->mapToGlobal(plek)); });
        }
    }
    TAdvStringGrid* wasGetuige = Grid(QStringLiteral("GrdWasGetuige"));
    wasGetuige->OnDblClick = [this, wasGetuige] {
        if (GetuigeDubbelklik) GetuigeDubbelklik(wasGetuige);
    };
}

int TFrmPersoonPaginas::GetuigeRij(const TAdvStringGrid* grid)
{
    // Row 0 is the grid's (hidden) heading; a grid without a current row stands on its first row.
    return grid ? std::max(grid->Row(), 1) - 1 : -1;
}

const PERSOON_RELATIE* TFrmPersoonPaginas::GetuigenLijst(const TAdvStringGrid* grid,
                                                         PERSOON_RELATIE& kladblok) const
{
    PersonComplete* persoon = Persoon();
    if (!persoon || !grid) return nullptr;
    const QString naam = grid->objectName();
    if (naam == QLatin1String("GrdGetuigen")) return &persoon->GeboorteGetuigen;
    if (naam == QLatin1String("GrdOvlGetuigen")) return &persoon->OverlijdenGetuigen;
    if (naam == QLatin1String("GrdWasGetuige")) return &persoon->Getuigenissen;
    if (naam == QLatin1String("GrdHuwGetuigen")) {
        kladblok = persoon->CurrentRelationWitnesses();
        return &kladblok;
    }
    return nullptr;
}

void TFrmPersoonPaginas::GetuigenPopup(QMenu* menu)
{
    if (!menu) return;
    TAdvStringGrid* grid = m_getuigenMenus.key(menu, nullptr);
    PERSOON_RELATIE kladblok;
    const PERSOON_RELATIE* lijst = GetuigenLijst(grid, kladblok);
    const QList<QAction*> items = menu->actions();
    // 0 link, 1 unlink, 2 separator, 3-6 certainty, 7 separator, 8... event kinds.
    const bool leeg = !lijst || lijst->empty();
    for (int i = 1; i < items.size(); ++i) {
        QAction* a = items[i];
        if (a->isSeparator()) continue;
        a->setEnabled(!leeg);
        a->setChecked(false);
    }
    if (leeg) return;
    const int rij = GetuigeRij(grid);
    if (rij < 0 || std::size_t(rij) >= lijst->size()) return;
    const RELATIE_IDX& entry = (*lijst)[std::size_t(rij)].Relatie;
    const bool relatie = grid->objectName() == QLatin1String("GrdHuwGetuigen");
    for (QAction* a : items) {
        if (a->isSeparator()) continue;
        const int tag = Tag(a);
        const bool zekerheidItem = a != items[0] && a != items[1] && tag >= 0 && tag <= 3;
        if (zekerheidItem) {
            // A certainty outside 0 to 3 checks none.
            a->setChecked(entry.Zekerheid == std::uint32_t(tag));
        } else if (tag >= 4) {
            if (relatie) {
                a->setEnabled(entry.Type == RelatieGetuigeHuwelijk);
                if (a->isEnabled())
                    a->setChecked(entry.Subsoort == 0 ? tag == 4 : entry.Subsoort == 1 ? tag == 5 : tag == 6);
            } else {
                a->setChecked(entry.Subsoort == 0 ? tag == 4 : tag == 5);
            }
        }
    }
}

QMenu* TFrmPersoonPaginas::PopupVan(QObject* control, Qt::MouseButton knop) const
{
    if (!control) return nullptr;
    const QString naam = control->objectName();
    const bool rechts = knop == Qt::RightButton;
    const char* menu = nullptr;
    if (naam == QLatin1String("imgGeslacht") || (rechts && naam == QLatin1String("_SEX")))
        menu = "PupGeslacht";
    else if (naam == QLatin1String("LblBegrafenisGroep") || naam == QLatin1String("imgBegrafenis") ||
             (rechts && (naam == QLatin1String("LblBgr") || naam == QLatin1String("LblBgrTe"))))
        menu = "PupBegrafenis";
    else if (naam == QLatin1String("lblHuwelijk") || naam == QLatin1String("imgHuwelijk"))
        menu = "pupHuwelijk";
    else if (rechts && naam == QLatin1String("PnlOuderKop"))
        menu = "PupOuderKop";
    else if (rechts && naam == QLatin1String("PnlKinderenKop"))
        menu = "PupKindKop";
    else if (rechts && naam == QLatin1String("PnlPartnerKop"))
        menu = "PupPartnerKop";
    return menu ? qobject_cast<QMenu*>(m_controls.value(QString::fromLatin1(menu))) : nullptr;
}

void TFrmPersoonPaginas::MALEClick(QAction* item)
{
    if (!MagBewaren()) return;
    auto* label = qobject_cast<QLabel*>(m_controls.value(QStringLiteral("_SEX")));
    VeldGewijzigd(QApplication::focusWidget());
    VeldEnter(label);
    const int tag = item->property("Tag").toInt();
    label->setText(Vertaal(tag == 0   ? QStringLiteral("Vrouw")
                           : tag == 1 ? QStringLiteral("Man")
                                      : QStringLiteral("M/V")));
    VeldExit(label);
}

void TFrmPersoonPaginas::MenuClick(QAction* item)
{
    if (VensterInOpbouw) return;
    PersonComplete* persoon = Persoon();
    if (!MagBewaren()) {
        // Read-only mode: the item shows the stored state again.
        if (persoon) {
            const QSignalBlocker stil(item);
            item->setChecked(persoon->FlagProperty(false, item->objectName(), !item->isChecked()));
        }
        return;
    }
    const bool stand = persoon->SetFlagProperty(item->objectName(), item->isChecked());
    {
        const QSignalBlocker stil(item);
        item->setChecked(stand);
    }
    if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, 1);
}

void TFrmPersoonPaginas::DivMouseUp(QAbstractButton* knop, bool shift)
{
    VeldEnter(knop);
    if (shift && MagBewaren()) {
        PersonComplete* persoon = Persoon();
        for (const char* code : {"_DIVSPOK", "_DIVREG"}) {
            auto* k = qobject_cast<QAbstractButton*>(m_controls.value(QString::fromLatin1(code)));
            const bool stand = persoon->SetFlagProperty(QString::fromLatin1(code), false);
            if (!k) continue;
            const QSignalBlocker stil(k);
            k->setAutoExclusive(false);
            k->setChecked(stand);
            k->setAutoExclusive(true);
        }
    }
    VeldExit(knop);
}

void TFrmPersoonPaginas::ButKleurClick(bool shift)
{
    if (!MagBewaren()) return;
    PersonComplete* persoon = Persoon();
    if (shift) {
        persoon->SetFlagProperty(QStringLiteral("_PERSCOLO"), false);
    } else {
        const KleurKiezer& kiezer = Kiezer();
        const std::optional<QColor> kleur =
            kiezer ? kiezer(TColorToQColor(static_cast<TColor>(persoon->Werk.Persoon.Kleur))) : std::nullopt;
        if (!kleur) return;
        persoon->SetNumberProperty(QStringLiteral("_PERSCOLO"),
                                   static_cast<std::int32_t>(QColorToTColor(*kleur)));
        persoon->SetFlagProperty(QStringLiteral("_PERSCOLO"), true);
    }
    if (m_omgeving.toonPersoon) m_omgeving.toonPersoon(false, false, 1);
}

// ---- pages, labels and the Edit menu

void TFrmPersoonPaginas::KiesPagina(const char* pagina)
{
    if (!m_tabs) return;
    if (auto* w = qobject_cast<QWidget*>(m_controls.value(QString::fromLatin1(pagina)))) {
        const int index = m_tabs->indexOf(w);
        if (index >= 0) m_tabs->setCurrentIndex(index);
    }
}

void TFrmPersoonPaginas::ControlClick(QObject* label)
{
    if (label)
        if (const char* pagina = PaginaVanLabel(label->objectName())) KiesPagina(pagina);
    EditChange();
}

void TFrmPersoonPaginas::EditChange()
{
    if (VensterInOpbouw || !m_omgeving.bewerkMenu) return;
    QWidget* focus = QApplication::focusWidget();
    std::array<bool, 6> aan{};
    const QClipboard* klembord = QApplication::clipboard();
    const bool plakken = klembord && !klembord->text().isEmpty();
    if (auto* e = qobject_cast<QLineEdit*>(focus)) {
        aan = {e->isUndoAvailable(), e->hasSelectedText(), e->hasSelectedText(), plakken,
               e->hasSelectedText(), !e->text().isEmpty()};
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(focus)) {
        const bool selectie = m->textCursor().hasSelection();
        aan = {m->document()->isUndoAvailable(), selectie, selectie, plakken, selectie,
               !m->document()->isEmpty()};
    } else {
        return;
    }
    m_omgeving.bewerkMenu(aan);
}

void TFrmPersoonPaginas::BewerkenMenuUitschakelen()
{
    if (m_omgeving.bewerkMenu) m_omgeving.bewerkMenu({});
}

// ---- grid hints, the partner grid's mouse press and column sizes

void TFrmPersoonPaginas::GrdPartnerMouseDown()
{
    if (!nsStirwenSettings::PreferencesScreenMain.AutomaticTab || !m_tabs) return;
    PersonComplete* persoon = Persoon();
    if (!persoon) return;
    auto* relatie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabPersHuwelijk")));
    if (persoon->CurrentPartner().Relatievorm == RelatievormGeen) {
        if (m_tabs->currentWidget() == relatie) KiesPagina("TabPersoon");
    } else {
        KiesPagina("TabPersHuwelijk");
    }
}

void TFrmPersoonPaginas::ZetGridHint(TAdvStringGrid* grid, QPoint plek)
{
    PersonComplete* persoon = Persoon();
    Stamboom* boom = m_omgeving.boom ? m_omgeving.boom() : nullptr;
    if (!grid || !persoon || !boom) return;
    const QString naam = grid->objectName();
    if ((naam == QLatin1String("GrdPartner") && persoon->GetFlag(QStringLiteral("_RELALESS"), false)) ||
        (naam == QLatin1String("GrdKind") && persoon->GetFlag(QStringLiteral("_CHILLESS"), false))) {
        grid->SetHint(QString());
        return;
    }
    const int rij = grid->CellAt(plek).second;
    if (rij < 1 || rij >= grid->RowCount()) {
        grid->SetHint(QStringLiteral("|4"));
        return;
    }
    const auto nummer = static_cast<std::uint32_t>(grid->Ints(2, rij));
    if (nummer == 0) {
        grid->SetHint(QString());
        return;
    }
    grid->SetHint(Vertaal(QStringLiteral("Gebruik rechtermuisknop voor het ontkoppelen van ")) +
                  boom->PersoonRegel(boom->GeefPersoon(nummer), true) + QStringLiteral("|3"));
}

void TFrmPersoonPaginas::ZetGridHint(QPoint cursor)
{
    for (QWidget* w = QApplication::widgetAt(cursor); w; w = w->parentWidget()) {
        auto* grid = qobject_cast<TAdvStringGrid*>(w);
        if (!grid) continue;
        const QString naam = grid->objectName();
        if (naam != QLatin1String("GrdOuder") && naam != QLatin1String("GrdPartner") &&
            naam != QLatin1String("GrdKind"))
            return;
        const QPoint plek = grid->viewport()->mapFromGlobal(cursor);
        if (grid->viewport()->rect().contains(plek)) ZetGridHint(grid, plek);
        return;
    }
}

void TFrmPersoonPaginas::GrdLevensloopEndColumnSize()
{
    TAdvStringGrid* grid = Grid(QStringLiteral("GrdLevensloop"));
    const int eerste = grid->ColWidths(0);
    Nsprogrammasettings::ProgramSettings.MainScreen.ChronologyColumnWidth = eerste;
    grid->SetColWidth(1, std::max(0, grid->viewport()->width() - eerste));
}

void TFrmPersoonPaginas::FeitKolommenIndelen()
{
    TAdvStringGrid* grid = Grid(QStringLiteral("GrdFeit"));
    auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
    std::int32_t* breedtes[] = {&scherm.FactColumn0Width, &scherm.FactColumn1Width, &scherm.FactColumn2Width,
                                &scherm.FactColumn3Width};
    int som = 0;
    for (int kolom = 0; kolom < 4; ++kolom) {
        *breedtes[kolom] = grid->ColWidths(kolom);
        som += grid->ColWidths(kolom);
    }
    const int balk = grid->verticalScrollBar() ? grid->verticalScrollBar()->sizeHint().width() : 0;
    grid->SetColWidth(4, std::max(0, grid->width() - som - balk));
    if (PersonComplete* persoon = Persoon()) {
        TAdvStringGridRooster rooster(*grid, true);
        persoon->FillOverviewGrid(TagTokenByName(u"_FACT"), rooster);
    }
}

int TFrmPersoonPaginas::LevensloopRij() const
{
    return Grid(QStringLiteral("GrdLevensloop"))->Row() - 1;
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
    new QVBoxLayout(chronologie);
    chronologie->layout()->setContentsMargins(0, 0, 0, 0);
    chronologie->setToolTip(Vertaal(QStringLiteral("Leeftijdoverzicht")));
    naast->addWidget(chronologie);
    auto* titel = new QPlainTextEdit(pagina);
    titel->setObjectName(QStringLiteral("_PHOTTITL"));
    Veld(titel);
    auto* publiceer = new QCheckBox(VeldTekst(QStringLiteral("_PHOTPRIV")), pagina);
    publiceer->setObjectName(QStringLiteral("_PHOTPRIV"));
    Veld(publiceer);
    connect(publiceer, &QCheckBox::clicked, this, [this, publiceer] { CheckClick(publiceer); });
    m_materiaal = new MateriaalPaneel(naast, titel, publiceer);
    m_controls.insert(m_materiaal->objectName(), m_materiaal);
    for (const char* naam : {"PnlFoto", "Foto", "StaticTextMelding", "Splitter1", "PnlKnoppen", "ButFotoStart",
                             "ButFotoPrev", "ButMediaPlay", "ButFotoNext", "ButFotoEnd", "TrackBarFoto",
                             "LblMateriaal", "imgKoppelingen", "imgKoppelingenDisabled", "LblAantalKoppelingen",
                             "PupFoto", "MitMatToevoegen", "MitMatVerwijderen", "MitMatVooraan", "MitMatNaarvoren",
                             "MitMatNaarachteren", "MitMatAchteraan"})
        if (QObject* o = m_materiaal->Control(QString::fromLatin1(naam))) m_controls.insert(o->objectName(), o);
    naast->addWidget(m_materiaal);
    Veld(NotitiePaneel(splitter, "pnlPersoonBottom", "_NOTE", m_controls));
}

void TFrmPersoonPaginas::VerversTabPersoon()
{
    auto* pagina = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("TabPersoon")));
    auto* splitter = qobject_cast<QSplitter*>(m_controls.value(QStringLiteral("spliPersoonBottom")));
    auto* boven = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlChronologieEnMateriaal")));
    auto* naast = qobject_cast<QSplitter*>(m_controls.value(QStringLiteral("SplitterChronologieEnMateriaal")));
    auto* chronologie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlChronologie")));
    auto* notitie = qobject_cast<QWidget*>(m_controls.value(QStringLiteral("pnlPersoonBottom")));
    auto* memo = qobject_cast<QPlainTextEdit*>(m_controls.value(QStringLiteral("_NOTE")));
    if (!pagina || !splitter || !boven || !naast || !chronologie || !notitie || !memo || !m_materiaal) return;
    const auto& s = nsStirwenSettings::PreferencesScreenMain;
    const std::array<bool, 3> nu{s.ChronologyVisible, s.ShowImages, s.ShowNote};
    const bool eerst = !m_persoonPanelenBekend;
    const bool leeftijdAnders = eerst || nu[0] != m_persoonPanelen[0];
    const bool materiaalAnders = eerst || nu[1] != m_persoonPanelen[1];
    m_persoonPanelen = nu;
    m_persoonPanelenBekend = true;
    // The panels by their settings; the captions bold.
    chronologie->setVisible(nu[0]);
    m_materiaal->setVisible(nu[1]);
    for (const char* naam : {"pnlPersoonBottomKop", "PnlPartnerKop", "PnlKinderenKop", "PnlOuderKop", "PnlGezinKop"})
        if (auto* l = qobject_cast<QLabel*>(m_controls.value(QString::fromLatin1(naam)))) {
            QFont vet = l->font();
            vet.setBold(true);
            l->setFont(vet);
        }
    // The note's colour and the note mark on the tab.
    QPalette kleuren = memo->palette();
    kleuren.setColor(QPalette::Base, TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSecondary));
    memo->setPalette(kleuren);
    if (m_tabs)
        NotitieMerk(m_tabs, pagina, nsStirwenSettings::PreferencesScreen.ShowTabNote && !memo->toPlainText().isEmpty());
    // The note panel: the upper area two thirds of the left panel's height.
    const int hoogte = Nsprogrammasettings::ProgramSettings.MainScreen.PanelLeftHeight;
    if (nu[0] || nu[1]) {
        boven->show();
        NotitieTonen(splitter, notitie, nu[2], std::max(1, hoogte * 2 / 3));
    } else {
        // Neither upper panel: the note fills the page (or nothing shows).
        boven->hide();
        notitie->setVisible(nu[2]);
    }
    // Both upper panels: the age overview half the area's width when either changed.
    if (nu[0] && nu[1] && (leeftijdAnders || materiaalAnders)) {
        const int breed = std::max(2, naast->width() - naast->handleWidth());
        naast->setSizes({breed / 2, breed - breed / 2});
    }
}
