#include "tree/StamboomResten.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "platform/FileLock.h"
#include "platform/FileStatus.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"
#include "platform/TijdelijkeNamen.h"
#include "tree/ImportMarkering.h"
#include "tree/StamboomPaden.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace StamboomResten {

namespace {

bool IsMap(const GehoudenMap& map, const QString& naam)
{
    return FileStatusAtNoFollow(map.Handle(), naam).IsFolder();
}

// A leftover's name: its literal beginning, and the whole name as a pattern.
// Only a name with that beginning is matched: a pattern is compiled on its
// first match, and the fifty-odd patterns of a working folder compiled at each
// opening were most of the time of binding a small tree.
struct Patroon
{
    QString begin;
    QRegularExpression geheel;
};

Patroon MaakPatroon(const QString& begin, const QString& staart)
{
    return Patroon{begin, QRegularExpression(QRegularExpression::anchoredPattern(
                              QRegularExpression::escape(begin) + staart))};
}

// Removes every entry of map whose name matches one of the patterns (folders
// with their contents when mappen is set, else files only).
void Ruim(const GehoudenMap& map, const QList<Patroon>& patronen, bool mappen, QStringList& weg)
{
    for (const QString& naam : map.Namen()) {
        bool past = false;
        for (const Patroon& patroon : patronen)
            past = past || (naam.startsWith(patroon.begin) && patroon.geheel.match(naam).hasMatch());
        if (!past) continue;
        const bool isMap = IsMap(map, naam);
        if (isMap && !mappen) continue;
        bool gelukt = false;
        try {
            gelukt = isMap ? map.VerwijderBoom(naam) : map.Verwijder(naam);
        } catch (const StwError&) {
            gelukt = false;
        }
        StwLog::Log((gelukt ? QStringLiteral("Achtergebleven bestand verwijderd: ")
                            : QStringLiteral("[FOUT] Achtergebleven bestand niet verwijderd: ")) +
                    map.PadVan(naam));
        if (gelukt) weg << map.PadVan(naam);
    }
}

} // namespace

QString UitpakPrefix(const QString& naam)
{
    return QLatin1String(TijdelijkeNamen::kUitpak) + naam + u'.';
}

QString TerugzetPrefix(const QString& naam)
{
    return QLatin1String(TijdelijkeNamen::kTerugzet) + naam + u'.';
}

QStringList RuimOp(const StamboomPaden& paden)
{
    QStringList weg;
    if (paden.Naam.isEmpty()) return weg;
    try {
        const GehoudenMap map(paden.Map.isEmpty() ? QStringLiteral(".") : paden.Map, true);
        Ruim(map,
             {MaakPatroon(paden.Naam + paden.Extensie + QLatin1String(TijdelijkeNamen::kContainerStaart),
                          QStringLiteral("[0-9a-f]+"))},
             false, weg);
        Ruim(map,
             {MaakPatroon(UitpakPrefix(paden.Naam), QStringLiteral("[0-9a-z]+")),
              MaakPatroon(TerugzetPrefix(paden.Naam), QStringLiteral("[0-9a-z]+"))},
             true, weg);
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("[FOUT] Achtergebleven bestanden niet opgeruimd: ") + fout.Message());
    }
    // Other runs' leftovers beside the container: those of a run that ended
    // before this one began and that nothing holds.
    weg << RuimMapOp(paden.Map.isEmpty() ? QStringLiteral(".") : paden.Map, ProgrammaStart());
    if (paden.Werkmap.isEmpty() || !QFileInfo(paden.Werkmap).isDir()) return weg;
    try {
        const GehoudenMap werkmap(paden.Werkmap);
        QList<Patroon> patronen{MaakPatroon(QLatin1String(TijdelijkeNamen::kBestand), QStringLiteral("[0-9a-f]+"))};
        QList<StirwenbestandInformatie> leden;
        ListTreeFiles(paden.Werkmap, paden.Naam, leden);
        for (const StirwenbestandInformatie& lid : leden)
            patronen << MaakPatroon(u'.' + QFileInfo(lid.Pad).fileName() +
                                        QLatin1String(TijdelijkeNamen::kArchiefStaart),
                                    QStringLiteral("[0-9a-f]+"));
        Ruim(werkmap, patronen, false, weg);
        // The copies of an import that ended or was put back at this opening;
        // while its marker names them they are the way back.
        if (!werkmap.Bestaat(QString::fromLatin1(kImportMarkering)))
            Ruim(werkmap, {MaakPatroon(QLatin1String(TijdelijkeNamen::kImport), QStringLiteral("[0-9A-Za-z]+"))},
                 true, weg);
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("[FOUT] Achtergebleven bestanden niet opgeruimd: ") + fout.Message());
    }
    return weg;
}

namespace {
// Taken when the program is loaded, before any file of this run is made.
const QDateTime g_programmaStart = QDateTime::currentDateTimeUtc();
} // namespace

QDateTime ProgrammaStart()
{
    return g_programmaStart;
}

QStringList RuimMapOp(const QString& pad, const QDateTime& ouderDan)
{
    QStringList weg;
    if (pad.isEmpty() || !QFileInfo(pad).isDir()) return weg;
    try {
        const GehoudenMap map(pad, true);
        const bool importBezig = map.Bestaat(QString::fromLatin1(kImportMarkering));
        for (const QString& naam : map.Namen()) {
            const TijdelijkeNamen::Soort* soort = TijdelijkeNamen::Zoek(naam);
            if (!soort) continue;
            if (importBezig && naam.startsWith(QLatin1String(TijdelijkeNamen::kImport))) continue;
            const QString volledig = map.PadVan(naam);
            const QFileInfo info(volledig);
            if (info.isSymLink() || IsMap(map, naam) != soort->map) continue;
            if (!(info.lastModified() < ouderDan)) continue;
            // Held by a run that is still at it (a stream, the lock of a tree
            // built in it): asked without taking a lock.
            if (soort->map ? FindLockedFileInFolder(volledig) : IsFileInUse(volledig)) continue;
            bool gelukt = false;
            try {
                gelukt = soort->map ? map.VerwijderBoom(naam) : map.Verwijder(naam);
            } catch (const StwError&) {
                gelukt = false;
            }
            StwLog::Log((gelukt ? QStringLiteral("Achtergebleven bestand verwijderd: ")
                                : QStringLiteral("[FOUT] Achtergebleven bestand niet verwijderd: ")) +
                        volledig);
            if (gelukt) weg << volledig;
        }
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("[FOUT] Achtergebleven bestanden niet opgeruimd: ") + fout.Message());
    }
    return weg;
}

QStringList RuimBijStart(const QStringList& stambomen, const QStringList& mappen, const QDateTime& ouderDan)
{
    QStringList weg;
    QStringList gedaan;
    const auto ruim = [&](const QString& map) {
        const QString schoon = QFileInfo(map).absoluteFilePath();
        if (map.isEmpty() || gedaan.contains(schoon)) return;
        gedaan << schoon;
        weg << RuimMapOp(schoon, ouderDan);
    };
    for (const QString& boom : stambomen) {
        if (boom.isEmpty()) continue;
        ruim(QFileInfo(boom).absolutePath());
        // A working folder another run holds is that run's: its temporaries
        // may be in use, and its import copies its way back.
        const QString werkmap = WerkmapVan(boom);
        if (QFileInfo(werkmap).isDir() && !IsTreeLocked(boom)) ruim(werkmap);
    }
    for (const QString& map : mappen) ruim(map);
    return weg;
}

} // namespace StamboomResten
