// The registry of a tree's readers: the mode switch stops the workers only, the
// tree's end stops the workers and then the windows, latest entered first, and
// the tree object's destructor does so for whatever is still entered; a long
// wait for them shows the tree's closing window.

#include "tree/BoomLezers.h"

#include "tree/BoomVoortgang.h"
#include "tree/KleineBoom.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class BoomLezersRegister : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        Open();
    }
    std::vector<std::string> volgorde;
};

using BoomLezers::Soort;

} // namespace

TEST_F(BoomLezersRegister, TheModeSwitchStopsTheWorkersOnlyAndTheirEntriesStay)
{
    BoomLezers::Inschrijving a(*boom, Soort::Werker, [this] { volgorde.push_back("werker a"); });
    BoomLezers::Inschrijving v(*boom, Soort::Venster, [this] { volgorde.push_back("venster"); });
    BoomLezers::Inschrijving b(*boom, Soort::Werker, [this] { volgorde.push_back("werker b"); });
    ASSERT_TRUE(boom->ZetStatus(false, false));
    EXPECT_EQ(volgorde, (std::vector<std::string>{"werker b", "werker a"}));
    EXPECT_EQ(BoomLezers::Aantal(*boom), 3);
    ASSERT_TRUE(boom->ZetStatus(true, true));
}

TEST_F(BoomLezersRegister, TheEndStopsWorkersThenWindowsAndLeavesNoEntry)
{
    // A second tree's readers are left alone.
    Stamboom ander(nullptr, true);
    BoomLezers::Inschrijving anders(ander, Soort::Werker, [this] { volgorde.push_back("ander"); });
    BoomLezers::Inschrijving v1(*boom, Soort::Venster, [this] { volgorde.push_back("venster 1"); });
    BoomLezers::Inschrijving w1(*boom, Soort::Werker, [this] { volgorde.push_back("werker 1"); });
    // A window that, letting go, takes another window's entry out itself.
    BoomLezers::Inschrijving v3;
    BoomLezers::Inschrijving v2(*boom, Soort::Venster, [&] {
        volgorde.push_back("venster 2");
        v3.Los();
    });
    v3 = BoomLezers::Inschrijving(*boom, Soort::Venster, [this] { volgorde.push_back("venster 3"); });
    BoomLezers::Inschrijving w2(*boom, Soort::Werker, [this] { volgorde.push_back("werker 2"); });
    BoomLezers::StopAlle(*boom);
    EXPECT_EQ(volgorde,
              (std::vector<std::string>{"werker 2", "werker 1", "venster 3", "venster 2", "venster 1"}));
    EXPECT_EQ(BoomLezers::Aantal(*boom), 0);
    EXPECT_EQ(BoomLezers::Aantal(ander), 1);
}

TEST_F(BoomLezersRegister, AStopThatStartsAnotherReaderIsFollowedUntilNoneIsLeft)
{
    BoomLezers::Inschrijving nieuw;
    BoomLezers::Inschrijving v(*boom, Soort::Venster, [&] {
        volgorde.push_back("venster");
        // Letting go starts a last piece of work on the tree.
        nieuw =
            BoomLezers::Inschrijving(*boom, Soort::Werker, [this] { volgorde.push_back("nieuwe werker"); });
    });
    BoomLezers::StopAlle(*boom);
    EXPECT_EQ(volgorde, (std::vector<std::string>{"venster", "nieuwe werker"}));
    EXPECT_EQ(BoomLezers::Aantal(*boom), 0);
}

TEST_F(BoomLezersRegister, TheTreesDestructorStopsWhatIsStillEntered)
{
    bool gestopt = false;
    bool openBijStop = false;
    Stamboom* b = boom.get();
    BoomLezers::Inschrijving w(*boom, Soort::Werker, [&] {
        gestopt = true;
        openBijStop = b->IsOpen();
    });
    boom.reset();
    EXPECT_TRUE(gestopt);
    EXPECT_TRUE(openBijStop);
}

namespace {

// What the closing windows made during a test saw.
struct SluitVensters
{
    int gemaakt = 0;
    qint64 gemaaktNa = -1; // ms since the wait began
    QString naam;
    int maximum = 0;
    int stappen = 0;
};

class Balk : public BoomVoortgang
{
public:
    explicit Balk(SluitVensters& v) : m_v(v) {}
    void ZetMaximum(int maximum) override { m_v.maximum = maximum; }
    void Stap() override { ++m_v.stappen; }

private:
    SluitVensters& m_v;
};

} // namespace

// Readers that take long to stop: after half a second the closing window of
// the tree shows and advances per reader stopped; quick stops show nothing.
TEST_F(BoomLezersRegister, AWaitLongerThanHalfASecondShowsTheClosingWindow)
{
    const struct
    {
        const char* naam;
        int stopMs;   // each reader's stop takes this long
        bool venster; // a closing window was shown
    } gevallen[] = {
        {"quick stops", 0, false},
        {"slow stops", 200, true},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The record outlives this case: the tree's later close makes a window too.
        const auto gedeeld = std::make_shared<std::pair<SluitVensters, QElapsedTimer>>();
        auto& [v, klok] = *gedeeld;
        boom->ZetSluitVenster([gedeeld](const QString& naam) {
            SluitVensters& gezien = gedeeld->first;
            ++gezien.gemaakt;
            gezien.gemaaktNa = gedeeld->second.elapsed();
            gezien.naam = naam;
            return std::make_unique<Balk>(gezien);
        });
        std::vector<BoomLezers::Inschrijving> lezers;
        for (int i = 0; i < 4; ++i)
            lezers.emplace_back(*boom, i % 2 == 0 ? Soort::Werker : Soort::Venster, [ms = g.stopMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            });
        klok.start();
        BoomLezers::StopAlle(*boom);
        EXPECT_EQ(BoomLezers::Aantal(*boom), 0);
        if (!g.venster) {
            EXPECT_EQ(v.gemaakt, 0);
            continue;
        }
        // Shown once, not before half a second, for this tree; its bar ends full.
        EXPECT_EQ(v.gemaakt, 1);
        EXPECT_GE(v.gemaaktNa, 500);
        EXPECT_EQ(v.naam, boom->Naam());
        EXPECT_GE(v.maximum, 1);
        EXPECT_EQ(v.stappen, v.maximum);
    }
}
