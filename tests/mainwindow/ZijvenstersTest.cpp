/*
 * Exercises the static registry of side windows, which holds one window per kind number. Its
 * contents are shared by the whole process, so each test fills it through Voegtoe and reads it
 * back through Zoek and Lijst, and the fixture empties it afterwards.
 */
#include "mainwindow/Zijvensters.h"

#include "ui/StirwenForm.h"

#include <QPointer>

#include <gtest/gtest.h>

class ZijvenstersTest : public ::testing::Test
{
protected:
    void TearDown() override { Zijvensters::Leegmaken(); }
};

TEST_F(ZijvenstersTest, OneWindowPerKindInKindOrder)
{
    auto* kalender = new StirwenForm;
    auto* personen = new StirwenForm;
    auto* tweede = new StirwenForm;
    EXPECT_TRUE(Zijvensters::Voegtoe(4, kalender));
    EXPECT_TRUE(Zijvensters::Voegtoe(2, personen));
    // Kind 4 is taken, so this window is turned down and stays with the caller; that is why the
    // test deletes tweede itself.
    EXPECT_FALSE(Zijvensters::Voegtoe(4, tweede));
    EXPECT_EQ(Zijvensters::Zoek(4), kalender);
    EXPECT_EQ(Zijvensters::Zoek(2), personen);
    EXPECT_EQ(Zijvensters::Zoek(19), nullptr);
    ASSERT_EQ(Zijvensters::Lijst().Count(), 2u);
    // Kind 4 went in first, yet kind 2 comes out first: the list is ordered by kind, not by
    // insertion.
    EXPECT_EQ(Zijvensters::Lijst()[0]->Soort, 2u);
    EXPECT_EQ(Zijvensters::Lijst()[1]->Soort, 4u);
    delete tweede;
}

TEST_F(ZijvenstersTest, DestroyedWindowIsNeverHandedOut)
{
    auto* notities = new StirwenForm;
    ASSERT_TRUE(Zijvensters::Voegtoe(10, notities));
    delete notities;
    EXPECT_EQ(Zijvensters::Zoek(10), nullptr);
    EXPECT_EQ(Zijvensters::Lijst().Count(), 0u);
    auto* nieuw = new StirwenForm;
    EXPECT_TRUE(Zijvensters::Voegtoe(10, nieuw));
    EXPECT_EQ(Zijvensters::Zoek(10), nieuw);
}

TEST_F(ZijvenstersTest, ClosingTheTreeFreesEntriesAndWindows)
{
    // A QPointer turns null when its object is destroyed, which lets the checks after Leegmaken
    // see that the windows themselves were deleted.
    QPointer<StirwenForm> groepen = new StirwenForm;
    QPointer<StirwenForm> materiaal = new StirwenForm;
    Zijvensters::Voegtoe(14, groepen);
    Zijvensters::Voegtoe(19, materiaal);
    Zijvensters::Leegmaken();
    EXPECT_TRUE(groepen.isNull());
    EXPECT_TRUE(materiaal.isNull());
    EXPECT_EQ(Zijvensters::Lijst().Count(), 0u);
    EXPECT_EQ(Zijvensters::Zoek(14), nullptr);
}
