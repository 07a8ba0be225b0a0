// The import's reading step and the check of HEAD.CHAR against the encoding the
// file was read in, with the ANSEL conversion.

#include "GedcomTestSupport.h"

#include "base/TextFile.h"

#include <gtest/gtest.h>

namespace {

// How a test file is stored: by encoding code, or unmarked UTF-16.
enum Storage
{
    // Codes up to 6 equal the encoding number that the import reports. The larger ones are ten
    // times that number, so 40, 50 and 60 are reported as 4, 5 and 6 while staying distinct cases
    // in Stored.
    Ansi = 2,        // Windows-1252 bytes that are no valid UTF-8
    Utf8Bom = 3,     // EF BB BF, then UTF-8
    Utf8Plain = 4,   // plain 7-bit text
    Utf16BE = 5,     // FE FF, then UTF-16 big-endian
    Utf16LE = 6,     // FF FE, then UTF-16 little-endian
    Utf8Wide = 40,   // UTF-8 without mark holding a character above 0x7F
    Utf16BENoMark = 50,
    Utf16LENoMark = 60,
};

// Splits each UTF-16 code unit by value, so the result does not depend on the byte order of the
// machine. U+0141 gives 01 41 big-endian and 41 01 little-endian; a character above U+FFFF goes
// out as its two surrogates. No mark is written, so callers put one in front where they need it.
QByteArray Utf16(const QString& text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

// Two storages append a NOTE line after the given text, so a caller can compare the start of what
// was read but not the whole. The text itself must fit Latin-1 for the Ansi case.
QByteArray Stored(const QString& text, Storage storage)
{
    switch (storage) {
    case Ansi:
        // E9 opens a three-byte UTF-8 sequence, but "t" is no continuation byte, so this line
        // cannot pass as UTF-8.
        return text.toLatin1() + "1 NOTE \xE9t\xE9\r\n";
    case Utf8Bom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Utf8Plain:
        return text.toUtf8();
    case Utf8Wide:
        // C3 A9 is a well-formed pair for é, so the file stays valid UTF-8 but is no longer 7-bit.
        return text.toUtf8() + "1 NOTE \xC3\xA9t\xC3\xA9\r\n";
    case Utf16BE:
        return "\xFE\xFF" + Utf16(text, true);
    case Utf16LE:
        return "\xFF\xFE" + Utf16(text, false);
    case Utf16BENoMark:
        return Utf16(text, true);
    case Utf16LENoMark:
        return Utf16(text, false);
    }
    return {};
}

// The caller passes a whole level 1 line without its line end. Any line will do, which lets a test
// leave the CHAR tag out.
QString Header(const QString& charLine)
{
    return QStringLiteral("0 HEAD\r\n1 SOUR X\r\n") + charLine + QStringLiteral("\r\n0 @I1@ INDI\r\n0 TRLR\r\n");
}

// The declared name must be given as the message prints it, without the hyphen: "UTF-16LE" in the
// file is "UTF16LE" here. Both values go into one arg call, so a percent sign in the first is not
// taken for a place marker.
QString Mismatch(const char* encodingName, const char* declared)
{
    return QStringLiteral("Encoding van het bestand (%1) komt niet overeen met de encoding in tag HEAD.CHAR (%2).")
        .arg(QString::fromUtf8(encodingName), QLatin1String(declared));
}

class CharacterSetTest : public ::testing::Test
{
protected:
    TempDir dir;
};

// The kind follows from the declared value, not from the storage: UTF-8 gives 3 whether the file
// was read as 2, 3 or 4. UNICODE and UTF-16 take 5 or 6 from the byte order found. The tag itself
// is matched with case, so "char" counts as absent although "utf-8" is accepted as a value.
TEST_F(CharacterSetTest, DeclaredValueAgainstEncodingGivesKindOrExactMessage)
{
    const QString unsupported =
        QStringLiteral("Stirwen ondersteunt encoding IBMPC niet. De GEDCOM kan niet geïmporteerd worden.");
    const struct
    {
        const char* charLine;
        Storage storage;
        // The number the reader should report, checked for refused files too: reading comes before
        // the check and its result stays available.
        int encoding;
        int kind; // -1: refused with message
        QString message;
    } cases[] = {
        {"1 CHAR ANSEL", Ansi, 2, 1, {}},
        {"1 CHAR ANSEL", Utf8Plain, 4, 1, {}}, // plain ASCII is valid ANSEL
        {"1 CHAR ANSEL", Utf8Wide, 4, -1, Mismatch("UTF-8 (geen BOM)", "ANSEL")},
        {"1 CHAR ANSEL", Utf8Bom, 3, -1, Mismatch("UTF-8", "ANSEL")},
        {"1 CHAR ANSEL", Utf16LE, 6, -1, Mismatch("UTF-16 (Little Endian)", "ANSEL")},
        {"1 CHAR UTF-8", Utf8Bom, 3, 3, {}},
        {"1 CHAR UTF-8", Utf8Plain, 4, 3, {}},
        {"1 CHAR UTF-8", Ansi, 2, 3, {}},
        {"1 CHAR utf-8", Utf8Wide, 4, 3, {}}, // the value is compared without case
        {"1 CHAR UTF-8", Utf16BE, 5, -1, Mismatch("UTF-16 (Big Endian)", "UTF8")},
        {"1 CHAR UNICODE", Utf16BE, 5, 5, {}},
        {"1 CHAR UNICODE", Utf16LE, 6, 6, {}},
        {"1 CHAR UNICODE", Utf16LENoMark, 6, 6, {}},
        {"1 CHAR UNICODE", Utf16BENoMark, 5, 5, {}},
        {"1 CHAR UNICODE", Utf8Plain, 4, -1, Mismatch("UTF-8 (geen BOM)", "UNICODE")},
        {"1 CHAR UNICODE", Ansi, 2, -1, Mismatch("ANSI", "UNICODE")},
        {"1 CHAR UTF-16", Utf16LE, 6, 6, {}},
        {"1 CHAR UTF-16LE", Utf16LE, 6, 6, {}},
        {"1 CHAR UTF-16LE", Utf16BE, 5, -1, Mismatch("UTF-16 (Big Endian)", "UTF16LE")},
        {"1 CHAR UTF-16BE", Utf16BENoMark, 5, 5, {}},
        {"1 CHAR UTF-16BE", Utf16LE, 6, -1, Mismatch("UTF-16 (Little Endian)", "UTF16BE")},
        {"1 CHAR ANSI", Ansi, 2, 2, {}},
        {"1 CHAR ANSI", Utf8Wide, 4, 2, {}},
        {"1 CHAR ANSI", Utf8Bom, 3, 2, {}},
        {"1 CHAR ANSI", Utf16LE, 6, -1, Mismatch("UTF-16 (Little Endian)", "ANSI")},
        {"1 CHAR ASCII", Utf8Plain, 4, 0, {}},
        {"1 CHAR ASCII", Ansi, 2, 0, {}},
        {"1 CHAR ASCII", Utf8Bom, 3, 0, {}},
        {"1 CHAR ASCII", Utf16BE, 5, -1, Mismatch("UTF-16 (Big Endian)", "ASCII")},
        {"1 CHAR IBMPC", Utf8Plain, 4, -1, unsupported},
        {"1 CHAR IBMPC", Utf16LE, 6, -1, unsupported},
        {"1 char UTF-8", Utf8Plain, 4, -1, QStringLiteral("Tag HEAD.CHAR ontbreekt.")},
        {"1 SUBM X", Utf8Plain, 4, -1, QStringLiteral("Tag HEAD.CHAR ontbreekt.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charLine << " stored as " << int(c.storage));
        const QString header = Header(QLatin1String(c.charLine));
        const ImportResult result = ImportBytes(dir, Stored(header, c.storage));
        EXPECT_EQ(result.encoding, c.encoding);
        EXPECT_EQ(result.error, c.message);
        EXPECT_EQ(result.kind, c.kind);
        // Compares the start because the Ansi and Utf8Wide storages add a NOTE line, whose bytes
        // the ANSEL conversion may change. The header is 7-bit and must come through unaltered.
        if (c.kind >= 0) {
            EXPECT_TRUE(result.text.startsWith(header)) << result.text.left(80).toStdString();
        }
    }
}

TEST_F(CharacterSetTest, CodesTheReaderNeverGivesAndTheEmptyFile)
{
    QString text = Header(QStringLiteral("1 CHAR ASCII"));
    Gedcom gedcom;
    // Gedcom is given a pointer into this string, so the string must stay alive and unresized
    // while the object is used.
    gedcom.text = reinterpret_cast<char16_t*>(text.data());
    gedcom.length = text.size();
    gedcom.encoding = 0;
    gedcom.CheckCharacterSet();
    EXPECT_EQ(gedcom.charsetKind, 0);

    // The same object is checked again with just the encoding changed, so the exception can come
    // from nothing else.
    gedcom.encoding = -1;
    try {
        gedcom.CheckCharacterSet();
        ADD_FAILURE() << "no encoding accepted";
    } catch (const StwError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Karakterset ontbreekt."));
    }
    EXPECT_EQ(ImportBytes(dir, QByteArray()).error, QStringLiteral("Bestand is leeg."));
    // Two bytes of mark are not an empty file, but no text follows them, so the failure is the
    // absent tag.
    EXPECT_EQ(ImportBytes(dir, HexBytes("FF FE")).error, QStringLiteral("Tag HEAD.CHAR ontbreekt."));
}

TEST_F(CharacterSetTest, CheckLogsBothCharacterSets)
{
    const ImportResult utf8 = ImportBytes(dir, Stored(Header(QStringLiteral("1 CHAR UTF-8")), Utf8Bom));
    // The lists are compared whole, so order and number of log lines count. Here no conversion
    // lines may appear, unlike for ANSEL below.
    EXPECT_EQ(utf8.log, QStringList({QStringLiteral("Karakterset volgens GEDCOM: UTF8"),
                                     QStringLiteral("Karakterset volgens Stirwen: UTF-8")}));
    const ImportResult ansel = ImportBytes(dir, Stored(Header(QStringLiteral("1 CHAR ANSEL")), Ansi));
    EXPECT_EQ(ansel.log, QStringList({QStringLiteral("Karakterset volgens GEDCOM: ANSEL"),
                                      QStringLiteral("Karakterset volgens Stirwen: ANSI"),
                                      QStringLiteral("ANSEL karakterset omzetten naar ANSI"),
                                      QStringLiteral("ANSEL karakterset omzetten naar ANSI gereed")}));
}

TEST_F(CharacterSetTest, Utf16WithoutMarkInBothByteOrders)
{
    // Without a mark the byte order has to be found from the content. The added characters cover a
    // non-zero high byte, a surrogate pair (D83D DE00) and a mark that is not at the start.
    const QString text = Header(QStringLiteral("1 CHAR UNICODE")) + QStringLiteral("1 NOTE Ł\u00E9\U0001F600\uFEFF");
    for (const bool big : {false, true}) {
        const ImportResult result = ImportBytes(dir, Utf16(text, big));
        EXPECT_EQ(result.encoding, big ? 5 : 6);
        EXPECT_EQ(result.error, QString());
        // A mark inside the text becomes a word joiner, as in every text file.
        EXPECT_EQ(result.text, QString(text).replace(QChar(0xFEFF), QChar(0x2060)));
    }
}

TEST_F(CharacterSetTest, Utf16WithOddByteCountIsReportedAsCutShort)
{
    const QString text = Header(QStringLiteral("1 CHAR UNICODE"));
    const QByteArray files[] = {
        Utf16(text, false) + "X",
        Utf16(text, true) + "X",
        "\xFF\xFE" + Utf16(text, false) + "X",
        "\xFE\xFF" + Utf16(text, true) + "X",
    };
    // The extra byte makes the count odd, with and without a mark, in both orders. The message
    // holds the full path, so the file name used by ImportBytes matters here.
    for (const QByteArray& bytes : files) {
        const ImportResult result = ImportBytes(dir, bytes);
        EXPECT_EQ(result.error, QStringLiteral("Bestand ") + dir.FilePath(QStringLiteral("bestand.ged")) +
                                    QStringLiteral(" is afgebroken: het eindigt midden in een UTF-16-teken."));
    }
}

TEST_F(CharacterSetTest, MissingFileGivesNoText)
{
    // 9 is a code none of the tests expect from the reader, so finding it again shows that a
    // failed read leaves the argument untouched.
    int encoding = 9;
    EXPECT_FALSE(ReadGedcomFile(dir.FilePath(QStringLiteral("nergens.ged")), encoding).has_value());
    EXPECT_EQ(encoding, 9);
}

// ---------------------------------------------------------------- ANSEL

TEST_F(CharacterSetTest, AnselBytesBecomeTheirLetters)
{
    // ANSEL puts a mark before its letter, Unicode after it, so the conversion must hold marks
    // back until the letter comes. For E8 E2 "u" it yields u, diaeresis, acute, composed to ǘ.
    const struct
    {
        // The literals are split after an escape where a letter such as "e" follows, since that
        // would otherwise be read as a further hex digit.
        const char* bytes;
        QString text;
    } cases[] = {
        {"\xE2" "e", QStringLiteral("é")},
        {"\xE2" "E\xE1" "a\xE3" "o\xE4" "n\xE8" "y\xEA" "A\xF0" "c", QStringLiteral("ÉàôñÿÅç")},
        {"\xE2" "n", QStringLiteral("ń")},       // the letter is kept and composed
        {"\xE9" "s", QStringLiteral("š")},       // the mark is not lost
        {"\xE9" "q", QStringLiteral("q\u030C")}, // no single character: letter and mark
        {"\xE8\xE2" "u", QStringLiteral("ǘ")},   // two marks
        {"\xE2\xA2", QStringLiteral("Ǿ")},       // a mark on a letter of the table
        {"\xC8", QStringLiteral("€")},
        {"\xA1\xA2\xA3\xA4\xA5\xA6", QStringLiteral("ŁØĐÞÆŒ")},
        {"\xB1\xB2\xB3\xB4\xB5\xB6\xB8", QStringLiteral("łøđþæœı")},
        {"\xB9\xBA\xC0\xC3\xC5\xC6\xC7\xAA\xAB", QStringLiteral("£ð°©¿¡ß®±")},
        {"\xCF", QStringLiteral("ß")},
        {"\x8A", QStringLiteral("Š")}, // a byte ANSEL does not assign: as read
        {"a\xE2", QStringLiteral("a")}, // a mark at the end sits on nothing
        {"a\xE2\r\nb", QStringLiteral("a\r\nb")}, // nor at the end of a line
        {"\xE2 x", QStringLiteral(" \u0301x")},
        {"a@@b @I1@", QStringLiteral("a@@b @I1@")}, // at signs are left to the line reader
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QByteArray head = "0 HEAD\r\n1 CHAR ANSEL\r\n1 NOTE ";
        // A byte that is no UTF-8 makes the file read through Windows-1252.
        const ImportResult result = ImportBytes(dir, head + c.bytes + "\r\n1 NOTE \xFF\r\n");
        // Stops at the first refused case, as the text comparison would mean nothing after an
        // error.
        ASSERT_EQ(result.error, QString());
        EXPECT_EQ(result.kind, 1);
        // The closing FF must come back as ÿ, which shows that the conversion goes on correctly
        // after the bytes under test.
        EXPECT_EQ(result.text, QString::fromLatin1(head) + c.text + QStringLiteral("\r\n1 NOTE \u00FF\r\n"));
    }
}

TEST_F(CharacterSetTest, PlainAsciiDeclaredAnselIsReadUnchanged)
{
    // With no byte above 7F the reader reports code 4, yet the kind is still ANSEL. The doubled at
    // sign must remain, since the conversion does not unescape.
    const QByteArray bytes = "0 HEAD\r\n1 CHAR ANSEL\r\n1 NOTE a@@b\r\n0 TRLR\r\n";
    const ImportResult result = ImportBytes(dir, bytes);
    EXPECT_EQ(result.kind, 1);
    EXPECT_EQ(result.text, QString::fromLatin1(bytes));
}

// One pass from left to right, without pairing results again: "@@@" gives one sign for the first
// two and keeps the third, and "@@@@" gives two, not one.
TEST(UnescapeAtSigns, PairsBecomeOne)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {"a@@b", "a@b"}, {"@@@", "@@"}, {"@@@@", "@@"}, {"@", "@"}, {"x@", "x@"}, {"", ""}, {"@I1@", "@I1@"},
    };
    for (const auto& c : cases) {
        // A copy, because the function writes into the buffer it is given.
        QString value = c.in;
        const std::int64_t n =
            Gedcom::UnescapeAtSigns(reinterpret_cast<char16_t*>(value.data()), static_cast<std::int64_t>(value.size()));
        // The function returns the new length but cannot shrink the QString, so what lies past n
        // is left over and must be cut off before comparing.
        EXPECT_EQ(value.left(static_cast<qsizetype>(n)), c.out) << c.in.toStdString();
    }
}

} // namespace
