/*
 * Checks that a key table orders persons the same way by every route: pair by pair with
 * ComparePersons, in bulk over records, and over stored persons with a callback that counts steps
 * and can stop the sort. A BronFixture supplies texts and relations, and persons refer to its
 * texts by the numbers it returns, so a person only makes sense together with the source that
 * filled it. The single comparison is the yardstick for the bulk sorts. Generation depths and text
 * ranks are also tested by themselves. Random data comes from fixed seeds, so a failure can be
 * repeated.
 */
#include "person/PersoonVolgorde.h"

#include "BronFixture.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "person/Generaties.h"
#include "person/TekstRangen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace {

// Surnames and first names of the fixture: a sorts-as alias, case and accent
// variants, digits.
struct Namen
{
    BronFixture bron;
    // Three of these differ in case or accent alone, which is why the C++ names do too; mixing
    // them up changes what a test proves.
    std::uint32_t jansen, Jansen, jänsen, bakker, alias, jan2, jan10;
    std::uint32_t piet, anna;
    std::uint32_t codeA, codeB, delft, leiden;
    Namen()
    {
        jansen = bron.Zet(TekstBestand::Achternaam, "jansen");
        Jansen = bron.Zet(TekstBestand::Achternaam, "Jansen");
        jänsen = bron.Zet(TekstBestand::Achternaam, "Jänsen");
        bakker = bron.Zet(TekstBestand::Achternaam, "Bakker");
        // The third argument is the number of the text to sort as, so bakker has to be stored
        // before this line.
        alias = bron.Zet(TekstBestand::Achternaam, "Zwart", bakker); // sorts as Bakker
        jan2 = bron.Zet(TekstBestand::Achternaam, "Jan 2");
        jan10 = bron.Zet(TekstBestand::Achternaam, "Jan 10");
        piet = bron.Zet(TekstBestand::Voornamen, "Piet");
        anna = bron.Zet(TekstBestand::Voornamen, "Anna");
        codeA = bron.Zet(TekstBestand::Code, "A");
        codeB = bron.Zet(TekstBestand::Code, "B");
        delft = bron.Zet(TekstBestand::Plaats, "Delft");
        leiden = bron.Zet(TekstBestand::Plaats, "Leiden");
    }
};

// Builds a person in one expression, so that the case tables can hold whole persons. The filler is
// optional and is tested before the call, because calling an empty std::function throws.
PERSOON P(std::uint32_t nummer, const std::function<void(PERSOON&)>& vul = {})
{
    PERSOON p(nummer);
    if (vul) vul(p);
    return p;
}

// Value-initialising the array leaves every entry after the given keys at 0, and a 0 ends the
// table. The copy does not check its bounds, so the list must not be longer than the array.
PersoonSorteerTabel Tabel(std::initializer_list<std::int32_t> sleutels)
{
    PersoonSorteerTabel t{};
    std::copy(sleutels.begin(), sleutels.end(), t.begin());
    return t;
}

} // namespace

