/*
 * Tests the calendar, a list of birth and death entries ordered by month and day, and the table of
 * feast days. Most calendar tests build persons from packed dates, pass them to Vul with a fixed
 * today and optional limits, and read the entries back through Regels or Volgorde. One test fills
 * the list from a loaded tree instead. The feast tests need no set-up, because Feestdagen is
 * called without an object.
 */
#include "calendar/KalenderLijst.h"

#include "dates/objDate.h"
#include "person/objPersonenLijst.h"
#include "tree/KleineBoom.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <vector>

namespace {

std::uint32_t Dag(int dag, int maand, int jaar)
{
    return objDate::Pack(static_cast<std::uint32_t>(jaar), static_cast<std::uint32_t>(maand),
                         static_cast<std::uint32_t>(dag), objDate::Exact, false);
}

// A year only: month and day not given.
std::uint32_t Jaar(int jaar)
{
    // The absent marks matter here: with plain zeros for month and day the date would be left out
    // of the calendar, as happens to person 4 in the test of incomplete dates.
    return objDate::Pack(static_cast<std::uint32_t>(jaar), objDate::MonthAbsent, objDate::DayAbsent,
                         objDate::Exact, false);
}

using P = KalenderLijst::Persoon;

std::vector<KalenderRegel> Regels(const KalenderLijst& lijst)
{
    std::vector<KalenderRegel> uit;
    for (std::size_t i = 0; i < lijst.Aantal(); ++i)
        uit.push_back(lijst.Regel(i));
    return uit;
}

// (person, kind) of every entry in order.
std::vector<std::pair<std::uint32_t, std::int32_t>> Volgorde(const KalenderLijst& lijst)
{
    std::vector<std::pair<std::uint32_t, std::int32_t>> uit;
    for (const KalenderRegel& r : Regels(lijst))
        uit.emplace_back(r.Persoon, r.Soort);
    return uit;
}

// A fixed today keeps the results independent of the machine's clock.
const std::uint32_t kVandaag = Dag(15, 6, 2024);

} // namespace

// The sort key is month, day, year, kind, number. A date of 0 gives no entry, so these six persons
// make eight entries. Person 7's birth on 4 March 2000 comes before the births on 5 March 1850
// because the day weighs more than the year.
TEST(KalenderLijst, OrdersByMonthDayYearKindAndNumber)
{
    const std::vector<P> personen = {
        {9, Dag(5, 3, 1900), 0},               // 5 March 1900
        {3, Dag(5, 3, 1850), Dag(5, 3, 1850)}, // born and died on 5 March 1850: birth first
        {2, Dag(5, 3, 1850), 0},               // same day and year: by number among the births
        {7, Dag(4, 3, 2000), Dag(1, 1, 2001)}, // 4 March before 5 March, whatever the year
        {5, 0, Dag(31, 12, 1700)},             // death only
        {4, Dag(5, 3, 1850) | 1u, 0},          // the same fields before Christ: the BC bit is not looked at
    };
    KalenderLijst lijst;
    lijst.Vul(personen, kVandaag, {});
    const std::vector<std::pair<std::uint32_t, std::int32_t>> verwacht = {
        {7, KalenderOverlijden}, // 1 January
        {7, KalenderGeboorte},   // 4 March
        {2, KalenderGeboorte},   {3, KalenderGeboorte},
        {4, KalenderGeboorte},   // 5 March 1850 births by number
        {3, KalenderOverlijden}, // 5 March 1850 death after the births
        {9, KalenderGeboorte},   // 5 March 1900
        {5, KalenderOverlijden}, // 31 December
    };
    EXPECT_EQ(Volgorde(lijst), verwacht);
    // Each entry keeps its date as stored, BC bit and all.
    EXPECT_EQ(lijst.Regel(4).Datum, Dag(5, 3, 1850) | 1u);
}

