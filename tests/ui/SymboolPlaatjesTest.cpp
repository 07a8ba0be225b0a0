// The pictures of the person grids: the sex pictures by the stored sex byte.

#include "ui/SymboolPlaatjes.h"

#include "grid/PersoonPlaatjes.h"
#include "store/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

using namespace SymboolPlaatjes;
using persoonplaatjes::Zelfde;

// The overview grids draw picture 4 + the sex byte: 0 woman, 1 man, 2 unknown.
TEST(SymboolPlaatjesTest, TheSexPicturesFollowTheStoredSexByte)
{
    const QList<QPixmap> rooster = Roosterplaatjes();
    const QList<QPixmap> lijst = Personenlijstplaatjes(); // 5 man, 6 woman, 4 empty
    EXPECT_TRUE(Zelfde(rooster.value(4 + GeslachtVrouw), lijst.value(6)));
    EXPECT_TRUE(Zelfde(rooster.value(4 + GeslachtMan), lijst.value(5)));
    const QPixmap onbekend = rooster.value(4 + GeslachtOnbekend);
    EXPECT_FALSE(onbekend.isNull());
    EXPECT_FALSE(Zelfde(onbekend, lijst.value(4))) << "an unknown sex shows a picture";
    EXPECT_FALSE(Zelfde(onbekend, lijst.value(5)));
    EXPECT_FALSE(Zelfde(onbekend, lijst.value(6)));
}

} // namespace
