/*
 * Shows the state of the online matching and keeps a running log. Status reaches the labels
 * through ZetStatus, and log lines reach the memo through VoegRegelToe. While the window is active
 * and has a tree, an idle handler lets that tree work on its search queue. The handler uses a
 * plain pointer to the tree, so SetStamboom(nullptr) has to be called before the tree is
 * destroyed.
 */
#include "ui/online/TFrmMyHeritageMonitor.h"

#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"
#include "tree/Stamboom.h"
#include "ui/MemoBewerkMenu.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Does not own the window. The first monitor constructed fills it and only that one's destructor
// empties it; a second monitor never takes its place.
TFrmMyHeritageMonitor* g_monitor = nullptr;

QString TijdVanDag(const QTime& t)
{
    const auto twee = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return twee(t.hour()) + u':' + twee(t.minute()) + u':' + twee(t.second()) + u':' + twee(t.msec() / 10);
}
} // namespace

TFrmMyHeritageMonitor::TFrmMyHeritageMonitor(QWidget* owner) : StirwenForm(owner)
{
    setObjectName(QStringLiteral("FrmMyHeritageMonitor"));
    setWindowTitle(QStringLiteral("MyHeritage Monitor"));
    WindowType = Venstersoort;
    setModal(false);
    ZetClientSize(726, 461);

    auto* rand = new QVBoxLayout(this);
    rand->setContentsMargins(0, 0, 0, 0);
    auto* boven = new QWidget(this);
    boven->setObjectName(QStringLiteral("PnlBoven"));
    // As high as its groups need at the font in use, and not lower than designed.
    boven->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    boven->setMinimumHeight(177);
    auto* groepen = new QGridLayout(boven);
    const auto label = [](QWidget* ouder, const char* naam, const char* tekst) {
        auto* l = new QLabel(QString::fromLatin1(tekst), ouder);
        // The fixed captions pass an empty name and so get no object name.
        if (*naam) l->setObjectName(QString::fromLatin1(naam));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    // Returns the group box with its grid. The bold font is meant for the title, but Qt passes a
    // parent's font on to its children, so the labels inside go through gewoon to become normal
    // again.
    const auto groep = [&](const char* kop, int rij, int kolom) {
        auto* g = new QGroupBox(QString::fromLatin1(kop), boven);
        QFont vet = g->font();
        vet.setBold(true);
        g->setFont(vet);
        groepen->addWidget(g, rij, kolom);
        auto* lijst = new QGridLayout(g);
        return std::pair{g, lijst};
    };
    const auto gewoon = [](QLabel* l) {
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
        return l;
    };
    {
        auto [g, l] = groep("Status MyHeritage", 0, 0);
        LblStatus = gewoon(label(g, "LblStatus", "Status"));
        l->addWidget(LblStatus, 0, 0);
    }
    {
        auto [g, l] = groep("Rate limiting", 0, 1);
        const char* const koppen[] = {"Time window (sec):", "Max requests per window:", "Max requests left in window:"};
        QLabel** waarden[] = {&LblWindowsSeconds, &LblMaxPerWindow, &LblLeftWindow};
        const char* const namen[] = {"LblWindowsSeconds", "LblMaxPerWindow", "LblLeftWindow"};
        // The three arrays run in step: i = 1 puts "Max requests per window:" beside
        // LblMaxPerWindow. The array waarden holds the addresses of the members, so the loop fills
        // the members themselves.
        for (int i = 0; i < 3; ++i) {
            l->addWidget(gewoon(label(g, "", koppen[i])), i, 0);
            *waarden[i] = gewoon(label(g, namen[i], "0"));
            l->addWidget(*waarden[i], i, 1);
        }
    }
    {
        auto [g, l] = groep("Status Quarn", 0, 2);
        LblStatusQuarn = gewoon(label(g, "LblStatusQuarn", "Status"));
        l->addWidget(LblStatusQuarn, 0, 0);
    }
    {
        auto [g, l] = groep("Lifetime access token", 1, 0);
        LblAccessToken = gewoon(label(g, "LblAccessToken", "00:00:00"));
        l->addWidget(LblAccessToken, 0, 0);
    }
    {
        auto [g, l] = groep("Status request queue", 1, 1);
        LblStatusRequestQueue = gewoon(label(g, "LblStatusRequestQueue", "Status"));
        l->addWidget(LblStatusRequestQueue, 0, 0);
    }
    {
        auto [g, l] = groep("Queued requests", 1, 2);
        LblQueued = gewoon(label(g, "LblQueued", "0"));
        l->addWidget(LblQueued, 0, 0);
    }
    rand->addWidget(boven);

    auto* onder = new QWidget(this);
    onder->setObjectName(QStringLiteral("PnlLog"));
    auto* onderRand = new QVBoxLayout(onder);
    onderRand->setContentsMargins(0, 0, 0, 0);
    onderRand->addWidget(label(onder, "LblLog", "Log"));
    MemoLog = new QPlainTextEdit(onder);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    // Tag 1: the lines are never translated.
    ZetTag(MemoLog, 1);
    MemoLog->setFrameShape(QFrame::NoFrame);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A long run writes without end: the oldest lines go.
    MemoLog->setMaximumBlockCount(MaxRegels);
    QFont courier(QStringLiteral("Courier New"));
    // Lets Qt choose another fixed-width font where Courier New is not installed, which keeps the
    // times in the log aligned.
    courier.setStyleHint(QFont::Monospace);
    MemoLog->setFont(courier);
    onderRand->addWidget(MemoLog, 1);
    rand->addWidget(onder, 1);

    EditMenu = new QMenu(this);
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    // The memo has to exist by now, since the menu is filled for it.
    const MemoBewerkActies acties = VulMemoBewerkMenu(EditMenu, MemoLog);
    MitKnippen = acties.knippen;
    MitKopieren = acties.kopieren;
    MitPlakken = acties.plakken;
    MitVerwijderen = acties.verwijderen;
    MitSelecteren = acties.selecteren;

    StyleForm();
    if (!g_monitor) g_monitor = this;
}

TFrmMyHeritageMonitor::~TFrmMyHeritageMonitor()
{
    // The handler captured this, so it must not outlive the window.
    ClearIdleHandler(this);
    if (g_monitor == this) g_monitor = nullptr;
}

TFrmMyHeritageMonitor* TFrmMyHeritageMonitor::Instance()
{
    return g_monitor;
}

// Replacing one tree by another needs no new handler, because IdleStap reads m_boom on each pass.
void TFrmMyHeritageMonitor::SetStamboom(Stamboom* boom)
{
    m_boom = boom;
    // The idle step never reaches a tree that has gone.
    if (!boom) ClearIdleHandler(this);
}

void TFrmMyHeritageMonitor::VoegRegelToe(const QString& tekst, bool metTijd)
{
    if (metTijd)
        VoegRegelToe(tekst, QTime::currentTime());
    else if (!tekst.isEmpty())
        MemoLog->appendPlainText(tekst);
}

// Takes the time from the caller, for a line that belongs to another moment than now. A text with
// line breaks takes up several of the MaxRegels lines.
void TFrmMyHeritageMonitor::VoegRegelToe(const QString& tekst, const QTime& tijd)
{
    if (tekst.isEmpty()) return;
    MemoLog->appendPlainText(TijdVanDag(tijd) + QStringLiteral(" -> ") + tekst);
}

// Status 1 with retryAfter 30 shows "Wait 30 sec". Status 4 shows in two places: "Offline" for the
// service and "Bad token" for Quarn. With 5 or 6 only LblStatus keeps its text; the other labels
// are still renewed.
void TFrmMyHeritageMonitor::ZetStatus(const MonitorStatus& s)
{
    switch (s.serverStatus) {
    case 0: LblStatus->setText(QStringLiteral("Online")); break;
    case 1: LblStatus->setText(QStringLiteral("Wait ") + QString::number(s.retryAfter) + QStringLiteral(" sec")); break;
    case 2:
    case 4: LblStatus->setText(QStringLiteral("Offline")); break;
    case 3: LblStatus->setText(QStringLiteral("Switched off")); break;
    default: break; // 5, 6: as it was
    }
    LblStatusQuarn->setText(s.serverStatus == 4 ? QStringLiteral("Bad token") : QStringLiteral("Online"));
    LblStatusRequestQueue->setText(s.onlineActief ? QStringLiteral("Opened") : QStringLiteral("Closed"));
    LblQueued->setText(QString::number(s.inWachtrij));
    // The rate-limit figures are shown only while online or waiting. In any other state they
    // become 0, so old figures do not look current.
    const bool cijfers = s.serverStatus == 0 || s.serverStatus == 1;
    LblWindowsSeconds->setText(QString::number(cijfers ? s.windowSeconds : 0));
    LblMaxPerWindow->setText(QString::number(cijfers ? s.limit : 0));
    LblLeftWindow->setText(QString::number(cijfers ? s.remaining : 0));
    LblAccessToken->setText(s.tokenVerloopt.Text());
}

void TFrmMyHeritageMonitor::Toon()
{
    // setVisible would stop show() as well, but raise() should not run either.
    if (!nsStirwen::MyHeritageMonitorOn) return;
    show();
    raise();
}

// show() of Qt ends up here too, so the rule also holds for code that does not use Toon. Hiding is
// always let through.
void TFrmMyHeritageMonitor::setVisible(bool visible)
{
    // Outside an enabled monitor (a build that is not a test build, or the
    // preference off) the window never shows.
    if (visible && !nsStirwen::MyHeritageMonitorOn) return;
    StirwenForm::setVisible(visible);
}

void TFrmMyHeritageMonitor::changeEvent(QEvent* event)
{
    StirwenForm::changeEvent(event);
    // Qt sends this event both when the window becomes active and when it stops being so;
    // isActiveWindow tells which of the two happened.
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
        FormActivate();
    else
        FormDeactivate();
}

void TFrmMyHeritageMonitor::FormActivate()
{
    if (!m_boom) return;
    // The window is passed along as the owner, and ClearIdleHandler(this) removes the handler by
    // that same pointer.
    ZetIdleHandler([this](bool&) { IdleStap(); }, this);
}

void TFrmMyHeritageMonitor::FormDeactivate()
{
    ClearIdleHandler(this);
}

void TFrmMyHeritageMonitor::IdleStap()
{
    if (m_boom) m_boom->VerwerkZoekwachtrij();
}
