// A first run writes both settings files with every default, laid out as the
// golden files hold them.

#include "SettingsFixture.h"

#include "support/TempDir.h"

using namespace Nsprogrammasettings;

namespace {

class FirstRunTest : public SettingsFixture
{
protected:
    // A golden file with its two marks filled in. Stored() turns the folders to backslashes first,
    // because the written files hold them that way. A text without {DATA} is not touched by
    // dataFolder, so the program file can pass an empty one.
    QByteArray Expected(const QString& golden, const QString& dataFolder) const
    {
        QByteArray bytes = GoldenFile(golden);
        bytes.replace("{PROGRAM}", Stored(nsStirwen::ProgramFolder()).toUtf8());
        bytes.replace("{DATA}", Stored(dataFolder).toUtf8());
        return bytes;
    }
};

// One kind of build with the golden user file and the data folder it must give; dataFolder is
// added to the documents folder of the test.
struct BuildCase
{
    const char* name;
    bool testBuild;
    bool releaseCandidate;
    bool testSwitch;
    const char* userGolden;
    const char* dataFolder;
};

// The release and the release candidate share one golden file and differ only in the folder filled
// in for {DATA}. The test switch goes with testBuild true, and SetBuild then leaves
// BuiltAsTestBuild false.
const BuildCase kBuilds[] = {
    {"release", false, false, false, "user-release.ini", "/Stirwen/"},
    {"release candidate", false, true, false, "user-release.ini", "/Stirwen RC/"},
    {"test switch", true, false, true, "user-testswitch.ini", "/Stirwen beta/"},
};

TEST_F(FirstRunTest, WritesBothFilesEqualToTheGoldenFiles)
{
    for (const BuildCase& build : kBuilds) {
        SCOPED_TRACE(build.name);
        // The rounds share one fixture, so both files and the values in memory are cleared to make
        // each round a first run. SetBuild has to come before the load, because the data folder
        // and the keys written depend on the build.
        QFile::remove(ProgramFile());
        QFile::remove(Program(QStringLiteral("Stirwen.ini")));
        ProgramSettings = {};
        nsStirwenSettings::UserSettings = {};
        SetBuild(build.testBuild, build.releaseCandidate, build.testSwitch);

        LoadSettingsAtStartup();

        const QByteArray program = ReadFileBytes(ProgramFile());
        EXPECT_EQ(program.toStdString(),
                  Expected(QStringLiteral("program.iniprogram"), QString()).toStdString());
        const QByteArray user = ReadFileBytes(Program(QStringLiteral("Stirwen.ini")));
        const QByteArray expected = Expected(QString::fromLatin1(build.userGolden),
                                             Documents() + QString::fromLatin1(build.dataFolder));
        EXPECT_EQ(user.toStdString(), expected.toStdString());
    }
}

// A test build and the test switch are told apart: the first is enough for the [PreferencesTest]
// section, the second is needed for the three MyHeritage keys.
TEST_F(FirstRunTest, TestBuildWithoutSwitchHasTestSectionButNoBrokerSwitches)
{
    SetBuild(true, false, false);
    LoadSettingsAtStartup();
    const QByteArray user = ReadFileBytes(Program(QStringLiteral("Stirwen.ini")));
    EXPECT_EQ(LineValue(user, QStringLiteral("PreferencesTest"), QStringLiteral("SimulatieProduction")),
              QStringLiteral("0"));
    // LineValue gives null only for an absent key. A key with nothing after its '=' would give an
    // empty text that is not null, and fail here.
    for (const char* key : {"CallMyHeritageFromStirwen", "MyHeritageOffline", "MyHeritageError"})
        EXPECT_TRUE(
            LineValue(user, QStringLiteral("PreferencesOnlineServicesMyHeritage"), QString::fromLatin1(key))
                .isNull())
            << key;
}

TEST_F(FirstRunTest, DefaultsInMemoryMatchWhatWasWritten)
{
    LoadSettingsAtStartup();
    EXPECT_EQ(nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen, true);
    EXPECT_EQ(nsStirwenSettings::PreferencesReport.ReliabilityText[3],
              nsStirwenSettings::PreferencesReport.ReliabilityText[2]);
    EXPECT_EQ(ProgramSettings.PersonsList.Columns.ColumnWidth[18], 50);
    EXPECT_EQ(nsStirwen::UserSettingsFile(), QStringLiteral("Stirwen.ini"));

    // A second start reads the files back to the same values.
    const auto program = ProgramSettings;
    // Copies, so that clearing the globals leaves something to compare the second load with.
    const auto user = nsStirwenSettings::UserSettings;
    ProgramSettings = {};
    nsStirwenSettings::UserSettings = {};
    LoadSettingsAtStartup();
    EXPECT_TRUE(ProgramSettings == program);
    EXPECT_TRUE(nsStirwenSettings::UserSettings == user);
}

// Keys missing from an existing program file get their defaults in memory only: ScreenHeight
// becomes 1000 while the file keeps its two lines.
TEST_F(FirstRunTest, ExistingProgramFileIsNotRewrittenAtStartUp)
{
    WriteFileBytes(ProgramFile(), Lines({"[Main]", "Language=engels"}));
    LoadSettingsAtStartup();
    EXPECT_EQ(ReadFileBytes(ProgramFile()), Lines({"[Main]", "Language=engels"}));
    EXPECT_EQ(ProgramSettings.Main.Language, QStringLiteral("engels"));
    EXPECT_EQ(ProgramSettings.MainScreen.ScreenHeight, 1000);
}

// Only the file name of the stored path counts: D:\Elders\Werk.ini leads to Werk.ini in the
// program folder, and no Stirwen.ini is made beside it.
TEST_F(FirstRunTest, ProfileNamedInProgramSettingsIsCreatedWithDefaults)
{
    WriteFileBytes(ProgramFile(), Lines({"[Profile]", "Ini=D:\\Elders\\Werk.ini"}));
    LoadSettingsAtStartup();
    EXPECT_TRUE(QFileInfo::exists(Program(QStringLiteral("Werk.ini"))));
    EXPECT_FALSE(QFileInfo::exists(Program(QStringLiteral("Stirwen.ini"))));
    EXPECT_EQ(ProfileName(), QStringLiteral("Werk"));
}

} // namespace
