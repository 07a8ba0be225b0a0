/*
 * Carries one request over HTTP on its own thread and turns what comes back into a server state
 * and, where there is one, a reply record. Execute runs Run, which waits out the rate limit, adds
 * a back-off for token requests and calls Exchange; a 2xx status goes on to Verwerk, any other to
 * Foutstatus, and a failure without a usable reply to Mislukt. The completion then runs through
 * Synchronize while the worker stands still, so it may read the outcome without a lock. Token and
 * rate-limit figures live in QuarnGedeeld and steer the waits of later workers.
 */
#include "online/Quarn.h"

#include "base/Log.h"
#include "base/nsStirwen.h"
#include "online/OnlineDiensten.h"
#include "online/OnlineRedactie.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// No lock guards the sink, so it must be read and replaced on the main thread; the worker's
// Monitor gets there through Synchronize.
QuarnMonitorSink& MonitorSink()
{
    static QuarnMonitorSink sink;
    return sink;
}

// What the worker does with an HTTP error status beyond setting its state.
enum class Foutafhandeling
{
    Geen,
    Token,
    WachtTijd,
    ServerFout,
    Onbeschikbaar
};

// One row ties an HTTP status to the state the completion sees and to the extra work in
// Foutstatus. Status 500 maps to Online because ServerError supplies a record for it.
struct Statusregel
{
    int status;
    std::int32_t state;
    Foutafhandeling afhandeling;
};

// The HTTP error statuses the services use; any other error status is state 6.
constexpr Statusregel kStatusTabel[] = {
    {400, Quarn::SlechtVerzoek, Foutafhandeling::Geen}, {401, Quarn::SlechteToken, Foutafhandeling::Token},
    {404, Quarn::Offline, Foutafhandeling::Geen},       {429, Quarn::Wacht, Foutafhandeling::WachtTijd},
    {500, Quarn::Online, Foutafhandeling::ServerFout},  {503, Quarn::Offline, Foutafhandeling::Onbeschikbaar},
};

// More refused tokens than this and the worker gives up.
constexpr std::int32_t kMaxPogingen = 5;

std::int32_t Begrensd(std::int64_t waarde, std::int64_t grens)
{
    return std::int32_t(std::clamp<std::int64_t>(waarde, 0, grens));
}

objDateTime Nu(const QuarnAntwoord::Klok& klok)
{
    return klok ? klok() : objDateTime();
}

} // namespace

MyHeritageAccessToken QuarnGedeeld::Token() const
{
    std::lock_guard lock(m_mutex);
    return m_token;
}

void QuarnGedeeld::ZetToken(const MyHeritageAccessToken& token)
{
    // The masker learns the token before it is stored, so no worker can take it from here and log
    // it while it is still unknown there.
    OnlineRedactie::BekendToken(token.token);
    std::lock_guard lock(m_mutex);
    m_token = token;
}

std::int32_t QuarnGedeeld::VerhoogPogingen()
{
    std::lock_guard lock(m_mutex);
    if (m_token.attempts < std::numeric_limits<std::int32_t>::max()) ++m_token.attempts;
    return m_token.attempts;
}

QuarnMonitorSink ZetQuarnMonitorSink(QuarnMonitorSink sink)
{
    return std::exchange(MonitorSink(), std::move(sink));
}

void QuarnMonitorRegel(const QString& regel, bool metTijd)
{
    if (const QuarnMonitorSink& sink = MonitorSink())
        sink(metTijd ? QDateTime::currentDateTime() : QDateTime(), regel);
}

Quarn::Opties Quarn::Opties::UitInstellingen()
{
    Opties o;
    o.callPublic = nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen;
    o.partnerId = Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId.trimmed();
    o.testMode = nsStirwen::TestMode.load();
    o.monitor = nsStirwen::MyHeritageMonitorOn.load();
    o.klok = [] { return objDateTime(); };
    return o;
}

