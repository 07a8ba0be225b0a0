#include "filemaint/ZoekHet.h"

#include "base/DeveloperLog.h"
#include "base/StwVersion.h"
#include "base/Translate.h"
#include "platform/Descriptor.h"
#include "platform/FileSystem.h"
#include "platform/FolderDescriptors.h"
#include "platform/StwError.h"
#include "platform/VersionMarker.h"
#include "platform/ZipArchief.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomEigenschappen.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTimeZone>

#include <cerrno>
#include <cstring>

namespace {

// The head of a tree file that the finder reads: the tree record up to its
// person count and beyond.
constexpr qint64 kKop = 1956;
constexpr qsizetype kAantalPersonen = 1180;

QString Vertaald(const char* tekst)
{
    return Translate::Instance().Lookup(QString::fromUtf8(tekst));
}

// A little-endian word; bytes past the end count as zero.
std::uint32_t Woord(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t w = 0;
    for (qsizetype i = 3; i >= 0; --i)
        w = w << 8 | (at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    return w;
}

// 999 (the oldest layout) or a word of the current layout's range.
bool IsStamboomWoord(std::uint32_t w)
{
    return w == 999 || (w >= 0x5C3E1300u && w <= 0x5C3E1999u);
}

// The version a tree's head records: at 840 in the oldest layout, at 916 after it.
// It is shown, and tells a test build's tree; the layout is never read from it.
StwVersion VersieUitKop(const QByteArray& kop)
{
    const bool oudste = Woord(kop, 0) < 0x5C3E1300u;
    StwVersion v(0, 0, 0, 0);
    v.SetFromNumber(Woord(kop, oudste ? 840 : 916));
    return v;
}

// Where a found tree keeps its persons, decided by the first word as opening
// decides it: up to the older magic the persons lie in a file of their own in
// the "Genealogie" folder beside the tree (named by the version within that
// family: ".sp" before 3.4, "_sp.qdt" in 3.4); above it the file is a container
// whose record counts them.
enum class Laag
{
    Persoonbestand,    // "<naam>.sp" beside the tree
    PersoonbestandQdt, // "<naam>_sp.qdt" beside the tree
    Container,
};

Laag LaagVan(const QByteArray& kop)
{
    const std::uint32_t magic = Woord(kop, 0);
    if (magic > StamboomMagicOud) return Laag::Container;
    const StwVersion v = VersieUitKop(kop);
    return v.Major() == 3 && v.Minor() == 4 ? Laag::PersoonbestandQdt : Laag::Persoonbestand;
}

QString Pad(const QString& map, const QString& naam)
{
    return map.endsWith(QLatin1Char('/')) ? map + naam : map + QLatin1Char('/') + naam;
}

QString Suffix(const QString& naam)
{
    const qsizetype punt = naam.lastIndexOf(QLatin1Char('.'));
    return punt < 0 ? QString() : naam.mid(punt);
}

// Opens a regular file below the folder for reading, never through a link.
StwFd OpenBestand(int dirFd, const QString& naam, StwFileStatus* st)
{
    return OpenRegularAtNoFollow(dirFd, QFile::encodeName(naam), st);
}

QByteArray LeesOp(int fd, qint64 at, qint64 max)
{
    return ReadAt(fd, at, max);
}

QByteArray LeesKop(int fd, qint64 max)
{
    return LeesOp(fd, 0, max);
}

// The member table of a container, walked as opening walks it: every entry a
// name of 1 to 259 units (two bytes each from the current magic on, one byte
// before it), then a length that stays inside the file, up to its exact end.
// A newer magic's table is not ours to judge. Reads only the name lengths and
// file lengths.
bool LedentabelKlopt(int fd, std::uint32_t magic, qint64 grootte)
{
    if (grootte < qint64(sizeof(StamboomEigenschappen))) return false;
    if (magic > StamboomMagic) return true;
    const qint64 breedte = magic >= StamboomMagic ? 2 : 1;
    qint64 at = qint64(sizeof(StamboomEigenschappen));
    int leden = 0;
    while (at < grootte) {
        const QByteArray naamLengte = LeesOp(fd, at, 4);
        if (naamLengte.size() != 4) return false;
        const std::uint32_t n = Woord(naamLengte, 0);
        if (n == 0 || n > StamboomContainer::MaxNaamLengte) return false;
        at += 4 + qint64(n) * breedte;
        const QByteArray lidLengte = at <= grootte - 4 ? LeesOp(fd, at, 4) : QByteArray();
        if (lidLengte.size() != 4) return false;
        const std::uint32_t lengte = Woord(lidLengte, 0);
        at += 4;
        if (qint64(lengte) > grootte - at) return false;
        at += lengte;
        ++leden;
    }
    return leden > 0;
}

void Log(const QString& label, const QString& tekst)
{
    DeveloperLogLine(label, tekst);
}

// The person count of an older tree from its person file in the "Genealogie"
// folder beside it: size and count, both 0 when the file is missing.
std::pair<qint64, std::uint32_t> OudePersonen(int dirFd, const QString& persoonbestand)
{
    for (const char* genealogie : {"Genealogie", "genealogie"}) {
        StwFd map = OpenFolderAtNoFollow(dirFd, QByteArray(genealogie));
        if (!map.IsOpen()) continue;
        StwFileStatus st;
        StwFd f = OpenBestand(map.Get(), persoonbestand, &st);
        if (f.Get() < 0) return {0, 0};
        const QByteArray kop = LeesKop(f.Get(), 20);
        const std::uint32_t lengte = Woord(kop, 8);
        const qint64 grootte = st.size;
        if (lengte == 0 || grootte < 20) return {grootte, 0};
        return {grootte, static_cast<std::uint32_t>((grootte - 20) / lengte)};
    }
    return {0, 0};
}

QString Basisnaam(const QString& naam)
{
    const qsizetype punt = naam.lastIndexOf(QLatin1Char('.'));
    return punt < 0 ? naam : naam.left(punt);
}

// The zero of the date type: 30 December 1899, midnight.
QDateTime NulTijd()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

bool IsSysteemmap(const QString& pad)
{
    return pad == QLatin1String("/proc") || pad == QLatin1String("/sys") || pad == QLatin1String("/dev");
}

} // namespace

// ---- drives

std::vector<Schijf> ZoekSchijven()
{
    static const QByteArrayList netwerk = {"nfs",       "nfs4",       "cifs",       "smb3", "smbfs",
                                           "sshfs",     "fuse.sshfs", "9p",         "afs",  "ceph",
                                           "glusterfs", "davfs",      "fuse.davfs2"};
    static const QByteArrayList cd = {"iso9660", "udf"};
    std::vector<Schijf> uit;
    for (const QString& pad : MountedDrives()) {
        const QStorageInfo info(pad);
        const QByteArray type = info.fileSystemType();
        Schijf s{pad, SchijfSoort::Vast};
        if (netwerk.contains(type)) {
            s.soort = SchijfSoort::Netwerk;
        } else if (cd.contains(type)) {
            s.soort = SchijfSoort::Cdrom;
        } else {
            QString dev = QString::fromLocal8Bit(info.device());
            if (dev.startsWith(QLatin1String("/dev/"))) {
                dev = dev.mid(5);
                // sdb1 -> sdb, nvme0n1p2 -> nvme0n1, mmcblk0p1 -> mmcblk0
                static const QRegularExpression partitie(QStringLiteral("^(.*\\d)p\\d+$|^(\\D+)\\d+$"));
                const QRegularExpressionMatch m = partitie.match(dev);
                if (m.hasMatch()) dev = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
                QFile removable(QStringLiteral("/sys/block/") + dev + QStringLiteral("/removable"));
                if (!dev.contains(QLatin1Char('/')) && removable.open(QIODevice::ReadOnly) &&
                    removable.read(1) == "1")
                    s.soort = SchijfSoort::Verwisselbaar;
            }
        }
        uit.push_back(s);
    }
    return uit;
}

// ---- texts

QString ZoekHet::VersieMetPunten(const QString& tekst)
{
    QString uit;
    for (const QChar c : tekst) {
        if (c == QLatin1Char('.')) continue;
        uit += c;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) uit += QLatin1Char('.');
    }
    return uit;
}

