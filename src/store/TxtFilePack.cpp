// The clean-up of a text store: the walk that finds unused, released, shadowed
// and damaged records, and the pack that writes the store anew without them.

#include "store/TxtFile.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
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

#include <algorithm>
#include <new>
#include <optional>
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
    const auto reload = [&] {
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
