// A person's relations in memory: what a relation takes over from the couple's
// relation-event record, and the four orders of a relation list.

#include "person/Perel.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

std::uint32_t D(int day, int month, int year)
{
    return objDate(static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month), static_cast<std::uint16_t>(year))
        .Value();
}

// Builds a link from person 1 to the other person, whose number goes into both the relation entry
// and the person record. The type picks the rule that applies, both in taking over a record and in
// sorting. Dates and codes keep their defaults for the caller to fill.
PEREL Rel(std::int16_t type, std::uint32_t other)
{
    PEREL p;
    p.Relatie = RELATIE_IDX(1);
    p.Relatie.AnderePersoon = other;
    p.Relatie.Type = type;
    p.Persoon = PERSOON_REC(other);
    return p;
}

std::vector<std::uint32_t> Others(const PERSOON_RELATIE& list)
{
    std::vector<std::uint32_t> numbers;
    for (const PEREL& p : list)
        numbers.push_back(p.Relatie.AnderePersoon);
    return numbers;
}

// Sorts every order of the list, so no result depends on where an element began.
template <class Less> std::vector<std::uint32_t> SortedOthers(PERSOON_RELATIE list, Less less)
{
    // The list comes in by value, so shuffling leaves the caller's list alone, and the fixed seed
    // makes a failing round repeatable. Elements that tie under the comparison would keep their
    // shuffled order and differ between rounds, so a list given here must have a distinct place
    // for every element.
    std::vector<std::uint32_t> first;
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(list.begin(), list.end(), random);
        std::stable_sort(list.begin(), list.end(), less);
        if (round == 0)
            first = Others(list);
        else
            EXPECT_EQ(Others(list), first) << "round " << round;
    }
    return first;
}

// Fills every event with its own date and place number, so a value taken from the wrong field
// shows up. The tests then blank what they don't want.
HUWELIJK Event(std::uint16_t form)
{
    HUWELIJK h(77);
    h.Relatievorm = form;
    h.OndertrouwDatum = D(1, 3, 1900);
    h.OndertrouwPlaats = 11;
    h.RelatieDatum = D(1, 4, 1900);
    h.RelatiePlaats = 12;
    h.KerkDatum = D(2, 4, 1900);
    h.KerkPlaats = 13;
    h.ScheidingDatum = D(1, 1, 1910);
    h.ScheidingPlaats = 14;
    h.ScheidingReden = 15;
    h.Notitie = 16;
    return h;
}

// ---- taking over the relation-event record

TEST(PerelRelatie, APartnerTakesTheFirstEventWithADateOrAPlace)
{
    struct Case
    {
        const char* what;
        std::function<void(HUWELIJK&)> edit;
        std::uint32_t date, place;
        std::int32_t source;
    };
    // A place alone is enough to choose an event: with the civil date blanked and place 12 left,
    // the date stays 0 although the church date is there. With nothing filled in, the source still
    // reads civil.
    const Case cases[] = {
        {"civil", [](HUWELIJK&) {}, D(1, 4, 1900), 12, DatumBronBurgerlijk},
        {"civil place only", [](HUWELIJK& h) { h.RelatieDatum = 0; }, 0, 12, DatumBronBurgerlijk},
        {"church", [](HUWELIJK& h) { h.RelatieDatum = h.RelatiePlaats = 0; }, D(2, 4, 1900), 13,
         DatumBronKerkelijk},
        {"banns",
         [](HUWELIJK& h) { h.RelatieDatum = h.RelatiePlaats = h.KerkDatum = h.KerkPlaats = 0; }, D(1, 3, 1900), 11,
         DatumBronOndertrouw},
        {"none",
         [](HUWELIJK& h) {
             h.RelatieDatum = h.RelatiePlaats = h.KerkDatum = h.KerkPlaats = h.OndertrouwDatum = h.OndertrouwPlaats = 0;
         },
         0, 0, DatumBronBurgerlijk},
    };
    for (const Case& c : cases) {
        // Each case starts from a full record, because its edit blanks fields in place.
        HUWELIJK h = Event(RelatievormSamenleven);
        c.edit(h);
        PEREL p = Rel(RelatiePartner, 2);
        p.NeemRelatieOver(h);
        EXPECT_EQ(p.RelatieDatum, c.date) << c.what;
        EXPECT_EQ(p.Plaats, c.place) << c.what;
        EXPECT_EQ(p.DatumBron, c.source) << c.what;
        EXPECT_EQ(p.Relatievorm, RelatievormSamenleven) << c.what;
        EXPECT_EQ(p.EindDatum, D(1, 1, 1910)) << c.what;
        EXPECT_EQ(p.EindPlaats, 14u) << c.what;
        // The record's reason is 15 but the relation holds 1: it keeps only whether there is a
        // reason. The next test shows 0 staying 0.
        EXPECT_EQ(p.RedenScheiding, 1) << c.what;
        EXPECT_EQ(p.RelatieNotitie, 16u) << c.what;
    }
}

