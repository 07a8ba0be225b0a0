#pragma once
// The core every member file of the store shares.
//
// MemberFile: the file's name and alias, its lock, its dirty flags and its mode
// (direct or memory), and the settling of the companions an interrupted pack or
// rewrite left behind. Data files, index files and text stores derive from it.
//
// MemberStream: the file-or-memory stream of the data files and text stores. In
// direct mode it is the file, kept open for reading between operations and
// reopened for writing for each change; in memory mode it is an image of the
// whole file that reaches the disk only through FlushImage. A transfer is all or
// an exception, so no caller has to count bytes. The tests' injected faults
// (short writes and reads, failed openings and cuts) live here, in one place.

#include "platform/FileStream.h"
#include "store/abcFile.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Faults the tests inject into a member file's own file access.
struct MemberFaults
{
    // Bytes that may still be written or read before transfers come up short
    // (-1: no limit).
    std::int64_t writeBudget = -1;
    std::int64_t readBudget = -1;
    // Asked before each opening of the file stream in direct mode (Read or
    // Write) and before the load of a memory image (Read); true makes that
    // opening fail.
    std::function<bool(StwOpenMode mode)> failOpen;
    // Cutting the file fails.
    bool failCut = false;
    // The first short write is the only one: later writes pass again.
    bool transient = false;

    // How many of count bytes the write budget lets through, consuming them.
    std::int64_t TakeWrite(std::int64_t count)
    {
        std::int64_t n = count;
        if (writeBudget >= 0) {
            n = std::min(n, writeBudget);
            writeBudget -= n;
            if (n < count && transient) writeBudget = -1;
        }
        return std::max<std::int64_t>(n, 0);
    }
    // Whether an opening in mode is to fail.
    bool FailsOpen(StwOpenMode mode) const { return failOpen && failOpen(mode); }

    static MemberFaults Writes(std::int64_t budget)
    {
        MemberFaults f;
        f.writeBudget = budget;
        return f;
    }
    static MemberFaults Reads(std::int64_t budget)
    {
        MemberFaults f;
        f.readBudget = budget;
        return f;
    }
    static MemberFaults Opens(std::function<bool(StwOpenMode mode)> fail)
    {
        MemberFaults f;
        f.failOpen = std::move(fail);
        return f;
    }
};

// While one lives on a thread, the memory-mode flushes made on that thread
// write a changed image into its file where it stands: only the stretches that
// changed since the image was loaded or last written, then one sync of the
// file. A kill in the middle leaves a file that is neither the old one nor the
// new one, so only a run whose marker sets the whole working folder aside after
// a kill (the check and repair) may hold one; every other flush replaces the
// file whole in one rename.
class FlushInPlaceScope
{
public:
    FlushInPlaceScope();
    ~FlushInPlaceScope();
    FlushInPlaceScope(const FlushInPlaceScope&) = delete;
    FlushInPlaceScope& operator=(const FlushInPlaceScope&) = delete;
    static bool Active();
};

class MemberStream
{
public:
    MemberStream();
    ~MemberStream();
    MemberStream(const MemberStream&) = delete;
    MemberStream& operator=(const MemberStream&) = delete;

    // A file handle or a memory image is attached.
    bool IsAttached() const;
    bool HasImage() const { return m_hasImage; }
    // A file handle opened for writing is attached (direct mode).
    bool IsOpenForWriting() const { return m_file != nullptr && m_openMode == StwOpenMode::Write; }
    // A memory image holds changes that have not reached the file.
    bool HasUnsavedImage() const { return m_hasImage && m_imageChanged; }
    // Drops the handle or the image (unsaved).
    void Release();

    // Attaches the stream for reading or writing. In memory mode the first
    // opening loads the whole file and every later one is the image again. In
    // direct mode the handle in the other mode is closed first and the file
    // reopened through the store's one opening step. False in either mode, after
    // the user was told why, when the file cannot be opened or loaded.
    [[nodiscard]] bool Open(const QString& path, const QString& alias, StwOpenMode mode, bool direct, bool changed,
              const QString& logLabel);
    // Releases what is attached; a file made writable for a write of this
    // stream is left read-only (archive kept).
    void Close(const QString& path);
    // Memory mode: writes the image over the file in one atomic replace, leaving
    // it read-only and marked changed. False, with the image kept and the reason
    // logged and shown, when the file could not be written.
    [[nodiscard]] bool FlushImage(const QString& path);
    // Flush of a member file: nothing to do in direct mode or without an image
    // (true); false when the store guard refuses the calling thread. Under a
    // FlushInPlaceScope a changed image goes into its file in place (as
    // FlushImage when the file is no longer the one the image came from).
    [[nodiscard]] bool Flush(const QString& path, bool direct);

