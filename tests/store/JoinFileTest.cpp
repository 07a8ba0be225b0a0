// Link files: every link held with its mirror, found from either side, the key
// rules, the abort of ZoekAlle, deleting and changing both sides, and the failure
// reports.

#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "store/JoinFile.h"
#include "store/StoreGuard.h"

#include <QFileInfo>

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using Key4 = std::tuple<std::uint32_t, std::int32_t, std::uint32_t, std::int32_t>;

template <class T> T Link(std::uint32_t n1, std::int32_t k1, std::uint32_t n2, std::int32_t k2)
{
    T link;
    link.Nummer1 = n1;
    link.Soort1 = k1;
    link.Nummer2 = n2;
    link.Soort2 = k2;
    return link;
}

template <class T> Key4 KeyOf(const T& link)
{
    return {link.Nummer1, link.Soort1, link.Nummer2, link.Soort2};
}

template <class T> std::vector<Key4> Keys(JoinFile<T>& file)
{
    std::vector<Key4> keys;
    for (std::uint32_t i = 0; i < file.Count(); ++i)
        keys.push_back(KeyOf(file[i]));
    return keys;
}

template <class T> std::vector<Key4> Keys(const std::vector<T>& links)
{
    std::vector<Key4> keys;
    for (const T& link : links)
        keys.push_back(KeyOf(link));
    return keys;
}

QByteArray Key16(std::uint32_t n1, std::int32_t k1, std::uint32_t n2, std::int32_t k2)
{
    return Le32(n1) + Le32(static_cast<std::uint32_t>(k1)) + Le32(n2) + Le32(static_cast<std::uint32_t>(k2));
}

class JoinFileTest : public StoreFixture
{
protected:
    template <class T> void Open(JoinFile<T>& file, const char* name, const char* alias)
    {
        dir.MakeDir("bomen/werk");
        file.ZetRepairsCompanions(true); // the tree's writer
        ASSERT_TRUE(file.Init(WorkPath(name), alias));
    }
    QString Path(const char* name) const { return WorkPath(name); }
};

// ---- record layouts

TEST_F(JoinFileTest, LinkTypesStoreTheirFieldsLittleEndian)
{
    ARCHIVE_KOPPELING material = Link<ARCHIVE_KOPPELING>(7, 1, 0x01020304, 5);
    material.Volgorde = -2;
    material.Omschrijving = 0x0A0B0C0D;
    material.Vlaggen = 1;
    EXPECT_EQ(BytesOf(material),
              Key16(7, 1, 0x01020304, 5) + HexBytes("FE FF FF FF 0D 0C 0B 0A 01 00 00 00"));
    EXPECT_EQ(BytesOf(BRON_KOPPELING()), QByteArray(16, '\0') + HexBytes("FF FF FF FF"));
    EXPECT_EQ(BytesOf(FEIT_KOPPELING()), QByteArray(16, '\0'));
    EXPECT_EQ(BytesOf(GROEP_KOPPELING()), QByteArray(16, '\0'));
    EXPECT_EQ(BytesOf(ARCHIVE_KOPPELING()), QByteArray(28, '\0'));
}

TEST_F(JoinFileTest, MaterialAssignmentCopiesOnlyThePrivacyBitOfTheFlags)
{
    ARCHIVE_KOPPELING target;
    target.Vlaggen = 0xF0;
    ARCHIVE_KOPPELING source = Link<ARCHIVE_KOPPELING>(1, 1, 2, 5);
    source.Volgorde = 3;
    source.Omschrijving = 4;
    source.Vlaggen = 0x0F;
    target = source;
    EXPECT_EQ(KeyOf(target), KeyOf(source));
    EXPECT_EQ(target.Volgorde, 3);
    EXPECT_EQ(target.Omschrijving, 4u);
    EXPECT_EQ(target.Vlaggen, 0xF1);
}

// ---- the order

TEST_F(JoinFileTest, NumbersCompareUnsignedAndKindsSigned)
{
    JoinFile<FEIT_KOPPELING> file(true);
    Open(file, "t_sfkp.qdt", "Feitenkoppelingen");
    ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(2147483648u, 1, 9, 4)));
    ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(1, 1, 9, -1)));
    ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(1, 1, 9, 1)));
    EXPECT_EQ(Keys(file), (std::vector<Key4>{{1, 1, 9, -1},
                                             {1, 1, 9, 1},
                                             {9, -1, 1, 1},
                                             {9, 1, 1, 1},
                                             {9, 4, 2147483648u, 1},
                                             {2147483648u, 1, 9, 4}}));
}

TEST_F(JoinFileTest, AddStoresTheLinkAndItsMirrorOnDisk)
{
    JoinFile<FEIT_KOPPELING> file(true);
    Open(file, "t_sfkp.qdt", "Feitenkoppelingen");
    ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(7, 1, 3, 4)));
    EXPECT_EQ(Keys(file), (std::vector<Key4>{{3, 4, 7, 1}, {7, 1, 3, 4}}));
    EXPECT_EQ(ReadFileBytes(Path("t_sfkp.qdt")),
              QByteArray(20, '\0') + Key16(3, 4, 7, 1) + Key16(7, 1, 3, 4));
    EXPECT_TRUE(file.IsDirty());
    EXPECT_TRUE(file.IsDirtyFlag());
}

TEST_F(JoinFileTest, AddRefusesAnEmptyKeyField)
{
    JoinFile<GROEP_KOPPELING> file(true);
    Open(file, "t_grkp.qdt", "Groepkoppelingen");
    for (const Key4& key : {Key4{0, 1, 2, 6}, Key4{1, 0, 2, 6}, Key4{1, 1, 0, 6}, Key4{1, 1, 2, 0}}) {
        auto [a, b, c, d] = key;
        EXPECT_FALSE(file.Add(Link<GROEP_KOPPELING>(a, b, c, d)));
    }
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_EQ(ReadFileBytes(Path("t_grkp.qdt")), QByteArray());
    EXPECT_FALSE(file.IsDirty());
}

// Adding a link writes once instead of once per side; memory and file must end
// as inserting the link and then its mirror, each with the own comparison.
TEST_F(JoinFileTest, AddMatchesTwoSeparateInserts)
{
    JoinFile<ARCHIVE_KOPPELING> file(true);
    Open(file, "t_makp.qdt", "Materiaalkoppelingen");
    dir.Write("bomen/werk/ref.qdt", QByteArray());
    IndexFile<ARCHIVE_KOPPELING> reference(JoinFile<ARCHIVE_KOPPELING>::CompareLinkKey(),
                                           JoinFile<ARCHIVE_KOPPELING>::CompareLinks(),
                                           JoinFile<ARCHIVE_KOPPELING>::SwapLinks(), false);
    ASSERT_TRUE(reference.Init(WorkPath("ref.qdt"), "ref"));
    std::mt19937 random(11);
    std::uniform_int_distribution<std::uint32_t> number(1, 6);
    for (int i = 0; i < 200; ++i) {
        ARCHIVE_KOPPELING link = Link<ARCHIVE_KOPPELING>(number(random), 1, number(random), 5);
        link.Volgorde = i; // duplicates of one key stay apart
        ASSERT_TRUE(file.Add(link));
        reference.AddOwn(link);
        JoinFile<ARCHIVE_KOPPELING>::KeerSleutelOm(link);
        reference.AddOwn(link);
    }
    ASSERT_EQ(file.Count(), reference.Count());
    for (std::uint32_t i = 0; i < file.Count(); ++i) {
        EXPECT_EQ(KeyOf(file[i]), KeyOf(reference[i])) << i;
        EXPECT_EQ(file[i].Volgorde, reference[i].Volgorde) << i;
    }
    reference.Write(true);
    ASSERT_TRUE(file.FoldJournal());
    EXPECT_EQ(ReadFileBytes(Path("t_makp.qdt")), ReadFileBytes(WorkPath("ref.qdt")));
}

TEST_F(JoinFileTest, AddAndDelAreEachOneJournalChangeThatAReaderReplays)
{
    JoinFile<FEIT_KOPPELING> file(true);
    Open(file, "t_sfkp.qdt", "Feitenkoppelingen");
    ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(7, 1, 3, 4)));
    ASSERT_TRUE(file.FoldJournal());
    const QByteArray folded = ReadFileBytes(Path("t_sfkp.qdt"));
    ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(8, 1, 3, 4)));
    ASSERT_TRUE(file.Del(Link<FEIT_KOPPELING>(7, 1, 3, 4), true));
    // The index file itself is not rewritten: both changes went to its journal.
    EXPECT_EQ(ReadFileBytes(Path("t_sfkp.qdt")), folded);
    EXPECT_TRUE(QFileInfo::exists(objIndexFile::JournalPath(Path("t_sfkp.qdt"))));

    JoinFile<FEIT_KOPPELING> reader(true);
    ASSERT_TRUE(reader.Init(Path("t_sfkp.qdt"), "Feitenkoppelingen"));
    EXPECT_EQ(Keys(reader), (std::vector<Key4>{{3, 4, 8, 1}, {8, 1, 3, 4}}));
}

