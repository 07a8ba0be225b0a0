/*
 * Checks the text helpers in nsStringTool by comparing their results with literal expected values.
 * The functions are called directly and the tests share no state, so they can run in any order.
 * Much of the weight lies on the borders: null against empty text, counts of zero or beyond the
 * length, and characters outside ASCII. The literals in the tables are UTF-8 and are converted to
 * QString at the call.
 */
#include "base/nsStringTool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace nsStringTool;

// ------------------------------------------------------------ left and right

struct PartCase
{
    const char* text;
    // A count of zero, below zero or beyond the length gives the whole text. Zero therefore
    // differs from QString::left, which gives an empty text.
    std::int32_t n;
    const char* left;
    const char* right;
};

TEST(StringTool, LeftAndRight)
{
    // With n = 2, abc gives ab from the left and bc from the right.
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
    // After a replacement the search starts again, so text that has just been joined can match:
    // aabb becomes ab and then empty, and abab ends as bbaa. A replacement that contains the
    // search text would keep that going for ever, so it gets a single pass, and aaa with a to aa
    // stops at six letters.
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
    // The replacement holds the character searched for. In one pass each backslash becomes two,
    // and the added ones are not looked at again.
    EXPECT_EQ(ReplaceChar(QStringLiteral("a\\b\\c"), QLatin1Char('\\'), QStringLiteral("\\\\")),
              QStringLiteral("a\\\\b\\\\c"));
    EXPECT_EQ(ReplaceChar(QStringLiteral("abc"), QLatin1Char('x'), QStringLiteral("yy")),
              QStringLiteral("abc"));
    // An empty replacement removes the character.
    EXPECT_EQ(ReplaceChar(QStringLiteral("a-b"), QLatin1Char('-'), QString()), QStringLiteral("ab"));
}

TEST(StringTool, TrimRemovesControlCharactersAndBlanksOnly)
{
    // Control characters go from both ends together with the blanks; the blank between a and b
    // stays.
    EXPECT_EQ(Trim(QStringLiteral(" \t\r\n\x01 a b \x1f ")), QStringLiteral("a b"));
    // The no-break space is kept, whereas QString::trimmed would take it away.
    EXPECT_EQ(Trim(QString(QChar(0x00A0)) + QStringLiteral("x")),
              QString(QChar(0x00A0)) + QStringLiteral("x"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}

// -------------------------------------------------------- zero-terminated texts

TEST(StringTool, LengthsAcceptNull)
{
    EXPECT_EQ(WideLength(nullptr), 0);
    EXPECT_EQ(WideLength(u"abc"), 3);
    // Counts two bytes for each UTF-16 unit and leaves out the terminator: three letters make 6.
    EXPECT_EQ(ByteLength(u"abc"), 6);
    EXPECT_EQ(ByteLength(nullptr), 0);
    EXPECT_EQ(AnsiLength(nullptr), 0);
    EXPECT_EQ(AnsiLength("abcd"), 4);
}

TEST(StringTool, StrDupCopiesAZeroTerminatedText)
{
    // Null stays distinguishable from empty: a null pointer gives a null QString, while an empty
    // text gives one that is empty but not null.
    EXPECT_TRUE(StrDup(nullptr).isNull());
    std::u16string source = u"Jansen";
    const QString copy = StrDup(source.c_str());
    source[0] = u'B'; // the copy is its own
    EXPECT_EQ(copy, QStringLiteral("Jansen"));
    EXPECT_FALSE(StrDup(u"").isNull());
    EXPECT_TRUE(StrDup(u"").isEmpty());
    // The last character lies outside the basic plane and takes two UTF-16 units, both of which
    // have to be copied.
    EXPECT_EQ(StrDup(u"a\u00E9\U0001F600"), QString::fromUtf16(u"a\u00E9\U0001F600"));
}

TEST(StringTool, StrCatAppendsTheSecondText)
{
    QString text = StrCat(QString(), u"van ");
    EXPECT_EQ(text, QStringLiteral("van "));
    text = StrCat(text, u"der ");
    text = StrCat(text, u"Berg, een naam die langer is dan het eerste blok");
    EXPECT_EQ(text, QStringLiteral("van der Berg, een naam die langer is dan het eerste blok"));
    // Appending null leaves the text as it is. The result also serves as the earlier value for the
    // check on doubling.
    const QString same = StrCat(text, nullptr);
    EXPECT_EQ(same, text);
    // Appending a text to itself.
    text = StrCat(text, reinterpret_cast<const char16_t*>(text.utf16()));
    // The second argument pointed into the buffer of text itself, so StrCat must not lose those
    // characters while it builds the result.
    EXPECT_EQ(text, same + same);
    EXPECT_TRUE(StrCat(QString(), nullptr).isNull());
    // Appending an empty text to a null one gives an empty text that is no longer null, unlike
    // appending null.
    EXPECT_FALSE(StrCat(QString(), u"").isNull());
}

TEST(StringTool, StrCopyWritesExactlyNCharacters)
{
    char16_t buffer[8];
    // The filler shows exactly which positions a call has written, so the buffer is filled again
    // before most of the next copies.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    StrCopy(buffer, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buffer, 8), u"abc#####"); // no terminator
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    StrCopy(buffer, u"ab", 3);
    // The length is given explicitly, because a literal with a zero inside would otherwise end at
    // that zero.
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"ab\0#####", 8));
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A source shorter than the count is filled up with zeros: two letters and three zeros make
    // five, and the sixth position is untouched.
    StrCopy(buffer, u"ab", 5);
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"ab\0\0\0###", 8));
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A count of zero copies the whole text with its terminator, four units here, so the target
    // must have room for that.
    EXPECT_EQ(StrCopy(buffer, u"xyz", 0), buffer);
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"xyz\0####", 8));
    // With a null target or a null source the target pointer is simply returned.
    EXPECT_EQ(StrCopy(nullptr, u"x", 0), nullptr);
    EXPECT_EQ(StrCopy(buffer, nullptr, 0), buffer);

    char bytes[6] = "#####";
    StrCopyA(bytes, "abcdef", 3);
    EXPECT_EQ(std::string(bytes, 5), "abc##");
    // Works on the abc## left by the call before: a is written, and two zeros take the place of b
    // and c.
    StrCopyA(bytes, "a", 3);
    EXPECT_EQ(std::string(bytes, 5), std::string("a\0\0##", 5));
    EXPECT_EQ(StrCopyA(nullptr, "a", 0), nullptr);
}

