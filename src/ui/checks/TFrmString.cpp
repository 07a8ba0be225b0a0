/*
 * Drives a window in which the user browses one text table of the open family tree, searches it,
 * rewrites a text, gives it a sort-as text, deletes it or clears out unused ones, and looks up the
 * persons who use it. Choosing a table runs through KiesBestand, which fetches m_store again,
 * clears the found uses and enables what the table's row in kTabellen allows. The grids hold no
 * texts: LijstCel and permissie produce each cell on demand from m_store and m_gevonden, with row
 * 0 as header. Handlers that change the store ask Weigeren first and refresh the row count
 * afterwards, because positions shift while text numbers stay. Reports, navigation and the text
 * prompt come in through file-level globals that all these windows share.
 */
#include "ui/checks/TFrmString.h"

#include "base/DeveloperLog.h"
#include "base/HtmlEncoding.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/CodePage.h"
#include "platform/IdleSlot.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/TekstHouders.h"
#include "ui/TDlgTekstEdit.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"
#include "ui/VclColors.h"
#include "ui/checks/TekstRapporten.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TFrmSamenvatting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The progress window's bar while a text moves, moved directly: no window
// message is handled while the records are collected and rewritten (nothing
// may add a use meanwhile), so the bar paints itself each visible step. The
// window is hidden when the move ends, on every way out.
class DirecteBalk : public BoomVoortgang
{
public:
    explicit DirecteBalk(TfrmProgressbar& venster) : m_venster(venster), m_balk(*venster.pbTotaal) {}
    ~DirecteBalk() override { m_venster.hide(); }
    DirecteBalk(const DirecteBalk&) = delete;
    DirecteBalk& operator=(const DirecteBalk&) = delete;

    void ZetMaximum(int maximum) override
    {
        m_balk.setRange(0, std::max(maximum, 0));
        m_balk.setValue(0);
        // Both counters restart together, because Stap works with their difference; an old
        // m_getoond would keep the bar still through the start of a second phase.
        m_waarde = 0;
        m_getoond = 0;
    }
    void Stap() override
    {
        ++m_waarde;
        // About two hundred steps over the whole bar at most.
        const int stap = std::max(1, m_balk.maximum() / 200);
        // With a maximum of 1000 stap is 5, so the values 5, 10, 15 are painted; with 150 the
        // division gives 0 and the lower bound makes every step paint. Reaching the maximum passes
        // this test whatever the distance, so the bar ends full.
        if (m_waarde - m_getoond < stap && m_waarde < m_balk.maximum()) return;
        m_getoond = m_waarde;
        m_balk.setValue(std::min(m_waarde, m_balk.maximum()));
        // repaint draws at once; update would leave a paint event waiting for an event loop that
        // does not turn here.
        if (m_balk.isVisible()) m_balk.repaint();
    }

private:
    // Held by reference, so the progress window has to outlive this object, whose destructor still
    // hides it.
    TfrmProgressbar& m_venster;
    QProgressBar& m_balk;
    int m_waarde = 0;
    // The value of m_waarde at the last time the bar was drawn.
    int m_getoond = 0;
};

// clang-format off
constexpr TekstTabel kTabellen[kTekstTabellen] = {
    {"Code",               "Code",               0,  true,  true,  true},
    {"Voor- en roepnaam",  "Voor- of roepnaam",  3,  true,  true,  false},
    {"Tussenvoegsel",      "Tussenvoegsel",      2,  true,  true,  true},
    {"Achternaam",         "Achternaam",         1,  true,  true,  true},
    {"Vermeld",            "Vermeld",            24, true,  true,  false},
    {"Straat",             "Straat",             4,  true,  true,  false},
    {"Plaats",             "Plaats",             5,  true,  true,  false},
    {"Land",               "Land",               6,  true,  true,  false},
    {"Heerlijkheid",       "Heerlijkheid",       16, true,  true,  false},
    {"Onderscheiding",     "Onderscheiding",     17, true,  true,  false},
    {"Predikaat",          "Predikaat",          19, true,  true,  false},
    {"Titel",              "Titel",              20, true,  true,  false},
    {"Opleiding",          "Opleiding",          18, true,  true,  false},
    {"Beroep",             "Beroep",             7,  true,  true,  false},
    {"Functie",            "Functie",            15, true,  true,  false},
    {"Religie",            "Religie",            8,  true,  true,  false},
    {"Oorzaak overlijden", "Oorzaak overlijden", 10, true,  true,  false},
    {"Reden scheiding",    "Reden scheiding",    9,  true,  true,  false},
    {"Uitzoeken",          "Uitzoeken",          11, false, true,  false},
    {"Bronnen",            "Bron",               13, false, true,  false},
    {"Notities",           "Notities",           12, false, true,  false},
    {"Categorie",          "Categorie",          21, false, true,  false},
    {"Materiaal",          "Materiaal",          14, false, false, false},
    {"Groepen",            "Groepen",            23, false, true,  false},
    {"Match URL prefix",   "Match URL prefix",   25, false, true,  false},
};

// The field name and the main window's page of a found use's field code.
struct Veld
{
    std::int32_t code;
    const char* naam;
    // Null for a field the table gives no page, such as 175 and 263.
    const char* pagina;
};
// Searched from the top by VeldVan, so the order is free but a code that occurs twice would answer
// with its first row.
constexpr Veld kVelden[] = {
    {106, "Code", "TabPersoon"},
    {3, "Achternaam", "TabPersoon"},
    {104, "Tussenvoegsel", "TabPersoon"},
    {105, "Voornaam", "TabPersoon"},
    {96, "Roepnaam", "TabPersoon"},
    {38, "Plaats geboorte", "TabPersGeboorte"},
    {18, "Plaats doop", "TabPersGeboorte"},
    {77, "Plaats overlijden", "TabPersOverlijden"},
    {10, "Plaats begraven", "TabPersOverlijden"},
    {275, "Plaats ondertrouw", "TabPersHuwelijk/TabTHHOndertrouw"},
    {93, "Plaats burgerlijk huwelijk", "TabPersHuwelijk/TabTHHKHuwelijk"},
    {132, "Plaats kerkelijk huwelijk", "TabPersHuwelijk/TabTHHKHuwelijk"},
    {284, "Plaats ontbintenis huwelijk", "TabPersHuwelijk/TabTHHOntbintenis"},
    {147, "Plaats feit adres", "TabFeiten"},
    {145, "Feit straat", "TabFeiten"},
    {148, "Feit land", "TabFeiten"},
    {150, "Feit beroep", "TabFeiten"},
    {151, "Feit gezindte", "TabFeiten"},
    {159, "Categorie feit", "TabFeiten"},
    {157, "Feit functie", "TabFeiten"},
    {158, "Feit heerlijkheid", "TabFeiten"},
    {153, "Feit onderscheiding", "TabFeiten"},
    {156, "Feit opleiding", "TabFeiten"},
    {154, "Feit predikaat", "TabFeiten"},
    {152, "Feit titel", "TabFeiten"},
    {175, "Feit vermelding", nullptr},
    {279, "Reden scheiding", "TabPersHuwelijk/TabTHHOntbintenis"},
    {76, "Oorzaak overlijden", "TabPersOverlijden"},
    {259, "Uitzoeken (veld 1)", "TabDiversen"},
    {260, "Uitzoeken (veld 2)", "TabDiversen"},
    {261, "Uitzoeken (veld 3)", "TabDiversen"},
    {1, "Bron geboorte aangifte", "TabPersGeboorte"},
    {34, "Bron geboorte", "TabPersGeboorte"},
    {16, "Bron doop", "TabPersGeboorte"},
    {276, "Bron huwelijk ondertrouw", "TabPersHuwelijk/TabTHHOndertrouw"},
    {273, "Bron burgerlijk huwelijk", "TabPersHuwelijk/TabTHHKHuwelijk"},
    {133, "Bron kerkelijk huwelijk", "TabPersHuwelijk/TabTHHKHuwelijk"},
    {280, "Bron ontbintenis huwelijk", "TabPersHuwelijk/TabTHHOntbintenis"},
    {74, "Bron overlijden", "TabPersOverlijden"},
    {8, "Bron begrafenis", "TabPersOverlijden"},
    {115, "Bron overlijden aangifte", "TabPersOverlijden"},
    {143, "Bron feit", "TabFeiten"},
    {69, "Notitie persoon", "TabPersoon"},
    {70, "Notitie geboorte", "TabPersGeboorte"},
    {72, "Notitie overlijden", "TabPersOverlijden"},
    {263, "Notitie privacy", nullptr},
    {71, "Notitie huwelijk", "TabPersHuwelijk/TabTHHKHuwelijk"},
    {144, "Notitie feit", "TabFeiten"},
    {26, "Gekoppeld bestand padnaam", "TabPersoon"},
    {25, "Gekoppeld bestand bijschrift", "TabPersoon"},
    {0, "", nullptr},
    {517, "", nullptr},
};
// clang-format on

