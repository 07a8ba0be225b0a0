// The overview pages of the groups window: the definition blocks (kinship
// lines numbered only when a group has several conditions), the persons
// overview's header and operation line, and names and labels escaped.
#include "ui/groepen/GroepRapport.h"

#include "base/HtmlEncoding.h"
#include "base/nsStirwen.h"
#include "groups/ConditieTekst.h"
#include "store/TxtFile.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <gtest/gtest.h>

namespace {

// This rule and the next differ only in their first number; together they give a group two plain
// conditions that name no person.
const ConditieRegel kZonderGeboorte(-982, 35, ConditieIsLeeg, QString(), false, false);
const ConditieRegel kZonderOverlijden(-983, 35, ConditieIsLeeg, QString(), false, false);

// Fills a small tree and builds the expected HTML. Condition texts and person labels come from the
// same functions the program offers, so the tests pin the markup, numbering and escaping around
// them, not their wording.
class GroepRapportTest : public KleineBoom
{
protected:
    // Person 1 has a tag in the surname, so any place that forgets to escape a name shows up in
    // the output. Both persons are written before Laad.
    void SetUp() override
    {
        KleineBoom::SetUp();
        Persoon(1, 1, [this](PERSOON& p) {
            p.Voornamen = Tekst(stwf::Voornaam, QStringLiteral("Jan"));
            p.Achternaam = std::int32_t(Tekst(stwf::Achternaam, QStringLiteral("<script>Smit")));
        });
        Persoon(2, 0, [this](PERSOON& p) {
            p.Voornamen = Tekst(stwf::Voornaam, QStringLiteral("Anna"));
            p.Achternaam = std::int32_t(Tekst(stwf::Achternaam, QStringLiteral("Bos")));
        });
        Laad();
    }
    // The name is stored in the text file first, because the group holds only the reference that
    // SetText returns. The group handed back carries the number by which conditions and links are
    // attached.
    GROEP Groep(std::int32_t soort, const QString& naam)
    {
        GROEP g;
        g.SetSoort(std::uint32_t(soort));
        g.SetNaam(boom->Tekstbestand(stwf::GroepTekst)->SetText(naam, true));
        // EXPECT instead of ASSERT, since a fatal check can only return from a void function.
        EXPECT_TRUE(boom->GroepToevoegen(g));
        return g;
    }
    void Regel(const GROEP& g, const ConditieRegel& regel)
    {
        Conditie<char16_t> c(0, 0);
        c.SetRegel(regel);
        c.SetGroep(g.Nummer());
        // A failure here ends this helper but not the calling test, which then goes on without the
        // condition.
        ASSERT_TRUE(boom->ConditieToevoegen(c));
    }
    // Reads the condition back from the tree in stored order, i counting from 0. at() throws when
    // there are fewer conditions, instead of reading past the end.
    QString CondTekst(std::uint32_t groep, std::size_t i)
    {
        std::vector<Conditie<char16_t>> lijst;
        boom->GetCondities(groep, lijst);
        return HtmlEscape(ConditieTekst(lijst.at(i)));
    }
    // Definition blocks show the first name first (false), the persons overview the surname first
    // (true).
    QString Label(std::uint32_t persoon, bool achternaamEerst)
    {
        return HtmlEscape(boom->PersoonLabel(boom->GeefPersoon(persoon), achternaamEerst));
    }
    // Wraps lines that are already escaped and each end in their own break; the row adds one more.
    // Output is compared character by character, so this text must follow the generator exactly.
    static QString Blok(const QString& regels)
    {
        return QStringLiteral("<tr><td valign=\"top\">selectie:</td><td align=\"left\">") + regels +
               QStringLiteral("</br ></td></tr>");
    }
};

} // namespace

// A kinship line is a person's label, a colon and the condition text. It gets a number only when
// its group has several conditions: "Een" has none, "Twee" counts 1 and 2. The two rules in
// "Regels" stay without number or label, so having several conditions is not enough by itself. A
// group without conditions gives an empty string instead of an empty row.
TEST_F(GroepRapportTest, DefinitionBlocksNumberKinshipLinesOnlyWhenSeveral)
{
    const GROEP een = Groep(2, QStringLiteral("Een"));
    ASSERT_TRUE(boom->NieuweConditie(een.Nummer(), 1, VerwantenKeuze{}));
    const GROEP twee = Groep(2, QStringLiteral("Twee"));
    ASSERT_TRUE(boom->NieuweConditie(twee.Nummer(), 1, VerwantenKeuze{}));
    ASSERT_TRUE(boom->NieuweConditie(twee.Nummer(), 2, VerwantenKeuze{}));
    const GROEP regels = Groep(1, QStringLiteral("Regels"));
    Regel(regels, kZonderGeboorte);
    Regel(regels, kZonderOverlijden);
    const GROEP leeg = Groep(0, QStringLiteral("Leeg"));

    EXPECT_EQ(GroepRapport::DefinitieBlok(*boom, een.Nummer()),
              Blok(Label(1, false) + QStringLiteral(": ") + CondTekst(een.Nummer(), 0) + QStringLiteral("</br >")));
    EXPECT_EQ(GroepRapport::DefinitieBlok(*boom, twee.Nummer()),
              Blok(QStringLiteral("1.&nbsp;") + Label(1, false) + QStringLiteral(": ") + CondTekst(twee.Nummer(), 0) +
                   QStringLiteral("</br >2.&nbsp;") + Label(2, false) + QStringLiteral(": ") +
                   CondTekst(twee.Nummer(), 1) + QStringLiteral("</br >")));
    EXPECT_EQ(GroepRapport::DefinitieBlok(*boom, regels.Nummer()),
              Blok(CondTekst(regels.Nummer(), 0) + QStringLiteral("</br >") + CondTekst(regels.Nummer(), 1) +
                   QStringLiteral("</br >")));
    EXPECT_TRUE(GroepRapport::DefinitieBlok(*boom, leeg.Nummer()).isEmpty());
    // The reference person's name is data: escaped.
    EXPECT_TRUE(Label(1, false).contains(QStringLiteral("&lt;script&gt;")));
    // The expected text above is itself built from the escaped label; this line checks the output
    // on its own for the raw tag.
    EXPECT_FALSE(GroepRapport::DefinitieBlok(*boom, een.Nummer()).contains(QStringLiteral("<script>")));
}

