// The conversion of the member files of an older tree: the old record layouts
// field by field, the 8-bit text stores, the notes tree, the group lists and
// the bookmarks, each against files written from the byte tables alone
// (OudeBoomFixture), and a whole generated old tree read back after saving.

#include "OudeBoomFixture.h"

#include "dates/objTime.h"
#include "filemaint/OudeBoomConversie.h"
#include "filemaint/OudeLijsten.h"
#include "filemaint/OudeRecords.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/nsStamboomSettings.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace OudeBoom;
using namespace oude_fixture;

namespace {

// Reads a record straight from its byte image. The copy takes sizeof(T) bytes without looking at
// the length, so the fixture's image must be at least that long. The cast to void* tells the
// compiler that overwriting a class object byte by byte is intended.
template <class T> T Uit(const QByteArray& bytes)
{
    T record;
    std::memcpy(static_cast<void*>(&record), bytes.constData(), sizeof(T));
    return record;
}

// Compares whole records, unnamed fields and padding included, so a conversion that touches a
// field no test mentions still fails. This works because expected records start as a copy of a
// byte image from the fixture and have just the changed fields set.
template <class T> bool ZelfdeBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A time of day in milliseconds as its parts, through the dates library's own
// packing: the reference for PackTime.
std::uint32_t Verwacht(std::uint32_t ms)
{
    // A zero count stays the word 0, whatever the packing gives for midnight.
    if (ms == 0) return 0;
    // For 45296789 the divisions give 12 hours, 754 % 60 = 34 minutes, 45296 % 60 = 56 seconds and
    // 789 / 10 = 78 hundredths. Milliseconds below a hundredth are cut off, not rounded. The hours
    // are not reduced to five bits here, so this reference is meant for counts within one day.
    return objTime::Pack(ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000 / 10);
}

} // namespace

// ---- old record layouts

TEST(OudeRecords, PackTimeFollowsItsTable)
{
    // One row: the old millisecond count and the four parts expected from it. The parts go through
    // objTime::Pack before the comparison, so the table does not depend on how the word is laid
    // out.
    struct Geval
    {
        std::uint32_t ms;
        std::uint32_t uren, minuten, seconden, honderdsten;
    };
    // In the row of 33 hours, 33 & 31 leaves hour 1, and the remaining 61019 ms are 1 minute, 1
    // second and 19 ms, which is 1 hundredth. The largest count is 1193 hours, of which 1193 & 31
    // = 9 remains, with 167295 ms over: 2 minutes, 47 seconds and 29 hundredths.
    const Geval gevallen[] = {
        {0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0}, // a few milliseconds: no time at all
        {9, 0, 0, 0, 0},
        {10, 0, 0, 0, 1},
        {45296789, 12, 34, 56, 78},
        {86399999, 23, 59, 59, 99},
        {32u * 3600000, 0, 0, 0, 0}, // 32 hours: only the low five bits
        {33u * 3600000 + 61019, 1, 1, 1, 1},
        {4294967295u, 1193 & 31, 2, 47, 29}, // the largest count
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.ms);
        EXPECT_EQ(PackTime(g.ms), objTime::Pack(g.uren, g.minuten, g.seconden, g.honderdsten));
    }
    // Compared with the plain number 0 instead of a packed midnight: a count too small for one
    // hundredth has to give the same word as no time.
    for (std::uint32_t ms = 1; ms < 10; ++ms)
        EXPECT_EQ(PackTime(ms), 0u);
}

TEST(OudeRecords, PersonsBirthsAndDeathsRepackTheirTimesOnly)
{
    OudPersoon p;
    p.nummer = 7;
    p.aanmaakDatum = 20000101;
    p.aanmaakMs = 45296789;
    p.wijzigDatum = 20100101;
    // Less than a hundredth, so the time of change must come out as 0, while the time of creation
    // beside it keeps all four of its parts.
    p.wijzigMs = 5;
    p.achternaam = 12;
    const PERSOON oud = Uit<PERSOON>(PersoonRecord(p));
    // The expectation is the raw old record with two words replaced. Any other byte that
    // PersoonVanOud changes, the slot word included, makes the comparison fail; renewing the slot
    // is left to the step that appends the record.
    PERSOON verwacht = oud;
    verwacht.AanmaakTijd = objTime::Pack(12, 34, 56, 78);
    verwacht.WijzigTijd = 0;
    EXPECT_TRUE(ZelfdeBytes(PersoonVanOud(oud), verwacht));

    // The last millisecond of a day, 86399999, must stay 23:59:59.99 and not round up to the next
    // hour. The fields next to the time are checked as well, since a wrong offset would show there
    // first.
    const GEBOORTE geboorte = GeboorteVanOud(Uit<GEBOORTE>(GeboorteRecord({3, 18500101, 86399999, 4})));
    EXPECT_EQ(geboorte.GeboorteTijd, objTime::Pack(23, 59, 59, 99));
    EXPECT_EQ(geboorte.Persoon, 3);
    EXPECT_EQ(geboorte.AangifteDatum, 18500101u);
    EXPECT_EQ(geboorte.DoopPlaats, 4u);

    // 3723000 ms is 3600000 + 2 * 60000 + 3 * 1000, so 1:02:03 with no hundredths.
    const OVERLIJDEN overlijden =
        OverlijdenVanOud(Uit<OVERLIJDEN>(OverlijdenRecord({3, 3723000, 19000101, 2, 8})));
    EXPECT_EQ(overlijden.OverlijdensTijd, objTime::Pack(1, 2, 3, 0));
    EXPECT_EQ(overlijden.AangifteDatum, 19000101u);
    EXPECT_EQ(overlijden.Begraafwijze, 2);
    EXPECT_EQ(overlijden.Doodsoorzaak, 8u);
}

TEST(OudeRecords, FactsMoveTheOwnerOutAndKeepAPostalCodeWithinItsField)
{
    OudFeit f;
    f.eigenaar = 42;
    f.soort = 3;
    f.beginDatum = 19000101;
    f.postcode = QByteArray("ABCDEFGHIJKLMNOP"); // 16 bytes, no terminator
    // Nine different values, 100 to 108, so that a word read from a neighbouring place is noticed.
    // The first arrives in Slot and the last in Notitie, which pins both ends of the row.
    for (int i = 0; i < 9; ++i)
        f.woorden[i] = 100 + static_cast<std::uint32_t>(i);
    const FEIT oud = Uit<FEIT>(FeitRecord(f));
    // The owner has to be taken from the old record before the conversion, because FeitVanOud
    // gives a record with Nummer 0 that no longer holds it. The number and the link to the owner
    // are given later, when the facts file is converted.
    EXPECT_EQ(EigenaarVanOudFeit(oud), 42u);
    const FEIT nieuw = FeitVanOud(oud);
    EXPECT_EQ(nieuw.Nummer, 0);
    EXPECT_EQ(nieuw.Soort, 3);
    EXPECT_EQ(nieuw.BeginDatum, 19000101u);
    // The explicit length of 16 takes the last byte into the comparison. A postal code that fills
    // its field loses its sixteenth character to the terminator, so P goes and A to O stay.
    EXPECT_EQ(QByteArray(nieuw.Postcode, 16), QByteArray("ABCDEFGHIJKLMNO") + QByteArray(1, '\0'));
    EXPECT_EQ(nieuw.Slot, 100);
    EXPECT_EQ(nieuw.Notitie, 108u);
}

