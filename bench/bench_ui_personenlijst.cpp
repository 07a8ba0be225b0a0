// The person list showing a generated tree of a million persons: opening it (the
// rebuild and the first frame) and a full scroll from the first row to the last,
// every frame drawn offscreen, with the memory before and during the scroll.
// Cells are made when drawn, from the record at the row's position, so a frame
// costs the visible rows only.

#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "ui/TdlgQuestion.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"
#include "tree/StamboomOpslag.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

#include <unistd.h>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;

long ResidentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// One generated tree for the whole run.
Stamboom* Boom()
{
    static QTemporaryDir map;
    static std::unique_ptr<Stamboom> boom;
    if (!boom) {
        Nsprogrammasettings::ResetPersonListColumns();
        Nsprogrammasettings::ProgramSettings.PersonsList.NoSortColumns[0] = 13;
        Nsprogrammasettings::ProgramSettings.PersonsList.NoSortColumns[1] = 16;
        boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Lijst.stwf")), kPersonen, 1);
    }
    return boom.get();
}

struct Venster
{
    Venster()
    {
        host.resize(1200, 700);
        host.show();
        lijst = std::make_unique<TcmpPersonenlijst>(&host, false, Boom());
        lijst->resize(1200, 700);
        lijst->show();
    }
    void Teken() { lijst->Grid->viewport()->repaint(); }
    QWidget host;
    std::unique_ptr<TcmpPersonenlijst> lijst;
};

void BM_PersonenlijstOpenen(benchmark::State& state)
{
    if (!Boom()) {
        state.SkipWithError("tree not made");
        return;
    }
    static long groei = -1;
    for (auto _ : state) {
        const long voor = ResidentKiB();
        Venster venster;
        venster.lijst->Vernieuw(nullptr);
        QApplication::processEvents();
        venster.Teken();
        benchmark::DoNotOptimize(venster.lijst->Grid->TextRequests());
        if (groei < 0) groei = ResidentKiB() - voor;
    }
    state.counters["rows"] = double(Boom()->Personenlijst().SortedCount());
    state.counters["rss_first_open_KiB"] = double(groei);
}
BENCHMARK(BM_PersonenlijstOpenen)->Unit(benchmark::kMillisecond);

// As dragging the scroll bar's thumb: 2000 steps of 500 rows, each one drawn.
void BM_PersonenlijstVolledigScrollen(benchmark::State& state)
{
    if (!Boom()) {
        state.SkipWithError("tree not made");
        return;
    }
    Venster venster;
    venster.lijst->Vernieuw(nullptr);
    QApplication::processEvents();
    venster.Teken();
    constexpr int kStappen = 2000;
    const int rijen = venster.lijst->Grid->RowCount() - 1;
    const long voor = ResidentKiB();
    long hoogste = voor;
    const quint64 tekstenVoor = venster.lijst->Grid->TextRequests();
    for (auto _ : state) {
        for (int stap = 0; stap <= kStappen; ++stap) {
            venster.lijst->Grid->ZetTopRow(1 + int(qint64(rijen - 1) * stap / kStappen));
            venster.Teken();
            if (stap % 100 == 0) hoogste = std::max(hoogste, ResidentKiB());
        }
    }
    state.counters["frames"] = kStappen + 1;
    state.counters["texts_per_frame"] =
        double(venster.lijst->Grid->TextRequests() - tekstenVoor) / double(kStappen + 1);
    state.counters["last_top_row"] = venster.lijst->Grid->TopRow();
    state.counters["rss_before_KiB"] = double(voor);
    state.counters["rss_growth_KiB"] = double(std::max(hoogste, ResidentKiB()) - voor);
}
BENCHMARK(BM_PersonenlijstVolledigScrollen)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the list's commands on the million persons

constexpr std::uint32_t kJansens = 100'000;

// Every tenth person is called Jansen: one surname of 100,000 persons, the list
// sorted again by surname and first names.
Stamboom* JansenBoom()
{
    static bool klaar = false;
    Stamboom* boom = Boom();
    if (!boom || klaar) return boom;
    klaar = true;
    const std::uint32_t jansen = boom->Tekstbestand(stwf::Achternaam)->SetText(QStringLiteral("Jansen"), true);
    objPersonenLijst& lijst = boom->Personenlijst();
    std::vector<std::uint32_t> nummers;
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
        nummers.push_back(lijst.SortedAt(i));
    std::sort(nummers.begin(), nummers.end());
    for (std::size_t i = 0; i < nummers.size() && i / 10 < kJansens; i += 10)
        static_cast<void>(lijst.Wijzig(nummers[i], [&](PERSOON_REC& r) { r.Persoon.Achternaam = std::int32_t(jansen); }));
    Nsprogrammasettings::ResetPersonListColumns();
    lijst.Sort(true);
    return boom;
}

