/*
 * Moves program settings between an INI-style file and the global ProgramSettings, and checks both
 * directions. Most tests write lines to ProgramFile(), call ReadProgramSettings() and compare
 * fields, or change fields, call WriteProgramSettings() and look up keys in the bytes written. The
 * column tests fill the tables in memory with marker numbers, so that a reset shows which entries
 * it touched. ProgramSettings and the nsStirwen switches are global, so each test sets or reads
 * what it depends on before it compares.
 */
#include "SettingsFixture.h"
#include "settings/ProgramSettingsTable.h"
#include "support/LogCapture.h"

#include <algorithm>

#include <vector>

using namespace Nsprogrammasettings;

namespace {

class ProgramSettingsTest : public SettingsFixture
{
protected:
    // Replaces the program file and reads it at once. A key that is not in the lines gets its
    // default and not the value of the previous call, which is what lets the tables of cases below
    // run in a loop.
    void ReadLines(std::initializer_list<const char*> lines)
    {
        WriteFileBytes(ProgramFile(), Lines(lines));
        ReadProgramSettings();
    }
};

TEST_F(ProgramSettingsTest, HelpToolBarDefaultsRightOfTheSearchToolBar)
{
    const struct
    {
        // An initializer_list only points at its array. The array lives as long as cases because
        // the struct is an aggregate filled with braces; a constructor that takes the list would
        // leave it dangling.
        std::initializer_list<const char*> lines;
        // Without a stored value, help is search plus 24: 721 gives 745 and 500 gives 524. A
        // stored help value wins, even when it lies left of the search tool bar, as 10 does.
        int32_t search, help;
    } cases[] = {
        {{"[MainScreen]"}, 721, 745},
        {{"[MainScreen]", "ToolBarSearchLeft=500"}, 500, 524},
        {{"[MainScreen]", "ToolBarSearchLeft=500", "ToolBarHelpLeft=10"}, 500, 10},
    };
    for (const auto& c : cases) {
        ReadLines(c.lines);
        EXPECT_EQ(ProgramSettings.MainScreen.ToolBarSearchLeft, c.search);
        EXPECT_EQ(ProgramSettings.MainScreen.ToolBarHelpLeft, c.help);
    }
}

TEST_F(ProgramSettingsTest, NewFileOpensNoWindowListAndAPreviewOfItsDesignSizeWhileStoredValuesStay)
{
    // Neither [Screens] nor [TextViewer] is in this file, so the three values checked next are
    // defaults. The second read stores something different for each of them.
    ReadLines({"[Main]"});
    EXPECT_FALSE(ProgramSettings.Screens.Visible);
    EXPECT_EQ(ProgramSettings.TextViewer.ScreenWidth, 862);
    EXPECT_EQ(ProgramSettings.TextViewer.ScreenHeight, 557);
    ReadLines({"[Screens]", "Visible=1", "[TextViewer]", "ScreenWidth=300", "ScreenHeight=800"});
    EXPECT_TRUE(ProgramSettings.Screens.Visible);
    EXPECT_EQ(ProgramSettings.TextViewer.ScreenWidth, 300);
    EXPECT_EQ(ProgramSettings.TextViewer.ScreenHeight, 800);
}

TEST_F(ProgramSettingsTest, StoredValuesFollowTheValueRules)
{
    // One line per rule: a text where a number belongs gives the default, a key with nothing after
    // the equals sign gives an empty text, and 0x14 is read as hexadecimal, 1 * 16 + 4 = 20.
    ReadLines({"[Main]", "PackFactor=veel", "Language=", "[System]", "Dk=0x14", "[Profile]",
               "Ini=C:\\Elders\\Mijn.ini"});
    EXPECT_EQ(ProgramSettings.Main.PackFactor, 10);
    EXPECT_EQ(ProgramSettings.Main.Language, QString());
    EXPECT_EQ(ProgramSettings.System.Dk, 20);
    // Only the file name survives the read; the folder in front of it is dropped.
    EXPECT_EQ(ProgramSettings.Profile.Ini, QStringLiteral("Mijn.ini"));
    EXPECT_EQ(ProgramSettings.Path.Translation, nsStirwen::ProgramFolder());
    // No line sets these keys, so 13, 16, 0 are the defaults. The extra parentheses around the
    // braced list keep the preprocessor from splitting the macro argument at its commas.
    EXPECT_EQ((std::vector<int32_t>(std::begin(ProgramSettings.PersonsList.NoSortColumns),
                                    std::end(ProgramSettings.PersonsList.NoSortColumns))),
              (std::vector<int32_t>{13, 16, 0}));
}

TEST_F(ProgramSettingsTest, ProfileNameDropsFolderAndExtension)
{
    const struct
    {
        const char* ini;
        const char* name;
    } cases[] = {{"Mijn.ini", "Mijn"},
                 {"C:\\a\\b.c.ini", "b.c"},
                 {"Naam.", "Naam."},
                 {"Naam", "Naam"},
                 {"/x/y.ini", "y"}};
    for (const auto& c : cases) {
        // ProfileName() works from the value in memory, so the field is set directly and no file
        // is read.
        ProgramSettings.Profile.Ini = QString::fromLatin1(c.ini);
        EXPECT_EQ(ProfileName(), QString::fromLatin1(c.name)) << c.ini;
    }
}

// A repeated key is taken out, the later ones move up and the tail is filled with 0. For 1, 3, 1,
// 2, 3 the second 1 goes, 2 moves to the third place and the second 3 goes, which leaves 1, 3, 2,
// 0, 0.
TEST_F(ProgramSettingsTest, RepeatedSourceListSortKeysAreDroppedWhenRead)
{
    const struct
    {
        const char* name;
        std::initializer_list<const char*> lines;
        std::vector<int32_t> keys;
    } cases[] = {
        {"distinct", {"[SourceList]", "ColumnSort0=3", "ColumnSort1=1", "ColumnSort2=5"}, {3, 1, 5, 0, 0}},
        {"one key twice",
         {"[SourceList]", "ColumnSort0=2", "ColumnSort1=2", "ColumnSort2=5"},
         {2, 5, 0, 0, 0}},
        {"all the same",
         {"[SourceList]", "ColumnSort0=4", "ColumnSort1=4", "ColumnSort2=4", "ColumnSort3=4",
          "ColumnSort4=4"},
         {4, 0, 0, 0, 0}},
        {"repeat after others",
         {"[SourceList]", "ColumnSort0=1", "ColumnSort1=3", "ColumnSort2=1", "ColumnSort3=2",
          "ColumnSort4=3"},
         {1, 3, 2, 0, 0}},
        // The list ends at its first 0; what stands after it is left alone.
        {"after the end",
         {"[SourceList]", "ColumnSort0=2", "ColumnSort1=0", "ColumnSort2=2"},
         {2, 0, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadLines(c.lines);
        // Compared over the full array, so the zeros that fill the tail are checked along with the
        // keys.
        const auto& keys = ProgramSettings.SourceList.Columns.ColumnSort;
        EXPECT_EQ(std::vector<int32_t>(std::begin(keys), std::end(keys)), c.keys);
    }
}

TEST_F(ProgramSettingsTest, ValuesThatWouldBreakAWindowReadAsDefault)
{
    // Puts bad values next to odd but valid ones. What is refused goes back to the default of that
    // key; what is allowed must come through unchanged.
    ReadLines({"[Calendar]", "ScreenTop=-40", "ScreenWidth=-1", "ScreenHeight=0", "[MainScreen]",
               "PanelLeftWidth=-5", "[PersonsList]", "ColumnOrder0=19", "ColumnOrder1=-1", "ColumnOrder2=18",
               "ColumnSort0=20", "ColumnSort1=19", "ColumnWidth3=-9", "[SourceList]", "ColumnOrder4=5",
               "[FileSearch]", "Width=-2"});
    // A window above or left of the screen's origin is on another monitor.
    EXPECT_EQ(ProgramSettings.Calendar.ScreenTop, -40);
    EXPECT_EQ(ProgramSettings.Calendar.ScreenWidth, 600);
    // A height of 0 is kept, while the width of -1 above falls back to 600: for these sizes the
    // limit lies below zero and not at it.
    EXPECT_EQ(ProgramSettings.Calendar.ScreenHeight, 0);
    EXPECT_EQ(ProgramSettings.MainScreen.PanelLeftWidth, 185);
    const auto& persons = ProgramSettings.PersonsList.Columns;
    // ColumnOrder2=18 would show column 18 twice: the whole order is the standard one.
    EXPECT_EQ(std::vector<int32_t>(std::begin(persons.ColumnOrder), std::end(persons.ColumnOrder)),
              std::vector<int32_t>(std::begin(PersonsListDefaults.order), std::end(PersonsListDefaults.order)));
    // Sort key 20 is refused and becomes the default 2, while 19 in the next slot is kept. Since 0
    // ends a sort list, these keys go one higher than the column numbers, which start at 0.
    EXPECT_EQ(persons.ColumnSort[0], 2);
    EXPECT_EQ(persons.ColumnSort[1], 19);
    EXPECT_EQ(persons.ColumnWidth[3], 75);
    // The source list has five columns, 0 to 4, so 5 names none of them and position 4 gets its
    // own column back.
    EXPECT_EQ(ProgramSettings.SourceList.Columns.ColumnOrder[4], 4);
    EXPECT_EQ(ProgramSettings.FileSearch.Width, 400);
}

TEST_F(ProgramSettingsTest, RecentReportsAreWrittenUpToTheFirstEmptySlot)
{
    // Slots 2 and 9 get a line in the file beforehand, to show what writing does with keys it does
    // not reach.
    ReadLines({"[Path]", "RecentReports2=C:\\oud2.qsj", "RecentReports9=C:\\oud9.qsj"});
    ProgramSettings.Path.RecentReports[0] = QStringLiteral("C:/a.qsj");
    ProgramSettings.Path.RecentReports[1] = QStringLiteral("C:/b.qsj");
    // The read above filled this slot from the file. Emptying it ends the list here, so the path
    // in slot 3 lies behind the end.
    ProgramSettings.Path.RecentReports[2].clear();
    ProgramSettings.Path.RecentReports[3] = QStringLiteral("C:/verborgen.qsj");
    WriteProgramSettings();
    const QByteArray file = ReadFileBytes(ProgramFile());
    const QString path = QStringLiteral("Path");
    // Paths are held with forward slashes in memory and written with backslashes.
    EXPECT_EQ(LineValue(file, path, QStringLiteral("RecentReports0")), QStringLiteral("C:\\a.qsj"));
    EXPECT_EQ(LineValue(file, path, QStringLiteral("RecentReports1")), QStringLiteral("C:\\b.qsj"));
    // Writing updates the existing file and does not start a new one: a key behind the end of the
    // list keeps its old line, here and for RecentReports9 below.
    EXPECT_EQ(LineValue(file, path, QStringLiteral("RecentReports2")), QStringLiteral("C:\\oud2.qsj"));
    EXPECT_TRUE(LineValue(file, path, QStringLiteral("RecentReports3")).isNull());
    EXPECT_EQ(LineValue(file, path, QStringLiteral("RecentReports9")), QStringLiteral("C:\\oud9.qsj"));
    EXPECT_EQ(LineValue(file, path, QStringLiteral("FileHistory9")), QString(QLatin1String("")));
}

TEST_F(ProgramSettingsTest, FullListWritesEveryKeyOnce)
{
    // Each slot must be filled, because the recent reports are written only up to the first empty
    // one and the count below would otherwise be lower.
    for (QString& slot : ProgramSettings.Path.RecentReports)
        slot = QStringLiteral("r.qsj");
    WriteProgramSettings();
    const QString text = QString::fromUtf8(ReadFileBytes(ProgramFile()));
    int keys = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        keys += line.contains(QLatin1Char('=')) ? 1 : 0;
    // The number of lines with an equals sign in a fully written file. It has to change along with
    // the settings table whenever a written key is added or removed.
    EXPECT_EQ(keys, 411);
}

TEST_F(ProgramSettingsTest, WritesTheProgramFileWhateverFileWasRead)
{
    const QString other = Program(QStringLiteral("ander.ini"));
    WriteFileBytes(other, Lines({"[Main]", "Language=frans"}));
    // A path given to the read applies to that read alone. The write that follows takes no path
    // and goes to ProgramFile(), so the values of the other file end up there.
    ReadProgramSettings(other);
    EXPECT_EQ(ProgramSettings.Main.Language, QStringLiteral("frans"));
    WriteProgramSettings();
    // The file that was read must keep its bytes exactly.
    EXPECT_EQ(ReadFileBytes(other), Lines({"[Main]", "Language=frans"}));
    EXPECT_EQ(LineValue(ReadFileBytes(ProgramFile()), QStringLiteral("Main"), QStringLiteral("Language")),
              QStringLiteral("frans"));
}

TEST_F(ProgramSettingsTest, ColumnTablesComeBackUnderTheirOwnColumnNumbers)
{
    ReadProgramSettings();
    auto& source = ProgramSettings.SourceList.Columns;
    auto& fact = ProgramSettings.FactList.Columns;
    // Each table and each index gets its own number, 300 and up, 400 and up and so on, so a
    // shifted column or a swap of two tables cannot pass unnoticed.
    for (int i = 0; i < SourceListColumns; ++i)
        source.ColumnWidth[i] = 300 + i, source.ColumnVWidth[i] = 400 + i;
    // 6 - i runs from 6 down to 0, which uses each of the seven columns once. An order with a
    // repeated column would be replaced by the standard one on reading.
    for (int i = 0; i < FactListColumns; ++i)
        fact.ColumnWidth[i] = 500 + i, fact.ColumnVWidth[i] = 600 + i, fact.ColumnOrder[i] = 6 - i;
    // A copy by value, because ProgramSettings itself is emptied before it is read again.
    const auto written = ProgramSettings;
    WriteProgramSettings();
    // Clears the values so that what is compared below must come from the file. The references
    // source and fact stay valid, since the global object is assigned to and not replaced.
    ProgramSettings = {};
    ReadProgramSettings();
    EXPECT_TRUE(ProgramSettings.SourceList == written.SourceList);
    for (int i = 0; i < FactListColumns - 1; ++i) {
        EXPECT_EQ(fact.ColumnWidth[i], 500 + i);
        EXPECT_EQ(fact.ColumnVWidth[i], 600 + i);
        EXPECT_EQ(fact.ColumnOrder[i], 6 - i);
    }
    // The last fact column is written but never read back.
    const QByteArray file = ReadFileBytes(ProgramFile());
    EXPECT_EQ(LineValue(file, QStringLiteral("FactList"), QStringLiteral("ColumnWidth6")),
              QStringLiteral("506"));
    // The 0 is left from the cleared settings: the file holds 506 for this column, but the read
    // does not fetch it.
    EXPECT_EQ(fact.ColumnWidth[6], 0);
    EXPECT_EQ(fact.ColumnOrder[6], 0);
}

TEST_F(ProgramSettingsTest, MaterialLockSortIsWrittenFromTheListAndNeverRead)
{
    // The two keys contradict each other, here and with the values swapped in the last read. Both
    // times the field follows SortLock, so LockSort has no say in it.
    ReadLines({"[Material]", "LockSort=1", "[MaterialList]", "SortLock=0"});
    EXPECT_FALSE(ProgramSettings.MaterialList.SortLock);
    ProgramSettings.MaterialList.SortLock = true;
    WriteProgramSettings();
    EXPECT_EQ(LineValue(ReadFileBytes(ProgramFile()), QStringLiteral("Material"), QStringLiteral("LockSort")),
              QStringLiteral("1"));
    ReadLines({"[Material]", "LockSort=0", "[MaterialList]", "SortLock=1"});
    EXPECT_TRUE(ProgramSettings.MaterialList.SortLock);
}

TEST_F(ProgramSettingsTest, OnlineColumnIsHiddenWhileOnlineMatchingIsOff)
{
    // The read itself applies the online state, so the state has to be set before each read. With
    // 3 column 18 gets width 0; with 2 the same read gives it 50 again.
    nsStirwen::OnlineState = 3;
    ReadProgramSettings();
    EXPECT_EQ(ProgramSettings.PersonsList.Columns.ColumnWidth[18], 0);
    EXPECT_EQ(ProgramSettings.PersonsList.Columns.ColumnVWidth[18], 0);
    nsStirwen::OnlineState = 2;
    ReadProgramSettings();
    EXPECT_EQ(ProgramSettings.PersonsList.Columns.ColumnWidth[18], 50);
}

TEST_F(ProgramSettingsTest, IntroKeysAreAlwaysWrittenAsOne)
{
    // The stored 0 does not survive: the write puts 1 there, and it adds ShowIntro6200, which the
    // file did not have.
    ReadLines({"[Main]", "ShowIntro6000=0"});
    WriteProgramSettings();
    const QByteArray file = ReadFileBytes(ProgramFile());
    EXPECT_EQ(LineValue(file, QStringLiteral("Main"), QStringLiteral("ShowIntro6000")), QStringLiteral("1"));
    EXPECT_EQ(LineValue(file, QStringLiteral("Main"), QStringLiteral("ShowIntro6200")), QStringLiteral("1"));
}

TEST_F(ProgramSettingsTest, TheMatchingServiceIsConfiguredByTheSettings)
{
    ReadLines({"[Main]"});
    // No endpoint and no partner id are built in: a fresh installation is not configured.
    EXPECT_TRUE(ProgramSettings.OnlineService.ServerUrl.isEmpty());
    EXPECT_EQ(ProgramSettings.OnlineService.Address, QStringLiteral("https://www.myheritage.com"));
    EXPECT_TRUE(ProgramSettings.OnlineService.PartnerId.isEmpty());
    EXPECT_TRUE(ProgramSettings.OnlineService.MatchingUrl.isEmpty());
    // The public URL comes from the ServerUrl setting, so it is empty as long as that is.
    EXPECT_TRUE(nsStirwen::QuarnPublicUrl().isEmpty());

    ReadLines({"[OnlineService]", "ServerUrl=https://elders.example/Quarnserver.ashx", "PartnerId=abc",
               "MatchingUrl=https://matching.example"});
    EXPECT_EQ(ProgramSettings.OnlineService.MatchingUrl, QStringLiteral("https://matching.example"));
    EXPECT_EQ(nsStirwen::QuarnPublicUrl(), QStringLiteral("https://elders.example/Quarnserver.ashx"));
    // QuarnServerUrl() is asked for only after this call, whereas QuarnPublicUrl() above already
    // follows from the read.
    nsStirwen::ApplyQuarnEndpoint(true);
    EXPECT_EQ(nsStirwen::QuarnServerUrl(), QStringLiteral("https://elders.example/Quarnserver.ashx"));
    EXPECT_EQ(ProgramSettings.OnlineService.PartnerId, QStringLiteral("abc"));
    // Reads a file without the section, which empties the server, partner and matching settings
    // again and keeps them from reaching a later test through the global.
    ReadLines({"[Main]"});
}

TEST_F(ProgramSettingsTest, AColumnOrderThatIsNoPermutationReadsAsTheStandardOrder)
{
    const struct
    {
        const char* name;
        std::initializer_list<const char*> lines;
        std::vector<int32_t> order;
    } cases[] = {
        {"kept", {"[SourceList]", "ColumnOrder0=4", "ColumnOrder1=3", "ColumnOrder2=2", "ColumnOrder3=1",
                  "ColumnOrder4=0"}, {4, 3, 2, 1, 0}},
        {"column twice", {"[SourceList]", "ColumnOrder2=4"}, {0, 1, 2, 3, 4}},
        {"twice after a reorder", {"[SourceList]", "ColumnOrder0=1", "ColumnOrder1=1"}, {0, 1, 2, 3, 4}},
        {"out of range", {"[SourceList]", "ColumnOrder0=4", "ColumnOrder4=5"}, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the read, so that it holds the messages of this read
        // and not those of an earlier case.
        LogCapture log;
        ReadLines(c.lines);
        const auto& order = ProgramSettings.SourceList.Columns.ColumnOrder;
        EXPECT_EQ(std::vector<int32_t>(std::begin(order), std::end(order)), c.order);
        // Only the first case expects its own order back. Any other expected order means that the
        // standard one was put in place, and just then the log must name the source list.
        const bool replaced = c.order != std::vector<int32_t>{4, 3, 2, 1, 0};
        EXPECT_EQ(log.Contains(QStringLiteral("Kolomvolgorde van SourceList")), replaced);
    }
    // The person list: one column shown twice.
    ReadLines({"[PersonsList]", "ColumnOrder1=13"});
    const auto& persons = ProgramSettings.PersonsList.Columns.ColumnOrder;
    EXPECT_EQ(std::vector<int32_t>(std::begin(persons), std::end(persons)),
              std::vector<int32_t>(std::begin(PersonsListDefaults.order), std::end(PersonsListDefaults.order)));
}

class ColumnResetTest : public SettingsFixture
{
};

TEST_F(ColumnResetTest, PersonListGetsItsStandardColumnsAndFirstSortKeys)
{
    ReadProgramSettings();
    // A copy taken before the table is overwritten; table below is a reference to the live
    // settings.
    const auto standard = ProgramSettings.PersonsList.Columns;
    auto& table = ProgramSettings.PersonsList.Columns;
    // Marker values: whatever still holds 1, 2, 3 or 4 afterwards was not touched by the reset.
    for (int i = 0; i < PersonsListColumns; ++i)
        table.ColumnOrder[i] = 1, table.ColumnWidth[i] = 2, table.ColumnVWidth[i] = 3,
        table.ColumnSort[i] = 4;
    // Set after the standard was copied and before the reset, because the reset looks at the state
    // too. Column 18 is therefore checked apart from the loop, with both widths 0.
    nsStirwen::OnlineState = 3;
    ResetPersonListColumns();
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(table.ColumnOrder[i], standard.ColumnOrder[i]);
        EXPECT_EQ(table.ColumnWidth[i], standard.ColumnWidth[i]);
        EXPECT_EQ(table.ColumnVWidth[i], standard.ColumnVWidth[i]);
    }
    EXPECT_EQ(table.ColumnWidth[18], 0);
    EXPECT_EQ(table.ColumnVWidth[18], 0);
    // The reset writes the first three sort keys. The 0 in the third place ends the list, so the
    // markers behind it may stay.
    EXPECT_EQ((std::vector<int32_t>(table.ColumnSort, table.ColumnSort + 5)),
              (std::vector<int32_t>{2, 3, 0, 4, 4}));
}

TEST_F(ColumnResetTest, MaterialListGetsItsStandardColumns)
{
    ReadProgramSettings();
    const auto standard = ProgramSettings.MaterialList.Columns;
    auto& table = ProgramSettings.MaterialList.Columns;
    for (int i = 0; i < MaterialListColumns; ++i)
        table.ColumnOrder[i] = 1, table.ColumnWidth[i] = 2, table.ColumnVWidth[i] = 3,
        table.ColumnSort[i] = 7;
    ResetMaterialListColumns();
    // The expected table is the standard one, except that the sort keys from the third on still
    // hold the marker 7: this reset writes two of them.
    auto expected = standard;
    for (int i = 2; i < MaterialListColumns; ++i)
        expected.ColumnSort[i] = 7;
    EXPECT_TRUE(table == expected);
}

// True when the array holds each number from 0 to N - 1 once. It sorts a copy and compares each
// place with its index: 2, 0, 1 sorts to 0, 1, 2 and passes, while 1, 1, 2 fails at place 0. N
// follows from the array type, so a pointer will not do as argument.
template <int N> bool IsPermutation(const int32_t (&order)[N])
{
    std::vector<int32_t> sorted(std::begin(order), std::end(order));
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < N; ++i)
        if (sorted[static_cast<size_t>(i)] != i) return false;
    return true;
}

TEST_F(ColumnResetTest, EveryResetGivesEachColumnOnePosition)
{
    // Orders the user left behind: reversed, so no position keeps its column.
    for (int i = 0; i < PersonsListColumns; ++i)
        ProgramSettings.PersonsList.Columns.ColumnOrder[i] = PersonsListColumns - 1 - i;
    for (int i = 0; i < MaterialListColumns; ++i)
        ProgramSettings.MaterialList.Columns.ColumnOrder[i] = MaterialListColumns - 1 - i;
    for (int i = 0; i < SourceListColumns; ++i)
        ProgramSettings.SourceList.Columns.ColumnOrder[i] = SourceListColumns - 1 - i;
    // A reset that set only some positions would leave a column twice: putting 0 first in 4, 3, 2,
    // 1, 0 gives 0, 3, 2, 1, 0.
    ResetPersonListColumns();
    ResetMaterialListColumns();
    ResetSourceListColumns();
    EXPECT_TRUE(IsPermutation(ProgramSettings.PersonsList.Columns.ColumnOrder));
    EXPECT_TRUE(IsPermutation(ProgramSettings.MaterialList.Columns.ColumnOrder));
    EXPECT_TRUE(IsPermutation(ProgramSettings.SourceList.Columns.ColumnOrder));
}

TEST_F(ColumnResetTest, SourceListResetLeavesMiddleWidthsAndPutsNumberTypeNoteFirst)
{
    auto& table = ProgramSettings.SourceList.Columns;
    for (int i = 0; i < SourceListColumns; ++i)
        table.ColumnOrder[i] = i, table.ColumnWidth[i] = 10 + i, table.ColumnVWidth[i] = 20 + i,
        table.ColumnSort[i] = 1;
    // Swaps the last two positions, which makes the order 0, 1, 2, 4, 3. The reset has to bring
    // column 4 forward to the third place, with 2 and 3 behind it.
    table.ColumnOrder[3] = 4;
    table.ColumnOrder[4] = 3;
    ResetSourceListColumns();
    EXPECT_EQ((std::vector<int32_t>(table.ColumnOrder, table.ColumnOrder + 5)),
              (std::vector<int32_t>{0, 1, 4, 2, 3}));
    // Columns 2 and 3 keep their markers 12 and 13, and 22 and 23 in the next check; columns 0, 1
    // and 4 get standard widths.
    EXPECT_EQ((std::vector<int32_t>(table.ColumnWidth, table.ColumnWidth + 5)),
              (std::vector<int32_t>{60, 100, 12, 13, 640}));
    EXPECT_EQ((std::vector<int32_t>(table.ColumnVWidth, table.ColumnVWidth + 5)),
              (std::vector<int32_t>{0, 100, 22, 23, 640}));
    EXPECT_EQ((std::vector<int32_t>(table.ColumnSort, table.ColumnSort + 5)),
              (std::vector<int32_t>{2, 5, 0, 1, 1}));
}

} // namespace

// The read-only mode is the program-wide switch that the store guard and every
// window read; the program settings file carries the user's own choice between
// runs. Reading puts the choice in force; writing stores the choice, never a
// mode forced on (a tree opened without its lock, a repair).
TEST_F(ProgramSettingsTest, ReadOnlyChoiceComesFromTheFileAndGoesBackToIt)
{
    for (const bool stored : {true, false}) {
        WriteFileBytes(ProgramFile(), Lines({"[MainScreen]", stored ? "ReadOnly=1" : "ReadOnly=0"}));
        // Both switches start opposite to the stored value, so the checks pass only if the read
        // sets each of them.
        nsStirwen::ReadOnlyMode = !stored;
        nsStirwen::ReadOnlyChoice = !stored;
        ReadProgramSettings();
        EXPECT_EQ(nsStirwen::ReadOnlyChoice.load(), stored);
        EXPECT_EQ(nsStirwen::ReadOnlyMode.load(), stored);

        nsStirwen::ReadOnlyChoice = !stored; // switched by the menu while running
        nsStirwen::ReadOnlyMode = true;      // and forced on by a tree without its lock
        WriteProgramSettings();
        // The choice now differs from the mode when stored is true: the choice is false and the
        // mode true, and the file must get 0. In the other round both are true and it gets 1.
        EXPECT_EQ(LineValue(ReadFileBytes(ProgramFile()), QStringLiteral("MainScreen"), QStringLiteral("ReadOnly")),
                  stored ? QStringLiteral("0") : QStringLiteral("1"));
    }
    // The switches are program-wide, so they are put back for the tests that follow.
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::ReadOnlyChoice = false;
}

TEST_F(ProgramSettingsTest, ReadOnlyModeReadsAsABooleanWithFalseForAMissingKey)
{
    const struct
    {
        std::initializer_list<const char*> lines;
        bool readOnly;
    } cases[] = {
        {{"[MainScreen]"}, false},
        {{"[MainScreen]", "ReadOnly=1"}, true},
        {{"[MainScreen]", "ReadOnly=7"}, true},
        {{"[MainScreen]", "ReadOnly=0"}, false},
        {{"[Main]", "ReadOnly=1"}, false},
    };
    for (const auto& c : cases) {
        // Starts from the opposite value, so that false for a missing key is the work of the read
        // and not a leftover.
        nsStirwen::ReadOnlyChoice = !c.readOnly;
        ReadLines(c.lines);
        EXPECT_EQ(nsStirwen::ReadOnlyChoice.load(), c.readOnly) << *c.lines.begin() << " " << c.lines.size();
    }
}

// The settings values are copied and put back as a whole (the preferences dialog
// does so); the read-only mode is not among them, so putting back a copy never
// turns the mode back.
TEST_F(ProgramSettingsTest, PuttingBackACopyOfTheSettingsLeavesTheReadOnlyModeAlone)
{
    ReadLines({"[MainScreen]", "ReadOnly=0"});
    const TProgramSettings copy = ProgramSettings;
    // Changed after the copy was made. If the copy carried the choice or the mode, the assignment
    // below would turn it back to false.
    nsStirwen::ReadOnlyChoice = true;
    nsStirwen::ReadOnlyMode = true;
    ProgramSettings = copy;
    EXPECT_TRUE(nsStirwen::ReadOnlyChoice.load());
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
    WriteProgramSettings();
    // The file still said 0 from the start of the test; the 1 comes from the choice as it stands
    // now.
    EXPECT_EQ(LineValue(ReadFileBytes(ProgramFile()), QStringLiteral("MainScreen"), QStringLiteral("ReadOnly")),
              QStringLiteral("1"));
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::ReadOnlyChoice = false;
}
