/*
 * Checks number generations and kinship pairs against tables of worked cases: printed notation,
 * equality, order and coefficient. Each test walks a table of its own and puts the row's number or
 * text in the failure message, so a failing row names itself. The tests share no state and can run
 * in any order. A pair is written as A, B, reliability, second-partner flag and width, and
 * trailing fields left out take their defaults.
 */
#include "person/KinPair.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(KinPair, GenerationIsTheHighestBit)
{
    // Number 0 has no highest bit and still counts as generation 0. The step lies at each power of
    // two: 7 is binary 111, highest bit 2, and 8 is 1000, highest bit 3.
    const std::pair<std::uint64_t, int> gevallen[] = {{0, 0},
                                                      {1, 0},
                                                      {2, 1},
                                                      {3, 1},
                                                      {4, 2},
                                                      {7, 2},
                                                      {8, 3},
                                                      {std::uint64_t(1) << 62, 62},
                                                      {~std::uint64_t(0), 63}};
    for (const auto& [nummer, generatie] : gevallen)
        EXPECT_EQ(Generatie(nummer), generatie) << nummer;
}

TEST(KinPair, NotationPadsBToTheWidthAndAddsThePartner)
{
    struct Geval
    {
        KinPair paar;
        bool partner;
        const char* tekst;
    };
    // A B of 0 or 1 prints no second part. The partner adds one to A and to a printed B, and the
    // width is a minimum: 8.99 at width 2 gets the partner 9.100.
    const Geval gevallen[] = {
        {{2, 2, 0, false, 2}, false, "2.02"},
        {{4, 1}, false, "4"},
        {{1, 1}, true, "1 2"}, // the caller decides whether there is a partner
        {{1, 6, 0, false, 2}, false, "1.06"},
        {{12, 150, 0, false, 3}, false, "12.150"},
        {{4, 8, 0, false, 2}, false, "4.08"},
        {{4, 12, 0, false, 2}, false, "4.12"},
        {{4, 136, 0, false, 2}, false, "4.136"}, // the width of its run is 2: no digit is lost
        {{4, 8, 0, false, 4}, false, "4.0008"},
        {{2, 2}, false, "2.02"},    // no width: two digits for one
        {{4, 136}, false, "4.136"}, // no width: its own length
        {{3, 0}, false, "3"},
        {{2, 2, 0, false, 2}, true, "2.02 3.03"},
        {{2, 2, 0, true, 2}, true, "2.02"}, // the second partner's code: no partner part
        {{9, 9, 0, false, 2}, true, "9.09 10.10"},
        {{4, 1}, true, "4 5"},
        {{8, 99, 0, false, 2}, true, "8.99 9.100"},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(g.paar.Notation(g.partner), QString::fromUtf8(g.tekst)) << g.tekst;
}

TEST(KinPair, EqualityAndCollectingOrder)
{
    EXPECT_EQ(KinPair(2, 2, 3, false, 4), KinPair(2, 2)); // reliability and width do not count
    EXPECT_FALSE(KinPair(2, 2, 0, true) == KinPair(2, 2));
    EXPECT_FALSE(KinPair(2, 3) == KinPair(3, 2));
    struct Geval
    {
        KinPair x, y;
        bool kleiner; // x < y
        bool groter;  // y < x
    };
    // With B equal to 1 an odd A ranks under the even number below it: {5, 1} counts as (4, 1) and
    // so precedes {4, 2}, though 5 is above 4.
    const Geval gevallen[] = {
        {{2, 2}, {3, 3}, true, false},
        {{2, 2}, {2, 2, 0, true}, true, false},
        {{2, 2}, {2, 2, 3, false, 5}, false, false},
        {{3, 1}, {2, 2}, true, false}, // the mother as (2, 1)
        {{2, 1}, {3, 1}, true, false}, // the father as (2, 0)
        {{2, 1}, {2, 2}, true, false},
        {{3, 1}, {3, 2}, true, false},
        {{4, 8}, {4, 12}, true, false},
        {{5, 1}, {4, 2}, true, false},
        {{std::uint64_t(1) << 63, 2}, {3, 3}, false, true}, // unsigned
    };
    // Both directions are asked, since pairs that tie must give false twice, as the third row
    // does.
    for (const Geval& g : gevallen) {
        EXPECT_EQ(g.x < g.y, g.kleiner) << g.x.A << "." << g.x.B << " " << g.y.A << "." << g.y.B;
        EXPECT_EQ(g.y < g.x, g.groter) << g.x.A << "." << g.x.B << " " << g.y.A << "." << g.y.B;
    }
}

TEST(KinPair, CoefficientHalvesPerGeneration)
{
    // The exponent is the sum of both generations: for {4, 136} that is 2 + 7, so 2^-9. Powers of
    // two are exact in a double.
    const std::pair<KinPair, double> gevallen[] = {{{1, 1}, 1.0},
                                                   {{2, 1}, 0.5},
                                                   {{2, 2}, 0.25},
                                                   {{5, 5}, 0.0625},
                                                   {{4, 136}, std::ldexp(1.0, -9)},
                                                   {{std::uint64_t(1) << 62, 1}, std::ldexp(1.0, -62)}};
    for (const auto& [paar, c] : gevallen)
        EXPECT_DOUBLE_EQ(paar.Coefficient(), c) << paar.A << "." << paar.B;
}

} // namespace
