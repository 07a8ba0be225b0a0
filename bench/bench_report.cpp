// The report job through the report worker, headless (no window, no preview):
//  - BM_ReportJobValueTemplate: a whole job over a generated tree of 10,001
//    persons with a template of our own made of the tags that run today: 10,000
//    lines of the start person's values, each line writing one page file the way
//    a one-file-per-person report does (through SjabExp::WriteFile, synced once at
//    the end). Phases: template read, check pass, run pass, files written and
//    synced (the rest of the job after the run pass).
//  - BM_ReportJobDescendants: the whole job of the descendant report
//    (bench/templates/nageslacht.qsj, one HTML file) over a generated tree in
//    which one person has 10,000 descendants, with the worker's privacy entry
//    off and on (default privacy settings). The template opens no file of its
//    own, so its text goes to the dialog's log (counted, not kept).
//  - BM_WriteFile10000: 10,000 files of 2 KB through WriteFile and the one sync.
//  - BM_Log100000: 100,000 log lines from the worker to the dialog stand-in.

#include "base/nsStirwen.h"
#include "reports/SjabExpSupport.h"
#include "reports/StamboomGeneratorFixture.h"
#include "TimedExecutor.h"
#include "tags/TagTokenNumbers.h"
#include "tree/BoomFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double MaxRssMegabytes()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The read of the template alone, as the worker does it.
double TemplateReadMs(const QString& templ)
{
    const auto r0 = Clock::now();
    QString path = templ;
    extendedFile in(path, extendedFile::Overwrite);
    in.Open("rb");
    benchmark::DoNotOptimize(in.Size());
    return Ms(r0, Clock::now());
}

// Counts what reaches the dialog instead of keeping it.
class CountingRapport : public SjabExpVenster
{
public:
    std::int64_t texts = 0;
    std::int64_t lines = 0;
    std::int64_t chars = 0;
    void LogTekst(const QString& text) override
    {
        ++texts;
        chars += text.size();
        if (text == QStringLiteral("\n")) ++lines;
    }
    void ToonVoortgang(std::int32_t, std::int32_t) override {}
    void ToonFout(const QString&) override {}
    void ToonInformatie(const QString&) override {}
    bool StelVraag(const QString&) override { return false; }
    bool ToonVraagformulier(DSet&) override { return false; }
};

// Runs one job to its end; answers the status.
std::int32_t RunJob(ExportResultaten& job, SjabExpVenster& venster, const QString& templ, const QString& out,
                    const Stamboom* boom, const PERSOON_REC& start, QHash<std::int32_t, HookedExecutor::Hook> hooks,
                    std::int64_t* files = nullptr, bool privacy = false)
{
    job.Prepare(templ, out, boom, start, QString(), false, &venster);
    SjabExp worker(job, &venster, [hooks](const Stamboom* tree) { return std::make_unique<HookedExecutor>(tree, hooks); });
    nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), privacy);
    job.status = ExportResultaten::Gestart;
    worker.Start();
    worker.WaitFor();
    if (files) *files = worker.FilesWritten();
    return job.status.load();
}

