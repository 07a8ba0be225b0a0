/*
 * Pins down what a version value is, however it is made: from four numbers, a packed number, a
 * text or a file. Most tests walk a table of inputs and expected results, and the file tests first
 * write small images into a temporary folder and construct the value from the path. Beside its
 * four numbers a value carries a status and a flag saying that a non-zero build is a test build.
 * That flag changes the long text, the beta test and the order, but not equality, so many cases
 * appear once with it and once without.
 */
#include "base/StwVersion.h"

#include "platform/StwError.h"
#include "platform/VersionMarker.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

namespace {

// The four-number constructor gives a flagged value, so this starts with the flag off and fills
// the numbers through the packed form. 5, 2, 0, 17 becomes 5020017. Minor, release and build must
// stay below 100, or they carry into the part above. The sum must reach 10000, because smaller
// numbers are read as four single digits.
StwVersion Flagless(std::uint32_t major, std::uint32_t minor, std::uint32_t release, std::uint32_t build)
{
    StwVersion v(QString(), false);
    v.SetFromNumber(major * 1000000 + minor * 10000 + release * 100 + build);
    return v;
}

// ---------------------------------------------------------------------- texts

struct TextCase
{
    StwVersion version;
    const char* text;
    const char* shortText;
};

TEST(StwVersion, Texts)
{
    const TextCase cases[] = {
        {StwVersion(5, 2, 0, 0), "5.2", "5.2"},
        {StwVersion(5, 2, 1, 0), "5.2 RC 1", "5.2.1"},
        {StwVersion(5, 2, 1, 7), "5.2 RC 1", "5.2.1.7"}, // never the build of a release candidate
        {StwVersion(5, 2, 0, 17), "5.2.0.17 (Beta)", "5.2.0.17"},
        {Flagless(5, 2, 0, 17), "5.2", "5.2.0.17"},
        {StwVersion(5, 0, 0, 0), "5.0", "5"},
        {StwVersion(5, 0, 0, 3), "5.0.0.3 (Beta)", "5.0.0.3"},
        {StwVersion(5, 0, 1, 0), "5.0 RC 1", "5.0.1"},
        {StwVersion(2, 9, 0, 5), "2.9", "2.9.0.5"}, // below 3.0.1 nothing is a beta
        {StwVersion(0, 0, 0, 0), "0.0", "0"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.version.Text(QStringLiteral("-")), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(c.version.ShortText(), QString::fromLatin1(c.shortText)) << c.text;
    }
}

TEST(StwVersion, InvalidValueGivesTheFallback)
{
    // A single string argument is taken as a file path. A path that does not exist does not throw;
    // it leaves the status Missing, zero numbers and the path as given.
    StwVersion missing(QStringLiteral("/nonexistent/Stirwen.exe"));
    EXPECT_EQ(missing.Status(), StwVersion::Missing);
    EXPECT_EQ(missing.Text(QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(missing.ShortText(), QString());
    EXPECT_EQ(missing.Major(), 0u);
    EXPECT_EQ(missing.FileName(), QStringLiteral("/nonexistent/Stirwen.exe"));
}

// ------------------------------------------------------------------- ordering

TEST(StwVersion, IsBeta)
{
    struct
    {
        StwVersion v;
        bool beta;
    } cases[] = {
        // a test build of 3.0.1 comes before 3.0.1 itself, so it is below the threshold
        {StwVersion(5, 2, 0, 17), true}, {StwVersion(5, 2, 1, 0), true},  {StwVersion(3, 0, 1, 0), true},
        {StwVersion(3, 0, 1, 5), false}, {StwVersion(3, 0, 0, 9), false}, {StwVersion(2, 9, 9, 9), false},
        {StwVersion(5, 2, 0, 0), false}, {Flagless(5, 2, 0, 17), false},  {Flagless(5, 2, 1, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.v.IsBeta(), c.beta) << c.v.ShortText().toStdString();
}

// Both fields false means that neither side comes first; IsAtLeast and IsAtMost must then both
// hold.
struct OrderCase
{
    StwVersion a;
    StwVersion b;
    bool newer; // a newer than b
    bool older; // a older than b
};

TEST(StwVersion, Ordering)
{
    const OrderCase cases[] = {
        {StwVersion(5, 2, 0, 0), StwVersion(5, 1, 9, 9), true, false},
        {StwVersion(6, 0, 0, 0), StwVersion(5, 9, 9, 9), true, false},
        {StwVersion(5, 2, 2, 0), StwVersion(5, 2, 1, 9), true, false},
        // with the flag a test build comes before the final build
        {StwVersion(5, 2, 0, 0), StwVersion(5, 2, 0, 17), true, false},
        {StwVersion(5, 2, 0, 17), StwVersion(5, 2, 0, 0), false, true},
        {StwVersion(5, 2, 0, 17), StwVersion(5, 2, 0, 3), true, false},
        // without the flag on either side the build number counts plainly
        {Flagless(5, 2, 0, 17), Flagless(5, 2, 0, 0), true, false},
        {Flagless(5, 2, 0, 0), Flagless(5, 2, 0, 17), false, true},
        // the flag on one side is enough
        {Flagless(5, 2, 0, 17), StwVersion(5, 2, 0, 0), false, true},
        {StwVersion(5, 2, 0, 0), StwVersion(5, 2, 0, 0), false, false},
        {StwVersion(4294967295u, 0, 0, 0), StwVersion(1, 0, 0, 0), true, false}, // unsigned
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.a.ShortText().toStdString() + " vs " + c.b.ShortText().toStdString());
        EXPECT_EQ(c.a.IsNewerThan(c.b), c.newer);
        EXPECT_EQ(c.a.IsOlderThan(c.b), c.older);
        EXPECT_EQ(c.a.IsAtLeast(c.b), !c.older);
        EXPECT_EQ(c.a.IsAtMost(c.b), !c.newer);
        // The swapped call checks that the order is antisymmetric, also when only one side has the
        // flag.
        EXPECT_EQ(c.b.IsNewerThan(c.a), c.older);
    }
}

TEST(StwVersion, EqualsComparesOnlyTheNumbersYetTheFlagChangesTheOrder)
{
    const StwVersion flagged(5, 2, 0, 17);
    const StwVersion plain = Flagless(5, 2, 0, 17);
    EXPECT_TRUE(flagged.Equals(plain));
    EXPECT_FALSE(StwVersion(5, 2, 0, 16).Equals(flagged));
    const StwVersion third = Flagless(5, 2, 0, 0);
    EXPECT_TRUE(plain.IsNewerThan(third));
    EXPECT_FALSE(flagged.IsNewerThan(third));
}

// -------------------------------------------------------------------- numbers

TEST(StwVersion, PackedNumberRoundTrips)
{
    struct
    {
        StwVersion v;
        std::uint32_t number;
    } cases[] = {
        {StwVersion(3, 0, 1, 0), 3010},         {StwVersion(3, 0, 1, 5), 3015},
        {StwVersion(3, 0, 2, 0), 3000200},      {StwVersion(3, 1, 0, 0), 3010000},
        {StwVersion(5, 2, 0, 17), 5020017},     {StwVersion(2, 9, 9, 9), 2999},
        {StwVersion(12, 34, 56, 78), 12345678},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.Number(), c.number) << c.v.ShortText().toStdString();
        // Starts from zeros, so matching numbers can only have come from SetFromNumber.
        StwVersion back(0, 0, 0, 0);
        back.SetFromNumber(c.number);
        EXPECT_TRUE(back.Equals(c.v)) << c.number;
        EXPECT_EQ(back.Status(), StwVersion::Valid);
    }
}

TEST(StwVersion, SetFromNumberBoundaries)
{
    // The sevens would show up if a call left a part unset. 9999 is the last number read digit by
    // digit; 10000 is already in the wide form, where it means minor 1 and nothing else.
    StwVersion v(7, 7, 7, 7);
    v.SetFromNumber(9999);
    EXPECT_TRUE(v.Equals(StwVersion(9, 9, 9, 9)));
    v.SetFromNumber(10000);
    EXPECT_TRUE(v.Equals(StwVersion(0, 1, 0, 0)));
    // Zero means no version. It changes only the status, so the numbers alone do not reveal that
    // the value is missing.
    v.SetFromNumber(0);
    EXPECT_EQ(v.Status(), StwVersion::Missing);
    EXPECT_TRUE(v.Equals(StwVersion(0, 1, 0, 0))); // the numbers are left alone
}

// -------------------------------------------------------------------- parsing

TEST(StwVersion, Parse)
{
    // Parts left out count as zero and one trailing dot is accepted. Leading zeros do not make a
    // part octal: 010 is ten.
    struct
    {
        const char* text;
        StwVersion v;
    } cases[] = {
        {"5.2.1.17", StwVersion(5, 2, 1, 17)}, {"5.2", StwVersion(5, 2, 0, 0)},
        {"5", StwVersion(5, 0, 0, 0)},         {"", StwVersion(0, 0, 0, 0)},
        {"5.2.", StwVersion(5, 2, 0, 0)},      {"07.010", StwVersion(7, 10, 0, 0)},
    };
    for (const auto& c : cases) {
        // The second argument selects parsing of a version text and sets the flag directly.
        const StwVersion parsed(QString::fromLatin1(c.text), false);
        EXPECT_TRUE(parsed.Equals(c.v)) << c.text;
        EXPECT_EQ(parsed.Status(), StwVersion::Valid);
        EXPECT_FALSE(parsed.BuildIsPrerelease());
    }
    // The flag stays on although the build is zero: for a text it comes from the argument, not
    // from the numbers.
    EXPECT_TRUE(StwVersion(QStringLiteral("1.0"), true).BuildIsPrerelease());
}

TEST(StwVersion, ParseRejectsWhatIsNotADecimalNumber)
{
    // Rejected are a fifth part, an empty part between dots, spaces, signs and other separators.
    // 4294967296 is one more than 32 unsigned bits can hold.
    for (const char* text : {"5.x", "5.2.1.17.3", "a", "5..2", " 5", "5.2.1.-1", "4294967296", "5,2"}) {
        EXPECT_THROW(StwVersion(QString::fromLatin1(text), false), StwError) << text;
    }
}

// ---------------------------------------------------------------- tree files

QByteArray TreeHead(std::uint32_t firstWord, qsizetype size, qsizetype numberAt, std::uint32_t number)
{
    // The filler is not zero, so a read from the wrong offset gives a wrong number instead of a
    // harmless looking zero.
    QByteArray bytes(size, '\x55');
    // Stores the lowest byte first, whatever the byte order of the machine: 5020017 is 0x4C9971
    // and is written as 71 99 4C 00.
    auto put = [&bytes](qsizetype at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    put(0, firstWord);
    // The number is written only if all four bytes fit. The first word has no such test, so size
    // must be at least 4.
    if (numberAt + 4 <= size) put(numberAt, number);
    return bytes;
}

TEST(StwVersion, TreeFileLayouts)
{
    TempDir dir;
    // The first word selects the layout: from 0x5C3E1300 up the number is read at 916, below that
    // at 840. An old file needs 844 bytes, just enough for the number, so 843 is too short. A
    // newer one of 1956 bytes is refused although its number lies well inside. A stored zero also
    // counts as missing.
    struct
    {
        const char* name;
        QByteArray bytes;
        bool valid;
        std::uint32_t number;
    } cases[] = {
        {"current.stwf", TreeHead(0x5C3E1350, 1964, 916, 5020017), true, 5020017},
        {"boundary.stwf", TreeHead(0x5C3E1300, 1964, 916, 3010), true, 3010},
        {"oldest.stw", TreeHead(0x5C3E12FF, 844, 840, 2999), true, 2999},
        {"OLDEST.STW", TreeHead(1, 900, 840, 3000200), true, 3000200},
        {"recordonly.stwf", TreeHead(0x5C3E1350, 1956, 916, 5020017), false, 0},
        {"shortold.stw", TreeHead(1, 843, 836, 2999), false, 0},
        {"zero.stwf", TreeHead(0x5C3E1350, 2000, 916, 0), false, 0},
        {"tiny.stwf", QByteArray("\x01\x02", 2), false, 0},
    };
    for (const auto& c : cases) {
        const StwVersion v(dir.Write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(v.Status(), c.valid ? StwVersion::Valid : StwVersion::Missing) << c.name;
        // The number column has no meaning for a row that ends up Missing.
        if (c.valid) {
            EXPECT_EQ(v.Number(), c.number) << c.name;
        }
    }
}

// ------------------------------------------------------------ plug-ins, dates

TEST(StwVersion, PluginDescription)
{
    TempDir dir;
    // Key and extension match in any case, and blanks around key and value are ignored.
    const StwVersion v(
        dir.WriteText(QStringLiteral("a.QPLG"),
                      QStringLiteral("Name=Kwartierstaat\r\n  VERSION =  5.2.0.17 \r\nauthor=x\r\n")));
    EXPECT_EQ(v.Status(), StwVersion::Valid);
    EXPECT_TRUE(v.Equals(StwVersion(5, 2, 0, 17)));
    EXPECT_TRUE(v.BuildIsPrerelease()); // a non-zero build
    EXPECT_EQ(v.Text(QStringLiteral("-")), QStringLiteral("5.2.0.17 (Beta)"));

    // For a plug-in the flag follows from the build: 5.2 has build zero, so it is a final version.
    const StwVersion final(dir.WriteText(QStringLiteral("b.qplg"), QStringLiteral("version=5.2\n")));
    EXPECT_FALSE(final.BuildIsPrerelease());
    EXPECT_TRUE(final.Equals(StwVersion(5, 2, 0, 0)));

    // A description without a version line is valid with all numbers zero, unlike a program file
    // without a marker, which is Missing.
    const StwVersion none(dir.WriteText(QStringLiteral("c.qplg"), QStringLiteral("name=x\n")));
    EXPECT_EQ(none.Status(), StwVersion::Valid);
    EXPECT_TRUE(none.Equals(StwVersion(0, 0, 0, 0)));

    EXPECT_THROW(StwVersion(dir.WriteText(QStringLiteral("d.qplg"), QStringLiteral("version=5.x\n"))),
                 StwError);
}

TEST(StwVersion, PluginDescriptionInUtf16)
{
    TempDir dir;
    // FF FE is the byte order mark of little-endian UTF-16. The text is then appended in the
    // machine's own order, so mark and text agree on a little-endian machine.
    QByteArray bytes("\xFF\xFE", 2);
    const QString text = QStringLiteral("version=4.1.2.0\r\n");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const StwVersion v(dir.Write(QStringLiteral("u.qplg"), bytes));
    EXPECT_TRUE(v.Equals(StwVersion(4, 1, 2, 0)));
}

TEST(StwVersion, OtherFilesGiveTheirDate)
{
    TempDir dir;
    const QString path = dir.Write(QStringLiteral("rapport.qsj"), QByteArray("x"));
    QFile file(path);
    // Qt can set a file time only on an open file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime(QDate(2019, 7, 15), QTime(12, 0)), QFileDevice::FileModificationTime));
    file.close();
    const StwVersion v(path);
    EXPECT_EQ(v.Status(), StwVersion::Valid);
    // Year, month and day land in major, minor and release, with build zero. Text therefore words
    // the day as a release candidate, even though the flag is off.
    EXPECT_EQ(v.ShortText(), QStringLiteral("2019.7.15"));
    EXPECT_EQ(v.Text(QStringLiteral("-")), QStringLiteral("2019.7 RC 15"));
    EXPECT_FALSE(v.BuildIsPrerelease());
}

// ------------------------------------------------------------ program files

TEST(StwVersion, ProgramFilesAreReadFromTheirMarkerBlock)
{
    TempDir dir;
    QByteArray image(5000, '\0');
    // The block sits at an odd place inside the zeros, so it has to be found by searching and not
    // at a fixed offset.
    image.insert(1234, MakeVersionMarkerBlock({5, 2, 0, 17}));
    const StwVersion exe(dir.Write(QStringLiteral("Stirwen.EXE"), image));
    EXPECT_EQ(exe.Status(), StwVersion::Valid);
    EXPECT_TRUE(exe.Equals(StwVersion(5, 2, 0, 17)));
    EXPECT_TRUE(exe.IsBeta());

    // Executables here carry no extension.
    const StwVersion bare(dir.Write(QStringLiteral("stirwen"), image));
    EXPECT_TRUE(bare.Equals(StwVersion(5, 2, 0, 17)));

    const StwVersion without(dir.Write(QStringLiteral("other.exe"), QByteArray(5000, 'x')));
    EXPECT_EQ(without.Status(), StwVersion::Missing);
}

TEST(StwVersion, RunningProgramIsTheCompiledInVersion)
{
    const StwVersion running = StwVersion::RunningProgram();
    EXPECT_EQ(running.Status(), StwVersion::Valid);
    EXPECT_TRUE(running.Equals(
        StwVersion(STIRWEN_VERSION_MAJOR, STIRWEN_VERSION_MINOR, STIRWEN_VERSION_RC, STIRWEN_VERSION_BUILD)));
    // Reading the executable itself gives the same.
    const StwVersion fromFile(QCoreApplication::applicationFilePath());
    // This holds only if the test executable itself carries a marker block with the compiled-in
    // numbers. Asking Qt for its path also needs a QCoreApplication to exist.
    EXPECT_EQ(fromFile.Status(), StwVersion::Valid);
    EXPECT_TRUE(fromFile.Equals(running));
}

} // namespace
