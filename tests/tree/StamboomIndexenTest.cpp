/*
 * Checks the comparison functions that order the tree's index entries, and an index file sorted by
 * one of them. The first two tests call the orders directly on hand-made entries and expect -1, 0
 * or 1. The last one goes through a real file: entries are added out of order, folded from the
 * journal into the file, compared with bytes built by hand, and one is then looked up by its code.
 */
#include "tree/StamboomIndexen.h"

#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "support/TempDir.h"
#include "tree/TreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

RELATIE_IDX Relatie(std::uint32_t persoon, std::uint32_t ander, std::int16_t type, std::int32_t sub,
                    std::uint32_t code)
{
    RELATIE_IDX r(persoon);
    r.AnderePersoon = ander;
    r.Type = type;
    r.Subsoort = sub;
    r.RelatieCode = code;
    return r;
}

} // namespace

// Entries of one pair of persons are ordered by link type, sub-kind and
// relation code; witness links (13, 14) come after partners, parents and
// children. A search looks at the person alone.
TEST(StamboomIndexenTest, RelationEntriesOrderByPersonsKindSubKindAndCode)
{
    // Person 0x80000000 comes last, so persons compare as unsigned, while sub-kind -1 before 0 is
    // a signed comparison. Person 2 stays before person 5 however large its other person is,
    // because the first person decides first.
    const std::vector<RELATIE_IDX> sorted = {
        Relatie(1, 9, 3, 0, 50),
        Relatie(2, 0xFFFFFFF0u, 1, 0, 1),
        Relatie(5, 6, 1, 0, 7),
        Relatie(5, 6, 1, 0, 8),
        Relatie(5, 6, 2, 0, 1),
        Relatie(5, 6, 2, 1, 0),
        Relatie(5, 6, 3, -1, 9),
        Relatie(5, 6, 3, 0, 9),
        Relatie(5, 6, 13, 0, 2),
        Relatie(5, 6, 14, 0, 2),
        Relatie(5, 7, 1, 0, 0),
        Relatie(0x80000000u, 1, 1, 0, 0),
    };
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_EQ(StamboomOrde::Relaties(sorted[i], sorted[i + 1]), -1) << i;
        EXPECT_EQ(StamboomOrde::Relaties(sorted[i + 1], sorted[i]), 1) << i;
        EXPECT_EQ(StamboomOrde::Relaties(sorted[i], sorted[i]), 0) << i;
    }
    EXPECT_EQ(StamboomOrde::RelatieSleutel(RELATIE_IDX(5), Relatie(5, 6, 14, 3, 2)), 0);
    EXPECT_EQ(StamboomOrde::RelatieSleutel(RELATIE_IDX(4), Relatie(5, 6, 14, 3, 2)), -1);
}

TEST(StamboomIndexenTest, TheOtherIndexesOrderByTheirLeadingWords)
{
    // The second word is signed, so -1 comes before 0; the first is unsigned and outranks it,
    // which puts 0xFFFFFFFF last in spite of its -5.
    const MyHeritageMatchIndex m1{1, -1, 99}, m2{1, 0, 0}, m3{0xFFFFFFFFu, -5, 0};
    EXPECT_EQ(StamboomOrde::Match(m1, m2), -1);
    EXPECT_EQ(StamboomOrde::Match(m2, m3), -1);
    EXPECT_EQ(StamboomOrde::Match(MyHeritageMatchIndex{1, 0, 5}, m2), 0) << "the third word does not count";

    const MyHeritageValueAddIndex v1{2, 3, -1, 0}, v2{2, 3, 0, 0}, v3{2, 4, -9, 0};
    EXPECT_EQ(StamboomOrde::ValueAdd(v1, v2), -1);
    EXPECT_EQ(StamboomOrde::ValueAdd(v2, v3), -1);
    EXPECT_EQ(StamboomOrde::ValueAdd(MyHeritageValueAddIndex{2, 3, 0, 77}, v2), 0);

    HUWELIJK_IDX a(7), b(0x80000000u);
    a.Persoon1 = 100;
    EXPECT_EQ(StamboomOrde::Huwelijk(a, b), -1) << "the relation code alone, unsigned";
    EXPECT_EQ(StamboomOrde::Huwelijk(a, HUWELIJK_IDX(7)), 0);
    EXPECT_EQ(StamboomOrde::Geboorte(GEBOORTE_IDX{0x80000000u, 1}, GEBOORTE_IDX{1, 9}), 1);
    EXPECT_EQ(StamboomOrde::Groep(GROEP_IDX{3, 1}, GROEP_IDX{3, 9}), 0);
}

// The tree binds its orders to its index files: entries added in any order
// reach the file sorted, byte for byte, and a search by relation code alone
// finds the couple's record.
TEST(StamboomIndexenTest, TheTreesIndexFilesKeepTheirOrderOnDisk)
{
    TempDir dir;
    Stamboom boom(nullptr, true);
    const QString pad = dir.FilePath(QStringLiteral("Smit_xhi.qdt"));
    ASSERT_TRUE(objIndexFile::Create(pad));
    ASSERT_TRUE(boom.HuwelijkIdx.Init(pad, QStringLiteral("Huwelijk index")));
    ASSERT_TRUE(boom.HuwelijkIdx.Read());
    // As a signed number 0x90000000 would be negative and sort first; the file must hold it last.
    for (std::uint32_t code : {30u, 0x90000000u, 10u, 20u}) {
        HUWELIJK_IDX e(code);
        e.Persoon1 = code + 1;
        e.Persoon2 = code + 2;
        e.Record = code / 10;
        ASSERT_GE(boom.HuwelijkIdx.AddOwn(e), 0);
    }
    // The entries start after 20 zero bytes. Each takes five words, with the sort code in fourth
    // place behind the two persons and the record.
    QByteArray expected(20, '\0');
    for (std::uint32_t code : {10u, 20u, 30u, 0x90000000u}) {
        PutU32(expected, code + 1);
        PutU32(expected, code + 2);
        PutU32(expected, code / 10);
        PutU32(expected, code);
        PutU32(expected, 0);
    }
    ASSERT_TRUE(boom.HuwelijkIdx.FoldJournal()); // single changes wait in the journal
    EXPECT_EQ(ReadFileBytes(pad), expected);
    const HUWELIJK_IDX gevonden = boom.HuwelijkIdx.Lookup(HUWELIJK_IDX(20));
    EXPECT_EQ(gevonden.Persoon1, 21u);
    EXPECT_EQ(gevonden.Record, 2u);
    boom.HuwelijkIdx.Close();
}
