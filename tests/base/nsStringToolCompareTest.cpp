#include "base/nsStirwen.h"
#include "base/nsStringTool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using nsStringTool::Compare;

// Sets the digit-aware switch for one test and puts it back afterwards.
class NaturalCompareScope
{
public:
    explicit NaturalCompareScope(bool on) : m_old(nsStirwen::NaturalTextCompare.load())
    {
        nsStirwen::NaturalTextCompare = on;
    }
    ~NaturalCompareScope() { nsStirwen::NaturalTextCompare = m_old; }

private:
    bool m_old;
};

constexpr int kFlags[3] = {0, 1, 33};

struct AgreedPair
{
    const char16_t* a;
    const char16_t* b;
    int plain[3];   // digit-aware off, flags 0, 1, 33
    int natural[3]; // digit-aware on, flags 0, 1, 33
};

// The agreed order of pairs of names, for both methods and each flag value.
// Without digit-aware compare only the ignore-case bit counts.
const AgreedPair kAgreedPairs[] = {
    // case: lower case first; equal when case is ignored
    {u"abc", u"ABC", {-1, 0, 0}, {-1, 0, 0}},
    {u"de Vries", u"De Vries", {-1, 0, 0}, {-1, 0, 0}},
    // accents: the plain letter first; equal only when diacritics are ignored
    {u"e", u"\u00e9", {-1, -1, -1}, {-1, -1, 0}},
    {u"\u00e9", u"E", {1, 1, 1}, {1, 1, 0}},
    {u"M\u00fcller", u"Muller", {1, 1, 1}, {1, 1, 0}},
    {u"\u00e1bc", u"Zeeland", {-1, -1, -1}, {-1, -1, -1}},
    // digits: by value when digit-aware, as characters otherwise
    {u"Jan 2", u"Jan 10", {1, 1, 1}, {-1, -1, -1}},
    {u"a9", u"a10", {1, 1, 1}, {-1, -1, -1}},
    {u"Akte 100", u"Akte 99", {-1, -1, -1}, {1, 1, 1}},
    // leading zeros
    {u"Jan 02", u"Jan 10", {-1, -1, -1}, {-1, -1, -1}},
    {u"Jan 010", u"Jan 9", {-1, -1, -1}, {1, 1, 1}},
    // hyphen and apostrophe count, before the letters
    {u"Jan-Willem", u"Janneke", {-1, -1, -1}, {-1, -1, -1}},
    {u"'t Hart", u"Aalders", {-1, -1, -1}, {-1, -1, -1}},
    {u"d'Ancona", u"Dalen", {-1, -1, -1}, {-1, -1, -1}},
    {u"Jan-Willem", u"JanWillem", {-1, -1, -1}, {-1, -1, -1}},
    // IJ is the letters I and J, so it orders among the I's, before Y
    {u"IJpma", u"Ypma", {-1, -1, -1}, {-1, -1, -1}},
    {u"IJzerman", u"Jansen", {-1, -1, -1}, {-1, -1, -1}},
    {u"IJsselmeer", u"Ijsselmeer", {1, 0, 0}, {1, 0, 0}},
    {u"ijs", u"IJS", {-1, 0, 0}, {-1, 0, 0}},
    // the empty text and equal texts
    {u"", u"a", {-1, -1, -1}, {-1, -1, -1}},
    {u"Pieter", u"Pieter", {0, 0, 0}, {0, 0, 0}},
};

class AgreedPairTest : public ::testing::TestWithParam<AgreedPair>
{
};