TEST(StringTool, FindGivesTheFirstOccurrence)
{
    const char16_t* text = u"abcabc";
    // The match starts at index 2 and runs across the two halves of abcabc.
    EXPECT_EQ(Find(text, u"ca"), text + 2);
    EXPECT_EQ(Find(text, u"abc"), text);
    // An empty search text matches at the start, while a null one gives nullptr.
    EXPECT_EQ(Find(text, u""), text);
    EXPECT_EQ(Find(text, u"abcabcd"), nullptr);
    EXPECT_EQ(Find(text, u"x"), nullptr);
    EXPECT_EQ(Find(nullptr, u"a"), nullptr);
    EXPECT_EQ(Find(text, nullptr), nullptr);
}

// ------------------------------------------------- character and number helpers

TEST(StringTool, AlphaNumericAndDigits)
{
    // Letters means A to Z in either case: the accented letter is dropped, as are the hyphen,
    // blank and underscore.
    EXPECT_EQ(AlphaNumericOnly(QStringLiteral("A-1 b_2 \u00e9z")), QStringLiteral("A1b2z"));
    // The empty text passes, so a caller that needs a number has to check for emptiness itself.
    EXPECT_TRUE(IsDigitsOnly(u""));
    EXPECT_TRUE(IsDigitsOnly(u"0123456789"));
    EXPECT_FALSE(IsDigitsOnly(u"12a"));
    EXPECT_FALSE(IsDigitsOnly(u" 12"));
    EXPECT_FALSE(IsDigitsOnly(u"\u0663")); // an Arabic-Indic digit is not 0-9
}

TEST(StringTool, FoldAccentedCharTable)
{
    // A range of character codes, both ends included, that folds to one base letter.
    struct Fold
    {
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
    // Filled in three layers, the later ones overwriting the earlier: each code as itself, then A
    // to Z in lower case (65 + 32 = 97), then the folds listed above. The identity layer therefore
    // has to come first.
    char expected[256];
    for (int c = 0; c < 256; ++c)
        expected[c] = static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        expected[c] = static_cast<char>(c + 32);
    for (const Fold& f : folds)
        for (int c = f.from; c <= f.to; ++c)
            expected[c] = f.base;
    // Where char is signed, codes from 128 up arrive as negative values, 233 as -23, and still
    // have to find their own place in the table.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(FoldAccentedChar(static_cast<char>(c)), expected[c]) << c;
    EXPECT_EQ(FoldAccentedChar(static_cast<char>(233)), 'e');
    EXPECT_EQ(FoldAccentedChar(static_cast<char>(138)), static_cast<char>(138)); // Š stays
}

TEST(StringTool, PadNumber)
{
    EXPECT_EQ(PadNumber(7, QLatin1Char('0'), 3), QStringLiteral("007"));
    // The width is a minimum: a longer number keeps its digits.
    EXPECT_EQ(PadNumber(123, QLatin1Char('0'), 2), QStringLiteral("123"));
    EXPECT_EQ(PadNumber(45, QLatin1Char(' '), 4), QStringLiteral("  45"));
    // Zero counts as one digit, so a single fill character is added.
    EXPECT_EQ(PadNumber(0, QLatin1Char('0'), 2), QStringLiteral("00"));
}

TEST(StringTool, AnsiConversionsUseWindows1252)
{
    EXPECT_EQ(CharToString('A'), QStringLiteral("A"));
    // In Windows-1252 the byte 0x80 is the euro sign; in Latin-1 it would be a control character.
    EXPECT_EQ(CharToString(static_cast<char>(0x80)), QString(QChar(0x20AC)));
    EXPECT_EQ(CharToString(static_cast<char>(0xE9)), QString(QChar(0x00E9)));
    // The Greek letter has no place in Windows-1252 and becomes a question mark, so the result
    // keeps one byte for each of these characters.
    EXPECT_EQ(ToAnsiString(u"\u00b1\u20ac\u0394a"), QByteArray("\xB1\x80?a"));
}

TEST(StringTool, ColorToHtmlIsRedGreenBlue)
{
    // The lowest byte is red and the third one blue, the reverse of the HTML order. 16744448 is
    // 0xFF8000, so red is 00, green 80 and blue FF.
    EXPECT_EQ(ColorToHtml(16744448), QStringLiteral("#0080FF"));
    EXPECT_EQ(ColorToHtml(0x000080FF), QStringLiteral("#FF8000"));
    EXPECT_EQ(ColorToHtml(0), QStringLiteral("#000000"));
    EXPECT_EQ(ColorToHtml(0x00C0DCC0), QStringLiteral("#C0DCC0"));
    EXPECT_EQ(ColorToHtml(0x12ABCDEF), QStringLiteral("#EFCDAB")); // the high byte is not a colour
}

} // namespace
