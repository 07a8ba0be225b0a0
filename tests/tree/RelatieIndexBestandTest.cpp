// Order numbers rewritten in place in the relation index: the stored entries
// equal to the ones given take their numbers, others are passed over, and the
// change reaches the file in direct mode and at the flush in memory mode.

#include "support/TempDir.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <cstring>

namespace {

class RelatieVolgnummers : public KleineBoom
{
protected:
    void Bouw()
    {
        for (std::uint32_t n = 1; n <= 4; ++n) Persoon(n, n == 1 ? GeslachtMan : GeslachtVrouw);
        Laad();
        for (std::uint32_t k : {2u, 3u}) Ouder(k, 1);
    }
    std::uint32_t Nummer(std::uint32_t persoon, std::uint32_t ander) const
    {
        return boom->ZoekRelatie(persoon, ander, RelatieKind).Volgnummer;
    }
};

} // namespace

TEST_F(RelatieVolgnummers, StoredEntriesTakeTheNumbersInEitherModeAndKeepThemInTheFile)
{
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "memory");
        Open(direct);
        Bouw();
        RELATIE_IDX twee = boom->ZoekRelatie(1, 2, RelatieKind);
        RELATIE_IDX drie = boom->ZoekRelatie(1, 3, RelatieKind);
        twee.Volgnummer = 20;
        drie.Volgnummer = 30;
        // Not stored: another sub-kind of the same link, and a link that is not there.
        RELATIE_IDX anders = twee;
        anders.Subsoort = SubsoortStief;
        anders.Volgnummer = 99;
        RELATIE_IDX geen(1);
        geen.AnderePersoon = 4;
        geen.Type = RelatieKind;
        geen.Volgnummer = 98;
        const std::uint32_t aantal = boom->RelatieIdx.Count();
        ASSERT_TRUE(boom->RelatieIdx.ZetVolgnummers({twee, anders, drie, geen}));
        EXPECT_EQ(boom->RelatieIdx.Count(), aantal);
        EXPECT_EQ(Nummer(1, 2), 20u);
        EXPECT_EQ(Nummer(1, 3), 30u);
        EXPECT_EQ(boom->ZoekRelatie(1, 4, RelatieKind).Persoon, 0u);
        // The mirrors keep theirs.
        EXPECT_EQ(boom->ZoekRelatie(2, 1, RelatieOuder).Volgnummer, 0u);
        EXPECT_TRUE(boom->RelatieIdx.IsDirty());
        if (!direct) {
            ASSERT_TRUE(boom->ZetStatus(true, true));
        }
        ASSERT_TRUE(boom->RelatieIdx.Read());
        EXPECT_EQ(Nummer(1, 2), 20u);
        EXPECT_EQ(Nummer(1, 3), 30u);
    }
}

TEST_F(RelatieVolgnummers, AFailedWritePutsEveryNumberBack)
{
    Bouw();
    RELATIE_IDX twee = boom->ZoekRelatie(1, 2, RelatieKind);
    RELATIE_IDX drie = boom->ZoekRelatie(1, 3, RelatieKind);
    twee.Volgnummer = 20;
    drie.Volgnummer = 30;
    objIndexFile::TestFaults journal;
    journal.failJournal = true;
    journal.journalBudget = 0; // the numbers go to the open journal now: it fails too
    boom->RelatieIdx.ZetTestFaults(MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }),
                                   journal);
    EXPECT_FALSE(boom->RelatieIdx.ZetVolgnummers({twee, drie}));
    EXPECT_EQ(Nummer(1, 2), 0u);
    EXPECT_EQ(Nummer(1, 3), 0u);
    boom->RelatieIdx.ZetTestFaults({});
    ASSERT_TRUE(boom->RelatieIdx.Read());
    EXPECT_EQ(Nummer(1, 2), 0u);
    EXPECT_EQ(Nummer(1, 3), 0u);
}

// In direct mode the numbers and the certainty go to the index's journal as one
// change each: the index file is not rewritten, and a reading of file and
// journal finds them.
TEST_F(RelatieVolgnummers, NumbersAndCertaintyAreJournaledNotRewritten)
{
    Bouw();
    ASSERT_TRUE(boom->RelatieIdx.FoldJournal());
    const QString pad = boom->RelatieIdx.GetFileName();
    const QByteArray voor = ReadFileBytes(pad);
    RELATIE_IDX twee = boom->ZoekRelatie(1, 2, RelatieKind);
    twee.Volgnummer = 20;
    ASSERT_TRUE(boom->RelatieIdx.ZetVolgnummers({twee, twee}));
    RELATIE_IDX drie = boom->ZoekRelatie(1, 3, RelatieKind);
    RELATIE_IDX spiegel = boom->ZoekRelatie(3, 1, RelatieOuder);
    drie.Zekerheid = 2;
    ASSERT_TRUE(boom->RelatieIdx.ZetZekerheid(drie, spiegel));
    EXPECT_EQ(ReadFileBytes(pad), voor);
    EXPECT_TRUE(boom->RelatieIdx.HasJournal());
    const std::uint32_t aantal = boom->RelatieIdx.Count();

    ASSERT_TRUE(boom->RelatieIdx.Read());
    EXPECT_EQ(boom->RelatieIdx.Count(), aantal);
    EXPECT_EQ(Nummer(1, 2), 20u);
    EXPECT_EQ(boom->ZoekRelatie(1, 3, RelatieKind).Zekerheid, 2u);
    EXPECT_EQ(boom->ZoekRelatie(3, 1, RelatieOuder).Zekerheid, 2u);
    EXPECT_EQ(boom->ZoekRelatie(2, 1, RelatieOuder).Zekerheid, 0u);
}
