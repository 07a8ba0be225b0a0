#include "platform/Descriptor.h"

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
    if (m_fd >= 0 && m_fd != fd) ::close(m_fd);
    m_fd = fd;
}
