#include "base/TextFile.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/libMemory.h"
#include "platform/CodePage.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/StwError.h"

#include <QFileInfo>

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Byte classes of the validity automaton.
constexpr std::array<std::uint8_t, 256> MakeByteClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        std::uint8_t c = 8;
        if (b <= 0x7F)
            c = 0;
        else if (b <= 0x8F)
            c = 1;
        else if (b <= 0x9F)
            c = 9;
        else if (b <= 0xBF)
            c = 7;
        else if (b <= 0xC1)
            c = 8;
        else if (b <= 0xDF)
            c = 2;
        else if (b == 0xE0)
            c = 10;
        else if (b == 0xED)
            c = 4;
        else if (b <= 0xEF)
            c = 3;
        else if (b == 0xF0)
            c = 11;
        else if (b <= 0xF3)
            c = 6;
        else if (b == 0xF4)
            c = 5;
        classes[b] = c;
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClass = MakeByteClasses();

// Next state at state * 16 + class; columns 12 to 15 are never reached.
constexpr std::array<std::uint8_t, 9 * 16> MakeTransitions()
{
    std::array<std::uint8_t, 9 * 16> t{};
    for (auto& s : t)
        s = 1;
    auto set = [&t](int state, std::initializer_list<int> classes, std::uint8_t next) {
        for (int c : classes)
            t[state * 16 + c] = next;
    };
    set(0, {0}, 0);
    set(0, {2}, 2);
    set(0, {3}, 3);
    set(0, {4}, 5);
    set(0, {5}, 8);
    set(0, {6}, 7);
    set(0, {10}, 4);
    set(0, {11}, 6);
    set(2, {1, 7, 9}, 0);
    set(3, {1, 7, 9}, 2);
    set(4, {7}, 2);
    set(5, {1, 9}, 2);
    set(6, {7, 9}, 3);
    set(7, {1, 7, 9}, 3);
    set(8, {1}, 3);
    return t;
}

constexpr std::array<std::uint8_t, 9 * 16> kTransition = MakeTransitions();

[[noreturn]] void Fail(const QString& text)
{
    DeveloperLogError(text);
    throw StwError(text);
}

QString ReadErrorText(const QString& path)
{
    return QStringLiteral("Fout tijdens inlezen bestand ") + path;
}

QString TooLargeText(const QString& path)
{
    return QStringLiteral("Bestand ") + path + QStringLiteral(" is te groot om in te kunnen lezen.");
}

QString ConversionErrorText(std::uint32_t windowsError, const QString& path)
{
    return QStringLiteral("Fout ") + QString::number(windowsError) +
           QStringLiteral(" tijdens inlezen bestand ") + path;
}

// The most UTF-16 units one text read from a file may hold; a larger file is
// refused as too large rather than tried.
constexpr std::int64_t kMaxUnits = (std::numeric_limits<std::int32_t>::max() - 2) / 2;

