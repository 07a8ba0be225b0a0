#pragma once
// The one list of the names the program gives its temporaries: every file or
// folder it makes under a random name before it is renamed into place or
// removed. Each maker takes its name's beginning from here, and the leftover
// clean-up (tree/StamboomResten.h) knows a leftover by these patterns alone:
// a name that matches none is never touched.

#include <QString>

#include <vector>

namespace TijdelijkeNamen {

// The beginnings the makers use.
// A file rewritten beside its target, a marker or a copy written whole first:
// + hexadecimal digits.
inline constexpr char kBestand[] = ".stirwen-tmp.";
// The folders of an unpack, a restore and a conversion of the tree <naam>:
// + "<naam>." + random characters.
inline constexpr char kUitpak[] = ".stirwen-tmp.uitpak.";
inline constexpr char kTerugzet[] = ".stirwen-tmp.terug.";
inline constexpr char kConversie[] = ".stirwen-tmp.conversie.";
// The folder a new empty tree is made in, and a copy of a tree: + random characters.
inline constexpr char kNieuw[] = ".stirwen-tmp.nieuw.";
inline constexpr char kKopie[] = ".stirwen-tmp.kopie.";
// The private folder of a tree that another run holds and this run opened
// for reading only: + random characters.
inline constexpr char kAlleenLezen[] = ".stirwen-tmp.alleenlezen.";
// The folder of a GEDCOM import: the new tree it builds, or the open tree's
// files copied aside: + random characters.
inline constexpr char kImport[] = ".stirwen-import.";
// An archive (a tree's container, a backup) written beside its place:
// "." + the archive's name + ".tmp" + hexadecimal digits.
inline constexpr char kArchiefStaart[] = ".tmp";
// The container written by a save: the container's name + "_tmp." + hexadecimal digits.
inline constexpr char kContainerStaart[] = "_tmp.";

// The random part a maker puts after its beginning: mkdtemp's six letters and
// digits, or a 64-bit number in base 16 or 36.
struct Soort
{
    const char* wat; // what makes it
    QString patroon; // the whole name, as an anchored regular expression
    bool map;        // a folder (removed with its contents), else a file
};

const std::vector<Soort>& Lijst();

// The kind of temporary naam (a name, no path) is; none when it is none of ours.
const Soort* Zoek(const QString& naam);
inline bool IsTijdelijk(const QString& naam)
{
    return Zoek(naam) != nullptr;
}

} // namespace TijdelijkeNamen
