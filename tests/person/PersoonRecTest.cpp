// The in-memory person: a new record, the kind derived from kin codes and the
// numbering value, the certainty and relation type, copies, the kinship wording
// through the installed service, and the date helpers.

#include "person/PersoonRec.h"
#include "person/VerwantschapBenaming.h"

#include "dates/objDate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Comparing persons as raw bytes covers the whole struct at once, padding included, so a field
// added to PERSOON later is checked without touching the tests.
QByteArray BytesOf(const PERSOON& p)
{
    return QByteArray(reinterpret_cast<const char*>(&p), sizeof p);
}

// The casts narrow plain int literals to the types the objDate constructor takes; a day or month
// above 255 would wrap silently, so pass real calendar values.
std::uint32_t D(int day, int month, int year)
{
    return objDate(static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month), static_cast<std::uint16_t>(year))
        .Value();
}

TEST(PersoonRec, NewRecord)
{
    // The byte comparison proves that the record hands its number to the person and leaves the
    // rest as PERSOON's own constructor set it.
    const PERSOON_REC r(12);
    EXPECT_EQ(BytesOf(r.Persoon), BytesOf(PERSOON(12)));
    EXPECT_TRUE(r.CodeA().Leeg() && r.CodeB().Leeg());
    EXPECT_EQ(r.CodeA(), KinPair());
    EXPECT_EQ(r.Nummering(), 0);
    EXPECT_EQ(r.Soort(), PersoonSoortGeen);
    // The relation entry does not take over the record's number: it stays at person 0 although the
    // person is 12.
    EXPECT_EQ(r.Relatie.Persoon, 0u);
    EXPECT_EQ(r.Relatie.Type, RelatieGeen);
    EXPECT_TRUE(r.Verwantschap.isEmpty() && r.PrivacyReden.isEmpty());

    const PERSOON_REC empty(0);
    EXPECT_EQ(empty.Soort(), PersoonSoortGeen);
    EXPECT_TRUE(empty.VerwantschapTekst(false, false, 0).isEmpty());
}

TEST(PersoonRec, KindFollowsKinPairAAndNumbering)
{
    struct Case
    {
        KinPair a;
        std::int64_t value;
        std::int32_t kind;
    };
    // The rows fix an order of precedence. Numbering -1 wins first, then a pair with a 1 in it:
    // {4, 1} stays an ancestor although 7 alone would mean a descendant. Only with an empty pair
    // does the sign of the numbering count. {2, 3} has no 1 on either side and gives no kind. The
    // last row sets the top bit: read as signed it would be negative and no longer larger than 1.
    const Case cases[] = {
        {{}, -1, PersoonSoortReferentie},
        {{5, 3}, -1, PersoonSoortReferentie}, // -1 wins whatever the codes hold
        {{1, 1}, 0, PersoonSoortReferentie},
        {{1, 1}, 7, PersoonSoortReferentie},
        {{}, -5, PersoonSoortVoorouder},
        {{4, 1}, 0, PersoonSoortVoorouder},
        {{4, 1}, 7, PersoonSoortVoorouder},
        {{}, 7, PersoonSoortNazaat},
        {{1, 6}, 0, PersoonSoortNazaat},
        {{}, 0, PersoonSoortGeen},
        {{2, 3}, 0, PersoonSoortGeen}, // a collateral line
        {{0x8000000000000000ull, 1}, 0, PersoonSoortVoorouder}, // compared unsigned
    };
    for (const Case& c : cases) {
        // Both setter orders are tried because the kind depends on two inputs; a setter that
        // updated it from its own argument alone would fail in one of them.
        PERSOON_REC by_value_last(1);
        by_value_last.ZetCodeA(c.a);
        by_value_last.SetReferentie(c.value);
        EXPECT_EQ(by_value_last.Soort(), c.kind) << c.a.A << "," << c.a.B << " " << c.value;
        PERSOON_REC by_code_last(1);
        by_code_last.SetReferentie(c.value);
        by_code_last.ZetCodeA(c.a);
        EXPECT_EQ(by_code_last.Soort(), c.kind) << c.a.A << "," << c.a.B << " " << c.value;
        EXPECT_EQ(by_code_last.Nummering(), c.value);
    }

    PERSOON_REC r(1);
    r.ZetCodeA({1, 1});
    r.ZetCodeB({3, 2});
    r.SetReferentie(-4);
    // Clearing the reference drops both kin pairs as well as the numbering, so the kind falls back
    // to none.
    r.WisReferentie();
    EXPECT_EQ(r.CodeA(), KinPair());
    EXPECT_EQ(r.CodeB(), KinPair());
    EXPECT_EQ(r.Nummering(), 0);
    EXPECT_EQ(r.Soort(), PersoonSoortGeen);
}

