#include "platform/ZipArchief.h"

#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"
#include "platform/TijdelijkeNamen.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kBlok = 1 << 20;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

[[noreturn]] void Fout(const QString& wat, const QString& pad)
{
    throw StwError(wat + QStringLiteral(": ") + pad);
}

void Le16(QByteArray& b, std::uint32_t v)
{
    char r[2];
    qToLittleEndian(static_cast<std::uint16_t>(v), r);
    b.append(r, 2);
}

void Le32(QByteArray& b, std::uint32_t v)
{
    char r[4];
    qToLittleEndian(v, r);
    b.append(r, 4);
}

} // namespace

namespace Zip {

bool VeiligeNaam(const QString& naam)
{
    // One pass, no copy: the check runs for every stored path of a tree.
    if (naam.isEmpty()) return false;
    const auto scheiding = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (scheiding(naam.at(0))) return false;
    if (naam.size() >= 2 && naam.at(1) == QLatin1Char(':')) return false;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= naam.size(); ++i) {
        if (i < naam.size()) {
            const char16_t c = naam.at(i).unicode();
            if (c < 0x20 || c == 0x7F) return false;
            if (!scheiding(naam.at(i))) continue;
        }
        // A name between separators ends here: not empty, not "." and not "..".
        const qsizetype lengte = i - begin;
        if (lengte == 0) return false;
        if (lengte <= 2 && naam.at(begin) == QLatin1Char('.') &&
            (lengte == 1 || naam.at(begin + 1) == QLatin1Char('.')))
            return false;
        begin = i + 1;
    }
    return true;
}

std::uint32_t DosTijd(std::int64_t seconden)
{
    const std::time_t t = static_cast<std::time_t>(seconden);
    std::tm tm{};
    if (!::localtime_r(&t, &tm) || tm.tm_year < 80) return 0x00210000u;
    if (tm.tm_year > 207) tm.tm_year = 207;
    const std::uint32_t datum = (static_cast<std::uint32_t>(tm.tm_year - 80) << 9) |
                                (static_cast<std::uint32_t>(tm.tm_mon + 1) << 5) | static_cast<std::uint32_t>(tm.tm_mday);
    const std::uint32_t tijd = (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
                               (static_cast<std::uint32_t>(tm.tm_min) << 5) | static_cast<std::uint32_t>(tm.tm_sec / 2);
    return (datum << 16) | tijd;
}

} // namespace Zip

// ---- writing

struct ZipSchrijver::Entry
{
    QByteArray naam; // UTF-8
    std::uint32_t dos = 0;
    std::uint32_t crc = 0;
    std::uint32_t gepakt = 0;
    std::uint32_t grootte = 0;
    std::uint32_t offset = 0;
};

namespace {

// The temporary archive: a random name beside the target, exclusive, no link.
QString TijdelijkBeside(const QString& doel, StwFileStream& stream)
{
    const QFileInfo info(doel);
    return CreateUniqueFile(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1String(TijdelijkeNamen::kArchiefStaart),
                            stream);
}

} // namespace

ZipSchrijver::ZipSchrijver(const QString& doel)
    : m_doel(doel), m_stream(std::make_unique<StwFileStream>()), m_entries(std::make_unique<std::vector<Entry>>())
{
    if (doel.isEmpty()) Fout(QStringLiteral("Kan archief niet maken (geen naam)"), doel);
    m_temp = TijdelijkBeside(doel, *m_stream);
}

ZipSchrijver::~ZipSchrijver()
{
    if (!m_klaar) Verwerp();
}

int ZipSchrijver::Aantal() const
{
    return static_cast<int>(m_entries->size());
}

void ZipSchrijver::Verwerp() noexcept
{
    if (m_klaar) return;
    m_klaar = true;
    m_stream->Close();
    if (!m_temp.isEmpty()) ::unlink(QFile::encodeName(m_temp).constData());
}

