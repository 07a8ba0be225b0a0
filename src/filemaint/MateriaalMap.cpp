#include "filemaint/MateriaalMap.h"

#include "base/PathTools.h"
#include "platform/FileSystem.h"
#include "platform/ZipArchief.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Fd
{
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

QString Gevouwen(const QString& naam)
{
    return naam.toCaseFolded();
}

QStringView NaamVan(const QString& pad)
{
    return QStringView(pad).mid(pad.lastIndexOf(QLatin1Char('/')) + 1);
}

// The path under the folder onder ('/' form, empty: the whole folder).
bool Onder(const QString& pad, const QString& onder)
{
    return onder.isEmpty() || (pad.size() > onder.size() && pad.startsWith(onder) && pad[onder.size()] == u'/');
}

QString ZonderVoorloopScheiding(QString pad)
{
    qsizetype i = 0;
    while (i < pad.size() && (pad[i] == u'/' || pad[i] == u'\\')) ++i;
    return pad.mid(i);
}

} // namespace

void MateriaalMap::Lees(const QString& map, const std::function<bool()>& stoppen)
{
    m_map.clear();
    m_echteMap.clear();
    m_mapFd.reset();
    m_onleesbaar.clear();
    m_paden.clear();
    m_opPad.clear();
    m_opNaam = {};
    m_opGevouwenNaam = {};
    m_gevouwenGemaakt = false;
    if (map.isEmpty()) return;
    m_map = map;
    m_map.replace(u'\\', u'/');
    if (!m_map.endsWith(u'/')) m_map += u'/';
    m_echteMap = RealPath(m_map);
    if (!m_echteMap.endsWith(u'/')) m_echteMap += u'/';

    // The folder the user chose may be reached through a link; nothing below it is.
    Fd fd(::open(QFile::encodeName(m_map).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd < 0) {
        m_onleesbaar << QString();
        return;
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gezien;
    LeesMap(fd.fd, QString(), 0, gezien, stoppen);
    m_mapFd = std::shared_ptr<const int>(new int(::fcntl(fd.fd, F_DUPFD_CLOEXEC, 0)), [](const int* f) {
        if (*f >= 0) ::close(*f);
        delete f;
    });

    // Path order, then the lookups by path and by name.
    std::sort(m_paden.begin(), m_paden.end());
    m_opPad.reserve(static_cast<qsizetype>(m_paden.size()));
    for (std::size_t i = 0; i < m_paden.size(); ++i)
        m_opPad.insert(m_paden[i], static_cast<int>(i));
    MaakKetens(m_opNaam, false);
}

void MateriaalMap::MaakKetens(NaamKetens& ketens, bool gevouwen) const
{
    ketens.eerste.clear();
    ketens.eerste.reserve(static_cast<qsizetype>(m_paden.size()));
    ketens.volgende.assign(m_paden.size(), -1);
    ketens.gevouwen.clear();
    if (gevouwen) {
        // Made whole before any view of them is taken.
        ketens.gevouwen.reserve(m_paden.size());
        for (const QString& pad : m_paden)
            ketens.gevouwen.push_back(Gevouwen(NaamVan(pad).toString()));
    }
    // From the last path to the first, so that every chain runs in path order.
    for (std::size_t i = m_paden.size(); i-- > 0;) {
        const QStringView naam = gevouwen ? QStringView(ketens.gevouwen[i]) : NaamVan(m_paden[i]);
        const auto eerste = ketens.eerste.find(naam);
        if (eerste == ketens.eerste.end()) {
            ketens.eerste.insert(naam, static_cast<int>(i));
        } else {
            ketens.volgende[i] = *eerste;
            *eerste = static_cast<int>(i);
        }
    }
}

void MateriaalMap::LeesMap(int fd, const QString& relatief, int diepte,
                           std::vector<std::pair<std::uint64_t, std::uint64_t>>& gezien,
                           const std::function<bool()>& stoppen)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        m_onleesbaar << relatief;
        return;
    }
    const std::pair<std::uint64_t, std::uint64_t> sleutel{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    if (std::find(gezien.begin(), gezien.end(), sleutel) != gezien.end()) return;
    gezien.push_back(sleutel);

    std::vector<QString> mappen;
    {
        const int kopie = ::dup(fd);
        DIR* dir = kopie < 0 ? nullptr : ::fdopendir(kopie);
        if (!dir) {
            if (kopie >= 0) ::close(kopie);
            m_onleesbaar << relatief;
            return;
        }
        ::rewinddir(dir);
        while (const dirent* e = ::readdir(dir)) {
            if (stoppen && stoppen()) break;
            const char* n = e->d_name;
            if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
            unsigned char soort = e->d_type;
            if (soort == DT_UNKNOWN) {
                struct stat es;
                if (::fstatat(fd, n, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
                soort = S_ISDIR(es.st_mode) ? DT_DIR : S_ISREG(es.st_mode) ? DT_REG : DT_LNK;
            }
            // Links, devices, pipes and sockets are never looked at.
            if (soort != DT_DIR && soort != DT_REG) continue;
            const QString naam = QFile::decodeName(n);
            if (soort == DT_REG) {
                if (IsPlatformHelperFileName(naam)) continue;
                m_paden.push_back(relatief.isEmpty() ? naam : relatief + u'/' + naam);
            } else {
                mappen.push_back(naam);
            }
        }
        ::closedir(dir);
    }
    if (diepte + 1 >= kMaxDiepte) {
        for (const QString& naam : mappen) m_onleesbaar << (relatief.isEmpty() ? naam : relatief + u'/' + naam);
        return;
    }
    for (const QString& naam : mappen) {
        if (stoppen && stoppen()) return;
        const QString sub = relatief.isEmpty() ? naam : relatief + u'/' + naam;
        Fd kind(::openat(fd, QFile::encodeName(naam).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (kind.fd < 0) {
            m_onleesbaar << sub;
            continue;
        }
        LeesMap(kind.fd, sub, diepte + 1, gezien, stoppen);
    }
}

bool MateriaalMap::BinnenMap(const QString& relatief) const
{
    if (m_echteMap.isEmpty() || relatief.isEmpty()) return false;
#ifdef SYS_openat2
    // One call that refuses any link and any step above the folder: what it
    // opens lies inside. When it cannot tell (an older system, a link met, the
    // file gone), the real path decides.
    if (m_mapFd && *m_mapFd >= 0) {
        open_how how{};
        how.flags = O_PATH | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const QByteArray naam = QFile::encodeName(relatief);
        const long f = ::syscall(SYS_openat2, *m_mapFd, naam.constData(), &how, sizeof how);
        if (f >= 0) {
            ::close(static_cast<int>(f));
            return true;
        }
    }
#endif
    return RealPath(m_map + relatief).startsWith(m_echteMap);
}

QString MateriaalMap::ZoekBestand(const QString& onder, const QString& naam) const
{
    if (naam.isEmpty()) return {};
    if (const auto exact = m_opNaam.eerste.constFind(QStringView(naam)); exact != m_opNaam.eerste.cend())
        for (int i = *exact; i >= 0; i = m_opNaam.volgende[std::size_t(i)])
            if (Onder(m_paden[std::size_t(i)], onder)) return m_paden[std::size_t(i)];
    if (!m_gevouwenGemaakt) {
        MaakKetens(m_opGevouwenNaam, true);
        m_gevouwenGemaakt = true;
    }
    const QString gevouwenNaam = Gevouwen(naam);
    const auto gevouwen = m_opGevouwenNaam.eerste.constFind(QStringView(gevouwenNaam));
    if (gevouwen == m_opGevouwenNaam.eerste.cend()) return {};
    QString enige;
    for (int i = *gevouwen; i >= 0; i = m_opGevouwenNaam.volgende[std::size_t(i)]) {
        const QString& pad = m_paden[std::size_t(i)];
        if (!Onder(pad, onder)) continue;
        // Two files that differ only in case: neither is the one.
        if (!enige.isEmpty()) return {};
        enige = pad;
    }
    return enige;
}

QString ZonderVoorloopBackslash(const QString& pad)
{
    qsizetype i = 0;
    while (i < pad.size() && pad[i] == u'\\') ++i;
    return pad.mid(i);
}

MateriaalPadBesluit HerstelMateriaalPad(const QString& opgeslagen, const MateriaalMap& map)
{
    const QString& folder = map.Map();
    MateriaalPadBesluit blijft{opgeslagen, false};
    if (opgeslagen.isEmpty() || folder.isEmpty()) return blijft;
    const QString kort = ZonderVoorloopBackslash(opgeslagen);
    if (kort.isEmpty()) return blijft;
    QString slash = kort;
    slash.replace(u'\\', u'/');
    const auto bestaat = [&](const QString& relatief) {
        return map.Bevat(relatief) || QFileInfo::exists(folder + relatief);
    };
    // Where the path leads now: nothing to look for.
    if (Zip::VeiligeNaam(kort) && bestaat(slash)) return {kort, false};

    // The material folder off the front, as often as it stands there, compared
    // exactly; its leading separators do not count, as the path may have lost
    // them above. Any other absolute path stays absolute, and is refused below.
    QString relatief = slash;
    const QString voorvoegsel = ZonderVoorloopScheiding(folder);
    if (!voorvoegsel.isEmpty() && ZonderVoorloopScheiding(slash).startsWith(voorvoegsel)) {
        relatief = ZonderVoorloopScheiding(slash);
        while (relatief.startsWith(voorvoegsel)) relatief = ZonderVoorloopScheiding(relatief.mid(voorvoegsel.size()));
    }
    if (!Zip::VeiligeNaam(relatief)) return {opgeslagen, true};

    const auto genomen = [&](const QString& gevonden) -> std::optional<MateriaalPadBesluit> {
        if (gevonden.isEmpty()) return std::nullopt;
        if (!map.BinnenMap(gevonden)) return std::nullopt;
        QString pad = gevonden;
        pad.replace(u'/', u'\\');
        return MateriaalPadBesluit{ZonderVoorloopBackslash(pad), false};
    };
    if (relatief != slash && bestaat(relatief))
        if (const auto b = genomen(relatief)) return *b;
    const qsizetype streep = relatief.lastIndexOf(u'/');
    const QString onder = streep < 0 ? QString() : relatief.left(streep);
    const QString naam = relatief.mid(streep + 1);
    if (const auto b = genomen(map.ZoekBestand(onder, naam))) return *b;
    if (!onder.isEmpty())
        if (const auto b = genomen(map.ZoekBestand(QString(), naam))) return *b;
    // Found nowhere: only the leading backslashes went.
    return {kort, false};
}

bool IsGifPad(const QString& pad)
{
    return pad.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}
