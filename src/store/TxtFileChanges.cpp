// The changes of a text store: appends in order, waiting for their place or
// with a given id, releases, aliases, new spellings and the switch of the case
// rule.

#include "store/TxtFile.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/Translate.h"
#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "platform/CodePage.h"
#include "platform/Collation.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/OpgeslagenVolgorde.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"
#include "store/TxtFileRecords.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

using namespace StoreSupport;
using namespace TxtFileRecords;

namespace {

// The label of the appends that wait for their place (AppendUnordered).
constexpr const char* kAppendUnordered = "objTxtFile::AppendUnordered";

// Puts new records into the text order of count loaded entries in one pass:
// the new ones, taken in the order of byPlace, each go in front of the loaded
// entry at their place (placeAndOffset gives place and record offset). The
// order has room for them.
template <class PlaceAndOffset>
void MergeTextOrder(std::uint32_t* order, std::uint32_t count, const std::vector<std::uint32_t>& byPlace,
                    PlaceAndOffset placeAndOffset)
{
    std::vector<std::uint32_t> merged;
    merged.reserve(std::size_t{count} + byPlace.size());
    std::size_t next = 0;
    for (std::uint32_t p = 0; p <= count; ++p) {
        for (; next < byPlace.size() && placeAndOffset(byPlace[next]).first == p; ++next)
            merged.push_back(placeAndOffset(byPlace[next]).second);
        if (p < count) merged.push_back(order[p]);
    }
    std::memcpy(order, merged.data(), merged.size() * sizeof(std::uint32_t));
}

} // namespace

// ---- changes

std::uint32_t objTxtFile::NextId() const
{
    // Above every id the store has held, released ones and alias targets
    // included: records elsewhere (the notes tree, links) may still hold a
    // released number, and a new text must not take over another text's sort
    // order. A damaged id above MaxId is not counted, so it cannot make the
    // ids wrap.
    return m_highestId < MaxId ? m_highestId + 1 : 0;
}

void objTxtFile::CountId(std::uint32_t id)
{
    if (id <= MaxId) m_highestId = std::max(m_highestId, id);
}

void objTxtFile::AddAliasRef(std::uint32_t aliasId)
{
    if (aliasId != 0) ++m_aliasRefs[aliasId];
}

void objTxtFile::DropAliasRef(std::uint32_t aliasId)
{
    if (aliasId == 0) return;
    const auto it = m_aliasRefs.find(aliasId);
    if (it == m_aliasRefs.end()) return;
    if (--it->second == 0) m_aliasRefs.erase(it);
}

void objTxtFile::ReserveForAppend(std::uint32_t recordBytes)
{
    const std::uint64_t needed = std::uint64_t{m_bufferSize} + recordBytes;
    bool ok = needed <= kMaxBlock;
    if (ok && (!m_buffer || static_cast<std::uint64_t>(MemCapacity(m_buffer)) < needed)) {
        // Doubled each time, so that a run of appends grows the buffer only a
        // few times; a large buffer grows in place of the old one (its pages
        // remapped, not copied). The room behind the records is not filled:
        // nothing reads past the buffer's size, and untouched room costs no
        // memory.
        const std::uint64_t wanted = std::min<std::uint64_t>(needed * 2, kMaxBlock);
        ok = MemGrow(m_buffer, static_cast<std::int32_t>(m_bufferSize), static_cast<std::int32_t>(wanted));
        // A store of hundreds of megabytes (the notes of a large import) is
        // written in large pages: far fewer page faults as its room fills.
        if (ok) AdviseLargePages(m_buffer, static_cast<std::size_t>(MemCapacity(m_buffer)));
    }
    if (ok && m_count >= m_orderCapacity) {
        const std::uint64_t entries = std::max<std::uint64_t>(100, std::uint64_t{m_orderCapacity} * 2);
        const std::uint64_t bytes = entries * sizeof(std::uint32_t);
        ok = bytes <= kMaxBlock && MemResize(m_idOrder, 0, static_cast<std::int32_t>(bytes)) &&
             MemResize(m_textOrder, 0, static_cast<std::int32_t>(bytes));
        if (ok) m_orderCapacity = static_cast<std::uint32_t>(entries);
    }
    if (!ok) {
        ThrowOutOfMemory();
    }
}

void objTxtFile::ThrowOutOfMemory() const
{
    const QString message = QStringLiteral("Te weinig geheugen ") + m_alias;
    Log(message);
    DeveloperLogError(message);
    throw StwError(Vertaal(QStringLiteral("Te weinig geheugen")));
}

void objTxtFile::ReserveForBulk(std::uint32_t recordBytes, std::uint32_t entries)
{
    const std::uint64_t needed = std::uint64_t{m_bufferSize} + recordBytes;
    const std::uint64_t neededEntries = std::uint64_t{m_count} + entries;
    bool ok = needed <= kMaxBlock;
    // As ReserveForAppend: a large buffer grows in place (its pages remapped,
    // not copied) and the room behind the records is not filled.
    if (ok && (!m_buffer || static_cast<std::uint64_t>(MemCapacity(m_buffer)) < needed))
        ok = MemGrow(m_buffer, static_cast<std::int32_t>(m_bufferSize), static_cast<std::int32_t>(needed));
    if (ok && neededEntries > m_orderCapacity) {
        const std::uint64_t room = std::max<std::uint64_t>(100, neededEntries);
        const std::uint64_t size = room * sizeof(std::uint32_t);
        ok = size <= kMaxBlock && MemResize(m_idOrder, 0, static_cast<std::int32_t>(size)) &&
             MemResize(m_textOrder, 0, static_cast<std::int32_t>(size));
        if (ok) m_orderCapacity = static_cast<std::uint32_t>(room);
    }
    if (!ok) {
        ThrowOutOfMemory();
    }
}

