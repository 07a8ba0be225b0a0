/*
 * Hands pages from the report's side to one writing thread through a queue bounded in bytes. Place
 * waits on m_room until its page fits, Run writes the pages from the front with the lock released,
 * and Settle waits on the same condition for an empty queue and an idle writer.
 */
#include "reports/PagePlacer.h"

#include <utility>

PagePlacer::PagePlacer(std::int64_t maxBytes) : m_maxBytes(maxBytes), m_thread([this] { Run(); }) {}

PagePlacer::~PagePlacer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    m_thread.join();
}

void PagePlacer::Place(StwFolderWriter& folder, const QString& name, QByteArray data)
{
    const std::int64_t size = data.size();
    {
        std::unique_lock lock(m_mutex);
        // With nothing queued a page goes in whatever its size, so one larger than m_maxBytes does
        // not wait for ever.
        m_room.wait(lock, [&] { return m_pages.empty() || m_waitingBytes + size <= m_maxBytes; });
        m_waitingBytes += size;
        m_pages.push_back(Page{&folder, name, std::move(data)});
    }
    m_work.notify_one();
}

void PagePlacer::Settle()
{
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_pages.empty() && !m_busy; });
}

bool PagePlacer::Failed() const
{
    std::lock_guard lock(m_mutex);
    return m_failure.has_value();
}

std::optional<PagePlacer::Failure> PagePlacer::FirstFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void PagePlacer::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_stop || !m_pages.empty(); });
        if (m_pages.empty()) return; // stopped with nothing left
        Page page = std::move(m_pages.front());
        m_pages.pop_front();
        m_busy = true;
        const bool skip = m_failure.has_value();
        lock.unlock();
        int error = 0;
        const StwFolderWriter::Result result =
            skip ? StwFolderWriter::Result::Written : page.folder->Create(page.name, page.data, &error);
        lock.lock();
        if (result != StwFolderWriter::Result::Written && !m_failure)
            m_failure = Failure{page.folder->Folder() + page.name, result, error};
        // A page's bytes count until it is written, not just until it leaves the queue, so the
        // bound covers the page in hand too.
        m_waitingBytes -= page.data.size();
        m_busy = false;
        m_room.notify_all();
    }
}
