// The change-history entry, its line and order, and the list's lookup.

#include "StoreTestSupport.h"

#include "store/DataHistorie.h"

#include <algorithm>

namespace {

// A list with entries put in by the test, as a list that keeps them would hold.
class FilledList : public DataHistorieLijst
{
public:
    using DataHistorieLijst::Insert;
};

// Reduces entries to their field names in the order given, so that one comparison checks count,
// choice and order together.
QStringList Names(const std::vector<DataHistorie>& entries)
{
    QStringList names;
    for (const DataHistorie& entry : entries)
        names << entry.FieldName();
    return names;
}

TEST(DataHistorie, ValueTextIsTheNumberUnlessItIsZero)
{
    // A number other than zero wins over the text, a negative one included: 12 with "Jansen" gives
    // "12", and -7 gives "-7". Zero counts as no number, so the text is shown, even when it is
    // empty.
    const struct
    {
        std::int32_t number;
        QString text;
        QString expected;
    } cases[] = {
        {0, QStringLiteral("Jansen"), QStringLiteral("Jansen")},
        {12, QStringLiteral("Jansen"), QStringLiteral("12")},
        {-7, QString(), QStringLiteral("-7")},
        {0, QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataHistorie(1, 1, QStringLiteral("_SURN"), c.number, c.text).ValueText(), c.expected)
            << c.number;
}

TEST(DataHistorie, KeepsWhatItWasGivenAndTheMomentOfMaking)
{
    // The entry takes its moment while it is constructed, so the moments made just before and
    // after must enclose it. The bounds allow equality, since the clock may not advance between
    // them. Number and code lie above 2147483647, so passing through a signed 32-bit value would
    // show.
    const objDateTime before;
    const DataHistorie entry(4000000000u, 3000000000u, QStringLiteral("_BIRTDATE"), 5, QStringLiteral("x"));
    const objDateTime after;
    EXPECT_EQ(entry.Number(), 4000000000u);
    EXPECT_EQ(entry.FieldCode(), 3000000000u);
    EXPECT_EQ(entry.FieldName(), QStringLiteral("_BIRTDATE"));
    EXPECT_EQ(entry.NumberValue(), 5);
    EXPECT_EQ(entry.TextValue(), QStringLiteral("x"));
    EXPECT_LE(objDateTime::Compare(before, entry.Moment()), 0);
    EXPECT_LE(objDateTime::Compare(entry.Moment(), after), 0);

    // A copy carries over the moment of its source; taking a new one would change the line in
    // Text() as well.
    const DataHistorie copy(entry);
    EXPECT_EQ(copy.Moment(), entry.Moment());
    EXPECT_EQ(copy.Text(), entry.Text());
}

// The caption lookup is shared by all entries, so each test installs its own and puts the earlier
// one back for the tests that follow.
class DataHistorieLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Setting a lookup hands back the one it replaces, which TearDown needs.
        m_previous = DataHistorie::ZetTagCaptionLookup([](const QString& tag) {
            return tag == QStringLiteral("_SURN") ? QStringLiteral("Achternaam") : QString();
        });
    }
    void TearDown() override { DataHistorie::ZetTagCaptionLookup(m_previous); }

private:
    DataHistorie::TagCaptionLookup m_previous;
};

TEST_F(DataHistorieLine, JoinsMomentCaptionAndValue)
{
    const DataHistorie surname(1, 1, QStringLiteral("_SURN"), 0, QStringLiteral("de Vries"));
    EXPECT_EQ(surname.Text(), surname.Moment().Text() + QStringLiteral(": Achternaam -> de Vries"));
    // A tag without a caption leaves its place empty, hence two spaces after the colon. The number
    // 42 displaces the text.
    const DataHistorie unknown(1, 1, QStringLiteral("_XYZ"), 42, QStringLiteral("ignored"));
    EXPECT_EQ(unknown.Text(), unknown.Moment().Text() + QStringLiteral(":  -> 42"));
}