TEST_F(GroepRapportTest, GroupsOverviewListsEveryGroupWithItsCount)
{
    const GROEP a = Groep(0, QStringLiteral("<b>Familie</b> & co"));
    // One linked person gives the (1) behind the first group. Without conditions that group has no
    // definition block.
    ASSERT_TRUE(boom->GroepKoppelingenToevoegen({GROEP_KOPPELING{1, 1, a.Nummer(), 6}}));
    const GROEP b = Groep(1, QStringLiteral("Regels"));
    // The reverse case: a condition gives this group a block, but adding it links no person, so
    // the count stays 0.
    Regel(b, kZonderGeboorte);
    EXPECT_EQ(GroepRapport::GroepenOverzicht(*boom, {a, b}),
              QStringLiteral("<table><tr><td colspan=\"2\"><b>Groepen</b></td></tr>"
                             "<tr><td colspan=\"2\" bgcolor=\"#F0F0F0\">&lt;b&gt;Familie&lt;/b&gt; &amp; co (1)"
                             "</td></tr>"
                             "<tr><td colspan=\"2\" bgcolor=\"#F0F0F0\">Regels (0)</td></tr>") +
                  Blok(CondTekst(b.Nummer(), 0) + QStringLiteral("</br >")) + QStringLiteral("</table>"));
}

// The number of groups picks "Groep" or "Groepen", and the button picks the sentence in the
// operation line. Each group has its own header row with its count.
TEST_F(GroepRapportTest, PersonsOverviewHeaderAndOperationLine)
{
    const GROEP a = Groep(0, QStringLiteral("A"));
    const GROEP b = Groep(0, QStringLiteral("B"));
    const QString kopA = QStringLiteral("<tr><td  bgcolor=\"#F0F0F0\" colspan=\"2\">A (0)</td></tr>");
    const QString kopB = QStringLiteral("<tr><td  bgcolor=\"#F0F0F0\" colspan=\"2\">B (0)</td></tr>");
    const QString persoon1 = QStringLiteral("<tr><td colspan=\"2\">") + Label(1, true) + QStringLiteral("</td></tr>");
    using GroepRapport::Knop;
    // The persons are passed in, not worked out from the groups: the union case lists person 1
    // although group A has no members. An empty list leaves out the person rows, and Knop::Geen
    // keeps the operation line but with no text in it.
    const struct
    {
        const char* naam;
        GroepRapport::PersonenKeuze keuze;
        QString verwacht;
    } gevallen[] = {
        {"one group, union", {{a}, true, false, Knop::Vereniging, {1}},
         QStringLiteral("<table><tr><td colspan = \"2\"><b>Groep</b></td></tr>") + kopA +
             QStringLiteral("<tr><td colspan=\"2\"><br /><i>Alle personen:</i></td></tr>") + persoon1 +
             QStringLiteral("</table>")},
        {"one group, complement", {{a}, true, false, Knop::Complement, {}},
         QStringLiteral("<table><tr><td colspan = \"2\"><b>Groep</b></td></tr>") + kopA +
             QStringLiteral("<tr><td colspan=\"2\"><br /><i>Personen die niet in de bovenstaand groep "
                            "voorkomen:</i></td></tr></table>")},
        {"two groups, intersection", {{a, b}, false, true, Knop::Doorsnede, {}},
         QStringLiteral("<table><tr><td colspan = \"2\"><b>Groepen</b></td></tr>") + kopA + kopB +
             QStringLiteral("<tr><td colspan=\"2\"><br /><i>Personen die in elk van de bovenstaande groepen "
                            "voorkomen:</i></td></tr></table>")},
        {"two groups, no button", {{a, b}, false, true, Knop::Geen, {}},
         QStringLiteral("<table><tr><td colspan = \"2\"><b>Groepen</b></td></tr>") + kopA + kopB +
             QStringLiteral("<tr><td colspan=\"2\"><br /><i></i></td></tr></table>")},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        EXPECT_EQ(GroepRapport::PersonenOverzicht(*boom, g.keuze), g.verwacht);
    }
    // Makes sure the sample name really holds escaped markup; with a harmless name the comparisons
    // above would prove nothing about escaping.
    EXPECT_TRUE(persoon1.contains(QStringLiteral("&lt;script&gt;")));
}
