/*
 * Builds one run's name table as a sorted vector of entries with a hash of their indices beside
 * it, and keeps both in step when a template function is added. The constructor copies the
 * built-in rows; DefineFunction finds its place by binary search, inserts, makes the hash again
 * and moves the saved indices on. Find goes through the hash alone. The marks of functions and the
 * stack of return places sit in vectors of their own.
 */
#include "tags/TagTokens.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kInitialFunctions = 20;

QStringView NameOf(const TagTokens::Entry& entry)
{
    return QStringView(entry.name, entry.nameLength);
}

} // namespace

TagTokens::TagTokens()
{
    const auto sorted = SortedTagRows();
    m_entries.reserve(sorted.size() + kInitialFunctions);
    for (const TagRow* row : sorted) {
        const auto length = std::char_traits<char16_t>::length(row->name);
        m_entries.push_back({row->name, std::int32_t(length), row->token, row->kind, row->flags, row->caption, -1});
        if (length > 0)
            NoteFirstChar(row->name[0]);
    }
    m_functionMarks.reserve(kInitialFunctions);
    m_functionNames.reserve(kInitialFunctions);
    m_returns.reserve(kInitialFunctions);
    RebuildHash();
}

void TagTokens::RebuildHash()
{
    // Doubles from 64 to at least twice the entries: 100 entries need 200 cells and get 256. The
    // power of two lets the mask stand in for a modulo, and the free cells end each probe in Find.
    std::size_t cells = 64;
    while (cells < 2 * m_entries.size())
        cells *= 2;
    std::vector<std::int32_t> hash(cells, 0);
    const auto mask = std::uint32_t(cells - 1);
    // Entry 0 is left out because index 0 marks a free cell.
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        std::uint32_t at = HashName(e.name, e.nameLength) & mask;
        while (hash[at] != 0)
            at = (at + 1) & mask;
        hash[at] = std::int32_t(i);
    }
    // The old hash is replaced only here, so a failed allocation above leaves it usable.
    m_hash.swap(hash);
    m_hashMask = mask;
}

std::int32_t TagTokens::Find(QStringView name) const
{
    // Cut to one over the limit before narrowing, so an overlong name fails the length check
    // instead of wrapping to a valid length.
    return Find(name.utf16(), std::int32_t(std::min<qsizetype>(name.size(), kMaxTagNameLength + 1)));
}

std::int32_t TagTokens::Find(const char16_t* name, std::int32_t length) const
{
    if (length <= 0 || length > kMaxTagNameLength)
        return 0; // the empty entry 0 is what no name finds
    for (std::uint32_t at = HashName(name, length) & m_hashMask;; at = (at + 1) & m_hashMask) {
        const std::int32_t index = m_hash[at];
        if (index == 0)
            return 0;
        const Entry& e = m_entries[std::size_t(index)];
        if (e.nameLength == length && std::memcmp(e.name, name, std::size_t(length) * sizeof(char16_t)) == 0)
            return index;
    }
}

bool TagTokens::DefineFunction(QStringView name, TagMark mark)
{
    if (name.isEmpty() || name.size() > kMaxTagNameLength)
        return false; // no word could ever call it
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                                     [](const Entry& entry, QStringView key) { return NameOf(entry).compare(key) < 0; });
    if (it != m_entries.end() && NameOf(*it) == name) {
        if (it->token != kTokenFunction)
            return false; // a tag's name is taken
        return m_functionMarks[std::size_t(it->function)] == mark;
    }
    // The entry points into this copy, whose address stays the same when the unique_ptr moves into
    // m_functionNames.
    auto copy = std::make_unique<char16_t[]>(std::size_t(name.size()) + 1);
    std::memcpy(copy.get(), name.utf16(), std::size_t(name.size()) * sizeof(char16_t));
    copy[std::size_t(name.size())] = 0;
    const Entry entry{copy.get(), std::int32_t(name.size()), kTokenFunction, TagKind::Meta,
                      TagFlag::NoParameters, nullptr, std::int32_t(m_functionMarks.size())};
    // Kept as an index, as the insert may invalidate the iterator.
    const std::int32_t place = std::int32_t(it - m_entries.begin());
    // Room first, so that nothing can fail once the table has the new entry.
    if (m_functionMarks.size() == m_functionMarks.capacity())
        m_functionMarks.reserve(m_functionMarks.size() * 2 + kInitialFunctions);
    if (m_functionNames.size() == m_functionNames.capacity())
        m_functionNames.reserve(m_functionNames.size() * 2 + kInitialFunctions);
    m_entries.insert(it, entry);
    try {
        RebuildHash();
    } catch (...) {
        // The hash was not swapped yet, so without the entry the old indices are right again.
        m_entries.erase(m_entries.begin() + place);
        throw;
    }
    NoteFirstChar(name.front().unicode());
    // Indices at or after the new entry moved one place on.
    if (m_pushBack >= place)
        ++m_pushBack;
    if (m_lastIndex >= place)
        ++m_lastIndex;
    m_functionNames.push_back(std::move(copy)); // room was made above: no throw
    m_functionMarks.push_back(mark);
    return true;
}

// Takes the latest return place first; with none left, mark stays as it was.
bool TagTokens::PopReturn(TagMark& mark)
{
    if (m_returns.empty())
        return false;
    mark = m_returns.back();
    m_returns.pop_back();
    return true;
}
