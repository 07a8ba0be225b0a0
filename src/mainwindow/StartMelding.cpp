#include "mainwindow/StartMelding.h"

#include "mainwindow/TFrmPersoon.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>

namespace StartMelding {

bool Aan()
{
    static const bool aan = !qEnvironmentVariableIsEmpty("STIRWEN_STARTMELDING");
    return aan;
}

void Markeer(const char* stap)
{
    if (!Aan()) return;
    std::fprintf(stderr, "stirwen-start %s %lld\n", stap,
                 static_cast<long long>(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
    std::fflush(stderr);
}

namespace {

// An application-wide watcher of paint events. A paint is done when the
// repaint that sent it has flushed the window, so the line is written from
// the next pass of the event loop: from an event posted at high priority, so
// that it goes before the work the paint's own handlers queued for after it
// (the settings write after the first person), which is not part of the paint.
class Volger : public QObject
{
public:
    explicit Volger(TFrmPersoon& venster) : QObject(&venster), m_venster(&venster) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || !m_venster) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != m_venster) return false;
        if (!m_vensterGemeld) {
            m_vensterGemeld = true;
            Meld(kVenster);
        }
        // The person pages stand in the right-hand column, shown only with a tree.
        if (!m_persoonGemeld && m_venster->Persoon() && m_venster->PnlAlignRechts &&
            m_venster->PnlAlignRechts->isAncestorOf(widget)) {
            m_persoonGemeld = true;
            Meld(kPersoon);
        }
        return false;
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() == kVenster) {
            Markeer("venster");
        } else if (event->type() == kPersoon) {
            Markeer("persoon");
            qApp->removeEventFilter(this);
        }
    }

private:
    static constexpr QEvent::Type kVenster = QEvent::Type(QEvent::User + 710);
    static constexpr QEvent::Type kPersoon = QEvent::Type(QEvent::User + 711);

    void Meld(QEvent::Type soort) { QCoreApplication::postEvent(this, new QEvent(soort), Qt::HighEventPriority); }

    QPointer<TFrmPersoon> m_venster;
    bool m_vensterGemeld = false;
    bool m_persoonGemeld = false;
};

} // namespace

void Volg(TFrmPersoon& venster)
{
    if (!Aan()) return;
    qApp->installEventFilter(new Volger(venster));
}

} // namespace StartMelding
