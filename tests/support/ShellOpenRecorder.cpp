/*
 * Installs a hook that logs under a mutex and keeps the one it displaced; the destructor puts that
 * back, so nested recorders must end in reverse order.
 */
#include "support/ShellOpenRecorder.h"

ShellOpenRecorder::ShellOpenRecorder(bool answer) : m_answer(answer)
{
    m_previous = ZetShellOpenHook([this](const QString& pathOrUrl) {
        std::lock_guard lock(m_mutex);
        m_calls.append(pathOrUrl);
        return m_answer;
    });
}

ShellOpenRecorder::~ShellOpenRecorder()
{
    ZetShellOpenHook(std::move(m_previous));
}

QStringList ShellOpenRecorder::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void ShellOpenRecorder::SetAnswer(bool answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = answer;
}
