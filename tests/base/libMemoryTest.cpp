/*
 * Exercises a block allocator and the routines built on it: copying, resizing, inserting into and
 * deleting from raw arrays, plus an index-based sort and a binary search. The allocator tests rest
 * on a block keeping 8 of its bytes for itself, and on freed small blocks coming back with their
 * old content, so several tests dirty a block first and then look for leftovers. Resizing,
 * inserting and deleting take the caller's pointer by reference and may allocate, move or free the
 * block, hence the pointer comparisons around calls. The sort reaches its data through compare and
 * swap callbacks, which the tests also use to count its work. The standard library serves as the
 * reference for sorted order, search positions and array content.
 */
#include "base/libMemory.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <random>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// ---------------------------------------------------------------- size classes

struct SizeCase
{
    // Bytes asked for. The class is the bit width of this number plus 8: 23 gives 31 and class 5,
    // while 24 gives 32 and class 6.
    std::int32_t request;
    int sizeClass;
    // Whole block, including the 8 bytes the caller cannot use. It is two to the power of the
    // class up to a request of 1048568, and 1048576 plus the request plus 8 from there on; both
    // rules give 2097152 at that request.
    std::uint32_t blockSize;
};

class MemSizeClassTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(MemSizeClassTest, BlockSizeAndCapacityFollowTheClass)
{
    const SizeCase c = GetParam();
    EXPECT_EQ(MemSizeClass(c.request), c.sizeClass);
    void* p = MemNew(c.request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemBlockSize(p), c.blockSize);
    EXPECT_EQ(MemCapacity(p), static_cast<std::int32_t>(c.blockSize - 8));
    EXPECT_GE(MemCapacity(p), c.request);
    // The whole capacity is ours to write.
    std::memset(p, 0xA5, static_cast<size_t>(MemCapacity(p)));
    // MemFree returns null, so a caller can release a block and clear its pointer in one
    // assignment.
    EXPECT_EQ(MemFree(p), nullptr);
}

// Neighbouring requests sit on both sides of a class boundary, such as 7 and 8 or 503 and 504. The
// last two rows are past the power-of-two sizes: 1048569 gives 1048576 + 1048569 + 8 = 2097153.
INSTANTIATE_TEST_SUITE_P(Boundaries, MemSizeClassTest,
                         ::testing::Values(SizeCase{1, 4, 16}, SizeCase{7, 4, 16}, SizeCase{8, 5, 32},
                                           SizeCase{23, 5, 32}, SizeCase{24, 6, 64}, SizeCase{55, 6, 64},
                                           SizeCase{56, 7, 128}, SizeCase{503, 9, 512},
                                           SizeCase{504, 10, 1024}, SizeCase{1048567, 20, 1048576},
                                           SizeCase{1048568, 21, 2097152}, SizeCase{1048569, 21, 2097153},
                                           SizeCase{3000000, 22, 1048576 + 3000000 + 8}));

TEST(MemNew, ZeroOrNegativeRequestGivesNull)
{
    EXPECT_EQ(MemNew(0), nullptr);
    EXPECT_EQ(MemNew(-5), nullptr);
    EXPECT_EQ(MemNewFilled(0, 7), nullptr);
    EXPECT_EQ(MemFree(nullptr), nullptr);
}

// Requests 8 to 23 share the 32-byte class, whose 24 usable bytes are written in full here.
// Getting them back unchanged shows that neither MemFree nor MemNew touches the content, so
// callers of MemNew must not count on zeroed memory.
TEST(MemNew, FreedPooledBlockIsNextForAnyRequestOfItsClassWithOldContent)
{
    for (std::int32_t request = 8; request <= 23; ++request) {
        auto* first = static_cast<unsigned char*>(MemNew(20));
        ASSERT_NE(first, nullptr);
        // Adding the request makes the pattern differ in each round, so bytes left from the round
        // before cannot pass for the current ones.
        for (int k = 0; k < 24; ++k)
            first[k] = static_cast<unsigned char>(k + request);
        MemFree(first);
        auto* again = static_cast<unsigned char*>(MemNew(request));
        ASSERT_EQ(again, first) << request;
        for (int k = 0; k < 24; ++k)
            EXPECT_EQ(again[k], static_cast<unsigned char>(k + request));
        MemFree(again);
    }
}

TEST(MemNew, PooledBlocksAreReusedLastFreedFirst)
{
    void* a = MemNew(40);
    void* b = MemNew(40);
    MemFree(a);
    MemFree(b);
    // 33, 40 and 50 all fall into the 64-byte class, so the differing requests draw from the same
    // pool. b was freed last and comes back first.
    EXPECT_EQ(MemNew(33), b);
    EXPECT_EQ(MemNew(50), a);
    MemFree(a);
    MemFree(b);
}

// If the second MemFree put the block into the pool again, two later requests would get the same
// address and overwrite each other. The first request must still get the block, so the repeated
// free may not lose it either.
TEST(MemNew, DoubleFreeDoesNotHandTheBlockOutTwice)
{
    void* a = MemNew(100);
    MemFree(a);
    MemFree(a);
    void* first = MemNew(100);
    void* second = MemNew(100);
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
    MemFree(first);
    MemFree(second);
}

