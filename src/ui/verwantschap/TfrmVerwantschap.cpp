/*
 * Shows how two persons from the tree are related: it computes their kinship on a worker thread
 * and presents the codes and descent lines in two grids. A change of person or generations, or the
 * button, leads to Bereken, which stops the previous run, empties the window and starts a new
 * thread. Its answer returns through the event loop to Resultaat, which accepts it only while its
 * number still equals m_rekenId. ToonLijnen then builds both lines for the code in m_gekozen. The
 * grids store no text: they ask for each cell while painting, and m_totaal decides how a row
 * number is read.
 */
#include "ui/verwantschap/TfrmVerwantschap.h"

#include "base/DeveloperLog.h"
#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "kinship/AncestorList.h"
#include "kinship/Relation.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomLezers.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/SymboolPlaatjes.h"
#include "ui/TFrmVensters.h"
#include "ui/VclColors.h"
#include "ui/WindowTools.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The calculator used unless another one is set. The stop token goes into the Relation, so that
// StopWerker can ask a long run to end early.
std::unique_ptr<kinship::Relation> StandaardRelatie(const Stamboom* boom, std::uint32_t links,
                                                    std::uint32_t rechts, int generaties,
                                                    std::stop_token stop)
{
    return std::make_unique<kinship::Relation>(boom, links, rechts, generaties, false, std::move(stop));
}

// One calculator shared by all these windows, created at first use. Bereken takes a copy before
// its thread starts, so replacing the calculator leaves a running computation alone.
TfrmVerwantschap::Rekenaar& GedeeldeRekenaar()
{
    static TfrmVerwantschap::Rekenaar rekenaar = &StandaardRelatie;
    return rekenaar;
}

// The hint serves as both caption and tooltip. It is read as UTF-8 because the arrow buttons pass
// characters outside Latin-1.
QToolButton* Snelknop(QWidget* ouder, const char* naam, const char* hint)
{
    auto* knop = new QToolButton(ouder);
    knop->setObjectName(QString::fromLatin1(naam));
    knop->setText(QString::fromUtf8(hint));
    knop->setToolTip(QString::fromUtf8(hint));
    ZetVclClassName(knop, QStringLiteral("TSpeedButton"));
    return knop;
}

} // namespace

// An empty function puts the default back. The shared calculator is therefore never empty, which
// matters because calling an empty std::function throws.
void TfrmVerwantschap::ZetRekenaar(Rekenaar rekenaar)
{
    GedeeldeRekenaar() = rekenaar ? std::move(rekenaar) : Rekenaar(&StandaardRelatie);
}

