#include "gedcom/GedcomWriter.h"

#include "dates/objDate.h"
#include "gedcom/Ansel.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A block goes to the sink once the buffer holds this much.
constexpr qsizetype kBlock = qsizetype(1) << 20;
// Text is encoded in chunks of this many units; a unit gives at most 5 bytes.
constexpr qsizetype kChunk = 16384;
constexpr qsizetype kCapacity = kBlock + 5 * kChunk + 64;

// Every written line, level and tag included, holds at most this many
// characters, so no line with its line end is longer than 255.
constexpr qsizetype kLineLimit = 250;

bool IsHigh(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

#if defined(__SSE2__)
// Eight units of text at once.
__m128i Acht(const char16_t* t)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
}
// A bit pair per unit of v equal to c.
unsigned Gelijk(__m128i v, char16_t c)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_set1_epi16(short(c)))));
}
// A bit pair per unit of v at or above 0x80.
unsigned Hoog(__m128i v)
{
    const __m128i laag = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
    return unsigned(_mm_movemask_epi8(laag)) ^ 0xFFFFu;
}
#endif

// Copies the characters below 0x80 at the start of t[0, n) as one byte each,
// eight or sixteen at a time, into out; answers how many it copied (a
// multiple of eight: the rest of a run is left to the caller's own step).
qsizetype AsciiBlocks(const char16_t* t, qsizetype n, char* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i a = Acht(t + i);
        const __m128i b = Acht(t + i + 8);
        if (Hoog(_mm_or_si128(a, b)) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
    }
#endif
    while (i + 8 <= n) {
        std::uint64_t a, b;
        std::memcpy(&a, t + i, 8);
        std::memcpy(&b, t + i + 4, 8);
        if ((a | b) & 0xFF80FF80FF80FF80ull) break;
        for (int k = 0; k < 8; ++k)
            out[i + k] = char(t[i + k]);
        i += 8;
    }
    return i;
}

// The at signs of t[0, n), and whether it holds a line break.
void TelTekens(const char16_t* t, qsizetype n, qsizetype& at, bool& afbreking)
{
    qsizetype i = 0;
    qsizetype a = 0;
    unsigned b = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i v = Acht(t + i);
        a += std::popcount(Gelijk(v, u'@')) / 2;
        b |= Gelijk(v, u'\r') | Gelijk(v, u'\n');
    }
#endif
    for (; i < n; ++i) {
        a += t[i] == u'@';
        b |= unsigned(IsBreak(t[i]));
    }
    at = a;
    afbreking = b != 0;
}

// The first at sign of t[i, n), or n.
qsizetype VolgendeApenstaart(const char16_t* t, qsizetype i, qsizetype n)
{
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8)
        if (const unsigned m = Gelijk(Acht(t + i), u'@')) return i + std::countr_zero(m) / 2;
#endif
    for (; i < n; ++i)
        if (t[i] == u'@') return i;
    return n;
}

// The first line break of t[0, n), or -1.
qsizetype EersteAfbreking(const char16_t* t, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i v = Acht(t + i);
        if (const unsigned m = Gelijk(v, u'\r') | Gelijk(v, u'\n')) return i + std::countr_zero(m) / 2;
    }
#endif
    for (; i < n; ++i)
        if (IsBreak(t[i])) return i;
    return -1;
}

