// The kinship window on a tree of a million persons: pedigrees of 25
// generations of cousin marriages (the kinship benchmark's tree), two double
// first cousins compared with every line kept at 10, 20, 40 and 63
// generations. Each run starts the computation as the button does and serves
// the event loop until the result is shown; reported are the time to the
// result and the longest stretch in which the event loop did not turn
// (goal: under 50 ms), with the longest start of a computation and the longest
// single turn of the event loop (the window's own work on the main thread).

#include "VerwantenBench.h"
#include "kinship/Relation.h"
#include "ui/verwantschap/TfrmVerwantschap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

void BM_VensterAlleLijnen(benchmark::State& state)
{
    VerwantenBoom* t = GedeeldeVerwantenBoom(state);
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
    // The longest call of the window's own work: the start, and one turn of
    // the event loop (the result is taken over in one of them).
    qint64 langsteBereken = 0;
    qint64 langsteRonde = 0;
    std::size_t codes = 0;
    bool cut = false;
    for (auto _ : state) {
        klok.start();
        vorige = 0;
        langste = 0;
        tik.start();
        QElapsedTimer stap;
        stap.start();
        venster.Bereken();
        langsteBereken = std::max(langsteBereken, stap.nsecsElapsed());
        while (venster.Bezig()) {
            stap.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            langsteRonde = std::max(langsteRonde, stap.nsecsElapsed());
        }
        tik.stop();
        langste = std::max(langste, klok.nsecsElapsed() - vorige);
        langsteOoit = std::max(langsteOoit, langste);
        if (const kinship::Relation* r = venster.HuidigeRelatie()) {
            codes = r->Count();
            cut = r->Cut();
        }
    }
    state.counters["codes"] = double(codes);
    state.counters["cut"] = cut ? 1 : 0;
    state.counters["max_gap_ms"] = double(langsteOoit) / 1e6;
    state.counters["start_ms"] = double(langsteBereken) / 1e6;
    state.counters["max_turn_ms"] = double(langsteRonde) / 1e6;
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
