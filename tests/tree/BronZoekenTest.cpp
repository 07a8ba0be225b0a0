// The source list's sort and search: the sort with its keys made once agrees
// with the source order on texts that differ in case only, repeated types and
// deeds, unknown type codes and every key set, also where it ranks the notes by
// the note store's own order; the typed deed number; the
// search probe.

#include "tree/BronZoeken.h"

#include "base/nsStirwen.h"
#include "base/nsStringTool.h"
#include "tree/Achtergrondlijst.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

namespace {

class BronZoekenTest : public KleineBoom
{
protected:
    void Vul(int aantal)
    {
        const char* archieven[] = {"",        "Delft",     "delft",      "DELFT",     "Leiden",
                                   "Ärchief", "archief 2", "Archief 10", "Zierikzee", "zierikzee "};
        const char* notities[] = {"Akte",    "akte",       "Akte 1", "akte 1", "Akte 10", "Akte 2",
                                  "Notitie", "<b>vet</b>", "Zwolle", "zwolle", ""};
        std::mt19937 kans(20261215);
        for (int i = 0; i < aantal; ++i) {
            BRON b(i + 1);
            b.Type = std::int32_t(kans() % 16) - 2; // -2 to 13: unknown codes too
            const char* archief = archieven[kans() % std::size(archieven)];
            b.Archief = *archief ? Tekst(stwf::Notitie, QString::fromUtf8(archief)) : 0;
            b.Akte = std::int32_t(kans() % 5);
            const char* notitie = notities[kans() % std::size(notities)];
            b.Notitie = *notitie ? Tekst(stwf::Notitie, QString::fromUtf8(notitie)) : 0;
            // The tree's list as opening fills it: the records in slot order.
            b.Slot = i;
            boom->Bronnen.Add(new BRON(b));
        }
    }
    std::vector<std::int32_t> Volgorde() const
    {
        std::vector<std::int32_t> nummers;
        for (std::uint32_t i = 0; i < boom->Bronnen.Count(); ++i)
            nummers.push_back(boom->Bronnen[i]->Nummer);
        return nummers;
    }
    // The order the source comparison gives, element by element.
    std::vector<std::int32_t> Verwacht(const BronSorteerSleutels& sleutels) const
    {
        std::vector<const BRON*> bronnen;
        for (std::uint32_t i = 0; i < boom->Bronnen.Count(); ++i)
            bronnen.push_back(boom->Bronnen[i]);
        std::sort(bronnen.begin(), bronnen.end(),
                  [&](const BRON* a, const BRON* b) { return BronLess(boom.get(), sleutels, *a, *b); });
        std::vector<std::int32_t> nummers;
        for (const BRON* b : bronnen)
            nummers.push_back(b->Nummer);
        return nummers;
    }
};

TEST_F(BronZoekenTest, SortingAgreesWithTheSourceOrderForEveryKeySet)
{
    Vul(400);
    const BronSorteerSleutels sets[] = {
        {2, 5, 0, 0, 0}, {3, 0, 0, 0, 0}, {5, 3, 0, 0, 0}, {4, 2, 0, 0, 0},
        {1, 0, 0, 0, 0}, {3, 1, 5, 0, 0}, {2, 3, 4, 5, 1}, {0, 0, 0, 0, 0},
    };
    for (const BronSorteerSleutels& sleutels : sets) {
        SCOPED_TRACE(::testing::PrintToString(sleutels));
        SorteerBronLijst(*boom, sleutels);
        EXPECT_EQ(Volgorde(), Verwacht(sleutels));
    }
    // A text number far beyond the others (no such text: it reads as empty).
    boom->Bronnen[5]->Archief = 50'000'000;
    SorteerBronLijst(*boom, {3, 4, 0, 0, 0});
    EXPECT_EQ(Volgorde(), Verwacht({3, 4, 0, 0, 0}));
    // Slots that are not distinct: the list is sorted by the comparison itself.
    boom->Bronnen[0]->Slot = boom->Bronnen[1]->Slot;
    SorteerBronLijst(*boom, {3, 5, 0, 0, 0});
    EXPECT_EQ(Volgorde(), Verwacht({3, 5, 0, 0, 0}));
}

// The order the source list's fill makes on a worker, which must end within
// 100 ms when asked: with its stop set it throws before an order is made, for
// the keys ranked through the note store's order and those ranked one by one
// (a text number far beyond the store's); with the stop clear it gives the
// list's order.
TEST_F(BronZoekenTest, TheOrderOfSourcesNotListedStopsWhenAskedAndOtherwiseIsTheListsOrder)
{
    Vul(70000);
    for (const bool ver : {false, true}) {
        SCOPED_TRACE(ver ? "a text number far beyond the others" : "ranked by the store's order");
        if (ver) boom->Bronnen[5]->Archief = 50'000'000;
        for (const BronSorteerSleutels& sleutels :
             {BronSorteerSleutels{3, 5, 0, 0, 0}, {2, 4, 0, 0, 0}, {0, 0, 0, 0, 0}}) {
            SCOPED_TRACE(::testing::PrintToString(sleutels));
            std::vector<BRON*> bronnen;
            boom->Bronnen.AppendTo(bronnen);
            std::reverse(bronnen.begin(), bronnen.end());
            std::atomic<bool> stop{true};
            EXPECT_THROW(SorteerBronnen(*boom, sleutels, bronnen, &stop), LijstVullingGestopt);
            stop = false;
            SorteerBronnen(*boom, sleutels, bronnen, &stop);
            SorteerBronLijst(*boom, sleutels);
            std::vector<std::int32_t> nummers;
            for (const BRON* b : bronnen)
                nummers.push_back(b->Nummer);
            EXPECT_EQ(nummers, Volgorde());
        }
    }
}

// The ranks read off the note store's own text order, on stores holding
// spellings that differ in case only under their own numbers, with aliases, and
// after the digit rule changed (the store's order no longer holds and the texts
// are ranked one by one).
TEST_F(BronZoekenTest, SortingFromTheStoresOrderAgreesWithTheSourceOrder)
{
    const struct
    {
        const char* naam;
        bool hoofdlettersApart; // the store keeps "Delft" and "delft" apart
        bool terugNaarZonder;   // ... and is switched back to ignoring case
        bool aliassen;
        bool cijfersVoor, cijfersNa; // digit-aware comparison while filling, while sorting
        bool volgordeGeldt;          // the store's order holds for the sort
    } gevallen[] = {
        {"plain", false, false, false, false, false, true},
        {"case kept apart", true, false, false, false, false, true},
        {"case apart, then ignored", true, true, false, false, false, true},
        {"aliases", true, false, true, false, false, true},
        {"digit rule on after filling", false, false, false, false, true, false},
        {"digit rule off after filling", true, false, true, true, false, false},
        {"digit rule on throughout", true, false, false, true, true, true},
    };
    const bool cijfersWas = nsStirwen::NaturalTextCompare;
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Open();
        TxtFile<char16_t>* notities = boom->Tekstbestand(stwf::Notitie);
        nsStirwen::NaturalTextCompare = g.cijfersVoor;
        if (g.hoofdlettersApart) notities->SetCaseSensitive(true);
        Vul(300);
        if (g.terugNaarZonder) notities->SetCaseSensitive(false);
        if (g.aliassen) {
            // Each text sorts as another; the source order compares the own text.
            const std::uint32_t zwolle = notities->FindText(u"Zwolle");
            ASSERT_NE(zwolle, 0u);
            ASSERT_TRUE(notities->SetAlias(notities->FindText(u"akte"), zwolle, true));
            ASSERT_TRUE(
                notities->SetAlias(notities->FindText(u"Delft"), notities->FindText(u"Akte 2"), true));
        }
        nsStirwen::NaturalTextCompare = g.cijfersNa;
        const std::uint32_t grens = notities->Count() + 100;
        EXPECT_EQ(!notities->RanksInTextOrder(grens, nsStringTool::CompareIgnoreCase).empty(),
                  g.volgordeGeldt);
        for (const BronSorteerSleutels& sleutels :
             {BronSorteerSleutels{5, 0, 0, 0, 0}, {3, 5, 0, 0, 0}, {2, 5, 3, 0, 0}, {5, 4, 3, 2, 1}}) {
            SCOPED_TRACE(::testing::PrintToString(sleutels));
            SorteerBronLijst(*boom, sleutels);
            EXPECT_EQ(Volgorde(), Verwacht(sleutels));
        }
    }
    nsStirwen::NaturalTextCompare = cijfersWas;
}

