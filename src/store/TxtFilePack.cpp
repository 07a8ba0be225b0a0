// The clean-up of a text store: the walk that finds unused, released, shadowed
// and damaged records, and the pack that writes the store anew without them.

#include "store/TxtFile.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/PackWissel.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"
#include "store/TxtFileRecords.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

using namespace StoreSupport;
using TxtFileRecords::IsMagic;

namespace {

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

// What one pack carries from step to step.
struct objTxtFile::PackRun
{
    PackOutcome outcome;
    // The records of the ids released with the pack, in file order: the walk
    // meets them in that order and leaves them out.
    std::vector<std::uint32_t> releasing;
    bool dirtyBefore = false;
    // A release marks the store dirty, as DeleteTexts does.
    bool dirtyFlag = false;
    bool caseSensitive = false;
    QString temp;
    // The packed copy, beside the file, made and exchanged relative to the
    // held folder.
    std::optional<PackWissel> wissel;
    // Each kept record's offset before and after, in file order, for the reload.
    struct Moved
    {
        std::uint32_t before, after;
    };
    std::vector<Moved> kept;
    bool keptPastMaxId = false;
    std::uint32_t highestAfter = 0;
    // Where the released record that carries the highest id went, when one did.
    std::uint32_t carriedAt = 0;
};

namespace {

StwError PackFout(const QString& reason)
{
    DeveloperLogError(QStringLiteral("Bestandherstel::PackTxtFile: ") + reason);
    return StwError(reason);
}

} // namespace

objTxtFile::PackOutcome objTxtFile::PackStore(const std::function<bool(std::uint32_t offset)>& step,
                                              const std::vector<std::uint32_t>& release)
{
    std::lock_guard lock(m_mutex);
    PackRun run;
    if (!StoreAccessAllowed()) throw StwError(m_alias + QStringLiteral(": geweigerd (alleen-lezen)"));
    // Waiting texts of memory mode reach the image first, so that the walk
    // below meets every record in its place.
    OrderWaiting();
    if (!ChangesAllowed())
        throw StwError(QStringLiteral("Bestand ") + m_alias + QStringLiteral(" neemt geen wijzigingen aan"));
    run.outcome.bytesBefore = m_bufferSize;
    run.releasing = ReleasingOffsets(release);
    run.dirtyBefore = m_dirty;
    run.dirtyFlag = run.dirtyBefore || !run.releasing.empty();
    run.caseSensitive = m_caseSensitive;
    run.temp = m_fileName + QStringLiteral("$$$");
    WritePackedCopy(run, step);
    if (run.outcome.stopped) return run.outcome;
    ExchangePackedCopy(run);
    return run.outcome;
}

std::vector<std::uint32_t> objTxtFile::ReleasingOffsets(const std::vector<std::uint32_t>& release) const
{
    std::vector<std::uint32_t> releasing;
    releasing.reserve(release.size());
    for (const std::uint32_t id : release) {
        const std::int64_t offset = OffsetOfId(id);
        if (offset >= 0) releasing.push_back(static_cast<std::uint32_t>(offset));
    }
    std::sort(releasing.begin(), releasing.end());
    releasing.erase(std::unique(releasing.begin(), releasing.end()), releasing.end());
    return releasing;
}

void objTxtFile::WritePackedCopy(PackRun& run, const std::function<bool(std::uint32_t offset)>& step)
{
    PackOutcome& outcome = run.outcome;
    const bool caseSensitive = run.caseSensitive;
    try {
        // A "$$$" left by an earlier pack is no part of the store: Init keeps
        // the file beside it, so it goes.
        run.wissel.emplace(m_fileName);
        run.wissel->RuimKopieOp();
        if (m_stream.Faults().FailsOpen(StwOpenMode::Write))
            throw StwError(QStringLiteral("Kan bestand niet maken: ") + run.temp);
        StwFileStream out;
        run.wissel->MaakKopie(out);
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
                throw StwError(QStringLiteral("Schrijven mislukt naar ") + run.temp);
            out.Write(block.data(), count);
            block.clear();
            // The disk starts on each block at once (not waited for), so that
            // the sync at the end waits for little more than the last one.
            StartWriteBack(out.NativeHandle(), started, written - started);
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
        run.kept.reserve(m_count);
        std::size_t nextReleasing = 0;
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
                if (held && nextReleasing < run.releasing.size() && run.releasing[nextReleasing] == p) {
                    // Released by this pack: left out as a released record is.
                    ++nextReleasing;
                    held = false;
                    ++outcome.released;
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
                    run.kept.push_back({p, written});
                    if (header.id > MaxId) run.keptPastMaxId = true;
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
            run.wissel->VerwijderKopie();
            outcome.kept = 0;
            outcome.released = 0;
            return;
        }
        // A released record with an empty text keeps the highest id, which the
        // loader counts, so that no id the store gave out comes back.
        if (m_highestId > keptHighest) {
            static const char kEmpty[2] = {0, 0};
            run.carriedAt = written;
            put(Header{0, 0, m_highestId, 2}, kEmpty);
            outcome.carried = 1;
            run.highestAfter = m_highestId;
        } else {
            run.highestAfter = keptHighest;
        }
        flush();
        out.Sync();
        out.Close();
        outcome.bytesAfter = written;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("Bestandherstel::PackTxtFile"), e);
        if (run.wissel) run.wissel->VerwijderKopie();
        throw StwError(ReasonOf(e));
    }
}

