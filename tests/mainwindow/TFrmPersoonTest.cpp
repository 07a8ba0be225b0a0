/*
 * Drives the main window through start-up, tree display, read-only switching, activation and idle
 * passes, and checks panels, enabled controls and the service calls it makes. The shared services
 * object of the fixture holds replaceable callbacks, so a test can swap what opening, side windows
 * or dialogs do before or after the window exists. Tests that need a tree call OpenBoom first,
 * which gives the window a generated tree and a fake person that counts its loads. Settings and
 * several flags are global or static, so values that steer construction are set before the first
 * call of Venster().
 */
#include "mainwindow/TFrmPersoon.h"

#include "MainWindowFixture.h"
#include "support/EventWait.h"
#include "support/LogCapture.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The shown person as the person model will give it: a number and the data the
// enabling rules read.
class ProefPersoon : public GetoondePersoon
{
public:
    // The counter is borrowed, not owned, so it must outlive the person. The fixture passes its
    // own m_laden, which goes on counting when the window replaces one person by another.
    ProefPersoon(std::uint32_t nummer, int* laden) : m_nummer(nummer), m_laden(laden) {}
    std::uint32_t Nummer() const override { return m_nummer; }
    // Loads nothing and just counts, so a test can tell how often the window asked for the
    // person's data.
    void Laad(bool) override { ++*m_laden; }
    // Sets this one field and leaves the others as the caller filled them; one parent is enough
    // for the enabling rules tested here.
    void VulToestand(Scherm::PersoonToestand& t) const override { t.ouders = 1; }

private:
    std::uint32_t m_nummer;
    int* m_laden;
};

// naam must be the name of an existing menu, action or widget. The order of the casts matters: a
// QMenu is a QWidget as well, but its state as an entry is that of its menuAction, so it has to be
// tried before the plain widget.
bool Aan(const TFrmPersoon& w, const char* naam)
{
    QObject* c = w.Control(QString::fromLatin1(naam));
    if (auto* menu = qobject_cast<QMenu*>(c)) return menu->menuAction()->isEnabled();
    if (auto* action = qobject_cast<QAction*>(c)) return action->isEnabled();
    return qobject_cast<QWidget*>(c)->isEnabled();
}

} // namespace

class TFrmPersoonTest : public MainWindowFixture
{
protected:
    // The window goes first, while the services it shares and the counter its person points to
    // still exist. UpdateKlaar is static: left true it would make an idle pass of a later test see
    // a pending update.
    void TearDown() override
    {
        m_venster.reset();
        TFrmPersoon::UpdateKlaar = false;
        MainWindowFixture::TearDown();
    }

    // Makes the window on first use, so settings, key state and build switches set earlier in a
    // test are in place when the constructor runs. After m_venster.reset() the next call makes a
    // new window on the same services.
    TFrmPersoon& Venster()
    {
        if (!m_venster) m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        return *m_venster;
    }

    // Opens a generated tree of n persons in the window and shows person nummer.
    Stamboom& OpenBoom(std::uint32_t n, std::uint32_t* nummer)
    {
        auto boom = MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Proef.stwf")), n);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return a reference.
        EXPECT_NE(boom, nullptr);
        *nummer = boom->Personenlijst().SortedAt(1);
        // Installed before ZetPersoon below, so that the person the window gets is the counting
        // fake with the requested number.
        m_hoofdvensterDiensten->MaakPersoon = [this](Stamboom&, std::uint32_t nr) {
            return std::make_unique<ProefPersoon>(nr, &m_laden);
        };
        // Taken before the move: the window owns the tree from then on, and the reference is valid
        // as long as the window keeps it.
        Stamboom& ref = *boom;
        Venster().ZetStamboom(std::move(boom));
        Venster().ZetPersoon(*nummer);
        return ref;
    }

    std::unique_ptr<TFrmPersoon> m_venster;
    // Number of Laad calls on the fakes made by OpenBoom.
    int m_laden = 0;
};

