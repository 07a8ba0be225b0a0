// Date phrases of GEDCOM values: ABT 1850, BEF 12 MAR 1901, FROM 1900 TO 1910,
// BET 1 JAN 1800 AND 1805, Dutch and English month names, lenient throughout.

#include "gedcom/Gedcom.h"

#include "dates/Calendar.h"
#include "dates/objDate.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

using Text = std::u16string_view;

// The phrase upper-cased (ASCII letters only: every word the parser knows is
// ASCII, and other letters separate words either way).
class Upper
{
public:
    explicit Upper(QStringView text)
    {
        const qsizetype n = text.size();
        char16_t* out =
            n <= qsizetype(m_small.size()) ? m_small.data() : (m_large.resize(size_t(n)), m_large.data());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            out[i] = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        }
        m_text = Text(out, size_t(n));
    }
    Text text() const { return m_text; }

private:
    std::array<char16_t, 128> m_small;
    std::vector<char16_t> m_large;
    Text m_text;
};

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == 0xA0;
}

Text Trim(Text t)
{
    while (!t.empty() && (IsBlank(t.front()) || t.front() < 0x20))
        t.remove_prefix(1);
    while (!t.empty() && (IsBlank(t.back()) || t.back() < 0x20))
        t.remove_suffix(1);
    return t;
}

bool IsWordChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || c == u'<' || c == u'>' || c == u'~' || c == u'\u00B1';
}

bool IsPartChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.';
}

bool IsLetter(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

template <size_t N> bool OneOf(Text word, const char16_t* const (&words)[N])
{
    for (const char16_t* w : words)
        if (word == w) return true;
    return false;
}

constexpr const char16_t* kBefore[] = {u"BEF", u"VOOR", u"<"};
constexpr const char16_t* kAfter[] = {u"AFT", u"NA", u">"};
constexpr const char16_t* kAbout[] = {u"ABT", u"CAL", u"EST", u"CIRCA", u"~", u"\u00B1", u"CA", u"ROND"};
constexpr const char16_t* kExact[] = {u"TO", u"FROM"};
constexpr const char16_t* kBc[] = {u"BC", u"BC.", u"B.C.", u"BCE", u"BCE.", u"B.C.E.", u"VC"};

// The qualifier of a qualifier word; -1 for any other word.
int QualifierOf(Text word)
{
    if (OneOf(word, kExact)) return int(objDate::Exact);
    if (OneOf(word, kBefore)) return int(objDate::Before);
    if (OneOf(word, kAfter)) return int(objDate::After);
    if (OneOf(word, kAbout)) return int(objDate::About);
    return -1;
}

int MonthOf(Text w)
{
    static const struct
    {
        int month;
        const char16_t* words[7];
    } kMonths[] = {
        {1, {u"JAN", u"1", u"01", u"JANUARI", u"JANUARY"}},
        {2, {u"FEB", u"2", u"02", u"FEBRUARI", u"FEBRUARY"}},
        {3, {u"MAR", u"3", u"03", u"MARCH", u"MRT", u"MAART", u"MAA"}},
        {4, {u"APR", u"4", u"04", u"APRIL"}},
        {5, {u"MAY", u"5", u"05", u"MEI"}},
        {6, {u"JUN", u"6", u"06", u"JUNE", u"JUNI"}},
        {7, {u"JUL", u"7", u"07", u"JULY", u"JULI"}},
        {8, {u"AUG", u"8", u"08", u"AUGUST", u"AUGUSTUS"}},
        {9, {u"SEP", u"9", u"09", u"SEPTEMBER"}},
        {10, {u"OCT", u"10", u"OCTOBER", u"OKT", u"OKTOBER"}},
        {11, {u"NOV", u"11", u"NOVEMBER"}},
        {12, {u"DEC", u"12", u"DECEMBER"}},
        {14, {u"0", u"00", u"EMPTY"}},
    };
    if (w.empty() || w.size() > 9) return 13;
    for (const auto& row : kMonths)
        for (const char16_t* word : row.words)
            if (word && w == word) return row.month;
    return 13;
}

// A number of at most five digits with an optional sign; false otherwise.
bool Number(Text w, int& value)
{
    bool negative = false;
    if (!w.empty() && (w.front() == u'-' || w.front() == u'+')) {
        negative = w.front() == u'-';
        w.remove_prefix(1);
    }
    if (w.empty()) return false;
    long long v = 0;
    for (const char16_t c : w) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
        if (v > 1'000'000) return false;
    }
    value = int(negative ? -v : v);
    return true;
}

