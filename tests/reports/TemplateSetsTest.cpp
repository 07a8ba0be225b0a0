/*
 * Checks the sets that hold persons, relations, events, texts and dialog items, and the tables
 * that keep sets and variables by name. Elements go in through Add or AddMany and get an order
 * number; SetKey1, SetKey2 and SetDescending choose an order that takes effect with Sort, and the
 * small helpers read the resulting arrangement back. In a set without duplicates, adding, a lookup
 * by identity or a removal by element brings back identity order, so the order of calls in a test
 * matters. Expected results are written out as lists or kept in a plain model beside the set.
 */
#include "reports/TemplateSets.h"

#include "dates/objDate.h"
#include "person/PersonenLijstBron.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

// Text stores of a small tree: (store, number) -> text and sort-as text.
class Teksten : public PersonenLijstBron
{
public:
    // Keyed by store and number, with the text first and the sort-as text second.
    std::map<std::pair<int, std::uint32_t>, std::pair<QString, QString>> Rijen;

    // Numbers run on over all stores together and begin at 1, so 0 is left for "no text". Without
    // a sort-as text the text itself serves; the test is isNull, so an empty but given one is kept
    // as empty.
    std::uint32_t Zet(TekstBestand bestand, const QString& tekst, const QString& sorteer = QString())
    {
        const std::uint32_t nummer = std::uint32_t(Rijen.size()) + 1;
        Rijen[{int(bestand), nummer}] = {tekst, sorteer.isNull() ? tekst : sorteer};
        return nummer;
    }
    // An unknown number, 0 included, gives an empty text and no failure, which is how persons
    // without a surname or code compare.
    QString Tekst(TekstBestand bestand, std::uint32_t nummer) const override
    {
        const auto it = Rijen.find({int(bestand), nummer});
        return it == Rijen.end() ? QString() : it->second.first;
    }
    QString SorteerTekst(TekstBestand bestand, std::uint32_t nummer) const override
    {
        const auto it = Rijen.find({int(bestand), nummer});
        return it == Rijen.end() ? QString() : it->second.second;
    }
    // Relations, sort table and privacy play no part in these tests; this and the overrides below
    // give empty answers.
    void Relaties(std::uint32_t, std::vector<RELATIE_IDX>& entries) const override { entries.clear(); }
    PersoonSorteerTabel SorteerTabel() const override { return {}; }
    PrivacyInstellingen Privacy() const override { return {}; }
    std::vector<std::uint32_t> PrivacyDatums(std::uint32_t, PrivacyDatumSoort) const override { return {}; }
};

// The person keeps a bare pointer to boom, so the text source must outlive each set its persons
// are in. Without one it serves the tests that compare numbers only.
PersoonData Persoon(std::uint32_t nummer, const Teksten* boom = nullptr)
{
    PersoonData p;
    p.Persoon.Persoon.Nummer = nummer;
    p.Boom = boom;
    return p;
}

// Takes the arrangement as it stands and does not sort, so it can show the effect of the call
// before it.
std::vector<std::uint32_t> Nummers(USet& set)
{
    std::vector<std::uint32_t> n;
    for (std::int32_t i = 0; i < std::int32_t(set.Count()); ++i)
        n.push_back(set.At(i)->Persoon.Persoon.Nummer);
    return n;
}

// The order numbers in the same sequence as Nummers gives the persons, so the two lists can be
// laid side by side.
std::vector<std::uint32_t> Volgnummers(BSet& set)
{
    std::vector<std::uint32_t> n;
    for (std::int32_t i = 0; i < std::int32_t(set.Count()); ++i)
        n.push_back(set.OrderNumber(i));
    return n;
}

QStringList EventTeksten(ESet& set)
{
    QStringList t;
    for (std::int32_t i = 0; i < std::int32_t(set.Count()); ++i)
        t << set.At(i)->Tekst;
    return t;
}

// Year first for the reader; objDate wants the day first.
std::uint32_t Datum(int y, int m, int d) { return objDate(std::uint8_t(d), std::uint8_t(m), std::uint16_t(y)).Value(); }

using V = std::vector<std::uint32_t>;

} // namespace

// ---- Adding, order numbers and lookups ----

TEST(PersonSet, DuplicatesAreKeptOnlyWhenAllowed)
{
    for (bool duplicates : {false, true}) {
        SCOPED_TRACE(duplicates);
        USet set(duplicates);
        EXPECT_EQ(set.Add(Persoon(7)), 1);
        EXPECT_EQ(set.Add(Persoon(3)), 1);
        // Add answers how many elements went in: the second 7 is refused with 0 where duplicates
        // are not allowed.
        EXPECT_EQ(set.Add(Persoon(7)), duplicates ? 1 : 0);
        if (duplicates) {
            // in the order of adding
            EXPECT_EQ(Nummers(set), (V{7, 3, 7}));
            EXPECT_EQ(Volgnummers(set), (V{1, 2, 3}));
            EXPECT_EQ(set.CurrentOrder(), kVolgordeNietGesorteerd);
        } else {
            // in identity order
            EXPECT_EQ(Nummers(set), (V{3, 7}));
            // Person 3 now stands first but was added second, hence 2 before 1.
            EXPECT_EQ(Volgnummers(set), (V{2, 1}));
            EXPECT_EQ(set.CurrentOrder(), kVolgordeIdentiteit);
        }
    }
}

