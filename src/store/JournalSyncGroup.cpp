#include "store/JournalSyncGroup.h"

#include <cerrno>
#include <exception>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

thread_local JournalSyncGroup* t_current = nullptr;

bool SyncData(int fd)
{
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

JournalSyncGroup::JournalSyncGroup() : m_outer(t_current)
{
    t_current = this;
}

JournalSyncGroup::~JournalSyncGroup()
{
    (void)Finish();
}

JournalSyncGroup* JournalSyncGroup::Current()
{
    return t_current;
}

void JournalSyncGroup::Add(int fd, std::function<void(bool)> done)
{
    try {
        m_pending.reserve(m_pending.size() + 1);
    } catch (...) {
        // No room to remember it: synced now.
        const bool ok = SyncData(fd);
        ::close(fd);
        done(ok);
        return;
    }
    m_pending.push_back({fd, std::move(done)});
}

bool JournalSyncGroup::Finish()
{
    if (m_finished) return true;
    m_finished = true;
    if (t_current == this) t_current = m_outer;
    std::vector<Pending> pending = std::move(m_pending);
    std::vector<char> ok(pending.size(), 0);
    // The first on this thread, the others each on a thread of their own, so
    // that the disk has them all at once; one that cannot get a thread is
    // synced here afterwards.
    std::vector<std::thread> threads;
    std::vector<std::size_t> here;
    for (std::size_t i = 1; i < pending.size(); ++i) {
        try {
            threads.emplace_back([&pending, &ok, i] { ok[i] = SyncData(pending[i].fd) ? 1 : 0; });
        } catch (const std::exception&) {
            here.push_back(i);
        }
    }
    if (!pending.empty()) ok[0] = SyncData(pending[0].fd) ? 1 : 0;
    for (const std::size_t i : here)
        ok[i] = SyncData(pending[i].fd) ? 1 : 0;
    for (std::thread& t : threads)
        t.join();
    bool all = true;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        ::close(pending[i].fd);
        pending[i].done(ok[i] != 0);
        all = all && ok[i] != 0;
    }
    return all;
}
