#include "BoomFixture.h"
#include "ProefSelectieSupport.h"

#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwThread.h"
#include "settings/nsStirwenSettings.h"
#include "support/LogCapture.h"
#include "tree/GebeurtenisLezer.h"
#include "tree/HuwelijkenMomentopname.h"
#include "tree/HuwelijkenOnthouden.h"
#include "tree/RelatiesMomentopname.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

RELATIE_IDX Link(std::uint32_t persoon, std::uint32_t ander, std::int16_t type, std::uint32_t code,
                 std::int32_t subsoort = 0)
{
    RELATIE_IDX e(persoon);
    e.AnderePersoon = ander;
    e.Type = type;
    e.RelatieCode = code;
    e.Subsoort = subsoort;
    return e;
}

std::vector<std::uint32_t> Nummers(const PERSOON_RELATIE& lijst)
{
    std::vector<std::uint32_t> uit;
    for (const PEREL& p : lijst) uit.push_back(p.Persoon.Persoon.Nummer);
    return uit;
}

// Three generations:
//   Jan (1, m) married Marie (2, f) in 1950 (code 100, divorced 1958), then
//   Anna (3, f) in 1960 (code 101).
//   Jan + Marie: Piet (4, m, 1951) and Klaas (5, m, 1953).
//   Jan + Anna: Els (6, f, 1961) and the adopted Tom (7, m, 1955).
//   Piet married Lies (8, f) (code 102): Kees (9, 1975) and Wim (10, 1977).
//   Klaas was a witness at Piet's marriage. Person 11 has no links.
constexpr std::uint32_t Jan = 1, Marie = 2, Anna = 3, Piet = 4, Klaas = 5, Els = 6, Tom = 7, Lies = 8, Kees = 9,
                        Wim = 10, Alleen = 11;

class StamboomRelaties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        StamboomDiensten d;
        d.Selectie = ProefSelectieMaker(&selecties);
        vorige = ZetStamboomDiensten(d);
        vorigeMelding = Stamboom::ZetGroepenGewijzigdMelding([this](Stamboom&) { ++groepenGewijzigd; });

        const QString container = tmp.path() + QStringLiteral("/Relaties.stwf");
        {
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(container, QString()));
        }
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
        struct P
        {
            std::uint32_t nr;
            std::uint8_t geslacht;
            std::uint32_t geboren;
        };
        for (const P& p : {P{Jan, 1, Datum(1, 1, 1925)}, P{Marie, 0, Datum(1, 1, 1927)}, P{Anna, 0, Datum(1, 1, 1930)},
                           P{Piet, 1, Datum(1, 3, 1951)}, P{Klaas, 1, Datum(1, 3, 1953)}, P{Els, 0, Datum(1, 3, 1961)},
                           P{Tom, 1, Datum(1, 3, 1955)}, P{Lies, 0, Datum(1, 1, 1952)}, P{Kees, 1, Datum(1, 1, 1975)},
                           P{Wim, 1, Datum(1, 1, 1977)}, P{Alleen, 2, Datum(1, 1, 1900)}}) {
            PERSOON r(p.nr);
            r.Geslacht = p.geslacht;
            r.GeboorteDatum = p.geboren;
            ASSERT_TRUE(boom->Personen.Append(r, true));
        }
        ASSERT_TRUE(boom->VulPersonenlijst());
        // One rule group: the persons with a partner.
        GROEP groep;
        groep.SetSoort(GroepSoortRegels);
        ASSERT_TRUE(boom->GroepToevoegen(groep));
        partnerGroep = groep.Nummer();
        Conditie<char16_t> regel(partnerGroep, 0);
        regel.SetRegel(ProefRegel(kProefVeldPartner, 0));
        ASSERT_TRUE(boom->ConditieToevoegen(regel));

        HUWELIJK eerste(100);
        eerste.Persoon1 = Jan;
        eerste.Persoon2 = Marie;
        eerste.RelatieDatum = Datum(5, 5, 1950);
        eerste.ScheidingDatum = Datum(1, 1, 1958);
        eerste.ZetScheiding(1);
        HUWELIJK tweede(101);
        tweede.Persoon1 = Jan;
        tweede.Persoon2 = Anna;
        tweede.KerkDatum = Datum(6, 6, 1960);
        HUWELIJK derde(102);
        derde.Persoon1 = Piet;
        derde.Persoon2 = Lies;
        derde.Relatievorm = RelatievormGeen;
        derde.RelatieDatum = Datum(1, 1, 1974);
        for (const HUWELIJK& h : {eerste, tweede, derde}) ASSERT_TRUE(boom->HuwelijkSchrijven(h));

        const RELATIE_IDX links[] = {
            Link(Jan, Marie, RelatiePartner, 100), Link(Jan, Anna, RelatiePartner, 101),
            Link(Piet, Lies, RelatiePartner, 102),
            Link(Piet, Jan, RelatieOuder, 100),    Link(Piet, Marie, RelatieOuder, 100),
            Link(Klaas, Jan, RelatieOuder, 100),   Link(Klaas, Marie, RelatieOuder, 100),
            Link(Els, Jan, RelatieOuder, 101),     Link(Els, Anna, RelatieOuder, 101),
            Link(Tom, Jan, RelatieOuder, 101, SubsoortAdoptie), Link(Tom, Anna, RelatieOuder, 101, SubsoortAdoptie),
            Link(Piet, Kees, RelatieKind, 102),    Link(Lies, Kees, RelatieKind, 102),
            Link(Piet, Wim, RelatieKind, 102),     Link(Lies, Wim, RelatieKind, 102),
            Link(Piet, Klaas, RelatieGetuigeHuwelijk, 102),
        };
        for (const RELATIE_IDX& e : links) ASSERT_TRUE(boom->RelatieToevoegen(e, true));
        selecties.getest.clear();
        groepenGewijzigd = 0;
    }

    void TearDown() override
    {
        boom.reset();
        ZetStamboomDiensten(vorige);
        Stamboom::ZetGroepenGewijzigdMelding(vorigeMelding);
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
    }

    std::vector<RELATIE_IDX> Index() const
    {
        std::vector<RELATIE_IDX> uit;
        for (std::uint32_t i = 0; i < boom->RelatieIdx.Count(); ++i) uit.push_back(boom->RelatieIdx[i]);
        return uit;
    }

    // Every entry has its mirror, the file holds exactly the entries in memory
    // (with its journal folded in).
    void ControleerSpiegelsEnBestand() const
    {
        const auto alle = Index();
        for (const RELATIE_IDX& e : alle)
            EXPECT_TRUE(boom->RelatieIdx.ZoekExact(e.Spiegel()))
                << "geen tegenhanger van " << e.Persoon << "-" << e.AnderePersoon << " type " << e.Type;
        ASSERT_TRUE(boom->RelatieIdx.FoldJournal());
        QFile f(boom->BestandsNaam(stwf::RelatieIdx));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ASSERT_EQ(bytes.size(), qsizetype(20 + alle.size() * sizeof(RELATIE_IDX)));
        EXPECT_EQ(bytes.left(20), QByteArray(20, '\0'));
        EXPECT_EQ(std::memcmp(bytes.constData() + 20, alle.data(), alle.size() * sizeof(RELATIE_IDX)), 0);
    }

    QTemporaryDir tmp;
    std::unique_ptr<Stamboom> boom;
    StamboomDiensten vorige;
    Stamboom::GroepenGewijzigdMelding vorigeMelding;
    // The persons the rule group was re-evaluated for.
    ProefSelectieLog selecties;
    std::vector<std::uint32_t>& personenHerzien = selecties.getest;
    std::uint32_t partnerGroep = 0;
    int groepenGewijzigd = 0;
};

// ---- listings

