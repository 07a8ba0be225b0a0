#pragma once
// A sequence of bits that the relatives worker turns into numbers.

#include <cstdint>
#include <vector>

class objBitset
{
public:
    // The first bit goes to the front; every later one directly after the first.
    void Insert(bool bit);
    void Clear() { m_bits.clear(); }
    std::size_t Count() const { return m_bits.size(); }
    bool Bit(std::size_t index) const { return m_bits.at(index); }

    // The bits as a number, the first bit most significant; with more than 64 bits
    // the earliest are shifted out. 0 for no bits.
    std::int64_t ToInt64() const;

private:
    std::vector<bool> m_bits;
};
