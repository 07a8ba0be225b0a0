// The conversion of an older tree's member files into a new tree in memory
// mode, on generated old trees of 100,000 and 1,000,000 persons (the legacy
// fixture generator of the tests, written from the byte tables): the 26 text
// stores and each record file timed on its own, then the flush of the new tree
// to its files. Making the old tree is not timed. Reported in milliseconds per
// file ("<file>_ms", and its processor time "<file>_cpu_ms"), the sum of the
// conversions ("conversie_ms", and the processor time they took,
// "conversie_cpu_ms") and the flush ("flush_ms"). The minor page faults of each
// file's conversion ("<file>_flt") and of all of them ("conversie_flt") show
// memory touched for the first time. Goal: 1,000,000 persons under 25 s, and no
// more than 11 times the 100,000 run.
//
// BM_ConversieRun measures the whole run on a generated old tree file of the
// same sizes, from the classification of the file to the tree open in the
// current layout: the opening (classification, conversion, unpacking of the
// converted tree, its lists) is "openen_ms" (processor time of this thread
// "openen_cpu_ms"), and of it the conversion run alone "conversie_ms" with its
// steps ("stap<n>_ms"). Making the old tree file is not timed. Goal: 1,000,000
// persons under 30 s, and no more than 11 times the 100,000 run.

#include "../tests/filemaint/OudeBoomFixture.h"
#include "../tests/filemaint/OudeContainerFixture.h"

#include "filemaint/BoomConversie.h"
#include "tree/StamboomDiensten.h"

#include "filemaint/OudeBoomConversie.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <functional>
#include <memory>
#include <string>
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

// Minor page faults of this thread so far.
double Faults()
{
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return double(r.ru_minflt);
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

        OudeBoom::OudeBoomConversie conversie(oudeBasis, *boom, nullptr);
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
        const double faultsStart = Faults();
        for (const auto& [naam, stap] : stappen) {
            const auto start = Klok::now();
            const double cpu = CpuMs();
            const double faults = Faults();
            if (!stap()) {
                state.SkipWithError(conversie.Fout().toStdString().c_str());
                return;
            }
            const double ms = Ms(start);
            state.counters[naam] = ms;
            // "<file>_cpu_ms": the processor time of the file's conversion.
            std::string cpuNaam(naam);
            cpuNaam.insert(cpuNaam.size() - 3, "_cpu");
            state.counters[cpuNaam] = CpuMs() - cpu;
            state.counters[std::string(naam, std::strlen(naam) - 3) + "_flt"] = Faults() - faults;
            totaal += ms;
        }
        state.counters["conversie_ms"] = totaal;
        state.counters["conversie_cpu_ms"] = CpuMs() - cpuStart;
        state.counters["conversie_flt"] = Faults() - faultsStart;
        const auto flushStart = Klok::now();
        if (!boom->ZetStatus(true, true)) state.SkipWithError("the flush failed");
        state.counters["flush_ms"] = Ms(flushStart);
        state.counters["personen"] = double(boom->Personenlijst().Count());
        state.PauseTiming();
        boom.reset();
        // BENCH_CONVERSIE_HOUDEN keeps the converted tree's files (their folder
        // is printed), so that the member files of two builds can be compared.
        if (qEnvironmentVariableIsSet("BENCH_CONVERSIE_HOUDEN")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "converted tree kept in %s\n", qPrintable(dir.path()));
        }
        state.ResumeTiming();
    }
}

// The run's steps, timed as they begin.
struct StapKlok : ConversieVoortgang
{
    void Bestand(const QString&, std::uint64_t) override {}
    void Positie(std::uint64_t) override {}
    void Totaal() override {}
    void Log(const QString&, bool) override {}
    void Stap(int stap, const QString&) override { begin.emplace_back(stap, Klok::now()); }
    std::vector<std::pair<int, Klok::time_point>> begin;
};

void BM_ConversieRun(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString pad = dir.path() + QStringLiteral("/Familie.stwf");
        oude_fixture::OudRecord record;
        record.aantalPersonen = personen;
        record.huidigePersoon = 1;
        const auto maakStart = Klok::now();
        if (!oude_fixture::MaakOudeBoombestand(pad, record, personen, 1)) {
            state.SkipWithError("the old tree file could not be made");
            return;
        }
        state.counters["maken_ms"] = Ms(maakStart);
        nsStamboomSettings::Reset();
        StapKlok klok;
        double conversieMs = 0;
        StamboomDiensten vorige = HuidigeStamboomDiensten();
        StamboomDiensten d = vorige;
        d.Conversie = [&](const QString& p) {
            const auto start = Klok::now();
            const bool ok = OudeBoom::BoomConversie(&klok).Voer(p);
            klok.begin.emplace_back(12, Klok::now());
            conversieMs = Ms(start);
            return ok;
        };
        ZetStamboomDiensten(d);
        auto boom = std::make_unique<Stamboom>(nullptr, true);
        state.ResumeTiming();

        const double cpuStart = CpuMs();
        const auto start = Klok::now();
        const bool open = boom->BoomOpenen(pad, false);
        const double openenMs = Ms(start);
        const double cpuMs = CpuMs() - cpuStart;

        state.PauseTiming();
        ZetStamboomDiensten(vorige);
        if (!open) {
            state.SkipWithError("the converted tree does not open");
            return;
        }
        state.counters["openen_ms"] = openenMs;
        state.counters["openen_cpu_ms"] = cpuMs;
        state.counters["conversie_ms"] = conversieMs;
        for (std::size_t i = 0; i + 1 < klok.begin.size(); ++i)
            state.counters["stap" + std::to_string(klok.begin[i].first) + "_ms"] =
                std::chrono::duration<double, std::milli>(klok.begin[i + 1].second - klok.begin[i].second).count();
        state.counters["personen"] = double(boom->Personenlijst().Count());
        boom->WijzigingenVerworpen();
        boom.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ConversieRun)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Conversie)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
