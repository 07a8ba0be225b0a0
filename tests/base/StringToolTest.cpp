/*
 * Pins the string helpers and the HTML encoders with small tables and direct calls. The QString
 * functions return new texts. The functions on zero-terminated text work with raw pointers: StrDup
 * and StrCat hand out blocks that the caller gives back with MemFree, while StrCopy and StrCopyA
 * write into a buffer of the caller. Several tests fill that buffer with '#' first, so a missing
 * or surplus write can be seen.
 */
#include "base/HtmlEncoding.h"
#include "base/libMemory.h"
#include "base/nsStringTool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace nsStringTool;

// ------------------------------------------------------------ left and right

struct PartCase
{
    const char* text;
    // Number of characters wanted; zero, negative or at least the length of the text gives the
    // whole text.
    std::int32_t n;
    const char* left;
    const char* right;
};

TEST(StringTool, LeftAndRight)
{
    const PartCase cases[] = {
        {"abc", 3, "abc", "abc"},  {"abc", 4, "abc", "abc"}, {"abc", 0, "abc", "abc"},
        {"abc", -1, "abc", "abc"}, {"abc", 2, "ab", "bc"},   {"abc", 1, "a", "c"},
        {"", 2, "", ""},
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(Left(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.left)) << c.text << ' ' << c.n;
        EXPECT_EQ(Right(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.right)) << c.text << ' ' << c.n;
    }
}

// --------------------------------------------------------------- replacement

struct ReplaceCase
{
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
};

TEST(StringTool, ReplaceAllRescansFromTheStart)
{
    // After each replacement the search starts again at the front: "abab" becomes "baab", "baba"
    // and then "bbaa". That would not end when the replacement contains the search text, so "aaa"
    // with "a" to "aa" gets a single pass and gives six letters.
    const ReplaceCase cases[] = {
        {"aabb", "ab", "", ""}, // joined text is replaced too
        {"x.y.z", ".", "/", "x/y/z"},
        {"x.y.z", ".", ".", "x.y.z"},     // search equal to replacement
        {"abc", "", "x", "abc"},          // empty search changes nothing
        {"a  b   c", "  ", " ", "a b c"}, // shrinking replacement joins again
        {"x..y", "..", ".", "x.y"},
        {"abab", "ab", "ba", "bbaa"}, // rescan brings new pairs together
        {"no match", "q", "z", "no match"},
        {"aaa", "a", "aa", "aaaaaa"}, // replacement holding the search: one pass
    };
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(ReplaceAll(QString::fromUtf8(c.text), QString::fromUtf8(c.search),
                             QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.result))
            << c.text << " / " << c.search << " / " << c.replacement;
}

TEST(StringTool, ReplaceCharInOnePass)
{
    // Inserted text is not searched again; otherwise doubling a backslash would never finish.
    EXPECT_EQ(ReplaceChar(QStringLiteral("a\\b\\c"), QLatin1Char('\\'), QStringLiteral("\\\\")),
              QStringLiteral("a\\\\b\\\\c"));
    EXPECT_EQ(ReplaceChar(QStringLiteral("abc"), QLatin1Char('x'), QStringLiteral("yy")),
              QStringLiteral("abc"));
    EXPECT_EQ(ReplaceChar(QStringLiteral("a-b"), QLatin1Char('-'), QString()), QStringLiteral("ab"));
}

