#pragma once
// The online worker: one short-lived thread per exchange with the broker or the
// matching service. It first waits as the service's rate limiting asks, then
// posts the request, turns the outcome into a server state, reads the rate-limit
// headers and the reply, and hands a reply record to its completion, which runs
// on the main thread while the worker still exists. Log and monitor lines go to
// the main thread by synchronised calls and are masked (OnlineRedactie) first.
//
// The rate-limit state and the token belong to the controller and outlive every
// worker: the worker holds them jointly (QuarnGedeeld), so a worker cut off when
// the tree closes never touches freed state.
//
// Server states: 0 answered, 1 wait, 2 offline, 4 bad token, 5 bad request,
// 6 unknown error (3, switched off, is never set here).

#include "online/MyHeritageAccessToken.h"
#include "online/QuarnAntwoord.h"
#include "platform/HttpClient.h"
#include "platform/StwThread.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// What the controller keeps across requests and shares with its workers.
class QuarnGedeeld
{
public:
    MyHeritageRateLimiting rateLimiting;

    MyHeritageAccessToken Token() const;
    void ZetToken(const MyHeritageAccessToken& token);
    // Raises the token's attempts by one and answers the new count.
    std::int32_t VerhoogPogingen();

private:
    mutable std::mutex m_mutex;
    MyHeritageAccessToken m_token;
};

// The connection monitor's lines (the online tab installs it; none: no window).
// Called on the main thread.
using QuarnMonitorSink = std::function<void(const QDateTime& tijd, const QString& regel)>;
QuarnMonitorSink ZetQuarnMonitorSink(QuarnMonitorSink sink);
// Hands a line of the main thread to the monitor, stamped now (nothing without
// one); without metTijd the line stands unstamped (the sink gets no time).
void QuarnMonitorRegel(const QString& regel, bool metTijd = true);

// Waits up to ms milliseconds; answers false when the stop flag ended it early.
// Tests install one that records the waits in place of sleeping.
using QuarnWachter = std::function<bool(std::int64_t ms)>;

class Quarn : public StwThread
{
public:
    enum ServerState : std::int32_t
    {
        Online = 0,
        Wacht = 1,
        Offline = 2,
        SlechteToken = 4,
        SlechtVerzoek = 5,
        OnbekendeFout = 6,
    };

    // The longest wait of either step of the rate-limit wait, in seconds.
    static constexpr std::int64_t kMaxWachtSeconden = 3600;

    // How the worker talks and logs; UitInstellingen reads the program's.
    struct Opties
    {
        bool callPublic = true; // CallMyHeritageFromStirwen
        QString partnerId;
        bool testMode = false; // the test-mode log lines
        bool monitor = false;  // the monitor lines
        int connectTimeoutMs = HttpRequest::kConnectTimeoutMs;
        int exchangeTimeoutMs = HttpRequest::kExchangeTimeoutMs;
        QByteArray trustedCaPem;  // tests only
        QuarnAntwoord::Klok klok; // now, for the dates of a reply
        QuarnWachter wachter;     // none: the tick counter

        // The settings and switches of the running program; main thread.
        static Opties UitInstellingen();
    };

    // The worker is created suspended and frees itself when it ends, unless its
    // owner switches that off. body may end with the NUL of the broker message;
    // the NUL is not sent.
    Quarn(QString url, QByteArray body, std::int32_t requestKind, std::shared_ptr<QuarnGedeeld> gedeeld,
          Opties opties);
    ~Quarn() override;

    // Run on the main thread after the exchange, while the worker waits; not run
    // after Cancel. Set before Start.
    std::function<void(Quarn& worker)> Voltooiing;

    // Ends a rate-limit wait and a running exchange at once; the completion does
    // not run. Callable from any thread.
    void Cancel();
    bool StopRequested() const { return m_stop.load(); }

    // For the completion: the outcome and the reply record (taken over).
    std::int32_t ServerState() const { return m_serverState.load(); }
    std::optional<MyHeritageMatchComplete> NeemAntwoord();
    std::int32_t RequestKind() const { return m_requestKind; }
    const std::shared_ptr<QuarnGedeeld>& Gedeeld() const { return m_gedeeld; }

    // The two waits before a request (milliseconds): the Retry-After wait and the
    // pacing wait; each clamped to kMaxWachtSeconden.
    static std::pair<std::int64_t, std::int64_t> RateLimitWachttijden(const MyHeritageRateLimiting& limiet);
    // The wait before a token request after failed ones (milliseconds): none
    // before the first, then 5 s doubling per failed attempt up to 5 minutes, so
    // a refusing broker is not asked again at once.
    static std::int64_t TokenTerugvalMs(std::int32_t pogingen);
    // A header value of decimal digits only, as a count (saturated far above any
    // clamp); none for anything else.
    static std::optional<std::int64_t> HeaderNumber(QByteArrayView waarde);

protected:
    void Execute() override;

private:
    void Run();
    bool WachtOpRateLimit();
    bool Pauzeer(std::int64_t ms);
    void Exchange();
    void Verwerk(const HttpResult& uit);
    void Foutstatus(const HttpResult& uit);
    void Mislukt(const QString& melding);
    void RateLimitHeaders(const HttpResult& uit);
    void RetryAfter(const HttpResult& uit);
    void ServiceUnavailable(const HttpResult& uit);
    MyHeritageMatchComplete ServerError() const;
    void Log(const QString& regel, bool altijd = false);
    void Monitor(const QString& regel);
    QString Masker(const QString& regel) const;
    QString Richting(const char* quarn, const char* myHeritage) const;

    const QString m_url;
    const QByteArray m_body;
    const std::int32_t m_requestKind;
    const std::shared_ptr<QuarnGedeeld> m_gedeeld;
    const Opties m_opties;

    HttpClient m_client;
    std::atomic<bool> m_stop{false};
    std::mutex m_wachtMutex;
    std::condition_variable m_wachtCv;

    std::atomic<std::int32_t> m_serverState{Online};
    std::optional<MyHeritageMatchComplete> m_antwoord;
};
