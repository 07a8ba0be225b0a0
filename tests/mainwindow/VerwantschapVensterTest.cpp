// "Verwantschap..." with the program's own hooks: the command opens the kinship
// window on the two persons the situation names, and a second command reuses it.
#include "BoomVensterFixture.h"

#include "mainwindow/Programma.h"
#include "mainwindow/VerwantschapZijvenster.h"
#include "mainwindow/Zijvensters.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

class VerwantschapVensterTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        *m_hoofdvensterDiensten = Programma::InstalleerHooks();
    }
    void TearDown() override
    {
        nsStamboomSettings::Settings().Reference = 0;
        BoomVensterFixture::TearDown();
    }
};

TEST_F(VerwantschapVensterTest, TheCommandOpensTheWindowOnTheTwoPersonsAndReusesIt)
{
    std::uint32_t start = 0;
    const QString pad = BewaardeBoom(QStringLiteral("verwantschap.stwf"), 6, &start);
    ASSERT_FALSE(pad.isEmpty());
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    const objPersonenLijst& lijst = Venster().Boom()->Personenlijst();
    const std::uint32_t referentie = lijst.SortedAt(0) != start ? lijst.SortedAt(0) : lijst.SortedAt(1);
    const std::uint32_t verwant = lijst.SortedAt(2) != start ? lijst.SortedAt(2) : lijst.SortedAt(3);

    // Another page is active: the reference person on the left, the shown person on the right.
    nsStamboomSettings::Settings().Reference = static_cast<std::int32_t>(referentie);
    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("MitVerwantschap")));
    ASSERT_NE(opdracht, nullptr);
    opdracht->setEnabled(true);
    opdracht->trigger();
    auto* venster = dynamic_cast<VerwantschapZijvenster*>(Zijvensters::Zoek(Zijvensters::kVerwantschap));
    ASSERT_NE(venster, nullptr);
    EXPECT_TRUE(venster->isVisible());
    EXPECT_EQ(venster->LstLinks->HuidigePersoon(), referentie);
    EXPECT_EQ(venster->LstRechts->HuidigePersoon(), start);
    EXPECT_TRUE(m_meldingen.filter(QStringLiteral("niet beschikbaar")).isEmpty());

    // Closed by the user, the next command shows the same window, now with the
    // relative selected on the relatives page.
    venster->hide();
    m_hoofdvensterDiensten->GekozenVerwant = [verwant](const TFrmPersoon&) {
        return std::optional<std::uint32_t>(verwant);
    };
    Venster().MitVerwantschapClick();
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kVerwantschap), venster);
    EXPECT_TRUE(venster->isVisible());
    EXPECT_EQ(venster->LstLinks->HuidigePersoon(), start);
    EXPECT_EQ(venster->LstRechts->HuidigePersoon(), verwant);
}

} // namespace