TEST(PerelRelatie, NoRelationTakesOnlyTheFormAndOtherLinksNothing)
{
    PEREL none = Rel(RelatiePartner, 2);
    none.NeemRelatieOver(Event(RelatievormGeen));
    EXPECT_EQ(none.Relatievorm, RelatievormGeen);
    EXPECT_EQ(none.RelatieDatum, 0u);
    EXPECT_EQ(none.EindDatum, 0u);
    EXPECT_EQ(none.Plaats, 0u);
    EXPECT_EQ(none.RelatieNotitie, 0u);

    // A child link ignores the record altogether; even the form stays 0.
    PEREL child = Rel(RelatieKind, 3);
    child.NeemRelatieOver(Event(RelatievormHuwelijk));
    EXPECT_EQ(child.Relatievorm, 0);
    EXPECT_EQ(child.RelatieDatum, 0u);
    EXPECT_EQ(child.RelatieNotitie, 0u);

    HUWELIJK noReason = Event(RelatievormHuwelijk);
    noReason.ScheidingReden = 0;
    PEREL partner = Rel(RelatiePartner, 2);
    partner.NeemRelatieOver(noReason);
    EXPECT_EQ(partner.RedenScheiding, 0);
}

TEST(PerelRelatie, FreshDateIsRelationThenChurchThenBanns)
{
    // The blanking builds up step by step, so the order of these lines matters. The choice is by
    // rank and not by earliest date: the banns of 1 March come last. Unlike in NeemRelatieOver, a
    // place without a date does not hold the choice, since the civil place is still set when the
    // church date is returned.
    HUWELIJK h = Event(RelatievormHuwelijk);
    EXPECT_EQ(HuwelijkDatum(h), D(1, 4, 1900));
    h.RelatieDatum = 0;
    EXPECT_EQ(HuwelijkDatum(h), D(2, 4, 1900));
    h.KerkDatum = 0;
    EXPECT_EQ(HuwelijkDatum(h), D(1, 3, 1900));
    h.OndertrouwDatum = 0;
    EXPECT_EQ(HuwelijkDatum(h), 0u);
}

// ---- the orders

PEREL Partner(std::uint32_t other, std::uint32_t code, std::uint32_t date)
{
    PEREL p = Rel(RelatiePartner, other);
    p.Relatie.RelatieCode = code;
    p.RelatieDatum = date;
    return p;
}

TEST(PerelLess, PartnersByRelationDateThenRelationCode)
{
    // The undated partners come first, by code 5 and 8 (persons 4 and 2), then 1930, then the two
    // of 1950 by code 3 and 9 (persons 5 and 1).
    const PERSOON_RELATIE list = {Partner(1, 9, D(1, 1, 1950)), Partner(2, 8, 0), Partner(3, 4, D(1, 1, 1930)),
                                  Partner(4, 5, 0), Partner(5, 3, D(1, 1, 1950))};
    EXPECT_EQ(SortedOthers(list, PerelLess()), (std::vector<std::uint32_t>{4, 2, 3, 5, 1}));
}

TEST(PerelLess, ParentsBySubKindThenUndeterminedMaleFemale)
{
    auto parent = [](std::uint32_t other, std::int32_t subKind, std::uint8_t sex) {
        PEREL p = Rel(RelatieOuder, other);
        p.Relatie.Subsoort = subKind;
        p.Persoon.Persoon.Geslacht = sex;
        return p;
    };
    // Person 5 has an undetermined sex and still comes last, because the sub-kind is compared
    // before the sex.
    const PERSOON_RELATIE list = {parent(1, SubsoortAdoptie, GeslachtMan), parent(2, SubsoortBiologisch, GeslachtVrouw),
                                  parent(3, SubsoortBiologisch, GeslachtMan),
                                  parent(4, SubsoortBiologisch, GeslachtOnbekend), parent(5, SubsoortStief, GeslachtOnbekend)};
    EXPECT_EQ(SortedOthers(list, PerelLess()), (std::vector<std::uint32_t>{4, 3, 2, 1, 5}));

    // Two fathers of the same sub-kind tie, and their numbers 6 and 7 don't decide. A stable sort
    // therefore keeps such parents in the order they had.
    const PEREL a = parent(6, SubsoortBiologisch, GeslachtMan), b = parent(7, SubsoortBiologisch, GeslachtMan);
    EXPECT_FALSE(PerelLess()(a, b));
    EXPECT_FALSE(PerelLess()(b, a));
}

