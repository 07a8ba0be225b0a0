// The import run into a new tree over generated files of 10,000, 100,000 and
// 1,000,000 persons, in UTF-8 and in ANSI (Windows-1252): every phase of the
// run timed (reading the file, making the tree, the structure pass, the
// families, the persons, and the appending, flush, pack and move), with the
// peak resident memory after the run (the sizes run in rising order, so the
// figure of each size is its own peak; ANSI follows UTF-8 of the same size).
//
// The files are made as for bench_gedcom_reader (GedcomBestanden.h:
// STW_GEN_GEDCOM, STW_GEDCOM_FOLDER, STW_GEDCOM_PERSONS).
//
// BM_GedcomImportFactsNotes imports the UTF-8 files with, for every person, a
// note of two lines of its own and three more facts (a function with a period,
// an education, an event of its own category with a place), and gives the
// time spent ordering the new texts of the stores at the end of the run.
//
// The handler table is the program's (InstalleerGedcomHandlers: the header,
// the individual and family records, witnesses and media). The skip report is
// written beside the target. After each run the stored tree is opened again
// and counted (TelBoom); persons, families, partner and parent-child pairs,
// the events, occupations, residences, notes and birth sources must equal a
// scan of the file's lines, else the run ends with exit code 1 and names
// every count that differs. Besides the wall time of each phase the counters
// give the CPU time of the run and of each phase, the peak memory and the
// machine's load.

#include "GedcomBestanden.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomTelling.h"
#include "platform/StwError.h"
#include "tree/Stamboom.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

using gedcombench::Folder;
using gedcombench::GeneratedFile;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The machine's load average over the last minute (0 when it cannot be read).
double LoadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly)) return 0;
    return loadavg.readAll().split(' ').value(0).toDouble();
}

// The lines of a file by level and tag ("0 INDI" for a record, "1 BIRT"), the
// level-2 SOUR lines below a level-1 BIRT, and the individual records with a
// NOTE line of their own (a person's notes join into one text). The tags are
// ASCII in both character sets, so the bytes are scanned as they are.
struct FileScan
{
    std::map<QByteArray, std::int64_t> lines;
    std::int64_t birthSources = 0;
    std::int64_t personsWithNote = 0;
    std::int64_t Of(const char* key) const
    {
        const auto at = lines.find(QByteArray(key));
        return at == lines.end() ? 0 : at->second;
    }
};

FileScan ScanFile(const QString& path)
{
    FileScan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return scan;
    QByteArray recordTag, under;
    bool noted = false;
    while (!file.atEnd()) {
        const QList<QByteArray> words = file.readLine().simplified().split(' ');
        if (words.size() < 2) continue;
        const bool record = words[0] == "0" && words[1].startsWith('@') && words.size() > 2;
        const QByteArray& tag = record ? words[2] : words[1];
        ++scan.lines[words[0] + ' ' + tag];
        if (words[0] == "0") {
            recordTag = tag;
            noted = false;
        }
        if (words[0] == "1") under = tag;
        if (words[0] == "1" && tag == "NOTE" && recordTag == "INDI" && !noted) {
            noted = true;
            ++scan.personsWithNote;
        }
        if (words[0] == "2" && tag == "SOUR" && under == "BIRT") ++scan.birthSources;
    }
    return scan;
}

