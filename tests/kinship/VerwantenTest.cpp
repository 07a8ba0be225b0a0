// The relatives list and its worker: kin pairs by degree, a descendant reached
// twice, the controller's refused start, abort and log lines.

#include "kinship/Verwanten.h"

#include "base/nsStirwen.h"
#include "kinship/KinshipBoom.h"
#include "support/LogCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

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

} // namespace
