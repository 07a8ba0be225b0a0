#include "base/libMemory.h"

#include "base/DeveloperLog.h"
#include "platform/MemoryPages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#if defined(__linux__)
#endif

namespace {

struct BlockHeader
{
    std::uint32_t size; // whole block, header included
    std::uint32_t free; // non-zero while the block lies in a free list
};
static_assert(sizeof(BlockHeader) == 8);

constexpr int kHeader = 8;
constexpr int kLargestPooledClass = 9;
constexpr int kLargestPowerClass = 20;

// A free list per pooled class, last freed first reused. The lists are stacks
// beside the blocks rather than links inside them: a pointer does not fit the
// 32-bit header word, and a reused block keeps its whole old content.
struct Pools
{
    std::mutex mutex;
    std::array<std::vector<BlockHeader*>, kLargestPooledClass + 1> lists;
};

Pools& ThePools()
{
    // Never destroyed: blocks may be freed by static destructors and workers
    // after main has returned.
    static auto* pools = new Pools;
    return *pools;
}

BlockHeader* HeaderOf(const void* block)
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(const_cast<void*>(block)) - kHeader);
}

void* PayloadOf(BlockHeader* header)
{
    return reinterpret_cast<char*>(header) + kHeader;
}

bool FitsInt32(std::int64_t v)
{
    return v >= 0 && v <= std::numeric_limits<std::int32_t>::max();
}

// The size a growing array's block is made when it is full: half again its
// capacity, at least what is needed. Blocks up to 1 MiB come in powers of two
// anyway; above that a block is as large as asked, so growing one by exactly
// the element needed would copy the whole array on every insertion.
std::int32_t GrownSize(std::int32_t capacity, std::int32_t needed)
{
    const std::int64_t half = std::int64_t{capacity} + capacity / 2;
    const std::int64_t wanted = std::max<std::int64_t>(needed, half);
    return FitsInt32(wanted) ? static_cast<std::int32_t>(wanted) : needed;
}

} // namespace

int MemSizeClass(std::int32_t n)
{
    return std::bit_width(static_cast<std::uint64_t>(n) + kHeader);
}

std::uint32_t MemBlockSize(const void* block)
{
    return block ? HeaderOf(block)->size : 0;
}

std::int32_t MemCapacity(const void* block)
{
    return block ? static_cast<std::int32_t>(HeaderOf(block)->size - kHeader) : 0;
}

namespace {

// The whole size of the heap block MemNew takes for n bytes of class k.
std::uint32_t HeapBlockSize(std::int32_t n, int k)
{
    return k <= kLargestPowerClass
               ? (std::uint32_t{1} << k)
               : (std::uint32_t{1} << kLargestPowerClass) + static_cast<std::uint32_t>(n) + kHeader;
}

} // namespace

void* MemNew(std::int32_t n)
{
    if (n <= 0) return nullptr;
    const int k = MemSizeClass(n);
    if (k <= kLargestPooledClass) {
        Pools& pools = ThePools();
        std::lock_guard lock(pools.mutex);
        auto& list = pools.lists[static_cast<size_t>(k)];
        if (!list.empty()) {
            BlockHeader* header = list.back();
            list.pop_back();
            header->free = 0;
            return PayloadOf(header);
        }
    }
    const std::uint32_t size = HeapBlockSize(n, k);
    auto* header = static_cast<BlockHeader*>(std::malloc(size));
    if (!header) {
        DeveloperLogError(QStringLiteral("libMemory::MemNew te weinig geheugen"));
        return nullptr;
    }
    header->size = size;
    header->free = 0;
    return PayloadOf(header);
}

void* MemNewFilled(std::int32_t n, std::uint8_t fill)
{
    void* block = MemNew(n);
    if (block) std::memset(block, fill, static_cast<size_t>(n));
    return block;
}

std::nullptr_t MemFree(void* block)
{
    if (!block) return nullptr;
    BlockHeader* header = HeaderOf(block);
    const int k = std::bit_width(header->size) - 1;
    if (k <= kLargestPooledClass) {
        Pools& pools = ThePools();
        std::lock_guard lock(pools.mutex);
        // A second free of the same block would hand it out twice later.
        if (header->free) return nullptr;
        header->free = 1;
        pools.lists[static_cast<size_t>(k)].push_back(header);
        return nullptr;
    }
    std::free(header);
    return nullptr;
}

void MemCopy(const void* source, void* destination, std::int32_t n)
{
    if (n > 0 && source && destination) std::memmove(destination, source, static_cast<size_t>(n));
}

void MemFill(void* destination, std::int32_t n, std::uint8_t value)
{
    if (n > 0 && destination) std::memset(destination, value, static_cast<size_t>(n));
}

