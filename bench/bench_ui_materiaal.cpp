// The material commands of the person page on a tree of a million persons and
// a million material records: linking three files to a person with 2,000
// items, unlinking one, moving one to the front, the other persons of a file
// linked to 10,000 persons, and a 24-megapixel JPEG shown in the panel.

#include "media/MateriaalKoppelen.h"

#include "platform/Jpeg.h"
#include "store/JoinFile.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"
#include "ui/FotoVlak.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;
constexpr std::uint32_t kMaterialen = 1'000'000;
constexpr std::uint32_t kItems = 2000;        // material of person 1
constexpr std::uint32_t kGedeeld = 10'000;    // persons of material 1
constexpr std::uint32_t kPersoon = 1;

QTemporaryDir& Map()
{
    static QTemporaryDir map;
    return map;
}

QString Materiaalmap()
{
    return Map().filePath(QStringLiteral("Materiaal/"));
}

// Material 1 is linked to persons 1 to 10,000; materials 2 to 2,000 are the
// rest of person 1's 2,000 items; every other material has one person.
Stamboom& Boom()
{
    static std::unique_ptr<Stamboom> boom = [] {
        auto b = MaakGevuldeBoom(Map().filePath(QStringLiteral("Materiaal.stwf")), kPersonen, 3);
        if (!b || !b->ZetStatus(false, false)) return std::unique_ptr<Stamboom>();
        QDir().mkpath(Materiaalmap());
        nsStamboomSettings::Settings().Path = Materiaalmap();
        std::vector<QString> namen;
        namen.reserve(kMaterialen);
        for (std::uint32_t i = 1; i <= kMaterialen; ++i) namen.push_back(QStringLiteral("m\\Bestand %1.jpg").arg(i));
        const auto nummers = b->Tekstbestand(stwf::MateriaalTekst)->SetTexts(namen, true);
        std::vector<ARCHIVE> records;
        std::vector<ARCHIVE_KOPPELING> links;
        records.reserve(kMaterialen);
        links.reserve(kMaterialen + kGedeeld);
        const auto link = [&](std::uint32_t persoon, std::uint32_t materiaal, std::int32_t volgorde) {
            ARCHIVE_KOPPELING l;
            l.Nummer1 = persoon;
            l.Soort1 = LinkSoortPersoon;
            l.Nummer2 = materiaal;
            l.Soort2 = LinkSoortMateriaal;
            l.Volgorde = volgorde;
            l.Vlaggen = 1;
            links.push_back(l);
        };
        for (std::uint32_t i = 1; i <= kMaterialen; ++i) {
            ARCHIVE a{std::int32_t(nummers[i - 1])};
            a.Pad = nummers[i - 1];
            a.Mediasoort = MediaAfbeelding;
            a.Slot = std::int32_t(i - 1);
            a.ZetPubliceren(true);
            records.push_back(a);
            const auto nummer = static_cast<std::uint32_t>(a.Nummer);
            if (i == 1) {
                for (std::uint32_t p = 1; p <= kGedeeld; ++p) link(p, nummer, 0);
            } else if (i <= kItems) {
                link(kPersoon, nummer, std::int32_t(i - 1));
            } else {
                link(2 + i % (kPersonen - 1), nummer, 0);
            }
        }
        if (!b->MateriaalRecords.AppendAll(records.data(), std::uint32_t(records.size()), true) ||
            !b->MateriaalKoppelingen.AddAll(links) || !b->VulMateriaallijst() || !b->ZetStatus(true, true))
            return std::unique_ptr<Stamboom>();
        return b;
    }();
    if (!boom) throw std::runtime_error("tree not made");
    return *boom;
}

std::vector<ARCHIVE> Lijst()
{
    std::vector<ARCHIVE> lijst;
    Boom().GetMateriaal(kPersoon, LinkSoortPersoon, lijst);
    return lijst;
}

QStringList NieuweBestanden(int ronde)
{
    QStringList uit;
    for (int i = 0; i < 3; ++i) {
        const QString pad = Materiaalmap() + QStringLiteral("nieuw %1-%2.jpg").arg(ronde).arg(i);
        QFile f(pad);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("write");
        uit << pad;
    }
    return uit;
}