TEST_F(TFrmPersoonTest, StartWithoutATreeShowsTheEmptyWindow)
{
    TFrmPersoon& w = Venster();
    w.show();
    // Success here does not mean that a tree is open: an empty command tail is a normal start that
    // ends in the empty window.
    ASSERT_TRUE(w.Opstarten(QString()));
    EXPECT_FALSE(w.Starten());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("[Proef] Geen stamboom open"));
    EXPECT_TRUE(w.Binnen->isVisible());
    // It has to be embedded in the main window; as a top-level window it could be visible too and
    // still be wrong.
    EXPECT_FALSE(w.Binnen->isWindow());
    EXPECT_TRUE(w.PnlInvisible->isVisible());
    EXPECT_FALSE(w.PnlAlignRechts->isVisible());
    EXPECT_FALSE(w.PnlLinks->isVisible());
    EXPECT_TRUE(Aan(w, "ActBestandOpen"));
    EXPECT_FALSE(Aan(w, "MenuPersoon"));
    EXPECT_FALSE(Aan(w, "menuBestandSluiten"));
    EXPECT_EQ(MainForm(), &w);
}

TEST_F(TFrmPersoonTest, StartHandsTheTailOrTheLastTreeToTheOpenerUnlessControlIsHeld)
{
    // The content does not matter, as the replaced opener below notes the path and reads nothing.
    const QString boom = m_dir.WriteText(QStringLiteral("Boom.stwf"), QStringLiteral("x"));
    const QString laatste = m_dir.WriteText(QStringLiteral("Laatste.stwf"), QStringLiteral("x"));
    Nsprogrammasettings::ProgramSettings.Main.Recent = laatste;
    QStringList geopend;
    // Both callbacks append to the same list, so an unexpected side window would show up as a
    // number between the paths. Returning false reports that no tree was opened, which is why
    // PersonsList.Visible has no effect here.
    m_hoofdvensterDiensten->OpenBestand = [&](TFrmPersoon&, const QString& pad, bool vragen) {
        geopend.append(pad + (vragen ? QStringLiteral("|vragen") : QString()));
        return false;
    };
    m_hoofdvensterDiensten->OpenZijvenster = [&](TFrmPersoon&, int soort) {
        geopend.append(QString::number(soort));
    };
    Nsprogrammasettings::ProgramSettings.PersonsList.Visible = true;

    // With Ctrl reported as held, the start still succeeds but neither the given file nor the
    // recent one reaches the opener.
    m_toetsen = ssCtrl;
    ASSERT_TRUE(Venster().Opstarten(boom));
    EXPECT_TRUE(geopend.isEmpty());
    m_venster.reset();

    m_toetsen = 0;
    ASSERT_TRUE(Venster().Opstarten(boom));
    m_venster.reset();
    // The quotes are part of the text, so it names no existing file and the start falls back to
    // Main.Recent. That gives the second entry, Laatste.stwf, where the unquoted start before it
    // gave Boom.stwf.
    ASSERT_TRUE(Venster().Opstarten(QStringLiteral("\"") + boom + QStringLiteral("\"")));
    // No tree opened: no side window is reopened.
    EXPECT_EQ(geopend, (QStringList{boom + QStringLiteral("|vragen"), laatste + QStringLiteral("|vragen")}));
}