void objTxtFile::AddRecordToMemory(const Header& header, const char* textBytes, std::uint32_t insertAt)
{
    const std::uint32_t offset = m_bufferSize;
    PutHeaderInBuffer(offset, header);
    // The text's characters, then its closing zero character (the caller's
    // bytes need not hold it).
    std::memcpy(m_buffer + offset + HeaderSize, textBytes, header.length - 2);
    m_buffer[offset + HeaderSize + header.length - 2] = 0;
    m_buffer[offset + HeaderSize + header.length - 1] = 0;
    m_bufferSize += HeaderSize + header.length;
    std::memmove(m_textOrder + insertAt + 1, m_textOrder + insertAt,
                 std::size_t{m_count - insertAt} * sizeof(std::uint32_t));
    m_textOrder[insertAt] = offset;
    // Ids are handed out above every live one, so the id order only grows at its
    // end (looked at first: a bulk run appends many); a converted tree may still
    // give them in any order.
    bool found = false;
    const std::uint32_t idAt = m_count == 0 || IdAt(m_idOrder[m_count - 1]) < header.id
                                   ? m_count
                                   : IdPosition(header.id, found);
    std::memmove(m_idOrder + idAt + 1, m_idOrder + idAt, std::size_t{m_count - idAt} * sizeof(std::uint32_t));
    m_idOrder[idAt] = offset;
    ++m_count;
    AddAliasRef(header.aliasId);
    CountId(header.id);
    CountId(header.aliasId);
}

void objTxtFile::RemoveFromOrders(std::int64_t offset)
{
    QString scratch;
    const QString key = ViewAt(offset, scratch).toString();
    bool found = false;
    std::uint32_t at = LowerBound(key, found);
    // Texts that compare equal sit side by side; the record's own entry is the one.
    while (at < m_count && m_textOrder[at] != offset && CompareKeyWith(key, m_textOrder[at]) == 0)
        ++at;
    if (at >= m_count || m_textOrder[at] != offset)
        at = static_cast<std::uint32_t>(std::find(m_textOrder, m_textOrder + m_count, offset) - m_textOrder);
    const std::uint32_t idAt = IdPosition(IdAt(offset), found);
    if (at >= m_count || !found || m_idOrder[idAt] != offset) return;
    std::memmove(m_textOrder + at, m_textOrder + at + 1,
                 std::size_t{m_count - at - 1} * sizeof(std::uint32_t));
    std::memmove(m_idOrder + idAt, m_idOrder + idAt + 1,
                 std::size_t{m_count - idAt - 1} * sizeof(std::uint32_t));
    --m_count;
}

void objTxtFile::SortTextOrder()
{
    m_unordered = 0;
    if (m_count < 2) return;
    // One sort key per text, made once: comparing two keys is a memcmp, where a
    // comparison inside the sort would run the collation on both texts each
    // time. The keys order exactly as the collation does. Texts that compare
    // equal (possible only in a loaded file, or after a switch of the case rule)
    // keep their file order.
    // Many texts (a tree's notes, a GEDCOM import) get their keys made on a
    // few threads at once, each over a run of the text order with keys of its
    // own; the buffer is only read meanwhile (the caller holds the lock).
    const int flags = Flags();
    constexpr std::uint32_t kPerThread = 32768;
    const std::uint32_t threads = std::clamp<std::uint32_t>(
        std::min<std::uint32_t>(std::thread::hardware_concurrency(), 4), 1,
        std::max<std::uint32_t>(m_count / kPerThread, 1));
    const std::uint32_t perRun = (m_count + threads - 1) / threads;
    struct Run
    {
        std::vector<char> keys;
        std::vector<std::size_t> starts;
        std::exception_ptr failure;
    };
    std::vector<Run> runs(threads);
    const auto makeKeys = [&](std::uint32_t run) {
        Run& r = runs[run];
        try {
            const std::uint32_t from = run * perRun;
            const std::uint32_t to = std::min(m_count, from + perRun);
            if (from >= to) {
                r.starts.assign(1, 0);
                return;
            }
            // A key takes about as many bytes as its text has characters, fewer
            // than the text's bytes in the buffer: one block for the run.
            r.keys.reserve(std::max<std::size_t>(std::size_t{to - from} * 24,
                                                 std::size_t{m_bufferSize} / threads + 4096));
            AdviseLargePages(r.keys.data(), r.keys.capacity());
            r.starts.resize(std::size_t{to - from} + 1);
            QString scratch;
            for (std::uint32_t i = from; i < to; ++i) {
                r.starts[i - from] = r.keys.size();
                const QByteArray key = nsStringTool::CompareSortKey(ViewAt(m_textOrder[i], scratch), flags);
                r.keys.insert(r.keys.end(), key.cbegin(), key.cend());
            }
            r.starts[to - from] = r.keys.size();
        } catch (...) {
            r.failure = std::current_exception();
        }
    };
    {
        // A thread that cannot be started leaves its run, and the runs after
        // it, to this one.
        std::vector<std::thread> helpers;
        std::uint32_t started = 1;
        try {
            helpers.reserve(threads - 1);
            for (; started < threads; ++started)
                helpers.emplace_back(makeKeys, started);
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        makeKeys(0);
        for (std::uint32_t run = started; run < threads; ++run)
            makeKeys(run);
        for (std::thread& helper : helpers)
            helper.join();
    }
    for (const Run& r : runs)
        if (r.failure) std::rethrow_exception(r.failure);
    const auto keyOf = [&](std::uint32_t i) {
        const Run& r = runs[i / perRun];
        const std::uint32_t k = i % perRun;
        return std::string_view(r.keys.data() + r.starts[k], r.starts[k + 1] - r.starts[k]);
    };
    std::vector<std::uint32_t> positions(m_count);
    std::iota(positions.begin(), positions.end(), 0u);
    std::sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = keyOf(a).compare(keyOf(b));
        return c != 0 ? c < 0 : m_textOrder[a] < m_textOrder[b];
    });
    std::vector<std::uint32_t> sorted(m_count);
    for (std::uint32_t i = 0; i < m_count; ++i)
        sorted[i] = m_textOrder[positions[i]];
    std::memcpy(m_textOrder, sorted.data(), std::size_t{m_count} * sizeof(std::uint32_t));
}

