/*
 * Pins down the byte layout of two stored records and the limits their setters keep. The layout
 * tests fill a record, copy its memory into an array and read the numbers back at fixed offsets,
 * so a moved field shows even where setter and getter still agree with each other. The others
 * offer request bits and request ids on and past their limits, or write into the fields directly,
 * to see what the getters and the comparison make of damaged contents.
 */
#include "store/StoredRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// Copies the whole object, padding included, so a check on every byte also covers bytes that
// belong to no field.
template <class T> std::array<std::uint8_t, sizeof(T)> Beeld(const T& r)
{
    std::array<std::uint8_t, sizeof(T)> b{};
    std::memcpy(b.data(), static_cast<const void*>(&r), sizeof(T));
    return b;
}

std::int32_t Int32(const std::uint8_t* p)
{
    // Puts the lowest byte first whatever the machine's own order: 04 03 02 01 gives 0x01020304.
    // The shifts are done unsigned, so a high top byte is no trouble, and FE FF FF FF comes out as
    // -2.
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

TEST(OnlineRecords, NewRecordsHoldTheirStartValues)
{
    const auto m = Beeld(MyHeritageMatch());
    for (std::uint8_t b : m)
        EXPECT_EQ(b, 0);
    const auto v = Beeld(MyHeritageValueAdd());
    // The third and fifth numbers, matchType and isAddition, start at -1 and not at 0.
    const std::array<std::int32_t, 7> verwacht{0, 0, -1, 0, -1, 0, 0};
    for (std::size_t i = 0; i < verwacht.size(); ++i)
        EXPECT_EQ(Int32(&v[i * 4]), verwacht[i]) << i;
}

TEST(OnlineRecords, MatchFieldsLieAtTheirOffsetsLittleEndian)
{
    // Four different bytes, so that a swapped order shows in the checks of bytes 0 and 3.
    MyHeritageMatch m(0x01020304, 1);
    m.ZetCallDateTime(objDateTime(objDate(0x11223344u), objTime(0x55667788u)));
    m.ZetNextDateTime(objDateTime(objDate(0x99AABBCCu), objTime(0x0DEEFF00u)));
    m.ZetLinkText(-2);
    ASSERT_TRUE(m.ZetRequestId("abc123"));
    m.ZetMatchConfidence(70);
    m.ZetMatchCount(-5); // a negative value stays as it is
    m.ZetRecordCounts(1, 2, 3, 4);
    m.ZetSmartCounts(5, 6, 7, 8);
    m.ZetAllCounts(9, 10, 11, 12);
    m.ZetRequest(2, 5, 100);
    const auto b = Beeld(m);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(Int32(&b[4]), 1);
    EXPECT_EQ(std::uint32_t(Int32(&b[8])), 0x11223344u);
    EXPECT_EQ(std::uint32_t(Int32(&b[12])), 0x55667788u);
    EXPECT_EQ(std::uint32_t(Int32(&b[16])), 0x99AABBCCu);
    EXPECT_EQ(std::uint32_t(Int32(&b[20])), 0x0DEEFF00u);
    EXPECT_EQ(Int32(&b[24]), -2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[28])), "abc123");
    for (std::size_t i = 28 + 6; i < 64; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // Fourteen numbers of four bytes run from 64 up to 120, where the request bits begin.
    const std::array<std::int32_t, 14> getallen{70, -5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (std::size_t i = 0; i < getallen.size(); ++i)
        EXPECT_EQ(Int32(&b[64 + i * 4]), getallen[i]) << i;
    // Type takes 2 bits, status 3 and confidence 7: 2 + 20 + 3200 = 3222.
    EXPECT_EQ(std::uint32_t(Int32(&b[120])), 2u | (5u << 2) | (100u << 5));
    // The fourth number of each group stays out of the sums: 1+2+3 = 6 and 5+6+7 = 18, together
    // 24. AantalMatches gives the separately stored -5.
    EXPECT_EQ(m.GetRecordCount(), 6);
    EXPECT_EQ(m.GetSmartCount(), 18);
    EXPECT_EQ(m.GetMatchCount(), 24);
    EXPECT_EQ(m.AantalMatches(), -5);
}

TEST(OnlineRecords, RequestBitsKeepTheirLimitsAndReservedBits)
{
    struct Geval
    {
        std::uint32_t type, status, vertrouwen;
        std::int32_t typeUit, statusUit, vertrouwenUit;
    };
    // The highest values that fit are 3, 7 and 127. One more in each reads back as 0 and must not
    // spill over: a type of 4 would otherwise set the lowest status bit.
    const Geval gevallen[] = {
        {0, 0, 0, 0, 0, 0}, {3, 7, 127, 3, 7, 127}, {4, 8, 128, 0, 0, 0}, {1, 4, 50, 1, 4, 50}};
    for (const Geval& g : gevallen) {
        MyHeritageMatch m;
        m.requestBits = 0xFFFFF000u; // reserved bits as a damaged file might hold them
        m.ZetRequest(g.type, g.status, g.vertrouwen);
        EXPECT_EQ(m.GetRequestMatchType(), g.typeUit);
        EXPECT_EQ(m.GetRequestStatus(), g.statusUit);
        EXPECT_EQ(m.GetRequestConfidence(), g.vertrouwenUit);
        EXPECT_EQ(m.GetMinimalConfidence(), g.vertrouwenUit);
        EXPECT_EQ(m.requestBits & 0xFFFFF000u, 0xFFFFF000u);
    }
    MyHeritageMatch m;
    m.ZetRequest(0, 4, 0);
    EXPECT_TRUE(m.GetRequestPending());
    EXPECT_FALSE(m.GetRequestConfirmed());
    EXPECT_FALSE(m.GetRequestRejected());
}

TEST(OnlineRecords, RequestIdTakesOnlyShortLowerCaseHex)
{
    struct Geval
    {
        std::string id;
        bool aanvaard;
    };
    // The last id is given its length, 3, because a plain literal would stop at the zero and
    // become the valid id "a".
    const Geval gevallen[] = {{std::string(32, 'f'), true},
                              {std::string(33, 'f'), false},
                              {"0123456789abcdef", true},
                              {"ABC", false},
                              {"12g4", false},
                              {"", false},
                              {"ab cd", false},
                              {std::string("a\0b", 3), false}};
    for (const Geval& g : gevallen) {
        MyHeritageMatch m;
        // A valid id goes in first, so that a refusal can be seen to leave the old one standing.
        ASSERT_TRUE(m.ZetRequestId("99"));
        EXPECT_EQ(m.ZetRequestId(g.id), g.aanvaard) << g.id;
        EXPECT_EQ(m.GetRequestId(), g.aanvaard ? g.id : std::string("99")) << g.id;
    }
    // A shorter id after a longer one leaves no old digits behind.
    MyHeritageMatch m;
    ASSERT_TRUE(m.ZetRequestId(std::string(32, 'e')));
    ASSERT_TRUE(m.ZetRequestId("1"));
    const auto b = Beeld(m);
    // Byte 28 holds the "1"; from 29 on, the terminator and the rest must be zero.
    for (std::size_t i = 29; i < 64; ++i)
        EXPECT_EQ(b[i], 0) << i;
}

TEST(OnlineRecords, RequestIdWithoutTerminatorReadsAsEmpty)
{
    MyHeritageMatch m;
    // Fills the array to its last byte, so a getter that looked for a terminator without a bound
    // would run into the next fields.
    std::memset(m.requestId, 'a', sizeof m.requestId);
    EXPECT_TRUE(m.RequestIdBeschadigd());
    EXPECT_EQ(m.GetRequestId(), "");
}

TEST(OnlineRecords, EqualityLeavesOutOnlyMeaninglessBytes)
{
    MyHeritageMatch a(3, 1);
    ASSERT_TRUE(a.ZetRequestId("ab"));
    MyHeritageMatch b = a;
    b.requestId[10] = 'x'; // after the terminator
    b.ongebruikt[1] = 7;
    EXPECT_EQ(a, b);
    b = a;
    // Bit 20 lies above the 12 bits in use. Copying a anew before each change leaves one
    // difference per check.
    b.requestBits |= 1u << 20; // a reserved bit counts
    EXPECT_FALSE(a == b);
    b = a;
    b.allScore = 1;
    EXPECT_FALSE(a == b);
    b = a;
    b.nextDateTime.Time() = objTime(1);
    EXPECT_FALSE(a == b);
}

TEST(OnlineRecords, ValueAddFieldsLieAtTheirOffsets)
{
    MyHeritageValueAdd v;
    v.personNumber = 5;
    v.kind = 1;
    v.matchType = 2;
    v.category = 17;
    v.isAddition = 1;
    v.legacyValue = -3;
    v.legacyFlags = 0x80000001u;
    const auto b = Beeld(v);
    // The flags are read back as a signed number, so the expected value takes the same cast.
    const std::array<std::int32_t, 7> verwacht{5, 1, 2, 17, 1, -3, std::int32_t(0x80000001u)};
    for (std::size_t i = 0; i < verwacht.size(); ++i)
        EXPECT_EQ(Int32(&b[i * 4]), verwacht[i]) << i;
    EXPECT_TRUE(v.IsAddition());
    EXPECT_EQ(v.GetPersonNumber(), 5);
}

} // namespace
