#pragma once
// The ANSEL character set of GEDCOM 5.5 (ANSI Z39.47 with GEDCOM's sharp s at C7
// and euro sign at C8), mapped to and from Unicode, and the Windows-1252 byte of
// a character. ANSEL writes a letter with a diacritic as the combining mark(s)
// first, then the base letter; Unicode puts the marks after the base.

#include <cstdint>

// The character of an ANSEL byte 0x80-0xFF that stands on its own (A1 "Ł", A2 "Ø",
// ..., C7 "ß", C8 "€"); 0 for a combining mark and for a byte ANSEL does not assign.
char16_t AnselCharacter(std::uint8_t byte);

// The Unicode combining character of an ANSEL mark byte (E0-FE); 0 otherwise.
char16_t AnselMark(std::uint8_t byte);

// The ANSEL byte of a combining character (U+0301 gives E2); 0 when ANSEL has none.
std::uint8_t AnselMarkByte(char16_t mark);

// The canonical combining class of the character of an ANSEL mark byte (230 for
// E2, 220 for F2); 0 for any other byte. Marks of one letter are written in the
// order of these classes, lowest first, as Unicode's canonical order has them.
int AnselMarkClass(std::uint8_t byte);

// Whether a UTF-16 unit is a combining character (Unicode's marks: the
// diacritics of U+0300-U+036F, the half marks U+FE20-U+FE2F and the like). A
// mark belongs to the character before it.
bool IsCombiningMark(char16_t c);

// The Windows-1252 byte of a character; -1 when the page has none. The page
// gives every byte a character, so the byte of a character read through it is
// always found.
int Windows1252Byte(char16_t c);

// The character of a Windows-1252 byte.
char16_t Windows1252Character(std::uint8_t byte);

// The composition of a base character with one ANSEL mark byte as one character
// (E2 with "n" gives "ń"); 0 when Unicode has no single character for it.
char16_t AnselCompose(char16_t base, std::uint8_t markByte);

// The bytes written for one character in an 8-bit set; length 0 when the set has
// nothing for it (a "?" is written then).
struct ByteCode
{
    std::uint8_t length = 0;
    char bytes[5] = {};
};

// ANSEL output: ASCII as itself; the table's own characters as their byte;
// a letter that decomposes, one step at a time, into a base the set holds and
// marks it holds as the marks in canonical order, then the base ("é" is E2 65,
// "ờ" is E1 BC: grave on "ơ"); a Windows-1252 character without an ANSEL code as
// its Windows-1252 byte only when reading that byte as ANSEL gives the character
// back. Other characters, combining marks among them, have length 0. A code of
// more than one byte is always mark bytes followed by one base byte.
const ByteCode& AnselCode(char16_t c);

// ASCII output: bytes below 0x80 only: ASCII as itself, the Windows-1252 letters
// of the table as plain letters ("Ø" is "0", "Æ" is "AE"); length 0 for the rest.
const ByteCode& AsciiCode(char16_t c);
