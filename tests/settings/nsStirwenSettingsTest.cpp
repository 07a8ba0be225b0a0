/*
 * Checks how a user profile is read, checked, written, switched and deleted. Reading fills the
 * global preference structs and replaces bad values by defaults; saving merges the structs back
 * into the file and leaves lines it does not own. Most tests write a small profile by hand, read
 * it, and look at the structs, the log or the file bytes. The build flags decide which test keys
 * take part, so SetBuild has to come before the read or save it is meant for.
 */
#include "SettingsFixture.h"

#include "platform/FileAttributes.h"
#include "settings/UserSettingsTable.h"
#include "support/LogCapture.h"
#include "platform/StwError.h"

#include <QFile>

using namespace nsStirwenSettings;

namespace {

class UserSettingsTest : public SettingsFixture
{
protected:
    // Profiles lie straight in the program folder, so a bare file name is enough to reach one.
    QString Profile(const char* name) const { return Program(QString::fromLatin1(name)); }
};

// One read covers the rules by kind: text that is no number gives the default (abc becomes 3), a
// switch is on for 2 as well as for 1, hexadecimal is accepted (0x5 becomes 5), and an empty
// report folder stays empty so that the folder function falls back to the standard one.
TEST_F(UserSettingsTest, StoredValuesFollowTheValueRules)
{
    WriteFileBytes(
        Profile("p.ini"),
        Lines({"[PreferencesGedcom]", "CharacterSet=abc", "[PreferencesOnlineServices]", "UseMyHeritage=2",
               "[PreferencesReportPath]", "Report=", "[PreferencesBackup]", "BackupMaximum=-3",
               "[PreferencesReport]", "IECompatibilityMode=0x5", "FontSize=0"}));
    ReadUserSettings(Profile("p.ini"));
    EXPECT_EQ(PreferencesGedcom.CharacterSet, 3);
    EXPECT_TRUE(PreferencesOnlineServices.UseMyHeritage);
    EXPECT_EQ(PreferencesReportPath.Report, QString());
    EXPECT_EQ(nsStirwenFolder::ReportOutputFolder(),
              Documents() + QStringLiteral("/Stirwen/Rapportuitvoer/"));
    // Outside its range a number reads as its default.
    EXPECT_EQ(PreferencesBackup.BackupMaximum, 7);
    EXPECT_EQ(PreferencesReport.IECompatibilityMode, 5);
    EXPECT_EQ(PreferencesReport.FontSize, 10);

    // Writing stores the value as it was understood and not as it was typed: the switch read from
    // 2 goes back as 1, and the character set read from abc goes back as 3.
    WriteUserSettings(Profile("p.ini"));
    const QByteArray file = ReadFileBytes(Profile("p.ini"));
    EXPECT_EQ(LineValue(file, QStringLiteral("PreferencesOnlineServices"), QStringLiteral("UseMyHeritage")),
              QStringLiteral("1"));
    EXPECT_EQ(LineValue(file, QStringLiteral("PreferencesGedcom"), QStringLiteral("CharacterSet")),
              QStringLiteral("3"));
}

// The accepted sizes run from 6 to 20, both included. The rows stand on either side of the two
// edges: 5 gives 12 and 6 stays, 20 stays and 21 gives 12. A size out of range is replaced by the
// default and not moved to the nearest edge.
TEST_F(UserSettingsTest, ProgramFontSizeThatWouldBreakWindowsReadsAsDefault)
{
    const struct
    {
        const char* stored;
        int32_t expected;
    } cases[] = {{"0", 12},  {"-4", 12}, {"5", 12},  {"6", 6},
                 {"15", 15}, {"20", 20}, {"21", 12}, {"1000", 12}};
    for (const auto& c : cases) {
        WriteFileBytes(Profile("f.ini"), "[PreferencesMain]\r\nFontSize=" + QByteArray(c.stored) + "\r\n");
        ReadUserSettings(Profile("f.ini"));
        EXPECT_EQ(PreferencesMain.FontSize, c.expected) << c.stored;
    }
}

// Each row stores one value under one key and names the number that must come out. Rows with a
// value inside the range, such as Tab=14 and FontSize=72, show that the check does not replace too
// much.
TEST_F(UserSettingsTest, NumbersOutsideTheirRangeReadAsDefaultAndAreLoggedOnce)
{
    const struct
    {
        const char* section;
        const char* key;
        const char* stored;
        // A lambda without captures turns into a plain function pointer. It reads the global when
        // it is called, so after the profile is read and not when the table is built.
        int32_t (*read)();
        int32_t expected;
    } cases[] = {
        {"PreferencesBackup", "BackupMaximum", "-3", [] { return PreferencesBackup.BackupMaximum; }, 7},
        {"PreferencesBackup", "BackupMaximum", "0", [] { return PreferencesBackup.BackupMaximum; }, 7},
        {"PreferencesBackup", "BackupMaximum", "12", [] { return PreferencesBackup.BackupMaximum; }, 12},
        {"PreferencesMain", "Tab", "16", [] { return PreferencesMain.Tab; }, 0},
        {"PreferencesMain", "Tab", "14", [] { return PreferencesMain.Tab; }, 14},
        {"PreferencesReport", "FontSize", "-3", [] { return PreferencesReport.FontSize; }, 10},
        {"PreferencesReport", "FontSize", "72", [] { return PreferencesReport.FontSize; }, 72},
        {"PreferencesReport", "GenerationAmount", "100", [] { return PreferencesReport.GenerationAmount; }, 3},
        {"PreferencesReportGraphic", "AncestorsGenerations", "1",
         [] { return PreferencesReportGraphic.AncestorsGenerations; }, 5},
        {"PreferencesReportText", "CheckDeathAge", "-5", [] { return PreferencesReportText.CheckDeathAge; },
         100},
        {"PreferencesPrivacy", "YearsAfterBirth", "-1", [] { return PreferencesPrivacy.YearsAfterBirth; }, 100},
        {"PreferencesGedcom", "CharacterSet", "7", [] { return PreferencesGedcom.CharacterSet; }, 3},
        {"PreferencesOnlineServicesMyHeritage", "Type", "5",
         [] { return PreferencesOnlineServicesMyHeritage.Type; }, 0},
        {"PreferencesOnlineServicesMyHeritage", "MinimalConfidence", "101",
         [] { return PreferencesOnlineServicesMyHeritage.MinimalConfidence; }, 10},
        {"PreferencesScreenCalendar", "BornAfter", "-1", [] { return PreferencesScreenCalendar.BornAfter; }, 0},
        // Colours: a Windows colour or a system colour, nothing else.
        {"PreferencesScreen", "ColorPrimary", "-16777211", [] { return PreferencesScreen.ColorPrimary; },
         -16777211},
        {"PreferencesScreen", "ColorPrimary", "0x00FFFFFF", [] { return PreferencesScreen.ColorPrimary; },
         0xFFFFFF},
        {"PreferencesScreen", "ColorPrimary", "0x01000000", [] { return PreferencesScreen.ColorPrimary; },
         16777215},
        {"PreferencesScreen", "ColorPrimary", "-1", [] { return PreferencesScreen.ColorPrimary; }, 16777215},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // The temporary byte arrays live until the end of the whole statement, so the pointers
        // handed to Lines() are still valid while it copies the text.
        WriteFileBytes(Profile("r.ini"), Lines({(QByteArray("[") + c.section + "]").constData(),
                                                (QByteArray(c.key) + "=" + c.stored).constData()}));
        LogCapture log;
        ReadUserSettings(Profile("r.ini"));
        EXPECT_EQ(c.read(), c.expected);
        const QString mark = QString::fromLatin1(c.section) + QLatin1Char('/') + QString::fromLatin1(c.key) +
                             QLatin1Char('=') + QString::fromLatin1(c.stored);
        // A value counts as replaced when the expected number, written in decimal, differs from
        // the stored text. 0x00FFFFFF is the one row where the texts differ without a replacement:
        // it is 16777215 in another notation, so no log line may appear for it. 0x01000000 lies
        // one above that and really is replaced.
        const bool replaced = QByteArray::number(c.expected) != QByteArray(c.stored) &&
                              !(c.expected == 0xFFFFFF && QByteArray(c.stored) == "0x00FFFFFF");
        // Logged at most once in a run: a second read of the same file adds no line.
        ReadUserSettings(Profile("r.ini"));
        // At most one and not exactly one: several rows use the same key, so a key may have been
        // logged by an earlier row or test in the same process.
        EXPECT_LE(log.Count(mark), 1);
        if (!replaced) {
            EXPECT_EQ(log.Count(mark), 0);
        }
    }

    // The first replacement of a key is logged.
    WriteFileBytes(Profile("r.ini"), Lines({"[PreferencesReportGraphic]", "DescendantGenerations=-7"}));
    // DescendantGenerations is used by no other test here, so its one log line cannot have been
    // spent before and the count can be exact.
    LogCapture log;
    ReadUserSettings(Profile("r.ini"));
    ReadUserSettings(Profile("r.ini"));
    EXPECT_EQ(log.Count(QStringLiteral("PreferencesReportGraphic/DescendantGenerations=-7")), 1)
        << log.Lines().join(QLatin1Char(10)).toStdString();
}

// The hiding choices are one choice of three: a profile with none or more than
// one on reads as PublishNothing alone, in one log line; the file keeps its keys.
TEST_F(UserSettingsTest, HidingChoiceThatIsNotOneOfThreeReadsAsPublishNothing)
{
    // The eight rows are all combinations of the three switches; only the three with a single
    // switch on are taken as they are.
    const struct
    {
        bool nothing, name, text;
        bool normalised;
    } cases[] = {
        {false, false, false, true}, {true, true, false, true},   {true, false, true, true},
        {false, true, true, true},   {true, true, true, true},    {true, false, false, false},
        {false, true, false, false}, {false, false, true, false},
    };
    for (const auto& c : cases) {
        // The three switches as digits, so {true, false, true} gives 101; mid() below takes one
        // digit for each key.
        const QByteArray stored =
            QByteArray::number(c.nothing) + QByteArray::number(c.name) + QByteArray::number(c.text);
        SCOPED_TRACE(stored.toStdString());
        WriteFileBytes(Profile("h.ini"),
                       Lines({"[PreferencesPrivacy]", ("PublishNothing=" + stored.mid(0, 1)).constData(),
                              ("PublishName=" + stored.mid(1, 1)).constData(),
                              ("PublishText=" + stored.mid(2, 1)).constData()}));
        LogCapture log;
        ReadUserSettings(Profile("h.ini"));
        // A normalised row must end as on, off, off, whatever was stored. The other rows must keep
        // their own three values.
        EXPECT_EQ(PreferencesPrivacy.PublishNothing, c.normalised || c.nothing);
        EXPECT_EQ(PreferencesPrivacy.PublishName, !c.normalised && c.name);
        EXPECT_EQ(PreferencesPrivacy.PublishText, !c.normalised && c.text);
        const QString line =
            QStringLiteral("PublishNothing=%1, PublishName=%2, PublishText=%3 is niet precies")
                .arg(int(c.nothing))
                .arg(int(c.name))
                .arg(int(c.text));
        // The logged line repeats the stored digits, so rows that are normalised differ in their
        // text and each is expected to give its own line.
        EXPECT_EQ(log.Count(line), c.normalised ? 1 : 0) << log.Lines().join(QLatin1Char(10)).toStdString();
        // Counting on the section name as well shows that the keys are not also reported one by
        // one.
        EXPECT_EQ(log.Count(QStringLiteral("PreferencesPrivacy")), c.normalised ? 1 : 0);
        if (c.normalised) {
            EXPECT_TRUE(log.Contains(Profile("h.ini")));
        }
    }
}

// Guards the key table itself: a number key needs a lower limit, an upper limit or the colour
// rule, and its default must pass its own check. A default outside the range would be replaced by
// itself and reported each time it was written and read back.
TEST_F(UserSettingsTest, EveryNumberKeyHasARange)
{
    for (const auto& k : UserSettingKeys()) {
        // Keys that are not whole numbers have no range to check, and those marked writeDefault
        // are left out as well.
        if (k.kind != SettingKind::Integer || k.writeDefault) continue;
        SCOPED_TRACE(k.section.toStdString() + "/" + k.key.toStdString());
        EXPECT_TRUE(k.isColour || k.minimum != std::numeric_limits<int32_t>::min() ||
                    k.maximum != std::numeric_limits<int32_t>::max());
        EXPECT_TRUE(k.InRange(k.defaultNumber));
    }
}

// The two notations meet only at the file: memory holds '/data/kopie/', the file holds
// '\data\kopie\', and reading turns it back.
TEST_F(UserSettingsTest, PathsAreStoredWithBackslashes)
{
    LoadUserSettings(Profile("Stirwen.ini"));
    PreferencesBackup.BackupFolder = QStringLiteral("/data/kopie/");
    SaveUserSettings(Profile("Stirwen.ini"));
    EXPECT_EQ(LineValue(ReadFileBytes(Profile("Stirwen.ini")), QStringLiteral("PreferencesBackup"),
                        QStringLiteral("BackupFolder")),
              QStringLiteral("\\data\\kopie\\"));
    // Cleared first, so that the value found after the read can only have come from the file.
    PreferencesBackup.BackupFolder.clear();
    ReadUserSettings(Profile("Stirwen.ini"));
    EXPECT_EQ(PreferencesBackup.BackupFolder, QStringLiteral("/data/kopie/"));
}

// Saving changes a profile line by line and does not write it anew. The comment, the unknown key
// and the unknown section survive in their order, FontSize keeps its place, and a missing key such
// as Tab is added after the lines its section already had.
TEST_F(UserSettingsTest, KeysTheWriterDoesNotWriteKeepTheirLines)
{
    const QByteArray before = Lines({"; eigen commentaar", "[DefaultAnswer]", "12=6", "[PreferencesMain]",
                                     "OudeSleutel=ja", "FontSize=14", "[Onbekend]", "x=y"});
    WriteFileBytes(Profile("Stirwen.ini"), before);
    LoadUserSettings(Profile("Stirwen.ini"));
    EXPECT_EQ(PreferencesMain.FontSize, 14);
    SaveUserSettings(Profile("Stirwen.ini"));
    const QByteArray after = ReadFileBytes(Profile("Stirwen.ini"));
    EXPECT_TRUE(after.startsWith(Lines({"; eigen commentaar", "[DefaultAnswer]", "12=6", "[PreferencesMain]",
                                        "OudeSleutel=ja", "FontSize=14"})));
    EXPECT_EQ(LineValue(after, QStringLiteral("Onbekend"), QStringLiteral("x")), QStringLiteral("y"));
    EXPECT_EQ(LineValue(after, QStringLiteral("PreferencesMain"), QStringLiteral("Tab")),
              QStringLiteral("0"));
}

// Outside a test build the section is neither read nor written: both switches stay off although
// the file says 1, and the save leaves the lines as they were.
TEST_F(UserSettingsTest, TestSectionIsLeftAloneOutsideTestBuilds)
{
    const QByteArray testSection = Lines({"[PreferencesTest]", "SimulatieProduction=1", "CodeSite=1"});
    WriteFileBytes(Profile("Stirwen.ini"), testSection);
    LoadUserSettings(Profile("Stirwen.ini"));
    EXPECT_FALSE(PreferencesTest.SimulatieProduction);
    EXPECT_FALSE(PreferencesTest.CodeSite);
    SaveUserSettings(Profile("Stirwen.ini"));
    EXPECT_TRUE(ReadFileBytes(Profile("Stirwen.ini")).startsWith(testSection));

    // The same file is read again as a test build, which shows that the save kept real values.
    // SimulateXP is not in the file and so stays at its default, off.
    SetBuild(true, false, false);
    ReadUserSettings(Profile("Stirwen.ini"));
    EXPECT_TRUE(PreferencesTest.SimulatieProduction);
    EXPECT_TRUE(PreferencesTest.CodeSite);
    EXPECT_FALSE(PreferencesTest.SimulateXP);
}

// Reading and writing have different conditions: a test build is enough to read the three keys,
// but writing them also takes the test switch. The test goes through release, test build, release
// and test switch on one file.
TEST_F(UserSettingsTest, BrokerSwitchesAreReadOnlyInATestBuildAndWrittenOnlyWithTheTestSwitch)
{
    WriteFileBytes(Profile("Stirwen.ini"),
                   Lines({"[PreferencesOnlineServicesMyHeritage]", "CallMyHeritageFromStirwen=0",
                          "MyHeritageOffline=1", "MyHeritageError=500"}));
    // Another build uses the defaults, whatever the profile and the values before.
    PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = false;
    // Set to the opposite of the defaults, because a load that merely skipped the keys would leave
    // these values standing and must not pass.
    PreferencesOnlineServicesMyHeritage.MyHeritageOffline = true;
    LoadUserSettings(Profile("Stirwen.ini"));
    EXPECT_TRUE(PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen);
    EXPECT_FALSE(PreferencesOnlineServicesMyHeritage.MyHeritageOffline);
    EXPECT_EQ(PreferencesOnlineServicesMyHeritage.MyHeritageError, 200);

    SetBuild(true, false, false);
    // Finding the stored 0, 1 and 500 here also shows that the load in the release build left
    // these lines in the file.
    LoadUserSettings(Profile("Stirwen.ini"));
    EXPECT_FALSE(PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen);
    EXPECT_TRUE(PreferencesOnlineServicesMyHeritage.MyHeritageOffline);
    EXPECT_EQ(PreferencesOnlineServicesMyHeritage.MyHeritageError, 500);
    SetBuild(false, false, false);

    // Memory now says off where the file says 1, so a save that wrote the key would be noticed.
    PreferencesOnlineServicesMyHeritage.MyHeritageOffline = false;
    SaveUserSettings(Profile("Stirwen.ini"));
    QByteArray file = ReadFileBytes(Profile("Stirwen.ini"));
    const QString section = QStringLiteral("PreferencesOnlineServicesMyHeritage");
    // Without the test switch their lines stay as they are.
    EXPECT_EQ(LineValue(file, section, QStringLiteral("MyHeritageOffline")), QStringLiteral("1"));
    EXPECT_EQ(LineValue(file, section, QStringLiteral("CallMyHeritageFromStirwen")), QStringLiteral("0"));
    EXPECT_EQ(LineValue(file, section, QStringLiteral("MyHeritageError")), QStringLiteral("500"));

    // With the switch on, the save does reach the lines: MyHeritageOffline goes from 1 to 0 and
    // CallMyHeritageFromStirwen from 0 to 1.
    SetBuild(true, false, true);
    PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = true;
    SaveUserSettings(Profile("Stirwen.ini"));
    file = ReadFileBytes(Profile("Stirwen.ini"));
    EXPECT_EQ(LineValue(file, section, QStringLiteral("MyHeritageOffline")), QStringLiteral("0"));
    EXPECT_EQ(LineValue(file, section, QStringLiteral("CallMyHeritageFromStirwen")), QStringLiteral("1"));
}

// A failed save throws and rolls nothing back: the file keeps FontSize=9 and memory keeps the 11
// that could not be stored.
TEST_F(UserSettingsTest, UnwritableProfileThrowsAndKeepsFileAndValues)
{
    const QByteArray before = Lines({"[PreferencesMain]", "FontSize=9"});
    WriteFileBytes(Profile("Stirwen.ini"), before);
    ReadUserSettings(Profile("Stirwen.ini"));
    // Set after the read, so that only the save meets the attribute.
    ASSERT_TRUE(WriteFileAttributes(Profile("Stirwen.ini"), FILE_ATTRIBUTE_READONLY));
    PreferencesMain.FontSize = 11;
    EXPECT_THROW(SaveUserSettings(Profile("Stirwen.ini")), StwError);
    WriteFileAttributes(Profile("Stirwen.ini"), 0);
    EXPECT_EQ(ReadFileBytes(Profile("Stirwen.ini")), before);
    EXPECT_EQ(PreferencesMain.FontSize, 11);
}

// An empty path is no error for loading or saving; the settings stay equal to freshly made ones.
TEST_F(UserSettingsTest, EmptyPathDoesNothing)
{
    LoadUserSettings(QString());
    SaveUserSettings(QString());
    EXPECT_TRUE(UserSettings == TUserSettings{});
}

// Folders that a profile does not set are taken over from the profile read before.
TEST_F(UserSettingsTest, ProfileSwitchCarriesFoldersOverAndDefaultsTheRest)
{
    using namespace Nsprogrammasettings;
    // Werk.ini sets the three folders and a font size, Leeg.ini sets only Tab. After going from
    // the first to the second, a folder that is still filled must have been carried over, and a
    // font size of 9 would mean too much was.
    WriteFileBytes(
        Profile("Werk.ini"),
        Lines({"[PreferencesReportPath]", "Report=D:\\Uit", "ReportAndPlugin=D:\\Plug\\",
               "[PreferencesBackup]", "BackupFolder=E:\\Kopie\\", "[PreferencesMain]", "FontSize=9"}));
    WriteFileBytes(Profile("Leeg.ini"), Lines({"[PreferencesMain]", "Tab=2"}));
    // The start-up makes Stirwen.ini the profile in use, so both switches below are real changes.
    LoadSettingsAtStartup();
    ASSERT_TRUE(SwitchProfile(QStringLiteral("Werk.ini")));
    EXPECT_EQ(PreferencesMain.FontSize, 9);
    ASSERT_TRUE(SwitchProfile(QStringLiteral("Leeg.ini")));

    // The folder function's answer, so with its separator.
    EXPECT_EQ(PreferencesReportPath.Report, QStringLiteral("D:/Uit/"));
    EXPECT_EQ(nsStirwenFolder::ReportOutputFolder(), QStringLiteral("D:/Uit/"));
    EXPECT_EQ(nsStirwenFolder::WizardOutputFolder(), QStringLiteral("D:/Uit/Wizard/"));
    EXPECT_EQ(PreferencesReportPath.ReportAndPlugin, QStringLiteral("D:/Plug/"));
    EXPECT_EQ(PreferencesBackup.BackupFolder, QStringLiteral("E:/Kopie/"));
    // Only folders are carried over: the 9 from Werk.ini gives way to the default 12, while Tab
    // comes from Leeg.ini itself.
    EXPECT_EQ(PreferencesMain.FontSize, 12);
    EXPECT_EQ(PreferencesMain.Tab, 2);
    EXPECT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Leeg.ini"));
    EXPECT_EQ(LineValue(ReadFileBytes(ProgramFile()), QStringLiteral("Profile"), QStringLiteral("Ini")),
              QStringLiteral("Leeg.ini"));
    // The new values reached the chosen profile's file.
    EXPECT_EQ(LineValue(ReadFileBytes(Profile("Leeg.ini")), QStringLiteral("PreferencesReportPath"),
                        QStringLiteral("Report")),
              QStringLiteral("D:\\Uit\\"));
}

// Profile names are compared without regard to case, so STIRWEN.INI is the profile already in use.
// The answer is then false, the unsaved font size 8 stays in memory, and the file is not touched.
TEST_F(UserSettingsTest, SwitchingToTheProfileInUseNeitherSavesNorLoads)
{
    using namespace Nsprogrammasettings;
    LoadSettingsAtStartup();
    const QByteArray before = ReadFileBytes(Profile("Stirwen.ini"));
    PreferencesMain.FontSize = 8;
    EXPECT_FALSE(SwitchProfile(QStringLiteral("STIRWEN.INI")));
    EXPECT_EQ(PreferencesMain.FontSize, 8);
    EXPECT_EQ(ReadFileBytes(Profile("Stirwen.ini")), before);
}

// The default profile cannot be deleted: the call answers false and its file stays. Deleting
// another one removes its file, makes Stirwen.ini current again and loads it, which brings the
// font size back from 9 to 12.
TEST_F(UserSettingsTest, DeletingAProfileGoesBackToTheDefaultProfile)
{
    using namespace Nsprogrammasettings;
    WriteFileBytes(Profile("Werk.ini"), Lines({"[PreferencesMain]", "FontSize=9"}));
    LoadSettingsAtStartup();
    EXPECT_FALSE(DeleteCurrentProfile());
    EXPECT_TRUE(QFileInfo::exists(Profile("Stirwen.ini")));
    ASSERT_TRUE(SwitchProfile(QStringLiteral("Werk.ini")));
    EXPECT_EQ(ProfileNames(), (QStringList{QStringLiteral("Stirwen"), QStringLiteral("Werk")}));

    EXPECT_TRUE(DeleteCurrentProfile());
    EXPECT_FALSE(QFileInfo::exists(Profile("Werk.ini")));
    EXPECT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Stirwen.ini"));
    EXPECT_EQ(PreferencesMain.FontSize, 12);
}

// The program setting and the path the rest of the program writes the profile
// through (remembered answers) name the same file after every change, also when
// the program settings cannot be saved afterwards.
TEST_F(UserSettingsTest, TheProfileInUseIsOneFileEverywhere)
{
    using namespace Nsprogrammasettings;
    WriteFileBytes(Profile("Werk.ini"), Lines({"[PreferencesMain]", "FontSize=9"}));
    LoadSettingsAtStartup();
    EXPECT_EQ(nsStirwen::UserSettingsPath(), Profile("Stirwen.ini"));

    // The permissions are remembered and put back right after the failing call, because deleting
    // the profile below has to save the program settings again.
    const auto permissions = QFile::permissions(ProgramFile());
    ASSERT_TRUE(QFile::setPermissions(ProgramFile(), QFileDevice::ReadOwner));
    // The exception comes from saving the choice, after the switch itself is done. The caller is
    // therefore on Werk.ini despite the throw, and the three checks below hold all traces of the
    // profile to that one file.
    EXPECT_THROW(SwitchProfile(QStringLiteral("Werk.ini")), StwError);
    ASSERT_TRUE(QFile::setPermissions(ProgramFile(), permissions));
    EXPECT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Werk.ini"));
    EXPECT_EQ(PreferencesMain.FontSize, 9);
    EXPECT_EQ(nsStirwen::UserSettingsPath(), Profile("Werk.ini"));

    EXPECT_TRUE(DeleteCurrentProfile());
    EXPECT_EQ(nsStirwen::UserSettingsPath(), Profile("Stirwen.ini"));
}

} // namespace
