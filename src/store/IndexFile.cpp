#include "store/IndexFile.h"

#include "base/DeveloperLog.h"
#include "base/libMemory.h"
#include "base/Translate.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

using namespace store_support;

namespace {

const QString kOld = QStringLiteral("old");

bool FitsBlock(std::uint64_t bytes)
{
    return bytes <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
}

} // namespace

objIndexFile::objIndexFile(std::uint32_t entrySize, EntryCopy copy, IndexKeyCompare compareKey,
                           IndexEntryCompare compareEntries, IndexEntrySwap swapEntries, bool direct)
    : MemberFile(direct), m_entrySize(entrySize), m_copy(copy), m_compareKey(compareKey),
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
    m_direct = direct;
    return true;
}

std::uint32_t objIndexFile::Count()
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void objIndexFile::SetTestFaults(TestFaults faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
}

// ---- binding and creating

bool objIndexFile::Init(const QString& path, const QString& alias)
{
    std::lock_guard lock(m_mutex);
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
    }
    return ConfirmMemberFile(m_fileName, m_alias);
}

bool objIndexFile::Create(const QString& path)
{
    return CreateEmpty(path);
}

// ---- sizes and reading

std::uint32_t objIndexFile::Size()
{
    std::lock_guard lock(m_mutex);
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName)) return 0;
    try {
        StwFileStream stream(m_fileName, StwOpenMode::Read);
        const qint64 size = stream.Size();
        return static_cast<std::uint32_t>(std::min<qint64>(size, std::numeric_limits<std::uint32_t>::max()));
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::Size"), e);
        throw;
    }
}

void objIndexFile::Release()
{
    if (m_entries) m_entries = MemFree(m_entries);
    m_count = 0;
}

bool objIndexFile::IsOrdered()
{
    for (std::uint32_t i = 1; i < m_count; ++i)
        if (m_compareEntries.function(m_compareEntries.owner, static_cast<std::int32_t>(i - 1),
                                      static_cast<std::int32_t>(i), m_entries) > 0)
            return false;
    return true;
}

