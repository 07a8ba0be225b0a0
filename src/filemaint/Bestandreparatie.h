#pragma once
// The check and repair of the open tree ("Bestandscontrole en -reparatie"):
// the worker Bestandreparatie runs ten steps over the member files and repairs
// what it finds: persons that occur twice and the person numbered 0, births,
// deaths, relation events, matches and value-adds of persons that do not
// exist, relation events that occur twice, material paths that no longer lead
// to their file (and GIF pictures not marked as pictures), material link
// orders with gaps, relation-index entries of missing persons and group links
// that occur twice. What it found goes to the tree's log.
//
// The run works on the tree in memory mode: every member file is loaded once
// and written once, by the closing flush that gives the tree its former mode
// back on every way out. Bulk steps read a file in blocks, decide, and change
// each index once: the index entries of every slot the run deletes go in the
// same run, so no index leads to a deleted slot afterwards.
//
// A person exists when the person list holds its number, unfiltered: the run
// never asks the privacy filter, so a person hidden from output is neither an
// orphan nor passed over. The existence set is taken from the person file
// once step 1 has loaded the list.
//
// All or nothing across a kill: the marker kReparatieMarkering
// (tree/OpschoonMarkering.h) is written into the working folder, synced,
// before the first change and removed only after the closing flush put every
// member file on disk (normal end or Stop). A failed run keeps it: the main
// window opens the saved tree again, and a kill before the marker went makes
// the next opening set the working folder aside.
//
// Progress is a set of atomic counters that the window reads with a timer (at
// most 30 updates a second); log lines are written in order from the worker
// (the log may be written from any thread); the failure message goes to the
// main thread once. The window registers nothing itself: the constructor makes
// the worker the store's one admitted thread with an unfiltered privacy entry.

#include "filemaint/Bestandherstel.h"
#include "platform/StwThread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class GehoudenMap;
class Stamboom;

class Bestandreparatie : public StwThread
{
public:
    // The overall bar: one per step.
    static constexpr std::int32_t kStappen = 10;

    // Created suspended, registered as the one thread the store admits while
    // the program is read-only, privacy unfiltered. The tree is not owned; the
    // material folder is read here, on the main thread.
    explicit Bestandreparatie(Stamboom& boom);
    ~Bestandreparatie() override;

    // The steps test it between records, the run between steps.
    void Stop() { m_stop = true; }
    bool Gestopt() const { return m_stop.load(); }
    // Bezig until Execute has returned.
    OnderhoudAfloop Afloop() const { return m_afloop.load(); }
    // The reason of a failed run (empty otherwise).
    QString Fout() const;

    using Voortgang = Bestandherstel::Voortgang;
    const Voortgang& Stand() const { return m_voortgang; }
    QString Opschrift() const;

    // For the tests: called on the worker thread before (gedaan false) and after
    // (gedaan true) each step, numbered 1 to 10; an exception it throws is one
    // of that step. Gives back the one it replaces.
    using StapHaak = std::function<void(int stap, bool gedaan)>;
    static StapHaak ZetStapHaak(StapHaak haak);

protected:
    void Execute() override;

private:
    void Log(const QString& tekst);
    void BeginStap(const QString& opschrift, std::int64_t maximum);
    void StapVerder(std::int32_t stappen = 1) { m_voortgang.stapPositie.fetch_add(stappen); }
    void ZetStapPositie(std::int64_t positie);

    void RepareerPersonen();
    void RepareerGeboorte();
    void RepareerRelaties();
    void RepareerOverlijden();
    void RepareerMateriaal();
    void RepareerMateriaalVolgorde();
    void RepareerKoppelingen();
    void RepareerMatches();
    void RepareerMatchValues();
    void RepareerGroepkoppelingen();

    // The walk of the material folder, begun on a thread of its own when the
    // run begins (it reads only the folder, never the tree): step 5 waits for
    // it instead of walking then. Ended and joined on every way out.
    struct MateriaalWandeling;
    void BeginMateriaalWandeling();

    // Whether the person list holds the number (the set taken after step 1).
    bool Bestaat(std::uint32_t persoon) const;
    void ZetBestaande(std::vector<std::uint32_t> nummers);

    void SchrijfMarkering(const GehoudenMap& map);
    void VerwijderMarkering(const GehoudenMap& map);
    // The tree back in its former mode, every member file written.
    void GeefStatusTerug();

    Stamboom& m_boom;
    const QString m_materiaalMap;
    std::atomic<bool> m_stop{false};
    std::atomic<OnderhoudAfloop> m_afloop{OnderhoudAfloop::Bezig};
    Voortgang m_voortgang;
    mutable std::mutex m_mutex;
    QString m_opschrift;
    QString m_fout;
    bool m_markering = false;
    bool m_vorigDirect = true;
    // The existing person numbers: a bit per number when they are dense enough,
    // else the numbers in order.
    std::vector<std::uint64_t> m_bits;
    std::vector<std::uint32_t> m_nummers;
    bool m_alsBits = false;
    std::unique_ptr<MateriaalWandeling> m_wandeling;
};
