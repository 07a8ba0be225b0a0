// The manual order of children and partners: switching to it, moving a child,
// the copy of a child's order to the other parent, going back to the automatic
// order, and a refused or failed index write that changes nothing.

#include "PersonModelFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Person 1 (a man) and his partner 2; children 3, 4 and 5 of both, child 6 of
// person 1 alone. By birth the automatic order is 5, 6, 3, 4.
class Volgorde : public PersonModelBoom
{
protected:
    void SetUp() override
    {
        PersonModelBoom::SetUp();
        privacy.emplace(false);
        Bouw();
    }
    void Bouw()
    {
        Persoon(1, GeslachtMan);
        Persoon(2, GeslachtVrouw);
        const std::pair<std::uint32_t, std::uint16_t> kinderen[] = {{3, 1910}, {4, 1920}, {5, 1900}, {6, 1905}};
        for (const auto& [kind, jaar] : kinderen)
            Persoon(kind, GeslachtMan, [j = jaar](PERSOON& p) { p.GeboorteDatum = objDate(1, 1, j).Value(); });
        Laad();
        Partner(2, 31);
        for (std::uint32_t k : {3u, 4u, 5u}) {
            Link(k, 1, RelatieOuder, 0, 31);
            Link(k, 2, RelatieOuder, 0, 31);
        }
        Link(6, 1, RelatieOuder, 0, 0);
    }
    void TearDown() override
    {
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        privacy.reset();
        PersonModelBoom::TearDown();
    }

    static std::vector<std::uint32_t> Lijst(const PERSOON_RELATIE& lijst)
    {
        std::vector<std::uint32_t> uit;
        for (const PEREL& p : lijst) uit.push_back(p.Relatie.AnderePersoon);
        return uit;
    }
    std::vector<std::uint32_t> KinderenVan(std::uint32_t persoon) { return Lijst(Laden(persoon)->Kinderen); }
    std::uint32_t Nummer(std::uint32_t persoon, std::uint32_t kind, std::int16_t soort = RelatieKind) const
    {
        return boom->ZoekRelatie(persoon, kind, soort).Volgnummer;
    }
    bool Handmatig(std::uint32_t persoon) const { return Rec(persoon).Persoon.Vlag(PersoonVlag::EigenVolgordeKinderen); }
    // Every entry of the index, for comparing before and after.
    std::vector<RELATIE_IDX> Index(std::uint32_t tot = 9) const
    {
        std::vector<RELATIE_IDX> uit;
        for (std::uint32_t p = 1; p <= tot; ++p)
            for (const RELATIE_IDX& e : boom->RelatiesVan(p)) uit.push_back(e);
        return uit;
    }
    static bool Gelijk(const std::vector<RELATIE_IDX>& a, const std::vector<RELATIE_IDX>& b)
    {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const RELATIE_IDX& x, const RELATIE_IDX& y) {
                   return std::memcmp(&x, &y, sizeof x) == 0;
               });
    }

    std::optional<nsStirwen::PrivacyScope> privacy;
};

using Kinderen = std::vector<std::uint32_t>;

} // namespace

TEST_F(Volgorde, SwitchingChildrenToManualOrderListsThemByPersonNumberInBothParents)
{
    auto pc = Laden();
    ASSERT_EQ(Lijst(pc->Kinderen), (Kinderen{5, 6, 3, 4}));
    EXPECT_TRUE(pc->SwitchChildrenToManualOrder());
    EXPECT_EQ(Lijst(pc->Kinderen), (Kinderen{3, 4, 5, 6}));
    EXPECT_TRUE(Handmatig(1));
    EXPECT_TRUE(Handmatig(2));
    for (std::uint32_t k : {3u, 4u, 5u, 6u}) EXPECT_EQ(Nummer(1, k), k);
    for (std::uint32_t k : {3u, 4u, 5u}) EXPECT_EQ(Nummer(2, k), k);
    // The children's own entries for their parents keep their numbers.
    for (std::uint32_t k : {3u, 4u, 5u, 6u}) EXPECT_EQ(Nummer(k, 1, RelatieOuder), 0u);
    EXPECT_EQ(KinderenVan(1), (Kinderen{3, 4, 5, 6}));
    EXPECT_EQ(KinderenVan(2), (Kinderen{3, 4, 5}));
}

