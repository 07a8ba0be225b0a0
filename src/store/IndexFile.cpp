#include "store/IndexFile.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "base/libMemory.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "platform/SyncGathering.h"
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

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace store_support;

namespace {

const QString kOld = QStringLiteral("old");

bool FitsBlock(std::uint64_t bytes)
{
    return bytes <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
}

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
// The largest index file read into memory (512 MiB: far above any tree's).
constexpr qint64 kMaxIndexBytes = qint64(512) << 20;
// An index of fewer bytes is read into memory rather than mapped: a block or
// two is read at once, and a copy of its own keeps what was read also when
// another program cuts the file in place behind the open tree.
constexpr std::uint64_t kMapBytes = std::uint64_t{2} * IndexBlocks::kBlockBytes;
// Entries up to this size are appended in bulk through a buffer on the stack.
constexpr std::uint32_t kSmallEntry = 256;
constexpr char kJournalMagic[8] = {'S', 'T', 'W', 'I', 'X', 'J', '0', '1'};
constexpr std::int64_t kJournalHeaderSize = 32;
constexpr std::int64_t kRecordHeadSize = 16;

std::uint32_t Crc(std::uint32_t crc, const void* data, std::size_t n)
{
    return static_cast<std::uint32_t>(::crc32_z(crc, static_cast<const Bytef*>(data), n));
}

// The entries of an index file are read into the blocks they go to, one run
// (a block) after the other from the first byte behind the header, and the CRC
// of the file is taken over each run right after it was read, while its bytes
// are still in the cache. A long index is read by up to four threads, each
// over a stretch of whole runs at its own place in the file (positioned reads
// of one descriptor, so every thread reads the one file that was opened); the
// CRCs of the stretches are joined (crc32_combine): the same value as one pass.
// The copies out of the page cache and the first touch of the fresh blocks then
// run side by side instead of one after the other.
constexpr std::size_t kSplitBytes = std::size_t{8} << 20;
constexpr std::size_t kMaxReaders = 4;
struct ReadRun
{
    char* bytes;
    std::size_t n;
};

// The blocks of a long index are fresh memory that its reading touches first.
// They mostly lie one after the other in the heap: each span of blocks that
// follow each other closely is advised onto 2 MiB pages (AdviseLargePages takes
// the whole large pages inside it), so its reads fault a few times per span
// instead of once per 4 KiB page.
void AdviseLargePagesOver(const std::vector<ReadRun>& runs)
{
    constexpr std::uintptr_t kGap = 4096;
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    spans.reserve(runs.size());
    for (const ReadRun& run : runs) {
        const auto begin = reinterpret_cast<std::uintptr_t>(run.bytes);
        spans.emplace_back(begin, begin + run.n);
    }
    std::sort(spans.begin(), spans.end());
    std::size_t first = 0;
    for (std::size_t i = 1; i <= spans.size(); ++i) {
        if (i < spans.size() && spans[i].first <= spans[i - 1].second + kGap) continue;
        AdviseLargePages(reinterpret_cast<void*>(spans[first].first), spans[i - 1].second - spans[first].first);
        first = i;
    }
}

// Reads the runs from the file at offset on; answers the CRC of their bytes
// continuing crc. Throws StwError with shortText when the file holds fewer
// bytes than the runs, or the error of the read; of failing stretches the one
// nearest the start of the file decides. Every thread has ended when it returns.
std::uint32_t ReadRuns(StwFileStream& in, qint64 offset, const std::vector<ReadRun>& runs, std::uint32_t crc,
                       const QString& shortText)
{
    std::size_t total = 0;
    for (const ReadRun& run : runs)
        total += run.n;
    const std::size_t threads =
        total < kSplitBytes
            ? 1
            : std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), kMaxReaders, runs.size()});
    struct Stretch
    {
        std::size_t first = 0, end = 0, start = 0, bytes = 0;
        std::uint32_t crc = 0;
        std::exception_ptr failure;
    };
    std::vector<Stretch> stretches;
    const std::size_t share = (total + threads - 1) / std::max<std::size_t>(threads, 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (stretches.empty() || (stretches.back().bytes >= share && stretches.size() < threads))
            stretches.push_back(Stretch{i, i, start, 0, 0, nullptr});
        stretches.back().end = i + 1;
        stretches.back().bytes += runs[i].n;
        start += runs[i].n;
    }
    const auto work = [&in, &runs, offset, &shortText](Stretch& stretch) {
        try {
            std::uint32_t c = Crc(0, nullptr, 0);
            auto at = static_cast<qint64>(offset + static_cast<qint64>(stretch.start));
            for (std::size_t i = stretch.first; i < stretch.end; ++i) {
                const auto length = static_cast<qint64>(runs[i].n);
                if (in.ReadAt(runs[i].bytes, length, at) < length) throw StwError(shortText);
                c = Crc(c, runs[i].bytes, runs[i].n);
                at += length;
            }
            stretch.crc = c;
        } catch (...) {
            stretch.failure = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    std::size_t started = 1;
    try {
        workers.reserve(stretches.size());
        for (; started < stretches.size(); ++started)
            workers.emplace_back(work, std::ref(stretches[started]));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    // A stretch whose thread could not be started is read here.
    if (!stretches.empty()) work(stretches[0]);
    for (std::size_t i = started; i < stretches.size(); ++i)
        work(stretches[i]);
    for (std::thread& worker : workers)
        worker.join();
    for (const Stretch& stretch : stretches) {
        if (stretch.failure) std::rethrow_exception(stretch.failure);
        crc = static_cast<std::uint32_t>(::crc32_combine(crc, stretch.crc, static_cast<z_off_t>(stretch.bytes)));
    }
    return crc;
}

// The CRC of runs of bytes that stay as they are meanwhile, taken by up to
// kMaxReaders threads over stretches of whole runs (joined with crc32_combine:
// the same value as one pass) while the caller writes the same bytes out. A
// stretch whose thread could not be started is taken by Result.
class RunsCrc
{
public:
    struct Run
    {
        const char* bytes;
        std::size_t n;
    };

    explicit RunsCrc(std::vector<Run> runs) : m_runs(std::move(runs))
    {
        std::size_t total = 0;
        for (const Run& run : m_runs)
            total += run.n;
        const std::size_t threads =
            std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), kMaxReaders, m_runs.size()});
        const std::size_t share = (total + threads - 1) / std::max<std::size_t>(threads, 1);
        for (std::size_t i = 0; i < m_runs.size(); ++i) {
            if (m_stretches.empty() || (m_stretches.back().bytes >= share && m_stretches.size() < threads))
                m_stretches.push_back(Stretch{i, i, 0, 0, false});
            m_stretches.back().end = i + 1;
            m_stretches.back().bytes += m_runs[i].n;
        }
        try {
            m_workers.reserve(m_stretches.size());
            for (Stretch& stretch : m_stretches) {
                m_workers.emplace_back([this, &stretch] { Take(stretch); });
                stretch.started = true;
            }
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    ~RunsCrc() { Join(); }
    RunsCrc(const RunsCrc&) = delete;
    RunsCrc& operator=(const RunsCrc&) = delete;

    // The CRC of every run, continuing crc.
    std::uint32_t Result(std::uint32_t crc)
    {
        Join();
        for (Stretch& stretch : m_stretches) {
            if (!stretch.started) Take(stretch);
            crc = static_cast<std::uint32_t>(::crc32_combine(crc, stretch.crc, static_cast<z_off_t>(stretch.bytes)));
        }
        return crc;
    }

private:
    struct Stretch
    {
        std::size_t first = 0, end = 0, bytes = 0;
        std::uint32_t crc = 0;
        bool started = false;
    };
    void Take(Stretch& stretch) const
    {
        std::uint32_t c = Crc(0, nullptr, 0);
        for (std::size_t i = stretch.first; i < stretch.end; ++i)
            c = Crc(c, m_runs[i].bytes, m_runs[i].n);
        stretch.crc = c;
    }
    void Join()
    {
        for (std::thread& worker : m_workers)
            if (worker.joinable()) worker.join();
    }

    const std::vector<Run> m_runs;
    std::vector<Stretch> m_stretches;
    std::vector<std::thread> m_workers;
};

// Takes off the lock an opening for reading set on its file description
// (platform/FileLock: an OFD lock over the whole file).
void UnlockOpening(int descriptor)
{
    struct flock lock{};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    int rc;
    do {
        rc = ::fcntl(descriptor, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
}

std::uint32_t GetLe32(const char* at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}

void PutLe32(QByteArray& bytes, std::uint32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// A name is there, also when it is a link (whose target may be missing).
bool Present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Bytes read or written, and checksummed, at a time: the CRC runs over bytes
// still in the cache.
constexpr std::int64_t kChunkBytes = 4 << 20;
// How often a reader reads an index again whose file was replaced while it read.
constexpr int kMaxRereads = 20;
// A fold's worker writes the file it makes out to disk every so many bytes.
constexpr std::int64_t kFoldFlushBytes = 1 << 20;
// A whole rewrite of a long index sets the disk to work on every so many bytes.
constexpr std::uint64_t kWritebackBytes = std::uint64_t{8} << 20;
// A rewrite writes runs of entries shorter than this gathered, up to
// kGatherBytes at a time.
constexpr std::size_t kGatherBelowBytes = 32 << 10;
constexpr std::size_t kGatherBytes = 256 << 10;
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

// Makes a creation or removal in the folder of path durable.
void SyncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (sync_gathering::TakeFolder(folder)) return;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Makes what was appended to an open journal durable: its bytes and its new
// size, not its times, which nothing reads back (fdatasync leaves those out).
void SyncAppended(StwFileStream& stream)
{
    if (sync_gathering::TakeFile(stream.NativeHandle(),
                                 QFile::encodeName(QFileInfo(stream.FileName()).absolutePath())))
        return;
    int rc;
    do {
        rc = ::fdatasync(stream.NativeHandle());
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        throw StwError(QStringLiteral("Kan bestand niet vastleggen op schijf (") +
                       QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("): ") + stream.FileName());
}

// Gives the blocks of a replaced index file back to the file system a stretch
// at a time, from its end, pausing after each as long as it took (at most
// pauseMax), then closes it. Freeing 150 MB at once keeps the disk busy with
// the release (a discard on a file system mounted so) for as long as it
// takes, and every edit's journal sync waits behind it. Only a file that no
// name reaches any more (no link left) and no stream holds (no other lock on
// it, and our exclusive one keeps it so) is cut; any other is only closed.
// Stops cutting, and closes, once stop answers true.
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
    void Add(dev_t device, ino_t inode)
    {
        std::lock_guard lock(m_mutex);
        m_files.insert({device, inode});
    }
    void Remove(dev_t device, ino_t inode)
    {
        std::lock_guard lock(m_mutex);
        auto at = m_files.find({device, inode});
        if (at != m_files.end()) m_files.erase(at);
    }
    bool Holds(dev_t device, ino_t inode)
    {
        std::lock_guard lock(m_mutex);
        return m_files.count({device, inode}) != 0;
    }

private:
    std::mutex m_mutex;
    std::multiset<std::pair<dev_t, ino_t>> m_files;
};

template <class Stop>
void ReleaseGently(int fd, std::int64_t stretch, std::chrono::milliseconds pauseMax, Stop stop)
{
    if (fd < 0) return;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0 &&
        !MappedFiles::Instance().Holds(st.st_dev, st.st_ino) && stw_lock::TryLock(fd, true)) {
        for (off_t size = st.st_size; size > 0 && !stop();) {
            size = size > stretch ? size - static_cast<off_t>(stretch) : 0;
            const auto started = std::chrono::steady_clock::now();
            if (::ftruncate(fd, size) != 0) break;
            const auto took = std::chrono::steady_clock::now() - started;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(took, pauseMax));
        }
    }
    ::close(fd);
}

// Header bytes of a journal of entries of entrySize naming an index file of
// this size and CRC.
QByteArray JournalHeaderBytes(std::uint32_t entrySize, std::uint64_t fileSize, std::uint32_t fileCrc)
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
QByteArray RecordBodyBytes(std::uint32_t entrySize, std::uint32_t kind, bool insert, std::uint32_t position,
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

// Numbers a record body and appends its CRC, started from the journal's seed.
void SealRecord(QByteArray& record, std::uint32_t sequence, std::uint32_t seed)
{
    qToLittleEndian<std::uint32_t>(sequence, record.data() + 12);
    PutLe32(record, Crc(seed, record.constData(), static_cast<std::size_t>(record.size())));
}

} // namespace

// The CRC-32 of an index file Read mapped, taken on a thread of its own from
// the file that was opened, read through a small buffer (the entries' private
// map may already hold changes the file does not, and a second map would
// count its pages in the process's memory once more): the opening does not
// wait for it; the first journal does. As the entries pass it also checks
// their order (when compare is set), so that the opening need not read every
// page of the map for it: the first use of the entries waits for that.
struct objIndexFile::CrcTask
{
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    // The order checked: the entries' comparison (a function of the two
    // entries alone, as every index's is), their size and where they start.
    QuickSortCompare compare = nullptr;
    void* owner = nullptr;
    std::uint32_t entrySize = 0;
    std::uint32_t entriesFrom = 0;
    // Written by the thread, read once it was joined.
    bool ok = false;
    std::uint32_t crc = 0;
    bool ordered = true;
    bool orderKnown = false; // the whole file checked, or a pair out of order found

    // Takes the CRC of the first size bytes of the file open as descriptor
    // (positioned reads), which it closes.
    void Run(int descriptor, std::uint64_t size, const std::function<void(const char*)>& step)
    {
        if (step) step("crc-taking");
        constexpr std::size_t kPart = std::size_t{1} << 20;
        const std::size_t entry = entrySize;
        bool checking = compare != nullptr && entry > 0;
        // Room for the start of an entry that the part before ended in, which
        // moves to the front of the buffer, and the part read behind it.
        const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPart + entry]);
        std::vector<char> pair;
        if (checking) {
            try {
                pair.resize(2 * entry);
            } catch (const std::bad_alloc&) {
                checking = false;
            }
        }
        std::uint32_t c = Crc(0, nullptr, 0);
        std::uint64_t done = 0;
        std::size_t carried = 0;          // bytes of an entry begun in the part before
        std::uint64_t skip = entriesFrom; // header bytes still to pass
        bool previous = false;            // the last entry of the parts before stands in pair
        ordered = true;
        const bool checks = checking;
        if (buffer) {
            ::posix_fadvise(descriptor, 0, static_cast<off_t>(size), POSIX_FADV_SEQUENTIAL);
            while (done < size && !stop.load(std::memory_order_relaxed)) {
                const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPart, size - done));
                char* const part = buffer.get() + carried;
                const ssize_t n = ::pread(descriptor, part, want, static_cast<off_t>(done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                c = Crc(c, part, static_cast<std::size_t>(n));
                done += static_cast<std::uint64_t>(n);
                if (!checking) continue;
                // Whole entries from the front of the buffer (the header passed).
                char* at = buffer.get();
                std::size_t have = carried + static_cast<std::size_t>(n);
                if (skip > 0) {
                    const auto passed = static_cast<std::size_t>(std::min<std::uint64_t>(skip, have));
                    at += passed;
                    have -= passed;
                    skip -= passed;
                }
                const std::size_t whole = have / entry;
                if (whole > 0) {
                    if (previous) {
                        std::memcpy(pair.data() + entry, at, entry);
                        if (compare(owner, 0, 1, pair.data()) > 0) ordered = false;
                    }
                    for (std::size_t i = 1; i < whole && ordered; ++i)
                        if (compare(owner, static_cast<std::int32_t>(i - 1), static_cast<std::int32_t>(i),
                                    at) > 0)
                            ordered = false;
                    std::memcpy(pair.data(), at + (whole - 1) * entry, entry);
                    previous = true;
                    if (!ordered) checking = false;
                }
                carried = have - whole * entry;
                std::memmove(buffer.get(), at + whole * entry, carried);
            }
        }
        ::close(descriptor);
        ok = done == size;
        orderKnown = !ordered || (checks && ok && carried == 0);
        crc = c;
        finished.store(true, std::memory_order_release);
        if (step) step("crc-taken");
    }
};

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
    int replaced = -1;
    void LetReplacedGo()
    {
        if (replaced >= 0) ::close(replaced);
        replaced = -1;
    }
    // The journal the publication replaced or removed, held open in the same
    // way: its last name goes under the lock, its blocks (and on a file system
    // mounted with discard, the wait for their discard) only when this closes.
    int replacedJournal = -1;
    void HoldJournal(const QString& path)
    {
        LetJournalGo();
        replacedJournal = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    void LetJournalGo()
    {
        if (replacedJournal >= 0) ::close(replacedJournal);
        replacedJournal = -1;
    }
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
                    int rc;
                    do {
                        rc = ::fdatasync(fd);
                    } while (rc != 0 && errno == EINTR);
                    if (rc != 0) throw StwError(QStringLiteral("Kan bestand niet vastleggen op schijf"));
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
        const int fd = std::exchange(replaced, -1);
        ReleaseGently(fd, kReleaseStretchBytes, kFoldPauseMax,
                      [this] { return cancel.load() || ownerPublishes.load(); });
        if (step) step("fold-replaced-released");
        return;
    }
}

