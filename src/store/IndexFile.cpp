#include "store/IndexFile.h"
#include "store/IndexFileSupport.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "base/libMemory.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStatus.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/MapAdvice.h"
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

#include <zlib.h>

using namespace StoreSupport;
using namespace IndexFileSupport;

namespace {

const QString kOld = QStringLiteral("old");

// The largest index file read into memory (512 MiB: far above any tree's).
constexpr qint64 kMaxIndexBytes = qint64(512) << 20;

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

// How often a reader reads an index again whose file was replaced while it read.
constexpr int kMaxRereads = 20;
// A whole rewrite of a long index sets the disk to work on every so many bytes.
constexpr std::uint64_t kWritebackBytes = std::uint64_t{8} << 20;
// A rewrite writes runs of entries shorter than this gathered, up to
// kGatherBytes at a time.
constexpr std::size_t kGatherBelowBytes = 32 << 10;
constexpr std::size_t kGatherBytes = 256 << 10;

} // namespace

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

void objIndexFile::ZetTestFaults(MemberFaults shared, TestFaults own)
{
    std::lock_guard lock(m_mutex);
    m_sharedFaults = std::move(shared);
    if (own.blockEntries != m_faults.blockEntries && !m_entries.ZetBlockEntries(own.blockEntries)) own.blockEntries = m_faults.blockEntries;
    m_faults = std::move(own);
}

void objIndexFile::ZetTestFaults(MemberFaults shared)
{
    ZetTestFaults(std::move(shared), TestFaults());
}

// ---- binding and creating

