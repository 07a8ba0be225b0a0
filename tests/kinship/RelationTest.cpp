/*
 * Checks how the kinship between two persons is worked out as pairs of ancestor codes, with the
 * coefficient, notation and Dutch wording drawn from them. In a code 1 is the person, doubling
 * goes to the father and doubling plus one to the mother, so 12 (1, 3, 6, 12) is the mother's
 * father's father. The constructor of Relation does the whole search, either for the nearest
 * kinship or for all lines, and the tests then only read the result. The first tests share a small
 * hand-made family; the later ones use a generated tree of repeated cousin marriages, where the
 * number of lines grows quickly.
 */
#include "kinship/Relation.h"

#include "kinship/KinshipBoom.h"
#include "platform/StwError.h"
#include "reports/StamboomGeneratorFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using kinship::Relation;

namespace {

// One line of kinship: the codes of the common ancestor seen from A and from B, and whether it is
// the full-blood partner of the code before it. The defaulted comparison lets whole vectors be
// compared in one assertion.
struct Code
{
    std::uint64_t a, b;
    bool vol;
    friend bool operator==(const Code&, const Code&) = default;
};

// Copies the codes in the order Relation gives them, so a comparison also checks that order.
std::vector<Code> Codes(const Relation& r)
{
    std::vector<Code> uit;
    for (std::size_t i = 0; i < r.Count(); ++i)
        uit.push_back({r.KinCodeAt(i), r.KinCodeBAt(i), r.FullBloodAt(i)});
    return uit;
}

// Two brothers S1 and S2 (sons of GF and GM); S1's children C1 and D1 with W1
// and H with W3; S2's son C2 with W2 (linked with reliability 2); Z stands
// alone. G's grandson P and G's descendants R and R2 give codes with long B
// numbers.
struct Familie : ::testing::Test
{
    // Must stay the first member: the person numbers below are initialised through it, in order of
    // declaration.
    KinshipBoom t;
    std::uint32_t GF = t.Man(), GM = t.Vrouw();
    std::uint32_t S1 = t.Kind(true, GF, GM), S2 = t.Kind(true, GF, GM);
    std::uint32_t W1 = t.Vrouw(), W2 = t.Vrouw(), W3 = t.Vrouw();
    // C2 is made without parents because Kind gives links reliability 0; the constructor adds his
    // links.
    std::uint32_t C1 = t.Kind(true, S1, W1), D1 = t.Kind(false, S1, W1), C2 = t.Man(),
                  H = t.Kind(true, S1, W3);
    std::uint32_t Z = t.Man();
    // P's father's father is G; R's father's father's father and mother's
    // father's father are G's sons Sa and Sb.
    std::uint32_t G = t.Man(), Fp = t.Kind(true, G, 0), P = t.Kind(true, Fp, 0), Sa = t.Kind(true, G, 0),
                  Sb = t.Kind(true, G, 0), RF = t.Kind(true, Sa, 0), RM = t.Kind(false, Sb, 0),
                  R = t.Kind(true, RF, RM);
    // R2: G is its father's father's father (8) and, through its mother, 200
    // (mother, father, father, mother, father, father, father).
    std::uint32_t R2FF = t.Kind(true, G, 0), R2F = t.Kind(true, R2FF, 0), f6 = t.Kind(true, G, 0),
                  f5 = t.Kind(true, f6, 0), m4 = t.Kind(false, f5, 0), f3 = t.Kind(true, 0, m4),
                  f2 = t.Kind(true, f3, 0), m1 = t.Kind(false, f2, 0), R2 = t.Kind(true, R2F, m1);