// Builds and wires the widgets but starts no computation; the first one can come from FormShow.
// The handlers are connected after the widgets have their first values, so those values trigger
// nothing.
TfrmVerwantschap::TfrmVerwantschap(QWidget* owner, Stamboom* tree) : StirwenForm(nullptr), m_boom(tree)
{
    setObjectName(QStringLiteral("frmVerwantschap"));
    BorderStyle = bsSizeable;
    WindowType = 13;
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("Verwantschap"));
    ZetHelpContext(this, kHelpContext);
    ZetClientSize(800, 600);

    auto* laag = new QVBoxLayout(this);
    laag->setContentsMargins(0, 0, 0, 0);
    splTop = new QSplitter(Qt::Vertical, this);
    splTop->setObjectName(QStringLiteral("splTop"));
    splTop->setChildrenCollapsible(false);
    laag->addWidget(splTop);

    // The top part: the two person lists and the computation's controls.
    auto* boven = new QWidget(splTop);
    boven->setObjectName(QStringLiteral("pnlTop"));
    auto* bovenLaag = new QVBoxLayout(boven);
    bovenLaag->setContentsMargins(0, 0, 0, 0);
    splTopLeft = new QSplitter(Qt::Horizontal, boven);
    splTopLeft->setObjectName(QStringLiteral("splTopLeft"));
    splTopLeft->setChildrenCollapsible(false);
    LstLinks = new TcmpPersonenlijst(splTopLeft, false, m_boom);
    LstLinks->setObjectName(QStringLiteral("LstLinks"));
    LstRechts = new TcmpPersonenlijst(splTopLeft, false, m_boom);
    LstRechts->setObjectName(QStringLiteral("LstRechts"));
    for (TcmpPersonenlijst* lijst : {LstLinks, LstRechts}) {
        lijst->ControlBar1->hide();
        lijst->StatusBar->hide();
        lijst->setMinimumWidth(100);
        splTopLeft->addWidget(lijst);
        // The frame keeps its own selection work; a new person recomputes.
        auto eigen = lijst->Grid->OnSelectionChanged;
        // The assignment replaces the frame's handler, so the old one is copied into the lambda
        // and runs first. Both lists share one handler, which reads both persons afresh.
        lijst->Grid->OnSelectionChanged = [this, eigen] {
            if (eigen) eigen();
            lstLeftGrdPersonenSelectionChanged();
        };
        // GaNaarPersoon is tested at the moment of use, so the owner may set it after construction
        // or leave it empty.
        lijst->Haak.Toon = [this](std::uint32_t persoon) {
            if (GaNaarPersoon) GaNaarPersoon(persoon);
        };
    }
    bovenLaag->addWidget(splTopLeft, 1);
    auto* rij = new QHBoxLayout();
    lblNaamLinks = new QLabel(QStringLiteral("Kwartieren Proband - Voorouder"), boven);
    lblNaamLinks->setObjectName(QStringLiteral("lblNaamLinks"));
    lblNaamRechts = new QLabel(QStringLiteral("Kwartieren Verwant - Voorouder"), boven);
    lblNaamRechts->setObjectName(QStringLiteral("lblNaamRechts"));
    butBereken = new QPushButton(QStringLiteral("Bereken verwantschap"), boven);
    butBereken->setObjectName(QStringLiteral("butBereken"));
    chkAutomatisch = new QCheckBox(QStringLiteral("Automatisch berekenen"), boven);
    chkAutomatisch->setObjectName(QStringLiteral("chkAutomatisch"));
    rij->addWidget(lblNaamLinks, 1);
    rij->addWidget(butBereken);
    rij->addSpacing(3);
    rij->addWidget(chkAutomatisch);
    rij->addWidget(lblNaamRechts, 1);
    bovenLaag->addLayout(rij);
    splTop->addWidget(boven);

    // The bottom part: the codes or lines in two grids.
    splBottomLeft = new QSplitter(Qt::Horizontal, splTop);
    splBottomLeft->setObjectName(QStringLiteral("splBottomLeft"));
    splBottomLeft->setChildrenCollapsible(false);
    auto* linksKolom = new QWidget(splBottomLeft);
    linksKolom->setMinimumWidth(100);
    auto* linksLaag = new QVBoxLayout(linksKolom);
    linksLaag->setContentsMargins(0, 0, 0, 0);
    auto* knoppen = new QHBoxLayout();
    butUitvoer = Snelknop(linksKolom, "butUitvoer", "Rapport");
    cmbVerwantschap = new QComboBox(linksKolom);
    cmbVerwantschap->setObjectName(QStringLiteral("cmbVerwantschap"));
    // A relation can hold hundreds of thousands of codes: the items are one
    // list handed over whole, and the combo's width never measures them.
    m_keuzes = new QStringListModel(cmbVerwantschap);
    cmbVerwantschap->setModel(m_keuzes);
    cmbVerwantschap->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbVerwantschap->setMinimumContentsLength(20);
    butTotaal = Snelknop(linksKolom, "butTotaal", "Totaal");
    butDetail = Snelknop(linksKolom, "butDetail", "Detail");
    for (QToolButton* knop : {butTotaal, butDetail})
        knop->setCheckable(true);
    // Buttons with the same parent and this property act as a pair of which one is down. Schik has
    // to lift it to get both up.
    butTotaal->setAutoExclusive(true);
    butDetail->setAutoExclusive(true);
    knoppen->addWidget(butUitvoer);
    knoppen->addWidget(cmbVerwantschap, 1);
    knoppen->addWidget(butTotaal);
    knoppen->addWidget(butDetail);
    linksLaag->addLayout(knoppen);
    GrdLinks = new TAdvStringGrid(linksKolom);
    GrdLinks->setObjectName(QStringLiteral("GrdLinks"));
    linksLaag->addWidget(GrdLinks, 1);
    lblVerwantschap = new QLabel(linksKolom);
    lblVerwantschap->setObjectName(QStringLiteral("lblVerwantschap"));
    linksLaag->addWidget(lblVerwantschap);
    lblOmschrijving = new QLabel(linksKolom);
    lblOmschrijving->setObjectName(QStringLiteral("lblOmschrijving"));
    lblOmschrijving->hide();
    linksLaag->addWidget(lblOmschrijving);
    lblBezig = new QLabel(QStringLiteral("Bezig met berekenen..."), linksKolom);
    lblBezig->setObjectName(QStringLiteral("lblBezig"));
    lblBezig->hide();
    linksLaag->addWidget(lblBezig);
    splBottomLeft->addWidget(linksKolom);

    auto* rechtsKolom = new QWidget(splBottomLeft);
    rechtsKolom->setMinimumWidth(100);
    auto* rechtsLaag = new QVBoxLayout(rechtsKolom);
    rechtsLaag->setContentsMargins(0, 0, 0, 0);
    auto* generaties = new QHBoxLayout();
    generaties->addStretch(1);
    edtGeneraties = new QLineEdit(QStringLiteral("1"), rechtsKolom);
    edtGeneraties->setObjectName(QStringLiteral("edtGeneraties"));
    edtGeneraties->setFixedWidth(40);
    // Digits only: no text reaches the conversion that it could not read.
    edtGeneraties->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edtGeneraties));
    udGeneratiesOp = Snelknop(rechtsKolom, "udGeneratiesOp", "\u25B2");
    udGeneratiesNeer = Snelknop(rechtsKolom, "udGeneratiesNeer", "\u25BC");
    lblGeneraties = new QLabel(QStringLiteral("Generaties"), rechtsKolom);
    lblGeneraties->setObjectName(QStringLiteral("lblGeneraties"));
    generaties->addWidget(edtGeneraties);
    generaties->addWidget(udGeneratiesOp);
    generaties->addWidget(udGeneratiesNeer);
    generaties->addWidget(lblGeneraties);
    rechtsLaag->addLayout(generaties);
    GrdRechts = new TAdvStringGrid(rechtsKolom);
    GrdRechts->setObjectName(QStringLiteral("GrdRechts"));
    rechtsLaag->addWidget(GrdRechts, 1);
    splBottomLeft->addWidget(rechtsKolom);
    splTop->addWidget(splBottomLeft);

    for (TAdvStringGrid* grid : {GrdLinks, GrdRechts}) {
        grid->ZetGridImages(SymboolPlaatjes::Roosterplaatjes());
        grid->ZetDefaultRowHeight(18);
        grid->ZetColCount(2);
        grid->ZetRowCount(2);
        grid->SelectionColor = TColorToQColor(nsStirwenSettings::PreferencesScreen.ColorSelection);
        grid->OnEndColumnSize = [this](int) { GridEndColumnSize(); };
    }
    // The cells are computed on request from m_relatie and the two lines. After a change of state
    // it is enough to set the row counts and repaint; there is no text to fill in or clean up.
    GrdLinks->OnGetDisplText = [this](int col, int row, QString& tekst) { tekst = CelLinks(col, row); };
    GrdRechts->OnGetDisplText = [this](int col, int row, QString& tekst) { tekst = CelRechts(col, row); };
    GrdLinks->OnClickCell = [this](int row, int) { GrdLinksSelectCell(row); };
    // On key up the grid has already moved its row, so arrow keys select a code just as a click
    // does.
    GrdLinks->OnKeyUp = [this](int&, TShiftState) { GrdLinksSelectCell(GrdLinks->Row()); };
    GrdLinks->OnDblClick = [this] { GrdLinksDblClick(); };
    GrdRechts->OnDblClick = [this] { GrdRechtsDblClick(); };

    connect(butBereken, &QPushButton::clicked, this, [this] { butBerekenClick(); });
    // The clicked signal is not raised by setChecked, so restoring the saved state does not pass
    // for a choice of the user.
    connect(chkAutomatisch, &QCheckBox::clicked, this, [this] { chkAutomatischClick(); });
    connect(butTotaal, &QToolButton::clicked, this, [this] { butTotaalClick(); });
    connect(butDetail, &QToolButton::clicked, this, [this] { butDetailClick(); });
    connect(butUitvoer, &QToolButton::clicked, this, [this] { butUitvoerClick(); });
    connect(cmbVerwantschap, &QComboBox::currentIndexChanged, this,
            [this](int index) { cmbVerwantschapChange(index); });
    // The flag lets the program fill in the field without starting a computation or enabling the
    // button; FormShow opens this gate.
    connect(edtGeneraties, &QLineEdit::textChanged, this, [this] {
        if (m_generatiesVerbonden) edtGeneratiesChange();
    });
    // The arrows only change the text; textChanged does the rest. At a limit the clamped number
    // gives the same text, so no signal comes and nothing is recomputed.
    connect(udGeneratiesOp, &QToolButton::clicked, this, [this] { ZetGeneraties(Generaties() + 1); });
    connect(udGeneratiesNeer, &QToolButton::clicked, this, [this] { ZetGeneraties(Generaties() - 1); });
    connect(splTop, &QSplitter::splitterMoved, this, [this] { splTopMoved(); });
    connect(splTopLeft, &QSplitter::splitterMoved, this, [this] { splTopLeftMoved(); });
    connect(splBottomLeft, &QSplitter::splitterMoved, this, [this] { splBottomLeftMoved(); });

    lblNaamLinks->clear();
    lblNaamRechts->clear();
    lblVerwantschap->clear();
    cmbVerwantschap->setEnabled(false);
    butTotaal->setChecked(true);

    TFrmVensters::InstalleerListKey(this);
    m_zweef = std::make_unique<SamenvattingZweef>(
        this, [this] { return m_boom; }, ZweefIdle{[this](bool& done) { IdleHandler(done); }, this}, false);
    StyleForm();
    // Owned, not styled with the owner: styling walks a form's parent.
    if (owner) setParent(owner, windowFlags());
    // Comes last because it uses both grids and both mode buttons. Without a relation it leaves a
    // header and one blank row.
    ZetModus(true);
}

