/*
 * Checks that StwFd owns one descriptor: it closes it at the end of its scope, hands it on by a
 * move and gives it up on Release. Each test keeps the raw number and asks the kernel about it
 * afterwards.
 */
#include "platform/Descriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

bool IsOpenInProcess(int fd)
{
    // F_GETFD only reads the descriptor's flags, so the question changes nothing and fails for a
    // number that is not open.
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

} // namespace

TEST(StwFdTest, ClosesWhatItHoldsWhenItGoes)
{
    int raw = -1;
    {
        StwFd fd(OpenNull());
        raw = fd.Get();
        EXPECT_TRUE(fd.IsOpen());
        EXPECT_TRUE(IsOpenInProcess(raw));
    }
    EXPECT_FALSE(IsOpenInProcess(raw));
}

TEST(StwFdTest, MovingHandsTheDescriptorOnAndClosesItOnce)
{
    StwFd eerste(OpenNull());
    const int raw = eerste.Get();
    StwFd tweede(std::move(eerste));
    EXPECT_FALSE(eerste.IsOpen());
    EXPECT_EQ(tweede.Get(), raw);

    StwFd derde(OpenNull());
    const int ander = derde.Get();
    // Assigning over an open StwFd has to close what it held, or ander would leak.
    derde = std::move(tweede);
    EXPECT_EQ(derde.Get(), raw);
    EXPECT_FALSE(IsOpenInProcess(ander));
    EXPECT_TRUE(IsOpenInProcess(raw));
    derde.Reset();
    EXPECT_FALSE(derde.IsOpen());
    EXPECT_FALSE(IsOpenInProcess(raw));
}

TEST(StwFdTest, ReleaseLeavesTheDescriptorOpen)
{
    int raw = -1;
    {
        StwFd fd(OpenNull());
        raw = fd.Release();
        EXPECT_FALSE(fd.IsOpen());
    }
    EXPECT_TRUE(IsOpenInProcess(raw));
    ::close(raw);
}
