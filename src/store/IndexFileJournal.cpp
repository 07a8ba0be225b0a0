#include "store/IndexFile.h"
#include "store/IndexFileSupport.h"

#include "base/DeveloperLog.h"
#include "base/Translate.h"
#include "base/libMemory.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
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
            stream.ZetSize(0);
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
        const int own = group ? OpenFileNoFollow(path, false).Release() : -1;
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
                stream.ZetSize(m_journalBytes);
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
