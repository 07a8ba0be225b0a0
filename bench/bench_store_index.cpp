// Index files in bulk: a million entries put into an index in direct mode,
// through AddAll (append, sort, one rewrite) and through Reserve, Append and
// SortAndWrite, and a few thousand single Add calls, each of which appends one
// record to the journal and syncs it.
//
// One change in a large index: one Add and one Delete in direct mode on an index
// of a million 16-byte entries and of four million 32-byte entries (the
// relation index of a million persons), through the journal (folded every
// kJournalFoldRecords records, which the mean includes) and, for comparison,
// with the journal turned off so that every change rewrites the whole file.
// One pair change: two entries in (or out) as one change of several entries,
// one group of journal records, on the four-million-entry index.
//
// A bulk change: a million entries in (or out) as one change, with one key for
// all or random keys, on an index of a million 16-byte entries.
//
// Reading the four-million-entry index: a lookup by key (Lookup, the first
// entry of a random key that is there) and a scan of every entry in index
// order through operator[], after a few thousand single changes have moved
// entries about in memory, as edits leave it; each also with every entry in
// one block, as one array held the index before it was held in blocks.
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - a fold at 256 records rewrote the relation index of a million persons (148
//   MB) every few person deletes.
// - an in-order scan of 4M entries through `operator[]` locking per entry:
//   about 70 ms in a process with threads against 35 ms without.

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

#pragma pack(push, 1)
template <std::size_t N> struct Wide
{
    std::uint32_t key = 0;
    std::uint32_t payload = 0;
    char rest[N - 8] = {};
};
#pragma pack(pop)

template <std::size_t N> struct WideOwner
{
    using E = Wide<N>;
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto a = static_cast<const E*>(key)->key;
        const auto b = static_cast<const E*>(entry)->key;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<E*>(entries)[i], &static_cast<E*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<E*>(entries)[i], static_cast<E*>(entries)[j]);
    }
};

// An index of state.range(0) random entries in direct mode; state.range(1): 1
// changes go through the journal, 0 every change rewrites the file whole.
template <std::size_t N> struct FilledIndex
{
    using E = Wide<N>;
    explicit FilledIndex(benchmark::State& state)
    {
        IndexFile<E>::Create(path);
        index.ZetRepairsCompanions(true);
        if (!index.Init(path, "Relatie index") || !index.Read()) {
            state.SkipWithError("index not opened");
            return;
        }
        const auto count = static_cast<std::uint32_t>(state.range(0));
        std::vector<E> entries(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            entries[i].key = static_cast<std::uint32_t>(rng()) & 0x7FFFFFFFu;
            entries[i].payload = i;
        }
        if (!index.AddAll(entries)) {
            state.SkipWithError("AddAll failed");
            return;
        }
        typename IndexFile<E>::TestFaults faults;
        faults.failJournal = state.range(1) == 0;
        index.ZetTestFaults({}, faults);
        ok = true;
    }
    WideOwner<N> owner;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("t_kp.qdt"));
    IndexFile<E> index{BindKeyCompare<&WideOwner<N>::CompareKey>(&owner),
                       BindEntryCompare<&WideOwner<N>::CompareEntries>(&owner),
                       BindEntrySwap<&WideOwner<N>::Swap>(&owner), true};
    std::mt19937 rng{7};
    bool ok = false;
};