TFrmString::Diensten g_diensten;
// When set, VraagTekst asks this function instead of opening its dialog.
TFrmString::TekstVraag g_tekstVraag;
// When set, called by Piep in place of the application's beep.
std::function<void()> g_piep;
// Looked at twice: by the constructor to show or hide the report buttons, and by Rapport at the
// click.
TekstRapporten g_rapporten;

// The hover state shared by every text-maintenance window.
Zweven& GedeeldZweven()
{
    // Made at the first call and kept until the program ends. Each window passes its own m_zweef
    // to it, so moving from one window to another continues with the same state.
    static Zweven zweven;
    return zweven;
}

// The answer points into the constant table, so nobody frees it; an unknown code gives null, which
// both callers test.
const Veld* VeldVan(std::int32_t code)
{
    for (const Veld& v : kVelden)
        if (v.code == code) return &v;
    return nullptr;
}

// The dialog's text without leading and trailing blanks, line breaks and
// other control characters; line breaks inside stay.
QString Bijgesneden(const QString& tekst)
{
    // For "  ab" followed by a line break, begin stops at 2 and eind at 4, which leaves "ab". A
    // text of blanks alone ends with begin equal to eind and gives an empty string: WijzigTekst
    // then changes nothing, while SorteerAls takes it as removing the sort-as text. A non-breaking
    // space (0xA0) lies above the limit and stays.
    qsizetype begin = 0, eind = tekst.size();
    while (begin < eind && tekst[begin].unicode() <= 0x20)
        ++begin;
    while (eind > begin && tekst[eind - 1].unicode() <= 0x20)
        --eind;
    return tekst.mid(begin, eind - begin);
}

// The letters a to z as capitals, everything else as it is.
QString Hoofdletters(QString tekst)
{
    // An accented letter keeps its case, so a search for "é" does not find "É". The text comes in
    // by value, so the caller's copy is untouched.
    for (QChar& c : tekst)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return tekst;
}

// A data text as cell markup: escaped, its line breaks as "<br />", and every
// occurrence of zoek (ignoring case) shown as zoek in bold.
QString MetVet(const QString& tekst, const QString& zoek)
{
    // Without this exit the loop below would not end: an empty string is found at every position
    // and van would stay where it is.
    if (zoek.isEmpty()) return HtmlEncodeText(tekst);
    QString uit;
    qsizetype van = 0;
    const QString vet = QStringLiteral("<b>") + HtmlEncodeText(zoek) + QStringLiteral("</b>");
    while (true) {
        // The raw text is searched and the pieces are escaped afterwards. In escaped text a search
        // for "amp" would also hit the inside of "&amp;" and break the markup.
        const qsizetype k = tekst.indexOf(zoek, van, Qt::CaseInsensitive);
        if (k < 0) break;
        uit += HtmlEncodeText(QStringView(tekst).mid(van, k - van));
        uit += vet;
        // Continues behind the match, so matches do not overlap. For "Janssen" with "jan", k is 0
        // and van becomes 3, giving "jan" in bold followed by the tail "ssen".
        van = k + zoek.size();
    }
    uit += HtmlEncodeText(QStringView(tekst).mid(van));
    return uit;
}

// Every registered window repainted and the "Vensters" menu rebuilt, without
// handling other events meanwhile.
void AlleVenstersHertekenen()
{
    TFrmVensters* lijst = TFrmVensters::Instance();
    if (!lijst) return;
    // update only queues a paint event, so no window's code runs during the loop and the list of
    // entries stays as it is. A text-maintenance window also refreshes its counts when that paint
    // arrives.
    for (const TFrmVensters::Entry& e : lijst->Entries())
        if (e.form) e.form->update();
    lijst->BuildMenu();
}

// Shown in two situations: by Weigeren before a change starts, and by a handler when the store
// itself refuses and returns 0 or false.
QString Geweigerd()
{
    return Vertaal(QStringLiteral(
        "De stamboom is alleen-lezen geopend: teksten kunnen niet worden gewijzigd of verwijderd."));
}

} // namespace

const TekstTabel& TekstTabelVan(int index)
{
    // An index outside the table gives the nearest end, so -1 answers the first row. The other
    // functions here index kTabellen directly and rely on Tabel() for the range.
    return kTabellen[std::clamp(index, 0, kTekstTabellen - 1)];
}

// Has to be called before a window is made: the constructor decides once whether the report
// buttons show, and a function set later does not bring them back in an existing window.
void ZetTekstRapporten(TekstRapporten rapporten)
{
    g_rapporten = std::move(rapporten);
}

const TekstRapporten& Tekstrapporten()
{
    return g_rapporten;
}

// Replaces the whole set for all windows at once. Each service may be left empty; it is tested
// before it is called.
void TFrmString::ZetDiensten(Diensten diensten)
{
    g_diensten = std::move(diensten);
}

// Hands back the previous function, so a caller can put it back when done.
TFrmString::TekstVraag TFrmString::ZetTekstVraag(TekstVraag vraag)
{
    return std::exchange(g_tekstVraag, std::move(vraag));
}

std::function<void()> TFrmString::ZetPiep(std::function<void()> piep)
{
    return std::exchange(g_piep, std::move(piep));
}

