#pragma once
// The program settings: what the program remembers about itself between runs
// (window positions and sizes, side windows that were open, the layout of the
// main window and of the list grids, recent files and folders, the interface
// language, options last chosen in a few dialogs, the profile in use). They live
// in the program settings file beside the program (".iniprogram").
//
// Every window reads and changes these values directly on the user-interface
// thread; a change reaches the file at the next WriteProgramSettings.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Nsprogrammasettings {

// Position and size of a window, in pixels.
struct TWindowPos
{
    int32_t ScreenTop = 0;
    int32_t ScreenLeft = 0;
    int32_t ScreenHeight = 0;
    int32_t ScreenWidth = 0;
    bool operator==(const TWindowPos&) const = default;
};

// A window that the main window reopens at start-up when it was open at exit.
struct TSideWindow : TWindowPos
{
    bool Visible = false;
    bool operator==(const TSideWindow&) const = default;
};

// The column table of a list grid of N data columns.
template <int N> struct TColumnTable
{
    static constexpr int Count = N;
    // The data column shown at each grid position.
    int32_t ColumnOrder[N] = {};
    // Width at which each data column is shown, 0 when it is hidden.
    int32_t ColumnVWidth[N] = {};
    // Width a hidden data column gets back when it is shown again.
    int32_t ColumnWidth[N] = {};
    // Sort keys as data column plus one; the first 0 ends the list.
    int32_t ColumnSort[N] = {};
    bool operator==(const TColumnTable&) const = default;
};

struct TCheck : TWindowPos
{
    // Options of the check wizard.
    bool NoRelation = false;
    bool Double = false;
    bool Database = false;
    bool Age = false;
    bool Gender = false;
    bool Stillborn = false;
    bool DateOrder = false;
    bool Person = false;
    bool Partner = false;
    bool Child = false;
    bool Parent = false;
    bool Fact = false;
    bool Excluded = false;
    bool Mark = false;
    int32_t AgeLimit = 0;
    bool operator==(const TCheck&) const = default;
};

struct TGroup : TWindowPos
{
    int32_t PanleLeftWidth = 0;
    bool Visible = false;
    bool operator==(const TGroup&) const = default;
};

struct TGroupSelection
{
    bool Person = false;
    bool Ancestor = false;
    bool Lineage = false;
    bool Matrilineal = false;
    bool AncestorAndDescendant = false;
    bool Descendant = false;
    bool Genealogy = false;
    bool DescendantFemale = false;
    bool Relationship = false;
    int32_t RelationshipGenerations = 0;
    bool Parent = false;
    bool Sibling = false;
    bool SiblingPartner = false;
    bool SiblingParentPartner = false;
    bool Partner = false;
    bool PartnerParent = false;
    bool Child = false;
    bool ChildPartner = false;
    bool ChildPartnerParent = false;
    bool Witness = false;
    bool Connections = false;
    bool operator==(const TGroupSelection&) const = default;
};

struct TMain
{
    QString Recent;
    bool BigFont = false;
    bool NotAutoComplete = false;
    // A packed date: the update dialog stays away while today is below it.
    int32_t ShowAutoUpdate = 0;
    QString Language;
    int32_t PackFactor = 0;
    // The web page of the support forum ("Online Support..."); the item is
    // hidden while it is empty and opens only an http or https address.
    QString SupportForum;
    bool operator==(const TMain&) const = default;
};