void ZipSchrijver::VoegToe(const QString& bron, const QString& naam)
{
    if (m_klaar) Fout(QStringLiteral("Archief is al gesloten"), m_doel);
    const QString entryNaam = naam.isEmpty() ? QFileInfo(bron).fileName() : naam;
    const QByteArray naam8 = entryNaam.toUtf8();
    if (naam8.isEmpty() || naam8.size() > 0xFFFF) Fout(QStringLiteral("Ongeldige naam in archief"), bron);
    if (m_entries->size() >= 0xFFFF) Fout(QStringLiteral("Te veel bestanden voor het archief"), m_doel);

    StwFileStream in(bron, StwOpenMode::Read); // no link, regular files only
    struct stat st;
    if (::fstat(in.NativeHandle(), &st) != 0) Fout(QStringLiteral("Kan bestand niet lezen"), bron);

    const qint64 start = m_stream->Size();
    if (static_cast<std::uint64_t>(start) > kMax32) Fout(QStringLiteral("Archief te groot"), m_doel);
    Entry e;
    e.naam = naam8;
    e.dos = Zip::DosTijd(static_cast<std::int64_t>(st.st_mtime));
    e.offset = static_cast<std::uint32_t>(start);

    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        Fout(QStringLiteral("Kan niet comprimeren"), bron);
    struct Einde
    {
        z_stream* z;
        ~Einde() { deflateEnd(z); }
    } einde{&z};
    try {
        m_stream->Seek(start);
        QByteArray kop;
        Le32(kop, 0x04034b50);
        Le16(kop, 20);
        Le16(kop, 0x0800);
        Le16(kop, 8);
        Le16(kop, e.dos & 0xFFFF);
        Le16(kop, e.dos >> 16);
        Le32(kop, 0); // CRC and sizes follow when the data is written
        Le32(kop, 0);
        Le32(kop, 0);
        Le16(kop, static_cast<std::uint32_t>(naam8.size()));
        Le16(kop, 0);
        kop += naam8;
        m_stream->Write(kop);

        std::vector<unsigned char> lees(kBlok), uit(kBlok + 1024);
        std::uint64_t grootte = 0, gepakt = 0;
        uLong crc = crc32(0, nullptr, 0);
        for (;;) {
            const qint64 n = in.Read(lees.data(), kBlok);
            grootte += static_cast<std::uint64_t>(n);
            if (grootte > kMax32) Fout(QStringLiteral("Bestand te groot voor het archief"), bron);
            crc = crc32(crc, lees.data(), static_cast<uInt>(n));
            z.next_in = lees.data();
            z.avail_in = static_cast<uInt>(n);
            const int flush = n < kBlok ? Z_FINISH : Z_NO_FLUSH;
            int rc = Z_OK;
            do {
                z.next_out = uit.data();
                z.avail_out = static_cast<uInt>(uit.size());
                rc = deflate(&z, flush);
                if (rc == Z_STREAM_ERROR) Fout(QStringLiteral("Kan niet comprimeren"), bron);
                const qint64 klaar = static_cast<qint64>(uit.size() - z.avail_out);
                gepakt += static_cast<std::uint64_t>(klaar);
                if (klaar > 0) m_stream->Write(uit.data(), klaar);
            } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
            if (flush == Z_FINISH) break;
        }
        if (gepakt > kMax32 || static_cast<std::uint64_t>(m_stream->Position()) > kMax32)
            Fout(QStringLiteral("Archief te groot"), m_doel);
        e.crc = static_cast<std::uint32_t>(crc);
        e.gepakt = static_cast<std::uint32_t>(gepakt);
        e.grootte = static_cast<std::uint32_t>(grootte);
        QByteArray maten;
        Le32(maten, e.crc);
        Le32(maten, e.gepakt);
        Le32(maten, e.grootte);
        const qint64 einde = m_stream->Position();
        m_stream->Seek(start + 14);
        m_stream->Write(maten);
        m_stream->Seek(einde);
    } catch (...) {
        // The entry is cut off again; the entries before it stay whole.
        try {
            m_stream->ZetSize(start);
            m_stream->Seek(start);
        } catch (...) {
            Verwerp();
        }
        throw;
    }
    m_entries->push_back(e);
}

