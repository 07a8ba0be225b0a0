// The life course of a person built from a relatives list made by hand:
// which births, deaths and relations give lines, their texts and order, the
// merged line of two relatives who married each other, and the persons that
// get no lines at all.

#include "VerwantenBoom.h"

#include "dates/DateOrder.h"
#include "person/Leeftijd.h"
#include "personmodel/Levensloopbouw.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The tests fill the relatives list by hand through Verwant instead of having it collected, so a
// case decides exactly who counts as a relative and with which wording. The order is fixed:
// persons first, then Laad, then the relations with Paar, and the list last, because Verwant reads
// its persons back from the loaded tree.
class Levensloopbouw : public VerwantenBoom
{
protected:
    // Adds the person to the list with a stored wording; partner: reached as
    // the person's partner.
    void Verwant(objVerwantenLijst& lijst, std::uint32_t nummer, const char* woord, bool partner = false)
    {
        // A copy of the loaded record, so the wording and the link set below belong to this list
        // entry. The non-partners get RelatieKind whatever their wording says, even the father:
        // the tests tell them apart by the wording alone.
        PERSOON_REC r = boom->GeefPersoon(nummer);
        r.Verwantschap = QString::fromUtf8(woord);
        r.Relatie.Type = partner ? RelatiePartner : RelatieKind;
        r.Relatie.Zekerheid = 2;
        lijst.Toevoegen(r);
    }
};

// One expected line of the life course. The three texts are compared in order with Verwantschap,
// PersoonRegel and Gebeurtenis, which hold different things per kind of line: a birth gives
// "broer", "Twee", "geboren", while the person's own marriage is spread over them as "getrouwd",
// "met", "Zeven".
struct Regel
{
    std::uint32_t datum;
    std::uint32_t persoon;
    const char* eerste;
    const char* tweede;
    const char* derde;
};

