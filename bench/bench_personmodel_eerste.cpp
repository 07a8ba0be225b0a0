// Opening a kept tree of many persons and loading its first person as the
// person window does (PersonComplete): the time of the opening and of that
// first load, and the resident memory of the process (its own memory and the
// mapped pages of files) when the opening ends and when the first person is
// loaded. The tree is the generated one of bench_tree_open, kept in the same
// folder of the system's temporary folder. Run it in a fresh process per
// figure (--benchmark_filter picks the size): the mapped pages of an earlier
// opening in the same process would count.
//
// Figures when the first search of a mapped index stopped reading every block
// (a million persons, Release, fresh processes, machine loaded by builds):
// resident file pages added by the first person 148.6 MB -> 4.2 MB (median);
// VmRSS at the first person 349.9 MB -> 206.1 MB (median); before, the copy of
// the blocks' last entries also took about 110 ms on the UI thread. 100,000
// persons: VmRSS at the first person 50.6 MB -> 36.0 MB.
//
// Figures when the first use of a mapped index stopped waiting for its CRC
// (the order's verdict given after a pass of its own, the CRC after it; a
// million persons, Release, 13 fresh processes each, the two builds run in
// turn, machine loaded by builds): eerste_persoon_ms 105.8 -> 72.7 (median;
// what is left is the wait for the order's pass); open_ms and VmRSS the same
// within the noise.

#include "GecachteBoom.h"
#include "ProcesMeting.h"
#include "personmodel/PersonComplete.h"
#include "tree/BoomFixture.h"
#include "tree/BoomVoortgang.h"
#include "tree/OpenenVooruit.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Klok = std::chrono::steady_clock;

double Ms(Klok::time_point van, Klok::time_point tot)
{
    return std::chrono::duration<double, std::milli>(tot - van).count();
}

using bench_boom::GecachteBoom;

void BM_OpenEnEerstePersoon(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    const QString container = GecachteBoom(personen);
    if (container.isEmpty()) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    for (auto _ : state) {
        const double anonVoor = proces_meting::StatusMb("RssAnon:");
        const double bestandVoor = proces_meting::StatusMb("RssFile:");
        const Klok::time_point start = Klok::now();
        {
            Stamboom boom(nullptr, true);
            if (!boom.BoomOpenen(container, false) || boom.Personenlijst().Count() != personen) {
                state.SkipWithError("the tree could not be opened");
                return;
            }
            const Klok::time_point open = Klok::now();
            const double anonOpen = proces_meting::StatusMb("RssAnon:");
            const double bestandOpen = proces_meting::StatusMb("RssFile:");
            const std::uint32_t eerste = boom.Personenlijst().SortedAt(0);
            PersonComplete persoon(&boom, eerste, false);
            benchmark::DoNotOptimize(persoon.Partners.size());
            const Klok::time_point geladen = Klok::now();
            state.counters["open_ms"] = Ms(start, open);
            state.counters["eerste_persoon_ms"] = Ms(open, geladen);
            state.counters["rss_anon_open_mb"] = anonOpen - anonVoor;
            state.counters["rss_bestand_open_mb"] = bestandOpen - bestandVoor;
            state.counters["rss_anon_persoon_mb"] = proces_meting::StatusMb("RssAnon:") - anonVoor;
            state.counters["rss_bestand_persoon_mb"] = proces_meting::StatusMb("RssFile:") - bestandVoor;
            state.counters["vmrss_persoon_mb"] = proces_meting::StatusMb("VmRSS:");
            state.counters["personen_in_kaart"] = boom.Personenlijst().InKaart() ? 1 : 0;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenEnEerstePersoon)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with the person records copied out of the container, as an opening
// reads them where no map of the container can be had.
void BM_OpenEnEerstePersoonGekopieerd(benchmark::State& state)
{
    OpenenVooruit::PersonenInKaartToegestaan() = false;
    BM_OpenEnEerstePersoon(state);
    OpenenVooruit::PersonenInKaartToegestaan() = true;
}

BENCHMARK(BM_OpenEnEerstePersoonGekopieerd)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
