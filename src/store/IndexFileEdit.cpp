#include "store/IndexFile.h"
#include "store/IndexFileSupport.h"

#include "base/DeveloperLog.h"
#include "base/libMemory.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

using namespace StoreSupport;
using namespace IndexFileSupport;

namespace {

// Entries up to this size are appended in bulk through a buffer on the stack.
constexpr std::uint32_t kSmallEntry = 256;

} // namespace

// ---- editing

std::int32_t objIndexFile::InsertEntry(const void* entry, IndexKeyCompare compare)
{
    MarkMemoryChange();
    return InsertRaw(entry, compare);
}

std::int32_t objIndexFile::InsertRaw(const void* entry, IndexKeyCompare compare)
{
    std::uint32_t position = 0;
    if (m_entries.Count() > 0) m_entries.Search(entry, position, compare.function, compare.owner);
    if (position > m_entries.Count()) throw StwError(QStringLiteral("Onjuiste indexpositie in Add: ") + m_alias);
    std::vector<char> stored(m_entrySize, 0);
    m_copy(stored.data(), entry, true);
    if (!m_entries.Insert(position, stored.data(), 1)) return -1;
    return static_cast<std::int32_t>(position);
}

bool objIndexFile::RemoveEntries(std::int32_t first, std::int32_t end)
{
    MarkMemoryChange();
    return RemoveRaw(first, end);
}

void objIndexFile::MarkMemoryChange()
{
    m_memoryAhead = true;
    // In direct mode the write that follows marks the file; in memory mode the
    // change waits for the flush and must count as one until then, as a
    // journal record counts in direct mode.
    if (!m_direct) MarkChanged(true);
}

bool objIndexFile::RemoveRaw(std::int32_t first, std::int32_t end)
{
    const auto count = static_cast<std::int32_t>(m_entries.Count());
    if (first < 0 || first >= count || end < first || end > count) return false;
    if (end == first) return true;
    m_entries.Remove(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end));
    return true;
}

std::vector<char> objIndexFile::Snapshot() const
{
    return m_entries.Flat();
}

void objIndexFile::ReplaceAll(const std::vector<char>& bytes, std::uint32_t count)
{
    // Only ever called to put back an earlier state: the block is at least that
    // large, or it was released and is made again.
    if (count == 0) {
        Release();
        return;
    }
    if (!m_entries.Assign(bytes.data(), count))
        DeveloperLogError(m_alias + QStringLiteral(": index niet teruggezet (geen geheugen)"));
}

void objIndexFile::ReplaceEntries(const std::vector<char>& bytes, std::uint32_t count)
{
    MarkMemoryChange();
    ReplaceAll(bytes, count);
}

void objIndexFile::AddEntry(const void* entry, std::int32_t& result, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    result = -1;
    if (!StoreAccessAllowed()) return;
    const ChangeWay way = PrepareChange();
    const std::int32_t position = InsertRaw(entry, compare);
    if (position < 0) return;
    const void* stored = m_entries.At(static_cast<std::uint32_t>(position));
    if (way == ChangeWay::Memory) {
        MarkMemoryChange();
    } else if (way == ChangeWay::Journal &&
               AppendJournal(JournalKind::Insert, static_cast<std::uint32_t>(position), 1, stored)) {
        MarkChanged(true);
        FoldWhenDue();
    } else if (!WriteFile()) {
        // The file (with its journal) still holds the index without the entry;
        // so does memory.
        RemoveRaw(position, position + 1);
        return;
    }
    result = position;
}

namespace {

// A large batch appended to a large index: the batch is sorted alone and
// merged with the entries before it, so the index is not sorted again as a
// whole. Only when those are in order already (memory may hold unsorted
// appends); false when they are not and nothing was done.
bool MergeAppended(std::uint32_t sortedBefore, std::uint32_t total, std::uint32_t entrySize, void* entries,
                   IndexEntryCompare entryCompare, IndexEntrySwap swap)
{
    const QuickSortCompare compare = entryCompare.function;
    void* const owner = entryCompare.owner;
    const auto before = static_cast<std::int32_t>(sortedBefore);
    const auto count = static_cast<std::int32_t>(total);
    if (before <= 0 || before >= count) return false;
    for (std::int32_t i = 1; i < before; ++i)
        if (compare(owner, i - 1, i, entries) > 0) return false;
    QuickSort(before, count, compare, owner, swap.function, swap.owner, entries);
    if (compare(owner, before - 1, before, entries) <= 0) return true; // the batch follows the rest
    const std::size_t size = entrySize;
    const auto* bytes = static_cast<const char*>(entries);
    // Not cleared: every byte is written by the merge below.
    const std::size_t mergedBytes = std::size_t(total) * size;
    const auto merged = std::make_unique_for_overwrite<char[]>(mergedBytes);
    char* out = merged.get();
    std::int32_t a = 0;
    std::int32_t b = before;
    // An entry of the batch equal to one before it goes after it.
    while (a < before && b < count) {
        const std::int32_t take = compare(owner, b, a, entries) < 0 ? b++ : a++;
        std::memcpy(out, bytes + std::size_t(take) * size, size);
        out += size;
    }
    if (a < before) std::memcpy(out, bytes + std::size_t(a) * size, std::size_t(before - a) * size);
    if (b < count) std::memcpy(out, bytes + std::size_t(b) * size, std::size_t(count - b) * size);
    std::memcpy(entries, merged.get(), mergedBytes);
    return true;
}

} // namespace