TEST(MemNew, FilledBlockHoldsTheFillByte)
{
    // Leaves a reused block full of 0x11, so the later check proves that MemNewFilled wrote the
    // bytes rather than finding fresh memory that happened to match.
    void* old = MemNew(200);
    std::memset(old, 0x11, 200);
    MemFree(old);
    auto* p = static_cast<unsigned char*>(MemNewFilled(200, 0x5C));
    ASSERT_EQ(static_cast<void*>(p), old);
    EXPECT_TRUE(std::all_of(p, p + 200, [](unsigned char c) { return c == 0x5C; }));
    MemFree(p);
}

// Each thread fills its blocks with its own byte, t + 1, and checks that byte before freeing. A
// block handed to two threads at once would show the other thread's value and raise the shared
// fault counter.
TEST(MemNew, ThreadsNeverShareABlock)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults] {
            struct Held
            {
                unsigned char* p;
                std::int32_t n;
            };
            std::vector<Held> held;
            // Seeding with the thread number gives each thread its own sequence of sizes and
            // victims, the same in every run.
            std::mt19937 rng(static_cast<unsigned>(t));
            auto intact = [t](const Held& h) {
                return std::all_of(h.p, h.p + h.n, [t](unsigned char c) { return c == t + 1; });
            };
            for (int round = 0; round < kRounds; ++round) {
                // Sizes run from 1 to 500, so the blocks span the classes from 16 to 512 bytes.
                const auto n = static_cast<std::int32_t>(1 + rng() % 500);
                auto* p = static_cast<unsigned char*>(MemNew(n));
                std::memset(p, t + 1, static_cast<size_t>(n));
                held.push_back({p, n});
                // Holding up to 16 blocks and freeing a random one mixes the order of release, so
                // blocks live for many rounds while other threads allocate.
                if (held.size() > 16) {
                    const size_t victim = rng() % held.size();
                    if (!intact(held[victim])) ++faults;
                    MemFree(held[victim].p);
                    held.erase(held.begin() + static_cast<std::ptrdiff_t>(victim));
                }
            }
            // The blocks still held at the end are checked as well; a fault in one of them would
            // otherwise go unseen.
            for (const Held& h : held) {
                if (!intact(h)) ++faults;
                MemFree(h.p);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(faults.load(), 0);
}

// ------------------------------------------------------------ copy and resize

TEST(MemCopy, OverlappingRangesAreCopiedCorrectly)
{
    // The source comes first and the target second. Copying "abcde" two places up must not read
    // bytes already overwritten, which a plain forward loop would do here; the move down below
    // needs the opposite direction.
    char up[] = "abcdefgh";
    MemCopy(up, up + 2, 5);
    EXPECT_STREQ(up, "ababcdeh");
    char down[] = "abcdefgh";
    MemCopy(down + 2, down, 5);
    EXPECT_STREQ(down, "cdefgfgh");
    char untouched[] = "xyz";
    // A null source, a null target and a zero length each leave the target alone.
    MemCopy(nullptr, untouched, 3);
    MemCopy(untouched, nullptr, 3);
    MemCopy("abc", untouched, 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST(MemResize, WithinCapacityKeepsTheBlock)
{
    void* p = MemNew(8); // 24 usable bytes
    void* const before = p;
    EXPECT_TRUE(MemResize(p, 8, 20));
    EXPECT_EQ(p, before);
    EXPECT_TRUE(MemResize(p, 8, 24));
    EXPECT_EQ(p, before);
    MemFree(p);
}

// 24 bytes fill the 32-byte block, so asking for 25 forces a move into a 64-byte one. The old
// bytes must come along, and the added byte must be zero although the reused block was filled with
// 0xEE.
TEST(MemResize, BeyondCapacityMovesContentAndZeroesTheRest)
{
    // Make sure the 64-byte block that the move will get is dirty.
    auto* dirty = static_cast<unsigned char*>(MemNew(50));
    std::memset(dirty, 0xEE, 56);
    MemFree(dirty);

    auto* p = static_cast<unsigned char*>(MemNew(8));
    for (int k = 0; k < 24; ++k)
        p[k] = static_cast<unsigned char>(k + 1);
    void* v = p;
    ASSERT_TRUE(MemResize(v, 24, 25));
    auto* q = static_cast<unsigned char*>(v);
    EXPECT_NE(q, p);
    EXPECT_EQ(MemBlockSize(q), 64u);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(q[k], k + 1);
    EXPECT_EQ(q[24], 0);
    MemFree(q);
}

// A size of zero is refused rather than taken as a request to free, so the caller keeps its block
// and must still release it. A null pointer with a good size acts as a zeroed allocation.
TEST(MemResize, NullAndBadSizes)
{
    void* p = nullptr;
    EXPECT_FALSE(MemResize(p, 0, 0));
    EXPECT_FALSE(MemResize(p, 0, -1));
    EXPECT_EQ(p, nullptr);
    ASSERT_TRUE(MemResize(p, 0, 30));
    ASSERT_NE(p, nullptr);
    const auto* bytes = static_cast<unsigned char*>(p);
    EXPECT_TRUE(std::all_of(bytes, bytes + 30, [](unsigned char c) { return c == 0; }));
    void* const same = p;
    EXPECT_FALSE(MemResize(p, 30, 0));
    EXPECT_EQ(p, same);
    MemFree(p);
}

// Sizes are in bytes even for a typed pointer, hence the factor 4. Most steps stay within the
// block; moves come where the capacity runs out, for instance at the third element, which needs 12
// bytes when a 16-byte block offers 8.
TEST(MemResize, TypedPointerGrowsInPlaceOfTheOld)
{
    std::int32_t* values = nullptr;
    for (std::int32_t n = 1; n <= 300; ++n) {
        ASSERT_TRUE(MemResize(values, (n - 1) * 4, n * 4));
        values[n - 1] = n * 7;
    }
    for (std::int32_t n = 1; n <= 300; ++n)
        EXPECT_EQ(values[n - 1], n * 7);
    MemFree(values);
}

// The sizes a block grows between: from the pooled classes, through the
// power-of-two heap blocks, to the large blocks sized as asked.
struct GrowCase
{
    // Size passed to MemNew for the starting block.
    std::int32_t first;
    // Bytes that must survive the growth. It may be less than the first size, and content beyond
    // it is not checked.
    std::int32_t used;
    std::int32_t grown;
};

class MemGrowTest : public ::testing::TestWithParam<GrowCase>
{
};

TEST_P(MemGrowTest, KeepsTheUsedBytesAndGivesTheRoomOfAFreshBlock)
{
    const GrowCase c = GetParam();
    auto* p = static_cast<unsigned char*>(MemNew(c.first));
    ASSERT_NE(p, nullptr);
    // The multiplier is odd, so 256 neighbouring bytes take 256 different values and a copy
    // shifted by a few bytes is noticed.
    for (std::int32_t k = 0; k < c.used; ++k)
        p[k] = static_cast<unsigned char>(k * 31 + 7);
    void* v = p;
    ASSERT_TRUE(MemGrow(v, c.used, c.grown));
    auto* q = static_cast<unsigned char*>(v);
    // The block is one MemNew would have handed out for the new size, so the
    // pools and MemFree see it as such.
    EXPECT_EQ(MemBlockSize(q), MemBlockSize(std::unique_ptr<void, decltype(&MemFree)>(MemNew(c.grown), &MemFree).get()));
    EXPECT_GE(MemCapacity(q), c.grown);
    // Mismatches are counted and asserted once, since the range can be 3 MiB long and one
    // assertion per byte would be slow and would flood the output on a failure.
    std::int32_t wrong = 0;
    for (std::int32_t k = 0; k < c.used; ++k)
        wrong += q[k] != static_cast<unsigned char>(k * 31 + 7);
    EXPECT_EQ(wrong, 0);
    // The whole new room can be written.
    std::memset(q + c.used, 0xAB, static_cast<std::size_t>(c.grown - c.used));
    EXPECT_EQ(q[c.grown - 1], 0xAB);
    MemFree(q);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemGrowTest,
                         ::testing::Values(GrowCase{8, 8, 24 + 1},                // pooled to pooled
                                           GrowCase{100, 100, 5000},             // pooled to heap
                                           GrowCase{5000, 3000, 700'000},        // heap to heap, part used
                                           GrowCase{700'000, 700'000, 3 << 20},  // power of two to large
                                           GrowCase{3 << 20, 3 << 20, 9 << 20},  // large to larger
                                           GrowCase{3 << 20, 0, 5 << 20}));      // nothing used

TEST(MemGrow, WithinCapacityKeepsTheBlockAndNullGetsANewOne)
{
    void* p = MemNew(8); // 24 usable bytes
    void* const before = p;
    EXPECT_TRUE(MemGrow(p, 8, 24));
    EXPECT_EQ(p, before);
    MemFree(p);

    void* none = nullptr;
    ASSERT_TRUE(MemGrow(none, 0, 2 << 20));
    EXPECT_GE(MemCapacity(none), 2 << 20);
    MemFree(none);
}

// Unlike a fresh null pointer, a live block is at stake here: after a refusal the caller must
// still own the same block. A negative used size is refused even when the new size is fine.
TEST(MemGrow, BadSizesAreRefusedAndLeaveTheBlock)
{
    void* p = MemNew(40);
    void* const same = p;
    EXPECT_FALSE(MemGrow(p, 0, 0));
    EXPECT_FALSE(MemGrow(p, 0, -5));
    EXPECT_FALSE(MemGrow(p, -1, 100));
    EXPECT_EQ(p, same);
    MemFree(p);
}

TEST(MemGrow, TypedBufferGrownByDoublingHoldsEveryAppend)
{
    // As a text store's buffer grows: appended in pieces, doubled when full.
    char* buffer = nullptr;
    // Bytes written so far, which is also the amount MemGrow has to carry over.
    std::int32_t size = 0;
    for (std::int32_t n = 0; n < 40'000; ++n) {
        // Pieces are 40 to 100 bytes long and add up to 2,799,640 bytes, so the buffer passes from
        // the pooled blocks through the power-of-two ones to the large ones.
        const std::int32_t piece = 40 + n % 61;
        // The first round asks for the capacity of a null pointer and relies on the answer being
        // below 40, so that the buffer is allocated before it is written.
        if (MemCapacity(buffer) < size + piece) ASSERT_TRUE(MemGrow(buffer, size, (size + piece) * 2));
        std::memset(buffer + size, static_cast<char>(n % 251), static_cast<std::size_t>(piece));
        size += piece;
    }
    std::int32_t at = 0;
    std::int32_t wrong = 0;
    // Replays the same lengths and fill values, so no separate record of the appended text is
    // needed.
    for (std::int32_t n = 0; n < 40'000; ++n) {
        const std::int32_t piece = 40 + n % 61;
        for (std::int32_t k = 0; k < piece; ++k)
            wrong += buffer[at + k] != static_cast<char>(n % 251);
        at += piece;
    }
    EXPECT_EQ(wrong, 0);
    MemFree(buffer);
}

// --------------------------------------------------------- deleting and arrays

struct DeleteCase
{
    // The range to remove starts at from and stops before to; used is the number of bytes in use
    // before the call.
    std::int32_t from, to, used;
    int result;
    const char* after; // used bytes after the call; nullptr when the block is freed
};

class MemDeleteTest : public ::testing::TestWithParam<DeleteCase>
{
};

// The block has 24 usable bytes, so looking at 8 characters stays inside it even after bytes were
// removed. Those past the new end keep their old values, which the expected strings spell out.
TEST_P(MemDeleteTest, RemovesTheRangeOrRefuses)
{
    const DeleteCase c = GetParam();
    void* p = MemNew(8);
    std::memcpy(p, "abcdefgh", 8);
    void* const before = p;
    EXPECT_EQ(MemDelete(p, c.from, c.to, c.used), c.result);
    // Removing everything in use frees the block and nulls the pointer, so there is nothing left
    // to compare or release.
    if (!c.after) {
        EXPECT_EQ(p, nullptr);
        return;
    }
    ASSERT_EQ(p, before);
    EXPECT_EQ(std::string(static_cast<char*>(p), 8), c.after);
    MemFree(p);
}

// Removing 2 to 4 moves "efgh" down and leaves the old "gh" behind it: "abefghgh". An empty range
// such as 3 to 3 succeeds, but from must lie below used, so 8 to 8 of 8 and 0 to 0 of 0 are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Ranges, MemDeleteTest,
    ::testing::Values(DeleteCase{2, 4, 8, 1, "abefghgh"}, DeleteCase{0, 1, 8, 1, "bcdefghh"},
                      DeleteCase{7, 8, 8, 1, "abcdefgh"}, DeleteCase{3, 3, 8, 1, "abcdefgh"},
                      DeleteCase{0, 8, 8, 1, nullptr}, DeleteCase{0, 4, 4, 1, nullptr},
                      DeleteCase{-1, 2, 8, 0, "abcdefgh"}, DeleteCase{8, 8, 8, 0, "abcdefgh"},
                      DeleteCase{2, 9, 8, 0, "abcdefgh"}, DeleteCase{4, 2, 8, 0, "abcdefgh"},
                      DeleteCase{0, 0, 0, 0, "abcdefgh"}, DeleteCase{1, -1, 8, 0, "abcdefgh"}));

TEST(MemDelete, NullBlockIsRefused)
{
    void* p = nullptr;
    EXPECT_EQ(MemDelete(p, 0, 1, 1), 0);
}

// The arguments are index, element count before the call and element size. Index 1 of one element
// is out of range and must leave the array alone; deleting index 0 empties it, which frees the
// block and sets the pointer to null.
TEST(ArrayDelete, OnlyElementFreesTheBlock)
{
    std::int32_t* a = nullptr;
    ASSERT_TRUE(ArrayInsert(a, 0, 0, 4));
    a[0] = 42;
    EXPECT_EQ(ArrayDelete(a, 1, 1, 4), 0);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(ArrayDelete(a, -1, 1, 4), 0);
    EXPECT_EQ(ArrayDelete(a, 0, 1, 4), 1);
    EXPECT_EQ(a, nullptr);
}

// ArrayInsert only opens a gap, and what the gap holds depends on whether the block moved. Callers
// therefore have to store the new element themselves before reading it.
TEST(ArrayInsert, GapHoldsOldElementInPlaceAndZeroAfterAMove)
{
    std::int32_t* a = nullptr;
    ASSERT_TRUE(ArrayInsert(a, 0, 0, 4)); // 16-byte block: room for 2 elements
    a[0] = 10;
    ASSERT_TRUE(ArrayInsert(a, 0, 1, 4));
    EXPECT_EQ(a[0], 10); // in place: the gap still holds the old element
    EXPECT_EQ(a[1], 10);
    a[0] = 5;
    std::int32_t* const before = a;
    // Three elements need 12 bytes. The element at index 1 has to land at index 2 in the new
    // block, not at its old place.
    ASSERT_TRUE(ArrayInsert(a, 1, 2, 4)); // needs 12 bytes: more than 8 usable
    EXPECT_NE(a, before);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[1], 0); // moved: the gap is zero
    EXPECT_EQ(a[2], 10);
    MemFree(a);
}

TEST(ArrayInsert, LargeArrayGrowsByHalfItsSizeNotByTheOneElement)
{
    // Above a mebibyte a block is as large as asked; a full array that takes one
    // element more must get room for many more, or every later insertion copies it.
    std::int32_t* a = nullptr;
    constexpr std::int32_t kCount = 3 << 20; // 12 MiB of elements
    a = static_cast<std::int32_t*>(MemNew(kCount * 4));
    ASSERT_NE(a, nullptr);
    // The array is filled to the capacity, not just to kCount: 12582912 bytes asked for give
    // 13631488 usable ones, or 3407872 elements. Only then does the next insertion have to move
    // the block.
    std::int32_t count = MemCapacity(a) / 4;
    for (std::int32_t i = 0; i < count; ++i)
        a[i] = i;
    const std::int32_t before = MemCapacity(a);
    ASSERT_TRUE(ArrayInsert(a, count, count, 4));
    EXPECT_GE(MemCapacity(a), before + before / 2);
    a[count++] = -1;
    EXPECT_EQ(a[0], 0);
    // count already includes the appended element, so count - 2 is the last of the old ones.
    EXPECT_EQ(a[count - 2], count - 2);
    // A run of insertions at the end moves the array only a few times.
    int moves = 0;
    // The first growth gives at least 20447232 bytes and the loop ends at 26214404, so growing by
    // half needs one further move. With just the spare mebibyte of a large block it would take
    // around a dozen.
    for (int k = 0; k < 3 << 20; ++k) {
        const std::int32_t* previous = a;
        ASSERT_TRUE(ArrayInsert(a, count, count, 4));
        a[count++] = k;
        moves += a != previous;
    }
    EXPECT_LE(moves, 2);
    EXPECT_EQ(a[count - 1], (3 << 20) - 1);
    MemFree(a);
}

TEST(ArrayReserve, LargeArrayGrowsByHalfItsSize)
{
    auto* a = static_cast<std::int64_t*>(MemNew(2 << 20));
    ASSERT_NE(a, nullptr);
    // 2 MiB asked for give 3145728 usable bytes, exactly 393216 elements of 8 bytes, so there is
    // no room left and the call must grow the block.
    const std::int32_t count = MemCapacity(a) / 8;
    const std::int32_t before = MemCapacity(a);
    ASSERT_TRUE(ArrayReserve(a, count, 8));
    EXPECT_GE(MemCapacity(a), before + before / 2);
    MemFree(a);
}

// Refused are a negative index, a negative count, an index beyond the count and an element size of
// zero. None of them may allocate anything, so the pointer stays null.
TEST(ArrayInsert, BadArgumentsAreRefused)
{
    std::int32_t* a = nullptr;
    EXPECT_FALSE(ArrayInsert(a, -1, 0, 4));
    EXPECT_FALSE(ArrayInsert(a, 0, -1, 4));
    EXPECT_FALSE(ArrayInsert(a, 2, 1, 4));
    EXPECT_FALSE(ArrayInsert(a, 0, 0, 0));
    EXPECT_EQ(a, nullptr);
    ASSERT_TRUE(ArrayInsert(a, 0, 0, 4));
    EXPECT_FALSE(ArrayInsert(a, 0, 0x7fffffff, 4)); // the size would not fit
    MemFree(a);
}

// Runs the same random edits on a vector and on the raw array and compares them after each step.
// Deletions come up about one time in three, so the array grows overall but can fall back to empty
// early on.
TEST(ArrayInsert, RandomInsertsAndDeletesMatchAVector)
{
    std::mt19937 rng(7);
    std::vector<std::int32_t> model;
    std::int32_t* a = nullptr;
    for (int step = 0; step < 5000; ++step) {
        const auto count = static_cast<std::int32_t>(model.size());
        if (count > 0 && rng() % 3 == 0) {
            const auto index = static_cast<std::int32_t>(rng() % static_cast<unsigned>(count));
            ASSERT_EQ(ArrayDelete(a, index, count, 4), 1);
            model.erase(model.begin() + index);
        } else {
            // Taking the remainder by count + 1 lets the index equal the count, which covers
            // insertion at the end and into an empty array.
            const auto index = static_cast<std::int32_t>(rng() % static_cast<unsigned>(count + 1));
            ASSERT_TRUE(ArrayInsert(a, index, count, 4));
            a[index] = step;
            model.insert(model.begin() + index, step);
        }
        // Deleting the last element must have freed the block; a later insertion then starts from
        // null again.
        if (model.empty())
            ASSERT_EQ(a, nullptr);
        else
            ASSERT_TRUE(std::equal(model.begin(), model.end(), a)) << step;
    }
    MemFree(a);
}

// ArrayReserve takes the current element count and guarantees space for one more, without opening
// a gap. The caller may then write at index count, as the loop does.
TEST(ArrayReserve, MakesRoomForOneMoreElement)
{
    std::int64_t* a = nullptr;
    EXPECT_FALSE(ArrayReserve(a, 0, 0));
    EXPECT_FALSE(ArrayReserve(a, -1, 8));
    ASSERT_TRUE(ArrayReserve(a, 0, 8));
    EXPECT_GE(MemCapacity(a), 8);
    a[0] = 1;
    for (std::int32_t count = 1; count < 100; ++count) {
        ASSERT_TRUE(ArrayReserve(a, count, 8));
        ASSERT_GE(MemCapacity(a), (count + 1) * 8);
        a[count] = count + 1;
    }
    for (std::int32_t k = 0; k < 100; ++k)
        EXPECT_EQ(a[k], k + 1);
    MemFree(a);
}

// ----------------------------------------------------------------- QuickSort

struct Item
{
    std::int32_t key;
    // Index before sorting. It tells items with equal keys apart, so a lost or doubled item can be
    // found.
    std::int32_t origin;
};

struct SortProbe
{
    std::vector<Item>* items = nullptr;
    // Calls that compare an element with itself, which the sort is expected to avoid.
    std::int64_t selfCompares = 0;
    // Swaps of two elements with equal keys. A swap of an element with itself counts here too.
    std::int64_t equalSwaps = 0;
    // Compares and swaps together, when the same probe is passed as context for both callbacks.
    std::int64_t calls = 0;
};

// The sort passes only indexes. The elements arrive through extra, while context carries the
// counters, so one vector can be sorted with separate contexts for comparing and swapping.
std::int16_t CompareItems(void* context, std::int32_t i, std::int32_t j, void* extra)
{
    auto* probe = static_cast<SortProbe*>(context);
    auto& v = *static_cast<std::vector<Item>*>(extra);
    ++probe->calls;
    if (i == j) ++probe->selfCompares;
    const std::int32_t a = v[static_cast<size_t>(i)].key;
    const std::int32_t b = v[static_cast<size_t>(j)].key;
    return static_cast<std::int16_t>(a < b ? -1 : (a > b ? 1 : 0));
}

void SwapItems(void* context, std::int32_t i, std::int32_t j, void* extra)
{
    auto* probe = static_cast<SortProbe*>(context);
    auto& v = *static_cast<std::vector<Item>*>(extra);
    ++probe->calls;
    if (v[static_cast<size_t>(i)].key == v[static_cast<size_t>(j)].key) ++probe->equalSwaps;
    std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(j)]);
}

