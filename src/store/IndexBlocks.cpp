#include "store/IndexBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Samples a guide slot holds: one per page a full block spans, and one more
// for a block that does not start at a page.
std::size_t GuideSlotSize(std::uint32_t blockEntries, std::uint32_t entrySize, std::size_t page)
{
    return std::size_t{blockEntries} * entrySize / page + 2;
}

// Generations of blocks (see Changed): counted for the whole program, so that
// blocks made where others stood before never take a generation of theirs.
std::atomic<std::uint64_t> g_generations{1};

// A thread's cursor: the block it last read of one IndexBlocks, as that block
// stood in the given generation.
struct Cursor
{
    const IndexBlocks* owner = nullptr;
    std::uint64_t generation = 0;
    char* data = nullptr;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};
// A few per thread, so that a thread reading several indexes side by side
// (a merge) keeps one for each.
constexpr std::size_t kCursors = 4;
thread_local Cursor t_cursors[kCursors];

Cursor& CursorOf(const IndexBlocks* owner)
{
    const auto address = reinterpret_cast<std::uintptr_t>(owner);
    return t_cursors[((address >> 6) ^ (address >> 12)) % kCursors];
}

} // namespace

IndexBlocks::IndexBlocks(std::uint32_t entrySize)
    : m_entrySize(entrySize), m_blockEntries(std::max<std::uint32_t>(1, kBlockBytes / std::max<std::uint32_t>(1, entrySize)))
{
    Changed();
}

void IndexBlocks::Changed() const
{
    std::atomic_ref<std::uint64_t>(m_generation)
        .store(g_generations.fetch_add(1, std::memory_order_relaxed), std::memory_order_release);
}

char* IndexBlocks::AtByCursor(std::uint32_t position) const
{
    const Cursor& cursor = CursorOf(this);
    if (cursor.owner != this ||
        cursor.generation != std::atomic_ref<std::uint64_t>(m_generation).load(std::memory_order_acquire))
        return nullptr;
    // A position before the block wraps round to a large number.
    const std::uint32_t local = position - cursor.first;
    if (local >= cursor.count) return nullptr;
    return cursor.data + std::size_t{local} * m_entrySize;
}

char* IndexBlocks::AtWithCursor(std::uint32_t position)
{
    SettleOrder();
    const std::size_t b = BlockOf(position);
    Cursor& cursor = CursorOf(this);
    cursor.owner = this;
    cursor.generation = std::atomic_ref<std::uint64_t>(m_generation).load(std::memory_order_relaxed);
    cursor.data = m_blocks[b].data;
    cursor.first = m_starts[b];
    cursor.count = m_blocks[b].count;
    return m_blocks[b].data + std::size_t{position - m_starts[b]} * m_entrySize;
}

bool IndexBlocks::ZetBlockEntries(std::uint32_t n)
{
    Changed();
    const std::uint32_t before = m_blockEntries;
    try {
        const std::vector<char> bytes = Flat();
        m_blockEntries = n > 0 ? n : std::max<std::uint32_t>(1, kBlockBytes / std::max<std::uint32_t>(1, m_entrySize));
        if (Assign(bytes.data(), m_count)) return true;
    } catch (const std::bad_alloc&) {
    }
    m_blockEntries = before;
    return false;
}

std::size_t IndexBlocks::BlockOf(std::uint32_t position) const
{
    const std::size_t h = m_hint;
    if (h < m_blocks.size() && position >= m_starts[h] && position - m_starts[h] < m_blocks[h].count) return h;
    // Entries read in order go on into the next block.
    if (h + 1 < m_blocks.size() && position >= m_starts[h + 1] &&
        position - m_starts[h + 1] < m_blocks[h + 1].count) {
        m_hint = h + 1;
        return h + 1;
    }
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    m_hint = static_cast<std::size_t>(it - m_starts.begin()) - 1;
    return m_hint;
}

char* IndexBlocks::At(std::uint32_t position)
{
    SettleOrder();
    const std::size_t b = BlockOf(position);
    return m_blocks[b].data + std::size_t{position - m_starts[b]} * m_entrySize;
}

