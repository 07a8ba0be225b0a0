/*
 * Drives the wizard that checks the family tree data: a page to choose checks, an optional page
 * for the age check, and a page that runs them. The click handlers keep the buttons and the next
 * page in step with the boxes. Showing the run page starts StartRun, which stores the choices in
 * the program settings and hands the work to a worker thread. A timer copies the worker's progress
 * to the bar, and RunKlaar takes the outcome, offers to mark persons as deceased, delivers the
 * list and closes the window. The flags m_gestart, m_bezig and m_klaar decide which clicks and
 * closes are accepted meanwhile.
 */
#include "ui/checks/TdlgWizControle.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "checks/ControleRun.h"
#include "checks/Controlelijst.h"
#include "settings/Nsprogrammasettings.h"
#include "ui/TdlgQuestion.h"
#include "ui/TranslateWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {

// These are indexes into PageControl, so they must match the order of the addWidget calls in the
// constructor. Their ascending order matters too: the navigation compares and adds to them.
constexpr int kPaginaKeuze = 0;
constexpr int kPaginaActie = 1;
constexpr int kPaginaRun = 2;

// Makes a bold heading. The size is adjusted after the font is set, because bold text needs more
// width.
QLabel* Titel(const QString& tekst, QWidget* ouder, int x, int y)
{
    auto* label = new QLabel(tekst, ouder);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The pages' labels take the room their texts need at their font: the designed
// sizes were drawn for a smaller font than the styled one, and a translation may
// be longer. They only grow, from the scaled design.
void PasLabelsAan(QWidget* paginas)
{
    for (QLabel* label : paginas->findChildren<QLabel*>())
        label->resize(label->size().expandedTo(label->sizeHint()));
}

} // namespace

