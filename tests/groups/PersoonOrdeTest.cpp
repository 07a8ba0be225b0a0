/*
 * Checks the order in which persons are listed by name and the sorting built on it.
 * PersoonNaamLess compares two records, with their text numbers looked up in the source bron, and
 * SorteerOpNaam sorts a whole list of pointers or of person numbers; both must give the same
 * order. The keys tested are surname, prefix, first names or call name, birth or baptism date,
 * birth time, death or burial date and at last the person number. The stop tests interrupt the
 * sort at each question it asks and expect the list untouched.
 */
#include "groups/PersoonOrde.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "person/BronFixture.h"
#include "person/objPersonenLijst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Builds person records whose names are text numbers in bron, so a record means nothing without
// that source, and comparing or sorting must be given the same one.
class PersoonOrdeTest : public ::testing::Test
{
protected:
    // A null QString becomes text number 0, which stands for a missing name; that is also the
    // default for the first names.
    PERSOON_REC Persoon(std::uint32_t nummer, const QString& achternaam, const QString& voornaam = {})
    {
        PERSOON_REC p(nummer);
        p.Persoon.Achternaam =
            achternaam.isNull() ? 0 : std::int32_t(Tekst(TekstBestand::Achternaam, achternaam));
        p.Persoon.Voornamen = voornaam.isNull() ? 0 : Tekst(TekstBestand::Voornamen, voornaam);
        return p;
    }
    // One text number per distinct text, as a store gives it.
    std::uint32_t Tekst(TekstBestand bestand, const QString& tekst)
    {
        // A name that comes up twice gets the number it already has, so two records with equal
        // names share one text.
        for (const auto& [nummer, waarde] : bron.teksten[bestand])
            if (waarde.first == tekst) return nummer;
        return bron.Zet(bestand, tekst);
    }
    // The result points into personen, so that vector must outlive it and must not grow meanwhile.
    // The records themselves stay where they are.
    std::vector<PERSOON_REC*> Gesorteerd(std::vector<PERSOON_REC>& personen)
    {
        std::vector<PERSOON_REC*> lijst;
        for (PERSOON_REC& p : personen)
            lijst.push_back(&p);
        SorteerOpNaam(bron, lijst);
        return lijst;
    }
    // Both ways: a single comparison, and the whole-list sort.
    void VerwachtVolgorde(std::vector<PERSOON_REC> verwacht)
    {
        // Neighbours are compared in both directions, so a tie fails as well as a wrong order. The
        // bound is written as i + 1 because size() - 1 would wrap for an empty list.
        for (std::size_t i = 0; i + 1 < verwacht.size(); ++i) {
            EXPECT_TRUE(PersoonNaamLess(bron, verwacht[i], verwacht[i + 1])) << i;
            EXPECT_FALSE(PersoonNaamLess(bron, verwacht[i + 1], verwacht[i])) << i;
        }
        // The sort starts from the reversed list, so leaving the input alone cannot pass for
        // sorting it.
        std::vector<PERSOON_REC> omgekeerd(verwacht.rbegin(), verwacht.rend());
        const std::vector<PERSOON_REC*> gesorteerd = Gesorteerd(omgekeerd);
        ASSERT_EQ(gesorteerd.size(), verwacht.size());
        for (std::size_t i = 0; i < verwacht.size(); ++i)
            EXPECT_EQ(gesorteerd[i]->Persoon.Nummer, verwacht[i].Persoon.Nummer) << i;
    }

    BronFixture bron;
};

TEST_F(PersoonOrdeTest, NumberOrderIsUnsigned)
{
    // Read as signed, 0x80000000 would be negative and come before 1.
    EXPECT_TRUE(PersoonNummerLess(PERSOON_REC(1), PERSOON_REC(0x80000000u)));
    EXPECT_FALSE(PersoonNummerLess(PERSOON_REC(0x80000000u), PERSOON_REC(1)));
    EXPECT_FALSE(PersoonNummerLess(PERSOON_REC(5), PERSOON_REC(5)));
}

TEST_F(PersoonOrdeTest, EqualNamesSortByNumber)
{
    VerwachtVolgorde(
        {Persoon(2, "Jansen", "Piet"), Persoon(9, "Jansen", "Piet"), Persoon(0x80000001u, "Jansen", "Piet")});
    // A record is not less than its equal, as the standard sorts require of a comparison.
    EXPECT_FALSE(PersoonNaamLess(bron, Persoon(4, "Jansen"), Persoon(4, "Jansen")));
}

