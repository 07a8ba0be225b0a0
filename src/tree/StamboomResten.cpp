#include "tree/StamboomResten.h"

#include "base/FileOperations.h"
#include "base/Log.h"
#include "platform/FileStatus.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"
#include "tree/StamboomPaden.h"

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
    return QStringLiteral(".stirwen-tmp.uitpak.") + naam + u'.';
}

QString TerugzetPrefix(const QString& naam)
{
    return QStringLiteral(".stirwen-tmp.terug.") + naam + u'.';
}

QStringList RuimOp(const StamboomPaden& paden)
{
    QStringList weg;
    if (paden.Naam.isEmpty()) return weg;
    try {
        const GehoudenMap map(paden.Map.isEmpty() ? QStringLiteral(".") : paden.Map, true);
        Ruim(map, {MaakPatroon(paden.Naam + paden.Extensie + QStringLiteral("_tmp."), QStringLiteral("[0-9a-f]+"))},
             false, weg);
        Ruim(map,
             {MaakPatroon(UitpakPrefix(paden.Naam), QStringLiteral("[0-9a-z]+")),
              MaakPatroon(TerugzetPrefix(paden.Naam), QStringLiteral("[0-9a-z]+"))},
             true, weg);
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("[FOUT] Achtergebleven bestanden niet opgeruimd: ") + fout.Message());
    }
    if (paden.Werkmap.isEmpty() || !QFileInfo(paden.Werkmap).isDir()) return weg;
    try {
        const GehoudenMap werkmap(paden.Werkmap);
        QList<Patroon> patronen{MaakPatroon(QStringLiteral(".stirwen-tmp."), QStringLiteral("[0-9a-f]+"))};
        QList<StirwenbestandInformatie> leden;
        ListTreeFiles(paden.Werkmap, paden.Naam, leden);
        for (const StirwenbestandInformatie& lid : leden)
            patronen << MaakPatroon(u'.' + QFileInfo(lid.Pad).fileName() + QStringLiteral(".tmp"),
                                    QStringLiteral("[0-9a-f]+"));
        Ruim(werkmap, patronen, false, weg);
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("[FOUT] Achtergebleven bestanden niet opgeruimd: ") + fout.Message());
    }
    return weg;
}

} // namespace StamboomResten
