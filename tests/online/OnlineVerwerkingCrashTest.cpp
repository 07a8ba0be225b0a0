// A run killed (SIGKILL) while the matching service holds one of its match-list
// requests: the tree reopened from its kept working folder gives the queue
// back, and working through it to the end asks no person twice except the one
// whose request was cut off, which goes again with the same id and body; every
// person ends with its result.

#include "online/OnlineVerwerking.h"

#include "base/nsStirwen.h"
#include "online/MatchingRequestJson.h"
#include "online/OnlineRedactie.h"
#include "online/ThreadQuarn.h"
#include "online/Zoekwachtrij.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/OnlineServiceStub.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Names of the environment variables through which the parent test hands the child process its
// tree and the addresses of the stub. Without the first one the child test skips itself.
const char* const kContainer = "STW_OV_CRASH_CONTAINER";
const char* const kBroker = "STW_OV_CRASH_BROKER";
const char* const kMatching = "STW_OV_CRASH_MATCHING";

// Both processes call this, since the child starts with its own globals and inherits nothing the
// parent set in memory. An OnlineState of 0 lets the queue run.
void Instellingen(const QString& broker, const QString& matching)
{
    nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter = false;
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage = {};
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = true;
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
    Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = matching;
    nsStirwen::ZetQuarnServerUrl(broker);
    nsStirwen::OnlineState = 0;
}

Quarn::Opties Opties()
{
    Quarn::Opties o = Quarn::Opties::UitInstellingen();
    o.connectTimeoutMs = 3000;
    o.exchangeTimeoutMs = 30'000;
    // Returns at once instead of waiting, so that a wait between requests costs the test no time.
    o.wachter = [](std::int64_t) { return true; };
    return o;
}

