// Deleting the file of a found row (Shift+Delete). Only files provably of that
// row are taken: exact names and suffixes, links removed and never followed,
// files to the trash where the file system has one. The shared folders beside a
// tree are emptied only after a question that says how many files they hold. A
// delete that fails is reported and its row stays.

#include "base/Translate.h"
#include "platform/FileStatus.h"
#include "ui/TdlgQuestion.h"
#include "ui/filemaint/TFrmZoeker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>


namespace {

// Translates a UTF-8 literal; the kinds compared below and the messages both pass through this
// lookup.
QString Vertaald(const char* tekst)
{
    return Translate::Instance().Lookup(QString::fromUtf8(tekst));
}

// The kind is compared in translated form, so the row's text has to come from the same lookup in
// the same language to match.
bool Is(const QString& soort, const char* naam)
{
    return soort == Vertaald(naam);
}

bool Ja(const QString& vraag)
{
    return AskQuestion(vraag) != 0;
}

QString TweeRegels(const char* eerste, const char* tweede)
{
    return Vertaald(eerste) + QStringLiteral("\r\n") + Vertaald(tweede);
}

// Generation 3 gets its own list and every other value falls back to the shorter one. Both are
// built once, so the returned reference stays valid.
const QStringList& Suffixen(int generatie)
{
    static const QStringList twee = {".sh",  ".so",  ".sp",  ".sr",  ".sts", ".xgi",
                                     ".xhi", ".xoi", ".xpi", ".xpn", ".xri"};
    static const QStringList drie = {".sp",  ".sr",  ".sh",  ".so",  ".sf",  ".ma", ".xpi", ".xpn", ".xri",
                                     ".xgi", ".xhi", ".xoi", ".xfi", ".xmi", ".id", ".it",  ".ft",  ".vt"};
    return generatie == 3 ? drie : twee;
}

// The entries of a folder without following links: plain files and links, and folders.
QFileInfoList Inhoud(const QString& map)
{
    // Hidden and System bring in entries a normal listing leaves out, so a folder that looks empty
    // here really is. NoDotAndDotDot keeps the folder itself and its parent out of the delete
    // loops. The list is a snapshot, so callers may delete while they walk it.
    return QDir(map).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

// isDir() looks through a link, so a link to a folder needs the second test; with it such a link
// counts as an entry to remove and is not entered.
bool IsEchteMap(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

// Removes the folder when it is empty now; a folder that is not stays, silently.
void VerwijderAlsLeeg(const QString& map)
{
    // rmdir refuses a folder that still has entries, which makes it the emptiness test as well;
    // the result is deliberately not looked at.
    QDir().rmdir(map);
}

// One switch for the whole program, not for one form; false makes VerwijderEnkel unlink files at
// once.
bool g_prullenbak = true;

} // namespace

void TFrmZoeker::GebruikPrullenbak(bool aan)
{
    g_prullenbak = aan;
}

// Removes one file or link and tells whether the path is gone afterwards. The status is taken
// without following links, so a link is judged as a link even when its target is missing.
bool TFrmZoeker::VerwijderEnkel(const QString& pad)
{
    const StwFileStatus st = FileStatusNoFollow(pad);
    // A file that is already missing counts as removed, which lets callers pass companion files
    // that may not exist. Another status without an entry counts as failure.
    if (!st.Exists()) return st.kind == StwFileKind::Missing;
    if (st.IsFolder()) return false;
    // A link is removed itself; the trash moves the entry, never what it points to.
    if (st.kind != StwFileKind::Link && g_prullenbak && QFile::moveToTrash(pad)) return true;
    // Reached for links, with the trash switched off, and when moving to the trash failed; from
    // here the removal is permanent.
    return UnlinkEntry(pad);
}

// Chooses the questions and the delete routine by the kind in column 1. The row goes only after
// the routine reported success; a refusal or failure returns before that, so the list keeps
// showing what is still on disk.
void TFrmZoeker::ListView1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Delete || !(modifiers & Qt::ShiftModifier)) return;
    const QList<QTreeWidgetItem*> gekozen = ListView1->selectedItems();
    if (gekozen.isEmpty()) return;
    // Just the first selected row is handled, also when more are selected.
    QTreeWidgetItem* item = gekozen.front();
    const QString soort = item->text(1);
    // Joins the folder in column 5 and the name in column 0 with exactly one slash added where it
    // is lacking: "/data" and "Familie.stw" give "/data/Familie.stw".
    const QString pad =
        (item->text(5).endsWith(QLatin1Char('/')) ? item->text(5) : item->text(5) + "/") + item->text(0);
    bool verwijderd = false;
    if (Is(soort, "Stamboom") || Is(soort, "TEST-Stamboom")) {
        const QString open = m_openStamboom ? m_openStamboom() : QString();
        if (!open.isEmpty()) {
            // Canonical paths reveal the open tree when it is reached through a link. They are
            // empty for a file that does not exist, so the test below needs a non-empty one;
            // otherwise two missing files would look the same.
            const QString a = QFileInfo(open).canonicalFilePath(), b = QFileInfo(pad).canonicalFilePath();
            if (open.toLower() == pad.toLower() || (!a.isEmpty() && a == b)) {
                ShowError(QStringLiteral("Deze stamboom is in gebruik en kan niet verwijderd worden."));
                return;
            }
        }
        if (!Ja(QStringLiteral("Stamboom verwijderen?"))) return;
        verwijderd = BevestigVerwijderStamboom(*item);
        // The routine has already reported its failure, or the user said no, so the general
        // message at the end must not follow.
        if (!verwijderd) return;
    } else if (Is(soort, "Veiligh.Kopie") || Is(soort, "TEST-Veiligh.Kopie")) {
        if (!Ja(QStringLiteral("Veiligheidskopie verwijderen?"))) return;
        verwijderd = VerwijderVeiligheidskopie(*item);
        if (!verwijderd) return;
    } else if (Is(soort, "Installatie") || Is(soort, "Programma") || Is(soort, "Helpbestand") ||
               Is(soort, "Configuratie")) {
        // The running program is recognised by its canonical path, so a link to it is refused too.
        if (Is(soort, "Programma")) {
            const QString loopt = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
            if (!loopt.isEmpty() && QFileInfo(pad).canonicalFilePath() == loopt) {
                ShowError(QStringLiteral("Huidig programma kan niet worden verwijderd"));
                return;
            }
        }
        const char* vraag = Is(soort, "Installatie")   ? "Installatiebestand verwijderen?"
                            : Is(soort, "Programma")   ? "Programmabestand verwijderen?"
                            : Is(soort, "Helpbestand") ? "Helpbestand verwijderen?"
                                                       : "Configuratie verwijderen?";
        const char* tweede = Is(soort, "Configuratie")
                                 ? "Alle instellingen van Stirwen moeten dan opnieuw gedaan worden"
                                 : "Dit bestand is niet meer nodig of kan opnieuw worden opgehaald";
        if (!Ja(TweeRegels(vraag, tweede))) return;
        verwijderd = VerwijderEnkel(pad);
    } else {
        // Rows of another kind have no delete rule and are left alone.
        return;
    }
    // Only the single-file kinds can arrive here with false; trees and backups returned earlier.
    if (!verwijderd) {
        ShowError(Vertaald("Verwijderen is niet gelukt: ") + pad);
        return;
    }
    // Deleting the item also takes it out of its tree widget.
    delete item;
}

