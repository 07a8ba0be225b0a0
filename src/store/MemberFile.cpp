#include "store/MemberFile.h"

#include "base/DeveloperLog.h"
#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace StoreSupport;

// ---- in-place flushes

namespace {
// Scopes of FlushInPlaceScope on this thread.
thread_local int t_inPlace = 0;
// Changed chunks closer together than this go out in one write: the bytes
// between them are the file's own.
constexpr std::int64_t kJoinGapBytes = 64 * 1024;
} // namespace

FlushInPlaceScope::FlushInPlaceScope()
{
    ++t_inPlace;
}

FlushInPlaceScope::~FlushInPlaceScope()
{
    --t_inPlace;
}

bool FlushInPlaceScope::Active()
{
    return t_inPlace > 0;
}

// ---- the stream

namespace {

// Reads the file from its start into data, size bytes at most; answers the
// bytes read from the start without a gap, as one read to the end would. A
// large member is read in a few stretches side by side, each on a thread of
// its own (the first on the calling one): the fresh pages of the image are
// what such a read costs, each cleared and filled at its first touch, and
// that work then falls to several cores at once.
qint64 LeesBeeld(StwFileStream& in, char* data, qint64 size)
{
    constexpr qint64 kStuk = qint64{4} << 20;        // no stretch below this
    constexpr std::uintptr_t kGrotePagina = 2u << 20; // stretches meet on large-page boundaries
    const auto kernen = static_cast<qint64>(std::max(1u, std::thread::hardware_concurrency()));
    const int stukken = static_cast<int>(std::min<qint64>({4, kernen, size / kStuk}));
    if (stukken < 2) return in.Read(data, size);
    // Where stretch i begins (and i - 1 ends): an equal share of the file, moved
    // up to the next large page of the image, so no large page is faulted in
    // by two threads at once.
    std::vector<qint64> grens(static_cast<std::size_t>(stukken) + 1, size);
    grens[0] = 0;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    for (int i = 1; i < stukken; ++i) {
        const std::uintptr_t doel = begin + static_cast<std::uintptr_t>(size / stukken * i);
        const auto op = static_cast<qint64>((doel + kGrotePagina - 1) / kGrotePagina * kGrotePagina - begin);
        grens[std::size_t(i)] = std::clamp(op, grens[std::size_t(i) - 1], size);
    }
    const auto van = [&](int i) { return grens[std::size_t(i)]; };
    const auto lengte = [&](int i) { return grens[std::size_t(i) + 1] - grens[std::size_t(i)]; };
    std::vector<qint64> gelezen(static_cast<std::size_t>(stukken), 0);
    std::vector<std::exception_ptr> fouten(static_cast<std::size_t>(stukken));
    const auto lees = [&](int i) {
        try {
            if (lengte(i) > 0) gelezen[std::size_t(i)] = in.ReadAt(data + van(i), lengte(i), van(i));
        } catch (...) {
            fouten[std::size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> draden;
    draden.reserve(static_cast<std::size_t>(stukken));
    int gestart = 1;
    try {
        for (; gestart < stukken; ++gestart) draden.emplace_back(lees, gestart);
    } catch (const std::system_error&) {
        // No thread to be had: the rest is read here.
        for (int i = gestart; i < stukken; ++i) lees(i);
    }
    lees(0);
    for (std::thread& draad : draden) draad.join();
    for (const std::exception_ptr& fout : fouten)
        if (fout) std::rethrow_exception(fout);
    qint64 totaal = 0;
    for (int i = 0; i < stukken; ++i) {
        totaal += gelezen[std::size_t(i)];
        if (gelezen[std::size_t(i)] < lengte(i)) break;
    }
    return totaal;
}

} // namespace

MemberStream::MemberStream() = default;
MemberStream::~MemberStream() = default;

bool MemberStream::IsAttached() const
{
    return m_file != nullptr || m_hasImage;
}

void MemberStream::Release()
{
    m_file.reset();
    m_hasImage = false;
    m_image = QByteArray();
    m_imagePos = 0;
    m_imageChanged = false;
    ForgetChanges();
    m_disk = DiskStamp{};
}

MemberStream::DiskStamp MemberStream::StampOf(const QString& path)
{
    const StwFileStatus st = FileStatusNoFollow(path);
    if (!st.IsRegular()) return {};
    DiskStamp stamp;
    stamp.device = st.device;
    stamp.inode = st.inode;
    stamp.length = st.size;
    stamp.modifiedNs = st.modifiedNs;
    return stamp;
}

void MemberStream::MarkImageChanged(std::int64_t from, std::int64_t end)
{
    m_imageChanged = true;
    if (end <= from) return;
    const auto first = static_cast<std::size_t>(from / kChunkBytes);
    const auto last = static_cast<std::size_t>((end - 1) / kChunkBytes);
    if (m_changedChunks.size() <= last / 64) m_changedChunks.resize(last / 64 + 1, 0);
    for (std::size_t c = first; c <= last; ++c) m_changedChunks[c / 64] |= std::uint64_t{1} << (c % 64);
}

void MemberStream::ForgetChanges()
{
    m_changedChunks.clear();
}

bool MemberStream::Open(const QString& path, const QString& alias, StwOpenMode mode, bool direct, bool changed,
                        const QString& logLabel)
{
    if (IsAttached() && (!direct || m_openMode == mode)) return true;
    if (!IsAttached() && !direct) {
        try {
            if (m_faults.failOpen && m_faults.failOpen(StwOpenMode::Read))
                throw StwError(QStringLiteral("Kan bestand niet openen ") + path);
            StwFileStream in(path, StwOpenMode::Read);
            const DiskStamp stamp = StampOf(path);
            const qint64 size = in.Size();
            QByteArray image;
            if (size > 0) {
                image.resize(size);
                // A large member is read into large pages: far fewer page
                // faults while the read fills it.
                AdviseLargePages(image.data(), static_cast<std::size_t>(image.size()));
                image.resize(LeesBeeld(in, image.data(), size));
            }
            m_image = std::move(image);
            // The image is the file only when the whole of it was read.
            m_disk = stamp.length == m_image.size() && stamp.length == size ? stamp : DiskStamp{};
            ForgetChanges();
        } catch (const StwError& e) {
            DeveloperLogException(logLabel, e);
            m_image = QByteArray();
            ShowError(ExplainOpenError(path, alias, FolderAboveWorkingFolder(path)));
            return false;
        } catch (const std::bad_alloc&) {
            // A member too large for the memory left is refused, never the end of the run.
            m_image = QByteArray();
            const QString text = QStringLiteral("Kan bestand niet lezen (onvoldoende geheugen): ") + path;
            DeveloperLogError(text);
            ShowError(text);
            return false;
        }
        m_imagePos = 0;
        m_hasImage = true;
        return true;
    }
    // The handle in the other mode goes first: the attributes change under it.
    m_file.reset();
    // Made writable for a write of this stream: the next read puts read-only back.
    const bool afterWrite = m_madeWritable;
    if (mode == StwOpenMode::Write) m_madeWritable = true;
    m_file = OpenMemberStream(path, alias, mode, changed, afterWrite, m_faults.failOpen, logLabel);
    if (!m_file) return false;
    if (mode == StwOpenMode::Read) m_madeWritable = false;
    m_openMode = mode;
    return true;
}

void MemberStream::Close(const QString& path)
{
    if (!IsAttached() && !m_madeWritable) return;
    Release();
    // A stream that only read leaves the attributes as they are: a reader of
    // another run's tree changes nothing.
    if (m_madeWritable) ZetAttributesKeepingArchive(path, FILE_ATTRIBUTE_READONLY);
    m_madeWritable = false;
}

bool MemberStream::FlushFailed(const QString& where, const QString& path, const StwError& e)
{
    DeveloperLogException(where, e);
    ZetAttributesKeepingArchive(path, FILE_ATTRIBUTE_READONLY);
    ShowError(e.Message());
    return false;
}

bool MemberStream::Flushed(const QString& path)
{
    SetFileAttributesLogged(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    m_imageChanged = false;
    ForgetChanges();
    m_disk = StampOf(path);
    if (m_disk.length != m_image.size()) m_disk = DiskStamp{};
    return true;
}

bool MemberStream::FlushImage(const QString& path)
{
    if (!m_hasImage) return true;
    try {
        ZetAttributesKeepingArchive(path, FILE_ATTRIBUTE_NORMAL);
        WriteFileAtomic(path, m_image);
    } catch (const StwError& e) {
        return FlushFailed(QStringLiteral("MemberStream::FlushImage"), path, e);
    }
    return Flushed(path);
}

bool MemberStream::FlushInPlace(const QString& path)
{
    const std::int64_t length = m_image.size();
    // The stretches to write, in file order: runs of changed chunks, joined
    // across small gaps, cut at the end of the image.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    for (std::size_t w = 0; w < m_changedChunks.size(); ++w) {
        for (std::uint64_t bits = m_changedChunks[w]; bits != 0; bits &= bits - 1) {
            const auto chunk = static_cast<std::int64_t>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
            const std::int64_t from = chunk * kChunkBytes;
            const std::int64_t end = std::min(from + kChunkBytes, length);
            if (from >= end) continue;
            if (!runs.empty() && from - runs.back().second < kJoinGapBytes)
                runs.back().second = end;
            else
                runs.emplace_back(from, end);
        }
    }
    try {
        ZetAttributesKeepingArchive(path, FILE_ATTRIBUTE_NORMAL);
        // Only the file the image came from, unchanged since, not open
        // elsewhere and with no other name to share its bytes; any other is
        // replaced whole.
        StwFileStream out;
        if (!out.TryOpen(path, StwOpenMode::Write)) return FlushImage(path);
        const DiskStamp now = StampOf(path);
        const StwFileStatus st = m_disk.length >= 0 ? FileStatusOf(out.NativeHandle()) : StwFileStatus{};
        const bool same = m_disk.length >= 0 && st.Exists() && st.links == 1 && st.inode == m_disk.inode && now.device == m_disk.device &&
                          now.inode == m_disk.inode && now.length == m_disk.length &&
                          now.modifiedNs == m_disk.modifiedNs;
        if (!same) {
            out.Close();
            return FlushImage(path);
        }
        for (const auto& [from, end] : runs) {
            out.Seek(from);
            out.Write(m_image.constData() + from, end - from);
        }
        if (length != m_disk.length) out.ZetSize(length);
        out.Sync();
        out.Close();
    } catch (const StwError& e) {
        // The changes stay marked: a later flush writes them all again.
        return FlushFailed(QStringLiteral("MemberStream::FlushInPlace"), path, e);
    }
    return Flushed(path);
}

bool MemberStream::Flush(const QString& path, bool direct)
{
    if (!m_hasImage || direct) return true;
    if (!StoreAccessAllowed()) return false;
    // An image without a change since it was loaded or last written is what
    // the file holds: the file is left as it is, unless its size tells that
    // it was cut or grown behind the store's back.
    if (!m_imageChanged) {
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink() && info.size() == m_image.size()) return true;
    }
    if (m_imageChanged && FlushInPlaceScope::Active()) return FlushInPlace(path);
    return FlushImage(path);
}

std::int64_t MemberStream::Length() const
{
    if (m_file) return m_file->Size();
    return m_image.size();
}

std::int64_t MemberStream::Position() const
{
    if (m_file) return m_file->Position();
    return m_imagePos;
}

void MemberStream::Seek(std::int64_t position)
{
    if (m_file)
        m_file->Seek(position);
    else
        m_imagePos = position;
}

std::int64_t MemberStream::Allowed(std::int64_t count)
{
    return m_faults.TakeWrite(count);
}

void MemberStream::Put(const void* data, std::int64_t count, const QString& failure)
{
    const std::int64_t n = Allowed(count);
    if (n > 0) {
        if (m_file) {
            m_file->Write(data, n);
        } else {
            // Bytes between the end and a position sought past it read as zero,
            // as in a file; the bytes written need no filling first.
            const qsizetype room = m_image.capacity();
            const std::int64_t from = std::min<std::int64_t>(m_imagePos, m_image.size());
            if (m_imagePos > m_image.size()) m_image.resize(m_imagePos, '\0');
            if (m_imagePos + n > m_image.size()) m_image.resize(m_imagePos + n);
            // An image that grows to hundreds of megabytes (a bulk append) is
            // filled in large pages: far fewer page faults.
            if (m_image.capacity() != room)
                AdviseLargePages(m_image.data(), static_cast<std::size_t>(m_image.capacity()));
            std::memcpy(m_image.data() + m_imagePos, data, static_cast<std::size_t>(n));
            m_imagePos += n;
            MarkImageChanged(from, m_imagePos);
        }
    }
    if (n < count) throw StwError(failure);
}

std::int64_t MemberStream::Get(void* data, std::int64_t count)
{
    std::int64_t n = count;
    if (m_faults.readBudget >= 0) {
        n = std::min(n, m_faults.readBudget);
        m_faults.readBudget -= n;
    }
    if (n <= 0) return 0;
    if (m_file) return m_file->Read(data, n);
    n = std::clamp<std::int64_t>(m_image.size() - m_imagePos, 0, n);
    std::memcpy(data, m_image.constData() + m_imagePos, static_cast<std::size_t>(n));
    m_imagePos += n;
    return n;
}

std::int64_t MemberStream::GetAt(void* data, std::int64_t count, std::int64_t position)
{
    std::int64_t n = count;
    if (m_faults.readBudget >= 0) {
        n = std::min(n, m_faults.readBudget);
        m_faults.readBudget -= n;
    }
    if (n <= 0 || position < 0) return 0;
    if (m_file) return m_file->ReadAt(data, n, position);
    n = std::clamp<std::int64_t>(m_image.size() - position, 0, n);
    std::memcpy(data, m_image.constData() + position, static_cast<std::size_t>(n));
    return n;
}

void MemberStream::CutTo(std::int64_t length)
{
    if (m_faults.failCut) throw StwError(QStringLiteral("Inkorten mislukt"));
    if (m_file)
        m_file->ZetSize(length);
    else if (length != m_image.size()) {
        const std::int64_t from = m_image.size();
        m_image.resize(length, '\0');
        // Bytes added read as zero and must reach the file; a cut is the
        // file's new length.
        MarkImageChanged(from, length);
    }
}

// ---- the member file

MemberFile::MemberFile(bool direct, QString fileName, QString alias)
    : m_fileName(std::move(fileName)), m_alias(std::move(alias)), m_direct(direct)
{
}

MemberFile::~MemberFile() = default;

void MemberFile::SetAlias(const QString& alias)
{
    std::lock_guard lock(m_mutex);
    m_alias = alias;
}

void MemberFile::ZetRepairsCompanions(bool repairs)
{
    std::lock_guard lock(m_mutex);
    m_repairsCompanions = repairs;
}

void MemberFile::SetDirty(bool value)
{
    std::lock_guard lock(m_mutex);
    m_dirty = value;
    m_realdirty = value;
}

bool MemberFile::CreateEmpty(const QString& path)
{
    if (QFileInfo::exists(path)) return false;
    StwFileStream stream;
    if (!stream.TryOpen(path, StwOpenMode::CreateNew)) return false;
    stream.Close();
    return ZetAttributesKeepingArchive(path, FILE_ATTRIBUTE_READONLY);
}

namespace {
std::atomic<std::uint64_t> gWijzigingen{0};
}

std::uint64_t MemberFile::Wijzigingen()
{
    return gWijzigingen.load(std::memory_order_acquire);
}

void MemberFile::MarkChanged(bool markDirty)
{
    gWijzigingen.fetch_add(1, std::memory_order_acq_rel);
    m_dirty = m_dirty || markDirty;
    m_realdirty = true;
    // Called for every record of a bulk fill: the lines are only made when
    // they are logged.
    if (!nsStirwen::TestMode.load()) return;
    TestLog(m_alias + QStringLiteral(": dirty ") + (m_dirty ? QStringLiteral("true") : QStringLiteral("false")));
    TestLog(m_alias + QStringLiteral(": realdirty true"));
}

bool MemberFile::SaveBeforeSwitch(MemberStream& stream)
{
    if (!stream.HasUnsavedImage() || stream.Flush(m_fileName, m_direct)) return true;
    Log(m_alias + QStringLiteral(": wijzigingen niet opgeslagen, modus niet gewisseld"));
    return false;
}

bool MemberFile::SettlePackCompanions()
{
    const auto fail = [&](const QString& what) {
        const QString failure = QStringLiteral("Bestand ") + m_alias + QStringLiteral(" niet geïnitialiseerd (") +
                                what + QStringLiteral(").");
        Log(failure);
        DeveloperLogError(failure);
        ShowError(failure);
        return false;
    };
    const QString bak = m_fileName + QStringLiteral("bak");
    if (QFileInfo::exists(bak)) {
        SetFileAttributesLogged(bak, FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileLogged(bak)) return fail(QStringLiteral("bak bestand niet verwijderd"));
    }
    const QString temp = m_fileName + QStringLiteral("$$$");
    if (QFileInfo::exists(temp)) {
        SetFileAttributesLogged(temp, FILE_ATTRIBUTE_NORMAL);
        if (QFileInfo::exists(m_fileName)) {
            if (!DeleteFileLogged(temp)) return fail(QStringLiteral("$$$ bestand niet verwijderd"));
        } else if (!RenameNoReplace(temp, m_fileName)) {
            return fail(QStringLiteral("$$$ bestand niet hernoemd"));
        }
    }
    return true;
}

bool MemberFile::SettleOldCompanion()
{
    const QString old = m_fileName + QStringLiteral("old");
    if (!QFileInfo::exists(old)) return true;
    // A rewrite publishes its new file whole before it deletes "old"; a file
    // under the own name is therefore complete, and a missing one means the
    // rewrite stopped before it could publish: the previous index is "old".
    ZetAttributesKeepingArchive(old, FILE_ATTRIBUTE_NORMAL);
    if (QFileInfo::exists(m_fileName)) return DeleteFileLogged(old);
    return RenameNoReplace(old, m_fileName);
}

bool MemberFile::AwaitFileDuringRewrite()
{
    const QString old = m_fileName + QStringLiteral("old");
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(m_fileName)) {
        if (!QFileInfo::exists(old) || waited.elapsed() >= kRewriteWaitMs) return QFileInfo::exists(m_fileName);
        QThread::msleep(5);
    }
    return true;
}
