// What the windows and model libraries ask of the tree's member files through
// Stamboom's narrow methods and the whole-file reader of the data check.

#include "RecordBoom.h"

#include "tree/BoomRecordLezer.h"

#include <utility>

namespace {

class StamboomLijsten : public RecordBoom
{
};

template <class T> void VoegToe(DataFile<T>& bestand, std::uint32_t aantal)
{
    for (std::uint32_t i = 0; i < aantal; ++i) ASSERT_TRUE(bestand.Append(T{}, true));
}

ARCHIVE_KOPPELING Koppeling(std::int32_t volgorde, std::uint8_t vlaggen = 0)
{
    ARCHIVE_KOPPELING k;
    k.Volgorde = volgorde;
    k.Vlaggen = vlaggen;
    return k;
}

// Each data file a count of its own (the source file excepted), so that a key answered from another
// member file shows; the links and the relation index as the tree keeps them
// (both directions); every text store 0.
TEST_F(StamboomLijsten, AantalRecordsAnswersTheMemberFileOfEachKey)
{
    const std::uint32_t groepen = boom->Groepen.Count();
    const std::uint32_t condities = boom->Condities.Count();
    VoegToe(boom->Personen, 3);
    VoegToe(boom->Geboortes, 4);
    VoegToe(boom->Huwelijken, 5);
    VoegToe(boom->Overlijdens, 6);
    VoegToe(boom->Feiten, 8);
    VoegToe(boom->MateriaalRecords, 9);
    VoegToe(boom->Groepen, 10);
    VoegToe(boom->Condities, 11);
    VoegToe(boom->Matches, 12);
    VoegToe(boom->ValueAdds, 13);
    RELATIE_IDX relatie(1);
    relatie.AnderePersoon = 2;
    relatie.Type = RelatiePartner;
    ASSERT_TRUE(boom->RelatieToevoegen(relatie, false));
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, ARCHIVE(40), Koppeling(0)));
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, ARCHIVE(40), Koppeling(0)));
    ASSERT_TRUE(boom->MateriaalToevoegen(3, LinkSoortPersoon, ARCHIVE(41), Koppeling(1)));

    const std::pair<stwf, std::uint32_t> verwacht[] = {
        {stwf::Persoon, 3},
        {stwf::Geboorte, 4},
        {stwf::Huwelijk, 5},
        {stwf::Overlijden, 6},
        {stwf::Bronnen, boom->BronRecords.Count()}, // a file of fixed records, not appended to
        {stwf::Feit, 8},
        {stwf::Materiaal, 9 + 2},
        {stwf::Groep, groepen + 10},
        {stwf::Conditie, condities + 11},
        {stwf::Match, 12},
        {stwf::MatchValue, 13},
        {stwf::MateriaalKoppeling, 6},
        {stwf::GroepKoppeling, boom->GroepKoppelingen.Count()},
        {stwf::FeitKoppeling, boom->FeitKoppelingen.Count()},
        {stwf::BronKoppeling, boom->BronKoppelingen.Count()},
        {stwf::RelatieIdx, 2},
        {stwf::GeboorteIdx, boom->GeboorteIdx.Count()},
        {stwf::HuwelijkIdx, boom->HuwelijkIdx.Count()},
        {stwf::OverlijdenIdx, boom->OverlijdenIdx.Count()},
        {stwf::GroepIdx, boom->GroepIdx.Count()},
        {stwf::ConditieIdx, boom->ConditieIdx.Count()},
        {stwf::MatchIdx, boom->MatchIdx.Count()},
        {stwf::MatchValueIdx, boom->ValueAddIdx.Count()},
    };
    for (const auto& [sleutel, aantal] : verwacht)
        EXPECT_EQ(boom->AantalRecords(sleutel), aantal) << "sleutel " << static_cast<int>(sleutel);
    EXPECT_EQ(boom->AantalRecords(stwf::GroepIdx), 1u); // the fixture's rule group
    for (std::int32_t k = kEersteTekstSleutel; k < kAantalSleutels; ++k)
        EXPECT_EQ(boom->AantalRecords(static_cast<stwf>(k)), 0u) << "sleutel " << k;
}

