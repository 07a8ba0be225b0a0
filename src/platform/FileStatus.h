#pragma once
// What lies at a path, asked of the system in one call, and the few single
// calls on files that callers above this layer need. Paths reach the system as
// QFile::encodeName gives them.

#include <QString>

#include <cstdint>

enum class StwFileKind
{
    Missing,    // nothing at the path
    Unreadable, // something may be there, but the system would not say (no access, a fault)
    Regular,
    Folder,
    Link, // only from the calls that do not follow a link
    Other,
};

struct StwFileStatus
{
    StwFileKind kind = StwFileKind::Missing;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // since 1970, in nanoseconds

    bool Exists() const { return kind != StwFileKind::Missing && kind != StwFileKind::Unreadable; }
    bool IsRegular() const { return kind == StwFileKind::Regular; }
    bool IsFolder() const { return kind == StwFileKind::Folder; }
};

// The path itself, a symbolic link as a link.
StwFileStatus FileStatusNoFollow(const QString& path);
// What the path leads to, through links.
StwFileStatus FileStatusFollow(const QString& path);
// The entry name in the open folder dirFd, a symbolic link as a link.
StwFileStatus FileStatusAtNoFollow(int dirFd, const QString& name);
// What the entry name in the open folder dirFd leads to, through links.
StwFileStatus FileStatusAtFollow(int dirFd, const QString& name);
// The file an open descriptor refers to.
StwFileStatus FileStatusOf(int fd);

// Removes the folder entry at path (a file or a link, never what a link points
// to); false when nothing was removed.
bool UnlinkEntry(const QString& path);
// Makes a second name to for the file at from (a hard link); false when the
// file system refuses.
bool MakeHardLink(const QString& from, const QString& to);
// Starts writing the bytes [from, from + length) of the open file to disk
// (length 0: to the end) without waiting for them; the caller's later sync still makes them durable.
void StartWriteBack(int fd, std::uint64_t from, std::uint64_t length);
