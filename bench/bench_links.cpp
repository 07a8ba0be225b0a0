// Adding and removing one link in a link file of 10 thousand, 100 thousand and a
// million entries: in memory mode (the array alone) and in direct mode, where
// each change rewrites the whole file. Deleting every link of one person (a
// person delete's step) in the fact link file of a tree of a million persons
// with three facts each, as read when the tree opens: with every link's mirror
// there, and with one link alone (a damaged file), which takes a pass over the
// whole index.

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

// The fact link file of persons 1..n with facts 3(p-1)+1..3p, with one fact
// link alone when asked, written and read again by a second file object.
std::unique_ptr<JoinFile<FEIT_KOPPELING>> FactLinks(const QTemporaryDir& dir, std::uint32_t persons, bool alone)
{
    const QString path = dir.filePath(QStringLiteral("bench_sfkp.qdt"));
    {
        JoinFile<FEIT_KOPPELING> file(false);
        if (!file.Init(path, QStringLiteral("Feitenkoppelingen"))) return nullptr;
        std::vector<FEIT_KOPPELING> links;
        links.reserve(std::size_t{persons} * 3);
        for (std::uint32_t p = 1; p <= persons; ++p)
            for (std::uint32_t k = 1; k <= 3; ++k)
                links.push_back(FEIT_KOPPELING{p, LinkSoortPersoon, 3 * (p - 1) + k, LinkSoortFeit});
        if (!file.AddAll(links)) return nullptr;
        if (alone && !file.Delete(0, 1, false)) return nullptr; // the first person's first fact link
        if (!file.Write() || !file.Flush()) return nullptr;
    }
    auto file = std::make_unique<JoinFile<FEIT_KOPPELING>>(false);
    if (!file->Init(path, QStringLiteral("Feitenkoppelingen"))) return nullptr;
    return file;
}

void DeleteEveryLinkOfAPerson(benchmark::State& state, bool alone)
{
    QTemporaryDir dir;
    const auto persons = static_cast<std::uint32_t>(state.range(0));
    auto file = FactLinks(dir, persons, alone);
    if (!file) return state.SkipWithError("link file not made");
    std::uint32_t i = 0;
    for (auto _ : state) {
        // A person not deleted before, away from the ends.
        const std::uint32_t p = 2 + (i++ * 7919u) % (persons - 2);
        if (!file->DelKey(p, LinkSoortPersoon) || file->AantalMetSleutel(p, LinkSoortPersoon) != 0)
            return state.SkipWithError("links not deleted");
    }
    state.counters["entries"] = static_cast<double>(file->Count());
}

void DelKeyEveryMirrorThere(benchmark::State& state)
{
    DeleteEveryLinkOfAPerson(state, false);
}
void DelKeyOneLinkAlone(benchmark::State& state)
{
    DeleteEveryLinkOfAPerson(state, true);
}

BENCHMARK(MemoryMode)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectMode)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(DelKeyEveryMirrorThere)->Arg(1000000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(DelKeyOneLinkAlone)->Arg(1000000)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
