#pragma once
// The clean-up of the open tree ("Bestand opschonen"): the worker Bestandherstel
// packs the record data files whose share of deleted slots reached the pack
// factor, rebuilds every index and list that holds record numbers of a packed
// file, sweeps facts and material items without links, and leaves the link
// files and the text stores to the steps installed for them (ZetKoppelingenStap,
// ZetTekstenStap).
//
// Progress is a set of atomic counters that the window reads with a timer; log
// lines go to the main thread in order (StwThread::Queue) and the worker does
// not wait for them. The window that owns the worker registers it as the store's
// one admitted thread, sets its privacy entry (unfiltered) and starts it.
//
// All or nothing: before its first change the worker writes a marker into the
// working folder (kOpschoonMarkering, tree/OpschoonMarkering.h; synced); it goes once the run ended
// normally or by Stop, with every member file on disk. A working folder found
// with the marker at opening is set aside and the saved tree unpacked anew
// (Stamboom::OneFileContinue), so a run killed half-way never leaves a tree in
// which a packed data file meets an index of before.

#include "platform/StwThread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class GehoudenMap;
class Stamboom;

// How a clean-up ended.
enum class OnderhoudAfloop : int
{
    Bezig,
    Gelukt,
    Gestopt,
    Mislukt,
};

class Bestandherstel : public StwThread
{
public:
    // Created suspended and registered as the one thread the store admits while
    // the program is read-only; the tree stays open and is not owned.
    explicit Bestandherstel(Stamboom& boom);
    ~Bestandherstel() override;

    // Asks the worker to stop; it looks between steps and inside the sweeps.
    void Stop() { m_stop = true; }
    bool Gestopt() const { return m_stop.load(); }
    // Bezig until Execute has returned.
    OnderhoudAfloop Afloop() const { return m_afloop.load(); }
    // The reason of a failed run (empty otherwise).
    QString Fout() const;

    // The pack decision: true when the file is to be packed (deleted not 0,
    // total not 0, deleted * 100 >= factor * total, in 64 bits).
    static bool NeedsPack(std::uint32_t verwijderd, std::uint32_t totaal, std::uint32_t factor);

    // ---- progress, read by the window's timer
    struct Voortgang
    {
        std::atomic<std::int32_t> stapMaximum{0};
        std::atomic<std::int32_t> stapPositie{0};
        std::atomic<std::int32_t> totaalMaximum{42};
        std::atomic<std::int32_t> totaalPositie{0};
        std::atomic<bool> stopMag{true};
        // Moves with every change of the caption.
        std::atomic<std::uint32_t> opschriftTeller{0};

        // A new step of that many units (held to 0..INT32_MAX), its bar empty;
        // the caller has set the step's caption.
        void BeginStap(std::int64_t maximum)
        {
            stapMaximum = static_cast<std::int32_t>(maximum < 0 ? 0 : (maximum > 0x7FFFFFFF ? 0x7FFFFFFF : maximum));
            stapPositie = 0;
            opschriftTeller.fetch_add(1);
        }
        // The end of a run that was not stopped: both bars full, the caption
        // (cleared by the caller) told.
        void Vol()
        {
            stapMaximum = 100;
            stapPositie = 100;
            totaalMaximum = 100;
            totaalPositie = 100;
            opschriftTeller.fetch_add(1);
        }
    };
    const Voortgang& Stand() const { return m_voortgang; }
    QString Opschrift() const;

    // ---- what the steps of the link files and the text stores use
    Stamboom& Boom() { return m_boom; }
    std::uint32_t PackFactor() const { return m_packFactor; }
    // One log line, in order, written on the main thread.
    void Log(const QString& tekst);
    // Many log lines in their order, handed to the main thread as one call
    // (between the lines of Log before and after it).
    void Log(std::vector<QString> regels);
    // A new step: caption (translated here) and maximum, position 0.
    void BeginStap(const QString& opschrift, std::int64_t maximum);
    void StapVerder(std::int32_t stappen = 1) { m_voortgang.stapPositie.fetch_add(stappen); }
    void TotaalVerder(std::int32_t stappen) { m_voortgang.totaalPositie.fetch_add(stappen); }
    // The Stop button off (false) around work that must not be interrupted.
    void StopMag(bool aan) { m_voortgang.stopMag = aan; }

    // Step 7 (the four link files; adds 3 to the overall position itself) and
    // step 12 (the 26 text stores; adds one per store itself). Until a step is
    // installed the run logs "<caption>: niet beschikbaar" and goes on.
    using ExtraStap = std::function<void(Bestandherstel& werker)>;
    static void ZetKoppelingenStap(ExtraStap stap);
    static void ZetTekstenStap(ExtraStap stap);

protected:
    void Execute() override;

private:
    bool PackPersonen();
    bool PackGeboorte();
    bool PackOverlijden();
    bool PackHuwelijk();
    bool PackGroepen();
    bool PackCondities();
    void ControleerKoppelingen();
    bool PackFeiten();
    bool PackMateriaal();
    bool PackMatches();
    bool PackValueAdd();
    void PackTeksten();

    void SchrijfMarkering(const GehoudenMap& map);
    void VerwijderMarkering(const GehoudenMap& map);

    Stamboom& m_boom;
    std::atomic<bool> m_stop{false};
    std::atomic<OnderhoudAfloop> m_afloop{OnderhoudAfloop::Bezig};
    Voortgang m_voortgang;
    std::uint32_t m_packFactor;
    mutable std::mutex m_mutex;
    QString m_opschrift;
    QString m_fout;
    bool m_markering = false;
};
