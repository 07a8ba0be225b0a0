// The changed-person list: each person once, in the order first noted, taken
// whole and emptied, and never handed to another tree.

#include "tree/GewijzigdePersonen.h"
#include "tree/Stamboom.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(GewijzigdePersonen, EachPersonOnceInOrderAndTakenWhole)
{
    Stamboom boom(nullptr, true);
    GewijzigdePersonen::Neem(boom);
    for (const std::uint32_t p : {7u, 3u, 7u, 0u, 9u, 3u})
        GewijzigdePersonen::Voeg(boom, p);
    EXPECT_EQ(GewijzigdePersonen::Neem(boom), (std::vector<std::uint32_t>{7, 3, 9}));
    EXPECT_TRUE(GewijzigdePersonen::Neem(boom).empty());
    // Noted again after the list was taken.
    GewijzigdePersonen::Voeg(boom, 7);
    EXPECT_EQ(GewijzigdePersonen::Neem(boom), (std::vector<std::uint32_t>{7}));
}

TEST(GewijzigdePersonen, AnotherTreeNeitherGetsNorKeepsTheList)
{
    Stamboom een(nullptr, true);
    Stamboom ander(nullptr, true);
    GewijzigdePersonen::Neem(een);
    GewijzigdePersonen::Voeg(een, 5);
    EXPECT_TRUE(GewijzigdePersonen::Neem(ander).empty());
    // A person of another tree starts that tree's list; the first one's is gone.
    GewijzigdePersonen::Voeg(ander, 6);
    EXPECT_TRUE(GewijzigdePersonen::Neem(een).empty());
    EXPECT_EQ(GewijzigdePersonen::Neem(ander), (std::vector<std::uint32_t>{6}));
}

TEST(GewijzigdePersonen, WorkersNoteFromTheirOwnThreads)
{
    Stamboom boom(nullptr, true);
    GewijzigdePersonen::Neem(boom);
    std::vector<std::thread> draden;
    for (std::uint32_t d = 0; d < 4; ++d)
        draden.emplace_back([&boom, d] {
            for (std::uint32_t i = 1; i <= 1000; ++i)
                GewijzigdePersonen::Voeg(boom, d * 1000 + i);
        });
    for (std::thread& t : draden)
        t.join();
    EXPECT_EQ(GewijzigdePersonen::Neem(boom).size(), 4000u);
}

} // namespace
