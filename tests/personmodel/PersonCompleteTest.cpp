// The assembled person: what a load gathers, the selections that survive a
// reload, the children's other parent, the witnesses by relation form, the
// ancestors and descendants that refuse a child link, and the group persons.

#include "PersonModelFixture.h"

#include "base/Translate.h"
#include "platform/StwError.h"
#include "tags/TagTokenNumbers.h"
#include "tree/StamboomOpslag.h"

#include <cstddef>
#include <cstring>
#include <thread>

namespace {

// Each test fills a tree through the inherited helpers, assembles a person from it and checks what
// came out. Some tests take a fresh load through Laden for each check. Others keep one
// PersonComplete and call Load(false) after changing the tree, because a selection or a collected
// list lives in the object and its fate across a reload is the point.
class PersonCompleteLaden : public PersonModelBoom
{
protected:
    // Makes persons 1 to tot, person 1 a man and the others women, without any links between them.
    // Laad runs once, after the last person; a test adds its partners, parents and witnesses after
    // this call.
    void Personen(std::uint32_t tot)
    {
        for (std::uint32_t n = 1; n <= tot; ++n)
            Persoon(n, n == 1 ? GeslachtMan : GeslachtVrouw);
        Laad();
    }
};

} // namespace

TEST_F(PersonCompleteLaden, BirthSizesOutOfRangeReadAsNone)
{
    const struct
    {
        // The bounds are inclusive: 30000 and 1000 come through unchanged, while 30001 and 1001
        // read as 0, just like negative sizes.
        std::int32_t gewicht, lengte, verwachtGewicht, verwachtLengte;
    } gevallen[] = {{30001, 1001, 0, 0}, {30000, 1000, 30000, 1000}, {-1, -5, 0, 0}, {3500, 50, 3500, 50}};
    Personen(1);
    for (const auto& c : gevallen) {
        GEBOORTE g(1);
        g.Gewicht = c.gewicht;
        g.Lengte = c.lengte;
        // The write has to succeed for the sizes out of range too; the 0 is expected in the person
        // loaded afterwards.
        ASSERT_TRUE(boom->GeboorteWijzigen(g));
        auto pc = Laden();
        EXPECT_EQ(pc->Geboorte.Gewicht, c.verwachtGewicht) << c.gewicht;
        EXPECT_EQ(pc->Geboorte.Lengte, c.verwachtLengte) << c.lengte;
    }
}

TEST_F(PersonCompleteLaden, ThePersonRecordIsMasterOfBaptismAndBurial)
{
    Persoon(1, GeslachtMan, [](PERSOON& p) {
        // Four different numbers, so that a date or place copied into the wrong field shows up.
        p.DoopDatum = 11;
        p.DoopPlaats = 12;
        p.BegraafDatum = 13;
        p.BegraafPlaats = 14;
        p.Begraafwijze = BegraafwijzeGecremeerd;
    });
    Laad();
    GEBOORTE g(1);
    // This date contradicts the 11 in the person record, while the weight is set only here. The
    // loaded birth must therefore be a mix: baptism from the person record, weight from the birth
    // record.
    g.DoopDatum = 99;
    g.Gewicht = 3000;
    ASSERT_TRUE(boom->GeboorteWijzigen(g));
    auto pc = Laden();
    EXPECT_EQ(pc->Geboorte.DoopDatum, 11u);
    EXPECT_EQ(pc->Geboorte.DoopPlaats, 12u);
    EXPECT_EQ(pc->Geboorte.Gewicht, 3000);
    // The test writes no death record, yet the loaded one must carry the person number and the
    // burial fields of the person record.
    EXPECT_EQ(pc->Overlijden.Persoon, 1);
    EXPECT_EQ(pc->Overlijden.BegraafDatum, 13u);
    EXPECT_EQ(pc->Overlijden.BegraafPlaats, 14u);
    EXPECT_EQ(pc->Overlijden.Begraafwijze, BegraafwijzeGecremeerd);
}

