// The facts and groups pages of the main window on a tree of a million persons:
// adding a fact with all four "Ook toevoegen bij:" boxes for a person with two
// parents, three brothers and sisters, a partner and two children (nine facts
// written, the person shown again); the groups page of a person in 200 groups;
// a group of every person of the tree shown once its members worker has ended;
// and the kinship-group submenu with 1,000 kinship groups. The tree is the one
// the window-open benchmark generates and keeps in the system's temporary
// folder; each benchmark works on a copy.

#include "HoofdvensterBench.h"
#include "groups/PersonenInGroep.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"
#include "personmodel/PersonComplete.h"
#include "person/RelatieIdx.h"
#include "personmodel/VerwantenKoppelen.h"
#include "store/JoinFile.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/TFrmPersoonPaginas.h"
#include "ui/aantekeningen/TDlgFeit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace hoofdvenster_bench;

struct Opstelling
{
    Omgeving omgeving;
    std::unique_ptr<TFrmPersoon> venster;
    TFrmPersoonPaginas* paginas = nullptr;

    // Opens a copy of the cached tree; an error text when that failed, else none.
    const char* Open(std::uint32_t personen)
    {
        const QString bron = GecachteBoom(personen);
        if (bron.isEmpty()) return "the tree could not be generated";
        const QString container = omgeving.map.filePath(QStringLiteral("Tabbladen.stwf"));
        if (!QFile::copy(bron, container)) return "the tree could not be copied";
        QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
        venster = std::make_unique<TFrmPersoon>(omgeving.diensten);
        venster->resize(1000, 700);
        venster->show();
        if (!BestandOpenen::OpenBestand(*venster, container, false)) return "the tree could not be opened";
        paginas = venster->findChild<TFrmPersoonPaginas*>();
        if (!paginas) return "no person pages";
        return nullptr;
    }

    Stamboom& Boom() const { return *venster->Boom(); }

    PersonComplete* Model() const
    {
        const auto* p = dynamic_cast<const PersoonCompleet*>(venster->Persoon());
        return p ? &p->Model() : nullptr;
    }

    std::uint32_t Nieuw(const QString& voornaam, std::int16_t geslacht = GeslachtMan)
    {
        PERSOON_REC nieuw;
        nieuw.Persoon.Geslacht = geslacht;
        nieuw.Persoon.Voornamen = Boom().Tekstbestand(stwf::Voornaam)->SetText(voornaam, true);
        return Boom().PersoonToevoegen(nieuw, true);
    }

    std::uint32_t Groep(const QString& naam, std::uint32_t soort)
    {
        GROEP g;
        g.SetNaam(Boom().Tekstbestand(stwf::GroepTekst)->SetText(naam, true));
        g.SetSoort(soort);
        return Boom().GroepToevoegen(g) ? g.Nummer() : 0;
    }

    ~Opstelling()
    {
        venster.reset();
    }
};

// A new person with two parents, three brothers and sisters, a partner and two
// children; 0 when a link was refused.
std::uint32_t MaakFamilie(Opstelling& o)
{
    const std::uint32_t persoon = o.Nieuw(QStringLiteral("Persoon"));
    const std::uint32_t vader = o.Nieuw(QStringLiteral("Vader"));
    const std::uint32_t moeder = o.Nieuw(QStringLiteral("Moeder"), GeslachtVrouw);
    const std::uint32_t partner = o.Nieuw(QStringLiteral("Partner"), GeslachtVrouw);
    KoppelGesprek ja;
    ja.Vraag = [](const QString&) { return true; };
    VerwantenKoppelen k(o.Boom(), ja);
    if (k.PartnerKoppelen(vader, moeder, 0) == 0) return 0;
    std::vector<std::uint32_t> kinderen = {persoon};
    for (const char* naam : {"Broer1", "Broer2", "Zus"}) kinderen.push_back(o.Nieuw(QString::fromLatin1(naam)));
    for (std::uint32_t kind : kinderen) {
        if (!k.KoppelOuderKind(vader, 0, -1, kind, 0)) return 0;
        if (o.Boom().ZoekRelatie(moeder, kind, RelatieKind).Persoon == 0 && !k.KoppelOuderKind(moeder, 0, -1, kind, 0))
            return 0;
    }
    if (k.PartnerKoppelen(persoon, partner, 0) == 0) return 0;
    for (const char* naam : {"Kind1", "Kind2"})
        if (!k.KoppelOuderKind(persoon, 0, -1, o.Nieuw(QString::fromLatin1(naam)), 0)) return 0;
    return persoon;
}

