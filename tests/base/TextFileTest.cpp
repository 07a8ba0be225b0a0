/*
 * Checks text reading and file writing against values worked out apart from the code under test.
 * The UTF-8 validator is set against a reference decoder and ICU, and encoding detection is tried
 * on small byte patterns. ReadTextFileInBuffer then has to give UTF-16 text, nothing, or an
 * exception, with the encoding code and the developer log checked alongside, because the code is
 * an out parameter that must be right even when the read throws. Several cases place a character
 * across the edge of a reading block. The last group takes File through SetName, Open, Write and
 * Close in its various modes.
 */
#include "base/TextFile.h"

#include "base/DeveloperLog.h"
#include "platform/CodePage.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <random>
#include <vector>

namespace {

// The Unicode standard's table of well-formed byte sequences, written as ranges
// per lead byte: an independent reference for the table-driven automaton.
// Answers 0 for complete and valid, 1 for invalid, 2 for valid but cut short.
int ReferenceUtf8(const std::vector<std::uint8_t>& bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        int need;
        // These bounds hold for the first continuation byte alone; later ones range over 80 to BF.
        // The narrower bounds shut out overlong forms (after E0 and F0), surrogates (after ED) and
        // values above U+10FFFF (after F4). So E0 80 AF fails at 80, which is below A0.
        std::uint8_t lo = 0x80;
        std::uint8_t hi = 0xBF;
        if (b <= 0x7F) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b == 0xE0) {
            need = 2, lo = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            need = 2;
        } else if (b == 0xED) {
            need = 2, hi = 0x9F;
        } else if (b == 0xF0) {
            need = 3, lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            need = 3;
        } else if (b == 0xF4) {
            need = 3, hi = 0x8F;
        } else {
            // Reached by 80 to C1 and F5 to FF, which can start no character: stray continuation
            // bytes, leads of overlong two-byte forms, and leads beyond the Unicode range.
            return 1;
        }
        ++i;
        // Running out of bytes answers 2 only if the bytes present were all in range. E2 82 is cut
        // short, but E0 80 is invalid at once, although it is a byte short as well.
        for (int k = 0; k < need; ++k, ++i) {
            if (i >= bytes.size()) return 2;
            const std::uint8_t c = bytes[i];
            if (c < (k == 0 ? lo : 0x80) || c > (k == 0 ? hi : 0xBF)) return 1;
        }
    }
    return 0;
}

// Runs the automaton over all bytes in one call from the accepting state. Besides accept and
// reject, the result can be a state in the middle of a character, which tells the caller that the
// input stopped too early.
std::uint32_t Validate(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t state = Utf8Accept;
    return Utf8Validate(state, bytes.data(), std::int64_t(bytes.size()));
}

TEST(Utf8ValidateTest, AgreesWithTheReferenceOnRandomBytes)
{
    // The constant seed makes every run produce the same sequences, so the round number in a
    // failure message is enough to find the input again.
    std::mt19937 random(20240601);
    // Bytes drawn mostly from the interesting edges so that long valid runs occur.
    const std::uint8_t edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                  0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                  0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    // Lengths run from 0 to 8 bytes, room for two four-byte characters, and the empty sequence
    // counts as complete and valid.
    for (int round = 0; round < 200000; ++round) {
        std::vector<std::uint8_t> bytes(random() % 9);
        for (auto& b : bytes)
            b = (random() % 4 == 0) ? std::uint8_t(random()) : edges[random() % std::size(edges)];
        const int expected = ReferenceUtf8(bytes);
        const std::uint32_t state = Validate(bytes);
        if (expected == 0) {
            ASSERT_EQ(state, Utf8Accept) << "round " << round;
        } else if (expected == 1) {
            ASSERT_EQ(state, Utf8Reject) << "round " << round;
        } else {
            // Input that stops inside a character is neither accepted nor rejected: the automaton
            // must be left in a state numbered 2 or higher.
            ASSERT_GE(state, 2u) << "round " << round;
        }
        // ICU's strict conversion accepts exactly the complete valid sequences.
        UErrorCode error = U_ZERO_ERROR;
        int32_t length = 0;
        // With no destination and capacity 0, ICU only counts the UTF-16 units. Valid input that
        // yields any text therefore ends in U_BUFFER_OVERFLOW_ERROR, and empty input ends in
        // success; both count as valid below. Malformed or cut input gives a different error.
        u_strFromUTF8(nullptr, 0, &length, reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()),
                      &error);
        const bool icuValid = error == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(error);
        ASSERT_EQ(icuValid, expected == 0) << "round " << round;
    }
}

