/*
 * Reads the template and plug-in folders into a sorted tree of report nodes, and leads from a node
 * or a link back to a path, an information page or a report to start. Bouw makes the roots and
 * hands each group's folder to LeesSjablonen, which calls itself for subfolders; Sorteer then
 * orders every level. Captions are translated and folder captions end in "...", so RapportLink
 * undoes both before they can serve as a path. No state is kept between calls. Folder names are
 * joined to file names without a separator, so they must end in '/'.
 */
#include "ui/rapporten/RapportenBoom.h"

#include "base/PathTools.h"
#include "base/Translate.h"
#include "platform/FileSystem.h"
#include "settings/ReportFilePath.h"
#include "settings/nsStirwenFolder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace RapportenBoom {

namespace {

bool Gelijk(const QString& naam, const char* tekst)
{
    return naam.compare(QLatin1String(tekst), Qt::CaseInsensitive) == 0;
}

bool Bevat(const QString& naam, const char* deel)
{
    return naam.contains(QLatin1String(deel));
}

// The first test holds for every filter. kDieper has no case of its own and takes the default, so
// below a group's first level the group names no longer count. Bevat minds case, Gelijk does not.
bool Bewaard(const QString& naam, int filter)
{
    if (naam.startsWith(QLatin1Char('-')) || naam == QLatin1String(".") || naam == QLatin1String("..") ||
        Gelijk(naam, "lib Stirwen") || IsPlatformHelperFileName(naam))
        return false;
    switch (filter) {
    case kTekst:
        return Bevat(naam, "Stirwen-rapporten") || Bevat(naam, "CBG-rapporten");
    case kGrafisch:
        return Bevat(naam, "Grafische rapporten");
    case kOverig:
        return !Gelijk(naam, "lib User") && !Gelijk(naam, "Informatie.qlnk") &&
               !Bevat(naam, "Stirwen-rapporten") && !Bevat(naam, "Grafische rapporten") &&
               !Bevat(naam, "CBG-rapporten");
    default:
        return !Gelijk(naam, "lib User");
    }
}

// A dot counts only after the last '/': "a.b/c" stays whole, since the dot at 1 lies before the
// slash at 3, while "a/b.qsj" gives "a/b". With neither present both positions are -1 and the name
// comes back unchanged.
QString ZonderExtensie(const QString& naam)
{
    const qsizetype punt = naam.lastIndexOf(QLatin1Char('.'));
    const qsizetype scheiding = naam.lastIndexOf(QLatin1Char('/'));
    return punt > scheiding ? naam.left(punt) : naam;
}

// Without a '/' lastIndexOf gives -1, so mid starts at 0 and the whole link is the answer.
QString LaatsteDeel(const QString& link)
{
    return link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// An empty folder name is skipped, so a folder that is not set admits no path.
bool BinnenMappen(const QString& pad, const QStringList& mappen)
{
    const QString echt = RealPath(pad);
    return std::any_of(mappen.begin(), mappen.end(),
                       [&echt](const QString& map) { return !map.isEmpty() && IsInsideFolder(echt, map); });
}

void LeesSjablonen(Knoop& ouder, const QString& map, int filter, int diepte)
{
    // The group's folder has depth 0, so depth 16 is still read and depth 17 is not.
    if (map.isEmpty() || diepte > kMaxDiepte) return;
    // No links: a link to a folder could lead out of the folder or round in a loop.
    const QFileInfoList entries = QDir(map).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString naam = entry.fileName();
        if (!Bewaard(naam, filter)) continue;
        if (entry.isDir()) {
            const QString sub = entry.filePath() + QLatin1Char('/');
            // The graphic folder gets no node of its own, so its level is missing from the links;
            // InformatiePagina puts it back. Its entries are read with kDieper because their names
            // need not hold "Grafische rapporten".
            if (filter == kGrafisch) {
                LeesSjablonen(ouder, sub, kDieper, diepte + 1);
                continue;
            }
            // The folder takes its parent's kind, which is how a report at any depth comes to the
            // kind of its group.
            Knoop folder{Vertaal(naam) + kFolderSuffix, ouder.soort, kMap, {}};
            LeesSjablonen(folder, sub, kDieper, diepte + 1);
            if (!folder.kinderen.empty()) ouder.kinderen.push_back(std::move(folder));
            continue;
        }
        const QString extensie = entry.suffix().toLower();
        int soort = ouder.soort;
        if (extensie == QLatin1String("lnk"))
            soort = RapportSoort::Snelkoppeling;
        else if (extensie == QLatin1String("qlnk"))
            soort = RapportSoort::Koppeling;
        else if (extensie != QLatin1String("qsj"))
            continue;
        // The caption loses its extension before it is translated, so translating it back gives
        // the bare file name.
        ouder.kinderen.push_back(Knoop{Vertaal(ZonderExtensie(naam)), soort, kRapport, {}});
    }
}

// Folders come before reports: kMap (1) against kRapport (0) gives -1. Captions that differ only
// in case compare as 0, and the stable sort then leaves them in the order in which they were read.
int CompareNodes(const Knoop& a, const Knoop& b)
{
    if (a.data != b.data) return a.data > b.data ? -1 : 1;
    const int c = a.opschrift.toLower().compare(b.opschrift.toLower(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void Sorteer(std::vector<Knoop>& knopen)
{
    std::stable_sort(knopen.begin(), knopen.end(),
                     [](const Knoop& a, const Knoop& b) { return CompareNodes(a, b) < 0; });
    for (Knoop& k : knopen)
        Sorteer(k.kinderen);
}

std::vector<Knoop> Bouw(const QString& sjablonen, const QString& plugins)
{
    std::vector<Knoop> wortels;
    // With an empty folder name the two files would be looked for in the program's current folder.
    if (!sjablonen.isEmpty() && QFileInfo::exists(sjablonen + QStringLiteral("Informatie.html")) &&
        QFileInfo::exists(sjablonen + QStringLiteral("Informatie.qlnk")))
        wortels.push_back(Knoop{QStringLiteral("Informatie"), 0, kRapport, {}});
    // The text and graphic groups read the same folder and differ only by filter. The map member
    // refers to the function's arguments, so the table may not outlive this call.
    const struct
    {
        const char* opschrift;
        int soort;
        int data;
        const QString& map;
        int filter;
    } groepen[] = {
        {"Standaard tekstrapporten", RapportSoort::StandaardTekst, kTekstGroep, sjablonen, kTekst},
        {"Standaard grafische rapporten", RapportSoort::StandaardGrafisch, kGrafischeGroep, sjablonen,
         kGrafisch},
        {"Overige rapporten", RapportSoort::Overig, kOverigeGroep, plugins, kOverig},
    };
    for (const auto& g : groepen) {
        Knoop groep{Vertaal(QString::fromLatin1(g.opschrift)) + kFolderSuffix, g.soort, g.data, {}};
        LeesSjablonen(groep, g.map, g.filter);
        if (!groep.kinderen.empty()) wortels.push_back(std::move(groep));
    }
    // The data values put the groups first (4, 3, 2) and "Informatie" (0) last, although it was
    // added first.
    Sorteer(wortels);
    return wortels;
}

// Each step puts an ancestor in front, nearest first. Caption "A" with ancestors "B..." and the
// root gives "B/A": the loop runs for index 0 only, since 1 + 1 is not below 2.
QString RapportLink(const QString& opschrift, const QStringList& voorouders)
{
    const auto origineel = [](QString tekst) {
        return Translate::Instance().Backward(tekst.remove(kFolderSuffix));
    };
    QString link = origineel(opschrift);
    // The root (the last ancestor) never takes part.
    for (qsizetype i = 0; i + 1 < voorouders.size(); ++i) {
        if (voorouders[i].isEmpty()) break;
        link = origineel(voorouders[i]) + QLatin1Char('/') + link;
    }
    return link.remove(QLatin1Char('&'));
}

QUrl InformatiePagina(const QString& link, int soort, bool groep, int taal)
{
    const QString sjablonen = nsStirwenFolder::TemplatesFolder();
    const QString plugins = nsStirwenFolder::PluginFolder();
    // A folder's page lies inside that folder and carries its name: link "A/B" gives "A/B/B.html".
    const QString eigenPagina = link + QLatin1Char('/') + LaatsteDeel(link) + QStringLiteral(".html");
    QString pagina;
    if (groep) {
        // A group's link is its own untranslated caption, which is no folder on disk, so it is
        // recognised by name and gets a fixed page.
        if (soort == RapportSoort::StandaardTekst)
            pagina = link.toLower() == QLatin1String("standaard tekstrapporten")
                         ? sjablonen + QStringLiteral("Standaard rapporten.html")
                         : sjablonen + eigenPagina;
        else if (soort == RapportSoort::StandaardGrafisch)
            pagina = link.toLower() == QLatin1String("standaard grafische rapporten")
                         ? sjablonen + QStringLiteral("Grafische rapporten.html")
                         : sjablonen + QStringLiteral("Grafische rapporten/") + eigenPagina;
        else
            pagina = plugins + eigenPagina;
    } else {
        pagina = ReportFilePath(link, soort, -1);
    }
    if (!pagina.isEmpty()) {
        const QString stam = ZonderExtensie(pagina);
        // For language 2 "x.html" is first sought as "x(2).html". Working from the stem also
        // replaces the extension of a report's template by ".html".
        const QString vertaald = stam + QLatin1Char('(') + QString::number(taal) + QStringLiteral(").html");
        pagina = QFileInfo(vertaald).isFile() ? vertaald : stam + QStringLiteral(".html");
        if (QFileInfo(pagina).isFile()) return QUrl::fromLocalFile(pagina);
    }
    const QString geen = sjablonen + QStringLiteral("noreportinfo.html");
    if (QFileInfo(geen).isFile()) {
        QUrl url = QUrl::fromLocalFile(geen);
        const bool eigen = soort != RapportSoort::StandaardTekst && soort != RapportSoort::StandaardGrafisch;
        // The query is set apart because fromLocalFile would take a '?' as part of the file name.
        url.setQuery(eigen ? QStringLiteral("info=eigen") : QStringLiteral("info=stirwen"));
        return url;
    }
    return QUrl(QStringLiteral("about:blank"));
}

int HelpContext(int soort)
{
    switch (soort) {
    case RapportSoort::StandaardTekst:
        return 30011000;
    case RapportSoort::StandaardGrafisch:
        return 30012000;
    default:
        return 30013000;
    }
}

// QFileInfo gives size 0 for a file that does not exist, so a missing template cannot start
// either.
bool KanStarten(bool heeftKinderen, const QString& pad)
{
    return !heeftKinderen && !pad.isEmpty() && QFileInfo(pad).size() != 0;
}

// Once "[REPORT]" is found, each refusal answers an empty text; std::nullopt there would hand the
// address to the page rules instead.
std::optional<QString> RapportVanLink(const QUrl& url, const QString& sjablonen, const QString& plugins)
{
    QString tekst = url.isLocalFile() ? url.toLocalFile() : QUrl::fromPercentEncoding(url.toEncoded());
    if (!tekst.contains(QLatin1String("[REPORT]"), Qt::CaseInsensitive)) return std::nullopt;
    tekst.remove(QStringLiteral("[REPORT]"), Qt::CaseInsensitive);
    tekst.replace(QStringLiteral("%20"), QStringLiteral(" "));
    const QFileInfo info(tekst);
    // A relative path would depend on the program's current folder, so it is refused.
    if (tekst.isEmpty() || !info.isAbsolute()) return QString();
    const QString pad = QDir::cleanPath(tekst);
    const QStringList mappen{sjablonen, plugins};
    if (!BinnenMappen(pad, mappen)) return QString();
    const QString extensie = QFileInfo(pad).suffix().toLower();
    if (extensie == QLatin1String("qsj")) return pad;
    if (extensie != QLatin1String("qlnk")) return QString();
    // That the link file lies in an allowed folder says nothing of its target, so the target's
    // extension and place are tested again.
    const QString doel = ResolveShortCut(pad, mappen);
    if (doel.isEmpty() || QFileInfo(doel).suffix().toLower() != QLatin1String("qsj") ||
        !BinnenMappen(doel, mappen))
        return QString();
    return doel;
}

} // namespace RapportenBoom