bool MemResize(void*& block, std::int32_t /*oldSize*/, std::int32_t newSize)
{
    if (newSize <= 0) return false;
    if (!block) {
        block = MemNewFilled(newSize, 0);
        return block != nullptr;
    }
    const std::int32_t capacity = MemCapacity(block);
    if (capacity >= newSize) return true;
    // Only the bytes past the old block are cleared: the rest is copied over
    // at once, and clearing a large block first would write it twice.
    void* grown = MemNew(newSize);
    if (!grown) return false;
    MemCopy(block, grown, capacity);
    MemFill(static_cast<char*>(grown) + capacity, newSize - capacity, 0);
    MemFree(block);
    block = grown;
    return true;
}

bool MemGrow(void*& block, std::int32_t usedSize, std::int32_t newSize)
{
    if (newSize <= 0 || usedSize < 0) return false;
    if (!block) {
        block = MemNew(newSize);
        return block != nullptr;
    }
    const std::int32_t capacity = MemCapacity(block);
    if (capacity >= newSize) return true;
    BlockHeader* header = HeaderOf(block);
    const int k = MemSizeClass(newSize);
    if (std::bit_width(header->size) - 1 > kLargestPooledClass && k > kLargestPooledClass) {
        // Both the old and the new block are heap blocks of their own.
        const std::uint32_t size = HeapBlockSize(newSize, k);
        auto* grown = static_cast<BlockHeader*>(std::realloc(header, size));
        if (!grown) {
            DeveloperLogError(QStringLiteral("libMemory::MemGrow te weinig geheugen"));
            return false;
        }
        grown->size = size;
        grown->free = 0;
        block = PayloadOf(grown);
        return true;
    }
    void* grown = MemNew(newSize);
    if (!grown) return false;
    MemCopy(block, grown, std::min(usedSize, capacity));
    MemFree(block);
    block = grown;
    return true;
}

int MemDelete(void*& block, std::int32_t from, std::int32_t to, std::int32_t usedSize)
{
    if (!block || from < 0 || from >= usedSize || to < 0 || to > usedSize || to < from || usedSize <= 0)
        return 0;
    if (from == 0 && to == usedSize) {
        block = MemFree(block);
        return 1;
    }
    auto* bytes = static_cast<char*>(block);
    MemCopy(bytes + to, bytes + from, usedSize - to);
    return 1;
}

int ArrayDelete(void*& block, std::int32_t index, std::int32_t count, std::int32_t elementSize)
{
    const std::int64_t from = std::int64_t{index} * elementSize;
    const std::int64_t to = (std::int64_t{index} + 1) * elementSize;
    const std::int64_t used = std::int64_t{count} * elementSize;
    if (!FitsInt32(from) || !FitsInt32(to) || !FitsInt32(used)) return 0;
    return MemDelete(block, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to),
                     static_cast<std::int32_t>(used));
}

bool ArrayInsert(void*& block, std::int32_t index, std::int32_t count, std::int32_t elementSize)
{
    if (index < 0 || count < 0 || index > count || elementSize < 1) return false;
    if (!block) {
        block = MemNewFilled(elementSize, 0);
        return block != nullptr;
    }
    const std::int64_t needed64 = std::int64_t{elementSize} * (std::int64_t{count} + 1);
    if (!FitsInt32(needed64)) return false;
    const auto needed = static_cast<std::int32_t>(needed64);
    const std::int32_t before = index * elementSize;
    const std::int32_t after = (count - index) * elementSize;
    if (MemCapacity(block) < needed) {
        void* grown = MemNewFilled(GrownSize(MemCapacity(block), needed), 0);
        if (!grown) return false;
        auto* target = static_cast<char*>(grown);
        const auto* source = static_cast<const char*>(block);
        MemCopy(source, target, before);
        MemCopy(source + before, target + before + elementSize, after);
        MemFree(block);
        block = grown;
        return true;
    }
    auto* bytes = static_cast<char*>(block);
    MemCopy(bytes + before, bytes + before + elementSize, after);
    return true;
}

bool ArrayReserve(void*& block, std::int32_t count, std::int32_t elementSize)
{
    if (elementSize < 1 || count < 0) return false;
    if (!block) {
        block = MemNewFilled(elementSize, 0);
        return block != nullptr;
    }
    const std::int64_t needed = std::int64_t{elementSize} * (std::int64_t{count} + 1);
    if (!FitsInt32(needed)) return false;
    if (MemCapacity(block) < needed) {
        void* grown = MemNewFilled(GrownSize(MemCapacity(block), static_cast<std::int32_t>(needed)), 0);
        if (!grown) return false;
        MemCopy(block, grown, count * elementSize);
        MemFree(block);
        block = grown;
    }
    return true;
}

void MemTerminate() {}

namespace {

struct SortCall
{
    QuickSortCompare compare;
    void* compareContext;
    QuickSortSwap swap;
    void* swapContext;
    void* extra;