void BM_DrieBestandenKoppelen(benchmark::State& state)
{
    Stamboom& boom = Boom();
    int ronde = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList bestanden = NieuweBestanden(ronde++);
        const std::vector<ARCHIVE> lijst = Lijst();
        state.ResumeTiming();
        const auto uit = media::BestandenKoppelen(boom, kPersoon, Materiaalmap(), bestanden, media::kKopie, lijst,
                                                  std::int32_t(lijst.size() / 2), {});
        if (uit.gekoppeld != 3 || !uit.hernummerd) state.SkipWithError("not linked");
    }
    state.counters["items"] = double(Lijst().size());
}
BENCHMARK(BM_DrieBestandenKoppelen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Ontkoppelen(benchmark::State& state)
{
    Stamboom& boom = Boom();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<ARCHIVE> lijst = Lijst();
        state.ResumeTiming();
        const auto uit = media::Ontkoppelen(boom, kPersoon, lijst, std::int32_t(lijst.size() / 2));
        if (!uit.gelukt || !uit.hernummerd) state.SkipWithError("not unlinked");
    }
    state.counters["items"] = double(Lijst().size());
}
BENCHMARK(BM_Ontkoppelen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Vooraan(benchmark::State& state)
{
    Stamboom& boom = Boom();
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<ARCHIVE> lijst = Lijst();
        state.ResumeTiming();
        std::int32_t index = -1;
        if (!media::Verplaats(boom, kPersoon, lijst, std::int32_t(lijst.size()) - 1, media::Verplaatsing::Vooraan,
                              index))
            state.SkipWithError("not moved");
    }
    state.counters["items"] = double(Lijst().size());
}
BENCHMARK(BM_Vooraan)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GekoppeldePersonen(benchmark::State& state)
{
    Stamboom& boom = Boom();
    const auto eerste = static_cast<std::uint32_t>(Lijst().front().Nummer);
    std::uint32_t gedeeld = 0;
    {
        std::vector<ARCHIVE_KOPPELING> links;
        for (const ARCHIVE& a : Lijst()) {
            boom.MateriaalKoppelingen.ZoekAlle(std::uint32_t(a.Nummer), LinkSoortMateriaal, links);
            if (links.size() == kGedeeld) gedeeld = std::uint32_t(a.Nummer);
        }
    }
    if (gedeeld == 0) gedeeld = eerste;
    for (auto _ : state) {
        const auto anderen = media::GekoppeldePersonen(boom, gedeeld, kPersoon);
        if (anderen.size() != kGedeeld - 1) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(anderen.data());
    }
}
BENCHMARK(BM_GekoppeldePersonen)->Unit(benchmark::kMillisecond)->Iterations(20);

// A JPEG of 6000 x 4000.
const QString& GroteFoto()
{
    static const QString pad = [] {
        const int w = 6000, h = 4000;
        std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
                p[0] = static_cast<unsigned char>(x / 24);
                p[1] = static_cast<unsigned char>(y / 16);
                p[2] = static_cast<unsigned char>((x ^ y) & 0x3F);
            }
        QByteArray jpg;
        QString fout;
        if (!jpeg::Encode(rgb.data(), w, h, w * 3, 90, jpg, fout)) throw std::runtime_error("encode");
        const QString uit = Map().filePath(QStringLiteral("groot.jpg"));
        QFile f(uit);
        if (!f.open(QIODevice::WriteOnly) || f.write(jpg) != jpg.size()) throw std::runtime_error("write");
        return uit;
    }();
    return pad;
}

void BM_GroteFotoInPaneel(benchmark::State& state)
{
    const QString pad = GroteFoto();
    FotoVlak vlak;
    vlak.resize(600, 400);
    for (auto _ : state) {
        QString reden;
        if (!vlak.ToonBestand(pad, reden)) state.SkipWithError("not shown");
        benchmark::DoNotOptimize(vlak.BeeldRect());
    }
}
BENCHMARK(BM_GroteFotoInPaneel)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