// Reads exactly count bytes or reports a short read.
bool ReadFully(StwFileStream& stream, void* data, std::int64_t count)
{
    auto* out = static_cast<char*>(data);
    std::int64_t done = 0;
    while (done < count) {
        const qint64 n = stream.Read(out + done, count - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

std::optional<CodePage> EightBitPage(std::uint32_t codePage)
{
    switch (codePage) {
    case CP_ACP:
    case 1252:
        return CodePage::Windows1252;
    case 850:
        return CodePage::Ibm850;
    case 437:
        return CodePage::Ibm437;
    case 10000:
        return CodePage::MacRoman;
    default:
        return std::nullopt;
    }
}

// Valid UTF-8 only (checked before): the number of UTF-16 units it decodes to.
std::int64_t Utf16LengthOfUtf8(const std::uint8_t* bytes, std::int64_t count)
{
    std::int64_t units = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        if ((b & 0xC0) != 0x80) ++units;
        if (b >= 0xF0) ++units; // a surrogate pair
    }
    return units;
}

void DecodeUtf8(const std::uint8_t* bytes, std::int64_t count, char16_t* out)
{
    std::int64_t i = 0;
    while (i < count) {
        const std::uint8_t b = bytes[i];
        char32_t cp;
        if (b < 0x80) {
            cp = b;
            i += 1;
        } else if (b < 0xE0) {
            cp = char32_t(b & 0x1F) << 6 | (bytes[i + 1] & 0x3F);
            i += 2;
        } else if (b < 0xF0) {
            cp = char32_t(b & 0x0F) << 12 | char32_t(bytes[i + 1] & 0x3F) << 6 | (bytes[i + 2] & 0x3F);
            i += 3;
        } else {
            cp = char32_t(b & 0x07) << 18 | char32_t(bytes[i + 1] & 0x3F) << 12 |
                 char32_t(bytes[i + 2] & 0x3F) << 6 | (bytes[i + 3] & 0x3F);
            i += 4;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *out++ = char16_t(0xD800 + (cp >> 10));
            *out++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *out++ = char16_t(cp);
        }
    }
}

// Room for units UTF-16 units, or the "too large" error.
QString NewText(const QString& path, std::int64_t units)
{
    if (units > kMaxUnits) Fail(TooLargeText(path));
    return QString(static_cast<qsizetype>(units), Qt::Uninitialized);
}

char16_t* UnitsOf(QString& text)
{
    return reinterpret_cast<char16_t*>(text.data());
}

// Reads the UTF-16 units after the byte-order mark. An odd byte count means the
// file was cut inside a character: refused, not read short.
QString ReadUtf16(const QString& path, StwFileStream& stream, bool bigEndian)
{
    const std::int64_t size = stream.Size() - stream.Position();
    if (size % 2) Fail(Utf16CutShortText(path));
    const std::int64_t length = size / 2;
    if (length == 0) return QString();
    QString result = NewText(path, length);
    char16_t* units = UnitsOf(result);
    if (!ReadFully(stream, units, 2 * length)) Fail(ReadErrorText(path));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(units);
    for (std::int64_t i = 0; i < length; ++i) {
        const std::uint8_t first = bytes[2 * i];
        const std::uint8_t second = bytes[2 * i + 1];
        units[i] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return result;
}

// Decodes whole UTF-8 characters of in[0, count) into out, checking them with
// the validity automaton, and turns U+FEFF into U+2060. used receives the bytes
// taken; firstHigh (when still negative) the offset, from base, of the first
// byte above 0x7F. Answers End when every byte was taken, Invalid at a byte the
// automaton rejects, Partial when the bytes end inside a character.
enum class Utf8Stop { End, Invalid, Partial };

Utf8Stop DecodeUtf8Block(const std::uint8_t* in, std::int64_t count, char16_t*& out, std::int64_t& used,
                         std::int64_t base, std::int64_t& firstHigh)
{
    char16_t* o = out;
    std::int64_t i = 0;
    Utf8Stop stop = Utf8Stop::End;
    while (i < count) {
        if (count - i >= 16) {
#if defined(__SSE2__)
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const int high = _mm_movemask_epi8(v);
            if (high == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
                o += 16;
                i += 16;
                continue;
            }
            const int ascii = __builtin_ctz(static_cast<unsigned>(high));
#else
            std::uint64_t a, b;
            std::memcpy(&a, in + i, 8);
            std::memcpy(&b, in + i + 8, 8);
            if (((a | b) & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 16; ++k)
                    o[k] = in[i + k];
                o += 16;
                i += 16;
                continue;
            }
            int ascii = 0;
            while (in[i + ascii] < 0x80)
                ++ascii;
#endif
            for (int k = 0; k < ascii; ++k)
                o[k] = in[i + k];
            o += ascii;
            i += ascii;
        }
        const std::uint8_t b = in[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        if (firstHigh < 0) firstHigh = base + i;
        std::uint32_t s = kTransition[kByteClass[b]];
        if (s == Utf8Reject) {
            stop = Utf8Stop::Invalid;
            break;
        }
        const int length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = b & (0x7F >> length);
        int k = 1;
        for (; k < length && i + k < count; ++k) {
            s = kTransition[s * 16 + kByteClass[in[i + k]]];
            if (s == Utf8Reject) break;
            cp = cp << 6 | (in[i + k] & 0x3F);
        }
        if (s == Utf8Reject) {
            stop = Utf8Stop::Invalid;
            break;
        }
        if (k < length) {
            stop = Utf8Stop::Partial;
            break;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = char16_t(0xD800 + (cp >> 10));
            *o++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = cp == 0xFEFF ? char16_t(0x2060) : char16_t(cp);
        }
        i += length;
    }
    out = o;
    used = i;
    return stop;
}

// The 256 characters of an 8-bit code page, U+FEFF made U+2060.
std::array<char16_t, 256> EightBitTable(CodePage page)
{
    std::array<char16_t, 256> table;
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const QString mapped = CodePageToUnicode(all, page);
    for (int b = 0; b < 256; ++b)
        table[b] = mapped[b].unicode() == 0xFEFF ? char16_t(0x2060) : mapped[b].unicode();
    return table;
}

// Reads count bytes in blocks and maps them through the table into out.
bool ReadEightBit(StwFileStream& stream, std::int64_t count, const std::array<char16_t, 256>& table, char16_t* out)
{
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::int64_t>(count, kTextReadBlock)));
    while (count > 0) {
        const std::int64_t n = std::min<std::int64_t>(count, kTextReadBlock);
        if (!ReadFully(stream, block.data(), n)) return false;
        for (std::int64_t i = 0; i < n; ++i)
            out[i] = table[block[i]];
        out += n;
        count -= n;
    }
    return true;
}

// The outcome of reading UTF-8 in one pass.
struct Utf8Read
{
    bool readFailed = false;
    Utf8Stop stop = Utf8Stop::End; // Invalid: a rejected byte; Partial: the bytes end inside a character
    std::int64_t units = 0;         // written to out
    std::int64_t firstHigh = -1;    // offset of the first byte above 0x7F; -1 when none came
};

// Reads count bytes in blocks and decodes them as UTF-8 into out (room for
// count units), checking them as it goes; stops at the first rejected byte.
Utf8Read ReadUtf8(StwFileStream& stream, std::int64_t count, char16_t* out)
{
    Utf8Read result;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::int64_t>(count, kTextReadBlock)) + 4);
    char16_t* o = out;
    std::int64_t left = count;
    std::int64_t carry = 0; // bytes of a character cut by the block's end, moved to the front
    std::int64_t base = 0;  // file offset (after the mark) of block[0]
    while (left > 0) {
        const std::int64_t n = std::min<std::int64_t>(left, kTextReadBlock);
        if (!ReadFully(stream, block.data() + carry, n)) {
            result.readFailed = true;
            return result;
        }
        left -= n;
        const std::int64_t have = carry + n;
        std::int64_t used = 0;
        const Utf8Stop stop = DecodeUtf8Block(block.data(), have, o, used, base, result.firstHigh);
        if (stop == Utf8Stop::Invalid || (stop == Utf8Stop::Partial && left == 0)) {
            result.stop = stop;
            break;
        }
        carry = have - used;
        if (carry) std::memmove(block.data(), block.data() + used, static_cast<std::size_t>(carry));
        base += used;
    }
    result.units = o - out;
    return result;
}

