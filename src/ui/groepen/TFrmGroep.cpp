/*
 * Drives a window with a list of groups on the left and, on the right, the persons that a set
 * operation over the chosen groups yields. LeesGroepen fills and orders the groups and selects
 * one; BerekenPersonen then gathers the person numbers on the calling thread and hands them to a
 * worker for sorting, and PersonenGesorteerd takes the sorted list into m_resultaat. Both grids
 * ask for their cell text when they paint, with data row r showing element r - 1. Ticked boxes
 * outrank the grid's own row selection wherever groups are chosen. Commands that change groups
 * stop the worker and read the list again, and exports first make sure that the sorted list is
 * complete.
 */
#include "ui/groepen/TFrmGroep.h"

#include "base/DeveloperLog.h"
#include "base/ExportBezig.h"
#include "base/HtmlEncoding.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "groups/ConditieTekst.h"
#include "groups/PersoonOrde.h"
#include "groups/Selectie.h"
#include "groups/SelectieRun.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/nsStamboomSettings.h"
#include "settings/nsStirwenSettings.h"
#include "store/JoinFile.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "ui/ProgressBalk.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TDlgRestore.h"
#include "ui/TdlgQuestion.h"
#include "ui/VclColors.h"
#include "ui/gedcom/TDlgExport.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/groepen/GroepBewerkingen.h"
#include "ui/groepen/GroepRapport.h"
#include "ui/groepen/TDlgWijzigGroepnaam.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/rapporten/RapportIntern.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One set of hooks for all windows of this kind. Each hook may be empty, so the code tests it
// before a call and then either opens its own dialog or does nothing.
TFrmGroep::Haken g_haken;

// The hover state of the groups window kind.
Zweven& GroepZweven()
{
    // Made at the first idle pass that needs it and kept after that, so what one pass notes is
    // still there for the next.
    static Zweven zweven;
    return zweven;
}

const char* const kSplitsVraag =
    "Het privacyfilter is actief. Daardoor worden mogelijk niet alle gegevens in de af te splitsen stamboom "
    "opgenomen. Moet bij het maken van de af te splitsen stamboom rekening gehouden worden met het privacyfilter?";
const char* const kGedcomVraag =
    "Het privacyfilter is actief. Daardoor worden mogelijk niet alle gegevens in het GEDCOM-bestand opgenomen. "
    "Moet bij het maken van het GEDCOM-bestand rekening gehouden worden met het privacyfilter?";

// The grid's pictures: 0 out of date, 1 up to date, 2 a checked box, 3 an empty box.
QList<QPixmap> GroepPlaatjes()
{
    const auto maak = [](const std::function<void(QPainter&)>& teken) {
        QPixmap p(SymboolPlaatjes::Maat, SymboolPlaatjes::Maat);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        teken(painter);
        return p;
    };
    // Returns a drawing function instead of drawing at once. The colour is captured by value
    // because the returned function is called after bol has ended.
    const auto bol = [](QColor kleur) {
        return [kleur](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(kleur);
            p.setPen(kleur.darker());
            p.drawEllipse(2, 2, 9, 9);
        };
    };
    const auto vak = [](bool vinkje) {
        return [vinkje](QPainter& p) {
            p.setBrush(Qt::white);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(0, 0, 12, 12);
            if (vinkje) {
                p.setPen(QPen(Qt::black, 2));
                p.drawLine(3, 6, 5, 9);
                p.drawLine(5, 9, 10, 3);
            }
        };
    };
    // The order is a contract with GroepCel, which names these pictures by position (idx:0 to
    // idx:3). A picture put in between would shift the meaning of the ones after it.
    return {maak(bol(QColor(0xD0, 0x40, 0x30))), maak(bol(QColor(0x40, 0xA0, 0x40))), maak(vak(true)),
            maak(vak(false))};
}

// The button shows picture n of the window's tool-bar pictures.
void ZetPlaatje(QToolButton* knop, int n)
{
    // An icon does not tell which picture it came from, so the number is also kept as a property.
    // A number outside the list gives an empty icon, as value() then returns a default one.
    knop->setProperty("ImageIndex", n);
    knop->setIcon(TFrmGroep::KnopPlaatjes().value(n));
}

// A tool-bar picture of 16 by 16 pixels.
QPixmap Knopvlak(const std::function<void(QPainter&)>& teken)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    teken(painter);
    return p;
}

QPixmap Stijlplaatje(QStyle::StandardPixmap soort)
{
    return QApplication::style()->standardIcon(soort).pixmap(16, 16);
}

// The picture with a small padlock in its lower right corner: the privacy filter is on.
QPixmap MetSlot(QPixmap basis)
{
    // The argument is a copy and painting detaches it from the pixmap it came from, so the same
    // picture without a padlock stays usable elsewhere in the list. Angles of drawArc count in
    // sixteenths of a degree: 180 * 16 is the upper half circle of the shackle.
    QPainter p(&basis);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9.5, 6.5, 5, 6), 0, 180 * 16);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0xE0, 0xB0, 0x20));
    p.drawRect(QRectF(8.5, 9.5, 7, 6));
    return basis;
}

// Only chooses what Vennplaatje draws. The calculation itself goes by GroepBewerkingen::Bewerking,
// so a new operation needs an entry in both.
enum class Venn
{
    Vereniging,
    Doorsnede,
    PreciesEen,
    Complement,
};

// Two circles with the part that the operation takes filled.
QPixmap Vennplaatje(Venn soort)
{
    return Knopvlak([soort](QPainter& p) {
        // The circles are 9 wide and start at x 0.5 and 6.5, so they overlap between 6.5 and 9.5.
        // That leaves a strip of 3 pixels for the intersection to show in.
        QPainterPath a, b, vlak;
        a.addEllipse(QRectF(0.5, 3.5, 9, 9));
        b.addEllipse(QRectF(6.5, 3.5, 9, 9));
        vlak.addRect(QRectF(0, 1, 16, 14));
        QPainterPath gevuld;
        switch (soort) {
        case Venn::Vereniging: gevuld = a.united(b); break;
        case Venn::Doorsnede: gevuld = a.intersected(b); break;
        case Venn::PreciesEen: gevuld = a.united(b).subtracted(a.intersected(b)); break;
        case Venn::Complement: gevuld = vlak.subtracted(a.united(b)); break;
        }
        p.fillPath(gevuld, QColor(0x30, 0x70, 0xC0));
        p.setPen(QColor(0x20, 0x20, 0x20));
        p.setBrush(Qt::NoBrush);
        p.drawPath(a);
        p.drawPath(b);
        // The complement fills the area outside both circles, so it gets a frame to show where
        // that area ends.
        if (soort == Venn::Complement) p.drawRect(QRectF(0.5, 1.5, 15, 13));
    });
}

// Two sheets, the second over the first.
QPixmap Kopieplaatje()
{
    return Knopvlak([](QPainter& p) {
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 9, 10));
        p.drawRect(QRectF(5.5, 4.5, 9, 10));
    });
}

// Everything the split and the GEDCOM export change for their span, put back
// on every way out: the shown person list, the export-busy flag, the calling
// thread's privacy entry and (for the split) the tree's log file.
class ExportSpanne
{
public:
    // Members are set up in the order of their declaration, not of this list: the busy flag goes
    // up first, then the shown list is saved, then the privacy entry is made. SelecteerPersonen
    // may replace the shown list only after this, or there is nothing to go back to.
    ExportSpanne(Stamboom& boom, bool logSluiten)
        : m_boom(boom), m_weergave(boom.Personenlijst().BewaarWeergave()), m_privacy(false)
    {
        // The path is noted only when a log was open. An empty m_logPad therefore tells the
        // destructor that there is nothing to open again.
        if (logSluiten && StwLog::IsStamboomLogOpen()) {
            m_logPad = StwLog::StamboomLogPath();
            StwLog::SluitStamboomLog();
        }
    }
    // This body runs before the members are destroyed, so the person list is back and the log open
    // again while the busy flag and the privacy entry still hold.
    ~ExportSpanne()
    {
        m_boom.Personenlijst().HerstelWeergave(m_weergave);
        if (!m_logPad.isEmpty()) StwLog::OpenStamboomLog(m_logPad);
    }
    // A copy would put the list back and open the log a second time, so a span cannot be copied.
    ExportSpanne(const ExportSpanne&) = delete;
    ExportSpanne& operator=(const ExportSpanne&) = delete;

private:
    // Declared first and so destroyed last: the busy flag covers the whole span, including the
    // restoring in the destructor.
    nsStirwen::ExportBezigScope m_bezig;
    Stamboom& m_boom;
    objPersonenLijst::Weergave m_weergave;
    nsStirwen::PrivacyScope m_privacy;
    QString m_logPad;
};

} // namespace

