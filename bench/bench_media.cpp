// The material order and the media objects at the sizes users have: 100,000
// materials sorted by file existence, by link count and by name (every value
// derived once per record); the sizes of 1,000 photos of 12 megapixels read
// from their headers; and the export of those photos into a report folder.

#include "media/MateriaalOrde.h"
#include "media/Memo.h"

#include "base/nsStirwen.h"
#include "platform/Jpeg.h"
#include "store/JoinFile.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Measures material sorting and photo handling on data that is made once per process. Map, Boom
// and Fotomap hold their results in function-local statics: the first benchmark to ask pays for
// the making, before its timed loop, and later ones reuse the same tree and files. Everything
// lives below the one temporary folder of Map. A failure while making the data throws, while a
// wrong result inside a benchmark is reported through SkipWithError.
constexpr std::uint32_t kMaterialen = 100000;
constexpr std::uint32_t kPersonen = 1000;
constexpr int kFotos = 1000;

QTemporaryDir& Map()
{
    // Boom calls this while its own static is being made, so the folder is finished first and
    // destroyed last, after the tree whose files lie in it.
    static QTemporaryDir map;
    return map;
}

// 100,000 materials, every other file present, linked to one to three persons.
Stamboom& Boom()
{
    // Runs once. A failing step gives an empty pointer, which is kept, so later calls throw again
    // without a new attempt.
    static std::unique_ptr<Stamboom> boom = [] {
        auto b = MaakGevuldeBoom(Map().filePath(QStringLiteral("Media.stwf")), kPersonen, 7);
        if (!b || !b->ZetStatus(false, false)) return std::unique_ptr<Stamboom>();
        const QString materiaal = Map().filePath(QStringLiteral("Materiaal/"));
        QDir().mkpath(materiaal + QStringLiteral("foto's"));
        nsStamboomSettings::Settings().Path = materiaal;
        std::vector<QString> namen;
        // 7919 shares no factor with 100,000, so the numbers are all different but out of order: 1
        // gives 7919, 2 gives 15838, 13 gives 2947. The name sort thus starts from unsorted input.
        // The largest product, 791,900,000, fits in 32 bits.
        for (std::uint32_t i = 1; i <= kMaterialen; ++i)
            namen.push_back(QStringLiteral("foto's\\Foto %1.jpg").arg((i * 7919u) % kMaterialen));
        const auto nummers = b->Tekstbestand(stwf::MateriaalTekst)->ZetTexts(namen, true);
        std::vector<ARCHIVE> records;
        std::vector<ARCHIVE_KOPPELING> links;
        for (std::uint32_t i = 1; i <= kMaterialen; ++i) {
            ARCHIVE a{std::int32_t(i)};
            // The text numbers come back in the order of namen, which starts at 0, while material
            // numbers start at 1.
            a.Pad = nummers[i - 1];
            a.Mediasoort = MediaAfbeelding;
            a.Slot = std::int32_t(i - 1);
            a.ZetPubliceren(i % 3 != 0);
            records.push_back(a);
            // Gives 1 + i % 3 links, as 31 leaves 1 on division by 3. Material 2 gets three, to
            // persons 3, 334 and 665; the step of 331 keeps the persons of one material different.
            for (std::uint32_t k = 0; k < 1 + (i * 31u) % 3; ++k) {
                ARCHIVE_KOPPELING l;
                l.Nummer1 = 1 + (i + k * 331u) % kPersonen;
                l.Soort1 = LinkSoortPersoon;
                l.Nummer2 = i;
                l.Soort2 = LinkSoortMateriaal;
                l.Volgorde = std::int32_t(i);
                l.Vlaggen = 1;
                links.push_back(l);
            }
            // Opening for writing creates an empty file, which is enough for a test of existence.
            // The formula must match the one for namen, or the records would point at other files.
            if (i % 2 == 0) {
                QFile f(materiaal + QStringLiteral("foto's/Foto %1.jpg").arg((i * 7919u) % kMaterialen));
                if (!f.open(QIODevice::WriteOnly)) return std::unique_ptr<Stamboom>();
            }
        }
        // The order matters: records and links are stored before VulMateriaallijst fills the list
        // that the benchmark reads, and the first failure stops the rest.
        if (!b->MateriaalRecords.AppendAll(records.data(), std::uint32_t(records.size()), true) ||
            !b->MateriaalKoppelingen.AddAll(links) || !b->VulMateriaallijst() || !b->ZetStatus(true, true))
            return std::unique_ptr<Stamboom>();
        return b;
    }();
    if (!boom) throw std::runtime_error("tree not made");
    return *boom;
}

