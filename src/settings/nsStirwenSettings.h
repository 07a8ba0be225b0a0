#pragma once
// The user settings: one value per key of the profile file (an INI file in the
// program folder, named by the program setting Profile/Ini). Every window reads
// and changes them directly; a change reaches the file at the next save.
//
// The values are written on the user-interface thread only. A worker that needs
// them copies UserSettings when it starts and reads its copy, so a change made
// while it runs never tears a text under it.

#include <QString>

#include <cstdint>

namespace nsStirwenSettings {

struct TPreferencesMain
{
    int32_t Tab = 0;
    bool CheckForUpdates = false;
    int32_t FontSize = 0;
    bool operator==(const TPreferencesMain&) const = default;
};

struct TPreferencesReport
{
    bool PublishCode = false;
    bool PublishIndex = false;
    QString Font;
    int32_t FontSize = 0;
    bool PublishReliability = false;
    // Indexed by certainty level: 0 certain, 1 probable, 2 doubtful, 3 unreliable.
    QString ReliabilityText[4];
    bool NumberingConsecutive = false;
    bool NumberingSub = false;
    bool NumberingRomain = false;
    bool PresentToPast = false;
    bool PastToPresent = false;
    bool LineMale = false;
    bool LineFemale = false;
    bool GenerationLimit = false;
    int32_t GenerationAmount = 0;
    bool Gendex = false;
    int32_t IECompatibilityMode = 0;
    bool operator==(const TPreferencesReport&) const = default;
};

struct TPreferencesReportPath
{
    QString Report;
    QString ReportAndPlugin;
    QString TextAncestor;
    QString TextTreeRoot;
    QString TextDecendant;
    QString GraphicAncestor;
    QString GraphicDecendant;
    bool operator==(const TPreferencesReportPath&) const = default;
};

struct TPreferencesReportGraphic
{
    int32_t ColorMale = 0;
    int32_t ColorFemale = 0;
    int32_t ColorUnknown = 0;
    int32_t ImageWidth = 0;
    bool PublishGender = false;
    bool PublishRegisteredAncestors = false;
    int32_t AncestorsGenerations = 0;
    bool PublishDescendantDateAndPlace = false;
    int32_t DescendantGenerations = 0;
    bool PublishPedigreeRepeat = false;
    bool PublishPedigreeNumber = false;
    bool operator==(const TPreferencesReportGraphic&) const = default;
};

struct TPreferencesReportText
{
    bool PublishSecretText = false;
    bool PublishSource = false;
    bool PublishWitness = false;
    bool PublishChildren = false;
    bool PublishImage = false;
    bool PublishSingleImage = false;
    bool PublishImagePartner = false;
    bool PublishNoteBirth = false;
    bool PublishNoteDeath = false;
    bool PublishNotePerson = false;
    bool PublishNotePublish = false;
    bool PublishNoteMarriage = false;
    bool CheckDeath = false;
    int32_t CheckDeathAge = 0;
    QString CheckDeathText;
    bool PublishAddress = false;
    bool PublishOccupation = false;
    bool PublishFunction = false;
    bool PublishLordship = false;
    bool PublishDecoration = false;
    bool PublishEducation = false;
    bool PublishPredicate = false;
    bool PublishReligion = false;
    bool PublishTitle = false;
    bool PublishMention = false;
    bool PublishAdditional = false;
    bool DescendentsGeneration = false;
    bool DescendentsBranch = false;
    bool NameOfDay = false;
    bool NameOfMonth = false;
    int32_t ImageHeight = 0;
    int32_t ImageWidth = 0;
    bool PedigreeRepeat = false;
    bool operator==(const TPreferencesReportText&) const = default;
};

// Colours are Windows colour values 0x00BBGGRR.
struct TPreferencesScreen
{
    int32_t ColorStandard = 0;
    int32_t ColorAncestors = 0;
    int32_t ColorTreeRoot = 0;
    int32_t ColorDescendants = 0;
    int32_t ColorSelection = 0;
    int32_t ColorFrame = 0;
    int32_t ColorPrimary = 0;
    int32_t ColorSecondary = 0;
    bool ColorIncludeLists = false;
    bool ShowTabNote = false;
    bool ShowTabFile = false;
    bool ShowTabFact = false;
    bool ShowTabTodo = false;
    bool ShowListNote = false;
    bool ShowListFile = false;
    bool ShowListFact = false;
    bool ShowListTodo = false;
    bool ShowPersonNote = false;
    bool ShowPersonFile = false;
    bool ShowPersonFact = false;
    bool ShowPersonTodo = false;
    bool operator==(const TPreferencesScreen&) const = default;
};

struct TPreferencesScreenMain
{
    bool ShowHint = false;
    bool ShowReliability = false;
    bool ShowGender = false;
    bool ShowBaptismAndBurialDate = false;
    bool ChronologyVisible = false;
    bool ShowImages = false;
    bool ShowPersons = false;
    bool ShowNote = false;
    bool AutomaticTab = false;
    bool ShowRelationshipWithoutDescription = false;
    bool operator==(const TPreferencesScreenMain&) const = default;
};

struct TPreferencesScreenSource
{
    bool ShowSources = false;
    bool operator==(const TPreferencesScreenSource&) const = default;
};

// Packed dates (objDate); 0 is no limit.
struct TPreferencesScreenCalendar
{
    int32_t BornAfter = 0;
    int32_t DiedAfter = 0;
    bool operator==(const TPreferencesScreenCalendar&) const = default;
};

struct TPreferencesPrivacy
{
    bool Active = false;
    int32_t YearsAfterDeath = 0;
    int32_t YearsAfterRelation = 0;
    int32_t YearsAfterBirth = 0;
    bool PublishNothing = false;
    bool PublishName = false;
    bool PublishText = false;
    QString TextToPublish;
    bool operator==(const TPreferencesPrivacy&) const = default;
};

struct TPreferencesGedcom
{
    bool ExportNonStandardTags = false;
    bool ExportSecretText = false;
    bool ExportSecretTextWithoutMarks = false;
    bool ExportSource = false;
    bool ExportCode = false;
    bool ExportWitness = false;
    bool ExportChild = false;
    bool ExportImage = false;
    bool ImagePublic = false;
    bool ImageOne = false;
    bool ImageCopy = false;
    bool ExportNoteBirth = false;
    bool ExportNoteDeath = false;
    bool ExportNotePerson = false;
    bool ExportNotePublish = false;
    bool ExportNoteRelation = false;
    bool UseSpfx = false;
    bool ExportFactAddress = false;
    bool ExportFactOccupation = false;
    bool ExportFactFunction = false;
    bool ExportFactLordship = false;
    bool ExportFactDecoration = false;
    bool ExportFactEducation = false;
    bool ExportFactPredicate = false;
    bool ExportFactReligion = false;
    bool ExportFactTitle = false;
    bool ExportFactMention = false;
    bool ExportFactAdditional = false;
    int32_t CharacterSet = 0;
    bool operator==(const TPreferencesGedcom&) const = default;
};

struct TPreferencesBackup
{
    QString BackupFolder;
    bool Reindex = false;
    bool Files = false;
    bool BackupOnExit = false;
    int32_t BackupMaximum = 0;
    bool operator==(const TPreferencesBackup&) const = default;
};

struct TPreferencesOnlineServices
{
    bool PrivacyFilter = false;
    bool UseOnlineServices = false;
    bool UseMyHeritage = false;
    bool operator==(const TPreferencesOnlineServices&) const = default;
};

struct TPreferencesOnlineServicesMyHeritage
{
    int32_t Type = 0;
    bool MatchesConfirmed = false;
    bool MatchesPending = false;
    bool MatchesRejected = false;
    int32_t MinimalConfidence = 0;
    bool CallMyHeritageFromStirwen = false;
    bool MyHeritageOffline = false;
    int32_t MyHeritageError = 0;
    bool operator==(const TPreferencesOnlineServicesMyHeritage&) const = default;
};

struct TPreferencesUser
{
    QString Name;
    QString Street;
    QString Zip;
    QString Place;
    QString County;
    QString Land;
    QString Telephone;
    QString Fax;
    QString Email;
    QString WWW;
    bool operator==(const TPreferencesUser&) const = default;
};

// Read and written only in a test build.
struct TPreferencesTest
{
    bool SimulatieProduction = false;
    bool SimulateXP = false;
    bool CodeSite = false;
    bool MyHeritageMonitor = false;
    bool operator==(const TPreferencesTest&) const = default;
};

struct TUserSettings
{
    TPreferencesMain PreferencesMain;
    TPreferencesReport PreferencesReport;
    TPreferencesReportPath PreferencesReportPath;
    TPreferencesReportGraphic PreferencesReportGraphic;
    TPreferencesReportText PreferencesReportText;
    TPreferencesScreen PreferencesScreen;
    TPreferencesScreenMain PreferencesScreenMain;
    TPreferencesScreenSource PreferencesScreenSource;
    TPreferencesScreenCalendar PreferencesScreenCalendar;
    TPreferencesPrivacy PreferencesPrivacy;
    TPreferencesGedcom PreferencesGedcom;
    TPreferencesBackup PreferencesBackup;
    TPreferencesOnlineServices PreferencesOnlineServices;
    TPreferencesOnlineServicesMyHeritage PreferencesOnlineServicesMyHeritage;
    TPreferencesUser PreferencesUser;
    TPreferencesTest PreferencesTest;
    bool operator==(const TUserSettings&) const = default;
};

// The values of the whole run: zero, false and empty until the start-up read.
inline TUserSettings UserSettings;

// Each section under its own name, for the code that uses one section.
inline TPreferencesMain& PreferencesMain = UserSettings.PreferencesMain;
inline TPreferencesReport& PreferencesReport = UserSettings.PreferencesReport;
inline TPreferencesReportPath& PreferencesReportPath = UserSettings.PreferencesReportPath;
inline TPreferencesReportGraphic& PreferencesReportGraphic = UserSettings.PreferencesReportGraphic;
inline TPreferencesReportText& PreferencesReportText = UserSettings.PreferencesReportText;
inline TPreferencesScreen& PreferencesScreen = UserSettings.PreferencesScreen;
inline TPreferencesScreenMain& PreferencesScreenMain = UserSettings.PreferencesScreenMain;
inline TPreferencesScreenSource& PreferencesScreenSource = UserSettings.PreferencesScreenSource;
inline TPreferencesScreenCalendar& PreferencesScreenCalendar = UserSettings.PreferencesScreenCalendar;
inline TPreferencesPrivacy& PreferencesPrivacy = UserSettings.PreferencesPrivacy;
inline TPreferencesGedcom& PreferencesGedcom = UserSettings.PreferencesGedcom;
inline TPreferencesBackup& PreferencesBackup = UserSettings.PreferencesBackup;
inline TPreferencesOnlineServices& PreferencesOnlineServices = UserSettings.PreferencesOnlineServices;
inline TPreferencesOnlineServicesMyHeritage& PreferencesOnlineServicesMyHeritage =
    UserSettings.PreferencesOnlineServicesMyHeritage;
inline TPreferencesUser& PreferencesUser = UserSettings.PreferencesUser;
inline TPreferencesTest& PreferencesTest = UserSettings.PreferencesTest;

// Reads the profile and, when the file did not exist, creates it with the values
// just read (the defaults). An empty path does nothing.
void LoadUserSettings(const QString& path);
// Writes the profile; an empty path does nothing. Throws StwError when the file
// cannot be written; the file then stays as it was.
void SaveUserSettings(const QString& path);

// Every key from the file, a missing file or key giving the default. The test
// section is read only in a test build.
void ReadUserSettings(const QString& path);
// Every key into the file in one atomic rewrite; keys the writer does not write
// (other sections, remembered answers, keys of older versions) keep their lines.
void WriteUserSettings(const QString& path);

} // namespace nsStirwenSettings
