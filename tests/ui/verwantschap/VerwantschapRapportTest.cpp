// The kinship window's overview pages: the total and detail pages byte for
// byte, the degree row, the vocabulary page, and the privacy question first.
#include "VerwantschapBoom.h"

#include "base/nsStirwen.h"
#include "kinship/Relation.h"
#include "platform/VclTypes.h"
#include "settings/nsStirwenSettings.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/WhenModal.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks the HTML that TfrmVerwantschap produces, by calling its report methods directly and
// comparing strings. The fixture builds a window on the family tree of VerwantschapBoom; a test
// first calls Bereken for two persons, and the page then describes the relation held by the
// window. Pages grow by appending: Kop yields the head rows, and RapportTotaal or RapportDetail
// adds the body and the footer to that same string. The vocabulary page needs no calculation, and
// the last test goes through the export button instead. Exact comparisons cover spaces and
// attribute order too, so a change in the markup must be made here as well.
const QString kStijl = QStringLiteral(
    "<style type=text/css>.rand { border: 1px; border-style: solid; border-color: #000000;}</style>"
    "<table class=\"rand\" cellpadding =\"10\"><tr><td><table cellspacing=\"3\">");
// Closes both tables that kStijl opens: the inner one before the note, the outer one after it.
const QString kVoet = QStringLiteral(
    "</table><tr colspan=\"2\"><td><small><br /><br />De verwantschapnotatie is gebaseerd op het Knot System"
    "<br /></small></td></tr></table>");

class VerwantschapRapportTest : public VerwantschapBoom
{
protected:
    void SetUp() override
    {
        // The base goes first, because the window is constructed with the tree pointer that must
        // exist by then.
        VerwantschapBoom::SetUp();
        venster = std::make_unique<TfrmVerwantschap>(nullptr, boom.get());
    }
    void TearDown() override
    {
        // The window holds a raw pointer to the tree, so it is destroyed before the base takes the
        // fixture down.
        venster.reset();
        VerwantschapBoom::TearDown();
    }
    // Starts from an empty page, so the result holds the head alone and a test can append a body
    // to it. The index is passed on to RapportKop; the total page leaves it at 0.
    QString Kop(bool totaal, int index = 0) const
    {
        QString pagina;
        venster->RapportKop(pagina, totaal, index);
        return pagina;
    }
    // The text of the head row that starts with the caption.
    QString Rij(const QString& pagina, const QString& kop) const
    {
        // The caption must match the whole cell, colon included, so "Verwant:" does not find a row
        // headed "Verwante:".
        const QString begin =
            QStringLiteral("<tr><td valign=\"top\">") + kop + QStringLiteral("</td><td valign=\"top\">");
        const qsizetype van = pagina.indexOf(begin);
        // A missing row gets its own text, which keeps it apart from a row whose cell is empty.
        if (van < 0) return QStringLiteral("(none)");
        const qsizetype start = van + begin.size();
        return pagina.mid(start, pagina.indexOf(QStringLiteral("</td>"), start) - start);
    }

    // The page's first rows up to the description, each closed with eind.
    QString Begin(const QString& eind, std::uint32_t proband, std::uint32_t verwant) const
    {
        // Needs an earlier Bereken that found a relation, since HuidigeRelatie is dereferenced
        // unchecked. The heading and the caption "Verwant:" are fixed: the detail test expects
        // this same heading, and a relative captioned "Verwante:" would not match. The row ending
        // is a parameter because the detail page adds two empty cells to every head row.
        return kStijl +
               QStringLiteral("<tr><th colspan=\"2\" valign=\"top\" align=\"left\"><b><h2>Verwantschap "
                              "(totaaloverzicht)</h2></b></th></tr>") +
               QStringLiteral("<tr><td valign=\"top\">Proband:</td><td valign=\"top\">") + Escaped(proband) +
               eind + QStringLiteral("<tr><td valign=\"top\">Verwant:</td><td valign=\"top\">") +
               Escaped(verwant) + eind +
               QStringLiteral("<tr><td valign=\"top\">Omschrijving:</td><td valign=\"top\">") +
               HtmlEscape(venster->HuidigeRelatie()->Description(0, 2)) + eind;
    }

    std::unique_ptr<TfrmVerwantschap> venster;
};

