// A generated tree of many persons: made with BoomNieuw and filled in memory mode
// with one flush (the generator of the tests), then saved into its container, its
// record written twice as the close does, and closed. Each phase is timed once
// and reported as a counter in milliseconds.

#include "tree/BoomFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double MsSinds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_GenereerBewaarSluit(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString container = dir.filePath(QStringLiteral("Groot.stwf"));
        BoomFixtureTijden tijden;
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, personen, 1, &tijden);
        const double genereren = MsSinds(start);
        if (!boom) {
            state.SkipWithError("the tree could not be generated");
            return;
        }
        start = std::chrono::steady_clock::now();
        const bool bewaard = boom->BoomBewaren();
        const double bewaren = MsSinds(start);
        start = std::chrono::steady_clock::now();
        const bool header = boom->SchrijfHeader() && boom->SchrijfHeader();
        const double headers = MsSinds(start);
        start = std::chrono::steady_clock::now();
        boom.reset();
        const double sluiten = MsSinds(start);
        if (!bewaard || !header) {
            state.SkipWithError("the tree could not be saved");
            return;
        }
        state.counters["genereren_ms"] = genereren;
        state.counters["nieuw_en_openen_ms"] = tijden.nieuwMs;
        state.counters["vullen_ms"] = tijden.vullenMs;
        state.counters["flush_ms"] = tijden.flushMs;
        state.counters["bewaren_ms"] = bewaren;
        state.counters["header_2x_ms"] = headers;
        state.counters["sluiten_ms"] = sluiten;
        state.counters["container_MB"] = double(QFileInfo(container).size()) / 1e6;
    }
}

} // namespace

BENCHMARK(BM_GenereerBewaarSluit)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
