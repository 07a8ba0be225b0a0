// The result button's three looks, the summary tree of the online tab and its
// plain-text fields.

#include "ui/online/OnlineResultaat.h"

#include "settings/SettingsFixture.h"
#include "store/OnlineRecords.h"
#include "tree/Stamboom.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace OnlineWeergave;

class OnlineResultaatTest : public SettingsFixture
{
};

TEST_F(OnlineResultaatTest, ButtonLooksByServerStateQueueAndMatchCount)
{
    // The first four fields go to Knop in this order; the others are the look expected back, with
    // kleur as the background and letter as the colour of the text on it.
    struct Geval
    {
        int status;
        bool wacht;
        bool aanroep;
        int matches;
        bool zichtbaar;
        const char* tekst;
        TColor kleur;
        TColor letter;
        bool vet, onder, hand, knipper;
    };
    const Geval gevallen[] = {
        // switched off: hidden whatever else holds
        {3, true, true, 5, false, "", kKleurZonderMatches, kLetterGrijs, false, false, false, false},
        // never searched, not queued: hidden
        {0, false, false, 0, false, "", kKleurZonderMatches, kLetterGrijs, false, false, false, false},
        // queued: "?" grey bold, blinking, pale green even with matches
        {0, true, false, 0, true, "?", kKleurZonderMatches, kLetterGrijs, true, false, false, true},
        {0, true, true, 7, true, "?", kKleurZonderMatches, kLetterGrijs, true, false, false, true},
        // result with matches: bold underlined black on bright green, hand cursor
        {0, false, true, 7, true, "7", kKleurMetMatches, kLetterZwart, true, true, true, false},
        // paused: the stored result still shows
        {2, false, true, 12, true, "12", kKleurMetMatches, kLetterZwart, true, true, true, false},
        // searched without matches: a grey plain 0 on pale green
        {0, false, true, 0, true, "0", kKleurZonderMatches, kLetterGrijs, false, false, false, false},
    };
    for (const Geval& g : gevallen) {
        // The rows share the same checks, so a failure names its row by the four input values.
        SCOPED_TRACE(testing::Message() << g.status << " " << g.wacht << " " << g.aanroep << " " << g.matches);
        const KnopStand s = Knop({g.status, g.wacht, g.aanroep, g.matches});
        EXPECT_EQ(s.zichtbaar, g.zichtbaar);
        // The tag is compared before hidden rows are left out, because it keeps the match count
        // even when nothing shows: the first row, with status 3, still expects tag 5.
        EXPECT_EQ(s.tag, g.matches);
        // For a hidden button the text, colours and font of the row are not compared.
        if (!g.zichtbaar) continue;
        EXPECT_EQ(s.tekst, QString::fromLatin1(g.tekst));
        EXPECT_EQ(s.kleur, g.kleur);
        EXPECT_EQ(s.letterKleur, g.letter);
        EXPECT_EQ(s.vet, g.vet);
        EXPECT_EQ(s.onderstreept, g.onder);
        EXPECT_EQ(s.handCursor, g.hand);
        EXPECT_EQ(s.knipperen, g.knipper);
    }
}

