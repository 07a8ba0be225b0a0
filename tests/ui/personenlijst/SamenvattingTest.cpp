/*
 * Checks the list of lines that SamenvattingRegels makes for one person, and the HTML and plain
 * text made from that list. SetUp writes the small family afresh for each test; a test then asks
 * for the lines of one person and compares their order, kind, text and person number. Expected
 * names come from the tree's own label and expected dates from objDate, so the tests fix how a
 * line is put together and not how a date or name is written. The last conversions are tested on
 * the same lists, because window and clipboard must show the same lines.
 */
#include "ui/personenlijst/Samenvatting.h"

#include "SamenvattingBoom.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "ui/TFrmHint.h"
#include "ui/personenlijst/TFrmSamenvatting.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class Samenvatting : public SamenvattingBoom
{
protected:
    void SetUp() override
    {
        // Familie writes its records through the base fixture, so the base has to be set up first.
        SamenvattingBoom::SetUp();
        Familie();
    }
    std::vector<Regel> Regels(std::uint32_t nummer) { return SamenvattingRegels(*boom, nummer); }
    // Reduces the lines to their kinds, to compare the order of sections and rules without their
    // texts.
    static std::vector<std::int32_t> Soorten(const std::vector<Regel>& regels)
    {
        std::vector<std::int32_t> uit;
        for (const Regel& r : regels)
            uit.push_back(r.soort);
        return uit;
    }
    // Finds the header with exactly this text and returns the line stap places after it, or
    // nullptr when there is no such header or the list ends before that line. The result points
    // into regels, so the list must stay alive and unchanged while it is used.
    static const Regel* Na(const std::vector<Regel>& regels, const QString& kop, int stap = 1)
    {
        for (std::size_t i = 0; i < regels.size(); ++i)
            if (regels[i].soort == Regel::Kop && regels[i].tekst == kop && i + stap < regels.size())
                return &regels[i + stap];
        return nullptr;
    }

    // The tests read as the unfiltered main thread does.
    nsStirwen::PrivacyScope m_privacy{false};
};

} // namespace

TEST_F(Samenvatting, APersonWithoutEventsOrRelativesGivesHeaderAndName)
{
    const std::vector<Regel> regels = Regels(Alleen);
    ASSERT_EQ(regels.size(), 2u);
    EXPECT_EQ(regels[0], (Regel{QStringLiteral("Persoon:"), Regel::Kop, 0, 0, 0}));
    EXPECT_EQ(regels[1], (Regel{QStringLiteral("Piet Alleen"), Regel::Persoon, 0, 1, Alleen}));
}

TEST_F(Samenvatting, NoPersonGivesNoLines)
{
    // Neither an unknown number nor 0 may produce a header without a name.
    EXPECT_TRUE(Regels(999).empty());
    EXPECT_TRUE(Regels(0).empty());
}

TEST_F(Samenvatting, NameWithCodeAndEventsWithDatesAndPlaces)
{
    const std::vector<Regel> regels = Regels(Vader);
    ASSERT_GE(regels.size(), 3u);
    EXPECT_EQ(regels[1].tekst, QStringLiteral("Jan Jansen [A1]"));
    // An event line carries the person's number like the name line does, but 255 where the name
    // line has the gender.
    EXPECT_EQ(regels[2], (Regel{QStringLiteral("geboorte: ") + objDate(Dag(5, 3, 1850)).Text() +
                                    QStringLiteral(" Amsterdam"),
                                Regel::Persoon, 0, 255, Vader}));
}

TEST_F(Samenvatting, SectionHeadersCountTheirPersons)
{
    // person -> header of its relations and of its children (empty: none)
    struct Geval
    {
        std::uint32_t persoon;
        const char* relaties;
        const char* kinderen;
    };
    // Vader has two partners and two children, one of them adopted, and so gets plural headers;
    // Moeder has one of each and gets the singular. Tweede has a partner but no children.
    const Geval gevallen[] = {
        {Vader, "Relaties:", "Kinderen:"},
        {Moeder, "Relatie:", "Kind:"},
        {Tweede, "Relatie:", ""},
        {Alleen, "", ""},
    };
    for (const Geval& g : gevallen) {
        const std::vector<Regel> regels = Regels(g.persoon);
        QStringList koppen;
        for (const Regel& r : regels)
            if (r.soort == Regel::Kop) koppen << r.tekst;
        // The first character is zero for an empty text, so the right side tells whether the row
        // expects a header.
        EXPECT_EQ(koppen.contains(QString::fromLatin1(g.relaties)), *g.relaties != 0) << g.persoon;
        EXPECT_EQ(koppen.contains(QString::fromLatin1(g.kinderen)), *g.kinderen != 0) << g.persoon;
        EXPECT_FALSE(koppen.contains(QStringLiteral("Relatie:")) &&
                     koppen.contains(QStringLiteral("Relaties:")));
    }
}

