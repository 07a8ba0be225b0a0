// The control tags in a 10,000-person report: the descendants of the founder of
// the generated tree, each with tests ("[?" comparisons and "?"-tests with
// "_ELSE"), brackets, two template functions, dates with a weekday format and an
// age at death by "_DIFFDATE", and a "_PROGRESS" step per person, through
// Sjab::Run with the program's executor and a worker that counts the steps of
// the bar (no dialog; the thread's privacy entry off).

#include "base/nsStirwen.h"
#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"
#include "reports/StamboomGeneratorFixture.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

const char* const kTemplate =
    ":. Descendants with tests, brackets, functions, weekdays and ages.\n"
    "_FUNCBEGI(geslacht)\n_MALE?_BEGI\nzoon\n_ELSE\ndochter\n_END\n_FUNCEND\n"
    "_FUNCBEGI(leeftijd)\n[&_BIRTDATE([:_DIFFDATE(_DEATDATE)_Y:]) jaar&]\n_FUNCEND\n"
    "<html><body>\n"
    "_SETDEF(\"N\")_SETFILL(\"N\",_DESC)_PROGRESS(_VAROUT(n))\n"
    "_SETBEGI(\"N\")\n"
    "_PROGRESS\n"
    "<p>_DESCNUM _NAME _NAMEPREF _SURN (geslacht)[&, geboren _BIRTDATE(\"DDD D MMMM YYYY\")&]"
    "[&, overleden _DEATDATE(\"DDD D MMM YY\")&][:, leeftijd:]"
    "[?_BIRTDATE([:_Y:]) < 1900?]?_BEGI\n (voor 1900)_END\n"
    "[?_NAME=_SURN?]?_BEGI\n!_ELSE\n._END\n"
    "_FIRS?_BEGI\n eerste\n_END\n_LAST?_BEGI\n laatste\n_END\n</p>\n"
    "_SETEND\n"
    "</body></html>\n";

// A worker that only counts what the run asks of the bar.
class CountingWorker : public SjabExpServices
{
public:
    std::int64_t steps = 0;
    std::int64_t starts = 0;
    void Log(const QString&) override {}
    void ShowError(const QString&) override {}
    void ShowInformation(const QString&) override {}
    bool AskQuestion(const QString&) override { return false; }
    void SetProgressMax(std::int32_t) override {}
    void SetProgress(std::int32_t) override { ++starts; }
    void StepProgress() override { ++steps; }
    bool WriteFile(const QString&, const QString&, std::uint32_t) override { return true; }
    bool ToonDialoog(DSet&) override { return true; }
};

void BM_ControlTagsReport(benchmark::State& state)
{
    GedeeldNageslacht& t = NageslachtVan10000();
    if (!t.tree.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    nsStirwen::PrivacyScope unfiltered(false);
    const QString target = t.dir.filePath(QStringLiteral("controle.html"));
    QString text = QString::fromUtf8(kTemplate);
    // The person count is known before the loop: "_PROGRESS" gets it as a number.
    text.replace(QStringLiteral("_PROGRESS(_VAROUT(n))"),
                 QStringLiteral("_PROGRESS(%1)").arg(t.tree.nakomelingen + 1));
    std::int32_t errors = 0;
    CountingWorker worker;
    QString messages;
    for (auto _ : state) {
        worker = CountingWorker();
        SjabExecutor executor(t.tree.boom.get(), nullptr, SjabExecutor::Settings{});
        QString source = text;
        extendedFile in(source, extendedFile::TextMode);
        in.Open("rb");
        QString path = target;
        extendedFile out(path, extendedFile::Overwrite);
        out.Open("w");
        Sjab sjab(t.tree.boom.get(), nullptr, &executor);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        sjab.ZetFunctionInput(&in);
        sjab.ZetWorker(&worker);
        sjab.Run(in, out, t.tree.boom->GeefPersoon(t.tree.stamvader));
        errors = sjab.ErrorCount();
        sjab.CloseOutput(out);
        if (errors != 0) {
            state.SkipWithError("the template has errors");
            return;
        }
    }
    state.counters["persons"] = t.tree.nakomelingen + 1;
    state.counters["errors"] = errors;
    state.counters["steps"] = double(worker.steps);
    state.counters["out_MB"] = double(QFileInfo(target).size()) / 1e6;
    // What the functions, the weekday format and the ages wrote.
    QFile written(target);
    if (written.open(QIODevice::ReadOnly)) {
        const QString html = QString::fromUtf8(written.readAll());
        state.counters["sons"] = double(html.count(QStringLiteral("(zoon")));
        state.counters["ages"] = double(html.count(QStringLiteral(" jaar")));
        state.counters["saturdays"] = double(html.count(QStringLiteral("zaterdag")));
    }
}
BENCHMARK(BM_ControlTagsReport)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
