// The online tab of the main window: the result button filled from the shown
// person's stored result and the queue, the offer after the button is set up,
// the clicks, the refresh when a request starts or ends, and the connection
// monitor joined to the window (its lines masked, its state on the idle pass,
// the tree let go at closing).

#include "mainwindow/TFrmPersoon.h"

#include "MainWindowFixture.h"
#include "base/nsStirwen.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/OnlineTabInstallatie.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "online/MatchResultaten.h"
#include "online/OnlineRedactie.h"
#include "online/Quarn.h"
#include "online/Zoekwachtrij.h"
#include "personmodel/PersonComplete.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/ShellOpenRecorder.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"
#include "ui/online/OnlineResultaat.h"
#include "ui/online/TFrmMyHeritageMonitor.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One recorded call of the MarkeerVoorZoeken service. NeemAanbodOp fills it by position, so the
// order of the fields must stay the order used there.
struct Aanbod
{
    std::uint32_t persoon;
    // In these tests 1 is the reason when a person is shown, 3 after an edit of the request's data
    // and 6 after a click on a failed search.
    std::int32_t reden;
    bool geforceerd;
    bool knopZichtbaar; // the result button showed when the offer came
};

// Runs a window on a filled tree with the online services configured. The settings and addresses
// it changes are process-wide, so SetUp keeps the old values and TearDown puts them back. A test
// first calls OpenBoom, then turns matching on with QuarnServer() or by setting OnlineState
// itself.
class OnlineTabTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_online = nsStirwenSettings::PreferencesOnlineServices;
        m_partnerId = Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId;
        m_matching = Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl;
        m_schakelaar = nsStirwen::TestSwitchGiven;
        nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
        nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
        nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter = false;
        Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
        Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = QStringLiteral("https://matching.example");
        nsStirwen::TestSwitchGiven = true;
        m_publiek = nsStirwen::QuarnPublicUrl();
        // SetUp does not change this address itself, but QuarnServer() in a test does, so the old
        // one is kept here as well.
        m_adres = nsStirwen::QuarnServerUrl();
        m_dienst = Nsprogrammasettings::ProgramSettings.OnlineService.Address;
        nsStirwen::ZetQuarnPublicUrl(QStringLiteral("https://broker.example/Quarnserver.ashx"));
        Nsprogrammasettings::ProgramSettings.OnlineService.Address = QStringLiteral("https://www.myheritage.example");
        // Opened with matching off: nothing is offered before a test asks.
        nsStirwen::OnlineState = 3;
    }
    void TearDown() override
    {
        // The services go back before the window is destroyed: the recording function captures
        // this fixture, and nothing may reach it while the window is being taken down. The
        // optional is empty when the test never called NeemAanbodOp.
        if (m_diensten) ZetStamboomDiensten(*m_diensten);
        // The window closes while the test's settings are still in force; only then are the old
        // ones restored.
        m_venster.reset();
        nsStirwenSettings::PreferencesOnlineServices = m_online;
        Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = m_partnerId;
        Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = m_matching;
        nsStirwen::TestSwitchGiven = m_schakelaar;
        nsStirwen::ZetQuarnPublicUrl(m_publiek);
        nsStirwen::ZetQuarnServerUrl(m_adres);
        Nsprogrammasettings::ProgramSettings.OnlineService.Address = m_dienst;
        nsStirwen::OnlineState = 0;
        nsStirwen::ReadOnlyMode = false;
        OnlineRedactie::Vergeet();
        MainWindowFixture::TearDown();
    }

    // Makes the tree in the test's folder and hands it to a new window. The window owns the tree
    // from then on, so the returned reference is good only as long as the window keeps that tree
    // open.
    Stamboom& OpenBoom(std::uint32_t personen = 12)
    {
        auto boom = MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Tab.stwf")), personen);
        EXPECT_NE(boom, nullptr);
        // Taken before the move: boom is empty afterwards, while the tree itself stays at the same
        // address.
        Stamboom& ref = *boom;
        m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        m_venster->ZetStamboom(std::move(boom));
        // The tests need a shown person. When opening the tree leaves none, or number 0, the first
        // person of the sorted list is shown.
        if (!m_venster->Persoon() || m_venster->Persoon()->Nummer() == 0)
            m_venster->GaNaarPersoon(ref.Personenlijst().SortedAt(0), false);
        return ref;
    }

    // The offers of MarkeerVoorZoeken recorded in place of the queue's.
    void NeemAanbodOp()
    {
        // A copy of the current services in which one entry is replaced, so the others keep
        // working. The untouched set is kept for TearDown; a second call in the same test would
        // keep the recorder instead of the original.
        StamboomDiensten d = HuidigeStamboomDiensten();
        m_diensten = d;
        d.MarkeerVoorZoeken = [this](Stamboom&, std::uint32_t persoon, std::int32_t reden, bool geforceerd) {
            // The button's state is read at the moment of the offer, which is how a test can tell
            // the order of the two. isHidden() is used because isVisible() is also false for a
            // button whose window was never shown.
            m_aanbod.push_back({persoon, reden, geforceerd, Knop() && !Knop()->isHidden()});
        };
        ZetStamboomDiensten(std::move(d));
    }

    // The cast succeeds only while the window shows a PersoonCompleet; for another kind of person
    // it gives null, and this may not be called. The reference belongs to the shown person, so
    // fetch it again after going to another one.
    PersonComplete& Model() { return dynamic_cast<const PersoonCompleet*>(m_venster->Persoon())->Model(); }
    std::uint32_t Getoond() const { return m_venster->Persoon()->Nummer(); }
    // Looked up by object name at each call, so no pointer to an old button is kept. Gives null
    // without a window or before the button exists, which the recorder in NeemAanbodOp checks for.
    OnlineResultaatKnop* Knop() const
    {
        return m_venster ? m_venster->findChild<OnlineResultaatKnop*>(QStringLiteral("ButOnlineResult")) : nullptr;
    }
    QTimer* Timer() const { return m_venster->findChild<QTimer*>(QStringLiteral("TimerQuarn")); }
    QTreeWidget* Lijst() const { return m_venster->findChild<QTreeWidget*>(QStringLiteral("ListResult")); }
    bool TabZichtbaar() const
    {
        return m_venster->PageMain->isTabVisible(
            m_venster->PageMain->indexOf(m_venster->findChild<QWidget*>(QStringLiteral("TabOnlineInformatie"))));
    }

    // A stored result: the match record (last call today) and the person's marks.
    void Resultaat(Stamboom& boom, std::uint32_t persoon, int matches, bool mislukt = false)
    {
        MyHeritageMatch m(std::int32_t(persoon), 1);
        m.ZetRequestId("0123456789abcdef0123456789abcdef");
        // The text file of the tree keeps the address prefix, and the record holds only the number
        // that SetText returns for it.
        m.ZetLinkText(std::int32_t(boom.Tekstbestand(stwf::MatchUrlPrefix)
                                       ->SetText(QStringLiteral("https://www.myheritage.example/match?id="), true)));
        m.ZetCallDateTime(objDateTime(objDate(16, 12, 2026), objTime(0)));
        m.matchCount = matches;
        m.matchConfidence = 50;
        m.ZetRecordCounts(matches, 0, 0, 10);
        m.allPending = matches;
        // Tests call this several times for one person, so adding must also succeed when a record
        // is there already. The ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(boom.MatchToevoegen(m, true));
        (void)boom.MatchWijzigen(m, true); // the person had one already
        // The button reads the person as well as the record, so both are written with the same
        // count. With mislukt set the person is marked as having a failed search, which a click on
        // the button treats differently from zero matches.
        ASSERT_TRUE(MatchResultaten::MarkPersonOnlineResult(boom, std::int32_t(persoon), matches, 0, mislukt, false));
    }

    std::unique_ptr<TFrmPersoon> m_venster;
    std::vector<Aanbod> m_aanbod;
    std::optional<StamboomDiensten> m_diensten;
    nsStirwenSettings::TPreferencesOnlineServices m_online;
    QString m_partnerId, m_matching, m_publiek, m_adres, m_dienst;
    bool m_schakelaar = false;
};