// Made once, at the first call. The pictures come from the application's style, so a QApplication
// must exist by then.
const QList<QIcon>& TFrmGroep::KnopPlaatjes()
{
    static const QList<QIcon> plaatjes = [] {
        const QPixmap gedcom = Stijlplaatje(QStyle::SP_FileIcon);
        const QPixmap stamboom = Stijlplaatje(QStyle::SP_DialogSaveButton);
        // The position in this list is the number that the constructor and ZetKnoppen pass to
        // ZetPlaatje. The GEDCOM picture is 2 and its padlock form 11, the family tree picture 3
        // and its padlock form 12. A new picture belongs at the end, as one in between renumbers
        // the rest.
        const QList<QPixmap> vlakken = {
            Stijlplaatje(QStyle::SP_BrowserReload),
            Stijlplaatje(QStyle::SP_FileDialogNewFolder),
            gedcom,
            stamboom,
            Stijlplaatje(QStyle::SP_FileDialogInfoView),
            Kopieplaatje(),
            Stijlplaatje(QStyle::SP_TrashIcon),
            Stijlplaatje(QStyle::SP_FileDialogListView),
            Stijlplaatje(QStyle::SP_FileDialogContentsView),
            Vennplaatje(Venn::Vereniging),
            Vennplaatje(Venn::Doorsnede),
            MetSlot(gedcom),
            MetSlot(stamboom),
            Vennplaatje(Venn::PreciesEen),
            Vennplaatje(Venn::Complement),
        };
        QList<QIcon> iconen;
        for (const QPixmap& p : vlakken)
            iconen.push_back(QIcon(p));
        return iconen;
    }();
    return plaatjes;
}

// Gives back the hooks that were set before, so a caller can put them in place again when it is
// done.
TFrmGroep::Haken TFrmGroep::ZetHaken(Haken haken)
{
    return std::exchange(g_haken, std::move(haken));
}

const TFrmGroep::Haken& TFrmGroep::Hooks()
{
    return g_haken;
}

// Builds all controls in code and wires them to the methods below. No groups are read here; that
// happens in FormShow, when the window is shown.
TFrmGroep::TFrmGroep(QWidget* owner, Stamboom* boom) : StirwenForm(nullptr), m_boom(boom)
{
    setObjectName(QStringLiteral("FrmGroep"));
    BorderStyle = bsSizeable;
    WindowType = kVensterSoort;
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Groepen"));
    ZetHelpContext(this, kHelpContext);
    ZetClientSize(600, 800);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    laag->setSpacing(0);
    auto* balken = new QHBoxLayout;
    balken->setSpacing(2);
    // The bars stand side by side in the order of the calls, not of their numbers: 2, 4, 1, 3.
    const auto balk = [this, balken](const char* naam) {
        auto* b = new QToolBar(this);
        b->setObjectName(QString::fromLatin1(naam));
        b->setIconSize(QSize(16, 16));
        balken->addWidget(b);
        return b;
    };
    ToolBar2 = balk("ToolBar2");
    ToolBar4 = balk("ToolBar4");
    ToolBar1 = balk("ToolBar1");
    ToolBar3 = balk("ToolBar3");
    balken->addStretch(1);
    laag->addLayout(balken);
    // Makes a button whose text and tool tip are the same hint. The window is the context of the
    // connection, so the handler goes when the window goes.
    const auto knop = [this](QToolBar* in, const char* naam, const char* hint, std::function<void()> klik,
                             int plaatje) {
        auto* b = new QToolButton(in);
        b->setObjectName(QString::fromLatin1(naam));
        b->setText(QString::fromUtf8(hint));
        b->setToolTip(QString::fromUtf8(hint));
        ZetPlaatje(b, plaatje);
        ZetVclClassName(b, QStringLiteral("TToolButton"));
        in->addWidget(b);
        connect(b, &QToolButton::clicked, this, std::move(klik));
        return b;
    };
    ButSplitst = knop(ToolBar2, "ButSplitst", "Bewaar als nieuw stamboombestand", [this] { ButSplitstClick(); }, 3);
    ButGedcom = knop(ToolBar2, "ButGedcom", "Bewaar als nieuw GEDCOM-bestand", [this] { ButGedcomClick(); }, 2);
    ButRefresh = knop(ToolBar4, "ButRefresh", "Vernieuwen", [this] { ButRefreshClick(); }, 0);
    ToolBar4->addSeparator();
    ButNieuw = knop(ToolBar4, "ButNieuw", "Groep toevoegen...", [this] { ButNieuwClick(); }, 1);
    ButWijzig = knop(ToolBar4, "ButWijzig", "Groepeigenschappen...", [this] { ButWijzigClick(); }, 4);
    ButKopieer =
        knop(ToolBar4, "ButKopieer", "Geselecteerde groepen kopi\u00ebren...", [this] { ButKopieerClick(); }, 5);
    ButVerwijder = knop(ToolBar4, "ButVerwijder", "Groep verwijderen...", [this] { ButVerwijderClick(); }, 6);
    ButLijstGroep = knop(ToolBar1, "ButLijstGroep", "Overzicht groepen", [this] { ButLijstGroepClick(); }, 7);
    ButLijstPersonen =
        knop(ToolBar1, "ButLijstPersonen", "Overzicht personen", [this] { ButLijstPersonenClick(); }, 8);
    // Makes a button that stays down. Its handler needs the button itself, which does not exist
    // yet when knop is called, so knop gets an empty function and the real handler follows
    // afterwards.
    const auto bewerking = [this, &knop](QToolBar* in, const char* naam, const char* hint, int plaatje) {
        QToolButton* b = knop(in, naam, hint, {}, plaatje);
        b->setCheckable(true);
        // Calling an empty std::function throws, so the connection that knop made has to go before
        // the button can be clicked.
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this, b] { ButBewerkingClick(b); });
        return b;
    };
    ButVereniging = bewerking(ToolBar3, "ButVereniging", "Toon personen in geselecteerde groepen", 9);
    ButDoorsnede =
        bewerking(ToolBar3, "ButDoorsnede", "Toon personen die in alle geselecteerde groepen voorkomen", 10);
    ToolBar3->addSeparator();
    ButSymmetrischVerschil = bewerking(ToolBar3, "ButSymmetrischVerschil",
                                       "Toon personen die slechts in \u00e9\u00e9n van de geselecteerde groepen "
                                       "voorkomen",
                                       13);
    ButComplement =
        bewerking(ToolBar3, "ButComplement", "Toon personen die in geen van de geselecteerde groepen voorkomen", 14);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    PnlLeft = new QWidget(Splitter);
    PnlLeft->setObjectName(QStringLiteral("PnlLeft"));
    PnlLeft->setMinimumWidth(100);
    auto* links = new QVBoxLayout(PnlLeft);
    links->setContentsMargins(0, 0, 0, 0);
    GrdGroep = new TAdvStringGrid(PnlLeft);
    GrdGroep->setObjectName(QStringLiteral("GrdGroep"));
    GrdGroep->ZetColCount(2);
    // The header and one data row. This is also the smallest count used later: an empty list keeps
    // one data row, for which the cell functions return empty text.
    GrdGroep->ZetRowCount(2);
    GrdGroep->ZetDefaultRowHeight(18);
    GrdGroep->ZetRangeSelect(true);
    GrdGroep->ZetGridImages(GroepPlaatjes());
    // The grid holds no text of its own. After a change in the groups or the ticks a repaint of
    // the viewport is enough to show it.
    GrdGroep->OnGetDisplText = [this](int col, int row, QString& tekst) { tekst = GroepCel(col, row); };
    // The arguments come as row, column here, but as column, row in OnGetDisplText. Only a click
    // in the box column on a row that holds a group changes a tick; with Shift it acts on all
    // rows.
    GrdGroep->OnClickCell = [this](int row, int col) {
        if (col == 0 && row >= 1 && GroepOpRij(row))
            KlikVinkje(row, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    };
    GrdGroep->OnSelectionChanged = [this] { GroepSelectieGewijzigd(); };
    // With ticks set, the commands work on the ticked groups and not on the current row, so a
    // double click then opens nothing. ZetKnoppen keeps the properties button off under the same
    // condition.
    GrdGroep->OnDblClick = [this] {
        if (AantalAangevinkt() == 0) ButWijzigClick();
    };
    GrdGroep->setContextMenuPolicy(Qt::CustomContextMenu);
    links->addWidget(GrdGroep);
    PnlRight = new QWidget(Splitter);
    PnlRight->setObjectName(QStringLiteral("PnlRight"));
    PnlRight->setMinimumWidth(100);
    auto* rechts = new QVBoxLayout(PnlRight);
    rechts->setContentsMargins(0, 0, 0, 0);
    GrdPersonen = new TAdvStringGrid(PnlRight);
    GrdPersonen->setObjectName(QStringLiteral("GrdPersonen"));
    GrdPersonen->ZetColCount(1);
    GrdPersonen->ZetRowCount(2);
    GrdPersonen->ZetDefaultRowHeight(18);
    GrdPersonen->ZetRangeSelect(true);
    GrdPersonen->ZetGridImages(SymboolPlaatjes::Roosterplaatjes());
    GrdPersonen->OnGetDisplText = [this](int, int row, QString& tekst) {
        tekst = row == 0 ? PersonenKop() : PersoonCel(row);
    };
    GrdPersonen->OnDblClick = [this] { GrdPersonenDblClick(); };
    GrdPersonen->OnKeyDown = [this](int& key, TShiftState) {
        if (key == VK_RETURN) GrdPersonenDblClick();
    };
    // Follows the cursor keys when they are released, so the row read here is the one where the
    // cursor ended, and holding a key down does not call the hook for every row passed. The flag
    // is false here and true for Return or a double click.
    GrdPersonen->OnKeyUp = [this](int& key, TShiftState) {
        if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT && key != VK_END && key != VK_HOME)
            return;
        const std::uint32_t nummer = PersoonOpRij(GrdPersonen->Row());
        if (nummer != 0 && g_haken.gaNaarPersoon) g_haken.gaNaarPersoon(nummer, false);
    };
    rechts->addWidget(GrdPersonen);
    Splitter->addWidget(PnlLeft);
    Splitter->addWidget(PnlRight);
    // Column widths and the first status panel are derived from the pane widths, so they have to
    // be set again whenever the splitter moves.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { ZetKolommen(); });
    laag->addWidget(Splitter, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPaneel0 = new QLabel(StatusBar);
    StatusPaneel1 = new QLabel(StatusBar);
    StatusBar->addWidget(StatusPaneel0);
    StatusBar->addWidget(StatusPaneel1, 1);
    laag->addWidget(StatusBar);

    PopGroep = new QMenu(this);
    PopGroep->setObjectName(QStringLiteral("PopGroep"));
    const auto item = [this](const char* naam, const char* tekst, std::function<void()> klik) {
        QAction* a = PopGroep->addAction(QString::fromUtf8(tekst));
        a->setObjectName(QString::fromLatin1(naam));
        connect(a, &QAction::triggered, this, std::move(klik));
        return a;
    };
    MitNieuw = item("MitNieuw", "Nieuwe groep...", [this] { ButNieuwClick(); });
    MitKopieren = item("MitGroepKopieren", "Groep kopi\u00ebren...", [this] { ButKopieerClick(); });
    MitVerwijderen = item("MitVerwijderen", "Groep verwijderen...", [this] { ButVerwijderClick(); });
    PopGroep->addSeparator();
    MitSplitst = item("MitSplitst", "Bewaar als stamboombestand...", [this] { ButSplitstClick(); });
    MitGedcom = item("MitGedcom", "Bewaar als GEDCOM...", [this] { ButGedcomClick(); });
    PopGroep->addSeparator();
    MitLijstGroep = item("MitLijstGroep", "Overzicht groepen", [this] { ButLijstGroepClick(); });
    MitLijstPersonen = item("MitLijstPersonen", "Overzicht personen", [this] { ButLijstPersonenClick(); });
    PopGroep->addSeparator();
    MitVernieuwen = item("MitVernieuwen", "Vernieuwen", [this] { ButRefreshClick(); });
    MitVernieuwen->setShortcut(QKeySequence(Qt::Key_F5));
    MitVernieuwen->setShortcutContext(Qt::WindowShortcut);
    // The action lives in a context menu that is closed most of the time. Adding it to the window
    // as well lets F5 work without the menu being open.
    addAction(MitVernieuwen);
    PopGroep->addSeparator();
    MitEigenschappen = item("MitEigenschappen", "Eigenschappen...", [this] { ButWijzigClick(); });
    connect(GrdGroep, &QWidget::customContextMenuRequested, this, [this](QPoint plek) {
        const auto [col, row] = GrdGroep->CellAt(plek);
        // A right click outside the selection moves the current row to the clicked group. Inside
        // the selection nothing moves, so a selection of several groups survives for the menu
        // command.
        if (col >= 0 && row >= 1 && !GrdGroep->RowSelect(row)) GrdGroep->ZetRow(row);
        PopGroep->popup(GrdGroep->viewport()->mapToGlobal(plek));
    });

    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return m_boom; }, ZweefIdle{[this](bool& done) { AppIdle(done); }, this}, false);
    ButVereniging->setChecked(true);
    StyleForm();
    // The form was made without a parent. setParent with one argument would clear the window flags
    // and place the form inside its owner, so the present flags are passed along to keep it a
    // window of its own.
    if (owner) setParent(owner, windowFlags());
    ZetKnoppen();
}

