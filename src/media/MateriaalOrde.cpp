/*
 * Orders the tree's material list by up to eight column keys and supplies the text shown in each
 * column. Two routes lead to an order: ArchiveLess derives the values for one pair at a time,
 * while Volgorde derives each record's values once and sorts positions for a whole list. Both take
 * their keys through Kolommen and fall back on the material number when the keys leave a tie.
 * InstalleerMateriaalOrde hands both routes to the tree as services, with the keys read from the
 * program settings.
 */
#include "media/MateriaalOrde.h"

#include "base/PathTools.h"
#include "base/nsStringTool.h"
#include "settings/Nsprogrammasettings.h"
#include "store/JoinFile.h"
#include "store/StoredRecords.h"
#include "tree/Achtergrondlijst.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

// Rows stand in column index order, starting with the number column at 0; a sort key is the index
// plus one, which leaves 0 free to mean the end of the keys.
const std::array<MateriaalKolomTekst, AantalMateriaalKolommen> kMateriaalKolommen = {{
    {"Materiaal#", "Materiaalnummer"},
    {"Type", "Type"},
    {"Pad", "Pad"},
    {"Naam", "Naam"},
    {"Omschrijving", "Omschrijving"},
    {"Publiek", "Publiek"},
    {"Bestaand", "Bestaand"},
    {"Koppelingen", "Koppelingen"},
}};

namespace {

constexpr int kMaxSleutels = 8;

QString Tekst(Stamboom& boom, std::uint32_t nummer)
{
    if (nummer == 0) return QString();
    return boom.TekstVan(stwf::MateriaalTekst, nummer);
}

QString Waarde(Stamboom& boom, const ARCHIVE& record, std::int32_t kolom)
{
    if (kolom == KolomOmschrijving) return Tekst(boom, record.Titel);
    const QString naam = Tekst(boom, record.Pad);
    switch (kolom) {
    case KolomType: return FileExtension(FileNamePart(naam)).toLower();
    case KolomPad: return FolderPart(naam);
    default: return FileNamePart(naam);
    }
}

// The value of a text column (1 to 4); never the null text, which the text
// comparison puts before the empty one while their sort keys are equal.
QString TekstWaarde(Stamboom& boom, const ARCHIVE& record, std::int32_t kolom)
{
    const QString waarde = Waarde(boom, record, kolom);
    return waarde.isNull() ? QStringLiteral("") : waarde;
}

bool Bestaat(const QString& materiaalmap, const QString& naam)
{
    if (materiaalmap.isEmpty() || naam.isEmpty()) return false;
    const QString echt = StoredPathInside(materiaalmap, naam);
    return !echt.isEmpty() && QFileInfo(echt).isFile();
}

// The existence of many material files at once: each folder of the material
// folder is checked (no link out of it) and listed once, so a whole list asks
// the file system once per folder instead of once per record. A link among the
// files is followed only when it stays inside the material folder.
class Bestaan
{
public:
    explicit Bestaan(const QString& materiaalmap)
    {
        if (materiaalmap.isEmpty()) return;
        m_basis = ToSlashes(materiaalmap);
        if (!m_basis.endsWith(u'/')) m_basis += u'/';
        m_echt = RealPath(m_basis);
        // The closing slash keeps a neighbouring folder out of the startsWith test below:
        // "/data/Foto2/a.jpg" does not begin with "/data/Foto/".
        if (!m_echt.endsWith(u'/')) m_echt += u'/';
    }

