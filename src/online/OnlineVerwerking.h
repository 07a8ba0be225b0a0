#pragma once
// Working through the online-search queue, one request at a time, for the
// person window: each idle pass may start the head entry's request on the
// online worker (through the window's controller), and the worker's completion
// merges the reply on the main thread, takes the entry out and refreshes the
// online tab.
//
// Direct way (CallMyHeritageFromStirwen on): a token from the broker when the
// token holder has no valid one, then the match list from the matching
// service. Broker way: one matching request to the broker.
//
// A completion belongs to the entry whose request ran (its number travels in
// the controller's parameter block), never to whatever is at the head by then.
// Every completion ends the worker in the controller and releases the reply,
// also when it does nothing else. While an export of the groups window runs
// (nsStirwen::ExportBezig) no request starts and an arriving completion puts
// its entry back to waiting. Read-only mode starts no request in either way.
//
// Main thread only. The idle guards are flag tests and the queue's size, so a
// pass with a running worker costs next to nothing.

#include "online/OnlineStoring.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class Quarn;
class Stamboom;
class ThreadQuarn;
struct QuarnEntry;

class OnlineVerwerking
{
public:
    // What the person window gives the processing.
    struct Venster
    {
        // The open tree (none: nothing happens).
        std::function<Stamboom*()> boom;
        // The online tab shows this person's state anew.
        std::function<void(std::uint32_t persoon)> ververs;
        // The person the window shows (0: none).
        std::function<std::uint32_t()> huidig;
        // Shows the current person again through the window's navigation.
        std::function<void()> toonOpnieuw;
        // The test switch's mark on the online tab (a broker-way request runs).
        std::function<void()> testMarkering;
    };

    OnlineVerwerking(ThreadQuarn& controller, Venster venster);
    OnlineVerwerking(const OnlineVerwerking&) = delete;
    OnlineVerwerking& operator=(const OnlineVerwerking&) = delete;

    // The idle step: the direct or the broker way as the settings say.
    void Stap();

    // One idle step of the direct way and of the broker way.
    void ProcessNextMatchRequest();
    void SendMatchingRequest();
    // Start the worker for a token request and for reading a match list; false
    // when nothing was started.
    bool RequestAccessToken(std::int32_t persoon, const QByteArray& requestId, const QByteArray& json);
    bool ReadMatchingRequest(const QByteArray& requestId, const QByteArray& json);

    // The completions, run on the main thread with the finished worker.
    void OnTokenReceived(Quarn& worker);
    void OnMatchesReceived(Quarn& worker);
    void OnRequestSent(Quarn& worker);

    // How many token requests in a row may go without a valid token.
    static constexpr std::int32_t kMaxTokenPogingen = 6;

private:
    enum class Soort
    {
        Token,
        Lijst,
        Broker
    };
    // The guards shared by both ways; the queue when a request may start.
    class Zoekwachtrij* MagStarten(Stamboom*& boom) const;
    // Drops head entries whose person is gone; false when the queue ran empty.
    bool VerwijderdeKoppenWeg(Stamboom& boom, class Zoekwachtrij& rij) const;
    // The tree, its queue, the head of the queue and its document when a
    // request may start from it; an entry whose document can no longer be read
    // is dropped. None when nothing starts.
    struct StartKop;
    std::optional<StartKop> KopKlaar() const;
    void Voltooi(Quarn& worker, Soort soort);
    void StartFout(const QString& waarom, bool offline);
    // The token attempts ran out: one log line, offline for the rest of the run.
    void Uitgeput();
    // The worker stopped the matching (offline): the cause for the tab.
    void Gestopt(OnlineStoring::Oorzaak oorzaak);

    ThreadQuarn& m_controller;
    Venster m_venster;
    // The entry whose request is being started, for the parameter block.
    std::uint64_t m_volgnummer = 0;
    QByteArray m_verzoekId;
    // Match lists refused as unauthorised since the last one that was read: a
    // new token does not reset these, so refusals of the match list still
    // reach the attempt limit.
    std::int32_t m_lijstWeigeringen = 0;
};
