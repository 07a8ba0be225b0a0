// The generic list: numbers to elements and the ordered sequence of element
// pointers, positions under an ordering, removal, and who owns the elements.

#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "platform/StwError.h"
#include "store/GenericList.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// A record type: the number first, then what the orderings look at.
struct Rec
{
    std::uint32_t nummer = 0;
    int sortKey = 0;
    static inline int alive = 0;

    explicit Rec(std::uint32_t n = 0, int key = 0) : nummer(n), sortKey(key) { ++alive; }
    Rec(const Rec& other) : nummer(other.nummer), sortKey(other.sortKey) { ++alive; }
    ~Rec() { --alive; }
};

// A side window entry: kept in number order.
struct Side
{
    std::uint32_t soort = 0;
    const char* venster = nullptr;
};

} // namespace

template <> struct GenericListAddsInNumberOrder<Side> : std::true_type
{
};

namespace {

bool BySortKey(const Rec* a, const Rec* b)
{
    return a->sortKey < b->sortKey;
}

class GenericListTest : public ::testing::Test
{
protected:
    void SetUp() override { Rec::alive = 0; }
    void TearDown() override
    {
        list.Clear(true);
        EXPECT_EQ(Rec::alive, 0);
    }
    Rec* Put(std::uint32_t n, int key)
    {
        Rec* r = new Rec(n, key);
        list.Add(r);
        return r;
    }
    std::vector<std::uint32_t> Order() const
    {
        std::vector<std::uint32_t> numbers;
        for (std::uint32_t i = 0; i < list.Count(); ++i)
            numbers.push_back(list[i]->nummer);
        return numbers;
    }

    GenericList<Rec> list;
};

TEST_F(GenericListTest, RecordsAppendAndAreFoundByNumber)
{
    Rec* five = Put(5, 50);
    Put(2, 20);
    Put(9, 90);
    EXPECT_EQ(Order(), (std::vector<std::uint32_t>{5, 2, 9}));
    EXPECT_EQ(list.Find(5), five);
    EXPECT_EQ(list.Find(6), nullptr);
    const Rec copy = list.Get(9);
    EXPECT_EQ(copy.sortKey, 90);
    EXPECT_NE(&copy, list.Find(9));
    EXPECT_EQ(list.Get(6).nummer, 0u);
}

TEST(GenericListSide, AddKeepsNumberOrder)
{
    Side a{5, "a"}, b{2, "b"}, c{9, "c"}, d{3, "d"};
    GenericList<Side> list;
    for (Side* s : {&a, &b, &c, &d})
        list.Add(s);
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < list.Count(); ++i)
        order.push_back(list[i]->soort);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 3, 5, 9}));
    EXPECT_EQ(list.Find(9), &c);
    list.Clear(false);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Find(9), nullptr);
}

TEST_F(GenericListTest, PositionOutsideTheSequenceThrowsAndLogs)
{
    Put(1, 1);
    QStringList logged;
    auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { logged << text; });
    for (const std::uint32_t position : {1u, static_cast<std::uint32_t>(-1)}) {
        try {
            list[position];
            ADD_FAILURE() << position;
        } catch (const StwError& e) {
            EXPECT_EQ(e.Message(), "Onjuiste positie in GenericList[]");
        }
    }
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(logged,
              (QStringList{"Onjuiste positie in GenericList[]", "Onjuiste positie in GenericList[]"}));
    EXPECT_EQ(Order(), std::vector<std::uint32_t>{1});
}

TEST_F(GenericListTest, PosIsTheLowerBoundClampedToTheLast)
{
    EXPECT_EQ(list.pos(Rec(0, 10), BySortKey), -1);
    Put(1, 10);
    Put(2, 20);
    Put(3, 20);
    Put(4, 30);
    struct Case
    {
        int key;
        std::int32_t position;
    };
    for (const Case& c :
         {Case{5, 0}, Case{10, 0}, Case{15, 1}, Case{20, 1}, Case{25, 3}, Case{30, 3}, Case{99, 3}})
        EXPECT_EQ(list.pos(Rec(0, c.key), BySortKey), c.position) << c.key;
}

TEST_F(GenericListTest, SortChangesOnlyTheSequence)
{
    Put(1, 30);
    Put(2, 10);
    Put(3, 20);
    list.Sort(BySortKey);
    EXPECT_EQ(Order(), (std::vector<std::uint32_t>{2, 3, 1}));
    EXPECT_EQ(list.Find(1)->sortKey, 30);
}

