/*
 * Checks where data, trees, reports, backups and templates are kept. The folder functions answer
 * from the current build flags, documents folder and loaded settings, so a test changes that
 * shared state and simply asks again. SettingsFixture puts the state back between tests. The
 * expected answers end in one '/', whether or not the setting did.
 */
#include "SettingsFixture.h"

#include <QDir>
#include <QFile>

using namespace nsStirwenFolder;

namespace {

class FoldersTest : public SettingsFixture
{
};

// A test build wins over a release candidate: with both flags on, the folder is still the beta
// one. The trees folder moves along, since it lies inside the data folder.
TEST_F(FoldersTest, DataFolderFollowsTheBuildKind)
{
    const struct
    {
        bool testBuild, releaseCandidate;
        const char* folder;
    } cases[] = {{false, false, "/Stirwen/"},
                 {false, true, "/Stirwen RC/"},
                 {true, false, "/Stirwen beta/"},
                 {true, true, "/Stirwen beta/"}};
    for (const auto& c : cases) {
        SetBuild(c.testBuild, c.releaseCandidate, false);
        EXPECT_EQ(DataFolder(), Documents() + QString::fromLatin1(c.folder));
        EXPECT_EQ(TreesFolder(), Documents() + QString::fromLatin1(c.folder) + QStringLiteral("Stambomen/"));
    }
}

TEST_F(FoldersTest, WithoutDocumentsFolderTheDataFolderStartsAtHome)
{
    ZetDocumentsFolder(QStringLiteral(""));
    QString home = QDir::homePath();
    // A home of "/" would otherwise give "//Stirwen/" as the expected folder.
    if (home.endsWith(QLatin1Char('/'))) home.chop(1);
    EXPECT_EQ(DataFolder(), home + QStringLiteral("/Stirwen/"));
    EXPECT_EQ(BackupFolder(), home + QStringLiteral("/Stirwen/Veiligheidskopieën/"));
}

// The copy fills in what the user lacks: Parenteel.qsj is new and arrives writable, the user's own
// Kwartierstaat keeps its text, and a link in the shipped folder is passed over.
TEST_F(FoldersTest, ShippedTemplatesAreCopiedToTheUsersFolderWhenMissing)
{
    const QString shipped = m_dir.MakeDir(QStringLiteral("install/Stirwen-sjablonen"));
    m_dir.Write(QStringLiteral("install/Stirwen-sjablonen/Stirwen-rapporten/Parenteel.qsj"), "parenteel");
    m_dir.Write(QStringLiteral("install/Stirwen-sjablonen/Grafische rapporten/Kwartierstaat (Grafisch).qsj"),
                "grafisch");
    // The link points to a file outside the shipped folder, so following it would bring foreign
    // contents into the user's templates.
    const QString outside = m_dir.Write(QStringLiteral("elders.txt"), "geheim");
    ASSERT_TRUE(QFile::link(outside, shipped + QStringLiteral("/Stirwen-rapporten/link.qsj")));
    // The user's own change of a shipped template is kept.
    const QString own = Program(QStringLiteral("Stirwen-sjablonen/Grafische rapporten/Kwartierstaat (Grafisch).qsj"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).absolutePath()));
    WriteFileBytes(own, "eigen");

    // The user's own file has to be in place before the shipped folder is named, because the copy
    // spares only what already exists.
    ZetShippedTemplatesFolder(shipped);
    EXPECT_EQ(ReadFileBytes(StandardReportsFolder() + QStringLiteral("Parenteel.qsj")), QByteArray("parenteel"));
    EXPECT_EQ(ReadFileBytes(own), QByteArray("eigen"));
    EXPECT_FALSE(QFileInfo::exists(StandardReportsFolder() + QStringLiteral("link.qsj")));
    EXPECT_TRUE(QFileInfo(StandardReportsFolder() + QStringLiteral("Parenteel.qsj")).isWritable());
    ZetShippedTemplatesFolder(QString());
}

// The standard folders are asked for first, while the settings are still empty; each setting then
// replaces its own folder and what is derived from it.
TEST_F(FoldersTest, SettingsReplaceTheStandardFolders)
{
    const QString data = Documents() + QStringLiteral("/Stirwen/");
    EXPECT_EQ(GedcomImportFolder(), data + QStringLiteral("Gedcom/"));
    EXPECT_EQ(BackupFolder(), data + QStringLiteral("Veiligheidskopieën/"));
    EXPECT_EQ(LanguageFolder(),
              data + QStringLiteral("Invoegtoepassingen/Bonus rapporten/Language Stirwen/"));

    // A reference, so the assignments below reach the global settings that the folder functions
    // read. GedcomImport has no closing slash and GedcomExport has one: 'D:/In' becomes 'D:/In/',
    // while 'D:/Uit/' does not get a second one.
    auto& path = Nsprogrammasettings::ProgramSettings.Path;
    path.GedcomImport = QStringLiteral("D:/In");
    path.GedcomExport = QStringLiteral("D:/Uit/");
    path.FileNew = QStringLiteral("D:/Bomen");
    nsStirwenSettings::PreferencesReportPath.Report = QStringLiteral("D:/Uit");
    nsStirwenSettings::PreferencesReportPath.ReportAndPlugin = QStringLiteral("E:/Plug");
    nsStirwenSettings::PreferencesBackup.BackupFolder = QStringLiteral("F:/Kopie");
    EXPECT_EQ(GedcomImportFolder(), QStringLiteral("D:/In/"));
    EXPECT_EQ(GedcomExportFolder(), QStringLiteral("D:/Uit/"));
    EXPECT_EQ(TreesFolder(), QStringLiteral("D:/Bomen/"));
    EXPECT_EQ(ReportOutputFolder(), QStringLiteral("D:/Uit/"));
    // Derived folders follow their base: Wizard/ is put below the report folder, and the language
    // folder keeps 'Bonus rapporten/Language Stirwen/' while the plug-in setting takes the place
    // of the standard Invoegtoepassingen folder.
    EXPECT_EQ(WizardOutputFolder(), QStringLiteral("D:/Uit/Wizard/"));
    EXPECT_EQ(LanguageFolder(), QStringLiteral("E:/Plug/Bonus rapporten/Language Stirwen/"));
    EXPECT_EQ(BackupFolder(), QStringLiteral("F:/Kopie/"));
    // The GEDCOM folder of the start-up is always the standard one.
    EXPECT_EQ(GedcomFolder(), data + QStringLiteral("Gedcom/"));
}

// Templates hang below the program folder and not below the documents folder, so they do not
// change with the kind of build.
TEST_F(FoldersTest, TemplateFoldersLieInTheProgramFolder)
{
    const QString templates = nsStirwen::ProgramFolder() + QStringLiteral("Stirwen-sjablonen/");
    EXPECT_EQ(TemplatesFolder(), templates);
    EXPECT_EQ(StandardReportsFolder(), templates + QStringLiteral("Stirwen-rapporten/"));
    EXPECT_EQ(GraphicReportsFolder(), templates + QStringLiteral("Grafische rapporten/"));
    EXPECT_EQ(WizardTemplatesFolder(), templates + QStringLiteral("Wizard/"));
}

} // namespace
