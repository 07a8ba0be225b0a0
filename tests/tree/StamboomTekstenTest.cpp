// Note texts for output, the files notes name through folder macros, person
// cells (colour tag, status symbols, match cell) and relationship wording.

#include "KleineBoom.h"

#include "settings/nsStirwenSettings.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

namespace {

// The screen, font, folder and online settings belong to the whole process, so this fixture copies
// them before a test and puts them back afterwards. The folder values differ in form on purpose:
// without a trailing separator, with one, holding a macro, empty, and a bare drive.
class StamboomTeksten : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // The copies must be taken before the folders below are overwritten, because TearDown
        // restores from them.
        scherm = nsStirwenSettings::PreferencesScreen;
        lettergrootte = nsStirwenSettings::PreferencesMain.FontSize;
        online = nsStirwen::OnlineState.load();
        vorigeMappen = nsStamboomSettings::Settings();
        auto& s = nsStamboomSettings::Settings();
        s.Path = QStringLiteral("D:\\Materiaal");
        s.Alias[0] = QStringLiteral("E:\\Een\\");
        s.Alias[1] = QStringLiteral("F:\\$STIRWEN2"); // holds its own macro
        // An empty folder: $STIRWEN3 is replaced by nothing in a text, and a file named through it
        // is left out.
        s.Alias[2] = QString();
        s.Alias[3] = QStringLiteral("H:");
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesScreen = scherm;
        nsStirwenSettings::PreferencesMain.FontSize = lettergrootte;
        nsStirwen::OnlineState = online;
        nsStamboomSettings::Settings() = vorigeMappen;
        // The question is static, so without this reset the function one test installs would still
        // answer in the next one.
        Stamboom::ZetZoekwachtrijVraag({});
        KleineBoom::TearDown();
    }

    nsStirwenSettings::TPreferencesScreen scherm;
    std::int32_t lettergrootte = 0;
    std::int32_t online = 0;
    nsStamboomSettings::TStamboomSettings vorigeMappen;
};

