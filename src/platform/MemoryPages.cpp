/*
 * Wraps mmap and madvise, and adds one routine that inspects pages before dropping them. Each map
 * call has its own unmap call, which needs the same length again because nothing here records it.
 * LetGoOfFilePages reads the kernel's pagemap in batches and drops runs of pages that still mirror
 * the file.
 */
#include "platform/MemoryPages.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

void AdviseHugePages(void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(1) << 21;
    if (!block) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Start is rounded up and end down, so memory beside the block is not advised: 4 MiB starting
    // at 3 MiB gives 4 to 6 MiB, and a block without a whole large page gives no call.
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
    // With n of 0 mmap fails, so this throws as well.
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
    // A private map needs the descriptor open for reading only, although its pages are writable.
    void* at = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    return at == MAP_FAILED ? nullptr : at;
}

void UnmapFileBytes(void* at, std::size_t length)
{
    if (at) ::munmap(at, length);
}

bool LetGoOfFilePages(void* at, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    const long grootte = ::sysconf(_SC_PAGESIZE);
    if (!at || bytes == 0 || grootte <= 0) return false;
    const auto pagina = static_cast<std::uintptr_t>(grootte);
    const auto van = reinterpret_cast<std::uintptr_t>(at);
    // With 4096-byte pages, 10000 bytes at 5000 give 8192 to 12288: the pages at either edge are
    // shared with other bytes and stay.
    const std::uintptr_t begin = (van + pagina - 1) / pagina * pagina;
    const std::uintptr_t eind = (van + bytes) / pagina * pagina;
    if (eind <= begin) return true;
    // The system's word on each page: present (bit 63), swapped (62), a page
    // of a file (61) and not one a write copied.
    int fd;
    do {
        fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    constexpr std::size_t kPerKeer = 4096;
    std::uint64_t woorden[kPerKeer];
    std::uintptr_t reeks = 0; // where the pages to let go begin; 0 for none
    const auto laatGaan = [&reeks](std::uintptr_t tot) {
        if (reeks != 0) (void)::madvise(reinterpret_cast<void*>(reeks), tot - reeks, MADV_DONTNEED);
        reeks = 0;
    };
    bool gelezen = true;
    std::uintptr_t a = begin;
    while (a < eind) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uintptr_t>(kPerKeer, (eind - a) / pagina));
        // The pagemap holds one 8-byte word for each virtual page, so the page number times 8 is
        // the offset.
        const ssize_t r = ::pread(fd, woorden, n * sizeof(std::uint64_t), static_cast<off_t>(a / pagina * 8));
        if (r != static_cast<ssize_t>(n * sizeof(std::uint64_t))) {
            gelezen = false;
            break;
        }
        for (std::size_t i = 0; i < n; ++i, a += pagina) {
            const bool aanwezig = (woorden[i] >> 63) & 1u;
            const bool geruild = (woorden[i] >> 62) & 1u;
            const bool vanBestand = (woorden[i] >> 61) & 1u;
            // A page not there yet is let go too: that changes nothing.
            if (aanwezig ? vanBestand : !geruild) {
                // Only the first page of a run sets its start, so neighbours go in one madvise
                // call.
                if (reeks == 0) reeks = a;
            } else {
                // A copied or swapped page ends the run before it, as MADV_DONTNEED would discard
                // the write.
                laatGaan(a);
            }
        }
    }
    // Runs cross batches, so the last one is dropped here; after a failed read, a still stands at
    // the first unexamined page, which keeps that page out.
    laatGaan(a);
    ::close(fd);
    return gelezen;
#else
    (void)at;
    (void)bytes;
    return false;
#endif
}
