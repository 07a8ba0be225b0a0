/*
 * Checks how the settings of a tree pass between the shared Settings() object and an ini file.
 * Read fills that object, with defaults for what the file lacks; Save writes it from scratch and
 * leaves the file read-only, while Write keeps foreign sections. Since Settings() outlives a
 * single test, the fixture resets it before and after each one. Paths have backslashes on disk and
 * forward slashes in memory.
 */
#include "tree/nsStamboomSettings.h"

#include "platform/FileAttributes.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace nsStamboomSettings;

namespace {

class StamboomSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    TempDir dir;
};

QString Utf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

TEST_F(StamboomSettingsTest, AMissingFileAndMissingKeysGiveTheDefaults)
{
    // Values that differ from the defaults, so the comparison fails if Read merely leaves the
    // object as it was when the file is missing.
    Settings().MaxMainScreen = 9;
    Settings().Bladwijzers.push_back(Bladwijzer{7, QStringLiteral("x"), 1, true, false});
    Read(dir.FilePath(QStringLiteral("geen.ini")));
    EXPECT_EQ(Settings(), TStamboomSettings());
    EXPECT_EQ(Settings().MaxMainScreen, 3);
    EXPECT_EQ(Settings().MaxRelationScreen, 3);
    EXPECT_TRUE(Settings().Bladwijzers.empty());
}

TEST_F(StamboomSettingsTest, ReadsEveryKeyWithPathsInMemoryForm)
{
    const QString path = dir.WriteText(QStringLiteral("Smit.ini"),
                                       QStringLiteral("[Relations]\r\nMaxMainScreen=5\r\nMaxRelationScreen=0x7\r\n"
                                                      "[Files]\r\nPath=D:\\Media\\Smit\\\r\n"
                                                      "[Alias]\r\nStirwen2=\\\\server\\foto\r\n"
                                                      "[Tree]\r\nReference=42\r\n"));
    Read(path);
    EXPECT_EQ(Settings().MaxMainScreen, 5);
    EXPECT_EQ(Settings().MaxRelationScreen, 7);
    EXPECT_EQ(Path(), QStringLiteral("D:/Media/Smit/"));
    // Key numbers start at 1 and the array at 0: Stirwen2 lands in Alias[1], and the absent
    // Stirwen1 leaves Alias[0] empty.
    EXPECT_EQ(Settings().Alias[0], QString());
    EXPECT_EQ(Settings().Alias[1], QStringLiteral("//server/foto"));
    EXPECT_EQ(Settings().Reference, 42);
}

// A bookmark whose keys are missing is a bookmark with the defaults, never a gap.
TEST_F(StamboomSettingsTest, ACountWithOnlyTheFirstIdGivesTwoBookmarks)
{
    const QString path =
        dir.WriteText(QStringLiteral("Smit.ini"), QStringLiteral("[Bookmark]\r\nCount=2\r\nId1=17\r\n"));
    Read(path);
    ASSERT_EQ(Settings().Bladwijzers.size(), 2u);
    EXPECT_EQ(Settings().Bladwijzers[0].Id, 17);
    // Count asks for two, but no key ends in 2, so this one consists of defaults, among which
    // IsNaamregel is true.
    const Bladwijzer& tweede = Settings().Bladwijzers[1];
    EXPECT_EQ(tweede.Id, 0);
    EXPECT_EQ(tweede.Caption, QString());
    EXPECT_EQ(tweede.Color, -16777208);
    EXPECT_FALSE(tweede.Lock);
    EXPECT_TRUE(tweede.IsNaamregel);
}

// The count comes from a file anyone can write: it is capped, and a count that
// is no number or negative reads no bookmarks.
TEST_F(StamboomSettingsTest, TheBookmarkCountIsCapped)
{
    struct Case
    {
        const char* count;
        std::size_t expected;
        bool logged;
    };
    // 1000 is the edge: it passes in full without a log line, while 1001 gives 1000 bookmarks and
    // a log line. "-5" and "abc" give none and stay unlogged. The hexadecimal count is understood
    // as a number and then capped.
    const Case cases[] = {
        {"0", 0, false},     {"3", 3, false},           {"-5", 0, false},
        {"abc", 0, false},   {"1000", 1000, false},     {"1001", 1000, true},
        {"2147483647", 1000, true}, {"0xFFFFFFF", 1000, true},
    };
    for (const Case& c : cases) {
        // Only the third bookmark gets a key, so its caption, found at index 2, shows that the
        // numbering holds; with a count of 0 the key is ignored.
        const QString path = dir.WriteText(QStringLiteral("Smit.ini"),
                                           QStringLiteral("[Bookmark]\r\nCount=") + QLatin1String(c.count) +
                                               QStringLiteral("\r\nCaption3=derde\r\n"));
        LogCapture log;
        Read(path);
        EXPECT_EQ(Settings().Bladwijzers.size(), c.expected) << c.count;
        EXPECT_EQ(log.Contains(QStringLiteral("Bladwijzers: aantal")), c.logged) << c.count;
        if (c.expected >= 3) EXPECT_EQ(Settings().Bladwijzers[2].Caption, QStringLiteral("derde")) << c.count;
    }
}

