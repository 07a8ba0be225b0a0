// The text-maintenance window on a place store of a million texts: the window
// made, shown and drawn for the first time, and a scroll from the first text to
// the last, drawn offscreen. The list asks for the texts of the rows it draws
// only, so the first page and the memory do not grow with the store.

#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/checks/TFrmString.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kTeksten = 1'000'000;
constexpr int kPlaats = 6; // the list choice "Plaats"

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

// A new tree whose place store holds a million texts, some of two lines, a
// tenth with a sort-as text.
Stamboom* Boom()
{
    static std::unique_ptr<Stamboom> boom = []() -> std::unique_ptr<Stamboom> {
        nsStirwen::StoreThreadId = CurrentThreadId();
        const QString pad = Map().filePath(QStringLiteral("Teksten.stwf"));
        {
            Stamboom nieuw(nullptr, true);
            if (!nieuw.BoomNieuw(pad, QString())) return nullptr;
        }
        auto b = std::make_unique<Stamboom>(nullptr, true);
        if (!b->BoomOpenen(pad, false) || !b->ZetStatus(false, false)) return nullptr;
        std::vector<QString> teksten;
        teksten.reserve(kTeksten);
        for (std::uint32_t i = 0; i < kTeksten; ++i) {
            QString t = QStringLiteral("Plaats %1 aan de %2").arg(i * 7919u % kTeksten).arg(i % 97);
            if (i % 50 == 0) t += QStringLiteral("\ntweede regel");
            teksten.push_back(std::move(t));
        }
        TxtFile<char16_t>* store = b->TekstbestandVanSoort(5);
        const std::vector<std::uint32_t> ids = store->ZetTexts(teksten, true);
        for (std::uint32_t i = 10; i < ids.size(); i += 10)
            store->SetAlias(ids[i], ids[i - 10], true);
        return b;
    }();
    return boom.get();
}

void BM_TekstenEersteWeergave(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom || boom->TekstbestandVanSoort(5)->Count() != kTeksten) {
        state.SkipWithError("the store could not be filled");
        return;
    }
    quint64 gevraagd = 0;
    int zichtbaar = 0;
    for (auto _ : state) {
        TFrmString venster(nullptr, boom);
        venster.ZetTabel(kPlaats);
        venster.show();
        QApplication::processEvents();
        venster.GrdLijst->viewport()->repaint();
        gevraagd = venster.GrdLijst->TextRequests();
        zichtbaar = venster.GrdLijst->VisibleRowCount();
        state.PauseTiming();
        venster.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["teksten"] = kTeksten;
    state.counters["cellen_gevraagd"] = double(gevraagd);
    state.counters["rijen_zichtbaar"] = zichtbaar;
}
BENCHMARK(BM_TekstenEersteWeergave)->Unit(benchmark::kMillisecond);

// From the first text to the last in 2000 steps, each drawn; the memory is read
// before and during the scroll.
void BM_TekstenHeleLijstScrollen(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) {
        state.SkipWithError("the store could not be filled");
        return;
    }
    TFrmString venster(nullptr, boom);
    venster.ZetTabel(kPlaats);
    venster.show();
    QApplication::processEvents();
    TAdvStringGrid& lijst = *venster.GrdLijst;
    lijst.viewport()->repaint();
    const quint64 gevraagdVoor = lijst.TextRequests();
    constexpr int kStappen = 2000;
    const int rijen = lijst.RowCount() - 1;
    const long voor = ResidentKiB();
    long hoogste = voor;
    for (auto _ : state) {
        for (int stap = 0; stap <= kStappen; ++stap) {
            lijst.ZetTopRow(1 + int(qint64(rijen - 1) * stap / kStappen));
            lijst.viewport()->repaint();
            if (stap % 100 == 0) hoogste = std::max(hoogste, ResidentKiB());
        }
    }
    state.counters["frames"] = kStappen + 1;
    state.counters["cellen_per_frame"] = double(lijst.TextRequests() - gevraagdVoor) / (kStappen + 1);
    state.counters["laatste_bovenste_rij"] = lijst.TopRow();
    state.counters["rss_voor_KiB"] = double(voor);
    state.counters["rss_groei_KiB"] = double(std::max(hoogste, ResidentKiB()) - voor);
    venster.close();
}
BENCHMARK(BM_TekstenHeleLijstScrollen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
