// The GEDCOM reader over generated files of 10,000, 100,000 and 1,000,000
// persons, in UTF-8 and in ANSI (Windows-1252): the reading step, the
// character-set check, the structure pass and the record pass, each timed, with
// the peak resident memory after the run (the sizes run in rising order, so the
// figure of each is its own peak).
//
// The files are those of the import benchmark (GedcomBestanden.h: STW_GEN_GEDCOM,
// STW_GEDCOM_FOLDER, STW_GEDCOM_PERSONS).
//
// The record pass runs with a handler table that walks every line of every
// family and individual with NextLine, looks its pointers up and parses its
// dates, as the record handlers do before they touch the tree.

#include "GedcomBestanden.h"
#include "gedcom/Gedcom.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

namespace {

double MaxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool WalkRecord(Gedcom& g, void*, void*, int)
{
    const std::int32_t level = g.current.level;
    std::uint64_t sum = 0;
    while (g.NextLine()) {
        if (g.current.level <= level) {
            g.StepBack();
            break;
        }
        if (!g.current.pointer.isEmpty())
            if (const Xreference* x = g.FindXref(g.current.pointer)) sum += std::uint64_t(x->number);
        sum += g.current.value.size() + g.current.date1;
    }
    benchmark::DoNotOptimize(sum);
    return true;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_GedcomReader(benchmark::State& state)
{
    const std::int64_t persons = state.range(0);
    const bool ansi = state.range(1) != 0;
    const QString path = gedcombench::GeneratedFile(persons, ansi);
    if (path.isEmpty()) {
        state.SkipWithError("the generator of test files could not be run (STW_GEN_GEDCOM)");
        return;
    }
    double read = 0, check = 0, structure = 0, records = 0;
    std::int64_t lines = 0, size = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int encoding = -1;
        std::optional<QString> text = ReadGedcomFile(path, encoding);
        read = Seconds(start);
        if (!text) {
            state.SkipWithError("file not read");
            return;
        }
        size = text->size();
        Gedcom gedcom;
        gedcom.text = reinterpret_cast<char16_t*>(text->data());
        gedcom.length = text->size();
        gedcom.encoding = encoding;
        gedcom.state = 1;
        gedcom.nextPersonNumber = 1;
        for (const TagType tag : {TagHEAD, TagRecordIndi, TagRecordFam})
            gedcom.ZetHandler(tag, &WalkRecord);
        start = std::chrono::steady_clock::now();
        gedcom.CheckCharacterSet();
        check = Seconds(start);
        start = std::chrono::steady_clock::now();
        gedcom.CheckStructure();
        structure = Seconds(start);
        lines = std::int64_t(gedcom.lines.size());
        start = std::chrono::steady_clock::now();
        gedcom.ProcessRecords();
        records = Seconds(start);
    }
    state.counters["lines"] = double(lines);
    state.counters["MB_text"] = double(size) * 2 / 1e6;
    state.counters["read_s"] = read;
    state.counters["check_s"] = check;
    state.counters["structure_s"] = structure;
    state.counters["records_s"] = records;
    state.counters["passes_s"] = check + structure + records;
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : gedcombench::SizesOr({10'000, 100'000, 1'000'000}))
        for (const int ansi : {0, 1})
            b->Args({n, ansi});
}

BENCHMARK(BM_GedcomReader)
    ->ArgNames({"persons", "ansi"})
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