std::size_t IndexBlocks::SearchBlocks(const void* key, BinarySearchCompare compare, void* context) const
{
    // The first block whose last entry does not order before the key: no
    // block before it holds an equal entry.
    std::size_t low = 0, high = m_blocks.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const Block& block = m_blocks[middle];
        const char* last = block.data + std::size_t{block.count - 1} * m_entrySize;
        if (compare(context, key, last) <= 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

bool IndexBlocks::SearchLasts(const void* key, std::uint32_t& position, bool& found, BinarySearchCompare compare,
                              void* context) const
{
    const std::size_t blocks = m_blocks.size();
    const std::size_t size = m_entrySize;
    if (m_lastsStale || m_lasts.size() != blocks * size || m_lastKnown.size() != blocks) return false;
    std::size_t low = 0, high = blocks;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (compare(context, key, LastCopy(middle)) <= 0)
            high = middle;
        else
            low = middle + 1;
    }
    const auto lastOf = [&](std::size_t b) {
        const Block& block = m_blocks[b];
        return block.data + std::size_t{block.count - 1} * size;
    };
    if (low == blocks) {
        // After every entry: the last entry itself must say so.
        if (compare(context, key, lastOf(blocks - 1)) <= 0) return false;
        position = m_count;
        found = false;
        return true;
    }
    const Block& block = m_blocks[low];
    bool hit = false;
    const std::uint32_t local = SearchBlock(low, key, hit, compare, context);
    // An entry of the block from which on the key does not order after the
    // entries: so its last entry does not either.
    if (local >= block.count) return false;
    // The key orders after an entry before that one, so after every entry of
    // the blocks before this one; at the block's first entry the last entry of
    // the block before must show it.
    if (local == 0 && low > 0 && compare(context, key, lastOf(low - 1)) <= 0) return false;
    position = m_starts[low] + local;
    found = hit;
    return true;
}

bool IndexBlocks::Search(const void* key, std::uint32_t& position, BinarySearchCompare compare,
                         void* context) const
{
    position = 0;
    SettleOrder();
    if (m_count == 0) return false;
    if (m_lastsStale || m_lasts.size() != m_blocks.size() * m_entrySize ||
        m_lastKnown.size() != m_blocks.size())
        MakeLasts();
    bool found = false;
    if (SearchLasts(key, position, found, compare, context)) return found;
    // The copy did not agree with the blocks (an entry changed in place): it is
    // made again, and this search runs over the blocks themselves.
    ++m_lastsRemade;
    MakeLasts();
    const std::size_t low = SearchBlocks(key, compare, context);
    if (low == m_blocks.size()) {
        position = m_count;
        return false;
    }
    position = m_starts[low] + SearchBlock(low, key, found, compare, context);
    return found;
}

std::uint32_t IndexBlocks::SearchBlock(std::size_t b, const void* key, bool& hit, BinarySearchCompare compare,
                                       void* context) const
{
    const Block& block = m_blocks[b];
    const std::size_t size = m_entrySize;
    const auto plain = [&] {
        std::int32_t local = 0;
        hit = BinarySearch(key, local, block.data, static_cast<std::int32_t>(size),
                           static_cast<std::int32_t>(block.count), compare, context);
        return static_cast<std::uint32_t>(local);
    };
    // Own blocks, and blocks of a few pages, are searched as they are.
    if (block.own || size > kGuidePage / 8 || std::size_t{block.count} * size <= 2 * kGuidePage)
        return plain();
    if (block.guide == kNoGuide && !MakeGuide(b)) return plain();
    const std::size_t slotSize = GuideSlotSize(m_blockEntries, m_entrySize, kGuidePage);
    const std::size_t slot = block.guide;
    const std::uint32_t n = m_guideCount[slot];
    const char* samples = m_guideEntries.data() + slot * slotSize * size;
    const std::uint32_t* at = m_guideAt.data() + slot * slotSize;
    // The first sample from which on the key does not order after them.
    std::uint32_t low = 0, high = n;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (compare(context, key, samples + std::size_t{middle} * size) <= 0)
            high = middle;
        else
            low = middle + 1;
    }
    // The entries between the sample before (which must order before the key)
    // and that sample are searched; the entries confirm what the copies said.
    const std::uint32_t from = low > 0 ? at[low - 1] + 1 : 0;
    const std::uint32_t to = low < n ? at[low] : block.count;
    bool agrees = from <= to && to <= block.count;
    if (agrees && low > 0) agrees = compare(context, key, block.data + std::size_t{from - 1} * size) > 0;
    if (agrees) {
        std::int32_t local = 0;
        const bool found =
            BinarySearch(key, local, block.data + std::size_t{from} * size, static_cast<std::int32_t>(size),
                         static_cast<std::int32_t>(to - from), compare, context);
        const std::uint32_t position = from + static_cast<std::uint32_t>(local);
        if (position < to || to == block.count) {
            hit = found;
            return position;
        }
        // The key orders after every entry of the stretch: the entry at its
        // end must not order before it.
        const int c = compare(context, key, block.data + std::size_t{to} * size);
        if (c <= 0) {
            hit = c == 0;
            return to;
        }
    }
    // The guide did not agree with the block (entries changed in place or
    // taken out): it is made again, and this search runs over the block.
    ++m_guidesRemade;
    MakeGuide(b);
    return plain();
}

