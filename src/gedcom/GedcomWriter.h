#pragma once
// The writer of a GEDCOM file: lines split into CONT and CONC lines, "@" doubled
// in free text, dates as GEDCOM date texts, and the text encoded in one of the
// seven character sets. It gathers the bytes in a buffer and hands them to its
// sink in large blocks, so memory stays flat however large the file.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>

// The character sets of the export, as the user setting CharacterSet numbers them.
enum GedcomCharacterSet : int
{
    GedcomAscii = 0,
    GedcomAnsel = 1,
    GedcomAnsi = 2,
    GedcomUtf8Bom = 3,
    GedcomUtf8 = 4,
    GedcomUtf16BE = 5,
    GedcomUtf16LE = 6,
};

class GedcomWriter
{
public:
    // Receives each block of bytes; false when it could not be written.
    using Sink = std::function<bool(const char* data, qsizetype size)>;

    enum class DatumModus
    {
        Standaard,      // GEDCOM's own forms only
        Eigen,          // every part, unknown ones included (the _DATE lines)
        Genormaliseerd, // the own-mode text with unknown parts left out
    };

    // A set outside 0 to 6 is encoded as ASCII.
    GedcomWriter(int characterSet, Sink sink);
    ~GedcomWriter(); // hands over what is left in the buffer
    GedcomWriter(const GedcomWriter&) = delete;
    GedcomWriter& operator=(const GedcomWriter&) = delete;

    int CharacterSet() const { return m_set; }
    // The value of the HEAD's "1 CHAR " line for a set; empty outside 0 to 6.
    static QString CharacterSetWord(int characterSet);

    // Extension lines such as _DATE are written only while this is on.
    bool exportNonStandardTags = true;

    // Encodes text in the writer's set and appends the bytes.
    void Codeer(QStringView text);
    // The byte-order mark of set 3, 5 or 6; nothing for the others.
    void SchrijfBOM(int code);
    // One line given as its full text ("2 PLAC " and the value), at the given
    // level; with verdubbel every "@" becomes "@@" first.
    void SchrijfRegel(int level, QStringView text, bool verdubbel);
    void SchrijfRegel(int level, QStringView text) { SchrijfRegel(level, text, false); }
    void SchrijfRegel(int level, const char* text) { SchrijfRegel(level, QLatin1String(text)); }
    void SchrijfRegel(int level, QLatin1String text);
    // Writes a line as lines of at most 250 characters: CONT at every line break
    // (CR LF, or a lone CR or LF), CONC where a line must be cut.
    void SplitsRegel(int level, QStringView text);

    // The date text of a packed date in a mode; false (and text empty) when the
    // mode cannot give it.
    static bool DatumTekst(std::uint32_t date, DatumModus modus, QString& text);
    // The DATE line of a date, with a _DATE line when the date has parts GEDCOM
    // cannot write; nothing for 0. False when a date was given and no line
    // was written (a date without its year while extension tags are off).
    bool SchrijfDatum(int level, std::uint32_t date);
    // The DATE line of a period (FROM … TO …); false as SchrijfDatum.
    bool SchrijfPeriode(int level, std::uint32_t from, std::uint32_t to);

    // Hands the buffer to the sink; false when the sink has failed at any time.
    bool Flush();
    bool Ok() const { return m_ok; }

private:
    void Append(const char* bytes, qsizetype count);
    void EncodeChunk(const char16_t* text, qsizetype count);
    void LineEnd();
    // A line of at most the line limit in characters below 0x80 without a
    // line break, written in one pass (at signs doubled with verdubbel); false,
    // with nothing written, for any other line.
    template <class Unit> bool KorteRegel(const Unit* text, qsizetype size, bool verdubbel);
    void WriteOutputLine(QStringView prefix, QStringView text);
    void WriteDateLine(int level, const char* tag, const char16_t* first, int firstSize,
                       const char16_t* second = nullptr, int secondSize = 0);
    bool WriteDate(int level, std::uint32_t date, const char* dateTag, const char* ownTag);

    int m_set;
    Sink m_sink;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_used = 0;
    bool m_ok = true;
    std::u16string m_doubled;
};
