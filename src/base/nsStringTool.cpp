/*
 * Compares, copies, searches, edits and converts texts, with no state of its own apart from one
 * program-wide flag read by the comparisons. All comparisons and sort keys derive their strength
 * from the same rule, so a list sorted by keys agrees with direct comparison under unchanged flags
 * and setting. Pointer texts are measured up to their terminator first and then handled as views
 * or copied by length. The editing functions return new values and leave their arguments alone;
 * the two buffer copies write into memory whose size the caller must guarantee.
 */
#include "base/nsStringTool.h"

#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "platform/CodePage.h"
#include "platform/Collation.h"

#include <limits>

namespace nsStringTool {

namespace {

// The case bit is tested first, so flags 32 without 1 still gives Tertiary. Flags 33 gives Primary
// with natural comparison on and Secondary with it off.
CollationStrength StrengthFor(int flags, bool natural)
{
    if (!(flags & CompareIgnoreCase)) return CollationStrength::Tertiary;
    // The older comparison knew only the case flag.
    if (natural && (flags & CompareIgnoreDiacritics)) return CollationStrength::Primary;
    return CollationStrength::Secondary;
}

int CompareViews(QStringView a, QStringView b, int flags)
{
    // Read once, so that strength and digit handling agree even when another thread changes the
    // setting during the call.
    const bool natural = nsStirwen::NaturalTextCompare.load(std::memory_order_relaxed);
    return CollateCompare(a, b, StrengthFor(flags, natural), natural);
}

QStringView ViewOf(const char16_t* text)
{
    return QStringView(text, WideLength(text));
}

} // namespace

int Compare(const char16_t* a, const char16_t* b, int flags)
{
    // Nulls must be settled before ViewOf, which turns a null into an empty view and would make it
    // equal to the empty text.
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    return CompareViews(ViewOf(a), ViewOf(b), flags);
}

int CompareStr(QStringView a, const char16_t* b, int flags)
{
    if (!b) return 1;
    return CompareViews(a, ViewOf(b), flags);
}

int CompareText(QStringView a, QStringView b, int flags)
{
    return CompareViews(a, b, flags);
}

// The setting is baked into the key: keys made before and after a change of NaturalTextCompare
// must not be compared with each other.
QByteArray CompareSortKey(QStringView text, int flags)
{
    const bool natural = nsStirwen::NaturalTextCompare.load(std::memory_order_relaxed);
    return CollateSortKey(text, StrengthFor(flags, natural), natural);
}

std::int32_t WideLength(const char16_t* text)
{
    if (!text) return 0;
    const char16_t* end = text;
    while (*end)
        ++end;
    return static_cast<std::int32_t>(end - text);
}

std::int32_t AnsiLength(const char* text)
{
    if (!text) return 0;
    const char* end = text;
    while (*end)
        ++end;
    return static_cast<std::int32_t>(end - text);
}

// Leaves out the terminator; a caller that copies it too adds 2, as StrCopy does.
std::int32_t ByteLength(const char16_t* text)
{
    return 2 * WideLength(text);
}

QString StrDup(const char16_t* text)
{
    if (!text) return QString();
    return QString::fromUtf16(text, WideLength(text));
}

QString StrCat(const QString& first, const char16_t* second)
{
    if (!second) return first;
    if (first.isNull()) return StrDup(second);
    QString result = first;
    result.append(QStringView(second, WideLength(second)));
    return result;
}

char16_t* StrCopy(char16_t* destination, const char16_t* source, std::int32_t n)
{
    if (!destination || !source) return destination;
    // A negative n also copies everything, so the destination needs room for the source length
    // plus one character.
    if (n <= 0) {
        MemCopy(source, destination, ByteLength(source) + 2);
        return destination;
    }
    // With n = 5, "abc" fills the places as a, b, c, 0, 0; with n = 2 only a and b are written.
    std::int32_t k = 0;
    for (; k < n && source[k]; ++k)
        destination[k] = source[k];
    for (; k < n; ++k)
        destination[k] = 0;
    return destination;
}

char* StrCopyA(char* destination, const char* source, std::int32_t n)
{
    if (!destination) return nullptr;
    if (!source) return destination;
    if (n <= 0) {
        MemCopy(source, destination, AnsiLength(source) + 1);
        return destination;
    }
    std::int32_t k = 0;
    for (; k < n && source[k]; ++k)
        destination[k] = source[k];
    for (; k < n; ++k)
        destination[k] = 0;
    return destination;
}

const char16_t* Find(const char16_t* text, const char16_t* part)
{
    if (!text || !part) return nullptr;
    // Needed before the loop, which never runs for an empty text and would report an empty part as
    // not found there.
    if (!*part) return text;
    for (const char16_t* start = text; *start; ++start) {
        const char16_t* a = start;
        const char16_t* b = part;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        if (!*b) return start;
    }
    return nullptr;
}

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement)
{
    // An empty search text would match at every step and keep inserting the replacement until the
    // bound.
    if (search.isEmpty() || search == replacement) return text;
    if (replacement.contains(search)) return QString(text).replace(search, replacement);
    // Searching again from the start after each replacement finds what the
    // replacement brought together; nothing before the last place can have
    // changed, so the search resumes just before it. Replacements that do not
    // shrink the text might in theory go on forever, hence the bound.
    QString current = text;
    // A shorter replacement shrinks the text at each step, so that loop ends by itself. Otherwise
    // a text of 10 characters gets at most 64 * 11 = 704 replacements.
    const qint64 bound = replacement.size() < search.size() ? std::numeric_limits<qint64>::max()
                                                            : 64 * (qint64{text.size()} + 1);
    qsizetype from = 0;
    for (qint64 done = 0; done < bound; ++done) {
        const qsizetype at = current.indexOf(search, from);
        if (at < 0) break;
        current.replace(at, search.size(), replacement);
        // A new match can begin at most search length - 1 before the replaced place. Removing "ab"
        // from "aabb" hits at 1, leaves "ab" and resumes at 0, where the second match is found.
        from = std::max<qsizetype>(0, at - search.size() + 1);
    }
    return current;
}

