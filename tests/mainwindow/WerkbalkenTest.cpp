// The nine tool bars of the main window: the stored places read as rows and
// the order within a row, the default layout, the arrangement kept over a
// close and a new start, and every change stored while the window stays open,
// on the real window.

#include "MainWindowFixture.h"

#include "base/nsStirwen.h"
#include "mainwindow/Werkbalken.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

using Nsprogrammasettings::ProgramSettings;
using Nsprogrammasettings::TMainScreen;

namespace {

using Rijen = std::vector<QStringList>;

// The rows as the window shows them: shown bars only, grouped by their top
// edge, left to right.
Rijen GetoondeRijen(TFrmPersoon& w)
{
    // Pending layout and show events are served first, so the positions read below are those of
    // the finished layout.
    QApplication::processEvents();
    std::vector<std::tuple<int, int, QString>> balken;
    for (const Werkbalk& b : kWerkbalken) {
        auto* balk = qobject_cast<QToolBar*>(w.Control(QString::fromLatin1(b.naam)));
        // A bar that cannot be found records a failure without ending the helper; the null check
        // on the next line lets the other bars still be gathered.
        EXPECT_NE(balk, nullptr) << b.naam;
        if (balk && balk->isVisible()) balken.emplace_back(balk->y(), balk->x(), balk->objectName());
    }
    // Tuples compare on y, then x, then name. Bars at (y 0, x 120), (y 30, x 0) and (y 0, x 0)
    // sort to x 0 and x 120 of the top row, then the bar at y 30: two rows.
    std::sort(balken.begin(), balken.end());
    Rijen rijen;
    for (std::size_t k = 0; k < balken.size(); ++k) {
        // Bars belong to one row only if their y is exactly equal. The k == 0 test must come
        // first: it keeps k - 1 from wrapping and makes sure rijen.back() has a row to append to.
        if (k == 0 || std::get<0>(balken[k]) != std::get<0>(balken[k - 1])) rijen.emplace_back();
        rijen.back().append(std::get<2>(balken[k]));
    }
    return rijen;
}

class WerkbalkenTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The defaults of the window keys: what a missing settings file reads as.
        const Nsprogrammasettings::TProgramSettings bewaard = ProgramSettings;
        // Reading fills the global ProgramSettings, so the fixture's values are set aside first
        // and put back afterwards. Only MainScreen then keeps the defaults.
        Nsprogrammasettings::ReadProgramSettings(m_dir.FilePath(QStringLiteral("ontbreekt.ini")));
        m_standaard = ProgramSettings.MainScreen;
        ProgramSettings = bewaard;
        ProgramSettings.MainScreen = m_standaard;
    }
    void TearDown() override
    {
        // The window was built on the fixture's m_hoofdvensterDiensten, so it is destroyed before
        // the base class takes its own state down.
        m_venster.reset();
        MainWindowFixture::TearDown();
    }

    // A new window through its start-up, without a tree.
    TFrmPersoon& Start()
    {
        // Without this reset the assignment below would build the second window while the first
        // still exists, and two main windows would share the global settings for a moment.
        m_venster.reset();
        m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        m_venster->show();
        EXPECT_TRUE(m_venster->Opstarten(QString()));
        // A fixed, wide size gives the nine bars room side by side, whatever size the start-up
        // chose. The expected rows count on it.
        m_venster->resize(1800, 700);
        QApplication::processEvents();
        return *m_venster;
    }

    // Closing stores the layout; the next start reads the settings file anew.
    void SluitEnLeesIn()
    {
        // The order matters: the layout can only be stored while the window exists, and MainScreen
        // is emptied before reading so that a value left in memory cannot pass for one from the
        // file.
        m_venster->VensterIndelingBewaren();
        m_venster.reset();
        ProgramSettings.MainScreen = TMainScreen{};
        Nsprogrammasettings::ReadProgramSettings();
    }

    std::unique_ptr<TFrmPersoon> m_venster;
    // The defaults as read in SetUp; the table test starts each case from this copy.
    TMainScreen m_standaard;
};

const QStringList kStandaardRij = {"TBBestand",   "TBExtra",   "TBPersoon", "TBGoto", "TBVenster",
                                   "TBOverzicht", "TBFamilie", "TBZoek",    "TBHelp"};

