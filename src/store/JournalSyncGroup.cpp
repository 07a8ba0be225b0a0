/*
 * Groups on a thread form a stack linked through m_outer: the constructor pushes, Finish pops, and
 * Add collects descriptors in between, which Finish syncs together before telling each callback
 * its own result.
 */
#include "store/JournalSyncGroup.h"

#include "platform/Descriptor.h"
#include "platform/SyncSideBySide.h"

#include <utility>

namespace {

thread_local JournalSyncGroup* t_current = nullptr;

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
        // Room is made before done is moved, so a failed allocation leaves it callable for the
        // fallback.
        m_pending.reserve(m_pending.size() + 1);
    } catch (...) {
        // No room to remember it: synced now.
        const StwFd journal(fd);
        done(SyncData(journal.Get()));
        return;
    }
    m_pending.push_back({fd, std::move(done)});
}

bool JournalSyncGroup::Finish()
{
    if (m_finished) return true;
    m_finished = true;
    // Popped before the callbacks run, so Current called inside one gives the outer group.
    if (t_current == this) t_current = m_outer;
    std::vector<Pending> pending = std::move(m_pending);
    std::vector<int> fds;
    fds.reserve(pending.size());
    for (const Pending& p : pending) fds.push_back(p.fd);
    std::vector<char> ok;
    SyncSideBySide(fds, ok);
    bool all = true;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // The descriptor is closed before done hears the result.
        StwFd(pending[i].fd).Reset();
        pending[i].done(ok[i] != 0);
        all = all && ok[i] != 0;
    }
    return all;
}
