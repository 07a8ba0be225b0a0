/*
 * Builds, finds and checks the program's version block. MakeBlock lays out both the running
 * program's block and blocks for other numbers, so the two cannot differ in form. Reading goes the
 * other way: ReadVersionMarker supplies a file's bytes, FindVersionMarker looks for the magic,
 * IsValidBlock turns down false hits and NumbersOf takes out the fields.
 */
#include "platform/VersionMarker.h"

#include <QFile>

#include <array>
#include <cstring>

namespace {

using Block = std::array<unsigned char, VersionMarkerSize>;

// The multiplication is meant to wrap at 32 bits, which unsigned arithmetic guarantees.
constexpr std::uint32_t Fnv1a(const unsigned char* bytes, int n)
{
    std::uint32_t hash = 2166136261u;
    for (int k = 0; k < n; ++k) {
        hash ^= bytes[k];
        hash *= 16777619u;
    }
    return hash;
}

// Written byte by byte, so the layout does not depend on the machine's byte order: 0x0102 is
// stored as 02 01. Bits above the lowest 16 are dropped.
constexpr void PutU16(Block& b, int at, unsigned v)
{
    b[static_cast<size_t>(at)] = static_cast<unsigned char>(v & 0xFF);
    b[static_cast<size_t>(at) + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

constexpr Block MakeBlock(unsigned major, unsigned minor, unsigned release, unsigned build)
{
    Block b{};
    constexpr char magic[16] = {'S', 't', 'i', 'r', 'w', 'e', 'n',    'V',
                                'e', 'r', 's', 'i', 'o', 'n', '\x1A', '\x01'};
    for (int k = 0; k < 16; ++k)
        b[static_cast<size_t>(k)] = static_cast<unsigned char>(magic[k]);
    PutU16(b, 16, major);
    PutU16(b, 18, minor);
    PutU16(b, 20, release);
    PutU16(b, 22, build);
    PutU16(b, 24, 1);
    PutU16(b, 26, 0);
    // Taken only once bytes 0 to 27 are final; a field changed after this would make the block
    // invalid.
    const std::uint32_t hash = Fnv1a(b.data(), 28);
    // Low half first makes the two halves one little-endian number: 0x11223344 is stored as 44 33
    // 22 11.
    PutU16(b, 28, hash & 0xFFFF);
    PutU16(b, 30, hash >> 16);
    return b;
}

// PutU16 would cut a larger number off silently, storing 65536 as 0.
static_assert(STIRWEN_VERSION_MAJOR <= 0xFFFF && STIRWEN_VERSION_MINOR <= 0xFFFF &&
              STIRWEN_VERSION_RC <= 0xFFFF && STIRWEN_VERSION_BUILD <= 0xFFFF);

// Kept in the executable even though only this file reads it, so that readers
// of the file find it.
[[gnu::used]] const Block kRunningBlock =
    MakeBlock(STIRWEN_VERSION_MAJOR, STIRWEN_VERSION_MINOR, STIRWEN_VERSION_RC, STIRWEN_VERSION_BUILD);

unsigned U16(const unsigned char* p, int at)
{
    return static_cast<unsigned>(p[at]) | (static_cast<unsigned>(p[at + 1]) << 8);
}

// Needs 32 readable bytes at p; FindVersionMarker checks that before the call.
bool IsValidBlock(const unsigned char* p)
{
    if (std::memcmp(p, kRunningBlock.data(), 16) != 0 || U16(p, 24) != 1) return false;
    const std::uint32_t hash = U16(p, 28) | (static_cast<std::uint32_t>(U16(p, 30)) << 16);
    return hash == Fnv1a(p, 28);
}

VersionMarkerNumbers NumbersOf(const unsigned char* p)
{
    return {static_cast<std::uint16_t>(U16(p, 16)), static_cast<std::uint16_t>(U16(p, 18)),
            static_cast<std::uint16_t>(U16(p, 20)), static_cast<std::uint16_t>(U16(p, 22))};
}

} // namespace

VersionMarkerNumbers RunningProgramVersion()
{
    // Read through the block itself, so that it stays referenced and linked in.
    const auto* volatile block = kRunningBlock.data();
    return NumbersOf(block);
}

QByteArray RunningVersionMarkerBlock()
{
    return QByteArray(reinterpret_cast<const char*>(kRunningBlock.data()), VersionMarkerSize);
}

QByteArray MakeVersionMarkerBlock(const VersionMarkerNumbers& n)
{
    const Block b = MakeBlock(n.major, n.minor, n.release, n.build);
    return QByteArray(reinterpret_cast<const char*>(b.data()), VersionMarkerSize);
}

std::optional<VersionMarkerNumbers> FindVersionMarker(QByteArrayView bytes)
{
    // The needle comes from the block itself: a second literal copy of the
    // magic in the program would be one more stray hit to pass over.
    const QByteArrayView magic(reinterpret_cast<const char*>(kRunningBlock.data()), 16);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf(magic, from);
        // A hit too near the end also ends the search, as later hits lie nearer still: in 100
        // bytes a block can start at 68 at the latest.
        if (at < 0 || at + VersionMarkerSize > bytes.size()) return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        if (IsValidBlock(p)) return NumbersOf(p);
        // One byte on, not a whole block: a real block may begin inside the 32 bytes just turned
        // down.
        from = at + 1;
    }
}

std::optional<VersionMarkerNumbers> ReadVersionMarker(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    if (size < VersionMarkerSize) return std::nullopt;
    if (uchar* mapped = file.map(0, size)) {
        auto found = FindVersionMarker(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
        // The numbers were copied out of the mapping, so it can go before they are returned.
        file.unmap(mapped);
        return found;
    }
    // Files that cannot be mapped are read in overlapping chunks.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray chunk = carry + file.read(kChunk);
        // Nothing new was read; after a read error atEnd may stay false, and the loop would not
        // end.
        if (chunk.size() == carry.size()) break;
        if (auto found = FindVersionMarker(chunk)) return found;
        // A block cut by the chunk's end has at most 31 bytes in it, so carrying those over makes
        // it whole in the next chunk.
        carry = chunk.right(VersionMarkerSize - 1);
    }
    return std::nullopt;
}
