// The online worker's controller against the services' stub on the loopback
// host: one worker at a time, its stop, its cut-off at tree close and the wait
// at the end of the program.

#include "online/ThreadQuarn.h"

#include "base/nsStirwen.h"
#include "online/OnlineDiensten.h"
#include "online/OnlineRedactie.h"
#include "support/LogCapture.h"
#include "support/OnlineServiceStub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The time is packed by hand: 8 is shifted up 22 bits and 15 up 16 bits, so the two don't overlap
// and the low 16 bits stay zero. A fixed moment keeps the worker's clock the same on each run.
const objDateTime kNu(objDate(10, 6, 2026), objTime((8u << 22) | (15u << 16)));

// The stub and the log capture live as long as one test. A controller is local to its test body,
// so it is gone, and its worker with it, before these members are.
class ThreadQuarnTest : public testing::Test
{
protected:
    // The old TestMode is read in the initializer, before the body overwrites it; setting it true
    // first would lose the value to restore.
    ThreadQuarnTest() : m_vorigeTestMode(nsStirwen::TestMode.load())
    {
        OnlineRedactie::Vergeet();
        nsStirwen::TestMode = true;
    }
    // Restoring here rather than in the tests also covers a test that a failed ASSERT leaves
    // early.
    ~ThreadQuarnTest() override { nsStirwen::TestMode = m_vorigeTestMode; }

    // Handed to the controllers as a function pointer, so it captures nothing and builds a fresh
    // set of options at each call.
    static Quarn::Opties Opties()
    {
        Quarn::Opties o;
        o.callPublic = true;
        o.testMode = true;
        o.connectTimeoutMs = 3000;
        o.exchangeTimeoutMs = 20'000;
        o.klok = [] { return kNu; };
        o.wachter = [](std::int64_t) { return true; }; // no rate-limit sleeping
        return o;
    }