// Drops at most one trailing NUL from the body. Without shared state the worker makes its own, so
// m_gedeeld is never null afterwards. Partner id and token are made known to the masker before a
// first line can be logged.
Quarn::Quarn(QString url, QByteArray body, std::int32_t requestKind, std::shared_ptr<QuarnGedeeld> gedeeld,
             Opties opties)
    : m_url(std::move(url)), m_body(body.endsWith('\0') ? body.chopped(1) : std::move(body)),
      m_requestKind(requestKind), m_gedeeld(gedeeld ? std::move(gedeeld) : std::make_shared<QuarnGedeeld>()),
      m_opties(std::move(opties))
{
    OnlineRedactie::BekendPartnerId(m_opties.partnerId);
    OnlineRedactie::BekendToken(m_gedeeld->Token().token);
    ZetFreeOnTerminate(true);
}

Quarn::~Quarn()
{
    // The thread must be gone before the members it uses.
    Cancel();
    if (!Suspended() && !Finished()) WaitFor();
}

void Quarn::Cancel()
{
    {
        // Setting the flag under the wait's mutex closes the gap between a waiter's test of m_stop
        // and its going to sleep; without the lock the notify could fall in that gap and a wait of
        // up to an hour would run its full length.
        std::lock_guard lock(m_wachtMutex);
        m_stop = true;
    }
    m_wachtCv.notify_all();
    m_client.Cancel();
    Terminate();
}

std::optional<MyHeritageMatchComplete> Quarn::NeemAntwoord()
{
    return std::exchange(m_antwoord, std::nullopt);
}

void Quarn::Execute()
{
    NameThreadForDebugging(QStringLiteral("Quarn"));
    Run();
    if (!m_stop) {
        // A cancel may come while this call waits for the main thread.
        Synchronize([this] {
            if (auto voltooiing = std::exchange(Voltooiing, nullptr); voltooiing && !m_stop)
                voltooiing(*this);
        });
    }
    // The end pause is no rate-limit wait: the tick counter of the worker, never a test's.
    std::unique_lock lock(m_wachtMutex);
    m_wachtCv.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop.load(); });
}

// The first wait is Retry-After; the second spreads the remaining requests over the window. With a
// window of 60 s and 30 left it is 60 / 30 = 2 s, with 0 left the entire 60 s, and with 100 left
// the whole-number division gives 0. Testing over < 1 first also keeps a zero out of the division.
std::pair<std::int64_t, std::int64_t> Quarn::RateLimitWachttijden(const MyHeritageRateLimiting& limiet)
{
    const std::int64_t grens = kMaxWachtSeconden * 1000;
    const std::int64_t venster = std::max<std::int64_t>(0, limiet.windowSeconds.load());
    const std::int64_t over = limiet.remaining.load();
    const std::int64_t eerste =
        std::clamp<std::int64_t>(std::int64_t(limiet.retryAfter.load()) * 1000, 0, grens);
    const std::int64_t tweede =
        std::clamp<std::int64_t>((over < 1 ? venster : venster / over) * 1000, 0, grens);
    return {eerste, tweede};
}

// A sign, a space or an empty value gives none, so callers can tell an unreadable header from a
// real 0. The cap of 2^40 at each digit keeps getal * 10 far from 64-bit overflow, however long
// the header is.
std::optional<std::int64_t> Quarn::HeaderNumber(QByteArrayView waarde)
{
    if (waarde.isEmpty()) return std::nullopt;
    std::int64_t getal = 0;
    for (const char c : waarde) {
        if (c < '0' || c > '9') return std::nullopt;
        // Far past every clamp; more digits change nothing.
        getal = std::min<std::int64_t>(getal * 10 + (c - '0'), std::int64_t(1) << 40);
    }
    return getal;
}

