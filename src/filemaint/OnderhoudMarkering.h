#pragma once
// The marker of a clean-up or a check and repair in its working folder
// (tree/OpschoonMarkering.h), written and removed relative to the folder the
// run holds, never through the folder's path.

#include <QByteArray>

class GehoudenMap;

namespace OnderhoudMarkering {

// Writes the marker naam with inhoud, unless it is there already: whole under
// a random name first, synced, then given its name without replacing anything,
// the folder synced. Throws StwError when it cannot, or when something else
// than a file (a link, a folder) has the name.
void Schrijf(const GehoudenMap& map, const char* naam, const QByteArray& inhoud);
// Removes the marker; throws StwError when it stays. Not synced: a removal a
// crash loses only sets a finished folder aside at the next opening.
void Verwijder(const GehoudenMap& map, const char* naam);

} // namespace OnderhoudMarkering
