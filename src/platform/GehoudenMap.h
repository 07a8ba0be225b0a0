#pragma once
// A folder held by one descriptor, taken once. Files and folders below it are
// made, opened, renamed and removed relative to that descriptor (openat,
// mkdirat, renameat, unlinkat), each name without following a link, so that a
// folder swapped for a link after it was taken can never lead a write or a
// delete out of it. The folder itself is opened without following a link in
// its own place; the folders above it are the caller's choice.
//
// Before each file is opened or removed the helper asks whether the path still
// names the held folder; when it no longer does (the folder was moved or
// swapped), the step is refused with StwError and nothing is written.
//
// Failures throw StwError with a Dutch message that ends with the path.

#include <QString>
#include <QStringList>

#include <functional>

class StwFileStream;
enum class StwOpenMode;

class GehoudenMap
{
public:
    GehoudenMap() = default;
    // Takes the folder pad; a link in its place (unless koppelingVolgen, for a
    // folder the user chose), a file or a missing folder is refused.
    explicit GehoudenMap(const QString& pad, bool koppelingVolgen = false);
    ~GehoudenMap();
    GehoudenMap(GehoudenMap&& ander) noexcept;
    GehoudenMap& operator=(GehoudenMap&& ander) noexcept;
    GehoudenMap(const GehoudenMap&) = delete;
    GehoudenMap& operator=(const GehoudenMap&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    const QString& Pad() const { return m_pad; }
    QString PadVan(const QString& naam) const;

    // The folder naam (one name) in this one, made first when maken is set and
    // it is missing. A link or anything else than a folder is refused.
    GehoudenMap Sub(const QString& naam, bool maken) const;
    // Walks a relative path of folders ('/' between them) the same way.
    GehoudenMap Onder(const QString& relatief, bool maken) const;
    // Makes a new folder prefix + random characters in this one, exclusively,
    // and holds it.
    GehoudenMap MaakTijdelijk(const QString& prefix) const;

    // Opens the file naam (one name) in this folder for stream.
    void Open(StwFileStream& stream, const QString& naam, StwOpenMode mode) const;
    // Makes a new file ".stirwen-tmp." + random characters in this folder,
    // exclusively, opens stream on it for writing and answers its name.
    QString OpenTijdelijk(StwFileStream& stream) const;
    // Removes the file (or link) naam, never a folder; true when it is gone
    // (also when it was not there).
    bool Verwijder(const QString& naam) const;
    // Removes the empty folder naam; true when it is gone.
    bool VerwijderMap(const QString& naam) const;
    // Removes the folder naam with the files in it (one level of files, and
    // folders below it the same way); links in it are removed, never followed.
    bool VerwijderBoom(const QString& naam) const;
    // Renames van to naar within this folder; an existing naar (a file, or an
    // empty folder for a folder) is replaced. False when it cannot.
    bool Hernoem(const QString& van, const QString& naar) const;
    // Renames the file van to naar within this folder when naar does not exist
    // yet (an existing naar, of any kind, is never replaced); the attribute
    // sidecar of van, where one is kept, follows it. False when it cannot.
    bool HernoemNieuw(const QString& van, const QString& naar) const;
    // Puts the regular file van in the place of naar within this folder
    // (replacing a file there), its sidecar following it, and syncs the
    // folder. A link or anything else than a file in van's place is refused.
    bool Vervang(const QString& van, const QString& naar) const;
    // True when anything (a file, a folder, a link) has the name naam here.
    bool Bestaat(const QString& naam) const;
    // Moves van in this folder to naar in the folder doel (same file system),
    // replacing a file there. False when it cannot.
    bool Verplaats(const QString& van, const GehoudenMap& doel, const QString& naar) const;
    // Makes the entries of the folder durable; false when the sync failed.
    bool Sync() const;
    // The names of the regular files directly in the folder.
    QStringList Bestanden() const;
    // The names of all entries (files, folders, links) directly in the folder.
    QStringList Namen() const;
    // True while the path still names the held folder, with no link in its place.
    bool OpZijnPlaats() const;

    // Tests: called with the folder's path after it was taken and before each
    // file in it is opened or removed, so that a test can swap the folder.
    static void ZetWisselHaak(std::function<void(const QString& pad)> haak);

private:
    GehoudenMap(int fd, QString pad) : m_fd(fd), m_pad(std::move(pad)) {}
    void VoorStap() const;

    int m_fd = -1;
    QString m_pad;
    bool m_volgt = false; // taken through a link the user chose
};
