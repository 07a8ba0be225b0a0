#pragma once
// The stored record types of the record data files, each the exact byte image of
// one slot's record. Their sizes are fixed by existing tree files. Fields are
// named where the store or its callers need them; the rest of each record is
// carried as opaque bytes until the models that own the record describe them.
//
// DataFileTraits gives, per type, the slot size (a 32-bit status plus the record)
// and which operations its data file offers: the three layouts of older trees are
// only ever read, the sources file is never changed through its data file, and the
// value-add file is appended to and deleted from but never rewritten in place.

#include <cstdint>

#pragma pack(push, 1)

struct PERSOON
{
    std::uint32_t Nummer; // the person's record number, equal to its slot number
    std::uint8_t Rest[140];
};

struct GEBOORTE
{
    std::uint8_t Bytes[40];
};

struct OVERLIJDEN
{
    std::uint8_t Bytes[40];
};

struct HUWELIJK
{
    std::uint8_t Bytes[72];
};

struct FEIT
{
    std::uint32_t Nummer; // the fact's number
    std::uint8_t Rest[60];
};

struct BRON
{
    std::uint8_t Bytes[24];
};

struct ARCHIVE
{
    std::uint8_t Bytes[28];
};

struct GROEP
{
    std::uint8_t Bytes[20];
};

// A group condition: char16_t is the current layout with 16-bit texts, char the
// layout of older trees with 8-bit texts.
template <class C> struct Conditie;

template <> struct Conditie<char16_t>
{
    std::uint8_t Bytes[172];
};

template <> struct Conditie<char>
{
    std::uint8_t Bytes[108];
};

struct MyHeritageMatch
{
    std::uint8_t Bytes[124];
};

struct MyHeritageValueAdd
{
    std::uint8_t Bytes[28];
};

struct ARCHIVE_UNTIL_61
{
    std::uint8_t Bytes[28];
};

struct MyHeritageValueAddVersie6
{
    std::uint8_t Bytes[16];
};

#pragma pack(pop)

struct DataFileTraits
{
    std::uint32_t slotSize;
    bool append;
    bool write;
    bool remove; // Delete and the deleted-slot counter
    bool create;
    bool checkSize;
    bool dirtyFlag; // IsDirtyFlag
};

// Only the types below have a data file; any other type fails to compile.
template <class T> inline constexpr DataFileTraits kDataFileTraits = T::no_data_file_for_this_type;

// clang-format off
//                                                          slot  append write  remove create check  dirtyFlag
template <> inline constexpr DataFileTraits kDataFileTraits<PERSOON>                   {148, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<GEBOORTE>                  { 44, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<HUWELIJK>                  { 76, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<OVERLIJDEN>                { 44, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<BRON>                      { 28, false, false, false, true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<FEIT>                      { 68, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<ARCHIVE>                   { 32, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<GROEP>                     { 24, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<Conditie<char16_t>>        {176, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<MyHeritageMatch>           {128, true,  true,  true,  true,  true,  true};
template <> inline constexpr DataFileTraits kDataFileTraits<MyHeritageValueAdd>        { 32, true,  false, true,  true,  false, true};
template <> inline constexpr DataFileTraits kDataFileTraits<Conditie<char>>            {112, false, false, false, false, false, false};
template <> inline constexpr DataFileTraits kDataFileTraits<ARCHIVE_UNTIL_61>          { 32, false, false, false, false, false, false};
template <> inline constexpr DataFileTraits kDataFileTraits<MyHeritageValueAddVersie6> { 20, false, false, false, false, false, false};
// clang-format on

static_assert(sizeof(PERSOON) == 144);
static_assert(sizeof(GEBOORTE) == 40);
static_assert(sizeof(OVERLIJDEN) == 40);
static_assert(sizeof(HUWELIJK) == 72);
static_assert(sizeof(FEIT) == 64);
static_assert(sizeof(BRON) == 24);
static_assert(sizeof(ARCHIVE) == 28);
static_assert(sizeof(GROEP) == 20);
static_assert(sizeof(Conditie<char16_t>) == 172);
static_assert(sizeof(Conditie<char>) == 108);
static_assert(sizeof(MyHeritageMatch) == 124);
static_assert(sizeof(MyHeritageValueAdd) == 28);
static_assert(sizeof(ARCHIVE_UNTIL_61) == 28);
static_assert(sizeof(MyHeritageValueAddVersie6) == 16);