    std::int64_t Length() const;
    void Seek(std::int64_t position);
    // Where the next transfer starts; after a write that came up short, just
    // behind the bytes that did go out.
    std::int64_t Position() const;
    // Writes all bytes, or throws StwError(failure) when fewer went out (the
    // bytes that did stay written); real write errors throw as the file stream's.
    void Put(const void* data, std::int64_t count, const QString& failure);
    // Bytes read: fewer than count at the end of the data or under a read fault.
    std::int64_t Get(void* data, std::int64_t count);
    // As Get from the position given, leaving the position where it was.
    std::int64_t GetAt(void* data, std::int64_t count, std::int64_t position);
    void CutTo(std::int64_t length);

    // How many of count bytes the write budget lets through (consuming them).
    std::int64_t Allowed(std::int64_t count);
    MemberFaults& Faults() { return m_faults; }

private:
    // The changed stretches of the image are kept as a bit per chunk.
    static constexpr std::int64_t kChunkBytes = 4096;
    // The file on disk when the image was loaded from it or last written whole
    // into it: only that file, unchanged since, takes the image in place.
    struct DiskStamp
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t length = -1; // -1: no file known
        std::int64_t modifiedNs = 0;
    };
    static DiskStamp StampOf(const QString& path);
    // Bytes from to end of the image differ from the file.
    void MarkImageChanged(std::int64_t from, std::int64_t end);
    void ForgetChanges();
    // The changed chunks written into the file, the length set, one sync.
    [[nodiscard]] bool FlushInPlace(const QString& path);
    // The ends of both flushes: a failed write logged and shown (the file set
    // read-only again), false; a written image is what the file holds now.
    bool FlushFailed(const QString& where, const QString& path, const class StwError& e);
    bool Flushed(const QString& path);

    std::unique_ptr<StwFileStream> m_file; // direct mode
    bool m_hasImage = false;               // memory mode
    QByteArray m_image;
    std::int64_t m_imagePos = 0;
    bool m_imageChanged = false;
    std::vector<std::uint64_t> m_changedChunks;
    DiskStamp m_disk;
    StwOpenMode m_openMode = StwOpenMode::Read;
    // The file was made writable for a write of this stream and not made
    // read-only again yet.
    bool m_madeWritable = false;
    MemberFaults m_faults;
};

class MemberFile : public abcFile
{
public:
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;

    bool IsDirty() override { return Locked(m_realdirty); }
    void SetDirty(bool value) override;
    QString GetFileName() override { return Locked(m_fileName); }
    QString GetAlias() override { return Locked(m_alias); }
    void SetAlias(const QString& alias) override;

    // The dirty flag of the tree's own bookkeeping (IsDirty is "changed at all").
    bool IsDirtyFlag() { return Locked(m_dirty); }
    bool IsDirect() { return Locked(m_direct); }

    // Whether Init settles the companions an interrupted pack or rewrite left
    // behind. Only the session that holds the tree's lock (NeemBoomLock) is the
    // tree's writer and says so before Init; every other opener (the default) is
    // a reader and leaves companions alone, since they may be another
    // process's step in progress.
    void ZetRepairsCompanions(bool repairs);
    bool RepairsCompanions() { return Locked(m_repairsCompanions); }

    // How many changes member files have counted in this run (any file, any
    // thread): what was read before may be out of date once it moved.
    static std::uint64_t Wijzigingen();

    // An empty, read-only file unless something is at the path; false when a
    // file was there or none could be made.
    [[nodiscard]] static bool CreateEmpty(const QString& path);

protected:
    explicit MemberFile(bool direct, QString fileName = QString(), QString alias = QString());
    ~MemberFile() override;

    // A copy of a field taken under the lock.
    template <class T> T Locked(const T& field) const
    {
        std::lock_guard lock(m_mutex);
        return field;
    }

    // Counts a change: the dirty flag when asked, the changed flag always.
    void MarkChanged(bool markDirty);
    // Before a mode switch: an image with unsaved changes is written first.
    // False, logged, when it could not be: the switch must not drop it.
    [[nodiscard]] bool SaveBeforeSwitch(MemberStream& stream);

    // A pack writes the packed copy as "$$$", moves the file to "bak", puts "$$$"
    // in its place and deletes "bak"; whichever step a crash interrupted, this
    // keeps a complete file. False when a companion is stuck: the reason ("Bestand
    // <alias> niet geïnitialiseerd (...).") is logged and shown.
    [[nodiscard]] bool SettlePackCompanions();
    // Earlier program versions moved an index to "old" before publishing its
    // rewrite; an "old" found alone is put back, one beside the file deleted.
    // False when that fails.
    [[nodiscard]] bool SettleOldCompanion();
    // For a reader: while the file is missing and its "old" companion exists,
    // a rewrite of an earlier program version (or one killed) is in progress;
    // waits up to kRewriteWaitMs for the file to appear. True when the file is
    // there.
    static constexpr int kRewriteWaitMs = 1000;
    bool AwaitFileDuringRewrite();

    QString m_fileName;
    QString m_alias;
    bool m_direct;
    bool m_dirty = false;
    bool m_realdirty = false;
    bool m_repairsCompanions = false;
    mutable std::recursive_mutex m_mutex;
};
