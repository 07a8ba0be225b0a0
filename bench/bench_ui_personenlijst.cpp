// The person list showing a generated tree of a million persons: opening it (the
// rebuild and the first frame) and a full scroll from the first row to the last,
// every frame drawn offscreen, with the memory before and during the scroll.
// Cells are made when drawn, from the record at the row's position, so a frame
// costs the visible rows only.

#include "settings/Nsprogrammasettings.h"
#include "tree/BoomFixture.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include <QApplication>
#include <QFile>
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

// One generated tree for the whole run.
Stamboom* Boom()
{
    static QTemporaryDir map;
    static std::unique_ptr<Stamboom> boom;
    if (!boom) {
        Nsprogrammasettings::ResetPersonListColumns();
        Nsprogrammasettings::ProgramSettings.PersonsList.NoSortColumns[0] = 13;
        Nsprogrammasettings::ProgramSettings.PersonsList.NoSortColumns[1] = 16;
        boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Lijst.stwf")), kPersonen, 1);
    }
    return boom.get();
}

struct Venster
{
    Venster()
    {
        host.resize(1200, 700);
        host.show();
        lijst = std::make_unique<TcmpPersonenlijst>(&host, false, Boom());
        lijst->resize(1200, 700);
        lijst->show();
    }
    void Teken() { lijst->Grid->viewport()->repaint(); }
    QWidget host;
    std::unique_ptr<TcmpPersonenlijst> lijst;
};

void BM_PersonenlijstOpenen(benchmark::State& state)
{
    if (!Boom()) {
        state.SkipWithError("tree not made");
        return;
    }
    static long groei = -1;
    for (auto _ : state) {
        const long voor = ResidentKiB();
        Venster venster;
        venster.lijst->Vernieuw(nullptr);
        QApplication::processEvents();
        venster.Teken();
        benchmark::DoNotOptimize(venster.lijst->Grid->TextRequests());
        if (groei < 0) groei = ResidentKiB() - voor;
    }
    state.counters["rows"] = double(Boom()->Personenlijst().SortedCount());
    state.counters["rss_first_open_KiB"] = double(groei);
}
BENCHMARK(BM_PersonenlijstOpenen)->Unit(benchmark::kMillisecond);

// As dragging the scroll bar's thumb: 2000 steps of 500 rows, each one drawn.
void BM_PersonenlijstVolledigScrollen(benchmark::State& state)
{
    if (!Boom()) {
        state.SkipWithError("tree not made");
        return;
    }
    Venster venster;
    venster.lijst->Vernieuw(nullptr);
    QApplication::processEvents();
    venster.Teken();
    constexpr int kStappen = 2000;
    const int rijen = venster.lijst->Grid->RowCount() - 1;
    const long voor = ResidentKiB();
    long hoogste = voor;
    const quint64 tekstenVoor = venster.lijst->Grid->TextRequests();
    for (auto _ : state) {
        for (int stap = 0; stap <= kStappen; ++stap) {
            venster.lijst->Grid->SetTopRow(1 + int(qint64(rijen - 1) * stap / kStappen));
            venster.Teken();
            if (stap % 100 == 0) hoogste = std::max(hoogste, ResidentKiB());
        }
    }
    state.counters["frames"] = kStappen + 1;
    state.counters["texts_per_frame"] =
        double(venster.lijst->Grid->TextRequests() - tekstenVoor) / double(kStappen + 1);
    state.counters["last_top_row"] = venster.lijst->Grid->TopRow();
    state.counters["rss_before_KiB"] = double(voor);
    state.counters["rss_growth_KiB"] = double(std::max(hoogste, ResidentKiB()) - voor);
}
BENCHMARK(BM_PersonenlijstVolledigScrollen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