TFrmString::TFrmString(QWidget* owner, Stamboom* boom) : StirwenForm(nullptr), m_boom(boom)
{
    setObjectName(QStringLiteral("FrmString"));
    BorderStyle = bsSizeable;
    WindowType = 5;
    setWindowFlags(Qt::Window);
    ZetClientSize(600, 800);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    laag->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    const auto knop = [this](QWidget* ouder, const char* naam, const char* tekst) {
        auto* b = new QToolButton(ouder);
        b->setObjectName(QString::fromLatin1(naam));
        b->setText(QString::fromUtf8(tekst));
        b->setToolTip(QString::fromUtf8(tekst));
        ZetVclClassName(b, QStringLiteral("TToolButton"));
        return b;
    };
    ToolButton1 = knop(ToolBar1, "ToolButton1", "Totaaloverzicht...");
    ToolButton2 = knop(ToolBar1, "ToolButton2", "Overzicht...");
    ButModify = knop(ToolBar1, "ButModify", "Tekst wijzigen...");
    butSort = knop(ToolBar1, "butSort", "Tekst sorteren als...");
    ButOnderhoud = knop(ToolBar1, "ButOnderhoud", "Overbodige teksten verwijderen");
    actZoeken = new QAction(QStringLiteral("Zoeken"), this);
    actZoeken->setObjectName(QStringLiteral("actZoeken"));
    actZoeken->setToolTip(QStringLiteral("Zoeken"));
    butZoeken = knop(ToolBar1, "butZoeken", "Zoeken");
    // The button takes its text and enabled state from the action from here on, which is why
    // KiesBestand switches the action and leaves the button alone. The handler is connected to the
    // action too, not to the button, so one click runs it once.
    butZoeken->setDefaultAction(actZoeken);
    cmbBestand = new QComboBox(ToolBar1);
    cmbBestand->setObjectName(QStringLiteral("cmbBestand"));
    // A place in this box is the index in kTabellen, so the items may not be sorted or filtered.
    // The last table is left out here; ZetTabel adds it when it is asked for, and showEvent adds
    // it when the test switch was given.
    for (int i = 0; i < kTekstTabellen - 1; ++i)
        cmbBestand->addItem(QString::fromUtf8(kTabellen[i].lijst));
    chkCase = new QCheckBox(QStringLiteral("Hoofdlettergevoelig"), ToolBar1);
    chkCase->setObjectName(QStringLiteral("chkCase"));
    QList<QAction*> rapportKnoppen;
    for (QWidget* w : std::initializer_list<QWidget*>{ToolButton1, ToolButton2, ButModify, butSort,
                                                      ButOnderhoud, butZoeken, cmbBestand, chkCase}) {
        QAction* a = ToolBar1->addWidget(w);
        // A widget in a toolbar is shown and hidden through the action addWidget returns;
        // setVisible on the button itself would not last. butRapport stands in an ordinary layout
        // and can be hidden directly.
        if (w == ToolButton1 || w == ToolButton2) rapportKnoppen << a;
    }
    laag->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    auto* links = new QWidget(Splitter1);
    links->setObjectName(QStringLiteral("PnlClient"));
    auto* linksLaag = new QVBoxLayout(links);
    linksLaag->setContentsMargins(0, 0, 0, 0);
    linksLaag->setSpacing(2);
    auto* zoekRij = new QHBoxLayout;
    zoekRij->setSpacing(5);
    EdtZoek = new QLineEdit(links);
    EdtZoek->setObjectName(QStringLiteral("EdtZoek"));
    EdtZoek->setContextMenuPolicy(Qt::CustomContextMenu);
    butRapport = knop(links, "butRapport", "Overzicht...");
    actZoek = new QAction(QStringLiteral("Zoek"), this);
    actZoek->setObjectName(QStringLiteral("actZoek"));
    actZoek->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    actZoek->setShortcutContext(Qt::WindowShortcut);
    addAction(actZoek);
    butZoek = knop(links, "butZoek", "Zoek");
    butZoek->setDefaultAction(actZoek);
    zoekRij->addWidget(EdtZoek, 1);
    zoekRij->addWidget(butRapport);
    zoekRij->addWidget(butZoek);
    linksLaag->addLayout(zoekRij);

    GrdLijst = new TAdvStringGrid(links);
    GrdLijst->setObjectName(QStringLiteral("GrdLijst"));
    GrdLijst->ZetColCount(2);
    // The header and one row, the smallest size used for both grids; an empty table shows that one
    // row blank.
    GrdLijst->ZetRowCount(2);
    GrdLijst->ZetDefaultRowHeight(18);
    GrdLijst->setContextMenuPolicy(Qt::CustomContextMenu);
    linksLaag->addWidget(GrdLijst, 1);

    pnlTree = new QWidget(Splitter1);
    pnlTree->setObjectName(QStringLiteral("pnlTree"));
    auto* rechtsLaag = new QVBoxLayout(pnlTree);
    rechtsLaag->setContentsMargins(0, 0, 0, 0);
    grdResultaat = new TAdvStringGrid(pnlTree);
    grdResultaat->setObjectName(QStringLiteral("grdResultaat"));
    grdResultaat->ZetColCount(2);
    grdResultaat->ZetRowCount(2);
    grdResultaat->ZetDefaultRowHeight(18);
    rechtsLaag->addWidget(grdResultaat);
    Splitter1->addWidget(links);
    Splitter1->addWidget(pnlTree);
    // Extra width goes to the text list, while the pane with found persons keeps its own when the
    // window grows.
    Splitter1->setStretchFactor(0, 1);
    laag->addWidget(Splitter1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    Paneel1 = new QLabel(StatusBar1);
    Paneel1->setObjectName(QStringLiteral("Paneel1"));
    Paneel2 = new QLabel(StatusBar1);
    Paneel2->setObjectName(QStringLiteral("Paneel2"));
    pbStatus = new QProgressBar(StatusBar1);
    pbStatus->setObjectName(QStringLiteral("pbStatus"));
    pbStatus->setTextVisible(false);
    pbStatus->hide();
    StatusBar1->addWidget(Paneel1);
    StatusBar1->addWidget(Paneel2, 1);
    StatusBar1->addPermanentWidget(pbStatus);
    laag->addWidget(StatusBar1);

    // The menus come first, because VerbindGebeurtenissen connects the actions MaakMenus creates.
    MaakMenus();
    VerbindGebeurtenissen();

    GrdLijst->setToolTip(QString());
    // A stored width of 0 means none was saved yet, and the text column starts at 200.
    GrdLijst->ZetColWidth(0, Nsprogrammasettings::ProgramSettings.Maintenance.ColumnWidthList > 0
                                 ? Nsprogrammasettings::ProgramSettings.Maintenance.ColumnWidthList
                                 : 200);
    TFrmVensters::InstalleerListKey(this);
    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return m_boom; }, ZweefIdle{[this](bool& done) { IdleHandler(done); }, this}, false);
    setWindowTitle(Vertaal(QStringLiteral("Onderhoud")) + u' ');
    StyleForm();
    // The status bar sets its height from the font it had when the panels were
    // added; the panels take the height of the font they show now.
    for (QLabel* paneel : {Paneel1, Paneel2})
        paneel->setMinimumHeight(paneel->fontMetrics().height());
    const bool rapporten = static_cast<bool>(g_rapporten);
    for (QAction* a : rapportKnoppen)
        a->setVisible(rapporten);
    butRapport->setVisible(rapporten);
    // Passing the window flags keeps this a separate window; setParent without them would drop
    // Qt::Window and place the form inside its owner.
    if (owner) setParent(owner, windowFlags());
}

