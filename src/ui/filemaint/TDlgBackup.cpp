/*
 * Makes a safety copy on a worker thread behind a small progress window. The constructor prepares
 * the worker and Start runs it; when asked to wait, Start also serves events in a loop of its own
 * until the worker has finished or the window is gone. The worker's end arrives in WerkerKlaar,
 * which logs or shows a bad outcome and then passes the result to the end call, or closes the
 * window if there is none.
 */
#include "ui/filemaint/TDlgBackup.h"

#include "base/Log.h"
#include "base/Translate.h"
#include "ui/DialogOwner.h"
#include "ui/TdlgQuestion.h"

#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

TDlgBackup::TDlgBackup(QWidget* owner, bool wachten, Stamboom& boom, const QString& archief, EindeAanroep einde)
    : StirwenForm(owner), m_archief(archief), m_wachten(wachten), m_einde(std::move(einde))
{
    setObjectName(QStringLiteral("DlgBackup"));
    setAttribute(Qt::WA_DeleteOnClose);
    BorderStyle = bsDialog;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Veiligheidskopie"));
    ZetClientSize(304, 104);

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel1"));
    Bevel->setFrameShape(QFrame::Box);
    Bevel->setFrameShadow(QFrame::Sunken);
    Bevel->setGeometry(8, 8, 288, 56);

    lblTotaal = new QLabel(QStringLiteral("Veiligheidskopie"), this);
    lblTotaal->setObjectName(QStringLiteral("lblTotaal"));
    lblTotaal->setGeometry(16, 14, 272, 16);

    pbTotaal = new QProgressBar(this);
    pbTotaal->setObjectName(QStringLiteral("pbTotaal"));
    pbTotaal->setTextVisible(false);
    pbTotaal->setGeometry(16, 36, 272, 18);

    ButStop = new QPushButton(QStringLiteral("Stop"), this);
    ButStop->setObjectName(QStringLiteral("ButStop"));
    ButStop->setGeometry(115, 72, 75, 25);
    connect(ButStop, &QPushButton::clicked, this, [this] { ButStopClick(); });

    m_werker = std::make_unique<Veiligheidskopie>(boom, archief, this, wachten);
    m_werker->OnTerminate = [this] { WerkerKlaar(); };

    StyleForm();
}

TDlgBackup::~TDlgBackup()
{
    // A worker still running is stopped and waited for; its end call no longer
    // reaches this window.
    if (m_werker) m_werker->OnTerminate = nullptr;
    // Freed in the destructor's body, while the window that the worker was given a pointer to is
    // still whole.
    m_werker.reset();
}

void TDlgBackup::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    setWindowTitle(Vertaal(QStringLiteral("Veiligheidskopie")));
    lblTotaal->setText(Vertaal(QStringLiteral("Veiligheidskopie")));
    CenterOnMainForm();
}

void TDlgBackup::keyPressEvent(QKeyEvent* event)
{
    // Escape is dropped before the base class sees it, so the key does not dismiss the window in
    // the middle of a copy.
    if (event->key() == Qt::Key_Escape) return;
    StirwenForm::keyPressEvent(event);
}

void TDlgBackup::setVisible(bool visible)
{
    // The owner is taken before the base class makes the window visible; hiding leaves it as it
    // is.
    if (visible) TakeDialogOwner(this);
    StirwenForm::setVisible(visible);
}

void TDlgBackup::Start()
{
    m_werker->Start();
    // Without waiting, Start returns at once and the outcome is known only through WerkerKlaar.
    if (!m_wachten) return;
    // The events are served until the worker has run, so that "Stop" takes a
    // click; the end call may close and free the window meanwhile.
    const QPointer<TDlgBackup> zelf(this);
    const Veiligheidskopie* werker = m_werker.get();
    QEventLoop lus;
    QTimer klok;
    connect(&klok, &QTimer::timeout, &lus, [&] {
        // The order of the test matters: the worker is freed along with the window, so its raw
        // pointer may be read only while zelf is still set.
        if (!zelf || werker->Finished()) lus.quit();
    });
    klok.start(10);
    lus.exec();
    // The window may be gone after the loop, so its members are touched only when zelf still
    // holds.
    if (zelf) m_werker->WaitFor();
}

void TDlgBackup::ButStopClick()
{
    ButStop->setText(Vertaal(QStringLiteral("Moment")));
    // Disabled before the wait, so that a second click cannot ask for another stop.
    ButStop->setEnabled(false);
    m_werker->Stop();
    m_werker->WaitFor();
}

void TDlgBackup::Voortgang(std::uint32_t maximum, std::int32_t positie)
{
    // QProgressBar counts in int. A maximum of 3000000000 is cut to 2147483647, where a bare cast
    // would make it negative.
    pbTotaal->setRange(0, static_cast<int>(std::min<std::uint32_t>(maximum, 0x7FFFFFFF)));
    pbTotaal->setValue(positie);
}

void TDlgBackup::Informatie(const QString& tekst)
{
    ShowInformation(tekst);
}

void TDlgBackup::WerkerKlaar()
{
    const BackupAfloop afloop = m_werker->Afloop();
    // A copy that succeeded gets no message or log line here; its outcome goes only to the end
    // call.
    if (afloop == BackupAfloop::Mislukt) {
        const QString reden = m_werker->FatalException();
        StwLog::Log(QStringLiteral("Veiligheidskopie maken: [FOUT] ") + reden);
        ShowError(QStringLiteral("De veiligheidskopie is niet gemaakt: ") + reden);
    } else if (afloop == BackupAfloop::Gestopt) {
        StwLog::Log(QStringLiteral("Veiligheidskopie maken gestopt: ") + m_archief);
    }
    // Kept as the last step because the end call may close the window; the outcome was read into a
    // local before that.
    if (m_einde)
        m_einde(afloop);
    else
        close();
}
