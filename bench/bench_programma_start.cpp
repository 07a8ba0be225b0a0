// The whole program as the user starts it: the real executable, started afresh
// on the offscreen platform with a settings folder of its own (fresh HOME and
// XDG folders, and a copy of the program in a folder of its own, where it keeps
// its program settings), given a generated tree on its command line, or
// nothing (an empty start). Per run: the time from the start of the process to the main
// window painted (venster_ms) and to the first person painted in it
// (persoon_ms), both as the program marks them itself (STIRWEN_STARTMELDING,
// mainwindow/StartMelding.h), and the resident and anonymous memory of the
// process when the last awaited mark arrived (/proc/<pid>/status VmRSS and
// RssAnon), with the CPU time it had used by then (all threads; under load a
// fairer figure than the wall clock). Each case runs in kRuns fresh processes
// and gives min, median and max of every figure.
//
// The generated trees are kept in a folder of the system's temporary folder
// between runs (made once; a 1M tree takes a while). A run is ended once its
// marks are in; the working folder it leaves beside the tree is removed before
// the next run, so that every run opens the tree as a clean start does.

#include "GecachteBoom.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomPaden.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#ifndef STW_BENCH_PROGRAMMA
#define STW_BENCH_PROGRAMMA "" // a build without the program: only STIRWEN_BENCH_PROGRAMMA
#endif

