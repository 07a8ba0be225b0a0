#include "mainwindow/StartMelding.h"

#include "mainwindow/TFrmPersoon.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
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
// the next pass of the event loop.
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
            QTimer::singleShot(0, this, [] { Markeer("venster"); });
        }
        // The person pages stand in the right-hand column, shown only with a tree.
        if (!m_persoonGemeld && m_venster->Persoon() && m_venster->PnlAlignRechts &&
            m_venster->PnlAlignRechts->isAncestorOf(widget)) {
            m_persoonGemeld = true;
            QTimer::singleShot(0, this, [this] {
                Markeer("persoon");
                qApp->removeEventFilter(this);
            });
        }
        return false;
    }

private:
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
