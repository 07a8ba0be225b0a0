/*
 * Steps the hover logic without any window: each call to Volgende gets the keys, the pointer and
 * the state of the tree, and answers what to do next. The object remembers the last place and
 * whether the summary stands apart, so the order of calls within a test matters.
 */
#include "mainwindow/Zweven.h"

#include <gtest/gtest.h>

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

} // namespace

TEST(ZwevenTest, ControlWithTheMouseStillLooksOnce)
{
    Zweven z;
    EXPECT_EQ(z.Volgende(Pas(false, true)), Zweven::Stap::Doel);
    EXPECT_FALSE(z.Apart());
    EXPECT_EQ(z.Volgende(Pas(false, true)), Zweven::Stap::Niets);
    EXPECT_EQ(z.Volgende(Pas(false, true)), Zweven::Stap::Niets);
    // A move of a single pixel, from 100 to 101, is enough to look again.
    EXPECT_EQ(z.Volgende(Pas(false, true, {101, 100})), Zweven::Stap::Doel);
}

TEST(ZwevenTest, ControlAndShiftMakeOneFreeStandingSummaryPerKeyPress)
{
    Zweven z;
    EXPECT_EQ(z.Volgende(Pas(true, true)), Zweven::Stap::Doel);
    EXPECT_TRUE(z.Apart());
    EXPECT_EQ(z.Volgende(Pas(true, true)), Zweven::Stap::Niets);
    // Unlike with CONTROL alone, a moved pointer brings nothing new while both keys stay down.
    EXPECT_EQ(z.Volgende(Pas(true, true, {300, 20})), Zweven::Stap::Niets);
    // Releasing CONTROL hides and resets; the next press makes a new one.
    EXPECT_EQ(z.Volgende(Pas(false, false)), Zweven::Stap::GridHint);
    EXPECT_FALSE(z.Apart());
    EXPECT_EQ(z.Volgende(Pas(true, true, {300, 20})), Zweven::Stap::Doel);
    EXPECT_TRUE(z.Apart());
}

TEST(ZwevenTest, ShiftAloneHidesAndResetsThePlace)
{
    Zweven z;
    EXPECT_EQ(z.Volgende(Pas(false, true, {5, 5})), Zweven::Stap::Doel);
    EXPECT_EQ(z.Volgende(Pas(true, false, {5, 5})), Zweven::Stap::Verbergen);
    // The same place is looked at again after the popups were hidden.
    EXPECT_EQ(z.Volgende(Pas(false, true, {5, 5})), Zweven::Stap::Doel);
    // A new CONTROL press forgets the place: (0, 0) counts as already shown.
    z.Reset();
    EXPECT_EQ(z.Volgende(Pas(false, true, {0, 0})), Zweven::Stap::Niets);
}

TEST(ZwevenTest, SummaryOpenAsWindowIsLeftAloneAndNoPersonsHide)
{
    Zweven z;
    Zweven::Invoer in = Pas(false, true);
    in.samenvattingAlsVenster = true;
    EXPECT_EQ(z.Volgende(in), Zweven::Stap::Niets);
    // The flag for the open summary window is still set, so this shows that a tree without persons
    // takes precedence over it.
    in.boomMetPersonen = false;
    EXPECT_EQ(z.Volgende(in), Zweven::Stap::Verbergen);
    EXPECT_EQ(Zweven::PopupPlek({5, 7}), QPoint(15, 17));
}
