// The relatives tab and the life course in the main window, offscreen on a
// generated tree: the worker's result reaches the grids only for the person
// shown, no person empties the tab, the relationship line of the person
// himself, double clicks, the selected relative for the kinship window and the
// stored column widths.

#include "PersoonPaginasFixture.h"

#include "kinship/Verwanten.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/persoon/TFrmPersoonPaginas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Looks the controls up by name at each call and links persons to grid rows. A worker fills the
// relatives list after a person is shown, so a test that reads the list or the grids first waits
// with WachtOpVerwanten; tests about a running worker leave that wait out.
class VerwantenPagina : public PersoonPaginasTest
{
protected:
    // A name that does not lead to a grid is reported here, so the message names the control
    // before a caller goes on with the pointer.
    TAdvStringGrid* Grid(const char* naam)
    {
        auto* g = qobject_cast<TAdvStringGrid*>(Venster().Control(QString::fromLatin1(naam)));
        EXPECT_NE(g, nullptr) << naam;
        return g;
    }
    // A missing label gives an empty string, so a comparison with the expected heading fails
    // instead of reading through a null pointer.
    QString Kop(const char* naam)
    {
        auto* l = qobject_cast<QLabel*>(Venster().Control(QString::fromLatin1(naam)));
        return l ? l->text() : QString();
    }
    // The row of GrdVerwanten of the person in the relatives list (-1: none).
    int RijVan(std::uint32_t persoon)
    {
        // Row 0 is the heading, so entry i of the order stands in row i + 1: a person at index 2
        // is in row 3.
        const auto& v = Venster().Verwanten().Volgorde();
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == persoon) return int(i) + 1;
        return -1;
    }
};

TEST_F(VerwantenPagina, TheShownPersonsRelativesFillTheTabWithCountAndTheLineOfTheFirstRow)
{
    Open(40);
    ASSERT_TRUE(WachtOpVerwanten());
    TFrmPersoon& w = Venster();
    const objVerwantenLijst& lijst = w.Verwanten();
    ASSERT_GT(lijst.Count(), 0);
    EXPECT_EQ(Kop("PnlVerwantschapKop"), QStringLiteral("Verwanten (%1)").arg(lijst.Count()));
    // One row for the heading and one for each relative, but never fewer than two in total: 5
    // relatives give 6 rows and none gives 2.
    EXPECT_EQ(Grid("GrdVerwanten")->RowCount(), std::max(2, lijst.Count() + 1));
    EXPECT_FALSE(Grid("GrdVerwanten")->Hint().isEmpty());
    // Every relative shown was placed by the worker; the shown person is one.
    for (int i = 0; i < lijst.Count(); ++i) EXPECT_NE(lijst.Persoon(i).CodeA().A, 0u);
    EXPECT_GT(RijVan(m_start), 0);
    EXPECT_TRUE(Kop("PnlVerwantschapslijnKop").startsWith(QStringLiteral("Verwantschapslijn")));
    // The ancestor line begins with the shown person, so it holds at least that one number.
    EXPECT_FALSE(w.Voorouderlijn(1).empty());
    EXPECT_EQ(w.Voorouderlijn(1).front(), m_start);
}

TEST_F(VerwantenPagina, ThePersonHimselfHasALineOfOneWithIcon13InBothGrids)
{
    nsStirwenSettings::PreferencesScreenMain.ShowReliability = true;
    Open(40);
    ASSERT_TRUE(WachtOpVerwanten());
    TFrmPersoon& w = Venster();
    const int rij = RijVan(m_start);
    ASSERT_GT(rij, 0);
    // The tests select a row and then call Verwantschapslijn themselves, so that the line belongs
    // to the selected relative before it is read.
    Grid("GrdVerwanten")->ZetRow(rij);
    w.Verwantschapslijn();
    for (const char* naam : {"GrdVerwantenLeft", "GrdVerwantenRight"}) {
        SCOPED_TRACE(naam);
        TAdvStringGrid* g = Grid(naam);
        // A heading and one row. An emptied grid has two rows as well, so the cell text is needed
        // to tell a line of one from no line.
        EXPECT_EQ(g->RowCount(), 2);
        EXPECT_TRUE(g->DisplayText(0, 1).contains(QStringLiteral("<IMG src=\"idx:13\">")));
        EXPECT_TRUE(g->DisplayText(0, 1).startsWith(QStringLiteral("<b>")));
    }
    // Both sides hold just this person, who is the start and the top of the line at once.
    EXPECT_EQ(w.Voorouderlijn(1), std::vector<std::uint32_t>{m_start});
    EXPECT_EQ(w.Voorouderlijn(2), std::vector<std::uint32_t>{m_start});
}

