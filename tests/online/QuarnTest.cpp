// The online worker end to end against the services' stub on the loopback host,
// over http and https; never a remote host.

#include "online/Quarn.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "online/OnlineDiensten.h"
#include "online/OnlineRedactie.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/LogCapture.h"
#include "support/OnlineServiceStub.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The workers get this fixed moment through the klok option, so the call and next-call times in a
// reply can be compared for equality instead of within a margin.
const objDateTime kNu(objDate(10, 6, 2026), objTime((8u << 22) | (15u << 16)));
// The log test searches every captured line for this text and for the token below, so both must
// stay too distinctive to turn up in ordinary log text.
const QString kPartner = QStringLiteral("P4RTN3R-0042-ZZ");
const QString kToken = QStringLiteral("tok-ZX81-geheim-7f3a");
const std::string kRequestId = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";

// Add changes its object in place, so it works on a copy and the fixed moment stays as it is. The
// largest step used here is 30 * 24 = 720 hours, well inside 16 bits.
objDateTime Plus(std::int16_t uren)
{
    objDateTime t = kNu;
    t.Add(uren, 0, 0, 0);
    return t;
}

// What one worker left behind.
struct Uitslag
{
    // No case expects -1, so a state that was never filled in fails its comparison instead of
    // passing for 0.
    std::int32_t state = -1;
    // Empty both when the worker finished without a reply and when its completion never ran;
    // voltooid tells the two apart.
    std::optional<MyHeritageMatchComplete> antwoord;
    bool voltooid = false;
    bool voltooidOpHoofdthreadTerwijlWerkerBestaat = false;
    std::vector<std::int64_t> wachttijden;
};

// Holds what the http and https tests share: the stub, the shared state and a way to run one
// worker. It does not derive from a gtest class, so it can be combined with a parameterised
// fixture as well as a plain one.
class WorkerFixture
{
public:
    explicit WorkerFixture(bool https)
        : m_https(https), m_stub(Opties(https)), m_gedeeld(std::make_shared<QuarnGedeeld>())
    {
        // The secrets known to the redaction are kept outside the fixture, so those an earlier
        // test made known are dropped before each test.
        OnlineRedactie::Vergeet();
    }

    // Static because it is called in the initialiser list, where the stub member is being built
    // and the fixture is not yet complete.
    static LoopbackHttpServer::Options Opties(bool https)
    {
        LoopbackHttpServer::Options o;
        o.https = https;
        return o;
    }

    // The list is kept by pointer inside the wachter callback, so it must outlive the worker. Null
    // is acceptable only if the caller replaces wachter before the worker starts, as the test that
    // cancels a wait does.
    Quarn::Opties WerkerOpties(std::vector<std::int64_t>* wachttijden)
    {
        Quarn::Opties o;
        o.callPublic = true;
        o.partnerId = kPartner;
        o.testMode = true;
        o.monitor = true;
        o.connectTimeoutMs = 3000;
        o.exchangeTimeoutMs = 5000;
        // The stub's certificate is accepted only because its own CA is handed over here; with
        // this field cleared an https exchange ends in state 2.
        o.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
        o.klok = [] { return kNu; };
        // The waits are recorded, not slept.
        o.wachter = [this, wachttijden](std::int64_t ms) {
            // Returning true straight away lets the worker go on to its request, so a recorded
            // wait of an hour costs the test no time.
            std::lock_guard lock(m_mutex);
            wachttijden->push_back(ms);
            return true;
        };
        return o;
    }

    // The address carries the token and match_status in its query on purpose: these are the parts
    // that the log test later looks for and must not find.
    QString MatchLijstUrl() const
    {
        return m_stub.MatchingBasis() + QStringLiteral("/matchingrequest-") +
               QString::fromStdString(kRequestId) + QStringLiteral("?bearer_token=") + kToken +
               QStringLiteral("&match_status=pending");
    }

    // Runs one worker to its end; the main thread serves its calls meanwhile.
    Uitslag Draai(const QString& url, std::int32_t soort, std::function<void(Quarn::Opties&)> aanpassen = {})
    {
        // The worker holds a pointer to the wait list and its completion a reference to this
        // local, so the worker has to be deleted before the function returns.
        Uitslag u;
        Quarn::Opties o = WerkerOpties(&u.wachttijden);
        // Runs after the defaults are filled in, so a test overrides only the options it names and
        // keeps the fixed clock and the recorded waits.
        if (aanpassen) aanpassen(o);
        // The body ends in an extra NUL byte; the broker test checks that the request arrives
        // without it.
        const QByteArray body = QByteArrayLiteral("{\"client_key\" : \"") + kPartner.toUtf8() + "\"}" + '\0';
        auto* werker = new Quarn(url, body, soort, m_gedeeld, std::move(o));
        // The state is read and the object deleted here after the thread has ended, so the worker
        // must not free itself. The tests that build their own worker do the same.
        werker->ZetFreeOnTerminate(false);
        werker->Voltooiing = [&u](Quarn& w) {
            u.voltooid = true;
            // Both halves matter: the completion has to run on the main thread, and before the
            // worker counts as finished, because it still reads from the worker.
            u.voltooidOpHoofdthreadTerwijlWerkerBestaat = IsMainThread() && !w.Finished();
            u.state = w.ServerState();
            u.antwoord = w.NeemAntwoord();
        };
        werker->Start();
        werker->WaitFor();
        // Without a completion nobody has copied the state, so it is taken from the worker itself,
        // after WaitFor and before the delete.
        if (!u.voltooid) u.state = werker->ServerState();
        delete werker;
        return u;
    }