// Answers true when the time ran out and false on a stop. wait_for answers the predicate, hence
// the negation; a stop set before the call ends the wait at once.
bool Quarn::Pauzeer(std::int64_t ms)
{
    if (ms <= 0) return !m_stop;
    if (m_opties.wachter) return m_opties.wachter(ms) && !m_stop;
    std::unique_lock lock(m_wachtMutex);
    return !m_wachtCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

bool Quarn::WachtOpRateLimit()
{
    // The pacing wait is measured from the end of the first one.
    const auto [eerste, tweede] = RateLimitWachttijden(m_gedeeld->rateLimiting);
    return Pauzeer(eerste) && Pauzeer(tweede);
}

// Attempt 1 gives 5 s, attempt 3 gives 5 << 2 = 20 s and attempt 6 gives 160 s; attempt 7 would be
// 320 s and is held at 300. Limiting the shift to 16 keeps the product inside 64 bits for any
// count.
std::int64_t Quarn::TokenTerugvalMs(std::int32_t pogingen)
{
    if (pogingen <= 0) return 0;
    constexpr std::int64_t kEerste = 5'000;
    constexpr std::int64_t kHoogste = 5 * 60'000;
    const int stappen = std::min<std::int32_t>(pogingen - 1, 16);
    return std::min<std::int64_t>(kEerste << stappen, kHoogste);
}

void Quarn::Run()
{
    m_serverState = Online;
    // A stop during a wait leaves before anything is sent; Execute then skips the completion, so
    // the Online set above does not reach it.
    if (!WachtOpRateLimit() || m_stop) return;
    // Failed token requests back off on this thread, never on the main one.
    if (m_requestKind == 5 && (!Pauzeer(TokenTerugvalMs(m_gedeeld->Token().attempts)) || m_stop)) return;
    try {
        Exchange();
    } catch (const std::exception& e) {
        OnlineRedactie::DeveloperLog(QStringLiteral("Quarn::Run"), QString::fromLocal8Bit(e.what()));
        Mislukt(QString::fromLocal8Bit(e.what()));
    }
}

QString Quarn::Richting(const char* quarn, const char* myHeritage) const
{
    return QString::fromLatin1(m_requestKind == 5 ? quarn : myHeritage);
}

void Quarn::Exchange()
{
    m_serverState = Online;
    Monitor(Richting("Stirwen to Quarn: request access token", "Stirwen to MyHeritage: request for matches"));
    Log(QStringLiteral("Server request: ") + QString::fromLatin1(m_body));

    // Outside the loopback host only https: a token never travels in the clear.
    if (!OnlineDiensten::AdresToegestaan(QUrl(m_url, QUrl::StrictMode))) {
        OnlineRedactie::DeveloperLog(QStringLiteral("Quarn::Run"),
                                     QStringLiteral("adres niet toegestaan: ") + m_url);
        Mislukt(QStringLiteral("adres niet toegestaan (alleen https buiten deze computer)"));
        return;
    }

    HttpRequest verzoek;
    verzoek.url = m_url;
    verzoek.body = m_body;
    // The services expect exactly this header, odd as it is.
    verzoek.contentType = "UTF-8";
    verzoek.connectTimeoutMs = m_opties.connectTimeoutMs;
    verzoek.exchangeTimeoutMs = m_opties.exchangeTimeoutMs;
    verzoek.trustedCaPem = m_opties.trustedCaPem;
    const HttpResult uit = m_client.Perform(verzoek);
    if (!uit.Answered()) {
        OnlineRedactie::DeveloperLog(QStringLiteral("Quarn::Run"),
                                     uit.errorText + QStringLiteral(" - URL ") + m_url);
        Mislukt(uit.errorText);
        return;
    }
    if (uit.status >= 200 && uit.status < 300)
        Verwerk(uit);
    else
        Foutstatus(uit);
}

void Quarn::Verwerk(const HttpResult& uit)
{
    const QString statusRegel = QString::fromLatin1(uit.statusLine);
    Monitor(Richting("Quarn response: ", "MyHeritage response: ") + statusRegel);
    Log(QStringLiteral("Server response: ") + statusRegel);
    // This must come before VerwerkAntwoord: it sets retryAfter to 0, and the body may set it
    // again, for instance for an error 429 inside a 200 reply. The other order would wipe that
    // wait.
    RateLimitHeaders(uit);

    const QByteArray lengte = uit.Header("Content-Length");
    // An unreadable Content-Length gives none, which differs from any size, so it fails the same
    // way as a wrong one. A reply without the header skips the comparison.
    if (!lengte.isEmpty() && HeaderNumber(lengte) != std::int64_t(uit.body.size())) {
        OnlineRedactie::DeveloperLog(QStringLiteral("Quarn::Run"),
                                     QStringLiteral("lengte response niet correct"));
        Mislukt(QStringLiteral("lengte response niet correct"));
        return;
    }
    Monitor(Richting("Quarn sent ", "MyHeritage sent ") + QString::number(uit.body.size()) +
            QStringLiteral(" bytes"));
    Log(QStringLiteral("Server result: ") + QString::fromLatin1(uit.body));

    QuarnAntwoord::Uitkomst uitkomst = QuarnAntwoord::VerwerkAntwoord(
        uit.body, m_requestKind, m_opties.callPublic, m_opties.klok, m_gedeeld->rateLimiting);
    if (uitkomst.mislukt) {
        OnlineRedactie::DeveloperLog(QStringLiteral("Quarn::Run"), uitkomst.waarom);
        Mislukt(uitkomst.waarom);
        return;
    }
    if (uitkomst.antwoord) OnlineRedactie::BekendToken(uitkomst.antwoord->accessToken.token);
    // There may be no record without a failure, for example after an empty reply; the state is
    // then Online and NeemAntwoord answers none.
    m_antwoord = std::move(uitkomst.antwoord);
    m_serverState = Online;
}

void Quarn::Foutstatus(const HttpResult& uit)
{
    const Statusregel* regel = nullptr;
    for (const Statusregel& r : kStatusTabel)
        if (r.status == uit.status) regel = &r;
    // A redirect is not followed: nothing reaches the other host.
    m_serverState = regel ? regel->state : OnbekendeFout;
    switch (regel ? regel->afhandeling : Foutafhandeling::Geen) {
    case Foutafhandeling::Token: {
        // Refusals 1 to 5 keep SlechteToken; the sixth makes 6 > 5 and turns the state into
        // Offline below. The count lives in the shared token, so it runs on across workers until
        // another token is stored.
        const std::int32_t pogingen = m_gedeeld->VerhoogPogingen();
        QuarnAntwoord::Uitkomst uitkomst = QuarnAntwoord::VerwerkAntwoord(
            uit.body, m_requestKind, m_opties.callPublic, m_opties.klok, m_gedeeld->rateLimiting);
        if (uitkomst.antwoord) OnlineRedactie::BekendToken(uitkomst.antwoord->accessToken.token);
        m_antwoord = std::move(uitkomst.antwoord);
        if (pogingen > kMaxPogingen) {
            Log(QStringLiteral(
                    "[FOUT] Maximum aantal pogingen voor het verkrijgen van een access token bereikt"),
                true);
            Monitor(QStringLiteral("[ERROR] Maximum number of attempts to obtain access token is reached"));
            m_serverState = Offline;
        }
        break;
    }
    case Foutafhandeling::WachtTijd:
        RetryAfter(uit);
        break;
    case Foutafhandeling::ServerFout:
        m_antwoord = ServerError();
        break;
    case Foutafhandeling::Onbeschikbaar:
        ServiceUnavailable(uit);
        break;
    case Foutafhandeling::Geen:
        break;
    }
    const QString melding =
        QStringLiteral("[FOUT] ") + QString::fromLatin1(uit.statusLine) + QStringLiteral(" - URL ") + m_url;
    Monitor(melding);
    Log(melding);
}

void Quarn::Mislukt(const QString& melding)
{
    m_antwoord.reset();
    m_serverState = Offline;
    const QString regel = QStringLiteral("[FOUT] ") + melding + QStringLiteral(" - URL ") + m_url;
    Monitor(regel);
    Log(regel);
}

void Quarn::RateLimitHeaders(const HttpResult& uit)
{
    MyHeritageRateLimiting& limiet = m_gedeeld->rateLimiting;
    limiet.retryAfter = 0;
    const std::pair<const char*, std::atomic<std::int32_t>*> velden[] = {
        {"X-Rate-Limit-Window", &limiet.windowSeconds},
        {"X-Rate-Limit-Limit", &limiet.limit},
        {"X-Rate-Limit-Remaining", &limiet.remaining},
    };
    for (const auto& [naam, veld] : velden) {
        // A header that is absent or not a plain number leaves the earlier value standing, whereas
        // retryAfter starts from 0 with each 2xx reply.
        if (!uit.HasHeader(naam)) continue;
        if (const std::optional<std::int64_t> getal = HeaderNumber(uit.Header(naam)))
            // A window past an hour waits an hour; the counts keep 32 bits.
            *veld =
                Begrensd(*getal, veld == &limiet.windowSeconds ? kMaxWachtSeconden
                                                               : std::numeric_limits<std::int32_t>::max());
    }
}

void Quarn::RetryAfter(const HttpResult& uit)
{
    MyHeritageRateLimiting& limiet = m_gedeeld->rateLimiting;
    // A present header decides alone: unreadable, it leaves retryAfter as it was and the body is
    // not consulted. Without it the body must be a JSON object with error 429 and a retry_after
    // count, of which 3600 at most is used.
    if (uit.HasHeader("Retry-After")) {
        if (const std::optional<std::int64_t> getal = HeaderNumber(uit.Header("Retry-After")))
            limiet.retryAfter = Begrensd(*getal, kMaxWachtSeconden);
        return;
    }
    const std::optional<QJsonObject> json = QuarnAntwoord::LeesJsonObject(uit.body);
    if (!json) return;
    std::int32_t fout = 0, wacht = 0;
    if (QuarnAntwoord::JsonElementInt(*json, QLatin1StringView("error"), fout) && fout == 429 &&
        QuarnAntwoord::JsonElementInt(*json, QLatin1StringView("retry_after"), wacht))
        limiet.retryAfter = Begrensd(wacht, kMaxWachtSeconden);
}

void Quarn::ServiceUnavailable(const HttpResult& uit)
{
    if (!uit.HasHeader("Retry-After")) return;
    if (const std::optional<std::int64_t> getal = HeaderNumber(uit.Header("Retry-After")))
        m_gedeeld->rateLimiting.retryAfter = Begrensd(*getal, kMaxWachtSeconden);
}

// Builds a record the service did not send: error 500, no matches, and a next call 12 hours after
// this one. Both dates come from a single reading of the clock.
MyHeritageMatchComplete Quarn::ServerError() const
{
    MyHeritageMatchComplete record;
    record.error = 500;
    record.match.kind = 1;
    record.match.matchCount = 0;
    const objDateTime nu = Nu(m_opties.klok);
    objDateTime later = nu;
    later.Add(12, 0, 0, 0);
    record.match.ZetCallDateTime(nu);
    record.match.ZetNextDateTime(later);
    return record;
}

QString Quarn::Masker(const QString& regel) const
{
    return OnlineRedactie::Maskeer(regel, {m_gedeeld->Token().token, m_opties.partnerId});
}

// Without altijd a line appears in test mode only. The error mark moves behind the name: "[FOUT]
// x" becomes "Quarn [FOUT]: x", while other lines get "Quarn: " in front.
void Quarn::Log(const QString& regel, bool altijd)
{
    if (!altijd && !m_opties.testMode) return;
    static const QString fout = QStringLiteral("[FOUT] ");
    const QString tekst = regel.startsWith(fout) ? QStringLiteral("Quarn [FOUT]: ") + regel.mid(fout.size())
                                                 : QStringLiteral("Quarn: ") + regel;
    const QString gemaskeerd = Masker(tekst);
    Synchronize([gemaskeerd] { StwLog::Log(gemaskeerd); });
}

void Quarn::Monitor(const QString& regel)
{
    if (!m_opties.monitor) return;
    const QString gemaskeerd = Masker(regel);
    // The time is taken before Synchronize, so the line shows when it happened and not when the
    // main thread was free.
    const QDateTime tijd = QDateTime::currentDateTime();
    Synchronize([gemaskeerd, tijd] {
        if (const QuarnMonitorSink& sink = MonitorSink()) sink(tijd, gemaskeerd);
    });
}