TEST_F(Samenvatting, AMarriageWithAndWithoutDates)
{
    const std::vector<Regel> regels = Regels(Vader);
    QStringList relaties;
    // Vader's lines of this kind also include his children; the person numbers narrow them down to
    // the two partners.
    for (std::size_t i = 0; i < regels.size(); ++i)
        if (regels[i].soort == Regel::Verwant && (regels[i].persoon == Moeder || regels[i].persoon == Tweede))
            relaties << regels[i].tekst;
    const QString metDatums = QStringLiteral("huwelijk ") + objDate(Dag(10, 5, 1875)).Text() +
                              QStringLiteral(" tot ") + objDate(Dag(1, 2, 1890)).Text() +
                              QStringLiteral(" met ") + Label(Moeder);
    // The second relation has neither begin nor end, so "tot" falls away together with the dates.
    const QString zonder = QStringLiteral("huwelijk met ") + Label(Tweede);
    EXPECT_TRUE(relaties.contains(metDatums)) << relaties.join(u'|').toStdString();
    EXPECT_TRUE(relaties.contains(zonder)) << relaties.join(u'|').toStdString();
}

TEST_F(Samenvatting, ChildrenCarryTheirLinkKind)
{
    const std::vector<Regel> regels = Regels(Vader);
    QStringList kinderen;
    for (const Regel& r : regels)
        if (r.persoon == Enig || r.persoon == Adoptie) kinderen << r.tekst;
    // A biological child is shown by its label alone; only the adopted one gets its link kind in
    // brackets.
    EXPECT_TRUE(kinderen.contains(Label(Enig)));
    EXPECT_TRUE(kinderen.contains(QStringLiteral("[adoptie] ") + Label(Adoptie)));
}

TEST_F(Samenvatting, ABurialKindOutsideTheListGivesALineStartingWithAColon)
{
    const std::vector<Regel> regels = Regels(Vermist);
    ASSERT_EQ(regels.size(), 3u);
    // Kind 7 has no word, which leaves the separator and the date. The line is still made, so the
    // date is not lost.
    EXPECT_EQ(regels[2].tekst, QStringLiteral(": ") + objDate(Dag(3, 4, 1920)).Text());
    EXPECT_EQ(regels[2].geslacht, 255);
}

TEST_F(Samenvatting, ParentsWithoutOtherChildrenStillGiveTheFamilyWithThePersonItself)
{
    const std::vector<Regel> regels = Regels(Solo);
    // In order: header, name, double rule; "Ouders:" with two parents; a rule; "Gezin:" with Solo.
    // Solo is listed in her own family, so this section has a line even without brothers or
    // sisters.
    const std::vector<std::int32_t> verwacht = {Regel::Kop,    Regel::Persoon, Regel::Dubbel,
                                                Regel::Kop,    Regel::Verwant, Regel::Verwant,
                                                Regel::Streep, Regel::Kop,     Regel::Verwant};
    EXPECT_EQ(Soorten(regels), verwacht);
    ASSERT_NE(Na(regels, QStringLiteral("Gezin:")), nullptr);
    EXPECT_EQ(Na(regels, QStringLiteral("Gezin:"))->persoon, Solo);
    EXPECT_EQ(Na(regels, QStringLiteral("Gezin:"))->tekst, Label(Solo));
    ASSERT_NE(Na(regels, QStringLiteral("Ouders:")), nullptr);
}

TEST_F(Samenvatting, MarkupInNamesIsTextInTheOverviewAndTheCopy)
{
    const std::vector<Regel> regels = Regels(Vreemd);
    ASSERT_EQ(regels.size(), 2u);
    EXPECT_EQ(regels[1].tekst, QStringLiteral("<b>x</b> A & B"));
    const QString html = SamenvattingHtml(regels);
    // The HTML ends every line with a break, the last one too, while the plain text below only has
    // line ends between lines and leaves the markup characters as they are.
    EXPECT_EQ(html, QStringLiteral("<b>Persoon:</b><br />&lt;b&gt;x&lt;/b&gt; A &amp; B<br />"));
    EXPECT_EQ(SamenvattingTekst(regels), QStringLiteral("Persoon:\n<b>x</b> A & B"));
}

TEST_F(Samenvatting, AHalfSiblingIsMarkedInTheFamily)
{
    // Enig's father adopted Ada: she is in Enig's family with a bracket.
    const std::vector<Regel> regels = Regels(Enig);
    QStringList gezin;
    for (const Regel& r : regels)
        if (r.persoon == Adoptie) gezin << r.tekst;
    ASSERT_EQ(gezin.size(), 1);
    // The word inside the bracket is left open; what counts is that a bracket comes first and the
    // label follows it.
    EXPECT_TRUE(gezin[0].startsWith(u'[')) << gezin[0].toStdString();
    EXPECT_TRUE(gezin[0].endsWith(QStringLiteral("] ") + Label(Adoptie))) << gezin[0].toStdString();
}

TEST_F(Samenvatting, RulesAreEmptyLinesInTheCopyAndTheOverview)
{
    const std::vector<Regel> regels = Regels(Enig);
    const QStringList lijnen = SamenvattingTekst(regels).split(u'\n');
    // Each entry gives exactly one line of text, rules included, so an index in the copy equals
    // the index in the list. Index 2 is the double rule after header and name.
    ASSERT_EQ(lijnen.size(), static_cast<qsizetype>(regels.size()));
    EXPECT_TRUE(lijnen[2].isEmpty());
    EXPECT_EQ(SamenvattingHtml(regels).count(QStringLiteral("<br />")),
              static_cast<qsizetype>(regels.size()));
}
