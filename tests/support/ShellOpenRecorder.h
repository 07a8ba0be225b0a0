#pragma once
// Takes the place of the desktop opener while it lives: records what the program
// asks to open, opens nothing, and answers with the given result.

#include "platform/ShellOpen.h"

#include <QStringList>

#include <mutex>

class ShellOpenRecorder
{
public:
    explicit ShellOpenRecorder(bool answer = true);
    ~ShellOpenRecorder();
    ShellOpenRecorder(const ShellOpenRecorder&) = delete;
    ShellOpenRecorder& operator=(const ShellOpenRecorder&) = delete;

    QStringList Calls() const;
    void SetAnswer(bool answer);

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
    bool m_answer;
    ShellOpenHook m_previous;
};