// ReadTextFileInBuffer for a file marked UTF-8 or without mark, of at least four
// bytes and at most kMaxUnits after its mark: one pass reads, checks and decodes
// (a file that turns out not to be UTF-8 is read again from its first byte above
// 0x7F as Windows-1252). The same results, errors and encoding codes as
// detection followed by AnsiToWideBuffer. False, with nothing read, for every
// other file.
bool ReadEightBitOrUtf8(const QString& path, int& encoding, qint64 maxBytes, std::optional<QString>& text)
{
    StwFileStream stream(path, StwOpenMode::Read);
    std::uint8_t head[4];
    if (stream.Read(head, 4) < 4) return false;
    const bool marked = head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
    if (!marked && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF) ||
                    (head[0] == 0x00 && head[1] == 0x00 && head[2] == 0xFE && head[3] == 0xFF)))
        return false;
    const std::int64_t markLength = marked ? 3 : 0;
    const std::int64_t count = stream.Size() - markLength;
    if (count <= 0 || count > kMaxUnits) return false;

    QString result(static_cast<qsizetype>(count), Qt::Uninitialized);
    char16_t* out = UnitsOf(result);
    AdviseLargePages(out, static_cast<std::size_t>(count) * 2);
    Utf8Read read;
    int code = EncodingUtf8Bom;
    if (!marked) {
        // The pass is the encoding's detection: its read errors come before the encoding is known.
        stream.Seek(0);
        read = ReadUtf8(stream, count, out);
        if (read.readFailed) Fail(ReadErrorText(path));
        code = read.stop == Utf8Stop::Invalid ? EncodingAnsi : EncodingUtf8;
    }
    encoding = code;
    try {
        if (maxBytes >= 0 && stream.Size() > maxBytes) Fail(TooLargeText(path));
        if (marked) {
            stream.Seek(markLength);
            read = ReadUtf8(stream, count, out);
            if (read.readFailed) Fail(ReadErrorText(path));
        }
        if (code == EncodingAnsi) {
            // Up to the first byte above 0x7F the text is the same in both.
            const std::int64_t from = read.firstHigh;
            stream.Seek(from);
            if (!ReadEightBit(stream, count - from, EightBitTable(CodePage::Windows1252), out + from))
                Fail(ReadErrorText(path));
        } else {
            if (read.stop != Utf8Stop::End) Fail(ConversionErrorText(1113, path)); // ERROR_NO_UNICODE_TRANSLATION
            result.resize(static_cast<qsizetype>(read.units));
        }
    } catch (const std::exception& error) {
        DeveloperLogException(QStringLiteral("ReadTextFileInBuffer"), error);
        throw;
    }
    if (!result.isEmpty()) text = std::move(result);
    return true;
}

} // namespace

