#pragma once
// ZIP archives of the program (backup archives, ".qix").
//
// ZipSchrijver writes an archive of its own: a temporary file with a random
// name beside the target, one entry per added file (local header, deflated
// data), then the central directory; only Sluit puts the finished archive in
// the target's place, in one rename. Until then (and after Verwerp or a
// failure) an archive already at the target stays as it was. Every entry has
// method 8 (deflate), general-purpose flag bit 11 (UTF-8 name), the DOS date
// and time of the source's last write, its CRC-32 and sizes; no folder
// entries, no extra fields, no comments. Entries and archives past 4 GiB - 1
// bytes are refused (no ZIP64).
//
// ZipLezer reads any ZIP archive through libzip, the file opened without
// following a link. Names are given with '\' turned into '/'. An entry is
// written out only under a name that stays inside the folder given: absolute
// names, drive names, ".." parts and links are refused (VeiligeNaam), as is a
// link among the folders on the way.
//
// Failures throw StwError with a Dutch message that ends with the path.

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GehoudenMap;
class StwFileStream;

class ZipSchrijver
{
public:
    // Makes the temporary file beside doel; throws when it cannot.
    explicit ZipSchrijver(const QString& doel);
    ~ZipSchrijver(); // without Sluit: Verwerp
    ZipSchrijver(const ZipSchrijver&) = delete;
    ZipSchrijver& operator=(const ZipSchrijver&) = delete;

    // Adds the whole file bron under the entry name (empty: the file's own name
    // without its folder). Reads it at once; a link, a missing or unreadable file
    // throws, and the archive stays usable without that entry.
    void VoegToe(const QString& bron, const QString& naam);
    int Aantal() const;
    // Writes the central directory and puts the archive in place.
    void Sluit();
    // Removes the temporary file; the target is untouched.
    void Verwerp() noexcept;
    const QString& Doel() const { return m_doel; }

private:
    struct Entry;
    QString m_doel;
    QString m_temp;
    std::unique_ptr<StwFileStream> m_stream;
    std::unique_ptr<std::vector<Entry>> m_entries;
    bool m_klaar = false;
};

class ZipLezer
{
public:
    explicit ZipLezer(const QString& pad); // throws StwError
    ~ZipLezer();
    ZipLezer(const ZipLezer&) = delete;
    ZipLezer& operator=(const ZipLezer&) = delete;

    int Aantal() const;
    // The stored name with every '\' turned into '/'.
    QString Naam(int i) const;
    // The uncompressed size from the header (32 bits as stored).
    std::uint32_t Grootte(int i) const;
    // The declared uncompressed and compressed sizes in full (0 when unknown).
    std::uint64_t Grootte64(int i) const;
    std::uint64_t GecomprimeerdeGrootte(int i) const;
    // The entry stores a symbolic link (Unix mode in its external attributes).
    bool IsKoppeling(int i) const;
    // The entry's stored modification time in seconds since the epoch; 0 when it
    // has none.
    std::int64_t Tijd(int i) const;

    // Reads the first bytes of entry i into memory, at most maxBytes; nothing is
    // written anywhere. The entry must pass the checks of PakUit first: a name for
    // which VeiligeNaam holds, no link, and a declared size below 4 GiB (archives
    // of the program carry no ZIP64 entries). Throws StwError on a refused entry
    // or damaged data.
    QByteArray LeesBegin(int i, qint64 maxBytes) const;

    // Writes entry i to map + naamInMap (folders below map made as needed, none
    // through a link); an existing file there is replaced whole, a link or
    // read-only file there is refused. The data's CRC is checked before the file
    // is put in place. Throws StwError; nothing is left behind on failure.
    void PakUit(int i, const QString& map, const QString& naamInMap) const;
    // The same below a folder already held: the folders on the way and the file
    // are made relative to it. An entry that yields more bytes than its header
    // declares is refused and its partial file removed.
    // Without syncElk the file and its folder are not synced one by one: the
    // caller makes many entries durable at once (SyncFolders) before relying on them.
    void PakUit(int i, const GehoudenMap& map, const QString& naamInMap, bool syncElk = true) const;
    // Writes the entries, each under its own name (Naam), into a folder that is
    // the caller's alone (a staging folder with a random name, thrown away
    // whole on failure): a file is created there at once under its name, with
    // no temporary name, and each folder on the way is opened once. Nothing is
    // synced: the caller makes the folder durable as a whole. A name given
    // twice goes the way of PakUit. Names, folders and files are made in entry
    // order on the caller's thread; the data is inflated on a few threads of
    // the unpacking. voortgang (may be empty) after each entry, on the
    // caller's thread, for each entry in turn.
    void PakUitInEigenMap(const QList<int>& entries, const GehoudenMap& map,
                          const std::function<void(int gedaan, int aantal)>& voortgang) const;

private:
    struct Data;
    std::unique_ptr<Data> m_d;
    QString m_pad;
};

namespace Zip {
// True when name (separators '/' or '\') names a file below a folder: not
// empty, not absolute, no drive ("C:"), no empty, "." or ".." part, no control
// character.
bool VeiligeNaam(const QString& naam);
// The DOS date (high word) and time (low word) of a local time in seconds
// since the epoch; 1980-01-01 00:00 for earlier times.
std::uint32_t DosTijd(std::int64_t secondenSindsEpoch);
} // namespace Zip
