/*
 * Loads a GEDCOM text into UTF-16 memory, settles which character set it is in, turns ANSEL into
 * Unicode and maps tag texts to tag values. ReadGedcomFile reports the encoding it detected.
 * CheckCharacterSet then holds that encoding against the one the header declares, so text, length
 * and encoding must be set before it runs. For ANSEL it rewrites the shared text buffer in place
 * and shortens length. Tag lookup stands apart from this: it uses one process-wide sorted table,
 * filled on first use.
 */
#include "gedcom/Gedcom.h"

#include "base/FileOperations.h"
#include "base/TextFile.h"
#include "base/libMemory.h"
#include "gedcom/Ansel.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The one call of the text-file reader.
std::optional<QString> ReadWithTextFileReader(const QString& path, int& encoding)
{
    return ReadTextFileInBuffer(path, encoding);
}

// A UTF-16 file without byte-order mark, read whole; refused, as the text-file
// reader refuses a marked one, when it ends inside a character.
QString ReadUnmarkedUtf16(const QString& path, StwFileStream& stream, std::int64_t size, bool bigEndian)
{
    if (size % 2) throw StwError(Utf16CutShortText(path));
    const std::int64_t units = size / 2;
    // The two extra bytes leave room for one more unit within 32 bits, so the largest accepted
    // file is 2147483644 bytes.
    if (2 * units + 2 > std::numeric_limits<std::int32_t>::max())
        throw StwError(QStringLiteral("Bestand ") + path + QStringLiteral(" is te groot om in te kunnen lezen."));
    QByteArray bytes;
    try {
        bytes.resize(static_cast<qsizetype>(size));
    } catch (const std::bad_alloc&) {
        throw StwError(QStringLiteral("Bestand ") + path + QStringLiteral(" is te groot om in te kunnen lezen."));
    }
    stream.Seek(0);
    std::int64_t done = 0;
    // A read may return fewer bytes than asked, so the loop goes on from what is done; zero or a
    // negative count before the full size is an error.
    while (done < size) {
        const qint64 n = stream.Read(bytes.data() + done, size - done);
        if (n <= 0) throw StwError(QStringLiteral("Fout tijdens inlezen bestand ") + path);
        done += n;
    }
    QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    for (std::int64_t i = 0; i < units; ++i) {
        const std::uint8_t first = in[2 * i];
        const std::uint8_t second = in[2 * i + 1];
        // Units are put together from single bytes, so the byte order of the machine plays no
        // part: 30 00 gives U+0030 when the file is little-endian.
        char16_t unit = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
        if (unit == 0xFEFF) unit = 0x2060; // a mark inside the text is a word joiner
        out[i] = unit;
    }
    return text;
}

bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

std::optional<QString> ReadGedcomFile(const QString& path, int& encoding)
{
    // An empty result means there is no such file or it is locked, and leaves encoding untouched;
    // trouble while reading the UTF-16 content throws instead.
    if (!QFileInfo(path).isFile() || IsFileLocked(path)) return std::nullopt;
    {
        // The inner block ends this stream's life before the text-file reader opens the same path.
        // GEDCOM text starts with the digit 0, so a first pair 30 00 or 00 30 shows unmarked
        // UTF-16 and its byte order.
        StwFileStream stream(path, StwOpenMode::Read);
        const std::int64_t size = stream.Size();
        std::uint8_t head[2] = {1, 1};
        if (size >= 2 && stream.Read(head, 2) == 2 &&
            ((head[0] == 0x30 && head[1] == 0x00) || (head[0] == 0x00 && head[1] == 0x30))) {
            const bool bigEndian = head[0] == 0x00;
            QString text = ReadUnmarkedUtf16(path, stream, size, bigEndian);
            encoding = bigEndian ? EncodingUtf16BE : EncodingUtf16LE;
            return text;
        }
    }
    return ReadWithTextFileReader(path, encoding);
}

// ---------------------------------------------------------------- character sets

void Gedcom::CheckCharacterSet()
{
    if (encoding == -1) throw StwError(QStringLiteral("Karakterset ontbreekt."));
    if (length == 0 || !text) throw StwError(QStringLiteral("Bestand is leeg."));
    atEnd = false;
    atLineEnd = false;
    QString declared;
    charsetKind = ReadHeadChar(declared);
    if (onLog) {
        onLog(QStringLiteral("Karakterset volgens GEDCOM: ") + declared, 0);
        onLog(QStringLiteral("Karakterset volgens Stirwen: ") + EncodingName(encoding), 0);
    }
    if (charsetKind == EncodingAnsel) AnselToAnsi();
}