void objTxtFile::ExchangePackedCopy(PackRun& run)
{
    // The handle or image goes first, so that the file can be renamed; the
    // read-only attribute is cleared for the same reason.
    m_stream.Close(m_fileName);
    const std::uint32_t attributesBefore = ReadFileAttributes(m_fileName);
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_ARCHIVE);
    const auto putBack = [&] {
        if (attributesBefore != INVALID_FILE_ATTRIBUTES) SetFileAttributesLogged(m_fileName, attributesBefore);
        static_cast<void>(Init(m_storeNumber, run.caseSensitive));
        m_dirty = run.dirtyBefore;
    };
    if (!run.wissel->NaarBak()) {
        run.wissel->VerwijderKopie();
        putBack();
        throw PackFout(QStringLiteral("Kan bestand niet hernoemen: ") + m_alias);
    }
    // The rename syncs the folder, so the exchange is durable once it answers.
    if (!run.wissel->KopieOpZijnPlaats()) {
        // The old file goes back; when even that fails the next opening puts
        // "$$$" in its place (Init).
        if (run.wissel->BakTerug()) {
            run.wissel->VerwijderKopie();
            putBack();
        } else {
            static_cast<void>(Init(m_storeNumber, run.caseSensitive));
        }
        throw PackFout(QStringLiteral("Kan bestand niet hernoemen: ") + m_alias);
    }
    if (!run.wissel->VerwijderBak()) Log(QStringLiteral("Kan .bak bestand niet verwijderen: ") + m_alias);
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    if (!ReloadAfterPack(run))
        throw PackFout(QStringLiteral("Bestand ") + m_alias + QStringLiteral(" niet opnieuw geladen na de pack"));
}

bool objTxtFile::ReloadAfterPack(const PackRun& run)
{
    if (ReloadKeepingOrders(run)) return true;
    if (!Init(m_storeNumber, run.caseSensitive)) return false;
    m_dirty = run.dirtyFlag;
    MarkChanged(run.dirtyFlag);
    return true;
}

