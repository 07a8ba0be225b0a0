#include "kinship/AncestorList.h"

#include "kinship/KinshipBoom.h"
#include "reports/StamboomGeneratorFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using kinship::AncestorList;
using kinship::AscentList;

namespace {

using Lijst =
    std::map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>>; // number -> (person, reliability)

Lijst Inhoud(const AncestorList& l)
{
    Lijst uit;
    for (const auto& [nummer, e] : l.PersonByNumber())
        uit[nummer] = {e.Person, e.Reliability};
    return uit;
}

// P's pedigree: the father's line is walked first (lower person numbers), X is
// the father's father's father (8) and the mother's father (6); F has an
// adoptive father; FM has a parent of unknown sex with a father of its own.
struct Stamboom8Naar6 : ::testing::Test
{
    KinshipBoom t;
    std::uint32_t P = t.Man(), AF = t.Man(), F = t.Man(), M = t.Vrouw(), FF = t.Man(), FM = t.Vrouw(),
                  X = t.Man(), FFM = t.Vrouw(), MM = t.Vrouw(), XF = t.Man(), XM = t.Vrouw(),
                  U = t.Onbekend(), UU = t.Man(), Q = t.Man(), W = t.Vrouw();
    Stamboom8Naar6()
    {
        t.Ouder(P, F);
        t.Ouder(P, M);
        t.Ouder(F, AF, 0, SubsoortAdoptie);
        t.Ouder(F, FF);
        t.Ouder(F, FM);
        t.Ouder(FF, X);
        t.Ouder(FF, FFM);
        t.Ouder(M, X, 2);
        t.Ouder(M, MM);
        t.Ouder(X, XF);
        t.Ouder(X, XM, 1);
        t.Ouder(FM, U);
        t.Ouder(U, UU);
        // Q: P's half brother through the father, linked with reliability 3.
        t.Ouder(Q, F, 3);
        t.Ouder(Q, W);
    }
    const Stamboom* Boom() { return &t.Boom(); }
};

TEST_F(Stamboom8Naar6, AscentLinesFollowTheBitsAndEndAtAMissingParent)
{
    struct Geval
    {
        const char* naam;
        std::uint64_t nummer;
        std::vector<std::uint32_t> personen;
        std::vector<std::uint64_t> nummers;
        std::vector<std::uint64_t> betrouwbaarheid;
    };
    const Geval gevallen[] = {
        {"number 1: the person", 1, {P}, {1}, {0}},
        {"number 0: the person", 0, {P}, {1}, {0}},
        {"6: mother's father, reliability carried up", 6, {P, M, X}, {1, 3, 6}, {0, 0, 2}},
        {"13: the mother's father's mother", 13, {P, M, X, XM}, {1, 3, 6, 13}, {0, 0, 2, 2}},
        {"8: through the father's line", 8, {P, F, FF, X}, {1, 2, 4, 8}, {0, 0, 0, 0}},
        {"4: the adoptive father is passed by", 4, {P, F, FF}, {1, 2, 4}, {0, 0, 0}},
        {"10: a parent of unknown sex ends the line", 10, {P, F, FM}, {1, 2, 5}, {0, 0, 0}},
        {"15: no mother's mother's mother", 15, {P, M, MM}, {1, 3, 7}, {0, 0, 0}},
        {"34: ends above XM", 34, {P, F, FF, X, XM}, {1, 2, 4, 8, 17}, {0, 0, 0, 0, 1}},
        {"bit 63 is not read", (std::uint64_t(1) << 63) + 2, {P, F}, {1, 2}, {0, 0}},
    };
    for (const Geval& g : gevallen) {
        const AscentList lijn(Boom(), P, g.nummer);
        ASSERT_EQ(lijn.Count(), g.personen.size()) << g.naam;
        for (std::size_t i = 0; i < lijn.Count(); ++i) {
            EXPECT_EQ(lijn.PersonAt(i), g.personen[i]) << g.naam << " " << i;
            EXPECT_EQ(lijn.Code(i), g.nummers[i]) << g.naam << " " << i;
            EXPECT_EQ(lijn.Uncertainty(i), g.betrouwbaarheid[i]) << g.naam << " " << i;
            EXPECT_EQ(lijn.PersonByNumber.at(g.nummers[i]), g.personen[i]) << g.naam;
        }
    }
    EXPECT_EQ(AscentList(nullptr, P, 6).Count(), 0u);
    EXPECT_EQ(AscentList(Boom(), 0, 6).Count(), 0u);
}

TEST_F(Stamboom8Naar6, AncestorListsByGenerationLimitAndKeepAll)
{
    struct Geval
    {
        const char* naam;
        int maxGeneraties;
        bool alles;
        Lijst verwacht;
    };
    // First reached as 8, later as 6: X keeps 6 with the reliability of 8, and
    // its parents keep 16 and 17.
    const Lijst hele{{1, {P, 0}},  {2, {F, 0}}, {3, {M, 0}},   {4, {FF, 0}},  {5, {FM, 0}}, {6, {X, 0}},
                     {7, {MM, 0}}, {8, {X, 0}}, {9, {FFM, 0}}, {16, {XF, 0}}, {17, {XM, 1}}};
    Lijst alles = hele;
    alles[6] = {X, 2};
    alles[12] = {XF, 2};
    alles[13] = {XM, 2};
    const Geval gevallen[] = {
        {"no limit", 0, false, hele},
        {"above 63 is 63", 1000, false, hele},
        {"1: only the person", 1, false, {{1, {P, 0}}}},
        {"3: parents and grandparents; X first met as 6",
         3,
         false,
         {{1, {P, 0}}, {2, {F, 0}}, {3, {M, 0}}, {4, {FF, 0}}, {5, {FM, 0}}, {6, {X, 2}}, {7, {MM, 0}}}},
        {"below 1: nothing", -1, false, {}},
        {"keep all: X under both numbers, both lines walked", 0, true, alles},
    };
    for (const Geval& g : gevallen) {
        const AncestorList l(Boom(), P, g.maxGeneraties, g.alles, nullptr);
        EXPECT_EQ(Inhoud(l), g.verwacht) << g.naam;
        EXPECT_FALSE(l.Cut()) << g.naam;
        for (const auto& [nummer, e] : g.verwacht)
            EXPECT_EQ(l.ReliabilityByNumber(nummer), e.second) << g.naam;
    }
    const AncestorList l(Boom(), P, 0, false, nullptr);
    EXPECT_EQ(l.NumberByPerson().at(X), 6u);
    EXPECT_EQ(l.NumberByPerson().at(XF), 16u);
    for (const std::uint32_t nooit : {AF, U, UU, Q, W})
        EXPECT_FALSE(l.Contains(nooit)) << nooit;
    EXPECT_EQ(AncestorList(Boom(), 0, 0, false, nullptr).Size(), 0u);
    EXPECT_EQ(AncestorList(nullptr, P, 0, false, nullptr).Size(), 0u);
}

TEST_F(Stamboom8Naar6, AgainstAnotherListOnlyCommonAncestors)
{
    struct Geval
    {
        const char* naam;
        bool alles;
        Lijst verwacht;
    };
    const Geval gevallen[] = {
        {"nearest common ancestor on each line", false, {{2, {F, 3}}}},
        {"keep all: also those above it",
         true,
         {{2, {F, 3}}, {4, {FF, 3}}, {5, {FM, 3}}, {8, {X, 3}}, {9, {FFM, 3}}, {16, {XF, 3}}, {17, {XM, 3}}}},
    };
    for (const Geval& g : gevallen) {
        const AncestorList van(Boom(), P, 0, g.alles, nullptr);
        const AncestorList tegen(Boom(), Q, 0, g.alles, &van);
        EXPECT_EQ(Inhoud(tegen), g.verwacht) << g.naam;
        for (const auto& [nummer, e] : tegen.PersonByNumber())
            EXPECT_TRUE(van.Contains(e.Person)) << g.naam;
    }
    // Unrelated: nothing in common.
    const AncestorList van(Boom(), W, 0, true, nullptr);
    EXPECT_EQ(AncestorList(Boom(), P, 0, true, &van).Size(), 0u);
}

// The walk as the rules state it, recursive, to hold the list against.
struct Referentie
{
    const Stamboom* boom;
    int max;
    bool alles;
    const Referentie* ander;
    Lijst perNummer;
    std::map<std::uint32_t, std::uint64_t> perPersoon;

