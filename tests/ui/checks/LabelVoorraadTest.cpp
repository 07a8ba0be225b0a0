// The labels of a page made once per person and, for a long list, on several
// threads: each label is what the tree gives on the asking thread, under that
// thread's privacy answer, and a stop ends the making.

#include "ui/checks/LabelVoorraad.h"

#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LabelVoorraadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(map.isValid());
        privacy = nsStirwenSettings::PreferencesPrivacy;
        boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Labels.stwf")), kPersonen, 5);
        ASSERT_TRUE(boom);
        // Every seventh person excluded from publication; the young shown by
        // name only: partners drop out of labels and names change under the filter.
        boom->Personenlijst().WijzigAlle([](PERSOON_REC& r) {
            if (r.Persoon.Nummer % 7 == 3) r.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
        });
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.Active = true;
        p.YearsAfterBirth = 100;
        p.PublishNothing = false;
        p.PublishName = true;
        p.PublishText = false;
        p.TextToPublish = QStringLiteral("[afgeschermd]");
    }
    void TearDown() override
    {
        boom.reset();
        nsStirwenSettings::PreferencesPrivacy = privacy;
    }

    static constexpr std::uint32_t kPersonen = 3 * LabelVoorraad::kParallelVanaf;
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
    nsStirwenSettings::TPreferencesPrivacy privacy;
};

} // namespace

TEST_F(LabelVoorraadTest, EveryLabelIsTheTreesLabelUnderTheAskingThreadsPrivacyAnswer)
{
    // Every person in a scrambled order with repeats, and numbers of nobody.
    std::vector<std::uint32_t> nummers;
    for (std::uint32_t i = 0; i < kPersonen; ++i)
        nummers.push_back(1 + (i * 7919u) % kPersonen);
    for (std::uint32_t i = 1; i <= kPersonen; i += 3)
        nummers.push_back(i);
    nummers.push_back(kPersonen + 1);
    nummers.push_back(4'000'000'000u);
    for (const bool filter : {false, true}) {
        SCOPED_TRACE(filter ? "filter on" : "filter off");
        const nsStirwen::PrivacyScope antwoord(filter);
        LabelVoorraad labels;
        int gevraagd = 0;
        ASSERT_TRUE(labels.Vul(*boom, nummers, true, [&] {
            ++gevraagd;
            return true;
        }));
        EXPECT_GT(gevraagd, 0);
        int verborgen = 0, afgeschermd = 0;
        for (std::uint32_t p = 1; p <= kPersonen + 1; ++p) {
            const PERSOON_REC r = boom->GeefPersoon(p);
            const QString* label = labels.Van(p);
            if (r.Persoon.Nummer == 0) {
                EXPECT_EQ(label, nullptr) << p;
                ++verborgen;
                continue;
            }
            ASSERT_NE(label, nullptr) << p;
            ASSERT_EQ(*label, boom->PersoonLabel(r, true)) << p;
            // A label the filter changed (dates or name hidden, a partner left out).
            const nsStirwen::PrivacyScope ongefilterd(false);
            if (*label != boom->PersoonLabel(boom->GeefPersoon(p), true)) ++afgeschermd;
        }
        EXPECT_EQ(labels.Van(4'000'000'000u), nullptr);
        EXPECT_EQ(labels.Van(0), nullptr);
        // The filter shows in the labels: excluded persons have none, the young
        // are reduced.
        if (filter) {
            EXPECT_GT(verborgen, int(kPersonen / 8));
            EXPECT_GT(afgeschermd, 100);
        } else {
            EXPECT_EQ(verborgen, 1);
            EXPECT_EQ(afgeschermd, 0);
        }
    }
}

TEST_F(LabelVoorraadTest, AStopEndsTheMakingAndAShortListAsksNoProgress)
{
    std::vector<std::uint32_t> alle;
    for (std::uint32_t p = 1; p <= kPersonen; ++p)
        alle.push_back(p);
    const nsStirwen::PrivacyScope antwoord(false);
    LabelVoorraad labels;
    int gevraagd = 0;
    EXPECT_FALSE(labels.Vul(*boom, alle, false, [&] {
        ++gevraagd;
        return false;
    }));
    EXPECT_EQ(gevraagd, 1);

    // A short list: made here, no progress asked before its end.
    LabelVoorraad kort;
    gevraagd = 0;
    ASSERT_TRUE(kort.Vul(*boom, {5, 3, 5}, false, [&] {
        ++gevraagd;
        return true;
    }));
    EXPECT_EQ(gevraagd, 0);
    ASSERT_NE(kort.Van(5), nullptr);
    EXPECT_EQ(*kort.Van(5), boom->PersoonLabel(boom->GeefPersoon(5), false));
    EXPECT_EQ(kort.Van(4), nullptr);
}