TEST_F(OnlineResultaatTest, ButtonShowsItsLookAndTakesNoMarkup)
{
    QWidget ouder;
    OnlineResultaatKnop knop(&ouder);
    // In Qt a child is visible only when its parent is shown too. With ouder shown first, the next
    // check proves that the button itself starts out hidden.
    ouder.show();
    EXPECT_FALSE(knop.isVisible());
    knop.ZetStand(Knop({0, false, true, 3}));
    EXPECT_TRUE(knop.isVisible());
    EXPECT_EQ(knop.text(), QStringLiteral("3"));
    EXPECT_TRUE(knop.font().bold());
    EXPECT_TRUE(knop.font().underline());
    EXPECT_EQ(knop.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(knop.property("Tag").toInt(), 3);
    EXPECT_EQ(knop.textFormat(), Qt::PlainText);
    // ZetStand has made the font bold by now, so both sides measure the bold digits; measuring
    // with another font could give a different width.
    EXPECT_EQ(OnlineResultaatKnop::Breedte(QStringLiteral("3"), knop.font()),
              QFontMetrics(knop.font()).horizontalAdvance(QStringLiteral("3")) + kKnopMarge);
    // Only the status differs from the earlier call, so status 3 alone must hide the button,
    // whatever its stored result.
    knop.ZetStand(Knop({3, false, true, 3}));
    EXPECT_FALSE(knop.isVisible());
}

// Makes a record with the given total count. The 60 comes back in the root line of the tree as the
// minimal confidence; the counts per kind are left for the test to set.
MyHeritageMatch Record(int count)
{
    MyHeritageMatch m(1, 1);
    m.matchCount = count;
    m.matchConfidence = 60;
    return m;
}

// Makes one value-add. The tests give type 1 to those in the record list and type 2 to those in
// the smart list; aanvulling 0 ends up as "nieuw" and 1 as "aanvulling" in the details.
MyHeritageValueAdd ValueAdd(int type, int categorie, int aanvulling)
{
    MyHeritageValueAdd v;
    v.matchType = type;
    v.category = categorie;
    v.isAddition = aanvulling;
    return v;
}

// Writes an item and then its children, depth first, with two spaces per level. The nesting so
// becomes part of the text: a line two levels below the root starts with four spaces.
QStringList Regels(const QTreeWidgetItem* item, int diepte = 0)
{
    QStringList uit{QString(diepte * 2, u' ') + item->text(0)};
    for (int i = 0; i < item->childCount(); ++i)
        uit += Regels(item->child(i), diepte + 1);
    return uit;
}

QStringList Regels(const QTreeWidget& boom)
{
    QStringList uit;
    for (int i = 0; i < boom.topLevelItemCount(); ++i)
        uit += Regels(boom.topLevelItem(i));
    return uit;
}

TEST_F(OnlineResultaatTest, SummaryIsEmptyForCountZeroEvenWithValueAdds)
{
    QTreeWidget boom;
    // The tree owns this item. It stands for what an earlier person left behind, so the test also
    // proves that filling clears the tree when there is nothing to show.
    new QTreeWidgetItem(&boom, QStringList{QStringLiteral("vorige persoon")});
    MyHeritageMatch m = Record(0);
    // Pending counts and value-adds are both present, which leaves the match count of zero as the
    // reason for the empty tree.
    m.recordPending = 2;
    m.allPending = 2;
    VulResultaten(boom, m, {ValueAdd(1, 1, 0)}, {ValueAdd(2, 2, 1)});
    EXPECT_EQ(boom.topLevelItemCount(), 0);
}

TEST_F(OnlineResultaatTest, SummaryTreeInOrderWithDetailsOnlyUnderKindsWithCounts)
{
    QTreeWidget boom;
    MyHeritageMatch m = Record(5);
    // The order is pending, confirmed, rejected, score: 2, 1, 0 and 40 return below as "Pending:
    // 2", "Confirmed: 1", no line for rejected, and "score: 40".
    m.ZetRecordCounts(2, 1, 0, 40);
    m.ZetSmartCounts(0, 0, 0, 0);
    m.allPending = 2;
    m.allConfirmed = 1;
    m.allRejected = 0;
    m.allScore = 55;
    // Smart matches have value-adds but no counts: no node, no details.
    VulResultaten(boom, m, {ValueAdd(1, 0, 0), ValueAdd(1, 0, 1)}, {ValueAdd(2, 0, 0)});
    // Asking Stamboom for the wording keeps the expected tree independent of how category 0 is
    // worded.
    const QString soort = Stamboom::ValueAddSoortTekst(0);
    EXPECT_EQ(Regels(boom), (QStringList{
                                QStringLiteral("Matches (minimal confidence: 60)"),
                                QStringLiteral("  All (score: 55)"),
                                QStringLiteral("    Confirmed: 1"),
                                QStringLiteral("    Pending: 2"),
                                QStringLiteral("  Record matches (score: 40)"),
                                QStringLiteral("    Confirmed: 1"),
                                QStringLiteral("    Pending: 2"),
                                QStringLiteral("    Details"),
                                QStringLiteral("      ") + soort + QStringLiteral(" nieuw"),
                                QStringLiteral("      ") + soort + QStringLiteral(" aanvulling"),
                            }));
    EXPECT_EQ(boom.topLevelItem(0)->data(0, Qt::UserRole).toInt(), kPlaatjeWortel);

    // Smart matches with counts get their node and details; record matches
    // without value-adds get no details.
    m.ZetSmartCounts(1, 0, 3, 20);
    m.allRejected = 3;
    // The same tree is filled again, so the record details of the first filling must be gone; the
    // single "Details" counted below shows that they are.
    VulResultaten(boom, m, {}, {ValueAdd(2, 0, 1)});
    const QStringList regels = Regels(boom);
    EXPECT_TRUE(regels.contains(QStringLiteral("    Rejected: 3")));
    EXPECT_TRUE(regels.contains(QStringLiteral("    Pending: 3"))); // all: record 2 + smart 1
    EXPECT_EQ(regels.count(QStringLiteral("    Details")), 1);
    // The distance of 3 is the smart node itself, "Pending: 1" and "Rejected: 3"; the confirmed
    // count of 0 gives no line in between.
    EXPECT_EQ(regels.indexOf(QStringLiteral("    Details")),
              regels.indexOf(QStringLiteral("  Smart matches (score: 20)")) + 3);
}

TEST_F(OnlineResultaatTest, TabFieldsShowALinkHoldingMarkupAsLiteralText)
{
    QWidget pagina;
    OnlineTabblad tab(&pagina);
    OnlineTabblad::Velden v;
    // Read as rich text, the tags would vanish from view. The fields must return exactly the
    // characters put in.
    v.link = QStringLiteral("https://x.example/<b>vet</b>&id=");
    v.requestId = QStringLiteral("<i>42</i>");
    v.matches = 4;
    v.gezocht = true;
    tab.ZetVelden(v);
    EXPECT_EQ(tab.EdtQuarnStatus->text(), v.link);
    EXPECT_EQ(tab.EdtRequestId->text(), v.requestId);
    EXPECT_EQ(tab.LblMatchesValue->text(), QStringLiteral("4"));
    EXPECT_EQ(tab.LblSearchedValue->text(), QStringLiteral("true"));
    EXPECT_EQ(tab.LblErrorValue->text(), QStringLiteral("false"));
    // A QLabel guesses the format by default, so a label left at that default fails here, also one
    // that holds harmless text in this test.
    for (QLabel* label : tab.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(tab.ButQuarnMatch->toolTip(), QStringLiteral("Get matches"));
}

} // namespace
