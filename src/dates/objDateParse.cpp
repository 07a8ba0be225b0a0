// Reading a date as the user types it. The grammar is forgiving: parts in any
// order with any separators, Dutch or English month names of which any prefix
// will do, "?" for an unknown part and a leading sign or word for the
// qualifier. Numbers that could fill several places are placed day first.
// Bad input never fails; it gives a partly filled date or no date.

#include "dates/Calendar.h"
#include "dates/DateInput.h"
#include "dates/objDate.h"

#include "base/nsStringTool.h"

#include <array>
#include <cstring>

namespace {

// The grammar works on the text in Windows-1252: "±" is the byte 0xB1, and a
// character the code page cannot hold is "?", so an unknown symbol reads as an
// unknown part.

// The base library's accent folding for every byte, looked up per letter.
const std::array<uint8_t, 256>& FoldTable()
{
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<uint8_t>(FoldAccentedChar(static_cast<char>(i)));
        return t;
    }();
    return table;
}

constexpr bool IsAsciiLetter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// ---- Month names ----

struct MonthNameEntry
{
    const char* name;
    uint8_t length;
    uint8_t month;
};

// The order decides short prefixes: "j" is January, "ju" June, "m" March.
constexpr MonthNameEntry MonthNames[] = {
    {"januari", 7, 1},   {"january", 7, 1},  {"februari", 8, 2}, {"february", 8, 2},  {"maart", 5, 3},
    {"mrt", 3, 3},       {"march", 5, 3},    {"april", 5, 4},    {"mei", 3, 5},       {"may", 3, 5},
    {"juni", 4, 6},      {"june", 4, 6},     {"juli", 4, 7},     {"july", 4, 7},      {"augustus", 8, 8},
    {"september", 9, 9}, {"oktober", 7, 10}, {"october", 7, 10}, {"november", 8, 11}, {"december", 8, 12},
};