TEST_F(StamboomSettingsTest, SaveWritesEveryKeyInOrder)
{
    Settings().MaxMainScreen = 4;
    Settings().Path = QStringLiteral("/media/Smit/");
    Settings().Alias[3] = QStringLiteral("/mnt/a");
    Settings().Reference = 12;
    // One bookmark with its own values and one left at the defaults, to show that defaults are
    // written out as well.
    Settings().Bladwijzers = {Bladwijzer{5, QStringLiteral("Opa"), 255, true, false}, Bladwijzer{}};
    const QString path = dir.FilePath(QStringLiteral("Smit.ini"));
    ASSERT_TRUE(Save(path));
    // Comparing the whole text fixes the order of sections and keys and the blank lines. Alias[3]
    // appears as Stirwen4, booleans become 1 or 0, and the untouched MaxRelationScreen is written
    // as its default 3.
    EXPECT_EQ(Utf8(dir.Read(QStringLiteral("Smit.ini"))).toStdString(),
              QStringLiteral("[Relations]\r\nMaxMainScreen=4\r\nMaxRelationScreen=3\r\n\r\n"
                             "[Files]\r\nPath=\\media\\Smit\\\r\n\r\n"
                             "[Alias]\r\nStirwen1=\r\nStirwen2=\r\nStirwen3=\r\nStirwen4=\\mnt\\a\r\n\r\n"
                             "[Tree]\r\nReference=12\r\n\r\n"
                             "[Bookmark]\r\nCount=2\r\n"
                             "Id1=5\r\nCaption1=Opa\r\nColor1=255\r\nLock1=1\r\nIsNaamregel1=0\r\n"
                             "Id2=0\r\nCaption2=\r\nColor2=-16777208\r\nLock2=0\r\nIsNaamregel2=1\r\n")
                  .toStdString());
    EXPECT_TRUE(ReadFileAttributes(path) & FILE_ATTRIBUTE_READONLY);

    // A copy, not a reference: Reset clears the shared object, so the equality below can only come
    // from what Read found in the file.
    const TStamboomSettings saved = Settings();
    Reset();
    Read(path);
    EXPECT_EQ(Settings(), saved);
}

TEST_F(StamboomSettingsTest, SavingAnEmptyListWritesCountZeroAndNoNumberedKeys)
{
    const QString path = dir.FilePath(QStringLiteral("Smit.ini"));
    ASSERT_TRUE(Save(path));
    const QString text = Utf8(dir.Read(QStringLiteral("Smit.ini")));
    // Count must be the last line, as numbered keys would follow it.
    EXPECT_TRUE(text.endsWith(QStringLiteral("[Bookmark]\r\nCount=0\r\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Id1")));
}

// Saving over a read-only file replaces it from scratch: no key of bookmarks
// beyond the count and no foreign line survives, and it stays read-only.
TEST_F(StamboomSettingsTest, SaveReplacesAReadOnlyFileFromScratch)
{
    const QString path = dir.WriteText(QStringLiteral("Smit.ini"),
                                       QStringLiteral("[Oud]\r\nX=1\r\n[Bookmark]\r\nCount=5\r\nId5=99\r\n"));
    ASSERT_TRUE(WriteFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    // One bookmark against the old count of 5: the result must hold Count=1 with Id1=3, and Id5
    // must be gone.
    Settings().Bladwijzers = {Bladwijzer{3}};
    ASSERT_TRUE(Save(path));
    const QString text = Utf8(dir.Read(QStringLiteral("Smit.ini")));
    EXPECT_FALSE(text.contains(QStringLiteral("Id5")));
    EXPECT_FALSE(text.contains(QStringLiteral("[Oud]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Count=1\r\nId1=3\r\n")));
    EXPECT_TRUE(ReadFileAttributes(path) & FILE_ATTRIBUTE_READONLY);
}

// The file is never deleted before the new one is written: when the rewrite
// fails, the previous file is there, whole and still read-only, and no
// temporary file is left beside it.
TEST_F(StamboomSettingsTest, AFailedSaveLeavesThePreviousFileWhole)
{
    // Larger than a settings file may be: it cannot be read, so it is not replaced.
    QByteArray big = "[Bookmark]\r\nCount=1\r\nId1=4\r\n";
    big.append(QByteArray(9 * 1024 * 1024, ';'));
    const QString path = dir.Write(QStringLiteral("Smit.ini"), big);
    ASSERT_TRUE(WriteFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    // Differs from the file's Id1=4, so a save that went through would change the bytes compared
    // below.
    Settings().Bladwijzers = {Bladwijzer{8}};
    LogCapture log;
    EXPECT_FALSE(Save(path));
    EXPECT_TRUE(log.Contains(QStringLiteral("Instellingen van de stamboom niet opgeslagen: ") + path));
    EXPECT_EQ(dir.Read(QStringLiteral("Smit.ini")), big);
    EXPECT_TRUE(ReadFileAttributes(path) & FILE_ATTRIBUTE_READONLY);
    // Hidden and system files are listed too, so a leftover temporary file with a leading dot
    // would show up.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Smit.ini")});
}

TEST_F(StamboomSettingsTest, WriteKeepsForeignSectionsButNotStaleBookmarks)
{
    const QString path = dir.WriteText(QStringLiteral("Smit.ini"),
                                       QStringLiteral("[Eigen]\r\nA=b\r\n[Bookmark]\r\nCount=3\r\nId3=9\r\n"));
    Settings().Bladwijzers = {Bladwijzer{1}};
    ASSERT_TRUE(Write(path));
    // The foreign section stays at the top, Id3 goes because it lies beyond the new count of 1,
    // and unlike after Save the file is not read-only.
    const QString text = Utf8(dir.Read(QStringLiteral("Smit.ini")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Eigen]\r\nA=b\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Id3")));
    EXPECT_FALSE(ReadFileAttributes(path) & FILE_ATTRIBUTE_READONLY);
}
