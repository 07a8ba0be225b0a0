#pragma once
// Shared pieces of the tree tests: a working folder filled with member files, a
// reader of the container layout written independently of the program's own,
// and little-endian byte builders.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "support/TextBytes.h" // Utf16Le

#include <cstdint>
#include <vector>

// Appends a 32-bit value in little-endian order.
void PutU32(QByteArray& bytes, std::uint32_t value);
// Overwrites 4 bytes at offset with a little-endian value.
void SetU32(QByteArray& bytes, qsizetype offset, std::uint32_t value);
std::uint32_t GetU32(const QByteArray& bytes, qsizetype offset);

// Writes every member of a tree named baseName into folder (created when
// missing); the contents come from contentOf(index in the member list). Returns
// the contents by suffix.
using ContentMaker = QByteArray (*)(int index);
QMap<QString, QByteArray> MakeTreeFolder(const QString& folder, const QString& baseName,
                                         ContentMaker contentOf);
// Small distinct contents; member 5 is empty.
QByteArray SmallContent(int index);
// A few bytes each; member 3 is empty.
QByteArray TinyContent(int index);

// One member entry of a container as this reader sees it.
struct ParsedEntry
{
    qsizetype start;        // of its name length
    qsizetype nameStart;    // of its name
    qsizetype lengthStart;  // of its file length
    qsizetype contentStart; // of its bytes
    QString name;
    QByteArray content;
};
// The entries behind the record of a container with UTF-16 names; fails the test
// on a malformed container.
std::vector<ParsedEntry> ParseContainer(const QByteArray& container);

// A container built by hand: the record bytes and entries with UTF-16 names.
QByteArray BuildContainer(const QByteArray& record, const QList<QPair<QString, QByteArray>>& entries);
// A zeroed record with the given magic.
QByteArray RecordWithMagic(std::uint32_t magic);

// Every file below root (relative paths, sorted), hidden files and attribute
// sidecars included: what a run wrote anywhere.
QStringList AllFilesBelow(const QString& root);

// Another run of the program holding a tree: a child process that makes the
// container's working folder when it is missing, takes the tree's lock file in
// it and waits until it is ended, as a second run that has the tree open does.
class AndereRun
{
public:
    explicit AndereRun(const QString& container);
    ~AndereRun() { Einde(); }
    AndereRun(const AndereRun&) = delete;
    AndereRun& operator=(const AndereRun&) = delete;

    // The child holds the lock.
    bool Houdt() const { return m_houdt; }
    // Kills the child (SIGKILL) and waits for it; its lock dies with it.
    void Einde();

private:
    int m_pid = -1;
    bool m_houdt = false;
};

// Every file below a folder (hidden ones too) with its bytes, by relative path.
QMap<QString, QByteArray> MapInhoud(const QString& folder);
