/*
 * Computes on decimal digits held as text and formats the numbers a reader sees. The ancestor
 * functions first bring their input to one form through Trimmed, which lets CompareNumbers order
 * by length before digits. VolgNummer counts persons per generation, and its IsSingle tells a
 * caller whether RomanNumeral may drop the letter.
 */
#include "reports/SjabNummering.h"

namespace SjabNummer {

namespace {

// Strips leading zeros but keeps the last character: "007" gives "7" and "000" gives "0".
QString Trimmed(const QString& n)
{
    qsizetype from = 0;
    while (from + 1 < n.size() && n[from] == u'0') ++from;
    return n.mid(from).trimmed();
}

} // namespace

QString ParentNumber(const QString& n, int a)
{
    const QString digits = Trimmed(n);
    QString out(digits.size(), u'0');
    int carry = a;
    // The carry stays at most 1, since 2 * 9 + 1 is 19. With a = 1, "15" becomes 1 carry 1, then
    // 3: "31".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const int d = digits[i].unicode() - u'0';
        const int v = 2 * d + carry;
        out[i] = QChar(char16_t(u'0' + v % 10));
        carry = v / 10;
    }
    if (carry) out.prepend(QChar(char16_t(u'0' + carry)));
    if (out.isEmpty()) out = QString::number(a);
    return out;
}

QString ChildNumber(const QString& n)
{
    const QString digits = Trimmed(n);
    QString out;
    out.reserve(digits.size());
    bool odd = false;
    // Long division by 2: an odd digit passes 5 on to the next, so "13" gives 0, then 1 + 5, and
    // "06" is trimmed to "6".
    for (QChar c : digits) {
        const int d = c.unicode() - u'0';
        out += QChar(char16_t(u'0' + d / 2 + (odd ? 5 : 0)));
        odd = d % 2 != 0;
    }
    qsizetype from = 0;
    while (from + 1 < out.size() && out[from] == u'0') ++from;
    out = out.mid(from);
    return out.isEmpty() ? QStringLiteral("0") : out;
}

int CompareNumbers(const QString& n, const QString& m)
{
    const QString a = Trimmed(n), b = Trimmed(m);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = QString::compare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString RomanNumeral(std::int32_t g, std::int32_t m, const QString& separator, bool plain, bool single)
{
    if (g == 0 && m == 0) return QString();
    QString out;
    std::int32_t n = g < 0 ? 0 : g;
    while (n >= 1000) { out += u'M'; n -= 1000; }
    struct Step { std::int32_t value; const char16_t* text; bool repeat; };
    static const Step steps[] = {{900, u"CM", false}, {500, u"D", false}, {400, u"CD", false}, {100, u"C", true},
                                 {90, u"XC", false},  {50, u"L", false},  {40, u"XL", false},  {10, u"X", true},
                                 {9, u"IX", false},   {5, u"V", false},   {4, u"IV", false},   {1, u"I", true}};
    for (const Step& s : steps) {
        if (s.repeat) {
            while (n >= s.value) { out += QString::fromUtf16(s.text); n -= s.value; }
        } else if (n >= s.value) {
            out += QString::fromUtf16(s.text);
            n -= s.value;
        }
    }
    if (plain || single) return out;
    out += separator;
    QString letters;
    // Subtracting 1 first lets the letters stand for 1 to 26 without a zero: 52 gives z, then 51 /
    // 26 = 1 gives a, so "az".
    for (std::int64_t v = m; v > 0; v = (v - 1) / 26) letters.prepend(QChar(char16_t(u'a' + (v - 1) % 26)));
    return out + letters;
}

std::int32_t VolgNummer::Next(std::int32_t generation)
{
    if (generation < 0) return 0;
    if (std::size_t(generation) >= m_counts.size()) {
        std::size_t size = m_counts.size() ? m_counts.size() : 10;
        while (size <= std::size_t(generation)) size *= 2;
        m_counts.resize(size, 0);
    }
    return ++m_counts[std::size_t(generation)];
}

bool VolgNummer::IsSingle(std::int32_t generation) const
{
    return generation >= 0 && std::size_t(generation) < m_counts.size() && m_counts[std::size_t(generation)] == 1;
}

} // namespace SjabNummer