    // Runs after all persons exist and before the first Boom(), which fills the tree once; a link
    // added after that call would not reach it.
    Familie()
    {
        t.Ouder(C2, S2, 2);
        t.Ouder(C2, W2);
    }
    const Stamboom* Boom() { return &t.Boom(); }
};

TEST_F(Familie, CodesCoefficientAndNotationOfNearRelatives)
{
    // One pair of persons with the outcome for all lines; the nearest outcome is derived from it
    // in the loop.
    struct Geval
    {
        const char* naam;
        std::uint32_t a, b;
        std::vector<Code> codes;
        // The sum over all codes of 2 to the power -(steps up from A + steps up from B). First
        // cousins: 4.04 and 5.05 each give 2^-(2+2) = 0.0625, together 0.125.
        double coefficient;
        // One text per code: A, a point and B in at least two digits. The part for B is left out
        // when B is itself the ancestor (code 1).
        std::vector<const char*> notatie;
        const char* metPartner;   // code 0 with its partner
        const char* omschrijving; // code 0 in form 2
    };
    // Full siblings have no 4.04 for their shared grandfather, since that line would pass through
    // their father on both sides.
    const Geval gevallen[] = {
        {"self", C1, C1, {{1, 1, false}}, 1.0, {"1"}, "1", "proband"},
        {"full siblings", C1, D1, {{2, 2, false}, {3, 3, true}}, 0.5, {"2.02", "3.03"}, "2.02 3.03", "zus"},
        {"half siblings through the father",
         C1,
         H,
         {{2, 2, false}},
         0.25,
         {"2.02"},
         "2.02",
         "[half] broer (halfbroer van vaderskant)"},
        {"the child's father", C1, S1, {{2, 1, false}}, 0.5, {"2"}, "2", "vader"},
        {"the father's child", S1, D1, {{1, 2, false}}, 0.5, {"1.02"}, "1.02", "dochter"},
        {"first cousins through full brothers",
         C1,
         C2,
         {{4, 4, false}, {5, 5, true}},
         0.125,
         {"4.04", "5.05"},
         "4.04 5.05",
         "neef (zoon van vaders broer)"},
        {"one ancestor twice: a run of width 2",
         P,
         R,
         {{4, 8, false}, {4, 12, false}},
         0.03125 + 0.03125,
         {"4.08", "4.12"},
         "4.08",
         "achterneef (zoon van vaders halfbroer zijn zoon)"},
        {"a run takes the width of its first code",
         P,
         R2,
         {{4, 8, false}, {4, 200, false}},
         0.03125 + std::ldexp(1.0, -9),
         {"4.08", "4.200"},
         "4.08",
         "achterneef (zoon van vaders halfbroer zijn zoon)"},
    };
    for (const Geval& g : gevallen) {
        for (const bool dichtst : {true, false}) {
            // The 0 for the number of generations sets no limit that these cases meet: code 200
            // lies seven steps up.
            const Relation r(Boom(), g.a, g.b, 0, dichtst);
            // Nearest: the first code and at most its partner.
            const bool eenCode = dichtst && g.codes.size() == 2 && !g.codes[1].vol;
            // For P and R the nearest result drops 4.12, which is not a full-blood partner of
            // 4.08; for full siblings 3.03 stays beside 2.02.
            const std::vector<Code> verwacht(g.codes.begin(), eenCode ? g.codes.begin() + 1 : g.codes.end());
            ASSERT_EQ(Codes(r), verwacht) << g.naam << " " << dichtst;
            EXPECT_TRUE(r.HasKinship());
            EXPECT_FALSE(r.Cut() || r.Stopped()) << g.naam;
            // The expected sum covers all lines, so it does not hold where the nearest result has
            // dropped a code.
            if (!dichtst) {
                EXPECT_DOUBLE_EQ(r.Coefficient(), g.coefficient) << g.naam;
            }
            for (std::size_t i = 0; i < r.Count(); ++i) {
                EXPECT_EQ(r.KinCodeText(i, false), QString::fromUtf8(g.notatie[i])) << g.naam << " " << i;
                EXPECT_DOUBLE_EQ(r.CoefficientAt(i),
                                 std::ldexp(1.0, -(Generatie(r.KinCodeAt(i)) + Generatie(r.KinCodeBAt(i)))));
            }
            EXPECT_EQ(r.KinCodeText(0, true), QString::fromUtf8(g.metPartner)) << g.naam;
            EXPECT_EQ(r.Description(0), QString::fromUtf8(g.omschrijving)) << g.naam;
        }
    }
}

TEST_F(Familie, AncestorsReliabilityAndWordingPerCode)
{
    // The first code runs through the grandfather (4.04), its full-blood partner through the
    // grandmother (5.05).
    const Relation r(Boom(), C1, C2, 6, true);
    ASSERT_EQ(r.Count(), 2u);
    EXPECT_EQ(r.AncestorAt(0), GF);
    EXPECT_EQ(r.AncestorAt(1), GM);
    // The least reliable link of both lines: C2's link to its father.
    EXPECT_EQ(r.UncertainAt(0), 2u);
    // Both lines contain the link from C2 to S2 with value 2; the other links on them have 0, so
    // the highest value decides.
    EXPECT_EQ(r.UncertainAt(1), 2u);
    EXPECT_EQ(r.Codes()[1].CodeA(), 5u);
    EXPECT_EQ(r.Codes()[1].CodeB(), 5u);
    struct Vorm
    {
        std::size_t i;
        int vorm;
        const char* tekst;
    };
    // Form 0 is the short name, 1 the path in words and 2 both together; a number outside these
    // gives an empty text instead of an exception.
    const Vorm vormen[] = {{0, 0, "neef"},
                           {0, 1, "zoon van vaders broer"},
                           {1, 2, "neef (zoon van vaders broer)"},
                           {0, 3, ""},
                           {1, -1, ""}};
    for (const Vorm& v : vormen)
        EXPECT_EQ(r.Description(v.i, v.vorm), QString::fromUtf8(v.tekst)) << v.i << v.vorm;
    // Not within two generations: no kinship.
    EXPECT_FALSE(Relation(Boom(), C1, C2, 2, true).HasKinship());
    // The limit counts the person's own generation as the first, so grandparents, two steps up,
    // need a limit of 3.
    EXPECT_TRUE(Relation(Boom(), C1, C2, 3, true).HasKinship());
}

TEST_F(Familie, WithoutKinshipEveryIndexedAccessorThrows)
{
    const Stamboom* boom = Boom();
    // The last two cases pass the same number twice: even the kinship of a person with himself
    // (1.01 steps apart) is not reported without a tree that holds that person.
    const std::pair<const char*, std::function<std::unique_ptr<Relation>()>> zonder[] = {
        {"unrelated", [&] { return std::make_unique<Relation>(boom, C1, Z, 0, true); }},
        {"unrelated, all lines", [&] { return std::make_unique<Relation>(boom, C1, W2, 0, false); }},
        {"person 0", [&] { return std::make_unique<Relation>(boom, 0, C1, 0, true); }},
        {"not in the tree", [&] { return std::make_unique<Relation>(boom, 999, 999, 0, true); }},
        {"no tree", [&] { return std::make_unique<Relation>(nullptr, C1, C1, 0, true); }},
    };
    // Only the accessors that take an index are listed; HasKinship, Count and Coefficient must
    // answer without an exception.
    const std::function<void(const Relation&)> toegang[] = {
        [](const Relation& r) { r.KinCodeAt(0); },         [](const Relation& r) { r.KinCodeBAt(0); },
        [](const Relation& r) { r.UncertainAt(0); },       [](const Relation& r) { r.FullBloodAt(0); },
        [](const Relation& r) { r.CoefficientAt(0); },     [](const Relation& r) { r.AncestorAt(0); },
        [](const Relation& r) { r.KinCodeText(0, true); }, [](const Relation& r) { r.Description(0, 2); },
    };
    for (const auto& [naam, maak] : zonder) {
        const std::unique_ptr<Relation> gemaakt = maak();
        const Relation& r = *gemaakt;
        EXPECT_FALSE(r.HasKinship()) << naam;
        EXPECT_EQ(r.Count(), 0u) << naam;
        EXPECT_EQ(r.Coefficient(), 0.0) << naam;
        for (const auto& f : toegang) {
            try {
                f(r);
                // Reached only when the accessor returned normally, which would mean that it
                // handed out a value for a code that does not exist.
                ADD_FAILURE() << naam << ": no exception";
            } catch (const StwError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Geen verwantschap tussen de personen.")) << naam;
            }
        }
    }
}

TEST(RelationLines, NearestKeepsAtMostTwoCodesAllLinesSkipLinesThroughOnePerson)
{
    TempDir dir;
    const std::uint32_t generaties = 6;
    const auto boom = MaakNeefNichtBoom(dir.FilePath(QStringLiteral("NeefNicht.stwf")), generaties);
    ASSERT_TRUE(boom);
    // The youngest and her father's sister (cousins married in every generation).
    const std::uint32_t tante = 7 + 4 * (generaties - 1);
    const Relation dichtst(boom.get(), 1, tante, 0, true);
    const Relation alle(boom.get(), 1, tante, 0, false);
    ASSERT_TRUE(dichtst.HasKinship());
    EXPECT_LE(dichtst.Count(), 2u);
    EXPECT_GT(alle.Count(), 2u);
    // Both ways of searching must put the same code first, so the nearest kinship does not depend
    // on the choice.
    EXPECT_EQ(dichtst.KinCodeAt(0), alle.KinCodeAt(0));
    EXPECT_EQ(dichtst.KinCodeBAt(0), alle.KinCodeBAt(0));
    EXPECT_GT(alle.Coefficient(), dichtst.Coefficient());
    // No two codes of all lines share a person below the ancestor on both sides.
    for (std::size_t i = 0; i < alle.Count(); ++i) {
        // Each list follows a code up from its person and ends with the common ancestor, which is
        // why the loops below leave out the last entry of both.
        const kinship::AscentList a(boom.get(), 1, alle.KinCodeAt(i)),
            b(boom.get(), tante, alle.KinCodeBAt(i));
        ASSERT_EQ(a.PersonAt(a.Count() - 1), b.PersonAt(b.Count() - 1));
        for (std::size_t x = 0; x + 1 < a.Count(); ++x)
            for (std::size_t y = 0; y + 1 < b.Count(); ++y)
                EXPECT_NE(a.PersonAt(x), b.PersonAt(y)) << i;
    }
    // Display order: by A, the full-blood partner right after its first partner.
    for (std::size_t i = 1; i < alle.Count(); ++i) {
        // A father's code is even and the mother's is one higher, on both sides: 4.04 is followed
        // by 5.05.
        if (alle.FullBloodAt(i)) {
            EXPECT_EQ(alle.KinCodeAt(i), alle.KinCodeAt(i - 1) + 1);
            EXPECT_EQ(alle.KinCodeBAt(i), alle.KinCodeBAt(i - 1) + 1);
        } else {
            // Clearing the lowest bit treats a father and mother pair as one position, so 4.12 may
            // follow 5.05: 4 is compared with 4, not with 5.
            EXPECT_GE(alle.KinCodeAt(i) & ~std::uint64_t(1), alle.KinCodeAt(i - 1) & ~std::uint64_t(1));
        }
    }
}

TEST(RelationCost, ACapCutsAndAStopTokenEndsARun)
{
    TempDir dir;
    const auto boom = MaakNeefNichtBoom(dir.FilePath(QStringLiteral("NeefNicht.stwf")), 40);
    ASSERT_TRUE(boom);
    const std::uint32_t tante = 7 + 4 * 39;
    // The empty stop token can never ask for a stop, so only the cap of 500 can end this search
    // early. Cut and Stopped tell the two endings apart.
    const Relation klein(boom.get(), 1, tante, 0, false, {}, 500);
    EXPECT_TRUE(klein.Cut());
    EXPECT_FALSE(klein.Stopped());

    std::stop_source vooraf;
    vooraf.request_stop();
    // A stop requested beforehand still yields a usable object that reports itself as stopped.
    const Relation gestopt(boom.get(), 1, tante, 0, false, vooraf.get_token());
    EXPECT_TRUE(gestopt.Stopped());

    // Stopped by another thread while it runs: all lines of 40 generations of
    // cousin marriages take far longer than the stop takes to arrive.
    std::atomic<bool> begonnen{false};
    std::unique_ptr<Relation> uit;
    // The thread passes its own stop token to the lambda, so request_stop below reaches the
    // search. It is declared after the variables it refers to and is therefore joined before they
    // are destroyed, also when an assertion leaves the test early.
    std::jthread werker([&](std::stop_token stop) {
        begonnen = true;
        uit = std::make_unique<Relation>(boom.get(), 1, tante, 0, false, stop);
    });
    while (!begonnen)
        std::this_thread::yield();
    werker.request_stop();
    // The result may only be read after the join; until then the worker may still be writing the
    // pointer.
    werker.join();
    ASSERT_TRUE(uit);
    EXPECT_TRUE(uit->Stopped());
    // The run ended through the stop and not because it reached the default cap.
    EXPECT_FALSE(uit->Cut());
}

} // namespace
