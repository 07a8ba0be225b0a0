#include "platform/FileStretchMap.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

FileStretchMap::~FileStretchMap()
{
    Vrij();
}

FileStretchMap::FileStretchMap(FileStretchMap&& other) noexcept
    : m_map(std::exchange(other.m_map, nullptr)), m_lengte(std::exchange(other.m_lengte, 0)),
      m_voor(std::exchange(other.m_voor, 0))
{
}

FileStretchMap& FileStretchMap::operator=(FileStretchMap&& other) noexcept
{
    if (this != &other) {
        Vrij();
        m_map = std::exchange(other.m_map, nullptr);
        m_lengte = std::exchange(other.m_lengte, 0);
        m_voor = std::exchange(other.m_voor, 0);
    }
    return *this;
}

void FileStretchMap::Vrij() noexcept
{
    if (m_map) ::munmap(m_map, m_lengte);
    m_map = nullptr;
    m_lengte = 0;
    m_voor = 0;
}

void FileStretchMap::LaatVrij(std::size_t van, std::size_t bytes) const
{
    const long pagina = ::sysconf(_SC_PAGESIZE);
    if (!m_map || pagina <= 0 || van >= Size()) return;
    const auto p = static_cast<std::size_t>(pagina);
    bytes = std::min(bytes, Size() - van);
    // Only the pages wholly inside: those at the ends hold bytes outside it.
    const std::size_t begin = (m_voor + van + p - 1) / p * p;
    const std::size_t eind = (m_voor + van + bytes) / p * p;
    if (eind <= begin) return;
    (void)::madvise(static_cast<char*>(m_map) + begin, eind - begin, MADV_DONTNEED);
}

FileStretchMap FileStretchMap::Map(int descriptor, std::uint64_t offset, std::size_t bytes)
{
    FileStretchMap uit;
    const long pagina = ::sysconf(_SC_PAGESIZE);
    if (descriptor < 0 || bytes == 0 || pagina <= 0) return uit;
    const auto p = static_cast<std::uint64_t>(pagina);
    const std::uint64_t begin = offset / p * p;
    const std::uint64_t voor = offset - begin;
    if (bytes > std::numeric_limits<std::size_t>::max() - voor ||
        offset > std::uint64_t(std::numeric_limits<off_t>::max()) - bytes)
        return uit;
    const std::size_t lengte = static_cast<std::size_t>(voor) + bytes;
    // The map holds the open file it was made from for as long as it lives,
    // and with it every lock on that open file: a stream's read lock would keep
    // the file "in use" (a save refuses to replace a container in use). So
    // the map is made from an open file of its own, opened anew through the
    // descriptor (the same file, whatever its name now names), and none when
    // that cannot be had.
    struct stat gegeven = {};
    if (::fstat(descriptor, &gegeven) != 0 || !S_ISREG(gegeven.st_mode)) return uit;
    char eigen[40];
    std::snprintf(eigen, sizeof eigen, "/proc/self/fd/%d", descriptor);
    int fd;
    do {
        fd = ::open(eigen, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return uit;
    struct stat st = {};
    void* at = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_dev == gegeven.st_dev && st.st_ino == gegeven.st_ino)
        at = ::mmap(nullptr, lengte, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, static_cast<off_t>(begin));
    // A file already shorter than the stretch would fault at once at its end:
    // no map for it (the caller reads it the ordinary way, which reports it).
    const bool heel =
        at != MAP_FAILED && ::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) >= offset + bytes;
    ::close(fd);
    if (at == MAP_FAILED) return uit;
    uit.m_map = at;
    uit.m_lengte = lengte;
    uit.m_voor = static_cast<std::size_t>(voor);
    if (!heel) uit.Vrij();
    return uit;
}
