#pragma once
// The controller through which the person window runs the online worker: one
// worker at a time with the parameters of one request. A worker that finished
// its work ends by itself (its completion calls Stop with endedByItself); Stop
// without it cancels the exchange and waits, so switching matching off never
// freezes the window on a silent server; Abort cuts a worker off when the tree
// closes and marks the controller closing, after which a worker's end is
// ignored until the next tree clears the mark.
//
// The rate-limit state and the access token (the person window's token
// holder) are one block, QuarnGedeeld, owned by the controller and held
// jointly by each worker, so a cut-off worker never points at freed state.
// The controller owns every worker until it has ended (a worker never frees
// itself): one that ended by itself or was cut off is kept aside and deleted
// at the next start once finished; WachtOpWerkers (the end of the program)
// and the destructor cancel and wait for all of them before the windows and
// the tree go.
//
// Main thread only.

#include "online/Quarn.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The parameters of one request.
struct ThreadQuarnData
{
    // Token requests only: the request id and the JSON of the queued person,
    // which the token's completion goes on with; empty otherwise.
    QByteArray RequestId;
    QByteArray Json;
    // -1 not set, 4 read a match list, 5 ask for an access token.
    std::int32_t RequestKind = -1;
    // The queue entry whose request runs, for the completions: its serial and
    // the request id that was sent (a reply for another one is not merged).
    std::uint64_t EntrySerial = 0;
    QByteArray EntryRequestId;
};

class ThreadQuarn
{
public:
    using Voltooiing = std::function<void(Quarn& worker)>;
    // The worker's options at each start; none: the running program's settings.
    using OptiesMaker = std::function<Quarn::Opties()>;

    explicit ThreadQuarn(OptiesMaker opties = {});
    // Cancels a running worker and waits for it and for every cut-off one.
    ~ThreadQuarn();
    ThreadQuarn(const ThreadQuarn&) = delete;
    ThreadQuarn& operator=(const ThreadQuarn&) = delete;

    // Starts a worker on the endpoint with the request buffer (which may end in
    // the broker message's NUL) when none runs; the completion runs on the main
    // thread when the worker has done its work, unless the controller is
    // closing by then. Refused (false, the buffer released) while a worker runs.
    bool Start(const QString& endpoint, QByteArray buffer, const ThreadQuarnData& data, Voltooiing voltooiing);
    // endedByItself: from the completion; the worker ends and frees itself.
    // Otherwise a running worker is cancelled and waited for (not while
    // closing: then it is only forgotten).
    void Stop(bool endedByItself);
    // At tree close: marks the controller closing and cuts the worker off
    // (cancelled, not waited for). Nothing when stopped or closing already.
    void Abort();
    // Cancels and waits for every worker, running or set aside; the end of
    // the program.
    void WachtOpWerkers();

    bool IsStopped() const { return m_stopped; }
    bool IsClosing() const { return m_closing; }
    void SetClosing(bool closing) { m_closing = closing; }

    // The parameters of the last start; a completion may take the texts out.
    ThreadQuarnData& Data() { return m_data; }
    // The rate-limit state and the token holder.
    const std::shared_ptr<QuarnGedeeld>& Gedeeld() const { return m_gedeeld; }
    // The worker that runs, or none.
    Quarn* Worker() const { return m_worker.get(); }
    // Workers that ended by themselves or were cut off, not yet deleted.
    std::size_t AantalEindigend() const { return m_eindigend.size(); }

private:
    void TestLog(const QString& regel) const;
    // Deletes the workers set aside that have finished (all of them, after
    // cancelling, with alles).
    void RuimOp(bool alles);
    void ZetApart();

    bool m_stopped = true;
    std::unique_ptr<Quarn> m_worker;
    std::shared_ptr<QuarnGedeeld> m_gedeeld;
    std::chrono::steady_clock::time_point m_startTime{};
    ThreadQuarnData m_data;
    bool m_closing = false;

    OptiesMaker m_opties;
    std::vector<std::unique_ptr<Quarn>> m_eindigend;
};
