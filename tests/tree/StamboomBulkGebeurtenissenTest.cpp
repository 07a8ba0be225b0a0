// Births and deaths appended in bulk: one write per data file, each index
// ordered once, a person with a record already changed in place.

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/TreeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Only person and weight are chosen; the other fields keep what the record's constructor gives, so
// two calls with the same arguments compare equal as whole records.
GEBOORTE Geboorte(std::int32_t persoon, std::int32_t gewicht)
{
    GEBOORTE g(persoon);
    g.Gewicht = gewicht;
    return g;
}

// The same for a death, with Begraafwijze as the chosen field.
OVERLIJDEN Overlijden(std::int32_t persoon, std::uint8_t wijze)
{
    OVERLIJDEN o(persoon);
    o.Begraafwijze = wijze;
    return o;
}

TEST(StamboomBulkGebeurtenissen, AppendedRecordsAreFoundAndAnExistingOneIsChangedInPlace)
{
    TempDir dir;
    const QString pad = dir.MakeDir(QStringLiteral("b")) + QStringLiteral("/Bulk.stwf");
    auto boom = MaakGevuldeBoom(pad, 20, 4);
    ASSERT_TRUE(boom);
    // Person 7 starts with the value 1 in both files. The bulk calls bring 70 and 3, so a record
    // that stayed unchanged would show.
    ASSERT_TRUE(boom->GeboorteSchrijven(Geboorte(7, 1)));
    ASSERT_TRUE(boom->OverlijdenSchrijven(Overlijden(7, 1)));
    // Those without a record get a new slot; the others keep theirs.
    std::uint32_t geboortes = boom->Geboortes.Count();
    // Whether the filled tree already has a record for these persons is not assumed: a read that
    // leaves Persoon at 0 means there is none, and only then does the expected count grow. Person
    // 7 is left out, as it must not add a slot.
    for (const std::uint32_t persoon : {18u, 2u, 12u}) {
        GEBOORTE g;
        boom->LeesGeboorte(persoon, g);
        if (g.Persoon == 0) ++geboortes;
    }
    std::uint32_t overlijdens = boom->Overlijdens.Count();
    for (const std::uint32_t persoon : {15u, 3u}) {
        OVERLIJDEN o;
        boom->LeesOverlijden(persoon, o);
        if (o.Persoon == 0) ++overlijdens;
    }
    // At least one of the five persons must lack a record, or the bulk calls would append nothing
    // and the counts below would prove little.
    ASSERT_GT(geboortes + overlijdens, boom->Geboortes.Count() + boom->Overlijdens.Count());
    // Taken before the bulk call, so that a record 7 written to a new slot, with its index entry
    // moved along, is noticed.
    const std::uint32_t slot7 = boom->GeboorteIdx.Lookup(GEBOORTE_IDX{7, 0}).Record;

    // Out of order, with one person that has a record already.
    ASSERT_TRUE(
        boom->GeboortesToevoegen({Geboorte(18, 18), Geboorte(7, 70), Geboorte(2, 2), Geboorte(12, 12)}));
    ASSERT_TRUE(boom->OverlijdensToevoegen({Overlijden(15, 0), Overlijden(7, 3), Overlijden(3, 4)}));
    EXPECT_EQ(boom->Geboortes.Count(), geboortes);
    EXPECT_EQ(boom->Overlijdens.Count(), overlijdens);
    EXPECT_EQ(boom->GeboorteIdx.Lookup(GEBOORTE_IDX{7, 0}).Record, slot7);

    // The tree is a parameter, so the same checks run on the tree in memory and on the one read
    // from disk.
    const auto verwacht = [&](Stamboom& b) {
        for (const auto& [persoon, gewicht] : {std::pair{18, 18}, {7, 70}, {2, 2}, {12, 12}}) {
            GEBOORTE g;
            b.LeesGeboorte(std::uint32_t(persoon), g);
            EXPECT_EQ(g, Geboorte(persoon, gewicht)) << persoon;
        }
        for (const auto& [persoon, wijze] : {std::pair{15, 0}, {7, 3}, {3, 4}}) {
            OVERLIJDEN o;
            b.LeesOverlijden(std::uint32_t(persoon), o);
            EXPECT_EQ(o, Overlijden(persoon, std::uint8_t(wijze))) << persoon;
        }
        // No birth was written here for person 99, so the read must leave the person at 0.
        GEBOORTE geen;
        b.LeesGeboorte(99, geen);
        EXPECT_EQ(geen.Persoon, 0);
    };
    verwacht(*boom);
    // The index files on disk are ordered too: the tree read again finds them.
    ASSERT_TRUE(boom->BoomBewaren());
    // The first tree is gone before its file is opened again, so what is found then comes from
    // disk.
    boom.reset();
    Stamboom opnieuw(nullptr, true);
    ASSERT_TRUE(opnieuw.BoomOpenen(pad, false));
    verwacht(opnieuw);
}