bool TFrmZoeker::BevestigVerwijderStamboom(const QTreeWidgetItem& item)
{
    const QString naam = item.text(0);
    // Cuts at the last dot, so "Familie.oud.stw" gives "Familie.oud"; a name without a dot is used
    // whole.
    const qsizetype punt = naam.lastIndexOf(QLatin1Char('.'));
    const QString basis = punt < 0 ? naam : naam.left(punt);
    const int generatie = item.text(2).startsWith(QLatin1Char('3')) ? 3 : 2;
    if (!Ja(QStringLiteral("De gegevens gaan voorgoed verloren. Doorgaan?"))) return false;
    if (VerwijderStamboom(item.text(5), basis, generatie)) return true;
    ShowError(Vertaald("Verwijderen is niet gelukt: ") + item.text(5) + QLatin1Char('/') + naam);
    return false;
}

// Walks the tree's folder once: shared subfolders are recognised by name and container files by
// the exact base name, both without regard to case. The result covers the containers alone, so a
// "no" for a subfolder does not make the delete fail.
bool TFrmZoeker::VerwijderStamboom(const QString& map, const QString& basis, int generatie)
{
    bool gelukt = true;
    const QString klein = basis.toLower();
    for (const QFileInfo& info : Inhoud(map)) {
        const QString naam = info.fileName().toLower();
        if (IsEchteMap(info)) {
            if (naam == QLatin1String("materiaal"))
                VerwijderMateriaal(info.filePath());
            else if (naam == QLatin1String("genealogie"))
                VerwijderBestanden(info.filePath(), basis, generatie);
            else if (naam == QLatin1String("archief"))
                VerwijderArchief(info.filePath());
        } else if (!info.isSymLink() &&
                   (naam == klein + QLatin1String(".stw") || naam == klein + QLatin1String(".stwf"))) {
            // The delete stands before && so that it runs even when an earlier container failed;
            // the other order would skip it.
            gelukt = VerwijderEnkel(info.filePath()) && gelukt;
            // The companion keeps the container's spelling and inner dots: "Familie.oud.stwf"
            // leads to "Familie.oud.log". Its result does not count.
            VerwijderEnkel(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".log"));
            // The orders kept beside the container (tree/StamboomVolgordes.h).
            VerwijderEnkel(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".volgorde"));
        }
    }
    // Other trees or files in the folder keep it in place.
    VerwijderAlsLeeg(map);
    return gelukt;
}

