// The clean-up of a text store: the walk that finds unused, released, shadowed
// and damaged records, and the pack that writes the store anew without them.

#include "store/TxtFile.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/PackWissel.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

#include <QFileInfo>
#include <QtEndian>

#include <fcntl.h>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

using namespace store_support;

namespace {

bool IsMagic(std::uint32_t value)
{
    return value == objTxtFile::MagicIgnoreCase || value == objTxtFile::MagicCaseSensitive ||
           value == objTxtFile::MagicNext;
}

QString ReasonOf(const std::exception& e)
{
    if (const auto* stw = dynamic_cast<const StwError*>(&e)) return stw->Message();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("onvoldoende geheugen");
    return QString::fromLocal8Bit(e.what());
}

// The packed file is written in blocks of about this size.
constexpr std::size_t kPackBlock = std::size_t{1} << 20;

} // namespace

objTxtFile::PackSurvey objTxtFile::SurveyForPack(const std::vector<std::uint32_t>& used,
                                                 const std::function<bool(std::uint32_t offset)>& step)
{
    std::lock_guard lock(m_mutex);
    PackSurvey survey;
    survey.texts = m_count;
    bool inDamage = false;
    std::uint32_t p = 0;
    while (p < m_bufferSize) {
        Header header;
        if (std::uint64_t{p} + 4 <= m_bufferSize &&
            IsMagic(qFromLittleEndian<std::uint32_t>(m_buffer + p)) && ValidRecordAt(p, header)) {
            if (step && !step(p)) {
                survey.stopped = true;
                break;
            }
            inDamage = false;
            if (header.id == 0) {
                ++survey.released;
            } else {
                bool found = false;
                const std::uint32_t position = IdPosition(header.id, found);
                if (!found || m_idOrder[position] != p)
                    ++survey.shadowed;
                else if (!std::binary_search(used.begin(), used.end(), header.id) &&
                         m_aliasRefs.count(header.id) == 0)
                    survey.unused.push_back(header.id);
            }
            p += HeaderSize + header.length;
            continue;
        }
        if (!inDamage) {
            ++survey.damaged;
            inDamage = true;
            TestLog(m_alias + QStringLiteral(": bestand corrupt (herstellen)"));
        }
        ++p;
    }
    std::sort(survey.unused.begin(), survey.unused.end());
    return survey;
}

