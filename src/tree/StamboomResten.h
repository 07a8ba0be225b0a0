#pragma once
// What killed runs of the program leave of a tree: the container's save
// temporaries ("<naam>.stwf_tmp." + hex) and the unpack and restore folders of
// the tree (".stirwen-tmp.uitpak.<naam>." and ".stirwen-tmp.terug.<naam>." +
// random characters) beside the container, and in the working folder the
// temporaries of rewrites (".stirwen-tmp." + hex, "." + member name + ".tmp" +
// hex). Only these exact names are touched; every other file stays.
//
// Every other name of the program's temporaries (platform/TijdelijkeNamen.h)
// is removed from the folders this run knows when the run that left it has
// ended: only entries older than this run that no run holds.

#include <QDateTime>
#include <QString>
#include <QStringList>

struct StamboomPaden;

namespace StamboomResten {

// The name prefix of an unpack or restore folder of the tree named naam.
QString UitpakPrefix(const QString& naam);
QString TerugzetPrefix(const QString& naam);

// Removes the leftovers of the tree at paden and logs each; answers their
// paths. Call only while holding the tree's lock (no run is writing them).
// Beside the container the other leftovers go as RuimMapOp takes them.
QStringList RuimOp(const StamboomPaden& paden);

// When this run began: what is older is no temporary of it.
QDateTime ProgrammaStart();

// Removes from the folder pad the entries named as one of the program's
// temporaries (of their kind, file or folder) that were last changed before
// ouderDan and that no stream or lock holds (asked without taking a lock);
// the copies an unfinished import's marker names stay. Logs each; answers
// their paths.
QStringList RuimMapOp(const QString& pad, const QDateTime& ouderDan);

// The clean-up of a start: the folders of the trees (and their working
// folders when no run holds them) and the other folders the program knows,
// of the entries older than ouderDan (this run's start unless given).
QStringList RuimBijStart(const QStringList& stambomen, const QStringList& mappen,
                         const QDateTime& ouderDan = ProgrammaStart());

} // namespace StamboomResten
