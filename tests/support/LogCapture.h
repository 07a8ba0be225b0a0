#pragma once
// Collects the log lines written while it lives (from any thread).

#include <QString>
#include <QStringList>

#include <mutex>

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList Lines() const;
    // Whether some line contains the text.
    bool Contains(const QString& text) const;
    // How many lines contain the text.
    int Count(const QString& text) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    int m_handle = 0;
};