    std::int16_t Compare(std::int32_t i, std::int32_t j) const
    {
        return compare(compareContext, i, j, extra);
    }
    void Swap(std::int32_t i, std::int32_t j) const { swap(swapContext, i, j, extra); }
};

// One partition around the element that stood in the middle when the range
// began; the pivot's position is followed through the swaps, so compare is
// never called with a position against itself. Gives the two remaining ranges
// lo..j and i..hi.
void Partition(const SortCall& s, std::int32_t lo, std::int32_t hi, std::int32_t& iOut, std::int32_t& jOut)
{
    std::int32_t mid = lo + (hi - lo) / 2;
    std::int32_t i = lo;
    std::int32_t j = hi;
    do {
        while (i <= hi && i != mid && s.Compare(i, mid) < 0)
            ++i;
        while (j >= 0 && j != mid && s.Compare(j, mid) > 0)
            --j;
        if (i > j) break;
        if (i != j && s.Compare(i, j) != 0) {
            s.Swap(i, j);
            if (mid == j)
                mid = i;
            else if (mid == i)
                mid = j;
        }
        ++i;
        --j;
    } while (i <= j);
    iOut = i;
    jOut = j;
}

// Heapsort of lo..hi through the same callbacks, for the ranges on which the
// middle pivot keeps splitting off single elements (organ-pipe and similar
// inputs would otherwise take quadratic time).
void HeapSortRange(const SortCall& s, std::int32_t lo, std::int32_t hi)
{
    const std::int64_t n = std::int64_t{hi} - lo + 1;
    auto at = [lo](std::int64_t k) { return static_cast<std::int32_t>(lo + k); };
    auto siftDown = [&](std::int64_t root, std::int64_t size) {
        for (;;) {
            std::int64_t child = 2 * root + 1;
            if (child >= size) return;
            if (child + 1 < size && s.Compare(at(child), at(child + 1)) < 0) ++child;
            if (s.Compare(at(root), at(child)) >= 0) return;
            s.Swap(at(root), at(child));
            root = child;
        }
    };
    for (std::int64_t start = n / 2 - 1; start >= 0; --start)
        siftDown(start, n);
    for (std::int64_t last = n - 1; last > 0; --last) {
        // Equal elements are never swapped, here as in the partition.
        if (s.Compare(at(0), at(last)) != 0) s.Swap(at(0), at(last));
        siftDown(0, last);
    }
}

} // namespace

void QuickSort(std::int32_t first, std::int32_t end, QuickSortCompare compare, void* compareContext,
               QuickSortSwap swap, void* swapContext, void* extra)
{
    if (end <= 1 || first >= end - 1) return;
    const SortCall s{compare, compareContext, swap, swapContext, extra};
    // The smaller side is sorted by recursion and the larger one by this loop,
    // so the depth stays below log2(count) whatever the input. A range that
    // needs more partitions than a balanced split would is finished by
    // heapsort, which bounds the time as well.
    const int depthLimit = 2 * std::bit_width(static_cast<std::uint32_t>(end - first)) + 4;
    auto sortRange = [&s](auto& self, std::int32_t lo, std::int32_t hi, int depth) -> void {
        while (lo < hi) {
            if (depth-- <= 0) {
                HeapSortRange(s, lo, hi);
                return;
            }
            std::int32_t i = 0;
            std::int32_t j = 0;
            Partition(s, lo, hi, i, j);
            const std::int64_t leftSize = std::int64_t{j} - lo;
            const std::int64_t rightSize = std::int64_t{hi} - i;
            if (leftSize <= rightSize) {
                if (lo < j) self(self, lo, j, depth);
                lo = i;
            } else {
                if (i < hi) self(self, i, hi, depth);
                hi = j;
            }
        }
    };
    sortRange(sortRange, first, end - 1, depthLimit);
}

bool BinarySearchFrom(const void* key, std::int32_t& position, const void* base, std::int32_t elementSize,
                      std::int32_t count, BinarySearchCompare compare, void* context)
{
    if (position > count) {
        position = count;
        return false;
    }
    if (!base) {
        position = 0;
        return false;
    }
    const auto* bytes = static_cast<const char*>(base);
    auto element = [&](std::int32_t index) { return bytes + std::int64_t{index} * elementSize; };
    std::int32_t lo = position;
    std::int32_t hi = count - 1;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        position = mid;
        const std::int16_t r = compare(context, key, element(mid));
        if (r == 0) {
            while (position > 0 && compare(context, key, element(position - 1)) == 0)
                --position;
            return true;
        }
        if (r < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    position = lo;
    return false;
}

bool BinarySearch(const void* key, std::int32_t& position, const void* base, std::int32_t elementSize,
                  std::int32_t count, BinarySearchCompare compare, void* context)
{
    position = 0;
    return BinarySearchFrom(key, position, base, elementSize, count, compare, context);
}

void AdviseLargePages(void* block, std::size_t bytes)
{
    // Only blocks of two large pages or more: a smaller one has no whole
    // large page to gain once aligned.
    constexpr std::size_t kLarge = std::size_t(1) << 21;
    if (!block || bytes < 2 * kLarge) return;
    AdviseHugePages(block, bytes);
}
