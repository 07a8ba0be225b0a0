#include "store/objDataFile.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "store/PackWissel.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

using namespace StoreSupport;

namespace {

// The disk is set to work on a packed copy while it is still being written,
// in runs of this many bytes, so that the sync at its end waits for little more
// than the last run.
constexpr std::uint64_t kSchrijfRun = std::uint64_t{8} << 20;

// Starts the write-back of what the stream holds beyond aangezet once a run has
// gathered (not waited for; the sync at the end still makes the copy durable).
void StartSchrijven(StwFileStream& uit, std::uint64_t geschreven, std::uint64_t& aangezet)
{
    if (geschreven - aangezet < kSchrijfRun) return;
    StartWriteBack(uit.NativeHandle(), aangezet, geschreven - aangezet);
    aangezet = geschreven;
}

QString Num(std::uint64_t value)
{
    return QString::number(value);
}

QString MessageOf(const std::exception& error)
{
    if (const auto* stw = dynamic_cast<const StwError*>(&error)) return stw->Message();
    return QString::fromLocal8Bit(error.what());
}

// Up to count bytes in as many transfers as it takes; fewer only where the data ends.
std::int64_t GetVol(MemberStream& stream, unsigned char* data, std::int64_t count)
{
    std::int64_t got = 0;
    while (got < count) {
        const std::int64_t chunk = stream.Get(data + got, count - got);
        if (chunk <= 0) break;
        got += chunk;
    }
    return got;
}

// Reading is refused only while a registered worker owns the store, which may
// be rewriting the files under a reader; the read-only mode of the user (and of
// a tree another run holds) refuses changes, never the reading of the tree.
bool LezenToegestaan()
{
    const std::uint32_t eigenaar = nsStirwen::StoreThreadId.load();
    return !nsStirwen::ReadOnlyMode.load() || eigenaar == 0 || CurrentThreadId() == eigenaar;
}

} // namespace

objDataFile::objDataFile(bool direct, std::uint32_t slotSize) : MemberFile(direct), m_slotSize(slotSize)
{
    if (slotSize < 4 || slotSize > kMaxSlotSize) throw StwError(QStringLiteral("Onjuiste recordlengte"));
}

objDataFile::~objDataFile()
{
    // Nothing is flushed: a memory image that was not saved is given up.
    objDataFile::Close();
}

// ---- binding

bool objDataFile::Init(const QString& path, const QString& alias)
{
    std::lock_guard lock(m_mutex);
    m_fileName = path;
    m_alias = alias;
    m_onbruikbaar.clear();
    m_duurzameFout = false;
    // Only the tree's writer settles what an interrupted pack left behind.
    if (m_repairsCompanions && !SettlePackCompanions()) return false;
    return ConfirmMemberFile(m_fileName, m_alias, m_repairsCompanions);
}

// ---- mode

bool objDataFile::SetDirect(bool direct)
{
    std::lock_guard lock(m_mutex);
    // A memory image with changes goes to the disk first; when it cannot, the
    // file stays as it is, changes and all.
    if (!SaveBeforeSwitch(m_stream)) return false;
    m_direct = direct;
    Close();
    return true;
}

void objDataFile::ZetTestFaults(TestFaults faults)
{
    std::lock_guard lock(m_mutex);
    m_stream.Faults() = std::move(faults);
}

// ---- the stream

bool objDataFile::ExistsOnDisk() const
{
    // An open handle holds the file, and a memory image is the file until it is
    // flushed or dropped: the disk is only looked at when nothing is attached.
    if (m_stream.IsAttached()) return true;
    return !m_fileName.isEmpty() && QFileInfo::exists(m_fileName);
}

void objDataFile::BeginSchrijfSessie()
{
    std::lock_guard lock(m_mutex);
    ++m_sessies;
}

void objDataFile::EindSchrijfSessie()
{
    std::lock_guard lock(m_mutex);
    if (m_sessies == 0 || --m_sessies > 0) return;
    if (m_direct && m_stream.IsOpenForWriting()) ReopenForReading();
}