// Passes over a calendar escape such as "@#DJULIAN@" and the blanks after it.
// The date keeps no calendar: an escape of another calendar than the
// Gregorian makes the reading inexact.
size_t SkipCalendarEscape(Text t, size_t at, bool& inexact)
{
    while (at < t.size() && IsBlank(t[at]))
        ++at;
    if (t.substr(at, 3) != u"@#D") return at;
    const size_t close = t.find(u'@', at + 3);
    if (close == Text::npos) return at;
    if (t.substr(at, close + 1 - at) != u"@#DGREGORIAN@") inexact = true;
    at = close + 1;
    while (at < t.size() && IsBlank(t[at]))
        ++at;
    return at;
}

// The last day number of a month: its number of days, but 31 for October 1582,
// whose days 5 to 14 were left out of the calendar.
int LastDay(int month, int year, bool bc)
{
    if (month == 10 && year == 1582 && !bc) return 31;
    return DaysInMonth(month, year, bc);
}

// The text without a phrase in brackets at its end: GEDCOM's interpreted date
// "INT 12 MAR 1850 (volgens de akte)" is the date and the phrase. The phrase is
// the bracket group that closes at the end of the text (brackets inside it
// counted), or a bracket left open with no closing one after it. Blanks before
// it go with it.
Text WithoutPhrase(Text t)
{
    size_t open = Text::npos;
    if (!t.empty() && t.back() == u')') {
        int depth = 0;
        for (size_t i = t.size(); i-- > 0;) {
            if (t[i] == u')')
                ++depth;
            else if (t[i] == u'(' && --depth == 0) {
                open = i;
                break;
            }
        }
    } else {
        open = t.rfind(u'(');
        if (open != Text::npos && t.find(u')', open) != Text::npos) open = Text::npos;
    }
    if (open == Text::npos) return t;
    t = t.substr(0, open);
    while (!t.empty() && IsBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

// Whether a part is a number (digits only).
bool IsDigits(Text w)
{
    if (w.empty()) return false;
    for (const char16_t c : w)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The runs of part characters of a text, in order.
std::vector<std::pair<size_t, size_t>> PartRuns(Text t)
{
    std::vector<std::pair<size_t, size_t>> runs;
    size_t p = 0;
    while (p < t.size()) {
        while (p < t.size() && !IsPartChar(t[p]))
            ++p;
        const size_t begin = p;
        while (p < t.size() && IsPartChar(t[p]))
            ++p;
        if (p > begin) runs.emplace_back(begin, p - begin);
    }
    return runs;
}

std::uint32_t ParseOne(Text t, bool& inexact)
{
    // The phrase is trimmed and upper case here. A phrase in brackets alone
    // leaves no part, so no date; a phrase after the date is not kept.
    const size_t whole = t.size();
    t = WithoutPhrase(t);
    if (t.size() != whole) inexact = true;
    int qualifier = int(objDate::Exact);
    size_t start = SkipCalendarEscape(t, 0, inexact);
    // Leading words: a qualifier word (with or without a dot) ends them, a
    // month word or the text's last word begins the parts; other words are
    // passed over ("SOON BEF. 4 MARCH 1304"), and then the reading is
    // inexact, except GEDCOM's INT before an interpreted date.
    while (start < t.size() && IsWordChar(t[start])) {
        size_t end = start;
        while (end < t.size() && IsWordChar(t[end]))
            ++end;
        const Text word = t.substr(start, end - start);
        if (end >= t.size()) break;
        const int q = QualifierOf(word);
        if (q >= 0) {
            qualifier = q;
            if (t[end] == u'.') ++end;
            start = SkipCalendarEscape(t, end, inexact);
            break;
        }
        if (MonthOf(word) != 13) break;
        if (word != u"INT") inexact = true;
        start = end;
        while (start < t.size() && (IsBlank(t[start]) || t[start] == u'.'))
            ++start;
        start = SkipCalendarEscape(t, start, inexact);
    }

    Text parts[4];
    int closed = 0;
    size_t p = start;
    while (p < t.size() && closed < 4) {
        while (p < t.size() && !IsPartChar(t[p]))
            ++p;
        const size_t begin = p;
        while (p < t.size() && IsPartChar(t[p]))
            ++p;
        parts[closed] = t.substr(begin, p - begin);
        if (p < t.size()) ++closed;
    }
    if (closed >= 4) {
        inexact = true;
        return 0;
    }

    bool bc = false;
    int year = int(objDate::YearUnknown);
    int month = int(objDate::MonthUnknown);
    int day = int(objDate::DayUnknown);
    const auto isBc = [](Text w) { return OneOf(w, kBc); };
    const auto yearOf = [&](Text w) {
        // The export's own date form (_DATE) writes an unknown year as 16381
        // and a missing one as 16382: those read back as what they mark.
        int marker = 0;
        if (Number(w, marker) && (marker == int(objDate::YearUnknown) || marker == int(objDate::YearAbsent)))
            return marker;
        const int y = Gedcom::ParseYear(QStringView(w.data(), qsizetype(w.size())));
        if (!w.empty() && y == int(objDate::YearUnknown)) inexact = true;
        return y;
    };
    const auto monthOf = [&](Text w) {
        const int m = MonthOf(w);
        if (!w.empty() && m == 13) inexact = true;
        return m;
    };
    const auto dayOf = [&](Text w) {
        const int d = Gedcom::ParseDay(QStringView(w.data(), qsizetype(w.size())));
        if (!w.empty() && d == 32) inexact = true;
        return d;
    };
    std::uint32_t none = 0;
    switch (closed) {
    case 0:
        year = yearOf(parts[0]);
        if (year == int(objDate::YearUnknown)) none = 1;
        break;
    case 1:
        if (isBc(parts[1])) {
            bc = true;
            year = yearOf(parts[0]);
            if (year == int(objDate::YearUnknown)) none = 1;
        } else if (!parts[1].empty() && IsLetter(parts[1].front()) && MonthOf(parts[1]) != 13 &&
                   IsDigits(parts[0])) {
            // Day and month without a year ("28 OCT").
            day = dayOf(parts[0]);
            month = MonthOf(parts[1]);
        } else {
            month = monthOf(parts[0]);
            year = yearOf(parts[1]);
            if (month == 13 && year == int(objDate::YearUnknown)) none = 1;
        }
        break;
    case 2:
        if (isBc(parts[2])) {
            bc = true;
            month = monthOf(parts[0]);
            year = yearOf(parts[1]);
            if (month == 13 && year == int(objDate::YearUnknown)) none = 1;
            break;
        }
        [[fallthrough]];
    default: // 3, and 2 without BC
        if (closed == 3 && isBc(parts[3]))
            bc = true;
        else if (closed == 3 && !parts[3].empty())
            inexact = true;
        day = dayOf(parts[0]);
        month = monthOf(parts[1]);
        year = yearOf(parts[2]);
        if (day == 32 && month == 13 && year == int(objDate::YearUnknown)) none = 1;
        break;
    }
    if (none) {
        inexact = true;
        return 0;
    }
    if (year < 0) { // a signed year is a year before Christ
        year = -year;
        bc = true;
    }
    if (day <= 31) {
        const int last = LastDay(month, year, bc);
        if (last != 0 && last < day) {
            day = last;
            inexact = true;
        }
    }
    return objDate::Pack(std::uint32_t(year), std::uint32_t(month), std::uint32_t(day),
                         std::uint32_t(qualifier), bc);
}

// The first whole word of the phrase that is one of the given words; npos when
// there is none. end receives the position after the word.
size_t FindWord(Text t, std::initializer_list<Text> words, size_t& end)
{
    size_t i = 0;
    while (i < t.size()) {
        if (!IsLetter(t[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < t.size() && IsLetter(t[j]))
            ++j;
        const Text word = t.substr(i, j - i);
        for (const Text w : words)
            if (word == w) {
                end = j;
                return i;
            }
        i = j;
    }
    return Text::npos;
}

// A dual year ("1637/38", "1637/1638", as written around a change of the
// year's first day): the later year in its place. False when the text holds
// none.
bool LaterOfDualYear(Text t, std::u16string& out)
{
    for (size_t slash = t.find(u'/'); slash != Text::npos; slash = t.find(u'/', slash + 1)) {
        size_t a = slash;
        while (a > 0 && t[a - 1] >= u'0' && t[a - 1] <= u'9')
            --a;
        size_t b = slash + 1;
        while (b < t.size() && t[b] >= u'0' && t[b] <= u'9')
            ++b;
        const size_t left = slash - a, right = b - slash - 1;
        if (left < 3 || right < 1 || right > left || (a > 0 && t[a - 1] == u'/') ||
            (b < t.size() && t[b] == u'/'))
            continue;
        // The later year takes the leading digits it leaves out from the
        // first, and runs into the next ten or hundred when it must
        // ("1699/0" is 1700).
        std::u16string later(t.substr(a, left - right));
        later += t.substr(slash + 1, right);
        int first = 0, second = 0;
        if (!Number(t.substr(a, left), first) || !Number(later, second)) continue;
        if (second < first && right < left) {
            int step = 1;
            for (size_t i = 0; i < right; ++i)
                step *= 10;
            second += step;
        }
        if (second < first || second > int(objDate::MaxYear)) continue;
        out.assign(t.substr(0, a));
        out += QString::number(second).toStdU16String();
        out += t.substr(b);
        return true;
    }
    return false;
}

// Two dates written as alternatives ("918 OR 19", "1850 OF 1851"): the first,
// as an estimate.
bool FirstOfAlternatives(Text t, Text& first)
{
    size_t end = 0;
    const size_t at = FindWord(t, {u"OR", u"OF"}, end);
    if (at == Text::npos || at == 0) return false;
    first = Trim(t.substr(0, at));
    return !first.empty();
}

void ParseInto(Text t, std::uint32_t& date, bool& inexact)
{
    t = Trim(t);
    if (t.empty()) return;
    Text first;
    if (FirstOfAlternatives(t, first)) {
        inexact = true;
        date = ParseOne(first, inexact);
        if (date != 0 && objDate(date).Qualifier() == objDate::Exact)
            date =
                objDate::Pack(objDate(date).YearField(), objDate(date).MonthField(), objDate(date).DayField(),
                              std::uint32_t(objDate::About), objDate(date).IsBC());
        return;
    }
    std::u16string dual;
    if (LaterOfDualYear(t, dual)) {
        inexact = true;
        date = ParseOne(Text(dual), inexact);
        return;
    }
    date = ParseOne(t, inexact);
}

// A range written with a dash ("1–3 JULY 1035", "1635-1640"): the text
// before the dash takes the parts it leaves out from the end of the text
// after it. A hyphen counts only alone, between numbers, and when the first
// number cannot be a month or more follows the second ("1-3-1901" and
// "12-1850" are dates). False when the text is no such range.
bool DashRange(Text t, std::u16string& from, Text& to)
{
    size_t dash = t.find_first_of(u"\u2013\u2014");
    if (dash == Text::npos) {
        dash = t.find(u'-');
        if (dash == Text::npos || dash == 0 || t.find(u'-', dash + 1) != Text::npos) return false;
        size_t a = dash;
        while (a > 0 && IsBlank(t[a - 1]))
            --a;
        size_t digitsFrom = a;
        while (digitsFrom > 0 && t[digitsFrom - 1] >= u'0' && t[digitsFrom - 1] <= u'9')
            --digitsFrom;
        if (digitsFrom == a) return false;
        int number = 0;
        if (!Number(t.substr(digitsFrom, a - digitsFrom), number)) return false;
        const auto after = PartRuns(t.substr(dash + 1));
        if (after.empty() || !IsDigits(t.substr(dash + 1).substr(after[0].first, after[0].second)))
            return false;
        bool moreWords = false;
        for (size_t i = 1; i < after.size(); ++i)
            moreWords |= !IsDigits(t.substr(dash + 1).substr(after[i].first, after[i].second));
        if (number <= 12 && !moreWords) return false;
    }
    const Text left = Trim(t.substr(0, dash));
    to = Trim(t.substr(dash + 1));
    if (left.empty() || to.empty()) return false;
    // The date parts of each side (numbers and month words).
    const auto dateParts = [](Text side) {
        std::vector<std::pair<size_t, size_t>> out;
        for (const auto& run : PartRuns(side)) {
            const Text w = side.substr(run.first, run.second);
            if (IsDigits(w) || MonthOf(w) != 13) out.push_back(run);
        }
        return out;
    };
    const auto leftParts = dateParts(left);
    const auto rightParts = dateParts(to);
    if (leftParts.empty() || rightParts.empty()) return false;
    from.assign(left);
    if (rightParts.size() > leftParts.size()) {
        from += u' ';
        from += to.substr(rightParts[leftParts.size()].first);
    }
    return true;
}

} // namespace

int Gedcom::ParseMonth(QStringView word)
{
    const Upper upper(word);
    return MonthOf(upper.text());
}

int Gedcom::ParseYear(QStringView word)
{
    int value = 0;
    const Text w(reinterpret_cast<const char16_t*>(word.utf16()), size_t(word.size()));
    if (Number(w, value) && value >= -int(objDate::MaxYear) && value <= int(objDate::MaxYear)) return value;
    return int(objDate::YearUnknown);
}

int Gedcom::ParseDay(QStringView word)
{
    int value = 0;
    const Text w(reinterpret_cast<const char16_t*>(word.utf16()), size_t(word.size()));
    if (Number(w, value) && value >= 0 && value <= 31) return value;
    return int(objDate::DayUnknown);
}

void Gedcom::ParseDate(QStringView text, std::uint32_t& date)
{
    const Upper upper(text);
    bool inexact = false;
    ParseInto(upper.text(), date, inexact);
}

void Gedcom::ParseDateRange(QStringView text, std::uint32_t& date1, std::uint32_t& date2)
{
    bool exact = true;
    ParseDateRange(text, date1, date2, exact);
}

void Gedcom::ParseDateRange(QStringView text, std::uint32_t& date1, std::uint32_t& date2, bool& exact)
{
    date1 = date2 = 0;
    exact = true;
    if (text.isEmpty()) return;
    bool inexact = false;
    const Upper upper(text);
    // Words of a closing phrase in brackets ("INT 1850 (from the will)") are no keywords.
    const Text t = WithoutPhrase(Trim(upper.text()));
    // The keywords count as whole words only: "OKTOBER" holds no TO.
    size_t fromEnd = 0, toEnd = 0, betEnd = 0, andEnd = 0;
    const size_t from = FindWord(t, {u"FROM"}, fromEnd);
    const size_t to = FindWord(t, {u"TO"}, toEnd);
    const size_t bet = FindWord(t, {u"BET", u"BETWEEN"}, betEnd);
    const size_t andAt = FindWord(t, {u"AND"}, andEnd);
    // A phrase after the date is dropped here; ParseOne marks it.
    if (t.size() != Trim(upper.text()).size()) inexact = true;
    std::u16string dashFrom;
    Text dashTo;
    if (from != Text::npos && to != Text::npos) {
        ParseInto(t.substr(toEnd), date2, inexact);
        if (to > from)
            ParseInto(t.substr(fromEnd, to - fromEnd), date1, inexact);
        else
            inexact = true;
    } else if (bet != Text::npos && andAt != Text::npos) {
        ParseInto(t.substr(andEnd), date2, inexact);
        if (andAt > bet)
            ParseInto(t.substr(betEnd, andAt - betEnd), date1, inexact);
        else
            inexact = true;
    } else if (to != Text::npos) {
        ParseInto(t, date2, inexact);
    } else if (from != Text::npos) {
        ParseInto(t, date1, inexact);
    } else if (DashRange(t, dashFrom, dashTo)) {
        // Read as BET … AND …, which GEDCOM writes for it: listed.
        inexact = true;
        ParseInto(Text(dashFrom), date1, inexact);
        ParseInto(dashTo, date2, inexact);
    } else {
        ParseInto(t, date1, inexact);
        date2 = date1;
    }
    exact = !inexact;
}
