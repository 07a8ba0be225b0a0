#pragma once
// The entries of the tree's index files other than the relation index (whose
// entry, RELATIE_IDX, belongs to the person records), and the orders of all
// eight. Every entry is the exact byte image the index file stores; the orders
// decide the layout of the files on disk, so readers of older trees depend on
// them.
//
// Each order is a pair: the key comparison that a search uses (a key entry
// against a stored one) and the entry comparison that sorting and insertion use.
// Both answer -1, 0 or 1.

#include "person/RelatieIdx.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A person's birth record: the person and the slot of the birth record.
struct GEBOORTE_IDX
{
    std::uint32_t Persoon = 0;
    std::uint32_t Record = 0;
};

// A person's death record.
struct OVERLIJDEN_IDX
{
    std::uint32_t Persoon = 0;
    std::uint32_t Record = 0;
};

// The relation-event record of a couple, found by its relation code.
struct HUWELIJK_IDX
{
    std::uint32_t Persoon1 = 0;
    std::uint32_t Persoon2 = 0;
    std::uint32_t Record = 0;
    std::uint32_t RelatieCode = 0;
    std::uint32_t Gereserveerd16 = 0; // written as 0

    HUWELIJK_IDX() = default;
    // A search key: the relation code and nothing else.
    explicit HUWELIJK_IDX(std::uint32_t relatieCode) : RelatieCode(relatieCode) {}
};

// A group record.
struct GROEP_IDX
{
    std::uint32_t Groep = 0;
    std::uint32_t Record = 0;
};

// The condition record of a group.
struct CONDITIE_IDX
{
    std::uint32_t Groep = 0;
    std::uint32_t Record = 0;
};

// An online match of a person. Only the person and the second word order the
// index; the third word is carried along.
struct MyHeritageMatchIndex
{
    std::uint32_t Persoon = 0;
    std::int32_t Tweede = 0;
    std::uint32_t Derde = 0;
};

// An online value-add: ordered by its first three words; the fourth is carried
// along. A fresh entry has match type -1 (none), as a fresh value-add has; the
// word is always written, so entries stored with 0 read as they were.
struct MyHeritageValueAddIndex
{
    std::uint32_t Eerste = 0;
    std::int32_t Tweede = 0;
    std::int32_t Derde = -1;
    std::uint32_t Vierde = 0;
};

#pragma pack(pop)

static_assert(sizeof(GEBOORTE_IDX) == 8 && sizeof(OVERLIJDEN_IDX) == 8);
static_assert(sizeof(GROEP_IDX) == 8 && sizeof(CONDITIE_IDX) == 8);
static_assert(sizeof(HUWELIJK_IDX) == 20 && offsetof(HUWELIJK_IDX, Record) == 8 &&
              offsetof(HUWELIJK_IDX, RelatieCode) == 12 && offsetof(HUWELIJK_IDX, Gereserveerd16) == 16);
static_assert(sizeof(MyHeritageMatchIndex) == 12 && offsetof(MyHeritageMatchIndex, Tweede) == 4);
static_assert(sizeof(MyHeritageValueAddIndex) == 16 && offsetof(MyHeritageValueAddIndex, Derde) == 8);
static_assert(sizeof(RELATIE_IDX) == 32);

namespace StamboomOrde {

// Relation index: a search looks at the person alone, so it finds the person's
// first entry; entries are ordered by person, other person, link type, sub-kind
// and relation code.
std::int16_t RelatieSleutel(const RELATIE_IDX& key, const RELATIE_IDX& entry);
std::int16_t Relaties(const RELATIE_IDX& a, const RELATIE_IDX& b);

std::int16_t Geboorte(const GEBOORTE_IDX& a, const GEBOORTE_IDX& b);
std::int16_t Overlijden(const OVERLIJDEN_IDX& a, const OVERLIJDEN_IDX& b);
std::int16_t Huwelijk(const HUWELIJK_IDX& a, const HUWELIJK_IDX& b);
std::int16_t Groep(const GROEP_IDX& a, const GROEP_IDX& b);
std::int16_t Conditie(const CONDITIE_IDX& a, const CONDITIE_IDX& b);
std::int16_t Match(const MyHeritageMatchIndex& a, const MyHeritageMatchIndex& b);
std::int16_t ValueAdd(const MyHeritageValueAddIndex& a, const MyHeritageValueAddIndex& b);

} // namespace StamboomOrde