TFrmGroep::~TFrmGroep()
{
    // The worker reads the tree and hands its list to this window.
    m_werker.Stop(false);
    ClearIdleHandler(this);
}

// ---- reading and selecting groups

QString TFrmGroep::GroepNaam(const GROEP& groep) const
{
    // The group record holds a reference to its name, not the text; the text is looked up in the
    // tree. Without a tree the name is empty.
    return m_boom ? m_boom->TekstVan(stwf::GroepTekst, groep.Naam()) : QString();
}

std::uint32_t TFrmGroep::Leden(const GROEP& groep) const
{
    return m_boom ? m_boom->AantalGroepsleden(groep.Nummer()) : 0;
}

// Data rows start at 1, so row 1 is element 0. With three groups rows 1 to 3 give a group; the
// header and row 4 give null. The pointer goes into m_groepen and is valid only until LeesGroepen
// fills that list again, so callers copy what they need before that.
const GROEP* TFrmGroep::GroepOpRij(int row) const
{
    return row >= 1 && row <= static_cast<int>(m_groepen.size()) ? &m_groepen[static_cast<std::size_t>(row - 1)]
                                                                  : nullptr;
}

// Reads the groups anew, orders them, and ends by selecting the given group (0 for the first),
// which also computes the persons. Ticks belong to a row position and not to a group number, so
// they do not move along when the order changes.
void TFrmGroep::LeesGroepen(std::int32_t groep)
{
    m_groepen.clear();
    if (m_boom && m_boom->IsOpen()) {
        for (const GROEP& g : m_boom->AlleGroepen())
            if (g.Nummer() != 0) m_groepen.push_back(g);
        // Name (sorting text, case ignored), then fewer members first; the
        // keys are made once.
        struct Sleutel
        {
            QString naam;
            std::uint32_t leden;
            std::size_t index;
        };
        // Each key remembers the element it was made from. Sorting moves only the keys, and
        // afterwards the groups are copied once in the new order.
        std::vector<Sleutel> sleutels;
        sleutels.reserve(m_groepen.size());
        for (std::size_t i = 0; i < m_groepen.size(); ++i)
            sleutels.push_back({m_boom->SorteerTekstVan(stwf::GroepTekst, m_groepen[i].Naam()).toCaseFolded(),
                                Leden(m_groepen[i]), i});
        // Two groups with the same name, one of 10 and one of 3 members, come out with the one of
        // 3 first. When the counts are equal too, the stable sort leaves them in the order in
        // which the tree gave them.
        std::stable_sort(sleutels.begin(), sleutels.end(), [](const Sleutel& a, const Sleutel& b) {
            if (const int c = a.naam.compare(b.naam); c != 0) return c < 0;
            return a.leden < b.leden;
        });
        std::vector<GROEP> geordend;
        geordend.reserve(m_groepen.size());
        for (const Sleutel& s : sleutels)
            geordend.push_back(m_groepen[s.index]);
        m_groepen.swap(geordend);
    }
    GrdGroep->ZetRowCount(m_groepen.empty() ? 2 : static_cast<int>(m_groepen.size()) + 1);
    // Rows that already had a box keep its state.
    m_vinkjes.resize(m_groepen.size(), 0);
    GrdGroep->viewport()->update();
    GrdGroep->RepaintHeader();
    ZetStatus();
    SelecteerGroep(groep);
}

