/*
 * Tests the arithmetic that places the controls of a person's form: a scale, a least row height
 * and a width go in, named rectangles come out. The panel and page tables carry the input beside
 * the expected rectangles, which are looked up by name, so the order in which they are returned
 * does not matter there. The family panels' heights and the first row have tables of plain
 * numbers. The last test takes its row heights from a real edit box, so it needs a running
 * QApplication, and checks relations such as enough height and no overlap instead of fixed
 * numbers.
 */
#include "ui/persoon/PersoonIndeling.h"

#include <gtest/gtest.h>

#include <QLatin1String>
#include <QLineEdit>
#include <QRect>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using PersoonIndeling::Plek;

// Searches by the text of the name and not by its address, since a name in an expected table and
// the same name in a layout can be different `const char*` values. The first match is returned as
// a copy, and a name that does not occur gives nullopt.
std::optional<Plek> PlekVan(const std::vector<Plek>& plekken, const char* naam)
{
    for (const Plek& plek : plekken)
        if (QLatin1String(plek.naam) == QLatin1String(naam)) return plek;
    return std::nullopt;
}

// Compares in one direction: each expected place must occur with equal values, while a place in
// `plekken` that the table does not mention goes unnoticed. A table row can therefore list a
// selection, as "NarrowPanelLowBoxes" does with six controls.
void VergelijkPlekken(const std::vector<Plek>& plekken, const std::vector<Plek>& verwacht)
{
    for (const Plek& v : verwacht) {
        const std::optional<Plek> plek = PlekVan(plekken, v.naam);
        // Guards the dereference below. ASSERT_TRUE leaves this function only: the expected places
        // after a missing one are not compared, and the calling test goes on with its own checks.
        ASSERT_TRUE(plek) << v.naam;
        // The message gives the numbers in the order of the table's initialisers: left, top,
        // height, width. So {"_CODE", 53, 3, 23, 460} stands at x 53 and y 3, 23 high and 460
        // wide.
        EXPECT_EQ(*plek, v) << v.naam << ": " << plek->links << "," << plek->boven << "," << plek->hoogte
                            << "," << plek->breedte;
    }
}

// ---- the top panel

struct BovenGeval
{
    const char* naam;
    // Factor on the sizes designed for font size 10, with fractions cut off: at 1.2 a label of 42
    // becomes 50 (50.4) and the left margin of 8 becomes 9 (9.6). The gaps of 3 and 6 pixels are
    // not scaled.
    double schaal;
    int regel; // the least height of the font's edit boxes
    // Width of the panel in pixels. The right-hand column ends exactly on it while there is room:
    // in the first row of "Font10ShortAge" the age starts at 579 and is 21 wide, which makes 600.
    int breedte;
    int leeftijd; // characters of the age text
    // The expected places; controls that are left out are not checked. Along a row each place
    // starts 3 pixels after the one before it ends: 53 + 460 + 3 = 516 for `_SEX`, then 516 + 40 +
    // 3 = 559 for `imgGeslacht`.
    std::vector<Plek> plekken;
};

class BovenpaneelIndelingTabel : public ::testing::TestWithParam<BovenGeval>
{
};

TEST_P(BovenpaneelIndelingTabel, RowsAndWidthsFollowFontSizeWidthAndAge)
{
    const BovenGeval& g = GetParam();
    // Too little width shows in "NarrowPanelLowBoxes": the code box shrinks to 1, so `_SEX`
    // follows at 53 + 1 + 3 = 57. Its edit boxes of 12 are raised to rows of 14, which puts the
    // second row at 3 + 14 + 6 = 23 and the third at 23 + 14 + 3 = 40.
    VergelijkPlekken(PersoonIndeling::Bovenpaneel(g.schaal, g.regel, g.breedte, g.leeftijd), g.plekken);
}

