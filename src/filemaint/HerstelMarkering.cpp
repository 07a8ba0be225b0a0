/*
 * Writes a marker file in a held folder so that its name appears only once its contents are
 * complete: they go to a temporary file, are synced, and then get the name by a rename. Failures
 * leave as StwError.
 */
#include "filemaint/HerstelMarkering.h"

#include "platform/FileStream.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

namespace herstel_markering {

void Schrijf(const GehoudenMap& map, const char* naam, const QByteArray& inhoud)
{
    const QString marker = QString::fromLatin1(naam);
    struct stat st;
    // Not following links makes a link of this name fail the regular-file test below instead of
    // passing as its target.
    if (::fstatat(map.Handle(), naam, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A marker left by a killed run was dealt with when the tree was
        // opened; a file still here is this tree's own.
        if (!S_ISREG(st.st_mode))
            throw StwError(map.PadVan(marker) + QStringLiteral(" is geen gewoon bestand"));
        // The contents already there stay; inhoud is not compared with them.
        return;
    }
    StwFileStream uit;
    const QString tijdelijk = map.OpenTijdelijk(uit);
    try {
        uit.Write(inhoud);
        uit.Sync();
        uit.Close();
    } catch (const StwError&) {
        uit.Close();
        map.Verwijder(tijdelijk);
        throw;
    }
    if (!map.HernoemNieuw(tijdelijk, marker)) {
        map.Verwijder(tijdelijk);
        throw StwError(QStringLiteral("Kan markering niet schrijven: ") + map.PadVan(marker));
    }
    // Syncing the folder makes the rename itself last; a throw here leaves the marker under its
    // name.
    if (!map.Sync()) throw StwError(QStringLiteral("Kan markering niet vastleggen: ") + map.PadVan(marker));
}

void Verwijder(const GehoudenMap& map, const char* naam)
{
    if (!map.Verwijder(QString::fromLatin1(naam)))
        throw StwError(QStringLiteral("Kan markering niet verwijderen in ") + map.Pad());
}

} // namespace herstel_markering
