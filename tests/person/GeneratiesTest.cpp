// The longest run of parent or child links: deep pedigrees without recursion,
// pedigree collapse in linear time, cycles cut at the level limit.

#include "person/Generaties.h"

#include "BronFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(Generaties, TenThousandGenerationChainIsWalkedWithoutRecursion)
{
    BronFixture bron;
    const std::uint32_t n = 10'001; // 10,000 parent steps above person 1
    for (std::uint32_t p = 1; p < n; ++p) bron.Ouder(p, p + 1);
    LangstePad omhoog(bron, RelatieOuder), omlaag(bron, RelatieKind);
    EXPECT_EQ(omhoog.Van(1), 10'000);
    EXPECT_EQ(omhoog.Van(1, 9999), 9999);
    EXPECT_EQ(omlaag.Van(n), 10'000);
    EXPECT_EQ(omhoog.Van(5000), 5001) << "remembered from the first walk";
    std::int32_t teller = 0;
    GeneratiesType2(bron, 1, 9999, teller);
    EXPECT_EQ(teller, 9999);
}

TEST(Generaties, PedigreeCollapseReadsEachPersonOnce)
{
    // 60 generations of two persons, each a child of both persons above it:
    // 2^60 paths, 120 persons.
    BronFixture bron;
    const std::uint32_t generaties = 60;
    for (std::uint32_t g = 0; g + 1 < generaties; ++g)
        for (std::uint32_t kind : {2 * g + 1, 2 * g + 2})
            for (std::uint32_t ouder : {2 * g + 3, 2 * g + 4}) bron.Ouder(kind, ouder);
    bron.relatieVragen = 0;
    std::int32_t teller = 0;
    GeneratiesType2(bron, 1, 9999, teller);
    EXPECT_EQ(teller, 59);
    EXPECT_EQ(bron.relatieVragen, 2 * static_cast<int>(generaties) - 1) << "person 2 is not above person 1";
    teller = 2;
    GeneratiesType3(bron, 2 * generaties, 4, teller);
    EXPECT_EQ(teller, 6) << "added to the counter, cut at the limit";
}

TEST(Generaties, CycleOfParentLinksCountsUpToTheLimitAsAWalkOfAllPathsWould)
{
    BronFixture bron;
    bron.Ouder(1, 2);
    bron.Ouder(2, 3);
    bron.Ouder(3, 1); // a damaged index: 1 is its own great-grandparent
    bron.Ouder(4, 1); // reaches the cycle
    bron.Ouder(5, 6); // does not
    struct Geval
    {
        std::uint32_t persoon;
        std::int32_t levels, omhoog;
    } gevallen[] = {{1, 4, 4}, {1, 9999, 9999}, {4, 2, 2}, {2, 0, 0}, {5, 9999, 1}, {6, 9999, 0}};
    for (const Geval& g : gevallen) {
        std::int32_t teller = 0;
        GeneratiesType2(bron, g.persoon, g.levels, teller);
        EXPECT_EQ(teller, g.omhoog) << g.persoon << " levels " << g.levels;
    }
    LangstePad pad(bron, RelatieOuder);
    EXPECT_EQ(pad.Van(4), LangstePad::Onbegrensd);
    EXPECT_EQ(pad.Van(3), LangstePad::Onbegrensd) << "every person of the cycle, whichever the walk met first";
    EXPECT_EQ(pad.Van(2), LangstePad::Onbegrensd);
}

} // namespace
