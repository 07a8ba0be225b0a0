#pragma once
// A file outside the folder under test that the user can write, and symbolic
// links to it planted where the program's own files go. After the program ran,
// ExpectUnchanged checks that the file kept its bytes, its mode, its owner and
// its extended attributes: nothing was written, truncated or marked through a link.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

class OutsideFile
{
public:
    explicit OutsideFile(const QByteArray& bytes = QByteArrayLiteral("outside, not ours\n"), mode_t mode = 0644);

    const QString& Path() const { return m_path; }
    QString Folder() const { return m_dir.path(); }
    // Makes link (which must not exist) a symbolic link to this file; answers link.
    QString PlantLink(const QString& link) const;
    // The same to this file's folder.
    QString PlantFolderLink(const QString& link) const;
    // Fails the calling test with what changed.
    void ExpectUnchanged() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_bytes;
    mode_t m_mode;
    QByteArray m_xattrNames;
};