TEST_F(VerwantenPagina, NoPersonEmptiesTheTabAndStartsNoWorker)
{
    Open(40);
    ASSERT_TRUE(WachtOpVerwanten());
    TFrmPersoon& w = Venster();
    ASSERT_GT(w.Verwanten().Count(), 0);
    // Number 0 stands for no person. Nothing is waited for afterwards: the worker has to be gone
    // and the list empty when this call returns.
    w.GaNaarPersoon(0, false);
    EXPECT_FALSE(w.HeeftWerker(TFrmPersoon::Werker::Verwanten));
    EXPECT_EQ(w.Verwanten().Count(), 0);
    for (const char* naam : {"GrdVerwanten", "GrdVerwantenLeft", "GrdVerwantenRight", "GrdLevensloop"}) {
        // An empty grid keeps its heading and one blank row, so the row count goes together with a
        // look at the first cell.
        EXPECT_EQ(Grid(naam)->RowCount(), 2) << naam;
        EXPECT_TRUE(Grid(naam)->DisplayText(1, 1).isEmpty()) << naam;
        EXPECT_TRUE(Grid(naam)->Hint().isEmpty()) << naam;
    }
}

TEST_F(VerwantenPagina, TheProgressPanelStaysOnWhileTheWorkerRunsAndGoesWithItsStop)
{
    // A larger tree, to have the worker still busy at the checks below. There is no wait for it
    // here, and the assertion on the worker guards that assumption.
    Open(400);
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(w.HeeftWerker(TFrmPersoon::Werker::Verwanten));
    EXPECT_FALSE(w.StatusVoortgang()->isHidden()) << "opening the tree refreshed the window meanwhile";
    w.VerversScherm();
    ASSERT_TRUE(w.HeeftWerker(TFrmPersoon::Werker::Verwanten));
    EXPECT_FALSE(w.StatusVoortgang()->isHidden()) << "a refresh leaves the relatives' panel on";
    // Leaving the person while the worker runs must stop it, hide the panel and drop whatever it
    // had already delivered.
    w.GaNaarPersoon(0, false);
    EXPECT_FALSE(w.HeeftWerker(TFrmPersoon::Werker::Verwanten));
    EXPECT_TRUE(w.StatusVoortgang()->isHidden());
    EXPECT_EQ(w.Verwanten().Count(), 0);
}

// The window going closes its tree, which shows a progress window and handles
// events: the relatives grids, shown and painted then, read nothing of the
// relatives state the window has already let go.
TEST_F(VerwantenPagina, TheGridsReadNothingWhileTheWindowGoingClosesItsTree)
{
    Open(40);
    ASSERT_TRUE(WachtOpVerwanten());
    TFrmPersoon& w = Venster();
    w.PageMain->setCurrentWidget(qobject_cast<QWidget*>(w.Control(QStringLiteral("TabVerwanten"))));
    ASSERT_GT(w.Verwanten().Count(), 0);
    // These pointers turn null when their grid is destroyed, so the callback below can still ask
    // for them while the window is being taken down.
    std::vector<QPointer<TAdvStringGrid>> grids;
    for (const char* naam : {"GrdVerwanten", "GrdVerwantenLeft", "GrdVerwantenRight", "GrdLevensloop"})
        grids.emplace_back(Grid(naam));
    ASSERT_FALSE(grids[0]->DisplayText(1, 1).isEmpty()) << "the tab shows relatives";
    bool gesloten = false;
    QStringList gelezen;
    // Called when the tree closes. The lambda captures local variables by reference, which works
    // because the window is destroyed before the test ends; the null it returns means that no
    // progress window is supplied.
    w.Boom()->ZetSluitVenster([&](const QString&) -> std::unique_ptr<BoomVoortgang> {
        gesloten = true;
        // Handles events in the middle of the closing, as a progress window would, so that visible
        // grids get the chance to paint.
        QApplication::processEvents();
        for (const QPointer<TAdvStringGrid>& g : grids)
            for (int rij = 1; g && rij < g->RowCount(); ++rij)
                for (int kolom = 0; kolom < 2; ++kolom) gelezen << g->DisplayText(kolom, rij);
        return nullptr;
    });
    // Destroying the window closes its tree and so runs the callback. From here on w no longer
    // refers to a living window.
    m_venster.reset();
    EXPECT_TRUE(gesloten);
    // At least one cell must have been read; otherwise the loop below would pass without having
    // checked a thing.
    EXPECT_FALSE(gelezen.isEmpty());
    for (const QString& tekst : gelezen) EXPECT_TRUE(tekst.isEmpty()) << tekst.toStdString();
}

