#include "gedcom/Ansel.h"

#include "platform/CodePage.h"

#include <QString>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace {

struct CodeEntry
{
    std::uint8_t byte;
    char16_t character;
};

// The characters of ANSEL that stand on their own.
constexpr CodeEntry kCharacters[] = {
    {0xA1, u'\u0141'}, // Ł
    {0xA2, u'\u00D8'}, // Ø
    {0xA3, u'\u0110'}, // Đ
    {0xA4, u'\u00DE'}, // Þ
    {0xA5, u'\u00C6'}, // Æ
    {0xA6, u'\u0152'}, // Œ
    {0xA7, u'\u02B9'}, // soft sign
    {0xA8, u'\u00B7'}, // middle dot
    {0xA9, u'\u266D'}, // music flat
    {0xAA, u'\u00AE'}, // ®
    {0xAB, u'\u00B1'}, // ±
    {0xAC, u'\u01A0'}, // Ơ
    {0xAD, u'\u01AF'}, // Ư
    {0xAE, u'\u02BC'}, // alif
    {0xB0, u'\u02BB'}, // ayn
    {0xB1, u'\u0142'}, // ł
    {0xB2, u'\u00F8'}, // ø
    {0xB3, u'\u0111'}, // đ
    {0xB4, u'\u00FE'}, // þ
    {0xB5, u'\u00E6'}, // æ
    {0xB6, u'\u0153'}, // œ
    {0xB7, u'\u02BA'}, // hard sign
    {0xB8, u'\u0131'}, // dotless i
    {0xB9, u'\u00A3'}, // £
    {0xBA, u'\u00F0'}, // ð
    {0xBC, u'\u01A1'}, // ơ
    {0xBD, u'\u01B0'}, // ư
    {0xBE, u'\u25A1'}, // empty box
    {0xBF, u'\u25A0'}, // black box
    {0xC0, u'\u00B0'}, // °
    {0xC1, u'\u2113'}, // script l
    {0xC2, u'\u2117'}, // sound recording copyright
    {0xC3, u'\u00A9'}, // ©
    {0xC4, u'\u266F'}, // music sharp
    {0xC5, u'\u00BF'}, // ¿
    {0xC6, u'\u00A1'}, // ¡
    {0xC7, u'\u00DF'}, // ß
    {0xC8, u'\u20AC'}, // €
    {0xCD, u'e'},      // midline e
    {0xCE, u'o'},      // midline o
    {0xCF, u'\u00DF'}, // es zet, as older files write it
};

// The combining marks.
constexpr CodeEntry kMarks[] = {
    {0xE0, u'\u0309'}, // hook above
    {0xE1, u'\u0300'}, // grave
    {0xE2, u'\u0301'}, // acute
    {0xE3, u'\u0302'}, // circumflex
    {0xE4, u'\u0303'}, // tilde
    {0xE5, u'\u0304'}, // macron
    {0xE6, u'\u0306'}, // breve
    {0xE7, u'\u0307'}, // dot above
    {0xE8, u'\u0308'}, // diaeresis
    {0xE9, u'\u030C'}, // caron
    {0xEA, u'\u030A'}, // ring above
    {0xEB, u'\uFE20'}, // ligature, left half
    {0xEC, u'\uFE21'}, // ligature, right half
    {0xED, u'\u0315'}, // comma above right
    {0xEE, u'\u030B'}, // double acute
    {0xEF, u'\u0310'}, // candrabindu
    {0xF0, u'\u0327'}, // cedilla
    {0xF1, u'\u0328'}, // right hook (ogonek)
    {0xF2, u'\u0323'}, // dot below
    {0xF3, u'\u0324'}, // double dot below
    {0xF4, u'\u0325'}, // ring below
    {0xF5, u'\u0333'}, // double underscore
    {0xF6, u'\u0332'}, // underscore
    {0xF7, u'\u0326'}, // left hook (comma below)
    {0xF8, u'\u031C'}, // right cedilla
    {0xF9, u'\u032E'}, // half circle below
    {0xFA, u'\uFE22'}, // double tilde, left half
    {0xFB, u'\uFE23'}, // double tilde, right half
    {0xFE, u'\u0313'}, // high comma, centred
};

struct ByteTables
{
    std::array<char16_t, 256> characters{};
    std::array<char16_t, 256> marks{};
    std::array<std::uint8_t, 256> markClass{};
    std::vector<std::uint8_t> markByte = std::vector<std::uint8_t>(0x10000, 0);
    std::vector<bool> combining = std::vector<bool>(0x10000, false);
    std::array<char16_t, 256> windows1252{};
    std::vector<std::int16_t> windows1252Byte = std::vector<std::int16_t>(0x10000, -1);
    // Composition of a mark (index byte - 0xE0) with an ASCII base.
    std::array<std::array<char16_t, 128>, 32> composed{};
};

