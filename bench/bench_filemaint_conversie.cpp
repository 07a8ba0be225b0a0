// The conversion of an older tree's member files into a new tree in memory
// mode, on generated old trees of 100,000 and 1,000,000 persons (the legacy
// fixture generator of the tests, written from the byte tables): the 26 text
// stores and each record file timed on its own, then the flush of the new tree
// to its files. Making the old tree is not timed. Reported in milliseconds per
// file ("<file>_ms"), the sum of the conversions ("conversie_ms", and the
// processor time they took, "conversie_cpu_ms") and the flush ("flush_ms"). Goal: 1,000,000 persons under 25
// s, and no more than 11 times the 100,000 run.

#include "../tests/filemaint/OudeBoomFixture.h"

#include "filemaint/OudeBoomConversie.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Klok = std::chrono::steady_clock;

double Ms(Klok::time_point start)
{
    return std::chrono::duration<double, std::milli>(Klok::now() - start).count();
}

// Milliseconds of processor time of this thread: on a shared machine the wall
// clock also counts the time the run waited for a processor.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void BM_Conversie(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString oudeBasis = dir.path() + QStringLiteral("/Oud");
        const auto maakStart = Klok::now();
        if (!oude_fixture::MaakOudeBoom(oudeBasis, personen, 1)) {
            state.SkipWithError("the old tree could not be made");
            return;
        }
        state.counters["maken_ms"] = Ms(maakStart);
        nsStamboomSettings::Reset();
        const QString container = dir.path() + QStringLiteral("/Nieuw.stwf");
        auto boom = std::make_unique<Stamboom>(nullptr, true);
        if (!boom->BoomNieuw(container, QString())) {
            state.SkipWithError("no new tree");
            return;
        }
        boom = std::make_unique<Stamboom>(nullptr, true);
        if (!boom->BoomOpenen(container, false) || !boom->ZetStatus(false, false)) {
            state.SkipWithError("the new tree does not open");
            return;
        }
        // Three groups, as the copied group files would bring.
        for (int g = 0; g < 3; ++g) {
            GROEP groep;
            if (!boom->GroepToevoegen(groep)) state.SkipWithError("no group");
        }
        if (!boom->GroepIdx.Write(true)) state.SkipWithError("no group index");
        state.ResumeTiming();

        oude_boom::OudeBoomConversie conversie(oudeBasis, *boom, nullptr);
        const std::vector<std::pair<const char*, std::function<bool()>>> stappen = {
            {"teksten_ms", [&] { return conversie.ConverteerTekstbestanden(); }},
            {"personen_ms", [&] { return conversie.ConverteerPersonen(); }},
            {"condities_ms", [&] { return conversie.ConverteerCondities(); }},
            {"materiaal_ms", [&] { return conversie.ConverteerMateriaal(); }},
            {"feiten_ms", [&] { return conversie.ConverteerFeiten(); }},
            {"aantekeningen_ms", [&] { return conversie.ConverteerAantekeningen(); }},
            {"geboorte_ms", [&] { return conversie.ConverteerGeboorte(); }},
            {"relaties_ms", [&] { return conversie.ConverteerRelaties(); }},
            {"overlijden_ms", [&] { return conversie.ConverteerOverlijden(); }},
            {"valueadds_ms", [&] { return conversie.ConverteerMyHeritageValueAdd(); }},
            {"groeplijsten_ms", [&] { return conversie.ConverteerGroeplijst(); }},
        };
        double totaal = 0;
        const double cpuStart = CpuMs();
        for (const auto& [naam, stap] : stappen) {
            const auto start = Klok::now();
            if (!stap()) {
                state.SkipWithError(conversie.Fout().toStdString().c_str());
                return;
            }
            const double ms = Ms(start);
            state.counters[naam] = ms;
            totaal += ms;
        }
        state.counters["conversie_ms"] = totaal;
        state.counters["conversie_cpu_ms"] = CpuMs() - cpuStart;
        const auto flushStart = Klok::now();
        if (!boom->ZetStatus(true, true)) state.SkipWithError("the flush failed");
        state.counters["flush_ms"] = Ms(flushStart);
        state.counters["personen"] = double(boom->Personenlijst().Count());
        state.PauseTiming();
        boom.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Conversie)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
