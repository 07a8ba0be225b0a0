#include "base/objBitset.h"

void objBitset::Insert(bool bit)
{
    if (m_bits.empty())
        m_bits.push_back(bit);
    else
        m_bits.insert(m_bits.begin() + 1, bit);
}

std::int64_t objBitset::ToInt64() const
{
    // Unsigned, so that bits shifted out at the top are simply lost.
    std::uint64_t value = 0;
    for (const bool bit : m_bits)
        value = value * 2 + (bit ? 1 : 0);
    return static_cast<std::int64_t>(value);
}