bool IndexBlocks::MakeGuide(std::size_t b) const
{
    const Block& block = m_blocks[b];
    const std::size_t size = m_entrySize;
    const std::size_t slotSize = GuideSlotSize(m_blockEntries, m_entrySize, kGuidePage);
    std::size_t slot = block.guide;
    if (slot == kNoGuide) {
        slot = m_guideCount.size();
        try {
            m_guideEntries.resize((slot + 1) * slotSize * size);
            m_guideAt.resize((slot + 1) * slotSize);
            m_guideCount.resize(slot + 1);
        } catch (const std::bad_alloc&) {
            // Searches of this block run without a guide.
            m_guideEntries.resize(slot * slotSize * size);
            m_guideAt.resize(slot * slotSize);
            m_guideCount.resize(slot);
            return false;
        }
        block.guide = static_cast<std::uint32_t>(slot);
    }
    // The block's first entry, and the first entry that starts in each page
    // of its memory after that.
    std::uint32_t* at = m_guideAt.data() + slot * slotSize;
    std::uint32_t n = 0;
    at[n++] = 0;
    const auto start = reinterpret_cast<std::uintptr_t>(block.data);
    for (std::uintptr_t page = (start / kGuidePage + 1) * kGuidePage; n < slotSize; page += kGuidePage) {
        const std::size_t position = (page - start + size - 1) / size;
        if (position >= block.count) break;
        if (position > at[n - 1]) at[n++] = static_cast<std::uint32_t>(position);
    }
    char* samples = m_guideEntries.data() + slot * slotSize * size;
    for (std::uint32_t i = 0; i < n; ++i)
        std::memcpy(samples + std::size_t{i} * size, block.data + std::size_t{at[i]} * size, size);
    m_guideCount[slot] = n;
    return true;
}

void IndexBlocks::RunOrderCheck() const
{
    Changed();
    // Taken out first: the check reads (and may sort) the entries itself.
    const std::function<void()> check = std::move(m_orderCheck);
    m_orderCheck = nullptr;
    check();
}

const char* IndexBlocks::LastCopy(std::size_t b) const
{
    char* copy = m_lasts.data() + b * m_entrySize;
    if (!m_lastKnown[b]) {
        const Block& block = m_blocks[b];
        std::memcpy(copy, block.data + std::size_t{block.count - 1} * m_entrySize, m_entrySize);
        m_lastKnown[b] = 1;
    }
    return copy;
}

void IndexBlocks::ZetLast(std::size_t b)
{
    if (m_lastsStale || m_lasts.size() != m_blocks.size() * m_entrySize ||
        m_lastKnown.size() != m_blocks.size() || m_blocks[b].count == 0)
        return;
    const Block& block = m_blocks[b];
    std::memcpy(m_lasts.data() + b * m_entrySize, block.data + std::size_t{block.count - 1} * m_entrySize,
                m_entrySize);
    m_lastKnown[b] = 1;
}

void IndexBlocks::ReplaceLasts(std::size_t from, std::size_t removed, std::size_t added)
{
    if (m_lastsStale) return;
    const std::size_t size = m_entrySize;
    const std::size_t before = m_blocks.size() - added + removed;
    if (m_lasts.size() != before * size || m_lastKnown.size() != before) {
        m_lasts.clear();
        m_lastKnown.clear();
        m_lastsStale = true;
        return;
    }
    try {
        const auto at = m_lasts.begin() + static_cast<std::ptrdiff_t>(from * size);
        m_lasts.erase(at, at + static_cast<std::ptrdiff_t>(removed * size));
        m_lasts.insert(m_lasts.begin() + static_cast<std::ptrdiff_t>(from * size), added * size, '\0');
        const auto known = m_lastKnown.begin() + static_cast<std::ptrdiff_t>(from);
        m_lastKnown.erase(known, known + static_cast<std::ptrdiff_t>(removed));
        m_lastKnown.insert(m_lastKnown.begin() + static_cast<std::ptrdiff_t>(from), added, 0);
        for (std::size_t b = from; b < from + added; ++b)
            ZetLast(b);
    } catch (const std::bad_alloc&) {
        // Made again at the next search.
        m_lasts.clear();
        m_lastKnown.clear();
        m_lastsStale = true;
    }
}