TEST_F(StamboomLijsten, TextNumbersComeFromTheStoreOfTheKey)
{
    const std::uint32_t pad = boom->TekstToevoegen(stwf::MateriaalTekst, QStringLiteral("fotos\\doop.jpg"));
    ASSERT_NE(pad, 0u);
    EXPECT_TRUE(boom->HeeftTekstbestand(stwf::MateriaalTekst));
    EXPECT_EQ(boom->TekstNummer(stwf::MateriaalTekst, QStringLiteral("fotos\\doop.jpg")), pad);
    EXPECT_EQ(boom->TekstNummer(stwf::MateriaalTekst, QStringLiteral("fotos\\trouw.jpg")), 0u);
    // Another store does not hold it.
    EXPECT_EQ(boom->TekstNummer(stwf::Plaats, QStringLiteral("fotos\\doop.jpg")), 0u);
    EXPECT_EQ(boom->NaasteTekstNummer(stwf::MateriaalTekst, QStringLiteral("fotos\\d")), pad);
    // A tree that was never opened has no stores: nothing is found or added.
    Stamboom dicht(nullptr, true);
    EXPECT_FALSE(dicht.HeeftTekstbestand(stwf::MateriaalTekst));
    EXPECT_EQ(dicht.TekstNummer(stwf::MateriaalTekst, QStringLiteral("fotos\\doop.jpg")), 0u);
    EXPECT_EQ(dicht.NaasteTekstNummer(stwf::MateriaalTekst, QStringLiteral("fotos")), 0u);
}

TEST_F(StamboomLijsten, MaterialLinksFromEitherSide)
{
    ASSERT_TRUE(boom->MateriaalToevoegen(7, LinkSoortPersoon, ARCHIVE(30), Koppeling(2, 1)));
    ASSERT_TRUE(boom->MateriaalToevoegen(8, LinkSoortPersoon, ARCHIVE(30), Koppeling(0, 1)));

    ARCHIVE_KOPPELING link;
    ASSERT_TRUE(boom->ZoekPersoonMateriaalKoppeling(7, 30, link));
    EXPECT_EQ(link.Nummer1, 7u);
    EXPECT_EQ(link.Soort1, LinkSoortPersoon);
    EXPECT_EQ(link.Nummer2, 30u);
    EXPECT_EQ(link.Volgorde, 2);
    EXPECT_TRUE(boom->PersoonMateriaalGekoppeld(8, 30));
    EXPECT_FALSE(boom->PersoonMateriaalGekoppeld(9, 30));
    EXPECT_FALSE(boom->PersoonMateriaalGekoppeld(30, 7)); // the item's side is not the person's
    EXPECT_FALSE(boom->ZoekPersoonMateriaalKoppeling(9, 30, link));

    // Both links renumbered as one change, seen from the item's side too.
    ARCHIVE_KOPPELING zeven, acht;
    ASSERT_TRUE(boom->ZoekPersoonMateriaalKoppeling(7, 30, zeven));
    ASSERT_TRUE(boom->ZoekPersoonMateriaalKoppeling(8, 30, acht));
    zeven.Volgorde = 5;
    acht.Volgorde = 6;
    ASSERT_TRUE(boom->MateriaalKoppelingenWijzigen({zeven, acht}));
    ARCHIVE_KOPPELING vanItem;
    ASSERT_TRUE(boom->ZoekMateriaalKoppeling(30, 7, vanItem));
    EXPECT_EQ(vanItem.Volgorde, 5);
    ASSERT_TRUE(boom->ZoekMateriaalKoppeling(30, 8, vanItem));
    EXPECT_EQ(vanItem.Volgorde, 6);

    // All or nothing: a link that is not there leaves the other as it was.
    ARCHIVE_KOPPELING onbekend = zeven;
    onbekend.Nummer1 = 99;
    zeven.Volgorde = 9;
    EXPECT_FALSE(boom->MateriaalKoppelingenWijzigen({zeven, onbekend}));
    ASSERT_TRUE(boom->ZoekMateriaalKoppeling(30, 7, vanItem));
    EXPECT_EQ(vanItem.Volgorde, 5);
}