TEST_F(PersoonOrdeTest, SurnameThenPrefixThenFirstNames)
{
    // Anna with "de" comes after Bob without a prefix, which makes the expected numbers 7, 5, 6,
    // 3, 1, 2, 4.
    PERSOON_REC deVries = Persoon(1, "Vries", "Anna");
    deVries.Persoon.Tussenvoegsel = Tekst(TekstBestand::Tussenvoegsel, "de");
    PERSOON_REC vanVries = Persoon(2, "Vries", "Anna");
    vanVries.Persoon.Tussenvoegsel = Tekst(TekstBestand::Tussenvoegsel, "van");
    // A missing text comes first; the prefix decides before the first names.
    VerwachtVolgorde({Persoon(7, {}, "Zeno"), Persoon(5, "Bakker", "Zeno"), Persoon(6, "Vries", "Anna"),
                      Persoon(3, "Vries", "Bob"), deVries, vanVries, Persoon(4, "Zwart")});
}

TEST_F(PersoonOrdeTest, CallNameStandsInForMissingFirstNames)
{
    PERSOON_REC roep = Persoon(1, "Smit");
    roep.Persoon.Roepnaam = Tekst(TekstBestand::Voornamen, "Bram");
    // First names win over the call name when both are there.
    PERSOON_REC beide = Persoon(2, "Smit", "Aart");
    // "Zus" would put this person after Cor; as Aart it comes before Bram, so the order is 4, 2,
    // 1, 3.
    beide.Persoon.Roepnaam = Tekst(TekstBestand::Voornamen, "Zus");
    VerwachtVolgorde({Persoon(4, "Smit"), beide, roep, Persoon(3, "Smit", "Cor")});
}

TEST_F(PersoonOrdeTest, SurnamesEqualButForCase)
{
    // Surnames that differ just in capitals tie under both settings, so the first names decide:
    // Jan (8) comes before Kees, and the two Kees records fall to their numbers, 3 before 5.
    for (bool natuurlijk : {false, true}) {
        DigitAware schakelaar(natuurlijk);
        VerwachtVolgorde(
            {Persoon(8, "de Boer", "Jan"), Persoon(3, "De Boer", "Kees"), Persoon(5, "de boer", "Kees")});
    }
}

TEST_F(PersoonOrdeTest, AccentsCountOnlyWithDigitAwareCompare)
{
    const PERSOON_REC accent = Persoon(2, "Müller", "Jan");
    const PERSOON_REC kaal = Persoon(9, "Muller", "Jan");
    {
        // With the switch on the two spellings tie, and number 2 comes before 9. In the next list
        // the first names decide before the number, as Anna with 10 precedes Jan with 9.
        DigitAware aan(true);
        VerwachtVolgorde({accent, kaal});
        VerwachtVolgorde({Persoon(10, "Müller", "Anna"), kaal});
    }
    {
        // With the switch off the accent counts, and the plain spelling comes first in spite of
        // its higher number 9.
        DigitAware uit(false);
        VerwachtVolgorde({kaal, accent});
    }
}

TEST_F(PersoonOrdeTest, DatesTimeAndNumberDecideEqualNames)
{
    const auto datum = [](int jaar) { return objDate(1, 1, std::uint16_t(jaar)).Value(); };
    PERSOON_REC geenDatum = Persoon(50, "Jansen", "Jan");
    PERSOON_REC gedoopt = Persoon(40, "Jansen", "Jan");
    gedoopt.Persoon.DoopDatum = datum(1800);
    PERSOON_REC geboren = Persoon(30, "Jansen", "Jan");
    geboren.Persoon.GeboorteDatum = datum(1801);
    geboren.Persoon.DoopDatum = datum(1700); // the birth date decides, not the baptism
    // The copies share name, birth date and baptism with geboren, so just the fields set below can
    // separate them.
    PERSOON_REC vroeg = geboren, laat = geboren;
    vroeg.Persoon.Nummer = 31;
    vroeg.Persoon.GeboorteTijd = 0xFFFFFFFFu; // signed: -1 sorts before 0
    laat.Persoon.Nummer = 29;
    laat.Persoon.GeboorteTijd = 5;
    PERSOON_REC begraven = geboren, overleden = geboren;
    begraven.Persoon.Nummer = 20;
    begraven.Persoon.BegraafDatum = datum(1850);
    overleden.Persoon.Nummer = 21;
    overleden.Persoon.OverlijdensDatum = datum(1860);
    // The death date wins over the burial date: by 1840 this record would come before the burial
    // of 1850, by 1860 it comes after.
    overleden.Persoon.BegraafDatum = datum(1840);
    // The numbers run 50, 40, 31, 30, 20, 21, 29, so number order cannot explain the result. No
    // date comes first, then the baptism of 1800, then the births of 1801. Among those the time
    // decides before the death or burial date: -1, then the three with 0, then 5, though that last
    // record has neither date.
    VerwachtVolgorde({geenDatum, gedoopt, vroeg, geboren, begraven, overleden, laat});
}

