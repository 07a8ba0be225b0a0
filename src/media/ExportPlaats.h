#pragma once
// Placing exported files into a report's output folder. A name is never taken
// from a different file: when a file of the name exists with other content,
// the next free name is used ("naam_2.jpg", "naam_3.jpg" ...); a file with the
// same bytes is the export already made and is used as it is. Nothing that
// exists is overwritten, and a link or folder in the name's place counts as
// another file. Files appear whole or not at all.

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QString>

namespace Media {

// The n-th name of a wanted name: the name itself for 1, else "_" + n before
// its extension.
QString ExportKandidaat(const QString& naam, int n);

// Copies the source file into the folder under the wanted name or the next
// free one; the name used. With an empty source (the file is missing) nothing
// is copied and the wanted name is the answer. A copy that fails for another
// reason is logged under label; its name is still the answer. Empty when no
// name could be found. sync Deferred: the caller syncs the folder afterwards
// (SyncFolders), once for many files.
QString PlaatsBestand(const QString& map, const QString& naam, const QString& bron, const QString& label,
                      FileSync sync = FileSync::Now);

// The same for bytes made here (a converted picture); empty, logged, when they
// could not be written.
QString PlaatsBytes(const QString& map, const QString& naam, const QByteArray& bytes, const QString& label,
                    FileSync sync = FileSync::Now);

} // namespace Media
