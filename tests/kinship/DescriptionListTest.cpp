/*
 * Checks how a pair of ancestor numbers becomes a Dutch kinship word and a path. A is the number
 * of the common ancestor seen from the proband and B the same ancestor seen from the relative,
 * where 1 is the person, 2n the father of n and 2n + 1 the mother. The tests first hold the fixed
 * table against its rules and against spelled rows, then ask for wording beyond it, where names
 * are composed or a degree is given. The last ones go through the translation table and a person
 * record; both rest on settings shared by the process, which their fixtures reset.
 */
#include "kinship/DescriptionList.h"

#include "base/Translate.h"
#include "person/KinPair.h"
#include "person/PersoonRec.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using kinship::DescriptionList;
using kinship::KinTerm;

namespace {

const DescriptionList& Lijst()
{
    return DescriptionList::Instance();
}

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// The counts follow from the key rules below: 31 ancestor keys with one row each and 160 other
// keys with six, so 31 + 960 = 991 rows and 191 keys.
TEST(KinTermTable, RowsKeysAndOrder)
{
    const std::vector<KinTerm>& t = Lijst().KinTermTable();
    ASSERT_EQ(t.size(), 991u);
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::set<std::pair<std::uint32_t, std::uint32_t>>>
        sleutels;
    for (std::size_t i = 0; i < t.size(); ++i) {
        sleutels[{t[i].A, t[i].B}].insert({t[i].Sex, t[i].FullBlood});
        if (i > 0) {
            // Strictly ascending, so no row occurs twice, and the first row of a six-row key is
            // the female half-blood one.
            EXPECT_LT(std::tie(t[i - 1].A, t[i - 1].B, t[i - 1].Sex, t[i - 1].FullBlood),
                      std::tie(t[i].A, t[i].B, t[i].Sex, t[i].FullBlood));
        }
    }
    EXPECT_EQ(sleutels.size(), 191u);
    const std::set<std::pair<std::uint32_t, std::uint32_t>> zes{{0, 0}, {0, 1}, {1, 0},
                                                                {1, 1}, {2, 0}, {2, 1}};
    for (const auto& [sleutel, rijen] : sleutels) {
        const auto [a, b] = sleutel;
        // B = 1 means the relative is the proband or an ancestor. The parity of A already tells
        // father from mother, so one row is enough.
        if (b == 1) {
            EXPECT_TRUE(a >= 1 && a <= 31) << a;
            EXPECT_EQ(rijen, (std::set<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}})) << a;
            continue;
        }
        EXPECT_EQ(rijen, zes) << a << "." << b;
        // Both numbers point to the same ancestor, and an even number is a man, an odd one a
        // woman, so the parities must agree. A = 1 is exempt: the proband's own number says
        // nothing about sex.
        EXPECT_EQ(a % 2 == b % 2 || a == 1, true) << a << "." << b;
        // The table reaches three generations on both sides; with A in the fourth, 16 to 31, B
        // goes no further than 7.
        EXPECT_TRUE((a == 1 && b <= 15) || (a <= 15 && b <= 15) || (a >= 16 && a <= 31 && b <= 7))
            << a << "." << b;
    }
}