bool objIndexFile::AddAllEntries(const void* entries, std::uint32_t n)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint64_t total = std::uint64_t{m_entries.Count()} + n;
    const std::uint64_t bytes = total * m_entrySize;
    if (total == 0 || !FitsBlock(bytes)) return false;
    const std::uint32_t countBefore = m_entries.Count();
    std::vector<char> before, all;
    try {
        before = Snapshot();
        // Sorted or merged in one array, then put into blocks again; a large
        // one in large pages (few page faults).
        all.reserve(static_cast<std::size_t>(bytes));
        AdviseLargePages(all.data(), all.capacity());
        all.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!before.empty()) std::memcpy(all.data(), before.data(), before.size());
    auto* target = all.data() + before.size();
    const auto* source = static_cast<const char*>(entries);
    for (std::uint32_t i = 0; i < n; ++i)
        m_copy(target + std::size_t{i} * m_entrySize, source + std::size_t{i} * m_entrySize, true);
    // Entries that stand each before the next (bulk fillings in number order)
    // are where any sort puts them: then there is nothing to sort.
    bool inOrder = true;
    for (std::uint32_t i = 1; inOrder && i < total; ++i)
        inOrder = m_compareEntries.function(m_compareEntries.owner, static_cast<std::int32_t>(i - 1),
                                            static_cast<std::int32_t>(i), all.data()) < 0;
    if (!inOrder && !MergeAppended(countBefore, static_cast<std::uint32_t>(total), m_entrySize, all.data(),
                                   m_compareEntries, m_swapEntries))
        QuickSort(0, static_cast<std::int32_t>(total), m_compareEntries.function, m_compareEntries.owner,
                  m_swapEntries.function, m_swapEntries.owner, all.data());
    if (!m_entries.Assign(all.data(), static_cast<std::uint32_t>(total))) return false;
    all = std::vector<char>();
    m_memoryAhead = true;
    if (Write(false)) return true;
    ReplaceAll(before, countBefore);
    return false;
}

bool objIndexFile::Reserve(std::uint32_t more)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    // The blocks are had as the entries come; only the bound is checked here.
    const std::uint64_t bytes = (std::uint64_t{m_entries.Count()} + more) * m_entrySize;
    return FitsBlock(bytes);
}

bool objIndexFile::AppendEntry(const void* entry)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint64_t needed = (std::uint64_t{m_entries.Count()} + 1) * m_entrySize;
    if (!FitsBlock(needed)) return false;
    // The stored image, padding bytes zero as the file holds them; on the stack
    // for the usual small entry, since a bulk fill appends millions.
    alignas(std::max_align_t) char small[kSmallEntry];
    std::vector<char> large;
    char* stored = small;
    if (m_entrySize > kSmallEntry) {
        try {
            large.resize(m_entrySize);
        } catch (const std::bad_alloc&) {
            return false;
        }
        stored = large.data();
    }
    std::memset(stored, 0, m_entrySize);
    m_copy(stored, entry, true);
    if (!m_entries.Insert(m_entries.Count(), stored, 1)) return false;
    MarkMemoryChange();
    return true;
}

bool objIndexFile::SortAndWrite()
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    Sort();
    if (Write(false)) return true;
    // The file holds the index as it was before the appends; so does memory again.
    if (!Read())
        DeveloperLogError(m_alias + QStringLiteral(": index na mislukt schrijven niet teruggelezen"));
    return false;
}