TEST(StringTool, TrimRemovesControlCharactersAndBlanksOnly)
{
    // Blanks and control characters go from both ends, and the blank between a and b stays. The
    // no-break space U+00A0 in the next check is not removed.
    EXPECT_EQ(Trim(QStringLiteral(" \t\r\n\x01 a b \x1f ")), QStringLiteral("a b"));
    EXPECT_EQ(Trim(QString(QChar(0x00A0)) + QStringLiteral("x")),
              QString(QChar(0x00A0)) + QStringLiteral("x"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}

// -------------------------------------------------------- zero-terminated texts

TEST(StringTool, LengthsAcceptNull)
{
    EXPECT_EQ(WideLength(nullptr), 0);
    EXPECT_EQ(WideLength(u"abc"), 3);
    // Bytes, not characters, and without the terminator: 3 * 2 = 6.
    EXPECT_EQ(ByteLength(u"abc"), 6);
    EXPECT_EQ(ByteLength(nullptr), 0);
    EXPECT_EQ(AnsiLength(nullptr), 0);
    EXPECT_EQ(AnsiLength("abcd"), 4);
}

TEST(StringTool, StrDupCopiesIntoAPooledBlock)
{
    EXPECT_EQ(StrDup(nullptr), nullptr);
    char16_t* copy = StrDup(u"Jansen");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"Jansen");
    // Six characters and the terminator take 7 * 2 = 14 bytes; the block may be larger than asked
    // for.
    EXPECT_GE(MemCapacity(copy), 14);
    MemFree(copy);
}

TEST(StringTool, StrCatGrowsTheFirstText)
{
    // A null first text starts a new block. Later calls may move it, so the returned pointer has
    // to replace the old one.
    char16_t* text = StrCat(nullptr, u"van ");
    ASSERT_NE(text, nullptr);
    text = StrCat(text, u"der ");
    text = StrCat(text, u"Berg, een naam die langer is dan het eerste blok");
    EXPECT_EQ(std::u16string(text), u"van der Berg, een naam die langer is dan het eerste blok");
    // With nothing to append the result is a separate copy and text remains valid, so both are
    // freed at the end.
    char16_t* same = StrCat(text, nullptr);
    EXPECT_NE(same, text);
    EXPECT_EQ(std::u16string(same), std::u16string(text));
    // Appending a text to itself: the source moves with the block.
    text = StrCat(text, text);
    EXPECT_EQ(std::u16string(text), std::u16string(same) + std::u16string(same));
    MemFree(text);
    MemFree(same);
    EXPECT_EQ(StrCat(nullptr, nullptr), nullptr);
}

TEST(StringTool, StrCopyWritesExactlyNCharacters)
{
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A positive count is the exact number of characters written: a longer source is cut without a
    // terminator, a shorter one is filled up with zeros. So "ab" with 5 writes two letters and
    // three zeros.
    StrCopy(buffer, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buffer, 8), u"abc#####"); // no terminator
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    StrCopy(buffer, u"ab", 3);
    // The length is given because the expected text contains zeros, at which a plain literal would
    // end.
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"ab\0#####", 8));
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    StrCopy(buffer, u"ab", 5);
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"ab\0\0\0###", 8));
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A count of 0 means the whole text with its terminator, here four characters. A null on
    // either side leaves the buffer alone and returns the destination.
    EXPECT_EQ(StrCopy(buffer, u"xyz", 0), buffer);
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"xyz\0####", 8));
    EXPECT_EQ(StrCopy(nullptr, u"x", 0), nullptr);
    EXPECT_EQ(StrCopy(buffer, nullptr, 0), buffer);

    char bytes[6] = "#####";
    StrCopyA(bytes, "abcdef", 3);
    EXPECT_EQ(std::string(bytes, 5), "abc##");
    StrCopyA(bytes, "a", 3);
    EXPECT_EQ(std::string(bytes, 5), std::string("a\0\0##", 5));
    EXPECT_EQ(StrCopyA(nullptr, "a", 0), nullptr);
}

TEST(StringTool, FindGivesTheFirstOccurrence)
{
    const char16_t* text = u"abcabc";
    // The result points into the searched text itself, so it is compared by address. An empty
    // search text is found at the start, a null on either side gives null.
    EXPECT_EQ(Find(text, u"ca"), text + 2);
    EXPECT_EQ(Find(text, u"abc"), text);
    EXPECT_EQ(Find(text, u""), text);
    EXPECT_EQ(Find(text, u"abcabcd"), nullptr);
    EXPECT_EQ(Find(text, u"x"), nullptr);
    EXPECT_EQ(Find(nullptr, u"a"), nullptr);
    EXPECT_EQ(Find(text, nullptr), nullptr);
}

// ------------------------------------------------- character and number helpers