// Changing a link's fields, deleting every link of a record and setting the
// fields of many go to the journal as one change each, as adding does: the
// index file is not rewritten, and a reader replays them.
TEST_F(JoinFileTest, ChangeAndDelKeyAreEachOneJournalChangeThatAReaderReplays)
{
    JoinFile<ARCHIVE_KOPPELING> file(true);
    Open(file, "t_makp.qdt", "Materiaalkoppelingen");
    ARCHIVE_KOPPELING a = Link<ARCHIVE_KOPPELING>(7, 1, 30, 5), b = Link<ARCHIVE_KOPPELING>(8, 1, 30, 5),
                      c = Link<ARCHIVE_KOPPELING>(8, 1, 31, 5);
    ASSERT_TRUE(file.AddAll({a, b, c}));
    ASSERT_TRUE(file.FoldJournal());
    const QByteArray folded = ReadFileBytes(Path("t_makp.qdt"));
    a.Volgorde = 6;
    ASSERT_TRUE(file.Change(a));
    c.Omschrijving = 3;
    ASSERT_TRUE(file.WijzigVelden({c}));
    ASSERT_TRUE(file.DelKey(30, 5)); // a and b with their mirrors
    EXPECT_TRUE(file.DelKey(99, 1)) << "nothing to delete";
    EXPECT_EQ(ReadFileBytes(Path("t_makp.qdt")), folded);
    EXPECT_TRUE(QFileInfo::exists(objIndexFile::JournalPath(Path("t_makp.qdt"))));

    JoinFile<ARCHIVE_KOPPELING> reader(true);
    ASSERT_TRUE(reader.Init(Path("t_makp.qdt"), "Materiaalkoppelingen"));
    EXPECT_EQ(Keys(reader), (std::vector<Key4>{{8, 1, 31, 5}, {31, 5, 8, 1}}));
    EXPECT_EQ(reader[0].Omschrijving, 3u);
    EXPECT_EQ(reader[1].Omschrijving, 3u);

    // Folded, the file holds what a whole rewrite writes.
    ASSERT_TRUE(file.FoldJournal());
    const QByteArray tail = HexBytes("00 00 00 00 03 00 00 00 00 00 00 00");
    EXPECT_EQ(ReadFileBytes(Path("t_makp.qdt")),
              QByteArray(20, '\0') + Key16(8, 1, 31, 5) + tail + Key16(31, 5, 8, 1) + tail);
}

// ---- finding

TEST_F(JoinFileTest, ZoekAlleCollectsOneRecordsRunFromEitherSide)
{
    JoinFile<FEIT_KOPPELING> file(true);
    Open(file, "t_sfkp.qdt", "Feitenkoppelingen");
    file.Add(Link<FEIT_KOPPELING>(7, 1, 3, 4));
    file.Add(Link<FEIT_KOPPELING>(7, 1, 2, 4));
    file.Add(Link<FEIT_KOPPELING>(8, 1, 3, 4));

    std::vector<FEIT_KOPPELING> links{Link<FEIT_KOPPELING>(1, 1, 1, 1)};
    EXPECT_TRUE(file.ZoekAlle(7, 1, links));
    EXPECT_EQ(Keys(links), (std::vector<Key4>{{7, 1, 2, 4}, {7, 1, 3, 4}}));
    EXPECT_TRUE(file.ZoekAlle(3, 4, links));
    EXPECT_EQ(Keys(links), (std::vector<Key4>{{3, 4, 7, 1}, {3, 4, 8, 1}}));
    EXPECT_FALSE(file.ZoekAlle(7, 4, links));
    EXPECT_TRUE(links.empty());

    EXPECT_EQ(file.AantalMetSleutel(3, 4), 2u);
    EXPECT_EQ(file.AantalMetSleutel(2, 4), 1u);
    EXPECT_EQ(file.AantalMetSleutel(5, 1), 0u);

    std::vector<std::uint32_t> numbers{99};
    EXPECT_TRUE(file.GetLinked(3, 4, numbers));
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{7, 8}));
    EXPECT_FALSE(file.GetLinked(5, 1, numbers));
    EXPECT_TRUE(numbers.empty());
}

// A run in link order: from any place (fitting, left by another record, past
// the end, left before the file changed) the links are those ZoekAlle gives,
// and the place moves behind them.
TEST_F(JoinFileTest, ZoekAlleVanafGivesWhatZoekAlleGivesFromAnyPlace)
{
    JoinFile<FEIT_KOPPELING> file(true);
    Open(file, "t_sfkp.qdt", "Feitenkoppelingen");
    // Person 2 has no facts; person 3 shares fact 12 with person 1.
    for (const auto& [person, fact] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {1, 10}, {1, 11}, {1, 12}, {3, 12}, {3, 13}, {4, 14}, {0xFFFFFFF0u, 15}})
        ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(person, 1, fact, 4)));
    const auto vergelijk = [&](std::uint32_t nummer, std::int32_t soort, std::uint32_t plek) -> std::uint32_t {
        std::vector<FEIT_KOPPELING> verwacht, links{Link<FEIT_KOPPELING>(9, 9, 9, 9)};
        const bool gevonden = file.ZoekAlle(nummer, soort, verwacht);
        const std::uint32_t van = plek;
        EXPECT_EQ(file.ZoekAlleVanaf(nummer, soort, links, plek), gevonden) << nummer << " " << soort << " " << van;
        EXPECT_EQ(Keys(links), Keys(verwacht)) << nummer << " " << soort << " " << van;
        // The place is the first entry after the record's links.
        EXPECT_LE(plek, file.Count()) << nummer << " " << soort << " " << van;
        if (plek > file.Count()) return 0;
        if (plek > 0)
            EXPECT_TRUE(std::make_pair(file[plek - 1].Nummer1, file[plek - 1].Soort1) <=
                        std::make_pair(nummer, soort))
                << nummer << " " << soort << " " << van;
        if (plek < file.Count())
            EXPECT_TRUE(std::make_pair(file[plek].Nummer1, file[plek].Soort1) > std::make_pair(nummer, soort))
                << nummer << " " << soort << " " << van;
        return plek;
    };
    const std::vector<std::pair<std::uint32_t, std::int32_t>> records{
        {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {12, 4}, {12, 1}, {14, 4}, {0xFFFFFFF0u, 1}, {0xFFFFFFFFu, 9}};
    for (const auto& [nummer, soort] : records)
        for (std::uint32_t plek = 0; plek <= file.Count() + 2; ++plek)
            vergelijk(nummer, soort, plek);
    for (const std::uint32_t plek : {0xFFFFFFFFu, 0x80000000u})
        vergelijk(3, 1, plek);

    // A walk over the persons in order while links come and go behind and
    // ahead of it.
    std::uint32_t plek = 0;
    for (std::uint32_t person = 1; person <= 5; ++person) {
        if (person == 3) {
            ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(1, 1, 16, 4)));
            ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(3, 1, 17, 4)));
            ASSERT_TRUE(file.Del(Link<FEIT_KOPPELING>(4, 1, 14, 4), true));
            ASSERT_TRUE(file.Add(Link<FEIT_KOPPELING>(5, 1, 18, 4)));
        }
        plek = vergelijk(person, 1, plek);
    }
}

TEST_F(JoinFileTest, ZoekAlleStopsWhenAsked)
{
    JoinFile<GROEP_KOPPELING> file(true);
    Open(file, "t_grkp.qdt", "Groepkoppelingen");
    for (std::uint32_t person = 1; person <= 5; ++person)
        file.Add(Link<GROEP_KOPPELING>(person, 1, 40, 6));

    struct Case
    {
        int stopAfter; // the call that first answers true; 0 never
        bool result;
        std::size_t collected;
    };
    for (const Case& c : {Case{1, false, 1}, Case{3, false, 3}, Case{5, false, 5}, Case{0, true, 5}}) {
        struct Poll
        {
            int calls = 0;
            int stopAfter = 0;
        } poll{0, c.stopAfter};
        std::vector<GROEP_KOPPELING> links;
        const bool result = file.ZoekAlle(
            40, 6, links,
            [](void* argument) {
                auto* p = static_cast<Poll*>(argument);
                return ++p->calls == p->stopAfter;
            },
            &poll);
        EXPECT_EQ(result, c.result) << c.stopAfter;
        EXPECT_EQ(links.size(), c.collected) << c.stopAfter;
        EXPECT_EQ(poll.calls, static_cast<int>(c.collected)) << c.stopAfter;
        ASSERT_FALSE(links.empty());
        EXPECT_EQ(KeyOf(links.front()), (Key4{40, 6, 1, 1}));
    }
}

