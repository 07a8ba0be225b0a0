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
// STW_GEDCOM_FOLDER names a folder that keeps the made files for later runs
// (else they go into a temporary folder of the run).
//
// BM_GedcomImportFactsNotes imports the UTF-8 files with, for every person, a
// note of two lines of its own and three more facts (a function with a period,
// an education, an event of its own category with a place), and gives the
// time spent ordering the new texts of the stores at the end of the run.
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
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <map>

namespace {

double MaxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The resident memory now, from /proc/self/statm (0 when it cannot be read).
double RssMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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

QTemporaryDir& TemporaryFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// The folder of the made files and of the trees; empty when there is none.
QString FolderPath()
{
    const QString kept = qEnvironmentVariable("STW_GEDCOM_FOLDER");
    if (!kept.isEmpty() && QDir().mkpath(kept)) return QDir(kept).absolutePath();
    return TemporaryFolder().isValid() ? TemporaryFolder().path() : QString();
}

QDir Folder()
{
    return QDir(FolderPath());
}

QString GeneratedFile(std::int64_t persons, bool ansi)
{
    static std::map<std::pair<std::int64_t, bool>, QString> made;
    const auto key = std::make_pair(persons, ansi);
    if (made.count(key)) return made[key];
    const QString out =
        Folder().filePath(QStringLiteral("p%1%2.ged").arg(persons).arg(ansi ? "ansi" : "utf8"));
    if (!qEnvironmentVariable("STW_GEDCOM_FOLDER").isEmpty() && QFileInfo::exists(out))
        return made[key] = out;
    const QString generator = Generator();
    if (generator.isEmpty() || FolderPath().isEmpty()) return {};
    QProcess process;
    process.start(QStringLiteral("python3"),
                  {generator, QString::number(persons), out, QStringLiteral("--seed"), QStringLiteral("1850"),
                   QStringLiteral("--charset"), ansi ? QStringLiteral("ANSI") : QStringLiteral("UTF-8")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return {};
    made[key] = out;
    return out;
}

// One import of the file into a new tree at target with the program's
// handlers (the fixture's where the program has none); the phase times, the
// total, the time of ordering texts and the peak memory become the counters.
// False, with the benchmark skipped, when the import failed.
bool ImportOnce(benchmark::State& state, const QString& path, const QString& target, std::int64_t* records)
{
    using Fase = GedcomImport::Fase;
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
    // The resident memory at the end of each phase (the peak lies within one).
    std::map<Fase, double> rssAtEnd;
    Fase current = Fase::Klaar;
    run.onFase = [&](Fase next) {
        if (current != Fase::Klaar) rssAtEnd[current] = RssMegabytes();
        current = next;
    };
    GedcomImportOpties opties;
    opties.gedcomPad = path;
    opties.boomPad = target;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run.Run(opties);
    const double total =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    QFile::remove(target);
    if (!ok) {
        const std::string why = ("import failed: " + errors.join(QStringLiteral("; "))).toStdString();
        state.SkipWithError(why.c_str());
        return false;
    }
    const std::pair<const char*, Fase> phases[] = {
        {"read_s", Fase::Lezen},        {"tree_s", Fase::Boom},        {"structure_s", Fase::Structuur},
        {"families_s", Fase::Families}, {"persons_s", Fase::Personen}, {"store_s", Fase::Bewaren}};
    for (const auto& [name, fase] : phases) {
        state.counters[name] = run.FaseMs(fase) / 1000;
        state.counters[std::string(name, std::strlen(name) - 2) + "_end_MB"] = rssAtEnd[fase];
    }
    state.counters["text_order_s"] = run.TekstOrdenMs() / 1000;
    state.counters["total_s"] = total / 1000;
    state.counters["maxrss_MB"] = MaxRssMegabytes();
    if (records) *records = tabel.records;
    return true;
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
    std::int64_t records = 0;
    for (auto _ : state) {
        const QString target =
            Folder().filePath(QStringLiteral("doel%1%2.stwf").arg(persons).arg(ansi ? "a" : "u"));
        if (!ImportOnce(state, path, target, &records)) return;
    }
    state.counters["families"] = double(records);
}

// The generated file with, behind every INDI line, a note of two lines that
// no other person has and three more facts.
QString FileWithFactsAndNotes(std::int64_t persons)
{
    const QString source = GeneratedFile(persons, false);
    if (source.isEmpty()) return {};
    const QString out = Folder().filePath(QStringLiteral("p%1feiten.ged").arg(persons));
    if (QFileInfo::exists(out)) return out;
    QFile in(source);
    QFile uit(out);
    if (!in.open(QIODevice::ReadOnly) || !uit.open(QIODevice::WriteOnly)) return {};
    const QByteArray text = in.readAll();
    QByteArray result;
    result.reserve(text.size() + persons * 220);
    std::int64_t n = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        end = end < 0 ? text.size() : end + 1;
        const QByteArrayView line(text.constData() + at, end - at);
        result.append(line);
        if (line.startsWith("0 @I") && line.trimmed().endsWith(" INDI")) {
            ++n;
            const QByteArray k = QByteArray::number(n);
            result += "1 NOTE Eigen notitie van persoon " + k + ", opgetekend uit de bronnen\n";
            result += "2 CONT tweede regel van notitie " + k + "\n";
            result += "1 EVEN wethouder\n2 TYPE functie\n2 DATE FROM 1900 TO 1910\n";
            result += "1 EDUC school " + QByteArray::number(n % 97) + "\n";
            result += "1 EVEN\n2 TYPE Verhuizing\n2 PLAC Dorp " + QByteArray::number(n % 89) + "\n";
        }
        at = end;
    }
    if (uit.write(result) != result.size()) return {};
    return out;
}

void BM_GedcomImportFactsNotes(benchmark::State& state)
{
    const std::int64_t persons = state.range(0);
    const QString path = FileWithFactsAndNotes(persons);
    if (path.isEmpty()) {
        state.SkipWithError("the generator of test files could not be run (STW_GEN_GEDCOM)");
        return;
    }
    for (auto _ : state)
        if (!ImportOnce(state, path, Folder().filePath(QStringLiteral("feiten%1.stwf").arg(persons)),
                        nullptr))
            return;
}

// The sizes of STW_GEDCOM_PERSONS (comma-separated), else the standard ones.
std::vector<std::int64_t> SizesOr(std::vector<std::int64_t> sizes)
{
    const QString given = qEnvironmentVariable("STW_GEDCOM_PERSONS");
    if (!given.isEmpty()) {
        sizes.clear();
        for (const QString& part : given.split(QLatin1Char(',')))
            if (const qlonglong n = part.toLongLong(); n > 0) sizes.push_back(n);
    }
    return sizes;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : SizesOr({10'000, 100'000, 1'000'000}))
        for (const int ansi : {0, 1})
            b->Args({n, ansi});
}

BENCHMARK(BM_GedcomImportNewTree)
    ->ArgNames({"persons", "ansi"})
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void FactSizes(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : SizesOr({100'000, 1'000'000}))
        b->Args({n});
}

BENCHMARK(BM_GedcomImportFactsNotes)
    ->ArgNames({"persons"})
    ->Apply(FactSizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