objTxtFile::PackOutcome objTxtFile::PackStore(const std::function<bool(std::uint32_t offset)>& step)
{
    std::lock_guard lock(m_mutex);
    PackOutcome outcome;
    if (!StoreAccessAllowed()) throw StwError(m_alias + QStringLiteral(": geweigerd (alleen-lezen)"));
    // Waiting texts of memory mode reach the image first, so that the walk
    // below meets every record in its place.
    OrderWaiting();
    if (!ChangesAllowed())
        throw StwError(QStringLiteral("Bestand ") + m_alias + QStringLiteral(" neemt geen wijzigingen aan"));
    outcome.bytesBefore = m_bufferSize;
    const bool dirtyFlag = m_dirty;
    const bool caseSensitive = m_caseSensitive;
    const QString temp = m_fileName + QStringLiteral("$$$");
    const auto fail = [&](const QString& reason) -> StwError {
        DeveloperLogError(QStringLiteral("Bestandherstel::PackTxtFile: ") + reason);
        return StwError(reason);
    };

    // ---- the packed copy, beside the file, made and exchanged relative to
    // the held folder
    std::optional<PackWissel> wissel;
    // Each kept record's offset before and after, in file order, for the reload.
    struct Moved
    {
        std::uint32_t before, after;
    };
    std::vector<Moved> kept;
    bool keptPastMaxId = false;
    std::uint32_t highestAfter = 0;
    try {
        // A "$$$" left by an earlier pack is no part of the store: Init keeps
        // the file beside it, so it goes.
        wissel.emplace(m_fileName);
        wissel->RuimKopieOp();
        if (m_stream.Faults().FailsOpen(StwOpenMode::Write))
            throw StwError(QStringLiteral("Kan bestand niet maken: ") + temp);
        StwFileStream out;
        wissel->MaakKopie(out);
        out.SkipChangeMarks();
        std::vector<char> block;
        block.reserve(kPackBlock + HeaderSize);
        std::uint32_t written = 0;
        std::uint32_t started = 0; // the bytes whose write-back was started
        // The highest id the kept records name (as id or as alias): loading
        // counts both.
        std::uint32_t keptHighest = 0;
        const auto flush = [&] {
            if (block.empty()) return;
            const auto count = static_cast<std::int64_t>(block.size());
            if (m_stream.Allowed(count) < count)
                throw StwError(QStringLiteral("Schrijven mislukt naar ") + temp);
            out.Write(block.data(), count);
            block.clear();
            // The disk starts on each block at once (not waited for), so that
            // the sync at the end waits for little more than the last one.
            const int fd = out.NativeHandle();
            if (fd >= 0)
                static_cast<void>(::sync_file_range(fd, static_cast<off_t>(started),
                                                    static_cast<off_t>(written - started), SYNC_FILE_RANGE_WRITE));
            started = written;
        };
        const auto put = [&](Header header, const char* text) {
            header.magic = written == 0 ? (caseSensitive ? MagicCaseSensitive : MagicIgnoreCase) : MagicNext;
            if (block.size() + HeaderSize + header.length > kPackBlock) flush();
            char bytes[HeaderSize];
            EncodeHeader(header, bytes);
            block.insert(block.end(), bytes, bytes + HeaderSize);
            block.insert(block.end(), text, text + header.length);
            written += HeaderSize + header.length;
        };
        const bool testMode = nsStirwen::TestMode.load();
        kept.reserve(m_count);
        bool inDamage = false;
        std::uint32_t p = 0;
        while (p < m_bufferSize) {
            Header header;
            if (std::uint64_t{p} + 4 <= m_bufferSize &&
                IsMagic(qFromLittleEndian<std::uint32_t>(m_buffer + p)) && ValidRecordAt(p, header)) {
                inDamage = false;
                bool held = false;
                if (header.id != 0) {
                    const std::uint32_t position = IdPosition(header.id, held);
                    held = held && m_idOrder[position] == p;
                }
                if (held) {
                    if (step && !step(p)) {
                        outcome.stopped = true;
                        break;
                    }
                    if (testMode)
                        TestLog(m_alias + QStringLiteral(": pack [magickey %1] [positie %2] [lengte %3 (tekst %4)] [id %5]")
                                          .arg(header.magic, 8, 16, QLatin1Char('0'))
                                          .arg(p)
                                          .arg(std::uint64_t{header.length} + HeaderSize)
                                          .arg(header.length)
                                          .arg(header.id));
                    kept.push_back({p, written});
                    if (header.id > MaxId) keptPastMaxId = true;
                    put(header, m_buffer + p + HeaderSize);
                    ++outcome.kept;
                    if (header.id <= MaxId) keptHighest = std::max(keptHighest, header.id);
                    if (header.aliasId <= MaxId) keptHighest = std::max(keptHighest, header.aliasId);
                }
                p += HeaderSize + header.length;
                continue;
            }
            if (!inDamage) {
                inDamage = true;
                TestLog(m_alias + QStringLiteral(": bestand corrupt (herstellen)"));
            }
            ++p;
        }
        if (outcome.stopped) {
            out.Close();
            wissel->VerwijderKopie();
            outcome.kept = 0;
            return outcome;
        }
        // A released record with an empty text keeps the highest id, which the
        // loader counts, so that no id the store gave out comes back.
        if (m_highestId > keptHighest) {
            static const char kEmpty[2] = {0, 0};
            put(Header{0, 0, m_highestId, 2}, kEmpty);
            outcome.carried = 1;
            highestAfter = m_highestId;
        } else {
            highestAfter = keptHighest;
        }
        flush();
        out.Sync();
        out.Close();
        outcome.bytesAfter = written;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("Bestandherstel::PackTxtFile"), e);
        if (wissel) wissel->VerwijderKopie();
        throw StwError(ReasonOf(e));
    }

    // ---- the exchange. The handle or image goes first, so that the file can
    // be renamed; the read-only attribute is cleared for the same reason.
    // The reload keeps the orders: the pack keeps the records' order in the
    // file and neither their ids nor their texts, so both orders stay as they
    // were with each offset moved to its record's new place, and the texts'
    // sort keys are not made again. It gives what loading the packed file gives
    // (BuildOrders), and is taken only where that is certain: the text order
    // whole (nothing waiting), no start of a record past the end of the file, no
    // id above MaxId (loading logs those), every entry of the orders a record
    // the pack kept. Otherwise, or when the file cannot be read whole, the store
    // is loaded as at opening (Init).
    const auto reloadKeepingOrders = [&]() -> bool {
        if (m_unordered != 0 || !m_danglingStarts.empty() || keptPastMaxId || kept.size() != m_count)
            return false;
        const auto newPlace = [&](std::uint32_t before, std::uint32_t& after) {
            const auto at = std::lower_bound(kept.begin(), kept.end(), before,
                                             [](const Moved& m, std::uint32_t b) { return m.before < b; });
            if (at == kept.end() || at->before != before) return false;
            after = at->after;
            return true;
        };
        for (std::uint32_t i = 0; i < m_count; ++i)
            if (!newPlace(m_idOrder[i], m_idOrder[i]) || !newPlace(m_textOrder[i], m_textOrder[i])) return false;
        // The orders leave the store's contents before those go.
        std::uint32_t* idOrder = std::exchange(m_idOrder, nullptr);
        std::uint32_t* textOrder = std::exchange(m_textOrder, nullptr);
        const std::uint32_t count = m_count, capacity = m_orderCapacity;
        m_stream.Release();
        ReleaseContents();
        m_loaded = false;
        m_refused = false;
        const auto giveUp = [&] {
            MemFree(idOrder);
            MemFree(textOrder);
            ReleaseContents();
            return false;
        };
        if (m_repairsCompanions && !SettlePackCompanions()) return giveUp();
        if (!Open(StwOpenMode::Read)) return giveUp();
        const std::int64_t length = m_stream.Length();
        if (length != outcome.bytesAfter || length <= 0) return giveUp();
        m_buffer = static_cast<char*>(MemNew(static_cast<std::int32_t>(length)));
        if (!m_buffer) return giveUp();
        m_stream.Seek(0);
        std::int64_t got = 0;
        while (got < length) {
            const std::int64_t n = m_stream.Get(m_buffer + got, length - got);
            if (n <= 0) break;
            got += n;
        }
        if (got != length) return giveUp();
        m_bufferSize = static_cast<std::uint32_t>(got);
        m_idOrder = idOrder;
        m_textOrder = textOrder;
        m_count = count;
        m_orderCapacity = capacity;
        // Each entry names a whole record with the id its place in the id order asks.
        for (std::uint32_t i = 0; i < m_count; ++i) {
            Header header;
            if (!ValidRecordAt(m_idOrder[i], header) || (i > 0 && IdAt(m_idOrder[i - 1]) >= header.id) ||
                !ValidRecordAt(m_textOrder[i], header)) {
                ReleaseContents();
                return false;
            }
        }
        m_caseSensitive = caseSensitive;
        m_highestId = highestAfter;
        for (std::uint32_t i = 0; i < m_count; ++i)
            AddAliasRef(AliasIdAt(m_idOrder[i]));
        m_loaded = true;
        MarkInitialized(m_fileName, m_alias, m_repairsCompanions);
        m_dirty = dirtyFlag;
        MarkChanged(dirtyFlag);
        return true;
    };
    const auto reload = [&] {
        if (reloadKeepingOrders()) return true;
        if (!Init(m_storeNumber, caseSensitive))
            return false;
        m_dirty = dirtyFlag;
        MarkChanged(dirtyFlag);
        return true;
    };
    m_stream.Close(m_fileName);
    const std::uint32_t attributesBefore = ReadFileAttributes(m_fileName);
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_ARCHIVE);
    const auto putBack = [&] {
        if (attributesBefore != INVALID_FILE_ATTRIBUTES) SetFileAttributesLogged(m_fileName, attributesBefore);
        static_cast<void>(Init(m_storeNumber, caseSensitive));
        m_dirty = dirtyFlag;
    };
    if (!wissel->NaarBak()) {
        wissel->VerwijderKopie();
        putBack();
        throw fail(QStringLiteral("Kan bestand niet hernoemen: ") + m_alias);
    }
    // The rename syncs the folder, so the exchange is durable once it answers.
    if (!wissel->KopieOpZijnPlaats()) {
        // The old file goes back; when even that fails the next opening puts
        // "$$$" in its place (Init).
        if (wissel->BakTerug()) {
            wissel->VerwijderKopie();
            putBack();
        } else {
            static_cast<void>(Init(m_storeNumber, caseSensitive));
        }
        throw fail(QStringLiteral("Kan bestand niet hernoemen: ") + m_alias);
    }
    if (!wissel->VerwijderBak()) Log(QStringLiteral("Kan .bak bestand niet verwijderen: ") + m_alias);
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    if (!reload()) throw fail(QStringLiteral("Bestand ") + m_alias + QStringLiteral(" niet opnieuw geladen na de pack"));
    return outcome;
}