std::uint32_t Utf8Validate(std::uint32_t& state, const std::uint8_t* bytes, std::int64_t count)
{
    std::uint32_t s = state;
    for (std::int64_t i = 0; i < count && s != Utf8Reject; ++i)
        s = kTransition[s * 16 + kByteClass[bytes[i]]];
    state = s;
    return s;
}

std::uint16_t SwapBytes16(std::uint16_t unit)
{
    return static_cast<std::uint16_t>((unit << 8) | (unit >> 8));
}

QString EncodingName(int code)
{
    switch (code) {
    case EncodingAscii:
        return QStringLiteral("ASCII");
    case EncodingAnsel:
        return QStringLiteral("ANSEL");
    case EncodingAnsi:
        return QStringLiteral("ANSI");
    case EncodingUtf8Bom:
        return QStringLiteral("UTF-8");
    case EncodingUtf8:
        return QStringLiteral("UTF-8 (geen BOM)");
    case EncodingUtf16BE:
        return QStringLiteral("UTF-16 (Big Endian)");
    case EncodingUtf16LE:
        return QStringLiteral("UTF-16 (Little Endian)");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

int DetectTextEncoding(const QString& path)
{
    StwFileStream stream(path, StwOpenMode::Read);
    std::uint8_t head[4];
    if (stream.Read(head, 4) < 4) return EncodingAnsi;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return EncodingUtf8Bom;
    if (head[0] == 0xFF && head[1] == 0xFE && head[2] == 0x00 && head[3] == 0x00) return EncodingUtf32LE;
    if (head[0] == 0x00 && head[1] == 0x00 && head[2] == 0xFE && head[3] == 0xFF) return EncodingUtf32BE;
    if (head[0] == 0xFF && head[1] == 0xFE) return EncodingUtf16LE;
    if (head[0] == 0xFE && head[1] == 0xFF) return EncodingUtf16BE;

    // One pass over the whole file in pieces, so that a large file needs no
    // buffer of its size.
    const qint64 size = stream.Size();
    stream.Seek(0);
    std::uint32_t state = Utf8Accept;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size && state != Utf8Reject) {
        const qint64 n = stream.Read(chunk.data(), std::min<qint64>(chunk.size(), size - done));
        if (n <= 0) Fail(ReadErrorText(path));
        Utf8Validate(state, reinterpret_cast<const std::uint8_t*>(chunk.constData()), n);
        done += n;
    }
    return state == Utf8Reject ? EncodingAnsi : EncodingUtf8;
}

QString AnsiToWideBuffer(const QString& path, StwFileStream& stream, std::uint32_t codePage)
{
    const std::int64_t count = stream.Size() - stream.Position();
    if (count <= 0) return QString();
    if (count > std::numeric_limits<std::int32_t>::max()) Fail(ReadErrorText(path));
    QByteArray read(static_cast<qsizetype>(count), Qt::Uninitialized);
    if (!ReadFully(stream, read.data(), count)) Fail(ReadErrorText(path));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.constData());

    const std::optional<CodePage> page = EightBitPage(codePage);
    std::int64_t units = count;
    if (codePage == CP_UTF8) {
        std::uint32_t state = Utf8Accept;
        if (Utf8Validate(state, bytes, count) != Utf8Accept)
            Fail(ConversionErrorText(1113, path)); // ERROR_NO_UNICODE_TRANSLATION
        units = Utf16LengthOfUtf8(bytes, count);
    } else if (!page) {
        Fail(ConversionErrorText(87, path)); // ERROR_INVALID_PARAMETER
    }

    QString result = NewText(path, units);
    char16_t* out = UnitsOf(result);
    if (codePage == CP_UTF8) {
        DecodeUtf8(bytes, count, out);
    } else {
        std::array<char16_t, 256> table;
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<char>(b);
        const QString mapped = CodePageToUnicode(all, *page);
        for (int b = 0; b < 256; ++b)
            table[b] = mapped[b].unicode();
        for (std::int64_t i = 0; i < count; ++i)
            out[i] = table[bytes[i]];
    }
    return result;
}