TEST(PersoonVolgorde, KeyTableDecidesAsTheSortTableSays)
{
    // Here digit runs compare by value, and case and accents do not count; the next test passes
    // false and expects the opposite for accents and digits.
    DigitAware digits(true);
    Namen n;
    const std::uint32_t d1850 = objDate(1, 1, 1850).Value(), d1900 = objDate(1, 1, 1900).Value();
    struct Geval
    {
        const char* naam;
        PersoonSorteerTabel tabel;
        PERSOON a, b;
        // The result for a against b: -1 puts a first, 1 puts b first. No row expects 0, because
        // the person number settles a tie.
        int verwacht;
    };
    // Where it can, a row gives the persons numbers that would order them the other way, so that a
    // key that does nothing is noticed: Bakker has number 9 and Jansen 1, yet Bakker must come
    // first. The two rows with a single code hold the same persons and differ only in the place of
    // key 13, which turns the result around. In the birth time row 0xFFFFFFFF is read as -1 and
    // therefore comes before 5.
    const Geval gevallen[] = {
        {"surname decides", Tabel({2, 3}), P(9, [&](PERSOON& p) { p.Achternaam = n.bakker; }),
         P(1, [&](PERSOON& p) { p.Achternaam = n.jansen; }), -1},
        {"equal surnames: first names", Tabel({2, 3}),
         P(1, [&](PERSOON& p) { p.Achternaam = n.jansen; p.Voornamen = n.piet; }),
         P(2, [&](PERSOON& p) { p.Achternaam = n.jansen; p.Voornamen = n.anna; }), 1},
        {"case and accents ignored: number decides", Tabel({2}),
         P(5, [&](PERSOON& p) { p.Achternaam = n.Jansen; }), P(4, [&](PERSOON& p) { p.Achternaam = n.jänsen; }), 1},
        {"sort-as alias", Tabel({2}), P(3, [&](PERSOON& p) { p.Achternaam = n.alias; }),
         P(4, [&](PERSOON& p) { p.Achternaam = n.bakker; }), -1},
        {"digits by value", Tabel({2}), P(1, [&](PERSOON& p) { p.Achternaam = n.jan10; }),
         P(2, [&](PERSOON& p) { p.Achternaam = n.jan2; }), 1},
        {"missing text first", Tabel({2}), P(9), P(1, [&](PERSOON& p) { p.Achternaam = n.bakker; }), -1},
        {"entries after the 0 ignored", Tabel({2, 0, 16}), P(9, [&](PERSOON& p) { p.Achternaam = n.jansen; }),
         P(1, [&](PERSOON& p) { p.Achternaam = n.jansen; }), 1},
        {"all equal: number", Tabel({2, 3}), P(1), P(2), -1},
        {"code first in table: with code first", Tabel({13, 2}), P(2, [&](PERSOON& p) { p.Code = n.codeB; }), P(1),
         -1},
        {"code later: without code first", Tabel({2, 13}), P(2, [&](PERSOON& p) { p.Code = n.codeB; }), P(1), 1},
        {"both codes: code text", Tabel({13}), P(1, [&](PERSOON& p) { p.Code = n.codeB; }),
         P(2, [&](PERSOON& p) { p.Code = n.codeA; }), 1},
        {"match: larger first", Tabel({19}), P(1, [](PERSOON& p) { p.AantalMatches = 2; }),
         P(2, [](PERSOON& p) { p.AantalMatches = 5; }), 1},
        {"match: signed", Tabel({19}), P(1, [](PERSOON& p) { p.AantalMatches = -1; }),
         P(2, [](PERSOON& p) { p.AantalMatches = 0; }), 1},
        {"death: unflagged first", Tabel({8}), P(1, [](PERSOON& p) { p.ZetVlag(PersoonVlag::Overleden, true); }),
         P(2), 1},
        {"death date decides before flag", Tabel({8}),
         P(1, [&](PERSOON& p) { p.OverlijdensDatum = d1850; p.ZetVlag(PersoonVlag::Overleden, true); }),
         P(2, [&](PERSOON& p) { p.OverlijdensDatum = d1900; }), -1},
        {"birth: no date first", Tabel({5}), P(2, [&](PERSOON& p) { p.GeboorteDatum = d1850; }), P(1), 1},
        {"birth: then signed time", Tabel({5}),
         P(1, [&](PERSOON& p) { p.GeboorteDatum = d1850; p.GeboorteTijd = 5; }),
         P(2, [&](PERSOON& p) { p.GeboorteDatum = d1850; p.GeboorteTijd = 0xFFFFFFFFu; }), 1},
        {"birth place, else baptism place", Tabel({6}), P(1, [&](PERSOON& p) { p.DoopPlaats = n.leiden; }),
         P(2, [&](PERSOON& p) { p.GeboortePlaats = n.delft; p.DoopPlaats = n.leiden; }), 1},
        {"inquiry: bit set first", Tabel({11}), P(1, [](PERSOON& p) { p.ZetVlag(PersoonVlag::OnderzoekGeboorte, true); }),
         P(2, [](PERSOON& p) { p.ZetVlag(PersoonVlag::Onderzoek3, true); }), 1},
        {"sex ascending", Tabel({12}), P(1, [](PERSOON& p) { p.Geslacht = GeslachtMan; }),
         P(2, [](PERSOON& p) { p.Geslacht = GeslachtVrouw; }), 1},
        {"changed: added date when not changed", Tabel({15}), P(1, [&](PERSOON& p) { p.AanmaakDatum = d1900; }),
         P(2, [&](PERSOON& p) { p.WijzigDatum = d1850; p.AanmaakDatum = d1900; }), 1},
        {"number key decides at once", Tabel({16, 2}), P(1, [&](PERSOON& p) { p.Achternaam = n.jansen; }),
         P(2, [&](PERSOON& p) { p.Achternaam = n.bakker; }), -1},
        {"unknown keys decide nothing", Tabel({7, 10, 14, 17, 2}),
         P(2, [&](PERSOON& p) { p.Achternaam = n.bakker; }), P(1, [&](PERSOON& p) { p.Achternaam = n.jansen; }), -1},
    };
    for (const Geval& g : gevallen) {
        EXPECT_EQ(ComparePersons(n.bron, g.tabel, g.a, g.b), g.verwacht) << g.naam;
        // Swapping the persons must flip the sign exactly; a comparison that fails this gives the
        // standard sorts undefined behaviour.
        EXPECT_EQ(ComparePersons(n.bron, g.tabel, g.b, g.a), -g.verwacht) << g.naam << " (reversed)";
        // The bulk sort agrees with the single comparison.
        PERSOON_REC ra, rb;
        ra.Persoon = g.a;
        rb.Persoon = g.b;
        // Starts with b in front, so a sort that does nothing fails every row in which a should
        // come first.
        std::vector<PERSOON_REC*> lijst{&rb, &ra};
        SorteerPersonen(n.bron, g.tabel, lijst);
        EXPECT_EQ(lijst.front(), g.verwacht < 0 ? &ra : &rb) << g.naam << " (bulk)";
    }
}

