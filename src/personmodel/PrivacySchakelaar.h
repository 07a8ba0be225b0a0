#pragma once
// Switches the calling thread's publication privacy filter for the length of a
// block and puts back what it was when the block ends, also when an exception
// passes: the earlier switch, or no entry for a thread that had none.

#include "base/nsStirwen.h"
#include "platform/StwThread.h"

#include <cstdint>

class PrivacySchakelaar
{
public:
    explicit PrivacySchakelaar(bool aan)
        : m_thread(CurrentThreadId()), m_hadEntry(nsStirwen::HasPrivacyEntry(m_thread)),
          m_vorig(nsStirwen::PrivacyPerThread(m_thread))
    {
        nsStirwen::SetPrivacyPerThread(m_thread, aan);
    }
    ~PrivacySchakelaar()
    {
        if (m_hadEntry)
            nsStirwen::SetPrivacyPerThread(m_thread, m_vorig);
        else
            nsStirwen::RemovePrivacyEntry(m_thread);
    }
    PrivacySchakelaar(const PrivacySchakelaar&) = delete;
    PrivacySchakelaar& operator=(const PrivacySchakelaar&) = delete;

private:
    std::uint32_t m_thread;
    bool m_hadEntry;
    bool m_vorig;
};