// A person in the queue shows "?" with the timer running, whatever count is stored; otherwise the
// stored count is shown, and 0 counts as a result too. Only a person never searched has no button.
TEST_F(OnlineTabTest, ButtonLooksFollowTheQueueAndTheStoredCount)
{
    Stamboom& boom = OpenBoom();
    // Turns the preferences of SetUp into state 0; until here the window ran with state 3.
    m_venster->QuarnServer();
    ASSERT_EQ(nsStirwen::OnlineState.load(), 0);
    const std::uint32_t p = Getoond();
    m_venster->FillOnlineResults(0);
    ASSERT_NE(Knop(), nullptr);
    EXPECT_FALSE(!Knop()->isHidden()); // never searched, not queued
    EXPECT_FALSE(m_venster->OnlineResultZichtbaar());

    struct Geval
    {
        int matches;
        bool wacht;
        const char* tekst;
        bool timer;
    };
    for (const Geval& g : {Geval{0, false, "0", false}, Geval{4, false, "4", false}, Geval{4, true, "?", true},
                           Geval{0, true, "?", true}}) {
        SCOPED_TRACE(testing::Message() << g.matches << " " << g.wacht);
        // Each case starts with an empty queue. Without this the person queued in the third case
        // would still be waiting in the fourth.
        OnlineZoeken::Van(boom)->Wis();
        Resultaat(boom, p, g.matches);
        if (g.wacht) {
            ASSERT_TRUE(OnlineZoeken::ZoekOpdrachtToevoegen(boom, p, 6, 4, false));
        }
        m_venster->RefreshOnlineFor(p);
        EXPECT_TRUE(!Knop()->isHidden());
        EXPECT_EQ(Knop()->text(), QString::fromLatin1(g.tekst));
        EXPECT_EQ(Timer()->isActive(), g.timer);
        // The menu item goes with the button: there is a result or a waiting request to show.
        EXPECT_EQ(qobject_cast<QAction*>(m_venster->Control(QStringLiteral("MenuPersoonOnlineZoekresultaat")))->isVisible(), true);
    }
}