QString ReplaceChar(const QString& text, QChar character, const QString& replacement)
{
    if (!text.contains(character)) return text;
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == character)
            result += replacement;
        else
            result += c;
    }
    return result;
}

QString Left(const QString& text, std::int32_t n)
{
    if (n <= 0 || n >= text.size()) return text;
    return text.left(n);
}

QString Right(const QString& text, std::int32_t n)
{
    if (n <= 0 || n >= text.size()) return text;
    return text.right(n);
}

// A no-break space (U+00A0) stays. For a text of blanks only, the first loop reaches the end and
// the second does nothing, giving an empty result.
QString Trim(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace nsStringTool

// Accented letters are dropped, not folded: "Zoë 2" becomes "Zo2".
QString AlphaNumericOnly(const QString& text)
{
    QString result;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')) result += c;
    }
    return result;
}

bool IsDigitsOnly(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    }
    return true;
}

char FoldAccentedChar(char c)
{
    // Plain char may be signed; without the cast, bytes from 128 up could be negative and miss the
    // ranges.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u < 128) return c;
    struct Range
    {
        unsigned char from, to;
        char base;
    };
    static const Range kRanges[] = {
        {192, 198, 'a'}, {224, 230, 'a'}, {169, 169, 'c'}, {199, 199, 'c'}, {231, 231, 'c'}, {240, 240, 'd'},
        {128, 128, 'e'}, {200, 203, 'e'}, {232, 235, 'e'}, {161, 161, 'i'}, {204, 207, 'i'}, {236, 239, 'i'},
        {163, 163, 'l'}, {209, 209, 'n'}, {241, 241, 'n'}, {140, 140, 'o'}, {156, 156, 'o'}, {176, 176, 'o'},
        {210, 214, 'o'}, {216, 216, 'o'}, {242, 246, 'o'}, {248, 248, 'o'}, {208, 208, 'p'}, {222, 222, 'p'},
        {254, 254, 'p'}, {174, 174, 'r'}, {223, 223, 's'}, {217, 220, 'u'}, {249, 252, 'u'}, {159, 159, 'y'},
        {221, 221, 'y'}, {253, 253, 'y'}, {255, 255, 'y'}, {191, 191, '?'},
    };
    // Both ends count and the ranges don't overlap, so their order is free. Byte 233 falls in 232
    // to 235 and gives 'e'; a byte in no range comes back unchanged.
    for (const Range& r : kRanges) {
        if (u >= r.from && u <= r.to) return r.base;
    }
    return c;
}

QString PadNumber(std::int32_t value, QChar fill, std::int32_t width)
{
    QString text = QString::number(value);
    // The minus sign counts towards the width and the fill goes before it: -5 with '0' and width 4
    // gives "00-5". Longer numbers are not cut.
    if (text.size() < width) text.prepend(QString(width - text.size(), fill));
    return text;
}

QString CharToString(char c)
{
    return CodePageToUnicode(QByteArrayView(&c, 1), CodePage::Windows1252);
}

QByteArray ToAnsiString(QStringView text)
{
    return UnicodeToCodePage(text, CodePage::Windows1252);
}

QString ColorToHtml(std::uint32_t color)
{
    // Red sits in the lowest byte and the top byte is ignored: 0x00FF8000 gives "#0080FF".
    const std::uint32_t red = color & 0xFF;
    const std::uint32_t green = (color >> 8) & 0xFF;
    const std::uint32_t blue = (color >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}
