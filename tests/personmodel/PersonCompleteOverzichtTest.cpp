// The overview grids of the assembled person: which cells each list writes, the
// pictures in front of a row, the words and numbers before a person's label, the
// rows of groups and facts, the current row set with the selection handler
// detached, and data texts that stay text.

#include "PersonModelFixture.h"
#include "ProefRooster.h"

#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "tags/TagTokenNumbers.h"
#include "tree/StamboomOpslag.h"

#include <QFile>

#include <optional>
#include <set>

namespace {

// Each test makes its persons with Benoemd, calls Laad, adds the links, takes the assembled person
// from Laden and lets it fill a ProefRooster, whose cells are then read back. The screen settings
// are global, so the fixture keeps a copy of them and puts it back afterwards. Expected cells are
// composed from the tree's own label and colour tag, so the tests fix how a cell is put together
// and not how a label is worded.
class Overzicht : public PersonModelBoom
{
protected:
    void SetUp() override
    {
        PersonModelBoom::SetUp();
        privacy.emplace(false);
        // Both copies are taken before the first change below; taken later, they would carry the
        // test's values into the tests that follow.
        scherm = nsStirwenSettings::PreferencesScreen;
        schermHoofd = nsStirwenSettings::PreferencesScreenMain;
        // No status pictures behind a row, so a row ends with the label.
        auto& s = nsStirwenSettings::PreferencesScreen;
        s.ShowPersonTodo = s.ShowPersonNote = s.ShowPersonFact = s.ShowPersonFile = false;
        Symbolen(false, false);
    }
    // Undoes SetUp in reverse: the settings go back and the privacy scope ends before the base
    // class clears up.
    void TearDown() override
    {
        nsStirwenSettings::PreferencesScreen = scherm;
        nsStirwenSettings::PreferencesScreenMain = schermHoofd;
        privacy.reset();
        PersonModelBoom::TearDown();
    }
    // Writes to the global settings, so it can be called again between two fills. The pictures are
    // off by default here, which lets most tests compare a cell without an icon in front.
    static void Symbolen(bool zekerheid, bool geslacht)
    {
        nsStirwenSettings::PreferencesScreenMain.ShowReliability = zekerheid;
        nsStirwenSettings::PreferencesScreenMain.ShowGender = geslacht;
    }
    // The first name is stored as a text first and the record gets its number. The extra function
    // runs last, so it can add to or replace what was set here.
    void Benoemd(std::uint32_t n, std::uint8_t geslacht, const QString& voornaam,
                 const std::function<void(PERSOON&)>& vul = {})
    {
        const std::uint32_t tekst = Tekst(stwf::Voornaam, voornaam);
        Persoon(n, geslacht, [&](PERSOON& p) {
            p.Voornamen = tekst;
            if (vul) vul(p);
        });
    }
    // The label as it must appear inside a cell: escaped, so that markup in a name shows as text.
    // A full person cell is Kleur, an optional word, Label and a closing font tag.
    QString Label(std::uint32_t n) const { return HtmlEscape(boom->PersoonLabel(Rec(n), false)); }
    QString Kleur(std::uint32_t n) const { return boom->PersoonKleurTag(Rec(n)); }
    // The bracketed word with the blank that follows it. The brackets are added outside the
    // translation here, unlike the words "[stief]" and the like, which are looked up with their
    // brackets.
    static QString Haak(const char* woord) { return QStringLiteral("[") + Vertaal(QString::fromUtf8(woord)) + QStringLiteral("] "); }

    // Optional, so that the scope starts in SetUp and ends in TearDown, and not with the
    // construction and destruction of the fixture.
    std::optional<nsStirwen::PrivacyScope> privacy;
    nsStirwenSettings::TPreferencesScreen scherm;
    nsStirwenSettings::TPreferencesScreenMain schermHoofd;
};

const std::int32_t kAlleLijsten[] = {TagToken::FATH, TagToken::FAMI, TagToken::RELA, TagToken::CHIL, TagToken::WITN,
                                     TagToken::BIRW, TagToken::DERW, TagToken::MARW, TagToken::GROU, TagToken::FACT};

} // namespace