// state.range(0): entries; state.range(1): 1 through the journal, 0 whole rewrites.
template <std::size_t N> void BM_IndexOneChange(benchmark::State& state)
{
    using E = Wide<N>;
    FilledIndex<N> filled(state);
    if (!filled.ok) return;
    IndexFile<E>& index = filled.index;
    std::mt19937& rng = filled.rng;
    std::uint32_t round = 0;
    for (auto _ : state) {
        E link;
        // Anywhere in the index: it goes in front of any equal entries, so the
        // delete by key takes it out again.
        link.key = static_cast<std::uint32_t>(rng()) & 0x7FFFFFFFu;
        link.payload = 0xFFFF0000u | round++;
        if (index.AddOwn(link) < 0 || !index.DeleteKey(link, true)) state.SkipWithError("change failed");
    }
    if (!index.FoldJournal()) state.SkipWithError("fold failed");
}
// One pair change (the two halves of a relation, at two random places) as one
// change of several entries: iterations alternately put a pair in and take it
// out again, so the mean is the cost of one relation add or remove.
// state.range(0): entries; state.range(1): 1 through the journal, 0 whole rewrites.
template <std::size_t N> void BM_IndexPairChange(benchmark::State& state)
{
    using E = Wide<N>;
    FilledIndex<N> filled(state);
    if (!filled.ok) return;
    WideOwner<N>& owner = filled.owner;
    IndexFile<E>& index = filled.index;
    std::mt19937& rng = filled.rng;
    const IndexKeyCompare compare = BindKeyCompare<&WideOwner<N>::CompareKey>(&owner);
    std::vector<E> pair(2);
    std::uint32_t round = 0;
    for (auto _ : state) {
        bool ok = true;
        if (round % 2 == 0) {
            for (E& half : pair) {
                half.key = static_cast<std::uint32_t>(rng()) & 0x7FFFFFFFu;
                half.payload = 0xFFFF0000u | round;
            }
            ok = index.Change({}, pair, compare);
        } else {
            // Each goes in front of its equal entries, so by key it is found first.
            ok = index.Change(pair, {}, compare);
        }
        ++round;
        if (!ok) state.SkipWithError("change failed");
    }
    if (!index.FoldJournal()) state.SkipWithError("fold failed");
}
// The index after state.range(1) single changes (in and out again), so that
// memory is as a day of edits leaves it, not as it was read.
template <std::size_t N> struct EditedIndex : FilledIndex<N>
{
    using E = Wide<N>;
    explicit EditedIndex(benchmark::State& state) : FilledIndex<N>(state)
    {
        if (!this->ok) return;
        for (std::int64_t i = 0; i < state.range(1); ++i) {
            E link;
            link.key = static_cast<std::uint32_t>(this->rng()) & 0x7FFFFFFFu;
            link.payload = 0xFFFF0000u;
            if (this->index.AddOwn(link) < 0 || !this->index.DeleteKey(link, true)) {
                state.SkipWithError("change failed");
                this->ok = false;
                return;
            }
        }
        // state.range(2) 1: the entries in one block, as one array held them
        // before the index was held in blocks (for comparison).
        if (state.range(2) == 1) {
            typename IndexFile<E>::TestFaults faults;
            faults.failJournal = state.range(1) == 0;
            faults.blockEntries = this->index.Count();
            this->index.ZetTestFaults({}, faults);
        }
        // state.range(2) 2: the index read again from its file after the
        // changes, as an opening reads it (its blocks in a map of the file).
        if (state.range(2) == 2 && (!this->index.FoldJournal() || !this->index.Read())) {
            state.SkipWithError("index not read again");
            this->ok = false;
            return;
        }
        // Keys that are there, in random order.
        const std::uint32_t count = this->index.Count();
        for (int i = 0; i < 1000; ++i)
            keys.push_back(this->index[static_cast<std::uint32_t>(this->rng() % count)]);
    }
    std::vector<E> keys;
};

// 1,000 lookups by key per iteration. state.range(1): single changes made
// before; state.range(2): 1 the entries in one block, 2 read again from the
// file (see EditedIndex).
template <std::size_t N> void BM_IndexLookup(benchmark::State& state)
{
    using E = Wide<N>;
    EditedIndex<N> edited(state);
    if (!edited.ok) return;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        for (const E& key : edited.keys) {
            const E found = edited.index.Lookup(key);
            sum += found.payload;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(edited.keys.size()));
}
BENCHMARK_TEMPLATE(BM_IndexLookup, 32)
    ->Args({4000000, 500, 0})
    ->Args({4000000, 500, 1})
    ->Args({4000000, 500, 2})
    ->Unit(benchmark::kMicrosecond);

