/*
 * Checks Windows-style file attributes kept on a POSIX file system: a file's read-only flag is its
 * owner's write bit, the other flags are a four-byte word in an extended attribute or in a sidecar
 * file beside it. The parameterised tests put the same questions to both stores, chosen by a
 * switch that SetUp sets and TearDown puts back. A second fixture starts from extended attributes
 * and covers a damaged word, a sidecar left behind and a refused set. The last test handles
 * sidecar names as plain text.
 */
#include "platform/FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

QByteArray Sys(const QString& path)
{
    return QFile::encodeName(path);
}

void MakeFile(const QString& path, const QByteArray& data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Reads the stored word without the functions under test. A missing attribute gives an empty
// array, and so does a value over 64 bytes, since getxattr then fails.
QByteArray RawXattr(const QString& path)
{
    char buf[64];
    const ssize_t n = ::getxattr(Sys(path).constData(), "user.stirwen.attrib", buf, sizeof buf);
    return n < 0 ? QByteArray() : QByteArray(buf, n);
}

// Where the temporary folder refuses user extended attributes, only the sidecar
// side can be tested.
bool XattrsSupported(const QString& path)
{
    // The probe has a name of its own, so the stored word is not touched, and it is removed again
    // at once.
    return ::setxattr(Sys(path).constData(), "user.stirwen.probe", "1", 1, 0) == 0 &&
           ::removexattr(Sys(path).constData(), "user.stirwen.probe") == 0;
}

mode_t ModeOf(const QString& path)
{
    // Zeroed first, so a failed stat answers mode 0 instead of whatever was in memory.
    struct stat st
    {
    };
    ::stat(Sys(path).constData(), &st);
    return st.st_mode;
}

// Each test runs once with extended attributes and once with sidecar files.
class FileAttributes : public ::testing::TestWithParam<bool>
{
protected:
    // The file must exist before the probe, which sets an attribute on it. A skip here keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ForceAttributeSidecarForTests(GetParam());
        file = dir.filePath(QStringLiteral("a_pl.qdt"));
        MakeFile(file);
        if (!GetParam() && !XattrsSupported(file)) GTEST_SKIP() << "no user extended attributes here";
    }
    // Runs after a skipped SetUp too, so a forced sidecar does not carry over into the next test.
    void TearDown() override { ForceAttributeSidecarForTests(false); }

    QTemporaryDir dir;
    QString file;
};

TEST_P(FileAttributes, NewFileReadsAsChangedAndNewFolderAsPlainFolder)
{
    EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_ARCHIVE);
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(sub));
    EXPECT_EQ(ReadFileAttributes(sub), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_P(FileAttributes, MissingPathIsInvalidAndCannotBeSet)
{
    const QString missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_EQ(ReadFileAttributes(missing), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileAttributes(QString()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(WriteFileAttributes(missing, FILE_ATTRIBUTE_NORMAL));
    // A refused write may not leave a sidecar for a file that does not exist.
    EXPECT_FALSE(QFileInfo::exists(AttributeSidecarPath(missing)));
}

TEST_P(FileAttributes, WritingReplacesTheWholeSet)
{
    struct Case
    {
        uint32_t written;
        uint32_t read;
    };
    // All cases write to the same file in turn, so a flag left over from the case before would
    // show. The third also has to store its word in a file the second made read-only. NORMAL
    // stands for the empty set: 0 reads back as NORMAL, and beside ARCHIVE it drops out.
    const Case cases[] = {
        {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY}, // archive cleared
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {0, FILE_ATTRIBUTE_NORMAL},
        {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE,
         FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE},
        // bits that belong to the file system, not to the caller
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(WriteFileAttributes(file, c.written));
        EXPECT_EQ(ReadFileAttributes(file), c.read);
        EXPECT_EQ((ModeOf(file) & S_IWUSR) == 0, (c.read & FILE_ATTRIBUTE_READONLY) != 0);
    }
}

TEST_P(FileAttributes, ReadOnlyIsTheOwnersWriteBit)
{
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_NORMAL));
    // The mode is changed behind the back of the attribute functions, so the answer can only
    // follow if read-only is taken from the mode at each read.
    ASSERT_EQ(::chmod(Sys(file).constData(), 0444), 0);
    EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(::chmod(Sys(file).constData(), 0644), 0);
    EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_NORMAL);
    // Other permission bits are left as they were.
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ModeOf(file) & 0777, mode_t(0444));
}

