#pragma once
// The program's standard folders, derived from the user's documents folder, the
// program folder and a few settings at the moment of the call. Every folder ends
// with '/'. Nothing here creates a folder or checks that one exists, except that
// TemplatesFolder fills the user's copy of the shipped templates.

#include <QString>

namespace nsStirwenFolder {

// The user's documents folder as the system reports it, or the one set for tests.
QString DocumentsFolder();
// Replaces the system's documents folder (tests); a null text goes back to the system's.
void ZetDocumentsFolder(const QString& folder);

// Documents folder + "/Stirwen beta/" in a test build, "/Stirwen RC/" in a release
// candidate, else "/Stirwen/". Without a documents folder it starts at the user's home.
QString DataFolder();
QString GedcomFolder();
// The last folders of the GEDCOM dialogs (program settings), else DataFolder + "Gedcom".
QString GedcomImportFolder();
QString GedcomExportFolder();
// The user settings of these folders when set, else a folder under DataFolder.
QString PluginFolder();
QString ReportOutputFolder();
QString WizardOutputFolder();
// The folder of the last new tree (program settings), else DataFolder + "Stambomen".
QString TreesFolder();
QString BackupFolder();
// The templates shipped with the program, in the program folder; when that is
// the per-user folder, the shipped templates it lacks are first copied into it
// from beside the executable (once per run).
QString TemplatesFolder();
// Where the shipped templates lie (tests); a null text goes back to the
// executable's folder + "Stirwen-sjablonen/".
void ZetShippedTemplatesFolder(const QString& folder);
QString StandardReportsFolder();
QString GraphicReportsFolder();
QString WizardTemplatesFolder();
QString BonusReportsFolder();
// Home of the translation tables.
QString LanguageFolder();

} // namespace nsStirwenFolder
