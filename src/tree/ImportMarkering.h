#pragma once
// An import into the open tree as one transaction across a kill. Before its
// one flush the run copies the tree's member files into a folder of its own in
// the working folder (KopiePrefix + random characters) and then writes the
// marker kImportMarkering beside them (synced), naming that folder and the
// files copied. Once the flush is on disk the marker goes first, then the
// copies. Opening a tree whose working folder still holds the marker puts the
// copies back, removes the marker and then the copy folder: the tree is again
// as it was before the import.

#include <QString>
#include <QStringList>

inline constexpr const char* kImportMarkering = "stirwen-import.bezig";

namespace ImportMarkering {

// The name prefix of an import's copy folder (and of the folder a new tree is
// built in beside its target).
QString KopiePrefix();

// Writes the marker in werkmap naming the copy folder kopieNaam (a folder in
// werkmap) and the names of the files copied into it; the file whole under a
// random name first, synced, then renamed and the folder synced. Throws
// StwError when it cannot.
void Schrijf(const QString& werkmap, const QString& kopieNaam, const QStringList& namen);

// Removes the marker and syncs the folder; false when it stays.
bool Verwijder(const QString& werkmap);

enum class Terugzet
{
    Geen,       // no marker
    Teruggezet, // the copies are back, the marker and the copies gone
    Mislukt,    // a marker that could not be read or copies that could not be put back
};

// What opening does with a marker it finds (the caller holds the tree's lock).
Terugzet Terugzetten(const QString& werkmap);

} // namespace ImportMarkering