bool objTxtFile::AppendToFile(const char* data, std::int64_t count, const char* label)
{
    try {
        // A start of a record that ran past the end is no record now, so the scan
        // steps over it byte by byte; with its magic number made unreadable it
        // stays that way however far the file grows. Nothing else is cut or
        // changed: the bytes overwritten hold no zero and no magic number, so
        // every other start reads as it did.
        static const char kNoMagic[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
        while (!m_danglingStarts.empty()) {
            const std::uint32_t start = m_danglingStarts.back();
            m_stream.Seek(start);
            Put(kNoMagic, 4);
            std::memcpy(m_buffer + start, kNoMagic, 4);
            m_danglingStarts.pop_back();
        }
        m_stream.Seek(m_bufferSize);
        Put(data, count);
    } catch (const StwError& e) {
        DeveloperLogException(QString::fromLatin1(label), e);
        // Whatever part of the records reached the file is cut away again, so the
        // file keeps matching the store; when even that fails, the store takes no
        // further changes until it is loaded again.
        try {
            m_stream.CutTo(m_bufferSize);
        } catch (const StwError& cut) {
            DeveloperLogException(QString::fromLatin1(label), cut);
            m_refused = true;
        }
        ReportWriteFailure();
        return false;
    }
    return true;
}

void objTxtFile::ReportWriteFailure()
{
    const QString message = QStringLiteral("Kan recordinformatie niet schrijven naar ") + m_alias;
    Log(message);
    ShowError(message);
    // A failure was shown by the opening step, and the next read opens again.
    static_cast<void>(Open(StwOpenMode::Read));
}

std::uint32_t objTxtFile::AppendRecord(const Header& header, const QByteArray& text, const char* label)
{
    ReserveForAppend(HeaderSize + header.length);
    if (!Open(StwOpenMode::Write)) return 0;
    ++m_writeCount;
    QByteArray record(static_cast<qsizetype>(HeaderSize + header.length), '\0');
    EncodeHeader(header, record.data());
    std::memcpy(record.data() + HeaderSize, text.constData(), header.length);
    return AppendToFile(record.constData(), record.size(), label) ? 1 : 0;
}

std::uint32_t objTxtFile::FindOrAppendText(QStringView text, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return 0;
    OrderWaiting();
    if (text.isEmpty()) return 0;
    bool found = false;
    const std::uint32_t insertAt = LowerBound(text, found);
    if (found) return IdAt(m_textOrder[insertAt]);
    if (!ChangesAllowed()) return 0;
    return AppendNewText(text, markDirty, insertAt, "objTxtFile::indexCreate");
}

std::uint32_t objTxtFile::AppendNewText(QStringView text, bool markDirty, std::uint32_t insertAt,
                                        const char* label)
{
    const std::uint32_t id = NextId();
    if (id == 0) {
        const QString message = m_alias + QStringLiteral(": alle tekstnummers zijn vergeven, tekst niet opgeslagen");
        DeveloperLogError(message);
        Log(message);
        ShowError(message);
        return 0;
    }
    const std::uint64_t length = (std::uint64_t(text.size()) + 1) * 2;
    if (length > kMaxBlock) return 0;

    const Header header{MagicAt(m_bufferSize), id, 0, static_cast<std::uint32_t>(length)};
    if (nsStirwen::TestMode.load()) TestLog(m_alias + QStringLiteral(": write ") + text.toString());
    // In memory mode a text that waits for its place reaches the image with the
    // other waiting ones (OrderWaiting): until then a run holds it once, and
    // its characters go straight into the buffer.
    if (!m_direct && label == kAppendUnordered) {
        ReserveForAppend(HeaderSize + header.length);
        ++m_writeCount;
        MarkChanged(markDirty);
        AddRecordToMemory(header, reinterpret_cast<const char*>(text.utf16()), insertAt);
        return id;
    }
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    std::memcpy(bytes.data(), text.utf16(), static_cast<std::size_t>(text.size()) * 2);
    if (!AppendRecord(header, bytes, label)) return 0;
    MarkChanged(markDirty);
    AddRecordToMemory(header, bytes.constData(), insertAt);
    // The record is in the file and in the store; only the reopening failed.
    if (!Open(StwOpenMode::Read)) return 0;
    return id;
}

std::uint32_t objTxtFile::AppendUnorderedText(QStringView text, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || text.isEmpty() || !ChangesAllowed()) return 0;
    // At the end of the text order, behind the ordered texts, until OrderWaiting.
    // A record that reached memory waits, also when only the reopening failed.
    const std::uint32_t before = m_count;
    const std::uint32_t id = AppendNewText(text, markDirty, m_count, kAppendUnordered);
    m_unordered += m_count - before;
    return id;
}

