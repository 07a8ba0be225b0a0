// The set and variable tags through Sjab::Run with the real executor:
//  - "_SETFILL" with "_FAMIFILE" over the tree of NageslachtVan10000, sorted by
//    "_SURN" and "_BIRTDATE", looped with "_SETBEGI", each person's line with
//    "_SETORDESORT" and one "_SETEXP";
//  - 1,000,000 "_VARADD" inside a "_LOOPBEGI" (100,000 passes of ten; the loop's
//    own cost and one test per pass included);
//  - "_SETSPLICE" of a 1 MB text of distinct words into an event set.
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - "_SETSPLICE" of 1 MB (145,000 pieces) with pooled nodes and reserved
//   batches: page faults of the run 25,000 → 9,900.

#include "base/nsStirwen.h"
#include "reports/SjabExecutor.h"
#include "reports/StamboomGeneratorFixture.h"

#include <benchmark/benchmark.h>

namespace {

struct Result
{
    int result = 0;
    std::int32_t errors = 0;
    QString written;
};

Result RunText(const Stamboom* boom, std::uint32_t start, QString source)
{
    SjabExecutor executor(boom, nullptr, SjabExecutor::Settings{});
    extendedFile in(source, extendedFile::TextMode);
    in.Open("rb");
    Result r;
    extendedFile out(r.written, extendedFile::TextMode);
    out.Open("w");
    Sjab sjab(boom, nullptr, &executor);
    sjab.ZetOutputExtension(QStringLiteral("txt"));
    nsStirwen::PrivacyScope unfiltered(false);
    r.result = sjab.Run(in, out, boom ? boom->GeefPersoon(start) : PERSOON_REC(0));
    r.errors = sjab.ErrorCount();
    return r;
}

void Report(benchmark::State& state, const Result& r)
{
    if (r.errors != 0 || r.result != 1) state.SkipWithError(r.written.left(200).toStdString().c_str());
}

void BM_SortedPersonSetLoop(benchmark::State& state)
{
    GedeeldNageslacht& t = NageslachtVan10000();
    if (!t.tree.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    const QString templ = QStringLiteral(
        "_SETDEF(\"P\")_SETFILL(\"P\",_FAMIFILE)_SETSORT(\"P\",_SURN,0,_BIRTDATE,0)\n"
        "_SETBEGI(\"P\")\n_SETORDESORT(\"P\") _SURN _SETEXP(\"P\",-1,_CODEINTE)\n_SETEND\n_SETAMOU(\"P\")");
    Result r;
    for (auto _ : state)
        r = RunText(t.tree.boom.get(), t.tree.stamvader, templ);
    Report(state, r);
    state.counters["persons"] = double(t.tree.personen);
    state.counters["lines"] = double(r.written.count(u'\n'));
}
BENCHMARK(BM_SortedPersonSetLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MillionVarAdds(benchmark::State& state)
{
    // 100,000 passes of ten adds: nine to the sum, one to the pass counter.
    QString adds;
    for (int i = 0; i < 9; ++i)
        adds += QStringLiteral("_VARADD(\"s\",3)");
    const QString templ =
        QStringLiteral("_VARDEF(\"n\")_VARDEF(\"s\")_LOOPBEGI\n") + adds +
        QStringLiteral("_VARADD(\"n\",1)[?_VAROUT(\"n\")=100000?]?_BEGI\n_BRK\n_END\n_LOOPEND\n"
                       "_VAROUT(\"s\")");
    Result r;
    for (auto _ : state)
        r = RunText(nullptr, 0, templ);
    Report(state, r);
    state.counters["adds"] = 1e6;
    state.counters["ns_per_add"] = benchmark::Counter(
        1e6 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (r.written.trimmed() != QStringLiteral("2700000")) state.SkipWithError("wrong sum");
}
BENCHMARK(BM_MillionVarAdds)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 1: the splice; arg 0: the same run with the text handed to a tag that
// ignores it (reading the template and making the text), to subtract.
void BM_SpliceOfAMegabyte(benchmark::State& state)
{
    QString words;
    for (int i = 0; words.size() < (1 << 20); ++i)
        words += QStringLiteral("w%1 ").arg(i);
    const QString tag = state.range(0) ? QStringLiteral("_SETSPLICE(\"S\",[:")
                                       : QStringLiteral("_SETSORT(\"S\",_SORTCASE,[:");
    const QString templ =
        QStringLiteral("_SETDEF(\"S\")") + tag + words + QStringLiteral(":],\" \")_SETAMOU(\"S\")");
    Result r;
    for (auto _ : state)
        r = RunText(nullptr, 0, templ);
    Report(state, r);
    state.counters["pieces"] = r.written.toDouble();
}
BENCHMARK(BM_SpliceOfAMegabyte)
    ->ArgName("splice")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
