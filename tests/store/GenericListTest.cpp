// The generic list: numbers to elements and the ordered sequence of element
// pointers, positions under an ordering, removal, and who owns the elements.

#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "platform/StwError.h"
#include "store/GenericList.h"

#include <memory>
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
    auto previous = SetDeveloperLogWriter([&](const QString&, const QString& text) { logged << text; });
    for (const std::uint32_t position : {1u, static_cast<std::uint32_t>(-1)}) {
        try {
            list[position];
            ADD_FAILURE() << position;
        } catch (const StwError& e) {
            EXPECT_EQ(e.Message(), "Onjuiste positie in GenericList[]");
        }
    }
    SetDeveloperLogWriter(previous);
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
    auto previous = SetDeveloperLogWriter([&](const QString& label, const QString&) { labels << label; });
    EXPECT_THROW(list.pos(Rec(1, 10), throwing), StwError);
    EXPECT_THROW(list.remove(Rec(1, 10), throwing, true), StwError);
    SetDeveloperLogWriter(previous);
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
