#pragma once
// The rules of the reports window that need no window: the tree of the report
// templates in the templates folder and the plug-in folder, the link of a node
// (its path relative to its group's folder), the information page of a node, and
// the report a "[REPORT]" link of an information page may start.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace RapportenBoom {

// Ends the caption of every group and folder node.
inline const QString kFolderSuffix = QStringLiteral("...");
// Folders deeper than this under a group are not walked.
constexpr int kMaxDiepte = 16;

// The filters of a folder walk.
enum Filter : int
{
    kTekst = 0,    // the templates folder, text reports
    kGrafisch = 1, // the templates folder, graphic reports
    kOverig = 2,   // the plug-in folder
    kDieper = 5,   // any subfolder
};

// The data values of the nodes: larger values come first.
enum Data : int
{
    kRapport = 0, // a report (also the information node)
    kMap = 1,
    kOverigeGroep = 2,
    kGrafischeGroep = 3,
    kTekstGroep = 4,
};

struct Knoop
{
    QString opschrift; // translated
    int soort = 0;     // the report kind (settings/ReportFilePath.h)
    int data = kRapport;
    std::vector<Knoop> kinderen;
};

// Adds the entries of one folder under ouder. Hidden entries, links, names that
// begin with '-' and "lib Stirwen" are passed by, and by filter: kTekst keeps only
// names holding "Stirwen-rapporten" or "CBG-rapporten", kGrafisch only names
// holding "Grafische rapporten" (whose entries go directly under ouder), kOverig
// passes by "lib User", "Informatie.qlnk" and the names kTekst and kGrafisch keep,
// kDieper passes by "lib User". A subfolder becomes a folder node (emptied away
// when it holds no report at any depth); a ".qsj" file a report of the parent's
// kind, ".lnk" kind 3 and ".qlnk" kind 4. diepte: the depth of map below its group.
void LeesSjablonen(Knoop& ouder, const QString& map, int filter, int diepte = 0);

// The tree's order: the larger data value first, then the captions lower-cased
// in ascending order of character codes. -1, 0 or 1.
int CompareNodes(const Knoop& a, const Knoop& b);
// Sorts every level.
void Sorteer(std::vector<Knoop>& knopen);

// The roots of the window: "Informatie" when both "Informatie.html" and
// "Informatie.qlnk" lie in the templates folder, then the three groups (a group
// without children left out), sorted.
std::vector<Knoop> Bouw(const QString& sjablonen, const QString& plugins);

// The link of a node from its caption and those of its ancestors (nearest
// first, the root last): each caption without "..." and untranslated, joined
// with '/' up to but not including the root or an ancestor without caption;
// every '&' removed. A root gives its own caption.
QString RapportLink(const QString& opschrift, const QStringList& voorouders);

// The information page of a node: link and kind as above, groep for a group or
// folder node; taal: the language number. The page of a report is found beside
// its template (for kinds 3 and 4 the link's target). A page "name(taal).html"
// is preferred to "name.html". Answers the file to show when it exists, else
// "noreportinfo.html" of the templates folder with "?info=stirwen" (kinds 0 and
// 1) or "?info=eigen", else "about:blank".
QUrl InformatiePagina(const QString& link, int soort, bool groep, int taal);

// The help context of the tree for a node of the kind.
int HelpContext(int soort);

// Whether a report node can start: no children and a template file of a size
// other than 0.
bool KanStarten(bool heeftKinderen, const QString& pad);

// Whether the real path of pad (links followed as far as it exists) lies in one
// of the folders.
bool BinnenMappen(const QString& pad, const QStringList& mappen);

// A navigation of an information page. std::nullopt: no "[REPORT]" in the
// address, so the page rules apply. Else the template to start, or an empty text
// when the link is refused: "[REPORT]" (any case) is removed, "%20" becomes a
// blank; what is left must be a ".qsj" or ".qlnk" file whose real path lies in
// the templates folder or the plug-in folder (a ".qlnk" is followed and its
// target must too).
std::optional<QString> RapportVanLink(const QUrl& url, const QString& sjablonen, const QString& plugins);

} // namespace RapportenBoom
