#pragma once
// Many new files in one folder, as a report run writes its pages: the folder is
// opened once and every file is made relative to that descriptor (openat,
// linkat), so that a page costs a handful of system calls and no path is looked
// up again. Each file is written whole as a file without a name in the folder
// (O_TMPFILE) and gets its name only then; where the file system has no such
// files, it is written under a random temporary name beside its target (created
// exclusively, never through a link) and renamed into place. A killed process
// leaves every file old or new. Nothing is synced here: the caller syncs the
// folder once when all files are placed (SyncFolders).
//
// Only the plain cases are done here: a name that does not exist yet, and (when
// asked) a name whose file already holds exactly the new bytes. Everything else
// (a file to replace, a link, a folder, a file with an attribute sidecar) is
// answered General, with nothing done, for the caller's general writer, which
// keeps the old file's owner, mode and attributes.

#include <QByteArray>
#include <QSet>
#include <QString>

#include <atomic>

class StwFolderWriter
{
public:
    // Opens the folder (links in its path are followed, as for any path the user
    // chose). Not open when it cannot be opened; then every write answers General.
    explicit StwFolderWriter(const QString& folder);
    ~StwFolderWriter();
    StwFolderWriter(const StwFolderWriter&) = delete;
    StwFolderWriter& operator=(const StwFolderWriter&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    const QString& Folder() const { return m_folder; }

    enum class Result
    {
        Free,         // Check: nothing stands at the name; Create makes the file
        Written,      // the name was free: the file was made with data
        Unchanged,    // compare: the file holds exactly data; it was left alone (its date too)
        Held,         // the file exists and a stream or lock holds it: nothing written
        General,      // nothing done: the caller writes the file its general way
        CannotCreate, // the file could not be made (error: errno); nothing is left
        CannotWrite,  // writing or naming it failed (error: errno); nothing is left
    };
    // Check, then Create when the name is free. name: one name in the folder (no
    // '/'). compare: an existing regular file with exactly these bytes counts as
    // written.
    Result Write(const QString& name, const QByteArray& data, bool compare, int* error = nullptr);

    // The two steps of Write, for a caller that makes the files on a thread of
    // its own: Check answers Free, Unchanged, Held or General and changes
    // nothing. Create makes the file of a free name; a file that took the name
    // meanwhile is replaced, as a rename replaces its target. Create may run on
    // another thread than Check, one Create at a time.
    Result Check(const QString& name, const QByteArray& data, bool compare) const;
    Result Create(const QString& name, const QByteArray& data, int* error = nullptr);

    // From now on files are written under named temporaries, as on file systems
    // without unnamed files (tests).
    void UseNamedTemporaries() { m_unnamed = false; }

private:
    int m_fd = -1;
    QString m_folder;
    std::atomic<bool> m_unnamed{true}; // files start without a name (O_TMPFILE) until that fails once
    // Names whose attribute sidecar stood in the folder when it was opened: their
    // files go the general way, which removes or carries the sidecar.
    QSet<QString> m_sidecarOwners;
};