// The reliability picture takes its index from the value itself, 0 to 3 in these cases, and has no
// blank behind it; the sex picture does have one. With both on, reliability comes first: value 1
// and a woman give idx:1 directly followed by idx:4 and a blank. Sex 3 shows a character instead
// of a picture, and the unknown value 9 shows nothing.
TEST_F(Overzicht, RowPicturesFollowTheSettingsTheSexAndTheKindOfEntry)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Laad();
    auto pc = Laden();
    const QString vrouw = QStringLiteral("<IMG src=\"idx:4\"> ");
    const QString man = QStringLiteral("<IMG src=\"idx:5\"> ");
    const QString onbekend = QStringLiteral("<IMG src=\"idx:6\"> ");
    const struct
    {
        bool zekerheid, geslacht;
        std::uint8_t sekse;
        std::int16_t soort;
        std::uint32_t zeker;
        QString verwacht;
    } gevallen[] = {
        {true, false, GeslachtMan, RelatieOuder, 3, QStringLiteral("<IMG src=\"idx:3\">")},
        {true, false, GeslachtMan, RelatieOuder, 0, QStringLiteral("<IMG src=\"idx:0\">")},
        {false, true, GeslachtVrouw, RelatieKind, 2, vrouw},
        {false, true, GeslachtMan, RelatiePartner, 2, man},
        {false, true, GeslachtOnbekend, RelatieGezin, 2, onbekend},
        {false, true, 3, RelatieGetuigeGeboorte, 2, QString(QChar(0x26A5)) + QLatin1Char(' ')},
        {false, true, 9, RelatieOuder, 2, QString()},
        {true, true, GeslachtVrouw, RelatieOuder, 1, QStringLiteral("<IMG src=\"idx:1\">") + vrouw},
        // Witness acts at a relation event never show the sex.
        {true, true, GeslachtMan, 13, 2, QStringLiteral("<IMG src=\"idx:2\">")},
        {false, true, GeslachtVrouw, 14, 2, QString()},
        {false, true, GeslachtVrouw, 15, 2, vrouw},
        {false, false, GeslachtVrouw, RelatieOuder, 4, QString()},
    };
    for (const auto& c : gevallen) {
        // The same assembled person serves for all cases, so RowIcons has to read the settings at
        // the call.
        Symbolen(c.zekerheid, c.geslacht);
        // Record and entry are made on the spot and belong to nobody in the tree: the outcome
        // depends on what is handed in, not on the loaded person.
        PERSOON_REC r(7);
        r.Persoon.Geslacht = c.sekse;
        RELATIE_IDX e(1);
        e.Type = c.soort;
        e.Zekerheid = c.zeker;
        EXPECT_EQ(pc->RowIcons(r, e), c.verwacht) << int(c.sekse) << " " << c.soort;
    }
}

// The person's cell goes in column 1 and his number in column 2, from which the other tests
// recognise a row. Column 0 stays empty as long as no pictures are asked for.
TEST_F(Overzicht, PersonListsWriteColumnOneAndTheNumberInColumnTwo)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Benoemd(2, GeslachtMan, QStringLiteral("Piet"));
    Benoemd(3, GeslachtVrouw, QStringLiteral("Anna"));
    Laad();
    Ouder(1, 2);
    Ouder(1, 3);
    auto pc = Laden();
    ProefRooster rooster;
    pc->FillOverviewGrid(TagToken::FATH, rooster);
    ASSERT_EQ(rooster.rijen, 2);
    // The order of the parents is left open. The number read from the row decides which label is
    // expected, and the set afterwards proves that the two rows are two different parents.
    std::set<int> nummers;
    for (int r = 0; r < 2; ++r) {
        const int n = rooster.Getal(2, r);
        nummers.insert(n);
        EXPECT_EQ(rooster.Cel(1, r), Kleur(std::uint32_t(n)) + Label(std::uint32_t(n)) + QStringLiteral("</font>"));
        EXPECT_EQ(rooster.Cel(0, r), QString());
    }
    EXPECT_EQ(nummers, (std::set<int>{2, 3}));

    // An empty list leaves one empty row, and the rows of an earlier fill are cleared.
    auto zonder = Laden(2);
    // The grid still holds the two rows of the fill above. Person 2 has no parents, so both his
    // empty list and the clearing of old rows are tested at once.
    zonder->FillOverviewGrid(TagToken::FATH, rooster);
    EXPECT_EQ(rooster.rijen, 1);
    EXPECT_EQ(rooster.Cel(1, 0), QString());
    EXPECT_EQ(rooster.Getal(2, 0), 0);
}

