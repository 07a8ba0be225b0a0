// The GEDCOM reader over generated files of 10,000, 100,000 and 1,000,000
// persons, in UTF-8 and in ANSI (Windows-1252): the reading step, the
// character-set check, the structure pass and the record pass, each timed, with
// the peak resident memory after the run (the sizes run in rising order, so the
// figure of each is its own peak).
//
// The files are made at the start by the generator of test files, run with
// python3: STW_GEN_GEDCOM names it, else ../shared/tools/gen-gedcom.py beside
// the source folder (or one folder higher, for a work tree) is used. They go
// into a temporary folder that is removed at the end. STW_GEDCOM_PERSONS (a
// comma-separated list) replaces the three sizes.
//
// The record pass runs with a handler table that walks every line of every
// family and individual with NextLine, looks its pointers up and parses its
// dates, as the record handlers do before they touch the tree.

#include "gedcom/Gedcom.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <map>

namespace {

double MaxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QString Generator()
{
    const QString given = qEnvironmentVariable("STW_GEN_GEDCOM");
    if (!given.isEmpty()) return given;
    const QDir source = QFileInfo(QStringLiteral(__FILE__)).dir();
    for (const char* up : {"../../shared/tools/gen-gedcom.py", "../../../shared/tools/gen-gedcom.py"}) {
        const QString path = QDir::cleanPath(source.filePath(QLatin1String(up)));
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

// The generated file of a size and character set; empty when it cannot be made.
QString GeneratedFile(std::int64_t persons, bool ansi)
{
    static QTemporaryDir dir;
    static std::map<std::pair<std::int64_t, bool>, QString> made;
    const auto key = std::make_pair(persons, ansi);
    if (made.count(key)) return made[key];
    const QString out = dir.filePath(QStringLiteral("p%1%2.ged").arg(persons).arg(ansi ? "ansi" : "utf8"));
    const QString generator = Generator();
    if (generator.isEmpty() || !dir.isValid()) return {};
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {generator, QString::number(persons), out, QStringLiteral("--seed"), QStringLiteral("1850"),
                   QStringLiteral("--charset"), ansi ? QStringLiteral("ANSI") : QStringLiteral("UTF-8")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return {};
    made[key] = out;
    return out;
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
    const QString path = GeneratedFile(persons, ansi);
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
            gedcom.SetHandler(tag, &WalkRecord);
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
    std::vector<std::int64_t> sizes{10'000, 100'000, 1'000'000};
    const QString given = qEnvironmentVariable("STW_GEDCOM_PERSONS");
    if (!given.isEmpty()) {
        sizes.clear();
        for (const QString& part : given.split(QLatin1Char(',')))
            if (const qlonglong n = part.toLongLong(); n > 0) sizes.push_back(n);
    }
    for (const std::int64_t n : sizes)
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