TEST_F(VerwantschapRapportTest, TheTotalPageOfFullBrothers)
{
    Bereken(*venster, Zoon, Broer, 2);
    QString pagina = Kop(true);
    venster->RapportTotaal(pagina);
    const QString eind = QStringLiteral("</td></tr>");
    // The brothers share two parents, at codes 2.02 and 3.03. Each parent is one step from either
    // brother, so the degree is 1 + 1 = 2, and each contributes 1/4 to the consanguinity, together
    // 50%.
    const QString verwacht =
        Begin(eind, Zoon, Broer) +
        QStringLiteral("<tr><td valign=\"top\">Graad:</td><td valign=\"top\">2 (1 + 1)") + eind +
        QStringLiteral("<tr><td valign=\"top\">Consanguïniteit:</td><td valign=\"top\">50%") + eind +
        QStringLiteral("<tr><td>&nbsp;</td><td>&nbsp;</td></tr>"
                       "<tr><td bgcolor=\"#F0F0F0\">Kincode</td><td bgcolor=\"#F0F0F0\">Persoon</td></tr>"
                       "<tr><td valign=\"top\"><i>Primair:</i></td><td></td></tr>"
                       "<tr><td valign=\"top\">2.02</td><td valign=\"top\">") +
        Escaped(Vader) +
        QStringLiteral(
            "</td></tr><tr><td valign=\"top\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;3.03</td><td valign=\"top\">") +
        Escaped(Moeder) + QStringLiteral("</td></tr>") + kVoet;
    EXPECT_EQ(pagina, verwacht);
    EXPECT_FALSE(pagina.contains(QStringLiteral("Secundair")));
    // The name with markup characters is written as text.
    EXPECT_TRUE(pagina.contains(QStringLiteral("&lt;b&gt;&quot;Kees&quot; &amp; Co&lt;/b&gt;")));
    // The escaped text could be present next to a raw copy, so the raw form is ruled out
    // separately.
    EXPECT_FALSE(pagina.contains(QStringLiteral("<b>\"Kees\"")));
}

TEST_F(VerwantschapRapportTest, AnUncertainFirstCodeStartsWithAQuestionMark)
{
    const std::uint32_t kind = 50;
    Persoon(kind, 0);
    Laad();
    OnzekereOuder(kind, Vader, 1); // "Waarschijnlijk"
    Bereken(*venster, kind, Vader, 3);
    // ASSERT ends the test here, before the next line would dereference a null relation.
    ASSERT_NE(venster->HuidigeRelatie(), nullptr);
    ASSERT_EQ(venster->HuidigeRelatie()->Count(), 1u);
    QString pagina;
    // The body is written to an empty page without its head, which is enough for a search on one
    // cell.
    venster->RapportTotaal(pagina);
    EXPECT_TRUE(pagina.contains(QStringLiteral("<tr><td valign=\"top\">?&nbsp;2</td>")))
        << pagina.toStdString();
    EXPECT_TRUE(venster->CelLinks(0, 1).startsWith(QStringLiteral("<IMG src=\"idx:1\">")));
}

TEST_F(VerwantschapRapportTest, TheDetailPageListsBothLinesSideBySide)
{
    Bereken(*venster, Zoon, Oom, 3); // 4.02 through Opa
    QString pagina = Kop(false, 0);
    venster->RapportDetail(pagina, 0);
    // The head rows fill two of the four columns that the person lists use; the empty cells make
    // up the rest.
    const QString eind = QStringLiteral("</td><td></td><td></td></tr>");
    const QString links = QStringLiteral("<td align=\"right\" valign=\"top\">&nbsp;<b>");
    const QString rechts = QStringLiteral("<td align=\"right\" valign=\"top\">&nbsp;&nbsp;<b>");
    const QString naam = QStringLiteral("</b>&nbsp;</td><td valign=\"top\">");
    const QString kop = QStringLiteral("<td bgcolor=\"#F0F0F0\">");
    // Opa heads both lines in bold, as 4 for Zoon and 2 for Oom. The left line has three persons
    // and the right one two, so the last row ends in two empty cells. Two steps plus one make
    // degree 3, and 1/2 to the third power is 12.5%.
    const QString verwacht =
        Begin(eind, Zoon, Oom) +
        QStringLiteral("<tr><td valign=\"top\">Kincode:</td><td valign=\"top\">4.02") + eind +
        QStringLiteral("<tr><td valign=\"top\">Graad:</td><td valign=\"top\">3 (2 + 1)") + eind +
        QStringLiteral("<tr><td valign=\"top\">Consanguïniteit:</td><td valign=\"top\">12.5%") + eind +
        QStringLiteral("</table><table cellspacing=\"1\">"
                       "<tr><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr><tr>") +
        kop + QStringLiteral("Kwartier</td>") + kop + QStringLiteral("Persoon</td>") + kop +
        QStringLiteral("Kwartier</td>") + kop + QStringLiteral("Persoon</td></tr>") +
        // From the common ancestor down: 4, 2, 1 on the left, 2, 1 on the right.
        QStringLiteral("<tr>") + links + QStringLiteral("4") + naam + QStringLiteral("<b>") + Escaped(Opa) +
        QStringLiteral("</b></td>") + rechts + QStringLiteral("2") + naam + QStringLiteral("<b>") +
        Escaped(Opa) + QStringLiteral("</b></td></tr>") + QStringLiteral("<tr>") + links +
        QStringLiteral("2") + naam + Escaped(Vader) + QStringLiteral("</td>") + rechts + QStringLiteral("1") +
        naam + Escaped(Oom) + QStringLiteral("</td></tr>") + QStringLiteral("<tr>") + links +
        QStringLiteral("1") + naam + Escaped(Zoon) + QStringLiteral("</td><td></td><td></td></tr>") + kVoet;
    EXPECT_EQ(pagina, verwacht);
}

