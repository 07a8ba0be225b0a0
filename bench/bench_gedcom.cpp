// The GEDCOM writer over an export's worth of lines in each character set, and
// the date phrases of an import.
//
// The writer benchmark writes STW_GEDCOM_LINES lines (default 30 million) of the
// shapes an export writes: names, places, dates, short tag lines, and one note of
// 1 to 4 KB with line breaks and "@" in every hundred lines. The bytes go to a
// sink that only counts them, so the figures are the writer's own; maxrss_MB
// shows that memory stays flat.

#include "BenchDates.h"
#include "gedcom/Gedcom.h"
#include "gedcom/GedcomWriter.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QString>
#include <QStringList>

#include <chrono>
#include <random>
#include <vector>

namespace {

// Falls back to 30 million unless the variable holds a whole positive number: "5000" gives 5000,
// while an unset variable, "0", "-5" and "30M" all give the default.
std::int64_t LineCount()
{
    bool ok = false;
    const qlonglong n = qEnvironmentVariable("STW_GEDCOM_LINES").toLongLong(&ok);
    return ok && n > 0 ? n : 30'000'000;
}

// Linux reports ru_maxrss in KiB, hence the division by 1024. It is the peak of the whole process
// and never falls, so a later run's figure includes the peaks of the runs before it.
double MaxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// One line for the writer to produce. The text already starts with its level number, and level
// repeats it as a separate argument; a Date leaves the text empty and uses date instead.
struct Shape
{
    enum Kind
    {
        Plain,   // a line written as it is
        Doubled, // free text: "@" doubled
        Date,    // a packed date
    } kind;
    int level;
    QString text;
    std::uint32_t date = 0;
};

// The fixed seed keeps the mix the same from run to run.
std::vector<Shape> MakeShapes()
{
    std::mt19937 rng(1850);
    const QStringList given = {"Jan", "Maria", "Pieter", "Anna", "Hendrik", "Johanna", "Willem", "Élise", "Søren",
                               "Łucja"};
    const QStringList surnames = {"de Vries", "Jansen", "van den Berg", "Bakker", "Visser", "Smit", "Müller",
                                  "Dvořák", "Østergaard", "O'Brien"};
    const QStringList places = {"Amsterdam", "Rotterdam", "'s-Hertogenbosch", "Leeuwarden", "Köln", "Liège",
                                "Zürich", "København", "Kraków", "Groningen"};
    const std::vector<std::uint32_t> dates = MakeBenchDates(4096, 0);
    std::vector<Shape> shapes;
    for (int i = 0; i < 10000; ++i) {
        // The thresholds are cumulative: of 100 picks, 1 is a note, 19 are names, 25 places, 25
        // dates, 15 FAMS lines and 15 BIRT lines.
        const int pick = int(rng() % 100);
        if (pick == 0) {
            QString note;
            const int size = 1024 + int(rng() % 3072);
            // Whole phrases are added until the drawn size of 1024 to 4095 characters is reached,
            // so a note may run slightly past it.
            while (note.size() < size) {
                note += QStringLiteral("Volgens de akte van ") + given[rng() % 10] + QStringLiteral(" (zie @archief@) ");
                if (rng() % 4 == 0) note += QStringLiteral("\r\n");
            }
            shapes.push_back({Shape::Doubled, 1, QStringLiteral("1 NOTE ") + note});
        } else if (pick < 20) {
            shapes.push_back({Shape::Doubled, 1,
                              QStringLiteral("1 NAME ") + given[rng() % 10] + QStringLiteral(" /") +
                                  surnames[rng() % 10] + QStringLiteral("/")});
        } else if (pick < 45) {
            shapes.push_back({Shape::Doubled, 2, QStringLiteral("2 PLAC ") + places[rng() % 10]});
        } else if (pick < 70) {
            // The shift binds tighter than the "|", so this sets bit 1 of the packed date: a value
            // ending in binary 00 then ends in 10.
            shapes.push_back({Shape::Date, 2, {}, dates[rng() % dates.size()] | 1u << 1});
        } else if (pick < 85) {
            // Plain, because the "@" signs here delimit a pointer and must not be doubled.
            shapes.push_back({Shape::Plain, 1, QStringLiteral("1 FAMS @F") + QString::number(rng() % 100000) + "@"});
        } else {
            shapes.push_back({Shape::Plain, 1, QStringLiteral("1 BIRT ")});
        }
    }
    return shapes;
}

void BM_WriterLines(benchmark::State& state)
{
    // Built once, before the clock starts, and shared by the runs of all character sets.
    static const std::vector<Shape> shapes = MakeShapes();
    const int set = int(state.range(0));
    const std::int64_t count = LineCount();
    std::int64_t bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Reset in each pass, so that the MB_out counter holds the output of one pass.
        bytes = 0;
        GedcomWriter writer(set, [&bytes](const char* data, qsizetype size) {
            benchmark::DoNotOptimize(data);
            bytes += size;
            return true;
        });
        writer.SchrijfBOM(set);
        size_t at = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const Shape& s = shapes[at];
            // Wraps round without a division in the timed loop; 30 million lines make 3000 passes
            // over the 10,000 shapes.
            if (++at == shapes.size()) at = 0;
            switch (s.kind) {
            case Shape::Plain:
                writer.SchrijfRegel(s.level, s.text);
                break;
            case Shape::Doubled:
                writer.SchrijfRegel(s.level, s.text, true);
                break;
            case Shape::Date:
                writer.SchrijfDatum(s.level, s.date);
                break;
            }
        }
        // Flushed before the clock is read, so that output still held by the writer counts in both
        // the time and the bytes.
        writer.Flush();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["lines"] = double(count);
    state.counters["MB_out"] = double(bytes) / 1e6;
    // For example, 3 seconds over 30 million lines is 100 ns per line.
    state.counters["ns_per_line"] = seconds * 1e9 / double(count);
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}
BENCHMARK(BM_WriterLines)
    ->ArgName("set")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// All phrases are made before the timed loop, which therefore measures parsing alone.
void BM_ParseDateRange(benchmark::State& state)
{
    const std::vector<std::uint32_t> packed = MakeBenchDates(3'000'000, 0);
    std::vector<QString> texts;
    texts.reserve(packed.size());
    std::mt19937 rng(1901);
    for (size_t i = 0; i < packed.size(); ++i) {
        QString text;
        GedcomWriter::DatumTekst(packed[i], GedcomWriter::DatumModus::Eigen, text);
        // About one phrase in ten becomes a BET range, one a FROM period and one gets a calendar
        // prefix; the other seven stay single dates.
        switch (rng() % 10) {
        case 0:
            text = QStringLiteral("BET ") + text + QStringLiteral(" AND 1910");
            break;
        case 1:
            text = QStringLiteral("FROM ") + text + QStringLiteral(" TO 12 okt 1911");
            break;
        case 2:
            text = QStringLiteral("@#DJULIAN@ ") + text;
            break;
        default:
            break;
        }
        texts.push_back(text);
    }
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const QString& text : texts) {
            std::uint32_t d1 = 0, d2 = 0;
            Gedcom::ParseDateRange(text, d1, d2);
            // Folding both results into a sum that is handed to DoNotOptimize keeps the compiler
            // from dropping the parsing as unused work.
            sum += d1 ^ d2;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(texts.size()));
}
BENCHMARK(BM_ParseDateRange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
