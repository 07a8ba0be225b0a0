// The worker of the relatives tab: collected, completed, life course built,
// ordered and trimmed to the relatives it placed, handed over once; a stopped
// worker hands nothing over.

#include "VerwantenBoom.h"

#include "personmodel/Aanverwanten.h"
#include "personmodel/Levensloopbouw.h"
#include "personmodel/VerwantenWerker.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Persons 2 and 3 are the parents of both 1 and 4, which makes 4 a full brother of person 1
// without a link between the two. Step-parent 5 and wife 6 hang on person 1 by other kinds of
// relation, so they test the difference between the list and the life course.
class VerwantenWerkerTest : public VerwantenBoom
{
protected:
    void SetUp() override
    {
        VerwantenBoom::SetUp();
        Mens(1, GeslachtMan, QStringLiteral("Piet"), D(1900), D(1980));
        Mens(2, GeslachtMan, QStringLiteral("Vader"), D(1870), D(1950));
        Mens(3, GeslachtVrouw, QStringLiteral("Moeder"), D(1872), D(1960));
        Mens(4, GeslachtMan, QStringLiteral("Broer"), D(1903));
        Mens(5, GeslachtMan, QStringLiteral("Stiefvader"), D(1880), D(1940));
        Mens(6, GeslachtVrouw, QStringLiteral("Vrouw"), D(1902), D(1970));
        Laad();
        Ouder(1, 2);
        Ouder(1, 3);
        Ouder(4, 2);
        Ouder(4, 3);
        Ouder(1, 5, SubsoortStief);
        Paar(1, 6, 1, RelatievormHuwelijk, D(1925));
    }

    // The receiver has to have run by the time WaitFor returns, since m_uitkomst is read directly
    // after it. An empty optional means that no result was handed over.
    std::optional<VerwantenWerker::Uitkomst> Draai(VerwantenWerker& werker)
    {
        werker.Start();
        werker.WaitFor();
        return std::move(m_uitkomst);
    }
    // The callback captures the fixture and moves the result out of the worker's reference, so the
    // fixture must outlive the worker.
    VerwantenWerker::Klaar Ontvanger()
    {
        return [this](VerwantenWerker::Uitkomst& u) { m_uitkomst = std::move(u); };
    }

    std::optional<VerwantenWerker::Uitkomst> m_uitkomst;
};

TEST_F(VerwantenWerkerTest, HandsOverTheOrderedPlacedRelativesAndTheLifeCourseOfTheCompletedList)
{
    int voortgang = 0;
    VerwantenWerker werker(*boom, boom->GeefPersoon(1), 3, [&](int, int) { ++voortgang; }, Ontvanger());
    const auto uitkomst = Draai(werker);
    ASSERT_TRUE(uitkomst.has_value());
    EXPECT_EQ(uitkomst->persoon, 1u);
    EXPECT_GT(voortgang, 0);
    // The placed relatives in the order of CompareVerwantschap; the step-father
    // and the wife served the life course only.
    const objVerwantenLijst verwacht = Verzameld(1, 3);
    std::vector<std::uint32_t> volgorde = verwacht.Volgorde();
    // The comparison gets bare person numbers and looks the records up in the list it was given,
    // so verwacht has to stay alive and unchanged during the sort.
    std::sort(volgorde.begin(), volgorde.end(), CompareVerwantschap{verwacht});
    EXPECT_EQ(uitkomst->lijst.Volgorde(), volgorde);
    // Zoek answers an absent number with a record whose Persoon.Nummer is 0, so 0 here means
    // trimmed from the list.
    EXPECT_EQ(uitkomst->lijst.Zoek(5).Persoon.Nummer, 0u);
    EXPECT_EQ(uitkomst->lijst.Zoek(6).Persoon.Nummer, 0u);
    // The life course is the one of the completed list.
    objVerwantenLijst compleet = Verzameld(1, 3);
    // This call extends the list it is given, hence a second collection instead of reusing
    // verwacht.
    AanverwantenToevoegen(*boom, boom->GeefPersoon(1), compleet, 3);
    const std::vector<Levensloop> levensloop = BouwLevensloop(*boom, 1, compleet);
    ASSERT_EQ(uitkomst->levensloop.size(), levensloop.size());
    for (std::size_t i = 0; i < levensloop.size(); ++i) {
        EXPECT_EQ(uitkomst->levensloop[i].Nummer, levensloop[i].Nummer);
        EXPECT_EQ(uitkomst->levensloop[i].Gebeurtenis, levensloop[i].Gebeurtenis);
    }
    // Person 5 is no longer in the list handed over, yet his row must be there with its kinship
    // text: the life course has to be built before the trimming.
    bool stiefvader = false;
    for (const Levensloop& r : uitkomst->levensloop)
        stiefvader |= r.Nummer == 5 && r.Verwantschap == QStringLiteral("[stief] vader");
    EXPECT_TRUE(stiefvader);
    EXPECT_GT(werker.TotaalHoofddraad(), 0);
}