TEST_F(StamboomRelaties, ListsEachKindOfRelationJoinedWithTheOtherPerson)
{
    struct Geval
    {
        const char* naam;
        std::function<bool(PERSOON_RELATIE&)> vraag;
        std::vector<std::uint32_t> verwacht;
    };
    Stamboom& b = *boom;
    const std::vector<Geval> gevallen = {
        {"partners by relation date", [&](PERSOON_RELATIE& l) { return b.GetRelaties(Jan, RelatiePartner, false, l); },
         {Marie, Anna}},
        {"parents of a half sister", [&](PERSOON_RELATIE& l) { return b.GetRelaties(Els, RelatieOuder, false, l); },
         {Jan, Anna}},
        {"children by birth", [&](PERSOON_RELATIE& l) { return b.KinderenVanRelaties([&] {
                                   PERSOON_RELATIE ik;
                                   PEREL p;
                                   p.Persoon = b.GeefPersoon(Jan);
                                   ik.push_back(p);
                                   return ik;
                               }(), l, false); },
         {Piet, Klaas, Tom, Els}},
        {"siblings with half and adopted ones", [&](PERSOON_RELATIE& l) { return b.GetBroersZussen(Piet, l); },
         {Klaas, Tom, Els}},
        {"siblings of the half sister", [&](PERSOON_RELATIE& l) { return b.GetBroersZussen(Els, l); },
         {Piet, Klaas, Tom}},
        {"grandchildren through the children", [&](PERSOON_RELATIE& l) {
             PERSOON_RELATIE kinderen;
             b.GetRelaties(Jan, RelatieKind, false, kinderen);
             return b.KinderenVanRelaties(kinderen, l, false);
         },
         {Kees, Wim}},
        {"common children of the first marriage",
         [&](PERSOON_RELATIE& l) { return b.GemeenschappelijkeKinderen(Jan, Marie, l, false); }, {Piet, Klaas}},
        {"common children of the second marriage",
         [&](PERSOON_RELATIE& l) { return b.GemeenschappelijkeKinderen(Anna, Jan, l, false); }, {Tom, Els}},
        {"adoptive parents only", [&](PERSOON_RELATIE& l) {
             return b.GetRelatiesMetSubsoort(Tom, RelatieOuder, SubsoortAdoptie, l);
         },
         {Jan, Anna}},
        {"children with one relation code", [&](PERSOON_RELATIE& l) {
             return b.GetRelatiesMetCode(Jan, RelatieKind, 101, l);
         },
         {Tom, Els}},
        {"witness at the marriage", [&](PERSOON_RELATIE& l) { return b.GetGetuigen(Klaas, l); }, {Piet}},
        {"all links by code, type, other person", [&](PERSOON_RELATIE& l) { return b.GetAlleRelaties(Piet, l); },
         {Jan, Marie, Lies, Kees, Wim, Klaas}},
    };
    for (const Geval& g : gevallen) {
        PERSOON_RELATIE lijst(1); // a list is cleared or appended to, as the operation says
        if (std::string(g.naam).starts_with("common")) lijst.clear();
        EXPECT_TRUE(g.vraag(lijst)) << g.naam;
        EXPECT_EQ(Nummers(lijst), g.verwacht) << g.naam;
    }
}

TEST_F(StamboomRelaties, PartnerListCarriesTheRelationEventDetails)
{
    PERSOON_RELATIE lijst;
    ASSERT_TRUE(boom->GetRelaties(Jan, RelatiePartner, false, lijst));
    ASSERT_EQ(lijst.size(), 2u);
    EXPECT_EQ(lijst[0].RelatieDatum, Datum(5, 5, 1950));
    EXPECT_EQ(lijst[0].DatumBron, DatumBronBurgerlijk);
    EXPECT_EQ(lijst[0].EindDatum, Datum(1, 1, 1958));
    EXPECT_EQ(lijst[1].RelatieDatum, Datum(6, 6, 1960));
    EXPECT_EQ(lijst[1].DatumBron, DatumBronKerkelijk);
    // Form 4 ("geen relatie"): the form and no dates.
    ASSERT_TRUE(boom->GetRelaties(Piet, RelatiePartner, false, lijst));
    ASSERT_EQ(lijst.size(), 1u);
    EXPECT_EQ(lijst[0].Relatievorm, RelatievormGeen);
    EXPECT_EQ(lijst[0].RelatieDatum, 0u);
}

TEST_F(StamboomRelaties, ParentsByKindAndSexAndCounts)
{
    EXPECT_EQ(boom->GetVader(Els), Jan);
    EXPECT_EQ(boom->GetMoeder(Els), Anna);
    EXPECT_EQ(boom->GetVader(Tom), 0u) << "an adoptive father is no biological father";
    EXPECT_EQ(boom->GetVaderVanSoort(Tom, SubsoortAdoptie, 0), Jan);
    EXPECT_EQ(boom->GetMoederVanSoort(Tom, SubsoortAdoptie, Marie), 0u);
    EXPECT_EQ(boom->AantalKinderen(Jan), 4);
    EXPECT_EQ(boom->TelRelaties(Tom, SubsoortAdoptie), 2);
    EXPECT_EQ(boom->TelRelaties(Tom, SubsoortBiologisch), 0);
    EXPECT_TRUE(boom->HeeftKind(Jan, Tom, SubsoortAdoptie));
    EXPECT_FALSE(boom->HeeftKind(Jan, Tom, SubsoortBiologisch));
    EXPECT_TRUE(boom->HeeftGemeenschappelijkeKinderen(Jan, Anna, 101));
    EXPECT_FALSE(boom->HeeftGemeenschappelijkeKinderen(Jan, Marie, 101));
    RELATIE_IDX gevonden;
    EXPECT_TRUE(boom->ZoekRelatieOpCode(Lies, 102, gevonden));
    EXPECT_EQ(gevonden.Persoon, Lies);
    EXPECT_EQ(boom->ZoekRelatie(Kees, Piet, RelatieOuder).RelatieCode, 102u);
    // A parent of sex 2 is neither father nor mother.
    ASSERT_TRUE(boom->RelatieToevoegen(Link(Kees, Alleen, RelatieOuder, 0), false));
    EXPECT_EQ(boom->GetOuder(Kees, 0, 2, 0), Alleen);
    EXPECT_EQ(boom->GetVader(Kees), Piet);
}

TEST_F(StamboomRelaties, APersonWithoutLinksAnswersEmpty)
{
    PERSOON_RELATIE lijst(2);
    EXPECT_FALSE(boom->GetRelaties(Alleen, RelatiePartner, false, lijst));
    EXPECT_TRUE(lijst.empty());
    EXPECT_FALSE(boom->GetAlleRelaties(Alleen, lijst));
    EXPECT_FALSE(boom->GetBroersZussen(Alleen, lijst));
    EXPECT_EQ(boom->AantalKinderen(Alleen), 0);
    EXPECT_EQ(boom->GetVader(Alleen), 0u);
    const RELATIE_IDX leeg = boom->ZoekRelatie(Alleen, Jan, RelatiePartner);
    const RELATIE_IDX nul;
    EXPECT_EQ(std::memcmp(&leeg, &nul, sizeof leeg), 0);
    EXPECT_FALSE(boom->HeeftRelatie(Alleen));
    EXPECT_TRUE(boom->HeeftRelatie(Tom));
}

// The entries of several persons read under one lock of the index are each
// person's own, in index order, behind what the list held, with the size
// before each person's and the final size in begin: whether the position the
// caller gives begins the person's entries, lies inside them, begins another
// person's, lies past the index or is missing; person 0 and a person without
// entries have none.
TEST_F(StamboomRelaties, EntriesOfSeveralPersonsFromGivenPositionsAreEachPersonsOwn)
{
    RelatieIndexBestand& index = boom->RelatieIdx;
    const std::uint32_t aantal = index.Count();
    const auto eerste = [&](std::uint32_t persoon) {
        for (std::uint32_t i = 0; i < aantal; ++i)
            if (index[i].Persoon == persoon) return i + 1;
        return 0u;
    };
    const std::uint32_t jan = eerste(Jan), tom = eerste(Tom);
    ASSERT_NE(jan, 0u);
    ASSERT_NE(tom, 0u);
    // Jan has several entries (a position inside them exists), Alleen none.
    ASSERT_GT(index.VanPersoon(Jan).size(), 1u);
    ASSERT_TRUE(index.VanPersoon(Alleen).empty());
    struct Geval
    {
        const char* naam;
        std::uint32_t persoon;
        std::uint32_t plek;
    };
    const Geval gevallen[] = {
        {"the first position", Jan, jan},
        {"a position inside the entries", Jan, jan + 1},
        {"another person's first position", Jan, tom},
        {"no position", Jan, 0},
        {"past the index", Tom, aantal + 5},
        {"a later person at its first position", Tom, tom},
        {"a person without entries", Alleen, 0},
        {"a person without entries at another's first position", Alleen, jan},
        {"person 0", 0, jan},
        {"the last position", Tom, aantal},
    };
    std::vector<std::uint32_t> personen, plekken;
    for (const Geval& g : gevallen) {
        personen.push_back(g.persoon);
        plekken.push_back(g.plek);
    }
    RELATIE_IDX ervoor(Wim);
    ervoor.AnderePersoon = 4242;
    std::vector<RELATIE_IDX> uit{ervoor};
    std::vector<std::uint32_t> begin;
    index.VanPersonen(personen, plekken, uit, begin);
    ASSERT_EQ(begin.size(), std::size(gevallen) + 1);
    EXPECT_EQ(std::memcmp(&uit[0], &ervoor, sizeof ervoor), 0);
    EXPECT_EQ(begin.front(), 1u);
    EXPECT_EQ(begin.back(), uit.size());
    for (std::size_t i = 0; i < std::size(gevallen); ++i) {
        const Geval& g = gevallen[i];
        const std::vector<RELATIE_IDX> eigen = g.persoon ? index.VanPersoon(g.persoon) : std::vector<RELATIE_IDX>{};
        ASSERT_LE(begin[i], begin[i + 1]) << g.naam;
        ASSERT_EQ(begin[i + 1] - begin[i], eigen.size()) << g.naam;
        for (std::size_t k = 0; k < eigen.size(); ++k)
            EXPECT_EQ(std::memcmp(&uit[begin[i] + k], &eigen[k], sizeof(RELATIE_IDX)), 0) << g.naam << ", entry " << k;
    }
}

