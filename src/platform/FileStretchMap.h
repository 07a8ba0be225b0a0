#pragma once
// A private map of a stretch of a file: readable and writable, a write copies
// its page into memory of the process and the file never sees it. The pages no
// write copied are the file's own (out of the page cache): a file cut short
// behind the map faults at its missing pages, so only a file that no writer of
// the program changes in place may be mapped this way. The map holds an open
// file of its own, without the locks of the descriptor it was made through.

#include <cstddef>
#include <cstdint>

class FileStretchMap
{
public:
    FileStretchMap() = default;
    ~FileStretchMap();
    FileStretchMap(FileStretchMap&& other) noexcept;
    FileStretchMap& operator=(FileStretchMap&& other) noexcept;
    FileStretchMap(const FileStretchMap&) = delete;
    FileStretchMap& operator=(const FileStretchMap&) = delete;

    // Maps bytes bytes from offset of the file open at descriptor (the map
    // itself starts at the page that holds offset). Empty when bytes is 0, the
    // system refuses, or the file is shorter than offset + bytes when mapped.
    static FileStretchMap Map(int descriptor, std::uint64_t offset, std::size_t bytes);

    explicit operator bool() const { return m_map != nullptr; }
    // The byte at offset of the file; null when empty.
    unsigned char* Data() const { return m_map ? static_cast<unsigned char*>(m_map) + m_voor : nullptr; }
    std::size_t Size() const { return m_map ? m_lengte - m_voor : 0; }

    // Lets go of the whole pages within [van, van + bytes) of Data(): the
    // process keeps no memory for them, and a page no write copied is read
    // again from the file (as a rule still in the system's cache) when it is
    // next used. A page a write copied would lose the write: only for a
    // stretch in which nothing was written. Nothing when the system does not
    // take it.
    void LaatVrij(std::size_t van, std::size_t bytes) const;

private:
    void Vrij() noexcept;

    void* m_map = nullptr;
    std::size_t m_lengte = 0; // of the whole map
    std::size_t m_voor = 0;   // bytes of the first page before offset
};
