// The tokenizer over a large template: a 10 MB text of tags, words, brackets,
// comments and indented lines read in copy mode to the end, its output gathered in
// memory, and in peek mode one item at a time; and the lookup of field codes.

#include "tags/TagTokens.h"

#include <benchmark/benchmark.h>

namespace {

QString LargeTemplate(qsizetype size)
{
    const QString block = QString::fromUtf16(
        u"_PERSBEGI\n  <h2>_SURN, _NAMEFIRS</h2> :. de naam\n"
        u"  [?_BIRTDATE?]geboren _BIRTDATE(d mmmm jjjj) te _BIRTPLAC.\n"
        u"  _RELABEGI(_MARR)\n    gehuwd met _SURN [&_NAMEPREF&] op _RELASTAR\n  _RELAEND\n"
        u"  Een gewone regel tekst met woorden, cijfers 1234 en tekens: ;!?&.\n_PERSEND\n");
    QString text;
    text.reserve(size + block.size());
    while (text.size() < size)
        text += block;
    return text;
}

void BM_TokenizeCopy(benchmark::State& state)
{
    const QString text = LargeTemplate(10 * 1024 * 1024);
    TagTokens tokens;
    std::int64_t count = 0;
    for (auto _ : state) {
        TagText::Reader in(text);
        TagText::Writer out;
        std::int32_t index = 0;
        while (tokens.Next(in, out, index, TagTokens::CopyMode, 0) != 0)
            ++count;
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.counters["tokens"] = benchmark::Counter(double(count) / double(state.iterations()));
}
BENCHMARK(BM_TokenizeCopy)->Unit(benchmark::kMillisecond);

void BM_TokenizePeek(benchmark::State& state)
{
    const QString text = LargeTemplate(10 * 1024 * 1024);
    TagTokens tokens;
    for (auto _ : state) {
        TagText::Reader in(text);
        TagText::Writer out;
        std::int32_t index = 0;
        for (;;) {
            if (tokens.Peek(in, out, index) == 0 && in.GetChar() == 0)
                break;
        }
        benchmark::DoNotOptimize(in.Position());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_TokenizePeek)->Unit(benchmark::kMillisecond);

void BM_TagTokenByName(benchmark::State& state)
{
    const QString codes[] = {QStringLiteral("_SURN"), QStringLiteral("_BAPTDATE2"),
                             QStringLiteral("_NIETS"), QStringLiteral("_RELANOTESECRET")};
    std::int64_t sum = 0;
    for (auto _ : state)
        for (const QString& code : codes)
            sum += TagTokenByName(code);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TagTokenByName);

} // namespace