// The word for the kind of link stands between the colour tag and the label. A biological link and
// the unlisted kind 7 have no word, shown by nullptr in the table.
TEST_F(Overzicht, ParentAndChildRowsNameTheKindOfLink)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    const struct
    {
        std::int32_t subsoort;
        const char* woord;
    } gevallen[] = {{SubsoortBiologisch, nullptr}, {SubsoortAdoptie, "[adoptie]"}, {SubsoortPleeg, "[pleeg]"},
                    {SubsoortStief, "[stief]"},    {SubsoortWettig, "[wettig]"},   {7, nullptr}};
    // The parents are numbered from 11 in the order of the table, and the counter is set back to
    // 10 before the links are made, so that every parent gets the kind of his own case.
    std::uint32_t n = 10;
    for (const auto& c : gevallen) Benoemd(++n, GeslachtMan, QStringLiteral("Ouder%1").arg(c.subsoort));
    Laad();
    n = 10;
    for (const auto& c : gevallen) Ouder(1, ++n, c.subsoort);
    auto pc = Laden();
    ProefRooster rooster;
    pc->FillOverviewGrid(TagToken::FATH, rooster);
    ASSERT_EQ(rooster.rijen, int(std::size(gevallen)));
    for (int r = 0; r < rooster.rijen; ++r) {
        const auto ouder = std::uint32_t(rooster.Getal(2, r));
        // Leads from the parent's number back to his case, whatever the order of the rows: number
        // 13 gives index 2, the foster parent. This holds only while the counting above starts
        // from 10.
        const auto& c = gevallen[ouder - 11];
        const QString woord = c.woord ? Vertaal(QString::fromUtf8(c.woord)) + QLatin1Char(' ') : QString();
        EXPECT_EQ(rooster.Cel(1, r), Kleur(ouder) + woord + Label(ouder) + QStringLiteral("</font>")) << c.subsoort;
    }
}

TEST_F(Overzicht, ANameWithMarkupOrAmpersandStaysText)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    // The name holds tags, an ampersand, quotes and a piece that looks escaped already. That last
    // piece must be escaped again, from "&lt;" to "&amp;lt;", or it would show as "<".
    Benoemd(2, GeslachtVrouw, QStringLiteral("<b>Els</b> & <a href=\"x\">Co</a> &lt;"));
    Laad();
    Ouder(1, 2);
    auto pc = Laden();
    ProefRooster rooster;
    pc->FillOverviewGrid(TagToken::FATH, rooster);
    const QString cel = rooster.Cel(1, 0);
    EXPECT_TRUE(cel.contains(QStringLiteral("&lt;b&gt;Els&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;Co&lt;/a&gt; &amp;lt;")))
        << cel.toStdString();
    // The check above only finds the escaped name somewhere in the cell; these two exclude that
    // the raw tags stand in it as well.
    EXPECT_FALSE(cel.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(cel.contains(QStringLiteral("<a ")));
}

// The bracketed marker of a sibling row comes from the translation table: what
// the table holds shows as text, never as markup of the cell.
TEST_F(Overzicht, AMarkerFromTheTranslationTableStaysText)
{
    // 2 has 10 as stepfather; 10 is the father of 1, so 2 is a step-sibling of 1.
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Benoemd(2, GeslachtVrouw, QStringLiteral("Els"));
    Benoemd(10, GeslachtMan, QStringLiteral("Kees"));
    Laad();
    Ouder(1, 10);
    Ouder(2, 10, SubsoortStief);
    const QString pad = tmp.path() + QStringLiteral("/markering.qtr");
    {
        // The inner block closes the file before the table is loaded; text still in the write
        // buffer would otherwise be missing for the reader.
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"[stief]\" \"<b>&\"\r\n");
    }
    ASSERT_TRUE(Translate::Instance().LoadTable(pad, QString()));
    auto pc = Laden();
    ProefRooster rooster;
    pc->FillOverviewGrid(TagToken::FAMI, rooster);
    // The table is shared by the whole program, so it is emptied as soon as the grid is filled.
    // Without this the odd marker would turn up in later tests.
    Translate::Instance().Clear();
    QString cel;
    // Looks the sister up by her number, because the list may hold other rows. If she is not found
    // the cell stays empty and the comparison below fails.
    for (int r = 0; r < rooster.rijen; ++r)
        if (rooster.Getal(2, r) == 2) cel = rooster.Cel(1, r);
    // The marker has its own pair of font tags in front of the label, and "<b>&" from the table
    // arrives as "&lt;b&gt;&amp;".
    EXPECT_EQ(cel, Kleur(2) + QStringLiteral("&lt;b&gt;&amp;</font>") + Kleur(2) + Label(2) +
                       QStringLiteral("</font>"));
}