TEST_F(PersonCompleteLaden, WithoutPartnersNothingIsSelected)
{
    Personen(1);
    for (bool ongehuwd : {true, false}) {
        PERSOON_REC r = Rec(1);
        // The record as read is kept beside the changed copy, because PersoonSchrijven takes both
        // the old and the new one.
        PERSOON_REC n = r;
        n.Persoon.ZetVlag(PersoonVlag::Ongehuwd, ongehuwd);
        ASSERT_TRUE(boom->PersoonSchrijven(r, n, false));
        auto pc = Laden();
        EXPECT_EQ(pc->HuidigeRelatieIndex(), -1);
        EXPECT_EQ(pc->HuidigeRelatieCode(), 0u);
        // CurrentPartner can be called without a selection: it gives an entry whose other person
        // is 0.
        EXPECT_EQ(pc->CurrentPartner().Relatie.AnderePersoon, 0u);
        EXPECT_TRUE(pc->CurrentRelationWitnesses().empty());
        // The unmarried flag changes nothing but this text; index, code, partner and witnesses are
        // the same in both rounds.
        EXPECT_EQ(pc->CurrentRelationText(),
                  Vertaal(ongehuwd ? QStringLiteral("Ongehuwd") : QStringLiteral("Partner")));
    }
}

TEST_F(PersonCompleteLaden, TheSelectedRelationFollowsItsCodeAcrossReloads)
{
    Personen(4);
    Partner(2, 21);
    Partner(3, 22);
    Partner(4, 23);
    // One object is kept for the whole test, since the selection that has to survive is held in
    // it.
    PersonComplete pc(boom.get(), 1, true);
    ASSERT_EQ(pc.Partners.size(), 3u);
    EXPECT_EQ(pc.HuidigeRelatieIndex(), 0);
    // Select the last partner from the partner grid.
    const std::uint32_t code = pc.Partners[2].Relatie.RelatieCode;
    EXPECT_TRUE(pc.SelectRelation(TagToken::RELA, 0, 2));
    EXPECT_EQ(pc.HuidigeRelatieCode(), code);
    // Row 3 is just past the three partners and -1 just before them. Both are refused and leave
    // the selection alone: the code of row 2 is still expected after the reload below.
    EXPECT_FALSE(pc.SelectRelation(TagToken::RELA, 0, 3));
    EXPECT_FALSE(pc.SelectRelation(TagToken::RELA, 0, -1));
    // Another partner goes: the selection stays on the same relation.
    const PEREL eerste = pc.Partners[0];
    // With two rows left, the old index 2 no longer exists, so the relation code has to lead back
    // to the right row.
    ASSERT_TRUE(boom->RelatieVerwijderen(eerste.Relatie, false));
    pc.Load(false);
    ASSERT_EQ(pc.Partners.size(), 2u);
    EXPECT_EQ(pc.HuidigeRelatieCode(), code);
    EXPECT_EQ(pc.Partners[std::size_t(pc.HuidigeRelatieIndex())].Relatie.RelatieCode, code);
    // Relaties and Partners run parallel: the same index must give the same relation in both
    // lists.
    EXPECT_EQ(pc.Relaties[std::size_t(pc.HuidigeRelatieIndex())].Huwelijk.RelatieCode, std::int32_t(code));
    // The selected partner itself goes: the index past the end becomes the last row.
    ASSERT_TRUE(boom->RelatieVerwijderen(pc.Partners[std::size_t(pc.HuidigeRelatieIndex())].Relatie, false));
    pc.Load(false);
    ASSERT_EQ(pc.Partners.size(), 1u);
    EXPECT_EQ(pc.HuidigeRelatieIndex(), 0);
    // The code has to move along with the index; keeping the code of the removed relation would
    // leave the two out of step.
    EXPECT_EQ(pc.HuidigeRelatieCode(), pc.Partners[0].Relatie.RelatieCode);
}

