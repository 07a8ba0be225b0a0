// Working through the online-search queue.
// - BM_IdlePassRunningWorker: one idle pass of the main window's online step
//   with 100,000 queued entries while a worker runs (a broker that never
//   answers): the guards alone.
// - BM_CompletionsOfAMillionPersonTree: 1,000 queued persons of a generated
//   tree of a million persons asked for against the services' stub (direct
//   way, no rate-limit wait): the main-thread time of each completion (merge,
//   removal from the queue, journal record, refresh hook), p50 and p95.

#include "base/nsStirwen.h"
#include "online/MatchingRequestJson.h"
#include "online/OnlineDiensten.h"
#include "online/OnlineVerwerking.h"
#include "online/ThreadQuarn.h"
#include "online/Zoekwachtrij.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/OnlineServiceStub.h"
#include "tree/BoomFixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// These settings are process-wide and stay set after the call, so each benchmark calls this with
// the addresses of its own local server before it installs the online step and makes its queue.
// Setting OnlineState back to 0 keeps a state left by an earlier benchmark out of the next one.
void Instellingen(const QString& broker, const QString& matching)
{
    nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter = false;
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = true;
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-bench");
    Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = matching;
    nsStirwen::ZetQuarnServerUrl(broker);
    nsStirwen::OnlineState = 0;
    nsStirwen::TestMode = false;
    nsStirwen::MyHeritageMonitorOn = false;
}

// Handed to ThreadQuarn as a function rather than as a value. The base comes from the settings, so
// Instellingen has to run first; wachter returns true at once, which keeps waiting time out of the
// figures.
Quarn::Opties Opties()
{
    Quarn::Opties o = Quarn::Opties::UitInstellingen();
    o.testMode = false;
    o.monitor = false;
    o.wachter = [](std::int64_t) { return true; };
    return o;
}

void BM_IdlePassRunningWorker(benchmark::State& state)
{
    QTemporaryDir map;
    LoopbackHttpServer stil;
    // The stall has to be in place before the first Stap, because the worker started there must
    // stay busy for the whole measurement.
    stil.Stall("POST", OnlineDiensten::kBrokerPad);
    Instellingen(stil.Url(QString::fromLatin1(OnlineDiensten::kBrokerPad)), stil.Url());
    OnlineZoeken::Installeer();
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Wachtrij.stwf")), 1000);
    if (!boom) {
        state.SkipWithError("no tree");
        return;
    }
    OnlineZoeken::Maak(*boom);
    Zoekwachtrij* rij = OnlineZoeken::Van(*boom);
    {
        rij->BeginBundel();
        QuarnEntry e;
        e.Json = "{}";
        e.RequestId = "00112233445566778899aabbccddeeff";
        for (std::int32_t i = 0; i < 100'000; ++i) {
            // The numbers stay within the 1,000 persons of the tree: i = 0 gives 1, i = 999 gives
            // 1000 and i = 1000 gives 1 again, so each person is offered 100 times.
            e.Person = 1 + i % 1000;
            rij->Voegtoe(e);
        }
        rij->EindBundel(boom->ZoekBatch);
    }
    ThreadQuarn controller(&Opties);
    OnlineVerwerking verwerking(controller, {[&] { return boom.get(); }, {}, {}, {}, {}});
    // This untimed step starts the worker; without it the first measured pass would include that
    // start instead of only the guards.
    verwerking.Stap();
    if (controller.IsStopped()) {
        state.SkipWithError("no worker started");
        return;
    }
    for (auto _ : state)
        verwerking.Stap();
    // Both counters are read before WachtOpWerkers, since afterwards no worker would be left to
    // report. A werker_loopt of 1 shows that the worker outlasted the timed loop.
    state.counters["wachtrij"] = double(rij->Aantal());
    state.counters["werker_loopt"] = controller.IsStopped() ? 0 : 1;
    controller.WachtOpWerkers();
    OnlineZoeken::Sluit(*boom);
}
BENCHMARK(BM_IdlePassRunningWorker)->Unit(benchmark::kNanosecond);

