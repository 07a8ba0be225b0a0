// Looking texts up by id: every id, present or not, against a model of what
// the file holds, for stores whose ids run one after the other, have gaps,
// lie far apart, appear twice, run past the highest valid id, or come in any
// file order; also while texts are added under given ids and released.

#include "TxtFileTestSupport.h"

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using Model = std::map<std::uint32_t, std::pair<QString, std::uint32_t>>;

// Expects the store to hand out the model's text, and the model's alias text
// where there is one, for each id the model holds, the ids beside them, 0,
// the ids just past the highest and ids drawn at random below it.
void ExpectModel(TxtFile<char16_t>& store, const Model& model, std::mt19937& rnd, const char* waar)
{
    SCOPED_TRACE(waar);
    EXPECT_EQ(store.Count(), model.size());
    const std::uint64_t hoogste = model.empty() ? 0 : model.rbegin()->first;
    std::vector<std::uint64_t> ids = {0, hoogste + 1, hoogste + 2, hoogste + 3};
    for (const auto& [id, tekst] : model)
        for (const std::int64_t d : {-2, -1, 0, 1, 2})
            if (std::int64_t(id) + d >= 0) ids.push_back(std::uint64_t(std::int64_t(id) + d));
    for (int i = 0; i < 2000; ++i)
        ids.push_back(std::uniform_int_distribution<std::uint64_t>(0, hoogste)(rnd));
    for (const std::uint64_t id : ids) {
        if (id > 0xFFFFFFFFu) continue;
        const auto it = model.find(std::uint32_t(id));
        const QString tekst = store.Tekst(std::uint32_t(id));
        if (it == model.end()) {
            ASSERT_TRUE(tekst.isNull()) << "id " << id << " holds no text, got " << tekst.toStdString();
            continue;
        }
        ASSERT_EQ(tekst, it->second.first) << "id " << id;
        const auto alias = model.find(it->second.second);
        if (alias != model.end())
            ASSERT_EQ(store.AliasTekst(std::uint32_t(id)), alias->second.first) << "id " << id;
        else
            ASSERT_TRUE(store.AliasTekst(std::uint32_t(id)).isNull()) << "id " << id;
    }
}

struct Vorm
{
    const char* naam;
    std::uint32_t aantal;
    std::uint32_t gatKans;   // in 100: an id skipped before the next
    std::uint32_t sprong;    // largest skip
    bool geschud;            // records in random file order
};

class TxtFileIdLookup : public TxtFileFixture, public ::testing::WithParamInterface<Vorm>
{
};

TEST_P(TxtFileIdLookup, EveryIdGivesTheTextTheFileHolds)
{
    const Vorm vorm = GetParam();
    std::mt19937 rnd(20261216u + vorm.aantal + vorm.gatKans);
    std::vector<std::uint32_t> ids;
    std::uint32_t id = 0;
    for (std::uint32_t i = 0; i < vorm.aantal; ++i) {
        id += 1;
        if (rnd() % 100 < vorm.gatKans) id += 1 + rnd() % vorm.sprong;
        ids.push_back(id);
    }
    if (vorm.geschud) std::shuffle(ids.begin(), ids.end(), rnd);

    Model model;
    // Ids of two records: releasing the later one brings the earlier back at
    // the next load, so they are not released here.
    std::vector<std::uint32_t> tweemaal;
    QByteArray bytes;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const QString tekst = QStringLiteral("t%1-%2").arg(ids[i]).arg(rnd() % 1000);
        const std::uint32_t alias = i > 0 && rnd() % 5 == 0 ? ids[rnd() % i] : 0;
        bytes += WideRec(i == 0 ? kIgnoreCase : kNext, ids[i], alias, tekst);
        model[ids[i]] = {tekst, alias};
        // Now and then a record released, or one id given twice (the later holds).
        if (rnd() % 17 == 0) bytes += WideRec(kNext, 0, ids[i], QStringLiteral("weg"));
        if (i > 0 && rnd() % 19 == 0) {
            const std::uint32_t nogmaals = ids[rnd() % i];
            const QString later = QStringLiteral("later%1").arg(nogmaals);
            bytes += WideRec(kNext, nogmaals, 0, later);
            model[nogmaals] = {later, 0};
            tweemaal.push_back(nogmaals);
        }
    }
    Load(bytes);
    ASSERT_TRUE(initResult);
    const std::uint32_t hoogste = model.empty() ? 0 : model.rbegin()->first;
    ExpectModel(*store, model, rnd, "loaded");

    // Texts under given ids in the gaps and past the end, and releases.
    std::vector<std::uint32_t> nieuw;
    for (int i = 0; i < 40; ++i) {
        const std::uint32_t n = std::uniform_int_distribution<std::uint32_t>(1, hoogste + 5)(rnd);
        if (!model.contains(n) && std::find(nieuw.begin(), nieuw.end(), n) == nieuw.end()) nieuw.push_back(n);
    }
    for (const std::uint32_t n : nieuw) {
        const QString tekst = QStringLiteral("nieuw%1").arg(n);
        ASSERT_EQ(store->AppendText(tekst, n, 0), n);
        model[n] = {tekst, 0};
    }
    ExpectModel(*store, model, rnd, "added under given ids");
    std::vector<std::uint32_t> weg;
    for (const auto& [n, tekst] : model)
        if (rnd() % 6 == 0 && std::find(tweemaal.begin(), tweemaal.end(), n) == tweemaal.end()) weg.push_back(n);
    for (const std::uint32_t n : weg) {
        ASSERT_EQ(store->DeleteTextId(n, true), 0u) << n;
        model.erase(n);
    }
    // An alias that was released names no text now.
    ExpectModel(*store, model, rnd, "released");
    Reload();
    ExpectModel(*store, model, rnd, "reloaded");
}

INSTANTIATE_TEST_SUITE_P(Vormen, TxtFileIdLookup,
                         ::testing::Values(Vorm{"empty", 0, 0, 1, false}, Vorm{"one", 1, 0, 1, false},
                                           Vorm{"dense", 400, 0, 1, false}, Vorm{"fewGaps", 400, 3, 4, false},
                                           Vorm{"manyGaps", 400, 50, 9, true},
                                           Vorm{"farApart", 300, 30, 100000, true},
                                           Vorm{"startsHigh", 50, 100, 1000000, false}),
                         [](const ::testing::TestParamInfo<Vorm>& info) { return std::string(info.param.naam); });

// Ids past the highest valid one still load and are found; a text below
// them too.
TEST_F(TxtFileFixture, IdsPastTheHighestValidOneAreFoundBesideLowOnes)
{
    const std::uint32_t groot = objTxtFile::MaxId + 10u;
    Load(WideRec(kIgnoreCase, 2, 0, "twee") + WideRec(kNext, groot, 0, "groot") + WideRec(kNext, 0xFFFFFFFFu, 0, "max") +
         WideRec(kNext, 7, 0, "zeven"));
    ASSERT_TRUE(initResult);
    EXPECT_EQ(store->Tekst(2), "twee");
    EXPECT_EQ(store->Tekst(7), "zeven");
    EXPECT_EQ(store->Tekst(groot), "groot");
    EXPECT_EQ(store->Tekst(0xFFFFFFFFu), "max");
    for (const std::uint32_t leeg : {0u, 1u, 3u, 6u, 8u, groot - 1, groot + 1, 0xFFFFFFFEu})
        EXPECT_TRUE(store->Tekst(leeg).isNull()) << leeg;
}

} // namespace