TEST(PersonSet, OrderNumbersTravelWithTheirElements)
{
    for (bool duplicates : {false, true}) {
        SCOPED_TRACE(duplicates);
        USet set(duplicates);
        set.Add(Persoon(30));
        set.Add(Persoon(10));
        set.Add(Persoon(20));
        // The persons 30, 10 and 20 have the order numbers 1, 2 and 3. Removing 30 does not
        // renumber the others; two are left, so 40 becomes the third and gets 3, the number 20 has
        // too.
        EXPECT_EQ(set.Remove(Persoon(30)), 1);
        EXPECT_EQ(set.Remove(Persoon(30)), 0);
        set.Add(Persoon(40));
        EXPECT_EQ(set.OrderNumberOf(Persoon(20)), 3u);
        EXPECT_EQ(set.OrderNumberOf(Persoon(40)), 3u) << "the count right after adding";
        EXPECT_EQ(set.OrderNumberOf(Persoon(10)), 2u);
        // 0 stands for an absent person, as order numbers begin at 1.
        EXPECT_EQ(set.OrderNumberOf(Persoon(30)), 0u);
        EXPECT_EQ(set.IndexOf(Persoon(10)), 0);
        EXPECT_EQ(set.IndexOf(Persoon(40)), 2);
        EXPECT_EQ(set.IndexOf(Persoon(99)), -1);
        // The order of adding: equal order numbers keep their true order.
        set.Sort();
        EXPECT_EQ(Nummers(set), (V{10, 20, 40}));
        // Position counts from 1 and answers 0 for an absent person, whereas IndexOf counts from 0
        // and answers -1.
        EXPECT_EQ(set.Position(Persoon(40)), 3);
        EXPECT_EQ(set.Position(Persoon(99)), 0);
    }
}

TEST(PersonSet, IndexesOutsideTheElements)
{
    USet set(false);
    set.Add(Persoon(1));
    // Just below, just past and far past the one element: each is refused without touching the
    // set.
    for (std::int32_t index : {-1, 1, 1000}) {
        EXPECT_EQ(set.At(index), nullptr);
        EXPECT_EQ(set.OrderNumber(index), 0u);
        EXPECT_EQ(set.RemoveAt(index), 0);
    }
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(set.RemoveAt(0), 1);
    EXPECT_EQ(set.Count(), 0u);
    EXPECT_EQ(set.Add(Persoon(1)), 1) << "a removed element can come back";
}

TEST(PersonSet, RelationSetsKnowOnePersonOncePerRelation)
{
    // The relation code alone decides what is equal. Person 5 goes in twice, under 100 and 200,
    // while person 6 under 100 is refused because that code is already there.
    RSet set(false);
    PersoonData a = Persoon(5);
    a.Relatie.RelatieCode = 100;
    PersoonData b = Persoon(5);
    b.Relatie.RelatieCode = 200;
    PersoonData c = Persoon(6);
    c.Relatie.RelatieCode = 100;
    EXPECT_EQ(set.Add(a), 1);
    EXPECT_EQ(set.Add(b), 1);
    EXPECT_EQ(set.Add(c), 0);
    EXPECT_EQ(set.Count(), 2u);
}

// ---- Sorting by keys ----

TEST(PersonSet, SortsBySurnameWithPersonNumberTies)
{
    Teksten boom;
    const auto jansen = boom.Zet(TekstBestand::Achternaam, QStringLiteral("Jansen"));
    const auto bakker = boom.Zet(TekstBestand::Achternaam, QStringLiteral("bakker"));
    // Zijl is given the sort-as text "Aa", so the two name keys put this person at opposite ends.
    const auto zijl = boom.Zet(TekstBestand::Achternaam, QStringLiteral("Zijl"), QStringLiteral("Aa"));
    struct P
    {
        std::uint32_t nummer, naam;
    };
    const P persons[] = {{9, jansen}, {2, zijl}, {4, jansen}, {7, bakker}, {1, jansen}};
    struct Case
    {
        std::int32_t key;
        std::uint16_t descending;
        V order;
    };
    // The lowest bit of descending turns the first key. It does not turn the person number that
    // settles ties: the three named Jansen stay 1, 4, 9 both ways. An unknown key falls back to
    // ascending numbers, even with the bit set.
    const Case cases[] = {
        {kSleutelSurn, 0, {7, 1, 4, 9, 2}},     // case does not count
        {kSleutelSurn, 1, {2, 1, 4, 9, 7}},     // ties stay ascending by number
        {kSleutelNameSort, 0, {2, 7, 1, 4, 9}}, // sort-as text
        {kSleutelCodeInte, 1, {9, 7, 4, 2, 1}},
        {999, 1, {1, 2, 4, 7, 9}}, // no key of persons: person numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        for (bool duplicates : {false, true}) {
            USet set(duplicates);
            std::map<std::uint32_t, PersoonData> data;
            for (const P& p : persons) {
                PersoonData d = Persoon(p.nummer, &boom);
                d.Persoon.Persoon.Achternaam = std::int32_t(p.naam);
                set.Add(d);
                data[p.nummer] = d;
            }
            set.SetKey1(c.key);
            set.SetDescending(c.descending);
            // Choosing a key only marks the order as out of date; nothing is sorted until Sort.
            EXPECT_EQ(set.CurrentOrder(), kVolgordeNietGesorteerd);
            set.Sort();
            EXPECT_EQ(set.CurrentOrder(), c.key);
            EXPECT_EQ(Nummers(set), c.order);
            for (std::size_t i = 0; i < c.order.size(); ++i)
                EXPECT_EQ(set.Position(data[c.order[i]]), std::int32_t(i) + 1);
            // An absent person needs boom as well, since the search compares by the surname text.
            EXPECT_EQ(set.Position(Persoon(3, &boom)), 0);
        }
    }
}