TEST(StringTool, AlphaNumericAndDigits)
{
    // Only unaccented letters and digits remain: the accented letter is dropped, not folded to its
    // base.
    EXPECT_EQ(AlphaNumericOnly(QStringLiteral("A-1 b_2 \u00e9z")), QStringLiteral("A1b2z"));
    // An empty text passes, so a caller that needs a number has to check for emptiness itself.
    EXPECT_TRUE(IsDigitsOnly(u""));
    EXPECT_TRUE(IsDigitsOnly(u"0123456789"));
    EXPECT_FALSE(IsDigitsOnly(u"12a"));
    EXPECT_FALSE(IsDigitsOnly(u" 12"));
    EXPECT_FALSE(IsDigitsOnly(u"\u0663")); // an Arabic-Indic digit is not 0-9
}

TEST(StringTool, FoldAccentedCharTable)
{
    struct Fold
    {
        // Both ends belong to the range.
        int from, to;
        char base;
    };
    // Every Windows-1252 character that folds, with its base letter.
    const Fold folds[] = {
        {192, 198, 'a'}, {224, 230, 'a'}, {169, 169, 'c'}, {199, 199, 'c'}, {231, 231, 'c'}, {240, 240, 'd'},
        {128, 128, 'e'}, {200, 203, 'e'}, {232, 235, 'e'}, {161, 161, 'i'}, {204, 207, 'i'}, {236, 239, 'i'},
        {163, 163, 'l'}, {209, 209, 'n'}, {241, 241, 'n'}, {140, 140, 'o'}, {156, 156, 'o'}, {176, 176, 'o'},
        {210, 214, 'o'}, {216, 216, 'o'}, {242, 246, 'o'}, {248, 248, 'o'}, {208, 208, 'p'}, {222, 222, 'p'},
        {254, 254, 'p'}, {174, 174, 'r'}, {223, 223, 's'}, {217, 220, 'u'}, {249, 252, 'u'}, {159, 159, 'y'},
        {221, 221, 'y'}, {253, 253, 'y'}, {255, 255, 'y'}, {191, 191, '?'},
    };
    char expected[256];
    // The expected table is built in layers: every code maps to itself, then A to Z move 32 up to
    // lower case, then the folds overwrite their own ranges. Codes outside the last two layers
    // must come back unchanged.
    for (int c = 0; c < 256; ++c)
        expected[c] = static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        expected[c] = static_cast<char>(c + 32);
    for (const Fold& f : folds)
        for (int c = f.from; c <= f.to; ++c)
            expected[c] = f.base;
    // Where char is signed, codes from 128 up arrive as negative values, so this loop also covers
    // that half of the range.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(FoldAccentedChar(static_cast<char>(c)), expected[c]) << c;
    EXPECT_EQ(FoldAccentedChar(static_cast<char>(233)), 'e');
    EXPECT_EQ(FoldAccentedChar(static_cast<char>(138)), static_cast<char>(138)); // Š stays
}

TEST(StringTool, PadNumber)
{
    // The width is a minimum: 123 at width 2 is not cut.
    EXPECT_EQ(PadNumber(7, QLatin1Char('0'), 3), QStringLiteral("007"));
    EXPECT_EQ(PadNumber(123, QLatin1Char('0'), 2), QStringLiteral("123"));
    EXPECT_EQ(PadNumber(45, QLatin1Char(' '), 4), QStringLiteral("  45"));
    EXPECT_EQ(PadNumber(0, QLatin1Char('0'), 2), QStringLiteral("00"));
}

TEST(StringTool, AnsiConversionsUseWindows1252)
{
    EXPECT_EQ(CharToString('A'), QStringLiteral("A"));
    // Byte 0x80 is the euro sign in this code page, U+20AC, and not the control character U+0080.
    EXPECT_EQ(CharToString(static_cast<char>(0x80)), QString(QChar(0x20AC)));
    EXPECT_EQ(CharToString(static_cast<char>(0xE9)), QString(QChar(0x00E9)));
    // The Greek delta has no place in the code page and becomes '?'; the plus-minus and euro signs
    // become one byte each.
    EXPECT_EQ(ToAnsiString(u"\u00b1\u20ac\u0394a"), QByteArray("\xB1\x80?a"));
}

