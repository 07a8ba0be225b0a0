// The person, birth, death, relation-event, fact, source and material records
// byte for byte: every field at its offset, written to and read from a data
// file, the defaults of a new record, and which bits equality leaves out.

#include "StoreTestSupport.h"

#include "store/DataFile.h"
#include "store/JoinFile.h"

#include <functional>
#include <new>
#include <vector>

namespace {

// The expected bytes of a record, built from offsets alone.
class Golden
{
public:
    // The image starts as zeros, so every byte a test does not write is one the record must hold
    // as zero. U16 and U32 do no range check: offset plus width must stay within the size given
    // here.
    explicit Golden(int size) : m_bytes(size, '\0') {}
    Golden& U8(int offset, std::uint8_t value)
    {
        m_bytes[offset] = static_cast<char>(value);
        return *this;
    }
    Golden& U16(int offset, std::uint16_t value)
    {
        // Low byte first on any machine: 5 at offset 12 gives the bytes 05 00.
        qToLittleEndian(value, m_bytes.data() + offset);
        return *this;
    }
    Golden& U32(int offset, std::uint32_t value)
    {
        qToLittleEndian(value, m_bytes.data() + offset);
        return *this;
    }
    Golden& Text(int offset, const QByteArray& text)
    {
        // Takes out as many bytes as it puts in, so the image keeps its size and later offsets
        // stay put. Zeros inside the text count, since the length comes from the QByteArray.
        m_bytes.replace(offset, text.size(), text);
        return *this;
    }
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A distinct value per offset, every byte non-zero and different from its
// neighbours', so a field written at a wrong place or width shows.
constexpr std::uint32_t V(int offset)
{
    // The offset plus one is repeated in all four bytes and each byte is then changed by its own
    // constant: V(0) goes from 0x01010101 to 0x81020406, stored as 06 04 02 81. The low three
    // bytes always differ from each other, so a swapped order shows.
    return 0x80000000u ^ (0x01010101u * static_cast<std::uint32_t>(offset + 1)) ^ 0x00030507u;
}
// The same bits for signed fields, so a golden image can use V for both. Up to offset 126 the top
// bit is set and the value is negative; S(156) is positive.
constexpr std::int32_t S(int offset)
{
    return static_cast<std::int32_t>(V(offset));
}

class StoredRecordsTest : public StoreFixture
{
protected:
    // The record is the golden image, and a data file holding it reads it back
    // equal. Files the program appends to are written through the data file;
    // the sources file, which the program never changes, is written by hand.
    template <class T> void ExpectStoredAs(const T& record, const QByteArray& golden)
    {
        // A failed ASSERT returns from this helper only, so the lines of a test after its call
        // still run.
        ASSERT_EQ(BytesOf(record), golden);
        const QString path = WorkPath("t.qdt");
        // Decided at compile time: the branch not taken is not instantiated, so a record type
        // without append need not compile with Create and Append.
        if constexpr (kDataFileTraits<T>.append) {
            dir.MakeDir("bomen/werk");
            DataFile<T> file(true);
            ASSERT_TRUE(file.Create(path));
            ASSERT_TRUE(file.Init(path, "Soort"));
            ASSERT_TRUE(file.Append(record, true));
            // Read while the writer is still open, so direct mode must have put the record on disk
            // by now. A 20-byte header and a 4-byte status come before the record: one person
            // makes a file of 168 bytes.
            EXPECT_EQ(ReadFileBytes(path), Header() + Le32(0) + golden);
        } else {
            PutFile("t.qdt", Header() + Le32(0) + golden);
        }
        // A second store, bound after the writer's block has ended, so the record can only come
        // from the file.
        DataFile<T> reader(true);
        ASSERT_TRUE(reader.Init(path, "Soort"));
        T got;
        ASSERT_EQ(reader.LeesRecordUitDataBestand(got, 0), objDataFile::LeesOk);
        EXPECT_EQ(BytesOf(got), golden);
    }
};

// ---- every field at its offset

TEST_F(StoredRecordsTest, PersonRecord)
{
    PERSOON p(V(0));
    p.AanmaakDatum = V(4);
    p.AanmaakTijd = V(8);
    p.WijzigDatum = V(12);
    p.WijzigTijd = V(16);
    p.Herkomst = 2;
    p.Begraafwijze = 4;
    p.GeboorteDatum = V(24);
    p.OverlijdensDatum = V(28);
    p.Geslacht = 1;
    for (PersoonVlag vlag :
         {PersoonVlag::Vet, PersoonVlag::Cursief, PersoonVlag::Onderstreept, PersoonVlag::OnderzoekGeboorte,
          PersoonVlag::OnderzoekRelaties, PersoonVlag::OnderzoekKinderen, PersoonVlag::OnderzoekOverlijden,
          PersoonVlag::Onderzoek1, PersoonVlag::Onderzoek2, PersoonVlag::Onderzoek3, PersoonVlag::Overleden,
          PersoonVlag::NietPubliceren, PersoonVlag::NotitiesVerbergen, PersoonVlag::Levenloos,
          PersoonVlag::Kinderloos, PersoonVlag::Ongehuwd, PersoonVlag::EigenVolgordePartners,
          PersoonVlag::EigenVolgordeKinderen, PersoonVlag::UitsluitenControle, PersoonVlag::ToestemmingPublicatie,
          PersoonVlag::KleurGebruiken, PersoonVlag::OnlineGezocht, PersoonVlag::OnlineFout,
          PersoonVlag::OnlineAntwoordFout}) {
        // Asked before and after setting: if two flags shared a bit, the second would already read
        // as set here.
        EXPECT_FALSE(p.Vlag(vlag));
        p.ZetVlag(vlag, true);
        EXPECT_TRUE(p.Vlag(vlag));
    }
    p.Slot = S(40);
    p.AantalMatches = S(44);
    p.Kleur = S(48);
    p.DoopDatum = V(52);
    p.BegraafDatum = V(56);
    p.VerborgenEersteDatum = V(60);
    p.VerborgenLaatsteDatum = V(64);
    p.ValueAdds = 1;
    p.GeboorteTijd = V(72);
    p.Code = V(76);
    p.Achternaam = -1;
    p.Tussenvoegsel = V(84);
    p.Voornamen = V(88);
    p.Roepnaam = V(92);
    p.GeboortePlaats = V(100);
    p.DoopPlaats = V(104);
    p.OverlijdensPlaats = V(108);
    p.BegraafPlaats = V(112);
    p.Onderzoek[0] = V(116);
    p.Onderzoek[1] = V(120);
    p.Onderzoek[2] = V(124);
    p.Notitie = V(128);
    p.GeboorteNotitie = V(132);
    p.OverlijdensNotitie = V(136);
    p.ToestemmingNotitie = V(140);

    // Offsets 22, 23, 37 to 39, 69 to 71 and 96 to 99 are set nowhere and must come out zero.
    // PersoonGelijk leaves them out, so it takes a comparison of bytes to see them.
    Golden g(144);
    for (int offset : {0, 4, 8, 12, 16, 24, 28, 40, 44, 48, 52, 56, 60, 64, 72, 76, 84, 88, 92, 100, 104, 108, 112,
                       116, 120, 124, 128, 132, 136, 140})
        g.U32(offset, V(offset));
    // The 24 flags lie in bytes 33 to 36, as 7 + 8 + 5 + 4 bits. Bit 3 of byte 33 belongs to none
    // of them and stays clear.
    g.U8(20, 2).U8(21, 4).U8(32, 1).U8(33, 0xF7).U8(34, 0xFF).U8(35, 0xA7).U8(36, 0x0F).U8(68, 1);
    g.U32(80, 0xFFFFFFFF);
    ExpectStoredAs(p, g.Bytes());

    // Each flag clears on its own again.
    p.ZetVlag(PersoonVlag::Overleden, false);
    // Overleden is bit 3 of byte 34: 0xFF without 0x08 is 0xF7, and the other seven bits must
    // survive.
    EXPECT_EQ(static_cast<std::uint8_t>(BytesOf(p)[34]), 0xF7);
    EXPECT_FALSE(p.Vlag(PersoonVlag::Overleden));
    EXPECT_TRUE(p.Vlag(PersoonVlag::Levenloos));
}

TEST_F(StoredRecordsTest, BirthRecord)
{
    GEBOORTE b(S(0));
    b.AangifteDatum = V(4);
    b.DoopDatum = V(8);
    b.Gewicht = 3250;
    // A negative value has to fill all four bytes: -51 is stored as 0xFFFFFFCD.
    b.Lengte = -51;
    b.GeboorteTijd = V(20);
    b.DoopPlaats = V(24);
    b.AangifteBron = V(28);
    b.GeboorteBron = V(32);
    b.DoopBron = V(36);
    Golden g(40);
    for (int offset : {0, 4, 8, 20, 24, 28, 32, 36})
        g.U32(offset, V(offset));
    g.U32(12, 3250).U32(16, static_cast<std::uint32_t>(-51));
    ExpectStoredAs(b, g.Bytes());
}

TEST_F(StoredRecordsTest, DeathRecord)
{
    OVERLIJDEN o(S(0));
    o.OverlijdensTijd = V(4);
    o.BegraafDatum = V(8);
    o.AangifteDatum = V(12);
    o.Begraafwijze = 3;
    o.Doodsoorzaak = V(20);
    o.OverlijdensBron = V(24);
    o.BegraafPlaats = V(28);
    o.BegraafBron = V(32);
    o.AangifteBron = V(36);
    Golden g(40);
    for (int offset : {0, 4, 8, 12, 20, 24, 28, 32, 36})
        g.U32(offset, V(offset));
    // Bytes 17 to 19 behind this one-byte field are filler. Equality skips them, but this image
    // demands zeros there.
    g.U8(16, 3);
    ExpectStoredAs(o, g.Bytes());
}

TEST_F(StoredRecordsTest, RelationEventRecord)
{
    // The constructor's argument lands at offset 8, behind the two persons at 0 and 4, hence S(8)
    // and not S(0).
    HUWELIJK h(S(8));
    h.Persoon1 = S(0);
    h.Persoon2 = S(4);
    h.Relatievorm = RelatievormOnbekend;
    h.ZetScheiding(2);
    h.ZetKinderloos(true);
    h.OndertrouwDatum = V(16);
    h.OndertrouwPlaats = V(20);
    h.OndertrouwBron = V(24);
    h.RelatieDatum = V(28);
    h.RelatiePlaats = V(32);
    h.RelatieBron = V(36);
    h.KerkDatum = V(40);
    h.KerkPlaats = V(44);
    h.KerkBron = V(48);
    h.ScheidingDatum = V(52);
    h.ScheidingPlaats = V(56);
    h.ScheidingReden = V(60);
    h.ScheidingBron = V(64);
    h.Notitie = V(68);
    Golden g(72);
    for (int offset = 0; offset < 72; offset += 4)
        if (offset != 12) g.U32(offset, V(offset));
    // Two 16-bit fields share the word the loop skipped. In the flags, ZetScheiding uses the low
    // two bits and ZetKinderloos bit 2, so 2 and true give 0b110.
    g.U16(12, 5).U16(14, 0b110);
    ExpectStoredAs(h, g.Bytes());
    EXPECT_EQ(h.Scheiding(), 2);
    EXPECT_TRUE(h.Kinderloos());
    h.ZetScheiding(1);
    h.ZetKinderloos(false);
    // Going from 2 to 1 must clear bit 1 as well as set bit 0; a setter that only added bits would
    // leave 3.
    EXPECT_EQ(h.Vlaggen, 1);
}

TEST_F(StoredRecordsTest, FactRecord)
{
    FEIT f(S(0));
    f.Soort = FeitVermelding;
    f.BeginDatum = V(8);
    std::memcpy(f.Postcode, "1234 AB-567890Z", 16); // 15 characters and the terminator
    f.Slot = S(28);
    f.EindDatum = V(32);
    f.Bron = V(36);
    f.Tekst = V(40);
    f.Plaats = V(44);
    f.Land = V(48);
    f.Beroep = V(52);
    f.Religie = V(56);
    f.Notitie = V(60);
    Golden g(64);
    for (int offset : {0, 8, 28, 32, 36, 40, 44, 48, 52, 56, 60})
        g.U32(offset, V(offset));
    // The explicit 16 makes the terminator part of the text, so it covers offsets 12 to 27 and the
    // next field starts at 28.
    g.U32(4, 10).Text(12, QByteArray("1234 AB-567890Z", 16));
    EXPECT_EQ(g.Bytes().at(27), '\0');
    ExpectStoredAs(f, g.Bytes());
}

TEST_F(StoredRecordsTest, SourceRecord)
{
    BRON b(S(0));
    b.Type = 12;
    b.Archief = V(8);
    b.Akte = S(12);
    b.Notitie = V(16);
    b.Slot = S(20);
    Golden g(24);
    for (int offset : {0, 8, 12, 16, 20})
        g.U32(offset, V(offset));
    g.U32(4, 12);
    ExpectStoredAs(b, g.Bytes());
}

TEST_F(StoredRecordsTest, MaterialRecord)
{
    ARCHIVE a(S(0));
    a.Pad = V(4);
    a.Titel = V(8);
    a.ZetPubliceren(true);
    a.Mediasoort = MediaGeluid;
    a.Volgorde = S(20);
    a.Slot = S(24);
    Golden g(28);
    for (int offset : {0, 4, 8, 20, 24})
        g.U32(offset, V(offset));
    // ZetPubliceren shows as bit 0 at offset 12 and MediaGeluid as 3 in the word at 16; bytes 13
    // to 15 must be zero.
    g.U8(12, 1).U32(16, 3);
    ExpectStoredAs(a, g.Bytes());
    EXPECT_TRUE(a.Publiceren());
    a.ZetPubliceren(false);
    EXPECT_EQ(a.Vlaggen, 0);
}

// A material link is stored with its mirror (material, 5, person, 1), both with
// the same order, title and publish bit, and reads back as written.
TEST_F(StoredRecordsTest, MaterialLinkAndItsMirror)
{
    ARCHIVE_KOPPELING link;
    link.Nummer1 = 10;
    link.Soort1 = LinkSoortPersoon;
    link.Nummer2 = 20;
    link.Soort2 = LinkSoortMateriaal;
    link.Volgorde = S(16);
    link.Omschrijving = V(20);
    link.Vlaggen = 1;
    // The 12 bytes that link and mirror have in common. Only the two pairs of number and kind in
    // front of them change places.
    const QByteArray tail = Golden(12).U32(0, V(16)).U32(4, V(20)).U8(8, 1).Bytes();
    const QByteArray asLink = Golden(16).U32(0, 10).U32(4, 1).U32(8, 20).U32(12, 5).Bytes() + tail;
    const QByteArray asMirror = Golden(16).U32(0, 20).U32(4, 5).U32(8, 10).U32(12, 1).Bytes() + tail;
    ASSERT_EQ(BytesOf(link), asLink);

    dir.MakeDir("bomen/werk");
    const QString path = WorkPath("t_makp.qdt");
    {
        JoinFile<ARCHIVE_KOPPELING> file(true);
        ASSERT_TRUE(file.Init(path, "Materiaalkoppelingen"));
        // One Add has to write both directions; the test never adds the mirror itself.
        ASSERT_TRUE(file.Add(link));
    }
    // In link order: person 10 before material 20.
    EXPECT_EQ(ReadFileBytes(path), QByteArray(20, '\0') + asLink + asMirror);

    // Unlike a data file, this one has no status word before a record: 20 header bytes and twice
    // 28 make 76.
    JoinFile<ARCHIVE_KOPPELING> reader(true);
    ASSERT_TRUE(reader.Init(path, "Materiaalkoppelingen"));
    ASSERT_EQ(reader.Count(), 2u);
    EXPECT_EQ(BytesOf(reader[0]), asLink);
    EXPECT_EQ(BytesOf(reader[1]), asMirror);
}

TEST_F(StoredRecordsTest, GroupRecord)
{
    GROEP g;
    g.ZetNummer(V(0));
    g.SetNaam(V(4));
    g.SetVerouderd(true);
    g.SetSoort(V(12));
    // Checked before the raw values below go in: the reserve word at 16 was not set yet and must
    // be zero.
    EXPECT_EQ(BytesOf(g), Golden(20).U32(0, V(0)).U32(4, V(4)).U32(8, 1).U32(12, V(12)).Bytes());
    // Bit 0 is clear and many others are set, so a setter that wrote the whole word would lose
    // them.
    g.vlaggen = 0xF0F0F0F0u;
    g.SetVerouderd(true);
    EXPECT_EQ(g.vlaggen, 0xF0F0F0F1u) << "only bit 0 changes";
    g.SetVerouderd(false);
    EXPECT_EQ(g.vlaggen, 0xF0F0F0F0u);
    g.reserve = V(16);
    ExpectStoredAs(g, Golden(20).U32(0, V(0)).U32(4, V(4)).U32(8, 0xF0F0F0F0u).U32(12, V(12)).U32(16, V(16)).Bytes());
}

TEST(GroupKind, IsTheSignedRemainderOfTheKindWordBySixteen)
{
    struct Case
    {
        std::uint32_t woord;
        std::int32_t soort;
    };
    // In these rows only the remainders 1 and 2 come through as a kind: 18 gives 2, but 3 gives 0.
    // The last two rows tell signed from unsigned arithmetic, since the unsigned remainder of both
    // words is 1 and would give kind 1.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {17, 1}, {18, 2}, {16, 0}, {0xFFFFFFFFu, 0},
                          {0xFFFFFFF1u, 0} /* -15 % 16 = -15 */, {0x80000001u, 0} /* negative: remainder -15 */};
    for (const Case& c : cases) {
        GROEP g;
        g.SetSoort(c.woord);
        EXPECT_EQ(g.Soort(), c.soort) << c.woord;
    }
}

TEST_F(StoredRecordsTest, ConditionRecordWithRuleAndKinshipChoice)
{
    Conditie<char16_t> c(V(0), V(4));
    c.SetRecordNummer(V(8));
    c.SetRegel(ConditieRegel(S(16), S(20), -1991, QStringLiteral("Jansen"), true, false));
    c.regel.getal = S(156);
    VerwantenKeuze k;
    k.keuzes = VerwantenKeuzeDelen::Nageslacht | VerwantenKeuzeDelen::Partners | VerwantenKeuzeDelen::Genealogie | 0x80000000u;
    k.graad = 5;
    // Assigned straight to the field, so that the golden image does not depend on what
    // SetVerwantenKeuze does to the kind. That setter is tried at the end.
    c.keuze = k;
    Golden g(172);
    g.U32(0, V(0)).U32(4, V(4)).U32(8, V(8)).U8(12, 1);
    // The rule is embedded from offset 16: two words, the 16-bit operator at 24, where -1991 is
    // 0xF839, and the text from 26.
    g.U32(16, V(16)).U32(20, V(20)).U16(24, static_cast<std::uint16_t>(-1991));
    // The length must be given because the bytes contain zeros: six UTF-16 units make 12 bytes.
    // The text field runs on to offset 155, and everything behind the name must be zero.
    g.Text(26, QByteArray("J\0a\0n\0s\0e\0n\0", 12));
    g.U32(156, V(156)).U32(160, 1);
    // The four choice bits fall in four different bytes, together 0x80040108, so a wrong byte
    // order would show. The top bit is or-ed in as a plain number and must be kept as given.
    g.U8(164, 0x08).U8(165, 0x01).U8(166, 0x04).U8(167, 0x80).U32(168, 5);
    ExpectStoredAs(c, g.Bytes());
    EXPECT_EQ(c.GetRegel().Waarde(), QStringLiteral("Jansen"));
    EXPECT_EQ(c.GetRegel().Operator(), -1991);
    EXPECT_TRUE(c.GetRegel().Hoofdlettergevoelig());
    EXPECT_FALSE(c.GetRegel().HeleWoorden());

    c.SetVerwantenKeuze(k);
    EXPECT_EQ(c.Soort(), ConditieSoortVerwanten);
}

TEST(ConditionRule, TextConstructorCutsAtSixtyFourAndLeavesTheEmptyTestsWithoutText)
{
    const QString lang(70, QLatin1Char('x'));
    struct Case
    {
        std::int16_t op;
        QString tekst;
        QString waarde;
    };
    const Case cases[] = {
        {-1991, lang, QString(64, QLatin1Char('x'))},
        {-1991, QStringLiteral("kort"), QStringLiteral("kort")},
        {ConditieIsLeeg, QStringLiteral("kort"), QString()},
        {ConditieIsNietLeeg, QStringLiteral("kort"), QString()},
    };
    for (const Case& c : cases) {
        const ConditieRegel r(81, 5, c.op, c.tekst, false, true);
        EXPECT_EQ(r.Waarde(), c.waarde) << c.op;
        // The text starts at byte 10 of the rule and spans 130 bytes, or 65 units. After 64
        // characters only the two bytes of the terminator are left to check, after "kort" the 122
        // bytes from offset 18, and without a text all 130.
        EXPECT_EQ(BytesOf(r).mid(10 + 2 * c.waarde.size(), 130 - 2 * c.waarde.size()),
                  QByteArray(130 - 2 * c.waarde.size(), '\0'))
            << "the rest of the text is zero";
        // Whole words alone is 2. The condition test above has the two options the other way round
        // and gets 1.
        EXPECT_EQ(r.opties, 2u);
        EXPECT_EQ(r.getal, 0);
    }
    // A rule made from a number keeps its text empty, so the number is found only through Getal.
    const ConditieRegel getal = ConditieRegel::MetGetal(81, 7, -1990, 1850, false, true);
    EXPECT_EQ(getal.Getal(), 1850);
    EXPECT_TRUE(getal.Waarde().isEmpty());
    EXPECT_TRUE(getal.HeleWoorden());
}

// ---- a new record

// Each constructor is run over memory full of other bytes, so a field it leaves
// alone shows.
template <class T, class... A> QByteArray Constructed(A... args)
{
    // The alignment is needed because a T is built in this plain byte array. Its bytes are copied
    // out before the array goes away, and no destructor is run.
    alignas(T) unsigned char memory[sizeof(T)];
    std::memset(memory, 0xEE, sizeof memory);
    T* record = ::new (static_cast<void*>(memory)) T(args...);
    return BytesOf(*record);
}

TEST(NewStoredRecords, HoldTheirDefaults)
{
    struct Case
    {
        const char* record;
        QByteArray built;
        QByteArray expected;
    };
    // The rows for the parts and the whole must agree. A new condition holds a new rule at 16 and
    // a new choice at 164, so the rule's operator -2000 at offset 8 returns at 24, and the
    // choice's 1 and 3 return at 164 and 168.
    const Case cases[] = {
        {"PERSOON", Constructed<PERSOON>(7u), Golden(144).U32(0, 7).U8(21, 1).U8(32, 2).Bytes()},
        {"PERSOON default", Constructed<PERSOON>(), Golden(144).U8(21, 1).U8(32, 2).Bytes()},
        {"GEBOORTE", Constructed<GEBOORTE>(7), Golden(40).U32(0, 7).Bytes()},
        {"OVERLIJDEN", Constructed<OVERLIJDEN>(7), Golden(40).U32(0, 7).U8(16, 1).Bytes()},
        {"HUWELIJK", Constructed<HUWELIJK>(7), Golden(72).U32(8, 7).Bytes()},
        {"FEIT", Constructed<FEIT>(7), Golden(64).U32(0, 7).Bytes()},
        {"BRON", Constructed<BRON>(7), Golden(24).U32(0, 7).U32(4, 0xFFFFFFFF).Bytes()},
        {"ARCHIVE", Constructed<ARCHIVE>(7), Golden(28).U32(0, 7).U32(16, 4).Bytes()},
        {"ARCHIVE_KOPPELING", Constructed<ARCHIVE_KOPPELING>(), Golden(28).Bytes()},
        {"GROEP", Constructed<GROEP>(), Golden(20).Bytes()},
        {"ConditieRegel", Constructed<ConditieRegel>(), Golden(148).U16(8, static_cast<std::uint16_t>(-2000)).Bytes()},
        {"VerwantenKeuze", Constructed<VerwantenKeuze>(), Golden(8).U32(0, 1).U32(4, 3).Bytes()},
        {"Conditie", Constructed<Conditie<char16_t>>(7u, 9u),
         Golden(172).U32(0, 7).U32(4, 9).U16(24, static_cast<std::uint16_t>(-2000)).U32(164, 1).U32(168, 3).Bytes()},
    };
    // Compared as hex text, so a failure prints bytes that can be counted off; a byte the
    // constructor skipped reads as ee.
    for (const Case& c : cases)
        EXPECT_EQ(c.built.toHex(' '), c.expected.toHex(' ')) << c.record;
}

// ---- equality

// The bits that equality leaves out, per record; every other bit counts.
struct Excluded
{
    // Must match the name given to ExpectEqualityLeavesOut, which finds its rows by it. A record
    // without rows, such as GEBOORTE, has every bit counted.
    const char* record;
    int offset;
    int length;
    // Holds for each of the length bytes; a set bit is left out. 0xFE on byte 8 of GROEP leaves
    // out bits 1 to 7 and lets bit 0 count.
    std::uint8_t mask;
};
// Offsets count from the start of the whole record, also for embedded parts: the rule text of a
// condition starts at 26, so its unit after the 64th is at 26 + 128 = 154.
const Excluded kExcluded[] = {
    {"PERSOON", 22, 2, 0xFF}, {"PERSOON", 33, 1, 0x08}, {"PERSOON", 37, 3, 0xFF},
    {"PERSOON", 69, 3, 0xFF}, {"PERSOON", 96, 4, 0xFF}, {"OVERLIJDEN", 17, 3, 0xFF},
    // The flag bits other than the out-of-date bit, and the reserved word.
    {"GROEP", 8, 1, 0xFE}, {"GROEP", 9, 3, 0xFF}, {"GROEP", 16, 4, 0xFF},
    // The filler, the text unit after the 64th (always the zero), the option
    // bits beyond the two.
    {"Conditie", 13, 3, 0xFF}, {"Conditie", 154, 2, 0xFF}, {"Conditie", 160, 1, 0xFC}, {"Conditie", 161, 3, 0xFF},
};

template <class T> void ExpectEqualityLeavesOut(const char* name, const std::function<bool(const T&, const T&)>& equal)
{
    // Neighbouring bytes of the pattern differ by 7, so no 16-bit unit of a rule text is zero.
    // That matters for Conditie: a zero would end the text early, and the bits behind it would not
    // count.
    const T base = Pattern<T>(3);
    ASSERT_TRUE(equal(base, base));
    for (int offset = 0; offset < static_cast<int>(sizeof(T)); ++offset)
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy for each bit, so exactly one bit differs from the base. A person takes
            // 144 times 8, or 1152 rounds.
            T changed = base;
            reinterpret_cast<unsigned char*>(&changed)[offset] ^= static_cast<unsigned char>(1u << bit);
            bool excluded = false;
            // Rows are combined: a bit is left out as soon as one row of this record covers its
            // byte and has it in the mask.
            for (const Excluded& e : kExcluded)
                if (std::strcmp(e.record, name) == 0 && offset >= e.offset && offset < e.offset + e.length)
                    excluded = excluded || ((e.mask >> bit) & 1u);
            EXPECT_EQ(equal(base, changed), excluded) << name << " byte " << offset << " bit " << bit;
            // Tried the other way round too, because equality must not depend on which side holds
            // the changed bit.
            EXPECT_EQ(equal(changed, base), excluded) << name << " byte " << offset << " bit " << bit;
        }
}

