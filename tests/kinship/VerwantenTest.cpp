// The relatives list and its worker: kin pairs by degree, a descendant reached
// twice, the controller's refused start, abort and log lines.

#include "kinship/Verwanten.h"

#include "base/nsStirwen.h"
#include "kinship/KinshipBoom.h"
#include "support/LogCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

using Paren = std::map<std::uint32_t, std::pair<KinPair, KinPair>>;

// P (man) with parents F and M, grandparents GF and GM (F's), a full sister S,
// a half brother H through M only (father O), a daughter E and a son C with
// his wife W, and G the child of E and C.
struct VerwantenFamilie : ::testing::Test
{
    KinshipBoom t;
    std::uint32_t GF = t.Man(), GM = t.Vrouw(), F = t.Kind(true, GF, GM), M = t.Vrouw(), O = t.Man(),
                  P = t.Kind(true, F, M), S = t.Kind(false, F, M), H = t.Kind(true, O, M), W = t.Vrouw(),
                  E = t.Kind(false, P, W), C = t.Kind(true, P, W), G = t.Kind(true, C, E);

    Paren Run(int graad)
    {
        const Stamboom& boom = t.Boom();
        objVerwantenLijst lijst(&boom);
        ThreadVerwanten controller;
        controller.Start(boom, boom.GeefPersoon(P), lijst, graad);
        controller.WaitAndStop();
        EXPECT_TRUE(controller.Gestopt());
        Paren uit;
        for (int i = 0; i < lijst.Count(); ++i) {
            const PERSOON_REC& r = lijst.Persoon(i);
            uit[r.Persoon.Nummer] = {r.CodeA(), r.CodeB()};
        }
        return uit;
    }
};

TEST_F(VerwantenFamilie, KinPairsByDegree)
{
    const KinPair geen;
    EXPECT_EQ(Run(0), (Paren{{P, {KinPair(1, 1), geen}}}));
    EXPECT_EQ(Run(1), (Paren{{P, {KinPair(1, 1), geen}},
                             {F, {KinPair(2, 1), geen}},
                             {M, {KinPair(3, 1), geen}},
                             {E, {KinPair(1, 2), geen}},
                             {C, {KinPair(1, 2), geen}}}));
    // Full sister through both parents, half brother through the mother only;
    // G is reached through E (path 6) and C (path 4) and keeps the lower.
    EXPECT_EQ(Run(2), (Paren{{P, {KinPair(1, 1), geen}},
                             {F, {KinPair(2, 1), geen}},
                             {M, {KinPair(3, 1), geen}},
                             {GF, {KinPair(4, 1), geen}},
                             {GM, {KinPair(5, 1), geen}},
                             {S, {KinPair(2, 2), KinPair(3, 3)}},
                             {H, {KinPair(3, 3), geen}},
                             {E, {KinPair(1, 2), geen}},
                             {C, {KinPair(1, 2), geen}},
                             {G, {KinPair(1, 4), geen}}}));
}

TEST_F(VerwantenFamilie, TheOrderEndsWithTheNumber)
{
    const Stamboom& boom = t.Boom();
    objVerwantenLijst lijst(&boom);
    for (std::uint32_t n : {C, E, S}) {
        PERSOON_REC r = boom.GeefPersoon(n);
        r.ZetCodeA(n == S ? KinPair(2, 2) : KinPair(1, 2));
        lijst.Toevoegen(r);
    }
    lijst.Toevoegen(boom.GeefPersoon(C)); // a number already there adds nothing
    lijst.Sorteer();
    EXPECT_EQ(lijst.Volgorde(), (std::vector<std::uint32_t>{E, C, S}));
    EXPECT_EQ(lijst.Zoek(W).Persoon.Nummer, 0u);
    EXPECT_EQ(lijst.Persoon(3).Persoon.Nummer, 0u);
}

// A pedigree of five full generations above P.
struct VerwantenVoorgeslacht : ::testing::Test
{
    KinshipBoom t;
    std::uint32_t P = t.Man();
    VerwantenVoorgeslacht()
    {
        std::vector<std::uint32_t> laag{P};
        for (int g = 0; g < 5; ++g) {
            std::vector<std::uint32_t> hoger;
            for (std::uint32_t k : laag) {
                const std::uint32_t v = t.Man(), m = t.Vrouw();
                t.Ouder(k, v);
                t.Ouder(k, m);
                hoger.insert(hoger.end(), {v, m});
            }
            laag = hoger;
        }
    }
};