TEST_F(JoinFileTest, ExactLookups)
{
    JoinFile<ARCHIVE_KOPPELING> file(true);
    Open(file, "t_makp.qdt", "Materiaalkoppelingen");
    ARCHIVE_KOPPELING link = Link<ARCHIVE_KOPPELING>(7, 1, 30, 5);
    link.Volgorde = 2;
    link.Omschrijving = 55;
    file.Add(link);

    ARCHIVE_KOPPELING found = Link<ARCHIVE_KOPPELING>(9, 9, 9, 9);
    EXPECT_TRUE(file.Zoek(30, 5, 7, 1, found));
    EXPECT_EQ(KeyOf(found), (Key4{30, 5, 7, 1}));
    EXPECT_EQ(found.Omschrijving, 55u);
    ARCHIVE_KOPPELING untouched = found;
    EXPECT_FALSE(file.Zoek(30, 5, 7, 2, untouched));
    EXPECT_EQ(untouched.Volgorde, found.Volgorde);

    EXPECT_TRUE(file.Bestaat(7, 1, 30, 5));
    EXPECT_FALSE(file.Bestaat(7, 1, 31, 5));
    EXPECT_EQ(file.GetPosition(link), 0);
    EXPECT_EQ(file.GetPosition(Link<ARCHIVE_KOPPELING>(7, 1, 30, 6)), -1);
    EXPECT_TRUE(file.HeeftTegenhanger(link));
    EXPECT_TRUE(file.HeeftTegenhanger(link));
}

TEST_F(JoinFileTest, MirrorOfALinkCutFromTheFileIsMissing)
{
    const QString path =
        dir.Write("bomen/werk/t_bnkp.qdt", QByteArray(20, '\0') + Key16(5, 1, 9, 2) + Le32(7) +
                                               Key16(9, 2, 5, 1) + Le32(7) + Key16(9, 2, 6, 1) + Le32(7));
    JoinFile<BRON_KOPPELING> file(true);
    ASSERT_TRUE(file.Init(path, "Bronnenkoppelingen"));
    EXPECT_TRUE(file.HeeftTegenhanger(file[0]));
    EXPECT_TRUE(file.HeeftTegenhanger(file[1]));
    EXPECT_FALSE(file.HeeftTegenhanger(file[2]));
    EXPECT_EQ(file[2].Waarde, 7);
}

// The balance tells a file whose links all have their mirrors from one where
// one lacks it, without a search: also for a file read with a link alone, a
// link that is its own mirror and a link held twice with its mirror twice.
TEST_F(JoinFileTest, EveryLinkHasItsMirrorExactlyWhenNoneIsAlone)
{
    const struct
    {
        const char* what;
        QByteArray entries;
        bool paired; // the balance's answer
        bool found;  // every link's mirror found by a search
    } cases[] = {
        {"empty", {}, true, true},
        {"one link and its mirror", Key16(3, 4, 7, 1) + Key16(7, 1, 3, 4), true, true},
        {"a link alone", Key16(3, 4, 7, 1) + Key16(7, 1, 3, 4) + Key16(7, 1, 9, 4), false, false},
        {"its own mirror", Key16(5, 1, 5, 1), true, true},
        {"twice with its mirror twice",
         Key16(3, 4, 7, 1) + Key16(3, 4, 7, 1) + Key16(7, 1, 3, 4) + Key16(7, 1, 3, 4), true, true},
        // Each finds a mirror, but one of the two is not paired: the balance
        // says no, which only makes the caller search.
        {"once with its mirror twice", Key16(3, 4, 7, 1) + Key16(7, 1, 3, 4) + Key16(7, 1, 3, 4), false, true},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir.Write(QStringLiteral("bomen/werk/m%1_sfkp.qdt").arg(i++), QByteArray(20, '\0') + c.entries);
        JoinFile<FEIT_KOPPELING> file(true);
        ASSERT_TRUE(file.Init(path, "Feitenkoppelingen")) << c.what;
        EXPECT_EQ(file.IederHeeftTegenhanger(), c.paired) << c.what;
        bool elk = true;
        for (std::uint32_t k = 0; k < file.Count(); ++k)
            elk = elk && file.HeeftTegenhanger(file[k]);
        EXPECT_EQ(elk, c.found) << c.what;
    }
}

// Reading the links block by block gives them in index order, with every
// field; a block past the end is empty.
TEST_F(JoinFileTest, BlocksReadGiveTheLinksInOrderWithTheirFields)
{
    JoinFile<ARCHIVE_KOPPELING> file(true);
    Open(file, "t_makp.qdt", "Materiaalkoppelingen");
    std::vector<ARCHIVE_KOPPELING> links;
    for (std::uint32_t n = 1; n <= 6; ++n) {
        ARCHIVE_KOPPELING l = Link<ARCHIVE_KOPPELING>(n, 1, 100 + n, 5);
        l.Volgorde = static_cast<std::int32_t>(n);
        l.Omschrijving = 40 + n;
        l.Vlaggen = 1;
        links.push_back(l);
    }
    ASSERT_TRUE(file.AddAll(links));
    file.ZetTestFaults({}, {.blockEntries = 5});
    std::vector<QByteArray> alle;
    for (std::uint32_t i = 0; i < file.Count(); ++i)
        alle.push_back(QByteArray(reinterpret_cast<const char*>(&file[i]), sizeof(ARCHIVE_KOPPELING)));
    ASSERT_EQ(alle.size(), 12u);
    const struct
    {
        std::uint32_t first, n, expected;
    } cases[] = {{0, 4, 4}, {0, 12, 12}, {3, 7, 7}, {8, 100, 4}, {11, 1, 1}, {12, 4, 0}, {40, 4, 0}, {2, 0, 0}};
    for (const auto& c : cases) {
        std::vector<ARCHIVE_KOPPELING> blok(3); // emptied first
        file.LeesBlok(c.first, c.n, blok);
        ASSERT_EQ(blok.size(), c.expected) << c.first << '/' << c.n;
        for (std::uint32_t k = 0; k < blok.size(); ++k)
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&blok[k]), sizeof(ARCHIVE_KOPPELING)),
                      alle[c.first + k])
                << c.first << '/' << c.n << ' ' << k;
    }
}

// The bulk removal by flags: the flagged entries leave, the rest keep their
// order, and the file is written once with exactly the entries left; the
// balance follows, so a link left alone is seen, as a reader of the file sees
// it.
TEST_F(JoinFileTest, DelPositionsWritesExactlyTheEntriesLeftAndKeepsTheBalance)
{
    // Twenty links (40 entries) in blocks of three: links (n, 1, 100 + n, 4)
    // at positions 0..19, their mirrors at 20..39.
    const auto entry = [](std::uint32_t p) {
        return p < 20 ? Key16(p + 1, 1, 101 + p, 4) : Key16(101 + (p - 20), 4, p - 19, 1);
    };
    const struct
    {
        const char* what;
        std::vector<std::uint32_t> gone;
        bool paired;
    } cases[] = {
        {"nothing", {}, true},
        {"a link and its mirror", {4, 24}, true},
        {"the first two links and their mirrors", {0, 1, 20, 21}, true},
        {"a link without its mirror", {7}, false},
        {"a mirror without its link", {39}, false},
        {"every link of a block's edge with mirrors", {2, 3, 5, 22, 23, 25}, true},
        {"all", {}, true},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool alle = std::string_view(c.what) == "all";
        QByteArray image(20, '\0');
        for (std::uint32_t p = 0; p < 40; ++p)
            image += entry(p);
        const QString name = QStringLiteral("d%1_sfkp.qdt").arg(i++);
        dir.Write("bomen/werk/" + name, image);
        JoinFile<FEIT_KOPPELING> file(true);
        ASSERT_TRUE(file.Init(WorkPath(name), "Feitenkoppelingen"));
        file.ZetTestFaults({}, {.blockEntries = 3});
        std::vector<bool> weg(40, alle);
        for (const std::uint32_t p : c.gone)
            weg[p] = true;
        ASSERT_TRUE(file.DelPositions(weg));
        QByteArray expected(20, '\0');
        for (std::uint32_t p = 0; p < 40; ++p)
            if (!weg[p]) expected += entry(p);
        EXPECT_EQ(ReadFileBytes(WorkPath(name)), expected);
        EXPECT_EQ(file.Count(), static_cast<std::uint32_t>((expected.size() - 20) / 16));
        EXPECT_EQ(file.IederHeeftTegenhanger(), c.paired);
        JoinFile<FEIT_KOPPELING> reader(true);
        ASSERT_TRUE(reader.Init(WorkPath(name), "Feitenkoppelingen"));
        EXPECT_EQ(Keys(reader), Keys(file));
        EXPECT_EQ(reader.IederHeeftTegenhanger(), c.paired);
        // Searches find the links left where they now stand.
        for (std::uint32_t p = 0; p < 40; ++p) {
            FEIT_KOPPELING l;
            std::memcpy(static_cast<void*>(&l), entry(p).constData(), sizeof l);
            EXPECT_EQ(file.GetPosition(l) >= 0, !weg[p]) << p;
        }
    }
}

