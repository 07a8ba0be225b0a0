#pragma once
// The used sets of every text store of a tree at once, for the clean-up: each
// record file is read once for all stores (Stamboom::GebruikteTeksten reads
// the files that hold a store's kind for that store alone). The numbers of a
// store are marked in a table by number sized by the store's count; a number
// above it is kept aside, so that Van answers exactly what
// Stamboom::GebruikteTeksten answers for the same records.

#include <cstdint>
#include <vector>

class Stamboom;

class AlleGebruikteTeksten
{
public:
    static constexpr std::int32_t kSoorten = 26;

    // Reads every holder of the table (TekstHouders.h) of the tree's records.
    explicit AlleGebruikteTeksten(Stamboom& boom);

    // The used set of store kind soort (0 to 25): the numbers in rising order,
    // each once, 0 never.
    std::vector<std::uint32_t> Van(std::int32_t soort) const;
    // Whether every file that holds texts of the kind was read whole.
    bool Volledig(std::int32_t soort) const;

private:
    void Neem(std::int32_t soort, std::uint32_t nummer);

    // Per kind a bit by number (64 to a word), below m_grens of the kind.
    std::vector<std::vector<std::uint64_t>> m_gezien;
    std::vector<std::uint32_t> m_grens;
    std::vector<std::vector<std::uint32_t>> m_boven; // per kind, the numbers above that
    std::vector<bool> m_volledig;
};
