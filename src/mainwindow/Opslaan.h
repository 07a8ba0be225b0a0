#pragma once
// What the save-as command decides before it writes: the name of the target, the
// free-space rule and its messages, and the seam through which it asks the user
// for the target (the location dialog TDlgRestore in tree-file-only mode).

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TFrmPersoon;

namespace Opslaan {

// What the location dialog proposes.
struct Voorstel
{
    QString Stamboom;       // the tree file, without extension
    QString Materiaalmap;   // the per-tree material folder
    bool MetMateriaal = false;   // the tree part optional (restoring a backup only)
    bool AlleenStamboom = true;  // the material part hidden
};

// What the location dialog yields after OK (none: cancelled): the tree file
// (absolute, ".stwf"), whether the tree part and a material folder were chosen,
// and the material folder with a trailing separator.
struct Locatie
{
    QString Stamboom;
    bool StamboomGekozen = false;
    bool MateriaalGekozen = false;
    QString Materiaalmap;
};

// Asks the user for the target (HoofdvensterDiensten::VraagLocatie); the program
// installs the location dialog, tests a scripted answer. While none is installed
// save-as does nothing.
using LocatieVrager = std::function<std::optional<Locatie>(TFrmPersoon& venster, const Voorstel& voorstel)>;

// The tree file save-as writes for the chosen name: none for a name ending in
// ".sqlite3" (nothing is done); else the name with ".stwf" appended unless it
// ends in exactly ".stwf" (case-sensitive: "x.STWF" becomes "x.STWF.stwf").
std::optional<QString> DoelPad(const QString& gekozen);

// The free-space rule for a tree file of grootte bytes with vrij bytes free on
// the target's drive (-1: unknown, never refused or asked).
enum class Ruimte
{
    Genoeg,      // write without asking
    Onvoldoende, // the tree file is larger than the free space: refused
    Krap,        // below twice the size or below 5 MiB free: asked
};
struct RuimteOordeel
{
    Ruimte oordeel = Ruimte::Genoeg;
    std::int64_t nodig = 0; // twice the size, at least 5,242,880 bytes
};
RuimteOordeel BeoordeelRuimte(std::int64_t grootte, std::int64_t vrij);
// The refusal and the question, with the need in whole megabytes.
QString OnvoldoendeMelding(std::int64_t nodig);
QString KrapVraag(std::int64_t nodig);

} // namespace Opslaan
