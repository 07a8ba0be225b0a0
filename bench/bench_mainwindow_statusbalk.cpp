// The status bar, the go-to menus and "Alle bladwijzers verwijderen" of the
// main window on a tree of a million persons. The shown person is a new one
// with a father and a mother, 20 partners, 1,000 children and 300 brothers and
// sisters (persons of the tree linked to the new ones), so that the go-to menus
// word and label 1,320 relatives.

#include "HoofdvensterBench.h"
#include "mainwindow/BladwijzerStrook.h"
#include "mainwindow/TFrmPersoon.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"
#include "ui/VclColors.h"

#include <QFile>
#include <QMenu>
#include <QTabBar>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace hoofdvenster_bench;

struct Opstelling
{
    Omgeving omgeving;
    std::unique_ptr<TFrmPersoon> venster;
    std::uint32_t persoon = 0;

    // Opens a copy of the cached tree and adds the large family; an error text
    // when that failed, else none.
    const char* Open(std::uint32_t personen)
    {
        const QString bron = GecachteBoom(personen);
        if (bron.isEmpty()) return "the tree could not be generated";
        const QString container = omgeving.map.filePath(QStringLiteral("Status.stwf"));
        if (!QFile::copy(bron, container)) return "the tree could not be copied";
        QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
        venster = std::make_unique<TFrmPersoon>(omgeving.diensten);
        venster->show();
        if (!BestandOpenen::OpenBestand(*venster, container, false)) return "the tree could not be opened";
        const char* fout = nullptr;
        persoon = GrootGezin(*venster->Boom(), fout);
        if (persoon == 0) return fout;
        venster->GaNaarPersoon(persoon, false);
        if (!venster->Persoon() || venster->Persoon()->Kinderen().size() != 1000)
            return "the family was not read";
        return nullptr;
    }

    ~Opstelling() { venster.reset(); }

    // The new person with its family; 0 and the step that failed in fout.
    static std::uint32_t GrootGezin(Stamboom& boom, const char*& fout)
    {
        // The relatives are persons of the tree, taken before the new ones join the list.
        const objPersonenLijst& lijst = boom.Personenlijst();
        const std::uint32_t stap = lijst.SortedCount() / 1400;
        std::vector<std::uint32_t> verwanten;
        for (std::uint32_t i = 0; i < 1320; ++i)
            verwanten.push_back(lijst.SortedAt(i * stap));
        std::size_t volgende = 0;
        const auto ander = [&] { return verwanten[volgende++]; };
        const auto nieuw = [&boom](std::uint8_t geslacht) {
            PERSOON_REC r(0);
            r.Persoon.Geslacht = geslacht;
            return boom.PersoonToevoegen(r, true);
        };
        const std::uint32_t p = nieuw(1), vader = nieuw(1), moeder = nieuw(0);
        fout = "the new persons could not be added";
        if (p == 0 || vader == 0 || moeder == 0) return 0;
        const std::uint32_t code = 4'000'000;
        const auto link = [&boom](std::uint32_t van, std::uint32_t naar, std::int16_t soort,
                                  std::uint32_t c) {
            RELATIE_IDX e(van);
            e.AnderePersoon = naar;
            e.Type = soort;
            e.RelatieCode = c;
            return boom.RelatieToevoegen(e, false);
        };
        fout = "the parents could not be linked";
        bool ok = link(p, vader, RelatieOuder, code) && link(p, moeder, RelatieOuder, code);
        if (ok) fout = "the brothers and sisters could not be linked";
        for (int i = 0; ok && i < 300; ++i) {
            const std::uint32_t broer = ander();
            ok = link(broer, vader, RelatieOuder, code) && link(broer, moeder, RelatieOuder, code);
        }
        if (ok) fout = "the partners could not be linked";
        for (std::uint32_t i = 0; ok && i < 20; ++i) {
            const std::uint32_t partner = ander();
            HUWELIJK h(static_cast<std::int32_t>(code + 1 + i));
            h.Persoon1 = static_cast<std::int32_t>(p);
            h.Persoon2 = static_cast<std::int32_t>(partner);
            ok = boom.HuwelijkSchrijven(h) && link(p, partner, RelatiePartner, code + 1 + i);
        }
        if (ok) fout = "the children could not be linked";
        for (std::uint32_t i = 0; ok && i < 1000; ++i)
            ok = link(ander(), p, RelatieOuder, code + 1 + i % 20);
        return ok ? p : 0;
    }
};

void BM_Statusbalk(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) {
        state.SkipWithError(fout);
        return;
    }
    for (auto _ : state)
        o.venster->VulStatusbalk();
    if (o.venster->StatusPaneel(2)->text().isEmpty()) state.SkipWithError("no number in the bar");
}

// The eight go-to menus of the shown person, as each display renews them.
void BM_GaNaarMenus(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) {
        state.SkipWithError(fout);
        return;
    }
    TFrmPersoon& w = *o.venster;
    for (auto _ : state)
        w.VulFamilieMenus();
    if (w.FamilieAantal(TFrmPersoon::Familie::Kind) != 1000) state.SkipWithError("not every child counted");
}

// Opening the children's menu after a display: the items of its 1,000 children made.
void BM_GaNaarKinderenOpenen(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) {
        state.SkipWithError(fout);
        return;
    }
    TFrmPersoon& w = *o.venster;
    const auto menu = [&w](const char* naam) {
        return qobject_cast<QMenu*>(w.Control(QString::fromLatin1(naam)));
    };
    for (auto _ : state) {
        state.PauseTiming();
        w.VulFamilieMenus();
        state.ResumeTiming();
        Q_EMIT menu("PupGotoKind2")->aboutToShow();
        Q_EMIT menu("PupGotoGezin2")->aboutToShow();
    }
    if (menu("PupGotoKind2")->actions().size() != 1000) state.SkipWithError("not every child listed");
    if (menu("PupGotoGezin2")->actions().size() < 300) state.SkipWithError("not every sibling listed");
}

void BM_AlleBladwijzersVerwijderen(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) {
        state.SkipWithError(fout);
        return;
    }
    TFrmPersoon& w = *o.venster;
    const objPersonenLijst& lijst = w.Boom()->Personenlijst();
    for (auto _ : state) {
        state.PauseTiming();
        auto& bladwijzers = nsStamboomSettings::Settings().Bladwijzers;
        bladwijzers.clear();
        for (std::uint32_t i = 0; i < 500; ++i)
            bladwijzers.push_back({static_cast<std::int32_t>(lijst.SortedAt(i * 7)),
                                   QStringLiteral("b%1").arg(i), clBlack, i % 10 == 0, false});
        w.BladwijzersOpbouwen();
        if (w.pagTabPersoon->count() != 500) state.SkipWithError("the tabs were not built");
        state.ResumeTiming();
        w.Alletabsverwijderen1Click();
    }
    if (w.pagTabPersoon->count() != 50) state.SkipWithError("the kept tabs were not kept");
}

} // namespace

BENCHMARK(BM_Statusbalk)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_GaNaarMenus)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GaNaarKinderenOpenen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AlleBladwijzersVerwijderen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
