// Working through the online-search queue against the services' stub on the
// loopback host: the idle step's guards, the token and the match list of the
// direct way, the broker way, the completions' outcomes per server state, the
// attempt limit, deleted persons, the rate-limit wait, the export's hold and
// replies that cannot be read.

#include "online/OnlineVerwerking.h"

#include "base/ExportBezig.h"
#include "base/nsStirwen.h"
#include "online/MatchingRequestJson.h"
#include "online/OnlineBoom.h"
#include "online/OnlineRedactie.h"
#include "online/OnlineStoring.h"
#include "online/ThreadQuarn.h"
#include "online/Zoekwachtrij.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/LogCapture.h"
#include "support/OnlineServiceStub.h"
#include "tree/StamboomDiensten.h"

#include <QDateTime>
#include <QMutex>

#include <chrono>
#include <map>
#include <thread>

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;
using nsStirwenSettings::PreferencesOnlineServices;
using nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
using Nsprogrammasettings::ProgramSettings;

// The request id in a match list's path ("/matchingrequest-<id>").
std::string IdUitPad(const std::string& pad)
{
    // Takes what follows the last hyphen: "/matchingrequest-00ff" gives "00ff". Without a hyphen
    // the result is empty, which matches no id.
    const std::size_t streep = pad.rfind('-');
    return streep == std::string::npos ? std::string() : pad.substr(streep + 1);
}

// Fixture with a loaded tree of three persons, the stub as both services, and a real controller
// whose worker talks to it over HTTP. Tests put persons in the queue with Bied, set up replies
// with Diensten or a maker of their own, and then drive the idle pass by hand through Tot, Leeg or
// Stappen. The callbacks record which persons were refreshed and how long the worker was told to
// wait.
class Verwerking : public OnlineBoom
{
protected:
    void SetUp() override
    {
        // Both hold state for the whole process, so what an earlier test left behind must go
        // before the first check.
        OnlineRedactie::Vergeet();
        OnlineStoring::Wis();
        diensten = HuidigeStamboomDiensten();
        // Installs an empty callback and keeps the one that was there, which TearDown puts back.
        vraag = Stamboom::ZetZoekwachtrijVraag({});
        online = PreferencesOnlineServices;
        mh = PreferencesOnlineServicesMyHeritage;
        partnerId = ProgramSettings.OnlineService.PartnerId;
        matchingUrl = ProgramSettings.OnlineService.MatchingUrl;
        quarnUrl = nsStirwen::QuarnServerUrl();
        testMode = nsStirwen::TestMode;
        PreferencesOnlineServices.UseOnlineServices = true;
        PreferencesOnlineServices.UseMyHeritage = true;
        PreferencesOnlineServices.PrivacyFilter = false;
        // Back to the defaults first, so that preferences set elsewhere in the process do not
        // change the requests.
        PreferencesOnlineServicesMyHeritage = {};
        PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = true;
        ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
        ProgramSettings.OnlineService.MatchingUrl = stub.MatchingBasis();
        nsStirwen::ZetQuarnServerUrl(stub.BrokerUrl());
        nsStirwen::OnlineState = 0;
        nsStirwen::TestMode = true;
        // Comes before the tree is loaded; the assert after Laad checks that the loaded tree
        // really has a queue.
        OnlineZoeken::Installeer();
        OnlineBoom::SetUp();
        Mens(1, 1, QStringLiteral("Jan"), QStringLiteral("Dam"));
        Mens(2, 1, QStringLiteral("Piet"), QStringLiteral("Dam"));
        Mens(3, 2, QStringLiteral("Marie"), QStringLiteral("Berg"));
        Laad();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs. It can
        // cope with that, as resetting an empty pointer does nothing.
        ASSERT_NE(Rij(), nullptr);

        // The options are put together when the controller asks for them, not here. That is why a
        // test body can still change the way of calling or the clock after SetUp.
        controller = std::make_unique<ThreadQuarn>([this] {
            Quarn::Opties o;
            o.callPublic = PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen;
            o.partnerId = QStringLiteral("partner-1");
            o.testMode = true;
            o.connectTimeoutMs = 3000;
            o.exchangeTimeoutMs = 20'000;
            if (vasteKlok) o.klok = vasteKlok;
            // Stands in for the real wait and returns at once. It is called for the worker, hence
            // the mutex; waits of zero are left out, so the list holds just the real delays in
            // milliseconds.
            o.wachter = [this](std::int64_t ms) {
                if (ms > 0) {
                    const QMutexLocker slot(&wachtMutex);
                    wachttijden.push_back(ms);
                }
                return true;
            };
            return o;
        });
        // The connections to the main window, replaced by recorders. The tree is looked up at each
        // call, so no pointer to an older tree is kept.
        OnlineVerwerking::Venster v;
        v.boom = [this] { return boom.get(); };
        v.ververs = [this](std::uint32_t p) { ververst.push_back(p); };
        v.huidig = [] { return 1u; };
        v.toonOpnieuw = [this] { ++opnieuwGetoond; };
        verwerking = std::make_unique<OnlineVerwerking>(*controller, v);
    }

    void TearDown() override
    {
        OnlineStoring::Wis();
        OnlineStoring::ZetWachttijd(-1);
        // The order matters: first the object that uses the controller, then the controller with
        // its worker, and only then the queue and the tree they work on. The other way round a
        // late completion could reach a tree that is gone.
        verwerking.reset();
        controller.reset();
        if (boom) OnlineZoeken::Sluit(*boom);
        OnlineBoom::TearDown();
        // These two go back to fixed values, while the settings below return to what SetUp found.
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::OnlineState = 0;
        nsStirwen::TestMode = testMode;
        nsStirwen::ZetQuarnServerUrl(quarnUrl);
        PreferencesOnlineServices = online;
        PreferencesOnlineServicesMyHeritage = mh;
        ProgramSettings.OnlineService.PartnerId = partnerId;
        ProgramSettings.OnlineService.MatchingUrl = matchingUrl;
        ZetStamboomDiensten(diensten);
        Stamboom::ZetZoekwachtrijVraag(vraag);
    }

