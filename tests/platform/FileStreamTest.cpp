/*
 * Exercises StwFileStream on real files in a temporary folder: positions and sizes, open modes,
 * sharing between streams, and the archive attribute that marks a file as changed. The tests open
 * a stream by constructor, which throws StwError on failure, or by TryOpen, which answers false.
 * They then compare the result with what ReadFileBytes and ReadFileAttributes find under the same
 * path. Because an open stream locks its file, many tests close one stream, by Close or by the end
 * of a block, before they open the next. The archive tests run twice, once for each way of storing
 * attributes.
 */
#include "platform/FileStream.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "support/TempDir.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the loops over modes a readable SCOPED_TRACE. The switch has no default, so a compiler can
// warn when a mode is added without a name here; the "?" is for a value outside the listed ones.
const char* ModeName(StwOpenMode mode)
{
    switch (mode) {
    case StwOpenMode::Read:
        return "Read";
    case StwOpenMode::Write:
        return "Write";
    case StwOpenMode::Create:
        return "Create";
    case StwOpenMode::CreateNew:
        return "CreateNew";
    case StwOpenMode::OpenOrCreate:
        return "OpenOrCreate";
    }
    return "?";
}

class FileStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the path is made here, not the file, so a test can start with CreateNew or with a
        // missing file.
        file = dir.filePath(QStringLiteral("a_pl.qdt"));
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(FileStream, ReadWriteSeekAndSize)
{
    StwFileStream s(file, StwOpenMode::CreateNew);
    s.Write(QByteArray("0123456789"));
    EXPECT_EQ(s.Position(), 10);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Seek(4), 4);
    char buf[4];
    EXPECT_EQ(s.Read(buf, 3), 3);
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("456"));
    // Two back from the end of ten bytes is 8, so the next read asks for four bytes and finds two.
    EXPECT_EQ(s.Seek(-2, StwSeekOrigin::End), 8);
    EXPECT_EQ(s.Read(buf, 4), 2); // short at the end, no error
    // The short read left the position at 10, and 10 - 5 = 5. The write that follows overwrites
    // bytes 5 and 6 in place and leaves "789" standing.
    EXPECT_EQ(s.Seek(-5, StwSeekOrigin::Current), 5);
    s.Write("AB", 2);
    s.Seek(0);
    EXPECT_EQ(s.ReadAll(), QByteArray("01234AB789"));
    // ReadAll moved the position to the end, where a read gives 0 and does not throw.
    EXPECT_EQ(s.Read(buf, 1), 0);
    s.ZetSize(3);
    EXPECT_EQ(s.Size(), 3);
    s.ZetSize(5); // extension reads as zeros
    s.Seek(0);
    // The length is given because a QByteArray made from the bare literal would stop at its first
    // zero byte.
    EXPECT_EQ(s.ReadAll(), QByteArray("012\0\0", 5));
    s.Sync();
    s.Close();
    EXPECT_EQ(ReadFileBytes(file), QByteArray("012\0\0", 5));
}

TEST_F(FileStream, ReadAtLeavesThePositionAndStopsAtTheEnd)
{
    StwFileStream s(file, StwOpenMode::CreateNew);
    s.Write(QByteArray("0123456789"));
    s.Seek(2);
    char buf[4] = {};
    // The arguments are buffer, count and offset: three bytes from offset 6 are "678".
    EXPECT_EQ(s.ReadAt(buf, 3, 6), 3);
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("678"));
    EXPECT_EQ(s.Position(), 2) << "a positioned read does not move the stream";
    EXPECT_EQ(s.ReadAt(buf, 4, 8), 2) << "short at the end, no error";
    EXPECT_EQ(s.ReadAt(buf, 4, 10), 0);
    EXPECT_EQ(s.ReadAt(buf, 4, 1'000), 0);
    // A negative offset is an error, unlike an offset past the end, which just reads nothing.
    EXPECT_THROW(s.ReadAt(buf, 1, -1), StwError);
    s.Close();
    EXPECT_THROW(s.ReadAt(buf, 1, 0), StwError);
}

TEST_F(FileStream, OffsetsBeyondFourGigabytes)
{
    // This is 5368709127. Cut to 32 bits it would become 1073741831, so a narrowed offset shows up
    // as a wrong position or size.
    const qint64 far = (qint64(5) << 30) + 7;
    {
        StwFileStream s(file, StwOpenMode::Create);
        EXPECT_EQ(s.Seek(far), far);
        s.Write("Z", 1);
        EXPECT_EQ(s.Size(), far + 1);
    }
    // The block above has closed the first stream. While that one was open for Create, this open
    // would be refused.
    StwFileStream s(file, StwOpenMode::Read);
    EXPECT_EQ(s.Size(), far + 1);
    EXPECT_EQ(s.Seek(-1, StwSeekOrigin::End), far);
    char c = 0;
    ASSERT_EQ(s.Read(&c, 1), 1);
    EXPECT_EQ(c, 'Z');
}

TEST_F(FileStream, OpenModesOnMissingAndExistingFiles)
{
    struct Case
    {
        StwOpenMode mode;
        bool opensMissing;
        bool opensExisting;
        const char* contentsAfter; // of an existing file holding "old"
    };
    const Case cases[] = {
        {StwOpenMode::Read, false, true, "old"},        {StwOpenMode::Write, false, true, "old"},
        {StwOpenMode::Create, true, true, ""},          {StwOpenMode::CreateNew, true, false, "old"},
        {StwOpenMode::OpenOrCreate, true, true, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.mode));
        // The round before left a file holding "old", and the first half of each round needs it
        // missing.
        QFile::remove(file);
        {
            StwFileStream s;
            EXPECT_EQ(s.TryOpen(file, c.mode), c.opensMissing);
            EXPECT_EQ(s.IsOpen(), c.opensMissing);
        }
        // An open that is refused must not leave an empty file behind.
        EXPECT_EQ(QFile::exists(file), c.opensMissing);
        WriteFileBytes(file, "old");
        {
            StwFileStream s;
            EXPECT_EQ(s.TryOpen(file, c.mode), c.opensExisting);
        }
        // Create empties the file at the open itself, without a write. The other modes leave "old"
        // as it was, also where the open is refused.
        EXPECT_EQ(ReadFileBytes(file), QByteArray(c.contentsAfter));
    }
}