const char* const kMonthWords[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Where a line that must be cut is cut: the number of characters that stay on
// it, at most maxCut. The best place lies between two characters that are no
// blank, tab or "@", so that no CONC line begins or ends with a blank (readers
// trim them) and none begins with "@" (it would read as a pointer); failing
// that, anywhere but inside "@@"; never inside a surrogate pair or before a
// line break, and never before a combining mark.
qsizetype FindCut(const char16_t* t, qsizetype maxCut)
{
    // A pair's halves stay together, and so do a letter and its marks (ANSEL
    // writes the marks before the letter, and a line cannot start with them).
    auto splitsPair = [t](qsizetype c) { return (IsHigh(t[c - 1]) && IsLow(t[c])) || IsCombiningMark(t[c]); };
    for (qsizetype c = maxCut; c >= 2; --c) {
        const char16_t a = t[c - 1], b = t[c];
        if (a == u' ' || a == u'\t' || a == u'@' || b == u' ' || b == u'\t' || b == u'@' || IsBreak(b)) continue;
        if (!splitsPair(c)) return c;
    }
    for (qsizetype c = maxCut; c >= 2; --c) {
        const char16_t a = t[c - 1], b = t[c];
        if (a == u'@' || b == u'@' || IsBreak(b)) continue;
        if (!splitsPair(c)) return c;
    }
    for (qsizetype c = maxCut; c >= 2; --c) {
        if (IsBreak(t[c]) || splitsPair(c)) continue;
        qsizetype run = 0; // the at signs just before the cut
        while (run < c && t[c - 1 - run] == u'@')
            ++run;
        if (run % 2 == 0 || t[c] != u'@') return c;
    }
    return maxCut;
}

// The end of the run of combining marks that starts at i.
qsizetype MarksEnd(const char16_t* t, qsizetype i, qsizetype n)
{
    while (i < n && IsCombiningMark(t[i]))
        ++i;
    return i;
}

// Whether the unit before marks at i can carry them: a character of its own,
// not a blank or control (the blank after a tag is no letter), not half a pair,
// not one of the noncharacters U+FFFE and U+FFFF.
bool HasBase(const char16_t* t, qsizetype i)
{
    const char16_t base = i > 0 ? t[i - 1] : 0;
    return base > u' ' && base < 0xFFFE && !IsHigh(base) && !IsLow(base);
}

char* Substitutes(char* out, qsizetype count)
{
    std::memset(out, '?', size_t(count));
    return out + count;
}

// A mark without an ANSEL byte that makes one of ANSEL's own letters with the
// base ("o" with the horn is "ơ", BC): the base becomes that letter. Unicode's
// canonical order can part "ơ" from its horn when a mark of lower class (the
// cedilla, the ogonek) sits on it too; this puts it together again.
bool TakeIntoBase(char& base, char16_t mark)
{
    if (std::uint8_t(base) >= 0x80) return false;
    const QString composed =
        (QString(QChar(char16_t(base))) + QChar(mark)).normalized(QString::NormalizationForm_C);
    if (composed.size() != 1) return false;
    const ByteCode& own = AnselCode(composed[0].unicode());
    if (own.length != 1 || std::uint8_t(own.bytes[0]) < 0x80) return false;
    base = own.bytes[0];
    return true;
}

// The combining marks t[i, end) after a letter already written as the last
// bytes before out. A letter ANSEL holds is written again as every mark that has
// an ANSEL byte, in canonical order (its own marks included), then its base
// byte (ANSEL's own letter when a mark without a byte makes one with it), then
// one "?" for each other mark without a byte. Marks of a letter ANSEL does
// not hold, and marks with no letter, are one "?" each.
char* AnselMarks(const char16_t* t, qsizetype i, qsizetype end, char* out)
{
    if (!HasBase(t, i)) return Substitutes(out, end - i);
    const ByteCode& letter = AnselCode(t[i - 1]);
    if (letter.length == 0) return Substitutes(out, end - i);
    out -= letter.length;
    char* const marks = out;
    for (int k = 0; k + 1 < letter.length; ++k)
        *out++ = letter.bytes[k];
    char base = letter.bytes[letter.length - 1];
    qsizetype missing = 0;
    for (qsizetype k = i; k < end; ++k) {
        if (const std::uint8_t b = AnselMarkByte(t[k]))
            *out++ = char(b);
        else if (!TakeIntoBase(base, t[k]))
            ++missing;
    }
    std::stable_sort(marks, out, [](char a, char b) {
        return AnselMarkClass(std::uint8_t(a)) < AnselMarkClass(std::uint8_t(b));
    });
    *out++ = base;
    return Substitutes(out, missing);
}

// ANSI: the letter before the marks, written as one byte, is written again as
// the Windows-1252 bytes of the letter composed with its marks (NFC), "?" for
// what the page does not hold.
char* AnsiMarks(const char16_t* t, qsizetype i, qsizetype end, char* out)
{
    if (!HasBase(t, i)) return Substitutes(out, end - i);
    --out;
    const QString composed =
        QString::fromUtf16(t + i - 1, end - i + 1).normalized(QString::NormalizationForm_C);
    const char16_t* c = reinterpret_cast<const char16_t*>(composed.utf16());
    for (qsizetype k = 0; k < composed.size(); ++k) {
        if (IsHigh(c[k]) && k + 1 < composed.size() && IsLow(c[k + 1])) {
            *out++ = '?'; // one character (a compatibility ideograph composes to one)
            ++k;
            continue;
        }
        const int b = Windows1252Byte(c[k]);
        *out++ = b >= 0 ? char(b) : '?';
    }
    return out;
}

// ASCII: a letter keeps its plain form and its marks are dropped; marks with no
// letter are one "?" each.
char* AsciiMarks(const char16_t* t, qsizetype i, qsizetype end, char* out)
{
    return HasBase(t, i) ? out : Substitutes(out, end - i);
}

} // namespace