    // Looked up again at each call, and valid only while the tree exists. The result is null when
    // the tree has no queue.
    Zoekwachtrij* Rij() const { return OnlineZoeken::Van(*boom); }
    // Offers one person and tells whether an entry was added. False is a normal outcome, for
    // example when the person's request is already running.
    bool Bied(std::uint32_t p, std::int32_t reden = 2, std::int32_t relatie = 4)
    {
        return OnlineZoeken::ZoekOpdrachtToevoegen(*boom, p, reden, relatie, false);
    }

    // The services answer as the real ones would: a token, and for every
    // request id the queue holds its matches naming the person sent.
    void Diensten(int levensduur = 2 * 24 * 60)
    {
        std::map<std::string, std::string> perId;
        std::map<std::string, std::string> perJson;
        for (const auto& [v, e] : Rij()->Rij()) {
            const std::string individu = IndividualId(*boom, std::uint32_t(e.Person)).toStdString();
            perId[e.RequestId.toStdString()] = individu;
            perJson[e.Json.toStdString()] = e.RequestId.toStdString();
        }
        // Tells the two kinds of broker message apart by content: a body that contains the JSON of
        // a queued entry gets that entry's matches, and anything else is taken as a request for a
        // token. The maps are captured by value because the maker outlives this function.
        stub.BrokerMaker([levensduur, perId, perJson](const OnlineServiceStub::Verzoek& rq) {
            for (const auto& [json, id] : perJson)
                if (rq.body.find(json) != std::string::npos)
                    return OnlineServiceStub::Xml(OnlineServiceStub::Envelop(
                        4, OnlineServiceStub::Matches(id, perId.at(id))));
            return OnlineServiceStub::Xml(
                OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("tk-1", levensduur)));
        });
        stub.MatchLijstMaker([perId](const OnlineServiceStub::Verzoek& rq) {
            const std::string id = IdUitPad(rq.pad);
            const auto it = perId.find(id);
            // An id that was not in the snapshot gets a 404, which the completion treats as the
            // service being offline.
            return it == perId.end() ? OnlineServiceStub::Json(OnlineServiceStub::Fout(404, "unknown"), 404)
                                     : OnlineServiceStub::Json(OnlineServiceStub::Matches(id, it->second));
        });
    }

    // Idle passes and the workers' main-thread calls until the condition holds (10 s at most).
    bool Tot(const std::function<bool()>& klaar, bool stappen = true)
    {
        const auto grens = Clock::now() + std::chrono::seconds(10);
        // The condition is tested before every pass, so no further request starts once it holds.
        while (!klaar()) {
            if (Clock::now() > grens) return false;
            if (stappen) verwerking->Stap();
            StwThread::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Leeg()
    {
        // The queue can be empty while the worker is still finishing, so the controller must have
        // stopped as well.
        return Tot([this] { return Rij()->IsLeeg() && controller->IsStopped(); });
    }
    // Passes for a while with nothing expected to change.
    void Stappen(std::chrono::milliseconds duur)
    {
        const auto grens = Clock::now() + duur;
        while (Clock::now() < grens) {
            verwerking->Stap();
            StwThread::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Reads a fresh copy of the person's record at each call. Within this class the name hides the
    // base class function that adds a person; Mens, being in the base, still reaches that one.
    PERSOON Persoon(std::uint32_t p) { return boom->GeefPersoon(p).Persoon; }
    MyHeritageMatch Match(std::int32_t p) { return boom->MatchVanPersoon(p, 1); }

    OnlineServiceStub stub;
    LogCapture log;
    // TearDown resets these two by hand. Members are destroyed in reverse order, so the mutex and
    // the list of waits further down would otherwise disappear before the controller whose worker
    // uses them.
    std::unique_ptr<ThreadQuarn> controller;
    std::unique_ptr<OnlineVerwerking> verwerking;
    std::vector<std::uint32_t> ververst;
    int opnieuwGetoond = 0;
    std::function<objDateTime()> vasteKlok; // now for the worker's replies, when set
    // Guards wachttijden, which the worker fills and the test thread reads.
    QMutex wachtMutex;
    std::vector<std::int64_t> wachttijden;

    StamboomDiensten diensten;
    Stamboom::ZoekwachtrijVraag vraag;
    nsStirwenSettings::TPreferencesOnlineServices online;
    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage mh;
    QString partnerId;
    QString matchingUrl;
    QString quarnUrl;
    bool testMode = false;
};

TEST_F(Verwerking, DirectWayAsksATokenThenTheMatchListsAndStoresEachPerson)
{
    ASSERT_TRUE(Bied(1));
    ASSERT_TRUE(Bied(2));
    // A copy, since the entries leave the queue as they are completed. It is ordered by sequence
    // number, which is also the order in which the requests are expected.
    const std::map<std::uint64_t, QuarnEntry> rij = Rij()->Rij();
    Diensten();
    ASSERT_TRUE(Leeg());

    // One token for both, then one match list per entry, each with its own id and body.
    EXPECT_EQ(stub.BrokerVerzoeken().size(), 1u);
    const auto lijsten = stub.MatchLijstVerzoeken();
    ASSERT_EQ(lijsten.size(), 2u);
    auto e = rij.begin();
    for (const auto& rq : lijsten) {
        EXPECT_EQ(IdUitPad(rq.pad), e->second.RequestId.toStdString());
        EXPECT_EQ(rq.body, e->second.Json.toStdString());
        EXPECT_NE(rq.query.find("bearer_token=tk-1"), std::string::npos);
        ++e;
    }
    for (std::int32_t p : {1, 2}) {
        EXPECT_TRUE(Persoon(std::uint32_t(p)).Vlag(PersoonVlag::OnlineGezocht)) << p;
        EXPECT_EQ(Persoon(std::uint32_t(p)).AantalMatches, Match(p).GetMatchCount()) << p;
        EXPECT_GT(Match(p).GetMatchCount(), 0) << p;
        // The map's first key belongs to person 1 and the next to person 2, in the order of the
        // offers above.
        EXPECT_EQ(Match(p).GetRequestId(),
                  rij.at(p == 1 ? rij.begin()->first : std::next(rij.begin())->first).RequestId.toStdString());
    }
    EXPECT_FALSE(Persoon(3).Vlag(PersoonVlag::OnlineGezocht));
    // The tab shows each person as searched at the start and with its result at the end.
    EXPECT_EQ(std::count(ververst.begin(), ververst.end(), 1u), 2);
    EXPECT_EQ(std::count(ververst.begin(), ververst.end(), 2u), 2);
    EXPECT_EQ(nsStirwen::OnlineState, 0);
    EXPECT_EQ(controller->Gedeeld()->Token().attempts, 0);
}

TEST_F(Verwerking, BrokerWaySendsOneMatchingRequestPerEntry)
{
    PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = false;
    ASSERT_TRUE(Bied(3));
    // Copied before the run, because the entry itself is removed once its reply has been handled.
    const QuarnEntry kop = *Rij()->Kop();
    Diensten();
    ASSERT_TRUE(Leeg());
    const auto broker = stub.BrokerVerzoeken();
    // A single message does it: the broker way fetches no token first, and the entry's JSON
    // travels inside the message.
    ASSERT_EQ(broker.size(), 1u);
    EXPECT_NE(broker[0].body.find("<MessageType>3</MessageType>"), std::string::npos);
    EXPECT_NE(broker[0].body.find(kop.Json.toStdString()), std::string::npos);
    EXPECT_TRUE(stub.MatchLijstVerzoeken().empty());
    EXPECT_EQ(Match(3).GetRequestId(), kop.RequestId.toStdString());
    EXPECT_TRUE(Persoon(3).Vlag(PersoonVlag::OnlineGezocht));
}

TEST_F(Verwerking, NoRequestStartsWhileAGuardHolds)
{
    ASSERT_TRUE(Bied(1));
    Diensten();
    struct Geval
    {
        const char* naam;
        std::function<void()> zet;
        std::function<void()> terug;
    };
    // Each case sets one guard and lifts it again, so every guard is shown to be enough by itself.
    const std::vector<Geval> gevallen{
        {"read-only", [] { nsStirwen::ReadOnlyMode = true; }, [] { nsStirwen::ReadOnlyMode = false; }},
        {"paused", [] { nsStirwen::OnlineState = 2; }, [] { nsStirwen::OnlineState = 0; }},
        {"switched off", [] { nsStirwen::OnlineState = 3; }, [] { nsStirwen::OnlineState = 0; }},
        {"export", [] { nsStirwen::ExportBezig = true; }, [] { nsStirwen::ExportBezig = false; }},
        {"text maintenance", [] { OnlineZoeken::ZetPauze(true); }, [] { OnlineZoeken::ZetPauze(false); }},
        {"controller closing", [this] { controller->SetClosing(true); }, [this] { controller->SetClosing(false); }},
    };
    // Six guards in two ways of calling give twelve combinations, with 20 ms of passes each.
    for (const bool direct : {true, false}) {
        PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = direct;
        for (const Geval& g : gevallen) {
            g.zet();
            Stappen(std::chrono::milliseconds(20));
            // No pass is made between lifting the guard and the checks, so lifting it cannot
            // itself start the request.
            g.terug();
            EXPECT_TRUE(controller->IsStopped()) << g.naam;
            EXPECT_FALSE(Rij()->Kop()->InProgress) << g.naam;
        }
    }
    EXPECT_TRUE(stub.BrokerVerzoeken().empty());
    EXPECT_TRUE(stub.MatchLijstVerzoeken().empty());
    // Once the guards are gone the queue runs.
    ASSERT_TRUE(Leeg());
    // The last turn of the loop left the preference on the broker way, so this final run goes
    // through the broker.
    EXPECT_TRUE(Persoon(1).Vlag(PersoonVlag::OnlineGezocht));
}

TEST_F(Verwerking, ThePersonsListPausesTheTreesIdleHookButNotTheMainWindowsStep)
{
    ASSERT_TRUE(Bied(1));
    Diensten();
    // The hook refers to this fixture, so it is emptied again at the end of the test, before the
    // object it calls is destroyed.
    OnlineZoeken::ZetStap([this](Stamboom&) { verwerking->Stap(); });
    boom->PersonenlijstActief = true;
    for (int i = 0; i < 20; ++i) {
        // Enters through the tree's own idle function, which looks at PersonenlijstActief. Leeg
        // further down calls Stap directly and so passes that check by.
        boom->VerwerkZoekwachtrij();
        StwThread::CheckSynchronize();
    }
    EXPECT_TRUE(controller->IsStopped());
    EXPECT_TRUE(stub.BrokerVerzoeken().empty());
    // The main window's own idle pass does not look at the pause.
    ASSERT_TRUE(Leeg());
    boom->PersonenlijstActief = false;
    OnlineZoeken::ZetStap({});
    EXPECT_TRUE(Persoon(1).Vlag(PersoonVlag::OnlineGezocht));
}

TEST_F(Verwerking, SixRefusedTokensSwitchToOfflineAndNoSeventhIsSent)
{
    struct Geval
    {
        const char* naam;
        OnlineServiceStub::Antwoord antwoord;
    };
    // Refused as unauthorised (the worker counts), or answered without a
    // valid token (the completion counts: a life time under half an hour).
    // A refusal of another kind (400 bad request, 403, 502, a redirect: states
    // 5 and 6) counts as well: the head is never asked for without end.
    const auto metStatus = [](int status) {
        OnlineServiceStub::Antwoord a = OnlineServiceStub::Xml("weg", status);
        // The target is another port, so a client that followed the redirect would not come back
        // to the stub.
        if (status / 100 == 3) a.headers.emplace("Location", "https://127.0.0.1:1/elders");
        return a;
    };
    const std::vector<Geval> gevallen{
        {"401", OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Fout(401, "no")), 401)},
        {"short-lived", OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("tk-k", 10)))},
        {"400", metStatus(400)},
        {"403", metStatus(403)},
        {"502", metStatus(502)},
        {"301", metStatus(301)},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        nsStirwen::OnlineState = 0;
        OnlineStoring::Wis();
        // A new token object also starts with zero attempts; without it the second case would
        // begin at the six of the first.
        controller->Gedeeld()->ZetToken(MyHeritageAccessToken());
        // The stub's record and the log keep growing over the cases, so the checks compare with
        // the counts from just before each case.
        const std::size_t voor = stub.BrokerVerzoeken().size();
        const int regelsVoor =
            log.Count(QStringLiteral("Maximum aantal pogingen voor het verkrijgen van een access token bereikt"));
        {
            const QMutexLocker slot(&wachtMutex);
            wachttijden.clear();
        }
        Rij()->Wis();
        ASSERT_TRUE(Bied(1));
        stub.WisScripts();
        // One scripted answer is enough for all attempts, as the last answer keeps being served.
        stub.BrokerAntwoord(g.antwoord);
        ASSERT_TRUE(Tot([] { return nsStirwen::OnlineState == 2; }));
        // Goes on with passes for a while after the switch to offline, so that a seventh request
        // would have the time to show up.
        Stappen(std::chrono::milliseconds(100));
        EXPECT_EQ(stub.BrokerVerzoeken().size() - voor, 6u);
        EXPECT_TRUE(stub.MatchLijstVerzoeken().empty());
        // One line, and the tab's cause; the queue no longer holds the person.
        EXPECT_EQ(log.Count(QStringLiteral("Maximum aantal pogingen voor het verkrijgen van een access token bereikt")) -
                      regelsVoor,
                  1);
        // The count is kept after the stop, so it shows the limit that was reached.
        EXPECT_EQ(controller->Gedeeld()->Token().attempts, 6);
        EXPECT_EQ(OnlineStoring::Huidig(), OnlineStoring::Oorzaak::TeVeelPogingen);
        EXPECT_TRUE(OnlineStoring::IsNietGezocht(1));
        EXPECT_FALSE(OnlineStoring::MagOpnieuw());
        EXPECT_TRUE(Rij()->IsLeeg());
        EXPECT_FALSE(Persoon(1).Vlag(PersoonVlag::OnlineGezocht));
        // Each retry waited longer than the one before, on the worker.
        const QMutexLocker slot(&wachtMutex);
        // Six requests have five waits between them, from 5000 ms and doubling each time: 5000 * 2
        // * 2 * 2 * 2 = 80000. Each value is looked up anywhere in the list.
        for (const std::int64_t ms : {5'000, 10'000, 20'000, 40'000, 80'000})
            EXPECT_NE(std::find(wachttijden.begin(), wachttijden.end(), ms), wachttijden.end()) << ms;
    }
}

// Without a connection the token request fails: one log line also outside
// test mode, the cause for the tab, and the persons of the emptied queue
// marked as not searched; the cause passes after its wait.
TEST_F(Verwerking, NoConnectionStopsWithItsCauseAndPassesAfterTheWait)
{
    nsStirwen::TestMode = false;
    OnlineStoring::Wis();
    // Points past the stub to a loopback port where no service is expected, so connecting fails
    // and no HTTP status comes back.
    nsStirwen::ZetQuarnServerUrl(QStringLiteral("http://127.0.0.1:1/Quarnserver.ashx"));
    ASSERT_TRUE(Bied(1));
    ASSERT_TRUE(Bied(2));
    ASSERT_TRUE(Tot([this] { return nsStirwen::OnlineState == 2 && controller->IsStopped(); }));
    EXPECT_TRUE(Rij()->IsLeeg());
    EXPECT_EQ(OnlineStoring::Huidig(), OnlineStoring::Oorzaak::GeenVerbinding);
    EXPECT_EQ(OnlineStoring::Tekst(OnlineStoring::Huidig()), QStringLiteral("geen verbinding"));
    EXPECT_TRUE(OnlineStoring::IsNietGezocht(1));
    EXPECT_TRUE(OnlineStoring::IsNietGezocht(2));
    // Person 3 was not queued, so the stop must not mark this person as missed.
    EXPECT_FALSE(OnlineStoring::IsNietGezocht(3));
    EXPECT_EQ(log.Count(QStringLiteral("Online zoeken gestopt: geen verbinding")), 1);
    // A failed connection is not a refused token and does not count towards the limit of six; the
    // queue stops after it for a reason of its own.
    EXPECT_EQ(controller->Gedeeld()->Token().attempts, 0);
    EXPECT_FALSE(OnlineStoring::MagOpnieuw());
    // With a wait of 0 the cause has passed at once, so trying again is allowed without the test
    // having to wait.
    OnlineStoring::ZetWachttijd(0);
    EXPECT_TRUE(OnlineStoring::MagOpnieuw());
    OnlineStoring::ZetWachttijd(-1);
    OnlineStoring::Wis();
}

TEST_F(Verwerking, ATokenRefusedFewerThanSixTimesKeepsTheHeadStartedUntilOneComes)
{
    ASSERT_TRUE(Bied(1));
    const QuarnEntry kop = *Rij()->Kop();
    stub.BrokerAntwoord(OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Fout(401, "no")), 401));
    // Tot tests the condition before each pass, so it returns after the first refusal has been
    // handled and before a second request can start. That is why exactly one attempt is expected
    // below.
    ASSERT_TRUE(Tot([this] { return !stub.BrokerVerzoeken().empty() && controller->IsStopped(); }));
    ASSERT_NE(Rij()->Kop(), nullptr);
    EXPECT_EQ(Rij()->Kop()->Volgnummer, kop.Volgnummer);
    // The entry stays marked as started: it keeps its place and sequence number, and the next pass
    // asks for a token again for the same head.
    EXPECT_TRUE(Rij()->Kop()->InProgress);
    EXPECT_EQ(controller->Gedeeld()->Token().attempts, 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Server: bad token")));
    // The refused head is still in the queue, so the snapshot includes it and its match list will
    // be answered.
    Diensten();
    ASSERT_TRUE(Leeg());
    EXPECT_EQ(controller->Gedeeld()->Token().attempts, 0);
    EXPECT_EQ(Match(1).GetRequestId(), kop.RequestId.toStdString());
}