void ZipSchrijver::Sluit()
{
    if (m_klaar) Fout(QStringLiteral("Archief is al gesloten"), m_doel);
    try {
        const qint64 cdStart = m_stream->Size();
        QByteArray cd;
        for (const Entry& e : *m_entries) {
            Le32(cd, 0x02014b50);
            Le16(cd, 20);
            Le16(cd, 20);
            Le16(cd, 0x0800);
            Le16(cd, 8);
            Le16(cd, e.dos & 0xFFFF);
            Le16(cd, e.dos >> 16);
            Le32(cd, e.crc);
            Le32(cd, e.gepakt);
            Le32(cd, e.grootte);
            Le16(cd, static_cast<std::uint32_t>(e.naam.size()));
            Le16(cd, 0); // extra
            Le16(cd, 0); // comment
            Le16(cd, 0); // disk
            Le16(cd, 0); // internal attributes
            Le32(cd, 0); // external attributes
            Le32(cd, e.offset);
            cd += e.naam;
        }
        if (static_cast<std::uint64_t>(cdStart) + static_cast<std::uint64_t>(cd.size()) > kMax32)
            Fout(QStringLiteral("Archief te groot"), m_doel);
        Le32(cd, 0x06054b50);
        Le16(cd, 0);
        Le16(cd, 0);
        Le16(cd, static_cast<std::uint32_t>(m_entries->size()));
        Le16(cd, static_cast<std::uint32_t>(m_entries->size()));
        Le32(cd, static_cast<std::uint32_t>(cd.size() - 0)); // patched below
        Le32(cd, static_cast<std::uint32_t>(cdStart));
        Le16(cd, 0);
        const std::uint32_t cdGrootte = static_cast<std::uint32_t>(cd.size() - 22);
        qToLittleEndian(cdGrootte, cd.data() + cd.size() - 10);
        m_stream->Seek(cdStart);
        m_stream->Write(cd);
        m_stream->Sync();
        m_stream->Close();
        if (!ReplaceByRename(m_temp, m_doel)) Fout(QStringLiteral("Kan archief niet op zijn plaats zetten"), m_doel);
        m_klaar = true;
    } catch (...) {
        Verwerp();
        throw;
    }
}

// ---- reading

namespace {

// One entry's stat and its opened data, closed when it goes; throws on failure.
struct EntryOpen
{
    zip_t* za;
    int i;
    QString pad;
    zip_stat_t st;
    mutable zip_file_t* f = nullptr;
    EntryOpen(zip_t* a, int index, const QString& p) : za(a), i(index), pad(p)
    {
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            Fout(QStringLiteral("Kan bestand niet uit het archief lezen"), pad);
    }
    ~EntryOpen()
    {
        if (f) zip_fclose(f);
    }
    EntryOpen(const EntryOpen&) = delete;
    EntryOpen& operator=(const EntryOpen&) = delete;
    zip_file_t* Open() const
    {
        f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (!f) Fout(QStringLiteral("Kan bestand niet uit het archief lezen"), pad);
        return f;
    }
};

} // namespace

struct ZipLezer::Data
{
    StwFileStream stream; // holds the shared lock while libzip reads through a copy
    zip_t* za = nullptr;
    ~Data()
    {
        if (za) zip_discard(za);
    }
};