TEST_F(VerwantenVoorgeslacht, TheControllerLogsItsStartsAndStops)
{
    const Stamboom& boom = t.Boom();
    const bool vorige = nsStirwen::TestMode.exchange(true);
    LogCapture log;
    objVerwantenLijst lijst(&boom);
    objVerwantenLijst tweede(&boom);
    ThreadVerwanten controller;
    controller.Stop(false);
    controller.Start(boom, boom.GeefPersoon(P), lijst, 5);
    controller.Start(boom, boom.GeefPersoon(P), tweede, 5);
    controller.WaitAndStop();
    nsStirwen::TestMode = vorige;
    EXPECT_EQ(lijst.Count(), 63);
    EXPECT_EQ(tweede.Count(), 0);
    QStringList regels;
    for (const QString& regel : log.Lines()) {
        const qsizetype pijl = regel.indexOf(QStringLiteral(" -> "));
        regels << (pijl < 0 ? regel : regel.mid(pijl + 4));
    }
    ASSERT_GE(regels.size(), 5);
    EXPECT_TRUE(
        regels[0].endsWith(QStringLiteral(" stop verwanten-thread [00000000]: thread was niet gestart")));
    EXPECT_EQ(regels[1], QString());
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^00:00:00:00 start verwanten-thread \\[[0-9A-F]{8}\\]$"))
                    .match(regels[2])
                    .hasMatch())
        << regels[2].toStdString();
    const QString id = regels[2].mid(QStringLiteral("00:00:00:00 start verwanten-thread [").size(), 8);
    EXPECT_EQ(regels[3], QString());
    EXPECT_EQ(regels[4], QStringLiteral("00:00:00:00 start verwanten-thread [") + id +
                             QStringLiteral("]: [FOUT] thread loopt nog"));
}

// Each number once, and every pair as the complete run gave it.
void VerwachtDeelVan(const objVerwantenLijst& deel, const objVerwantenLijst& heel)
{
    std::set<std::uint32_t> gezien;
    for (int i = 0; i < deel.Count(); ++i) {
        const PERSOON_REC& r = deel.Persoon(i);
        EXPECT_TRUE(gezien.insert(r.Persoon.Nummer).second) << r.Persoon.Nummer;
        const PERSOON_REC& h = heel.Zoek(r.Persoon.Nummer);
        ASSERT_EQ(h.Persoon.Nummer, r.Persoon.Nummer);
        EXPECT_EQ(r.CodeA(), h.CodeA()) << r.Persoon.Nummer;
    }
}

// An abort while the worker runs: the controller is idle at once, the worker
// is gone, nothing of it runs afterwards and the list keeps what was added.
// Even rounds abort from the event loop right after the k-th ancestor (as a
// click handled between the worker's calls does), so k ancestors are listed
// (k + 1 when the worker had begun the next); odd rounds abort whenever the main thread gets to it, which is
// often after the worker has ended and freed itself.
TEST_F(VerwantenVoorgeslacht, AnAbortKeepsThePartialList)
{
    const Stamboom& boom = t.Boom();
    objVerwantenLijst heel(&boom);
    {
        ThreadVerwanten controller;
        controller.Start(boom, boom.GeefPersoon(P), heel, 5);
        controller.WaitAndStop();
    }
    ASSERT_EQ(heel.Count(), 63);

    for (int ronde = 0; ronde < 200; ++ronde) {
        const bool opTijd = ronde % 2 == 0;
        const int k = 1 + ronde / 2 % 62;
        objVerwantenLijst lijst(&boom);
        ThreadVerwanten controller;
        int gedaan = 0;
        bool geeindigd = false;
        controller.Start(
            boom, boom.GeefPersoon(P), lijst, 5,
            [&](int, int g) {
                gedaan = g;
                if (opTijd && g == k) StwThread::Queue([&] { controller.Stop(false); });
            },
            [&] { geeindigd = true; });
        while (opTijd ? !controller.Gestopt() : gedaan < 2)
            StwThread::CheckSynchronize();
        controller.Stop(false);
        ASSERT_TRUE(controller.Gestopt());
        if (opTijd) {
            EXPECT_FALSE(geeindigd) << "the end callback ran for an aborted worker";
            // The worker tests the stop between its calls: the ancestor it
            // had begun when the stop came may still be listed, no further.
            EXPECT_GE(lijst.Count(), k) << "round " << ronde;
            EXPECT_LE(lijst.Count(), k + 1) << "round " << ronde;
        } else {
            EXPECT_GE(lijst.Count(), 2);
        }
        VerwachtDeelVan(lijst, heel);
        // Nothing of the stopped worker is left to run.
        const int nu = lijst.Count();
        StwThread::CheckSynchronize();
        EXPECT_EQ(lijst.Count(), nu);
        if (::testing::Test::HasFailure()) break;
    }
}