    void Compose(std::uint32_t persoon, std::uint64_t nummer, std::uint32_t totNu, std::uint32_t link)
    {
        if (persoon == 0 || perNummer.count(nummer)) return;
        if (!alles && perPersoon.count(persoon)) {
            const std::uint64_t m = perPersoon[persoon];
            if (m <= nummer) return;
            perNummer[nummer] = {persoon, perNummer[m].second};
            perPersoon[persoon] = nummer;
            return;
        }
        if (Generatie(nummer) > max - 1) return;
        const std::uint32_t r = std::max(totNu, link);
        if (ander) {
            if (ander->perPersoon.count(persoon)) {
                perNummer[nummer] = {persoon, r};
                perPersoon[persoon] = nummer;
                if (!alles) return;
            }
        } else {
            perNummer[nummer] = {persoon, r};
            perPersoon[persoon] = nummer;
        }
        std::vector<kinship::Parent> ouders;
        kinship::BiologicalParents(*boom, persoon, ouders);
        for (const kinship::Parent& o : ouders)
            Compose(o.Person, 2 * nummer + (o.Sex == 0 ? 1 : 0), r, o.Reliability);
    }
};

TEST(AncestorListModel, RandomPedigreesWithLoopsGiveWhatTheRecursiveWalkGives)
{
    for (std::uint32_t zaad = 1; zaad <= 6; ++zaad) {
        std::mt19937 rnd(zaad);
        KinshipBoom t;
        const std::uint32_t n = 36;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t s = rnd() % 10;
            if (s == 0)
                t.Onbekend();
            else if (s % 2)
                t.Man();
            else
                t.Vrouw();
        }
        // Parents among the next persons (no circles), up to three links, some
        // adoptive, some a second father or mother; reliabilities 0 to 3.
        std::vector<std::uint8_t> geslacht(n + 1);
        for (std::uint32_t k = 1; k + 1 <= n; ++k) {
            const std::uint32_t links = rnd() % 4;
            for (std::uint32_t j = 0; j < links; ++j) {
                const std::uint32_t ouder = k + 1 + rnd() % std::min<std::uint32_t>(6, n - k);
                t.Ouder(k, ouder, rnd() % 4, rnd() % 7 == 0 ? SubsoortAdoptie : SubsoortBiologisch);
            }
        }
        const Stamboom* boom = &t.Boom();
        for (const int max : {0, 4, 7}) {
            for (const bool alles : {false, true}) {
                for (const std::uint32_t a : {1u, 2u, 5u}) {
                    Referentie refA{boom, max == 0 ? 63 : max, alles, nullptr, {}, {}};
                    refA.Compose(a, 1, 0, 0);
                    const AncestorList lijstA(boom, a, max, alles, nullptr);
                    ASSERT_EQ(Inhoud(lijstA), refA.perNummer) << zaad << " " << max << alles << " " << a;
                    for (const std::uint32_t b : {3u, 4u, 8u}) {
                        Referentie refB{boom, max == 0 ? 63 : max, alles, &refA, {}, {}};
                        refB.Compose(b, 1, 0, 0);
                        const AncestorList lijstB(boom, b, max, alles, &lijstA);
                        ASSERT_EQ(Inhoud(lijstB), refB.perNummer)
                            << zaad << " " << max << alles << " " << a << b;
                        for (const auto& [p, nummer] : refB.perPersoon)
                            EXPECT_EQ(lijstB.NumberByPerson().at(p), nummer);
                    }
                }
            }
        }
    }
}

