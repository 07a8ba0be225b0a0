#pragma once
// The 8-bit code pages that older files and foreign programs use: the Windows
// "ANSI" page, the two IBM PC pages and Macintosh Roman. The mappings come from
// ICU; bytes 0x00-0x7F are plain ASCII in all four, control characters included.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

enum class CodePage
{
    Windows1252, // the "ANSI" code page of the program's Windows heritage
    Ibm850,      // IBM PC, Western European
    Ibm437,      // IBM PC, original (box drawing)
    MacRoman,    // Macintosh Roman, with the euro sign at 0xDB
};

// The byte written in place of a character that the code page cannot hold, as the
// Windows conversion does without best-fit: one '?' per character (a surrogate
// pair counts as one character, a lone surrogate as one as well).
inline constexpr char CodePageSubstitute = '?';

// Every byte of these pages stands for a character (the five holes of Windows-1252
// give the C1 controls U+0081, U+008D, U+008F, U+0090 and U+009D, as Windows
// does), so this conversion never fails and UnicodeToCodePage gives the bytes back.
QString CodePageToUnicode(QByteArrayView bytes, CodePage page);

// When lossless is given it is set to false if any character became the substitute.
QByteArray UnicodeToCodePage(QStringView text, CodePage page, bool* lossless = nullptr);

// True when every character of text has a byte in the code page.
bool CodePageCanHold(QStringView text, CodePage page);