// Numbers appear as soon as the children do not all belong to one relation in the same way: with a
// child of the person alone, a stepchild, or a second partner. A child then shows the number of
// the partner it belongs to, with "(0) " for none, and the partners show their own numbers in
// their list.
TEST_F(Overzicht, ChildrenAndPartnersAreNumberedOnlyWhenTheChildrenNeedIt)
{
    // The children's partner numbers ("(n) ") and the partners' own numbers.
    struct Geval
    {
        const char* naam;
        // Kept as a function because the links can be laid only after the case has made and loaded
        // its persons.
        std::function<void()> bouw;
        bool eenRelatie;
        std::map<std::uint32_t, QString> kindPrefix; // by child
    };
    // The blank in front is part of the text that is looked up, so that the number and the word
    // join to "(1 stief) ".
    const QString stief = Vertaal(QStringLiteral(" stief"));
    const Geval gevallen[] = {
        {"no partner",
         [this] {
             Link(5, 1, RelatieOuder);
             Link(6, 1, RelatieOuder);
         },
         true,
         {{5, QString()}, {6, QString()}}},
        {"every child shared alike",
         [this] {
             // The last argument of Partner and Link is the relation code. Both children have both
             // parents under code 31, so there is nothing to tell apart and no numbers are shown.
             Partner(2, 31);
             for (std::uint32_t k : {5u, 6u}) {
                 Link(k, 1, RelatieOuder, 0, 31);
                 Link(k, 2, RelatieOuder, 0, 31);
             }
         },
         true,
         {{5, QString()}, {6, QString()}}},
        {"a child of the person alone",
         [this] {
             Partner(2, 31);
             Link(5, 1, RelatieOuder, 0, 31);
             Link(5, 2, RelatieOuder, 0, 31);
             Link(6, 1, RelatieOuder, 0, 0);
         },
         false,
         {{5, QStringLiteral("(1) ")}, {6, QStringLiteral("(0) ")}}},
        {"a stepchild of the partner under another code",
         [this] {
             Partner(2, 31);
             // Code 99 belongs to no partner of the person. The child still gets number 1, through
             // the stepchild link to partner 2, and the word that goes with it.
             Link(5, 1, RelatieOuder, 0, 99);
             Link(5, 2, RelatieOuder, SubsoortStief, 99);
         },
         false,
         {{5, QStringLiteral("(1") + stief + QStringLiteral(") ")}}},
        {"two partners",
         [this] {
             // The "%1" in the expected prefixes stays open until the partner rows have been read,
             // since the test does not fix the order of the two partners.
             Partner(2, 31);
             Partner(3, 32);
             Link(5, 1, RelatieOuder, 0, 32);
             Link(5, 3, RelatieOuder, 0, 32);
             Link(6, 1, RelatieOuder, 0, 31);
             Link(6, 2, RelatieOuder, 0, 31);
         },
         false,
         {{5, QStringLiteral("(%1) ")}, {6, QStringLiteral("(%1) ")}}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The cases use the same person numbers, so each begins by opening the tree anew.
        Open();
        Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
        Benoemd(2, GeslachtVrouw, QStringLiteral("Els"));
        Benoemd(3, GeslachtVrouw, QStringLiteral("Mies"));
        Benoemd(5, GeslachtMan, QStringLiteral("Kees"));
        Benoemd(6, GeslachtVrouw, QStringLiteral("Bep"));
        Laad();
        g.bouw();
        auto pc = Laden();
        EXPECT_EQ(pc->ChildrenOfOneRelation(), g.eenRelatie);

        ProefRooster partners;
        pc->FillOverviewGrid(TagToken::RELA, partners);
        std::map<std::uint32_t, int> partnerRij;
        // Runs over the partners and not over the rows of the grid: a list without entries can
        // leave one empty row, which is no partner.
        for (int r = 0; r < int(pc->Partners.size()); ++r) {
            const auto p = std::uint32_t(partners.Getal(2, r));
            partnerRij[p] = r + 1;
            // The partner's number stands behind the first closing font tag, so it is matched with
            // that tag; a bare "(1) " could also come from elsewhere in the cell.
            const QString nummer = QStringLiteral("</font>(%1) ").arg(r + 1);
            EXPECT_EQ(partners.Cel(1, r).contains(nummer), !g.eenRelatie) << partners.Cel(1, r).toStdString();
        }

        ProefRooster kinderen;
        pc->FillOverviewGrid(TagToken::CHIL, kinderen);
        ASSERT_EQ(kinderen.rijen, int(g.kindPrefix.size()));
        for (int r = 0; r < kinderen.rijen; ++r) {
            const auto kind = std::uint32_t(kinderen.Getal(2, r));
            // Stops on an unexpected child before the lookup with at() below would throw.
            ASSERT_EQ(g.kindPrefix.count(kind), 1u) << kind;
            QString prefix = g.kindPrefix.at(kind);
            if (prefix.contains(QLatin1String("%1"))) {
                // The row of the partner who is the child's other parent.
                const std::uint32_t ander = kind == 5 ? 3 : 2;
                // With partner 3 in the second row, child 5 must show "(2) ". The number in the
                // list of children thus always points to the row with that number in the list of
                // partners.
                prefix = prefix.arg(partnerRij.at(ander));
            }
            EXPECT_EQ(kinderen.Cel(1, r), Kleur(kind) + prefix + Label(kind) + QStringLiteral("</font>")) << kind;
        }
    }
}

// Children 4 and 5 belong to relation 31 and children 6 and 7 to relation 32. Choosing a partner
// must move the current row in both grids, and do so without the grids reporting it as a choice of
// the user.
TEST_F(Overzicht, TheCurrentPartnerAndItsFirstChildBecomeTheCurrentRowsQuietly)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    for (std::uint32_t n = 2; n <= 7; ++n) Benoemd(n, n <= 3 ? GeslachtVrouw : GeslachtMan, QStringLiteral("P%1").arg(n));
    Laad();
    Partner(2, 31);
    Partner(3, 32);
    for (std::uint32_t k : {4u, 5u}) {
        Link(k, 1, RelatieOuder, 0, 31);
        Link(k, 2, RelatieOuder, 0, 31);
    }
    for (std::uint32_t k : {6u, 7u}) {
        Link(k, 1, RelatieOuder, 0, 32);
        Link(k, 3, RelatieOuder, 0, 32);
    }
    auto pc = Laden();
    // Both partners are chosen in turn on the same assembled person, so the second round also
    // shows that the earlier choice does not linger.
    for (std::int32_t gekozen : {0, 1}) {
        ASSERT_TRUE(pc->SelectRelation(TagToken::RELA, 0, gekozen));
        ProefRooster partners;
        pc->FillOverviewGrid(TagToken::RELA, partners);
        EXPECT_EQ(partners.huidig, gekozen);
        ProefRooster kinderen;
        pc->FillOverviewGrid(TagToken::CHIL, kinderen);
        ASSERT_GE(kinderen.huidig, 0);
        // The current row is used directly as an index in Kinderen, which relies on the grid
        // having one row per child in the same order.
        const PEREL& kind = pc->Kinderen[std::size_t(kinderen.huidig)];
        EXPECT_EQ(kind.Relatie.RelatieCode, pc->CurrentPartner().Relatie.RelatieCode);
        // No earlier child may have the same relation code; together with the check above this
        // makes the current row the first child of the chosen partner.
        for (int r = 0; r < kinderen.huidig; ++r)
            EXPECT_NE(pc->Kinderen[std::size_t(r)].Relatie.RelatieCode, kind.Relatie.RelatieCode);
        // The first check is that no current row was set while the handler was attached, the
        // second that detaching and attaching balance out to zero.
        for (const ProefRooster* g : {&partners, &kinderen}) {
            EXPECT_FALSE(g->rijGezetTerwijlGemeld);
            EXPECT_EQ(g->stil, 0);
        }
    }
}

