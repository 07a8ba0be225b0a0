#include "store/IndexFile.h"
#include "store/IndexFileSupport.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "base/libMemory.h"
#include "platform/DescriptorCalls.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/FileStatus.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/JournalSyncGroup.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <system_error>
#include <thread>

#include <zlib.h>

using namespace StoreSupport;
using namespace IndexFileSupport;

namespace {

// Bytes read or written, and checksummed, at a time: the CRC runs over bytes
// still in the cache.
constexpr std::int64_t kChunkBytes = 4 << 20;

// A fold's worker writes the file it makes out to disk every so many bytes.
constexpr std::int64_t kFoldFlushBytes = 1 << 20;

// The longest pause of a fold's worker between two chunks it writes out (or
// two stretches it gives back): a disk that others keep busy takes a chunk's
// sync or a stretch's discard 100 ms and more, and the edits' syncs should
// still find it free half of the time.
constexpr std::chrono::milliseconds kFoldPauseMax{100};
// A fold's worker gives the blocks of the file it replaced back so many bytes
// at a time: an edit's sync waits behind at most the discard of one stretch.
constexpr std::int64_t kReleaseStretchBytes = 1 << 20;
// A fold rewrites the whole file, so a large index takes proportionally more
// records before it folds: at least one record per so many entries. At a fixed
// bound each single change of a relation index of millions of entries would
// cost a rewrite of a few hundred kilobytes, and the disk, kept busy by one
// fold after another, would hold up every edit's own sync.
constexpr std::uint32_t kFoldEntriesPerRecord = 256;

// Gives the blocks of a replaced index file back to the file system a stretch
// at a time, from its end, pausing after each as long as it took (at most
// pauseMax), then closes it. Freeing 150 MB at once keeps the disk busy with
// the release (a discard on a file system mounted so) for as long as it
// takes, and every edit's journal sync waits behind it. Only a file that no
// name reaches any more (no link left) and no stream holds (no other lock on
// it, and our exclusive one keeps it so) is cut; any other is only closed.
// Stops cutting, and closes, once stop answers true.

template <class Stop>
void ReleaseGently(StwFd fd, std::int64_t stretch, std::chrono::milliseconds pauseMax, Stop stop)
{
    if (!fd.IsOpen()) return;
    const StwFileStatus status = FileStatusOf(fd.Get());
    if (status.IsRegular() && status.links == 0 && !MappedFiles::Instance().Holds(status.device, status.inode) &&
        StwLock::TryLock(fd.Get(), true)) {
        for (std::int64_t size = status.size; size > 0 && !stop();) {
            size = size > stretch ? size - stretch : 0;
            const auto started = std::chrono::steady_clock::now();
            if (!ResizeFile(fd.Get(), size)) break;
            const auto took = std::chrono::steady_clock::now() - started;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(took, pauseMax));
        }
    }
}

// Numbers a record body and appends its CRC, started from the journal's seed.
void SealRecord(QByteArray& record, std::uint32_t sequence, std::uint32_t seed)
{
    qToLittleEndian<std::uint32_t>(sequence, record.data() + 12);
    PutLe32(record, Crc(seed, record.constData(), static_cast<std::size_t>(record.size())));
}

} // namespace