// Works through the tree's queue until it is empty (or the time is up).
bool Werk(Stamboom& boom, std::chrono::seconds max)
{
    // The controller is declared before the object that works with it, so it is destroyed after
    // it.
    ThreadQuarn controller(&Opties);
    OnlineVerwerking verwerking(controller, {[&] { return &boom; }, {}, {}, {}, {}});
    Zoekwachtrij* rij = OnlineZoeken::Van(boom);
    const auto grens = Clock::now() + max;
    // An empty queue alone is not the end, as a worker may still be busy; a stopped controller
    // alone is not either, as entries may be left. Both must hold.
    while (rij && (!rij->IsLeeg() || !controller.IsStopped())) {
        if (Clock::now() > grens) return false;
        verwerking.Stap();
        // Runs the calls that the worker has queued for the main thread. Without it no completion
        // would be handled and the loop would run until its time is up.
        StwThread::CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // False also when the tree has no queue at all, so a caller cannot take that for a finished
    // run.
    return rij != nullptr;
}

// The run that is killed: it opens the kept folder and works through the queue.
TEST(OnlineVerwerkingCrash, WorkerChild)
{
    const QString container = qEnvironmentVariable(kContainer);
    // An ordinary run of all tests comes past here too, without the variable, and must not try to
    // open a tree.
    if (container.isEmpty()) GTEST_SKIP() << "runs only as the child of the crash test";
    Instellingen(qEnvironmentVariable(kBroker), qEnvironmentVariable(kMatching));
    OnlineZoeken::Installeer();
    auto boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    // With an empty queue Werk would return at once and the parent would wait in vain for a third
    // request.
    ASSERT_FALSE(OnlineZoeken::Van(*boom)->IsLeeg());
    Werk(*boom, std::chrono::seconds(60));
    // Reached when the queue ran dry or the time was up, thus when the kill did not come while the
    // child was working.
    ADD_FAILURE() << "not killed";
}

TEST(OnlineVerwerkingCrash, KilledWhileTheServiceHoldsAMatchListTheQueueRunsToTheEndAfterReopening)
{
    TempDir map;
    const QString container = map.FilePath(QStringLiteral("Crash.stwf"));
    OnlineServiceStub stub;
    const QString vorigeBroker = nsStirwen::QuarnServerUrl();
    // Copies of the global settings, taken before Instellingen overwrites them. The guard below
    // puts them back on every return, also that of a failed assert. It refers to these locals,
    // which are declared before it and so outlive it.
    const auto online = nsStirwenSettings::PreferencesOnlineServices;
    const auto mh = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    const auto dienst = Nsprogrammasettings::ProgramSettings.OnlineService;
    struct Terug
    {
        std::function<void()> f;
        ~Terug() { f(); }
    } terug{[&] {
        nsStirwen::ZetQuarnServerUrl(vorigeBroker);
        nsStirwenSettings::PreferencesOnlineServices = online;
        nsStirwenSettings::PreferencesOnlineServicesMyHeritage = mh;
        Nsprogrammasettings::ProgramSettings.OnlineService = dienst;
        nsStirwen::OnlineState = 0;
    }};
    Instellingen(stub.BrokerUrl(), stub.MatchingBasis());
    OnlineZoeken::Installeer();

    // Persons queued, then the tree object goes as in a crash: its working
    // folder stays with the queue's journal.
    std::map<std::string, std::int32_t> perId;
    std::map<std::string, std::string> individu;
    {
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, 40);
        ASSERT_NE(boom, nullptr);
        OnlineZoeken::Maak(*boom);
        boom->ZetOnlineZoeken(true);
        // Offers persons by number until six entries are waiting, so a person who yields no entry
        // does not lower the count.
        for (std::uint32_t p = 1; p <= 40 && OnlineZoeken::Van(*boom)->Aantal() < 6; ++p)
            OnlineZoeken::ZoekOpdrachtToevoegen(*boom, p, 2, 4, false);
        ASSERT_EQ(OnlineZoeken::Van(*boom)->Aantal(), 6u);
        // Noted while the tree is open: the stub needs the individual ids to build its replies,
        // and the final checks need to know which person belongs to which request id.
        for (const auto& [v, e] : OnlineZoeken::Van(*boom)->Rij()) {
            perId[e.RequestId.toStdString()] = e.Person;
            individu[e.RequestId.toStdString()] = IndividualId(*boom, std::uint32_t(e.Person)).toStdString();
        }
        boom.reset();
    }

    // The third match list is held until the child is gone.
    std::mutex m;
    std::condition_variable cv;
    bool houdt = false;
    bool los = false;
    int lijsten = 0;
    // A life of 2 * 24 * 60 = 2880 minutes stays far from the half-hour margin. The single answer
    // keeps being served, so the reopened run can fetch a token as well.
    stub.BrokerAntwoord(OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("tk-c", 2 * 24 * 60))));
    stub.MatchLijstMaker([&](const OnlineServiceStub::Verzoek& rq) {
        const std::string id = rq.pad.substr(rq.pad.rfind('-') + 1);
        {
            // The maker runs on a thread of the stub while the test thread waits below, so the
            // counter and both flags are shared under this mutex.
            std::unique_lock slot(m);
            if (++lijsten == 3) {
                houdt = true;
                cv.notify_all();
                cv.wait(slot, [&] { return los; });
                // Sent only after the release, when the client that asked is already gone.
                return OnlineServiceStub::Json("{}", 503);
            }
        }
        return OnlineServiceStub::Json(OnlineServiceStub::Matches(id, individu.at(id)));
    });

    QProcess kind;
    QProcessEnvironment omgeving = QProcessEnvironment::systemEnvironment();
    omgeving.insert(kContainer, container);
    omgeving.insert(kBroker, stub.BrokerUrl());
    omgeving.insert(kMatching, stub.MatchingBasis());
    kind.setProcessEnvironment(omgeving);
    kind.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same test program, limited to the one test that plays the worker.
    kind.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OnlineVerwerkingCrash.WorkerChild"});
    ASSERT_TRUE(kind.waitForStarted());
    {
        std::unique_lock slot(m);
        // Because the flag is tested under the lock, a request that came in before this wait began
        // is not missed. On a timeout the child's output goes into the failure message.
        ASSERT_TRUE(cv.wait_for(slot, std::chrono::seconds(60), [&] { return houdt; }))
            << kind.readAll().toStdString();
    }
    kind.kill(); // SIGKILL
    // The child must be gone before this process opens the same folder.
    kind.waitForFinished();
    {
        const std::lock_guard slot(m);
        // Set under the mutex, so the held maker cannot miss the change between testing the flag
        // and going to sleep.
        los = true;
    }
    cv.notify_all();
    const auto voor = stub.MatchLijstVerzoeken();
    ASSERT_EQ(voor.size(), 3u);

    // Reopened from the kept folder: the queue comes back and runs to the end.
    auto boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    ASSERT_NE(OnlineZoeken::Van(*boom), nullptr);
    // Two of the six were answered and stored before the kill; the interrupted third is still
    // queued, which leaves 6 - 2 = 4.
    EXPECT_EQ(OnlineZoeken::Van(*boom)->Aantal(), 4u);
    ASSERT_TRUE(Werk(*boom, std::chrono::seconds(60)));

    const auto alle = stub.MatchLijstVerzoeken();
    std::map<std::string, int> keer;
    for (const auto& rq : alle)
        ++keer[rq.pad];
    const std::string onderbroken = voor[2].pad;
    // Three requests before the kill and four after it make seven for six paths, with the
    // interrupted path as the one counted twice.
    for (const auto& [pad, n] : keer)
        EXPECT_EQ(n, pad == onderbroken ? 2 : 1) << pad;
    EXPECT_EQ(keer.size(), 6u);
    // Sent again with the same id and body.
    int gelijk = 0;
    for (const auto& rq : alle)
        if (rq.pad == onderbroken && rq.body == voor[2].body) ++gelijk;
    EXPECT_EQ(gelijk, 2);
    for (const auto& [id, persoon] : perId) {
        // Covers all six persons, so also the two whose results were stored by the killed process.
        EXPECT_EQ(boom->MatchVanPersoon(persoon, 1).GetRequestId(), id) << persoon;
        EXPECT_TRUE(boom->GeefPersoon(std::uint32_t(persoon)).Persoon.Vlag(PersoonVlag::OnlineGezocht)) << persoon;
    }
    OnlineZoeken::Sluit(*boom);
    boom.reset();
}

} // namespace