struct LijstVenster : Venster
{
    LijstVenster()
    {
        lijst->VolledigMenu = true;
        lijst->Vernieuw(nullptr);
        QApplication::processEvents();
        Teken();
    }
    // Types a text into the first box and lets the pause end: position and count.
    void Zoek(const QString& tekst)
    {
        lijst->Zoekvelden.first()->setText(tekst);
        lijst->TimerTimer();
    }
};

// One key typed into the first box: the box's change and completion (the
// search itself runs after the pause, below).
void BM_ZoekvakToets(benchmark::State& state)
{
    if (!JansenBoom()) return state.SkipWithError("tree not made");
    LijstVenster venster;
    QLineEdit* box = venster.lijst->Zoekvelden.first();
    const QString woord = QStringLiteral("Jansen");
    int i = 0;
    for (auto _ : state) {
        box->clear();
        const QChar letter = woord[i++ % woord.size()];
        QKeyEvent neer(QEvent::KeyPress, Qt::Key_A + (letter.toUpper().unicode() - 'A'), Qt::NoModifier, letter);
        QKeyEvent op(QEvent::KeyRelease, Qt::Key_A + (letter.toUpper().unicode() - 'A'), Qt::NoModifier, letter);
        QApplication::sendEvent(box, &neer);
        QApplication::sendEvent(box, &op);
        venster.lijst->Timer->stop();
    }
}
BENCHMARK(BM_ZoekvakToets)->Unit(benchmark::kMillisecond);

// The search after each key of "Jansen": position and the count of the run.
void BM_ZoekPerToets(benchmark::State& state)
{
    if (!JansenBoom()) return state.SkipWithError("tree not made");
    LijstVenster venster;
    const QString woord = QStringLiteral("Jansen");
    int i = 0;
    for (auto _ : state) {
        venster.Zoek(woord.left(1 + i++ % int(woord.size())));
        benchmark::DoNotOptimize(venster.lijst->Grid->Row());
    }
    state.counters["panel3"] = venster.lijst->Panelen[3]->text().section(QStringLiteral(": "), -1).toDouble();
}
BENCHMARK(BM_ZoekPerToets)->Unit(benchmark::kMillisecond);

// Position and count for the surname of 100,000 persons.
void BM_ZoekAchternaamVanHonderdduizend(benchmark::State& state)
{
    if (!JansenBoom()) return state.SkipWithError("tree not made");
    LijstVenster venster;
    for (auto _ : state) {
        venster.Zoek(QString());
        venster.Zoek(QStringLiteral("Jansen"));
    }
    state.counters["counted"] = venster.lijst->Panelen[3]->text().section(QStringLiteral(": "), -1).toDouble();
}
BENCHMARK(BM_ZoekAchternaamVanHonderdduizend)->Unit(benchmark::kMillisecond);

void BM_AllesSelecteren(benchmark::State& state)
{
    if (!JansenBoom()) return state.SkipWithError("tree not made");
    LijstVenster venster;
    for (auto _ : state) {
        venster.lijst->Grid->ClearRowSelect();
        venster.lijst->MitSelectAllClick();
        venster.Teken();
    }
    state.counters["selected"] = venster.lijst->Grid->SelectedRowCount();
}
BENCHMARK(BM_AllesSelecteren)->Unit(benchmark::kMillisecond);

