/*
 * Compares texts at several strengths, with and without numeric ordering, and requires sort keys
 * to give the same order as the direct comparison. The table states agreed results for short
 * pairs. The other tests compute their own reference, one on a single thread before many threads
 * repeat the work, the other from CollateCompare for long texts. Results are reduced to their sign
 * first, because only the direction counts.
 */
#include "platform/Collation.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

// Maps 5 to 1 - 0 = 1, -3 to 0 - 1 = -1 and 0 to 0, so results of different size can be compared.
int Sign(int v) { return (v > 0) - (v < 0); }

struct CollateCase
{
    const char* a;
    const char* b;
    CollationStrength strength;
    bool numeric;
    int expected; // -1, 0, 1
};

class CollateTable : public ::testing::TestWithParam<CollateCase>
{
};

// Swapping the texts must flip the sign, and plain byte comparison of the keys must agree with
// both. Equal texts therefore need identical keys.
TEST_P(CollateTable, OrdersAsAgreed)
{
    const CollateCase& c = GetParam();
    const QString a = QString::fromUtf8(c.a);
    const QString b = QString::fromUtf8(c.b);
    EXPECT_EQ(Sign(CollateCompare(a, b, c.strength, c.numeric)), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(CollateCompare(b, a, c.strength, c.numeric)), -c.expected) << c.b << " vs " << c.a;
    const QByteArray ka = CollateSortKey(a, c.strength, c.numeric);
    const QByteArray kb = CollateSortKey(b, c.strength, c.numeric);
    EXPECT_EQ(Sign(ka.compare(kb)), c.expected)
        << "sort key of " << c.a << " vs " << c.b;
}

using S = CollationStrength;
// With numeric on, 2 sorts before 10 by value; with it off, the character 2 comes after 1 and the
// sign flips. Tertiary sees case, with lower case first, Secondary sees accents but not case, and
// Primary sees neither.
INSTANTIATE_TEST_SUITE_P(
    Collation, CollateTable,
    ::testing::Values(CollateCase{"Jan 2", "Jan 10", S::Tertiary, true, -1},
                      CollateCase{"Jan 2", "Jan 10", S::Tertiary, false, 1},
                      CollateCase{"jansen", "Jansen", S::Tertiary, false, -1},
                      CollateCase{"jansen", "Jansen", S::Secondary, false, 0},
                      CollateCase{"Jansén", "jansen", S::Secondary, false, 1},
                      CollateCase{"Jansén", "jansen", S::Primary, false, 0},
                      CollateCase{"007", "7", S::Primary, true, 0},
                      CollateCase{"Bakker", "bakker", S::Primary, true, 0},
                      CollateCase{"Appel", "Zwart", S::Tertiary, false, -1},
                      CollateCase{"", "a", S::Tertiary, false, -1}));

TEST(Collation, SameResultsFromManyThreads)
{
    std::vector<QString> words;
    // The standard fixes the output of this generator for a given seed. Taking the remainder
    // instead of using a distribution keeps the words the same with each standard library.
    std::mt19937 rng(7);
    const QString letters = QStringLiteral("aAbBeéEÉiIjJ0123456789 -'");
    for (int i = 0; i < 400; ++i) {
        QString w;
        // Lengths run from 0 to 9, so empty words take part too.
        const int n = int(rng() % 10);
        for (int k = 0; k < n; ++k)
            w += letters[int(rng() % letters.size())];
        words.push_back(w);
    }
    std::vector<int> expected;
    for (size_t i = 0; i + 1 < words.size(); ++i)
        expected.push_back(Sign(CollateCompare(words[i], words[i + 1], S::Secondary, true)));

    std::vector<std::thread> threads;
    // Sized before the threads start, with one element for each thread, so no lock is needed. The
    // counts are read only after the joins.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The index t is copied because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round)
                for (size_t i = 0; i + 1 < words.size(); ++i)
                    if (Sign(CollateCompare(words[i], words[i + 1], S::Secondary, true)) != expected[i])
                        ++mismatches[size_t(t)];
        });
    }
    for (auto& th : threads)
        th.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}

// Keys of texts of every length up to well past what one key buffer holds: a
// key cut short would make texts that differ only at their end (or only in
// case, which weighs last of all) equal or wrongly ordered.
TEST(Collation, SortKeysOfLongTextsOrderAsTheTexts)
{
    for (const int length : {10, 40, 200, 700, 3000}) {
        QString base;
        // The literal has 29 units, 26 letters, a space and two accented letters, so i = 28 gives
        // ü and i = 29 starts at a again.
        for (int i = 0; i < length; ++i)
            base += QChar(u"abcdefghijklmnopqrstuvwxyz éü"[i % 29]);
        const QString later = base + u'b';
        const QString earlier = base + u'a';
        // Differs from earlier in case only, so the expected sign depends on the strength and is
        // taken from CollateCompare. The final a or b of the other two differs at each strength.
        const QString upper = base.toUpper() + u'a';
        for (const S strength : {S::Tertiary, S::Secondary, S::Primary}) {
            const QByteArray ke = CollateSortKey(earlier, strength, true);
            const QByteArray kl = CollateSortKey(later, strength, true);
            const QByteArray ku = CollateSortKey(upper, strength, true);
            EXPECT_LT(ke.compare(kl), 0) << "length " << length;
            EXPECT_EQ(Sign(ke.compare(ku)), Sign(CollateCompare(earlier, upper, strength, true)))
                << "length " << length;
            EXPECT_EQ(ke, CollateSortKey(earlier, strength, true));
            // A key may hold no zero byte at all, not even a terminating one.
            EXPECT_FALSE(ke.contains('\0')) << "length " << length;
        }
    }
}

} // namespace