TEST_P(FileAttributes, FolderKeepsReadOnlyWithoutBecomingUnwritable)
{
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(sub));
    ASSERT_TRUE(WriteFileAttributes(sub, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(ReadFileAttributes(sub),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    // The owner's write bit is still there although read-only was read back, so for a folder the
    // flag cannot come from the mode. Without that bit the owner could make no files in it.
    EXPECT_NE(ModeOf(sub) & S_IWUSR, 0u);
    // A trailing separator names the same folder.
    EXPECT_EQ(ReadFileAttributes(sub + QLatin1Char('/')), ReadFileAttributes(sub));
}

TEST_P(FileAttributes, StoredWordIsFourBytesLittleEndian)
{
    // Hidden 0x02, archive 0x20 and offline 0x1000 make 0x1022, stored low byte first as 22 10 00
    // 00. A stored read-only bit, 0x01, would have made the first byte 23.
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                              FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_ARCHIVE));
    // Read-only lives in the mode alone, so it is not in the stored word.
    const QByteArray expected("\x22\x10\x00\x00", 4);
    const QString sidecar = AttributeSidecarPath(file);
    // Whichever store is in use, the other must stay empty, so that there is one answer to find.
    if (GetParam()) {
        QFile f(sidecar);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), expected);
        EXPECT_TRUE(RawXattr(file).isEmpty());
    } else {
        EXPECT_EQ(RawXattr(file), expected);
        EXPECT_FALSE(QFileInfo::exists(sidecar));
    }
}

// The names end up in the test's full name, as in StoredWordIsFourBytesLittleEndian/Sidecar, so
// one store can be filtered on.
INSTANTIATE_TEST_SUITE_P(Storage, FileAttributes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sidecar" : "Xattr"; });

class FileAttributesStored : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("a.ini"));
        MakeFile(file);
        if (!XattrsSupported(file)) GTEST_SKIP() << "no user extended attributes here";
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(FileAttributesStored, DamagedWordReadsAsChanged)
{
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_HIDDEN));
    // Two bytes instead of four. The first is the hidden flag, yet the word is not read in part:
    // the file answers archive, like one with nothing stored.
    ASSERT_EQ(::setxattr(Sys(file).constData(), "user.stirwen.attrib", "\x02\x00", 2, 0), 0);
    EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileAttributesStored, SidecarFromAnotherFileSystemIsReadAndThenReplaced)
{
    // A folder copied from a file system without extended attributes brings its
    // sidecars along.
    ForceAttributeSidecarForTests(true);
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_HIDDEN));
    ForceAttributeSidecarForTests(false);
    // The file has no extended attribute yet, so hidden can only come from the sidecar.
    EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_HIDDEN);

    // The new word goes to the extended attribute and the sidecar has to go, or two stores would
    // disagree about the file.
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_SYSTEM));
    EXPECT_FALSE(QFileInfo::exists(AttributeSidecarPath(file)));
    EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_SYSTEM);
}

TEST_F(FileAttributesStored, InvalidSetIsRefused)
{
    ASSERT_TRUE(WriteFileAttributes(file, FILE_ATTRIBUTE_HIDDEN));
    // This value is what a failed read answers. Passed on to a write it must be refused, with the
    // earlier word left in place.
    EXPECT_FALSE(WriteFileAttributes(file, INVALID_FILE_ATTRIBUTES));
    EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_HIDDEN);
}

TEST(AttributeSidecar, NamesAreRecognisedByNameAlone)
{
    // No file is made here: the sidecar's path comes from the text alone, stays in the same
    // folder, and its name leads back to the owner's.
    const QString sidecar = AttributeSidecarPath(QStringLiteral("/t/_0x5C3E1350_a/a_pl.qdt"));
    EXPECT_TRUE(sidecar.startsWith(QStringLiteral("/t/_0x5C3E1350_a/")));
    const QString name = QFileInfo(sidecar).fileName();
    EXPECT_TRUE(IsAttributeSidecarName(name));
    EXPECT_EQ(StwAttrib::OwnerOfSidecar(name), QStringLiteral("a_pl.qdt"));

    struct Case
    {
        const char* name;
        bool sidecar;
    };
    // Near misses: no leading dot, no owner's name after the prefix, or another name that merely
    // starts alike.
    const Case cases[] = {{"a_pl.qdt", false},        {"a_pl.qdt$$$", false},  {"stirwen-attrib.a", false},
                          {".stirwen-attrib", false}, {".Stirwen.ini", false}, {".stirwen-tmp.1f", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsAttributeSidecarName(QString::fromUtf8(c.name)), c.sidecar) << c.name;
    // The root has no file name to build a sidecar name from.
    EXPECT_TRUE(AttributeSidecarPath(QStringLiteral("/")).isEmpty());
}

} // namespace
