/*
 * Builds the marker under a temporary name and publishes it by rename; a StwError while writing,
 * or a refused rename, removes the temporary, while a failed folder sync throws with the marker
 * already in place.
 */
#include "platform/MarkeringSchrijven.h"

#include "platform/FileStream.h"
#include "platform/GehoudenMap.h"
#include "platform/StwError.h"

void SchrijfMarkering(const GehoudenMap& map, const QString& marker, const QByteArray& inhoud,
                      bool zonderWijzigMerken)
{
    StwFileStream uit;
    const QString tijdelijk = map.OpenTijdelijk(uit);
    try {
        if (zonderWijzigMerken) uit.SkipChangeMarks();
        uit.Write(inhoud);
        // Must come before the rename, or a power loss could leave the name on missing bytes.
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
    if (!map.Sync()) throw StwError(QStringLiteral("Kan markering niet vastleggen: ") + map.PadVan(marker));
}
