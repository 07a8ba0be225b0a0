// The three comparisons of a field rule: texts by operator and flags, dates in
// the date order and by their display text, numbers as signed integers.

#include "groups/Selectie.h"

#include "dates/objDate.h"

#include <gtest/gtest.h>

namespace {

enum : std::int16_t
{
    Gelijk = -1997,
    Ongelijk = -1996,
    Groter = -1995,
    GroterGelijk = -1994,
    Kleiner = -1993,
    KleinerGelijk = -1992,
    Bevat = -1991,
    BevatGeen = -1990,
    IsLeeg = -1989,
    IsNietLeeg = -1988,
    Begint = -1986,
    BegintNiet = -1985,
    Eindigt = -1984,
    EindigtNiet = -1983,
    BevatOud = -1982,
    BevatGeenOud = -1981,
    BevatAlle = -1980,
    BevatReeks = -1979,
};

struct TekstGeval
{
    const char* tekst;
    const char* waarde;
    std::int16_t op;
    bool hoofdletters;
    bool heleWoorden;
    bool uitkomst;
};

TEST(CompareText, OperatorsAndFlags)
{
    const TekstGeval gevallen[] = {
        // equality and order through the program's comparison, case by the flag
        {"Jansen", "jansen", Gelijk, false, false, true},
        {"Jansen", "jansen", Gelijk, true, false, false},
        {"Jansen", "jansen", Ongelijk, true, false, true},
        {"Jansen", "Jansen", Gelijk, false, true, true}, // whole words play no part
        {"Pietersen", "Jansen", Groter, false, false, true},
        {"Jansen", "Jansen", GroterGelijk, false, false, true},
        {"Jansen", "Pietersen", Kleiner, false, false, true},
        {"Pietersen", "Jansen", KleinerGelijk, false, false, false},
        // "bevat": any word of the value
        {"Jan de Vries", "Vries Bakker", Bevat, false, false, true},
        {"Jan de Vries", "vries", Bevat, true, false, false},
        {"Jan de Vries", "Smit Bakker", Bevat, false, false, false},
        {"Jansen", "Jan", Bevat, false, false, true},
        {"Jansen", "Jan", Bevat, false, true, false}, // only the start of a longer word
        {"Jan Jansen", "Jan", Bevat, false, true, true},
        {"Jansen Jan", "jan", Bevat, false, true, true}, // the second occurrence stands alone
        {"de-Vries", "Vries", Bevat, false, true, true},
        {"", "Jan", Bevat, false, false, false},
        {"Jan", "", Bevat, false, false, false},
        // a value that begins or ends with a blank is searched whole
        {"Jan de Vries", " de", Bevat, false, false, true},
        {"Jan Andes", " de", Bevat, false, false, false},
        {"Jan Andes", "de", Bevat, false, false, true},
        {"Jan de Vries", "de Vries ", Bevat, false, false, false},
        // "bevat geen" is the opposite, so true for an empty text or value
        {"Jan de Vries", "Vries", BevatGeen, false, false, false},
        {"", "Vries", BevatGeen, false, false, true},
        {"Jan", "", BevatGeen, false, false, true},
        // the stored forms of older trees act alike
        {"Jan de Vries", "Vries", BevatOud, false, false, true},
        {"Jan de Vries", "Vries", BevatGeenOud, false, false, false},
        // "bevat alle" needs every word; "bevat reeks" the value with its blank
        {"Jan de Vries", "Vries Jan", BevatAlle, false, false, true},
        {"Jan de Vries", "Vries Smit", BevatAlle, false, false, false},
        {"Jan de Vries", "", BevatAlle, false, false, true},
        {"", "", BevatAlle, false, false, false},
        {"Jan  Vries", "Jan  Vries", BevatAlle, false, false, true}, // the empty word asks nothing
        {"Jan de Vries", "de Vries", BevatReeks, false, false, true},
        {"Jan Vries de", "de Vries", BevatReeks, false, false, false},
        {"Jan de Vries", "", BevatReeks, false, false, false},
        // "begint met" and "eindigt op": A to Z lowered without the case flag
        {"Jansen", "jan", Begint, false, false, true},
        {"Jansen", "jan", Begint, true, false, false},
        {"Jansen", "", Begint, false, false, true},
        {"", "", Begint, false, false, true},
        {"\u00c9mile", "\u00e9", Begint, false, false, false}, // an accented capital is not lowered
        {"Ja", "Jansen", Begint, false, false, false},
        {"Jansen", "jan", BegintNiet, false, false, false},
        {"Jansen", "SEN", Eindigt, false, false, true},
        {"Jansen", "SEN", Eindigt, true, false, false},
        {"Jansen", "sen", EindigtNiet, false, false, false},
        // emptiness
        {"", "", IsLeeg, false, false, true},
        {"x", "", IsLeeg, false, false, false},
        {"x", "", IsNietLeeg, false, false, true},
        // an operator no table has
        {"Jansen", "Jansen", -2000, false, false, false},
        {"Jansen", "Jansen", 12, false, false, false},
    };
    for (const TekstGeval& g : gevallen)
        EXPECT_EQ(CompareText(QString::fromUtf8(g.tekst), QString::fromUtf8(g.waarde), g.op, g.hoofdletters,
                              g.heleWoorden),
                  g.uitkomst)
            << "'" << g.tekst << "' " << g.op << " '" << g.waarde << "' hoofdletters " << g.hoofdletters
            << " heleWoorden " << g.heleWoorden;
}

struct DatumGeval
{
    std::uint32_t datum;
    std::int16_t op;
    std::uint32_t regelDatum;
    const char* regelTekst;
    bool uitkomst;
};

std::uint32_t D(int dag, int maand, int jaar)
{
    return objDate(static_cast<std::uint8_t>(dag), static_cast<std::uint8_t>(maand),
                   static_cast<std::uint16_t>(jaar))
        .Value();
}

TEST(CompareDate, OrderEmptinessAndDisplayText)
{
    const QString jaartal = objDate(D(5, 3, 1850)).Text().right(4);
    ASSERT_EQ(jaartal, "1850");
    const DatumGeval gevallen[] = {
        {D(5, 3, 1850), Gelijk, D(5, 3, 1850), "", true},
        {D(5, 3, 1850), Ongelijk, D(5, 3, 1850), "", false},
        {0, Ongelijk, D(5, 3, 1850), "", false}, // no date: every order is false
        {0, Kleiner, D(5, 3, 1850), "", false},
        {D(5, 3, 1850), Groter, D(4, 3, 1850), "", true},
        {D(5, 3, 1850), GroterGelijk, D(5, 3, 1850), "", true},
        {D(5, 3, 1850), KleinerGelijk, D(4, 3, 1850), "", false},
        // a year alone sorts before every date of that year with a month
        {D(5, 3, 1850), Gelijk, D(0, 0, 1850), "", false},
        {D(5, 3, 1850), Groter, D(0, 0, 1850), "", true},
        {D(0, 0, 1850), Gelijk, D(0, 0, 1850), "", true},
        {0, IsLeeg, 0, "", true},
        {D(5, 3, 1850), IsLeeg, 0, "", false},
        {D(5, 3, 1850), IsNietLeeg, 0, "", true},
        // the text forms compare the display text, both flags clear
        {D(5, 3, 1850), Bevat, 0, "1850", true},
        {D(5, 3, 1850), Bevat, 0, "1851", false},
        {D(5, 3, 1850), Bevat, 0, "185", true}, // the rule's whole-words flag is not used
        {D(5, 3, 1850), Eindigt, 0, "1850", true},
        {D(5, 3, 1850), BevatGeenOud, 0, "1850", false},
        // the stored forms of older trees act as "bevat" and "bevat geen"
        {D(5, 3, 1850), BevatOud, 0, "1850", true},
        {D(5, 3, 1850), BevatGeen, 0, "1850", false},
        {D(5, 3, 1850), BevatGeen, 0, "1851", true},
        {D(5, 3, 1850), -2000, D(5, 3, 1850), "", false},
    };
    for (const DatumGeval& g : gevallen) {
        ConditieRegel regel(35, 35, g.op, QString::fromUtf8(g.regelTekst), true, true);
        regel.getal = static_cast<std::int32_t>(g.regelDatum);
        EXPECT_EQ(CompareDate(g.datum, regel), g.uitkomst)
            << objDate(g.datum).Text().toStdString() << " " << g.op << " "
            << objDate(g.regelDatum).Text().toStdString() << " '" << g.regelTekst << "'";
    }
}

TEST(CompareDate, AllDataReadsTheRuleDateFromItsTextAndFallsBackOnItsNumber)
{
    const std::uint32_t datum = D(5, 3, 1850);
    ConditieRegel tekst(-980, -976, Gelijk, objDate(datum).Text(), false, false);
    tekst.getal = static_cast<std::int32_t>(D(1, 1, 1900)); // not read while there is a text
    EXPECT_TRUE(CompareDate(datum, tekst));
    ConditieRegel getal =
        ConditieRegel::MetGetal(-980, -976, Gelijk, static_cast<std::int32_t>(datum), false, false);
    EXPECT_TRUE(CompareDate(datum, getal));
    // Any other category reads the number, whatever the text.
    ConditieRegel ander(35, 35, Gelijk, QStringLiteral("1-1-1900"), false, false);
    ander.getal = static_cast<std::int32_t>(datum);
    EXPECT_TRUE(CompareDate(datum, ander));
}

TEST(CompareNumber, SignedComparisons)
{
    struct Geval
    {
        std::int32_t getal, regel;
        std::int16_t op;
        bool uitkomst;
    };
    const Geval gevallen[] = {
        {3, 3, Gelijk, true},
        {3, 2, Ongelijk, true},
        {3, 2, Groter, true},
        {2, 2, GroterGelijk, true},
        {-1, 0, Kleiner, true},
        {-1, -1, KleinerGelijk, true},
        {INT32_MIN, INT32_MAX, Groter, false},
        {INT32_MAX, INT32_MIN, Groter, true},
        {3, 3, Bevat, false},
        {3, 3, -2000, false},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(CompareNumber(g.getal, g.regel, g.op), g.uitkomst)
            << g.getal << " " << g.op << " " << g.regel;
}

} // namespace