PEREL Child(std::uint32_t other, std::uint32_t birth, std::uint32_t baptism, std::uint32_t time)
{
    PEREL p = Rel(RelatieKind, other);
    p.Persoon.Persoon.GeboorteDatum = birth;
    p.Persoon.Persoon.DoopDatum = baptism;
    p.Persoon.Persoon.GeboorteTijd = time;
    return p;
}

TEST(PerelLess, ChildrenByFirstDateBirthTimeAndNumber)
{
    // Person 2 has only a baptism, and its 1915 counts as the first date. Within 1 January 1920
    // the time decides, 0 before 600 before 900, and persons 4 and 6 at 600 fall back on their
    // numbers.
    const PERSOON_RELATIE list = {Child(1, D(1, 1, 1920), 0, 0),   Child(2, 0, D(5, 5, 1915), 0),
                                  Child(3, D(1, 1, 1920), 0, 900), Child(4, D(1, 1, 1920), 0, 600),
                                  Child(5, 0, 0, 0),               Child(6, D(1, 1, 1920), 0, 600)};
    EXPECT_EQ(SortedOthers(list, PerelLess()), (std::vector<std::uint32_t>{5, 2, 1, 4, 6, 3}));
    EXPECT_EQ(SortedOthers(list, &PerelGeboorteLess), (std::vector<std::uint32_t>{5, 2, 1, 4, 6, 3}));
}

// A tree's answers for the orders: relation-event records by code and surnames
// by text number.
class FixtureBron : public PerelBron
{
public:
    std::map<std::uint32_t, HUWELIJK> events;
    std::map<std::int32_t, QString> surnames;
    // A code without a record gives no value, which lets a test see what the order does when the
    // tree has nothing for a link.
    std::optional<HUWELIJK> RelatieGebeurtenis(std::uint32_t code) const override
    {
        const auto it = events.find(code);
        if (it == events.end()) return std::nullopt;
        return it->second;
    }
    QString Achternaam(std::int32_t number) const override { return surnames.count(number) ? surnames.at(number) : QString(); }
};

// This link is no partner, parent or child, so it falls under the rule for other links. Birth
// serves as the first date and death as the last.
PEREL Witness(std::uint32_t other, std::uint32_t birth, std::uint32_t time, std::uint32_t death, std::int32_t surname)
{
    PEREL p = Rel(RelatieGetuigeGeboorte, other);
    p.Persoon.Persoon.GeboorteDatum = birth;
    p.Persoon.Persoon.GeboorteTijd = time;
    p.Persoon.Persoon.OverlijdensDatum = death;
    p.Persoon.Persoon.Achternaam = surname;
    return p;
}

TEST(PerelLess, OtherLinksByFirstDateTimeLastDateSurnameAndNumber)
{
    FixtureBron bron;
    bron.surnames = {{1, QStringLiteral("de Vries")}, {2, QStringLiteral("Bakker")}, {3, QStringLiteral("bakker")},
                     {-1, QStringLiteral("Afgeschermd")}};
    const std::uint32_t b = D(1, 1, 1900);
    // Person 6 has no first date and leads; person 5 has the latest time and closes, though its
    // last date is 0. Between them 1960 puts person 2 first, and the four of 1970 go by surname:
    // Afgeschermd (7), Bakker (1, 4), de Vries (3).
    const PERSOON_RELATIE list = {
        Witness(1, b, 0, D(1, 1, 1970), 2), Witness(2, b, 0, D(1, 1, 1960), 1), Witness(3, b, 0, D(1, 1, 1970), 1),
        Witness(4, b, 0, D(1, 1, 1970), 3), Witness(5, b, 100, 0, 1),           Witness(6, 0, 0, 0, 1),
        Witness(7, b, 0, D(1, 1, 1970), -1)};
    // Bakker and bakker are the same without case: the number decides.
    EXPECT_EQ(SortedOthers(list, PerelLess(&bron)), (std::vector<std::uint32_t>{6, 2, 7, 1, 4, 3, 5}));
    // Without a tree the surnames are not known and the number decides.
    EXPECT_EQ(SortedOthers(list, PerelLess()), (std::vector<std::uint32_t>{6, 2, 1, 3, 4, 7, 5}));
}

class PrivacyThread : public ::testing::Test
{
protected:
    void SetUp() override { nsStirwen::ZetPrivacyForCurrentThread(true); }
    // The setting belongs to the thread and outlives the test, so it must be switched off again.
    // Otherwise later tests on this thread would also order partners by the records.
    void TearDown() override { nsStirwen::ZetPrivacyForCurrentThread(false); }
};