void objIndexFile::Fold::Run()
{
    // The new file as pieces: runs of entries of the old file, and the entries
    // of insert records, in order. Each record splits at most two pieces.
    struct Piece
    {
        std::uint64_t first; // entry of the old file, when bytes is null
        std::uint64_t count;
        const char* bytes;
    };
    try {
        if (sourceSize < HeaderSize) throw StwError(QStringLiteral("indexbestand zonder kop"));
        const std::uint64_t oldCount = (sourceSize - HeaderSize) / entrySize;
        std::vector<Piece> pieces;
        if (oldCount > 0) pieces.push_back({0, oldCount, nullptr});
        // The index of the piece that starts at position, splitting one when
        // the position falls inside it; pieces.size() at the end.
        const auto split = [&](std::uint64_t position) -> std::size_t {
            std::uint64_t at = 0;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (at == position) return i;
                if (position < at + pieces[i].count) {
                    const std::uint64_t k = position - at;
                    Piece rest = pieces[i];
                    rest.count -= k;
                    if (rest.bytes)
                        rest.bytes += k * entrySize;
                    else
                        rest.first += k;
                    pieces[i].count = k;
                    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
                    return i + 1;
                }
                at += pieces[i].count;
            }
            if (at != position) throw StwError(QStringLiteral("journaalpositie buiten de index"));
            return pieces.size();
        };
        for (const JournalOp& op : ops) {
            if (op.kind == JournalKind::Insert) {
                const std::size_t i = split(op.position);
                pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                              Piece{0, op.count, op.entries.constData()});
            } else {
                const std::size_t from = split(op.position);
                const std::size_t to = split(std::uint64_t{op.position} + op.count);
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(from),
                             pieces.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
        std::uint64_t total = 0;
        for (const Piece& p : pieces)
            total += p.count;
        if (total != entries) throw StwError(QStringLiteral("journaal past niet op het indexbestand"));

        StwFileStream in(source, StwOpenMode::Read);
        if (static_cast<std::uint64_t>(in.Size()) != sourceSize)
            throw StwError(QStringLiteral("indexbestand is gewijzigd tijdens het verwerken"));
        StwFileStream& out = file->Stream();
        // The file goes to disk chunk by chunk as it is written: each chunk is
        // synced (written out, and the disk's cache flushed) before the next is
        // written. The file system's journal commit, or the flush of the disk's
        // cache, behind an edit's sync of its journal record then finds at most
        // one chunk of the fold not yet stored, never megabytes of it: a disk
        // that takes writes into its cache faster than it stores them would
        // otherwise make each edit's sync wait for all that the fold wrote
        // since the last one. One sync at the end makes the file durable.
        const int fd = out.NativeHandle();
        std::uint64_t flushed = 0;
        const auto put = [&](const void* data, std::int64_t n) {
            const char* at = static_cast<const char*>(data);
            while (n > 0) {
                if (cancel.load()) throw StwError(QStringLiteral("afgebroken"));
                const auto k =
                    std::min<std::int64_t>(n, kFoldFlushBytes - static_cast<std::int64_t>(size - flushed));
                out.Write(at, k);
                crc = Crc(crc, at, static_cast<std::size_t>(k));
                size += static_cast<std::uint64_t>(k);
                at += k;
                n -= k;
                if (size - flushed >= static_cast<std::uint64_t>(kFoldFlushBytes)) {
                    const auto started = std::chrono::steady_clock::now();
                    if (!SyncData(fd)) throw StwError(QStringLiteral("Kan bestand niet vastleggen op schijf"));
                    flushed = size;
                    // The fold is no hurry: it leaves the disk to the edits for as
                    // long again as its chunk took, so that their syncs find the
                    // disk free half of the time however busy it is.
                    const auto took = std::chrono::steady_clock::now() - started;
                    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(took, kFoldPauseMax));
                }
            }
        };
        const char header[HeaderSize] = {};
        put(header, HeaderSize);
        std::vector<char> buffer;
        for (const Piece& p : pieces) {
            if (p.bytes) {
                put(p.bytes, static_cast<std::int64_t>(p.count * entrySize));
                continue;
            }
            in.Seek(static_cast<qint64>(HeaderSize + p.first * entrySize));
            for (std::uint64_t left = p.count * entrySize; left > 0;) {
                const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(left, kChunkBytes));
                buffer.resize(static_cast<std::size_t>(n));
                if (in.Read(buffer.data(), n) < n) throw StwError(QStringLiteral("indexbestand is te kort"));
                put(buffer.data(), n);
                left -= static_cast<std::uint64_t>(n);
            }
        }
        in.Close();
        if (fail) throw StwError(QStringLiteral("schrijven niet gelukt (test)"));
        if (step) step("fold-written");
        out.Sync();
        if (step) step("fold-synced");
        ok = true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (ok && !cancel.load()) WriteNextAhead();
    if (ok && owner) PublishOnWorker();
    done.store(true);
}

bool objIndexFile::Fold::DropEmptyJournal(objIndexFile& index)
{
    if (!index.m_journalOpen || index.m_journalRecords != 0 || !index.m_ops.empty() || index.m_memoryAhead ||
        (index.m_fold && !index.m_fold->published.load()) || !StoreAccessAllowed())
        return false;
    index.AbandonFold();
    if (!index.RemoveJournal()) return false;
    index.m_journalOpen = false;
    return true;
}