TEST_F(FileStream, FailureThrowsDutchMessageNamingTheFile)
{
    const QString missing = dir.filePath(QStringLiteral("ontbreekt.qdt"));
    try {
        StwFileStream s(missing, StwOpenMode::Read);
        FAIL() << "opened a missing file";
    } catch (const StwError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Kan bestand niet openen"))) << e.what();
        EXPECT_TRUE(e.Message().endsWith(missing)) << e.what();
    }
    StwFileStream folder;
    // TryOpen reports a folder or an empty path by its result; an exception here would fail the
    // test.
    EXPECT_FALSE(folder.TryOpen(dir.path(), StwOpenMode::Read));
    EXPECT_FALSE(folder.TryOpen(QString(), StwOpenMode::OpenOrCreate));
}

TEST_F(FileStream, ReadStreamRefusesWritesAndClosedStreamRefusesAll)
{
    WriteFileBytes(file, "abc");
    StwFileStream s(file, StwOpenMode::Read);
    EXPECT_THROW(s.Write("x", 1), StwError);
    EXPECT_THROW(s.ZetSize(0), StwError);
    s.Close();
    char c;
    EXPECT_THROW(s.Read(&c, 1), StwError);
    EXPECT_THROW(s.Size(), StwError);
    EXPECT_EQ(ReadFileBytes(file), QByteArray("abc"));
}

// Streams deny others write access: readers share, a writer is alone. The
// second stream is in this process, which must see the first just the same.
TEST_F(FileStream, SharingDeniesWrite)
{
    struct Case
    {
        StwOpenMode first;
        StwOpenMode second;
        bool secondOpens;
    };
    const Case cases[] = {
        {StwOpenMode::Read, StwOpenMode::Read, true},
        {StwOpenMode::Read, StwOpenMode::Write, false},
        {StwOpenMode::Read, StwOpenMode::Create, false},
        {StwOpenMode::Read, StwOpenMode::OpenOrCreate, false},
        {StwOpenMode::Write, StwOpenMode::Read, false},
        {StwOpenMode::Write, StwOpenMode::Write, false},
        {StwOpenMode::OpenOrCreate, StwOpenMode::Read, false},
        {StwOpenMode::Create, StwOpenMode::Read, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ModeName(c.first)) + " then " + ModeName(c.second));
        WriteFileBytes(file, "keep");
        StwFileStream first(file, c.first);
        // Opening with Create has just emptied the file, so its contents are put back for the
        // comparison further down.
        if (c.first == StwOpenMode::Create) first.Write(QByteArray("keep"));
        StwFileStream second;
        EXPECT_EQ(second.TryOpen(file, c.second), c.secondOpens);
        if (!c.secondOpens) {
            // The constructor must refuse the same open by throwing where TryOpen answers false.
            EXPECT_THROW(StwFileStream(file, c.second), StwError);
        }
        // A refused Create must not have emptied the file.
        EXPECT_EQ(ReadFileBytes(file), QByteArray("keep"));
        first.Close();
        // Needed for the pair of readers, where the second did open. For the other pairs it closes
        // a stream that never opened, which must do no harm.
        second.Close();
        EXPECT_TRUE(second.TryOpen(file, c.second)) << "still refused after the first was closed";
    }
}