TdlgWizControle::TdlgWizControle(QWidget* owner, Stamboom& boom) : StirwenForm(owner), m_boom(boom)
{
    setObjectName(QStringLiteral("dlgWizControle"));
    BorderStyle = bsDialog;
    WindowType = 9;
    setWindowTitle(QStringLiteral("Controleren gegevens"));
    setModal(true);
    ZetClientSize(424, 372);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(8, 8, 408, 316);
    TabStap1 = new QWidget(PageControl);
    TabStap1->setObjectName(QStringLiteral("TabStap1"));
    TabStap2 = new QWidget(PageControl);
    TabStap2->setObjectName(QStringLiteral("TabStap2"));
    TabStap4 = new QWidget(PageControl);
    TabStap4->setObjectName(QStringLiteral("TabStap4"));
    PageControl->addWidget(TabStap1);
    PageControl->addWidget(TabStap2);
    PageControl->addWidget(TabStap4);
    ZetHelpContext(TabStap1, kHelpKeuze);
    ZetHelpContext(TabStap2, kHelpActie);
    ZetHelpContext(TabStap4, kHelpKeuze);

    // The choice of checks, all boxes on one panel.
    Panel1 = new QWidget(TabStap1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 408, 316);
    Titel(QStringLiteral("Te controleren"), Panel1, 12, 8);
    new QLabel(QStringLiteral("Stamboom:"), Panel1);
    // The label has no variable of its own; it is the newest label on the panel, so it is the last
    // one found. A label created between these two lines would get this geometry instead.
    Panel1->findChildren<QLabel*>().last()->setGeometry(12, 32, 200, 16);
    // The width is 380 - x, so indented boxes end at the same right edge: x 24 gives 356 wide, x
    // 44 gives 336.
    const auto box = [this](const char* naam, const char* tekst, int x, int y) {
        auto* b = new QCheckBox(QString::fromUtf8(tekst), Panel1);
        b->setObjectName(QString::fromUtf8(naam));
        b->setGeometry(x, y, 380 - x, 18);
        return b;
    };
    ChkGR = box("ChkGR", "Personen zonder relatie", 24, 50);
    ChkDubbel = box("ChkDubbel", "Mogelijke dubbele personen", 24, 70);
    ChkInconsistentie = box("ChkInconsistentie", "Fouten in database", 24, 90);
    auto* perPersoon = new QLabel(QStringLiteral("Per persoon:"), Panel1);
    perPersoon->setGeometry(12, 114, 200, 16);
    ChkLeeftijd = box("ChkLeeftijd", "Leeftijd", 24, 132);
    ChkGeslacht = box("ChkGeslacht", "Geslachtsaanduiding", 24, 152);
    ChkLevenloos = box("ChkLevenloos", "Levenloos", 24, 172);
    ChkData = box("ChkData", "Logische volgorde data", 24, 192);
    ChkPersoon = box("ChkPersoon", "Persoon", 44, 212);
    ChkPartner = box("ChkPartner", "Partner", 44, 230);
    ChkKinderen = box("ChkKinderen", "Kinderen", 44, 248);
    ChkOuders = box("ChkOuders", "Ouders", 44, 266);
    ChkFeit = box("ChkFeit", "Feiten", 200, 212);
    ChkUitgesloten = box("ChkUitgesloten", "Controleer ook van controle uitgesloten personen", 12, 292);

    // The action of the age check.
    auto* panel2 = new QWidget(TabStap2);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setGeometry(0, 0, 408, 316);
    Titel(QStringLiteral("Actie"), panel2, 12, 8);
    auto* regel = new QLabel(QStringLiteral("Toon niet-overleden personen die ouder zijn dan"), panel2);
    regel->setGeometry(12, 40, 300, 16);
    EdtLeeftijd = new QLineEdit(QStringLiteral("100"), panel2);
    EdtLeeftijd->setObjectName(QStringLiteral("EdtLeeftijd"));
    EdtLeeftijd->setGeometry(12, 60, 50, 21);
    EdtLeeftijd->setMaxLength(3);
    auto* jaar = new QLabel(QStringLiteral("jaar"), panel2);
    jaar->setGeometry(68, 62, 60, 16);
    ChkActieOverleden = new QCheckBox(QStringLiteral("Markeer als overleden"), panel2);
    ChkActieOverleden->setObjectName(QStringLiteral("ChkActieOverleden"));
    ChkActieOverleden->setGeometry(12, 92, 300, 18);

    // The run.
    LblBestand = Titel(QStringLiteral("Controle"), TabStap4, 12, 8);
    LblBestand->setObjectName(QStringLiteral("LblBestand"));
    PB = new QProgressBar(TabStap4);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setTextVisible(false);
    PB->setGeometry(12, 40, 384, 18);

    ButVorige = new QPushButton(QStringLiteral("Vorige"), this);
    ButVorige->setObjectName(QStringLiteral("ButVorige"));
    ButVorige->setGeometry(176, 336, 75, 25);
    // Both navigation buttons start disabled. Knoppen enables "Volgende" once a check is chosen,
    // and "Vorige" waits for the first step forward.
    ButVorige->setEnabled(false);
    ButVolgende = new QPushButton(QStringLiteral("Volgende"), this);
    ButVolgende->setObjectName(QStringLiteral("ButVolgende"));
    ButVolgende->setGeometry(256, 336, 75, 25);
    ButVolgende->setEnabled(false);
    ButOK = new QPushButton(QStringLiteral("Annuleer"), this);
    ButOK->setObjectName(QStringLiteral("ButOK"));
    ButOK->setGeometry(340, 336, 75, 25);
    ButOK->setDefault(true);

    // The click handlers; each box of the choice page also takes the SHIFT toggle.
    for (QCheckBox* b : {ChkGR, ChkDubbel, ChkInconsistentie, ChkGeslacht, ChkLevenloos, ChkPersoon, ChkPartner,
                         ChkKinderen, ChkOuders, ChkFeit})
        connect(b, &QCheckBox::clicked, this, [this] { ChkFeitClick(); });
    connect(ChkData, &QCheckBox::clicked, this, [this] { ChkDataClick(); });
    connect(ChkLeeftijd, &QCheckBox::clicked, this, [this] { ChkLeeftijdClick(); });
    // Connected after the handlers above, and Qt calls slots in the order of connection. The
    // clicked box has thus had its own handling before SHIFT copies its state to the others.
    // ChkUitgesloten gets only this handler.
    for (QCheckBox* b : Panel1->findChildren<QCheckBox*>())
        connect(b, &QCheckBox::clicked, this, [this, b] {
            ChkGRMouseUp(b, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
        });
    // Unlike the clicked signals of the boxes, textChanged also fires when the program sets the
    // text, so LeesOpties passes through here as well.
    connect(EdtLeeftijd, &QLineEdit::textChanged, this, [this] { Knoppen(); });
    connect(ButVolgende, &QPushButton::clicked, this, [this] { ButVolgendeClick(); });
    connect(ButVorige, &QPushButton::clicked, this, [this] { ButVorigeClick(); });
    connect(ButOK, &QPushButton::clicked, this, [this] { ButOKClick(); });

    m_klok = new QTimer(this);
    m_klok->setInterval(kBijwerkMs);
    connect(m_klok, &QTimer::timeout, this, [this] { Bijwerken(); });

    // FormCreate: the first page, "Volgende" shows the age page.
    VorigePagina = -1;
    VolgendePagina = kPaginaActie;
    ToonPagina(kPaginaKeuze);
    StyleForm();
    PasLabelsAan(PageControl);
}

TdlgWizControle::~TdlgWizControle()
{
    // A run still going is stopped through the same request as the button's;
    // its end no longer reaches this window.
    if (m_draad) {
        // The callback is removed before the wait, otherwise RunKlaar could still be called and
        // use a window that is being destroyed.
        m_draad->OnTerminate = nullptr;
        m_draad->Voortgang().afbreken.store(true);
        // A thread that was not started has nothing to finish, so waiting for it would not end.
        if (!m_draad->Suspended()) m_draad->WaitFor();
        m_draad.reset();
    }
}

int TdlgWizControle::ControleerOuderRelatiecodes(const ControleBron& bron, std::uint32_t persoon, std::int32_t subsoort)
{
    return ControleRun::ControleerOuderRelatiecodes(bron, persoon, subsoort);
}

QString TdlgWizControle::RelatiecodeTekst(int soort)
{
    return ControleRun::RelatiecodeTekst(soort);
}

int TdlgWizControle::Pagina() const
{
    return PageControl->currentIndex();
}

ControleAfloop TdlgWizControle::Afloop() const
{
    return static_cast<ControleAfloop>(m_afloop);
}

// Fills the boxes from the program settings. setChecked does not emit clicked, so the dependent
// state has to be brought up to date by the explicit calls at the end.
void TdlgWizControle::LeesOpties()
{
    const Nsprogrammasettings::TCheck& o = Nsprogrammasettings::ProgramSettings.Check;
    ChkGR->setChecked(o.NoRelation);
    ChkDubbel->setChecked(o.Double);
    ChkInconsistentie->setChecked(o.Database);
    ChkLeeftijd->setChecked(o.Age);
    ChkGeslacht->setChecked(o.Gender);
    ChkLevenloos->setChecked(o.Stillborn);
    ChkData->setChecked(o.DateOrder);
    ChkPersoon->setChecked(o.Person);
    ChkPartner->setChecked(o.Partner);
    ChkKinderen->setChecked(o.Child);
    ChkOuders->setChecked(o.Parent);
    ChkFeit->setChecked(o.Fact);
    ChkUitgesloten->setChecked(o.Excluded);
    ChkActieOverleden->setChecked(o.Mark);
    EdtLeeftijd->setText(QString::number(std::uint32_t(o.AgeLimit)));
    // The sub-boxes follow ChkData and the age page follows ChkLeeftijd, as a
    // click would set them.
    ChkDataClick();
    ChkLeeftijdClick();
}

// Writes the boxes back to the program settings, where StartRun and the question in RunKlaar pick
// them up.
void TdlgWizControle::BewaarOpties()
{
    Nsprogrammasettings::TCheck& o = Nsprogrammasettings::ProgramSettings.Check;
    o.NoRelation = ChkGR->isChecked();
    o.Double = ChkDubbel->isChecked();
    o.Database = ChkInconsistentie->isChecked();
    o.Age = ChkLeeftijd->isChecked();
    o.Gender = ChkGeslacht->isChecked();
    o.Stillborn = ChkLevenloos->isChecked();
    o.DateOrder = ChkData->isChecked();
    // The five sub-checks count only under the date check. With ChkData off and ChkPersoon still
    // ticked, Person is stored as false, so the next LeesOpties shows that box unticked.
    o.Person = o.DateOrder && ChkPersoon->isChecked();
    o.Partner = o.DateOrder && ChkPartner->isChecked();
    o.Child = o.DateOrder && ChkKinderen->isChecked();
    o.Parent = o.DateOrder && ChkOuders->isChecked();
    o.Fact = o.DateOrder && ChkFeit->isChecked();
    o.Excluded = ChkUitgesloten->isChecked();
    o.Mark = ChkActieOverleden->isChecked();
    std::uint32_t jaren = 0;
    // An unusable age leaves the stored limit as it was. That can happen when the age check is
    // off, since Knoppen then does not look at the field.
    if (LeeftijdGeldig(&jaren)) o.AgeLimit = static_cast<std::int32_t>(jaren);
}

// Accepts one to three ASCII digits after trimming, so the value lies between 0 and 999 and toUInt
// cannot overflow. "85 " gives 85; "", "-5" and "8a" are refused. The output is written only on
// success, and a caller that wants just the verdict may pass null.
bool TdlgWizControle::LeeftijdGeldig(std::uint32_t* jaren) const
{
    const QString tekst = EdtLeeftijd->text().trimmed();
    if (tekst.isEmpty() || tekst.size() > 3) return false;
    for (const QChar c : tekst)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    if (jaren) *jaren = tekst.toUInt();
    return true;
}

// Derives the state of "Volgende" and of the box for excluded persons from the current choices.
// Once the run is requested it does nothing, so a late signal cannot enable the buttons again.
void TdlgWizControle::Knoppen()
{
    if (m_gestart) return;
    // ChkData by itself is no choice: it needs at least one of its five sub-boxes. ChkUitgesloten
    // is left out because it only widens the other checks.
    const bool gekozen = ChkGR->isChecked() || ChkDubbel->isChecked() || ChkInconsistentie->isChecked() ||
                         ChkLeeftijd->isChecked() || ChkGeslacht->isChecked() || ChkLevenloos->isChecked() ||
                         (ChkData->isChecked() && (ChkPersoon->isChecked() || ChkPartner->isChecked() ||
                                                   ChkKinderen->isChecked() || ChkOuders->isChecked() ||
                                                   ChkFeit->isChecked()));
    ChkUitgesloten->setEnabled(gekozen);
    // A run never starts with an age that is not a whole number.
    const bool leeftijd = !ChkLeeftijd->isChecked() || LeeftijdGeldig();
    ButVolgende->setEnabled(gekozen && leeftijd && Pagina() != kPaginaRun);
}

void TdlgWizControle::ChkFeitClick()
{
    Knoppen();
}

void TdlgWizControle::ChkDataClick()
{
    const bool aan = ChkData->isChecked();
    for (QCheckBox* b : {ChkPersoon, ChkPartner, ChkKinderen, ChkOuders, ChkFeit})
        b->setEnabled(aan);
    ChkFeitClick();
}

void TdlgWizControle::ChkLeeftijdClick()
{
    // The age page is skipped when the age check is off. The page test keeps a call made from
    // another page from overwriting a route already taken.
    if (Pagina() == kPaginaKeuze) VolgendePagina = ChkLeeftijd->isChecked() ? kPaginaActie : kPaginaRun;
    ChkFeitClick();
}

// With SHIFT held, gives the other boxes on the panel the state of the clicked one. That state is
// already the new one, because clicked comes after the toggle: SHIFT on an unticked ChkGR ticks
// them all.
void TdlgWizControle::ChkGRMouseUp(QCheckBox* box, bool shift)
{
    if (!shift || !box || m_gestart) return;
    const bool aan = box->isChecked();
    for (QCheckBox* b : box->parentWidget()->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        // isHidden is true only for a box hidden itself, not for one whose page is not showing.
        // Disabled boxes are not skipped, so the sub-boxes of ChkData change too.
        if (b == box || b->isHidden()) continue;
        b->setChecked(aan);
        // setChecked emits no clicked signal, so this does not recurse, but each box's follow-up
        // has to be called by hand.
        if (b == ChkData)
            ChkDataClick();
        else if (b == ChkLeeftijd)
            ChkLeeftijdClick();
        else if (b != ChkUitgesloten)
            ChkFeitClick();
    }
}

void TdlgWizControle::ToonPagina(int pagina)
{
    PageControl->setCurrentIndex(pagina);
    // The window takes over the help context of the page, so help follows the page being shown.
    ZetHelpContext(this, HelpContext(PageControl->currentWidget()));
    if (pagina == kPaginaRun && !m_gestart) {
        // Showing the run page starts the run, once the page is painted.
        QTimer::singleShot(0, this, [this] { StartRun(); });
        // Set at once and not in StartRun, so that clicks arriving before the timer fires are
        // refused and a second run cannot be queued.
        m_gestart = true;
    }
}

// Moves one page on. With the age check, the first click shows page 1 and sets VolgendePagina to
// 2, and the second shows page 2 and starts the run. Without it, VolgendePagina is already 2 and
// the first click starts the run.
void TdlgWizControle::ButVolgendeClick()
{
    if (m_gestart || !ButVolgende->isEnabled()) return;
    ButVorige->setEnabled(true);
    VorigePagina = Pagina();
    const int toon = VolgendePagina;
    if (toon < kPaginaRun) {
        VolgendePagina = toon + 1;
    } else {
        ButVolgende->setEnabled(false);
        ButOK->setText(Vertaal(QStringLiteral("OK")));
        ButOK->setDefault(true);
    }
    ToonPagina(toon);
}

void TdlgWizControle::ButVorigeClick()
{
    if (m_gestart || VorigePagina < 0) return;
    // From the age page VolgendePagina goes from 2 back to 1; the lower bound keeps the choice
    // page from becoming its own next page.
    VolgendePagina = std::max(kPaginaActie, VolgendePagina - 1);
    ButVolgende->setEnabled(true);
    ButVolgende->setDefault(true);
    ButOK->setText(Vertaal(QStringLiteral("Annuleer")));
    const int toon = VorigePagina;
    if (VorigePagina > 0)
        --VorigePagina;
    else
        ButVorige->setEnabled(false);
    ToonPagina(toon);
    // Has to follow ToonPagina, because ChkLeeftijdClick sets the next page only while the choice
    // page is current.
    if (toon == kPaginaKeuze) ChkLeeftijdClick();
    Knoppen();
}

void TdlgWizControle::ButOKClick()
{
    if (m_bezig && m_draad) {
        // The one stop path: the request, then the wait; the worker's end
        // closes the wizard.
        ButOK->setEnabled(false);
        m_draad->Voortgang().afbreken.store(true);
        WachtOpRun();
        return;
    }
    // The run has been requested but is not going, or it has ended and RunKlaar is still at work.
    // Closing now would cut that off, so the click is dropped.
    if (m_gestart && !m_klaar) return;
    // The same result code is used for leaving without a run and after one; Afloop holds the
    // outcome of a run.
    done(1);
}

void TdlgWizControle::WachtOpRun()
{
    if (m_draad && !m_draad->Suspended()) m_draad->WaitFor();
}

void TdlgWizControle::reject()
{
    // Escape and the close box cancel a run and close only when none is going.
    if (m_bezig) {
        ButOKClick();
        return;
    }
    if (m_gestart && !m_klaar) return;
    StirwenForm::reject();
}

void TdlgWizControle::closeEvent(QCloseEvent* event)
{
    if (m_bezig) {
        event->ignore();
        ButOKClick();
        return;
    }
    StirwenForm::closeEvent(event);
}

void TdlgWizControle::keyPressEvent(QKeyEvent* event)
{
    StirwenForm::keyPressEvent(event);
}

void TdlgWizControle::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    if (!m_gestart) {
        TranslateControls(this);
        m_bezig = false;
    }
    // Repeated after the translation, since the translated texts can need more room than those
    // measured in the constructor.
    PasLabelsAan(PageControl);
    CenterOnMainForm();
}

