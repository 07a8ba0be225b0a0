#include "settings/nsStirwenFolder.h"

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace nsStirwenFolder {

namespace {

std::mutex documentsMutex;
QString documentsOverride; // null: ask the system

QString WithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A setting when it holds a folder, else the standard one under the data folder.
QString SettingOr(const QString& setting, const QString& standardName)
{
    return WithSeparator(setting.isEmpty() ? DataFolder() + standardName : setting);
}

} // namespace

QString DocumentsFolder()
{
    {
        std::lock_guard lock(documentsMutex);
        if (!documentsOverride.isNull()) return documentsOverride;
    }
    return QDir::fromNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void SetDocumentsFolder(const QString& folder)
{
    std::lock_guard lock(documentsMutex);
    documentsOverride = folder;
}

QString DataFolder()
{
    QString documents = DocumentsFolder();
    if (documents.endsWith(QLatin1Char('/'))) documents.chop(1);
    // A test build is tested first, so a release candidate run with the test
    // switch keeps its data apart from the candidate's.
    if (nsStirwen::IsTestBuild) return documents + QStringLiteral("/Stirwen beta/");
    if (nsStirwen::IsReleaseCandidate) return documents + QStringLiteral("/Stirwen RC/");
    return documents + QStringLiteral("/Stirwen/");
}

QString GedcomFolder()
{
    return DataFolder() + QStringLiteral("Gedcom/");
}

QString GedcomImportFolder()
{
    return SettingOr(Nsprogrammasettings::ProgramSettings.Path.GedcomImport, QStringLiteral("Gedcom"));
}

QString GedcomExportFolder()
{
    return SettingOr(Nsprogrammasettings::ProgramSettings.Path.GedcomExport, QStringLiteral("Gedcom"));
}

QString PluginFolder()
{
    return SettingOr(nsStirwenSettings::PreferencesReportPath.ReportAndPlugin,
                     QStringLiteral("Invoegtoepassingen"));
}

QString ReportOutputFolder()
{
    return SettingOr(nsStirwenSettings::PreferencesReportPath.Report, QStringLiteral("Rapportuitvoer"));
}

QString WizardOutputFolder()
{
    return ReportOutputFolder() + QStringLiteral("Wizard/");
}

QString TreesFolder()
{
    return SettingOr(Nsprogrammasettings::ProgramSettings.Path.FileNew, QStringLiteral("Stambomen"));
}

QString BackupFolder()
{
    return SettingOr(nsStirwenSettings::PreferencesBackup.BackupFolder, QStringLiteral("Veiligheidskopieën"));
}

QString TemplatesFolder()
{
    return nsStirwen::ProgramFolder() + QStringLiteral("Stirwen-sjablonen/");
}

QString StandardReportsFolder()
{
    return TemplatesFolder() + QStringLiteral("Stirwen-rapporten/");
}

QString GraphicReportsFolder()
{
    return TemplatesFolder() + QStringLiteral("Grafische rapporten/");
}

QString WizardTemplatesFolder()
{
    return TemplatesFolder() + QStringLiteral("Wizard/");
}

QString BonusReportsFolder()
{
    return PluginFolder() + QStringLiteral("Bonus rapporten/");
}

QString LanguageFolder()
{
    return BonusReportsFolder() + QStringLiteral("Language Stirwen/");
}

} // namespace nsStirwenFolder