TEST_P(AgreedPairTest, OrderForEachFlagAndMethod)
{
    const AgreedPair& p = GetParam();
    for (bool natural : {false, true}) {
        NaturalCompareScope scope(natural);
        const int* expected = natural ? p.natural : p.plain;
        for (int k = 0; k < 3; ++k) {
            const int flags = kFlags[k];
            SCOPED_TRACE(::testing::Message() << "natural " << natural << " flags " << flags);
            EXPECT_EQ(Compare(p.a, p.b, flags), expected[k]);
            EXPECT_EQ(Compare(p.b, p.a, flags), -expected[k]);
            EXPECT_EQ(nsStringTool::CompareText(QStringView(p.a), QStringView(p.b), flags), expected[k]);
            EXPECT_EQ(nsStringTool::CompareStr(QStringView(p.a), p.b, flags), expected[k]);
            // The sort keys order (bytewise) and tie exactly as the comparison.
            const QByteArray ka = nsStringTool::CompareSortKey(QStringView(p.a), flags);
            const QByteArray kb = nsStringTool::CompareSortKey(QStringView(p.b), flags);
            EXPECT_EQ(ka < kb ? -1 : (kb < ka ? 1 : 0), expected[k]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Names, AgreedPairTest, ::testing::ValuesIn(kAgreedPairs));

TEST(Compare, NullOrdersBeforeEveryText)
{
    for (bool natural : {false, true}) {
        NaturalCompareScope scope(natural);
        for (int flags : kFlags) {
            EXPECT_EQ(Compare(nullptr, nullptr, flags), 0);
            EXPECT_EQ(Compare(nullptr, u"", flags), -1);
            EXPECT_EQ(Compare(u"", nullptr, flags), 1);
            EXPECT_EQ(Compare(nullptr, u"a", flags), -1);
            // A text value is never null: the empty value is the empty text.
            EXPECT_EQ(nsStringTool::CompareStr(QString(), u"", flags), 0);
            EXPECT_EQ(nsStringTool::CompareStr(QString(), nullptr, flags), 1);
            EXPECT_EQ(nsStringTool::CompareText(QString(), QStringLiteral(""), flags), 0);
        }
    }
}

TEST(Compare, ResultIsAlwaysMinusOneZeroOrOne)
{
    NaturalCompareScope scope(true);
    EXPECT_EQ(Compare(u"a", u"zzzzzz", 0), -1);
    EXPECT_EQ(Compare(u"zzzzzz", u"a", 0), 1);
}

// Random names from an alphabet full of the awkward cases: case, accents,
// digits with leading zeros, blanks, hyphens, apostrophes and IJ.
std::vector<std::u16string> RandomNames(unsigned seed, int count)
{
    const std::u16string alphabet = u"aAeE\u00e9\u00c9\u00eb0129 -'iIjJyY\u0133";
    std::mt19937 rng(seed);
    std::vector<std::u16string> names;
    for (int k = 0; k < count; ++k) {
        std::u16string s;
        for (unsigned len = rng() % 6; len > 0; --len)
            s.push_back(alphabet[rng() % alphabet.size()]);
        names.push_back(s);
    }
    return names;
}

TEST(Compare, IsAStrictWeakOrderForEveryFlagAndMethod)
{
    const std::vector<std::u16string> names = RandomNames(11, 140);
    const size_t n = names.size();
    for (bool natural : {false, true}) {
        NaturalCompareScope scope(natural);
        for (int flags : kFlags) {
            SCOPED_TRACE(::testing::Message() << "natural " << natural << " flags " << flags);
            std::vector<int> m(n * n);
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < n; ++j)
                    m[i * n + j] = Compare(names[i].c_str(), names[j].c_str(), flags);
            int faults = 0;
            for (size_t i = 0; i < n; ++i) {
                faults += m[i * n + i] != 0;
                for (size_t j = 0; j < n; ++j) {
                    faults += m[i * n + j] != -m[j * n + i];
                    for (size_t k = 0; k < n; ++k) {
                        const int ij = m[i * n + j], jk = m[j * n + k], ik = m[i * n + k];
                        // < is transitive, and so is equivalence.
                        if (ij < 0 && jk < 0) faults += ik >= 0;
                        if (ij == 0 && jk == 0) faults += ik != 0;
                        if (ij == 0 && jk < 0) faults += ik >= 0;
                    }
                }
            }
            EXPECT_EQ(faults, 0);
        }
    }
}

TEST(Compare, SafeFromSeveralThreadsAtOnce)
{
    const std::vector<std::u16string> names = RandomNames(5, 60);
    NaturalCompareScope scope(true);
    std::vector<int> expected;
    for (const auto& a : names)
        for (const auto& b : names)
            expected.push_back(Compare(a.c_str(), b.c_str(), 1));
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            size_t k = 0;
            for (const auto& a : names)
                for (const auto& b : names)
                    faults += Compare(a.c_str(), b.c_str(), 1) != expected[k++];
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(faults.load(), 0);
}

} // namespace