void TFrmGroep::ToonGroep()
{
    if (m_groepen.empty()) return;
    const GROEP* huidig = GroepOpRij(GrdGroep->Row());
    // The number is taken from the pointer before the call, because the call empties the list that
    // the pointer goes into.
    LeesGroepen(huidig ? static_cast<std::int32_t>(huidig->Nummer()) : 0);
}

void TFrmGroep::SelecteerGroep(std::int32_t groep)
{
    // Moving the row below can report a change of selection. With the flag off,
    // GroepSelectieGewijzigd then only sets the buttons, and the persons are computed once, by the
    // explicit call. With no groups it stays off until a later call finds some.
    m_selectieVolgen = false;
    if (m_groepen.empty()) {
        // A sort that is still running belongs to groups that are no longer listed, so it is
        // stopped before the result is cleared.
        m_werker.Stop(false);
        m_resultaat.clear();
        GrdPersonen->ZetRowCount(2);
        GrdPersonen->viewport()->update();
        ZetStatus();
        ZetKnoppen();
        return;
    }
    if (groep == 0) groep = static_cast<std::int32_t>(m_groepen.front().Nummer());
    for (std::size_t i = 0; i < m_groepen.size(); ++i) {
        if (m_groepen[i].Nummer() != static_cast<std::uint32_t>(groep)) continue;
        GrdGroep->ZetRow(static_cast<int>(i) + 1);
        m_selectieVolgen = true;
        BerekenPersonen();
        return;
    }
    // The number is not in the list: the current row and the persons on the right stay as they
    // are, and only the following of the selection is switched on again.
    m_selectieVolgen = true;
}

void TFrmGroep::GroepSelectieGewijzigd()
{
    // The flag is off while SelecteerGroep moves the row itself; then only the buttons are brought
    // up to date.
    if (m_selectieVolgen) BerekenPersonen();
    else ZetKnoppen();
}

// ---- the set operations

int TFrmGroep::AantalAangevinkt() const
{
    // Ticks are stored as 0 or 1, so counting the ones gives the number of ticked rows. Writing
    // another value for "on" would break this count.
    return static_cast<int>(std::count(m_vinkjes.begin(), m_vinkjes.end(), 1));
}

bool TFrmGroep::Aangevinkt(int row) const
{
    return row >= 1 && row <= static_cast<int>(m_vinkjes.size()) && m_vinkjes[static_cast<std::size_t>(row - 1)];
}

// As soon as one box is ticked, the row selection no longer counts. With row 2 ticked and rows 4
// and 5 selected, only row 2 is chosen; without ticks it is rows 4 and 5.
bool TFrmGroep::GroepGekozen(int row) const
{
    if (!GroepOpRij(row)) return false;
    return AantalAangevinkt() > 0 ? Aangevinkt(row) : GrdGroep->RowSelect(row);
}

std::vector<int> TFrmGroep::GekozenRijen() const
{
    std::vector<int> rijen;
    for (int row = 1; row <= static_cast<int>(m_groepen.size()); ++row)
        if (GroepGekozen(row)) rijen.push_back(row);
    return rijen;
}

// Gives the person numbers that the current operation takes from the chosen groups, before any
// sorting by name. It uses m_boom without a test, so the callers check it first.
std::vector<std::uint32_t> TFrmGroep::BerekenNummers() const
{
    using GroepBewerkingen::Bewerking;
    // Also the answer when none of the four buttons is down, which is the normal state without
    // ticks: the persons of all selected rows together.
    Bewerking bewerking = Bewerking::Vereniging;
    if (ButComplement->isChecked()) bewerking = Bewerking::Complement;
    else if (ButDoorsnede->isChecked()) bewerking = Bewerking::Doorsnede;
    else if (ButSymmetrischVerschil->isChecked()) bewerking = Bewerking::PreciesEen;
    // The operation asks for members by position in this list, not by grid row. With rows 2 and 5
    // chosen there are two groups, and position 1 stands for row 5.
    const std::vector<int> rijen = GekozenRijen();
    return GroepBewerkingen::Bereken(
        bewerking, rijen.size(),
        [&](std::size_t i) { return GroepBewerkingen::GroepLeden(*m_boom, GroepOpRij(rijen[i])->Nummer()); },
        [&] { return GroepBewerkingen::GetoondePersonen(*m_boom); });
}

void TFrmGroep::BerekenPersonen()
{
    // Stopping comes first: otherwise the list of an earlier selection could still arrive and take
    // the place of the new one. The grid is emptied at once, so no persons of the former choice
    // remain while the new list is being sorted.
    m_werker.Stop(false);
    GrdPersonen->ClearRowSelect();
    m_resultaat.clear();
    GrdPersonen->ZetRowCount(2);
    GrdPersonen->viewport()->update();
    if (!m_boom || !m_boom->IsOpen()) {
        ZetKnoppen();
        return;
    }
    std::vector<std::uint32_t> uit = BerekenNummers();
    // There is nothing to sort, so the empty list goes straight to the place where the worker
    // would deliver it, and the status and buttons follow the same path.
    if (uit.empty()) {
        PersonenGesorteerd({});
        return;
    }
    // m_resultaat is still empty here, so the buttons that need persons go off until the sorted
    // list has arrived.
    ZetKnoppen();
    m_werker.StartForGroep(std::move(uit), *m_boom,
                           [this](std::vector<std::uint32_t>&& lijst) { PersonenGesorteerd(std::move(lijst)); });
}

// The single point where a finished list enters the window, whether it comes from the worker, from
// WachtOpSortering or from an empty choice. The row count, status and buttons are set after the
// list itself, because they are derived from it.
void TFrmGroep::PersonenGesorteerd(std::vector<std::uint32_t>&& lijst)
{
    m_resultaat = std::move(lijst);
    ++m_keerGesorteerd;
    GrdPersonen->ZetRowCount(m_resultaat.empty() ? 2 : static_cast<int>(m_resultaat.size()) + 1);
    GrdPersonen->viewport()->update();
    ZetStatus();
    ZetKnoppen();
}

// Does not wait for the worker but replaces it: when a sort is running, it is dropped and the work
// is done here before the method returns. Commands that use m_resultaat call this first, as the
// list is empty during a sort.
void TFrmGroep::WachtOpSortering()
{
    if (m_werker.IsIdle() || !m_boom) return;
    // The worker's list goes with it: the same result is made and sorted here,
    // read as the worker reads it (with the filter on).
    m_werker.Stop(false);
    std::vector<std::uint32_t> uit = BerekenNummers();
    {
        // The filter entry covers only the sort. It has ended before the list is put on the
        // screen.
        nsStirwen::PrivacyScope filter(true);
        SorteerOpNaam(*m_boom, m_boom->Personenlijst(), uit);
    }
    PersonenGesorteerd(std::move(uit));
}

// Makes the four buttons work as one choice. The clicked one is set explicitly, because a
// checkable button flips by itself and a second click would otherwise switch it off.
void TFrmGroep::ButBewerkingClick(QToolButton* knop)
{
    for (QToolButton* b : {ButVereniging, ButDoorsnede, ButSymmetrischVerschil, ButComplement})
        b->setChecked(b == knop);
    // PersonenKop reads the buttons, so the header has to be painted again after they change.
    GrdPersonen->RepaintHeader();
    BerekenPersonen();
}

// With no button down PersonenKop gives an empty header, and BerekenNummers falls back on the
// union.
void TFrmGroep::BewerkingenUit()
{
    for (QToolButton* b : {ButVereniging, ButDoorsnede, ButSymmetrischVerschil, ButComplement})
        b->setChecked(false);
    GrdPersonen->RepaintHeader();
}

