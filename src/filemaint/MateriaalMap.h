#pragma once
// The files below a tree's material folder, found in one walk, and what the
// file check and repair decides for a stored material path.
//
// The walk takes the folder itself as the user chose it (a link there is
// followed) and below it enters no symbolic link and reads no link as a file;
// a folder it cannot read is passed over and named. A folder met a second
// time (the same device and inode, as a bind mount can make it) is not read
// again, and the walk goes no deeper than kMaxDiepte folders.
//
// Stored material paths are relative to the material folder with '\' between
// folders (the tree's separator); the index keeps relative paths with '/'.

#include "platform/Descriptor.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class MateriaalMap
{
public:
    static constexpr int kMaxDiepte = 128;

    // Reads the folder anew; stoppen is asked between entries and ends the walk
    // early (the files found so far stay). An empty folder name reads nothing.
    // verwacht: about how many files the caller expects (room taken at once).
    void Lees(const QString& map, const std::function<bool()>& stoppen = {}, std::size_t verwacht = 0);

    // The folder as given, with a trailing '/'; empty before Lees.
    const QString& Map() const { return m_map; }
    // The folder's real path (links resolved) with a trailing '/', taken once
    // by Lees; empty before.
    const QString& EchteMap() const { return m_echteMap; }
    // The relative path ('/' form) leads to something inside the folder: it is
    // reached from the folder as Lees opened it through no symbolic link and
    // never above it, or else its real path lies inside the folder's real path
    // (compared by whole components).
    bool BinnenMap(const QString& relatief) const;
    // Folders (relative, '/' form) that could not be read; the folder itself as "".
    const QStringList& Onleesbaar() const { return m_onleesbaar; }
    std::size_t Aantal() const { return m_aantal; }

    // The relative path ('/' form) names a regular file found by the walk.
    // Bevat, Bestaat and ZoekBestand keep the folder they met last: a map is
    // asked from one thread at a time.
    bool Bevat(QStringView relatief) const;
    // The relative path ('/' and '\' both between folders) names something
    // that exists below the folder, links followed: a file of the walk; nothing
    // when the walk read the path's folder whole and met no entry of that name;
    // else what the file system says (one look relative to the folder as Lees
    // opened it).
    bool Bestaat(QStringView relatief) const;

    // A file named naam in the folder onder (relative, '/' form, empty for the
    // whole folder) or below it: the exact name wins (the first in path order
    // when there are several); a name equal ignoring case is taken only when it
    // is the one such file. The relative path ('/' form), empty when none.
    QString ZoekBestand(const QString& onder, const QString& naam) const;

private:
    // One entry of a folder the walk read: a regular file it keeps, or any
    // other entry (a folder, a link, a helper file), kept only to know that
    // the name is there.
    struct Ingang
    {
        std::uint32_t map = 0;            // the folder it stands in
        std::uint32_t naam = 0;           // its name in m_tekens
        std::uint32_t gevouwen = 0;       // the case-folded name in m_tekens
        std::uint32_t hash = 0;           // of the name
        std::uint32_t gevouwenHash = 0;   // of the folded name
        std::int32_t volgendeGelijk = -1; // the next file of the same folded name, in walk order
        // A folder entry: the folder read through it; kBestand for a kept file;
        // kAnders for anything else.
        std::int32_t submap = kAnders;
        std::uint16_t lengte = 0;         // a name holds at most 255 bytes
        std::uint16_t gevouwenLengte = 0;
    };
    static constexpr std::int32_t kAnders = -1;
    static constexpr std::int32_t kBestand = -2;
    static bool IsBestand(const Ingang& e) { return e.submap == kBestand; }

    // A folder the walk read; folders are numbered in walk order (each before
    // the folders below it), so the folders below f are f+1 up to einde.
    struct Mapgegevens
    {
        QString pad;           // relative, '/' form; "" for the folder itself
        std::uint32_t einde = 0;
        bool heel = false;     // every entry was read
        // Its entries by name: open addressing in m_opPlek from tabel on,
        // tabelLengte (a power of two, 0 for none) long.
        std::uint32_t tabel = 0;
        std::uint32_t tabelLengte = 0;
    };
    // Where a relative path leads among the walked entries: the entry, or -1
    // with heel telling whether its folder was read whole (the name is absent).
    struct Plek
    {
        std::int32_t ingang = -1;
        bool heel = false;
    };

    void LeesMap(int fd, const QString& relatief, int diepte, std::int32_t ingang,
                 std::set<std::pair<std::uint64_t, std::uint64_t>>& gezien, const std::function<bool()>& stoppen);
    void MaakMapTabel(std::uint32_t map, std::size_t eerste);
    void MaakTabellen();
    Plek Zoek(QStringView pad, bool ookBackslash) const;
    std::int32_t ZoekIn(std::uint32_t map, QStringView naam) const;
    QStringView Naam(const Ingang& e) const;
    QStringView GevouwenNaam(const Ingang& e) const;
    QString Pad(const Ingang& e) const;
    // The full paths of two files compared, as strings.
    bool EerderPad(const Ingang& a, const Ingang& b) const;

    QString m_map;
    QString m_echteMap;
    // The folder as Lees opened it (a path handle, closed with the last copy).
    std::shared_ptr<const StwFd> m_mapFd;
    // The folder of the path Zoek answered last, as that path wrote it.
    struct VorigeMap
    {
        QString pad;
        std::int32_t nummer = -1;
        bool ookBackslash = false;
    };
    mutable VorigeMap m_vorigeMap;
    QStringList m_onleesbaar;
    std::vector<Mapgegevens> m_mappen;
    std::vector<Ingang> m_ingangen;
    std::vector<char16_t> m_tekens;
    std::size_t m_aantal = 0;
    std::size_t m_seed = 0;
    // Open addressing, -1 for free: each folder's entries by name (a table per
    // folder), and the first file of each folded name (a power of two long).
    std::vector<std::int32_t> m_opPlek;
    std::vector<std::int32_t> m_opNaam;
};

// The path without its leading backslashes.
QString ZonderVoorloopBackslash(const QString& pad);

// What the material step does with a stored path text, given the walked
// material folder:
// - leading backslashes go;
// - a path naming an existing file (in the walk, or on disk through a link of
//   the user's own) stays;
// - the material folder is cut off its front (an absolute path inside the
//   folder becomes relative; separators '/' and '\' count alike);
// - a file not found where the path says is looked for by its name below the
//   path's own folder, then below the whole material folder (ZoekBestand);
// - a name that is not a plain relative name (Zip::VeiligeNaam: absolute, a
//   drive, "..", an empty part) is left exactly as stored and marked refused,
//   and no path is taken whose real path lies outside the folder;
// - a file the walk found below a name holding '\' is never taken (stored,
//   that name would separate folders).
struct MateriaalPadBesluit
{
    QString pad;            // the path the record gets ('\' form); the stored one when nothing changes
    bool geweigerd = false; // left as stored: the name would lead out of the folder
};
MateriaalPadBesluit HerstelMateriaalPad(const QString& opgeslagen, const MateriaalMap& map);

// The file's extension is ".gif" in any case.
bool IsGifPad(const QString& pad);