struct TMainScreen : TWindowPos
{
    int32_t MaterialWidth = 0;
    int32_t PanelFotoTitleHeight = 0;
    int32_t PanelLeftWidth = 0;
    int32_t PanelLeftHeight = 0;
    int32_t MdPartnerPos = 0;
    int32_t MdPartnerHeight = 0;
    int32_t MdChildPos = 0;
    int32_t MdChildHeight = 0;
    int32_t MdParentPos = 0;
    int32_t MdParentHeight = 0;
    int32_t MdSiblingPos = 0;
    int32_t MdSiblingHeight = 0;
    int32_t PanelCenterWidth = 0;
    int32_t PanelCenterHeight = 0;
    int32_t RelationshipWidth = 0;
    int32_t ToolBarFileLeft = 0;
    int32_t ToolBarFileTop = 0;
    int32_t ToolBarGoToLeft = 0;
    int32_t ToolBarGoToTop = 0;
    int32_t ToolBarFamilyLeft = 0;
    int32_t ToolBarFamilyTop = 0;
    int32_t ToolBarReportLeft = 0;
    int32_t ToolBarReportTop = 0;
    int32_t ToolBarSearchLeft = 0;
    int32_t ToolBarSearchTop = 0;
    int32_t ToolBarHelpLeft = 0;
    int32_t ToolBarHelpTop = 0;
    bool ToolBarFileVisible = false;
    bool ToolBarPersonVisible = false;
    bool ToolBarExtraVisible = false;
    bool ToolBarGotoVisible = false;
    bool ToolBarScreenVisible = false;
    bool ToolBarReportVisible = false;
    bool ToolBarFamilyVisible = false;
    bool ToolBarSearchVisible = false;
    bool ToolBarHelpVisible = false;
    int32_t TabMarriage = 0;
    int32_t TabRegistration = 0;
    int32_t TabLivingTogether = 0;
    int32_t TabCurrent = 0;
    int32_t RelationshipLeftWidth = 0;
    int32_t RelationshipLeftColumnWidth = 0;
    int32_t RelationshipRightColumnWidth = 0;
    int32_t ChronologyColumnWidth = 0;
    int32_t FactColumn0Width = 0;
    int32_t FactColumn1Width = 0;
    int32_t FactColumn2Width = 0;
    int32_t FactColumn3Width = 0;
    int32_t PersonPanelTop = 0;
    int32_t BirthPanelTop = 0;
    int32_t MarriagePanelTop = 0;
    int32_t DeathPanelTop = 0;
    int32_t FactPanelTop = 0;
    int32_t RelationshipPanelTop = 0;
    int32_t GroupPanelTop = 0;
    // MainScreen/ReadOnly is read into and written from nsStirwen::ReadOnlyChoice
    // directly; it has no member here.
    bool operator==(const TMainScreen&) const = default;
};

struct TMaintenance : TWindowPos
{
    int32_t ListWidth = 0;
    int32_t ColumnWidthList = 0;
    int32_t ColumnWidthResult = 0;
    int32_t Last = 0;
    bool Visible = false;
    bool operator==(const TMaintenance&) const = default;
};

// Dialogs that remember only where they stood.
struct TDialogPos
{
    int32_t ScreenTop = 0;
    int32_t ScreenLeft = 0;
    bool operator==(const TDialogPos&) const = default;
};

inline constexpr int RecentCount = 10;

struct TPath
{
    QString GedcomImport;
    QString GedcomExport;
    QString ReportSave;
    QString FileNew;
    QString FileOpen;
    // Most recent first.
    QString FileHistory[RecentCount];
    // Most recent first; the first empty slot ends the list.
    QString RecentReports[RecentCount];
    QString Translation;
    QString Files;
    bool operator==(const TPath&) const = default;
};

inline constexpr int PersonsListColumns = 19;
inline constexpr int MaterialListColumns = 8;
inline constexpr int FactListColumns = 7;
inline constexpr int SourceListColumns = 5;

struct TPersonsList : TWindowPos
{
    bool LockSort = false;
    bool Visible = false;
    int32_t Sort = 0;
    TColumnTable<PersonsListColumns> Columns;
    // Data columns whose header click does not sort, ended by 0. Not stored.
    int32_t NoSortColumns[3] = {};
    bool operator==(const TPersonsList&) const = default;
};

struct TRelationship : TWindowPos
{
    int32_t SplitHorizontal = 0;
    int32_t SplitVertical = 0;
    bool AutomaticCalculation = false;
    bool Visible = false;
    bool operator==(const TRelationship&) const = default;
};

struct TReportDialog
{
    bool ShowDetails = false;
    bool operator==(const TReportDialog&) const = default;
};

struct TReportScreen : TWindowPos
{
    int32_t SplitHorizontal = 0;
    bool Visible = false;
    bool operator==(const TReportScreen&) const = default;
};

struct TScreens : TWindowPos
{
    bool Visible = false;
    bool Pin = false;
    bool operator==(const TScreens&) const = default;
};

struct TGedcomImport
{
    bool InCurrenTree = false;
    bool UnknownToNote = false;
    bool ConvertPrefix = false;
    bool NameUpperAndLowercase = false;
    bool operator==(const TGedcomImport&) const = default;
};

// The material window; its sort lock is kept in MaterialList.
struct TMaterial : TWindowPos
{
    int32_t PanelRT = 0;
    int32_t PanelRTT = 0;
    int32_t PanelLeftWidth = 0;
    bool operator==(const TMaterial&) const = default;
};

template <int N> struct TListGrid
{
    bool SortLock = false;
    bool Visible = false;
    TColumnTable<N> Columns;
    bool operator==(const TListGrid&) const = default;
};

