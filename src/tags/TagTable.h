#pragma once
// The tag table of the template language: every tag name and bracket a template
// may use, with its token number, kind, flags and, for person fields, a caption.
// One static table; the person model looks field codes up by name here, the
// change history takes its captions from it, and every report run builds its own
// `TagTokens` from it (TagTokens.h).
//
// Token numbers are stored in tree files (the field codes of the selection rules
// and of the text-maintenance rows), so they never change. A tag whose number the
// program's records do not fix has a number from kFirstFreeToken on.

#include "tags/TagTokenNumbers.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

// Kinds (TagRow::kind). The interpreter acts on 3, on 7 or more, on 7 and 8 and on
// 10; the other values only group the tags.
namespace TagKind {
inline constexpr std::int32_t Meta = 0;        // template header words, "_SJABINC", "_ON", "_OFF"
inline constexpr std::int32_t Text = 1;        // text values
inline constexpr std::int32_t Number = 2;      // numbers and yes/no values
inline constexpr std::int32_t Date = 3;        // dates: parameters read after the value
inline constexpr std::int32_t Time = 4;
inline constexpr std::int32_t Option = 5;      // option words given as parameters
inline constexpr std::int32_t Modifier = 6;    // text modifiers
inline constexpr std::int32_t BlockOpen = 7;   // first structural kind
inline constexpr std::int32_t LoopOpen = 8;
inline constexpr std::int32_t BlockEnd = 9;
inline constexpr std::int32_t Command = 10;    // writes no value
inline constexpr std::int32_t Header = 11;
inline constexpr std::int32_t HeaderFor = 12;
inline constexpr std::int32_t NotDone = 99;    // accepted, not carried out ("NogNietKlaar")

// Structural kinds (7 or more, compared unsigned) drop the rest of a blank line.
constexpr bool IsStructural(std::int32_t kind) { return std::uint32_t(kind) >= std::uint32_t(BlockOpen); }
} // namespace TagKind

// Flags (TagRow::flags).
namespace TagFlag {
inline constexpr std::int32_t OwnTest = 0x01;       // "?" may follow without "_BEGI"
inline constexpr std::int32_t Value = 0x04;         // a value tag of kinds 1 to 4 (no behaviour)
inline constexpr std::int32_t NoParameters = 0x08;  // no parameter list is read; "(" after it is text
inline constexpr std::int32_t NeedsParameters = 0x10;
inline constexpr std::int32_t EndsBlock = 0x20;
inline constexpr std::int32_t Word = 0x40;          // an option or sub-kind word (no behaviour)
} // namespace TagFlag

// Where a row's token number comes from.
enum class TagOrigin : std::uint8_t
{
    Given,   // named with its number in the program's records
    Derived, // a stored field code or value word whose caption names the tag
    Free,    // no record fixes it: a number from kFirstFreeToken on
};

struct TagRow
{
    const char16_t* name;    // zero-terminated; the empty text for row 0
    std::int32_t token;
    std::int32_t kind;
    std::int32_t flags;
    const char16_t* caption; // nullptr: none
    TagOrigin origin;
};

inline constexpr std::int32_t kTokenNone = 0;
// The token of every function a template defines; no row carries it.
inline constexpr std::int32_t kTokenFunction = 562;
// The highest number of a row whose number is fixed, and the first free one.
inline constexpr std::int32_t kLastFixedToken = 560;
inline constexpr std::int32_t kFirstFreeToken = 601;
// Names are looked up only up to this length; a longer word is never a tag.
inline constexpr int kMaxTagNameLength = 100;

// The 554 static rows in table order; row 0 is the empty entry (token 0).
std::span<const TagRow> StaticTagRows();

// The rows in ordinal order of the name (UTF-16 code units); entry 0 is the
// empty row. Built once, never changed, safe from every thread.
std::span<const TagRow* const> SortedTagRows();

// The row of exactly that name, or nullptr.
const TagRow* FindTagRow(QStringView name);

// The row of a token number, or nullptr. Of two aliases sharing a number the one
// the stored field tables name is answered ("_FACTNOTE", "_DIVDATE",
// "_CONTDATE", "_PRIVFILT").
const TagRow* TagRowByToken(std::int32_t token);

// Token of a field code: the name whole, else without its last character (a
// second control of a field carries one character more); 0 when neither is a tag.
std::int32_t TagTokenByName(QStringView name);

// Caption of a field code, looked up as TagTokenByName does; empty when the name
// is not a tag or its row has none.
QString TagCaption(QStringView name);