    bool operator()(const QString& naam)
    {
        if (m_basis.isEmpty() || naam.isEmpty() || naam.startsWith(u'/')) return false;
        if (naam.size() >= 2 && naam[1] == u':') return false;
        QString relatief = ToSlashes(naam);
        if (relatief.startsWith(u'/')) relatief.remove(0, 1);
        // The stored path is checked as text before it is split: "1950\oma.jpg" turns into folder
        // "1950" and file "oma.jpg", while "a\..\b.jpg" and "a\\b.jpg" are refused for the ".."
        // and the empty part.
        for (const QStringView deel : QStringView(relatief).split(u'/'))
            if (deel.isEmpty() || deel == u"..") return false;
        const qsizetype streep = relatief.lastIndexOf(u'/');
        const QString map = streep < 0 ? QString() : relatief.left(streep);
        const QString bestand = relatief.mid(streep + 1);
        auto gevonden = m_mappen.find(map);
        // A folder is listed at the first name asked in it; the result is kept even when empty, so
        // a folder that cannot be resolved costs one look as well.
        if (gevonden == m_mappen.end()) gevonden = m_mappen.emplace(map, Lijst(map)).first;
        const Map& m = gevonden->second;
        if (m.bestanden.contains(bestand)) return true;
        // Regular files are answered from the list alone; only a link is resolved, and its target
        // must be a regular file below m_echt.
        if (!m.koppelingen.contains(bestand)) return false;
        const QString echt = RealPath(m.echt + u'/' + bestand);
        return echt.startsWith(m_echt) && QFileInfo(echt).isFile();
    }

private:
    struct Map
    {
        QString echt;
        QSet<QString> bestanden;   // regular files
        QSet<QString> koppelingen; // links
    };

    Map Lijst(const QString& map) const
    {
        Map uit;
        uit.echt = map.isEmpty() ? m_echt : StoredPathInside(m_basis, map);
        if (uit.echt.endsWith(u'/')) uit.echt.chop(1);
        if (uit.echt.isEmpty()) return uit;
        QDirIterator it(uit.echt, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            (info.isSymLink() ? uit.koppelingen : uit.bestanden).insert(info.fileName());
        }
        return uit;
    }