TEST_F(Volgorde, MovingAChildExchangesItsPlaceInBothParents)
{
    auto pc = Laden();
    ASSERT_TRUE(pc->SwitchChildrenToManualOrder());
    const struct
    {
        std::int32_t rij, richting;
        bool gedaan;
        Kinderen verwacht;
    } stappen[] = {
        {0, -1, false, {3, 4, 5, 6}}, {3, 1, false, {3, 4, 5, 6}}, {0, 2, false, {3, 4, 5, 6}},
        {7, -1, false, {3, 4, 5, 6}}, {0, 1, true, {4, 3, 5, 6}},  {2, 1, true, {4, 3, 6, 5}},
        {1, -1, true, {3, 4, 6, 5}},  {3, -1, true, {3, 4, 5, 6}}, {1, 1, true, {3, 5, 4, 6}},
    };
    for (const auto& s : stappen) {
        SCOPED_TRACE(testing::Message() << s.rij << " " << s.richting);
        const std::vector<RELATIE_IDX> voor = Index();
        EXPECT_EQ(pc->MoveChild(s.rij, s.richting), s.gedaan);
        EXPECT_EQ(Lijst(pc->Kinderen), s.verwacht);
        if (!s.gedaan) {
            EXPECT_TRUE(Gelijk(voor, Index()));
        }
        // Both parents list the children in the new order, from the file's numbers.
        EXPECT_EQ(KinderenVan(1), s.verwacht);
        Kinderen gedeeld;
        for (std::uint32_t k : s.verwacht)
            if (k != 6) gedeeld.push_back(k);
        EXPECT_EQ(KinderenVan(2), gedeeld);
        for (std::uint32_t k : gedeeld) EXPECT_EQ(Nummer(2, k), Nummer(1, k)) << k;
    }
}

TEST_F(Volgorde, AChildWithoutAnotherParentChangesOnlyThePersonsEntries)
{
    Persoon(7, GeslachtVrouw);
    Laad();
    Link(7, 1, RelatieOuder, 0, 0);
    auto pc = Laden();
    ASSERT_TRUE(pc->SwitchChildrenToManualOrder());
    ASSERT_EQ(Lijst(pc->Kinderen), (Kinderen{3, 4, 5, 6, 7}));
    const std::vector<RELATIE_IDX> voor = Index();
    const PERSOON_REC partnerVoor = Rec(2);
    ASSERT_TRUE(pc->MoveChild(3, 1));
    EXPECT_EQ(Lijst(pc->Kinderen), (Kinderen{3, 4, 5, 7, 6}));
    EXPECT_EQ(Nummer(1, 6), 7u);
    EXPECT_EQ(Nummer(1, 7), 6u);
    const std::vector<RELATIE_IDX> na = Index();
    ASSERT_EQ(na.size(), voor.size());
    for (std::size_t i = 0; i < na.size(); ++i) {
        const bool eigenKind = na[i].Persoon == 1 && (na[i].AnderePersoon == 6 || na[i].AnderePersoon == 7);
        if (!eigenKind) {
            EXPECT_EQ(std::memcmp(&na[i], &voor[i], sizeof na[i]), 0) << i;
        }
    }
    EXPECT_TRUE(PersoonGelijk(Rec(2).Persoon, partnerVoor.Persoon));
}