// Person 1 lives from 1900 to 1980, and what falls outside that span gives no line, such as the
// father's birth in 1870. Persons 5, 8, 15, 17 and 19 are made but kept out of the list: they
// serve as partners of others and get no birth line of their own.
TEST_F(Levensloopbouw, LinesOfBirthsDeathsAndRelationsInDateOrder)
{
    Mens(1, GeslachtMan, QStringLiteral("Piet"), D(1900), D(1980));
    Mens(2, GeslachtMan, QStringLiteral("Twee"), D(1900));                   // born on the person's birthday
    Mens(3, GeslachtMan, QStringLiteral("Vader"), D(1870), D(1950));
    Mens(5, GeslachtVrouw, QStringLiteral("Vijf"), D(1901));
    Mens(6, GeslachtVrouw, QStringLiteral("Zes"), D(1905, 3, 3), D(1905, 3, 3)); // born and died on one day
    Mens(7, GeslachtVrouw, QStringLiteral("Zeven"), D(1902), D(1970));        // his wife
    Mens(8, GeslachtMan, QStringLiteral("Acht"), D(1899));
    Mens(9, GeslachtVrouw, QStringLiteral("Negen"), D(1910));                 // later partner
    Mens(10, GeslachtMan, QStringLiteral("Tien"), D(1903));
    Mens(11, GeslachtVrouw, QStringLiteral("Elf"), D(1904));
    Mens(14, GeslachtVrouw, QStringLiteral("Veertien"), D(1906));
    Mens(15, GeslachtMan, QStringLiteral("Vijftien"), D(1905));
    Mens(16, GeslachtMan, QStringLiteral("Zestien"), D(1907));
    Mens(17, GeslachtVrouw, QStringLiteral("Zeventien"), D(1908));
    Mens(18, GeslachtMan, QStringLiteral("Achttien"), D(1909));
    Mens(19, GeslachtVrouw, QStringLiteral("Negentien"), D(1909));
    Laad();
    Paar(2, 5, 1, RelatievormHuwelijk, D(1900));                   // on the birthday: not strictly inside
    Paar(1, 7, 2, RelatievormHuwelijk, D(1925, 6, 1), D(1970));    // ends with her death: no end line
    Paar(7, 8, 3, RelatievormHuwelijk, D(1960));                   // the partner's own relation: none
    Paar(1, 9, 4, RelatievormSamenleven, D(1972), D(1975));
    Paar(10, 11, 5, RelatievormHuwelijk, D(1930, 5, 5));           // two relatives: one line
    Paar(14, 15, 6, RelatievormHuwelijk, D(1930), D(1935));
    Paar(16, 17, 7, RelatievormGeen, D(1931));                     // "geen relatie": none
    Paar(18, 19, 8, RelatievormHuwelijk, D(1950), D(1940));        // ends before it starts: none
    objVerwantenLijst lijst(boom.get());
    // The person himself is in the list too, with an empty wording. His own birth and death must
    // still give no lines, which the exact count of the expected lines checks.
    Verwant(lijst, 1, "");
    Verwant(lijst, 2, "broer");
    Verwant(lijst, 3, "vader");
    Verwant(lijst, 6, "zus");
    Verwant(lijst, 7, "echtgenote", true);
    Verwant(lijst, 9, "partner", true);
    Verwant(lijst, 10, "broer");
    Verwant(lijst, 11, "nicht");
    Verwant(lijst, 14, "zus");
    Verwant(lijst, 16, "broer");
    Verwant(lijst, 18, "broer");

    // A birth on the person's own birthday counts (Twee), though a marriage on that day does not.
    // The partners Zeven and Negen have no birth line, although 1902 and 1910 lie within the span.
    // Zes is born and dies on one day, and her birth comes first. The marriage of Tien and Elf is
    // told once, under number 10.
    const Regel verwacht[] = {
        {D(1900), 2, "broer", "Twee", "geboren"},
        {D(1903), 10, "broer", "Tien", "geboren"},
        {D(1904), 11, "nicht", "Elf", "geboren"},
        {D(1905, 3, 3), 6, "zus", "Zes", "geboren"},
        {D(1905, 3, 3), 6, "zus", "Zes", "overleden"},
        {D(1906), 14, "zus", "Veertien", "geboren"},
        {D(1907), 16, "broer", "Zestien", "geboren"},
        {D(1909), 18, "broer", "Achttien", "geboren"},
        {D(1925, 6, 1), 7, "getrouwd", "met", "Zeven"},
        {D(1930), 14, "zus", "Veertien", "getrouwd"},
        {D(1930, 5, 5), 10, "broer Tien en", "nicht Elf", "getrouwd"},
        {D(1935), 14, "zus", "Veertien", "gescheiden"},
        {D(1950), 3, "vader", "Vader", "overleden"},
        {D(1970), 7, "echtgenote", "Zeven", "overleden"},
        {D(1972), 9, "samen gaan leven", "met", "Negen"},
        {D(1975), 9, "samenleven", "met Negen", "beëindigd"},
    };
    const std::vector<Levensloop> regels = BouwLevensloop(*boom, 1, lijst);
    // Stops the test on a different count, since the loop below uses one index for both lists, and
    // regels[8] further down must be the marriage of 1925.
    ASSERT_EQ(regels.size(), std::size(verwacht));
    for (std::size_t i = 0; i < regels.size(); ++i) {
        SCOPED_TRACE(i);
        const Levensloop& r = regels[i];
        EXPECT_EQ(r.Datum, verwacht[i].datum);
        EXPECT_EQ(r.Nummer, std::int32_t(verwacht[i].persoon));
        EXPECT_EQ(r.Verwantschap, QString::fromUtf8(verwacht[i].eerste));
        EXPECT_EQ(r.PersoonRegel, QString::fromUtf8(verwacht[i].tweede));
        EXPECT_EQ(r.Gebeurtenis, QString::fromUtf8(verwacht[i].derde));
        // The value that Verwant put in the link of the list entry; it has to reach the line
        // unchanged.
        EXPECT_EQ(r.Zekerheid, 2);
        EXPECT_FALSE(r.Leeftijd.isEmpty());
    }
    // The age is the person's age at the event.
    EXPECT_EQ(regels[8].Leeftijd, LeeftijdOpDatum(boom->GeefPersoon(1).Persoon, D(1925, 6, 1), false));
}

