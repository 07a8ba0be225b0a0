#pragma once
// File attributes with the Windows attribute numbers, which the program stores,
// compares and writes to its logs. Read-only is the owner's write bit of the file;
// the other bits live in the extended attribute "user.stirwen.attrib" (a 32-bit
// little-endian word), or, on file systems that refuse user extended attributes,
// in a small sidecar file beside the file (".stirwen-attrib." + its name).
//
// A file that has no stored attributes reads with the archive bit set: a file that
// nobody has marked is taken as changed, which is the safe answer after a crash.
//
// No symbolic link is followed: a link reads as INVALID_FILE_ATTRIBUTES and is
// refused by WriteFileAttributes, so the file it points to is never changed; a
// sidecar that is a link is neither read nor written.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr uint32_t FILE_ATTRIBUTE_OFFLINE = 0x00001000;
// All bits set: callers that test the archive bit take an unreadable file as changed.
inline constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The attribute set of a file or folder, or INVALID_FILE_ATTRIBUTES when the path
// cannot be examined (missing, no access, a symbolic link). A file with no bit set reads as
// FILE_ATTRIBUTE_NORMAL alone; a folder always has FILE_ATTRIBUTE_DIRECTORY.
uint32_t ReadFileAttributes(const QString& path);

// Replaces the whole attribute set (setting read-only alone clears archive).
// FILE_ATTRIBUTE_NORMAL and FILE_ATTRIBUTE_DIRECTORY are ignored. On a folder the
// read-only bit is only remembered, as on Windows, and never blocks writing into
// it. False when the path is missing, a symbolic link, no regular file or folder,
// or the change was refused.
bool WriteFileAttributes(const QString& path, uint32_t attributes);

// True for the name (not the path) of an attribute sidecar file; folder walks skip
// such names, since they are no files of the program.
bool IsAttributeSidecarName(QStringView fileName);

// The sidecar that holds the attributes of path where extended attributes are
// refused; empty for a path without a name (the root).
QString AttributeSidecarPath(const QString& path);

// Test switch: store attributes in sidecars only, as on a file system without
// user extended attributes.
void ForceAttributeSidecarForTests(bool on);

// For the streams and file helpers of this folder; path is the system (UTF-8)
// path, fd an open descriptor of it or -1 (then the path is used).
namespace StwAttrib {
// The stored bits, or none when nothing (or nothing readable) is stored.
std::optional<uint32_t> ReadStored(int fd, const QByteArray& sysPath);
// Stores bits (none: removes what is stored), in the extended attribute or, where
// the file system refuses those, in the sidecar of sysPath.
bool WriteStored(int fd, const QByteArray& sysPath, std::optional<uint32_t> bits);
// The extended attribute alone: Done, Unsupported (the file system refuses user
// extended attributes, or the test switch is on) or Failed.
enum class XattrResult
{
    Done,
    Unsupported,
    Failed
};
XattrResult WriteXattr(int fd, const QByteArray& sysPath, std::optional<uint32_t> bits);
// The sidecar alone (none: removes it); true when written or removed (or absent).
bool WriteSidecar(const QByteArray& sysPath, std::optional<uint32_t> bits);
// Sets the archive bit, keeping the other stored bits; false when it cannot.
bool MarkArchive(int fd, const QByteArray& sysPath);
// The name of the file a sidecar name belongs to.
QString OwnerOfSidecar(QStringView sidecarName);
// The sidecar path for a system path; empty for the root.
QByteArray SidecarOf(const QByteArray& sysPath);
} // namespace StwAttrib
