// "Groepen..." with the program's own hooks: the command opens the groups
// window for the open tree, a second command shows the same window, and the
// person pages reach it through GroepVenster.
#include "BoomVensterFixture.h"

#include "mainwindow/GroepZijvenster.h"
#include "mainwindow/PersonenZijvenster.h"
#include "mainwindow/Programma.h"
#include "mainwindow/Zijvensters.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "store/TxtFile.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/VclColors.h"
#include "ui/WhenModal.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/groepen/TDlgSelectie.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// Runs the groups command against the services the program itself installs, so the windows found
// through Zijvensters are the real ones.
class GroepVensterTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        // The line after this assigns through m_hoofdvensterDiensten: it replaces the object
        // pointed to, not the pointer, so whatever already holds the pointer sees the program's
        // services.
        BoomVensterFixture::SetUp();
        *m_hoofdvensterDiensten = Programma::InstalleerHooks();
    }
};

} // namespace

TEST_F(GroepVensterTest, TheCommandOpensTheWindowAndASecondReusesIt)
{
    const QString pad = BewaardeBoom(QStringLiteral("groepen.stwf"), 6);
    ASSERT_FALSE(pad.isEmpty());
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    Stamboom& boom = *Venster().Boom();
    GROEP g;
    // A group holds no string: SetText stores the name in the tree's group text file and SetNaam
    // keeps what it returns.
    g.SetNaam(boom.Tekstbestand(stwf::GroepTekst)->SetText(QStringLiteral("Familie"), true));
    ASSERT_TRUE(boom.GroepToevoegen(g));

    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MitGroepen")));
    ASSERT_NE(opdracht, nullptr);
    // QAction::trigger does nothing on a disabled action, so the command is enabled by hand to
    // keep the test independent of the state the window gave it.
    opdracht->setEnabled(true);
    opdracht->trigger();
    // The cast gives null both when no groups window is registered and when another class stands
    // under that key, so one assert covers both.
    auto* venster = dynamic_cast<GroepZijvenster*>(Zijvensters::Zoek(Zijvensters::kGroepen));
    ASSERT_NE(venster, nullptr);
    EXPECT_TRUE(venster->isVisible());
    EXPECT_TRUE(m_meldingen.filter(QStringLiteral("niet beschikbaar")).isEmpty());
    ASSERT_EQ(venster->Groepen().size(), 1u);
    EXPECT_EQ(venster->Groepen().front().Nummer(), g.Nummer());

    // Hiding keeps the window object alive. The second command must show that same object, which
    // the pointer comparison below proves.
    venster->hide();
    opdracht->trigger();
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kGroepen), venster);
    EXPECT_TRUE(venster->isVisible());

    // The person pages ask through the narrow interface.
    GroepVenster* groepen = venster;
    GROEP tweede;
    tweede.SetNaam(boom.Tekstbestand(stwf::GroepTekst)->SetText(QStringLiteral("Buren"), true));
    ASSERT_TRUE(boom.GroepToevoegen(tweede));
    // The argument names the group to make current. "Buren" sorts before "Familie", so it comes to
    // index 0 of Groepen() and to grid row 1, row 0 being the header.
    groepen->LeesGroepen(static_cast<std::int32_t>(tweede.Nummer()));
    ASSERT_EQ(venster->Groepen().size(), 2u);
    EXPECT_EQ(venster->Groepen().front().Nummer(), tweede.Nummer());
    EXPECT_EQ(venster->GrdGroep->Row(), 1);
}

TEST_F(GroepVensterTest, MakingTheWindowRefreshesAnOpenPersonList)
{
    const QString pad = BewaardeBoom(QStringLiteral("groepen.stwf"), 6);
    ASSERT_FALSE(pad.isEmpty());
    Venster().show();
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    Stamboom& boom = *Venster().Boom();
    auto* lijstOpdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActVensterPersonenlijst")));
    ASSERT_NE(lijstOpdracht, nullptr);
    lijstOpdracht->setEnabled(true);
    lijstOpdracht->trigger();
    auto* personen = dynamic_cast<PersonenZijvenster*>(Zijvensters::Zoek(Zijvensters::kPersonen));
    ASSERT_NE(personen, nullptr);
    ASSERT_TRUE(personen->isVisible());
    // Six persons and the header row.
    ASSERT_EQ(personen->Lijst()->Grid->RowCount(), 7);

    // A person added to the tree's list behind the window's back.
    ASSERT_NE(boom.PersoonToevoegen(PERSOON_REC(), true), 0u);
    // The tree now counts seven persons. The grid's 7 on the next line still means six persons
    // plus the header, so the two equal figures show that the window is behind.
    ASSERT_EQ(boom.Personenlijst().SortedCount(), 7u);
    ASSERT_EQ(personen->Lijst()->Grid->RowCount(), 7) << "the list window was not told";

    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MitGroepen")));
    ASSERT_NE(opdracht, nullptr);
    opdracht->setEnabled(true);
    opdracht->trigger();
    ASSERT_NE(Zijvensters::Zoek(Zijvensters::kGroepen), nullptr);
    // One header and seven persons: the row for the added person appears only after the groups
    // command has run.
    EXPECT_EQ(personen->Lijst()->Grid->RowCount(), 8);
}