std::vector<Item> MakeItems(const std::vector<std::int32_t>& keys)
{
    std::vector<Item> items(keys.size());
    for (size_t k = 0; k < keys.size(); ++k)
        items[k] = {keys[k], static_cast<std::int32_t>(k)};
    return items;
}

// Takes the items by value and sorts its own copy. Only keys are held against std::stable_sort, so
// items with equal keys may end up in any order among themselves.
void ExpectSortedLikeStableSort(std::vector<Item> items)
{
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.key < b.key; });
    SortProbe probe;
    QuickSort(0, static_cast<std::int32_t>(items.size()), CompareItems, &probe, SwapItems, &probe, &items);
    EXPECT_EQ(probe.selfCompares, 0);
    EXPECT_EQ(probe.equalSwaps, 0);
    // n log n work on every shape: no input may make the sort quadratic.
    const auto n = static_cast<std::int64_t>(items.size());
    // For a million items the bit width is 20, which allows 168 million calls, while a quadratic
    // sort would need hundreds of billions. For two items the limit is 48.
    EXPECT_LT(probe.calls, 8 * n * (std::bit_width(static_cast<std::uint64_t>(n)) + 1));
    ASSERT_EQ(items.size(), expected.size());
    size_t keyMismatches = 0;
    for (size_t k = 0; k < items.size(); ++k)
        keyMismatches += items[k].key != expected[k].key;
    EXPECT_EQ(keyMismatches, 0u);
    // Every element is still there exactly once, still with its own key.
    std::vector<char> seen(items.size(), 0);
    size_t lost = 0;
    for (const Item& it : items) {
        // As many items are checked as there are origins, so an origin met twice also means that
        // another one is missing.
        if (seen[static_cast<size_t>(it.origin)]++) ++lost;
    }
    EXPECT_EQ(lost, 0u);
}

