#pragma once
// Advice to the system on how a file, or a map of it, is going to be read.

#include <cstddef>
#include <cstdint>

// The map at begin (where the map starts, bytes long) is read in no order: a
// page fault reads the one page from the disk, not the pages around it as for
// a file read from front to back. False when the system did not take the
// advice; the map then works as it did, only reads more at a fault.
bool AdviseRandomAccess(void* begin, std::size_t bytes);

// The first bytes of the open file fd are going to be read once from front
// to back: the system may read further ahead than usual. Only advice: nothing
// changes when it is not taken.
void AdviseSequentialRead(int fd, std::uint64_t bytes);