objIndexFile::objIndexFile(std::uint32_t entrySize, EntryCopy copy, IndexKeyCompare compareKey,
                           IndexEntryCompare compareEntries, IndexEntrySwap swapEntries, bool direct)
    : MemberFile(direct), m_entries(entrySize), m_entrySize(entrySize), m_copy(copy), m_compareKey(compareKey),
      m_compareEntries(compareEntries), m_swapEntries(swapEntries)
{
}

objIndexFile::~objIndexFile()
{
    // Nothing is written: changes of memory mode that were never flushed are given up.
    objIndexFile::Close();
}

// ---- names, flags and mode

void objIndexFile::SetDirty(bool value)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return;
    MemberFile::SetDirty(value);
}

bool objIndexFile::SetDirect(bool direct)
{
    std::lock_guard lock(m_mutex);
    // Memory mode writes only at Flush: a journal of direct mode is folded first,
    // so the file alone holds the index while memory runs ahead of it.
    if (!direct && m_direct && m_journalOpen && !Fold::DropEmptyJournal(*this) &&
        (!StoreAccessAllowed() || !WriteFile())) {
        Log(m_alias + QStringLiteral(": wijzigingen niet opgeslagen, modus niet gewisseld"));
        return false;
    }
    m_direct = direct;
    return true;
}

std::uint32_t objIndexFile::Count()
{
    std::lock_guard lock(m_mutex);
    return m_entries.Count();
}

void objIndexFile::SetTestFaults(MemberFaults shared, TestFaults own)
{
    std::lock_guard lock(m_mutex);
    m_sharedFaults = std::move(shared);
    if (own.blockEntries != m_faults.blockEntries && !m_entries.SetBlockEntries(own.blockEntries)) own.blockEntries = m_faults.blockEntries;
    m_faults = std::move(own);
}

void objIndexFile::SetTestFaults(MemberFaults shared)
{
    SetTestFaults(std::move(shared), TestFaults());
}

// ---- binding and creating

bool objIndexFile::Init(const QString& path, const QString& alias)
{
    std::lock_guard lock(m_mutex);
    AbandonFold();
    DropCrc();
    m_fileName = path;
    m_alias = alias;
    if (!m_repairsCompanions) {
        if (!AwaitFileDuringRewrite() && QFileInfo::exists(m_fileName + kOld)) {
            RefuseDuringRewrite();
            return false;
        }
    } else if (!SettleOldCompanion()) {
        DeveloperLogError(QStringLiteral("Bestand ") + m_fileName + kOld +
                          QStringLiteral(" kan niet worden opgeruimd"));
        ShowError(Vertaal(QStringLiteral("Initialisatie bestand")) + u' ' + m_fileName + u' ' +
                  Vertaal(QStringLiteral("is niet gelukt")));
        return false;
    } else {
        // A journal is replayed or dropped by Read, which knows the file it
        // names; a link or other non-file in its place is never ours and goes.
        for (const QString& journal : {JournalPath(m_fileName), NextJournalPath(m_fileName)}) {
            const QFileInfo info(journal);
            if (info.isSymLink() || (info.exists() && !info.isFile())) {
                const QString text = m_alias + QStringLiteral(": journaal ") + journal +
                                     QStringLiteral(" is geen gewoon bestand en is verwijderd");
                DeveloperLogError(text);
                Log(text);
                DeleteFileLogged(journal);
            }
        }
    }
    m_journalOpen = false;
    m_ops.clear();
    m_memoryAhead = false;
    m_absent = false;
    m_fileCrcKnown = false;
    return ConfirmMemberFile(m_fileName, m_alias, m_repairsCompanions);
}

void objIndexFile::BindMissing(const QString& path, const QString& alias)
{
    std::lock_guard lock(m_mutex);
    AbandonFold();
    DropCrc();
    m_fileName = path;
    m_alias = alias;
    m_journalOpen = false;
    m_ops.clear();
    m_memoryAhead = false;
    m_absent = true;
    m_fileCrcKnown = false;
    const QString text = m_alias + QStringLiteral(": bestand ") + path +
                         QStringLiteral(" ontbreekt en wordt als leeg gelezen");
    DeveloperLogError(text);
    Log(text);
}

bool objIndexFile::Create(const QString& path)
{
    return CreateEmpty(path);
}

// ---- sizes and reading