QString ZoekHet::Datumtekst(const QDateTime& tijd)
{
    return tijd.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString ZoekHet::Bestandsdatum(const QString& pad)
{
    const QFileInfo info(pad);
    const QDateTime tijd = info.exists() ? info.lastModified() : QDateTime();
    if (!tijd.isValid()) return Datumtekst(NulTijd());
    return Datumtekst(tijd.toLocalTime());
}

ZoekHet::Programmasoort ZoekHet::AnaliseerProgramma(const QString& naam, const QString& map)
{
    const QString klein = naam.toLower();
    const QString pad = Pad(map, naam);
    // Here the program carries no extension; it is known by its version marker.
    if (klein == QLatin1String("stirwen")) {
        if (!ReadVersionMarker(pad)) return {};
        const StwVersion v(pad);
        return {Vertaald(v.IsBeta() ? "TEST-Programma" : "Programma"), v.Text(QStringLiteral("-"))};
    }
    static const QStringList extensies = {QStringLiteral(".exe"), QStringLiteral(".chm"),
                                          QStringLiteral(".cfg"), QStringLiteral(".ini"),
                                          QStringLiteral(".iniprogram")};
    if (!extensies.contains(Suffix(naam))) return {};
    if (klein == QLatin1String("stirwen.exe")) {
        const StwVersion v(pad);
        return {Vertaald(v.IsBeta() ? "TEST-Programma" : "Programma"), v.Text(QStringLiteral("-"))};
    }
    if (klein == QLatin1String("stirwen.chm")) return {Vertaald("Helpbestand"), QString()};
    if (klein == QLatin1String("stirwen.cfg") || klein == QLatin1String("stirwen.ini") ||
        klein == QLatin1String("stirwen.iniprogram"))
        return {Vertaald("Configuratie"), QString()};
    QString rest = naam.mid(7);
    if (rest.size() > 4) rest.chop(4);
    if (!rest.isEmpty() && rest.size() <= 4 && rest[0] >= QLatin1Char('0') && rest[0] <= QLatin1Char('5'))
        return {Vertaald("Installatie"), rest};
    return {};
}

// ---- the worker

ZoekHet::ZoekHet(ZoekKeuze keuze) : m_keuze(std::move(keuze)) {}

ZoekHet::~ZoekHet()
{
    Stop();
    Wacht();
}

void ZoekHet::Start()
{
    m_thread = std::thread([this] { Voeruit(); });
}

void ZoekHet::Wacht()
{
    if (m_thread.joinable()) m_thread.join();
}

std::vector<ZoekRegel> ZoekHet::NeemRegels()
{
    std::lock_guard lock(m_mutex);
    std::vector<ZoekRegel> uit;
    uit.swap(m_regels);
    return uit;
}

QString ZoekHet::HuidigeMap() const
{
    std::lock_guard lock(m_mutex);
    return m_map;
}

void ZoekHet::ZetMap(const QString& map)
{
    {
        std::lock_guard lock(m_mutex);
        m_map = map;
    }
    if (m_mapHaak) m_mapHaak(map);
}

void ZoekHet::VoegRegelToe(ZoekRegel regel)
{
    std::lock_guard lock(m_mutex);
    m_regels.push_back(std::move(regel));
}

void ZoekHet::Voeruit()
{
    try {
        for (const QString& map : m_keuze.mappen) {
            if (m_stop.load()) break;
            StwFd fd = OpenFolder(map);
            if (!fd.IsOpen()) {
                Log(QStringLiteral("ZoekHet::Execute"),
                    QStringLiteral("Kan map niet lezen: ") + map + QStringLiteral(" (") +
                        QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
                continue;
            }
            ZoekMap(fd.Get(), map);
        }
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("ZoekHet::Execute"), e);
    }
    m_klaar.store(true);
}

void ZoekHet::ZoekMap(int dirFd, const QString& map)
{
    ZetMap(map);
    struct Entry
    {
        QString naam;
        bool map;
    };
    std::vector<Entry> entries;
    const FolderRead gelezen = ReadFolderEntries(dirFd, [&](const char* n, FolderEntryKind soort) {
        // Links, devices and sockets are never looked at.
        if (soort != FolderEntryKind::Folder && soort != FolderEntryKind::Regular) return true;
        const QString naam = QFile::decodeName(n);
        if (soort == FolderEntryKind::Regular && IsPlatformHelperFileName(naam)) return true;
        entries.push_back({naam, soort == FolderEntryKind::Folder});
        return true;
    });
    if (gelezen == FolderRead::Unreadable) {
        Log(QStringLiteral("ZoekHet::Execute"), QStringLiteral("Kan map niet lezen: ") + map);
        return;
    }

    if (m_keuze.stirwen) {
        for (const Entry& e : entries) {
            if (m_stop.load()) return;
            if (!e.map && e.naam.startsWith(QLatin1String("stirwen"), Qt::CaseInsensitive))
                Programma(e.naam, map);
        }
    }
    if (m_keuze.stambomen) {
        // Older ".stw" trees first, then ".stwf"; each file is read once.
        for (const char* ext : {".stw", ".stwf"}) {
            for (const Entry& e : entries) {
                if (m_stop.load()) return;
                if (!e.map && Suffix(e.naam).toLower() == QLatin1String(ext))
                    LeesStamboom(dirFd, e.naam, map);
            }
        }
    }
    if (m_keuze.veiligkopie) {
        for (const Entry& e : entries) {
            if (m_stop.load()) return;
            if (!e.map && Suffix(e.naam).toLower() == QLatin1String(".qix")) AnaliseerVk(e.naam, map);
        }
    }
    for (const Entry& e : entries) {
        if (m_stop.load()) return;
        if (!e.map || e.naam.startsWith(QLatin1Char('.'))) continue;
        const QString sub = Pad(map, e.naam);
        if (IsSysteemmap(sub)) continue;
        StwFd fd = OpenFolderAtNoFollow(dirFd, QFile::encodeName(e.naam));
        if (!fd.IsOpen()) {
            Log(QStringLiteral("ZoekHet::Execute"),
                QStringLiteral("Kan map niet lezen: ") + sub + QStringLiteral(" (") +
                    QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
            continue;
        }
        ZoekMap(fd.Get(), sub);
    }
}

void ZoekHet::Programma(const QString& naam, const QString& map)
{
    const Programmasoort p = AnaliseerProgramma(naam, map);
    if (p.soort.isEmpty()) return;
    VoegRegelToe(
        {naam, p.soort, VersieMetPunten(p.versie), QStringLiteral("-"), Bestandsdatum(Pad(map, naam)), map});
}

void ZoekHet::LeesStamboom(int dirFd, const QString& naam, const QString& map)
{
    StwFileStatus st;
    StwFd fd = OpenBestand(dirFd, naam, &st);
    if (fd.Get() < 0) {
        Log(QStringLiteral("ZoekHet::Execute"),
            QStringLiteral("Kan bestand niet lezen: ") + Pad(map, naam) + QStringLiteral(" (") +
                QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
        return;
    }
    const QByteArray kop = LeesKop(fd.Get(), kKop);
    if (!IsStamboomWoord(Woord(kop, 0))) return;
    const StwVersion v = VersieUitKop(kop);
    qint64 grootte = 0;
    std::uint32_t aantal = 0;
    switch (LaagVan(kop)) {
    case Laag::Persoonbestand:
        std::tie(grootte, aantal) = OudePersonen(dirFd, Basisnaam(naam) + QStringLiteral(".sp"));
        break;
    case Laag::PersoonbestandQdt:
        std::tie(grootte, aantal) = OudePersonen(dirFd, Basisnaam(naam) + QStringLiteral("_sp.qdt"));
        break;
    case Laag::Container:
        // A damaged container counts nobody: its row says "Fout".
        if (LedentabelKlopt(fd.Get(), Woord(kop, 0), st.size)) {
            grootte = st.size;
            aantal = Woord(kop, kAantalPersonen);
        }
        break;
    }
    ZoekRegel r{naam, {}, v.Text(QStringLiteral("-")), {}, Bestandsdatum(Pad(map, naam)), map};
    if (grootte == 0) {
        r.soort = Vertaald("Fout");
        r.personen = QStringLiteral("-");
    } else {
        r.soort = Vertaald(v.IsBeta() ? "TEST-Stamboom" : "Stamboom");
        r.personen = QString::number(aantal);
    }
    VoegRegelToe(std::move(r));
}

void ZoekHet::AnaliseerVk(const QString& naam, const QString& map)
{
    const QString archief = Pad(map, naam);
    try {
        ZipLezer zip(archief);
        for (int i = 0; i < zip.Aantal(); ++i) {
            const QString entry = zip.Naam(i);
            const QString bestand = entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
            const QString ext = Suffix(bestand).toLower();
            if (ext != QLatin1String(".stw") && ext != QLatin1String(".stwf")) continue;
            const QByteArray kop = zip.LeesBegin(i, kKop);
            // The tree file inside is not a tree: the archive gives no row.
            if (!IsStamboomWoord(Woord(kop, 0))) return;
            const StwVersion v = VersieUitKop(kop);
            // The person files of older layouts are not looked for inside an
            // archive; a container's table is not unpacked for the count, but
            // it must at least hold its whole record.
            const bool geteld = LaagVan(kop) == Laag::Container &&
                                zip.Grootte64(i) >= sizeof(StamboomEigenschappen);
            const std::int64_t tijd = zip.Tijd(i);
            ZoekRegel r{bestand,
                        {},
                        v.Text(QStringLiteral("-")),
                        {},
                        Datumtekst(tijd ? QDateTime::fromSecsSinceEpoch(tijd).toLocalTime() : NulTijd()),
                        archief};
            if (geteld) {
                r.soort = Vertaald(v.IsBeta() ? "TEST-Veiligh.Kopie" : "Veiligh.Kopie");
                r.personen = QString::number(Woord(kop, kAantalPersonen));
            } else {
                r.soort = Vertaald("Fout");
                r.personen = QStringLiteral("-");
            }
            VoegRegelToe(std::move(r));
            return;
        }
    } catch (const std::exception& e) {
        DeveloperLogException(QStringLiteral("ZoekHet::analiseer_vk"), e);
        VoegRegelToe({naam.left(naam.size() - 4), Vertaald("Veiligh.Kopie"), QStringLiteral("-"),
                      QStringLiteral("-"), Bestandsdatum(archief), archief});
    }
}