TEST(OudeRecords, ConditionsTable)
{
    struct Geval
    {
        const char* naam;
        OudeConditie oud;
        QString waarde;
    };
    // One character more than the new field takes: 65 go in and 64 must come out, without spilling
    // into the fields behind it.
    OudeConditie lang;
    lang.groep = 3;
    lang.soort = 1;
    lang.waarde = QByteArray(65, 'x');
    OudeConditie ansi;
    ansi.groep = 1;
    ansi.tweede = 9;
    ansi.derde = 77;
    ansi.soort = 1;
    ansi.rubriek = 2;
    ansi.veld = 5;
    // The old field is an unsigned 16-bit word, so -1989 is stored as 63547 and must be read back
    // with its sign.
    ansi.operator_ = static_cast<std::uint16_t>(-1989);
    // The hex escape ends at the k because that is no hex digit. With a letter from a to f behind
    // it, the escape would take that letter in too, so such a text must be split into two
    // literals.
    ansi.waarde = QByteArray("Ho\xEBk");
    ansi.getal = -4;
    // Every bit is set, so the check on opties shows that just the lowest two bits come across:
    // 0xFFFFFFFF & 3 is 3.
    ansi.vlaggen = 0xFFFFFFFF;
    const Geval gevallen[] = {
        {"65 characters arrive as 64", lang, QString(64, u'x')},
        {"byte 0xEB is e with diaeresis", ansi, QStringLiteral("Ho\u00EBk")},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        const Conditie<char16_t> c = ConditieVanOud(Uit<Conditie<char>>(ConditieRecord(g.oud)));
        EXPECT_EQ(c.GroepNummer(), g.oud.groep);
        EXPECT_EQ(c.Persoon(), g.oud.tweede);
        EXPECT_EQ(c.RecordNummer(), 0u); // the third word is not carried
        EXPECT_EQ(c.Soort(), g.oud.soort);
        EXPECT_EQ(c.GetRegel().Waarde(), g.waarde);
        EXPECT_EQ(c.GetRegel().Rubriek(), static_cast<std::int32_t>(g.oud.rubriek));
        EXPECT_EQ(c.GetRegel().Token(), static_cast<std::int32_t>(g.oud.veld));
        EXPECT_EQ(c.GetRegel().Operator(), static_cast<std::int16_t>(g.oud.operator_));
        EXPECT_EQ(c.GetRegel().Getal(), static_cast<std::int32_t>(g.oud.getal));
        EXPECT_EQ(c.GetRegel().opties, g.oud.vlaggen & 3u);
        // A condition of this kind must leave the choice of relatives at its default; the
        // condition of the other kind below has the reverse check on its rule.
        EXPECT_EQ(c.GetVerwantenKeuze(), VerwantenKeuze());
    }

    // The second kind of condition fills the choice of relatives. Its rubriek of 5 is set on
    // purpose: the kind decides which half is converted, so the rule has to equal a default
    // ConditieRegel.
    OudeConditie verwanten;
    verwanten.groep = 2;
    verwanten.tweede = 1;
    verwanten.soort = 2;
    verwanten.rubriek = 5; // a rule left behind: not carried
    verwanten.keuzes = 0x1A;
    verwanten.graad = 4;
    const Conditie<char16_t> c = ConditieVanOud(Uit<Conditie<char>>(ConditieRecord(verwanten)));
    EXPECT_EQ(c.Soort(), ConditieSoortVerwanten);
    EXPECT_EQ(c.GetVerwantenKeuze().keuzes, 0x1Au);
    EXPECT_EQ(c.GetVerwantenKeuze().graad, 4u);
    EXPECT_EQ(c.GetRegel(), ConditieRegel());
}

TEST(OudeRecords, ValueAddsSignExtendTheirBytes)
{
    const MyHeritageValueAdd fris = ValueAddVanOud(Uit<MyHeritageValueAddVersie6>(ValueAddRecord({})));
    MyHeritageValueAdd verwacht;
    EXPECT_EQ(fris, verwacht); // a fresh old record gives a fresh new one
    // The one-byte fields are signed: 0x81 is 129 and becomes 129 - 256 = -127, while 0x7F stays
    // 127. The four-byte word 0xFFFFFFF6 becomes -10 in the same way. The flags at the end stay
    // unsigned.
    const MyHeritageValueAdd v = ValueAddVanOud(
        Uit<MyHeritageValueAddVersie6>(ValueAddRecord({12, 0x81, 2, 0x7F, 1, 0xFFFFFFF6u, 7})));
    EXPECT_EQ(v.personNumber, 12);
    EXPECT_EQ(v.kind, -127);
    EXPECT_EQ(v.matchType, 2);
    EXPECT_EQ(v.category, 127);
    EXPECT_EQ(v.isAddition, 1);
    EXPECT_EQ(v.legacyValue, -10);
    EXPECT_EQ(v.legacyFlags, 7u);
}

// ---- list files