TEST(PersonSet, SecondKeysCodesDatesAndGenerations)
{
    Teksten boom;
    const auto a = boom.Zet(TekstBestand::Code, QStringLiteral("A"));
    const auto b = boom.Zet(TekstBestand::Code, QStringLiteral("b"));
    std::vector<PersoonData> persons;
    for (std::uint32_t n = 1; n <= 5; ++n)
        persons.push_back(Persoon(n, &boom));
    persons[0].Persoon.Persoon.Code = b;
    persons[2].Persoon.Persoon.Code = a;
    // Persons 1 and 4 share a birth date and differ in time, 9 against 5, so the time has to
    // settle their order.
    persons[0].Persoon.Persoon.GeboorteDatum = Datum(1900, 5, 1);
    persons[1].Persoon.Persoon.GeboorteDatum = Datum(1850, 1, 1);
    persons[3].Persoon.Persoon.GeboorteDatum = Datum(1900, 5, 1);
    persons[3].Persoon.Persoon.GeboorteTijd = 5;
    persons[0].Persoon.Persoon.GeboorteTijd = 9;
    persons[0].Generatie = 2;
    persons[1].Generatie = 1;
    // The 0 ends the path: the 7 behind it does not count, and the text is "001.03.12".
    persons[1].Pad = {3, 12, 0, 7};
    persons[2].Generatie = 1;
    persons[2].Pad = {3, 2};
    persons[3].Kwartiernummers[0] = QStringLiteral("IV");
    persons[4].Generatie = 10;
    struct Case
    {
        std::int32_t key1, key2;
        std::uint16_t descending;
        V order;
    };
    // Bit 0 of descending turns the first key and bit 1, the value 2, the second. In the fifth
    // case 3 and 1 come first by code; 2, 4 and 5 have none and fall to the second key, dates
    // descending: 4 (1900), 2 (1850), then 5 without a date.
    const Case cases[] = {
        {kSleutelCode, 0, 0, {3, 1, 2, 4, 5}},               // without a code last
        {kSleutelCode, 0, 1, {1, 3, 2, 4, 5}},               // also descending
        {kSleutelBirtDate, 0, 0, {3, 5, 2, 4, 1}},           // no date first; later time greater
        {kSleutelBirtDate, kSleutelCode, 2, {3, 5, 2, 4, 1}}, // the second key is not needed
        {kSleutelCode, kSleutelBirtDate, 2, {3, 1, 4, 2, 5}}, // persons without a code by date descending
        {kSleutelDescGene, 0, 0, {4, 3, 2, 1, 5}},           // "   ...IV" < "001.03.02" < "001.03.12" < "002" < "010"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key1 << "/" << c.key2 << "/" << c.descending);
        USet set(false);
        for (const PersoonData& p : persons)
            set.Add(p);
        set.SetKey1(c.key1);
        set.SetKey2(c.key2);
        set.SetDescending(c.descending);
        set.Sort();
        EXPECT_EQ(Nummers(set), c.order);
        // Person n lies at place n - 1 of the vector; Position must agree with the place the list
        // gives.
        for (std::size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(set.Position(persons[c.order[i] - 1]), std::int32_t(i) + 1);
    }
}

TEST(PersonSet, GenerationTexts)
{
    struct Case
    {
        std::int32_t generatie;
        std::vector<std::uint16_t> pad;
        QString kwartier;
        QString tekst;
    };
    // Longer than the limit of 100 parts that the last case expects, so the text must be cut off
    // there.
    std::vector<std::uint16_t> lang(150, 1);
    // Generations are padded to three digits and path parts to two, but longer numbers are kept
    // whole: 1234 and 100. A pedigree number replaces all of it and is set right in a width of 40:
    // 38 spaces and "17".
    const Case cases[] = {
        {3, {}, QString(), QStringLiteral("003")},
        {3, {1, 12, 0, 4}, QString(), QStringLiteral("003.01.12")},
        {1234, {100}, QString(), QStringLiteral("1234.100")},
        {1, {}, QStringLiteral("17"), QString(38, u' ') + QStringLiteral("17")},
        {1, lang, QString(), QStringLiteral("001") + QStringLiteral(".01").repeated(100)},
    };
    for (const Case& c : cases) {
        PersoonData p;
        p.Generatie = c.generatie;
        p.Pad = c.pad;
        p.Kwartiernummers[0] = c.kwartier;
        EXPECT_EQ(GeneratieTekst(p), c.tekst);
        // The branch is what follows the first four characters, cut by count and not at the dot:
        // "003.01.12" gives "01.12", while "1234.100" gives ".100".
        EXPECT_EQ(TakTekst(p), c.tekst.mid(4));
    }
}

// ---- Truncating ----

TEST(PersonSet, Truncating)
{
    struct Case
    {
        const char* name;
        std::int32_t key;
        bool after;
        std::uint32_t at;
        std::int32_t removed;
        V left;
    };
    // Added in the order 5, 3, 8, 1; by number: 1, 3, 5, 8.
    const Case cases[] = {
        {"before, adding order, absent", kVolgordeToevoegen, false, 99, 4, {}},
        {"before, adding order", kVolgordeToevoegen, false, 8, 2, {8, 1}},
        {"after, adding order", kVolgordeToevoegen, true, 3, 2, {5, 3}},
        {"after, adding order, absent", kVolgordeToevoegen, true, 99, 0, {5, 3, 8, 1}},
        {"after, by number", kSleutelCodeInte, true, 4, 2, {1, 3}},
        {"after, by number, present", kSleutelCodeInte, true, 3, 2, {1, 3}},
        {"before, by number", kSleutelCodeInte, false, 4, 2, {5, 8}},
        {"before, by number, present", kSleutelCodeInte, false, 3, 1, {3, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        USet set(false);
        for (std::uint32_t n : {5u, 3u, 8u, 1u})
            set.Add(Persoon(n));
        set.SetKey1(c.key);
        // The cut follows the sorted arrangement, so the sort has to come first.
        set.Sort();
        const PersoonData probe = Persoon(c.at);
        EXPECT_EQ(c.after ? set.TruncateAfter(probe) : set.TruncateBefore(probe), c.removed);
        EXPECT_EQ(Nummers(set), c.left);
        EXPECT_EQ(set.Count(), c.left.size());
        // The identity search still finds exactly what is left.
        for (std::uint32_t n : {1u, 3u, 5u, 8u}) {
            const bool left = std::find(c.left.begin(), c.left.end(), n) != c.left.end();
            EXPECT_EQ(set.IndexOf(Persoon(n)) >= 0, left) << n;
        }
    }
}

// ---- Event, text and dialog sets ----

TEST(EventSet, IdentityAndKeys)
{
    const StwEvent events[] = {
        {Datum(1900, 1, 1), QStringLiteral("b10")},
        {Datum(1850, 1, 1), QStringLiteral("A9")},
        {Datum(1900, 1, 1), QStringLiteral("a2")},
        {0, QStringLiteral("x")},
    };
    // Identity is the date and then the exact text. The event without a date comes first, then
    // 1850, then within 1900 "A2", "a2" and "b10", capitals before small letters.
    ESet identity(false);
    for (const StwEvent& e : events)
        EXPECT_EQ(identity.Add(e), 1);
    EXPECT_EQ(identity.Add(StwEvent{Datum(1900, 1, 1), QStringLiteral("a2")}), 0);
    EXPECT_EQ(identity.Add(StwEvent{Datum(1900, 1, 1), QStringLiteral("A2")}), 1) << "the text counts with its case";
    EXPECT_EQ(EventTeksten(identity), (QStringList{"x", "A9", "A2", "a2", "b10"}));

    struct Case
    {
        std::int32_t key;
        std::uint16_t descending;
        QStringList order;
    };
    const Case cases[] = {
        {kSleutelSortCase, 0, {"A9", "a2", "b10", "x"}},
        {kSleutelSortNoCa, 0, {"a2", "A9", "b10", "x"}},
        {kSleutelSortNoCa, 1, {"x", "b10", "A9", "a2"}},
        {kSleutelSortDate, 0, {"x", "A9", "b10", "a2"}}, // equal dates: no tie-break, adding order kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ESet set(true);
        for (const StwEvent& e : events)
            set.Add(e);
        set.SetKey1(c.key);
        set.SetDescending(c.descending);
        set.Sort();
        EXPECT_EQ(EventTeksten(set), c.order);
    }
    // A text that is no number counts as 0, which puts "x" between -3 and 4.
    ESet numbers(true);
    for (const char* t : {"12", "x", "-3", "4"})
        numbers.Add(StwEvent{0, QString::fromLatin1(t)});
    numbers.SetKey1(kSleutelSortNum);
    numbers.Sort();
    EXPECT_EQ(EventTeksten(numbers), (QStringList{"-3", "x", "4", "12"}));
}

// A batch gives what adding one by one gives: the same elements in the same
// order, the same order numbers and order of adding, equal ones refused (also
// against elements the set held before), with and without duplicates.
TEST(EventSet, ABatchAddsAsOneByOne)
{
    std::mt19937 rng(97);
    for (int round = 0; round < 40; ++round) {
        // Every fourth round allows duplicates, so both kinds of set are run through.
        const bool duplicates = round % 4 == 3;
        ESet one(duplicates), batch(duplicates);
        std::vector<StwEvent> before, events;
        // Few distinct texts and dates, so that equal events turn up often, within the batch and
        // against what the set already holds. The braces fix the order of the rng calls, so the
        // seed gives the same events each time.
        for (int i = int(rng() % 20); i > 0; --i)
            before.push_back(
                StwEvent{rng() % 3 ? 0u : Datum(1900, 1, 1 + int(rng() % 3)), QString::number(rng() % 50)});
        for (int i = int(rng() % 400); i > 0; --i)
            events.push_back(
                StwEvent{rng() % 3 ? 0u : Datum(1900, 1, 1 + int(rng() % 3)), QString::number(rng() % 300)});
        // The addresses point into events, which therefore must be complete before this and stay
        // unchanged until AddMany is done.
        std::vector<const void*> pointers;
        for (const StwEvent& e : events)
            pointers.push_back(&e);
        std::size_t added = 0;
        for (const StwEvent& e : before) {
            one.Add(e);
            batch.Add(e);
        }
        // Each Add answers 1 or 0, so the sum is the number taken in, which AddMany must answer in
        // one go.
        for (const StwEvent& e : events)
            added += std::size_t(one.Add(e));
        ASSERT_EQ(batch.AddMany(pointers), added);
        ASSERT_EQ(batch.Count(), one.Count());
        // First the arrangement as adding left it, then sorted by the default key, the order of
        // adding, which also shows the order among equal order numbers.
        for (const bool sorted : {false, true}) {
            if (sorted) {
                one.Sort();
                batch.Sort();
            }
            for (std::int32_t i = 0; i < std::int32_t(one.Count()); ++i) {
                ASSERT_EQ(batch.At(i)->Tekst, one.At(i)->Tekst) << round << " " << i;
                ASSERT_EQ(batch.At(i)->Datum, one.At(i)->Datum);
                ASSERT_EQ(batch.OrderNumber(i), one.OrderNumber(i));
            }
        }
    }
}

// A set filled again and again in batches of changing sizes, with removals and
// clears between, reuses its places and tree nodes without mixing elements up:
// it holds exactly the distinct texts added and not removed, in identity order.
TEST(EventSet, RefilledInBatchesHoldsWhatWasAddedAndNotRemoved)
{
    std::mt19937 rng(101);
    ESet set(false);
    std::set<QString> model;
    for (int round = 0; round < 30; ++round) {
        // Clears at rounds 6, 13, 20 and 27, before new elements are added, so the set is refilled
        // after having held many.
        if (round % 7 == 6) {
            set.Clear();
            model.clear();
        }
        std::vector<StwEvent> events;
        // The five padded digits make the text order the same as the number order; all dates are
        // 0, so the text alone is the identity and a std::set of texts can be the model.
        for (int i = int(rng() % 5000); i > 0; --i)
            events.push_back(StwEvent{0, QStringLiteral("t%1").arg(rng() % 20000, 5, 10, QLatin1Char('0'))});
        std::vector<const void*> pointers;
        for (const StwEvent& e : events)
            pointers.push_back(&e);
        std::size_t fresh = 0;
        // A text counts as fresh once, also when it occurs twice within the batch.
        for (const StwEvent& e : events)
            fresh += model.insert(e.Tekst).second ? 1 : 0;
        ASSERT_EQ(set.AddMany(pointers), fresh);
        for (int i = int(rng() % 800); i > 0; --i) {
            const QString text = QStringLiteral("t%1").arg(rng() % 20000, 5, 10, QLatin1Char('0'));
            // Both sides do their removal here and answer 1 or 0; many of the drawn texts are
            // absent, so the refusal is tested as well.
            ASSERT_EQ(set.Remove(StwEvent{0, text}), int(model.erase(text)));
        }
        ASSERT_EQ(set.Count(), model.size());
        std::int32_t i = 0;
        for (const QString& text : model)
            ASSERT_EQ(set.At(i++)->Tekst, text) << round;
    }
}

TEST(TextSet, OrdinalTieBreakTurnsWithTheFirstBit)
{
    struct Case
    {
        std::int32_t key;
        std::uint16_t descending;
        QStringList order;
    };
    // Unlike persons with equal surnames, equal texts turn round with the first bit: "B", "a" and
    // "b" all count 0 and stand in that order ascending, reversed descending. Under the two text
    // keys "10" comes before "7", as characters and not values are compared.
    const Case cases[] = {
        {kSleutelSortNum, 0, {"B", "a", "b", "7", "10"}}, // texts that are no number count 0
        {kSleutelSortNum, 1, {"10", "7", "b", "a", "B"}},
        {kSleutelSortNoCa, 0, {"10", "7", "a", "B", "b"}},
        {kSleutelSortCase, 0, {"10", "7", "B", "a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.descending);
        SSet set(false);
        for (const char* t : {"b", "a", "B", "7", "10", "a"})
            set.Add(QString::fromLatin1(t));
        // Six texts go in and five are kept: the second "a" is refused, while "B" and "b" differ.
        EXPECT_EQ(set.Count(), 5u);
        set.SetKey1(c.key);
        set.SetDescending(c.descending);
        set.Sort();
        QStringList got;
        for (std::int32_t i = 0; i < std::int32_t(set.Count()); ++i)
            got << *set.At(i);
        EXPECT_EQ(got, c.order);
    }
}

TEST(DialogSet, ItemsStayInTheOrderOfAdding)
{
    DSet dialog;
    // The first two are alike in every field and must both be taken, so a dialog can show the same
    // line twice.
    const SjabDialog items[] = {
        {QStringLiteral("Ja"), QStringLiteral("1"), 5},
        {QStringLiteral("Ja"), QStringLiteral("1"), 5},
        {QStringLiteral("Alles"), QString(), kGeenNummer},
    };
    for (const SjabDialog& item : items)
        EXPECT_EQ(dialog.Add(item), 1);
    ASSERT_EQ(dialog.Count(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(dialog.At(i)->Label, items[i].Label);
        EXPECT_EQ(dialog.At(i)->Nummer, items[i].Nummer);
        EXPECT_EQ(dialog.OrderNumber(i), std::uint32_t(i) + 1);
    }
    // Even the first item itself is not found: a dialog item equals nothing, so items are reached
    // by place.
    EXPECT_EQ(dialog.IndexOf(items[0]), -1) << "never equal";
}

// ---- Assign ----

TEST(SetAssign, CopiesASetOfTheSameKindOnly)
{
    USet persons(true);
    persons.Add(Persoon(4));
    persons.Add(Persoon(2));
    persons.Add(Persoon(4));
    persons.SetKey1(kSleutelCodeInte);
    persons.SetKey2(kSleutelSurn);
    // The value 3 sets both bits, so that the copy is checked on the directions of both keys.
    persons.SetDescending(3);
    persons.Sort();

    ESet events(false);
    events.Add(StwEvent{0, QStringLiteral("e")});
    // Another kind of set: the call leaves the target as it was, its element and default key
    // included.
    events.Assign(persons);
    EXPECT_EQ(events.Count(), 1u);
    EXPECT_EQ(events.Key1(), kVolgordeToevoegen);
    persons.Assign(events);
    EXPECT_EQ(persons.Count(), 3u);

    // Made without duplicates and already filled. Assign replaces the contents but not this rule,
    // so the copy holds person 4 twice and still answers false.
    USet copy(false);
    copy.Add(Persoon(99));
    copy.Assign(persons);
    EXPECT_FALSE(copy.DuplicatesAllowed());
    EXPECT_EQ(copy.Count(), 3u);
    EXPECT_EQ(Nummers(copy), Nummers(persons));
    EXPECT_EQ(Volgnummers(copy), Volgnummers(persons));
    EXPECT_EQ(copy.Key1(), kSleutelCodeInte);
    EXPECT_EQ(copy.Key2(), kSleutelSurn);
    EXPECT_EQ(copy.Descending(), 3);
    EXPECT_EQ(copy.CurrentOrder(), kSleutelCodeInte);
    // The copy owns its elements.
    persons.Clear();
    EXPECT_EQ(persons.Count(), 0u);
    EXPECT_EQ(copy.At(0)->Persoon.Persoon.Nummer, 4u);
    // The lookup goes by identity, where 2 comes before the two 4s, although the sorted
    // arrangement above began with 4.
    EXPECT_EQ(copy.IndexOf(Persoon(2)), 0);
    EXPECT_EQ(copy.IndexOf(Persoon(99)), -1);
}

// ---- Name tables ----

TEST(SetSymbolTable, DefineFindDeleteClear)
{
    SetSymbol sets;
    EXPECT_TRUE(sets.DefinePersonSet(QStringLiteral("kinderen"), false));
    EXPECT_TRUE(sets.DefineEventSet(QStringLiteral("feiten"), true));
    EXPECT_TRUE(sets.DefineTextSet(QStringLiteral("Kinderen"), false)) << "names are exact";
    BSet* kinderen = sets.FindSet(QStringLiteral("kinderen"));
    ASSERT_NE(kinderen, nullptr);
    const PersoonData een = Persoon(1);
    // Through the base class an element is passed by address; it must be of the kind the set
    // holds.
    kinderen->Add(&een);
    // A name is taken regardless of the kind asked for. The refusal leaves the first set in place,
    // with its kind and its element.
    EXPECT_FALSE(sets.DefineEventSet(QStringLiteral("kinderen"), true));
    EXPECT_EQ(sets.FindSet(QStringLiteral("kinderen")), kinderen);
    EXPECT_EQ(kinderen->Kind(), BSet::PersonSet);
    EXPECT_EQ(kinderen->Count(), 1u);
    EXPECT_EQ(sets.FindSet(QStringLiteral("feiten"))->Kind(), BSet::EventSet);
    EXPECT_TRUE(sets.FindSet(QStringLiteral("feiten"))->DuplicatesAllowed());
    EXPECT_EQ(sets.FindSet(QStringLiteral("Kinderen"))->Kind(), BSet::TextSet);
    EXPECT_EQ(sets.FindSet(QStringLiteral("kind")), nullptr);
    EXPECT_EQ(sets.DeleteSet(QStringLiteral("kinderen")), 1);
    EXPECT_EQ(sets.DeleteSet(QStringLiteral("kinderen")), 0);
    EXPECT_EQ(sets.FindSet(QStringLiteral("kinderen")), nullptr);
    EXPECT_EQ(sets.Count(), 2u);
    sets.ClearAll();
    EXPECT_EQ(sets.Count(), 0u);
    EXPECT_TRUE(sets.DefinePersonSet(QStringLiteral("kinderen"), false));

    SetSymbol dialogs;
    EXPECT_TRUE(dialogs.DefineDialog(QStringLiteral("vraag"), kDialCheck, QStringLiteral("Sjabloon dialoog"),
                                     QStringLiteral("Kies"), 170));
    EXPECT_FALSE(dialogs.DefineDialog(QStringLiteral("vraag"), kDialEdit, QString(), QString(), 1));
    // FindSet answers the base class; the fields of the dialog itself need the cast. They must be
    // those of the first definition, as the second was refused.
    auto* dialog = dynamic_cast<DSet*>(dialogs.FindSet(QStringLiteral("vraag")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ItemSoort, kDialCheck);
    EXPECT_EQ(dialog->Titel, QStringLiteral("Sjabloon dialoog"));
    EXPECT_EQ(dialog->Breedte, 170);
}

TEST(AllVariablesTable, DefineKeepsAnExistingValue)
{
    // One table serves the whole process, so what earlier tests left is cleared first, and the
    // last line leaves nothing behind for later ones.
    AllVariables::Destroy();
    AllVariables& vars = AllVariables::Instance();
    EXPECT_EQ(&vars, &AllVariables::Instance());
    EXPECT_TRUE(vars.Define(QStringLiteral("teller")));
    ASSERT_NE(vars.Find(QStringLiteral("teller")), nullptr);
    EXPECT_EQ(vars.Find(QStringLiteral("teller"))->Value, 0);
    vars.Find(QStringLiteral("teller"))->Value = 12;
    // Enough rows to make the table grow, after which an address from an earlier Find may no
    // longer hold; so the value is looked up again each time.
    for (int i = 0; i < 40; ++i)
        vars.Define(QStringLiteral("v%1").arg(i)); // rows move as the table grows
    EXPECT_FALSE(vars.Define(QStringLiteral("teller")));
    EXPECT_EQ(vars.Find(QStringLiteral("teller"))->Value, 12);
    EXPECT_EQ(vars.Find(QStringLiteral("Teller")), nullptr);
    AllVariables::Destroy();
    // Goes through Instance again, because the reference vars belongs to the table just destroyed.
    EXPECT_EQ(AllVariables::Instance().Find(QStringLiteral("teller")), nullptr) << "a new run starts without variables";
    EXPECT_EQ(AllVariables::Instance().Count(), 0u);
    AllVariables::Destroy();
}

// ---- Many elements ----

TEST(PersonSet, ManyElementsKeepTheirPlacesThroughAddsRemovesAndSorts)
{
    // Enough persons to fill many storage blocks, added in a shuffled order,
    // every third removed again and some added back into the freed places.
    constexpr std::uint32_t n = 40000;
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i)
        order[i] = i + 1;
    std::mt19937 rng(5);
    std::shuffle(order.begin(), order.end(), rng);
    USet set(false);
    // From person number to expected order number. A map runs by number, which is also the
    // identity order of the set, so one pass can compare both.
    std::map<std::uint32_t, std::uint32_t> expectedOrder;
    std::uint32_t count = 0;
    for (std::uint32_t number : order) {
        PersoonData p = Persoon(number);
        p.Kwartiernummers[1] = QString::number(number); // an owned text travels along
        ASSERT_EQ(set.Add(p), 1);
        expectedOrder[number] = ++count;
    }
    // Takes out 13,333 of the 40,000 and leaves 26,667. The first person added back gets 26,668, a
    // number that a person still present may have too, since removals do not renumber.
    for (std::uint32_t number = 3; number <= n; number += 3) {
        ASSERT_EQ(set.Remove(Persoon(number)), 1);
        expectedOrder.erase(number);
        --count;
    }
    for (std::uint32_t number = 3; number <= 3000; number += 3) {
        ASSERT_EQ(set.Add(Persoon(number)), 1);
        expectedOrder[number] = ++count;
    }
    ASSERT_EQ(set.Count(), expectedOrder.size());
    std::int32_t index = 0;
    for (const auto& [number, orderNumber] : expectedOrder) {
        const PersoonData* p = set.At(index);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->Persoon.Persoon.Nummer, number);
        ASSERT_EQ(set.OrderNumber(index), orderNumber);
        // The persons added back came without this text, so it is checked for the others only.
        if (number % 3 != 0) {
            ASSERT_EQ(p->Kwartiernummers[1], QString::number(number));
        }
        ++index;
    }
    set.SetKey1(kSleutelCodeInte);
    set.SetDescending(1);
    set.Sort();
    EXPECT_EQ(set.At(0)->Persoon.Persoon.Nummer, n); // 40000 is no multiple of 3
    // Descending by number, person 1 is last; IndexOf in the next line looks in identity order,
    // where the same person is first.
    EXPECT_EQ(set.Position(Persoon(1)), std::int32_t(set.Count()));
    EXPECT_EQ(set.IndexOf(Persoon(1)), 0);
}

// ---- A person set against a plain model ----

// Random adds (also of present persons), removals by person and by place,
// lookups, sorts by surname both ways and by order of adding, each step checked
// against a model: the whole arrangement with its order numbers.
TEST(PersonSet, FollowsAModelThroughRandomSteps)
{
    Teksten boom;
    std::vector<std::uint32_t> namen; // surname s has the text "n" + s, so s is its order
    for (int s = 0; s < 12; ++s)
        namen.push_back(boom.Zet(TekstBestand::Achternaam, QStringLiteral("n%1").arg(s, 3, 10, QLatin1Char('0'))));
    // What the set should know of a person: the order number, which can repeat after removals, the
    // running number that settles such ties, and the surname.
    struct M
    {
        std::uint32_t order;
        std::uint64_t seq;
        int surname;
    };
    std::map<std::uint32_t, M> model;
    // The arrangement the set should be in after the last step. Each case below must set it just
    // as the set changes its own.
    enum class State { Identity, Surname, Adding } state = State::Identity;
    bool descending = false;
    std::uint64_t seq = 0;
    auto persoon = [&](std::uint32_t number, int surname) {
        PersoonData p = Persoon(number, &boom);
        p.Persoon.Persoon.Achternaam = std::int32_t(namen[std::size_t(surname)]);
        return p;
    };
    // Builds the expected arrangement from the map, which already runs by number. The stable sort
    // keeps that order among equal surnames, and descending swaps the comparison and does not
    // reverse the rows, so ties stay ascending.
    auto expected = [&] {
        std::vector<std::pair<std::uint32_t, M>> rows(model.begin(), model.end()); // by number
        if (state == State::Surname)
            std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
                return descending ? a.second.surname > b.second.surname : a.second.surname < b.second.surname;
            });
        if (state == State::Adding)
            std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
                return a.second.order != b.second.order ? a.second.order < b.second.order : a.second.seq < b.second.seq;
            });
        return rows;
    };

    USet set(false);
    std::mt19937 rng(11);
    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE(step);
        const std::uint32_t number = 1 + rng() % 400;
        const int surname = int(rng() % namen.size());
        // The weights are 3 in 9 for adding, 2 in 9 for the surname sort and 1 in 9 for each other
        // step, with 400 possible persons, so the set grows but also meets many persons already
        // present.
        switch (rng() % 9) {
        case 0:
        case 1:
        case 2: { // add
            const bool present = model.count(number) != 0;
            ASSERT_EQ(set.Add(persoon(number, surname)), present ? 0 : 1);
            if (!present) {
                // The size is read before the row goes into the model, so the order number is the
                // count including the new person.
                const M row{std::uint32_t(model.size()) + 1, seq++, surname};
                model[number] = row;
            }
            // Holds for a refused person too: the search for an equal one already brings identity
            // order.
            state = State::Identity;
            break;
        }
        case 3: { // remove by person
            const bool present = model.erase(number) != 0;
            ASSERT_EQ(set.Remove(Persoon(number)), present ? 1 : 0);
            // A removal that finds nobody leaves the arrangement alone.
            if (present) state = State::Identity;
            break;
        }
        case 4: { // remove by place in the current arrangement
            if (model.empty()) break;
            const auto rows = expected();
            const std::size_t at = rng() % rows.size();
            // Removing by place needs no search, so the arrangement stays and state is left as it
            // is.
            ASSERT_EQ(set.RemoveAt(std::int32_t(at)), 1);
            model.erase(rows[at].first);
            break;
        }
        case 5: { // lookups: identity order from here
            const auto it = model.find(number);
            ASSERT_EQ(set.OrderNumberOf(Persoon(number)), it == model.end() ? 0u : it->second.order);
            // Looking up an absent person has the same effect on the order as finding one.
            state = State::Identity;
            const std::int32_t index =
                it == model.end() ? -1 : std::int32_t(std::distance(model.begin(), it));
            ASSERT_EQ(set.IndexOf(Persoon(number)), index);
            break;
        }
        case 6:
        case 7: { // sort by surname
            descending = rng() % 2 != 0;
            set.SetKey1(kSleutelSurn);
            set.SetDescending(descending ? 1 : 0);
            set.Sort();
            state = State::Surname;
            break;
        }
        default: { // sort by the order of adding
            set.SetKey1(kVolgordeToevoegen);
            set.SetDescending(0);
            set.Sort();
            state = State::Adding;
            break;
        }
        }
        // Reading only now and then lets several changes pile up before the arrangement is needed.
        // The last ten steps are all checked, so the end state is covered.
        if (step % 7 != 0 && step < 5990) continue; // the arrangement is not always read
        const auto rows = expected();
        ASSERT_EQ(set.Count(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const PersoonData* p = set.At(std::int32_t(i));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->Persoon.Persoon.Nummer, rows[i].first) << "place " << i;
            ASSERT_EQ(p->Persoon.Persoon.Achternaam, std::int32_t(namen[std::size_t(rows[i].second.surname)]));
            ASSERT_EQ(set.OrderNumber(std::int32_t(i)), rows[i].second.order);
        }
        // Position searches by the current keys, so it is given the surname as well as the number,
        // and counts from 1.
        if (state == State::Surname && !rows.empty()) {
            const std::size_t at = rng() % rows.size();
            ASSERT_EQ(set.Position(persoon(rows[at].first, rows[at].second.surname)), std::int32_t(at) + 1);
        }
    }
}