// Derives the expected name of each row from generations and sex alone, so a wrong word anywhere
// in the table shows up, not just in the spelled rows.
TEST(KinTermTable, EveryNameAsTheGenerationsAndSexGiveIt)
{
    // By the generations of A and B: the female, male and unknown-sex word, and
    // for siblings the half-blood words.
    struct Naam
    {
        int gA, gB;
        // Indexed by Sex: 0 female, 1 male, 2 unknown.
        const char* vol[3];
        // Filled for siblings only; elsewhere the null pointers make the check fall back on vol.
        const char* half[3];
    };
    const Naam namen[] = {
        {0, 1, {"dochter", "zoon", "kind"}, {}},
        {0, 2, {"kleindochter", "kleinzoon", "kleinkind"}, {}},
        {0, 3, {"achterkleindochter", "achterkleinzoon", "achterkleinkind"}, {}},
        {1, 1, {"zus", "broer", "broer of zus"}, {"[half] zus", "[half] broer", "[half] broer of -zus"}},
        {2, 1, {"tante", "oom", "oom of tante"}, {}},
        {3, 1, {"oudtante", "oudoom", "oudoom of oudtante"}, {}},
        {4, 1, {"overoudtante", "overoudoom", "overoudoom of overoudtante"}, {}},
        {1, 2, {"nicht", "neef", "neef of nicht"}, {}},
        {2, 2, {"nicht", "neef", "neef of nicht"}, {}},
        {1, 3, {"achternicht", "achterneef", "achterneef of achternicht"}, {}},
        {2, 3, {"achternicht", "achterneef", "achterneef of achternicht"}, {}},
        {3, 2, {"achternicht", "achterneef", "achterneef of achternicht"}, {}},
        {3, 3, {"achternicht", "achterneef", "achterneef of achternicht"}, {}},
        {4, 2, {"achternicht", "achterneef", "achterneef of achternicht"}, {}},
    };
    // Indexed by generation and then by the last bit of A, so the man comes first, the reverse of
    // the order by Sex. For example, 13 is in generation 3 and odd: overgrootmoeder. The proband,
    // number 1, is odd whatever the sex, so both entries are alike.
    const char* const voorouders[][2] = {{"proband", "proband"},
                                         {"vader", "moeder"},
                                         {"grootvader", "grootmoeder"},
                                         {"overgrootvader", "overgrootmoeder"},
                                         {"betovergrootvader", "betovergrootmoeder"}};
    for (const KinTerm& r : Lijst().KinTermTable()) {
        const int gA = Generatie(r.A), gB = Generatie(r.B);
        if (gB == 0) {
            EXPECT_EQ(r.Name, U(voorouders[gA][r.A & 1])) << r.A;
            EXPECT_EQ(r.Path.isEmpty(), gA <= 1) << r.A;
            continue;
        }
        const Naam* n = nullptr;
        for (const Naam& kandidaat : namen)
            if (kandidaat.gA == gA && kandidaat.gB == gB) n = &kandidaat;
        // A pair of generations without an entry in namen fails here instead of being skipped.
        ASSERT_NE(n, nullptr) << r.A << "." << r.B;
        // For a half-blood nephew or uncle the name is the same as for full blood; there only the
        // path tells the difference.
        const char* verwacht = !r.FullBlood && n->half[0] ? n->half[r.Sex] : n->vol[r.Sex];
        EXPECT_EQ(r.Name, U(verwacht)) << r.A << "." << r.B << " " << r.Sex << r.FullBlood;
        // Only the proband's children and full siblings have no path.
        EXPECT_EQ(r.Path.isEmpty(), (gA == 0 && gB == 1) || (gA == 1 && gB == 1 && r.FullBlood))
            << r.A << "." << r.B;
    }
}

// One table key with its expected name and path; an empty pad means that the row has no path.
struct Rij
{
    std::uint64_t a, b;
    std::uint32_t sex, vol;
    const char* naam;
    const char* pad;
};