// The whole-list sort and the single comparison agree on a mixed list.
TEST_F(PersoonOrdeTest, SortAgreesWithComparison)
{
    std::mt19937 random(7);
    const char* namen[] = {"Jansen",   "jansen", "Jänsen", "Bakker", "de Vries",
                           "De Vries", "Åsa",    "",       "Zwart"};
    std::vector<PERSOON_REC> personen;
    for (std::uint32_t n = 1; n <= 400; ++n) {
        PERSOON_REC p = Persoon(n, QString::fromUtf8(namen[random() % std::size(namen)]),
                                QString::fromUtf8(namen[random() % std::size(namen)]));
        // Some records lose their first names and about half get a call name, so the fallback from
        // one to the other is taken too.
        if (random() % 3 == 0) p.Persoon.Voornamen = 0;
        if (random() % 2 == 0) p.Persoon.Roepnaam = Tekst(TekstBestand::Voornamen, "Roep");
        // Three birth years or no date at all, so many records tie here and fall through to later
        // keys.
        p.Persoon.GeboorteDatum =
            random() % 2 ? objDate(1, 1, std::uint16_t(1800 + random() % 3)).Value() : 0;
        // Draws 0, 1 or 2 and takes one off; 0 wraps to 0xFFFFFFFF, which the order reads as -1.
        p.Persoon.GeboorteTijd = static_cast<std::uint32_t>(random() % 3) - 1;
        personen.push_back(p);
    }
    for (bool natuurlijk : {false, true}) {
        DigitAware schakelaar(natuurlijk);
        // Sorting a copy keeps personen in its first order for the next round and for Gesorteerd,
        // which points into it.
        std::vector<PERSOON_REC> verwacht = personen;
        // The numbers 1 to 400 are distinct and are the last key, so no two records tie and there
        // is a single right order for both sorts to meet.
        std::stable_sort(verwacht.begin(), verwacht.end(), [&](const PERSOON_REC& a, const PERSOON_REC& b) {
            return PersoonNaamLess(bron, a, b);
        });
        const std::vector<PERSOON_REC*> gesorteerd = Gesorteerd(personen);
        for (std::size_t i = 0; i < verwacht.size(); ++i)
            ASSERT_EQ(gesorteerd[i]->Persoon.Nummer, verwacht[i].Persoon.Nummer) << i;
    }
}

} // namespace