TEST_F(BronZoekenTest, ADeedIsDigitsOnlyWithinThirtyOneBits)
{
    const struct
    {
        const char* tekst;
        std::optional<std::int32_t> akte;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {" 12 ", 12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"12a", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"1 2", std::nullopt},
        {"\u0663", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tekst);
        EXPECT_EQ(LeesAkte(QString::fromUtf8(c.tekst)), c.akte);
    }
}

TEST_F(BronZoekenTest, TheProbeTakesEachKeysFieldFromItsText)
{
    Tekst(stwf::Notitie, QStringLiteral("Leiden"));
    Tekst(stwf::Notitie, QStringLiteral("Zwolle"));
    Vul(20);
    TxtFile<char16_t>* notities = boom->Tekstbestand(stwf::Notitie);
    const std::optional<BRON> probe =
        BronZoekProbe(*boom, {1, 2, 3, 4, 5}, {"7", "Doop 1850", "lei", "3", "zw"});
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->Nummer, 7);
    EXPECT_EQ(probe->Type, 2);
    EXPECT_EQ(QString(notities->Tekst(probe->Archief)), QStringLiteral("Leiden"));
    EXPECT_EQ(probe->Akte, 3);
    EXPECT_EQ(QString(notities->Tekst(probe->Notitie)), QStringLiteral("Zwolle"));
    // Empty texts and a word that names no type.
    const std::optional<BRON> leeg = BronZoekProbe(*boom, {2, 3, 4, 0, 0}, {"Brief", "", ""});
    ASSERT_TRUE(leeg);
    EXPECT_EQ(leeg->Type, -1);
    EXPECT_EQ(leeg->Archief, 0u);
    EXPECT_EQ(leeg->Akte, 0);
    EXPECT_EQ(leeg->Nummer, 0);
    QString fout;
    EXPECT_FALSE(BronZoekProbe(*boom, {5, 4, 0, 0, 0}, {"akte", "4x"}, &fout));
    EXPECT_EQ(fout, QStringLiteral("'4x' is geen geldig geheel getal."));
}

TEST_F(BronZoekenTest, SearchPositionIsTheFirstSourceNotBeforeTheProbe)
{
    EXPECT_EQ(BronZoekPositie(*boom, {4, 0, 0, 0, 0}, BRON(0)), -1);
    Vul(50);
    const BronSorteerSleutels sleutels = {4, 0, 0, 0, 0};
    SorteerBronLijst(*boom, sleutels);
    for (const std::int32_t akte : {0, 2, 4, 9}) {
        SCOPED_TRACE(akte);
        BRON probe(0);
        probe.Akte = akte;
        const std::int32_t positie = BronZoekPositie(*boom, sleutels, probe);
        ASSERT_GE(positie, 0);
        const BRON& gevonden = *boom->Bronnen[std::uint32_t(positie)];
        if (akte <= 4) {
            EXPECT_GE(gevonden.Akte, akte);
            if (positie > 0) {
                EXPECT_LT(boom->Bronnen[std::uint32_t(positie - 1)]->Akte, akte);
            }
        } else {
            EXPECT_EQ(std::uint32_t(positie), boom->Bronnen.Count() - 1);
        }
    }
}

} // namespace