// Escape: every person shown again, the list rebuilt and the selection cleared.
void BM_Escape(benchmark::State& state)
{
    if (!JansenBoom()) return state.SkipWithError("tree not made");
    LijstVenster venster;
    venster.lijst->Grid->ZetRow(500'000);
    for (auto _ : state) {
        venster.lijst->Grid->SelectRows(1, 100'000);
        venster.lijst->MitFilterGeenClick();
        venster.Teken();
    }
}
BENCHMARK(BM_Escape)->Unit(benchmark::kMillisecond);

QAction* KiezerItem(LijstVenster& venster, const QString& tekst)
{
    QHeaderView* kop = venster.lijst->Grid->horizontalHeader();
    venster.lijst->PopupMenuPopup(kop->mapToGlobal(QPoint(5, kop->height() / 2)));
    for (QAction* a : venster.lijst->PopupMenu->actions())
        if (a->text() == tekst) return a;
    return nullptr;
}

// "Roepnaam" hidden and shown again through the column chooser, each drawn.
void BM_KolomVerbergenEnTonen(benchmark::State& state)
{
    if (!JansenBoom()) return state.SkipWithError("tree not made");
    LijstVenster venster;
    for (auto _ : state) {
        for (int keer = 0; keer < 2; ++keer) {
            QAction* item = KiezerItem(venster, QStringLiteral("Roepnaam"));
            if (!item) return state.SkipWithError("no item");
            item->trigger();
            venster.Teken();
        }
    }
    state.counters["per_click_divisor"] = 2;
}
BENCHMARK(BM_KolomVerbergenEnTonen)->Unit(benchmark::kMillisecond);

// "Standaardinstelling": the default layout and the re-sort of a million persons.
void BM_Standaardinstelling(benchmark::State& state)
{
    if (!JansenBoom()) return state.SkipWithError("tree not made");
    LijstVenster venster;
    for (auto _ : state) {
        QAction* item = KiezerItem(venster, QStringLiteral("Standaardinstelling"));
        if (!item) return state.SkipWithError("no item");
        item->trigger();
        venster.Teken();
    }
}
BENCHMARK(BM_Standaardinstelling)->Unit(benchmark::kMillisecond);

// A kinship group made from 10,000 selected rows: the conditions written and
// the group's members kept.
void BM_GroepUitTienduizendRijen(benchmark::State& state)
{
    Stamboom* boom = JansenBoom();
    if (!boom) return state.SkipWithError("tree not made");
    LijstVenster venster;
    venster.lijst->Grid->ClearRowSelect();
    venster.lijst->Grid->SelectRows(200'001, 10'000);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GROEP g;
        g.SetSoort(GroepSoortVerwanten);
        g.SetNaam(boom->Tekstbestand(stwf::GroepTekst)->SetText(QStringLiteral("Bench %1").arg(++n), true));
        if (!boom->GroepToevoegen(g)) return state.SkipWithError("group not made");
        state.ResumeTiming();
        venster.lijst->VoegSelectieToe(g.Nummer(), VerwantenKeuze());
    }
    std::vector<Conditie<char16_t>> condities;
    boom->GetCondities(std::uint32_t(n), condities);
    state.counters["conditions"] = double(condities.size());
}
BENCHMARK(BM_GroepUitTienduizendRijen)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full scroll with "Relatie", "Symbolen" and "Match" on the screen: 200 pages
// from the first row to the last, each drawn; the time is for all pages.
void BM_ScrollRelatieSymbolenMatch(benchmark::State& state)
{
    if (!JansenBoom()) return state.SkipWithError("tree not made");
    const std::int32_t online = nsStirwen::OnlineState.load();
    nsStirwen::OnlineState = 0;
    auto& k = Nsprogrammasettings::ProgramSettings.PersonsList.Columns;
    // The three columns first, wide enough to be drawn.
    const auto bewaard = k;
    const int vooraan[] = {16, 13, 18, 1, 2};
    for (int p = 0; p < 5; ++p) {
        const int id = vooraan[p];
        const int waar = int(std::find(k.ColumnOrder, k.ColumnOrder + 19, id) - k.ColumnOrder);
        std::swap(k.ColumnOrder[p], k.ColumnOrder[waar]);
        k.ColumnVWidth[id] = std::max(k.ColumnVWidth[id], 120);
    }
    {
        LijstVenster venster;
        constexpr int kPaginas = 200;
        const int rijen = venster.lijst->Grid->RowCount() - 1;
        for (auto _ : state) {
            for (int pagina = 0; pagina <= kPaginas; ++pagina) {
                venster.lijst->Grid->ZetTopRow(1 + int(qint64(rijen - 1) * pagina / kPaginas));
                venster.Teken();
            }
        }
        state.counters["pages"] = kPaginas + 1;
    }
    k = bewaard;
    nsStirwen::OnlineState = online;
}
BENCHMARK(BM_ScrollRelatieSymbolenMatch)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
