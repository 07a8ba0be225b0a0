// The template file of a report entry, by kind, on a small plug-in folder.
#include "SettingsFixture.h"

#include "settings/ReportFilePath.h"

#include <QDir>

namespace {

class ReportFilePathTest : public SettingsFixture
{
protected:
    // The base SetUp() goes first, and then the plug-in folder is pointed at a folder inside the
    // test's own directory, so the links and reports written there are the ones looked up.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        nsStirwenSettings::PreferencesReportPath.ReportAndPlugin = m_dir.MakeDir(QStringLiteral("plug"));
    }
};

TEST_F(ReportFilePathTest, EachKindLeadsToItsFile)
{
    const QString templates = nsStirwenFolder::TemplatesFolder();
    const QString plugins = nsStirwenFolder::PluginFolder();
    const QString target = m_dir.Write(QStringLiteral("plug/Pak/Doel.qsj"), "sjabloon");
    // The link holds a path relative to its own folder, so Doel.qsj leads to plug/Pak/Doel.qsj.
    m_dir.Write(QStringLiteral("plug/Pak/Naar.qlnk"), "Doel.qsj\r\n");
    m_dir.Write(QStringLiteral("elders/Buiten.qsj"), "buiten");
    // Leads out of the plug-in folder to Buiten.qsj. That file exists, so the empty result
    // expected for it is due to where it lies and not to a missing target.
    m_dir.Write(QStringLiteral("plug/Pak/Weg.qlnk"), "../../elders/Buiten.qsj\r\n");
    m_dir.Write(QStringLiteral("plug/Pak/Windows.lnk"), "L\0\0\0");
    auto& recent = Nsprogrammasettings::ProgramSettings.Path.RecentReports;
    // Fills the first and the last slot; slot 3 stays empty, and 10 and -1 fall outside the array.
    // Those three must give an empty path.
    recent[0] = QStringLiteral("/ergens/Eerste.qsj");
    recent[9] = QStringLiteral("/ergens/Laatste.qsj");

    const struct
    {
        const char* naam;
        int soort;
        int positie;
        // An empty value means that the entry leads to no file.
        QString verwacht;
    } gevallen[] = {
        {"Stirwen-rapporten/Kwartierstaat", RapportSoort::StandaardTekst, 0,
         templates + QStringLiteral("Stirwen-rapporten/Kwartierstaat.qsj")},
        {"Kwartierstaat (Grafisch)", RapportSoort::StandaardGrafisch, 0,
         templates + QStringLiteral("Grafische rapporten/Kwartierstaat (Grafisch).qsj")},
        {"Eigen/Lijst", RapportSoort::Overig, 0, plugins + QStringLiteral("Eigen/Lijst.qsj")},
        // A Windows shortcut cannot be followed here: the main window says the
        // report is not found.
        {"Pak/Windows", RapportSoort::Snelkoppeling, 0, QString()},
        {"Pak/Naar", RapportSoort::Koppeling, 0, QDir::cleanPath(target)},
        {"Pak/Weg", RapportSoort::Koppeling, 0, QString()},
        {"Pak/Ontbreekt", RapportSoort::Koppeling, 0, QString()},
        {"", RapportSoort::Recent, 0, QStringLiteral("/ergens/Eerste.qsj")},
        {"", RapportSoort::Recent, 9, QStringLiteral("/ergens/Laatste.qsj")},
        {"", RapportSoort::Recent, 3, QString()},
        {"", RapportSoort::Recent, 10, QString()},
        {"", RapportSoort::Recent, -1, QString()},
        {"/vol/pad/Los.qsj", 7, 0, QStringLiteral("/vol/pad/Los.qsj")},
        {"/vol/pad/Los.qsj", RapportSoort::Dieper, 0, QStringLiteral("/vol/pad/Los.qsj")},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(std::string(g.naam) + " kind " + std::to_string(g.soort) + " at " +
                     std::to_string(g.positie));
        const QString pad = ReportFilePath(QString::fromUtf8(g.naam), g.soort, g.positie);
        // Paths are cleaned before the comparison, so doubled separators or dot parts make no
        // difference. Where nothing is expected, the result is compared as it came.
        EXPECT_EQ(g.verwacht.isEmpty() ? pad : QDir::cleanPath(pad), g.verwacht);
    }
}

} // namespace