void objIndexFile::AddAtEntry(const void* entry, std::int32_t position)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return;
    if (position < 0 || static_cast<std::uint32_t>(position) >= m_entries.Count()) {
        const QString text = QStringLiteral("Onjuiste indexpositie in Add: ") + m_alias;
        DeveloperLogError(text);
        throw StwError(text);
    }
    m_copy(m_entries.At(static_cast<std::uint32_t>(position)), entry, false);
    MarkMemoryChange();
}

bool objIndexFile::SetCount(std::uint32_t n)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t count = m_entries.Count();
    if (n == count) return true;
    if (n == 0) {
        Release();
        MarkMemoryChange();
        return true;
    }
    const std::uint64_t bytes = std::uint64_t{n} * m_entrySize;
    if (!FitsBlock(bytes)) return false;
    if (n > count) {
        if (!m_entries.AppendZero(n - count)) return false;
    } else {
        m_entries.Remove(n, count);
    }
    MarkMemoryChange();
    return true;
}

bool objIndexFile::Delete(std::int32_t position, bool write)
{
    if (position < 0) return false;
    return Delete(position, position + 1, write);
}

bool objIndexFile::Delete(std::int32_t first, std::int32_t end, bool write)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const auto count = static_cast<std::int32_t>(m_entries.Count());
    if (first < 0 || first >= count || end < first || end > count) return false;
    if (!write) return RemoveEntries(first, end); // the caller writes later
    if (end == first) return true;                // nothing to change or write
    const ChangeWay way = PrepareChange();
    std::vector<char> removed(std::size_t(end - first) * m_entrySize);
    m_entries.CopyOut(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end), removed.data());
    if (!RemoveRaw(first, end)) return false;
    if (way == ChangeWay::Memory) {
        MarkMemoryChange();
        return true;
    }
    if (way == ChangeWay::Journal && AppendJournal(JournalKind::Remove, static_cast<std::uint32_t>(first),
                                                   static_cast<std::uint32_t>(end - first), nullptr)) {
        MarkChanged(true);
        FoldWhenDue();
        return true;
    }
    if (WriteFile()) return true;
    // The file (with its journal) still holds the removed entries; so does
    // memory again.
    RestoreRange(first, removed);
    return false;
}

