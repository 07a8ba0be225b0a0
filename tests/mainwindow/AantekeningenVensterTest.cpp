// "Aantekeningen..." and "Feiten..." of the main window with the program's own
// hooks: each opens its window, made once and shown again by the next call.
#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "mainwindow/AantekeningenZijvensters.h"
#include "mainwindow/Programma.h"
#include "mainwindow/Zijvensters.h"

#include <QAction>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class AantekeningenVensterTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line writes the program's own hooks
        // through m_hoofdvensterDiensten and replaces the set the fixture works with.
        BoomVensterFixture::SetUp();
        *m_hoofdvensterDiensten = Programma::InstalleerHooks();
        // "rubriek.dat" is made in the program folder.
        nsStirwen::ZetProgramFolder(m_dir.MakeDir(QStringLiteral("programma")));
    }
    void TearDown() override
    {
        // The window is destroyed while the program folder is still set; clearing the folder first
        // would leave a living window with an empty path behind it.
        m_venster.reset();
        nsStirwen::ZetProgramFolder(QString());
        BoomVensterFixture::TearDown();
    }
};

TEST_F(AantekeningenVensterTest, TheCommandsOpenTheirWindowsAndReuseThem)
{
    const QString pad = BewaardeBoom(QStringLiteral("notities.stwf"), 4);
    ASSERT_FALSE(pad.isEmpty());
    ASSERT_TRUE(Venster().OpenBestand(pad, false));

    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MenuExtraNotities")));
    ASSERT_NE(opdracht, nullptr);
    ASSERT_TRUE(opdracht->isEnabled());
    opdracht->trigger();
    auto* notities = dynamic_cast<AantekeningZijvenster*>(Zijvensters::Zoek(Zijvensters::kAantekeningen));
    ASSERT_NE(notities, nullptr);
    EXPECT_TRUE(notities->isVisible());
    EXPECT_EQ(notities->Boom(), Venster().Boom());
    EXPECT_EQ(notities->tlList->topLevelItemCount(), 6);
    // The window is hidden, not destroyed, so the second trigger must find the same object under
    // its key and show it again. The pointer comparison catches a second window made in its place.
    notities->hide();
    opdracht->trigger();
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kAantekeningen), notities);
    EXPECT_TRUE(notities->isVisible());

    Venster().MitFeitenClick();
    auto* feiten = dynamic_cast<FeitenZijvenster*>(Zijvensters::Zoek(Zijvensters::kFeiten));
    ASSERT_NE(feiten, nullptr);
    EXPECT_TRUE(feiten->isVisible());
    EXPECT_EQ(feiten->Boom(), Venster().Boom());
    // The frame inside the window keeps a tree of its own to report, so it is compared separately
    // from the window's.
    EXPECT_EQ(feiten->Kader()->Boom(), Venster().Boom());
    feiten->hide();
    Venster().MitFeitenClick();
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kFeiten), feiten);
    EXPECT_TRUE(feiten->isVisible());
    // Other messages would not fail this check; just those with this text count.
    EXPECT_TRUE(m_meldingen.filter(QStringLiteral("niet beschikbaar")).isEmpty());
}

} // namespace
