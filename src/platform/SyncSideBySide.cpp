#include "platform/SyncSideBySide.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <linux/aio_abi.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's context of asynchronous syncs of a thread, made once and kept
// while the thread lives: giving one up waits for the system to let go of it,
// which costs more than the syncs it served.
constexpr unsigned kContextRoom = 64;
struct SyncContext
{
    aio_context_t id = 0;
    bool made = false;
    bool refused = false;
    ~SyncContext()
    {
        if (made) ::syscall(SYS_io_destroy, id);
    }
    bool Get()
    {
        if (!made && !refused) {
            made = ::syscall(SYS_io_setup, kContextRoom, &id) == 0;
            refused = !made;
        }
        return made;
    }
};
thread_local SyncContext t_context;

} // namespace

bool SyncData(int fd)
{
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void SyncSideBySide(const std::vector<int>& fds, std::vector<char>& ok)
{
    // All at once through the kernel's asynchronous syncs (one call hands the
    // disk every file, one wait takes them back), without threads of our
    // own that a busy machine would be slow to run; one that cannot be handed
    // over is synced here, and so is every one when the calls are missing.
    const std::size_t n = fds.size();
    ok.assign(n, 0);
    if (n == 0) return;
    if (n == 1 || n > kContextRoom || !t_context.Get()) {
        for (std::size_t i = 0; i < n; ++i)
            ok[i] = SyncData(fds[i]) ? 1 : 0;
        return;
    }
    std::vector<iocb> blocks(n);
    std::vector<iocb*> pointers(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::memset(&blocks[i], 0, sizeof(iocb));
        blocks[i].aio_fildes = static_cast<std::uint32_t>(fds[i]);
        blocks[i].aio_lio_opcode = IOCB_CMD_FDSYNC;
        blocks[i].aio_data = i;
        pointers[i] = &blocks[i];
    }
    std::size_t handed = 0, waiting = 0;
    while (handed < n) {
        const long k = ::syscall(SYS_io_submit, t_context.id, static_cast<long>(n - handed), pointers.data() + handed);
        if (k > 0) {
            handed += static_cast<std::size_t>(k);
            waiting += static_cast<std::size_t>(k);
        } else if (k < 0 && errno == EINTR) {
            continue;
        } else {
            // This one is refused (a descriptor that cannot be synced that way):
            // synced here, the rest handed over after it.
            ok[handed] = SyncData(fds[handed]) ? 1 : 0;
            ++handed;
        }
    }
    std::vector<io_event> events(n);
    std::vector<char> answered(n, 0);
    while (waiting > 0) {
        const long got = ::syscall(SYS_io_getevents, t_context.id, 1L, static_cast<long>(waiting), events.data(), nullptr);
        if (got < 0) {
            if (errno == EINTR) continue;
            break; // cannot be waited for: synced again below
        }
        for (long e = 0; e < got; ++e) {
            const io_event& event = events[static_cast<std::size_t>(e)];
            ok[event.data] = event.res == 0 ? 1 : 0;
            answered[event.data] = 1;
        }
        waiting -= static_cast<std::size_t>(got);
    }
    if (waiting > 0) {
        // A context that may still answer for these syncs serves no later group.
        ::syscall(SYS_io_destroy, t_context.id);
        t_context.made = false;
        t_context.refused = true;
    }
    // What went unanswered (the wait failed) is synced here.
    for (std::size_t i = 0; i < n; ++i)
        if (!answered[i] && !ok[i]) ok[i] = SyncData(fds[i]) ? 1 : 0;
}