TEST(PersoonVolgorde, WithoutDigitAwareCompareAccentsCountAndDigitsAreCharacters)
{
    DigitAware digits(false);
    Namen n;
    // Secondary strength: "Jänsen" after "Jansen" although the number says otherwise.
    EXPECT_EQ(ComparePersons(n.bron, Tabel({2}), P(1, [&](PERSOON& p) { p.Achternaam = n.jänsen; }),
                             P(2, [&](PERSOON& p) { p.Achternaam = n.Jansen; })),
              1);
    // Compared by character the '1' of "Jan 10" comes before the '2' of "Jan 2", the reverse of
    // the result by value.
    EXPECT_EQ(ComparePersons(n.bron, Tabel({2}), P(1, [&](PERSOON& p) { p.Achternaam = n.jan10; }),
                             P(2, [&](PERSOON& p) { p.Achternaam = n.jan2; })),
              -1);
}

TEST(PersoonVolgorde, GenerationKeyRanksNoRelationFirstThenFewerAncestorsThenFewerDescendants)
{
    BronFixture bron;
    // 1 alone; 2 married to 3; 4 child of 2; 5 child of 4 and 6.
    bron.Partner(2, 3);
    // The child comes first and the parent second. Person 2 thus has two generations below, 4 and
    // 5, while 6 has only 5.
    bron.Ouder(4, 2);
    bron.Ouder(5, 4);
    bron.Ouder(5, 6);
    const auto tabel = Tabel({18});
    // Number 9 would come after 3, so only the generation key can give this result.
    EXPECT_EQ(ComparePersons(bron, tabel, P(9), P(3)), -1) << "without relation first";
    EXPECT_EQ(ComparePersons(bron, tabel, P(3), P(4)), -1) << "0 ancestors before 1";
    // Neither has ancestors, so the descendants decide: 1 for person 6 against 2 for person 2. By
    // number the order would be reversed.
    EXPECT_EQ(ComparePersons(bron, tabel, P(6), P(2)), -1) << "0 up, 1 down before 0 up, 2 down";
    EXPECT_EQ(ComparePersons(bron, tabel, P(9), P(1)), 1) << "neither has a relation: the number";
}

TEST(PersoonVolgorde, GenerationDepthStopsAtTheLevelLimitAndCountsEverySubKind)
{
    BronFixture bron;
    // Each person gets the next one as parent, which makes a single chain from 1 up to 8.
    for (std::uint32_t p = 1; p < 8; ++p)
        bron.Ouder(p, p + 1); // 7 generations above 1
    // The link from 1 to its parent becomes an adoption. The depths of 4 and 7 expected for person
    // 1 show that the link still counts.
    bron.relaties[1][0].Subsoort = SubsoortAdoptie;
    struct Geval
    {
        std::uint32_t persoon;
        std::int32_t levels, start, omhoog, omlaag;
    } gevallen[] = {{1, 4, 0, 4, 0}, {1, 9, 0, 7, 0}, {1, 0, 3, 3, 3}, {8, 4, 2, 2, 6}, {5, 2, 0, 2, 2}, {99, 4, 0, 0, 0}};
    for (const Geval& g : gevallen) {
        // Each function adds to the variable it is given, so the two directions need their own
        // copy of the start value.
        std::int32_t up = g.start, down = g.start;
        GeneratiesType2(bron, g.persoon, g.levels, up);
        GeneratiesType3(bron, g.persoon, g.levels, down);
        EXPECT_EQ(up, g.omhoog) << g.persoon << " levels " << g.levels;
        EXPECT_EQ(down, g.omlaag) << g.persoon << " levels " << g.levels;
    }
    // Person 8 is only ever a parent; an entry in that direction is enough.
    EXPECT_TRUE(HeeftRelatie(bron, 8));
    EXPECT_FALSE(HeeftRelatie(bron, 99));
}