void TdlgWizControle::StartRun()
{
    // Paints the label immediately instead of waiting for the event loop.
    LblBestand->repaint();
    ButVorige->setEnabled(false);
    ButVolgende->setEnabled(false);
    StwLog::Log(ControleRegels::Start());
    // Must come before the options are made on the next line, which are taken from the settings
    // and not from the boxes.
    BewaarOpties();
    const ControleOpties opties = ControleOpties::UitInstellingen();
    m_draad = std::make_unique<ControleDraad>(m_boom, opties, nsStirwen::TestMode.load());
    // m_draad owns the thread object and RunKlaar still reads its results after the end, so the
    // thread must not delete itself.
    m_draad->ZetFreeOnTerminate(false);
    m_draad->Run().FaseHaak = FaseHaak;
    nsStirwen::ZetPrivacyPerThread(m_draad->ThreadID(), false);
    // The hook, the privacy setting, the callback and m_bezig are all in place before Start, as a
    // short run could end almost at once.
    m_draad->OnTerminate = [this] { RunKlaar(); };
    PB->setRange(0, 1000);
    PB->setValue(0);
    m_bezig = true;
    m_klok->start();
    m_draad->Start();
}

// Scales the worker's counters to the 0 to 1000 of the bar: 3 of 8 gives 375. A maximum of 0
// counts as 1 to avoid dividing by zero. The two counters are read separately while the worker
// runs, so the position is capped at the maximum.
void TdlgWizControle::Bijwerken()
{
    if (!m_draad) return;
    const ControleVoortgang& v = m_draad->Voortgang();
    const std::uint64_t maximum = std::max<std::uint64_t>(1, v.maximum.load());
    const std::uint64_t positie = std::min(v.positie.load(), maximum);
    PB->setValue(static_cast<int>(positie * 1000 / maximum));
}