// A copy of the whole relation index answers each person's entries as the
// index does, entries and order, on the thread where it is installed (and on
// no other): a person with several entries, one who lost a link before the
// copy, one without entries, person 0 and numbers past every person. Once a
// member file counted a change it answers nothing more and the index is read
// again; a copy installed inside another takes over until it ends.
TEST_F(StamboomRelaties, ACopyOfTheIndexAnswersAsTheIndexUntilSomethingChanges)
{
    RelatieIndexBestand& index = boom->RelatieIdx;
    // Kees loses his link to his mother; Lies keeps Wim.
    const RELATIE_IDX weg = boom->ZoekRelatie(Kees, Lies, RelatieOuder);
    ASSERT_EQ(weg.Persoon, Kees);
    ASSERT_TRUE(boom->RelatieVerwijderen(weg, true));
    const std::uint32_t personen[] = {Jan, Piet, Lies, Kees, Wim, Tom, Alleen, 0, 12, 0xFFFFFFFFu, Marie};
    const auto leesAlle = [&] {
        std::vector<std::vector<RELATIE_IDX>> uit;
        for (const std::uint32_t p : personen) {
            // Whatever the list held before is replaced.
            std::vector<RELATIE_IDX> lijst{Link(Wim, 4242, RelatiePartner, 7)};
            index.VanPersoon(p, lijst);
            uit.push_back(std::move(lijst));
        }
        return uit;
    };
    const auto gelijk = [](const std::vector<std::vector<RELATIE_IDX>>& a,
                           const std::vector<std::vector<RELATIE_IDX>>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].size() != b[i].size() ||
                (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(RELATIE_IDX)) != 0))
                return false;
        return true;
    };
    const auto zonder = leesAlle();
    ASSERT_EQ(zonder.front().size(), 6u); // Jan: two partners, four children
    ASSERT_EQ(zonder[3].size(), 1u);      // Kees: his father only
    ASSERT_TRUE(zonder[6].empty());

    const RelatiesMomentopname kopie(index);
    EXPECT_EQ(kopie.Aantal(), index.Count());
    EXPECT_TRUE(kopie.Geldig());
    EXPECT_EQ(RelatiesMomentopname::Van(index), nullptr);
    std::vector<std::vector<RELATIE_IDX>> viaKopie, opAndereDraad;
    {
        const RelatiesMomentopname::Lezen lezen(&kopie);
        ASSERT_EQ(RelatiesMomentopname::Van(index), &kopie);
        viaKopie = leesAlle();
        // The copy's own answers, read straight from it.
        for (std::size_t i = 0; i < std::size(personen); ++i) {
            std::vector<RELATIE_IDX> lijst(3);
            ASSERT_TRUE(kopie.VanPersoon(personen[i], lijst));
            EXPECT_TRUE(gelijk({lijst}, {zonder[i]})) << "person " << personen[i];
        }
        std::thread ander([&] {
            EXPECT_EQ(RelatiesMomentopname::Van(index), nullptr);
            opAndereDraad = leesAlle();
        });
        ander.join();
        {
            const RelatiesMomentopname::Lezen geen(nullptr);
            EXPECT_EQ(RelatiesMomentopname::Van(index), nullptr);
        }
        EXPECT_EQ(RelatiesMomentopname::Van(index), &kopie);

        // A change: Alleen marries Wim.
        ASSERT_TRUE(boom->RelatieToevoegen(Link(Alleen, Wim, RelatiePartner, 103), true));
        EXPECT_FALSE(kopie.Geldig());
        std::vector<RELATIE_IDX> lijst{Link(Wim, 4242, RelatiePartner, 7)};
        EXPECT_FALSE(kopie.VanPersoon(Alleen, lijst));
        ASSERT_EQ(lijst.size(), 1u);
        EXPECT_EQ(lijst.front().AnderePersoon, 4242u);
        // Read from the index again, the new entry with it.
        index.VanPersoon(Alleen, lijst);
        ASSERT_EQ(lijst.size(), 1u);
        EXPECT_EQ(lijst.front().AnderePersoon, std::uint32_t(Wim));
    }
    EXPECT_EQ(RelatiesMomentopname::Van(index), nullptr);
    EXPECT_TRUE(gelijk(viaKopie, zonder));
    EXPECT_TRUE(gelijk(opAndereDraad, zonder));
}

// The whole index copied in one pass gives the entries Doorloop hands out,
// byte for byte and in index order, and replaces what the list held: for the
// small index of the fixture, and once the index spans several blocks of
// entries (thousands of links added in one change), where the copy is made
// run by run.
TEST_F(StamboomRelaties, TheWholeIndexCopiedInOnePassEqualsTheWalkedIndex)
{
    RelatieIndexBestand& index = boom->RelatieIdx;
    const auto viaDoorloop = [&] {
        std::vector<RELATIE_IDX> uit;
        index.Doorloop([&](const RELATIE_IDX* e, std::uint32_t n) { uit.assign(e, e + n); });
        return uit;
    };
    const auto vergelijk = [&](const char* naam) {
        SCOPED_TRACE(naam);
        const std::vector<RELATIE_IDX> verwacht = viaDoorloop();
        ASSERT_EQ(verwacht.size(), index.Count());
        std::vector<RELATIE_IDX> kopie(3, Link(Wim, 4242, RelatiePartner, 7));
        index.KopieerAlle(kopie);
        ASSERT_EQ(kopie.size(), verwacht.size());
        ASSERT_EQ(std::memcmp(kopie.data(), verwacht.data(), kopie.size() * sizeof(RELATIE_IDX)), 0);
        for (std::size_t i = 1; i < kopie.size(); ++i)
            ASSERT_LE(kopie[i - 1].Persoon, kopie[i].Persoon) << "entry " << i;
    };
    vergelijk("fixture");

    // Partner links between persons far past the fixture's: each entry of a
    // link and its mirror, with codes and sub-kinds that set every field.
    std::vector<RELATIE_IDX> erbij;
    for (std::uint32_t k = 0; k < 3000; ++k) {
        const std::uint32_t a = 1000 + 2 * k, b = a + 1;
        erbij.push_back(Link(a, b, RelatiePartner, 5000 + k, std::int32_t(k % 3)));
        erbij.push_back(Link(b, a, RelatiePartner, 5000 + k, std::int32_t(k % 3)));
        erbij.back().Volgnummer = k;
        erbij.back().Zekerheid = k * 7;
    }
    const std::uint32_t voor = index.Count();
    ASSERT_TRUE(index.Vervang({}, erbij));
    ASSERT_EQ(index.Count(), voor + erbij.size());
    ASSERT_GT(index.Count() * sizeof(RELATIE_IDX), std::size_t{64 << 10}); // more than one block of entries
    vergelijk("several blocks");

    // The copy of the whole index answers a person as the index itself.
    const RelatiesMomentopname kopie(index);
    ASSERT_EQ(kopie.Aantal(), index.Count());
    for (const std::uint32_t p : {std::uint32_t(Jan), 1000u, 3001u, 6999u, 7000u}) {
        std::vector<RELATIE_IDX> uitIndex, uitKopie;
        index.VanPersoon(p, uitIndex);
        ASSERT_TRUE(kopie.VanPersoon(p, uitKopie));
        ASSERT_EQ(uitKopie.size(), uitIndex.size()) << "person " << p;
        if (!uitIndex.empty())
            EXPECT_EQ(std::memcmp(uitKopie.data(), uitIndex.data(), uitIndex.size() * sizeof(RELATIE_IDX)), 0)
                << "person " << p;
    }
}