bool objDataFile::Open(StwOpenMode mode)
{
    std::lock_guard lock(m_mutex);
    // Inside a write session the handle opened for writing also reads.
    if (mode == StwOpenMode::Read && m_sessies > 0 && m_stream.IsOpenForWriting()) return true;
    return m_stream.Open(m_fileName, m_alias, mode, m_direct, m_realdirty, QStringLiteral("objDataFile::Open"));
}

void objDataFile::Close()
{
    std::lock_guard lock(m_mutex);
    m_stream.Close(m_fileName);
}

bool objDataFile::Flush()
{
    std::lock_guard lock(m_mutex);
    return m_stream.Flush(m_fileName, m_direct);
}

bool objDataFile::CreateFile(const QString& path)
{
    std::lock_guard lock(m_mutex);
    if (QFileInfo::exists(path)) return true;
    std::unique_ptr<StwAtomicFile> file;
    try {
        file = std::make_unique<StwAtomicFile>(path);
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("objDataFile::Create"), e);
        return false;
    }
    // The new file appears whole or not at all, so a short header never lands.
    try {
        const char header[HeaderSize] = {};
        const std::int64_t n = m_stream.Allowed(HeaderSize);
        if (n > 0) file->Stream().Write(header, n);
        if (n < HeaderSize) throw StwError(QStringLiteral("Kan geen header maken voor ") + path);
        file->Commit();
    } catch (const StwError& e) {
        DeveloperLogException(QStringLiteral("objDataFile::Create"), e);
        const QString message = QStringLiteral("Kan geen header maken voor ") + path;
        Log(message);
        ShowError(message);
        return false;
    }
    ZetAttributesKeepingArchive(path, FILE_ATTRIBUTE_READONLY);
    return true;
}

// ---- sizes

std::uint32_t objDataFile::Size()
{
    std::lock_guard lock(m_mutex);
    if (!LezenToegestaan() || !ExistsOnDisk() || !Open(StwOpenMode::Read)) return 0;
    const std::int64_t length = m_stream.Length();
    m_stream.Seek(length);
    return static_cast<std::uint32_t>(length);
}

std::uint32_t objDataFile::Count()
{
    std::lock_guard lock(m_mutex);
    return CountLocked();
}

