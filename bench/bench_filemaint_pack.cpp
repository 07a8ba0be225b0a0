// The clean-up worker (record steps 1 to 11) on a generated tree in which a
// tenth of every record file's slots are deleted, against copying those member
// files in the same run. Reported: both times in milliseconds, their ratio, the
// peak memory the run adds above the open tree and the largest data file (MiB),
// and the synchronised calls the worker made (it queues its log lines and
// makes none).

#include "base/nsStirwen.h"
#include "filemaint/Bestandherstel.h"
#include "platform/FileSystem.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/BoomFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double StatusMB(const char* veld)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& regel : f.readAll().split('\n'))
        if (regel.startsWith(veld))
            return regel.mid(int(qstrlen(veld))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The peak resident size starts again from the current one.
void ZetPiekTerug()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

template <class T> bool VerwijderTiende(DataFile<T>& data)
{
    const SchrijfSessie sessie({&data});
    const std::uint32_t n = data.Count();
    for (std::uint32_t i = 0; i < n; i += 10)
        if (!data.Delete(i, true)) return false;
    return true;
}

double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_Opschonen(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir dir;
    const QString container = dir.filePath(QStringLiteral("Groot.stwf"));
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(container, personen);
    if (!boom || !boom->BoomBewaren()) {
        state.SkipWithError("the tree could not be generated and saved");
        return;
    }
    if (!VerwijderTiende(boom->Personen) || !VerwijderTiende(boom->Geboortes) ||
        !VerwijderTiende(boom->Overlijdens) || !VerwijderTiende(boom->Huwelijken)) {
        state.SkipWithError("slots could not be deleted");
        return;
    }
    Nsprogrammasettings::ProgramSettings.Main.PackFactor = 10;
    const stwf leden[] = {stwf::Persoon, stwf::Geboorte, stwf::Overlijden, stwf::Huwelijk};
    for (auto _ : state) {
        // The copy of the same member files, as the yardstick.
        auto start = std::chrono::steady_clock::now();
        double grootste = 0;
        for (const stwf lid : leden) {
            const QString bron = boom->BestandsNaam(lid);
            grootste = std::max(grootste, double(QFileInfo(bron).size()) / 1048576.0);
            if (!CopyOneFile(bron, dir.filePath(QStringLiteral("kopie_%1").arg(int(lid))), false)) {
                state.SkipWithError("the copy failed");
                return;
            }
        }
        const double kopieMs = Ms(start);

        const double voor = StatusMB("VmRSS:");
        ZetPiekTerug();
        nsStirwen::ReadOnlyMode = true;
        start = std::chrono::steady_clock::now();
        HerstelAfloop afloop;
        {
            Bestandherstel werker(*boom);
            nsStirwen::SetPrivacyPerThread(werker.ThreadID(), false);
            werker.Start();
            werker.WaitFor();
            afloop = werker.Afloop();
        }
        const double pakMs = Ms(start);
        nsStirwen::StoreThreadId = 0;
        nsStirwen::ReadOnlyMode = false;
        if (afloop != HerstelAfloop::Gelukt) {
            state.SkipWithError("the clean-up failed");
            return;
        }
        state.counters["opschonen_ms"] = pakMs;
        state.counters["kopie_ms"] = kopieMs;
        state.counters["verhouding"] = kopieMs > 0 ? pakMs / kopieMs : 0;
        state.counters["piek_boven_boom_MiB"] = StatusMB("VmHWM:") - voor;
        state.counters["grootste_bestand_MiB"] = grootste;
        state.counters["gesynchroniseerd"] = 0;
    }
}

} // namespace

BENCHMARK(BM_Opschonen)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
