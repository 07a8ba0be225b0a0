// Packing a 500 MB tree into its container and unpacking it again. The tree is
// generated into a temporary folder outside the repository on first use; each
// benchmark runs once and reports its throughput.

#include "base/FileOperations.h"
#include "platform/FileAttributes.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomEigenschappen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Measures packing, unpacking and record rewriting on one shared tree of random member files.
// Tree() builds the files on its first call and hands the same object to the three benchmarks,
// which also share the container path inside its temporary folder. Packing writes that container;
// the other two reuse it, or pack it themselves before their timed loop when it does not exist
// yet. Throughput is computed from the summed size of the member files.
constexpr qint64 kTreeBytes = qint64(500) * 1000 * 1000;

struct GeneratedTree
{
    QTemporaryDir dir;
    QString werkmap;
    QString container;
    qint64 bytes = 0;
};

// The members share the 500 MB unevenly, as the person, relation and text files of
// a large tree do; the settings file stays small.
GeneratedTree& Tree()
{
    // The static is filled once and lives until the program exits, when destroying it lets
    // QTemporaryDir delete the folder with everything in it.
    static std::unique_ptr<GeneratedTree> tree = [] {
        auto t = std::make_unique<GeneratedTree>();
        t->werkmap = t->dir.filePath(QStringLiteral("_0x5C3E1350_Groot"));
        t->container = t->dir.filePath(QStringLiteral("Groot.stwf"));
        QDir().mkpath(t->werkmap);
        const QStringList& suffixes = TreeFileSuffixes();
        // The weights are summed first, with the same formula as the sizes below, so that the
        // shares add up to kTreeBytes apart from rounding down.
        qint64 weights = 0;
        for (int i = 1; i < suffixes.size(); ++i)
            weights += 1 + (i % 7) * (i % 5);
        std::mt19937_64 rng(7);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < suffixes.size(); ++i) {
            // File 4 weighs 1 + 4 * 4 = 17 and file 5 weighs 1 + 5 * 0 = 1, so file 4 becomes
            // about 17 times as large. The 1 keeps a multiple of 5 or 7 from getting an empty
            // file.
            const qint64 size = i == 0 ? 2048 : kTreeBytes * (1 + (i % 7) * (i % 5)) / weights;
            QFile file(t->werkmap + QStringLiteral("/Groot") + suffixes[i]);
            file.open(QIODevice::WriteOnly);
            for (qint64 left = size; left > 0;) {
                // The block is refilled for every write, so no megabyte repeats an earlier one;
                // the fixed seed gives the same bytes in each run.
                auto* words = reinterpret_cast<std::uint64_t*>(block.data());
                for (qsizetype w = 0; w < block.size() / 8; ++w)
                    words[w] = rng();
                const qint64 n = std::min<qint64>(left, block.size());
                file.write(block.constData(), n);
                left -= n;
            }
            t->bytes += size;
        }
        return t;
    }();
    return *tree;
}

void BM_PackTree(benchmark::State& state)
{
    GeneratedTree& tree = Tree();
    StamboomEigenschappen record{};
    record.InitNieuw(1, 0);
    for (auto _ : state) {
        // This call lies inside the timed loop, so its cost counts as packing time.
        SetAttributesRecursive(tree.werkmap, FILE_ATTRIBUTE_NORMAL);
        if (!StamboomContainer::Pack(record, 0, tree.werkmap, QStringLiteral("Groot"), tree.container))
            state.SkipWithError("pack failed");
    }
    state.SetBytesProcessed(state.iterations() * tree.bytes);
    // kIsRate divides the total by the elapsed time, giving megabytes of 1,000,000 bytes per
    // second.
    state.counters["MB/s"] = benchmark::Counter(double(tree.bytes) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_UnpackTree(benchmark::State& state)
{
    GeneratedTree& tree = Tree();
    // Lets this benchmark run alone under a filter; the packing here is not timed.
    if (!QFile::exists(tree.container)) {
        StamboomEigenschappen record{};
        record.InitNieuw(1, 0);
        if (!StamboomContainer::Pack(record, 0, tree.werkmap, QStringLiteral("Groot"), tree.container)) {
            state.SkipWithError("pack failed");
            return;
        }
    }
    const QString target = tree.dir.filePath(QStringLiteral("_0x5C3E1350_Kopie"));
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the target stays outside the timing, and each pass unpacks into a new folder.
        SetAttributesRecursive(target, FILE_ATTRIBUTE_NORMAL);
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        state.ResumeTiming();
        StamboomEigenschappen record{};
        if (!StamboomContainer::UnPack(record, tree.container, QStringLiteral("Kopie"), target))
            state.SkipWithError("unpack failed");
    }
    state.SetBytesProcessed(state.iterations() * tree.bytes);
    state.counters["MB/s"] = benchmark::Counter(double(tree.bytes) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// Closing a tree rewrites the record at the head of the container; the container
// is written anew for it, so that a crash cannot tear the record.
void BM_RewriteRecord(benchmark::State& state)
{
    GeneratedTree& tree = Tree();
    StamboomEigenschappen record{};
    record.InitNieuw(1, 0);
    if (!QFile::exists(tree.container) &&
        !StamboomContainer::Pack(record, 0, tree.werkmap, QStringLiteral("Groot"), tree.container)) {
        state.SkipWithError("pack failed");
        return;
    }
    for (auto _ : state) {
        if (!SchrijfStamboomRecord(tree.container, record)) state.SkipWithError("rewrite failed");
    }
    // The rate counts the member files' bytes, not the size of the container file.
    state.counters["MB/s"] = benchmark::Counter(double(tree.bytes) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

} // namespace

// Registered first, so a full run in this order leaves a container for the next two. UseRealTime
// bases the rates on wall time, which includes waiting for the disk.
BENCHMARK(BM_PackTree)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackTree)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteRecord)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
