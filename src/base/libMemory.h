#pragma once
// Pooled memory for small blocks, the growable arrays built on it, the
// index-based quicksort of the sorted stores and the binary search over arrays
// of fixed-size elements.
//
// Every block carries a header of two 32-bit words in front of the address
// handed out, so a block from MemNew is resized only here and returned only with
// MemFree. Requests up to 503 bytes are served from per-size-class free lists
// (16 to 512 bytes) that are never returned to the heap. All functions are safe
// to call from several threads at once.

#include <cstddef>
#include <cstdint>

// Size class of a request: the number of significant binary digits of n + 8.
int MemSizeClass(std::int32_t n);
// Bytes usable in a block handed out by MemNew (its block size less the header).
std::int32_t MemCapacity(const void* block);
// Total size of a block including its header, as kept in the header.
std::uint32_t MemBlockSize(const void* block);

// n usable bytes, or null for n <= 0 or when the heap is exhausted. Not cleared.
void* MemNew(std::int32_t n);
// As MemNew, with all n bytes set to the fill byte.
void* MemNewFilled(std::int32_t n, std::uint8_t fill);
// Returns the block to its free list or the heap; always gives null so that a
// caller can write p = MemFree(p).
std::nullptr_t MemFree(void* block);
// Overlap-safe copy; does nothing when n is 0 or a pointer is null.
void MemCopy(const void* source, void* destination, std::int32_t n);
void MemFill(void* destination, std::int32_t n, std::uint8_t value);

// Asks the system to back the 2 MiB-aligned part of a large block (a text or
// table of hundreds of megabytes) with 2 MiB pages, so that its first writes
// take 512 times fewer page faults. Advice only: does nothing for blocks under
// 4 MiB or where the system has no such pages.
void AdviseLargePages(void* block, std::size_t bytes);

// Grows the block so that it holds at least newSize bytes, never shrinks. New
// bytes are zero. On failure the old block stays. oldSize is not consulted.
bool MemResize(void*& block, std::int32_t oldSize, std::int32_t newSize);
// Grows the block so that it holds at least newSize bytes, never shrinks,
// keeping its first usedSize bytes; the bytes past them are not cleared. A
// block above the pooled sizes is grown by the heap itself, which moves a
// large block by remapping its pages instead of copying them (and touches no
// memory a copy would). On failure the old block stays.
bool MemGrow(void*& block, std::int32_t usedSize, std::int32_t newSize);
// Removes bytes from..to-1 of a block whose first usedSize bytes are in use.
// Removing everything frees the block and nulls the reference. 1 done, 0 refused.
int MemDelete(void*& block, std::int32_t from, std::int32_t to, std::int32_t usedSize);

int ArrayDelete(void*& block, std::int32_t index, std::int32_t count, std::int32_t elementSize);
// Opens a gap of one element at index; the caller writes the element and counts it.
bool ArrayInsert(void*& block, std::int32_t index, std::int32_t count, std::int32_t elementSize);
// Makes room for count + 1 elements.
bool ArrayReserve(void*& block, std::int32_t count, std::int32_t elementSize);

// Called once as the program ends. Pooled blocks stay with the process.
void MemTerminate();

// Typed forms, so that owners of a T* need no casts.
template <class T> bool MemResize(T*& block, std::int32_t oldSize, std::int32_t newSize)
{
    void* p = block;
    const bool ok = MemResize(p, oldSize, newSize);
    block = static_cast<T*>(p);
    return ok;
}
template <class T> bool MemGrow(T*& block, std::int32_t usedSize, std::int32_t newSize)
{
    void* p = block;
    const bool ok = MemGrow(p, usedSize, newSize);
    block = static_cast<T*>(p);
    return ok;
}
template <class T> int MemDelete(T*& block, std::int32_t from, std::int32_t to, std::int32_t usedSize)
{
    void* p = block;
    const int r = MemDelete(p, from, to, usedSize);
    block = static_cast<T*>(p);
    return r;
}
template <class T>
int ArrayDelete(T*& block, std::int32_t index, std::int32_t count, std::int32_t elementSize)
{
    void* p = block;
    const int r = ArrayDelete(p, index, count, elementSize);
    block = static_cast<T*>(p);
    return r;
}
template <class T>
bool ArrayInsert(T*& block, std::int32_t index, std::int32_t count, std::int32_t elementSize)
{
    void* p = block;
    const bool ok = ArrayInsert(p, index, count, elementSize);
    block = static_cast<T*>(p);
    return ok;
}
template <class T> bool ArrayReserve(T*& block, std::int32_t count, std::int32_t elementSize)
{
    void* p = block;
    const bool ok = ArrayReserve(p, count, elementSize);
    block = static_cast<T*>(p);
    return ok;
}

// Negative when element i orders before element j, 0 when equal, positive after.
using QuickSortCompare = std::int16_t (*)(void* context, std::int32_t i, std::int32_t j, void* extra);
// Exchanges the elements at positions i and j.
using QuickSortSwap = void (*)(void* context, std::int32_t i, std::int32_t j, void* extra);

// Sorts positions first..end-1. Not stable; elements that compare equal are
// never swapped. Keeps no state outside the call, so sorts may run on several
// threads at once and a callback may start another sort.
void QuickSort(std::int32_t first, std::int32_t end, QuickSortCompare compare, void* compareContext,
               QuickSortSwap swap, void* swapContext, void* extra);

// Negative when the key orders before the element, 0 when equal, positive after.
using BinarySearchCompare = std::int16_t (*)(void* context, const void* key, const void* element);

// On a hit: true, position of the first element equal to the key. On a miss:
// false, the position at which the key must be inserted to keep the order.
bool BinarySearch(const void* key, std::int32_t& position, const void* base, std::int32_t elementSize,
                  std::int32_t count, BinarySearchCompare compare, void* context);
// As BinarySearch, searching from the position passed in.
bool BinarySearchFrom(const void* key, std::int32_t& position, const void* base, std::int32_t elementSize,
                      std::int32_t count, BinarySearchCompare compare, void* context);