std::uint32_t objIndexFile::Size()
{
    std::lock_guard lock(m_mutex);
    // File and journal together hold the index: its size is the folded one.
    if (m_journalOpen)
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(
            HeaderSize + std::uint64_t{m_entries.Count()} * m_entrySize, std::numeric_limits<std::uint32_t>::max()));
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName)) return 0;
    try {
        StwFileStream stream(m_fileName, StwOpenMode::Read);
        const qint64 size = stream.Size();
        return static_cast<std::uint32_t>(std::min<qint64>(size, std::numeric_limits<std::uint32_t>::max()));
    } catch (const std::exception& e) {
        // Something other than a file in its place (a folder, a pipe) holds no
        // index, as a missing file does.
        DeveloperLogException(QStringLiteral("objIndexFile::Size"), e);
        return 0;
    }
}

void objIndexFile::Release()
{
    m_entries.Clear();
}

std::size_t objIndexFile::MappedBlocks()
{
    std::lock_guard lock(m_mutex);
    return m_entries.AdoptedBlocks();
}

bool objIndexFile::MapEntries(int descriptor, std::uint64_t bytes)
{
    // The entries stand behind the 20-byte header of a map that starts at a
    // page: entries that need a larger alignment are read into memory.
    if (m_entryAlignment == 0 || HeaderSize % m_entryAlignment != 0 || bytes < kMapBytes) return false;
    const auto length = static_cast<std::size_t>(HeaderSize + bytes);
    // Private and writable: a change in place of an entry copies its page, the
    // file never sees it.
    void* at = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor, 0);
    if (at == MAP_FAILED) return false;
    // A file cut meanwhile would fault at its missing pages: it is read the
    // ordinary way, which reports it short.
    struct stat now = {};
    if (::fstat(descriptor, &now) != 0 || static_cast<std::uint64_t>(now.st_size) < length) {
        ::munmap(at, length);
        return false;
    }
    try {
        MappedFiles::Instance().Add(now.st_dev, now.st_ino);
    } catch (const std::bad_alloc&) {
        ::munmap(at, length);
        return false;
    }
    std::shared_ptr<void> keeper;
    try {
        keeper.reset(at, [length, device = now.st_dev, inode = now.st_ino](void* map) {
            ::munmap(map, length);
            MappedFiles::Instance().Remove(device, inode);
        });
    } catch (const std::bad_alloc&) {
        // reset has given the map to the deleter already.
        return false;
    }
    return m_entries.Adopt(std::move(keeper), static_cast<char*>(at) + HeaderSize,
                           static_cast<std::uint32_t>(bytes / m_entrySize));
}

bool objIndexFile::StartCrc(int descriptor, std::uint64_t size)
{
    // A descriptor of its own: the thread reads the file that was opened, also
    // when another is put under the name meanwhile. It shares the opening's
    // file description, whose read lock Read has taken off already.
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    try {
        auto task = std::make_unique<CrcTask>();
        CrcTask* worker = task.get();
        task->compare = m_compareEntries.function;
        task->owner = m_compareEntries.owner;
        task->entrySize = m_entrySize;
        task->entriesFrom = HeaderSize;
        task->thread = std::thread([worker, own, size, step = m_faults.step] { worker->Run(own, size, step); });
        m_crcTask = std::move(task);
        return true;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::StartCrc"), e);
        ::close(own);
        return false;
    }
}

std::uint32_t objIndexFile::CrcOfMappedFile() const
{
    // The first block starts right behind the header, which the map holds too.
    const char* first = m_entries.At(0) - HeaderSize;
    return Crc(0, first, static_cast<std::size_t>(HeaderSize + std::uint64_t{m_entries.Count()} * m_entrySize));
}

void objIndexFile::SettleCrc()
{
    if (!m_crcTask) return;
    // The order check waiting for the same thread keeps its verdict.
    m_entries.SettleOrder();
    if (!m_crcTask->finished.load(std::memory_order_acquire)) Step("crc-wait");
    if (m_crcTask->thread.joinable()) m_crcTask->thread.join();
    if (m_crcTask->ok)
        m_fileCrc = m_crcTask->crc;
    else
        m_fileCrcKnown = false; // the file is read again when a journal needs it
    m_crcTask.reset();
}

void objIndexFile::DropCrc()
{
    if (!m_crcTask) return;
    m_crcTask->stop.store(true, std::memory_order_relaxed);
    if (m_crcTask->thread.joinable()) m_crcTask->thread.join();
    m_crcTask.reset();
    m_fileCrcKnown = false;
}

bool objIndexFile::IsOrdered()
{
    // The comparison takes positions in one array: inside a block the block's,
    // across two blocks a pair of copies.
    const std::size_t size = m_entrySize;
    std::vector<char> pair(2 * size);
    const char* previous = nullptr;
    bool ordered = true;
    const QuickSortCompare compare = m_compareEntries.function;
    void* const owner = m_compareEntries.owner;
    m_entries.ForEachRun(0, m_entries.Count(), [&](const char* bytes, std::uint32_t n) {
        if (!ordered) return;
        auto* run = const_cast<char*>(bytes);
        if (previous) {
            std::memcpy(pair.data(), previous, size);
            std::memcpy(pair.data() + size, bytes, size);
            if (compare(owner, 0, 1, pair.data()) > 0) ordered = false;
        }
        for (std::uint32_t i = 1; i < n && ordered; ++i)
            if (compare(owner, static_cast<std::int32_t>(i - 1), static_cast<std::int32_t>(i), run) > 0)
                ordered = false;
        previous = bytes + std::size_t{n - 1} * size;
    });
    return ordered;
}

bool objIndexFile::Read()
{
    std::lock_guard lock(m_mutex);
    AbandonFold();
    DropCrc();
    Release();
    m_journalOpen = false;
    m_ops.clear();
    m_memoryAhead = false;
    m_fileCrcKnown = false;
    if (m_fileName.isEmpty()) return true; // not bound: nothing to read
    if (m_absent) {
        // A reader bound a missing file as empty; once it is there it is read.
        if (!Present(m_fileName) && !Present(m_fileName + kOld)) {
            m_memoryAhead = true; // a write makes the file whole
            return true;
        }
        m_absent = false;
    }
    // Size and entries come from one opening: the file may be replaced by a
    // rewrite at any moment, and each opening sees one whole version.
    StwFileStream stream;
    // A rewrite in progress holds the file for a moment (its new file, just
    // published) or, in an earlier program version, has it moved aside to "old":
    // both are waited for briefly.
    QElapsedTimer waited;
    waited.start();
    while (!stream.TryOpen(m_fileName, StwOpenMode::Read)) {
        const bool exists = QFileInfo::exists(m_fileName);
        const bool inRewrite = !exists && QFileInfo::exists(m_fileName + kOld);
        if (!exists && !inRewrite) {
            // Never an empty index in place of a missing one.
            const QString text = Vertaal(QStringLiteral("Bestand")) + u' ' + m_fileName + u' ' +
                                 Vertaal(QStringLiteral("is niet aanwezig"));
            DeveloperLogError(text);
            ShowError(text);
            return false;
        }
        if (waited.elapsed() >= kRewriteWaitMs) {
            if (inRewrite) {
                const QString text = RewriteRefusal();
                DeveloperLogError(text);
                ShowError(text);
                return false;
            }
            try {
                stream.Open(m_fileName, StwOpenMode::Read);
                break;
            } catch (const StwError& e) {
                DeveloperLogException(QStringLiteral("objIndexFile::Read"), e);
                Log(e.Message());
                return false;
            } catch (const std::exception& e) {
                DeveloperLogException(QStringLiteral("objIndexFile::Read"), e);
                return false;
            }
        }
        QThread::msleep(2);
    }
    const qint64 size = stream.Size();
    QByteArray fileHeader; // the first bytes of the file
    try {
        // An index is read whole into memory: a file past the bound is refused
        // with its name instead of taking the memory of the run.
        if (size > kMaxIndexBytes)
            throw StwError(QStringLiteral("Bestand ") + m_alias + QStringLiteral(" is te groot (meer dan ") +
                           QString::number(kMaxIndexBytes >> 20) + QStringLiteral(" MB): ") + m_fileName);
        if (size > 0) {
            char header[HeaderSize];
            if (size < HeaderSize || stream.Read(header, HeaderSize) < HeaderSize)
                throw StwError(QStringLiteral("Kan informatie van bestand ") + m_alias +
                               QStringLiteral(" niet lezen"));
            fileHeader = QByteArray(header, HeaderSize);
            const std::uint64_t count = std::uint64_t(size - HeaderSize) / m_entrySize;
            const std::uint64_t bytes = count * m_entrySize;
            if (!FitsBlock(bytes)) return false;
            // Bytes behind the last whole entry, or a header that is not the
            // zero header WriteFile writes, are not in memory: the next change
            // rewrites the file whole, since a journal names the file as
            // WriteFile would write it.
            const bool asWritten = static_cast<std::uint64_t>(size) == HeaderSize + bytes &&
                                   fileHeader == QByteArray(HeaderSize, '\0');
            if (MapEntries(stream.NativeHandle(), bytes)) {
                // Nothing is copied: the blocks stand in the map until they
                // change. The CRC, needed only when a journal starts, is taken
                // on a thread meanwhile. A map holds the opening's file
                // description, and with it the read lock the opening took,
                // which would keep every rewrite of the file refused as "in
                // use": the lock goes now, as the close would take it.
                UnlockOpening(stream.NativeHandle());
                m_fileSize = HeaderSize + bytes;
                if (!asWritten) {
                    m_memoryAhead = true;
                } else if (Present(JournalPath(m_fileName)) || Present(NextJournalPath(m_fileName)) ||
                           !StartCrc(stream.NativeHandle(), m_fileSize)) {
                    // A journal beside it is replayed below, if it names this
                    // file by its CRC; without a thread likewise: taken here,
                    // over the map as it was read.
                    m_fileCrc = CrcOfMappedFile();
                }
            } else {
                // Every block is made first, then filled from the file (ReadRuns),
                // which also takes the CRC of the file for the journal that names it.
                std::vector<ReadRun> runs;
                for (std::uint64_t done = 0; done < count;) {
                    const auto n = static_cast<std::uint32_t>(
                        std::min<std::uint64_t>(count - done, m_entries.BlockEntries()));
                    char* at = m_entries.AppendBlock(n);
                    if (!at) {
                        Release();
                        return false;
                    }
                    runs.push_back(ReadRun{at, std::size_t{n} * m_entrySize});
                    done += n;
                }
                if (bytes >= kSplitBytes) AdviseLargePagesOver(runs);
                m_fileCrc = ReadRuns(stream, HeaderSize, runs, Crc(0, header, HeaderSize),
                                     QStringLiteral("Kan bestand  ") + m_alias + QStringLiteral(" niet lezen"));
                m_fileSize = HeaderSize + bytes;
                if (!asWritten) m_memoryAhead = true;
            }
        } else {
            // An empty file (as Create leaves it) has no header yet: likewise.
            m_memoryAhead = true;
            m_fileCrc = Crc(0, nullptr, 0);
            m_fileSize = 0;
        }
    } catch (const StwError& e) {
        // The reason goes to both logs; the caller tells the user which file
        // could not be read.
        DeveloperLogException(QStringLiteral("objIndexFile::Read"), e);
        Log(e.Message());
        Release();
        return false;
    }
    // Which file was read: a rewrite or a fold published while the journals
    // are read puts another one under the name (see below).
    struct stat opened = {};
    const bool knowsOpened = ::fstat(stream.NativeHandle(), &opened) == 0;
    stream.Close();
    // The file as WriteFile writes it is known by size and CRC: a journal may
    // start over it without reading it again.
    m_fileCrcKnown = !m_memoryAhead;
    // A fold stopped between publishing its file and renaming its fresh
    // journal over the first leaves both: the one that names the file counts.
    const QString journal = JournalPath(m_fileName), next = NextJournalPath(m_fileName);
    const bool hadJournal = Present(journal) || Present(next);
    // A journal names the file by its CRC: it is needed now. Nothing has
    // changed the map yet, so it is taken over that when the thread failed.
    if (hadJournal && m_crcTask) {
        SettleCrc();
        if (!m_fileCrcKnown && !m_memoryAhead) {
            m_fileCrc = CrcOfMappedFile();
            m_fileCrcKnown = true;
        }
    }
    std::int64_t replayed = Present(journal) ? ReplayJournal(journal) : -1;
    if (replayed < 0 && Present(next)) replayed = ReplayJournal(next);
    // The file read was replaced meanwhile (by the writer's rewrite or fold,
    // in another process or on a fold's worker): the journals found may name
    // the new file and were dropped, so the index is read again.
    struct stat now = {};
    if (knowsOpened && ::stat(QFile::encodeName(m_fileName).constData(), &now) == 0 &&
        (now.st_ino != opened.st_ino || now.st_dev != opened.st_dev)) {
        static thread_local int rereads = 0;
        if (rereads < kMaxRereads) {
            ++rereads;
            const bool ok = Read();
            --rereads;
            return ok;
        }
    }
    // Every search trusts the order; an index put out of order (by hand, by
    // another program, by a damaged disk) would hide entries from them.
    const auto repairOrder = [this] {
        Sort();
        const QString text = m_alias + QStringLiteral(": volgorde van de index was onjuist en is hersteld");
        DeveloperLogError(text);
        Log(text);
    };
    if (m_crcTask) {
        // The thread that takes the CRC of the mapped file checks the order as
        // it reads: the opening does not read every page of the map for it.
        // The first use of the entries (a search, a read, a change) waits for
        // its verdict, under this lock, and sorts a disordered index first.
        // Without a verdict (the thread stopped or failed) the order is checked
        // over the entries then, which nothing has changed before it.
        m_entries.SetOrderCheck([this, repairOrder] {
            bool ordered = false;
            bool known = false;
            if (m_crcTask) {
                if (!m_crcTask->finished.load(std::memory_order_acquire)) Step("crc-wait");
                if (m_crcTask->thread.joinable()) m_crcTask->thread.join();
                known = m_crcTask->ok && m_crcTask->orderKnown;
                ordered = m_crcTask->ordered;
            }
            if (!known) ordered = IsOrdered();
            if (!ordered) repairOrder();
        });
    } else if (!IsOrdered()) {
        repairOrder();
    }
    // The tree's writer folds what it replayed at once, so that the file alone
    // holds the index again; a reader leaves the journal to the writer.
    if (hadJournal && m_repairsCompanions && m_direct && StoreAccessAllowed()) {
        if (replayed > 0 ? !WriteFile() : !RemoveJournal())
            DeveloperLogError(m_alias + QStringLiteral(": journaal niet in het indexbestand verwerkt"));
    }
    return true;
}

