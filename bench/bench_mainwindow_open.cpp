// The main window's open command for a tree of many persons: from the opening
// routine to the first person shown, split into the share of the tree object
// (unpacking and binding the member files, text stores, indexes), the person
// list (reading and sorting the lists, until the window asks for the start
// person) and the window (showing the start person). Then going to another
// person in that tree. The tree is generated once and kept in a folder of the
// system's temporary folder; settings live in a fresh temporary folder.
// The window is the program's own person view, relatives and all; after the
// open command the event loop runs until the person is painted (4_tekenen_ms,
// tot_getekend_ms from the command) and the resident and anonymous memory of
// the process are read then (rss_getekend_mb, anon_getekend_mb).
// Each share is also given in CPU time of the process (all threads), and the
// peak of the resident memory: above the size before the open command
// (piek_boven_voor_mb) and of the whole process (maxrss_mb, the figure of a
// fresh process that opens a kept tree, run with --benchmark_filter=.../1000000).

#include "HoofdvensterBench.h"
#include "ProcesMeting.h"
#include "base/nsStirwen.h"
#include "mainwindow/BestandOpenen.h"
#include "mainwindow/Programma.h"
#include "mainwindow/TFrmPersoon.h"
#include "settings/nsStirwenFolder.h"
#include "tree/BoomFixture.h"
#include "tree/BoomVoortgang.h"
#include "tree/OpenenVooruit.h"
#include "ui/TFrmLog.h"
#include "ui/TdlgQuestion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QWindow>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