// Flips the box of one row, or with Shift gives all rows the new state of the clicked one: if row
// 3 was empty, Shift on row 3 ticks everything. Without Shift only the ticks, colours and buttons
// change here; the persons follow when an operation is chosen.
void TFrmGroep::KlikVinkje(int row, bool shift)
{
    if (!GroepOpRij(row)) return;
    const bool aan = !Aangevinkt(row);
    m_vinkjes[static_cast<std::size_t>(row - 1)] = aan ? 1 : 0;
    const QColor selectie = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSelection);
    const QColor knopkleur = QApplication::palette().color(QPalette::Button);
    if (shift) {
        std::fill(m_vinkjes.begin(), m_vinkjes.end(), aan ? 1 : 0);
        // While boxes are ticked the row selection has no say in which groups count, so it is
        // drawn in the plain button colour. Without ticks it gets its own colour back.
        GrdGroep->SelectionColor = aan ? knopkleur : selectie;
        GrdGroep->viewport()->update();
        // Has to come before the calculation: this can switch the operation, for instance to none
        // when the last ticks went, and BerekenNummers reads the buttons.
        ZetKnoppen();
        BerekenPersonen();
        return;
    }
    if (AantalAangevinkt() > 0) {
        GrdGroep->SelectionColor = knopkleur;
    } else {
        GrdGroep->SelectionColor = selectie;
        BewerkingenUit();
    }
    GrdGroep->viewport()->update();
    ZetKnoppen();
}

// Clears the ticks, the operation and the selection colour that goes with them, but does not
// compute the persons anew. The commands that call it read the groups right after.
void TFrmGroep::WisVinkjes()
{
    std::fill(m_vinkjes.begin(), m_vinkjes.end(), 0);
    GrdGroep->SelectionColor = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSelection);
    BewerkingenUit();
    GrdGroep->viewport()->update();
}

// ---- cells, buttons, columns

QString TFrmGroep::GroepCel(int col, int row) const
{
    // With no groups the header is empty as well, so the one data row that remains does not look
    // like a list.
    if (m_groepen.empty()) return {};
    if (row == 0) return col == 1 ? Vertaal(QStringLiteral("Groep")) : QString();
    const GROEP* groep = GroepOpRij(row);
    if (!groep) return {};
    if (col == 0) return Aangevinkt(row) ? QStringLiteral("<IMG src=\"idx:2\">") : QStringLiteral("<IMG src=\"idx:3\">");
    QString tekst = QStringLiteral("<FONT>");
    // An up-to-date group "Bakker" with 12 members shows picture 1 followed by "Bakker (12)". The
    // numbers refer to the order in GroepPlaatjes.
    tekst += groep->IsVerouderd() ? QStringLiteral("<IMG src=\"idx:0\">") : QStringLiteral("<IMG src=\"idx:1\">");
    // The name shows as typed: its ampersands and angle brackets become entities.
    tekst += EscapeAngleBrackets(GroepNaam(*groep)) + QStringLiteral(" (") + QString::number(Leden(*groep)) +
             QStringLiteral(")</FONT>");
    return tekst;
}

QString TFrmGroep::PersonenKop() const
{
    if (ButVereniging->isChecked()) return Vertaal(QStringLiteral("Personen in minstens \u00c9\u00c9N van de geselecteerde groepen"));
    if (ButDoorsnede->isChecked()) return Vertaal(QStringLiteral("Personen in ELK van de geselecteerde groepen"));
    if (ButSymmetrischVerschil->isChecked())
        return Vertaal(QStringLiteral("Personen in precies \u00c9\u00c9N van de geselecteerde groepen"));
    if (ButComplement->isChecked()) return Vertaal(QStringLiteral("Personen in GEEN van de geselecteerde groepen"));
    return {};
}

std::uint32_t TFrmGroep::PersoonOpRij(int row) const
{
    // During a sort the grid has no valid rows, so every row counts as empty. This one test also
    // keeps the cell text, key, double-click and hover handlers from using an old person; 0 means
    // no person.
    if (!m_werker.IsIdle()) return 0;
    return row >= 1 && row <= static_cast<int>(m_resultaat.size()) ? m_resultaat[static_cast<std::size_t>(row - 1)]
                                                                    : 0;
}

QString TFrmGroep::PersoonCel(int row) const
{
    const std::uint32_t nummer = PersoonOpRij(row);
    if (nummer == 0 || !m_boom || !m_boom->IsOpen()) return {};
    // Read as the sort read it, so the rows show what the order was made from.
    nsStirwen::PrivacyScope filter(true);
    // Only the label is escaped, because it is text from the tree. The colour tag and the icons
    // are markup for the grid and have to reach it unchanged.
    const PERSOON_REC persoon = m_boom->GeefPersoon(nummer);
    return m_boom->PersoonKleurTag(persoon) + HtmlEscape(m_boom->PersoonLabel(persoon, true)) +
           m_boom->PersoonIconen(nummer, false) + QStringLiteral("</FONT>");
}

bool TFrmGroep::HuidigeGroep() const
{
    return !m_groepen.empty() && GroepOpRij(GrdGroep->Row()) != nullptr;
}

// Derives the state of the buttons and menu items from the groups, ticks, selection, result and
// read-only mode, and corrects the chosen operation when the number of ticks no longer allows it.
// It has to be called after a change in any of these.
void TFrmGroep::ZetKnoppen()
{
    const bool groepen = !m_groepen.empty();
    const bool lezen = nsStirwen::ReadOnlyMode.load();
    const int aangevinkt = AantalAangevinkt();
    // The grid keeps one data row even without groups, and that row can be selected. The count is
    // therefore taken as 0 when the list is empty.
    const int geselecteerd = groepen ? GrdGroep->SelectedRowCount() : 0;
    ButNieuw->setEnabled(!lezen);
    MitNieuw->setEnabled(!lezen);
    ButLijstGroep->setEnabled(groepen);
    ButWijzig->setEnabled(groepen && geselecteerd == 1 && aangevinkt == 0 && !lezen);
    MitEigenschappen->setEnabled(groepen && geselecteerd == 1 && aangevinkt == 0);
    ButVerwijder->setEnabled(groepen && !lezen);
    MitVerwijderen->setEnabled(groepen && !lezen);
    ButKopieer->setEnabled(groepen && geselecteerd >= 1 && !lezen);
    MitKopieren->setEnabled(groepen && geselecteerd >= 1 && !lezen);
    // The union and the complement make sense from one ticked group on. The intersection and "in
    // exactly one" need at least two to compare.
    ButVereniging->setEnabled(groepen && aangevinkt >= 1);
    ButComplement->setEnabled(groepen && aangevinkt >= 1);
    ButSymmetrischVerschil->setEnabled(groepen && aangevinkt >= 2);
    ButDoorsnede->setEnabled(groepen && aangevinkt >= 2);
    // Only the chosen groups count: an outdated group that is neither ticked nor selected does not
    // switch refreshing on.
    bool verouderd = false;
    for (const int row : GekozenRijen())
        verouderd = verouderd || GroepOpRij(row)->IsVerouderd();
    ButRefresh->setEnabled(verouderd);
    MitVernieuwen->setEnabled(verouderd && !lezen);
    const bool resultaat = !m_resultaat.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{ButLijstPersonen, ButSplitst, ButGedcom})
        w->setEnabled(resultaat);
    for (QAction* a : {MitSplitst, MitGedcom, MitLijstGroep, MitLijstPersonen})
        a->setEnabled(resultaat);
    if (!groepen || aangevinkt == 0) {
        BewerkingenUit();
    } else if (aangevinkt == 1 && (ButSymmetrischVerschil->isChecked() || ButDoorsnede->isChecked())) {
        // Unticking went from two groups to one while an operation for several groups was down.
        // The choice returns to the union and the header follows; the persons are not computed
        // here.
        ButVereniging->setChecked(true);
        ButSymmetrischVerschil->setChecked(false);
        ButDoorsnede->setChecked(false);
        ButComplement->setChecked(false);
        GrdPersonen->RepaintHeader();
    } else if (aangevinkt == 1 && !ButVereniging->isChecked() && !ButComplement->isChecked()) {
        // The first tick after a state without ticks finds no operation down, so the union becomes
        // the starting choice.
        ButVereniging->setChecked(true);
        GrdPersonen->RepaintHeader();
    }
    const bool privacy = nsStirwenSettings::PreferencesPrivacy.Active;
    // The padlock on the picture tells beforehand that the privacy filter is on; the two export
    // commands then ask what to do with it.
    ZetPlaatje(ButSplitst, privacy ? 12 : 3);
    ZetPlaatje(ButGedcom, privacy ? 11 : 2);
}