TEST(Utf8ValidateTest, StateCarriesAcrossPiecesAndRejectionIsFinal)
{
    // The text is A, U+1F600, U+20AC and B, so 1 + 4 + 3 + 1 bytes. The ten cuts fall between
    // characters, inside both long ones, and at either end, where one of the pieces is empty. The
    // second call continues from the state the first one left in the variable.
    const std::vector<std::uint8_t> text = {0x41, 0xF0, 0x9F, 0x98, 0x80, 0xE2, 0x82, 0xAC, 0x42};
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        std::uint32_t state = Utf8Accept;
        Utf8Validate(state, text.data(), std::int64_t(cut));
        Utf8Validate(state, text.data() + cut, std::int64_t(text.size() - cut));
        EXPECT_EQ(state, Utf8Accept) << "cut at " << cut;
    }
    // C0 80 is an overlong form of U+0000. After it the same state is given a plain A, which would
    // be accepted from the start state but must not bring a rejected text back.
    std::uint32_t state = Utf8Accept;
    const std::uint8_t bad[] = {0xC0, 0x80};
    EXPECT_EQ(Utf8Validate(state, bad, 2), Utf8Reject);
    EXPECT_EQ(Utf8Validate(state, text.data(), 1), Utf8Reject);
    EXPECT_EQ(state, Utf8Reject);
}

TEST(Utf8ValidateTest, EveryScalarValueIsAcceptedAndEverySurrogateRefused)
{
    // QString does not encode a lone surrogate as its three bytes, so for those values the state
    // proves nothing and is not checked. The loop below builds the surrogate bytes by hand.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const QByteArray bytes = QString::fromUcs4(&cp, 1).toUtf8();
        std::uint32_t state = Utf8Accept;
        Utf8Validate(state, reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        if (!surrogate) {
            ASSERT_EQ(state, Utf8Accept) << std::hex << std::uint32_t(cp);
        }
    }
    // Steps of 7F take 17 samples from D800 to DFF0. D800 becomes ED A0 80, which is refused
    // because the byte after ED may be at most 9F.
    for (std::uint32_t cp = 0xD800; cp <= 0xDFFF; cp += 0x7F) {
        const std::vector<std::uint8_t> encoded = {std::uint8_t(0xE0 | (cp >> 12)),
                                                   std::uint8_t(0x80 | ((cp >> 6) & 0x3F)),
                                                   std::uint8_t(0x80 | (cp & 0x3F))};
        EXPECT_EQ(Validate(encoded), Utf8Reject) << std::hex << cp;
    }
    EXPECT_EQ(Validate({0xF4, 0x90, 0x80, 0x80}), Utf8Reject); // above U+10FFFF
    EXPECT_EQ(Validate({0xE0, 0x80, 0xAF}), Utf8Reject);       // overlong '/'
    EXPECT_EQ(Validate({0xF0, 0x8F, 0xBF, 0xBF}), Utf8Reject); // overlong U+FFFF
}

TEST(TextEncodingTest, NamesAndByteSwap)
{
    // The position in the array is the encoding code. Codes 7 and 8 have no name of their own and
    // share UNKNOWN with numbers outside the range, such as -1 and 99.
    const char* names[] = {"ASCII",
                           "ANSEL",
                           "ANSI",
                           "UTF-8",
                           "UTF-8 (geen BOM)",
                           "UTF-16 (Big Endian)",
                           "UTF-16 (Little Endian)",
                           "UNKNOWN",
                           "UNKNOWN"};
    for (int code = 0; code < 9; ++code)
        EXPECT_EQ(EncodingName(code), QString::fromUtf8(names[code])) << code;
    EXPECT_EQ(EncodingName(-1), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(EncodingName(99), QStringLiteral("UNKNOWN"));
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes16(0x00FF), 0xFF00);
}

// The name serves both as the file name in the temporary directory and as the label of a failure.
struct DetectCase
{
    const char* name;
    QByteArray bytes;
    int code;
};