TEST_F(PersonCompleteLaden, AChildIsMatchedByItsCodeElseByItsOtherParent)
{
    Personen(6);
    Partner(2, 31);
    Partner(3, 32);
    // Child 4 through relation 31; child 5 through a code no partner carries,
    // with partner 3 as its other (step) parent; child 6 of this person only.
    Link(4, 1, RelatieOuder, 0, 31);
    Link(4, 2, RelatieOuder, 0, 31);
    Link(5, 1, RelatieOuder, 0, 99);
    Link(5, 3, RelatieOuder, 3, 99);
    Link(6, 1, RelatieOuder, 0, 0);
    PersonComplete pc(boom.get(), 1, true);
    ASSERT_EQ(pc.Kinderen.size(), 3u);
    // Finds the row by person number, so the test does not depend on the order of Kinderen. The
    // index is cast because both returns of the lambda must deduce to one type.
    const auto rij = [&](std::uint32_t kind) {
        for (std::size_t i = 0; i < pc.Kinderen.size(); ++i)
            if (pc.Kinderen[i].Relatie.AnderePersoon == kind) return std::int32_t(i);
        return -1;
    };
    const PEREL& vijf = pc.Kinderen[std::size_t(rij(5))];
    EXPECT_EQ(vijf.AndereOuder, 3);
    EXPECT_EQ(vijf.AndereOuderSubsoort, 3);
    EXPECT_EQ(pc.Kinderen[std::size_t(rij(6))].AndereOuder, 0);
    const struct
    {
        // The order of the cases matters. Child 5 first moves the selection to partner 3, child 4
        // brings it back to partner 2 through code 31. Child 6 has code 0 and no other parent, so
        // there is nothing to match on, and partner 2 is still expected.
        std::uint32_t kind, partner;
    } gevallen[] = {{5, 3}, {4, 2}, {6, 2}};
    for (const auto& c : gevallen) {
        EXPECT_TRUE(pc.SelectRelation(TagToken::CHIL, 0, rij(c.kind)));
        EXPECT_EQ(pc.CurrentPartner().Relatie.AnderePersoon, c.partner) << c.kind;
        EXPECT_EQ(pc.HuidigeRelatieCode(), pc.CurrentPartner().Relatie.RelatieCode);
    }
    // Any other grid changes nothing.
    EXPECT_TRUE(pc.SelectRelation(TagToken::SURN, 0, 0));
    EXPECT_EQ(pc.CurrentPartner().Relatie.AnderePersoon, 2u);
}

TEST_F(PersonCompleteLaden, RelationWitnessesOnlyForMarriageAndPartnership)
{
    const struct
    {
        std::uint16_t vorm;
        std::int16_t getuigeSoort;
        // The witness kind has to fit the form. The third row has a marriage witness on a couple
        // living together, the fourth a registration witness on a marriage; neither is loaded.
        bool geladen;
    } gevallen[] = {{RelatievormHuwelijk, RelatieGetuigeHuwelijk, true},
                    {RelatievormPartnerschap, RelatieGetuigeRegistratie, true},
                    {RelatievormSamenleven, RelatieGetuigeHuwelijk, false},
                    {RelatievormHuwelijk, RelatieGetuigeRegistratie, false}};
    for (const auto& c : gevallen) {
        // Open comes first in every round, because the same person numbers and relation code 41
        // are built again.
        Open();
        Personen(3);
        Partner(2, 41, c.vorm);
        // The link runs from person 1 to witness 3 and carries code 41, which ties the witness to
        // this relation.
        Link(1, 3, c.getuigeSoort, 0, 41);
        PersonComplete pc(boom.get(), 1, true);
        ASSERT_EQ(pc.Relaties.size(), 1u);
        EXPECT_EQ(pc.CurrentRelationWitnesses().size(), c.geladen ? 1u : 0u)
            << c.vorm << " " << c.getuigeSoort;
    }
}

TEST_F(PersonCompleteLaden, MediaSelectionStaysInsideTheList)
{
    Personen(1);
    PersonComplete pc(boom.get(), 1, true);
    // With an empty list the index is -1, asking for row 3 also gives -1, and the current number
    // is 0.
    EXPECT_EQ(pc.HuidigeMediaIndex(), -1);
    EXPECT_EQ(pc.SelectMedia(3), -1);
    EXPECT_EQ(pc.CurrentMediaNumber(), 0u);
    for (std::int32_t n = 1; n <= 3; ++n) {
        ARCHIVE a(n);
        a.Pad = Tekst(stwf::MateriaalTekst, QStringLiteral("f%1.jpg").arg(n));
        ARCHIVE_KOPPELING k;
        k.Volgorde = n;
        ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, a, k));
    }
    pc.Load(false);
    // The list was empty at the first load, so the reload has to move the index from -1 to the
    // first row.
    EXPECT_EQ(pc.HuidigeMediaIndex(), 0);
    const struct
    {
        // A row outside the list is pulled to the nearest end: -5 becomes 0 and 7 becomes 2, the
        // last of three. The final case leaves row 2 selected, so the reload at the end can be
        // told from a fall back to row 0.
        std::int32_t rij, verwacht;
    } gevallen[] = {{-5, 0}, {1, 1}, {7, 2}, {2, 2}};
    for (const auto& c : gevallen) {
        EXPECT_EQ(pc.SelectMedia(c.rij), c.verwacht) << c.rij;
        EXPECT_EQ(pc.CurrentMediaNumber(), std::uint32_t(pc.MediaAt(c.verwacht).Nummer));
    }
    // MediaAt does not pull the row inside as SelectMedia does; outside the list it gives an entry
    // with number 0.
    EXPECT_EQ(pc.MediaAt(3).Nummer, 0);
    EXPECT_EQ(pc.MediaAt(-1).Nummer, 0);
    // The selection survives a reload.
    pc.Load(false);
    EXPECT_EQ(pc.HuidigeMediaIndex(), 2);
}

