// Loading all settings at start-up, saving them together, and the profiles.

#include "settings/CurrentProfile.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/SettingsTable.h"
#include "settings/nsStirwenSettings.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Nsprogrammasettings {

namespace {

const QString DefaultProfile = QStringLiteral("Stirwen.ini");

// Follows Profile.Ini at the moment of the call, so calling it before or after ZetCurrentProfile
// decides which file is read, written or deleted.
QString ProfilePath()
{
    return nsStirwen::ProgramFolder() + ProgramSettings.Profile.Ini;
}

// Folders and case are ignored: "x/STIRWEN.INI" equals "Stirwen.ini".
bool SameFileName(const QString& a, const QString& b)
{
    return FileNamePart(a).compare(FileNamePart(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void LoadSettingsAtStartup()
{
    const QString oldConfig = OldConfigPath();
    if (QFileInfo::exists(oldConfig)) {
        bool converted = false;
        bool readable = true;
        try {
            // A file of any other size is not converted, but readable stays true, so it is still
            // deleted below.
            if (FileSizeOf(oldConfig) == OldConfigSize) {
                ReadProgramSettings(nsStirwen::ProgramFolder() + DefaultProfile);
                ConvertOldConfig();
                converted = true;
            }
        } catch (const StwError& e) {
            // An old file we cannot read must not keep the program from starting;
            // it stays for another attempt at the next start.
            StwLog::Log(QStringLiteral("Oude configuratie ") + oldConfig +
                        QStringLiteral(" is overgeslagen: ") + e.Message());
            readable = false;
        }
        // The converted values must be on disk before the old file goes, and before the reads
        // below load them again.
        if (converted) {
            WriteProgramSettings();
            nsStirwenSettings::SaveUserSettings(ProfilePath());
        }
        if (readable) {
            // Windows refuses to delete a read-only file, so the attributes are reset first.
            SetFileAttributesLogged(oldConfig, FILE_ATTRIBUTE_NORMAL);
            DeleteFileLogged(oldConfig);
        }
    }

    // The program settings come first because they name the profile that ProfilePath then points
    // to.
    ReadProgramSettings();
    ZetCurrentProfile(ProgramSettings.Profile.Ini);
    nsStirwenSettings::LoadUserSettings(ProfilePath());
    if (!QFileInfo::exists(nsStirwen::ProgramSettingsPath())) WriteProgramSettings();
}

void SaveAllSettings()
{
    WriteProgramSettings();
    nsStirwenSettings::SaveUserSettings(ProfilePath());
}

void ZetCurrentProfile(const QString& fileName)
{
    ProgramSettings.Profile.Ini = fileName;
    // The program globals name the same file for the code outside the settings
    // (the remembered answers of the question dialog, the start-up clean-up).
    nsStirwen::ZetUserSettingsFile(fileName);
}

QStringList ProfileNames()
{
    const QStringList files =
        QDir(nsStirwen::ProgramFolder())
            .entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    QStringList names;
    for (const QString& file : files) {
        if (IsPlatformHelperFileName(file)) continue;
        // Drops the four characters of ".ini", so "Stirwen.ini" is listed as "Stirwen".
        names.append(file.left(file.size() - 4));
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Returns false, with nothing saved or loaded, when the chosen profile is already the current one.
bool SwitchProfile(const QString& fileName)
{
    if (SameFileName(fileName, ProgramSettings.Profile.Ini)) return false;
    // Must run while Profile.Ini still names the old profile; after ZetCurrentProfile the old
    // values would overwrite the chosen file.
    nsStirwenSettings::SaveUserSettings(ProfilePath());
    const QString chosen = FileNamePart(fileName);
    nsStirwenSettings::LoadUserSettings(nsStirwen::ProgramFolder() + chosen);
    ZetCurrentProfile(chosen);
    SaveAllSettings();
    return true;
}

// The default profile is never deleted, since it is what the program falls back to here. The
// deleted profile's values in memory are not saved but replaced by those of the default.
bool DeleteCurrentProfile()
{
    if (SameFileName(ProgramSettings.Profile.Ini, DefaultProfile)) return false;
    DeleteFileLogged(ProfilePath());
    nsStirwenSettings::LoadUserSettings(nsStirwen::ProgramFolder() + DefaultProfile);
    ZetCurrentProfile(DefaultProfile);
    SaveAllSettings();
    return true;
}

} // namespace Nsprogrammasettings
