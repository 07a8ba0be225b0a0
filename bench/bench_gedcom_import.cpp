// The import run into a new tree over generated files of 10,000, 100,000 and
// 1,000,000 persons, in UTF-8 and in ANSI (Windows-1252): every phase of the
// run timed (reading the file, making the tree, the structure pass, the
// families, the persons, and the appending, flush, pack and move), with the
// peak resident memory after the run (the sizes run in rising order, so the
// figure of each size is its own peak; ANSI follows UTF-8 of the same size).
//
// The files are made as for bench_gedcom_reader: STW_GEN_GEDCOM names the
// generator, else ../shared/tools/gen-gedcom.py beside the source folder (or
// one higher). STW_GEDCOM_PERSONS (comma-separated) replaces the three sizes.
//
// The handler table is the program's (InstalleerGedcomHandlers: the header and
// the individual records with their names, flags, births, baptisms, deaths and
// disposals, through the run's bulk paths); the family records, which the
// program's table does not read yet, come from the tests' fixture
// (tests/gedcom/GedcomImportFixture: partner and parent-child relations). The
// skip report is written beside the target.

#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomImportFixture.h"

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

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString GeneratedFile(std::int64_t persons, bool ansi)
{
    static std::map<std::pair<std::int64_t, bool>, QString> made;
    const auto key = std::make_pair(persons, ansi);
    if (made.count(key)) return made[key];
    const QString out =
        Folder().filePath(QStringLiteral("p%1%2.ged").arg(persons).arg(ansi ? "ansi" : "utf8"));
    const QString generator = Generator();
    if (generator.isEmpty() || !Folder().isValid()) return {};
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {generator, QString::number(persons), out, QStringLiteral("--seed"), QStringLiteral("1850"),
                   QStringLiteral("--charset"), ansi ? QStringLiteral("ANSI") : QStringLiteral("UTF-8")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return {};
    made[key] = out;
    return out;
}

void BM_GedcomImportNewTree(benchmark::State& state)
{
    const std::int64_t persons = state.range(0);
    const bool ansi = state.range(1) != 0;
    const QString path = GeneratedFile(persons, ansi);
    if (path.isEmpty()) {
        state.SkipWithError("the generator of test files could not be run (STW_GEN_GEDCOM)");
        return;
    }
    using Fase = GedcomImport::Fase;
    std::map<Fase, double> ms;
    double total = 0;
    std::int64_t records = 0;
    for (auto _ : state) {
        const QString target =
            Folder().filePath(QStringLiteral("doel%1%2.stwf").arg(persons).arg(ansi ? "a" : "u"));
        QFile::remove(target);
        Gedcom reader;
        GedcomImport run(reader);
        TestHandlerTabel tabel;
        InstalleerTestHandlers(run, tabel);
        // The program's handlers replace the fixture's where it has them.
        InstalleerGedcomHandlers(reader);
        QStringList errors;
        run.onLog = [&errors](const QString& line, int kind) {
            if (kind == 1) errors.append(line);
        };
        GedcomImportOpties opties;
        opties.gedcomPad = path;
        opties.boomPad = target;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = run.Run(opties);
        total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            const std::string why = ("import failed: " + errors.join(QStringLiteral("; "))).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        for (const Fase f :
             {Fase::Lezen, Fase::Boom, Fase::Structuur, Fase::Families, Fase::Personen, Fase::Bewaren})
            ms[f] = run.FaseMs(f);
        records = tabel.records;
        QFile::remove(target);
    }
    state.counters["read_s"] = ms[Fase::Lezen] / 1000;
    state.counters["tree_s"] = ms[Fase::Boom] / 1000;
    state.counters["structure_s"] = ms[Fase::Structuur] / 1000;
    state.counters["families_s"] = ms[Fase::Families] / 1000;
    state.counters["persons_s"] = ms[Fase::Personen] / 1000;
    state.counters["store_s"] = ms[Fase::Bewaren] / 1000;
    state.counters["total_s"] = total / 1000;
    state.counters["families"] = double(records);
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

BENCHMARK(BM_GedcomImportNewTree)
    ->ArgNames({"persons", "ansi"})
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