// Mode 0 drops the marked passages, mode 1 drops only the marks, mode 2 leaves the text as it is,
// and 3 and -1 give an empty text. Marks nest: in "a[*b[*c*]d*]e" the first "*]" closes only the
// inner passage, so "d" goes too and "ae" is left. An opening mark without an end hides the rest,
// and a stray closing mark just disappears. In "[*]" the star is used up by the opening mark, so
// mode 1 keeps "]".
TEST_F(StamboomTeksten, PrivatePassagesByMode)
{
    struct Geval
    {
        const char* tekst;
        int modus;
        const char* uit;
    } gevallen[] = {
        {"a[*b[*c*]d*]e", 0, "ae"}, {"a*]b", 0, "ab"},        {"a[*b", 0, "a"},          {"[*x*]", 0, ""},
        {"a[*b*]c", 1, "abc"},      {"[*]", 1, "]"},          {"a[*b*]c", 2, "a[*b*]c"}, {"a[*b*]c", 3, ""},
        {"", 0, ""},                {"a[*b*]c", -1, ""},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(boom->TekstVoorUitvoer(QString::fromLatin1(g.tekst), g.modus, false), QString::fromLatin1(g.uit))
            << g.tekst << " mode " << g.modus;
}

// The folder is put in exactly as stored, with no separator added: "H:" followed by "y" gives
// "H:y". A macro name needs no delimiter after it, as "$STIRWEN1a" shows. With the folder flag
// true, the macro goes and only the text after it stays.
TEST_F(StamboomTeksten, MacrosBecomeTheirFoldersOrNothing)
{
    struct Geval
    {
        const char* tekst;
        bool zonderMappen;
        const char* uit;
    } gevallen[] = {
        {"$MATERIAAL\\foto.jpg", true, "\\foto.jpg"},
        {"$MATERIAAL\\foto.jpg", false, "D:\\Materiaal\\foto.jpg"},
        {"$STIRWEN1a $STIRWEN1b", false, "E:\\Een\\a E:\\Een\\b"},
        {"$STIRWEN2\\x", false, "F:\\$STIRWEN2\\x"}, // a folder's own text is not searched again
        {"$STIRWEN3x$STIRWEN4y", false, "xH:y"},
        {"[*$MATERIAAL\\geheim*]$stirwen1", false, "$stirwen1"}, // dropped first; case counts
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(boom->TekstVoorUitvoer(QString::fromLatin1(g.tekst), 0, g.zonderMappen), QString::fromLatin1(g.uit))
            << g.tekst;
}

// A name is kept only when it stays below the folder of its macro. "sub/../../uit.txt" enters one
// folder and climbs two, so it ends outside, and it mixes both separators. "$STIRWEN4C:\x" brings
// its own drive, and the empty folder of $STIRWEN3 would leave a path from the root.
TEST_F(StamboomTeksten, FilesNamedThroughMacrosStayInsideTheirFolders)
{
    const QString noot = QStringLiteral("<img src=\"$STIRWEN1b.jpg\"> <img src=\"$MATERIAAL\\foto.jpg\">"
                                        "<a href=\"$MATERIAAL\\..\\..\\etc\\passwd\">"
                                        "<a href=\"$MATERIAAL\\sub/../../uit.txt\"> <a href=\"$STIRWEN4C:\\x\">"
                                        "<a href=\"$STIRWEN3\\etc\\passwd\"><a href=\"$MATERIAAL\\twee.pdf\"> $STIRWEN1zonder");
    // The list does not follow the order of the note: both $MATERIAAL files come before the
    // $STIRWEN1 file that the note names first. The double backslash is the separator added to
    // "D:\Materiaal" plus the one in the note; "E:\Een\" already ends in one and gets no second.
    EXPECT_EQ(boom->MacrosInvoegen(noot), (QStringList{QStringLiteral("D:\\Materiaal\\\\foto.jpg"),
                                                       QStringLiteral("D:\\Materiaal\\\\twee.pdf"),
                                                       QStringLiteral("E:\\Een\\b.jpg")}));
    EXPECT_TRUE(boom->MacrosInvoegen(QString()).isEmpty());
    // A macro in running text, with no file name and closing quote after it, names no file.
    EXPECT_TRUE(boom->MacrosInvoegen(QStringLiteral("zie $MATERIAAL")).isEmpty());
}

// Each character is 10 wide and the cell 50. A part that exactly fills the cell already counts one
// line more: "abcde" is 50 wide and gives 2. After a break the count starts again: "abc" gives 1
// and the 11 characters after it, 110 wide, give 3, so 4 together. An empty part still takes a
// line.
TEST_F(StamboomTeksten, LineCountOfACell)
{
    const auto breedte = [](const QString& s) { return static_cast<int>(s.size()) * 10; };
    struct Geval
    {
        const char* tekst;
        int regels;
    } gevallen[] = {{"", 1}, {"abcd", 1}, {"abcde", 2}, {"abc<br />abcdefghijk", 4}, {"<br /><br />", 3}};
    for (const Geval& g : gevallen)
        EXPECT_EQ(Stamboom::AantalRegels(breedte, 50, QString::fromLatin1(g.tekst)), g.regels) << g.tekst;
}

// Kinship goes before the person's own colour: -1 is the root, -2 an ancestor and a positive
// number a descendant, even with the own-colour flag set. Only at 0 does the flag choose between
// the own and the standard colour.
TEST_F(StamboomTeksten, ColourTagByKinshipThenOwnColour)
{
    auto& s = nsStirwenSettings::PreferencesScreen;
    // Colours are stored with red in the lowest byte, while the tag wants red first, so 0x123456
    // comes out as #563412.
    s.ColorTreeRoot = 0x0000FF;    // red
    s.ColorAncestors = 0x00FF00;   // green
    s.ColorDescendants = 0xFF0000; // blue
    s.ColorStandard = 0x000000;
    PERSOON_REC r(1);
    r.Persoon.ZetVlag(PersoonVlag::KleurGebruiken, true);
    r.Persoon.Kleur = 0x123456;
    struct Geval
    {
        std::int64_t nummering;
        bool eigen;
        const char* tag;
    } gevallen[] = {{-1, true, "<FONT color=\"#FF0000\">"}, {-2, true, "<FONT color=\"#00FF00\">"},
                    {3, true, "<FONT color=\"#0000FF\">"},  {0, true, "<FONT color=\"#563412\">"},
                    {0, false, "<FONT color=\"#000000\">"}};
    for (const Geval& g : gevallen) {
        r.SetReferentie(g.nummering);
        r.Persoon.ZetVlag(PersoonVlag::KleurGebruiken, g.eigen);
        EXPECT_EQ(boom->PersoonKleurTag(r), QString::fromLatin1(g.tag)) << g.nummering;
    }
}

TEST_F(StamboomTeksten, StatusSymbolsInTheirOrder)
{
    const std::uint32_t notitie = Tekst(stwf::Notitie, QStringLiteral("noot"));
    Persoon(1, GeslachtMan, [&](PERSOON& p) {
        p.ZetVlag(PersoonVlag::NietPubliceren, true);
        p.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
        p.ZetVlag(PersoonVlag::Onderzoek3, true);
        p.GeboorteNotitie = notitie;
    });
    Persoon(2, GeslachtVrouw);
    Persoon(3, GeslachtVrouw, [](PERSOON& p) { p.ZetVlag(PersoonVlag::OnderzoekKinderen, true); });
    Laad();
    // This test makes no fact 77 and no material 5: the link record alone is enough for the
    // symbol.
    FEIT_KOPPELING feit;
    feit.Nummer1 = 1;
    feit.Soort1 = LinkSoortPersoon;
    feit.Nummer2 = 77;
    feit.Soort2 = LinkSoortFeit;
    ASSERT_TRUE(boom->FeitKoppelingen.Add(feit));
    ARCHIVE_KOPPELING materiaal;
    materiaal.Nummer1 = 1;
    materiaal.Soort1 = LinkSoortPersoon;
    materiaal.Nummer2 = 5;
    materiaal.Soort2 = LinkSoortMateriaal;
    ASSERT_TRUE(boom->MateriaalKoppelingen.Add(materiaal));

    auto& s = nsStirwenSettings::PreferencesScreen;
    s.ShowPersonTodo = s.ShowPersonNote = s.ShowPersonFact = s.ShowPersonFile = true;
    EXPECT_EQ(boom->PersoonIconen(1, false), "<IMG src=\"idx:15\"><IMG src=\"idx:17\"><IMG src=\"idx:10\">"
                                             "<IMG src=\"idx:7\"><IMG src=\"idx:9\"><IMG src=\"idx:8\">");
    EXPECT_EQ(boom->PersoonIconen(2, false), "");
    EXPECT_EQ(boom->PersoonIconen(3, false), "<IMG src=\"idx:10\">");
    // Symbols 15, 17, 10 and 9 go with these two settings, while the note and file symbols stay in
    // the same order.
    s.ShowPersonTodo = s.ShowPersonFact = false;
    EXPECT_EQ(boom->PersoonIconen(1, false), "<IMG src=\"idx:7\"><IMG src=\"idx:8\">");
}

TEST_F(StamboomTeksten, NoteOfARelationCountsAsExtraData)
{
    Persoon(1, GeslachtMan);
    Persoon(2, GeslachtVrouw);
    Persoon(3, GeslachtVrouw);
    Laad();
    HUWELIJK h(500);
    h.Persoon1 = 1;
    h.Persoon2 = 2;
    h.Notitie = Tekst(stwf::Notitie, QStringLiteral("getrouwd in stilte"));
    ASSERT_TRUE(boom->HuwelijkSchrijven(h));
    // The last argument is the number of the relation event written above; through it the note
    // counts for both partners.
    Link(1, 2, RelatiePartner, 0, 500);
    EXPECT_TRUE(boom->HeeftExtraGegevens(1));
    EXPECT_TRUE(boom->HeeftExtraGegevens(2));
    EXPECT_FALSE(boom->HeeftExtraGegevens(3));
    EXPECT_FALSE(boom->HeeftExtraGegevens(99));
}

// Being in the search queue goes before the stored count: person 4 has 2 matches but shows a
// blinking "?". A person never searched for gets no cell, even with 4 matches. The count becomes a
// link, holding the person number, only when it is above zero.
TEST_F(StamboomTeksten, MatchCellByQueueSearchAndMatches)
{
    struct Geval
    {
        std::uint32_t nummer;
        bool gezocht;
        std::int32_t matches;
        const char* cel;
    } gevallen[] = {
        {1, true, 3,
         "&nbsp;<FONT size=\"10\" bgcolor=\"#00CF00\" color=\"#000000\">&nbsp;<a href=\"1\">3</a>&nbsp;</FONT>"},
        {2, true, 0, "&nbsp;<FONT size=\"10\" bgcolor=\"#C0DCC0\" color=\"#999999\">&nbsp;0&nbsp;</FONT>"},
        {3, false, 4, ""},
        {4, true, 2, "&nbsp;<FONT size=\"10\" bgcolor=\"#C0DCC0\" color=\"#000000\"><BLINK>&nbsp;?&nbsp;</BLINK></FONT>"},
    };
    for (const Geval& g : gevallen)
        Persoon(g.nummer, GeslachtMan, [&](PERSOON& p) {
            p.ZetVlag(PersoonVlag::OnlineGezocht, g.gezocht);
            p.AantalMatches = g.matches;
        });
    Laad();
    // Default screen settings keep choices made elsewhere out of the expected cells.
    nsStirwenSettings::PreferencesScreen = {};
    nsStirwenSettings::PreferencesMain.FontSize = 12;
    nsStirwen::OnlineState = 0;
    Stamboom::ZetZoekwachtrijVraag([](const Stamboom&, std::uint32_t p) { return p == 4; });
    for (const Geval& g : gevallen) {
        EXPECT_EQ(boom->PersoonIconen(g.nummer, true), QString::fromLatin1(g.cel)) << g.nummer;
        EXPECT_EQ(boom->PersoonIconen(g.nummer, false), "") << g.nummer;
    }
    EXPECT_EQ(boom->PersoonIconen(99, true), "") << "no such person";
    // The size in the cell follows the main font size: 12 gave 10 above, and 8 gives 7.
    nsStirwenSettings::PreferencesMain.FontSize = 8;
    EXPECT_EQ(boom->PersoonIconen(2, true),
              "&nbsp;<FONT size=\"7\" bgcolor=\"#C0DCC0\" color=\"#999999\">&nbsp;0&nbsp;</FONT>");
    nsStirwen::OnlineState = 3;
    EXPECT_EQ(boom->PersoonIconen(1, true), "") << "online matching off";
    EXPECT_EQ(boom->PersoonAchtergrond(PERSOON_REC()), "FFFFFF");
}

// Wording of the link between two persons from their parents.
//   1 (m) and 2 (f) are the parents of 3 (m) and 4 (f).
//   1 and 5 (f) are the parents of 6 (f): half sister of 3 and 4.
//   1 alone is the father of 7 (m); 8 (f) has father 1 and mother 2... of 8 only 1.
//   9 (m) has father 10 (m) and stepfather 1: 9 and 3 are step brothers.
//   11 (m) was adopted by 1.
class StamboomRelatieWoorden : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        // Person 13 has a sex outside the known values on purpose, and person 12 an unknown one.
        for (auto [p, g] : {std::pair{1u, GeslachtMan}, {2u, GeslachtVrouw}, {3u, GeslachtMan}, {4u, GeslachtVrouw},
                            {5u, GeslachtVrouw}, {6u, GeslachtVrouw}, {7u, GeslachtMan}, {8u, GeslachtVrouw},
                            {9u, GeslachtMan}, {10u, GeslachtMan}, {11u, GeslachtMan}, {12u, GeslachtOnbekend},
                            {13u, std::uint8_t(7)}})
            Persoon(p, g);
        Laad();
        // The third value is the kind of parent: 0 biological, 1 adoptive, 3 step. Person 8 gets
        // both 1 and 2, which makes her a full sister of 3; person 12 gets no parents here.
        for (auto [kind, ouder, sub] : {std::tuple{3u, 1u, 0}, {3u, 2u, 0}, {4u, 1u, 0}, {4u, 2u, 0}, {6u, 1u, 0},
                                        {6u, 5u, 0}, {7u, 1u, 0}, {8u, 1u, 0}, {8u, 2u, 0}, {9u, 10u, 0}, {9u, 1u, 3},
                                        {11u, 1u, 1}, {13u, 1u, 0}, {13u, 2u, 0}})
            Ouder(kind, ouder, sub);
    }
    // The word describes the second person as seen from the first. The text "T" does not appear in
    // the plain form, so the expected words leave it out.
    QString Woord(std::uint32_t p, std::uint32_t q, std::int16_t soort = 0, bool woord = true)
    {
        return boom->RelatieOmschrijving(Rec(p), Rec(q), soort, QStringLiteral("T"), false, woord);
    }
};