TEST(AncestorListDamaged, TwoFathersDoNotHideALineReachedLater)
{
    // B's father X has two fathers F1 and F2, both numbered 4: F1's father G
    // takes 8, so F2's father G2 meets 8 taken. G2 is still reached as 12,
    // through B's mother Y, whose father is F2 as well.
    KinshipBoom t;
    const std::uint32_t B = t.Man(), X = t.Man(), Y = t.Vrouw(), F1 = t.Man(), F2 = t.Man(), G = t.Man(),
                        G2 = t.Man(), A = t.Man(), Ma = t.Vrouw();
    t.Ouder(B, X);
    t.Ouder(B, Y);
    t.Ouder(X, F1);
    t.Ouder(X, F2);
    t.Ouder(Y, F2);
    t.Ouder(F1, G);
    t.Ouder(F2, G2);
    t.Ouder(A, G);
    t.Ouder(A, Ma);
    t.Ouder(Ma, G2);
    const AncestorList van(&t.Boom(), A, 0, false, nullptr);
    const AncestorList tegen(&t.Boom(), B, 0, false, &van);
    EXPECT_EQ(Inhoud(tegen), (Lijst{{8, {G, 0}}, {12, {G2, 0}}}));
}

TEST(AncestorListDamaged, TwoFathersMetLateInAWalkOfAllPathsKeepTheFirstFathersNumber)
{
    // A's mother Y, walked after the whole line of A's father, has two fathers F1
    // and F2, both number 6. The list keeps every path, so its numbers are only
    // looked up from the moment two parents of one sex turn up; F2 must still
    // find 6 taken, and its father no 12.
    KinshipBoom t;
    const std::uint32_t A = t.Man(), X = t.Man(), Y = t.Vrouw(), GX = t.Man(), F1 = t.Man(), F2 = t.Man(),
                        G1 = t.Man(), G2 = t.Man();
    t.Ouder(A, X);
    t.Ouder(A, Y);
    t.Ouder(X, GX);
    t.Ouder(Y, F1);
    t.Ouder(Y, F2);
    t.Ouder(F1, G1);
    t.Ouder(F2, G2);
    const AncestorList l(&t.Boom(), A, 0, true, nullptr);
    EXPECT_EQ(Inhoud(l),
              (Lijst{{1, {A, 0}}, {2, {X, 0}}, {3, {Y, 0}}, {4, {GX, 0}}, {6, {F1, 0}}, {12, {G1, 0}}}));
}