TEST_F(PersonCompleteLaden, TheMaterialTitleGoesToTheLinkAndToARecordLinkedOnce)
{
    Personen(2);
    ARCHIVE a(5);
    a.Pad = Tekst(stwf::MateriaalTekst, QStringLiteral("a.jpg"));
    ARCHIVE_KOPPELING k;
    k.Volgorde = 1;
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, a, k));
    int vernieuwd = 0;
    // The callback is shared by all PersonComplete objects and the setter returns the previous
    // one. It is put back at the end because the lambda refers to the local counter.
    auto vorige = PersonComplete::ZetMateriaalVensterVernieuwen([&] { ++vernieuwd; });
    PersonComplete pc(boom.get(), 1, true);
    EXPECT_EQ(pc.SetTextProperty(QStringLiteral("_PHOTTITL"), QStringLiteral("Portret")),
              QStringLiteral("Portret"));
    // Material 5 has one link here, so the title also reaches the record itself, and the window is
    // refreshed once.
    EXPECT_EQ(boom->Tekstbestand(stwf::MateriaalTekst)->Tekst(boom->Materiaal.Get(5).Titel),
              QStringLiteral("Portret"));
    EXPECT_EQ(vernieuwd, 1);
    // Linked twice: only the link of this person takes the title.
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, a, k));
    pc.Load(false);
    EXPECT_EQ(pc.SetTextProperty(QStringLiteral("_PHOTTITL"), QStringLiteral("Anders")),
              QStringLiteral("Anders"));
    // The new title was returned for the link, but the shared record keeps the old one. With the
    // record unchanged, the refresh count stays at 1.
    EXPECT_EQ(boom->Tekstbestand(stwf::MateriaalTekst)->Tekst(boom->Materiaal.Get(5).Titel),
              QStringLiteral("Portret"));
    EXPECT_EQ(vernieuwd, 1);
    PersonComplete::ZetMateriaalVensterVernieuwen(vorige);
}

TEST_F(PersonCompleteLaden, AncestorsAndDescendantsCannotBeLinkedAsChild)
{
    // 3 is the parent of 2, 2 of 1; 1 of 4, 4 of 5; 6 stands apart.
    Personen(6);
    // The first argument is the child and the second the parent, so these four links form one
    // line: 3, 2, 1, 4, 5.
    Link(2, 3, RelatieOuder);
    Link(1, 2, RelatieOuder);
    Link(4, 1, RelatieOuder);
    Link(5, 4, RelatieOuder);
    PersonComplete pc(boom.get(), 1, true);
    const QString voorouder =
        Vertaal(QStringLiteral("Voorouder van de persoon kan niet als kind gekoppeld worden"));
    const QString nageslacht =
        Vertaal(QStringLiteral("Nageslacht van de persoon kan niet als kind gekoppeld worden"));
    const struct
    {
        // Each direction is tried at one and at two steps from person 1, so a check of direct
        // parents and children alone would not pass. An empty text means the link is allowed.
        std::uint32_t kandidaat;
        QString weigering;
    } gevallen[] = {{2, voorouder}, {3, voorouder}, {4, nageslacht}, {5, nageslacht}, {6, QString()}};
    for (const auto& c : gevallen)
        EXPECT_EQ(pc.KindKoppelingWeigering(c.kandidaat), c.weigering) << c.kandidaat;
}

