#pragma once
// The GEDCOM reader object: the file's text read whole into UTF-16, the check of
// its declared character set against the encoding it was read in, the ANSEL
// conversion, the tag map and the date phrases of GEDCOM values.

#include "gedcom/GedcomTags.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>

// The import's reading step: the whole GEDCOM file as UTF-16 text (its buffer
// ends in 0, so the reader may work on it in place), as ReadTextFileInBuffer reads
// text files, and besides that a file without byte-order mark that starts with
// the bytes 30 00 (UTF-16 little-endian, code 6) or 00 30 (big-endian, code 5),
// as GEDCOM 5.5.1 allows. Nothing when the file does not exist or is in use
// (encoding untouched), or when it holds no text after its mark (encoding set). Throws StwError as ReadTextFileInBuffer does, and for a UTF-16
// file that ends inside a character: "Bestand <path> is afgebroken: het eindigt
// midden in een UTF-16-teken.".
std::optional<QString> ReadGedcomFile(const QString& path, int& encoding);

class Gedcom
{
public:
    // Log lines: kind 0 information, 1 error.
    using LogCallback = std::function<void(const QString& text, int kind)>;

    // The text of the file (not owned: the owner keeps the text of
    // ReadGedcomFile and points here into it), its length in UTF-16 units and the
    // encoding it was read in (-1 none); set by the owner before the import.
    char16_t* text = nullptr;
    std::int64_t length = 0;
    int encoding = -1;
    // 1 converts ANSEL; every other kind leaves the text as read.
    int charsetKind = 3;
    bool atEnd = true;
    bool atLineEnd = true;
    LogCallback onLog;

    // The first step of the import: refuses a file whose declared character set
    // does not fit the encoding it was read in (StwError with the message to
    // log) and converts an ANSEL file in place.
    void CheckCharacterSet();
    // The character-set kind of the file's "1 CHAR " line; declared receives its
    // value with only ASCII letters and digits kept. Throws StwError.
    int ReadHeadChar(QString& declared) const;
    // Converts the text, read through Windows-1252, from ANSEL in place and in
    // one pass; length becomes the number of units kept.
    void AnselToAnsi();

    // Reduces every "@@" of a value to "@" in place ("@@@" becomes "@@"); returns
    // the new length. The line reader applies it within values, after it has
    // seen whether a value is a pointer.
    static std::int64_t UnescapeAtSigns(char16_t* value, std::int64_t count);

    // The tag map: built once per program run from TagTable(); later calls do
    // nothing. Safe to call from several threads.
    static void InitTagMap();
    // The number of an upper-case tag text, straight from the text buffer; 0 when
    // the map does not hold it. Builds the map when needed.
    static TagType LookupTag(QStringView tag);
    // The number of texts in the map.
    static int TagMapSize();

    // Date phrases. Both dates 0 for an empty text.
    static void ParseDateRange(QStringView text, std::uint32_t& date1, std::uint32_t& date2);
    // An empty phrase (after trimming) leaves date unchanged; a phrase that
    // cannot be read gives 0.
    static void ParseDate(QStringView text, std::uint32_t& date);
    // 1 to 12; 14 for "0", "00" and "EMPTY"; 13 for any other word.
    static int ParseMonth(QStringView word);
    // -16380 to 16380, else 16381.
    static int ParseYear(QStringView word);
    // 0 to 31, else 32.
    static int ParseDay(QStringView word);
};
