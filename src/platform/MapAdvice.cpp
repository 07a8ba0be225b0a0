/*
 * Passes two read-pattern hints to the kernel: madvise for a mapped range, posix_fadvise for an
 * open descriptor.
 */
#include "platform/MapAdvice.h"

#include <fcntl.h>
#include <sys/mman.h>

bool AdviseRandomAccess(void* begin, std::size_t bytes)
{
    if (!begin || bytes == 0) return false;
    return ::madvise(begin, bytes, MADV_RANDOM) == 0;
}

void AdviseSequentialRead(int fd, std::uint64_t bytes)
{
    if (fd < 0) return;
    (void)::posix_fadvise(fd, 0, static_cast<off_t>(bytes), POSIX_FADV_SEQUENTIAL);
}