void TFrmGroep::ZetStatus()
{
    StatusPaneel0->clear();
    StatusPaneel1->clear();
    if (!m_groepen.empty())
        StatusPaneel0->setText(Vertaal(QStringLiteral("Groepen")) + QStringLiteral(": ") +
                               QString::number(m_groepen.size()));
    StatusPaneel1->setText(Vertaal(QStringLiteral("Personen")) + QStringLiteral(": ") +
                           QString::number(m_resultaat.size()));
}

// Fits columns, colours and status panels to the present pane widths and settings. It runs on
// showing, resizing and moving the splitter, so it must be able to run any number of times.
void TFrmGroep::ZetKolommen()
{
    const auto& scherm = nsStirwenSettings::PreferencesScreen;
    const QColor selectie = TColorToQColor(scherm.ColorSelection);
    const QColor achter = scherm.ColorIncludeLists ? TColorToQColor(scherm.ColorSecondary)
                                                   : QApplication::palette().color(QPalette::Button);
    for (TAdvStringGrid* grid : {GrdGroep, GrdPersonen}) {
        grid->SelectionColor = selectie;
        QPalette p = grid->palette();
        p.setColor(QPalette::Base, achter);
        grid->setPalette(p);
    }
    // The loop has just given both grids the normal selection colour, so the plain one that goes
    // with ticked boxes is put back afterwards.
    if (AantalAangevinkt() > 0) GrdGroep->SelectionColor = QApplication::palette().color(QPalette::Button);
    GrdGroep->ZetColWidth(0, 20);
    // The box column takes 20 and 5 is left as a margin, so a pane of 300 gives the name column
    // 275. The lower bound keeps the width from becoming zero or negative.
    GrdGroep->ZetColWidth(1, std::max(PnlLeft->width() - 25, 20));
    GrdPersonen->ZetColWidth(0, std::max(PnlRight->width() - 5, 20));
    // An equal minimum and maximum fix the width of the panel, so the count of persons starts
    // where the right pane starts.
    StatusPaneel0->setMinimumWidth(PnlLeft->width() + 1);
    StatusPaneel0->setMaximumWidth(PnlLeft->width() + 1);
    ZetStatus();
}

void TFrmGroep::ApplyStyle()
{
    if (!m_groepen.empty()) ZetStatus();
}

void TFrmGroep::ApplyReadOnly(QObject*)
{
    ZetKnoppen();
}

// ---- window events

void TFrmGroep::showEvent(QShowEvent* event)
{
    // Qt counts the window as visible before this event arrives, so visibility
    // cannot tell a showing apart; a show by the window system (a restore from
    // the task bar) keeps the window as it was.
    StirwenForm::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFrmGroep::FormShow()
{
    const auto& g = Nsprogrammasettings::ProgramSettings.Group;
    ButVereniging->setChecked(true);
    // A stored size of 0 or less counts as not set and gives 600 by 800; a size that was set is
    // never taken below 150. Negative positions become 0.
    const int breedte = std::max(g.ScreenWidth > 0 ? g.ScreenWidth : 600, 150);
    const int hoogte = std::max(g.ScreenHeight > 0 ? g.ScreenHeight : 800, 150);
    move(std::max(g.ScreenLeft, 0), std::max(g.ScreenTop, 0));
    ZetClientSize(breedte, hoogte);
    const int links = g.PanleLeftWidth > 0 ? g.PanleLeftWidth : 300;
    // With a width of 600 and 300 on the left, the right pane also gets 300. With 550 stored for
    // the left only 50 would remain, so the right pane is given 100.
    Splitter->setSizes({links, std::max(breedte - links, 100)});
    // Comes before ZetKolommen, which also writes the status line with the number of groups read
    // here.
    LeesGroepen(0);
    ZetKolommen();
}

void TFrmGroep::hideEvent(QHideEvent* event)
{
    StirwenForm::hideEvent(event);
    // A window put away stops reading the tree; showing it again computes anew.
    // (Minimising is spontaneous and keeps the work, as a restore keeps the window.)
    if (!event->spontaneous()) m_werker.Stop(false);
    // Happens on minimising as well. FormActivate sets the handler again when the window becomes
    // active.
    ClearIdleHandler(this);
}

void TFrmGroep::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // The same event comes for gaining and for losing activation; which of the two it is follows
    // from the window's state at this moment.
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) FormActivate();
    else FormDeactivate();
}

void TFrmGroep::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    ZetKolommen();
}

void TFrmGroep::FormActivate()
{
    // Dialogs that a command opens can have an idle pass of their own, which is why most commands
    // call this method again at their end.
    ZetIdleHandler([this](bool& done) { AppIdle(done); }, this);
}

void TFrmGroep::FormDeactivate()
{
    // The placement is noted each time the visible window loses activation, and FormShow reads it
    // back. Position and size are taken in the way move and ZetClientSize expect them: the
    // position with the frame, the size without it.
    if (isVisible()) {
        auto& g = Nsprogrammasettings::ProgramSettings.Group;
        g.ScreenTop = y();
        g.ScreenLeft = x();
        g.ScreenWidth = width();
        g.ScreenHeight = height();
        g.PanleLeftWidth = PnlLeft->width();
    }
    ClearIdleHandler(this);
}

// ---- hover

QString TFrmGroep::GroepHint(int row) const
{
    const GROEP* groep = GroepOpRij(row);
    if (!groep || !m_boom) return {};
    // One line for the name and one for each condition. A kinship condition starts with the label
    // of its reference person and a colon, since its own text does not name that person.
    QString tekst = GroepNaam(*groep) + QStringLiteral("\r\n");
    std::vector<Conditie<char16_t>> condities;
    m_boom->GetCondities(groep->Nummer(), condities);
    for (const Conditie<char16_t>& c : condities) {
        if (c.Soort() == ConditieSoortVerwanten)
            tekst += m_boom->PersoonLabel(m_boom->GeefPersoon(c.Persoon()), false) + QStringLiteral(": ");
        tekst += ConditieTekst(c) + QStringLiteral("\r\n");
    }
    return tekst;
}

std::optional<ZweefDoel> TFrmGroep::DoelOnder(QPoint cursor) const
{
    // The widget under the cursor is the grid's viewport and not the grid, so the comparison is
    // made with the viewports, and the coordinates are mapped to them before a cell is looked up.
    QWidget* onder = QApplication::widgetAt(cursor);
    if (onder == GrdGroep->viewport()) {
        const auto [col, row] = GrdGroep->CellAt(GrdGroep->viewport()->mapFromGlobal(cursor));
        if (col < 0 || !GroepOpRij(row)) return std::nullopt;
        // A group is a target with number 0 and a ready text, a person one with a number and no
        // text. No value at all means that there is nothing to show under the cursor.
        return ZweefDoel{0, GroepHint(row)};
    }
    if (onder == GrdPersonen->viewport()) {
        const auto [col, row] = GrdPersonen->CellAt(GrdPersonen->viewport()->mapFromGlobal(cursor));
        const std::uint32_t nummer = col < 0 ? 0 : PersoonOpRij(row);
        if (nummer == 0) return std::nullopt;
        return ZweefDoel{nummer, {}};
    }
    return std::nullopt;
}

void TFrmGroep::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    m_zweef = std::move(vensters);
}

void TFrmGroep::AppIdle(bool&)
{
    if (!m_boom) return;
    // While an export runs, the tree's shown list is replaced for its span, so the search queue is
    // left alone until the busy flag is down. The hover pass goes on.
    if (!nsStirwen::ExportBezig.load()) m_boom->VerwerkZoekwachtrij();
    if (m_zweef)
        GroepZweven().Pas(*m_zweef, m_boom->IsOpen(), [this](QPoint cursor) { return DoelOnder(cursor); });
}

void TFrmGroep::GrdPersonenDblClick()
{
    const std::uint32_t nummer = PersoonOpRij(GrdPersonen->Row());
    if (nummer != 0 && g_haken.gaNaarPersoon) g_haken.gaNaarPersoon(nummer, true);
}

// ---- commands

namespace {

// groep works both ways: empty on entry for a new group, and after OK the dialog's record, which
// then carries its number. After Cancel it is unchanged. The dialog works in condities itself, so
// that list has to outlive it.
bool ToonGroepDialoog(QWidget* eigenaar, Stamboom& boom, std::vector<Conditie<char16_t>>& condities,
                      std::optional<GROEP>& groep)
{
    if (const auto& dialoog = TFrmGroep::Hooks().groepDialoog) return dialoog(eigenaar, boom, condities, groep);
    TDlgWijzigGroepnaam dlg(eigenaar, condities, groep ? &*groep : nullptr, &boom);
    const bool ok = dlg.exec() == QDialog::Accepted;
    if (ok) groep = dlg.Groep();
    return ok;
}

void ToonHuidigePersoon()
{
    if (TFrmGroep::Hooks().toonPersoon) TFrmGroep::Hooks().toonPersoon();
}

} // namespace