// Where privacy decisions apply, the copies of the relation dates may be blanked,
// so the partner order reads them afresh from the tree.
TEST_F(PrivacyThread, PartnersAreOrderedByTheRecordsDates)
{
    FixtureBron bron;
    HUWELIJK early(4), late(3);
    early.KerkDatum = D(1, 1, 1920);
    late.RelatieDatum = D(1, 1, 1940);
    bron.events = {{4, early}, {3, late}};
    // The records give person 2 the year 1920 and person 1 the year 1940. Code 2 has no record, so
    // person 3 keeps its copied 1930 and lands between them.
    const PERSOON_RELATIE blanked = {Partner(1, 3, 0), Partner(2, 4, 0), Partner(3, 2, D(1, 1, 1930))};
    EXPECT_EQ(SortedOthers(blanked, PerelLess(&bron)), (std::vector<std::uint32_t>{2, 3, 1}));
    // With no tree to read from, the copies are all there is.
    EXPECT_EQ(SortedOthers(blanked, PerelLess()), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(PerelLess, OnOtherThreadsTheCopiesCount)
{
    // Here the privacy setting is off for the thread. Reading the record would date person 1 to
    // 1800 and put it first; the copies, 1950 against 1900, put person 2 first.
    FixtureBron bron;
    HUWELIJK record(3);
    record.RelatieDatum = D(1, 1, 1800);
    bron.events = {{3, record}};
    const PERSOON_RELATIE list = {Partner(1, 3, D(1, 1, 1950)), Partner(2, 4, D(1, 1, 1900))};
    EXPECT_EQ(SortedOthers(list, PerelLess(&bron)), (std::vector<std::uint32_t>{2, 1}));
}

// A list holding links of several kinds still sorts consistently: each kind's
// rule within the kind, partners, parents and children first.
TEST(PerelLess, MixedKindsKeepOneOrder)
{
    // The witness has the oldest date of all and still ends last, because the kind is compared
    // before any date. Dates compared across kinds would mix rules that don't agree, and a sort
    // needs one consistent order.
    PEREL witness = Witness(9, D(1, 1, 1800), 0, 0, 0);
    witness.Relatie.Type = RelatieGeen;
    const PERSOON_RELATIE list = {Child(1, D(1, 1, 1950), 0, 0), Partner(2, 1, D(1, 1, 1940)), witness,
                                  Rel(RelatieOuder, 4), Partner(5, 2, D(1, 1, 1930)), Child(6, D(1, 1, 1945), 0, 0)};
    EXPECT_EQ(SortedOthers(list, PerelLess()), (std::vector<std::uint32_t>{5, 2, 4, 6, 1, 9}));
}

TEST(PerelOrders, ByOrderNumberUnsigned)
{
    auto ordered = [](std::uint32_t other, std::uint32_t number) {
        PEREL p = Rel(RelatieKind, other);
        p.Relatie.Volgnummer = number;
        return p;
    };
    // Read as signed, 0x80000000 would be negative and come first; unsigned it is the largest and
    // comes last.
    const PERSOON_RELATIE list = {ordered(1, 0x80000000u), ordered(2, 2), ordered(3, 0), ordered(4, 1)};
    EXPECT_EQ(SortedOthers(list, &PerelVolgnummerLess), (std::vector<std::uint32_t>{3, 4, 2, 1}));
}

TEST(PerelOrders, ByKeyCodeTypeOtherPersonSubKind)
{
    auto keyed = [](std::uint32_t code, std::int16_t type, std::uint32_t other, std::int32_t subKind) {
        PEREL p = Rel(type, other);
        p.Relatie.RelatieCode = code;
        p.Relatie.Subsoort = subKind;
        return p;
    };
    // Code 0 leads despite its type 7. Within code 5, type 2 comes before type 3, and there the
    // other person's number is compared unsigned, so 0x80000001 follows 4.
    const PERSOON_RELATIE list = {keyed(0x80000000u, 1, 1, 0), keyed(5, 3, 2, 0), keyed(5, 2, 3, 0),
                                  keyed(5, 2, 0x80000001u, 0), keyed(5, 2, 4, 1), keyed(0, 7, 5, 0)};
    // Sub-kind breaks the tie of (5, 2, 4); signed.
    PERSOON_RELATIE withTie = list;
    withTie.push_back(keyed(5, 2, 4, -1));
    // The owner is made larger than in the entry it ties with. The expected order still has
    // sub-kind -1 before 1, so the owner does not come ahead of the sub-kind.
    withTie.back().Relatie.Persoon = 99;
    PERSOON_RELATIE sorted = withTie;
    std::stable_sort(sorted.begin(), sorted.end(), &PerelSleutelLess);
    // Two entries share the other person 4, so the numbers alone could not tell them apart; the
    // sub-kind is collected with them.
    std::vector<std::pair<std::uint32_t, std::int32_t>> keys;
    for (const PEREL& p : sorted)
        keys.emplace_back(p.Relatie.AnderePersoon, p.Relatie.Subsoort);
    EXPECT_EQ(keys, (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                        {5, 0}, {3, 0}, {4, -1}, {4, 1}, {0x80000001u, 0}, {2, 0}, {1, 0}}));
}

} // namespace
