#pragma once
// Single calls on files and folders held open by descriptor, for the layers
// above that work relative to a held folder or copy between open files: a
// copy between offsets, a sync, a new file made exclusively, a removal and the
// owner's write permission. Names below a folder are the file system's bytes
// (QFile::encodeName of a shown name).

#include "platform/Descriptor.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

enum class KernelCopy
{
    Done,
    Short,       // from ended first
    Unsupported, // the system cannot copy between these files
    Failed,
};

// Copies count bytes at fromAt of from to toAt of to in the kernel (the bytes
// never pass through this program's memory). Neither descriptor's position
// moves. Unsupported when the system cannot copy between these files (another
// file system, no support); the caller then copies through a buffer.
KernelCopy CopyInKernel(int from, qint64 fromAt, int to, qint64 toAt, qint64 count);

// Copies count bytes at fromAt of from to toAt of to, in the kernel where the
// system can, else through a buffer by positioned reads and writes, so that
// several threads may copy through the same descriptors at once. Neither
// descriptor's position moves. False when from ends first or a call fails.
bool CopyAtOffsets(int from, qint64 fromAt, int to, qint64 toAt, qint64 count);

// Syncs the open file or folder whole, data and entry (fsync, retried when
// interrupted); false when the system could not.
bool SyncFile(int fd);

// Makes the new file name in the open folder dirFd with the permission bits,
// open for writing: exclusively, never over an existing name and never through
// a link. Not open on failure, errno telling why.
StwFd CreateNewAtNoFollow(int dirFd, const QByteArray& name, unsigned permissions);

// Removes the file (or link) name from the open folder dirFd, never a folder;
// true when it is gone, also when it was not there.
bool RemoveFileAt(int dirFd, const QByteArray& name);

// Takes the owner's write permission from the open file (its read-only mark),
// leaving the other bits; false when the system refused.
bool ClearOwnerWrite(int fd);

// Reads up to count bytes of the open file at offset at into into, leaving
// the descriptor's position alone (several threads may read one descriptor
// at once); the bytes read, fewer than count at the end of the file or when a
// read fails (errno then tells why).
qint64 ReadAtOffset(int fd, void* into, qint64 count, qint64 at);

// The file at path, never through a link (a link, like a missing file, is not
// opened): read-only, or for reading and writing when writable. Not open on
// failure, errno telling why. Takes no lock: only to hold the file, or to
// read, sync or cut it by descriptor.
StwFd OpenFileNoFollow(const QString& path, bool writable);

// Cuts (or extends) the open file to size bytes; false when the system
// refused.
bool ResizeFile(int fd, qint64 size);
