// The partial copy of a generated tree of a million persons into a new tree
// file, with the privacy filter on: once letting every person through, once
// with the persons born less than a hundred years ago blanked. The copy is
// gathered under the filter, written in memory mode in blocks and flushed once.

#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomKopie.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

GegenereerdeBoom* Boom(std::uint32_t personen)
{
    static std::map<std::uint32_t, std::unique_ptr<GegenereerdeBoom>> bomen;
    auto& b = bomen[personen];
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Groot.stwf")), personen);
    }
    return b->boom && b->boom->Personenlijst().Count() >= personen ? b.get() : nullptr;
}

void BM_KopieerStamboom(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) return state.SkipWithError("the tree could not be generated");
    auto& privacy = nsStirwenSettings::PreferencesPrivacy;
    privacy.Active = true;
    privacy.YearsAfterDeath = 0;
    privacy.YearsAfterRelation = 0;
    privacy.YearsAfterBirth = state.range(1) ? 100 : 0;
    privacy.PublishNothing = false;
    privacy.PublishName = true;
    const QString doel = b->map.filePath(QStringLiteral("Kopie.stwf"));
    for (auto _ : state) {
        if (!StamboomKopie::Kopieer(*b->boom, doel, QString(), nullptr))
            return state.SkipWithError("the copy failed");
        state.PauseTiming();
        QFile::remove(doel);
        state.ResumeTiming();
    }
    state.counters["personen"] = b->boom->Personenlijst().Count();
    state.counters["relatie_entries"] = b->boom->RelatieIdx.Count();
}

} // namespace

BENCHMARK(BM_KopieerStamboom)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->ArgNames({"personen", "afgeschermd"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