// The worker holds a pointer to this window, so it must be joined before any member goes. The idle
// handler is registered under this window and is removed for the same reason.
TfrmVerwantschap::~TfrmVerwantschap()
{
    StopWerker();
    ClearIdleHandler(this);
}

// Takes ownership and drops the previous hover windows. Null is allowed and turns the hover over
// the grids off, since IdleHandler tests for it.
void TfrmVerwantschap::ZetZweefVensters(std::unique_ptr<ZweefVensters> vensters)
{
    m_zweef = std::move(vensters);
}

// ---- the persons

void TfrmVerwantschap::ToonEerstePersoon(std::uint32_t persoon)
{
    if (!m_boom) return;
    // Number 0 and a number that is not in the tree both reach the list as null. Otherwise the
    // pointer refers to this local record and is valid only during the call.
    const std::optional<PERSOON_REC> record = persoon != 0 ? m_boom->ZoekPersoonRec(persoon) : std::nullopt;
    LstLinks->Vernieuw(record ? &*record : nullptr);
}

void TfrmVerwantschap::ToonTweedePersoon(std::uint32_t persoon)
{
    if (!m_boom) return;
    const std::optional<PERSOON_REC> record = persoon != 0 ? m_boom->ZoekPersoonRec(persoon) : std::nullopt;
    LstRechts->Vernieuw(record ? &*record : nullptr);
}

QString TfrmVerwantschap::Label(std::uint32_t persoon) const
{
    if (!m_boom || persoon == 0) return {};
    // Read through the privacy decision of the calling thread.
    const PERSOON_REC record = m_boom->GeefPersoon(persoon);
    // A filtered record with number 0 gives an empty label, so callers need no privacy test of
    // their own.
    return record.Persoon.Nummer == 0 ? QString() : m_boom->PersoonLabel(record, false);
}

// The grid cells carry markup, so the label is escaped: a name with "<" or "&" must not be read as
// a tag. The icons are appended unescaped and have to be markup already.
QString TfrmVerwantschap::PersoonCel(std::uint32_t persoon) const
{
    if (!m_boom || persoon == 0) return {};
    return HtmlEscape(Label(persoon)) + m_boom->PersoonIconen(persoon, false);
}

// Gives a usable number whatever the field holds: empty or unreadable text counts as the minimum,
// and a number outside the limits is pulled back to the nearest one.
int TfrmVerwantschap::Generaties() const
{
    bool ok = false;
    const int waarde = edtGeneraties->text().toInt(&ok);
    if (!ok) return kMinGeneraties;
    return std::clamp(waarde, kMinGeneraties, kMaxGeneraties);
}

// Setting the text raises textChanged, so this recomputes or enables the button as typing does,
// unless m_generatiesVerbonden is off.
void TfrmVerwantschap::ZetGeneraties(int generaties)
{
    edtGeneraties->setText(QString::number(std::clamp(generaties, kMinGeneraties, kMaxGeneraties)));
}

// Rounds the percentage to four decimals: 0.0078125 becomes 7812.5, rounds to 7813 and shows as
// 0.7813. The 'g' format drops trailing zeros, so 0.0625 shows as 6.25. A coefficient below
// 0.0000005 shows as 0.
QString TfrmVerwantschap::Procent(double coefficient)
{
    const double procent = std::round(coefficient * 100.0 * 10000.0) / 10000.0;
    return QString::number(procent, 'g', 15);
}

// ---- the computation

void TfrmVerwantschap::StopWerker()
{
    // The registration goes first: its callback is this same method, and after the join there is
    // nothing left for the tree to stop.
    m_werkerLezer.Los();
    // Not joinable before the first run and after an earlier join, so repeated calls do no harm.
    // The join blocks the calling thread until the calculator has reacted to the stop request.
    if (m_werker.joinable()) {
        m_werker.request_stop();
        m_werker.join();
    }
    // A result that was already posted is not withdrawn here. Bereken and FormHide raise m_rekenId
    // after this call so that Resultaat ignores it.
    m_bezig = false;
    if (lblBezig) lblBezig->hide();
}

void TfrmVerwantschap::Leegmaken()
{
    m_lijnLinks.reset();
    m_lijnRechts.reset();
    // The old relation is set aside rather than freed, because freeing a large one would hold up
    // the window. The next Bereken hands it to its worker, together with the old combo items.
    m_vorige = std::move(m_relatie);
    m_relatie.reset();
    {
        // Emptying the model changes the combo's current index. Only the combo's own signals are
        // held, so it still follows its model but cmbVerwantschapChange is not called.
        const QSignalBlocker stil(cmbVerwantschap);
        m_vorigeKeuzes = m_keuzes->stringList();
        m_keuzes->setStringList({});
    }
    cmbVerwantschap->setEnabled(false);
    m_gekozen = 0;
    for (TAdvStringGrid* grid : {GrdLinks, GrdRechts}) {
        // A header and one blank row. The cells come out empty by themselves because m_relatie and
        // the lines are gone.
        grid->ZetRowCount(2);
        grid->viewport()->update();
    }
    lblVerwantschap->clear();
    lblOmschrijving->clear();
    lblNaamLinks->clear();
    lblNaamRechts->clear();
}