// A token of an hour is valid at once (until half an hour before it ends): the
// match list is read with it straight away, also late in the evening.
TEST_F(Verwerking, AnHourTokenIsUsedAtOnce)
{
    // At 23:50 a 60-minute token ends at 0:50 the next day, and less half an hour that is 0:20,
    // still ahead. A comparison of the times alone, without the date, would call it expired.
    vasteKlok = [] { return objDateTime(objDate(10, 6, 2026), objTime(objTime::Pack(23, 50, 0, 0))); };
    // The token judges its validity by its own clock, so it needs the same fixed time as the
    // worker's replies.
    controller->Gedeeld()->ZetToken(MyHeritageAccessToken(vasteKlok));
    ASSERT_TRUE(Bied(1));
    const QuarnEntry kop = *Rij()->Kop();
    Diensten(60);
    ASSERT_TRUE(Leeg());
    EXPECT_EQ(stub.BrokerVerzoeken().size(), 1u);
    ASSERT_EQ(stub.MatchLijstVerzoeken().size(), 1u);
    EXPECT_EQ(IdUitPad(stub.MatchLijstVerzoeken()[0].pad), kop.RequestId.toStdString());
    EXPECT_TRUE(controller->Gedeeld()->Token().valid);
    EXPECT_EQ(controller->Gedeeld()->Token().attempts, 0);
    EXPECT_EQ(Match(1).GetRequestId(), kop.RequestId.toStdString());
}

