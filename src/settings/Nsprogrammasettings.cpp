/*
 * Describes the program settings as one list of keys, each tying a section and key name in the
 * settings file to a variable, a default and sometimes a hook. BuildKeys fills that list section
 * by section and then adjusts a few finished keys; ProgramSettingKeys builds it on first use and
 * keeps it. ReadProgramSettings and WriteProgramSettings both walk this list, so a key added there
 * is handled in both directions. Some hooks and accessors reach past the ProgramSettings structure
 * into the nsStirwen globals and the WebSite address. The reset functions at the end bypass the
 * list and change only the column tables in memory, which reach the file at the next write.
 */
#include "settings/Nsprogrammasettings.h"

#include "base/Log.h"
#include "base/nsStirwen.h"
#include "settings/ProgramSettingsTable.h"
#include "settings/SettingsTable.h"
#include "settings/WebSite.h"

#include "platform/IniFile.h"

#include <QFileInfo>

namespace Nsprogrammasettings {

namespace {

using P = TProgramSettings;
using Builder = SettingTableBuilder<P>;

// Yields a lambda without captures that returns a reference to the member, so a single accessor
// serves to read the value and to store it. The type must be the member's own type, because a
// non-const reference does not bind to a converted value.
#define STW_REF(type, member) [](P& s) -> type& { return s.member; }
// The member name is turned into the key name, so renaming a member also renames its key and
// values stored under the old name are no longer found. The sec argument selects the member only;
// the section in the file is the one last given to b.Section. InCurrenTree of GedcomImport, for
// example, lands in "GEDCOM import".
#define STW_INT(sec, name, def) b.Integer(QStringLiteral(#name), STW_REF(int32_t, sec.name), def)
#define STW_SIZE(sec, name, def) b.Size(QStringLiteral(#name), STW_REF(int32_t, sec.name), def)
#define STW_BOOL(sec, name, def) b.Boolean(QStringLiteral(#name), STW_REF(bool, sec.name), def)
#define STW_TEXT(sec, name, def) b.Text(QStringLiteral(#name), STW_REF(QString, sec.name), def)
// Takes no default, unlike the macros above. Like them it ends without a semicolon and yields the
// new key, so that a hook can be attached behind the call, as Path/Translation does.
#define STW_PATH(sec, name) b.Path(QStringLiteral(#name), STW_REF(QString, sec.name))

// The four keys of a window's position and size, in file order.
template <class Section> void WindowKeys(Builder& b, Section P::*section, int32_t height, int32_t width)
{
    // The keys join the section opened last, so the caller calls b.Section first. The pointer to
    // member is captured by value because the accessors live on in the key list after this call
    // has returned.
    b.Integer(
        QStringLiteral("ScreenTop"), [section](P& s) -> int32_t& { return (s.*section).ScreenTop; }, 30);
    b.Integer(
        QStringLiteral("ScreenLeft"), [section](P& s) -> int32_t& { return (s.*section).ScreenLeft; }, 30);
    b.Size(
        QStringLiteral("ScreenHeight"), [section](P& s) -> int32_t& { return (s.*section).ScreenHeight; },
        height);
    b.Size(
        QStringLiteral("ScreenWidth"), [section](P& s) -> int32_t& { return (s.*section).ScreenWidth; },
        width);
}

// Opens the section and gives the window a default height of 800 and width of 600. The section
// stays open afterwards, which is why callers can add the window's own keys directly behind this
// call.
template <class Section> void StandardWindow(Builder& b, const QString& name, Section P::*section)
{
    b.Section(name);
    WindowKeys(b, section, 800, 600);
}

// True when the n entries are the numbers 0 to n-1, each once. Range and repeats are enough to
// test: n different values within n possible ones leave none out. With n = 3, {2, 0, 1} passes and
// {0, 2, 2} fails at the last entry.
bool IsColumnPermutation(const int32_t* order, int n)
{
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        // The range tests come before the lookup in seen, since an entry such as -1 or n would
        // index outside the vector.
        if (order[i] < 0 || order[i] >= n || seen[static_cast<size_t>(order[i])]) return false;
        seen[static_cast<size_t>(order[i])] = true;
    }
    return true;
}

// Keeps the first of equal sort keys up to the list's end (the first 0); the
// keys after it move up and the freed places become 0.
void DropRepeatedSortKeys(int32_t* keys, int n)
{
    // Packs the list in place; kept is at most i, so a write does not overtake the reading
    // position. {2, 5, 2, 3, 0} becomes {2, 5, 3, 3, 0} with kept = 3, and the remaining old 3 is
    // cleared below.
    int kept = 0;
    for (int i = 0; i < n && keys[i] != 0; ++i)
        if (std::find(keys, keys + kept, keys[i]) == keys + kept) keys[kept++] = keys[i];
    // Finds the old end of the list from the kept keys onward, as the places freed by packing
    // still hold nonzero leftovers. In the example end moves from 3 to 4 and only index 3 is
    // cleared. Without repeats end stays equal to kept and the fill does nothing.
    int end = kept;
    while (end < n && keys[end] != 0)
        ++end;
    std::fill(keys + kept, keys + end, 0);
}

// A column table: all orders, then each column's shown and stored width, then
// all sort keys. Only the first `readColumns` orders and widths are read.
template <int N>
void ColumnTableKeys(Builder& b, TColumnTable<N>& (*table)(P&), const ColumnDefaults<N>& defaults,
                     int readColumns = N)
{
    // Gives a column that is read an empty function, meaning no condition, and any later column a
    // condition that is false. For the fact list, with 7 columns and readColumns = 6, only the
    // keys ending in 6 get the false condition.
    const auto notRead = [readColumns](int i) {
        return i < readColumns ? std::function<bool(const P&)>() : [](const P&) { return false; };
    };
    for (int i = 0; i < N; ++i) {
        auto& k = b.Integer(
            QStringLiteral("ColumnOrder%1").arg(i),
            [table, i](P& s) -> int32_t& { return table(s).ColumnOrder[i]; }, defaults.order[i]);
        // Grid positions hold data columns counted from 0. These limits judge one key at a time
        // and cannot see a column named twice, so the hook on the last sort key tests the whole
        // row.
        k.minimum = 0;
        k.maximum = N - 1;
        k.readIf = notRead(i);
    }
    for (int i = 0; i < N; ++i) {
        b.Size(
             QStringLiteral("ColumnVWidth%1").arg(i),
             [table, i](P& s) -> int32_t& { return table(s).ColumnVWidth[i]; }, defaults.visibleWidth[i])
            .readIf = notRead(i);
        b.Size(
             QStringLiteral("ColumnWidth%1").arg(i),
             [table, i](P& s) -> int32_t& { return table(s).ColumnWidth[i]; }, defaults.width[i])
            .readIf = notRead(i);
    }
    for (int i = 0; i < N; ++i) {
        auto& k = b.Integer(
            QStringLiteral("ColumnSort%1").arg(i),
            [table, i](P& s) -> int32_t& { return table(s).ColumnSort[i]; }, defaults.sort[i]);
        // Sort keys are data columns plus one, with 0 as the end mark, so the highest value is N
        // and not N - 1. In the source list of 5 columns, key 5 means data column 4.
        k.minimum = 0;
        k.maximum = N;
        // Each grid position shows one data column: an order that names a column
        // twice would lose another one from the grid.
        if (i == N - 1)
            k.afterRead = [table, &defaults, section = k.section](P& s) {
                // This hook sits on the last key of the table, behind the order keys it depends
                // on. It holds defaults by reference, so the defaults passed to ColumnTableKeys
                // must live as long as the key list, which stays until the program ends.
                TColumnTable<N>& t = table(s);
                if (IsColumnPermutation(t.ColumnOrder, N)) return;
                StwLog::Log(QStringLiteral("Kolomvolgorde van %1 is ongeldig; de standaardvolgorde wordt gebruikt")
                                .arg(section));
                // Replaces the whole order, since a partial repair could again name a column
                // twice. Widths and sort keys keep the values they have.
                std::copy(std::begin(defaults.order), std::end(defaults.order), t.ColumnOrder);
            };
    }
}

// Matches on section and key together because key names recur: ScreenTop, for one, exists in many
// sections. The reference points into the vector and becomes invalid when the vector grows, so
// BuildKeys calls this after the last key has been added.
SettingKey<P>& FindKey(std::vector<SettingKey<P>>& keys, const QString& section, const QString& key)
{
    for (auto& k : keys)
        if (k.section == section && k.key == key) return k;
    // The key must exist. Reaching this point is undefined behaviour and not a reported error, so
    // renaming or removing a key that BuildKeys looks up has to be matched in that call.
    Q_UNREACHABLE();
}

// The order of the calls is the order of the list, and several hooks use values whose keys stand
// earlier in it. Moving a key or section can therefore change what such a hook sees.
std::vector<SettingKey<P>> BuildKeys()
{
    std::vector<SettingKey<P>> keys;
    Builder b(keys);

    b.Section(QStringLiteral("Calendar"));
    WindowKeys(b, &P::Calendar, 800, 600);
    STW_BOOL(Calendar, Visible, false);

    StandardWindow(b, QStringLiteral("Check"), &P::Check);
    StandardWindow(b, QStringLiteral("Connect"), &P::Connect);

    StandardWindow(b, QStringLiteral("Group"), &P::Group);
    STW_SIZE(Group, PanleLeftWidth, 300);
    STW_BOOL(Group, Visible, false);

    b.Section(QStringLiteral("GroupSelection"));
    STW_BOOL(GroupSelection, Person, true);
    STW_BOOL(GroupSelection, Ancestor, false);
    STW_BOOL(GroupSelection, Lineage, false);
    STW_BOOL(GroupSelection, Matrilineal, false);
    STW_BOOL(GroupSelection, AncestorAndDescendant, false);
    STW_BOOL(GroupSelection, Descendant, false);
    STW_BOOL(GroupSelection, Genealogy, false);
    STW_BOOL(GroupSelection, DescendantFemale, false);
    STW_BOOL(GroupSelection, Relationship, false);
    STW_INT(GroupSelection, RelationshipGenerations, 3);
    STW_BOOL(GroupSelection, Parent, false);
    STW_BOOL(GroupSelection, Sibling, false);
    STW_BOOL(GroupSelection, SiblingPartner, false);
    STW_BOOL(GroupSelection, SiblingParentPartner, false);
    STW_BOOL(GroupSelection, Partner, false);
    STW_BOOL(GroupSelection, PartnerParent, false);
    STW_BOOL(GroupSelection, Child, false);
    STW_BOOL(GroupSelection, ChildPartner, false);
    STW_BOOL(GroupSelection, ChildPartnerParent, false);
    STW_BOOL(GroupSelection, Witness, false);
    STW_BOOL(GroupSelection, Connections, false);

    StandardWindow(b, QStringLiteral("Help"), &P::Help);
    StandardWindow(b, QStringLiteral("ImageViewer"), &P::ImageViewer);

    b.Section(QStringLiteral("Main"));
    STW_PATH(Main, Recent);
    STW_BOOL(Main, BigFont, false);
    STW_BOOL(Main, NotAutoComplete, false);
    // These two keys have no member in the structure; the value true is given here and nothing in
    // ProgramSettings can change it.
    b.ConstantBoolean(QStringLiteral("ShowIntro6000"), true);
    b.ConstantBoolean(QStringLiteral("ShowIntro6200"), true);
    STW_INT(Main, ShowAutoUpdate, 0);
    STW_TEXT(Main, Language, QStringLiteral("nederlands"));
    STW_INT(Main, PackFactor, 10);
    STW_TEXT(Main, SupportForum, QString());

    b.Section(QStringLiteral("MainScreen"));
    // Written out instead of using WindowKeys, which fixes the default top and left at 30, while
    // the main window starts at 10.
    b.Integer(QStringLiteral("ScreenTop"), STW_REF(int32_t, MainScreen.ScreenTop), 10);
    b.Integer(QStringLiteral("ScreenLeft"), STW_REF(int32_t, MainScreen.ScreenLeft), 10);
    b.Size(QStringLiteral("ScreenHeight"), STW_REF(int32_t, MainScreen.ScreenHeight), 1000);
    b.Size(QStringLiteral("ScreenWidth"), STW_REF(int32_t, MainScreen.ScreenWidth), 900);
    STW_SIZE(MainScreen, MaterialWidth, 240);
    STW_SIZE(MainScreen, PanelFotoTitleHeight, 30);
    STW_SIZE(MainScreen, PanelLeftWidth, 185);
    STW_SIZE(MainScreen, PanelLeftHeight, 900);
    // The four default blocks stack without gaps: each is 75 high and they start at 0, 75, 150 and
    // 225. A different default height means shifting the positions below it as well.
    STW_INT(MainScreen, MdPartnerPos, 0);
    STW_SIZE(MainScreen, MdPartnerHeight, 75);
    STW_INT(MainScreen, MdChildPos, 75);
    STW_SIZE(MainScreen, MdChildHeight, 75);
    STW_INT(MainScreen, MdParentPos, 150);
    STW_SIZE(MainScreen, MdParentHeight, 75);
    STW_INT(MainScreen, MdSiblingPos, 225);
    STW_SIZE(MainScreen, MdSiblingHeight, 75);
    STW_SIZE(MainScreen, PanelCenterWidth, 250);
    STW_SIZE(MainScreen, PanelCenterHeight, 900);
    STW_SIZE(MainScreen, RelationshipWidth, 75);
    STW_INT(MainScreen, ToolBarFileLeft, 11);
    STW_INT(MainScreen, ToolBarFileTop, 2);
    STW_INT(MainScreen, ToolBarGoToLeft, 227);
    STW_INT(MainScreen, ToolBarGoToTop, 2);
    STW_INT(MainScreen, ToolBarFamilyLeft, 593);
    STW_INT(MainScreen, ToolBarFamilyTop, 2);
    STW_INT(MainScreen, ToolBarReportLeft, 415);
    STW_INT(MainScreen, ToolBarReportTop, 2);
    STW_INT(MainScreen, ToolBarSearchLeft, 721);
    STW_INT(MainScreen, ToolBarSearchTop, 2);
    // The help toolbar stands right of the search toolbar unless it was moved.
    STW_INT(MainScreen, ToolBarHelpLeft, 0).computedNumber = [](const P& s) {
        // With the search toolbar at its default left of 721 this gives 745. It uses the
        // ToolBarSearchLeft held in the settings, whose key stands earlier in the list.
        return HelpToolBarLeftOf(s.MainScreen.ToolBarSearchLeft);
    };
    STW_INT(MainScreen, ToolBarHelpTop, 2);
    STW_BOOL(MainScreen, ToolBarFileVisible, true);
    STW_BOOL(MainScreen, ToolBarPersonVisible, true);
    STW_BOOL(MainScreen, ToolBarExtraVisible, true);
    STW_BOOL(MainScreen, ToolBarGotoVisible, true);
    STW_BOOL(MainScreen, ToolBarScreenVisible, true);
    STW_BOOL(MainScreen, ToolBarReportVisible, true);
    STW_BOOL(MainScreen, ToolBarFamilyVisible, true);
    STW_BOOL(MainScreen, ToolBarSearchVisible, true);
    STW_BOOL(MainScreen, ToolBarHelpVisible, true);
    STW_INT(MainScreen, TabMarriage, 0);
    STW_INT(MainScreen, TabRegistration, 0);
    STW_INT(MainScreen, TabLivingTogether, 0);
    STW_INT(MainScreen, TabCurrent, 0);
    STW_SIZE(MainScreen, RelationshipLeftWidth, 209);
    STW_SIZE(MainScreen, RelationshipLeftColumnWidth, 75);
    STW_SIZE(MainScreen, RelationshipRightColumnWidth, 75);
    STW_SIZE(MainScreen, ChronologyColumnWidth, 45);
    STW_SIZE(MainScreen, FactColumn0Width, 95);
    STW_SIZE(MainScreen, FactColumn1Width, 85);
    STW_SIZE(MainScreen, FactColumn2Width, 100);
    STW_SIZE(MainScreen, FactColumn3Width, 100);
    STW_INT(MainScreen, PersonPanelTop, 270);
    STW_INT(MainScreen, BirthPanelTop, 400);
    STW_INT(MainScreen, MarriagePanelTop, 400);
    STW_INT(MainScreen, DeathPanelTop, 400);
    STW_INT(MainScreen, FactPanelTop, 233);
    STW_INT(MainScreen, RelationshipPanelTop, 243);
    STW_INT(MainScreen, GroupPanelTop, 200);
    // The user's own choice of the read-only mode; the settings keep no copy.
    // Reading it puts it in force; a mode forced on by a tree opened without its
    // lock is never written.
    b.Flag(QStringLiteral("ReadOnly"), nsStirwen::ReadOnlyChoice, false).afterRead = [](TProgramSettings&) {
        nsStirwen::ReadOnlyMode = nsStirwen::ReadOnlyChoice.load();
    };

    StandardWindow(b, QStringLiteral("Maintenance"), &P::Maintenance);
    STW_SIZE(Maintenance, ListWidth, 400);
    STW_SIZE(Maintenance, ColumnWidthList, 200);
    STW_SIZE(Maintenance, ColumnWidthResult, 100);
    STW_INT(Maintenance, Last, 0);
    STW_BOOL(Maintenance, Visible, false);

    StandardWindow(b, QStringLiteral("Note"), &P::Note);
    STW_BOOL(Note, Visible, false);

    b.Section(QStringLiteral("PrivacyFilterDialog"));
    // These two dialogs have only a top and a left, so WindowKeys, which also needs height and
    // width members, does not fit them.
    STW_INT(PrivacyFilterDialog, ScreenTop, 30);
    STW_INT(PrivacyFilterDialog, ScreenLeft, 30);
    b.Section(QStringLiteral("QuestionDialog"));
    STW_INT(QuestionDialog, ScreenTop, 30);
    STW_INT(QuestionDialog, ScreenLeft, 30);

    b.Section(QStringLiteral("Path"));
    STW_PATH(Path, GedcomImport);
    STW_PATH(Path, GedcomExport);
    STW_PATH(Path, ReportSave);
    STW_PATH(Path, FileNew);
    STW_PATH(Path, FileOpen);
    // Unlike the recent reports below, these slots carry no write condition that depends on the
    // slots before them.
    for (int i = 0; i < RecentCount; ++i)
        b.Path(QStringLiteral("FileHistory%1").arg(i),
               [i](P& s) -> QString& { return s.Path.FileHistory[i]; });
    for (int i = 0; i < RecentCount; ++i) {
        // The list ends at its first empty slot; the keys after it are not written.
        b.Path(QStringLiteral("RecentReports%1").arg(i), [i](P& s) -> QString& {
             return s.Path.RecentReports[i];
         }).writeIf = [i](const P& s) {
            // Tests every slot up to and including this one, not just its own. With slots A, B,
            // empty, D the keys 0 and 1 pass, while 2 and 3 fail, even though slot 3 is filled.
            for (int k = 0; k <= i; ++k)
                if (s.Path.RecentReports[k].isEmpty()) return false;
            return true;
        };
    }
    // A function instead of a fixed default, so the program folder is asked for when the function
    // is called and not frozen at the moment the list is built.
    STW_PATH(Path, Translation).computedText = [](const P&) -> QString { return nsStirwen::ProgramFolder(); };
    STW_PATH(Path, Files);

    StandardWindow(b, QStringLiteral("PersonsList"), &P::PersonsList);
    STW_BOOL(PersonsList, LockSort, false);
    STW_BOOL(PersonsList, Visible, false);
    STW_INT(PersonsList, Sort, 1);
    ColumnTableKeys<PersonsListColumns>(
        b, [](P& s) -> TColumnTable<PersonsListColumns>& { return s.PersonsList.Columns; },
        PersonsListDefaults);

    StandardWindow(b, QStringLiteral("Plugin"), &P::Plugin);

    StandardWindow(b, QStringLiteral("Relationship"), &P::Relationship);
    STW_SIZE(Relationship, SplitHorizontal, 325);
    STW_SIZE(Relationship, SplitVertical, 300);
    STW_BOOL(Relationship, AutomaticCalculation, false);
    STW_BOOL(Relationship, Visible, false);

    b.Section(QStringLiteral("ReportDialog"));
    STW_BOOL(ReportDialog, ShowDetails, false);

    StandardWindow(b, QStringLiteral("ReportScreen"), &P::ReportScreen);
    STW_SIZE(ReportScreen, SplitHorizontal, 200);
    STW_BOOL(ReportScreen, Visible, false);

    b.Section(QStringLiteral("Screens"));
    WindowKeys(b, &P::Screens, 150, 150);
    // A new user opens the window list through "Vensters..."; pinned, it would cover the tool bar.
    STW_BOOL(Screens, Visible, false);
    STW_BOOL(Screens, Pin, true);

    b.Section(QStringLiteral("TextViewer"));
    // The preview's design client size.
    WindowKeys(b, &P::TextViewer, 557, 862);

    b.Section(QStringLiteral("GEDCOM import"));
    STW_BOOL(GedcomImport, InCurrenTree, false);
    STW_BOOL(GedcomImport, UnknownToNote, false);
    STW_BOOL(GedcomImport, ConvertPrefix, true);
    STW_BOOL(GedcomImport, NameUpperAndLowercase, true);

    StandardWindow(b, QStringLiteral("Material"), &P::Material);
    // The material window's sort lock is kept in MaterialList; this copy is
    // written for older versions and never read.
    b.Boolean(QStringLiteral("LockSort"), STW_REF(bool, MaterialList.SortLock), false).readIf = [](const P&) {
        return false;
    };
    STW_SIZE(Material, PanelRT, 290);
    STW_SIZE(Material, PanelRTT, 203);
    STW_SIZE(Material, PanelLeftWidth, 300);

    b.Section(QStringLiteral("MaterialList"));
    // Uses the same member as Material/LockSort above, so both keys are written from one value.
    // Only this key is read back, and the two lines in the file cannot compete for the value in
    // memory.
    STW_BOOL(MaterialList, SortLock, false);
    STW_BOOL(MaterialList, Visible, false);
    ColumnTableKeys<MaterialListColumns>(
        b, [](P& s) -> TColumnTable<MaterialListColumns>& { return s.MaterialList.Columns; },
        MaterialListDefaults);

    StandardWindow(b, QStringLiteral("Fact"), &P::Fact);

    b.Section(QStringLiteral("FactList"));
    STW_BOOL(FactList, SortLock, false);
    // The last column's order and widths are written but were never read back.
    ColumnTableKeys<FactListColumns>(
        b, [](P& s) -> TColumnTable<FactListColumns>& { return s.FactList.Columns; }, FactListDefaults,
        FactListColumns - 1);

    StandardWindow(b, QStringLiteral("Source"), &P::Source);

    b.Section(QStringLiteral("SourceList"));
    STW_BOOL(SourceList, SortLock, false);
    STW_BOOL(SourceList, Visible, false);
    ColumnTableKeys<SourceListColumns>(
        b, [](P& s) -> TColumnTable<SourceListColumns>& { return s.SourceList.Columns; }, SourceListDefaults);

    // The check wizard's options follow the check-list window's keys in the same section.
    b.Section(QStringLiteral("Check"));
    STW_BOOL(Check, NoRelation, false);
    STW_BOOL(Check, Double, false);
    STW_BOOL(Check, Database, false);
    STW_BOOL(Check, Age, false);
    STW_BOOL(Check, Gender, false);
    STW_BOOL(Check, Stillborn, false);
    STW_BOOL(Check, DateOrder, false);
    STW_BOOL(Check, Person, false);
    STW_BOOL(Check, Partner, false);
    STW_BOOL(Check, Child, false);
    STW_BOOL(Check, Parent, false);
    STW_BOOL(Check, Fact, false);
    STW_BOOL(Check, Excluded, false);
    STW_BOOL(Check, Mark, false);
    STW_INT(Check, AgeLimit, 100);

    b.Section(QStringLiteral("FileSearch"));
    STW_INT(FileSearch, Top, 10);
    STW_INT(FileSearch, Left, 10);
    STW_SIZE(FileSearch, Height, 600);
    STW_SIZE(FileSearch, Width, 400);
    // The size of this array, the loop bound and TFileSearch::ColumnWidth belong together; a new
    // column needs all three changed.
    static constexpr int32_t fileSearchWidths[6] = {90, 80, 50, 64, 100, 300};
    for (int i = 0; i < 6; ++i)
        b.Size(
            QStringLiteral("ColumnWidth%1").arg(i),
            [i](P& s) -> int32_t& { return s.FileSearch.ColumnWidth[i]; }, fileSearchWidths[i]);

    b.Section(QStringLiteral("System"));
    STW_INT(System, Dk, 0);

    b.Section(QStringLiteral("Profile"));
    // The profile is a file in the program folder, so the key is marked as holding a bare file
    // name without a folder.
    STW_TEXT(Profile, Ini, QStringLiteral("Stirwen.ini")).fileNameOnly = true;

    // The endpoint and the partner id come from the installation; empty, the
    // online matching is not configured and sends nothing.
    b.Section(QStringLiteral("OnlineService"));
    STW_TEXT(OnlineService, ServerUrl, QString());
    STW_TEXT(OnlineService, Address, QStringLiteral("https://www.myheritage.com"));
    // The hook hangs on PartnerId but passes on ServerUrl, whose key stands before it in the list.
    // Placing ServerUrl after PartnerId would break that order.
    STW_TEXT(OnlineService, PartnerId, QString()).afterRead =
        [](P& s) { nsStirwen::ZetQuarnPublicUrl(s.OnlineService.ServerUrl); };
    STW_TEXT(OnlineService, MatchingUrl, QString());

    // The program's web site lives beside the settings structure (settings/WebSite.h).
    b.Section(QStringLiteral("WebSite"));
    // The accessor ignores the settings object and refers to the text kept by WebSite. Comparing
    // or copying a TProgramSettings therefore does not include this address.
    b.Text(QStringLiteral("Address"), [](P&) -> QString& { return WebSite::AddressSetting(); },
           QString::fromLatin1(WebSite::kDefaultAddress));

    // The person list's online-match column is hidden while online matching is off.
    for (const char* row : {"ColumnWidth18", "ColumnVWidth18"})
        FindKey(keys, QStringLiteral("PersonsList"), QString::fromLatin1(row)).computedNumber = [](const P&) {
            // Column 18 is the last of the person list's 19 columns. The width is worked out at
            // each call, because the key list is built once while the online state may differ
            // later.
            return OnlineColumnWidth();
        };
    // A sort key named twice would give the source list's search two boxes for
    // one column: the later ones are dropped and the rest move up.
    auto& bronSortering = FindKey(keys, QStringLiteral("SourceList"), QStringLiteral("ColumnSort4"));
    // ColumnTableKeys has already put its check of the column order on this key, the last sort key
    // of the 5 columns. The old hook is moved into the new one and runs first; a plain assignment
    // would lose that check for the source list. If the number of columns changes, the key name
    // ColumnSort4 has to follow.
    bronSortering.afterRead = [volgorde = std::move(bronSortering.afterRead)](P& s) {
        // Calling an empty std::function throws, hence the test.
        if (volgorde) volgorde(s);
        DropRepeatedSortKeys(s.SourceList.Columns.ColumnSort, SourceListColumns);
    };
    return keys;
}

#undef STW_REF
#undef STW_INT
#undef STW_SIZE
#undef STW_BOOL
#undef STW_TEXT
#undef STW_PATH

} // namespace