// With kind 0 the parents of both persons decide; kinds 2 and 3 ask for the child or parent word
// of a direct link. A mother known for only one of the two counts as a difference, so 3 and 7 are
// half brothers.
TEST_F(StamboomRelatieWoorden, SiblingsHalfSiblingsAndStepLinks)
{
    struct Geval
    {
        std::uint32_t p, q;
        std::int16_t soort;
        const char* woord;
    } gevallen[] = {
        {3, 4, 0, "zus"},                 // same father and mother
        {4, 3, 0, "broer"},
        {3, 6, 0, "[half] zus"},          // same father, other mother
        {6, 3, 0, "[half] broer"},
        {3, 7, 0, "[half] broer"},        // a mother for one of them only
        {7, 3, 0, "[half] broer"},
        {3, 8, 0, "zus"},                 // same father and mother
        {3, 9, 0, "[stief] broer"},       // 9's stepfather is 3's father
        {9, 3, 0, "[stief] broer"},
        {3, 1, 2, "zoon"},                // 1 is 3's father: the child word, by 1's sex
        {1, 3, 3, "vader"},               // 1 is 3's father seen from 1: the parent word, by 3's sex
        {9, 1, 2, "[stief] zoon"},
        {1, 9, 3, "[stief] vader"},
        {11, 1, 2, "[adoptie] zoon"},
        {3, 10, 0, ""},                   // unrelated
        {3, 3, 0, ""},                    // the person itself
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(Woord(g.p, g.q, g.soort), QString::fromUtf8(g.woord)) << g.p << " and " << g.q;
}

TEST_F(StamboomRelatieWoorden, UnknownSexWordsAndNoWord)
{
    // With parents 1 and 2, person 12 is a full sibling of 3 and, through father 1 only, a half
    // sibling of 6.
    Ouder(12, 1);
    Ouder(12, 2);
    EXPECT_EQ(Woord(3, 12), "broer of zus");
    EXPECT_EQ(Woord(6, 12), "[half] broer of -zus");
    EXPECT_EQ(Woord(6, 12, 0, false), "[half] ") << "without the word flag only the marker and its blank";
    EXPECT_EQ(Woord(3, 4, 0, false), "");
    EXPECT_EQ(Woord(3, 13), "") << "a sex outside 0 to 2 gives no word";
    EXPECT_EQ(Woord(6, 13), "[half] ") << "the marker of the rule stays";
}

TEST_F(StamboomRelatieWoorden, HtmlFormWrapsMarkerAndText)
{
    // This fixture does not save the settings, so the test does it itself. The checks are EXPECT
    // and not ASSERT, so a failed one still reaches the restore at the end.
    nsStirwenSettings::TPreferencesScreen vorig = nsStirwenSettings::PreferencesScreen;
    nsStirwenSettings::PreferencesScreen.ColorStandard = 0x0000FF;
    const QString tag = QStringLiteral("<FONT color=\"#FF0000\">");
    // The given text is placed between marker and word without escaping. The second colour tag is
    // left open, so whoever uses the result has to close it.
    EXPECT_EQ(boom->RelatieOmschrijving(Rec(3), Rec(6), 0, QStringLiteral("<b>x</b>"), true, true),
              tag + "[half]</font><b>x</b>" + tag + "zus");
    EXPECT_EQ(boom->RelatieOmschrijving(Rec(3), Rec(10), 0, QStringLiteral("T"), true, true),
              tag + "</font>T" + tag);
    // For the person itself only the opening tags come back, without the text.
    EXPECT_EQ(boom->RelatieOmschrijving(Rec(3), Rec(3), 0, QStringLiteral("T"), true, true), tag + "<i>");
    nsStirwenSettings::PreferencesScreen = vorig;
}

// Only links of kind 0 count: 3 and 6 share father 1 that way, while 1 is stepfather of 9 and
// adoptive father of 11.
TEST_F(StamboomRelatieWoorden, SharedBiologicalParent)
{
    EXPECT_TRUE(boom->GemeenschappelijkeRelatie(Rec(3), Rec(6)));
    EXPECT_FALSE(boom->GemeenschappelijkeRelatie(Rec(3), Rec(9))) << "a stepfather is no biological parent";
    EXPECT_FALSE(boom->GemeenschappelijkeRelatie(Rec(3), Rec(11)));
}

} // namespace
