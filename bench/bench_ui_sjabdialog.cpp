// The question form of report templates: a number dialog of 10,000 items (each a
// labelled edit whose start value is read from its value text) built, shown
// offscreen and drawn once, then closed; goal under 1 s.

#include "reports/TemplateSets.h"
#include "settings/nsStirwenSettings.h"
#include "ui/rapporten/TSjabDialogForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 10'000;

void BM_NummerdialoogTonen(benchmark::State& state)
{
    nsStirwenSettings::PreferencesMain.FontSize = 10;
    DSet dialog;
    dialog.ItemSoort = kDialNEdi;
    dialog.Titel = QStringLiteral("Aantallen");
    dialog.Tekst = QStringLiteral("Hoeveel?");
    dialog.Breedte = 170;
    for (int i = 0; i < kItems; ++i)
        dialog.Add(
            SjabDialog{QStringLiteral("Vraag %1").arg(i), QStringLiteral("ab%1c").arg(i), kGeenNummer});
    double bouwen = 0;
    double tonen = 0;
    double sluiten = 0;
    for (auto _ : state) {
        QElapsedTimer klok;
        klok.start();
        {
            TSjabDialogForm form(nullptr, dialog);
            bouwen += double(klok.nsecsElapsed());
            klok.restart();
            form.show();
            form.repaint();
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(form.Items.size());
            tonen += double(klok.nsecsElapsed());
            klok.restart();
            form.close();
        }
        sluiten += double(klok.nsecsElapsed());
    }
    const double n = double(state.iterations()) * 1e6;
    state.counters["items"] = kItems;
    state.counters["build_ms"] = bouwen / n;
    state.counters["show_ms"] = tonen / n;
    state.counters["free_ms"] = sluiten / n;
}
BENCHMARK(BM_NummerdialoogTonen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
