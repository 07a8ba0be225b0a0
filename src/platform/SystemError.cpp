#include "platform/SystemError.h"

#include <cerrno>

std::uint32_t WindowsErrorOf(int systemError)
{
    struct Pair
    {
        int system;
        std::uint32_t windows;
    };
    static constexpr Pair kMap[] = {
        {ENOENT, 2},         // ERROR_FILE_NOT_FOUND
        {ENOTDIR, 3},        // ERROR_PATH_NOT_FOUND
        {EMFILE, 4},         // ERROR_TOO_MANY_OPEN_FILES
        {ENFILE, 4},         //
        {EACCES, 5},         // ERROR_ACCESS_DENIED
        {EPERM, 5},          //
        {EISDIR, 5},         // Windows refuses to open a folder as a file this way
        {EBADF, 6},          // ERROR_INVALID_HANDLE
        {ENOMEM, 8},         // ERROR_NOT_ENOUGH_MEMORY
        {EROFS, 19},         // ERROR_WRITE_PROTECT
        {EXDEV, 17},         // ERROR_NOT_SAME_DEVICE
        {EBUSY, 32},         // ERROR_SHARING_VIOLATION
        {EWOULDBLOCK, 33},   // ERROR_LOCK_VIOLATION
        {ENOTSUP, 50},       // ERROR_NOT_SUPPORTED
        {EEXIST, 80},        // ERROR_FILE_EXISTS
        {EINVAL, 87},        // ERROR_INVALID_PARAMETER
        {ENOSPC, 112},       // ERROR_DISK_FULL
        {EDQUOT, 112},       //
        {ENOTEMPTY, 145},    // ERROR_DIR_NOT_EMPTY
        {ENAMETOOLONG, 206}, // ERROR_FILENAME_EXCED_RANGE
        {EILSEQ, 1113},      // ERROR_NO_UNICODE_TRANSLATION
        {EIO, 1117},         // ERROR_IO_DEVICE
    };
    if (systemError == 0) return 0;
    for (const Pair& pair : kMap)
        if (pair.system == systemError) return pair.windows;
    return 31; // ERROR_GEN_FAILURE
}

std::uint32_t LastWindowsError()
{
    return WindowsErrorOf(errno);
}
