#include "store/IndexFile.h"
#include "store/IndexFileSupport.h"

#include "base/DeveloperLog.h"
#include "platform/Descriptor.h"
#include "platform/DescriptorCalls.h"
#include "platform/FileStatus.h"
#include "platform/FolderDescriptors.h"
#include "platform/MapAdvice.h"
#include "platform/MemoryPages.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>


using namespace IndexFileSupport;

namespace {

// An index of fewer bytes is read into memory rather than mapped: a block or
// two is read at once, and a copy of its own keeps what was read also when
// another program cuts the file in place behind the open tree.
constexpr std::uint64_t kMapBytes = std::uint64_t{2} * IndexBlocks::kBlockBytes;

} // namespace

// The order first, then the CRC: the first use of the entries waits for the
// order's verdict, while only a journal needs the CRC (and a journal starts
// at an edit, well after the opening). Both read the file the same way, from
// front to back through the buffer; the second time its pages are in the
// system's cache.
void objIndexFile::CrcTask::Run(StwFd descriptor, std::uint64_t size, const std::function<void(const char*)>& step)
{
    constexpr std::size_t kPart = std::size_t{1} << 20;
    // Room for the start of an entry that the part before ended in, which
    // moves to the front of the buffer, and the part read behind it.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPart + entrySize]);
    if (buffer) {
        AdviseSequentialRead(descriptor.Get(), size);
        CheckOrder(descriptor.Get(), size, buffer.get(), kPart);
    }
    orderGiven.store(true, std::memory_order_release);
    orderGiven.notify_all();
    if (step) step("order-taken");

    if (step) step("crc-taking");
    std::uint32_t c = Crc(0, nullptr, 0);
    std::uint64_t done = 0;
    // The sum's part of an entry that the part before ended in.
    std::vector<char> carry;
    std::size_t carried = 0;
    bool summing = entrySum != nullptr && entrySize > 0;
    if (summing) {
        try {
            carry.resize(entrySize);
        } catch (const std::bad_alloc&) {
            summing = false;
        }
    }
    while (buffer && done < size && !stop.load(std::memory_order_relaxed)) {
        const auto want = static_cast<qint64>(std::min<std::uint64_t>(kPart, size - done));
        const qint64 n = ReadAtOffset(descriptor.Get(), buffer.get(), want, static_cast<qint64>(done));
        if (n <= 0) break;
        c = Crc(c, buffer.get(), static_cast<std::size_t>(n));
        if (summing) {
            const char* at = buffer.get();
            std::size_t have = static_cast<std::size_t>(n);
            if (done < entriesFrom) {
                const auto passed = static_cast<std::size_t>(std::min<std::uint64_t>(entriesFrom - done, have));
                at += passed;
                have -= passed;
            }
            if (carried > 0 && have > 0) {
                const std::size_t take = std::min(std::size_t{entrySize} - carried, have);
                std::memcpy(carry.data() + carried, at, take);
                carried += take;
                at += take;
                have -= take;
                if (carried == entrySize) {
                    entrySum(carry.data(), 1, sum);
                    carried = 0;
                }
            }
            const std::size_t whole = have / entrySize;
            if (whole > 0) entrySum(at, static_cast<std::uint32_t>(whole), sum);
            carried += have - whole * entrySize;
            std::memcpy(carry.data(), at + whole * entrySize, have - whole * entrySize);
        }
        done += static_cast<std::uint64_t>(n);
        if (step && done < size) step("crc-part");
    }
    descriptor.Reset();
    ok = done == size;
    sumWhole = summing && ok && carried == 0;
    crc = c;
    finished.store(true, std::memory_order_release);
    if (step) step("crc-taken");
}

