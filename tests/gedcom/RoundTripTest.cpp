// Text written in each character set and read back by the import's first steps:
// every character comes back as itself or as "?" (ANSI, ANSEL), as its plain
// letters or "?" (ASCII), never as another character; UTF-8 and UTF-16 give
// everything back.

#include "GedcomTestSupport.h"

#include "gedcom/Ansel.h"
#include "platform/CodePage.h"

#include <QHash>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// The characters of ANSEL's bytes first to last, by the table given.
QString AnselTable(int first, int last, char16_t (*character)(std::uint8_t))
{
    QString characters;
    for (int b = first; b <= last; ++b)
        if (const char16_t c = character(std::uint8_t(b))) characters.append(QChar(c));
    return characters;
}

// The characters of ANSEL's mark bytes.
QString AnselMarks()
{
    return AnselTable(0xE0, 0xFE, &AnselMark);
}

// A character with the combining marks after it. Marks with nothing to sit on
// (at the start, after a blank or a control, after a surrogate pair or a
// noncharacter) stand alone, and so do marks beyond U+FFFF (the writer takes
// them as characters).
struct Cluster
{
    QString base;
    QString marks;
};

QList<Cluster> Clusters(const QString& text)
{
    QList<Cluster> clusters;
    for (const char32_t c : text.toUcs4()) {
        const QString self = QString::fromUcs4(&c, 1);
        const QString base = clusters.isEmpty() ? QString() : clusters.last().base;
        const bool carries = base.size() == 1 && base[0] > u' ' && base[0].unicode() < 0xFFFE &&
                             !QChar::isMark(base[0].unicode());
        if (QChar::isMark(c) && c < 0x10000 && carries)
            clusters.last().marks += self;
        else
            clusters.append({self, {}});
    }
    return clusters;
}

// ANSEL's own letters.
QString AnselLetters()
{
    return AnselTable(0xA1, 0xC8, &AnselCharacter);
}

// The letter ANSEL writes a character on: taken apart one step at a time down
// to a letter without marks or one of ANSEL's own ("ờ" is on "ơ", "ǘ" on "u").
QChar AnselRoot(QChar c)
{
    static const QString own = AnselLetters();
    while (!own.contains(c) && c.decompositionTag() == QChar::Canonical && c.decomposition().size() == 2)
        c = c.decomposition()[0];
    return c;
}

// What a letter with marks comes back as in ANSEL: composed with the marks
// ANSEL has (and with a mark that makes one of ANSEL's own letters of a plain
// root letter, as the horn makes "ơ" of "o"), one "?" for each other mark; or
// all "?" when ANSEL lacks the letter.
QStringList AnselForms(const Cluster& c, const QString& anselMarks)
{
    static const QString own = AnselLetters();
    QString held = c.base;
    qsizetype missing = 0;
    QChar root = c.base.size() == 1 ? AnselRoot(c.base[0]) : QChar();
    for (const QChar m : c.marks) {
        const QString made = (QString(root) + m).normalized(QString::NormalizationForm_C);
        if (anselMarks.contains(m)) {
            held += m;
        } else if (root.unicode() && root.unicode() < 0x80 && made.size() == 1 && own.contains(made[0])) {
            held += m;
            root = made[0];
        } else {
            ++missing;
        }
    }
    return {held.normalized(QString::NormalizationForm_C) + QString(missing, u'?'),
            QString(1 + c.marks.size(), u'?')};
}