std::int64_t objIndexFile::ReplayJournal(const QString& path)
{
    const auto report = [&](const QString& what, bool fault) {
        const QString text = m_alias + QStringLiteral(": journaal ") + path + u' ' + what;
        if (fault) DeveloperLogError(text);
        Log(text);
    };
    QByteArray journal;
    {
        StwFileStream in;
        QElapsedTimer waited;
        waited.start();
        // A writer holds the journal for the moment of one append.
        while (!in.TryOpen(path, StwOpenMode::Read)) {
            if (!Present(path)) return -1; // folded meanwhile
            if (waited.elapsed() >= kRewriteWaitMs) {
                report(QStringLiteral("kan niet worden gelezen en is niet toegepast"), true);
                return -1;
            }
            QThread::msleep(2);
        }
        try {
            if (in.Size() > kJournalMaxBytes) {
                report(QStringLiteral("is te groot en is genegeerd"), true);
                return -1;
            }
            journal = in.ReadAll();
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("objIndexFile::ReplayJournal"), e);
            report(QStringLiteral("kan niet worden gelezen en is niet toegepast"), true);
            return -1;
        }
    }
    const char* data = journal.constData();
    if (journal.size() < kJournalHeaderSize || std::memcmp(data, kJournalMagic, 8) != 0 ||
        GetLe32(data + 28) != Crc(0, data, 28) || GetLe32(data + 8) != m_entrySize) {
        report(QStringLiteral("is onleesbaar en is genegeerd"), true);
        return -1;
    }
    // Size and CRC of the file as read (Read takes them while it reads).
    if (qFromLittleEndian<std::uint64_t>(data + 16) != m_fileSize || GetLe32(data + 24) != m_fileCrc) {
        // Left by a fold that published its file but was stopped before it
        // removed the journal, or renamed its fresh one over it: the file
        // already holds every change of this one.
        report(QStringLiteral("hoort bij een andere versie van het indexbestand en is genegeerd"), false);
        return -1;
    }
    const std::uint32_t seed = GetLe32(data + 28);
    std::int64_t at = kJournalHeaderSize;
    std::uint32_t applied = 0; // records of whole changes
    std::uint32_t changes = 0;
    bool whole = true;
    // The records of the change being read, applied already; undone when the
    // change turns out not to be whole.
    struct Undo
    {
        JournalKind kind;
        std::uint32_t position;
        std::uint32_t count;
        std::vector<char> removed;
    };
    std::vector<Undo> group;
    std::uint32_t expectFollowing = 0; // while group is not empty
    while (at < journal.size()) {
        const char* record = data + at;
        const std::int64_t left = journal.size() - at;
        if (left < kRecordHeadSize + 4) {
            whole = false;
            break;
        }
        const std::uint32_t kindField = GetLe32(record);
        const std::uint32_t kind = kindField & 0xFFFFu;
        const std::uint32_t following = kindField >> 16;
        const std::uint32_t position = GetLe32(record + 4);
        const std::uint32_t count = GetLe32(record + 8);
        const std::uint32_t sequence = GetLe32(record + 12);
        const std::uint64_t payload =
            kind == static_cast<std::uint32_t>(JournalKind::Insert) ? std::uint64_t{count} * m_entrySize : 0;
        const std::uint64_t length = kRecordHeadSize + payload + 4;
        if (length > static_cast<std::uint64_t>(left) ||
            GetLe32(record + kRecordHeadSize + payload) != Crc(seed, record, kRecordHeadSize + payload) ||
            sequence != applied + group.size() || count == 0 ||
            (!group.empty() && following != expectFollowing)) {
            whole = false;
            break;
        }
        bool fits = false;
        if (kind == static_cast<std::uint32_t>(JournalKind::Insert) && position <= m_entries.Count()) {
            // The entries are stored as their byte image, as in the file.
            fits = m_entries.Insert(position, record + kRecordHeadSize, count);
            if (fits) group.push_back({JournalKind::Insert, position, count, {}});
        } else if (kind == static_cast<std::uint32_t>(JournalKind::Remove) &&
                   std::uint64_t{position} + count <= m_entries.Count()) {
            std::vector<char> removed(std::size_t{count} * m_entrySize);
            m_entries.CopyOut(position, position + count, removed.data());
            fits =
                RemoveRaw(static_cast<std::int32_t>(position), static_cast<std::int32_t>(position + count));
            if (fits) group.push_back({JournalKind::Remove, position, count, std::move(removed)});
        }
        if (!fits) {
            whole = false;
            break;
        }
        at += static_cast<std::int64_t>(length);
        if (following == 0) {
            applied += static_cast<std::uint32_t>(group.size());
            ++changes;
            group.clear();
        } else {
            expectFollowing = following - 1;
        }
    }
    if (!group.empty()) {
        // A change cut off (or damaged) after some of its records: none of it counts.
        whole = false;
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            if (it->kind == JournalKind::Insert)
                RemoveRaw(static_cast<std::int32_t>(it->position),
                          static_cast<std::int32_t>(it->position + it->count));
            else
                RestoreRange(static_cast<std::int32_t>(it->position), it->removed);
        }
    }
    // File and memory differ by what was applied.
    if (applied > 0) m_memoryAhead = true;
    if (whole)
        report(QStringLiteral("toegepast (") + QString::number(changes) + QStringLiteral(" wijzigingen)"),
               false);
    else
        report(QStringLiteral("is afgebroken of beschadigd: ") + QString::number(changes) +
                   QStringLiteral(" wijzigingen toegepast, de rest genegeerd"),
               true);
    return applied;
}

// ---- writing

std::int64_t objIndexFile::Put(StwFileStream& stream, const void* data, std::int64_t count)
{
    const std::int64_t n = m_sharedFaults.TakeWrite(count);
    if (n > 0) stream.Write(data, n);
    return n;
}