TEST_F(StamboomLijsten, TheMaterialListIsSearchedAndReorderedUnderItsGuard)
{
    for (const std::int32_t nummer : {21, 22, 23, 24})
        ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, ARCHIVE(nummer), Koppeling(nummer)));
    ASSERT_EQ(boom->AantalMateriaal(), 4u);
    const auto nummers = [this] {
        std::vector<std::int32_t> uit;
        for (std::uint32_t i = 0; i < boom->AantalMateriaal(); ++i) uit.push_back(boom->MateriaalOpPositie(i)->Nummer);
        return uit;
    };
    ASSERT_EQ(nummers(), (std::vector<std::int32_t>{21, 22, 23, 24}));

    // The new order names old places: the last first, then the others in order.
    std::vector<std::int32_t> gezien;
    boom->MateriaalHerordenen([&gezien](const std::vector<ARCHIVE*>& lijst) {
        for (const ARCHIVE* a : lijst) gezien.push_back(a->Nummer);
        return std::vector<std::uint32_t>{3, 0, 1, 2};
    });
    EXPECT_EQ(gezien, (std::vector<std::int32_t>{21, 22, 23, 24}));
    EXPECT_EQ(nummers(), (std::vector<std::int32_t>{24, 21, 22, 23}));

    ARCHIVE gevonden;
    EXPECT_TRUE(boom->ZoekMateriaalDat([](const ARCHIVE& a) { return a.Nummer % 2 == 1; }, gevonden));
    EXPECT_EQ(gevonden.Nummer, 21); // the first in list order, not the lowest number
    EXPECT_FALSE(boom->ZoekMateriaalDat([](const ARCHIVE& a) { return a.Nummer > 30; }, gevonden));

    // The place by an order the list keeps: by number after a reorder by number.
    boom->MateriaalHerordenen([](const std::vector<ARCHIVE*>& lijst) {
        std::vector<std::uint32_t> plaatsen(lijst.size());
        for (std::uint32_t i = 0; i < plaatsen.size(); ++i) plaatsen[i] = i;
        std::sort(plaatsen.begin(), plaatsen.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return lijst[a]->Nummer < lijst[b]->Nummer; });
        return plaatsen;
    });
    const auto opNummer = [](const ARCHIVE& a, const ARCHIVE& b) { return a.Nummer < b.Nummer; };
    EXPECT_EQ(boom->MateriaalZoekPlaats(ARCHIVE(23), opNummer), 2);
    EXPECT_EQ(boom->MateriaalZoekPlaats(ARCHIVE(20), opNummer), 0);
    EXPECT_EQ(boom->MateriaalZoekPlaats(ARCHIVE(99), opNummer), 3); // the last place when all come before
}

bool NaEen(void* argument)
{
    return ++*static_cast<int*>(argument) >= 1;
}

TEST_F(StamboomLijsten, GroupLinksAndRecordsForTheReportsAndTheMemberWorker)
{
    GROEP groep, weg;
    groep.SetSoort(GroepSoortHandmatig);
    weg.SetSoort(GroepSoortHandmatig);
    ASSERT_TRUE(boom->GroepToevoegen(groep));
    ASSERT_TRUE(boom->GroepToevoegen(weg));
    for (const std::uint32_t persoon : {5u, 3u, 9u})
        ASSERT_TRUE(boom->GroepKoppelingToevoegen(persoon, LinkSoortPersoon, groep.Nummer()));
    ASSERT_TRUE(boom->GroepVerwijderen(weg.Nummer()));

    std::vector<GROEP_KOPPELING> links;
    ASSERT_TRUE(boom->GroepKoppelingenVan(groep.Nummer(), links));
    std::vector<std::uint32_t> leden;
    for (const GROEP_KOPPELING& l : links) leden.push_back(l.Nummer2);
    EXPECT_EQ(leden, boom->Groepsleden(groep.Nummer()));
    EXPECT_EQ(leden.size(), 3u);
    // A stop after the first link: false, that link kept.
    int gevraagd = 0;
    EXPECT_FALSE(boom->GroepKoppelingenVan(groep.Nummer(), links, &NaEen, &gevraagd));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].Nummer2, leden[0]);
    EXPECT_FALSE(boom->GroepKoppelingenVan(weg.Nummer(), links));
    EXPECT_TRUE(links.empty());

    // The records in use in file order: the fixture's rule group, then ours;
    // the deleted one is left out.
    std::vector<std::uint32_t> nummers;
    EXPECT_TRUE(boom->DoorloopGroepRecords([&nummers](const GROEP& g) { nummers.push_back(g.Nummer()); }));
    ASSERT_EQ(nummers.size(), 2u);
    EXPECT_EQ(nummers[1], groep.Nummer());
}