enum class Shape
{
    Random,
    AllEqual,
    Sorted,
    Reversed,
    OrganPipe,
    FewKeys
};

// The seed is fixed, so a shape and a length give the same keys each time.
std::vector<std::int32_t> MakeKeys(Shape shape, std::int32_t n)
{
    std::vector<std::int32_t> keys(static_cast<size_t>(n));
    std::mt19937 rng(12345);
    for (std::int32_t k = 0; k < n; ++k) {
        switch (shape) {
        case Shape::Random:
            keys[static_cast<size_t>(k)] = static_cast<std::int32_t>(rng() % 1000000000u);
            break;
        case Shape::AllEqual:
            keys[static_cast<size_t>(k)] = 7;
            break;
        case Shape::Sorted:
            keys[static_cast<size_t>(k)] = k;
            break;
        case Shape::Reversed:
            keys[static_cast<size_t>(k)] = n - k;
            break;
        case Shape::OrganPipe:
            // Rises to the middle and falls again: for n = 6 the keys are 0, 1, 2, 2, 1, 0.
            keys[static_cast<size_t>(k)] = std::min(k, n - 1 - k);
            break;
        case Shape::FewKeys:
            keys[static_cast<size_t>(k)] = static_cast<std::int32_t>(rng() % 5);
            break;
        }
    }
    return keys;
}

