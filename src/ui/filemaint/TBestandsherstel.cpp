/*
 * Runs one maintenance worker over a tree and shows how far it is. The constructor holds back the
 * application's idle handler and makes the worker for the mode; Start fills the bars, then starts
 * a timer and the worker. From then on the timer polls the worker's counters, and the two meet
 * again in WerkerKlaar, which releases the store and the idle handler before it reports the
 * outcome. The small accessors pick whichever of the two workers exists, so the rest of the code
 * need not look at the mode to reach it.
 */
#include "ui/filemaint/TBestandsherstel.h"

#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

// Any modus other than 0 counts as 1: a value of 7 makes the clean-up worker just as 1 does.
TBestandsherstel::TBestandsherstel(QWidget* owner, bool metVeiligheidskopie, std::uint8_t modus, Stamboom& boom,
                                   EindeAanroep einde)
    : StirwenForm(owner), m_modus(modus == 0 ? 0 : 1), m_metVeiligheidskopie(metVeiligheidskopie),
      m_einde(std::move(einde))
{
    setObjectName(QStringLiteral("Bestandsherstel"));
    setAttribute(Qt::WA_DeleteOnClose);
    BorderStyle = bsDialog;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Bestandsherstel"));
    ZetClientSize(344, 152);

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel1"));
    Bevel->setFrameShape(QFrame::Box);
    Bevel->setFrameShadow(QFrame::Sunken);
    Bevel->setGeometry(8, 8, 328, 104);

    lblBestand = new QLabel(QStringLiteral("Bestand"), this);
    lblBestand->setObjectName(QStringLiteral("lblBestand"));
    lblBestand->setGeometry(16, 14, 312, 16);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    pb->setGeometry(16, 34, 312, 18);

    lblTotaal = new QLabel(QStringLiteral("Totaal"), this);
    lblTotaal->setObjectName(QStringLiteral("lblTotaal"));
    lblTotaal->setGeometry(16, 62, 312, 16);
    total = new QProgressBar(this);
    total->setObjectName(QStringLiteral("total"));
    total->setTextVisible(false);
    total->setGeometry(16, 82, 312, 18);

    butStop = new QPushButton(QStringLiteral("Stop"), this);
    butStop->setObjectName(QStringLiteral("butStop"));
    butStop->setGeometry(134, 120, 75, 25);
    connect(butStop, &QPushButton::clicked, this, [this] { ButStopClick(); });

    nsStirwen::ReadOnlyMode = true;
    // The idle work of the main window (the online step, the monitor, the
    // first persons) reads the tree: held back until the worker has ended.
    m_idleEigenaar = IdleHandlerOwner();
    // The old owner has to be read before this call, which makes this window the owner. The empty
    // handler does nothing while it stands in; the one it displaces is kept for IdleTerug.
    m_idleVoor = ZetIdleHandler([](bool&) {}, this);
    if (m_modus == 1)
        m_werker = std::make_unique<Bestandherstel>(boom);
    else
        m_reparatie = std::make_unique<Bestandreparatie>(boom);
    // The worker reads every record as it is stored: existence is never judged
    // through the privacy filter.
    nsStirwen::ZetPrivacyPerThread(Draad()->ThreadID(), false);
    // Set while the worker is still suspended, so that even a very short run cannot end before
    // there is something to call.
    Draad()->OnTerminate = [this] { WerkerKlaar(); };

    m_klok = new QTimer(this);
    m_klok->setInterval(kBijwerkMs);
    connect(m_klok, &QTimer::timeout, this, [this] { Bijwerken(); });

    StyleForm();
}

TBestandsherstel::~TBestandsherstel()
{
    // A worker still running is stopped and waited for; its end call no longer
    // reaches this window.
    if (StwThread* draad = Draad()) {
        draad->OnTerminate = nullptr;
        // Stop comes before WaitFor, since waiting alone would last until the worker had done all
        // its work.
        StopWerker();
        draad->WaitFor();
        m_werker.reset();
        m_reparatie.reset();
    }
    nsStirwen::StoreThreadId = 0;
    IdleTerug();
}

// After a completed run this is called twice, from WerkerKlaar and again from the destructor. The
// second call finds that the window no longer owns the handler and changes nothing.
void TBestandsherstel::IdleTerug()
{
    // Given back only while the window's own stand-in is in place: a handler
    // installed since then (a window activated after the run) stays.
    if (IdleHandlerOwner() == this) ZetIdleHandler(std::move(m_idleVoor), m_idleEigenaar);
    m_idleVoor = nullptr;
}

