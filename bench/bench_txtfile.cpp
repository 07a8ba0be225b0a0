// Timings of the text stores: loading a store of 100 thousand and of a million
// texts (one read, the byte scan and both sorts), and a million find-or-append
// calls of which 30 % bring a new text, on a store in memory mode as bulk work
// (a GEDCOM import) uses it.

#include "platform/FileAttributes.h"
#include "store/TxtFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// Surname-like texts: distinct, of varied length, in no particular order.
std::vector<QString> MakeTexts(int count, std::uint32_t seed)
{
    static const char* const kParts[] = {"jan", "sen",  "de",  "vries", "bak",   "ker",
                                         "van", "dijk", "mul", "der",   "berg",  "hof",
                                         "man", "stra", "ma",  "wit",   "zwart", "smit"};
    std::mt19937 rng(seed);
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        QString text;
        const int parts = 1 + static_cast<int>(rng() % 3);
        for (int p = 0; p < parts; ++p)
            text += QString::fromLatin1(kParts[rng() % std::size(kParts)]);
        text[0] = text[0].toUpper();
        texts.push_back(text + QString::number(i));
    }
    return texts;
}

QByteArray StoreBytes(const std::vector<QString>& texts)
{
    QByteArray bytes;
    char header[16];
    std::uint32_t id = 0;
    for (const QString& text : texts) {
        const auto length = static_cast<std::uint32_t>((text.size() + 1) * 2);
        qToLittleEndian<std::uint32_t>(id == 0 ? objTxtFile::MagicIgnoreCase : objTxtFile::MagicNext, header);
        qToLittleEndian<std::uint32_t>(++id, header + 4);
        qToLittleEndian<std::uint32_t>(0, header + 8);
        qToLittleEndian<std::uint32_t>(length, header + 12);
        bytes.append(header, 16);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        bytes.append(2, '\0');
    }
    return bytes;
}

QString PutStore(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath("t_an.qdt");
    if (QFile::exists(path)) WriteFileAttributes(path, 0);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    return path;
}

void BM_LoadStore(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = PutStore(dir, StoreBytes(MakeTexts(static_cast<int>(state.range(0)), 7)));
    for (auto _ : state) {
        TxtFile<char16_t> store(path, "Achternaam", true);
        if (!store.Init(1, false)) {
            state.SkipWithError("store not loaded");
            break;
        }
        benchmark::DoNotOptimize(store.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadStore)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FindOrAppend(benchmark::State& state)
{
    // A store of 100 thousand texts, then a million calls: 70 % ask for a held
    // text, 30 % bring a new one.
    constexpr int kHeld = 100000;
    constexpr int kCalls = 1000000;
    const std::vector<QString> texts = MakeTexts(kHeld + kCalls, 11);
    std::vector<QString> held(texts.begin(), texts.begin() + kHeld);
    std::mt19937 rng(3);
    std::vector<const QString*> calls;
    calls.reserve(kCalls);
    int fresh = kHeld;
    for (int i = 0; i < kCalls; ++i)
        calls.push_back(rng() % 10 < 3 ? &texts[static_cast<std::size_t>(fresh++)]
                                       : &texts[static_cast<std::size_t>(rng() % kHeld)]);
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = PutStore(dir, StoreBytes(held));
        auto store = std::make_unique<TxtFile<char16_t>>(path, "Achternaam", false);
        if (!store->Init(1, false)) {
            state.SkipWithError("store not loaded");
            state.ResumeTiming();
            break;
        }
        state.ResumeTiming();
        for (const QString* text : calls)
            benchmark::DoNotOptimize(store->SetText(*text, true));
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_FindOrAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

// A million texts (a tenth of them repeats) into an empty store in memory mode,
// then one flush: as a GEDCOM import fills a new tree. One SetText per text, or
// all of them through ZetTexts (when built with it).
std::vector<QString> ImportTexts()
{
    constexpr int kTexts = 1000000;
    std::vector<QString> texts = MakeTexts(kTexts * 9 / 10, 13);
    std::mt19937 rng(8);
    const std::size_t distinct = texts.size();
    while (texts.size() < std::size_t{kTexts})
        texts.push_back(texts[rng() % distinct]);
    std::shuffle(texts.begin(), texts.end(), rng);
    return texts;
}

template <class Fill> void FillEmptyStore(benchmark::State& state, Fill fill)
{
    const std::vector<QString> texts = ImportTexts();
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = PutStore(dir, QByteArray());
        auto store = std::make_unique<TxtFile<char16_t>>(path, "Achternaam", false);
        if (!store->Init(1, false)) {
            state.SkipWithError("store not loaded");
            state.ResumeTiming();
            break;
        }
        state.ResumeTiming();
        fill(*store, texts);
        if (!store->FlushStore()) state.SkipWithError("flush failed");
        state.PauseTiming();
        if (store->Count() != 900000) state.SkipWithError("wrong count");
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void BM_FillEach(benchmark::State& state)
{
    FillEmptyStore(state, [](TxtFile<char16_t>& store, const std::vector<QString>& texts) {
        for (const QString& text : texts)
            benchmark::DoNotOptimize(store.SetText(text, true));
    });
}
BENCHMARK(BM_FillEach)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FillBulk(benchmark::State& state)
{
    FillEmptyStore(state, [](TxtFile<char16_t>& store, const std::vector<QString>& texts) {
        benchmark::DoNotOptimize(store.ZetTexts(texts, true));
    });
}
BENCHMARK(BM_FillBulk)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
