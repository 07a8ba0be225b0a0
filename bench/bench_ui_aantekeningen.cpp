// The notes window on a notes tree of 100,000 nodes: showing it (the file read,
// the tree control built and sorted, the missing categories added) and storing
// it once (the arrangement taken from the tree control and the file rewritten).

#include "base/nsStirwen.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/aantekeningen/TFrmAantekening.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::int32_t kKnopen = 100'000;

// One tree for the whole run: the six categories, each with notes of three
// levels below it, titles in no order and a text per fifth note.
Stamboom* Boom()
{
    static QTemporaryDir map;
    static std::unique_ptr<Stamboom> boom;
    if (boom) return boom.get();
    nsStirwen::ZetProgramFolder(map.path());
    const QString container = map.filePath(QStringLiteral("Notities.stwf"));
    {
        Stamboom nieuw(nullptr, true);
        if (!nieuw.BoomNieuw(container, QString())) return nullptr;
    }
    auto gemaakt = std::make_unique<Stamboom>(nullptr, true);
    if (!gemaakt->BoomOpenen(container, false)) return nullptr;
    const std::uint32_t tekst = gemaakt->Tekstbestand(stwf::Aantekening)->SetText(u"Een notitie", true);
    AantekeningBoom notities;
    const char* const categorieen[] = {"Aantekeningen", "Bronnen", "Contacten",
                                       "Logboek",       "Te doen", "Webpagina's"};
    std::int32_t n = 0;
    for (int c = 0; n < kKnopen; c = (c + 1) % 6) {
        notities.VoegToeAanEinde({QString::fromLatin1(categorieen[c]) + QString::number(n), 0, c == 0, 0});
        ++n;
        for (int i = 0; i < 200 && n < kKnopen; ++i, ++n) {
            const std::int32_t niveau = 1 + (i % 3);
            const std::uint32_t sleutel = (std::uint32_t(n) * 2654435761u) % 1'000'000u;
            notities.VoegToeAanEinde({QStringLiteral("Notitie %1").arg(sleutel),
                                      n % 5 == 0 ? std::int32_t(tekst) : 0, niveau == 1, niveau});
        }
    }
    if (!gemaakt->AantekeningBestand(&notities).WriteTree()) return nullptr;
    boom = std::move(gemaakt);
    return boom.get();
}

void BM_AantekeningenTonen(benchmark::State& state)
{
    if (!Boom()) {
        state.SkipWithError("tree not made");
        return;
    }
    TFrmAantekening venster(nullptr);
    venster.ZetStamboom(Boom());
    for (auto _ : state) {
        venster.show();
        QApplication::processEvents();
        state.PauseTiming();
        venster.hide();
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(venster.Arrangement().Aantal());
}
BENCHMARK(BM_AantekeningenTonen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AantekeningenBewaren(benchmark::State& state)
{
    if (!Boom()) {
        state.SkipWithError("tree not made");
        return;
    }
    TFrmAantekening venster(nullptr);
    venster.ZetStamboom(Boom());
    venster.show();
    QApplication::processEvents();
    for (auto _ : state) {
        venster.ZetGewijzigd(true);
        venster.BewaarTekst();
    }
    state.counters["nodes"] = double(venster.Arrangement().Aantal());
}
BENCHMARK(BM_AantekeningenBewaren)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
