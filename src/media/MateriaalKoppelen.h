#pragma once
// Linking files to a person as material, unlinking them, their order among the
// person's material and the publish flag of one link: the tree work of the
// person page's material commands, without widgets. Questions and errors go
// through the caller's callbacks.
//
// A file counts as inside the tree's material folder when its real path (links
// resolved) lies below the folder's real path, compared by whole path parts;
// it is stored by its path below the folder, with backslashes. A file outside
// is copied into the folder under its own name (and with "Verplaats" deleted
// at its old place after a copy that succeeded); a copy that fails links
// nothing. Renumbering writes all changed links as one change.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class Stamboom;
struct ARCHIVE;

namespace Media {

// The kind of a new material by the file's extension: ".avi", ".mpe" film (2),
// ".wav" sound (3), ".bmp" ".gif" ".jpg" ".jpeg" ".png" ".tif" photo (0), any
// other 1.
std::int32_t SoortVanBestand(const QString& pad);

// The stored path of a file that lies inside the material folder (its path
// below the folder's real path, separators as backslashes); empty when it lies
// outside, or when the folder or the file name is empty.
QString PadInMateriaalmap(const QString& map, const QString& bestand);

// The full name of a stored path in the material folder, links resolved; empty
// when the stored path is refused: absolute, with a drive, a ".." part, a
// control character, longer than 1,000 characters, or leading out of the folder.
QString VolledigeNaam(const QString& map, const QString& opgeslagen);

// The real path of a file that may be opened with its associated program: a
// regular file inside the material folder (links resolved), no program and no
// link. Empty otherwise.
QString TeOpenen(const QString& map, const QString& volledig);
// The same rule for several folders (empty ones count for nothing): the real
// path of a regular file inside one of them that is no program or link; empty,
// with the reason for the log in reden, otherwise. Every opening of a stored
// file name goes through this rule.
QString TeOpenenIn(const QStringList& mappen, const QString& volledig, QString* reden = nullptr);

// The name shown for a stored path, also one that is refused: the folder with
// a delimiter followed by the stored path (a leading backslash of the stored
// path not doubled).
QString WeergaveNaam(const QString& map, const QString& opgeslagen);

// Copy (1) or move (4) a chosen file that lies outside the material folder.
inline constexpr int kKopie = 1;
inline constexpr int kVerplaats = 4;

struct KoppelHulp
{
    // "Bestand <target> overschrijven?": true goes on. Empty: no.
    std::function<bool(const QString& doel)> overschrijven;
    // An error, translated. Empty: logged only.
    std::function<void(const QString& melding)> fout;
};

// Links one file to the person with the order number given. The material
// number linked, or 0 when nothing was linked (an animated GIF, an answer No,
// a copy that failed, a file already linked to the person, a refusal of the
// tree). A stored path the tree knows reuses its record unchanged.
std::uint32_t BestandKoppelen(Stamboom& boom, std::uint32_t persoon, const QString& map, const QString& bestand,
                              int modus, std::int32_t volgorde, const KoppelHulp& hulp);

struct KoppelUitkomst
{
    int gekoppeld = 0;         // files linked
    bool hernummerd = true;    // false: the later items could not be renumbered
    std::int32_t nieuweIndex;  // the item to make current after reloading
};

// The link command after its file dialog: every file in order, the files of
// one command taking consecutive order numbers after the current item
// (huidig, -1 for none) and the items after it moved behind them. lijst is
// the person's material as loaded before.
KoppelUitkomst BestandenKoppelen(Stamboom& boom, std::uint32_t persoon, const QString& map,
                                 const QStringList& bestanden, int modus, const std::vector<ARCHIVE>& lijst,
                                 std::int32_t huidig, const KoppelHulp& hulp);

// The order numbers given to the person's links: (material, order). Each
// link keeps its description and publish flag. One change, all or nothing;
// false (logged) when a link is missing or the write failed or was refused.
bool Hernummeren(Stamboom& boom, std::uint32_t persoon,
                 const std::vector<std::pair<std::uint32_t, std::int32_t>>& volgorde);

struct OntkoppelUitkomst
{
    bool gelukt = false;        // the link is gone
    bool recordWeg = false;     // it was the file's last link: the record went too
    bool hernummerd = true;     // false: the later items could not be renumbered
    bool zoeken = false;        // the person's last public photo went: search offered
    std::int32_t nieuweIndex = 0;
};

// The unlink command for the item at huidig of the person's material lijst:
// the link goes; the record follows the remaining links' publish flags, or is
// deleted when none remain; the later items move up by one. When the person
// had a public photo and has none now, the person is offered for a new online
// search (reason 3).
OntkoppelUitkomst Ontkoppelen(Stamboom& boom, std::uint32_t persoon, const std::vector<ARCHIVE>& lijst,
                              std::int32_t huidig);

enum class Verplaatsing
{
    Vooraan,
    NaarVoren,
    NaarAchteren,
    Achteraan
};

struct Herordening
{
    bool iets = false;                   // anything changes
    std::vector<std::int32_t> volgorde;  // the new order number of each item
    std::vector<bool> herschrijven;      // the items whose link is rewritten
    std::int32_t nieuweIndex = 0;        // the item current after reloading
};

// The order numbers after a move of the item at huidig, from the items' order
// numbers in list order.
Herordening Herorden(const std::vector<std::int32_t>& volgorde, std::int32_t huidig, Verplaatsing zet);

// Moves the item and writes the links. False when nothing changed or the
// write failed (nieuweIndex then stays).
bool Verplaats(Stamboom& boom, std::uint32_t persoon, const std::vector<ARCHIVE>& lijst, std::int32_t huidig,
               Verplaatsing zet, std::int32_t& nieuweIndex);

// Sets the publish flag of the person's link to the material and brings the
// record's flag up to date: set only while every link is public. False when
// the link is missing or a write failed.
bool PubliceerMateriaal(Stamboom& boom, std::uint32_t persoon, std::uint32_t materiaal, bool publiceren);

// The other persons linked to the material, in link order.
std::vector<std::uint32_t> GekoppeldePersonen(Stamboom& boom, std::uint32_t materiaal, std::uint32_t persoon);

} // namespace Media