// A worker that ends by itself frees itself; the controller lets go of it at
// that moment, also when the end callback does not acknowledge the end, so a
// later abort, a new start and the controller's end touch nothing freed.
TEST_F(VerwantenVoorgeslacht, AWorkerThatEndedByItselfIsNotTouchedAgain)
{
    const Stamboom& boom = t.Boom();
    for (const bool bevestig : {false, true}) {
        const bool vorige = nsStirwen::TestMode.exchange(true);
        LogCapture log;
        objVerwantenLijst lijst(&boom);
        ThreadVerwanten controller;
        int einden = 0;
        controller.Start(boom, boom.GeefPersoon(P), lijst, 5, {}, [&] {
            ++einden;
            if (bevestig) controller.Stop(true);
        });
        // Serve the run, its end notification and the worker's self-deletion.
        while (einden == 0)
            StwThread::CheckSynchronize();
        for (int i = 0; i < 20; ++i) {
            StwThread::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(controller.Gestopt());
        EXPECT_EQ(lijst.Count(), 63);
        controller.Stop(false);
        nsStirwen::TestMode = vorige;
        // The acknowledgement names the worker that ended; the later abort
        // finds the controller idle.
        QStringList stops;
        QString id;
        for (const QString& regel : log.Lines()) {
            if (regel.contains(QStringLiteral(" stop verwanten-thread ["))) stops << regel;
            const qsizetype at = regel.indexOf(QStringLiteral("start verwanten-thread ["));
            if (at >= 0) id = regel.mid(at + QStringLiteral("start verwanten-thread [").size(), 8);
        }
        ASSERT_EQ(stops.size(), bevestig ? 2 : 1);
        if (bevestig) {
            EXPECT_TRUE(stops[0].endsWith(QStringLiteral("[") + id + QStringLiteral("]: normaal gestopt")))
                << stops[0].toStdString();
        }
        EXPECT_TRUE(stops.back().endsWith(QStringLiteral("[00000000]: thread was niet gestart")))
            << stops.back().toStdString();

        objVerwantenLijst tweede(&boom);
        controller.Start(boom, boom.GeefPersoon(P), tweede, 1);
        controller.WaitAndStop();
        EXPECT_EQ(tweede.Count(), 3) << "a new start after the end is accepted";
        EXPECT_EQ(einden, 1);
    }
}

// Waiting for the worker with the caller's stop test (storing a kinship
// selection): answering no runs it to its end, answering yes stops it at its
// next call and leaves what was added.
TEST_F(VerwantenVoorgeslacht, TheCallersStopTestEndsTheWait)
{
    const Stamboom& boom = t.Boom();
    for (const int stopBij : {0, 1}) {
        SCOPED_TRACE(stopBij);
        objVerwantenLijst lijst(&boom);
        ThreadVerwanten controller;
        controller.Start(boom, boom.GeefPersoon(P), lijst, 5);
        int gevraagd = 0;
        // 0: never; 1: yes at the first question, which comes with the
        // worker's first call (the questions come at most every 10 ms).
        const bool klaar = controller.WaitAndStop([&] { return stopBij != 0 && ++gevraagd >= stopBij; });
        EXPECT_TRUE(controller.Gestopt());
        EXPECT_EQ(klaar, stopBij == 0);
        if (stopBij == 0)
            EXPECT_EQ(lijst.Count(), 63);
        else
            EXPECT_EQ(lijst.Count(), 0);
    }
}

// The relatives sort asks its stop test at least every 10,000 persons, also
// while it reads their keys; a stop leaves the order as it was.
TEST(VerwantenSorteer, TheStopIsAskedAtLeastEveryTenThousandPersons)
{
    objVerwantenLijst lijst;
    constexpr std::uint32_t n = 25'000;
    for (std::uint32_t i = n; i >= 1; --i) {
        PERSOON_REC r;
        r.Persoon.Nummer = i;
        lijst.Toevoegen(r);
    }
    const std::vector<std::uint32_t> voor = lijst.Volgorde();
    int gevraagd = 0;
    EXPECT_FALSE(lijst.Sorteer([&] { return ++gevraagd == 2; }));
    EXPECT_EQ(lijst.Volgorde(), voor);
    gevraagd = 0;
    EXPECT_TRUE(lijst.Sorteer([&] {
        ++gevraagd;
        return false;
    }));
    // Three times while the keys are read, once for the one block.
    EXPECT_GE(gevraagd, int(n / 10'000) + 1);
    EXPECT_EQ(lijst.Volgorde().front(), 1u);
}

} // namespace
