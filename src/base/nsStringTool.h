#pragma once
// The program's text helpers: the program-wide text comparison, replacement,
// left and right parts, lengths, copies of zero-terminated wide texts, and a few character and number helpers. Texts are UTF-16; a character
// is one UTF-16 code unit.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace nsStringTool {

// Comparison flags: CompareIgnoreCase alone, or with CompareIgnoreDiacritics.
inline constexpr int CompareIgnoreCase = 1;
inline constexpr int CompareIgnoreDiacritics = 32;

// -1, 0 or 1. A null text orders before every text, the empty text included.
// With nsStirwen::NaturalTextCompare set, runs of digits compare by their value
// ("Jan 2" before "Jan 10") and flags 33 also ignore diacritics; without it
// digits compare as characters and only the ignore-case bit counts. The order
// is the same on every machine.
int Compare(const char16_t* a, const char16_t* b, int flags);
// Text values: an empty value is the empty text, never null.
int CompareStr(QStringView a, const char16_t* b, int flags);
int CompareText(QStringView a, QStringView b, int flags);
// The sort key of a text under the same flags and program setting as CompareText:
// memcmp order of two keys is the CompareText order of their texts, and equal keys
// mean equal texts. For sorting many texts with one key computed per text.
QByteArray CompareSortKey(QStringView text, int flags);

// A zero-terminated text as a text of its own; a null text for null.
QString StrDup(const char16_t* text);
// The first text with the second appended; a null second text appends nothing.
// Null only when both are null.
QString StrCat(const QString& first, const char16_t* second);
// n = 0: the whole text and its terminator. n > 0: exactly n characters, zeros
// after a shorter source, no terminator when the source has n or more.
char16_t* StrCopy(char16_t* destination, const char16_t* source, std::int32_t n);
char* StrCopyA(char* destination, const char* source, std::int32_t n);
std::int32_t WideLength(const char16_t* text);
std::int32_t AnsiLength(const char* text);
std::int32_t ByteLength(const char16_t* text);
// First occurrence of part in text (text itself for an empty part), or null.
const char16_t* Find(const char16_t* text, const char16_t* part);

// Every occurrence replaced, searching again from the start after each one, so
// that text brought together by a replacement is replaced too. A replacement
// that contains the search text would never end; such a pair is replaced in a
// single left-to-right pass instead.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);
// Every occurrence of the character replaced, in one left-to-right pass.
QString ReplaceChar(const QString& text, QChar character, const QString& replacement);
// The first or last n characters; the whole text when n <= 0 or n >= length.
QString Left(const QString& text, std::int32_t n);
QString Right(const QString& text, std::int32_t n);
// Removes characters up to U+0020 at both ends, as the Windows trim does.
QString Trim(const QString& text);

} // namespace nsStringTool

// Only 0-9, a-z and A-Z, in order.
QString AlphaNumericOnly(const QString& text);
// True when every character is 0-9; true for the empty text.
bool IsDigitsOnly(QStringView text);
// A Windows-1252 character as its lower-case ASCII base letter.
char FoldAccentedChar(char c);
// Decimal text padded on the left with the fill character up to the width.
QString PadNumber(std::int32_t value, QChar fill, std::int32_t width);
// A Windows-1252 character as a one-character text.
QString CharToString(char c);
// Windows-1252 bytes; a character it cannot hold becomes '?'.
QByteArray ToAnsiString(QStringView text);
// "#RRGGBB" of a colour value 0x00BBGGRR.
QString ColorToHtml(std::uint32_t color);
