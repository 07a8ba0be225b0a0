// Index files in bulk: a million entries put into an index in direct mode,
// through AddAll (append, sort, one rewrite) and through Reserve, Append and
// SortAndWrite, and a few thousand single Add calls, each of which rewrites and
// syncs the whole file.

#include "platform/FileAttributes.h"
#include "store/IndexFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

#pragma pack(push, 1)
struct Entry
{
    std::uint32_t key = 0;
    std::uint32_t payload = 0;
};
#pragma pack(pop)

struct Owner
{
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto a = static_cast<const Entry*>(key)->key;
        const auto b = static_cast<const Entry*>(entry)->key;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<Entry*>(entries)[i], &static_cast<Entry*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<Entry*>(entries)[i], static_cast<Entry*>(entries)[j]);
    }
};

std::vector<Entry> Entries(std::uint32_t count)
{
    std::mt19937 rng(5);
    std::vector<Entry> entries(count);
    for (std::uint32_t i = 0; i < count; ++i)
        entries[i] = {static_cast<std::uint32_t>(rng()), i};
    return entries;
}

struct Fixture
{
    Owner owner;
    QTemporaryDir dir;
    int round = 0;

    std::unique_ptr<IndexFile<Entry>> Fresh(bool direct)
    {
        const QString path = dir.filePath(QStringLiteral("t%1_kp.qdt").arg(round++));
        IndexFile<Entry>::Create(path);
        auto index = std::make_unique<IndexFile<Entry>>(BindKeyCompare<&Owner::CompareKey>(&owner),
                                                        BindEntryCompare<&Owner::CompareEntries>(&owner),
                                                        BindEntrySwap<&Owner::Swap>(&owner), direct);
        if (!index->Init(path, "Relatie index") || !index->Read()) return nullptr;
        return index;
    }
};

void BM_IndexAddAll(benchmark::State& state)
{
    const auto entries = Entries(static_cast<std::uint32_t>(state.range(0)));
    Fixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        auto index = fixture.Fresh(true);
        state.ResumeTiming();
        if (!index || !index->AddAll(entries)) state.SkipWithError("AddAll failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexAddAll)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Room reserved from the count, entries appended, one sort and one write.
void BM_IndexBulk(benchmark::State& state)
{
    const auto entries = Entries(static_cast<std::uint32_t>(state.range(0)));
    Fixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        auto index = fixture.Fresh(true);
        state.ResumeTiming();
        bool ok = index && index->Reserve(static_cast<std::uint32_t>(entries.size()));
        for (const Entry& e : entries)
            ok = ok && index->Append(e);
        if (!ok || !index->SortAndWrite()) state.SkipWithError("bulk fill failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexBulk)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IndexAddEach(benchmark::State& state)
{
    const auto entries = Entries(static_cast<std::uint32_t>(state.range(0)));
    Fixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        auto index = fixture.Fresh(true);
        state.ResumeTiming();
        for (const Entry& e : entries)
            if (index->AddOwn(e) < 0) state.SkipWithError("Add failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexAddEach)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