// "Feit toevoegen" with the four boxes ticked: an occupation for the person and
// eight relatives, then the person shown again.
void BM_FeitMetVierVakjes(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) return state.SkipWithError(fout);
    const std::uint32_t persoon = MaakFamilie(o);
    if (persoon == 0) return state.SkipWithError("the family could not be made");
    o.venster->GaNaarPersoon(persoon, false);
    PersonComplete* model = o.Model();
    if (!model || model->Ouders.size() != 2 || model->Kinderen.size() != 2 || model->Partners.size() != 1)
        return state.SkipWithError("the family is not shown");
    o.omgeving.diensten->RunFeitDialoog = [](TDlgFeit& d) {
        d.CmbSoort->setCurrentIndex(TDlgFeit::Positie(1));
        d.EdtReligie->setText(QStringLiteral("Smid"));
        for (QCheckBox* box : {d.ChkOuders, d.ChkGezin, d.ChkPartner, d.ChkKinderen}) box->setChecked(true);
        return TDlgFeit::kOK;
    };
    std::size_t voor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        voor = o.Model()->Feiten.size();
        state.ResumeTiming();
        o.venster->Feittoevoegen1Click();
    }
    if (o.Model()->Feiten.size() != voor + 1) state.SkipWithError("the fact was not added");
    state.counters["facts_written"] = 9;
}
BENCHMARK(BM_FeitMetVierVakjes)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);