const ByteTables& Tables()
{
    static const ByteTables tables = [] {
        ByteTables t;
        for (const auto& e : kCharacters)
            t.characters[e.byte] = e.character;
        for (const auto& e : kMarks) {
            t.marks[e.byte] = e.character;
            t.markByte[e.character] = e.byte;
            t.markClass[e.byte] = static_cast<std::uint8_t>(QChar::combiningClass(char32_t(e.character)));
        }
        for (char32_t c = 0; c < 0x10000; ++c)
            if ((c < 0xD800 || c > 0xDFFF) && QChar::isMark(c)) t.combining[c] = true;

        QString all;
        for (char32_t c = 0; c < 0x10000; ++c)
            if (c < 0xD800 || c > 0xDFFF) all.append(QChar(static_cast<char16_t>(c)));
        const QByteArray bytes = UnicodeToCodePage(all, CodePage::Windows1252);
        for (qsizetype i = 0; i < all.size(); ++i) {
            const char16_t c = all[i].unicode();
            if (bytes[i] != CodePageSubstitute || c == u'?')
                t.windows1252Byte[c] = static_cast<std::uint8_t>(bytes[i]);
        }
        for (int b = 0; b < 256; ++b)
            t.windows1252[b] = 0xFFFD;
        for (char32_t c = 0; c < 0x10000; ++c)
            if (t.windows1252Byte[c] >= 0) t.windows1252[t.windows1252Byte[c]] = static_cast<char16_t>(c);

        for (const auto& e : kMarks)
            for (char16_t base = 0x20; base < 0x7F; ++base) {
                const QString pair = QString(QChar(base)) + QChar(e.character);
                const QString nfc = pair.normalized(QString::NormalizationForm_C);
                if (nfc.size() == 1) t.composed[e.byte - 0xE0][base] = nfc[0].unicode();
            }
        return t;
    }();
    return tables;
}

// The character the reader gives for a byte that stands on its own.
char16_t ReadBack(std::uint8_t byte)
{
    if (byte < 0x80) return byte;
    if (const char16_t c = AnselCharacter(byte)) return c;
    if (AnselMark(byte)) return 0;
    return Windows1252Character(byte);
}

ByteCode Single(char byte)
{
    ByteCode code;
    code.length = 1;
    code.bytes[0] = byte;
    return code;
}

ByteCode Text(const char* text)
{
    ByteCode code;
    while (text[code.length])
        code.bytes[code.length] = text[code.length], ++code.length;
    return code;
}

} // namespace

char16_t AnselCharacter(std::uint8_t byte)
{
    return Tables().characters[byte];
}

char16_t AnselMark(std::uint8_t byte)
{
    return Tables().marks[byte];
}

std::uint8_t AnselMarkByte(char16_t mark)
{
    return Tables().markByte[mark];
}

int AnselMarkClass(std::uint8_t byte)
{
    return Tables().markClass[byte];
}

bool IsCombiningMark(char16_t c)
{
    return Tables().combining[c];
}

int Windows1252Byte(char16_t c)
{
    return Tables().windows1252Byte[c];
}

char16_t Windows1252Character(std::uint8_t byte)
{
    return Tables().windows1252[byte];
}

char16_t AnselCompose(char16_t base, std::uint8_t markByte)
{
    if (markByte < 0xE0) return 0;
    const ByteTables& t = Tables();
    if (base < 0x80) return t.composed[markByte - 0xE0][base];
    const char16_t mark = t.marks[markByte];
    if (!mark) return 0;
    const QString nfc = (QString(QChar(base)) + QChar(mark)).normalized(QString::NormalizationForm_C);
    return nfc.size() == 1 ? nfc[0].unicode() : 0;
}

namespace {

// The ANSEL codes of every UTF-16 unit, built once.
class AnselCodes
{
public:
    AnselCodes() : m_codes(0x10000), m_done(0x10000, false)
    {
        // Downwards, so that "ß" is written as C7, not CF.
        for (int b = 0xFF; b >= 0x80; --b) {
            const char16_t ch = AnselCharacter(static_cast<std::uint8_t>(b));
            if (ch >= 0x80) m_ownByte[ch] = static_cast<std::uint8_t>(b);
        }
        for (char32_t u = 0; u < 0x10000; ++u)
            Code(static_cast<char16_t>(u));
    }
    const ByteCode& operator[](char16_t c) const { return m_codes[c]; }

private:
    const ByteCode& Code(char16_t c)
    {
        if (!m_done[c]) {
            m_codes[c] = Build(c);
            m_done[c] = true;
        }
        return m_codes[c];
    }