GedcomWriter::GedcomWriter(int characterSet, Sink sink)
    : m_set(characterSet), m_sink(std::move(sink)), m_buffer(new char[kCapacity])
{
    m_doubled.reserve(1024);
}

GedcomWriter::~GedcomWriter()
{
    Flush();
}

QString GedcomWriter::CharacterSetWord(int characterSet)
{
    switch (characterSet) {
    case GedcomAscii:
        return QStringLiteral("ASCII");
    case GedcomAnsel:
        return QStringLiteral("ANSEL");
    case GedcomAnsi:
        return QStringLiteral("ANSI");
    case GedcomUtf8Bom:
    case GedcomUtf8:
        return QStringLiteral("UTF-8");
    case GedcomUtf16BE:
    case GedcomUtf16LE:
        return QStringLiteral("UNICODE");
    default:
        return {};
    }
}

bool GedcomWriter::Flush()
{
    if (m_used > 0) {
        if (!m_sink || !m_sink(m_buffer.get(), m_used)) m_ok = false;
        m_used = 0;
    }
    return m_ok;
}

void GedcomWriter::Append(const char* bytes, qsizetype count)
{
    if (m_used + count > kCapacity) Flush();
    std::memcpy(m_buffer.get() + m_used, bytes, size_t(count));
    m_used += count;
    if (m_used >= kBlock) Flush();
}

void GedcomWriter::SchrijfBOM(int code)
{
    switch (code) {
    case GedcomUtf8Bom:
        Append("\xEF\xBB\xBF", 3);
        break;
    case GedcomUtf16BE:
        Append("\xFE\xFF", 2);
        break;
    case GedcomUtf16LE:
        Append("\xFF\xFE", 2);
        break;
    default:
        break;
    }
}

void GedcomWriter::Codeer(QStringView text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype left = text.size();
    while (left > 0) {
        qsizetype n = std::min(left, kChunk);
        // A letter stays in one chunk with its marks, and a surrogate pair whole.
        while (n > 1 && n < left && IsCombiningMark(p[n]))
            --n;
        if (n < left && IsHigh(p[n - 1])) --n;
        if (n == 0) n = 1;
        EncodeChunk(p, n);
        p += n;
        left -= n;
    }
}

