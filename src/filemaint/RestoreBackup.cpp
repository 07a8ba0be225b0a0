/*
 * Restores a backup archive in separate steps: measuring the room it needs, naming the tree file
 * inside it, and unpacking. Each step opens the archive anew and sorts the entries with the same
 * name tests, so a change to those tests affects what is counted, shown and written alike. The
 * tree passes through a temporary folder and is renamed into place, while media are written
 * straight into their folder. Messages, questions and progress go through the given services. A
 * refusal in the preparation comes back as a return value, a failure during unpacking as an
 * exception.
 */
#include "filemaint/RestoreBackup.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"
#include "platform/FileSystem.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"
#include "store/StoreFileSupport.h"
#include "tree/StamboomResten.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Terugzetten {

namespace {

constexpr qint64 kMinimum = 5242880; // 5 MiB

void Fout(const TerugzetDiensten& d, const QString& tekst)
{
    if (d.fout)
        d.fout(tekst);
    else
        StoreSupport::ShowError(tekst);
}

// Without a question service the answer is yes, so a run without windows goes on where a user
// could have declined.
bool Vraag(const TerugzetDiensten& d, const QString& tekst)
{
    return d.vraag ? d.vraag(tekst) : true;
}

void TestLog(const QString& regel)
{
    if (nsStirwen::TestMode.load()) StwLog::Log(regel);
}

QString Slash(QString naam)
{
    naam.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return naam;
}

QString MetScheiding(const QString& map)
{
    return map.endsWith(QLatin1Char('/')) || map.endsWith(QLatin1Char('\\')) ? map : map + QLatin1Char('/');
}

// Reports a failure to the user and returns false, which suits the preparation; ZorgVoorMap does
// the same work during unpacking but throws. An empty name is a failure here, not the current
// folder.
bool MaakMap(const QString& map, const TerugzetDiensten& d)
{
    if (!map.isEmpty() && QFileInfo(map).isDir()) return true;
    if (!map.isEmpty() && QDir().mkpath(map)) return true;
    Fout(d, Vertaal(QStringLiteral("Kan map ")) + map + Vertaal(QStringLiteral(" niet maken")));
    return false;
}

// The folder restored into exists afterwards (the preparation made it; it may
// have gone since); throws when it cannot be made.
void ZorgVoorMap(const QString& map)
{
    if (!map.isEmpty() && (QFileInfo(map).isDir() || QDir().mkpath(map))) return;
    throw StwError(Vertaal(QStringLiteral("Kan map ")) + map + Vertaal(QStringLiteral(" niet maken")));
}

// Hides the progress window again on every way out, an exception included.
struct Voortgang
{
    // Only a reference is kept, so the services must outlive this object.
    const TerugzetDiensten& d;
    Voortgang(const TerugzetDiensten& diensten, const QString& titel) : d(diensten)
    {
        if (d.voortgangToon) d.voortgangToon(titel);
    }
    ~Voortgang()
    {
        if (d.voortgangVerberg) d.voortgangVerberg();
    }
};

} // namespace

bool IsHoofdbestand(const QString& naam)
{
    // Backslashes are turned first, so that an archive name with Windows separators is split at
    // its folders too.
    const QString bestand = FileNamePart(Slash(naam)).toLower();
    return bestand.endsWith(QStringLiteral(".log")) || bestand.endsWith(QStringLiteral(".stw")) ||
           bestand.endsWith(QStringLiteral(".stwf"));
}

bool IsOudeIndeling(const QString& naam)
{
    if (IsHoofdbestand(naam)) return false;
    const QString n = Slash(naam);
    // The folder part keeps its closing slash and is empty for an entry without a folder.
    // "Boom\Genealogie\foto.jpg" gives "Boom/Genealogie/", which matches; so does
    // "MijnGenealogie/", since only the ending is compared.
    const QString map = n.left(n.lastIndexOf(QLatin1Char('/')) + 1);
    return map.size() > 10 && map.toLower().endsWith(QStringLiteral("genealogie/"));
}

bool MagUitpakken(const QString& naam, bool koppeling)
{
    return !koppeling && Zip::VeiligeNaam(naam);
}

QString NodigeMb(qint64 bytes)
{
    // Held as a single-precision value, as the message has always shown it.
    const float nodig = 2 * bytes > kMinimum ? static_cast<float>(2 * bytes) : static_cast<float>(kMinimum);
    return QString::number(static_cast<double>(nodig) / 1048576.0, 'f', 0);
}

