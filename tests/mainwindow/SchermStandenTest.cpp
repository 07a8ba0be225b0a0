/*
 * Checks the rules that turn a Toestand, a plain description of the tree, the mode and the person
 * shown, into the state of each named command and panel. A test builds its Toestand with one of
 * the builders below, changes the fields it is about and passes it to VerversSchermStanden,
 * PersoonStanden or PanelenVan. The first two return a map from item name to optional enabled,
 * visible and checked flags, which the small readers below look up. Tests share no state, so each
 * case depends only on the Toestand it builds.
 */
#include "mainwindow/SchermStanden.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Scherm;

namespace {

// Gives nullopt both for an item that is absent from the map and for one whose entry leaves
// enabled unset. A check against false therefore passes only when the item was explicitly
// disabled; a mistyped or dropped name fails it.
std::optional<bool> Aan(const Standen& s, const char* naam)
{
    const auto it = s.find(QString::fromLatin1(naam));
    return it == s.end() ? std::nullopt : it->second.enabled;
}
std::optional<bool> Zichtbaar(const Standen& s, const char* naam)
{
    const auto it = s.find(QString::fromLatin1(naam));
    return it == s.end() ? std::nullopt : it->second.visible;
}
std::optional<bool> Vinkje(const Standen& s, const char* naam)
{
    const auto it = s.find(QString::fromLatin1(naam));
    return it == s.end() ? std::nullopt : it->second.checked;
}

// Sets nothing but the mode, so the tests for "no tree" rest on the default values of Toestand.
Toestand ZonderBoom(bool ro = false)
{
    Toestand t;
    t.readOnly = ro;
    return t;
}

// Both boom and open are set, while the person count keeps its default. The Panels test clears
// open again to get a tree that is present but not open.
Toestand LegeBoom(bool ro = false)
{
    Toestand t = ZonderBoom(ro);
    t.boom = true;
    t.open = true;
    return t;
}

// Adds ten persons and a shown person to the open tree. The person is taken by value, so filling
// in its number leaves the caller's copy alone.
Toestand MetPersoon(bool ro = false, PersoonToestand p = {})
{
    Toestand t = LegeBoom(ro);
    t.personen = 10;
    // A number of 0 becomes 7, so tests can pass a PersoonToestand with only the fields they care
    // about; a number the caller did set is kept.
    p.nummer = p.nummer ? p.nummer : 7;
    t.persoon = p;
    return t;
}

// Every command that writes records or starts a tree.
const char* const kSchrijvend[] = {
    "ActBestandNieuw", "ActBestandGedcomImport", "MenuStamboomControleer", "MenuStamboomIntegriteit",
    "MenuStamboomReparatie", "MenuSTamboomTussenvoegselsConverteren", "ActBestandscontrole", "Onderhoud1",
    "ButNieuwPersoon", "ActPersoonNieuw", "ButVerwijderPersoon", "MenuItem4", "GetuigeGNieuw", "Feittoevoegen1",
    "ActPersoonVerwijder", "MenuPersoonVerwijder", "ActPersoonFeitNieuw", "ActPersoonReferentieSet",
    "ActPersoonMateriaalToevoegen", "MitSelectieAanNieuweGroep", "GezinToevoegenOuder", "Vader1", "Moeder1",
    "Ouderverwijderen1", "MenuPersoonControleer", "MenuPersoonMaakTab", "RelatieNieuw",
    "MenuGezinToevoegenPartner", "KindNieuw", "Zoon1", "Dochter2", "_CHILLESS", "_RELALESS"};

} // namespace

// The two states differ only in readOnly, and each command must be enabled in the first. Without
// that half, a command that is disabled for another reason would pass. It also needs the default
// person: one with a partner or a child would already disable _RELALESS or _CHILLESS.
TEST(SchermStandenTest, ReadOnlyDisablesEveryWritingCommandWithPersons)
{
    const Standen schrijven = VerversSchermStanden(MetPersoon(false));
    const Standen lezen = VerversSchermStanden(MetPersoon(true));
    for (const char* naam : kSchrijvend) {
        SCOPED_TRACE(naam);
        EXPECT_EQ(Aan(schrijven, naam), true);
        EXPECT_EQ(Aan(lezen, naam), false);
    }
}

