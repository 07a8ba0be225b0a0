// Text written in each character set and read back by the import's first steps:
// every character comes back as itself or as "?" (ANSI, ANSEL), as its plain
// letters or "?" (ASCII), never as another character; UTF-8 and UTF-16 give
// everything back.

#include "GedcomTestSupport.h"

#include "platform/CodePage.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// The plain letters of the ASCII set, as the export's table gives them.
QHash<char32_t, QString> AsciiLetters()
{
    QHash<char32_t, QString> map;
    const struct
    {
        QString letters;
        const char* text;
    } rows[] = {
        {"€", "e"}, {"Œ", "OE"}, {"œ", "oe"}, {"Æ", "AE"}, {"æ", "ae"}, {"ß", "sz"}, {"ŸÝ", "Y"}, {"ýÿ", "y"},
        {"¡", "i"}, {"£", "L"}, {"©", "c"}, {"®", "r"}, {"°", "o"}, {"±¿", " "}, {"ÀÁÂÃÄÅ", "A"},
        {"àáâãäå", "a"}, {"Ç", "C"}, {"ç", "c"}, {"ÈÉÊË", "E"}, {"èéêë", "e"}, {"ÌÍÎÏ", "I"}, {"ìíîï", "i"},
        {"Ð", "D"}, {"ð", "d"}, {"Ñ", "N"}, {"ñ", "n"}, {"ÒÓÔÕÖ", "O"}, {"òóôõö", "o"}, {"Øø", "0"},
        {"ÙÚÛÜ", "U"}, {"ùúûü", "u"}, {"Þ", "P"}, {"þ", "p"},
    };
    for (const auto& row : rows)
        for (const QChar c : row.letters)
            map.insert(c.unicode(), QString::fromLatin1(row.text));
    return map;
}

QString RandomText(std::mt19937& rng, int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        char32_t c;
        switch (rng() % 8) {
        case 0:
            c = 0x20 + rng() % 0x5F;
            break;
        case 1:
            c = 0xA0 + rng() % 0x60; // Latin-1
            break;
        case 2:
            c = 0x100 + rng() % 0x180; // Latin Extended
            break;
        case 3:
            c = 0x300 + rng() % 0x70; // combining marks
            break;
        case 4:
            c = 0x10000 + rng() % 0xF0000; // a surrogate pair
            break;
        case 5:
            c = 0x2000 + rng() % 0x100;
            break;
        default:
            c = 0x20 + rng() % 0xFFE0;
            break;
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFEFF) continue; // a mark inside reads as U+2060
        text += QString::fromUcs4(&c, 1);
    }
    return text;
}

// Every Windows-1252 character but the line breaks.
QString Windows1252Characters()
{
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes.append(static_cast<char>(b));
    return CodePageToUnicode(bytes, CodePage::Windows1252);
}

class RoundTripTest : public ::testing::Test
{
protected:
    TempDir dir;

    // The samples written as notes of a file in the set, read back through the
    // reading step and the check; the values of the notes as read.
    QStringList WriteAndRead(int set, const QStringList& samples)
    {
        WriterOutput out;
        {
            GedcomWriter writer(set, out.Sink());
            writer.SchrijfBOM(set);
            writer.SchrijfRegel(0, "0 HEAD");
            writer.SchrijfRegel(1, QStringLiteral("1 CHAR ") + GedcomWriter::CharacterSetWord(set));
            // A note that makes an 8-bit file no valid UTF-8.
            writer.SchrijfRegel(1, QStringLiteral("1 NOTE é"));
            for (const QString& sample : samples)
                writer.SchrijfRegel(1, QStringLiteral("1 NOTE ") + sample, true);
            writer.SchrijfRegel(0, "0 TRLR");
        }
        const ImportResult result = ImportBytes(dir, out.bytes);
        EXPECT_EQ(result.error, QString()) << "set " << set;
        QStringList values;
        // Notes are short enough to stay on one line each in these tests.
        const QStringList lines = result.text.split(QStringLiteral("\r\n"));
        for (qsizetype i = 3; i < lines.size() - 2; ++i) {
            QString value = lines[i].mid(7);
            value.replace(QStringLiteral("@@"), QStringLiteral("@"));
            values.append(value);
        }
        return values;
    }
};

// Walks the original by characters and the read text along with it.
void ExpectCharacterOrSubstitute(const QString& original, const QString& read, int set,
                                 const QHash<char32_t, QString>& ascii)
{
    qsizetype j = 0;
    for (const char32_t c : original.toUcs4()) {
        const QString self = QString::fromUcs4(&c, 1);
        QString allowed = self;
        if (set == GedcomAscii && c >= 0x80) allowed = ascii.value(c, QStringLiteral("?"));
        if (QStringView(read).mid(j).startsWith(allowed)) {
            j += allowed.size();
        } else if (j < read.size() && read[j] == u'?') {
            ++j;
        } else {
            ADD_FAILURE() << "set " << set << ": U+" << std::hex << std::uint32_t(c) << " came back as "
                          << QStringView(read).mid(j, 3).toString().toStdString();
            return;
        }
    }
    EXPECT_EQ(j, read.size()) << "set " << set << ": more came back than was written";
}

TEST_F(RoundTripTest, EveryCharacterComesBackOrAsSubstitute)
{
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const QHash<char32_t, QString> ascii = AsciiLetters();

    QStringList samples;
    const QString all = Windows1252Characters();
    for (qsizetype at = 0; at < all.size(); at += 60)
        samples.append(all.mid(at, 60));
    for (int i = 0; i < 400; ++i)
        samples.append(RandomText(rng, 1 + static_cast<int>(rng() % 50)));

    for (int set = GedcomAscii; set <= GedcomUtf16LE; ++set) {
        const QStringList values = WriteAndRead(set, samples);
        ASSERT_EQ(values.size(), samples.size()) << "set " << set;
        for (qsizetype i = 0; i < samples.size(); ++i) {
            if (set >= GedcomUtf8Bom) {
                EXPECT_EQ(values[i], samples[i]) << "set " << set;
            } else {
                ExpectCharacterOrSubstitute(samples[i], values[i], set, ascii);
            }
        }
        // The sets that hold a character write it, not a substitute.
        if (set == GedcomAnsi) {
            EXPECT_EQ(values.mid(0, 5).join(QString()), all);
        }
    }
}

TEST_F(RoundTripTest, AnselKeepsItsOwnLettersAndComposedLetters)
{
    const QString text = QStringLiteral("ŁłĐđØøÞþÆæŒœıßơưéèêëñçåńšžčřőűǘǾ€£©®°±¿¡");
    const QStringList values = WriteAndRead(GedcomAnsel, {text});
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0], text);
}

} // namespace