bool objIndexFile::ChangeEntries(const std::vector<const void*>& remove,
                                 const std::vector<const void*>& insert, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (insert.empty() && std::none_of(remove.begin(), remove.end(),
                                       [&](const void* e) { return GetPosition(e, compare) >= 0; }))
        return true; // nothing to change or write
    const ChangeWay way = PrepareChange();
    const std::size_t size = m_entrySize;
    const auto at = [&](std::uint32_t position) -> const char* { return m_entries.At(position); };

    // The change is written as if each entry went out and then each came in on
    // its own, in the order given: a removal takes the first entry of its key
    // still there, an insert goes before the entries of an equal key. Those
    // steps are the journal's records; memory changes once for all removals
    // and once for all inserts (block by block, or in one pass for many).
    //
    // Removals: the entry each key takes, as a position of the array as it is.
    std::vector<std::uint32_t> gone; // in the order given
    {
        // A taken position points on to the next one that may be free, the
        // paths shortened as they are walked: many removals of one key cost
        // n log n together, not a walk over all those taken before each.
        std::unordered_map<std::uint32_t, std::uint32_t> nextFree;
        const auto firstFree = [&](std::uint32_t position) {
            std::uint32_t free = position;
            for (auto it = nextFree.find(free); it != nextFree.end(); it = nextFree.find(free))
                free = it->second;
            while (position != free) { // every position passed points straight to it
                auto it = nextFree.find(position);
                position = it->second;
                it->second = free;
            }
            return free;
        };
        const std::uint32_t count = m_entries.Count();
        // The first entry of each key, searched in key order: neighbouring
        // searches share their path through the blocks, so a bulk of random
        // keys does not miss the cache at every step.
        constexpr std::uint32_t kAbsent = ~std::uint32_t(0);
        std::vector<std::uint32_t> firstOf(remove.size(), kAbsent);
        if (count > 0) {
            std::vector<std::uint32_t> byKey(remove.size());
            for (std::size_t i = 0; i < byKey.size(); ++i)
                byKey[i] = static_cast<std::uint32_t>(i);
            std::stable_sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
                return compare.function(compare.owner, remove[a], remove[b]) < 0;
            });
            for (const std::uint32_t i : byKey) {
                std::uint32_t first = 0;
                if (m_entries.Search(remove[i], first, compare.function, compare.owner)) firstOf[i] = first;
            }
        }
        for (std::size_t i = 0; i < remove.size(); ++i) {
            const void* e = remove[i];
            if (firstOf[i] == kAbsent) continue;
            // The entries before the first of the key order before it; of those
            // from it on, the first one still there is what a search after the
            // earlier removals finds.
            const std::uint32_t position = firstFree(firstOf[i]);
            if (position >= count || compare.function(compare.owner, e, at(position)) != 0) continue;
            nextFree[position] = position + 1;
            gone.push_back(position);
        }
    }
    // Each removal's position at its turn: its position less the removals
    // before it in the order given that stood in front of it.
    std::vector<std::uint32_t> removedAt(gone.size());
    std::vector<std::uint32_t> sortedGone(gone);
    std::sort(sortedGone.begin(), sortedGone.end());
    {
        std::vector<std::uint32_t> tree(sortedGone.size() + 1, 0); // counts by rank (Fenwick)
        for (std::size_t k = 0; k < gone.size(); ++k) {
            const auto rank = static_cast<std::size_t>(
                std::lower_bound(sortedGone.begin(), sortedGone.end(), gone[k]) - sortedGone.begin());
            std::uint32_t before = 0;
            for (std::size_t i = rank; i > 0; i -= i & (~i + 1))
                before += tree[i];
            for (std::size_t i = rank + 1; i < tree.size(); i += i & (~i + 1))
                ++tree[i];
            removedAt[k] = gone[k] - before;
        }
    }
    std::vector<char> removedBytes; // in the order of sortedGone
    removedBytes.reserve(sortedGone.size() * size);
    for (const std::uint32_t position : sortedGone) {
        const char* entry = at(position);
        removedBytes.insert(removedBytes.end(), entry, entry + size);
    }
    CloseGaps(sortedGone);

    // Inserts: each one's position at its turn, counted over the array after the
    // removals and the inserts before it, and its bytes as stored. An insert
    // stands behind the entries of the array with a smaller key (before) and
    // behind the earlier inserts with a smaller key; of equal keys the later
    // insert stands in front. Counted by key rank, so many inserts (a bulk of
    // one key) cost n log n, not n squared.
    const std::size_t n = insert.size();
    std::vector<std::uint32_t> insertedAt(n);
    std::vector<char> insertedBytes(n * size, 0);
    std::vector<std::uint32_t> before(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        m_copy(insertedBytes.data() + i * size, insert[i], true);
    const auto stored = [&](std::size_t i) { return insertedBytes.data() + i * size; };
    // The inserts by key, equal keys the later turn first: their final order.
    std::vector<std::uint32_t> byKey(n);
    for (std::size_t i = 0; i < n; ++i)
        byKey[i] = static_cast<std::uint32_t>(n - 1 - i);
    std::stable_sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare.function(compare.owner, insert[a], stored(b)) < 0;
    });
    // Where each goes among the entries there, searched in key order (the
    // searches share their path through the blocks).
    if (m_entries.Count() > 0)
        for (const std::uint32_t i : byKey) {
            std::uint32_t first = 0;
            m_entries.Search(insert[i], first, compare.function, compare.owner);
            before[i] = first;
        }
    std::vector<std::uint32_t> rank(n, 0); // 1-based; equal keys share one
    for (std::size_t k = 0, r = 0; k < n; ++k) {
        if (k == 0 || compare.function(compare.owner, insert[byKey[k - 1]], stored(byKey[k])) != 0) ++r;
        rank[byKey[k]] = static_cast<std::uint32_t>(r);
    }
    {
        std::vector<std::uint32_t> tree(n + 1, 0); // inserts so far by rank (Fenwick)
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t smaller = 0;
            for (std::size_t k = rank[i] - 1; k > 0; k -= k & (~k + 1))
                smaller += tree[k];
            for (std::size_t k = rank[i]; k <= n; k += k & (~k + 1))
                ++tree[k];
            insertedAt[i] = before[i] + smaller;
        }
    }
    std::vector<std::uint32_t> finalPositions;
    std::vector<char> finalBytes;
    finalPositions.reserve(n);
    finalBytes.reserve(n * size);
    for (std::size_t k = 0; k < n; ++k) {
        finalPositions.push_back(before[byKey[k]] + static_cast<std::uint32_t>(k));
        const char* b = stored(byKey[k]);
        finalBytes.insert(finalBytes.end(), b, b + size);
    }
    // What undoes the change: the inserts out, the removed entries back.
    const auto undo = [&](bool inserted) {
        if (inserted) CloseGaps(finalPositions);
        if (!OpenGaps(sortedGone, removedBytes.data()))
            DeveloperLogError(m_alias + QStringLiteral(": index na mislukte wijziging niet hersteld"));
    };
    if (!OpenGaps(finalPositions, finalBytes.data())) {
        undo(false);
        return false;
    }
    if (way == ChangeWay::Memory) {
        MarkMemoryChange();
        return true;
    }
    const std::size_t records = gone.size() + insert.size();
    if (way == ChangeWay::Journal && records <= std::size_t{kMaxFollowing} + 1) {
        std::vector<QByteArray> bodies;
        bodies.reserve(records);
        for (std::size_t k = 0; k < gone.size(); ++k)
            bodies.push_back(RecordBody(JournalKind::Remove, removedAt[k], 1, nullptr,
                                        static_cast<std::uint32_t>(records - 1 - bodies.size())));
        for (std::size_t i = 0; i < insert.size(); ++i)
            bodies.push_back(RecordBody(JournalKind::Insert, insertedAt[i], 1,
                                        insertedBytes.data() + i * size,
                                        static_cast<std::uint32_t>(records - 1 - bodies.size())));
        if (AppendRecords(bodies)) {
            MarkChanged(true);
            FoldWhenDue();
            return true;
        }
    }
    if (WriteFile()) return true;
    // The file (with its journal) still holds the index as it was; so does
    // memory again.
    undo(true);
    return false;
}