TEST(SchermStandenTest, ReadOnlyDisablesStartingATreeAndNewPersonsWithoutPersons)
{
    for (const Toestand& t : {ZonderBoom(), LegeBoom()}) {
        // The elements of the braced list are const, so the read-only variant is made on a copy
        // and the writable one stays available for comparison.
        Toestand ro = t;
        ro.readOnly = true;
        for (const char* naam : {"ActBestandNieuw", "ActBestandGedcomImport"}) {
            SCOPED_TRACE(naam);
            EXPECT_EQ(Aan(VerversSchermStanden(t), naam), true);
            EXPECT_EQ(Aan(VerversSchermStanden(ro), naam), false);
        }
    }
    // New persons are checked on the empty tree only, since that is the state in which the first
    // person gets added.
    EXPECT_EQ(Aan(VerversSchermStanden(LegeBoom()), "ActPersoonNieuw"), true);
    EXPECT_EQ(Aan(VerversSchermStanden(LegeBoom(true)), "ActPersoonNieuw"), false);
    EXPECT_EQ(Aan(VerversSchermStanden(LegeBoom(true)), "ButNieuwPersoon"), false);
}

// If read-only mode disabled this item too, it could no longer be used to leave the mode. The
// check mark must equal the mode in all three states.
TEST(SchermStandenTest, ReadOnlyItemStaysReachableInBothColumns)
{
    for (const bool ro : {false, true}) {
        for (const Toestand& t : {ZonderBoom(ro), LegeBoom(ro), MetPersoon(ro)}) {
            const Standen s = VerversSchermStanden(t);
            EXPECT_EQ(Aan(s, "mitReadOnly"), true);
            EXPECT_EQ(Vinkje(s, "mitReadOnly"), ro);
        }
    }
}

// Each row holds the expected enabled state without a tree and then with an open tree that has no
// persons. For example, menuBestandSluiten goes from false to true, while ActGotoVader stays false
// because there is still no person to start from.
TEST(SchermStandenTest, ColumnWithoutPersons)
{
    struct Geval
    {
        const char* naam;
        bool zonderBoom;
        bool legeBoom;
    };
    const Geval gevallen[] = {
        {"MenuBestand", true, true},          {"ActBestandOpen", true, true},
        {"ActBestandSave", false, false},     {"menuBestandSluiten", false, true},
        {"MitOpslaanAls", false, true},       {"MenuVenster", false, true},
        {"MenuBewerken", false, false},       {"ActStamboomZoeken", false, false},
        {"MenuPersoon", false, true},         {"ButVerwijderPersoon", false, false},
        {"MenuVensterGanaar", false, false},  {"ActVensterPersonenlijst", false, false},
        {"MitBronnen", false, false},         {"ActEditPaste", false, false},
        {"ActGotoVader", false, false},       {"ActVensterMateriaal", false, false},
        {"ButGotoKind", false, false},        {"ActGotoVolgendePersoon", false, false},
        // The reports of the person shown need one.
        {"MenuOverzichten", false, false},    {"Voorgeslacht1", false, false},
        {"Persoonskaart1", false, false},     {"Nageslacht1", false, false},
        {"Voorgeslacht2", false, false},      {"Nageslachtgrafisch1", false, false},
        {"ButRapporten", false, false},       {"ActOvzKSTekst", false, false},
    };
    const Standen zonder = VerversSchermStanden(ZonderBoom());
    const Standen leeg = VerversSchermStanden(LegeBoom());
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        EXPECT_EQ(Aan(zonder, g.naam), g.zonderBoom);
        EXPECT_EQ(Aan(leeg, g.naam), g.legeBoom);
    }
    // Hidden must be an explicit false here; an entry that leaves visible unset would give nullopt
    // and fail.
    EXPECT_EQ(Zichtbaar(leeg, "MitBronnen"), false);
    EXPECT_EQ(Zichtbaar(leeg, "MitFeiten"), false);
    EXPECT_EQ(Zichtbaar(leeg, "TabDebug"), false);
    // Material follows the tree's material list in ToonPersoon, not here.
    EXPECT_EQ(Aan(VerversSchermStanden(MetPersoon()), "MitMateriaal"), true);
    // nullopt means that the empty tree leaves the enabled state of this item undecided, which is
    // different from disabling it.
    EXPECT_EQ(Aan(leeg, "MitMateriaal"), std::nullopt);
    for (const char* naam : {"MenuOverzichten", "Voorgeslacht1", "Nageslachtgrafisch1", "ButRapporten"})
        EXPECT_EQ(Aan(VerversSchermStanden(MetPersoon()), naam), true) << naam;
}

// Runs all four combinations; only writable with changes, !false && true, may enable saving.
TEST(SchermStandenTest, SaveNeedsChangesAndWritableMode)
{
    for (const bool ro : {false, true}) {
        for (const bool wijzigingen : {false, true}) {
            Toestand t = MetPersoon(ro);
            t.wijzigingen = wijzigingen;
            EXPECT_EQ(Aan(VerversSchermStanden(t), "ActBestandSave"), !ro && wijzigingen);
        }
    }
}

