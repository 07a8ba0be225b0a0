/*
 * Checks how the old fixed-layout binary settings file is turned into the shared ProgramSettings
 * and UserSettings objects. The tests build a byte image, put values at known offsets, run the
 * conversion and compare the resulting settings. One group converts bytes in memory, while the
 * other writes the file to disk and goes through LoadSettingsAtStartup or ConvertOldConfig.
 * Because both settings objects are global and outlive a conversion, they have to be cleared
 * between runs wherever an earlier result could leak into the next.
 */
#include "SettingsFixture.h"

#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "support/LogCapture.h"

#include <cstring>
#include <vector>

using namespace Nsprogrammasettings;
using nsStirwenSettings::UserSettings;

namespace {

// The image has exactly the layout size. The default zero fill also ends the texts put into it;
// the byte-flipping test passes another fill to get an image without zero bytes.
QByteArray OldFile(char fill = '\0')
{
    return QByteArray(OldConfigSize, fill);
}

// Stores the value with its lowest byte first, whatever the byte order of the machine. Going
// through uint32_t keeps the bit pattern of negatives: -201 is 0xFFFFFF37 and is stored as 37 FF
// FF FF. The caller must leave room for four bytes at the offset.
void PutInteger(QByteArray& bytes, int offset, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Copies the characters without a closing zero, so a shorter text relies on the zero fill behind
// it. memcpy does not check the range: offset plus text length must stay inside the image.
void PutText(QByteArray& bytes, int offset, const QByteArray& text)
{
    std::memcpy(bytes.data() + offset, text.constData(), size_t(text.size()));
}

class ConvertOldConfigTest : public SettingsFixture
{
protected:
    // Holds copies of both settings objects, so a result survives the next conversion. The
    // defaulted comparison covers every member, which lets the byte-flipping test notice a change
    // in any setting without naming it.
    struct Snapshot
    {
        TProgramSettings program;
        nsStirwenSettings::TUserSettings user;
        bool operator==(const Snapshot&) const = default;
    };
    // Clears both objects first, because the conversion can leave a setting as it found it. The
    // globals keep the result after the return, so a test may read them directly or use the
    // snapshot.
    static Snapshot Convert(const QByteArray& bytes)
    {
        ProgramSettings = {};
        UserSettings = {};
        ConvertOldConfigBytes(bytes);
        return {ProgramSettings, UserSettings};
    }
};

TEST_F(ConvertOldConfigTest, FieldsLandInTheirSettings)
{
    QByteArray f = OldFile();
    PutText(f, 24, "C:\\Stambomen\\familie.stwf");
    PutInteger(f, 284, 4);
    // The history texts lie 260 bytes apart, so this is the second one and must arrive in
    // FileHistory[1].
    PutText(f, 3533 + 260, "C:\\Tweede.stwf");
    PutText(f, 6672, "Arial");
    // The reliability texts take 32 bytes each, so 64 bytes in is the third, index 2. Byte E9 must
    // come out as U+00E9.
    PutText(f, 6740 + 64, "twijfel\xE9"); // Windows-1252
    PutInteger(f, 1132 + 4 * 18, 33);     // shown width of the last person-list column
    PutInteger(f, 1212 + 4 * 1, 7);
    PutInteger(f, 1372, 88);
    PutInteger(f, 7196 + 4 * 2, 9);
    // Windows whose values were kept in two different orders.
    PutInteger(f, 7280, 1), PutInteger(f, 7284, 2), PutInteger(f, 7288, 3), PutInteger(f, 7292, 4);
    // This group is stored as top, left, width, height, whereas those at 7280 and 7296 put height
    // before width. The numbers all differ, so a swapped pair shows.
    PutInteger(f, 7312, 5), PutInteger(f, 7316, 6), PutInteger(f, 7320, 7), PutInteger(f, 7324, 8);
    PutInteger(f, 7296, 11), PutInteger(f, 7300, 12), PutInteger(f, 7304, 13), PutInteger(f, 7308, 14);
    PutInteger(f, 9856 + 16, 325), PutInteger(f, 9856 + 20, 301);
    f[288] = char(0x40);         // NumberingSub only
    // Two flags packed in one byte, bit 2 and bit 7; each must reach its own setting.
    f[7410] = char(0x04 | 0x80); // Screens Visible, BigFont
    f[9904 + 12] = 1;            // SiblingParentPartner
    // The byte is signed: FE has to be read as -2, not as 254.
    f[8928] = char(-2);          // TabMarriage
    PutInteger(f, 9960, 500);    // ToolBarSearchLeft
    PutText(f, 7508 + 64 * 9, "www.voorbeeld.nl");
    PutInteger(f, 10888, 40);
    PutInteger(f, 10892, 404);

    Convert(f);
    // Backslashes in stored paths become forward slashes.
    EXPECT_EQ(ProgramSettings.Main.Recent, QStringLiteral("C:/Stambomen/familie.stwf"));
    EXPECT_EQ(ProgramSettings.PersonsList.Sort, 4);
    EXPECT_EQ(ProgramSettings.Path.FileHistory[1], QStringLiteral("C:/Tweede.stwf"));
    EXPECT_EQ(UserSettings.PreferencesReport.Font, QStringLiteral("Arial"));
    EXPECT_EQ(UserSettings.PreferencesReport.ReliabilityText[2], QStringLiteral("twijfel\u00E9"));
    const auto& columns = ProgramSettings.PersonsList.Columns;
    EXPECT_EQ(columns.ColumnVWidth[18], 33);
    EXPECT_EQ(columns.ColumnOrder[1], 7);
    EXPECT_EQ(columns.ColumnWidth[0], 88);
    EXPECT_EQ(columns.ColumnSort[2], 9);
    const auto& ms = ProgramSettings.MainScreen;
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the macro arguments at the commas inside them.
    EXPECT_EQ((std::vector{ms.ScreenTop, ms.ScreenLeft, ms.ScreenHeight, ms.ScreenWidth}),
              (std::vector{1, 2, 3, 4}));
    const auto& iv = ProgramSettings.ImageViewer;
    EXPECT_EQ((std::vector{iv.ScreenTop, iv.ScreenLeft, iv.ScreenWidth, iv.ScreenHeight}),
              (std::vector{5, 6, 7, 8}));
    EXPECT_EQ(ProgramSettings.Relationship.SplitHorizontal, 325);
    EXPECT_EQ(ProgramSettings.Relationship.SplitVertical, 301);
    EXPECT_FALSE(UserSettings.PreferencesReport.NumberingConsecutive);
    EXPECT_TRUE(UserSettings.PreferencesReport.NumberingSub);
    EXPECT_TRUE(ProgramSettings.Screens.Visible);
    EXPECT_FALSE(ProgramSettings.Screens.Pin);
    EXPECT_TRUE(ProgramSettings.Main.BigFont);
    EXPECT_TRUE(ProgramSettings.GroupSelection.SiblingParentPartner);
    EXPECT_FALSE(ProgramSettings.GroupSelection.SiblingPartner);
    EXPECT_EQ(ms.TabMarriage, -2);
    // This is 24 more than the 500 put at 9960 for ToolBarSearchLeft.
    EXPECT_EQ(ms.ToolBarHelpLeft, 524);
    EXPECT_EQ(UserSettings.PreferencesUser.WWW, QStringLiteral("www.voorbeeld.nl"));
    EXPECT_EQ(UserSettings.PreferencesOnlineServicesMyHeritage.MinimalConfidence, 40);
    EXPECT_EQ(UserSettings.PreferencesOnlineServicesMyHeritage.MyHeritageError, 404);

    // Values the old file did not hold.
    EXPECT_EQ(UserSettings.PreferencesMain.FontSize, 12);
    EXPECT_EQ(UserSettings.PreferencesReport.IECompatibilityMode, 7);
    EXPECT_EQ(ms.PanelLeftWidth, 185);
    EXPECT_EQ(ms.PanelLeftHeight, 900);
    EXPECT_EQ(ms.ToolBarHelpTop, 2);
    // Unlike the fixed values around them, these four are the numbers put at 7296 to 7308.
    const auto& material = ProgramSettings.Material;
    EXPECT_EQ(
        (std::vector{material.ScreenTop, material.ScreenLeft, material.ScreenHeight, material.ScreenWidth}),
        (std::vector{11, 12, 13, 14}));
    EXPECT_EQ((std::vector<int32_t>(std::begin(ProgramSettings.MaterialList.Columns.ColumnOrder),
                                    std::end(ProgramSettings.MaterialList.Columns.ColumnOrder))),
              (std::vector<int32_t>{3, 4, 2, 1, 5, 6, 0, 7}));
    EXPECT_EQ(ProgramSettings.MaterialList.Columns.ColumnSort[0], 4);
    EXPECT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Stirwen.ini"));
    EXPECT_EQ(ProgramSettings.Main.Language, QStringLiteral("nederlands"));
}

TEST_F(ConvertOldConfigTest, TextWithoutZeroByteRunsToTheEndOfItsField)
{
    QByteArray f = OldFile();
    PutText(f, 24, QByteArray(260, 'a'));
    PutText(f, 9780, QByteArray(65, 'b'));
    // The text fills 9780 to 9844 completely. Reading on to the next zero would take this byte
    // along and give 66 characters instead of 65.
    f[9845] = 'x'; // the next field
    Convert(f);
    EXPECT_EQ(ProgramSettings.Main.Recent, QString(260, QLatin1Char('a')));
    EXPECT_EQ(UserSettings.PreferencesPrivacy.TextToPublish, QString(65, QLatin1Char('b')));
}

// Bit 1 of 9952 stands for 0, bit 0 of 9952 for 1, bit 7 of 9951 for 2 and bit 6 of 9953 for 3.
// With 0x80 and 0x03 the bits for 0, 1 and 2 are all on, and 2 wins.
TEST_F(ConvertOldConfigTest, CharacterSetFromFourBitsLaterOverridingEarlier)
{
    const struct
    {
        uint8_t b9951, b9952, b9953;
        int32_t expected;
    } cases[] = {
        {0x00, 0x02, 0x40, 3}, {0x00, 0x02, 0x00, 0}, {0x00, 0x03, 0x00, 1},
        {0x80, 0x03, 0x00, 2}, {0x80, 0x00, 0x00, 2}, {0x00, 0x00, 0x00, 0},
    };
    for (const auto& c : cases) {
        QByteArray f = OldFile();
        f[9951] = char(c.b9951), f[9952] = char(c.b9952), f[9953] = char(c.b9953);
        EXPECT_EQ(Convert(f).user.PreferencesGedcom.CharacterSet, c.expected)
            << int(c.b9951) << " " << int(c.b9952) << " " << int(c.b9953);
    }
    // None set keeps what memory held.
    UserSettings.PreferencesGedcom.CharacterSet = 5;
    // Called directly, since Convert would clear the 5 before the conversion could keep it.
    ConvertOldConfigBytes(OldFile());
    EXPECT_EQ(UserSettings.PreferencesGedcom.CharacterSet, 5);
}

// Bits 6 and 7 of 9954 are the two low bits and bit 0 of 9955 is the sign bit. C0 with 01 gives
// binary 111, which is -1; 00 with 01 gives 100, which is -4. The last case sets all the other
// bits and must still give 0.
TEST_F(ConvertOldConfigTest, MatchTypeIsASignedThreeBitNumber)
{
    const struct
    {
        uint8_t low, high;
        int32_t expected;
    } cases[] = {{0xC0, 0x01, -1}, {0xC0, 0x00, 3}, {0x40, 0x00, 1}, {0x00, 0x01, -4}, {0x3F, 0xFE, 0}};
    for (const auto& c : cases) {
        QByteArray f = OldFile();
        f[9954] = char(c.low), f[9955] = char(c.high);
        EXPECT_EQ(Convert(f).user.PreferencesOnlineServicesMyHeritage.Type, c.expected)
            << int(c.low) << " " << int(c.high);
    }
}

// An arithmetic shift would turn -201 into -101, while division gives -100. The one stored width
// serves both columns.
TEST_F(ConvertOldConfigTest, FactColumnWidthIsHalvedTowardZero)
{
    for (const auto& [stored, expected] : {std::pair{201, 100}, std::pair{-201, -100}, std::pair{200, 100}}) {
        QByteArray f = OldFile();
        PutInteger(f, 10572, stored);
        const Snapshot s = Convert(f);
        EXPECT_EQ(s.program.MainScreen.FactColumn2Width, expected) << stored;
        EXPECT_EQ(s.program.MainScreen.FactColumn3Width, expected) << stored;
    }
}

// Every byte is flipped on its own; a byte counts as read when some setting
// changes. The bytes that change nothing must be exactly the unused ones.
TEST_F(ConvertOldConfigTest, ExactlyTheUnusedBytesAreIgnored)
{
    // Both ends of a range are included. A byte with even one used bit does not belong here,
    // because flipping changes all eight bits. This table has to change together with the set of
    // bytes the conversion reads.
    const std::pair<int, int> unused[] = {
        {0, 23},        {291, 291},     {300, 563},   {568, 571},    {580, 587},     {600, 1131},
        {1208, 1211},   {1288, 1371},   {1448, 1451}, {2233, 2492},  {3013, 3532},   {6133, 6671},
        {6868, 6868},   {6871, 6879},   {7192, 7195}, {7272, 7279},  {7344, 7359},   {7412, 7451},
        {7456, 7475},   {8931, 8931},   {9457, 9459}, {9722, 9723},  {9752, 9755},   {9761, 9763},
        {9846, 9855},   {9880, 9887},   {9917, 9923}, {9992, 10007}, {10569, 10571}, {10589, 10607},
        {10624, 10887}, {10896, 10899},
    };
    std::vector<bool> expectUnused(OldConfigSize, false);
    for (const auto& [from, to] : unused)
        for (int i = from; i <= to; ++i)
            expectUnused[i] = true;

    // Two passes, so that texts (read up to a zero byte) and byte flags (any
    // non-zero value) both show a change.
    std::vector<bool> read(OldConfigSize, false);
    // In the zero-filled pass a later byte of a text stays hidden behind the zero at its start,
    // but a flag goes from off to on. In the pass filled with 01 a flag stays non-zero, as 01
    // becomes FE, but no zero cuts the texts short. A byte seen in either pass counts as read.
    for (const auto& [base, flipped] : {std::pair{'\x00', '\xFF'}, std::pair{'\x01', '\xFE'}}) {
        const QByteArray baseFile = OldFile(base);
        const Snapshot baseline = Convert(baseFile);
        for (int i = 0; i < OldConfigSize; ++i) {
            QByteArray f = baseFile;
            f[i] = flipped;
            if (!(Convert(f) == baseline)) read[i] = true;
        }
    }
    // PublishNothing alone and with no choice on both read as PublishNothing
    // alone, so its byte shows only beside another choice.
    {
        QByteArray f = OldFile();
        f[9778] = 1;
        const Snapshot nameOnly = Convert(f);
        // With 9778 on the result is PublishName alone; a second choice beside it falls back to
        // PublishNothing, so the snapshots differ.
        f[9777] = 1;
        if (!(Convert(f) == nameOnly)) read[9777] = true;
    }
    // Fails in both directions: for a listed byte that has an effect and for an unlisted one that
    // has none. EXPECT lets the loop report all such offsets in one run.
    for (int i = 0; i < OldConfigSize; ++i)
        EXPECT_EQ(read[i], !expectUnused[i]) << "offset " << i;
}

// The three hiding bytes (PublishNothing, PublishName, PublishText) convert as
// one choice of three: none on, or more than one, gives PublishNothing alone.
TEST_F(ConvertOldConfigTest, HidingChoicesConvertAsOneChoice)
{
    const struct
    {
        char nothing, name, text;
        bool expectNothing, expectName, expectText;
    } cases[] = {
        {0, 0, 0, true, false, false}, {0, 1, 1, true, false, false}, {1, 1, 0, true, false, false},
        {0, 1, 0, false, true, false}, {0, 0, 1, false, false, true}, {1, 0, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.nothing) << int(c.name) << int(c.text));
        QByteArray f = OldFile();
        f[9776] = 1; // Active
        f[9777] = c.nothing, f[9778] = c.name, f[9779] = c.text;
        LogCapture log;
        const Snapshot s = Convert(f);
        EXPECT_TRUE(s.user.PreferencesPrivacy.Active);
        EXPECT_EQ(s.user.PreferencesPrivacy.PublishNothing, c.expectNothing);
        EXPECT_EQ(s.user.PreferencesPrivacy.PublishName, c.expectName);
        EXPECT_EQ(s.user.PreferencesPrivacy.PublishText, c.expectText);
        // A valid choice has exactly one byte on. 0,0,0 adds up to 0 and 1,1,0 to 2, so both must
        // log one line, while 1,0,0 logs none. The sum works because the cases use just 0 and 1.
        const bool normalised = int(c.nothing) + int(c.name) + int(c.text) != 1;
        EXPECT_EQ(log.Count(QStringLiteral("Instelling PreferencesPrivacy in Stirwen.cfg")),
                  normalised ? 1 : 0)
            << log.Lines().join(QLatin1Char(10)).toStdString();
    }
}

// Tests that need the old file on disk, together with the settings files or the registry around
// it.
class OldConfigStartUpTest : public SettingsFixture
{
};

TEST_F(OldConfigStartUpTest, OnlyAFileOfExactlyTheLayoutSizeIsConvertedAndEveryOneIsDeleted)
{
    for (const int size : {OldConfigSize - 1, OldConfigSize, OldConfigSize + 1}) {
        SCOPED_TRACE(size);
        // Start-up writes settings files, so those of the previous size must go, as must the
        // values in memory. Otherwise the oversized file could seem converted because "Courier"
        // was still there.
        QFile::remove(ProgramFile());
        QFile::remove(Program(QStringLiteral("Stirwen.ini")));
        ProgramSettings = {};
        UserSettings = {};
        QByteArray f(size, '\0');
        PutText(f, 24, "C:\\Oud\\boom.stwf");
        PutText(f, 6672, "Courier");
        WriteFileBytes(OldConfigPath(), f);

        LoadSettingsAtStartup();

        EXPECT_FALSE(QFileInfo::exists(OldConfigPath()));
        const bool converted = size == OldConfigSize;
        EXPECT_EQ(ProgramSettings.Main.Recent, converted ? QStringLiteral("C:/Oud/boom.stwf") : QString());
        EXPECT_EQ(UserSettings.PreferencesReport.Font,
                  converted ? QStringLiteral("Courier") : QStringLiteral("Verdana"));
    }
}

TEST_F(OldConfigStartUpTest, ConvertedUserSettingsKeepZeroWhereTheOldFileHadNothing)
{
    QByteArray f = OldFile();
    WriteFileBytes(OldConfigPath(), f);
    // Program settings the old file lacks come from "Stirwen.ini" read as program settings.
    WriteFileBytes(Program(QStringLiteral("Stirwen.ini")), Lines({"[Fact]", "ScreenTop=77"}));
    LoadSettingsAtStartup();

    // The same file name changes its role: before start-up it held program settings, and now it
    // holds the converted user settings. The 77 must therefore have moved to the program file.
    const QByteArray user = ReadFileBytes(Program(QStringLiteral("Stirwen.ini")));
    EXPECT_EQ(LineValue(user, QStringLiteral("PreferencesScreenSource"), QStringLiteral("ShowSources")),
              QStringLiteral("0"));
    EXPECT_EQ(LineValue(user, QStringLiteral("PreferencesMain"), QStringLiteral("FontSize")),
              QStringLiteral("12"));
    EXPECT_EQ(LineValue(user, QStringLiteral("PreferencesReportGraphic"), QStringLiteral("ColorMale")),
              QStringLiteral("0"));
    EXPECT_EQ(LineValue(ReadFileBytes(ProgramFile()), QStringLiteral("Fact"), QStringLiteral("ScreenTop")),
              QStringLiteral("77"));
    EXPECT_EQ(ProgramSettings.Fact.ScreenTop, 77);
}

TEST_F(OldConfigStartUpTest, UnreadableOldFileIsSkippedLoggedAndKept)
{
    WriteFileBytes(OldConfigPath(), OldFile());
    // The writer has to stay open until start-up has finished, as that is what makes reading fail.
    StwFileStream writer(OldConfigPath(), StwOpenMode::Write); // shuts readers out
    LogCapture log;
    LoadSettingsAtStartup();
    writer.Close();

    // A failed read must not cost the user the old file or stop start-up: the path is logged, the
    // program file is still written and the font has its default.
    EXPECT_TRUE(QFileInfo::exists(OldConfigPath()));
    EXPECT_TRUE(log.Contains(OldConfigPath()));
    EXPECT_TRUE(QFileInfo::exists(ProgramFile()));
    EXPECT_EQ(UserSettings.PreferencesReport.Font, QStringLiteral("Verdana"));
}

TEST_F(OldConfigStartUpTest, ShortFileRaisesTheReadError)
{
    WriteFileBytes(OldConfigPath(), QByteArray(600, '\0'));
    try {
        // Called directly, because LoadSettingsAtStartup does not convert a file of the wrong size
        // and so would not show this error.
        ConvertOldConfig();
        FAIL() << "no error";
    } catch (const StwError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Kan Stirwen.cfg niet lezen"));
    }
}

TEST_F(OldConfigStartUpTest, LanguageComesFromTheRegistry)
{
    const QString key = QStringLiteral("\\Software\\Dodidezov Stirwen\\Stirwen");
    enum class Value
    {
        None,
        Text,
        Number,
        NoKey
    };
    const struct
    {
        Value value;
        // Text is expected in lower case, a missing value or key gives an empty language, and a
        // value of another type gives "nederlands".
        const char* expected;
    } cases[] = {
        {Value::Text, "engels"}, {Value::None, ""}, {Value::NoKey, ""}, {Value::Number, "nederlands"}};
    for (const auto& c : cases) {
        // Each case starts from an empty registry, so a value written for the previous case cannot
        // be found.
        QFile::remove(Registry::StorePath());
        if (c.value != Value::NoKey) {
            Registry r;
            ASSERT_TRUE(r.OpenKey(key, true));
            if (c.value == Value::Text) r.WriteString(QStringLiteral("Language"), QStringLiteral("ENGELS"));
            if (c.value == Value::Number) r.WriteInteger(QStringLiteral("Language"), 3);
        }
        WriteFileBytes(OldConfigPath(), OldFile());
        ConvertOldConfig();
        // ProgramSettings is not cleared between cases, so the conversion itself must replace
        // "engels" with an empty text, and later that empty text with "nederlands".
        EXPECT_EQ(ProgramSettings.Main.Language, QString::fromLatin1(c.expected)) << c.expected;
        // Holds for NoKey too, where the test did not make the key: it exists after the
        // conversion.
        EXPECT_TRUE(Registry().KeyExists(key));
    }
}

} // namespace