class QuickSortShapeTest : public ::testing::TestWithParam<Shape>
{
};

TEST_P(QuickSortShapeTest, MillionElementsInTheOrderOfStableSort)
{
    // Stored keys with the record that carries them: after the sort every key is
    // where std::stable_sort puts it and no record was lost or doubled.
    std::vector<Item> items = MakeItems(MakeKeys(GetParam(), 1000000));
    ExpectSortedLikeStableSort(std::move(items));
}

// Goes through each length from 2 to 40, where a sort's special handling of short ranges and its
// first partitions meet. For the all-equal shape the check on equal swaps means that no swap may
// happen at all.
TEST_P(QuickSortShapeTest, SmallSizesInTheOrderOfStableSort)
{
    for (std::int32_t n = 2; n <= 40; ++n)
        ExpectSortedLikeStableSort(MakeItems(MakeKeys(GetParam(), n)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, QuickSortShapeTest,
                         ::testing::Values(Shape::Random, Shape::AllEqual, Shape::Sorted, Shape::Reversed,
                                           Shape::OrganPipe, Shape::FewKeys));

// The end index is exclusive, so 1 to 2 is a single element, and 2 to 1 is a reversed range that
// must be treated as empty.
TEST(QuickSort, FewerThanTwoElementsCallNothing)
{
    std::vector<Item> items = MakeItems({3, 1});
    for (auto [first, end] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
        SortProbe probe;
        QuickSort(first, end, CompareItems, &probe, SwapItems, &probe, &items);
        EXPECT_EQ(probe.calls, 0) << first << ' ' << end;
    }
    EXPECT_EQ(items[0].key, 3);
}

// The second argument is an end index, not a count: 2 to 6 covers 5, 3, 7, 1. The leading 9 and 8
// are larger than all of these and would move if the sort reached below its start.
TEST(QuickSort, SortsOnlyFromFirst)
{
    std::vector<Item> items = MakeItems({9, 8, 5, 3, 7, 1});
    SortProbe probe;
    QuickSort(2, 6, CompareItems, &probe, SwapItems, &probe, &items);
    const std::vector<std::int32_t> expected{9, 8, 1, 3, 5, 7};
    for (size_t k = 0; k < items.size(); ++k)
        EXPECT_EQ(items[k].key, expected[k]);
}

// State shared between sorts, such as a global callback or stack, would mix up the arrays. Each
// thread has its own array and its own probe, so the test adds no sharing through its counters.
TEST(QuickSort, SortsRunAtOnceOnSeveralThreads)
{
    constexpr int kThreads = 4;
    std::vector<std::vector<Item>> arrays;
    for (int t = 0; t < kThreads; ++t) {
        std::vector<std::int32_t> keys = MakeKeys(Shape::Random, 200000);
        // Gives each array a different key range, from below 1000 up to below 4000, and many
        // duplicates.
        for (auto& k : keys)
            k = k % (1000 * (t + 1));
        arrays.push_back(MakeItems(keys));
    }
    std::vector<std::thread> threads;
    // Sized before the threads start, because they hold pointers to its elements.
    std::vector<SortProbe> probes(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            QuickSort(0, 200000, CompareItems, &probes[static_cast<size_t>(t)], SwapItems,
                      &probes[static_cast<size_t>(t)], &arrays[static_cast<size_t>(t)]);
        });
    }
    for (auto& th : threads)
        th.join();
    for (const auto& a : arrays)
        EXPECT_TRUE(
            std::is_sorted(a.begin(), a.end(), [](const Item& x, const Item& y) { return x.key < y.key; }));
}

