// "Personenlijst..." of the main window with the program's own hooks: the
// persons-list window of kind 2, its place in the program settings, the tree's
// flag while it is active, a person shown from it and the read-only mode.
#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "mainwindow/PersonenZijvenster.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "settings/Nsprogrammasettings.h"
#include "support/EventWait.h"
#include "tree/Stamboom.h"
#include "ui/TFrmVensters.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Nsprogrammasettings::ProgramSettings;

// Open is OpenBoom followed by Opdracht. Tests that need the steps apart, such as the one without
// a tree or a second opening of the window, call Opdracht on its own.
class PersonenVensterTest : public BoomVensterFixture
{
protected:
    // The settings are read after the base class has set up, from a file that is not created here,
    // so each test starts from the defaults and not from what an earlier one stored.
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        // The settings as a first start reads them: every default.
        Nsprogrammasettings::ReadProgramSettings(m_dir.FilePath(QStringLiteral("ontbreekt.ini")));
    }

    void TearDown() override
    {
        nsStirwen::ReadOnlyMode = false;
        // The main window goes before the base class tears down, and after read-only mode has been
        // switched off, since that flag is global and would reach the next test.
        m_venster.reset();
        BoomVensterFixture::TearDown();
    }

    bool OpenBoom()
    {
        // The tree has 60 persons. The tests count on that number, both in the panel text and when
        // they pick the persons at sorted places 40 and 50.
        const QString pad = BewaardeBoom(QStringLiteral("personen.stwf"), 60);
        Venster().show();
        return !pad.isEmpty() && Venster().OpenBestand(pad, false);
    }

    PersonenZijvenster* Opdracht()
    {
        auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActVensterPersonenlijst")));
        EXPECT_NE(opdracht, nullptr);
        if (!opdracht) return nullptr;
        // QAction::trigger does nothing on a disabled action. Enabling it first makes sure the
        // command itself runs, also without a tree, where the handler has to decide that no window
        // is made.
        opdracht->setEnabled(true);
        opdracht->trigger();
        // Asks the register of side windows instead of keeping a pointer, so the result is null
        // when the command made no window.
        return dynamic_cast<PersonenZijvenster*>(Zijvensters::Zoek(Zijvensters::kPersonen));
    }

    PersonenZijvenster* Open()
    {
        // EXPECT and not ASSERT, because gtest's ASSERT macros can be used only in functions that
        // return void. Callers check the returned pointer themselves.
        EXPECT_TRUE(OpenBoom());
        return Opdracht();
    }

    static bool Activeer(QWidget* w)
    {
        w->raise();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        // The window system may handle activation later, so this waits for it and returns false
        // when the window has not become active in time.
        return WaitUntil([w] { return w->isActiveWindow(); });
    }

    static int Hoogte(int gevraagd)
    {
        const QScreen* scherm = QGuiApplication::primaryScreen();
        return scherm ? std::min(gevraagd, scherm->availableGeometry().height()) : gevraagd;
    }
};

} // namespace

TEST_F(PersonenVensterTest, TheCommandShowsOneWindowWithTheFullMenuOnTheTree)
{
    PersonenZijvenster* venster = Open();
    ASSERT_NE(venster, nullptr);
    EXPECT_TRUE(venster->isVisible());
    EXPECT_EQ(venster->windowTitle(), QStringLiteral("Personenlijst"));
    EXPECT_EQ(venster->WindowType, 2);
    ASSERT_NE(venster->Lijst(), nullptr);
    EXPECT_TRUE(venster->Lijst()->VolledigMenu);
    EXPECT_FALSE(venster->Lijst()->KiesModus);
    EXPECT_EQ(venster->Lijst()->GeefStamboom(), Venster().Boom());
    // Rows for every person, the current one that of the main window.
    EXPECT_EQ(venster->Lijst()->Grid->RowCount(), int(Venster().Boom()->Personenlijst().SortedCount()) + 1);
    EXPECT_EQ(venster->Lijst()->HuidigePersoon(), Venster().Persoon()->Nummer());
    EXPECT_NE(venster->Lijst()->Panelen[0]->text().indexOf(QStringLiteral("Personen: 60")), -1);
    // The list of windows need not exist in each setup, so membership is checked only when there
    // is one.
    if (TFrmVensters* lijst = TFrmVensters::Instance()) {
        EXPECT_GE(lijst->IndexOf(venster), 0);
    }

    venster->close();
    EXPECT_FALSE(venster->isVisible());
    // Closing just hides the window: the command brings back the same object instead of making a
    // second one.
    EXPECT_EQ(Opdracht(), venster);
    EXPECT_TRUE(venster->isVisible());
    EXPECT_TRUE(m_meldingen.filter(QStringLiteral("niet beschikbaar")).isEmpty());
}