int Gedcom::ReadHeadChar(QString& declared) const
{
    const QStringView all(text, static_cast<qsizetype>(length));
    const qsizetype at = all.indexOf(u"1 CHAR ");
    if (at < 0) throw StwError(QStringLiteral("Tag HEAD.CHAR ontbreekt."));
    declared.clear();
    // Reading starts after the seven characters searched for and stops at a space or line end.
    // Other signs are dropped, so "UTF-8" is compared as "UTF8".
    for (qsizetype i = at + 7; i < all.size(); ++i) {
        const char16_t c = all[i].unicode();
        if (c == u' ' || c == u'\n' || c == u'\r') break;
        if (IsAsciiLetterOrDigit(c)) declared.append(QChar(c));
    }

    const QString mismatch =
        QStringLiteral("Encoding van het bestand (%1) komt niet overeen met de encoding in tag HEAD.CHAR (%2).")
            .arg(EncodingName(encoding), declared);
    auto is = [&declared](const char* word) { return declared.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    // Gives back the kind only when the detected encoding is in the list. The kind may differ from
    // that encoding: a file declared UTF-8 but detected as ANSI yields EncodingUtf8Bom.
    auto accept = [&](std::initializer_list<int> codes, int kind) {
        if (std::find(codes.begin(), codes.end(), encoding) == codes.end()) throw StwError(mismatch);
        return kind;
    };

    if (is("ANSEL")) {
        // Plain 7-bit text is valid ANSEL; it reads as UTF-8 without mark.
        if (encoding == EncodingUtf8) {
            // One unit above 7 bits proves that the file really held UTF-8 sequences, which
            // contradicts ANSEL.
            for (std::int64_t i = 0; i < length; ++i)
                if (text[i] >= 0x80) throw StwError(mismatch);
            return EncodingAnsel;
        }
        return accept({EncodingAnsi}, EncodingAnsel);
    }
    if (is("UTF8")) return accept({EncodingAnsi, EncodingUtf8Bom, EncodingUtf8}, EncodingUtf8Bom);
    // These names leave the byte order open, so the detected one is the answer.
    if (is("UNICODE") || is("UTF16")) return accept({EncodingUtf16BE, EncodingUtf16LE}, encoding);
    if (is("UTF16LE")) return accept({EncodingUtf16LE}, EncodingUtf16LE);
    if (is("UTF16BE")) return accept({EncodingUtf16BE}, EncodingUtf16BE);
    if (is("ANSI")) return accept({EncodingAnsi, EncodingUtf8Bom, EncodingUtf8}, EncodingAnsi);
    if (is("ASCII")) return accept({EncodingAscii, EncodingAnsi, EncodingUtf8Bom, EncodingUtf8}, EncodingAscii);
    throw StwError(QStringLiteral("Stirwen ondersteunt encoding %1 niet. De GEDCOM kan niet geïmporteerd worden.")
                       .arg(declared));
}

// The text was read as Windows-1252, so each character is first turned back into its byte and that
// byte is read as ANSEL. Bytes E2 65 arrive as "âe"; E2 is the acute mark, "e" its base, and "é"
// is written. Run this once per text: a second pass would take that "é" for byte E9, a caron.
void Gedcom::AnselToAnsi()
{
    if (onLog) onLog(QStringLiteral("ANSEL karakterset omzetten naar ANSI"), 0);
    char16_t* const t = text;
    const std::int64_t n = length;
    std::int64_t out = 0;
    std::int64_t i = 0;
    char16_t marks[8];
    std::uint8_t markBytes[8];
    while (i < n) {
        const char16_t c = t[i];
        if (c < 0x80) {
            t[out++] = c;
            ++i;
            continue;
        }
        const int byte = Windows1252Byte(c);
        if (byte < 0) { // not read through the page: kept as it is
            t[out++] = c;
            ++i;
            continue;
        }
        if (const char16_t own = AnselCharacter(static_cast<std::uint8_t>(byte))) {
            t[out++] = own;
            ++i;
            continue;
        }
        const char16_t mark = AnselMark(static_cast<std::uint8_t>(byte));
        if (!mark) { // a byte ANSEL does not assign: the character as read
            t[out++] = c;
            ++i;
            continue;
        }

        // Combining marks stand before their base letter; Unicode puts them after.
        int count = 0;
        // The first round always finds the mark seen above, so count is at least 1. Only the first
        // eight marks are kept, but i passes the whole run.
        while (i < n) {
            const int b = t[i] >= 0x80 ? Windows1252Byte(t[i]) : -1;
            const char16_t m = b >= 0 ? AnselMark(static_cast<std::uint8_t>(b)) : 0;
            if (!m) break;
            if (count < 8) {
                marks[count] = m;
                markBytes[count] = static_cast<std::uint8_t>(b);
                ++count;
            }
            ++i;
        }
        // A mark at the end of the text or of a line has nothing to sit on.
        if (i >= n || t[i] == u'\r' || t[i] == u'\n') continue;
        char16_t base = t[i];
        // The base may be an ANSEL character too: E1 BC arrives as "á¼", BC becomes "ơ", and with
        // the grave the result is "ờ".
        if (base >= 0x80) {
            const int b = Windows1252Byte(base);
            if (b >= 0)
                if (const char16_t own = AnselCharacter(static_cast<std::uint8_t>(b))) base = own;
        }
        ++i;
        // The marks and the base took count + 1 units (or more); the result never
        // takes more, so the text is rewritten in place.
        if (count == 1) {
            if (const char16_t one = AnselCompose(base, markBytes[0])) {
                t[out++] = one;
                continue;
            }
            // A letter that is itself composed ("ơ" with an ogonek) may take
            // the mark before its own one in canonical order; a plain letter
            // keeps base and mark.
            if (base >= 0x80) {
                const QString nfc =
                    (QString(QChar(base)) + QChar(marks[0])).normalized(QString::NormalizationForm_C);
                if (nfc.size() == 2) {
                    t[out++] = nfc[0].unicode();
                    t[out++] = nfc[1].unicode();
                    continue;
                }
            }
            t[out++] = base;
            t[out++] = marks[0];
            continue;
        }
        QString cluster(QChar{base});
        for (int k = 0; k < count; ++k)
            cluster.append(QChar(marks[k]));
        // Marks keep their file order here, which matters for marks of equal class: E8 E2 75
        // becomes "ǘ", three units into one. Should normalizing lengthen the cluster, the plain
        // form is written, so out cannot overtake i.
        const QString nfc = cluster.normalized(QString::NormalizationForm_C);
        const QString& written = nfc.size() <= cluster.size() ? nfc : cluster;
        for (const QChar q : written)
            t[out++] = q.unicode();
    }
    // The closing zero is written only when the text shrank; otherwise index n is left alone.
    if (out < n) t[out] = 0;
    length = out;
    if (onLog) onLog(QStringLiteral("ANSEL karakterset omzetten naar ANSI gereed"), 0);
}

// Halves doubled at signs in place and returns the new count: "a@@b" goes from 4 to 3 units, "@@@"
// becomes "@@", and a single one stays.
std::int64_t Gedcom::UnescapeAtSigns(char16_t* value, std::int64_t count)
{
    std::int64_t out = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        value[out++] = value[i];
        if (value[i] == u'@' && i + 1 < count && value[i + 1] == u'@') ++i;
    }
    if (out < count) value[out] = 0;
    return out;
}

