// Reading and showing dates in bulk, as an import or a long report does: one
// million typed dates parsed, and one million packed dates printed in each
// display form.

#include "BenchDates.h"
#include "dates/objDate.h"
#include "dates/objTime.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

// Measures date parsing and printing over one million values per pass. The inputs are made before
// the timed loop, so generating them costs no measured time. Each loop folds its results into a
// sum or a total length and passes that to DoNotOptimize, which keeps the compiler from dropping
// the work. The printing benchmarks first set the shared date separator, so their output does not
// depend on what ran before.
constexpr size_t Count = 1'000'000;

// Typed texts in the forms users type: numeric, worded, compact and with signs.
QStringList MakeTypedTexts(size_t count)
{
    static const char* const forms[] = {"%1-%2-%3", "%1 %4 %3",      "ca. %1 %4 %3", "<%3",
                                        "%5",       "voor %1-%2-%3", "? %4 %3",      "%1/%2/%3"};
    static const char* const months[] = {"jan", "februari", "maart", "apr",     "mei", "juni",
                                         "jul", "augustus", "sept",  "oktober", "nov", "december"};
    std::mt19937 rng(1582);
    // Days stop at 28 so that every day exists in every month, February included.
    std::uniform_int_distribution<int> year(1550, 2024), month(1, 12), day(1, 28), form(0, 7);
    QStringList texts;
    texts.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const int d = day(rng), m = month(rng), y = year(rng);
        // Day and month are padded to two digits: 5, 3 and 1850 give "05031850".
        const QString compact =
            QStringLiteral("%1%2%3").arg(d, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(y);
        // A form without a given marker passes through that replace unchanged. With 5, 3 and 1850,
        // the third form becomes "ca. 5 maart 1850" and the fourth "<1850".
        texts.append(QString::fromLatin1(forms[form(rng)])
                         .replace(QLatin1String("%1"), QString::number(d))
                         .replace(QLatin1String("%2"), QString::number(m))
                         .replace(QLatin1String("%3"), QString::number(y))
                         .replace(QLatin1String("%4"), QString::fromLatin1(months[m - 1]))
                         .replace(QLatin1String("%5"), compact));
    }
    return texts;
}

void BM_ParseMillionDates(benchmark::State& state)
{
    const QStringList texts = MakeTypedTexts(Count);
    for (auto _ : state) {
        // The sum may wrap around, which is well defined for an unsigned type and does not matter
        // here.
        uint32_t sum = 0;
        for (const QString& text : texts)
            sum += objDate::Parse(text);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Count));
}

void BM_PrintMillionDates(benchmark::State& state)
{
    objDate::ZetDateSeparator(QStringLiteral("-"));
    // The two arguments come from the Args pairs at the registration: the display form, then 0 or
    // 1 for day names.
    const auto type = static_cast<DateTextType>(state.range(0));
    const bool dayNames = state.range(1) != 0;
    const std::vector<uint32_t> dates = MakeBenchDates(Count, 0);
    for (auto _ : state) {
        qsizetype length = 0;
        for (const uint32_t d : dates)
            length += objDate(d).Text(type, dayNames).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Count));
}

void BM_PrintMillionDateTimes(benchmark::State& state)
{
    objDate::ZetDateSeparator(QStringLiteral("-"));
    const std::vector<uint32_t> dates = MakeBenchDates(Count, 0);
    for (auto _ : state) {
        qsizetype length = 0;
        // Restarts in every pass, so that all passes print the same times.
        uint32_t time = 1;
        for (const uint32_t d : dates) {
            length += objDateTime(objDate(d), objTime(time)).Text().size();
            // A cheap sequence of varying times: 1, 20, 153, 1084 and so on. The mask keeps the
            // value within 27 bits, so the next multiplication by 7 still fits in 32 bits.
            time = (time * 7 + 13) & 0x07FFFFFFu;
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Count));
}

} // namespace

BENCHMARK(BM_ParseMillionDates)->Unit(benchmark::kMillisecond);
// The worded form runs twice, without and with day names, so the difference shows what the day
// names cost.
BENCHMARK(BM_PrintMillionDates)
    ->ArgNames({"type", "dayNames"})
    ->Args({int64_t(DateTextType::Numeric), 0})
    ->Args({int64_t(DateTextType::Words), 0})
    ->Args({int64_t(DateTextType::Words), 1})
    ->Args({int64_t(DateTextType::Compact), 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintMillionDateTimes)->Unit(benchmark::kMillisecond);