bool objIndexFile::WriteFile()
{
    // The whole array goes out: a fold in progress has nothing to add.
    AbandonFold();
    const QString old = m_fileName + kOld;
    SetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_NORMAL);
    // The new index is written whole into a synced temporary file and renamed
    // over the previous one in one step: every reader, at every moment, finds a
    // whole index under the own name, the previous one until the rename.
    std::unique_ptr<StwAtomicFile> file;
    try {
        if (m_sharedFaults.FailsOpen(StwOpenMode::Write))
            throw StwError(QStringLiteral("Kan bestand niet maken ") + m_fileName);
        file = std::make_unique<StwAtomicFile>(m_fileName);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::Write"), e);
        return false;
    }
    TestLog(m_alias + QStringLiteral(": write"));

    bool ok = true;
    std::uint32_t crc = 0; // of the bytes written, taken chunk by chunk
    try {
        const char header[HeaderSize] = {};
        if (Put(file->Stream(), header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Schrijven van recordinformatie niet gelukt voor ") + m_alias);
        crc = Crc(0, header, HeaderSize);
        // Block by block, in order: the file's layout is the entries one after
        // the other, as ever.
        const std::uint64_t bytes = std::uint64_t{m_entries.Count()} * m_entrySize;
        if (bytes < kSplitBytes) {
            m_entries.ForEachRun(0, m_entries.Count(), [&](const char* at, std::uint32_t count) {
                const std::int64_t n = std::int64_t{count} * m_entrySize;
                if (Put(file->Stream(), at, n) < n)
                    throw StwError(QStringLiteral("Schrijven van record niet gelukt voor ") + m_alias);
                crc = Crc(crc, at, static_cast<std::size_t>(n));
            });
        } else {
            // A long index: its CRC is taken on other threads while this one
            // writes, and the disk is set to work on every few megabytes
            // written, so that the sync of the commit waits for the last of
            // them only.
            std::vector<RunsCrc::Run> runs;
            runs.reserve(m_entries.Count() / std::max<std::uint32_t>(1, m_entries.BlockEntries()) + 1);
            m_entries.ForEachRun(0, m_entries.Count(), [&](const char* at, std::uint32_t count) {
                runs.push_back({at, std::size_t{count} * m_entrySize});
            });
            RunsCrc taken(runs);
            const int fd = file->Stream().NativeHandle();
            std::uint64_t written = HeaderSize, started = 0;
            // Short runs (blocks a removal left small where they stand in the
            // map) are gathered into one buffer and written together: one
            // write per run would be a system call for every few kilobytes.
            std::vector<char> gathered;
            const auto put = [&](const char* bytes, std::size_t n) {
                const auto count = static_cast<std::int64_t>(n);
                if (Put(file->Stream(), bytes, count) < count)
                    throw StwError(QStringLiteral("Schrijven van record niet gelukt voor ") + m_alias);
                written += n;
                if (written - started >= kWritebackBytes) {
                    // Only a start: the commit's sync makes it durable.
                    ::sync_file_range(fd, static_cast<off_t>(started), static_cast<off_t>(written - started),
                                      SYNC_FILE_RANGE_WRITE);
                    started = written;
                }
            };
            const auto putGathered = [&] {
                if (gathered.empty()) return;
                put(gathered.data(), gathered.size());
                gathered.clear();
            };
            for (const RunsCrc::Run& run : runs) {
                if (run.n >= kGatherBelowBytes) {
                    putGathered();
                    put(run.bytes, run.n);
                    continue;
                }
                if (gathered.size() + run.n > kGatherBytes) putGathered();
                if (gathered.capacity() == 0) gathered.reserve(kGatherBytes);
                gathered.insert(gathered.end(), run.bytes, run.bytes + run.n);
            }
            putGathered();
            crc = taken.Result(crc);
        }
        file->Commit();
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::Write"), e);
        ok = false;
    }
    file.reset(); // an uncommitted temporary file goes with it
    if (ok) {
        // The file holds the whole array: a journal beside it is folded in (and
        // names an earlier file, so Read would drop it anyway).
        Step("fold-published");
        m_journalOpen = false;
        m_ops.clear();
        m_memoryAhead = false;
        m_absent = false;
        DropCrc();
        m_fileCrc = crc;
        m_fileSize = HeaderSize + std::uint64_t{m_entries.Count()} * m_entrySize;
        m_fileCrcKnown = true;
        if (!RemoveJournal()) {
            const QString text = m_alias + QStringLiteral(": journaal ") + JournalPath(m_fileName) +
                                 QStringLiteral(" kan niet worden verwijderd");
            DeveloperLogError(text);
            Log(text);
        }
        Step("fold-done");
    }

    MarkChanged(true);
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // An "old" companion beside a whole file is stale (left by an earlier
    // program's rewrite); the writer clears it.
    if (QFileInfo::exists(m_fileName) && QFileInfo::exists(old)) {
        SetAttributesKeepingArchive(old, FILE_ATTRIBUTE_NORMAL);
        DeleteFileLogged(old);
    }
    return ok;
}

void objIndexFile::Step(const char* name)
{
    if (m_faults.step) m_faults.step(name);
}

bool objIndexFile::RemoveJournal()
{
    // A fresh journal of a fold that was stopped goes first: alone it could
    // name the file once the first is gone.
    const QString next = NextJournalPath(m_fileName);
    if (Present(next) && !DeleteFileLogged(next)) return false;
    const QString path = JournalPath(m_fileName);
    if (!Present(path)) return true;
    if (!DeleteFileLogged(path)) {
        // Emptied, it is no journal any more (no header): Read drops it.
        StwFileStream stream;
        SetFileAttributesLogged(path, FILE_ATTRIBUTE_NORMAL);
        if (!stream.TryOpen(path, StwOpenMode::Write)) return false;
        try {
            stream.SetSize(0);
            stream.Sync();
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("objIndexFile::RemoveJournal"), e);
            return false;
        }
        return true;
    }
    SyncFolderOf(path);
    return true;
}

bool objIndexFile::FileKnown()
{
    const std::uint64_t size = HeaderSize + std::uint64_t{m_entries.Count()} * m_entrySize;
    SettleCrc();
    if (!m_fileCrcKnown) {
        // Not written by this object since it was read: the file is read again.
        try {
            StwFileStream in(m_fileName, StwOpenMode::Read);
            const QByteArray bytes = in.ReadAll();
            m_fileCrc = Crc(0, bytes.constData(), static_cast<std::size_t>(bytes.size()));
            m_fileSize = static_cast<std::uint64_t>(bytes.size());
            m_fileCrcKnown = true;
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("objIndexFile::FileKnown"), e);
            return false;
        }
    }
    return m_fileSize == size;
}

bool objIndexFile::StartJournal()
{
    const QString path = JournalPath(m_fileName);
    if (m_faults.failJournal) return false;
    // The journal's records apply to the array as it is, and its header names
    // the file on disk: every change of the array that the file does not hold
    // marks memory ahead (no journal then starts), so the file holds the array
    // when its size and CRC are known and its size fits.
    if (!FileKnown()) {
        const QString text =
            m_alias +
            QStringLiteral(": index in het geheugen wijkt af van het bestand; het wordt herschreven");
        DeveloperLogError(text);
        Log(text);
        m_memoryAhead = true;
        return false;
    }
    // Marked before the first record exists: the opening's test for unsaved
    // work reads the archive mark of the member files.
    if (!ArchiveBitOf(m_fileName) &&
        !SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE))
        return false;
    const QByteArray header = JournalHeader(m_fileSize, m_fileCrc);
    Step("journal-create");
    StwFileStream stream;
    if (!stream.TryOpen(path, StwOpenMode::CreateNew)) {
        DeveloperLogError(m_alias + QStringLiteral(": journaal ") + path + QStringLiteral(" niet gemaakt"));
        return false;
    }
    try {
        std::int64_t n = header.size();
        if (m_faults.journalBudget >= 0) {
            n = std::min(n, m_faults.journalBudget);
            m_faults.journalBudget -= n;
        }
        if (n > 0) stream.Write(header.constData(), n);
        if (n < header.size())
            throw StwError(QStringLiteral("Schrijven van journaal niet gelukt voor ") + m_alias);
        stream.Sync();
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::StartJournal"), e);
        stream.Close();
        DeleteFileLogged(path);
        return false;
    }
    stream.Close();
    SyncFolderOf(path);
    Step("journal-created");
    m_journalOpen = true;
    m_journalBytes = kJournalHeaderSize;
    m_journalRecords = 0;
    m_ops.clear();
    return true;
}

QByteArray objIndexFile::JournalHeader(std::uint64_t fileSize, std::uint32_t fileCrc) const
{
    return JournalHeaderBytes(m_entrySize, fileSize, fileCrc);
}

QByteArray objIndexFile::RecordBody(JournalKind kind, std::uint32_t position, std::uint32_t count,
                                    const void* entries, std::uint32_t following) const
{
    // The sequence number is set by AppendRecords.
    return RecordBodyBytes(m_entrySize, static_cast<std::uint32_t>(kind), kind == JournalKind::Insert, position,
                           count, entries, following);
}

bool objIndexFile::AppendJournal(JournalKind kind, std::uint32_t position, std::uint32_t count,
                                 const void* entries)
{
    std::vector<QByteArray> bodies{RecordBody(kind, position, count, entries, 0)};
    return AppendRecords(bodies);
}

bool objIndexFile::AppendRecords(std::vector<QByteArray>& bodies)
{
    const QString path = JournalPath(m_fileName);
    // The header's CRC starts each record's, so no record of another journal fits.
    char header[kJournalHeaderSize];
    std::uint32_t seed = 0;
    std::int64_t total = 0;
    StwFileStream stream;
    try {
        if (!ArchiveBitOf(m_fileName))
            SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
        stream.Open(path, StwOpenMode::Write);
        // Only our own journal, as long as we left it, is appended to.
        if (stream.Size() != m_journalBytes || stream.Read(header, kJournalHeaderSize) < kJournalHeaderSize)
            throw StwError(QStringLiteral("Journaal is gewijzigd: ") + path);
        seed = GetLe32(header + 28);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            QByteArray& record = bodies[i];
            qToLittleEndian<std::uint32_t>(m_journalRecords + static_cast<std::uint32_t>(i),
                                           record.data() + 12);
            PutLe32(record, Crc(seed, record.constData(), static_cast<std::size_t>(record.size())));
            total += record.size();
        }
        stream.Seek(m_journalBytes);
        Step("record-write");
        // Record by record: a change stopped between its records is dropped
        // whole by Read.
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            if (i > 0) Step("group-record-written");
            const QByteArray& record = bodies[i];
            std::int64_t n = record.size();
            if (m_faults.journalBudget >= 0) {
                n = std::min(n, m_faults.journalBudget);
                m_faults.journalBudget -= n;
            }
            if (n > 0) stream.Write(record.constData(), n);
            if (n < record.size())
                throw StwError(QStringLiteral("Schrijven van journaal niet gelukt voor ") + m_alias);
            // The first record marked the journal as changed; the others of
            // this change follow it at once and need not ask again.
            stream.SkipChangeMarks();
        }
        Step("record-written");
        // Within a group of syncs (an edit of several indexes) the group syncs
        // the journal at the edit's end, beside the others.
        JournalSyncGroup* group = JournalSyncGroup::Current();
        const int own = group ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
        if (own >= 0) {
            group->Add(own, [this](bool synced) {
                if (synced) {
                    Step("record-synced");
                    return;
                }
                // The records may stand in the journal or not: memory holds
                // them, and the next change writes the file whole.
                std::lock_guard lock(m_mutex);
                DeveloperLogError(m_alias + QStringLiteral(": journaal niet vastgelegd op schijf; de index wordt "
                                                           "herschreven"));
                m_journalOpen = false;
                m_memoryAhead = true;
            });
        } else {
            SyncAppended(stream);
            Step("record-synced");
        }
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::AppendJournal"), e);
        // What went out of this change is cut away again; either way this
        // journal is not appended to any more.
        if (stream.IsOpen()) {
            try {
                stream.SetSize(m_journalBytes);
                stream.Sync();
            } catch (const StwError& cut) {
                DeveloperLogException(QStringLiteral("objIndexFile::AppendJournal"), cut);
            }
        }
        // Memory holds what file and journal held before this change, which the
        // file alone does not: the next write is a whole one.
        m_journalOpen = false;
        m_memoryAhead = true;
        return false;
    }
    m_journalBytes += total;
    m_journalRecords += static_cast<std::uint32_t>(bodies.size());
    // Kept for a fold, which applies the records to the file on disk.
    for (const QByteArray& record : bodies) {
        const std::uint32_t kindField = GetLe32(record.constData());
        const std::uint32_t count = GetLe32(record.constData() + 8);
        const auto kind = static_cast<JournalKind>(kindField & 0xFFFFu);
        m_ops.push_back(
            {kind, GetLe32(record.constData() + 4), count, kindField >> 16,
             kind == JournalKind::Insert
                 ? record.mid(kRecordHeadSize, static_cast<qsizetype>(std::size_t{count} * m_entrySize))
                 : QByteArray()});
    }
    TestLog(m_alias + QStringLiteral(": journaal"));
    return true;
}