TEST(KinTermTable, SpelledRowsAndOnePathOfEveryShape)
{
    // To read a row, halve the number until 1 is left. For (5, 11): 5 is the proband's father's
    // mother. From the relative, 11 goes through 5 and 2, so it is his father's mother's mother.
    // His father's mother is thus a sister of the proband's father, which gives "zoon van vaders
    // zuster haar zoon".
    const Rij rijen[] = {
        // The rows spelled out for the table.
        {1, 1, 0, 1, "proband", ""},
        {2, 1, 0, 1, "vader", ""},
        {13, 1, 0, 1, "overgrootmoeder", "moeders vader zijn moeder"},
        {31, 1, 0, 1, "betovergrootmoeder", "moeder van moeders moeder haar moeder"},
        {1, 6, 1, 0, "kleinzoon", "zoon van dochter"},
        {1, 6, 1, 1, "kleinzoon", "zoon van dochter"},
        {1, 13, 1, 0, "achterkleinzoon", "zoon van zoons dochter"},
        {1, 13, 1, 1, "achterkleinzoon", "zoon van zoons dochter"},
        {2, 2, 0, 0, "[half] zus", "halfzus van vaderskant"},
        {2, 2, 0, 1, "zus", ""},
        {2, 2, 1, 0, "[half] broer", "halfbroer van vaderskant"},
        {2, 2, 1, 1, "broer", ""},
        {2, 2, 2, 0, "[half] broer of -zus", "halfbroer of -zus van vaderskant"},
        {2, 2, 2, 1, "broer of zus", ""},
        {3, 5, 1, 0, "neef", "zoon van halfbroer van moederskant"},
        {3, 5, 1, 1, "neef", "zoon van broer"},
        {2, 12, 1, 0, "achterneef", "zoon van halfbroers dochter"},
        {2, 12, 1, 1, "achterneef", "zoon van broers dochter"},
        {6, 2, 1, 0, "oom", "moeders halfbroer van vaderskant"},
        {6, 2, 1, 1, "oom", "moeders broer"},
        {5, 11, 1, 0, "achterneef", "zoon van vaders halfzuster haar zoon"},
        {5, 11, 1, 1, "achterneef", "zoon van vaders zuster haar zoon"},
        {9, 3, 1, 0, "oudoom", "vaders vader zijn halfbroer"},
        {9, 3, 1, 1, "oudoom", "vaders vader zijn broer"},
        {12, 10, 1, 0, "achterneef", "zoon van moeders vader zijn halfzusters zoon"},
        {12, 10, 1, 1, "achterneef", "zoon van moeders vader zijn zusters zoon"},
        {20, 2, 1, 0, "overoudoom", "halfbroer van vaders moeder haar vader"},
        {20, 2, 1, 1, "overoudoom", "broer van vaders moeder haar vader"},
        {27, 7, 1, 0, "achterneef", "zoon van de halfzus van moeders vader zijn moeder"},
        {27, 7, 1, 1, "achterneef", "zoon van de zus van moeders vader zijn moeder"},
        // The other shapes of path.
        {6, 1, 0, 1, "grootvader", "moeders vader"},
        {16, 1, 0, 1, "betovergrootvader", "vader van vaders vader zijn vader"},
        {1, 3, 2, 1, "kind", ""},
        {1, 5, 0, 0, "kleindochter", "dochter van zoon"},
        {4, 4, 1, 1, "neef", "zoon van vaders broer"},
        {7, 5, 0, 0, "nicht", "dochter van moeders halfbroer"},
        {10, 6, 1, 1, "achterneef", "zoon van vaders moeder haar zus"},
        {10, 6, 1, 0, "achterneef", "zoon van vaders moeder haar halfzus"},
        {7, 3, 2, 1, "oom of tante", "moeders broer of zus"},
        {7, 3, 2, 0, "oom of tante", "moeders halfbroer of halfzus van moederskant"},
        {11, 3, 0, 0, "oudtante", "vaders moeder haar halfzus"},
        {17, 3, 0, 1, "overoudtante", "zus van vaders vader zijn vader"},
    };
    for (const Rij& r : rijen) {
        const QString naam = U(r.naam), pad = U(r.pad);
        // Form 0 gives the name, form 1 the path and form 2 both, as in "oom (moeders broer)".
        // Without a path, form 1 is empty and form 2 is the bare name, with no parentheses.
        EXPECT_EQ(Lijst().RelationText(r.a, r.b, r.sex, r.vol, 0, true), naam) << r.a << "." << r.b;
        EXPECT_EQ(Lijst().RelationText(r.a, r.b, r.sex, r.vol, 1, true), pad) << r.a << "." << r.b;
        EXPECT_EQ(Lijst().RelationText(r.a, r.b, r.sex, r.vol, 2, true),
                  pad.isEmpty() ? naam : naam + QStringLiteral(" (") + pad + QStringLiteral(")"))
            << r.a << "." << r.b;
    }
}