// ---- deleting and changing

TEST_F(JoinFileTest, DelRemovesBothSidesAndReportsAMissingLink)
{
    JoinFile<FEIT_KOPPELING> file(true);
    Open(file, "t_sfkp.qdt", "Feitenkoppelingen");
    const FEIT_KOPPELING link = Link<FEIT_KOPPELING>(7, 1, 3, 4);
    file.Add(link);
    file.Add(Link<FEIT_KOPPELING>(7, 1, 2, 4));

    EXPECT_TRUE(file.Del(link, true));
    EXPECT_EQ(Keys(file), (std::vector<Key4>{{2, 4, 7, 1}, {7, 1, 2, 4}}));
    ASSERT_TRUE(file.FoldJournal());
    EXPECT_EQ(ReadFileBytes(Path("t_sfkp.qdt")),
              QByteArray(20, '\0') + Key16(2, 4, 7, 1) + Key16(7, 1, 2, 4));

    QStringList developer;
    auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { developer << text; });
    LogCapture log;
    EXPECT_FALSE(file.Del(link, true));
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(BareLines(log), QStringList{"Feitenkoppelingen record niet gevonden"});
    EXPECT_EQ(developer, QStringList{"objJoin::Del (1) Feitenkoppelingen record niet gevonden"});
}

TEST_F(JoinFileTest, DelOfALinkWithoutItsMirror)
{
    const QString path = dir.Write("bomen/werk/t_sfkp.qdt", QByteArray(20, '\0') + Key16(7, 1, 3, 4));
    JoinFile<FEIT_KOPPELING> file(true);
    ASSERT_TRUE(file.Init(path, "Feitenkoppelingen"));
    QStringList developer;
    auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { developer << text; });
    EXPECT_FALSE(file.Del(Link<FEIT_KOPPELING>(7, 1, 3, 4), true));
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(developer, QStringList{"objJoin::Del (2) Feitenkoppelingen record niet gevonden"});
    EXPECT_EQ(file.Count(), 0u); // gone in memory, on disk at the next write
    EXPECT_EQ(ReadFileBytes(path), QByteArray(20, '\0') + Key16(7, 1, 3, 4));
    EXPECT_TRUE(file.Write());
    EXPECT_EQ(ReadFileBytes(path), QByteArray(20, '\0'));
}

TEST_F(JoinFileTest, DelWithoutWriteLeavesTheFileForOneWriteLater)
{
    JoinFile<FEIT_KOPPELING> file(true);
    Open(file, "t_sfkp.qdt", "Feitenkoppelingen");
    file.Add(Link<FEIT_KOPPELING>(7, 1, 3, 4));
    file.Add(Link<FEIT_KOPPELING>(8, 1, 3, 4));
    const QByteArray before = ReadFileBytes(Path("t_sfkp.qdt"));
    EXPECT_TRUE(file.Del(Link<FEIT_KOPPELING>(7, 1, 3, 4), false));
    EXPECT_TRUE(file.Del(Link<FEIT_KOPPELING>(3, 4, 8, 1), false));
    EXPECT_EQ(ReadFileBytes(Path("t_sfkp.qdt")), before);
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_TRUE(file.Write());
    EXPECT_EQ(ReadFileBytes(Path("t_sfkp.qdt")), QByteArray(20, '\0'));
}

TEST_F(JoinFileTest, ChangeReplacesTheFieldsOnBothSides)
{
    JoinFile<ARCHIVE_KOPPELING> file(true);
    Open(file, "t_makp.qdt", "Materiaalkoppelingen");
    ARCHIVE_KOPPELING link = Link<ARCHIVE_KOPPELING>(7, 1, 30, 5);
    link.Volgorde = 1;
    file.Add(link);
    link.Volgorde = 4;
    link.Omschrijving = 12;
    link.Vlaggen = 1;
    EXPECT_TRUE(file.Change(link));
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(file[i].Volgorde, 4);
        EXPECT_EQ(file[i].Omschrijving, 12u);
        EXPECT_EQ(file[i].Vlaggen, 1);
    }
    const QByteArray tail = HexBytes("04 00 00 00 0C 00 00 00 01 00 00 00");
    ASSERT_TRUE(file.FoldJournal());
    EXPECT_EQ(ReadFileBytes(Path("t_makp.qdt")),
              QByteArray(20, '\0') + Key16(7, 1, 30, 5) + tail + Key16(30, 5, 7, 1) + tail);

    QStringList developer;
    auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { developer << text; });
    LogCapture log;
    EXPECT_FALSE(file.Change(Link<ARCHIVE_KOPPELING>(7, 1, 31, 5)));
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(developer, QStringList{"objJoin::Change (1) Materiaalkoppelingen record niet gevonden"});
    EXPECT_EQ(BareLines(log), QStringList{"Materiaalkoppelingen record niet gevonden"});
}

// A refused change leaves memory, file and journal as they were, so the single
// changes after it go to a journal that names the file and survive a crash.
TEST_F(JoinFileTest, ChangeOfALinkWithoutItsMirrorIsAllOrNothing)
{
    const QByteArray tail = HexBytes("01 00 00 00 00 00 00 00 00 00 00 00");
    const QByteArray image = QByteArray(20, '\0') + Key16(7, 1, 30, 5) + tail; // no mirror
    const QString path = dir.Write("bomen/werk/t_makp.qdt", image);
    JoinFile<ARCHIVE_KOPPELING> file(true);
    file.ZetRepairsCompanions(true);
    ASSERT_TRUE(file.Init(path, "Materiaalkoppelingen"));

    ARCHIVE_KOPPELING link = Link<ARCHIVE_KOPPELING>(7, 1, 30, 5);
    link.Volgorde = 4;
    link.Omschrijving = 12;
    EXPECT_FALSE(file.Change(link));
    EXPECT_EQ(file[0].Volgorde, 1) << "the old link is back in memory";
    EXPECT_EQ(file[0].Omschrijving, 0u);
    EXPECT_EQ(ReadFileBytes(path), image);
    EXPECT_FALSE(QFileInfo::exists(path + "jnl"));

    EXPECT_TRUE(file.Add(Link<ARCHIVE_KOPPELING>(2, 1, 40, 5)));
    EXPECT_TRUE(file.Add(Link<ARCHIVE_KOPPELING>(9, 1, 41, 5)));
    ASSERT_TRUE(QFileInfo::exists(path + "jnl"));
    const std::vector<Key4> all = Keys(file);
    ASSERT_EQ(all.size(), 5u);

    // File and journal as a crash leaves them, opened by the next lock holder.
    dir.MakeDir("bomen/kopie");
    const QString copy = dir.Write("bomen/kopie/t_makp.qdt", ReadFileBytes(path));
    dir.Write("bomen/kopie/t_makp.qdtjnl", ReadFileBytes(path + "jnl"));
    JoinFile<ARCHIVE_KOPPELING> next(true);
    next.ZetRepairsCompanions(true);
    ASSERT_TRUE(next.Init(copy, "Materiaalkoppelingen"));
    EXPECT_EQ(Keys(next), all);
}