TEST(StamboomBulkGebeurtenissen, NothingToAppendWritesNothing)
{
    TempDir dir;
    auto boom = MaakGevuldeBoom(dir.MakeDir(QStringLiteral("b")) + QStringLiteral("/Leeg.stwf"), 3, 1);
    ASSERT_TRUE(boom);
    const std::uint32_t geboortes = boom->Geboortes.Count();
    EXPECT_TRUE(boom->GeboortesToevoegen({}));
    // A record without a person counts as nothing to append, and the call still reports success.
    EXPECT_TRUE(boom->OverlijdensToevoegen({OVERLIJDEN(0)}));
    EXPECT_EQ(boom->Geboortes.Count(), geboortes);
}

// A new tree's empty births index takes the records as they come: every
// record with a person in a slot of its own, in the given order, with its
// index entry; one without a person is left out wherever it stands.
TEST(StamboomBulkGebeurtenissen, IntoAnEmptyIndexRecordsTakeSlotsInTheirOrder)
{
    struct Geval
    {
        const char* naam;
        std::vector<std::int32_t> personen;
    };
    const std::vector<Geval> gevallen = {
        {"all with a person", {18, 7, 2, 12}},
        {"one without a person", {18, 0, 2, 12}},
        {"the last without a person", {5, 9, 0}},
    };
    for (const Geval& geval : gevallen) {
        SCOPED_TRACE(geval.naam);
        TempDir dir;
        const QString pad = dir.MakeDir(QStringLiteral("b")) + QStringLiteral("/Leeg.stwf");
        auto boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomNieuw(pad, QString()));
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(pad, false));
        ASSERT_TRUE(boom->ZetStatus(false, false));
        ASSERT_EQ(boom->GeboorteIdx.Count(), 0u);
        // Positions are counted from here, not from 0, as an empty index does not prove an empty
        // data file. With 18, 0, 2, 12 the births of 18, 2 and 12 belong in eersteSlot, +1 and +2.
        const std::uint32_t eersteSlot = boom->Geboortes.Count();

        std::vector<GEBOORTE> records;
        std::vector<GEBOORTE> verwacht;
        for (const std::int32_t persoon : geval.personen) {
            // The weight follows from the person, 118 for person 18, so records that changed
            // places are told apart.
            records.push_back(Geboorte(persoon, 100 + persoon));
            if (persoon != 0) verwacht.push_back(records.back());
        }
        ASSERT_TRUE(boom->GeboortesToevoegen(records));
        ASSERT_EQ(boom->Geboortes.Count(), eersteSlot + verwacht.size());
        ASSERT_EQ(boom->GeboorteIdx.Count(), verwacht.size());
        for (std::size_t i = 0; i < verwacht.size(); ++i) {
            const std::uint32_t slot = eersteSlot + static_cast<std::uint32_t>(i);
            GEBOORTE opgeslagen;
            // The slot is read straight from the data file, then looked up through the index, then
            // read through the tree, so a failure shows which of the three went wrong.
            ASSERT_EQ(boom->Geboortes.LeesRecordUitDataBestand(opgeslagen, slot), objDataFile::LeesOk);
            EXPECT_EQ(opgeslagen, verwacht[i]) << i;
            const auto persoon = static_cast<std::uint32_t>(verwacht[i].Persoon);
            EXPECT_EQ(boom->GeboorteIdx.Lookup(GEBOORTE_IDX{persoon, 0}).Record, slot) << persoon;
            GEBOORTE gelezen;
            boom->LeesGeboorte(persoon, gelezen);
            EXPECT_EQ(gelezen, verwacht[i]) << persoon;
        }
    }
}

} // namespace
