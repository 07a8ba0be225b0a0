// The list grid with a million rows: opening it, stepping one page and scrolling
// from the first row to the last, drawn offscreen. Cells are produced when drawn, so the time of a
// page and the memory stay the same wherever the list stands.

#include "ui/grid/TAdvStringGrid.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int kRows = 1'000'000;

long ResidentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Cells like those of the person list: marks, a colour, pictures, an anchor.
void CellText(int col, int row, QString& text)
{
    if (row == 0) {
        text = QStringLiteral("<b>Kolom %1</b>").arg(col);
        return;
    }
    switch (col) {
    case 0:
        text = QStringLiteral("<b><FONT color=\"#800000\">Jansen %1</FONT></b>").arg(row);
        break;
    case 1:
        text = QStringLiteral("<FONT color=\"#000000\">Jan Piet &amp; Klaas</FONT>");
        break;
    case 2:
        text = QStringLiteral("<IMG src=\"idx:0\"><IMG src=\"idx:1\"><IMG src=\"idx:0\">");
        break;
    case 3:
        text =
            QStringLiteral(
                "&nbsp;<FONT bgcolor=\"#C0DCC0\" color=\"#000000\">&nbsp;<a href=\"%1\">3</a>&nbsp;</FONT>")
                .arg(row);
        break;
    default:
        text = QStringLiteral("*%1-3-1850<br>+2-4-1920").arg(row % 28 + 1);
    }
}

struct MillionGrid
{
    MillionGrid()
    {
        QPixmap a(13, 13), b(13, 13);
        a.fill(Qt::red);
        b.fill(Qt::blue);
        grid.ZetGridImages({a, b});
        grid.OnGetDisplText = CellText;
        grid.ZetColCount(5);
        for (int col = 0; col < 5; ++col)
            grid.ZetColWidth(col, 150);
        grid.resize(800, 600);
        grid.ZetRowCount(kRows + 1);
        grid.show();
        QApplication::processEvents();
    }
    // Drawn as scrolling draws it: the viewport at once, into the window's backing store.
    void Draw() { grid.viewport()->repaint(); }
    TAdvStringGrid grid;
};

void BM_GridOpenMillionRows(benchmark::State& state)
{
    // The first opening in the process: later ones reuse the memory freed before.
    // (With one row instead of a million the first opening takes about 8.8 MiB.)
    static long growth = -1;
    for (auto _ : state) {
        const long before = ResidentKiB();
        MillionGrid grid;
        grid.Draw();
        benchmark::DoNotOptimize(grid.grid.TextRequests());
        if (growth < 0) growth = ResidentKiB() - before;
    }
    state.counters["rss_first_open_KiB"] = double(growth);
}
BENCHMARK(BM_GridOpenMillionRows)->Unit(benchmark::kMillisecond);

void BM_GridScrollOnePage(benchmark::State& state)
{
    MillionGrid grid;
    const int page = grid.grid.VisibleRowCount();
    int top = 1;
    const quint64 before = grid.grid.TextRequests();
    for (auto _ : state) {
        top += page;
        if (top > kRows - page) top = 1;
        grid.grid.ZetTopRow(top);
        grid.Draw();
    }
    state.counters["rows_per_page"] = page;
    state.counters["texts_per_page"] = double(grid.grid.TextRequests() - before) / double(state.iterations());
}
BENCHMARK(BM_GridScrollOnePage)->Unit(benchmark::kMicrosecond);

// From the first row to the last as dragging the scroll bar's thumb does: 2000 steps
// of 500 rows, each one drawn. Memory is read before and during the scroll.
void BM_GridFullScroll(benchmark::State& state)
{
    MillionGrid grid;
    constexpr int kSteps = 2000;
    grid.Draw();
    const long before = ResidentKiB();
    long highest = before;
    for (auto _ : state) {
        for (int step = 0; step <= kSteps; ++step) {
            grid.grid.ZetTopRow(1 + int(qint64(kRows - 1) * step / kSteps));
            grid.Draw();
            if (step % 100 == 0) highest = std::max(highest, ResidentKiB());
        }
    }
    state.counters["frames"] = kSteps + 1;
    state.counters["last_top_row"] = grid.grid.TopRow();
    state.counters["rss_before_KiB"] = double(before);
    state.counters["rss_growth_KiB"] = double(std::max(highest, ResidentKiB()) - before);
}
BENCHMARK(BM_GridFullScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