TEST(OudeLijsten, GroupListsTable)
{
    // The base for the cut and damaged rows. The count of a block stands at byte 8 and the persons
    // follow as four bytes each, so the first block takes 12 + 2 * 4 = 20 bytes and the second 12
    // + 4 = 16.
    const QByteArray heel = Groeplijst({{kMagicVolgende, 1, {5, 6}}, {kMagicVolgende, 2, {7}}});
    struct Geval
    {
        const char* naam;
        QByteArray bytes;
        bool ok;
        std::vector<GroepLid> leden;
    };
    // A list that merely ends too early is accepted with the persons read in full: left(24) keeps
    // four bytes of the second block, so the first block's two members remain. A count of
    // 0x7FFFFFFF likewise gives the one person present. A wrong magic is an error: the members
    // before it stay in the result, and the good blocks after it are not read.
    const Geval gevallen[] = {
        {"whole", heel, true, {{1, 5}, {1, 6}, {2, 7}}},
        {"empty", QByteArray(), true, {}},
        {"cut inside a block's persons", heel.left(heel.size() - 2), true, {{1, 5}, {1, 6}}},
        {"cut before a block's count", heel.left(24), true, {{1, 5}, {1, 6}}},
        {"count beyond the file",
         Groeplijst({{kMagicVolgende, 4, {8}}}).replace(8, 4, QByteArray("\xFF\xFF\xFF\x7F", 4)),
         true,
         {{4, 8}}},
        {"bad magic after a block",
         heel + Groeplijst({{0x12345678, 3, {9}}}) + heel,
         false,
         {{1, 5}, {1, 6}, {2, 7}}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        std::vector<GroepLid> leden;
        QString fout;
        EXPECT_EQ(LeesGroeplijsten(g.bytes, leden, fout), g.ok);
        EXPECT_EQ(leden, g.leden);
        // The message is filled on failure alone, so a list that was cut short leaves no trace in
        // it.
        EXPECT_EQ(fout, g.ok ? QString() : QStringLiteral("Groepbestand corrupt"));
    }
}

TEST(OudeLijsten, BookmarksTable)
{
    struct Geval
    {
        const char* naam;
        QByteArray bytes;
        bool ok;
        std::vector<std::uint32_t> personen;
    };
    // Stricter than the group lists: a count larger than the file is a failure here, although the
    // persons that are present are still handed over. A file of zero bytes is a valid empty list,
    // but three bytes are too few for the count word. Person 999 passes, because the reader does
    // not know the tree; ConverteerBladwijzers drops such persons.
    const Geval gevallen[] = {
        {"in order", Bladwijzers({5, 999, 7}), true, {5, 999, 7}},
        {"none", Bladwijzers({}), true, {}},
        {"empty file", QByteArray(), true, {}},
        {"count word cut", QByteArray(3, '\1'), false, {}},
        {"count beyond the file",
         Bladwijzers({5, 6}).replace(0, 4, QByteArray("\xFF\xFF\xFF\xFF", 4)),
         false,
         {5, 6}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        std::vector<std::uint32_t> personen;
        QString fout;
        EXPECT_EQ(LeesBladwijzers(g.bytes, personen, fout), g.ok);
        EXPECT_EQ(personen, g.personen);
    }
}

// ---- progress

namespace {

// Records what a conversion reports, so that a test can compare it afterwards. A file is kept as
// its label and maximum in one string, and a log line with a stamp gets "* " in front, so one list
// of strings shows both the text and the stamp.
struct Opname : ConversieVoortgang
{
    void Bestand(const QString& label, std::uint64_t maximum) override
    {
        bestanden << label + QLatin1Char(' ') + QString::number(maximum);
    }
    void Positie(std::uint64_t positie) override { posities.push_back(positie); }
    void Totaal() override { ++totaal; }
    void Log(const QString& tekst, bool stempel) override
    {
        log << (stempel ? QStringLiteral("* ") : QString()) + tekst;
    }

    QStringList bestanden;
    std::vector<std::uint64_t> posities;
    int totaal = 0;
    QStringList log;
};

} // namespace

TEST(ConversieMelder, PassesPositionsAtMostThirtyTimesASecond)
{
    Opname opname;
    std::int64_t nu = 0;
    // The clock is a function that reads nu by reference, so the test decides the time and never
    // has to wait. The loop raises nu after each call, which means that position i is reported at
    // time i - 1.
    ConversieMelder melder(&opname, [&] { return nu; });
    melder.Bestand(QStringLiteral("personen"), 1000);
    // A position every millisecond for a second.
    for (std::uint64_t i = 1; i <= 1000; ++i, ++nu)
        melder.Positie(i);
    // Position 35 is reported at time 34, the first one let through after the start at 0. With one
    // every 34 ms after that, the times up to 999 give 999 / 34 = 29 positions; the upper limit of
    // 30 is the promise in the test's name.
    EXPECT_LE(opname.posities.size(), 30u);
    EXPECT_GE(opname.posities.size(), 29u);
    // Passed ones lie at least the interval apart, the first after the file's start.
    EXPECT_EQ(opname.posities.front(), 35u);
    for (std::size_t i = 1; i < opname.posities.size(); ++i)
        EXPECT_GE(opname.posities[i] - opname.posities[i - 1], 34u);
    // Files, steps and log lines always pass.
    melder.Bestand(QStringLiteral("feiten"), 2);
    // The clock has not moved far enough to matter here: these calls are not held back by the
    // interval that thins out the positions.
    melder.Totaal();
    melder.Log(QStringLiteral("regel"), true);
    EXPECT_EQ(opname.bestanden, QStringList({"personen 1000", "feiten 2"}));
    EXPECT_EQ(opname.totaal, 1);
    EXPECT_EQ(opname.log, QStringList{"* regel"});
}

// ---- conversions into a new tree

class OudeBoomConversieTest : public ::testing::Test
{
protected:
    // Every test starts from an empty new tree that was created, closed and opened again, so the
    // conversion works on a tree opened from its container. The settings are shared by the whole
    // process and are therefore reset first. The old tree has a folder of its own, and its files
    // are written by each test.
    void SetUp() override
    {
        nsStamboomSettings::Reset();
        oudeBasis = oud.Path() + QStringLiteral("/Oud");
        const QString container = nieuw.Path() + QStringLiteral("/Nieuw.stwf");
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomNieuw(container, QString()));
        // The assignment destroys the Stamboom that made the container, so the opening below finds
        // no other object holding it.
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
        ASSERT_TRUE(boom->ZetStatus(false, false));
        conversie = std::make_unique<OudeBoomConversie>(oudeBasis, *boom, &opname);
    }
    void TearDown() override
    {
        // The conversion was built on *boom and goes first, so that it does not outlive the tree
        // it works on. The reset of the settings afterwards keeps bookmarks from reaching the next
        // test.
        conversie.reset();
        boom.reset();
        nsStamboomSettings::Reset();
    }
    // The path is asked of the conversion itself, so test and conversion agree on the name for a
    // code. A failed ASSERT in a helper like this returns from the helper alone: the test is
    // marked as failed but runs on.
    void Schrijf(const char* code, const QByteArray& bytes)
    {
        ASSERT_TRUE(SchrijfBestand(conversie->OudBestand(code), bytes));
    }
    // Persons 1 to n in an old persons file.
    void Personen(std::uint32_t n)
    {
        // The persons go through the real conversion, so the person list is filled too. Tests of
        // group lists and bookmarks need that, because those conversions drop persons the tree
        // does not hold. The false in each slot says that the slot is in use.
        std::vector<OudSlot> slots;
        for (std::uint32_t i = 1; i <= n; ++i) {
            OudPersoon p;
            p.nummer = i;
            slots.push_back({PersoonRecord(p), false});
        }
        Schrijf("sp", DataBestand(144, slots));
        ASSERT_TRUE(conversie->ConverteerPersonen());
    }
    TxtFile<char16_t>& Store(stwf sleutel) { return *boom->Tekstbestand(sleutel); }

    TempDir oud, nieuw;
    QString oudeBasis;
    std::unique_ptr<Stamboom> boom;
    Opname opname;
    std::unique_ptr<OudeBoomConversie> conversie;
};

TEST_F(OudeBoomConversieTest, TextStoreKeepsIdsAndAliasesAndReadsWindows1252)
{
    // Each record is an id, the id of its alias and the text. Id 0 marks a released record, and
    // the ids 3 and 4 are missing on purpose, to show that the conversion does not renumber.
    Schrijf("an",
            Tekstbestand(true, {{1, 0, "Jansen"}, {2, 1, "Janssen"}, {0, 0, "weg"}, {5, 0, "Ho\xEBk"}}));
    bool bestaat = false;
    ASSERT_TRUE(conversie->ConverteerTekstbestand({"an", "achternamen"}, &bestaat));
    EXPECT_TRUE(bestaat);
    TxtFile<char16_t>& an = Store(stwf::Achternaam);
    EXPECT_EQ(an.Count(), 3u); // the released record is dropped
    EXPECT_EQ(an.Tekst(1), "Jansen");
    EXPECT_EQ(an.Tekst(2), "Janssen");
    EXPECT_EQ(an.SorteerTekst(2), "Jansen"); // the alias still leads to the other text
    EXPECT_EQ(an.Tekst(5), QStringLiteral("Ho\u00EBk"));
    EXPECT_EQ(an.FindText(u"weg"), 0u);
    EXPECT_TRUE(an.IsCaseSensitive()); // the old store's rule
    // A new text gets the number after the highest id, 5 + 1 = 6. The gaps at 3 and 4 are not
    // filled, even though the store holds three texts.
    EXPECT_EQ(an.SetText(u"Nieuw", true), 6u);
    EXPECT_EQ(opname.totaal, 1);
    EXPECT_TRUE(opname.log.contains("* Converteer achternamen"));
}

TEST_F(OudeBoomConversieTest, MissingOrEmptyTextStores)
{
    // Starts as true, so the check below proves that the conversion itself sets it to false. A
    // missing store is a success, not an error.
    bool bestaat = true;
    ASSERT_TRUE(conversie->ConverteerTekstbestand({"pl", "plaatsen"}, &bestaat));
    EXPECT_FALSE(bestaat);
    EXPECT_EQ(opname.totaal, 0); // a missing store is not counted

    // A store without texts leaves the new store's rule as the tree made it.
    const bool regel = Store(stwf::Voornaam).IsCaseSensitive();
    // The old store gets the opposite rule and one released record. Had the conversion copied the
    // rule of a store without live texts, the comparison below would fail whichever rule the new
    // store started with.
    Schrijf("vn", Tekstbestand(!regel, {{0, 0, "alleen vrijgegeven"}}));
    ASSERT_TRUE(conversie->ConverteerTekstbestand({"vn", "voornamen"}));
    EXPECT_EQ(Store(stwf::Voornaam).IsCaseSensitive(), regel);
    EXPECT_EQ(Store(stwf::Voornaam).Count(), 0u);
    EXPECT_EQ(opname.totaal, 1);
}

TEST_F(OudeBoomConversieTest, DamagedTextStoreLoadsWhatItHolds)
{
    // A record whose length runs past the end, then garbage: the store's own
    // record test keeps the whole records and drops the rest.
    Schrijf("pl", Tekstbestand(false, {{3, 0, "Delft"}}) +
                      QByteArray("\x12\x7B\x4E\x0C\x09\0\0\0\0\0\0\0\xFF\xFF\0\0ab", 18));
    // A damaged tail does not make the conversion fail, unlike damage in the notes tree, which is
    // an error. The text before the damage keeps its id 3.
    ASSERT_TRUE(conversie->ConverteerTekstbestand({"pl", "plaatsen"}));
    EXPECT_EQ(Store(stwf::Plaats).Count(), 1u);
    EXPECT_EQ(Store(stwf::Plaats).Tekst(3), "Delft");
}

TEST_F(OudeBoomConversieTest, MaterialIsSharedByFileNameAndEachPersonsOrderRenumbered)
{
    Personen(3);
    Schrijf("op", Tekstbestand(
                      false, {{1, 0, "foto.jpg"}, {2, 0, "brief.txt"}, {3, 0, "film.mp4"}, {4, 0, "leeg"}}));
    ASSERT_TRUE(conversie->ConverteerTekstbestand({"op", "opmerkingen"}));
    std::vector<OudSlot> slots;
    // Adds one old material item. The record number is the size of the list before the push, so it
    // equals the slot the item gets. The word set to 4 comes back as the title, and bit 0 of the
    // flag as Publiceren.
    const auto item = [&](std::uint32_t persoon, std::uint32_t naam, std::uint32_t volgorde,
                          std::uint8_t vlag) {
        OudMateriaalRecord m;
        m.persoon = persoon;
        m.bestandsnaam = naam;
        m.woord8 = 4;
        m.vlaggen = vlag;
        m.soort = 0;
        m.volgorde = volgorde;
        m.record = static_cast<std::uint32_t>(slots.size());
        slots.push_back({MateriaalRecord(m), false});
    };
    // Five of the six items name a file the store holds, under three different names, so three
    // material records must result. The old orders of person 3, which are 3, 7 and 9, become 0, 1
    // and 2, and the single item of person 2 goes from 4 to 0.
    item(1, 1, 0, 1); // two persons, one file name
    item(2, 1, 4, 0);
    item(3, 3, 9, 0); // orders 3, 7, 9 given out of order
    item(3, 2, 3, 1);
    item(3, 1, 7, 0);
    item(3, 9, 1, 0); // a file name the store does not hold: passed over
    Schrijf("ma", DataBestand(28, slots));
    ASSERT_TRUE(conversie->ConverteerMateriaal());

    EXPECT_EQ(boom->MateriaalRecords.Count(), 3u);
    std::vector<ARCHIVE> lijst;
    boom->GetMateriaal(1, 1, lijst);
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_EQ(lijst[0].Nummer, 1);
    EXPECT_EQ(lijst[0].Volgorde, 0);
    EXPECT_TRUE(lijst[0].Publiceren());
    // The same vector is used again: each call replaces its contents, so the size of 1 counts
    // person 2 alone.
    boom->GetMateriaal(2, 1, lijst);
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_EQ(lijst[0].Nummer, 1); // the same material
    EXPECT_EQ(lijst[0].Volgorde, 0);
    boom->GetMateriaal(3, 1, lijst);
    ASSERT_EQ(lijst.size(), 3u);
    EXPECT_EQ((std::vector<std::int32_t>{lijst[0].Nummer, lijst[1].Nummer, lijst[2].Nummer}),
              (std::vector<std::int32_t>{2, 1, 3}));
    EXPECT_EQ((std::vector<std::int32_t>{lijst[0].Volgorde, lijst[1].Volgorde, lijst[2].Volgorde}),
              (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(lijst[0].Titel, 4u);
    EXPECT_TRUE(lijst[0].Publiceren());
    EXPECT_FALSE(lijst[1].Publiceren());
}

TEST_F(OudeBoomConversieTest, NotesTreeIsSkippedWithAnEmptyNotesStore)
{
    const QByteArray notities = Aantekeningen({{"Titel", 1, true, {}}});
    // Two ways to have no notes texts: a file of zero bytes and no file at all. The order matters,
    // since the second round removes the file that the first one wrote. The tree file holds a note
    // both times, so an empty result shows that it was skipped.
    for (bool leeg : {true, false}) {
        SCOPED_TRACE(leeg);
        Schrijf("at", notities);
        if (leeg)
            Schrijf("aa", QByteArray());
        else
            QFile::remove(conversie->OudBestand("aa"));
        ASSERT_TRUE(conversie->ConverteerAantekeningen());
        AantekeningBoom gelezen;
        QString fout;
        ASSERT_TRUE(boom->AantekeningBestand().LeesBoom(gelezen, fout)) << fout.toStdString();
        EXPECT_EQ(gelezen.Aantal(), 0);
    }
    EXPECT_EQ(opname.totaal, 2); // counted all the same
}

TEST_F(OudeBoomConversieTest, NotesTreeWithEightBitTitles)
{
    Schrijf("aa", Tekstbestand(false, {{1, 0, "tekst"}}));
    // A node is its title, text number, state and children. The nesting comes back as a flat list,
    // each parent directly before its children and with a level in place of the nesting: the
    // levels here are 0, 1, 1 and 0.
    OudeKnoop leeg{QByteArray(), 7, true, {{"Kind \xEB", 8, false, {}}, {"Tweede", 0, true, {}}}};
    Schrijf("at", Aantekeningen({leeg, {"Na", 9, false, {}}}));
    ASSERT_TRUE(conversie->ConverteerAantekeningen());
    AantekeningBoom gelezen;
    QString fout;
    ASSERT_TRUE(boom->AantekeningBestand().LeesBoom(gelezen, fout)) << fout.toStdString();
    ASSERT_EQ(gelezen.Aantal(), 4);
    // A 0-byte title arrives empty with its text number, children and state.
    EXPECT_EQ(gelezen[0], (AantekeningBoom::Knoop{QString(), 7, true, 0}));
    EXPECT_EQ(gelezen[1], (AantekeningBoom::Knoop{QStringLiteral("Kind \u00EB"), 8, false, 1}));
    EXPECT_EQ(gelezen[2], (AantekeningBoom::Knoop{QStringLiteral("Tweede"), 0, true, 1}));
    EXPECT_EQ(gelezen[3], (AantekeningBoom::Knoop{QStringLiteral("Na"), 9, false, 0}));
}

TEST_F(OudeBoomConversieTest, DamagedNotesTreeIsAnErrorNamingTheFile)
{
    Schrijf("aa", Tekstbestand(false, {{1, 0, "tekst"}}));
    QByteArray bytes = Aantekeningen({{"Titel", 1, true, {{"Kind", 2, false, {}}}}});
    // Three bytes short, so the last node cannot be read whole. The group lists accept such a cut,
    // but here the conversion must answer false and name the file.
    Schrijf("at", bytes.left(bytes.size() - 3));
    EXPECT_FALSE(conversie->ConverteerAantekeningen());
    EXPECT_TRUE(conversie->Fout().contains("Fout in aantekeningenbestand"));
    EXPECT_TRUE(conversie->Fout().contains(conversie->OudBestand("at")));

    // A child count far beyond the bytes left, and a title longer than the file.
    for (const int offset : {4 + 4 + 5 + 4, 4}) {
        // A fresh copy each turn, so the two kinds of damage do not add up. Offset 4 is the length
        // of the first title. Offset 17 is its child count: four bytes ahead, four for the length,
        // five for Titel and four more. The value written is 2147483647, which must be refused and
        // not used as a size.
        QByteArray wild = bytes;
        wild.replace(offset, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
        Schrijf("at", wild);
        EXPECT_FALSE(conversie->ConverteerAantekeningen());
    }
}

TEST_F(OudeBoomConversieTest, BookmarksOfMissingPersonsAreDropped)
{
    Personen(7);
    // Unlike the other member files, this one is looked for beside the new tree, under its base
    // name, so Schrijf cannot be used. The conversion removes it once the bookmarks have been
    // taken over, as the check on pad shows.
    const QString pad = boom->BasisNaam() + QStringLiteral("_tb.qdt");
    ASSERT_TRUE(SchrijfBestand(pad, Bladwijzers({5, 999, 7})));
    ASSERT_TRUE(conversie->ConverteerBladwijzers());
    // A reference into the shared settings, usable until the Reset further down. After that the
    // test asks for the settings again.
    const auto& lijst = nsStamboomSettings::Settings().Bladwijzers;
    ASSERT_EQ(lijst.size(), 2u);
    EXPECT_EQ(lijst[0].Id, 5);
    EXPECT_EQ(lijst[1].Id, 7);
    EXPECT_EQ(lijst[0].Color, 0);
    EXPECT_FALSE(lijst[0].Lock);
    EXPECT_TRUE(lijst[0].IsNaamregel);
    // The caption is not in the old file, which holds numbers alone; it is made from the person.
    // Find(5) may be dereferenced here because persons 1 to 7 were converted first.
    EXPECT_EQ(lijst[0].Caption, boom->PersoonLabel(*boom->Personenlijst().Find(5), false));
    EXPECT_FALSE(QFileInfo::exists(pad));
    // Saved with the tree's settings.
    nsStamboomSettings::Reset();
    // Reads the settings back from disk after memory was cleared, so the two bookmarks found can
    // come from nowhere but the saved file.
    nsStamboomSettings::Read(boom->BasisNaam() + QStringLiteral(".ini"));
    ASSERT_EQ(nsStamboomSettings::Settings().Bladwijzers.size(), 2u);
    EXPECT_EQ(nsStamboomSettings::Settings().Bladwijzers[1].Id, 7);
}

TEST_F(OudeBoomConversieTest, CutOffGroupListAddsTheMembersReadInFull)
{
    Personen(6);
    // Two groups, which get the numbers 1 and 2. Group 7 in the list below does not exist, so its
    // member has to be dropped.
    for (const char* naam : {"Een", "Twee"}) {
        GROEP g;
        g.SetNaam(Store(stwf::GroepTekst).SetText(QString::fromLatin1(naam), true));
        ASSERT_TRUE(boom->GroepToevoegen(g));
    }
    // The group index as the conversion finds it: copied in as a file.
    ASSERT_TRUE(boom->GroepIdx.Write(true));
    // Person 999 and group 7 are unknown to the tree. With the last six bytes gone, four for
    // person 6 and two of person 5, the memberships left are 1 and 2 in group 1 and 4 in group 2.
    const QByteArray heel = Groeplijst(
        {{kMagicVolgende, 1, {1, 999, 2}}, {kMagicVolgende, 7, {3}}, {kMagicVolgende, 2, {4, 5, 6}}});
    Schrijf("gl", heel.left(heel.size() - 6)); // person 6 cut, 5 half
    ASSERT_TRUE(conversie->ConverteerGroeplijst());
    EXPECT_TRUE(boom->IsGroepslid(1, 1));
    EXPECT_TRUE(boom->IsGroepslid(2, 1));
    EXPECT_FALSE(boom->IsGroepslid(3, 7));
    EXPECT_TRUE(boom->IsGroepslid(4, 2));
    EXPECT_FALSE(boom->IsGroepslid(5, 2));
    EXPECT_EQ(boom->GroepKoppelingen.Count(), 6u); // three memberships, each with its mirror
    // Neither the cut nor the dropped members count as an error in the log; a missing file, tried
    // below, does give one such line.
    EXPECT_FALSE(opname.log.filter("[FOUT]").size());

    // A missing file is logged and the run goes on.
    QFile::remove(conversie->OudBestand("gl"));
    ASSERT_TRUE(conversie->ConverteerGroeplijst());
    EXPECT_EQ(opname.log.filter("[FOUT]").size(), 1);
}

TEST_F(OudeBoomConversieTest, MissingValueAddFileGivesTwoLogLinesAndNoRecords)
{
    ASSERT_TRUE(conversie->ConverteerMyHeritageValueAdd());
    // The whole log is compared, including the empty line without a stamp at the start. A missing
    // value-add file is no failure: the step is closed in the log and counted like any other.
    EXPECT_EQ(opname.log, QStringList({"", "* MyHeritage Value Add: begin conversie",
                                       "* MyHeritage Value Add: deelbestand bestaat niet",
                                       "* MyHeritage Value Add: einde conversie"}));
    EXPECT_EQ(boom->ValueAdds.Count(), 0u);
    EXPECT_EQ(opname.totaal, 1);
}

TEST_F(OudeBoomConversieTest, MissingRecordFileIsAnErrorNamingIt)
{
    // Persons and facts cannot be done without: their missing file makes the conversion fail,
    // where a missing text store, group list or value-add file lets it go on. The message has to
    // hold the full path.
    EXPECT_FALSE(conversie->ConverteerPersonen());
    EXPECT_TRUE(conversie->Fout().contains(conversie->OudBestand("sp")));
    EXPECT_FALSE(conversie->ConverteerFeiten());
    EXPECT_TRUE(conversie->Fout().contains(conversie->OudBestand("sf")));
}

TEST_F(OudeBoomConversieTest, PersonsWithoutANumberOfTheirOwnAreLeftOut)
{
    std::vector<OudSlot> slots;
    for (std::uint32_t n : {4u, 0u, 2u, 4u}) {
        OudPersoon p;
        p.nummer = n;
        // Marks each record by number and position: the two records of person 4 get 40 and 43. The
        // 40 found below therefore proves that the first of them was kept.
        p.achternaam = n * 10 + static_cast<std::uint32_t>(slots.size());
        slots.push_back({PersoonRecord(p), false});
    }
    // A deleted slot right after the first record. The two persons that remain must still get the
    // slots 0 and 1, so neither deleted nor skipped records leave a gap.
    slots.insert(slots.begin() + 1, {PersoonRecord({}), true});
    Schrijf("sp", DataBestand(144, slots));
    ASSERT_TRUE(conversie->ConverteerPersonen());
    std::vector<PERSOON> gelezen;
    ASSERT_EQ(boom->Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) {
        if (inUse) gelezen.push_back(p);
    }),
              objDataFile::LeesOk);
    ASSERT_EQ(gelezen.size(), 2u);
    EXPECT_EQ(gelezen[0].Nummer, 4u);
    EXPECT_EQ(gelezen[0].Achternaam, 40); // the first record of the number
    EXPECT_EQ(gelezen[0].Slot, 0);
    EXPECT_EQ(gelezen[1].Nummer, 2u);
    EXPECT_EQ(gelezen[1].Slot, 1);
    EXPECT_EQ(boom->Personenlijst().Count(), 2u);
}

// Many persons (several blocks of the append), numbers falling, with records
// without a number, numbers met again (near and far apart) and deleted slots:
// the persons come over in the old file's order, each number once with its
// first record, in the slots 0, 1, 2... and the person list holds them all.
TEST_F(OudeBoomConversieTest, ManyPersonsComeOverInFileOrderEachNumberOnce)
{
    // Large enough for the append to work in several blocks, so that a number can return long
    // after the block that held it first.
    constexpr std::uint32_t kSlots = 30000;
    std::vector<OudSlot> slots;
    std::vector<std::pair<std::uint32_t, std::int32_t>> verwacht; // number, marker
    std::set<std::uint32_t> gezien;
    std::uint32_t overgeslagen = 0;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        OudPersoon p;
        // The numbers fall from 30000 to 1. The three rules below overwrite this, and where more
        // than one applies the last one wins.
        p.nummer = kSlots - i;
        if (i % 997 == 5) p.nummer = 0;
        // At i = 9001 the number becomes 30000 - 809 = 29191, which record 809 already has. The
        // test for i > 8192 keeps the subtraction from going below zero.
        if (i % 1499 == 7 && i > 8192) p.nummer = kSlots - (i - 8192); // met 8,192 records before
        if (i % 2011 == 3) p.nummer = kSlots - i + 1;                   // the record before's number
        // A marker that differs for every record, so the comparison at the end can tell which of
        // two records with the same number came through.
        p.achternaam = i + 1;
        const bool verwijderd = i % 5003 == 11;
        slots.push_back({PersoonRecord(p), verwijderd});
        // A deleted record leaves before the bookkeeping: its number does not count as seen, so a
        // later record may still use it, and it is not part of the number of skipped records in
        // the log.
        if (verwijderd) continue;
        // The zero is tested first, so it never enters the set. The insert answers false for a
        // number met before: record 3 gets 30000 - 3 + 1 = 29998, which is the number of record 2,
        // and is skipped.
        if (p.nummer == 0 || !gezien.insert(p.nummer).second) {
            ++overgeslagen;
            continue;
        }
        verwacht.emplace_back(p.nummer, static_cast<std::int32_t>(i + 1));
    }
    // Guards the test itself: without enough records to skip, the comparisons below would prove
    // little.
    ASSERT_GT(overgeslagen, 30u);
    Schrijf("sp", DataBestand(144, slots));
    ASSERT_TRUE(conversie->ConverteerPersonen()) << conversie->Fout().toStdString();

    std::vector<PERSOON> gelezen;
    ASSERT_EQ(boom->Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) {
        if (inUse) gelezen.push_back(p);
    }),
              objDataFile::LeesOk);
    // An ASSERT, because the loop indexes verwacht by the position in gelezen.
    ASSERT_EQ(gelezen.size(), verwacht.size());
    for (std::size_t k = 0; k < gelezen.size(); ++k) {
        EXPECT_EQ(gelezen[k].Nummer, verwacht[k].first) << k;
        EXPECT_EQ(gelezen[k].Achternaam, verwacht[k].second) << k;
        EXPECT_EQ(gelezen[k].Slot, static_cast<std::int32_t>(k)) << k;
    }
    EXPECT_EQ(boom->Personenlijst().Count(), verwacht.size());
    EXPECT_EQ(opname.log.filter(QStringLiteral("%1 record(s) zonder eigen nummer").arg(overgeslagen)).size(), 1);
    EXPECT_EQ(opname.totaal, 1);
}