// A compare callback that starts a sort of its own: the outer sort must not be
// disturbed by the inner one.
struct NestedContext
{
    std::vector<Item>* outer;
    int innerSorts = 0;
};

// The inner sort runs while the outer one is waiting for its answer, so anything QuickSort kept
// outside its own call would be overwritten.
std::int16_t CompareAndSortInside(void* context, std::int32_t i, std::int32_t j, void* extra)
{
    auto* nested = static_cast<NestedContext*>(context);
    // Sorts inside just the first 50 compares. Ordering 1000 items takes far more compares than
    // that, so the count ends at exactly 50.
    if (nested->innerSorts < 50) {
        ++nested->innerSorts;
        std::vector<Item> inner = MakeItems({4, 2, 3, 1});
        SortProbe probe;
        QuickSort(0, 4, CompareItems, &probe, SwapItems, &probe, &inner);
    }
    // CompareItems expects a SortProbe as context, and the context here is a NestedContext, so it
    // gets a throwaway probe.
    SortProbe ignore;
    return CompareItems(&ignore, i, j, extra);
}

TEST(QuickSort, CallbackMayStartAnotherSort)
{
    std::vector<Item> items = MakeItems(MakeKeys(Shape::Random, 1000));
    NestedContext nested{&items};
    SortProbe probe;
    QuickSort(0, 1000, CompareAndSortInside, &nested, SwapItems, &probe, &items);
    EXPECT_EQ(nested.innerSorts, 50);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const Item& x, const Item& y) { return x.key < y.key; }));
}