// Font size 10 with edit boxes of 23 (b 23, label 42, left 8), width 600, age
// of 4 characters (A 21): code 600-8-42-40-17-21-12 = 460, names
// 600-8-42-120-6 = 424, places 600-8-42-83-14-9 = 444; rows at 3, 32 (3 + b +
// 6), 58 (+ b + 3), 87, 113, 142, 168.
// Font size 12 with boxes of 27 (b 27, label 50, left 9), width 600, age of 5
// characters (A 72): code 600-9-50-48-20-72-12 = 389, names 391, places
// 600-9-50-99-16-9 = 417; rows at 3, 36, 66, 99, 129, 162, 192.
INSTANTIATE_TEST_SUITE_P(Lettergroottes, BovenpaneelIndelingTabel,
                         ::testing::Values(BovenGeval{"Font10ShortAge",
                                                      1.0,
                                                      23,
                                                      600,
                                                      4,
                                                      {{"LblCode", 8, 3, 23, 42},
                                                       {"_CODE", 53, 3, 23, 460},
                                                       {"_SEX", 516, 3, 23, 40},
                                                       {"imgGeslacht", 559, 3, 23, 17},
                                                       {"_AGE", 579, 3, 23, 21},
                                                       {"LblNaam", 8, 32, 23, 42},
                                                       {"_SURN", 53, 32, 23, 424},
                                                       {"_NAMEPREF", 480, 32, 23, 120},
                                                       {"_NAMEFIRS", 53, 58, 23, 424},
                                                       {"_NAMENICK", 480, 58, 23, 120},
                                                       {"LblGeb", 8, 87, 23, 42},
                                                       {"_BIRTDATE", 53, 87, 23, 83},
                                                       {"LblGebTe", 139, 87, 23, 14},
                                                       {"_BIRTPLAC", 156, 87, 23, 444},
                                                       {"_BAPTDATE", 53, 113, 23, 83},
                                                       {"_DEATPLAC", 156, 142, 23, 444},
                                                       {"LblBgr", 8, 168, 23, 42},
                                                       {"_BURIPLAC", 156, 168, 23, 444}}},
                                           BovenGeval{"Font12LongAge",
                                                      1.2,
                                                      27,
                                                      600,
                                                      5,
                                                      {{"LblCode", 9, 3, 27, 50},
                                                       {"_CODE", 62, 3, 27, 389},
                                                       {"_SEX", 454, 3, 27, 48},
                                                       {"imgGeslacht", 505, 3, 27, 20},
                                                       {"_AGE", 528, 3, 27, 72},
                                                       {"_SURN", 62, 36, 27, 391},
                                                       {"_NAMEPREF", 456, 36, 27, 144},
                                                       {"_NAMEFIRS", 62, 66, 27, 391},
                                                       {"_BIRTDATE", 62, 99, 27, 99},
                                                       {"LblGebTe", 164, 99, 27, 16},
                                                       {"_BIRTPLAC", 183, 99, 27, 417},
                                                       {"_BAPTPLAC", 183, 129, 27, 417},
                                                       {"_DEATDATE", 62, 162, 27, 99},
                                                       {"_BURIDATE", 62, 192, 27, 99}}},
                                           // Edit boxes lower than the designed rows leave the rows at 14.
                                           // Narrower than the fixed columns: the variable boxes keep a width
                                           // of 1 and the columns after them follow at 3 pixels.
                                           BovenGeval{"NarrowPanelLowBoxes",
                                                      1.0,
                                                      12,
                                                      100,
                                                      4,
                                                      {{"_CODE", 53, 3, 14, 1},
                                                       {"_SEX", 57, 3, 14, 40},
                                                       {"_SURN", 53, 23, 14, 1},
                                                       {"_NAMEPREF", 57, 23, 14, 120},
                                                       {"_NAMEFIRS", 53, 40, 14, 1},
                                                       {"_BIRTPLAC", 156, 60, 14, 1}}}),
                         [](const auto& info) { return std::string(info.param.naam); });