// A copy of the whole relation-event file answers each slot as the file does
// (a record in use, a deleted slot) and nothing for a slot past it; read
// through the tree on the thread where it is installed, every relation event
// reads as without it, with and without privacy. Once a member file counted a
// change it answers nothing more and the file is read again.
TEST_F(StamboomRelaties, ACopyOfTheRelationEventsAnswersAsTheFileUntilSomethingChanges)
{
    // Relation 101 deleted: its slot stays, marked deleted.
    const std::uint32_t slot101 = boom->HuwelijkIdx.Lookup(HUWELIJK_IDX(101)).Record;
    ASSERT_TRUE(boom->HuwelijkVerwijderen(Jan, Anna, 101));
    const std::uint32_t slots = boom->Huwelijken.Count();
    ASSERT_GE(slots, 3u);
    const HuwelijkenMomentopname kopie(*boom);
    ASSERT_EQ(kopie.Aantal(), slots);
    for (std::uint32_t n = 0; n < slots + 2; ++n) {
        SCOPED_TRACE(n);
        HUWELIJK uitBestand, uitKopie;
        std::memset(&uitBestand, 0x5a, sizeof uitBestand);
        std::memset(&uitKopie, 0x5a, sizeof uitKopie);
        const int bestand = boom->Huwelijken.LeesRecordUitDataBestand(uitBestand, n);
        const int viaKopie = kopie.Lees(n, uitKopie);
        if (n >= slots) {
            EXPECT_EQ(viaKopie, -1);
            continue;
        }
        EXPECT_EQ(viaKopie, bestand);
        if (n == slot101) EXPECT_EQ(viaKopie, objDataFile::LeesVerwijderd);
        if (bestand == objDataFile::LeesOk) EXPECT_EQ(std::memcmp(&uitKopie, &uitBestand, sizeof uitKopie), 0);
    }
    const std::uint32_t codes[] = {100, 101, 102, 999, 0};
    const auto leesAlle = [&] {
        std::vector<HUWELIJK> uit;
        for (const std::uint32_t code : codes)
            for (const bool privacy : {false, true}) {
                HUWELIJK h;
                std::memset(&h, 0x5a, sizeof h);
                boom->LeesHuwelijk(code, 0, 0, h, privacy);
                uit.push_back(h);
            }
        return uit;
    };
    const auto gelijk = [](const std::vector<HUWELIJK>& a, const std::vector<HUWELIJK>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(HUWELIJK)) == 0;
    };
    std::vector<HUWELIJK> zonder, metKopie;
    std::thread werker([&] {
        nsStirwen::ZetPrivacyForCurrentThread(true);
        zonder = leesAlle();
        {
            const HuwelijkenMomentopname::Lezen lezen(&kopie);
            EXPECT_EQ(HuwelijkenMomentopname::Van(*boom), &kopie);
            // The file cannot be read meanwhile: what is read comes from the copy.
            boom->Huwelijken.ZetTestFaults({.readBudget = 0});
            metKopie = leesAlle();
            boom->Huwelijken.ZetTestFaults({});
        }
        EXPECT_EQ(HuwelijkenMomentopname::Van(*boom), nullptr);
        nsStirwen::RemovePrivacyEntry(CurrentThreadId());
    });
    werker.join();
    EXPECT_EQ(HuwelijkenMomentopname::Van(*boom), nullptr);
    ASSERT_EQ(zonder.size(), std::size(codes) * 2);
    EXPECT_EQ(zonder[0].RelatieDatum, Datum(5, 5, 1950));
    EXPECT_EQ(zonder[2].Relatievorm, RelatievormOnbekend); // 101 deleted
    EXPECT_TRUE(gelijk(metKopie, zonder));

    // A change: the copy answers nothing more.
    HUWELIJK vierde(103);
    vierde.Persoon1 = Klaas;
    vierde.Persoon2 = Els;
    ASSERT_TRUE(boom->HuwelijkSchrijven(vierde));
    HUWELIJK h;
    EXPECT_EQ(kopie.Lees(0, h), -1);
}

// ---- changes and their mirrors

TEST_F(StamboomRelaties, MirrorsHoldAfterEveryOperation)
{
    ControleerSpiegelsEnBestand();
    const auto aantal = boom->RelatieIdx.Count();

    // A kind-2 entry of A to B stores a kind-3 entry of B to A.
    EXPECT_EQ(boom->ZoekRelatie(Jan, Els, RelatieKind).RelatieCode, 101u);
    // Present already (even with other flags and order number): false, nothing changes.
    RELATIE_IDX dubbel = Link(Els, Jan, RelatieOuder, 101);
    dubbel.Zekerheid = 7;
    dubbel.Volgnummer = 3;
    EXPECT_FALSE(boom->RelatieToevoegen(dubbel, false));
    EXPECT_EQ(boom->RelatieIdx.Count(), aantal);
    ControleerSpiegelsEnBestand();

    // Flags: stored on both halves.
    RELATIE_IDX vlag = Link(Els, Anna, RelatieOuder, 101);
    vlag.Zekerheid = 5;
    EXPECT_TRUE(boom->RelatieVlaggenWijzigen(vlag));
    EXPECT_EQ(boom->RelatieIdx.ZoekExact(vlag)->Zekerheid, 5u);
    EXPECT_EQ(boom->RelatieIdx.ZoekExact(vlag.Spiegel())->Zekerheid, 5u);
    ControleerSpiegelsEnBestand();

    // Sub-kind and type moved as a pair; the argument takes the new value.
    RELATIE_IDX pleeg = Link(Tom, Anna, RelatieOuder, 101, SubsoortAdoptie);
    EXPECT_TRUE(boom->RelatieWijzigen(pleeg, SubsoortPleeg));
    EXPECT_EQ(pleeg.Subsoort, SubsoortPleeg);
    EXPECT_TRUE(boom->HeeftKind(Anna, Tom, SubsoortPleeg));
    EXPECT_FALSE(boom->HeeftKind(Anna, Tom, SubsoortAdoptie));
    ControleerSpiegelsEnBestand();
    RELATIE_IDX getuige = Link(Piet, Klaas, RelatieGetuigeHuwelijk, 102);
    EXPECT_TRUE(boom->RelatieSoortWijzigen(getuige, RelatieGetuigeDoop));
    EXPECT_EQ(boom->ZoekRelatie(Klaas, Piet, 17).Type, 17);
    ControleerSpiegelsEnBestand();

    // Two links of one child under different codes end as one under the new code.
    ASSERT_TRUE(boom->RelatieToevoegen(Link(Jan, Piet, RelatieKind, 101), false));
    EXPECT_TRUE(boom->OuderKindCodeWijzigen(Link(Jan, Piet, RelatieKind, 100), 555));
    int links = 0;
    for (const RELATIE_IDX& e : boom->RelatiesVan(Jan))
        if (e.AnderePersoon == Piet && e.Type == RelatieKind) {
            ++links;
            EXPECT_EQ(e.RelatieCode, 555u);
        }
    EXPECT_EQ(links, 1);
    ControleerSpiegelsEnBestand();

    // Removing by either half takes both; removing again is no failure.
    EXPECT_TRUE(boom->RelatieVerwijderen(Link(Jan, Marie, RelatiePartner, 100), true));
    EXPECT_FALSE(boom->RelatieIdx.ZoekExact(Link(Marie, Jan, RelatiePartner, 100)));
    EXPECT_TRUE(boom->RelatieVerwijderen(Link(Marie, Jan, RelatiePartner, 100), true));
    ControleerSpiegelsEnBestand();

    // Only the mirror present: adding completes the pair, a write, and answers
    // true; the whole pair added again answers false.
    ASSERT_TRUE(boom->RelatieIdx.AddOwn(Link(Marie, Jan, RelatiePartner, 100)) >= 0);
    const auto half = boom->RelatieIdx.Count();
    EXPECT_TRUE(boom->RelatieToevoegen(Link(Jan, Marie, RelatiePartner, 100), false));
    EXPECT_EQ(boom->RelatieIdx.Count(), half + 1);
    ControleerSpiegelsEnBestand();
    EXPECT_FALSE(boom->RelatieToevoegen(Link(Jan, Marie, RelatiePartner, 100), false));
    EXPECT_FALSE(boom->RelatieToevoegen(Link(Marie, Jan, RelatiePartner, 100), false));
    EXPECT_EQ(boom->RelatieIdx.Count(), half + 1);
}