// Replaces whatever is running or shown by a computation for the two current persons. The order is
// fixed: first join the old worker, then raise the number, then clear, and only then read the new
// input.
void TfrmVerwantschap::Bereken()
{
    // 1.
    StopWerker();
    // Raised even when no new run follows, so that a result still waiting in the event queue
    // cannot fill a window that was just emptied.
    ++m_rekenId;
    Leegmaken();
    // 2.
    const std::uint32_t links = LstLinks->HuidigePersoon();
    const std::uint32_t rechts = LstRechts->HuidigePersoon();
    // Two records of the same pair: m_laatste* lets the selection handler recognise an unchanged
    // choice, m_persoon* is what Resultaat and ToonLijnen work with.
    m_laatsteLinks = links;
    m_laatsteRechts = rechts;
    m_persoonLinks = links;
    m_persoonRechts = rechts;
    // Number 0 means that a list has no current person. The window then stays empty and no thread
    // starts.
    if (!m_boom || links == 0 || rechts == 0) {
        Schik();
        return;
    }
    // 3.
    lblNaamLinks->setText(Label(links));
    lblNaamRechts->setText(Label(rechts));
    // 4. On the worker; the result comes back through the event loop.
    const std::uint64_t id = m_rekenId;
    // Read here and passed by value, because widgets may be touched only on their own thread.
    const int generaties = Generaties();
    m_bezig = true;
    lblBezig->setText(Vertaal(QStringLiteral("Bezig met berekenen...")));
    lblBezig->show();
    const Rekenaar rekenaar = GedeeldeRekenaar();
    const Stamboom* boom = m_boom;
    // The worker reads the persons as this thread does.
    const bool privacy = nsStirwen::PrivacyForCurrentThread();
    // The last relation goes on the worker too: freeing hundreds of thousands
    // of codes is no work for the event loop.
    std::shared_ptr<kinship::Relation> oud = std::move(m_vorige);
    QStringList oudeKeuzes = std::move(m_vorigeKeuzes);
    m_vorigeKeuzes = QStringList();
    // Mutable, so that the worker can empty its own copies of the old results. The input goes in
    // by value except the tree, which goes as a bare pointer; that is why the run is registered
    // with the tree below. The previous thread was joined in step 1, so this assignment does not
    // wait.
    m_werker = std::jthread([this, rekenaar, boom, links, rechts, generaties, id, privacy,
                             oud = std::move(oud),
                             oudeKeuzes = std::move(oudeKeuzes)](std::stop_token stop) mutable {
        // Let go before the calculator runs, so that two large results need not sit in memory side
        // by side.
        oud.reset();
        oudeKeuzes.clear();
        // The privacy setting belongs to a thread, and a new thread does not inherit it. Without
        // this scope the labels below could show more or less than the rest of the window.
        nsStirwen::PrivacyScope scope(privacy);
        auto uitkomst = std::make_shared<Uitkomst>();
        try {
            uitkomst->relatie = rekenaar(boom, links, rechts, generaties, stop);
            // The combo's items: one per code whose ancestor is in the tree.
            if (const kinship::Relation* r = uitkomst->relatie.get())
                for (std::size_t i = 0; i < r->Count() && !stop.stop_requested(); ++i) {
                    // The first lookup only tells whether the ancestor is in the tree; the label
                    // is made from the record that GeefPersoon returns, so privacy holds here too.
                    const std::uint32_t voorouder = r->AncestorAt(i);
                    const std::optional<PERSOON_REC> record = boom->ZoekPersoonRec(voorouder);
                    if (!record) continue;
                    const PERSOON_REC gefilterd = boom->GeefPersoon(voorouder);
                    uitkomst->keuzes.append(
                        r->KinCodeText(i, false) + u' ' +
                        (gefilterd.Persoon.Nummer == 0 ? QString() : boom->PersoonLabel(gefilterd, false)));
                }
        } catch (const std::exception& e) {
            // An exception that left the thread function would end the program. It is logged
            // instead, and without a relation Resultaat leaves the window empty.
            DeveloperLogException(QStringLiteral("TfrmVerwantschap::Bereken"), e);
            uitkomst->relatie.reset();
        }
        // A stopped computation hands nothing over; a window that went drops
        // the posted call with itself.
        if (stop.stop_requested()) return;
        // Queued, so Resultaat runs on the window's thread. The result is held by a shared
        // pointer, which keeps it alive while the call waits in the queue.
        QMetaObject::invokeMethod(
            this, [this, id, uitkomst] { Resultaat(id, uitkomst); }, Qt::QueuedConnection);
    });
    // A switch of the tree's mode and its close stop the computation first.
    m_werkerLezer = BoomLezers::Inschrijving(*m_boom, BoomLezers::Soort::Werker, [this] { StopWerker(); });
    // The worker has only just started and m_relatie is empty, so this hides the combo and the
    // mode buttons until a result is in.
    Schik();
}

void TfrmVerwantschap::Resultaat(std::uint64_t id, std::shared_ptr<Uitkomst> uitkomst)
{
    // Only the result of the last choice is shown.
    if (id != m_rekenId) return;
    // The worker is ending; it is joined at the next start, hide or close, so
    // the event loop never waits for its last steps.
    m_bezig = false;
    lblBezig->hide();
    const std::shared_ptr<kinship::Relation> relatie = uitkomst ? uitkomst->relatie : nullptr;
    // No relation means that the calculator failed or returned nothing. The persons are compared
    // as well as the number, because the lines are built from m_persoonLinks and m_persoonRechts
    // and must belong to the same pair as the codes.
    if (!relatie || relatie->PersonA != m_persoonLinks || relatie->PersonB != m_persoonRechts) {
        Schik();
        return;
    }
    // 5.
    m_relatie = relatie;
    // Without kinship the relation is still kept, but the text stays empty; the other methods test
    // HasKinship again before they use a code.
    if (m_relatie->HasKinship()) {
        const std::size_t aantal = m_relatie->Count();
        // Three lines with a coefficient of 0.0625 give, untranslated, "Verwantschap (3 lijnen)
        // consanguïniteit: 6.25%". With a single line the part in brackets is left out.
        QString tekst = Vertaal(QStringLiteral("Verwantschap"));
        if (aantal > 1)
            tekst += QStringLiteral(" (") + QString::number(aantal) + u' ' +
                     Vertaal(QStringLiteral("lijnen")) + u')';
        tekst += u' ' + Vertaal(QStringLiteral("consanguïniteit")) + QStringLiteral(": ") +
                 Procent(m_relatie->Coefficient()) + u'%';
        // A run that ended at the cap has not found every line.
        if (m_relatie->Cut()) tekst += u' ' + Vertaal(QStringLiteral("(onvolledig)"));
        lblVerwantschap->setText(tekst);
        lblOmschrijving->setText(m_relatie->Description(0, 2));
        {
            // Filling the combo and setting its index would otherwise call cmbVerwantschapChange
            // and build the lines a first time; ToonLijnen below does it once. An empty list gets
            // index -1.
            const QSignalBlocker stil(cmbVerwantschap);
            m_keuzes->setStringList(std::move(uitkomst->keuzes));
            cmbVerwantschap->setCurrentIndex(m_keuzes->rowCount() > 0 ? 0 : -1);
        }
        cmbVerwantschap->setEnabled(true);
        m_gekozen = 0;
        ToonLijnen();
    }
    // Comes after ToonLijnen, because in total mode the row counts are taken from the two lines.
    ZetModus(m_totaal);
    Schik();
}

