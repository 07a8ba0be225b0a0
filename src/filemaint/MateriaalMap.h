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

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MateriaalMap
{
public:
    static constexpr int kMaxDiepte = 128;

    // Reads the folder anew; stoppen is asked between entries and ends the walk
    // early (the files found so far stay). An empty folder name reads nothing.
    void Lees(const QString& map, const std::function<bool()>& stoppen = {});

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
    std::size_t Aantal() const { return m_paden.size(); }

    // The relative path ('/' form) names a regular file found by the walk.
    bool Bevat(const QString& relatief) const { return m_opPad.contains(relatief); }

    // A file named naam in the folder onder (relative, '/' form, empty for the
    // whole folder) or below it: the exact name wins (the first in path order
    // when there are several); a name equal ignoring case is taken only when it
    // is the one such file. The relative path ('/' form), empty when none.
    QString ZoekBestand(const QString& onder, const QString& naam) const;

private:
    void LeesMap(int fd, const QString& relatief, int diepte, std::vector<std::pair<std::uint64_t, std::uint64_t>>& gezien,
                 const std::function<bool()>& stoppen);

    // The files by name: the first in path order, and after each the next one
    // of the same name (-1 at the end). By the case-folded name only once a
    // name is not found as it is.
    struct NaamKetens
    {
        // Views of the names in m_paden, or of the folded names kept here.
        QHash<QStringView, int> eerste;
        std::vector<int> volgende;
        std::vector<QString> gevouwen;
    };
    void MaakKetens(NaamKetens& ketens, bool gevouwen) const;

    QString m_map;
    QString m_echteMap;
    // The folder as Lees opened it (a path handle, closed with the last copy).
    std::shared_ptr<const int> m_mapFd;
    QStringList m_onleesbaar;
    // Relative paths in path order; the name begins after the last '/'.
    std::vector<QString> m_paden;
    QHash<QString, int> m_opPad;
    NaamKetens m_opNaam;
    mutable NaamKetens m_opGevouwenNaam;
    mutable bool m_gevouwenGemaakt = false;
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
//   and no path is taken whose real path lies outside the folder.
struct MateriaalPadBesluit
{
    QString pad;            // the path the record gets ('\' form); the stored one when nothing changes
    bool geweigerd = false; // left as stored: the name would lead out of the folder
};
MateriaalPadBesluit HerstelMateriaalPad(const QString& opgeslagen, const MateriaalMap& map);

// The file's extension is ".gif" in any case.
bool IsGifPad(const QString& pad);