TEST_F(Volgorde, BackToAutomaticKeepsTheNumbersAndManualAgainStartsFromPersonNumbers)
{
    auto pc = Laden();
    ASSERT_TRUE(pc->SwitchChildrenToManualOrder());
    ASSERT_TRUE(pc->MoveChild(0, 1));
    ASSERT_EQ(Lijst(pc->Kinderen), (Kinderen{4, 3, 5, 6}));
    // What the person pages do for "Automatisch sorteren".
    EXPECT_FALSE(pc->SetFlagProperty(QStringLiteral("_CHILSORT"), false));
    for (std::int32_t r = 0; r < std::int32_t(pc->Kinderen.size()); ++r) EXPECT_TRUE(pc->SetChildManualOrder(r, false));
    pc->Load(false);
    EXPECT_EQ(Lijst(pc->Kinderen), (Kinderen{5, 6, 3, 4}));
    EXPECT_FALSE(Handmatig(1));
    EXPECT_FALSE(Handmatig(2));
    EXPECT_EQ(Nummer(1, 3), 4u);
    EXPECT_EQ(Nummer(1, 4), 3u);
    EXPECT_EQ(Nummer(2, 3), 4u);
    // Manual again: the earlier arrangement is not restored.
    ASSERT_TRUE(pc->SwitchChildrenToManualOrder());
    EXPECT_EQ(Lijst(pc->Kinderen), (Kinderen{3, 4, 5, 6}));
    EXPECT_EQ(KinderenVan(2), (Kinderen{3, 4, 5}));
}

TEST_F(Volgorde, SwitchingPartnersKeepsTheOrderShown)
{
    Persoon(8, GeslachtVrouw);
    Persoon(9, GeslachtVrouw);
    Laad();
    Partner(8, 38);
    Partner(9, 39);
    // By relation date the partners show as 9, 2, 8.
    const std::pair<std::uint32_t, std::uint16_t> data[] = {{31, 1950}, {38, 1960}, {39, 1940}};
    for (const auto& [code, jaar] : data) {
        HUWELIJK h = Huwelijk(code);
        h.RelatieDatum = objDate(1, 1, jaar).Value();
        ASSERT_TRUE(boom->HuwelijkWijzigen(h));
    }
    auto pc = Laden();
    ASSERT_EQ(Lijst(pc->Partners), (Kinderen{9, 2, 8}));
    EXPECT_TRUE(pc->SwitchPartnersToManualOrder());
    EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::EigenVolgordePartners));
    const std::pair<std::uint32_t, std::uint32_t> nummers[] = {{9, 1}, {2, 2}, {8, 3}};
    for (const auto& [partner, nummer] : nummers) {
        EXPECT_EQ(Nummer(1, partner, RelatiePartner), nummer) << partner;
        // The partner's own entry for the person is left alone.
        EXPECT_EQ(Nummer(partner, 1, RelatiePartner), 0u) << partner;
    }
    // Now a later relation date changes nothing of the order.
    HUWELIJK h = Huwelijk(39);
    h.RelatieDatum = objDate(1, 1, 1990).Value();
    ASSERT_TRUE(boom->HuwelijkWijzigen(h));
    pc->Load(false);
    EXPECT_EQ(Lijst(pc->Partners), (Kinderen{9, 2, 8}));
}

TEST_F(Volgorde, ARefusedOrFailedIndexWriteTakesTheOrderBack)
{
    enum Fout { AlleenLezen, SchrijfFout };
    for (const Fout fout : {AlleenLezen, SchrijfFout}) {
        SCOPED_TRACE(fout == AlleenLezen ? "read-only" : "failed write");
        if (fout != AlleenLezen) {
            Open();
            Bouw();
        }
        auto pc = Laden();
        ASSERT_TRUE(pc->SwitchChildrenToManualOrder());
        const std::vector<RELATIE_IDX> voor = Index();
        if (fout == AlleenLezen) {
            // Read-only for this thread too: it is no longer the store's owner.
            nsStirwen::ReadOnlyMode = true;
            nsStirwen::StoreThreadId = 0;
        } else {
            // No journal can be made, and one already there takes no byte.
            objIndexFile::TestFaults journal;
            journal.failJournal = true;
            journal.journalBudget = 0;
            boom->RelatieIdx.ZetTestFaults(
                MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }), journal);
        }
        EXPECT_FALSE(pc->MoveChild(0, 1));
        EXPECT_EQ(Lijst(pc->Kinderen), (Kinderen{3, 4, 5, 6}));
        EXPECT_TRUE(Gelijk(voor, Index()));

        auto partners = Laden();
        const PERSOON_RELATIE partnersVoor = partners->Partners;
        EXPECT_FALSE(partners->SwitchPartnersToManualOrder());
        ASSERT_EQ(partners->Partners.size(), partnersVoor.size());
        for (std::size_t i = 0; i < partnersVoor.size(); ++i)
            EXPECT_EQ(partners->Partners[i].Relatie.Volgnummer, partnersVoor[i].Relatie.Volgnummer);
        EXPECT_TRUE(Gelijk(voor, Index()));

        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        boom->RelatieIdx.ZetTestFaults({});
        // The file holds what memory holds.
        ASSERT_TRUE(boom->RelatieIdx.Read());
        EXPECT_TRUE(Gelijk(voor, Index()));
    }
}