objIndexFile::ChangeWay objIndexFile::PrepareChange()
{
    // A repaired order puts memory ahead of the file: known before the way is.
    m_entries.SettleOrder();
    if (!m_direct) return ChangeWay::Memory;
    if (m_memoryAhead || m_fileName.isEmpty()) return ChangeWay::Rewrite;
    // A fold whose worker is done is published before the change is written.
    if (m_fold && !m_faults.awaitFold && m_fold->done.load() && !SettleFold(false) && !m_journalOpen)
        return ChangeWay::Rewrite;
    if (m_journalOpen) return ChangeWay::Journal;
    // A journal left from before (replayed, stale) goes before a new one starts.
    if (!RemoveJournal()) return ChangeWay::Rewrite;
    return StartJournal() ? ChangeWay::Journal : ChangeWay::Rewrite;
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
    SetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_NORMAL);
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
    SetAttributesKeepingArchive(index.m_fileName, FILE_ATTRIBUTE_NORMAL);
    LetReplacedGo();
    // Open for writing where it can be, so that the worker can give its blocks
    // back a stretch at a time (ReleaseGently).
    const QByteArray old = QFile::encodeName(index.m_fileName);
    replaced = ::open(old.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (replaced < 0) replaced = ::open(old.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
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

bool objIndexFile::HasJournal()
{
    std::lock_guard lock(m_mutex);
    if (m_fileName.isEmpty()) return false;
    const bool next = Present(NextJournalPath(m_fileName));
    // The journal a fold left open holds no change yet: the file alone holds
    // the index.
    if (m_journalOpen && m_journalRecords == 0 && m_ops.empty() && !next && !m_memoryAhead) return false;
    return next || Present(JournalPath(m_fileName));
}

QString objIndexFile::RewriteRefusal() const
{
    return QStringLiteral("Bestand ") + m_alias + QStringLiteral(" wordt herschreven (alleen ") + m_fileName +
           kOld + QStringLiteral(" is aanwezig); probeer het later opnieuw");
}

void objIndexFile::RefuseDuringRewrite() const
{
    const QString text = RewriteRefusal();
    DeveloperLogError(text);
    ShowError(text);
}

bool objIndexFile::Write(bool force)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (!force && !m_direct) {
        // The caller changed the array; the change waits for the flush.
        MarkMemoryChange();
        return true;
    }
    return WriteFile();
}

bool objIndexFile::Flush()
{
    {
        std::lock_guard lock(m_mutex);
        // In memory mode an index that memory holds exactly as its file was
        // read or last written, with no journal, needs no rewrite: the file is
        // left as it is (its size tells that nobody cut or replaced it).
        if (!m_direct && !m_memoryAhead && !m_journalOpen && !m_absent && m_fileCrcKnown &&
            !m_fileName.isEmpty() && StoreAccessAllowed()) {
            const QFileInfo info(m_fileName);
            if (info.isFile() && !info.isSymLink() && static_cast<std::uint64_t>(info.size()) == m_fileSize &&
                m_fileSize == HeaderSize + std::uint64_t{m_entries.Count()} * m_entrySize)
                return true;
        }
    }
    return Write(true);
}

void objIndexFile::Close()
{
    std::lock_guard lock(m_mutex);
    // The journal of direct mode is folded, so the file alone holds the index.
    // When that is refused or fails, the journal stays: it holds the changes
    // and the next Read replays it.
    if (m_journalOpen && !Fold::DropEmptyJournal(*this) && (!StoreAccessAllowed() || !WriteFile()))
        DeveloperLogError(m_alias + QStringLiteral(": journaal bij sluiten niet verwerkt; het blijft staan"));
    AbandonFold();
    DropCrc();
    m_journalOpen = false;
    m_ops.clear();
    m_memoryAhead = false;
    m_fileCrcKnown = false;
    // No stream stays open between operations, so the file and its attributes
    // are left as they are.
    Release();
}

// ---- searching

std::int32_t objIndexFile::GetPosition(const void* key, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.Count() == 0) return -1;
    try {
        std::uint32_t position = 0;
        if (m_entries.Search(key, position, compare.function, compare.owner))
            return static_cast<std::int32_t>(position);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::GetPosition"), e);
    }
    return -1;
}

std::int32_t objIndexFile::GetInsertPosition(const void* key, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.Count() == 0) return 0;
    try {
        std::uint32_t position = 0;
        m_entries.Search(key, position, compare.function, compare.owner);
        return static_cast<std::int32_t>(position);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::GetInsertPosition"), e);
    }
    return 0;
}

namespace {

// True when no thread holds the mutex at this moment, read without taking it
// (the lock word of the C library's mutex); false where that cannot be seen.
bool NoThreadHolds(std::recursive_mutex& mutex)
{
#if defined(__GLIBC__)
    return __atomic_load_n(&mutex.native_handle()->__data.__lock, __ATOMIC_ACQUIRE) == 0;
#else
    (void)mutex;
    return false;
#endif
}

} // namespace

void* objIndexFile::EntryAt(std::uint32_t position)
{
    // Entries read one after the other: taking the lock for each costs two
    // locked instructions, more than the read itself, so the block the thread
    // read last serves without the lock while nothing changed the blocks
    // since and no thread holds the lock (a thread that does may be changing
    // entries in place; the lock then waits for it, as before).
    if (NoThreadHolds(m_mutex))
        if (char* entry = m_entries.AtByCursor(position)) return entry;
    std::lock_guard lock(m_mutex);
    if (position < m_entries.Count()) return m_entries.AtWithCursor(position);
    const QString text = QStringLiteral("Onjuiste indexpositie in []:") + m_alias;
    DeveloperLogError(text);
    throw StwError(text);
}

// ---- editing

std::int32_t objIndexFile::InsertEntry(const void* entry, IndexKeyCompare compare)
{
    MarkMemoryChange();
    return InsertRaw(entry, compare);
}

std::int32_t objIndexFile::InsertRaw(const void* entry, IndexKeyCompare compare)
{
    std::uint32_t position = 0;
    if (m_entries.Count() > 0) m_entries.Search(entry, position, compare.function, compare.owner);
    if (position > m_entries.Count()) throw StwError(QStringLiteral("Onjuiste indexpositie in Add: ") + m_alias);
    std::vector<char> stored(m_entrySize, 0);
    m_copy(stored.data(), entry, true);
    if (!m_entries.Insert(position, stored.data(), 1)) return -1;
    return static_cast<std::int32_t>(position);
}

bool objIndexFile::RemoveEntries(std::int32_t first, std::int32_t end)
{
    MarkMemoryChange();
    return RemoveRaw(first, end);
}

void objIndexFile::MarkMemoryChange()
{
    m_memoryAhead = true;
    // In direct mode the write that follows marks the file; in memory mode the
    // change waits for the flush and must count as one until then, as a
    // journal record counts in direct mode.
    if (!m_direct) MarkChanged(true);
}

bool objIndexFile::RemoveRaw(std::int32_t first, std::int32_t end)
{
    const auto count = static_cast<std::int32_t>(m_entries.Count());
    if (first < 0 || first >= count || end < first || end > count) return false;
    if (end == first) return true;
    m_entries.Remove(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end));
    return true;
}

std::vector<char> objIndexFile::Snapshot() const
{
    return m_entries.Flat();
}

void objIndexFile::ReplaceAll(const std::vector<char>& bytes, std::uint32_t count)
{
    // Only ever called to put back an earlier state: the block is at least that
    // large, or it was released and is made again.
    if (count == 0) {
        Release();
        return;
    }
    if (!m_entries.Assign(bytes.data(), count))
        DeveloperLogError(m_alias + QStringLiteral(": index niet teruggezet (geen geheugen)"));
}

void objIndexFile::ReplaceEntries(const std::vector<char>& bytes, std::uint32_t count)
{
    MarkMemoryChange();
    ReplaceAll(bytes, count);
}

void objIndexFile::AddEntry(const void* entry, std::int32_t& result, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    result = -1;
    if (!StoreAccessAllowed()) return;
    const ChangeWay way = PrepareChange();
    const std::int32_t position = InsertRaw(entry, compare);
    if (position < 0) return;
    const void* stored = m_entries.At(static_cast<std::uint32_t>(position));
    if (way == ChangeWay::Memory) {
        MarkMemoryChange();
    } else if (way == ChangeWay::Journal &&
               AppendJournal(JournalKind::Insert, static_cast<std::uint32_t>(position), 1, stored)) {
        MarkChanged(true);
        FoldWhenDue();
    } else if (!WriteFile()) {
        // The file (with its journal) still holds the index without the entry;
        // so does memory.
        RemoveRaw(position, position + 1);
        return;
    }
    result = position;
}

namespace {

// A large batch appended to a large index: the batch is sorted alone and
// merged with the entries before it, so the index is not sorted again as a
// whole. Only when those are in order already (memory may hold unsorted
// appends); false when they are not and nothing was done.
bool MergeAppended(std::uint32_t sortedBefore, std::uint32_t total, std::uint32_t entrySize, void* entries,
                   IndexEntryCompare entryCompare, IndexEntrySwap swap)
{
    const QuickSortCompare compare = entryCompare.function;
    void* const owner = entryCompare.owner;
    const auto before = static_cast<std::int32_t>(sortedBefore);
    const auto count = static_cast<std::int32_t>(total);
    if (before <= 0 || before >= count) return false;
    for (std::int32_t i = 1; i < before; ++i)
        if (compare(owner, i - 1, i, entries) > 0) return false;
    QuickSort(before, count, compare, owner, swap.function, swap.owner, entries);
    if (compare(owner, before - 1, before, entries) <= 0) return true; // the batch follows the rest
    const std::size_t size = entrySize;
    const auto* bytes = static_cast<const char*>(entries);
    // Not cleared: every byte is written by the merge below.
    const std::size_t mergedBytes = std::size_t(total) * size;
    const auto merged = std::make_unique_for_overwrite<char[]>(mergedBytes);
    char* out = merged.get();
    std::int32_t a = 0;
    std::int32_t b = before;
    // An entry of the batch equal to one before it goes after it.
    while (a < before && b < count) {
        const std::int32_t take = compare(owner, b, a, entries) < 0 ? b++ : a++;
        std::memcpy(out, bytes + std::size_t(take) * size, size);
        out += size;
    }
    if (a < before) std::memcpy(out, bytes + std::size_t(a) * size, std::size_t(before - a) * size);
    if (b < count) std::memcpy(out, bytes + std::size_t(b) * size, std::size_t(count - b) * size);
    std::memcpy(entries, merged.get(), mergedBytes);
    return true;
}

} // namespace

