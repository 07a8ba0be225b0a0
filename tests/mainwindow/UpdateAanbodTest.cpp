// The decision at the end of the start-up update check: the postponed offer's
// date rule and the walk over the plug-in descriptions.
#include "mainwindow/UpdateAanbod.h"

#include "dates/objDate.h"

#include <gtest/gtest.h>

namespace {

// The two trailing arguments are the same for every date here, so two packed values differ only by
// year, month and day. Month 13 and 31 February are passed through it too, so a result need not be
// a real date.
std::uint32_t Dag(std::uint32_t jaar, std::uint32_t maand, std::uint32_t dag)
{
    return objDate::Pack(jaar, maand, dag, 0, false);
}

// Takes the installed version, the version on offer and the program version the plug-in needs, in
// that order. Text that does not parse is reported with all three strings, and the default value
// then lets the test run on instead of reading an empty optional.
PluginVersies Versies(const char* versie, const char* huidig, const char* programma)
{
    const auto v = UpdateAanbod::Lees(QString::fromLatin1(versie), QString::fromLatin1(huidig),
                                      QString::fromLatin1(programma));
    EXPECT_TRUE(v.has_value()) << versie << " " << huidig << " " << programma;
    return v.value_or(PluginVersies{});
}

// The needed versions in the cases lie around this one: 6.0 is below it, 6.2 equals it and 6.3 is
// above it.
const StwVersion kProgramma(6, 2, 0, 0);

} // namespace

TEST(UpdateAanbod, ACancelOnTheLastDayOfAMonthReturnsOnTheFirstOfTheNext)
{
    // One description that qualifies by itself (1.0 is older than 1.1 and 6.0 is not above 6.2),
    // so only the date decides the outcome in each case.
    const std::vector<PluginVersies> nieuwer = {Versies("1.0", "1.1", "6.0")};
    struct Geval
    {
        std::uint32_t geannuleerd;
        std::uint32_t later;
        bool aanbod;
    };
    // A cancel postpones the offer to the next calendar day. Cancelled on 31 January 2026 it stays
    // away that day and returns on 1 February; 2028 is a leap year, so 28 February is followed by
    // the 29th. The last row shows that a later day does as well as the exact one.
    const Geval gevallen[] = {
        {Dag(2026, 1, 31), Dag(2026, 1, 31), false},
        {Dag(2026, 1, 31), Dag(2026, 2, 1), true},
        {Dag(2026, 2, 28), Dag(2026, 2, 28), false},
        {Dag(2026, 2, 28), Dag(2026, 3, 1), true},
        {Dag(2028, 2, 28), Dag(2028, 2, 29), true},
        {Dag(2026, 12, 31), Dag(2026, 12, 31), false},
        {Dag(2026, 12, 31), Dag(2027, 1, 1), true},
        {Dag(2026, 6, 15), Dag(2026, 8, 2), true},
    };
    for (const Geval& g : gevallen) {
        // The value a cancel yields goes unchanged into Beoordeel, so the two methods are checked
        // as a pair.
        const std::int32_t uitstel = UpdateAanbod::UitstelNaAnnuleren(g.geannuleerd);
        const UpdateAanbod::Uitkomst u = UpdateAanbod::Beoordeel(uitstel, g.later, kProgramma, nieuwer);
        EXPECT_EQ(u.aanbod, g.aanbod) << objDate(g.geannuleerd).Text().toStdString() << " -> "
                                      << objDate(g.later).Text().toStdString();
        // The date stays while it is ahead, and is cleared once it has passed.
        EXPECT_EQ(u.showAutoUpdate, g.aanbod ? 0 : uitstel);
    }
    // The table sees only the effect of the postponed date; this holds its value to the packed
    // form of the next day.
    EXPECT_EQ(UpdateAanbod::UitstelNaAnnuleren(Dag(2026, 1, 31)), std::int32_t(Dag(2026, 2, 1)));
}

TEST(UpdateAanbod, AValueThatHoldsNoDateCountsAsNone)
{
    const std::vector<PluginVersies> nieuwer = {Versies("1.0", "1.1", "6.0")};
    // Zero, a negative number, 1, a thirteenth month and 31 February must neither hold the offer
    // back nor stay stored: each one comes back as 0.
    for (const std::int32_t waarde : {0, -5, 1, std::int32_t(Dag(2026, 13, 1)), std::int32_t(Dag(2026, 2, 31))}) {
        const UpdateAanbod::Uitkomst u = UpdateAanbod::Beoordeel(waarde, Dag(2026, 1, 1), kProgramma, nieuwer);
        EXPECT_TRUE(u.aanbod) << waarde;
        EXPECT_EQ(u.showAutoUpdate, 0) << waarde;
    }
}

TEST(UpdateAanbod, TheFirstDescriptionThatTheProgramCanUseMakesTheOffer)
{
    struct Geval
    {
        const char* wat;
        std::vector<PluginVersies> plugins;
        bool aanbod;
    };
    // A plug-in counts when its installed version is older than the current one and the program is
    // at least the version it needs, so equal to 6.2 is enough. In the last row the first
    // description is passed over and the second offers on its fourth number alone, 3 against 4.
    const Geval gevallen[] = {
        {"none", {}, false},
        {"up to date", {Versies("1.1", "1.1", "6.0")}, false},
        {"installed is newer", {Versies("1.2", "1.1", "6.0")}, false},
        {"needs a newer program", {Versies("1.0", "1.1", "6.3")}, false},
        {"needs exactly this program", {Versies("1.0", "1.1", "6.2")}, true},
        {"a later one offers", {Versies("1.1", "1.1", "6.0"), Versies("2.0.0.3", "2.0.0.4", "5")}, true},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(UpdateAanbod::Beoordeel(0, Dag(2026, 1, 1), kProgramma, g.plugins).aanbod, g.aanbod) << g.wat;
    // No offer before the postponed date, whatever the descriptions say.
    EXPECT_FALSE(UpdateAanbod::Beoordeel(std::int32_t(Dag(2026, 1, 2)), Dag(2026, 1, 1), kProgramma,
                                         {Versies("1.0", "1.1", "6.0")})
                     .aanbod);
}

TEST(UpdateAanbod, VersionsThatDoNotParseOfferNothing)
{
    // Each line spoils another argument: the installed version, the current version (an empty
    // string) and the needed program version. One bad value is enough to get no result.
    EXPECT_FALSE(UpdateAanbod::Lees(QStringLiteral("1.x"), QStringLiteral("1.1"), QStringLiteral("6")).has_value());
    EXPECT_FALSE(UpdateAanbod::Lees(QStringLiteral("1.0"), QString(), QStringLiteral("6")).has_value());
    EXPECT_FALSE(UpdateAanbod::Lees(QStringLiteral("1.0"), QStringLiteral("1.1"), QStringLiteral("zes")).has_value());
    // A description read from a file that carried no version offers nothing either.
    PluginVersies kapot = Versies("1.0", "1.1", "6.0");
    // Starts from a description that would make an offer, so the refusal can come only from the
    // current version being set to zero.
    kapot.huidigeVersie.SetFromNumber(0);
    EXPECT_FALSE(UpdateAanbod::Beoordeel(0, Dag(2026, 1, 1), kProgramma, {kapot}).aanbod);
}
