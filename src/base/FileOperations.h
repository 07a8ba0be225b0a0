#pragma once
// File and folder operations that every part of the program uses instead of the
// system's: logged deletes and attribute changes (the record store keeps its
// member files read-only between writes through these), copies and renames,
// folder walks, sizes and free space, the in-use test and the lock file of an
// open tree, and the list of a tree's member files.
//
// Failures are results (false, -1, an empty lock), never exceptions, except where
// stated. Folder arguments may end with a separator or not. The folder walks never
// follow a symbolic link: a link inside a folder is neither entered, copied nor
// changed (a delete removes the link itself), so a walk never leaves the folder it
// was given. Nothing here keeps state between calls; every function may run on
// any thread.

#include "platform/FileLock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One member file of a tree.
struct StirwenbestandInformatie
{
    QString Pad; // the full path
};

// Deletes one file (not a folder); false when it is missing or in use. In test
// mode logs "Verwijder bestand " + path, or "FOUT: Verwijderen bestand " + path +
// " is niet gelukt".
bool DeleteFileLogged(const QString& path);

// Copies a file with its attributes after giving the target the normal attributes,
// so that a read-only target can be replaced.
bool CopyFileTo(const QString& source, const QString& target, bool failIfExists);

// Renames a file or folder; an existing target is never replaced.
bool RenameFileTo(const QString& oldPath, const QString& newPath);

// Replaces the whole attribute set (FILE_ATTRIBUTE_* of platform/FileAttributes.h;
// read-only alone clears archive). True also when the path does not exist, which
// changes and logs nothing. In test mode logs "Zet attribuut " + path + " op " +
// the attribute words, or "FOUT: Zet attribuut ... is niet gelukt (" + the
// Windows error number + ")".
bool SetFileAttributesLogged(const QString& path, std::uint32_t attributes);

// The folder itself, then every file and subfolder below it; stops at the first
// failure. True for a missing folder.
bool SetAttributesRecursive(const QString& folder, std::uint32_t attributes);

// Deletes every file of the folder and of its subfolders except those whose
// extension (".txt", any case) is in keepExtensions, removes the emptied
// subfolders and, unless keepFolder is set, the folder itself (which stays when
// kept files remain). keepExtensions may be null. Always true.
bool DeleteFilesInFolder(const QString& folder, const QStringList* keepExtensions, bool keepFolder);

// Copies the folder's files and subfolders into target (created with its parents
// when missing), replacing existing files; stops at the first failure.
bool CopyFolderTree(const QString& source, const QString& target);

// True at the first file below the folder that is in use.
bool FindLockedFileInFolder(const QString& folder);

// True at the first entry with the archive attribute (or whose attributes cannot
// be read). With descend, subfolders are searched; without it, a subfolder entry
// is tested itself.
bool HasArchiveFlaggedFile(const QString& folder, bool descend);

// The size in bytes; 0 when the file does not exist. Throws StwError when the file
// exists but cannot be opened for reading (in use by a writer, no access).
qint64 FileSizeOf(const QString& path);
// The size when it fits in 32 bits; 0 when the file does not exist, -1 when its
// status cannot be read or it is larger than 2 GiB - 1.
std::int32_t FileSize32(const QString& path);

// Free bytes available to the caller on the file system that holds the path (or,
// for a path still to be made, its nearest existing folder); -1 for an empty path
// or when it cannot be told.
qint64 DiskFreeBytes(const QString& path);

// True when the file exists and a stream or lock of ours (here or in another
// process) holds it.
bool IsFileLocked(const QString& path);

// Creates the file anew and holds it locked until the lock is released or
// destroyed; not held when the file is in use.
StwFileLock LockFileExclusive(const QString& path);

bool FolderExists(const QString& path);

// When SHIFT is held and the path is not empty: opens the folder in the file
// manager and answers true; otherwise false.
bool OpenFolderWhenShift(const QString& folder);
// The same with the key state given.
bool OpenFolderWhenShift(const QString& folder, bool shiftHeld);

// The tree's settings file and its 50 record-store files, in the order in which
// the container is packed: folder + '/' (when it lacks a separator) + base name +
// suffix.
void ListTreeFiles(const QString& folder, const QString& baseName, QList<StirwenbestandInformatie>& list);
// The member-file suffixes in that order, ".ini" first.
const QStringList& TreeFileSuffixes();
bool AllTreeFilesExist(const QString& folder, const QString& baseName);

// Why a file cannot be opened, in the user's language: it does not exist, it is in
// use (with the advice about backup and synchronisation programs for folder, when
// given), or an unknown reason. label (the file's display name) may be empty.
QString ExplainOpenError(const QString& path, const QString& label, const QString& folder);
