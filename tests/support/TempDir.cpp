/*
 * Gives a test a temporary folder that goes away with the object, and helpers that resolve names
 * against it. Reading and writing go through the free functions at the end, which report a failure
 * to the running test and carry on without throwing.
 */
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// QTemporaryDir replaces the six X's with random characters, so tests running side by side get
// separate folders.
TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/stirwen-test-XXXXXX"))
{
    EXPECT_TRUE(m_dir.isValid()) << "cannot create a temporary folder: " << m_dir.errorString().toStdString();
}

QString TempDir::Path() const
{
    return QDir::cleanPath(m_dir.path());
}

QString TempDir::FilePath(const QString& relative) const
{
    // Cleaning resolves dots and double slashes: "a/../b.txt" gives b.txt directly in the folder.
    return QDir::cleanPath(Path() + QLatin1Char('/') + relative);
}

QString TempDir::Write(const QString& relative, const QByteArray& bytes) const
{
    const QString path = FilePath(relative);
    WriteFileBytes(path, bytes);
    return path;
}

QString TempDir::WriteText(const QString& relative, const QString& utf8Text) const
{
    return Write(relative, utf8Text.toUtf8());
}

QByteArray TempDir::Read(const QString& relative) const
{
    return ReadFileBytes(FilePath(relative));
}

bool TempDir::Exists(const QString& relative) const
{
    return QFileInfo::exists(FilePath(relative));
}

QString TempDir::MakeDir(const QString& relative) const
{
    const QString path = FilePath(relative);
    EXPECT_TRUE(QDir().mkpath(path)) << "cannot create " << path.toStdString();
    return path;
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    // Missing parent folders are made first, as opening a file for writing does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << file.errorString().toStdString();
        return;
    }
    EXPECT_EQ(file.write(bytes), bytes.size()) << "short write to " << path.toStdString();
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString() << ": " << file.errorString().toStdString();
        // An unreadable file gives the same empty array as an empty one; the recorded failure
        // tells them apart.
        return {};
    }
    return file.readAll();
}

QByteArray HexBytes(const char* hex)
{
    QByteArray compact(hex);
    // "0A ff" becomes "0Aff", four digits and so two bytes. The spaces go first so that the parity
    // check counts digits alone.
    compact.replace(' ', QByteArray()).replace('\n', QByteArray());
    EXPECT_EQ(compact.size() % 2, 0) << "odd number of hex digits in: " << hex;
    return QByteArray::fromHex(compact);
}
