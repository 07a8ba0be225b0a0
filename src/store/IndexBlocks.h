#pragma once
// The entries of an index in memory: in order, in blocks of at most
// kBlockBytes, with a directory of where each block starts. An insert or a
// removal moves the entries of one block and a few numbers of the directory,
// never the index behind it; a search runs over the blocks' last entries, then
// inside one block. Every block holds at least one entry.
//
// The blocks' last entries are also kept side by side in one array, so that
// the search over the blocks reads one small array instead of one entry of
// each block it passes. Each copy is taken at the first search that passes its
// block, so that an index in a map of its file (see below) is not read whole
// for a first search. Entries can be changed in place through At; the copy
// is only a guide: the block it points to is confirmed by the block's own
// entries, and a copy that does not agree is made again from the blocks.
//
// The blocks of an index read from its file may stand in a private memory map
// of the file (Adopt): such a block holds no memory of its own and its room is
// the entries it was given, so that an insert into it or a join that needs more
// room copies it into a block of its own; a change in place (At, a removal)
// writes to the map's private pages and never reaches the file. A search
// inside such a block first runs over a guide of the block: a copy of the
// first entry in each page of its memory, made at the block's first search, so
// that the search touches one page of the map instead of one per probe (the
// map's pages are small ones). Like the copy of the last entries it is only a
// guide: the entries on either side of the stretch it points to confirm it,
// and a guide that does not agree is made again from the block.
//
// The order of adopted entries may be checked elsewhere while they are not
// used yet (ZetOrderCheck): the first use of any entry runs that check first.
//
// Not locked: its owner (objIndexFile) holds its lock around every call but
// AtByCursor (see there). A pointer to an entry holds until the next change.