void BM_CompletionsOfAMillionPersonTree(benchmark::State& state)
{
    constexpr std::uint32_t kPersonen = 1'000'000;
    constexpr int kVerzoeken = 1000;
    QTemporaryDir map;
    OnlineServiceStub stub;
    Instellingen(stub.BrokerUrl(), stub.MatchingBasis());
    OnlineZoeken::Installeer();
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Miljoen.stwf")), kPersonen);
    if (!boom) {
        state.SkipWithError("no tree");
        return;
    }
    OnlineZoeken::Maak(*boom);
    boom->ZetOnlineZoeken(true);
    Zoekwachtrij* rij = OnlineZoeken::Van(*boom);
    for (auto _ : state) {
        state.PauseTiming();
        {
            const OnlineZoeken::Bundel bundel(*boom);
            // The stride spreads the choice over the tree: i = 0, 1, 2 give persons 1, 7920 and
            // 15839. The loop runs on the queue's length, not on the number of attempts, so a
            // person that is not admitted is made up for by a later one; the bound on i ends it
            // when too few qualify.
            for (std::uint32_t i = 0; rij->Aantal() < std::size_t(kVerzoeken) && i < kPersonen; ++i)
                OnlineZoeken::ZoekOpdrachtToevoegen(*boom, 1 + (i * 7919u) % kPersonen, 2, 4, false);
        }
        std::map<std::string, std::string> perId;
        for (const auto& [v, e] : rij->Rij())
            perId[e.RequestId.toStdString()] = IndividualId(*boom, std::uint32_t(e.Person)).toStdString();
        stub.BrokerAntwoord(OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("tk-b", 2 * 24 * 60))));
        // The map is captured by copy because the stub is declared outside the loop and keeps this
        // function longer than perId exists.
        stub.MatchLijstMaker([perId](const OnlineServiceStub::Verzoek& rq) {
            // The request id is whatever follows the last dash of the path. Without a dash, npos +
            // 1 wraps to 0 and the whole path is looked up; an id that is not in the map gets the
            // 404.
            const std::string id = rq.pad.substr(rq.pad.rfind('-') + 1);
            const auto it = perId.find(id);
            return it == perId.end() ? OnlineServiceStub::Json("{}", 404)
                                     : OnlineServiceStub::Json(OnlineServiceStub::Matches(id, it->second));
        });
        // Taken before processing starts, because completions remove entries from the queue.
        const std::size_t gevraagd = rij->Aantal();
        state.ResumeTiming();

        ThreadQuarn controller(&Opties);
        int klaar = 0;
        OnlineVerwerking verwerking(controller,
                                    {[&] { return boom.get(); }, [&](std::uint32_t) { ++klaar; }, {}, {}, {}});
        std::vector<double> ms;
        std::vector<double> cpu;
        // Processor time of the calling thread alone, in milliseconds, so the work of the worker
        // threads is not counted: 1 s and 500,000,000 ns give 1500.
        const auto draadCpu = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        };
        const auto grens = Clock::now() + std::chrono::minutes(30);
        // An empty queue is not enough to stop, as a worker may still be running; the deadline
        // ends the loop if that never settles. The klaar count is read after Stap, so a sample
        // covers only what CheckSynchronize ran, and the sleep falls outside the clock readings.
        while ((!rij->IsLeeg() || !controller.IsStopped()) && Clock::now() < grens) {
            verwerking.Stap();
            const int voor = klaar;
            const double c0 = draadCpu();
            const auto t0 = Clock::now();
            StwThread::CheckSynchronize();
            const auto t1 = Clock::now();
            const double c1 = draadCpu();
            // A match-list completion ends with the refresh of its person.
            if (klaar != voor) {
                ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                cpu.push_back(c1 - c0);
            }
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        // The percentiles and the maximum below rely on this order. The two lists are sorted
        // separately, so equal positions need not belong to the same completion.
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        const auto deelVan = [](const std::vector<double>& v, double q) {
            // With 1,000 samples, q = 0.95 picks index 950. The min keeps q = 1 inside the list,
            // and the test for empty comes first because size() - 1 would wrap around.
            return v.empty() ? 0.0 : v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
        };
        const auto deel = [&](double q) { return deelVan(ms, q); };
        state.counters["cpu_p50_ms"] = deelVan(cpu, 0.50);
        state.counters["cpu_p95_ms"] = deelVan(cpu, 0.95);
        state.counters["verzoeken"] = double(gevraagd);
        state.counters["voltooiingen"] = double(ms.size());
        state.counters["p50_ms"] = deel(0.50);
        state.counters["p95_ms"] = deel(0.95);
        state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
        // Instellingen set this to 0, so another value means the online state changed during the
        // run.
        state.counters["status"] = double(nsStirwen::OnlineState.load());
        state.ResumeTiming();
    }
    OnlineZoeken::Sluit(*boom);
}
BENCHMARK(BM_CompletionsOfAMillionPersonTree)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
