#pragma once
// The blood relatives of a reference person within a degree: the ancestors up
// to the degree and the descendants of each ancestor of generation g down to
// (degree - g) generations below it, each with its kin pairs to the reference
// person. A worker fills the list; every read of the tree and every write of
// the list runs on the main thread in synchronised calls, each a bounded piece
// of the walk, so no call holds the main thread for a whole subtree.

#include "kinship/AncestorList.h"
#include "person/PersoonRec.h"
#include "platform/StwThread.h"
#include "tree/BoomLezers.h"

#include <QElapsedTimer>

#include <chrono>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Stamboom;

class objVerwantenLijst
{
public:
    explicit objVerwantenLijst(const Stamboom* tree = nullptr) : m_tree(tree) {}
    void ZetStamboom(const Stamboom* tree) { m_tree = tree; }
    const Stamboom* Tree() const { return m_tree; }

    int Count() const { return static_cast<int>(m_volgorde.size()); }
    // The i-th person; an empty record past the end.
    const PERSOON_REC& Persoon(int i) const;
    // The person's record, or an empty one (number 0).
    const PERSOON_REC& Zoek(std::uint32_t nummer) const;
    PERSOON_REC* Vind(std::uint32_t nummer);
    // Appends a copy when the number is not there yet.
    void Toevoegen(const PERSOON_REC& persoon);
    void Wissen();
    // Orders the list with CompareVerwantschap, from keys read once per person.
    // gestopt, when given, is asked between steps; when it answers true the sort
    // is given up and the order stays as it was. True when the list is ordered.
    bool Sorteer(const std::function<bool()>& gestopt = {});
    // Takes every person for which weg answers true out of the list.
    void Verwijder(const std::function<bool(const PERSOON_REC&)>& weg);
    const std::vector<std::uint32_t>& Volgorde() const { return m_volgorde; }

private:
    const Stamboom* m_tree;
    std::vector<std::uint32_t> m_volgorde;
    std::map<std::uint32_t, PERSOON_REC> m_personen;
    PERSOON_REC m_leeg;
};

// First kin pair, second kin pair, first known date, birth time (signed), and
// the person number last, so the order is total.
struct CompareVerwantschap
{
    const objVerwantenLijst& lijst;
    bool operator()(std::uint32_t a, std::uint32_t b) const;
};

class Reference : public StwThread
{
public:
    using Voortgang = std::function<void(int totaal, int gedaan)>;
    Reference(const Stamboom& tree, const PERSOON_REC& referentie, objVerwantenLijst& lijst, int graad,
              Voortgang voortgang);

    // The longest synchronised call of the run and all of them together, in
    // microseconds (benchmarks).
    std::int64_t LangsteAanroep() const { return m_langste; }
    std::int64_t TotaleAanroepen() const { return m_totaal; }

    // A stop test of the owner, asked on the main thread at the worker's
    // synchronised calls (at most every 10 ms); when it answers true the
    // worker is asked to terminate. Set and read on the main thread only.
    void ZetStopVraag(std::function<bool()> vraag) { m_stopVraag = std::move(vraag); }

protected:
    void Execute() override;

private:
    struct Stap
    {
        std::uint32_t persoon;
        int rest;
        std::uint64_t pad; // the common ancestor's number seen from the person
        std::uint32_t zekerheid;
        std::size_t volgende = 0;            // the next child entry to handle
        std::vector<RELATIE_IDX> kinderen{}; // read when the step is first handled
    };
    // Handles up to a bounded number of children on the stack; true when the
    // descent is done.
    bool Daal(std::vector<Stap>& stapel, std::uint64_t c);

protected:
    // On the main thread: asks the owner's stop test (at most every 10 ms) and
    // answers whether the worker is to end.
    bool VraagStop();
    // Runs the call on the main thread, measured; not when the worker is to end.
    void Gemeten(const std::function<void()>& call);

private:
    const Stamboom& m_tree;
    PERSOON_REC m_referentie;
    objVerwantenLijst& m_lijst;
    std::unique_ptr<kinship::AncestorList> m_voorouders;
    int m_teller = 0;
    int m_graad;
    Voortgang m_voortgang;
    std::int64_t m_langste = 0;
    std::int64_t m_totaal = 0;
    std::function<bool()> m_stopVraag;
    std::chrono::steady_clock::time_point m_gevraagd{};
};

class ThreadVerwanten
{
public:
    ThreadVerwanten() = default;
    ThreadVerwanten(const ThreadVerwanten&) = delete;
    ThreadVerwanten& operator=(const ThreadVerwanten&) = delete;
    ~ThreadVerwanten();

    // Starts a worker for the reference person; nothing when one runs (test
    // mode logs it). The end callback runs on the main thread.
    void Start(const Stamboom& tree, const PERSOON_REC& referentie, objVerwantenLijst& lijst, int graad,
               Reference::Voortgang voortgang = {}, std::function<void()> eind = {});
    // true: the end callback's acknowledgement; false: aborts a running worker
    // (the list keeps what was added), waits for it and deletes it. A worker
    // that ended by itself has freed itself and left the controller idle, with
    // or without the acknowledgement.
    void Stop(bool normalEnd);
    // Runs the worker to its end (its synchronised calls are served meanwhile)
    // and deletes it.
    void WaitAndStop();
    // The same, with the caller's stop test asked on the main thread while the
    // worker runs (see Reference::ZetStopVraag); false when the test stopped it
    // (the list keeps what was added).
    bool WaitAndStop(std::function<bool()> gestopt);
    bool Gestopt() const { return m_gestopt; }
    // The longest synchronised call of the last run that WaitAndStop ended.
    std::int64_t LangsteAanroep() const { return m_langste; }

private:
    bool m_gestopt = true;
    // Set only while the controller owns the worker: from the start until an
    // abort, WaitAndStop or the worker's end notification.
    Reference* m_thread = nullptr;
    std::uint32_t m_threadId = 0;
    QElapsedTimer m_start;
    std::int64_t m_langste = 0;
    // The running worker among the tree's readers: the tree's mode switch and
    // its close abort it.
    BoomLezers::Inschrijving m_lezer;
};