TEST_F(PersonenVensterTest, WithoutATreeNoWindowIsMade)
{
    // Opdracht has enabled the action, so a null result comes from the command's own handling and
    // not from a disabled menu item.
    EXPECT_EQ(Opdracht(), nullptr);
    EXPECT_TRUE(m_meldingen.filter(QStringLiteral("niet beschikbaar")).isEmpty());
}

TEST_F(PersonenVensterTest, FirstPlaceFromTheDefaultsAndThePlaceBackAfterClosingAndARestart)
{
    PersonenZijvenster* venster = Open();
    ASSERT_NE(venster, nullptr);
    // 30, 30 with a client of 600 x 800, as far as the screen allows.
    EXPECT_EQ(venster->x(), 30);
    EXPECT_EQ(venster->width(), 600);
    const QRect scherm = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame's height less the client's is the title bar and borders. With 30 of these the
    // window needs 30 + 30 + 800 = 860 rows, which fits a screen 1080 high but not one of 800. The
    // 1 is added because QRect's bottom is the last row inside.
    if (30 + venster->frameGeometry().height() - venster->height() + 800 <= scherm.bottom() + 1) {
        EXPECT_EQ(venster->y(), 30);
        EXPECT_EQ(venster->height(), 800);
    } else {
        EXPECT_GE(venster->y(), 0);
        EXPECT_LE(venster->frameGeometry().bottom(), scherm.bottom());
    }

    // move places the outer frame while resize sets the client area, so the stored place is a mix
    // of the two, and it is compared below through pos and size, not geometry.
    venster->move(50, 60);
    venster->resize(420, 310);
    venster->close();
    const auto& plaats = ProgramSettings.PersonsList;
    EXPECT_EQ(QRect(plaats.ScreenLeft, plaats.ScreenTop, plaats.ScreenWidth, plaats.ScreenHeight),
              QRect(50, 60, 420, 310));
    ASSERT_EQ(Opdracht(), venster);
    EXPECT_EQ(QRect(venster->pos(), venster->size()), QRect(50, 60, 420, 310));

    // A restart: the settings written and read again, a new window.
    venster->close();
    ProgramSettings.PersonsList.Visible = true;
    Nsprogrammasettings::WriteProgramSettings();
    // Emptied between writing and reading, so that the place found afterwards can have come only
    // from the file.
    Nsprogrammasettings::ProgramSettings = {};
    Nsprogrammasettings::ReadProgramSettings();
    // Drops the window from the register, as after a restart, so that the command has to make a
    // new one. The old pointer is not used after this.
    Zijvensters::Leegmaken();
    PersonenZijvenster* nieuw = Opdracht();
    ASSERT_NE(nieuw, nullptr);
    EXPECT_EQ(QRect(nieuw->pos(), nieuw->size()), QRect(50, 60, 420, 310));
}

TEST_F(PersonenVensterTest, APlaceOffTheScreenComesBackOnShow)
{
    // Set before the window is made. From -700 with a width of 300 it would end at -400, wholly
    // left of the origin. The position has to be corrected, but the size must stay 300 by 200.
    ProgramSettings.PersonsList.ScreenLeft = -700;
    ProgramSettings.PersonsList.ScreenTop = -90;
    ProgramSettings.PersonsList.ScreenWidth = 300;
    ProgramSettings.PersonsList.ScreenHeight = 200;
    PersonenZijvenster* venster = Open();
    ASSERT_NE(venster, nullptr);
    EXPECT_GE(venster->x(), 0);
    EXPECT_GE(venster->y(), 0);
    EXPECT_EQ(venster->size(), QSize(300, 200));
}