TEST(PersoonVolgorde, GenerationStatesOfManyPersonsEqualThoseOfOne)
{
    std::mt19937 random(7);
    BronFixture bron;
    const std::uint32_t n = 300;
    for (int i = 0; i < 450; ++i) {
        const std::uint32_t kind = random() % n + 1, ouder = random() % n + 1;
        // Only a person as its own parent is skipped; longer cycles stay in and test that the
        // search ends.
        if (kind != ouder) bron.Ouder(kind, ouder); // cycles allowed: the limit ends them
    }
    bron.Partner(1, 2);
    std::vector<std::uint32_t> personen;
    for (std::uint32_t p = 1; p <= n + 5; ++p) // a few without any entry
        personen.push_back(p);
    // The results are matched by position: standen[i] must belong to personen[i].
    const std::vector<GeneratieStand> standen = GeneratieStanden(bron, personen);
    for (std::size_t i = 0; i < personen.size(); ++i)
        EXPECT_EQ(standen[i], GeneratieStandVan(bron, personen[i])) << personen[i];
}

TEST(PersoonVolgorde, BulkSortEqualsSortingByTheSingleComparison)
{
    DigitAware digits(true);
    std::mt19937 random(11);
    BronFixture bron;
    const char* namen[] = {"de Vries", "de vries", "Jansen", "Jänsen", "Bakker", "Ölmez", "Jan 2", "Jan 10", ""};
    // The leading 0 in each list lets some persons go without that text, so missing values are
    // sorted along with the others.
    std::vector<std::uint32_t> achternamen{0}, voornamen{0}, plaatsen{0}, codes{0};
    for (const char* naam : namen) {
        achternamen.push_back(bron.Zet(TekstBestand::Achternaam, naam));
        voornamen.push_back(bron.Zet(TekstBestand::Voornamen, naam));
        plaatsen.push_back(bron.Zet(TekstBestand::Plaats, naam));
        codes.push_back(bron.Zet(TekstBestand::Code, naam));
    }
    // Index 5 is Bakker, the fifth name, because the list starts with the extra 0.
    achternamen.push_back(bron.Zet(TekstBestand::Achternaam, "Smit", achternamen[5])); // sorts as Bakker
    achternamen.push_back(12345); // a number the store does not hold
    // The parent is drawn from 1 to 60 without a check, so cycles and even a person as its own
    // parent can occur under the generation key.
    for (std::uint32_t p = 2; p < 60; ++p)
        bron.Ouder(p, random() % 60 + 1);
    const auto kies = [&](const std::vector<std::uint32_t>& v) { return v[random() % v.size()]; };
    std::vector<PERSOON_REC> records(400);
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        PERSOON& p = records[i].Persoon;
        // 7919 and 1000 share no factor, so the 400 records get 400 different numbers in scrambled
        // order. Different numbers leave no ties, and the right order is unique.
        p.Nummer = (i * 7919u) % 1000 + 1;
        p.Achternaam = static_cast<std::int32_t>(kies(achternamen));
        p.Voornamen = kies(voornamen);
        p.Roepnaam = kies(voornamen);
        p.Tussenvoegsel = 0;
        p.GeboortePlaats = kies(plaatsen);
        p.OverlijdensPlaats = kies(plaatsen);
        p.Code = kies(codes);
        p.Geslacht = static_cast<std::uint8_t>(random() % 3);
        // About one in three has no birth date and the rest fall in five years, so equal dates are
        // common and later keys get to decide.
        p.GeboorteDatum = random() % 3 ? objDate(1, std::uint8_t(random() % 12 + 1), std::uint16_t(1800 + random() % 5)).Value() : 0;
        p.GeboorteTijd = random() % 3;
        p.OverlijdensDatum = random() % 2 ? objDate(1, 1, std::uint16_t(1850 + random() % 3)).Value() : 0;
        // A random byte switches all eight flags it holds, giving the death and inquiry keys mixed
        // input.
        p.Vlaggen[1] = static_cast<std::uint8_t>(random());
        p.Vlaggen[0] = static_cast<std::uint8_t>(random());
        // Runs from -2 to 2, so that reading the count as unsigned would show.
        p.AantalMatches = static_cast<std::int32_t>(random() % 5) - 2;
        p.WijzigDatum = random() % 2 ? objDate(1, 1, std::uint16_t(2000 + random() % 3)).Value() : 0;
    }
    // The last table repeats several keys. A key that found two persons equal finds them equal
    // again, so the repeats must not change the order.
    const PersoonSorteerTabel tabellen[] = {Tabel({2, 3}), Tabel({13, 2, 4}), Tabel({5, 6, 9, 2}),
                                            Tabel({8, 11, 12, 19}), Tabel({18, 2}), Tabel({15, 13, 1}),
                                            Tabel({2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 15, 18, 19, 5, 8, 15, 2, 3, 4})};
    for (const PersoonSorteerTabel& tabel : tabellen) {
        std::vector<PERSOON_REC*> bulk, enkel;
        for (PERSOON_REC& r : records) {
            bulk.push_back(&r);
            enkel.push_back(&r);
        }
        SorteerPersonen(bron, tabel, bulk);
        std::stable_sort(enkel.begin(), enkel.end(), [&](const PERSOON_REC* a, const PERSOON_REC* b) {
            return ComparePersons(bron, tabel, a->Persoon, b->Persoon) < 0;
        });
        // Compares pointers, not contents: both lists must hold the same records at the same
        // places.
        EXPECT_EQ(bulk, enkel) << "table starting " << tabel[0];
    }
}

