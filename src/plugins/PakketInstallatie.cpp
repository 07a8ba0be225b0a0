#include "plugins/PakketInstallatie.h"

#include "base/Log.h"
#include "platform/CodePage.h"
#include "platform/FileStatus.h"
#include "platform/FileStream.h"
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

#include <algorithm>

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
    const StwFileStatus st = FileStatusNoFollow(pad);
    if (!st.Exists()) return 0;
    return st.IsFolder() ? 1 : 2;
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

namespace {

// The program's packages go into the program folder as one change: staged in
// ".pakket.nieuw-<random>" (the files under "b", the plan of the other steps in
// "plan"), made durable, then committed by one rename to ".pakket.klaar-<random>".
// From then on every step is carried out so that it can be carried out again:
// a run cut short is finished by HerstelOnderbroken (redo), a staging folder not
// committed is removed (the old files untouched).
const QString kPakket = QStringLiteral(".pakket");
const QString kKlaar = QStringLiteral(".klaar-");
const QString kPlanNaam = QStringLiteral("plan");
const QString kBestandenNaam = QStringLiteral("b");
const QString kOudNaam = QStringLiteral("oud");
const QByteArray kPlanKop = "STWPAKKET 1";

struct Plan
{
    std::int32_t soort = 3;
    QString uitvoerbaar;   // kind 0: made executable
    QStringList mappen;    // B folders swapped whole
    QStringList wissen;    // B folders the package lacks: emptied but for kept files
    QStringList weg;       // A files the package lacks
};

QByteArray PlanTekst(const Plan& plan)
{
    QByteArray t = kPlanKop + '\n';
    t += "soort " + QByteArray::number(plan.soort) + '\n';
    if (!plan.uitvoerbaar.isEmpty()) t += "uitvoerbaar " + plan.uitvoerbaar.toUtf8() + '\n';
    for (const QString& b : plan.mappen)
        t += "map " + b.toUtf8() + '\n';
    for (const QString& b : plan.wissen)
        t += "wis " + b.toUtf8() + '\n';
    for (const QString& a : plan.weg)
        t += "weg " + a.toUtf8() + '\n';
    t += "einde\n";
    return t;
}

// Reads a plan back; only the steps a plan can hold, on the standard names.
Plan LeesPlan(const QByteArray& tekst, const QString& pad)
{
    const QList<QByteArray> regels = tekst.split('\n');
    if (regels.size() < 4 || regels.first() != kPlanKop || regels.at(regels.size() - 2) != "einde" ||
        !regels.last().isEmpty())
        Fout(QStringLiteral("Onbekend installatieplan"), pad);
    Plan plan;
    for (qsizetype i = 1; i < regels.size() - 2; ++i) {
        const QByteArray& regel = regels.at(i);
        const qsizetype spatie = regel.indexOf(' ');
        const QByteArray stap = regel.left(spatie);
        const QString waarde = spatie < 0 ? QString() : QString::fromUtf8(regel.mid(spatie + 1));
        bool ok = true;
        if (stap == "soort") {
            plan.soort = waarde.toInt(&ok);
            ok = ok && plan.soort >= 0 && plan.soort <= 2;
        } else if (stap == "uitvoerbaar") {
            plan.uitvoerbaar = waarde;
            ok = Zip::VeiligeNaam(waarde) && !waarde.contains(QLatin1Char('/')) && !waarde.contains(QLatin1Char('\\'));
        } else if (stap == "map" || stap == "wis") {
            ok = RapportMappenB().contains(waarde);
            (stap == "map" ? plan.mappen : plan.wissen).append(waarde);
        } else if (stap == "weg") {
            ok = RapportBestandenA().contains(waarde);
            plan.weg.append(waarde);
        } else {
            ok = false;
        }
        if (!ok) Fout(QStringLiteral("Onbekend installatieplan"), pad);
    }
    return plan;
}

// The files below the folder, '/' separated and relative to it, without those
// below the folders skipped.
QStringList BestandenOnder(const QString& map, const QStringList& overslaan = {})
{
    QStringList bestanden;
    if (Soort(map) != 1) return bestanden;
    QDirIterator it(map, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    const QDir basis(map);
    while (it.hasNext()) {
        const QString relatief = basis.relativeFilePath(it.next());
        if (std::none_of(overslaan.begin(), overslaan.end(),
                         [&](const QString& b) { return relatief.startsWith(b + QLatin1Char('/')); }))
            bestanden.append(relatief);
    }
    return bestanden;
}

// Carries out a committed plan in the program folder; each step finds what an
// earlier, interrupted run already did and goes on from there. Throws StwError.
void VoerPlanUit(const GehoudenMap& programma, const QString& klaarNaam)
{
    const GehoudenMap klaar = programma.Sub(klaarNaam, false);
    QByteArray tekst;
    {
        StwFileStream in;
        klaar.Open(in, kPlanNaam, StwOpenMode::Read);
        if (in.Size() > 64 * 1024) Fout(QStringLiteral("Onbekend installatieplan"), klaar.PadVan(kPlanNaam));
        tekst = in.ReadAll();
    }
    const Plan plan = LeesPlan(tekst, klaar.PadVan(kPlanNaam));
    const QString bPad = klaar.PadVan(kBestandenNaam);
    const GehoudenMap oud = klaar.Sub(kOudNaam, true);
    QStringList gesynct;
    const auto sync = [&](const GehoudenMap& map) {
        if (!gesynct.contains(map.Pad())) {
            (void)map.Sync();
            gesynct.append(map.Pad());
        }
    };

    // The standard report folders the package brings replace the old ones
    // whole: the old one into "oud", the new one in its place.
    for (const QString& b : plan.mappen) {
        const QString ouder = b.section(QLatin1Char('/'), 0, -2);
        const QString naam = b.section(QLatin1Char('/'), -1);
        if (Soort(bPad + QLatin1Char('/') + b) != 1) continue; // moved in before
        const GehoudenMap van = klaar.Sub(kBestandenNaam, false).Onder(ouder, false);
        const GehoudenMap naar = programma.Onder(ouder, true);
        const QString opzij = QString::number(RapportMappenB().indexOf(b));
        if (Soort(naar.PadVan(naam)) != 0 && !naar.Verplaats(naam, oud, opzij))
            Fout(QStringLiteral("Kan de oude map niet opzij zetten"), naar.PadVan(naam));
        if (!van.Verplaats(naam, naar, naam)) Fout(QStringLiteral("Kan de nieuwe map niet op zijn plaats zetten"), naar.PadVan(naam));
        sync(naar);
    }
    for (const QString& b : plan.wissen)
        if (Soort(programma.PadVan(b)) == 1) WisBehalveBewaard(programma.PadVan(b));
    for (const QString& a : plan.weg)
        if (Soort(programma.PadVan(a)) == 2) QFile::remove(programma.PadVan(a));

    // Every other file takes its place by one rename.
    for (const QString& relatief : BestandenOnder(bPad)) {
        const qsizetype slash = relatief.lastIndexOf(QLatin1Char('/'));
        const QString map = slash < 0 ? QString() : relatief.left(slash);
        const QString naam = relatief.mid(slash + 1);
        const GehoudenMap van = klaar.Sub(kBestandenNaam, false).Onder(map, false);
        const GehoudenMap naar = programma.Onder(map, true);
        if (Soort(naar.PadVan(naam)) == 1 || !van.Verplaats(naam, naar, naam))
            Fout(QStringLiteral("Kan bestand niet op zijn plaats zetten"), naar.PadVan(naam));
        sync(naar);
    }

    if (plan.soort == 0 && !plan.uitvoerbaar.isEmpty() && Soort(programma.PadVan(plan.uitvoerbaar)) == 2)
        QFile::setPermissions(programma.PadVan(plan.uitvoerbaar),
                              QFile::permissions(programma.PadVan(plan.uitvoerbaar)) | QFile::ExeOwner |
                                  QFile::ExeGroup | QFile::ExeOther);
    // The installed files are marked read-only, as the package kinds ask.
    if (plan.soort == 0) ZetAlleenLezen(programma.PadVan(QStringLiteral("stirwen.qplg")));
    if (plan.soort == 1) {
        ZetAlleenLezen(programma.PadVan(QStringLiteral("Stirwen.chm")));
        ZetAlleenLezen(programma.PadVan(QStringLiteral("help.qplg")));
    }
    if (plan.soort == 2) {
        ZetAlleenLezen(programma.PadVan(QStringLiteral("rapporten.qplg")));
        for (const QString& c : RapportAlleenLezenC())
            ZetAlleenLezen(programma.PadVan(c));
        for (const QString& b : RapportMappenB())
            for (const QString& bestand : BestandenOnder(programma.PadVan(b)))
                ZetAlleenLezen(programma.PadVan(b) + QLatin1Char('/') + bestand);
    }
    // The moves are durable before the plan goes. The folder is renamed back
    // to a staging name first, so that a removal cut short leaves only
    // something to remove, not a plan without its files.
    sync(programma);
    const QString rest = kPakket + kNieuw + klaarNaam.mid(kPakket.size() + kKlaar.size());
    if (!programma.Hernoem(klaarNaam, rest)) Fout(QStringLiteral("Kan de installatiemap niet opruimen"), klaar.Pad());
    (void)programma.Sync();
    (void)programma.VerwijderBoom(rest);
    (void)programma.Sync();
}

} // namespace

void InstalleerInProgrammaMap(const QString& pakket, std::int32_t soort, const QString& programmaMap,
                              const QString& uitvoerbaar, const Voortgang& voortgang, const Grenzen& grenzen)
{
    if (soort < 0 || soort > 2) throw StwError(QStringLiteral("Onbekende soort pakket: %1").arg(soort));
    if (!uitvoerbaar.isEmpty() &&
        (!Zip::VeiligeNaam(uitvoerbaar) || uitvoerbaar.contains(QLatin1Char('/')) || uitvoerbaar.contains(QLatin1Char('\\'))))
        Fout(QStringLiteral("Ongeldige naam van het programma"), uitvoerbaar);
    const ZipLezer lezer(pakket);
    const QList<int> entries = ControleerPakket(lezer, grenzen);
    const GehoudenMap programma(programmaMap);
    const GehoudenMap staging = programma.MaakTijdelijk(kPakket + kNieuw);
    const QString stagingNaam = QFileInfo(staging.Pad()).fileName();
    const QString klaarNaam = kPakket + kKlaar + stagingNaam.mid(kPakket.size() + kNieuw.size());
    try {
        // Nothing in the program folder changes before the commit below.
        const GehoudenMap bestanden = staging.Sub(kBestandenNaam, true);
        PakAllesUit(lezer, entries, bestanden, voortgang);
        // The new executable is executable before it takes the old one's
        // place: the name never holds a program that cannot be started.
        if (soort == 0 && !uitvoerbaar.isEmpty() && Soort(bestanden.PadVan(uitvoerbaar)) == 2)
            QFile::setPermissions(bestanden.PadVan(uitvoerbaar), QFile::permissions(bestanden.PadVan(uitvoerbaar)) |
                                                                     QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        Plan plan;
        plan.soort = soort;
        if (soort == 0) plan.uitvoerbaar = uitvoerbaar;
        if (soort == 2) {
            for (const QString& b : RapportMappenB()) {
                if (Soort(bestanden.PadVan(b)) == 1) {
                    NeemBewaardeOver(programma.PadVan(b), bestanden.PadVan(b));
                    plan.mappen.append(b);
                } else if (Soort(programma.PadVan(b)) == 1) {
                    plan.wissen.append(b);
                }
            }
            for (const QString& a : RapportBestandenA())
                if (Soort(bestanden.PadVan(a)) == 0 && Soort(programma.PadVan(a)) == 2) plan.weg.append(a);
        }
        // A file whose place holds a folder, or whose folder is a file or a
        // link there, is refused now rather than half way.
        for (const QString& relatief : BestandenOnder(bestanden.Pad(), plan.mappen)) {
            if (Soort(programma.PadVan(relatief)) == 1)
                Fout(QStringLiteral("Kan bestand niet op zijn plaats zetten"), programma.PadVan(relatief));
            const QStringList delen = relatief.split(QLatin1Char('/'));
            QString map;
            for (qsizetype i = 0; i + 1 < delen.size(); ++i) {
                map += (i ? QStringLiteral("/") : QString()) + delen.at(i);
                if (Soort(programma.PadVan(map)) == 2)
                    Fout(QStringLiteral("Kan bestand niet op zijn plaats zetten"), programma.PadVan(relatief));
            }
        }
        {
            StwFileStream uit;
            staging.Open(uit, kPlanNaam, StwOpenMode::CreateNew);
            uit.SkipChangeMarks();
            uit.Write(PlanTekst(plan));
        }
        if (!SyncFolders({staging.Pad()}))
            Fout(QStringLiteral("Kan de nieuwe bestanden niet vastleggen"), staging.Pad());
        // The commit: from here on the install is finished, now or by the next scan.
        if (!programma.Hernoem(stagingNaam, klaarNaam))
            Fout(QStringLiteral("Kan de nieuwe bestanden niet vastleggen"), staging.Pad());
    } catch (...) {
        programma.VerwijderBoom(stagingNaam);
        throw;
    }
    (void)programma.Sync();
    VoerPlanUit(programma, klaarNaam);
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
    return naam.startsWith(QLatin1Char('.')) && (naam.contains(kNieuw) || naam.contains(kOud) || naam.contains(kKlaar));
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
        if (naam.startsWith(kPakket + kKlaar)) {
            // A program package committed but not finished: finished now. One
            // that cannot be is left for the next time, and logged.
            try {
                VoerPlanUit(held, naam);
            } catch (const StwError& e) {
                StwLog::Log(QStringLiteral("[FOUT] Installatie niet afgemaakt: ") + e.Message());
            }
            continue;
        }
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