void TFrmGroep::ButNieuwClick()
{
    if (!m_boom || !m_boom->IsOpen() || nsStirwen::ReadOnlyMode.load()) return;
    std::vector<Conditie<char16_t>> condities;
    std::optional<GROEP> groep;
    // A number of 0 means that no group was stored, so there is nothing to select or compute.
    if (ToonGroepDialoog(this, *m_boom, condities, groep) && groep && groep->Nummer() != 0) {
        WisVinkjes();
        const auto nummer = static_cast<std::int32_t>(groep->Nummer());
        // The new group is first put in the list and selected, then its members are computed.
        // VoerSelectieUit reads the list once more, so the member count ends up right as well.
        LeesGroepen(nummer);
        VoerSelectieUit(nummer);
    }
    FormActivate();
}

void TFrmGroep::ButWijzigClick()
{
    if (!m_boom || !HuidigeGroep()) return;
    // The number is copied because the list behind the row is replaced before the method ends. The
    // record itself is read from the tree again, so the dialog starts from what is stored and not
    // from the copy in the list.
    const std::uint32_t nummer = GroepOpRij(GrdGroep->Row())->Nummer();
    std::optional<GROEP> groep = m_boom->LeesGroep(nummer);
    if (groep->Nummer() == 0) return;
    std::vector<Conditie<char16_t>> condities;
    m_boom->GetCondities(nummer, condities);
    if (ToonGroepDialoog(this, *m_boom, condities, groep)) VoerSelectieUit(static_cast<std::int32_t>(nummer));
    // Also after Cancel: when only the name of an existing group changed, the dialog writes it and
    // returns Cancel. The members are then not computed again, but the list must show the new name
    // and its new place.
    LeesGroepen(static_cast<std::int32_t>(nummer));
    ToonHuidigePersoon();
    FormActivate();
}

void TFrmGroep::ButKopieerClick()
{
    if (!m_boom || !HuidigeGroep() || nsStirwen::ReadOnlyMode.load()) return;
    if (AskQuestion(Vertaal(QStringLiteral("Geselecteerde groepen kopi\u00ebren?"))) != 6) return;
    // Copies of the records and not rows, because VoerSelectieUit reads the groups again for every
    // copy made, which changes the list and its order during the loop.
    std::vector<GROEP> bronnen;
    for (const int row : GekozenRijen())
        bronnen.push_back(*GroepOpRij(row));
    for (const GROEP& bron : bronnen) {
        GROEP kopie = bron;
        const QString naam = Vertaal(QStringLiteral("Kopie van")) + u' ' + GroepNaam(bron);
        kopie.SetNaam(m_boom->TekstToevoegen(stwf::GroepTekst, naam));
        // From here on the copy's own number is read from kopie, for its conditions and its links.
        // When storing fails the loop ends; copies made earlier stay.
        if (!m_boom->GroepToevoegen(kopie)) {
            ShowError(Vertaal(QStringLiteral("De groep kan niet worden opgeslagen.")));
            break;
        }
        std::vector<Conditie<char16_t>> condities;
        m_boom->GetCondities(bron.Nummer(), condities);
        // Taken by value, so setting the group number changes only the copy that is stored. A
        // condition that cannot be stored is reported and the rest still follow.
        for (Conditie<char16_t> c : condities) {
            c.SetGroep(kopie.Nummer());
            if (!m_boom->ConditieToevoegen(c)) ShowError(Vertaal(QStringLiteral("De groep kan niet worden opgeslagen.")));
        }
        // A plain group has no definition to compute its members from: the
        // copy takes the source's members.
        if (bron.Soort() == GroepSoortHandmatig) {
            std::vector<GROEP_KOPPELING> links;
            // The links get the same fixed values as the ones SelectieUitvoeren writes; a change
            // in one place belongs in the other too.
            for (const std::uint32_t p : GroepBewerkingen::GroepLeden(*m_boom, bron.Nummer()))
                links.push_back(GROEP_KOPPELING{p, 1, kopie.Nummer(), 6});
            if (!links.empty() && !m_boom->GroepKoppelingenToevoegen(links))
                ShowError(Vertaal(QStringLiteral("Groepselectie niet bewaard")));
        }
        // Computes the members of a rule or kinship copy. For a group filled by hand it leaves the
        // links just made in place and only clears the outdated mark.
        VoerSelectieUit(static_cast<std::int32_t>(kopie.Nummer()));
    }
    WisVinkjes();
    LeesGroepen(0);
    ToonHuidigePersoon();
    FormActivate();
}

void TFrmGroep::ButVerwijderClick()
{
    if (!m_boom || !HuidigeGroep() || nsStirwen::ReadOnlyMode.load()) return;
    if (AskQuestion(Vertaal(QStringLiteral("Geselecteerde groepen verwijderen?"))) != 6) return;
    // The numbers are gathered before the ticks are cleared and the list is read again, as both
    // would lose which groups were meant.
    std::vector<std::uint32_t> weg;
    if (AantalAangevinkt() > 0) {
        for (int row = 1; row <= static_cast<int>(m_groepen.size()); ++row)
            if (Aangevinkt(row)) weg.push_back(GroepOpRij(row)->Nummer());
        std::fill(m_vinkjes.begin(), m_vinkjes.end(), 0);
        GrdGroep->SelectionColor = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSelection);
    } else {
        // Without ticks only the group of the current row goes, whereas GekozenRijen would give
        // all selected rows.
        weg.push_back(GroepOpRij(GrdGroep->Row())->Nummer());
    }
    // The worker reads the tree, so it has to stop before groups are taken out of it.
    m_werker.Stop(false);
    for (const std::uint32_t nummer : weg)
        if (!m_boom->GroepVerwijderen(nummer))
            ShowError(Vertaal(QStringLiteral("De groep kan niet worden verwijderd.")));
    LeesGroepen(0);
    ToonHuidigePersoon();
    FormActivate();
}

void TFrmGroep::ButRefreshClick()
{
    if (!m_boom || nsStirwen::ReadOnlyMode.load()) return;
    // The numbers are collected first. Each VoerSelectieUit reads the list again, and as the
    // member count is part of the order, a row can hold another group afterwards.
    std::vector<std::int32_t> nummers;
    for (const int row : GekozenRijen())
        if (GroepOpRij(row)->IsVerouderd()) nummers.push_back(static_cast<std::int32_t>(GroepOpRij(row)->Nummer()));
    for (const std::int32_t n : nummers)
        VoerSelectieUit(n);
    GrdGroep->viewport()->update();
    ToonHuidigePersoon();
    FormActivate();
}

// Computes the members of one group anew and clears its outdated mark. Kinship and rule groups
// first lose all their links and get new ones; a group of another kind keeps its links. The list
// is read again at the end, since member counts and order can have changed.
void TFrmGroep::VoerSelectieUit(std::int32_t nummer)
{
    if (!m_boom || !m_boom->IsOpen() || nummer <= 0) return;
    const auto n = static_cast<std::uint32_t>(nummer);
    GROEP groep = m_boom->LeesGroep(n);
    // A group the tree does not hold gets no links under its number.
    if (groep.Nummer() == 0) {
        ShowError(Vertaal(QStringLiteral("Groepselectie niet bewaard")));
        return;
    }
    m_werker.Stop(false);
    if (groep.Soort() == GroepSoortVerwanten) {
        // The old links go first, otherwise persons who no longer meet the conditions would stay
        // members. If removing fails the method stops, and the group keeps its outdated mark.
        if (!m_boom->GroepKoppelingenVerwijderen(n)) {
            ShowError(Vertaal(QStringLiteral("Groepselectie niet bewaard")));
            return;
        }
        Selectie selectie(*m_boom, n);
        selectie.KeepSelection(0);
    } else if (groep.Soort() == GroepSoortRegels) {
        if (!m_boom->GroepKoppelingenVerwijderen(n)) {
            ShowError(Vertaal(QStringLiteral("Groepselectie niet bewaard")));
            return;
        }
        Selectie selectie(*m_boom, n);
        SelectieUitvoeren(selectie, n);
    }
    // A plain group keeps the members chosen by hand.
    groep.SetVerouderd(false);
    if (!m_boom->GroepSchrijven(groep))
        DeveloperLogLine(QStringLiteral("TFrmGroep::VoerSelectieUit"),
                         QStringLiteral("groep %1 niet geschreven").arg(n));
    // Reads the counts and marks that were just written and selects this group, which also starts
    // a new calculation of the persons on the right.
    LeesGroepen(nummer);
    GrdGroep->viewport()->update();
    FormActivate();
}