void TdlgWizControle::RunKlaar()
{
    m_klok->stop();
    // From here on closing is held back by m_gestart without m_klaar, which covers the time the
    // dialogs below are open.
    m_bezig = false;
    ControleRun& run = m_draad->Run();
    ControleAfloop afloop = m_draad->Afloop();
    // A stop requested just as the worker finished still counts as a stop: no question is asked
    // and no list is delivered.
    if (afloop == ControleAfloop::Klaar && m_draad->Voortgang().afbreken.load()) afloop = ControleAfloop::Onderbroken;
    m_afloop = static_cast<int>(afloop);
    PB->setValue(PB->maximum());
    if (afloop == ControleAfloop::Mislukt) ShowError(m_draad->Fout());
    if (afloop == ControleAfloop::Klaar && run.AantalVoorstellen() > 0) {
        // The text is translated with its %s in place and the number is filled in afterwards, so
        // the lookup does not depend on the number.
        const QString vraag =
            Vertaal(QStringLiteral("Hierdoor worden alle personen van %s jaar en ouder automatisch gemarkeerd als "
                                   "overleden. Wilt u dit?"))
                .replace(QStringLiteral("%s"),
                         QString::number(std::uint32_t(Nsprogrammasettings::ProgramSettings.Check.AgeLimit))) +
            QStringLiteral("\n\n") +
            Vertaal(QStringLiteral("Aantal personen: %s")).replace(QStringLiteral("%s"),
                                                                   QString::number(run.AantalVoorstellen()));
        // Always asked: nothing is written without this "Ja".
        if (AskQuestion(vraag) != 0) {
            // Marking needs both a preparation function and its success. If either is lacking,
            // nothing is marked and the log says so, but the found rows are still delivered.
            if (m_voorbereiding && m_voorbereiding())
                run.MarkeerVoorstellen(m_boom);
            else
                StwLog::Log(QStringLiteral("Controle personen: niet gemarkeerd als overleden (geen veiligheidskopie)"));
        }
    }
    // Called for every outcome, also after a failure or a stop, but its rows are used only after a
    // complete run.
    std::vector<CONTROLE_REGEL> rijen = run.Afronden(afloop);
    if (afloop == ControleAfloop::Klaar) {
        if (rijen.empty())
            ShowInformation(QStringLiteral("Er is geen resultaat gevonden."));
        else
            ZetControlelijst(m_boom, std::move(rijen));
    }
    // Set only after the dialogs and the list are done; it lifts the block on closing in
    // ButOKClick and reject.
    m_klaar = true;
    ButOK->setEnabled(true);
    done(1);
}
