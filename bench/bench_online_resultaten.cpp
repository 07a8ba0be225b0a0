// Merging one match reply into a generated tree of a million persons in direct
// mode: 999,000 persons with a match record and five value-adds each (about 1M
// match records and 5M value-adds). Measured: a reply with 20 value-adds that
// brings news (the value-adds replaced, the match record rewritten, the marks
// written), with what it wrote to the two indexes (journal bytes, whole
// rewrites); and the same reply again, which brings nothing new.

#include "MatchBoom.h"
#include "base/nsStirwen.h"
#include "online/MatchResultaten.h"
#include "online/MatchingRequestJson.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomOpslag.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;
constexpr std::uint32_t kMetMatch = 999'000;
constexpr std::int32_t kValueAddsPerPersoon = 5;
const QByteArray kId = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

Stamboom* Boom()
{
    static std::unique_ptr<GegenereerdeBoom> b;
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Resultaten.stwf")), kPersonen);
        if (b->boom &&
            !(b->boom->IsDirect() && MatchesEnValueAddsVullen(*b->boom, kMetMatch, kValueAddsPerPersoon)))
            b->boom.reset();
        Nsprogrammasettings::ProgramSettings.OnlineService.Address = QStringLiteral("https://www.example.org");
    }
    return b->boom.get();
}

MyHeritageMatchComplete Antwoord(Stamboom& boom, std::int32_t persoon, std::int32_t aantal)
{
    MyHeritageMatchComplete r;
    r.match.ZetRequestId(kId.toStdString());
    r.match.kind = 1;
    r.match.matchCount = aantal;
    r.match.allScore = 40;
    r.link = "https://www.example.org/matches/" + kId;
    r.individualId = IndividualId(boom, std::uint32_t(persoon));
    for (std::int32_t k = 0; k < 20; ++k)
        r.valueAdds.push_back(ValueAdd(persoon, 1 + k % 2, 1 + k % 17));
    return r;
}

std::int32_t Persoon(std::uint32_t i)
{
    return std::int32_t(kMetMatch / 2 + (i * 7919u) % (kMetMatch / 4));
}

void BM_ProcessMatchResults20(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    IndexSchrijven matchIdx(boom->BestandsNaam(stwf::MatchIdx));
    IndexSchrijven valueAddIdx(boom->BestandsNaam(stwf::MatchValueIdx));
    double journal = 0, herschreven = 0;
    std::uint32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int32_t p = Persoon(i);
        // A count no earlier reply gave: always news.
        const std::optional<MyHeritageMatchComplete> r = Antwoord(*boom, p, 100 + std::int32_t(i++));
        matchIdx = IndexSchrijven(boom->BestandsNaam(stwf::MatchIdx));
        valueAddIdx = IndexSchrijven(boom->BestandsNaam(stwf::MatchValueIdx));
        state.ResumeTiming();
        if (MatchResultaten::ProcessMatchResults(*boom, r, p, 3, kId) != MatchResultaten::Uitkomst::Opgeslagen)
            return state.SkipWithError("the reply was not stored");
        state.PauseTiming();
        matchIdx.Tel(journal, herschreven);
        valueAddIdx.Tel(journal, herschreven);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["match_records"] = boom->MatchIdx.Count();
    state.counters["value_adds"] = boom->ValueAddIdx.Count();
    state.counters["journal_bytes_per_op"] = n > 0 ? journal / n : 0;
    state.counters["whole_rewrites"] = herschreven;
}
BENCHMARK(BM_ProcessMatchResults20)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ProcessMatchResultsNothingNew(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    const std::int32_t p = Persoon(123'456);
    // The library calls this more than once: each call begins with news.
    static std::int32_t aantal = 10'000;
    const std::optional<MyHeritageMatchComplete> r = Antwoord(*boom, p, aantal++);
    const MatchResultaten::Uitkomst eerste = MatchResultaten::ProcessMatchResults(*boom, r, p, 3, kId);
    if (eerste != MatchResultaten::Uitkomst::Opgeslagen)
        return state.SkipWithError(("the first reply was not stored: " + std::to_string(int(eerste))).c_str());
    for (auto _ : state)
        if (MatchResultaten::ProcessMatchResults(*boom, r, p, 3, kId) != MatchResultaten::Uitkomst::NietsNieuw)
            return state.SkipWithError("the same reply was stored again");
}
BENCHMARK(BM_ProcessMatchResultsNothingNew)->Unit(benchmark::kMicrosecond);

} // namespace
