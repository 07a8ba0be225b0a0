#pragma once
// The file-system changes of a test's child process, counted, so that a test can
// kill the child at each change in turn (SIGKILL) and look at what it left.
//
// Every call that changes a file on disk passes here (a write only when it goes
// to a regular file). Disarmed they only pass
// the call on; armed in the child they count it, and the chosen one kills the
// process before it reaches the system. The definitions replace the C library's
// for the whole test binary: include this header in one source file of a binary
// (the other files reach the counters through support/FileSystemStepsState.h).

#include "support/FileSystemStepsState.h"

#include <atomic>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

std::atomic<bool>& stepsArmed = filesystem_steps::armed;
std::atomic<std::int64_t>& stepsTaken = filesystem_steps::taken;
std::int64_t& killAtStep = filesystem_steps::killAt; // 0: never

void Step()
{
    if (!stepsArmed.load()) return;
    if (++stepsTaken == killAtStep) ::kill(::getpid(), SIGKILL);
}

} // namespace

extern "C" {
ssize_t write(int fd, const void* data, size_t count)
{
    // Only a write to a file is a change on disk: writes to pipes, sockets and
    // the event loop's wake-up handles come and go with timing and change no file.
    struct stat st;
    if (stepsArmed.load() && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) Step();
    return ::syscall(SYS_write, fd, data, count);
}
ssize_t copy_file_range(int fromFd, off64_t* fromOffset, int toFd, off64_t* toOffset, size_t count,
                        unsigned int flags)
{
    Step();
    return ::syscall(SYS_copy_file_range, fromFd, fromOffset, toFd, toOffset, count, flags);
}
int ftruncate(int fd, off_t length) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}
int fsync(int fd)
{
    Step();
    if (filesystem_steps::skipSync) return 0;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
int syncfs(int fd) noexcept
{
    if (filesystem_steps::skipSync) return 0;
    return static_cast<int>(::syscall(SYS_syncfs, fd));
}
int rename(const char* from, const char* to) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}
int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0));
}
int unlinkat(int folder, const char* path, int flags) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_unlinkat, folder, path, flags));
}
int mkdirat(int folder, const char* path, mode_t mode) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_mkdirat, folder, path, mode));
}
int unlink(const char* path) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}
int link(const char* from, const char* to) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
int chmod(const char* path, mode_t mode) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_fchmodat, AT_FDCWD, path, mode));
}
int fchmod(int fd, mode_t mode) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}
int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_setxattr, path, name, value, size, flags));
}
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}
int removexattr(const char* path, const char* name) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_removexattr, path, name));
}
int fremovexattr(int fd, const char* name) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_fremovexattr, fd, name));
}
}
