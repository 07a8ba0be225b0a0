// The source list frame on a tree of 500,000 sources: a header click (the
// tree's source list sorted by the clicked column and the grid filled again),
// and one search step (the pause of a search box run out: the probe built and
// the grid moved to the first source at or after it).

#include "settings/Nsprogrammasettings.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/bronnen/TCmpBronnen.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kBronnen = 500'000;
constexpr std::uint32_t kArchieven = 2'000;

// One generated tree for the whole run: 2,000 archives, a note per source.
Stamboom* Boom()
{
    static QTemporaryDir map;
    static std::unique_ptr<Stamboom> boom;
    if (boom) return boom.get();
    const QString container = map.filePath(QStringLiteral("Bronnen.stwf"));
    {
        Stamboom nieuw(nullptr, true);
        if (!nieuw.BoomNieuw(container, QString())) return nullptr;
    }
    auto gemaakt = std::make_unique<Stamboom>(nullptr, true);
    if (!gemaakt->BoomOpenen(container, false) || !gemaakt->ZetStatus(false, false)) return nullptr;
    std::vector<QString> teksten;
    teksten.reserve(kArchieven + kBronnen);
    for (std::uint32_t i = 0; i < kArchieven; ++i)
        teksten.push_back(QStringLiteral("Archief %1").arg((i * 7919u) % kArchieven));
    for (std::uint32_t i = 0; i < kBronnen; ++i)
        teksten.push_back(QStringLiteral("Notitie bij bron %1").arg((i * 104729u) % kBronnen));
    const std::vector<std::uint32_t> nummers = gemaakt->Tekstbestand(stwf::Notitie)->ZetTexts(teksten, true);
    // The tree's list as opening fills it (the program writes no source
    // records yet); the tree owns the records.
    for (std::uint32_t i = 0; i < kBronnen; ++i) {
        auto* b = new BRON(std::int32_t(i + 1));
        b->Type = std::int32_t(i % 12);
        b->Archief = nummers[i % kArchieven];
        b->Akte = std::int32_t((i * 31u) % 100'000);
        b->Notitie = nummers[kArchieven + i];
        b->Slot = std::int32_t(i);
        gemaakt->Bronnen.Add(b);
    }
    Nsprogrammasettings::ResetSourceListColumns();
    gemaakt->SorteerBronnen();
    boom = std::move(gemaakt);
    return boom.get();
}

struct Venster
{
    Venster()
    {
        host.resize(1200, 700);
        host.show();
        lijst = std::make_unique<TCmpBronnen>(&host, 0);
        lijst->resize(1200, 700);
        lijst->show();
        lijst->ZetStamboom(Boom());
        lijst->VulGrid();
        QApplication::processEvents();
    }
    QWidget host;
    std::unique_ptr<TCmpBronnen> lijst;
};

int Positie(int soort)
{
    const auto& volgorde = Nsprogrammasettings::ProgramSettings.SourceList.Columns.ColumnOrder;
    for (int i = 0; i < TCmpBronnen::Kolommen; ++i)
        if (volgorde[i] == soort) return i;
    return 0;
}

// A plain click on the header of one column (the argument: 1 type, 2 archive,
// 3 deed, 4 note) after a click on another: the whole list sorted by that one
// key and the grid filled again. The note column has a text per source.
void BM_BronnenKopKlik(benchmark::State& state)
{
    if (!Boom()) {
        state.SkipWithError("tree not made");
        return;
    }
    Venster venster;
    const int soort = int(state.range(0));
    const int ander = soort == TCmpBronnen::KolNotitie ? TCmpBronnen::KolArchief : TCmpBronnen::KolNotitie;
    for (auto _ : state) {
        state.PauseTiming();
        venster.lijst->GrdBronnenClickCell(0, Positie(ander));
        state.ResumeTiming();
        venster.lijst->GrdBronnenClickCell(0, Positie(soort));
        venster.lijst->Grid->viewport()->repaint();
    }
    state.counters["sources"] = double(Boom()->Bronnen.Count());
    Nsprogrammasettings::ResetSourceListColumns();
    Boom()->SorteerBronnen();
}
BENCHMARK(BM_BronnenKopKlik)
    ->Arg(TCmpBronnen::KolType)
    ->Arg(TCmpBronnen::KolArchief)
    ->Arg(TCmpBronnen::KolAkte)
    ->Arg(TCmpBronnen::KolNotitie)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One search step with the default keys (type, then note): a type word in the
// first box and a note in the second.
void BM_BronnenZoekstap(benchmark::State& state)
{
    if (!Boom()) {
        state.SkipWithError("tree not made");
        return;
    }
    Nsprogrammasettings::ResetSourceListColumns();
    Boom()->SorteerBronnen();
    Venster venster;
    QLineEdit* type = venster.lijst->Zoekvelden.value(0);
    if (!type) {
        state.SkipWithError("no search box");
        return;
    }
    type->setText(QStringLiteral("Overlijden"));
    venster.lijst->TimerTimer();
    QLineEdit* notitie = venster.lijst->Zoekvelden.value(1);
    if (!notitie) {
        state.SkipWithError("no second search box");
        return;
    }
    int stap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        notitie->setText(QStringLiteral("Notitie bij bron %1").arg((stap++ * 7717) % kBronnen));
        state.ResumeTiming();
        venster.lijst->TimerTimer();
        benchmark::DoNotOptimize(venster.lijst->GeselecteerdeBron());
    }
}
BENCHMARK(BM_BronnenZoekstap)->Unit(benchmark::kMillisecond);

} // namespace
