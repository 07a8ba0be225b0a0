#include "platform/SystemError.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

struct ErrorCase
{
    int system;
    std::uint32_t windows;
};

// The numbers users see in messages and log lines; each is the documented
// Windows error of the same meaning.
constexpr ErrorCase kCases[] = {
    {0, 0},      {ENOENT, 2},         {ENOTDIR, 3},     {EACCES, 5},   {EPERM, 5},       {EROFS, 19},
    {EBUSY, 32}, {EEXIST, 80},        {EINVAL, 87},     {ENOSPC, 112}, {ENOTEMPTY, 145}, {EILSEQ, 1113},
    {EIO, 1117}, {ENAMETOOLONG, 206}, {ECONNRESET, 31}, {ECHILD, 31},
};

TEST(SystemErrorTest, MapsSystemCodesToWindowsNumbers)
{
    for (const ErrorCase& c : kCases)
        EXPECT_EQ(WindowsErrorOf(c.system), c.windows) << "errno " << c.system;
}

TEST(SystemErrorTest, LastErrorReadsTheThreadsErrorCode)
{
    errno = EACCES;
    EXPECT_EQ(LastWindowsError(), 5u);
    errno = ENOSPC;
    EXPECT_EQ(LastWindowsError(), 112u);
}

} // namespace