TEST(DataHistorie, OrderIsNumberThenFieldCodeThenNameWithoutCase)
{
    const struct
    {
        std::uint32_t numberA, codeA;
        const char* nameA;
        std::uint32_t numberB, codeB;
        const char* nameB;
        // Both false means the two are equivalent, as with "Naam" and "naam".
        bool aFirst, bFirst;
    } cases[] = {
        {1, 9, "z", 2, 0, "a", true, false},
        {0x80000000u, 0, "", 1, 0, "", false, true}, // unsigned, not signed
        {5, 1, "z", 5, 2, "a", true, false},
        {5, 0xFFFFFFFFu, "", 5, 1, "", false, true},
        {5, 1, "A", 5, 1, "b", true, false},
        {5, 1, "a", 5, 1, "B", true, false},
        {5, 1, "", 5, 1, "a", true, false},
        {5, 1, "Naam", 5, 1, "naam", false, false},
    };
    for (const auto& c : cases) {
        const DataHistorie a(c.numberA, c.codeA, QString::fromUtf8(c.nameA), 0, QString());
        const DataHistorie b(c.numberB, c.codeB, QString::fromUtf8(c.nameB), 0, QString());
        // Asking in both directions also shows that the order is strict, as sorted searching
        // requires.
        EXPECT_EQ(DataHistorieOrder(a, b), c.aFirst) << c.nameA << " " << c.nameB;
        EXPECT_EQ(DataHistorieOrder(b, a), c.bFirst) << c.nameA << " " << c.nameB;
    }
}

TEST(DataHistorieLijst, AddKeepsNothing)
{
    DataHistorieLijst list;
    std::vector<DataHistorie> entries;
    list.GetEntries(1, 1, entries);
    EXPECT_TRUE(entries.empty());

    for (std::uint32_t person = 0; person < 20; ++person) {
        EXPECT_EQ(list.Add(person, 1, QStringLiteral("_SURN"), QStringLiteral("Jansen")),
                  DataHistorieLijst::GeenPositie);
        EXPECT_EQ(list.Add(person, 1, QStringLiteral("_SEX"), 2), DataHistorieLijst::GeenPositie);
    }
    // The lookups share one vector and GetEntries only appends, so a single check at the end
    // covers all twenty persons.
    for (std::uint32_t person = 0; person < 20; ++person)
        list.GetEntries(person, 1, entries);
    EXPECT_TRUE(entries.empty());
}

TEST(DataHistorieLijst, GetEntriesGivesOneRecordAndCodeByName)
{
    FilledList list;
    const struct
    {
        std::uint32_t number, code;
        const char* name;
    } kept[] = {
        {7, 1, "b"}, {7, 2, "a"}, {6, 1, "a"}, {7, 1, "A"}, {8, 1, ""}, {7, 1, "c"}, {7, 0, "z"},
    };
    for (const auto& k : kept)
        list.Insert(DataHistorie(k.number, k.code, QString::fromUtf8(k.name), 0, QStringLiteral("v")));

    // The entry already present must stay in front, which shows that results are appended; the
    // loop below therefore starts at 1.
    std::vector<DataHistorie> entries{DataHistorie(99, 9, QStringLiteral("earlier"), 0, QString())};
    list.GetEntries(7, 1, entries);
    EXPECT_EQ(Names(entries), (QStringList{"earlier", "A", "b", "c"}));
    for (size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Number(), 7u);
        EXPECT_EQ(entries[i].FieldCode(), 1u);
        EXPECT_EQ(entries[i].TextValue(), QStringLiteral("v"));
    }

    // In order, the kept keys run from 6/1 through 7/0, 7/1 and 7/2 to 8/1. The hits include both
    // ends; the misses fall before the first (0/0), between two keys (7/3) and past the last
    // (9/1). One empty name is a found entry, unlike an empty list.
    const struct
    {
        std::uint32_t number, code;
        QStringList names;
    } lookups[] = {
        {8, 1, {""}}, {6, 1, {"a"}}, {7, 0, {"z"}}, {7, 3, {}}, {9, 1, {}}, {0, 0, {}},
    };
    for (const auto& l : lookups) {
        std::vector<DataHistorie> found;
        list.GetEntries(l.number, l.code, found);
        EXPECT_EQ(Names(found), l.names) << l.number << "/" << l.code;
    }
}

} // namespace