// The designed width of the age label has two steps, chosen by the number of characters and not by
// the measured text: 21 up to four characters and 60 from five on. The pairs 4 and 5 lie on both
// sides of the step, 0 stands for an empty age.
TEST(BovenpaneelIndeling, AgeLabelWidensAtFiveCharacters)
{
    for (const auto& [lengte, breedte] :
         {std::pair{0, 21}, std::pair{4, 21}, std::pair{5, 60}, std::pair{9, 60}}) {
        // The age and the code box share one fixed sum. At a width of 600 the other columns and
        // gaps leave 600 - 8 - 42 - 40 - 17 - 12 = 481 for both, so an age of 21 gives a code box
        // of 460 and an age of 60 one of 421.
        const std::optional<Plek> leeftijd = PlekVan(PersoonIndeling::Bovenpaneel(1.0, 23, 600, lengte), "_AGE");
        ASSERT_TRUE(leeftijd);
        EXPECT_EQ(leeftijd->breedte, breedte) << lengte;
        // The code box gives up what the age label takes.
        EXPECT_EQ(PlekVan(PersoonIndeling::Bovenpaneel(1.0, 23, 600, lengte), "_CODE")->breedte, 481 - breedte);
    }
}

TEST(BovenpaneelIndeling, AgeLabelIsNeverNarrowerThanItsText)
{
    // The fifth argument is the width the age text needs. With three characters the designed width
    // is 21; a text of 30 exceeds that and is followed, and the code box drops to 481 - 30 = 451.
    // A text of 15 stays below 21 and changes nothing.
    const std::vector<Plek> plekken = PersoonIndeling::Bovenpaneel(1.0, 23, 600, 3, 30);
    EXPECT_EQ(PlekVan(plekken, "_AGE")->breedte, 30);
    EXPECT_EQ(PlekVan(plekken, "_CODE")->breedte, 451);
    // A text that fits keeps the designed width.
    EXPECT_EQ(PlekVan(PersoonIndeling::Bovenpaneel(1.0, 23, 600, 3, 15), "_AGE")->breedte, 21);
}

TEST(BovenpaneelIndeling, ZeroOrNegativeWidthNeverGivesAWidthBelowOne)
{
    // Subtracting the fixed columns from 0 or -50 gives negative widths, which have to end at 1.
    // This goes over each returned place and not over a selection, so a control added to the panel
    // later is covered too.
    for (const int breedte : {0, -50})
        for (const Plek& plek : PersoonIndeling::Bovenpaneel(1.5, 33, breedte, 3))
            EXPECT_GE(plek.breedte, 1) << plek.naam << " at " << breedte;
}

// ---- the page "Overlijden"

struct OverlijdenGeval
{
    const char* naam;
    double schaal;
    // Least height of the edit boxes in this font. Below the designed 14 it has no effect on the
    // rows; the `_DEAT` box has its own designed height of 19, seen in "Font10LowBoxes", where
    // `regel` is 12.
    int regel;
    int breedte;
    std::vector<Plek> plekken;
    // Top of the witnesses' panel, below the last line with one row height and 3 pixels between
    // them: in "Font10Wide" `_BURISOUR` ends at 231 + 23 = 254, and 254 + 23 + 3 = 280. With rows
    // of 14 the same sum is 164 + 14 + 3 = 181.
    int getuigenBoven;
};

class OverlijdenTabel : public ::testing::TestWithParam<OverlijdenGeval>
{
};

TEST_P(OverlijdenTabel, ControlsStandWhereFontSizeAndPageWidthPutThem)
{
    const OverlijdenGeval& g = GetParam();
    // The group captions follow the same step as the witnesses. In "Font10Wide" `_DEATSOUR` ends
    // at 55 + 23 = 78, so `LblAangifteGroep` stands at 78 + 23 + 3 = 104.
    const PersoonIndeling::Overlijden indeling = PersoonIndeling::OverlijdenIndeling(g.schaal, g.regel, g.breedte);
    VergelijkPlekken(indeling.plekken, g.plekken);
    EXPECT_EQ(indeling.getuigenBoven, g.getuigenBoven);
    // The witnesses get the width of the page itself, also where the boxes above run past it. In
    // "Font12Narrow" `_DEATSOUR` reaches 44 + 436 = 480 on a page of 400, yet the witnesses stay
    // 400 wide.
    EXPECT_EQ(indeling.getuigenBreedte, g.breedte);
    // Turned into strings so that the comparison goes by text and not by address. Here the order
    // counts: it is the order in which Tab walks through the page, with the witnesses' panel
    // between the burial source and the note.
    const std::vector<std::string> volgorde(indeling.tabvolgorde.begin(), indeling.tabvolgorde.end());
    EXPECT_EQ(volgorde, (std::vector<std::string>{"_DEAT", "_DEATTIME", "_DEATCAUS", "_DEATSOUR", "_DEARDATE",
                                                  "_DEARSOUR", "_BURIDATE2", "_BURIPLAC2", "_BURISOUR",
                                                  "pnlOverlijdenGetuigen", "_DEATNOTE"}));
}