ZipLezer::ZipLezer(const QString& pad) : m_d(std::make_unique<Data>()), m_pad(pad)
{
    m_d->stream.Open(pad, StwOpenMode::Read);
    const int kopie = ::fcntl(m_d->stream.NativeHandle(), F_DUPFD_CLOEXEC, 0);
    if (kopie < 0) Fout(QStringLiteral("Kan archief niet lezen"), pad);
    FILE* f = ::fdopen(kopie, "rb");
    if (!f) {
        ::close(kopie);
        Fout(QStringLiteral("Kan archief niet lezen"), pad);
    }
    zip_error_t fout;
    zip_error_init(&fout);
    zip_source_t* bron = zip_source_filep_create(f, 0, -1, &fout);
    if (!bron) {
        std::fclose(f);
        zip_error_fini(&fout);
        Fout(QStringLiteral("Kan archief niet lezen"), pad);
    }
    m_d->za = zip_open_from_source(bron, ZIP_RDONLY | ZIP_CHECKCONS, &fout);
    zip_error_fini(&fout);
    if (!m_d->za) {
        zip_source_free(bron);
        Fout(QStringLiteral("Geen geldig archief"), pad);
    }
}

ZipLezer::~ZipLezer() = default;

int ZipLezer::Aantal() const
{
    const zip_int64_t n = zip_get_num_entries(m_d->za, 0);
    return n < 0 ? 0 : static_cast<int>(std::min<zip_int64_t>(n, 0x7FFFFFFF));
}

QString ZipLezer::Naam(int i) const
{
    const char* naam = zip_get_name(m_d->za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    QString n = naam ? QString::fromUtf8(naam) : QString();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n;
}

std::uint32_t ZipLezer::Grootte(int i) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_d->za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return 0;
    return static_cast<std::uint32_t>(st.size);
}

std::uint64_t ZipLezer::Grootte64(int i) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_d->za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return 0;
    return st.size;
}

std::uint64_t ZipLezer::GecomprimeerdeGrootte(int i) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_d->za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE))
        return 0;
    return st.comp_size;
}

bool ZipLezer::IsKoppeling(int i) const
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(m_d->za, static_cast<zip_uint64_t>(i), 0, &opsys, &attr) != 0) return false;
    return opsys == ZIP_OPSYS_UNIX && ((attr >> 16) & S_IFMT) == S_IFLNK;
}

std::int64_t ZipLezer::Tijd(int i) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_d->za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME))
        return 0;
    return static_cast<std::int64_t>(st.mtime);
}

QByteArray ZipLezer::LeesBegin(int i, qint64 maxBytes) const
{
    if (!Zip::VeiligeNaam(Naam(i)) || IsKoppeling(i))
        Fout(QStringLiteral("Ongeldige naam in archief (buiten de map)"), Naam(i));
    const EntryOpen entry(m_d->za, i, m_pad);
    const zip_stat_t& st = entry.st;
    if (st.size > 0xFFFFFFFFull || ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > 0xFFFFFFFFull))
        Fout(QStringLiteral("Bestand in het archief is groter dan opgegeven"), m_pad);
    zip_file_t* zf = entry.Open();
    const qint64 gewenst = std::max<qint64>(0, std::min<qint64>(maxBytes, static_cast<qint64>(st.size)));
    QByteArray uit(gewenst, '\0');
    qint64 gelezen = 0;
    while (gelezen < gewenst) {
        const zip_int64_t n =
            zip_fread(zf, uit.data() + gelezen, static_cast<zip_uint64_t>(gewenst - gelezen));
        if (n < 0) Fout(QStringLiteral("Beschadigd bestand in het archief"), m_pad);
        if (n == 0) break;
        gelezen += n;
    }
    if (gelezen != gewenst) Fout(QStringLiteral("Beschadigd bestand in het archief"), m_pad);
    return uit;
}

void ZipLezer::PakUit(int i, const QString& map, const QString& naamInMap) const
{
    if (!Zip::VeiligeNaam(naamInMap) || IsKoppeling(i))
        Fout(QStringLiteral("Ongeldige naam in archief (buiten de map)"), naamInMap);
    // The folder the user chose may itself be reached through a link; below it
    // nothing is.
    PakUit(i, GehoudenMap(map, true), naamInMap);
}