// A handler left detached would leave the grid deaf to later choices. The partner gives at least
// the relation list a row, while lists such as the parents are empty, so both ways through a fill
// are covered.
TEST_F(Overzicht, EveryFillDetachesTheSelectionHandlerAndAttachesItAgain)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Benoemd(2, GeslachtVrouw, QStringLiteral("Els"));
    Laad();
    Partner(2, 31);
    auto pc = Laden();
    for (const std::int32_t token : kAlleLijsten) {
        ProefRooster rooster;
        pc->FillOverviewGrid(token, rooster);
        EXPECT_EQ(rooster.stil, 0) << token;
        EXPECT_FALSE(rooster.rijGezetTerwijlGemeld) << token;
    }
}

// The cells are addressed by column and then row. The three values stand in the first cell, beside
// it and two rows below it, which shows that neither the rest of the row nor the rest of the
// column is touched, and that the row count stays at 3.
TEST_F(Overzicht, AnotherTokenOnlyClearsTheFirstCell)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Laad();
    auto pc = Laden();
    ProefRooster rooster;
    rooster.ZetRowCount(3);
    rooster.ZetCells(0, 0, QStringLiteral("a"));
    rooster.ZetCells(1, 0, QStringLiteral("b"));
    rooster.ZetCells(0, 2, QStringLiteral("c"));
    pc->FillOverviewGrid(TagToken::SURN, rooster);
    EXPECT_EQ(rooster.rijen, 3);
    EXPECT_EQ(rooster.Cel(0, 0), QString());
    EXPECT_EQ(rooster.Cel(1, 0), QStringLiteral("b"));
    EXPECT_EQ(rooster.Cel(0, 2), QStringLiteral("c"));
}