void objIndexFile::Fold::WriteNextAhead()
{
    // The records journaled since the fold started, as far as they can be had
    // at once: the rest is appended at the publication.
    std::vector<JournalOp> later;
    if (owner) {
        std::unique_lock lock(owner->m_mutex, std::try_to_lock);
        if (lock.owns_lock() && owner->m_fold.get() == this && owner->m_journalOpen &&
            owner->m_ops.size() > ops.size())
            later.assign(owner->m_ops.begin() + static_cast<std::ptrdiff_t>(ops.size()), owner->m_ops.end());
    }
    const QString next = NextJournalPath(source);
    QByteArray bytes = JournalHeaderBytes(entrySize, size, crc);
    const std::uint32_t seed = GetLe32(bytes.constData() + 28);
    for (std::size_t i = 0; i < later.size(); ++i) {
        const JournalOp& op = later[i];
        QByteArray record =
            RecordBodyBytes(entrySize, static_cast<std::uint32_t>(op.kind), op.kind == JournalKind::Insert,
                            op.position, op.count, op.entries.constData(), op.following);
        SealRecord(record, static_cast<std::uint32_t>(i), seed);
        bytes += record;
    }
    if (Present(next) && !DeleteFileLogged(next)) return;
    StwFileStream stream;
    if (!stream.TryOpen(next, StwOpenMode::CreateNew)) return;
    try {
        stream.Write(bytes);
        stream.Sync();
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::Fold::WriteNextAhead"), e);
        stream.Close();
        DeleteFileLogged(next);
        return;
    }
    stream.Close();
    SyncFolderOf(next);
    if (step) step("fold-next-journal-ahead");
    nextBytes = bytes.size();
    nextRecords = later.size();
}

void objIndexFile::Fold::PublishOnWorker()
{
    // As soon as no operation holds the index: the edits then wait neither for
    // the fold nor for its publication, unless one comes in the middle of it.
    // The owner that gives the fold up or publishes it itself sets a flag
    // before it waits for this thread, so this never waits for the lock.
    while (!cancel.load() && !ownerPublishes.load()) {
        std::unique_lock lock(owner->m_mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Left to the owner: a fold given up or published meanwhile, a
        // journal given up, and a store that only its registered thread may
        // change.
        if (cancel.load() || ownerPublishes.load() || owner->m_fold.get() != this || !owner->m_journalOpen ||
            !StoreAccessAllowed())
            return;
        publishOk = Publish(*owner, true);
        published.store(true);
        lock.unlock();
        LetJournalGo();
        // Outside the lock, and unhurried: the edits go on meanwhile.
        ReleaseGently(std::move(replaced), kReleaseStretchBytes, kFoldPauseMax,
                      [this] { return cancel.load() || ownerPublishes.load(); });
        if (step) step("fold-replaced-released");
        return;
    }
}

void objIndexFile::FoldWhenDue()
{
    if (!m_journalOpen) return;
    // A journal that outgrew every fold (a worker that cannot finish) is folded
    // here at last: a replay must never meet one too long to read.
    if (m_journalBytes >= kJournalMaxBytes / 4) {
        if (!WriteFile())
            DeveloperLogError(
                m_alias + QStringLiteral(": journaal niet in het indexbestand verwerkt; het blijft staan"));
        return;
    }
    // A fold its worker published is cleared away, so the next can start.
    if (m_fold && m_fold->published.load() && m_fold->done.load()) SettleFold(false);
    if (m_fold) {
        if (m_faults.awaitFold && m_ops.size() > m_fold->ops.size()) SettleFold(true);
        return;
    }
    const std::uint32_t records =
        m_faults.foldRecords ? m_faults.foldRecords
                             : std::max(kJournalFoldRecords, m_entries.Count() / kFoldEntriesPerRecord);
    if (m_journalRecords < records && m_journalBytes < kJournalFoldBytes) return;
    StartFold();
    if (m_fold && m_faults.awaitFold) m_fold->thread.join();
}

void objIndexFile::StartFold()
{
    auto fold = std::make_unique<Fold>();
    fold->source = m_fileName;
    fold->sourceSize = m_fileSize;
    fold->entrySize = m_entrySize;
    fold->entries = m_entries.Count();
    fold->ops = m_ops;
    fold->step = m_faults.step;
    fold->fail = m_faults.failFold;
    if (!m_faults.awaitFold) fold->owner = this;
    // The temporary file is made beside the index, which is writable for the
    // moment; it stays read-only while the worker runs.
    ZetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_NORMAL);
    try {
        if (m_sharedFaults.FailsOpen(StwOpenMode::Write))
            throw StwError(QStringLiteral("Kan bestand niet maken ") + m_fileName);
        fold->file = std::make_unique<StwAtomicFile>(m_fileName);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::StartFold"), e);
    }
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    if (!fold->file) return; // the journal goes on; the next change tries again
    Step("fold-start");
    Fold* worker = fold.get();
    try {
        fold->thread = std::thread([worker] { worker->Run(); });
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::StartFold"), e);
        return;
    }
    m_fold = std::move(fold);
}

