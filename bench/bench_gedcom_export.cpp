// The export run over a generated tree of 1,000,000 persons
// (tests/tree/BoomFixture MaakGevuldeBoom), in each character set: the time of
// each phase (frame and HEAD, the person loop, the collections and TRLR, the
// last block with sync and rename) and the peak resident memory.
//
// Two kinds of run: without record writers (the run's own share: the loop over
// the person list, the pump, the collections and the output) and with the
// tests' record writers (tests/gedcom/GedcomExportFixture: INDI with name, sex,
// FAMS/FAMC, and the FAM records), which stand in for the program's writers.
// STW_EXPORT_PERSONS replaces the size.

#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomExportFixture.h"
#include "tree/BoomFixture.h"

#include "base/nsStirwen.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

double MaxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::uint32_t Persons()
{
    bool ok = false;
    const std::uint32_t n = qEnvironmentVariable("STW_EXPORT_PERSONS").toUInt(&ok);
    return ok && n ? n : 1000000u;
}

Stamboom& Tree()
{
    static std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(Folder().filePath(QStringLiteral("Bench.stwf")), Persons(), 1850);
    if (!boom) throw std::runtime_error("tree not made");
    return *boom;
}

void BM_GedcomExport(benchmark::State& state)
{
    const int set = int(state.range(0));
    const bool writers = state.range(1) != 0;
    Stamboom& boom = Tree();
    nsStirwen::PrivacyScope privacy(false);
    using Fase = GedcomExport::Fase;
    double ms[int(Fase::Klaar) + 1] = {};
    double total = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        GedcomExport run(&boom);
        run.voorkeuren.CharacterSet = set;
        run.voorkeuren.ExportNonStandardTags = true;
        run.onVraag = [](const QString&, int) { return true; };
        run.onFout = [](const QString& m) { throw std::runtime_error(m.toStdString()); };
        run.onPomp = [] {};
        if (writers) run.schrijvers = TestRecordSchrijvers();
        else run.schrijvers = {};
        QElapsedTimer clock;
        Fase current = Fase::Kop;
        run.onFase = [&](Fase f) {
            if (f != Fase::Kop) ms[int(current)] += double(clock.nsecsElapsed()) / 1e6;
            current = f;
            clock.restart();
        };
        QElapsedTimer all;
        all.start();
        clock.start();
        const QString path = Folder().filePath(QStringLiteral("uit.ged"));
        if (run.SchrijfBestand(path) != GedcomExport::Uitkomst::Gereed) state.SkipWithError("export failed");
        total += double(all.nsecsElapsed()) / 1e6;
        bytes = QFileInfo(path).size();
    }
    state.counters["head_s"] = ms[int(Fase::Kop)] / 1000;
    state.counters["persons_s"] = ms[int(Fase::Personen)] / 1000;
    state.counters["collections_s"] = ms[int(Fase::Verzamelingen)] / 1000;
    state.counters["store_s"] = ms[int(Fase::Bewaren)] / 1000;
    state.counters["total_s"] = total / 1000;
    state.counters["file_MB"] = double(bytes) / (1024 * 1024);
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}

BENCHMARK(BM_GedcomExport)
    ->ArgNames({"set", "writers"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
