// The overview page of a list window and the tree of the reports window:
//  - a page of 10,000 person rows (escaped names and "[JUMP]" links), built and
//    written into its fresh folder (the preview not included); goal under 1 s;
//  - the tree of 2,000 templates in 200 folders of the plug-in folder, walked,
//    filtered and sorted; goal under 0.5 s.

#include "base/nsStirwen.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "ui/rapporten/RapportIntern.h"
#include "ui/rapporten/RapportenBoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRijen = 10'000;
constexpr int kMappen = 200;
constexpr int kPerMap = 10;

QTemporaryDir& Map()
{
    static QTemporaryDir map;
    return map;
}

void BM_OverzichtspaginaSchrijven(benchmark::State& state)
{
    const QString uitvoer = Map().filePath(QStringLiteral("uitvoer/"));
    nsStirwenSettings::PreferencesReport.Font = QStringLiteral("Verdana");
    nsStirwenSettings::PreferencesReport.FontSize = 10;
    nsStirwenSettings::PreferencesReportPath.Report = uitvoer;
    for (auto _ : state) {
        RapportIntern pagina(QStringLiteral("Personen <lijst>"));
        pagina.AppendHtml(u"<table>");
        for (int i = 1; i <= kRijen; ++i) {
            pagina.AppendHtml(u"<tr><td>");
            pagina.JumpLink(static_cast<std::uint32_t>(i),
                            QStringLiteral("Jansen & <de> Vries, \"Piet\" %1").arg(i));
            pagina.AppendHtml(u"</td><td>");
            pagina.AppendText(QStringLiteral("Amsterdam 't Gooi <%1>").arg(i % 97));
            pagina.AppendHtml(u"</td></tr>");
        }
        pagina.AppendHtml(u"</table>");
        const QString pad = pagina.Schrijf();
        benchmark::DoNotOptimize(pad);
        state.PauseTiming();
        QDir(QFileInfo(pad).absolutePath()).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRijen;
}
BENCHMARK(BM_OverzichtspaginaSchrijven)->Unit(benchmark::kMillisecond);

void BM_RapportenboomBouwen(benchmark::State& state)
{
    const QString plugins = Map().filePath(QStringLiteral("plug/"));
    const QString sjablonen = Map().filePath(QStringLiteral("sjablonen/"));
    QDir().mkpath(sjablonen);
    for (int m = 0; m < kMappen; ++m) {
        const QString map = plugins + QStringLiteral("Map %1/").arg(m, 3, 10, QLatin1Char('0'));
        QDir().mkpath(map);
        for (int i = 0; i < kPerMap; ++i) {
            QFile f(map + QStringLiteral("Rapport %1.qsj").arg(kPerMap - i));
            if (f.open(QIODevice::WriteOnly)) f.write("sjabloon");
        }
    }
    std::size_t knopen = 0;
    for (auto _ : state) {
        const std::vector<RapportenBoom::Knoop> wortels = RapportenBoom::Bouw(sjablonen, plugins);
        knopen = wortels.empty() ? 0 : wortels[0].kinderen.size();
        benchmark::DoNotOptimize(wortels);
    }
    state.counters["folders"] = static_cast<double>(knopen);
    state.counters["templates"] = kMappen * kPerMap;
}
BENCHMARK(BM_RapportenboomBouwen)->Unit(benchmark::kMillisecond);

} // namespace
