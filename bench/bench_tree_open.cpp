// Opening a tree of many persons to its loaded and sorted lists, phase by phase
// (unpack, binding, text stores, indexes, lists, sort), through the phases the
// tree reports to its progress bar. The tree is generated once (the generator of
// the tests) and kept in a folder of the system's temporary folder, so a second
// run opens the same container without making it again. Each opening is timed
// once per iteration and reported as counters in milliseconds; the close after
// it (the working folder removed) is not part of the time. Beside the wall time
// of each phase its CPU time (the whole process, all threads) and the peak of
// the resident memory during the opening (above the size just before it, so a
// tree generated in the same run does not count; maxrss_mb is the peak of the
// whole process, the figure of a fresh process that opens a kept tree).
//
// Figures measured when the opening's phases were reworked (a tree of a
// million persons: 378 MB of members, two of 148 MB; fresh processes, run
// alternately, often beside other builds):
// - unpack: about 190 ms on one copying thread, 120 ms on two (quiet machine,
//   median of five, the same CPU time); on a loaded machine 154 ms on three
//   against 241 ms on two. Four stretches of one file side by side were no
//   faster and took twice the CPU time.
// - unpack of the tree as users keep it (BM_OpenBoomGebruiker: 630 MB of
//   members, four of 64-148 MB; fresh processes run alternately, eight each,
//   machine loaded 13-16 on 8 cores), min/median/max of the unpack phase: fixed
//   shares on three threads, the marker and the folder synced after the
//   opening's own share, 146/398/1053 ms at a million persons, 34/85/260 ms at
//   100,000; one queue of members largest first on four threads, the marker
//   synced beside the copies and each member readied by the thread that
//   copied it, 125/282/367 and 38/59/211 ms. A copy of 148 MB from the page
//   cache alone is 40-55 ms of CPU time on the test VM (copy_file_range; a
//   buffer or a map of the container cost more, splice through a 1 MiB pipe a
//   little less alone but up to a second on three threads at once), so the
//   copy of a million persons is about 200 ms of CPU, shared by the copiers
//   and by the read-aheads that run beside them.
// - the unpack window's repaint after each of its 41 steps cost 5-6 ms of the
//   unpack of 100,000 persons; it now repaints at most every 20 ms.
// - reading the person records ahead: a fresh block of 144 MB, about 0.85 s of
//   CPU time to clear its pages on the test VM; indexing them was 90-120 ms of
//   the person-list phase on the main thread before it moved to the worker.
// - the kept order taken in place: 29 ms of the main thread (a zeroed block)
//   plus a copy of 10-56 ms became 2-4.5 ms; the person-list phase went from a
//   median of 64 to 39 ms (100,000 persons: 20 to 14 ms). The grid's rows
//   (8 MB of fresh memory at a million rows, 22-45 ms) are most of the rest.
// - matching leftover names by their literal beginning before the pattern:
//   4-15 ms of the binding phase of 100,000 persons became about 2-3 ms.
// - a new relation code walks the relation index under its lock: about 7 ms at
//   a million persons.
// - not reading every page of a mapped index at opening: the index phase at a
//   million persons went from about 0.3 s to about 10 ms, the peak memory from
//   about 400 to 250 MB.
// - the person records kept in a private map of the container instead of a
//   copied block (BM_OpenBoomPersonenGekopieerd is the copy; five alternating
//   fresh processes each, machine loaded about 21 on 8 cores): CPU time of the
//   opening 785 -> 571 ms (median), wall 1145 -> 806 ms; the process's own
//   memory when the opening ends 195 -> 59 MB, the mapped file pages 3 -> 145 MB
//   (pages of the page cache, reclaimable without swap). 100,000 persons: CPU
//   107 -> 74 ms, own memory 21 -> 8 MB.

#include "GecachteBoom.h"
#include "ProcesMeting.h"
#include "tree/BoomFixture.h"
#include "tree/BoomVoortgang.h"
#include "tree/OpenenVooruit.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