    bool m_https;
    OnlineServiceStub m_stub;
    // Token, attempt count and rate limits live here and carry over from one worker to the next
    // within a test. Tests that need a clean start per case replace the object or reset the field
    // concerned.
    std::shared_ptr<QuarnGedeeld> m_gedeeld;
    std::mutex m_mutex;
    // Takes the recorded waits of workers that a test builds itself without looking at how long
    // they waited.
    std::vector<std::int64_t> m_wegwerp;
};

OnlineServiceStub::Antwoord Antwoord(int status, std::string body, httplib::Headers headers = {},
                                     std::string type = "application/json")
{
    OnlineServiceStub::Antwoord a;
    a.status = status;
    a.body = std::move(body);
    a.headers = std::move(headers);
    a.contentType = std::move(type);
    return a;
}

// Compresses in one call. The window bits of 31 are 15 for the largest window plus 16, which makes
// zlib write a gzip header and trailer instead of its own.
QByteArray Gzip(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // With deflateBound as the size, the single deflate call with Z_FINISH has room for the whole
    // stream; the buffer is cut back to total_out afterwards.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// The parameter is true for https and false for http, so each test written with this fixture runs
// once over either protocol.
class QuarnWerker : public testing::TestWithParam<bool>, public WorkerFixture
{
protected:
    QuarnWerker() : WorkerFixture(GetParam()) {}
};

// ---- the statuses of the services

TEST_P(QuarnWerker, EachStatusGivesItsServerStateAndReply)
{
    struct Geval
    {
        const char* naam;
        OnlineServiceStub::Antwoord antwoord;
        std::int32_t state;
        bool antwoordVerwacht;
        std::int32_t fout;
        std::int32_t retryAfter;
    };
    // A Retry-After header wins over the body: with 20 in the header and 15 in the body, 20 is
    // kept. The body's 15 counts only with status 429 and error 429 in the body too, so a 429
    // around error 500 leaves 0, and a 503 without the header also leaves 0. A service error
    // inside a 200 is a normal reply with state 0, and its wait of 40 is kept.
    const Geval gevallen[] = {
        {"200 match reply", Antwoord(200, OnlineServiceStub::Matches(kRequestId, "G-17")), 0, true, 0, 0},
        {"200 service error", Antwoord(200, OnlineServiceStub::Fout(503, "druk", 40)), 0, true, 503, 40},
        {"400", Antwoord(400, "{}"), 5, false, 0, 0},
        {"401 once", Antwoord(401, OnlineServiceStub::Fout(401, "token verlopen")), 4, true, 401, 0},
        {"404", Antwoord(404, "weg"), 2, false, 0, 0},
        {"429 by header", Antwoord(429, OnlineServiceStub::Fout(429, "x", 15), {{"Retry-After", "20"}}), 1,
         false, 0, 20},
        {"429 by body", Antwoord(429, OnlineServiceStub::Fout(429, "x", 15)), 1, false, 0, 15},
        {"429 body of another error", Antwoord(429, OnlineServiceStub::Fout(500, "x", 15)), 1, false, 0, 0},
        {"500", Antwoord(500, "stuk"), 0, true, 500, 0},
        {"503", Antwoord(503, OnlineServiceStub::Fout(429, "x", 15), {{"Retry-After", "30"}}), 2, false, 0,
         30},
        {"503 without header", Antwoord(503, OnlineServiceStub::Fout(429, "x", 15)), 2, false, 0, 0},
        {"418", Antwoord(418, "{}"), 6, false, 0, 0},
        {"302", Antwoord(302, "", {{"Location", "/elders"}}), 6, false, 0, 0},
    };
    for (const Geval& g : gevallen) {
        // Cleared per case, so that the value checked below was left by this case's own reply and
        // not by an earlier 429.
        m_gedeeld->rateLimiting.retryAfter = 0;
        m_stub.WisScripts();
        m_stub.MatchLijstAntwoord(g.antwoord);
        const Uitslag u = Draai(MatchLijstUrl(), 4);
        SCOPED_TRACE(g.naam);
        EXPECT_TRUE(u.voltooid);
        EXPECT_TRUE(u.voltooidOpHoofdthreadTerwijlWerkerBestaat);
        EXPECT_EQ(u.state, g.state);
        // A fatal check, because the lines below read the reply; a mismatch ends the whole test
        // here, not just this case.
        ASSERT_EQ(u.antwoord.has_value(), g.antwoordVerwacht);
        EXPECT_EQ(m_gedeeld->rateLimiting.retryAfter.load(), g.retryAfter);
        if (!u.antwoord) continue;
        EXPECT_EQ(u.antwoord->error, g.fout);
        // The body of the 500 case is no readable reply, yet one is expected: kind 1, no matches,
        // called at the fixed moment and due again 12 hours later.
        if (g.fout == 500) {
            EXPECT_EQ(u.antwoord->match.kind, 1);
            EXPECT_EQ(u.antwoord->match.matchCount, 0);
            EXPECT_EQ(u.antwoord->match.GetCallDateTime(), kNu);
            EXPECT_EQ(u.antwoord->match.GetNextDateTime(), Plus(12));
        }
        // The person number comes from the id given to the stub, so G-17 must be read as 17. A
        // good reply sets the next call 30 days ahead.
        if (g.fout == 0) {
            EXPECT_EQ(u.antwoord->match.matchCount, 3);
            EXPECT_EQ(u.antwoord->match.personNumber, 17);
            EXPECT_EQ(u.antwoord->match.GetNextDateTime(), Plus(30 * 24));
        }
    }
}

TEST_P(QuarnWerker, TheBrokerHandsOutATokenInItsEnvelope)
{
    m_stub.BrokerAntwoord(
        OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("nieuw", 60))));
    // Throughout these tests kind 5 goes with the broker address and kind 4 with the match list
    // address.
    const Uitslag u = Draai(m_stub.BrokerUrl(), 5);
    EXPECT_EQ(u.state, 0);
    ASSERT_TRUE(u.antwoord);
    EXPECT_EQ(u.antwoord->accessToken.token, QStringLiteral("nieuw"));
    const auto verzoeken = m_stub.BrokerVerzoeken();
    ASSERT_EQ(verzoeken.size(), 1u);
    EXPECT_EQ(verzoeken[0].body, "{\"client_key\" : \"" + kPartner.toStdString() + "\"}") << "no NUL is sent";
    const auto type = verzoeken[0].headers.find("Content-Type");
    ASSERT_NE(type, verzoeken[0].headers.end());
    // The service is sent the bare text UTF-8 as content type, not a media type with a charset,
    // and the comparison is exact.
    EXPECT_EQ(type->second, "UTF-8");
}