namespace {
// More gaps than this are closed or opened in one pass over the index.
constexpr std::size_t kManyGaps = 1024;
} // namespace

void objIndexFile::CloseGaps(const std::vector<std::uint32_t>& positions)
{
    if (positions.empty()) return;
    const std::size_t size = m_entrySize;
    if (positions.size() > kManyGaps) {
        try {
            std::vector<char> bytes = Snapshot();
            std::size_t to = positions.front();
            const std::uint32_t count = m_entries.Count();
            for (std::size_t k = 0; k < positions.size(); ++k) {
                const std::size_t from = positions[k] + 1;
                const std::size_t end = k + 1 < positions.size() ? positions[k + 1] : count;
                if (end > from) std::memmove(bytes.data() + to * size, bytes.data() + from * size, (end - from) * size);
                to += end - from;
            }
            if (m_entries.Assign(bytes.data(), count - static_cast<std::uint32_t>(positions.size()))) return;
        } catch (const std::bad_alloc&) {
        }
        // Without the memory for one pass: run by run, as for a few.
    }
    // Runs of neighbouring positions from the last one back, each taken out of
    // its blocks at once.
    for (std::size_t k = positions.size(); k > 0;) {
        std::size_t j = k - 1;
        while (j > 0 && positions[j - 1] + 1 == positions[j])
            --j;
        m_entries.Remove(positions[j], positions[k - 1] + 1);
        k = j;
    }
}