TEST(StoredRecordEquality, LeavesOutReservedBytesAndTheReservedBitOfByte33Only)
{
    ExpectEqualityLeavesOut<PERSOON>("PERSOON", [](const PERSOON& a, const PERSOON& b) { return PersoonGelijk(a, b); });
    ExpectEqualityLeavesOut<GEBOORTE>("GEBOORTE", [](const GEBOORTE& a, const GEBOORTE& b) { return a == b; });
    ExpectEqualityLeavesOut<OVERLIJDEN>("OVERLIJDEN", [](const OVERLIJDEN& a, const OVERLIJDEN& b) { return a == b; });
    ExpectEqualityLeavesOut<GROEP>("GROEP", [](const GROEP& a, const GROEP& b) { return a == b; });
    ExpectEqualityLeavesOut<Conditie<char16_t>>(
        "Conditie", [](const Conditie<char16_t>& a, const Conditie<char16_t>& b) { return a == b; });
}

TEST(StoredRecordEquality, ARuleTextEndsAtItsZero)
{
    // The text puts a zero at index 2. Index 5 lies behind it and may differ, index 1 lies before
    // it and counts. The bit-by-bit test cannot show this, as its pattern has no zero in the text.
    ConditieRegel a(81, 5, -1991, QStringLiteral("ab"), false, false);
    ConditieRegel b = a;
    b.waarde[5] = u'z'; // behind the zero
    EXPECT_TRUE(a == b);
    b.waarde[1] = u'c';
    EXPECT_FALSE(a == b);
}

} // namespace
