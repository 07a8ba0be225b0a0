/*
 * Tests the calendar of birth and death anniversaries with its second tab, a table of holidays by
 * year, and the window that holds them both. The fixture makes four persons with chosen dates, and
 * each test builds a calendar on that tree and reads its list, its grids or the report it writes.
 * Selecting an anniversary moves the holiday table to the year of the event. Showing a person goes
 * out through a callback, and the program may answer by calling VolgPersoon, which fills the
 * calendar again when the tree has changed. The limits, the callback and the key source are shared
 * by the whole program, so the fixture saves or clears them around each test.
 */
#include "ui/personenlijst/TcmpKalender.h"

#include "ProefPopups.h"
#include "SamenvattingBoom.h"
#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"
#include "platform/VclTypes.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/EventWait.h"
#include "support/KeyPress.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TFrmkalender.h"
#include "ui/rapporten/RapportIntern.h"
#include "../grid/PersoonPlaatjes.h"

#include <QCursor>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Together they give five entries, since Markup has both a birth and a death. The years 326 and
// 4099 lie at the ends of the holiday table.
enum : std::uint32_t
{
    Jarig = 1,  // born today, in 1900
    Markup = 2, // a name with markup, born and died
    Vroeg = 3,  // born in 326
    Laat = 4,   // born in 4099
};

// Personen is not called by SetUp, so that a test can also start from a tree without dates.
class Kalender : public SamenvattingBoom
{
protected:
    void SetUp() override
    {
        SamenvattingBoom::SetUp();
        m_grenzen = nsStirwenSettings::PreferencesScreenCalendar;
        // Cleared limits let every dated person into the calendar. A limit left over from
        // elsewhere would change the counts the tests expect.
        nsStirwenSettings::PreferencesScreenCalendar = {};
        TcmpKalender::ZetDiensten({[this](std::uint32_t p, bool voorgrond) {
            // The call is recorded first and then handed to bijNavigatie, which lets a test change
            // the tree while the calendar is still busy with its own navigation.
            getoond.push_back({p, voorgrond});
            if (bijNavigatie) bijNavigatie(p);
        }});
        m_toetsen = ZetShiftStateSource([this] { return toetsen; });
    }
    void TearDown() override
    {
        ZetShiftStateSource(m_toetsen);
        TcmpKalender::ZetDiensten({});
        ZetIdleHandler({});
        nsStirwenSettings::PreferencesScreenCalendar = m_grenzen;
        SamenvattingBoom::TearDown();
    }
    void Personen()
    {
        const objDate vandaag(objDate::Today());
        // The birthday is made from the current date, so the test finds an anniversary of today on
        // whatever day it runs.
        Mens(Jarig, 1, QStringLiteral("Jan"), QStringLiteral("Jarig"), [&](PERSOON& p) {
            p.GeboorteDatum = Dag(static_cast<int>(vandaag.Day()), static_cast<int>(vandaag.Month()), 1900);
        });
        Mens(Markup, 1, QStringLiteral("<b>x</b>"), QStringLiteral("A & B"), [&](PERSOON& p) {
            p.GeboorteDatum = Dag(1, 1, 1950);
            p.OverlijdensDatum = Dag(2, 2, 2000);
        });
        Mens(Vroeg, 0, QStringLiteral("Vroeg"), QStringLiteral("Oud"),
             [&](PERSOON& p) { p.GeboorteDatum = Dag(3, 3, 326); });
        Mens(Laat, 0, QStringLiteral("Laat"), QStringLiteral("Nieuw"),
             [&](PERSOON& p) { p.GeboorteDatum = Dag(4, 4, 4099); });
        Laad();
    }
    // The grid row of a person's entry of a kind; 0 when it has none.
    static int RijVan(const TcmpKalender& k, std::uint32_t persoon, std::int32_t soort = KalenderGeboorte)
    {
        // Entry i stands in grid row i + 1 because row 0 holds the headings. That is also why 0
        // can mean that there is no such entry.
        for (std::size_t i = 0; i < k.Lijst().Aantal(); ++i)
            if (k.Lijst().Regel(i).Persoon == persoon && k.Lijst().Regel(i).Soort == soort)
                return static_cast<int>(i) + 1;
        return 0;
    }

