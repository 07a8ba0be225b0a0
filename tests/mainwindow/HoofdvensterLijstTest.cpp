#include "BoomVensterFixture.h"

#include "mainwindow/HoofdvensterLijst.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/KeyPress.h"
#include "ui/grid/GridMarkup.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class HoofdvensterLijstTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        m_toonPersonen = nsStirwenSettings::PreferencesScreenMain.ShowPersons;
        m_lijstInstellingen = Nsprogrammasettings::ProgramSettings.PersonsList;
        Nsprogrammasettings::ResetPersonListColumns();
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = true;
        pad = BewaardeBoom(QStringLiteral("Lijst.stwf"), 8, &start);
        ASSERT_TRUE(BestandOpenen::OpenBestand(Venster(), pad, true));
        Venster().show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        BoomVensterFixture::TearDown();
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = m_toonPersonen;
        Nsprogrammasettings::ProgramSettings.PersonsList = m_lijstInstellingen;
    }

    HoofdvensterLijst* Lijst() { return dynamic_cast<HoofdvensterLijst*>(Venster().Kader()); }
    std::uint32_t Getoond() { return Venster().Persoon() ? Venster().Persoon()->Nummer() : 0; }
    std::uint32_t Op(std::uint32_t positie) { return Venster().Boom()->Personenlijst().SortedAt(positie); }

    QString pad;
    std::uint32_t start = 0;

private:
    bool m_toonPersonen = false;
    Nsprogrammasettings::TPersonsList m_lijstInstellingen;
};

TEST_F(HoofdvensterLijstTest, TheOpenedTreeFillsTheListInTheLeftPanel)
{
    HoofdvensterLijst* lijst = Lijst();
    ASSERT_NE(lijst, nullptr);
    EXPECT_EQ(lijst->HuidigeStamboom, Venster().Boom());
    EXPECT_EQ(lijst->Grid->RowCount(), 9);
    EXPECT_EQ(lijst->Panelen[0]->text(), "Personen: 8");
    // Rows follow the display order: the surname column of each row.
    int positie = 0;
    while (positie < TcmpPersonenlijst::Kolommen && lijst->KolomVolgorde[positie] != TcmpPersonenlijst::KolAchternaam)
        ++positie;
    ASSERT_LT(positie, TcmpPersonenlijst::Kolommen);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const QString naam = Venster().Boom()->Tekst(
            TekstBestand::Achternaam,
            static_cast<std::uint32_t>(Venster().Boom()->Personenlijst().Find(Op(i))->Persoon.Achternaam));
        const QString cel = GridMarkup::PlainText(lijst->Grid->DisplayText(positie, int(i) + 1));
        EXPECT_FALSE(naam.isEmpty()) << i;
        EXPECT_TRUE(cel.endsWith(naam)) << i << " " << cel.toStdString() << " / " << naam.toStdString();
    }
    // The shown person's row is current.
    EXPECT_EQ(lijst->HuidigePersoon(), Getoond());
}

TEST_F(HoofdvensterLijstTest, EnterShowsThePersonOfTheCurrentRowInTheWindow)
{
    HoofdvensterLijst* lijst = Lijst();
    ASSERT_NE(lijst, nullptr);
    for (std::uint32_t positie : {0u, 5u, 7u}) {
        lijst->Grid->SetRow(int(positie) + 1);
        lijst->Grid->setFocus();
        PressKey(lijst->Grid, Qt::Key_Return);
        EXPECT_EQ(Getoond(), Op(positie)) << positie;
    }
}

TEST_F(HoofdvensterLijstTest, DeletingTheShownPersonShowsTheFirstOfTheList)
{
    HoofdvensterLijst* lijst = Lijst();
    ASSERT_NE(lijst, nullptr);
    m_antwoorden.insert(QStringLiteral("Bent u zeker dat u de geselecteerde personen uit uw bestand wilt verwijderen? "
                                       "Dit kan niet ongedaan gemaakt worden."),
                        QuestionAnswer{6, false});
    const std::uint32_t getoond = Op(3);
    Venster().GaNaarPersoon(getoond, true);
    lijst->Grid->ClearRowSelect();
    lijst->Grid->SelectRows(3, 2); // positions 2 and 3
    lijst->VerwijderPersonen();
    EXPECT_FALSE(Venster().Boom()->Personenlijst().Find(getoond).has_value());
    EXPECT_EQ(Venster().Boom()->Personenlijst().Count(), 6u);
    EXPECT_EQ(Getoond(), Op(0));
    EXPECT_EQ(lijst->Grid->RowCount(), 7);
}

} // namespace