std::uint32_t objDataFile::CountLocked()
{
    if (!LezenToegestaan() || !ExistsOnDisk() || !Open(StwOpenMode::Read)) return 0;
    const std::int64_t length = m_stream.Length();
    if (length < HeaderSize) return 0;
    const std::int64_t count = (length - HeaderSize) / m_slotSize;
    return static_cast<std::uint32_t>(
        std::min<std::int64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

bool objDataFile::CheckFileSize()
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t size = Size();
    const std::uint64_t count = CountLocked();
    const std::uint64_t expected = count * m_slotSize + HeaderSize;
    if (size == expected) return true;
    Log(m_alias + QStringLiteral(": bestandsgrootte niet correct: ") + Num(size) + QStringLiteral(" ipv ") +
        Num(expected) + QStringLiteral(". Records: ") + Num(count) + QStringLiteral(". Recordlengte: ") +
        Num(m_slotSize));
    return false;
}

// ---- reading

bool objDataFile::BeyondCount(std::uint32_t n, const char* access)
{
    const std::uint32_t count = CountLocked();
    if (n < count) return false;
    TestLog(QStringLiteral("Recordnummer te hoog bij ") + QString::fromLatin1(access) + m_alias +
            QStringLiteral(" (schrijf record ") + Num(n) + QStringLiteral(", aantal ") + Num(count) +
            QStringLiteral(")"));
    return true;
}

int objDataFile::ReadSlot(void* record, std::uint32_t n)
{
    std::lock_guard lock(m_mutex);
    // With the file attached, one positioned read of the status and the record
    // is the whole cost of a slot: the count is asked only when that read comes
    // up short, to tell a slot past the end from a failing read.
    if (!m_onbruikbaar.empty() && m_onbruikbaar.count(n)) return LeesFout;
    const bool attached = LezenToegestaan() && m_stream.IsAttached();
    if (!attached && BeyondCount(n, "lezen uit ")) return LeesBuiten;
    if (!Open(StwOpenMode::Read)) return LeesBuiten;
    try {
        unsigned char slot[kMaxSlotSize];
        const std::int64_t got = m_stream.GetAt(slot, m_slotSize, HeaderSize + std::int64_t(n) * m_slotSize);
        if (got < m_slotSize && attached && BeyondCount(n, "lezen uit ")) return LeesBuiten;
        if (got < 4) throw StwError(QStringLiteral("Kan recordinformatie niet lezen uit ") + m_alias);
        std::memcpy(record, slot + 4, static_cast<size_t>(got - 4));
        if (got < m_slotSize) throw StwError(QStringLiteral("Kan record niet lezen uit ") + m_alias);
        return qFromLittleEndian<std::int32_t>(slot) == 0 ? LeesOk : LeesVerwijderd;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objDataFile::LeesRecordUitDataBestand"), e);
        return LeesFout;
    }
}

int objDataFile::ReadSlots(SlotVisit visit, void* context)
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t count = CountLocked();
    if (count == 0) return LeesOk;
    if (!Open(StwOpenMode::Read)) return LeesBuiten;
    // Whole slots per transfer, about a mebibyte at a time: the file is read
    // front to back in a few hundred system calls instead of one per slot.
    constexpr std::uint32_t kBlockBytes = 1 << 20;
    const std::uint32_t perBlock = std::max<std::uint32_t>(1, kBlockBytes / m_slotSize);
    std::vector<unsigned char> block(std::size_t{perBlock} * m_slotSize);
    try {
        m_stream.Seek(HeaderSize);
        for (std::uint32_t n = 0; n < count;) {
            const std::uint32_t slots = std::min(perBlock, count - n);
            const std::int64_t wanted = std::int64_t{slots} * m_slotSize;
            const std::int64_t got = GetVol(m_stream, block.data(), wanted);
            const auto whole = static_cast<std::uint32_t>(got / m_slotSize);
            for (std::uint32_t i = 0; i < whole; ++i) {
                unsigned char* slot = block.data() + std::size_t{i} * m_slotSize;
                // A torn slot is visited as deleted: it names no record.
                if (!m_onbruikbaar.empty() && m_onbruikbaar.count(n + i)) qToLittleEndian<std::int32_t>(1, slot);
                visit(context, slot, n + i);
            }
            if (whole < slots)
                throw StwError(got % m_slotSize < 4 ? QStringLiteral("Kan recordinformatie niet lezen uit ") + m_alias
                                                    : QStringLiteral("Kan record niet lezen uit ") + m_alias);
            n += slots;
        }
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objDataFile::LeesRecordUitDataBestand"), e);
        return LeesFout;
    }
    return LeesOk;
}

// ---- changes

// A live slot at the current position: the status, then the record. Each failure
// names the part that could not be written, with the caller's wording.
void objDataFile::PutLiveSlot(const void* record, const QString& statusFailure, const QString& recordFailure)
{
    const unsigned char status[4] = {};
    m_stream.Put(status, 4, statusFailure + m_alias);
    m_stream.Put(record, m_slotSize - 4, recordFailure + m_alias);
}

void objDataFile::ClosingStep(bool markDirty)
{
    MarkChanged(markDirty);
    // A write session keeps the file open for writing until it ends.
    if (m_sessies == 0) ReopenForReading();
}

void objDataFile::ReopenForReading()
{
    // A failure was shown by the opening step, and the next read opens again.
    static_cast<void>(Open(StwOpenMode::Read));
}

template <class Steps> bool objDataFile::RunChange(const char* label, bool markDirty, Steps&& steps)
{
    if (m_duurzameFout) {
        // A file with a torn slot takes no more changes.
        Log(m_alias + QStringLiteral(": wijziging geweigerd na een schrijffout die niet kon worden teruggedraaid"));
        ClosingStep(false);
        return false;
    }
    Undo undo;
    try {
        steps(undo);
    } catch (const StwError& e) {
        FailChange(label, e, markDirty, undo);
        return false;
    }
    ClosingStep(markDirty);
    return true;
}

void objDataFile::Keep(Undo& undo, std::int64_t offset, std::int64_t count)
{
    QByteArray bytes(static_cast<qsizetype>(count), '\0');
    m_stream.Seek(offset);
    const std::int64_t got = m_stream.Get(bytes.data(), count);
    bytes.truncate(static_cast<qsizetype>(std::max<std::int64_t>(got, 0)));
    undo.restore.emplace_back(offset, std::move(bytes));
}