TEST_F(OnlineTabTest, BlinkingStartsWhenQueuedAndStopsAtTheNextFillAfterItLeft)
{
    Stamboom& boom = OpenBoom();
    m_venster->QuarnServer();
    const std::uint32_t p = Getoond();
    ASSERT_TRUE(OnlineZoeken::ZoekOpdrachtToevoegen(boom, p, 6, 4, false));
    m_venster->RefreshOnlineFor(p); // the queue starts the person's request
    ASSERT_TRUE(!Knop()->isHidden());
    EXPECT_TRUE(Timer()->isActive());
    EXPECT_EQ(Timer()->interval(), 750);
    // The timer's handler is called directly, so the test need not wait 750 ms for each blink. The
    // first call blanks the text and the second brings the "?" back.
    m_venster->TimerQuarnTimer();
    EXPECT_EQ(Knop()->text(), QString());
    m_venster->TimerQuarnTimer();
    EXPECT_EQ(Knop()->text(), QStringLiteral("?"));
    // The request ended: stored, removed from the queue, the tab refreshed.
    Resultaat(boom, p, 2);
    // Must come before the refresh: a person still in the queue would get the "?" and a running
    // timer again instead of the stored 2.
    OnlineZoeken::Van(boom)->VerwijderPersoon(std::int32_t(p));
    m_venster->RefreshOnlineFor(p);
    EXPECT_FALSE(Timer()->isActive());
    EXPECT_EQ(Knop()->text(), QStringLiteral("2"));
    EXPECT_EQ(Lijst()->topLevelItemCount(), 1);
}

// State 2 (paused) still shows what was stored but asks for nothing new; state 3 (off) takes away
// the button, the tab and the menu item. The list of offers is not cleared in between, so the last
// check covers both states.
TEST_F(OnlineTabTest, PausedShowsTheStoredResultAndOffersNothingOffHidesButtonAndTab)
{
    Stamboom& boom = OpenBoom();
    NeemAanbodOp();
    const std::uint32_t p = Getoond();
    Resultaat(boom, p, 3);
    nsStirwen::OnlineState = 2;
    // The last argument is the reason for the offer. Reason 1 would lead to one in state 0, so the
    // empty list comes from the pause and not from the call.
    m_venster->ToonPersoon(false, false, false, 1);
    EXPECT_TRUE(!Knop()->isHidden());
    EXPECT_EQ(Knop()->text(), QStringLiteral("3"));
    EXPECT_TRUE(m_aanbod.empty());
    EXPECT_TRUE(TabZichtbaar());
    EXPECT_EQ(Lijst()->topLevelItemCount(), 1);

    nsStirwen::OnlineState = 3;
    m_venster->ToonPersoon(false, false, false, 1);
    EXPECT_FALSE(!Knop()->isHidden());
    EXPECT_FALSE(TabZichtbaar());
    EXPECT_FALSE(qobject_cast<QAction*>(m_venster->Control(QStringLiteral("MenuPersoonOnlineZoekresultaat")))->isVisible());
    EXPECT_TRUE(m_aanbod.empty());
}