bool objIndexFile::OpenGaps(const std::vector<std::uint32_t>& positions, const char* entries)
{
    if (positions.empty()) return true;
    const std::size_t size = m_entrySize;
    const std::uint32_t count = m_entries.Count();
    const std::uint64_t total = std::uint64_t{count} + positions.size();
    if (!FitsBlock(total * size)) return false;
    if (positions.size() > kManyGaps) {
        try {
            const std::vector<char> old = Snapshot();
            std::vector<char> bytes(static_cast<std::size_t>(total * size));
            std::size_t k = 0, from = 0;
            for (std::size_t i = 0; i < total; ++i) {
                const char* source =
                    k < positions.size() && positions[k] == i ? entries + size * k++ : old.data() + size * from++;
                std::memcpy(bytes.data() + i * size, source, size);
            }
            return m_entries.Assign(bytes.data(), static_cast<std::uint32_t>(total));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // In ascending order each run of neighbouring positions goes in at its
    // place: the entries before it are then those of the longer array.
    for (std::size_t k = 0; k < positions.size();) {
        std::size_t j = k;
        while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
            ++j;
        if (!m_entries.Insert(positions[k], entries + k * size, static_cast<std::uint32_t>(j - k + 1))) {
            CloseGaps(std::vector<std::uint32_t>(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(k)));
            return false;
        }
        k = j + 1;
    }
    return true;
}

bool objIndexFile::RemoveMarkedAndWrite(const std::vector<bool>& gone)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint32_t count = m_entries.Count();
    if (gone.size() != count) return false;
    // The entries that leave, with their places, to put back after a failed write.
    std::vector<std::uint32_t> positions;
    std::vector<char> removed;
    try {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!gone[i]) continue;
            positions.push_back(i);
            const char* entry = m_entries.At(i);
            removed.insert(removed.end(), entry, entry + m_entrySize);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (positions.empty()) return true;
    // The kept entries close up where they stand: a block of its own in place,
    // a block in the map of the file as the runs it keeps, so that neither
    // fresh memory nor copied pages of the map are needed for the removal.
    const bool mapped = m_entries.AdoptedBlocks() > 0;
    if (m_entries.CloseUpMarked(gone) != positions.size()) return false;
    MarkMemoryChange();
    if (Write(false)) {
        // The runs left in the old map are many small blocks: the file just
        // written holds the same entries whole, in pages the write left in
        // memory, and its map takes their place.
        if (mapped && m_direct && m_fileCrcKnown) {
            try {
                StwFileStream stream(m_fileName, StwOpenMode::Read);
                const std::uint64_t bytes = std::uint64_t{m_entries.Count()} * m_entrySize;
                // Only the file as it was written; the map keeps the opening's
                // file description, whose read lock goes as at Read.
                if (static_cast<std::uint64_t>(stream.Size()) == m_fileSize && m_fileSize == HeaderSize + bytes &&
                    MapEntries(stream.NativeHandle(), bytes))
                    StwLock::Unlock(stream.NativeHandle());
            } catch (const std::exception& e) {
                // The runs stay as they are.
                DeveloperLogException(QStringLiteral("objIndexFile::RemoveMarkedAndWrite"), e);
            }
        }
        return true;
    }
    if (!OpenGaps(positions, removed.data()))
        DeveloperLogError(m_alias + QStringLiteral(": index niet teruggezet (geen geheugen)"));
    return false;
}

bool objIndexFile::TakeOrderedAndWrite(std::shared_ptr<void> keeper, char* entries, std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    return TakeOrdered(std::move(keeper), entries, count) && Write(false);
}

bool objIndexFile::TakeOrdered(std::shared_ptr<void> keeper, char* entries, std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (count == 0) {
        Release();
    } else if (!FitsBlock(std::uint64_t{count} * m_entrySize) || !m_entries.Adopt(std::move(keeper), entries, count)) {
        return false;
    }
    MarkMemoryChange();
    return true;
}

std::int64_t objIndexFile::DeleteMarked(const std::vector<bool>& gone)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return -1;
    if (gone.size() != m_entries.Count()) return -1;
    const auto taken = static_cast<std::int64_t>(std::count(gone.begin(), gone.end(), true));
    if (taken == 0) return 0;
    // Direct mode rewrites the file, and puts the entries back when that fails.
    if (m_direct) return RemoveMarkedAndWrite(gone) ? taken : -1;
    // Memory mode writes at the flush: the blocks close up where they stand,
    // so a block in the map copies only its pages from its first removal on.
    if (m_entries.CloseUpMarked(gone) != taken) return -1;
    MarkMemoryChange();
    return taken;
}

void objIndexFile::RestoreRange(std::int32_t first, const std::vector<char>& bytes)
{
    if (bytes.empty()) return;
    if (!m_entries.Insert(static_cast<std::uint32_t>(first), bytes.data(),
                          static_cast<std::uint32_t>(bytes.size() / m_entrySize)))
        DeveloperLogError(m_alias + QStringLiteral(": index niet teruggezet (geen geheugen)"));
}

void objIndexFile::Sort()
{
    Sort(m_compareEntries);
}

void objIndexFile::Sort(IndexEntryCompare compare)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t count = m_entries.Count();
    if (count < 2) return;
    m_memoryAhead = true;
    // Sorted in one array (not cleared first: the copy fills it whole), then
    // put into blocks again.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[std::size_t{count} * m_entrySize]);
    if (!bytes) {
        DeveloperLogError(m_alias + QStringLiteral(": index niet gesorteerd (geen geheugen)"));
        return;
    }
    m_entries.CopyOut(0, count, bytes.get());
    QuickSort(0, static_cast<std::int32_t>(count), compare.function, compare.owner, m_swapEntries.function,
              m_swapEntries.owner, bytes.get());
    // The blocks of before go first: the sorted array holds every entry, and
    // the new blocks take the memory they leave instead of fresh pages.
    m_entries.Clear();
    if (!m_entries.Assign(bytes.get(), count))
        DeveloperLogError(m_alias + QStringLiteral(": index na sorteren niet teruggezet (geen geheugen)"));
}