TEST_F(FileStream, MovedStreamKeepsItsLock)
{
    WriteFileBytes(file, "x");
    StwFileStream moved;
    {
        StwFileStream s(file, StwOpenMode::Write);
        // The source goes out of scope right after this. Its destructor must not close the file or
        // drop the lock that now belongs to the target.
        moved = std::move(s);
        EXPECT_FALSE(s.IsOpen());
    }
    EXPECT_TRUE(moved.IsOpen());
    StwFileStream other;
    EXPECT_FALSE(other.TryOpen(file, StwOpenMode::Read));
    moved.Close();
    EXPECT_TRUE(other.TryOpen(file, StwOpenMode::Read));
}

TEST_F(FileStream, ReadOnlyFileIsNotOpenedForWriting)
{
    WriteFileBytes(file, "old");
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_READONLY));
    for (StwOpenMode mode : {StwOpenMode::Write, StwOpenMode::Create, StwOpenMode::OpenOrCreate}) {
        SCOPED_TRACE(ModeName(mode));
        StwFileStream s;
        EXPECT_FALSE(s.TryOpen(file, mode));
    }
    StwFileStream reader;
    EXPECT_TRUE(reader.TryOpen(file, StwOpenMode::Read));
    EXPECT_EQ(ReadFileBytes(file), QByteArray("old"));
}

TEST_F(FileStream, PathReachesTheSystemAsUtf8)
{
    const QString name = QStringLiteral("Stamboom ë € 日本.qdt");
    const QString path = dir.filePath(name);
    StwFileStream s(path, StwOpenMode::CreateNew);
    s.Write(QByteArray("x"));
    // The expected name is built as raw bytes and checked with access, so the result does not
    // depend on the stream's own path handling.
    const QByteArray utf8 = QFile::encodeName(dir.path()) + '/' + name.toUtf8();
    EXPECT_EQ(::access(utf8.constData(), F_OK), 0);
}

// Every write marks the file as changed; opening and reading never do, so that
// only the save that clears the mark can take it away.
class FileStreamArchive : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Chosen before any attribute is written, since it decides where attributes are stored.
        // The hidden bit is set after the contents, so that each test starts with the archive mark
        // off and another bit to preserve.
        ForceAttributeSidecarForTests(GetParam());
        file = dir.filePath(QStringLiteral("a_pl.qdt"));
        WriteFileBytes(file, "0123");
        ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_HIDDEN));
    }
    // The setting outlives the fixture, so it is put back for the tests that follow in the same
    // process.
    void TearDown() override { ForceAttributeSidecarForTests(false); }
    QTemporaryDir dir;
    QString file;
};

TEST_P(FileStreamArchive, OpeningAndReadingLeaveTheMarkAlone)
{
    // Create is left out because opening with it empties the file, which counts as a change.
    for (StwOpenMode mode : {StwOpenMode::Read, StwOpenMode::Write, StwOpenMode::OpenOrCreate}) {
        SCOPED_TRACE(ModeName(mode));
        StwFileStream s(file, mode);
        EXPECT_EQ(s.ReadAll(), QByteArray("0123"));
        s.Seek(1);
        s.Close();
        // Read after Close, so that a mark set while closing would be noticed too.
        EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_HIDDEN);
    }
}

TEST_P(FileStreamArchive, EveryKindOfWriteSetsTheMarkAndKeepsOtherBits)
{
    using Change = void (*)(StwFileStream&);
    struct Case
    {
        const char* name;
        StwOpenMode mode;
        Change change;
    };
    // The "recreate" case has an empty change: opening with Create is itself the change that must
    // set the mark.
    const Case cases[] = {
        {"write", StwOpenMode::Write, [](StwFileStream& s) { s.Write("x", 1); }},
        {"truncate", StwOpenMode::Write, [](StwFileStream& s) { s.ZetSize(1); }},
        {"recreate", StwOpenMode::Create, [](StwFileStream&) {}},
        {"append", StwOpenMode::OpenOrCreate,
         [](StwFileStream& s) {
             s.Seek(0, StwSeekOrigin::End);
             s.Write(QByteArray("4"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_HIDDEN));
        StwFileStream s(file, c.mode);
        c.change(s);
        // Marked while the stream is still open: a crash now keeps the change.
        EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
        s.Close();
        // Only an explicit change takes the mark away again.
        ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_READONLY);
        // Read-only has to go first, or the next round could not open the file for writing.
        ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_NORMAL));
        WriteFileBytes(file, "0123");
    }
}

TEST_P(FileStreamArchive, MarkIsSetAgainAfterTheSaveClearedIt)
{
    StwFileStream s(file, StwOpenMode::Write);
    s.Write("a", 1);
    // Clears the mark while the stream stays open. A stream that remembered having set it once
    // would miss the second write. NORMAL drops the hidden bit as well, so ARCHIVE stands alone
    // below.
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_NORMAL));
    s.Write("b", 1);
    EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_ARCHIVE);
}

INSTANTIATE_TEST_SUITE_P(Storage, FileStreamArchive, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sidecar" : "Xattr"; });

} // namespace