// Font size 10 with edit boxes of 23 (b 23), width 600: L 600-37-96-33-27 =
// 407, M 600-32-9 = 559, O 600-64-83-18 = 435 (ending 3 inside the page, as M does); the death box a row high (23
// over 19). Font size 12 with boxes of 27 (b 27), width 400: the page is
// narrower than the least widths, so L 284, M 436 and O 290 (237, 364 and 242
// times 1.2).
INSTANTIATE_TEST_SUITE_P(Lettergroottes, OverlijdenTabel,
                         ::testing::Values(OverlijdenGeval{"Font10Wide",
                                                           1.0,
                                                           23,
                                                           600,
                                                           {{"LblOverlijdenGroep", 3, 3, 23, 70},
                                                            {"_DEAT", 3, 26, 23, 37},
                                                            {"LblOvlTijd", 52, 29, 23, 32},
                                                            {"_DEATTIME", 87, 29, 23, 33},
                                                            {"LblOvlOorzaak", 126, 29, 23, 64},
                                                            {"_DEATCAUS", 193, 29, 23, 407},
                                                            {"LblOvlBron", 3, 55, 23, 32},
                                                            {"_DEATSOUR", 38, 55, 23, 559},
                                                            {"LblAangifteGroep", 3, 104, 23, 70},
                                                            {"_DEARDATE", 38, 130, 23, 83},
                                                            {"LblAangifteBron", 127, 130, 23, 32},
                                                            {"_DEARSOUR", 162, 130, 23, 435},
                                                            {"LblBegrafenisGroep", 3, 179, 23, 60},
                                                            {"imgBegrafenis", 66, 179, 23, 17},
                                                            {"_BURIDATE2", 38, 205, 23, 83},
                                                            {"_BURIPLAC2", 162, 205, 23, 435},
                                                            {"_BURISOUR", 38, 231, 23, 559}},
                                                           280},
                                           OverlijdenGeval{"Font12Narrow",
                                                           1.2,
                                                           27,
                                                           400,
                                                           {{"_DEAT", 3, 30, 27, 44},
                                                            {"LblOvlTijd", 59, 33, 27, 38},
                                                            {"_DEATTIME", 100, 33, 27, 39},
                                                            {"LblOvlOorzaak", 145, 33, 27, 76},
                                                            {"_DEATCAUS", 225, 33, 27, 284},
                                                            {"_DEATSOUR", 44, 63, 27, 436},
                                                            {"LblAangifteGroep", 3, 120, 27, 84},
                                                            {"_DEARDATE", 44, 150, 27, 99},
                                                            {"LblAangifteBron", 149, 150, 27, 38},
                                                            {"_DEARSOUR", 190, 150, 27, 290},
                                                            {"imgBegrafenis", 78, 207, 27, 20},
                                                            {"_BURIPLAC2", 190, 237, 27, 290},
                                                            {"_BURISOUR", 44, 267, 27, 436}},
                                                           324},
                                           // Edit boxes lower than the designed rows: the designed layout.
                                           OverlijdenGeval{"Font10LowBoxes",
                                                           1.0,
                                                           12,
                                                           600,
                                                           {{"_DEAT", 3, 17, 19, 37},
                                                            {"LblOvlTijd", 52, 20, 14, 32},
                                                            {"_DEATSOUR", 38, 37, 14, 559},
                                                            {"_BURISOUR", 38, 150, 14, 559}},
                                                           181}),
                         [](const auto& info) { return std::string(info.param.naam); });

