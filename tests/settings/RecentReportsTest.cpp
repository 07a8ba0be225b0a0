/*
 * Keeps a most-recent-first list in the fixed slots of ProgramSettings.Path.RecentReports, and
 * checks adding, removing and looking up. The list is the run of filled slots from index 0, and
 * the first empty slot ends it. Tests load the slots with SetSlots(), call the functions and
 * compare the whole array through Slots() and Expect().
 */
#include "SettingsFixture.h"

#include <vector>

using namespace Nsprogrammasettings;

namespace {

// Copies all slots, the empty ones too, so an entry left behind at the end shows up.
std::vector<QString> Slots()
{
    return {std::begin(ProgramSettings.Path.RecentReports), std::end(ProgramSettings.Path.RecentReports)};
}

// Empties the slots first, then fills them from 0. The index is not checked, so pass at most
// RecentCount values.
void SetSlots(std::initializer_list<const char*> values)
{
    int i = 0;
    for (QString& slot : ProgramSettings.Path.RecentReports)
        slot.clear();
    for (const char* v : values)
        ProgramSettings.Path.RecentReports[i++] = QString::fromLatin1(v);
}

std::vector<QString> Expect(std::initializer_list<const char*> values)
{
    std::vector<QString> out;
    for (const char* v : values)
        out.push_back(QString::fromLatin1(v));
    // Fills up with empty strings to the length of Slots().
    out.resize(RecentCount);
    return out;
}

class RecentReportsTest : public SettingsFixture
{
};

TEST_F(RecentReportsTest, AddPutsThePathOnTop)
{
    const struct
    {
        std::initializer_list<const char*> before;
        const char* path;
        std::initializer_list<const char*> after;
    } cases[] = {
        {{"A", "B", "P", "D"}, "P", {"P", "A", "B", "D"}},
        {{"A", "B"}, "N", {"N", "A", "B"}},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
         "N",
         {"N", "A", "B", "C", "D", "E", "F", "G", "H", "I"}},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
         "J",
         {"J", "A", "B", "C", "D", "E", "F", "G", "H", "I"}},
        {{"a"}, "A", {"A", "a"}},
        {{}, "A", {"A"}},
    };
    for (const auto& c : cases) {
        SetSlots(c.before);
        AddRecentReport(QString::fromLatin1(c.path));
        EXPECT_EQ(Slots(), Expect(c.after)) << c.path;
    }
}

TEST_F(RecentReportsTest, AddOfASlotItselfUsesItsValueAtTheStart)
{
    SetSlots({"A", "B", "C"});
    // The argument is itself a slot of the list that is being shifted. Its value at the call, C,
    // must count, not what the shift puts there.
    AddRecentReport(ProgramSettings.Path.RecentReports[2]);
    EXPECT_EQ(Slots(), Expect({"C", "A", "B"}));
    RemoveRecentReport(ProgramSettings.Path.RecentReports[0]);
    EXPECT_EQ(Slots(), Expect({"A", "B"}));
}

TEST_F(RecentReportsTest, RemoveTakesOutTheFirstEqualEntry)
{
    const struct
    {
        std::initializer_list<const char*> before;
        const char* path;
        std::initializer_list<const char*> after;
    } cases[] = {
        {{"A", "B", "C"}, "B", {"A", "C"}},
        {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"},
         "J",
         {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},
        {{"A", "B", "A"}, "A", {"B", "A"}},
        {{"A", "B"}, "X", {"A", "B"}},
    };
    for (const auto& c : cases) {
        SetSlots(c.before);
        RemoveRecentReport(QString::fromLatin1(c.path));
        EXPECT_EQ(Slots(), Expect(c.after)) << c.path;
    }
}

TEST_F(RecentReportsTest, EntriesBehindAnEmptySlotCountAsAbsent)
{
    SetSlots({"A", "", "C"});
    EXPECT_FALSE(IsRecentReport(QStringLiteral("C"), 10));
    // C cannot be found, yet its slot is empty afterwards: removing also clears what lies behind
    // the gap.
    RemoveRecentReport(QStringLiteral("C"));
    EXPECT_EQ(Slots(), Expect({"A"}));
}

TEST_F(RecentReportsTest, MembershipLooksAtTheFirstNSlots)
{
    SetSlots({"A", "B", "C"});
    EXPECT_FALSE(IsRecentReport(QStringLiteral("A"), 0));
    EXPECT_TRUE(IsRecentReport(QStringLiteral("A"), 1));
    EXPECT_FALSE(IsRecentReport(QStringLiteral("C"), 2));
    EXPECT_TRUE(IsRecentReport(QStringLiteral("C"), 3));
    EXPECT_FALSE(IsRecentReport(QStringLiteral("b"), 10));
}

} // namespace
