// The main of every benchmark: the program's start-up settings first, so that the
// figures are those of the program as users run it. A release build compares
// texts digit-aware (runs of digits by their value), and so do the benchmarks.

#include "BenchOpruim.h"
#include "base/nsStirwen.h"

#ifdef STW_BENCH_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
#ifdef STW_BENCH_WIDGETS
    // The window benchmarks draw real widgets (offscreen unless told otherwise).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: the web module, loaded when a window first shows a
    // page, needs OpenGL contexts shared from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    nsStirwen::ApplyTestSettings(false, false, false);
    // As the program enters its main thread in the privacy table at start-up.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    benchmark::AddCustomContext("digit-aware text compare", nsStirwen::NaturalTextCompare ? "on" : "off");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // What the benchmarks kept goes while the application still lives.
    bench_opruim::RuimOp();
    return 0;
}