void objIndexFile::AbandonFold()
{
    if (!m_fold) return;
    // A fold the worker published already is only cleared away.
    m_fold->cancel.store(true);
    if (m_fold->thread.joinable()) m_fold->thread.join();
    // The fresh journal it wrote ahead names a file that is never published.
    const QString next = NextJournalPath(m_fileName);
    if (!m_fold->published.load() && m_fold->nextBytes > 0 && Present(next)) DeleteFileLogged(next);
    m_fold.reset(); // its temporary file goes with it
}

bool objIndexFile::FoldPending()
{
    std::lock_guard lock(m_mutex);
    return m_fold != nullptr && !m_fold->published.load();
}

bool objIndexFile::SettleFold(bool wait)
{
    std::lock_guard lock(m_mutex);
    if (!m_fold || (!wait && !m_fold->done.load() && !m_fold->published.load())) return true;
    // The worker publishes only under the lock, which this thread holds.
    if (!m_fold->published.load() && !m_journalOpen) {
        // The journal it folds was given up (a failed append): so is the fold.
        AbandonFold();
        return false;
    }
    // From here on the worker does not publish: this thread does, unless the
    // worker has done it.
    m_fold->ownerPublishes.store(true);
    if (m_fold->thread.joinable()) m_fold->thread.join();
    if (m_fold->published.load()) {
        const bool ok = m_fold->publishOk;
        m_fold.reset();
        return ok;
    }
    if (!m_fold->ok) {
        DeveloperLogError(m_alias + QStringLiteral(": journaal niet in het indexbestand verwerkt (") +
                          m_fold->error + QStringLiteral("); het blijft staan"));
        m_fold.reset();
        return false;
    }
    return PublishFold();
}

bool objIndexFile::PublishFold()
{
    std::unique_ptr<Fold> fold = std::move(m_fold);
    return fold->Publish(*this, false);
}