void GedcomWriter::EncodeChunk(const char16_t* t, qsizetype n)
{
    if (m_used + 5 * n > kCapacity) Flush();
    char* out = m_buffer.get() + m_used;
    char* const start = out;
    switch (m_set) {
    case GedcomUtf8Bom:
    case GedcomUtf8:
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype run = AsciiBlocks(t + i, n - i, out);
            out += run;
            i += run;
            if (i >= n) break;
            const char16_t c = t[i];
            if (c < 0x80) {
                *out++ = char(c);
            } else if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (IsHigh(c) && i + 1 < n && IsLow(t[i + 1])) {
                const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(t[i + 1]) - 0xDC00);
                *out++ = char(0xF0 | (cp >> 18));
                *out++ = char(0x80 | ((cp >> 12) & 0x3F));
                *out++ = char(0x80 | ((cp >> 6) & 0x3F));
                *out++ = char(0x80 | (cp & 0x3F));
                ++i;
            } else {
                const char16_t u = IsHigh(c) || IsLow(c) ? char16_t(0xFFFD) : c; // a lone half
                *out++ = char(0xE0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            }
        }
        break;
    case GedcomUtf16BE:
    case GedcomUtf16LE: {
        // No byte-order mark after the start: U+FEFF is written as U+2060.
        const int hoog = m_set == GedcomUtf16BE ? 0 : 1;
        qsizetype i = 0;
#if defined(__SSE2__)
        for (; i + 8 <= n; i += 8) {
            __m128i v = Acht(t + i);
            if (Gelijk(v, 0xFEFF) != 0) break;
            if (hoog == 0) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), v);
        }
#endif
        for (; i < n; ++i) {
            const char16_t c = t[i] == 0xFEFF ? char16_t(0x2060) : t[i];
            out[2 * i + hoog] = char(c >> 8);
            out[2 * i + 1 - hoog] = char(c & 0xFF);
        }
        out += 2 * n;
        break;
    }
    case GedcomAnsi:
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype run = AsciiBlocks(t + i, n - i, out);
            out += run;
            i += run;
            if (i >= n) break;
            const char16_t c = t[i];
            if (c < 0x80) {
                *out++ = char(c);
                continue;
            }
            if (IsHigh(c) && i + 1 < n && IsLow(t[i + 1])) ++i; // one character
            const int b = Windows1252Byte(c);
            if (b >= 0 && !IsHigh(c) && !IsLow(c)) {
                *out++ = char(b);
            } else if (IsCombiningMark(c)) {
                const qsizetype end = MarksEnd(t, i, n);
                out = AnsiMarks(t, i, end, out);
                i = end - 1;
            } else {
                *out++ = '?';
            }
        }
        break;
    default: { // ASCII, ANSEL
        const bool ansel = m_set == GedcomAnsel;
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype run = AsciiBlocks(t + i, n - i, out);
            out += run;
            i += run;
            if (i >= n) break;
            const char16_t c = t[i];
            if (c < 0x80) {
                *out++ = char(c);
                continue;
            }
            if (IsHigh(c) && i + 1 < n && IsLow(t[i + 1])) ++i; // one character
            const ByteCode& code = ansel ? AnselCode(c) : AsciiCode(c);
            if (code.length == 0) {
                if (IsCombiningMark(c)) {
                    // Marks follow their letter; the letter is written already.
                    const qsizetype end = MarksEnd(t, i, n);
                    out = ansel ? AnselMarks(t, i, end, out) : AsciiMarks(t, i, end, out);
                    i = end - 1;
                } else {
                    *out++ = '?';
                }
            } else {
                std::memcpy(out, code.bytes, code.length);
                out += code.length;
            }
        }
        break;
    }
    }
    m_used += out - start;
    if (m_used >= kBlock) Flush();
}

void GedcomWriter::LineEnd()
{
    if (m_set == GedcomUtf16BE)
        Append("\0\r\0\n", 4);
    else if (m_set == GedcomUtf16LE)
        Append("\r\0\n\0", 4);
    else
        Append("\r\n", 2);
}

void GedcomWriter::WriteOutputLine(QStringView prefix, QStringView text)
{
    if (!prefix.isEmpty()) Codeer(prefix);
    Codeer(text);
    LineEnd();
}

