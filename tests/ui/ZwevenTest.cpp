#include "ui/Zweven.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Zweven::Invoer Pas(bool shift, bool control, QPoint cursor = {100, 100})
{
    Zweven::Invoer in;
    in.boomMetPersonen = true;
    in.shift = shift;
    in.control = control;
    in.cursor = cursor;
    return in;
}

// Records what a pass asks of the popups.
struct Opnemer : ZweefVensters
{
    bool alsVenster = false;
    std::vector<QString> stappen;
    bool SamenvattingAlsVenster() const override { return alsVenster; }
    void ToonSamenvatting(QPoint plek, std::uint32_t persoon) override
    {
        stappen.push_back(QStringLiteral("toon %1 %2,%3").arg(persoon).arg(plek.x()).arg(plek.y()));
    }
    void NieuweSamenvatting(QPoint plek, std::uint32_t persoon) override
    {
        stappen.push_back(QStringLiteral("nieuw %1 %2,%3").arg(persoon).arg(plek.x()).arg(plek.y()));
    }
    void ToonHint(QPoint, const QString& tekst) override
    {
        stappen.push_back(QStringLiteral("hint ") + tekst);
    }
    void Verberg() override { stappen.push_back(QStringLiteral("verberg")); }
};

} // namespace

TEST(ZwevenTest, ControlWithTheMouseStillLooksOnce)
{
    for (const bool gridHints : {false, true}) {
        Zweven z(gridHints);
        EXPECT_EQ(z.Volgende(Pas(false, true)), Zweven::Stap::Doel);
        EXPECT_FALSE(z.Apart());
        EXPECT_EQ(z.Volgende(Pas(false, true)), Zweven::Stap::Niets);
        EXPECT_EQ(z.Volgende(Pas(false, true)), Zweven::Stap::Niets);
        EXPECT_EQ(z.Volgende(Pas(false, true, {101, 100})), Zweven::Stap::Doel);
    }
}

TEST(ZwevenTest, ControlAndShiftMakeOneFreeStandingSummaryPerKeyPress)
{
    Zweven z(true);
    EXPECT_EQ(z.Volgende(Pas(true, true)), Zweven::Stap::Doel);
    EXPECT_TRUE(z.Apart());
    EXPECT_EQ(z.Volgende(Pas(true, true)), Zweven::Stap::Niets);
    EXPECT_EQ(z.Volgende(Pas(true, true, {300, 20})), Zweven::Stap::Niets);
    // Releasing CONTROL hides and resets; the next press makes a new one.
    EXPECT_EQ(z.Volgende(Pas(false, false)), Zweven::Stap::GridHint);
    EXPECT_FALSE(z.Apart());
    EXPECT_EQ(z.Volgende(Pas(true, true, {300, 20})), Zweven::Stap::Doel);
    EXPECT_TRUE(z.Apart());
}

TEST(ZwevenTest, ShiftAloneHidesAndResetsThePlace)
{
    Zweven z(true);
    EXPECT_EQ(z.Volgende(Pas(false, true, {5, 5})), Zweven::Stap::Doel);
    EXPECT_EQ(z.Volgende(Pas(true, false, {5, 5})), Zweven::Stap::Verbergen);
    // The same place is looked at again after the popups were hidden.
    EXPECT_EQ(z.Volgende(Pas(false, true, {5, 5})), Zweven::Stap::Doel);
    // A new CONTROL press forgets the place: (0, 0) counts as already shown.
    z.Reset();
    EXPECT_EQ(z.Volgende(Pas(false, true, {0, 0})), Zweven::Stap::Niets);
}