    // Serves the workers' main-thread calls until the condition holds (10 s at most).
    static bool Tot(const std::function<bool()>& klaar)
    {
        // The condition is tested before the limit, so one that already holds returns true without
        // serving a call. A completion runs inside CheckSynchronize, on this thread, which is why
        // the conditions can read plain variables without a lock.
        const auto grens = Clock::now() + std::chrono::seconds(10);
        while (!klaar()) {
            if (Clock::now() > grens) return false;
            StwThread::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Serves the workers' main-thread calls for a while.
    static void Bedien(std::chrono::milliseconds duur)
    {
        // Unlike Tot this has no early exit: it gives a call that should not come the full time to
        // show itself.
        const auto grens = Clock::now() + duur;
        while (Clock::now() < grens) {
            StwThread::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static ThreadQuarnData TokenData()
    {
        ThreadQuarnData d;
        // The same 5 goes into the stub's Envelop in the replies below, so request and reply agree
        // on the kind.
        d.RequestKind = 5;
        d.EntrySerial = 17;
        d.EntryRequestId = "00112233445566778899aabbccddeeff";
        return d;
    }

    bool m_vorigeTestMode;
    OnlineServiceStub m_stub;
    LogCapture m_log;
};

TEST_F(ThreadQuarnTest, StopOnAnIdleControllerOnlyWritesItsLine)
{
    ThreadQuarn c(&Opties);
    c.Stop(false);
    EXPECT_TRUE(c.IsStopped());
    EXPECT_FALSE(c.IsClosing());
    // With no worker there is no thread id, and the line shows eight zeros in its place.
    EXPECT_TRUE(m_log.Contains(QStringLiteral("00:00:00:00 stop quarn-thread [00000000]: thread was niet gestart")))
        << m_log.Lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ThreadQuarnTest, AbortOnAnIdleControllerDoesNothing)
{
    ThreadQuarn c(&Opties);
    c.Abort();
    c.Abort();
    // Without a worker to cut off, Abort must leave the closing mark unset; a set mark would make
    // the next worker's end be forgotten.
    EXPECT_TRUE(c.IsStopped());
    EXPECT_FALSE(c.IsClosing());
    EXPECT_EQ(m_log.Count(QStringLiteral("stop quarn-thread")), 0);
}

TEST_F(ThreadQuarnTest, AWorkerThatEndsCompletesOnTheMainThreadAndSharesTheRateLimitState)
{
    m_stub.Server().Handle("POST", OnlineDiensten::kBrokerPad, [](const httplib::Request&, httplib::Response& r) {
        r.status = 200;
        r.set_header("X-Rate-Limit-Remaining", "3");
        r.set_content(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("tk-9", 60)), "text/xml");
    });
    ThreadQuarn c(&Opties);
    int voltooid = 0;
    std::optional<MyHeritageMatchComplete> antwoord;
    // The appended zero byte counts in the size, so the body is three bytes long.
    ASSERT_TRUE(c.Start(m_stub.BrokerUrl(), QByteArray("{}") + '\0', TokenData(), [&](Quarn& w) {
        ++voltooid;
        EXPECT_TRUE(IsMainThread());
        EXPECT_EQ(&w, c.Worker());
        EXPECT_EQ(c.Data().EntrySerial, 17u);
        // The reply is taken before Stop(true), because after that the controller no longer has
        // this worker.
        antwoord = w.NeemAntwoord();
        c.Stop(true);
    }));
    // Nothing has served the main-thread calls yet, so even a worker that is already done cannot
    // have completed. The next lines rely on that when they use Worker() for its thread id.
    EXPECT_FALSE(c.IsStopped());
    // The id is padded to eight hex digits in capitals: 0x1a2b would give [00001A2B].
    const QString start = QStringLiteral("00:00:00:00 start quarn-thread [") +
                          QStringLiteral("%1").arg(c.Worker()->ThreadID(), 8, 16, QLatin1Char('0')).toUpper() +
                          QLatin1Char(']');
    const QStringList regels = m_log.Lines();
    // Comparing the end of the line leaves whatever precedes the message free.
    EXPECT_TRUE(std::any_of(regels.begin(), regels.end(), [&](const QString& r) { return r.endsWith(start); }))
        << regels.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Tot([&] { return voltooid > 0; }));
    EXPECT_TRUE(c.IsStopped());
    EXPECT_EQ(c.Worker(), nullptr);
    ASSERT_TRUE(antwoord);
    EXPECT_EQ(antwoord->accessToken.token, QStringLiteral("tk-9"));
    EXPECT_EQ(c.Gedeeld()->rateLimiting.remaining.load(), 3);
    EXPECT_TRUE(m_log.Contains(QStringLiteral("]: normaal gestopt")));
    // Waiting after the completion must not run it a second time, hence the count of 1 checked
    // next.
    c.WachtOpWerkers();
    EXPECT_EQ(voltooid, 1);
    EXPECT_EQ(c.AantalEindigend(), 0u);
}

TEST_F(ThreadQuarnTest, ASecondStartIsRefusedAndItsBufferReleased)
{
    // The stalled reply keeps the first worker running while the second Start is tried.
    m_stub.Server().Stall("POST", OnlineDiensten::kBrokerPad);
    ThreadQuarn c(&Opties);
    ASSERT_TRUE(c.Start(m_stub.BrokerUrl(), "{}", TokenData(), {}));
    Quarn* const eerste = c.Worker();
    QByteArray buffer(64 * 1024, 'x');
    QByteArray houder = buffer; // shares the bytes while anyone else holds them
    EXPECT_FALSE(c.Start(m_stub.BrokerUrl(), std::move(buffer), TokenData(), {}));
    // QByteArray shares its bytes by reference count, and isDetached is true when houder is the
    // sole holder. Both the moved buffer and the refused Start must therefore have let go.
    EXPECT_TRUE(houder.isDetached()) << "the refused start still holds the buffer";
    EXPECT_EQ(c.Worker(), eerste);
    EXPECT_FALSE(c.IsStopped());
    EXPECT_TRUE(m_log.Contains(QStringLiteral("]: [FOUT] thread loopt nog")));
    c.Stop(false);
    EXPECT_TRUE(c.IsStopped());
}

TEST_F(ThreadQuarnTest, StopDuringAStalledExchangeReturnsAtOnceWithoutCompletion)
{
    m_stub.Server().Stall("POST", OnlineDiensten::kBrokerPad);
    ThreadQuarn c(&Opties);
    bool voltooid = false;
    ASSERT_TRUE(c.Start(m_stub.BrokerUrl(), "{}", TokenData(), [&](Quarn&) { voltooid = true; }));
    // Waiting for the request to reach the stub makes the stop fall inside the exchange, not
    // before the connection.
    ASSERT_TRUE(Tot([&] { return m_stub.Server().RequestCount() == 1; }));
    const auto begin = Clock::now();
    c.Stop(false);
    // The exchange timeout is 20 s, so a return within 200 ms shows the exchange was cancelled and
    // did not run out.
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(200));
    EXPECT_TRUE(c.IsStopped());
    EXPECT_EQ(c.Worker(), nullptr);
    // Stop(false) leaves no worker still ending, whereas Abort in the tests below leaves one.
    EXPECT_EQ(c.AantalEindigend(), 0u);
    EXPECT_FALSE(voltooid);
    EXPECT_TRUE(m_log.Contains(QStringLiteral("]: afgebroken")));
}

TEST_F(ThreadQuarnTest, AfterAbortAWorkersEndChangesNothing)
{
    OnlineServiceStub::Antwoord laat =
        OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("laat", 60)));
    // The 300 ms leave room for Abort between the request's arrival and the reply; the 500 ms of
    // serving further on then outlast it.
    laat.vertragingMs = 300;
    m_stub.BrokerAntwoord(laat);
    ThreadQuarn c(&Opties);
    bool voltooid = false;
    ASSERT_TRUE(c.Start(m_stub.BrokerUrl(), "{}", TokenData(), [&](Quarn&) { voltooid = true; }));
    ASSERT_TRUE(Tot([&] { return m_stub.Server().RequestCount() == 1; }));
    c.Abort();
    EXPECT_TRUE(c.IsClosing());
    EXPECT_TRUE(c.IsStopped());
    EXPECT_EQ(c.Worker(), nullptr);
    EXPECT_EQ(c.AantalEindigend(), 1u);
    c.Abort(); // the second does nothing
    EXPECT_TRUE(c.IsClosing());
    // Past the reply's delay: the cut-off worker has ended without completion.
    Bedien(std::chrono::milliseconds(500));
    EXPECT_FALSE(voltooid);
    EXPECT_TRUE(c.IsClosing());
    EXPECT_TRUE(c.IsStopped());

    // A start while closing runs, but its end is only forgotten.
    m_stub.WisScripts();
    m_stub.BrokerAntwoord(OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("t", 60))));
    ASSERT_TRUE(c.Start(m_stub.BrokerUrl(), "{}", TokenData(), [&](Quarn&) { voltooid = true; }));
    // The end is still handled through the main-thread calls, so IsStopped turns true while Tot
    // serves them, without the callback.
    ASSERT_TRUE(Tot([&] { return c.IsStopped(); }));
    EXPECT_FALSE(voltooid);
    EXPECT_EQ(c.Worker(), nullptr);

    // The next tree clears the mark: a worker's end completes again.
    c.SetClosing(false);
    ASSERT_TRUE(c.Start(m_stub.BrokerUrl(), "{}", TokenData(), [&](Quarn&) {
        voltooid = true;
        c.Stop(true);
    }));
    ASSERT_TRUE(Tot([&] { return voltooid; }));
    c.WachtOpWerkers();
    EXPECT_EQ(c.AantalEindigend(), 0u);
}

