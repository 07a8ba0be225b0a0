// The kinship window on a tree of a million persons: pedigrees of 25
// generations of cousin marriages (the kinship benchmark's tree), two double
// first cousins compared with every line kept at 10, 20, 40 and 63
// generations. Each run starts the computation as the button does and serves
// the event loop until the result is shown; reported are the time to the
// result and the longest stretch in which the event loop did not turn
// (goal: under 50 ms).

#include "kinship/Relation.h"
#include "reports/StamboomGeneratorFixture.h"
#include "ui/verwantschap/TfrmVerwantschap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

struct GedeeldeBoom
{
    QTemporaryDir map;
    VerwantenBoom boom = MaakVerwantenBoom(map.filePath(QStringLiteral("Verwanten.stwf")), 1'000'000, 25);
};

VerwantenBoom* Boom(benchmark::State& state)
{
    static GedeeldeBoom gedeeld;
    if (!gedeeld.boom.boom || gedeeld.boom.probanden.size() < 2) {
        state.SkipWithError("the tree could not be generated");
        return nullptr;
    }
    return &gedeeld.boom;
}

void BM_VensterAlleLijnen(benchmark::State& state)
{
    VerwantenBoom* t = Boom(state);
    if (!t) return;
    const int generaties = int(state.range(0));
    const auto [a, b] = t->probanden[t->probanden.size() / 2];
    TfrmVerwantschap venster(nullptr, t->boom.get());
    venster.ToonEerstePersoon(a);
    venster.ToonTweedePersoon(b);
    venster.edtGeneraties->setText(QString::number(generaties));

    // A timer that fires whenever the event loop turns measures the longest gap.
    QElapsedTimer klok;
    qint64 vorige = 0;
    qint64 langste = 0;
    QTimer tik;
    tik.setInterval(0);
    QObject::connect(&tik, &QTimer::timeout, [&] {
        const qint64 nu = klok.nsecsElapsed();
        langste = std::max(langste, nu - vorige);
        vorige = nu;
    });
    qint64 langsteOoit = 0;
    std::size_t codes = 0;
    bool cut = false;
    for (auto _ : state) {
        klok.start();
        vorige = 0;
        langste = 0;
        tik.start();
        venster.Bereken();
        while (venster.Bezig())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tik.stop();
        langste = std::max(langste, klok.nsecsElapsed() - vorige);
        langsteOoit = std::max(langsteOoit, langste);
        if (const kinship::Relation* r = venster.HuidigeRelatie()) {
            codes = r->Count();
            cut = r->Cut();
        }
    }
    state.counters["personen"] = double(t->boom->Personenlijst().Count());
    state.counters["codes"] = double(codes);
    state.counters["cut"] = cut ? 1 : 0;
    state.counters["max_gap_ms"] = double(langsteOoit) / 1e6;
}
BENCHMARK(BM_VensterAlleLijnen)
    ->ArgName("generaties")
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Arg(63)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