void BM_MateriaalSorteren(benchmark::State& state)
{
    Stamboom& boom = Boom();
    const std::vector<std::int32_t> sleutels{std::int32_t(state.range(0)), 0};
    std::vector<ARCHIVE*> basis;
    for (std::uint32_t i = 0; i < boom.Materiaal.Count(); ++i) basis.push_back(boom.Materiaal[i]);
    for (auto _ : state) {
        // Sorting works on a fresh copy, because a second pass over the same list would find it
        // already sorted. Copying the pointers is part of the measured time.
        std::vector<ARCHIVE*> lijst = basis;
        SorteerMateriaal(boom, lijst, sleutels);
        benchmark::DoNotOptimize(lijst.data());
    }
    state.counters["materialen"] = double(basis.size());
}
// 7 Bestaand, 8 Koppelingen, 4 Naam.
BENCHMARK(BM_MateriaalSorteren)->Arg(7)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000 JPEG files of 4000 x 3000 (one picture, written 1,000 times).
const QString& Fotomap()
{
    static const QString map = [] {
        const QString pad = Map().filePath(QStringLiteral("Fotos"));
        QDir().mkpath(pad);
        const int w = 4000, h = 3000;
        std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
                // The divisions keep the values within a byte: 3999 / 16 and 2999 / 12 both give
                // 249. The third channel varies from pixel to pixel, so the picture is not just a
                // smooth gradient.
                p[0] = static_cast<unsigned char>(x / 16);
                p[1] = static_cast<unsigned char>(y / 12);
                p[2] = static_cast<unsigned char>((x ^ y) & 0x3F);
            }
        QByteArray jpg;
        QString fout;
        // The rows lie in the buffer without padding, so one row takes w * 3 = 12,000 bytes.
        if (!Jpeg::Encode(rgb.data(), w, h, w * 3, 90, jpg, fout)) throw std::runtime_error("encode");
        for (int i = 0; i < kFotos; ++i) {
            QFile f(pad + QStringLiteral("/Foto %1.jpg").arg(i));
            // Comparing the written length catches a partly written file, which could otherwise
            // distort the later measurements.
            if (!f.open(QIODevice::WriteOnly) || f.write(jpg) != jpg.size()) throw std::runtime_error("write");
        }
        return pad;
    }();
    return map;
}

// A new MemoPhoto is made for each file on every pass, so no object carries a size over from an
// earlier one. Each photo adds 4000 + 3000 = 7000, and a pass must end at 7,000,000.
void BM_FotoMaten(benchmark::State& state)
{
    const QString map = Fotomap();
    for (auto _ : state) {
        std::int64_t som = 0;
        for (int i = 0; i < kFotos; ++i) {
            MemoPhoto m(nullptr, map + QStringLiteral("/Foto %1.jpg").arg(i), QString());
            som += m.Breedte() + m.Hoogte();
        }
        if (som != std::int64_t(kFotos) * 7000) state.SkipWithError("wrong sizes");
    }
    state.counters["fotos"] = kFotos;
}
BENCHMARK(BM_FotoMaten)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FotoExport(benchmark::State& state)
{
    const QString map = Fotomap();
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Qt replaces the X's with a unique ending, so each pass exports into an empty folder of
        // its own, with no names left by the pass before.
        QTemporaryDir uit(Map().filePath(QStringLiteral("uit-XXXXXX")));
        state.ResumeTiming();
        for (int i = 0; i < kFotos; ++i) {
            MemoPhoto m(nullptr, map + QStringLiteral("/Foto %1.jpg").arg(i), QString());
            m.exprt(uit.path());
            if (m.Exportnaam().isEmpty()) state.SkipWithError("not exported");
        }
        state.PauseTiming();
        // Reset on each pass, so the counter gives the size of one export and not the sum of all
        // passes. The counting itself is not timed.
        bytes = 0;
        for (const QFileInfo& f : QDir(uit.path()).entryInfoList(QDir::Files)) bytes += f.size();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(bytes) / (1024 * 1024);
}
BENCHMARK(BM_FotoExport)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
