#include "store/objDataFile.h"

#include "base/DeveloperLog.h"
#include "base/FileOperations.h"
#include "base/Translate.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "store/StoreFileSupport.h"
#include "store/StoreGuard.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace store_support;

namespace {

const QString kBak = QStringLiteral("bak");
const QString kTemp = QStringLiteral("$$$");

QString Num(std::uint64_t value)
{
    return QString::number(value);
}

QString MessageOf(const std::exception& error)
{
    if (const auto* stw = dynamic_cast<const StwError*>(&error)) return stw->Message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

objDataFile::objDataFile(bool direct, std::uint32_t slotSize) : m_direct(direct), m_slotSize(slotSize)
{
    if (slotSize < 4 || slotSize > kMaxSlotSize) throw StwError(QStringLiteral("Onjuiste recordlengte"));
}

objDataFile::~objDataFile()
{
    // Nothing is flushed: a memory image that was not saved is given up.
    objDataFile::Close();
}

// ---- names

QString objDataFile::GetFileName()
{
    clsLock lock(m_mutex);
    return m_fileName;
}

QString objDataFile::GetAlias()
{
    clsLock lock(m_mutex);
    return m_alias;
}

void objDataFile::SetAlias(const QString& alias)
{
    clsLock lock(m_mutex);
    m_alias = alias;
}

bool objDataFile::Init(const QString& path, const QString& alias)
{
    clsLock lock(m_mutex);
    try {
        m_fileName = path;
        m_alias = alias;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objDataFile::Init"), e);
        throw StwError(QStringLiteral("Bestand ") + path + QStringLiteral(" niet geïnitialiseerd."));
    }

    const auto fail = [this](const QString& what) {
        const QString message = QStringLiteral("Bestand ") + m_alias +
                                QStringLiteral(" niet geïnitialiseerd (") + what + QStringLiteral(").");
        Log(message);
        throw StwError(message);
    };

    // A pack writes the packed copy as "$$$", moves the file to "bak", puts "$$$"
    // in its place and deletes "bak"; whichever step a crash interrupted, the
    // order below keeps a complete file.
    const QString bak = m_fileName + kBak;
    if (QFileInfo::exists(bak)) {
        SetFileAttributesLogged(bak, FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileLogged(bak)) fail(QStringLiteral("bak bestand niet verwijderd"));
    }
    const QString temp = m_fileName + kTemp;
    if (QFileInfo::exists(temp)) {
        SetFileAttributesLogged(temp, FILE_ATTRIBUTE_NORMAL);
        if (QFileInfo::exists(m_fileName)) {
            if (!DeleteFileLogged(temp)) fail(QStringLiteral("$$$ bestand niet verwijderd"));
        } else if (!RenameNoReplace(temp, m_fileName)) {
            fail(QStringLiteral("$$$ bestand niet hernoemd"));
        }
    }

    return ConfirmMemberFile(m_fileName, m_alias);
}

// ---- flags and mode

bool objDataFile::IsDirty()
{
    clsLock lock(m_mutex);
    return m_realdirty;
}

bool objDataFile::DirtyFlag()
{
    clsLock lock(m_mutex);
    return m_dirty;
}

void objDataFile::SetDirty(bool value)
{
    clsLock lock(m_mutex);
    m_dirty = value;
    m_realdirty = value;
}

bool objDataFile::IsDirect()
{
    clsLock lock(m_mutex);
    return m_direct;
}

void objDataFile::SetDirect(bool direct)
{
    clsLock lock(m_mutex);
    m_direct = direct;
    Close();
}

void objDataFile::SetTestFaults(TestFaults faults)
{
    clsLock lock(m_mutex);
    m_faults = std::move(faults);
}

// ---- the stream

bool objDataFile::HasStream() const
{
    return m_file != nullptr || m_hasImage;
}

void objDataFile::ReleaseStream()
{
    m_file.reset();
    m_hasImage = false;
    m_image = QByteArray();
    m_imagePos = 0;
}

bool objDataFile::ExistsOnDisk() const
{
    // An open handle holds the file, and a memory image is the file until it is
    // flushed or dropped: the disk is only looked at when nothing is attached.
    if (HasStream()) return true;
    return !m_fileName.isEmpty() && QFileInfo::exists(m_fileName);
}

bool objDataFile::Open(std::int16_t mode)
{
    clsLock lock(m_mutex);
    if (HasStream() && (!m_direct || m_openMode == mode)) return true;
    if (!HasStream() && !m_direct) {
        StwFileStream in(m_fileName, StwOpenMode::Read);
        QByteArray image = in.ReadAll();
        m_image = std::move(image);
        m_imagePos = 0;
        m_hasImage = true;
        return true;
    }
    // The handle in the other mode goes first: the attributes change under it.
    m_file.reset();
    m_file = OpenMemberStream(m_fileName, m_alias, mode, m_realdirty, m_faults.failOpen,
                              QStringLiteral("objDataFile::Open"));
    if (!m_file) return false;
    m_openMode = mode;
    return true;
}

void objDataFile::Close()
{
    clsLock lock(m_mutex);
    if (!HasStream()) return;
    ReleaseStream();
    SetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_READONLY);
}

std::int64_t objDataFile::Length() const
{
    if (m_file) return m_file->Size();
    return m_image.size();
}

void objDataFile::SeekTo(std::int64_t position)
{
    if (m_file)
        m_file->Seek(position);
    else
        m_imagePos = position;
}

std::int64_t objDataFile::Put(const void* data, std::int64_t count)
{
    std::int64_t n = count;
    if (m_faults.writeBudget >= 0) {
        n = std::min(n, m_faults.writeBudget);
        m_faults.writeBudget -= n;
    }
    if (n <= 0) return 0;
    if (m_file) {
        m_file->Write(data, n);
    } else {
        if (m_imagePos + n > m_image.size()) m_image.resize(m_imagePos + n, '\0');
        std::memcpy(m_image.data() + m_imagePos, data, static_cast<size_t>(n));
        m_imagePos += n;
    }
    return n;
}

std::int64_t objDataFile::Get(void* data, std::int64_t count)
{
    std::int64_t n = count;
    if (m_faults.readBudget >= 0) {
        n = std::min(n, m_faults.readBudget);
        m_faults.readBudget -= n;
    }
    if (n <= 0) return 0;
    if (m_file) return m_file->Read(data, n);
    n = std::clamp<std::int64_t>(m_image.size() - m_imagePos, 0, n);
    std::memcpy(data, m_image.constData() + m_imagePos, static_cast<size_t>(n));
    m_imagePos += n;
    return n;
}

void objDataFile::CutTo(std::int64_t length)
{
    if (m_file)
        m_file->SetSize(length);
    else
        m_image.resize(length, '\0');
}

void objDataFile::Flush()
{
    clsLock lock(m_mutex);
    if (!StoreAccessAllowed()) return;
    if (!HasStream() || m_direct) return;
    SetAttributesKeepingArchive(m_fileName, FILE_ATTRIBUTE_NORMAL);
    WriteFileAtomic(m_fileName, m_image);
    SetFileAttributesLogged(m_fileName, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

bool objDataFile::CreateFile(const QString& path)
{
    clsLock lock(m_mutex);
    if (QFileInfo::exists(path)) return true;
    std::unique_ptr<StwAtomicFile> file;
    try {
        file = std::make_unique<StwAtomicFile>(path);
    } catch (const StwError&) {
        return false;
    }
    // The new file appears whole or not at all, so a short header never lands.
    const char header[HeaderSize] = {};
    std::int64_t n = HeaderSize;
    if (m_faults.writeBudget >= 0) {
        n = std::min(n, m_faults.writeBudget);
        m_faults.writeBudget -= n;
    }
    if (n > 0) file->Stream().Write(header, n);
    if (n < HeaderSize) throw StwError(QStringLiteral("Kan geen header maken voor ") + path);
    file->Commit();
    SetAttributesKeepingArchive(path, FILE_ATTRIBUTE_READONLY);
    return true;
}

// ---- sizes

std::uint32_t objDataFile::Size()
{
    clsLock lock(m_mutex);
    if (!StoreAccessAllowed() || !ExistsOnDisk() || !Open(0)) return 0;
    const std::int64_t length = Length();
    SeekTo(length);
    return static_cast<std::uint32_t>(length);
}

std::uint32_t objDataFile::Count()
{
    clsLock lock(m_mutex);
    return CountLocked();
}

std::uint32_t objDataFile::CountLocked()
{
    if (!StoreAccessAllowed() || !ExistsOnDisk() || !Open(0)) return 0;
    const std::int64_t length = Length();
    if (length < HeaderSize) return 0;
    const std::int64_t count = (length - HeaderSize) / m_slotSize;
    return static_cast<std::uint32_t>(
        std::min<std::int64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

bool objDataFile::CheckFileSize()
{
    clsLock lock(m_mutex);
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

int objDataFile::ReadSlot(void* record, std::uint32_t n)
{
    clsLock lock(m_mutex);
    const std::uint32_t count = CountLocked();
    if (n >= count) {
        TestLog(QStringLiteral("Recordnummer te hoog bij lezen uit ") + m_alias +
                QStringLiteral(" (schrijf record ") + Num(n) + QStringLiteral(", aantal ") + Num(count) +
                QStringLiteral(")"));
        return LeesBuiten;
    }
    if (!Open(0)) return LeesBuiten;
    try {
        // One transfer for the status and the record: a scan of a large file
        // costs one system call per slot fewer.
        SeekTo(HeaderSize + std::int64_t(n) * m_slotSize);
        unsigned char slot[kMaxSlotSize];
        const std::int64_t got = Get(slot, m_slotSize);
        if (got < 4) throw StwError(QStringLiteral("Kan recordinformatie niet lezen uit ") + m_alias);
        std::memcpy(record, slot + 4, static_cast<size_t>(got - 4));
        if (got < m_slotSize) throw StwError(QStringLiteral("Kan record niet lezen uit ") + m_alias);
        return qFromLittleEndian<std::int32_t>(slot) == 0 ? LeesOk : LeesVerwijderd;
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("objDataFile::LeesRecordUitDataBestand"), e);
        return LeesFout;
    }
}

// ---- changes

// A live slot at the current position: the status, then the record. Each failure
// names the part that could not be written, with the caller's wording.
void objDataFile::PutLiveSlot(const void* record, const QString& statusFailure, const QString& recordFailure)
{
    unsigned char status[4] = {};
    if (Put(status, 4) < 4) throw StwError(statusFailure + m_alias);
    const std::int64_t recordBytes = m_slotSize - 4;
    if (Put(record, recordBytes) < recordBytes) throw StwError(recordFailure + m_alias);
}

void objDataFile::ClosingStep(bool markDirty)
{
    m_dirty = m_dirty || markDirty;
    m_realdirty = true;
    TestLog(m_alias + QStringLiteral(": dirty ") +
            (m_dirty ? QStringLiteral("true") : QStringLiteral("false")));
    TestLog(m_alias + QStringLiteral(": realdirty true"));
    Open(0);
}

void objDataFile::FailChange(const char* label, const std::exception& error, bool markDirty)
{
    DeveloperLogException(QString::fromLatin1(label), error);
    Log(MessageOf(error));
    ClosingStep(markDirty);
    throw;
}

bool objDataFile::AppendSlot(const void* record, bool markDirty)
{
    clsLock lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (!Open(1)) return false;
    try {
        TestLog(m_alias + QStringLiteral(": append"));
        // The new slot goes right after the last whole one: a torn slot left by an
        // earlier failed append is cut away, so no record can shift.
        const std::int64_t length = Length();
        const std::int64_t slots = length < HeaderSize ? 0 : (length - HeaderSize) / m_slotSize;
        const std::int64_t end = HeaderSize + slots * m_slotSize;
        if (length != end) CutTo(end);
        SeekTo(end);
        PutLiveSlot(record, QStringLiteral("Kan recordinformatie niet toevoegen aan "),
                    QStringLiteral("Kan record niet toevoegen aan "));
    } catch (const std::exception& e) {
        FailChange("objDataFile::Append", e, markDirty);
    }
    ClosingStep(markDirty);
    return true;
}

bool objDataFile::WriteSlot(const void* record, std::uint32_t n, bool markDirty)
{
    clsLock lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    if (const std::uint32_t count = CountLocked(); n >= count) {
        TestLog(QStringLiteral("Recordnummer te hoog bij schrijven naar ") + m_alias +
                QStringLiteral(" (schrijf record ") + Num(n) + QStringLiteral(", aantal ") + Num(count) +
                QStringLiteral(")"));
        return false;
    }
    if (!Open(1)) return false;
    try {
        TestLog(m_alias + QStringLiteral(": write #") + Num(n));
        SeekTo(HeaderSize + std::int64_t(n) * m_slotSize);
        PutLiveSlot(record, QStringLiteral("Kan recordinformatie niet schrijven naar "),
                    QStringLiteral("Kan record niet schrijven naar  "));
    } catch (const std::exception& e) {
        FailChange("objDataFile::Write", e, markDirty);
    }
    ClosingStep(markDirty);
    return true;
}

bool objDataFile::DeleteSlot(std::uint32_t n, bool markDirty)
{
    clsLock lock(m_mutex);
    if (!StoreAccessAllowed()) return false;
    // Marking a slot beyond the end would write a status into the gap and grow the
    // file by a torn slot.
    if (n >= CountLocked()) return false;
    if (!Open(1)) return false;
    try {
        TestLog(m_alias + QStringLiteral(": delete #") + Num(n));
        SeekTo(HeaderSize + std::int64_t(n) * m_slotSize);
        unsigned char status[4];
        qToLittleEndian<std::int32_t>(1, status);
        if (Put(status, 4) < 4) throw StwError(QStringLiteral("Kan record niet verwijderen in ") + m_alias);
        if (!Open(0)) throw StwError(QStringLiteral("Kan bestand niet in lees-modus openen ") + m_alias);
        unsigned char header[HeaderSize] = {};
        SeekTo(0);
        if (Get(header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Kan fileheader niet lezen in ") + m_alias);
        const std::uint32_t counter = qFromLittleEndian<std::uint32_t>(header + 16);
        qToLittleEndian<std::uint32_t>(counter + 1, header + 16);
        if (!Open(1)) throw StwError(QStringLiteral("Kan bestand niet in schrijf-modus openen ") + m_alias);
        SeekTo(0);
        if (Put(header, HeaderSize) < HeaderSize)
            throw StwError(QStringLiteral("Kan fileheader niet schrijven in ") + m_alias);
    } catch (const std::exception& e) {
        FailChange("objDataFile::Delete", e, markDirty);
    }
    ClosingStep(markDirty);
    return true;
}

std::int32_t objDataFile::ReadDeletedCount()
{
    clsLock lock(m_mutex);
    if (!Open(0)) throw StwError(QStringLiteral("Kan bestand niet openen ") + m_alias);
    unsigned char header[HeaderSize] = {};
    SeekTo(0);
    if (Get(header, HeaderSize) < HeaderSize)
        throw StwError(QStringLiteral("Kan fileheader niet lezen in ") + m_alias);
    return qFromLittleEndian<std::int32_t>(header + 16);
}

void objDataFile::WriteDeletedCount(std::int32_t value)
{
    clsLock lock(m_mutex);
    if (!Open(0)) throw StwError(QStringLiteral("Kan bestand niet openen ") + m_alias);
    unsigned char header[HeaderSize] = {};
    SeekTo(0);
    if (Get(header, HeaderSize) < HeaderSize)
        throw StwError(QStringLiteral("Kan fileheader niet lezen in ") + m_alias);
    qToLittleEndian<std::int32_t>(value, header + 16);
    if (!Open(1)) throw StwError(QStringLiteral("Kan bestand niet openen ") + m_alias);
    SeekTo(0);
    if (Put(header, HeaderSize) < HeaderSize)
        throw StwError(QStringLiteral("Kan fileheader niet schrijven in ") + m_alias);
    Open(0);
}
