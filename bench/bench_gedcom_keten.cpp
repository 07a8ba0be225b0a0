// The whole GEDCOM chain over the generated files (seed 1850, UTF-8 and ANSI;
// GedcomBestanden.h makes them): the file imported into a new tree with the
// program's handlers, that tree exported with the program's writers (UTF-8
// with mark, the defaults of a new profile, privacy off), and the export
// imported into a second new tree. Each step is timed, with the CPU time of
// the process and the resident memory at its end; the peak resident memory
// of the whole run and the machine's load are counters too.
//
// The two trees must hold the same counts (TelBoom: persons, events, pairs,
// witnesses, notes, sources, media and facts by kind; relation records aside,
// as a family of one parent and its child is read back as one of its own),
// else the run ends with exit code 1 and names every count that differs.
// STW_GEDCOM_PERSONS (comma-separated) replaces the sizes 100,000 and
// 1,000,000.

#include "GedcomBestanden.h"
#include "base/nsStirwen.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomSchrijvers.h"
#include "gedcom/GedcomTelling.h"
#include "platform/StwError.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double MaxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double RssMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double LoadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly)) return 0;
    return loadavg.readAll().split(' ').value(0).toDouble();
}

// Times a step: wall and CPU seconds and the resident memory at its end as
// "<name>_s", "<name>_cpu_s" and "<name>_end_MB".
template <typename Step>
bool Timed(benchmark::State& state, const char* name, Step step)
{
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = step();
    state.counters[std::string(name) + "_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters[std::string(name) + "_cpu_s"] = CpuSeconds() - cpu;
    state.counters[std::string(name) + "_end_MB"] = RssMegabytes();
    return ok;
}

bool Import(const QString& gedcom, const QString& target, QString& why)
{
    QFile::remove(target);
    Gedcom reader;
    GedcomImport run(reader);
    InstalleerGedcomHandlers(reader);
    QStringList errors;
    run.onLog = [&errors](const QString& line, int kind) {
        if (kind == 1) errors.append(line);
    };
    GedcomImportOpties opties;
    opties.gedcomPad = gedcom;
    opties.boomPad = target;
    if (run.Run(opties)) return true;
    why = QStringLiteral("import of ") + QFileInfo(gedcom).fileName() + QStringLiteral(" failed: ") +
          errors.join(QStringLiteral("; "));
    return false;
}

bool Export(Stamboom& tree, const QString& target, QString& why)
{
    nsStirwenSettings::ReadUserSettings(QString());
    nsStirwen::PrivacyScope privacy(false);
    GedcomExport run(&tree);
    run.voorkeuren.CharacterSet = GedcomUtf8Bom;
    GedcomSchrijven::ZetProgrammaSchrijvers(run.schrijvers);
    QStringList errors;
    run.onFout = [&errors](const QString& message) { errors.append(message); };
    run.onLog = [](const QString&) {};
    run.onVraag = [](const QString&, int) { return true; };
    if (run.SchrijfBestand(target) == GedcomExport::Uitkomst::Gereed) return true;
    why = QStringLiteral("export failed: ") + errors.join(QStringLiteral("; "));
    return false;
}

QStringList Counts(const QString& target, QString& why)
{
    Stamboom tree(nullptr, true);
    if (!tree.BoomOpenen(target, false)) {
        why = QStringLiteral("the tree cannot be opened: ") + target;
        return {};
    }
    try {
        GedcomTelling t = TelBoom(tree);
        // A family of one parent and its child is read back as a relation
        // record of its own. The source store also holds the text of each SOUR
        // record whose every citation added a page (a text of its own); no
        // record refers to it, so the export has none to write.
        t.gezinnen = 0;
        t.bronteksten = 0;
        return TellingRegels(t);
    } catch (const StwError& error) {
        why = QStringLiteral("the tree cannot be counted: ") + error.Message();
        return {};
    }
}

void BM_GedcomKeten(benchmark::State& state)
{
    const std::int64_t persons = state.range(0);
    const bool ansi = state.range(1) != 0;
    const QString path = gedcombench::GeneratedFile(persons, ansi);
    if (path.isEmpty()) {
        state.SkipWithError("the generator of test files could not be run (STW_GEN_GEDCOM)");
        return;
    }
    const QDir folder = gedcombench::Folder();
    const QString suffix = QStringLiteral("%1%2").arg(persons).arg(ansi ? "a" : "u");
    const QString first = folder.filePath(QStringLiteral("keten1-") + suffix + QStringLiteral(".stwf"));
    const QString exported = folder.filePath(QStringLiteral("keten-") + suffix + QStringLiteral(".ged"));
    const QString second = folder.filePath(QStringLiteral("keten2-") + suffix + QStringLiteral(".stwf"));
    const auto cleanUp = [&] {
        for (const QString& file : {first, exported, second}) {
            QFile::remove(file);
            QFile::remove(QFileInfo(file).path() + u'/' + QFileInfo(file).completeBaseName() +
                          QStringLiteral("-gedcom-overgeslagen.txt"));
        }
    };
    for (auto _ : state) {
        const double loadBefore = LoadAverage();
        QString why;
        bool ok = Timed(state, "import", [&] { return Import(path, first, why); });
        QStringList before;
        if (ok) {
            before = Counts(first, why);
            ok = !before.isEmpty();
        }
        if (ok) {
            Stamboom tree(nullptr, true);
            ok = tree.BoomOpenen(first, false);
            if (!ok) why = QStringLiteral("the imported tree cannot be opened");
            if (ok) ok = Timed(state, "export", [&] { return Export(tree, exported, why); });
        }
        if (ok) ok = Timed(state, "reimport", [&] { return Import(exported, second, why); });
        QStringList after;
        if (ok) {
            after = Counts(second, why);
            ok = !after.isEmpty();
        }
        state.counters["export_MB"] = double(QFileInfo(exported).size()) / (1024.0 * 1024.0);
        state.counters["maxrss_MB"] = MaxRssMegabytes();
        state.counters["load_before"] = loadBefore;
        state.counters["load_after"] = LoadAverage();
        cleanUp();
        if (!ok) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
        if (before != after) {
            std::fprintf(stderr, "bench_gedcom_keten: the counts differ after export and import:\n%s\nagainst\n%s\n",
                         qPrintable(before.join(u'\n')), qPrintable(after.join(u'\n')));
            std::exit(1);
        }
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : gedcombench::SizesOr({100'000, 1'000'000}))
        for (const int ansi : {0, 1})
            b->Args({n, ansi});
}

BENCHMARK(BM_GedcomKeten)
    ->ArgNames({"persons", "ansi"})
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