// Two limits apply. Less than twice the bytes is refused outright; enough for that but less than 5
// MiB is left to the user. For 1 MiB, 1.5 MiB free is refused, 3 MiB free leads to the question
// and 6 MiB passes silently.
bool CheckRestoreSpace(const QString& map, qint64 bytes, const TerugzetDiensten& d)
{
    const QString mb = NodigeMb(bytes);
    const qint64 vrij = d.vrijeRuimte ? d.vrijeRuimte(map) : DiskFreeBytes(map);
    const auto opbouwUit = [&d] {
        if (d.schermOpbouwUit) d.schermOpbouwUit();
    };
    // An unknown free space (-1) must not count as a full drive, so it skips the refusal; it does
    // meet the test below and leads to the question.
    if (vrij != -1 && vrij < 2 * bytes) {
        Fout(d, Vertaal(QStringLiteral("Er is onvoldoende ruimte om de veiligheidskopie terug te zetten.")) +
                    Vertaal(QStringLiteral(" Maak ruimte op deze schijf of open de veiligheidskopie op een schijf "
                                           "met minimaal ")) +
                    mb + Vertaal(QStringLiteral(" Mb beschikbare ruimte.")));
        opbouwUit();
        return false;
    }
    if (vrij < 2 * bytes || vrij < kMinimum) {
        const QString vraag =
            Vertaal(QStringLiteral("Er is voldoende ruimte om de veiligheidskopie terug te zetten, maar er is "
                                   "onvoldoende ruimte om de stamboom vanaf deze schijf te kunnen openen.")) +
            QStringLiteral("\r\n") +
            Vertaal(QStringLiteral("Om de stamboom te kunnen openen moet er namelijk minimaal ")) + mb +
            Vertaal(QStringLiteral(" Mb beschikbare ruimte zijn.")) + QStringLiteral("\r\n") +
            Vertaal(QStringLiteral("De veiligheidskopie toch op ")) + map.left(1) +
            Vertaal(QStringLiteral(": terug zetten?"));
        if (!Vraag(d, vraag)) {
            // Declining has the same outcome as a refusal: the main window is told to stop
            // building its screen.
            opbouwUit();
            return false;
        }
    }
    return true;
}

bool PrepareRestoreBackup(const QString& archief, const QString& boomMap, const QString& materiaalMap,
                          bool boomTerug, bool materiaalTerug, const TerugzetDiensten& d)
{
    // The folders are made before the space check and stay behind if that check refuses.
    if (boomTerug && !MaakMap(boomMap, d)) return false;
    if (materiaalTerug && !MaakMap(materiaalMap, d)) return false;
    qint64 hoofd = 0;
    qint64 media = 0;
    {
        // The archive is open only while its sizes are added up; it is released before the user
        // may be asked anything.
        const ZipLezer zip(archief);
        for (int i = 0; i < zip.Aantal(); ++i) {
            const QString naam = zip.Naam(i);
            // Entries that RestoreBackup would leave out for their name or link take no room. Main
            // files that do not belong to the tree are still counted, so the sum can be higher
            // than what gets written.
            if (!MagUitpakken(naam, zip.IsKoppeling(i))) continue;
            if (IsHoofdbestand(naam)) {
                if (boomTerug) hoofd += zip.Grootte(i);
            } else if (materiaalTerug) {
                media += zip.Grootte(i);
            }
        }
    }
    if (boomTerug && !materiaalTerug) return CheckRestoreSpace(boomMap, hoofd, d);
    // With neither part chosen there is nothing to measure and the restore may go on.
    if (!boomTerug) return materiaalTerug ? CheckRestoreSpace(materiaalMap, media, d) : true;
    // The room of one file system serves tree and media together.
    const auto systeem = [&d](const QString& map) {
        return d.bestandssysteem ? d.bestandssysteem(map) : Bestandssysteem(map);
    };
    const std::optional<quint64> boomSysteem = systeem(boomMap);
    // Two separate checks would each count the same free space: with 30 MiB free, 10 MiB of tree
    // and 10 MiB of media both pass alone, yet together they ask for 40. An unknown file system on
    // either side leads to the separate checks.
    if (boomSysteem && boomSysteem == systeem(materiaalMap))
        return CheckRestoreSpace(boomMap, hoofd + media, d);
    if (!CheckRestoreSpace(boomMap, hoofd, d)) return false;
    return CheckRestoreSpace(materiaalMap, media, d);
}

