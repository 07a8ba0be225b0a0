#pragma once

// What the files of the index file share: the layout of its journal, the
// checksum, the durable steps of its writes and the fold's worker. For the
// index file's own sources only.

#include "platform/Descriptor.h"
#include "platform/DescriptorCalls.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/FolderDescriptors.h"
#include "platform/StwError.h"
#include "platform/SyncGathering.h"
#include "platform/SyncSideBySide.h"
#include "store/IndexFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <zlib.h>

namespace IndexFileSupport {

// The journal: a header naming the index file it applies to, then records.
//   header (32 bytes): "STWIXJ01", entry size (u32), 0 (u32), size of the index
//     file (u64), CRC-32 of the index file (u32), CRC-32 of the 28 bytes before
//     (u32);
//   record: kind (u16: 1 insert, 2 remove), records following in the same
//     change (u16: 0 for the last record of a change, so a single change has
//     0), position (u32), count (u32), sequence number from 0 (u32), for an
//     insert the count entries, then the CRC-32 of the record's bytes before it,
//     started from the header's CRC.
// All numbers little-endian. A change of several records is replayed only when
// its last record is there and whole; a program that knows only single changes
// reads a record with records following as an unknown kind and stops there.
constexpr std::uint32_t kMaxFollowing = 0xFFFF;

constexpr char kJournalMagic[8] = {'S', 'T', 'W', 'I', 'X', 'J', '0', '1'};
constexpr std::int64_t kJournalHeaderSize = 32;
constexpr std::int64_t kRecordHeadSize = 16;

inline std::uint32_t Crc(std::uint32_t crc, const void* data, std::size_t n)
{
    return static_cast<std::uint32_t>(::crc32_z(crc, static_cast<const Bytef*>(data), n));
}

inline std::uint32_t GetLe32(const char* at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}

inline void PutLe32(QByteArray& bytes, std::uint32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// An index of this many bytes fits one array (its positions are 32-bit signed).
inline bool FitsBlock(std::uint64_t bytes)
{
    return bytes <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
}

// A name is there, also when it is a link (whose target may be missing).
inline bool Present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Makes a creation or removal in the folder of path durable.
inline void SyncFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (SyncGathering::TakeFolder(QFile::encodeName(folder))) return;
    const StwFd fd = OpenFolderNoFollow(folder);
    if (fd.IsOpen()) (void)SyncFile(fd.Get());
}

// Makes what was appended to an open journal durable: its bytes and its new
// size, not its times, which nothing reads back (fdatasync leaves those out).
inline void SyncAppended(StwFileStream& stream)
{
    if (SyncGathering::TakeFile(stream.NativeHandle(),
                                 QFile::encodeName(QFileInfo(stream.FileName()).absolutePath())))
        return;
    if (!SyncData(stream.NativeHandle()))
        throw StwError(QStringLiteral("Kan bestand niet vastleggen op schijf (") +
                       QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("): ") + stream.FileName());
}

// The files whose entries an index of this process reads through a map, by
// device and inode. Such a file is never cut: the pages of the map that no
// change copied yet are the file's own, and a cut file faults at them. Its
// blocks are freed when the map goes (the tree closed, the index read anew).
class MappedFiles
{
public:
    static MappedFiles& Instance()
    {
        static MappedFiles files;
        return files;
    }
    void Add(std::uint64_t device, std::uint64_t inode)
    {
        std::lock_guard lock(m_mutex);
        m_files.insert({device, inode});
    }
    void Remove(std::uint64_t device, std::uint64_t inode)
    {
        std::lock_guard lock(m_mutex);
        auto at = m_files.find({device, inode});
        if (at != m_files.end()) m_files.erase(at);
    }
    bool Holds(std::uint64_t device, std::uint64_t inode)
    {
        std::lock_guard lock(m_mutex);
        return m_files.count({device, inode}) != 0;
    }

private:
    std::mutex m_mutex;
    std::multiset<std::pair<std::uint64_t, std::uint64_t>> m_files;
};

// Header bytes of a journal of entries of entrySize naming an index file of
// this size and CRC.
inline QByteArray JournalHeaderBytes(std::uint32_t entrySize, std::uint64_t fileSize, std::uint32_t fileCrc)
{
    QByteArray header(kJournalMagic, 8);
    PutLe32(header, entrySize);
    PutLe32(header, 0);
    char size[8];
    qToLittleEndian<std::uint64_t>(fileSize, size);
    header.append(size, 8);
    PutLe32(header, fileCrc);
    PutLe32(header, Crc(0, header.constData(), 28));
    return header;
}

// A record's bytes before its sequence number is set and its CRC appended.
inline QByteArray RecordBodyBytes(std::uint32_t entrySize, std::uint32_t kind, bool insert, std::uint32_t position,
                           std::uint32_t count, const void* entries, std::uint32_t following)
{
    QByteArray record;
    const std::size_t payload = insert ? std::size_t{count} * entrySize : 0;
    record.reserve(static_cast<qsizetype>(kRecordHeadSize + payload + 4));
    PutLe32(record, kind | (following << 16));
    PutLe32(record, position);
    PutLe32(record, count);
    PutLe32(record, 0); // the sequence number
    if (payload > 0) record.append(static_cast<const char*>(entries), static_cast<qsizetype>(payload));
    return record;
}

} // namespace IndexFileSupport

