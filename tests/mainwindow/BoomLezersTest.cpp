// Everything that reads the open tree stops before the tree goes: the groups
// window's sort caught in the middle of its work by a hook, then the tree
// closed, the program ended or another tree opened; summary windows that let
// go; the side windows (calendar, kinship, facts, persons list, notes,
// material, check list, search results) gone while the tree is still open,
// on a close and at the end of the program; the groups page's worker stopped
// by each switch of the tree's mode (kinship selection, GEDCOM import,
// repair); a groups window put away stops its sort. Also built under
// ThreadSanitizer (tsan_boomlezers).

#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "checks/Controlelijst.h"
#include "filemaint/Bestandreparatie.h"
#include "gedcom/GedcomImportFixture.h"
#include "groups/BoomZoeken.h"
#include "groups/PersonenInGroep.h"
#include "groups/VerwantenBewaar.h"
#include "mainwindow/ControlelijstInstallatie.h"
#include "mainwindow/GroepZijvenster.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "store/TxtFile.h"
#include "tree/BoomLezers.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/TFrmVensters.h"
#include "ui/WhenModal.h"
#include "ui/checks/TekstRapporten.h"
#include "ui/checks/TfrmControle.h"
#include "ui/gedcom/TDlgGedcom.h"
#include "ui/groepen/TDlgSelectie.h"
#include "ui/groepen/TcmpSelectie.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/personenlijst/TFrmZoekresultaat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Holds the first worker that reaches a stop test until it is asked to stop
// (or twenty seconds have passed) and notes what it saw then.
struct Houder
{
    std::atomic<bool> bereikt{false};
    std::atomic<bool> gestopt{false};
    std::atomic<bool> boomOpen{false};
    std::atomic<int> runs{0}; // every run that reached the hook, the held one first