namespace {

using Klok = std::chrono::steady_clock;

constexpr int kRuns = 10;
// The executable of this build, or the one STIRWEN_BENCH_PROGRAMMA names (to
// measure another build with the same runs).
QString Programma()
{
    const QString ander = qEnvironmentVariable("STIRWEN_BENCH_PROGRAMMA");
    return ander.isEmpty() ? QStringLiteral(STW_BENCH_PROGRAMMA) : ander;
}

// The generated tree of that many persons, closed; empty when it could not be
// made. With gebruiker, the tree as users keep them.
QString GecachteBoom(std::uint32_t personen, bool gebruiker)
{
    return bench_boom::KeptTree(QStringLiteral("stirwen-bench-programma"), QStringLiteral("Start"), personen, gebruiker);
}

// Removes a folder the program left, its read-only entries included.
void VerwijderMap(const QString& pad)
{
    if (!QFileInfo::exists(pad)) return;
    QDirIterator it(pad, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QFile::setPermissions(pad, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (it.hasNext()) {
        const QString p = it.next();
        const bool map = it.fileInfo().isDir() && !it.fileInfo().isSymLink();
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | (map ? QFile::ExeOwner : QFile::Permissions{}));
    }
    QDir(pad).removeRecursively();
}

// A field of /proc/<pid>/status in MiB; -1 when not there.
double StatusMb(qint64 pid, const char* veld)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray naam(veld);
    for (const QByteArray& regel : f.readAll().split('\n'))
        if (regel.startsWith(naam)) return regel.mid(naam.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// User and system CPU time of the process (all threads) in ms; -1 when not read.
double CpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray regel = f.readAll();
    // The fields after the command's name, which is in parentheses and may hold blanks.
    const QList<QByteArray> velden = regel.mid(regel.lastIndexOf(')') + 2).split(' ');
    if (velden.size() < 13) return -1;
    const double tikken = velden[11].toDouble() + velden[12].toDouble(); // utime, stime
    return tikken * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

struct Meting
{
    std::map<std::string, double> stappen; // every mark of the start-up, ms from the process start
    double vensterMs = -1;
    double persoonMs = -1;
    double rssMb = -1;
    double anonMb = -1;
    double cpuMs = -1;
};

// A file of the program in the folder of the copy: a hard link where the
// file system allows it (no bytes copied, and no symbolic link that the
// program's own opening would refuse), a copy otherwise.
bool Plaats(const QString& bron, const QString& doel)
{
    if (::link(QFile::encodeName(bron).constData(), QFile::encodeName(doel).constData()) == 0) return true;
    return QFile::copy(bron, doel);
}

// The program keeps its program settings (the last tree opened among them)
// and its log beside its executable: each run starts a copy of the program in
// a folder of its own, so that no run finds what an earlier one left there
// (an empty start would otherwise open the tree of the run before it). The
// web module and the shipped templates come along as the program finds them.
QString ProgrammaKopie(const QString& map)
{
    const QFileInfo programma(Programma());
    const QString kopie = map + QLatin1Char('/') + programma.fileName();
    if (!Plaats(programma.filePath(), kopie)) return QString();
    QFile::setPermissions(kopie, QFile::permissions(programma.filePath()));
    const QDir bron = programma.dir();
    for (const QString& naam : bron.entryList({QStringLiteral("stirwen_web*")}, QDir::Files))
        Plaats(bron.filePath(naam), map + QLatin1Char('/') + naam);
    const QString sjablonen = bron.filePath(QStringLiteral("Stirwen-sjablonen"));
    QDirIterator it(sjablonen, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pad = it.next();
        const QString doel = map + QStringLiteral("/Stirwen-sjablonen/") + QDir(sjablonen).relativeFilePath(pad);
        QDir().mkpath(QFileInfo(doel).path());
        Plaats(pad, doel);
    }
    return kopie;
}

// One fresh process; false with the reason when its marks did not come.
bool EenRun(const QString& container, Meting& m, std::string& reden)
{
    QTemporaryDir thuis;
    const QString t = thuis.path();
    QTemporaryDir programmaMap;
    const QString programma = ProgrammaKopie(programmaMap.path());
    if (programma.isEmpty()) {
        reden = "the program could not be placed in a folder of its own";
        return false;
    }
    for (const char* sub : {"/.config", "/.local/share", "/.cache", "/Documents"})
        QDir().mkpath(t + QString::fromLatin1(sub));
    QProcessEnvironment omgeving = QProcessEnvironment::systemEnvironment();
    omgeving.insert(QStringLiteral("HOME"), t);
    omgeving.insert(QStringLiteral("XDG_CONFIG_HOME"), t + QStringLiteral("/.config"));
    omgeving.insert(QStringLiteral("XDG_DATA_HOME"), t + QStringLiteral("/.local/share"));
    omgeving.insert(QStringLiteral("XDG_CACHE_HOME"), t + QStringLiteral("/.cache"));
    if (!omgeving.contains(QStringLiteral("QT_QPA_PLATFORM")))
        omgeving.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    omgeving.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    omgeving.insert(QStringLiteral("STIRWEN_STARTMELDING"), QStringLiteral("1"));

    QProcess proces;
    proces.setProcessEnvironment(omgeving);
    proces.setWorkingDirectory(t);
    proces.setStandardOutputFile(QProcess::nullDevice());
    // The marks come on the error output; waitForReadyRead waits for this channel.
    proces.setReadChannel(QProcess::StandardError);
    const QStringList argumenten = container.isEmpty() ? QStringList{} : QStringList{container};
    const char* wacht = container.isEmpty() ? "venster" : "persoon";

    const Klok::time_point start = Klok::now();
    proces.start(programma, argumenten);
    if (!proces.waitForStarted(10000)) {
        reden = "the program did not start";
        return false;
    }
    const qint64 pid = proces.processId();
    const auto sinds = [start](long long ns) {
        return (double(ns) - double(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count())) /
               1e6;
    };
    QByteArray buffer;
    bool klaar = false;
    const Klok::time_point grens = start + std::chrono::seconds(60);
    while (!klaar && Klok::now() < grens && proces.state() == QProcess::Running) {
        if (!proces.waitForReadyRead(200)) continue;
        buffer += proces.readAllStandardError();
        qsizetype eind;
        while ((eind = buffer.indexOf('\n')) >= 0) {
            const QByteArray regel = buffer.left(eind).trimmed();
            buffer.remove(0, eind + 1);
            if (!regel.startsWith("stirwen-start ")) continue;
            const QList<QByteArray> delen = regel.split(' ');
            if (delen.size() < 3) continue;
            const double ms = sinds(delen[2].toLongLong());
            m.stappen[delen[1].toStdString()] = ms;
            if (delen[1] == "venster") m.vensterMs = ms;
            if (delen[1] == "persoon") m.persoonMs = ms;
            if (delen[1] == wacht) {
                m.rssMb = StatusMb(pid, "VmRSS:");
                m.anonMb = StatusMb(pid, "RssAnon:");
                m.cpuMs = CpuMs(pid);
                klaar = true;
            }
        }
    }
    proces.kill();
    proces.waitForFinished(10000);
    if (!container.isEmpty()) VerwijderMap(WerkmapVan(container));
    if (!klaar) {
        reden = std::string("no mark '") + wacht + "' within 60 s; output: " +
                (buffer + proces.readAllStandardError()).left(2000).toStdString();
        return false;
    }
    return true;
}

void Statistiek(benchmark::State& state, const char* naam, std::vector<double> waarden)
{
    if (waarden.empty()) return;
    std::sort(waarden.begin(), waarden.end());
    const std::size_t n = waarden.size();
    const double mediaan = n % 2 ? waarden[n / 2] : (waarden[n / 2 - 1] + waarden[n / 2]) / 2;
    state.counters[std::string(naam) + "_min"] = waarden.front();
    state.counters[std::string(naam) + "_med"] = mediaan;
    state.counters[std::string(naam) + "_max"] = waarden.back();
}

// First argument: the persons of the tree, 0 for an empty start (no tree), to
// the main window painted. Second: 1 the tree as users keep them, 0 the plain
// generated tree of the tests.
void BM_ProgrammaStart(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    QString container;
    if (personen > 0) {
        container = GecachteBoom(personen, state.range(1) != 0);
        if (container.isEmpty()) {
            state.SkipWithError("the tree could not be generated");
            return;
        }
        VerwijderMap(WerkmapVan(container));
    }
    if (Programma().isEmpty()) {
        state.SkipWithError("no program to start (set STIRWEN_BENCH_PROGRAMMA)");
        return;
    }
    for (auto _ : state) {
        std::vector<double> venster, persoon, rss, anon, cpu;
        std::map<std::string, std::vector<double>> stappen;
        for (int i = 0; i < kRuns; ++i) {
            Meting m;
            std::string reden;
            if (!EenRun(container, m, reden)) {
                // The library keeps the pointer until it reports.
                static std::string melding;
                melding = reden;
                state.SkipWithError(melding.c_str());
                return;
            }
            for (const auto& [stap, ms] : m.stappen) stappen[stap].push_back(ms);
            venster.push_back(m.vensterMs);
            if (personen > 0) persoon.push_back(m.persoonMs);
            rss.push_back(m.rssMb);
            anon.push_back(m.anonMb);
            cpu.push_back(m.cpuMs);
        }
        Statistiek(state, "venster_ms", venster);
        Statistiek(state, "persoon_ms", persoon);
        Statistiek(state, "rss_mb", rss);
        Statistiek(state, "anon_mb", anon);
        Statistiek(state, "cpu_ms", cpu);
        // The start-up's own steps (the median from the process start): main,
        // applicatie, haken, instellingen, opruimen, vensters, openen, geopend,
        // opgestart; venster and persoon are above.
        for (auto& [stap, waarden] : stappen) {
            if (stap == "venster" || stap == "persoon") continue;
            std::sort(waarden.begin(), waarden.end());
            state.counters["stap_" + stap + "_med"] = waarden[waarden.size() / 2];
        }
    }
}

} // namespace

BENCHMARK(BM_ProgrammaStart)
    ->Args({0, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