// The list is built at the first call, and C++ guarantees that this happens once even when threads
// call together. Callers get a const reference that stays valid for the rest of the run, so
// anything that varies during the run has to come from a hook.
const std::vector<SettingKey<TProgramSettings>>& ProgramSettingKeys()
{
    static const std::vector<SettingKey<TProgramSettings>> keys = BuildKeys();
    return keys;
}

// The sum is made in unsigned arithmetic because signed overflow is undefined. 721 gives 745, and
// 2147483647 wraps to -2147483625.
int32_t HelpToolBarLeftOf(int32_t searchLeft)
{
    // Wraps like the 32-bit arithmetic the value always had.
    return static_cast<int32_t>(static_cast<uint32_t>(searchLeft) + 24u);
}

// State 3 gives 0, which hides the column; every other state gives 50. The key list and
// ResetPersonListColumns both use this function, so a read and a reset agree on the width.
int32_t OnlineColumnWidth()
{
    return nsStirwen::OnlineState == 3 ? 0 : 50;
}

// A given path only chooses the source; WriteProgramSettings still writes to the program's own
// settings file. Reading also acts outside ProgramSettings: the hooks set nsStirwen::ReadOnlyMode
// and pass on the server URL, and the web site address goes to WebSite.
void ReadProgramSettings(const QString& path)
{
    const IniFile ini(path.isEmpty() ? nsStirwen::ProgramSettingsPath() : path);
    // These values have no key in the list, so they are set here at each read. The 0 ends the
    // list, which leaves room for two columns and means that data column 0 cannot be named in it.
    ProgramSettings.PersonsList.NoSortColumns[0] = 13;
    ProgramSettings.PersonsList.NoSortColumns[1] = 16;
    ProgramSettings.PersonsList.NoSortColumns[2] = 0;
    ReadSettingKeys(ProgramSettingKeys(), ini, ProgramSettings);
}

