#include "platform/MapAdvice.h"

#include <sys/mman.h>

bool AdviseRandomAccess(void* begin, std::size_t bytes)
{
    if (!begin || bytes == 0) return false;
    return ::madvise(begin, bytes, MADV_RANDOM) == 0;
}
