// The family tags in reports: the person card of every person of the generated
// tree in which one person has 10,000 descendants (template
// bench/templates/persoonskaart.qsj: names, birth and death, parents, each
// partner with the relation's children, witnessed events, facts, notes), in
// one HTML file through Sjab::Run with the real executor; once with the
// thread's privacy entry off and once on. And a walk of "_ANNOBEGI" over all
// nodes of a notes tree of 10,000 nodes, the load of the file included.

#include "RapportRun.h"
#include "base/nsStirwen.h"
#include "reports/SjabExecutor.h"
#include "reports/StamboomGeneratorFixture.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using Run = RapportRun;

void BM_PersonCards(benchmark::State& state)
{
    GedeeldNageslacht& t = NageslachtVan10000();
    const QString templ = QString::fromUtf8(STW_BENCH_TEMPLATES "/persoonskaart.qsj");
    if (!t.tree.boom || !QFileInfo::exists(templ)) {
        state.SkipWithError("the tree or the template is missing");
        return;
    }
    const bool privacy = state.range(0) != 0;
    StandaardPrivacy();
    nsStirwen::PrivacyScope entry(privacy);
    const QString target =
        t.dir.filePath(privacy ? QStringLiteral("kaarten-met.html") : QStringLiteral("kaarten.html"));
    Run r;
    for (auto _ : state)
        r = RunTemplate(*t.tree.boom, t.tree.stamvader, templ, target);
    state.counters["persons"] = t.tree.personen;
    state.counters["result"] = r.result;
    state.counters["errors"] = r.errors;
    state.counters["out_MB"] = double(r.bytes) / 1e6;
}
BENCHMARK(BM_PersonCards)->ArgName("privacy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// 100 top-level notes with 99 sub-notes each: 10,000 nodes, each with a text.
void BM_NotesTreeWalk(benchmark::State& state)
{
    QTemporaryDir dir;
    NageslachtBoom t = MaakNageslachtBoom(dir.filePath(QStringLiteral("Notities.stwf")), 10);
    if (!t.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    AantekeningBoom notes;
    TxtFile<char16_t>* texts = t.boom->Tekstbestand(stwf::Aantekening);
    for (int i = 0; i < 100; ++i) {
        const std::int32_t top = notes.VoegToe(-1, QStringLiteral("Map %1").arg(i), 0, false);
        for (int j = 0; j < 99; ++j) {
            const auto text =
                std::int32_t(texts->SetText(QStringLiteral("Notitie %1.%2").arg(i).arg(j), true));
            notes.VoegToe(top, QStringLiteral("Notitie %1.%2").arg(i).arg(j), text, false);
        }
    }
    if (!t.boom->AantekeningBestand(&notes).WriteTree()) {
        state.SkipWithError("the notes tree could not be written");
        return;
    }
    const QString source = dir.filePath(QStringLiteral("notities.qsj"));
    {
        QFile f(source);
        (void)f.open(QIODevice::WriteOnly);
        f.write(
            "_ANNOBEGI\n<h2>_ANNONAME</h2>\n_ANNOBEGI\n<p>_ANNONAME: _ANNONOTE</p>\n_ANNOEND\n_ANNOEND\n");
    }
    const QString target = dir.filePath(QStringLiteral("notities.html"));
    nsStirwen::PrivacyScope unfiltered(false);
    Run r;
    for (auto _ : state)
        r = RunTemplate(*t.boom, t.stamvader, source, target);
    state.counters["nodes"] = notes.Aantal();
    state.counters["errors"] = r.errors;
    state.counters["out_MB"] = double(r.bytes) / 1e6;
}
BENCHMARK(BM_NotesTreeWalk)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