TEST_P(QuarnWerker, ARefusedTokenCountsOnceAndTheSixthGivesUp)
{
    m_stub.BrokerAntwoord(Antwoord(401, "", {}, "text/xml"));
    // The shared state is deliberately kept between rounds, since the count of refused tokens
    // lives there. Refusals 1 to 5 end in state 4 and the sixth in state 2.
    for (std::int32_t poging = 1; poging <= 6; ++poging) {
        // Made anew in each round, so the count covers the lines of one worker only.
        LogCapture log;
        const Uitslag u = Draai(m_stub.BrokerUrl(), 5, [](Quarn::Opties& o) { o.testMode = false; });
        EXPECT_EQ(m_gedeeld->Token().attempts, poging);
        EXPECT_EQ(u.state, poging <= 5 ? 4 : 2) << poging;
        EXPECT_EQ(
            log.Count(QStringLiteral(
                "Quarn [FOUT]: Maximum aantal pogingen voor het verkrijgen van een access token bereikt")),
            poging <= 5 ? 0 : 1)
            << "written also outside test mode";
    }
    // The sixth worker still sends its request; it gives up on the refusal that comes back, not
    // beforehand.
    EXPECT_EQ(m_stub.BrokerVerzoeken().size(), 6u);
}

// ---- the rate-limit wait

