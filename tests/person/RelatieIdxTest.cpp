// Relation index entries: the stored layout, a new and a cleared entry, and the
// mirror of every link type.

#include "person/RelatieIdx.h"

#include <QByteArray>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Takes the raw memory of the entry, including bytes 14 and 15 between Type and Zekerheid, so
// comparisons also fail on stray values there.
QByteArray BytesOf(const RELATIE_IDX& entry)
{
    return QByteArray(reinterpret_cast<const char*>(&entry), sizeof entry);
}

// Gives each field its own non-zero value, so that swapped, shifted or forgotten fields show up in
// the bytes.
RELATIE_IDX Full()
{
    RELATIE_IDX e(0x01020304);
    e.AnderePersoon = 0x11121314;
    e.RelatieCode = 0x21222324;
    e.Type = RelatieGetuigeBegrafenis;
    e.Zekerheid = 3;
    e.Subsoort = -2;
    e.Volgnummer = 0xF1F2F3F4;
    e.Gereserveerd28 = 0xA1A2A3A4;
    return e;
}

TEST(RelatieIdx, StoredLayout)
{
    QByteArray expected(32, '\0');
    char* b = expected.data();
    // Each field is written at a fixed offset in little-endian order, so the expectation does not
    // follow from the struct itself. Offset 14 is never written and must be zero.
    qToLittleEndian<std::uint32_t>(0x01020304, b + 0);
    qToLittleEndian<std::uint32_t>(0x11121314, b + 4);
    qToLittleEndian<std::uint32_t>(0x21222324, b + 8);
    qToLittleEndian<std::uint16_t>(12, b + 12);
    qToLittleEndian<std::uint32_t>(3, b + 16);
    // Subsoort is signed: -2 is stored in two's complement as 0xFFFFFFFE.
    qToLittleEndian<std::uint32_t>(0xFFFFFFFE, b + 20);
    qToLittleEndian<std::uint32_t>(0xF1F2F3F4, b + 24);
    qToLittleEndian<std::uint32_t>(0xA1A2A3A4, b + 28);
    EXPECT_EQ(BytesOf(Full()).toHex(' '), expected.toHex(' '));

    // The other direction: bytes copied into an entry must come out unchanged.
    RELATIE_IDX read;
    std::memcpy(&read, expected.constData(), sizeof read);
    EXPECT_EQ(BytesOf(read), expected);
}

TEST(RelatieIdx, NewAndClearedEntries)
{
    QByteArray onlyPerson(32, '\0');
    qToLittleEndian<std::uint32_t>(42, onlyPerson.data());
    EXPECT_EQ(BytesOf(RELATIE_IDX(42)), onlyPerson);

    // Starts from a full entry, so any field that Clear skips leaves a non-zero byte.
    RELATIE_IDX e = Full();
    e.Clear();
    EXPECT_EQ(BytesOf(e), QByteArray(32, '\0'));
}

// Every type, its mirror and its name in the relation listing.
struct TypeCase
{
    std::int16_t type;
    std::int16_t mirror;
    const char* name;
};
// Parent and child swap, witness types 7 to 12 pair with 13 to 18 by adding 6 (9 becomes 15), and
// the others mirror to themselves.
const TypeCase kTypes[] = {
    {0, 0, "<GEEN>"},
    {1, 1, "PARTNER"},
    {2, 3, "OUDER"},
    {3, 2, "KIND"},
    {4, 4, "VADER"},
    {5, 5, "MOEDER"},
    {6, 6, "GEZIN"},
    {7, 13, "GETUIGE HUWELIJK"},
    {8, 14, "GETUIGE REGISTRATIE"},
    {9, 15, "GETUIGE GEBOORTE"},
    {10, 16, "GETUIGE OVRLIJDEN"},
    {11, 17, "GETUIGE DOOP"},
    {12, 18, "GETUIGE BEGRAFENIS"},
    {13, 7, "ALS GETUIGE HUW"},
    {14, 8, "ALS GETUIGE REG"},
    {15, 9, "ALS GETUIGE GEB"},
    {16, 10, "ALS GETUIGE OVL"},
    {17, 11, "ALS GETUIGE DOOP"},
    {18, 12, "ALS GETUIGE BGR"},
};

TEST(RelatieIdx, EveryTypeMirrorsAndMirrorsBack)
{
    for (const TypeCase& c : kTypes) {
        RELATIE_IDX e = Full();
        e.Type = c.type;
        const RELATIE_IDX m = e.Spiegel();
        EXPECT_EQ(m.Persoon, e.AnderePersoon) << c.type;
        EXPECT_EQ(m.AnderePersoon, e.Persoon) << c.type;
        EXPECT_EQ(m.Type, c.mirror) << c.type;
        // Code, certainty, sub-kind, order and the reserved word stay.
        EXPECT_EQ(BytesOf(m).mid(8, 4), BytesOf(e).mid(8, 4)) << c.type;
        // Bytes 12 to 15 are left out of both comparisons because the type at offset 12 may
        // change.
        EXPECT_EQ(BytesOf(m).mid(16), BytesOf(e).mid(16)) << c.type;
        EXPECT_EQ(BytesOf(m.Spiegel()), BytesOf(e)) << c.type;
        EXPECT_EQ(RelatieTypeNaam(c.type), QString::fromLatin1(c.name)) << c.type;
    }
}

TEST(RelatieIdx, PartnerAndParentLinksSeenFromBothSides)
{
    RELATIE_IDX partner(10);
    partner.AnderePersoon = 20;
    partner.Type = RelatiePartner;
    partner.RelatieCode = 5;
    const RELATIE_IDX p = partner.Spiegel();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{p.Persoon, p.AnderePersoon, p.RelatieCode}), (std::array{20u, 10u, 5u}));
    EXPECT_EQ(p.Type, RelatiePartner);

    RELATIE_IDX parent(10);
    parent.AnderePersoon = 30;
    parent.Type = RelatieOuder;
    // The sub-kind belongs to the link, not to one side: person 30 seen as parent by adoption must
    // give person 10 as child by adoption.
    parent.Subsoort = SubsoortAdoptie;
    const RELATIE_IDX c = parent.Spiegel();
    EXPECT_EQ((std::array{c.Persoon, c.AnderePersoon}), (std::array{30u, 10u}));
    EXPECT_EQ(c.Type, RelatieKind);
    EXPECT_EQ(c.Subsoort, SubsoortAdoptie);
}

// A damaged entry with an unknown type is mirrored as itself: the mirror never
// reads outside the type table or makes up a kind.
TEST(RelatieIdx, UnknownTypesMirrorToThemselves)
{
    // -1 and 19 lie just outside the known range of 0 to 18; the other two are the limits of a
    // 16-bit type.
    for (std::int16_t type : {std::int16_t(-1), std::int16_t(19), std::int16_t(0x7FFF), std::int16_t(-32768)}) {
        EXPECT_EQ(SpiegelType(type), type);
        EXPECT_TRUE(RelatieTypeNaam(type).isEmpty());
    }
}

} // namespace