// The written method: delete the record's run, sort by the second pair, delete
// that run, sort back. DelKey does it in one pass; both must leave the same.
std::vector<Key4> DelKeyAsWritten(IndexFile<GROEP_KOPPELING>& index, std::uint32_t n, std::int32_t k)
{
    using J = JoinFile<GROEP_KOPPELING>;
    GROEP_KOPPELING key = Link<GROEP_KOPPELING>(n, k, 0, 0);
    std::int32_t p = index.GetPosition(key, J::CompareLinkPair());
    if (p >= 0) {
        std::int32_t e = p;
        while (static_cast<std::uint32_t>(e) < index.Count() && index[e].Nummer1 == n && index[e].Soort1 == k)
            ++e;
        index.Delete(p, e, false);
    }
    index.Sort(J::CompareLinksSecondPair());
    key = Link<GROEP_KOPPELING>(0, 0, n, k);
    p = index.GetPosition(key, J::CompareLinkSecondPair());
    if (p >= 0) {
        std::int32_t e = p;
        while (static_cast<std::uint32_t>(e) < index.Count() && index[e].Nummer2 == n && index[e].Soort2 == k)
            ++e;
        index.Delete(p, e, false);
    }
    index.Sort();
    std::vector<Key4> keys;
    for (std::uint32_t i = 0; i < index.Count(); ++i)
        keys.push_back(KeyOf(index[i]));
    return keys;
}

// Several links out and in as one change: the same file as Del and Add of each.
TEST_F(JoinFileTest, WijzigTakesOutAndPutsInWithOneWrite)
{
    using G = GROEP_KOPPELING;
    JoinFile<G> file(true);
    Open(file, "t_grkp.qdt", "Groepkoppelingen");
    ASSERT_TRUE(file.AddAll({Link<G>(1, 1, 10, 6), Link<G>(1, 1, 11, 6), Link<G>(2, 1, 10, 6)}));
    ASSERT_TRUE(file.Wijzig({Link<G>(1, 1, 10, 6), Link<G>(1, 1, 99, 6) /* not there */},
                            {Link<G>(1, 1, 12, 6), Link<G>(1, 1, 11, 6) /* there already */, Link<G>(3, 1, 12, 6)}));
    const std::vector<Key4> verwacht = {{1, 1, 11, 6}, {1, 1, 12, 6}, {2, 1, 10, 6}, {3, 1, 12, 6},
                                        {10, 6, 2, 1}, {11, 6, 1, 1}, {12, 6, 1, 1}, {12, 6, 3, 1}};
    EXPECT_EQ(Keys(file), verwacht);
    // The change went to the journal as one group; folded, the file holds it.
    ASSERT_TRUE(file.FoldJournal());
    QByteArray bytes(20, '\0');
    for (const auto& [a, b, c, d] : verwacht) bytes += Key16(a, b, c, d);
    EXPECT_EQ(ReadFileBytes(Path("t_grkp.qdt")), bytes);
    EXPECT_FALSE(file.Wijzig({}, {Link<G>(0, 1, 12, 6)})) << "an empty key field";
    EXPECT_EQ(Keys(file), verwacht);
}

TEST_F(JoinFileTest, DelKeyLeavesWhatTheWrittenMethodLeaves)
{
    using J = JoinFile<GROEP_KOPPELING>;
    std::mt19937 random(5);
    std::uniform_int_distribution<std::uint32_t> number(1, 8);
    std::uniform_int_distribution<std::int32_t> kind(-2, 6);
    for (int round = 0; round < 20; ++round) {
        // Links with their mirrors, a few links without one (as a damaged file
        // holds them), in link order; key tuples order exactly like links.
        std::vector<Key4> keys;
        for (int i = 0; i < 60; ++i) {
            const Key4 link{number(random), kind(random), number(random), kind(random)};
            keys.push_back(link);
            if (i % 10 != 0)
                keys.push_back({std::get<2>(link), std::get<3>(link), std::get<0>(link), std::get<1>(link)});
        }
        std::sort(keys.begin(), keys.end());
        QByteArray image(20, '\0');
        for (const auto& [a, b, c, d] : keys)
            image += Key16(a, b, c, d);
        const QString name = QStringLiteral("t%1_grkp.qdt").arg(round);
        const QString refName = QStringLiteral("r%1_grkp.qdt").arg(round);
        dir.Write("bomen/werk/" + name, image);
        dir.Write("bomen/werk/" + refName, image);

        J file(true);
        ASSERT_TRUE(file.Init(WorkPath(name), "Groepkoppelingen"));
        IndexFile<GROEP_KOPPELING> reference(J::CompareLinkKey(), J::CompareLinks(), J::SwapLinks(), false);
        ASSERT_TRUE(reference.Init(WorkPath(refName), "ref"));
        ASSERT_TRUE(reference.Read());

        const std::uint32_t n = number(random);
        const std::int32_t k = kind(random);
        const std::vector<Key4> expected = DelKeyAsWritten(reference, n, k);
        ASSERT_TRUE(file.DelKey(n, k));
        EXPECT_EQ(Keys(file), expected) << round;
        QByteArray bytes(20, '\0');
        for (const auto& [a, b, c, d] : expected)
            bytes += Key16(a, b, c, d);
        // The deletion went to the journal as one change; folded, the file is
        // what a whole rewrite leaves.
        ASSERT_TRUE(file.FoldJournal());
        EXPECT_EQ(ReadFileBytes(WorkPath(name)), bytes) << round;
    }
}

// The index image of these keys, in link order.
QByteArray Image(std::vector<Key4> keys)
{
    std::sort(keys.begin(), keys.end());
    QByteArray image(20, '\0');
    for (const auto& [a, b, c, d] : keys)
        image += Key16(a, b, c, d);
    return image;
}

// DelKey finds a link without its mirror also when an edit made it so, or made
// a lonely link of a read file whole again: every kind of edit in random turns
// on links with and without mirrors, and each DelKey leaves what the written
// method leaves on the links as they were just before.
TEST_F(JoinFileTest, DelKeyFindsLinksWithoutMirrorAfterEveryKindOfEdit)
{
    using G = GROEP_KOPPELING;
    using J = JoinFile<G>;
    std::mt19937 random(11);
    std::uniform_int_distribution<std::uint32_t> number(1, 6);
    std::uniform_int_distribution<std::int32_t> kind(1, 3);
    const auto link = [&] { return Link<G>(number(random), kind(random), number(random), kind(random)); };
    dir.MakeDir("bomen/werk");
    int compared = 0;
    for (int round = 0; round < 12; ++round) {
        // Even rounds read a file whose links all have their mirrors, odd
        // rounds one with a few links alone.
        std::vector<Key4> keys;
        for (int i = 0; i < 24; ++i) {
            const G l = link();
            keys.push_back(KeyOf(l));
            if (round % 2 == 0 || i % 6 != 0) keys.push_back({l.Nummer2, l.Soort2, l.Nummer1, l.Soort1});
        }
        const QString name = QStringLiteral("e%1_grkp.qdt").arg(round);
        dir.Write("bomen/werk/" + name, Image(keys));
        J file(true);
        ASSERT_TRUE(file.Init(WorkPath(name), "Groepkoppelingen"));
        for (int step = 0; step < 40; ++step) {
            const std::uint32_t count = file.Count();
            std::uniform_int_distribution<std::int32_t> position(0, count == 0 ? 0 : static_cast<std::int32_t>(count - 1));
            switch (random() % 9) {
            case 0:
                file.Add(link());
                break;
            case 1: // one side of a link alone, the other stays
                if (count > 0) {
                    const std::int32_t p = position(random);
                    ASSERT_TRUE(file.Delete(p, p + 1, true));
                }
                break;
            case 2:
                if (count > 0) {
                    const G l = file[static_cast<std::uint32_t>(position(random))];
                    file.Del(l, random() % 2 == 0);
                }
                break;
            case 3: {
                const G l = count > 0 ? file[static_cast<std::uint32_t>(position(random))] : link();
                file.Wijzig({link(), l}, {link(), link()});
                break;
            }
            case 4: {
                std::vector<bool> weg(count, false);
                if (count > 0) weg[static_cast<std::size_t>(position(random))] = true;
                ASSERT_TRUE(file.DelPositions(weg));
                break;
            }
            case 5: // the file read again, with what the edits left
                ASSERT_TRUE(file.FoldJournal());
                ASSERT_TRUE(file.Read());
                break;
            default: {
                const std::vector<Key4> before = Keys(file);
                const QString refName = QStringLiteral("r%1_%2_grkp.qdt").arg(round).arg(step);
                dir.Write("bomen/werk/" + refName, Image(before));
                IndexFile<G> reference(J::CompareLinkKey(), J::CompareLinks(), J::SwapLinks(), false);
                ASSERT_TRUE(reference.Init(WorkPath(refName), "ref"));
                ASSERT_TRUE(reference.Read());
                // Often the second end of a link there, which finds a link
                // alone whenever one is left.
                std::uint32_t n = number(random);
                std::int32_t k = kind(random);
                if (count > 0 && random() % 2 == 0) {
                    const G l = file[static_cast<std::uint32_t>(position(random))];
                    n = l.Nummer2;
                    k = l.Soort2;
                }
                ASSERT_TRUE(file.DelKey(n, k));
                EXPECT_EQ(Keys(file), DelKeyAsWritten(reference, n, k))
                    << "round " << round << ", step " << step << ", key " << n << "/" << k;
                ++compared;
            }
            }
        }
        // What memory holds is what the file and its journal hold, once a
        // deletion without write is written.
        ASSERT_TRUE(file.Write());
        J reader(true);
        ASSERT_TRUE(reader.Init(WorkPath(name), "Groepkoppelingen"));
        EXPECT_EQ(Keys(reader), Keys(file)) << round;
    }
    EXPECT_GT(compared, 0);
}