TEST_P(QuarnWerker, WaitsAsTheRateLimitHeadersAsk)
{
    struct Geval
    {
        const char* naam;
        httplib::Headers headers;
        std::vector<std::int64_t> volgendeWachttijden;
    };
    // The wait is the window divided by what remains, in whole seconds: 60 / 7 gives 8, and 60 /
    // 100 gives 0, for which no wait is recorded at all. A refused header leaves the old value
    // standing, so 60 / 30 = 2 seconds still applies.
    const Geval gevallen[] = {
        {"remaining 0",
         {{"X-Rate-Limit-Window", "60"}, {"X-Rate-Limit-Limit", "30"}, {"X-Rate-Limit-Remaining", "0"}},
         {60'000}},
        {"remaining 7", {{"X-Rate-Limit-Remaining", "7"}}, {8'000}},
        {"remaining above the window", {{"X-Rate-Limit-Remaining", "100"}}, {}},
        {"a minus sign is refused", {{"X-Rate-Limit-Remaining", "-1"}}, {2'000}},
        {"a fraction is refused", {{"X-Rate-Limit-Window", "60.5"}}, {2'000}},
        {"a window past an hour waits an hour",
         {{"X-Rate-Limit-Window", "99999999999999999999999"}, {"X-Rate-Limit-Remaining", "0"}},
         {3'600'000}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Each case starts from the default window of 60 and 30 remaining; otherwise the limits of
        // the previous case would set the first wait.
        m_gedeeld = std::make_shared<QuarnGedeeld>();
        m_stub.WisScripts();
        // The two replies are served in this order. Only the first carries headers, and they show
        // in the wait of the second worker, because a worker waits before it sends.
        m_stub.MatchLijstAntwoord(Antwoord(200, OnlineServiceStub::Matches(kRequestId, "G-1"), g.headers));
        m_stub.MatchLijstAntwoord(Antwoord(200, OnlineServiceStub::Matches(kRequestId, "G-1")));
        const Uitslag eerste = Draai(MatchLijstUrl(), 4);
        EXPECT_EQ(eerste.wachttijden, std::vector<std::int64_t>{2'000}) << "60 / 30 at the start";
        const Uitslag tweede = Draai(MatchLijstUrl(), 4);
        EXPECT_EQ(tweede.wachttijden, g.volgendeWachttijden);
    }
}

TEST_P(QuarnWerker, ARetryAfterIsWaitedBeforeThePacing)
{
    // With the default window of 60 this gives a pacing wait of 60 / 7 = 8 whole seconds. The 429
    // below carries no rate-limit headers, so the 7 still holds for the second worker.
    m_gedeeld->rateLimiting.remaining = 7;
    m_stub.MatchLijstAntwoord(Antwoord(429, "", {{"Retry-After", "20"}}));
    m_stub.MatchLijstAntwoord(Antwoord(200, OnlineServiceStub::Matches(kRequestId, "G-1")));
    EXPECT_EQ(Draai(MatchLijstUrl(), 4).state, 1);
    const Uitslag u = Draai(MatchLijstUrl(), 4);
    EXPECT_EQ(u.wachttijden, (std::vector<std::int64_t>{20'000, 8'000}));
    EXPECT_EQ(m_gedeeld->rateLimiting.retryAfter.load(), 0) << "a good exchange clears it";
}

// Checks the calculation alone, without a worker or a server. The first number of each pair is the
// Retry-After wait, the second the pacing wait, both in milliseconds.
TEST(QuarnWachttijden, FollowTheFormulaInSixtyFourBits)
{
    struct Geval
    {
        std::int32_t venster, over, wacht;
        std::int64_t eerste, tweede;
    };
    // A negative remainder counts as none left, so -3 gives the full 60 seconds. Both waits stop
    // at an hour: 2,000,000,000 seconds in milliseconds would not fit in 32 bits, and comes out as
    // 3,600,000.
    const Geval gevallen[] = {
        {60, 30, 0, 0, 2'000},
        {60, 0, 0, 0, 60'000},
        {60, 7, 20, 20'000, 8'000},
        {60, 61, 0, 0, 0},
        {60, -3, 0, 0, 60'000},
        {3600, 0, 3600, 3'600'000, 3'600'000},
        {2'000'000'000, 0, 2'000'000'000, 3'600'000, 3'600'000},
    };
    for (const Geval& g : gevallen) {
        MyHeritageRateLimiting l;
        l.windowSeconds = g.venster;
        l.remaining = g.over;
        l.retryAfter = g.wacht;
        EXPECT_EQ(Quarn::RateLimitWachttijden(l), std::make_pair(g.eerste, g.tweede))
            << g.venster << "/" << g.over << " + " << g.wacht;
    }
}

TEST(QuarnHeaderNumber, AcceptsDecimalDigitsOnly)
{
    // Leading zeros are accepted, but surrounding spaces are not trimmed. The date form that
    // Retry-After may also take gives no number.
    const std::pair<const char*, std::optional<std::int64_t>> gevallen[] = {
        {"0", 0},
        {"60", 60},
        {"007", 7},
        {"", std::nullopt},
        {"7 ", std::nullopt},
        {" 7", std::nullopt},
        {"-7", std::nullopt},
        {"+7", std::nullopt},
        {"7.0", std::nullopt},
        {"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
    };
    for (const auto& [tekst, verwacht] : gevallen)
        EXPECT_EQ(Quarn::HeaderNumber(QByteArrayView(tekst)), verwacht) << tekst;
    // A number too long for 64 bits is not refused but comes out at or above the maximum, so a
    // huge window leads to the longest wait instead of being ignored.
    EXPECT_GE(*Quarn::HeaderNumber("99999999999999999999999999"), Quarn::kMaxWachtSeconden);
}

// ---- replies a server should not give

TEST_P(QuarnWerker, BrokenRepliesAreReadByContentNeverAsZeroMatches)
{
    struct Geval
    {
        const char* naam;
        OnlineServiceStub::Antwoord antwoord;
        std::int32_t state;
        bool antwoordVerwacht;
    };
    // The content decides, not the label: valid JSON sent as text/html is read, while an HTML page
    // with status 200 ends in state 2. An empty body keeps state 0 but gives no reply, so callers
    // cannot take state 0 alone as proof of an answer.
    const Geval gevallen[] = {
        {"bad JSON", Antwoord(200, R"({"request_id": "ab", "count": )"), 2, false},
        {"HTML error page with 200", Antwoord(200, "<html><body>Storing</body></html>", {}, "text/html"), 2,
         false},
        {"JSON labelled text/html",
         Antwoord(200, OnlineServiceStub::Matches(kRequestId, "G-4"), {}, "text/html"), 0, true},
        {"empty body", Antwoord(200, ""), 0, false},
        {"gzip nobody asked for",
         Antwoord(
             200,
             Gzip(QByteArray::fromStdString(OnlineServiceStub::Matches(kRequestId, "G-4"))).toStdString(),
             {{"Content-Encoding", "gzip"}}),
         2, false},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        m_stub.WisScripts();
        m_stub.MatchLijstAntwoord(g.antwoord);
        const Uitslag u = Draai(MatchLijstUrl(), 4);
        EXPECT_EQ(u.state, g.state);
        ASSERT_EQ(u.antwoord.has_value(), g.antwoordVerwacht);
        if (u.antwoord) EXPECT_EQ(u.antwoord->match.personNumber, 4);
    }
}

TEST_P(QuarnWerker, SilentAndDrippingServersEndOffline)
{
    m_stub.Server().Stall("POST", OnlineDiensten::kBrokerPad);
    const Uitslag stil = Draai(m_stub.BrokerUrl(), 5, [](Quarn::Opties& o) { o.exchangeTimeoutMs = 500; });
    EXPECT_EQ(stil.state, 2);
    EXPECT_TRUE(stil.voltooid);
    // This server does keep sending, little by little. The limit therefore has to cover the
    // exchange as a whole; one that started again with each piece received would not end it.
    m_stub.Server().Drip("POST", OnlineDiensten::kBrokerPad, 100);
    const Uitslag druppel = Draai(m_stub.BrokerUrl(), 5, [](Quarn::Opties& o) { o.exchangeTimeoutMs = 700; });
    EXPECT_EQ(druppel.state, 2);
    EXPECT_FALSE(druppel.antwoord);
}

TEST_P(QuarnWerker, AReplyWithoutEndIsCutAtTheCapAndNotRead)
{
    m_stub.Server().Endless("POST", OnlineDiensten::kBrokerPad);
    // Discards the developer log's text during this run. The call returns the writer that was in
    // place, which is put back straight after the run.
    DeveloperLogWriter vorige = ZetDeveloperLogWriter([](const QString&, const QString&) {});
    LogCapture log;
    // The time limit is raised from 5 to 30 seconds so that the size cap ends the exchange first;
    // the log line checked below confirms which of the two it was.
    const Uitslag u = Draai(m_stub.BrokerUrl(), 5, [](Quarn::Opties& o) { o.exchangeTimeoutMs = 30'000; });
    ZetDeveloperLogWriter(vorige);
    EXPECT_EQ(u.state, 2);
    EXPECT_FALSE(u.antwoord);
    EXPECT_TRUE(log.Contains(QStringLiteral("groter dan 1048576 bytes")));
}

TEST_P(QuarnWerker, RedirectsEndInState6AndReachNoOtherHost)
{
    // The second server uses the same protocol but another loopback address, so it counts as a
    // different host while nothing leaves the computer.
    LoopbackHttpServer::Options o = Opties(m_https);
    o.host = "127.0.0.2";
    LoopbackHttpServer ander(o);
    // It has a valid match list ready for any path, so a redirect followed with POST would show up
    // as a reply and not just as another error.
    ander.Serve("POST", ".*", 200, OnlineServiceStub::Matches(kRequestId, "G-9"));
    // Clients commonly turn a 302 into a GET but repeat the POST on a 307, so both are tried.
    for (const int status : {302, 307}) {
        m_stub.WisScripts();
        m_stub.MatchLijstAntwoord(Antwoord(
            status, "", {{"Location", ander.Url(QStringLiteral("/matchingrequest-ab")).toStdString()}}));
        const Uitslag u = Draai(MatchLijstUrl(), 4);
        EXPECT_EQ(u.state, 6) << status;
        EXPECT_FALSE(u.antwoord);
    }
    EXPECT_EQ(ander.RequestCount(), 0u);
}

// For tests that only make sense with TLS: the protocol is fixed, so they run once instead of once
// per parameter.
class QuarnWerkerHttps : public testing::Test, public WorkerFixture
{
protected:
    QuarnWerkerHttps() : WorkerFixture(true) {}
};

TEST_F(QuarnWerkerHttps, AnUntrustedCertificateIsOfflineWithoutAPlainRetry)
{
    m_stub.BrokerAntwoord(
        OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("t", 60))));
    const Uitslag u = Draai(m_stub.BrokerUrl(), 5, [](Quarn::Opties& o) { o.trustedCaPem.clear(); });
    EXPECT_EQ(u.state, 2);
    EXPECT_FALSE(u.antwoord);
    // The handshake fails before any HTTP is sent, so the broker must not have seen a request.
    EXPECT_TRUE(m_stub.BrokerVerzoeken().empty());
}

namespace {

// A listener on the loopback host that takes connections, keeps the first
// bytes each one sends and closes it without an answer: a TLS handshake opens
// with a handshake record (byte 0x16), a plain HTTP request with its method.
class RuweLuisteraar
{
public:
    // The port is left at 0 in the address, so the system picks a free one and getsockname reads
    // it back. If any step fails the port stays 0 and no thread starts, which the test checks
    // before going on.
    RuweLuisteraar()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adres{};
        adres.sin_family = AF_INET;
        adres.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t lengte = sizeof adres;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&adres), sizeof adres) != 0 ||
            ::listen(m_fd, 8) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&adres), &lengte) != 0)
            return;
        m_poort = ntohs(adres.sin_port);
        m_draad = std::thread([this] {
            for (;;) {
                const int verbinding = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                // Shutting down the socket in the destructor makes accept fail, and that is how
                // this loop ends.
                if (verbinding < 0) return;
                char begin[8] = {};
                // A client that connects and stays silent holds the thread for at most 2 seconds,
                // and so also the join in the destructor.
                timeval wacht{2, 0};
                ::setsockopt(verbinding, SOL_SOCKET, SO_RCVTIMEO, &wacht, sizeof wacht);
                const ssize_t n = ::recv(verbinding, begin, sizeof begin, 0);
                {
                    // The bytes are stored before the connection is closed, so they are already in
                    // the list once the client notices the close.
                    const std::lock_guard slot(m_slot);
                    // A failed or timed-out recv gives -1, which becomes an empty text; the test
                    // rejects an empty start.
                    m_begins.emplace_back(begin, std::size_t(std::max<ssize_t>(n, 0)));
                }
                ::close(verbinding);
            }
        });
    }
    // The order matters: shutdown wakes the accept, the join waits for the thread, and only then
    // is the descriptor closed, so the thread never uses a number the system may have handed out
    // again.
    ~RuweLuisteraar()
    {
        if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
        if (m_draad.joinable()) m_draad.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    int Poort() const { return m_poort; }
    // Returns a copy made under the lock, because the thread may still be adding to the list.
    std::vector<std::string> Begins() const
    {
        const std::lock_guard slot(m_slot);
        return m_begins;
    }

private:
    int m_fd = -1;
    int m_poort = 0;
    std::thread m_draad;
    mutable std::mutex m_slot;
    std::vector<std::string> m_begins;
};

} // namespace

// A handshake that fails is offline, and the worker never tries the same
// address again in plain HTTP: every connection it makes opens with TLS.
TEST_F(QuarnWerkerHttps, AFailedHandshakeIsNeverRetriedInPlainHttp)
{
    RuweLuisteraar luisteraar;
    ASSERT_GT(luisteraar.Poort(), 0);
    const QString url = QStringLiteral("https://127.0.0.1:%1%2")
                            .arg(luisteraar.Poort())
                            .arg(QString::fromLatin1(OnlineDiensten::kBrokerPad));
    const Uitslag u = Draai(url, 5);
    EXPECT_EQ(u.state, 2);
    EXPECT_FALSE(u.antwoord);
    const std::vector<std::string> begins = luisteraar.Begins();
    ASSERT_FALSE(begins.empty()) << "no connection reached the listener";
    for (const std::string& b : begins) {
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x16u) << "a connection without TLS: " << b;
        EXPECT_NE(b.rfind("POST", 0), 0u) << "a plain retry";
    }
}

// ---- cancelling

TEST_P(QuarnWerker, ACancelEndsAStalledExchangeAtOnceWithoutCompletion)
{
    m_stub.Server().Stall("POST", OnlineDiensten::kBrokerPad);
    auto* werker = new Quarn(m_stub.BrokerUrl(), "{}", 5, m_gedeeld, WerkerOpties(&m_wegwerp));
    werker->ZetFreeOnTerminate(false);
    bool voltooid = false;
    werker->Voltooiing = [&](Quarn&) { voltooid = true; };
    werker->Start();
    // The worker's log lines need the main thread meanwhile.
    const auto grens = Clock::now() + std::chrono::seconds(10);
    // Cancelling only after the server has the request makes sure that the stalled exchange is
    // what gets interrupted, not the steps before it.
    while (m_stub.Server().RequestCount() == 0 && Clock::now() < grens) {
        StwThread::CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(m_stub.Server().RequestCount(), 1u);
    const auto geannuleerd = Clock::now();
    werker->Cancel();
    werker->WaitFor();
    // The exchange limit is 5 seconds here, so ending within 200 ms can only come from the cancel.
    EXPECT_LT(Clock::now() - geannuleerd, std::chrono::milliseconds(200));
    EXPECT_FALSE(voltooid);
    EXPECT_EQ(werker->ServerState(), 2);
    delete werker;
}

TEST_P(QuarnWerker, ACancelEndsTheRateLimitWaitWithoutARequest)
{
    m_gedeeld->rateLimiting.remaining = 0; // a wait of 60 s
    auto opties = WerkerOpties(nullptr);
    // This also removes the recording callback, which would otherwise write through the null list
    // passed above.
    opties.wachter = nullptr; // the real tick counter
    auto* werker = new Quarn(m_stub.BrokerUrl(), "{}", 5, m_gedeeld, opties);
    werker->ZetFreeOnTerminate(false);
    bool voltooid = false;
    werker->Voltooiing = [&](Quarn&) { voltooid = true; };
    werker->Start();
    // Gives the worker roughly 100 ms to reach its wait, while serving the calls it makes to the
    // main thread. That is far short of the 60 seconds it has to wait.
    for (int i = 0; i < 100; ++i) {
        StwThread::CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto geannuleerd = Clock::now();
    werker->Cancel();
    werker->WaitFor();
    EXPECT_LT(Clock::now() - geannuleerd, std::chrono::milliseconds(200));
    EXPECT_FALSE(voltooid);
    // Cancelled before any request, the worker keeps state 0, unlike the cancelled exchange above,
    // which ends in state 2.
    EXPECT_EQ(werker->ServerState(), 0);
    EXPECT_TRUE(m_stub.BrokerVerzoeken().empty());
    delete werker;
}

TEST_P(QuarnWerker, TheSharedStateOutlivesTheControllersHold)
{
    m_stub.MatchLijstAntwoord(
        Antwoord(200, OnlineServiceStub::Matches(kRequestId, "G-1"), {{"X-Rate-Limit-Remaining", "3"}}));
    // Taken before the fixture gives up its pointer in the next statement. From then on the worker
    // is the only owner, and this weak pointer shows when the state is really gone.
    std::weak_ptr<QuarnGedeeld> zwak = m_gedeeld;
    auto* werker =
        new Quarn(MatchLijstUrl(), "{}", 4, std::exchange(m_gedeeld, nullptr), WerkerOpties(&m_wegwerp));
    werker->ZetFreeOnTerminate(false);
    werker->Start();
    werker->WaitFor();
    EXPECT_EQ(werker->ServerState(), 0);
    // The lock succeeds because the finished worker still holds the state until it is deleted. The
    // 3 comes from the reply's header.
    EXPECT_EQ(zwak.lock()->rateLimiting.remaining.load(), 3);
    delete werker;
    EXPECT_TRUE(zwak.expired());
}

// ---- what reaches the logs

TEST_P(QuarnWerker, HttpOutsideThisComputerIsRefusedBeforeConnecting)
{
    LogCapture log;
    // The address lies in a range reserved for documentation. The refusal still runs the
    // completion, so a caller hears of it in the usual way.
    const Uitslag u = Draai(QStringLiteral("http://192.0.2.1/Quarnserver.ashx"), 5);
    EXPECT_EQ(u.state, 2);
    EXPECT_TRUE(u.voltooid);
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn [FOUT]: adres niet toegestaan")));
}

TEST_P(QuarnWerker, NoTokenPartnerIdOrQueryReachesAnyLog)
{
    // These settings are global to the program, so they are saved here and put back before the
    // checks.
    const bool testMode = nsStirwen::TestMode, monitorAan = nsStirwen::MyHeritageMonitorOn;
    const QString partner = Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId;
    nsStirwen::TestMode = true;
    nsStirwen::MyHeritageMonitorOn = true;
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = kPartner;
    QStringList monitor, ontwikkelaar;
    std::mutex m;
    const QuarnMonitorSink vorigeSink =
        ZetQuarnMonitorSink([&](const QDateTime&, const QString& regel) { monitor.append(regel); });
    const DeveloperLogWriter vorigeWriter =
        ZetDeveloperLogWriter([&](const QString& label, const QString& tekst) {
            std::lock_guard lock(m);
            ontwikkelaar.append(label + QStringLiteral(": ") + tekst);
        });
    MyHeritageAccessToken token;
    token.token = kToken;
    m_gedeeld->ZetToken(token);
    OnlineRedactie::Vergeet(); // the worker must make them known again itself

    LogCapture log;
    // A token handed out, a match list, a failing one, an unreadable one.
    m_stub.BrokerAntwoord(
        OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("vers-token-99", 60))));
    m_stub.MatchLijstAntwoord(Antwoord(200, OnlineServiceStub::Matches(kRequestId, "G-1")));
    m_stub.MatchLijstAntwoord(Antwoord(404, ""));
    // Valid JSON without a match list that echoes the token: it tests that a reply the worker
    // cannot use does not bring the secret into a log either.
    m_stub.MatchLijstAntwoord(Antwoord(200, "{\"bearer_token\": \"" + kToken.toStdString() + "\"}"));
    // Partner id, test mode and monitor come from the program settings as in real use; the
    // fixture's clock, recorded waits and CA stay in place.
    const auto opties = [](Quarn::Opties& o) {
        const Quarn::Opties echt = Quarn::Opties::UitInstellingen();
        o.partnerId = echt.partnerId;
        o.testMode = echt.testMode;
        o.monitor = echt.monitor;
    };
    Draai(m_stub.BrokerUrl(), 5, opties);
    for (int i = 0; i < 3; ++i)
        Draai(MatchLijstUrl(), 4, opties);

    // Both callbacks refer to locals of this test, so they must be gone before it returns.
    ZetQuarnMonitorSink(vorigeSink);
    ZetDeveloperLogWriter(vorigeWriter);
    nsStirwen::TestMode = testMode;
    nsStirwen::MyHeritageMonitorOn = monitorAan;
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = partner;

    // These lines must be present first: without them the search for secrets below would also pass
    // on logs that stayed empty.
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn: Server request: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn: Server result: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn [FOUT]: HTTP/1.1 404 Not Found - URL ")));
    EXPECT_TRUE(monitor.contains(QStringLiteral("Stirwen to MyHeritage: request for matches")));
    EXPECT_TRUE(monitor.contains(QStringLiteral("Stirwen to Quarn: request access token")));
    EXPECT_FALSE(ontwikkelaar.isEmpty());
    QStringList alles = log.Lines() + monitor + ontwikkelaar;
    for (const QString& regel : alles) {
        EXPECT_FALSE(regel.contains(kToken)) << regel.toStdString();
        EXPECT_FALSE(regel.contains(QStringLiteral("vers-token-99"))) << regel.toStdString();
        EXPECT_FALSE(regel.contains(kPartner)) << regel.toStdString();
        EXPECT_FALSE(regel.contains(QStringLiteral("match_status"))) << regel.toStdString();
    }
}

// The parameter becomes the end of each test's name, http or https, so a failure shows which
// protocol it concerns.
INSTANTIATE_TEST_SUITE_P(HttpEnHttps, QuarnWerker, testing::Bool(),
                         [](const auto& info) { return info.param ? "https" : "http"; });

TEST(OnlineRedactie, MasksSecretsQueriesAndKeyValues)
{
    OnlineRedactie::Vergeet();
    OnlineRedactie::BekendToken(QStringLiteral("T0K3N"));
    OnlineRedactie::BekendPartnerId(QStringLiteral("PARTNER1"));
    // A query is masked from the question mark to the next space, fragment included, and the
    // scheme may be in capitals. An escaped quote does not end a value, so x\"y disappears as a
    // whole. Outside an address a token value runs up to the ampersand, and a known secret is
    // masked anywhere in the text.
    const std::pair<const char*, const char*> gevallen[] = {
        {"Server request: https://h.example/m-1?bearer_token=abc&x=1 klaar",
         "Server request: https://h.example/m-1?*** klaar"},
        {"URL HTTP://127.0.0.1:5/p?q#frag", "URL HTTP://127.0.0.1:5/p?***"},
        {"\"bearer_token\" : \"nieuw\", \"life_time\": 60", "\"bearer_token\" : \"***\", \"life_time\": 60"},
        {"{\"client_key\":\"x\\\"y\"}", "{\"client_key\":\"***\"}"},
        {"vergeten: T0K3N en PARTNER1", "vergeten: *** en ***"},
        {"los bearer_token=abc&y", "los bearer_token=***&y"},
        {"niets geheims, http://h/p zonder vraag", "niets geheims, http://h/p zonder vraag"},
    };
    for (const auto& [in, uit] : gevallen)
        EXPECT_EQ(OnlineRedactie::Maskeer(QString::fromLatin1(in)), QString::fromLatin1(uit)) << in;
    // A secret can also be passed for a single call, without being made known first.
    EXPECT_EQ(OnlineRedactie::Maskeer(QStringLiteral("a SLEUTEL b"), {QStringLiteral("SLEUTEL")}),
              QStringLiteral("a *** b"));
    OnlineRedactie::Vergeet();
    // After Vergeet the same token passes unmasked, which shows that masking of plain text rests
    // on the secrets made known, not on their form.
    EXPECT_EQ(OnlineRedactie::Maskeer(QStringLiteral("T0K3N")), QStringLiteral("T0K3N"));
}

} // namespace