void objTxtFile::OrderWaiting()
{
    if (m_unordered == 0) return;
    if (!m_direct) {
        // Memory mode: the waiting records, the last ones of the buffer from the
        // first waiting one on, reach the image in one write. When they cannot,
        // they are taken back out of the store, whose ids stay used, and the
        // store takes no further changes until it is loaded again: ids of them
        // may have been handed out.
        const std::uint32_t first = m_textOrder[m_count - m_unordered];
        const std::uint32_t end = m_bufferSize;
        bool written = false;
        if (Open(StwOpenMode::Write)) {
            m_bufferSize = first;
            written = AppendToFile(m_buffer + first, std::int64_t{end} - first, kAppendUnordered);
            m_bufferSize = end;
        }
        if (!written) {
            for (std::uint32_t i = m_count - m_unordered; i < m_count; ++i)
                DropAliasRef(AliasIdAt(m_textOrder[i]));
            m_count -= m_unordered;
            m_unordered = 0;
            m_bufferSize = first;
            m_refused = true;
            return;
        }
        static_cast<void>(Open(StwOpenMode::Read));
    }
    // One sort over the keys of all texts; every waiting text differs from
    // every other text under the store's comparison (the caller's table saw
    // to that), so the order is the one insertions one by one would make.
    SortTextOrder();
}

void objTxtFile::OrderTexts()
{
    std::lock_guard lock(m_mutex);
    OrderWaiting();
}

std::vector<std::uint32_t> objTxtFile::FindOrAppendTexts(const std::vector<QString>& texts, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> ids(texts.size(), 0);
    if (!StoreAccessAllowed()) return ids;
    OrderWaiting();

    // A text new to the store: where it goes in the text order as it stands, and
    // its sort key, which orders it among the other new texts of that place.
    struct Fresh
    {
        std::uint32_t insertAt;
        QByteArray key;
        std::uint32_t offset; // in the buffer, once placed
        std::uint32_t length;
        const QString* text;
    };
    std::vector<Fresh> fresh;
    // Texts equal under the store's comparison have equal keys, so a text met
    // twice in the batch is found again by its key.
    QHash<QByteArray, std::size_t> freshByKey;
    std::vector<std::size_t> freshOf(texts.size(), SIZE_MAX);
    const int flags = Flags();
    const bool accepts = ChangesAllowed();
    std::uint64_t bytes = 0;
    bool idsUsedUp = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        if (text.isEmpty()) continue;
        bool found = false;
        const std::uint32_t insertAt = m_count > 0 ? LowerBound(text, found) : 0;
        if (found) {
            ids[i] = IdAt(m_textOrder[insertAt]);
            continue;
        }
        if (!accepts) continue;
        QByteArray key = nsStringTool::CompareSortKey(text, flags);
        const auto known = freshByKey.constFind(key);
        if (known != freshByKey.cend()) {
            freshOf[i] = known.value();
            continue;
        }
        const std::uint64_t length = (std::uint64_t(text.size()) + 1) * 2;
        if (length > kMaxBlock) continue;
        const std::uint64_t highest = std::uint64_t{m_highestId} + fresh.size() + 1;
        if (highest > MaxId) {
            idsUsedUp = true;
            continue;
        }
        freshByKey.emplace(key, fresh.size());
        freshOf[i] = fresh.size();
        fresh.push_back({insertAt, std::move(key), 0, static_cast<std::uint32_t>(length), &text});
        bytes += HeaderSize + length;
    }
    if (idsUsedUp) {
        const QString message = m_alias + QStringLiteral(": alle tekstnummers zijn vergeven, tekst niet opgeslagen");
        DeveloperLogError(message);
        Log(message);
        ShowError(message);
    }
    if (fresh.empty()) return ids;
    if (bytes > kMaxBlock) {
        // More than one block can hold: nothing of the batch is stored.
        ThrowOutOfMemory();
    }
    ReserveForBulk(static_cast<std::uint32_t>(bytes), static_cast<std::uint32_t>(fresh.size()));
    if (!Open(StwOpenMode::Write)) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (freshOf[i] != SIZE_MAX) ids[i] = 0;
        return ids;
    }

    // The records go behind the loaded ones in the buffer, in the order the
    // texts came, with the ids one by one would have given them; the buffer
    // counts them only once the file holds them all.
    const bool testMode = nsStirwen::TestMode.load();
    std::uint32_t at = m_bufferSize;
    const std::uint32_t firstId = m_highestId + 1;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        Fresh& f = fresh[k];
        const Header header{MagicAt(at), firstId + static_cast<std::uint32_t>(k), 0, f.length};
        PutHeaderInBuffer(at, header);
        std::memcpy(m_buffer + at + HeaderSize, f.text->utf16(), std::size_t(f.length) - 2);
        m_buffer[at + HeaderSize + f.length - 2] = 0;
        m_buffer[at + HeaderSize + f.length - 1] = 0;
        f.offset = at;
        at += HeaderSize + f.length;
        if (testMode) TestLog(m_alias + QStringLiteral(": write ") + *f.text);
    }
    m_writeCount += static_cast<std::int32_t>(fresh.size());
    if (!AppendToFile(m_buffer + m_bufferSize, static_cast<std::int64_t>(bytes), "objTxtFile::indexCreate")) {
        // None of the new texts is stored.
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (freshOf[i] != SIZE_MAX) ids[i] = 0;
        return ids;
    }
    MarkChanged(markDirty);

    // Both orders once. New ids are above every id held, so the id order grows
    // at its end. In the text order each new text goes where the search put it
    // among the loaded texts, and the new texts of one place go in key order:
    // the order one insertion after the other would have made.
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        m_idOrder[m_count + k] = fresh[k].offset;
        CountId(firstId + static_cast<std::uint32_t>(k));
    }
    std::vector<std::uint32_t> byPlace(fresh.size());
    std::iota(byPlace.begin(), byPlace.end(), 0u);
    std::sort(byPlace.begin(), byPlace.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (fresh[a].insertAt != fresh[b].insertAt) return fresh[a].insertAt < fresh[b].insertAt;
        return fresh[a].key < fresh[b].key;
    });
    MergeTextOrder(m_textOrder, m_count, byPlace, [&](std::uint32_t k) {
        return std::pair{fresh[k].insertAt, fresh[k].offset};
    });
    m_count += static_cast<std::uint32_t>(fresh.size());
    m_bufferSize = at;

    for (std::size_t i = 0; i < texts.size(); ++i)
        if (freshOf[i] != SIZE_MAX) ids[i] = firstId + static_cast<std::uint32_t>(freshOf[i]);
    // The records are in the file and in the store; a failed reopening was shown.
    static_cast<void>(Open(StwOpenMode::Read));
    return ids;
}