TEST(PersoonVolgorde, BulkSortOverWholeNumbersAndManyTextsEqualsTheSingleComparison)
{
    // Keys of up to 32 bits are sorted with the person number in one word; here
    // more than one byte of the key and of the number differs.
    DigitAware digits(true);
    std::mt19937 random(5);
    BronFixture bron;
    std::vector<std::uint32_t> achternamen{0};
    // 700 draws from 900 names give some texts more than once, so that the person number has to
    // settle equal surnames.
    for (int i = 0; i < 700; ++i)
        achternamen.push_back(bron.Zet(TekstBestand::Achternaam, QStringLiteral("Naam %1").arg(random() % 900)));
    // Still fits the signed Achternaam field, whose highest value is 0x7FFFFFFF.
    achternamen.push_back(0x7FFFFFF0u); // a number the store does not hold
    std::vector<PERSOON_REC> records(3000);
    // The set keeps the numbers unique and starts with the extremes, so that both ends of the
    // 32-bit range are sorted.
    std::set<std::uint32_t> nummers{0u, 1u, 0xFFFFFFFFu};
    while (nummers.size() < records.size())
        nummers.insert(static_cast<std::uint32_t>(random()));
    auto nummer = nummers.begin();
    for (PERSOON_REC& r : records) {
        r.Persoon.Nummer = *nummer++;
        r.Persoon.Achternaam = static_cast<std::int32_t>(achternamen[random() % achternamen.size()]);
        r.Persoon.Geslacht = static_cast<std::uint8_t>(random() % 3);
    }
    // The set hands out its numbers in ascending order; without the shuffle the input would
    // already be sorted by number.
    std::shuffle(records.begin(), records.end(), random);
    for (const PersoonSorteerTabel& tabel : {Tabel({2}), Tabel({16}), Tabel({12, 2}), Tabel({2, 16}), Tabel({3})}) {
        std::vector<PERSOON_REC*> bulk, enkel;
        for (PERSOON_REC& r : records) {
            bulk.push_back(&r);
            enkel.push_back(&r);
        }
        SorteerPersonen(bron, tabel, bulk);
        // A plain sort is enough because the unique numbers leave no two persons equal.
        std::sort(enkel.begin(), enkel.end(), [&](const PERSOON_REC* a, const PERSOON_REC* b) {
            return ComparePersons(bron, tabel, a->Persoon, b->Persoon) < 0;
        });
        EXPECT_EQ(bulk, enkel) << "table starting " << tabel[0];
    }
}