TEST(StringTool, ColorToHtmlIsRedGreenBlue)
{
    // Red sits in the lowest byte: 16744448 is 0xFF8000, so red is 00, green 80 and blue FF, and
    // the text shows them in reverse order of the number.
    EXPECT_EQ(ColorToHtml(16744448), QStringLiteral("#0080FF"));
    EXPECT_EQ(ColorToHtml(0x000080FF), QStringLiteral("#FF8000"));
    EXPECT_EQ(ColorToHtml(0), QStringLiteral("#000000"));
    EXPECT_EQ(ColorToHtml(0x00C0DCC0), QStringLiteral("#C0DCC0"));
    EXPECT_EQ(ColorToHtml(0x12ABCDEF), QStringLiteral("#EFCDAB")); // the high byte is not a colour
}

// ------------------------------------------------------------------------ HTML

struct HtmlCase
{
    const char16_t* text;
    const char16_t* escaped;
    const char16_t* encodedText;
    const char16_t* encodedNumeric;
};

TEST(HtmlEncoding, CharacterMaps)
{
    const HtmlCase cases[] = {
        {u"<b>", u"&lt;b&gt;", u"&lt;b&gt;", u"&#60;b&#62;"},
        {u"Smit & Zn", u"Smit &amp; Zn", u"Smit &amp; Zn", u"Smit &#38; Zn"},
        {u"\"'t Hoen\"", u"&quot;&#39;t Hoen&quot;", u"&quot;&#39;t Hoen&quot;", u"&#34;'t Hoen&#34;"},
        {u"a\r\nb", u"a\r\nb", u"a<br />b", u"a&#60;br/&#62;b"},
        {u"a\nb\rc", u"a\nb\rc", u"a<br />bc", u"a&#60;br/&#62;bc"},
        {u"\u00a9 \u00b1 \u2020 \u20ac", u"\u00a9 \u00b1 \u2020 \u20ac", u"&copy; \u00b1 \u2020 \u20ac",
         u"&#169; &#177; &#8224; &#8364;"},
        {u"&lt;", u"&amp;lt;", u"&amp;lt;", u"&#38;lt;"},
        {u"", u"", u"", u""},
    };
    for (const HtmlCase& c : cases) {
        const QStringView text(c.text);
        EXPECT_EQ(HtmlEscape(text), QStringView(c.escaped)) << text.toString().toStdString();
        // Shares the column of HtmlEscape: despite its name this function also escapes ampersands
        // and quotes.
        EXPECT_EQ(EscapeAngleBrackets(text), QStringView(c.escaped)) << text.toString().toStdString();
        EXPECT_EQ(HtmlEncodeText(text), QStringView(c.encodedText)) << text.toString().toStdString();
        EXPECT_EQ(HtmlEncodeNumeric(text), QStringView(c.encodedNumeric)) << text.toString().toStdString();
    }
}

TEST(HtmlEncoding, EntityOfChar)
{
    // Differs from the text encoder above: the apostrophe becomes a typographic quote, the
    // plus-minus sign gets a name, and an ampersand passes unchanged.
    const struct
    {
        char16_t c;
        const char16_t* entity;
    } cases[] = {
        {u'\n', u"<br />"},     {u'\r', u""},          {u'"', u"&quot;"}, {u'\'', u"&rsquo;"},
        {u'<', u"&lt;"},        {u'>', u"&gt;"},       {u'~', u"&#126;"}, {u'\u00b1', u"&plusmn;"},
        {u'\u00a9', u"&copy;"}, {u'\u00ae', u"&reg;"}, {u'a', u"a"},      {u'&', u"&"},
        {u'\u20ac', u"\u20ac"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(HtmlEntityOfChar(c.c)), std::u16string(c.entity)) << int(c.c);
}

TEST(HtmlEncoding, EntityOfCharKeepsItsAnswerPerThread)
{
    // The returned pointer refers to storage of the calling thread, so a call on another thread
    // must leave it as it is.
    const char16_t* mine = HtmlEntityOfChar(u'x');
    std::u16string other;
    // The other thread copies its answer into a string before it ends, since its own storage ends
    // with it. The join makes that copy complete before it is read.
    std::thread([&] { other = HtmlEntityOfChar(u'y'); }).join();
    EXPECT_EQ(std::u16string(mine), u"x");
    EXPECT_EQ(other, u"y");
}

} // namespace