TEST_F(PersonenVensterTest, WhileActiveAPersonShownFromItKeepsItsListAndAfterwardsTheMainWindowRebuildsIt)
{
    PersonenZijvenster* venster = Open();
    ASSERT_NE(venster, nullptr);
    Stamboom* boom = Venster().Boom();
    TcmpPersonenlijst* lijst = venster->Lijst();
    TAdvStringGrid* grid = lijst->Grid;
    // The window must really be active first, because the tree's flag follows activation and
    // decides whether showing a person rebuilds the list.
    ASSERT_TRUE(Activeer(venster));
    EXPECT_TRUE(boom->PersonenlijstActief);

    // Gives the list a recognisable state: scrolled down, current row 12 and three rows selected.
    // A rebuild would lose this, so finding it unchanged shows that none took place.
    grid->ZetTopRow(10);
    grid->ZetRow(12);
    grid->ClearRowSelect();
    grid->SelectRows(12, 3);
    // Read back, since the grid may settle on another top row than the one asked for.
    const int boven = grid->TopRow();
    const std::uint32_t gekozen = boom->Personenlijst().SortedAt(40);
    lijst->GaNaarPersoon(gekozen);
    ASSERT_NE(Venster().Persoon(), nullptr);
    EXPECT_EQ(Venster().Persoon()->Nummer(), gekozen);
    EXPECT_EQ(grid->TopRow(), boven);
    EXPECT_EQ(grid->Row(), 12);
    EXPECT_EQ(grid->SelectedRowCount(), 3);
    // The window is the window of its kind again.
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kPersonen), venster);

    // Deactivated, it follows the main window's next display.
    ASSERT_TRUE(Activeer(&Venster()));
    EXPECT_FALSE(boom->PersonenlijstActief);
    // Another person than the one shown before, so that the list really has something to follow.
    const std::uint32_t volgende = boom->Personenlijst().SortedAt(50);
    Venster().GaNaarPersoon(volgende, true);
    EXPECT_EQ(lijst->HuidigePersoon(), volgende);
    // The three selected rows have made way for the single row of the new person, the sign that
    // the list was set up again.
    EXPECT_EQ(grid->SelectedRowCount(), 1);
}

TEST_F(PersonenVensterTest, HidingClearsTheFlagAndKeepsTheColumnsButNotTheSearchTexts)
{
    PersonenZijvenster* venster = Open();
    ASSERT_NE(venster, nullptr);
    ASSERT_TRUE(Activeer(venster));
    ASSERT_TRUE(Venster().Boom()->PersonenlijstActief);
    TcmpPersonenlijst* lijst = venster->Lijst();
    ASSERT_FALSE(lijst->Zoekvelden.isEmpty());
    lijst->Zoekvelden.first()->setText(QStringLiteral("Jan"));
    // Taken from the settings before closing, so that the test depends on no particular width of
    // the column.
    const std::int32_t breedte = ProgramSettings.PersonsList.Columns.ColumnWidth[TcmpPersonenlijst::KolVoornaam];
    venster->close();
    EXPECT_FALSE(Venster().Boom()->PersonenlijstActief);
    ASSERT_EQ(Opdracht(), venster);
    ASSERT_TRUE(Activeer(venster));
    EXPECT_EQ(ProgramSettings.PersonsList.Columns.ColumnWidth[TcmpPersonenlijst::KolVoornaam], breedte);
    for (const QLineEdit* box : lijst->Zoekvelden)
        EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(PersonenVensterTest, ReadOnlyModeDisablesTheGroupAndSelectionCommandsAndLeavingItEnablesThem)
{
    PersonenZijvenster* venster = Open();
    ASSERT_NE(venster, nullptr);
    TcmpPersonenlijst* lijst = venster->Lijst();
    // Reads the four states afresh at each call, so one comparison covers them all, before, during
    // and after read-only mode.
    const auto aan = [lijst] {
        return std::vector<bool>{lijst->Allepersonenselecteren1->isEnabled(), lijst->MitGroepNieuw->isEnabled(),
                                 lijst->MitSelectieUitbreiden->menuAction()->isEnabled(),
                                 lijst->ButFilter->isEnabled()};
    };
    EXPECT_EQ(aan(), std::vector<bool>(4, true));
    // The main window's switch, as the user gives it.
    Venster().mitReadOnlyClick();
    // An ASSERT, because the checks after it say nothing if the switch did not take effect.
    // TearDown resets the flag should the test stop here.
    ASSERT_TRUE(nsStirwen::ReadOnlyMode.load());
    EXPECT_EQ(aan(), std::vector<bool>(4, false));
    EXPECT_FALSE(lijst->MitSelecteerPersonen->isEnabled());
    // The search boxes still position the list.
    for (const QLineEdit* box : lijst->Zoekvelden)
        EXPECT_FALSE(box->isReadOnly());
    Venster().mitReadOnlyClick();
    ASSERT_FALSE(nsStirwen::ReadOnlyMode.load());
    EXPECT_EQ(aan(), std::vector<bool>(4, true));
}