std::optional<quint64> Bestandssysteem(const QString& pad)
{
    if (pad.isEmpty()) return std::nullopt;
    QString probe = QFileInfo(pad).absoluteFilePath();
    // Climbs one folder at a time until something exists. For "/data/nieuw/boom" with only "/data"
    // present, the device of "/data" is returned.
    for (;;) {
        const StwFileStatus st = FileStatusFollow(probe);
        if (st.Exists()) return st.device;
        const QString ouder = QFileInfo(probe).path();
        // The root is its own parent; without this test the loop would not end there.
        if (ouder.isEmpty() || ouder == probe) return std::nullopt;
        probe = ouder;
    }
}

QString InspectBackupZip(const QString& archief)
{
    const ZipLezer zip(archief);
    for (int i = 0; i < zip.Aantal(); ++i) {
        const QString naam = zip.Naam(i);
        // The same filter and order as the choice of the tree entry in RestoreBackup, so the name
        // returned belongs to the file that will be restored. Change both together.
        if (!MagUitpakken(naam, zip.IsKoppeling(i))) continue;
        const QString bestand = FileNamePart(naam);
        const QString klein = bestand.toLower();
        if (klein.endsWith(QStringLiteral(".stw")) || klein.endsWith(QStringLiteral(".stwf"))) return bestand;
    }
    return {};
}

