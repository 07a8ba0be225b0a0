/*
 * Checks the status bar in two layers: the Statusbalk functions that turn a person record into
 * panel texts and choose the online picture, and then the live bar, its progress display and the
 * reference popup in a window. The window tests call Open(), which loads a generated tree and
 * fills m_personen, then change a setting, a service or the history, have the window refill the
 * bar or popup, and read the widgets back. TestMode, OnlineState and Reference are global and
 * cleared in TearDown(); tests that change ShowHint put it back themselves.
 */
#include "BoomVensterFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "mainwindow/Statusbalk.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoredRecords.h"
#include "tree/nsStamboomSettings.h"

#include <QAction>
#include <QApplication>
#include <QStatusTipEvent>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

// ---- the texts of the panels

PERSOON Persoon(std::uint32_t nummer, const char* toegevoegd, const char* tijd, std::uint8_t herkomst,
                const char* gewijzigd = "", const char* wijzigTijd = "")
{
    // The number is what the id panel shows; 0 makes the record count as empty.
    PERSOON p(nummer);
    p.AanmaakDatum = objDate::Parse(QString::fromLatin1(toegevoegd));
    p.AanmaakTijd = objTime::Parse(QString::fromLatin1(tijd));
    // Of the values used below, 2 brings the GEDCOM mark and 1 does not.
    p.Herkomst = herkomst;
    p.WijzigDatum = objDate::Parse(QString::fromLatin1(gewijzigd));
    p.WijzigTijd = objTime::Parse(QString::fromLatin1(wijzigTijd));
    return p;
}

QString Datum(const char* tekst)
{
    // Builds the expected date with the program's own formatter, so these tests check how the
    // panel text is put together and not how a numeric date is written.
    return objDate(objDate::Parse(QString::fromLatin1(tekst))).Text(DateTextType::Numeric);
}

TEST(StatusbalkTeksten, NoDateAddedLeavesTheNewPanelEmptyWhateverTimeOrOrigin)
{
    // Time 9:05 and origin 2 are both given, yet neither may show: without a date added the whole
    // panel stays empty, while the number still appears.
    const Statusbalk::Teksten t = Statusbalk::PersoonTeksten(Persoon(5, "", "9:05", 2));
    EXPECT_EQ(t.nieuw, QString());
    EXPECT_EQ(t.wijzig, QString());
    EXPECT_EQ(t.id, QStringLiteral("Intern#: 5"));
}

TEST(StatusbalkTeksten, AddedChangedAndGedcomMark)
{
    // Time is optional and padded to two digits: 9:05 becomes " 09:05" after the date. The changed
    // panel follows its own date, so the last case fills it although the added panel is empty.
    struct Geval
    {
        PERSOON persoon;
        QString nieuw;
        QString wijzig;
    } gevallen[] = {
        {Persoon(5, "3-4-1999", "", 1), QStringLiteral("Toegevoegd ") + Datum("3-4-1999"), QString()},
        {Persoon(5, "3-4-1999", "9:05", 1), QStringLiteral("Toegevoegd ") + Datum("3-4-1999") + " 09:05",
         QString()},
        // Imported from GEDCOM: a blank and " (GEDCOM)", so two blanks before the mark.
        {Persoon(5, "3-4-1999", "", 2), QStringLiteral("Toegevoegd ") + Datum("3-4-1999") + "  (GEDCOM)",
         QString()},
        {Persoon(5, "3-4-1999", "23:59", 2, "1-1-2001", "7:30"),
         QStringLiteral("Toegevoegd ") + Datum("3-4-1999") + " 23:59  (GEDCOM)",
         QStringLiteral("Gewijzigd ") + Datum("1-1-2001") + " 07:30"},
        {Persoon(5, "", "", 0, "1-1-2001", ""), QString(), QStringLiteral("Gewijzigd ") + Datum("1-1-2001")},
    };
    for (const Geval& g : gevallen) {
        const Statusbalk::Teksten t = Statusbalk::PersoonTeksten(g.persoon);
        EXPECT_EQ(t.nieuw, g.nieuw);
        EXPECT_EQ(t.wijzig, g.wijzig);
    }
}

TEST(StatusbalkTeksten, NumberIsGroupedByTheLocaleAndAnEmptyRecordShowsNothing)
{
    // The locale is passed in, so the grouping expected here does not depend on the machine that
    // runs the test.
    EXPECT_EQ(Statusbalk::PersoonTeksten(Persoon(1234567, "", "", 0), QLocale(QLocale::Dutch)).id,
              QStringLiteral("Intern#: 1.234.567"));
    EXPECT_EQ(Statusbalk::PersoonTeksten(Persoon(1234567, "", "", 0), QLocale(QLocale::English)).id,
              QStringLiteral("Intern#: 1,234,567"));
    // Number 0 outweighs everything else in the record: dates, time and origin are filled in and
    // still no panel gets text.
    const Statusbalk::Teksten leeg =
        Statusbalk::PersoonTeksten(Persoon(0, "3-4-1999", "9:05", 2, "1-1-2001"));
    EXPECT_TRUE(leeg.nieuw.isEmpty() && leeg.wijzig.isEmpty() && leeg.id.isEmpty());
}