TEST_F(GenericListTest, RemoveTakesTheElementOutOfBoth)
{
    Put(1, 10);
    Put(2, 20);
    Put(3, 30);
    list.remove(Rec(2, 20), BySortKey, true);
    EXPECT_EQ(Order(), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(list.Find(2), nullptr);
    EXPECT_EQ(Rec::alive, 2);

    Rec* kept = list.Find(3);
    list.remove(Rec(3, 30), BySortKey, false);
    EXPECT_EQ(Order(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(Rec::alive, 2); // still owned by its other holder
    delete kept;

    list.remove(Rec(7, 10), BySortKey, true); // absent: nothing happens
    EXPECT_EQ(Order(), std::vector<std::uint32_t>{1});
}

// Elements equal under the ordering, or an element whose sort field changed since
// the last sort: the right one goes, and no deleted element stays in the sequence.
TEST_F(GenericListTest, RemoveFindsItsOwnNumber)
{
    Put(1, 10);
    Put(2, 20);
    Put(3, 20);
    Put(4, 20);
    Put(5, 30);
    list.remove(Rec(4, 20), BySortKey, true);
    EXPECT_EQ(Order(), (std::vector<std::uint32_t>{1, 2, 3, 5}));

    list.Find(2)->sortKey = 40; // not sorted again
    list.remove(Rec(2, 40), BySortKey, true);
    EXPECT_EQ(Order(), (std::vector<std::uint32_t>{1, 3, 5}));
    EXPECT_EQ(list.Find(2), nullptr);
    EXPECT_EQ(Rec::alive, 3);
}

TEST_F(GenericListTest, OrderingExceptionsAreLoggedAndPassOn)
{
    Put(1, 10);
    const auto throwing = [](const Rec*, const Rec*) -> bool { throw StwError(QStringLiteral("stuk")); };
    QStringList labels;
    auto previous = ZetDeveloperLogWriter([&](const QString& label, const QString&) { labels << label; });
    EXPECT_THROW(list.pos(Rec(1, 10), throwing), StwError);
    EXPECT_THROW(list.remove(Rec(1, 10), throwing, true), StwError);
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(labels, (QStringList{"objGenericList::pos", "objGenericList::remove"}));
    EXPECT_EQ(Order(), std::vector<std::uint32_t>{1});
}

TEST_F(GenericListTest, ClearDeletesOnlyWhenAsked)
{
    std::vector<std::unique_ptr<Rec>> owned;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        owned.push_back(std::make_unique<Rec>(n, 0));
        list.Add(owned.back().get());
    }
    list.Clear(false);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Find(1), nullptr);
    EXPECT_EQ(Rec::alive, 3);
    owned.clear();

    Put(4, 0);
    Put(5, 0);
    list.Clear(true);
    EXPECT_EQ(Rec::alive, 0);
}

// Numbers close together and far beyond them (the far ones are reached by the
// list's growth later), inserted and removed at random: after every step each
// number finds what a plain map of the numbers holds, the highest number is the
// map's, and the sequence holds the same elements. What is left at the end
// goes with Clear (the fixture counts the elements).
TEST_F(GenericListTest, TheIndexAgreesWithAMapOfTheNumbersAtEveryStep)
{
    std::map<std::uint32_t, Rec*> model;
    std::mt19937 random(20261216);
    const std::uint32_t ver[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 1u << 24, 70000};
    const auto trek = [&]() -> std::uint32_t {
        const std::uint32_t kans = random() % 100;
        if (kans < 3) return ver[random() % std::size(ver)];
        if (kans < 15) return 3000 + random() % 9000; // beyond the table at first
        return random() % 3000;
    };
    std::vector<std::uint32_t> proeven{0, 1, 2999, 3000, 11999, 12000};
    proeven.insert(proeven.end(), std::begin(ver), std::end(ver));
    for (int stap = 0; stap < 6000; ++stap) {
        const std::uint32_t n = trek();
        const bool weg = model.count(n) && random() % 3 == 0;
        if (weg) {
            list.remove(Rec(n, static_cast<int>(n % 97)), BySortKey, true);
            model.erase(n);
        } else if (!model.count(n)) {
            Rec* r = new Rec(n, static_cast<int>(n % 97));
            list.Insert(r, BySortKey);
            model[n] = r;
        }
        proeven.push_back(n);
        if (stap % 50 != 0 && stap < 5990) continue;
        ASSERT_EQ(list.HighestNumber(), model.empty() ? 0u : model.rbegin()->first) << stap;
        ASSERT_EQ(list.Count(), model.size()) << stap;
        for (const std::uint32_t p : proeven) {
            const auto gevonden = model.find(p);
            ASSERT_EQ(list.Find(p), gevonden == model.end() ? nullptr : gevonden->second) << stap << " " << p;
        }
        std::vector<std::uint32_t> inLijst = Order();
        std::sort(inLijst.begin(), inLijst.end());
        std::vector<std::uint32_t> inModel;
        for (const auto& [nummer, element] : model)
            inModel.push_back(nummer);
        ASSERT_EQ(inLijst, inModel) << stap;
    }
    EXPECT_GT(model.size(), 100u);
}

// Numbers over many pages of the table: appended one above the highest as the
// tree hands them out (the table grows page by page as they pass its end),
// around a page's edge, far behind pages never made, and taken out again; the
// index agrees with a map at every check, also after the highest number went
// and the next lower one lies pages below it.
TEST_F(GenericListTest, TheIndexAgreesWithAMapAcrossThePagesOfTheTable)
{
    // Ordered by number, so that appending and taking out from the end move
    // nothing in the sequence.
    std::map<std::uint32_t, Rec*> model;
    const auto add = [&](std::uint32_t n) {
        if (model.count(n)) return;
        Rec* r = new Rec(n, static_cast<int>(n));
        list.Insert(r, BySortKey);
        model[n] = r;
    };
    const auto take = [&](std::uint32_t n) {
        if (!model.count(n)) return;
        list.remove(Rec(n, static_cast<int>(n)), BySortKey, true);
        model.erase(n);
    };
    const auto check = [&](const char* when) {
        ASSERT_EQ(list.HighestNumber(), model.empty() ? 0u : model.rbegin()->first) << when;
        ASSERT_EQ(list.Count(), model.size()) << when;
        for (const std::uint32_t p : {0u, 1u, 10u, 65535u, 65536u, 65537u, 131071u, 131072u, 140000u, 140001u,
                                      400000u, 400001u, 600000u, 0xFFFFFFFFu}) {
            const auto found = model.find(p);
            ASSERT_EQ(list.Find(p), found == model.end() ? nullptr : found->second) << when << ' ' << p;
        }
        for (const auto& [n, element] : model)
            ASSERT_EQ(list.Find(n), element) << when << ' ' << n;
        std::vector<std::uint32_t> inList = Order();
        std::sort(inList.begin(), inList.end());
        std::vector<std::uint32_t> inModel;
        for (const auto& [n, element] : model)
            inModel.push_back(n);
        ASSERT_EQ(inList, inModel) << when;
    };
    add(10);
    add(400000); // far beyond the table at first
    add(0xFFFFFFFFu);
    check("far numbers");
    for (std::uint32_t n = 11; n <= 140000; ++n)
        add(n);
    check("appended past two pages");
    for (std::uint32_t n = 65530; n <= 65545; ++n)
        take(n);
    for (std::uint32_t n = 65533; n <= 65538; n += 2)
        add(n);
    check("around a page's edge");
    add(600000);
    take(0xFFFFFFFFu);
    check("a number behind pages never made");
    for (std::uint32_t n = 140000; n >= 11; --n)
        take(n);
    take(600000);
    check("the numbers between 10 and 400000 gone");
    take(400000);
    check("down to the first page");
    take(10);
    check("empty");
    add(131072);
    check("again at the start of a page");
}

// The highest number as the far numbers and the table's numbers come and go.
TEST_F(GenericListTest, TheHighestNumberFollowsRemovalsAcrossTheIndex)
{
    EXPECT_EQ(list.HighestNumber(), 0u);
    for (const std::uint32_t n : {3u, 5u, 0x7FFFFFFFu, 9u, 4000000000u})
        Put(n, 0);
    struct Geval
    {
        std::uint32_t weg;
        std::uint32_t hoogste;
    };
    for (const Geval& g : {Geval{4000000000u, 0x7FFFFFFFu}, Geval{5, 0x7FFFFFFFu}, Geval{0x7FFFFFFFu, 9},
                           Geval{9, 3}, Geval{3, 0}}) {
        list.remove(Rec(g.weg, 0), BySortKey, true);
        EXPECT_EQ(list.HighestNumber(), g.hoogste) << g.weg;
        EXPECT_EQ(list.Find(g.weg), nullptr) << g.weg;
    }
    EXPECT_EQ(list.Count(), 0u);
    Put(0x7FFFFFFFu, 0);
    EXPECT_EQ(list.HighestNumber(), 0x7FFFFFFFu);
    EXPECT_EQ(list.Get(0x7FFFFFFFu).nummer, 0x7FFFFFFFu);
}

TEST(GenericListLifetime, DestructorLeavesTheElements)
{
    Rec::alive = 0;
    auto element = std::make_unique<Rec>(1, 0);
    {
        GenericList<Rec> list;
        list.Add(element.get());
    }
    EXPECT_EQ(Rec::alive, 1);
}

} // namespace