TEST_F(VerwantenPagina, ASecondPersonShownBeforeTheWorkerEndsGetsOnlyItsOwnRelatives)
{
    Open(400);
    TFrmPersoon& w = Venster();
    std::uint32_t tweede = 0;
    // Takes the first other person with at least one relation, so that the second list has
    // relatives to show.
    for (std::uint32_t n = 1; n <= 400 && tweede == 0; ++n)
        if (n != m_start && w.Boom()->TelRelaties(n, 0) > 0) tweede = n;
    ASSERT_NE(tweede, 0u);
    ASSERT_TRUE(w.HeeftWerker(TFrmPersoon::Werker::Verwanten));
    // The assertion before this makes sure that the first person's worker is still running when
    // the second person is shown.
    w.GaNaarPersoon(tweede, true);
    // A worker runs for the second person (its address says nothing: a new worker may be
    // made where the stopped one stood); what it fills is checked below.
    EXPECT_TRUE(w.HeeftWerker(TFrmPersoon::Werker::Verwanten));
    ASSERT_TRUE(WachtOpVerwanten());
    // The person whose kin code is (1, 1) is the one shown.
    const objVerwantenLijst& lijst = w.Verwanten();
    const int rij = RijVan(tweede);
    ASSERT_GT(rij, 0);
    EXPECT_EQ(lijst.Persoon(rij - 1).CodeA().A, 1u);
    EXPECT_EQ(lijst.Persoon(rij - 1).CodeA().B, 1u);
    // The first person need not be related to the second. If he is in the list, his code must
    // differ from (1, 1), or it would be left over from his own turn as the shown person.
    if (RijVan(m_start) > 0) {
        EXPECT_NE(lijst.Zoek(m_start).CodeA(), KinPair(1, 1));
    }
    // What the shown person's own worker gives.
    objVerwantenLijst eigen(w.Boom());
    // An independent run for the same person, with the same limit as the main window uses, since
    // another limit could give another count. It is declared after the list it fills, so it is
    // destroyed before that list, and the list is read only after WaitAndStop.
    ThreadVerwanten controller;
    controller.Start(*w.Boom(), w.Boom()->GeefPersoon(tweede), eigen, nsStamboomSettings::Settings().MaxMainScreen);
    controller.WaitAndStop();
    EXPECT_EQ(lijst.Count(), eigen.Count());
}