bool RestoreBackup(const QString& archief, const QString& boomBestand, const QString& materiaalMap,
                   bool boomTerug, bool materiaalTerug, const TerugzetDiensten& d)
{
    QStringList weggelaten;
    const QString boomMap = boomBestand.isEmpty() ? QString() : QFileInfo(boomBestand).absolutePath() + u'/';
    // Created before the archive is opened, so the window is also hidden when opening it throws.
    const Voortgang voortgang(d, QFileInfo(archief).fileName() + QLatin1Char(' ') +
                                     Vertaal(QStringLiteral("terugzetten")));
    TestLog(QString());
    TestLog(QStringLiteral("*** VEILIGHEIDSKOPIE ***"));
    TestLog(QStringLiteral("    Parameters:"));
    TestLog(QStringLiteral("    Filename : ") + archief);
    TestLog(QStringLiteral("    Tree : ") + boomMap);
    TestLog(QStringLiteral("    Archive : ") + materiaalMap);
    TestLog(QStringLiteral("    RestoreTree : ") + (boomTerug ? QStringLiteral("true") : QStringLiteral("false")));
    TestLog(QStringLiteral("    RestoreArchive : ") +
            (materiaalTerug ? QStringLiteral("true") : QStringLiteral("false")));

    const ZipLezer zip(archief);
    // The whole archive is searched before the first write, so an old layout is refused with both
    // target folders untouched.
    for (int i = 0; i < zip.Aantal(); ++i)
        if (IsOudeIndeling(zip.Naam(i))) return true;

    // Logs at once but saves the name for a single message at the end. If a later step throws,
    // only the log has it.
    const auto laatWeg = [&](const QString& naam) {
        StwLog::Log(QStringLiteral("Veiligheidskopie terugzetten: [FOUT] ") +
                    Vertaal(QStringLiteral("bestand buiten de map niet teruggezet")) + QStringLiteral(": ") + naam);
        weggelaten.append(naam);
    };
    if (boomTerug) {
        if (boomBestand.isEmpty() || FileNamePart(boomBestand).isEmpty())
            throw StwError(QStringLiteral("Geen stamboombestand gekozen om terug te zetten"));
        ZorgVoorMap(boomMap);
        TestLog(QString());
        TestLog(QStringLiteral("    Hoofdbestanden:"));
        // The archived tree and its log, and nothing else, become the files of
        // the chosen tree: a file of another tree in the folder is never
        // written, renamed or removed.
        int boomEntry = -1;
        for (int i = 0; i < zip.Aantal() && boomEntry < 0; ++i) {
            const QString naam = zip.Naam(i);
            const QString klein = FileNamePart(naam).toLower();
            if (IsHoofdbestand(naam) && MagUitpakken(naam, zip.IsKoppeling(i)) &&
                (klein.endsWith(QStringLiteral(".stw")) || klein.endsWith(QStringLiteral(".stwf"))))
                boomEntry = i;
        }
        // The log is recognised by the base name of the archived tree: "Familie.stw" goes with
        // "Familie.log". Without a tree entry this stays empty and matches no log.
        const QString logInArchief =
            boomEntry < 0
                ? QString()
                : QFileInfo(FileNamePart(zip.Naam(boomEntry))).completeBaseName() + QStringLiteral(".log");
        const QString doelNaam = FileNamePart(boomBestand);
        // Both files take the name the user chose: restoring "Familie.stw" to "Kopie.stw" turns
        // "Familie.log" into "Kopie.log".
        const QString doelLog = QFileInfo(boomBestand).completeBaseName() + QStringLiteral(".log");
        const GehoudenMap map(boomMap, true);
        // Everything is unpacked beside the chosen tree first; the chosen tree
        // stays as it is until the restored one is whole.
        const GehoudenMap tijdelijk =
            map.MaakTijdelijk(StamboomResten::TerugzetPrefix(QFileInfo(boomBestand).completeBaseName()));
        const QString tijdelijkeNaam = FileNamePart(tijdelijk.Pad());
        // Removes the temporary folder on every way out, a throw included. Declared after map, it
        // is destroyed before it, so the reference still holds when the destructor runs.
        struct Opruimen
        {
            const GehoudenMap& map;
            QString naam;
            ~Opruimen() { (void)map.VerwijderBoom(naam); }
        } opruimen{map, tijdelijkeNaam};
        QStringList teruggezet;
        for (int i = 0; i < zip.Aantal(); ++i) {
            const QString naam = zip.Naam(i);
            if (!IsHoofdbestand(naam)) continue;
            if (!MagUitpakken(naam, zip.IsKoppeling(i))) {
                laatWeg(naam);
                continue;
            }
            const QString bestand = FileNamePart(naam);
            QString doel;
            // The tree is matched by its index, so a second tree file in the archive cannot
            // overwrite it. Of several logs with the matching name, in different stored folders,
            // only the first is taken.
            if (i == boomEntry)
                doel = doelNaam;
            else if (bestand.compare(logInArchief, Qt::CaseInsensitive) == 0 && !teruggezet.contains(doelLog))
                doel = doelLog;
            if (doel.isEmpty()) {
                StwLog::Log(
                    QStringLiteral("Veiligheidskopie terugzetten: niet bij de stamboom, niet teruggezet: ") +
                    naam);
                continue;
            }
            zip.PakUit(i, tijdelijk, doel);
            teruggezet << doel;
            TestLog(QStringLiteral("    unzipped : ") + bestand);
            TestLog(QStringLiteral("----"));
        }
        // The tree takes the chosen file's place in one rename, then its log.
        for (const QString& doel : {doelNaam, doelLog}) {
            if (!teruggezet.contains(doel)) continue;
            if (!tijdelijk.OpZijnPlaats() || !tijdelijk.Verplaats(doel, map, doel))
                throw StwError(QStringLiteral("Kan bestand niet op zijn plaats zetten: ") + map.PadVan(doel));
            (void)map.Sync();
        }
        // This concerns the archive itself, not the restored files, and happens only after a tree
        // restore.
        SetFileAttributesLogged(archief, FILE_ATTRIBUTE_NORMAL);
        TestLog(QStringLiteral("----"));
    }
    if (d.voortgangNul) d.voortgangNul();
    // The tree is already in place here, so a failure among the media does not undo it.
    if (materiaalTerug) {
        TestLog(QString());
        TestLog(QStringLiteral("    Materiaal:"));
        const QString media = MetScheiding(materiaalMap);
        ZorgVoorMap(media);
        // Every media file is written relative to the folder taken here once.
        const GehoudenMap mediaMap(media, true);
        for (int i = 0; i < zip.Aantal(); ++i) {
            const QString naam = zip.Naam(i);
            // Main files belong to the tree part and are passed over silently, also when only the
            // media are restored.
            if (IsHoofdbestand(naam)) continue;
            if (!MagUitpakken(naam, zip.IsKoppeling(i))) {
                laatWeg(naam);
                continue;
            }
            // The stored name is passed whole, folders included, unlike the tree files, which get
            // a new name without folders.
            zip.PakUit(i, mediaMap, naam);
            TestLog(QStringLiteral("    unzipped : ") + FileNamePart(naam));
        }
    }
    StwLog::Log(QString());
    StwLog::Log(QStringLiteral("*** EINDE VEILIGHEIDSKOPIE ***"));
    // Reached only when nothing threw; left-out entries of both parts share this message.
    if (!weggelaten.isEmpty())
        Fout(d, Vertaal(QStringLiteral("Deze bestanden zijn niet teruggezet, omdat ze buiten hun map terecht zouden "
                                       "komen:")) +
                    QStringLiteral("\r\n") + weggelaten.join(QStringLiteral("\r\n")));
    // False means the unpacking was done; true is kept for the old layout. A caller must not read
    // it as failure.
    return false;
}

} // namespace Terugzetten
