// Condition records as a damaged or foreign tree may hold them (unknown
// categories, fields and operators, any value text, number and flags) tested
// against the persons of a small tree under the address and undefined-behaviour
// sanitizers: nothing throws and nothing reads out of bounds, alone, in a
// selection and in a run.

#include "groups/SelectieBoom.h"

#include "groups/Selectie.h"
#include "groups/SelectieRun.h"
#include "tree/StamboomOpslag.h"

#include <random>

namespace {

// One list serves both the field and the operator of a condition, so codes that belong to one role
// also turn up in the other. It closes with 0 and both ends of the 32-bit range.
const std::int32_t kCodes[] = {
    -1000, -999, -997, -996, -994, -992, -991,      -990,     -989, -988, -987, -986, -985, -984, -983, -982,
    -980,  -978, -977, -976, -975, -974, -969,      -968,     -967, -966, -965, -964, -963, -962, 1,    2,
    3,     6,    8,    9,    10,   12,   13,        16,       17,   18,   20,   21,   27,   29,   32,   34,
    35,    36,   37,   38,   39,   41,   46,        49,       50,   53,   54,   61,   69,   70,   71,   72,
    73,    74,   75,   76,   77,   78,   81,        86,       88,   89,   93,   95,   96,   100,  101,  104,
    105,   106,  107,  114,  115,  127,  130,       131,      132,  133,  134,  141,  142,  143,  144,  145,
    146,   147,  148,  149,  150,  151,  152,       153,      154,  156,  157,  158,  159,  164,  165,  166,
    168,   169,  170,  171,  172,  173,  174,       175,      176,  251,  256,  259,  263,  266,  270,  273,
    274,   277,  278,  279,  280,  281,  282,       283,      284,  288,  289,  290,  297,  299,  383,  470,
    502,   504,  510,  515,  516,  0,    INT32_MIN, INT32_MAX};

// Adds nothing to the fixture; it only gives these tests their own suite name.
class SelectieFuzz : public SelectieBoom
{
};

TEST_F(SelectieFuzz, RandomConditionRecordsNeverThrowOrCrash)
{
    // A fixed seed makes each run draw the same records, so a failure can be repeated.
    std::mt19937 random(11103);
    const char16_t letters[] = u"aAe 1-\u00e9JnsDmk ";
    std::vector<PERSOON_REC> personen;
    for (std::uint32_t n = 1; n <= 7; ++n)
        personen.push_back(Rec(n));
    personen.push_back(PERSOON_REC(99)); // not in the tree
    personen.push_back(PERSOON_REC());
    for (int i = 0; i < 2500; ++i) {
        Selectie selectie(*boom);
        const int aantal = 1 + int(random() % 3);
        for (int k = 0; k < aantal; ++k) {
            Conditie<char16_t> c(0, 0);
            // Fills the whole object with random bytes first, so flags and other members not set
            // below keep arbitrary values. Unsigned char is a type the language lets alias the
            // bytes of an object.
            auto* bytes = reinterpret_cast<unsigned char*>(&c);
            for (std::size_t b = 0; b < sizeof c; ++b)
                bytes[b] = static_cast<unsigned char>(random());
            // Three in four records are rule conditions; the rest get a random byte as their kind.
            c.soort = random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : ConditieSoortRegel;
            // One record in eight keeps its raw bytes, including a text that need not end in a
            // zero.
            if (random() % 8 != 0) {
                c.regel.rubriek = kCodes[random() % std::size(kCodes)];
                c.regel.token = kCodes[random() % std::size(kCodes)];
                // Runs from -2000 up to -1975.
                c.regel.conditie = static_cast<std::int16_t>(-2000 + int(random() % 26));
                const int lengte = int(random() % 8);
                // Writes kMaxTekst + 1 units: lengte letters, then zeros. With lengte 3 that is
                // three letters and zeros from index 3 on. The "- 1" leaves the literal's own
                // terminator out of the draw.
                for (int t = 0; t < ConditieRegel::kMaxTekst + 1; ++t)
                    c.regel.waarde[t] = t < lengte ? letters[random() % (std::size(letters) - 1)] : u'\0';
                // Gives -1 to 4; in the other half of the cases the random bytes stay.
                if (random() % 2) c.regel.getal = static_cast<std::int32_t>(random() % 6) - 1;
            }
            selectie.Add(c);
        }
        SelectieRun run(selectie);
        for (const PERSOON_REC& p : personen) {
            bool alleen = false, inRun = false;
            ASSERT_NO_THROW(alleen = selectie.Matches(p));
            ASSERT_NO_THROW(inRun = run.Matches(p));
            // Random conditions have no known right answer, so the check is that the selection and
            // the run agree.
            EXPECT_EQ(alleen, inRun);
            // aantal is at least 1, so Add has been called before front() is taken.
            ASSERT_NO_THROW(
                static_cast<void>(selectie.MatchCondition(p, selectie.Condities().front().GetRegel())));
        }
        ASSERT_NO_THROW(static_cast<void>(selectie.NeedsRelations()));
    }
}

TEST(SelectieFuzzTekst, RandomTextsAndValuesNeverThrow)
{
    std::mt19937 random(1103);
    const char16_t letters[] = u"aAe 1-\u00e9\u00c9 ";
    // Yields 0 to 9 letters, so empty texts are compared too.
    const auto tekst = [&] {
        QString t;
        const int n = int(random() % 10);
        for (int i = 0; i < n; ++i)
            t += QChar(letters[random() % (std::size(letters) - 1)]);
        return t;
    };
    for (int i = 0; i < 100000; ++i) {
        const auto op = static_cast<std::int16_t>(-2000 + int(random() % 26));
        // The order in which these arguments are evaluated is unspecified, so another compiler may
        // draw other cases from the same seed.
        ASSERT_NO_THROW(static_cast<void>(CompareText(tekst(), tekst(), op, random() % 2, random() % 2)));
        ConditieRegel regel(random() % 2 ? -980 : 35, -976, op, tekst(), random() % 2, random() % 2);
        regel.getal = static_cast<std::int32_t>(random());
        ASSERT_NO_THROW(static_cast<void>(CompareDate(static_cast<std::uint32_t>(random()), regel)));
    }
}

} // namespace
