// The set operations of the groups window over sorted person numbers: each
// operation against a table of groups, the early end of an intersection and
// the complement from an unordered shown list.
#include "ui/groepen/GroepBewerkingen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GroepBewerkingen::Bewerking;
using Lijst = std::vector<std::uint32_t>;

// One row of the table. The groups are sorted; alle is the shown list, in any order, and is filled
// only where a complement needs it.
struct Geval
{
    const char* naam;
    Bewerking bewerking;
    std::vector<Lijst> groepen;
    Lijst alle;
    Lijst verwacht;
};

} // namespace

// Results come out ascending without duplicates. In the three-group case of exactly one, 2 is in
// two groups and 3 in all three; both drop out, leaving {1, 4, 5}. Pairwise toggling would wrongly
// keep 3.
TEST(GroepBewerkingenTest, EachOperationOverTheChosenGroups)
{
    const Geval gevallen[] = {
        {"union lists a shared member once", Bewerking::Vereniging, {{1, 2, 3}, {3, 4}}, {}, {1, 2, 3, 4}},
        {"union of no group", Bewerking::Vereniging, {}, {}, {}},
        {"union skips an empty group", Bewerking::Vereniging, {{}, {5, 7}}, {}, {5, 7}},
        {"intersection", Bewerking::Doorsnede, {{1, 2, 3, 4}, {2, 4, 6}, {2, 4, 5}}, {}, {2, 4}},
        {"intersection with an empty group", Bewerking::Doorsnede, {{1, 2}, {}, {1, 2}}, {}, {}},
        {"intersection of no group", Bewerking::Doorsnede, {}, {}, {}},
        {"exactly one over three groups", Bewerking::PreciesEen, {{1, 2, 3}, {2, 3, 4}, {3, 5}}, {}, {1, 4, 5}},
        {"exactly one of one group", Bewerking::PreciesEen, {{8, 9}}, {}, {8, 9}},
        {"exactly one, person in two of three", Bewerking::PreciesEen, {{1}, {1}, {2}}, {}, {2}},
        {"complement", Bewerking::Complement, {{2, 4}, {5}}, {5, 3, 1, 2, 4, 6}, {1, 3, 6}},
        {"complement of an empty tree", Bewerking::Complement, {{1}}, {}, {}},
        {"complement of no group", Bewerking::Complement, {}, {3, 1}, {1, 3}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Bereken fetches groups by index and the shown list through callbacks, so it reads no
        // more than it asks for.
        const auto leden = [&](std::size_t i) { return g.groepen[i]; };
        EXPECT_EQ(GroepBewerkingen::Bereken(g.bewerking, g.groepen.size(), leden, [&] { return g.alle; }),
                  g.verwacht);
    }
}

// {1, 2} and {3, 4} share nothing, so the third group can't change the result and must not be
// fetched. The callback notes each index to prove it.
TEST(GroepBewerkingenTest, AnIntersectionThatIsEmptyReadsNoFurtherGroup)
{
    const std::vector<Lijst> groepen = {{1, 2}, {3, 4}, {1, 2, 3, 4}};
    std::vector<std::size_t> gelezen;
    const auto leden = [&](std::size_t i) {
        gelezen.push_back(i);
        return groepen[i];
    };
    EXPECT_TRUE(GroepBewerkingen::Doorsnede(groepen.size(), leden).empty());
    EXPECT_EQ(gelezen, (std::vector<std::size_t>{0, 1}));
    gelezen.clear();
    // An empty first group settles the outcome by itself, so only index 0 may be read.
    const std::vector<Lijst> metLege = {{}, {1}};
    EXPECT_TRUE(GroepBewerkingen::Doorsnede(2, [&](std::size_t i) {
                    gelezen.push_back(i);
                    return metLege[i];
                }).empty());
    EXPECT_EQ(gelezen, std::vector<std::size_t>{0});
}
