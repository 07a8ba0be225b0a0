#pragma once
// The person fields by field code, as data: for every text, date, time and
// whole-number field the record it lives in, its byte offset there, the text
// store of a text field and the way a change is written; for every plain flag
// its byte and bit in the person record. The assembled person reads and writes
// through these tables only, and the change history takes its captions from the
// tag table through InstalleerVeldOpschriften.

#include "tree/StamboomSleutels.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// The record a field lives in.
enum class VeldRecord : std::uint8_t
{
    Persoon,    // the working person record (offsets in PERSOON)
    Geboorte,   // the birth record
    Overlijden, // the death record
    Relatie,    // the relation-event record of the selected relation
};

enum class VeldWaarde : std::uint8_t
{
    Tekst,  // a text number of the field's store
    Datum,  // a packed date: set by parsing, read as its text
    Tijd,   // a packed time of day, read with precision 1
    Geheel, // a whole number in decimal; 0 reads as the empty text
    Byte,   // the low byte of a whole number (the value-add flag)
};

// How a change is written.
enum class VeldPad : std::uint8_t
{
    Persoon,    // the person write
    Overleden,  // the person write, the deceased flag set first for a value not 0
    Geboorte,   // the birth record
    GeboorteEnPersoon, // the birth record, then the same value into the person record (birth time)
    Overlijden, // the death record with the deceased flag set as above, then the person write
    Relatie,    // the relation-event record, only while a relation is selected
};

struct VeldTabelRij
{
    std::int32_t token;
    VeldRecord record;
    std::uint16_t offset;
    VeldWaarde waarde;
    std::optional<stwf> store; // text fields only
    VeldPad pad;
};

struct VlagTabelRij
{
    std::int32_t token;
    std::uint8_t byte; // 33 to 36 of PERSOON
    std::uint8_t bit;
};

// Offset in PERSOON of the birth time kept beside the birth record.
inline constexpr std::uint16_t kPersoonGeboorteTijd = 72;

std::span<const VeldTabelRij> VeldTabel();
std::span<const VlagTabelRij> VlagTabel();
// The row of a token, or nullptr.
const VeldTabelRij* VeldRij(std::int32_t token);
const VlagTabelRij* VlagRij(std::int32_t token);

// The tag table's captions become the change history's (DataHistorie::Text).
// The program calls it once at its start.
void InstalleerVeldOpschriften();
