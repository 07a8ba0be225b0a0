// Everything that reads the open tree stops before the tree goes: the groups
// window's sort caught in the middle of its work by a hook, then the tree
// closed, the program ended or another tree opened; summary windows that let
// go; the groups page's worker stopped by a switch of the tree's mode; a
// groups window put away stops its sort. Also built under ThreadSanitizer
// (tsan_boomlezers).

#include "BoomVensterFixture.h"

#include "groups/PersonenInGroep.h"
#include "groups/VerwantenBewaar.h"
#include "mainwindow/GroepZijvenster.h"
#include "mainwindow/Zijvensters.h"
#include "store/TxtFile.h"
#include "tree/BoomLezers.h"
#include "tree/Stamboom.h"
#include "ui/personenlijst/TFrmSamenvatting.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Holds the first worker that reaches a stop test until it is asked to stop
// (or twenty seconds have passed) and notes what it saw then.
struct Houder
{
    std::atomic<bool> bereikt{false};
    std::atomic<bool> gestopt{false};
    std::atomic<bool> boomOpen{false};

    void Installeer()
    {
        PersonenInGroep::ZetStoptestHaak([this](PersonenInGroep& werker) {
            if (bereikt.exchange(true)) return;
            const auto eind = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!werker.Terminated() && std::chrono::steady_clock::now() < eind)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The tree's registry of open trees is read under its lock: safe
            // from this thread, also when the tree is gone.
            boomOpen = !Stamboom::OpenBestanden().empty();
            gestopt = werker.Terminated();
        });
    }
    // Serves events until a worker is held; false after thirty seconds.
    bool WachtTotBereikt()
    {
        QElapsedTimer klok;
        klok.start();
        while (!bereikt && klok.elapsed() < 30'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return bereikt;
    }
};

class BoomLezersTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        m_houder = std::make_unique<Houder>();
    }
    void TearDown() override
    {
        PersonenInGroep::ZetStoptestHaak({});
        BoomVensterFixture::TearDown();
    }

    // Opens a saved tree of n persons with one group of the first three.
    Stamboom& OpenMetGroep(const QString& naam, std::uint32_t n)
    {
        const QString pad = BewaardeBoom(naam, n);
        EXPECT_FALSE(pad.isEmpty());
        Venster().show();
        EXPECT_TRUE(Venster().OpenBestand(pad, false));
        Stamboom& boom = *Venster().Boom();
        GROEP g;
        g.SetNaam(boom.Tekstbestand(stwf::GroepTekst)->SetText(QStringLiteral("Familie"), true));
        EXPECT_TRUE(boom.GroepToevoegen(g));
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(boom.GroepKoppelingToevoegen(boom.Personenlijst().SortedAt(i), 1, g.Nummer()));
        m_groep = g.Nummer();
        return boom;
    }

    GroepZijvenster* GroepenVenster()
    {
        auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MitGroepen")));
        EXPECT_NE(opdracht, nullptr);
        if (!opdracht) return nullptr;
        opdracht->setEnabled(true);
        opdracht->trigger();
        return dynamic_cast<GroepZijvenster*>(Zijvensters::Zoek(Zijvensters::kGroepen));
    }

    // The groups window's longest work: the complement of the group, sorted
    // by name; held by the hook in the middle of it.
    QPointer<GroepZijvenster> SorteerComplement()
    {
        GroepZijvenster* venster = GroepenVenster();
        EXPECT_NE(venster, nullptr);
        if (!venster) return nullptr;
        venster->LeesGroepen(static_cast<std::int32_t>(m_groep));
        m_houder->Installeer();
        venster->KlikVinkje(1);
        venster->ButComplement->click();
        EXPECT_TRUE(m_houder->WachtTotBereikt());
        EXPECT_TRUE(venster->Sorteert());
        return venster;
    }

    void SorteringStoptVoorDeBoomGaat(const std::function<bool()>& weg);

    std::unique_ptr<Houder> m_houder;
    std::uint32_t m_groep = 0;
};

} // namespace

// One way the tree goes per test: each with a main window of its own.
void BoomLezersTest::SorteringStoptVoorDeBoomGaat(const std::function<bool()>& weg)
{
    Stamboom& boom = OpenMetGroep(QStringLiteral("lezers.stwf"), 40);
    const Stamboom* oud = &boom;
    const QPointer<GroepZijvenster> venster = SorteerComplement();
    ASSERT_FALSE(venster.isNull());
    ASSERT_TRUE(weg());
    // The worker was asked to stop while the tree was still open, and the
    // window and every entry of the old tree are gone.
    EXPECT_TRUE(m_houder->gestopt);
    EXPECT_TRUE(m_houder->boomOpen);
    EXPECT_TRUE(venster.isNull());
    // (The next tree may be made where the old one was.)
    if (!m_venster || m_venster->Boom() != oud) {
        EXPECT_EQ(boom_lezers::Aantal(*oud), 0);
    }
}

