/*
 * Answers lookups of tag rows by name and by token number over the static row table. The first
 * lookup that needs them builds two indexes of pointers to the static rows, one sorted by name for
 * binary search and one addressed by token; later calls share them unchanged. Field code lookups
 * go through a fallback that retries without the last character, then take the token or caption
 * from the row found.
 */
#include "tags/TagTable.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

QStringView NameOf(const TagRow* row)
{
    return QStringView(row->name);
}

// Ordinal order of UTF-16 code units, a prefix first.
bool NameLess(const TagRow* row, QStringView name)
{
    // Must order names as the sort in TheTables does, or the binary search misses rows.
    return QStringView(row->name).compare(name, Qt::CaseSensitive) < 0;
}

struct Tables
{
    std::vector<const TagRow*> sorted;
    std::vector<const TagRow*> byToken; // indexed by token; aliases resolved
};

// Of two rows sharing a number, the stored field tables name these.
constexpr std::array<const char16_t*, 4> kPreferredAliases = {u"_FACTNOTE", u"_DIVDATE", u"_CONTDATE",
                                                              u"_PRIVFILT"};

const Tables& TheTables()
{
    // Initialisation of a local static runs once, even when threads make the first call together.
    static const Tables tables = [] {
        Tables t;
        const auto rows = StaticTagRows();
        t.sorted.reserve(rows.size());
        std::int32_t highest = 0;
        for (const TagRow& row : rows) {
            t.sorted.push_back(&row);
            highest = std::max(highest, row.token);
        }
        std::sort(t.sorted.begin(), t.sorted.end(),
                  [](const TagRow* a, const TagRow* b) { return NameOf(a).compare(NameOf(b)) < 0; });
        // One slot beyond the highest token; numbers no row carries stay nullptr. Tokens must not
        // be negative, as they index this vector.
        t.byToken.assign(std::size_t(highest) + 1, nullptr);
        for (const TagRow& row : rows) {
            const TagRow*& slot = t.byToken[std::size_t(row.token)];
            const bool preferred = std::find_if(kPreferredAliases.begin(), kPreferredAliases.end(), [&](auto n) {
                                       return NameOf(&row) == QStringView(n);
                                   }) != kPreferredAliases.end();
            // The first row in table order keeps the slot unless a preferred alias comes later.
            if (!slot || preferred)
                slot = &row;
        }
        return t;
    }();
    return tables;
}

const TagRow* FindWithFallback(QStringView name)
{
    if (name.isEmpty())
        return nullptr;
    if (const TagRow* row = FindTagRow(name))
        return row;
    // An unknown one-character name is cut to the empty text, which finds the empty row and so
    // still gives token 0.
    return FindTagRow(name.chopped(1));
}

} // namespace

std::span<const TagRow* const> SortedTagRows()
{
    return TheTables().sorted;
}

const TagRow* FindTagRow(QStringView name)
{
    if (name.size() > kMaxTagNameLength)
        return nullptr;
    const auto& sorted = TheTables().sorted;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name, NameLess);
    // lower_bound may stop at a neighbouring name, so equality decides.
    if (it == sorted.end() || NameOf(*it) != name)
        return nullptr;
    return *it;
}

const TagRow* TagRowByToken(std::int32_t token)
{
    const auto& byToken = TheTables().byToken;
    if (token < 0 || std::size_t(token) >= byToken.size())
        return nullptr;
    return byToken[std::size_t(token)];
}

std::int32_t TagTokenByName(QStringView name)
{
    const TagRow* row = FindWithFallback(name);
    return row ? row->token : kTokenNone;
}

QString TagCaption(QStringView name)
{
    const TagRow* row = FindWithFallback(name);
    return row && row->caption ? QString::fromUtf16(row->caption) : QString();
}
