/*
 * Closes owned descriptors: destruction and move assignment both go through Reset, while
 * CloseOnOwnThread releases the number first and closes it itself.
 */
#include "platform/Descriptor.h"

#include <system_error>
#include <thread>

#include <unistd.h>

StwFd::~StwFd()
{
    Reset();
}

StwFd& StwFd::operator=(StwFd&& ander) noexcept
{
    if (this != &ander) Reset(ander.Release());
    return *this;
}

void StwFd::Reset(int fd)
{
    // Resetting to the number already held keeps it open.
    if (m_fd >= 0 && m_fd != fd) ::close(m_fd);
    m_fd = fd;
}

void CloseOnOwnThread(StwFd fd)
{
    const int f = fd.Release();
    if (f < 0) return;
    try {
        std::thread([f] { ::close(f); }).detach();
    } catch (const std::system_error&) {
        ::close(f);
    }
}
