#pragma once
// The record layouts of older trees and their current form. The persons,
// births, deaths, relation events and facts of an older tree have the current
// sizes, with a few words that meant something else; conditions, material and
// value-adds have layouts of their own (Conditie<char>, ARCHIVE_UNTIL_61,
// MyHeritageValueAddVersie6 in store/StoredRecords.h). Every old field is read
// at its byte offset, little-endian, so no layout of this compiler stands
// between the file and the record.

#include "store/OnlineRecords.h"
#include "store/StoredRecords.h"

#include <cstdint>

namespace OudeBoom {

// A time of day of an older record (milliseconds since midnight, 0: none) as
// the current records keep it: hundredths in bits 0-9, seconds in bits 10-15,
// minutes in bits 16-21 and the low five bits of the hours in bits 22-26.
// Milliseconds below ten are dropped, not rounded; a time of 32 hours or more
// keeps only the low five bits of its hours. Stored values depend on both.
std::uint32_t PackTime(std::uint32_t ms);

// Persons: the times of creation (8) and last change (16) repacked.
PERSOON PersoonVanOud(const PERSOON& oud);
// Births: the time at 20 repacked.
GEBOORTE GeboorteVanOud(const GEBOORTE& oud);
// Deaths: the time at 4 repacked.
OVERLIJDEN OverlijdenVanOud(const OVERLIJDEN& oud);

// Facts: the old first word is the owner's person number; the new fact has no
// number yet. Kind, begin date, postal code (up to its zero) and the words
// from 28 on are carried.
std::uint32_t EigenaarVanOudFeit(const FEIT& oud);
FEIT FeitVanOud(const FEIT& oud);

// A material record of an older tree, field by field.
struct OudMateriaal
{
    std::int32_t Persoon = 0;
    std::int32_t Bestandsnaam = 0; // text number in the store "_op"
    std::int32_t Woord8 = 0;
    bool Publiceren = false;
    std::int32_t Mediasoort = MediaNietBepaald;
    std::int32_t Volgorde = 0;
    std::int32_t Record = 0;
};
OudMateriaal MateriaalVanOud(const ARCHIVE_UNTIL_61& oud);

// A condition of an older tree in the current layout: group, reference person
// and kind; a kinship selection (kind 2) its choice, any other kind its rule,
// with the 8-bit value text read in the Windows "ANSI" page and cut to 64
// characters. The third word (the slot) is left for the tree to fill.
Conditie<char16_t> ConditieVanOud(const Conditie<char>& oud);

// A value-add of an older tree: the four signed bytes sign-extended.
MyHeritageValueAdd ValueAddVanOud(const MyHeritageValueAddVersie6& oud);

} // namespace OudeBoom