// The line is collected when first asked; a reload after a link asks it anew.
TEST_F(PersonCompleteLaden, TheOwnLineFollowsALinkAfterTheReload)
{
    Personen(4);
    Link(1, 2, RelatieOuder);
    PersonComplete pc(boom.get(), 1, true);
    // Asking here makes the object collect its ancestors before the tree changes; without it the
    // reload would have no earlier result to drop.
    ASSERT_EQ(pc.Voorouders().size(), 1u);
    EXPECT_TRUE(pc.KindKoppelingWeigering(3).isEmpty());
    // Person 3 becomes the parent of 2 and so the grandparent of 1, which gives ancestors 2 and 3;
    // person 4 becomes the only descendant.
    Link(2, 3, RelatieOuder);
    Link(4, 1, RelatieOuder);
    pc.Load(false);
    EXPECT_FALSE(pc.KindKoppelingWeigering(3).isEmpty()) << "the new grandparent";
    EXPECT_EQ(pc.Voorouders().size(), 2u);
    EXPECT_EQ(pc.Nazaten().size(), 1u);
    EXPECT_EQ(pc.Nazaten().begin()->first, 4u);
}

TEST_F(PersonCompleteLaden, ALinkCircleInADamagedTreeEndsTheWalk)
{
    Personen(2);
    Link(1, 2, RelatieOuder);
    Link(2, 1, RelatieOuder);
    PersonComplete pc(boom.get(), 1, true);
    // Going up from 1 leads to 2 and back to 1. The walk must stop there, counting person 2 once
    // and leaving out the person it started from; the same holds downwards.
    EXPECT_EQ(pc.Voorouders().size(), 1u);
    EXPECT_EQ(pc.Nazaten().size(), 1u);
}

TEST_F(PersonCompleteLaden, GroupPersonsAreTakenOverOnTheOwnersThreadOnly)
{
    Personen(2);
    PersonComplete pc(boom.get(), 1, true);
    // This number stands for one request and is handed back with the result, so that a late result
    // can be recognised.
    const std::uint64_t opdracht = pc.GroepPersonenOpdracht();
    bool geweigerd = false;
    std::thread werker([&] {
        // The exception has to be caught inside the thread, since one that leaves the thread
        // function ends the whole program.
        try {
            pc.GroepPersonenOvernemen(opdracht, {2u});
        } catch (const StwError&) {
            geweigerd = true;
        }
    });
    // The join must come before geweigerd is read, as the other thread writes it without a lock.
    werker.join();
    EXPECT_TRUE(geweigerd);
    EXPECT_TRUE(pc.GroepPersonen().empty());
    // The refused attempt did not use up the request: the same number is still accepted on the
    // thread that made the object.
    EXPECT_TRUE(pc.GroepPersonenOvernemen(opdracht, {2u}));
    ASSERT_EQ(pc.GroepPersonen().size(), 1u);
    // A reload empties the list and refuses a result asked before it.
    pc.Load(false);
    EXPECT_TRUE(pc.GroepPersonen().empty());
    // An outdated request gives false, whereas the wrong thread gives an exception.
    EXPECT_FALSE(pc.GroepPersonenOvernemen(opdracht, {2u}));
    EXPECT_TRUE(pc.GroepPersonen().empty());
}

TEST_F(PersonCompleteLaden, OnlineMatchDataComesFromTheInstalledSource)
{
    struct Bron : OnlineMatchBron
    {
        bool MatchVanPersoon(Stamboom&, std::uint32_t persoon, std::int32_t soort,
                             MyHeritageMatch& uit) const override
        {
            uit.personNumber = std::int32_t(persoon);
            uit.kind = soort;
            return true;
        }
        std::vector<MyHeritageValueAdd> ValueAddLijst(Stamboom&, const MyHeritageMatch& match,
                                                      std::int32_t matchType) const override
        {
            // The length of the list shows what was asked: for person 1, match type 1 gives 1 + 1
            // = 2 entries and match type 2 gives 1 + 2 = 3.
            return std::vector<MyHeritageValueAdd>(std::size_t(match.personNumber + matchType));
        }
    };
    Personen(1);
    auto vorige = PersonComplete::ZetOnlineMatchBron(std::make_shared<Bron>());
    PersonComplete pc(boom.get(), 1, true);
    EXPECT_EQ(pc.Match.personNumber, 1);
    EXPECT_EQ(pc.Match.kind, 1);
    EXPECT_EQ(pc.ValueAdds1.size(), 2u);
    EXPECT_EQ(pc.ValueAdds2.size(), 3u);
    // The previous source goes back before the reload, so the reload must also clear the match
    // that the replaced source had delivered.
    PersonComplete::ZetOnlineMatchBron(vorige);
    pc.Load(false);
    EXPECT_EQ(pc.Match.personNumber, 0);
    EXPECT_TRUE(pc.ValueAdds1.empty());
}