// A link alone that an edit left behind, or one read from the file that an edit
// partly matched, holding the record as its second end: DelKey takes it too.
TEST_F(JoinFileTest, DelKeyTakesALinkLeftAloneByAnEditOrTheFile)
{
    using G = GROEP_KOPPELING;
    struct Case
    {
        const char* name;
        std::vector<Key4> file;
        std::function<bool(JoinFile<G>&)> edit;
        std::vector<Key4> left; // after DelKey(2, 1)
    };
    const std::vector<Key4> paired = {{1, 1, 10, 6}, {2, 1, 10, 6}, {10, 6, 1, 1}, {10, 6, 2, 1}};
    const Case cases[] = {
        {"one side deleted by position", paired, [](JoinFile<G>& f) { return f.Delete(1, 2, true); },
         {{1, 1, 10, 6}, {10, 6, 1, 1}}},
        {"one side taken out by flag", paired, [](JoinFile<G>& f) { return f.DelPositions({false, true, false, false}); },
         {{1, 1, 10, 6}, {10, 6, 1, 1}}},
        {"alone in the file, added again", {{1, 1, 10, 6}, {10, 6, 1, 1}, {10, 6, 2, 1}},
         [](JoinFile<G>& f) { return f.Add(Link<G>(2, 1, 10, 6)); }, {{1, 1, 10, 6}, {10, 6, 1, 1}}},
        {"alone in the file, its mirror's key deleted", {{1, 1, 10, 6}, {10, 6, 1, 1}, {10, 6, 2, 1}, {10, 6, 3, 1}, {3, 1, 10, 6}},
         [](JoinFile<G>& f) { return f.Del(Link<G>(3, 1, 10, 6), true); }, {{1, 1, 10, 6}, {10, 6, 1, 1}}},
    };
    dir.MakeDir("bomen/werk");
    int i = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("a%1_grkp.qdt").arg(i++);
        dir.Write("bomen/werk/" + name, Image(c.file));
        JoinFile<G> file(true);
        ASSERT_TRUE(file.Init(WorkPath(name), "Groepkoppelingen")) << c.name;
        ASSERT_TRUE(c.edit(file)) << c.name;
        ASSERT_TRUE(file.DelKey(2, 1)) << c.name;
        EXPECT_EQ(Keys(file), c.left) << c.name;
    }
}

TEST_F(JoinFileTest, DelKeyOfTheLargestKind)
{
    JoinFile<GROEP_KOPPELING> file(true);
    Open(file, "t_grkp.qdt", "Groepkoppelingen");
    const std::int32_t top = std::numeric_limits<std::int32_t>::max();
    file.Add(Link<GROEP_KOPPELING>(5, top, 1, 1));
    file.Add(Link<GROEP_KOPPELING>(5, top, 2, 1));
    file.Add(Link<GROEP_KOPPELING>(6, 6, 2, 1));
    EXPECT_TRUE(file.DelKey(5, top));
    EXPECT_EQ(Keys(file), (std::vector<Key4>{{2, 1, 6, 6}, {6, 6, 2, 1}}));
}

// ---- refusals and failed writes

TEST_F(JoinFileTest, GuardRefusesEveryChangeSilently)
{
    JoinFile<GROEP_KOPPELING> file(true);
    Open(file, "t_grkp.qdt", "Groepkoppelingen");
    const GROEP_KOPPELING link = Link<GROEP_KOPPELING>(7, 1, 40, 6);
    ASSERT_TRUE(file.Add(link));
    const QByteArray before = ReadFileBytes(Path("t_grkp.qdt"));
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = CurrentThreadId() + 1;

    LogCapture log;
    EXPECT_FALSE(file.Add(Link<GROEP_KOPPELING>(8, 1, 40, 6)));
    EXPECT_FALSE(file.AddAll({Link<GROEP_KOPPELING>(8, 1, 40, 6)}));
    EXPECT_FALSE(file.Del(link, true));
    EXPECT_FALSE(file.Change(link));
    EXPECT_FALSE(file.DelKey(7, 1));
    EXPECT_FALSE(file.Delete(0, 2, true));
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(Keys(file), (std::vector<Key4>{{7, 1, 40, 6}, {40, 6, 7, 1}}));
    EXPECT_EQ(ReadFileBytes(Path("t_grkp.qdt")), before);

    nsStirwen::StoreThreadId = CurrentThreadId();
    EXPECT_TRUE(file.Add(Link<GROEP_KOPPELING>(8, 1, 40, 6)));
    EXPECT_EQ(file.AantalMetSleutel(40, 6), 2u);
}

TEST_F(JoinFileTest, FailedWriteLeavesNeitherSideChanged)
{
    using J = JoinFile<ARCHIVE_KOPPELING>;
    struct Case
    {
        const char* name;
        std::function<bool(J&)> change;
    };
    ARCHIVE_KOPPELING kept = Link<ARCHIVE_KOPPELING>(7, 1, 30, 5);
    kept.Volgorde = 1;
    ARCHIVE_KOPPELING changed = kept;
    changed.Volgorde = 9;
    const Case cases[] = {
        {"Add", [](J& f) { return f.Add(Link<ARCHIVE_KOPPELING>(8, 1, 30, 5)); }},
        {"AddAll", [](J& f) { return f.AddAll({Link<ARCHIVE_KOPPELING>(8, 1, 30, 5)}); }},
        {"Del", [&](J& f) { return f.Del(kept, true); }},
        {"Change", [&](J& f) { return f.Change(changed); }},
        {"DelKey", [](J& f) { return f.DelKey(30, 5); }},
        {"Wijzig", [&](J& f) { return f.Wijzig({kept}, {Link<ARCHIVE_KOPPELING>(8, 1, 30, 5)}); }},
        {"DelPositions", [](J& f) { return f.DelPositions({true, false}); }},
    };
    for (const Case& c : cases) {
        J file(true);
        dir.MakeDir("bomen/werk");
        const QString name = QStringLiteral("t_%1_makp.qdt").arg(c.name);
        ASSERT_TRUE(file.Init(WorkPath(name), "Materiaalkoppelingen"));
        ASSERT_TRUE(file.Add(kept));
        const QByteArray before = ReadFileBytes(WorkPath(name));
        // Neither a rewrite nor a journal record can be written.
        file.ZetTestFaults(MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }),
                           {.failJournal = true});
        EXPECT_FALSE(c.change(file)) << c.name;
        EXPECT_EQ(Keys(file), (std::vector<Key4>{{7, 1, 30, 5}, {30, 5, 7, 1}})) << c.name;
        EXPECT_EQ(file[0].Volgorde, 1) << c.name;
        EXPECT_EQ(file[1].Volgorde, 1) << c.name;
        EXPECT_EQ(ReadFileBytes(WorkPath(name)), before) << c.name;
        file.ZetTestFaults({});
        EXPECT_TRUE(c.change(file)) << c.name;
    }
}

// ---- binding and the member-file slots

TEST_F(JoinFileTest, InitOfAnUnreadableFileFailsAndShowsWhichFile)
{
    const QString path = dir.Write("bomen/werk/t_sfkp.qdt", QByteArray(11, '\0'));
    JoinFile<FEIT_KOPPELING> file(true);
    QStringList developer;
    auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { developer << text; });
    EXPECT_FALSE(file.Init(path, "Feitenkoppelingen"));
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(ShownErrors(), QStringList{"Leesfout in bestand Feitenkoppelingen"});
    EXPECT_TRUE(developer.contains("Leesfout in bestand Feitenkoppelingen"));
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_EQ(ReadFileBytes(path), QByteArray(11, '\0'));
}