void IndexBlocks::TakeLasts(std::vector<char> lasts)
{
    if (lasts.size() != m_blocks.size() * m_entrySize) return;
    try {
        m_lastKnown.assign(m_blocks.size(), 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_lasts = std::move(lasts);
    m_lastsStale = false;
}

void IndexBlocks::MakeLasts() const
{
    try {
        m_lasts.resize(m_blocks.size() * m_entrySize);
        m_lastKnown.assign(m_blocks.size(), 0);
    } catch (const std::bad_alloc&) {
        // Searches run over the blocks themselves.
        m_lasts.clear();
        m_lastKnown.clear();
        m_lastsStale = true;
        return;
    }
    // Each copy is taken at the first search that passes its block (LastCopy):
    // a block in a map of the file is read only when a search needs it.
    m_lastsStale = false;
}

std::vector<IndexBlocks::Block> IndexBlocks::Build(const std::vector<Piece>& pieces) const
{
    std::uint64_t total = 0;
    for (const Piece& p : pieces)
        total += p.n;
    std::vector<Block> blocks;
    if (total == 0) return blocks;
    const std::uint64_t n = (total + m_blockEntries - 1) / m_blockEntries;
    blocks.resize(static_cast<std::size_t>(n));
    std::size_t piece = 0;
    std::uint32_t used = 0; // of the current piece
    for (std::uint64_t i = 0; i < n; ++i) {
        // About equal blocks: the first total % n get one more.
        const auto count = static_cast<std::uint32_t>(total / n + (i < total % n ? 1 : 0));
        Block& block = blocks[static_cast<std::size_t>(i)];
        block.capacity = total > m_blockEntries ? m_blockEntries : count;
        block.Own(std::unique_ptr<char[]>(new char[std::size_t{block.capacity} * m_entrySize]), block.capacity);
        block.count = count;
        char* out = block.data;
        for (std::uint32_t left = count; left > 0;) {
            while (pieces[piece].n == used) {
                ++piece;
                used = 0;
            }
            const std::uint32_t k = std::min(left, pieces[piece].n - used);
            std::memcpy(out, pieces[piece].bytes + std::size_t{used} * m_entrySize, std::size_t{k} * m_entrySize);
            out += std::size_t{k} * m_entrySize;
            used += k;
            left -= k;
        }
    }
    return blocks;
}

void IndexBlocks::Renumber(std::size_t from)
{
    m_starts.resize(m_blocks.size());
    if (m_blocks.empty()) return;
    if (from == 0) {
        m_starts[0] = 0;
        from = 1;
    }
    for (std::size_t i = from; i < m_blocks.size(); ++i)
        m_starts[i] = m_starts[i - 1] + m_blocks[i - 1].count;
}

void IndexBlocks::Splice(std::size_t from, std::size_t to, std::vector<Block>&& blocks)
{
    const std::size_t added = blocks.size();
    for (std::size_t i = from; i < to; ++i)
        m_count -= m_blocks[i].count;
    for (const Block& b : blocks)
        m_count += b.count;
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(from),
                   m_blocks.begin() + static_cast<std::ptrdiff_t>(to));
    m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(from), std::make_move_iterator(blocks.begin()),
                    std::make_move_iterator(blocks.end()));
    Renumber(from);
    ReplaceLasts(from, to - from, added);
    m_hint = from;
}