TEST(StatusbalkTeksten, OnlinePictureOnlyInTestModeWithATree)
{
    struct Geval
    {
        bool test, open, vol;
        int staat;
        // The picture number, with -1 for no picture.
        int beeld;
    } gevallen[] = {
        {false, true, true, 0, -1}, {false, true, false, 0, -1}, {true, false, true, 0, -1},
        {true, true, true, 0, 10},  {true, true, true, 3, 10},   {true, true, false, 0, 12},
        {true, true, false, 2, -1}, {true, true, false, 3, -1},
    };
    // Test mode and an open tree are both required. A full queue then gives 10 whatever the state,
    // as states 0 and 3 show; without a full queue state 0 gives 12, and states 2 and 3 give
    // nothing.
    for (const Geval& g : gevallen)
        EXPECT_EQ(Statusbalk::OnlineBeeld(g.test, g.open, g.vol, g.staat), g.beeld)
            << g.test << g.open << g.vol << " state " << g.staat;
}

// ---- the bar of the window

class StatusbalkVenster : public BoomVensterFixture
{
protected:
    void TearDown() override
    {
        // Cleared here and not at the end of a test, so a failed ASSERT cannot carry the values
        // over to the next test.
        nsStirwen::TestMode = false;
        nsStirwen::OnlineState = 0;
        nsStamboomSettings::Settings().Reference = 0;
        BoomVensterFixture::TearDown();
    }

    // The window with a generated tree of n persons open; m_personen in display order.
    void Open(std::uint32_t n)
    {
        const QString pad = BewaardeBoom(QStringLiteral("Status.stwf"), n);
        Venster().show();
        ASSERT_TRUE(Venster().OpenBestand(pad, false));
        // Appends to the list, so a test calls Open() once. Entry i is then the number of the
        // person at place i, which the tests use as p[i].
        for (std::uint32_t i = 0; i < n; ++i)
            m_personen.push_back(Venster().Boom()->Personenlijst().SortedAt(i));
    }
    QLabel* Paneel(int i) { return Venster().StatusPaneel(i); }
    QString Label(std::uint32_t persoon)
    {
        return Venster().Boom()->PersoonLabel(Venster().Boom()->GeefPersoon(persoon), false);
    }
    // The person items of the popup (separators left out).
    std::vector<std::uint32_t> Items()
    {
        // Keeps the order of the menu, since the tests compare the order as well as the contents.
        // Each person item carries its number as the data of its action.
        std::vector<std::uint32_t> uit;
        for (QAction* a : Venster().pupReferentie->actions())
            if (!a->isSeparator()) uit.push_back(a->data().toUInt());
        return uit;
    }

    std::vector<std::uint32_t> m_personen;
};

