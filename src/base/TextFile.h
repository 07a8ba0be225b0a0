#pragma once
// Text files read whole into one text whatever their encoding, the detection
// behind it (byte-order marks first, then a UTF-8 validity test over the whole
// file), the names of the encoding codes, and a small writer for files written
// block by block (GEDCOM export, report output).
//
// Sizes and lengths are 64-bit; a file too large for one text gives an error,
// never an overflow.

#include "platform/FileStream.h"

#include <QString>

#include <cstdint>
#include <optional>

// Encoding codes, shared with the GEDCOM character sets. Detection gives 2 to 8.
enum TextEncoding : int
{
    EncodingAscii = 0,
    EncodingAnsel = 1,
    EncodingAnsi = 2, // the "ANSI" code page, Windows-1252
    EncodingUtf8Bom = 3,
    EncodingUtf8 = 4, // without byte-order mark
    EncodingUtf16BE = 5,
    EncodingUtf16LE = 6,
    EncodingUtf32BE = 7,
    EncodingUtf32LE = 8,
};

// Code-page numbers for AnsiToWideBuffer, as the program names them.
inline constexpr std::uint32_t CP_ACP = 0; // the ANSI code page, Windows-1252
inline constexpr std::uint32_t CP_UTF8 = 65001;

// The encoding code of a file: 3 (EF BB BF), 8 (FF FE 00 00), 7 (00 00 FE FF),
// 6 (FF FE) or 5 (FE FF) by its first four bytes; otherwise 4 when the whole file
// is well-formed UTF-8 (plain ASCII included; a file ending inside a character
// too) and 2 when it is not. A file of fewer than four bytes is 2. Throws StwError
// when the file cannot be opened or read.
int DetectTextEncoding(const QString& path);

// "ASCII", "ANSEL", "ANSI", "UTF-8", "UTF-8 (geen BOM)", "UTF-16 (Big Endian)",
// "UTF-16 (Little Endian)"; "UNKNOWN" for every other code.
QString EncodingName(int code);

// UTF-8 validity automaton states: 0 between characters, 1 rejected (absorbing),
// 2 to 8 inside a character.
inline constexpr std::uint32_t Utf8Accept = 0;
inline constexpr std::uint32_t Utf8Reject = 1;
// Runs the automaton from state over the bytes and stores and returns the final
// state; stops early once rejected. It accepts exactly the well-formed UTF-8 of
// the Unicode standard (no overlong forms, no surrogates, nothing above U+10FFFF).
std::uint32_t Utf8Validate(std::uint32_t& state, const std::uint8_t* bytes, std::int64_t count);

std::uint16_t SwapBytes16(std::uint16_t unit);

// The block size in which ReadTextFileInBuffer reads a UTF-8 or 8-bit file: one
// pass reads, checks and decodes it (the check is the encoding's detection).
inline constexpr std::int64_t kTextReadBlock = std::int64_t(1) << 20;

// The whole file, after its byte-order mark, as text; every U+FEFF inside the
// text becomes U+2060. encoding receives DetectTextEncoding's code. Nothing, with
// encoding untouched, when the file does not exist or is in use; nothing too when
// nothing follows the byte-order mark. Throws StwError for UTF-32 ("Stirwen kan
// geen UTF32-bestanden lezen"), for a file too large ("Bestand <path> is te groot
// om in te kunnen lezen."), for a short read ("Fout tijdens inlezen bestand
// <path>"), for invalid UTF-8 ("Fout 1113 tijdens inlezen bestand <path>") and
// for a marked UTF-16 file with an odd byte count (Utf16CutShortText), after
// sending the text to the developer log.
// maxBytes, when not negative, caps the file's size: a larger file throws
// the same "te groot" error before anything is read.
std::optional<QString> ReadTextFileInBuffer(const QString& path, int& encoding, qint64 maxBytes = -1);

// "Bestand <path> is afgebroken: het eindigt midden in een UTF-16-teken.": the
// refusal of a UTF-16 file that ends inside a character.
QString Utf16CutShortText(const QString& path);

// The rest of an 8-bit stream as text; empty when nothing is left. codePage:
// CP_ACP or 1252, CP_UTF8, 437, 850 or 10000 (Macintosh Roman). Throws StwError
// as ReadTextFileInBuffer; path is used in messages only.
QString AnsiToWideBuffer(const QString& path, StwFileStream& stream, std::uint32_t codePage);

// A file written in blocks. Never throws: every refusal or failure is a false or
// 0 result.
class File
{
public:
    enum State : std::int16_t
    {
        StateNotNamed = 0,
        StateClosed = 3,
        StateOpen = 2,
    };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // 0 while the file is open (the name stays); 1 otherwise.
    int SetName(const QString& name);
    // A C mode string: "r", "w" or "a", optionally with "+" and "b" or "t". Refused
    // unless named and closed; "r" modes refuse a missing file; "w" modes first give
    // an existing file the normal attributes so that a read-only file is replaced.
    // An "r+" open that fails never creates or empties the file.
    bool Open(const char* mode);
    // 0 unless open.
    int Close();
    // The whole block or false; false for 0 bytes and when not open.
    bool Write(const void* data, std::int64_t count);

    const QString& Name() const { return m_name; }
    State GetState() const { return m_state; }

private:
    QString m_name;
    State m_state = StateNotNamed;
    StwFileStream m_stream;
    bool m_append = false;
};
