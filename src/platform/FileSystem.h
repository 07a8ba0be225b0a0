#pragma once
// File and folder operations on the system: free space, copy, rename, delete,
// crash-safe rewrites and the list of drives. Paths use '/' and reach the system
// as UTF-8. Each operation carries the attribute sidecar of the file along, so
// attributes follow a file on file systems without extended attributes too.
//
// A file held by one of our streams or locks is "in use" as on Windows: it is not
// deleted, renamed or overwritten, and a file being written is not copied.
// Results are booleans (or -1) as the callers expect, except for the whole-file
// rewrites, which throw StwError with a Dutch message ending with the path.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>

class StwFileStream;

// Free bytes available to the caller on the file system that holds path; -1 for
// an empty or missing path.
qint64 FreeBytesAvailable(const QString& path);

// When a written file and its folder entry are made durable: by the operation
// itself, or later, for many files at once, by the caller's SyncFolders over
// the target's folder. Either way the file appears under its name only whole
// (written beside it under a temporary name, then renamed); until the sync a
// system crash may lose it.
enum class FileSync
{
    Now,
    Deferred,
};

// Copies a file with its attributes and its modification time. An existing
// target is replaced unless failIfExists is set; a read-only or in-use target, a
// missing source, a folder or a source open for writing make it fail. The target
// appears whole or not at all.
bool CopyOneFile(const QString& source, const QString& target, bool failIfExists, FileSync sync = FileSync::Now);

// Renames a file or folder; fails when the target exists, when the source is in
// use, or across file systems.
bool RenameNoReplace(const QString& from, const QString& to);

// Puts a finished file in place of another in one step (an existing target is
// replaced), carrying its attributes along and syncing the folder, so that no
// moment exists without a whole file at the target path. The source must be a
// regular file: a symbolic link is refused, never put in the target's place.
bool ReplaceByRename(const QString& from, const QString& to);

// Deletes a file (not a folder); fails when it is missing or in use.
bool RemoveFile(const QString& path);

// Removes an empty folder. Sidecars of files that no longer exist and temporary
// files left by interrupted rewrites do not count as content and go with it.
bool RemoveFolder(const QString& path);

// Replaces the whole file with data: a temporary file beside it (a random name,
// created exclusively) is written, synced and renamed over the target, and the
// folder is synced, so that a crash leaves the old file or the new one. The new
// file keeps the old one's owner, permissions and attributes and is marked as
// changed (archive). Throws StwError when a write stream would be refused: the
// target is a symbolic link, no regular file, read-only, not writable by the
// caller, in use; also when its owner cannot be kept, or it cannot be written.
void WriteFileAtomic(const QString& path, const QByteArray& data);

// The same for output written in many steps: write through Stream(), then
// Commit(). Without Commit (an exception on the way) the target stays as it was
// and the temporary file is removed.
class StwAtomicFile
{
public:
    explicit StwAtomicFile(const QString& path); // throws StwError
    ~StwAtomicFile();
    StwAtomicFile(const StwAtomicFile&) = delete;
    StwAtomicFile& operator=(const StwAtomicFile&) = delete;

    StwFileStream& Stream() { return *m_stream; }
    // The commits below put the file in place without syncing it or its folder;
    // the caller syncs once for many files (SyncFolders).
    void DeferSync() { m_deferSync = true; }
    void Commit(); // throws StwError; afterwards the stream is closed
    // Puts the file in place only while no file has the target's name: false (and
    // nothing changed) when one has; throws StwError for other failures.
    bool CommitIfAbsent();

private:
    QString m_path;
    QString m_tempPath;
    std::unique_ptr<StwFileStream> m_stream;
    bool m_committed = false;
    bool m_deferSync = false;
};

// Makes the files written into these folders, and the folders' entries, durable:
// one file-system sync per device, then each folder. False when a sync failed.
bool SyncFolders(const QStringList& folders);

// Test hook: the syncs this process has made so far, of files (each file's own
// sync before its rename), of folders, and the calls of SyncFolders.
struct SyncCounts
{
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t syncFoldersCalls = 0;
};
SyncCounts SyncCountsForTests();

// Creates a new file named stem + a random suffix, exclusively (never through a
// symbolic link or over an existing file), and opens stream on it for writing;
// answers its path. Throws StwError naming stem when no such file can be made.
QString CreateUniqueFile(const QString& stem, StwFileStream& stream);

// The mount points of the real file systems (no /proc and the like), "/" first.
QStringList MountedDrives();

// True for the name (not the path) of a file of this layer that is none of the
// program's: attribute sidecars and temporary files of unfinished rewrites.
// Folder walks skip them.
bool IsPlatformHelperFileName(QStringView fileName);

// Test switch: rename with link and unlink, as on file systems that refuse the
// no-replace rename.
void ForceRenameFallbackForTests(bool on);