// The brother's birth in 1901 and death in 1950 would give lines for a person with a usable span.
// An empty result therefore comes from the person's own dates and flags and not from a lack of
// events.
TEST_F(Levensloopbouw, PersonsWithoutASpanOfLifeGetNoLines)
{
    struct Geval
    {
        const char* naam;
        std::function<void(PERSOON&)> vul;
    };
    const Geval gevallen[] = {
        {"zonder geboorte- en doopdatum", [](PERSOON& p) { p.OverlijdensDatum = D(1980); }},
        {"levenloos geboren",
         [](PERSOON& p) {
             p.GeboorteDatum = D(1900);
             p.ZetVlag(PersoonVlag::Levenloos, true);
         }},
        {"overleden zonder einddatum",
         [](PERSOON& p) {
             p.GeboorteDatum = D(1900);
             p.ZetVlag(PersoonVlag::Overleden, true);
         }},
        {"overleden voor de geboorte",
         [](PERSOON& p) {
             p.GeboorteDatum = D(1900);
             p.OverlijdensDatum = D(1890);
             p.ZetVlag(PersoonVlag::Overleden, true);
         }},
    };
    // The cases become persons 11 to 14, clear of brother 2. The second loop starts from 10 again
    // and counts in the same order, so each name in the trace belongs to the right person.
    std::uint32_t nummer = 10;
    Mens(2, GeslachtMan, QStringLiteral("Broer"), D(1901), D(1950));
    for (const Geval& g : gevallen) Persoon(++nummer, GeslachtMan, g.vul);
    Laad();
    nummer = 10;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        objVerwantenLijst lijst(boom.get());
        Verwant(lijst, 2, "broer");
        EXPECT_TRUE(BouwLevensloop(*boom, ++nummer, lijst).empty());
    }
}

// Son 4 goes into the list before son 5, and brother 3, baptised before the person's own baptism
// on 1 June 1900, drops out. That leaves two lines.
TEST_F(Levensloopbouw, APartialDateSortsAsTheDateOrderSaysAndABaptismStartsTheSpan)
{
    // Born "about 1900" is not known: the span starts at the baptism.
    Persoon(1, GeslachtMan, [](PERSOON& p) {
        p.DoopDatum = D(1900, 6, 1);
        p.OverlijdensDatum = D(1980);
        p.ZetVlag(PersoonVlag::Overleden, true);
    });
    Persoon(3, GeslachtMan, [](PERSOON& p) { p.DoopDatum = D(1900, 3, 1); }); // baptised before: outside
    Persoon(4, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = objDate::Pack(1920, 0, 0, 0, false); }); // year only
    Persoon(5, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = D(1919, 12, 31); });
    Laad();
    objVerwantenLijst lijst(boom.get());
    Verwant(lijst, 4, "zoon");
    Verwant(lijst, 5, "zoon");
    Verwant(lijst, 3, "broer");
    const std::vector<Levensloop> regels = BouwLevensloop(*boom, 1, lijst);
    ASSERT_EQ(regels.size(), 2u);
    // The place of a date with only a year is asked from the shared comparison and not written
    // down here. If 31 December 1919 sorts before the bare year 1920, son 5 comes first;
    // otherwise, also when the two compare equal, son 4 does.
    const bool vijfEerst = CompareDateValues(D(1919, 12, 31), objDate::Pack(1920, 0, 0, 0, false)) < 0;
    EXPECT_EQ(regels[0].Nummer, vijfEerst ? 5 : 4);
    EXPECT_EQ(regels[1].Nummer, vijfEerst ? 4 : 5);
}

} // namespace
