#pragma once
// Ranks of text numbers for sorting many persons, and the packing of a key into
// 64-bit words. A whole-list sort computes one collation key per distinct text
// number of a store, ranks them once and then compares plain numbers. The comparison is the program's text
// comparison with flags 33 (ignore case, and diacritics when digit-aware compare is on), of the sorting text
// of each number; a missing text comes first.

#include "person/PersonenLijstBron.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The program setting of digit-aware compare, read once per sort.
bool NatuurlijkVergelijken();

// The sort key of a text number's sorting text; none for 0 or a missing text,
// which sorts before every text.
std::optional<QByteArray> TekstSorteerSleutel(const PersonenLijstBron& bron, TekstBestand bestand,
                                              std::uint32_t nummer, bool natuurlijk);

// Ranks of the text numbers of one store: equal sorting texts share a rank,
// a missing text has rank 0.
class RangTabel
{
public:
    // nummers: the distinct text numbers used, ascending. verder, when given,
    // is told every 1,024 keys made how many were made (and the total); false
    // from it stops the filling and Vul answers false (the table is then
    // unusable).
    bool Vul(const PersonenLijstBron& bron, TekstBestand bestand, std::vector<std::uint32_t> nummers,
             bool natuurlijk, const std::function<bool(std::size_t klaar, std::size_t totaal)>& verder = {});
    std::uint32_t Rang(std::uint32_t nummer) const;
    // The bits a rank needs (at least 1).
    std::uint8_t Bits() const;

private:
    std::vector<std::uint32_t> m_direct;
    std::vector<std::uint32_t> m_nummers;
    std::vector<std::uint32_t> m_rang;
    std::uint32_t m_hoogste = 0;
};

// The distinct text numbers of one store, gathered without sorting a value per
// person: numbers up to a bound set by the person count are marked in a bit
// table, larger ones (rare) are kept and sorted.
class GebruikteNummers
{
public:
    explicit GebruikteNummers(std::size_t personen);
    void Zet(std::uint32_t nummer);
    // Ascending, each once.
    std::vector<std::uint32_t> Nummers();

private:
    std::uint64_t m_grens;
    std::vector<std::uint64_t> m_bits;
    std::vector<std::uint32_t> m_groot;
};

// Writes fields most significant first into a row of 64-bit words.
class Pakker
{
public:
    explicit Pakker(std::uint64_t* woorden) : m_woord(woorden) {}
    void Zet(std::uint64_t waarde, std::uint8_t bits)
    {
        while (bits > 0) {
            const std::uint8_t past = std::min<std::uint8_t>(bits, m_vrij);
            const std::uint64_t deel =
                (waarde >> (bits - past)) & (past == 64 ? ~0ull : ((1ull << past) - 1));
            m_vrij = static_cast<std::uint8_t>(m_vrij - past);
            *m_woord |= m_vrij == 64 ? deel : deel << m_vrij;
            bits = static_cast<std::uint8_t>(bits - past);
            if (m_vrij == 0) {
                ++m_woord;
                m_vrij = 64;
            }
        }
    }

private:
    std::uint64_t* m_woord;
    std::uint8_t m_vrij = 64;
};