TEST_F(BoomLezersTest, TheGroupsWindowsSortStopsBeforeTheTreeCloses)
{
    SorteringStoptVoorDeBoomGaat([&] { return Venster().WijzigingenOpslaan(true); });
}

TEST_F(BoomLezersTest, TheGroupsWindowsSortStopsBeforeTheProgramEnds)
{
    m_antwoorden.insert(QStringLiteral("Stirwen afsluiten?"), QuestionAnswer{6, false});
    // The main window closes and, the event loop ended, is destroyed.
    SorteringStoptVoorDeBoomGaat([&] {
        const bool dicht = Venster().close();
        m_venster.reset();
        return dicht;
    });
    nsStirwen::ProgramEnding = false;
}

TEST_F(BoomLezersTest, TheGroupsWindowsSortStopsBeforeAnotherTreeOpens)
{
    const QString ander = BewaardeBoom(QStringLiteral("ander.stwf"), 4);
    ASSERT_FALSE(ander.isEmpty());
    SorteringStoptVoorDeBoomGaat([&] { return Venster().OpenBestand(ander, false) && Venster().Boom(); });
}

TEST_F(BoomLezersTest, PuttingTheGroupsWindowAwayStopsItsSortAndShowingItComputesAgain)
{
    OpenMetGroep(QStringLiteral("verbergen.stwf"), 40);
    const QPointer<GroepZijvenster> venster = SorteerComplement();
    ASSERT_FALSE(venster.isNull());
    venster->hide();
    EXPECT_TRUE(m_houder->gestopt);
    EXPECT_FALSE(venster->Sorteert());
    EXPECT_TRUE(venster->Resultaat().empty());
    // Shown again, the groups are read anew and the sort of the shown group
    // runs to its end.
    PersonenInGroep::ZetStoptestHaak({});
    const int gesorteerd = venster->KeerGesorteerd();
    venster->show();
    QElapsedTimer klok;
    klok.start();
    while (venster->Sorteert() && klok.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(venster->Sorteert());
    EXPECT_GT(venster->KeerGesorteerd(), gesorteerd);
    EXPECT_FALSE(venster->Resultaat().empty());
}

TEST_F(BoomLezersTest, SummaryWindowsLetGoOfTheTreeThatCloses)
{
    OpenMetGroep(QStringLiteral("samenvatting.stwf"), 8);
    ASSERT_NE(Venster().Persoon(), nullptr);
    Venster().MenuVensterSamenvattingClick();
    QPointer<TFrmSamenvatting> venster;
    for (TFrmSamenvatting* s : Venster().findChildren<TFrmSamenvatting*>())
        if (s->IsVenster() && s->isVisible()) venster = s;
    ASSERT_FALSE(venster.isNull());
    ASSERT_NE(venster->Persoon(), 0u);
    const Stamboom* boom = Venster().Boom();
    ASSERT_GE(boom_lezers::Aantal(*boom), 1);

    ASSERT_TRUE(Venster().WijzigingenOpslaan(true));
    // Let go at once, gone with the next deferred deletes.
    if (!venster.isNull()) {
        EXPECT_EQ(venster->Persoon(), 0u);
        EXPECT_TRUE(venster->Regels().empty());
        EXPECT_FALSE(venster->isVisible());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(venster.isNull());
}

// Storing a kinship selection switches the tree to memory mode and back; the
// groups page's worker reads the tree's files and must stop first.
TEST_F(BoomLezersTest, TheGroupsPageWorkerStopsBeforeTheTreeSwitchesItsMode)
{
    Stamboom& boom = OpenMetGroep(QStringLiteral("modus.stwf"), 40);
    const struct
    {
        const char* naam;
        std::function<bool()> wissel;
    } gevallen[] = {
        {"storing a kinship selection",
         [&] {
             VerwantenBewaar run(boom, {}, 0);
             return run.Voer(m_groep);
         }},
        {"memory mode and back", [&] { return boom.ZetStatus(false, false) && boom.ZetStatus(true, true); }},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        m_houder = std::make_unique<Houder>();
        m_houder->Installeer();
        Venster().GroepPersonenTonen(m_groep);
        ASSERT_TRUE(m_houder->WachtTotBereikt());
        ASSERT_TRUE(Venster().HeeftWerker(TFrmPersoon::Werker::PersonenInGroep));
        EXPECT_TRUE(g.wissel());
        EXPECT_TRUE(m_houder->gestopt);
        EXPECT_FALSE(Venster().HeeftWerker(TFrmPersoon::Werker::PersonenInGroep));
        PersonenInGroep::ZetStoptestHaak({});
    }
    // Asked again, the members come.
    Venster().GroepPersonenTonen(m_groep);
    QElapsedTimer klok;
    klok.start();
    while (!Venster().GroepLedenKlaar() && klok.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(Venster().GroepLedenKlaar());
}