// Rebuilds both lines for the chosen code and fits the row counts to them. Every change of code or
// mode ends here. The old lines are dropped first, so without kinship the cells find nothing to
// show.
void TfrmVerwantschap::ToonLijnen()
{
    m_lijnLinks.reset();
    m_lijnRechts.reset();
    if (!m_relatie || !m_relatie->HasKinship()) {
        Schik();
        return;
    }
    // The choice is kept within the codes: with five codes, 7 would become 4, the last index.
    const auto code = static_cast<std::size_t>(std::clamp<int>(m_gekozen, 0, int(m_relatie->Count()) - 1));
    m_lijnLinks = std::make_unique<kinship::AscentList>(m_boom, m_persoonLinks, m_relatie->KinCodeAt(code));
    m_lijnRechts =
        std::make_unique<kinship::AscentList>(m_boom, m_persoonRechts, m_relatie->KinCodeBAt(code));
    const int links = int(m_lijnLinks->Count());
    const int rechts = int(m_lijnRechts->Count());
    // In total mode the left grid has a row per code and the right grid shows both lines below
    // each other: lines of 4 and 3 persons give 8 rows with the header. In detail mode each grid
    // has its own line, with at least one row under the header.
    if (m_totaal) {
        GrdRechts->ZetRowCount(links + rechts + 1);
        GrdLinks->ZetRowCount(int(m_relatie->Count()) + 1);
    } else {
        GrdLinks->ZetRowCount(std::max(links, 1) + 1);
        GrdRechts->ZetRowCount(std::max(rechts, 1) + 1);
        // In detail mode row 1 is the common ancestor, so a newly chosen code starts at the top of
        // both lines.
        GrdLinks->ZetRow(1);
        GrdRechts->ZetRow(1);
    }
    GrdLinks->viewport()->update();
    GrdRechts->viewport()->update();
    Schik();
}

// Switches the layout between the list of codes and the two separate lines. It does not build
// lines itself; for a change of mode the callers run ToonLijnen afterwards, which reads the
// m_totaal set here.
void TfrmVerwantschap::ZetModus(bool totaal)
{
    m_totaal = totaal;
    const bool codes = m_relatie && m_relatie->HasKinship();
    if (totaal) {
        GrdLinks->ZetColCount(3);
        GrdLinks->ZetColWidth(1, 100);
        // The right grid counts the persons of both lines, so a relation alone is not enough. As
        // long as a line is missing, both grids fall back to a header and a blank row.
        if (codes && m_lijnLinks && m_lijnRechts) {
            GrdLinks->ZetRowCount(int(m_relatie->Count()) + 1);
            GrdRechts->ZetRowCount(int(m_lijnLinks->Count() + m_lijnRechts->Count()) + 1);
        } else {
            GrdLinks->ZetRowCount(2);
            GrdRechts->ZetRowCount(2);
        }
    } else {
        GrdLinks->ZetColCount(2);
    }
    GrdRechts->ZetColCount(2);
    GrdRechts->setVisible(true);
    {
        const QSignalBlocker a(butTotaal), b(butDetail);
        butTotaal->setChecked(totaal);
        butDetail->setChecked(!totaal);
    }
    // The column count may have changed, so another column can be the last one that has to fill
    // the grid.
    GridEndColumnSize();
    GrdLinks->viewport()->update();
    GrdRechts->viewport()->update();
    // The captions of the left grid differ per mode, so the header must be drawn again along with
    // the cells.
    GrdLinks->RepaintHeader();
    GrdRechts->RepaintHeader();
}

// Lets the last column take up what the others leave: in a viewport of 400 with columns of 150 and
// 100 it becomes 150 wide. With 20 pixels or less to spare it keeps its width, so it cannot shrink
// to nothing or go negative.
void TfrmVerwantschap::GridEndColumnSize()
{
    for (TAdvStringGrid* grid : {GrdLinks, GrdRechts}) {
        const int laatste = grid->ColCount() - 1;
        if (laatste < 0) continue;
        int rest = grid->viewport()->width();
        for (int c = 0; c < laatste; ++c)
            rest -= grid->ColWidths(c);
        if (rest > 20) grid->ZetColWidth(laatste, rest);
    }
}

// Brings the controls in line with the current state and computes nothing, so it can be called
// after any change. The combo and the mode buttons exist for the user only while there is kinship
// to show.
void TfrmVerwantschap::Schik()
{
    const bool automatisch = chkAutomatisch->isChecked();
    butBereken->setVisible(!automatisch);
    const bool codes = m_relatie && m_relatie->HasKinship();
    for (QWidget* w : {static_cast<QWidget*>(butTotaal), static_cast<QWidget*>(butDetail),
                       static_cast<QWidget*>(cmbVerwantschap)}) {
        w->setVisible(codes);
        w->setEnabled(codes);
    }
    if (!codes) {
        const QSignalBlocker a(butTotaal), b(butDetail);
        // Qt ignores setChecked(false) on the checked button of an exclusive pair. The property is
        // therefore lifted briefly to get both buttons up, and then put back.
        butTotaal->setAutoExclusive(false);
        butDetail->setAutoExclusive(false);
        butTotaal->setChecked(false);
        butDetail->setChecked(false);
        butTotaal->setAutoExclusive(true);
        butDetail->setAutoExclusive(true);
    } else {
        const QSignalBlocker a(butTotaal), b(butDetail);
        // The buttons may both be up from a time without codes; m_totaal remembered the mode and
        // puts the right one down again.
        butTotaal->setChecked(m_totaal);
        butDetail->setChecked(!m_totaal);
    }
    GridEndColumnSize();
}

// ---- the grids

std::uint32_t TfrmVerwantschap::Voorouder(std::size_t code) const
{
    // Gives 0, which everywhere here means no person, when there is no relation or the code lies
    // outside it.
    return m_relatie && code < m_relatie->Count() ? m_relatie->AncestorAt(code) : 0;
}