// Walks the original by characters with their marks, and the read text along
// with it: a character comes back as itself, as "?" or, in ASCII, as its plain
// letters. A letter with marks comes back composed (ANSEL with the marks it
// has, ANSI with those the code page composes, each character of that itself
// or "?"), and in ASCII as its plain letter without the marks.
void ExpectCharacterOrSubstitute(const QString& original, const QString& read, int set,
                                 const QHash<char32_t, QString>& ascii)
{
    static const QString anselMarks = AnselMarks();
    qsizetype j = 0;
    const auto one = [&](char32_t c) {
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
            return false;
        }
        return true;
    };
    for (const Cluster& c : Clusters(original)) {
        if (c.marks.isEmpty() || set == GedcomAscii) {
            if (!one(c.base.toUcs4().value(0))) return;
        } else if (set == GedcomAnsi) {
            for (const char32_t u : (c.base + c.marks).normalized(QString::NormalizationForm_C).toUcs4())
                if (!one(u)) return;
        } else {
            const QStringList forms = AnselForms(c, anselMarks);
            const auto form = std::find_if(forms.begin(), forms.end(), [&](const QString& f) {
                return QStringView(read).mid(j).startsWith(f);
            });
            if (form == forms.end()) {
                ADD_FAILURE() << "set " << set << ": " << (c.base + c.marks).toStdString() << " came back as "
                              << QStringView(read).mid(j, 4).toString().toStdString();
                return;
            }
            j += form->size();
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
                SCOPED_TRACE(QString::number(i).toStdString() + ": " + samples[i].toStdString());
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

// The bytes ANSEL reads as a letter that it writes back as the same byte:
// printable ASCII and the set's own letters (not CD to CF, which read as "e",
// "o" and "ß").
std::vector<std::uint8_t> AnselBaseBytes()
{
    std::vector<std::uint8_t> bases;
    for (int b = 0x21; b < 0x7F; ++b)
        bases.push_back(std::uint8_t(b));
    for (int b = 0xA1; b <= 0xC8; ++b)
        if (AnselCharacter(std::uint8_t(b))) bases.push_back(std::uint8_t(b));
    return bases;
}

std::vector<std::uint8_t> AnselMarkBytes()
{
    std::vector<std::uint8_t> marks;
    for (int b = 0xE0; b <= 0xFE; ++b)
        if (AnselMark(std::uint8_t(b))) marks.push_back(std::uint8_t(b));
    return marks;
}

// Marks then base as ANSEL writes them: the marks in Unicode's canonical order
// (by combining class, the order kept among equal classes), which the reader's
// composition puts them in.
QByteArray CanonicalOrder(std::vector<std::uint8_t> marks, std::uint8_t base)
{
    std::stable_sort(marks.begin(), marks.end(), [](std::uint8_t a, std::uint8_t b) {
        return QChar::combiningClass(char32_t(AnselMark(a))) < QChar::combiningClass(char32_t(AnselMark(b)));
    });
    QByteArray bytes;
    for (const std::uint8_t m : marks)
        bytes.append(char(m));
    bytes.append(char(base));
    return bytes;
}

// Every base with every mark and every pair of marks, and bases with three marks
// drawn at random: read as the import reads ANSEL, then written back.
TEST_F(RoundTripTest, AnselLettersWithMarksComeBackByteForByte)
{
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const std::vector<std::uint8_t> bases = AnselBaseBytes();
    const std::vector<std::uint8_t> marks = AnselMarkBytes();
    ASSERT_EQ(marks.size(), 29u);

    std::vector<std::vector<std::uint8_t>> markRuns;
    for (const std::uint8_t a : marks) {
        markRuns.push_back({a});
        for (const std::uint8_t b : marks)
            markRuns.push_back({a, b});
    }
    for (int i = 0; i < 20000; ++i)
        markRuns.push_back(
            {marks[rng() % marks.size()], marks[rng() % marks.size()], marks[rng() % marks.size()]});

    struct Sample
    {
        QByteArray bytes;
        QByteArray expected;
    };
    std::vector<Sample> samples;
    QByteArray file = "0 HEAD\r\n1 CHAR ANSEL\r\n";
    for (const auto& run : markRuns) {
        // Every base with the one and two marks, a random base with three.
        const bool all = run.size() < 3;
        for (size_t k = 0; k < (all ? bases.size() : 1); ++k) {
            const std::uint8_t base = all ? bases[k] : bases[rng() % bases.size()];
            Sample sample;
            for (const std::uint8_t m : run)
                sample.bytes.append(char(m));
            sample.bytes.append(char(base));
            sample.expected = CanonicalOrder(run, base);
            file += "1 NOTE " + sample.bytes + "\r\n";
            samples.push_back(std::move(sample));
        }
    }
    file += "0 TRLR\r\n";

    const ImportResult result = ImportBytes(dir, file);
    ASSERT_EQ(result.error, QString());
    const QStringList lines = result.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), qsizetype(samples.size()) + 4);
    int failures = 0;
    for (size_t i = 0; i < samples.size() && failures < 20; ++i) {
        const QString value = lines[qsizetype(i) + 2].mid(7);
        WriterOutput out;
        {
            GedcomWriter writer(GedcomAnsel, out.Sink());
            writer.Codeer(value);
        }
        if (out.bytes != samples[i].expected) {
            ++failures;
            ADD_FAILURE() << samples[i].bytes.toHex(' ').toStdString() << " came back as "
                          << out.bytes.toHex(' ').toStdString() << ", not "
                          << samples[i].expected.toHex(' ').toStdString();
        }
    }
}

// Random text of letters with zero to three marks, written in ANSEL and read
// back: a letter ANSEL holds comes back composed (NFC) with the marks ANSEL has,
// with one "?" for each other mark; a letter ANSEL lacks, and its marks, as "?".
TEST_F(RoundTripTest, AnselTextWithMarksComesBackComposed)
{
    const std::uint32_t seed = TestSeed();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const QString held = QStringLiteral("aeiouqstzAEIOUQSZ019ŁłØøÆæŒœıơưĐđÞþðéèüñçåǘǾờợẹŠž©£°");
    const QStringList lacking = {QStringLiteral("Ж"), QStringLiteral("ȿ"), QStringLiteral("\U0001F600"),
                                 QStringLiteral("ʒ")};
    const QString byteMarks = AnselMarks();
    const QString otherMarks = QStringLiteral("\u0360\u0334\u0316\u20D7\u0483");

    QStringList samples, expected;
    for (int s = 0; s < 400; ++s) {
        QStringList clusters, forms;
        const int count = 1 + int(rng() % 8);
        for (int k = 0; k < count; ++k) {
            const bool holds = rng() % 6 != 0;
            Cluster c{holds ? QString(held[rng() % held.size()]) : lacking[rng() % lacking.size()], {}};
            const int markCount = int(rng() % 4);
            for (int m = 0; m < markCount; ++m)
                c.marks +=
                    rng() % 5 ? byteMarks[rng() % byteMarks.size()] : otherMarks[rng() % otherMarks.size()];
            clusters.append(c.base + c.marks);
            forms.append(AnselForms(c, byteMarks)[holds ? 0 : 1]);
        }
        samples.append(clusters.join(u' '));
        expected.append(forms.join(u' '));
    }
    const QStringList values = WriteAndRead(GedcomAnsel, samples);
    ASSERT_EQ(values.size(), samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i)
        EXPECT_EQ(values[i], expected[i]) << samples[i].toStdString();
}

} // namespace