// Removed persons leave no trace: the arrangement after removals, a person
// added again (a new order number, refused a second time), and a copy of a set
// with removals.
TEST(PersonSet, RemovalsThenAddsAgain)
{
    USet set(false);
    for (std::uint32_t n : {50u, 10u, 40u, 20u, 30u})
        ASSERT_EQ(set.Add(Persoon(n)), 1);
    set.SetKey1(kSleutelCodeInte);
    set.SetDescending(1);
    set.Sort();
    EXPECT_EQ(Nummers(set), (V{50, 40, 30, 20, 10}));
    EXPECT_EQ(set.Remove(Persoon(40)), 1);
    EXPECT_EQ(set.Remove(Persoon(10)), 1);
    EXPECT_EQ(Nummers(set), (V{20, 30, 50})) << "identity order after a removal";
    // 50, 10, 40, 20 and 30 got the numbers 1 to 5; what remains in identity order is 20 with 4,
    // 30 with 5 and 50 with 1.
    EXPECT_EQ(Volgnummers(set), (V{4, 5, 1}));
    EXPECT_EQ(set.Add(Persoon(40)), 1);
    EXPECT_EQ(set.Add(Persoon(40)), 0);
    EXPECT_EQ(set.Add(Persoon(10)), 1);
    EXPECT_EQ(set.Add(Persoon(50)), 0);
    EXPECT_EQ(Nummers(set), (V{10, 20, 30, 40, 50}));
    // Three persons were left, so 40 came back as 4 and 10 as 5. Both numbers now occur twice, as
    // 20 and 30 kept theirs.
    EXPECT_EQ(Volgnummers(set), (V{5, 4, 5, 4, 1}));
    set.Sort(); // the keys stay: by number, descending
    EXPECT_EQ(Nummers(set), (V{50, 40, 30, 20, 10}));

    EXPECT_EQ(set.Remove(Persoon(30)), 1);
    // Copied right after a removal, so that the freed place must not show up in the copy. The copy
    // is then changed by itself, and the last line checks that the source did not follow.
    USet copy(false);
    copy.Assign(set);
    EXPECT_EQ(copy.Count(), 4u);
    EXPECT_EQ(Nummers(copy), (V{10, 20, 40, 50}));
    EXPECT_EQ(copy.Add(Persoon(30)), 1);
    EXPECT_EQ(copy.Add(Persoon(20)), 0);
    EXPECT_EQ(copy.Remove(Persoon(50)), 1);
    EXPECT_EQ(Nummers(copy), (V{10, 20, 30, 40}));
    EXPECT_EQ(Nummers(set), (V{10, 20, 40, 50})) << "the original keeps its own";
}
