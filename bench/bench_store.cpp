// The person file of a large tree: one million slots read from start to end in
// direct and in memory mode, one by one and through ReadAll, and one million
// records appended, one by one and through AppendAll.

#include "store/DataFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times DataFile<PERSOON> reading and appending, with items per second as the figure next to the
// time. The reading benchmarks share one file that BigFile builds at its first use, while the
// appending ones write a new file in the same temporary folder each round and remove it
// afterwards. Scan, ReadAll, Append and AppendAll hold the work and take the mode as a flag; the
// BM_ functions only fix that flag. kPersons sets the file's size, the loops and the checks, so
// they change together.
constexpr std::uint32_t kPersons = 1'000'000;

// Fills the whole record with the low byte of n and then sets Nummer, so the contents can be made
// again from n alone: n = 258 gives bytes of 0x02 and Nummer 258.
PERSOON Person(std::uint32_t n)
{
    PERSOON p;
    std::memset(static_cast<void*>(&p), static_cast<int>(n & 0xFF), sizeof p);
    p.Nummer = n;
    return p;
}

// One temporary tree folder for the whole run, holding a full person file.
class BigFile
{
public:
    // The static local is built at the first call. The reading benchmarks call this before their
    // loop, so writing the file is not in their time.
    static BigFile& Instance()
    {
        static BigFile file;
        return file;
    }
    const QString& Path() const { return m_path; }
    QString Fresh(const QString& name) const { return m_dir.filePath(name); }

private:
    BigFile() : m_path(m_dir.filePath("boom_sp.qdt"))
    {
        // The layout is 20 bytes in front, then the slots, with each record starting 4 bytes into
        // its slot. Those 20 bytes and the first 4 of each slot stay zero.
        QByteArray bytes(20 + qsizetype(kPersons) * DataFile<PERSOON>::SlotSize, '\0');
        char* slot = bytes.data() + 20;
        for (std::uint32_t n = 0; n < kPersons; ++n, slot += DataFile<PERSOON>::SlotSize) {
            const PERSOON p = Person(n);
            std::memcpy(slot + 4, &p, sizeof p);
        }
        QFile out(m_path);
        // A constructor has no benchmark state to report to, so a file that is not fully written
        // ends the process.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
    }

    // Must stay declared before m_path, which is initialised from it.
    QTemporaryDir m_dir;
    QString m_path;
};

void Scan(benchmark::State& state, bool direct)
{
    const QString path = BigFile::Instance().Path();
    for (auto _ : state) {
        // Made anew inside the timed loop, so binding the file and destroying the object count in
        // each iteration.
        DataFile<PERSOON> file(direct);
        if (!file.Init(path, "Persoon")) {
            state.SkipWithError("file not bound");
            break;
        }
        const std::uint32_t count = file.Count();
        // 64 bits are needed: the numbers 0 to 999,999 add up to 499,999,500,000.
        std::uint64_t sum = 0;
        PERSOON p;
        for (std::uint32_t n = 0; n < count; ++n)
            if (file.LeesRecordUitDataBestand(p, n) == objDataFile::LeesOk) sum += p.Nummer;
        benchmark::DoNotOptimize(sum);
        if (count != kPersons) state.SkipWithError("short file");
    }
    state.SetItemsProcessed(state.iterations() * kPersons);
}

// The whole file through ReadAll: blocks under one lock.
void ReadAll(benchmark::State& state, bool direct)
{
    const QString path = BigFile::Instance().Path();
    for (auto _ : state) {
        DataFile<PERSOON> file(direct);
        if (!file.Init(path, "Persoon")) {
            state.SkipWithError("file not bound");
            break;
        }
        std::uint64_t sum = 0;
        std::uint32_t seen = 0;
        const int code = file.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) {
            // Counts slots whether in use or not, so the check below is on slots visited and not
            // on records found.
            ++seen;
            if (inUse) sum += p.Nummer;
        });
        benchmark::DoNotOptimize(sum);
        if (code != objDataFile::LeesOk || seen != kPersons) state.SkipWithError("short read");
    }
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void BM_ReadAllDirect(benchmark::State& state)
{
    ReadAll(state, true);
}
void BM_ReadAllMemory(benchmark::State& state)
{
    ReadAll(state, false);
}

void BM_ScanDirect(benchmark::State& state)
{
    Scan(state, true);
}
void BM_ScanMemory(benchmark::State& state)
{
    Scan(state, false);
}

void Append(benchmark::State& state, bool direct)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = BigFile::Instance().Fresh(QStringLiteral("append%1_sp.qdt").arg(round++));
        auto file = std::make_unique<DataFile<PERSOON>>(direct);
        if (!file->Create(path) || !file->Init(path, "Persoon")) {
            state.SkipWithError("file not bound");
            // Pairs with the PauseTiming above before the loop is left.
            state.ResumeTiming();
            break;
        }
        state.ResumeTiming();
        // Person(n) is made within the timed part here, whereas AppendAll prepares its records
        // beforehand.
        for (std::uint32_t n = 0; n < kPersons; ++n)
            file->Append(Person(n), true);
        // Flush is timed along with the appends.
        if (!file->Flush()) state.SkipWithError("flush failed");
        state.PauseTiming();
        if (file->Count() != kPersons) state.SkipWithError("append lost records");
        // The object goes before its file is removed, and both happen while the clock stands
        // still.
        file.reset();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void AppendAll(benchmark::State& state, bool direct)
{
    // Built once, outside the loop, and reused by each round.
    std::vector<PERSOON> records;
    records.reserve(kPersons);
    for (std::uint32_t n = 0; n < kPersons; ++n)
        records.push_back(Person(n));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = BigFile::Instance().Fresh(QStringLiteral("appendall%1_sp.qdt").arg(round++));
        auto file = std::make_unique<DataFile<PERSOON>>(direct);
        if (!file->Create(path) || !file->Init(path, "Persoon")) {
            state.SkipWithError("file not bound");
            state.ResumeTiming();
            break;
        }
        state.ResumeTiming();
        if (!file->AppendAll(records.data(), kPersons, true)) state.SkipWithError("append failed");
        if (!file->Flush()) state.SkipWithError("flush failed");
        state.PauseTiming();
        if (file->Count() != kPersons) state.SkipWithError("append lost records");
        file.reset();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPersons);
}

void BM_AppendAllMemory(benchmark::State& state)
{
    AppendAll(state, false);
}
void BM_AppendAllDirect(benchmark::State& state)
{
    AppendAll(state, true);
}

void BM_AppendMemory(benchmark::State& state)
{
    Append(state, false);
}
void BM_AppendDirect(benchmark::State& state)
{
    Append(state, true);
}

} // namespace

// The iteration count is fixed, so three rounds report 3,000,000 items.
BENCHMARK(BM_ReadAllDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAllMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendAllMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendAllDirect)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendDirect)->Unit(benchmark::kMillisecond)->Iterations(1);