TEST_F(StamboomLijsten, TheRecordReaderReadsWholeFilesAndStopsWhenAsked)
{
    for (const std::uint32_t nummer : {1u, 2u, 3u, 4u}) {
        PERSOON p(nummer);
        ASSERT_TRUE(boom->Personen.Append(p, true));
    }
    ASSERT_TRUE(boom->Personen.Delete(1, true));
    BoomRecordLezer lezer(*boom);

    std::vector<std::pair<std::uint32_t, bool>> gezien;
    bool gestopt = true;
    EXPECT_TRUE(lezer.LeesPersonen(
        [&](const PERSOON& p, std::uint32_t slot, bool inGebruik) {
            gezien.emplace_back(inGebruik ? p.Nummer : 100 + slot, inGebruik);
            return true;
        },
        gestopt));
    EXPECT_FALSE(gestopt);
    EXPECT_EQ(gezien, (std::vector<std::pair<std::uint32_t, bool>>{{1, true}, {101, false}, {3, true}, {4, true}}));

    // A visit that answers false ends the read there: no later slot is visited.
    gezien.clear();
    EXPECT_TRUE(lezer.LeesPersonen(
        [&](const PERSOON& p, std::uint32_t, bool) {
            gezien.emplace_back(p.Nummer, true);
            return gezien.size() < 3;
        },
        gestopt));
    EXPECT_TRUE(gestopt);
    EXPECT_EQ(gezien.size(), 3u);

    PERSOON p;
    EXPECT_TRUE(lezer.LeesPersoon(2, p));
    EXPECT_EQ(p.Nummer, 3u);
    EXPECT_FALSE(lezer.LeesPersoon(1, p)); // deleted

    // The relation index in one pass, and the fact links of a person.
    RELATIE_IDX relatie(1);
    relatie.AnderePersoon = 3;
    relatie.Type = RelatiePartner;
    ASSERT_TRUE(boom->RelatieToevoegen(relatie, false));
    std::uint32_t ingangen = 0;
    lezer.DoorloopRelaties([&](const RELATIE_IDX* e, std::uint32_t aantal) {
        ingangen = aantal;
        ASSERT_EQ(aantal, 2u);
        EXPECT_EQ(e[0].Persoon, 1u);
        EXPECT_EQ(e[1].Persoon, 3u);
    });
    EXPECT_EQ(ingangen, 2u);
    FEIT a, b;
    const std::uint32_t eerste = boom->FeitToevoegen(3, LinkSoortPersoon, a, false);
    const std::uint32_t tweede = boom->FeitToevoegen(3, LinkSoortPersoon, b, false);
    ASSERT_NE(eerste, 0u);
    ASSERT_NE(tweede, 0u);
    std::vector<std::uint32_t> feiten{77};
    EXPECT_TRUE(lezer.FeitenVan(3, feiten));
    EXPECT_EQ(feiten, (std::vector<std::uint32_t>{eerste, tweede}));
    EXPECT_FALSE(lezer.FeitenVan(4, feiten));
    EXPECT_TRUE(feiten.empty());

    // Index entries: the person's own, an empty one where there is none.
    GEBOORTE g{};
    g.Persoon = 4;
    ASSERT_TRUE(boom->GeboorteSchrijven(g));
    EXPECT_EQ(lezer.GeboorteIngang(4).Persoon, 4u);
    EXPECT_EQ(lezer.GeboorteIngang(3).Persoon, 0u);
    EXPECT_EQ(lezer.OverlijdenIngang(4).Persoon, 0u);
    EXPECT_EQ(lezer.HuwelijkIngang(12345).RelatieCode, 0u);
}

} // namespace