TEST(ZwevenTest, NoKeyGivesGridHintsOnlyInTheMainWindowsMode)
{
    // keys (shift, control) -> step of the list mode and of the grid-hints mode
    struct Geval
    {
        bool shift, control;
        Zweven::Stap lijst, hoofd;
    };
    const Geval gevallen[] = {
        {false, false, Zweven::Stap::Verbergen, Zweven::Stap::GridHint},
        {true, false, Zweven::Stap::Verbergen, Zweven::Stap::Verbergen},
        {false, true, Zweven::Stap::Doel, Zweven::Stap::Doel},
        {true, true, Zweven::Stap::Doel, Zweven::Stap::Doel},
    };
    for (const Geval& g : gevallen) {
        Zweven lijst, hoofd(true);
        EXPECT_EQ(lijst.Volgende(Pas(g.shift, g.control)), g.lijst) << g.shift << g.control;
        EXPECT_EQ(hoofd.Volgende(Pas(g.shift, g.control)), g.hoofd) << g.shift << g.control;
    }
}

TEST(ZwevenTest, ASummaryThatStoppedFollowingIsLeftAlone)
{
    // The main window leaves it alone whatever the keys; a list window only
    // while CONTROL is held, and hides it when CONTROL is released.
    Zweven hoofd(true), lijst;
    Zweven::Invoer in = Pas(false, true);
    in.samenvattingAlsVenster = true;
    EXPECT_EQ(hoofd.Volgende(in), Zweven::Stap::Niets);
    EXPECT_EQ(lijst.Volgende(in), Zweven::Stap::Niets);
    in.control = false;
    EXPECT_EQ(hoofd.Volgende(in), Zweven::Stap::Niets);
    EXPECT_EQ(lijst.Volgende(in), Zweven::Stap::Verbergen);
    // Without persons everything hides.
    in.boomMetPersonen = false;
    EXPECT_EQ(hoofd.Volgende(in), Zweven::Stap::Verbergen);
    EXPECT_EQ(Zweven::PopupPlek({5, 7}), QPoint(15, 17));
}

TEST(ZwevenTest, APassFollowsTheMouseOpensOneWindowWithShiftAndHidesOnRelease)
{
    Zweven z;
    Opnemer popups;
    // Person 7 lies under x < 200, nothing beyond.
    const Zweven::DoelOnder doel = [](QPoint c) -> std::optional<ZweefDoel> {
        if (c.x() < 200) return ZweefDoel{7, {}};
        return std::nullopt;
    };
    z.Pas(popups, Pas(false, true, {10, 20}), doel);
    z.Pas(popups, Pas(false, true, {10, 20}), doel);  // the mouse rests: nothing new
    z.Pas(popups, Pas(false, true, {30, 40}), doel);  // it moves: the popup follows
    z.Pas(popups, Pas(false, true, {300, 40}), doel); // away from a row: hidden
    z.Pas(popups, Pas(true, true, {50, 60}), doel);   // SHIFT: one window
    z.Pas(popups, Pas(true, true, {60, 70}), doel);   // ... and only one
    z.Pas(popups, Pas(false, false, {60, 70}), doel); // CONTROL released
    const std::vector<QString> verwacht = {QStringLiteral("toon 7 20,30"), QStringLiteral("toon 7 40,50"),
                                           QStringLiteral("verberg"), QStringLiteral("nieuw 7 60,70"),
                                           QStringLiteral("verberg")};
    EXPECT_EQ(popups.stappen, verwacht);
}

TEST(ZwevenTest, AGroupRowShowsItsConditionsAsAHint)
{
    Zweven z(true);
    Opnemer popups;
    bool gridHint = false;
    z.Pas(
        popups, Pas(false, true, {10, 10}),
        [](QPoint) {
            return std::optional<ZweefDoel>(ZweefDoel{0, QStringLiteral("Groep\r\nregel")});
        },
        [&](QPoint) { gridHint = true; });
    z.Pas(popups, Pas(false, false, {10, 10}), {}, [&](QPoint) { gridHint = true; });
    EXPECT_TRUE(gridHint);
    const std::vector<QString> verwacht = {QStringLiteral("hint Groep\r\nregel"), QStringLiteral("verberg")};
    EXPECT_EQ(popups.stappen, verwacht);
}
