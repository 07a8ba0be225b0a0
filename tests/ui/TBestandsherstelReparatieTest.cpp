// The progress window in its check-and-repair mode: its own caption and
// worker, the end call once with the outcome and full bars, and Stop through
// "Moment" after the step the worker is in.

#include "ui/filemaint/TBestandsherstel.h"

#include "base/nsStirwen.h"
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

#include <chrono>
#include <thread>

namespace {

class TBestandsherstelReparatieTest : public ::testing::Test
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
        // The hook is static and may hold a pointer to the worker of this test, so it goes before
        // the window and its worker do.
        Bestandreparatie::ZetStapHaak({});
        // Closed windows wait for deletion. They were given a reference to the tree, so they are
        // deleted here while boom still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Constructing the window sets this flag and the store thread, and both outlive the test.
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = 0;
        boom.reset();
    }

    QPointer<TBestandsherstel> Maak()
    {
        QPointer<TBestandsherstel> venster;
        venster = new TBestandsherstel(nullptr, true, 0, *boom, [this, &venster](OnderhoudAfloop afloop, bool kopie) {
            afloppen.push_back(afloop);
            metKopie = kopie;
            // The bars and the button are noted at the end call, because the window is closed
            // right after and may be gone when the test compares them.
            totaal = venster->total->value();
            totaalMax = venster->total->maximum();
            knop = venster->butStop->text();
            knopAan = venster->butStop->isEnabled();
            venster->close();
        });
        return venster;
    }

    TempDir dir;
    std::unique_ptr<Stamboom> boom;
    // A list instead of a single value, so that a second end call makes the comparison fail.
    std::vector<OnderhoudAfloop> afloppen;
    bool metKopie = false;
    // Starting values that no test expects, so a missing end call shows up.
    int totaal = -1, totaalMax = -1;
    QString knop;
    bool knopAan = true;
};

TEST_F(TBestandsherstelReparatieTest, RunsTheRepairWorkerToItsEnd)
{
    QPointer<TBestandsherstel> venster = Maak();
    ASSERT_EQ(venster->Modus(), 0);
    ASSERT_NE(venster->Reparatie(), nullptr);
    EXPECT_EQ(venster->Werker(), nullptr);
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
    // The worker exists and owns the store before Start() is called.
    EXPECT_EQ(nsStirwen::StoreThreadId.load(), venster->Reparatie()->ThreadID());
    venster->show();
    EXPECT_EQ(venster->windowTitle(), QStringLiteral("Bestandscontrole en -reparatie"));
    venster->Start();
    ASSERT_TRUE(WaitUntil([&] { return !afloppen.empty(); }, 20000));
    EXPECT_EQ(afloppen, std::vector<OnderhoudAfloop>{OnderhoudAfloop::Gelukt});
    EXPECT_TRUE(metKopie);
    EXPECT_EQ(totaal, 100);
    EXPECT_EQ(totaalMax, 100);
    EXPECT_EQ(knop, QStringLiteral("Gereed"));
    EXPECT_EQ(nsStirwen::StoreThreadId.load(), 0u);
    // Closing only posts the deletion, so the deferred deletes are sent by hand until the pointer
    // turns null.
    EXPECT_TRUE(WaitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return venster.isNull();
        },
        5000));
}

TEST_F(TBestandsherstelReparatieTest, StopShowsMomentAndEndsAfterTheCurrentStep)
{
    QPointer<TBestandsherstel> venster = Maak();
    // Step 3 holds the worker until Stop is pressed.
    Bestandreparatie* werker = venster->Reparatie();
    // Holds only the start of step 3; other steps and the call after a step pass at once. Without
    // the hold the repair could finish before the click.
    Bestandreparatie::ZetStapHaak([werker](int stap, bool gedaan) {
        if (stap != 3 || gedaan) return;
        while (!werker->Gestopt()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    venster->show();
    venster->Start();
    // Two steps are counted at this point, which brings the worker to the one that is held.
    ASSERT_TRUE(WaitUntil([&] { return venster->total->value() >= 2; }, 20000));
    venster->butStop->click();
    // Checked without waiting: the end call must have come before click() returned.
    EXPECT_EQ(afloppen, std::vector<OnderhoudAfloop>{OnderhoudAfloop::Gestopt});
    EXPECT_EQ(knop, QStringLiteral("Moment"));
    EXPECT_FALSE(knopAan);
    EXPECT_EQ(totaalMax, Bestandreparatie::kStappen) << "the bars stay where they were";
    // The window is closed but its deletion is still pending, so the worker's position can be read
    // through it.
    ASSERT_FALSE(venster.isNull());
    // The two steps counted before the click plus the held one, which is finished and not broken
    // off.
    EXPECT_EQ(venster->Reparatie()->Stand().totaalPositie.load(), 3) << "the step that was running ended";
    EXPECT_EQ(nsStirwen::StoreThreadId.load(), 0u);
}

} // namespace
