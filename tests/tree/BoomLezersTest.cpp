// The registry of a tree's readers: the mode switch stops the workers only, the
// tree's end stops the workers and then the windows, latest entered first, and
// the tree object's destructor does so for whatever is still entered.

#include "tree/BoomLezers.h"

#include "tree/KleineBoom.h"

#include <gtest/gtest.h>

#include <string>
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

using boom_lezers::Soort;

} // namespace

TEST_F(BoomLezersRegister, TheModeSwitchStopsTheWorkersOnlyAndTheirEntriesStay)
{
    boom_lezers::Inschrijving a(*boom, Soort::Werker, [this] { volgorde.push_back("werker a"); });
    boom_lezers::Inschrijving v(*boom, Soort::Venster, [this] { volgorde.push_back("venster"); });
    boom_lezers::Inschrijving b(*boom, Soort::Werker, [this] { volgorde.push_back("werker b"); });
    ASSERT_TRUE(boom->ZetStatus(false, false));
    EXPECT_EQ(volgorde, (std::vector<std::string>{"werker b", "werker a"}));
    EXPECT_EQ(boom_lezers::Aantal(*boom), 3);
    ASSERT_TRUE(boom->ZetStatus(true, true));
}

TEST_F(BoomLezersRegister, TheEndStopsWorkersThenWindowsAndLeavesNoEntry)
{
    // A second tree's readers are left alone.
    Stamboom ander(nullptr, true);
    boom_lezers::Inschrijving anders(ander, Soort::Werker, [this] { volgorde.push_back("ander"); });
    boom_lezers::Inschrijving v1(*boom, Soort::Venster, [this] { volgorde.push_back("venster 1"); });
    boom_lezers::Inschrijving w1(*boom, Soort::Werker, [this] { volgorde.push_back("werker 1"); });
    // A window that, letting go, takes another window's entry out itself.
    boom_lezers::Inschrijving v3;
    boom_lezers::Inschrijving v2(*boom, Soort::Venster, [&] {
        volgorde.push_back("venster 2");
        v3.Los();
    });
    v3 = boom_lezers::Inschrijving(*boom, Soort::Venster, [this] { volgorde.push_back("venster 3"); });
    boom_lezers::Inschrijving w2(*boom, Soort::Werker, [this] { volgorde.push_back("werker 2"); });
    boom_lezers::StopAlle(*boom);
    EXPECT_EQ(volgorde,
              (std::vector<std::string>{"werker 2", "werker 1", "venster 3", "venster 2", "venster 1"}));
    EXPECT_EQ(boom_lezers::Aantal(*boom), 0);
    EXPECT_EQ(boom_lezers::Aantal(ander), 1);
}

TEST_F(BoomLezersRegister, AStopThatStartsAnotherReaderIsFollowedUntilNoneIsLeft)
{
    boom_lezers::Inschrijving nieuw;
    boom_lezers::Inschrijving v(*boom, Soort::Venster, [&] {
        volgorde.push_back("venster");
        // Letting go starts a last piece of work on the tree.
        nieuw =
            boom_lezers::Inschrijving(*boom, Soort::Werker, [this] { volgorde.push_back("nieuwe werker"); });
    });
    boom_lezers::StopAlle(*boom);
    EXPECT_EQ(volgorde, (std::vector<std::string>{"venster", "nieuwe werker"}));
    EXPECT_EQ(boom_lezers::Aantal(*boom), 0);
}

TEST_F(BoomLezersRegister, TheTreesDestructorStopsWhatIsStillEntered)
{
    bool gestopt = false;
    bool openBijStop = false;
    Stamboom* b = boom.get();
    boom_lezers::Inschrijving w(*boom, Soort::Werker, [&] {
        gestopt = true;
        openBijStop = b->IsOpen();
    });
    boom.reset();
    EXPECT_TRUE(gestopt);
    EXPECT_TRUE(openBijStop);
}
