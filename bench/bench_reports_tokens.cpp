// The tokenizer over the report engine's template stream: a 10 MiB template file
// opened through extendedFile, read to the end in copy mode (the text between the
// tags written to a report file through another extendedFile) and the report file
// finished with Close. The figure is the whole run: reading and decoding the file,
// tokenizing, encoding the output as UTF-8, and putting the file in place.
// open_ms, tokenize_ms and close_ms split the wall time of one run; cpu_ms is the
// process's CPU time (user + system) per run; maxrss_MB the process's peak.

#include "reports/ExtendedFile.h"
#include "tags/TagTokens.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/resource.h>

namespace {

double MaxRssMegabytes()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double CpuSeconds()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The template of the tokenizer's own benchmark: tags, words, brackets, comments
// and indented lines, as UTF-8 (all ASCII).
QByteArray LargeTemplate(qsizetype size)
{
    const QByteArray block =
        "_PERSBEGI\n  <h2>_SURN, _NAMEFIRS</h2> :. de naam\n"
        "  [?_BIRTDATE?]geboren _BIRTDATE(d mmmm jjjj) te _BIRTPLAC.\n"
        "  _RELABEGI(_MARR)\n    gehuwd met _SURN [&_NAMEPREF&] op _RELASTAR\n  _RELAEND\n"
        "  Een gewone regel tekst met woorden, cijfers 1234 en tekens: ;!?&.\n_PERSEND\n";
    QByteArray text;
    text.reserve(size + block.size());
    while (text.size() < size)
        text += block;
    return text;
}

void BM_TokenizeTemplateToReport(benchmark::State& state)
{
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("groot.qsj"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(LargeTemplate(10 * 1024 * 1024)) < 0) {
            state.SkipWithError("template file not written");
            return;
        }
    }
    QString target = dir.filePath(QStringLiteral("rapport.html"));
    std::int64_t tokens = 0, written = 0;
    double openSeconds = 0, tokenizeSeconds = 0, closeSeconds = 0, cpuSeconds = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        extendedFile in(source, extendedFile::Overwrite);
        in.Open("rb");
        extendedFile out(target, extendedFile::Overwrite);
        out.Open("w");
        TagTokens table;
        const auto t1 = std::chrono::steady_clock::now();
        std::int32_t index = 0;
        std::int64_t count = 0;
        while (table.Next(in, out, index, TagTokens::CopyMode, 0) != 0)
            ++count;
        const auto t2 = std::chrono::steady_clock::now();
        out.Close();
        const auto t3 = std::chrono::steady_clock::now();
        cpuSeconds += CpuSeconds() - cpu0;
        openSeconds += std::chrono::duration<double>(t1 - t0).count();
        tokenizeSeconds += std::chrono::duration<double>(t2 - t1).count();
        closeSeconds += std::chrono::duration<double>(t3 - t2).count();
        tokens = count;
        written = QFileInfo(target).size();
    }
    const double runs = double(state.iterations());
    state.counters["tokens"] = double(tokens);
    state.counters["out_MB"] = double(written) / 1e6;
    state.counters["open_ms"] = openSeconds * 1e3 / runs;
    state.counters["tokenize_ms"] = tokenizeSeconds * 1e3 / runs;
    state.counters["close_ms"] = closeSeconds * 1e3 / runs;
    state.counters["cpu_ms"] = cpuSeconds * 1e3 / runs;
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}
BENCHMARK(BM_TokenizeTemplateToReport)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
