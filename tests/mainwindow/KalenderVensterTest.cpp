// "Kalender..." of the main window with the program's own hooks: the calendar
// window of kind 4, which follows the person displays without filling again
// unless the tree's data changed, and whose keys show persons in the main window.
#include "BoomVensterFixture.h"

#include "mainwindow/KalenderZijvenster.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "support/KeyPress.h"
#include "tree/Stamboom.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TcmpKalender.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// Opens the calendar side window on a stored tree and checks when it refills and how its grid
// steers the main window. Open() stores and opens the tree, triggers the calendar action and
// fetches the result from the side window registry, so a null return means that no calendar was
// registered. The tests compare Vullingen() before and after an action, which tells a mere display
// apart from a refill.
class KalenderVensterTest : public BoomVensterFixture
{
protected:
    void TearDown() override
    {
        // The main window goes first, while the things the base teardown takes apart still exist.
        m_venster.reset();
        BoomVensterFixture::TearDown();
    }

    KalenderZijvenster* Open()
    {
        const QString pad = BewaardeBoom(QStringLiteral("kalender.stwf"), 30);
        EXPECT_FALSE(pad.isEmpty());
        EXPECT_TRUE(Venster().OpenBestand(pad, false));
        auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActVensterKalender")));
        EXPECT_NE(opdracht, nullptr);
        if (!opdracht) return nullptr;
        // QAction::trigger does nothing on a disabled action, so the command is enabled by hand
        // first.
        opdracht->setEnabled(true);
        opdracht->trigger();
        return dynamic_cast<KalenderZijvenster*>(Zijvensters::Zoek(Zijvensters::kKalender));
    }
};

} // namespace

TEST_F(KalenderVensterTest, TheCommandOpensOneCalendarOfTheOpenTree)
{
    KalenderZijvenster* kalender = Open();
    ASSERT_NE(kalender, nullptr);
    EXPECT_TRUE(kalender->isVisible());
    EXPECT_EQ(kalender->windowTitle(), QStringLiteral("Kalender"));
    EXPECT_GT(kalender->Kader()->Lijst().Aantal(), 0u);
    kalender->hide();
    Venster().Kalender1Click();
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kKalender), kalender);
    EXPECT_TRUE(kalender->isVisible());
    EXPECT_TRUE(m_meldingen.filter(QStringLiteral("niet beschikbaar")).isEmpty());
}

TEST_F(KalenderVensterTest, DisplaysKeepItAndAPersonEditFillsItAgain)
{
    KalenderZijvenster* kalender = Open();
    ASSERT_NE(kalender, nullptr);
    TcmpKalender* k = kalender->Kader();
    // Baseline for both halves: two displays must leave this count alone, and the display after
    // the edit must raise it by exactly one.
    const int vullingen = k->Vullingen();
    const objPersonenLijst& lijst = Venster().Boom()->Personenlijst();
    Venster().GaNaarPersoon(lijst.SortedAt(3), true);
    Venster().GaNaarPersoon(lijst.SortedAt(4), true);
    EXPECT_EQ(k->Vullingen(), vullingen);

    const std::uint32_t nummer = lijst.SortedAt(5);
    PERSOON_REC oud = *lijst.Find(nummer);
    PERSOON_REC nieuw = oud;
    // A changed date of death gives the calendar a line that can be recognised by person and date
    // together.
    nieuw.Persoon.OverlijdensDatum = objDate::Pack(1999, 12, 31, 0, false);
    ASSERT_TRUE(Venster().Boom()->PersoonSchrijven(oud, nieuw, true));
    Venster().GaNaarPersoon(nummer, true);
    EXPECT_EQ(k->Vullingen(), vullingen + 1);
    bool gevonden = false;
    for (std::size_t i = 0; i < k->Lijst().Aantal(); ++i)
        gevonden = gevonden || (k->Lijst().Regel(i).Persoon == nummer &&
                                k->Lijst().Regel(i).Datum == nieuw.Persoon.OverlijdensDatum);
    EXPECT_TRUE(gevonden);
}

TEST_F(KalenderVensterTest, AKeyShowsThePersonInTheMainWindowAndLeavesTheCalendar)
{
    KalenderZijvenster* kalender = Open();
    ASSERT_NE(kalender, nullptr);
    TcmpKalender* k = kalender->Kader();
    ASSERT_GT(k->Lijst().Aantal(), 3u);
    k->GrdKalender->setFocus();
    k->GrdKalender->ZetRow(2);
    const int vullingen = k->Vullingen();
    PressKey(k->GrdKalender, Qt::Key_Down);
    ASSERT_NE(Venster().Persoon(), nullptr);
    // Row 0 is the header, so the Down key from row 2 lands on row 3, which shows line index 2.
    EXPECT_EQ(Venster().Persoon()->Nummer(), k->Lijst().Regel(2).Persoon);
    EXPECT_EQ(k->GrdKalender->Row(), 3);
    EXPECT_EQ(k->Vullingen(), vullingen);
    // The calendar is still the window of its kind.
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kKalender), kalender);
}
