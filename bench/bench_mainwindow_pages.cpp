// One field edit on the person pages of the main window, on a tree of many
// persons: from leaving the surname field to the refreshed page (the store of
// the new text, the person list's group upkeep and re-insertion, the reload of
// the assembled person and the rebuild of the window). The tree is the one the
// window-open benchmark generates and keeps in the system's temporary folder.
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - wording 1,000 children of a million-person tree for the family menus costs
//   about 40 ms, so the items are made when a menu is about to show.

#include "HoofdvensterBench.h"
#include "base/nsStirwen.h"
#include "mainwindow/BestandOpenen.h"
#include "mainwindow/Programma.h"
#include "mainwindow/TFrmPersoon.h"
#include "settings/nsStirwenFolder.h"
#include "tree/BoomFixture.h"
#include "ui/TFrmLog.h"
#include "ui/TdlgQuestion.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace hoofdvenster_bench;

void BM_VeldBewerkenTotVerversing(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    const QString bron = GecachteBoom(personen);
    if (bron.isEmpty()) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    Omgeving omgeving;
    // The edits change the tree: they go into a copy of the cached one.
    const QString container = omgeving.map.filePath(QStringLiteral("Bewerk.stwf"));
    if (!QFile::copy(bron, container)) {
        state.SkipWithError("the tree could not be copied");
        return;
    }
    QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
    auto venster = std::make_unique<TFrmPersoon>(omgeving.diensten);
    venster->show();
    if (!BestandOpenen::OpenBestand(*venster, container, false)) {
        state.SkipWithError("the tree could not be opened");
        return;
    }
    auto* paginas = venster->findChild<TFrmPersoonPaginas*>();
    auto* achternaam = paginas ? qobject_cast<QLineEdit*>(paginas->Control(QStringLiteral("_SURN"))) : nullptr;
    if (!achternaam) {
        state.SkipWithError("no person pages");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        paginas->VeldEnter(achternaam);
        achternaam->setText(QStringLiteral("Achternaam%1").arg(++n % 50));
        state.ResumeTiming();
        paginas->VeldExit(achternaam);
    }
    benchmark::DoNotOptimize(venster->windowTitle());
    venster.reset();
}

} // namespace

BENCHMARK(BM_VeldBewerkenTotVerversing)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(40);