TEST(TextEncodingTest, DetectionByMarkThenByUtf8Validity)
{
    TempDir dir;
    // A mark counts only when something follows it, so a file of just EF BB BF or FF FE is ANSI.
    // FF FE 00 00 also begins with the UTF-16 mark, yet the longer UTF-32 mark must win. A
    // character cut off at the end still leaves the file UTF-8, while one invalid byte makes it
    // ANSI, even after 3 MiB of plain letters.
    const DetectCase cases[] = {
        {"empty", QByteArray(), EncodingAnsi},
        {"bom-only", HexBytes("EF BB BF"), EncodingAnsi},
        {"fffe-only", HexBytes("FF FE"), EncodingAnsi},
        {"utf8bom", HexBytes("EF BB BF 41"), EncodingUtf8Bom},
        {"utf32le", HexBytes("FF FE 00 00 41 00 00 00"), EncodingUtf32LE},
        {"utf32be", HexBytes("00 00 FE FF 00 00 00 41"), EncodingUtf32BE},
        {"utf16le", HexBytes("FF FE 41 00"), EncodingUtf16LE},
        {"utf16be", HexBytes("FE FF 00 41"), EncodingUtf16BE},
        {"ascii", "plain text\r\n", EncodingUtf8},
        {"utf8", "caf\xC3\xA9 \xE2\x82\xAC", EncodingUtf8},
        {"cut", "abcd\xE2\x82", EncodingUtf8},
        {"ansi", "caf\xE9 au lait", EncodingAnsi},
        {"late-error", QByteArray(3 << 20, 'a') + "\xFF", EncodingAnsi},
    };
    for (const DetectCase& c : cases)
        EXPECT_EQ(DetectTextEncoding(dir.Write(QString::fromUtf8(c.name), c.bytes)), c.code) << c.name;
    // Detection throws for a missing file, whereas ReadTextFileInBuffer answers the same situation
    // with no buffer.
    EXPECT_THROW(DetectTextEncoding(dir.FilePath(QStringLiteral("missing"))), StwError);
}

// Collects developer log entries as "label|text" while a test runs, so that tests can check both
// what was logged and that nothing was.
class ReadTextTest : public ::testing::Test
{
protected:
    ReadTextTest()
    {
        // Setting a writer hands back the one in use, which is kept for the destructor to restore.
        m_previous = ZetDeveloperLogWriter(
            [this](const QString& label, const QString& text) { devLog.append(label + u'|' + text); });
    }
    // The collecting writer refers to this object. The destructor body runs before the members are
    // destroyed, so that writer is replaced while devLog still exists.
    ~ReadTextTest() override { ZetDeveloperLogWriter(std::move(m_previous)); }

    // The file must be refused with the message, after the reader found the
    // encoding code and logged the message under its own label.
    void ExpectRefused(const char* name, const QString& path, const QString& expected, int expectedCode)
    {
        int code = -1;
        devLog.clear();
        try {
            (void)ReadTextFileInBuffer(path, code);
            // This failure does not end the function, so the code and the log are still checked.
            ADD_FAILURE() << name << ": no exception";
        } catch (const StwError& error) {
            EXPECT_EQ(error.Message(), expected) << name;
        }
        EXPECT_EQ(code, expectedCode) << name;
        // The list is searched for a whole entry, so both label and message have to match exactly.
        EXPECT_TRUE(devLog.contains(QStringLiteral("ReadTextFileInBuffer|") + expected)) << name;
    }

    // The text read, or a null text for nothing read.
    QString Read(const QString& path, int& code)
    {
        const std::optional<QString> text = ReadTextFileInBuffer(path, code);
        if (!text) return QString();
        EXPECT_FALSE(text->isEmpty()); // an empty file reads as nothing
        return *text;
    }

    TempDir dir;
    QStringList devLog;

private:
    DeveloperLogWriter m_previous;
};

struct ReadCase
{
    const char* name;
    QByteArray bytes;
    QString text;
    int code;
};