std::uint32_t objTxtFile::MagicAt(std::uint32_t offset) const
{
    if (offset > 0) return MagicNext;
    return m_caseSensitive ? MagicCaseSensitive : MagicIgnoreCase;
}

std::uint32_t objTxtFile::AppendWithId(QStringView text, std::uint32_t id, std::uint32_t aliasId)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || text.isEmpty() || id == 0 || id > MaxId || !ChangesAllowed()) return 0;
    OrderWaiting();
    // A second record with an id already held would make the two texts fight
    // over it when the store is loaded again.
    if (OffsetOfId(id) >= 0) return 0;
    bool found = false;
    const std::uint32_t insertAt = LowerBound(text, found);
    const std::uint64_t length = (std::uint64_t(text.size()) + 1) * 2;
    if (length > kMaxBlock) return 0;
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    std::memcpy(bytes.data(), text.utf16(), static_cast<std::size_t>(text.size()) * 2);
    // The first record of the file records the case rule, as every append does.
    const Header header{MagicAt(m_bufferSize), id, aliasId, static_cast<std::uint32_t>(length)};
    if (!AppendRecord(header, bytes, "objTxtFile::AppendText")) return 0;
    AddRecordToMemory(header, bytes.constData(), insertAt);
    if (!Open(StwOpenMode::Read)) return 0;
    return id;
}

