#pragma once
// The notes categories of the file "rubriek.dat" in the program folder, shared by
// every tree: one name a line, lines ending in CR LF. Read with byte-order-mark
// detection (without a mark: UTF-8 when the whole file is well-formed, else
// Windows-1252). A missing file is created with the six standard names in
// Windows-1252 without a mark; an existing file is never written.

#include <QString>
#include <QStringList>

namespace Rubrieken {

// The largest categories file that is read; a larger one is left alone.
inline constexpr qint64 kMaxBestand = 1024 * 1024;

QString Bestand();
QStringList Standaard();
// The file's bytes for the standard names.
QByteArray StandaardBytes();

// The categories of the file; the file is created with the standard names when
// it is missing. A file that cannot be read (or is too large) gives the standard
// names in memory and a log line, and is not touched. Empty lines name nothing.
QStringList Lees(const QString& bestand = Bestand());

} // namespace Rubrieken
