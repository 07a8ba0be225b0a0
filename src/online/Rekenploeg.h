#pragma once
// Threads that take shares of a task beside the calling one, kept from one
// task to the next (a streamed batch hashes each block it writes, a replay of
// the journal checks the CRCs of each window it reads; a thread started per
// block costs more than the work of a small one).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

class Rekenploeg
{
public:
    // Up to helpers threads; fewer when the system gives none.
    explicit Rekenploeg(std::size_t helpers)
    {
        for (std::size_t i = 0; i < helpers; ++i) {
            try {
                m_draden.emplace_back([this, i] { Werk(i + 1); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~Rekenploeg()
    {
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            m_stop = true;
        }
        m_taakKlaar.notify_all();
        for (std::thread& d : m_draden)
            d.join();
    }
    Rekenploeg(const Rekenploeg&) = delete;
    Rekenploeg& operator=(const Rekenploeg&) = delete;

    std::size_t Delen() const { return m_draden.size() + 1; }

    // taak(deel) for each part 0 .. Delen() - 1, part 0 on this thread;
    // returns when every part is done.
    void Voer(const std::function<void(std::size_t deel)>& taak)
    {
        {
            const std::lock_guard<std::mutex> slot(m_mutex);
            m_taak = &taak;
            m_bezig = m_draden.size();
            ++m_ronde;
        }
        m_taakKlaar.notify_all();
        taak(0);
        std::unique_lock<std::mutex> slot(m_mutex);
        m_delenKlaar.wait(slot, [this] { return m_bezig == 0; });
        m_taak = nullptr;
    }

private:
    void Werk(std::size_t deel)
    {
        std::uint64_t gezien = 0;
        std::unique_lock<std::mutex> slot(m_mutex);
        for (;;) {
            m_taakKlaar.wait(slot, [&] { return m_stop || m_ronde != gezien; });
            if (m_stop) return;
            gezien = m_ronde;
            const std::function<void(std::size_t)>* taak = m_taak;
            slot.unlock();
            (*taak)(deel);
            slot.lock();
            if (--m_bezig == 0) m_delenKlaar.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_taakKlaar;
    std::condition_variable m_delenKlaar;
    const std::function<void(std::size_t)>* m_taak = nullptr;
    std::size_t m_bezig = 0;
    std::uint64_t m_ronde = 0;
    bool m_stop = false;
    std::vector<std::thread> m_draden;
};