TEST_F(WerkbalkenTest, StoredPlacesBecomeRowsAndOrderAndSurviveACloseAndAStart)
{
    using S = TMainScreen;
    // {left, top} of the six bars with a place of their own.
    struct Plaats
    {
        // Pointers to members let one table row name the pair of settings it writes, so a single
        // loop can fill in the places of different bars.
        std::int32_t S::*links;
        std::int32_t S::*boven;
        std::int32_t l, t;
    };
    // The returned function holds its own copy of the list, because the parameter p is gone by the
    // time a case is applied.
    const auto plaatsen = [](std::vector<Plaats> p) {
        return [p](S& s) {
            for (const Plaats& x : p) {
                s.*x.links = x.l;
                s.*x.boven = x.t;
            }
        };
    };
    // TBExtra, TBPersoon and TBVenster get no place here: the first two are expected right behind
    // TBBestand, the last behind TBGoto. In the last case the lefts 11, 50, 100, 200, 300 and 900
    // order TBGoto, TBHelp, TBZoek, TBFamilie, TBOverzicht and TBBestand, with the followers
    // slipped in behind their leaders.
    const struct
    {
        const char* wat;
        std::function<void(S&)> zet;
        Rijen verwacht;
    } gevallen[] = {
        {"the defaults", [](S&) {}, {kStandaardRij}},
        {"two rows",
         plaatsen({{&S::ToolBarFileLeft, &S::ToolBarFileTop, 11, 2},
                   {&S::ToolBarGoToLeft, &S::ToolBarGoToTop, 227, 40},
                   {&S::ToolBarReportLeft, &S::ToolBarReportTop, 415, 40},
                   {&S::ToolBarFamilyLeft, &S::ToolBarFamilyTop, 593, 2},
                   {&S::ToolBarSearchLeft, &S::ToolBarSearchTop, 721, 2},
                   {&S::ToolBarHelpLeft, &S::ToolBarHelpTop, 745, 40}}),
         {{"TBBestand", "TBExtra", "TBPersoon", "TBFamilie", "TBZoek"},
          {"TBGoto", "TBVenster", "TBOverzicht", "TBHelp"}}},
        {"a bar hidden",
         [](S& s) { s.ToolBarGotoVisible = false; },
         {{"TBBestand", "TBExtra", "TBPersoon", "TBVenster", "TBOverzicht", "TBFamilie", "TBZoek",
           "TBHelp"}}},
        {"left values out of order",
         plaatsen({{&S::ToolBarFileLeft, &S::ToolBarFileTop, 900, 2},
                   {&S::ToolBarGoToLeft, &S::ToolBarGoToTop, 11, 2},
                   {&S::ToolBarReportLeft, &S::ToolBarReportTop, 300, 2},
                   {&S::ToolBarFamilyLeft, &S::ToolBarFamilyTop, 200, 2},
                   {&S::ToolBarSearchLeft, &S::ToolBarSearchTop, 100, 2},
                   {&S::ToolBarHelpLeft, &S::ToolBarHelpTop, 50, 2}}),
         {{"TBGoto", "TBVenster", "TBHelp", "TBZoek", "TBFamilie", "TBOverzicht", "TBBestand", "TBExtra",
           "TBPersoon"}}},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        // The previous case left its own layout in ProgramSettings, so each case begins again from
        // the defaults.
        ProgramSettings.MainScreen = m_standaard;
        g.zet(ProgramSettings.MainScreen);
        EXPECT_EQ(GetoondeRijen(Start()), g.verwacht) << "read at start-up";
        SluitEnLeesIn();
        TFrmPersoon& w = Start();
        EXPECT_EQ(GetoondeRijen(w), g.verwacht) << "after a close and a new start";
        // A hidden bar comes back at its own place.
        if (auto* ganaar = qobject_cast<QToolBar*>(w.Control(QStringLiteral("TBGoto"))); ganaar->isHidden()) {
            // Only the case that hides TBGoto gets here. Its other settings are the defaults, so
            // showing the bar must give the full standard row, with TBGoto between TBPersoon and
            // TBVenster.
            ganaar->show();
            EXPECT_EQ(GetoondeRijen(w), Rijen{kStandaardRij});
        }
    }
}

TEST_F(WerkbalkenTest, DefaultLayoutPutsAllNineInOneRowInTheTableOrder)
{
    // Three kinds of disorder at once: a bar on another row, a first bar with a left value far to
    // the right, and a hidden bar. The command has to undo them all.
    ProgramSettings.MainScreen.ToolBarHelpTop = 40;
    ProgramSettings.MainScreen.ToolBarFileLeft = 2000;
    ProgramSettings.MainScreen.ToolBarSearchVisible = false;
    TFrmPersoon& w = Start();
    // If the window already showed the standard row, the checks after the command would prove
    // nothing.
    ASSERT_NE(GetoondeRijen(w), Rijen{kStandaardRij});
    w.StandaardformaatHoofdschermClick();
    // The size is set again so that the rows are measured at the same width as in Start().
    w.resize(1800, 700);
    EXPECT_EQ(GetoondeRijen(w), Rijen{kStandaardRij});
    SluitEnLeesIn();
    EXPECT_EQ(GetoondeRijen(Start()), Rijen{kStandaardRij});
}

// The window keys as the settings file holds them now.
TMainScreen InHetBestand()
{
    // Reading goes through the global settings, so they are saved whole and restored. The running
    // window then notices nothing of this look into the file, however often it is repeated.
    const Nsprogrammasettings::TProgramSettings inGeheugen = ProgramSettings;
    ProgramSettings.MainScreen = TMainScreen{};
    Nsprogrammasettings::ReadProgramSettings();
    const TMainScreen uit = ProgramSettings.MainScreen;
    ProgramSettings = inGeheugen;
    return uit;
}