TEST(PersoonRec, CertaintyAndRelationTypeComeFromTheKinPairOrTheEntry)
{
    PERSOON_REC r(1);
    r.Relatie.Type = RelatieOuder;
    r.Relatie.Zekerheid = 2;
    EXPECT_EQ(r.RelatieType(), RelatieOuder);
    EXPECT_EQ(r.Zekerheid(), 2);
    // A first number other than 0 makes the pair the source: its third argument, 9, is the
    // certainty, and the type becomes 0 although the entry still says parent.
    r.ZetCodeA(KinPair(3, 1, 9));
    EXPECT_EQ(r.RelatieType(), 0);
    EXPECT_EQ(r.Zekerheid(), 9);
    r.ZetCodeA(KinPair(0, 4, 9)); // the first ancestor number decides
    EXPECT_EQ(r.RelatieType(), RelatieOuder);
    EXPECT_EQ(r.Zekerheid(), 2);
}

TEST(PersoonRec, CopiesCarryEveryField)
{
    PERSOON_REC r(33);
    // Filling every byte with a nonzero pattern makes a field that a copy skips show up in the
    // byte comparison.
    std::memset(static_cast<void*>(&r.Persoon), 0x5A, sizeof r.Persoon);
    // Set after the fill, which would otherwise overwrite the flag.
    r.Persoon.ZetVlag(PersoonVlag::OnlineAntwoordFout, true);
    r.ZetCodeA(KinPair(1, 3, 4, true));
    r.ZetCodeB(KinPair(2, 5));
    r.SetReferentie(12);
    // The whole entry is replaced here, so the type has to be set afterwards.
    r.Relatie = RELATIE_IDX(33);
    r.Relatie.Type = RelatieKind;
    r.Verwantschap = QStringLiteral("neef");
    r.PrivacyReden = QStringLiteral("Publiceren: privacyfilter staat uit");

    const PERSOON_REC copy(r);
    // Starts with another number, so the assignment has to overwrite something.
    PERSOON_REC assigned(1);
    assigned = r;
    for (const PERSOON_REC* c : std::initializer_list<const PERSOON_REC*>{&copy, &assigned}) {
        EXPECT_EQ(BytesOf(c->Persoon), BytesOf(r.Persoon));
        EXPECT_TRUE(c->Persoon.Vlag(PersoonVlag::OnlineAntwoordFout));
        EXPECT_EQ(c->CodeA(), r.CodeA());
        EXPECT_EQ(c->CodeA().Reliability, 4u);
        EXPECT_EQ(c->CodeB(), r.CodeB());
        EXPECT_EQ(c->Nummering(), 12);
        EXPECT_EQ(c->Soort(), PersoonSoortNazaat);
        EXPECT_EQ(c->Relatie.Type, RelatieKind);
        EXPECT_EQ(c->Verwantschap, r.Verwantschap);
        EXPECT_EQ(c->PrivacyReden, r.PrivacyReden);
    }
    PERSOON_REC& self = assigned;
    // An assignment that released its own texts before reading the source would lose the wording
    // here.
    assigned = self;
    EXPECT_EQ(assigned.Verwantschap, QStringLiteral("neef"));
}

// Records what it is asked and answers with the arguments.
class RecordingBenaming : public VerwantschapBenaming
{
public:
    // The leading word tells which of the two methods was called and the rest lists the arguments
    // in order, with full printed as 0 or 1.
    QString RelationName(std::uint64_t c1, std::uint64_t c2, std::uint8_t sex, bool full, int mode) const override
    {
        return QStringLiteral("name %1 %2 %3 %4 %5").arg(c1).arg(c2).arg(sex).arg(full).arg(mode);
    }
    QString RelationNameWithPath(std::uint64_t c1, std::uint64_t c2, std::uint8_t sex, bool full,
                                 int mode) const override
    {
        return QStringLiteral("path %1 %2 %3 %4 %5").arg(c1).arg(c2).arg(sex).arg(full).arg(mode);
    }
};

class KinshipWording : public ::testing::Test
{
protected:
    // The installed service outlives a test, so it is removed here; otherwise the test that
    // expects no service would find this one.
    void TearDown() override { InstalleerVerwantschapBenaming(nullptr); }
};

TEST_F(KinshipWording, WithoutKinPairTheStoredWording)
{
    InstalleerVerwantschapBenaming(std::make_shared<RecordingBenaming>());
    PERSOON_REC r(1);
    r.Verwantschap = QStringLiteral("zwager");
    // A first number of 0 counts as no kin pair, even with 5 as the second, so the service is not
    // asked.
    r.ZetCodeA(KinPair(0, 5));
    EXPECT_EQ(r.VerwantschapTekst(true, true, 3), QStringLiteral("zwager"));
}

