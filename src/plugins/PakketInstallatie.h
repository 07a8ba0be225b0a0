#pragma once
// Installing a package (a ZIP archive with a ".qplg" description) safely.
//
// Every entry is checked before anything is written: at most 10,000 entries, each
// name one relative path below the target (no absolute name, drive, ".." or
// empty part, no control character; a '\' counts as a separator, so it cannot
// hide a ".."), no link entries, at most 256 MiB per entry and 1 GiB in all
// (the declared sizes, which the unpacking holds each entry to) and no entry
// inflating more than 200 times its stored size.
//
// The package is unpacked into a staging folder with a random name beside the
// target, then swapped in by renames: the old folder is put aside under a random
// name, the new one takes its place, and the old one goes. A process killed at
// any moment leaves the old plug-in or the new one: HerstelOnderbroken (run by
// the next scan) removes staging folders and puts a folder back that was put
// aside while its place is empty. A failed install throws StwError and leaves
// the old plug-in as it was.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class ZipLezer;

namespace PakketInstallatie {

struct Grenzen
{
    int maxEntries = 10'000;
    std::uint64_t maxEntryBytes = std::uint64_t(256) << 20;
    std::uint64_t maxTotaalBytes = std::uint64_t(1) << 30;
    std::uint64_t maxVerhouding = 200;
};

// Called after each unpacked entry: entries done, entries in all.
using Voortgang = std::function<void(int gedaan, int aantal)>;

// The indexes of the file entries to unpack (folder entries left out), after
// every check above; throws StwError naming the first refused entry.
QList<int> ControleerPakket(const ZipLezer& lezer, const Grenzen& grenzen = {});

// The text of the package's description (its top-level ".qplg" entry) taken
// byte by byte in the ANSI code page; empty when it has none. Throws StwError
// for an archive that cannot be read.
QString LeesBeschrijving(const QString& pakket);

// Installs the package as the plug-in folder doel, whose real parent must lie
// inside pluginMap (or be it) and which must not be pluginMap itself. Files
// ending in ".cfg" and ".qplg" of the old folder that the package does not bring
// are carried over.
void InstalleerInvoeg(const QString& pakket, const QString& doel, const QString& pluginMap,
                      const Voortgang& voortgang = {}, const Grenzen& grenzen = {});

// Installs a package of the program (kind 0, 1 or 2) into the program folder.
// Each file is put in place by one rename; for the report package each folder
// of the standard report folders is swapped whole, keeping its ".cfg" and
// ".qplg" files, and the standard report files the package does not bring go.
// uitvoerbaar (kind 0): the file name of the executable, made executable.
void InstalleerInProgrammaMap(const QString& pakket, std::int32_t soort, const QString& programmaMap,
                              const QString& uitvoerbaar = {}, const Voortgang& voortgang = {},
                              const Grenzen& grenzen = {});

// The folder of a newly installed plug-in: pluginMap + naam + '/', where naam
// (the description's "pluginname") must be one name: not empty, no '/' or '\',
// not "." or "..", no control character. Empty when it is not.
QString NieuweInvoegMap(const QString& pluginMap, const QString& naam);

// Settles what an interrupted install left in the folder (see above).
void HerstelOnderbroken(const QString& map);
// True for the names of staging folders and folders put aside.
bool IsHulpNaam(const QString& naam);

// The standard report files and folders below the program folder (lists A, B
// and C of the report package), '/' separated.
const QStringList& RapportBestandenA();
const QStringList& RapportMappenB();
const QStringList& RapportAlleenLezenC();

} // namespace PakketInstallatie