std::optional<TfrmVerwantschap::LijnRij> TfrmVerwantschap::RijLinks(int row) const
{
    // "Detail": the left line from the ancestor (row 1) down to the proband.
    if (m_totaal || !m_lijnLinks || row < 1 || row > int(m_lijnLinks->Count())) return std::nullopt;
    // The line is stored from the proband at index 0 up to the ancestor, so the row is turned
    // round: with four persons row 1 reads index 3, the ancestor, and row 4 reads index 0, the
    // proband.
    const std::size_t n = m_lijnLinks->Count() - std::size_t(row);
    return LijnRij{m_lijnLinks->PersonAt(n), m_lijnLinks->Code(n), m_lijnLinks->Uncertainty(n), row == 1,
                   n == 0};
}

// Translates a row of the right grid to a person on one of the lines, or to nothing for the header
// and for rows past the end. Painting, double click and hover all use it, so they agree on who is
// in a row.
std::optional<TfrmVerwantschap::LijnRij> TfrmVerwantschap::RijRechts(int row) const
{
    if (!m_lijnLinks || !m_lijnRechts || row < 1) return std::nullopt;
    const auto r = std::size_t(row);
    const std::size_t links = m_lijnLinks->Count();
    const std::size_t rechts = m_lijnRechts->Count();
    if (m_totaal) {
        // The left line upwards from the proband, then the right line downwards
        // from the ancestor to the relative.
        if (r <= links) {
            // With a left line of 4 and a right line of 3, rows 1 to 4 read left indexes 0 to 3,
            // and rows 5 to 7 read right indexes 2 down to 0. The ancestor ends the one line and
            // begins the other, so it stands in both row 4 and row 5.
            const std::size_t n = r - 1;
            return LijnRij{m_lijnLinks->PersonAt(n), m_lijnLinks->Code(n), m_lijnLinks->Uncertainty(n),
                           n + 1 == links, n == 0};
        }
        if (r > links + rechts) return std::nullopt;
        const std::size_t n = rechts - (r - links);
        return LijnRij{m_lijnRechts->PersonAt(n), m_lijnRechts->Code(n), m_lijnRechts->Uncertainty(n),
                       n + 1 == rechts, n == 0};
    }
    if (r > rechts) return std::nullopt;
    // In detail mode the right line is turned round like the left one, so the ancestor is in row 1
    // of both grids.
    const std::size_t n = rechts - r;
    return LijnRij{m_lijnRechts->PersonAt(n), m_lijnRechts->Code(n), m_lijnRechts->Uncertainty(n), r == 1,
                   n == 0};
}

namespace {

// Declared ahead because CelLinks and CelRechts use it before its definition. The unnamed
// namespaces in one source file are the same namespace, so both refer to one function.
QString LijnCel(const std::optional<TfrmVerwantschap::LijnRij>&, int, const QString&);

} // namespace

// Gives the markup for one cell while the grid paints. Row 0 holds the captions, which are
// translated at each request; a column or row without content gives an empty text.
QString TfrmVerwantschap::CelLinks(int col, int row) const
{
    if (row == 0) {
        static const char* const totaal[] = {"KinCode", "Consanguïniteit %", "Persoon"};
        static const char* const detail[] = {"Kwartier", "Persoon"};
        if (m_totaal) return col >= 0 && col < 3 ? Vertaal(QString::fromUtf8(totaal[col])) : QString();
        return col >= 0 && col < 2 ? Vertaal(QString::fromUtf8(detail[col])) : QString();
    }
    if (!m_relatie || !m_relatie->HasKinship()) return {};
    if (m_totaal) {
        // Row 1 is code 0. A negative row turns into a very large number here and is caught by the
        // test that follows.
        const auto i = std::size_t(row - 1);
        if (i >= m_relatie->Count()) return {};
        switch (col) {
        case 0:
            // The picture is the uncertainty of the code. Full-blood codes are indented by five
            // hard spaces, since ordinary ones would collapse in markup; the code text itself is
            // escaped.
            return QStringLiteral("<IMG src=\"idx:") + QString::number(m_relatie->UncertainAt(i)) +
                   QStringLiteral("\">") +
                   (m_relatie->FullBloodAt(i) ? QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;")
                                              : QString()) +
                   HtmlEscape(m_relatie->KinCodeText(i, false));
        case 1:
            return Procent(m_relatie->CoefficientAt(i));
        case 2:
            return PersoonCel(m_relatie->AncestorAt(i));
        default:
            return {};
        }
    }
    // A row outside the line gives person 0 and so an empty name, and LijnCel returns an empty
    // cell for it.
    return LijnCel(RijLinks(row), col, PersoonCel(RijLinks(row) ? RijLinks(row)->persoon : 0));
}

QString TfrmVerwantschap::CelRechts(int col, int row) const
{
    if (row == 0) {
        static const char* const koppen[] = {"Kwartier", "Persoon"};
        return col >= 0 && col < 2 ? Vertaal(QString::fromUtf8(koppen[col])) : QString();
    }
    const std::optional<LijnRij> rij = RijRechts(row);
    return LijnCel(rij, col, PersoonCel(rij ? rij->persoon : 0));
}

namespace {

// A cell of a line row: the reliability picture (13 at the line's end) with the
// ancestor number, or the person; bold for the ancestor, italic for the end.
QString LijnCel(const std::optional<TfrmVerwantschap::LijnRij>& rij, int col, const QString& persoon)
{
    if (!rij) return {};
    QString tekst;
    if (col == 0)
        tekst = QStringLiteral("<IMG src=\"idx:") + QString::number(rij->eind ? 13u : rij->zekerheid) +
                QStringLiteral("\">") + QString::number(rij->nummer);
    else if (col == 1)
        tekst = persoon;
    else
        return {};
    // The ancestor goes before the end. In a line of one person both flags are set: the cell is
    // then bold, while its picture is still the one for the end.
    if (rij->voorouder) return QStringLiteral("<b>") + tekst + QStringLiteral("</b>");
    if (rij->eind) return QStringLiteral("<i>") + tekst + QStringLiteral("</i>");
    return tekst;
}

} // namespace

// In total mode a row of the left grid is a code and not a person on a line, so the common
// ancestor of that code stands for the row.
std::uint32_t TfrmVerwantschap::PersoonLinksOpRij(int row) const
{
    if (m_totaal) return row >= 1 ? Voorouder(std::size_t(row - 1)) : 0;
    const std::optional<LijnRij> rij = RijLinks(row);
    return rij ? rij->persoon : 0;
}

std::uint32_t TfrmVerwantschap::PersoonRechtsOpRij(int row) const
{
    const std::optional<LijnRij> rij = RijRechts(row);
    return rij ? rij->persoon : 0;
}

// ---- selection and navigation

