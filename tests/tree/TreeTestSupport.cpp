/*
 * Builds and takes apart the container's byte layout by hand, fills folders with predictable
 * member files, and reads back what reached the disk. A container is a 1956-byte record followed
 * by entries of name length, UTF-16 name, content length and content; BuildContainer writes that
 * layout and ParseContainer walks it. Both folder readers first wait for running unpacks.
 * AndereRun forks a child that tries a tree's lock and reports the outcome to the parent through a
 * pipe.
 */
#include "tree/TreeTestSupport.h"

#include "base/FileOperations.h"
#include "platform/FileLock.h"
#include "support/TempDir.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomPaden.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

void PutU32(QByteArray& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void SetU32(QByteArray& bytes, qsizetype offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const QByteArray& bytes, qsizetype offset)
{
    std::uint32_t value = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one: 78 56 34 12
    // gives 0x12345678. The unsigned cast keeps bytes from 0x80 up from sign-extending over the
    // rest.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(bytes[offset + i]);
    return value;
}

QMap<QString, QByteArray> MakeTreeFolder(const QString& folder, const QString& baseName,
                                         ContentMaker contentOf)
{
    QDir().mkpath(folder);
    QMap<QString, QByteArray> contents;
    const QStringList& suffixes = TreeFileSuffixes();
    for (int i = 0; i < suffixes.size(); ++i) {
        const QByteArray content = contentOf(i);
        WriteFileBytes(folder + u'/' + baseName + suffixes[i], content);
        contents.insert(suffixes[i], content);
    }
    return contents;
}

QByteArray SmallContent(int index)
{
    if (index == 5) return {};
    QByteArray bytes;
    // Index 0 gives 40 bytes starting with 0, index 1 gives 53 starting with 31, so swapped
    // neighbours differ in both length and bytes.
    for (int j = 0; j < 40 + index * 13; ++j)
        bytes.append(char((index * 31 + j * 7) & 0xFF));
    return bytes;
}

QByteArray TinyContent(int index)
{
    if (index == 3) return {};
    return QByteArray(1 + index % 3, char('a' + index % 26));
}

std::vector<ParsedEntry> ParseContainer(const QByteArray& container)
{
    std::vector<ParsedEntry> entries;
    qsizetype at = 1956;
    EXPECT_GE(container.size(), at);
    while (at < container.size()) {
        ParsedEntry entry;
        entry.start = at;
        if (at + 4 > container.size()) {
            ADD_FAILURE() << "name length cut at " << at;
            break;
        }
        const std::uint32_t n = GetU32(container, at);
        // The length counts UTF-16 units, hence the doubling below. A name "ab" with 3 content
        // bytes, starting at 1956, has its name at 1960, content length at 1964, content at 1968
        // and the next entry at 1971.
        entry.nameStart = at + 4;
        entry.lengthStart = entry.nameStart + qsizetype(n) * 2;
        entry.contentStart = entry.lengthStart + 4;
        if (entry.contentStart > container.size()) {
            ADD_FAILURE() << "entry header cut at " << at;
            break;
        }
        for (std::uint32_t i = 0; i < n; ++i)
            entry.name.append(QChar(char16_t(std::uint8_t(container[entry.nameStart + 2 * i]) |
                                             (std::uint8_t(container[entry.nameStart + 2 * i + 1]) << 8))));
        const std::uint32_t length = GetU32(container, entry.lengthStart);
        // A cut entry is reported and dropped; the entries read before it are still returned.
        if (entry.contentStart + qsizetype(length) > container.size()) {
            ADD_FAILURE() << "content cut at " << at;
            break;
        }
        entry.content = container.mid(entry.contentStart, length);
        at = entry.contentStart + length;
        entries.push_back(entry);
    }
    return entries;
}

QByteArray BuildContainer(const QByteArray& record, const QList<QPair<QString, QByteArray>>& entries)
{
    QByteArray bytes = record;
    for (const auto& [name, content] : entries) {
        PutU32(bytes, std::uint32_t(name.size()));
        bytes += Utf16Le(name);
        PutU32(bytes, std::uint32_t(content.size()));
        bytes += content;
    }
    return bytes;
}

QByteArray RecordWithMagic(std::uint32_t magic)
{
    QByteArray record(1956, '\0');
    SetU32(record, 0, magic);
    return record;
}

QStringList AllFilesBelow(const QString& root)
{
    // An opening's unpack ends on a worker that removes its marker file; the
    // listing is taken after it, so that two listings of one folder compare.
    StamboomContainer::WachtOpUitpakken();
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext())
        files.append(base.relativeFilePath(it.next()));
    files.sort();
    return files;
}

AndereRun::AndereRun(const QString& container)
{
    const StamboomPaden paden = StamboomPaden::Van(container);
    const QByteArray werkmap = QFile::encodeName(paden.Werkmap);
    const QString lock = paden.LockBestand();
    int klaar[2];
    // Without a pipe or a child, m_pid stays -1 and m_houdt false, so Einde() has nothing to do.
    if (::pipe(klaar) != 0) return;
    const pid_t kind = ::fork();
    if (kind < 0) {
        ::close(klaar[0]);
        ::close(klaar[1]);
        return;
    }
    if (kind == 0) {
        ::close(klaar[0]);
        ::mkdir(werkmap.constData(), 0755);
        // The endless pause below keeps this object in scope, so a lock it took stays held until
        // the process is killed.
        const StwFileLock gehouden = StwFileLock::Acquire(lock);
        const char antwoord = gehouden.IsHeld() ? 'L' : 'F';
        if (::write(klaar[1], &antwoord, 1) != 1) ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(klaar[1]);
    m_pid = kind;
    char antwoord = 0;
    // Blocks until the child has tried the lock. The parent's write end is closed by now, so a
    // child that dies before answering gives end of file, and thus false, instead of a hang.
    m_houdt = ::read(klaar[0], &antwoord, 1) == 1 && antwoord == 'L';
    ::close(klaar[0]);
}

void AndereRun::Einde()
{
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    // Makes a second call, such as the destructor's after an explicit one, return at once instead
    // of signalling a process id that may be in use again.
    m_pid = -1;
    m_houdt = false;
}

QMap<QString, QByteArray> MapInhoud(const QString& folder)
{
    // As AllFilesBelow: after the opening unpacks have reached the disk.
    StamboomContainer::WachtOpUitpakken();
    QMap<QString, QByteArray> inhoud;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pad = it.next();
        QFile f(pad);
        // A file that cannot be opened still gets an entry, with "?" as its content, so it does
        // not look absent.
        inhoud.insert(QDir(folder).relativeFilePath(pad),
                      f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return inhoud;
}
