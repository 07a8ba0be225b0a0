#pragma once
// The tree container: one file holding the tree record and every member file of
// the tree, and its packing from and unpacking into the working folder.
//
// Layout (little-endian): the 1956-byte tree record, then one entry per member
// until the end of the file: a u32 name length in characters, the name (UTF-16LE,
// or one byte per character in containers older than the current magic), a u32
// byte count and the member's bytes. A stored name is the member's file name with
// its first occurrence of the tree's name, in any case, replaced by "file", so a
// container unpacks under any tree name.
//
// Packing writes a temporary file beside the container (container + "_tmp." and a
// random suffix, created exclusively) and puts it in the container's place in one
// rename: a failed pack never touches the old container. Unpacking checks the
// whole container before it writes anything and writes nothing but the tree's own
// member files into the target folder.
//
// No symbolic link is followed: a working or target folder that is a link, and a
// member whose place holds a link or anything but a regular file with one name,
// are refused with a message naming it, before anything is read or written.
//
// Both run on the user-interface thread and report their progress through the
// callbacks below, after the record and after each member.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct StamboomEigenschappen;
class StwFileStream;

struct ContainerVoortgang
{
    // Called after the record and after each member: the caller advances its bar
    // and lets the window repaint.
    std::function<void()> Stap;
    // Shows a pack failure, or why a container is not sound, to the user.
    std::function<void(const QString& message)> ToonFout;
};

namespace StamboomContainer {

// The steps of a run as the progress bar counts them.
inline constexpr int VoortgangMaximum = 41;
// The longest stored name a reader of the format accepts.
inline constexpr std::uint32_t MaxNaamLengte = 259;

// The stored name of a member file name: the first occurrence of baseName, in any
// case, replaced by "file".
QString OpgeslagenNaam(const QString& bestandsNaam, const QString& baseName);

// Packs the member files baseName + suffix of the working folder into the
// container. The record gets the current magic, the person count and the running
// program's version before it is written. Every failure is logged, shown through
// ToonFout and answered with false; afterwards the container is read-only and,
// on success, the working folder and its files are exactly read-only.
[[nodiscard]] bool Pack(StamboomEigenschappen& record, std::uint32_t aantalPersonen, const QString& werkmap,
          const QString& baseName, const QString& containerPath, const ContainerVoortgang& voortgang = {});

// Unpacks the container into the target folder under baseName; the record read
// replaces the given one, with its unsaved-changes flag cleared. The members are
// written into a fresh folder beside the target (".stirwen-tmp.uitpak." +
// baseName + "." + random characters, held by one descriptor), each synced and made read-only, and that
// folder then takes the target's place in one rename: the target holds every
// member or none. The target must be missing or empty. False, logged, when the
// container cannot be opened or a member cannot be created or written; the fresh
// folder is then removed. False before anything is written when the container
// is not sound: the reason ("Leesfout" for a container cut short, a clear
// message for a damaged or hostile entry) goes to the tree log and to ToonFout.
[[nodiscard]] bool UnPack(StamboomEigenschappen& record, const QString& containerPath, const QString& baseName,
            const QString& doelMap, const ContainerVoortgang& voortgang = {});

// The file in a working folder that an unpack for opening leaves until every
// member, the folder and its rename are on the disk. A folder found holding it
// holds no work, whatever marks its members show after a power loss: the first
// change of a run waits until it is gone.
inline constexpr const char* kUitpakMarkering = "stirwen-uitpak.bezig";

// UnPack for the opening of a tree: the same whole-or-absent unpack, but the
// members are not synced before the rename. The folder gets kUitpakMarkering
// (synced before the rename) and a worker then syncs the members, the folder and
// the rename and removes the marker. Until it has, every change mark on a member
// waits for it (platform/SchijfWacht.h); a failed sync makes those marks fail.
// The members are copied in the kernel where the system can, on four threads
// at once, the largest first (each member whole by one of them); the marker is
// made before the first member and synced beside the copies. Inside a folder gathered as removed
// after a crash (platform/SyncGathering.h) there is no marker, sync or worker:
// nothing there is opened after a crash.
[[nodiscard]] bool UnPackVoorOpenen(StamboomEigenschappen& record, const QString& containerPath,
                                    const QString& baseName, const QString& doelMap,
                                    const ContainerVoortgang& voortgang = {});

// Whether the container reads whole, record and every entry, by the unpack's
// own check and without writing anything: after a failed opening it tells a
// damaged file from a full or closed disk.
[[nodiscard]] bool ContainerIsHeel(const QString& containerPath, const QString& baseName,
                                   const QString& doelMap);

// Waits until the members of every unpack for opening are on the disk.
void WachtOpUitpakken();

// Lets marks on members whose sync failed pass again (the tree's close).
void VergeetMislukteUitpakken();

// Tests: called by the worker of UnPackVoorOpenen before it syncs anything.
void ZetDuurzaamHaak(std::function<void()> haak);

// Tests: called before each member's copy (binnen false) and halfway through it
// (binnen true), with the member's position in the container.
void ZetUitpakHaak(std::function<void(int lid, bool binnen)> haak);

// Reads count bytes at offset of the member file lidNaam (a file name of the
// tree's member list under baseName) as the container holds it. Empty when the
// container cannot be read, is not sound, or does not hold those bytes of that
// member. Writes nothing.
[[nodiscard]] std::optional<QByteArray> LeesLid(const QString& containerPath, const QString& baseName,
                                                const QString& lidNaam, qint64 offset, qint64 count);

// Where the bytes of member lidNaam lie in the container open in `in`: the
// offset of its first byte and its length, as an unpack copies them. Checks the
// whole container as the unpack does; nothing when it is not sound, is of the
// older layout, or holds no such member. Reads from the start of `in` and
// leaves its position anywhere; writes nothing.
struct LidPlaats
{
    qint64 offset = 0;
    qint64 lengte = 0;
};
[[nodiscard]] std::optional<LidPlaats> ZoekLid(StwFileStream& in, const QString& baseName,
                                               const QString& lidNaam);

} // namespace StamboomContainer