TEST(QuickSort, DeepInputsStayWithinASmallStack)
{
    // A thread with a 128 KiB stack: a recursion as deep as the input would
    // overflow it on these shapes long before the end.
    std::vector<Item> items = MakeItems(MakeKeys(Shape::OrganPipe, 300000));
    // Carries the result out of the thread; it is read only after wait() has returned.
    bool sorted = false;
    // std::thread offers no way to choose the stack size, QThread does.
    QThread* thread = QThread::create([&] {
        SortProbe probe;
        QuickSort(0, static_cast<std::int32_t>(items.size()), CompareItems, &probe, SwapItems, &probe,
                  &items);
        sorted = std::is_sorted(items.begin(), items.end(),
                                [](const Item& x, const Item& y) { return x.key < y.key; });
    });
    // Takes effect only if set before the thread starts.
    thread->setStackSize(128 * 1024);
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_TRUE(sorted);
}

// -------------------------------------------------------------- BinarySearch

std::int16_t CompareInt(void*, const void* key, const void* element)
{
    const std::int32_t a = *static_cast<const std::int32_t*>(key);
    const std::int32_t b = *static_cast<const std::int32_t*>(element);
    return static_cast<std::int16_t>(a < b ? -1 : (a > b ? 1 : 0));
}

struct SearchCase
{
    std::int32_t key;
    bool hit;
    // Index of the first equal element on a hit, otherwise the index where the key could be
    // inserted without breaking the order.
    std::int32_t position;
};