// What the person window's completion reaches: it goes with the window.
struct Venster
{
    int voltooiingen = 0;
    // The bytes lie in a heap block of their own, and the callback's 8192 exceed these 4096, so a
    // late completion would write to and replace freed memory.
    std::vector<char> gegevens = std::vector<char>(4096, 'v');
};

TEST_F(ThreadQuarnTest, ClosingDuringAStalledRequestThenEndingTheProgramTouchesNothingFreed)
{
    m_stub.Server().Stall("POST", OnlineDiensten::kBrokerPad);
    auto venster = std::make_unique<Venster>();
    // Declared after the window, so when an ASSERT leaves early the controller is destroyed first
    // and the callback's raw pointer stays valid until then.
    auto c = std::make_unique<ThreadQuarn>(&Opties);
    Venster* v = venster.get();
    ASSERT_TRUE(c->Start(m_stub.BrokerUrl(), "{}", TokenData(), [v](Quarn&) {
        ++v->voltooiingen;
        v->gegevens.assign(8192, 'w');
    }));
    ASSERT_TRUE(Tot([&] { return m_stub.Server().RequestCount() == 1; }));
    // A weak pointer keeps nothing alive, so its expiry later proves that the controller and the
    // worker both released the shared state.
    std::weak_ptr<QuarnGedeeld> gedeeld = c->Gedeeld();
    // The tree closes: the worker is cut off, not waited for.
    const auto begin = Clock::now();
    c->Abort();
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(50));
    EXPECT_EQ(c->AantalEindigend(), 1u);
    // The program ends: the controller waits for the cut-off worker before the
    // window and its tree go.
    const auto einde = Clock::now();
    c->WachtOpWerkers();
    // Far below the 20 s exchange timeout: the wait is short because Abort had already cancelled
    // the exchange.
    EXPECT_LT(Clock::now() - einde, std::chrono::milliseconds(200));
    EXPECT_EQ(c->AantalEindigend(), 0u);
    EXPECT_EQ(venster->voltooiingen, 0);
    c.reset();
    venster.reset();
    EXPECT_TRUE(gedeeld.expired());
    // Serves what might still be queued now that controller and window are gone; a leftover
    // completion would touch the freed window here.
    Bedien(std::chrono::milliseconds(150));
}

TEST_F(ThreadQuarnTest, DestroyingTheControllerCancelsAndWaitsForARunningWorker)
{
    m_stub.Server().Stall("POST", OnlineDiensten::kBrokerPad);
    // Declared outside the block because it is read after the controller's end, and the callback
    // holds a reference to it.
    bool voltooid = false;
    {
        // The block's end runs the destructor with the request still stalled and without a Stop or
        // Abort before it.
        ThreadQuarn c(&Opties);
        ASSERT_TRUE(c.Start(m_stub.BrokerUrl(), "{}", TokenData(), [&](Quarn&) { voltooid = true; }));
        ASSERT_TRUE(Tot([&] { return m_stub.Server().RequestCount() == 1; }));
    }
    Bedien(std::chrono::milliseconds(150));
    EXPECT_FALSE(voltooid);
}

} // namespace
