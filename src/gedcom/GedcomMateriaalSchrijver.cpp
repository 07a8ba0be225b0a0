// Media items, sources and notes in the GEDCOM export, and the pointers that
// collect the sources and notes.

#include "gedcom/GedcomSchrijvers.h"

#include "gedcom/GedcomExportLezer.h"

#include "base/FileOperations.h"
#include "base/PathTools.h"
#include "base/Translate.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFileInfo>

namespace GedcomSchrijven {

namespace {

// Joins head, number and tail into one line text. With the default tail, "2 SOUR @S" and 12 give
// "2 SOUR @S12@"; a record head passes "@ SOUR" as the tail, and a plain number passes an empty
// one.
Regeltekst Verwijzing(const char* kop, std::uint32_t nummer, const char* staart = "@")
{
    Regeltekst regel;
    regel.Tekst(kop).Getal(nummer).Tekst(staart);
    return regel;
}

// The extension of a stored file name without its dot; empty without one.
QString Vorm(const QString& naam)
{
    // A dot counts only after the last separator of either kind: "map\foto.jpg" gives "jpg", while
    // "map.1\foto" gives nothing. With no dot and no separator both positions are -1, the
    // comparison fails and the result is empty.
    const qsizetype punt = naam.lastIndexOf(u'.');
    const qsizetype scheiding = std::max(naam.lastIndexOf(u'\\'), naam.lastIndexOf(u'/'));
    return punt > scheiding ? naam.sliced(punt + 1) : QString();
}

// Copies the media file of the stored name from the tree's material folder
// into the run's media folder. Both paths must lie inside their folder (no
// "..", no absolute name, no link leading out); a target that exists stays as
// it is. A name that is refused, missing or not copied is named in the log once.
void KopieerMateriaal(GedcomExport& run, const QString& naam)
{
    // Every refusal below leaves through this lambda. The result of the insert tells whether the
    // name is new in the set, so a second failure of the same name stays silent.
    const auto mislukt = [&run, &naam](const char* reden) {
        if (!run.nietGekopieerd.insert(naam).second) return;
        run.Log(Vertaal(QStringLiteral("Materiaalbestand niet gekopieerd: ")) + naam + QStringLiteral(" (") +
                Vertaal(QString::fromUtf8(reden)) + u')');
    };
    // One media file can hang under several persons; a name that failed before is not tried again.
    if (run.nietGekopieerd.contains(naam)) return;
    const QString bron = StoredPathInside(nsStamboomSettings::Path(), naam);
    QString doel = StoredPathInside(run.MediaMap(), naam);
    if (bron.isEmpty() || doel.isEmpty()) return mislukt("naam buiten de map");
    const QFileInfo doelInfo(doel);
    // isSymLink() is asked as well because exists() follows a link and says false for one whose
    // target is gone. Such a link counts as an existing target and is left alone.
    if (doelInfo.exists() || doelInfo.isSymLink()) return;
    if (!QFileInfo(bron).isFile()) return mislukt("bestand ontbreekt");
    if (!QDir().mkpath(doelInfo.absolutePath())) return mislukt("map kan niet gemaakt worden");
    // The folders just made may not lead elsewhere than the check saw.
    if (StoredPathInside(run.MediaMap(), naam) != doel) return mislukt("naam buiten de map");
    // This must come after the second path check: until mkpath has run, part of the target path
    // may not exist, so the first check could not judge those folders.
    if (!CopyFileTo(bron, doel, true)) return mislukt("kopiëren mislukt");
}

} // namespace

// Number 0 means no source. A number already collected passed the text test before, so the set
// answers without another look in the store.
bool BronAanwezig(GedcomExport& run, std::uint32_t bron)
{
    return bron != 0 && (run.bronnen.contains(bron) || run.Lezer().TekstAanwezig(run, stwf::Bron, bron));
}

bool NotitieAanwezig(GedcomExport& run, std::uint32_t notitie)
{
    return notitie != 0 &&
           (run.notities.contains(notitie) || run.Lezer().TekstAanwezig(run, stwf::Notitie, notitie));
}

void SchrijfBronVerwijzing(GedcomExport& run, std::uint32_t bron)
{
    // The number is collected in the same step that writes the pointer. SchrijfBronnen later walks
    // that set, so each pointer written here has a number for which a record is tried.
    if (!run.voorkeuren.ExportSource || !BronAanwezig(run, bron)) return;
    run.bronnen.insert(bron);
    run.SchrijfRegel(2, Verwijzing("2 SOUR @S", bron).View(), false);
}

void SchrijfNotitieVerwijzing(GedcomExport& run, int level, std::uint32_t notitie)
{
    // Unlike the source pointer this one has no option of its own; callers test their note option
    // first, except where a fact writes its note. The level is both argument and text: level 2 and
    // note 7 give "2 NOTE @N7@".
    if (!NotitieAanwezig(run, notitie)) return;
    run.notities.insert(notitie);
    run.SchrijfRegel(level, Regeltekst().Getal(level).Tekst(" NOTE @N").Getal(notitie).Tekst("@").View(), false);
}

void SchrijfMateriaal(GedcomExport& run, const ARCHIVE& item)
{
    TxtFile<char16_t>* teksten = run.Boom()->Tekstbestand(stwf::MateriaalTekst);
    // Without a text store or a stored name the item is left out entirely, so no OBJE line appears
    // without its FILE line.
    const QString naam = teksten ? teksten->Tekst(item.Pad) : QString();
    if (naam.isEmpty()) return;
    run.SchrijfRegel(1, "1 OBJE");
    // This is the reader's shared line buffer. Each line must be written before the buffer is
    // filled with the next one, as happens here with FORM and then FILE.
    QString& regel = run.Lezer().regel;
    regel = QLatin1String("2 FORM ");
    regel += Vorm(naam);
    run.SchrijfRegel(2, regel, false);
    regel = QLatin1String("2 FILE ");
    regel += naam;
    run.SchrijfRegel(2, regel, false);
    const QString& titel = run.Tekst(stwf::MateriaalTekst, item.Titel);
    if (!titel.isEmpty()) {
        run.SchrijfRegel(2, QStringLiteral("2 TITL ") + titel, true);
        run.SchrijfAlias(3, u"_TITL", item.Titel, stwf::MateriaalTekst);
    }
    if (run.voorkeuren.ExportNonStandardTags) {
        // The empty tail leaves a bare number, so order 3 gives "2 _ORDER 3". The private mark
        // follows the same option, since both are extension tags.
        run.SchrijfRegel(2, Verwijzing("2 _ORDER ", std::uint32_t(item.Volgorde), "").View(), false);
        if (!item.Publiceren()) run.SchrijfRegel(2, "2 _PRIVATE");
    }
    if (run.voorkeuren.ImageCopy) KopieerMateriaal(run, naam);
}

void SchrijfBronnen(GedcomExport& run)
{
    // Runs after the records that point to sources, because they fill this set. Stap is called for
    // each number, also when its text is empty or sources are switched off.
    for (const std::uint32_t bron : run.bronnen) {
        const QString tekst = run.voorkeuren.ExportSource ? run.LosseTekst(stwf::Bron, bron) : QString();
        if (!tekst.isEmpty()) {
            run.SchrijfRegel(0, Verwijzing("0 @S", bron, "@ SOUR").View(), false);
            run.SchrijfRegel(1, "1 TEXT");
            run.SchrijfRegel(1, QStringLiteral("2 CONC ") + tekst, true);
        }
        run.Stap();
    }
    // Emptied at the end, so that numbers of this round are not written again by a next one.
    run.bronnen.clear();
}

void SchrijfNotities(GedcomExport& run)
{
    for (const std::uint32_t notitie : run.notities) {
        const QString tekst = run.LosseTekst(stwf::Notitie, notitie);
        if (!tekst.isEmpty()) {
            run.SchrijfRegel(0, Verwijzing("0 @N", notitie, "@ NOTE").View(), false);
            QString& regel = run.Lezer().regel;
            regel = QLatin1String("1 CONC ");
            regel += tekst;
            run.SchrijfRegel(0, regel, true);
        }
        run.Stap();
    }
    run.notities.clear();
}

// Sets these five slots and leaves the rest of the structure as the caller filled it.
void ZetProgrammaSchrijvers(GedcomRecordSchrijvers& schrijvers)
{
    schrijvers.persoon = &SchrijfPersoon;
    schrijvers.persoonGezinnen = &SchrijfPersoonGezinnen;
    schrijvers.gezinnen = &SchrijfGezinnen;
    schrijvers.bronnen = &SchrijfBronnen;
    schrijvers.notities = &SchrijfNotities;
}

void InstalleerProgrammaSchrijvers()
{
    // Starts from the program's present set, so slots that ZetProgrammaSchrijvers does not touch
    // keep their writer when the whole set is put back.
    GedcomRecordSchrijvers schrijvers = GedcomRecordSchrijversVanProgramma();
    ZetProgrammaSchrijvers(schrijvers);
    ZetGedcomRecordSchrijvers(std::move(schrijvers));
}

} // namespace GedcomSchrijven