// A stop at any of the sort's questions leaves the pointers as they were; a
// test that never stops gets the whole order.
TEST_F(PersoonOrdeTest, AStopLeavesThePointersAsTheyWere)
{
    std::vector<PERSOON_REC> personen = {Persoon(1, "Zwart", "Piet"), Persoon(2, "Bakker", "Anna"),
                                         Persoon(3, "Vries", "Bob"), Persoon(4, "Alders")};
    std::vector<PERSOON_REC*> voor;
    for (PERSOON_REC& p : personen)
        voor.push_back(&p);
    // gevraagd counts the questions asked, and stopBij is the zero-based question to answer with a
    // stop; -1 is not met by a count that starts at 0.
    struct Teller
    {
        int gevraagd = 0;
        int stopBij = -1;
    };
    // The lambda captures nothing, so its counter has to travel through the void pointer.
    const auto vraag = [](void* arg) {
        auto* t = static_cast<Teller*>(arg);
        // The old count is compared and then raised: with stopBij 0 the first question returns
        // true and gevraagd ends at 1.
        return t->gevraagd++ == t->stopBij;
    };
    // This uninterrupted run gives the number of questions, which bounds the loop below so that it
    // tries every place to stop.
    Teller nooit;
    std::vector<PERSOON_REC*> lijst = voor;
    ASSERT_TRUE(SorteerOpNaam(bron, lijst, vraag, &nooit));
    std::vector<std::uint32_t> nummers;
    for (const PERSOON_REC* p : lijst)
        nummers.push_back(p->Persoon.Nummer);
    EXPECT_EQ(nummers, (std::vector<std::uint32_t>{4, 2, 3, 1}));
    ASSERT_GT(nooit.gevraagd, 0);
    for (int stopBij = 0; stopBij < nooit.gevraagd; ++stopBij) {
        Teller t{0, stopBij};
        lijst = voor;
        EXPECT_FALSE(SorteerOpNaam(bron, lijst, vraag, &t)) << stopBij;
        // Compares the pointers in their places, so a list left half sorted would show.
        EXPECT_EQ(lijst, voor) << stopBij;
        EXPECT_EQ(t.gevraagd, stopBij + 1) << "asked again after the stop";
    }
}

// Person numbers sorted by the list's records agree with the records sorted
// where they are (400 random names, a number the list does not hold standing
// for an empty record, which sorts first); a stop at any question leaves the
// numbers as they were.
TEST_F(PersoonOrdeTest, NumbersSortByTheListsRecords)
{
    nsStirwen::ZetPrivacyForCurrentThread(false);
    std::mt19937 random(11);
    const char* namen[] = {"Jansen", "jansen", "Jänsen", "Bakker", "de Vries", "Åsa", "", "Zwart"};
    // The list and Gesorteerd are both given bron, so the two sorts take their texts from the same
    // source.
    objPersonenLijst lijst(bron);
    std::vector<PERSOON_REC> personen;
    std::vector<std::uint32_t> nummers;
    for (std::uint32_t n = 1; n <= 400; ++n) {
        PERSOON_REC p = Persoon(n, QString::fromUtf8(namen[random() % std::size(namen)]),
                                QString::fromUtf8(namen[random() % std::size(namen)]));
        p.Persoon.GeboorteDatum =
            random() % 2 ? objDate(1, 1, std::uint16_t(1800 + random() % 3)).Value() : 0;
        ASSERT_TRUE(lijst.Add(p));
        personen.push_back(p);
        nummers.push_back(n);
    }
    std::shuffle(nummers.begin(), nummers.end(), random);
    // 999 lies outside 1 to 400 and is added after the shuffle, so it has to move from the last
    // place to the first.
    nummers.push_back(999);
    const std::vector<std::uint32_t> voor = nummers;

    std::vector<std::uint32_t> verwacht{999};
    // The pointer sort supplies the expected order; it is checked against the single comparison in
    // SortAgreesWithComparison.
    for (const PERSOON_REC* p : Gesorteerd(personen))
        verwacht.push_back(p->Persoon.Nummer);
    ASSERT_TRUE(SorteerOpNaam(bron, lijst, nummers));
    EXPECT_EQ(nummers, verwacht);

    struct Teller
    {
        int gevraagd = 0;
        int stopBij = -1;
    };
    const auto vraag = [](void* arg) {
        auto* t = static_cast<Teller*>(arg);
        return t->gevraagd++ == t->stopBij;
    };
    Teller nooit;
    // The numbers are sorted by now, so they are put back first: the questions must be counted on
    // the same shuffled order that the loop below starts from.
    nummers = voor;
    ASSERT_TRUE(SorteerOpNaam(bron, lijst, nummers, vraag, &nooit));
    ASSERT_GT(nooit.gevraagd, 0);
    for (int stopBij = 0; stopBij < nooit.gevraagd; ++stopBij) {
        Teller t{0, stopBij};
        // A fresh copy for each stop, so that one round cannot hand a changed order to the next.
        nummers = voor;
        EXPECT_FALSE(SorteerOpNaam(bron, lijst, nummers, vraag, &t)) << stopBij;
        EXPECT_EQ(nummers, voor) << stopBij;
        EXPECT_EQ(t.gevraagd, stopBij + 1) << "asked again after the stop";
    }
}