TEST_F(ReadTextTest, EveryEncodingReadsToTheSameUtf16)
{
    // The leading mark is dropped, but U+FEFF further on becomes U+2060. Files holding only a mark
    // read as ANSI, so the mark's bytes turn into letters, EF BB BF giving three of them. The ANSI
    // byte 80 is the euro sign, as in Windows-1252. One literal is split before its b because the
    // \xBF escape would otherwise take in that hex digit.
    const ReadCase cases[] = {
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + "Caf\xC3\xA9 \xF0\x9F\x98\x80", u"Caf\u00E9 \U0001F600"_qs,
         EncodingUtf8Bom},
        {"utf8", "Caf\xC3\xA9\r\n", u"Caf\u00E9\r\n"_qs, EncodingUtf8},
        {"ansi", "\x80 caf\xE9", u"\u20AC caf\u00E9"_qs, EncodingAnsi},
        {"bom-only", HexBytes("EF BB BF"), u"\u00EF\u00BB\u00BF"_qs, EncodingAnsi},
        {"fffe-only", HexBytes("FF FE"), u"\u00FF\u00FE"_qs, EncodingAnsi},
        {"utf16le", HexBytes("FF FE 41 00"), u"A"_qs, EncodingUtf16LE},
        {"utf16be", HexBytes("FE FF 00 41 20 AC D8 3D DE 00"), u"A\u20AC\U0001F600"_qs, EncodingUtf16BE},
        {"inner-mark-utf8",
         "a\xEF\xBB\xBF"
         "b",
         u"a\u2060b"_qs, EncodingUtf8},
        {"inner-mark-utf16", HexBytes("FF FE 61 00 FF FE 62 00"), u"a\u2060b"_qs, EncodingUtf16LE},
    };
    for (const ReadCase& c : cases) {
        int code = -1;
        const QString text = Read(dir.Write(QString::fromUtf8(c.name), c.bytes), code);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(text.size(), c.text.size()) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    // A read that succeeds leaves no entry in the log.
    EXPECT_TRUE(devLog.isEmpty());
}

TEST_F(ReadTextTest, NothingToReadGivesNoBuffer)
{
    // The value 77 is no encoding code. It must survive when the file cannot be opened, which
    // shows that the reader sets the code only after it has got hold of the file.
    int code = 77;
    EXPECT_FALSE(ReadTextFileInBuffer(dir.FilePath(QStringLiteral("missing")), code).has_value());
    EXPECT_EQ(code, 77);

    const QString held = dir.Write(QStringLiteral("held"), "text");
    {
        // The braces limit how long the writer holds the file, so that it is free again for the
        // reads that follow.
        StwFileStream writer(held, StwOpenMode::Write);
        EXPECT_FALSE(ReadTextFileInBuffer(held, code).has_value());
        EXPECT_EQ(code, 77);
    }
    // A directory is answered like a missing file: no buffer, no exception, code untouched.
    EXPECT_FALSE(ReadTextFileInBuffer(dir.Path(), code).has_value());
    EXPECT_EQ(code, 77);
    // Only a writer keeps a file from being read: another reader holding it open does not.
    {
        StwFileStream reader(held, StwOpenMode::Read);
        EXPECT_TRUE(Read(held, code) == u"text"_qs);
    }

    // An empty file does open, so the code is set to ANSI although there is no text to return.
    EXPECT_FALSE(ReadTextFileInBuffer(dir.Write(QStringLiteral("empty"), QByteArray()), code).has_value());
    EXPECT_EQ(code, EncodingAnsi);
    EXPECT_TRUE(Read(dir.Write(QStringLiteral("markonly"), HexBytes("EF BB BF 0A")), code) == u"\n"_qs);
}