TEST(KalenderLijst, ManyEntriesComeInTheOrderOfTheirFields)
{
    // Numbers, years and days over their whole widths, many equal months and days.
    QRandomGenerator willekeur(91);
    std::vector<P> personen;
    for (std::uint32_t i = 0; i < 20000; ++i) {
        // The upper bound of bounded is exclusive, so months run from 1 to 14 and days from 1 to
        // 33. The order must follow the raw fields, even where no such calendar day exists.
        const auto datum = [&] {
            return objDate::Pack(willekeur.bounded(1u, 16383u), willekeur.bounded(1u, 15u),
                                 willekeur.bounded(1u, 34u), willekeur.bounded(4u),
                                 willekeur.bounded(2u) == 1);
        };
        // About one person in three gets no death date, which gives roughly 33,000 entries.
        personen.push_back({willekeur.generate(), datum(), willekeur.bounded(3u) == 0 ? 0u : datum()});
    }
    KalenderLijst lijst;
    lijst.Vul(personen, kVandaag, {});
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t>>
        verwacht;
    for (const P& p : personen)
        for (const auto& [datum, soort] :
             {std::pair{p.geboorte, KalenderGeboorte}, {p.overlijden, KalenderOverlijden}})
            if (datum != 0) {
                const objDate d(datum);
                verwacht.emplace_back(d.MonthField(), d.DayField(), d.YearField(), soort, p.nummer);
            }
    // Tuples compare from the left, so this plain sort over month, day, year, kind and number is
    // the reference for the list's own order.
    std::sort(verwacht.begin(), verwacht.end());
    ASSERT_EQ(lijst.Aantal(), verwacht.size());
    for (std::size_t i = 0; i < verwacht.size(); ++i) {
        const KalenderRegel r = lijst.Regel(i);
        const objDate d(r.Datum);
        // The qualifier and the BC bit are not compared: they are no part of the reference key, so
        // entries that tie on it may stand either way round.
        ASSERT_EQ(std::make_tuple(d.MonthField(), d.DayField(), d.YearField(), r.Soort, r.Persoon),
                  verwacht[i])
            << i;
    }
}

TEST(KalenderLijst, FirstRowIsTheFirstEntryNotBeforeToday)
{
    const std::vector<P> personen = {
        {1, Dag(10, 1, 1900), 0}, {2, Dag(15, 6, 1800), 0}, {3, Dag(20, 8, 1950), 0}};
    KalenderLijst lijst;
    lijst.Vul(personen, kVandaag, {});
    struct Geval
    {
        std::uint32_t vandaag;
        int rij;
    };
    // Rows count from 1, and an entry on today itself still counts: 10 January gives row 1, 11
    // January row 2. The year of today plays no part, since 15 June 2030 also gives row 2.
    const Geval gevallen[] = {
        {Dag(1, 1, 2024), 1},   {Dag(10, 1, 2024), 1}, {Dag(11, 1, 2024), 2}, {Dag(15, 6, 2030), 2},
        {Dag(16, 6, 2024), 3},  {Dag(20, 8, 2024), 3}, {Dag(21, 8, 2024), 1}, // every date lies before today
        {Dag(31, 12, 2024), 1},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(objDate(g.vandaag).Text().toStdString());
        EXPECT_EQ(lijst.EersteRijVanaf(g.vandaag), g.rij);
    }
    KalenderLijst leeg;
    leeg.Vul({}, kVandaag, {});
    EXPECT_EQ(leeg.Aantal(), 0u);
    EXPECT_EQ(leeg.EersteRijVanaf(kVandaag), 1);
}