namespace {

// Sorts a copy of order and asks to stop at call stop (0-based): the sort
// reports the stop and leaves the copy as it was.
template <typename Bron>
void ExpectStopLeavesTheOrder(const Bron& bron, const PersoonSorteerTabel& tabel,
                              const std::vector<const PERSOON*>& order, std::size_t stop)
{
    // Works on a copy, so the caller can use the same order for several stops. The sort must make
    // more than stop calls; a shorter one would finish and return true.
    std::vector<const PERSOON*> gestopt = order;
    std::size_t gevraagd = 0;
    // The counter goes up on the refused call too. With stop 2 the answers are true, true, false
    // and the count ends at 3; a higher count would mean that the sort went on asking after the
    // refusal.
    EXPECT_FALSE(SorteerPersonen(bron, tabel, gestopt, [&](std::size_t) { return gevraagd++ < stop; }));
    EXPECT_EQ(gevraagd, stop + 1);
    EXPECT_EQ(gestopt, order) << "stopped at call " << stop << ", table starting " << tabel[0];
}

} // namespace

TEST(PersoonVolgorde, SortOfStoredRecordsCountsItsStepsAndStopsWithTheOrderUnchanged)
{
    // The worker's ordering: the same order as the records' sort, two steps per
    // person counted, and a stop that leaves the order as it was.
    std::mt19937 random(17);
    BronFixture bron;
    std::vector<std::uint32_t> achternamen{0};
    for (int i = 0; i < 300; ++i)
        achternamen.push_back(bron.Zet(TekstBestand::Achternaam, QStringLiteral("Naam %1").arg(random() % 400)));
    std::vector<PERSOON_REC> records(5000);
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        // 7919 shares no factor with 100000, so the 5000 numbers all differ and the order is
        // unique.
        records[i].Persoon.Nummer = (i * 7919u) % 100000 + 1;
        records[i].Persoon.Achternaam = static_cast<std::int32_t>(achternamen[random() % achternamen.size()]);
        records[i].Persoon.GeboorteDatum = objDate(1, 1, std::uint16_t(1800 + random() % 200)).Value();
    }
    for (const PersoonSorteerTabel& tabel : {Tabel({2}), Tabel({2, 3, 5, 6}), Tabel({16})}) {
        std::vector<PERSOON_REC*> bulk;
        std::vector<const PERSOON*> personen;
        for (PERSOON_REC& r : records) {
            bulk.push_back(&r);
            personen.push_back(&r.Persoon);
        }
        SorteerPersonen(bron, tabel, bulk);
        std::size_t stappen = 0;
        // Each call passes the steps done since the previous one, not a running total, so they
        // have to be added up.
        ASSERT_TRUE(SorteerPersonen(bron, tabel, personen, [&](std::size_t k) {
            stappen += k;
            return true;
        }));
        // Two steps for each of the 5000 persons make 10000, whichever keys the table holds.
        EXPECT_EQ(stappen, 2 * records.size());
        ASSERT_EQ(personen.size(), bulk.size());
        for (std::size_t i = 0; i < bulk.size(); ++i)
            ASSERT_EQ(personen[i], &bulk[i]->Persoon) << "at " << i << ", table starting " << tabel[0];

        std::vector<const PERSOON*> voor;
        for (const PERSOON_REC& r : records)
            voor.push_back(&r.Persoon);
        // Stops at the third call, so each of these tables has to lead to at least three calls,
        // the one with only the number included.
        ExpectStopLeavesTheOrder(bron, tabel, voor, 2);
    }
}