namespace {

// Closes the files an unpacking has written, on a thread of its own, each
// after starting its data on the way to the disk: the unpacking goes on with
// the next entry while the kernel takes up the pages of the last ones, and the
// caller's one sync at the end has little left to wait for. A failed close is
// remembered and reported by Klaar.
class Afsluiter
{
public:
    Afsluiter() = default;
    ~Afsluiter() { Stop(); }
    Afsluiter(const Afsluiter&) = delete;
    Afsluiter& operator=(const Afsluiter&) = delete;

    // Takes the descriptor over (closed here in every case).
    void Geef(int fd)
    {
        {
            std::unique_lock lock(m_mutex);
            if (!m_draad.joinable()) m_draad = std::thread([this] { Loop(); });
            // A thread that falls behind holds no more than this many files open.
            m_ruimte.wait(lock, [this] { return m_rij.size() < kMaxOpen; });
            m_rij.push_back(fd);
        }
        m_werk.notify_one();
    }
    // Waits until every file handed over is closed; false when a close failed.
    bool Klaar()
    {
        Stop();
        return !m_fout.load();
    }

private:
    static constexpr std::size_t kMaxOpen = 64;

    void Loop()
    {
        for (;;) {
            int fd;
            {
                std::unique_lock lock(m_mutex);
                m_werk.wait(lock, [this] { return m_stop || !m_rij.empty(); });
                if (m_rij.empty()) return;
                fd = m_rij.front();
                m_rij.pop_front();
            }
            m_ruimte.notify_one();
            (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            if (::close(fd) != 0 && errno != EINTR) m_fout = true;
        }
    }
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_werk.notify_one();
        if (m_draad.joinable()) m_draad.join();
    }