void TfrmVerwantschap::cmbVerwantschapChange(int index)
{
    // Index -1 comes from a combo without a selection and is no code.
    if (index < 0 || !m_relatie || !m_relatie->HasKinship()) return;
    m_gekozen = index;
    if (m_totaal) {
        const QSignalBlocker stil(GrdLinks);
        GrdLinks->ZetRow(index + 1);
    }
    ToonLijnen();
}

void TfrmVerwantschap::GrdLinksSelectCell(int row)
{
    // Only in total mode do the rows of the left grid stand for codes; in detail mode moving
    // through the line must not change the choice.
    if (!m_totaal || !m_relatie || !m_relatie->HasKinship()) return;
    // The row already chosen is skipped. This is called after every key, also one that does not
    // move the row, and would otherwise rebuild the lines each time.
    if (row < 1 || row > int(m_relatie->Count()) || row - 1 == m_gekozen) return;
    m_gekozen = row - 1;
    {
        const QSignalBlocker stil(cmbVerwantschap);
        cmbVerwantschap->setCurrentIndex(m_gekozen);
    }
    ToonLijnen();
}

void TfrmVerwantschap::GrdLinksDblClick()
{
    // In total mode a row on the left is a code, and a double click there does not navigate. The
    // right grid shows persons in both modes and has no such test.
    if (m_totaal) return;
    const std::uint32_t persoon = PersoonLinksOpRij(GrdLinks->Row());
    if (persoon != 0 && GaNaarPersoon) GaNaarPersoon(persoon);
}

void TfrmVerwantschap::GrdRechtsDblClick()
{
    const std::uint32_t persoon = PersoonRechtsOpRij(GrdRechts->Row());
    if (persoon != 0 && GaNaarPersoon) GaNaarPersoon(persoon);
}

void TfrmVerwantschap::butBerekenClick()
{
    Bereken();
    // The same input would give the same answer. The button comes back with another person, a
    // change in the generations field, or when the window becomes active again.
    butBereken->setEnabled(false);
    ZetModus(m_totaal);
    Schik();
}

void TfrmVerwantschap::chkAutomatischClick()
{
    // Switching on computes at once, so that the window matches the lists. Switching off leaves
    // the result shown and a running computation as they are.
    if (chkAutomatisch->isChecked()) Bereken();
    Schik();
}

void TfrmVerwantschap::butTotaalClick()
{
    // The mode goes first, because it gives the left grid a row for each code; only then can the
    // row of the chosen code be selected, for example row 3 for code 2.
    ZetModus(true);
    if (m_relatie && m_relatie->HasKinship()) {
        const QSignalBlocker stil(GrdLinks);
        GrdLinks->ZetRow(m_gekozen + 1);
    }
    ToonLijnen();
}

void TfrmVerwantschap::butDetailClick()
{
    // The mode must be set before ToonLijnen, which reads m_totaal to size the grids and to go to
    // their first rows.
    ZetModus(false);
    ToonLijnen();
}

void TfrmVerwantschap::lstLeftGrdPersonenSelectionChanged()
{
    const std::uint32_t links = LstLinks->HuidigePersoon();
    const std::uint32_t rechts = LstRechts->HuidigePersoon();
    // Only a new person counts, not a selection change on the same rows.
    if (links == m_laatsteLinks && rechts == m_laatsteRechts) return;
    // Recorded in manual mode as well, so that the next signal for the same pair is recognised as
    // no change.
    m_laatsteLinks = links;
    m_laatsteRechts = rechts;
    if (chkAutomatisch->isChecked()) {
        Bereken();
    } else {
        // Without automatic computation a new pair starts from the number of generations in the
        // settings. The gate is closed meanwhile, because this is no input by the user, and then
        // put back as it was rather than simply opened.
        const bool verbonden = m_generatiesVerbonden;
        m_generatiesVerbonden = false;
        ZetGeneraties(nsStamboomSettings::Settings().MaxRelationScreen);
        m_generatiesVerbonden = verbonden;
        butBereken->setEnabled(true);
    }
    Schik();
}

// Corrects the typed number first and only then computes or enables the button. An empty field
// becomes the minimum at once; a number within the limits keeps its text as typed, leading zeros
// included.
void TfrmVerwantschap::edtGeneratiesChange()
{
    const QString tekst = edtGeneraties->text();
    bool ok = false;
    const int waarde = tekst.toInt(&ok);
    QString nieuw;
    if (tekst.isEmpty() || !ok || waarde < kMinGeneraties)
        nieuw = QString::number(kMinGeneraties);
    else if (waarde > kMaxGeneraties)
        nieuw = QString::number(kMaxGeneraties);
    if (!nieuw.isEmpty() && nieuw != tekst) {
        // The correction would raise textChanged again and start a second computation; with the
        // signals held, the code below runs once.
        const QSignalBlocker stil(edtGeneraties);
        edtGeneraties->setText(nieuw);
    }
    if (chkAutomatisch->isChecked())
        Bereken();
    else
        butBereken->setEnabled(true);
}

// ---- splitters and layout

void TfrmVerwantschap::splTopMoved()
{
    // The position is kept as a whole percentage so that it survives a resize: 250 of 600 pixels
    // is stored as 41. The lower bound of 1 prevents a division by zero.
    const int hoogte = std::max(1, splTop->height());
    m_procentBoven = splTop->sizes().value(0) * 100 / hoogte;
}

void TfrmVerwantschap::splTopLeftMoved()
{
    const int breedte = std::max(1, splTopLeft->width());
    m_procentLinks = splTopLeft->sizes().value(0) * 100 / breedte;
    // The upper and lower vertical divisions stay in line. The sizes are copied with the signals
    // held, so the other splitter does not answer with a move of its own.
    const QSignalBlocker stil(splBottomLeft);
    splBottomLeft->setSizes(splTopLeft->sizes());
    GridEndColumnSize();
}

void TfrmVerwantschap::splBottomLeftMoved()
{
    const int breedte = std::max(1, splBottomLeft->width());
    m_procentLinks = splBottomLeft->sizes().value(0) * 100 / breedte;
    const QSignalBlocker stil(splTopLeft);
    splTopLeft->setSizes(splBottomLeft->sizes());
    GridEndColumnSize();
}

void TfrmVerwantschap::resizeEvent(QResizeEvent* event)
{
    StirwenForm::resizeEvent(event);
    PasVerhoudingenToe();
}