void objIndexFile::CrcTask::CheckOrder(int descriptor, std::uint64_t size, char* buffer, std::size_t part)
{
    const std::size_t entry = entrySize;
    ordered = true;
    orderKnown = false;
    lastsWhole = false;
    if (compare == nullptr || entry == 0) return;
    std::vector<char> pair;
    try {
        pair.resize(2 * entry);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::uint64_t done = 0;
    std::size_t carried = 0;          // bytes of an entry begun in the part before
    std::uint64_t skip = entriesFrom; // header bytes still to pass
    bool previous = false;            // the last entry of the parts before stands in pair
    // The entries of the file, and how many of them passed the check.
    const std::uint64_t total = size > entriesFrom ? (size - entriesFrom) / entry : 0;
    std::uint64_t seen = 0;
    bool gathering = blockEntries > 0 && total > 0;
    if (gathering) {
        try {
            lasts.reserve(static_cast<std::size_t>((total + blockEntries - 1) / blockEntries) * entry);
        } catch (const std::bad_alloc&) {
            gathering = false;
        }
    }
    // A pair out of order ends the pass: the verdict is known.
    while (ordered && done < size && !stop.load(std::memory_order_relaxed)) {
        const auto want = static_cast<qint64>(std::min<std::uint64_t>(part, size - done));
        char* const into = buffer + carried;
        const qint64 n = ReadAtOffset(descriptor, into, want, static_cast<qint64>(done));
        if (n <= 0) break;
        done += static_cast<std::uint64_t>(n);
        // Whole entries from the front of the buffer (the header passed).
        char* at = buffer;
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
                if (compare(owner, static_cast<std::int32_t>(i - 1), static_cast<std::int32_t>(i), at) > 0)
                    ordered = false;
            std::memcpy(pair.data(), at + (whole - 1) * entry, entry);
            previous = true;
            // Each block's last entry among these, and the file's last.
            if (gathering && ordered) {
                for (std::uint64_t last = (seen / blockEntries + 1) * blockEntries - 1; last < seen + whole;
                     last += blockEntries)
                    lasts.insert(lasts.end(), at + (last - seen) * entry, at + (last - seen + 1) * entry);
                if (seen + whole == total && total % blockEntries != 0)
                    lasts.insert(lasts.end(), at + (whole - 1) * entry, at + whole * entry);
            }
            seen += whole;
        }
        carried = have - whole * entry;
        std::memmove(buffer, at + whole * entry, carried);
    }
    orderKnown = !ordered || (done == size && carried == 0);
    lastsWhole = gathering && ordered && orderKnown && seen == total &&
                 lasts.size() == static_cast<std::size_t>((total + blockEntries - 1) / blockEntries) * entry;
}

bool objIndexFile::MapEntries(int descriptor, std::uint64_t bytes)
{
    // The entries stand behind the 20-byte header of a map that starts at a
    // page: entries that need a larger alignment are read into memory.
    if (m_entryAlignment == 0 || HeaderSize % m_entryAlignment != 0 || bytes < kMapBytes) return false;
    const auto length = static_cast<std::size_t>(HeaderSize + bytes);
    // Private and writable: a change in place of an entry copies its page, the
    // file never sees it.
    void* at = MapFileCopyOnWrite(descriptor, length);
    if (!at) return false;
    // Searches read a few pages here and there: a fault of a file that is not
    // in memory reads its one page, not the stretch around it.
    (void)AdviseRandomAccess(at, length);
    // A file cut meanwhile would fault at its missing pages: it is read the
    // ordinary way, which reports it short.
    const StwFileStatus now = FileStatusOf(descriptor);
    if (!now.Exists() || static_cast<std::uint64_t>(now.size) < length) {
        UnmapFileBytes(at, length);
        return false;
    }
    try {
        MappedFiles::Instance().Add(now.device, now.inode);
    } catch (const std::bad_alloc&) {
        UnmapFileBytes(at, length);
        return false;
    }
    std::shared_ptr<void> keeper;
    try {
        keeper.reset(at, [length, device = now.device, inode = now.inode](void* map) {
            UnmapFileBytes(map, length);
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
    StwFd own = DuplicateDescriptor(descriptor);
    if (!own.IsOpen()) return false;
    try {
        auto task = std::make_unique<CrcTask>();
        CrcTask* worker = task.get();
        task->compare = m_compareEntries.function;
        task->owner = m_compareEntries.owner;
        task->entrySize = m_entrySize;
        task->entriesFrom = HeaderSize;
        task->blockEntries = m_entries.BlockEntries();
        task->entrySum = m_entrySum;
        task->thread = std::thread([worker, own = std::move(own), size, step = m_faults.step]() mutable {
            worker->Run(std::move(own), size, step);
        });
        m_crcTask = std::move(task);
        m_sumOfRead = m_entrySum != nullptr;
        return true;
    } catch (const std::exception& e) {
        // A descriptor not handed to the thread closes with own.
        DeveloperLogException(QStringLiteral("objIndexFile::StartCrc"), e);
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
    KeepSum();
    m_crcTask.reset();
}

void objIndexFile::DropCrc()
{
    if (!m_crcTask) return;
    m_crcTask->stop.store(true, std::memory_order_relaxed);
    Step("crc-stop");
    if (m_crcTask->thread.joinable()) m_crcTask->thread.join();
    // A thread that had finished before it was stopped leaves its sum whole.
    KeepSum();
    m_crcTask.reset();
    m_fileCrcKnown = false;
}

void objIndexFile::KeepSum()
{
    if (!m_crcTask || !m_sumOfRead || !m_crcTask->finished.load(std::memory_order_acquire) || !m_crcTask->sumWhole)
        return;
    m_fileSum[0] = m_crcTask->sum[0];
    m_fileSum[1] = m_crcTask->sum[1];
    m_fileSumKnown = true;
}

void objIndexFile::ForgetSum()
{
    m_sumOfRead = false;
    m_fileSumKnown = false;
    ++m_reads;
}

bool objIndexFile::FileSum(std::uint64_t (&sum)[2])
{
    if (!m_sumOfRead) return false;
    if (m_crcTask) SettleCrc();
    if (!m_fileSumKnown) return false;
    sum[0] = m_fileSum[0];
    sum[1] = m_fileSum[1];
    return true;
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
