#pragma once
// Files whose bytes are still on their way to the disk, and the wait of the first
// change mark on them.
//
// The tree's unpack hands its freshly written members to a worker that syncs them
// while the tree is being shown. A change marks its file as changed before its
// first byte (StwFileStream::MarkChanged, WriteFileAttributes with the archive
// bit); that mark waits here until the worker has the file, its folder and the
// rename of that folder on the disk, so that no change is ever made to a file
// the next opening would not trust. Files are known by device and inode, so any
// spelling of their path meets the same wait.
//
// A file whose sync failed stays refused: its mark fails (errno EIO), so the change
// is reported as failed instead of being written where it could not survive.

#include <sys/types.h>

#include <vector>

namespace SchijfWacht {

struct Sleutel
{
    dev_t apparaat = 0;
    ino_t inode = 0;
};

// The files, written but not yet synced, are on their way.
void Onderweg(const std::vector<Sleutel>& bestanden);

// The worker's end for these files: on the disk (gelukt), or their sync failed.
void Aangekomen(const std::vector<Sleutel>& bestanden, bool gelukt);

// Waits while the file is on its way; false when its sync failed. Returns at once
// when nothing is on its way.
bool WachtOp(dev_t apparaat, ino_t inode);

// The same for an open descriptor (fd >= 0) or else a path (not followed when it
// is a link); true when the file cannot be examined.
bool WachtOpBestand(int fd, const char* sysPath);

// Waits until no file is on its way.
void WachtOpAlles();

// Forgets the files whose sync failed (their marks pass again): for the close of
// the tree whose folder held them, after which the next opening removes that
// folder by its marker. Device and inode numbers are reused after a file goes.
void VergeetMislukt();

} // namespace SchijfWacht