bool IndexBlocks::Insert(std::uint32_t position, const char* bytes, std::uint32_t n)
{
    Changed();
    SettleOrder();
    if (n == 0) return true;
    try {
        if (m_blocks.empty()) {
            Splice(0, 0, Build({{bytes, n}}));
            return true;
        }
        const std::size_t b = position >= m_count ? m_blocks.size() - 1 : BlockOf(position);
        Block& block = m_blocks[b];
        const std::uint32_t local = position - m_starts[b];
        const std::size_t size = m_entrySize;
        if (std::uint64_t{block.count} + n <= m_blockEntries) {
            if (block.capacity < block.count + n) {
                const std::uint32_t capacity =
                    std::min(m_blockEntries, std::max(block.count + n, block.capacity * 2));
                std::unique_ptr<char[]> grown(new char[capacity * size]);
                std::memcpy(grown.get(), block.data, block.count * size);
                block.Own(std::move(grown), capacity);
            }
            char* data = block.data;
            std::memmove(data + (local + n) * size, data + local * size, (block.count - local) * size);
            std::memcpy(data + local * size, bytes, n * size);
            block.count += n;
            m_count += n;
            Renumber(b + 1);
            ZetLast(b);
            return true;
        }
        if (position >= m_count && n <= m_blockEntries) {
            // Entries behind a full last block (appends in bulk): the last block
            // is filled up and the rest starts a block of full room, so that the
            // blocks fill one after the other instead of the last one splitting
            // in halves at every block's worth. The memory is had first:
            // nothing changes without it.
            const std::uint32_t room = m_blockEntries - block.count;
            std::unique_ptr<char[]> grown;
            if (room > 0 && block.capacity < m_blockEntries) grown.reset(new char[m_blockEntries * size]);
            Block added;
            added.Own(std::unique_ptr<char[]>(new char[m_blockEntries * size]), m_blockEntries);
            added.count = n - room;
            if (m_blocks.size() == m_blocks.capacity()) m_blocks.reserve(2 * m_blocks.size() + 1);
            if (m_starts.size() == m_starts.capacity()) m_starts.reserve(2 * m_starts.size() + 1);
            Block& last = m_blocks[b]; // where block stood before the reserve
            if (grown) {
                std::memcpy(grown.get(), last.data, last.count * size);
                last.Own(std::move(grown), m_blockEntries);
            }
            std::memcpy(last.data + last.count * size, bytes, room * size);
            last.count += room;
            m_count += room;
            ZetLast(b);
            std::memcpy(added.data, bytes + room * size, added.count * size);
            m_count += added.count;
            m_blocks.push_back(std::move(added));
            Renumber(b);
            ReplaceLasts(b + 1, 0, 1);
            m_hint = b + 1;
            return true;
        }
        // The block splits: its entries before, the new ones, its entries behind.
        const char* data = block.data;
        Splice(b, b + 1, Build({{data, local}, {bytes, n}, {data + local * size, block.count - local}}));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void IndexBlocks::Remove(std::uint32_t first, std::uint32_t end)
{
    Changed();
    SettleOrder();
    if (first >= end) return;
    const std::size_t size = m_entrySize;
    const std::size_t b0 = BlockOf(first);
    const std::size_t b1 = BlockOf(end - 1);
    Block& head = m_blocks[b0];
    const std::uint32_t local0 = first - m_starts[b0];
    if (b0 == b1) {
        char* data = head.data;
        const std::uint32_t local1 = end - m_starts[b0];
        std::memmove(data + local0 * size, data + local1 * size, (head.count - local1) * size);
        head.count -= end - first;
    } else {
        // The head keeps what stands before first, the tail what stands from
        // end on; the blocks between go whole.
        Block& tail = m_blocks[b1];
        const std::uint32_t cut = end - m_starts[b1];
        std::memmove(tail.data, tail.data + cut * size, (tail.count - cut) * size);
        tail.count -= cut;
        head.count = local0;
        for (std::size_t b = b0 + 1; b < b1; ++b)
            m_blocks[b].count = 0;
    }
    m_count -= end - first;
    ZetLast(b0);
    ZetLast(b1);
    // Empty blocks go.
    std::size_t from = b0, to = b1 + 1;
    while (from < to && m_blocks[from].count > 0)
        ++from;
    while (to > from && m_blocks[to - 1].count > 0)
        --to;
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(from),
                   m_blocks.begin() + static_cast<std::ptrdiff_t>(to));
    Renumber(b0);
    ReplaceLasts(from, to - from, 0);
    m_hint = 0;
    if (b0 < m_blocks.size()) JoinSmall(b0);
    if (b0 > 0) JoinSmall(b0 - 1);
}

bool IndexBlocks::RemoveMarked(const std::vector<bool>& gone)
{
    Changed();
    SettleOrder();
    if (gone.size() != m_count) return false;
    try {
        // The runs of kept entries inside each block, read where they stand.
        std::vector<Piece> pieces;
        std::uint32_t position = 0;
        for (const Block& block : m_blocks) {
            const char* data = block.data;
            for (std::uint32_t i = 0; i < block.count;) {
                if (gone[position + i]) {
                    ++i;
                    continue;
                }
                std::uint32_t j = i + 1;
                while (j < block.count && !gone[position + j])
                    ++j;
                pieces.push_back({data + std::size_t{i} * m_entrySize, j - i});
                i = j;
            }
            position += block.count;
        }
        std::vector<Block> blocks = Build(pieces);
        Clear();
        Splice(0, 0, std::move(blocks));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void IndexBlocks::JoinSmall(std::size_t b)
{
    if (b + 1 >= m_blocks.size()) return;
    Block& block = m_blocks[b];
    Block& next = m_blocks[b + 1];
    // Two neighbours hold more than half a block between them: so there are
    // never more than about four blocks per block's worth of entries.
    const std::uint32_t joined = block.count + next.count;
    if (std::uint64_t{joined} * 2 > m_blockEntries) return;
    const std::size_t size = m_entrySize;
    if (block.capacity < joined) {
        std::unique_ptr<char[]> grown(new (std::nothrow) char[m_blockEntries * size]);
        if (!grown) return; // stays as it is
        std::memcpy(grown.get(), block.data, block.count * size);
        block.Own(std::move(grown), m_blockEntries);
    }
    std::memcpy(block.data + block.count * size, next.data, next.count * size);
    block.count = joined;
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    Renumber(b);
    ReplaceLasts(b, 2, 1);
    m_hint = b;
}

void IndexBlocks::Clear()
{
    Changed();
    m_blocks.clear();
    m_adopted.reset();
    m_guideEntries.clear();
    m_guideAt.clear();
    m_guideCount.clear();
    m_orderCheck = nullptr;
    m_starts.clear();
    m_lasts.clear();
    m_lastKnown.clear();
    m_lastsStale = false;
    m_count = 0;
    m_hint = 0;
}

bool IndexBlocks::Assign(const char* bytes, std::uint32_t count)
{
    Changed();
    try {
        std::vector<Block> blocks = Build({{bytes, count}});
        Clear();
        Splice(0, 0, std::move(blocks));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool IndexBlocks::AppendZero(std::uint32_t n)
{
    Changed();
    if (n == 0) return true;
    try {
        const std::vector<char> zero(std::size_t{std::min(n, m_blockEntries)} * m_entrySize, 0);
        // Block by block, so the zeros are taken once per block.
        const std::uint32_t before = m_count;
        for (std::uint32_t left = n; left > 0;) {
            const std::uint32_t k = std::min(left, m_blockEntries);
            if (!Insert(m_count, zero.data(), k)) {
                Remove(before, m_count);
                return false;
            }
            left -= k;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

char* IndexBlocks::AppendBlock(std::uint32_t n)
{
    Changed();
    SettleOrder();
    if (n == 0 || n > m_blockEntries) return nullptr;
    Block block;
    std::unique_ptr<char[]> memory(new (std::nothrow) char[std::size_t{n} * m_entrySize]);
    if (!memory) return nullptr;
    block.Own(std::move(memory), n);
    block.count = n;
    char* data = block.data;
    try {
        m_blocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    m_count += n;
    Renumber(m_blocks.size() - 1);
    // Filled by the caller after this: the copy of the last entries waits for the next search.
    m_lastsStale = true;
    return data;
}

bool IndexBlocks::Adopt(std::shared_ptr<void> keeper, char* bytes, std::uint32_t count)
{
    Changed();
    try {
        std::vector<Block> blocks(static_cast<std::size_t>((std::uint64_t{count} + m_blockEntries - 1) / m_blockEntries));
        std::uint32_t done = 0;
        for (Block& block : blocks) {
            // Full blocks one after the other, as Read fills them; the room of
            // each is its own entries, so it never writes into the next.
            block.data = bytes + std::size_t{done} * m_entrySize;
            block.count = std::min(count - done, m_blockEntries);
            block.capacity = block.count;
            done += block.count;
        }
        std::vector<std::uint32_t> starts;
        starts.reserve(blocks.size());
        Clear();
        m_blocks = std::move(blocks);
        m_starts = std::move(starts);
        m_count = count;
        Renumber(0);
        // The last entries are copied block by block, each at the first search
        // that passes its block: each is a page of the map touched.
        m_lastsStale = true;
        m_adopted = std::move(keeper);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::size_t IndexBlocks::AdoptedBlocks() const
{
    return static_cast<std::size_t>(
        std::count_if(m_blocks.begin(), m_blocks.end(), [](const Block& block) { return !block.own; }));
}

void IndexBlocks::CopyOut(std::uint32_t first, std::uint32_t end, char* out) const
{
    ForEachRun(first, end, [&](const char* bytes, std::uint32_t n) {
        std::memcpy(out, bytes, std::size_t{n} * m_entrySize);
        out += std::size_t{n} * m_entrySize;
    });
}

std::vector<char> IndexBlocks::Flat() const
{
    std::vector<char> bytes(std::size_t{m_count} * m_entrySize);
    CopyOut(0, m_count, bytes.data());
    return bytes;
}

std::uint32_t IndexBlocks::CloseUpMarked(const std::vector<bool>& gone)
{
    Changed();
    if (gone.size() != m_count) return 0;
    const std::size_t size = m_entrySize;
    // A block in adopted memory that loses an entry is not written: it becomes
    // the blocks of its kept runs, each where it stands in that memory. In a
    // private map of a file every page written would be copied on its first
    // write, and memory of its own would be fresh pages, each touched for the
    // first time; this way neither happens, and the pages of the map no removal
    // reached stay the file's. A block of its own closes up where it stands.
    std::vector<Block> blocks;
    blocks.reserve(m_blocks.size());
    std::uint32_t removed = 0;
    std::uint32_t position = 0; // of the block's first entry, as before
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        Block& block = m_blocks[b];
        const std::uint32_t n = block.count;
        std::uint32_t i = 0;
        while (i < n && !gone[position + i])
            ++i;
        if (i == n) {
            blocks.push_back(std::move(block));
        } else if (!block.own) {
            // The kept runs, in order; the first starts at the block's start
            // when its first entry stays.
            i = 0;
            while (i < n) {
                const std::uint32_t from = i;
                while (i < n && gone[position + i])
                    ++i;
                removed += i - from;
                std::uint32_t j = i;
                while (j < n && !gone[position + j])
                    ++j;
                if (j > i) {
                    Block run;
                    run.data = block.data + std::size_t{i} * size;
                    run.count = j - i;
                    run.capacity = j - i;
                    blocks.push_back(std::move(run));
                }
                i = j;
            }
        } else {
            // The entries in front of the first flagged one stay where they
            // are; from there on the kept runs move up, each once.
            char* const at = block.data;
            std::uint32_t out = i;
            while (i < n) {
                while (i < n && gone[position + i])
                    ++i;
                std::uint32_t j = i;
                while (j < n && !gone[position + j])
                    ++j;
                if (j > i) {
                    std::memmove(at + std::size_t{out} * size, at + std::size_t{i} * size, std::size_t{j - i} * size);
                    out += j - i;
                }
                i = j;
            }
            removed += n - out;
            block.count = out;
            if (out > 0) blocks.push_back(std::move(block));
        }
        position += n;
    }
    if (removed == 0) {
        // Nothing flagged: every block was moved back as it was.
        m_blocks = std::move(blocks);
        return 0;
    }
    m_blocks = std::move(blocks);
    m_count -= removed;
    Renumber(0);
    m_hint = 0;
    // Neighbours of their own left with half a block or less are joined;
    // blocks in adopted memory stay where they stand, however small.
    bool small = false;
    for (std::size_t b = 0; b + 1 < m_blocks.size() && !small; ++b)
        small = m_blocks[b].own && m_blocks[b + 1].own &&
                std::uint64_t{m_blocks[b].count + m_blocks[b + 1].count} * 2 <= m_blockEntries;
    if (small) {
        try {
            std::vector<Piece> pieces;
            pieces.reserve(m_blocks.size());
            for (const Block& block : m_blocks)
                pieces.push_back({block.data, block.count});
            std::vector<Block> joined = Build(pieces);
            Clear();
            Splice(0, 0, std::move(joined));
            return removed;
        } catch (const std::bad_alloc&) {
            // The small blocks stay: every one holds an entry, in order.
        }
    }
    MakeLasts();
    return removed;
}
