#include "platform/MemoryPages.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

void AdviseHugePages(void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(1) << 21;
    if (!block) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (start + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

std::uint8_t* MapZeroedBytes(std::size_t n)
{
#if defined(__linux__)
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
#else
    void* p = std::calloc(n, 1);
    if (!p) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
#endif
}

void UnmapZeroedBytes(std::uint8_t* p, std::size_t n)
{
    if (!p) return;
#if defined(__linux__)
    ::munmap(p, n);
#else
    (void)n;
    std::free(p);
#endif
}

void* MapFileCopyOnWrite(int fd, std::size_t length)
{
    if (fd < 0 || length == 0) return nullptr;
    void* at = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    return at == MAP_FAILED ? nullptr : at;
}

void UnmapFileBytes(void* at, std::size_t length)
{
    if (at) ::munmap(at, length);
}