// ---------------------------------------------------------------- tags

namespace {

struct TagEntry
{
    // A view owns no characters, so the texts of TagTable must outlive the map.
    std::u16string_view text;
    TagType tag;
};

std::vector<TagEntry>& TagMap()
{
    static std::vector<TagEntry> map;
    return map;
}

std::once_flag tagMapOnce;

} // namespace

void Gedcom::InitTagMap()
{
    // Concurrent first callers wait here until the table is full. After that it is only read, so
    // lookups take no lock. Inserting at the lower bound keeps it sorted, which the binary search
    // in LookupTag relies on.
    std::call_once(tagMapOnce, [] {
        std::vector<TagEntry>& map = TagMap();
        for (const TagPair& pair : TagTable()) {
            const std::u16string_view text(pair.text);
            const auto at = std::lower_bound(map.begin(), map.end(), text,
                                             [](const TagEntry& e, std::u16string_view t) { return e.text < t; });
            if (at != map.end() && at->text == text) continue; // the first pair of a text holds
            map.insert(at, TagEntry{text, pair.tag});
        }
    });
}

TagType Gedcom::LookupTag(QStringView tag)
{
    InitTagMap();
    const std::u16string_view text(reinterpret_cast<const char16_t*>(tag.utf16()), static_cast<size_t>(tag.size()));
    const std::vector<TagEntry>& map = TagMap();
    const auto at = std::lower_bound(map.begin(), map.end(), text,
                                     [](const TagEntry& e, std::u16string_view t) { return e.text < t; });
    // The lower bound may be a neighbouring entry, hence the test for equality. The match is
    // exact, including case.
    return at != map.end() && at->text == text ? at->tag : TagUnknown;
}

int Gedcom::TagMapSize()
{
    InitTagMap();
    // Counts distinct texts, so duplicates in TagTable make this smaller than that table.
    return static_cast<int>(TagMap().size());
}