TEST_F(ReadTextTest, UnreadableContentThrowsItsMessage)
{
    struct ErrorCase
    {
        const char* name;
        QByteArray bytes;
        const char* message; // the path follows where it ends in a blank
        int code;
    };
    // UTF-32 is turned down on its mark alone. The two cases with error 1113 are taken for UTF-8,
    // one by its content and one by its mark, and fail only in the conversion. In each case the
    // code must already be set when the exception leaves the reader.
    const ErrorCase cases[] = {
        {"utf32le", HexBytes("FF FE 00 00 41 00 00 00"), "Stirwen kan geen UTF32-bestanden lezen",
         EncodingUtf32LE},
        // A UTF-16 file whose first character is U+0000 looks like UTF-32.
        {"utf16-nul", HexBytes("FF FE 00 00 41 00"), "Stirwen kan geen UTF32-bestanden lezen",
         EncodingUtf32LE},
        {"utf32be", HexBytes("00 00 FE FF 00 00 00 41"), "Stirwen kan geen UTF32-bestanden lezen",
         EncodingUtf32BE},
        {"cut", "abcd\xE2\x82", "Fout 1113 tijdens inlezen bestand ", EncodingUtf8},
        {"bad-after-bom",
         "\xEF\xBB\xBF"
         "a\xFF",
         "Fout 1113 tijdens inlezen bestand ", EncodingUtf8Bom},
    };
    for (const ErrorCase& c : cases) {
        const QString path = dir.Write(QString::fromUtf8(c.name), c.bytes);
        QString expected = QString::fromUtf8(c.message);
        if (expected.endsWith(u' ')) expected += path;
        int code = -1;
        devLog.clear();
        try {
            (void)ReadTextFileInBuffer(path, code);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const StwError& error) {
            EXPECT_EQ(error.Message(), expected) << c.name;
        }
        EXPECT_EQ(code, c.code) << c.name;
        // Entries are compared whole, so this looks for the message logged with an empty label.
        // The entry under the reader's own label is a separate one, checked after the loop.
        EXPECT_TRUE(devLog.contains(u'|' + expected)) << c.name;
    }
    // Conversion failures are also reported under the reader's label.
    EXPECT_TRUE(devLog.contains(QStringLiteral("ReadTextFileInBuffer|Fout 1113 tijdens inlezen bestand ") +
                                dir.FilePath(QStringLiteral("bad-after-bom"))));
}

// A marked UTF-16 file cut inside a character is damaged, in either byte order
// and also inside a surrogate pair; it is refused, not read short.
TEST_F(ReadTextTest, Utf16CutInsideACharacterIsRefused)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"le", HexBytes("FF FE 41 00 AC 20 42"), EncodingUtf16LE},
        {"be", HexBytes("FE FF 00 41 20 AC 00"), EncodingUtf16BE},
        {"le-in-a-pair", HexBytes("FF FE 3D D8 00"), EncodingUtf16LE},
        {"be-in-a-pair", HexBytes("FE FF D8 3D DE"), EncodingUtf16BE},
    };
    for (const auto& c : cases) {
        const QString path = dir.Write(QString::fromUtf8(c.name), c.bytes);
        const QString expected = QStringLiteral("Bestand ") + path +
                                 QStringLiteral(" is afgebroken: het eindigt midden in een UTF-16-teken.");
        // The message is spelled out here so that its wording is tested too, and not just that the
        // reader and Utf16CutShortText agree.
        EXPECT_EQ(Utf16CutShortText(path), expected);
        ExpectRefused(c.name, path, expected, c.code);
    }
}

// A file of two reading blocks: the middle bytes stand so that the block edge
// falls at offset edge of them (after the mark, when there is one).
QByteArray AcrossBlockEdge(const QByteArray& mark, const QByteArray& middle, int edge, const QByteArray& tail = "z\n")
{
    // With edge 1 and the middle C3 A9, the filler is one byte shorter than a block: C3 is the
    // last byte of the first block and A9 the first of the second. The mark is not counted in the
    // block.
    return mark + QByteArray(int(kTextReadBlock) - edge, 'a') + middle + tail;
}

TEST_F(ReadTextTest, CharactersAcrossTheEdgeOfAReadingBlock)
{
    // Every cut of every length of character, the mark made a word joiner included.
    const QByteArray characters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80"};
    for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        for (const QByteArray& c : characters) {
            // Edge 0 puts the character wholly in the second block and edge c.size() wholly in the
            // first; the values between split it. For the three bytes of the euro sign, 1 and 2
            // are the real cuts.
            for (int edge = 0; edge <= c.size(); ++edge) {
                const QByteArray body = AcrossBlockEdge(mark, c, edge);
                int code = -1;
                const QString text = Read(dir.Write(QStringLiteral("edge"), body), code);
                // The expected text is converted in one piece, without blocks. The mark is cut off
                // first, so the only U+FEFF left is the one under test, and that becomes U+2060.
                QString expected = QString::fromUtf8(body.mid(mark.size()));
                expected.replace(QChar(0xFEFF), QChar(0x2060));
                EXPECT_EQ(code, mark.isEmpty() ? EncodingUtf8 : EncodingUtf8Bom) << c.toHex().data() << " " << edge;
                EXPECT_TRUE(text == expected) << c.toHex().data() << " " << edge;
            }
        }
    }
    EXPECT_TRUE(devLog.isEmpty());
}