    void Installeer()
    {
        PersonenInGroep::ZetStoptestHaak([this](PersonenInGroep& werker) {
            ++runs;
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

    // "Importeer GEDCOM..." of three persons into the open tree.
    bool ImporteerInOpenBoom()
    {
        m_hoofdvensterDiensten->ImporteerGedcom = m_programmaImport;
        const QString gedcom = m_dir.WriteText(
            QStringLiteral("Klein.ged"), QStringLiteral("0 HEAD\n1 CHAR UTF-8\n"
                                                        "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
                                                        "0 @I1@ INDI\n1 NAME Jan /Bakker/\n1 SEX M\n"
                                                        "0 @I2@ INDI\n1 NAME Anna /Visser/\n1 SEX F\n"
                                                        "0 @I3@ INDI\n1 NAME Piet /Bakker/\n1 SEX M\n"
                                                        "0 TRLR\n"));
        TestHandlerTabel tabel;
        TDlgGedcom::Uitkomst uitkomst = TDlgGedcom::Uitkomst::Geen;
        WhenModal<TDlgGedcom>([&](TDlgGedcom& d) {
            InstalleerTestHandlers(d.Run(), tabel);
            d.Import->setText(gedcom);
            d.ChkHuidig->setChecked(true);
            d.ButImport->click();
            uitkomst = d.LaatsteUitkomst();
            d.butOK->click();
        });
        auto* actie = qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActBestandGedcomImport")));
        EXPECT_NE(actie, nullptr);
        if (!actie) return false;
        actie->trigger();
        return uitkomst == TDlgGedcom::Uitkomst::Gereed;
    }

    // The repair run over the open tree; true when it went well and the held
    // worker had been stopped before its first step.
    bool Repareer(Stamboom& boom)
    {
        std::atomic<bool> gestoptVoorStap{false};
        Bestandreparatie::ZetStapHaak([&](int stap, bool gedaan) {
            if (stap == 1 && !gedaan) gestoptVoorStap = m_houder->gestopt.load();
        });
        nsStirwen::ReadOnlyMode = true;
        OnderhoudAfloop afloop = OnderhoudAfloop::Bezig;
        {
            Bestandreparatie werker(boom);
            werker.Start();
            werker.WaitFor();
            StwThread::CheckSynchronize();
            afloop = werker.Afloop();
        }
        nsStirwen::StoreThreadId = 0;
        nsStirwen::ReadOnlyMode = false;
        Bestandreparatie::ZetStapHaak({});
        EXPECT_EQ(afloop, OnderhoudAfloop::Gelukt);
        return gestoptVoorStap;
    }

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
        EXPECT_EQ(BoomLezers::Aantal(*oud), 0);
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
    ASSERT_GE(BoomLezers::Aantal(*boom), 1);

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

// Storing a kinship selection, a GEDCOM import into the open tree and the
// repair switch the tree to memory mode and back; the groups page's worker
// reads the tree's files and must stop first.
TEST_F(BoomLezersTest, TheGroupsPageWorkerStopsBeforeTheTreeSwitchesItsMode)
{
    // The import may first ask to save the open tree: it stays open.
    m_antwoorden.insert(QStringLiteral("Wijzigingen opslaan?"), QuestionAnswer{6, false});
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
        {"a GEDCOM import into the open tree", [&] { return ImporteerInOpenBoom(); }},
        {"the repair", [&] { return Repareer(boom); }},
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
        // The held run is gone. A switch that shows the person anew (the
        // import) may already have started a fresh run of the groups page:
        // that one reached the hook after the held one, and ends by itself.
        if (Venster().HeeftWerker(TFrmPersoon::Werker::PersonenInGroep)) {
            EXPECT_GE(m_houder->runs.load(), 2);
            QElapsedTimer klok;
            klok.start();
            while (Venster().HeeftWerker(TFrmPersoon::Werker::PersonenInGroep) && klok.elapsed() < 10'000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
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

namespace {

// Notes whether the tree was still open when a window that reads it went.
struct Vertrek
{
    QString naam;
    QPointer<QWidget> venster;
    std::shared_ptr<bool> weg = std::make_shared<bool>(false);
    std::shared_ptr<bool> boomOpen = std::make_shared<bool>(false);
};

Vertrek VolgVertrek(const QString& naam, QWidget* venster)
{
    Vertrek v{naam, venster};
    if (venster)
        QObject::connect(venster, &QObject::destroyed, [weg = v.weg, open = v.boomOpen] {
            *weg = true;
            // The registry of open trees is static: safe to read whatever went.
            *open = !Stamboom::OpenBestanden().empty();
        });
    return v;
}

class ZijvenstersBoomLezersTest : public BoomLezersTest
{
protected:
    void SetUp() override
    {
        BoomLezersTest::SetUp();
        if (!TFrmVensters::Instance()) m_lijst = std::make_unique<TFrmVensters>();
        InstalleerControlelijstEnTekstRapporten();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmControle*>(w)) delete w;
        InstalleerControlelijst({});
        ZetTekstRapporten({});
        m_lijst.reset();
        BoomLezersTest::TearDown();
    }

    // Opens the side windows that read the tree, each started on its work: the
    // calendar, the kinship window (computing the relation of the shown
    // person), the facts window, the persons list, the notes and texts window,
    // the material window, a check list handed over for the tree and the
    // results window of a search.
    std::vector<Vertrek> OpenZijvensters()
    {
        std::vector<Vertrek> vensters;
        // The material window opens only over a tree with material.
        Stamboom& boom = *Venster().Boom();
        const std::uint32_t tekst =
            boom.Tekstbestand(stwf::MateriaalTekst)->SetText(QStringLiteral("foto.jpg"), true);
        ARCHIVE materiaal{static_cast<std::int32_t>(tekst)};
        materiaal.Pad = tekst;
        materiaal.Titel = tekst;
        materiaal.Mediasoort = MediaAfbeelding;
        ARCHIVE_KOPPELING koppeling;
        koppeling.Volgorde = 1;
        koppeling.Vlaggen = 1;
        EXPECT_TRUE(boom.MateriaalToevoegen(boom.Personenlijst().SortedAt(0), LinkSoortPersoon, materiaal,
                                            koppeling));
        const struct
        {
            const char* naam;
            int soort;
        } soorten[] = {
            {"calendar", Zijvensters::kKalender},   {"kinship", Zijvensters::kVerwantschap},
            {"facts", Zijvensters::kFeiten},        {"persons list", Zijvensters::kPersonen},
            {"notes", Zijvensters::kAantekeningen}, {"material", Zijvensters::kMateriaal},
        };
        for (const auto& s : soorten) {
            Venster().ToonZijvenster(s.soort);
            StirwenForm* venster = Zijvensters::Zoek(static_cast<std::uint32_t>(s.soort));
            EXPECT_NE(venster, nullptr) << s.naam;
            vensters.push_back(VolgVertrek(QString::fromLatin1(s.naam), venster));
        }
        std::vector<CONTROLE_REGEL> rijen;
        rijen.emplace_back(static_cast<std::int32_t>(Venster().Boom()->Personenlijst().SortedAt(0)), 0, 0,
                           QStringLiteral("Geboren na overlijden"));
        ZetControlelijst(*Venster().Boom(), std::move(rijen));
        TfrmControle* lijst = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<TfrmControle*>(w)) lijst = c;
        EXPECT_NE(lijst, nullptr) << "check list";
        vensters.push_back(VolgVertrek(QStringLiteral("check list"), lijst));
        // A search on the surname of the first person: its results window.
        const PERSOON_REC eerste = boom.GeefPersoon(boom.Personenlijst().SortedAt(0));
        const QString naam =
            boom.Tekst(TekstBestand::Achternaam, static_cast<std::uint32_t>(eerste.Persoon.Achternaam));
        EXPECT_FALSE(naam.isEmpty());
        WhenModal<TDlgSelectie>([&](TDlgSelectie& d) {
            // Field 81 (surname) contains the name.
            constexpr std::int16_t kBevat = -1991;
            d.Selectie->SetConditie(ConditieRegel(81, 3, kBevat, naam, true, true));
            d.ButOKClick();
        });
        qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActStamboomZoeken")))->trigger();
        TFrmZoekresultaat* resultaten = nullptr;
        for (TFrmZoekresultaat* r : Venster().findChildren<TFrmZoekresultaat*>())
            if (r->isVisible()) resultaten = r;
        EXPECT_NE(resultaten, nullptr) << "search results";
        vensters.push_back(VolgVertrek(QStringLiteral("search results"), resultaten));
        return vensters;
    }

    // Every window went, while the tree was still open.
    static void AllesWegBijOpenBoom(const std::vector<Vertrek>& vensters)
    {
        for (const Vertrek& v : vensters) {
            SCOPED_TRACE(v.naam.toStdString());
            EXPECT_TRUE(*v.weg);
            EXPECT_TRUE(*v.boomOpen);
            EXPECT_TRUE(v.venster.isNull());
        }
    }

    std::unique_ptr<TFrmVensters> m_lijst;
};

} // namespace

// The side windows go before the tree closes, with the groups window's sort
// held in the middle of its work beside them; the close does not wait long.
TEST_F(ZijvenstersBoomLezersTest, TheSideWindowsGoBeforeTheTreeCloses)
{
    Stamboom& boom = OpenMetGroep(QStringLiteral("zijvensters.stwf"), 40);
    const Stamboom* oud = &boom;
    const std::vector<Vertrek> vensters = OpenZijvensters();
    ASSERT_FALSE(SorteerComplement().isNull());
    ASSERT_GE(BoomLezers::Aantal(boom), static_cast<int>(vensters.size()));

    QElapsedTimer klok;
    klok.start();
    ASSERT_TRUE(Venster().WijzigingenOpslaan(true));
    EXPECT_LT(klok.elapsed(), 1000);
    EXPECT_EQ(Venster().Boom(), nullptr);
    EXPECT_TRUE(m_houder->gestopt);
    EXPECT_TRUE(m_houder->boomOpen);
    AllesWegBijOpenBoom(vensters);
    EXPECT_EQ(BoomLezers::Aantal(*oud), 0);
}

TEST_F(ZijvenstersBoomLezersTest, TheSideWindowsGoBeforeTheProgramEnds)
{
    m_antwoorden.insert(QStringLiteral("Stirwen afsluiten?"), QuestionAnswer{6, false});
    OpenMetGroep(QStringLiteral("zijvensters-eind.stwf"), 40);
    const std::vector<Vertrek> vensters = OpenZijvensters();
    ASSERT_FALSE(SorteerComplement().isNull());

    QElapsedTimer klok;
    klok.start();
    EXPECT_TRUE(Venster().close());
    m_venster.reset();
    EXPECT_LT(klok.elapsed(), 1000);
    EXPECT_TRUE(m_houder->gestopt);
    EXPECT_TRUE(m_houder->boomOpen);
    AllesWegBijOpenBoom(vensters);
    nsStirwen::ProgramEnding = false;
}
