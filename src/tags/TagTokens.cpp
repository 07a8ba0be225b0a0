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

// Ordinal order of UTF-16 units, a prefix first (inline, unlike QStringView::compare).
bool EntryLess(const TagTokens::Entry& entry, std::u16string_view key)
{
    return std::u16string_view(entry.name, std::size_t(entry.nameLength)) < key;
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
}

std::int32_t TagTokens::Find(QStringView name) const
{
    return Find(name.utf16(), std::int32_t(std::min<qsizetype>(name.size(), kMaxTagNameLength + 1)));
}

std::int32_t TagTokens::Find(const char16_t* name, std::int32_t length) const
{
    if (length > kMaxTagNameLength)
        return 0;
    const std::u16string_view key(name, std::size_t(length));
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key, EntryLess);
    if (it == m_entries.end() || std::u16string_view(it->name, std::size_t(it->nameLength)) != key)
        return 0;
    return std::int32_t(it - m_entries.begin());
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
    auto copy = std::make_unique<char16_t[]>(std::size_t(name.size()) + 1);
    std::memcpy(copy.get(), name.utf16(), std::size_t(name.size()) * sizeof(char16_t));
    copy[std::size_t(name.size())] = 0;
    const Entry entry{copy.get(), std::int32_t(name.size()), kTokenFunction, tagkind::Meta,
                      tagflag::NoParameters, nullptr, std::int32_t(m_functionMarks.size())};
    const std::int32_t place = std::int32_t(it - m_entries.begin());
    m_entries.insert(it, entry);
    NoteFirstChar(name.front().unicode());
    // Indices at or after the new entry moved one place on.
    if (m_pushBack >= place)
        ++m_pushBack;
    if (m_lastIndex >= place)
        ++m_lastIndex;
    m_functionNames.push_back(std::move(copy));
    m_functionMarks.push_back(mark);
    return true;
}

bool TagTokens::PopReturn(TagMark& mark)
{
    if (m_returns.empty())
        return false;
    mark = m_returns.back();
    m_returns.pop_back();
    return true;
}