// Only the tree's writer makes a missing link file; a reader of another run's
// tree takes it as empty, logs it and makes nothing.
TEST_F(JoinFileTest, AReaderTakesAMissingFileAsEmptyAndMakesNothing)
{
    dir.MakeDir("bomen/werk");
    JoinFile<FEIT_KOPPELING> file(true);
    LogCapture log;
    ASSERT_TRUE(file.Init(Path("t_sfkp.qdt"), "Feitenkoppelingen"));
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_FALSE(dir.Exists("bomen/werk/t_sfkp.qdt"));
    EXPECT_TRUE(ShownErrors().isEmpty());
    EXPECT_TRUE(BareLines(log).contains("Feitenkoppelingen: bestand " + Path("t_sfkp.qdt") +
                                        " ontbreekt en wordt als leeg gelezen"));
    // Once the writer made it, the next read finds it.
    {
        JoinFile<FEIT_KOPPELING> writer(true);
        writer.ZetRepairsCompanions(true);
        ASSERT_TRUE(writer.Init(Path("t_sfkp.qdt"), "Feitenkoppelingen"));
        ASSERT_TRUE(writer.Add(Link<FEIT_KOPPELING>(7, 1, 3, 4)));
        ASSERT_TRUE(writer.FoldJournal());
    }
    ASSERT_TRUE(file.Read());
    EXPECT_EQ(file.Count(), 2u);
}

TEST_F(JoinFileTest, InitMakesAMissingFileAndKeepsItsOwnAlias)
{
    JoinFile<FEIT_KOPPELING> file(false);
    Open(file, "t_sfkp.qdt", "Feitenkoppelingen");
    EXPECT_TRUE(dir.Exists("bomen/werk/t_sfkp.qdt"));
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_EQ(file.GetFileName(), Path("t_sfkp.qdt"));
    EXPECT_FALSE(file.GetDirect());

    file.SetAlias("Facts");
    abcFile& base = file;
    EXPECT_EQ(base.GetAlias(), "Facts");
    // Messages of the index keep the alias of the time of Init.
    try {
        file[0];
        ADD_FAILURE();
    } catch (const StwError& e) {
        EXPECT_EQ(e.Message(), "Onjuiste indexpositie in []:Feitenkoppelingen");
    }

    file.Add(Link<FEIT_KOPPELING>(7, 1, 3, 4));
    EXPECT_TRUE(base.IsDirty()) << "memory mode: counted until the flush";
    EXPECT_EQ(base.Size(), 0u) << "nothing written yet";
    EXPECT_TRUE(base.Flush());
    EXPECT_TRUE(base.IsDirty());
    EXPECT_EQ(base.Size(), 20u + 32u);
    base.SetDirty(false);
    EXPECT_FALSE(file.IsDirtyFlag());
    EXPECT_TRUE(base.SetDirect(true));
    EXPECT_TRUE(file.GetDirect());
    base.Close();
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_TRUE(file.Read());
    EXPECT_EQ(file.Count(), 2u);
}

TEST_F(JoinFileTest, CreateMakesAnEmptyReadOnlyFile)
{
    JoinFile<BRON_KOPPELING> file(true);
    dir.MakeDir("bomen/werk");
    EXPECT_TRUE(file.Create(Path("t_bnkp.qdt")));
    EXPECT_EQ(ReadFileBytes(Path("t_bnkp.qdt")), QByteArray());
    EXPECT_TRUE(ReadFileAttributes(Path("t_bnkp.qdt")) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(file.Create(Path("t_bnkp.qdt")));
}

// ---- the balance, taken while the file is read on the CRC's thread

// Whether every link has its mirror, counted over the keys themselves.
bool ElkHeeftZijnSpiegel(const std::vector<Key4>& keys)
{
    std::map<Key4, int> n;
    for (const Key4& k : keys)
        ++n[k];
    for (const auto& [k, count] : n) {
        const Key4 spiegel{std::get<2>(k), std::get<3>(k), std::get<0>(k), std::get<1>(k)};
        if (spiegel == k) continue;
        const auto it = n.find(spiegel);
        if (it == n.end() || it->second != count) return false;
    }
    return true;
}

// The steps of the index's threads; holds the CRC's thread at one of them
// until the test lets it go, or until it is asked to stop ("crc-stop").
class Stappen
{
public:
    explicit Stappen(std::string houdBij) : m_houdBij(std::move(houdBij)) {}
    void Stap(const char* stap)
    {
        std::unique_lock lock(m_mutex);
        m_stappen.emplace_back(stap);
        if (m_stappen.back() == "crc-stop") m_los = true;
        if (!m_los && !m_bereikt && m_stappen.back() == m_houdBij) {
            m_bereikt = true;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return m_los; });
        }
        m_cv.notify_all();
    }
    void WachtTotGehouden()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_bereikt || m_los; });
    }
    void Laat()
    {
        std::lock_guard lock(m_mutex);
        m_los = true;
        m_cv.notify_all();
    }
    std::vector<std::string> Na(const std::string& stap)
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find(m_stappen.begin(), m_stappen.end(), stap);
        return it == m_stappen.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, m_stappen.end());
    }
    bool Had(const std::string& stap)
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_stappen.begin(), m_stappen.end(), stap) != m_stappen.end();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_stappen;
    std::string m_houdBij;
    bool m_bereikt = false;
    bool m_los = false;
};

// Links of persons to groups, each with its mirror: more than two of the CRC
// thread's parts of 1 MiB, so that it is held between parts and entries lie
// across the borders of its parts.
std::vector<Key4> VeelParen(std::uint32_t paren)
{
    std::vector<Key4> keys;
    keys.reserve(2 * std::size_t{paren});
    for (std::uint32_t i = 1; i <= paren; ++i) {
        const std::uint32_t groep = 1 + i % 97;
        keys.push_back({i, LinkSoortPersoon, groep, LinkSoortGroep});
        keys.push_back({groep, LinkSoortGroep, i, LinkSoortPersoon});
    }
    return keys;
}