    QString m_basis;
    QString m_echt;
    std::unordered_map<QString, Map> m_mappen;
};

// The keys in force: column indexes, up to the first 0, the eighth key, or the
// number column (which decides).
std::vector<std::int32_t> Kolommen(std::span<const std::int32_t> sleutels)
{
    std::vector<std::int32_t> kolommen;
    // The limit counts places read, skipped ones included. {5, -1, 3, 0, 2} gives {4, 2}: -1 is
    // passed over and 0 ends the keys.
    for (std::size_t i = 0; i < sleutels.size() && i < kMaxSleutels; ++i) {
        const std::int32_t sleutel = sleutels[i];
        if (sleutel == 0) break;
        if (sleutel < 1 || sleutel > AantalMateriaalKolommen) continue;
        kolommen.push_back(sleutel - 1);
        if (sleutel == 1) break;
    }
    return kolommen;
}

std::span<const std::int32_t> Instellingen()
{
    // A view on the settings and no copy, so each call sees the keys in force at that time.
    const auto& sort = Nsprogrammasettings::ProgramSettings.MaterialList.Columns.ColumnSort;
    return std::span<const std::int32_t>(sort, std::size(sort));
}

int Teken(int v) { return (v > 0) - (v < 0); }

// Values of one record, derived once for a whole-list sort.
struct Waarden
{
    // Volgorde fills only the entries that the keys ask for; the others stay empty.
    std::array<QByteArray, 4> tekst; // sort keys of columns 1 to 4
    bool publiek = false;
    bool bestaat = false;
    std::uint32_t links = 0;
    std::int32_t nummer = 0;
};

int VergelijkBytes(const QByteArray& a, const QByteArray& b)
{
    // The common length is compared first; when that part is equal the shorter key goes first, as
    // "ab" before "abc".
    const int c = std::memcmp(a.constData(), b.constData(), static_cast<std::size_t>(std::min(a.size(), b.size())));
    if (c != 0) return Teken(c);
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int VergelijkWaarden(const Waarden& a, const Waarden& b, std::int32_t kolom)
{
    switch (kolom) {
    case KolomPubliek: return int(a.publiek) - int(b.publiek);
    case KolomBestaand: return int(a.bestaat) - int(b.bestaat);
    case KolomKoppelingen: return a.links < b.links ? -1 : (a.links > b.links ? 1 : 0);
    // The text keys start at column 1, hence kolom - 1. The number column has no entry here and
    // must not be passed; Volgorde leaves its loop before that.
    default: return VergelijkBytes(a.tekst[static_cast<std::size_t>(kolom - 1)], b.tekst[static_cast<std::size_t>(kolom - 1)]);
    }
}

// The order of the records as positions, each record's values derived once.
// A set stop is seen within this many records or comparisons.
constexpr std::uint32_t kStopElke = 0x3FF;

void Gestopt(const std::atomic<bool>* stop, std::uint32_t& teller)
{
    // The mask lets the flag be read at every 1,024th call, so it adds little to a comparison; it
    // must stay a power of two minus one. Without a stop nothing is counted. The exception leaves
    // through std::sort, and the caller's list stays as it was, since only positions are sorted.
    if (stop && (++teller & kStopElke) == 0 && stop->load(std::memory_order_relaxed))
        throw LijstVullingGestopt{};
}

std::vector<std::uint32_t> Volgorde(Stamboom& boom, const std::vector<ARCHIVE*>& lijst,
                                    std::span<const std::int32_t> sleutels,
                                    const std::atomic<bool>* stop = nullptr)
{
    const std::vector<std::int32_t> kolommen = Kolommen(sleutels);
    std::vector<std::uint32_t> plaatsen(lijst.size());
    std::iota(plaatsen.begin(), plaatsen.end(), 0u);
    std::uint32_t teller = 0;
    if (kolommen.empty() || kolommen.front() == KolomNummer) {
        std::sort(plaatsen.begin(), plaatsen.end(), [&](std::uint32_t a, std::uint32_t b) {
            Gestopt(stop, teller);
            return lijst[a]->Nummer < lijst[b]->Nummer;
        });
        return plaatsen;
    }
    bool nodig[AantalMateriaalKolommen] = {};
    // Marks the columns in use, so that sort keys, folder reads and link counts are derived only
    // when a key needs them.
    for (const std::int32_t k : kolommen) nodig[k] = true;
    // Lives for one sort, so the next one reads the folders afresh.
    Bestaan bestaat(nsStamboomSettings::Path());
    std::vector<Waarden> waarden(lijst.size());
    for (std::size_t i = 0; i < lijst.size(); ++i) {
        Gestopt(stop, teller);
        const ARCHIVE& r = *lijst[i];
        Waarden& w = waarden[i];
        w.nummer = r.Nummer;
        for (std::int32_t k = KolomType; k <= KolomOmschrijving; ++k)
            if (nodig[k])
                w.tekst[static_cast<std::size_t>(k - 1)] =
                    nsStringTool::CompareSortKey(TekstWaarde(boom, r, k), nsStringTool::CompareIgnoreCase);
        // The record's own flag, not the three-way Publiekstatus that the column shows.
        w.publiek = r.Publiceren();
        if (nodig[KolomBestaand]) w.bestaat = bestaat(Tekst(boom, r.Pad));
        if (nodig[KolomKoppelingen])
            w.links = boom.AantalMateriaalKoppelingen(static_cast<std::uint32_t>(r.Nummer));
    }
    std::sort(plaatsen.begin(), plaatsen.end(), [&](std::uint32_t a, std::uint32_t b) {
        Gestopt(stop, teller);
        const Waarden& x = waarden[a];
        const Waarden& y = waarden[b];
        for (const std::int32_t k : kolommen) {
            if (k == KolomNummer) break;
            const int c = VergelijkWaarden(x, y, k);
            if (c != 0) return c < 0;
        }
        // Equal on all keys, the number decides: std::sort does not keep the order of equals, so
        // without this their places could vary.
        return x.nummer < y.nummer;
    });
    return plaatsen;
}

} // namespace

std::int32_t Publiekstatus(Stamboom& boom, const ARCHIVE& record)
{
    const bool eigen = record.Publiceren();
    const std::vector<ARCHIVE_KOPPELING> links = boom.MateriaalKoppelingenVan(static_cast<std::uint32_t>(record.Nummer));
    // A record without links gives its own flag; one link that differs is enough for 2. A public
    // record with links flagged 1 and 0 gives 2.
    for (const ARCHIVE_KOPPELING& link : links)
        if (((link.Vlaggen & 1u) != 0) != eigen) return 2;
    return eigen ? 1 : 0;
}

QString PubliekTekst(std::int32_t status)
{
    switch (status) {
    case 1: return QStringLiteral("✓");
    case 2: return QStringLiteral("- / ✓");
    default: return QStringLiteral("-");
    }
}

bool MateriaalBestaat(Stamboom& boom, const ARCHIVE& record)
{
    return Bestaat(nsStamboomSettings::Path(), Tekst(boom, record.Pad));
}

std::uint32_t MateriaalKoppelingen(Stamboom& boom, const ARCHIVE& record)
{
    return boom.AantalMateriaalKoppelingen(static_cast<std::uint32_t>(record.Nummer));
}

QString MateriaalKolomWaarde(Stamboom& boom, const ARCHIVE& record, std::int32_t kolom)
{
    switch (kolom) {
    case KolomNummer: return QString::number(record.Nummer);
    case KolomType:
    case KolomPad:
    case KolomNaam:
    case KolomOmschrijving: return TekstWaarde(boom, record, kolom);
    case KolomPubliek: return PubliekTekst(Publiekstatus(boom, record));
    case KolomBestaand: return MateriaalBestaat(boom, record) ? QStringLiteral("✓") : QStringLiteral("-");
    case KolomKoppelingen: return QString::number(MateriaalKoppelingen(boom, record));
    default: return QString();
    }
}

bool ArchiveLess(Stamboom& boom, const ARCHIVE& a, const ARCHIVE& b, std::span<const std::int32_t> sleutels)
{
    // Derives the values again at every call, file checks and link counts included, so the cost of
    // sorting a long list this way grows with the comparisons and not with the records.
    for (const std::int32_t k : Kolommen(sleutels)) {
        int c = 0;
        switch (k) {
        case KolomNummer: return a.Nummer < b.Nummer;
        case KolomPubliek: c = int(a.Publiceren()) - int(b.Publiceren()); break;
        case KolomBestaand: c = int(MateriaalBestaat(boom, a)) - int(MateriaalBestaat(boom, b)); break;
        case KolomKoppelingen: {
            const std::uint32_t x = MateriaalKoppelingen(boom, a), y = MateriaalKoppelingen(boom, b);
            c = x < y ? -1 : (x > y ? 1 : 0);
            break;
        }
        default:
            c = nsStringTool::CompareText(TekstWaarde(boom, a, k), TekstWaarde(boom, b, k),
                                          nsStringTool::CompareIgnoreCase);
            break;
        }
        if (c != 0) return c < 0;
    }
    return a.Nummer < b.Nummer;
}

bool ArchiveLess(Stamboom& boom, const ARCHIVE& a, const ARCHIVE& b)
{
    return ArchiveLess(boom, a, b, Instellingen());
}

void SorteerMateriaal(Stamboom& boom, std::vector<ARCHIVE*>& lijst, std::span<const std::int32_t> sleutels,
                      const std::atomic<bool>* stop)
{
    // The new order is built beside the old one and swapped in at the end, so a stop that throws
    // from Volgorde leaves lijst untouched.
    const std::vector<std::uint32_t> plaatsen = Volgorde(boom, lijst, sleutels, stop);
    std::vector<ARCHIVE*> geordend;
    geordend.reserve(lijst.size());
    for (const std::uint32_t p : plaatsen) geordend.push_back(lijst[p]);
    lijst.swap(geordend);
}

void SorteerMateriaal(Stamboom& boom, std::vector<ARCHIVE*>& lijst, const std::atomic<bool>* stop)
{
    SorteerMateriaal(boom, lijst, Instellingen(), stop);
}

void MateriaalOpnieuwOrdenen(Stamboom& boom)
{
    // The tree is handed positions in its list, not a sorted list: {2, 0, 1} means that the third
    // record comes first. No stop is passed, so this ordering is not broken off halfway.
    boom.MateriaalHerordenen(
        [&boom](const std::vector<ARCHIVE*>& lijst) { return Volgorde(boom, lijst, Instellingen()); });
}

void InstalleerMateriaalOrde()
{
    // Starts from the services in force and replaces two, so that others, such as
    // MarkeerVoorZoeken, stay set when the whole set is put back.
    StamboomDiensten diensten = HuidigeStamboomDiensten();
    // Both wrappers call the overloads without keys, so a changed sort setting takes effect at the
    // next call.
    diensten.ArchiveLess = [](Stamboom& boom, const ARCHIVE& a, const ARCHIVE& b) { return ArchiveLess(boom, a, b); };
    diensten.ArchiveSort = [](Stamboom& boom, std::vector<ARCHIVE*>& lijst, const std::atomic<bool>* stop) {
        SorteerMateriaal(boom, lijst, stop);
    };
    ZetStamboomDiensten(std::move(diensten));
}