std::vector<std::uint32_t> objTxtFile::AppendWithIds(const std::vector<TextWithId>& texts)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> ids(texts.size(), 0);
    if (!StoreAccessAllowed() || !ChangesAllowed()) return ids;
    OrderWaiting();

    // The texts the single appends would store: not empty, an id of their own
    // that neither the store nor an earlier text of the batch holds.
    std::vector<std::size_t> taken;
    taken.reserve(texts.size());
    std::vector<std::uint32_t> batchIds;
    batchIds.reserve(texts.size());
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TextWithId& t = texts[i];
        if (t.text.isEmpty() || t.id == 0 || t.id > MaxId || OffsetOfId(t.id) >= 0) continue;
        const std::uint64_t length = (std::uint64_t(t.text.size()) + 1) * 2;
        if (length > kMaxBlock) continue;
        taken.push_back(i);
        batchIds.push_back(t.id);
        bytes += HeaderSize + length;
    }
    // An id met twice in the batch: the first text keeps it.
    {
        std::vector<std::uint32_t> sorted = batchIds;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            QHash<std::uint32_t, bool> seen;
            seen.reserve(static_cast<qsizetype>(taken.size()));
            std::vector<std::size_t> unique;
            unique.reserve(taken.size());
            bytes = 0;
            for (const std::size_t i : taken) {
                if (seen.contains(texts[i].id)) continue;
                seen.insert(texts[i].id, true);
                unique.push_back(i);
                bytes += HeaderSize + (std::uint64_t(texts[i].text.size()) + 1) * 2;
            }
            taken = std::move(unique);
        }
    }
    if (taken.empty()) return ids;
    if (bytes > kMaxBlock) ThrowOutOfMemory();
    ReserveForBulk(static_cast<std::uint32_t>(bytes), static_cast<std::uint32_t>(taken.size()));
    if (!Open(StwOpenMode::Write)) return ids;

    // The records go behind the loaded ones, in the order the texts came; the
    // buffer counts them only once the file holds them all.
    struct Fresh
    {
        std::uint32_t offset;
        std::uint32_t insertAt; // among the loaded texts, as a single append finds it
        QByteArray key;
    };
    std::vector<Fresh> fresh;
    fresh.reserve(taken.size());
    const int flags = Flags();
    std::uint32_t at = m_bufferSize;
    for (const std::size_t i : taken) {
        const TextWithId& t = texts[i];
        const auto length = static_cast<std::uint32_t>((t.text.size() + 1) * 2);
        const Header header{MagicAt(at), t.id, t.aliasId, length};
        PutHeaderInBuffer(at, header);
        std::memcpy(m_buffer + at + HeaderSize, t.text.utf16(), std::size_t(length) - 2);
        m_buffer[at + HeaderSize + length - 2] = 0;
        m_buffer[at + HeaderSize + length - 1] = 0;
        bool found = false;
        const std::uint32_t insertAt = m_count > 0 ? LowerBound(t.text, found) : 0;
        fresh.push_back({at, insertAt, nsStringTool::CompareSortKey(t.text, flags)});
        at += HeaderSize + length;
    }
    if (!AppendToFile(m_buffer + m_bufferSize, static_cast<std::int64_t>(bytes), "objTxtFile::AppendText"))
        return ids;

    // The text order once. A single append puts its text in front of the texts
    // that compare equal to it, loaded or appended before: so the new texts of
    // one place go by key, and equal keys the last appended first.
    std::vector<std::uint32_t> byPlace(fresh.size());
    std::iota(byPlace.begin(), byPlace.end(), 0u);
    std::sort(byPlace.begin(), byPlace.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (fresh[a].insertAt != fresh[b].insertAt) return fresh[a].insertAt < fresh[b].insertAt;
        if (fresh[a].key != fresh[b].key) return fresh[a].key < fresh[b].key;
        return fresh[a].offset > fresh[b].offset;
    });
    MergeTextOrder(m_textOrder, m_count, byPlace, [&](std::uint32_t k) {
        return std::pair{fresh[k].insertAt, fresh[k].offset};
    });

    // The id order once: the new ids sorted, merged with the held ones.
    std::vector<std::uint32_t> newById(fresh.size());
    for (std::size_t k = 0; k < fresh.size(); ++k)
        newById[k] = fresh[k].offset;
    std::sort(newById.begin(), newById.end(),
              [this](std::uint32_t a, std::uint32_t b) { return IdAt(a) < IdAt(b); });
    std::vector<std::uint32_t> merged;
    merged.reserve(std::size_t{m_count} + fresh.size());
    std::merge(m_idOrder, m_idOrder + m_count, newById.begin(), newById.end(), std::back_inserter(merged),
               [this](std::uint32_t a, std::uint32_t b) { return IdAt(a) < IdAt(b); });
    std::memcpy(m_idOrder, merged.data(), merged.size() * sizeof(std::uint32_t));
    m_count += static_cast<std::uint32_t>(fresh.size());
    m_bufferSize = at;
    for (std::size_t k = 0; k < fresh.size(); ++k) {
        const Header header = HeaderAt(fresh[k].offset);
        AddAliasRef(header.aliasId);
        CountId(header.id);
        CountId(header.aliasId);
        ids[taken[k]] = header.id;
    }
    // The records are in the file and in the store; a failed reopening was shown.
    static_cast<void>(Open(StwOpenMode::Read));
    return ids;
}

bool objTxtFile::WriteHeaderAt(std::int64_t offset, const Header& header, const char* label)
{
    char bytes[HeaderSize];
    EncodeHeader(header, bytes);
    return WriteInPlace(offset, bytes, HeaderSize, label);
}

bool objTxtFile::WriteInPlace(std::int64_t offset, const char* bytes, std::uint32_t count, const char* label)
{
    try {
        m_stream.Seek(offset);
        Put(bytes, count);
    } catch (const StwError& e) {
        DeveloperLogException(QString::fromLatin1(label), e);
        // Put the bytes back as the store holds them, so that file and store
        // agree; when even that fails, the store takes no further changes.
        try {
            m_stream.Seek(offset);
            Put(m_buffer + offset, count);
        } catch (const StwError& back) {
            DeveloperLogException(QString::fromLatin1(label), back);
            m_refused = true;
        }
        ReportWriteFailure();
        return false;
    }
    return true;
}

std::uint32_t objTxtFile::ReleaseId(std::uint32_t id, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || !ChangesAllowed()) return 0;
    OrderWaiting();
    const std::int64_t offset = OffsetOfId(id);
    if (offset < 0) return 0;
    // Nothing changes in the store before the file has taken the change: ids
    // stay in order and none is given out twice.
    if (!Open(StwOpenMode::Write)) return 0;
    TestLog(m_alias + QStringLiteral(": del text id") + QString::number(id));
    ++m_writeCount;
    const Header before = HeaderAt(offset);
    const Header header = ReleasedHeader(before);
    // The text stays; its former id moves into the alias field.
    if (!WriteHeaderAt(offset, header, "objTxtFile::DeleteTextId")) return id;
    MarkChanged(markDirty);
    RemoveFromOrders(offset);
    DropAliasRef(before.aliasId);
    PutHeaderInBuffer(offset, header);
    // A failure was shown by the opening step, and the next read opens again.
    static_cast<void>(Open(StwOpenMode::Read));
    return 0;
}

