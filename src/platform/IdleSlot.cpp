#include "platform/IdleSlot.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace {

// Calls are spaced by at least this much, whatever wakes the event loop.
constexpr int kMinSpacingMs = 5;
// How soon a handler that asked for more time is called again.
constexpr int kBusyIntervalMs = 10;

// Lives on the main thread, parented to the application object. The handler always
// runs from the timer, never from inside the dispatcher's about-to-block signal, so
// it may open dialogs and run nested event loops like any other slot.
class IdleSlotObject : public QObject
{
public:
    explicit IdleSlotObject(QCoreApplication* app) : QObject(app)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Fire(); });
        m_sinceLastCall.start();
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                             [this] { QueueRanEmpty(); });
    }

    IdleHandler handler;
    const void* owner = nullptr;

    // A new handler gets its first call soon, also when the loop is already quiet.
    void HandlerChanged()
    {
        ++m_generation;
        if (!handler)
            m_timer.stop();
        else if (!m_running && !m_timer.isActive())
            m_timer.start(0);
    }

private:
    void QueueRanEmpty()
    {
        // The first time the queue runs empty after our own call is the quiet we
        // caused ourselves: it is not a reason for another call.
        if (m_justCalled) {
            m_justCalled = false;
            return;
        }
        if (!handler || m_timer.isActive() || m_running) return;
        const qint64 since = m_sinceLastCall.elapsed();
        m_timer.start(since >= kMinSpacingMs ? 0 : static_cast<int>(kMinSpacingMs - since));
    }

    void Fire()
    {
        if (!handler || m_running) return;
        IdleHandler call = handler; // the handler may replace itself
        bool done = true;
        const unsigned generation = m_generation;
        m_running = true;
        try {
            call(done);
        } catch (const std::exception& e) {
            qWarning("IdleHandler: %s", e.what());
            done = true;
        } catch (...) {
            qWarning("IdleHandler: unknown exception");
            done = true;
        }
        m_running = false;
        m_justCalled = true;
        m_sinceLastCall.restart();
        // A handler installed during the call gets its own first call.
        if (handler && m_generation != generation)
            m_timer.start(kMinSpacingMs);
        else if (!done && handler)
            m_timer.start(kBusyIntervalMs);
    }

    QTimer m_timer;
    QElapsedTimer m_sinceLastCall;
    bool m_running = false;
    bool m_justCalled = false;
    unsigned m_generation = 0;
};

QPointer<IdleSlotObject>& SlotPointer()
{
    static QPointer<IdleSlotObject> slot;
    return slot;
}

IdleSlotObject* Slot()
{
    QPointer<IdleSlotObject>& slot = SlotPointer();
    if (!slot) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return nullptr;
        slot = new IdleSlotObject(app);
    }
    return slot;
}

} // namespace

IdleHandler ZetIdleHandler(IdleHandler handler, const void* owner)
{
    IdleSlotObject* slot = Slot();
    if (!slot) return {};
    IdleHandler previous = std::move(slot->handler);
    slot->handler = std::move(handler);
    slot->owner = slot->handler ? owner : nullptr;
    slot->HandlerChanged();
    return previous;
}

bool ClearIdleHandler(const void* owner)
{
    IdleSlotObject* slot = SlotPointer();
    if (!slot || !slot->handler || slot->owner != owner) return false;
    slot->handler = nullptr;
    slot->owner = nullptr;
    slot->HandlerChanged();
    return true;
}

bool HasIdleHandler()
{
    IdleSlotObject* slot = SlotPointer();
    return slot && slot->handler;
}

const void* IdleHandlerOwner()
{
    IdleSlotObject* slot = SlotPointer();
    return slot ? slot->owner : nullptr;
}
