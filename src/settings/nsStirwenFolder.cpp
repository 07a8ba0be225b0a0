#include "settings/nsStirwenFolder.h"

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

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
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::fromNativeSeparators(documents);
}

namespace {

// Where the data folder starts: the documents folder, or the user's home when
// there is none, never the root of the file system.
QString DataFolderBase()
{
    QString base = DocumentsFolder();
    if (base.isEmpty()) base = QDir::fromNativeSeparators(QDir::homePath());
    if (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

std::mutex shippedMutex;
QString shippedOverride;        // null: beside the executable
QStringList filledTemplateFolders; // targets already filled in this run

QString ShippedTemplatesFolder()
{
    {
        std::lock_guard lock(shippedMutex);
        if (!shippedOverride.isNull()) return WithSeparator(shippedOverride);
    }
    const QString executableFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return WithSeparator(QDir::fromNativeSeparators(executableFolder)) + QStringLiteral("Stirwen-sjablonen/");
}

// Copies every shipped template that the user's folder lacks; a template the
// user has (and may have changed) is kept. Links among the shipped files are
// not followed.
void FillTemplates(const QString& shipped, const QString& target)
{
    if (QDir::cleanPath(shipped) == QDir::cleanPath(target) || !QFileInfo(shipped).isDir()) return;
    {
        std::lock_guard lock(shippedMutex);
        if (filledTemplateFolders.contains(target)) return;
        filledTemplateFolders.append(target);
    }
    QDirIterator it(shipped, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy = target + QDir(shipped).relativeFilePath(source);
        if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) continue;
        QDir().mkpath(QFileInfo(copy).absolutePath());
        if (QFile::copy(source, copy))
            QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner | QFile::ReadOwner);
    }
}

} // namespace

void ZetShippedTemplatesFolder(const QString& folder)
{
    std::lock_guard lock(shippedMutex);
    shippedOverride = folder;
    filledTemplateFolders.clear();
}

void ZetDocumentsFolder(const QString& folder)
{
    std::lock_guard lock(documentsMutex);
    documentsOverride = folder;
}

QString DataFolder()
{
    const QString documents = DataFolderBase();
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
    // The program folder is per user when the install cannot be written: the
    // templates shipped beside the program are copied there when missing.
    const QString folder = nsStirwen::ProgramFolder() + QStringLiteral("Stirwen-sjablonen/");
    FillTemplates(ShippedTemplatesFolder(), folder);
    return folder;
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