constexpr uint8_t AsciiLower(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

int32_t MonthOfWord(const uint8_t* word, size_t length)
{
    if (length == 0) return -1;
    if (IsDigit(word[0])) {
        int32_t value = 0;
        for (size_t i = 0; i < length && IsDigit(word[i]) && value < 100'000'000; ++i)
            value = value * 10 + (word[i] - '0');
        return value;
    }
    if (word[0] == '?') return 13;
    for (const MonthNameEntry& entry : MonthNames) {
        const size_t n = length < entry.length ? length : entry.length;
        size_t i = 0;
        while (i < n && AsciiLower(word[i]) == static_cast<uint8_t>(entry.name[i]))
            ++i;
        if (i == n) return entry.month;
    }
    return -1;
}

// ---- Parts ----

enum PartFlag : uint8_t
{
    Unknown = 1,   // typed "?"
    Qualifier = 2, // the value is a qualifier code
    Number = 4,    // read from digits
    Day = 8,
    Month = 16,
    Year = 32,
};
constexpr uint8_t Slots = Day | Month | Year;

struct Part
{
    int32_t value;
    uint8_t flags;
};

struct QualifierWord
{
    const char* word;
    uint32_t qualifier;
};

constexpr QualifierWord QualifierWords[] = {
    {"voor", objDate::Before},     {"na", objDate::After},    {"ca", objDate::About},
    {"omstreeks", objDate::About}, {"circa", objDate::About}, {"rond", objDate::About},
    {"ongeveer", objDate::About},  {"abt", objDate::About},   {"about", objDate::About},
};

// A word longer than this is cut: no name or qualifier word is that long, so
// the cut changes no result.
constexpr size_t WordBuffer = 31;

class Reader
{
public:
    Reader(const uint8_t* text, size_t length) : m_text(text), m_length(length) {}

    uint32_t Read();
    // After Read: the day was beyond the end of its month and was cut back.
    bool DayCut() const { return m_dayCut; }

private:
    uint8_t At(size_t i) const { return i < m_length ? m_text[i] : 0; }
    void SkipBlanks()
    {
        while (m_pos < m_length && m_text[m_pos] == ' ')
            ++m_pos;
    }
    void SkipSeparators()
    {
        while (m_pos < m_length && m_text[m_pos] != '?' && !IsAsciiLetter(m_text[m_pos]) &&
               !IsDigit(m_text[m_pos]))
            ++m_pos;
    }
    void Add(int32_t value, uint8_t flags) { m_parts[m_count++] = Part{value, flags}; }
    bool EarlierIsOnly(uint8_t slot) const
    {
        for (size_t i = 0; i < m_count; ++i)
            if ((m_parts[i].flags & Slots) == slot) return true;
        return false;
    }
    void TakeFromEarlier(uint8_t slot)
    {
        for (size_t i = 0; i < m_count; ++i)
            m_parts[i].flags &= static_cast<uint8_t>(~slot);
    }
    void ReadWord();
    // False when a compact run ended the reading.
    bool ReadNumber();
    uint32_t Assign() const;

    const std::array<uint8_t, 256>& m_fold = FoldTable();
    const uint8_t* m_text;
    size_t m_length;
    size_t m_pos = 0;
    bool m_bc = false;
    // Four parts are started at most; a compact run as the fourth adds three.
    std::array<Part, 6> m_parts{};
    size_t m_count = 0;
    mutable bool m_dayCut = false;
};

uint32_t Reader::Read()
{
    if (m_length == 0) return 0;

    // A sign counts only as the very first character.
    const uint8_t first = m_text[0];
    if (first == '<' || first == '>' || first == 0xB1 || first == '~') {
        Add(first == '<' ? objDate::Before : first == '>' ? objDate::After : objDate::About, Qualifier);
        ++m_pos;
        SkipBlanks();
    }
    if (At(m_pos) == '-') {
        m_bc = true;
        ++m_pos;
        SkipBlanks();
    }
    SkipBlanks();
    if (m_pos >= m_length) return 0;

    while (m_pos < m_length && m_count < 4) {
        const uint8_t c = m_text[m_pos];
        if (c == '?') {
            ++m_pos;
            Add(0, Unknown);
        } else if (IsAsciiLetter(m_fold[c])) {
            ReadWord();
        } else if (!ReadNumber()) {
            break;
        }
        SkipSeparators();
    }
    return Assign();
}

void Reader::ReadWord()
{
    uint8_t word[WordBuffer];
    size_t length = 0;
    while (m_pos < m_length) {
        const uint8_t folded = m_fold[m_text[m_pos]];
        if (!IsAsciiLetter(folded)) break;
        if (length < WordBuffer) word[length++] = folded;
        ++m_pos;
    }
    for (const QualifierWord& q : QualifierWords) {
        if (std::strlen(q.word) == length && std::memcmp(q.word, word, length) == 0) {
            Add(static_cast<int32_t>(q.qualifier), Qualifier);
            return;
        }
    }
    TakeFromEarlier(Month);
    Add(MonthOfWord(word, length), Month);
}

bool Reader::ReadNumber()
{
    const size_t start = m_pos;
    while (m_pos < m_length && IsDigit(m_text[m_pos]))
        ++m_pos;
    const uint8_t* digits = m_text + start;
    const size_t count = m_pos - start;

    if (count > 4) {
        // Day, month and year run together: always read in that order. Only the
        // low 15 bits of the year are kept, so a year of any length is reduced
        // here and the day check below sees the year that will be stored.
        int32_t year = 0;
        for (size_t i = 4; i < count; ++i)
            year = (year * 10 + (digits[i] - '0')) & 0x7FFF;
        Add((digits[0] - '0') * 10 + (digits[1] - '0'), Number | Day);
        Add((digits[2] - '0') * 10 + (digits[3] - '0'), Number | Month);
        Add(year, Number | Year);
        return false;
    }

    int32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value * 10 + (digits[i] - '0');
    if (value > 31) {
        TakeFromEarlier(Year);
        Add(value, Number | Year);
    } else {
        uint8_t flags = Number | Day;
        if (value <= 12 && !EarlierIsOnly(Month)) flags |= Month;
        if (!EarlierIsOnly(Year)) flags |= Year;
        Add(value, flags);
    }
    return true;
}

uint32_t Reader::Assign() const
{
    constexpr int32_t Unassigned = -1;
    // Day, month, year. A month word that matched no name has the value -1 and
    // so leaves its slot unassigned.
    int32_t slot[3] = {Unassigned, Unassigned, Unassigned};
    constexpr uint8_t slotFlag[3] = {Day, Month, Year};
    constexpr int32_t unknownCode[3] = {int32_t(objDate::DayUnknown), int32_t(objDate::MonthUnknown),
                                        int32_t(objDate::YearUnknown)};
    uint32_t qualifier = objDate::Exact;

    // A lone number is a year, and so is a number after a qualifier ("voor
    // 1850"). A lone month name or qualifier word goes through the general
    // rules instead, so that "maart" is a month and not the year 3.
    if (m_count == 1 && (m_parts[0].flags & Number)) {
        slot[2] = m_parts[0].value;
    } else if (m_count == 2 && (m_parts[0].flags & Qualifier) && (m_parts[1].flags & Number)) {
        qualifier = static_cast<uint32_t>(m_parts[0].value);
        slot[2] = m_parts[1].value;
    } else {
        for (size_t i = 0; i < m_count; ++i) {
            const Part& part = m_parts[i];
            if (part.flags & Qualifier) {
                qualifier = static_cast<uint32_t>(part.value);
                continue;
            }
            const uint8_t candidates = part.flags & Slots;
            if (candidates == Day || candidates == Month || candidates == Year) {
                slot[candidates == Day ? 0 : candidates == Month ? 1 : 2] = part.value;
                continue;
            }
            int target = -1;
            for (int s = 0; s < 3 && target < 0; ++s)
                if (slot[s] == Unassigned && (candidates & slotFlag[s])) target = s;
            if (target >= 0) {
                slot[target] = part.value;
                continue;
            }
            for (int s = 0; s < 3; ++s) {
                if (slot[s] == Unassigned) {
                    slot[s] = unknownCode[s];
                    break;
                }
            }
        }
    }

    int32_t& day = slot[0];
    int32_t& month = slot[1];
    int32_t& year = slot[2];
    if (month > 14) month = int32_t(objDate::MonthUnknown);
    if (day >= 1 && day <= 31 && month >= 1 && month <= 12) {
        // Without a year the day is checked against a leap year.
        const int32_t length = DaysInMonth(month, year, m_bc);
        if (day > length) {
            day = length;
            m_dayCut = true;
        }
    }

    const uint32_t y = year == Unassigned ? objDate::YearAbsent : static_cast<uint32_t>(year) & 0x7FFFu;
    const uint32_t m = month == Unassigned ? objDate::MonthAbsent : static_cast<uint32_t>(month) & 0xFu;
    const uint32_t d = day == Unassigned ? objDate::DayAbsent : static_cast<uint32_t>(day) & 0x3Fu;
    if (y >= objDate::YearUnknown && m >= objDate::MonthUnknown && d >= objDate::DayUnknown) return 0;
    return objDate::Pack(y, m, d, qualifier, m_bc);
}

const uint8_t* BytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.constData());
}

} // namespace

uint32_t objDate::Parse(const QString& text)
{
    const QByteArray bytes = ToAnsiString(text);
    return Reader(BytesOf(bytes), static_cast<size_t>(bytes.size())).Read();
}

DateInput ExamineDate(const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return DateInput::Empty;
    const QByteArray bytes = ToAnsiString(typed);
    Reader reader(BytesOf(bytes), static_cast<size_t>(bytes.size()));
    const uint32_t value = reader.Read();
    if (reader.DayCut()) return DateInput::Impossible;
    // A lone "?" is an unknown date typed on purpose.
    if (value == 0 && !typed.contains(QLatin1Char('?'))) return DateInput::Unreadable;
    return DateInput::Date;
}

int32_t ParseMonthName(const QString& word)
{
    const QByteArray bytes = ToAnsiString(word);
    return MonthOfWord(BytesOf(bytes), static_cast<size_t>(bytes.size()));
}