namespace {

using namespace hoofdvenster_bench;

using Klok = std::chrono::steady_clock;

// Shows and paints a window as the event loop does before the user can act.
void TekenVenster(QWidget& venster)
{
    for (int i = 0; i < 100 && !(venster.windowHandle() && venster.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

double Ms(Klok::time_point van, Klok::time_point tot)
{
    return std::chrono::duration<double, std::milli>(tot - van).count();
}

// Set once a widget of the person column has been painted while the window
// shows a person (the column stands only with a tree).
struct PersoonGetekend : QObject
{
    explicit PersoonGetekend(TFrmPersoon& v) : venster(v) { qApp->installEventFilter(this); }
    ~PersoonGetekend() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && venster.Persoon() &&
            venster.PnlAlignRechts && venster.PnlAlignRechts->isAncestorOf(static_cast<QWidget*>(watched)))
            ja = true;
        return false;
    }
    TFrmPersoon& venster;
    bool ja = false;
};

class FaseKlok : public BoomVoortgang
{
public:
    FaseKlok(std::array<Klok::time_point, 7>& begin, std::array<double, 7>& cpu, std::array<double, 7>& rss)
        : m_begin(begin), m_cpu(cpu), m_rss(rss)
    {
    }
    void ZetMaximum(int) override {}
    void Stap() override {}
    void Fase(OpenFase fase) override
    {
        m_begin[static_cast<std::size_t>(fase)] = Klok::now();
        m_cpu[static_cast<std::size_t>(fase)] = proces_meting::CpuMs();
        m_rss[static_cast<std::size_t>(fase)] = proces_meting::StatusMb("VmRSS:");
    }

private:
    std::array<Klok::time_point, 7>& m_begin;
    std::array<double, 7>& m_cpu;
    std::array<double, 7>& m_rss;
};

void BM_OpenTotEerstePersoon(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    const QString container = GecachteBoom(personen, state.range(1) != 0);
    if (container.isEmpty()) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    Omgeving omgeving;
    std::array<Klok::time_point, 7> fasen{};
    std::array<double, 7> fasenCpu{};
    std::array<double, 7> fasenRss{};
    Klok::time_point persoonGevraagd;
    double persoonGevraagdCpu = 0;
    omgeving.diensten->MaakVoortgang = [&](const QString&) {
        return std::make_unique<FaseKlok>(fasen, fasenCpu, fasenRss);
    };
    // The program's own person view (with its relatives), timed from the
    // moment the window asks for it.
    const auto programma = omgeving.diensten->MaakPersoon;
    if (!programma) {
        state.SkipWithError("the program installed no person view");
        return;
    }
    omgeving.diensten->MaakPersoon = [&](Stamboom& boom, std::uint32_t nummer) {
        persoonGevraagd = Klok::now();
        persoonGevraagdCpu = proces_meting::CpuMs();
        return programma(boom, nummer);
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto venster = std::make_unique<TFrmPersoon>(omgeving.diensten);
        venster->show();
        // The user gives the open command in a window that is already on the
        // screen: its first paint belongs to the start of the program, not to
        // the opening.
        TekenVenster(*venster);
        proces_meting::ZetPiekTerug();
        const double rssVoor = proces_meting::StatusMb("VmRSS:");
        state.ResumeTiming();
        const double cpuStart = proces_meting::CpuMs();
        const Klok::time_point start = Klok::now();
        const bool open = BestandOpenen::OpenBestand(*venster, container, false);
        const Klok::time_point eind = Klok::now();
        const double cpuEind = proces_meting::CpuMs();
        if (!open || !venster->Persoon()) {
            state.SkipWithError("the tree could not be opened");
            return;
        }
        // Then the event loop paints the person, as it does in the program.
        PersoonGetekend getekend(*venster);
        for (int i = 0; i < 200 && !getekend.ja; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const Klok::time_point geschilderd = Klok::now();
        const double cpuGeschilderd = proces_meting::CpuMs();
        if (!getekend.ja) {
            state.SkipWithError("the person was not painted");
            return;
        }
        const auto f = [&](OpenFase fase) { return fasen[static_cast<std::size_t>(fase)]; };
        state.counters["1_boomobject_ms"] = Ms(start, f(OpenFase::Lijsten));
        state.counters["2_personenlijst_ms"] = Ms(f(OpenFase::Lijsten), persoonGevraagd);
        state.counters["3_venster_ms"] = Ms(persoonGevraagd, eind);
        state.counters["totaal_ms"] = Ms(start, eind);
        state.counters["4_tekenen_ms"] = Ms(eind, geschilderd);
        state.counters["tot_getekend_ms"] = Ms(start, geschilderd);
        state.counters["tot_getekend_cpu_ms"] = cpuGeschilderd - cpuStart;
        // The memory of the whole process once the person is on the screen.
        state.counters["rss_getekend_mb"] = proces_meting::StatusMb("VmRSS:");
        state.counters["anon_getekend_mb"] = proces_meting::StatusMb("RssAnon:");
        // The tree-object share step by step: unpacking, binding the files, the
        // text stores, the indexes; and the resident size when the lists begin.
        state.counters["1a_uitpakken_ms"] = Ms(f(OpenFase::Uitpakken), f(OpenFase::Binden));
        state.counters["1b_binden_ms"] = Ms(f(OpenFase::Binden), f(OpenFase::Tekstbestanden));
        state.counters["1c_tekstbestanden_ms"] = Ms(f(OpenFase::Tekstbestanden), f(OpenFase::Indexen));
        state.counters["1d_indexen_ms"] = Ms(f(OpenFase::Indexen), f(OpenFase::Lijsten));
        state.counters["rss_lijsten_mb"] = fasenRss[static_cast<std::size_t>(OpenFase::Lijsten)] - rssVoor;
        state.counters["rss_sorteren_mb"] = fasenRss[static_cast<std::size_t>(OpenFase::Sorteren)] - rssVoor;
        const auto c = [&](OpenFase fase) { return fasenCpu[static_cast<std::size_t>(fase)]; };
        state.counters["1_boomobject_cpu_ms"] = c(OpenFase::Lijsten) - cpuStart;
        state.counters["2_personenlijst_cpu_ms"] = persoonGevraagdCpu - c(OpenFase::Lijsten);
        state.counters["3_venster_cpu_ms"] = cpuEind - persoonGevraagdCpu;
        state.counters["totaal_cpu_ms"] = cpuEind - cpuStart;
        state.counters["piek_boven_voor_mb"] = proces_meting::PiekMb() - rssVoor;
        state.counters["maxrss_mb"] = proces_meting::MaxRssMb();
        state.PauseTiming();
        venster.reset();
        state.ResumeTiming();
    }
}

void BM_GaNaarAnderePersoon(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    const QString container = GecachteBoom(personen);
    if (container.isEmpty()) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    Omgeving omgeving;
    auto venster = std::make_unique<TFrmPersoon>(omgeving.diensten);
    venster->show();
    if (!BestandOpenen::OpenBestand(*venster, container, false)) {
        state.SkipWithError("the tree could not be opened");
        return;
    }
    const objPersonenLijst& lijst = venster->Boom()->Personenlijst();
    std::uint32_t positie = 0;
    for (auto _ : state) {
        positie = (positie + 7919) % lijst.SortedCount();
        venster->GaNaarPersoon(lijst.SortedAt(positie), true);
    }
    benchmark::DoNotOptimize(venster->Persoon());
}

} // namespace

// The second argument: 1 the tree as users keep them (facts, sources, pictures,
// births up to this year), 0 the plain generated tree of the tests.
BENCHMARK(BM_OpenTotEerstePersoon)
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaNaarAnderePersoon)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The same opening with the person records copied out of the container (as
// every opening did before they stayed in a map of it), for comparison.
void BM_OpenTotEerstePersoonGekopieerd(benchmark::State& state)
{
    OpenenVooruit::PersonenInKaartToegestaan() = false;
    BM_OpenTotEerstePersoon(state);
    OpenenVooruit::PersonenInKaartToegestaan() = true;
}

BENCHMARK(BM_OpenTotEerstePersoonGekopieerd)
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
