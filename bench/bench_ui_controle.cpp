// The check list and the overview pages on a generated tree of a million
// persons: a list of a million findings made, shown and drawn for the first
// time; a scroll from the first finding to the last; the overview page of
// 100,000 findings written to its file; and the Totaaloverzicht of every place
// of the tree written to its file, with the peak memory of the process.

#include "base/nsStirwen.h"
#include "checks/ControleRegel.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/checks/TekstRapporten.h"
#include "ui/checks/TfrmControle.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/rapporten/RapportIntern.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;
constexpr int kBevindingen = 1'000'000;
constexpr int kOverzicht = 100'000;

long ResidentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The peak resident size of the process so far (VmHWM).
long PiekKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& regel : status.readAll().split('\n'))
        if (regel.startsWith("VmHWM:")) return regel.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

QTemporaryDir& Map()
{
    static QTemporaryDir map(QDir::tempPath() + QStringLiteral("/bench_controle-XXXXXX"));
    return map;
}

Stamboom* Boom()
{
    static std::unique_ptr<Stamboom> boom = [] {
        nsStirwenSettings::PreferencesReportPath.Report = Map().filePath(QStringLiteral("uitvoer")) + u'/';
        return MaakGevuldeBoom(Map().filePath(QStringLiteral("Controle.stwf")), kPersonen, 1);
    }();
    return boom.get();
}

// A million findings as a run gives them: nine of ten about one person (label
// and one or two messages), one of ten about a pair.
const std::vector<CONTROLE_REGEL>& Bevindingen()
{
    static const std::vector<CONTROLE_REGEL> rijen = [] {
        std::vector<CONTROLE_REGEL> uit;
        uit.reserve(kBevindingen);
        Stamboom* boom = Boom();
        for (int i = 0; i < kBevindingen; ++i) {
            const auto a = static_cast<std::int32_t>(1 + std::uint32_t(i) * 7919u % kPersonen);
            const QString la = boom->PersoonLabel(boom->GeefPersoon(std::uint32_t(a)), true);
            if (i % 10 == 9) {
                const std::int32_t b = a % std::int32_t(kPersonen) + 1;
                const QString lb = boom->PersoonLabel(boom->GeefPersoon(std::uint32_t(b)), true);
                uit.emplace_back(a, b, 0, la + QStringLiteral("\r\n") + lb + QStringLiteral("\r\nPersonen mogelijk gelijk."));
            } else {
                QString t = la + QStringLiteral("\r\nGeboortedatum na doopdatum");
                if (i % 3 == 0) t += QStringLiteral("\r\nOverlijdensdatum ontbreekt");
                uit.emplace_back(a, 0, 0, std::move(t));
            }
        }
        return uit;
    }();
    return rijen;
}

void BM_ControlelijstEersteWeergave(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("tree not made");
    const auto& rijen = Bevindingen();
    quint64 gevraagd = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CONTROLE_REGEL> kopie = rijen;
        state.ResumeTiming();
        TfrmControle venster(nullptr, *boom, std::move(kopie), {});
        venster.setAttribute(Qt::WA_DeleteOnClose, false);
        venster.show();
        QApplication::processEvents();
        venster.List->viewport()->repaint();
        gevraagd = venster.List->TextRequests();
        state.PauseTiming();
        venster.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["bevindingen"] = kBevindingen;
    state.counters["cellen_gevraagd"] = double(gevraagd);
}
BENCHMARK(BM_ControlelijstEersteWeergave)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the first finding to the last in 2000 steps, each drawn; the memory is
// read before and during the scroll.
void BM_ControlelijstHeleLijstScrollen(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("tree not made");
    TfrmControle venster(nullptr, *boom, Bevindingen(), {});
    venster.setAttribute(Qt::WA_DeleteOnClose, false);
    venster.show();
    QApplication::processEvents();
    TAdvStringGrid& lijst = *venster.List;
    lijst.viewport()->repaint();
    constexpr int kStappen = 2000;
    const int rijen = lijst.RowCount() - 1;
    const long voor = ResidentKiB();
    long hoogste = voor;
    for (auto _ : state) {
        for (int stap = 0; stap <= kStappen; ++stap) {
            lijst.ZetTopRow(1 + int(qint64(rijen - 1) * stap / kStappen));
            lijst.viewport()->repaint();
            if (stap % 100 == 0) hoogste = std::max(hoogste, ResidentKiB());
        }
    }
    state.counters["frames"] = kStappen + 1;
    state.counters["laatste_bovenste_rij"] = lijst.TopRow();
    state.counters["rss_voor_KiB"] = double(voor);
    state.counters["rss_groei_KiB"] = double(std::max(hoogste, ResidentKiB()) - voor);
    venster.close();
}
BENCHMARK(BM_ControlelijstHeleLijstScrollen)->Unit(benchmark::kMillisecond)->Iterations(1);

// The overview page of 100,000 findings, streamed to its file and completed.
void BM_ControlelijstOverzicht(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("tree not made");
    const auto& alle = Bevindingen();
    TfrmControle venster(nullptr, *boom, std::vector<CONTROLE_REGEL>(alle.begin(), alle.begin() + kOverzicht), {});
    qint64 grootte = 0;
    for (auto _ : state) {
        RapportIntern pagina(QStringLiteral("Controlelijst"));
        pagina.Stroom();
        if (!venster.SchrijfOverzicht(pagina, 1, kOverzicht, {})) return state.SkipWithError("stopped");
        const QString pad = pagina.Schrijf();
        grootte = QFileInfo(pad).size();
        state.PauseTiming();
        QDir(QFileInfo(pad).path()).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["bevindingen"] = kOverzicht;
    state.counters["pagina_bytes"] = double(grootte);
}
BENCHMARK(BM_ControlelijstOverzicht)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

// The Totaaloverzicht of every place of the tree: the uses in one pass, each
// person's label, the page streamed to its file and completed.
void BM_TekstenTotaaloverzichtPlaatsen(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("tree not made");
    TxtFile<char16_t>* store = boom->TekstbestandVanSoort(5);
    TekstRapportOpdracht o;
    o.soort = TekstRapportOpdracht::Soort::Totaaloverzicht;
    o.titel = QStringLiteral("Onderhoud Plaats");
    o.boom = boom;
    o.store = store;
    o.tabel = 6;
    o.tweeKolommen = true;
    o.eerste = o.laatste = 0; // one row: every text
    qint64 grootte = 0;
    const long voor = ResidentKiB();
    // The peak counts from here (Linux: "5" resets VmHWM to the present size).
    if (QFile f(QStringLiteral("/proc/self/clear_refs")); f.open(QIODevice::WriteOnly)) f.write("5");
    for (auto _ : state) {
        RapportIntern pagina(QStringLiteral("Teksten"));
        pagina.Stroom();
        if (!TekstRapport::Schrijf(pagina, o, {})) return state.SkipWithError("stopped");
        const QString pad = pagina.Schrijf();
        grootte = QFileInfo(pad).size();
        state.PauseTiming();
        QDir(QFileInfo(pad).path()).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["plaatsen"] = double(store->Count());
    state.counters["pagina_bytes"] = double(grootte);
    state.counters["rss_voor_KiB"] = double(voor);
    state.counters["piek_KiB"] = double(PiekKiB());
}
BENCHMARK(BM_TekstenTotaaloverzichtPlaatsen)->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime();

} // namespace
