/*
 * Checks the person list in the main window's left panel against the open tree: its contents, the
 * commands that work on its rows, and the same list inside the relation dialog. The fixture puts
 * the columns at their defaults and switches the list on before it opens a saved tree of eight
 * persons. Expected values come from the tree's display order, read through Op, where position p
 * stands in grid row p + 1 under the header. The column and screen settings are shared by the
 * whole process, so they are saved before the first change and put back after the window's
 * teardown.
 */
#include "BoomVensterFixture.h"

#include "mainwindow/HoofdvensterLijst.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/KeyPress.h"
#include "ui/WhenModal.h"
#include "ui/grid/GridMarkup.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/groepen/TDlgGroepSelectie.h"
#include "ui/relatie/TDlgRelatie.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
        // A fatal failure in SetUp makes googletest pass over the test body, so the tests can
        // count on an open tree. TearDown still runs and restores the settings.
        ASSERT_TRUE(BestandOpenen::OpenBestand(Venster(), pad, true));
        Venster().show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The base class goes first: whatever its teardown still writes into these settings is
        // then overwritten by the saved values.
        BoomVensterFixture::TearDown();
        nsStirwenSettings::PreferencesScreenMain.ShowPersons = m_toonPersonen;
        Nsprogrammasettings::ProgramSettings.PersonsList = m_lijstInstellingen;
    }

    // Null when the frame is of another class, so the tests assert the result before using it.
    HoofdvensterLijst* Lijst() { return dynamic_cast<HoofdvensterLijst*>(Venster().Kader()); }
    // Gives 0 when no person is shown, so that a comparison with a person's number fails instead
    // of following a null pointer.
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
    // KolomVolgorde gives the column shown at each position. The loop searches it the other way
    // round, for the position of the surname, and ends at Kolommen if that is not there, which the
    // assert catches.
    while (positie < TcmpPersonenlijst::Kolommen && lijst->KolomVolgorde[positie] != TcmpPersonenlijst::KolAchternaam)
        ++positie;
    ASSERT_LT(positie, TcmpPersonenlijst::Kolommen);
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The person record holds a number for the surname; Tekst looks up the text in the surname
        // file.
        const QString naam = Venster().Boom()->Tekst(
            TekstBestand::Achternaam,
            static_cast<std::uint32_t>(Venster().Boom()->Personenlijst().Find(Op(i))->Persoon.Achternaam));
        const QString cel = GridMarkup::PlainText(lijst->Grid->DisplayText(positie, int(i) + 1));
        // Every string ends with an empty one, so an empty name would let the next check pass on
        // any cell.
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
    // The first, an inner and the last position, which are grid rows 1, 6 and 8.
    for (std::uint32_t positie : {0u, 5u, 7u}) {
        lijst->Grid->ZetRow(int(positie) + 1);
        lijst->Grid->setFocus();
        PressKey(lijst->Grid, Qt::Key_Return);
        EXPECT_EQ(Getoond(), Op(positie)) << positie;
    }
}

TEST_F(HoofdvensterLijstTest, DeletingTheShownPersonShowsTheFirstOfTheList)
{
    HoofdvensterLijst* lijst = Lijst();
    ASSERT_NE(lijst, nullptr);
    // The answer must be ready before VerwijderPersonen asks, and it is stored under the
    // question's text, so a change of wording has to be made here too.
    m_antwoorden.insert(QStringLiteral("Bent u zeker dat u de geselecteerde personen uit uw bestand wilt verwijderen? "
                                       "Dit kan niet ongedaan gemaakt worden."),
                        QuestionAnswer{6, false});
    // Kept as a number, because after the deletion position 3 belongs to someone else.
    const std::uint32_t getoond = Op(3);
    Venster().GaNaarPersoon(getoond, true);
    // A row still selected would be deleted along with the two meant here.
    lijst->Grid->ClearRowSelect();
    lijst->Grid->SelectRows(3, 2); // positions 2 and 3
    lijst->VerwijderPersonen();
    EXPECT_FALSE(Venster().Boom()->Personenlijst().Find(getoond).has_value());
    EXPECT_EQ(Venster().Boom()->Personenlijst().Count(), 6u);
    // Position 0 was not in the selection, so it is the same person before and after.
    EXPECT_EQ(Getoond(), Op(0));
    EXPECT_EQ(lijst->Grid->RowCount(), 7);
}

