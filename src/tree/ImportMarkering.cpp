/*
 * Keeps a marker of UTF-8 lines, a fixed heading, the copy folder's name and one line per copied
 * file, and reads it back to undo an import that did not finish. Writing and restoring apply the
 * same name checks. A marker that cannot be written throws, while removal and restoring log a
 * StwError and report it in their result.
 */
#include "tree/ImportMarkering.h"

#include "base/Log.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/GehoudenMap.h"
#include "platform/MarkeringSchrijven.h"
#include "platform/StwError.h"
#include "platform/TijdelijkeNamen.h"

namespace ImportMarkering {

namespace {

const QByteArray kKop = QByteArrayLiteral("GEDCOM-import");

// One name in the working folder: no separator, no way up.
bool IsEenNaam(const QString& naam)
{
    return !naam.isEmpty() && naam != QStringLiteral(".") && naam != QStringLiteral("..") &&
           !naam.contains(u'/') && !naam.contains(u'\\') && !naam.contains(QChar(0));
}

} // namespace

QString KopiePrefix()
{
    return QString::fromLatin1(TijdelijkeNamen::kImport);
}

void Schrijf(const QString& werkmap, const QString& kopieNaam, const QStringList& namen)
{
    // The prefix is required because Terugzetten deletes the named folder with its contents once
    // the copies are back.
    if (!kopieNaam.startsWith(KopiePrefix()) || !IsEenNaam(kopieNaam))
        throw StwError(QStringLiteral("Ongeldige kopiemap: ") + kopieNaam);
    QByteArray inhoud = kKop + '\n' + kopieNaam.toUtf8() + '\n';
    // Names are checked before the folder is opened, so an invalid one throws while a marker
    // already there is still untouched.
    for (const QString& naam : namen) {
        if (!IsEenNaam(naam)) throw StwError(QStringLiteral("Ongeldige bestandsnaam: ") + naam);
        inhoud += naam.toUtf8() + '\n';
    }
    const GehoudenMap map(werkmap);
    const QString marker = QString::fromLatin1(kImportMarkering);
    // A marker of an earlier run was dealt with when the tree was opened.
    if (map.Bestaat(marker) && !map.Verwijder(marker))
        throw StwError(QStringLiteral("Kan markering niet vervangen: ") + map.PadVan(marker));
    SchrijfMarkering(map, marker, inhoud, true);
}

bool Verwijder(const QString& werkmap)
{
    try {
        const GehoudenMap map(werkmap);
        // Synced: a removal lost to a power cut would undo a finished import.
        return map.Verwijder(QString::fromLatin1(kImportMarkering)) && map.Sync();
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("[FOUT] ") + fout.Message());
        return false;
    }
}

Terugzet Terugzetten(const QString& werkmap)
{
    const QString marker = QString::fromLatin1(kImportMarkering);
    try {
        const GehoudenMap map(werkmap);
        if (!map.Bestaat(marker)) return Terugzet::Geen;
        StwFileStream in;
        map.Open(in, marker, StwOpenMode::Read);
        const QList<QByteArray> regels = in.ReadAll().split('\n');
        in.Close();
        if (regels.size() < 2 || regels[0] != kKop) {
            StwLog::Log(QStringLiteral("[FOUT] Importmarkering onleesbaar: ") + map.PadVan(marker));
            return Terugzet::Mislukt;
        }
        const QString kopieNaam = QString::fromUtf8(regels[1]);
        if (!kopieNaam.startsWith(KopiePrefix()) || !IsEenNaam(kopieNaam)) {
            StwLog::Log(QStringLiteral("[FOUT] Importmarkering onleesbaar: ") + map.PadVan(marker));
            return Terugzet::Mislukt;
        }
        // The marker is written after the last copy: every name it lists is
        // either still in the copy folder or already put back by an earlier
        // opening that did not end.
        const GehoudenMap kopie = map.Sub(kopieNaam, false);
        // One bad name or failed rename does not end the loop: the other copies are still put
        // back, but the marker then stays and the next opening tries again.
        bool ok = true;
        for (qsizetype i = 2; i < regels.size(); ++i) {
            const QString naam = QString::fromUtf8(regels[i]);
            // The newline after the last name leaves an empty last piece: a marker with two files
            // splits into five pieces, and the one at index 4 is skipped here.
            if (naam.isEmpty()) continue;
            if (!IsEenNaam(naam)) {
                ok = false;
                continue;
            }
            if (!kopie.Bestaat(naam)) continue;
            if (!ReplaceByRename(kopie.PadVan(naam), map.PadVan(naam))) {
                StwLog::Log(QStringLiteral("[FOUT] Kan kopie niet terugzetten: ") + kopie.PadVan(naam));
                ok = false;
            }
        }
        if (!ok) return Terugzet::Mislukt;
        // The first sync puts the renames on disk before the marker goes; otherwise a power cut
        // could leave a partly restored tree with nothing to say so. The second fixes the removal
        // before the copy folder is deleted.
        if (!map.Sync() || !map.Verwijder(marker) || !map.Sync()) return Terugzet::Mislukt;
        // A copy folder that stays behind is only logged, since the tree is already restored and
        // its marker gone.
        if (!map.VerwijderBoom(kopieNaam))
            StwLog::Log(QStringLiteral("[FOUT] Achtergebleven bestand niet verwijderd: ") + map.PadVan(kopieNaam));
        StwLog::Log(QStringLiteral("Onderbroken GEDCOM-import teruggezet: ") + werkmap);
        return Terugzet::Teruggezet;
    } catch (const StwError& fout) {
        StwLog::Log(QStringLiteral("[FOUT] Onderbroken GEDCOM-import niet teruggezet: ") + fout.Message());
        return Terugzet::Mislukt;
    }
}

} // namespace ImportMarkering