bool objIndexFile::Read()
{
    std::lock_guard lock(m_mutex);
    Release();
    if (m_fileName.isEmpty()) return true; // not bound: nothing to read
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
    if (size == 0) return true;
    try {
        char header[HeaderSize];
        if (size < HeaderSize || stream.Read(header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Kan informatie van bestand ") + m_alias +
                           QStringLiteral(" niet lezen"));
        const std::uint64_t count = std::uint64_t(size - HeaderSize) / m_entrySize;
        if (count == 0) return true;
        const std::uint64_t bytes = count * m_entrySize;
        if (FitsBlock(bytes)) m_entries = MemNew(static_cast<std::int32_t>(bytes));
        if (!m_entries) return false;
        // A large index is touched first by the read: on 2 MiB pages that is a
        // few hundred page faults instead of tens of thousands.
        AdviseLargePages(m_entries, static_cast<std::size_t>(bytes));
        m_count = static_cast<std::uint32_t>(count);
        if (stream.Read(m_entries, static_cast<qint64>(bytes)) < static_cast<qint64>(bytes))
            throw StwError(QStringLiteral("Kan bestand  ") + m_alias + QStringLiteral(" niet lezen"));
    } catch (const StwError& e) {
        // The reason goes to both logs; the caller tells the user which file
        // could not be read.
        DeveloperLogException(QStringLiteral("objIndexFile::Read"), e);
        Log(e.Message());
        Release();
        return false;
    }
    // Every search trusts the order; an index put out of order (by hand, by
    // another program, by a damaged disk) would hide entries from them.
    if (!IsOrdered()) {
        Sort();
        const QString text = m_alias + QStringLiteral(": volgorde van de index was onjuist en is hersteld");
        DeveloperLogError(text);
        Log(text);
    }
    return true;
}

// ---- writing

std::int64_t objIndexFile::Put(StwFileStream& stream, const void* data, std::int64_t count)
{
    std::int64_t n = count;
    if (m_faults.writeBudget >= 0) {
        n = std::min(n, m_faults.writeBudget);
        m_faults.writeBudget -= n;
    }
    if (n > 0) stream.Write(data, n);
    return std::max<std::int64_t>(n, 0);
}

bool objIndexFile::WriteFile()
{
    const QString old = m_fileName + kOld;
    SetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_NORMAL);
    // The new index is written whole into a synced temporary file and renamed
    // over the previous one in one step: every reader, at every moment, finds a
    // whole index under the own name, the previous one until the rename.
    std::unique_ptr<StwAtomicFile> file;
    try {
        if (m_faults.failCreate) throw StwError(QStringLiteral("Kan bestand niet maken ") + m_fileName);
        file = std::make_unique<StwAtomicFile>(m_fileName);
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::Write"), e);
        return false;
    }
    TestLog(m_alias + QStringLiteral(": write"));

    bool ok = true;
    try {
        const char header[HeaderSize] = {};
        if (Put(file->Stream(), header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Schrijven van recordinformatie niet gelukt voor ") + m_alias);
        const std::int64_t bytes = std::int64_t{m_count} * m_entrySize;
        if (bytes > 0 && Put(file->Stream(), m_entries, bytes) < bytes)
            throw StwError(QStringLiteral("Schrijven van record niet gelukt voor ") + m_alias);
        file->Commit();
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::Write"), e);
        ok = false;
    }
    file.reset(); // an uncommitted temporary file goes with it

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
    if (!force && !m_direct) return true;
    return WriteFile();
}

bool objIndexFile::Flush()
{
    return Write(true);
}

void objIndexFile::Close()
{
    std::lock_guard lock(m_mutex);
    // No stream stays open between operations, so the file and its attributes
    // are left as they are.
    Release();
}

// ---- searching

std::int32_t objIndexFile::GetPosition(const void* key, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    if (!m_entries || m_count == 0) return -1;
    try {
        std::int32_t position = 0;
        if (BinarySearch(key, position, m_entries, static_cast<std::int32_t>(m_entrySize),
                         static_cast<std::int32_t>(m_count), compare.function, compare.owner))
            return position;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::GetPosition"), e);
    }
    return -1;
}

std::int32_t objIndexFile::GetInsertPosition(const void* key, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    if (!m_entries || m_count == 0) return 0;
    try {
        std::int32_t position = 0;
        BinarySearch(key, position, m_entries, static_cast<std::int32_t>(m_entrySize),
                     static_cast<std::int32_t>(m_count), compare.function, compare.owner);
        return position;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objIndexFile::GetInsertPosition"), e);
    }
    return 0;
}

void* objIndexFile::EntryAt(std::uint32_t position)
{
    std::lock_guard lock(m_mutex);
    if (position < m_count) return static_cast<char*>(m_entries) + std::size_t{position} * m_entrySize;
    const QString text = QStringLiteral("Onjuiste indexpositie in []:") + m_alias;
    DeveloperLogError(text);
    throw StwError(text);
}

// ---- editing

std::int32_t objIndexFile::InsertEntry(const void* entry, IndexKeyCompare compare)
{
    std::int32_t position = 0;
    if (m_entries && m_count > 0)
        BinarySearch(entry, position, m_entries, static_cast<std::int32_t>(m_entrySize),
                     static_cast<std::int32_t>(m_count), compare.function, compare.owner);
    if (!ArrayInsert(m_entries, position, static_cast<std::int32_t>(m_count),
                     static_cast<std::int32_t>(m_entrySize)))
        return -1;
    if (position > static_cast<std::int32_t>(m_count))
        throw StwError(QStringLiteral("Onjuiste indexpositie in Add: ") + m_alias);
    m_copy(static_cast<char*>(m_entries) + std::size_t(position) * m_entrySize, entry, true);
    ++m_count;
    return position;
}

bool objIndexFile::RemoveEntries(std::int32_t first, std::int32_t end)
{
    if (!m_entries || first < 0 || first >= static_cast<std::int32_t>(m_count) || end < first ||
        end > static_cast<std::int32_t>(m_count))
        return false;
    if (end == first) return true;
    if (!MemDelete(m_entries, first * static_cast<std::int32_t>(m_entrySize),
                   end * static_cast<std::int32_t>(m_entrySize),
                   static_cast<std::int32_t>(m_count * m_entrySize)))
        return false;
    m_count -= static_cast<std::uint32_t>(end - first);
    if (m_count == 0 && m_entries) m_entries = MemFree(m_entries);
    return true;
}

std::vector<char> objIndexFile::Snapshot() const
{
    const auto* bytes = static_cast<const char*>(m_entries);
    return m_entries ? std::vector<char>(bytes, bytes + std::size_t{m_count} * m_entrySize)
                     : std::vector<char>();
}

void objIndexFile::ReplaceAll(const std::vector<char>& bytes, std::uint32_t count)
{
    // Only ever called to put back an earlier state: the block is at least that
    // large, or it was released and is made again.
    if (count == 0) {
        Release();
        return;
    }
    if (!MemResize(m_entries, 0, static_cast<std::int32_t>(bytes.size()))) return;
    std::memcpy(m_entries, bytes.data(), bytes.size());
    m_count = count;
}

void objIndexFile::AddEntry(const void* entry, std::int32_t& result, IndexKeyCompare compare)
{
    std::lock_guard lock(m_mutex);
    result = -1;
    if (!StoreAccessAllowed()) return;
    const std::int32_t position = InsertEntry(entry, compare);
    if (position < 0) return;
    if (!Write(false)) {
        // The file still holds the index without the entry; so does memory.
        RemoveEntries(position, position + 1);
        return;
    }
    result = position;
}

bool objIndexFile::AddAllEntries(const void* entries, std::uint32_t n)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint64_t total = std::uint64_t{m_count} + n;
    const std::uint64_t bytes = total * m_entrySize;
    if (total == 0 || !FitsBlock(bytes)) return false;
    const std::vector<char> before = Snapshot();
    const std::uint32_t countBefore = m_count;
    if (!MemResize(m_entries, static_cast<std::int32_t>(std::uint64_t{m_count} * m_entrySize),
                   static_cast<std::int32_t>(bytes)))
        return false;
    auto* target = static_cast<char*>(m_entries) + std::size_t{m_count} * m_entrySize;
    const auto* source = static_cast<const char*>(entries);
    for (std::uint32_t i = 0; i < n; ++i)
        m_copy(target + std::size_t{i} * m_entrySize, source + std::size_t{i} * m_entrySize, true);
    m_count = static_cast<std::uint32_t>(total);
    Sort();
    if (Write(false)) return true;
    ReplaceAll(before, countBefore);
    return false;
}

bool objIndexFile::Reserve(std::uint32_t more)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint64_t bytes = (std::uint64_t{m_count} + more) * m_entrySize;
    if (bytes == 0) return true;
    if (!FitsBlock(bytes)) return false;
    if (m_entries && static_cast<std::uint64_t>(MemCapacity(m_entries)) >= bytes) return true;
    return MemResize(m_entries, static_cast<std::int32_t>(std::uint64_t{m_count} * m_entrySize),
                     static_cast<std::int32_t>(bytes));
}