TEST_F(VerwantenPagina, DoubleClicksGoToTheRelativeAndTheAncestorAndKeepTheHistory)
{
    Open(40);
    ASSERT_TRUE(WachtOpVerwanten());
    TFrmPersoon& w = Venster();
    const objVerwantenLijst& lijst = w.Verwanten();
    // Searches for the first relative other than the shown person. Its list index is one less than
    // its grid row, hence the + 1 when the row is set.
    int ander = -1;
    for (int i = 0; i < lijst.Count() && ander < 0; ++i)
        if (lijst.Persoon(i).Persoon.Nummer != m_start) ander = i;
    ASSERT_GE(ander, 0);
    const std::uint32_t verwant = lijst.Persoon(ander).Persoon.Nummer;
    Grid("GrdVerwanten")->ZetRow(ander + 1);
    w.Verwantschapslijn();
    // The top of the line from the relative is the common ancestor.
    const std::vector<std::uint32_t> lijn = w.Voorouderlijn(2);
    ASSERT_FALSE(lijn.empty());
    EXPECT_EQ(lijn.front(), verwant);
    ASSERT_NE(Grid("GrdVerwanten")->OnDblClick, nullptr);
    // The handler is called directly, without a mouse event, and acts on the row that was just
    // selected.
    Grid("GrdVerwanten")->OnDblClick();
    ASSERT_NE(w.Persoon(), nullptr);
    EXPECT_EQ(w.Persoon()->Nummer(), verwant);
    // The person who was left is on top of the history, so going back would return to him.
    EXPECT_EQ(w.Terug().top(), m_start);
    // The double click showed another person, and so another worker's result has to be awaited
    // before the line is read.
    ASSERT_TRUE(WachtOpVerwanten());
    // In an ancestor-line grid row 1 is the top of the line.
    const std::vector<std::uint32_t> boven = w.Voorouderlijn(1);
    ASSERT_FALSE(boven.empty());
    Grid("GrdVerwantenLeft")->ZetRow(1);
    Grid("GrdVerwantenLeft")->OnDblClick();
    EXPECT_EQ(w.Persoon()->Nummer(), boven.back());
}

TEST_F(VerwantenPagina, TheKinshipWindowGetsTheSelectedRelativeOnlyFromTheActiveRelativesPage)
{
    Open(40);
    ASSERT_TRUE(WachtOpVerwanten());
    TFrmPersoon& w = Venster();
    // The source has three outcomes: no value while another page is active, the selected
    // relative's number on the relatives page, and the number 0 on that page when no person is
    // shown.
    const auto& bron = m_hoofdvensterDiensten->GekozenVerwant;
    ASSERT_TRUE(bron);
    w.PageMain->setCurrentWidget(qobject_cast<QWidget*>(w.Control(QStringLiteral("TabPersoon"))));
    EXPECT_FALSE(bron(w).has_value());
    w.PageMain->setCurrentWidget(qobject_cast<QWidget*>(w.Control(QStringLiteral("TabVerwanten"))));
    // Selects the last row. With 12 relatives that is row 12, which belongs to list index 11.
    Grid("GrdVerwanten")->ZetRow(w.Verwanten().Count());
    ASSERT_TRUE(bron(w).has_value());
    EXPECT_EQ(*bron(w), w.Verwanten().Persoon(w.Verwanten().Count() - 1).Persoon.Nummer);
    w.GaNaarPersoon(0, false);
    // The expected value is an optional that holds 0, which is not equal to an empty one.
    EXPECT_EQ(bron(w), std::optional<std::uint32_t>(0));
}

TEST_F(VerwantenPagina, ColumnWidthsOfTheThreeGridsAreStored)
{
    TFrmPersoonPaginas& p = Open(9);
    auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
    // Each grid is paired with the address of its settings field, so the check reads the very
    // place where the width must be stored.
    const std::pair<const char*, std::int32_t*> gevallen[] = {
        {"GrdVerwanten", &scherm.RelationshipWidth},
        {"GrdVerwantenLeft", &scherm.RelationshipLeftColumnWidth},
        {"GrdVerwantenRight", &scherm.RelationshipRightColumnWidth}};
    // Raised before each use, so the grids get 102, 103 and 104. A width stored in another grid's
    // field would therefore show up as a wrong number.
    int breedte = 101;
    for (const auto& [naam, sleutel] : gevallen) {
        SCOPED_TRACE(naam);
        TAdvStringGrid* g = Grid(naam);
        g->ZetColWidth(0, ++breedte);
        ASSERT_NE(g->OnEndColumnSize, nullptr);
        // Called by hand, as setting the width in code is not a drag by the user.
        g->OnEndColumnSize(0);
        EXPECT_EQ(*sleutel, breedte);
        // The second column takes what is left, but never less than 0: a grid of 300 with a first
        // column of 102 leaves 198, and a grid of 90 leaves 0.
        EXPECT_EQ(g->ColWidths(1), std::max(0, g->width() - breedte));
    }
    (void)p;
}

} // namespace