QString Utf16CutShortText(const QString& path)
{
    return QStringLiteral("Bestand ") + path +
           QStringLiteral(" is afgebroken: het eindigt midden in een UTF-16-teken.");
}

std::optional<QString> ReadTextFileInBuffer(const QString& path, int& encoding, qint64 maxBytes)
{
    const QFileInfo info(path);
    // A file being written is not read; one that others only read is (two report runs reading
    // the same library at once must both get it).
    if (!info.isFile() || IsFileBeingWritten(path)) return std::nullopt;
    // Before the encoding is looked for, which reads the file.
    if (maxBytes >= 0 && info.size() > maxBytes) Fail(TooLargeText(path));
    if (std::optional<QString> text; ReadEightBitOrUtf8(path, encoding, maxBytes, text)) return text;
    const int code = DetectTextEncoding(path);
    encoding = code;
    if (code == EncodingUtf32BE || code == EncodingUtf32LE)
        Fail(QStringLiteral("Stirwen kan geen UTF32-bestanden lezen"));
    const int markLength = code == EncodingUtf8Bom                                ? 3
                           : (code == EncodingUtf16BE || code == EncodingUtf16LE) ? 2
                                                                                  : 0;

    QString text;
    try {
        StwFileStream stream(path, StwOpenMode::Read);
        if (maxBytes >= 0 && stream.Size() > maxBytes) Fail(TooLargeText(path));
        stream.Seek(markLength);
        if (code == EncodingUtf16LE || code == EncodingUtf16BE)
            text = ReadUtf16(path, stream, code == EncodingUtf16BE);
        else
            text = AnsiToWideBuffer(path, stream, code == EncodingAnsi ? CP_ACP : CP_UTF8);
    } catch (const std::exception& error) {
        DeveloperLogException(QStringLiteral("ReadTextFileInBuffer"), error);
        throw;
    }
    if (text.isEmpty()) return std::nullopt;
    text.replace(QChar(0xFEFF), QChar(0x2060)); // a mark inside the text is a word joiner
    return text;
}

File::~File()
{
    m_stream.Close();
}

int File::SetName(const QString& name)
{
    if (m_state == StateOpen) return 0;
    m_name = name;
    m_state = StateClosed;
    return 1;
}

bool File::Open(const char* mode)
{
    if (m_state != StateClosed || m_name.isEmpty() || !mode) return false;
    const char kind = mode[0];
    const bool update = std::strchr(mode, '+') != nullptr;
    StwOpenMode openMode;
    switch (kind) {
    case 'r':
        if (!QFileInfo(m_name).isFile()) return false;
        openMode = update ? StwOpenMode::Write : StwOpenMode::Read;
        break;
    case 'w':
        openMode = std::strchr(mode, 'x') ? StwOpenMode::CreateNew : StwOpenMode::Create;
        break;
    case 'a':
        openMode = StwOpenMode::OpenOrCreate;
        break;
    default:
        return false;
    }
    if (mode[0] == 'w' || (mode[0] && mode[1] == 'w')) SetFileAttributesLogged(m_name, FILE_ATTRIBUTE_NORMAL);
    if (!m_stream.TryOpen(m_name, openMode)) return false;
    m_append = kind == 'a';
    m_state = StateOpen;
    return true;
}

int File::Close()
{
    if (m_state != StateOpen) return 0;
    m_stream.Close();
    m_state = StateClosed;
    return 1;
}

bool File::Write(const void* data, std::int64_t count)
{
    if (m_state != StateOpen || !data || count <= 0 || m_stream.Mode() == StwOpenMode::Read) return false;
    try {
        if (m_append) m_stream.Seek(0, StwSeekOrigin::End);
        m_stream.Write(data, count);
        return true;
    } catch (const StwError&) {
        return false;
    }
}
