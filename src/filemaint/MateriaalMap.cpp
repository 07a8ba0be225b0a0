#include "filemaint/MateriaalMap.h"

#include "base/PathTools.h"
#include "platform/Descriptor.h"
#include "platform/FileStatus.h"
#include "platform/FileSystem.h"
#include "platform/FolderDescriptors.h"
#include "platform/ZipArchief.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

namespace {

// The case-folded name: ASCII letters made small without a copy of the rule,
// any other name as QString::toCaseFolded gives it.
QString Gevouwen(QStringView naam)
{
    QString uit(naam.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(uit.data());
    for (qsizetype i = 0; i < naam.size(); ++i) {
        const char16_t c = naam[i].unicode();
        if (c >= 0x80) return naam.toString().toCaseFolded();
        d[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    return uit;
}

QString ZonderVoorloopScheiding(QString pad)
{
    qsizetype i = 0;
    while (i < pad.size() && (pad[i] == u'/' || pad[i] == u'\\')) ++i;
    return pad.mid(i);
}

bool IsScheiding(QChar c, bool ookBackslash)
{
    return c == u'/' || (ookBackslash && c == u'\\');
}

// A power of two with room for twice the names (a table is never full).
std::size_t TabelLengte(std::size_t aantal)
{
    std::size_t n = 4;
    while (n < aantal * 2) n *= 2;
    return n;
}

} // namespace

void MateriaalMap::Lees(const QString& map, const std::function<bool()>& stoppen, std::size_t verwacht)
{
    m_map.clear();
    m_echteMap.clear();
    m_mapFd.reset();
    m_vorigeMap = {};
    m_onleesbaar.clear();
    m_mappen.clear();
    m_ingangen.clear();
    m_tekens.clear();
    m_aantal = 0;
    m_opPlek.clear();
    m_opNaam.clear();
    m_seed = QHashSeed::globalSeed();
    if (map.isEmpty()) return;
    m_map = map;
    m_map.replace(u'\\', u'/');
    if (!m_map.endsWith(u'/')) m_map += u'/';
    m_echteMap = RealPath(m_map);
    if (!m_echteMap.endsWith(u'/')) m_echteMap += u'/';

    // The folder the user chose may be reached through a link; nothing below it is.
    StwFd fd = OpenFolder(m_map);
    if (!fd.IsOpen()) {
        m_onleesbaar << QString();
        return;
    }
    // Room for the files the caller expects and their folders, taken once (a
    // few million at most); room not used is never touched. The tables of
    // the folders take two to four places a name.
    verwacht = std::min<std::size_t>(verwacht, 4'000'000);
    m_ingangen.reserve(verwacht + verwacht / 4);
    m_tekens.reserve(verwacht * 24);
    m_opPlek.reserve(verwacht * 5);
    std::set<std::pair<std::uint64_t, std::uint64_t>> gezien;
    LeesMap(fd.Get(), QString(), 0, -1, gezien, stoppen);
    m_mapFd = std::make_shared<const StwFd>(DuplicateDescriptor(fd.Get()));
    MaakTabellen();
}

void MateriaalMap::LeesMap(int fd, const QString& relatief, int diepte, std::int32_t ingang,
                           std::set<std::pair<std::uint64_t, std::uint64_t>>& gezien,
                           const std::function<bool()>& stoppen)
{
    const StwFileStatus st = FileStatusOf(fd);
    if (!st.Exists()) {
        m_onleesbaar << relatief;
        return;
    }
    if (!gezien.insert({st.device, st.inode}).second) return;

    const auto mapNummer = static_cast<std::uint32_t>(m_mappen.size());
    m_mappen.push_back({relatief, mapNummer + 1});
    const std::size_t eersteIngang = m_ingangen.size();
    if (ingang >= 0) m_ingangen[std::size_t(ingang)].submap = static_cast<std::int32_t>(mapNummer);

    struct Sub
    {
        QByteArray naam; // as the file system holds it
        std::int32_t ingang;
    };
    std::vector<Sub> mappen;
    const FolderRead gelezen = ReadFolderEntries(fd, [&](const char* n, FolderEntryKind soort) {
        if (stoppen && stoppen()) return false;
        // The name, in the shared characters: ASCII as it is, any other
        // name as the file system's encoding gives it.
        const std::size_t lengte = std::strlen(n);
        const auto begin = static_cast<std::uint32_t>(m_tekens.size());
        bool ascii = true;
        for (std::size_t i = 0; i < lengte && ascii; ++i) ascii = static_cast<unsigned char>(n[i]) < 0x80;
        if (ascii) {
            m_tekens.insert(m_tekens.end(), n, n + lengte);
        } else {
            const QString naam = QFile::decodeName(QByteArray::fromRawData(n, qsizetype(lengte)));
            const char16_t* d = reinterpret_cast<const char16_t*>(naam.utf16());
            m_tekens.insert(m_tekens.end(), d, d + naam.size());
        }
        Ingang ingang;
        ingang.map = mapNummer;
        ingang.naam = begin;
        ingang.lengte = static_cast<std::uint16_t>(m_tekens.size() - begin);
        // Links, devices, pipes and sockets are never looked at; they are
        // only known to be there.
        if (soort == FolderEntryKind::Regular && !IsPlatformHelperFileName(Naam(ingang))) {
            ingang.submap = kBestand;
            ++m_aantal;
        } else if (soort == FolderEntryKind::Folder) {
            mappen.push_back({QByteArray(n, qsizetype(lengte)), static_cast<std::int32_t>(m_ingangen.size())});
        }
        m_ingangen.push_back(ingang);
        return true;
    });
    if (gelezen == FolderRead::Unreadable) {
        m_onleesbaar << relatief;
        return;
    }
    // A folder that failed or stopped halfway is not known whole.
    const bool heel = gelezen == FolderRead::Whole;
    m_mappen[mapNummer].heel = heel;
    MaakMapTabel(mapNummer, eersteIngang);
    const auto subPad = [&](const Sub& sub) {
        const QString naam = Naam(m_ingangen[std::size_t(sub.ingang)]).toString();
        return relatief.isEmpty() ? naam : relatief + u'/' + naam;
    };
    if (diepte + 1 >= kMaxDiepte) {
        for (const Sub& sub : mappen) m_onleesbaar << subPad(sub);
        return;
    }
    for (const Sub& sub : mappen) {
        if (stoppen && stoppen()) break;
        StwFd kind = OpenFolderAtNoFollow(fd, sub.naam);
        if (!kind.IsOpen()) {
            m_onleesbaar << subPad(sub);
            continue;
        }
        LeesMap(kind.Get(), subPad(sub), diepte + 1, sub.ingang, gezien, stoppen);
    }
    m_mappen[mapNummer].einde = static_cast<std::uint32_t>(m_mappen.size());
}

QStringView MateriaalMap::Naam(const Ingang& e) const
{
    return QStringView(m_tekens.data() + e.naam, qsizetype(e.lengte));
}

QStringView MateriaalMap::GevouwenNaam(const Ingang& e) const
{
    return QStringView(m_tekens.data() + e.gevouwen, qsizetype(e.gevouwenLengte));
}

void MateriaalMap::MaakMapTabel(std::uint32_t map, std::size_t eerste)
{
    // Made while the folder's entries are fresh; the lookups of one folder's
    // paths then stay within its own small table.
    const std::size_t aantal = m_ingangen.size() - eerste;
    if (aantal == 0) return;
    const std::size_t lengte = TabelLengte(aantal);
    const std::size_t begin = m_opPlek.size();
    m_opPlek.resize(begin + lengte, -1);
    std::int32_t* tabel = m_opPlek.data() + begin;
    const std::size_t masker = lengte - 1;
    for (std::size_t i = eerste; i < m_ingangen.size(); ++i) {
        Ingang& e = m_ingangen[i];
        e.hash = static_cast<std::uint32_t>(qHash(Naam(e), m_seed));
        std::size_t p = e.hash & masker;
        while (tabel[p] >= 0) p = (p + 1) & masker;
        tabel[p] = static_cast<std::int32_t>(i);
    }
    m_mappen[map].tabel = static_cast<std::uint32_t>(begin);
    m_mappen[map].tabelLengte = static_cast<std::uint32_t>(lengte);
}

void MateriaalMap::MaakTabellen()
{
    // The files by folded name: the first in walk order, each followed by the
    // next one of that name.
    for (Ingang& e : m_ingangen) {
        if (!IsBestand(e)) continue;
        // Most names hold no capital and no character beyond ASCII: folded they
        // are themselves, with the hash the folder's table took already.
        const QStringView naam = Naam(e);
        if (std::none_of(naam.begin(), naam.end(),
                         [](QChar c) { return c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'); })) {
            e.gevouwen = e.naam;
            e.gevouwenLengte = e.lengte;
            e.gevouwenHash = e.hash;
            continue;
        }
        const QString gevouwen = Gevouwen(naam);
        if (gevouwen == Naam(e)) {
            e.gevouwen = e.naam;
        } else {
            e.gevouwen = static_cast<std::uint32_t>(m_tekens.size());
            const char16_t* d = reinterpret_cast<const char16_t*>(gevouwen.utf16());
            m_tekens.insert(m_tekens.end(), d, d + gevouwen.size());
        }
        e.gevouwenLengte = static_cast<std::uint16_t>(gevouwen.size());
        e.gevouwenHash = static_cast<std::uint32_t>(qHash(QStringView(gevouwen), m_seed));
    }
    m_opNaam.assign(TabelLengte(m_aantal), -1);
    const std::size_t naamMasker = m_opNaam.size() - 1;
    for (std::size_t i = m_ingangen.size(); i-- > 0;) {
        Ingang& e = m_ingangen[i];
        if (!IsBestand(e)) continue;
        std::size_t p = e.gevouwenHash & naamMasker;
        while (m_opNaam[p] >= 0) {
            const Ingang& eerste = m_ingangen[std::size_t(m_opNaam[p])];
            if (eerste.gevouwenHash == e.gevouwenHash && GevouwenNaam(eerste) == GevouwenNaam(e)) break;
            p = (p + 1) & naamMasker;
        }
        e.volgendeGelijk = m_opNaam[p];
        m_opNaam[p] = static_cast<std::int32_t>(i);
    }
}

std::int32_t MateriaalMap::ZoekIn(std::uint32_t map, QStringView naam) const
{
    const Mapgegevens& m = m_mappen[map];
    if (m.tabelLengte == 0) return -1;
    const auto hash = static_cast<std::uint32_t>(qHash(naam, m_seed));
    const std::int32_t* tabel = m_opPlek.data() + m.tabel;
    const std::size_t masker = m.tabelLengte - 1;
    for (std::size_t p = hash & masker; tabel[p] >= 0; p = (p + 1) & masker) {
        const Ingang& e = m_ingangen[std::size_t(tabel[p])];
        if (e.hash == hash && Naam(e) == naam) return tabel[p];
    }
    return -1;
}

MateriaalMap::Plek MateriaalMap::Zoek(QStringView pad, bool ookBackslash) const
{
    if (m_mappen.empty() || pad.isEmpty()) return {};
    std::uint32_t map = 0;
    qsizetype begin = 0;
    // Paths asked one after the other often share their folder: it is found
    // again without a step through its parts.
    qsizetype laatste = pad.size();
    while (laatste > 0 && !IsScheiding(pad[laatste - 1], ookBackslash)) --laatste;
    const QStringView mapDeel = laatste > 0 ? pad.first(laatste - 1) : QStringView();
    if (!mapDeel.isEmpty() && m_vorigeMap.nummer >= 0 && m_vorigeMap.ookBackslash == ookBackslash &&
        mapDeel == m_vorigeMap.pad) {
        map = static_cast<std::uint32_t>(m_vorigeMap.nummer);
        begin = laatste;
    }
    for (;;) {
        qsizetype eind = begin;
        while (eind < pad.size() && !IsScheiding(pad[eind], ookBackslash)) ++eind;
        const QStringView deel = pad.sliced(begin, eind - begin);
        // A step the walk cannot answer for (an empty name, "." or ".."): unknown.
        if (deel.isEmpty() || deel == u"." || deel == u"..") return {};
        const std::int32_t i = ZoekIn(map, deel);
        const bool heel = m_mappen[map].heel;
        if (eind == pad.size() || i < 0) {
            if (eind == pad.size() && begin == laatste && begin > 0)
                m_vorigeMap = {mapDeel.toString(), static_cast<std::int32_t>(map), ookBackslash};
            return {eind == pad.size() ? i : -1, i < 0 && heel};
        }
        const Ingang& e = m_ingangen[std::size_t(i)];
        // Through a link, a file, or a folder not read: unknown.
        if (e.submap < 0) return {};
        map = static_cast<std::uint32_t>(e.submap);
        begin = eind + 1;
    }
}

bool MateriaalMap::Bevat(QStringView relatief) const
{
    const Plek plek = Zoek(relatief, false);
    return plek.ingang >= 0 && IsBestand(m_ingangen[std::size_t(plek.ingang)]);
}

bool MateriaalMap::Bestaat(QStringView relatief) const
{
    if (relatief.isEmpty()) return false;
    const Plek plek = Zoek(relatief, true);
    if (plek.ingang >= 0 && IsBestand(m_ingangen[std::size_t(plek.ingang)])) return true;
    // The walk read the folder whole and met no such name.
    if (plek.ingang < 0 && plek.heel) return false;
    QString slash = relatief.toString();
    slash.replace(u'\\', u'/');
    if (!m_mapFd || !m_mapFd->IsOpen()) return QFileInfo::exists(m_map + slash);
    return FileStatusAtFollow(m_mapFd->Get(), slash).Exists();
}

QString MateriaalMap::Pad(const Ingang& e) const
{
    const QString& map = m_mappen[e.map].pad;
    if (map.isEmpty()) return Naam(e).toString();
    QString pad;
    pad.reserve(map.size() + 1 + qsizetype(e.lengte));
    pad.append(map).append(u'/').append(Naam(e));
    return pad;
}

bool MateriaalMap::EerderPad(const Ingang& a, const Ingang& b) const
{
    // The folder, its '/', the name: compared as the one string they make.
    struct Reeks
    {
        QStringView delen[3];
        int deel = 0;
        qsizetype i = 0;
        bool Volgende(char16_t& c)
        {
            while (deel < 3 && i >= delen[deel].size()) {
                ++deel;
                i = 0;
            }
            if (deel == 3) return false;
            c = delen[deel][i++].unicode();
            return true;
        }
    };
    const auto reeks = [this](const Ingang& e) {
        const QString& map = m_mappen[e.map].pad;
        return Reeks{{QStringView(map), map.isEmpty() ? QStringView() : QStringView(u"/"), Naam(e)}};
    };
    Reeks ra = reeks(a);
    Reeks rb = reeks(b);
    for (;;) {
        char16_t ca = 0;
        char16_t cb = 0;
        const bool va = ra.Volgende(ca);
        const bool vb = rb.Volgende(cb);
        if (!va || !vb) return !va && vb;
        if (ca != cb) return ca < cb;
    }
}

bool MateriaalMap::BinnenMap(const QString& relatief) const
{
    if (m_echteMap.isEmpty() || relatief.isEmpty()) return false;
    // One call that refuses any link and any step above the folder: what it
    // opens lies inside. When it cannot tell (an older system, a link met, the
    // file gone), the real path decides.
    if (m_mapFd && m_mapFd->IsOpen() && OpensBeneath(m_mapFd->Get(), QFile::encodeName(relatief))) return true;
    return RealPath(m_map + relatief).startsWith(m_echteMap);
}

QString MateriaalMap::ZoekBestand(const QString& onder, const QString& naam) const
{
    if (naam.isEmpty() || m_opNaam.empty()) return {};
    // The folders below onder: onder itself as the walk read it and those after it.
    std::uint32_t van = 0;
    auto tot = static_cast<std::uint32_t>(m_mappen.size());
    if (!onder.isEmpty()) {
        const Plek plek = Zoek(onder, false);
        if (plek.ingang < 0 || m_ingangen[std::size_t(plek.ingang)].submap < 0) return {};
        van = static_cast<std::uint32_t>(m_ingangen[std::size_t(plek.ingang)].submap);
        tot = m_mappen[van].einde;
    }
    const QString gevouwen = Gevouwen(naam);
    const auto hash = static_cast<std::uint32_t>(qHash(QStringView(gevouwen), m_seed));
    const std::size_t masker = m_opNaam.size() - 1;
    std::int32_t eerste = -1;
    for (std::size_t p = hash & masker; m_opNaam[p] >= 0; p = (p + 1) & masker) {
        const Ingang& e = m_ingangen[std::size_t(m_opNaam[p])];
        if (e.gevouwenHash == hash && GevouwenNaam(e) == gevouwen) {
            eerste = m_opNaam[p];
            break;
        }
    }
    const Ingang* exact = nullptr;
    const Ingang* enige = nullptr;
    bool meer = false;
    for (std::int32_t i = eerste; i >= 0; i = m_ingangen[std::size_t(i)].volgendeGelijk) {
        const Ingang& e = m_ingangen[std::size_t(i)];
        if (e.map < van || e.map >= tot) continue;
        if (Naam(e) == naam) {
            if (!exact || EerderPad(e, *exact)) exact = &e;
        } else if (enige) {
            // Two files that differ only in case: neither is the one.
            meer = true;
        } else {
            enige = &e;
        }
    }
    if (exact) return Pad(*exact);
    return enige && !meer ? Pad(*enige) : QString();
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
    // Where the path leads now: nothing to look for.
    if (Zip::VeiligeNaam(kort) && map.Bestaat(kort)) return {kort, false};
    QString slash = kort;
    slash.replace(u'\\', u'/');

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

    // A candidate is taken when it is proven inside the folder. A file the walk
    // found is: the walk reached it from the folder's handle one name at a
    // time, never "." or "..", each folder opened with O_NOFOLLOW and the file
    // itself no link, which is what BinnenMap's one call proves again, only
    // earlier. Any other candidate (answered by the disk) is proven by
    // BinnenMap. A walked name holding '\' is never taken: in the tree's
    // separators it would name another path, one that may lead out.
    const auto genomen = [&](const QString& gevonden, bool doorWandeling) -> std::optional<MateriaalPadBesluit> {
        if (gevonden.isEmpty()) return std::nullopt;
        if (doorWandeling ? gevonden.contains(u'\\') : !map.BinnenMap(gevonden)) return std::nullopt;
        QString pad = gevonden;
        pad.replace(u'/', u'\\');
        return MateriaalPadBesluit{ZonderVoorloopBackslash(pad), false};
    };
    if (relatief != slash && map.Bestaat(relatief))
        if (const auto b = genomen(relatief, false)) return *b;
    const qsizetype streep = relatief.lastIndexOf(u'/');
    const QString onder = streep < 0 ? QString() : relatief.left(streep);
    const QString naam = relatief.mid(streep + 1);
    if (const auto b = genomen(map.ZoekBestand(onder, naam), true)) return *b;
    if (!onder.isEmpty())
        if (const auto b = genomen(map.ZoekBestand(QString(), naam), true)) return *b;
    // Found nowhere: only the leading backslashes went.
    return {kort, false};
}

bool IsGifPad(const QString& pad)
{
    return pad.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}