// A token that lives less than half an hour is no valid token: the attempt
// counts and the same head asks again, after a back-off, on the next pass.
TEST_F(Verwerking, ATokenOfLessThanHalfAnHourIsNotValidAndTheSameHeadAsksAgain)
{
    // At 8:00 a token of 20 minutes ends at 8:20; less half an hour that is 7:50, which has
    // already passed.
    vasteKlok = [] { return objDateTime(objDate(10, 6, 2026), objTime(objTime::Pack(8, 0, 0, 0))); };
    controller->Gedeeld()->ZetToken(MyHeritageAccessToken(vasteKlok));
    ASSERT_TRUE(Bied(1));
    const QuarnEntry kop = *Rij()->Kop();
    stub.BrokerAntwoord(OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("tk-kort", 20))));
    // Exactly one pass, after which only the running worker is followed, so the second token
    // request cannot start before the checks below.
    verwerking->Stap();
    ASSERT_TRUE(Tot([this] { return controller->IsStopped(); }, false));
    EXPECT_EQ(stub.BrokerVerzoeken().size(), 1u);
    EXPECT_TRUE(stub.MatchLijstVerzoeken().empty());
    // The token's text is stored even though it may not be used; the valid field decides, not the
    // presence of a text.
    EXPECT_EQ(controller->Gedeeld()->Token().token, QStringLiteral("tk-kort"));
    EXPECT_FALSE(controller->Gedeeld()->Token().valid);
    EXPECT_EQ(controller->Gedeeld()->Token().attempts, 1);
    ASSERT_NE(Rij()->Kop(), nullptr);
    EXPECT_EQ(Rij()->Kop()->Volgnummer, kop.Volgnummer);
    EXPECT_TRUE(Rij()->Kop()->InProgress);

    Diensten(60);
    ASSERT_TRUE(Leeg());
    // The short-lived token and the new one. With 60 minutes the limit is 8:30, so the second is
    // valid at 8:00 and the match list follows.
    EXPECT_EQ(stub.BrokerVerzoeken().size(), 2u);
    ASSERT_EQ(stub.MatchLijstVerzoeken().size(), 1u);
    EXPECT_TRUE(controller->Gedeeld()->Token().valid);
    EXPECT_EQ(controller->Gedeeld()->Token().attempts, 0);
    {
        const QMutexLocker slot(&wachtMutex);
        // The first step of the back-off, in milliseconds, recorded when the same head asked for
        // the second time.
        EXPECT_NE(std::find(wachttijden.begin(), wachttijden.end(), 5'000), wachttijden.end());
    }
    EXPECT_EQ(Match(1).GetRequestId(), kop.RequestId.toStdString());
}

TEST_F(Verwerking, DeletedHeadsAreDroppedWithOneLineEach)
{
    ASSERT_TRUE(Bied(1));
    // Entries of persons the tree no longer holds, put in front.
    Zoekwachtrij& rij = *Rij();
    // Copied before the queue is wiped, as the entry that Kop points to disappears with it.
    const QuarnEntry echt = *rij.Kop();
    rij.Wis();
    for (std::int32_t weg : {97, 98}) {
        // The tree holds persons 1 to 3, so 97 and 98 do not exist in it. The entries are
        // otherwise copies of a real one, which leaves the missing person as the reason to drop
        // them.
        QuarnEntry e = echt;
        e.Person = weg;
        rij.Voegtoe(e);
    }
    rij.Voegtoe(echt);
    Diensten();
    ASSERT_TRUE(Leeg());
    EXPECT_EQ(log.Count(QStringLiteral("Quarn: persoon is inmiddels verwijderd")), 2);
    // The dropped entries cost no request: just the entry of person 1 reaches the service, and it
    // is not held up by the two in front.
    EXPECT_EQ(stub.MatchLijstVerzoeken().size(), 1u);
    EXPECT_TRUE(Persoon(1).Vlag(PersoonVlag::OnlineGezocht));
}

TEST_F(Verwerking, AMatchListAnswered429IsAskedAgainAfterItsWait)
{
    ASSERT_TRUE(Bied(1));
    const QuarnEntry kop = *Rij()->Kop();
    Diensten();
    const std::string individu = IndividualId(*boom, 1).toStdString();
    // Atomic because the maker that counts runs on a thread of the stub, not on that of the test.
    std::atomic<int> keer{0};
    // Replaces the match-list maker of Diensten, whose broker part stays in use for the token.
    stub.MatchLijstMaker([&](const OnlineServiceStub::Verzoek& rq) {
        // The old value is compared, so the first request alone is refused and the later ones get
        // their matches.
        if (keer++ == 0) {
            OnlineServiceStub::Antwoord a = OnlineServiceStub::Json(OnlineServiceStub::Fout(429, "slow", 7), 429);
            a.headers.emplace("Retry-After", "7");
            return a;
        }
        return OnlineServiceStub::Json(OnlineServiceStub::Matches(IdUitPad(rq.pad), individu));
    });
    ASSERT_TRUE(Leeg());
    const auto lijsten = stub.MatchLijstVerzoeken();
    ASSERT_EQ(lijsten.size(), 2u);
    // The same path and body twice: the entry was kept and sent again, not replaced by a new one
    // with another id.
    EXPECT_EQ(lijsten[0].pad, lijsten[1].pad);
    EXPECT_EQ(lijsten[0].body, lijsten[1].body);
    // The second waited the seven seconds the service asked for.
    {
        const QMutexLocker slot(&wachtMutex);
        // Seven seconds, recorded in milliseconds. The waiter returns at once, so the test itself
        // does not take that long.
        EXPECT_NE(std::find(wachttijden.begin(), wachttijden.end(), 7000), wachttijden.end());
    }
    EXPECT_TRUE(log.Contains(QStringLiteral("Server: wait")));
    EXPECT_EQ(Match(1).GetRequestId(), kop.RequestId.toStdString());
    EXPECT_EQ(nsStirwen::OnlineState, 0);
}

TEST_F(Verwerking, AMatchListAnswered401AsksForANewTokenAndKeepsTheEntry)
{
    ASSERT_TRUE(Bied(1));
    Diensten();
    const std::string individu = IndividualId(*boom, 1).toStdString();
    std::atomic<int> keer{0};
    stub.MatchLijstMaker([&](const OnlineServiceStub::Verzoek& rq) {
        if (keer++ == 0) return OnlineServiceStub::Json(OnlineServiceStub::Fout(401, "expired"), 401);
        return OnlineServiceStub::Json(OnlineServiceStub::Matches(IdUitPad(rq.pad), individu));
    });
    ASSERT_TRUE(Leeg());
    // The order is token, list refused with 401, new token, list answered: two requests at each
    // service. The good token at the end brings the attempts back to 0.
    EXPECT_EQ(stub.BrokerVerzoeken().size(), 2u);
    EXPECT_EQ(stub.MatchLijstVerzoeken().size(), 2u);
    EXPECT_TRUE(Persoon(1).Vlag(PersoonVlag::OnlineGezocht));
    EXPECT_EQ(controller->Gedeeld()->Token().attempts, 0);
}

TEST_F(Verwerking, MatchListOutcomesPerState)
{
    struct Geval
    {
        const char* naam;
        OnlineServiceStub::Antwoord antwoord;
        std::int32_t state;
        bool rijLeeg; // the whole queue went (states 2 and 3) or only the head
        const char* regel;
    };
    // A bad request (state 5) and an unknown error (state 6) concern the head alone, so the second
    // person stays queued. A 404 means state 2, the service is offline, and takes the whole queue
    // along. An empty reply leaves the state at 0.
    const std::vector<Geval> gevallen{
        {"400", OnlineServiceStub::Json(OnlineServiceStub::Fout(400, "bad"), 400), 5, false, "Server: bad request"},
        {"418", OnlineServiceStub::Json("{}", 418), 6, false, "Server: unknown error"},
        {"404", OnlineServiceStub::Json("{}", 404), 2, true, "Server: offline"},
        // Answered, but without a record: nothing merged, the head goes.
        {"empty", OnlineServiceStub::Json(""), 0, false, nullptr},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        nsStirwen::OnlineState = 0;
        // Also removes the second person, who stays behind in the cases that drop just the head.
        Rij()->Wis();
        ASSERT_TRUE(Bied(1));
        ASSERT_TRUE(Bied(2));
        // The key of the second entry, noted now because that entry must be the new head once the
        // first is gone.
        const std::uint64_t tweede = std::next(Rij()->Rij().begin())->first;
        Diensten();
        stub.MatchLijstMaker([&](const OnlineServiceStub::Verzoek&) { return g.antwoord; });
        const std::size_t voor = stub.MatchLijstVerzoeken().size();
        const int regels = g.regel ? log.Count(QString::fromLatin1(g.regel)) : 0;
        // One pass: the token (first case only) chains the match list in its completion.
        verwerking->Stap();
        // Without further passes, since another one would start the second person's request and
        // spoil the counts.
        ASSERT_TRUE(Tot([&] { return controller->IsStopped(); }, false));
        EXPECT_EQ(stub.MatchLijstVerzoeken().size(), voor + 1);
        EXPECT_EQ(nsStirwen::OnlineState, g.state);
        if (g.rijLeeg) {
            EXPECT_TRUE(Rij()->IsLeeg());
        } else {
            ASSERT_EQ(Rij()->Aantal(), 1u);
            EXPECT_EQ(Rij()->Kop()->Volgnummer, tweede);
        }
        if (g.regel) {
            EXPECT_EQ(log.Count(QString::fromLatin1(g.regel)), regels + 1);
        }
        EXPECT_FALSE(Persoon(1).Vlag(PersoonVlag::OnlineGezocht));
        // The stored match of a person without a result has an empty request id, so this shows
        // that nothing was merged.
        EXPECT_EQ(Match(1).GetRequestId(), std::string());
        // The person the completion refreshed.
        ASSERT_FALSE(ververst.empty());
        EXPECT_EQ(ververst.back(), 1u);
    }
}

TEST_F(Verwerking, ACompletionDuringAnExportPutsItsEntryBackToWaiting)
{
    ASSERT_TRUE(Bied(1));
    Diensten();
    // A token that is valid until 2100 is in place beforehand, so the first pass goes straight to
    // the match list and the one request under way is the one this test is about.
    controller->Gedeeld()->ZetToken([] {
        MyHeritageAccessToken t;
        t.token = QStringLiteral("tk-0");
        t.SetExpires(objDateTime(objDate(1, 1, 2100), objTime(0)));
        return t;
    }());
    const std::string individu = IndividualId(*boom, 1).toStdString();
    stub.MatchLijstMaker([&](const OnlineServiceStub::Verzoek& rq) {
        OnlineServiceStub::Antwoord a = OnlineServiceStub::Json(OnlineServiceStub::Matches(IdUitPad(rq.pad), individu));
        // Holds the reply back long enough for the export to begin while the request is still
        // running.
        a.vertragingMs = 200;
        return a;
    });
    verwerking->Stap();
    ASSERT_FALSE(controller->IsStopped());
    {
        // The export lasts as long as this block, so the reply comes in while it holds. The tree
        // may not change then, and the completion cannot store its result.
        const nsStirwen::ExportBezigScope export_;
        ASSERT_TRUE(Tot([this] { return controller->IsStopped(); }, false));
        ASSERT_EQ(Rij()->Aantal(), 1u);
        // Not dropped and not left as started: the entry waits again, so its request can be
        // repeated later.
        EXPECT_FALSE(Rij()->Kop()->InProgress);
        EXPECT_FALSE(Persoon(1).Vlag(PersoonVlag::OnlineGezocht));
        Stappen(std::chrono::milliseconds(50));
        EXPECT_EQ(stub.MatchLijstVerzoeken().size(), 1u);
    }
    // After the export the queue goes on.
    ASSERT_TRUE(Leeg());
    // The reply that came during the export was not kept, so the list is asked for a second time.
    EXPECT_EQ(stub.MatchLijstVerzoeken().size(), 2u);
    EXPECT_TRUE(Persoon(1).Vlag(PersoonVlag::OnlineGezocht));
}

TEST_F(Verwerking, AnOfferDuringABrokerRequestMergesUnderThePersonSent)
{
    PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = false;
    ASSERT_TRUE(Bied(1));
    const QuarnEntry kop = *Rij()->Kop();
    Diensten();
    // Replaces the broker maker of Diensten and answers with person 1's request id whatever is
    // sent. The individual id is worked out here, on the test thread, and captured as a copy, so
    // the stub's thread does not touch the tree.
    stub.BrokerMaker([&, individu = IndividualId(*boom, 1).toStdString()](const OnlineServiceStub::Verzoek&) {
        OnlineServiceStub::Antwoord a = OnlineServiceStub::Xml(
            OnlineServiceStub::Envelop(4, OnlineServiceStub::Matches(kop.RequestId.toStdString(), individu)));
        // Keeps the request open while the two offers below are made.
        a.vertragingMs = 200;
        return a;
    });
    verwerking->Stap();
    ASSERT_FALSE(controller->IsStopped());
    EXPECT_TRUE(Rij()->Kop()->InProgress);
    // The same person offered again (reason 3) and another one: the running entry stays.
    EXPECT_FALSE(Bied(1, 3, 4));
    ASSERT_TRUE(Bied(2, 3, 4));
    // No passes, or the entry of person 2 would be started as soon as the first request is done.
    ASSERT_TRUE(Tot([this] { return controller->IsStopped(); }, false));
    EXPECT_EQ(Match(1).GetRequestId(), kop.RequestId.toStdString());
    EXPECT_EQ(Match(2).GetRequestId(), std::string());
    EXPECT_FALSE(Persoon(2).Vlag(PersoonVlag::OnlineGezocht));
    // Just the entry that was sent has left the queue. The reply was stored under person 1,
    // although the queue had changed in the meantime.
    ASSERT_EQ(Rij()->Aantal(), 1u);
    EXPECT_EQ(Rij()->Kop()->Person, 2);
}

TEST_F(Verwerking, UnreadableRepliesStoreNothingAndMarkNoPerson)
{
    struct Geval
    {
        const char* naam;
        OnlineServiceStub::Antwoord antwoord;
    };
    std::string html = "<!DOCTYPE html><html><body>Service unavailable</body></html>";
    // One reply breaks off in the middle of an object, one is no JSON at all, and one is valid
    // JSON that is merely too long: 2 * 1024 * 1024 spaces plus "{}" make 2097154 bytes, and
    // spaces are allowed there.
    const std::vector<Geval> gevallen{
        {"bad JSON", OnlineServiceStub::Json("{\"request_id\": \"00ff\", ")},
        {"HTML page", [&] {
             OnlineServiceStub::Antwoord a = OnlineServiceStub::Json(html);
             a.contentType = "text/html";
             return a;
         }()},
        {"over the cap", OnlineServiceStub::Json(std::string(2 * 1024 * 1024, ' ') + "{}")},
    };
    for (const bool direct : {true, false}) {
        PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = direct;
        for (const Geval& g : gevallen) {
            SCOPED_TRACE(std::string(g.naam) + (direct ? " direct" : " broker"));
            nsStirwen::OnlineState = 0;
            Rij()->Wis();
            ASSERT_TRUE(Bied(1));
            // Must come before the maker below. In the direct way its broker part still supplies
            // the token that the match list needs.
            Diensten();
            OnlineServiceStub::Antwoord a = g.antwoord;
            // The broker's replies are wrapped, so that the reader gets past the envelope and
            // meets the unreadable text inside it. The oversized one goes out bare. Comparing with
            // a std::string compares the characters and not the pointers.
            if (!direct && g.naam != std::string("over the cap")) {
                a.body = OnlineServiceStub::Envelop(4, a.body);
            }
            if (direct)
                stub.MatchLijstMaker([a](const OnlineServiceStub::Verzoek&) { return a; });
            else
                stub.BrokerMaker([a](const OnlineServiceStub::Verzoek&) { return a; });
            // Either outcome will do, a queue that was stopped or a head that was dropped, because
            // the checks below are about what was stored.
            ASSERT_TRUE(Tot([this] { return nsStirwen::OnlineState == 2 || Rij()->IsLeeg(); }));
            ASSERT_TRUE(Tot([this] { return controller->IsStopped(); }, false));
            const PERSOON p = Persoon(1);
            EXPECT_FALSE(p.Vlag(PersoonVlag::OnlineGezocht));
            // An unreadable reply says nothing about the person, so neither the flag for searched
            // nor the one for an error may be set.
            EXPECT_FALSE(p.Vlag(PersoonVlag::OnlineFout));
            EXPECT_EQ(p.AantalMatches, 0);
            EXPECT_EQ(Match(1).GetRequestId(), std::string());
        }
    }
}

TEST_F(Verwerking, TheMonitorGetsTheStartAndEndLinesOfADirectRequest)
{
    // SetUp does not save this switch, so the test keeps the old value itself.
    const bool monitorAan = nsStirwen::MyHeritageMonitorOn;
    nsStirwen::MyHeritageMonitorOn = true;
    QStringList regels;
    std::vector<bool> gestempeld;
    // The sink refers to the local lists, so the previous one is put back before they go out of
    // scope.
    const QuarnMonitorSink vorige = ZetQuarnMonitorSink([&](const QDateTime& tijd, const QString& regel) {
        regels << regel;
        gestempeld.push_back(tijd.isValid());
    });
    ASSERT_TRUE(Bied(2));
    const QuarnEntry kop = *Rij()->Kop();
    Diensten();
    ASSERT_TRUE(Leeg());
    ZetQuarnMonitorSink(vorige);
    nsStirwen::MyHeritageMonitorOn = monitorAan;

    const QStringList begin{
        QStringLiteral("Request collection: ") + QString::number(kop.Collection),
        // Relationship 4 (offered alone from the person window) has no word of its own.
        QStringLiteral("Start request matches for unknown: 2 ") + kop.Label,
        QStringLiteral("Expected next request: ") + kop.ExpectedNext.Text(),
        QStringLiteral("Reason for requiring match: new data"),
    };
    // Four lines at the start and three at the end. The assert also protects the indexes below,
    // which count back from the end because the number of lines in between is not fixed here.
    ASSERT_GE(regels.size(), 7);
    EXPECT_EQ(regels.mid(0, 4), begin);
    EXPECT_TRUE(regels.at(regels.size() - 3).startsWith(QStringLiteral("Planned next request: ")));
    EXPECT_EQ(regels.at(regels.size() - 2), QStringLiteral("Finished request for matches"));
    EXPECT_EQ(regels.back(), QStringLiteral(" "));
    // Every line stamped but the closing blank.
    EXPECT_EQ(std::count(gestempeld.begin(), gestempeld.end(), false), 1);
    EXPECT_FALSE(gestempeld.back());
}

} // namespace