TEST_F(StamboomRelaties, ARelationChangeReevaluatesGroupsAndNotifiesOnce)
{
    EXPECT_TRUE(boom->IsGroepslid(Jan, partnerGroep)) << "the relations of the fixture made him a member";
    EXPECT_FALSE(boom->IsGroepslid(Kees, partnerGroep));
    ASSERT_TRUE(boom->RelatieToevoegen(Link(Kees, Alleen, RelatiePartner, 700), false));
    EXPECT_EQ(personenHerzien, (std::vector<std::uint32_t>{Kees, Alleen}));
    EXPECT_TRUE(boom->IsGroepslid(Kees, partnerGroep));
    EXPECT_TRUE(boom->IsGroepslid(Alleen, partnerGroep));
    EXPECT_EQ(groepenGewijzigd, 1) << "two memberships, one notification";
    EXPECT_TRUE(boom->LeesGroep(partnerGroep).IsVerouderd()) << "its rule reads relations";
    EXPECT_FALSE(boom->RelatieToevoegen(Link(Kees, Alleen, RelatiePartner, 700), false));
    EXPECT_EQ(groepenGewijzigd, 1) << "nothing changed, nothing re-evaluated";
    EXPECT_EQ(personenHerzien.size(), 2u);
    ASSERT_TRUE(boom->RelatieVerwijderen(Link(Alleen, Kees, RelatiePartner, 700), false));
    EXPECT_FALSE(boom->IsGroepslid(Kees, partnerGroep));
    EXPECT_FALSE(boom->IsGroepslid(Alleen, partnerGroep));
    EXPECT_EQ(groepenGewijzigd, 2);
    // A relation change that changes no membership gives no notification.
    ASSERT_TRUE(boom->RelatieToevoegen(Link(Kees, Wim, RelatieGetuigeGeboorte, 701), false));
    EXPECT_EQ(groepenGewijzigd, 2);
}

// ---- failures

TEST_F(StamboomRelaties, AFailedRewriteOfAPairChangeLeavesIndexAndFileAsTheyWere)
{
    const auto voor = Index();
    // Nothing written, or the rewrite cut off inside an entry, after the pair's
    // journal record could not be written (none made, or cut off between its
    // two records): the pair is one change, so neither half may stay.
    const std::int64_t halverwege = 20 + 10 * 32 + 7;
    // A new journal: header (32), then the records (insert 52 bytes, remove 20).
    struct Fout
    {
        std::int64_t budget; // of the rewrite
        IndexFile<RELATIE_IDX>::TestFaults journal;
    };
    const auto fouten = [&](std::int64_t eersteRecord) {
        return std::vector<Fout>{{0, {.failJournal = true}},
                                 {halverwege, {.failJournal = true}},
                                 {0, {.journalBudget = 32 + eersteRecord + 10}},
                                 {halverwege, {.journalBudget = 32 + eersteRecord + 10}}};
    };
    ControleerSpiegelsEnBestand(); // no journal yet
    for (const auto& fout : fouten(52)) {
        const std::int64_t budget = fout.budget;
        boom->RelatieIdx.ZetTestFaults(MemberFaults::Writes(budget), fout.journal);
        EXPECT_FALSE(boom->RelatieToevoegen(Link(Kees, Alleen, RelatiePartner, 700), false)) << budget;
        boom->RelatieIdx.ZetTestFaults({});
        EXPECT_EQ(Index().size(), voor.size()) << budget;
        ControleerSpiegelsEnBestand();
    }
    for (const auto& fout : fouten(20)) {
        const std::int64_t budget = fout.budget;
        boom->RelatieIdx.ZetTestFaults(MemberFaults::Writes(budget), fout.journal);
        EXPECT_FALSE(boom->RelatieVerwijderen(Link(Jan, Anna, RelatiePartner, 101), false)) << budget;
        boom->RelatieIdx.ZetTestFaults({});
        EXPECT_EQ(Index().size(), voor.size());
        ControleerSpiegelsEnBestand();
    }
    // Neither a journal record nor a rewrite can be written.
    boom->RelatieIdx.ZetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    RELATIE_IDX e = Link(Tom, Anna, RelatieOuder, 101, SubsoortAdoptie);
    EXPECT_FALSE(boom->RelatieWijzigen(e, SubsoortPleeg));
    EXPECT_EQ(e.Subsoort, SubsoortAdoptie);
    e.Zekerheid = 9;
    EXPECT_FALSE(boom->RelatieVlaggenWijzigen(e));
    EXPECT_EQ(boom->RelatieIdx.ZoekExact(e)->Zekerheid, 0u);
    boom->RelatieIdx.ZetTestFaults({});
    EXPECT_EQ(Index().size(), voor.size());
    EXPECT_TRUE(boom->HeeftKind(Anna, Tom, SubsoortAdoptie));
    ControleerSpiegelsEnBestand();
}

TEST_F(StamboomRelaties, ReadOnlyRefusalsAnswerFalseAndChangeNothing)
{
    const auto voor = Index();
    const auto geboortes = boom->Geboortes.Count();
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = 0;
    EXPECT_FALSE(boom->RelatieToevoegen(Link(Kees, Alleen, RelatiePartner, 700), false));
    EXPECT_FALSE(boom->RelatieVerwijderen(Link(Jan, Anna, RelatiePartner, 101), false));
    RELATIE_IDX e = Link(Tom, Anna, RelatieOuder, 101, SubsoortAdoptie);
    EXPECT_FALSE(boom->RelatieWijzigen(e, SubsoortPleeg));
    e.Zekerheid = 3;
    EXPECT_FALSE(boom->RelatieVlaggenWijzigen(e));
    EXPECT_FALSE(boom->RelatieSoortWijzigen(e, RelatieKind));
    EXPECT_FALSE(boom->OuderKindCodeWijzigen(Link(Jan, Piet, RelatieKind, 100), 9));
    GEBOORTE g(Kees);
    g.Gewicht = 3500;
    EXPECT_FALSE(boom->GeboorteSchrijven(g));
    EXPECT_FALSE(boom->OverlijdenSchrijven(OVERLIJDEN(Jan)));
    HUWELIJK h(800);
    h.Persoon1 = Kees;
    EXPECT_FALSE(boom->HuwelijkSchrijven(h));
    EXPECT_FALSE(boom->HuwelijkVerwijderen(Jan, Anna, 101));
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    const auto na = Index();
    ASSERT_EQ(na.size(), voor.size());
    EXPECT_EQ(std::memcmp(na.data(), voor.data(), na.size() * sizeof(RELATIE_IDX)), 0);
    EXPECT_EQ(boom->Geboortes.Count(), geboortes);
    EXPECT_EQ(boom->GeboorteIdx.Count(), 0u);
    EXPECT_TRUE(boom->HuwelijkIdx.Contains(HUWELIJK_IDX(101)));
    EXPECT_TRUE(personenHerzien.empty());
}

// ---- births and deaths

TEST_F(StamboomRelaties, OneBirthAndDeathRecordPerPersonWrittenAndChangedAlike)
{
    GEBOORTE g(Kees);
    g.Gewicht = 3400;
    ASSERT_TRUE(boom->GeboorteSchrijven(g));
    EXPECT_EQ(personenHerzien, std::vector<std::uint32_t>{Kees});
    // A second write stores its values into the one record, as a change does.
    g.Gewicht = 3600;
    EXPECT_TRUE(boom->GeboorteSchrijven(g));
    EXPECT_EQ(boom->Geboortes.Count(), 1u);
    EXPECT_EQ(boom->GeboorteIdx.Count(), 1u);
    GEBOORTE gelezen;
    boom->LeesGeboorte(Kees, gelezen);
    EXPECT_EQ(gelezen.Gewicht, 3600);
    // An equal record writes nothing and re-evaluates no groups.
    personenHerzien.clear();
    EXPECT_TRUE(boom->GeboorteWijzigen(g));
    EXPECT_TRUE(personenHerzien.empty());
    // A change of a person without a record appends one.
    GEBOORTE w(Wim);
    w.Lengte = 51;
    EXPECT_TRUE(boom->GeboorteWijzigen(w));
    EXPECT_EQ(boom->GeboorteIdx.Count(), 2u);

    OVERLIJDEN o(Jan);
    o.Doodsoorzaak = 4;
    ASSERT_TRUE(boom->OverlijdenSchrijven(o));
    o.Doodsoorzaak = 5;
    EXPECT_TRUE(boom->OverlijdenSchrijven(o)) << "answered as a birth record's second write";
    EXPECT_EQ(boom->Overlijdens.Count(), 1u);
    OVERLIJDEN od(0);
    boom->LeesOverlijden(Jan, od);
    EXPECT_EQ(od.Doodsoorzaak, 5u);
    EXPECT_EQ(boom->Geslacht(Marie), 0);
    EXPECT_EQ(boom->Geslacht(999), 2);
}