// The order numbers are written before the manual-order flags: an index write
// that fails sets no flag, in any of the three operations that write both.
TEST_F(Volgorde, AFailedIndexWriteSetsNoManualOrderFlag)
{
    const struct
    {
        const char* naam;
        std::function<bool(PersonComplete&)> doe;
    } gevallen[] = {
        {"MoveChild", [](PersonComplete& pc) { return pc.MoveChild(2, 1); }},
        {"MirrorChildOrder", [](PersonComplete& pc) { return pc.MirrorChildOrder(2); }},
        {"SwitchChildrenToManualOrder", [](PersonComplete& pc) { return pc.SwitchChildrenToManualOrder(); }},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Open();
        Bouw();
        auto pc = Laden();
        // Row 2 is child 3, a child of both: its other parent is person 2.
        ASSERT_EQ(pc->AndereOuder(2), 2u);
        ASSERT_TRUE(pc->Kinderen[2].Relatie.Volgnummer == 0);
        pc->Kinderen[2].Relatie.Volgnummer = 77; // what MirrorChildOrder would copy
        const std::vector<RELATIE_IDX> voor = Index();
        objIndexFile::TestFaults journal;
        journal.failJournal = true;
        journal.journalBudget = 0;
        boom->RelatieIdx.ZetTestFaults(
            MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }), journal);
        EXPECT_FALSE(g.doe(*pc));
        boom->RelatieIdx.ZetTestFaults({});
        // Read back from the files.
        ASSERT_TRUE(boom->RelatieIdx.Read());
        ASSERT_TRUE(boom->VulPersonenlijst());
        EXPECT_TRUE(Gelijk(voor, Index()));
        EXPECT_FALSE(Handmatig(1));
        EXPECT_FALSE(Handmatig(2));
        EXPECT_EQ(KinderenVan(1), (Kinderen{5, 6, 3, 4}));
        EXPECT_EQ(KinderenVan(2), (Kinderen{5, 3, 4}));
    }
}

// A run killed between the two writes (the numbers stored, the flag not) leaves
// the children in the automatic order when the tree is opened again.
TEST_F(Volgorde, AKillBetweenTheNumbersAndTheFlagReopensInAutomaticOrder)
{
    const QString container = tmp.path() + QStringLiteral("/Klein%1.stwf").arg(geopend);
    ASSERT_TRUE(boom->BoomBewaren());
    boom.reset();
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        auto* b = new Stamboom(nullptr, true); // never destroyed: the process is killed
        if (!b->BoomOpenen(container, false)) ::_exit(2);
        auto* pc = new PersonComplete(b, 1, true);
        MemberFaults faults;
        // The first write of a person record is the flag: the process ends there.
        faults.failOpen = [](StwOpenMode mode) {
            if (mode != StwOpenMode::Read) ::kill(::getpid(), SIGKILL);
            return false;
        };
        b->Personen.ZetTestFaults(faults);
        (void)pc->SwitchChildrenToManualOrder();
        ::_exit(3); // no person write came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit " << WEXITSTATUS(status);

    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    EXPECT_EQ(Nummer(1, 3), 3u) << "the numbers were written before the kill";
    EXPECT_FALSE(Handmatig(1));
    EXPECT_FALSE(Handmatig(2));
    EXPECT_EQ(KinderenVan(1), (Kinderen{5, 6, 3, 4}));
    EXPECT_EQ(KinderenVan(2), (Kinderen{5, 3, 4}));
}
