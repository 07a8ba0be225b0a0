// The field rules of the selection engine against the persons of a small tree,
// one table per field group, and the selection of a group's conditions.

#include "SelectieBoom.h"

#include "groups/Selectie.h"
#include "groups/SelectieDiensten.h"
#include "groups/SelectieRun.h"
#include "tree/BoomVoortgang.h"

#include "base/DeveloperLog.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>
#include <vector>

namespace {

// Operator codes as a stored rule carries them, declared here by number so that the tests check
// the stored values and not names from the engine. A changed number in the engine would make the
// rows below fail.
enum : std::int16_t
{
    Gelijk = -1997,
    Ongelijk = -1996,
    Groter = -1995,
    GroterGelijk = -1994,
    Kleiner = -1993,
    Bevat = -1991,
    IsLeeg = -1989,
    IsNietLeeg = -1988,
    BevatOud = -1982,
    // This code is no comparison: CompareText, CompareDate and CompareNumber answer false to it.
    // Rows that use it therefore check fields that look at the rule's number alone, such as sex or
    // a yes/no flag, where number 0 asks for "no".
    Geen = -2000,
};

// One row of a table: the number of a person in the fixture's tree, the rule to judge that person
// by, and the expected answer.
struct Geval
{
    std::uint32_t persoon;
    ConditieRegel regel;
    bool uitkomst;
    // Printed when a row fails, since the tables are loops and the line of the failing check does
    // not tell which row it was. The pointer is only kept, so it has to be a string literal.
    const char* wat;
};

// Adds to the tree fixture one check that sends each row through three routes: the single rule, a
// selection that holds only that rule, and a run over that selection. A field that is read
// differently by one of the routes fails here, even if the other two agree.
class SelectieVelden : public SelectieBoom
{
protected:
    void Toets(std::initializer_list<Geval> gevallen)
    {
        // This selection stays without conditions, because MatchCondition takes the rule as an
        // argument. It is shared by all rows of a table, so an answer that depended on an earlier
        // row would show up too.
        Selectie selectie(*boom);
        for (const Geval& g : gevallen) {
            // An EXPECT and not an ASSERT, so one failing row does not hide the rows after it, and
            // callers still reach the lines that restore thread or global state after Toets.
            EXPECT_EQ(selectie.MatchCondition(boom->GeefPersoon(g.persoon), g.regel), g.uitkomst)
                << g.wat << " (persoon " << g.persoon << ")";
            // The same rule as the only condition of a selection, in a run too.
            Selectie een(*boom);
            // A new selection for each row is needed because conditions add up: Matches asks for
            // all of them, so a reused one would judge row 3 by rows 1, 2 and 3 together.
            een.AddCondition(g.regel);
            EXPECT_EQ(een.Matches(boom->GeefPersoon(g.persoon)), g.uitkomst) << g.wat << " via Matches";
            SelectieRun run(een);
            EXPECT_EQ(run.Matches(boom->GeefPersoon(g.persoon)), g.uitkomst) << g.wat << " via SelectieRun";
        }
    }
};

// Fields held by the person itself, where an empty text still counts as a value: IsLeeg on the
// prefix of person 1 is true. Compare the fields of separate records in the next test, where the
// record has to exist first.
TEST_F(SelectieVelden, PersonRecord)
{
    // A text rule is category, field, operator and text, then optionally the case flag and the
    // whole-words flag. The two death place rows show that field 77 uses neither flag: "Amster"
    // fails as part of a word, and "AMSTERDAM" matches although the case flag is set. Packed dates
    // are cast because the rule holds its number as a signed integer. A person without a death
    // date fails every ordering operator, Ongelijk included.
    Toets({
        {1, TekstRegel(81, 3, Bevat, "jans"), true, "surname bevat"},
        {2, TekstRegel(81, 3, Bevat, "jans"), false, "surname of another"},
        {1, TekstRegel(81, 105, Bevat, "Jan", false, true), true, "first names, whole word"},
        {1, TekstRegel(81, 96, Gelijk, "piet"), true, "nickname"},
        {1, TekstRegel(81, 104, IsLeeg, ""), true, "no prefix: text number 0 is empty"},
        {1, TekstRegel(81, 38, Bevat, "Amster"), true, "birth place by the rule's flags"},
        {1, TekstRegel(73, 77, Bevat, "Amster"), false, "death place always by whole words"},
        {1, TekstRegel(73, 77, Bevat, "AMSTERDAM", true, false), true, "death place ignores the case flag"},
        {1, TekstRegel(81, 69, Bevat, "Dam"), true, "person note"},
        {1, TekstRegel(81, 259, Bevat, "Leiden"), true, "any of the three inquiry texts"},
        {2, TekstRegel(81, 259, IsLeeg, ""), true, "inquiry texts empty"},
        {1, GetalRegel(-982, 35, Gelijk, static_cast<std::int32_t>(Datum(5, 3, 1850))), true, "birth date"},
        {2, GetalRegel(-982, 35, Gelijk, static_cast<std::int32_t>(Datum(0, 0, 1852))), true,
         "year-only date"},
        {1, GetalRegel(73, 75, Groter, static_cast<std::int32_t>(Datum(0, 0, 1920))), true,
         "death date after year"},
        {2, GetalRegel(73, 75, Ongelijk, static_cast<std::int32_t>(Datum(1, 2, 1920))), false,
         "ongelijk, no date"},
        {1, GetalRegel(81, 46, Geen, 1), true, "sex by the number alone"},
        {2, GetalRegel(81, 46, Gelijk, 1), false, "sex of a woman"},
        {1, GetalRegel(73, 73, Geen, 1), true, "deceased flag"},
        {2, GetalRegel(73, 73, Geen, 0), true, "not deceased"},
        {1, GetalRegel(81, 254, Geen, 1), true, "inquiry flag children"},
        {1, GetalRegel(81, 251, Geen, 1), true, "any standard inquiry flag"},
        {2, GetalRegel(81, 251, Geen, 0), true, "no standard inquiry flag"},
        {1, GetalRegel(81, 256, Geen, 1), false, "no own inquiry flag"},
        {1, GetalRegel(81, 12345, Gelijk, 1), false, "a field no table lists"},
    });
}

// These fields live in a birth or death record apart from the person. Without the record there is
// nothing to judge, so the rule fails whatever it asks: IsLeeg on the birth source is true for
// person 1, whose record has an empty source, and false for person 2, who has no record.
TEST_F(SelectieVelden, BirthAndDeathRecords)
{
    Toets({
        {1, TekstRegel(-982, 1, Bevat, "Akte"), true, "registration source"},
        {1, TekstRegel(-982, 34, IsLeeg, ""), true, "birth source empty in a record"},
        {2, TekstRegel(-982, 34, IsLeeg, ""), false, "no birth record: even is leeg fails"},
        {1, GetalRegel(-982, 36, Groter, 3000), true, "weight"},
        {1, GetalRegel(-982, 2, Gelijk, static_cast<std::int32_t>(Datum(7, 3, 1850))), true,
         "registration date"},
        {1, TekstRegel(73, 76, Bevat, "tyfus"), true, "cause of death"},
        {1, GetalRegel(73, 6, Geen, BegraafwijzeBegraven), true, "burial kind with a death record"},
        {2, GetalRegel(73, 6, Geen, BegraafwijzeBegraven), false, "burial kind without a death record"},
        {2, TekstRegel(73, 74, IsLeeg, ""), false, "death source without a record"},
    });
}

// Counts are compared with the rule's operator, and zero is a real count: person 2 has no media
// item, so Gelijk 0 holds. The sub-kind and certainty rows use Geen and ask for a relation with
// that value, so person 3 matches on adoption while person 4 does not. The two facts of person 1
// under 164 are the occupation and the address that later tests count apart.
TEST_F(SelectieVelden, MediaAndRelatives)
{
    Toets({
        {1, GetalRegel(20, -975, Gelijk, 1), true, "one media item"},
        {2, GetalRegel(20, -975, Gelijk, 0), true, "no media item"},
        {1, TekstRegel(20, 21, Bevat, "portret"), true, "caption"},
        {1, TekstRegel(20, 383, Bevat, "pieter.jpg"), true, "file name"},
        {1, GetalRegel(86, 88, Gelijk, 1), true, "partner relations"},
        {3, GetalRegel(100, 101, Gelijk, 2), true, "parent relations"},
        {1, GetalRegel(49, 50, Gelijk, 1), true, "child relations"},
        {3, GetalRegel(100, 54, Geen, SubsoortAdoptie), true, "a parent relation by adoption"},
        {4, GetalRegel(100, 54, Geen, SubsoortAdoptie), false, "only biological parents"},
        {1, GetalRegel(49, 53, Geen, SubsoortBiologisch), true, "child sub-kind"},
        {1, GetalRegel(86, -968, Geen, 0), true, "partner certainty"},
        {3, GetalRegel(-974, 266, Gelijk, 1), true, "witnesses at the birth"},
        {3, GetalRegel(-974, 470, Gelijk, 1), true, "all witnesses at the person's events"},
        {6, GetalRegel(-974, 27, Gelijk, 1), true, "witness at a birth"},
        {6, GetalRegel(-974, 41, Gelijk, 1), true, "times a witness"},
        {6, GetalRegel(-974, 29, Gelijk, 0), true, "never a witness at a relation"},
        {1, GetalRegel(164, 149, Gelijk, 2), true, "facts of all kinds"},
    });
}

TEST_F(SelectieVelden, RelationsReadThroughTheFilterWhenTheThreadFilters)
{
    // Every person of the tree may be published, so the filtered reads give
    // the same relations as the index does without the filter.
    nsStirwen::ZetPrivacyForCurrentThread(true);
    // The same relation rows as in the neighbouring tests, now with the thread's privacy entry on.
    // They guard the second way of reading: if a filtered read lost or doubled a relation, the
    // counts of 1 and 2 would change.
    Toets({
        {1, GetalRegel(86, 88, Gelijk, 1), true, "partner relations"},
        {3, GetalRegel(100, 101, Gelijk, 2), true, "parent relations"},
        {3, GetalRegel(100, 54, Geen, SubsoortAdoptie), true, "a parent relation by adoption"},
        {2, TekstRegel(86, 93, Bevat, "utrecht"), true, "start place"},
        {1, TekstRegel(278, 279, Bevat, "overspel"), true, "end reason"},
    });
    // The entry belongs to the thread and not to the fixture, so it would outlive this test and
    // change what later tests on the same thread read.
    nsStirwen::ZetPrivacyForCurrentThread(false);
}

// The walk has to go one level past the rule's number, or the operators could not tell "exactly"
// from "more". Person 1 has three generations of descendants. Asked for Gelijk 2, the walk stops
// at 3 and 3 is not 2, so the answer is false; stopping at 2 would wrongly give true. For Groter 2
// on person 5 the third level is what makes the answer true.
TEST_F(SelectieVelden, GenerationsWalkOneLevelBeyondTheRule)
{
    // 5 has ancestors 4, 3 and 1 or 2: three generations.
    Toets({
        {5, GetalRegel(-974, -985, Groter, 2), true, "generation 2 with >"},
        {5, GetalRegel(-974, -985, Groter, 3), false, "not more than three"},
        {4, GetalRegel(-974, -985, Groter, 2), false, "two generations above 4"},
        {5, GetalRegel(-974, -985, Gelijk, 3), true, "exactly three"},
        {1, GetalRegel(-974, -984, GroterGelijk, 3), true, "descendants of 1"},
        {1, GetalRegel(-974, -984, Gelijk, 2), false, "cut at the limit 3"},
        {5, GetalRegel(-974, -984, Gelijk, 0), true, "no descendants"},
    });
}

// A category tied to one form of relation only judges relations of that form. Person 1 is married,
// so the empty banns place satisfies IsLeeg, but the registration place of a partnership fails
// even IsLeeg because no relation supplies the field. Person 3 fails IsLeeg on the start place for
// the same reason. Both partners share the relation, so rows may ask either 1 or 2.
TEST_F(SelectieVelden, PartnerRelationsByForm)
{
    Toets({
        {1, GetalRegel(86, 95, Geen, RelatievormHuwelijk), true, "relation form"},
        {1, GetalRegel(86, 95, Geen, RelatievormSamenleven), false, "another form"},
        {2, GetalRegel(86, 89, Gelijk, static_cast<std::int32_t>(Datum(10, 5, 1875))), true, "start date"},
        {1, TekstRegel(86, 93, Bevat, "utrecht"), true, "start place"},
        {1, TekstRegel(277, 132, Bevat, "Haag"), true, "church place of a marriage"},
        {1, TekstRegel(289, 290, IsLeeg, ""), false, "registration place: not a partnership"},
        {1, TekstRegel(130, 275, IsLeeg, ""), true, "banns place of a marriage"},
        {1, TekstRegel(278, 279, Bevat, "overspel"), true, "end reason"},
        {1, GetalRegel(278, 278, Geen, 1), true, "ended"},
        {1, GetalRegel(278, 281, Geen, 1), true, "end pronounced"},
        {1, GetalRegel(278, 282, Geen, 1), false, "end registered"},
        {3, TekstRegel(86, 93, IsLeeg, ""), false, "no partner relation"},
    });
}

// The category picks the kind of fact, and the field is read only from facts of that kind:
// "leiden" is found under 168 and not under 165, though both facts belong to person 1. A kind
// without facts counts as 0, so Gelijk 0 holds for titles, but a text rule on it fails, IsLeeg
// included.
TEST_F(SelectieVelden, FactsByKind)
{
    Toets({
        {1, TekstRegel(168, 147, Bevat, "leiden"), true, "address place"},
        {1, TekstRegel(168, 145, Bevat, "kerk"), true, "address street"},
        {1, TekstRegel(168, 146, Bevat, "2311"), true, "postcode"},
        {1, TekstRegel(168, 146, Bevat, "231"), false, "postcode by whole words"},
        {1, GetalRegel(168, 141, Gelijk, static_cast<std::int32_t>(Datum(1, 1, 1880))), true, "from date"},
        {1, TekstRegel(165, 150, Bevat, "bakker"), true, "occupation"},
        {1, TekstRegel(165, 147, Bevat, "leiden"), false, "the address is not an occupation"},
        {1, TekstRegel(165, 143, Bevat, "register"), true, "fact source"},
        {1, GetalRegel(168, -994, Gelijk, 1), true, "count of a kind"},
        {1, GetalRegel(169, -989, Gelijk, 0), true, "no titles"},
        {2, TekstRegel(168, 147, IsLeeg, ""), false, "no address fact"},
        {1, TekstRegel(168, 383, Bevat, "x"), false, "a field no fact has"},
    });
}

// Category -980 searches everything known about a person, with pairs of fields: one asks whether
// some value matches, its counterpart whether none does. So -978 finds "haag", while -964 fails on
// "leiden" because an address place does match. Dates are given here as display text, which
// CompareDate reads back into a date for this category. The relation of 1875 belongs to both
// partners, so "none of the dates" is false for person 2 as well.
TEST_F(SelectieVelden, AllData)
{
    Toets({
        {1, TekstRegel(-980, -983, Bevat, "tyfus"), true, "any text: cause of death"},
        {1, TekstRegel(-980, -983, Bevat, "portret"), true, "any text: a caption"},
        {1, TekstRegel(-980, -983, Bevat, "2311"), true, "any text: a postcode"},
        {1, TekstRegel(-980, -983, Bevat, "1880"), true, "any text: a fact date's text"},
        {2, TekstRegel(-980, -966, Bevat, "tyfus"), true, "none of the texts"},
        {1, TekstRegel(-980, -977, Bevat, "akte"), true, "a source"},
        {2, TekstRegel(-980, -963, Bevat, "akte"), true, "none of the sources"},
        {1, TekstRegel(-980, -978, Bevat, "haag"), true, "a place of a relation"},
        {1, TekstRegel(-980, -964, Bevat, "leiden"), false, "an address place"},
        {1, TekstRegel(-980, 69, Bevat, "dam"), true, "a note"},
        {2, TekstRegel(-980, -965, Bevat, "dam"), true, "none of the notes"},
        {1, TekstRegel(-980, -976, Gelijk, objDate(Datum(10, 5, 1875)).Text()), true, "a relation date"},
        {2, TekstRegel(-980, -962, Gelijk, objDate(Datum(10, 5, 1875)).Text()), false,
         "the partner sees it too"},
        {1, TekstRegel(-980, 3, Bevat, "jansen"), false, "a field the category lacks"},
    });
}

TEST_F(SelectieVelden, PrivacyFieldAsIfTheFilterApplied)
{
    // Starts from the stored record and changes one flag, so that the exclusion is the only
    // difference when it is written back over the old one.
    PERSOON_REC uitgesloten = Rec(7);
    uitgesloten.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
    ASSERT_TRUE(boom->PersoonSchrijven(Rec(7), uitgesloten, false));
    // The field asks what the privacy filter would decide, so its answer may not depend on whether
    // this thread is filtering at the moment. Both settings therefore run the same rows with the
    // same expected answers.
    for (const bool entry : {false, true}) {
        nsStirwen::ZetPrivacyForCurrentThread(entry);
        Toets({
            {1, GetalRegel(-974, -999, Geen, 1), true, "born 1850: published"},
            {7, GetalRegel(-974, -999, Geen, 1), false, "excluded"},
            {7, GetalRegel(-974, -999, Geen, 0), true, "excluded, rule Nee"},
        });
        // Judging the field must leave the entry as it was. If it stayed switched, every later
        // read on this thread would be filtered differently without the caller knowing.
        EXPECT_EQ(nsStirwen::PrivacyForCurrentThread(), entry) << "the thread's entry is unchanged";
    }
    // The last pass of the loop left the entry on; the checks below and later tests expect it off.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    // A person the list does not hold is not published, alone and in a run.
    Selectie selectie(*boom);
    selectie.AddCondition(GetalRegel(-974, -999, Geen, 1));
    SelectieRun run(selectie);
    // The tree numbers its persons from 1 to 7, so 0 and 99 are both outside the list.
    for (const std::uint32_t onbekend : {0u, 99u}) {
        EXPECT_FALSE(selectie.Matches(PERSOON_REC(onbekend))) << onbekend;
        EXPECT_FALSE(run.Matches(PERSOON_REC(onbekend))) << onbekend;
    }
}

TEST_F(SelectieVelden, OnlineMatchesFailWithoutASummary)
{
    // The rule asks for a count of at least 0, which any count would satisfy. It still fails, so a
    // person without a summary is told apart from one whose counts are zero.
    Toets({{1, GetalRegel(502, 504, GroterGelijk, 0), false, "no summary"}});
    // The source is global, so the former one is kept and put back at the end. For other persons
    // the function returns a summary in its default state, in which persoon has not been filled
    // in; that has to be taken as no summary.
    const MatchSamenvattingBron vorige = ZetMatchSamenvattingBron([](Stamboom&, std::uint32_t persoon) {
        MatchSamenvatting s;
        if (persoon != 1) return s;
        s.persoon = 1;
        s.alle = 5;
        s.smartBevestigd = 2;
        s.recordAfgewezen = 1;
        return s;
    });
    // Pending was not filled in for person 1, yet Gelijk 0 holds because a summary exists. Person
    // 2 fails even GroterGelijk 0 because there is none.
    Toets({
        {1, GetalRegel(502, 504, Gelijk, 5), true, "all matches"},
        {1, GetalRegel(502, 510, Gelijk, 2), true, "confirmed smart matches"},
        {1, GetalRegel(502, 515, Gelijk, 1), true, "rejected record matches"},
        {1, GetalRegel(502, 505, Gelijk, 0), true, "pending"},
        {2, GetalRegel(502, 504, GroterGelijk, 0), false, "no summary for 2"},
    });
    ZetMatchSamenvattingBron(vorige);
}

// Here the counts come from the match record stored in the tree. The numbers 1 to 6 are chosen so
// that each expected sum points to the counts that went into it.
TEST_F(SelectieVelden, OnlineMatchesReadTheTreesMatchRecord)
{
    MyHeritageMatch m(1, 1);
    // The first three numbers are pending, confirmed and rejected; the fourth takes no part in the
    // sums. With 1, 2, 3 for record and 4, 5, 6 for smart matches, pending is 1 + 4 = 5, confirmed
    // 2 + 5 = 7, rejected 3 + 6 = 9, smart 15, record 6 and all 21.
    m.ZetRecordCounts(1, 2, 3, 40);
    m.ZetSmartCounts(4, 5, 6, 50);
    m.ZetAllCounts(70, 80, 90, 99); // the reply's own totals take no part
    ASSERT_TRUE(boom->MatchToevoegen(m, true));
    ASSERT_TRUE(boom->MatchToevoegen(MyHeritageMatch(2, 2), true)); // another kind: no summary
    const MatchSamenvattingBron vorige = ZetMatchSamenvattingBron(&MatchSamenvattingUitBoom);
    Toets({
        {1, GetalRegel(502, 504, Gelijk, 21), true, "all matches"},
        {1, GetalRegel(502, 505, Gelijk, 5), true, "pending of both kinds"},
        {1, GetalRegel(502, 506, Gelijk, 7), true, "confirmed of both kinds"},
        {1, GetalRegel(502, 507, Gelijk, 9), true, "rejected of both kinds"},
        {1, GetalRegel(502, 508, Gelijk, 15), true, "smart"},
        {1, GetalRegel(502, 509, Gelijk, 4), true, "pending smart"},
        {1, GetalRegel(502, 511, Gelijk, 6), true, "rejected smart"},
        {1, GetalRegel(502, 512, Gelijk, 6), true, "record"},
        {1, GetalRegel(502, 514, Gelijk, 2), true, "confirmed record"},
        {2, GetalRegel(502, 504, GroterGelijk, 0), false, "kind 2 only"},
        {3, GetalRegel(502, 504, GroterGelijk, 0), false, "no record"},
    });
    ZetMatchSamenvattingBron(vorige);
}

// Conditions are joined by "and", and a kinship condition is passed over by Matches. The checks
// grow one selection step by step, so their order matters.
TEST_F(SelectieBoom, ASelectionNeedsEveryFieldRuleAndKinshipSelectionsTakeNoPart)
{
    Selectie selectie(*boom);
    EXPECT_TRUE(selectie.Matches(Rec(2))) << "no field rule: every person";
    Conditie<char16_t> verwanten(0, 1);
    verwanten.SetVerwantenKeuze(VerwantenKeuze());
    selectie.Add(verwanten);
    EXPECT_TRUE(selectie.Matches(Rec(2))) << "only a kinship selection";
    selectie.AddCondition(TekstRegel(81, 3, Bevat, "jansen"));
    EXPECT_TRUE(selectie.Matches(Rec(1)));
    EXPECT_FALSE(selectie.Matches(Rec(2)));
    // Person 1 passes the surname rule but not this one, which shows that one failing rule is
    // enough to refuse a person.
    selectie.AddCondition(GetalRegel(81, 46, Geen, 0));
    EXPECT_FALSE(selectie.Matches(Rec(1))) << "the second rule fails";
    // One kinship condition and two field rules: the kinship one is kept in the list even though
    // Matches does not use it.
    EXPECT_EQ(selectie.Condities().size(), 3u);
}

TEST_F(SelectieBoom, AGroupsSelectionTakesItsConditionsInOrder)
{
    GROEP g;
    g.SetSoort(GroepSoortRegels);
    // The group has to be in the tree before its conditions are made, because they are tied to it
    // by g.Nummer().
    ASSERT_TRUE(boom->GroepToevoegen(g));
    for (const ConditieRegel& r : {TekstRegel(81, 3, Bevat, "jansen"), GetalRegel(81, 46, Geen, 1)}) {
        Conditie<char16_t> c(g.Nummer(), 0);
        c.SetRegel(r);
        ASSERT_TRUE(boom->ConditieToevoegen(c));
    }
    // The conditions are taken over from the tree at this moment; the end of the test relies on
    // it.
    const Selectie selectie(*boom, g.Nummer());
    ASSERT_EQ(selectie.Condities().size(), 2u);
    EXPECT_EQ(selectie.Condities()[0].GetRegel().Token(), 3);
    EXPECT_TRUE(selectie.Matches(Rec(1)));
    EXPECT_FALSE(selectie.Matches(Rec(2)));
    // Later changes to the stored conditions are not seen.
    Conditie<char16_t> c(g.Nummer(), 0);
    // This rule would refuse person 1 if the selection looked at the tree again, so the last check
    // fails as soon as the conditions are no longer a snapshot.
    c.SetRegel(GetalRegel(81, 46, Geen, 0));
    ASSERT_TRUE(boom->ConditieToevoegen(c));
    EXPECT_TRUE(selectie.Matches(Rec(1)));
}

// Category and field decide together: the note field 69 needs no relations under 81 but does under
// -980, which searches all data. The false rows also include near neighbours of true ones, such as
// 278/285 beside 278/284, to pin down where a range ends.
TEST(SelectieRelaties, FieldsThatReadOtherPersonsRecords)
{
    struct Geval
    {
        std::int32_t rubriek, veld;
        bool relaties;
    };
    const Geval gevallen[] = {
        {-974, -985, true}, {-974, -984, true}, {86, 71, true},    {86, 89, true},     {86, 93, true},
        {86, 95, true},     {86, 273, true},    {278, 278, true},  {278, 284, true},   {277, 131, true},
        {277, 133, true},   {130, 274, true},   {130, 276, true},  {289, 290, true},   {289, 292, true},
        {134, 297, true},   {134, 299, true},   {-974, 27, true},  {-974, 29, true},   {-974, 32, true},
        {-974, 41, true},   {-974, 266, true},  {-974, 270, true}, {-974, 288, true},  {-974, 470, true},
        {86, 88, true},     {100, 101, true},   {49, 50, true},    {-980, -983, true}, {-980, 69, true},
        {-980, -976, true}, {81, 3, false},     {81, 69, false},   {100, 54, false},   {81, -999, false},
        {168, 147, false},  {-982, 35, false},  {278, 285, false}, {86, 277, false},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(SelectieVeldLeestRelaties(g.rubriek, g.veld), g.relaties) << g.rubriek << "/" << g.veld;
}

// The condition that needs relations comes second, so looking at the first condition alone would
// give the wrong answer.
TEST_F(SelectieBoom, NeedsRelationsLooksAtEveryCondition)
{
    Selectie selectie(*boom);
    selectie.AddCondition(TekstRegel(81, 3, Bevat, "jansen"));
    EXPECT_FALSE(selectie.NeedsRelations());
    selectie.AddCondition(GetalRegel(-974, -985, Groter, 1));
    EXPECT_TRUE(selectie.NeedsRelations());
}

TEST_F(SelectieBoom, KeepSelectionStoresNothingWithoutStorageAndSetsTheFlagByTheRun)
{
    GROEP g;
    g.SetSoort(GroepSoortVerwanten);
    ASSERT_TRUE(boom->GroepToevoegen(g));
    ASSERT_TRUE(boom->NieuweConditie(g.Nummer(), 1, VerwantenKeuze()));
    Selectie selectie(*boom, g.Nummer());

    // No storage function has been set by this test yet. The call has to leave the group's flag
    // alone, since no run took place that could have made the stored result older or newer.
    selectie.KeepSelection(0);
    EXPECT_FALSE(boom->LeesGroep(g.Nummer()).IsVerouderd()) << "nothing stored, nothing changed";

    std::vector<std::uint32_t> gevraagd;
    // Stands in for the real storage: it notes the group and person it was called with, and its
    // result tells whether the run was completed. It refers to the local list gevraagd, so it must
    // be taken out again before the test ends.
    const VerwantenSelectieOpslag vorige =
        ZetVerwantenSelectieOpslag([&](Selectie&, const GROEP& groep, std::uint32_t persoon) {
            gevraagd.push_back(groep.Nummer());
            gevraagd.push_back(persoon);
            return persoon != 1; // the run for person 1 is stopped
        });
    selectie.KeepSelection(1);
    // A stopped run returns false and marks the group as outdated; the completed run for person 0
    // below clears the mark. The group is read from the tree each time because the local g does
    // not follow the stored one.
    EXPECT_TRUE(boom->LeesGroep(g.Nummer()).IsVerouderd());
    selectie.KeepSelection(0);
    EXPECT_FALSE(boom->LeesGroep(g.Nummer()).IsVerouderd());
    EXPECT_EQ(gevraagd, (std::vector<std::uint32_t>{g.Nummer(), 1, g.Nummer(), 0}));

    // A selection whose first condition is a field rule stores nothing.
    Selectie regels(*boom);
    regels.AddCondition(TekstRegel(81, 3, Bevat, "jansen"));
    // The same kinship condition as before, but now in second place. The size stays 4, the two
    // calls of two numbers each, so it is the first condition that decides whether anything is
    // stored.
    regels.Add(selectie.Condities().front());
    regels.KeepSelection(0);
    EXPECT_EQ(gevraagd.size(), 4u);
    // Without this the global function would keep a reference to gevraagd after that list is gone.
    ZetVerwantenSelectieOpslag(vorige);
}

// Facts of a person are shared by the conditions of a selection, so each condition has to pick out
// its own kind. If an answer leaked from one kind to another, the second row would wrongly find
// person 1: the occupation is "bakker", but the address street is not.
TEST_F(SelectieBoom, ConditionsOfOnePersonEachJudgeTheirOwnKindOfTheFactsReadOnce)
{
    struct Geval
    {
        std::vector<ConditieRegel> regels;
        std::vector<std::uint32_t> leden;
        const char* wat;
    };
    const Geval gevallen[] = {
        {{TekstRegel(165, 150, Bevat, "bakker"), TekstRegel(168, 147, Bevat, "leiden"),
          TekstRegel(278, 279, Bevat, "overspel"), TekstRegel(-980, -983, Bevat, "tyfus")},
         {1},
         "occupation, address, relation end and all data of one person"},
        {{TekstRegel(165, 150, Bevat, "bakker"), TekstRegel(168, 145, Bevat, "bakker")},
         {},
         "the occupation does not answer for the address street"},
        {{GetalRegel(168, -994, Gelijk, 1), GetalRegel(165, -996, Gelijk, 1), GetalRegel(164, 149, Gelijk, 2)},
         {1},
         "counts of each kind and of all"},
        {{GetalRegel(169, -989, Gelijk, 0), TekstRegel(-980, -977, Bevat, "register")}, {1}, "a fact source"},
    };
    for (const Geval& g : gevallen) {
        Selectie selectie(*boom);
        for (const ConditieRegel& r : g.regels)
            selectie.AddCondition(r);
        SelectieRun run(selectie);
        EXPECT_EQ(run.Alle(), g.leden) << g.wat;
        // All seven persons are also judged one by one, members and others alike, so the list of
        // the run and the answer for a single person cannot drift apart.
        for (std::uint32_t n = 1; n <= 7; ++n) {
            const bool lid = std::find(g.leden.begin(), g.leden.end(), n) != g.leden.end();
            EXPECT_EQ(selectie.Matches(Rec(n)), lid) << g.wat << " " << n;
        }
    }
}

TEST_F(SelectieBoom, ARunSeesFactsAddedDuringItAndNoFactsOfHiddenDetails)
{
    Selectie selectie(*boom);
    selectie.AddCondition(TekstRegel(165, 150, Bevat, "visser"));
    SelectieRun run(selectie);
    // Asked before the new fact exists, so the run has already been at work when the fact is
    // added. That makes the next check one of a running run and not of a fresh one.
    EXPECT_FALSE(run.Matches(Rec(1)));
    FEIT beroep;
    beroep.Soort = FeitBeroep;
    beroep.Beroep = Tekst(stwf::Beroep, "visser");
    // The returned number is the new fact's; 0 would mean that nothing was added, and the checks
    // below would then prove nothing.
    ASSERT_NE(boom->FeitToevoegen(2, KoppelSoortPersoon, beroep, false), 0u);
    EXPECT_TRUE(run.Matches(Rec(2))) << "a fact added during the run";
    EXPECT_TRUE(selectie.Matches(Rec(2)));

    // Hidden details give no facts, in a run as alone.
    PERSOON_REC uitgesloten = Rec(1);
    uitgesloten.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
    ASSERT_TRUE(boom->PersoonSchrijven(Rec(1), uitgesloten, false));
    Selectie bakker(*boom);
    bakker.AddCondition(TekstRegel(165, 150, Bevat, "bakker"));
    for (const bool filter : {false, true}) {
        // The scope has to open before the run is made and close with each pass, so that run and
        // single check see the same filter. Person 1 is excluded from publication: unfiltered the
        // occupation is found, filtered it is not.
        nsStirwen::PrivacyScope scope(filter);
        SelectieRun bakkers(bakker);
        EXPECT_EQ(bakkers.Matches(Rec(1)), !filter) << filter;
        EXPECT_EQ(bakker.Matches(Rec(1)), !filter) << filter;
    }
}

TEST_F(SelectieBoom, ARunOverTheTreeRemembersTextTestsAndAgreesWithSinglePersons)
{
    Selectie selectie(*boom);
    selectie.AddCondition(TekstRegel(-980, -983, Bevat, "amsterdam"));
    SelectieRun run(selectie);
    EXPECT_EQ(run.Alle(), (std::vector<std::uint32_t>{1}));
    // The memory belongs to condition 0 of this run. It must hold something by now, or the
    // comparison below would not test remembered answers at all.
    EXPECT_GT(run.TekstMemo(0).Aantal(), 0u);
    // A remembered answer is served by text number: the run is one task's.
    for (std::uint32_t n = 1; n <= 7; ++n)
        EXPECT_EQ(run.Matches(Rec(n)), selectie.Matches(Rec(n))) << n;
}

TEST_F(SelectieBoom, ARunOverTheTreeStepsTheBarOncePerPersonOfTheTree)
{
    // Counts the steps only; the maximum plays no part in this test.
    struct Teller : BoomVoortgang
    {
        int stappen = 0;
        void ZetMaximum(int) override {}
        void Stap() override { ++stappen; }
    };
    Selectie selectie(*boom);
    selectie.AddCondition(TekstRegel(-980, -983, Bevat, "amsterdam"));
    // The shown list narrowed to one person: the run still tests all seven.
    boom->Personenlijst().ToonAlleen({2});
    SelectieRun run(selectie);
    Teller teller;
    // Person 1 is found although the list shows only person 2, so the run goes over the tree and
    // not over what is shown.
    EXPECT_EQ(run.Alle(&teller), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(teller.stappen, 7);
}

// Plek gives a reference to the remembered answer for one text, with 0 for "not decided yet".
// Store, form and number together make the key.
TEST(TekstGeheugenTest, KeepsAnswersApartByStoreFormAndNumberAlsoBeyondTheTables)
{
    TekstGeheugen geheugen;
    // Just past the limit of the tables, so that numbers kept in another way are tested with the
    // same mix of stores and forms.
    constexpr std::uint32_t ver = TekstGeheugen::kTabelGrens + 5;
    const struct
    {
        std::uint8_t store;
        bool vast;
        std::uint32_t nummer;
        std::uint8_t antwoord;
    } plekken[] = {
        {28, false, 0, 2},  {28, true, 0, 1},   {24, false, 0, 1},   {28, false, 7, 1},
        {28, false, 1000, 2}, {28, false, ver, 2}, {28, true, ver, 1}, {24, false, ver, 1},
        {28, false, 0xFFFFFFFFu, 2},
    };
    // All places are asked before one is filled, so each starts undecided.
    for (const auto& p : plekken)
        EXPECT_EQ(geheugen.Plek(p.store, p.vast, p.nummer), 0) << int(p.store) << " " << p.nummer;
    // Everything is written before anything is read back; otherwise a later place that overwrites
    // an earlier one would go unnoticed.
    for (const auto& p : plekken)
        geheugen.Plek(p.store, p.vast, p.nummer) = p.antwoord;
    for (const auto& p : plekken)
        EXPECT_EQ(geheugen.Plek(p.store, p.vast, p.nummer), p.antwoord) << int(p.store) << " " << p.nummer;
    // The answers are only 1 or 2, so two places that coincide could hold the same value by
    // chance. The count catches that: nine keys must give nine places.
    EXPECT_EQ(geheugen.Aantal(), std::size(plekken));
    // Numbers between those asked are not decided.
    EXPECT_EQ(geheugen.Plek(28, false, 999), 0);
}

TEST(DatumGeheugenTest, KeepsAnswersApartByEveryBitOfThePackedDate)
{
    DatumGeheugen geheugen;
    // Pairs that differ in a single part of the date, plus values with bits no packed date uses.
    // The value 0 is a key like the others and must not be confused with the answer 0 for
    // "undecided".
    const std::uint32_t datums[] = {
        0,
        Datum(5, 3, 1850),
        Datum(5, 3, 1851),                             // another year
        Datum(5, 4, 1850),                             // another month
        Datum(6, 3, 1850),                             // another day
        objDate::Pack(1850, 3, 5, objDate::About, false), // another qualifier
        objDate::Pack(1850, 3, 5, objDate::Exact, true),  // before Christ
        objDate::Pack(objDate::YearAbsent, objDate::MonthAbsent, objDate::DayAbsent, 3, true),
        0x10000000u, // bits beyond a packed date's
        0xFFFFFFFFu,
    };
    for (const std::uint32_t d : datums)
        EXPECT_EQ(geheugen.Plek(d), 0) << d;
    // The answers alternate between 1 and 2 in table order, so 5 March 1850 gets 2 and the same
    // day in 1851 gets 1.
    std::uint8_t antwoord = 1;
    for (const std::uint32_t d : datums) {
        geheugen.Plek(d) = antwoord;
        antwoord = antwoord == 1 ? 2 : 1;
    }
    // Back to 1, so that reading follows the same alternation as writing.
    antwoord = 1;
    for (const std::uint32_t d : datums) {
        EXPECT_EQ(geheugen.Plek(d), antwoord) << d;
        antwoord = antwoord == 1 ? 2 : 1;
    }
    // Dates with the same answer, such as 5 March and 5 April 1850 which both get 2, are only
    // proved apart by this count.
    EXPECT_EQ(geheugen.Aantal(), std::size(datums));
}

} // namespace
