// The main window and the online-search queue of its tree: an opened match page
// puts its person back on the queue when the window is activated (reason 3,
// relationship 4), switching matching off empties the queue, and closing the
// tree leaves neither queue nor journal.

#include "mainwindow/TFrmPersoon.h"

#include "MainWindowFixture.h"
#include "base/nsStirwen.h"
#include "online/Zoekwachtrij.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens a small tree in a main window with online matching switched on. The settings it changes
// are shared by the whole process, so SetUp keeps the old values in the members below and TearDown
// puts them back; without that, later tests would run with this partner and these addresses.
class ZoekwachtrijVenster : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        online = nsStirwenSettings::PreferencesOnlineServices;
        partnerId = Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId;
        nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
        nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
        nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter = false;
        Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
        nsStirwen::OnlineState = 0;
        publiek = nsStirwen::QuarnPublicUrl();
        // Only the public address is replaced below, but the server address is kept as well, so a
        // change made to it during a test is also undone.
        adres = nsStirwen::QuarnServerUrl();
        matching = Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl;
        nsStirwen::ZetQuarnPublicUrl(QStringLiteral("https://broker.example/Quarnserver.ashx"));
        Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = QStringLiteral("https://matching.example");
    }
    void TearDown() override
    {
        // The window goes first, so that its destruction still runs under the settings of the test
        // and not under the restored ones.
        m_venster.reset();
        nsStirwen::ZetQuarnPublicUrl(publiek);
        nsStirwen::ZetQuarnServerUrl(adres);
        Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = matching;
        nsStirwenSettings::PreferencesOnlineServices = online;
        Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = partnerId;
        nsStirwen::OnlineState = 0;
        MainWindowFixture::TearDown();
    }
    // Hands the tree over to the window and returns a reference to it. The reference is taken
    // before the move, because boom can no longer be used afterwards, and it is valid only as long
    // as the window keeps the tree open.
    Stamboom& OpenBoom()
    {
        auto boom = MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Rij.stwf")), 4);
        EXPECT_NE(boom, nullptr);
        Stamboom& ref = *boom;
        m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        m_venster->ZetStamboom(std::move(boom));
        return ref;
    }

    std::unique_ptr<TFrmPersoon> m_venster;
    nsStirwenSettings::TPreferencesOnlineServices online;
    QString partnerId, publiek, adres, matching;
};

TEST_F(ZoekwachtrijVenster, ActivationQueuesTheMatchPagesWithReasonThreeRelationshipFour)
{
    Stamboom& boom = OpenBoom();
    Zoekwachtrij* rij = OnlineZoeken::Van(boom);
    ASSERT_NE(rij, nullptr);
    const std::uint32_t a = boom.Personenlijst().SortedAt(0), b = boom.Personenlijst().SortedAt(1);
    // The pages are pushed in the order a, b and taken off from the last one, so b must end up at
    // the head of the queue.
    for (const std::uint32_t p : {a, b}) {
        MyHeritageMatch m(std::int32_t(p), 1);
        m.ZetRequestId("00ff");
        ASSERT_TRUE(boom.MatchToevoegen(m, true));
        boom.MatchPaginas.push(p);
    }
    m_venster->ActivateApp();
    EXPECT_TRUE(boom.MatchPaginas.empty());
    ASSERT_EQ(rij->Aantal(), 2u);
    EXPECT_EQ(rij->Kop()->Person, std::int32_t(b)); // the last page opened first
    for (const auto& [v, e] : rij->Rij()) {
        EXPECT_EQ(e.Reason, 3);
        EXPECT_EQ(e.Relationship, 4);
    }
    // The page that was opened first must not be lost: a is still queued behind b.
    EXPECT_TRUE(boom.InZoekwachtrij(a));
}

TEST_F(ZoekwachtrijVenster, MatchingSwitchedOffEmptiesTheQueueAndClosingLeavesNoJournal)
{
    Stamboom& boom = OpenBoom();
    const std::uint32_t a = boom.Personenlijst().SortedAt(0);
    ASSERT_TRUE(OnlineZoeken::ZoekOpdrachtToevoegen(boom, a, 3, 4, false));
    // The path is kept as text because the queue cannot be asked for it once the tree is closed.
    const QString journal = OnlineZoeken::Van(boom)->JournalPad();
    ASSERT_TRUE(QFileInfo::exists(journal));

    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = false;
    // After the setting is changed, this call makes the window act on it: the queue is emptied and
    // the journal file is removed.
    m_venster->QuarnServer();
    EXPECT_TRUE(OnlineZoeken::Van(boom)->IsLeeg());
    EXPECT_FALSE(QFileInfo::exists(journal));

    // Matching is switched on again and a new request added, so that closing is tested with a
    // filled queue and an existing journal. Otherwise the last file check would pass without
    // proving anything.
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    m_venster->QuarnServer();
    ASSERT_TRUE(boom.OnlineZoekenAan());
    ASSERT_TRUE(OnlineZoeken::ZoekOpdrachtToevoegen(boom, a, 3, 4, false));
    ASSERT_TRUE(QFileInfo::exists(journal));
    // From here on boom refers to a closed tree, so the checks use only the saved path and the
    // window.
    m_venster->SluitStamboom();
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(m_venster->Boom(), nullptr);
}

} // namespace
