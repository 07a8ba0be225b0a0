// The main window's online worker controller: cut off when a tree closes, the
// closing mark cleared when a tree opens, stopped (not cut off) when matching
// is switched off, and waited for when the window goes.

#include "MainWindowFixture.h"
#include "base/nsStirwen.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/OnlineDelen.h"
#include "mainwindow/TFrmPersoon.h"
#include "online/OnlineDiensten.h"
#include "online/ThreadQuarn.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/OnlineServiceStub.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/nsStamboomSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

class QuarnControllerVenster : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_vorigAdres = nsStirwen::QuarnServerUrl();
        m_vorigPubliek = nsStirwen::QuarnPublicUrl();
        nsStirwen::ZetQuarnPublicUrl(QStringLiteral("https://quarn.example.org/Quarnserver.ashx"));
        Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
        Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = QStringLiteral("https://api.example.org");
        nsStamboomSettings::Reset();
        m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        auto boom = MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Proef.stwf")), 3);
        ASSERT_NE(boom, nullptr);
        m_venster->ZetStamboom(std::move(boom));
        m_stub.Server().Stall("POST", OnlineDiensten::kBrokerPad);
    }
    void TearDown() override
    {
        m_venster.reset();
        nsStamboomSettings::Reset();
        nsStirwen::ZetQuarnServerUrl(m_vorigAdres);
        nsStirwen::ZetQuarnPublicUrl(m_vorigPubliek);
        MainWindowFixture::TearDown();
    }

    // A request on the window's controller that the server never answers.
    void StartStil(bool* voltooid)
    {
        ThreadQuarnData data;
        data.RequestKind = 5;
        ASSERT_TRUE(m_venster->QuarnController().Start(m_stub.BrokerUrl(), "{}", data,
                                                       [voltooid](Quarn&) { *voltooid = true; }));
        const auto grens = Clock::now() + std::chrono::seconds(10);
        while (m_stub.Server().RequestCount() == 0 && Clock::now() < grens) {
            StwThread::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(m_stub.Server().RequestCount(), 1u);
    }

    OnlineServiceStub m_stub;
    std::unique_ptr<TFrmPersoon> m_venster;
    QString m_vorigAdres, m_vorigPubliek;
};

TEST_F(QuarnControllerVenster, ClosingATreeCutsTheWorkerOffAndOpeningOneClearsTheMark)
{
    bool voltooid = false;
    StartStil(&voltooid);
    ThreadQuarn& c = m_venster->QuarnController();
    // What closing a tree calls; the program installs it.
    const auto& afbreken = m_hoofdvensterDiensten->BreekOnlineAf;
    ASSERT_TRUE(afbreken);
    const auto begin = Clock::now();
    afbreken();
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(100));
    EXPECT_TRUE(c.IsClosing());
    EXPECT_TRUE(c.IsStopped());
    // Applying the online settings, as opening a tree does, clears the mark.
    m_venster->QuarnServer();
    EXPECT_FALSE(c.IsClosing());
    // The window waits for the cut-off worker when it goes.
    m_venster.reset();
    EXPECT_FALSE(voltooid);
}

TEST_F(QuarnControllerVenster, SwitchingMatchingOffStopsTheWorkerWithoutCuttingItOff)
{
    bool voltooid = false;
    StartStil(&voltooid);
    nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = false;
    const auto begin = Clock::now();
    m_venster->QuarnServer();
    EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(200));
    EXPECT_EQ(nsStirwen::OnlineState.load(), 3);
    ThreadQuarn& c = m_venster->QuarnController();
    EXPECT_TRUE(c.IsStopped());
    EXPECT_FALSE(c.IsClosing());
    EXPECT_EQ(c.Worker(), nullptr);
    EXPECT_EQ(c.AantalEindigend(), 0u) << "stopped and waited for, not set aside";
    EXPECT_FALSE(voltooid);
}

} // namespace
