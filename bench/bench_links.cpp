// Adding and removing one link in a link file of 10 thousand, 100 thousand and a
// million entries: in memory mode (the array alone) and in direct mode, where
// each change rewrites the whole file.

#include "store/JoinFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// A link file of the given number of entries (half links, half mirrors) between
// persons and groups, as a large tree holds its group memberships.
std::unique_ptr<JoinFile<GROEP_KOPPELING>> Filled(const QTemporaryDir& dir, std::int64_t entries, bool direct)
{
    auto file = std::make_unique<JoinFile<GROEP_KOPPELING>>(false);
    if (!file->Init(dir.filePath(QStringLiteral("bench_grkp.qdt")), QStringLiteral("Groepkoppelingen")))
        return nullptr;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> group(1, 500);
    std::vector<GROEP_KOPPELING> links;
    for (std::int64_t person = 1; person <= entries / 2; ++person) {
        GROEP_KOPPELING link;
        link.Nummer1 = static_cast<std::uint32_t>(person);
        link.Soort1 = LinkSoortPersoon;
        link.Nummer2 = group(random);
        link.Soort2 = LinkSoortGroep;
        links.push_back(link);
    }
    if (!file->AddAll(links) || !file->Flush() || !file->SetDirect(direct)) return nullptr;
    return file;
}

void AddAndRemoveOneLink(benchmark::State& state, bool direct)
{
    QTemporaryDir dir;
    auto file = Filled(dir, state.range(0), direct);
    if (!file) {
        state.SkipWithError("link file not made");
        return;
    }
    GROEP_KOPPELING link;
    link.Nummer1 = static_cast<std::uint32_t>(state.range(0) / 4);
    link.Soort1 = LinkSoortPersoon;
    link.Nummer2 = 501;
    link.Soort2 = LinkSoortGroep;
    for (auto _ : state) {
        if (!file->Add(link) || !file->Del(link, true)) state.SkipWithError("link not added or removed");
    }
    state.counters["entries"] = static_cast<double>(file->Count());
}

void MemoryMode(benchmark::State& state)
{
    AddAndRemoveOneLink(state, false);
}

void DirectMode(benchmark::State& state)
{
    AddAndRemoveOneLink(state, true);
}

BENCHMARK(MemoryMode)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectMode)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
