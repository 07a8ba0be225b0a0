#pragma once
// The program's tag executor for report benchmarks, noting when the run pass
// executes its first and its last tag.

#include "reports/SjabExecutor.h"

#include <chrono>

class TimedExecutor : public SjabExecutor
{
public:
    using Clock = std::chrono::steady_clock;
    TimedExecutor(const Stamboom* tree, Clock::time_point& first, Clock::time_point& last)
        : SjabExecutor(tree), m_first(first), m_last(last)
    {
    }
    int ExecuteTag(Sjab& sjab, const Call& call) override
    {
        const auto now = Clock::now();
        if (!m_started) {
            m_first = now;
            m_started = true;
        }
        const int result = SjabExecutor::ExecuteTag(sjab, call);
        m_last = Clock::now();
        return result;
    }

private:
    Clock::time_point& m_first;
    Clock::time_point& m_last;
    bool m_started = false;
};