// Edits made before the thread's pass over the file, while it is between two
// parts of it, or after it, whether it finishes or is stopped before it
// finishes (by a rewrite of the file): every time the balance answers as
// the links in memory are, and a stopped thread leaves it unknown (taken in
// one pass at its first use), never wrong. The thread reads nothing more
// once asked to stop: not one part of the file after the stop.
TEST_F(JoinFileTest, TheBalanceOfTheReadingThreadAnswersAsTheLinksAreWhateverTheEditsMeetIt)
{
    using G = GROEP_KOPPELING;
    using J = JoinFile<G>;
    const std::vector<Key4> paired = VeelParen(70000);
    std::vector<Key4> lonely = paired;
    const Key4 alleen{5, LinkSoortPersoon, 1, LinkSoortGroep};
    lonely.push_back(alleen); // (1, 6) -> (5, 1) is not there
    const auto positie = [](J& f, const Key4& k) {
        return f.GetPosition(Link<G>(std::get<0>(k), std::get<1>(k), std::get<2>(k), std::get<3>(k)));
    };
    struct Case
    {
        const char* name;
        const std::vector<Key4>* file;
        std::function<bool(J&)> edit;
    };
    const Case cases[] = {
        {"no edit, all paired", &paired, [](J&) { return true; }},
        {"no edit, a link alone", &lonely, [](J&) { return true; }},
        {"one side deleted by position", &paired,
         [&](J& f) {
             const std::int32_t p = positie(f, {7, LinkSoortPersoon, 8, LinkSoortGroep});
             return p >= 0 && f.Delete(p, p + 1, true);
         }},
        {"the link alone deleted by position", &lonely,
         [&](J& f) {
             const std::int32_t p = positie(f, alleen);
             return p >= 0 && f.Delete(p, p + 1, true);
         }},
        {"the link alone made whole", &lonely,
         [&](J& f) {
             return f.Wijzig({}, {Link<G>(std::get<0>(alleen), std::get<1>(alleen), std::get<2>(alleen),
                                          std::get<3>(alleen))});
         }},
        {"a link added with its mirror", &paired,
         [](J& f) { return f.Add(Link<G>(900000, LinkSoortPersoon, 3, LinkSoortGroep)); }},
        {"a paired link deleted beside a link alone", &lonely,
         [](J& f) { return f.Del(Link<G>(10, LinkSoortPersoon, 11, LinkSoortGroep), false); }},
        {"a link alone taken out by flag", &lonely,
         [&](J& f) {
             std::vector<bool> weg(f.Count(), false);
             weg[static_cast<std::size_t>(positie(f, alleen))] = true;
             return f.DelPositions(weg);
         }},
    };
    enum class Moment
    {
        Voor,
        Tijdens,
        Na,
    };
    const std::pair<Moment, const char*> momenten[] = {
        {Moment::Voor, "order-taken"}, {Moment::Tijdens, "crc-part"}, {Moment::Na, "crc-taken"}};
    dir.MakeDir("bomen/werk");
    int i = 0;
    for (const Case& c : cases)
        for (const auto& [moment, houdBij] : momenten)
            for (const bool gestopt : {false, true}) {
                const std::string wat = std::string(c.name) + ", held at " + houdBij + (gestopt ? ", stopped" : "");
                const QString name = QStringLiteral("b%1_grkp.qdt").arg(i++);
                dir.Write("bomen/werk/" + name, Image(*c.file));
                Stappen stappen(houdBij);
                // Memory mode: the edits write nothing until the flush, which
                // rewrites the file and stops the thread.
                J file(false);
                file.ZetTestFaults({}, {.step = [&stappen](const char* stap) { stappen.Stap(stap); }});
                ASSERT_TRUE(file.Init(WorkPath(name), "Groepkoppelingen")) << wat;
                EXPECT_EQ(file.StandVanBalans(), J::BalansStand::Komt) << wat;
                stappen.WachtTotGehouden();
                ASSERT_TRUE(c.edit(file)) << wat;
                if (gestopt) {
                    ASSERT_TRUE(file.Write()) << wat;
                    ASSERT_TRUE(file.Flush()) << wat;
                    EXPECT_TRUE(stappen.Had("crc-stop")) << wat;
                    for (const std::string& na : stappen.Na("crc-stop"))
                        EXPECT_NE(na, "crc-part") << wat << ": a part read after the stop";
                    // A thread that had finished keeps its sum; one stopped
                    // before leaves the balance to the pass of its first use.
                    EXPECT_EQ(file.StandVanBalans(),
                              moment == Moment::Na ? J::BalansStand::Komt : J::BalansStand::Onbekend)
                        << wat;
                } else {
                    stappen.Laat();
                }
                const bool verwacht = ElkHeeftZijnSpiegel(Keys(file));
                EXPECT_EQ(file.IederHeeftTegenhanger(), verwacht) << wat;
                EXPECT_EQ(file.StandVanBalans(), J::BalansStand::Bekend) << wat;
                // What the balance answers is that of the same links read
                // afresh.
                ASSERT_TRUE(file.Write()) << wat;
                ASSERT_TRUE(file.Flush()) << wat;
                J opnieuw(false);
                ASSERT_TRUE(opnieuw.Init(WorkPath(name), "Groepkoppelingen")) << wat;
                EXPECT_EQ(opnieuw.IederHeeftTegenhanger(), verwacht) << wat;
                // Which DelKey follows: the links of a record go with all
                // their mirrors, the link alone too.
                ASSERT_TRUE(file.DelKey(1, LinkSoortGroep)) << wat;
                for (const Key4& k : Keys(file)) {
                    ASSERT_FALSE(std::get<0>(k) == 1 && std::get<1>(k) == LinkSoortGroep) << wat;
                    ASSERT_FALSE(std::get<2>(k) == 1 && std::get<3>(k) == LinkSoortGroep) << wat;
                }
            }
}

// Random edits in direct mode on mapped files of every size of link, some with
// links alone, asked while the reading thread may still be at work: the
// balance answers as the links are after every edit.
TEST_F(JoinFileTest, TheBalanceOfAMappedFileFollowsEveryEdit)
{
    using A = ARCHIVE_KOPPELING;
    std::mt19937 random(29);
    dir.MakeDir("bomen/werk");
    for (int round = 0; round < 6; ++round) {
        std::vector<Key4> keys = VeelParen(6000 + 500 * round); // over 128 KiB: mapped
        if (round % 2 == 1) keys.push_back({3, LinkSoortPersoon, 2, LinkSoortMateriaal});
        QByteArray image(20, '\0');
        std::sort(keys.begin(), keys.end());
        for (const auto& [a, b, c, d] : keys)
            image += Key16(a, b, c, d) + QByteArray(12, '\0');
        const QString name = QStringLiteral("m%1_atkp.qdt").arg(round);
        dir.Write("bomen/werk/" + name, image);
        JoinFile<A> file(true);
        ASSERT_TRUE(file.Init(WorkPath(name), "Archiefkoppelingen"));
        std::uniform_int_distribution<std::uint32_t> number(1, 40);
        for (int step = 0; step < 12; ++step) {
            const std::uint32_t count = file.Count();
            std::uniform_int_distribution<std::int32_t> position(0, static_cast<std::int32_t>(count - 1));
            const auto l = [&] { return Link<A>(number(random), LinkSoortPersoon, number(random), LinkSoortGroep); };
            switch (random() % 4) {
            case 0:
                ASSERT_TRUE(file.Add(l()));
                break;
            case 1: {
                const std::int32_t p = position(random);
                ASSERT_TRUE(file.Delete(p, p + 1, true));
                break;
            }
            case 2:
                file.Wijzig({l()}, {l()});
                break;
            default: {
                const A gekozen = file[static_cast<std::uint32_t>(position(random))];
                file.Del(gekozen, true);
            }
            }
            if (random() % 3 == 0)
                EXPECT_EQ(file.IederHeeftTegenhanger(), ElkHeeftZijnSpiegel(Keys(file)))
                    << "round " << round << ", step " << step;
        }
        EXPECT_EQ(file.IederHeeftTegenhanger(), ElkHeeftZijnSpiegel(Keys(file))) << round;
    }
}

// A file the reading thread does not sum (its header is not the one this
// program writes) takes its balance in one pass at its first use and then lets
// go of the map's pages it read: never of a page a change copied, whose entries
// stay as the change left them.
TEST_F(JoinFileTest, TheBalanceTakenInOnePassLetsGoOfNoPageAChangeCopied)
{
    using A = ARCHIVE_KOPPELING;
    std::vector<Key4> keys = VeelParen(20000);
    std::sort(keys.begin(), keys.end());
    QByteArray image(20, '\0');
    image[3] = 1;
    for (const auto& [a, b, c, d] : keys)
        image += Key16(a, b, c, d) + QByteArray(12, '\0');
    dir.MakeDir("bomen/werk");
    dir.Write("bomen/werk/t_atkp.qdt", image);
    JoinFile<A> file(false);
    ASSERT_TRUE(file.Init(WorkPath("t_atkp.qdt"), "Archiefkoppelingen"));
    EXPECT_EQ(file.StandVanBalans(), JoinFile<A>::BalansStand::Onbekend);
    const std::uint32_t plekken[] = {0, 4000, 17777, file.Count() - 1};
    for (const std::uint32_t p : plekken)
        file[p].Volgorde = static_cast<std::int32_t>(p + 1);
    EXPECT_TRUE(file.IederHeeftTegenhanger());
    EXPECT_EQ(file.StandVanBalans(), JoinFile<A>::BalansStand::Bekend);
    for (const std::uint32_t p : plekken)
        EXPECT_EQ(file[p].Volgorde, static_cast<std::int32_t>(p + 1)) << p;
    EXPECT_EQ(file[1].Volgorde, 0);
}

// The mapped pages of files the process holds resident, in KiB; -1 where the
// system does not tell.
long ResidentFileKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssFile:")) return line.mid(8).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Opening a large link file and asking its balance reads the file, not the
// pages of its map: the links of a million persons do not become resident for
// it. The file was just written, so its pages stand in the system's cache and
// any page of the map touched counts at once.
TEST_F(JoinFileTest, TheBalanceOfALargeFileLeavesTheMapUnread)
{
    const std::vector<Key4> keys = VeelParen(300000);
    dir.MakeDir("bomen/werk");
    const QByteArray image = Image(keys);
    dir.Write("bomen/werk/t_ftkp.qdt", image);
    const long before = ResidentFileKb();
    if (before < 0) GTEST_SKIP() << "the system does not tell the resident pages of files";
    JoinFile<FEIT_KOPPELING> file(true);
    ASSERT_TRUE(file.Init(WorkPath("t_ftkp.qdt"), "Feitkoppelingen"));
    EXPECT_TRUE(file.IederHeeftTegenhanger());
    EXPECT_EQ(file.StandVanBalans(), JoinFile<FEIT_KOPPELING>::BalansStand::Bekend);
    const long grown = ResidentFileKb() - before;
    const long fileKb = long(image.size() / 1024);
    EXPECT_LT(grown, fileKb / 4) << "resident file pages grew by " << grown << " KiB of a " << fileKb << " KiB file";
}

} // namespace