void WriteProgramSettings()
{
    IniFile ini(nsStirwen::ProgramSettingsPath());
    WriteSettingKeys(ProgramSettingKeys(), ini, ProgramSettings);
    // Comes last so that all keys are set before the file is rewritten; until this call the new
    // values exist only in the IniFile object.
    ini.UpdateFile();
}

// Takes the name from the settings in memory and not from the disk: "Stirwen.ini" gives "Stirwen".
QString ProfileName()
{
    return StripExtension(FileNamePart(ProgramSettings.Profile.Ini));
}

namespace {

// Copies orders and both widths but leaves the sort keys alone; each caller sets its own sort list
// afterwards.
template <int N> void CopyRows(TColumnTable<N>& table, const ColumnDefaults<N>& defaults)
{
    for (int i = 0; i < N; ++i) {
        table.ColumnOrder[i] = defaults.order[i];
        table.ColumnWidth[i] = defaults.width[i];
        table.ColumnVWidth[i] = defaults.visibleWidth[i];
    }
}

} // namespace

void ResetPersonListColumns()
{
    auto& table = ProgramSettings.PersonsList.Columns;
    CopyRows(table, PersonsListDefaults);
    // Must follow CopyRows, which has just put the fixed default widths in column 18 regardless of
    // the online state.
    table.ColumnWidth[18] = OnlineColumnWidth();
    table.ColumnVWidth[18] = OnlineColumnWidth();
    // Sorts on data column 1 and then on data column 2, as keys are the column plus one. The 0
    // ends the list, so later entries may keep old values without effect.
    table.ColumnSort[0] = 2;
    table.ColumnSort[1] = 3;
    table.ColumnSort[2] = 0;
}