// Turns the stored percentages back into pixels: 50 percent of a width of 800 gives 400 and 400.
// The floor of 2 keeps the bounds of clamp in order, and each side gets at least 1 pixel.
void TfrmVerwantschap::PasVerhoudingenToe()
{
    const int breedte = std::max(2, width());
    const int links = std::clamp(breedte * m_procentLinks / 100, 1, breedte - 1);
    const QSignalBlocker a(splTopLeft), b(splBottomLeft), c(splTop);
    splTopLeft->setSizes({links, breedte - links});
    splBottomLeft->setSizes({links, breedte - links});
    const int hoogte = std::max(2, height());
    const int boven = std::clamp(hoogte * m_procentBoven / 100, 1, hoogte - 1);
    splTop->setSizes({boven, hoogte - boven});
    GridEndColumnSize();
}

// ---- showing and hiding

void TfrmVerwantschap::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window. Only a show by the program itself may load the settings again; hideEvent makes the
    // same distinction before saving them.
    if (!event->spontaneous()) FormShow();
}

void TfrmVerwantschap::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) FormHide();
    StirwenForm::hideEvent(event);
}

// Restores place, divisions and options, and only then computes if that is automatic. The widgets
// are filled with their signals held or the gate closed, so that no half-restored state starts a
// run.
void TfrmVerwantschap::FormShow()
{
    const auto& plek = Nsprogrammasettings::ProgramSettings.Relationship;
    move(plek.ScreenLeft, plek.ScreenTop);
    // Without a saved size the window keeps the one it has. Place and size are set before
    // KeepFormOnScreen, which needs both to judge whether the window is visible.
    if (plek.ScreenWidth > 0 && plek.ScreenHeight > 0) resize(plek.ScreenWidth, plek.ScreenHeight);
    KeepFormOnScreen(this);
    const int breedte = std::max(1, width());
    const int hoogte = std::max(1, height());
    // The settings hold pixels, the window works with percentages: 300 saved at a width of 800
    // becomes 37. The limits of 1 and 99 keep both sides in existence, and a saved 0 leaves the
    // current division.
    if (plek.SplitHorizontal > 0) m_procentLinks = std::clamp(plek.SplitHorizontal * 100 / breedte, 1, 99);
    if (plek.SplitVertical > 0) m_procentBoven = std::clamp(plek.SplitVertical * 100 / hoogte, 1, 99);
    {
        const QSignalBlocker stil(chkAutomatisch);
        chkAutomatisch->setChecked(plek.AutomaticCalculation);
    }
    // The resize above may already have laid out the splitters with the old percentages, so it is
    // done again with the restored ones.
    PasVerhoudingenToe();
    // The present pair is recorded without computing, so a later selection signal for these same
    // persons is not taken for a new choice.
    m_laatsteLinks = LstLinks->HuidigePersoon();
    m_laatsteRechts = LstRechts->HuidigePersoon();
    m_persoonLinks = m_laatsteLinks;
    m_persoonRechts = m_laatsteRechts;
    // Closed while the setting is filled in; otherwise the change of text could start a
    // computation before the one below. From here on the field responds to the user.
    m_generatiesVerbonden = false;
    ZetGeneraties(nsStamboomSettings::Settings().MaxRelationScreen);
    m_generatiesVerbonden = true;
    if (chkAutomatisch->isChecked()) {
        Bereken();
        ZetModus(m_totaal);
    }
    Schik();
    m_getoond = true;
    GrdLinks->setFocus();
}

void TfrmVerwantschap::FormHide()
{
    // Saves only after a completed FormShow, and once per showing, so a window that was never
    // shown does not overwrite the stored place.
    if (!m_getoond) return;
    m_getoond = false;
    auto& plek = Nsprogrammasettings::ProgramSettings.Relationship;
    plek.ScreenTop = y();
    plek.ScreenLeft = x();
    plek.ScreenWidth = width();
    plek.ScreenHeight = height();
    plek.SplitHorizontal = splTopLeft->sizes().value(0);
    plek.SplitVertical = splTop->sizes().value(0);
    plek.AutomaticCalculation = chkAutomatisch->isChecked();
    // Failing to save is no reason to keep the window open: the error is logged, and the worker is
    // still stopped below.
    try {
        Nsprogrammasettings::WriteProgramSettings();
    } catch (const StwError& fout) {
        DeveloperLogException(QStringLiteral("TfrmVerwantschap::FormHide"), fout);
    }
    const int generaties = Generaties();
    if (generaties != nsStamboomSettings::Settings().MaxRelationScreen)
        nsStamboomSettings::Settings().MaxRelationScreen = generaties;
    // A hidden window computes nothing.
    StopWerker();
    // A result posted just before the stop may still be in the queue; with the number raised,
    // Resultaat drops it.
    ++m_rekenId;
}

// ---- the hover

void TfrmVerwantschap::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        butBereken->setEnabled(true);
        // The idle handler runs only while the window is active and is registered under this
        // window, so that ClearIdleHandler and the destructor can remove it.
        ZetIdleHandler([this](bool& done) { IdleHandler(done); }, this);
    } else {
        ClearIdleHandler(this);
    }
}

void TfrmVerwantschap::IdleHandler(bool& done)
{
    if (!m_boom) return;
    m_boom->VerwerkZoekwachtrij();
    // Over a person list the frame's own idle pass runs.
    QWidget* onder = QApplication::widgetAt(QCursor::pos());
    for (TcmpPersonenlijst* lijst : {LstLinks, LstRechts})
        if (onder && lijst->isAncestorOf(onder)) {
            // The list handles the hover itself. Returning here keeps the pass for the two grids
            // from running at the same time.
            lijst->IdleHandler(done);
            return;
        }
    // The target is passed as a function, so the person under the cursor is looked up from the
    // rows as they are at that moment.
    if (m_zweef)
        m_zweven.Pas(*m_zweef, m_boom->IsOpen(), [this](QPoint cursor) { return DoelOnder(cursor); });
}

std::optional<ZweefDoel> TfrmVerwantschap::DoelOnder(QPoint cursor) const
{
    QWidget* onder = QApplication::widgetAt(cursor);
    for (TAdvStringGrid* grid : {GrdLinks, GrdRechts}) {
        // Only the viewport counts, not the header or the scroll bars. CellAt expects coordinates
        // within that viewport, hence the conversion from the screen position.
        if (onder != grid->viewport()) continue;
        const auto [col, row] = grid->CellAt(grid->viewport()->mapFromGlobal(cursor));
        if (col < 0 || row < 1) return std::nullopt;
        // Uses the same row translation as the double click, so in total mode the left grid gives
        // the ancestor of the code under the cursor. A blank row gives 0 and so no target.
        const std::uint32_t persoon = grid == GrdLinks ? PersoonLinksOpRij(row) : PersoonRechtsOpRij(row);
        if (persoon == 0) return std::nullopt;
        return ZweefDoel{persoon, {}};
    }
    return std::nullopt;
}