// Here the person is the witness and the row is about the one whose event it was. The word follows
// from the kind of act together with its subkind: subkind 1 is a baptism for act 15, but subkind 2
// is for act 17. Subkind 5 of act 13 has no word, and the row then goes without brackets.
TEST_F(Overzicht, WitnessActsNameTheEvent)
{
    const struct
    {
        std::int16_t soort;
        std::int32_t subsoort;
        // At a burial act the word depends on this value: 0 gives "crematie", 1 and 2 give
        // "begrafenis". The report of the death, subkind 0 of act 16, keeps its own word even with
        // the value 0.
        std::uint8_t begraafwijze; // of the principal
        const char* woord;
    } gevallen[] = {
        {13, 0, 1, "burgerlijk huwelijk"}, {13, 1, 1, "kerkelijk huwelijk"}, {13, 2, 1, "ondertrouw"},
        {13, 5, 1, nullptr},                {14, 3, 1, "geregistreerd partner"}, {15, 0, 1, "geboorte-aangifte"},
        {15, 1, 1, "doop"},                 {17, 0, 1, "geboorte-aangifte"},     {17, 2, 1, "doop"},
        {16, 0, 0, "overlijdensaangifte"},  {16, 1, 1, "begrafenis"},            {18, 1, 0, "crematie"},
        {18, 2, 2, "begrafenis"},
    };
    for (const auto& c : gevallen) {
        Open();
        // Only the sex is switched on, so that the cell also shows at which acts that picture is
        // left out.
        Symbolen(false, true);
        Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
        Benoemd(2, GeslachtVrouw, QStringLiteral("Els"), [&](PERSOON& p) { p.Begraafwijze = c.begraafwijze; });
        Laad();
        // Person 1 is the witness and person 2 the principal; the burial value was therefore set
        // on person 2.
        Link(1, 2, c.soort, c.subsoort, 0);
        auto pc = Laden();
        ProefRooster rooster;
        pc->FillOverviewGrid(TagToken::WITN, rooster);
        ASSERT_EQ(rooster.rijen, 1);
        // The principal's sex shows except at a relation event.
        const QString icoon = c.soort == 13 || c.soort == 14 ? QString() : QStringLiteral("<IMG src=\"idx:4\"> ");
        const QString woord = c.woord ? Haak(c.woord) : QString();
        // The wording of the row itself comes from the tree, called with the same act and subkind;
        // the test fixes only what stands in front of it.
        const QString verwacht = icoon + woord + boom->PersoonHtml(Rec(2), c.soort, c.subsoort, 0);
        EXPECT_EQ(rooster.Cel(0, 0), verwacht) << c.soort << " " << c.subsoort;
    }
}

// The other side of the witness rows: here the event is the person's own and the row shows the
// witness. The word for a burial now follows the person's own value, and for a relation its form
// counts too: "burgerlijk" is shown at a marriage but not at a registered partnership, whereas
// "kerkelijk" is shown at both.
TEST_F(Overzicht, EventWitnessesCarryTheWordOfTheirRole)
{
    // Decides which list is filled and how the link is laid: birth goes to BIRW, death to DERW and
    // relation to MARW.
    enum Lijst { Geboorte, Overlijden, Relatie };
    const struct
    {
        Lijst lijst;
        std::int16_t soort;
        std::int32_t subsoort;
        std::uint8_t eigenBegraafwijze;
        std::uint16_t vorm;
        const char* woord;
    } gevallen[] = {
        {Geboorte, RelatieGetuigeGeboorte, 0, 1, 0, "aangifte"},
        {Geboorte, RelatieGetuigeGeboorte, 1, 1, 0, "doop"},
        {Overlijden, RelatieGetuigeOverlijden, 0, 0, 0, "aangifte"},
        {Overlijden, RelatieGetuigeOverlijden, 1, 1, 0, "begrafenis"},
        {Overlijden, RelatieGetuigeOverlijden, 1, 0, 0, "crematie"},
        {Relatie, RelatieGetuigeHuwelijk, SubsoortBurgerlijk, 1, RelatievormHuwelijk, "burgerlijk"},
        {Relatie, RelatieGetuigeRegistratie, SubsoortBurgerlijk, 1, RelatievormPartnerschap, nullptr},
        {Relatie, RelatieGetuigeHuwelijk, SubsoortKerkelijk, 1, RelatievormHuwelijk, "kerkelijk"},
        {Relatie, RelatieGetuigeRegistratie, SubsoortKerkelijk, 1, RelatievormPartnerschap, "kerkelijk"},
        {Relatie, RelatieGetuigeHuwelijk, SubsoortOndertrouw, 1, RelatievormHuwelijk, "ondertrouw"},
        {Relatie, RelatieGetuigeHuwelijk, 6, 1, RelatievormHuwelijk, nullptr},
    };
    for (const auto& c : gevallen) {
        Open();
        Benoemd(1, GeslachtMan, QStringLiteral("Jan"), [&](PERSOON& p) { p.Begraafwijze = c.eigenBegraafwijze; });
        Benoemd(2, GeslachtVrouw, QStringLiteral("Els"));
        Benoemd(3, GeslachtMan, QStringLiteral("Getuige"));
        Laad();
        std::int32_t token = TagToken::BIRW;
        if (c.lijst == Relatie) {
            // The partner and the witness share code 41, which ties the witness to this relation.
            // Witnesses of a birth or death belong to no relation and get code 0.
            Partner(2, 41, c.vorm);
            Link(1, 3, c.soort, c.subsoort, 41);
            token = TagToken::MARW;
        } else {
            Link(1, 3, c.soort, c.subsoort, 0);
            if (c.lijst == Overlijden) token = TagToken::DERW;
        }
        auto pc = Laden();
        ProefRooster rooster;
        pc->FillOverviewGrid(token, rooster);
        ASSERT_EQ(rooster.rijen, 1);
        const QString woord = c.woord ? Haak(c.woord) : QString();
        const QString cel = rooster.Cel(0, 0);
        // The word stands between the wording's tags, before the label; a
        // wording holding "[" is followed by a blank.
        const QString blanco = woord.isEmpty() ? QString() : QStringLiteral(" ");
        EXPECT_TRUE(cel.contains(QStringLiteral("</font>") + woord + Kleur(3) + blanco + Label(3) + QStringLiteral("</font>")))
            << c.soort << " " << c.subsoort << " " << cel.toStdString();
        // Without a word there may be no bracket anywhere in the cell, which the match on the part
        // around the label would not notice.
        if (!c.woord) {
            EXPECT_FALSE(cel.contains(QLatin1Char('['))) << cel.toStdString();
        }
    }
}