// "Standaardinstelling" of the column chooser is the main window's command: the
// default columns, and the open tree's list sorted by them again.
TEST_F(HoofdvensterLijstTest, TheChoosersDefaultLayoutResortsTheOpenTree)
{
    HoofdvensterLijst* lijst = Lijst();
    ASSERT_NE(lijst, nullptr);
    std::vector<std::uint32_t> standaard;
    for (std::uint32_t i = 0; i < 8; ++i)
        standaard.push_back(Op(i));
    // A reference to the live settings, while the next line takes a copy to compare with.
    auto& k = Nsprogrammasettings::ProgramSettings.PersonsList.Columns;
    const auto standaardKolommen = k; // the fixture starts from the default layout
    // With all sort values cleared, the one set next is the only one left. Width and order are
    // changed as well, so the reset has to restore more than the sorting.
    std::fill(std::begin(k.ColumnSort), std::end(k.ColumnSort), 0);
    k.ColumnSort[0] = 16; // by person number, highest last
    k.ColumnVWidth[1] = 0;
    std::swap(k.ColumnOrder[0], k.ColumnOrder[5]);
    Venster().Boom()->Personenlijst().Sort(true);
    std::vector<std::uint32_t> opNummer;
    for (std::uint32_t i = 0; i < 8; ++i)
        opNummer.push_back(Op(i));
    ASSERT_TRUE(std::is_sorted(opNummer.begin(), opNummer.end()));
    // If both orders were equal, the final comparison would hold without any new sorting.
    ASSERT_NE(opNummer, standaard);

    QHeaderView* kop = lijst->Grid->horizontalHeader();
    lijst->PopupMenuPopup(kop->mapToGlobal(QPoint(5, kop->height() / 2)));
    QAction* item = nullptr;
    for (QAction* a : lijst->PopupMenu->actions())
        if (a->text() == QStringLiteral("Standaardinstelling")) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(k, standaardKolommen);
    std::vector<std::uint32_t> na;
    for (std::uint32_t i = 0; i < 8; ++i)
        na.push_back(Op(i));
    // Op reads the tree's own order and not the grid's cells, so this shows that the tree itself
    // was sorted again.
    EXPECT_EQ(na, standaard);
}

// The group drop-down of the main window's list: the selected rows become the
// conditions of a new kinship group.
TEST_F(HoofdvensterLijstTest, SelectedRowsBecomeANewKinshipGroupFromTheDropDown)
{
    HoofdvensterLijst* lijst = Lijst();
    ASSERT_NE(lijst, nullptr);
    lijst->Grid->ClearRowSelect();
    lijst->Grid->SelectRows(2, 3);
    const std::size_t groepen = Venster().Boom()->AlleGroepen().size();
    lijst->PopFilterPopup();
    // Triggering a disabled action does nothing, and the handler below would then wait for a
    // dialog that is not opened.
    ASSERT_TRUE(lijst->MitGroepNieuw->isEnabled());
    WhenModal<TDlgGroepSelectie>([](TDlgGroepSelectie& dlg) {
        EXPECT_EQ(dlg.EdtGroepnaam->text(), QStringLiteral("Selectie personenlijst"));
        dlg.ButOK->click();
    });
    lijst->MitGroepNieuw->trigger();
    const std::vector<GROEP> na = Venster().Boom()->AlleGroepen();
    // Fatal, because back() below may not be called on an empty vector.
    ASSERT_EQ(na.size(), groepen + 1);
    std::vector<Conditie<char16_t>> condities;
    Venster().Boom()->GetCondities(na.back().Nummer(), condities);
    std::vector<std::uint32_t> personen;
    for (const auto& c : condities)
        personen.push_back(c.Persoon());
    // SelectRows(2, 3) takes three rows from row 2, so rows 2 to 4, which are positions 1 to 3.
    // The conditions must also stand in that order.
    EXPECT_EQ(personen, (std::vector<std::uint32_t>{Op(1), Op(2), Op(3)}));
    QApplication::processEvents();
}

// The relation dialog hosts the person-list frame in picking mode.
TEST_F(HoofdvensterLijstTest, TheRelationDialogHostsThePickingPersonList)
{
    // The relation dialog as the program makes it.
    std::unique_ptr<TDlgRelatie> dlg(
        qobject_cast<TDlgRelatie*>(m_hoofdvensterDiensten->Venster(QStringLiteral("TDlgRelatie"))(nullptr)));
    // The unique_ptr owns the dialog and deletes it when the test ends. A service that made
    // another class would give null here too.
    ASSERT_NE(dlg, nullptr);
    auto* lijst = dynamic_cast<TcmpPersonenlijst*>(dlg->Lijst());
    ASSERT_NE(lijst, nullptr);
    EXPECT_TRUE(lijst->KiesModus);
}

} // namespace