TEST_F(StamboomRelaties, AFailedIndexInsertTakesTheNewRecordBackAndAFailedAppendAddsNoEntry)
{
    // Neither a journal record nor a rewrite can be written.
    boom->GeboorteIdx.ZetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    GEBOORTE g(Kees);
    g.Gewicht = 3400;
    EXPECT_FALSE(boom->GeboorteSchrijven(g));
    boom->GeboorteIdx.ZetTestFaults({});
    EXPECT_EQ(boom->GeboorteIdx.Count(), 0u);
    ASSERT_EQ(boom->Geboortes.Count(), 1u);
    GEBOORTE slot;
    EXPECT_EQ(boom->Geboortes.LeesRecordUitDataBestand(slot, 0), objDataFile::LeesVerwijderd);

    boom->Overlijdens.ZetTestFaults(MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }));
    EXPECT_FALSE(boom->OverlijdenSchrijven(OVERLIJDEN(Kees)));
    boom->Overlijdens.ZetTestFaults({});
    EXPECT_EQ(boom->OverlijdenIdx.Count(), 0u);

    const auto huwelijken = boom->HuwelijkIdx.Count();
    // Neither a journal record nor a rewrite can be written.
    boom->HuwelijkIdx.ZetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    HUWELIJK h(900);
    h.Persoon1 = Kees;
    EXPECT_FALSE(boom->HuwelijkSchrijven(h));
    boom->HuwelijkIdx.ZetTestFaults({});
    EXPECT_EQ(boom->HuwelijkIdx.Count(), huwelijken);
    HUWELIJK laatste;
    EXPECT_EQ(boom->Huwelijken.LeesRecordUitDataBestand(laatste, boom->Huwelijken.Count() - 1),
              objDataFile::LeesVerwijderd);

    // Afterwards the same writes succeed, with one record each.
    EXPECT_TRUE(boom->GeboorteSchrijven(g));
    GEBOORTE gelezen;
    boom->LeesGeboorte(Kees, gelezen);
    EXPECT_EQ(gelezen.Gewicht, 3400);
    EXPECT_TRUE(personenHerzien == std::vector<std::uint32_t>{Kees});
}

TEST_F(StamboomRelaties, PrivacyOnTheCallingThreadHidesBirthAndRelationDetails)
{
    auto& p = nsStirwenSettings::PreferencesPrivacy;
    const nsStirwenSettings::TPreferencesPrivacy oud = p;
    p.Active = true;
    p.YearsAfterBirth = 100;
    p.YearsAfterDeath = 0;
    p.YearsAfterRelation = 75;
    p.PublishNothing = true;
    GEBOORTE g(Kees);
    g.Gewicht = 3400;
    ASSERT_TRUE(boom->GeboorteSchrijven(g));

    struct Uitkomst
    {
        std::int32_t gewicht = 0;
        HUWELIJK naam, niets, open;
    } u;
    std::thread werker([&] {
        nsStirwen::ZetPrivacyForCurrentThread(true);
        GEBOORTE gelezen(0);
        gelezen.Gewicht = -1;
        boom->LeesGeboorte(Kees, gelezen);
        u.gewicht = gelezen.Gewicht;
        p.PublishName = true;
        boom->LeesHuwelijk(102, 0, 0, u.naam, true);
        p.PublishName = false;
        p.PublishText = false;
        boom->LeesHuwelijk(102, 0, 0, u.niets, true);
        boom->LeesHuwelijk(102, 0, 0, u.open, false);
        nsStirwen::RemovePrivacyEntry(CurrentThreadId());
    });
    werker.join();
    p = oud;
    EXPECT_EQ(u.gewicht, -1) << "the caller's record stays as passed";
    EXPECT_EQ(u.naam.Persoon1, std::int32_t(Piet));
    EXPECT_EQ(u.naam.RelatieCode, 102);
    EXPECT_EQ(u.naam.Relatievorm, RelatievormGeen);
    EXPECT_EQ(u.naam.RelatieDatum, 0u);
    EXPECT_EQ(u.niets.Relatievorm, RelatievormOnbekend);
    EXPECT_EQ(u.niets.Persoon1, 0);
    EXPECT_EQ(u.open.RelatieDatum, Datum(1, 1, 1974));
    // The main thread decides nothing: the record is read.
    GEBOORTE hier(0);
    boom->LeesGeboorte(Kees, hier);
    EXPECT_EQ(hier.Gewicht, 3400);
}

// Within a scope that keeps relation-event records, each read gives what the
// same read gives without it, the privacy reduction of the calling thread
// applied each time; a record is read from its file once (a read that fails
// afterwards does not reach it), another tree's records and a failed read are
// not kept.
TEST_F(StamboomRelaties, RelationEventsKeptInAScopeReadAsWithoutIt)
{
    // Lies (of relation 102) is excluded from publication, so that the
    // reduction takes the record of 102 apart and leaves 100 whole.
    const PERSOON_REC oud = *boom->Personenlijst().Find(Lies);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    auto& p = nsStirwenSettings::PreferencesPrivacy;
    const nsStirwenSettings::TPreferencesPrivacy vorige = p;
    p.Active = true;
    p.YearsAfterBirth = 0;
    p.PublishNothing = false;
    p.PublishName = true;
    p.PublishText = false;
    const struct
    {
        std::uint32_t code;
        bool privacy;
    } lezingen[] = {{102, true}, {102, false}, {100, true}, {100, false}, {999, true}, {0, false}};
    const auto leesAlle = [&] {
        std::vector<HUWELIJK> uit;
        for (const auto& l : lezingen) {
            HUWELIJK h;
            std::memset(&h, 0x5a, sizeof h);
            boom->LeesHuwelijk(l.code, 0, 0, h, l.privacy);
            uit.push_back(h);
        }
        return uit;
    };
    const auto gelijk = [](const std::vector<HUWELIJK>& a, const std::vector<HUWELIJK>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(HUWELIJK)) == 0;
    };
    struct Uitkomst
    {
        std::vector<HUWELIJK> zonder, eerst, daarna, zonderNaFout;
    } u;
    std::thread werker([&] {
        nsStirwen::ZetPrivacyForCurrentThread(true);
        u.zonder = leesAlle();
        {
            const HuwelijkenOnthouden scope;
            const HuwelijkenOnthouden binnen; // adds nothing, and its end ends nothing
            u.eerst = leesAlle();
            boom->Huwelijken.ZetTestFaults({.readBudget = 0});
            u.zonderNaFout = [&] {
                // Outside the scope's thread-local reach: the same reads fail now.
                std::vector<HUWELIJK> r;
                std::thread ander([&] {
                    nsStirwen::ZetPrivacyForCurrentThread(true);
                    r = leesAlle();
                    nsStirwen::RemovePrivacyEntry(CurrentThreadId());
                });
                ander.join();
                return r;
            }();
            u.daarna = leesAlle();
            boom->Huwelijken.ZetTestFaults({});
        }
        nsStirwen::RemovePrivacyEntry(CurrentThreadId());
    });
    werker.join();
    p = vorige;
    ASSERT_EQ(u.zonder.size(), std::size(lezingen));
    // The reduction did its work: 102 reduced with privacy, whole without; 100 whole.
    EXPECT_NE(u.zonder[1].RelatieDatum, 0u);
    EXPECT_NE(u.zonder[0].RelatieDatum, u.zonder[1].RelatieDatum);
    EXPECT_EQ(u.zonder[2].RelatieDatum, Datum(5, 5, 1950));
    EXPECT_EQ(u.zonder[4].Relatievorm, RelatievormOnbekend);
    EXPECT_TRUE(gelijk(u.eerst, u.zonder));
    EXPECT_TRUE(gelijk(u.daarna, u.zonder));
    // Without the kept records the reads fail meanwhile.
    ASSERT_EQ(u.zonderNaFout.size(), std::size(lezingen));
    EXPECT_EQ(u.zonderNaFout[1].Relatievorm, RelatievormOnbekend);
    EXPECT_EQ(u.zonderNaFout[3].Relatievorm, RelatievormOnbekend);
    // After the scope the file is read again.
    HUWELIJK weer;
    boom->LeesHuwelijk(100, 0, 0, weer, false);
    EXPECT_EQ(weer.RelatieDatum, Datum(5, 5, 1950));
}