// The witnesses hang on a relation, so without a partner there is nothing to list. The grid starts
// with four rows and an old text in the last one.
TEST_F(Overzicht, RelationWitnessesWithoutPartnersLeaveOneEmptyRow)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Laad();
    auto pc = Laden();
    ProefRooster rooster;
    rooster.ZetRowCount(4);
    rooster.ZetCells(0, 3, QStringLiteral("oud"));
    pc->FillOverviewGrid(TagToken::MARW, rooster);
    EXPECT_EQ(rooster.rijen, 1);
    // Looks at the stored cells themselves: the old text must be gone, not merely lie beyond the
    // last row, where it would return when the grid grows again.
    EXPECT_EQ(rooster.cellen.size(), 1u);
    EXPECT_EQ(rooster.Cel(0, 0), QString());
}

// A group ruled by conditions gets a picture before its name and a group filled by hand does not.
// The number of members follows in brackets, and the name is escaped: "A & <B>" with two members
// ends in "A &amp; &lt;B&gt; (2)".
TEST_F(Overzicht, GroupRowsShowTheNameTheRulePictureAndTheMembers)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Benoemd(2, GeslachtVrouw, QStringLiteral("Els"));
    Laad();
    const struct
    {
        QString naam;
        std::int32_t soort;
        std::vector<std::uint32_t> leden;
        QString verwacht;
    } gevallen[] = {
        {QStringLiteral("A & <B>"), GroepSoortRegels, {1, 2},
         QStringLiteral("<FONT><IMG src=\"idx:18\">A &amp; &lt;B&gt; (2)</FONT>")},
        {QStringLiteral("Zeta"), GroepSoortHandmatig, {1}, QStringLiteral("<FONT>Zeta (1)</FONT>")},
    };
    for (const auto& c : gevallen) {
        GROEP g;
        g.SetNaam(Tekst(stwf::GroepTekst, c.naam));
        g.SetSoort(std::uint32_t(c.soort));
        ASSERT_TRUE(boom->GroepToevoegen(g));
        // The links refer to the group's number, so the group is added to the tree before its
        // members.
        for (std::uint32_t lid : c.leden) ASSERT_TRUE(boom->GroepKoppelingToevoegen(lid, LinkSoortPersoon, g.Nummer()));
    }
    auto pc = Laden();
    ProefRooster rooster;
    pc->FillOverviewGrid(TagToken::GROU, rooster);
    ASSERT_EQ(rooster.rijen, 2);
    // Compared as a set, because the order of the groups is not what this test is about.
    std::set<QString> cellen{rooster.Cel(0, 0), rooster.Cel(0, 1)};
    EXPECT_EQ(cellen, (std::set<QString>{gevallen[0].verwacht, gevallen[1].verwacht}));
}