    ByteCode Build(char16_t c)
    {
        if (c < 0x80) return Single(static_cast<char>(c));
        if ((c >= 0xD800 && c <= 0xDFFF) || IsCombiningMark(c)) return {};
        if (const auto own = m_ownByte.find(c); own != m_ownByte.end())
            return Single(static_cast<char>(own->second));
        if (const ByteCode composed = Composed(c); composed.length > 0) return composed;
        const int w = Windows1252Byte(c);
        if (w >= 0x80 && ReadBack(static_cast<std::uint8_t>(w)) == c) return Single(static_cast<char>(w));
        return {};
    }

    // A letter with a diacritic: Unicode takes it apart one step at a time, a
    // letter and one mark, so "ờ" is "ơ" with a grave and "ǘ" is "ü" with an
    // acute. Written as the marks of the letter with this mark put in canonical
    // order, then the letter's base byte; only when the reader composes those
    // bytes into this very character.
    ByteCode Composed(char16_t c)
    {
        const QChar q(c);
        if (q.decompositionTag() != QChar::Canonical) return {};
        const QString parts = q.decomposition();
        if (parts.size() != 2) return {};
        const std::uint8_t mark = AnselMarkByte(parts[1].unicode());
        if (!mark) return {};
        const ByteCode& letter = Code(parts[0].unicode());
        if (letter.length == 0 || letter.length >= sizeof ByteCode::bytes) return {};
        ByteCode code;
        for (int i = 0; i + 1 < letter.length; ++i)
            code.bytes[code.length++] = letter.bytes[i];
        code.bytes[code.length++] = static_cast<char>(mark);
        std::stable_sort(code.bytes, code.bytes + code.length, [](char a, char b) {
            return AnselMarkClass(static_cast<std::uint8_t>(a)) <
                   AnselMarkClass(static_cast<std::uint8_t>(b));
        });
        const std::uint8_t base = static_cast<std::uint8_t>(letter.bytes[letter.length - 1]);
        code.bytes[code.length++] = static_cast<char>(base);

        QString read(QChar(ReadBack(base)));
        for (int i = 0; i + 1 < code.length; ++i)
            read.append(QChar(AnselMark(static_cast<std::uint8_t>(code.bytes[i]))));
        if (read.normalized(QString::NormalizationForm_C) != QString(q)) return {};
        return code;
    }

    std::vector<ByteCode> m_codes;
    std::vector<bool> m_done;
    std::unordered_map<char16_t, std::uint8_t> m_ownByte;
};

} // namespace

const ByteCode& AnselCode(char16_t c)
{
    static const AnselCodes codes;
    return codes[c];
}

const ByteCode& AsciiCode(char16_t c)
{
    static const std::vector<ByteCode> table = [] {
        std::vector<ByteCode> codes(0x10000);
        for (char16_t a = 0; a < 0x80; ++a)
            codes[a] = Single(static_cast<char>(a));
        const struct
        {
            const char16_t* letters;
            const char* text;
        } plain[] = {
            {u"\u20AC", "e"},   {u"\u0152", "OE"}, {u"\u0153", "oe"},   {u"\u00C6", "AE"},
            {u"\u00E6", "ae"},  {u"\u00DF", "sz"}, {u"\u0178\u00DD", "Y"}, {u"\u00FD\u00FF", "y"},
            {u"\u00A1", "i"},   {u"\u00A3", "L"},  {u"\u00A9", "c"},    {u"\u00AE", "r"},
            {u"\u00B0", "o"},   {u"\u00B1\u00BF", " "},
            {u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5", "A"}, {u"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5", "a"},
            {u"\u00C7", "C"},   {u"\u00E7", "c"},
            {u"\u00C8\u00C9\u00CA\u00CB", "E"}, {u"\u00E8\u00E9\u00EA\u00EB", "e"},
            {u"\u00CC\u00CD\u00CE\u00CF", "I"}, {u"\u00EC\u00ED\u00EE\u00EF", "i"},
            {u"\u00D0", "D"},   {u"\u00F0", "d"},  {u"\u00D1", "N"},    {u"\u00F1", "n"},
            {u"\u00D2\u00D3\u00D4\u00D5\u00D6", "O"}, {u"\u00F2\u00F3\u00F4\u00F5\u00F6", "o"},
            {u"\u00D8\u00F8", "0"},
            {u"\u00D9\u00DA\u00DB\u00DC", "U"}, {u"\u00F9\u00FA\u00FB\u00FC", "u"},
            {u"\u00DE", "P"},   {u"\u00FE", "p"},
        };
        for (const auto& row : plain)
            for (const char16_t* p = row.letters; *p; ++p)
                codes[*p] = Text(row.text);
        return codes;
    }();
    return table[c];
}