// Only adds links and removes none, so the caller has to clear the old ones first. The conditions
// are already in selectie; the number says under which group the persons found are linked.
void TFrmGroep::SelectieUitvoeren(const Selectie& selectie, std::uint32_t groep)
{
    if (!m_boom) return;
    if (m_boom->LeesGroep(groep).Nummer() == 0) {
        ShowError(Vertaal(QStringLiteral("Groepselectie niet bewaard")));
        return;
    }
    // Declared outside the block with the progress bar, so the bar is gone before the links are
    // stored and an error can appear.
    std::vector<GROEP_KOPPELING> links;
    {
        ProgressBalk voortgang(Vertaal(QStringLiteral("Selectie uitvoeren")),
                               Vertaal(QStringLiteral("Selectie uitvoeren")));
        voortgang.ZetMaximum(static_cast<int>(m_boom->Personenlijst().Count()));
        // Every person of the tree, whatever the shown list holds now.
        SelectieRun run(selectie);
        const std::vector<std::uint32_t> leden = run.Alle(&voortgang);
        links.reserve(leden.size());
        for (const std::uint32_t p : leden)
            links.push_back(GROEP_KOPPELING{p, 1, groep, 6});
    }
    if (!links.empty() && !m_boom->GroepKoppelingenToevoegen(links))
        ShowError(Vertaal(QStringLiteral("Groepselectie niet bewaard")));
    ToonHuidigePersoon();
}

// Replaces the tree's shown list by the result, in the order of m_resultaat, and does not undo it.
// It is therefore called within an ExportSpanne, which has saved the list and puts it back.
void TFrmGroep::SelecteerPersonen()
{
    if (!m_boom) return;
    ProgressBalk voortgang(Vertaal(QStringLiteral("Personen selecteren")),
                           Vertaal(QStringLiteral("Personen selecteren")));
    voortgang.ZetMaximum(static_cast<int>(m_resultaat.size()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_boom->Personenlijst().ToonAlleen(m_resultaat);
    QApplication::restoreOverrideCursor();
}

QString TFrmGroep::VoorgesteldeNaam() const
{
    if (!m_boom) return {};
    QString map = m_boom->Map();
    // The folder gets a closing slash only when it is filled and has none. "/data" and a tree
    // "Familie" give "/data/Familie [selectie].stwf" with the Dutch text; without a folder the
    // name stands alone.
    if (!map.isEmpty() && !map.endsWith(QLatin1Char('/'))) map += QLatin1Char('/');
    return map + m_boom->Naam() + QStringLiteral(" [") + Vertaal(QStringLiteral("selectie")) +
           QStringLiteral("].stwf");
}

void TFrmGroep::ButSplitstClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    // During a sort m_resultaat is empty and the test below would end the command, so the list is
    // completed first.
    WachtOpSortering();
    if (m_resultaat.empty()) return;
    {
        // The span ends with this block, also on the return below. By the time FormActivate runs,
        // the shown list and the log are as they were before.
        ExportSpanne spanne(*m_boom, true);
        SelecteerPersonen();
        if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kSplitsVraag)) == 1) return;
        QString materiaal = nsStamboomSettings::Settings().Path;
        // Holds the new file and the folder for the material. It stays empty when the dialog is
        // cancelled, and an empty second part means that no material was chosen.
        std::optional<std::pair<QString, QString>> keuze;
        if (g_haken.splitsLocatie) {
            keuze = g_haken.splitsLocatie(this, *m_boom, VoorgesteldeNaam(), materiaal);
        } else {
            TDlgRestore dialoog(this, m_boom);
            dialoog.ZetStamboom(VoorgesteldeNaam());
            dialoog.ZetMateriaalmap(materiaal);
            dialoog.ZetMetMateriaal(false);
            if (dialoog.exec() == QDialog::Accepted)
                keuze.emplace(dialoog.Stamboom(), dialoog.MateriaalGekozen() ? dialoog.Materiaalmap() : QString());
        }
        if (keuze && g_haken.opslaanAls) {
            QString map = keuze->second;
            // An empty folder stays empty and does not become a bare slash, which would name the
            // root instead of "no material".
            if (!map.isEmpty() && !map.endsWith(QLatin1Char('/'))) map += QLatin1Char('/');
            g_haken.opslaanAls(keuze->first, map);
        }
    }
    FormActivate();
}

void TFrmGroep::ButGedcomClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    WachtOpSortering();
    if (m_resultaat.empty()) return;
    {
        // The tree's log stays open here; only the split closes it.
        ExportSpanne spanne(*m_boom, false);
        SelecteerPersonen();
        if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kGedcomVraag)) == 1) return;
        if (g_haken.gedcomDialoog) {
            g_haken.gedcomDialoog(this, *m_boom);
        } else {
            TDlgExport dialoog(this);
            dialoog.ZetBoom(m_boom);
            dialoog.exec();
        }
    }
    GrdPersonen->viewport()->update();
    FormActivate();
}

void TFrmGroep::ButLijstGroepClick()
{
    if (!m_boom || !m_boom->IsOpen() || m_groepen.empty()) return;
    RapportIntern pagina(Vertaal(QStringLiteral("Groepen")), RapportIntern::kVensterSoort);
    // Covers all groups in the order of the list, whatever is ticked or selected.
    pagina.AppendHtml(GroepRapport::GroepenOverzicht(*m_boom, m_groepen));
    pagina.Finish(this);
}

void TFrmGroep::ButLijstPersonenClick()
{
    if (!m_boom || !m_boom->IsOpen()) return;
    WachtOpSortering();
    // The answer holds for this thread while the page is made, whatever way
    // the command ends.
    nsStirwen::PrivacyScope privacy(false);
    if (VraagPrivacyBijActiefFilter(QString::fromUtf8(kRapportPrivacyVraag)) == 1) return;
    GroepRapport::PersonenKeuze keuze;
    for (const int row : GekozenRijen())
        keuze.gekozen.push_back(*GroepOpRij(row));
    const int geselecteerd = GrdGroep->SelectedRowCount();
    const int aangevinkt = AantalAangevinkt();
    // Ticks and selected rows are both counted. One selected row with three ticks is several
    // groups; one selected row with one tick is a single group. With no selected row and at most
    // one tick neither flag is set.
    keuze.eenGroep = geselecteerd == 1 && aangevinkt < 2;
    keuze.meerdere = geselecteerd > 1 || aangevinkt > 1;
    using GroepRapport::Knop;
    if (keuze.meerdere) {
        keuze.knop = ButVereniging->isChecked()            ? Knop::Vereniging
                     : ButSymmetrischVerschil->isChecked() ? Knop::PreciesEen
                     : ButDoorsnede->isChecked()           ? Knop::Doorsnede
                     : ButComplement->isChecked()          ? Knop::Complement
                                                           : Knop::Geen;
    } else {
        // With a single group the intersection and "in exactly one" do not apply, in line with
        // ZetKnoppen, so only the union and the complement are passed on.
        keuze.knop = ButVereniging->isChecked() ? Knop::Vereniging
                     : ButComplement->isChecked() ? Knop::Complement
                                                  : Knop::Geen;
    }
    keuze.personen = m_resultaat;
    RapportIntern pagina(Vertaal(QStringLiteral("Groepen")), RapportIntern::kVensterSoort);
    {
        ProgressBalk voortgang(Vertaal(QStringLiteral("Overzicht groepen")), Vertaal(QStringLiteral("Overzicht groepen")));
        voortgang.ZetMaximum(static_cast<int>(m_resultaat.size()));
        // The report calls back as it works through the persons, and each call moves the bar one
        // step. The bar's block closes before the finished page is shown.
        pagina.AppendHtml(GroepRapport::PersonenOverzicht(*m_boom, keuze, [&voortgang] { voortgang.Stap(); }));
    }
    pagina.Finish(this);
}