template <class Unit> bool GedcomWriter::KorteRegel(const Unit* t, qsizetype n, bool verdubbel)
{
    // Room for the whole line as two bytes a character, doubled at signs and
    // the line end, so that nothing is handed to the sink halfway. The bytes
    // are written behind the buffer's end first and count only once the line
    // is found fit.
    if (n > kLineLimit) return false;
    if (m_used + 4 * n + 8 > kCapacity) Flush();
    char* const begin = m_buffer.get() + m_used;
    char* out = begin;
    // Other characters and line breaks take the long way.
    std::uint32_t anders = 0;
    const auto vreemd = [](std::uint32_t c) {
        return std::uint32_t(c >= 0x80) | std::uint32_t(c == u'\r') | std::uint32_t(c == u'\n');
    };
    qsizetype tekens = n;
    qsizetype i = 0;
    if (m_set == GedcomUtf16BE || m_set == GedcomUtf16LE) {
        const int hoog = m_set == GedcomUtf16BE ? 0 : 1;
#if defined(__SSE2__)
        if constexpr (sizeof(Unit) == 2) {
            // Blocks of eight without an at sign to double go whole.
            for (; i + 8 <= n; i += 8) {
                __m128i v = Acht(reinterpret_cast<const char16_t*>(t + i));
                const unsigned apen = verdubbel ? Gelijk(v, u'@') : 0u;
                if ((Hoog(v) | Gelijk(v, u'\r') | Gelijk(v, u'\n') | apen) != 0) break;
                if (hoog == 0) v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
                out += 16;
            }
        }
#endif
        for (; i < n; ++i) {
            const auto c = static_cast<std::uint32_t>(t[i]);
            anders |= vreemd(c);
            out[hoog] = 0;
            out[1 - hoog] = char(c);
            out += 2;
            if (verdubbel && c == u'@') {
                out[hoog] = 0;
                out[1 - hoog] = '@';
                out += 2;
                ++tekens;
            }
        }
        if (anders != 0 || tekens > kLineLimit) return false;
        std::memcpy(out, hoog == 0 ? "\0\r\0\n" : "\r\0\n\0", 4);
        out += 4;
    } else {
#if defined(__SSE2__)
        if constexpr (sizeof(Unit) == 2) {
            // Blocks of eight without an at sign to double go whole.
            for (; i + 8 <= n; i += 8) {
                const __m128i v = Acht(reinterpret_cast<const char16_t*>(t + i));
                const unsigned apen = verdubbel ? Gelijk(v, u'@') : 0u;
                if ((Hoog(v) | Gelijk(v, u'\r') | Gelijk(v, u'\n') | apen) != 0) break;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
                out += 8;
            }
        }
#endif
        if (verdubbel) {
            for (; i < n; ++i) {
                const auto c = static_cast<std::uint32_t>(t[i]);
                anders |= vreemd(c);
                *out++ = char(c);
                if (c == u'@') *out++ = '@';
            }
            tekens = out - begin;
        } else {
            for (; i < n; ++i) {
                const auto c = static_cast<std::uint32_t>(t[i]);
                anders |= vreemd(c);
                *out++ = char(c);
            }
        }
        if (anders != 0 || tekens > kLineLimit) return false;
        *out++ = '\r';
        *out++ = '\n';
    }
    m_used += out - begin;
    if (m_used >= kBlock) Flush();
    return true;
}

void GedcomWriter::SchrijfRegel(int level, QStringView text, bool verdubbel)
{
    // A line of plain characters that needs no cut is written in one pass.
    if (text.isEmpty() || KorteRegel(text.utf16(), text.size(), verdubbel)) return;
    const char16_t* t = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype at = 0;
    bool afbreking = false;
    TelTekens(t, n, at, afbreking);
    if (!verdubbel) at = 0;
    if (at > 0) {
        m_doubled.resize(size_t(n + at));
        char16_t* out = m_doubled.data();
        // The stretches between at signs are copied whole.
        for (qsizetype i = 0; i < n;) {
            qsizetype j = VolgendeApenstaart(t, i, n);
            std::memcpy(out, t + i, size_t(j - i) * sizeof(char16_t));
            out += j - i;
            if (j < n) {
                *out++ = u'@';
                *out++ = u'@';
                ++j;
            }
            i = j;
        }
        t = m_doubled.data();
    }
    const QStringView regel(t, n + at);
    // A line that needs neither a cut nor a break is encoded whole.
    if (!afbreking && regel.size() <= kLineLimit) {
        WriteOutputLine({}, regel);
        return;
    }
    SplitsRegel(level, regel);
}