void objDataFile::FailChange(const char* label, const std::exception& error, bool markDirty, const Undo& undo)
{
    const QString message = MessageOf(error);
    DeveloperLogException(QString::fromLatin1(label), error);
    Log(message);
    // What reached the file is taken back, so the file holds what it held before
    // the change. When even that fails the reason is logged; a torn slot at the
    // end is still cut away by the next append.
    if (!undo.restore.empty() || undo.cutTo >= 0) {
        try {
            if (!Open(StwOpenMode::Write))
                throw StwError(QStringLiteral("Kan bestand niet in schrijf-modus openen ") + m_alias);
            for (auto it = undo.restore.rbegin(); it != undo.restore.rend(); ++it) {
                m_stream.Seek(it->first);
                m_stream.Put(it->second.constData(), it->second.size(),
                             QStringLiteral("Kan wijziging niet terugdraaien in ") + m_alias);
            }
            if (undo.cutTo >= 0 && m_stream.Length() > undo.cutTo) m_stream.CutTo(undo.cutTo);
        } catch (const StwError& e) {
            DeveloperLogException(QString::fromLatin1(label), e);
            Log(m_alias + QStringLiteral(": wijziging niet teruggedraaid: ") + e.Message());
            // The slots the change overwrote hold part new, part old bytes: no
            // read takes them for a record, no later change writes beside them,
            // and the program stops writing the tree.
            // A write that came up short before its first byte tore nothing:
            // only slots whose bytes differ from before (or cannot be read) count.
            bool gescheurd = false;
            for (const auto& [offset, bytes] : undo.restore) {
                if (bytes.isEmpty() || offset < HeaderSize) continue;
                QByteArray nu(bytes.size(), '\0');
                bool gelijk = false;
                try {
                    gelijk = m_stream.GetAt(nu.data(), nu.size(), offset) == nu.size() && nu == bytes;
                } catch (const StwError&) {
                    gelijk = false;
                }
                if (gelijk) continue;
                gescheurd = true;
                const auto eerste = static_cast<std::uint32_t>((offset - HeaderSize) / m_slotSize);
                const auto laatste = static_cast<std::uint32_t>((offset + bytes.size() - 1 - HeaderSize) / m_slotSize);
                for (std::uint32_t n = eerste; n <= laatste; ++n) m_onbruikbaar.insert(n);
            }
            if (!gescheurd) {
                if (!undo.shown) ShowError(message);
                ClosingStep(markDirty);
                return;
            }
            m_duurzameFout = true;
            nsStirwen::ReadOnlyMode = true;
            if (!undo.shown) ShowError(message);
            ShowError(QStringLiteral("Een wijziging in ") + m_alias +
                      QStringLiteral(" kon niet worden geschreven en niet worden teruggedraaid. De stamboom is nu "
                                     "alleen-lezen; sluit Stirwen en controleer de schijf."));
            ClosingStep(markDirty);
            return;
        }
    }
    if (!undo.shown) ShowError(message);
    ClosingStep(markDirty);
}

bool objDataFile::AppendSlot(const void* record, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (!Open(StwOpenMode::Write)) return false;
    return RunChange("objDataFile::Append", markDirty, [&](Undo& undo) {
        TestLog(m_alias + QStringLiteral(": append"));
        // The new slot goes right after the last whole one: a torn slot left by an
        // earlier failed append is cut away, so no record can shift.
        const std::int64_t length = m_stream.Length();
        const std::int64_t slots = length < HeaderSize ? 0 : (length - HeaderSize) / m_slotSize;
        const std::int64_t end = HeaderSize + slots * m_slotSize;
        if (length != end) m_stream.CutTo(end);
        undo.cutTo = end;
        m_stream.Seek(end);
        PutLiveSlot(record, QStringLiteral("Kan recordinformatie niet toevoegen aan "),
                    QStringLiteral("Kan record niet toevoegen aan "));
    });
}

