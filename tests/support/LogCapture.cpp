/*
 * Registers a log observer for its own lifetime and gathers the lines under a mutex, which the
 * readers take as well.
 */
#include "support/LogCapture.h"

#include "platform/LogHook.h"

LogCapture::LogCapture()
{
    m_handle = AddLogObserver([this](const QString& line) {
        std::lock_guard lock(m_mutex);
        m_lines.append(line);
    });
}

LogCapture::~LogCapture()
{
    // The observer captures this, so it has to go before the members it writes to.
    RemoveLogObserver(m_handle);
}

QStringList LogCapture::Lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool LogCapture::Contains(const QString& text) const
{
    // Takes no lock here: Count locks m_mutex, which is not recursive.
    return Count(text) > 0;
}

int LogCapture::Count(const QString& text) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const QString& line : m_lines)
        if (line.contains(text)) ++count;
    return count;
}

void LogCapture::Clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}