bool objIndexFile::Init(const QString& path, const QString& alias)
{
    std::lock_guard lock(m_mutex);
    AbandonFold();
    DropCrc();
    ForgetSum();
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
    ForgetSum();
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

bool objIndexFile::Read()
{
    std::lock_guard lock(m_mutex);
    AbandonFold();
    DropCrc();
    ForgetSum();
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
    if (!OpenForReading(stream) || !ReadEntriesOf(stream)) return false;
    // Which file was read: a rewrite or a fold published while the journals
    // are read puts another one under the name (see below).
    const StwFileStatus opened = FileStatusOf(stream.NativeHandle());
    stream.Close();
    // The file as WriteFile writes it is known by size and CRC: a journal may
    // start over it without reading it again.
    m_fileCrcKnown = !m_memoryAhead;
    const bool hadJournal = Present(JournalPath(m_fileName)) || Present(NextJournalPath(m_fileName));
    const std::int64_t replayed = ReplayJournalsFound(hadJournal);
    // The sum the CRC's thread takes is that of the file, without the records.
    if (replayed > 0) {
        m_sumOfRead = false;
        m_fileSumKnown = false;
    }
    // The file read was replaced meanwhile (by the writer's rewrite or fold,
    // in another process or on a fold's worker): the journals found may name
    // the new file and were dropped, so the index is read again.
    const StwFileStatus now = opened.Exists() ? FileStatusFollow(m_fileName) : StwFileStatus();
    if (now.Exists() && (now.inode != opened.inode || now.device != opened.device)) {
        static thread_local int rereads = 0;
        if (rereads < kMaxRereads) {
            ++rereads;
            const bool ok = Read();
            --rereads;
            return ok;
        }
    }
    CheckOrderBeforeFirstUse();
    // The tree's writer folds what it replayed at once, so that the file alone
    // holds the index again; a reader leaves the journal to the writer.
    if (hadJournal && m_repairsCompanions && m_direct && StoreAccessAllowed()) {
        if (replayed > 0 ? !WriteFile() : !RemoveJournal())
            DeveloperLogError(m_alias + QStringLiteral(": journaal niet in het indexbestand verwerkt"));
    }
    return true;
}

bool objIndexFile::OpenForReading(StwFileStream& stream)
{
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
                return true;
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
    return true;
}

bool objIndexFile::ReadEntriesOf(StwFileStream& stream)
{
    const qint64 size = stream.Size();
    try {
        // An index is read whole into memory: a file past the bound is refused
        // with its name instead of taking the memory of the run.
        if (size > kMaxIndexBytes)
            throw StwError(QStringLiteral("Bestand ") + m_alias + QStringLiteral(" is te groot (meer dan ") +
                           QString::number(kMaxIndexBytes >> 20) + QStringLiteral(" MB): ") + m_fileName);
        if (size == 0) {
            // An empty file (as Create leaves it) has no header yet: likewise.
            m_memoryAhead = true;
            m_fileCrc = Crc(0, nullptr, 0);
            m_fileSize = 0;
            return true;
        }
        char header[HeaderSize];
        if (size < HeaderSize || stream.Read(header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Kan informatie van bestand ") + m_alias + QStringLiteral(" niet lezen"));
        const QByteArray fileHeader(header, HeaderSize);
        const std::uint64_t count = std::uint64_t(size - HeaderSize) / m_entrySize;
        const std::uint64_t bytes = count * m_entrySize;
        if (!FitsBlock(bytes)) return false;
        // Bytes behind the last whole entry, or a header that is not the
        // zero header WriteFile writes, are not in memory: the next change
        // rewrites the file whole, since a journal names the file as
        // WriteFile would write it.
        const bool asWritten =
            static_cast<std::uint64_t>(size) == HeaderSize + bytes && fileHeader == QByteArray(HeaderSize, '\0');
        if (MapEntries(stream.NativeHandle(), bytes)) {
            // Nothing is copied: the blocks stand in the map until they
            // change. A map holds the opening's file description, and with it
            // the read lock the opening took, which would keep every rewrite
            // of the file refused as "in use": the lock goes now, as the close
            // would take it.
            StwLock::Unlock(stream.NativeHandle());
            m_fileSize = HeaderSize + bytes;
            if (asWritten) TakeCrcOfMappedFile(stream.NativeHandle());
        } else if (!ReadIntoBlocks(stream, count, header)) {
            return false;
        }
        if (!asWritten) m_memoryAhead = true;
    } catch (const StwError& e) {
        // The reason goes to both logs; the caller tells the user which file
        // could not be read.
        DeveloperLogException(QStringLiteral("objIndexFile::Read"), e);
        Log(e.Message());
        Release();
        return false;
    }
    return true;
}

void objIndexFile::TakeCrcOfMappedFile(int descriptor)
{
    // The CRC, needed only when a journal starts, is taken on a thread
    // meanwhile. A journal beside the file is replayed by Read, if it names
    // this file by its CRC; without a thread likewise: taken here, over the
    // map as it was read.
    if (Present(JournalPath(m_fileName)) || Present(NextJournalPath(m_fileName)) ||
        !StartCrc(descriptor, m_fileSize))
        m_fileCrc = CrcOfMappedFile();
}

bool objIndexFile::ReadIntoBlocks(StwFileStream& stream, std::uint64_t count, const char* header)
{
    // Every block is made first, then filled from the file (ReadRuns), which
    // also takes the CRC of the file for the journal that names it.
    std::vector<ReadRun> runs;
    for (std::uint64_t done = 0; done < count;) {
        const auto n =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(count - done, m_entries.BlockEntries()));
        char* at = m_entries.AppendBlock(n);
        if (!at) {
            Release();
            return false;
        }
        runs.push_back(ReadRun{at, std::size_t{n} * m_entrySize});
        done += n;
    }
    const std::uint64_t bytes = count * m_entrySize;
    if (bytes >= kSplitBytes) AdviseLargePagesOver(runs);
    m_fileCrc = ReadRuns(stream, HeaderSize, runs, Crc(0, header, HeaderSize),
                         QStringLiteral("Kan bestand  ") + m_alias + QStringLiteral(" niet lezen"));
    m_fileSize = HeaderSize + bytes;
    return true;
}

std::int64_t objIndexFile::ReplayJournalsFound(bool hadJournal)
{
    // A journal names the file by its CRC: it is needed now. Nothing has
    // changed the map yet, so it is taken over that when the thread failed.
    if (hadJournal && m_crcTask) {
        SettleCrc();
        if (!m_fileCrcKnown && !m_memoryAhead) {
            m_fileCrc = CrcOfMappedFile();
            m_fileCrcKnown = true;
        }
    }
    // A fold stopped between publishing its file and renaming its fresh
    // journal over the first leaves both: the one that names the file counts.
    const QString journal = JournalPath(m_fileName), next = NextJournalPath(m_fileName);
    std::int64_t replayed = Present(journal) ? ReplayJournal(journal) : -1;
    if (replayed < 0 && Present(next)) replayed = ReplayJournal(next);
    return replayed;
}

void objIndexFile::SortAgain()
{
    Sort();
    const QString text = m_alias + QStringLiteral(": volgorde van de index was onjuist en is hersteld");
    DeveloperLogError(text);
    Log(text);
}

void objIndexFile::CheckOrderBeforeFirstUse()
{
    // Every search trusts the order; an index put out of order (by hand, by
    // another program, by a damaged disk) would hide entries from them.
    if (!m_crcTask) {
        if (!IsOrdered()) SortAgain();
        return;
    }
    // The thread that takes the CRC of the mapped file checks the order
    // first, reading the file: the opening does not read every page of the
    // map for it. The first use of the entries (a search, a read, a change)
    // waits for that verdict, not for the CRC, under this lock, and sorts a
    // disordered index first. Without a verdict (the thread stopped or
    // failed) the order is checked over the entries then, which nothing has
    // changed before it.
    m_entries.ZetOrderCheck([this] {
        bool ordered = false;
        bool known = false;
        if (m_crcTask) {
            m_crcTask->AwaitOrder([this] { Step("order-wait"); });
            known = m_crcTask->orderKnown;
            ordered = m_crcTask->ordered;
            // Nothing has changed the entries before this first use: the
            // last entries the thread gathered from the file are those of
            // the blocks.
            if (known && ordered && m_crcTask->lastsWhole) m_entries.TakeLasts(std::move(m_crcTask->lasts));
        }
        if (!known) ordered = IsOrdered();
        if (!ordered) SortAgain();
    });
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
    ZetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_NORMAL);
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
                    StartWriteBack(fd, started, written - started);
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
        ZetAttributesKeepingArchive(old, FILE_ATTRIBUTE_NORMAL);
        DeleteFileLogged(old);
    }
    return ok;
}

void objIndexFile::Step(const char* name)
{
    if (m_faults.step) m_faults.step(name);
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
    ForgetSum();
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
    // entries in place; the lock then waits for it, as every other read does).
    if (NoThreadHolds(m_mutex))
        if (char* entry = m_entries.AtByCursor(position)) return entry;
    std::lock_guard lock(m_mutex);
    if (position < m_entries.Count()) return m_entries.AtWithCursor(position);
    const QString text = QStringLiteral("Onjuiste indexpositie in []:") + m_alias;
    DeveloperLogError(text);
    throw StwError(text);
}
