// A web publication through the report worker, headless: the generated tree of
// the descendant report (one founder with 10,000 descendants), one page per
// person ("_SJABFOR" with "_RECO") linking parents, partners and children, an
// "index.html" of all persons ("_LIST") and a style sheet copied from the
// template's folder ("_FILECOPY").
//  - BM_Publication: into an empty folder. Phases: the run (first to last tag),
//    the job without its final sync (job_ms: the goal's figure; pages still
//    being made when the last tag ran count here) and the final sync of all
//    files (final_sync_ms, reported apart). cpu_ms: the process's CPU time (all
//    threads) over the job, from getrusage.
//  - BM_PublicationUnchanged: the same run again in "ifNewer" over its own
//    output with nothing changed; counts the pages whose modification time moved
//    (the goal is none).

#include "base/nsStirwen.h"
#include "reports/SjabExpSupport.h"
#include "reports/StamboomGeneratorFixture.h"
#include "TimedExecutor.h"
#include "settings/nsStirwenSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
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

const char* const kTemplate = R"(_FILEMODE("html","ifNewer")_METALINK("p-_CODEINTE.html")
_FILECOPY("stijl.css","stijl.css")
_SJABFOR
_RECO(_FAMIFILE)
<html><head><link rel="stylesheet" href="stijl.css"></head><body><h1>_NAME _SURN</h1>
<p>_FATHBEGI<a href="_LINK">_NAME</a> _FATHEND _MOTHBEGI<a href="_LINK">_NAME</a>_MOTHEND</p>
<p>_RELABEGI<a href="_LINK">_NAME</a> _RELAEND</p>
<ul>_CHILBEGI<li><a href="_LINK">_NAME _SURN</a></li>_CHILEND</ul>
<a href="index.html">Index</a></body></html>
_RECOEND
_SJABEFOR
_FILENAME("index.html")
_SJABFOR
_LIST(_FAMIFILE)
<html><body><ul>_SETBEGI("Stirwen")<li><a href="_LINK">_SURN, _NAME</a></li>
_SETEND</ul></body></html>
_LISTEND
_SJABEFOR
)";

struct Publication
{
    std::int32_t status = -1;
    std::int64_t files = 0;
    double runMs = 0, endMs = 0, totalMs = 0, syncMs = 0, jobMs = 0, cpuMs = 0;
};

Publication Publish(const QString& templ, const QString& out)
{
    GedeeldNageslacht& t = NageslachtVan10000();
    HeadlessRapport venster;
    ExportResultaten job;
    job.Prepare(templ, out, t.tree.boom.get(), t.tree.boom->GeefPersoon(t.tree.stamvader), QString(), false,
                &venster);
    Clock::time_point first, last;
    SjabExp worker(job, &venster,
                   [&](const Stamboom* tree) { return std::make_unique<TimedExecutor>(tree, first, last); });
    nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), false);
    job.status = ExportResultaten::Gestart;
    const double cpu0 = CpuMs();
    const auto t0 = Clock::now();
    worker.Start();
    worker.WaitFor();
    const auto t1 = Clock::now();
    const double cpu1 = CpuMs();
    Publication p;
    p.status = job.status.load();
    if (p.status != ExportResultaten::Klaar)
        std::fprintf(stderr, "%s\n", qPrintable(venster.lines.join(u'\n')));
    p.files = worker.FilesWritten();
    p.runMs = Ms(first, last);
    p.endMs = Ms(last, t1);
    p.totalMs = Ms(t0, t1);
    p.syncMs = worker.FinalSyncMs();
    p.jobMs = p.totalMs - p.syncMs;
    p.cpuMs = cpu1 - cpu0;
    return p;
}

std::map<QString, qint64> Times(const QString& folder)
{
    std::map<QString, qint64> times;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        times[f.fileName()] = f.lastModified().toMSecsSinceEpoch();
    return times;
}

// The template and its style sheet in a folder of their own; the output folder
// is the template's "uit".
struct Setup
{
    QString templ;
    QString out;
};
Setup MakeSetup(const QString& name)
{
    GedeeldNageslacht& t = NageslachtVan10000();
    const QString folder = t.dir.filePath(name);
    QDir().mkpath(folder + QStringLiteral("/uit"));
    Setup s{folder + QStringLiteral("/publicatie.qsj"), folder + QStringLiteral("/uit/")};
    QFile f(s.templ);
    (void)f.open(QIODevice::WriteOnly);
    f.write(kTemplate);
    QFile css(folder + QStringLiteral("/stijl.css"));
    (void)css.open(QIODevice::WriteOnly);
    css.write("body { font-family: sans-serif; }\n");
    return s;
}

void BM_Publication(benchmark::State& state)
{
    if (!NageslachtVan10000().tree.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    StandaardPrivacy();
    Publication p;
    int round = 0;
    for (auto _ : state) {
        // Each job writes into a fresh numbered folder under its own output folder.
        const Setup s = MakeSetup(QStringLiteral("publicatie%1").arg(++round));
        p = Publish(s.templ, s.out);
    }
    state.counters["status"] = p.status;
    state.counters["files"] = double(p.files);
    state.counters["run_ms"] = p.runMs;
    state.counters["job_ms"] = p.jobMs;
    state.counters["final_sync_ms"] = p.syncMs;
    state.counters["total_ms"] = p.totalMs;
    state.counters["cpu_ms"] = p.cpuMs;
}
BENCHMARK(BM_Publication)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PublicationUnchanged(benchmark::State& state)
{
    if (!NageslachtVan10000().tree.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    StandaardPrivacy();
    const Setup s = MakeSetup(QStringLiteral("ongewijzigd"));
    // The template names no folder: each job makes a fresh one, so the second
    // run is pointed at the first one's output through "_METAPATH".
    Publication first = Publish(s.templ, s.out);
    QString folder;
    for (const QString& sub : QDir(s.out).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folder = s.out + sub + u'/';
    nsStirwenSettings::PreferencesReportPath.Report = folder;
    QFile f(s.templ);
    (void)f.open(QIODevice::WriteOnly);
    f.write(QByteArray("_METAPATH(\"\")") + kTemplate);
    f.close();
    const std::map<QString, qint64> before = Times(folder);
    Publication p;
    std::int64_t rewritten = 0;
    for (auto _ : state) {
        p = Publish(s.templ, s.out);
        rewritten = 0;
        const std::map<QString, qint64> now = Times(folder);
        for (const auto& [name, time] : now)
            if (name != QStringLiteral("stijl.css") && (!before.count(name) || before.at(name) != time))
                ++rewritten;
    }
    state.counters["first_status"] = first.status;
    state.counters["status"] = p.status;
    state.counters["pages"] = double(before.size());
    state.counters["pages_rewritten"] = double(rewritten);
    state.counters["run_ms"] = p.runMs;
    state.counters["job_ms"] = p.jobMs;
    state.counters["final_sync_ms"] = p.syncMs;
    state.counters["total_ms"] = p.totalMs;
    state.counters["cpu_ms"] = p.cpuMs;
}
BENCHMARK(BM_PublicationUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