void BM_ReportJobValueTemplate(benchmark::State& state)
{
    QTemporaryDir dir;
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(dir.filePath(QStringLiteral("Bank.stwf")), 10001);
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    const PERSOON_REC start = boom->GeefPersoon(boom->Personenlijst().SortedAt(0));
    // "report-job value template": a header tag, 10,000 person lines, an end tag.
    QString text = QStringLiteral("_DIALINFO(1)<html><body><ul>\n");
    for (int i = 0; i < 10'000; ++i) text += QStringLiteral("<li>_DIALERR(1)_SURN, _NAME (_SEX) _CODE</li>\n");
    text += QStringLiteral("</ul></body></html>_DIALEXP(1)\n");
    const QString templ = dir.filePath(QStringLiteral("report-job-values.qsj"));
    {
        QFile f(templ);
        (void)f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
    const QString page = QStringLiteral("<html><body>") + QString(1900, u'x') + QStringLiteral("</body></html>\n");
    double readMs = 0, checkMs = 0, runMs = 0, writeMs = 0, totalMs = 0;
    std::int64_t files = 0;
    std::int32_t status = -1;
    for (auto _ : state) {
        const QString out = dir.filePath(QStringLiteral("uit%1").arg(state.iterations()));
        QDir().mkpath(out);
        readMs = TemplateReadMs(templ);

        Clock::time_point firstTag, lastTag;
        int n = 0;
        QHash<std::int32_t, HookedExecutor::Hook> hooks;
        hooks.insert(TagToken::DIALINFO, [&](Sjab&, const auto&) { firstTag = Clock::now(); });
        hooks.insert(TagToken::DIALEXP, [&](Sjab&, const auto&) { lastTag = Clock::now(); });
        hooks.insert(TagToken::DIALERR, [&](Sjab& s, const auto&) {
            s.Worker()->WriteFile(out + QStringLiteral("/p%1.html").arg(n++), page, 0);
        });
        CountingRapport venster;
        ExportResultaten job;
        const auto t0 = Clock::now();
        status = RunJob(job, venster, templ, out + u'/', boom.get(), start, hooks, &files);
        const auto t1 = Clock::now();
        checkMs = Ms(t0, firstTag) - readMs;
        runMs = Ms(firstTag, lastTag);
        writeMs = Ms(lastTag, t1);
        totalMs = Ms(t0, t1);
    }
    state.counters["status"] = status;
    state.counters["files"] = double(files);
    state.counters["read_ms"] = readMs;
    state.counters["check_ms"] = checkMs;
    state.counters["run_ms"] = runMs;
    state.counters["end_write_sync_ms"] = writeMs;
    state.counters["total_ms"] = totalMs;
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}
BENCHMARK(BM_ReportJobValueTemplate)->Unit(benchmark::kMillisecond)->Iterations(3);

void RunDescendantJob(benchmark::State& state, const char* templateName)
{
    GedeeldNageslacht& t = NageslachtVan10000();
    const QString templ = QString::fromUtf8(STW_BENCH_TEMPLATES "/") + QString::fromUtf8(templateName);
    if (!t.tree.boom || !QFileInfo::exists(templ)) {
        state.SkipWithError("the tree or the template is missing");
        return;
    }
    const bool privacy = state.range(0) != 0;
    StandaardPrivacy();
    const PERSOON_REC start = t.tree.boom->GeefPersoon(t.tree.stamvader);
    double readMs = 0, checkMs = 0, runMs = 0, endMs = 0, totalMs = 0;
    std::int32_t status = -1;
    std::int64_t bytes = 0;
    // A template that opens no file of its own writes its text to the dialog's log.
    std::int64_t logChars = 0;
    for (auto _ : state) {
        const QString out = t.dir.filePath(QStringLiteral("uit-%1-%2/").arg(privacy).arg(state.iterations()));
        QDir().mkpath(out);
        readMs = TemplateReadMs(templ);
        Clock::time_point first, last;
        CountingRapport venster;
        ExportResultaten job;
        job.Prepare(templ, out, t.tree.boom.get(), start, QString(), false, &venster);
        SjabExp worker(job, &venster, [&first, &last](const Stamboom* tree) {
            return std::make_unique<TimedExecutor>(tree, first, last);
        });
        nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), privacy);
        job.status = ExportResultaten::Gestart;
        const auto t0 = Clock::now();
        worker.Start();
        worker.WaitFor();
        const auto t1 = Clock::now();
        status = job.status.load();
        checkMs = Ms(t0, first) - readMs;
        runMs = Ms(first, last);
        endMs = Ms(last, t1);
        totalMs = Ms(t0, t1);
        // The report's file, in the folder the run made under the result folder.
        bytes = 0;
        for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            bytes += it.nextFileInfo().size();
        bytes += job.unsavedResult.toUtf8().size();
        logChars = venster.chars;
    }
    state.counters["status"] = status;
    state.counters["log_MB"] = double(logChars) / 1e6;
    state.counters["descendants"] = t.tree.nakomelingen;
    state.counters["out_MB"] = double(bytes) / 1e6;
    state.counters["read_ms"] = readMs;
    state.counters["check_ms"] = checkMs;
    state.counters["run_ms"] = runMs;
    state.counters["end_write_sync_ms"] = endMs;
    state.counters["total_ms"] = totalMs;
}
void BM_ReportJobDescendants(benchmark::State& state)
{
    RunDescendantJob(state, "nageslacht.qsj");
}
BENCHMARK(BM_ReportJobDescendants)->ArgName("privacy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same descendants with a tag of every family (numbering, parents, partners,
// children, facts, notes, notes tree, photos, settings, date formats, variables,
// tests, the report's privacy, online-match values, person fields).
void BM_ReportJobAllFamilies(benchmark::State& state)
{
    RunDescendantJob(state, "alle-families.qsj");
}
BENCHMARK(BM_ReportJobAllFamilies)->ArgName("privacy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFile10000(benchmark::State& state)
{
    QTemporaryDir dir;
    QString templ = dir.filePath(QStringLiteral("leeg.qsj"));
    {
        QFile f(templ);
        (void)f.open(QIODevice::WriteOnly);
        f.write("_DIALERR(1)");
    }
    const QString page = QString(2000, u'p');
    std::int64_t files = 0;
    double wallMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const QString out = dir.filePath(QStringLiteral("uit%1/").arg(state.iterations()));
        QDir().mkpath(out);
        QHash<std::int32_t, HookedExecutor::Hook> hooks;
        hooks.insert(TagToken::DIALERR, [&](Sjab& s, const auto&) {
            for (int i = 0; i < 10'000; ++i) s.Worker()->WriteFile(out + QStringLiteral("f%1.html").arg(i), page, 0);
        });
        CountingRapport venster;
        ExportResultaten job;
        RunJob(job, venster, templ, out, nullptr, PERSOON_REC{}, hooks, &files);
        wallMs = Ms(t0, Clock::now());
    }
    state.counters["files"] = double(files);
    state.counters["us_per_file"] = files ? wallMs * 1000.0 / double(files) : 0.0;
}
BENCHMARK(BM_WriteFile10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Log100000(benchmark::State& state)
{
    QTemporaryDir dir;
    QString templ = dir.filePath(QStringLiteral("log.qsj"));
    {
        QFile f(templ);
        (void)f.open(QIODevice::WriteOnly);
        f.write("_DIALERR(1)");
    }
    std::int64_t lines = 0;
    double wallMs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QHash<std::int32_t, HookedExecutor::Hook> hooks;
        hooks.insert(TagToken::DIALERR, [](Sjab& s, const auto&) {
            for (int i = 0; i < 100'000; ++i) {
                s.Worker()->Log(QStringLiteral("Regel %1 van het verslag").arg(i));
                s.Worker()->Log(QStringLiteral("\n"));
            }
        });
        CountingRapport venster;
        ExportResultaten job;
        RunJob(job, venster, templ, dir.path() + u'/', nullptr, PERSOON_REC{}, hooks);
        lines = venster.lines;
        wallMs = Ms(t0, Clock::now());
    }
    state.counters["lines"] = double(lines);
    state.counters["us_per_line"] = lines ? wallMs * 1000.0 / double(lines) : 0.0;
}
BENCHMARK(BM_Log100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