TEST_F(ReadTextTest, BytesThatAreNoUtf8AtABlockEdgeReadAsAnsi)
{
    struct EdgeCase
    {
        const char* name;
        QByteArray before; // in the first block, ahead of the edge bytes
        QByteArray middle;
        int edge;
    };
    // A lead byte at the end of a block may be half of a good character, so the decision has to
    // wait for the next block. With E2 last in the first block and x first in the second, the file
    // proves not to be UTF-8 and must be read as ANSI from start to end.
    const EdgeCase cases[] = {
        {"invalid-last-in-block", "", "\xFF", 1},
        {"invalid-first-in-block", "", "\xFF", 0},
        {"lead-then-ascii-over-edge", "", "\xE2x", 1},
        {"lead-then-lead-over-edge", "", "\xC3\xC3", 1},
        {"three-of-four-then-ascii", "", "\xF0\x9F\x98x", 1},
        // Valid UTF-8 in the first block: the text from its first byte above 0x7F is read again.
        {"valid-then-invalid", "caf\xC3\xA9 \xE2\x82\xAC ", "\x80\xE9", 0},
        {"valid-over-edge-then-invalid", "\xC3\xA9", "\xE2\x82\xAC\xFF", 2},
    };
    for (const EdgeCase& c : cases) {
        const QByteArray body = c.before + AcrossBlockEdge(QByteArray(), c.middle, c.edge);
        int code = -1;
        const QString text = Read(dir.Write(QString::fromUtf8(c.name), body), code);
        EXPECT_EQ(code, EncodingAnsi) << c.name;
        // The whole body is converted as Windows-1252 for comparison, so bytes that passed as
        // UTF-8 earlier must come out as ANSI too: C3 A9 becomes two characters, not one.
        EXPECT_TRUE(text == CodePageToUnicode(body, CodePage::Windows1252)) << c.name;
    }
    EXPECT_TRUE(devLog.isEmpty());
}

TEST_F(ReadTextTest, ACharacterCutShortAfterSeveralBlocksIsAnError)
{
    struct CutCase
    {
        const char* name;
        QByteArray bytes;
        int code;
    };
    // A character cut off at the end holds no invalid byte, so the file stays UTF-8 and the read
    // fails instead of falling back to ANSI. A mark settles the encoding beforehand, so there even
    // an invalid FF is an error.
    const CutCase cases[] = {
        {"cut-at-end", AcrossBlockEdge(QByteArray(), "\xC3\xA9", 1) + QByteArray(int(kTextReadBlock), 'b') + "ok\xF0\x9F\x98", EncodingUtf8},
        {"cut-over-last-edge", QByteArray(int(kTextReadBlock) - 1, 'a') + "\xE2\x82", EncodingUtf8},
        {"marked-invalid-in-second-block", AcrossBlockEdge("\xEF\xBB\xBF", "\xC3\xA9", 1, "\xFF"), EncodingUtf8Bom},
        {"marked-cut-at-end", AcrossBlockEdge("\xEF\xBB\xBF", "", 0) + "\xE2", EncodingUtf8Bom},
    };
    for (const CutCase& c : cases) {
        const QString path = dir.Write(QString::fromUtf8(c.name), c.bytes);
        ExpectRefused(c.name, path, QStringLiteral("Fout 1113 tijdens inlezen bestand ") + path, c.code);
    }
}

TEST_F(ReadTextTest, EightBitCodePagesOfTheConverter)
{
    const QString path = dir.Write(QStringLiteral("pc"), HexBytes("41 82 DB"));
    struct PageCase
    {
        std::uint32_t page;
        QString text;
    };
    // The same bytes 82 and DB stand for different characters in each family of pages, which shows
    // that the page argument is really used. CP_ACP has to give the same text as page 1252.
    const PageCase cases[] = {{CP_ACP, u"A\u201A\u00DB"_qs},
                              {1252, u"A\u201A\u00DB"_qs},
                              {437, u"A\u00E9\u2588"_qs},
                              {850, u"A\u00E9\u2588"_qs},
                              {10000, u"A\u00C7\u20AC"_qs}};
    for (const PageCase& c : cases) {
        // Conversion starts at the stream's position and reads on to the end, so every page gets a
        // newly opened stream.
        StwFileStream stream(path, StwOpenMode::Read);
        EXPECT_EQ(AnsiToWideBuffer(path, stream, c.page), c.text) << c.page;
    }
    StwFileStream stream(path, StwOpenMode::Read);
    EXPECT_THROW(AnsiToWideBuffer(path, stream, 12345), StwError);
    // Seeking to an absolute position makes the outcome independent of how far the failed call
    // above had read.
    stream.Seek(1);
    EXPECT_EQ(AnsiToWideBuffer(path, stream, CP_ACP), u"\u201A\u00DB"_qs); // the rest from the position
    stream.Seek(0, StwSeekOrigin::End);
    EXPECT_TRUE(AnsiToWideBuffer(path, stream, CP_ACP).isEmpty());
}