TEST_F(StatusbalkVenster, SevenPanelsShareTheBarInTheirRatioFilledForTheShownPerson)
{
    Open(5);
    // The designed widths. Divided by the first they give the expected ratios: 200 / 300 is about
    // 0.67, 50 / 300 about 0.17 and 150 / 300 is 0.5.
    const int breedten[] = {300, 200, 200, 50, 50, 150, 16};
    for (int i = 0; i < 7; ++i) ASSERT_NE(Paneel(i), nullptr);
    // An index past the last panel answers null.
    EXPECT_EQ(Paneel(7), nullptr);
    // At any window width the panels lie side by side inside the bar, in the
    // ratio of their designed widths; the online panel keeps its picture's width.
    QStatusBar* balk = Venster().Binnen->statusBar();
    // The designed widths add up to 966, so one window is narrower than that and the other wider:
    // the panels have to shrink as well as grow.
    for (const int breedte : {700, 1366}) {
        SCOPED_TRACE(breedte);
        Venster().resize(breedte, Venster().height());
        // Lets the pending layout work run before the positions are read.
        QApplication::processEvents();
        // Carries the right edge of the panel before, so each panel must start at or beyond it.
        int rechts = 0;
        for (int i = 0; i < 7; ++i) {
            // Mapped to the bar, so that all panels are compared in the same coordinates whatever
            // widget they sit in.
            const QRect vak(Paneel(i)->mapTo(balk, QPoint()), Paneel(i)->size());
            EXPECT_GE(vak.left(), rechts) << i;
            EXPECT_LE(vak.right(), balk->width()) << i;
            rechts = vak.right();
        }
        EXPECT_EQ(Paneel(6)->width(), 16);
        // Leaves out panel 6, which has a fixed width and so does not follow the ratio.
        for (int i = 1; i < 6; ++i)
            EXPECT_NEAR(double(Paneel(i)->width()) / Paneel(0)->width(), double(breedten[i]) / breedten[0], 0.05)
                << i;
    }
    // A long text never widens its panel.
    const int voor = Paneel(0)->width();
    Paneel(0)->setText(QString(400, u'x'));
    QApplication::processEvents();
    EXPECT_EQ(Paneel(0)->width(), voor);
    // Also replaces the row of x's with the real text.
    Venster().VulStatusbalk();
    const std::uint32_t nummer = Venster().Persoon()->Nummer();
    EXPECT_EQ(Paneel(2)->text(), QStringLiteral("Intern#: ") + QLocale().toString(nummer));
    // Outside test mode no picture in the online panel, whatever the queue holds.
    m_hoofdvensterDiensten->WachtrijVol = [](const Stamboom&) { return true; };
    Venster().VulStatusbalk();
    EXPECT_EQ(Paneel(6)->property("ImageIndex").toInt(), -1);
    nsStirwen::TestMode = true;
    Venster().VulStatusbalk();
    EXPECT_EQ(Paneel(6)->property("ImageIndex").toInt(), 10);
    // An empty service counts as a queue that is not full, so the picture falls back to what
    // OnlineState says.
    m_hoofdvensterDiensten->WachtrijVol = {};
    nsStirwen::OnlineState = 0;
    Venster().VulStatusbalk();
    EXPECT_EQ(Paneel(6)->property("ImageIndex").toInt(), 12);
    nsStirwen::OnlineState = 2;
    Venster().VulStatusbalk();
    EXPECT_EQ(Paneel(6)->property("ImageIndex").toInt(), -1);
}

// A status tip that names the interaction panel's picture ("2" over a report
// item) sets that picture and never stands in the bar as text; a text does.
TEST_F(StatusbalkVenster, NumberedStatusTipsSetThePictureAndShowNoNumber)
{
    Open(3);
    const bool hints = nsStirwenSettings::PreferencesScreenMain.ShowHint;
    nsStirwenSettings::PreferencesScreenMain.ShowHint = true;
    QStatusBar* balk = Venster().Binnen->statusBar();
    QWidget* bron = Venster().PageMain;
    balk->clearMessage();
    QStatusTipEvent nummer(QStringLiteral("2"));
    // QApplication passes a status tip up through the parents until one accepts it, so an event
    // sent to the page reaches the window around it. sendEvent() returns after delivery, so the
    // result can be read at once.
    QApplication::sendEvent(bron, &nummer);
    EXPECT_EQ(balk->currentMessage(), QString());
    EXPECT_EQ(Paneel(3)->property("ImageIndex").toInt(), 2);
    QStatusTipEvent tekst(QStringLiteral("Rapport maken"));
    QApplication::sendEvent(bron, &tekst);
    EXPECT_EQ(balk->currentMessage(), QStringLiteral("Rapport maken"));
    nsStirwenSettings::PreferencesScreenMain.ShowHint = hints;
}

TEST_F(StatusbalkVenster, HistoryGivesTheBarItsHintAndPointer)
{
    Open(5);
    const bool hints = nsStirwenSettings::PreferencesScreenMain.ShowHint;
    nsStirwenSettings::PreferencesScreenMain.ShowHint = true;
    // The second argument decides whether the step enters the history: after false the bar has no
    // hint, after true below it has one.
    Venster().GaNaarPersoon(m_personen[0], false);
    QStatusBar* balk = Venster().Binnen->statusBar();
    EXPECT_TRUE(balk->toolTip().isEmpty());
    EXPECT_EQ(balk->property("Cursor").toInt(), 0);
    Venster().GaNaarPersoon(m_personen[1], true);
    EXPECT_FALSE(balk->toolTip().isEmpty());
    EXPECT_EQ(balk->property("Cursor").toInt(), 2);
    // Hint and pointer part ways here: the bar keeps its tool tip as long as there is history, but
    // the pointer needs ShowHint as well and goes back to 0.
    nsStirwenSettings::PreferencesScreenMain.ShowHint = false;
    Venster().VulStatusbalk();
    EXPECT_FALSE(balk->toolTip().isEmpty());
    EXPECT_EQ(balk->property("Cursor").toInt(), 0);
    nsStirwenSettings::PreferencesScreenMain.ShowHint = hints;
}