objTxtFile::Header objTxtFile::ReleasedHeader(const Header& live)
{
    // The alias field of a released record keeps its former id: nothing reads
    // it as an alias, and loading counts it, so the id is never given out again.
    return {live.magic, 0, live.id, live.length};
}

std::vector<std::uint32_t> objTxtFile::ReleaseIds(std::vector<std::uint32_t> ids, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || !ChangesAllowed()) return {};
    OrderWaiting();
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    struct Release
    {
        std::uint32_t offset;
        Header before;
    };
    std::vector<Release> releases;
    releases.reserve(ids.size());
    std::vector<std::uint32_t> released;
    for (const std::uint32_t id : ids) {
        const std::int64_t offset = OffsetOfId(id);
        if (offset < 0) continue;
        releases.push_back({static_cast<std::uint32_t>(offset), HeaderAt(offset)});
        released.push_back(id);
    }
    if (releases.empty()) return {};
    TestLog(m_alias + QStringLiteral(": del texts ") + QString::number(releases.size()));
    ++m_writeCount;

    bool written = true;
    if (m_direct) {
        // The file anew, with the released headers, published by one rename:
        // a crash leaves every id of the batch released or none.
        QByteArray bytes(m_buffer, static_cast<qsizetype>(m_bufferSize));
        for (const Release& r : releases)
            EncodeHeader(ReleasedHeader(r.before), bytes.data() + r.offset);
        try {
            if (m_stream.Faults().FailsOpen(StwOpenMode::Write) ||
                m_stream.Allowed(bytes.size()) < bytes.size())
                throw StwError(QStringLiteral("Schrijven mislukt naar ") + m_fileName);
            // The handle goes first: the file under the name is replaced.
            m_stream.Release();
            ZetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_NORMAL);
            WriteFileAtomic(m_fileName, bytes);
        } catch (const StwError& e) {
            DeveloperLogException(QStringLiteral("objTxtFile::DeleteTexts"), e);
            written = false;
        }
        if (written) {
            SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
        } else {
            ZetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_READONLY);
            ReportWriteFailure();
        }
    } else {
        // The image takes the headers one by one; a write that fails puts back
        // the ones before it (WriteHeaderAt puts back its own).
        if (!Open(StwOpenMode::Write)) return {};
        for (std::size_t i = 0; i < releases.size() && written; ++i) {
            if (WriteHeaderAt(releases[i].offset, ReleasedHeader(releases[i].before),
                              "objTxtFile::DeleteTexts"))
                continue;
            written = false;
            for (std::size_t j = 0; j < i; ++j) {
                try {
                    m_stream.Seek(releases[j].offset);
                    Put(m_buffer + releases[j].offset, HeaderSize);
                } catch (const StwError& back) {
                    DeveloperLogException(QStringLiteral("objTxtFile::DeleteTexts"), back);
                    m_refused = true;
                }
            }
        }
    }
    if (!written) return {};
    MarkChanged(markDirty);

    // Both orders in one pass each: the released offsets are dropped, the rest
    // keep their places.
    std::vector<std::uint32_t> gone;
    gone.reserve(releases.size());
    for (const Release& r : releases) {
        gone.push_back(r.offset);
        PutHeaderInBuffer(r.offset, ReleasedHeader(r.before));
        DropAliasRef(r.before.aliasId);
    }
    std::sort(gone.begin(), gone.end());
    const std::uint32_t before = m_count;
    const auto isGone = [&](std::uint32_t offset) {
        return std::binary_search(gone.begin(), gone.end(), offset);
    };
    m_count = static_cast<std::uint32_t>(std::remove_if(m_idOrder, m_idOrder + m_count, isGone) - m_idOrder);
    static_cast<void>(std::remove_if(m_textOrder, m_textOrder + before, isGone));
    // A failure was shown by the opening step, and the next read opens again.
    static_cast<void>(Open(StwOpenMode::Read));
    return released;
}

bool objTxtFile::FindCasePair(QString& first, QString& second)
{
    std::lock_guard lock(m_mutex);
    if (m_count < 2) return false;
    // The order the store would have when it ignores case, from one sort key
    // per text (ties in file order, as SortTextOrder keeps them); the first
    // two neighbours with equal keys are the pair. Nothing is switched.
    struct Key
    {
        QByteArray key;
        std::uint32_t offset;
    };
    std::vector<Key> keys;
    keys.reserve(m_count);
    QString scratch;
    for (std::uint32_t i = 0; i < m_count; ++i)
        keys.push_back(
            {nsStringTool::CompareSortKey(ViewAt(m_textOrder[i], scratch), nsStringTool::CompareIgnoreCase),
             m_textOrder[i]});
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        const int c = std::string_view(a.key.constData(), a.key.size())
                          .compare(std::string_view(b.key.constData(), b.key.size()));
        return c != 0 ? c < 0 : a.offset < b.offset;
    });
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].key != keys[i - 1].key) continue;
        first = WideTextAt(keys[i - 1].offset);
        second = WideTextAt(keys[i].offset);
        return true;
    }
    return false;
}