    std::mutex m_mutex;
    std::condition_variable m_werk, m_ruimte;
    std::deque<int> m_rij;
    bool m_stop = false;
    std::atomic<bool> m_fout{false};
    std::thread m_draad;
};

// Writes the data of entry i, read through za, to the open file fd (pad names
// it in messages); blok is the caller's buffer, kept from entry to entry.
// Throws StwError for a damaged entry, a CRC that does not match at its end,
// more bytes than the header declares, or a failed write.
void SchrijfEntry(zip_t* za, int i, int fd, const QString& archief, const QString& pad, std::vector<char>& blok)
{
    const EntryOpen entry(za, i, archief);
    zip_file_t* zf = entry.Open();
    blok.resize(static_cast<std::size_t>(std::clamp<std::uint64_t>(entry.st.size, 1, static_cast<std::uint64_t>(kBlok))));
    std::uint64_t geschreven = 0;
    for (;;) {
        const zip_int64_t gelezen = zip_fread(zf, blok.data(), static_cast<zip_uint64_t>(blok.size()));
        if (gelezen < 0) Fout(QStringLiteral("Beschadigd bestand in het archief"), archief);
        if (gelezen == 0) break;
        geschreven += static_cast<std::uint64_t>(gelezen);
        if (geschreven > entry.st.size) Fout(QStringLiteral("Bestand in het archief is groter dan opgegeven"), pad);
        for (zip_int64_t klaar = 0; klaar < gelezen;) {
            const ssize_t n = ::write(fd, blok.data() + klaar, static_cast<std::size_t>(gelezen - klaar));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fout(QStringLiteral("Kan niet schrijven naar bestand"), pad);
            klaar += n;
        }
    }
    if (geschreven != entry.st.size) Fout(QStringLiteral("Beschadigd bestand in het archief"), archief);
}

// A reader of its own of the archive open on fd, for another thread (libzip's
// readers are not shared between threads): the same file opened again through
// its descriptor, so with a read offset of its own and never another file that
// took its name since, and its directory read again. Null when it cannot be
// had, or when it does not hold the same number of entries.
zip_t* EigenLezer(int fd, zip_int64_t aantal)
{
    char pad[48];
    std::snprintf(pad, sizeof pad, "/proc/self/fd/%d", fd);
    const int kopie = ::open(pad, O_RDONLY | O_CLOEXEC);
    if (kopie < 0) return nullptr;
    struct stat a, b;
    if (::fstat(fd, &a) != 0 || ::fstat(kopie, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino) {
        ::close(kopie);
        return nullptr;
    }
    FILE* f = ::fdopen(kopie, "rb");
    if (!f) {
        ::close(kopie);
        return nullptr;
    }
    zip_source_t* bron = zip_source_filep_create(f, 0, -1, nullptr);
    if (!bron) {
        std::fclose(f);
        return nullptr;
    }
    zip_t* za = zip_open_from_source(bron, ZIP_RDONLY, nullptr);
    if (!za) {
        zip_source_free(bron);
        return nullptr;
    }
    if (zip_get_num_entries(za, 0) != aantal) {
        zip_discard(za);
        return nullptr;
    }
    return za;
}

// Fills files already made with their entries' data, on threads of their own;
// each thread first opens its own reader of the archive (the directory read
// in parallel, not one after the other on the caller's thread), and one that
// cannot leaves its share to the others. The files go to the Afsluiter when
// written. Without a thread that has a reader, each file is written on the
// caller's thread through its own reader. The first failure stops the rest:
// the files not yet written are closed untouched, and Klaar throws it.
class Uitpakkers
{
public:
    struct Taak
    {
        int i = -1;
        int fd = -1;
        int map = -1; // the folder the file is in, held by the caller until Klaar
        QByteArray sysNaam;
        QString pad;
    };

    Uitpakkers(zip_t* eigen, int archiefFd, std::size_t draden, const QString& archief, Afsluiter& afsluiter)
        : m_eigen(eigen), m_archief(archief), m_afsluiter(afsluiter)
    {
        const zip_int64_t aantal = zip_get_num_entries(eigen, 0);
        try {
            for (std::size_t n = 0; n < draden; ++n) {
                {
                    std::lock_guard lock(m_mutex);
                    ++m_levend;
                }
                try {
                    m_draden.emplace_back([this, archiefFd, aantal] { Loop(archiefFd, aantal); });
                } catch (...) {
                    std::lock_guard lock(m_mutex);
                    --m_levend;
                    throw;
                }
            }
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~Uitpakkers()
    {
        Stop();
        for (Taak& taak : m_rij)
            ::close(taak.fd);
    }
    Uitpakkers(const Uitpakkers&) = delete;
    Uitpakkers& operator=(const Uitpakkers&) = delete;

    // Takes the file over (closed in every case); waits while the threads are
    // far behind.
    void Geef(Taak taak)
    {
        {
            std::unique_lock lock(m_mutex);
            m_ruimte.wait(lock, [this] { return m_rij.size() < kMaxRij || m_levend == 0; });
            if (m_levend > 0) {
                m_rij.push_back(std::move(taak));
                lock.unlock();
                m_werk.notify_one();
                return;
            }
        }
        Voer(m_eigen, taak, m_blok);
    }
    // The files written so far.
    int Gedaan() const { return m_gedaan.load(); }
    bool Mislukt() const { return m_mislukt.load(); }
    // Waits until every file handed over is written; throws the first failure.
    void Klaar()
    {
        Stop();
        // What threads without a reader left behind.
        while (!m_rij.empty()) {
            Taak taak = std::move(m_rij.front());
            m_rij.pop_front();
            Voer(m_eigen, taak, m_blok);
        }
        if (m_fout) std::rethrow_exception(m_fout);
    }

private:
    static constexpr std::size_t kMaxRij = 32;

    void Voer(zip_t* za, Taak& taak, std::vector<char>& blok)
    {
        if (!m_mislukt.load()) {
            try {
                SchrijfEntry(za, taak.i, taak.fd, m_archief, taak.pad, blok);
                m_afsluiter.Geef(std::exchange(taak.fd, -1));
            } catch (...) {
                ::close(std::exchange(taak.fd, -1));
                ::unlinkat(taak.map, taak.sysNaam.constData(), 0);
                std::lock_guard lock(m_mutex);
                if (!m_fout) m_fout = std::current_exception();
                m_mislukt = true;
            }
        }
        if (taak.fd >= 0) ::close(taak.fd);
        ++m_gedaan;
    }
    void Loop(int archiefFd, zip_int64_t aantal)
    {
        zip_t* za = EigenLezer(archiefFd, aantal);
        if (!za) {
            {
                std::lock_guard lock(m_mutex);
                --m_levend;
            }
            m_ruimte.notify_all();
            return;
        }
        std::vector<char> blok;
        for (;;) {
            Taak taak;
            {
                std::unique_lock lock(m_mutex);
                m_werk.wait(lock, [this] { return m_stop || !m_rij.empty(); });
                if (m_rij.empty()) break;
                taak = std::move(m_rij.front());
                m_rij.pop_front();
            }
            m_ruimte.notify_one();
            Voer(za, taak, blok);
        }
        zip_discard(za);
    }
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_werk.notify_all();
        for (std::thread& draad : m_draden)
            if (draad.joinable()) draad.join();
    }

    zip_t* m_eigen;
    const QString& m_archief;
    Afsluiter& m_afsluiter;
    std::vector<char> m_blok;
    std::mutex m_mutex;
    std::condition_variable m_werk, m_ruimte;
    std::deque<Taak> m_rij;
    std::size_t m_levend = 0; // threads with a reader, or still opening one
    bool m_stop = false;
    std::atomic<bool> m_mislukt{false};
    std::atomic<int> m_gedaan{0};
    std::exception_ptr m_fout;
    std::vector<std::thread> m_draden;
};

// Threads that inflate a package's entries: a few, and none beyond the entries.
std::size_t AantalUitpakkers(std::size_t entries)
{
    const std::size_t kernen = std::max(2u, std::thread::hardware_concurrency());
    return std::min<std::size_t>({kernen - 1, 4, entries});
}

} // namespace

void ZipLezer::PakUitInEigenMap(const QList<int>& entries, const GehoudenMap& map,
                                const std::function<void(int, int)>& voortgang) const
{
    Afsluiter afsluiter;
    // The folders below map, each opened (and made) once; held until every
    // thread is done with the files in them.
    std::map<QString, GehoudenMap> mappen;
    Uitpakkers uitpakkers(m_d->za, m_d->stream.NativeHandle(), AantalUitpakkers(static_cast<std::size_t>(entries.size())),
                          m_pad, afsluiter);
    // Progress is told on the caller's thread, for each entry in turn.
    int gemeld = 0, apart = 0;
    const auto meld = [&] {
        if (!voortgang) return;
        for (const int gedaan = uitpakkers.Gedaan() + apart; gemeld < gedaan;)
            voortgang(++gemeld, static_cast<int>(entries.size()));
    };
    // Names, folders and files are made here, in the order of the entries;
    // only the data is written on the other threads.
    for (const int i : entries) {
        if (uitpakkers.Mislukt()) uitpakkers.Klaar();
        const QString naamInMap = Naam(i);
        if (!Zip::VeiligeNaam(naamInMap) || IsKoppeling(i))
            Fout(QStringLiteral("Ongeldige naam in archief (buiten de map)"), naamInMap);
        const qsizetype slash = naamInMap.lastIndexOf(QLatin1Char('/'));
        const QString naam = naamInMap.mid(slash + 1);
        const GehoudenMap* doel = &map;
        if (slash > 0) {
            const QString onder = naamInMap.left(slash);
            auto it = mappen.find(onder);
            if (it == mappen.end()) it = mappen.emplace(onder, map.Onder(onder, true)).first;
            doel = &it->second;
        }
        const QByteArray sysNaam = QFile::encodeName(naam);
        int fd;
        do {
            fd = ::openat(doel->Handle(), sysNaam.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // Something of that name is there already (a name given twice, a
            // folder): PakUit replaces or refuses it as always.
            if (errno != EEXIST) Fout(QStringLiteral("Kan bestand niet maken"), doel->PadVan(naam));
            PakUit(i, map, naamInMap, false);
            ++apart;
        } else {
            uitpakkers.Geef({i, fd, doel->Handle(), sysNaam, doel->PadVan(naam)});
        }
        meld();
    }
    uitpakkers.Klaar();
    meld();
    if (!afsluiter.Klaar()) Fout(QStringLiteral("Kan niet schrijven naar bestand"), map.Pad());
}

void ZipLezer::PakUit(int i, const GehoudenMap& map, const QString& naamInMap, bool syncElk) const
{
    if (!Zip::VeiligeNaam(naamInMap) || IsKoppeling(i))
        Fout(QStringLiteral("Ongeldige naam in archief (buiten de map)"), naamInMap);
    QString n = naamInMap;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = n.lastIndexOf(QLatin1Char('/'));
    const QString naam = n.mid(slash + 1);
    const GehoudenMap doelMap = map.Onder(slash < 0 ? QString() : n.left(slash), true);
    const EntryOpen entry(m_d->za, i, m_pad);
    const zip_stat_t& st = entry.st;
    zip_file_t* zf = entry.Open();
    {
        // A link, a folder, a read-only file or a file in use at the target is
        // refused before anything is written.
        StwFileStream bestaand;
        try {
            doelMap.Open(bestaand, naam, StwOpenMode::Write);
        } catch (const StwError&) {
            struct stat ds;
            if (::fstatat(doelMap.Handle(), QFile::encodeName(naam).constData(), &ds, AT_SYMLINK_NOFOLLOW) ==
                0)
                throw;
        }
    }
    StwFileStream uit;
    const QString tijdelijk = doelMap.OpenTijdelijk(uit);
    // Where extended attributes are refused, the marks live in a sidecar file.
    const QString zijspan = QFileInfo(AttributeSidecarPath(doelMap.PadVan(tijdelijk))).fileName();
    try {
        // No larger than the entry: thousands of small entries do not each
        // clear a megabyte.
        std::vector<char> blok(static_cast<std::size_t>(
            std::clamp<std::uint64_t>(st.size, 1, static_cast<std::uint64_t>(kBlok))));
        std::uint64_t geschreven = 0;
        for (;;) {
            const zip_int64_t gelezen = zip_fread(zf, blok.data(), static_cast<zip_uint64_t>(blok.size()));
            if (gelezen < 0) Fout(QStringLiteral("Beschadigd bestand in het archief"), m_pad);
            if (gelezen == 0) break;
            geschreven += static_cast<std::uint64_t>(gelezen);
            // The free-space check counted the declared size; more is never written.
            if (geschreven > st.size)
                Fout(QStringLiteral("Bestand in het archief is groter dan opgegeven"), doelMap.PadVan(naam));
            uit.Write(blok.data(), static_cast<qint64>(gelezen));
        }
        if (geschreven != st.size) Fout(QStringLiteral("Beschadigd bestand in het archief"), m_pad);
        if (syncElk) uit.Sync();
        uit.Close();
        if (!doelMap.OpZijnPlaats() || !doelMap.Hernoem(tijdelijk, naam))
            Fout(QStringLiteral("Kan bestand niet op zijn plaats zetten"), doelMap.PadVan(naam));
        if (syncElk) (void)doelMap.Sync();
        ::unlinkat(doelMap.Handle(), QFile::encodeName(zijspan).constData(), 0);
    } catch (...) {
        uit.Close();
        ::unlinkat(doelMap.Handle(), QFile::encodeName(tijdelijk).constData(), 0);
        ::unlinkat(doelMap.Handle(), QFile::encodeName(zijspan).constData(), 0);
        throw;
    }
}
