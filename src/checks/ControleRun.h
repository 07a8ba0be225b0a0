#pragma once
// A run of the data checks over the whole tree, as the check wizard starts it:
// the check image, the person pass (every person of the tree, also those a
// filter hides, in the person order of the tree's sort table, or by surname,
// first names, first date and birth place when duplicates are looked for),
// the duplicate test of neighbours and the three tree-wide database passes.
//
// The run only reads. It orders a vector of its own, never the shared person
// list or its sort table, so a stop or a failure leaves both as they were. Its
// findings wait in the run until the window thread ends it (Afronden): then
// the log gets the lines and the rows are handed on. The age rule's markings
// come back as proposals that the window thread writes only once the user has
// confirmed them (MarkeerVoorstellen).
//
// ControleDraad runs it on a worker: progress and the stop request are atomics
// that the window reads and sets.

#include "checks/ControleRegel.h"
#include "checks/afControle.h"
#include "platform/StwThread.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class Stamboom;
class ControleBeeld;

struct ControleVoortgang
{
    std::atomic<std::uint64_t> positie{0};
    std::atomic<std::uint64_t> maximum{0};
    std::atomic<bool> afbreken{false};
};

enum class ControleAfloop
{
    Bezig,
    Klaar,
    Onderbroken,
    Mislukt
};

// Milliseconds per phase of a run.
struct ControleFaseTijden
{
    double beeld = 0;
    double volgorde = 0;
    double personen = 0;
    double ouderCodes = 0;
    double relatieCodes = 0;
    double nummers = 0;
};

// A row whose age finding waits for the marking: the row's place and what its
// text is made of.
struct ControleVoorstelRij
{
    std::size_t Rij = 0;
    ControleUitkomst Uitkomst;
};

class ControleRun
{
public:
    // The phases a test may stop or fail after (FaseHaak); the image's own six
    // phases come first (1 to 6).
    enum Fase
    {
        NaVolgorde = 10,
        NaPersoon = 11, // after each person of the person pass
        NaOuderCode = 12,
        NaRelatieCode = 13,
        NaNummer = 14
    };

    ControleRun(Stamboom& boom, const ControleOpties& opties, bool testModus);
    ~ControleRun();
    ControleRun(const ControleRun&) = delete;
    ControleRun& operator=(const ControleRun&) = delete;

    // Runs the checks; on any thread while the tree is not changed. Klaar,
    // Onderbroken (the stop request, tested at least every 1,000 items in every
    // pass) or Mislukt (a file could not be read; Fout() says why). Exceptions
    // pass through (the worker catches them).
    ControleAfloop Voer(ControleVoortgang& voortgang);

    const std::vector<ControleMelding>& Meldingen() const { return m_meldingen; }
    const std::vector<ControleVoorstelRij>& Voorstellen() const { return m_voorstellen; }
    const QString& Fout() const { return m_fout; }
    const ControleFaseTijden& Tijden() const { return m_tijden; }
    // The persons in the order of the person pass (after Voer).
    const std::vector<std::uint32_t>& Volgorde() const { return m_volgorde; }

    // Called after each phase (and each person) with its number; a test stops or
    // fails the run through it.
    std::function<void(int fase)> FaseHaak;

    // Marks the proposed persons deceased, one write each (window thread only),
    // and completes their rows' texts: "(automatisch gemarkeerd als overleden)"
    // for a write that succeeded, "(niet gemarkeerd als overleden)" otherwise.
    // Answers how many were marked.
    std::size_t MarkeerVoorstellen(Stamboom& boom);
    // The persons the age rule proposes to mark.
    std::size_t AantalVoorstellen() const { return m_voorstellen.size(); }

    // Ends the run on the window thread: writes its log lines (the findings'
    // lines and the end line of the outcome) and answers the rows to hand on;
    // none after a stop or a failure.
    std::vector<CONTROLE_REGEL> Afronden(ControleAfloop afloop);

    // The inconsistency of a person's parent relation codes of a sub-kind: 0
    // none, 1 the two codes differ, 2 the common code is no partner relation of
    // the two parents, 3 more than two parents.
    static int ControleerOuderRelatiecodes(const ControleBron& bron, std::uint32_t persoon, std::int32_t subsoort);
    // The translated message of a kind; empty for 0.
    static QString RelatiecodeTekst(int soort);

private:
    bool Stop(ControleVoortgang& v) const { return v.afbreken.load(std::memory_order_relaxed); }
    void Haak(int fase) const
    {
        if (FaseHaak) FaseHaak(fase);
    }
    bool MaakVolgorde(ControleVoortgang& v, const ControleBeeld& beeld);
    bool PersoonPas(ControleVoortgang& v, const ControleBeeld& beeld);
    bool OuderCodes(ControleVoortgang& v, const ControleBeeld& beeld);
    bool RelatieCodes(ControleVoortgang& v, const ControleBeeld& beeld);
    void Nummers(ControleVoortgang& v, const ControleBeeld& beeld);

    Stamboom& m_boom;
    ControleOpties m_opties;
    bool m_testModus;
    std::vector<std::uint32_t> m_volgorde;
    std::vector<ControleMelding> m_meldingen;
    std::vector<ControleVoorstelRij> m_voorstellen;
    QString m_fout;
    ControleFaseTijden m_tijden;
    QString m_tekstOuders[4];
};

// The run on a worker. The window starts it, reads Voortgang() by timer, stops
// it through Voortgang().afbreken and takes the outcome after its end.
class ControleDraad final : public StwThread
{
public:
    ControleDraad(Stamboom& boom, const ControleOpties& opties, bool testModus);
    ~ControleDraad() override;

    ControleRun& Run() { return m_run; }
    ControleVoortgang& Voortgang() { return m_voortgang; }
    // The outcome once ended; Mislukt with the message in Fout() when the run
    // threw.
    ControleAfloop Afloop() const { return m_afloop.load(); }
    QString Fout() const;

protected:
    void Execute() override;

private:
    ControleRun m_run;
    ControleVoortgang m_voortgang;
    std::atomic<ControleAfloop> m_afloop{ControleAfloop::Bezig};
    QString m_fout; // written by the worker before its end
};