TEST(KalenderLijst, TwentyNinthOfFebruaryLiesBetweenTheTwentyEighthAndMarchAndIsBoldOnlyThatDay)
{
    // 1901 is no leap year: its 29 February is placed by its fields, no error.
    const std::vector<P> personen = {
        {1, Dag(1, 3, 1900), 0}, {2, Dag(29, 2, 1901), 0}, {3, Dag(28, 2, 1950), 0}};
    struct Geval
    {
        std::uint32_t vandaag;
        std::vector<bool> vet; // per entry in order: 28 Feb, 29 Feb, 1 Mar
    };
    // 2023 has no 29 February, yet on 28 February the entry of the 29th stays plain: bold needs
    // the same day and month.
    const Geval gevallen[] = {
        {Dag(28, 2, 2023), {true, false, false}},
        {Dag(29, 2, 2024), {false, true, false}},
        {Dag(1, 3, 2024), {false, false, true}},
    };
    for (const Geval& g : gevallen) {
        KalenderLijst lijst;
        lijst.Vul(personen, g.vandaag, {});
        ASSERT_EQ(Volgorde(lijst),
                  (std::vector<std::pair<std::uint32_t, std::int32_t>>{{3, 0}, {2, 0}, {1, 0}}));
        std::vector<bool> vet;
        for (const KalenderRegel& r : Regels(lijst))
            vet.push_back(r.Vandaag);
        EXPECT_EQ(vet, g.vet) << objDate(g.vandaag).Text().toStdString();
    }
}

TEST(KalenderLijst, IncompleteDatesComeAfterDecemberAndEmptyFieldsAreLeftOut)
{
    const std::vector<P> personen = {
        {1, Jaar(1900), 0},
        {2, Dag(31, 12, 1990), 0},
        {3, objDate::Pack(1850, objDate::MonthUnknown, 5, 0, false), 0}, // month "?"
        {4, objDate::Pack(1850, 0, 0, 0, false), 0},                     // month and day fields empty
        {5, objDate::Pack(0, 4, 2, 0, false), 0},                        // year field empty
        {6, objDate::Pack(objDate::YearUnknown, 4, 2, 0, false), 0},     // year "?"
    };
    KalenderLijst lijst;
    lijst.Vul(personen, kVandaag, {});
    // A zero field drops persons 4 and 5, while a field marked unknown or absent keeps its entry.
    // Person 6 sorts as 2 April despite the unknown year, and the unknown month of person 3 comes
    // before the absent month of person 1.
    EXPECT_EQ(Volgorde(lijst),
              (std::vector<std::pair<std::uint32_t, std::int32_t>>{{6, 0}, {2, 0}, {3, 0}, {1, 0}}));
    // Today past every complete date: the first row is the first incomplete one.
    EXPECT_EQ(lijst.EersteRijVanaf(Dag(31, 12, 2024)), 2);
}