TEST(SchermStandenTest, OnlineOffHidesOnlineItemsAndTestModeShowsDebugItemsWithPersons)
{
    Toestand t = MetPersoon();
    t.onlineStatus = OnlineUit;
    t.testMode = true;
    Standen s = VerversSchermStanden(t);
    EXPECT_EQ(Zichtbaar(s, "MitPrivacyFilterMH"), false);
    EXPECT_EQ(Zichtbaar(s, "MenuPersoonOnlineZoekresultaat"), false);
    EXPECT_EQ(Zichtbaar(s, "TabDebug"), true);
    // The same state is used again with another status. One match enables the search result item
    // and zero matches disables it, so its enabled state follows the count.
    t.onlineStatus = 2;
    t.persoon->matches = 1;
    s = VerversSchermStanden(t);
    EXPECT_EQ(Zichtbaar(s, "MitPrivacyFilterMH"), true);
    EXPECT_EQ(Aan(s, "MenuPersoonOnlineZoekresultaat"), true);
    t.persoon->matches = 0;
    EXPECT_EQ(Aan(VerversSchermStanden(t), "MenuPersoonOnlineZoekresultaat"), false);
    // Test mode alone is not enough: without persons the debug tab stays hidden.
    Toestand leeg = LegeBoom();
    leeg.testMode = true;
    EXPECT_EQ(Zichtbaar(VerversSchermStanden(leeg), "TabDebug"), false);
}

// The index counts from 0, so with three media index 0 has no previous item and index 2 no next
// one. A single item disables both steps, but with no media at all both stay enabled.
TEST(SchermStandenTest, MediaItemsAtTheEnds)
{
    struct Geval
    {
        int media;
        int index;
        bool vorig;
        bool volgend;
    };
    for (const Geval g : {Geval{0, 0, true, true}, Geval{1, 0, false, false}, Geval{3, 0, false, true},
                          Geval{3, 1, true, true}, Geval{3, 2, true, false}}) {
        PersoonToestand p;
        p.media = g.media;
        p.mediaIndex = g.index;
        const Standen s = PersoonStanden(MetPersoon(false, p));
        EXPECT_EQ(Aan(s, "ToonVorigGekoppeldBestand"), g.vorig) << g.media << "/" << g.index;
        EXPECT_EQ(Aan(s, "ToonVolgendGekoppeldBestand"), g.volgend) << g.media << "/" << g.index;
    }
}

// Value 0 enables the first group and value 1 the second; value 2 enables neither, so the groups
// are not simply each other's opposite.
TEST(SchermStandenTest, ReportItemsFollowTheSex)
{
    for (const int geslacht : {0, 1, 2}) {
        PersoonToestand p;
        p.geslacht = geslacht;
        const Standen s = PersoonStanden(MetPersoon(false, p));
        for (const char* naam : {"Nageslachtvrouwelijkelijn1", "Nageslachtvrouwelijkelijn2",
                                 "NageslachtvrouwelijkelijnGrafisch1"})
            EXPECT_EQ(Aan(s, naam), geslacht == 0) << naam << " " << geslacht;
        for (const char* naam : {"Genealogie1", "GenealogieCBG1", "GenealogieGrafisch1"})
            EXPECT_EQ(Aan(s, naam), geslacht == 1) << naam << " " << geslacht;
    }
}

// Positions count from 0: with ten persons in the order, 0 disables the previous step, 9 the next
// one, and 4 leaves both enabled.
TEST(SchermStandenTest, DisplayOrderEndsDisableTheirStep)
{
    struct Geval
    {
        int positie;
        bool vorige;
        bool volgende;
    };
    for (const Geval g : {Geval{0, false, true}, Geval{4, true, true}, Geval{9, true, false}}) {
        PersoonToestand p;
        p.positie = g.positie;
        p.aantalInVolgorde = 10;
        const Standen s = PersoonStanden(MetPersoon(false, p));
        EXPECT_EQ(Aan(s, "ActGotoVorigePersoon"), g.vorige) << g.positie;
        EXPECT_EQ(Aan(s, "ActGotoVolgendePersoon"), g.volgende) << g.positie;
    }
}

