#pragma once

// The entry of the index tests: a key the comparisons read and a tag that tells
// equal keys apart; and the bytes of an index file that holds such entries.

#include "StoreTestSupport.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace indextest {

#pragma pack(push, 1)
struct Item
{
    std::uint32_t key = 0;
    std::uint32_t tag = 0; // tells equal keys apart; no comparison reads it
};
#pragma pack(pop)

inline bool operator==(const Item& a, const Item& b)
{
    return a.key == b.key && a.tag == b.tag;
}

// The index file holding the items in that order: the 20-byte header, then
// each entry's key and tag little-endian.
inline QByteArray Image(const std::vector<Item>& items)
{
    QByteArray bytes(20, '\0');
    for (const Item& e : items)
        bytes += Le32(e.key) + Le32(e.tag);
    return bytes;
}

} // namespace indextest