// A fold's worker: writes the file on disk with the first records of the
// journal applied into the temporary file of the next version, syncs it and
// takes its size and CRC. It reads the index file (which nothing changes while
// it works) and its own copy of the records, never the array in memory.
struct objIndexFile::Fold
{
    // Input, set before the thread starts.
    QString source;
    std::uint64_t sourceSize = 0;
    std::uint32_t entrySize = 0;
    std::uint64_t entries = 0; // the number the new file must hold
    std::vector<JournalOp> ops;
    std::function<void(const char*)> step;
    bool fail = false;
    std::unique_ptr<StwAtomicFile> file;
    // Output, read after done.
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    bool ok = false;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    QString error;
    std::thread thread;
    // The index whose fold this is: the worker publishes its work itself
    // when it can take the index's lock (see PublishOnWorker). Null when the
    // tests put the steps in one order (the owner then waits for the worker
    // while it holds the lock, and the next change publishes).
    objIndexFile* owner = nullptr;
    // Set by the owner before it waits for the worker: the owner publishes.
    std::atomic<bool> ownerPublishes{false};
    // The worker published (publishOk: with success); read after done.
    std::atomic<bool> published{false};
    bool publishOk = false;
    // The file the new one replaced, held open from just before the rename
    // until the index's lock is given up: the system frees a large file's
    // pages and blocks when its last name and handle go, and that work then
    // happens outside the lock, not in an edit waiting for it.
    StwFd replaced;
    void LetReplacedGo() { replaced.Reset(); }
    // The journal the publication replaced or removed, held open in the same
    // way: its last name goes under the lock, its blocks (and on a file system
    // mounted with discard, the wait for their discard) only when this closes.
    StwFd replacedJournal;
    void HoldJournal(const QString& path)
    {
        LetJournalGo();
        replacedJournal = OpenFileNoFollow(path, false);
    }
    void LetJournalGo() { replacedJournal.Reset(); }
    ~Fold()
    {
        LetReplacedGo();
        LetJournalGo();
    }

    // The fresh journal, written ahead while no lock is held: it names the
    // new file and holds the later records known then (nextRecords of them,
    // nextBytes in all), so that the publication under the lock appends only
    // what came since. Not written (nextBytes 0) when it could not be made;
    // the publication then writes it whole.
    std::int64_t nextBytes = 0;
    std::size_t nextRecords = 0;
    void WriteNextAhead();

    // A journal left open by a publication with nothing behind it holds no
    // record: where the journal would be folded, it is only removed (the file
    // holds the index). True when that was the case and done.
    static bool DropEmptyJournal(objIndexFile& index);

    void Run();
    void PublishOnWorker();
    // Puts the finished work in place (see the top), under the index's lock.
    // On the worker (onWorker) a failure that calls for a whole rewrite leaves
    // it to the next change instead.
    bool Publish(objIndexFile& index, bool onWorker);
};

// The CRC-32 of an index file Read mapped, taken on a thread of its own from
// the file that was opened, read through a small buffer (the entries' private
// map may already hold changes the file does not, and a second map would
// count its pages in the process's memory once more): the opening does not
// wait for it; the first journal does. Before the CRC the thread checks the
// entries' order (when compare is set) in a pass of its own, so that the
// opening need not read every page of the map for it: the first use of the
// entries waits for that verdict only, not for the CRC. The CRC's pass also
// hands every whole entry to the owner's sum (ZetEntrySum), when there is one.
struct objIndexFile::CrcTask
{
    std::thread thread;
    std::atomic<bool> stop{false};
    // Set once the order's fields below hold the verdict (also when the
    // thread could give none), and once the CRC's fields hold it.
    std::atomic<bool> orderGiven{false};
    std::atomic<bool> finished{false};
    // The order checked: the entries' comparison (a function of the two
    // entries alone, as every index's is), their size and where they start.
    QuickSortCompare compare = nullptr;
    void* owner = nullptr;
    std::uint32_t entrySize = 0;
    std::uint32_t entriesFrom = 0;
    // Written by the thread, read once orderGiven is set.
    bool ordered = true;
    bool orderKnown = false; // the whole file checked, or a pair out of order found
    // The last entry of each block as the map's blocks hold them (blocks of
    // blockEntries entries from the first; 0: none gathered), one after the
    // other, gathered while the order is checked: the search over the blocks
    // then needs no page of the map for them. Whole only when lastsWhole.
    std::uint32_t blockEntries = 0;
    std::vector<char> lasts;
    bool lastsWhole = false;
    // Written by the thread, read once it was joined.
    bool ok = false;
    std::uint32_t crc = 0;
    // The sum over the file's entries (entrySum set before the thread
    // starts), whole only when sumWhole: every entry of the file was added.
    EntrySum entrySum = nullptr;
    std::uint64_t sum[2] = {};
    bool sumWhole = false;

    // Checks the order of the entries in the first size bytes of the file
    // open as descriptor, then takes their CRC and sum (positioned reads);
    // closes the descriptor. Asks stop before every part it reads.
    void Run(StwFd descriptor, std::uint64_t size, const std::function<void(const char*)>& step);
    // The order's pass: sets ordered, orderKnown, lasts and lastsWhole,
    // reading the file through buffer (part bytes, and room for one entry
    // more in front).
    void CheckOrder(int descriptor, std::uint64_t size, char* buffer, std::size_t part);
    // Waits for the order's verdict; waiting is called first when it is not
    // there yet.
    void AwaitOrder(const std::function<void()>& waiting)
    {
        if (orderGiven.load(std::memory_order_acquire)) return;
        waiting();
        orderGiven.wait(false, std::memory_order_acquire);
    }
};
