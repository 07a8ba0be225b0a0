// The writer of many new files in one folder: a free name is made whole through
// a temporary file and a rename; a file with the same bytes stays untouched;
// everything else is left for the general writer with nothing done.

#include "platform/FolderWriter.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "support/OutsideFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Result = StwFolderWriter::Result;

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

struct timespec ModificationTime(const QString& path)
{
    struct stat st{};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mtim;
}

// An old modification time, so that a rewrite would show.
void MakeOld(const QString& path)
{
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Every case runs with files written unnamed first and with named temporaries.
class FolderWriterTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(FolderWriterTest, MakesAFreeNameWholeWithTheUsualMode)
{
    TempDir dir;
    StwFolderWriter writer(dir.Path() + u'/');
    if (GetParam()) writer.UseNamedTemporaries();
    ASSERT_TRUE(writer.IsOpen());
    const QByteArray page("<html>\xc3\xa9\xc3\xa9n</html>\n");
    for (const bool compare : {false, true}) {
        const QString name = compare ? QStringLiteral("vergelijk.html") : QStringLiteral("nieuw.html");
        EXPECT_EQ(writer.Write(name, page, compare), Result::Written);
        EXPECT_EQ(dir.Read(name), page);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st{};
        ASSERT_EQ(::lstat(QFile::encodeName(dir.FilePath(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        // A new file is a changed file.
        EXPECT_TRUE(ReadFileAttributes(dir.FilePath(name)) & FILE_ATTRIBUTE_ARCHIVE);
    }
    // No temporary file is left beside them; an empty page is a file too.
    EXPECT_EQ(writer.Write(QStringLiteral("leeg.html"), QByteArray(), false), Result::Written);
    EXPECT_EQ(dir.Read(QStringLiteral("leeg.html")), QByteArray());
    EXPECT_EQ(Entries(dir.Path()),
              (QStringList{QStringLiteral("leeg.html"), QStringLiteral("nieuw.html"), QStringLiteral("vergelijk.html")}));
}

TEST_P(FolderWriterTest, AFileWithTheSameBytesStaysAsItIs)
{
    TempDir dir;
    const QString path = dir.Write(QStringLiteral("p.html"), "zelfde inhoud");
    MakeOld(path);
    const struct timespec before = ModificationTime(path);
    struct stat st0{};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st0), 0);
    StwFolderWriter writer(dir.Path() + u'/');
    if (GetParam()) writer.UseNamedTemporaries();
    EXPECT_EQ(writer.Write(QStringLiteral("p.html"), "zelfde inhoud", true), Result::Unchanged);
    const struct timespec after = ModificationTime(path);
    EXPECT_EQ(after.tv_sec, before.tv_sec);
    EXPECT_EQ(after.tv_nsec, before.tv_nsec);
    struct stat st1{};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st1), 0);
    EXPECT_EQ(st1.st_ino, st0.st_ino);
}

// Every case the plain writer does not take: nothing is done, the file (or what
// a link points to) keeps its bytes and date.
TEST_P(FolderWriterTest, LeavesEveryOtherCaseToTheGeneralWriter)
{
    TempDir dir;
    OutsideFile outside;
    dir.Write(QStringLiteral("ander.html"), "oude inhoud");
    dir.Write(QStringLiteral("korter.html"), "oude inhoud die langer is");
    dir.Write(QStringLiteral("bestaat.html"), "zelfde");
    outside.PlantLink(dir.FilePath(QStringLiteral("link.html")));
    dir.MakeDir(QStringLiteral("map.html"));
    dir.Write(QStringLiteral("zijspoor.html"), "zelfde");
    dir.Write(AttributeSidecarPath(dir.FilePath(QStringLiteral("zijspoor.html"))).section(u'/', -1), "\x20\0\0\0");
    dir.Write(AttributeSidecarPath(dir.FilePath(QStringLiteral("los.html"))).section(u'/', -1), "\x20\0\0\0");
    for (const QString& name : Entries(dir.Path()))
        if (!QFileInfo(dir.FilePath(name)).isSymLink()) MakeOld(dir.FilePath(name));
    const QStringList before = Entries(dir.Path());

    StwFolderWriter writer(dir.Path() + u'/');
    if (GetParam()) writer.UseNamedTemporaries();
    struct Case
    {
        const char* name;
        QByteArray data;
        bool compare;
    };
    const Case cases[] = {
        {"ander.html", "nieuwe inhoud", true},   // same size, other bytes
        {"korter.html", "kort", true},           // other size
        {"bestaat.html", "zelfde", false},       // overwrite: the old file's owner and mode are kept elsewhere
        {"link.html", "nieuw", true},            // a link is never followed
        {"link.html", "nieuw", false},
        {"map.html", "nieuw", true},             // a folder
        {"map.html", "nieuw", false},
        {"zijspoor.html", "zelfde", true},       // a sidecar beside it
        {"los.html", "nieuw", true},             // a stale sidecar of a missing file
        {"a/b.html", "nieuw", false},            // not one name
        {".", "nieuw", false},
        {"..", "nieuw", false},
        {"", "nieuw", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writer.Write(QString::fromUtf8(c.name), c.data, c.compare), Result::General) << c.name;
    EXPECT_EQ(Entries(dir.Path()), before);
    EXPECT_EQ(dir.Read(QStringLiteral("ander.html")), QByteArray("oude inhoud"));
    EXPECT_EQ(dir.Read(QStringLiteral("korter.html")), QByteArray("oude inhoud die langer is"));
    for (const QString& name : before)
        if (!QFileInfo(dir.FilePath(name)).isSymLink())
            EXPECT_EQ(ModificationTime(dir.FilePath(name)).tv_sec, 1000000000) << name.toStdString();
    outside.ExpectUnchanged();

    // A folder that cannot be opened leaves every name to the general writer.
    StwFolderWriter missing(dir.FilePath(QStringLiteral("weg/")));
    if (GetParam()) missing.UseNamedTemporaries();
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Write(QStringLiteral("p.html"), "x", false), Result::General);
    EXPECT_FALSE(dir.Exists(QStringLiteral("weg")));
}

TEST_P(FolderWriterTest, AHeldFileIsNotTouched)
{
    TempDir dir;
    const QString path = dir.Write(QStringLiteral("bezet.html"), "oud");
    StwFileStream holder;
    holder.Open(path, StwOpenMode::Read);
    StwFolderWriter writer(dir.Path() + u'/');
    if (GetParam()) writer.UseNamedTemporaries();
    EXPECT_EQ(writer.Write(QStringLiteral("bezet.html"), "oud", true), Result::Held);
    EXPECT_EQ(writer.Write(QStringLiteral("bezet.html"), "nieuw", true), Result::Held);
    EXPECT_EQ(dir.Read(QStringLiteral("bezet.html")), QByteArray("oud"));
}

// Check and Create apart (the report worker makes pages on a thread of its
// own): a file or a link that took the free name meanwhile is replaced, a link
// never followed, and nothing is left beside it.
TEST_P(FolderWriterTest, ANameTakenAfterTheCheckIsReplaced)
{
    TempDir dir;
    OutsideFile outside;
    StwFolderWriter writer(dir.Path() + u'/');
    if (GetParam()) writer.UseNamedTemporaries();
    EXPECT_EQ(writer.Check(QStringLiteral("p.html"), "nieuw", true), Result::Free);
    EXPECT_EQ(writer.Check(QStringLiteral("k.html"), "nieuw", false), Result::Free);
    dir.Write(QStringLiteral("p.html"), "tussendoor");
    outside.PlantLink(dir.FilePath(QStringLiteral("k.html")));
    EXPECT_EQ(writer.Create(QStringLiteral("p.html"), "nieuw"), Result::Written);
    EXPECT_EQ(writer.Create(QStringLiteral("k.html"), "nieuw"), Result::Written);
    EXPECT_EQ(dir.Read(QStringLiteral("p.html")), QByteArray("nieuw"));
    EXPECT_FALSE(QFileInfo(dir.FilePath(QStringLiteral("k.html"))).isSymLink());
    EXPECT_EQ(dir.Read(QStringLiteral("k.html")), QByteArray("nieuw"));
    EXPECT_EQ(Entries(dir.Path()), (QStringList{QStringLiteral("k.html"), QStringLiteral("p.html")}));
    outside.ExpectUnchanged();
}

// A folder removed after it was opened can take no file: the failure is named,
// nothing is left anywhere.
TEST_P(FolderWriterTest, AFolderGoneAfterItWasOpenedCannotTakeAFile)
{
    TempDir dir;
    const QString folder = dir.MakeDir(QStringLiteral("uit"));
    StwFolderWriter writer(folder + u'/');
    if (GetParam()) writer.UseNamedTemporaries();
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    int error = 0;
    EXPECT_EQ(writer.Write(QStringLiteral("p.html"), "x", false, &error), Result::CannotCreate);
    EXPECT_NE(error, 0); // ENOENT, or EPERM for an unnamed file in a removed folder
    EXPECT_TRUE(Entries(dir.Path()).isEmpty());
}

// The folder is held from its opening: a link swapped into its path afterwards
// leads no file out of it.
TEST_P(FolderWriterTest, WritesIntoTheFolderItOpenedNotWhatTookItsPath)
{
    TempDir dir;
    OutsideFile outside;
    const QString folder = dir.MakeDir(QStringLiteral("uit"));
    StwFolderWriter writer(folder + u'/');
    if (GetParam()) writer.UseNamedTemporaries();
    ASSERT_TRUE(QDir().rename(folder, dir.FilePath(QStringLiteral("verplaatst"))));
    outside.PlantFolderLink(folder);
    EXPECT_EQ(writer.Write(QStringLiteral("p.html"), "binnen", false), Result::Written);
    EXPECT_EQ(dir.Read(QStringLiteral("verplaatst/p.html")), QByteArray("binnen"));
    EXPECT_FALSE(QFileInfo::exists(outside.Folder() + QStringLiteral("/p.html")));
    outside.ExpectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, FolderWriterTest, ::testing::Bool());

} // namespace