#include "base/libMemory.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IndexBlocks
{
public:
    static constexpr std::uint32_t kBlockBytes = 64 << 10;

    explicit IndexBlocks(std::uint32_t entrySize);

    // For the tests: blocks of n entries (0: of kBlockBytes), the entries put
    // into such blocks at once. False, with nothing changed, without memory.
    bool ZetBlockEntries(std::uint32_t n);

    std::uint32_t Count() const { return m_count; }
    // For the tests: how often a search found the copy of the last entries
    // not agreeing with the blocks and made it again.
    std::uint64_t LastsRemade() const { return m_lastsRemade; }
    // Entries a full block holds.
    std::uint32_t BlockEntries() const { return m_blockEntries; }

    // The entry at position (below Count; not checked).
    char* At(std::uint32_t position);
    const char* At(std::uint32_t position) const { return const_cast<IndexBlocks*>(this)->At(position); }

    // On a hit: true, position of the first entry equal to the key. On a miss:
    // false, the position at which the key goes to keep the order (as
    // BinarySearch over one array).
    bool Search(const void* key, std::uint32_t& position, BinarySearchCompare compare, void* context) const;

    // Puts n entries (copied from bytes) in so that the first stands at
    // position (at most Count). False, with nothing changed, when the memory
    // cannot be had.
    bool Insert(std::uint32_t position, const char* bytes, std::uint32_t n);
    // Takes out the entries first..end-1 (end at most Count).
    void Remove(std::uint32_t first, std::uint32_t end);
    // Takes out every entry whose flag in gone is set (one flag per entry) in
    // one pass: the kept entries, in their order, go into the fewest new
    // blocks that hold them (of about equal size) in place of the old ones. False, with nothing changed, when gone does not
    // hold one flag per entry or the memory cannot be had.
    bool RemoveMarked(const std::vector<bool>& gone);
    void Clear();
    // Replaces every entry by count entries from bytes; false, with nothing
    // changed, when the memory cannot be had.
    bool Assign(const char* bytes, std::uint32_t count);
    // n zero entries behind the last; false, with nothing changed, when the
    // memory cannot be had.
    bool AppendZero(std::uint32_t n);
    // Room for n entries (at most BlockEntries) behind the last, to be filled by
    // the caller at once; nullptr when the memory cannot be had.
    char* AppendBlock(std::uint32_t n);
    // Replaces every entry by the count entries at bytes, which stay where they
    // are: each block points into them. keeper holds the memory they stand in
    // (a map of the file) for as long as a block may point into it. bytes must
    // be writable and their writes must reach nobody else (a private map). False,
    // with nothing changed, when the memory for the directory cannot be had.
    bool Adopt(std::shared_ptr<void> keeper, char* bytes, std::uint32_t count);
    // Blocks that still stand in adopted memory (for the tests).
    std::size_t AdoptedBlocks() const;
    // For the tests: how often a search found the guide of an adopted block
    // not agreeing with the block and made it again.
    std::uint64_t GuidesRemade() const { return m_guidesRemade; }

    // check runs (once) before the next use of any entry: reading, searching
    // or changing; Clear, Assign and Adopt drop it. For an owner whose entries'
    // order is being checked on a thread, which check waits for.
    void ZetOrderCheck(std::function<void()> check)
    {
        Changed();
        m_orderCheck = std::move(check);
    }
    // The last entry of every block, one after the other, as gathered from the
    // bytes the blocks were adopted from (a guide like the copy it becomes,
    // confirmed by the blocks). Ignored unless it holds one entry per block.
    void TakeLasts(std::vector<char> lasts);
    // Runs the check set by ZetOrderCheck now, if it has not run.
    void SettleOrder() const
    {
        if (m_orderCheck) [[unlikely]]
            RunOrderCheck();
    }

    // Copies the entries first..end-1 to out.
    void CopyOut(std::uint32_t first, std::uint32_t end, char* out) const;
    std::vector<char> Flat() const;

    // Calls visit(entries, n) for each run of entries that stand together in
    // memory, in order, over first..end-1.
    template <class Visit> void ForEachRun(std::uint32_t first, std::uint32_t end, Visit&& visit) const
    {
        SettleOrder();
        while (first < end) {
            const std::size_t b = BlockOf(first);
            const std::uint32_t local = first - m_starts[b];
            const std::uint32_t n = std::min(end - first, m_blocks[b].count - local);
            visit(static_cast<const char*>(m_blocks[b].data + std::size_t{local} * m_entrySize), n);
            first += n;
        }
    }

    // Takes out every entry whose flag in gone is set (one flag per entry): a
    // block without a flagged entry is not touched; one of its own closes up
    // where it stands; one in adopted memory becomes the blocks of its kept
    // runs where they stand, so that nothing is written or copied. Blocks left
    // empty go; when two neighbours of their own are left holding half a block
    // or less, the entries go into new blocks of about equal size as
    // RemoveMarked puts them (without the memory, the small blocks stay). The
    // number of entries taken out; 0, with nothing changed, when gone does not
    // hold one flag per entry.
    std::uint32_t CloseUpMarked(const std::vector<bool>& gone);

    // The entry at position (below Count), found through the calling thread's
    // cursor: the block that AtWithCursor last found for this thread, as long
    // as nothing changed the blocks since (no insert, removal, replacement,
    // adoption or new order check); nullptr when the cursor does not serve,
    // and the caller uses AtWithCursor. Reads no state another thread changes
    // but one number read atomically, so entries read in order need the
    // owner's lock only once per block: its owner may call it without the lock.
    char* AtByCursor(std::uint32_t position) const;
    // At, which also points the calling thread's cursor at the block that
    // holds position (call it under the owner's lock).
    char* AtWithCursor(std::uint32_t position);

private:
    static constexpr std::uint32_t kNoGuide = 0xFFFFFFFFu;
    static constexpr std::size_t kGuidePage = 4096;
    struct Block
    {
        char* data = nullptr; // own memory, or adopted memory when own is empty
        std::unique_ptr<char[]> own;
        std::uint32_t count = 0;
        std::uint32_t capacity = 0;
        // Gives the block the memory (of capacity entries) as its own.
        void Own(std::unique_ptr<char[]> memory, std::uint32_t room)
        {
            own = std::move(memory);
            data = own.get();
            capacity = room;
        }
        // The slot of the block's guide (adopted blocks; see the top).
        mutable std::uint32_t guide = kNoGuide;
    };
    // A segment of entries to put into new blocks.
    struct Piece
    {
        const char* bytes;
        std::uint32_t n;
    };

    // The block that holds position (below Count).
    std::size_t BlockOf(std::uint32_t position) const;
    // Blocks of about equal size for the pieces, in order; throws bad_alloc.
    std::vector<Block> Build(const std::vector<Piece>& pieces) const;
    // Puts blocks in place of the blocks from..to-1 and renumbers the directory.
    void Splice(std::size_t from, std::size_t to, std::vector<Block>&& blocks);
    void Renumber(std::size_t from);
    // Joins a block with its next neighbour when both hold half a block or less.
    void JoinSmall(std::size_t b);
    // The search over the blocks' own last entries: the first block whose last
    // entry does not order before the key (the number of blocks when none).
    std::size_t SearchBlocks(const void* key, BinarySearchCompare compare, void* context) const;
    // The same from the copy of the last entries; false when the copy does not
    // lead to a block that the blocks confirm.
    bool SearchLasts(const void* key, std::uint32_t& position, bool& found, BinarySearchCompare compare,
                     void* context) const;
    // Copies the last entry of block b into the side array.
    void ZetLast(std::size_t b);
    // The copy of block b's last entry in the side array, taken now when it
    // was not yet (the side array must have one place per block).
    const char* LastCopy(std::size_t b) const;
    // After m_blocks changed from block from on (removed blocks gone, added
    // ones in their place): the side array likewise.
    void ReplaceLasts(std::size_t from, std::size_t removed, std::size_t added);
    // Makes the whole side array again: one place per block, each copied from
    // its block at the first search that passes it (LastCopy).
    void MakeLasts() const;
    // The search inside block b: the position in the block of the first entry
    // not ordering before the key (the block's count when none), hit when it
    // is equal. Through the block's guide when it stands in adopted memory.
    std::uint32_t SearchBlock(std::size_t b, const void* key, bool& hit, BinarySearchCompare compare,
                              void* context) const;
    // Makes the guide of adopted block b; false without memory for it.
    bool MakeGuide(std::size_t b) const;
    void RunOrderCheck() const;

    const std::uint32_t m_entrySize;
    std::uint32_t m_blockEntries;
    std::vector<Block> m_blocks;
    std::vector<std::uint32_t> m_starts; // position of each block's first entry
    // Each block's last entry, one after the other (see the top). Stale after
    // blocks were filled from outside (AppendBlock) until the next search.
    mutable std::vector<char> m_lasts;
    // Per block whether its place in m_lasts holds the copy yet (see MakeLasts).
    mutable std::vector<unsigned char> m_lastKnown;
    mutable bool m_lastsStale = false;
    mutable std::uint64_t m_lastsRemade = 0;
    std::uint32_t m_count = 0;
    // The block of the last position asked for: entries read in order find
    // theirs without a search.
    mutable std::size_t m_hint = 0;
    // The memory adopted blocks stand in (see the top); kept until Clear or Assign.
    std::shared_ptr<void> m_adopted;
    // The guides of adopted blocks, in slots of m_guideSlot samples: the
    // sampled entries one after the other, their positions in the block, and
    // the number of samples in each slot.
    mutable std::vector<char> m_guideEntries;
    mutable std::vector<std::uint32_t> m_guideAt;
    mutable std::vector<std::uint32_t> m_guideCount;
    mutable std::uint64_t m_guidesRemade = 0;
    // See ZetOrderCheck.
    mutable std::function<void()> m_orderCheck;

    // Gives the blocks a new generation, one that no blocks had before: every
    // change of where entries stand calls it first, so that no thread's cursor
    // (AtByCursor) serves any longer.
    void Changed() const;
    // Read and written atomically (std::atomic_ref): AtByCursor reads it
    // without the owner's lock.
    alignas(8) mutable std::uint64_t m_generation = 0;
};