// Births (as deaths and relation events) keep one record per key, as writing
// them one by one gives: the place of the key's first record, the values of its
// last; records without a key are left out. Keys rising, repeated, falling and
// far apart.
TEST(OudeBoomConversie, BirthsKeepOneRecordPerPersonAtItsFirstPlaceWithItsLastValues)
{
    // The position of a person in the list fixes both the old slot and the date, so a date in the
    // result tells which record supplied the values.
    struct Case
    {
        const char* name;
        std::vector<std::uint32_t> personen; // record i has the declaration date 100 + i
        std::vector<std::pair<std::uint32_t, std::uint32_t>> verwacht; // person, date, by slot
    };
    // In the row with repeats, person 3 comes first and takes slot 0, then gets the values of its
    // record 2, date 102. Person 1 takes slot 1 and ends with date 104, and person 2 follows with
    // 103. A record with person 0 takes no slot: in the first row person 5 has date 103 but slot
    // 2.
    const std::vector<Case> cases = {
        {"rising", {1, 2, 0, 5}, {{1, 100}, {2, 101}, {5, 103}}},
        {"rising, the last one repeated", {1, 3, 3}, {{1, 100}, {3, 102}}},
        {"repeated", {3, 1, 3, 2, 1}, {{3, 102}, {1, 104}, {2, 103}}},
        {"falling", {5, 4, 0, 3}, {{5, 100}, {4, 101}, {3, 103}}},
        {"far apart", {2000000000, 7, 2000000000, 0, 7}, {{2000000000, 102}, {7, 104}}},
        {"without keys", {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nsStamboomSettings::Reset();
        // New folders for each row, so no old file or container is carried over to the next one.
        TempDir oud, nieuw;
        const QString oudeBasis = oud.Path() + QStringLiteral("/Oud");
        const QString container = nieuw.Path() + QStringLiteral("/Nieuw.stwf");
        auto boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomNieuw(container, QString()));
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
        ASSERT_TRUE(boom->ZetStatus(false, false));
        // Runs without anyone listening: the progress pointer may be null.
        OudeBoomConversie conversie(oudeBasis, *boom, nullptr);
        std::vector<OudSlot> slots;
        for (std::size_t i = 0; i < c.personen.size(); ++i) {
            const OudeGeboorte g{c.personen[i], static_cast<std::uint32_t>(100 + i), 0, 0};
            slots.push_back({GeboorteRecord(g), false});
        }
        ASSERT_TRUE(SchrijfBestand(conversie.OudBestand("sr"), DataBestand(40, slots)));
        ASSERT_TRUE(conversie.ConverteerGeboorte()) << conversie.Fout().toStdString();

        std::vector<std::pair<std::uint32_t, std::uint32_t>> gelezen;
        ASSERT_EQ(boom->Geboortes.ReadAll([&](const GEBOORTE& r, std::uint32_t, bool inUse) {
            if (inUse) gelezen.emplace_back(static_cast<std::uint32_t>(r.Persoon), r.AangifteDatum);
        }),
                  objDataFile::LeesOk);
        EXPECT_EQ(gelezen, c.verwacht);
        // The index must have one entry per person as well; a repeated key that added a second
        // entry would be found here, even with the data file correct.
        ASSERT_EQ(boom->GeboorteIdx.Count(), c.verwacht.size());
        for (std::size_t slot = 0; slot < c.verwacht.size(); ++slot)
            EXPECT_EQ(boom->GeboorteIdx.Lookup(GEBOORTE_IDX{c.verwacht[slot].first, 0}).Record, slot);
        boom.reset();
    }
}

// A generated old tree, converted, saved and read back: every record as the
// byte tables give it.
TEST_F(OudeBoomConversieTest, GeneratedOldTreeReadsBackAsTheTablesGive)
{
    OudeBoomInhoud in;
    // Fills in with what was written to the old files. The expectations below are built from it
    // with the fixture's record functions, not from what the conversion reports.
    ASSERT_TRUE(MaakOudeBoom(oudeBasis, 240, 7, &in));
    // The groups of the old tree come over as files; here they are made anew.
    for (int g = 0; g < 3; ++g) {
        // Three empty groups, numbered 1 to 3. The memberships checked at the end are limited to
        // these numbers.
        GROEP groep;
        ASSERT_TRUE(boom->GroepToevoegen(groep));
    }
    ASSERT_TRUE(boom->GroepIdx.Write(true));

    // The order matters: material looks up its file names in the converted text stores, and group
    // lists and bookmarks drop any person that is not in the tree yet. Texts and persons therefore
    // come before them.
    ASSERT_TRUE(conversie->ConverteerTekstbestanden()) << conversie->Fout().toStdString();
    ASSERT_TRUE(conversie->ConverteerPersonen());
    ASSERT_TRUE(conversie->ConverteerCondities());
    ASSERT_TRUE(conversie->ConverteerMateriaal());
    ASSERT_TRUE(conversie->ConverteerFeiten());
    ASSERT_TRUE(conversie->ConverteerAantekeningen());
    ASSERT_TRUE(conversie->ConverteerGeboorte());
    ASSERT_TRUE(conversie->ConverteerRelaties());
    ASSERT_TRUE(conversie->ConverteerOverlijden());
    ASSERT_TRUE(conversie->ConverteerMyHeritageValueAdd());
    ASSERT_TRUE(conversie->ConverteerGroeplijst());
    ASSERT_TRUE(SchrijfBestand(boom->BasisNaam() + QStringLiteral("_tb.qdt"), Bladwijzers(in.bladwijzers)));
    ASSERT_TRUE(conversie->ConverteerBladwijzers());
    EXPECT_EQ(opname.totaal, 26 + 10);
    EXPECT_TRUE(opname.log.filter("FOUT").isEmpty()) << opname.log.join('\n').toStdString();
    ASSERT_TRUE(boom->ZetStatus(true, true));

    // Texts: every live text under its id with its alias, 8-bit read as Windows-1252.
    for (const auto& [code, teksten] : in.teksten) {
        TxtFile<char16_t>* store = nullptr;
        for (const StamboomTekstbestand& t : kStamboomTekstbestanden)
            if (QByteArray(t.suffix) == "_" + code) store = boom->Tekstbestand(t.sleutel);
        // Each code of the old tree must match a suffix in the table of text stores, the code with
        // an underscore in front. Without a match the pointer stays null and the test stops here.
        ASSERT_NE(store, nullptr);
        std::uint32_t levend = 0;
        for (const OudeTekst& t : teksten) {
            if (t.id == 0) continue;
            ++levend;
            // The generator's 8-bit texts hold 0xEB alone beyond ASCII: the same
            // letter in Latin-1 and Windows-1252.
            EXPECT_EQ(store->Tekst(t.id), QString::fromLatin1(t.tekst));
            // Tests for a null string, not an empty one: a text without an alias has to give no
            // text at all.
            EXPECT_EQ(store->AliasTekst(t.id).isNull(), t.alias == 0);
        }
        EXPECT_EQ(store->Count(), levend) << code.constData();
    }

    // Persons: the slots in use in their order, times packed, slot word renewed.
    std::vector<PERSOON> personen;
    ASSERT_EQ(boom->Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) {
        if (inUse) personen.push_back(p);
    }),
              objDataFile::LeesOk);
    ASSERT_EQ(personen.size(), in.personen.size());
    for (std::size_t i = 0; i < personen.size(); ++i) {
        PERSOON verwacht = Uit<PERSOON>(PersoonRecord(in.personen[i]));
        verwacht.AanmaakTijd = Verwacht(in.personen[i].aanmaakMs);
        verwacht.WijzigTijd = Verwacht(in.personen[i].wijzigMs);
        // The slot is the place in the new file, so it is counted afresh and not taken from the
        // old record.
        verwacht.Slot = static_cast<std::int32_t>(i);
        EXPECT_TRUE(ZelfdeBytes(personen[i], verwacht)) << i;
    }

    std::vector<GEBOORTE> geboortes;
    // The in-use flag is ignored on purpose here: every slot is collected, so a deleted slot in
    // the new file would make the sizes differ.
    ASSERT_EQ(
        boom->Geboortes.ReadAll([&](const GEBOORTE& r, std::uint32_t, bool) { geboortes.push_back(r); }),
        objDataFile::LeesOk);
    ASSERT_EQ(geboortes.size(), in.geboortes.size());
    for (std::size_t i = 0; i < geboortes.size(); ++i) {
        GEBOORTE verwacht = Uit<GEBOORTE>(GeboorteRecord(in.geboortes[i]));
        verwacht.GeboorteTijd = Verwacht(in.geboortes[i].tijdMs);
        EXPECT_TRUE(ZelfdeBytes(geboortes[i], verwacht)) << i;
        EXPECT_EQ(boom->GeboorteIdx.Lookup(GEBOORTE_IDX{in.geboortes[i].persoon, 0}).Record, i);
    }
    std::vector<OVERLIJDEN> overlijdens;
    ASSERT_EQ(boom->Overlijdens.ReadAll(
                  [&](const OVERLIJDEN& r, std::uint32_t, bool) { overlijdens.push_back(r); }),
              objDataFile::LeesOk);
    ASSERT_EQ(overlijdens.size(), in.overlijdens.size()); // the deleted slot left out
    for (std::size_t i = 0; i < overlijdens.size(); ++i) {
        OVERLIJDEN verwacht = Uit<OVERLIJDEN>(OverlijdenRecord(in.overlijdens[i]));
        verwacht.OverlijdensTijd = Verwacht(in.overlijdens[i].tijdMs);
        EXPECT_TRUE(ZelfdeBytes(overlijdens[i], verwacht)) << i;
    }
    std::vector<HUWELIJK> huwelijken;
    ASSERT_EQ(
        boom->Huwelijken.ReadAll([&](const HUWELIJK& r, std::uint32_t, bool) { huwelijken.push_back(r); }),
        objDataFile::LeesOk);
    ASSERT_EQ(huwelijken.size(), in.huwelijken.size());
    for (std::size_t i = 0; i < huwelijken.size(); ++i) {
        // Compared without any adjustment: relation events hold no time to repack and must come
        // over byte for byte.
        EXPECT_TRUE(ZelfdeBytes(huwelijken[i], Uit<HUWELIJK>(HuwelijkRecord(in.huwelijken[i])))) << i;
        EXPECT_EQ(boom->HuwelijkIdx.Lookup(HUWELIJK_IDX(in.huwelijken[i].code)).Record, i);
    }

    // Facts: numbered 1, 2, ... in file order, each linked to its owner.
    std::vector<FEIT> feiten;
    ASSERT_EQ(boom->Feiten.ReadAll([&](const FEIT& r, std::uint32_t, bool) { feiten.push_back(r); }),
              objDataFile::LeesOk);
    ASSERT_EQ(feiten.size(), in.feiten.size());
    for (std::size_t i = 0; i < feiten.size(); ++i) {
        // Builds the expected new record in the old byte image. The number i + 1 replaces the
        // owner at byte 0 and the slot goes in at byte 28, directly behind the postal code, which
        // takes bytes 12 to 27. A code that fills its field gets a zero in its last byte.
        QByteArray bytes = FeitRecord(in.feiten[i]);
        Zet32(bytes, 0, static_cast<std::uint32_t>(i + 1));
        Zet32(bytes, 28, static_cast<std::uint32_t>(i));
        if (in.feiten[i].postcode.size() >= 16) bytes[12 + 15] = '\0';
        EXPECT_TRUE(ZelfdeBytes(feiten[i], Uit<FEIT>(bytes))) << i;
        // The owner has left the record itself, so the link file is the one place where it can
        // still be checked.
        EXPECT_TRUE(
            boom->FeitKoppelingen.Bestaat(in.feiten[i].eigenaar, 1, static_cast<std::uint32_t>(i + 1), 4));
    }

    // Material: one record per file name, every person's items numbered 0, 1, 2...
    std::set<QByteArray> namen;
    // The pointers lead into in.materiaal, which must not change while this map is in use. Each
    // person's items stay in file order.
    std::map<std::uint32_t, std::vector<const OudMateriaalRecord*>> perPersoon;
    const auto& op = std::find_if(in.teksten.begin(), in.teksten.end(), [](const auto& s) {
                         return s.first == "op";
                     })->second;
    for (const OudMateriaalRecord& m : in.materiaal) {
        // Collects the text and not the id, so two ids with the same file name count as one
        // material record.
        for (const OudeTekst& t : op)
            if (t.id == m.bestandsnaam) namen.insert(t.tekst);
        perPersoon[m.persoon].push_back(&m);
    }
    EXPECT_EQ(boom->MateriaalRecords.Count(), namen.size());
    for (const auto& [persoon, items] : perPersoon) {
        std::vector<ARCHIVE> lijst;
        boom->GetMateriaal(persoon, 1, lijst);
        ASSERT_EQ(lijst.size(), items.size());
        // Old order numbers 9, 6, 3 for items 0, 1, 2: listed last item first.
        for (std::size_t k = 0; k < lijst.size(); ++k) {
            EXPECT_EQ(lijst[k].Volgorde, static_cast<std::int32_t>(k));
            // With three items, place 0 in the list must be item 2, place 1 item 1 and place 2
            // item 0. The file name and the flag are both compared, because either could stay
            // behind when the items are sorted.
            EXPECT_EQ(lijst[k].Pad, items[items.size() - 1 - k]->bestandsnaam);
            EXPECT_EQ(lijst[k].Publiceren(), (items[items.size() - 1 - k]->vlaggen & 1) != 0);
        }
    }

    // Conditions, value-adds, memberships, bookmarks and the notes tree.
    std::vector<Conditie<char16_t>> condities;
    boom->GetCondities(0, condities);
    ASSERT_EQ(condities.size(), 3u);
    // The three conditions cover an 8-bit letter, a choice of relatives and a value cut to 64
    // characters.
    EXPECT_EQ(condities[0].GetRegel().Waarde(), QStringLiteral("Ho\u00EBk"));
    EXPECT_EQ(condities[1].GetVerwantenKeuze().keuzes, 0x1Au);
    EXPECT_EQ(condities[2].GetRegel().Waarde(), QString(64, u'x'));
    EXPECT_EQ(boom->ValueAdds.Count(), in.valueAdds.size());
    // Counts the memberships that should survive: those in an existing group and of an existing
    // person, taking the persons to be numbered from 1 without gaps.
    std::size_t leden = 0;
    for (const OudGroepBlok& b : in.groeplijsten)
        for (const std::uint32_t p : b.personen)
            if (b.groep <= 3 && p <= in.personen.size()) {
                EXPECT_TRUE(boom->IsGroepslid(p, b.groep)) << p << " " << b.groep;
                ++leden;
            }
    // Each membership is stored in both directions, hence the doubling. An entry too many, such as
    // one for a person who is not there, would be found here and not by the checks above.
    EXPECT_EQ(boom->GroepKoppelingen.Count(), 2 * leden);
    const auto& lijst = nsStamboomSettings::Settings().Bladwijzers;
    ASSERT_EQ(lijst.size(), 2u);
    EXPECT_EQ(lijst[0].Id, 1);
    EXPECT_EQ(lijst[1].Id, 120);
    AantekeningBoom notities;
    QString fout;
    ASSERT_TRUE(boom->AantekeningBestand().LeesBoom(notities, fout));
    // The nodes are listed with children directly after their parent, so the checks by position
    // also cover the order. Node 2 has an empty title and must still keep its place.
    ASSERT_EQ(notities.Aantal(), 5);
    EXPECT_EQ(notities[0].Titel, QStringLiteral("Categorie \u00EB"));
    EXPECT_EQ(notities[2].Titel, QString());
    EXPECT_EQ(notities[3].Niveau, 2);
}