class BinarySearchTest : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(BinarySearchTest, FirstEqualOrInsertPosition)
{
    const std::int32_t values[] = {1, 3, 3, 3, 5};
    const SearchCase c = GetParam();
    // An impossible index, so the check fails if the search leaves the position unset.
    std::int32_t position = -7;
    EXPECT_EQ(BinarySearch(&c.key, position, values, 4, 5, CompareInt, nullptr), c.hit);
    EXPECT_EQ(position, c.position);
}

// Key 3 must give 1, the first of its three copies. Key 4 is missing and gives 4, in front of the
// 5, and key 9 gives 5, one past the end.
INSTANTIATE_TEST_SUITE_P(OneThreeThreeThreeFive, BinarySearchTest,
                         ::testing::Values(SearchCase{0, false, 0}, SearchCase{1, true, 0},
                                           SearchCase{2, false, 1}, SearchCase{3, true, 1},
                                           SearchCase{4, false, 4}, SearchCase{5, true, 4},
                                           SearchCase{9, false, 5}));

// A null array counts as empty even with a count of 5, and the position is reset to 0 in both
// cases.
TEST(BinarySearch, EmptyAndNullArrays)
{
    const std::int32_t key = 3;
    const std::int32_t values[] = {3};
    std::int32_t position = 9;
    EXPECT_FALSE(BinarySearch(&key, position, values, 4, 0, CompareInt, nullptr));
    EXPECT_EQ(position, 0);
    position = 9;
    EXPECT_FALSE(BinarySearch(&key, position, nullptr, 4, 5, CompareInt, nullptr));
    EXPECT_EQ(position, 0);
}

// Here position is also an input, the index the search starts from. A start of 4 in three elements
// is brought back to 3. From 2 only the 5 is looked at, so the 3 at index 1 is not found and the
// key would go in at 2.
TEST(BinarySearch, FromAStartBeyondTheCount)
{
    const std::int32_t key = 3;
    const std::int32_t values[] = {1, 3, 5};
    std::int32_t position = 4;
    EXPECT_FALSE(BinarySearchFrom(&key, position, values, 4, 3, CompareInt, nullptr));
    EXPECT_EQ(position, 3);
    position = 2;
    EXPECT_FALSE(BinarySearchFrom(&key, position, values, 4, 3, CompareInt, nullptr));
    EXPECT_EQ(position, 2);
}

TEST(BinarySearch, LongRunsOfEqualElementsGiveTheFirst)
{
    // Runs are 1 to 7 copies long, 197 elements in total, so a search that stops at whichever
    // equal element it hits first would often miss the start of the run.
    std::vector<std::int32_t> values;
    for (std::int32_t v = 0; v < 50; ++v)
        values.insert(values.end(), static_cast<size_t>(v % 7 + 1), v);
    // Keys -1 and 50 lie outside the stored values and must give positions 0 and 197.
    for (std::int32_t key = -1; key <= 50; ++key) {
        std::int32_t position = 0;
        const bool hit = BinarySearch(&key, position, values.data(), 4,
                                      static_cast<std::int32_t>(values.size()), CompareInt, nullptr);
        const auto lower = std::lower_bound(values.begin(), values.end(), key);
        EXPECT_EQ(hit, lower != values.end() && *lower == key) << key;
        EXPECT_EQ(position, lower - values.begin()) << key;
    }
}

} // namespace
