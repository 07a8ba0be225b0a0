#pragma once
// The import's table of text ids by a 64-bit hash: open addressing in one
// block (16 bytes an entry, at most half full), so a look-up touches one or
// two cache lines and an insert allocates nothing until the table doubles.
// Id 0 marks a free entry (no text has id 0). The first id put under a hash
// keeps it, as std::unordered_map::emplace does: a caller checks a hit
// against the text itself.

#include <cstddef>
#include <cstdint>
#include <vector>

class GedcomTekstTabel
{
public:
    // The id under the hash; 0 for none.
    std::uint32_t Zoek(std::uint64_t hash) const
    {
        if (m_entries.empty()) return 0;
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t at = Start(hash, mask);; at = (at + 1) & mask) {
            const Entry& e = m_entries[at];
            if (e.id == 0) return 0;
            if (e.hash == hash) return e.id;
        }
    }
    // Puts the id under the hash unless the hash holds one already.
    void Zet(std::uint64_t hash, std::uint32_t id)
    {
        if (id == 0) return;
        if ((m_count + 1) * 2 > m_entries.size()) Groei();
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t at = Start(hash, mask);; at = (at + 1) & mask) {
            Entry& e = m_entries[at];
            if (e.id == 0) {
                e = Entry{hash, id};
                ++m_count;
                return;
            }
            if (e.hash == hash) return;
        }
    }
    std::size_t Aantal() const { return m_count; }
    void Leeg()
    {
        std::vector<Entry>().swap(m_entries);
        m_count = 0;
    }

private:
    struct Entry
    {
        std::uint64_t hash = 0;
        std::uint32_t id = 0;
    };
    // The hashes are FNV-1a: their high bits mixed down spread the slots.
    static std::size_t Start(std::uint64_t hash, std::size_t mask)
    {
        return std::size_t(hash ^ (hash >> 29) ^ (hash >> 47)) & mask;
    }
    void Groei()
    {
        std::vector<Entry> groter(m_entries.empty() ? 256 : m_entries.size() * 2);
        const std::size_t mask = groter.size() - 1;
        for (const Entry& e : m_entries) {
            if (e.id == 0) continue;
            std::size_t at = Start(e.hash, mask);
            while (groter[at].id != 0)
                at = (at + 1) & mask;
            groter[at] = e;
        }
        m_entries.swap(groter);
    }

    std::vector<Entry> m_entries;
    std::size_t m_count = 0;
};
