// Binding a data file to its path: what an interrupted pack left behind, the
// missing file, and the read-only state afterwards.

#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "store/DataFile.h"

namespace {

class DataFileInit : public StoreFixture
{
};

// The three images differ in pattern, slot count or header argument, so one comparison of the
// whole file tells which of them ended up under the real name. In the tables below kOld goes into
// the bak and kPacked into the $$$ companion.
const QByteArray kOwn = Header() + Slot(0, Pattern<GROEP>(1));
const QByteArray kPacked = Header() + Slot(0, Pattern<GROEP>(2)) + Slot(0, Pattern<GROEP>(3));
const QByteArray kOld = Header(4) + Slot(1, Pattern<GROEP>(9));

struct CompanionCase
{
    const char* name;
    bool file, bak, temp;
    // What the file holds afterwards; empty when Init must fail as missing.
    QByteArray result;
};

// The file itself wins whenever it is there. Without it the $$$ companion takes its place, with or
// without a bak beside it: BakAndTemp ends as kPacked, not kOld. A bak alone is not restored, so
// BakOnly fails just like Nothing.
const CompanionCase kCompanionCases[] = {
    {"FileOnly", true, false, false, kOwn},    {"FileAndBak", true, true, false, kOwn},
    {"FileAndTemp", true, false, true, kOwn},  {"BakAndTemp", false, true, true, kPacked},
    {"TempOnly", false, false, true, kPacked}, {"AllThree", true, true, true, kOwn},
    {"BakOnly", false, true, false, {}},       {"Nothing", false, false, false, {}},
};

class Companions : public StoreFixture, public ::testing::WithParamInterface<CompanionCase>
{
};

TEST_P(Companions, TheWriterLeavesOneCompleteFile)
{
    const CompanionCase& c = GetParam();
    if (c.file) PutFile("t_gr.qdt", kOwn);
    if (c.bak) PutFile("t_gr.qdtbak", kOld);
    if (c.temp) PutFile("t_gr.qdt$$$", kPacked);
    const QString path = WorkPath("t_gr.qdt");

    DataFile<GROEP> file(true);
    // Init does the moving and deleting, so this switch has to be on before it is called.
    file.ZetRepairsCompanions(true);
    if (c.result.isEmpty()) {
        EXPECT_FALSE(file.Init(path, "Groep"));
        EXPECT_EQ(ShownErrors(), QStringList{"Bestand " + path + " is niet aanwezig"});
        EXPECT_FALSE(dir.Exists("bomen/werk/t_gr.qdt"));
    } else {
        EXPECT_TRUE(file.Init(path, "Groep"));
        EXPECT_EQ(ReadFileBytes(path), c.result);
        // The exact comparison also rules out the archive mark: taking over a $$$ file does not
        // count as an unsaved change.
        EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(ShownErrors(), QStringList());
    }
    // Checked after both outcomes: in BakOnly the backup is removed even though Init answers
    // false.
    EXPECT_FALSE(dir.Exists("bomen/werk/t_gr.qdtbak"));
    EXPECT_FALSE(dir.Exists("bomen/werk/t_gr.qdt$$$"));
}

// A reader (not holding the tree's lock) may be looking at another process's
// pack in progress: it moves no companion and takes only the file itself.
TEST_P(Companions, AReaderLeavesThemAlone)
{
    const CompanionCase& c = GetParam();
    if (c.file) PutFile("t_gr.qdt", kOwn);
    if (c.bak) PutFile("t_gr.qdtbak", kOld);
    if (c.temp) PutFile("t_gr.qdt$$$", kPacked);
    const QString path = WorkPath("t_gr.qdt");

    DataFile<GROEP> file(true);
    // For a reader only the presence of the file itself decides. TempOnly gives false here, while
    // the repairing object in the test above gets kPacked from the same folder.
    EXPECT_EQ(file.Init(path, "Groep"), c.file);
    EXPECT_EQ(dir.Exists("bomen/werk/t_gr.qdt"), c.file);
    if (c.file) {
        EXPECT_EQ(ReadFileBytes(path), kOwn);
    }
    EXPECT_EQ(dir.Exists("bomen/werk/t_gr.qdtbak"), c.bak);
    EXPECT_EQ(dir.Exists("bomen/werk/t_gr.qdt$$$"), c.temp);
    if (c.bak) {
        EXPECT_EQ(ReadFileBytes(path + "bak"), kOld);
    }
    if (c.temp) {
        EXPECT_EQ(ReadFileBytes(path + "$$$"), kPacked);
    }
}

// GoogleTest builds the test names from these strings, so they must be unique within the table and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Companions, ::testing::ValuesIn(kCompanionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileInit, BindsNamesWithoutOpeningAndLogsInTestMode)
{
    const QString path = PutFile("t_sp.qdt", kOwn);
    DataFile<PERSOON> file(true);
    EXPECT_EQ(file.GetFileName(), QString());
    EXPECT_EQ(file.GetAlias(), QString());
    EXPECT_FALSE(file.IsDirty());
    EXPECT_EQ(Attributes(path), 0u); // construction touched nothing

    // Test mode goes on before Init, because the "initialized" line is expected from that call.
    nsStirwen::TestMode = true;
    LogCapture log;
    EXPECT_TRUE(file.Init(path, "Persoon"));
    EXPECT_EQ(file.GetFileName(), path);
    EXPECT_EQ(file.GetAlias(), "Persoon");
    EXPECT_EQ(ReadFileBytes(path), kOwn);
    EXPECT_TRUE(BareLines(log).contains(path + " alias 'Persoon': initialized"));
    EXPECT_FALSE(IsFileInUse(path)); // Init does not open the file
}

// The tree's writer makes the file read-only and keeps its change mark; a
// reader of another run's tree leaves it as it is, also when reading.
TEST_F(DataFileInit, TheWriterKeepsTheArchiveMarkOfAnUnsavedFileAndAReaderMarksNothing)
{
    const QString path = PutFile("t_sp.qdt", kOwn);
    WriteFileAttributes(path, FILE_ATTRIBUTE_ARCHIVE);
    {
        // The reader gets its own block, so it is closed and destroyed before the writer binds the
        // same path.
        DataFile<PERSOON> reader(true);
        ASSERT_TRUE(reader.Init(path, "Persoon"));
        static_cast<void>(reader.Count()); // reads the file
        reader.Close();
        EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_ARCHIVE);
    }
    DataFile<PERSOON> file(true);
    // Without this switch Init would leave the attributes alone, as it did for the reader. With
    // it, read-only is added to the archive mark and does not replace it.
    file.ZetRepairsCompanions(true);
    ASSERT_TRUE(file.Init(path, "Persoon"));
    EXPECT_EQ(Attributes(path), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(DataFileInit, MissingFileIsShownNamingThePathBetweenTheWords)
{
    const QString path = WorkPath("t_sp.qdt");
    DataFile<PERSOON> file(true);
    QStringList developer;
    // The lambda holds a reference to the local list, so the previous writer must be put back
    // before that list goes out of scope.
    auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { developer << text; });
    EXPECT_FALSE(file.Init(path, "Persoon"));
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(ShownErrors(), QStringList{"Bestand " + path + " is niet aanwezig"});
    EXPECT_EQ(developer, QStringList{"Bestand " + path + " is niet aanwezig"});
    // The path stays bound after the failure, although Init answered false and created nothing.
    EXPECT_EQ(file.GetFileName(), path);
    EXPECT_FALSE(dir.Exists("bomen/werk/t_sp.qdt"));
}

struct StuckCase
{
    const char* name;
    bool file;
    const char* held; // the companion held open by another stream
    const char* message;
};

// One row for each step that can fail: deleting the bak, deleting a $$$ beside the file, and
// renaming a $$$ that is alone. The last two hold the same companion and differ only in whether
// the file exists, which changes the end of the message.
const StuckCase kStuckCases[] = {
    {"BakInUse", true, "t_gr.qdtbak", "Bestand Groep niet geïnitialiseerd (bak bestand niet verwijderd)."},
    {"TempInUseBesideFile", true, "t_gr.qdt$$$",
     "Bestand Groep niet geïnitialiseerd ($$$ bestand niet verwijderd)."},
    {"TempInUseAlone", false, "t_gr.qdt$$$",
     "Bestand Groep niet geïnitialiseerd ($$$ bestand niet hernoemd)."},
};

class StuckCompanion : public StoreFixture, public ::testing::WithParamInterface<StuckCase>
{
};

TEST_P(StuckCompanion, IsLoggedAndShown)
{
    const StuckCase& c = GetParam();
    if (c.file) PutFile("t_gr.qdt", kOwn);
    const QString held = PutFile(c.held, kPacked);
    // The open stream is what makes the companion impossible to remove or rename, so it has to
    // live until Init has returned.
    StwFileStream holder(held, StwOpenMode::Write);

    LogCapture log;
    DataFile<GROEP> file(true);
    file.ZetRepairsCompanions(true);
    EXPECT_FALSE(file.Init(WorkPath("t_gr.qdt"), "Groep"));
    EXPECT_EQ(ShownErrors(), QStringList{c.message});
    EXPECT_TRUE(BareLines(log).contains(c.message)); // logged in every mode
    EXPECT_EQ(ReadFileBytes(held), kPacked);
    if (c.file) {
        EXPECT_EQ(ReadFileBytes(WorkPath("t_gr.qdt")), kOwn);
        EXPECT_EQ(Attributes(WorkPath("t_gr.qdt")), 0u); // not made read-only
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StuckCompanion, ::testing::ValuesIn(kStuckCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