bool objDataFile::AppendSlots(const void* records, std::size_t recordSize, std::uint32_t count, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (count == 0) return true;
    // The slots go out a block at a time; each is the status 0 and the record,
    // as one append writes it.
    constexpr std::uint32_t kBlockBytes = 1 << 20;
    const std::uint32_t perBlock = std::max<std::uint32_t>(1, kBlockBytes / m_slotSize);
    std::vector<unsigned char> block(std::size_t{std::min(perBlock, count)} * m_slotSize, 0);
    if (!Open(StwOpenMode::Write)) return false;
    return RunChange("objDataFile::Append", markDirty, [&](Undo& undo) {
        TestLog(m_alias + QStringLiteral(": append ") + Num(count));
        const std::int64_t length = m_stream.Length();
        const std::int64_t slots = length < HeaderSize ? 0 : (length - HeaderSize) / m_slotSize;
        const std::int64_t end = HeaderSize + slots * m_slotSize;
        if (length != end) m_stream.CutTo(end);
        // A short write stores none of the records.
        undo.cutTo = end;
        m_stream.Seek(end);
        const auto* source = static_cast<const unsigned char*>(records);
        for (std::uint32_t n = 0; n < count;) {
            const std::uint32_t slots = std::min(perBlock, count - n);
            for (std::uint32_t i = 0; i < slots; ++i) {
                unsigned char* slot = block.data() + std::size_t{i} * m_slotSize;
                std::memset(slot, 0, 4);
                std::memcpy(slot + 4, source + std::size_t(n + i) * recordSize, m_slotSize - 4);
            }
            m_stream.Put(block.data(), std::int64_t{slots} * m_slotSize,
                         QStringLiteral("Kan record niet toevoegen aan ") + m_alias);
            n += slots;
        }
    });
}

bool objDataFile::WriteSlot(const void* record, std::uint32_t n, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (BeyondCount(n, "schrijven naar ")) return false;
    if (!Open(StwOpenMode::Write)) return false;
    return RunChange("objDataFile::Write", markDirty, [&](Undo& undo) {
        TestLog(m_alias + QStringLiteral(": write #") + Num(n));
        const std::int64_t at = HeaderSize + std::int64_t(n) * m_slotSize;
        Keep(undo, at, m_slotSize);
        m_stream.Seek(at);
        PutLiveSlot(record, QStringLiteral("Kan recordinformatie niet schrijven naar "),
                    QStringLiteral("Kan record niet schrijven naar  "));
    });
}

std::uint32_t objDataFile::WriteSlots(const void* records, std::size_t recordSize, std::uint32_t first,
                                      std::uint32_t count, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed() || count == 0) return 0;
    if (std::uint64_t{first} + count > CountLocked()) {
        TestLog(QStringLiteral("Recordnummer te hoog bij schrijven naar ") + m_alias +
                QStringLiteral(" (schrijf records ") + Num(first) + QStringLiteral(" tot ") +
                Num(std::uint64_t{first} + count) + QStringLiteral(")"));
        return 0;
    }
    if (!Open(StwOpenMode::Write)) return 0;
    constexpr std::uint32_t kBlockBytes = 1 << 20;
    const std::uint32_t perBlock = std::max<std::uint32_t>(1, kBlockBytes / m_slotSize);
    const std::size_t blockBytes = std::size_t{std::min(perBlock, count)} * m_slotSize;
    std::vector<unsigned char> block(blockBytes);
    std::vector<unsigned char> oud(blockBytes);
    std::uint32_t klaar = 0;
    RunChange("objDataFile::Write", markDirty, [&](Undo& undo) {
        TestLog(m_alias + QStringLiteral(": write #") + Num(first) + QStringLiteral(" +") + Num(count));
        const auto* source = static_cast<const unsigned char*>(records);
        while (klaar < count) {
            const std::uint32_t slots = std::min(perBlock, count - klaar);
            const std::int64_t at = HeaderSize + std::int64_t(first + klaar) * m_slotSize;
            const std::int64_t bytes = std::int64_t{slots} * m_slotSize;
            // The bytes the block replaces: a slot torn by a short write goes
            // back to them.
            m_stream.Seek(at);
            std::int64_t gelezen = 0;
            while (gelezen < bytes) {
                const std::int64_t deel = m_stream.Get(oud.data() + gelezen, bytes - gelezen);
                if (deel <= 0) break;
                gelezen += deel;
            }
            for (std::uint32_t i = 0; i < slots; ++i) {
                unsigned char* slot = block.data() + std::size_t{i} * m_slotSize;
                std::memset(slot, 0, 4);
                std::memcpy(slot + 4, source + std::size_t(klaar + i) * recordSize, m_slotSize - 4);
            }
            m_stream.Seek(at);
            try {
                m_stream.Put(block.data(), bytes,
                             QStringLiteral("Kan record niet schrijven naar ") + m_alias);
            } catch (const StwError&) {
                // Only the slot the failure tore is taken back; the whole ones
                // before it stay written and are counted.
                // When even the position is lost, the whole block goes back.
                std::int64_t uit = 0;
                bool bekend = true;
                try {
                    uit = std::clamp<std::int64_t>(m_stream.Position() - at, 0, bytes);
                } catch (const StwError&) {
                    bekend = false;
                }
                const auto heel = bekend ? static_cast<std::uint32_t>(uit / m_slotSize) : 0u;
                const std::int64_t vanaf = std::int64_t{heel} * m_slotSize;
                const std::int64_t terug =
                    bekend ? std::min<std::int64_t>(uit > vanaf ? m_slotSize : 0, gelezen - vanaf) : gelezen;
                if (terug > 0)
                    undo.restore.emplace_back(
                        at + vanaf, QByteArray(reinterpret_cast<const char*>(oud.data() + vanaf), terug));
                klaar += heel;
                throw;
            }
            klaar += slots;
        }
    });
    return klaar;
}