TEST_F(TFrmPersoonTest, OpenedTreeAtStartReopensItsSideWindowsInOrder)
{
    const QString bestand = m_dir.WriteText(QStringLiteral("Boom.stwf"), QStringLiteral("x"));
    QList<int> soorten;
    // The opening routine opens a generated tree in place of the file.
    m_hoofdvensterDiensten->OpenBestand = [&](TFrmPersoon& venster, const QString&, bool) {
        venster.ZetStamboom(MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Echt.stwf")), 3));
        return venster.Boom() != nullptr;
    };
    m_hoofdvensterDiensten->OpenZijvenster = [&](TFrmPersoon&, int soort) { soorten.append(soort); };
    auto& s = Nsprogrammasettings::ProgramSettings;
    // Two visible side windows must give two calls, kinds 4 and 13 in that order, once the opener
    // has returned true.
    s.Relationship.Visible = s.Calendar.Visible = true;
    ASSERT_TRUE(Venster().Opstarten(bestand));
    ASSERT_NE(Venster().Boom(), nullptr);
    EXPECT_EQ(soorten, (QList<int>{4, 13}));
}

TEST_F(TFrmPersoonTest, WindowWithoutServicesSkipsWhatTheyWouldDo)
{
    const QString bestand = m_dir.WriteText(QStringLiteral("Boom.stwf"), QStringLiteral("x"));
    LogCapture log;
    // Made directly and not through Venster(), which would pass the services. Without them opening
    // must fail with a log line, and an idle pass must still report that it is done even with an
    // update pending.
    TFrmPersoon w(nullptr);
    EXPECT_FALSE(w.OpenBestand(bestand, false));
    EXPECT_EQ(w.Boom(), nullptr);
    EXPECT_TRUE(log.Contains(QStringLiteral("Stamboom niet geopend (openen is niet beschikbaar): ") + bestand));
    bool klaar = false;
    TFrmPersoon::UpdateKlaar = true;
    w.AppIdle(klaar);
    EXPECT_TRUE(klaar);
}

TEST_F(TFrmPersoonTest, WindowUsesItsOwnServicesAsTheyAreNow)
{
    const QString bestand = m_dir.WriteText(QStringLiteral("Boom.stwf"), QStringLiteral("x"));
    QStringList geopend;
    TFrmPersoon& w = Venster();
    // Changed after the window was made: the window asks the services it shares.
    m_hoofdvensterDiensten->OpenBestand = [&](TFrmPersoon& venster, const QString& pad, bool) {
        geopend.append((&venster == &w ? QStringLiteral("eigen|") : QStringLiteral("ander|")) + pad);
        return false;
    };
    EXPECT_FALSE(w.OpenBestand(bestand, true));
    EXPECT_EQ(geopend, QStringList{QStringLiteral("eigen|") + bestand});
    // Taken out again: the window says so and opens nothing.
    m_hoofdvensterDiensten->OpenBestand = {};
    LogCapture log;
    EXPECT_FALSE(w.OpenBestand(bestand, true));
    EXPECT_EQ(geopend.size(), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Stamboom niet geopend (openen is niet beschikbaar): ") + bestand));
}

TEST_F(TFrmPersoonTest, WindowIsPlacedFromTheCrosswiseKeys)
{
    // The keys are crossed: ScreenTop 20 becomes the x and ScreenLeft 60 the y. The size is one
    // short at first, 759 by 499, and Opstarten brings it to the stored 760 by 500.
    auto& scherm = Nsprogrammasettings::ProgramSettings.MainScreen;
    // A place and size that fit the test screen (a larger window is kept on it)
    // and are not below the window's minimum (its tool bars' first buttons).
    scherm.ScreenTop = 20;
    scherm.ScreenLeft = 60;
    scherm.ScreenWidth = 760;
    scherm.ScreenHeight = 500;
    TFrmPersoon& w = Venster();
    w.show();
    // A precondition of the comparison below: with a wider minimum the layout would enlarge the
    // window and the geometry would differ for another reason.
    ASSERT_LE(w.minimumSizeHint().width(), 759);
    EXPECT_EQ(w.geometry(), QRect(20, 60, 759, 499));
    ASSERT_TRUE(w.Opstarten(QString()));
    EXPECT_EQ(w.geometry(), QRect(20, 60, 760, 500));
}

TEST_F(TFrmPersoonTest, SettingsButtonHasItsMenuFromTwoProfiles)
{
    // One settings file is one profile, so there is nothing to choose and the button has no
    // drop-down part.
    m_dir.WriteText(QStringLiteral("program/Stirwen.ini"), QString());
    {
        // The block ends this reference before the window it refers to is destroyed.
        TFrmPersoon& w = Venster();
        w.show();
        EXPECT_EQ(w.ButInstellingen->popupMode(), QToolButton::DelayedPopup);
        EXPECT_GE(w.ButInstellingen->width(), w.ButInstellingen->sizeHint().width());
    }
    m_venster.reset();
    // Written before the next window is made, so that one finds two profiles.
    m_dir.WriteText(QStringLiteral("program/Tweede.ini"), QString());
    TFrmPersoon& w = Venster();
    w.show();
    EXPECT_EQ(w.ButInstellingen->popupMode(), QToolButton::MenuButtonPopup);
    // Lets posted layout and style events run before the size hints are read.
    QApplication::processEvents();
    // Its width follows its text and the drop-down arrow; the tool bar asks for
    // the button's width and has none of its own.
    EXPECT_GT(w.ButInstellingen->sizeHint().width(),
              w.ButInstellingen->fontMetrics().horizontalAdvance(w.ButInstellingen->text()));
    EXPECT_GE(w.TBExtra->sizeHint().width(), w.ButInstellingen->sizeHint().width());
    EXPECT_NE(w.TBExtra->minimumWidth(), w.TBExtra->maximumWidth());
}

TEST_F(TFrmPersoonTest, TestSwitchShowsTheOnlinePage)
{
    for (const bool schakelaar : {false, true}) {
        SetBuild(false, false, schakelaar);
        // Without the reset the second round would reuse the window built with the switch off.
        m_venster.reset();
        TFrmPersoon& w = Venster();
        // indexOf gives -1 for a widget that is no page. The page must exist in both rounds; the
        // switch changes just whether its tab is visible.
        const int pagina = w.PageMain->indexOf(w.findChild<QWidget*>(QStringLiteral("TabOnlineInformatie")));
        ASSERT_GE(pagina, 0);
        EXPECT_EQ(w.PageMain->isTabVisible(pagina), schakelaar);
    }
}

TEST_F(TFrmPersoonTest, DisplayCycleWritesTheShownPersonButNotTheCountIntoTheTreeRecord)
{
    std::uint32_t nummer = 0;
    Stamboom& boom = OpenBoom(5, &nummer);
    // Both fields are zeroed so that a write shows: the person must change from 0 to nummer, while
    // the count must stay 0 although the tree holds 5 persons.
    boom.Eigenschappen.HuidigePersoon = 0;
    boom.Eigenschappen.AantalPersonen = 0;
    TFrmPersoon& w = Venster();
    w.show();
    w.ToonPersoon(true, true, true);
    // OpenBoom has already called ZetPersoon, so a count of 1 proves that setting the person loads
    // nothing and that one display loads once.
    EXPECT_EQ(m_laden, 1);
    EXPECT_EQ(boom.Eigenschappen.HuidigePersoon, nummer);
    EXPECT_EQ(boom.Eigenschappen.AantalPersonen, 0u) << "the count is the one the last pack wrote";
    EXPECT_FALSE(TFrmPersoon::Vullen);
    EXPECT_TRUE(w.PnlAlignRechts->isVisible());
    EXPECT_FALSE(w.PnlInvisible->isVisible());
    EXPECT_TRUE(Aan(w, "MenuVensterGanaar"));
    EXPECT_TRUE(Aan(w, "ActPersoonVerwijder"));
    EXPECT_FALSE(Aan(w, "ActGotoVorige"));
    // The idle handler is the window's after a rebuild.
    EXPECT_EQ(IdleHandlerOwner(), &w);
}

TEST_F(TFrmPersoonTest, ReadOnlyModeCanBeSwitchedOnAndOffAgain)
{
    std::uint32_t nummer = 0;
    OpenBoom(3, &nummer);
    TFrmPersoon& w = Venster();
    w.show();
    w.ToonPersoon(false, false, false);
    auto* readOnly = qobject_cast<QAction*>(w.Control(QStringLiteral("mitReadOnly")));
    ASSERT_NE(readOnly, nullptr);
    EXPECT_TRUE(readOnly->isEnabled());
    EXPECT_TRUE(Aan(w, "ActBestandNieuw"));
    readOnly->trigger();
    EXPECT_TRUE(nsStirwen::ReadOnlyMode);
    EXPECT_TRUE(nsStirwen::ReadOnlyChoice); // the user's own choice, stored at exit
    EXPECT_TRUE(readOnly->isChecked());
    // The item has to stay enabled while the other editing commands go off, or the user could not
    // leave read-only mode again.
    EXPECT_TRUE(readOnly->isEnabled());
    EXPECT_FALSE(Aan(w, "ActBestandNieuw"));
    EXPECT_FALSE(Aan(w, "ActPersoonVerwijder"));
    readOnly->trigger();
    EXPECT_FALSE(nsStirwen::ReadOnlyMode);
    EXPECT_FALSE(nsStirwen::ReadOnlyChoice);
    EXPECT_FALSE(readOnly->isChecked());
    EXPECT_TRUE(Aan(w, "ActBestandNieuw"));
}

TEST_F(TFrmPersoonTest, ClosingTheTreeGoesBackToTheEmptyWindow)
{
    std::uint32_t nummer = 0;
    OpenBoom(2, &nummer);
    TFrmPersoon& w = Venster();
    w.show();
    w.ToonPersoon(false, false, false);
    // Ownership comes back to the test, which keeps the tree alive during the refresh. The window
    // is brought to its empty state by VerversScherm.
    std::unique_ptr<Stamboom> boom = w.NeemStamboom();
    ASSERT_NE(boom, nullptr);
    w.VerversScherm();
    EXPECT_EQ(w.Persoon(), nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("[Proef] Geen stamboom open"));
    EXPECT_TRUE(w.PnlInvisible->isVisible());
    EXPECT_FALSE(Aan(w, "ActPersoonVerwijder"));
    // Accepts no handler at all as well as one owned by another window.
    EXPECT_FALSE(HasIdleHandler() && IdleHandlerOwner() == &w);
}

TEST_F(TFrmPersoonTest, IdleHandlerOnlyWhileTheWindowIsActiveWithAnOpenTree)
{
    std::uint32_t nummer = 0;
    OpenBoom(2, &nummer);
    TFrmPersoon& w = Venster();
    w.show();
    w.activateWindow();
    // Activation is handled by the window system and arrives later, so the state is awaited and
    // not read at once.
    ASSERT_TRUE(WaitUntil([&] { return w.isActiveWindow(); }));
    EXPECT_EQ(IdleHandlerOwner(), &w);
    StirwenForm ander;
    ander.show();
    ander.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return !w.isActiveWindow(); }));
    EXPECT_NE(IdleHandlerOwner(), &w);
    w.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return w.isActiveWindow(); }));
    EXPECT_EQ(IdleHandlerOwner(), &w);
    // Without an open tree the refresh of the activation takes it away again.
    std::unique_ptr<Stamboom> boom = w.NeemStamboom();
    // Going to the other window and back gives w a new activation, whose refresh finds no tree.
    ander.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return !w.isActiveWindow(); }));
    w.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return w.isActiveWindow(); }));
    EXPECT_FALSE(HasIdleHandler());
}