TEST(PersoonVolgorde, TheFinalSortOfALongOrderingCountsAndStopsWithTheOrderUnchanged)
{
    // Enough persons for several sorted blocks and merges: the count moves
    // while the keys are sorted (past the key passes' share of the 2n steps),
    // and a stop there leaves the order as it was. One table per sort kind:
    // the number alone (one word, radix), surname and number fields (two words),
    // and every text and date key (more words).
    std::mt19937 random(29);
    BronFixture bron;
    std::vector<std::uint32_t> achternamen{0}, voornamen{0}, plaatsen{0};
    for (int i = 0; i < 2000; ++i) {
        achternamen.push_back(bron.Zet(TekstBestand::Achternaam, QStringLiteral("Naam %1").arg(random() % 3000)));
        voornamen.push_back(bron.Zet(TekstBestand::Voornamen, QStringLiteral("Voor %1").arg(random() % 500)));
        plaatsen.push_back(bron.Zet(TekstBestand::Plaats, QStringLiteral("Plaats %1").arg(random() % 700)));
    }
    constexpr std::size_t n = 150'000;
    std::vector<PERSOON> records(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The product stays below 2^32: 149999 * 7919 is about 1.19 billion. The modulus is a
        // prime larger than n, so no number comes back.
        records[i].Nummer = (i * 7919u) % 1'000'003u + 1;
        records[i].Achternaam = static_cast<std::int32_t>(achternamen[random() % achternamen.size()]);
        records[i].Voornamen = voornamen[random() % voornamen.size()];
        records[i].GeboortePlaats = plaatsen[random() % plaatsen.size()];
        // Days stop at 28 so that each one exists in every month.
        records[i].GeboorteDatum = objDate(std::uint8_t(1 + random() % 28), std::uint8_t(1 + random() % 12),
                                               std::uint16_t(1700 + random() % 300))
                                           .Value();
    }
    for (const PersoonSorteerTabel& tabel :
         {Tabel({16}), Tabel({2, 3}), Tabel({2, 3, 5, 6, 8, 9})}) {
        std::vector<const PERSOON*> voor;
        for (const PERSOON& p : records)
            voor.push_back(&p);
        // The sort changes the list it gets; voor keeps the starting order for the stops further
        // on.
        std::vector<const PERSOON*> geordend = voor;
        std::vector<std::size_t> standen; // the count after each call
        std::size_t stand = 0;
        ASSERT_TRUE(SorteerPersonen(bron, tabel, geordend, [&](std::size_t k) {
            stand += k;
            standen.push_back(stand);
            return true;
        }));
        EXPECT_EQ(stand, 2 * n);
        EXPECT_TRUE(std::is_sorted(standen.begin(), standen.end()));
        // The same order as one comparison at a time gives.
        for (std::size_t i = 1; i < geordend.size(); ++i)
            ASSERT_LT(ComparePersons(bron, tabel, *geordend[i - 1], *geordend[i]), 0) << "at " << i;

        // The calls made while the keys were sorted: the key passes count 5n/4.
        std::vector<std::size_t> inSortering;
        // 5n/4 is 187500 of the 300000 steps, so a call counts as part of the final sort once the
        // total is beyond that. The last call is left out.
        for (std::size_t c = 0; c + 1 < standen.size(); ++c)
            if (standen[c] > 5 * n / 4) inSortering.push_back(c);
        // Has to abort the test on failure, because front() and back() below are undefined on an
        // empty list.
        ASSERT_GE(inSortering.size(), 4u) << "table starting " << tabel[0];
        // No call adds more than a tenth of the total: the count never jumps.
        for (std::size_t c = 1; c < standen.size(); ++c)
            EXPECT_LE(standen[c] - standen[c - 1], n / 5) << "call " << c << ", table starting " << tabel[0];

        // Stops early, halfway and late in the final sort, since by then part of the work has been
        // done and the original order must still come back.
        for (const std::size_t stop : {inSortering.front(), inSortering[inSortering.size() / 2], inSortering.back()})
            ExpectStopLeavesTheOrder(bron, tabel, voor, stop);
    }
}

TEST(PersoonVolgorde, TextRanksReportEveryThousandKeysAndStopWhenAsked)
{
    BronFixture bron;
    std::vector<std::uint32_t> nummers;
    // 37 shares no factor with 2500, so the first 2500 names differ and the last 500 repeat the
    // first 500, which gives equal texts among the keys.
    for (int i = 0; i < 3000; ++i)
        nummers.push_back(bron.Zet(TekstBestand::Achternaam, QStringLiteral("Naam %1").arg((i * 37) % 2500)));
    std::sort(nummers.begin(), nummers.end());
    RangTabel zonder;
    // Filled without a callback, as the reference: reporting progress must not change a rank.
    ASSERT_TRUE(zonder.Vul(bron, TekstBestand::Achternaam, nummers, false));
    RangTabel met;
    std::vector<std::size_t> gemeld;
    ASSERT_TRUE(met.Vul(bron, TekstBestand::Achternaam, nummers, false, [&](std::size_t klaar, std::size_t totaal) {
        EXPECT_EQ(totaal, nummers.size());
        gemeld.push_back(klaar);
        return true;
    }));
    // Reports come at multiples of 1024. The next, 3072, lies beyond the 3000 keys, and reaching
    // the end brings no report of its own.
    EXPECT_EQ(gemeld, (std::vector<std::size_t>{1024, 2048}));
    for (const std::uint32_t n : nummers)
        ASSERT_EQ(met.Rang(n), zonder.Rang(n)) << n;
    EXPECT_EQ(met.Bits(), zonder.Bits());
    RangTabel gestopt;
    int gevraagd = 0;
    EXPECT_FALSE(gestopt.Vul(bron, TekstBestand::Achternaam, nummers, false, [&](std::size_t, std::size_t) {
        ++gevraagd;
        return false;
    }));
    // One refusal is enough: the filling may not ask again.
    EXPECT_EQ(gevraagd, 1);
}