void GedcomWriter::SchrijfRegel(int level, QLatin1String text)
{
    if (text.isEmpty() || KorteRegel(reinterpret_cast<const unsigned char*>(text.data()), text.size(), false)) return;
    SchrijfRegel(level, QString(text), false);
}

void GedcomWriter::SplitsRegel(int level, QStringView text)
{
    const char16_t* t = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype pos = 0;
    // The level and tag of the continuation lines ("2 CONT ", "2 CONC "),
    // made once; empty for the first line.
    char16_t vervolg[24];
    qsizetype prefix = 0;
    qsizetype tagAt = 0;
    {
        char cijfers[16];
        const int k = std::snprintf(cijfers, sizeof cijfers, "%d ", level + 1);
        for (int i = 0; i < k; ++i)
            vervolg[i] = char16_t(cijfers[i]);
        tagAt = k;
    }
    const auto zetTag = [&vervolg, tagAt, &prefix](const char16_t* tag) {
        for (int i = 0; i < 5; ++i)
            vervolg[tagAt + i] = tag[i];
        prefix = tagAt + 5;
    };
    while (pos < n) {
        const qsizetype room = kLineLimit - prefix;
        const qsizetype window = std::min(n - pos, room);
        const qsizetype brk = EersteAfbreking(t + pos, window);
        const QStringView kop(vervolg, prefix);
        if (brk >= 0 && brk < room - 1) {
            // A line break: CR LF, or a lone CR or LF, which written raw would end
            // the GEDCOM line.
            WriteOutputLine(kop, QStringView(t + pos, brk));
            pos += brk + (t[pos + brk] == u'\r' && pos + brk + 1 < n && t[pos + brk + 1] == u'\n' ? 2 : 1);
            zetTag(u"CONT ");
            continue;
        }
        if (brk < 0 && n - pos <= room) {
            WriteOutputLine(kop, QStringView(t + pos, n - pos));
            break;
        }
        const qsizetype cut = FindCut(t + pos, brk >= 0 ? brk : room);
        WriteOutputLine(kop, QStringView(t + pos, cut));
        pos += cut;
        zetTag(u"CONC ");
    }
}

namespace {

// Writes the date text into out (room for 48 units); its length, or -1 when the
// mode cannot give it.
int DateText(std::uint32_t date, GedcomWriter::DatumModus modus, char16_t* out)
{
    using M = GedcomWriter::DatumModus;
    const objDate d(date);
    const std::uint32_t year = d.YearField();
    std::uint32_t month = d.MonthField();
    std::uint32_t day = d.DayField();
    if (modus == M::Genormaliseerd) {
        if (year == objDate::YearUnknown || year == objDate::YearAbsent) return -1;
        if (month == 0 || month > 12) {
            month = objDate::MonthAbsent;
            day = objDate::DayAbsent;
        }
        if (day == 0 || day > 31) day = objDate::DayAbsent;
        modus = M::Eigen;
    }
    const bool standard = modus == M::Standaard;
    if (standard) {
        if (month == 0 || (month == objDate::MonthUnknown && day != objDate::DayUnknown) || year >= objDate::MaxYear)
            return -1;
        // GEDCOM has no form for a day without its month ("5 1850" would read
        // back as May 1850).
        if (day >= 1 && day <= 31 && month > 12) return -1;
    }

    char16_t* p = out;
    auto word = [&p, out](const char* w) {
        if (p != out) *p++ = u' ';
        while (*w)
            *p++ = char16_t(*w++);
    };
    auto number = [&p, out](std::uint32_t v) {
        if (p != out) *p++ = u' ';
        char16_t digits[10];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v);
        while (n)
            *p++ = digits[--n];
    };
    switch (d.Qualifier()) {
    case objDate::Before:
        word("BEF");
        break;
    case objDate::About:
        word("ABT");
        break;
    case objDate::After:
        word("AFT");
        break;
    default:
        break;
    }
    if (day <= 31 && (day >= 1 || !standard)) number(day);
    if (month >= 1 && month <= 12)
        word(kMonthWords[month - 1]);
    else if (!standard && month == objDate::MonthAbsent) {
        if (day >= 1 && day <= 31) word("EMPTY");
    } else if (!standard)
        word("UNKNOWN");
    number(year);
    if (d.IsBC()) word("BC");
    return int(p - out);
}