// Two thirds of the height, cut off to whole pixels, unless the least height is more: 901 * 2 / 3
// is 600.67 and gives 600, while 300 gives 200 and is raised to 250. A height of 0 or below also
// ends at the least height, so the upper panel may then be higher than the space it is in.
TEST(OverlijdenIndeling, UpperPanelTakesTwoThirdsOfTheListHeightOrItsLeast)
{
    EXPECT_EQ(PersoonIndeling::OverlijdenBovenHoogte(900, 250), 600);
    EXPECT_EQ(PersoonIndeling::OverlijdenBovenHoogte(901, 250), 600);
    EXPECT_EQ(PersoonIndeling::OverlijdenBovenHoogte(300, 250), 250);
    EXPECT_EQ(PersoonIndeling::OverlijdenBovenHoogte(0, 250), 250);
    EXPECT_EQ(PersoonIndeling::OverlijdenBovenHoogte(-10, 250), 250);
}

// ---- the family panels (partners, children, parents, family)

struct FamilieGeval
{
    const char* naam;
    // Heights before and after, in the order partners, children, parents, family. The position
    // matters, because it decides which neighbour gives up the pixels when a panel is below its
    // least height of 32.
    std::array<int, 4> voor;
    std::array<int, 4> na;
};

class FamilieTabel : public ::testing::TestWithParam<FamilieGeval>
{
};

TEST_P(FamilieTabel, PanelsKeepTheirLeastHeightAndTheSum)
{
    const FamilieGeval& g = GetParam();
    const std::array<int, 4> na = PersoonIndeling::FamilieHoogten(g.voor);
    EXPECT_EQ(na, g.na);
    // Pixels may move between the panels but none may appear or vanish, or the four would no
    // longer fill the same space. Checked apart from the table, it also catches a row whose
    // expected numbers do not add up.
    EXPECT_EQ(na[0] + na[1] + na[2] + na[3], g.voor[0] + g.voor[1] + g.voor[2] + g.voor[3]);
}

// "ShortageRunsDown" traced: partners 20 lack 12 and take them from the children, who drop from 40
// to 28; those lack 4 and take them from the parents, 100 to 96. At the bottom it runs upwards:
// the family's 12 are 8 from parents of 40 and 4 from the children. The limit for doing anything
// is a sum of 4 * 32 = 128; "JustTooLow" adds up to 127 and stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Gevallen, FamilieTabel,
    ::testing::Values(FamilieGeval{"AllHighEnough", {50, 60, 70, 80}, {50, 60, 70, 80}},
                      FamilieGeval{"PartnersDraggedTo20", {20, 100, 100, 100}, {32, 88, 100, 100}},
                      FamilieGeval{"ChildrenTakeFromParents", {100, 20, 100, 100}, {100, 32, 88, 100}},
                      FamilieGeval{"ShortageRunsDown", {20, 40, 100, 100}, {32, 32, 96, 100}},
                      FamilieGeval{"FamilyTakesFromParents", {100, 100, 100, 20}, {100, 100, 88, 32}},
                      // The parents panel gives what it has above 32, the children panel the rest.
                      FamilieGeval{"FamilyTakesFurtherUp", {100, 100, 40, 20}, {100, 96, 32, 32}},
                      FamilieGeval{
                          "ParentsPassTheirShortageToFamily", {100, 100, 20, 100}, {100, 100, 32, 88}},
                      FamilieGeval{"ExactlyTheLeast", {32, 32, 32, 32}, {32, 32, 32, 32}},
                      // Lower than four least heights together: nothing to keep, nothing negative.
                      FamilieGeval{"TooLowForAll", {1, 1, 1, 1}, {1, 1, 1, 1}},
                      FamilieGeval{"JustTooLow", {10, 40, 40, 37}, {10, 40, 40, 37}}),
    [](const auto& info) { return std::string(info.param.naam); });