// Tables of many texts make their keys on several threads: the ranks still
// follow the keys' order (equal texts one rank), the calling thread reports
// growing counts up to the total, and a stop ends the filling.
TEST(PersoonVolgorde, RanksOfManyTextsFollowTheirKeysAndStopWhenAsked)
{
    BronFixture bron;
    std::mt19937 random(23);
    // The forms differ in case, accent and a trailing letter, so that close variants of one name
    // meet in both compare modes.
    const char* vormen[] = {"Naam %1", "naam %1", "Náam %1", "Naam %1a"};
    std::vector<std::uint32_t> nummers;
    for (int i = 0; i < 40'000; ++i)
        nummers.push_back(bron.Zet(TekstBestand::Achternaam,
                                   QString::fromUtf8(vormen[random() % 4]).arg(random() % 15'000)));
    std::sort(nummers.begin(), nummers.end());
    // unique only removes neighbours, hence the sort before it. What remains is ascending and
    // without repeats.
    nummers.erase(std::unique(nummers.begin(), nummers.end()), nummers.end());
    // At most 4 * 15000 = 60000 different texts can be drawn; this guards against a change to the
    // data that leaves too few for the case under test.
    ASSERT_GT(nummers.size(), 16'384u);
    for (const bool natuurlijk : {false, true}) {
        RangTabel tabel;
        std::vector<std::size_t> gemeld;
        ASSERT_TRUE(tabel.Vul(bron, TekstBestand::Achternaam, nummers, natuurlijk, [&](std::size_t klaar, std::size_t totaal) {
            EXPECT_EQ(totaal, nummers.size());
            gemeld.push_back(klaar);
            return true;
        }));
        ASSERT_FALSE(gemeld.empty());
        EXPECT_TRUE(std::is_sorted(gemeld.begin(), gemeld.end()));
        // Unlike the smaller test this one does not fix the reported counts; they only have to
        // grow and stay within the total.
        EXPECT_LE(gemeld.back(), nummers.size());
        // Checking every pair would take hundreds of millions of comparisons, so a random sample
        // stands in for them.
        for (int k = 0; k < 20'000; ++k) {
            const std::uint32_t a = nummers[random() % nummers.size()], b = nummers[random() % nummers.size()];
            // The key can be dereferenced because each number in the list was handed out by this
            // source.
            const QByteArray ka = *TekstSorteerSleutel(bron, TekstBestand::Achternaam, a, natuurlijk);
            const QByteArray kb = *TekstSorteerSleutel(bron, TekstBestand::Achternaam, b, natuurlijk);
            // Gives -1, 0 or 1. The ranks are reduced in the same way, so equal keys must share
            // one rank and different keys may not.
            const int sleutels = (ka > kb) - (ka < kb);
            const int rangen = (tabel.Rang(a) > tabel.Rang(b)) - (tabel.Rang(a) < tabel.Rang(b));
            ASSERT_EQ(rangen, sleutels) << bron.Tekst(TekstBestand::Achternaam, a).toStdString() << " / "
                                        << bron.Tekst(TekstBestand::Achternaam, b).toStdString();
            // A stored text must rank above 0, even the one that sorts first.
            ASSERT_NE(tabel.Rang(a), 0u);
        }
    }
    RangTabel gestopt;
    int gevraagd = 0;
    EXPECT_FALSE(gestopt.Vul(bron, TekstBestand::Achternaam, nummers, false, [&](std::size_t, std::size_t) {
        ++gevraagd;
        return false;
    }));
    // The first refusal must also hold when the keys are made on several threads: no second report
    // may follow.
    EXPECT_EQ(gevraagd, 1);
}