// A date line: the level, the tag (with its blanks) and the texts.
struct DateLine
{
    char16_t text[160];
    int size = 0;
    void Add(const char* s)
    {
        while (*s)
            text[size++] = char16_t(*s++);
    }
    void Add(const char16_t* s, int n)
    {
        for (int i = 0; i < n; ++i)
            text[size++] = s[i];
    }
    void Level(int level)
    {
        if (level >= 0 && level < 10) {
            text[size++] = char16_t(u'0' + level);
            return;
        }
        char digits[16];
        const int n = std::snprintf(digits, sizeof digits, "%d", level);
        for (int i = 0; i < n; ++i)
            text[size++] = char16_t(digits[i]);
    }
};

} // namespace

bool GedcomWriter::DatumTekst(std::uint32_t date, DatumModus modus, QString& text)
{
    char16_t buffer[48];
    const int n = DateText(date, modus, buffer);
    if (n < 0) {
        text.clear();
        return false;
    }
    text = QString(reinterpret_cast<const QChar*>(buffer), n);
    return true;
}

void GedcomWriter::WriteDateLine(int level, const char* tag, const char16_t* first, int firstSize,
                                 const char16_t* second, int secondSize)
{
    DateLine line;
    line.Level(level);
    line.Add(tag);
    line.Add(first, firstSize);
    if (second) {
        line.Add(" TO ");
        line.Add(second, secondSize);
    }
    if (!KorteRegel(line.text, line.size, false)) SplitsRegel(level, QStringView(line.text, line.size));
}

bool GedcomWriter::SchrijfDatum(int level, std::uint32_t date)
{
    return WriteDate(level, date, " DATE ", " _DATE ");
}

bool GedcomWriter::WriteDate(int level, std::uint32_t date, const char* dateTag, const char* ownTag)
{
    if (date == 0) return true;
    char16_t text[48];
    int n = DateText(date, DatumModus::Standaard, text);
    if (n >= 0) {
        WriteDateLine(level, dateTag, text, n);
        return true;
    }
    n = DateText(date, DatumModus::Genormaliseerd, text);
    const bool genormaliseerd = n >= 0;
    if (genormaliseerd) WriteDateLine(level, dateTag, text, n);
    if (exportNonStandardTags) {
        n = DateText(date, DatumModus::Eigen, text);
        WriteDateLine(level, ownTag, text, n);
        return true;
    }
    return genormaliseerd;
}

bool GedcomWriter::SchrijfPeriode(int level, std::uint32_t from, std::uint32_t to)
{
    if (from == 0 && to == 0) return true;
    if (to == 0) return WriteDate(level, from, " DATE FROM ", " _DATE FROM ");
    if (from == 0) return WriteDate(level, to, " DATE TO ", " _DATE TO ");
    const bool same = from == to;
    char16_t f[48], t[48];
    for (const DatumModus modus : {DatumModus::Standaard, DatumModus::Genormaliseerd, DatumModus::Eigen}) {
        if (modus == DatumModus::Eigen && !exportNonStandardTags) return false;
        const int nf = DateText(from, modus, f);
        const int nt = DateText(to, modus, t);
        if (nf < 0 || nt < 0) continue;
        const bool own = modus == DatumModus::Eigen;
        if (same)
            WriteDateLine(level, own ? " _DATE " : " DATE ", f, nf);
        else
            WriteDateLine(level, own ? " _DATE FROM " : " DATE FROM ", f, nf, t, nt);
        return true;
    }
    return false;
}
