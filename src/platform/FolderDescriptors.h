#pragma once
// Folders and files opened by descriptor, for the walks of the layers above:
// a folder the user chose is opened by its path (a link there is followed,
// since the user may reach the folder through one); everything below it is
// opened relative to its folder and never through a link. Names below a folder
// are the file system's bytes (QFile::encodeName of a shown name).

#include "platform/Descriptor.h"
#include "platform/FileStatus.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// The folder at path, read-only. Not open on failure, errno telling why.
StwFd OpenFolder(const QString& path);
// The folder at path, read-only, the last name of it never a link (a folder
// of the program's own, not one the user chose). Not open on failure.
StwFd OpenFolderNoFollow(const QString& path);
// The folder name inside the open folder dirFd, never through a link. Not open
// on failure (a link, no folder, no access), errno telling why.
StwFd OpenFolderAtNoFollow(int dirFd, const QByteArray& name);
// The regular file name inside dirFd, read-only, never through a link; its
// status in *status. Not open when it cannot be opened or is no regular file
// (errno EINVAL then).
StwFd OpenRegularAtNoFollow(int dirFd, const QByteArray& name, StwFileStatus* status);
// Whatever name is inside dirFd, read-only and without waiting (a pipe or a
// device does not block), never through a link; only to hold the file open.
StwFd HoldAtNoFollow(int dirFd, const QByteArray& name);
// A second descriptor of the same open file or folder; not open on failure.
StwFd DuplicateDescriptor(int fd);
// Up to max bytes of the open file from offset at; fewer at its end or when a
// read fails.
QByteArray ReadAt(int fd, qint64 at, qint64 max);
// True when relative (a path below dirFd) opens without meeting any link and
// without leaving the folder. False when it does not, or when the system
// cannot tell: the caller then decides by the real path.
bool OpensBeneath(int dirFd, const QByteArray& relative);

enum class FolderEntryKind
{
    Regular,
    Folder,
    Other,   // a link, device, pipe or socket: never looked into
    Unknown, // the system could not say what the entry is
};

enum class FolderRead
{
    Whole,      // every entry was handed over
    Stopped,    // the callback asked to stop
    Failed,     // reading the folder failed halfway
    Unreadable, // the folder could not be read at all
};

// Hands each entry of the open folder dirFd (but "." and "..") to each, in the
// file system's order, with its kind asked without following a link. each
// answers false to stop. dirFd stays open and is not moved.
FolderRead ReadFolderEntries(int dirFd,
                             const std::function<bool(const char* name, FolderEntryKind kind)>& each);
