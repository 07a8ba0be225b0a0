#pragma once
// Restoring a backup archive (".qix"): the tree file and its log into a tree
// folder, the media into a media folder, either or both. The main window's
// restore road drives the steps in this order: PrepareRestoreBackup (folders and
// free space), InspectBackupZip (the archive's tree file) and RestoreBackup
// (unpacking).
//
// Entries are told apart by name: a main file has the extension ".log", ".stw"
// or ".stwf" (any case) and goes into the tree folder without its stored
// folders; every other entry is a media file and goes below the media folder
// with its stored folders. A media file in a folder ending in "genealogie" marks
// an archive of program version 6 or earlier, which is refused as a whole.
//
// An entry that would land outside its folder (an absolute name, a drive, a ".."
// or empty folder name) or that stores a symbolic link is never written: it is
// left out, logged, and the user is told once after the restore.
//
// The user is reached only through the services given (TerugzetDiensten), so the
// steps run without windows in tests and tools.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

struct TerugzetDiensten
{
    // An error message (translated already). Empty: to the store's error sink.
    std::function<void(const QString& tekst)> fout;
    // A question with Ja and Nee; true for Ja. Empty: Ja.
    std::function<bool(const QString& vraag)> vraag;
    // The main window stops building its screen (after a refusal for space).
    std::function<void()> schermOpbouwUit;
    // The progress window: shown with a caption, bar at 0 of 100; hidden with
    // its previous caption back. Empty: no window.
    std::function<void(const QString& titel)> voortgangToon;
    std::function<void()> voortgangNul;
    std::function<void()> voortgangVerberg;
    // The free bytes of the file system of a path; -1 when unknown. Empty: DiskFreeBytes.
    std::function<qint64(const QString& pad)> vrijeRuimte;
    // The file system a path lies on (its device), none when unknown. Empty:
    // Terugzetten::Bestandssysteem.
    std::function<std::optional<quint64>(const QString& pad)> bestandssysteem;
};

namespace Terugzetten {

// The entry's kind by its stored name ('/' or '\' separators).
bool IsHoofdbestand(const QString& naam);
// A media entry in a folder "...genealogie\" of more than 10 characters.
bool IsOudeIndeling(const QString& naam);
// The entry may be written: a safe name below its folder and no link.
bool MagUitpakken(const QString& naam, bool koppeling);

// The space needed for bytes in the messages: 2 x bytes, at least 5 MiB, in
// whole MiB.
QString NodigeMb(qint64 bytes);
// Whether bytes can be restored into the folder's drive: true when there is room
// or the user accepts restoring onto a drive too full to open the tree from.
bool CheckRestoreSpace(const QString& map, qint64 bytes, const TerugzetDiensten& diensten);

// The file system (device) of a path, taken from the nearest folder of it that
// exists, so that a folder still to be made counts where it will be made. None
// when nothing on the way can be read.
std::optional<quint64> Bestandssysteem(const QString& pad);

// Makes the chosen folders (with their parents) and checks the room for the
// tree and media as chosen; true when the restore may go on. Tree and media are
// checked once with their sum when both lie on one file system, else each on its
// own, the tree first. Throws StwError when the archive cannot be read.
bool PrepareRestoreBackup(const QString& archief, const QString& boomMap, const QString& materiaalMap,
                          bool boomTerug, bool materiaalTerug, const TerugzetDiensten& diensten);

// The file name (without folder) of the first entry, in archive order, with the
// extension ".stw" or ".stwf" that the restore would write; empty for none.
// Throws StwError when the archive cannot be read.
QString InspectBackupZip(const QString& archief);

// Unpacks the tree and media as chosen. The tree file of the archive (the first
// ".stw" or ".stwf" entry) and its log become boomBestand and its ".log": they
// are unpacked into a fresh folder beside it, and only when both are whole does
// the tree take boomBestand's place in one rename (then the log), so that a
// restore stopped at any step leaves the chosen tree as it was or the restored
// one whole. No other file of the tree folder is written, renamed or removed;
// other main files of the archive are left out (logged). True when the archive
// has the old layout (nothing unpacked); false after unpacking. A file that
// cannot be read or written throws StwError; the media written before it stay.
// Entries left out because they would leave their folder are named in one error
// message at the end.
bool RestoreBackup(const QString& archief, const QString& boomBestand, const QString& materiaalMap,
                   bool boomTerug, bool materiaalTerug, const TerugzetDiensten& diensten);

} // namespace Terugzetten