TEST_F(StamboomRelaties, AnExcludedPersonsBirthDeathAndRelationEventsStayHidden)
{
    // Lies is excluded from publication; every other person passes the
    // filter (no years after birth). The copy the person list hands out for
    // Lies is emptied, and an empty copy passes: the decision must be taken on
    // the list's own record.
    const PERSOON_REC oud = *boom->Personenlijst().Find(Lies);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    GEBOORTE g(Lies);
    g.Gewicht = 3100;
    OVERLIJDEN o(Lies);
    o.Doodsoorzaak = 7;
    GEBOORTE gKees(Kees);
    gKees.Gewicht = 3400;
    ASSERT_TRUE(boom->GeboorteSchrijven(g) && boom->OverlijdenSchrijven(o) && boom->GeboorteSchrijven(gKees));

    auto& p = nsStirwenSettings::PreferencesPrivacy;
    const nsStirwenSettings::TPreferencesPrivacy vorige = p;
    p.Active = true;
    p.YearsAfterBirth = 0;
    p.PublishNothing = false;
    p.PublishName = false;
    p.PublishText = false;
    struct Uitkomst
    {
        GEBOORTE geboorte{0}, geboorteKees{0};
        OVERLIJDEN overlijden{0};
        HUWELIJK metLies, metLiesRecord, zonderLies;
    } u;
    std::thread werker([&] {
        nsStirwen::ZetPrivacyForCurrentThread(true);
        boom->LeesGeboorte(Lies, u.geboorte);
        boom->LeesOverlijden(Lies, u.overlijden);
        boom->LeesGeboorte(Kees, u.geboorteKees);
        boom->LeesHuwelijk(102, 0, 0, u.metLies, true);
        u.metLiesRecord.RelatieCode = 102;
        boom->LeesHuwelijkRecord(u.metLiesRecord);
        boom->LeesHuwelijk(100, 0, 0, u.zonderLies, true);
        nsStirwen::RemovePrivacyEntry(CurrentThreadId());
    });
    werker.join();
    p = vorige;
    EXPECT_EQ(u.geboorte.Gewicht, GEBOORTE(0).Gewicht) << "birth of an excluded person";
    EXPECT_EQ(u.geboorte.Persoon, 0);
    EXPECT_EQ(u.overlijden.Doodsoorzaak, OVERLIJDEN(0).Doodsoorzaak) << "death of an excluded person";
    EXPECT_EQ(u.overlijden.Persoon, 0);
    for (const HUWELIJK* h : {&u.metLies, &u.metLiesRecord}) {
        EXPECT_EQ(h->Relatievorm, RelatievormOnbekend) << "relation event with an excluded partner";
        EXPECT_EQ(h->RelatieDatum, 0u);
        EXPECT_EQ(h->Persoon1, 0);
    }
    // The others on the same thread are shown.
    EXPECT_EQ(u.geboorteKees.Gewicht, 3400);
    EXPECT_EQ(u.zonderLies.RelatieDatum, Datum(5, 5, 1950));
    EXPECT_EQ(u.zonderLies.Persoon2, std::int32_t(Marie));
    // The main thread applies no filter: Lies's records are read.
    GEBOORTE hier(0);
    boom->LeesGeboorte(Lies, hier);
    EXPECT_EQ(hier.Gewicht, 3100);
}

// ---- relation events

TEST_F(StamboomRelaties, RelationEventWrittenOncePerCodeChangedAndRemoved)
{
    HUWELIJK h(102);
    h.Persoon1 = Piet;
    h.Persoon2 = Lies;
    h.Relatievorm = RelatievormHuwelijk;
    const auto slots = boom->Huwelijken.Count();
    EXPECT_TRUE(boom->HuwelijkSchrijven(h)) << "the values go into the record of the code";
    EXPECT_EQ(boom->Huwelijken.Count(), slots);
    HUWELIJK gelezen;
    boom->LeesHuwelijk(102, 0, 0, gelezen, false);
    EXPECT_EQ(gelezen.Relatievorm, RelatievormHuwelijk);
    EXPECT_EQ(gelezen.RelatieDatum, 0u);

    LogCapture log;
    EXPECT_TRUE(boom->HuwelijkVerwijderen(Piet, Lies, 102));
    EXPECT_TRUE(log.Contains(QStringLiteral("Verwijder huwelijk ID 102")));
    EXPECT_FALSE(boom->HuwelijkIdx.Contains(HUWELIJK_IDX(102)));
    HUWELIJK weg;
    boom->LeesHuwelijk(102, 0, 0, weg, false);
    EXPECT_EQ(weg.Relatievorm, RelatievormOnbekend);
    EXPECT_TRUE(boom->HuwelijkVerwijderen(Piet, Lies, 102));
    EXPECT_TRUE(log.Contains(QStringLiteral("Niet gevonden")));
    EXPECT_FALSE(boom->HuwelijkSchrijven(HUWELIJK(0))) << "code 0 is no relation";
}

TEST_F(StamboomRelaties, NewRelationCodesAreFreeInBothIndexes)
{
    const auto volgende = static_cast<std::uint32_t>(NewUniqueId()) + 1;
    ASSERT_TRUE(boom->RelatieToevoegen(Link(Kees, Alleen, RelatiePartner, volgende), false));
    HUWELIJK h(std::int32_t(volgende + 1));
    h.Persoon1 = Wim;
    ASSERT_TRUE(boom->HuwelijkSchrijven(h));
    const std::uint32_t a = boom->NieuweRelatiecode();
    const std::uint32_t b = boom->NieuweRelatiecode();
    EXPECT_EQ(a, volgende + 2);
    EXPECT_NE(a, b);
}

TEST_F(StamboomRelaties, RepairRemovesThePoorerOfTwoRecordsWithOneCode)
{
    struct Geval
    {
        const char* naam;
        std::uint16_t vormA, vormB;
        int veldenA, veldenB; // filled dates
        bool gelijk;
        bool aWeg;
    };
    const Geval gevallen[] = {
        {"equal records", 0, 0, 1, 1, true, true},
        {"first unknown form", RelatievormOnbekend, 0, 3, 0, false, true},
        {"second unknown form", 0, RelatievormOnbekend, 0, 3, false, false},
        {"same count, different", 0, 1, 1, 1, false, true},
        {"first fuller", 0, 0, 3, 1, false, false},
    };
    std::uint32_t code = 5000;
    for (const Geval& g : gevallen) {
        ++code;
        const auto maak = [&](std::uint16_t vorm, int velden) {
            HUWELIJK h{std::int32_t(code)};
            h.Persoon1 = Kees;
            h.Persoon2 = Alleen;
            h.Relatievorm = vorm;
            std::uint32_t* woorden[] = {&h.RelatieDatum, &h.KerkDatum, &h.OndertrouwDatum};
            for (int i = 0; i < velden; ++i) *woorden[i] = Datum(1, 1, 1990 + i);
            if (!g.gelijk && velden == 1 && vorm == 1) h.RelatieDatum = Datum(2, 2, 2000);
            return h;
        };
        const HUWELIJK a = maak(g.vormA, g.veldenA), b = maak(g.vormB, g.veldenB);
        std::uint32_t slots[2];
        int i = 0;
        for (const HUWELIJK& h : {a, b}) {
            slots[i] = boom->Huwelijken.Count();
            ASSERT_TRUE(boom->Huwelijken.Append(h, true));
            HUWELIJK_IDX e(code);
            e.Record = slots[i++];
            ASSERT_GE(boom->HuwelijkIdx.AddOwn(e), 0);
        }
        // Place both entries next to each other (own order: by code).
        std::int32_t pa = boom->HuwelijkIdx.Find(HUWELIJK_IDX(code));
        if (boom->HuwelijkIdx.Count() < 2 || pa < 0) {
            ADD_FAILURE() << g.naam;
            continue;
        }
        ASSERT_EQ(boom->HuwelijkIdx[std::uint32_t(pa + 1)].RelatieCode, code) << g.naam;
        // A new entry goes in front of its equals: find which position holds a.
        const bool aEerst = boom->HuwelijkIdx[std::uint32_t(pa)].Record == slots[0];
        const std::int32_t posA = aEerst ? pa : pa + 1, posB = aEerst ? pa + 1 : pa;
        const std::uint32_t slotA = slots[0], slotB = slots[1];
        LogCapture log;
        ASSERT_TRUE(boom->RepareerHuwelijk(posA, posB)) << g.naam;
        const HUWELIJK_IDX blijft = boom->HuwelijkIdx.Lookup(HUWELIJK_IDX(code));
        EXPECT_EQ(blijft.Record, g.aWeg ? slotB : slotA) << g.naam;
        HUWELIJK r;
        EXPECT_EQ(boom->Huwelijken.LeesRecordUitDataBestand(r, g.aWeg ? slotA : slotB), objDataFile::LeesVerwijderd)
            << g.naam;
        EXPECT_TRUE(log.Contains(QStringLiteral("relatie id: ") + QString::number(code))) << g.naam;
        // One entry of the code is left.
        const std::int32_t p = boom->HuwelijkIdx.Find(HUWELIJK_IDX(code));
        EXPECT_TRUE(std::uint32_t(p + 1) >= boom->HuwelijkIdx.Count() ||
                    boom->HuwelijkIdx[std::uint32_t(p + 1)].RelatieCode != code)
            << g.naam;
    }
}

