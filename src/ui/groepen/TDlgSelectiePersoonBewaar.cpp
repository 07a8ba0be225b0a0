/*
 * Runs the storing of a group's kinship selections behind a progress dialog, on the calling
 * thread. Installeer registers a function that builds the dialog and calls Bewaar, which shows the
 * window and stays inside the run until it ends. The run reports back through three callbacks: two
 * move the bars, and Pomp calls Wacht, which lets events through. Stopping goes through
 * m_run->Stop, called by the button or by Wacht when the current tree is another one than at the
 * start. The hook and the tree source are static, thus shared by all instances.
 */
#include "ui/groepen/TDlgSelectiePersoonBewaar.h"

#include "groups/Selectie.h"
#include "groups/SelectieDiensten.h"
#include "groups/VerwantenBewaar.h"
#include "platform/StwThread.h"
#include "tree/Stamboom.h"
#include "ui/TranslateWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

// Events are let through at most this often while a run visits persons.
constexpr qint64 kWachtMs = 15;

// A static inside a function exists from its first use, so the hook can be set at any moment of
// the program's start. An empty function means no hook.
std::function<void(TDlgSelectiePersoonBewaar&)>& BijWachten()
{
    static std::function<void(TDlgSelectiePersoonBewaar&)> aanroep;
    return aanroep;
}

std::function<const Stamboom*()>& HuidigeBoom()
{
    static std::function<const Stamboom*()> bron;
    return bron;
}

// The maximum goes first because QProgressBar ignores a value outside its range. Position 12 of 10
// is shown as 10, and a negative maximum becomes 0. With a maximum of 0 the range is empty and Qt
// shows a busy bar.
void Zet(QProgressBar* balk, int positie, int maximum)
{
    balk->setMaximum(std::max(maximum, 0));
    balk->setValue(std::clamp(positie, 0, std::max(maximum, 0)));
}

// The wait cursor for the run, also when it ends by an exception.
struct WachtCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a scope keeps them balanced.
    WachtCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WachtCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The group number comes from the first condition, or is 0 when there are none; Bewaar passes it
// to the run. Here the run is only prepared: nothing is stored until Bewaar.
TDlgSelectiePersoonBewaar::TDlgSelectiePersoonBewaar(QWidget* owner, std::uint32_t persoon,
                                                     Selectie& selectie, Stamboom& boom)
    : StirwenForm(owner), m_boom(boom),
      m_groep(selectie.Condities().empty() ? 0 : selectie.Condities().front().GroepNummer()),
      m_run(std::make_unique<VerwantenBewaar>(boom, selectie.Condities(), persoon))
{
    setObjectName(QStringLiteral("DlgSelectiePersoonBewaar"));
    BorderStyle = bsDialog;
    setWindowTitle(QStringLiteral("Selectie samenstellen"));
    // CustomizeWindowHint drops the default title bar buttons, so the window has a title but no
    // close button. closeEvent and reject cover the other ways to close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    ZetClientSize(300, 128);

    lblBestand = new QLabel(QStringLiteral("Selectie"), this);
    lblBestand->setObjectName(QStringLiteral("lblBestand"));
    lblBestand->setGeometry(12, 8, 276, 16);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setTextVisible(false);
    pb->setGeometry(12, 26, 276, 18);
    lblTotaal = new QLabel(QStringLiteral("Totaal"), this);
    lblTotaal->setObjectName(QStringLiteral("lblTotaal"));
    lblTotaal->setGeometry(12, 50, 276, 16);
    total = new QProgressBar(this);
    total->setObjectName(QStringLiteral("total"));
    total->setTextVisible(false);
    total->setGeometry(12, 68, 276, 18);
    butStop = new QPushButton(QStringLiteral("Stop"), this);
    butStop->setObjectName(QStringLiteral("butStop"));
    butStop->setGeometry(112, 96, 75, 25);
    connect(butStop, &QPushButton::clicked, this, [this] { butStopClick(); });

    // The callbacks capture this. That holds because the dialog owns the run, so the run cannot
    // outlive it.
    m_run->Pomp = [this] { Wacht(); };
    m_run->Voortgang = [this](int positie, int maximum) { Zet(pb, positie, maximum); };
    m_run->Totaal = [this](int positie, int maximum) { Zet(total, positie, maximum); };
    StyleForm();
}

// Defined here and not in the header, because unique_ptr needs the complete VerwantenBewaar type
// to delete it.
TDlgSelectiePersoonBewaar::~TDlgSelectiePersoonBewaar() = default;

bool TDlgSelectiePersoonBewaar::Lopend() const
{
    return m_run->Lopend();
}

void TDlgSelectiePersoonBewaar::ZetBijWachten(std::function<void(TDlgSelectiePersoonBewaar&)> aanroep)
{
    BijWachten() = std::move(aanroep);
}

void TDlgSelectiePersoonBewaar::ZetHuidigeBoom(std::function<const Stamboom*()> bron)
{
    HuidigeBoom() = std::move(bron);
}

void TDlgSelectiePersoonBewaar::Installeer()
{
    // The group argument stays unnamed because the dialog takes the group from the conditions. The
    // dialog lives for one call, and the result of Bewaar goes back to the engine.
    ZetVerwantenSelectieOpslag([](Selectie& selectie, const GROEP&, std::uint32_t persoon) {
        TDlgSelectiePersoonBewaar dialoog(nullptr, persoon, selectie, selectie.Boom());
        return dialoog.Bewaar();
    });
}

// Uses show and not exec: there is no event loop of its own, and input arrives when Wacht
// processes events. The first processEvents lets the window appear before the work starts. The
// tree is noted before Voer, as Wacht compares against it.
bool TDlgSelectiePersoonBewaar::Bewaar()
{
    WachtCursor cursor;
    show();
    QCoreApplication::processEvents();
    m_laatsteWacht.start();
    m_boomBijStart = HuidigeBoom() ? HuidigeBoom()() : nullptr;
    const bool afgerond = m_run->Voer(m_groep);
    hide();
    return afgerond;
}

void TDlgSelectiePersoonBewaar::Wacht()
{
    // Calls within 15 ms of the last wait return at once: after a wait at 0, calls at 5 and 10 ms
    // do nothing and one at 16 ms goes on. With a hook installed no call is skipped. The timer
    // restarts before the events are handled, so their time counts towards the next interval.
    if (m_laatsteWacht.isValid() && m_laatsteWacht.elapsed() < kWachtMs && !BijWachten()) return;
    m_laatsteWacht.start();
    QCoreApplication::processEvents();
    if (BijWachten()) BijWachten()(*this);
    // Tested after the events and the hook, since either may have changed the tree.
    if (HuidigeBoom() && HuidigeBoom()() != m_boomBijStart) m_run->Stop();
}

void TDlgSelectiePersoonBewaar::butStopClick()
{
    // Stop is a request, and the run goes on to its next test. The button is disabled against a
    // second click, and the events are processed so that the new text shows meanwhile.
    m_run->Stop();
    butStop->setText(QStringLiteral("Moment"));
    butStop->setEnabled(false);
    QCoreApplication::processEvents();
}

void TDlgSelectiePersoonBewaar::showEvent(QShowEvent* event)
{
    StirwenForm::showEvent(event);
    TranslateControls(this);
    CenterOnMainForm();
    butStop->setEnabled(true);
}

void TDlgSelectiePersoonBewaar::closeEvent(QCloseEvent* event)
{
    // Only the caller takes the dialog away.
    event->ignore();
}

// Escape reaches a dialog as reject; doing nothing here keeps the window up while the run
// continues.
void TDlgSelectiePersoonBewaar::reject() {}
