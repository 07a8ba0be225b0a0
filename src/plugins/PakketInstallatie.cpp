#include "plugins/PakketInstallatie.h"

#include "platform/CodePage.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

namespace PakketInstallatie {

namespace {

const QString kNieuw = QStringLiteral(".nieuw-");
const QString kOud = QStringLiteral(".oud-");
// Below this size an entry may inflate as much as it likes: the caps on size
// and total hold it, and small files of blanks pack far better than 200:1.
constexpr std::uint64_t kVerhoudingVanaf = std::uint64_t(1) << 20;

[[noreturn]] void Fout(const QString& tekst, const QString& pad)
{
    throw StwError(tekst + QStringLiteral(": ") + pad);
}

bool IsBewaard(const QString& naam)
{
    const QString lower = naam.toLower();
    return lower.endsWith(QLatin1String(".cfg")) || lower.endsWith(QLatin1String(".qplg"));
}

QString Willekeurig()
{
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

// What lies at the path, without following a link: 0 nothing, 1 folder, 2 other.
int Soort(const QString& pad)
{
    struct stat st;
    if (::lstat(QFile::encodeName(pad).constData(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 1 : 2;
}

void PakAllesUit(const ZipLezer& lezer, const QList<int>& entries, const GehoudenMap& doel,
                 const Voortgang& voortgang)
{
    // The staging folder is ours alone, and is made durable as a whole
    // before it is swapped in.
    lezer.PakUitInEigenMap(entries, doel, voortgang);
}

// Copies the kept files of the old folder that the new one lacks; no link is followed.
void NeemBewaardeOver(const QString& oud, const QString& nieuw)
{
    if (Soort(oud) != 1) return;
    QDirIterator it(oud, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir basis(oud);
    while (it.hasNext()) {
        const QString pad = it.next();
        if (!IsBewaard(it.fileName())) continue;
        const QString relatief = basis.relativeFilePath(pad);
        const QString doel = nieuw + QLatin1Char('/') + relatief;
        if (Soort(doel) != 0) continue;
        if (!QDir().mkpath(QFileInfo(doel).path()) || !QFile::copy(pad, doel))
            Fout(QStringLiteral("Kan bestand niet overnemen"), pad);
    }
}

// Puts the folder staged (in ouder) in the place of naam: the old one aside, the
// new one in, the old one gone.
void WisselIn(const GehoudenMap& ouder, const QString& staged, const QString& naam)
{
    const bool oudAanwezig = Soort(ouder.PadVan(naam)) != 0;
    QString opzij;
    if (oudAanwezig) {
        opzij = QLatin1Char('.') + naam + kOud + Willekeurig();
        if (!ouder.Hernoem(naam, opzij)) Fout(QStringLiteral("Kan de oude map niet opzij zetten"), ouder.PadVan(naam));
    }
    if (!ouder.Hernoem(staged, naam)) {
        if (oudAanwezig) ouder.Hernoem(opzij, naam);
        Fout(QStringLiteral("Kan de nieuwe map niet op zijn plaats zetten"), ouder.PadVan(naam));
    }
    (void)ouder.Sync();
    if (oudAanwezig) ouder.VerwijderBoom(opzij);
}

// Deletes every file but the kept ones, and every folder that becomes empty,
// the folder itself included; a link is removed, never followed.
void WisBehalveBewaard(const QString& map)
{
    const QFileInfoList inhoud =
        QDir(map).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : inhoud) {
        if (info.isSymLink())
            QFile::remove(info.filePath());
        else if (info.isDir())
            WisBehalveBewaard(info.filePath());
        else if (!IsBewaard(info.fileName()))
            QFile::remove(info.filePath());
    }
    QDir().rmdir(map);
}

void ZetAlleenLezen(const QString& pad)
{
    if (Soort(pad) == 2) WriteFileAttributes(pad, FILE_ATTRIBUTE_READONLY);
}

} // namespace

const QStringList& RapportBestandenA()
{
    static const QStringList lijst{
        QStringLiteral("Stirwen-sjablonen/stirwen.css"),          QStringLiteral("Stirwen-sjablonen/Standaard rapporten.html"),
        QStringLiteral("Stirwen-sjablonen/Grafische rapporten.html"), QStringLiteral("Stirwen-sjablonen/Hooks.html"),
        QStringLiteral("Stirwen-sjablonen/Grafischerapporten.png"),  QStringLiteral("Stirwen-sjablonen/Tekstrapporten.png"),
    };
    return lijst;
}

const QStringList& RapportMappenB()
{
    static const QStringList lijst{
        QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten"), QStringLiteral("Stirwen-sjablonen/CBG-rapporten"),
        QStringLiteral("Stirwen-sjablonen/Grafische rapporten"), QStringLiteral("Stirwen-sjablonen/Lib Stirwen"),
        QStringLiteral("Stirwen-sjablonen/Wizard"),
    };
    return lijst;
}

const QStringList& RapportAlleenLezenC()
{
    static const QStringList lijst{
        QStringLiteral("Stirwen-sjablonen/stirwen.css"),
        QStringLiteral("Stirwen-sjablonen/CBG-rapporten.html"),
        QStringLiteral("Stirwen-sjablonen/Standaard rapporten.html"),
        QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten.html"),
        QStringLiteral("Stirwen-sjablonen/Grafische rapporten.html"),
        QStringLiteral("Stirwen-sjablonen/Hooks.html"),
        QStringLiteral("Stirwen-sjablonen/Grafischerapporten.png"),
        QStringLiteral("Stirwen-sjablonen/Tekstrapporten.png"),
    };
    return lijst;
}

QList<int> ControleerPakket(const ZipLezer& lezer, const Grenzen& grenzen)
{
    const int aantal = lezer.Aantal();
    if (aantal > grenzen.maxEntries)
        throw StwError(QStringLiteral("Pakket bevat te veel bestanden (%1)").arg(aantal));
    QList<int> bestanden;
    std::uint64_t totaal = 0;
    for (int i = 0; i < aantal; ++i) {
        QString naam = lezer.Naam(i);
        const bool map = naam.endsWith(QLatin1Char('/'));
        if (map) naam.chop(1);
        if (lezer.IsKoppeling(i)) Fout(QStringLiteral("Pakket bevat een koppeling"), naam);
        if (!Zip::VeiligeNaam(naam)) Fout(QStringLiteral("Ongeldige naam in pakket (buiten de map)"), naam);
        if (map) continue;
        const std::uint64_t grootte = lezer.Grootte64(i);
        if (grootte > grenzen.maxEntryBytes) Fout(QStringLiteral("Bestand in pakket is te groot"), naam);
        totaal += grootte;
        if (totaal > grenzen.maxTotaalBytes) Fout(QStringLiteral("Pakket is uitgepakt te groot"), naam);
        const std::uint64_t gepakt = lezer.GecomprimeerdeGrootte(i);
        if (grootte > kVerhoudingVanaf && (gepakt == 0 || grootte / gepakt >= grenzen.maxVerhouding))
            Fout(QStringLiteral("Bestand in pakket is verdacht sterk ingepakt"), naam);
        bestanden.append(i);
    }
    return bestanden;
}

QString LeesBeschrijving(const QString& pakket)
{
    const ZipLezer lezer(pakket);
    ControleerPakket(lezer);
    for (int i = 0; i < lezer.Aantal(); ++i) {
        const QString naam = lezer.Naam(i);
        if (naam.contains(QLatin1Char('/')) || !naam.endsWith(QLatin1String(".qplg"), Qt::CaseInsensitive))
            continue;
        return CodePageToUnicode(lezer.LeesBegin(i, 64 * 1024), CodePage::Windows1252);
    }
    return {};
}

void InstalleerInvoeg(const QString& pakket, const QString& doel, const QString& pluginMap,
                      const Voortgang& voortgang, const Grenzen& grenzen)
{
    const QFileInfo doelInfo(QDir::cleanPath(doel));
    const QString naam = doelInfo.fileName();
    const QString ouderPad = doelInfo.path();
    if (naam.isEmpty() || !Zip::VeiligeNaam(naam))
        Fout(QStringLiteral("Ongeldige naam van invoegtoepassing"), doel);
    QDir().mkpath(pluginMap);
    const QString basis = QFileInfo(pluginMap).canonicalFilePath();
    const QString ouder = QFileInfo(ouderPad).canonicalFilePath();
    if (basis.isEmpty() || ouder.isEmpty() || !(ouder == basis || ouder.startsWith(basis + QLatin1Char('/'))))
        Fout(QStringLiteral("Invoegtoepassing ligt buiten de map met invoegtoepassingen"), doel);
    const int bestaand = Soort(doelInfo.filePath());
    if (bestaand == 2) Fout(QStringLiteral("Doel is geen map"), doel);

    const ZipLezer lezer(pakket);
    const QList<int> entries = ControleerPakket(lezer, grenzen);
    const GehoudenMap ouderMap(ouderPad);
    const GehoudenMap staging = ouderMap.MaakTijdelijk(QLatin1Char('.') + naam + kNieuw);
    const QString stagingNaam = QFileInfo(staging.Pad()).fileName();
    try {
        PakAllesUit(lezer, entries, staging, voortgang);
        NeemBewaardeOver(doelInfo.filePath(), staging.Pad());
        if (!SyncFolders({staging.Pad()})) Fout(QStringLiteral("Kan de nieuwe map niet vastleggen"), staging.Pad());
        WisselIn(ouderMap, stagingNaam, naam);
    } catch (...) {
        ouderMap.VerwijderBoom(stagingNaam);
        throw;
    }
}

void InstalleerInProgrammaMap(const QString& pakket, std::int32_t soort, const QString& programmaMap,
                              const QString& uitvoerbaar, const Voortgang& voortgang, const Grenzen& grenzen)
{
    const ZipLezer lezer(pakket);
    const QList<int> entries = ControleerPakket(lezer, grenzen);
    const GehoudenMap programma(programmaMap);
    const GehoudenMap staging = programma.MaakTijdelijk(QStringLiteral(".pakket") + kNieuw);
    const QString stagingNaam = QFileInfo(staging.Pad()).fileName();
    try {
        PakAllesUit(lezer, entries, staging, voortgang);
        if (!SyncFolders({staging.Pad()})) Fout(QStringLiteral("Kan de nieuwe bestanden niet vastleggen"), staging.Pad());
        if (soort == 2) {
            const GehoudenMap sjablonen = programma.Sub(QStringLiteral("Stirwen-sjablonen"), true);
            for (const QString& b : RapportMappenB()) {
                const QString naam = b.section(QLatin1Char('/'), 1);
                const QString oud = programma.PadVan(b);
                if (Soort(staging.PadVan(b)) == 1) {
                    NeemBewaardeOver(oud, staging.PadVan(b));
                    const QString tijdelijk = QLatin1Char('.') + naam + kNieuw + Willekeurig();
                    if (!staging.Sub(QStringLiteral("Stirwen-sjablonen"), false).Verplaats(naam, sjablonen, tijdelijk))
                        Fout(QStringLiteral("Kan de nieuwe map niet op zijn plaats zetten"), oud);
                    WisselIn(sjablonen, tijdelijk, naam);
                } else if (Soort(oud) == 1) {
                    WisBehalveBewaard(oud);
                }
            }
            for (const QString& a : RapportBestandenA())
                if (Soort(staging.PadVan(a)) == 0 && Soort(programma.PadVan(a)) == 2)
                    QFile::remove(programma.PadVan(a));
        }
        // Every other file takes its place by one rename.
        QStringList bestanden;
        QDirIterator it(staging.Pad(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        const QDir basis(staging.Pad());
        while (it.hasNext())
            bestanden.append(basis.relativeFilePath(it.next()));
        for (const QString& relatief : bestanden) {
            const qsizetype slash = relatief.lastIndexOf(QLatin1Char('/'));
            const QString map = slash < 0 ? QString() : relatief.left(slash);
            const QString naam = relatief.mid(slash + 1);
            const GehoudenMap van = staging.Onder(map, false);
            const GehoudenMap naar = programma.Onder(map, true);
            if (Soort(naar.PadVan(naam)) == 1 || !van.Verplaats(naam, naar, naam))
                Fout(QStringLiteral("Kan bestand niet op zijn plaats zetten"), naar.PadVan(naam));
            (void)naar.Sync();
        }
        if (soort == 0 && !uitvoerbaar.isEmpty() && Soort(programma.PadVan(uitvoerbaar)) == 2)
            QFile::setPermissions(programma.PadVan(uitvoerbaar),
                                  QFile::permissions(programma.PadVan(uitvoerbaar)) | QFile::ExeOwner |
                                      QFile::ExeGroup | QFile::ExeOther);
        // The installed files are marked read-only, as the package kinds ask.
        if (soort == 0) ZetAlleenLezen(programma.PadVan(QStringLiteral("stirwen.qplg")));
        if (soort == 1) {
            ZetAlleenLezen(programma.PadVan(QStringLiteral("Stirwen.chm")));
            ZetAlleenLezen(programma.PadVan(QStringLiteral("help.qplg")));
        }
        if (soort == 2) {
            ZetAlleenLezen(programma.PadVan(QStringLiteral("rapporten.qplg")));
            for (const QString& c : RapportAlleenLezenC())
                ZetAlleenLezen(programma.PadVan(c));
            for (const QString& b : RapportMappenB()) {
                if (Soort(programma.PadVan(b)) != 1) continue;
                QDirIterator bi(programma.PadVan(b), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
                while (bi.hasNext())
                    ZetAlleenLezen(bi.next());
            }
        }
    } catch (...) {
        programma.VerwijderBoom(stagingNaam);
        throw;
    }
    programma.VerwijderBoom(stagingNaam);
}

QString NieuweInvoegMap(const QString& pluginMap, const QString& naam)
{
    if (naam.contains(QLatin1Char('/')) || naam.contains(QLatin1Char('\\')) || !Zip::VeiligeNaam(naam) ||
        IsHulpNaam(naam))
        return {};
    QString map = pluginMap;
    if (!map.endsWith(QLatin1Char('/'))) map += QLatin1Char('/');
    return map + naam + QLatin1Char('/');
}

bool IsHulpNaam(const QString& naam)
{
    return naam.startsWith(QLatin1Char('.')) && (naam.contains(kNieuw) || naam.contains(kOud));
}

void HerstelOnderbroken(const QString& map)
{
    if (Soort(map) != 1) return;
    GehoudenMap held;
    try {
        held = GehoudenMap(map);
    } catch (const StwError&) {
        return;
    }
    for (const QString& naam : held.Namen()) {
        if (!IsHulpNaam(naam)) continue;
        const qsizetype oud = naam.lastIndexOf(kOud);
        if (oud > 1 && !naam.contains(kNieuw)) {
            const QString plaats = naam.mid(1, oud - 1);
            if (Zip::VeiligeNaam(plaats) && !plaats.contains(QLatin1Char('/')) && Soort(held.PadVan(plaats)) == 0 &&
                held.Hernoem(naam, plaats))
                continue;
        }
        held.VerwijderBoom(naam);
    }
    (void)held.Sync();
}

} // namespace PakketInstallatie
