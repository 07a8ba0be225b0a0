#pragma once
// The syncs of many file writes gathered into one pass at the end. While a
// gathering is open for a folder, the platform's syncs of a
// written file inside that folder (or a folder below it) (StwFileStream::Sync, the commit of StwAtomicFile and
// WriteFileAtomic, CopyOneFile, ReplaceByRename) and of a folder are not made
// at once: the file is held (a handle of its own, so that a later rename
// or removal does not matter) and its folder noted, and SyncAll then syncs every
// held file and every noted folder once. Files elsewhere (the settings, another
// tree, a journal of another part of the program) keep their syncs at once, so
// their write-sync-rename order is never loosened. Gatherings open at once (two
// threads) share what they gather. Meant for a run whose files are
// guarded otherwise until SyncAll has succeeded (an import's flush, which a
// marker guards): between the writes and SyncAll nothing of it is durable.
// A held file that has no name left by the pass (replaced by a rename, or
// removed) is not synced: no name can show its bytes after a crash.
//
// A folder that a crash leaves to be removed whole (an import's building
// folder, whose only result is the file moved out of it at the end) is
// gathered as RemovedAfterCrash: then also the work that keeps files durable
// for a later opening of that folder (the unpack of a tree) may be left out,
// since nothing inside it is ever opened after a crash.

#include <QByteArray>
#include <QString>

#include <cstdint>

class StwSyncGathering
{
public:
    enum class Folder
    {
        Kept,             // guarded otherwise (a marker and copies), opened again after a crash
        RemovedAfterCrash // removed whole after a crash; never opened as it is
    };
    // Gathers the syncs of files and folders inside `folder` (an absolute path).
    explicit StwSyncGathering(const QString& folder, Folder kind = Folder::Kept);
    ~StwSyncGathering(); // End()
    StwSyncGathering(const StwSyncGathering&) = delete;
    StwSyncGathering& operator=(const StwSyncGathering&) = delete;

    // Syncs every file held and every folder noted so far, each once, and
    // starts over; false when one of them could not be synced.
    bool SyncAll();
    // Ends the gathering before the object goes (what SyncAll did not sync is
    // synced now); the syncs that follow are made at once again.
    void End();

private:
    bool m_open = true;
    QByteArray m_folder;
    Folder m_kind;
};

namespace SyncGathering {

// For the platform's own syncs: true when a gathering is open for the file's
// folder and took the file (its data, to be synced later) and its folder; false when the caller
// syncs now (no gathering, or no second handle could be had).
bool TakeFile(int fd, const QByteArray& folder);
// The same for a folder's entries.
bool TakeFolder(const QByteArray& folder);
// True when `folder` lies inside a folder gathered as RemovedAfterCrash: what
// is written there needs no sync of its own, nor any guard for an opening
// after a crash.
bool RemovedAfterCrash(const QByteArray& folder);

// Test hook: the syncs taken by gatherings so far, and the files and folders
// their passes synced.
struct Counts
{
    std::uint64_t taken = 0;
    std::uint64_t filesSynced = 0;
    std::uint64_t filesWithoutName = 0; // held, but nameless by the pass: not synced
    std::uint64_t foldersSynced = 0;
};
Counts CountsForTests();

} // namespace SyncGathering