// Null only before the constructor has made the worker and after the destructor has freed it; a
// finished worker is still returned.
StwThread* TBestandsherstel::Draad() const
{
    if (m_werker) return m_werker.get();
    return m_reparatie.get();
}

// Both workers report in the same Voortgang type, which lets Bijwerken serve either mode.
const Bestandherstel::Voortgang* TBestandsherstel::Stand() const
{
    if (m_werker) return &m_werker->Stand();
    if (m_reparatie) return &m_reparatie->Stand();
    return nullptr;
}

QString TBestandsherstel::Opschrift() const
{
    if (m_werker) return m_werker->Opschrift();
    if (m_reparatie) return m_reparatie->Opschrift();
    return QString();
}

OnderhoudAfloop TBestandsherstel::Afloop() const
{
    if (m_werker) return m_werker->Afloop();
    if (m_reparatie) return m_reparatie->Afloop();
    return OnderhoudAfloop::Bezig;
}

void TBestandsherstel::StopWerker()
{
    if (m_werker) m_werker->Stop();
    if (m_reparatie) m_reparatie->Stop();
}

void TBestandsherstel::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    setWindowTitle(Vertaal(m_modus == 1 ? QStringLiteral("Bestand opschonen")
                                        : QStringLiteral("Bestandscontrole en -reparatie")));
    lblTotaal->setText(Vertaal(QStringLiteral("Totaal")));
    // Showing the window again after "Stop" must not bring the button back to life.
    if (!m_stoppen) butStop->setEnabled(true);
    CenterOnMainForm();
}

void TBestandsherstel::closeEvent(QCloseEvent* event)
{
    m_klok->stop();
    // The store serves every thread again once the worker has ended.
    if (!Draad() || Draad()->Finished()) nsStirwen::StoreThreadId = 0;
    StirwenForm::closeEvent(event);
}

void TBestandsherstel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) return;
    StirwenForm::keyPressEvent(event);
}

void TBestandsherstel::Start()
{
    // The first fill is done here because the timer's first tick comes only after kBijwerkMs.
    Bijwerken();
    m_klok->start();
    Draad()->Start();
}

void TBestandsherstel::ButStopClick()
{
    if (!Draad() || m_stoppen) return;
    // Set before the wait, because the end call can come during it and Bijwerken would otherwise
    // enable the button again from stopMag. Nothing may follow WaitFor here that counts on the
    // window still being open.
    m_stoppen = true;
    butStop->setText(Vertaal(QStringLiteral("Moment")));
    butStop->setEnabled(false);
    StopWerker();
    Draad()->WaitFor();
}

void TBestandsherstel::Bijwerken()
{
    const Bestandherstel::Voortgang* stand = Stand();
    if (!stand) return;
    const Bestandherstel::Voortgang& v = *stand;
    const std::uint32_t teller = v.opschriftTeller.load();
    // The caption is fetched only when its counter has moved. The last seen value starts at 0, so
    // the label keeps its first text until the worker's counter leaves 0.
    if (teller != m_opschriftGezien) {
        m_opschriftGezien = teller;
        lblBestand->setText(Opschrift());
    }
    // A negative maximum becomes 0, and Qt shows a range of 0 to 0 as a busy bar without a
    // position.
    pb->setRange(0, std::max(0, v.stapMaximum.load()));
    // Position and maximum are loaded separately and need not match. QProgressBar ignores a value
    // outside its range, so a position of 12 with a maximum of 10 is shown as 10 instead of
    // leaving the bar where it was.
    pb->setValue(std::min(v.stapPositie.load(), pb->maximum()));
    total->setRange(0, std::max(0, v.totaalMaximum.load()));
    total->setValue(std::min(v.totaalPositie.load(), total->maximum()));
    if (!m_stoppen) butStop->setEnabled(v.stopMag.load());
}

void TBestandsherstel::WerkerKlaar()
{
    m_klok->stop();
    const OnderhoudAfloop afloop = Afloop();
    // A stopped run keeps its bars where they were and the button on "Moment".
    if (afloop != OnderhoudAfloop::Gestopt) {
        // The final values, exactly as the worker left them.
        Bijwerken();
        lblBestand->clear();
        butStop->setText(Vertaal(QStringLiteral("Gereed")));
    }
    // The worker touches the store no more.
    nsStirwen::StoreThreadId = 0;
    IdleTerug();
    // This comes last: the end call finds the store and the idle handler already released, and it
    // may close the window.
    if (m_einde)
        m_einde(afloop, m_metVeiligheidskopie);
    else
        close();
}
