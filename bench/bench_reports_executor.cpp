// The tag executor: a template of 1,000,000 value tags (stored texts of the
// person, a number with its default list, the loop index) run through both
// passes of Sjab::Run with the real executor on a generated tree, the report
// written to a file. The thread reads unfiltered (its entry set on purpose).

#include "base/nsStirwen.h"
#include "reports/SjabExecutor.h"
#include "tree/BoomFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

double MaxRssMegabytes()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_ValueTagsExecutedAndWritten(benchmark::State& state)
{
    QTemporaryDir dir;
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(dir.filePath(QStringLiteral("Bank.stwf")), 100);
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    nsStirwen::PrivacyScope unfiltered(false);
    const std::uint32_t start = boom->Personenlijst().SortedAt(0);
    // Four value tags per line: 250,000 lines.
    QString text;
    text.reserve(250'000 * 32);
    for (int i = 0; i < 250'000; ++i) text += QStringLiteral("<b>_SURN</b> _NAME _SEX _NUMB\n");
    QString source = dir.filePath(QStringLiteral("tags.qsj"));
    {
        QFile f(source);
        (void)f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
    QString target = dir.filePath(QStringLiteral("rapport.html"));
    std::int64_t tokens = 0;
    int result = 0;
    for (auto _ : state) {
        SjabExecutor executor(boom.get(), nullptr);
        extendedFile in(source, extendedFile::IfNewer);
        in.Open("rb");
        extendedFile out(target, extendedFile::Overwrite);
        out.Open("w");
        Sjab sjab(boom.get(), nullptr, &executor);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        result = sjab.Run(in, out, boom->GeefPersoon(start));
        sjab.CloseOutput(out);
        tokens = sjab.TokenCount();
    }
    state.counters["result"] = result;
    state.counters["run_tokens"] = double(tokens);
    state.counters["out_MB"] = double(QFileInfo(target).size()) / 1e6;
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}
BENCHMARK(BM_ValueTagsExecutedAndWritten)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