TEST_F(VerwantenWerkerTest, CompletingAListAtHandCollectsNothingAndGivesTheSameResult)
{
    VerwantenWerker eerste(*boom, boom->GeefPersoon(1), 3, {}, Ontvanger());
    auto uitkomst = Draai(eerste);
    ASSERT_TRUE(uitkomst.has_value());
    // Order and row count are taken out first, because the list itself is moved into the second
    // worker below.
    const std::vector<std::uint32_t> volgorde = uitkomst->lijst.Volgorde();
    const std::size_t regels = uitkomst->levensloop.size();
    std::unique_ptr<VerwantenWerker> tweede(
        VerwantenWerker::Voltooien(*boom, boom->GeefPersoon(1), 3, std::move(uitkomst->lijst), {}, Ontvanger()));
    const auto opnieuw = Draai(*tweede);
    ASSERT_TRUE(opnieuw.has_value());
    EXPECT_EQ(opnieuw->lijst.Volgorde(), volgorde);
    EXPECT_EQ(opnieuw->levensloop.size(), regels);
}

TEST_F(VerwantenWerkerTest, AStoppedWorkerHandsNothingOver)
{
    VerwantenWerker werker(*boom, boom->GeefPersoon(1), 62, {}, Ontvanger());
    // The stop comes before Start, so the outcome does not hang on timing. Each test gets its own
    // fixture, so m_uitkomst is still empty here.
    werker.Terminate();
    EXPECT_FALSE(Draai(werker).has_value());
}

TEST(VerwantenSorteer, KeysGiveTheOrderOfTheComparisonAndAStopLeavesTheOrder)
{
    objVerwantenLijst lijst;
    std::uint32_t zaad = 7;
    // Unsigned arithmetic wraps, and the shift drops the weak low bits. From seed 7 the first
    // state is 3429651764, shifted 13397077, so a first kies(9) gives 1. No expected order is
    // written out below, so the unspecified evaluation order of arguments does no harm.
    const auto kies = [&zaad](std::uint32_t n) {
        zaad = zaad * 1103515245u + 12345u;
        return (zaad >> 8) % n;
    };
    for (std::uint32_t n = 1; n <= 70000; ++n) {
        PERSOON_REC r(n);
        // At most 9 times 5 is 45 different pairs over 70000 records, so later criteria must often
        // decide.
        r.ZetCodeA(KinPair(1 + kies(9), 2 + kies(5)));
        if (kies(3) == 0) r.ZetCodeB(KinPair(1 + kies(9), 2 + kies(5)));
        r.Persoon.GeboorteDatum = kies(4) == 0 ? 0 : objDate::Pack(1800 + kies(50), 1 + kies(12), 1 + kies(28), 0, false);
        lijst.Toevoegen(r);
    }
    const std::vector<std::uint32_t> voor = lijst.Volgorde();
    EXPECT_FALSE(lijst.Sorteer([] { return true; }));
    EXPECT_EQ(lijst.Volgorde(), voor);
    std::vector<std::uint32_t> verwacht = voor;
    // std::sort is not stable, so both orders can only be required to agree if the comparison
    // never leaves two different records equal.
    std::sort(verwacht.begin(), verwacht.end(), CompareVerwantschap{lijst});
    ASSERT_TRUE(lijst.Sorteer());
    EXPECT_EQ(lijst.Volgorde(), verwacht);
    // About a third of the records go. The check after it relies on an unset CodeB having A equal
    // to 0.
    lijst.Verwijder([](const PERSOON_REC& p) { return p.CodeB().A != 0; });
    for (const std::uint32_t n : lijst.Volgorde()) EXPECT_EQ(lijst.Zoek(n).CodeB().A, 0u);
    EXPECT_LT(lijst.Count(), 70000);
    // Looking up by number must still reach the right record after the others have been removed.
    EXPECT_EQ(lijst.Zoek(lijst.Volgorde().front()).Persoon.Nummer, lijst.Volgorde().front());
}

} // namespace