    nsStirwen::PrivacyScope m_privacy{false};
    std::vector<std::pair<std::uint32_t, bool>> getoond;
    // Empty in most tests, and the callback checks for that before it calls.
    std::function<void(std::uint32_t)> bijNavigatie;
    TShiftState toetsen = 0;
    ShiftStateSource m_toetsen;
    nsStirwenSettings::TPreferencesScreenCalendar m_grenzen;
};

} // namespace

TEST_F(Kalender, CellsShowTodayInBoldAndMarkupAsText)
{
    Personen();
    TcmpKalender k(nullptr, boom.get());
    TAdvStringGrid* g = k.GrdKalender;
    ASSERT_EQ(k.Lijst().Aantal(), 5u);
    EXPECT_EQ(g->RowCount(), 6);
    EXPECT_EQ(g->ColCount(), 3);
    EXPECT_EQ(g->DisplayText(0, 0), QStringLiteral("Datum"));
    EXPECT_EQ(g->DisplayText(2, 0), QStringLiteral("Naam"));
    // The first fill selects today's anniversary.
    const int jarig = RijVan(k, Jarig);
    // Found through RijVan and not by a fixed number, because the place of today's entry among the
    // others changes with the date of the run.
    EXPECT_EQ(g->Row(), jarig);
    EXPECT_EQ(g->DisplayText(1, jarig), QStringLiteral("<b>Geboorte</b>"));
    EXPECT_TRUE(
        g->DisplayText(2, jarig).startsWith(QStringLiteral("<b>") + boom->PersoonKleurTag(Rec(Jarig))));
    const int dood = RijVan(k, Markup, KalenderOverlijden);
    EXPECT_EQ(g->DisplayText(1, dood), QStringLiteral("Overlijden"));
    EXPECT_EQ(g->DisplayText(0, dood), objDate(Dag(2, 2, 2000)).Text().trimmed());
    const QString naam = g->DisplayText(2, dood);
    EXPECT_TRUE(naam.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;"))) << naam.toStdString();
    EXPECT_FALSE(naam.contains(QStringLiteral("<b>x"))) << naam.toStdString();
    EXPECT_TRUE(naam.endsWith(QStringLiteral("</FONT>")));
    EXPECT_TRUE(g->DisplayText(0, 6).isEmpty());

    TAdvStringGrid* f = k.GrdFeestdagen;
    // One heading row and 3773 years, with the latest year on top: the row is 4099 minus the year.
    // So 2024 is in row 2075 and 326 in row 3773, the last.
    EXPECT_EQ(f->RowCount(), 3774);
    EXPECT_EQ(f->ColCount(), 8);
    EXPECT_EQ(f->DisplayText(2, 0), QStringLiteral("<b>Goede vrijdag</b>"));
    EXPECT_EQ(f->DisplayText(0, 4099 - 2024), QStringLiteral("2024"));
    EXPECT_EQ(f->DisplayText(4, 4099 - 2024), QStringLiteral("9 mei"));
    EXPECT_EQ(f->DisplayText(0, 3773), QStringLiteral("326"));
}

TEST_F(Kalender, SelectingAnEntryScrollsTheHolidaysToItsYear)
{
    Personen();
    TcmpKalender k(nullptr, boom.get());
    k.resize(500, 400);
    k.show();
    // The first fill selected 1900's entry.
    EXPECT_EQ(k.GrdFeestdagen->Row(), 2199);
    EXPECT_EQ(k.GrdFeestdagen->TopRow(), 2199);
    k.GrdKalender->ZetRow(RijVan(k, Markup, KalenderOverlijden));
    EXPECT_EQ(k.GrdFeestdagen->Row(), 4099 - 2000);
    // Years 326 and 4099 leave the holidays where they are.
    for (const std::uint32_t persoon : {Vroeg, Laat}) {
        k.GrdKalender->ZetRow(RijVan(k, persoon));
        EXPECT_EQ(k.GrdFeestdagen->Row(), 4099 - 2000) << persoon;
    }
}

TEST_F(Kalender, ATreeWithoutDatedPersonsShowsOneEmptyRowAndNoOverview)
{
    Mens(Jarig, 1, QStringLiteral("Jan"), QStringLiteral("Zonder"));
    Laad();
    TcmpKalender k(nullptr, boom.get());
    EXPECT_EQ(k.Lijst().Aantal(), 0u);
    // The heading and one blank row: the grid keeps a row below its headings even when the list is
    // empty.
    EXPECT_EQ(k.GrdKalender->RowCount(), 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(k.GrdKalender->DisplayText(c, 1).isEmpty());
    // With no rows to write the export button has nothing to ask. A question here would open a
    // dialog and hold the test up.
    EXPECT_TRUE(k.RapportRijen().empty());
    // No question is asked and no page made: nothing happens.
    k.butUitvoerClick();
    k.GrdKalenderKeyUp(VK_DOWN);
    k.GrdKalenderDblClick();
    EXPECT_TRUE(getoond.empty());
    // The holidays have their rows all the same.
    k.PageControl1->setCurrentWidget(k.TabFeestdagen);
    EXPECT_EQ(k.RapportRijen(), (std::vector<std::pair<int, int>>{{1, 3773}}));
}

TEST_F(Kalender, OverviewsEscapeNamesAndCoverEveryRowForASingleSelection)
{
    Personen();
    TcmpKalender k(nullptr, boom.get());
    // One selected row: every entry.
    ASSERT_EQ(k.RapportRijen(), (std::vector<std::pair<int, int>>{{1, 5}}));
    RapportIntern personen(QStringLiteral("Kalender"));
    ASSERT_TRUE(k.SchrijfRapport(personen, k.RapportRijen(), {}));
    const QString pagina = personen.Pagina();
    EXPECT_TRUE(pagina.contains(QStringLiteral("<p><b>Kalender</b></p><table><tr><td><i>Datum</i></td><td><i>"
                                               "Soort</i></td><td><i>Persoon</i></td></tr>")))
        << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<b>x")));
    // The marker opens the row of an entry but not the heading row, so the count equals the five
    // entries.
    EXPECT_EQ(pagina.count(QStringLiteral("<tr><td><nobr>")), 5);

    // Several selected rows: only those.
    k.GrdKalender->ClearRowSelect();
    k.GrdKalender->SelectRows(2, 2);
    // SelectRows takes a first row and a count, while RapportRijen answers with a first and a last
    // row. Two rows from row 2 on therefore come back as 2 to 3.
    EXPECT_EQ(k.RapportRijen(), (std::vector<std::pair<int, int>>{{2, 3}}));

    k.PageControl1->setCurrentWidget(k.TabFeestdagen);
    k.GrdFeestdagen->ZetRow(10);
    const auto rijen = k.RapportRijen();
    ASSERT_EQ(rijen, (std::vector<std::pair<int, int>>{{1, 3773}}));
    RapportIntern feestdagen(QStringLiteral("Feestdagen"));
    int stappen = 0;
    // The callback gets the rows done and the total, and its answer says whether to go on. A wrong
    // total would return false, stop the report and fail the assertion.
    ASSERT_TRUE(k.SchrijfRapport(feestdagen, rijen, [&](int gedaan, int totaal) {
        stappen = gedaan;
        return totaal == 3773;
    }));
    EXPECT_EQ(stappen, 3773);
    const QString jaren = feestdagen.Pagina();
    EXPECT_EQ(jaren.count(QStringLiteral("<tr>")), 3774);
    EXPECT_TRUE(jaren.contains(
        QStringLiteral("<tr><td>2024</td><td>maandag</td><td>29 maart</td><td>31 maart</td>"
                       "<td>9 mei</td><td>19 mei</td><td>woensdag</td><td>dinsdag</td></tr>")));
    // Stopped, the writing ends at once.
    RapportIntern gestopt(QStringLiteral("Feestdagen"));
    EXPECT_FALSE(k.SchrijfRapport(gestopt, rijen, [](int gedaan, int) { return gedaan < 10; }));
    // The callback comes after a row is written and refuses at 10, so the page has those ten rows
    // and the heading: 11.
    EXPECT_EQ(gestopt.Pagina().count(QStringLiteral("<tr>")), 11);
}

TEST_F(Kalender, TheOverviewLeavesOutWhomThePrivacyHides)
{
    Personen();
    TcmpKalender k(nullptr, boom.get());
    // The person is marked after the calendar was filled and its entries are still in the list, so
    // it is the writing of the report that must leave them out.
    ASSERT_TRUE(boom->Personenlijst().Wijzig(
        Markup, [](PERSOON_REC& r) { r.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true); }));
    auto& privacy = nsStirwenSettings::PreferencesPrivacy;
    const auto vorig = privacy;
    privacy.Active = true;
    privacy.PublishNothing = true;
    privacy.PublishName = privacy.PublishText = false;
    RapportIntern pagina(QStringLiteral("Kalender"));
    {
        nsStirwen::PrivacyScope gefilterd(true);
        ASSERT_TRUE(k.SchrijfRapport(pagina, k.RapportRijen(), {}));
    }
    privacy = vorig;
    EXPECT_FALSE(pagina.Pagina().contains(QStringLiteral("x&lt;/b&gt;")));
    // The date must be missing too, since a row with a blank name would still give away when
    // someone died.
    EXPECT_FALSE(pagina.Pagina().contains(objDate(Dag(2, 2, 2000)).Text().trimmed()));
    EXPECT_TRUE(pagina.Pagina().contains(QStringLiteral("Oud")));
}

TEST_F(Kalender, NavigationKeysShowThePersonAndLeaveTheCalendarAsItWas)
{
    Personen();
    TcmpKalender k(nullptr, boom.get());
    k.show();
    k.GrdKalender->setFocus();
    k.GrdKalender->ZetRow(1);
    // Vullingen counts how often the list was filled. Comparing it shows a second fill even when
    // that fill would give the same entries.
    const int vullingen = k.Vullingen();
    const std::vector<KalenderRegel> voor = [&] {
        std::vector<KalenderRegel> r;
        for (std::size_t i = 0; i < k.Lijst().Aantal(); ++i)
            r.push_back(k.Lijst().Regel(i));
        return r;
    }();
    // While the main window shows the person, the tree changes and the display
    // tells the calendar: its own navigation does not fill it again.
    bijNavigatie = [&](std::uint32_t p) {
        // The edit makes the tree newer than the calendar, and VolgPersoon then comes in while the
        // key press is still being handled. Filling at that point could move the rows under the
        // user's cursor.
        PERSOON_REC oud = Rec(p);
        PERSOON_REC nieuw = oud;
        nieuw.Persoon.Roepnaam = Tekst(stwf::Voornaam, QStringLiteral("Roep"));
        ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
        k.VolgPersoon(p);
    };
    PressKey(k.GrdKalender, Qt::Key_Down);
    PressKey(k.GrdKalender, Qt::Key_A);
    ASSERT_EQ(getoond.size(), 1u);
    // Down went from row 1 to row 2, and row 2 is entry 1 of the list. The letter A is not a
    // navigation key and reported nothing.
    EXPECT_EQ(getoond[0], (std::pair<std::uint32_t, bool>{k.Lijst().Regel(1).Persoon, false}));
    EXPECT_EQ(k.Vullingen(), vullingen);
    EXPECT_EQ(k.GrdKalender->Row(), 2);
    for (std::size_t i = 0; i < voor.size(); ++i)
        EXPECT_EQ(k.Lijst().Regel(i), voor[i]);
    EXPECT_EQ(IdleHandlerOwner(), &k);
    // A double click brings the main window to the front.
    bijNavigatie = {};
    k.GrdKalenderDblClick();
    EXPECT_EQ(getoond.back(), (std::pair<std::uint32_t, bool>{k.Lijst().Regel(1).Persoon, true}));
    k.PageControl1->setCurrentWidget(k.TabFeestdagen);
    // With the holidays in front the double click is ignored, so the count stays at two.
    k.GrdKalenderDblClick();
    EXPECT_EQ(getoond.size(), 2u);
}

TEST_F(Kalender, APersonDisplayKeepsItAndAPersonEditFillsItAgain)
{
    Personen();
    TcmpKalender k(nullptr, boom.get());
    k.GrdKalender->ZetRow(2);
    const int vullingen = k.Vullingen();
    // Nothing in the tree has changed since the first fill, so showing another person costs no new
    // fill.
    k.VolgPersoon(Jarig);
    EXPECT_EQ(k.Vullingen(), vullingen);
    // A death date written: the next display fills it again, the row stays.
    PERSOON_REC oud = Rec(Jarig);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.OverlijdensDatum = Dag(1, 1, 1901);
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    // Markup is shown although Jarig was edited: the new fill depends on the change in the tree
    // and not on which person is displayed.
    k.VolgPersoon(Markup);
    EXPECT_EQ(k.Vullingen(), vullingen + 1);
    EXPECT_EQ(k.Lijst().Aantal(), 6u);
    EXPECT_NE(RijVan(k, Jarig, KalenderOverlijden), 0);
    EXPECT_EQ(k.GrdKalender->Row(), 2);
    // A person out of the display order is out of the calendar.
    boom->Personenlijst().Remove(Rec(Markup));
    k.VolgPersoon(Jarig);
    // Six entries less the birth and the death of Markup leave four.
    EXPECT_EQ(k.Lijst().Aantal(), 4u);
    EXPECT_EQ(RijVan(k, Markup), 0);
    // "Alleen overleden na:" hides the living.
    nsStirwenSettings::PreferencesScreenCalendar.DiedAfter = static_cast<std::int32_t>(Dag(1, 1, 1800));
    k.Vernieuw();
    // Jarig died in 1901, after the limit of 1800, and keeps both birth and death. Vroeg and Laat
    // have no death date and drop out.
    EXPECT_EQ(k.Lijst().Aantal(), 2u);
    EXPECT_EQ(RijVan(k, Vroeg), 0);
}

TEST_F(Kalender, TheHoverOverPersonenShowsTheSummary)
{
    Personen();
    TcmpKalender k(nullptr, boom.get());
    std::vector<QString> stappen;
    k.ZetZweefVensters(std::make_unique<Popups>(&stappen));
    k.setGeometry(100, 100, 500, 300);
    k.show();
    ASSERT_TRUE(WaitUntil([&] { return k.isVisible(); }));
    // The first fill may have scrolled to today's entry. The points below are measured from the
    // top of the view, so row 1 must be there.
    k.GrdKalender->ZetTopRow(1);
    QWidget* vlak = k.GrdKalender->viewport();
    const int h = k.GrdKalender->RowHeights(1);
    const QPoint rij1 = vlak->mapToGlobal(QPoint(20, h / 2));
    const QPoint rij2 = vlak->mapToGlobal(QPoint(20, h + h / 2));
    bool klaar = true;
    const auto pas = [&](TShiftState t, QPoint plek) {
        toetsen = t;
        QCursor::setPos(plek);
        k.IdleHint(klaar);
    };
    pas(ssCtrl, rij1);
    pas(ssCtrl, rij2);
    pas(0, rij2);
    // On the holidays tab the hover does nothing.
    k.PageControl1->setCurrentWidget(k.TabFeestdagen);
    pas(ssCtrl, rij1);
    // The fourth round adds no step, because by then the holidays tab is in front.
    const std::vector<QString> verwacht = {QStringLiteral("toon %1").arg(k.Lijst().Regel(0).Persoon),
                                           QStringLiteral("toon %1").arg(k.Lijst().Regel(1).Persoon),
                                           QStringLiteral("verberg")};
    EXPECT_EQ(stappen, verwacht);
}

TEST_F(Kalender, TheWindowTakesItsPlaceAndJoinsTheWindowListAsKindFour)
{
    Personen();
    auto& plaats = Nsprogrammasettings::ProgramSettings.Calendar;
    const auto vorig = plaats;
    plaats.ScreenLeft = 40;
    plaats.ScreenTop = 50;
    plaats.ScreenWidth = 420;
    plaats.ScreenHeight = 380;
    {
        // The inner block destroys the window before the settings are put back. Hiding a window
        // writes its size into them, so the other order could overwrite the restored values.
        TFrmkalender v(nullptr, boom.get());
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Kalender"));
        EXPECT_EQ(v.WindowType, 4);
        ASSERT_NE(v.Kader(), nullptr);
        v.show();
        ASSERT_TRUE(WaitUntil([&] { return v.isVisible(); }));
        EXPECT_EQ(v.size(), QSize(420, 380));
        v.resize(430, 390);
        v.hide();
        // Hiding is enough to store the size, here 430 by 390 in place of the 420 by 380 it opened
        // with.
        EXPECT_EQ(plaats.ScreenWidth, 430);
        EXPECT_EQ(plaats.ScreenHeight, 390);
        // Shown again at the place it had.
        v.show();
        EXPECT_EQ(v.size(), QSize(430, 390));
    }
    plaats = vorig;
}

// The name cells carry the tree's person pictures (note 7, material 8 ...): the
// grid draws for each number the picture it stands for.
TEST_F(Kalender, EachPersonPictureOfANameCellDrawsWhatItStandsFor)
{
    Personen();
    TcmpKalender k(nullptr, boom.get());
    EXPECT_EQ(persoonplaatjes::VerkeerdePlaatjes(*k.GrdKalender), QStringList());
}
