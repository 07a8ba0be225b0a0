#include "filemaint/OnderhoudMarkering.h"

#include "platform/FileStatus.h"
#include "platform/GehoudenMap.h"
#include "platform/MarkeringSchrijven.h"
#include "platform/StwError.h"

#include <QString>

namespace OnderhoudMarkering {

void Schrijf(const GehoudenMap& map, const char* naam, const QByteArray& inhoud)
{
    const QString marker = QString::fromLatin1(naam);
    const StwFileStatus st = FileStatusAtNoFollow(map.Handle(), marker);
    if (st.Exists()) {
        // A marker left by a killed run was dealt with when the tree was
        // opened; a file still here is this tree's own.
        if (!st.IsRegular())
            throw StwError(map.PadVan(marker) + QStringLiteral(" is geen gewoon bestand"));
        return;
    }
    SchrijfMarkering(map, marker, inhoud);
}

void Verwijder(const GehoudenMap& map, const char* naam)
{
    if (!map.Verwijder(QString::fromLatin1(naam)))
        throw StwError(QStringLiteral("Kan markering niet verwijderen in ") + map.Pad());
}

} // namespace OnderhoudMarkering
