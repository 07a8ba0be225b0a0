// The template stream and the template sets: a 10 MB template read whole and
// copied to a report file one code unit at a time (white space through
// CopyWhitespace, as the engine's copy mode does), and a million persons added
// to a person set and sorted by surname. maxrss_MB is the peak of the process.

#include "person/PersonenLijstBron.h"
#include "reports/ExtendedFile.h"
#include "reports/Sjab.h"
#include "reports/SjabFixture.h"
#include "reports/TemplateSets.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

// On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB. It is a high-water mark that never
// falls: a benchmark also reports memory used by those run before it in the same process.
double MaxRssMegabytes()
{
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Appends randomly picked lines until at least size bytes are there. The last line is kept whole,
// so the result can run over by less than one line, which the 100 spare bytes in the reserve
// cover. The fixed seed gives the same template on every run.
QByteArray TemplateBytes(qsizetype size)
{
    static const char* const kLines[] = {
        "<tr><td>_SURN, _NAMEFIRS</td><td>_BIRTDATE _BIRTPLAC</td></tr>\r\n",
        "    _BEGI\r\n",
        "  Geboren te _BIRTPLAC op _BIRTDATE.  [&_&]  \r\n",
        "\r\n",
        "    _END\r\n",
        "Overleden: _DEATDATE (été, Ölkers)\r\n",
    };
    std::mt19937 rng(3);
    QByteArray bytes;
    bytes.reserve(size + 100);
    while (bytes.size() < size)
        bytes += kLines[rng() % std::size(kLines)];
    return bytes;
}

void BM_TemplateCopyToReport(benchmark::State& state)
{
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("groot.qsj"));
    {
        // The inner block closes the file, and so flushes it, before the benchmark opens it for
        // reading.
        QFile f(source);
        (void)f.open(QIODevice::WriteOnly);
        f.write(TemplateBytes(10 * 1000 * 1000));
    }
    QString target = dir.filePath(QStringLiteral("rapport.html"));
    std::int64_t units = 0;
    for (auto _ : state) {
        // Both files are opened anew in each iteration, so opening, reading and closing are part
        // of the measured time.
        extendedFile in(source, extendedFile::IfNewer);
        in.Open("rb");
        extendedFile out(target, extendedFile::Overwrite);
        out.Open("w");
        for (;;) {
            // White space goes to the output inside this call; only the unit it returns still has
            // to be written here. A zero unit ends the loop.
            const char16_t c = in.CopyWhitespace(out);
            if (c == 0) break;
            out.Write(c);
        }
        out.Close();
        units = in.Size();
    }
    // A nominal figure: the generated template may be a few bytes longer.
    state.counters["MB_in"] = 10.0;
    state.counters["units"] = double(units);
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}
BENCHMARK(BM_TemplateCopyToReport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 10 MB template of the tokenizer benchmark (persons, relations, brackets,
// tests, comments, indented lines) run through both passes of Sjab::Run, its
// output written to a report file; the test double of the interpreter's tests
// gives the tags their values.
QString LargeTemplate(qsizetype size)
{
    // Each begin tag in the block has its end tag in the same block, so repeating it whole keeps
    // the nesting balanced.
    const QString block = QString::fromUtf16(
        u"_PERSBEGI\n  <h2>_SURN, _NAMEFIRS</h2> :. de naam\n"
        u"  [?_BIRTDATE?]geboren _BIRTDATE(d mmmm jjjj) te _BIRTPLAC.\n"
        u"  _RELABEGI(_MARR)\n    gehuwd met _SURN [&_NAMEPREF&] op _RELASTAR\n  _RELAEND\n"
        u"  Een gewone regel tekst met woorden, cijfers 1234 en tekens: ;!?&.\n_PERSEND\n");
    QString text;
    text.reserve(size + block.size());
    // Stops at the first whole block that reaches size, counted in UTF-16 units. The block is
    // plain ASCII, so the UTF-8 file has as many bytes as the text has units.
    while (text.size() < size)
        text += block;
    return text;
}

void BM_TemplateRunToFile(benchmark::State& state)
{
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("groot.qsj"));
    {
        QFile f(source);
        (void)f.open(QIODevice::WriteOnly);
        f.write(LargeTemplate(10 * 1024 * 1024).toUtf8());
    }
    QString target = dir.filePath(QStringLiteral("rapport.html"));
    SjabTestExecutor executor;
    executor.texts = {{QStringLiteral("_SURN"), QStringLiteral("Jansen")},
                      {QStringLiteral("_NAMEFIRS"), QStringLiteral("Piet")},
                      {QStringLiteral("_BIRTPLAC"), QStringLiteral("Utrecht")},
                      {QStringLiteral("_NAMEPREF"), QString()},
                      {QStringLiteral("_RELASTAR"), QStringLiteral("1 mei 1900")}};
    std::int64_t tokens = 0;
    int result = 0;
    for (auto _ : state) {
        extendedFile in(source, extendedFile::IfNewer);
        in.Open("rb");
        extendedFile out(target, extendedFile::Overwrite);
        out.Open("w");
        // A new interpreter per iteration keeps the token count that of a single run; the executor
        // with its fixed texts is shared by all of them.
        Sjab sjab(nullptr, nullptr, &executor);
        sjab.ZetOutputExtension(QStringLiteral("html"));
        PERSOON_REC start{};
        result = sjab.Run(in, out, start);
        // Closing belongs to the timed work, and it comes before the output's size is read from
        // disk after the loop.
        sjab.CloseOutput(out);
        tokens = sjab.TokenCount();
    }
    state.counters["result"] = result;
    state.counters["run_tokens"] = double(tokens);
    state.counters["out_MB"] = double(QFileInfo(target).size()) / 1e6;
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}
BENCHMARK(BM_TemplateRunToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// A name source held in memory, just enough for sorting on surname: text numbers index one vector,
// whatever text file is asked for, and the other queries return empty results.
class Namen : public PersonenLijstBron
{
public:
    Namen()
    {
        std::mt19937 rng(1);
        const char* parts[] = {"van", "der", "berg", "jan", "sen", "de", "vries", "bak", "ker", "smit",
                               "hof", "man", "dijk", "Ö", "é", "huis", "stra", "ma", "boer", "wal"};
        // Entry 0 is the empty name, so the generated names have numbers 1 to 60,000.
        achternamen.push_back({});
        for (int i = 0; i < 60'000; ++i) {
            QString t;
            // The modulus must match the number of parts. Three picks out of 20 give at most 8,000
            // different names, so the 60,000 entries hold many duplicates and the sort meets equal
            // surnames under different numbers.
            for (int p = 0; p < 3; ++p)
                t += QString::fromUtf8(parts[rng() % 20]);
            achternamen.push_back(t);
        }
    }
    QString Tekst(TekstBestand, std::uint32_t n) const override
    {
        // A number past the end gives an empty text instead of reading outside the vector.
        return n < achternamen.size() ? achternamen[n] : QString();
    }
    QString SorteerTekst(TekstBestand b, std::uint32_t n) const override { return Tekst(b, n); }
    void Relaties(std::uint32_t, std::vector<RELATIE_IDX>& e) const override { e.clear(); }
    PersoonSorteerTabel SorteerTabel() const override { return {}; }
    PrivacyInstellingen Privacy() const override { return {}; }
    std::vector<std::uint32_t> PrivacyDatums(std::uint32_t, PrivacyDatumSoort) const override { return {}; }

    std::vector<QString> achternamen;
};

void BM_PersonSetAddAndSortBySurname(benchmark::State& state)
{
    // Built once, outside the timed loop. It must outlive the sets, since the persons added point
    // to it.
    const Namen namen;
    const auto count = std::uint32_t(state.range(0));
    std::mt19937 rng(7);
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i)
        order[i] = i + 1;
    // Shuffled, so that persons are not added in the order of their numbers.
    std::shuffle(order.begin(), order.end(), rng);
    double addSeconds = 0, sortSeconds = 0;
    for (auto _ : state) {
        USet set(false);
        PersoonData p;
        p.Boom = &namen;
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::uint32_t n : order) {
            p.Persoon.Persoon.Nummer = n;
            // Keeps the surname number within 1 to 60,000, never the empty entry 0: person 59,999
            // gets 60,000 and person 60,000 gets 1. With a million persons, 16 or 17 share each
            // number.
            p.Persoon.Persoon.Achternaam = std::int32_t(1 + n % 60'000);
            set.Add(p);
        }
        const auto t1 = std::chrono::steady_clock::now();
        set.SetKey1(kSleutelSurn);
        set.Sort();
        benchmark::DoNotOptimize(set.At(0));
        const auto t2 = std::chrono::steady_clock::now();
        addSeconds += std::chrono::duration<double>(t1 - t0).count();
        sortSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["add_ms"] = addSeconds * 1e3 / double(state.iterations());
    state.counters["sort_ms"] = sortSeconds * 1e3 / double(state.iterations());
    state.counters["maxrss_MB"] = MaxRssMegabytes();
    // The size of the struct itself, without heap memory its members may own.
    state.counters["element_bytes"] = double(sizeof(PersoonData));
}
// The small size is registered first, so its memory peak is not raised by the run with a million
// persons.
BENCHMARK(BM_PersonSetAddAndSortBySurname)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 100,000 raw note regions of 1 KB (text with the formatting notes use: bold,
// italics, a web link with a query, line breaks, a font colour, a small table)
// rewritten for HTML output through the allow-list. The aim is under 2 s.
void BM_NoteRegionsRewritten(benchmark::State& state)
{
    const QString unit = QStringLiteral(
        "Gedoopt op 12 mei 1850 in de <b>Grote Kerk</b> te Delft, getuigen Jan Pietersz en Maria Claes. "
        "Volgens de <a href=\"http://voorbeeld.nl/akte?id=12&amp;p=3\">doopakte</a> was de vader schipper op "
        "de "
        "Maas; de moeder kwam uit <i>Rotterdam</i>.<br>Later verhuisd naar Leiden, waar hij in 1875 als "
        "<font color=\"#800000\">koopman</font> werd ingeschreven &amp; een huis kocht aan de "
        "Breestraat.<br>\n"
        "<table border=\"1\"><tr><td>Vader</td><td>Pieter</td></tr></table>\n");
    std::vector<QString> regions;
    std::mt19937 rng(5);
    for (int i = 0; i < 1000; ++i) {
        QString r;
        while (r.size() < 1024)
            r += unit;
        // Leaves room for the four units of the closing tag and two letters, so each region is
        // exactly 1024 units. The cut lands in the third copy of the text, inside its link tag, so
        // the rewriter also meets an unfinished tag and a stray closing one.
        r.truncate(1024 - 6);
        r += QStringLiteral("</i>") + QChar(u'a' + int(rng() % 26)) + QChar(u'a' + int(rng() % 26));
        regions.push_back(r);
    }
    const int count = int(state.range(0));
    std::size_t written = 0;
    for (auto _ : state) {
        // Cycles through the 1,000 prepared regions: with 100,000 calls each is rewritten 100
        // times. Summing the sizes keeps the results in use.
        for (int i = 0; i < count; ++i)
            written += std::size_t(Sjab::SafeNoteMarkup(regions[std::size_t(i) % 1000]).size());
    }
    benchmark::DoNotOptimize(written);
    state.counters["regions"] = double(count);
    state.counters["maxrss_MB"] = MaxRssMegabytes();
}
BENCHMARK(BM_NoteRegionsRewritten)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