TEST_F(OnlineTabTest, TheOfferComesAfterTheButtonWithTheRebuildsReason)
{
    // Opened in state 3, so the opening itself makes no offer and the counts below start from
    // nothing.
    OpenBoom();
    NeemAanbodOp();
    nsStirwen::OnlineState = 0;
    const std::uint32_t p = Getoond();
    // Shown: reason 1, the button of a person never searched still hidden.
    m_venster->GaNaarPersoon(p, false);
    ASSERT_EQ(m_aanbod.size(), 1u);
    EXPECT_EQ(m_aanbod[0].persoon, p);
    EXPECT_EQ(m_aanbod[0].reden, 1);
    EXPECT_FALSE(m_aanbod[0].geforceerd);
    EXPECT_FALSE(m_aanbod[0].knopZichtbaar);
    // An edit of the request's data: 3; another edit: nothing.
    m_aanbod.clear();
    // Two rebuilds, with reason 3 and then 0. One recorded offer with reason 3 shows that 0 stands
    // for no offer.
    m_venster->ToonPersoon(false, false, true, 3);
    m_venster->ToonPersoon(false, false, true, 0);
    ASSERT_EQ(m_aanbod.size(), 1u);
    EXPECT_EQ(m_aanbod[0].reden, 3);
}

TEST_F(OnlineTabTest, ClicksOfferAFailedSearchOpenAPageWithMatchesAndOtherwiseDoNothing)
{
    Stamboom& boom = OpenBoom();
    NeemAanbodOp();
    nsStirwen::OnlineState = 0;
    const std::uint32_t p = Getoond();
    // Kept for the whole test, so its count runs on: none after the failed search and after zero
    // matches, one after the click with 5 matches.
    ShellOpenRecorder geopend;

    Resultaat(boom, p, 0, true); // the search failed
    m_venster->RefreshOnlineFor(p);
    // Cleared after the refresh, so that only the offer made by the click is counted.
    m_aanbod.clear();
    m_venster->ButOnlineResultClick();
    ASSERT_EQ(m_aanbod.size(), 1u);
    EXPECT_EQ(m_aanbod[0].reden, 6);
    EXPECT_TRUE(m_aanbod[0].geforceerd);
    EXPECT_TRUE(geopend.Calls().isEmpty());

    // Cleared before the refresh this time: neither the refresh nor the click may offer a person
    // whose search succeeded.
    m_aanbod.clear();
    Resultaat(boom, p, 0);
    m_venster->RefreshOnlineFor(p);
    m_venster->ButOnlineResultClick();
    EXPECT_TRUE(m_aanbod.empty());
    EXPECT_TRUE(geopend.Calls().isEmpty());

    Resultaat(boom, p, 5);
    m_venster->RefreshOnlineFor(p);
    m_venster->ButOnlineResultClick();
    EXPECT_TRUE(m_aanbod.empty());
    EXPECT_EQ(geopend.Calls().size(), 1);
}

TEST_F(OnlineTabTest, GetMatchesAsksReasonOneWithShiftAndSixWithout)
{
    Stamboom& boom = OpenBoom();
    m_venster->QuarnServer();
    // The tree has its own flag for searching, set by QuarnServer().
    ASSERT_TRUE(boom.OnlineZoekenAan());
    const std::uint32_t p = Getoond();
    Zoekwachtrij* rij = OnlineZoeken::Van(boom);
    // Never searched: both ways admit the person, Shift judged, else forced.
    rij->Wis();
    m_venster->ButQuarnMatchClick(true);
    ASSERT_NE(rij->Eerste(std::int32_t(p)), nullptr);
    EXPECT_NE(rij->Eerste(std::int32_t(p))->Reason, 6);
    rij->Wis();
    m_venster->ButQuarnMatchClick(false);
    ASSERT_NE(rij->Eerste(std::int32_t(p)), nullptr);
    EXPECT_EQ(rij->Eerste(std::int32_t(p))->Reason, 6);
    EXPECT_EQ(rij->Eerste(std::int32_t(p))->Relationship, 4);
    // Searched and not due before 2100: with Shift (reason 1) the admission
    // refuses; without it the request is forced.
    Resultaat(boom, p, 2);
    // Works on a copy of the record that Resultaat stored; the new date counts only once
    // MatchWijzigen has written it back.
    MyHeritageMatch m = boom.MatchVanPersoon(std::int32_t(p), 1);
    m.ZetNextDateTime(objDateTime(objDate(1, 1, 2100), objTime(0)));
    ASSERT_TRUE(boom.MatchWijzigen(m, true));
    // The queue must be empty before the click, or an earlier request would hide the refusal. It
    // is still empty after that refusal, so the forced click needs no second clearing.
    rij->Wis();
    m_venster->ButQuarnMatchClick(true);
    EXPECT_EQ(rij->Eerste(std::int32_t(p)), nullptr);
    m_venster->ButQuarnMatchClick(false);
    ASSERT_NE(rij->Eerste(std::int32_t(p)), nullptr);
    EXPECT_EQ(rij->Eerste(std::int32_t(p))->Reason, 6);
}