// The reload keeps the orders: the pack keeps the records' order in the file
// and neither their ids nor their texts, so both orders stay as they were with
// each offset moved to its record's new place, and the texts' sort keys are not
// made again. It gives what loading the packed file gives (BuildOrders), and is
// taken only where that is certain: the text order whole (nothing waiting), no
// start of a record past the end of the file, no id above MaxId (loading logs
// those), every entry of the orders a record the pack kept (or released: those
// entries leave both orders). Otherwise, or when the file in place is not the
// length written, the store is loaded as at opening (Init).
bool objTxtFile::ReloadKeepingOrders(const PackRun& run)
{
    const PackOutcome& outcome = run.outcome;
    if (m_unordered != 0 || !m_danglingStarts.empty() || run.keptPastMaxId ||
        run.kept.size() + outcome.released != m_count)
        return false;
    if (!MoveOrdersToPackedPlaces(run)) return false;
    if (!m_buffer || outcome.bytesAfter == 0 ||
        outcome.bytesAfter > static_cast<std::uint32_t>(MemCapacity(m_buffer)))
        return false;
    MoveRecordsToPackedPlaces(run);
    char* buffer = std::exchange(m_buffer, nullptr);
    // The orders leave the store's contents before those go.
    std::uint32_t* idOrder = std::exchange(m_idOrder, nullptr);
    std::uint32_t* textOrder = std::exchange(m_textOrder, nullptr);
    const auto count = static_cast<std::uint32_t>(run.kept.size());
    const std::uint32_t capacity = m_orderCapacity;
    m_stream.Release();
    ReleaseContents();
    m_loaded = false;
    m_refused = false;
    const auto giveUp = [&] {
        MemFree(idOrder);
        MemFree(textOrder);
        MemFree(buffer);
        ReleaseContents();
        return false;
    };
    if (m_repairsCompanions && !SettlePackCompanions()) return giveUp();
    if (!Open(StwOpenMode::Read)) return giveUp();
    const std::int64_t length = m_stream.Length();
    if (length != outcome.bytesAfter || length <= 0) return giveUp();
    m_buffer = buffer;
    m_bufferSize = outcome.bytesAfter;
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
    m_caseSensitive = run.caseSensitive;
    m_highestId = run.highestAfter;
    for (std::uint32_t i = 0; i < m_count; ++i)
        AddAliasRef(AliasIdAt(m_idOrder[i]));
    m_loaded = true;
    MarkInitialized(m_fileName, m_alias, m_repairsCompanions);
    m_dirty = run.dirtyFlag;
    MarkChanged(run.dirtyFlag);
    return true;
}

bool objTxtFile::MoveOrdersToPackedPlaces(const PackRun& run)
{
    // Each entry of both orders moves to its record's new place; the entries of
    // released records leave them. False when an entry is neither.
    const auto newPlace = [&](std::uint32_t before, std::uint32_t& after) {
        const auto at = std::lower_bound(run.kept.begin(), run.kept.end(), before,
                                         [](const PackRun::Moved& m, std::uint32_t b) { return m.before < b; });
        if (at == run.kept.end() || at->before != before) return false;
        after = at->after;
        return true;
    };
    const auto moveOrder = [&](std::uint32_t* order) {
        std::uint32_t to = 0;
        for (std::uint32_t i = 0; i < m_count; ++i) {
            if (newPlace(order[i], order[to])) {
                ++to;
                continue;
            }
            if (!std::binary_search(run.releasing.begin(), run.releasing.end(), order[i])) return false;
        }
        return to == run.kept.size();
    };
    return moveOrder(m_idOrder) && moveOrder(m_textOrder);
}

void objTxtFile::MoveRecordsToPackedPlaces(const PackRun& run)
{
    // The loaded bytes become those of the packed file where they stand: each
    // kept record moves down to its new place (in file order, so no record is
    // overwritten before it moved) with the magic of that place, and the
    // carried record follows. The file is not read back into fresh memory.
    const bool caseSensitive = run.caseSensitive;
    for (const PackRun::Moved& m : run.kept) {
        Header header = HeaderAt(m.before);
        header.magic = m.after == 0 ? (caseSensitive ? MagicCaseSensitive : MagicIgnoreCase) : MagicNext;
        std::memmove(m_buffer + m.after, m_buffer + m.before, HeaderSize + header.length);
        EncodeHeader(header, m_buffer + m.after);
    }
    if (run.outcome.carried != 0) {
        const Header header{run.carriedAt == 0 ? (caseSensitive ? MagicCaseSensitive : MagicIgnoreCase) : MagicNext,
                            0, run.highestAfter, 2};
        EncodeHeader(header, m_buffer + run.carriedAt);
        m_buffer[run.carriedAt + HeaderSize] = 0;
        m_buffer[run.carriedAt + HeaderSize + 1] = 0;
    }
}
