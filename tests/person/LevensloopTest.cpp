// The order of the lines of a life course.

#include "person/Levensloop.h"

#include "dates/objDate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Sets the person number, which only labels the line in the result, and the four values the order
// looks at. The other fields keep their defaults.
Levensloop Line(std::int32_t person, std::uint32_t date, std::int32_t time, std::uint32_t code, std::int32_t type)
{
    Levensloop l;
    l.Nummer = person;
    l.Datum = date;
    l.Tijd = time;
    l.RelatieCode = code;
    l.RelatieType = type;
    return l;
}

TEST(Levensloop, NewLine)
{
    const Levensloop l;
    EXPECT_EQ(l.Persoon(), 0);
    EXPECT_EQ(l.Datum, 0u);
    EXPECT_EQ(l.RelatieCode, 0u);
    EXPECT_TRUE(l.Leeftijd.isEmpty() && l.Verwantschap.isEmpty() && l.PersoonRegel.isEmpty() &&
                l.Gebeurtenis.isEmpty());
    EXPECT_EQ(l.Markering, 0);
    EXPECT_EQ(l.TweedeMarkering, 0);
}

TEST(Levensloop, OrderedByDateTimeRelationCodeAndType)
{
    const std::uint32_t d = objDate(1, 1, 1900).Value(), later = objDate(2, 1, 1900).Value();
    // Each line differs from a neighbour in the key under test. Among those with date d and time
    // 1, code 9 comes first with types -1, 0 and 2 (persons 7, 3, 6), then the code 0x80000000
    // (person 5).
    std::vector<Levensloop> lines = {
        Line(1, later, 0, 0, 0),
        Line(2, d, 2, 1, 0),            // time before code
        Line(3, d, 1, 9, 0),
        Line(4, d, -1, 0, 0),           // times are signed
        Line(5, d, 1, 0x80000000u, 0),  // codes unsigned
        Line(6, d, 1, 9, 0x10002),      // types as 16 bits: 2
        Line(7, d, 1, 9, 0xFFFF),       // -1
        Line(8, 0, 5, 0, 0),            // no date first
    };
    std::stable_sort(lines.begin(), lines.end(), LevensloopVolgorde);
    std::vector<std::int32_t> persons;
    for (const Levensloop& l : lines)
        persons.push_back(l.Persoon());
    EXPECT_EQ(persons, (std::vector<std::int32_t>{8, 4, 7, 3, 6, 5, 2, 1}));
    // The low 16 bits of 0x10000 are 0, so these two lines tie and the comparison must say false.
    // Compared as full numbers, 0 would be less.
    EXPECT_FALSE(LevensloopVolgorde(Line(1, d, 1, 9, 0), Line(2, d, 1, 9, 0x10000)));
}

} // namespace
