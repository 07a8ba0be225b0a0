#pragma once
// What the files of the text store share about its records in memory (store
// internal): the largest block the store keeps, the record magics and the
// little-endian words of a header.

#include "store/TxtFile.h"

#include <QtEndian>

#include <cstdint>
#include <limits>

namespace TxtFileRecords {

inline constexpr std::uint32_t kMaxBlock = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

inline bool IsMagic(std::uint32_t value)
{
    return value == objTxtFile::MagicIgnoreCase || value == objTxtFile::MagicCaseSensitive ||
           value == objTxtFile::MagicNext;
}

inline std::uint32_t Le32At(const char* p)
{
    return qFromLittleEndian<std::uint32_t>(p);
}

} // namespace TxtFileRecords