// Serves events until the settings file holds what klaar asks, at most 3 s.
bool WachtOpBestand(const std::function<bool(const TMainScreen&)>& klaar)
{
    QElapsedTimer klok;
    klok.start();
    while (klok.elapsed() < 3000) {
        // Timers and posted events of the window only run while events are served, so a plain
        // sleep would wait in vain. Each round serves them for at most 20 ms and then reads the
        // file again.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (klaar(InHetBestand())) return true;
    }
    return false;
}

TEST_F(WerkbalkenTest, EveryChangeOfTheBarsReachesTheSettingsFileWhileTheWindowStaysOpen)
{
    TFrmPersoon& w = Start();
    const auto balk = [&w](const char* naam) { return qobject_cast<QToolBar*>(w.Control(QString::fromLatin1(naam))); };
    using S = TMainScreen;
    // The steps build on each other and cannot be reordered: the third shows the bar that the
    // first hid, and the fifth takes away the row break that the fourth put in.
    const struct
    {
        const char* wat;
        std::function<void()> doe;
        std::function<bool(const S&)> bewaard;
    } stappen[] = {
        {"a bar hidden", [&] { balk("TBGoto")->hide(); }, [](const S& s) { return !s.ToolBarGotoVisible; }},
        {"another bar hidden", [&] { balk("TBZoek")->hide(); },
         [](const S& s) { return !s.ToolBarGotoVisible && !s.ToolBarSearchVisible; }},
        {"a hidden bar shown again", [&] { balk("TBGoto")->show(); },
         [](const S& s) { return s.ToolBarGotoVisible && !s.ToolBarSearchVisible; }},
        // As a drag to a row of its own under the others leaves it.
        {"a bar moved to a second row",
         [&] {
             // A break before TBHelp starts a new row there.
             w.Binnen->insertToolBarBreak(balk("TBHelp"));
             balk("TBHelp")->show();
         },
         [](const S& s) {
             // Tops are compared with each other and not with fixed numbers, as the height of a
             // row depends on style and font. TBFamilie must stay level with TBBestand, so only
             // TBHelp may have moved.
             return s.ToolBarHelpTop > s.ToolBarFileTop && s.ToolBarFamilyTop == s.ToolBarFileTop;
         }},
        {"a bar moved before the first",
         [&] {
             w.Binnen->removeToolBarBreak(balk("TBHelp"));
             w.Binnen->insertToolBar(balk("TBBestand"), balk("TBHelp"));
         },
         [](const S& s) {
             return s.ToolBarHelpTop == s.ToolBarFileTop && s.ToolBarHelpLeft < s.ToolBarFileLeft;
         }},
        {"the default layout", [&] { w.StandaardformaatHoofdschermClick(); },
         [](const S& s) {
             return s.ToolBarHelpTop == s.ToolBarFileTop && s.ToolBarHelpLeft > s.ToolBarSearchLeft &&
                    s.ToolBarSearchLeft > s.ToolBarFileLeft;
         }},
    };
    for (const auto& stap : stappen) {
        SCOPED_TRACE(stap.wat);
        // Were the condition already true, the wait below would succeed at once without any store
        // having taken place.
        ASSERT_FALSE(stap.bewaard(InHetBestand())) << "the file holds it before the change";
        stap.doe();
        EXPECT_TRUE(WachtOpBestand(stap.bewaard));
        EXPECT_TRUE(w.isVisible());
    }
    // What the file holds is what the next start shows.
    const Rijen voor = GetoondeRijen(w);
    // Unlike SluitEnLeesIn(), this does not call VensterIndelingBewaren(), so the next start has
    // to live on what was stored while the window was open.
    m_venster.reset();
    ProgramSettings.MainScreen = TMainScreen{};
    Nsprogrammasettings::ReadProgramSettings();
    EXPECT_EQ(GetoondeRijen(Start()), voor);
}

TEST_F(WerkbalkenTest, AResizeOrAHiddenWindowStoresNothing)
{
    TFrmPersoon& w = Start();
    // The start settles first.
    QElapsedTimer klok;
    klok.start();
    // A store set off by the start itself must be over before the file is removed, or it would put
    // the file back and fail the test.
    while (klok.elapsed() < 2 * Werkbalken::Wachter::kRustMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString pad = nsStirwen::ProgramSettingsPath();
    // With the file gone, its mere existence later shows that something was written, even if the
    // values were unchanged.
    QFile::remove(pad);
    w.resize(900, 600);
    w.hide();
    w.show();
    w.resize(1800, 700);
    klok.restart();
    // Longer than the rest time, so that a store set off by the resizing or hiding would have had
    // time to appear.
    while (klok.elapsed() < 3 * Werkbalken::Wachter::kRustMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(QFile::exists(pad));
    // A change after that is stored.
    qobject_cast<QToolBar*>(w.Control(QStringLiteral("TBHelp")))->hide();
    // This also shows that storing still works, so the absent file above was not due to a watcher
    // that had stopped.
    EXPECT_TRUE(WachtOpBestand([](const TMainScreen& s) { return !s.ToolBarHelpVisible; }));
}

} // namespace