bool objIndexFile::AppendEntry(const void* entry)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    const std::uint64_t used = std::uint64_t{m_count} * m_entrySize;
    const std::uint64_t needed = used + m_entrySize;
    if (!FitsBlock(needed)) return false;
    if (!m_entries || static_cast<std::uint64_t>(MemCapacity(m_entries)) < needed) {
        const std::uint64_t capacity = m_entries ? static_cast<std::uint64_t>(MemCapacity(m_entries)) : 0;
        std::uint64_t wanted = std::max(needed, capacity + capacity / 2);
        if (!FitsBlock(wanted)) wanted = needed;
        if (!MemResize(m_entries, static_cast<std::int32_t>(used), static_cast<std::int32_t>(wanted)))
            return false;
    }
    m_copy(static_cast<char*>(m_entries) + used, entry, true);
    ++m_count;
    return true;
}

bool objIndexFile::SortAndWrite()
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    Sort();
    if (Write(false)) return true;
    // The file holds the index as it was before the appends; so does memory again.
    if (!Read()) DeveloperLogError(m_alias + QStringLiteral(": index na mislukt schrijven niet teruggelezen"));
    return false;
}

void objIndexFile::AddAtEntry(const void* entry, std::int32_t position)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return;
    if (position < 0 || static_cast<std::uint32_t>(position) >= m_count) {
        const QString text = QStringLiteral("Onjuiste indexpositie in Add: ") + m_alias;
        DeveloperLogError(text);
        throw StwError(text);
    }
    m_copy(static_cast<char*>(m_entries) + std::size_t(position) * m_entrySize, entry, false);
}

bool objIndexFile::SetCount(std::uint32_t n)
{
    std::lock_guard lock(m_mutex);
    if (n == m_count) return true;
    if (n == 0) {
        Release();
        return true;
    }
    const std::uint64_t bytes = std::uint64_t{n} * m_entrySize;
    if (!FitsBlock(bytes)) return false;
    if (!MemResize(m_entries, static_cast<std::int32_t>(std::uint64_t{m_count} * m_entrySize),
                   static_cast<std::int32_t>(bytes)))
        return false;
    if (n > m_count) // a block kept from before may hold stale bytes there
        std::memset(static_cast<char*>(m_entries) + std::size_t{m_count} * m_entrySize, 0,
                    std::size_t(n - m_count) * m_entrySize);
    m_count = n;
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
    if (!m_entries || first < 0 || first >= static_cast<std::int32_t>(m_count) || end < first ||
        end > static_cast<std::int32_t>(m_count))
        return false;
    const auto* from = static_cast<const char*>(m_entries) + std::size_t(first) * m_entrySize;
    const std::vector<char> removed =
        write ? std::vector<char>(from, from + std::size_t(end - first) * m_entrySize) : std::vector<char>();
    if (!RemoveEntries(first, end)) return false;
    if (!write || Write(false)) return true;
    // The file still holds the removed entries; so does memory again.
    RestoreRange(first, removed);
    return false;
}

void objIndexFile::RestoreRange(std::int32_t first, const std::vector<char>& bytes)
{
    if (bytes.empty()) return;
    const std::size_t used = std::size_t{m_count} * m_entrySize;
    if (!MemResize(m_entries, static_cast<std::int32_t>(used),
                   static_cast<std::int32_t>(used + bytes.size())))
        return;
    auto* at = static_cast<char*>(m_entries) + std::size_t(first) * m_entrySize;
    std::memmove(at + bytes.size(), at, used - std::size_t(first) * m_entrySize);
    std::memcpy(at, bytes.data(), bytes.size());
    m_count += static_cast<std::uint32_t>(bytes.size() / m_entrySize);
}

void objIndexFile::Sort()
{
    Sort(m_compareEntries);
}

void objIndexFile::Sort(IndexEntryCompare compare)
{
    std::lock_guard lock(m_mutex);
    if (m_count < 2) return;
    QuickSort(0, static_cast<std::int32_t>(m_count), compare.function, compare.owner, m_swapEntries.function,
              m_swapEntries.owner, m_entries);
}
