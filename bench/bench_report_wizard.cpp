// The report wizard's default description (whole tree, the name list without
// surname index, a page per person, the start page and the index page), made
// from the shipped wizard parts and run through the report worker, headless,
// over the descendant report's tree (one founder with 10,000 descendants).
//  - BM_WizardDescription: assembling the description alone.
//  - BM_WizardPublication: the whole job into a fresh folder. Phases: the run
//    (first to last tag), the job without its final sync (job_ms: the goal's
//    figure; pages still being made when the last tag ran count here) and the
//    final sync of all files (final_sync_ms, reported apart); CPU is the
//    process's (all threads), from getrusage.

#include "base/nsStirwen.h"
#include "reports/SjabExpSupport.h"
#include "reports/StamboomGeneratorFixture.h"
#include "reports/WizardBeschrijving.h"
#include "TimedExecutor.h"
#include "settings/nsStirwenSettings.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double CpuMs()
{
    struct rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1000.0 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1000.0;
}

QString WizardParts()
{
    return QStringLiteral(STW_BENCH_SHIPPED "/Wizard/");
}

void BM_WizardDescription(benchmark::State& state)
{
    WizardKeuzes keuzes;
    keuzes.map = QStringLiteral("/tmp/wizard");
    qsizetype size = 0;
    for (auto _ : state) {
        const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(keuzes, WizardParts());
        size = u.tekst.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["chars"] = double(size);
}
BENCHMARK(BM_WizardDescription)->Unit(benchmark::kMicrosecond);

void BM_WizardPublication(benchmark::State& state)
{
    GedeeldNageslacht& t = NageslachtVan10000();
    if (!t.tree.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    StandaardPrivacy();
    const QString report = t.dir.filePath(QStringLiteral("wizard-uitvoer")) + u'/';
    QDir().mkpath(report);
    nsStirwenSettings::PreferencesReportPath.Report = report;
    std::int32_t status = -1;
    double runMs = 0, syncMs = 0, totalMs = 0, cpuMs = 0;
    qsizetype files = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WizardKeuzes keuzes;
        keuzes.map = report + QStringLiteral("site%1").arg(++round);
        const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(keuzes, WizardParts());
        const QString templ = t.dir.filePath(QStringLiteral("wizard%1.qsj").arg(round));
        QFile f(templ);
        (void)f.open(QIODevice::WriteOnly);
        f.write(u.tekst.toUtf8());
        f.close();
        state.ResumeTiming();

        HeadlessRapport venster;
        ExportResultaten job;
        const double cpu0 = CpuMs();
        const auto t0 = Clock::now();
        job.Prepare(templ, report, t.tree.boom.get(), t.tree.boom->GeefPersoon(t.tree.stamvader), QString(), false,
                    &venster);
        Clock::time_point first, last;
        SjabExp worker(job, &venster,
                       [&](const Stamboom* tree) { return std::make_unique<TimedExecutor>(tree, first, last); });
        nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), true);
        job.status = ExportResultaten::Gestart;
        worker.Start();
        worker.WaitFor();
        const auto t1 = Clock::now();
        cpuMs = CpuMs() - cpu0;
        status = job.status.load();
        if (status != ExportResultaten::Klaar)
            std::fprintf(stderr, "%s\n", qPrintable(venster.lines.join(u'\n')));
        runMs = Ms(first, last);
        syncMs = worker.FinalSyncMs();
        totalMs = Ms(t0, t1);
        files = QDir(keuzes.map).entryList(QDir::Files).size();
    }
    state.counters["status"] = status;
    state.counters["files"] = double(files);
    state.counters["run_ms"] = runMs;
    state.counters["job_ms"] = totalMs - syncMs;
    state.counters["final_sync_ms"] = syncMs;
    state.counters["total_ms"] = totalMs;
    state.counters["cpu_ms"] = cpuMs;
}
BENCHMARK(BM_WizardPublication)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