bool objIndexFile::AddAllEntries(const void* entries, std::uint32_t n)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint64_t total = std::uint64_t{m_entries.Count()} + n;
    const std::uint64_t bytes = total * m_entrySize;
    if (total == 0 || !FitsBlock(bytes)) return false;
    const std::uint32_t countBefore = m_entries.Count();
    std::vector<char> before, all;
    try {
        before = Snapshot();
        // Sorted or merged in one array, then put into blocks again; a large
        // one in large pages (few page faults).
        all.reserve(static_cast<std::size_t>(bytes));
        AdviseLargePages(all.data(), all.capacity());
        all.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!before.empty()) std::memcpy(all.data(), before.data(), before.size());
    auto* target = all.data() + before.size();
    const auto* source = static_cast<const char*>(entries);
    for (std::uint32_t i = 0; i < n; ++i)
        m_copy(target + std::size_t{i} * m_entrySize, source + std::size_t{i} * m_entrySize, true);
    // Entries that stand each before the next (bulk fillings in number order)
    // are where any sort puts them: then there is nothing to sort.
    bool inOrder = true;
    for (std::uint32_t i = 1; inOrder && i < total; ++i)
        inOrder = m_compareEntries.function(m_compareEntries.owner, static_cast<std::int32_t>(i - 1),
                                            static_cast<std::int32_t>(i), all.data()) < 0;
    if (!inOrder && !MergeAppended(countBefore, static_cast<std::uint32_t>(total), m_entrySize, all.data(),
                                   m_compareEntries, m_swapEntries))
        QuickSort(0, static_cast<std::int32_t>(total), m_compareEntries.function, m_compareEntries.owner,
                  m_swapEntries.function, m_swapEntries.owner, all.data());
    if (!m_entries.Assign(all.data(), static_cast<std::uint32_t>(total))) return false;
    all = std::vector<char>();
    m_memoryAhead = true;
    if (Write(false)) return true;
    ReplaceAll(before, countBefore);
    return false;
}

bool objIndexFile::Reserve(std::uint32_t more)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    // The blocks are had as the entries come; only the bound is checked here.
    const std::uint64_t bytes = (std::uint64_t{m_entries.Count()} + more) * m_entrySize;
    return FitsBlock(bytes);
}

bool objIndexFile::AppendEntry(const void* entry)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint64_t needed = (std::uint64_t{m_entries.Count()} + 1) * m_entrySize;
    if (!FitsBlock(needed)) return false;
    // The stored image, padding bytes zero as the file holds them; on the stack
    // for the usual small entry, since a bulk fill appends millions.
    alignas(std::max_align_t) char small[kSmallEntry];
    std::vector<char> large;
    char* stored = small;
    if (m_entrySize > kSmallEntry) {
        try {
            large.resize(m_entrySize);
        } catch (const std::bad_alloc&) {
            return false;
        }
        stored = large.data();
    }
    std::memset(stored, 0, m_entrySize);
    m_copy(stored, entry, true);
    if (!m_entries.Insert(m_entries.Count(), stored, 1)) return false;
    MarkMemoryChange();
    return true;
}

bool objIndexFile::SortAndWrite()
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    Sort();
    if (Write(false)) return true;
    // The file holds the index as it was before the appends; so does memory again.
    if (!Read())
        DeveloperLogError(m_alias + QStringLiteral(": index na mislukt schrijven niet teruggelezen"));
    return false;
}

void objIndexFile::AddAtEntry(const void* entry, std::int32_t position)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return;
    if (position < 0 || static_cast<std::uint32_t>(position) >= m_entries.Count()) {
        const QString text = QStringLiteral("Onjuiste indexpositie in Add: ") + m_alias;
        DeveloperLogError(text);
        throw StwError(text);
    }
    m_copy(m_entries.At(static_cast<std::uint32_t>(position)), entry, false);
    MarkMemoryChange();
}

bool objIndexFile::SetCount(std::uint32_t n)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t count = m_entries.Count();
    if (n == count) return true;
    if (n == 0) {
        Release();
        MarkMemoryChange();
        return true;
    }
    const std::uint64_t bytes = std::uint64_t{n} * m_entrySize;
    if (!FitsBlock(bytes)) return false;
    if (n > count) {
        if (!m_entries.AppendZero(n - count)) return false;
    } else {
        m_entries.Remove(n, count);
    }
    MarkMemoryChange();
    return true;
}

bool objIndexFile::Delete(std::int32_t position, bool write)
{
    if (position < 0) return false;
    return Delete(position, position + 1, write);
}

bool objIndexFile::Delete(std::int32_t first, std::int32_t end, bool write)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const auto count = static_cast<std::int32_t>(m_entries.Count());
    if (first < 0 || first >= count || end < first || end > count) return false;
    if (!write) return RemoveEntries(first, end); // the caller writes later
    if (end == first) return true;                // nothing to change or write
    const ChangeWay way = PrepareChange();
    std::vector<char> removed(std::size_t(end - first) * m_entrySize);
    m_entries.CopyOut(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end), removed.data());
    if (!RemoveRaw(first, end)) return false;
    if (way == ChangeWay::Memory) {
        MarkMemoryChange();
        return true;
    }
    if (way == ChangeWay::Journal && AppendJournal(JournalKind::Remove, static_cast<std::uint32_t>(first),
                                                   static_cast<std::uint32_t>(end - first), nullptr)) {
        MarkChanged(true);
        FoldWhenDue();
        return true;
    }
    if (WriteFile()) return true;
    // The file (with its journal) still holds the removed entries; so does
    // memory again.
    RestoreRange(first, removed);
    return false;
}

bool objIndexFile::ChangeEntries(const std::vector<const void*>& remove,
                                 const std::vector<const void*>& insert, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (insert.empty() && std::none_of(remove.begin(), remove.end(),
                                       [&](const void* e) { return GetPosition(e, compare) >= 0; }))
        return true; // nothing to change or write
    const ChangeWay way = PrepareChange();
    const std::size_t size = m_entrySize;
    const auto at = [&](std::uint32_t position) -> const char* { return m_entries.At(position); };

    // The change is written as if each entry went out and then each came in on
    // its own, in the order given: a removal takes the first entry of its key
    // still there, an insert goes before the entries of an equal key. Those
    // steps are the journal's records; memory changes once for all removals
    // and once for all inserts (block by block, or in one pass for many).
    //
    // Removals: the entry each key takes, as a position of the array as it is.
    std::vector<std::uint32_t> gone; // in the order given
    {
        // A taken position points on to the next one that may be free, the
        // paths shortened as they are walked: many removals of one key cost
        // n log n together, not a walk over all those taken before each.
        std::unordered_map<std::uint32_t, std::uint32_t> nextFree;
        const auto firstFree = [&](std::uint32_t position) {
            std::uint32_t free = position;
            for (auto it = nextFree.find(free); it != nextFree.end(); it = nextFree.find(free))
                free = it->second;
            while (position != free) { // every position passed points straight to it
                auto it = nextFree.find(position);
                position = it->second;
                it->second = free;
            }
            return free;
        };
        const std::uint32_t count = m_entries.Count();
        // The first entry of each key, searched in key order: neighbouring
        // searches share their path through the blocks, so a bulk of random
        // keys does not miss the cache at every step.
        constexpr std::uint32_t kAbsent = ~std::uint32_t(0);
        std::vector<std::uint32_t> firstOf(remove.size(), kAbsent);
        if (count > 0) {
            std::vector<std::uint32_t> byKey(remove.size());
            for (std::size_t i = 0; i < byKey.size(); ++i)
                byKey[i] = static_cast<std::uint32_t>(i);
            std::stable_sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
                return compare.function(compare.owner, remove[a], remove[b]) < 0;
            });
            for (const std::uint32_t i : byKey) {
                std::uint32_t first = 0;
                if (m_entries.Search(remove[i], first, compare.function, compare.owner)) firstOf[i] = first;
            }
        }
        for (std::size_t i = 0; i < remove.size(); ++i) {
            const void* e = remove[i];
            if (firstOf[i] == kAbsent) continue;
            // The entries before the first of the key order before it; of those
            // from it on, the first one still there is what a search after the
            // earlier removals finds.
            const std::uint32_t position = firstFree(firstOf[i]);
            if (position >= count || compare.function(compare.owner, e, at(position)) != 0) continue;
            nextFree[position] = position + 1;
            gone.push_back(position);
        }
    }
    // Each removal's position at its turn: its position less the removals
    // before it in the order given that stood in front of it.
    std::vector<std::uint32_t> removedAt(gone.size());
    std::vector<std::uint32_t> sortedGone(gone);
    std::sort(sortedGone.begin(), sortedGone.end());
    {
        std::vector<std::uint32_t> tree(sortedGone.size() + 1, 0); // counts by rank (Fenwick)
        for (std::size_t k = 0; k < gone.size(); ++k) {
            const auto rank = static_cast<std::size_t>(
                std::lower_bound(sortedGone.begin(), sortedGone.end(), gone[k]) - sortedGone.begin());
            std::uint32_t before = 0;
            for (std::size_t i = rank; i > 0; i -= i & (~i + 1))
                before += tree[i];
            for (std::size_t i = rank + 1; i < tree.size(); i += i & (~i + 1))
                ++tree[i];
            removedAt[k] = gone[k] - before;
        }
    }
    std::vector<char> removedBytes; // in the order of sortedGone
    removedBytes.reserve(sortedGone.size() * size);
    for (const std::uint32_t position : sortedGone) {
        const char* entry = at(position);
        removedBytes.insert(removedBytes.end(), entry, entry + size);
    }
    CloseGaps(sortedGone);

    // Inserts: each one's position at its turn, counted over the array after the
    // removals and the inserts before it, and its bytes as stored. An insert
    // stands behind the entries of the array with a smaller key (before) and
    // behind the earlier inserts with a smaller key; of equal keys the later
    // insert stands in front. Counted by key rank, so many inserts (a bulk of
    // one key) cost n log n, not n squared.
    const std::size_t n = insert.size();
    std::vector<std::uint32_t> insertedAt(n);
    std::vector<char> insertedBytes(n * size, 0);
    std::vector<std::uint32_t> before(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        m_copy(insertedBytes.data() + i * size, insert[i], true);
    const auto stored = [&](std::size_t i) { return insertedBytes.data() + i * size; };
    // The inserts by key, equal keys the later turn first: their final order.
    std::vector<std::uint32_t> byKey(n);
    for (std::size_t i = 0; i < n; ++i)
        byKey[i] = static_cast<std::uint32_t>(n - 1 - i);
    std::stable_sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare.function(compare.owner, insert[a], stored(b)) < 0;
    });
    // Where each goes among the entries there, searched in key order (the
    // searches share their path through the blocks).
    if (m_entries.Count() > 0)
        for (const std::uint32_t i : byKey) {
            std::uint32_t first = 0;
            m_entries.Search(insert[i], first, compare.function, compare.owner);
            before[i] = first;
        }
    std::vector<std::uint32_t> rank(n, 0); // 1-based; equal keys share one
    for (std::size_t k = 0, r = 0; k < n; ++k) {
        if (k == 0 || compare.function(compare.owner, insert[byKey[k - 1]], stored(byKey[k])) != 0) ++r;
        rank[byKey[k]] = static_cast<std::uint32_t>(r);
    }
    {
        std::vector<std::uint32_t> tree(n + 1, 0); // inserts so far by rank (Fenwick)
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t smaller = 0;
            for (std::size_t k = rank[i] - 1; k > 0; k -= k & (~k + 1))
                smaller += tree[k];
            for (std::size_t k = rank[i]; k <= n; k += k & (~k + 1))
                ++tree[k];
            insertedAt[i] = before[i] + smaller;
        }
    }
    std::vector<std::uint32_t> finalPositions;
    std::vector<char> finalBytes;
    finalPositions.reserve(n);
    finalBytes.reserve(n * size);
    for (std::size_t k = 0; k < n; ++k) {
        finalPositions.push_back(before[byKey[k]] + static_cast<std::uint32_t>(k));
        const char* b = stored(byKey[k]);
        finalBytes.insert(finalBytes.end(), b, b + size);
    }
    // What undoes the change: the inserts out, the removed entries back.
    const auto undo = [&](bool inserted) {
        if (inserted) CloseGaps(finalPositions);
        if (!OpenGaps(sortedGone, removedBytes.data()))
            DeveloperLogError(m_alias + QStringLiteral(": index na mislukte wijziging niet hersteld"));
    };
    if (!OpenGaps(finalPositions, finalBytes.data())) {
        undo(false);
        return false;
    }
    if (way == ChangeWay::Memory) {
        MarkMemoryChange();
        return true;
    }
    const std::size_t records = gone.size() + insert.size();
    if (way == ChangeWay::Journal && records <= std::size_t{kMaxFollowing} + 1) {
        std::vector<QByteArray> bodies;
        bodies.reserve(records);
        for (std::size_t k = 0; k < gone.size(); ++k)
            bodies.push_back(RecordBody(JournalKind::Remove, removedAt[k], 1, nullptr,
                                        static_cast<std::uint32_t>(records - 1 - bodies.size())));
        for (std::size_t i = 0; i < insert.size(); ++i)
            bodies.push_back(RecordBody(JournalKind::Insert, insertedAt[i], 1,
                                        insertedBytes.data() + i * size,
                                        static_cast<std::uint32_t>(records - 1 - bodies.size())));
        if (AppendRecords(bodies)) {
            MarkChanged(true);
            FoldWhenDue();
            return true;
        }
    }
    if (WriteFile()) return true;
    // The file (with its journal) still holds the index as it was; so does
    // memory again.
    undo(true);
    return false;
}