// Members are destroyed in reverse order, so file closes whatever it still has open before dir
// goes.
class FileWriterTest : public ::testing::Test
{
protected:
    TempDir dir;
    File file;
};

TEST_F(FileWriterTest, RefusalsFollowTheState)
{
    // Without a name Open refuses, and with nothing open Write refuses and Close answers 0.
    // SetName answers 1 because it is allowed while the file is closed.
    EXPECT_FALSE(file.Open("wb")); // no name yet
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.SetName(dir.FilePath(QStringLiteral("missing.txt"))), 1);
    EXPECT_EQ(file.GetState(), File::StateClosed);
    // Both modes need an existing file, and a refused open must not create one.
    EXPECT_FALSE(file.Open("r"));
    EXPECT_FALSE(file.Open("r+b"));
    EXPECT_FALSE(dir.Exists(QStringLiteral("missing.txt")));
    EXPECT_FALSE(file.Open("qb"));
    // An empty name is accepted by SetName, but it takes the earlier name away, so the next Open
    // is refused.
    EXPECT_EQ(file.SetName(QString()), 1);
    EXPECT_FALSE(file.Open("wb"));
}

TEST_F(FileWriterTest, WritesBlocksAndReplacesAReadOnlyFile)
{
    const QString path = dir.Write(QStringLiteral("out.ged"), "old contents");
    // Opening with "wb" has to get past the read-only attribute. Afterwards the attribute is gone,
    // and the archive attribute is set.
    ASSERT_TRUE(WriteFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(file.SetName(path), 1);
    ASSERT_TRUE(file.Open("wb"));
    // The name cannot change while the file is open: SetName answers 0 and the old name stays.
    EXPECT_EQ(file.SetName(dir.FilePath(QStringLiteral("other"))), 0);
    EXPECT_EQ(file.Name(), path);
    EXPECT_TRUE(file.Write("0 HEAD\r\n", 8));
    // A block of length 0 is refused, but the file remains usable, as the next write shows.
    EXPECT_FALSE(file.Write("x", 0));
    EXPECT_TRUE(file.Write("0 TRLR\r\n", 8));
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadFileBytes(path), QByteArray("0 HEAD\r\n0 TRLR\r\n"));
    EXPECT_TRUE(ReadFileAttributes(path) & FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_FALSE(ReadFileAttributes(path) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(FileWriterTest, AppendAndReadModes)
{
    const QString path = dir.Write(QStringLiteral("log.txt"), "one\n");
    ASSERT_EQ(file.SetName(path), 1);
    ASSERT_TRUE(file.Open("ab"));
    EXPECT_TRUE(file.Write("two\n", 4));
    file.Close();
    EXPECT_EQ(ReadFileBytes(path), QByteArray("one\ntwo\n"));
    ASSERT_TRUE(file.Open("rb"));
    EXPECT_FALSE(file.Write("x", 1));
    file.Close();
    // Here the attribute is not lifted as it is for "wb".
    ASSERT_TRUE(WriteFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    // An update open of a read-only file fails and leaves it whole.
    EXPECT_FALSE(file.Open("r+b"));
    EXPECT_EQ(ReadFileBytes(path), QByteArray("one\ntwo\n"));
}

TEST_F(FileWriterTest, DestructorClosesAnOpenFile)
{
    const QString path = dir.FilePath(QStringLiteral("x.htm"));
    {
        File scoped;
        scoped.SetName(path);
        ASSERT_TRUE(scoped.Open("wb"));
        ASSERT_TRUE(scoped.Write("<html>", 6));
    }
    StwFileStream exclusive(path, StwOpenMode::Write); // would throw while still held
    // A stream in Write mode keeps the existing contents and can read them, so the same stream
    // that proves the file is free also checks what was written.
    EXPECT_EQ(exclusive.ReadAll(), QByteArray("<html>"));
}

} // namespace
