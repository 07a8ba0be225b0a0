/*
 * Makes a file in a temporary folder of its own and notes its bytes, mode and attribute names as
 * the state to compare with later. Links are planted after that, the code under test runs, and the
 * check then looks at the file itself and at what else lies in its folder.
 */
#include "support/OutsideFile.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray XattrNames(const QString& path)
{
    char buf[4096];
    // The names come back as one block separated by null bytes, enough to compare; no attributes
    // and an error both give an empty array.
    const ssize_t n = ::listxattr(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n > 0 ? QByteArray(buf, n) : QByteArray();
}

} // namespace

OutsideFile::OutsideFile(const QByteArray& bytes, mode_t mode) : m_bytes(bytes), m_mode(mode)
{
    EXPECT_TRUE(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("outside.txt"));
    WriteFileBytes(m_path, bytes);
    // Set explicitly, because the mode of a newly created file depends on the umask.
    EXPECT_EQ(::chmod(QFile::encodeName(m_path).constData(), mode), 0);
    // Taken as a baseline, since the system may attach attributes to a new file by itself.
    m_xattrNames = XattrNames(m_path);
}

QString OutsideFile::PlantLink(const QString& link) const
{
    EXPECT_EQ(::symlink(QFile::encodeName(m_path).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
    return link;
}

QString OutsideFile::PlantFolderLink(const QString& link) const
{
    EXPECT_EQ(::symlink(QFile::encodeName(m_dir.path()).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
    return link;
}

void OutsideFile::ExpectUnchanged() const
{
    struct stat st{};
    // lstat does not follow links, so a link put in the file's place shows up as not regular.
    ASSERT_EQ(::lstat(QFile::encodeName(m_path).constData(), &st), 0) << "the outside file is gone";
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the outside file was replaced";
    EXPECT_EQ(st.st_mode & 07777, m_mode) << "the outside file's mode changed";
    EXPECT_EQ(ReadFileBytes(m_path), m_bytes) << "the outside file's bytes changed";
    EXPECT_EQ(XattrNames(m_path), m_xattrNames) << "the outside file was given attributes";
    // Nothing else appeared beside it (a sidecar, a temporary file).
    QStringList names;
    for (const QString& name :
         QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names << name;
    EXPECT_EQ(names, QStringList{QStringLiteral("outside.txt")});
}