// The counts of the stored tree at target that differ from the file's, as
// "<name> <tree> against <file>"; a line of its own when the tree cannot be
// opened or read.
QStringList CountDifferences(const QString& path, const QString& target)
{
    Stamboom tree(nullptr, true);
    if (!tree.BoomOpenen(target, false)) return {QStringLiteral("the imported tree cannot be opened")};
    GedcomTelling t;
    try {
        t = TelBoom(tree);
    } catch (const StwError& error) {
        return {QStringLiteral("the imported tree cannot be counted: ") + error.Message()};
    }
    const FileScan file = ScanFile(path);
    const auto fact = [&t](std::int32_t kind) { return t.feiten.count(kind) ? t.feiten.at(kind) : 0; };
    const std::pair<const char*, std::pair<std::int64_t, std::int64_t>> counts[] = {
        {"persons", {t.personen, file.Of("0 INDI")}},
        {"families", {t.gezinnen, file.Of("0 FAM")}},
        {"partner pairs", {t.partners, file.Of("1 HUSB")}},
        {"parent-child pairs (two per CHIL)", {t.kinderen, 2 * file.Of("1 CHIL")}},
        {"births", {t.geboortes, file.Of("1 BIRT")}},
        {"baptisms", {t.dopen, file.Of("1 BAPM")}},
        {"deaths", {t.overlijdens, file.Of("1 DEAT")}},
        {"burials", {t.begrafenissen, file.Of("1 BURI")}},
        {"marriages", {t.huwelijken, file.Of("1 MARR")}},
        {"divorces", {t.scheidingen, file.Of("1 DIV")}},
        {"occupations", {fact(FeitBeroep), file.Of("1 OCCU")}},
        {"residences", {fact(FeitAdres), file.Of("1 RESI")}},
        {"persons with a note", {t.persoonNotities, file.personsWithNote}},
        {"birth sources", {t.geboorteBronnen, file.birthSources}},
        {"witnesses", {t.getuigen, file.Of("1 ASSO")}},
        {"media links", {t.materiaalKoppelingen, file.Of("1 OBJE")}},
    };
    QStringList differences;
    for (const auto& [name, pair] : counts)
        if (pair.first != pair.second)
            differences.append(
                QStringLiteral("%1 %2 against %3").arg(QLatin1String(name)).arg(pair.first).arg(pair.second));
    return differences;
}

// One import of the file into a new tree at target with the program's
// handlers; the phase times, the total, the CPU time, the time of ordering
// texts, the peak memory and the load become the counters. False, with the
// benchmark skipped, when the import failed. A count of the stored tree that
// differs from the file's ends the run.
bool ImportOnce(benchmark::State& state, const QString& path, const QString& target)
{
    using Fase = GedcomImport::Fase;
    QFile::remove(target);
    Gedcom reader;
    GedcomImport run(reader);
    InstalleerGedcomHandlers(reader);
    QStringList errors;
    run.onLog = [&errors](const QString& line, int kind) {
        if (kind == 1) errors.append(line);
    };
    // The resident memory at the end of each phase (the peak lies within one)
    // and the process CPU time spent in it.
    std::map<Fase, double> rssAtEnd;
    std::map<Fase, double> cpuOf;
    Fase current = Fase::Klaar;
    double phaseCpuStart = 0;
    run.onFase = [&](Fase next) {
        const double now = CpuSeconds();
        if (current != Fase::Klaar) {
            rssAtEnd[current] = RssMegabytes();
            cpuOf[current] += now - phaseCpuStart;
        }
        phaseCpuStart = now;
        current = next;
    };
    GedcomImportOpties opties;
    opties.gedcomPad = path;
    opties.boomPad = target;
    const double loadBefore = LoadAverage();
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run.Run(opties);
    const double total =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    if (!ok) {
        QFile::remove(target);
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
        state.counters[std::string(name, std::strlen(name) - 2) + "_cpu_s"] = cpuOf[fase];
    }
    state.counters["text_order_s"] = run.TekstOrdenMs() / 1000;
    state.counters["total_s"] = total / 1000;
    state.counters["cpu_s"] = cpu;
    state.counters["maxrss_MB"] = MaxRssMegabytes();
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = LoadAverage();
    state.counters["errors_logged"] = double(errors.size());

    const QStringList differences = CountDifferences(path, target);
    QFile::remove(target);
    if (!differences.isEmpty()) {
        std::fprintf(stderr, "bench_gedcom_import: the imported tree does not hold what %s holds: %s\n",
                     qPrintable(QFileInfo(path).fileName()),
                     qPrintable(differences.join(QStringLiteral("; "))));
        std::exit(1);
    }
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
    for (auto _ : state) {
        const QString target =
            Folder().filePath(QStringLiteral("doel%1%2.stwf").arg(persons).arg(ansi ? "a" : "u"));
        if (!ImportOnce(state, path, target)) return;
    }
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
        if (!ImportOnce(state, path, Folder().filePath(QStringLiteral("feiten%1.stwf").arg(persons)))) return;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : gedcombench::SizesOr({10'000, 100'000, 1'000'000}))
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
    for (const std::int64_t n : gedcombench::SizesOr({100'000, 1'000'000}))
        b->Args({n});
}

BENCHMARK(BM_GedcomImportFactsNotes)
    ->ArgNames({"persons"})
    ->Apply(FactSizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