void ResetMaterialListColumns()
{
    auto& table = ProgramSettings.MaterialList.Columns;
    CopyRows(table, MaterialListDefaults);
    // Key 4 stands for data column 3, the only sort column after a reset.
    table.ColumnSort[0] = 4;
    table.ColumnSort[1] = 0;
}

void ResetSourceListColumns()
{
    // Only part of the table: the source frame keeps the user's widths of the
    // middle columns.
    auto& table = ProgramSettings.SourceList.Columns;
    // Column 0 becomes hidden with a shown width of 0, and 60 is the width it gets back when shown
    // again. Columns 2 and 3 are the ones whose widths stay as they are.
    table.ColumnWidth[0] = 60;
    table.ColumnVWidth[0] = 0;
    table.ColumnWidth[1] = 100;
    table.ColumnVWidth[1] = 100;
    table.ColumnWidth[4] = 640;
    table.ColumnVWidth[4] = 640;
    // Number, type and note first, then archive and deed: the whole order is set,
    // since keeping the user's last positions could name a column twice and lose
    // another.
    static constexpr int32_t standaard[SourceListColumns] = {0, 1, 4, 2, 3};
    // The row names each of the columns 0 to 4 once, so it passes IsColumnPermutation when the
    // settings are read back. A changed row must keep to that, or the next read replaces it with
    // the default order.
    std::copy(std::begin(standaard), std::end(standaard), table.ColumnOrder);
    // Sorts on data column 1 first and then on data column 4, the type and the note in the order
    // given above.
    table.ColumnSort[0] = 2;
    table.ColumnSort[1] = 5;
    table.ColumnSort[2] = 0;
}

} // namespace Nsprogrammasettings