TEST_F(VerwantschapRapportTest, TheDegreeRow)
{
    struct Geval
    {
        const char* naam;
        std::uint32_t links, rechts;
        const char* graad;
    };
    // Halving a number down to 1 counts its steps: 4 and 6 both take two, which gives "4 (2 + 2)".
    // With no steps on one side, as in (2, 1), the sum in brackets is left out.
    const Geval gevallen[] = {
        {"(1, 1)", Zoon, Zoon, "0"},
        {"(2, 1)", Zoon, Vader, "1"},
        {"(4, 6)", Zoon, Neef, "4 (2 + 2)"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Bereken(*venster, g.links, g.rechts, 3);
        EXPECT_EQ(Rij(Kop(true), QStringLiteral("Graad:")), QString::fromLatin1(g.graad));
    }
}

TEST_F(VerwantschapRapportTest, TheRelativeIsCalledByHerSex)
{
    Bereken(*venster, Zoon, Moeder, 3);
    const QString pagina = Kop(true);
    EXPECT_EQ(Rij(pagina, QStringLiteral("Verwante:")), Escaped(Moeder));
    // The other caption must be absent, so the head does not carry both rows.
    EXPECT_EQ(Rij(pagina, QStringLiteral("Verwant:")), QStringLiteral("(none)"));
}

TEST_F(VerwantschapRapportTest, TheVocabularyPage)
{
    QString pagina;
    TfrmVerwantschap::RapportOmschrijvingen(pagina);
    EXPECT_TRUE(pagina.startsWith(QStringLiteral(
        "<table><tr><td bgcolor=\"#F0F0F0\">KinCode</td><td bgcolor=\"#F0F0F0\">Beschrijving</td></tr>"
        "<tr><td>&nbsp;</td><td>&nbsp;</td></tr><tr><td align=\"left\">1&nbsp;&nbsp;&nbsp;</td><td>")));
    EXPECT_TRUE(pagina.endsWith(QStringLiteral("</table>")));
    EXPECT_TRUE(
        pagina.contains(QStringLiteral("<tr><td align=\"left\">2.02 (M/V)&nbsp;</td><td>[half] broer of -zus "
                                       "(halfbroer of -zus van vaderskant)</td></tr>")))
        << pagina.left(3000).toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral(
        "<tr><td align=\"left\">2.02&nbsp;&nbsp;3.03 (M/V)&nbsp;</td><td>broer of zus</td></tr>")));
    // Three rows per sex for a pair, in the order M/V, M, V.
    const qsizetype mv = pagina.indexOf(QStringLiteral(">4.06 (M/V)&nbsp;"));
    const qsizetype m = pagina.indexOf(QStringLiteral(">4.06 (M)&nbsp;"));
    const qsizetype v = pagina.indexOf(QStringLiteral(">4.06 (V)&nbsp;"));
    // indexOf gives -1 for a missing row. The test mv > 0 catches that for the first, and the
    // ascending order catches it for the other two.
    EXPECT_TRUE(mv > 0 && mv < m && m < v);
    // No pair beyond the limits: A of 16 or more only with B below 8.
    EXPECT_FALSE(pagina.contains(QStringLiteral(">16.08 (M/V)")));
}

TEST_F(VerwantschapRapportTest, ACancelledPrivacyQuestionWritesNothingAndLeavesTheEntry)
{
    // A reference to the global settings, so the old value is kept and put back at the end for
    // later tests.
    auto& privacy = nsStirwenSettings::PreferencesPrivacy;
    const bool actief = privacy.Active;
    privacy.Active = true;
    // The key state is fixed at no modifier keys, so the outcome does not depend on the keyboard
    // during the run.
    const ShiftStateSource vorige = ZetShiftStateSource([] { return TShiftState(0); });
    Bereken(*venster, Zoon, Broer, 2);
    const auto previews = [] {
        // Counts top-level windows by class name. Previews from elsewhere may exist, so the test
        // compares the counts before and after.
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QString::fromLatin1(w->metaObject()->className()) == QStringLiteral("TFrmPreview")) ++n;
        return n;
    };
    const int voor = previews();
    bool gevraagd = false;
    {
        // The thread starts with privacy on, so a cancel that reset the entry would show up in the
        // check inside this block.
        nsStirwen::PrivacyScope eerder(true);
        // Registered before the click, because the question has to be answered while
        // butUitvoerClick is still running. A missing memo leaves gevraagd false instead of
        // crashing.
        WhenModal<TDlgPrivacyfilter>([&gevraagd](TDlgPrivacyfilter& d) {
            gevraagd =
                d.Memo && d.Memo->toPlainText().startsWith(QStringLiteral("Het privacyfilter is actief."));
            d.BtnAnnuleer->click();
        });
        venster->butUitvoerClick();
        EXPECT_TRUE(nsStirwen::PrivacyForCurrentThread());
    }
    EXPECT_TRUE(gevraagd);
    EXPECT_EQ(previews(), voor);
    // The scope has ended, so its entry must be gone as well.
    EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
    ZetShiftStateSource(vorige);
    privacy.Active = actief;
}

} // namespace