bool objTxtFile::ZetAliasId(std::uint32_t id, std::uint32_t aliasId, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (id == aliasId) return true;
    const std::int64_t offset = OffsetOfId(id);
    if (offset < 0 || !ChangesAllowed()) return false;
    // A waiting record of memory mode is not in the image yet: it takes the
    // alias with it when it goes there.
    const bool waiting = !m_direct && m_unordered > 0 && offset >= m_textOrder[m_count - m_unordered];
    if (!waiting && !Open(StwOpenMode::Write)) return false;
    ++m_writeCount;
    Header header = HeaderAt(offset);
    const std::uint32_t before = header.aliasId;
    header.aliasId = aliasId;
    if (!waiting && !WriteHeaderAt(offset, header, "objTxtFile::SetAlias")) return false;
    PutHeaderInBuffer(offset, header);
    DropAliasRef(before);
    AddAliasRef(aliasId);
    CountId(aliasId);
    MarkChanged(markDirty);
    return Open(StwOpenMode::Read);
}

std::uint32_t objTxtFile::ChangeSpelling(QStringView text, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || text.isEmpty() || m_count == 0) return 0;
    OrderWaiting();
    bool found = false;
    const std::uint32_t position = LowerBound(text, found);
    if (!found) return 0;
    const std::int64_t offset = m_textOrder[position];
    Header header = HeaderAt(offset);
    const std::uint32_t id = header.id;
    if (!ChangesAllowed()) return 0;
    const std::uint64_t length = (std::uint64_t(text.size()) + 1) * 2;
    if (length > kMaxBlock) return 0;
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    std::memcpy(bytes.data(), text.utf16(), static_cast<std::size_t>(text.size()) * 2);

    if (length == header.length) {
        if (!Open(StwOpenMode::Write)) return id;
        ++m_writeCount;
        TestLog(m_alias + QStringLiteral(": change ") + text.toString());
        if (!WriteInPlace(offset + HeaderSize, bytes.constData(), header.length, "objTxtFile::ChangeText"))
            return 0;
        MarkChanged(markDirty);
        std::memcpy(m_buffer + offset + HeaderSize, bytes.constData(), header.length);
        if (!Open(StwOpenMode::Read)) return 0;
        return id;
    }

    // A spelling of another length cannot take the old one's place: it is
    // appended under the same id and the old record is released after it, so a
    // crash in between leaves both (the later one holds at loading), never neither.
    TestLog(m_alias + QStringLiteral(": change ") + text.toString());
    const Header fresh{MagicNext, id, header.aliasId, static_cast<std::uint32_t>(length)};
    if (!AppendRecord(fresh, bytes, "objTxtFile::ChangeText")) return 0;
    const std::uint32_t newOffset = m_bufferSize;
    PutHeaderInBuffer(newOffset, fresh);
    std::memcpy(m_buffer + newOffset + HeaderSize, bytes.constData(), fresh.length);
    m_bufferSize += HeaderSize + fresh.length;
    m_textOrder[position] = newOffset;
    bool idFound = false;
    m_idOrder[IdPosition(id, idFound)] = newOffset;
    MarkChanged(markDirty);
    const Header released = ReleasedHeader(header);
    ++m_writeCount;
    // When the old record cannot be released the new one still holds the id at
    // the next load, being the later one.
    static_cast<void>(WriteHeaderAt(offset, released, "objTxtFile::ChangeText"));
    PutHeaderInBuffer(offset, released);
    if (!Open(StwOpenMode::Read)) return 0;
    return id;
}

void objTxtFile::SwitchCaseRule(bool caseSensitive)
{
    std::lock_guard lock(m_mutex);
    if (caseSensitive == m_caseSensitive) return;
    OrderWaiting();
    if (!ChangesAllowed()) return;
    // The rule lives in the first record; a store without one (empty, or a
    // damaged start) keeps it in memory until its first text is written, so no
    // partial record is ever left in the file.
    if (m_bufferSize < HeaderSize || !IsMagic(Le32At(m_buffer))) {
        m_caseSensitive = caseSensitive;
        if (m_count > 1) SortTextOrder();
        return;
    }
    if (!Open(StwOpenMode::Write)) return;
    char magic[4];
    qToLittleEndian(caseSensitive ? MagicCaseSensitive : MagicIgnoreCase, magic);
    if (!WriteInPlace(0, magic, 4, "objTxtFile::SetCaseSensitive")) return;
    MarkChanged(true);
    // Equal to loading the store again: the buffer is the file, only the order of
    // the texts follows the new rule. The reload is done in place so that a
    // memory image whose saving the store guard refuses is not lost with it.
    std::memcpy(m_buffer, magic, 4);
    m_caseSensitive = caseSensitive;
    SortTextOrder();
    m_writeCount = 0;
    // In memory mode the switch goes to the disk at once; when that is refused
    // the image keeps it until the next save.
    if (Open(StwOpenMode::Read) && !FlushStore())
        Log(m_alias + QStringLiteral(": hoofdlettergebruik nog niet opgeslagen"));
}