TEST_F(KinshipWording, WithKinPairTheServiceWording)
{
    InstalleerVerwantschapBenaming(std::make_shared<RecordingBenaming>());
    PERSOON_REC r(1);
    r.Persoon.Geslacht = GeslachtVrouw;
    r.Verwantschap = QStringLiteral("zwager");
    r.ZetCodeA(KinPair(6, 3));
    // The arguments map one to one: the first flag becomes full, the second picks the path method
    // and the last is passed on as mode. The third value printed is the sex, 0 for GeslachtVrouw.
    EXPECT_EQ(r.VerwantschapTekst(false, false, 2), QStringLiteral("name 6 3 0 0 2"));
    EXPECT_EQ(r.VerwantschapTekst(true, false, 2), QStringLiteral("name 6 3 0 1 2"));
    EXPECT_EQ(r.VerwantschapTekst(false, true, 7), QStringLiteral("path 6 3 0 0 7"));
    r.ZetCodeB(KinPair(2, 9)); // a second line makes it the full line
    // Full is now 1 although the flag is false, while the codes passed are still those of pair A.
    EXPECT_EQ(r.VerwantschapTekst(false, false, 0), QStringLiteral("name 6 3 0 1 0"));
}

// Until the kinship service is installed there is no wording for a kin code;
// the stored wording is not offered in its place.
TEST_F(KinshipWording, WithoutTheServiceNoWordingForAKinPair)
{
    PERSOON_REC r(1);
    r.Verwantschap = QStringLiteral("zwager");
    r.ZetCodeA(KinPair(6, 3));
    EXPECT_TRUE(r.VerwantschapTekst(false, false, 0).isEmpty());
}

TEST(PersoonDates, FirstAndLastDates)
{
    // All dates differ, so each expected value points to one field. hiddenLast is later than
    // death, so simply taking the latest date would fail the first row.
    const std::uint32_t birth = D(1, 2, 1900), baptism = D(3, 2, 1900), hiddenFirst = D(1, 1, 1901),
                        death = D(5, 6, 1950), burial = D(8, 6, 1950), hiddenLast = D(1, 1, 1951);
    struct Case
    {
        const char* what;
        std::uint32_t birth, baptism, hiddenFirst, death, burial, hiddenLast;
        bool stillborn;
        std::uint32_t first, firstBaptism, last;
    };
    // The first date falls back from birth to baptism to the hidden date; EersteDatumDoop tries
    // baptism before birth. Death and burial serve as first date for a stillborn person only. The
    // last date falls back from death to burial to the hidden date, and 0 means none was found.
    const Case cases[] = {
        {"all", birth, baptism, hiddenFirst, death, burial, hiddenLast, false, birth, baptism, death},
        {"no birth", 0, baptism, hiddenFirst, 0, burial, hiddenLast, false, baptism, baptism, burial},
        {"no baptism", birth, 0, hiddenFirst, 0, 0, hiddenLast, false, birth, birth, hiddenLast},
        {"filtered", 0, 0, hiddenFirst, 0, 0, 0, false, hiddenFirst, hiddenFirst, 0},
        {"stillborn", 0, 0, 0, death, burial, 0, true, death, death, death},
        {"stillborn, buried", 0, 0, 0, 0, burial, 0, true, burial, burial, burial},
        {"only a death date", 0, 0, 0, death, 0, 0, false, 0, 0, death},
        {"nothing", 0, 0, 0, 0, 0, 0, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PERSOON p(1);
        p.GeboorteDatum = c.birth;
        p.DoopDatum = c.baptism;
        p.VerborgenEersteDatum = c.hiddenFirst;
        p.OverlijdensDatum = c.death;
        p.BegraafDatum = c.burial;
        p.VerborgenLaatsteDatum = c.hiddenLast;
        p.ZetVlag(PersoonVlag::Levenloos, c.stillborn);
        EXPECT_EQ(EersteDatum(p), c.first) << c.what;
        EXPECT_EQ(EersteDatumDoop(p), c.firstBaptism) << c.what;
        EXPECT_EQ(EindDatum(p), c.last) << c.what;
    }
}

TEST(PersoonDates, LastChange)
{
    PERSOON p(1);
    p.AanmaakDatum = D(1, 1, 2020);
    p.AanmaakTijd = 1234;
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(LaatsteWijziging(p), (DatumTijd{D(1, 1, 2020), 1234}));
    p.WijzigDatum = D(2, 2, 2022);
    p.WijzigTijd = 0;
    // Once there is a change date its own time goes with it, even when that is 0; taking 1234 from
    // the creation time would mix two moments.
    EXPECT_EQ(LaatsteWijziging(p), (DatumTijd{D(2, 2, 2022), 0}));
}

} // namespace
