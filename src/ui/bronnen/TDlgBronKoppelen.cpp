/*
 * Lets the user pick or type one source and leaves the result in m_invoer. ToonBron fills that
 * record, a choice from the list replaces its source, and in typing mode OKBtnClick writes the
 * checked fields into it; m_invoermodus tells which of the two holds. The tree must be set before
 * ToonBron, which reads the archive text from it, and again before each showing, because hideEvent
 * drops it. showEvent starts the idle work and fills the list, and hideEvent undoes both.
 */
#include "ui/bronnen/TDlgBronKoppelen.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "person/FeitBron.h"
#include "person/objPersonenLijst.h"
#include "platform/IdleSlot.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/BronZoeken.h"
#include "tree/Stamboom.h"
#include "ui/KoppelKnoppen.h"
#include "ui/TdlgQuestion.h"
#include "ui/WindowTools.h"
#include "ui/bronnen/TCmpBronEdit.h"
#include "ui/bronnen/TCmpBronnen.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Becomes null by itself when the dialog is destroyed, so Instance never returns a dangling
// pointer.
QPointer<TDlgBronKoppelen> s_instance;

// The type list, position = source type code.
constexpr const char* kBrontypen[] = {"Geboorte",           "Geboorteaangifte",  "Doop",      "Ondertrouw",
                                      "Huwelijk",           "KerkelijkHuwelijk", "Scheiding", "Overlijden",
                                      "Overlijdenaangifte", "Begrafenis",        "Feit",      "Overig"};
// Taken from the list itself, so the range checks in ToonBron and OKBtnClick follow when a type is
// added.
constexpr int kAantalTypen = int(std::size(kBrontypen));

constexpr int kStandaardBreedte = 484;
constexpr int kStandaardHoogte = 400;

} // namespace

TDlgBronKoppelen* TDlgBronKoppelen::Instance()
{
    return s_instance.data();
}

// The dialog constructed last is the one Instance returns.
TDlgBronKoppelen::TDlgBronKoppelen(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("DlgBronKoppelen"));
    setWindowTitle(QStringLiteral("Bron"));
    MaakControls();
    s_instance = this;
    StyleForm();
}

// The idle handler captures this dialog, so it has to go even when the dialog is destroyed without
// having been hidden.
TDlgBronKoppelen::~TDlgBronKoppelen()
{
    ClearIdleHandler(this);
}