// A flag and the records it contradicts exclude each other. Childless blocks adding a child, and a
// partner blocks the _RELALESS flag; the second half checks the same the other way round, with two
// children blocking _CHILLESS.
TEST(SchermStandenTest, FamilyFlagsAndLists)
{
    PersoonToestand p;
    p.kinderloos = true;
    p.partners = 1;
    Standen s = PersoonStanden(MetPersoon(false, p));
    EXPECT_EQ(Aan(s, "KindNieuw"), false);
    EXPECT_EQ(Aan(s, "_CHILLESS"), true);
    EXPECT_EQ(Vinkje(s, "_CHILLESS"), true);
    EXPECT_EQ(Aan(s, "_RELALESS"), false);
    EXPECT_EQ(Aan(s, "_MARR"), true);
    EXPECT_EQ(Aan(s, "ButGotoPartner"), true);
    EXPECT_EQ(Aan(s, "ButGotoKind"), false);
    // Starts again from the defaults, otherwise the partner and the childless flag of the first
    // half would still count.
    p = {};
    p.ongehuwd = true;
    p.kinderen = 2;
    s = PersoonStanden(MetPersoon(false, p));
    EXPECT_EQ(Aan(s, "RelatieNieuw"), false);
    EXPECT_EQ(Vinkje(s, "_RELALESS"), true);
    EXPECT_EQ(Aan(s, "_CHILLESS"), false);
    EXPECT_EQ(Aan(s, "KindZeker"), true);
    // Read-only clears the check marks of the flags as well.
    s = PersoonStanden(MetPersoon(true, p));
    // The person is unchanged and still has ongehuwd set, so the cleared check mark comes from the
    // mode alone.
    EXPECT_EQ(Vinkje(s, "_RELALESS"), false);
    EXPECT_EQ(Aan(s, "KindZeker"), false);
}

// Without a bookmark only making one is possible. With all three flags set, neither making nor
// removing is, while editing stays enabled and the "Niet" item is checked.
TEST(SchermStandenTest, BookmarkItems)
{
    PersoonToestand p;
    EXPECT_EQ(Aan(PersoonStanden(MetPersoon(false, p)), "MenuPersoonMaakTab"), true);
    EXPECT_EQ(Aan(PersoonStanden(MetPersoon(false, p)), "MenuPersoonVerwijderTab"), false);
    p.heeftBladwijzer = true;
    p.bladwijzerBehouden = true;
    p.actieveBladwijzerBehouden = true;
    const Standen s = PersoonStanden(MetPersoon(false, p));
    EXPECT_EQ(Aan(s, "MenuPersoonMaakTab"), false);
    EXPECT_EQ(Aan(s, "MenuPersoonVerwijderTab"), false);
    EXPECT_EQ(Aan(s, "MenuPersoonBewerkTab"), true);
    EXPECT_EQ(Vinkje(s, "MenuPersoonVerwijderTabNiet"), true);
}

TEST(SchermStandenTest, NoPersonShownLeavesThePersonCommandsAlone)
{
    Toestand t = MetPersoon();
    // Only the shown person goes; the count of ten persons stays, so this is not the same as an
    // empty tree.
    t.persoon.reset();
    EXPECT_TRUE(PersoonStanden(t).empty());
    const Standen s = VerversSchermStanden(t);
    // The person command is left out of the result, whereas MenuVensterGanaar gets an explicit
    // false.
    EXPECT_EQ(Aan(s, "ActPersoonVerwijder"), std::nullopt);
    EXPECT_EQ(Aan(s, "MenuVensterGanaar"), false);
}

TEST(SchermStandenTest, Panels)
{
    struct Geval
    {
        Toestand t;
        bool toonPersonen;
        Panelen verwacht;
    };
    // A tree with three persons that is not open must give the same panels as no tree at all, even
    // with toonPersonen on.
    Toestand dicht = LegeBoom();
    dicht.open = false;
    dicht.personen = 3;
    const Geval gevallen[] = {
        {ZonderBoom(), false, {true, false, false, true}},
        {dicht, true, {true, false, false, true}},
        {LegeBoom(), true, {true, false, false, false}},
        {MetPersoon(), false, {false, false, true, false}},
        {MetPersoon(), true, {false, true, true, false}},
    };
    for (const Geval& g : gevallen) {
        // The table is const, so toonPersonen is set on a copy. It matters only once there are
        // persons: the last two rows differ in that flag alone, and only their second panel value
        // changes.
        Toestand t = g.t;
        t.toonPersonen = g.toonPersonen;
        const Panelen p = PanelenVan(t);
        EXPECT_EQ(p.leeg, g.verwacht.leeg);
        EXPECT_EQ(p.links, g.verwacht.links);
        EXPECT_EQ(p.rechts, g.verwacht.rechts);
        EXPECT_EQ(p.idleWeg, g.verwacht.idleWeg);
    }
}