namespace {

// Asks before a shared folder beside a tree is emptied, naming how many files go.
bool VraagMap(const char* vraag, qsizetype aantal)
{
    return AskQuestion(Vertaald(vraag) + QStringLiteral("\r\n") + QString::number(aantal) + QLatin1Char(' ') +
                       Vertaald("bestanden")) != 0;
}

} // namespace

// Subfolders are neither counted nor entered, and their presence keeps the folder. False means the
// user said no; an empty folder is removed without a question.
bool TFrmZoeker::LeegGedeeldeMap(const QString& map, const char* vraag)
{
    QFileInfoList bestanden;
    for (const QFileInfo& info : Inhoud(map))
        if (!IsEchteMap(info)) bestanden << info;
    if (!bestanden.isEmpty()) {
        if (!VraagMap(vraag, bestanden.size())) return false;
        for (const QFileInfo& info : bestanden)
            VerwijderEnkel(info.filePath());
    }
    VerwijderAlsLeeg(map);
    return true;
}

bool TFrmZoeker::VerwijderMateriaal(const QString& map)
{
    return LeegGedeeldeMap(map, "Materiaal ook verwijderen?");
}

bool TFrmZoeker::VerwijderBestanden(const QString& map, const QString& basis, int generatie)
{
    QFileInfoList bestanden;
    for (const QFileInfo& info : Inhoud(map)) {
        if (IsEchteMap(info)) continue;
        const QString naam = info.fileName();
        // The name must be longer than the base name, so that something is left to compare as
        // suffix.
        if (naam.size() <= basis.size() || !naam.startsWith(basis, Qt::CaseInsensitive)) continue;
        // The whole remainder must be a listed suffix. With base name "Jansen", "Jansen.sh" leaves
        // ".sh" and is taken, while "Jansen2.sh" leaves "2.sh" and stays. This comparison does
        // respect case.
        if (Suffixen(generatie).contains(naam.mid(basis.size()))) bestanden << info;
    }
    if (!bestanden.isEmpty()) {
        if (!VraagMap("Oude stamboombestanden ook verwijderen?", bestanden.size())) return false;
        for (const QFileInfo& info : bestanden)
            VerwijderEnkel(info.filePath());
    }
    VerwijderAlsLeeg(map);
    return true;
}

bool TFrmZoeker::VerwijderArchief(const QString& map)
{
    return LeegGedeeldeMap(map, "Archief ook verwijderen?");
}

bool TFrmZoeker::VerwijderVeiligheidskopie(const QTreeWidgetItem& item)
{
    // A second question, after the one the key handler asked, because the data in the copy is
    // lost.
    if (!Ja(TweeRegels("Veiligheidskopie verwijderen?", "Alle gegevens in deze kopie gaan verloren")))
        return false;
    if (VerwijderEnkel(item.text(5))) return true;
    ShowError(Vertaald("Verwijderen is niet gelukt: ") + item.text(5));
    return false;
}