void TDlgBronKoppelen::MaakControls()
{
    auto* hoofd = new QVBoxLayout(this);
    auto* boven = new QHBoxLayout();
    hoofd->addLayout(boven);
    auto* links = new QVBoxLayout();
    boven->addLayout(links, 1);
    CmbBrontype = new QComboBox(this);
    CmbBrontype->setObjectName(QStringLiteral("CmbBrontype"));
    for (const char* type : kBrontypen)
        CmbBrontype->addItem(QString::fromUtf8(type));
    links->addWidget(CmbBrontype);
    PnlBronEdit = new QWidget(this);
    PnlBronEdit->setObjectName(QStringLiteral("PnlBronEdit"));
    auto* editLayout = new QVBoxLayout(PnlBronEdit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    // The frame's notifier has nothing to do here: the fields are read at OK.
    BronEdit = new TCmpBronEdit(PnlBronEdit, [](QObject*) {});
    editLayout->addWidget(BronEdit);
    links->addWidget(PnlBronEdit, 1);

    auto* knoppenRechts = new QVBoxLayout();
    boven->addLayout(knoppenRechts);
    const KeuzeKnoppen keuze = MaakKeuzeKnoppen(
        this, knoppenRechts, QStringLiteral("ButKiesUItLijst"), [this] { ButWisInvoerClick(); },
        [this] { ButKiesUItLijstClick(); });
    ButWisInvoer = keuze.WisInvoer;
    ButKiesUItLijst = keuze.KiesUitLijst;

    PnlCenterCenter = new QWidget(this);
    PnlCenterCenter->setObjectName(QStringLiteral("PnlCenterCenter"));
    // This layout has to exist before the list frame is made.
    auto* middenLayout = new QVBoxLayout(PnlCenterCenter);
    middenLayout->setContentsMargins(0, 0, 0, 0);
    // The frame adds itself to its host's layout.
    Bronnen = new TCmpBronnen(PnlCenterCenter, 1);
    // A double click takes the same path as the choose button: it fills the fields and leaves the
    // dialog open, so OK is still needed.
    Bronnen->BijKiezen = [this] { ButKiesUItLijstClick(); };
    hoofd->addWidget(PnlCenterCenter, 1);

    const KoppelKnoppen knoppen =
        MaakKoppelKnoppen(this, hoofd, [this](int resultaat) { OKBtnClick(resultaat); });
    ButVolgende = knoppen.Volgende;
    ButOK = knoppen.OK;
    CancelBtn = knoppen.Annuleer;
    setMinimumSize(400, 500);
}

// ButKiesUItLijstClick passes m_invoer itself, so the argument can be the very record that is
// assigned. A type code outside the list, such as 12, leaves the type box without a choice, and OK
// then asks for one in typing mode. Deed number 0 is shown as an empty field.
void TDlgBronKoppelen::ToonBron(const BRON_INVOER& invoer)
{
    m_invoer = invoer;
    setWindowTitle(BronTypeNaam(m_invoer.Gebeurtenis));
    const std::int32_t type = m_invoer.Gebeurtenis;
    CmbBrontype->setCurrentIndex(type >= 0 && type < kAantalTypen ? type : -1);
    QString archief;
    if (m_boom && m_invoer.Bron.Archief != 0) archief = m_boom->TekstVan(stwf::Notitie, m_invoer.Bron.Archief);
    BronEdit->EdtArchief->setText(archief);
    BronEdit->EdtAkte->setText(m_invoer.Bron.Akte != 0 ? QString::number(m_invoer.Bron.Akte) : QString());
}

void TDlgBronKoppelen::VeldenInschakelen(bool aan)
{
    for (QLineEdit* veld : {BronEdit->EdtArchief, BronEdit->EdtAkte, BronEdit->EdtVraagteken})
        veld->setEnabled(aan);
}

// Replaces only the source in the record; the event type and the add-or-link choice stay those of
// the opener. The fields are then locked and typing mode goes off, so OK hands back the chosen
// source as it was read. With no tree, no source row or no readable record, nothing changes.
void TDlgBronKoppelen::ButKiesUItLijstClick()
{
    const std::int32_t nummer = Bronnen->GeselecteerdeBron();
    if (!m_boom || nummer == 0) return;
    const BRON bron = m_boom->LeesBron(std::uint32_t(nummer));
    if (bron.Nummer == 0) return;
    m_invoer.Bron = bron;
    ToonBron(m_invoer);
    m_invoermodus = false;
    VeldenInschakelen(false);
}

// ToonBron overwrites the whole record, so NieuweBron is carried over first: whether a source is
// added or linked is the opener's choice and not part of the input.
void TDlgBronKoppelen::ButWisInvoerClick()
{
    BRON_INVOER leeg;
    leeg.NieuweBron = m_invoer.NieuweBron;
    ToonBron(leeg);
    VeldenInschakelen(true);
    m_invoermodus = true;
}

// In typing mode each failed check returns before done, so the dialog stays open with the input
// intact. After a choice from the list there is nothing to check and the dialog closes at once.
void TDlgBronKoppelen::OKBtnClick(int resultaat)
{
    if (m_invoermodus) {
        // Everything is checked before the archive is stored.
        const QString archief = BronEdit->EdtArchief->text().trimmed();
        const QString akteTekst = BronEdit->EdtAkte->text();
        if (archief.isEmpty() && akteTekst.trimmed().isEmpty()) {
            ShowError(QStringLiteral("Voer minimaal een van de velden in."));
            return;
        }
        const std::optional<std::int32_t> akte = LeesAkte(akteTekst);
        if (!akte) {
            ShowError(AkteFout(akteTekst));
            return;
        }
        const int type = CmbBrontype->currentIndex();
        if (type < 0 || type >= kAantalTypen) {
            ShowError(QStringLiteral("Kies het type van de bron."));
            return;
        }
        // 0 means no archive and is right for an empty field. For a typed archive the same 0 means
        // that storing failed, so it is tested inside the branch only.
        std::uint32_t nummer = 0;
        if (!archief.isEmpty()) {
            nummer = m_boom ? m_boom->TekstToevoegen(stwf::Notitie, archief) : 0;
            if (nummer == 0) {
                ShowError(QStringLiteral("Het archief kan niet worden opgeslagen."));
                return;
            }
        }
        // Written after the last check, so a refused OK leaves the record as it was.
        m_invoer.Bron.Type = type;
        m_invoer.Bron.Archief = nummer;
        m_invoer.Bron.Akte = *akte;
    }
    // Closing runs hideEvent, which forgets the tree. The record can still be read through Invoer,
    // but Boom then gives null.
    done(resultaat);
}

// Returns true when there is no tree. It also sets the result, because a refusal through
// setVisible has no return value to report it with.
bool TDlgBronKoppelen::Weiger()
{
    if (m_boom) return false;
    StwLog::Log(QStringLiteral("TDlgBronKoppelen: tonen zonder stamboom geweigerd"));
    setResult(kResultaatAnnuleer);
    return true;
}

// Checked here as well as in setVisible: if only the showing were refused, the modal loop would
// still start, with no window to end it.
int TDlgBronKoppelen::exec()
{
    if (Weiger()) return kResultaatAnnuleer;
    return StirwenForm::exec();
}

// Covers the ways of showing that do not go through exec. Only the step from hidden to visible can
// be refused; hiding always goes through.
void TDlgBronKoppelen::setVisible(bool visible)
{
    if (visible && !isVisible() && Weiger()) return;
    StirwenForm::setVisible(visible);
}

void TDlgBronKoppelen::showEvent(QShowEvent* event)
{
    // 1.
    const auto& plek = Nsprogrammasettings::ProgramSettings.Connect;
    move(plek.ScreenLeft, plek.ScreenTop);
    // A stored size of 0 means none was saved yet, so the standard size is used.
    resize(plek.ScreenWidth != 0 ? plek.ScreenWidth : kStandaardBreedte,
           plek.ScreenHeight != 0 ? plek.ScreenHeight : kStandaardHoogte);
    KeepFormOnScreen(this);
    // 2. The base form translates the texts.
    if (m_boom) m_boom->DialoogVlag = 1;
    // Comes before the button text below, which depends on the record and is translated
    // separately.
    StirwenForm::showEvent(event);
    // 3.
    ButKiesUItLijst->setVisible(m_invoer.NieuweBron == 0);
    ButVolgende->setText(Vertaal(m_invoer.NieuweBron != 0 ? QStringLiteral("Volgende toevoegen")
                                                          : QStringLiteral("Volgende koppelen")));
    // 4.
    m_invoermodus = true;
    // Each showing starts in typing mode, even when the last one ended with a source from the
    // list.
    VeldenInschakelen(true);
    BronEdit->EdtArchief->setFocus();
    // 5.
    ZetIdleHandler(
        [this](bool&) {
            if (m_boom) m_boom->VerwerkZoekwachtrij();
        },
        this);
    // The list shows the tree's sources, so "Kies uit lijst" has rows.
    Bronnen->ZetStamboom(m_boom);
    Bronnen->VulGrid();
}

// x and y count the window frame, as move does, while width and height leave it out, as resize
// does, so the values can go straight back in showEvent.
void TDlgBronKoppelen::BewaarPlaats()
{
    auto& plek = Nsprogrammasettings::ProgramSettings.Connect;
    plek.ScreenLeft = x();
    plek.ScreenTop = y();
    plek.ScreenWidth = width();
    plek.ScreenHeight = height();
}

// The order matters: the idle handler, which uses the tree, is removed first, then the tree's flag
// and person list are put back, and only then are the list frame's pointer and the dialog's own
// cleared.
void TDlgBronKoppelen::hideEvent(QHideEvent* event)
{
    BewaarPlaats();
    ClearIdleHandler(this);
    if (m_boom) {
        m_boom->DialoogVlag = 0;
        m_boom->Personenlijst().HerstelVolledigeLijst();
    }
    // The tree may close once the dialog is gone: neither keeps it.
    Bronnen->ZetStamboom(nullptr);
    m_boom = nullptr;
    StirwenForm::hideEvent(event);
}

void TDlgBronKoppelen::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only the loss
    // counts here. A hidden dialog is skipped, since hideEvent has already done this work.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) {
        ClearIdleHandler(this);
        BewaarPlaats();
    }
}
