#pragma once
// The file-system changes of a test's child process, counted, so that a test can
// kill the child at each change in turn (SIGKILL) and look at what it left.
//
// Every call that changes a file on disk passes here. Disarmed they only pass
// the call on; armed in the child they count it, and the chosen one kills the
// process before it reaches the system. The definitions replace the C library's
// for the whole test binary: include this header in one source file of a binary.
// Other sources of the same binary that arm the counting define
// STW_FILE_SYSTEM_STEPS_COUNTERS_ONLY before including it: they share the
// counters and leave the calls to that one source.

#include <atomic>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace file_system_steps {

inline std::atomic<bool> stepsArmed{false};
inline std::atomic<std::int64_t> stepsTaken{0};
inline std::int64_t killAtStep = 0; // 0: never

inline void Step()
{
    if (!stepsArmed.load()) return;
    if (++stepsTaken == killAtStep) ::kill(::getpid(), SIGKILL);
}

} // namespace file_system_steps

using file_system_steps::killAtStep;
using file_system_steps::stepsArmed;
using file_system_steps::stepsTaken;

#ifndef STW_FILE_SYSTEM_STEPS_COUNTERS_ONLY
namespace {
using file_system_steps::Step;
} // namespace

extern "C" {
ssize_t write(int fd, const void* data, size_t count)
{
    Step();
    return ::syscall(SYS_write, fd, data, count);
}
int ftruncate(int fd, off_t length) noexcept
{
    Step();
    return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}
int fsync(int fd)
{
    Step();
    return static_cast<int>(::syscall(SYS_fsync, fd));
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
#endif
