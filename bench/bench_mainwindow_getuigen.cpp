// The witness and relation-form commands of the main window on a tree of many
// persons, each from the command to the redisplayed page: linking a birth
// witness through the relation dialog (answered at once), unlinking it after
// the question (answered yes), and changing a relation with ten witnesses from
// marriage to registered partnership and back. The dialog's person list is a
// stand-in that only remembers the person it is positioned on, so the figures
// are the commands' and not the list's.

#include "HoofdvensterBench.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/TFrmPersoon.h"
#include "personmodel/PersonComplete.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/TdlgQuestion.h"
#include "ui/persoon/TFrmPersoonPaginas.h"
#include "ui/relatie/TDlgRelatie.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace hoofdvenster_bench;

class StandInLijst : public QWidget, public RelatieLijst
{
public:
    explicit StandInLijst(QWidget* ouder) : QWidget(ouder) {}
    void ZetStamboom(Stamboom*) override {}
    void Vernieuw(const PERSOON_REC& probe) override { m_huidig = probe.Persoon.Nummer; }
    std::uint32_t HuidigePersoon() const override { return m_huidig; }
    void WisSelectie() override { m_huidig = 0; }

private:
    std::uint32_t m_huidig = 0;
};

// Answers the relation dialog at each showing: the person, then OK.
class Beantwoorder : public QObject
{
public:
    Beantwoorder(TDlgRelatie& dlg, Stamboom& boom) : m_dlg(dlg), m_boom(boom)
    {
        dlg.installEventFilter(this);
    }
    std::uint32_t getuige = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            QTimer::singleShot(0, &m_dlg, [this] {
                m_dlg.Lijst()->Vernieuw(m_boom.GeefPersoon(getuige));
                m_dlg.ButKiesUitLijst->click();
                m_dlg.ButOK->click();
            });
        return false;
    }

private:
    TDlgRelatie& m_dlg;
    Stamboom& m_boom;
};

struct Opstelling
{
    Omgeving omgeving;
    std::unique_ptr<TFrmPersoon> venster;
    TFrmPersoonPaginas* paginas = nullptr;
    std::unique_ptr<TDlgRelatie> dlg;

    // Opens a copy of the cached tree; an error text when that failed, else none.
    const char* Open(std::uint32_t personen)
    {
        const QString bron = GecachteBoom(personen);
        if (bron.isEmpty()) return "the tree could not be generated";
        const QString container = omgeving.map.filePath(QStringLiteral("Getuigen.stwf"));
        if (!QFile::copy(bron, container)) return "the tree could not be copied";
        QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
        dlg = std::make_unique<TDlgRelatie>(nullptr,
                                            [](QWidget* eigenaar) { return new StandInLijst(eigenaar); });
        venster = std::make_unique<TFrmPersoon>(omgeving.diensten);
        venster->show();
        if (!BestandOpenen::OpenBestand(*venster, container, false)) return "the tree could not be opened";
        paginas = venster->findChild<TFrmPersoonPaginas*>();
        if (!paginas) return "no person pages";
        return nullptr;
    }

    PersonComplete* Model() const
    {
        const auto* p = dynamic_cast<const PersoonCompleet*>(venster->Persoon());
        return p ? &p->Model() : nullptr;
    }

    ~Opstelling()
    {
        venster.reset();
        dlg.reset();
    }
};

// A person that is not n.
std::uint32_t Ander(Stamboom& boom, std::uint32_t n, std::uint32_t stap)
{
    const auto& lijst = boom.Personenlijst();
    return lijst.SortedAt((lijst.Pos(boom.GeefPersoon(n)) + stap) % lijst.SortedCount());
}

// Links a birth witness to the shown person and unlinks him again, timing
// the link (koppelen) or the unlink.
void GetuigeHeenEnWeer(benchmark::State& state, bool koppelen)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) {
        state.SkipWithError(fout);
        return;
    }
    Stamboom& boom = *o.venster->Boom();
    Beantwoorder antwoord(*o.dlg, boom);
    antwoord.getuige = Ander(boom, o.venster->Persoon()->Nummer(), 7);
    ZetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{6, false}; });
    for (auto _ : state) {
        if (!koppelen) state.PauseTiming();
        o.venster->GetuigeGNieuwClick();
        if (koppelen) state.PauseTiming();
        if (o.Model()->GeboorteGetuigen.size() != 1) state.SkipWithError("the witness was not linked");
        if (!koppelen) state.ResumeTiming();
        o.venster->GetuigeVerwijderen(QStringLiteral("GrdGetuigen"));
        if (koppelen) state.ResumeTiming();
    }
    if (!o.Model()->GeboorteGetuigen.empty()) state.SkipWithError("the witness was not unlinked");
    ZetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{7, false}; });
}

void BM_GetuigeKoppelen(benchmark::State& state)
{
    GetuigeHeenEnWeer(state, true);
}

void BM_GetuigeOntkoppelen(benchmark::State& state)
{
    GetuigeHeenEnWeer(state, false);
}

void BM_RelatievormMetTienGetuigen(benchmark::State& state)
{
    Opstelling o;
    if (const char* fout = o.Open(std::uint32_t(state.range(0)))) {
        state.SkipWithError(fout);
        return;
    }
    Stamboom& boom = *o.venster->Boom();
    // A person with a marriage: the start person or one of the next ones.
    std::uint32_t persoon = o.venster->Persoon()->Nummer();
    for (int i = 0; i < 200 && (o.Model()->Partners.empty() || o.Model()->CurrentRelation().Relatievorm != 0);
         ++i) {
        persoon = Ander(boom, persoon, 1);
        o.venster->GaNaarPersoon(persoon, false);
    }
    PersonComplete* model = o.Model();
    if (model->Partners.empty()) {
        state.SkipWithError("no married person found");
        return;
    }
    const HUWELIJK relatie = model->CurrentRelation();
    for (std::uint32_t i = 0; i < 10; ++i) {
        RELATIE_IDX e(std::uint32_t(relatie.Persoon1));
        e.AnderePersoon = Ander(boom, persoon, 100 + i);
        e.RelatieCode = std::uint32_t(relatie.RelatieCode);
        e.Type = RelatieGetuigeHuwelijk;
        (void)boom.RelatieToevoegen(e, false);
    }
    o.venster->ToonPersoon(false, false, true);
    if (o.Model()->CurrentRelationWitnesses().size() != 10) {
        state.SkipWithError("the ten witnesses were not linked");
        return;
    }
    auto* partnerschap = qobject_cast<QAction*>(o.paginas->Control(QStringLiteral("_REGI2")));
    auto* huwelijk = qobject_cast<QAction*>(o.paginas->Control(QStringLiteral("_MARR2")));
    bool heen = true;
    for (auto _ : state) {
        o.venster->_MARR2Click(heen ? partnerschap : huwelijk);
        heen = !heen;
    }
    if (o.Model()->CurrentRelationWitnesses().size() != 10) state.SkipWithError("witnesses lost");
}

} // namespace

BENCHMARK(BM_GetuigeKoppelen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GetuigeOntkoppelen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RelatievormMetTienGetuigen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
