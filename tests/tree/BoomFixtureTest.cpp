// The generated tree as users keep them (BoomFixtureOpties::Gebruiker), on
// which the benchmarks measure what a user's tree costs: no date after the
// last year, facts, sources and pictures present and kept by a save; and the
// tests' own tree without any of them.

#include "tree/BoomFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwThread.h"
#include "tree/StamboomOpslag.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kPersonen = 3000;

// Turns a stored date into its year, so the tests compare whole years and don't depend on how a
// date is packed.
std::uint32_t Jaar(std::uint32_t datum)
{
    return objDate(datum).Year();
}

class BoomFixtureGebruiker : public ::testing::Test
{
protected:
    // Runs before each test body; a fatal failure here makes gtest skip that body, so no tree is
    // made in a folder that doesn't exist.
    void SetUp() override
    {
        // Set before any tree is made: the thread running the test becomes the store thread.
        nsStirwen::StoreThreadId = CurrentThreadId();
        ASSERT_TRUE(map.isValid());
    }
    QTemporaryDir map;
};

TEST_F(BoomFixtureGebruiker, NoDateLiesAfterTheLastYearAndTheYoungestAreBornInIt)
{
    auto boom = MaakGevuldeBoom(map.filePath(QStringLiteral("G.stwf")), kPersonen, 1, nullptr,
                                BoomFixtureOpties::Gebruiker());
    ASSERT_TRUE(boom);
    // The maxima start at 0 and the minimum at 9999, so the first year read replaces them.
    std::uint32_t geboorteMax = 0, overlijdenMax = 0, huwelijkMax = 0, geboorteMin = 9999;
    std::uint32_t personen = 0;
    ASSERT_EQ(boom->Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) {
        // ReadAll also hands over records that are not in use; counting those would spoil both the
        // person count and the extremes.
        if (!inUse) return;
        ++personen;
        geboorteMax = std::max(geboorteMax, Jaar(p.GeboorteDatum));
        geboorteMin = std::min(geboorteMin, Jaar(p.GeboorteDatum));
        // A date of 0 means no death is recorded. For the others the death year must be strictly
        // later than the birth year, so dying in the year of birth fails.
        if (p.OverlijdensDatum) {
            overlijdenMax = std::max(overlijdenMax, Jaar(p.OverlijdensDatum));
            EXPECT_GT(Jaar(p.OverlijdensDatum), Jaar(p.GeboorteDatum)) << p.Nummer;
        }
    }),
              objDataFile::LeesOk);
    ASSERT_EQ(boom->Huwelijken.ReadAll([&](const HUWELIJK& h, std::uint32_t, bool inUse) {
        if (inUse) huwelijkMax = std::max(huwelijkMax, Jaar(h.RelatieDatum));
    }),
              objDataFile::LeesOk);
    EXPECT_EQ(personen, kPersonen);
    // Equality, not just an upper bound: somebody must really be born in the last year.
    EXPECT_EQ(geboorteMax, 2026u);
    EXPECT_LE(huwelijkMax, 2026u);
    // Still 0 if no marriage was read, which would let the upper bound above pass without testing
    // anything.
    EXPECT_GT(huwelijkMax, 0u);
    EXPECT_LE(overlijdenMax, 2026u);
    EXPECT_GT(geboorteMin, 1000u);
}

TEST_F(BoomFixtureGebruiker, EveryPersonHasFactsSomeHaveSourcesEveryFifthAPictureAndASaveKeepsThem)
{
    const QString pad = map.filePath(QStringLiteral("G.stwf"));
    {
        // This tree is destroyed at the end of the block, so the checks below read what the save
        // put in the container, not what was in memory.
        auto boom = MaakGevuldeBoom(pad, kPersonen, 1, nullptr, BoomFixtureOpties::Gebruiker());
        ASSERT_TRUE(boom);
        ASSERT_TRUE(boom->BoomBewaren());
    }
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(pad, false));

    std::uint32_t feiten = 0, feitenMetBron = 0;
    // Relies on the persons being numbered 1 to kPersonen without gaps.
    for (std::uint32_t p = 1; p <= kPersonen; ++p) {
        std::vector<FEIT> lijst;
        boom.GetFeiten(p, LinkSoortPersoon, lijst, -1, false);
        ASSERT_GE(lijst.size(), 1u) << p;
        ASSERT_LE(lijst.size(), 3u) << p;
        feiten += static_cast<std::uint32_t>(lijst.size());
        for (const FEIT& f : lijst) {
            if (f.Soort == FeitBeroep) EXPECT_NE(f.Beroep, 0u) << p;
            if (f.Soort == FeitReligie) EXPECT_NE(f.Religie, 0u) << p;
            if (f.Soort == FeitAdres) EXPECT_NE(f.Tekst, 0u) << p;
            if (f.Bron) {
                ++feitenMetBron;
                // The source number must still lead to a text in the reopened tree's source store;
                // a number alone proves little.
                EXPECT_FALSE(QString(boom.Tekstbestand(stwf::Bron)->Tekst(f.Bron)).isEmpty()) << p;
            }
        }
        // Persons 1, 6, 11 and so on have one picture, the others none.
        EXPECT_EQ(boom.TelMateriaal(p), (p - 1) % 5 == 0 ? 1 : 0) << p;
    }
    // Rounds up, as person 1 already has one: 3004 / 5 gives 600, for persons 1 to 2996.
    EXPECT_EQ(boom.Materiaal.Count(), (kPersonen + 4) / 5);
    // One to three facts each, evenly spread, is about 6000; the bounds of 4500 and 7500 leave
    // room for chance.
    EXPECT_GT(feiten, kPersonen * 3 / 2);
    EXPECT_LT(feiten, kPersonen * 5 / 2);
    EXPECT_GT(feitenMetBron, feiten / 8);

    std::uint32_t geboortes = 0, geboortesMetBron = 0;
    ASSERT_EQ(boom.Geboortes.ReadAll([&](const GEBOORTE& g, std::uint32_t, bool inUse) {
        if (!inUse) return;
        ++geboortes;
        if (g.GeboorteBron) ++geboortesMetBron;
    }),
              objDataFile::LeesOk);
    // Without this, a tree with no birth records would pass the next check as 0 equals 0.
    EXPECT_GT(geboortes, 0u);
    EXPECT_EQ(geboortesMetBron, geboortes);
}

TEST_F(BoomFixtureGebruiker, TheTestsOwnTreeHasNoneOfThem)
{
    // No options are passed, so the defaults apply: gegevens is false.
    auto boom = MaakGevuldeBoom(map.filePath(QStringLiteral("T.stwf")), kPersonen);
    ASSERT_TRUE(boom);
    EXPECT_EQ(boom->FeitKoppelingen.Count(), 0u);
    EXPECT_EQ(boom->Materiaal.Count(), 0u);
    bool bron = false;
    ASSERT_EQ(boom->Geboortes.ReadAll([&](const GEBOORTE& g, std::uint32_t, bool inUse) {
        if (inUse && g.GeboorteBron) bron = true;
    }),
              objDataFile::LeesOk);
    EXPECT_FALSE(bron);
}

} // namespace