namespace {
// More gaps than this are closed or opened in one pass over the index.
constexpr std::size_t kManyGaps = 1024;
} // namespace

void objIndexFile::CloseGaps(const std::vector<std::uint32_t>& positions)
{
    if (positions.empty()) return;
    const std::size_t size = m_entrySize;
    if (positions.size() > kManyGaps) {
        try {
            std::vector<char> bytes = Snapshot();
            std::size_t to = positions.front();
            const std::uint32_t count = m_entries.Count();
            for (std::size_t k = 0; k < positions.size(); ++k) {
                const std::size_t from = positions[k] + 1;
                const std::size_t end = k + 1 < positions.size() ? positions[k + 1] : count;
                if (end > from) std::memmove(bytes.data() + to * size, bytes.data() + from * size, (end - from) * size);
                to += end - from;
            }
            if (m_entries.Assign(bytes.data(), count - static_cast<std::uint32_t>(positions.size()))) return;
        } catch (const std::bad_alloc&) {
        }
        // Without the memory for one pass: run by run, as for a few.
    }
    // Runs of neighbouring positions from the last one back, each taken out of
    // its blocks at once.
    for (std::size_t k = positions.size(); k > 0;) {
        std::size_t j = k - 1;
        while (j > 0 && positions[j - 1] + 1 == positions[j])
            --j;
        m_entries.Remove(positions[j], positions[k - 1] + 1);
        k = j;
    }
}

bool objIndexFile::OpenGaps(const std::vector<std::uint32_t>& positions, const char* entries)
{
    if (positions.empty()) return true;
    const std::size_t size = m_entrySize;
    const std::uint32_t count = m_entries.Count();
    const std::uint64_t total = std::uint64_t{count} + positions.size();
    if (!FitsBlock(total * size)) return false;
    if (positions.size() > kManyGaps) {
        try {
            const std::vector<char> old = Snapshot();
            std::vector<char> bytes(static_cast<std::size_t>(total * size));
            std::size_t k = 0, from = 0;
            for (std::size_t i = 0; i < total; ++i) {
                const char* source =
                    k < positions.size() && positions[k] == i ? entries + size * k++ : old.data() + size * from++;
                std::memcpy(bytes.data() + i * size, source, size);
            }
            return m_entries.Assign(bytes.data(), static_cast<std::uint32_t>(total));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // In ascending order each run of neighbouring positions goes in at its
    // place: the entries before it are then those of the longer array.
    for (std::size_t k = 0; k < positions.size();) {
        std::size_t j = k;
        while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
            ++j;
        if (!m_entries.Insert(positions[k], entries + k * size, static_cast<std::uint32_t>(j - k + 1))) {
            CloseGaps(std::vector<std::uint32_t>(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(k)));
            return false;
        }
        k = j + 1;
    }
    return true;
}

bool objIndexFile::RemoveMarkedAndWrite(const std::vector<bool>& gone)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint32_t count = m_entries.Count();
    if (gone.size() != count) return false;
    // The entries that leave, with their places, to put back after a failed write.
    std::vector<std::uint32_t> positions;
    std::vector<char> removed;
    try {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!gone[i]) continue;
            positions.push_back(i);
            const char* entry = m_entries.At(i);
            removed.insert(removed.end(), entry, entry + m_entrySize);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (positions.empty()) return true;
    // The kept entries close up where they stand: a block of its own in place,
    // a block in the map of the file as the runs it keeps, so that neither
    // fresh memory nor copied pages of the map are needed for the removal.
    const bool mapped = m_entries.AdoptedBlocks() > 0;
    if (m_entries.CloseUpMarked(gone) != positions.size()) return false;
    MarkMemoryChange();
    if (Write(false)) {
        // The runs left in the old map are many small blocks: the file just
        // written holds the same entries whole, in pages the write left in
        // memory, and its map takes their place.
        if (mapped && m_direct && m_fileCrcKnown) {
            try {
                StwFileStream stream(m_fileName, StwOpenMode::Read);
                const std::uint64_t bytes = std::uint64_t{m_entries.Count()} * m_entrySize;
                // Only the file as it was written; the map keeps the opening's
                // file description, whose read lock goes as at Read.
                if (static_cast<std::uint64_t>(stream.Size()) == m_fileSize && m_fileSize == HeaderSize + bytes &&
                    MapEntries(stream.NativeHandle(), bytes))
                    UnlockOpening(stream.NativeHandle());
            } catch (const std::exception& e) {
                // The runs stay as they are.
                DeveloperLogException(QStringLiteral("objIndexFile::RemoveMarkedAndWrite"), e);
            }
        }
        return true;
    }
    if (!OpenGaps(positions, removed.data()))
        DeveloperLogError(m_alias + QStringLiteral(": index niet teruggezet (geen geheugen)"));
    return false;
}

bool objIndexFile::TakeOrderedAndWrite(std::shared_ptr<void> keeper, char* entries, std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    return TakeOrdered(std::move(keeper), entries, count) && Write(false);
}

bool objIndexFile::TakeOrdered(std::shared_ptr<void> keeper, char* entries, std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (count == 0) {
        Release();
    } else if (!FitsBlock(std::uint64_t{count} * m_entrySize) || !m_entries.Adopt(std::move(keeper), entries, count)) {
        return false;
    }
    MarkMemoryChange();
    return true;
}

std::int64_t objIndexFile::DeleteMarked(const std::vector<bool>& gone)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return -1;
    if (gone.size() != m_entries.Count()) return -1;
    const auto taken = static_cast<std::int64_t>(std::count(gone.begin(), gone.end(), true));
    if (taken == 0) return 0;
    // Direct mode rewrites the file, and puts the entries back when that fails.
    if (m_direct) return RemoveMarkedAndWrite(gone) ? taken : -1;
    // Memory mode writes at the flush: the blocks close up where they stand,
    // so a block in the map copies only its pages from its first removal on.
    if (m_entries.CloseUpMarked(gone) != taken) return -1;
    MarkMemoryChange();
    return taken;
}

void objIndexFile::RestoreRange(std::int32_t first, const std::vector<char>& bytes)
{
    if (bytes.empty()) return;
    if (!m_entries.Insert(static_cast<std::uint32_t>(first), bytes.data(),
                          static_cast<std::uint32_t>(bytes.size() / m_entrySize)))
        DeveloperLogError(m_alias + QStringLiteral(": index niet teruggezet (geen geheugen)"));
}

void objIndexFile::Sort()
{
    Sort(m_compareEntries);
}

void objIndexFile::Sort(IndexEntryCompare compare)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t count = m_entries.Count();
    if (count < 2) return;
    m_memoryAhead = true;
    // Sorted in one array (not cleared first: the copy fills it whole), then
    // put into blocks again.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[std::size_t{count} * m_entrySize]);
    if (!bytes) {
        DeveloperLogError(m_alias + QStringLiteral(": index niet gesorteerd (geen geheugen)"));
        return;
    }
    m_entries.CopyOut(0, count, bytes.get());
    QuickSort(0, static_cast<std::int32_t>(count), compare.function, compare.owner, m_swapEntries.function,
              m_swapEntries.owner, bytes.get());
    // The blocks of before go first: the sorted array holds every entry, and
    // the new blocks take the memory they leave instead of fresh pages.
    m_entries.Clear();
    if (!m_entries.Assign(bytes.get(), count))
        DeveloperLogError(m_alias + QStringLiteral(": index na sorteren niet teruggezet (geen geheugen)"));
}