// Covers fallbacks inside the table, composed names for far ancestors, degrees for far relatives,
// and input that has no wording.
TEST(DescriptionList, WordingOutsideAndAcrossTheTable)
{
    struct Geval
    {
        const char* naam;
        std::uint64_t a, b;
        std::uint32_t sex;
        bool vol;
        int vorm;
        bool graad;
        const char* verwacht;
    };
    // A 64-bit one, as the shifts by 40 and 62 below would not fit an int.
    const std::uint64_t e = 1;
    // The degree is the sum of both generations: (40, 24) gives 5 + 4 = 9, (16, 16) gives 4 + 4 =
    // 8. Form 0 shortens it to "8ste gr.". Switching graad off empties the text for (16, 16), but
    // not for the descendant (1, 16). Inside the table an ancestor's number decides father or
    // mother; beyond it sex does, so 32 with sex 0 is "oudmoeder" although 32 is even.
    const Geval gevallen[] = {
        {"father, any sex", 2, 1, 1, false, 0, true, "vader"},
        {"mother in form 2: no parentheses", 3, 1, 1, true, 2, true, "moeder"},
        {"half brother with path", 2, 2, 1, false, 2, true, "[half] broer (halfbroer van vaderskant)"},
        {"full brother", 2, 2, 1, true, 0, true, "broer"},
        {"uncle or aunt, path", 4, 2, 2, true, 1, true, "vaders broer of zus"},
        {"a missing sex: the key's first row", 5, 1, 2, false, 0, true, "grootmoeder"},
        {"sex outside 0 to 2: the first row", 4, 4, 7, false, 0, true, "nicht"},
        {"generation 5, sex decides", 32, 1, 0, true, 0, true, "oudmoeder"},
        {"generation 5, odd number, sex 0", 63, 1, 0, true, 2, true, "oudmoeder"},
        {"2^40", e << 40, 1, 1, true, 1, true, "vooroudbetovergrootvader"},
        {"2^62", e << 62, 1, 2, true, 0, true, "vooredelstamoudgrootouder"},
        {"64 with unknown sex", 64, 1, 2, false, 0, false, "oudgrootouder"},
        {"(128,128)", 128, 128, 1, true, 2, true, "verwant in 14de graad"},
        {"(1024,1024) short", 1024, 1024, 1, true, 0, true, "20ste gr."},
        {"(16,16)", 16, 16, 0, true, 2, true, "verwant in 8ste graad"},
        {"(16,16) short", 16, 16, 0, true, 0, true, "8ste gr."},
        {"(16,16) without the collateral degree", 16, 16, 0, true, 2, false, ""},
        {"(40,24)", 40, 24, 0, true, 1, true, "verwant in 9de graad"},
        {"parities differ", 33, 22, 0, true, 2, true, ""},
        {"a descendant far down", 1, 16, 1, true, 2, false, "verwant in 4de graad"},
        {"19de", e << 10, e << 9, 1, true, 1, true, "verwant in 19de graad"},
        {"unknown form", 2, 2, 1, true, 3, true, ""},
        {"negative form", 2, 2, 1, true, -1, true, ""},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(Lijst().RelationText(g.a, g.b, g.sex, g.vol, g.vorm, g.graad), U(g.verwacht)) << g.naam;
    // The path can also be asked for directly; it is the text that form 2 puts between
    // parentheses.
    EXPECT_EQ(Lijst().RelationPath(2, 2, 0, false, true), QStringLiteral("halfzus van vaderskant"));
}

struct MetVertaling : ::testing::Test
{
    TempDir dir;
    // The translation table is shared by the process; left loaded, it would change the Dutch words
    // other tests expect.
    void TearDown() override { Translate::Instance().Clear(); }
};

TEST_F(MetVertaling, EveryWordGoesThroughTheTranslationTable)
{
    // Each line pairs a Dutch text with its translation, both quoted.
    ASSERT_TRUE(Translate::Instance().LoadTable(
        dir.Write("t.qtr",
                  "\"oom\" \"uncle\"\r\n\"moeders broer\" \"mother's brother\"\r\n\"verwant in\" \"related "
                  "in\"\r\n\"ste\" \"th\"\r\n\"graad\" \"degree\"\r\n\"vader\" \"father\"\r\n\"oud\" "
                  "\"great3\"\r\n"),
        QString()));
    // A path is looked up as one phrase, "moeders broer". A degree or far ancestor is put together
    // from separately translated pieces: "verwant in", 8, "ste" and "graad", or "oud" and "vader".
    EXPECT_EQ(Lijst().RelationText(6, 2, 1, true, 2, true), QStringLiteral("uncle (mother's brother)"));
    EXPECT_EQ(Lijst().RelationText(16, 16, 1, true, 2, true), QStringLiteral("related in 8th degree"));
    EXPECT_EQ(Lijst().RelationText(32, 1, 1, true, 0, true), QStringLiteral("great3father"));
}

struct Geinstalleerd : ::testing::Test
{
    // Takes the installed wording away again, since it is not tied to one record and the test
    // below starts by expecting none.
    void TearDown() override { InstalleerVerwantschapBenaming(nullptr); }
};

// Before the installation the record answers an empty text. Afterwards the first argument asks for
// full blood, the second adds the path and the third allows a degree.
TEST_F(Geinstalleerd, APersonRecordWordsItsKinshipOnceTheListIsInstalled)
{
    PERSOON_REC r(7);
    r.Persoon.Geslacht = GeslachtMan;
    r.ZetCodeA(KinPair(2, 2));
    EXPECT_TRUE(r.VerwantschapTekst(false, false, 1).isEmpty());
    kinship::InstalleerKinshipWording();
    EXPECT_EQ(r.VerwantschapTekst(false, false, 1), QStringLiteral("[half] broer"));
    EXPECT_EQ(r.VerwantschapTekst(false, true, 1), QStringLiteral("[half] broer (halfbroer van vaderskant)"));
    EXPECT_EQ(r.VerwantschapTekst(true, false, 1), QStringLiteral("broer"));
    // The first argument stays false in the next call, so "broer" without "[half]" comes from the
    // full-blood mark in this second code.
    r.ZetCodeB(KinPair(3, 3, 0, true)); // the second partner's line: full blood
    EXPECT_EQ(r.VerwantschapTekst(false, false, 1), QStringLiteral("broer"));
    // Outside the table, so only a degree is left: 4 + 4 = 8. With the third argument 0 that falls
    // away too.
    r.ZetCodeA(KinPair(16, 16));
    EXPECT_EQ(r.VerwantschapTekst(false, false, 1), QStringLiteral("8ste gr."));
    EXPECT_TRUE(r.VerwantschapTekst(false, false, 0).isEmpty()); // no degree asked
}

} // namespace