namespace {

using Klok = std::chrono::steady_clock;

double Ms(Klok::time_point van, Klok::time_point tot)
{
    return std::chrono::duration<double, std::milli>(tot - van).count();
}

using bench_boom::GecachteBoom;

// Notes the moment each phase of opening begins.
class FaseKlok : public BoomVoortgang
{
public:
    void ZetMaximum(int) override {}
    void Stap() override {}
    void Fase(OpenFase fase) override
    {
        begin[static_cast<std::size_t>(fase)] = Klok::now();
        cpu[static_cast<std::size_t>(fase)] = proces_meting::CpuMs();
        anon[static_cast<std::size_t>(fase)] = proces_meting::StatusMb("RssAnon:");
        bestand[static_cast<std::size_t>(fase)] = proces_meting::StatusMb("RssFile:");
    }
    std::array<Klok::time_point, 7> begin{};
    std::array<double, 7> cpu{};
    // The resident memory when each phase begins: the process's own memory and
    // the mapped pages of files.
    std::array<double, 7> anon{};
    std::array<double, 7> bestand{};
};

void OpenBoom(benchmark::State& state, const QString& container)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    if (container.isEmpty()) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    for (auto _ : state) {
        FaseKlok klok;
        proces_meting::ZetPiekTerug();
        const double rssVoor = proces_meting::StatusMb("VmRSS:");
        const double anonVoor = proces_meting::StatusMb("RssAnon:");
        const double bestandVoor = proces_meting::StatusMb("RssFile:");
        const double cpuStart = proces_meting::CpuMs();
        const Klok::time_point start = Klok::now();
        {
            Stamboom boom(&klok, true);
            const bool open = boom.BoomOpenen(container, false);
            const Klok::time_point eind = Klok::now();
            const double cpuEind = proces_meting::CpuMs();
            if (!open || boom.Personenlijst().Count() != personen) {
                state.SkipWithError("the tree could not be opened");
                return;
            }
            const auto& b = klok.begin;
            const auto f = [&b](OpenFase fase) { return b[static_cast<std::size_t>(fase)]; };
            state.counters["0_voor_uitpakken_ms"] = Ms(start, f(OpenFase::Uitpakken));
            state.counters["1_uitpakken_ms"] = Ms(f(OpenFase::Uitpakken), f(OpenFase::Binden));
            state.counters["2_binden_ms"] = Ms(f(OpenFase::Binden), f(OpenFase::Tekstbestanden));
            state.counters["3_tekstbestanden_ms"] = Ms(f(OpenFase::Tekstbestanden), f(OpenFase::Indexen));
            state.counters["4_indexen_ms"] = Ms(f(OpenFase::Indexen), f(OpenFase::Lijsten));
            state.counters["5_lijsten_ms"] = Ms(f(OpenFase::Lijsten), f(OpenFase::Sorteren));
            state.counters["6_sorteren_ms"] = Ms(f(OpenFase::Sorteren), f(OpenFase::Klaar));
            state.counters["7_na_klaar_ms"] = Ms(f(OpenFase::Klaar), eind);
            state.counters["totaal_ms"] = Ms(start, eind);
            const auto c = [&klok](OpenFase fase) { return klok.cpu[static_cast<std::size_t>(fase)]; };
            state.counters["0_voor_uitpakken_cpu_ms"] = c(OpenFase::Uitpakken) - cpuStart;
            state.counters["1_uitpakken_cpu_ms"] = c(OpenFase::Binden) - c(OpenFase::Uitpakken);
            state.counters["2_binden_cpu_ms"] = c(OpenFase::Tekstbestanden) - c(OpenFase::Binden);
            state.counters["3_tekstbestanden_cpu_ms"] = c(OpenFase::Indexen) - c(OpenFase::Tekstbestanden);
            state.counters["4_indexen_cpu_ms"] = c(OpenFase::Lijsten) - c(OpenFase::Indexen);
            state.counters["5_lijsten_cpu_ms"] = c(OpenFase::Sorteren) - c(OpenFase::Lijsten);
            state.counters["6_sorteren_cpu_ms"] = c(OpenFase::Klaar) - c(OpenFase::Sorteren);
            state.counters["7_na_klaar_cpu_ms"] = cpuEind - c(OpenFase::Klaar);
            state.counters["totaal_cpu_ms"] = cpuEind - cpuStart;
            state.counters["piek_boven_voor_mb"] = proces_meting::PiekMb() - rssVoor;
            // Where the resident memory stands when the lists begin and when the
            // sort begins, above the size before the opening.
            const auto a = [&](OpenFase fase) { return klok.anon[static_cast<std::size_t>(fase)] - anonVoor; };
            const auto m = [&](OpenFase fase) {
                return klok.bestand[static_cast<std::size_t>(fase)] - bestandVoor;
            };
            state.counters["rss_anon_lijsten_mb"] = a(OpenFase::Lijsten);
            state.counters["rss_bestand_lijsten_mb"] = m(OpenFase::Lijsten);
            state.counters["rss_anon_sorteren_mb"] = a(OpenFase::Sorteren);
            state.counters["rss_bestand_sorteren_mb"] = m(OpenFase::Sorteren);
            state.counters["rss_anon_klaar_mb"] = a(OpenFase::Klaar);
            state.counters["rss_bestand_klaar_mb"] = m(OpenFase::Klaar);
            state.counters["maxrss_mb"] = proces_meting::MaxRssMb();
            state.counters["personen_in_kaart"] = boom.Personenlijst().InKaart() ? 1 : 0;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_OpenBoom(benchmark::State& state)
{
    OpenBoom(state, GecachteBoom(static_cast<std::uint32_t>(state.range(0))));
}

} // namespace

BENCHMARK(BM_OpenBoom)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with the person records copied out of the container, as an opening
// reads them where no map of the container can be had.
void BM_OpenBoomPersonenGekopieerd(benchmark::State& state)
{
    OpenenVooruit::PersonenInKaartToegestaan() = false;
    BM_OpenBoom(state);
    OpenenVooruit::PersonenInKaartToegestaan() = true;
}

// The tree as users keep it (facts, sources, pictures: at a million persons a
// container of 630 MB, four members of 64-148 MB), the tree the program's start
// benchmark opens (bench_programma_start), from the same kept folder.
void BM_OpenBoomGebruiker(benchmark::State& state)
{
    OpenBoom(state, bench_boom::KeptTree(QStringLiteral("stirwen-bench-programma"), QStringLiteral("Start"),
                                         static_cast<std::uint32_t>(state.range(0)), true));
}

BENCHMARK(BM_OpenBoomGebruiker)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenBoomPersonenGekopieerd)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