TEST_F(StatusbalkVenster, ProgressOnShowsABarAndOffResetsPositionAndBorder)
{
    Open(3);
    // The relatives of the person shown keep the panel on until they are in.
    ASSERT_TRUE(WachtOpVerwanten());
    QProgressBar* balk = Venster().StatusVoortgang();
    ASSERT_NE(balk, nullptr);
    EXPECT_FALSE(balk->isVisible());
    Venster().StatusVoortgangAan();
    EXPECT_TRUE(balk->isVisible());
    EXPECT_EQ(Paneel(4)->frameShape(), QFrame::Box);
    // Moves the bar away from its resting state, so the zeros checked below can only come from the
    // reset.
    balk->setRange(0, 40);
    balk->setValue(25);
    Venster().StatusVoortgangUit();
    EXPECT_FALSE(balk->isVisible());
    EXPECT_EQ(balk->value(), 0);
    EXPECT_EQ(balk->minimum(), 0);
    EXPECT_EQ(balk->maximum(), 0);
    EXPECT_EQ(Paneel(4)->frameShape(), QFrame::NoFrame);
    // The window's general refresh turns it back into text as well.
    Venster().StatusVoortgangAan();
    Venster().VerversScherm();
    EXPECT_FALSE(balk->isVisible());
    EXPECT_EQ(Paneel(4)->frameShape(), QFrame::NoFrame);
}

// ---- the popup of the reference person and the history

TEST_F(StatusbalkVenster, PopupListsTheReferenceFirstThenForwardAndBackEachOnce)
{
    Open(8);
    const auto& p = m_personen;
    nsStamboomSettings::Settings().Reference = p[0];
    Venster().GaNaarPersoon(p[2], false);
    auto& vooruit = Venster().Vooruit();
    auto& terug = Venster().Terug();
    // Empties both stacks, so nothing left from opening the tree gets into the list.
    vooruit = {};
    terug = {};
    vooruit.push(p[2]);
    vooruit.push(p[1]); // the most recent forward step
    terug.push(p[3]);
    terug.push(987654); // no such person
    terug.push(p[0]);   // the reference person
    terug.push(p[1]);   // listed already
    Venster().pupReferentiePopup();
    // The reference p[0] comes first, then the forward stack from its top, p[1] and p[2]. The back
    // stack gives p[1] and p[0], both listed already, then 987654, which has no person, and last
    // p[3].
    EXPECT_EQ(Items(), (std::vector<std::uint32_t>{p[0], p[1], p[2], p[3]}));
    const QList<QAction*> items = Venster().pupReferentie->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[0]->text(), Label(p[0]));
    EXPECT_TRUE(items[1]->isSeparator());
    // The check mark belongs to the person now shown, p[2].
    EXPECT_TRUE(Venster().ZoekReferentieItem(p[2])->isChecked());
    EXPECT_FALSE(Venster().ZoekReferentieItem(p[3])->isChecked());
    // A person without an item in the popup gives null.
    EXPECT_EQ(Venster().ZoekReferentieItem(p[5]), nullptr);
    // The stacks are read from copies.
    EXPECT_EQ(terug.size(), 4u);
    EXPECT_EQ(vooruit.size(), 2u);
    // Choosing an item goes to its person.
    Venster().ZoekReferentieItem(p[3])->trigger();
    EXPECT_EQ(Venster().Persoon()->Nummer(), p[3]);
}

TEST_F(StatusbalkVenster, PopupExaminesAtMostTwentyFiveHistoryEntries)
{
    Open(40);
    const auto& p = m_personen;
    // Shows a person that is not pushed on the back stack. Reference is not set either, so the
    // popup holds history alone.
    Venster().GaNaarPersoon(p[39], false);
    auto& terug = Venster().Terug();
    terug = {};
    for (int i = 0; i < 30; ++i)
        terug.push(p[i]);
    Venster().pupReferentiePopup();
    std::vector<std::uint32_t> verwacht;
    // The last one pushed is on top, so the 25 entries examined run from p[29] down to p[5]; p[4]
    // to p[0] are left out.
    for (int i = 29; i >= 5; --i)
        verwacht.push_back(p[i]);
    EXPECT_EQ(Items(), verwacht);
    // Duplicates among the first 25 make the list shorter; later entries do not step in.
    terug.push(p[29]);
    terug.push(p[28]);
    Venster().pupReferentiePopup();
    verwacht = {p[28], p[29]};
    // The top is now p[28], p[29], and then the old run from p[29]. The 25 entries examined are
    // these two and the 23 from p[29] to p[7]; two of those are duplicates, which leaves 23
    // persons and keeps p[6] out.
    for (int i = 27; i >= 7; --i)
        verwacht.push_back(p[i]);
    EXPECT_EQ(Items(), verwacht);
}

} // namespace
