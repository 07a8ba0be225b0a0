/*
 * Searching and inserting share one binary search, whose output position is either the match or
 * the place where the key belongs; an insertion opens a slot there and copies the entry in. The
 * order of the array is thus the order of the comparison used, so a table has to be searched with
 * the comparison it was filled with. Insertions and removals shift entries, and growth replaces
 * the array, so a position or a pointer from At holds only until the next change.
 */
#include "base/Symbol.h"

#include <limits>

namespace {

const char16_t kErrorKey[] = u"error";

void ResetSentinel(SymbolEntry& sentinel)
{
    sentinel.key = kErrorKey;
    sentinel.data[0] = -1;
    sentinel.data[1] = 0;
    sentinel.data[2] = 0;
    sentinel.data[3] = 0;
}

// Signed 64-bit, so that size products are worked out in 64 bits and can be checked against the
// 32-bit limit before they are narrowed.
constexpr std::int64_t kEntrySize = sizeof(SymbolEntry);

} // namespace

Symbol::Symbol(std::uint32_t initialCapacity) : m_capacity(0), m_entries(nullptr), m_sentinel{}, m_count(0)
{
    ResetSentinel(m_sentinel);
    const std::int64_t bytes = kEntrySize * initialCapacity;
    // With a capacity of zero, a size past the limit or a failed allocation the capacity stays 0,
    // and each later insertion returns 0.
    if (initialCapacity > 0 && bytes <= std::numeric_limits<std::int32_t>::max()) {
        m_entries = static_cast<SymbolEntry*>(MemNewFilled(static_cast<std::int32_t>(bytes), 0));
        if (m_entries) m_capacity = initialCapacity;
    }
}

Symbol::~Symbol()
{
    MemFree(m_entries);
}

std::int16_t Symbol::CompareKey(void*, const void* key, const void* element)
{
    const auto* a = static_cast<const char16_t*>(key);
    const char16_t* b = static_cast<const SymbolEntry*>(element)->key;
    // A null text counts as empty on either side.
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    if (*a == *b) return 0;
    // For "ab" against "abc" the loop stops at the terminator of "ab"; 0 is below 'c', so the
    // answer is -1.
    return static_cast<std::uint16_t>(*a) < static_cast<std::uint16_t>(*b) ? -1 : 1;
}

std::int32_t Symbol::FindWith(const void* key, BinarySearchCompare compare, void* context) const
{
    std::int32_t position = 0;
    if (BinarySearch(key, position, m_entries, static_cast<std::int32_t>(kEntrySize),
                     static_cast<std::int32_t>(m_count), compare, context))
        return position;
    return -1;
}

std::int32_t Symbol::Find(const char16_t* key) const
{
    return FindWith(key, &Symbol::CompareKey, nullptr);
}

bool Symbol::OpenSlot(std::int32_t position)
{
    // A position equal to the count is valid and appends.
    if (position < 0 || static_cast<std::uint32_t>(position) > m_count) return false;
    if (m_count == m_capacity) {
        const std::int64_t newCapacity = std::int64_t{m_capacity} * 2;
        const std::int64_t bytes = newCapacity * kEntrySize;
        if (newCapacity == 0 || bytes > std::numeric_limits<std::int32_t>::max()) return false;
        auto* grown = static_cast<SymbolEntry*>(MemNew(static_cast<std::int32_t>(bytes)));
        // The old array is still in place here, so a failed growth leaves the table as it was.
        if (!grown) return false;
        MemCopy(m_entries, grown, static_cast<std::int32_t>(kEntrySize * m_capacity));
        MemFree(m_entries);
        m_entries = grown;
        m_capacity = static_cast<std::uint32_t>(newCapacity);
    }
    // Moves the tail up by one: opening position 1 of 3 entries shifts entries 1 and 2 to 2 and 3.
    // The two ranges can overlap, and capacity for the extra entry must be assured first.
    if (static_cast<std::uint32_t>(position) != m_count)
        MemCopy(m_entries + position, m_entries + position + 1,
                static_cast<std::int32_t>(kEntrySize * (m_count - static_cast<std::uint32_t>(position))));
    ++m_count;
    return true;
}

int Symbol::InsertWith(const SymbolEntry* entry, BinarySearchCompare compare, void* context)
{
    if (!entry) return 0;
    std::int32_t position = 0;
    if (BinarySearch(entry->key, position, m_entries, static_cast<std::int32_t>(kEntrySize),
                     static_cast<std::int32_t>(m_count), compare, context))
        return 0;
    // A table without an array has its search position at 0 and cannot grow.
    if (!OpenSlot(position)) return 0;
    m_entries[position] = *entry;
    return 1;
}

int Symbol::Insert(const SymbolEntry* entry)
{
    return InsertWith(entry, &Symbol::CompareKey, nullptr);
}

void Symbol::Remove(const char16_t* key)
{
    const std::int32_t p = Find(key);
    if (p < 0) return;
    const auto next = static_cast<std::uint32_t>(p) + 1;
    // Removing the last entry moves nothing; lowering the count is enough. The capacity never
    // shrinks.
    if (next < m_count)
        MemCopy(m_entries + next, m_entries + p, static_cast<std::int32_t>(kEntrySize * (m_count - next)));
    --m_count;
}

// Accepts the -1 of a failed Find directly and answers it with the sentinel.
SymbolEntry* Symbol::At(std::int32_t position)
{
    if (position < 0 || static_cast<std::uint32_t>(position) >= m_count) {
        // A caller may have written into the sentinel it was given last time.
        ResetSentinel(m_sentinel);
        return &m_sentinel;
    }
    return m_entries + position;
}
