#pragma once
// A table from ancestor numbers, or pairs of them, to a 32-bit value, held in
// one array with open addressing: the walks look a key up per step, a million
// times, and a node per entry would cost more than the walk itself. The zero
// key marks an empty slot (numbers are never 0; a pair is never (0, b)).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kinship {

using NumberPair = std::pair<std::uint64_t, std::uint64_t>;

template <class Key> class KeyTable
{
public:
    std::size_t Size() const { return m_count; }

    // The value of the key, or nullptr.
    const std::uint32_t* Find(const Key& key) const
    {
        if (m_slots.empty()) return nullptr;
        for (std::size_t i = Home(key) & m_mask;; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (s.key == Key{}) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    // Mostly asked for keys that are not there: a bitmap eight times the slots
    // (one bit per key, in the cache where the slots are not) answers most of
    // those without touching a slot.
    bool Contains(const Key& key) const
    {
        if (m_slots.empty()) return false;
        const std::size_t bit = FilterBit(Home(key));
        if ((m_filter[bit / 64] & (std::uint64_t(1) << (bit % 64))) == 0) return false;
        return Find(key) != nullptr;
    }

    // Puts the key in with the value, or sets the value of the key there.
    void Set(const Key& key, std::uint32_t value)
    {
        if (2 * (m_count + 1) > m_slots.size()) Grow();
        if (Place(key, value)) ++m_count;
    }

    void Clear()
    {
        m_slots = {};
        m_filter = {};
        m_mask = 0;
        m_count = 0;
    }

private:
    struct Slot
    {
        Key key{};
        std::uint32_t value = 0;
    };

    static std::uint64_t Mix(std::uint64_t h)
    {
        h ^= h >> 31;
        h *= 0xBF58'476D'1CE4'E5B9ull;
        h ^= h >> 29;
        return h;
    }
    static std::size_t Home(std::uint64_t key) { return std::size_t(Mix(key * 0x9E37'79B9'7F4A'7C15ull)); }
    static std::size_t Home(const NumberPair& key)
    {
        return std::size_t(
            Mix(key.first * 0x9E37'79B9'7F4A'7C15ull ^ (key.second + 0x632B'E59B'D9B4'E019ull)));
    }

    std::size_t FilterBit(std::size_t home) const
    {
        return std::size_t((std::uint64_t(home) * 0x9E37'79B9'7F4A'7C15ull) >> m_filterShift);
    }

    // True when the key was new.
    bool Place(const Key& key, std::uint32_t value)
    {
        const std::size_t bit = FilterBit(Home(key));
        m_filter[bit / 64] |= std::uint64_t(1) << (bit % 64);
        for (std::size_t i = Home(key) & m_mask;; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (s.key == key) {
                s.value = value;
                return false;
            }
            if (s.key == Key{}) {
                s = {key, value};
                return true;
            }
        }
    }

    void Grow()
    {
        std::vector<Slot> old(m_slots.empty() ? 1024 : 2 * m_slots.size());
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        m_filter.assign(m_slots.size() / 8, 0);
        m_filterShift = 64 - std::countr_zero(m_slots.size() * 8);
        for (const Slot& s : old)
            if (s.key != Key{}) Place(s.key, s.value);
    }

    std::vector<Slot> m_slots;
    std::vector<std::uint64_t> m_filter;
    int m_filterShift = 64;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

} // namespace kinship
