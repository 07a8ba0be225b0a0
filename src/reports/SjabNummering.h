#pragma once
// The numbering of person sets: ancestor numbers held as decimal texts (they
// double with every generation and soon pass any machine integer), the
// per-generation counters of the descendant collection, and generation numbers
// in Roman numerals with a letter number per member ("III-b").

#include <QString>

#include <cstdint>
#include <vector>

namespace SjabNummer {

// The decimal text 2n + a (a is 0 or 1).
QString ParentNumber(const QString& n, int a);
inline QString FatherNumber(const QString& n) { return ParentNumber(n, 0); }
inline QString MotherNumber(const QString& n) { return ParentNumber(n, 1); }
// n div 2; at least one digit stays.
QString ChildNumber(const QString& n);
// -1, 0 or 1; the shorter text is the smaller.
int CompareNumbers(const QString& n, const QString& m);
// The generation in Roman numerals; unless plain or single, the separator and
// the member as a bijective base-26 letter number (1 a, 26 z, 27 aa). Empty when
// both are 0.
QString RomanNumeral(std::int32_t generation, std::int32_t member, const QString& separator, bool plain,
                     bool single);

// Counters of persons per generation (of the last fill).
class VolgNummer
{
public:
    void Reset() { m_counts.assign(10, 0); }
    std::int32_t Next(std::int32_t generation);
    bool IsSingle(std::int32_t generation) const;

private:
    std::vector<std::int32_t> m_counts = std::vector<std::int32_t>(10, 0);
};

} // namespace SjabNummer
