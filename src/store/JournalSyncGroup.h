#pragma once
// The journal syncs of one edit that changes several index files, taken
// together at its end. While a group lives on a thread, an index journal
// change made on that thread is written as ever but not synced at once: its
// journal is synced by Finish, side by side with the others, so the edit
// waits about as long as for one sync instead of one after the other. An
// edit answers true only after Finish did, so whatever answered true is on
// the disk, as with single syncs. A journal that cannot be synced gives up
// its index's journal (the next change of that index rewrites it whole from
// memory, which holds the change) and makes Finish answer false.
// Groups nest: an inner group syncs only what was written while it lived.

#include <functional>
#include <vector>

class JournalSyncGroup
{
public:
    JournalSyncGroup();
    // Finishes when Finish was not called (a refusal on the way out).
    ~JournalSyncGroup();
    JournalSyncGroup(const JournalSyncGroup&) = delete;
    JournalSyncGroup& operator=(const JournalSyncGroup&) = delete;

    // Syncs every journal written on this thread since the group began; false
    // when one of them could not be synced. Later changes sync at once again.
    bool Finish();

    // The group of this thread, or null. For the index files.
    static JournalSyncGroup* Current();
    // Takes a journal to sync: fd is a descriptor of its own (closed by the
    // group), done is told whether the sync went well, on the thread that
    // finishes.
    void Add(int fd, std::function<void(bool)> done);

private:
    struct Pending
    {
        int fd;
        std::function<void(bool)> done;
    };
    std::vector<Pending> m_pending;
    JournalSyncGroup* m_outer = nullptr;
    bool m_finished = false;
};
