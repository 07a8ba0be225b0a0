#pragma once
// What killed runs of the program leave of a tree: the container's save
// temporaries ("<naam>.stwf_tmp." + hex) and the unpack and restore folders of
// the tree (".stirwen-tmp.uitpak.<naam>." and ".stirwen-tmp.terug.<naam>." +
// random characters) beside the container, and in the working folder the
// temporaries of rewrites (".stirwen-tmp." + hex, "." + member name + ".tmp" +
// hex). Only these exact names are touched; every other file stays.

#include <QString>
#include <QStringList>

struct StamboomPaden;

namespace StamboomResten {

// The name prefix of an unpack or restore folder of the tree named naam.
QString UitpakPrefix(const QString& naam);
QString TerugzetPrefix(const QString& naam);

// Removes the leftovers of the tree at paden and logs each; answers their
// paths. Call only while holding the tree's lock (no run is writing them).
QStringList RuimOp(const StamboomPaden& paden);

} // namespace StamboomResten
