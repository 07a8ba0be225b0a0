// Deleting persons and the reference person on the main window with a tree of
// a million persons: the delete of a person with twenty relations until the
// next person is shown, the window's share of a list delete of 10,000 persons
// (forgetting each, one refresh), making and lifting the reference person, and
// the reload after a link, with the person list ordered on the generations key
// and without it.

#include "HoofdvensterBench.h"
#include "TwintigRelaties.h"
#include "mainwindow/TFrmPersoon.h"
#include "personmodel/VerwantenKoppelen.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace hoofdvenster_bench;

struct Opstelling
{
    Omgeving omgeving;
    std::unique_ptr<TFrmPersoon> venster;

    // Opens a copy of the cached tree; with generaties the person list is
    // ordered on the generations key first. An error text when that failed.
    const char* Open(std::uint32_t personen, bool generaties)
    {
        auto& sortering = Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnSort;
        std::fill(std::begin(sortering), std::end(sortering), 0);
        if (generaties) {
            sortering[0] = 18;
            sortering[1] = 2;
            sortering[2] = 3;
        }
        // "Verwijder..." is answered Ja.
        ZetQuestionDialogHook([](const QuestionRequest& r) {
            return QuestionAnswer{r.text.startsWith(QStringLiteral("Bent u zeker")) ? 6 : 7, false};
        });
        const QString bron = GecachteBoom(personen);
        if (bron.isEmpty()) return "the tree could not be generated";
        const QString container = omgeving.map.filePath(QStringLiteral("Verwijderen.stwf"));
        if (!QFile::copy(bron, container)) return "the tree could not be copied";
        QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
        venster = std::make_unique<TFrmPersoon>(omgeving.diensten);
        venster->show();
        if (!BestandOpenen::OpenBestand(*venster, container, false)) return "the tree could not be opened";
        return nullptr;
    }

    ~Opstelling()
    {
        venster.reset();
        nsStamboomSettings::Settings().Reference = 0;
        std::fill(std::begin(Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnSort),
                  std::end(Nsprogrammasettings::ProgramSettings.PersonsList.Columns.ColumnSort), 0);
    }

    Stamboom& Boom() { return *venster->Boom(); }
    std::uint32_t Op(std::uint32_t positie) { return Boom().Personenlijst().SortedAt(positie); }
};

// "Verwijder..." on a person with two parents, two partners and sixteen
// children, until the person after it is shown.
void BM_PersoonVerwijderen(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)), false)) {
        state.SkipWithError(fout);
        return;
    }
    std::uint32_t volgende = 0, code = 9'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint32_t p = PersoonMetTwintigRelaties(
            o.Boom(), [&] { return o.Op(volgende++ * 37 % 900'000); }, code);
        code += 20;
        o.venster->GaNaarPersoon(p, false);
        state.ResumeTiming();
        o.venster->MenuPersoonVerwijderClick();
        state.PauseTiming();
        const bool weg = !o.Boom().ZoekPersoonRec(p) && o.venster->Persoon();
        state.ResumeTiming();
        if (!weg) {
            state.SkipWithError("not deleted");
            break;
        }
    }
}

// The window's share of one list delete of 10,000 persons: each forgotten (a
// history of 25 and 50 bookmarks to search), then the one refresh.
void BM_TienduizendVergeten(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)), false)) {
        state.SkipWithError(fout);
        return;
    }
    TFrmPersoon& w = *o.venster;
    w.GaNaarPersoon(o.Op(500'000), false);
    for (std::uint32_t i = 0; i < 50; ++i)
        nsStamboomSettings::Settings().Bladwijzers.push_back(
            {std::int32_t(o.Op(600'000 + i)), QString(), 0, false, true});
    w.BladwijzersOpbouwen();
    for (auto _ : state) {
        state.PauseTiming();
        while (!w.Terug().empty())
            w.Terug().pop();
        for (std::uint32_t i = 0; i < 25; ++i)
            w.Terug().push(o.Op(700'000 + i));
        const int voor = w.Verversingen();
        state.ResumeTiming();
        for (std::uint32_t i = 0; i < 10'000; ++i)
            w.PersoonVergeten(o.Op(i * 50));
        QApplication::processEvents();
        if (w.Verversingen() == voor) {
            state.SkipWithError("no refresh");
            break;
        }
    }
}

// "Maak referentiepersoon" and "Referentie opheffen" (each with its display),
// with the list ordered on the generations key.
void BM_ReferentieMakenEnOpheffen(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)), true)) {
        state.SkipWithError(fout);
        return;
    }
    TFrmPersoon& w = *o.venster;
    // A person with parents and children, so that both ways are numbered.
    w.GaNaarPersoon(o.Op(400'000), false);
    for (auto _ : state) {
        w.MenuPersoonMaakReferentiepersoonClick();
        w.MenuStamboomReferentieOpheffenClick();
    }
}

// The reload after a link (the link and the tree's re-sort for it not timed):
// renumbering from the reference person and the rebuild of the shown person.
void BM_HerlaadNaKoppeling(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)), state.range(1) != 0)) {
        state.SkipWithError(fout);
        return;
    }
    TFrmPersoon& w = *o.venster;
    const std::uint32_t ref = o.Op(400'000);
    nsStamboomSettings::Settings().Reference = std::int32_t(ref);
    w.GaNaarPersoon(ref, false);
    KoppelGesprek gesprek;
    gesprek.Vraag = [](const QString&) { return false; };
    std::uint32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Another child linked each time.
        VerwantenKoppelen(o.Boom(), gesprek).KoppelOuderKind(ref, 0, -1, o.Op(10 + i++), 0);
        state.ResumeTiming();
        w.HerlaadHuidigePersoon();
    }
}

} // namespace

BENCHMARK(BM_PersoonVerwijderen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TienduizendVergeten)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReferentieMakenEnOpheffen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HerlaadNaKoppeling)
    ->Args({1'000'000, 1})
    ->Args({1'000'000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