TEST(AncestorListDepth, AHundredThousandGenerationChainEndsAt63)
{
    TempDir dir;
    const auto boom = MaakKetenBoom(dir.FilePath(QStringLiteral("Keten.stwf")), 100'000);
    ASSERT_TRUE(boom);
    for (const bool alles : {false, true}) {
        const AncestorList l(boom.get(), 1, 0, alles, nullptr);
        ASSERT_EQ(l.Size(), 63u) << alles;
        std::uint64_t verwacht = 1;
        for (const auto& [nummer, e] : l.PersonByNumber()) {
            EXPECT_EQ(nummer, verwacht);
            EXPECT_EQ(e.Person, std::uint32_t(Generatie(nummer)) + 1);
            verwacht *= 2;
        }
        const AncestorList tegen(boom.get(), 40, 0, alles, &l);
        EXPECT_EQ(tegen.Size(), alles ? 24u : 1u) << alles; // persons 40 to 63
    }
    const AscentList lijn(boom.get(), 1, std::uint64_t(1) << 62);
    EXPECT_EQ(lijn.Count(), 63u);
    EXPECT_EQ(lijn.PersonAt(62), 63u);
}

TEST(AncestorListCap, APedigreeWithLoopsIsCutAtTheCapAndWholeBelowIt)
{
    TempDir dir;
    std::uint32_t voorouders = 0;
    const auto boom = MaakNeefNichtBoom(dir.FilePath(QStringLiteral("NeefNicht.stwf")), 30, &voorouders);
    ASSERT_TRUE(boom);
    // Every ancestor has both parents: 2^12 - 1 paths in 12 generations.
    const AncestorList heel(boom.get(), 1, 12, true, nullptr);
    EXPECT_FALSE(heel.Cut());
    EXPECT_EQ(heel.Size(), 4095u);
    // The cap counts the steps of the walk: each number reached, also the 4096
    // of the 12th generation that are not taken.
    const AncestorList genoeg(boom.get(), 1, 12, true, nullptr, 8191);
    EXPECT_FALSE(genoeg.Cut());
    EXPECT_EQ(Inhoud(genoeg), Inhoud(heel));
    const AncestorList te_weinig(boom.get(), 1, 12, true, nullptr, 8190);
    EXPECT_TRUE(te_weinig.Cut());
    EXPECT_LE(te_weinig.Size(), 4095u);
    // Without keep-all each person is walked once, whatever the depth.
    const AncestorList eenmaal(boom.get(), 1, 0, false, nullptr, 1000);
    EXPECT_FALSE(eenmaal.Cut());
    EXPECT_EQ(eenmaal.NumberByPerson().size(), voorouders);
    // A stop request cuts the walk.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(
        AncestorList(boom.get(), 1, 0, true, nullptr, kinship::kDefaultEntryCap, stop.get_token()).Cut());
}

// A stop test of the caller's is asked at least every 10,000 steps of the walk:
// answering no leaves the list whole, answering yes cuts it there.
TEST(AncestorListCap, TheCallersStopTestIsAskedDuringTheWalk)
{
    TempDir dir;
    const auto boom = MaakNeefNichtBoom(dir.FilePath(QStringLiteral("NeefNicht.stwf")), 30, nullptr);
    ASSERT_TRUE(boom);
    // 2^14 - 1 numbers in 14 generations and the 2^14 of the next reached: 32,767 steps.
    const AncestorList zonder(boom.get(), 1, 14, true, nullptr);
    ASSERT_FALSE(zonder.Cut());
    int gevraagd = 0;
    const AncestorList nee(boom.get(), 1, 14, true, nullptr, kinship::kDefaultEntryCap, {}, [&] {
        ++gevraagd;
        return false;
    });
    EXPECT_FALSE(nee.Cut());
    EXPECT_EQ(Inhoud(nee), Inhoud(zonder));
    EXPECT_GE(gevraagd, 32'767 / 10'000);
    int tot = 0;
    const AncestorList ja(boom.get(), 1, 14, true, nullptr, kinship::kDefaultEntryCap, {}, [&] {
        ++tot;
        return true;
    });
    EXPECT_TRUE(ja.Cut());
    EXPECT_EQ(tot, 1);
    EXPECT_LE(ja.Size(), 10'000u);
}

} // namespace
