#include "base/DeveloperLog.h"

#include "platform/StwError.h"

#include <mutex>

namespace {

std::mutex& WriterMutex()
{
    static std::mutex m;
    return m;
}

DeveloperLogWriter& Writer()
{
    // Never destroyed: workers may still log while static objects are torn down.
    static auto* writer = new DeveloperLogWriter;
    return *writer;
}

void Send(const QString& label, const QString& text)
{
    DeveloperLogWriter writer;
    {
        std::lock_guard lock(WriterMutex());
        writer = Writer();
    }
    if (!writer) return;
    try {
        writer(label, text);
    } catch (...) {
        // The developer log must never disturb the code that reports to it.
    }
}

} // namespace

DeveloperLogWriter ZetDeveloperLogWriter(DeveloperLogWriter writer)
{
    std::lock_guard lock(WriterMutex());
    std::swap(Writer(), writer);
    return writer;
}

bool DeveloperLogActive()
{
    std::lock_guard lock(WriterMutex());
    return static_cast<bool>(Writer());
}

void DeveloperLogError(const QString& text)
{
    Send(QString(), text);
}

void DeveloperLogLine(const QString& label, const QString& text)
{
    Send(label, text);
}

void DeveloperLogException(const QString& label, const std::exception& error)
{
    if (const auto* stw = dynamic_cast<const StwError*>(&error))
        Send(label, stw->Message());
    else
        Send(label, QString::fromLocal8Bit(error.what()));
}