TEST(KalenderLijst, LimitsLeaveOutPersonsBeforeThemOrWithoutTheDate)
{
    const std::vector<P> personen = {
        {1, Dag(1, 5, 1900), 0},               // living
        {2, Dag(2, 5, 1800), Dag(3, 5, 1860)}, // died before 1900
        {3, Dag(4, 5, 1890), Dag(5, 5, 1950)}, // died after 1900
        {4, 0, Dag(6, 5, 1990)},               // no birth date
    };
    struct Geval
    {
        const char* naam;
        KalenderLijst::Grenzen grenzen;
        std::vector<std::uint32_t> personen;
    };
    // The birth limit comes first, the death limit second, and 0 turns a limit off. A limit judges
    // the person, not the entry: with births after 1850, person 3 keeps both the birth of 1890 and
    // the death of 1950, while person 2, born in 1800, loses both.
    const Geval gevallen[] = {
        {"no limits", {}, {1, 2, 2, 3, 3, 4}},
        {"died after 1900 hides the living", {0, Dag(1, 1, 1900)}, {3, 3, 4}},
        {"born after 1850", {Dag(1, 1, 1850), 0}, {1, 3, 3}},
        {"both", {Dag(1, 1, 1850), Dag(1, 1, 1900)}, {3, 3}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        KalenderLijst lijst;
        lijst.Vul(personen, kVandaag, g.grenzen);
        std::vector<std::uint32_t> gezien;
        for (const KalenderRegel& r : Regels(lijst))
            gezien.push_back(r.Persoon);
        EXPECT_EQ(gezien, g.personen);
    }
}

class KalenderBoom : public KleineBoom
{
};

TEST_F(KalenderBoom, FillsFromTheDisplayOrderOnly)
{
    Persoon(1, 1, [](PERSOON& p) { p.GeboorteDatum = Dag(3, 3, 1903); });
    Persoon(2, 0, [](PERSOON& p) {
        p.GeboorteDatum = Dag(2, 2, 1902);
        p.OverlijdensDatum = Dag(4, 4, 1990);
    });
    Persoon(3, 0, [](PERSOON& p) { p.GeboorteDatum = Dag(1, 1, 1901); });
    Laad();
    objPersonenLijst& personen = boom->Personenlijst();
    // Person 3 leaves the person list after loading, so the birth on 1 January must not turn up in
    // the calendar.
    personen.Remove(*personen.Find(3));
    KalenderLijst lijst;
    lijst.Vul(personen, Dag(2, 2, 2024), {});
    const std::vector<KalenderRegel> verwacht = {
        {Dag(2, 2, 1902), 2, KalenderGeboorte, true},
        {Dag(3, 3, 1903), 1, KalenderGeboorte, false},
        {Dag(4, 4, 1990), 2, KalenderOverlijden, false},
    };
    EXPECT_EQ(Regels(lijst), verwacht);
}

TEST(Feestdagen, EasterAndTheFeastsAfterItShowDayAndMonth)
{
    struct Geval
    {
        int jaar;
        int kolom;
        const char* tekst;
    };
    // Columns 2, 4 and 5 follow from Easter in column 3. For 2024, Easter on 31 March puts them 2
    // days earlier on 29 March, 39 days later on 9 May and 49 days later on 19 May.
    const Geval gevallen[] = {
        {2024, 0, "2024"},     {2024, 2, "29 maart"}, {2024, 3, "31 maart"}, {2024, 4, "9 mei"},
        {2024, 5, "19 mei"},   {2024, 1, "maandag"},  {2024, 6, "woensdag"}, {2024, 7, "dinsdag"},
        {2025, 3, "20 april"}, {2025, 4, "29 mei"},   {2025, 5, "8 juni"},   {2025, 1, "woensdag"},
        {2024, 8, ""},         {2024, -1, ""},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(testing::Message() << g.jaar << " column " << g.kolom);
        EXPECT_EQ(Feestdagen::Cel(g.jaar, g.kolom), QString::fromUtf8(g.tekst));
    }
    // Every year of the table has its holidays, the first and last included.
    for (const int jaar : {Feestdagen::kEersteJaar, 1582, 1583, Feestdagen::kLaatsteJaar})
        for (int kolom = 0; kolom < Feestdagen::kKolommen; ++kolom)
            EXPECT_FALSE(Feestdagen::Cel(jaar, kolom).isEmpty()) << jaar << " " << kolom;
}

TEST(Feestdagen, RowsRunFromTheLastYearDownAndOnlyInnerYearsAreScrolledTo)
{
    // Years run down from row 1, so year = 4099 - row: row 3773 is 326. That makes 3,773 years,
    // one less than kRijen.
    EXPECT_EQ(Feestdagen::kRijen, 3774);
    EXPECT_EQ(Feestdagen::JaarVanRij(1), 4098);
    EXPECT_EQ(Feestdagen::JaarVanRij(3773), 326);
    // 1900 gives 4099 - 1900 = 2199. The result 0 means no row to scroll to; it covers years
    // outside the table and also 326, although that year has row 3773.
    const std::pair<int, int> gevallen[] = {{1900, 2199}, {327, 3772}, {4098, 1},  {326, 0},
                                            {4099, 0},    {5000, 0},   {-1900, 0}, {0, 0}};
    for (const auto& [jaar, rij] : gevallen)
        EXPECT_EQ(Feestdagen::RijVanJaar(jaar), rij) << jaar;
}