// A heading is written when a fact differs from the one directly before it, and left empty
// otherwise. Address, profession, address therefore gives three headings: the list is not sorted
// or grouped first.
TEST_F(Overzicht, AFactKindHeadsEachRunOfEqualKind)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Laad();
    const std::uint32_t catA = Tekst(stwf::Categorie, QStringLiteral("Lid van"));
    const std::uint32_t catB = Tekst(stwf::Categorie, QStringLiteral("Eigenaar & van"));
    // Takes the name as it must stand in the cell, so a case with an ampersand hands it in already
    // escaped.
    const auto kop = [](const QString& naam) { return QStringLiteral("<FONT><b>") + naam + QStringLiteral("</b></FONT>"); };
    const QString adres = kop(Vertaal(QStringLiteral("Adres")));
    const QString beroep = kop(Vertaal(QStringLiteral("Beroep")));
    const struct
    {
        // For kind 3 the heading is the category text, and two facts of that kind are equal only
        // if the text is too: catA, catB, catB gives two headings and an empty cell.
        std::vector<std::pair<std::int32_t, std::uint32_t>> feiten; // kind, category text
        std::vector<QString> koppen;
    } gevallen[] = {
        {{{0, 0}, {1, 0}, {0, 0}}, {adres, beroep, adres}},
        {{{0, 0}, {0, 0}, {1, 0}}, {adres, QString(), beroep}},
        {{{3, catA}, {3, catB}, {3, catB}}, {kop(QStringLiteral("Lid van")), kop(QStringLiteral("Eigenaar &amp; van")), QString()}},
        {{{3, catA}, {3, catA}}, {kop(QStringLiteral("Lid van")), QString()}},
    };
    auto pc = Laden();
    for (const auto& c : gevallen) {
        // The facts are put straight into the assembled person, without the tree, so those of the
        // previous case have to go first.
        pc->Feiten.clear();
        for (const auto& [soort, tekst] : c.feiten) {
            FEIT f(std::int32_t(pc->Feiten.size() + 1));
            f.Soort = soort;
            f.Tekst = tekst;
            pc->Feiten.push_back(f);
        }
        ProefRooster rooster;
        pc->FillOverviewGrid(TagToken::FACT, rooster);
        ASSERT_EQ(rooster.rijen, int(c.koppen.size()));
        for (int r = 0; r < rooster.rijen; ++r) {
            EXPECT_EQ(rooster.Cel(0, r), c.koppen[std::size_t(r)]) << r;
            // Each row must have asked for its height, also the rows without a heading; at() fails
            // the test for a row that did not.
            EXPECT_EQ(rooster.hoogteGevraagd.at(r), 100) << r;
        }
    }
}

// This fact goes through the tree, so the texts pass from storage to cell: source in column 2,
// content in column 3 and note in column 4.
TEST_F(Overzicht, FactRowsEscapeTheirTextsAndBreakTheContentAtLineFeeds)
{
    Benoemd(1, GeslachtMan, QStringLiteral("Jan"));
    Laad();
    FEIT f;
    f.Soort = 0;
    f.Tekst = Tekst(stwf::Straat, QStringLiteral("Dorpsstraat 1\r\nAchter <de> kerk \u00A9"));
    f.Bron = Tekst(stwf::Bron, QStringLiteral("Akte <12> & zo"));
    f.Notitie = Tekst(stwf::Notitie, QStringLiteral("zie \"boek\""));
    ASSERT_NE(boom->FeitToevoegen(1, LinkSoortPersoon, f, false), 0u);
    auto pc = Laden();
    ProefRooster rooster;
    pc->FillOverviewGrid(TagToken::FACT, rooster);
    const char* const koppen[] = {"Feit", "Periode", "Bron", "Inhoud", "Notitie"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(rooster.kop[k], QStringLiteral("<FONT>") + Vertaal(QString::fromUtf8(koppen[k])) + QStringLiteral("</FONT>"));
    ASSERT_EQ(rooster.rijen, 1);
    EXPECT_EQ(rooster.Cel(2, 0), QStringLiteral("<FONT>Akte &lt;12&gt; &amp; zo</FONT>"));
    EXPECT_EQ(rooster.Cel(3, 0), QStringLiteral("<FONT>Dorpsstraat 1<br />Achter &lt;de&gt; kerk &copy;</FONT>"));
    EXPECT_EQ(rooster.Cel(4, 0), QStringLiteral("<FONT>zie &quot;boek&quot;</FONT>"));

    // Without facts: the header and one empty row.
    pc->Feiten.clear();
    // Fills the same grid again, so the empty cells below also prove that the texts of the fact
    // above were cleared, while the headings are there even without facts.
    pc->FillOverviewGrid(TagToken::FACT, rooster);
    EXPECT_EQ(rooster.rijen, 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(rooster.Cel(k, 0), QString()) << k;
    EXPECT_EQ(rooster.kop[0], QStringLiteral("<FONT>") + Vertaal(QStringLiteral("Feit")) + QStringLiteral("</FONT>"));
}