// Every entry in index order through operator[]. state.range(1): single
// changes made before; state.range(2): 1 the entries in one block, 2 read
// again from the file.
template <std::size_t N> void BM_IndexScan(benchmark::State& state)
{
    using E = Wide<N>;
    EditedIndex<N> edited(state);
    if (!edited.ok) return;
    IndexFile<E>& index = edited.index;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        const std::uint32_t count = index.Count();
        for (std::uint32_t i = 0; i < count; ++i)
            sum += index[i].payload;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(index.Count()));
}
BENCHMARK_TEMPLATE(BM_IndexScan, 32)
    ->Args({4000000, 500, 0})
    ->Args({4000000, 500, 1})
    ->Args({4000000, 500, 2})
    ->Unit(benchmark::kMillisecond);

// Every entry in index order run by run, as the bulk paths read an index:
// through Mark, which reads the entries where they stand block by block (and
// makes its flags). Arguments as BM_IndexScan.
template <std::size_t N> void BM_IndexRunScan(benchmark::State& state)
{
    using E = Wide<N>;
    EditedIndex<N> edited(state);
    if (!edited.ok) return;
    IndexFile<E>& index = edited.index;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        const std::vector<bool> flags = index.Mark([&](const E& entry) {
            sum += entry.payload;
            return false;
        });
        benchmark::DoNotOptimize(flags.size());
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(index.Count()));
}
BENCHMARK_TEMPLATE(BM_IndexRunScan, 32)
    ->Args({4000000, 500, 0})
    ->Args({4000000, 500, 1})
    ->Args({4000000, 500, 2})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_TEMPLATE(BM_IndexPairChange, 32)
    ->Args({4000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(512);
BENCHMARK_TEMPLATE(BM_IndexPairChange, 32)
    ->Args({4000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// A bulk change: state.range(2) entries put into (or, with state.range(3) 1,
// taken out of) an index of state.range(0) entries as one change of several
// entries, as a whole page of online matches is stored; state.range(1): the
// keys, 0 one key for all (the hardest case for equal keys), 1 random keys.
// The other half of each round (out again, or in first) is not timed.
template <std::size_t N> void BM_IndexBulkChange(benchmark::State& state)
{
    using E = Wide<N>;
    FilledIndex<N> filled(state);
    if (!filled.ok) return;
    WideOwner<N>& owner = filled.owner;
    IndexFile<E>& index = filled.index;
    std::mt19937& rng = filled.rng;
    const IndexKeyCompare compare = BindKeyCompare<&WideOwner<N>::CompareKey>(&owner);
    const auto count = static_cast<std::size_t>(state.range(2));
    const bool oneKey = state.range(1) == 0;
    const bool removing = state.range(3) == 1;
    std::vector<E> bulk(count);
    for (std::size_t i = 0; i < count; ++i) {
        bulk[i].key = oneKey ? 0x40000000u : static_cast<std::uint32_t>(rng()) & 0x7FFFFFFFu;
        bulk[i].payload = 0xF0000000u | static_cast<std::uint32_t>(i);
    }
    for (auto _ : state) {
        bool ok = true;
        if (removing) {
            state.PauseTiming();
            ok = index.Change({}, bulk, compare);
            state.ResumeTiming();
            ok = ok && index.Change(bulk, {}, compare);
        } else {
            ok = index.Change({}, bulk, compare);
            state.PauseTiming();
            ok = ok && index.Change(bulk, {}, compare);
            state.ResumeTiming();
        }
        if (!ok) state.SkipWithError("bulk change failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(2));
}

BENCHMARK_TEMPLATE(BM_IndexBulkChange, 16)
    ->ArgNames({"entries", "randomKeys", "bulk", "remove"})
    ->Args({1000000, 0, 1000000, 0})
    ->Args({1000000, 1, 1000000, 0})
    ->Args({1000000, 0, 1000000, 1})
    ->Args({1000000, 1, 1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK_TEMPLATE(BM_IndexOneChange, 16)
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(512);
BENCHMARK_TEMPLATE(BM_IndexOneChange, 32)
    ->Args({4000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(512);
BENCHMARK_TEMPLATE(BM_IndexOneChange, 32)
    ->Args({4000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
