// The persons-list window on a generated tree of a million persons: its first
// paint (window made, list rebuilt, shown and drawn), and the overview of the
// selected rows written to its page: 10,000 rows, and every row with the
// memory before and after.

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TFrmPersonen.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"
#include "ui/rapporten/RapportIntern.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include <unistd.h>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;

long ResidentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

QTemporaryDir& Map()
{
    static QTemporaryDir map;
    return map;
}

// One generated tree for the whole run; the overview pages go into the run's folder.
Stamboom* Boom()
{
    static std::unique_ptr<Stamboom> boom;
    if (!boom) {
        Nsprogrammasettings::ResetPersonListColumns();
        Nsprogrammasettings::ProgramSettings.PersonsList.NoSortColumns[0] = 13;
        Nsprogrammasettings::ProgramSettings.PersonsList.NoSortColumns[1] = 16;
        auto& plaats = Nsprogrammasettings::ProgramSettings.PersonsList;
        plaats.ScreenLeft = plaats.ScreenTop = 30;
        plaats.ScreenWidth = 600;
        plaats.ScreenHeight = 800;
        nsStirwenSettings::PreferencesReportPath.Report = Map().filePath(QStringLiteral("uitvoer")) + u'/';
        boom = MaakGevuldeBoom(Map().filePath(QStringLiteral("Venster.stwf")), kPersonen, 1);
    }
    return boom.get();
}

void BM_PersonenvensterEersteTekening(benchmark::State& state)
{
    if (!Boom()) return state.SkipWithError("tree not made");
    for (auto _ : state) {
        TFrmPersonen venster(nullptr, Boom());
        venster.show();
        QApplication::processEvents();
        venster.Lijst()->Grid->viewport()->repaint();
        benchmark::DoNotOptimize(venster.Lijst()->Grid->TextRequests());
        state.PauseTiming();
        venster.hide();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(Boom()->Personenlijst().SortedCount());
}
BENCHMARK(BM_PersonenvensterEersteTekening)->Unit(benchmark::kMillisecond);

// The overview of the selected rows: the page made and written to its file.
void Overzicht(benchmark::State& state, int rijen)
{
    if (!Boom()) return state.SkipWithError("tree not made");
    TcmpPersonenlijst lijst(nullptr, false, Boom());
    lijst.Vernieuw(nullptr);
    lijst.Grid->ClearRowSelect();
    // From the middle of the list.
    const int eerste = rijen >= int(kPersonen) ? 1 : int(kPersonen / 2);
    lijst.Grid->SelectRows(eerste, rijen);
    const long voor = ResidentKiB();
    long hoogste = voor;
    qint64 grootte = 0;
    for (auto _ : state) {
        RapportIntern pagina(QStringLiteral("Personenlijst"));
        pagina.Stroom();
        lijst.SchrijfOverzicht(pagina, [&hoogste](int positie, int) {
            if (positie % 65536 == 0) hoogste = std::max(hoogste, ResidentKiB());
            return true;
        });
        hoogste = std::max(hoogste, ResidentKiB());
        const QString bestand = pagina.Schrijf();
        grootte = QFileInfo(bestand).size();
        state.PauseTiming();
        QDir(QFileInfo(bestand).absolutePath()).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["rows"] = rijen;
    state.counters["page_KiB"] = double(grootte / 1024);
    state.counters["rss_before_KiB"] = double(voor);
    state.counters["rss_growth_KiB"] = double(std::max(hoogste, ResidentKiB()) - voor);
}

void BM_OverzichtTienduizend(benchmark::State& state)
{
    Overzicht(state, 10'000);
}
BENCHMARK(BM_OverzichtTienduizend)->Unit(benchmark::kMillisecond);

void BM_OverzichtAlles(benchmark::State& state)
{
    Overzicht(state, int(kPersonen));
}
BENCHMARK(BM_OverzichtAlles)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
