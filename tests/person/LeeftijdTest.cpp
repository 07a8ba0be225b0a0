/*
 * Checks the age texts for a period between two dates, for a person at a given date, and for a
 * person at death or today. Today is passed in as a fixed date, so no result depends on the clock.
 * Dates are packed by one helper and persons built by another, and each table row carries a name
 * that is printed when it fails.
 */
#include "person/Leeftijd.h"

#include "dates/objDate.h"

#include <gtest/gtest.h>

namespace {

// Takes day, month, year but hands them to Pack as year, month, day. A day or month of 0 means it
// is not known.
std::uint32_t Datum(int dag, int maand, int jaar, std::uint32_t kwalificatie = objDate::Exact)
{
    return objDate::Pack(std::uint32_t(jaar), std::uint32_t(maand), std::uint32_t(dag), kwalificatie, false);
}

const std::uint32_t kVandaag = Datum(1, 5, 2000);

struct Periode
{
    const char* naam;
    std::uint32_t van;
    std::uint32_t tot;
    const char* verwacht;
};

TEST(LeeftijdTekst, PeriodsInDaysMonthsAndYears)
{
    // The unit shrinks with the period: years, else months, else days. A birth somewhere in 1960
    // makes 39 or 40 on 1 May 2000, and a birth before a date makes the person older, hence ">40".
    const Periode gevallen[] = {
        {"twee maanden", Datum(15, 3, 1999), Datum(15, 5, 1999), "2 maanden"},
        {"een maand", Datum(1, 1, 1999), Datum(1, 2, 1999), "1 maand"},
        {"een dag", Datum(1, 5, 1999), Datum(2, 5, 1999), "1 dag"},
        {"veertien dagen", Datum(1, 1, 1999), Datum(15, 1, 1999), "14 dagen"},
        {"dezelfde dag", Datum(1, 1, 1999), Datum(1, 1, 1999), "0 dagen"},
        {"later naar eerder", Datum(2, 5, 1999), Datum(1, 5, 1999), ""},
        {"begin na vandaag", Datum(2, 5, 2000), Datum(1, 1, 2001), ""},
        {"veertig jaar en twee maanden", Datum(1, 3, 1960), Datum(1, 5, 2000), "40"},
        {"zonder maand: een van twee", Datum(0, 0, 1960), Datum(1, 5, 2000), "39 of 40"},
        {"omstreeks", Datum(0, 0, 1950, objDate::About), Datum(1, 5, 2000), "±50"},
        {"voor", Datum(1, 3, 1960, objDate::Before), Datum(1, 5, 2000), ">40"},
        {"na", Datum(1, 3, 1960, objDate::After), Datum(1, 5, 2000), "<40"},
        {"geen jaar", Datum(1, 3, objDate::YearUnknown), Datum(1, 5, 2000), ""},
    };
    for (const Periode& g : gevallen)
        EXPECT_EQ(LeeftijdTekst(g.van, g.tot, kVandaag), QString::fromUtf8(g.verwacht)) << g.naam;
}

PERSOON Persoon(std::uint32_t geboren, std::uint32_t gedoopt)
{
    PERSOON p(1);
    p.GeboorteDatum = geboren;
    p.DoopDatum = gedoopt;
    return p;
}

TEST(LeeftijdTekst, AgeAtADateStartsFromBirthOrBaptism)
{
    const std::uint32_t datum = Datum(1, 5, 1990);
    PERSOON levenloos = Persoon(Datum(1, 5, 1950), 0);
    levenloos.ZetVlag(PersoonVlag::Levenloos, true);
    struct Geval
    {
        const char* naam;
        PERSOON persoon;
        bool benaderd;
        const char* verwacht;
    };
    // A baptism standing in for the birth gives the same "~" as the caller's approximate flag.
    // Where there is no age, the text stays empty without a lone "~".
    const Geval gevallen[] = {
        {"geboren", Persoon(Datum(1, 5, 1950), Datum(10, 5, 1950)), false, "40"},
        {"alleen gedoopt", Persoon(0, Datum(1, 5, 1950)), false, "~40"},
        {"benaderd", Persoon(Datum(1, 5, 1950), 0), true, "~40"},
        {"geen begin", Persoon(0, 0), false, ""},
        {"levenloos geboren", levenloos, false, ""},
        {"na de datum geboren", Persoon(Datum(1, 5, 1995), 0), true, ""},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(LeeftijdOpDatum(g.persoon, datum, g.benaderd, kVandaag), QString::fromUtf8(g.verwacht)) << g.naam;
    EXPECT_EQ(GeboorteOfDoopDatum(Persoon(0, Datum(1, 5, 1950))), Datum(1, 5, 1950));
    // The birth date wins even where the baptism is a day earlier.
    EXPECT_EQ(GeboorteOfDoopDatum(Persoon(Datum(2, 5, 1950), Datum(1, 5, 1950))), Datum(2, 5, 1950));
}

TEST(LeeftijdTekst, AgeOfAPersonAtDeathOrToday)
{
    // Each dead person is a copy of the one before with one fact more, so a changed text comes
    // from that fact alone: the flag, then the burial, then the death date.
    PERSOON levend = Persoon(Datum(1, 3, 1960), 0);
    PERSOON overleden = Persoon(Datum(1, 3, 1900), 0);
    overleden.ZetVlag(PersoonVlag::Overleden, true);
    PERSOON begraven = overleden;
    begraven.BegraafDatum = Datum(5, 3, 1950);
    PERSOON gestorven = begraven;
    gestorven.OverlijdensDatum = Datum(1, 3, 1950);
    EXPECT_EQ(LeeftijdTekstPersoon(levend, kVandaag), QStringLiteral("40"));
    // Dead without a date gives no age; counting on to today would have made 100.
    EXPECT_EQ(LeeftijdTekstPersoon(overleden, kVandaag), QString());
    EXPECT_EQ(LeeftijdTekstPersoon(begraven, kVandaag), QStringLiteral("~50"));
    EXPECT_EQ(LeeftijdTekstPersoon(gestorven, kVandaag), QStringLiteral("50"));
}

} // namespace