struct TFileSearch
{
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t ColumnWidth[6] = {};
    bool operator==(const TFileSearch&) const = default;
};

struct TSystem
{
    // A packed date: the day the donation menu item was last highlighted.
    int32_t Dk = 0;
    bool operator==(const TSystem&) const = default;
};

// Where the online matching service lives: configuration of the deployment,
// kept in the settings so that no build carries it in its code.
struct TOnlineService
{
    // The broker endpoint the matching sends its requests to (https).
    QString ServerUrl;
    // The matching service's web site, for its information pages.
    QString Address;
    // The partner identifier the matching and the information pages send.
    QString PartnerId;
    // The matching service's scheme and host, where the match lists are read
    // (https; http only on the loopback host).
    QString MatchingUrl;
    bool operator==(const TOnlineService&) const = default;
};

struct TProfile
{
    // File name of the user settings profile in use, in the program folder.
    QString Ini;
    bool operator==(const TProfile&) const = default;
};

struct TProgramSettings
{
    TSideWindow Calendar;
    TCheck Check;
    TWindowPos Connect;
    TGroup Group;
    TGroupSelection GroupSelection;
    TWindowPos Help;
    TWindowPos ImageViewer;
    TMain Main;
    TMainScreen MainScreen;
    TMaintenance Maintenance;
    TSideWindow Note;
    TDialogPos PrivacyFilterDialog;
    TDialogPos QuestionDialog;
    TPath Path;
    TPersonsList PersonsList;
    TWindowPos Plugin;
    TRelationship Relationship;
    TReportDialog ReportDialog;
    TReportScreen ReportScreen;
    TScreens Screens;
    TWindowPos TextViewer;
    TGedcomImport GedcomImport; // section "GEDCOM import"
    TMaterial Material;
    TListGrid<MaterialListColumns> MaterialList;
    TWindowPos Fact;
    TListGrid<FactListColumns> FactList; // its Visible is not stored
    TWindowPos Source;
    TListGrid<SourceListColumns> SourceList;
    TFileSearch FileSearch;
    TSystem System;
    TProfile Profile;
    TOnlineService OnlineService;
    bool operator==(const TProgramSettings&) const = default;
};

// The values of the whole run: zero, false and empty until the start-up read.
inline TProgramSettings ProgramSettings;

// Reads every key of the file (the program settings file when the path is empty),
// each with its default. A missing file reads as all defaults.
void ReadProgramSettings(const QString& path = QString());
// Writes every key into the program settings file, whatever file was read, in one
// atomic rewrite; keys it does not write keep their lines. Throws StwError when
// the file cannot be written.
void WriteProgramSettings();
// The profile in use without folder and extension, for captions.
QString ProfileName();

// Put a list's standard columns back; the caller redraws its grid.
void ResetPersonListColumns();
void ResetMaterialListColumns();
void ResetSourceListColumns();

// The recent-reports list in Path.RecentReports. A path counts by its value at
// the start of the call, also when it is one of the slots itself.
void AddRecentReport(const QString& path);
void RemoveRecentReport(const QString& path);
// True when the path equals one of the first n slots before the first empty one.
bool IsRecentReport(const QString& path, int n);

// The whole start-up load: an old configuration file, the program settings and
// the user settings profile; missing files are written with their defaults.
void LoadSettingsAtStartup();
// The program settings, then the profile in use. Throws StwError when a file
// cannot be written; when the program settings fail, the profile is not written.
void SaveAllSettings();

// The old configuration file of the program: its name with ".cfg" in the
// program folder.
QString OldConfigPath();
// Converts the old configuration file into the settings in memory (both the
// program and the user settings). Throws StwError "Kan Stirwen.cfg niet lezen"
// when the file is shorter than its layout, or the error of opening it.
void ConvertOldConfig();
// The conversion of the file's bytes alone (at least the layout's 10900 bytes),
// without the language from the registry.
void ConvertOldConfigBytes(const QByteArray& bytes);
inline constexpr int OldConfigSize = 10900;

// The profile files in the program folder (every ".ini" file), their names
// without extension in alphabetical order.
QStringList ProfileNames();
// Switches to another profile file: saves the current one, loads the chosen one
// (created with defaults when missing) and saves all settings. The profile in
// use is left alone; false then.
bool SwitchProfile(const QString& fileName);
// Deletes the current profile file and goes back to "Stirwen.ini"; the default
// profile itself cannot be deleted (false).
bool DeleteCurrentProfile();

} // namespace Nsprogrammasettings
