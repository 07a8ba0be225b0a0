// The engine installed into the tree's group upkeep: a person write joins and
// leaves rule groups, a group whose rules read relations goes out of date, a
// text change marks exactly the groups whose rule judges the two texts
// differently, and the maker prepares each condition list once.

#include "SelectieBoom.h"

#include "groups/SelectieDiensten.h"

namespace {

// Gelijk and Bevat are the codes -1997 and -1991 that the selection table stores for "is gelijk
// aan" and "bevat". They are passed as the int16 operator of a rule.
enum : std::int16_t
{
    Gelijk = -1997,
    Bevat = -1991,
    BevatGeen = -1990,
    Geen = -2000,
};

// Installs the selection engine over the sample tree for one test. Person 7, who has no relations
// or records, is the subject of the writes.
class SelectieBijhouden : public SelectieBoom
{
protected:
    void SetUp() override
    {
        SelectieBoom::SetUp();
        // The current services must be read before the engine is installed, or TearDown would put
        // the engine itself back.
        vorige = HuidigeStamboomDiensten();
        InstalleerSelectie();
    }
    void TearDown() override
    {
        ZetStamboomDiensten(vorige);
        ZetMatchSamenvattingBron({});
        SelectieBoom::TearDown();
    }

    // Stores a group with one condition per rule and returns its number. The group goes in first
    // because each condition is built with that number. The checks are EXPECT because ASSERT needs
    // a function that returns void.
    std::uint32_t RegelGroep(std::initializer_list<ConditieRegel> regels)
    {
        GROEP g;
        g.SetSoort(GroepSoortRegels);
        EXPECT_TRUE(boom->GroepToevoegen(g));
        for (const ConditieRegel& r : regels) {
            Conditie<char16_t> c(g.Nummer(), 0);
            c.SetRegel(r);
            EXPECT_TRUE(boom->ConditieToevoegen(c));
        }
        return g.Nummer();
    }

    // Writes person 7 with a new surname.
    void Achternaam(const char* naam)
    {
        // The write takes the stored row and the changed row, so the surname is set on a copy and
        // Rec(7) is read again for the old side.
        PERSOON_REC nieuw = Rec(7);
        nieuw.Persoon.Achternaam = static_cast<std::int32_t>(Tekst(stwf::Achternaam, naam));
        ASSERT_TRUE(boom->PersoonSchrijven(Rec(7), nieuw, false));
    }

    StamboomDiensten vorige;
};

TEST_F(SelectieBijhouden, APersonWriteJoinsAndLeavesRuleGroups)
{
    // Code 81 is the category Persoon and 3 its field Achternaam. Case is ignored by default, so
    // "Jansen" satisfies "jansen"; the two groups have opposite rules and must swap person 7 on
    // the second write.
    const std::uint32_t jansen = RegelGroep({TekstRegel(81, 3, Bevat, "jansen")});
    const std::uint32_t nietJansen = RegelGroep({TekstRegel(81, 3, BevatGeen, "jansen")});
    Achternaam("Jansen");
    EXPECT_TRUE(boom->IsGroepslid(7, jansen));
    EXPECT_FALSE(boom->IsGroepslid(7, nietJansen));
    Achternaam("Pietersen");
    EXPECT_FALSE(boom->IsGroepslid(7, jansen));
    EXPECT_TRUE(boom->IsGroepslid(7, nietJansen));
    EXPECT_FALSE(boom->LeesGroep(jansen).IsVerouderd()) << "a rule on the person alone stays up to date";
}

TEST_F(SelectieBijhouden, AGroupWhoseRulesReadRelationsGoesOutOfDate)
{
    // Row 88 is the number of relations. Person 7 has none, so 0 equals 0 and both rules hold: the
    // write still makes him a member, yet the group is marked out of date.
    const std::uint32_t partners =
        RegelGroep({GetalRegel(86, 88, Gelijk, 0), TekstRegel(81, 3, Bevat, "jansen")});
    Achternaam("Jansen");
    EXPECT_TRUE(boom->IsGroepslid(7, partners));
    EXPECT_TRUE(boom->LeesGroep(partners).IsVerouderd());
}

TEST_F(SelectieBijhouden, ATextChangeMarksTheGroupsThatJudgeTheTwoTextsDifferently)
{
    // From "Jansen" to "Pietersen", "jansen" is found in the first text alone, "sen" in both and
    // "smit" in neither. The last rule, with case and whole words on, also matches the first text
    // alone. So the first and last groups are marked.
    const std::uint32_t bevat = RegelGroep({TekstRegel(81, 3, Bevat, "jansen")});
    const std::uint32_t beide = RegelGroep({TekstRegel(81, 3, Bevat, "sen")});
    const std::uint32_t geen = RegelGroep({TekstRegel(81, 3, Bevat, "smit")});
    const std::uint32_t woord = RegelGroep({TekstRegel(81, 3, Bevat, "Jansen", true, true)});
    EXPECT_TRUE(boom->GroepenNaTekstwijziging(QStringLiteral("Jansen"), QStringLiteral("Pietersen")));
    EXPECT_TRUE(boom->LeesGroep(bevat).IsVerouderd());
    EXPECT_FALSE(boom->LeesGroep(beide).IsVerouderd());
    EXPECT_FALSE(boom->LeesGroep(geen).IsVerouderd());
    EXPECT_TRUE(boom->LeesGroep(woord).IsVerouderd());
}

TEST_F(SelectieBijhouden, EachConditionListIsPreparedOnceAndAChangedListIsANewKey)
{
    SelectieMaker maker;
    Stamboom& geen = *boom;
    Conditie<char16_t> a(1, 0);
    a.SetRegel(TekstRegel(81, 3, Bevat, "jansen"));
    std::vector<Conditie<char16_t>> lijst{a};
    ASSERT_TRUE(maker(geen, lijst));
    // The same list again must be served from what is kept, so the count stays at 1.
    ASSERT_TRUE(maker(geen, lijst));
    EXPECT_EQ(maker.Bewaard(), 1u);
    // One extra letter in the value makes another key, so the count goes to 2 while the earlier
    // entry stays.
    lijst[0].SetRegel(TekstRegel(81, 3, Bevat, "jansens"));
    const auto andere = maker(geen, lijst);
    EXPECT_EQ(maker.Bewaard(), 2u);
    EXPECT_FALSE(andere->GebruiktRelaties());
    lijst.push_back(a);
    // The copied surname rule is overwritten at once; the list now holds "jansens" plus a rule on
    // the number of ancestor generations, which needs relations.
    lijst[1].SetRegel(GetalRegel(-974, -985, Geen, 2));
    EXPECT_TRUE(maker(geen, lijst)->GebruiktRelaties());
    EXPECT_EQ(maker.Bewaard(), 3u);
}

} // namespace