TEST_F(OnlineTabTest, ASiblingsEndRefillsTheGridsButNotTheTab)
{
    Stamboom& boom = OpenBoom(40);
    // A person with a sibling (looked for with matching off: nothing offered).
    std::uint32_t persoon = 0, zus = 0;
    // Stops at the first person with a brother or sister. The break leaves only the inner loop;
    // the outer one ends because zus is no longer 0.
    for (std::uint32_t i = 0; i < boom.Personenlijst().SortedCount() && !zus; ++i) {
        m_venster->GaNaarPersoon(boom.Personenlijst().SortedAt(i), false);
        // The shown person's own number is skipped, so that zus is certain to be someone else.
        for (const PEREL& v : Model().BroersZussen)
            if (v.Persoon.Persoon.Nummer != Getoond()) {
                persoon = Getoond();
                zus = v.Persoon.Persoon.Nummer;
                break;
            }
    }
    ASSERT_NE(zus, 0u);
    nsStirwen::OnlineState = 0;
    Resultaat(boom, persoon, 1);
    m_venster->RefreshOnlineFor(persoon);
    ASSERT_EQ(Lijst()->topLevelItemCount(), 1);
    // An extra row as a marker: a refill of the list drops it. So 2 rows later mean the tab was
    // left alone and 1 row means it was filled again. The list owns the row, and the pointer may
    // not be used after a refill.
    auto* merk = new QTreeWidgetItem(Lijst(), QStringList{QStringLiteral("merk")});
    (void)merk;

    Resultaat(boom, zus, 9);
    m_venster->RefreshOnlineFor(zus);
    EXPECT_EQ(Lijst()->topLevelItemCount(), 2); // the tab is left as it was
    EXPECT_EQ(Knop()->text(), QStringLiteral("1"));
    // The new count must have reached the model of the shown person, where the sibling's line
    // takes its number from.
    bool bijgewerkt = false;
    for (const PEREL& v : Model().BroersZussen)
        if (v.Persoon.Persoon.Nummer == zus) bijgewerkt = v.Persoon.Persoon.AantalMatches == 9;
    EXPECT_TRUE(bijgewerkt);
    // The shown person's own end refills the tab.
    m_venster->RefreshOnlineFor(persoon);
    EXPECT_EQ(Lijst()->topLevelItemCount(), 1);
}

TEST_F(OnlineTabTest, MonitorLinesAreMaskedItsStateFollowsTheIdlePassAndClosingLetsGo)
{
    const bool monitorAan = nsStirwen::MyHeritageMonitorOn;
    nsStirwen::MyHeritageMonitorOn = true;
    // Made before the installation and before the tree is opened, so that the window finds it when
    // it attaches the tree.
    TFrmMyHeritageMonitor monitor;
    OnlineTabInstallatie::Installeer(*m_hoofdvensterDiensten);
    Stamboom& boom = OpenBoom();
    m_venster->QuarnServer();
    EXPECT_EQ(monitor.Boom(), &boom); // attached at the end of opening

    // The token has to be known before the line is written, because masking is done on the way to
    // the log.
    OnlineRedactie::BekendToken(QStringLiteral("geheimtoken123"));
    QuarnMonitorRegel(QStringLiteral("Authorization: Bearer geheimtoken123"));
    EXPECT_FALSE(monitor.MemoLog->toPlainText().contains(QStringLiteral("geheimtoken123")));
    EXPECT_TRUE(monitor.MemoLog->toPlainText().contains(QStringLiteral("***")));

    m_venster->MitMyHeritageMonitorClick();
    EXPECT_TRUE(monitor.isVisible());
    // One request in the queue, so that the label with the number of waiting requests has
    // something to show.
    ASSERT_TRUE(OnlineZoeken::ZoekOpdrachtToevoegen(boom, Getoond(), 6, 4, false));
    bool klaar = true;
    m_venster->AppIdle(klaar);
    EXPECT_EQ(monitor.LblQueued->text(), QString::number(OnlineZoeken::Van(boom)->Aantal()));
    EXPECT_EQ(monitor.LblStatusRequestQueue->text(), QStringLiteral("Opened"));
    EXPECT_EQ(monitor.LblStatus->text(), QStringLiteral("Online"));

    // Closed here and not left to TearDown: the monitor is a local of this test and is gone by
    // then. It keeps a plain pointer to the tree, which must be null once the tree is closed.
    m_venster->SluitStamboom();
    EXPECT_EQ(monitor.Boom(), nullptr);
    monitor.hide();
    // Disconnected while the monitor still exists, so that a later line is not sent to a destroyed
    // window.
    ZetQuarnMonitorSink({});
    nsStirwen::MyHeritageMonitorOn = monitorAan;
}

} // namespace
