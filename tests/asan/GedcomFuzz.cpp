// Thousands of damaged and foreign GEDCOM files read by the import's reading step
// and character-set check under the address and undefined-behaviour sanitizers:
// whatever the bytes, the reader stays inside its buffer, the ANSEL conversion
// only shortens the text, and every refusal is one of the program's messages.

#include "FuzzTools.h"
#include "base/libMemory.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomWriter.h"
#include "platform/StwError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const char* const kCharLines[] = {"1 CHAR ANSEL", "1 CHAR UTF-8", "1 CHAR UNICODE", "1 CHAR ANSI",
                                  "1 CHAR ASCII", "1 CHAR UTF-16LE", "1 CHAR IBMPC", "1 CHAR ",
                                  "1 CHAR",       "1 char ANSEL",   ""};

QByteArray RandomBytes(std::mt19937& rng, int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        switch (rng() % 6) {
        case 0: // ANSEL marks and letters
            bytes.append(static_cast<char>(0xE0 + rng() % 0x20));
            break;
        case 1:
            bytes.append(static_cast<char>(0xA0 + rng() % 0x30));
            break;
        case 2:
            bytes.append(rng() % 2 ? "\r\n" : "@@");
            break;
        case 3:
            bytes.append(static_cast<char>(rng()));
            break;
        default:
            bytes.append(static_cast<char>('A' + rng() % 26));
            break;
        }
    }
    return bytes;
}

QByteArray RandomFile(std::mt19937& rng)
{
    static const QByteArray marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xFF\xFE\x00\x00", "0\x00",
                                       QByteArray("\x00" "0", 2)};
    QByteArray bytes = marks[rng() % std::size(marks)];
    bytes += "0 HEAD\r\n";
    bytes += RandomBytes(rng, int(rng() % 40));
    bytes += kCharLines[rng() % std::size(kCharLines)];
    bytes += RandomBytes(rng, int(rng() % 400));
    if (rng() % 4 == 0) bytes.truncate(qsizetype(rng() % (bytes.size() + 1)));
    if (rng() % 8 == 0) bytes.append(RandomBytes(rng, 1)); // an odd byte
    return bytes;
}

TEST(GedcomFuzz, DamagedFilesAreReadCheckedAndConvertedSafely)
{
    const std::uint32_t seed = FuzzSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    TempDir dir;
    const QString path = dir.FilePath(QStringLiteral("f.ged"));
    for (int round = 0; round < 2000; ++round) {
        WriteFileBytes(path, RandomFile(rng));
        int encoding = -1;
        std::optional<QString> read;
        try {
            read = ReadGedcomFile(path, encoding);
        } catch (const StwError& error) {
            ASSERT_FALSE(error.Message().isEmpty());
            continue;
        }
        char16_t* text = read ? reinterpret_cast<char16_t*>(read->data()) : nullptr;
        const std::int64_t length = read ? read->size() : 0;
        Gedcom gedcom;
        gedcom.text = text;
        gedcom.length = length;
        gedcom.encoding = encoding;
        try {
            gedcom.CheckCharacterSet();
            ASSERT_LE(gedcom.length, length) << "round " << round;
            ASSERT_GE(gedcom.length, 0);
            if (gedcom.length < length) {
                ASSERT_EQ(text[gedcom.length], 0);
            }
            ASSERT_EQ(text ? text[length] : 0, 0);
            // The values of the file's lines as date phrases.
            std::uint32_t d1 = 0, d2 = 0;
            const QStringView all(gedcom.text, qsizetype(gedcom.length));
            for (qsizetype at = 0; at < all.size(); at += 1 + qsizetype(rng() % 30))
                Gedcom::ParseDateRange(all.mid(at, qsizetype(rng() % 60)), d1, d2);
        } catch (const StwError& error) {
            ASSERT_FALSE(error.Message().isEmpty());
        }
    }
}

TEST(GedcomFuzz, RandomDatePhrases)
{
    const std::uint32_t seed = FuzzSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const char16_t* words[] = {u"FROM", u"TO", u"BET", u"AND",    u"ABT", u"@#DJULIAN@",
                               u"@#D",  u"@",  u"BC",  u"B.C.",   u"MAR", u"12",
                               u"1850", u"  ", u"-",   u"/",      u"±",   u"99999999999999",
                               u"INT",  u"(",  u")",   u"(CIRCA)"};
    for (int round = 0; round < 100000; ++round) {
        QString text;
        const int n = int(rng() % 8);
        for (int i = 0; i < n; ++i) {
            text += QString::fromUtf16(words[rng() % std::size(words)]);
            if (rng() % 2) text += QChar(u' ');
            if (rng() % 10 == 0) text += QChar(static_cast<char16_t>(rng()));
        }
        std::uint32_t d1 = 0, d2 = 0;
        Gedcom::ParseDateRange(text, d1, d2);
        for (const std::uint32_t d : {d1, d2}) {
            if (d == 0) continue;
            ASSERT_LE((d >> 1) & 0x7FFF, 16381u) << text.toStdString();
            ASSERT_LE((d >> 16) & 0xF, 14u) << text.toStdString();
            ASSERT_LE((d >> 20) & 0x3F, 32u) << text.toStdString();
        }
    }
}

// Random text, heavy in combining marks, surrogate halves, blanks and line
// breaks, written in every set: the writer takes a letter's bytes back when
// marks follow it, and must stay inside its buffer.
TEST(GedcomFuzz, RandomTextWithMarksIsWrittenInEverySet)
{
    const std::uint32_t seed = FuzzSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const char16_t units[] = {u'a',   u' ',   u'\r',  u'\n',  u'@',   0x00E9, 0x0301, 0x0323, 0x0360,
                              0xFE20, 0xFE21, 0x01A1, 0x0416, 0xD83D, 0xDE00, 0x20AC, 0x1EDD, 0x00D8};
    for (int round = 0; round < 600; ++round) {
        QString text;
        const int n = int(rng() % (round % 100 == 0 ? 20000 : 600)); // some across the encoder's chunks
        for (int i = 0; i < n; ++i)
            text += QChar(rng() % 16 ? units[rng() % std::size(units)] : char16_t(rng()));
        for (int set = GedcomAscii; set <= GedcomUtf16LE; ++set) {
            qsizetype written = 0;
            {
                GedcomWriter writer(set, [&written](const char*, qsizetype size) {
                    written += size;
                    return true;
                });
                writer.Codeer(text);
                writer.SchrijfRegel(1, QStringLiteral("1 NOTE ") + text, true);
            }
            // The text twice: at most five bytes a unit, and in the line a
            // continuation prefix and line end for every break (UTF-16: 18 bytes).
            ASSERT_LE(written, 24 * (text.size() + 8)) << "set " << set;
        }
    }
}

} // namespace
