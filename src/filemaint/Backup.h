#pragma once
// The backup archive of a tree (".qix"): one ZIP file (platform/ZipArchief.h)
// holding, in this order, the media files that the tree's material records
// name (only when asked for), the tree's container as last saved (base name +
// ".stwf") and its log (base name + ".log"). A media entry is named by the
// record's stored path text exactly as stored (relative to the material
// folder, '\' between folders), one entry per material slot whose file
// exists, in slot order. The working folder is never taken, so changes not
// saved into the container are not in the archive.
//
// Veiligheidskopie writes the archive on a worker thread. The archive is
// written beside its target and put in place only when whole: a stopped or
// failed backup leaves an older archive at that path as it was.
//
// PruneBackups deletes the oldest archives of one tree in a folder.

#include "platform/StwThread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class Stamboom;
class ZipSchrijver;

// What the backup worker tells the window that shows its progress; every call
// comes on the main thread.
class BackupVoortgang
{
public:
    virtual ~BackupVoortgang() = default;
    // The step maximum (material slots + 2, or 2) and the steps done so far.
    virtual void Voortgang(std::uint32_t maximum, std::int32_t positie) = 0;
    // A message for the user (the lack of room for the media).
    virtual void Informatie(const QString& tekst) = 0;
};

// How a backup ended.
enum class BackupAfloop { Bezig, Gelukt, Gestopt, Mislukt };

class Veiligheidskopie : public StwThread
{
public:
    // Created suspended. The tree stays open and is not owned; the window is
    // not owned and may be none (no progress shown, the message goes to the
    // tree's information service). sluiten: the tree is being closed, which
    // leaves the media out. Reads the settings (Files, the material folder)
    // here, on the main thread.
    Veiligheidskopie(Stamboom& boom, const QString& archief, BackupVoortgang* venster, bool sluiten);
    ~Veiligheidskopie() override;

    // Files on, a material folder set and the tree not being closed.
    bool MetMateriaal() const { return m_metMateriaal; }
    std::uint32_t StapMaximum() const { return m_stapMaximum; }
    std::int32_t Stappen() const { return m_stappen.load(); }
    const QString& Archief() const { return m_archief; }

    // Asks the worker to stop; it notices between files.
    void Stop() { m_stop = true; }
    bool Gestopt() const { return m_stop.load(); }
    // Bezig until the worker has ended; then Gelukt when the archive was put in
    // place, Gestopt after Stop, Mislukt after a failure (FatalException).
    BackupAfloop Afloop() const;

    // The free bytes on the archive's drive; DiskFreeBytes unless replaced
    // (before Start).
    using VrijeRuimteBron = std::function<qint64(const QString& pad)>;
    void ZetVrijeRuimteBron(VrijeRuimteBron bron) { m_vrijeRuimte = std::move(bron); }

    // Called on the worker before each file of the tree it adds (before Start);
    // none unless set. Lets a test hold a backup while it runs.
    using StapHaak = std::function<void()>;
    void ZetStapHaak(StapHaak haak) { m_stapHaak = std::move(haak); }

    // Called on the worker when it starts, before it reads anything (tests make a
    // backup slow with it); none by default. Answers the previous one.
    using BeginHaak = std::function<void()>;
    static BeginHaak ZetBeginHaak(BeginHaak haak);

protected:
    void Execute() override;

private:
    // The media pass with its free-space rule.
    void ControleerRuimte(ZipSchrijver& zip);
    void StuurVoortgang();

    Stamboom& m_boom;
    BackupVoortgang* m_venster;
    std::atomic<bool> m_stop{false};
    QString m_archief;
    QString m_map;          // the tree's folder, with its trailing '/'
    QString m_naam;         // the tree's base name
    QString m_materiaalMap; // with a trailing '/', empty without media
    bool m_metMateriaal = false;
    std::uint32_t m_stapMaximum = 2;
    std::atomic<std::int32_t> m_stappen{0};
    std::atomic<bool> m_gelukt{false};
    VrijeRuimteBron m_vrijeRuimte;
    StapHaak m_stapHaak;
};

// The message when the free space is too small for the media.
inline constexpr const char* kTeWeinigRuimte =
    "Er is te weinig ruimte om al het materiaal in de veiligheidskopie op te nemen";

// Deletes the oldest archives of the tree naam in map (last-write time, oldest
// first) so that at most houden remain. An archive of the tree is a file
// (not hidden, not a link, not a folder) named naam + "_" + anything + ".qix",
// case ignored, whose name cut before its last "_" is naam: "Oud_Familie_x.qix"
// is not Oud's. houden is compared as an unsigned 32-bit number, so -1 keeps
// every archive.
void PruneBackups(const QString& map, const QString& naam, int houden);