// The first row after the panel's layout: widths of sex 40, picture 17, an
// age of 21 or 60, the surname box 300 wide, the prefix box ending at the
// panel's right edge (500). Code box from x 53.
struct EersteRijGeval
{
    const char* naam;
    int paneel;
    int leeftijd;
    // Width of the button; 0 means that there is none, and then the row has four places instead of
    // five.
    int knop;
    // Width of the surname box, an upper limit for the code box: 357 pixels are free in
    // "NoWiderThanTheSurname", but the code box stops at 300.
    int achternaam;
    int code;      // the code box's width
    int knopLinks; // -1: no button placed
};

class EersteRijTabel : public ::testing::TestWithParam<EersteRijGeval>
{
};

TEST_P(EersteRijTabel, CodeBoxGivesRoomToSexAgeAndButton)
{
    const EersteRijGeval& g = GetParam();
    PersoonIndeling::EersteRijMaten m;
    m.paneelBreedte = g.paneel;
    m.codeLinks = 53;
    m.boven = 3;
    m.hoogte = 14;
    m.geslacht = 40;
    m.plaatje = 17;
    m.leeftijd = g.leeftijd;
    m.knop = g.knop;
    m.achternaam = g.achternaam;
    // The button is aligned to this right edge, not to the age before it: 500 - 50 = 450. It
    // equals the panel's width in each case here.
    m.voorvoegselRechts = g.paneel;
    const std::vector<PersoonIndeling::Plek> rij = PersoonIndeling::EersteRij(m);
    // An assertion and not an expectation, since the code below indexes `rij` up to 3, and up to 4
    // when there is a button.
    ASSERT_EQ(rij.size(), g.knopLinks >= 0 ? 5U : 4U);
    const std::vector<std::pair<const char*, int>> breedtes = {
        {"_CODE", g.code}, {"_SEX", 40}, {"imgGeslacht", 17}, {"_AGE", g.leeftijd}};
    // Running left edge, rebuilt from the expected widths. For "ButtonEndsWithThePrefix" it goes
    // 53, then 53 + 265 + 3 = 321, 364 and 384, so the age of 60 ends at 444, before the button at
    // 450.
    int links = 53;
    for (std::size_t i = 0; i < breedtes.size(); ++i) {
        EXPECT_STREQ(rij[i].naam, breedtes[i].first);
        EXPECT_EQ(rij[i].links, links) << rij[i].naam;
        EXPECT_EQ(rij[i].breedte, breedtes[i].second) << rij[i].naam;
        EXPECT_EQ(rij[i].boven, 3);
        EXPECT_EQ(rij[i].hoogte, 14);
        links += breedtes[i].second + 3;
    }
    // In the narrow case the order cannot hold: the button lands at 100 - 50 = 50, left of the
    // code box at 53, while the age runs to 180. That is why the last check below applies only to
    // a code box wider than 1.
    if (g.knopLinks >= 0) {
        EXPECT_STREQ(rij[4].naam, "ButOnlineResult");
        EXPECT_EQ(rij[4].links, g.knopLinks);
        EXPECT_EQ(rij[4].breedte, g.knop);
        // Where the panel has room, the age ends before the button.
        if (g.code > 1) EXPECT_LT(rij[3].links + rij[3].breedte, rij[4].links);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gevallen, EersteRijTabel,
    ::testing::Values(
        // 500 - 53 - (40 + 17 + 21 + 9) - 3 = 357, more than the surname box: 300.
        EersteRijGeval{"NoWiderThanTheSurname", 500, 21, 0, 300, 300, -1},
        // With a 60 age: 500 - 53 - 126 - 3 = 318; a surname box of 330 does not limit it.
        EersteRijGeval{"RoomForALongAge", 500, 60, 0, 330, 318, -1},
        // A button 50 wide: 500 - 53 - (60 + 17 + 40 + 53 + 9) - 3 = 265, the button at 450.
        EersteRijGeval{"ButtonEndsWithThePrefix", 500, 60, 50, 330, 265, 450},
        EersteRijGeval{"NarrowPanelLeavesOnePixel", 100, 60, 50, 1, 1, 50}),
    [](const auto& info) { return std::string(info.param.naam); });

// ---- rows for the font's edit boxes

// The least height of an edit box in the font the window gives it at a font
// size (its pixel height the size in points at the screen's resolution).
int RegelVoor(int grootte)
{
    QLineEdit box;
    QFont letter = box.font();
    // Whole-number arithmetic: size 10 at 96 dots per inch gives 10 * 96 / 72 = 13 pixels.
    // Multiplying before dividing keeps the precision.
    letter.setPixelSize(grootte * box.logicalDpiY() / 72);
    box.setFont(letter);
    // The height depends on the style and font of the platform, so callers must treat it as a
    // measured value and not compare it with a constant.
    return box.minimumSizeHint().height();
}

// Every place at least a row of the font high, and no two places over each other.
void RijenPassen(const std::vector<Plek>& plekken, int regel, const char* wat)
{
    for (std::size_t i = 0; i < plekken.size(); ++i) {
        const Plek& a = plekken[i];
        EXPECT_GE(a.hoogte, regel) << wat << ": " << a.naam;
        const QRect ra(a.links, a.boven, a.breedte, a.hoogte);
        // Starts at i + 1, so each pair is tested once and no place is tested against itself.
        for (std::size_t j = i + 1; j < plekken.size(); ++j) {
            const Plek& b = plekken[j];
            // QRect takes the rectangles as pixels covered, so places that merely touch do not
            // intersect: one 23 high from y 3 covers 3 to 25, and the next may start at 26.
            EXPECT_FALSE(ra.intersects(QRect(b.links, b.boven, b.breedte, b.hoogte)))
                << wat << ": " << a.naam << " over " << b.naam;
        }
    }
}

TEST(PersoonIndelingRegels, RowsHoldTheFontsEditBoxesWithoutOverlapAtEveryFontSize)
{
    for (const int grootte : {10, 12, 16}) {
        SCOPED_TRACE(testing::Message() << "lettergrootte " << grootte);
        // The layouts are designed for font size 10, hence the division: sizes 10, 12 and 16
        // become 1.0, 1.2 and 1.6.
        const double schaal = grootte / 10.0;
        const int regel = RegelVoor(grootte);
        // The font's boxes need more than the designed rows: what was cut before.
        EXPECT_GT(regel, PersoonIndeling::Maal(schaal, 14));
        // Follows from the check above: once the measured box is higher than the scaled 14, the
        // row height is that of the box.
        EXPECT_EQ(PersoonIndeling::Rijhoogte(schaal, regel), regel);
        RijenPassen(PersoonIndeling::Bovenpaneel(schaal, regel, 700, 4), regel, "Bovenpaneel");
        // Both pages come back in the same type, which is what lets one list, and one loop, hold
        // them. `wat` only names the page in the failure messages.
        for (const auto& [wat, indeling] :
             {std::pair{"Overlijden", PersoonIndeling::OverlijdenIndeling(schaal, regel, 700)},
              std::pair{"Geboorte", PersoonIndeling::GeboorteIndeling(schaal, regel, 700)}}) {
            RijenPassen(indeling.plekken, regel, wat);
            // The witnesses stand below the last line.
            for (const Plek& plek : indeling.plekken)
                EXPECT_GE(indeling.getuigenBoven, plek.boven + plek.hoogte + 3) << wat << ": " << plek.naam;
        }
        // Unlike the other layouts this one takes a height as well, and it returns groups with
        // their own contents.
        const PersoonIndeling::Diversen diversen = PersoonIndeling::DiversenIndeling(schaal, regel, 900, 600);
        std::vector<Plek> kaders;
        for (const PersoonIndeling::Kader& k : diversen.kaders) {
            // The frames are collected for a check among themselves. Their contents cannot join
            // that list: a row's position is counted from the top of its own frame, as the
            // comparison with the frame's height below shows, so rows of different groups may have
            // equal coordinates.
            kaders.push_back(k.plek);
            RijenPassen(k.inhoud, regel, k.plek.naam);
            // A group holds its rows.
            for (const Plek& plek : k.inhoud)
                EXPECT_LE(plek.boven + plek.hoogte, k.plek.hoogte) << k.plek.naam << ": " << plek.naam;
        }
        RijenPassen(kaders, regel, "Diversen");
    }
}

} // namespace
