#pragma once
// The members of a group in name order, collected and sorted on a worker thread
// so that the window stays responsive for large groups.
//
// The list holds person numbers: a million members are a few megabytes, where
// copies of their records would be hundreds. The order is that of the records
// as GeefPersoon gives them on the worker's thread, which has no entry of its
// own in the privacy table and so reads with the filter on; an owner that
// shows a row reads its record with the filter on as well
// (nsStirwen::PrivacyScope(true)), so it shows what the order was made from.
// A member whose person is gone stands for an empty record.
//
// The worker fills and sorts a list of its own; the owner never shares it. When
// the worker ends by itself the list is handed to the owner's end handler on the
// main thread; a stopped worker hands nothing over and the owner's list stays as
// it was.

#include "platform/StwThread.h"
#include "tree/BoomLezers.h"

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <vector>

class Stamboom;

class PersonenInGroep : public StwThread
{
public:
    // groep 0: only sort the list given.
    PersonenInGroep(std::uint32_t groep, std::vector<std::uint32_t> lijst, Stamboom& boom);
    // The result; read only after the worker has ended.
    std::vector<std::uint32_t>& Lijst() { return m_lijst; }

    // For tests: a call made on the worker's thread at each of its stop tests,
    // so that a test can hold a worker in the middle of its work. None by default.
    static void ZetStoptestHaak(std::function<void(PersonenInGroep&)> haak);
    // The stop test of the work: whether termination was asked.
    bool MoetStoppen();

protected:
    void Execute() override;

private:
    std::uint32_t m_groep;
    std::vector<std::uint32_t> m_lijst;
    Stamboom& m_boom;
};

class ThreadPersonenInGroep
{
public:
    // Runs on the main thread with the worker's sorted person numbers when it
    // ended by itself; the controller is idle again by then.
    using EindHandler = std::function<void(std::vector<std::uint32_t>&& lijst)>;

    ThreadPersonenInGroep() = default;
    ThreadPersonenInGroep(const ThreadPersonenInGroep&) = delete;
    ThreadPersonenInGroep& operator=(const ThreadPersonenInGroep&) = delete;
    ~ThreadPersonenInGroep();

    // Collects the members of the group and sorts them. A start while a worker
    // runs is dropped (test mode logs it).
    void StartForPersoon(std::uint32_t groep, Stamboom& boom, EindHandler eind);
    // Sorts the person numbers the caller filled.
    void StartForGroep(std::vector<std::uint32_t> lijst, Stamboom& boom, EindHandler eind);
    // true: the acknowledgement of an end by itself; false: stops a running
    // worker without its end handler, waits for it and deletes it. A running
    // worker is entered among the tree's readers (BoomLezers): it is also
    // stopped so before its tree switches the mode of its files and before the
    // tree goes.
    void Stop(bool eindNotificatie);
    bool IsIdle() const { return m_idle; }

private:
    void Start(std::uint32_t groep, std::vector<std::uint32_t> lijst, Stamboom& boom, EindHandler eind);

    bool m_idle = true;
    PersonenInGroep* m_worker = nullptr;
    QElapsedTimer m_start;
    BoomLezers::Inschrijving m_lezer;
};
