#pragma once
// A table of named entries kept sorted by key in one growable array and searched
// by binary search. The report engine's tag, variable and token tables are built
// on it. The table stores entries only: who owns a key text and what the payload
// means is up to the user of the table.

#include "base/libMemory.h"

#include <cstdint>

struct SymbolEntry
{
    const char16_t* key; // zero-terminated; kept, not copied
    // Numbers or object pointers, as the user of the table decides.
    std::intptr_t data[4];
};

class Symbol
{
public:
    explicit Symbol(std::uint32_t initialCapacity);
    ~Symbol();
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    // Position of the entry with that key, or -1.
    std::int32_t Find(const char16_t* key) const;
    std::int32_t FindWith(const void* key, BinarySearchCompare compare, void* context) const;

    // 1 when inserted at its place in key order; 0 when the key is present
    // already or the array cannot grow. The caller keeps owning key and payload.
    int Insert(const SymbolEntry* entry);
    int InsertWith(const SymbolEntry* entry, BinarySearchCompare compare, void* context);

    // Removes the entry with that key when present; its key and payload are the
    // user's to release.
    void Remove(const char16_t* key);

    // The entry at the position, or the sentinel (key "error", first payload
    // word -1) for a position outside 0..Count()-1.
    SymbolEntry* At(std::int32_t position);

    // Opens a slot at the position; its content is undefined until written.
    bool OpenSlot(std::int32_t position);

    std::uint32_t Count() const { return m_count; }
    std::uint32_t Capacity() const { return m_capacity; }

    // Code unit by code unit as unsigned 16-bit values, a prefix first; the key
    // is a zero-terminated text, the element an entry.
    static std::int16_t CompareKey(void* context, const void* key, const void* element);

private:
    std::uint32_t m_capacity;
    SymbolEntry* m_entries;
    SymbolEntry m_sentinel;
    std::uint32_t m_count;
};