// The search box's own menu and the list's menu.
void TFrmString::MaakMenus()
{
    EditMenu = new QMenu(this);
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    // Makes one entry of the search box's menu. An empty key sequence leaves the entry without a
    // shortcut, as for deleting.
    const auto bewerk = [this](const char* naam, const char* tekst, QKeySequence toets, auto doe) {
        QAction* a = EditMenu->addAction(QString::fromUtf8(tekst));
        a->setObjectName(QString::fromLatin1(naam));
        if (!toets.isEmpty()) a->setShortcut(toets);
        connect(a, &QAction::triggered, EdtZoek, doe);
    };
    bewerk("Knippen1", "Knippen", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { EdtZoek->cut(); });
    bewerk("Kopieren1", "Kopiëren", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { EdtZoek->copy(); });
    bewerk("Plakken1", "Plakken", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { EdtZoek->paste(); });
    bewerk("Verwijderen1", "Verwijderen", QKeySequence(), [this] { EdtZoek->del(); });
    bewerk("Allesselecteren1", "Alles selecteren", QKeySequence(Qt::CTRL | Qt::Key_A),
           [this] { EdtZoek->selectAll(); });
    connect(EdtZoek, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { EditMenu->popup(EdtZoek->mapToGlobal(p)); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mitWijzigen = PopupMenu1->addAction(QStringLiteral("Tekst wijzigen..."));
    mitWijzigen->setObjectName(QStringLiteral("mitWijzigen"));
    mitSorteren = PopupMenu1->addAction(QStringLiteral("Tekst sorteren als..."));
    mitSorteren->setObjectName(QStringLiteral("mitSorteren"));
    mitOnderhoud = PopupMenu1->addAction(QStringLiteral("Overbodige teksten verwijderen"));
    mitOnderhoud->setObjectName(QStringLiteral("mitOnderhoud"));
    mitZoek = PopupMenu1->addAction(QStringLiteral("Zoek bijbehorende personen..."));
    mitZoek->setObjectName(QStringLiteral("mitZoek"));
    mitZoek->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // A scroll area reports this point relative to its viewport. Mapping it from the grid itself
    // would open the menu too high by the height of the header.
    connect(GrdLijst, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { PopupMenu1->popup(GrdLijst->viewport()->mapToGlobal(p)); });
}

// The buttons, menu items and grids, each to its handler.
void TFrmString::VerbindGebeurtenissen()
{
    // The number becomes the report kind in Rapport: 0 and 1 work on the text list, 2 on the found
    // persons. It has to match the order of that enum's values.
    connect(ToolButton1, &QToolButton::clicked, this, [this] { Rapport(0); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { Rapport(1); });
    connect(butRapport, &QToolButton::clicked, this, [this] { Rapport(2); });
    connect(ButModify, &QToolButton::clicked, this, [this] { EditTekst(); });
    connect(mitWijzigen, &QAction::triggered, this, [this] { EditTekst(); });
    connect(butSort, &QToolButton::clicked, this, [this] { SorteerAls(); });
    connect(mitSorteren, &QAction::triggered, this, [this] { SorteerAls(); });
    connect(ButOnderhoud, &QToolButton::clicked, this, [this] { ButOnderhoudClick(); });
    connect(mitOnderhoud, &QAction::triggered, this, [this] { ButOnderhoudClick(); });
    connect(actZoeken, &QAction::triggered, this, [this] { actZoekenExecute(); });
    connect(actZoek, &QAction::triggered, this, [this] { butZoekClick(); });
    connect(mitZoek, &QAction::triggered, this, [this] { butZoekClick(); });
    // textChanged also fires when the program sets the text, so a search text from ZetZoektekst
    // moves the selection just as typing does.
    connect(EdtZoek, &QLineEdit::textChanged, this, [this] { EdtZoekChange(); });
    // activated fires for a choice by the user and not for setCurrentIndex, so ZetTabel has to
    // call KiesBestand itself.
    connect(cmbBestand, &QComboBox::activated, this, [this] { KiesBestand(); });
    // clicked does not fire for setChecked, so KiesBestand can show the store's setting without
    // starting a switch.
    connect(chkCase, &QCheckBox::clicked, this, [this] { chkCaseClick(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { PnlClientResize(); });

    GrdLijst->OnGetDisplText = [this](int col, int row, QString& tekst) { tekst = LijstCel(col, row); };
    // LijstCel puts the search text in bold in the selected row alone, so after a click both the
    // old and the new row need drawing.
    GrdLijst->OnClickCell = [this](int, int) { GrdLijst->viewport()->update(); };
    // In test mode the hint gives the number of the selected text.
    GrdLijst->OnSelectionChanged = [this] {
        if (nsStirwen::TestMode.load()) GrdLijst->ZetHint(QString::number(NummerOpRij(GrdLijst->Row())));
    };
    GrdLijst->OnDblClick = [this] {
        const QPoint p = GrdLijst->viewport()->mapFromGlobal(QCursor::pos());
        const auto [col, row] = GrdLijst->CellAt(p);
        // A double click beside the columns counts for the current column; a row that holds no
        // text is refused by GrdLijstDblClickCell.
        GrdLijstDblClickCell(row, col < 0 ? GrdLijst->Col() : col);
    };
    GrdLijst->OnKeyDown = [this](int& key, TShiftState shift) { GrdLijstKeyDown(key, (shift & ssShift) != 0); };
    GrdLijst->OnEndColumnSize = [this](int) { PnlClientResize(); };
    grdResultaat->OnEndColumnSize = [this](int) { PnlClientResize(); };
    grdResultaat->OnGetDisplText = [this](int col, int row, QString& tekst) { tekst = permissie(col, row); };
    grdResultaat->OnDblClick = [this] { ToonPersoon(true); };
    // Handled at the release of the key, when the grid has already moved, so ToonPersoon reads the
    // new row. The false passed there asks for the person without bringing that window to the
    // front.
    grdResultaat->OnKeyUp = [this](int& key, TShiftState) {
        if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_END ||
            key == VK_HOME)
            ToonPersoon(false);
    };
}

TFrmString::~TFrmString()
{
    // The idle handler captures this window, so it has to be gone before the window is.
    ClearIdleHandler(this);
}

void TFrmString::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    // The window owns what it gets here. Null switches the hover summary off, because IdleHandler
    // skips that step without it.
    m_zweef = std::move(vensters);
}

// ---- the table

int TFrmString::Tabel() const
{
    // A box without a selection answers -1, which becomes the first table. The box gets no more
    // items than kTabellen has rows, so the result can index that table directly.
    return std::max(0, cmbBestand->currentIndex());
}

void TFrmString::ZetTabel(int index)
{
    // Adding the last table comes before the range check below, which would otherwise turn a
    // request for it into table 0.
    if (index == kTekstTabellen - 1 && cmbBestand->count() < kTekstTabellen)
        cmbBestand->addItem(Vertaal(QString::fromUtf8(kTabellen[index].lijst)));
    if (index < 0 || index >= cmbBestand->count()) index = 0;
    cmbBestand->setCurrentIndex(index);
    m_tabelNaam = Vertaal(QString::fromUtf8(kTabellen[index].naam));
    m_store = m_boom ? m_boom->TekstbestandVanSoort(kTabellen[index].soort) : nullptr;
    // For a hidden window the choice, the name and the store are enough; showEvent runs
    // KiesBestand later and builds the rest.
    if (isVisible()) KiesBestand();
}

void TFrmString::ZetZoektekst(const QString& tekst)
{
    EdtZoek->setText(tekst);
}

// Also the general refresh after a change, as in WijzigTekst and chkCaseClick. It does not choose
// a row, so a caller that wants to keep its place remembers the row first and calls KiesRij
// afterwards.
void TFrmString::KiesBestand()
{
    chkCase->blockSignals(true);
    chkCase->setEnabled(false);
    // Starts from off and disabled; a table with a case setting turns the box on again below and
    // shows what its store says.
    chkCase->setChecked(false);

    const int index = Tabel();
    const TekstTabel& tabel = kTabellen[index];
    Nsprogrammasettings::ProgramSettings.Maintenance.Last = index;
    // Null for a closed tree. Everything below then acts as for an empty table: buttons off, one
    // blank row, a count of 0.
    m_store = m_boom && m_boom->IsOpen() ? m_boom->TekstbestandVanSoort(tabel.soort) : nullptr;
    m_tabelNaam = Vertaal(QString::fromUtf8(tabel.naam));
    if (tabel.hoofdletters && m_store) {
        chkCase->setEnabled(true);
        chkCase->setChecked(m_store->IsCaseSensitive());
    }
    chkCase->blockSignals(false);

    butRapport->setEnabled(false);
    const bool teksten = m_store && m_store->Count() > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{butZoek, butSort, ToolButton1, ToolButton2, ButModify})
        w->setEnabled(teksten);
    for (QAction* a : {actZoeken, actZoek, mitWijzigen, mitSorteren, mitZoek})
        a->setEnabled(teksten);
    // Has to follow the general switching above, which would enable these controls again. A table
    // without sort-as texts has one column and no header.
    if (!tabel.sorteerAls) {
        butSort->setEnabled(false);
        mitSorteren->setEnabled(false);
        GrdLijst->ZetColCount(1);
        GrdLijst->horizontalHeader()->hide();
    } else {
        GrdLijst->ZetColCount(2);
        GrdLijst->horizontalHeader()->show();
    }
    if (!tabel.wijzigen) {
        ButModify->setEnabled(false);
        mitWijzigen->setEnabled(false);
    }
    // The loop above looked at the number of texts alone; this search also needs something in the
    // search box.
    actZoeken->setEnabled(teksten && !EdtZoek->text().isEmpty());

    setWindowTitle(Vertaal(QStringLiteral("Onderhoud")) + u' ' + m_tabelNaam);
    // Comes after the column count is set, because one column gets the full width and two are
    // divided.
    PnlClientResize();
    ZetRijen();

    // The found uses belong to a text number of the table as it was; kept, they would show persons
    // for a different text.
    m_gevonden.Clear();
    m_gezocht = 0;
    grdResultaat->ZetRowCount(2);
    grdResultaat->viewport()->update();
    ToonAantal();
    AlleVenstersHertekenen();
}

// The row count is all the grid has to know, since LijstCel reads the texts when it paints. Five
// texts give six rows, and no texts give two: the header and a blank one.
void TFrmString::ZetRijen()
{
    const int aantal = m_store ? static_cast<int>(m_store->Count()) : 0;
    GrdLijst->ZetRowCount(1 + std::max(aantal, 1));
    GrdLijst->viewport()->update();
}

// Called from every paint of the window, so it should stay cheap and change nothing but the two
// labels.
void TFrmString::ToonAantal()
{
    QString tekst = Vertaal(QStringLiteral("Teksten")) + QStringLiteral(": ") +
                    QString::number(m_store ? m_store->Count() : 0);
    if (nsStirwen::TestMode.load() && m_store)
        tekst += QStringLiteral(" (") + QString::number(m_store->WriteCount()) + u')';
    Paneel1->setText(tekst);
    Paneel2->setText(Vertaal(QStringLiteral("Gevonden")) + QStringLiteral(": ") +
                     QString::number(m_gevonden.Count()));
}

// ---- the text list

int TFrmString::Positie(int row) const
{
    // Row 1 is position 0. -1 covers the header, the blank row of an empty table and any row past
    // the last text, so callers need one test for "no text here".
    const int positie = row - 1;
    if (!m_store || positie < 0 || positie >= static_cast<int>(m_store->Count())) return -1;
    return positie;
}

// Returns 0 when the row has no text. Handlers take this number before they change anything,
// because the same row can hold another text afterwards.
std::uint32_t TFrmString::NummerOpRij(int row) const
{
    const int positie = Positie(row);
    if (positie < 0) return 0;
    std::uint32_t id = 0, alias = 0;
    m_store->TextAndAliasBySortedPosition(static_cast<std::uint32_t>(positie), id, alias);
    return id;
}

QString TFrmString::LijstCel(int col, int row)
{
    if (row == 0) {
        // Only the tables with a sort-as column show their header.
        return QStringLiteral("<FONT>") +
               HtmlEscape(Vertaal(col == 0 ? QStringLiteral("Tekst") : QStringLiteral("Sorteren als"))) +
               QStringLiteral("</FONT>");
    }
    const int positie = Positie(row);
    if (positie < 0) return QStringLiteral("<FONT></FONT>");
    std::uint32_t id = 0, alias = 0;
    const QString tekst = m_store->TextAndAliasBySortedPosition(static_cast<std::uint32_t>(positie), id, alias);
    if (col == 0) {
        // Other rows get an empty search text, for which MetVet only escapes.
        const QString zoek = row == GrdLijst->Row() ? EdtZoek->text() : QString();
        // Multi-line texts (notes) show whole: one default row height per line.
        const int regels = static_cast<int>(tekst.count(u'\n')) + 1;
        // A note with two line breaks counts 3 lines and gets 3 times the default, 54 pixels at
        // the 18 set in the constructor.
        const int hoogte = GrdLijst->DefaultRowHeight() * regels;
        // This runs while the grid paints, so a height is set only when it differs; otherwise
        // every paint would resize the row again.
        if (GrdLijst->RowHeights(row) != hoogte) GrdLijst->ZetRowHeight(row, hoogte);
        return QStringLiteral("<FONT>") + MetVet(tekst, zoek) + QStringLiteral("</FONT>");
    }
    // The alias is the number of another text in the same store, and 0 means the text has no
    // sort-as text.
    const QString sorteer = alias != 0 ? m_store->Tekst(alias) : QString();
    return QStringLiteral("<FONT>") + HtmlEncodeText(sorteer) + QStringLiteral("</FONT>");
}

void TFrmString::KiesRij(int row)
{
    // A row out of range becomes row 1, which always exists because the grid keeps at least two
    // rows. Callers may therefore pass a row that disappeared in the meantime.
    if (row < 1 || row >= GrdLijst->RowCount()) row = 1;
    GrdLijst->ZetRow(row);
    // Scrolls only when the texts do not all fit. With 10 texts RowCount is 11, so a grid that
    // shows 10 rows or more stays where it is.
    if (GrdLijst->VisibleRowCount() < GrdLijst->RowCount() - 1) GrdLijst->ZetTopRow(row);
    GrdLijst->viewport()->update();
}

void TFrmString::EdtZoekChange()
{
    GrdLijst->BeginUpdate();
    // An empty search box leaves the selection alone. The position counts from 0, hence the 1
    // added for the header; a position past the last text ends at row 1 through KiesRij.
    if (m_store && !EdtZoek->text().isEmpty())
        KiesRij(static_cast<int>(m_store->TextPosition(EdtZoek->text())) + 1);
    GrdLijst->EndUpdate();
    GrdLijst->viewport()->update();
    actZoeken->setEnabled(!EdtZoek->text().isEmpty() && m_store && m_store->Count() > 0);
}

void TFrmString::Piep() const
{
    if (g_piep)
        g_piep();
    else
        QApplication::beep();
}

void TFrmString::actZoekenExecute()
{
    // The search text as the 8-bit code page gives it back.
    const QString zoek = Hoofdletters(CodePageToUnicode(
        UnicodeToCodePage(EdtZoek->text(), CodePage::Windows1252), CodePage::Windows1252));
    if (zoek.isEmpty() || !m_store) return;
    const int aantal = static_cast<int>(m_store->Count());
    if (aantal == 0) return;
    // Begins behind the selected text, so pressing again goes to the next match. Without a valid
    // row Positie gives -1 and the search begins at 0.
    int start = Positie(GrdLijst->Row()) + 1;
    if (start >= aantal) {
        start = 0;
        Piep();
    }
    for (int i = 0; i < aantal; ++i) {
        // Goes round the list once. With 5 texts and row 3 selected, start is 3 and the positions
        // tried are 3, 4, 0, 1, 2; the selected text comes last and is found again when it is the
        // sole match. From row 5, start is 5 and becomes 0, with a beep.
        const int positie = (start + i) % aantal;
        std::uint32_t id = 0, alias = 0;
        const QString tekst = m_store->TextAndAliasBySortedPosition(static_cast<std::uint32_t>(positie), id, alias);
        if (Hoofdletters(tekst).contains(zoek)) {
            KiesRij(positie + 1);
            return;
        }
    }
    Piep();
}

void TFrmString::GrdLijstDblClickCell(int row, int col)
{
    if (Positie(row) < 0) return;
    // EditTekst and SorteerAls read the row from the grid, so it is selected before either is
    // called.
    GrdLijst->ZetRow(row);
    if (col == 0)
        EditTekst();
    else if (col == 1)
        SorteerAls();
}

// ---- found uses

bool TFrmString::ZoekGebruik(PersoonRegels& rijen, std::uint32_t nummer)
{
    // Emptied before anything else, so a closed tree gives false with no rows instead of an
    // earlier result. Otherwise the answer is what the tree's own search returned, and the uses it
    // found are listed in either case.
    rijen.Clear();
    if (!m_boom || !m_boom->IsOpen()) return false;
    std::vector<TekstGebruik> gebruik;
    const bool heel = m_boom->ZoekGebruik(kTabellen[Tabel()].soort, nummer, gebruik);
    for (const TekstGebruik& g : gebruik) {
        QString label;
        // A use without a person keeps number 0 and an empty label; permissie shows it as unknown.
        if (g.persoon != 0) {
            const PERSOON_REC persoon = m_boom->GeefPersoon(g.persoon);
            label = m_boom->PersoonLabel(persoon, true);
        }
        rijen.Add(static_cast<std::int32_t>(g.persoon), g.veldcode, label);
    }
    // Sorted once all rows are in. The stored label is also what permissie falls back on when the
    // person can no longer be read.
    rijen.SorteerOpTekst();
    return heel;
}

void TFrmString::butZoekClick()
{
    if (!m_store || m_store->Count() == 0) return;
    pbStatus->show();
    // Lets the progress bar appear but holds back clicks and keys, so the user cannot choose
    // another table or row between this line and the search.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Kept for the report, which names the text these uses belong to even after the selection has
    // moved.
    m_gezocht = NummerOpRij(GrdLijst->Row());
    ZoekGebruik(m_gevonden, m_gezocht);
    ToonAantal();
    grdResultaat->ZetRowCount(1 + std::max<int>(static_cast<int>(m_gevonden.Count()), 1));
    grdResultaat->ZetRow(1);
    grdResultaat->viewport()->update();
    butRapport->setEnabled(!m_gevonden.empty());
    pbStatus->hide();
}

QString TFrmString::VeldNaam(std::int32_t veldcode)
{
    const Veld* v = VeldVan(veldcode);
    if (!v || !*v->naam) return {};
    return Vertaal(QString::fromUtf8(v->naam));
}

// Null both for an unknown code and for a field without a page, so a caller cannot tell the two
// apart.
const char* TFrmString::VeldPagina(std::int32_t veldcode)
{
    const Veld* v = VeldVan(veldcode);
    return v ? v->pagina : nullptr;
}

QString TFrmString::permissie(int col, int row) const
{
    if (row == 0)
        return HtmlEscape(Vertaal(col == 0 ? QStringLiteral("Persoon") : QStringLiteral("Veld")));
    const int index = row - 1;
    if (index < 0 || index >= static_cast<int>(m_gevonden.Count())) return {};
    const PersoonRegel& r = m_gevonden[static_cast<std::size_t>(index)];
    if (col == 1) return HtmlEscape(VeldNaam(r.Veldcode()));
    if (r.Persoon() == 0) return HtmlEscape(Vertaal(QStringLiteral("[onbekend]")));
    if (!m_boom || !m_boom->IsOpen()) return {};
    const auto nummer = static_cast<std::uint32_t>(r.Persoon());
    // Read again at every paint, so the label follows later edits of the person without a new
    // search.
    const PERSOON_REC persoon = m_boom->GeefPersoon(nummer);
    // Number 0 means the tree gave no person for this number; the label from the time of the
    // search is shown instead.
    if (persoon.Persoon.Nummer == 0) return HtmlEscape(r.Tekst());
    // The label is data and is escaped; the colour tag and the icons are markup and go in as they
    // are. The colour tag has to open the FONT element that is closed here.
    return m_boom->PersoonKleurTag(persoon) + HtmlEscape(m_boom->PersoonLabel(persoon, true)) +
           m_boom->PersoonIconen(nummer, true) + QStringLiteral("</FONT>");
}

void TFrmString::ToonPersoon(bool voorgrond)
{
    if (m_gevonden.empty()) return;
    const int index = grdResultaat->Row() - 1;
    if (index < 0 || index >= static_cast<int>(m_gevonden.Count())) return;
    const PersoonRegel& r = m_gevonden[static_cast<std::size_t>(index)];
    if (r.Persoon() == 0) {
        ShowError(QStringLiteral("Onbekend persoon"));
        // If the message took the activation away, changeEvent cleared the idle handler; it is set
        // again once this window is active.
        if (isActiveWindow()) ZetIdleHandler([this](bool& done) { IdleHandler(done); }, this);
        return;
    }
    if (g_diensten.gaNaar) g_diensten.gaNaar(static_cast<std::uint32_t>(r.Persoon()), r.Veldcode(), voorgrond);
}

// Handles the tree's search queue first and the hover summary after it. The hover state gets
// DoelOnder as a function, so it can ask for the person under the cursor when it needs one.
void TFrmString::IdleHandler(bool&)
{
    if (!m_boom) return;
    m_boom->VerwerkZoekwachtrij();
    if (m_zweef)
        GedeeldZweven().Pas(*m_zweef, m_boom->IsOpen(), [this](QPoint cursor) { return DoelOnder(cursor); });
}

std::optional<ZweefDoel> TFrmString::DoelOnder(QPoint cursor) const
{
    QWidget* vlak = grdResultaat->viewport();
    // Checks which widget really lies under the cursor, so a window or menu covering the grid
    // gives no person, even though the point falls within the grid's area.
    if (QApplication::widgetAt(cursor) != vlak) return std::nullopt;
    const auto [col, row] = grdResultaat->CellAt(vlak->mapFromGlobal(cursor));
    const int index = row - 1;
    if (col < 0 || index < 0 || index >= static_cast<int>(m_gevonden.Count())) return std::nullopt;
    const std::int32_t persoon = m_gevonden[static_cast<std::size_t>(index)].Persoon();
    if (persoon <= 0) return std::nullopt;
    return ZweefDoel{static_cast<std::uint32_t>(persoon), {}};
}

// ---- changes

bool TFrmString::Weigeren() const
{
    // True means refused, with the message already shown, so a caller just returns. A missing
    // store is not refused here; the handlers test m_store themselves.
    if (!nsStirwen::ReadOnlyMode.load() && (!m_store || m_store->AcceptsChanges())) return false;
    ShowError(Geweigerd());
    return true;
}

// No value means cancelled. An empty string is a real answer, and SorteerAls needs that difference
// to remove a sort-as text.
std::optional<QString> TFrmString::VraagTekst(const QString& titel, const QString& label, const QString& tekst)
{
    if (g_tekstVraag) return g_tekstVraag(this, titel, label, tekst);
    TDlgTekstEdit dialoog(this);
    dialoog.setWindowTitle(titel);
    dialoog.lblTekst->setText(label);
    dialoog.SetText(tekst);
    if (dialoog.exec() != QDialog::Accepted) return std::nullopt;
    return dialoog.Text();
}

// Called from signals, and an exception may not pass through Qt's event handling, so it stops
// here. The details go to the logs and the user gets a general message. DirecteBalk has hidden the
// progress window by then, as its destructor runs while the exception unwinds.
void TFrmString::EditTekst()
{
    const auto fout = [](const QString& melding) {
        DeveloperLogError(QStringLiteral("TFrmString::EditTekst: ") + melding);
        StwLog::Log(QStringLiteral("Fout bij onderhouden teksten ") + melding);
        ShowError(QStringLiteral("Er is een fout geconstateerd bij het aanpassen van de tekst. Probeer het nogmaals."));
    };
    try {
        WijzigTekst();
    } catch (const StwError& e) {
        fout(e.Message());
    } catch (const std::exception& e) {
        fout(QString::fromLocal8Bit(e.what()));
    }
}

void TFrmString::WijzigTekst()
{
    const TekstTabel& tabel = kTabellen[Tabel()];
    if (!tabel.wijzigen || !m_store || !m_boom || !m_boom->IsOpen()) return;
    const int row = GrdLijst->Row();
    // Number and old text are both taken before the store changes; the groups and the log need the
    // old text when it may no longer be there.
    const std::uint32_t oud = NummerOpRij(row);
    if (oud == 0) return;
    if (Weigeren()) return;
    const QString oudeTekst = m_store->Tekst(oud);
    const std::optional<QString> antwoord =
        VraagTekst(Vertaal(QStringLiteral("Tekst wijzigen")), Vertaal(QStringLiteral("Tekst wijzigen")), oudeTekst);
    if (!antwoord) return;
    const QString nieuweTekst = Bijgesneden(*antwoord);
    if (nieuweTekst.isEmpty()) return;
    // Answers the number under which the new text is stored. If it already existed as another
    // text, the records move to that one and the two become one.
    const std::uint32_t nieuw = m_store->SetText(nieuweTekst, true);
    if (nieuw == 0) {
        ShowError(Geweigerd());
        return;
    }
    bool herladen = false;
    // The store gave the number the text already had, so no record has to point elsewhere and
    // rewriting the stored text is enough.
    if (nieuw == oud) {
        if (m_store->ChangeText(nieuweTekst, true) == 0) {
            ShowError(Vertaal(QStringLiteral("De tekst kon niet worden gewijzigd.")));
            return;
        }
    } else {
        // Nothing else runs while the records are collected and rewritten.
        TfrmProgressbar& voortgang = ProgressWindow();
        voortgang.setWindowTitle(Vertaal(QStringLiteral("Bestanden aanpassen")));
        voortgang.Label->setText(QString());
        voortgang.pbTotaal->setRange(0, 1);
        voortgang.pbTotaal->setValue(0);
        voortgang.show();
        TekstAanpassing uit;
        {
            // The inner block ends right after the move, so the progress window is gone before a
            // message below appears.
            DirecteBalk balk(voortgang);
            uit = m_boom->BestandenAanpassen(tabel.soort, oud, nieuw, &balk);
        }
        // Tells the service below whether person records were written, and so whether they have to
        // be loaded again.
        herladen = !uit.personenGeschreven.empty();
        // Part of the records still use the old number, so the old text stays in the list. The
        // same row is selected again, from which the user can repeat the change.
        if (!uit.volledig) {
            // The records already moved may change what rule groups select.
            m_boom->GroepenNaTekstwijziging(oudeTekst, nieuweTekst);
            // The tree has logged each record it could not read or write.
            StwLog::Log(QStringLiteral("Tekst gewijzigd: ") + oudeTekst + QStringLiteral(" ->  ") + nieuweTekst +
                        QStringLiteral(": niet voltooid, de oude tekst blijft bestaan."));
            ShowError(Vertaal(QStringLiteral("De tekst is niet overal gewijzigd: de oude tekst blijft bestaan. "
                                             "Zie het log-bestand voor meer informatie.")));
            if (g_diensten.naTekstwijziging) g_diensten.naTekstwijziging(herladen);
            KiesBestand();
            KiesRij(row);
            return;
        }
    }
    StwLog::Log(QStringLiteral("Tekst gewijzigd: ") + oudeTekst + QStringLiteral(" ->  ") + nieuweTekst +
                u'.');
    // Done after the records have moved, because what a rule group selects depends on the texts
    // they hold by then.
    m_boom->GroepenNaTekstwijziging(oudeTekst, nieuweTekst);
    if (g_diensten.naTekstwijziging) g_diensten.naTekstwijziging(herladen);
    KiesBestand();
    // At or past the last row the row above it, never above the first text.
    const int kies = row >= GrdLijst->RowCount() - 1 ? row - 1 : row;
    // RowCount is the new count here. With 10 texts it is 11, so row 10 becomes 9 and row 4 stays;
    // with a single text row 1 would become 0 and is raised to 1.
    KiesRij(std::max(kies, 1));
}

void TFrmString::SorteerAls()
{
    const int index = Tabel();
    const TekstTabel& tabel = kTabellen[index];
    if (!tabel.sorteerAls || tabel.soort == 12 || tabel.soort == 13 || tabel.soort == 14) return;
    if (!m_store || m_store->Count() == 0 || !m_boom || !m_boom->IsOpen()) return;
    const std::uint32_t id = NummerOpRij(GrdLijst->Row());
    if (id == 0) return;
    if (Weigeren()) return;
    const QString oudeSorteer = m_store->AliasTekst(id);
    const std::optional<QString> antwoord =
        VraagTekst(Vertaal(QStringLiteral("Sorteren als")), Vertaal(QStringLiteral("Sorteren als")), oudeSorteer);
    if (!antwoord) return;
    const QString nieuweSorteer = Bijgesneden(*antwoord);
    // 0 stands for no sort-as text, so an empty answer goes on with it and removes the link.
    std::uint32_t alias = 0;
    if (!nieuweSorteer.isEmpty()) {
        // A sort-as text is itself a text of the same store, so this can add an entry to the list.
        alias = m_store->SetText(nieuweSorteer, true);
        if (alias == 0) {
            ShowError(Geweigerd());
            return;
        }
    }
    // A text is not linked to itself: when the answer leads to its own number, SetAlias is not
    // called.
    if (alias != id && !m_store->SetAlias(id, alias, true)) {
        ShowError(Geweigerd());
        return;
    }
    StwLog::Log(QStringLiteral("Tekst sortering gewijzigd: ") + oudeSorteer + QStringLiteral(" ->  ") +
                nieuweSorteer + u'.');
    // The store may have one text more now. Only the row count and labels are renewed, so the
    // found uses stay on screen, which KiesBestand would have cleared.
    ZetRijen();
    ToonAantal();
    if (g_diensten.naSorteerAls) g_diensten.naSorteerAls();
}

void TFrmString::GrdLijstKeyDown(int& key, bool shift)
{
    // Shift+Delete removes the selected text; Delete alone does nothing here.
    if (key != VK_DELETE || !shift || !m_store || m_store->Count() == 0 || !m_boom || !m_boom->IsOpen()) return;
    const std::uint32_t nummer = NummerOpRij(GrdLijst->Row());
    if (nummer == 0) return;
    if (Weigeren()) return;
    // A list of its own, so the check leaves the uses shown in the right-hand grid as they are.
    PersoonRegels gebruik;
    ZoekGebruik(gebruik, nummer);
    if (!gebruik.empty()) {
        ShowError(QStringLiteral("De tekst is in gebruik en kan daarom niet verwijderd worden."));
        return;
    }
    // The used set also holds what the scan lists no use for (a material
    // without persons, a group without members, the second place fields).
    switch (m_boom->TekstVerwijderen(kTabellen[Tabel()].soort, nummer)) {
    case Stamboom::TekstVerwijdering::Verwijderd:
    // A text the tree does not know is gone already, so the list is refreshed as after a deletion.
    case Stamboom::TekstVerwijdering::Onbekend:
        break;
    case Stamboom::TekstVerwijdering::InGebruik:
        ShowError(QStringLiteral("De tekst is in gebruik en kan daarom niet verwijderd worden."));
        return;
    case Stamboom::TekstVerwijdering::Mislukt:
        ShowError(Vertaal(QStringLiteral("De tekst kon niet worden verwijderd.")));
        return;
    }
    AlleVenstersHertekenen();
    ZetRijen();
    ToonAantal();
}

void TFrmString::ButOnderhoudClick()
{
    if (!m_store || !m_boom || !m_boom->IsOpen()) return;
    if (Weigeren()) return;
    const std::int32_t soort = kTabellen[Tabel()].soort;
    const int row = GrdLijst->Row();
    // Counted first, for the question.
    bool volledig = false;
    // Has to be in ascending order, because the count below looks numbers up with a binary search.
    const std::vector<std::uint32_t> gebruikt = m_boom->GebruikteTeksten(soort, &volledig);
    std::uint32_t aantal = 0;
    // A text used in a record that could not be read would look unused. With an incomplete
    // collection the count therefore stays 0 and the method ends before anything is removed.
    if (volledig) {
        for (std::uint32_t p = 0, n = m_store->Count(); p < n; ++p) {
            std::uint32_t id = 0, alias = 0;
            m_store->TextAndAliasBySortedPosition(p, id, alias);
            // A text that serves as sort-as text of another is kept although no record uses it.
            // With texts 1 to 5, used 1 and 3, and 4 a sort-as text, 2 and 5 remain and aantal is
            // 2.
            if (id != 0 && !std::binary_search(gebruikt.begin(), gebruikt.end(), id) && !m_store->IsAliasTarget(id))
                ++aantal;
        }
    }
    if (aantal == 0) {
        ShowInformation(QStringLiteral("Er zijn geen overbodige teksten gevonden."));
        return;
    }
    if (AskYesNo(Vertaal(QStringLiteral("Er zijn %1 overbodige teksten gevonden. Wilt u deze verwijderen?"))
                     .arg(aantal)) == 0)
        return;

    pbStatus->setRange(0, static_cast<int>(m_store->Count()));
    pbStatus->setValue(0);
    pbStatus->show();
    // Needs the matching restore below; without it the whole application would keep the wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // One batch: the collection and the release run without an event loop.
    const std::vector<std::uint32_t> vrij = m_boom->OverbodigeTekstenVerwijderen(soort);
    pbStatus->setValue(pbStatus->maximum());
    if (!vrij.empty()) GrdLijst->ZetRowCount(std::max(2, GrdLijst->RowCount() - static_cast<int>(vrij.size())));
    ZetRijen();
    // The row is kept if the shorter list still has it; otherwise the first text is selected.
    KiesRij(row < GrdLijst->RowCount() ? row : 1);
    QApplication::restoreOverrideCursor();
    pbStatus->hide();
    ToonAantal();
    update();
    StwLog::HeropenLogs();
    // Reports what was really removed, which the tree determined again after the question, and not
    // the earlier aantal.
    if (vrij.empty())
        ShowInformation(QStringLiteral("Er zijn geen overbodige teksten gevonden."));
    else if (vrij.size() == 1)
        ShowInformation(Vertaal(QStringLiteral("Er is 1 overbodige tekst verwijderd.")) + u' ' +
                        Vertaal(QStringLiteral("Zie het log-bestand voor meer informatie.")));
    else
        ShowInformation(Vertaal(QStringLiteral("Er zijn ")) + QString::number(vrij.size()) +
                        Vertaal(QStringLiteral(" overbodige teksten verwijderd.")) + u' ' +
                        Vertaal(QStringLiteral("Zie het log-bestand voor meer informatie.")));
}

void TFrmString::chkCaseClick()
{
    if (!m_store || !kTabellen[Tabel()].hoofdletters) return;
    const int row = GrdLijst->Row();
    if (Weigeren()) {
        // The click has already changed the check mark. KiesBestand sets it back to what the store
        // says, and the same call at the end does so when the switch did not go through.
        KiesBestand();
        KiesRij(row);
        return;
    }
    // The store decides the direction, not the check box. Turning case sensitivity on cannot make
    // two texts equal; turning it off can, for instance with "Jansen" and "jansen".
    if (m_store->IsCaseSensitive()) {
        QString paar;
        // True means the switch was not made, with paar holding the names that clash. m_boom needs
        // no test: KiesBestand sets a store only when there is a tree.
        if (m_boom->MaakHoofdletterongevoelig(*m_store, paar)) {
            ShowInformation(Vertaal(QStringLiteral("Er zijn dubbele namen gevonden")) + QStringLiteral(" (") + paar +
                            QStringLiteral("). ") +
                            Vertaal(QStringLiteral("Het uitschakelen van de hoofdlettergevoeligheid is nog niet mogelijk")));
        }
    } else {
        m_store->SetCaseSensitive(true);
    }
    KiesBestand();
    KiesRij(row);
}

void TFrmString::Rapport(int soort)
{
    if (!g_rapporten || !m_store) return;
    TekstRapportOpdracht o;
    o.soort = static_cast<TekstRapportOpdracht::Soort>(soort);
    o.titel = windowTitle();
    o.boom = m_boom;
    o.store = m_store;
    o.tabel = Tabel();
    o.tweeKolommen = kTabellen[o.tabel].sorteerAls;
    TAdvStringGrid* grid = soort == 2 ? grdResultaat : GrdLijst;
    // Every selected block goes into the report, in grid order (the header row
    // is row 0 of the grid, position -1 of the list).
    auto blokken = grid->SelectedRowRanges();
    // Puts the blocks in row order, as the report lists them from top to bottom.
    std::sort(blokken.begin(), blokken.end());
    // Without a selection the current row is the whole range. eerste and laatste describe the
    // first block alone: rows 3 to 5 and 8 to 9 give 2 and 4 here, and the pairs (2, 4) and (7, 8)
    // in blokken.
    const int eerste = blokken.isEmpty() ? grid->Row() : blokken.first().first;
    const int laatste = blokken.isEmpty() ? grid->Row() : blokken.first().second;
    o.eerste = eerste - 1;
    o.laatste = laatste - 1;
    for (const auto& [a, b] : blokken)
        o.blokken.emplace_back(a - 1, b - 1);
    // Points to the window's own list, which the next search or choice of table clears; a report
    // that needs the uses longer has to copy them.
    o.gevonden = &m_gevonden;
    o.gezochteTekst = m_gezocht;
    g_rapporten(*this, o);
}

// ---- layout and lifecycle

void TFrmString::PnlClientResize()
{
    const auto verdeel = [](TAdvStringGrid* grid) {
        const int breedte = grid->viewport()->width();
        if (grid->ColCount() == 1) {
            grid->ZetColWidth(0, breedte);
            return;
        }
        int eerste = grid->ColWidths(0);
        // Keeps 75 pixels for the second column. At a width of 300 with a first column of 260, 40
        // would be left, so the first becomes 225. Below a width of 75 the first column is 0 and
        // the second takes what there is.
        if (breedte - eerste < 75) eerste = std::max(0, breedte - 75);
        grid->ZetColWidth(0, eerste);
        grid->ZetColWidth(1, std::max(0, breedte - eerste));
    };
    verdeel(GrdLijst);
    verdeel(grdResultaat);
    // Makes the first panel as wide as the text list, so the number of found uses begins under the
    // right-hand pane.
    Paneel1->setFixedWidth(std::max(0, GrdLijst->width()));
    grdResultaat->viewport()->update();
}

void TFrmString::showEvent(QShowEvent* event)
{
    const auto& m = Nsprogrammasettings::ProgramSettings.Maintenance;
    if (nsStirwen::TestSwitchGiven.load() && cmbBestand->count() < kTekstTabellen)
        cmbBestand->addItem(Vertaal(QString::fromUtf8(kTabellen[kTekstTabellen - 1].lijst)));
    // A negative stored position, as from a screen left of the main one, becomes 0.
    move(std::max(0, m.ScreenLeft), std::max(0, m.ScreenTop));
    // A stored size of 0 means none was saved and gives 600 by 800; any other size below 150 is
    // raised to 150.
    resize(std::max(150, m.ScreenWidth > 0 ? m.ScreenWidth : 600),
           std::max(150, m.ScreenHeight > 0 ? m.ScreenHeight : 800));
    // ListWidth is the width of the right-hand pane with the found persons, as closeEvent stores
    // it, not that of the text list.
    const int rechts = m.ListWidth > 0 ? m.ListWidth : 400;
    // Comes after the resize, because the left pane gets what remains of the new width.
    Splitter1->setSizes({std::max(1, width() - rechts), rechts});
    if (m.ColumnWidthResult > 0) grdResultaat->ZetColWidth(0, m.ColumnWidthResult);
    StirwenForm::showEvent(event);
    const auto& scherm = nsStirwenSettings::PreferencesScreen;
    for (TAdvStringGrid* g : {GrdLijst, grdResultaat}) {
        g->SelectionColor = TColorToQColor(scherm.ColorSelection);
        g->ZetGridLineColor(TColorToQColor(scherm.ColorFrame));
    }
    KiesBestand();
    // KiesBestand chooses no row, so a search text given before the window was shown is applied
    // now that the rows exist.
    if (!EdtZoek->text().isEmpty()) EdtZoekChange();
    EdtZoek->setFocus();
}

// Stores the layout that showEvent reads back, so a measure added to one belongs in the other too.
void TFrmString::closeEvent(QCloseEvent* event)
{
    auto& m = Nsprogrammasettings::ProgramSettings.Maintenance;
    m.ScreenLeft = x();
    m.ScreenTop = y();
    m.ScreenWidth = width();
    m.ScreenHeight = height();
    m.ListWidth = pnlTree->width();
    m.ColumnWidthList = GrdLijst->ColWidths(0);
    m.ColumnWidthResult = grdResultaat->ColWidths(0);
    StirwenForm::closeEvent(event);
}

void TFrmString::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    // Only the active window keeps its idle handler. It is set on activation and cleared on
    // deactivation, so a text window in the background does no hover or queue work.
    if (isActiveWindow()) {
        ZetIdleHandler([this](bool& done) { IdleHandler(done); }, this);
        actZoeken->setEnabled(!EdtZoek->text().isEmpty() && m_store && m_store->Count() > 0);
    } else {
        ClearIdleHandler(this);
    }
}

void TFrmString::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    PnlClientResize();
}

void TFrmString::paintEvent(QPaintEvent* event)
{
    StirwenForm::paintEvent(event);
    // Every repaint renews the counts, so the update that AlleVenstersHertekenen sends from
    // another window also brings these labels up to date.
    ToonAantal();
}
