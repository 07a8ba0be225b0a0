// The descendant report: a generated tree in which one person has 10,000
// descendants, listed in one HTML file through Sjab::Run with the real executor
// and no worker (template bench/templates/nageslacht.qsj: descendant number,
// names, birth and death with dates and places, each partner with the date and
// place of the marriage). Once with the thread's privacy entry off and once on
// (default privacy settings; the tree mixes living and deceased persons and
// persons without dates known through a fact, a witness link or descendants).
// Also the "_DESC" and "_ASCE" fills of 100,000 persons.

#include "RapportRun.h"
#include "base/nsStirwen.h"
#include "reports/SjabExecutor.h"
#include "reports/StamboomGeneratorFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString TemplatePath()
{
    return QString::fromUtf8(STW_BENCH_TEMPLATES "/nageslacht.qsj");
}

using Run = RapportRun;

void BM_DescendantReport(benchmark::State& state)
{
    GedeeldNageslacht& t = NageslachtVan10000();
    if (!t.tree.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    const bool privacy = state.range(0) != 0;
    // The program's default privacy settings, as a new user has them.
    StandaardPrivacy();
    nsStirwen::PrivacyScope entry(privacy);
    const QString target = t.dir.filePath(privacy ? QStringLiteral("met.html") : QStringLiteral("zonder.html"));
    if (!QFileInfo::exists(TemplatePath())) {
        state.SkipWithError("the template is missing");
        return;
    }
    Run r;
    for (auto _ : state) r = RunTemplate(*t.tree.boom, t.tree.stamvader, TemplatePath(), target);
    state.counters["descendants"] = t.tree.nakomelingen;
    state.counters["persons"] = t.tree.personen;
    state.counters["undated"] = t.tree.zonderDatums;
    state.counters["result"] = r.result;
    state.counters["errors"] = r.errors;
    state.counters["out_MB"] = double(r.bytes) / 1e6;
}
BENCHMARK(BM_DescendantReport)->ArgName("privacy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// A fill of the set and its count, nothing written per person.
void Fill(benchmark::State& state, const Stamboom& boom, std::uint32_t start, const char* word, QTemporaryDir& dir)
{
    const QString source = dir.filePath(QStringLiteral("fill.qsj"));
    {
        QFile f(source);
        (void)f.open(QIODevice::WriteOnly);
        f.write(QByteArray("_SETDEF(\"S\")_SETFILL(\"S\",") + word + "\n_SETBEGI(\"S\",1)\n_AMOU\n_SETEND\n");
    }
    const QString target = dir.filePath(QStringLiteral("fill.txt"));
    nsStirwen::PrivacyScope unfiltered(false);
    Run r;
    for (auto _ : state) r = RunTemplate(boom, start, source, target);
    QFile f(target);
    (void)f.open(QIODevice::ReadOnly);
    const QByteArray written = f.readAll().trimmed();
    if (r.errors != 0) {
        state.SkipWithError(written.constData());
        return;
    }
    state.counters["set"] = written.toDouble();
}

void BM_DescendantFill100k(benchmark::State& state)
{
    QTemporaryDir dir;
    NageslachtBoom t = MaakNageslachtBoom(dir.filePath(QStringLiteral("Groot.stwf")), 100'000);
    if (!t.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    Fill(state, *t.boom, t.stamvader, "_DESC)", dir);
}
BENCHMARK(BM_DescendantFill100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AncestorFill100k(benchmark::State& state)
{
    QTemporaryDir dir;
    std::unique_ptr<Stamboom> boom = MaakVoorouderBoom(dir.filePath(QStringLiteral("Voorouders.stwf")), 100'000);
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    Fill(state, *boom, 1, "_ASCE)", dir);
}
BENCHMARK(BM_AncestorFill100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
