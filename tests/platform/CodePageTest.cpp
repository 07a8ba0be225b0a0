/*
 * Converts text to single-byte code pages and back, and checks the bytes, the loss flag and the
 * characters that return. A table of known pairs covers single characters, after which sweeps over
 * AllPages cover the ASCII half and all 256 byte values. The remaining tests deal with undefined
 * Windows bytes, characters without a byte, and mixed text. A page added to AllPages joins the
 * sweeps by itself, but its characters are only pinned down by rows of its own in Mappings.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One UTF-16 unit per row, so a character that needs a surrogate pair cannot be listed here. The
// page name serves the failure messages only.
struct Mapping
{
    CodePage page;
    const char* pageName;
    char16_t character;
    int byte; // -1: the page has no byte for it
};

// Byte values from the published charts of each code page.
const std::vector<Mapping> Mappings = {
    {CodePage::Windows1252, "1252", u'é', 0xE9}, {CodePage::Windows1252, "1252", u'ë', 0xEB},
    {CodePage::Windows1252, "1252", u'€', 0x80}, {CodePage::Windows1252, "1252", u'ß', 0xDF},
    {CodePage::Windows1252, "1252", u'Ÿ', 0x9F}, {CodePage::Windows1252, "1252", u'±', 0xB1},
    {CodePage::Windows1252, "1252", u'Œ', 0x8C}, {CodePage::Windows1252, "1252", u'‰', 0x89},
    {CodePage::Windows1252, "1252", u'─', -1},   {CodePage::Windows1252, "1252", u'ā', -1},
    {CodePage::Ibm850, "850", u'é', 0x82},       {CodePage::Ibm850, "850", u'ë', 0x89},
    {CodePage::Ibm850, "850", u'ß', 0xE1},       {CodePage::Ibm850, "850", u'±', 0xF1},
    {CodePage::Ibm850, "850", u'ø', 0x9B},       {CodePage::Ibm850, "850", u'ı', 0xD5},
    {CodePage::Ibm850, "850", u'╔', 0xC9},       {CodePage::Ibm850, "850", u'═', 0xCD},
    {CodePage::Ibm850, "850", u'€', -1},         {CodePage::Ibm850, "850", u'Ÿ', -1},
    {CodePage::Ibm437, "437", u'é', 0x82},       {CodePage::Ibm437, "437", u'ë', 0x89},
    {CodePage::Ibm437, "437", u'ß', 0xE1},       {CodePage::Ibm437, "437", u'±', 0xF1},
    {CodePage::Ibm437, "437", u'│', 0xB3},       {CodePage::Ibm437, "437", u'─', 0xC4},
    {CodePage::Ibm437, "437", u'╔', 0xC9},       {CodePage::Ibm437, "437", u'▒', 0xB1},
    {CodePage::Ibm437, "437", u'€', -1},         {CodePage::Ibm437, "437", u'Ÿ', -1},
    {CodePage::MacRoman, "Mac", u'é', 0x8E},     {CodePage::MacRoman, "Mac", u'ë', 0x91},
    {CodePage::MacRoman, "Mac", u'€', 0xDB},     {CodePage::MacRoman, "Mac", u'ß', 0xA7},
    {CodePage::MacRoman, "Mac", u'Ÿ', 0xD9},     {CodePage::MacRoman, "Mac", u'±', 0xB1},
    {CodePage::MacRoman, "Mac", u'─', -1},
};

const CodePage AllPages[] = {CodePage::Windows1252, CodePage::Ibm850, CodePage::Ibm437, CodePage::MacRoman};

TEST(CodePage, CharactersMapBothWaysAsTheChartsSay)
{
    for (const Mapping& m : Mappings) {
        const QString text(QChar(m.character));
        const QByteArray bytes = UnicodeToCodePage(text, m.page);
        // Starts as true, so a row without a byte proves that the converter really writes false.
        // The call above omits the pointer, which shows that the flag is optional.
        bool lossless = true;
        UnicodeToCodePage(text, m.page, &lossless);
        // There is no way back to test for these rows: the substitute byte decodes to the
        // substitute, not to the original character.
        if (m.byte < 0) {
            EXPECT_EQ(bytes, QByteArray(1, CodePageSubstitute)) << m.pageName << " U+" << int(m.character);
            EXPECT_FALSE(lossless) << m.pageName << " U+" << int(m.character);
            EXPECT_FALSE(CodePageCanHold(text, m.page));
            continue;
        }
        // Where char is signed, 0xE9 becomes -23 on this side. The comparison still holds, because
        // the converted bytes are stored as char too.
        EXPECT_EQ(bytes, QByteArray(1, static_cast<char>(m.byte))) << m.pageName << " U+" << int(m.character);
        EXPECT_TRUE(lossless);
        EXPECT_TRUE(CodePageCanHold(text, m.page));
        const char byte = static_cast<char>(m.byte);
        EXPECT_EQ(CodePageToUnicode(QByteArrayView(&byte, 1), m.page), text)
            << m.pageName << " byte " << m.byte;
    }
}

TEST(CodePage, LowHalfIsAsciiWithItsControls)
{
    // ICU swaps 0x1A, 0x1C and 0x7F in the IBM pages; files expect plain ASCII.
    for (const CodePage page : AllPages) {
        for (int b = 0; b < 0x80; ++b) {
            // The loop includes byte 0, so the view gets an explicit length of 1 instead of
            // relying on a terminator.
            const char byte = static_cast<char>(b);
            const QString text = CodePageToUnicode(QByteArrayView(&byte, 1), page);
            // Stops the test here on a wrong length, because text[0] is read next.
            ASSERT_EQ(text.size(), 1);
            EXPECT_EQ(text[0].unicode(), b) << "page " << int(page) << " byte " << b;
            EXPECT_EQ(UnicodeToCodePage(text, page), QByteArray(1, byte));
        }
    }
}

// A full round trip requires each page to be one-to-one: if two bytes decoded to the same
// character, at least one of them would come back changed.
TEST(CodePage, EveryByteComesBackUnchanged)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    for (const CodePage page : AllPages) {
        const QString text = CodePageToUnicode(all, page);
        EXPECT_EQ(text.size(), 256);
        EXPECT_FALSE(text.contains(QChar(0xFFFD))) << "page " << int(page);
        // Starts as false, the reverse of the table test, so here the converter must write true
        // itself.
        bool lossless = false;
        EXPECT_EQ(UnicodeToCodePage(text, page, &lossless), all) << "page " << int(page);
        EXPECT_TRUE(lossless);
    }
}

TEST(CodePage, WindowsHolesGiveTheirControlCharacters)
{
    // These five bytes have no printable character in this page. Each must give the control
    // character of the same value, 0x81 giving U+0081, or the round trip of all bytes above would
    // fail.
    const QByteArray holes("\x81\x8D\x8F\x90\x9D");
    EXPECT_EQ(CodePageToUnicode(holes, CodePage::Windows1252),
              QStringLiteral("\u0081\u008D\u008F\u0090\u009D"));
}

TEST(CodePage, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    struct Case
    {
        QString text;
        CodePage page;
        QByteArray expected;
    };
    // U+1D11E takes two UTF-16 units, D834 and DD1E, but must give a single question mark. Each
    // half on its own also counts as one character, and the z after a lone high half must not be
    // swallowed with it.
    const Case cases[] = {
        {QStringLiteral("a€b"), CodePage::Ibm437, QByteArray("a?b")},
        {QString::fromUtf8("x\U0001D11Ey"), CodePage::Windows1252, QByteArray("x?y")}, // surrogate pair
        {QString(QChar(0xD834)) + u'z', CodePage::MacRoman, QByteArray("?z")},         // lone high surrogate
        {QString(QChar(0xDD1E)), CodePage::Ibm850, QByteArray("?")},                   // lone low surrogate
        {QStringLiteral("日本"), CodePage::Windows1252, QByteArray("??")},
        {QString(), CodePage::Windows1252, QByteArray()},
    };
    for (const Case& c : cases) {
        bool lossless = true;
        EXPECT_EQ(UnicodeToCodePage(c.text, c.page, &lossless), c.expected) << c.text.toStdString();
        // Each non-empty text in the table holds something unmappable, so lossless must equal
        // emptiness. A case whose text fits the page would need an expected flag of its own.
        EXPECT_EQ(lossless, c.text.isEmpty()) << c.text.toStdString();
    }
}

TEST(CodePage, LongTextConvertsCharacterByCharacter)
{
    const QString text = QStringLiteral("Veiligheidskopieën € Doneer! ß Ÿ");
    // A hex escape takes in all hex digits that follow it. Here n and the spaces end the escapes;
    // a letter from a to f directly after one would change the byte.
    const QByteArray expected("Veiligheidskopie\xEBn \x80 Doneer! \xDF \x9F");
    EXPECT_EQ(UnicodeToCodePage(text, CodePage::Windows1252), expected);
    EXPECT_EQ(CodePageToUnicode(expected, CodePage::Windows1252), text);
}

} // namespace
