// The calendar on a tree of a million persons: filling it (the anniversaries
// of the display order read, ordered, the grids set up), and what it adds to a
// person display of the main window while it is open. The tree is the one the
// window-open benchmark generates and keeps in the system's temporary folder.

#include "HoofdvensterBench.h"
#include "dates/objDate.h"
#include "mainwindow/BestandOpenen.h"
#include "mainwindow/TFrmPersoon.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "tree/Stamboom.h"
#include "ui/personenlijst/TcmpKalender.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace hoofdvenster_bench;

// The main window with a copy of the generated tree open; none (the benchmark
// skipped) when that failed.
std::unique_ptr<TFrmPersoon> Hoofdvenster(benchmark::State& state, Omgeving& omgeving)
{
    const QString bron = GecachteBoom(static_cast<std::uint32_t>(state.range(0)));
    if (bron.isEmpty()) {
        state.SkipWithError("the tree could not be generated");
        return nullptr;
    }
    const QString container = omgeving.map.filePath(QStringLiteral("Kalender.stwf"));
    if (!QFile::copy(bron, container)) {
        state.SkipWithError("the tree could not be copied");
        return nullptr;
    }
    QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
    auto venster = std::make_unique<TFrmPersoon>(omgeving.diensten);
    venster->show();
    if (!BestandOpenen::OpenBestand(*venster, container, false)) {
        state.SkipWithError("the tree could not be opened");
        return nullptr;
    }
    return venster;
}

// Filling the calendar of the open tree again, as after a data change.
void BM_KalenderVullen(benchmark::State& state)
{
    Omgeving omgeving;
    auto venster = Hoofdvenster(state, omgeving);
    if (!venster) return;
    TcmpKalender kalender(nullptr, venster->Boom());
    kalender.resize(500, 700);
    kalender.show();
    for (auto _ : state)
        kalender.Vernieuw();
    state.counters["regels"] = static_cast<double>(kalender.Lijst().Aantal());
    Zijvensters::Leegmaken();
}

// The entries alone, without the frame: read from the display order and
// ordered; and the ordering alone, from numbers and dates read before.
void BM_KalenderLijst(benchmark::State& state)
{
    Omgeving omgeving;
    auto venster = Hoofdvenster(state, omgeving);
    if (!venster) return;
    objPersonenLijst& personen = venster->Boom()->Personenlijst();
    KalenderLijst lijst;
    std::vector<KalenderLijst::Persoon> gelezen;
    for (std::uint32_t i = 0; i < personen.SortedCount(); ++i) {
        const auto r = personen.Find(personen.SortedAt(i));
        gelezen.push_back({r->Persoon.Nummer, r->Persoon.GeboorteDatum, r->Persoon.OverlijdensDatum});
    }
    const bool alleenOrdenen = state.range(1) != 0;
    for (auto _ : state) {
        if (alleenOrdenen)
            lijst.Vul(gelezen, objDate::Today(), {});
        else
            lijst.Vul(personen, objDate::Today(), {});
    }
    state.counters["regels"] = static_cast<double>(lijst.Aantal());
    Zijvensters::Leegmaken();
}

// A person display of the main window, with the calendar open (Arg 1) or
// without it (Arg 0); the difference is what the calendar adds.
void BM_PersoonTonen(benchmark::State& state)
{
    Omgeving omgeving;
    auto venster = Hoofdvenster(state, omgeving);
    if (!venster) return;
    const bool metKalender = state.range(1) != 0;
    if (metKalender) {
        venster->Kalender1Click();
        if (!Zijvensters::Zoek(Zijvensters::kKalender)) {
            state.SkipWithError("the calendar did not open");
            return;
        }
    }
    const objPersonenLijst& lijst = venster->Boom()->Personenlijst();
    std::uint32_t positie = 0;
    for (auto _ : state) {
        positie = (positie + 7919) % lijst.SortedCount();
        venster->GaNaarPersoon(lijst.SortedAt(positie), false);
    }
    Zijvensters::Leegmaken();
}

} // namespace

BENCHMARK(BM_KalenderVullen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KalenderLijst)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_PersoonTonen)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