bool objIndexFile::Fold::Publish(objIndexFile& index, bool onWorker)
{
    const std::size_t folded = ops.size();
    const QString journal = JournalPath(index.m_fileName), next = NextJournalPath(index.m_fileName);
    const auto giveUp = [&](const QString& why) {
        DeveloperLogError(index.m_alias + QStringLiteral(": journaal niet in het indexbestand verwerkt (") + why +
                          QStringLiteral("); het blijft staan"));
        if (Present(next)) DeleteFileLogged(next);
        return false;
    };
    // The records that came after the fold's go to a fresh journal that names
    // the new file, synced before the new file is published. The worker wrote
    // it ahead with the records of that moment; only those that came since
    // are appended here.
    const bool later = index.m_ops.size() > folded;
    std::int64_t journalBytes = kJournalHeaderSize;
    if (later) {
        const std::uint32_t seed = GetLe32(JournalHeaderBytes(entrySize, size, crc).constData() + 28);
        const auto records = [&](std::size_t from) {
            QByteArray bytes;
            for (std::size_t i = folded + from; i < index.m_ops.size(); ++i) {
                const JournalOp& op = index.m_ops[i];
                QByteArray record =
                    index.RecordBody(op.kind, op.position, op.count, op.entries.constData(), op.following);
                SealRecord(record, static_cast<std::uint32_t>(i - folded), seed);
                bytes += record;
            }
            return bytes;
        };
        bool written = false;
        if (nextBytes > 0 && folded + nextRecords <= index.m_ops.size()) {
            const QByteArray bytes = records(nextRecords);
            StwFileStream stream;
            if (stream.TryOpen(next, StwOpenMode::Write)) {
                try {
                    // Only as the worker left it.
                    if (stream.Size() == nextBytes) {
                        if (!bytes.isEmpty()) {
                            stream.Seek(nextBytes);
                            stream.Write(bytes);
                            SyncAppended(stream);
                        }
                        journalBytes = nextBytes + bytes.size();
                        written = true;
                    }
                } catch (const StwError& e) {
                    DeveloperLogException(QStringLiteral("objIndexFile::PublishFold"), e);
                }
                stream.Close();
            }
        }
        if (!written) {
            const QByteArray bytes = JournalHeaderBytes(entrySize, size, crc) + records(0);
            if (Present(next) && !DeleteFileLogged(next)) return giveUp(next);
            StwFileStream stream;
            if (!stream.TryOpen(next, StwOpenMode::CreateNew)) return giveUp(next);
            try {
                stream.Write(bytes);
                stream.Sync();
            } catch (const StwError& e) {
                stream.Close();
                return giveUp(e.Message());
            }
            stream.Close();
            SyncFolderOf(next);
            journalBytes = bytes.size();
        }
        index.Step("fold-next-journal");
    }
    ZetAttributesKeepingArchive(index.m_fileName, FILE_ATTRIBUTE_NORMAL);
    LetReplacedGo();
    // Open for writing where it can be, so that the worker can give its blocks
    // back a stretch at a time (ReleaseGently).
    replaced = OpenFileNoFollow(index.m_fileName, true);
    if (!replaced.IsOpen()) replaced = OpenFileNoFollow(index.m_fileName, false);
    try {
        // The worker synced the file's contents; one sync of the folder makes
        // the rename durable, with the attributes the commit gave the file.
        file->DeferSync();
        file->Commit();
        SyncFolderOf(index.m_fileName);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::PublishFold"), e);
        SetFileAttributesLogged(index.m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
        return giveUp(QStringLiteral("bestand niet vervangen"));
    }
    SetFileAttributesLogged(index.m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    index.MarkChanged(true);
    index.m_fileSize = size;
    index.m_fileCrc = crc;
    index.m_fileCrcKnown = true;
    index.Step("fold-published");
    if (!later) {
        index.m_ops.clear();
        // The fresh journal written ahead names the new file and holds nothing:
        // it takes the first one's place and stays open, so that the next
        // change appends to it instead of making and syncing a journal of its
        // own. A crash that loses the rename leaves it under its own name,
        // where Read finds it as between (2) and (3).
        if (nextBytes == kJournalHeaderSize && nextRecords == 0 && QFileInfo(next).size() == nextBytes) {
            if (Present(journal)) HoldJournal(journal);
            if (ReplaceByRename(next, journal)) {
                index.m_journalBytes = nextBytes;
                index.m_journalRecords = 0;
                index.Step("fold-done");
                return true;
            }
        }
        // The file holds every change; the journal names the previous file and
        // the fresh one written ahead holds nothing, so neither removal needs
        // a sync of the folder: a journal that comes back after a crash is
        // dropped or replays nothing.
        index.m_journalOpen = false;
        if (Present(journal)) HoldJournal(journal);
        const bool gone = (!Present(next) || DeleteFileLogged(next)) && (!Present(journal) || DeleteFileLogged(journal));
        if (!gone && !index.RemoveJournal())
            DeveloperLogError(index.m_alias + QStringLiteral(": journaal ") + journal +
                              QStringLiteral(" kan niet worden verwijderd"));
        index.Step("fold-done");
        return true;
    }
    HoldJournal(journal);
    if (!ReplaceByRename(next, journal)) {
        // Read finds the fresh journal beside the first; this object appends to
        // neither and writes the array whole instead (on the worker: the next
        // change does, since a rewrite gives up the fold and waits for its worker).
        index.m_journalOpen = false;
        index.m_memoryAhead = true;
        return onWorker ? false : index.WriteFile();
    }
    index.m_ops.erase(index.m_ops.begin(), index.m_ops.begin() + static_cast<std::ptrdiff_t>(folded));
    index.m_journalBytes = journalBytes;
    index.m_journalRecords = static_cast<std::uint32_t>(index.m_ops.size());
    index.Step("fold-done");
    return true;
}

bool objIndexFile::FoldJournal()
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (!m_journalOpen && !m_fold && !HasJournal()) return true;
    if (Fold::DropEmptyJournal(*this)) return true;
    return WriteFile();
}