// The groups page of a person in 200 groups of a few members each: the page's
// refresh (captions, the row of the last shown group, the start of the members
// collection) with the page shown and its grid repainted.
void BM_GroepenpaginaTweehonderdGroepen(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) return state.SkipWithError(fout);
    const auto& lijst = o.Boom().Personenlijst();
    const std::uint32_t persoon = lijst.SortedAt(lijst.SortedCount() / 2);
    std::vector<GROEP_KOPPELING> links;
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t groep = o.Groep(QStringLiteral("Groep %1").arg(i, 3, 10, QLatin1Char('0')), 0);
        if (groep == 0) return state.SkipWithError("a group could not be made");
        GROEP_KOPPELING link;
        link.Nummer1 = persoon;
        link.Soort1 = 1;
        link.Nummer2 = groep;
        link.Soort2 = LinkSoortGroep;
        links.push_back(link);
        for (int j = 1; j <= 5; ++j) {
            link.Nummer1 = lijst.SortedAt((lijst.SortedCount() / 3 + std::size_t(i) * 7 + std::size_t(j)) %
                                          lijst.SortedCount());
            links.push_back(link);
        }
    }
    if (!o.Boom().GroepKoppelingenToevoegen(links)) return state.SkipWithError("the memberships were not written");
    o.venster->GaNaarPersoon(persoon, false);
    o.paginas->KiesPagina("TabGroepen");
    if (o.Model()->Groepen.size() != 200) return state.SkipWithError("the person is not in 200 groups");
    auto* grid = qobject_cast<TAdvStringGrid*>(o.venster->Control(QStringLiteral("GrdGroep")));
    for (auto _ : state) {
        o.venster->TabGroepenVernieuwen();
        grid->viewport()->repaint();
        state.PauseTiming();
        for (int i = 0; i < 1000 && !o.venster->GroepLedenKlaar(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["groups"] = double(o.Model()->Groepen.size());
}
BENCHMARK(BM_GroepenpaginaTweehonderdGroepen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same page shown by the person's whole redisplay (the window rebuilt for
// the person), for comparison.
void BM_PersoonInTweehonderdGroepenTonen(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) return state.SkipWithError(fout);
    const auto& lijst = o.Boom().Personenlijst();
    const std::uint32_t persoon = lijst.SortedAt(lijst.SortedCount() / 2);
    std::vector<GROEP_KOPPELING> links;
    for (int i = 0; i < 200; ++i) {
        GROEP_KOPPELING link;
        link.Nummer1 = persoon;
        link.Soort1 = 1;
        link.Nummer2 = o.Groep(QStringLiteral("Groep %1").arg(i), 0);
        link.Soort2 = LinkSoortGroep;
        links.push_back(link);
    }
    if (!o.Boom().GroepKoppelingenToevoegen(links)) return state.SkipWithError("the memberships were not written");
    o.venster->GaNaarPersoon(persoon, false);
    o.paginas->KiesPagina("TabGroepen");
    for (auto _ : state) {
        o.venster->GaNaarPersoon(persoon, false);
        o.venster->repaint();
    }
    state.counters["groups"] = double(o.Model()->Groepen.size());
}
BENCHMARK(BM_PersoonInTweehonderdGroepenTonen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);

// A group of every person of the tree: the collection is started and left to
// end (not timed; the worker's own time is given as a counter), then the time
// from the end of the worker to the members grid drawn with its caption: the
// hand-over on the main thread, the grid's row count and the visible cells.
void BM_MiljoenLedenNaWerker(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) return state.SkipWithError(fout);
    const auto& lijst = o.Boom().Personenlijst();
    const std::uint32_t groep = o.Groep(QStringLiteral("Iedereen"), 0);
    if (groep == 0) return state.SkipWithError("the group could not be made");
    std::vector<GROEP_KOPPELING> links;
    links.reserve(lijst.SortedCount());
    for (std::size_t i = 0; i < lijst.SortedCount(); ++i) {
        GROEP_KOPPELING link;
        link.Nummer1 = lijst.SortedAt(i);
        link.Soort1 = 1;
        link.Nummer2 = groep;
        link.Soort2 = LinkSoortGroep;
        links.push_back(link);
    }
    if (!o.Boom().GroepKoppelingenToevoegen(links)) return state.SkipWithError("the memberships were not written");
    const std::uint32_t persoon = lijst.SortedAt(lijst.SortedCount() / 2);
    o.venster->GaNaarPersoon(persoon, false);
    o.paginas->KiesPagina("TabGroepen");
    // The worker alone, on this thread's behalf: how long a collection takes.
    QElapsedTimer klok;
    klok.start();
    {
        PersonenInGroep werker(groep, {}, o.Boom());
        werker.ZetFreeOnTerminate(false);
        werker.Start();
        werker.WaitFor();
        if (werker.Lijst().size() != lijst.SortedCount())
            return state.SkipWithError("the worker did not collect every person");
    }
    const qint64 werkerMs = klok.elapsed();
    auto* grid = qobject_cast<TAdvStringGrid*>(o.venster->Control(QStringLiteral("GrdGroepPersonen")));
    for (auto _ : state) {
        state.PauseTiming();
        o.venster->GroepPersonenTonen(groep);
        // The worker runs and then waits for the main thread to take its list.
        std::this_thread::sleep_for(std::chrono::milliseconds(werkerMs * 2 + 200));
        state.ResumeTiming();
        while (!o.venster->GroepLedenKlaar())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        grid->viewport()->repaint();
    }
    if (o.Model()->GroepPersonen().size() != lijst.SortedCount()) state.SkipWithError("not every member is shown");
    state.counters["members"] = double(o.Model()->GroepPersonen().size());
    state.counters["worker_ms"] = double(werkerMs);
}
BENCHMARK(BM_MiljoenLedenNaWerker)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Persoon > Groep > Toevoegen aan bestaande groep" rebuilt as the menu opens,
// with 1,000 kinship groups in mixed case.
void BM_VerwantengroepMenuDuizend(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) return state.SkipWithError(fout);
    for (int i = 0; i < 1000; ++i) {
        const QString naam = (i % 2 ? QStringLiteral("familie %1") : QStringLiteral("Familie %1")).arg((i * 7919) % 1000);
        if (o.Groep(naam, 2) == 0) return state.SkipWithError("a group could not be made");
    }
    auto* menu = o.venster->findChild<QMenu*>(QStringLiteral("MitToevoegenBestaandeGroep"));
    if (!menu) return state.SkipWithError("no kinship-group submenu");
    for (auto _ : state) o.venster->MenuPersoonClick();
    state.counters["items"] = double(menu->actions().size());
    if (menu->actions().size() != 1000) state.SkipWithError("the submenu does not list 1,000 groups");
}
BENCHMARK(BM_VerwantengroepMenuDuizend)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