TEST_F(TFrmPersoonTest, IdlePassShowsThePendingUpdateOnceAndAsksForNoMoreTime)
{
    int dialogen = 0;
    m_hoofdvensterDiensten->UpdateDialoog = [&](TFrmPersoon&) { ++dialogen; };
    TFrmPersoon& w = Venster();
    bool klaar = false;
    w.AppIdle(klaar);
    EXPECT_TRUE(klaar);
    EXPECT_EQ(dialogen, 0);
    TFrmPersoon::UpdateKlaar = true;
    // Two passes with one dialog as result: the first has to use up the pending state, or the
    // dialog would return at every idle moment.
    w.AppIdle(klaar);
    w.AppIdle(klaar);
    EXPECT_EQ(dialogen, 1);
    EXPECT_TRUE(klaar);
}

TEST_F(TFrmPersoonTest, HintNumberSetsTheStatusImageWhileHintsAreOn)
{
    TFrmPersoon& w = Venster();
    // While hints are off even a valid number is ignored, so the image keeps its starting value
    // -1.
    nsStirwenSettings::PreferencesScreenMain.ShowHint = false;
    w.DoHint(QStringLiteral("4"));
    EXPECT_EQ(w.StatusBeeld(), -1);
    nsStirwenSettings::PreferencesScreenMain.ShowHint = true;
    w.DoHint(QStringLiteral("4"));
    EXPECT_EQ(w.StatusBeeld(), 4);
    // Text that is no number leaves the image alone: 4 stays until the hint "3" replaces it.
    w.DoHint(QStringLiteral("Geen getal"));
    EXPECT_EQ(w.StatusBeeld(), 4);
    w.DoHint(QStringLiteral("3"));
    EXPECT_EQ(w.StatusBeeld(), 3);
}
