// The clean-up window: the worker's end reaches the end call once with its
// outcome and the final bars; Stop shows "Moment" on the disabled button and
// ends the run after the step it is in; the store serves every thread again
// once the worker has ended.

#include "ui/filemaint/TBestandsherstel.h"

#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"
#include "support/EventWait.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class TBestandsherstelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boom = MaakGevuldeBoom(dir.FilePath(QStringLiteral("Smit.stwf")), 12);
        ASSERT_TRUE(boom);
        ASSERT_TRUE(boom->BoomBewaren());
    }
    void TearDown() override
    {
        Bestandherstel::ZetKoppelingenStap({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = 0;
        boom.reset();
    }

    // A window whose end call notes the outcome and the bars, and closes it as
    // the main window does.
    QPointer<TBestandsherstel> Maak()
    {
        QPointer<TBestandsherstel> venster;
        venster = new TBestandsherstel(nullptr, true, *boom, [this, &venster](OnderhoudAfloop afloop, bool kopie) {
            afloppen.push_back(afloop);
            metKopie = kopie;
            totaal = venster->total->value();
            totaalMax = venster->total->maximum();
            knop = venster->butStop->text();
            knopAan = venster->butStop->isEnabled();
            bestand = venster->lblBestand->text();
            venster->close();
        });
        return venster;
    }

    TempDir dir;
    std::unique_ptr<Stamboom> boom;
    std::vector<OnderhoudAfloop> afloppen;
    bool metKopie = false;
    int totaal = -1, totaalMax = -1;
    QString knop, bestand;
    bool knopAan = true;
};

TEST_F(TBestandsherstelTest, EndOfRunGivesTheOutcomeWithFullBarsAndFreesTheWindow)
{
    QPointer<TBestandsherstel> venster = Maak();
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load()) << "read-only from the window's making";
    EXPECT_EQ(nsStirwen::StoreThreadId.load(), venster->Werker()->ThreadID());
    EXPECT_EQ(venster->windowModality(), Qt::ApplicationModal);
    venster->show();
    EXPECT_EQ(venster->windowTitle(), QStringLiteral("Bestand opschonen"));
    venster->Start();
    ASSERT_TRUE(WaitUntil([&] { return !afloppen.empty(); }, 20000));
    EXPECT_EQ(afloppen, std::vector<OnderhoudAfloop>{OnderhoudAfloop::Gelukt});
    EXPECT_TRUE(metKopie);
    EXPECT_EQ(totaal, 100);
    EXPECT_EQ(totaalMax, 100);
    EXPECT_EQ(knop, QStringLiteral("Gereed"));
    EXPECT_TRUE(bestand.isEmpty());
    EXPECT_EQ(nsStirwen::StoreThreadId.load(), 0u) << "the store serves every thread again";
    EXPECT_TRUE(WaitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return venster.isNull();
        },
        5000));
}

TEST_F(TBestandsherstelTest, StopShowsMomentAndEndsAfterTheCurrentStep)
{
    // The link step holds the worker until Stop is pressed.
    Bestandherstel::ZetKoppelingenStap([](Bestandherstel& w) {
        w.BeginStap(QStringLiteral("Materialenkoppeling"), 10);
        while (!w.Gestopt())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w.TotaalVerder(3);
    });
    QPointer<TBestandsherstel> venster = Maak();
    venster->show();
    venster->Start();
    ASSERT_TRUE(WaitUntil([&] { return venster->Werker()->Stand().totaalPositie.load() >= 6; }, 20000));
    venster->butStop->click();
    EXPECT_EQ(afloppen, std::vector<OnderhoudAfloop>{OnderhoudAfloop::Gestopt});
    EXPECT_EQ(knop, QStringLiteral("Moment"));
    EXPECT_FALSE(knopAan);
    EXPECT_EQ(totaalMax, 42) << "the bars stay where they were";
    EXPECT_EQ(nsStirwen::StoreThreadId.load(), 0u);
}

// The main window's idle work reads the tree: it is held from the window's
// making until the worker has ended, and then given back.
TEST_F(TBestandsherstelTest, IdleWorkWaitsForTheEndOfTheRun)
{
    int eigenaar = 0;
    std::atomic<int> aanroepen{0};
    ZetIdleHandler([&](bool&) { ++aanroepen; }, &eigenaar);
    std::atomic<bool> laat{false};
    std::atomic<bool> inStap{false};
    Bestandherstel::ZetKoppelingenStap([&](Bestandherstel& w) {
        inStap = true;
        while (!laat)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w.TotaalVerder(3);
    });
    QPointer<TBestandsherstel> venster = Maak();
    EXPECT_NE(IdleHandlerOwner(), static_cast<const void*>(&eigenaar));
    venster->show();
    venster->Start();
    ASSERT_TRUE(WaitUntil([&] { return inStap.load(); }, 20000));
    // The event queue runs empty many times while the worker waits.
    const int voor = aanroepen;
    RunEventLoopFor(300);
    EXPECT_EQ(aanroepen.load(), voor) << "no idle work during the run";
    EXPECT_EQ(voor, 0);
    laat = true;
    ASSERT_TRUE(WaitUntil([&] { return !afloppen.empty(); }, 20000));
    EXPECT_EQ(IdleHandlerOwner(), static_cast<const void*>(&eigenaar)) << "the former handler is back";
    EXPECT_TRUE(WaitUntil([&] { return aanroepen.load() > 0; }, 5000));
    ClearIdleHandler(&eigenaar);
}

} // namespace