TEST_F(PersonCompleteLaden, OnlineMatchDataIsTheTreesOwnByMatchType)
{
    Personen(2);
    const auto va = [](std::int32_t persoon, std::int32_t type, std::int32_t categorie) {
        MyHeritageValueAdd v;
        v.personNumber = persoon;
        v.kind = 1;
        v.matchType = type;
        // The category serves as a label that shows which value-adds ended up in which list, and
        // in what order.
        v.category = categorie;
        return v;
    };
    MyHeritageMatch m(1, 1);
    m.ZetMatchCount(4);
    ASSERT_TRUE(boom->MatchToevoegen(m, true));
    // Types 1 and 2 are split over the two lists: categories 3 and 4 go to the first in the order
    // given, 5 to the second. Category 9 has type 0 and appears in neither.
    ASSERT_TRUE(boom->ValueAddsVervangen(m, {va(1, 1, 3), va(1, 2, 5), va(1, 1, 4), va(1, 0, 9)}, true));
    ASSERT_TRUE(boom->ValueAddToevoegen(va(2, 1, 7), true));
    const auto categorieen = [](const std::vector<MyHeritageValueAdd>& lijst) {
        std::vector<std::int32_t> uit;
        for (const MyHeritageValueAdd& v : lijst)
            uit.push_back(v.category);
        return uit;
    };
    PersonComplete pc(boom.get(), 1, true);
    EXPECT_EQ(pc.Match, m);
    EXPECT_EQ(categorieen(pc.ValueAdds1), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(categorieen(pc.ValueAdds2), std::vector<std::int32_t>{5});
    // Person 2 has value-adds but no match record: nothing is shown for it.
    PersonComplete zonder(boom.get(), 2, true);
    EXPECT_EQ(zonder.Match.personNumber, 0);
    EXPECT_TRUE(zonder.ValueAdds1.empty());
}

// Each of the fourteen event fields alone counts as data, as do witnesses; the
// persons, code, form and flag bits do not; without a selected relation there is none.
TEST_F(PersonCompleteLaden, EveryEventFieldAndTheWitnessesCountAsRelationData)
{
    constexpr std::size_t kEerste = offsetof(HUWELIJK, OndertrouwDatum);
    // Counts the four-byte fields from the first event field to the end of the record. Adding or
    // removing one there stops the build at the assertion below, so the test cannot silently miss
    // a field.
    constexpr std::size_t kVelden = (sizeof(HUWELIJK) - kEerste) / sizeof(std::uint32_t);
    static_assert(kVelden == 14, "the fourteen event fields follow the form and the flag bits");
    // The loop runs one round beyond the last field. That round, with veld at 14, sets no event
    // field and shows that persons, code, form and flags alone do not count.
    for (std::size_t veld = 0; veld <= kVelden; ++veld) {
        Open();
        Personen(3);
        Partner(2, 51, RelatievormHuwelijk);
        HUWELIJK h = Huwelijk(51);
        h.Vlaggen = 7; // divorce kind and childless bit: no data
        if (veld < kVelden) {
            const std::uint32_t een = 1;
            // Sets one field by its position: field 2 starts 8 bytes after the first event field.
            // Copying bytes lets one loop reach all fields without naming them.
            std::memcpy(reinterpret_cast<unsigned char*>(&h) + kEerste + veld * sizeof(std::uint32_t), &een,
                        sizeof een);
        }
        ASSERT_TRUE(boom->HuwelijkWijzigen(h));
        PersonComplete pc(boom.get(), 1, true);
        EXPECT_EQ(pc.CurrentRelationHasData(), veld < kVelden) << "field " << veld;
        EXPECT_EQ(pc.CurrentRelation().RelatieCode, 51);
    }
    Open();
    Personen(3);
    Partner(2, 52, RelatievormPartnerschap);
    EXPECT_FALSE(Laden()->CurrentRelationHasData());
    // A registration witness fits the partnership form, so this link alone turns the answer from
    // false to true.
    Link(1, 3, RelatieGetuigeRegistratie, 0, 52);
    EXPECT_TRUE(Laden()->CurrentRelationHasData());
    // Person 3 has no partner: nothing is selected.
    EXPECT_FALSE(Laden(3)->CurrentRelationHasData());
    // Person 3 is a witness to relation 52 but not a partner in it, so the current relation is an
    // empty one with code 0.
    EXPECT_EQ(Laden(3)->CurrentRelation().RelatieCode, 0);
}