bool objDataFile::DeleteSlot(std::uint32_t n, bool markDirty)
{
    std::lock_guard lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    // Marking a slot beyond the end would write a status into the gap and grow the
    // file by a torn slot.
    if (n >= CountLocked()) return false;
    if (!Open(StwOpenMode::Write)) return false;
    return RunChange("objDataFile::Delete", markDirty, [&](Undo& undo) {
        TestLog(m_alias + QStringLiteral(": delete #") + Num(n));
        const std::int64_t at = HeaderSize + std::int64_t(n) * m_slotSize;
        Keep(undo, at, 4);
        m_stream.Seek(at);
        unsigned char status[4];
        qToLittleEndian<std::int32_t>(1, status);
        m_stream.Put(status, 4, QStringLiteral("Kan record niet verwijderen in ") + m_alias);
        if (!Open(StwOpenMode::Read)) {
            undo.shown = true;
            throw StwError(QStringLiteral("Kan bestand niet in lees-modus openen ") + m_alias);
        }
        unsigned char header[HeaderSize] = {};
        m_stream.Seek(0);
        if (m_stream.Get(header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Kan fileheader niet lezen in ") + m_alias);
        undo.restore.emplace_back(0, QByteArray(reinterpret_cast<const char*>(header), HeaderSize));
        const std::uint32_t counter = qFromLittleEndian<std::uint32_t>(header + 16);
        qToLittleEndian<std::uint32_t>(counter + 1, header + 16);
        if (!Open(StwOpenMode::Write)) {
            undo.shown = true;
            throw StwError(QStringLiteral("Kan bestand niet in schrijf-modus openen ") + m_alias);
        }
        m_stream.Seek(0);
        m_stream.Put(header, HeaderSize, QStringLiteral("Kan fileheader niet schrijven in ") + m_alias);
    });
}

void objDataFile::ReadHeader(unsigned char (&header)[HeaderSize])
{
    if (!Open(StwOpenMode::Read)) throw StwError(QStringLiteral("Kan bestand niet openen ") + m_alias);
    m_stream.Seek(0);
    if (m_stream.Get(header, HeaderSize) < HeaderSize)
        throw StwError(QStringLiteral("Kan fileheader niet lezen in ") + m_alias);
}

std::int32_t objDataFile::ReadDeletedCount()
{
    std::lock_guard lock(m_mutex);
    unsigned char header[HeaderSize] = {};
    ReadHeader(header);
    return qFromLittleEndian<std::int32_t>(header + 16);
}

bool objDataFile::WriteDeletedCount(std::int32_t value)
{
    std::lock_guard lock(m_mutex);
    const auto fail = [&](const StwError& e) {
        DeveloperLogException(QStringLiteral("objDataFile::SetDeletedCount"), e);
        Log(e.Message());
        ShowError(e.Message());
        return false;
    };
    // A failed opening has told the user why.
    if (!Open(StwOpenMode::Read)) return false;
    unsigned char header[HeaderSize] = {};
    try {
        m_stream.Seek(0);
        if (m_stream.Get(header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Kan fileheader niet lezen in ") + m_alias);
    } catch (const StwError& e) {
        return fail(e);
    }
    const QByteArray old(reinterpret_cast<const char*>(header), HeaderSize);
    qToLittleEndian<std::int32_t>(value, header + 16);
    if (!Open(StwOpenMode::Write)) return false;
    try {
        m_stream.Seek(0);
        m_stream.Put(header, HeaderSize, QStringLiteral("Kan fileheader niet schrijven in ") + m_alias);
    } catch (const StwError& e) {
        // The counter goes back to what it was.
        try {
            m_stream.Seek(0);
            m_stream.Put(old.constData(), HeaderSize,
                         QStringLiteral("Kan fileheader niet herstellen in ") + m_alias);
        } catch (const StwError& undo) {
            DeveloperLogException(QStringLiteral("objDataFile::SetDeletedCount"), undo);
        }
        ReopenForReading();
        return fail(e);
    }
    ReopenForReading();
    return true;
}

// ---- pack

objDataFile::PackUitkomst objDataFile::Pack(const PackBezoek& bezoek, const PackVoorWissel& voorWissel)
{
    std::lock_guard lock(m_mutex);
    PackUitkomst uitkomst;
    const auto mislukt = [&](const QString& fout) {
        uitkomst.fout = fout;
        DeveloperLogError(QStringLiteral("objDataFile::Pack: ") + fout);
        return uitkomst;
    };
    if (!StoreAccessAllowed()) return mislukt(m_alias + QStringLiteral(": geweigerd (alleen-lezen)"));
    // A memory image with changes reaches the file first, so that the pack reads
    // what the file holds.
    if (!m_direct && m_stream.HasUnsavedImage() && !m_stream.FlushImage(m_fileName))
        return mislukt(QStringLiteral("Kan bestand niet schrijven: ") + m_alias);
    const std::uint32_t totaal = CountLocked();
    if (!Open(StwOpenMode::Read)) return mislukt(QStringLiteral("Kan bestand niet openen: ") + m_alias);

    // The companions are made and exchanged relative to the held folder.
    std::optional<PackWissel> wissel;
    try {
        wissel.emplace(m_fileName);
    } catch (const StwError& e) {
        return mislukt(e.Message());
    }
    const QString tijdelijk = m_fileName + QStringLiteral("$$$");
    bool recordGewijzigd = false;
    try {
        // A "$$$" left by an earlier pack is no part of the file: Init keeps the
        // file beside it, so it goes.
        wissel->RuimKopieOp();
        StwFileStream uit;
        wissel->MaakKopie(uit);
        uit.SkipChangeMarks();
        unsigned char header[HeaderSize] = {};
        m_stream.Seek(0);
        if (m_stream.Get(header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Onverwachte eof tijdens herstel van ") + m_alias);
        uit.Write(header, HeaderSize);

        constexpr std::uint32_t kBlockBytes = 1 << 20;
        const std::uint32_t perBlock = std::max<std::uint32_t>(1, kBlockBytes / m_slotSize);
        // The kept slots of a block close up in the block itself, which is
        // then written: no second block of fresh memory and no second copy.
        // The block stays with the thread, so that the packs of one run (the
        // clean-up's worker) read into memory already touched; it goes when
        // the thread ends.
        thread_local std::vector<unsigned char> blokVanDraad;
        if (blokVanDraad.size() < std::size_t{perBlock} * m_slotSize)
            blokVanDraad.resize(std::size_t{perBlock} * m_slotSize);
        std::vector<unsigned char>& blok = blokVanDraad;
        unsigned char voor[kMaxSlotSize];
        std::uint64_t geschreven = HeaderSize, aangezet = 0;
        m_stream.Seek(HeaderSize);
        for (std::uint32_t n = 0; n < totaal;) {
            const std::uint32_t slots = std::min(perBlock, totaal - n);
            const std::int64_t gewenst = std::int64_t{slots} * m_slotSize;
            if (GetVol(m_stream, blok.data(), gewenst) < gewenst)
                throw StwError(QStringLiteral("Onverwachte eof tijdens herstel van ") + m_alias);
            std::size_t vol = 0;
            for (std::uint32_t i = 0; i < slots; ++i) {
                const unsigned char* slot = blok.data() + std::size_t{i} * m_slotSize;
                if (qFromLittleEndian<std::int32_t>(slot) != 0) {
                    ++uitkomst.verwijderd;
                    continue;
                }
                unsigned char* doel = blok.data() + vol;
                if (doel != slot) std::memmove(doel, slot, m_slotSize);
                if (bezoek) {
                    std::memcpy(voor, doel + 4, m_slotSize - 4);
                    bezoek(doel + 4, uitkomst.behouden);
                    recordGewijzigd = recordGewijzigd || std::memcmp(voor, doel + 4, m_slotSize - 4) != 0;
                }
                ++uitkomst.behouden;
                vol += m_slotSize;
            }
            if (vol > 0) {
                if (m_stream.Allowed(static_cast<std::int64_t>(vol)) < static_cast<std::int64_t>(vol))
                    throw StwError(QStringLiteral("Kan bestand niet schrijven: ") + tijdelijk);
                uit.Write(blok.data(), static_cast<qint64>(vol));
                geschreven += vol;
                StartSchrijven(uit, geschreven, aangezet);
            }
            n += slots;
        }
        uit.Sync();
        uit.Close();
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("Bestandherstel::PackDataFile"), e);
        wissel->VerwijderKopie();
        uitkomst.behouden = uitkomst.verwijderd = 0;
        return mislukt(MessageOf(e));
    }
    if (voorWissel && !voorWissel(uitkomst.behouden)) {
        wissel->VerwijderKopie();
        return mislukt(m_alias + QStringLiteral(": pack opgegeven voor de wissel"));
    }

    // The exchange. The file's handle or image goes first, so that it can be
    // renamed; the read-only attribute is cleared for the same reason.
    m_stream.Close(m_fileName);
    const std::uint32_t attributenVoor = ReadFileAttributes(m_fileName);
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_ARCHIVE);
    if (!wissel->NaarBak()) {
        wissel->VerwijderKopie();
        if (attributenVoor != INVALID_FILE_ATTRIBUTES) SetFileAttributesLogged(m_fileName, attributenVoor);
        ReopenForReading();
        return mislukt(QStringLiteral("Kan bestand niet hernoemen: ") + m_alias);
    }
    // The rename syncs the folder, so the exchange is durable once it answers.
    if (!wissel->KopieOpZijnPlaats()) {
        // The old file goes back; when even that fails the next opening puts
        // "$$$" in its place (Init), and the file cannot be used before that.
        if (wissel->BakTerug()) {
            wissel->VerwijderKopie();
            if (attributenVoor != INVALID_FILE_ATTRIBUTES) SetFileAttributesLogged(m_fileName, attributenVoor);
            ReopenForReading();
            return mislukt(QStringLiteral("Kan bestand niet hernoemen: ") + m_alias);
        }
        uitkomst.stand = PackUitkomst::Stand::Kapot;
        return mislukt(QStringLiteral("Kan bestand niet hernoemen: ") + m_alias);
    }
    // The packed file is in place from here on: the caller brings what holds
    // record numbers of this file to the new ones.
    uitkomst.stand = PackUitkomst::Stand::Gepakt;
    if (!wissel->VerwijderBak()) Log(QStringLiteral("Kan .bak bestand niet verwijderen: ") + m_alias);
    const bool gewijzigd = uitkomst.verwijderd > 0 || recordGewijzigd;
    // An archive mark the file had stays: only a save of the tree clears it.
    const std::uint32_t archiefVoor =
        attributenVoor == INVALID_FILE_ATTRIBUTES ? 0 : attributenVoor & FILE_ATTRIBUTE_ARCHIVE;
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | (gewijzigd ? FILE_ATTRIBUTE_ARCHIVE : archiefVoor));
    if (gewijzigd) MarkChanged(recordGewijzigd);
    if (!Open(StwOpenMode::Read)) {
        uitkomst.stand = PackUitkomst::Stand::Kapot;
        return mislukt(QStringLiteral("Kan bestand niet openen: ") + m_alias);
    }
    return uitkomst;
}
