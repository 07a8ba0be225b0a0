#pragma once
// Memory taken straight from the system, and advice about its pages.

#include <cstddef>
#include <cstdint>

// Asks for large (2 MiB) pages over the aligned part of [block, block + bytes);
// does nothing where the system has no such advice.
void AdviseHugePages(void* block, std::size_t bytes);

// n zeroed bytes that take memory only where they are touched (the heap may
// hand back used memory, which calloc must clear whole). Throws std::bad_alloc.
std::uint8_t* MapZeroedBytes(std::size_t n);
// Gives back what MapZeroedBytes(n) gave; null is allowed.
void UnmapZeroedBytes(std::uint8_t* p, std::size_t n);

// A private map of the first length bytes of the open file fd, readable and
// writable: a write copies its page, and the file never sees it. Null when the
// file cannot be mapped. The map outlives the descriptor.
void* MapFileCopyOnWrite(int fd, std::size_t length);
// Gives back what MapFileCopyOnWrite(fd, length) gave; null is allowed.
void UnmapFileBytes(void* at, std::size_t length);
// Lets go of the pages wholly inside [at, at + bytes) of a private map of a
// file that hold the file's bytes (no write copied them): the process keeps no
// memory for them, and they are read again from the file (as a rule still in
// the system's cache) when next used. A page a write copied keeps the write.
// Only while no other thread writes into the stretch. False when the system
// could not tell the pages apart (then some or none were let go).
bool LetGoOfFilePages(void* at, std::size_t bytes);
