// The cell texts of the relatives tab and the life course: headers, icons
// only with ShowReliability, the start person's icon 13, the common ancestor
// in bold, and every worded or data text escaped.

#include "VerwantenBoom.h"

#include "kinship/AncestorList.h"
#include "personmodel/VerwantenCellen.h"

#include <gtest/gtest.h>

namespace {

class VerwantenCellen : public VerwantenBoom
{
protected:
    void SetUp() override
    {
        VerwantenBoom::SetUp();
        // The names carry markup characters on purpose, so that a cell that skips the escaping
        // shows up in the tests.
        Mens(1, GeslachtMan, QStringLiteral("Jan <b>"), D(1900));
        Mens(2, GeslachtMan, QStringLiteral("Vader & Zoon"), D(1870));
        Laad();
        Ouder(1, 2);
    }
};

TEST_F(VerwantenCellen, RelativesGridEscapesWordingAndLabelAndShowsIconsOnlyWhenAskedFor)
{
    objVerwantenLijst lijst(boom.get());
    PERSOON_REC r = boom->GeefPersoon(2);
    // The label is set on this copy of the record, while the name comes from the stored person, so
    // the cell mixes a worded and a data text and both have to be escaped.
    r.Verwantschap = QStringLiteral("<a href=\"x\">oom</a>");
    r.Relatie.Zekerheid = 3;
    lijst.Toevoegen(r);
    EXPECT_EQ(VerwantenCel(*boom, lijst, 0, 0), QStringLiteral("<FONT>Primaire KinCode</FONT>"));
    EXPECT_EQ(VerwantenCel(*boom, lijst, 1, 0), QStringLiteral("<FONT>Persoon</FONT>"));
    const QString naam = VerwantenCel(*boom, lijst, 1, 1);
    EXPECT_TRUE(naam.contains(QStringLiteral("&lt;a href=&quot;x&quot;&gt;oom&lt;/a&gt; "))) << naam.toStdString();
    EXPECT_FALSE(naam.contains(QStringLiteral("<a ")));
    EXPECT_TRUE(naam.contains(QStringLiteral("Vader &amp; Zoon"))) << naam.toStdString();
    EXPECT_TRUE(naam.endsWith(QStringLiteral("</FONT>")));
    // Reliability 3 selects image 3. The record has no kin codes here, which leaves just the two
    // spaces that otherwise separate them.
    EXPECT_EQ(VerwantenCel(*boom, lijst, 0, 1), QStringLiteral("<IMG src=\"idx:3\"><FONT>  </FONT>"));
    // The setting is global; TearDown of VerwantenBoom puts the saved screen settings back, so the
    // change does not reach later tests.
    nsStirwenSettings::PreferencesScreenMain.ShowReliability = false;
    EXPECT_EQ(VerwantenCel(*boom, lijst, 0, 1), QStringLiteral("<FONT>  </FONT>"));
    // Past the list and in an empty list: no text.
    EXPECT_TRUE(VerwantenCel(*boom, lijst, 1, 2).isEmpty());
    // Row 0 is the header, so row 1 is already past the end of an empty list.
    EXPECT_TRUE(VerwantenCel(*boom, objVerwantenLijst(boom.get()), 1, 1).isEmpty());
}

TEST_F(VerwantenCellen, RelativesGridWritesBothKinCodes)
{
    objVerwantenLijst lijst(boom.get());
    PERSOON_REC r = boom->GeefPersoon(2);
    // The third argument of this pair does not show in the cell: the expected text is built from
    // KinPair(4, 2).
    r.ZetCodeA(KinPair(4, 2, 1));
    r.ZetCodeB(KinPair(5, 3));
    lijst.Toevoegen(r);
    EXPECT_EQ(VerwantenCel(*boom, lijst, 0, 1),
              QStringLiteral("<IMG src=\"idx:1\"><FONT>") + KinPair(4, 2).Notation() + QStringLiteral("  ") +
                  KinPair(5, 3).Notation() + QStringLiteral("</FONT>"));
}

TEST_F(VerwantenCellen, AncestorLineRunsFromTheCommonAncestorDownWithIcon13ForTheStartPerson)
{
    // The grid turns the line round: row 1 holds quarter number 2, the father, and row 2 holds
    // number 1, the start person. With two entries, row 3 is past the end and gives no text.
    const kinship::AscentList lijn(boom.get(), 1, 2); // the person and his father
    ASSERT_EQ(lijn.Count(), 2u);
    EXPECT_EQ(VoorouderlijnCel(*boom, &lijn, 0, 0), QStringLiteral("<FONT>Kwartier</FONT>"));
    // Row 1 is the father (the top of the line), in bold.
    EXPECT_EQ(VoorouderlijnCel(*boom, &lijn, 0, 1), QStringLiteral("<b><IMG src=\"idx:0\"><FONT>2</b></FONT>"));
    EXPECT_EQ(VoorouderlijnCel(*boom, &lijn, 0, 2), QStringLiteral("<IMG src=\"idx:13\"><FONT>1</FONT>"));
    const QString persoon = VoorouderlijnCel(*boom, &lijn, 1, 2);
    EXPECT_TRUE(persoon.contains(QStringLiteral("Jan &lt;b&gt;"))) << persoon.toStdString();
    EXPECT_FALSE(persoon.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(VoorouderlijnCel(*boom, &lijn, 0, 3).isEmpty());
    EXPECT_TRUE(VoorouderlijnCel(*boom, nullptr, 0, 1).isEmpty());
    // Icon 13 follows the same setting as the reliability icons, although it marks a person and
    // not a reliability.
    nsStirwenSettings::PreferencesScreenMain.ShowReliability = false;
    EXPECT_EQ(VoorouderlijnCel(*boom, &lijn, 0, 2), QStringLiteral("<FONT>1</FONT>"));
}

TEST_F(VerwantenCellen, LifeCourseCellsEscapeTheirTexts)
{
    Levensloop r;
    r.Nummer = 2;
    r.Leeftijd = QStringLiteral("<5");
    r.Verwantschap = QStringLiteral("vader");
    r.PersoonRegel = QStringLiteral("Vader & <i>Zoon</i>");
    r.Gebeurtenis = QStringLiteral("overleden");
    r.Zekerheid = 1;
    const std::vector<Levensloop> regels{r};
    EXPECT_EQ(LevensloopCel(*boom, regels, 0, 0), QStringLiteral("<FONT>Leeftijd</FONT>"));
    // The age column gets no image and no FONT tag, but its text is still escaped and ends in a
    // space.
    EXPECT_EQ(LevensloopCel(*boom, regels, 0, 1), QStringLiteral("&lt;5 "));
    const QString cel = LevensloopCel(*boom, regels, 1, 1);
    // The tag is matched without its closing bracket, which leaves room for attributes; the next
    // check picks up at that bracket.
    EXPECT_TRUE(cel.startsWith(QStringLiteral("<IMG src=\"idx:1\"><FONT"))) << cel.toStdString();
    EXPECT_TRUE(cel.contains(QStringLiteral(">vader Vader &amp; &lt;i&gt;Zoon&lt;/i&gt; overleden"))) << cel.toStdString();
    EXPECT_TRUE(cel.endsWith(QStringLiteral("</FONT>")));
    EXPECT_TRUE(LevensloopCel(*boom, regels, 1, 2).isEmpty());
}

} // namespace