TEST_F(StamboomRelaties, RepairReportNamesEveryField)
{
    HUWELIJK h(42);
    h.Persoon1 = 7;
    h.Persoon2 = 8;
    h.Relatievorm = RelatievormSamenleven;
    h.ZetScheiding(1);
    h.ZetKinderloos(true);
    h.RelatieDatum = Datum(3, 4, 1950);
    const QStringList regels = boom->HuwelijkVerslag(h).split(QStringLiteral("\r\n"));
    ASSERT_EQ(regels.size(), 21);
    EXPECT_EQ(regels[0], QStringLiteral("Het volgende relatierecord is tijdens het bestandscontrole en -reparatie verwijderd:"));
    EXPECT_EQ(regels[1], QStringLiteral("relatie id: 42"));
    EXPECT_EQ(regels[3], QStringLiteral("persoon 2: 8"));
    EXPECT_EQ(regels[4], QStringLiteral("type: samenleven"));
    EXPECT_EQ(regels[5], QStringLiteral("kinderloos: ja"));
    EXPECT_EQ(regels[6], QStringLiteral("datum: ") + objDate(Datum(3, 4, 1950)).Text());
    EXPECT_EQ(regels[7], QStringLiteral("plaats: "));
    EXPECT_EQ(regels[19], QStringLiteral("scheiding type: scheiding uitgesproken"));
    EXPECT_EQ(regels[20], QStringLiteral("notitie: "));
}

// ---- workers

TEST_F(StamboomRelaties, AWorkerListingWhileTheMainThreadEditsSeesWholeLists)
{
    std::atomic<bool> stop{false};
    std::atomic<int> fouten{0};
    std::thread werker([&] {
        while (!stop) {
            PERSOON_RELATIE lijst;
            boom->GetRelaties(Jan, RelatieKind, false, lijst);
            if (lijst.size() != 4 && lijst.size() != 5) ++fouten;
            for (const PEREL& k : lijst)
                if (k.Relatie.Persoon != Jan) ++fouten;
        }
    });
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(boom->RelatieToevoegen(Link(Jan, Wim, RelatieKind, 0), false));
        ASSERT_TRUE(boom->RelatieVerwijderen(Link(Wim, Jan, RelatieOuder, 0), false));
    }
    stop = true;
    werker.join();
    EXPECT_EQ(fouten, 0);
    ControleerSpiegelsEnBestand();
}

} // namespace

// ---- the event reader of a run over many persons

// The reader gives every answer of the tree's own reads, on the main thread and
// on a thread that filters (an excluded person, hidden details, a withheld
// relation event), also for a removed relation event and for records stored
// after it read its files.
TEST_F(StamboomRelaties, TheEventReaderOfARunAnswersAsTheTreesOwnReads)
{
    for (const std::uint32_t n : {Jan, Marie, Lies, Kees, Wim}) {
        GEBOORTE g(static_cast<std::int32_t>(n));
        g.Gewicht = static_cast<std::int32_t>(3000 + n);
        ASSERT_TRUE(boom->GeboorteSchrijven(g));
    }
    for (const std::uint32_t n : {Jan, Lies}) {
        OVERLIJDEN o(static_cast<std::int32_t>(n));
        o.Doodsoorzaak = n;
        ASSERT_TRUE(boom->OverlijdenSchrijven(o));
    }
    ASSERT_TRUE(boom->HuwelijkVerwijderen(Jan, Anna, 101));
    const PERSOON_REC oud = *boom->Personenlijst().Find(Lies);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));

    auto& p = nsStirwenSettings::PreferencesPrivacy;
    const nsStirwenSettings::TPreferencesPrivacy vorige = p;
    p.Active = true;
    p.YearsAfterBirth = 60; // Kees and Wim are within it
    p.YearsAfterDeath = 0;
    p.PublishNothing = false;
    p.PublishName = true;

    // Every person and code, read by the tree and by the reader; the reader
    // is asked first, so that it holds its files from then on.
    const auto vergelijk = [&](GebeurtenisLezer& lezer, const std::string& waar) {
        for (std::uint32_t n = 0; n <= Alleen + 1; ++n) {
            GEBOORTE g1(0), g2(0);
            g1.Gewicht = g2.Gewicht = -1;
            lezer.LeesGeboorte(n, g2);
            boom->LeesGeboorte(n, g1);
            EXPECT_EQ(g1, g2) << waar << ", birth of " << n;
            OVERLIJDEN o1(0), o2(0);
            lezer.LeesOverlijden(n, o2);
            boom->LeesOverlijden(n, o1);
            EXPECT_EQ(o1, o2) << waar << ", death of " << n;
        }
        for (const std::uint32_t code : {0u, 100u, 101u, 102u, 103u})
            for (const bool privacy : {false, true}) {
                HUWELIJK h1(0), h2(0);
                lezer.LeesHuwelijk(code, h2, privacy);
                boom->LeesHuwelijk(code, 0, 0, h1, privacy);
                EXPECT_EQ(std::memcmp(&h1, &h2, sizeof(HUWELIJK)), 0)
                    << waar << ", relation event " << code << (privacy ? " with" : " without") << " privacy";
            }
    };
    const auto beide = [&](const std::string& waar) {
        GebeurtenisLezer hier(*boom);
        vergelijk(hier, waar + " on the main thread");
        std::thread werker([&] {
            nsStirwen::ZetPrivacyForCurrentThread(true);
            GebeurtenisLezer daar(*boom);
            vergelijk(daar, waar + " on a filtering thread");
            nsStirwen::RemovePrivacyEntry(CurrentThreadId());
        });
        werker.join();
    };
    beide("stored");

    // Records stored after a reader read its files are in slots past what it
    // holds: it reads them from the files.
    GebeurtenisLezer lezer(*boom);
    vergelijk(lezer, "before");
    GEBOORTE g(static_cast<std::int32_t>(Anna));
    g.Gewicht = 2900;
    OVERLIJDEN o(static_cast<std::int32_t>(Marie));
    o.Doodsoorzaak = 4;
    HUWELIJK h(103);
    h.Persoon1 = Klaas;
    h.Persoon2 = Els;
    h.RelatieDatum = Datum(2, 2, 1980);
    ASSERT_TRUE(boom->GeboorteSchrijven(g) && boom->OverlijdenSchrijven(o) && boom->HuwelijkSchrijven(h));
    vergelijk(lezer, "stored later");
    GEBOORTE gelezen(0);
    lezer.LeesGeboorte(Anna, gelezen);
    EXPECT_EQ(gelezen.Gewicht, 2900);
    HUWELIJK later(0);
    lezer.LeesHuwelijk(103, later, false);
    EXPECT_EQ(later.RelatieDatum, Datum(2, 2, 1980));
    p = vorige;
}
