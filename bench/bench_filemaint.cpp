// The backup of a generated tree (the generator of the tests, saved into its
// container): the archive of the tree file and its log written by the backup
// worker, without media and without a window, timed once and reported in
// milliseconds with the sizes of the container and the archive.

#include "base/Log.h"
#include "filemaint/Backup.h"
#include "tree/BoomFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_Veiligheidskopie(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir dir;
    const QString container = dir.filePath(QStringLiteral("Groot.stwf"));
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, personen);
    if (!boom || !boom->BoomBewaren()) {
        state.SkipWithError("the tree could not be generated and saved");
        return;
    }
    // The backup takes the log as a file no writer holds.
    StwLog::Log(QStringLiteral("Veiligheidskopie maken"));
    StwLog::SluitStamboomLog();
    const QString archief = dir.filePath(QStringLiteral("Groot_202401011200.qix"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Veiligheidskopie werker(*boom, archief, nullptr, true);
        werker.Start();
        werker.WaitFor();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (werker.Afloop() != BackupAfloop::Gelukt) {
            state.SkipWithError("the backup failed");
            return;
        }
        state.counters["kopie_ms"] = ms;
        state.counters["container_MB"] = double(QFileInfo(container).size()) / 1e6;
        state.counters["archief_MB"] = double(QFileInfo(archief).size()) / 1e6;
    }
}

} // namespace

BENCHMARK(BM_Veiligheidskopie)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