TEST_F(GroepVensterTest, MakingThePersonListRereadsAnOpenGroupsWindowKeepingItsGroup)
{
    const QString pad = BewaardeBoom(QStringLiteral("groepen.stwf"), 6);
    ASSERT_FALSE(pad.isEmpty());
    Venster().show();
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    Stamboom& boom = *Venster().Boom();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
    // must return the group's number.
    const auto groep = [&](const char* naam) {
        GROEP g;
        g.SetNaam(boom.Tekstbestand(stwf::GroepTekst)->SetText(QString::fromLatin1(naam), true));
        EXPECT_TRUE(boom.GroepToevoegen(g));
        return g.Nummer();
    };
    groep("Familie");
    const std::uint32_t vrienden = groep("Vrienden");

    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MitGroepen")));
    ASSERT_NE(opdracht, nullptr);
    opdracht->setEnabled(true);
    opdracht->trigger();
    auto* groepen = dynamic_cast<GroepZijvenster*>(Zijvensters::Zoek(Zijvensters::kGroepen));
    ASSERT_NE(groepen, nullptr);
    ASSERT_TRUE(groepen->isVisible());
    groepen->LeesGroepen(static_cast<std::int32_t>(vrienden));
    // "Familie" stands in row 1 and "Vrienden" in row 2.
    ASSERT_EQ(groepen->GrdGroep->Row(), 2);

    // A group added behind the window's back sorts before the current one.
    const std::uint32_t aap = groep("Aap");
    // The window works from the groups it read earlier. This check ties the growth to three groups
    // below to the person list command.
    ASSERT_EQ(groepen->Groepen().size(), 2u) << "the groups window was not told";

    auto* lijstOpdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActVensterPersonenlijst")));
    ASSERT_NE(lijstOpdracht, nullptr);
    lijstOpdracht->setEnabled(true);
    lijstOpdracht->trigger();
    ASSERT_NE(Zijvensters::Zoek(Zijvensters::kPersonen), nullptr);
    ASSERT_EQ(groepen->Groepen().size(), 3u);
    EXPECT_EQ(groepen->Groepen().front().Nummer(), aap);
    // The order is now Aap, Familie, Vrienden, so the current group moves from row 2 to row 3. Had
    // the window kept its row number instead of its group, "Familie" would have become current.
    // Row r shows index r - 1 of Groepen(), hence the 2 below.
    EXPECT_EQ(groepen->GrdGroep->Row(), 3);
    EXPECT_EQ(groepen->Groepen()[2].Nummer(), vrienden);
}

// The search dialog and an open groups window share the screen settings: the
// search command lets the groups window show them as they now stand.
TEST_F(GroepVensterTest, TheSearchAppliesTheScreenSettingsToAnOpenGroupsWindow)
{
    const QString pad = BewaardeBoom(QStringLiteral("zoekgroepen.stwf"), 6);
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MitGroepen")));
    ASSERT_NE(opdracht, nullptr);
    opdracht->setEnabled(true);
    opdracht->trigger();
    auto* venster = dynamic_cast<GroepZijvenster*>(Zijvensters::Zoek(Zijvensters::kGroepen));
    ASSERT_NE(venster, nullptr);
    auto& scherm = nsStirwenSettings::PreferencesScreen;
    // A copy, put back at the end because the screen preferences are shared by the whole process.
    const auto vorig = scherm.ColorSelection;
    // Three different channel values, so red and blue changing places on the way to the grid would
    // give another colour.
    const QColor nieuw(0x12, 0x34, 0x56);
    scherm.ColorSelection = static_cast<std::int32_t>(QColorToTColor(nieuw));
    // Changing the preference by itself must not reach the grid, otherwise the last check would
    // pass without the search command.
    ASSERT_NE(venster->GrdGroep->SelectionColor, nieuw);
    // Set up before the trigger, since a modal dialog holds up its caller until it is closed.
    // Cancelling shows that the groups window is refreshed without a search being carried out.
    WhenModal<TDlgSelectie>([](TDlgSelectie& d) { d.done(mrCancel); });
    qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActStamboomZoeken")))->trigger();
    EXPECT_EQ(venster->GrdGroep->SelectionColor, nieuw);
    scherm.ColorSelection = vorig;
}
