// The group definition dialog: the proposed name of a new group, the conditions
// kept sorted by their text, rename-only returning Cancel, removing with the
// question, a refused write, the kinship group's mode and the CONTROL hint's look-up.
#include "ui/groepen/TDlgWijzigGroepnaam.h"
#include "groups/BoomZoeken.h"
#include "groups/ConditieTekst.h"
#include "store/MemberFile.h"
#include "store/TxtFile.h"
#include "tree/KleineBoom.h"
#include "ui/TdlgQuestion.h"
#include "ui/WhenModal.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/groepen/TDlgGroepSelectie.h"
#include "ui/groepen/TDlgSelectie.h"
#include "tree/StamboomOpslag.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// With StandaardZoekRegel these are the rules the tests sort. Their order by text differs from
// their order by Rubriek, which lets a test tell the two apart.
const ConditieRegel kPersoon(81, 105, -1991, QStringLiteral("Jan"), false, false);
const ConditieRegel kGeboorte(-982, 35, ConditieIsLeeg, QString(), false, false);

// Fixture with two persons and a hook that answers the question dialog, so no test waits for a
// user. Refused writes report through the same hook, which is why both questions and error
// messages end up in m_vragen.
class TDlgWijzigGroepnaamTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        Persoon(1, 1);
        Persoon(2, 0);
        Laad();
        // m_antwoord is read when the question comes, so a test can switch from yes to no between
        // two clicks. The hook captures this fixture and must be taken out in TearDown.
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            m_vragen.append(r.text);
            return QuestionAnswer{m_antwoord, false};
        });
    }
    void TearDown() override
    {
        ZetQuestionDialogHook(m_vraag);
        KleineBoom::TearDown();
    }
    // A stored group of the kind with the rules (or kinship selections) in this order.
    GROEP Groep(std::int32_t soort, const QString& naam, const std::vector<Conditie<char16_t>>& condities)
    {
        // The group goes in first, because its number is known only after GroepToevoegen and each
        // condition needs that number. The name is put in the text file, and the group holds only
        // what SetText returns for it.
        GROEP g;
        g.SetSoort(std::uint32_t(soort));
        g.SetNaam(boom->Tekstbestand(stwf::GroepTekst)->SetText(naam, true));
        EXPECT_TRUE(boom->GroepToevoegen(g));
        // Taken by copy, since the group's number is filled in here and the caller's list must
        // stay as it was.
        for (Conditie<char16_t> c : condities) {
            c.SetGroep(g.Nummer());
            EXPECT_TRUE(boom->ConditieToevoegen(c));
        }
        return g;
    }
    static Conditie<char16_t> Regel(const ConditieRegel& regel)
    {
        // Group 0 is only a placeholder; the fixture's Groep sets the real number before the rule
        // is stored.
        Conditie<char16_t> c(0, 0);
        c.SetRegel(regel);
        return c;
    }
    std::vector<Conditie<char16_t>> Opgeslagen(std::uint32_t groep)
    {
        std::vector<Conditie<char16_t>> lijst;
        boom->GetCondities(groep, lijst);
        return lijst;
    }
    QString Naam(std::uint32_t groep)
    {
        return boom->Tekstbestand(stwf::GroepTekst)->Tekst(boom->LeesGroep(groep).Naam(), false);
    }

    // 6 is the answer that lets a removal go on, 7 the one that stops it.
    int m_antwoord = 6;
    QStringList m_vragen;
    QuestionDialogHook m_vraag;
};

TEST_F(TDlgWijzigGroepnaamTest, ANewGroupProposesTheNextNumberAndWaitsForARule)
{
    Groep(GroepSoortRegels, QStringLiteral("Eerste"), {Regel(kPersoon)});
    std::vector<Conditie<char16_t>> condities;
    // A null group pointer means a new group. The dialog works directly on the caller's vector, so
    // condities must outlive it and shows every addition and removal at once, before OK.
    TDlgWijzigGroepnaam d(nullptr, condities, nullptr, boom.get());
    d.show();
    // One group exists already, so the proposal is number 2. It is selected as a whole, and typing
    // replaces it.
    EXPECT_EQ(d.EdtNaam->text(), QStringLiteral("Groep 2"));
    EXPECT_EQ(d.EdtNaam->selectedText(), QStringLiteral("Groep 2"));
    EXPECT_FALSE(d.ButOK->isEnabled());
    EXPECT_TRUE(d.ButToevoegen->isEnabled());

    // "Toevoegen" offers "any text field contains"; OK of the rule dialog adds it.
    WhenModal<TDlgSelectie>([](TDlgSelectie& s) { s.ButOKClick(); });
    // The click does not return until the rule dialog is closed, so the WhenModal handler that
    // presses its OK has to be set up before it.
    d.ButToevoegen->click();
    ASSERT_EQ(condities.size(), 1u);
    EXPECT_EQ(condities[0].Soort(), ConditieSoortRegel);
    EXPECT_EQ(condities[0].GetRegel().Rubriek(), StandaardZoekRegel().Rubriek());
    EXPECT_TRUE(d.ButOK->isEnabled());
    // A group may not lose its last condition, so with one rule the remove button stays off.
    EXPECT_FALSE(d.ButVerwijderen->isEnabled());

    d.ButOK->click();
    EXPECT_EQ(d.result(), mrOk);
    ASSERT_NE(d.Groep().Nummer(), 0u);
    EXPECT_EQ(boom->LeesGroep(d.Groep().Nummer()).Soort(), GroepSoortRegels);
    EXPECT_EQ(Naam(d.Groep().Nummer()), QStringLiteral("Groep 2"));
    EXPECT_EQ(Opgeslagen(d.Groep().Nummer()).size(), 1u);
}

TEST_F(TDlgWijzigGroepnaamTest, ConditionsAreShownAndStoredInTheOrderOfTheirTexts)
{
    // Stored in exactly the reverse of the order expected on the screen, so a dialog that did not
    // sort would fail.
    const GROEP g = Groep(GroepSoortRegels, QStringLiteral("Regels"),
                          {Regel(kPersoon), Regel(kGeboorte), Regel(StandaardZoekRegel())});
    std::vector<Conditie<char16_t>> condities = Opgeslagen(g.Nummer());
    TDlgWijzigGroepnaam d(nullptr, condities, &g, boom.get());
    d.show();
    ASSERT_EQ(condities.size(), 3u);
    // "Alle gegevens", "Geboorte", "Persoon".
    EXPECT_EQ(condities[0].GetRegel().Rubriek(), -980);
    // Sorting by Rubriek would put -982 before -980; the expected order -980, -982, 81 is that of
    // the texts.
    EXPECT_EQ(condities[1].GetRegel().Rubriek(), -982);
    EXPECT_EQ(condities[2].GetRegel().Rubriek(), 81);
    // Grid row 0 is the header, so row n shows condities[n - 1]: row 2 shows the second condition.
    // Three conditions therefore make four rows.
    EXPECT_EQ(d.CelTekst(2),
              QStringLiteral("<FONT>") + ConditieTekst(condities[1]) + QStringLiteral("</FONT>"));
    EXPECT_EQ(d.GrdConditie->RowCount(), 4);

    // Removing the first: the others are stored in the shown order.
    d.GrdConditie->ZetRow(1);
    d.ButVerwijderen->click();
    EXPECT_EQ(m_vragen, QStringList{QStringLiteral("Selectieregel verwijderen?")});
    ASSERT_EQ(condities.size(), 2u);
    d.ButOK->click();
    EXPECT_EQ(d.result(), mrOk);
    const auto opgeslagen = Opgeslagen(g.Nummer());
    ASSERT_EQ(opgeslagen.size(), 2u);
    EXPECT_EQ(opgeslagen[0].GetRegel(), kGeboorte);
    EXPECT_EQ(opgeslagen[1].GetRegel(), kPersoon);
}

TEST_F(TDlgWijzigGroepnaamTest, NoKeepsTheConditionAndTheLastOneStays)
{
    const GROEP g = Groep(GroepSoortRegels, QStringLiteral("Regels"), {Regel(kPersoon), Regel(kGeboorte)});
    std::vector<Conditie<char16_t>> condities = Opgeslagen(g.Nummer());
    TDlgWijzigGroepnaam d(nullptr, condities, &g, boom.get());
    d.show();
    d.GrdConditie->ZetRow(1);
    m_antwoord = 7;
    d.ButVerwijderenClick();
    EXPECT_EQ(condities.size(), 2u);
    EXPECT_FALSE(d.Gewijzigd());
    m_antwoord = 6;
    d.ButVerwijderenClick();
    ASSERT_EQ(condities.size(), 1u);
    EXPECT_FALSE(d.ButVerwijderen->isEnabled());
    // The handler is called directly, past the disabled button, so the handler itself must refuse
    // to remove the last condition.
    d.ButVerwijderenClick();
    EXPECT_EQ(condities.size(), 1u);
    // Rows beyond the list are passed by.
    d.GrdConditie->ZetRow(1);
    // Three rows for one condition: row 2 would stand for condities[1], which does not exist. The
    // change command must return without touching the list and without opening a dialog, which
    // nothing here would close.
    d.GrdConditie->ZetRowCount(3);
    d.GrdConditie->ZetRow(2);
    d.ButWijzigenClick();
    EXPECT_EQ(condities.size(), 1u);
}

TEST_F(TDlgWijzigGroepnaamTest, ARenameAloneIsWrittenAndReturnsCancel)
{
    const GROEP g = Groep(GroepSoortRegels, QStringLiteral("Oud"), {Regel(kPersoon)});
    std::vector<Conditie<char16_t>> condities = Opgeslagen(g.Nummer());
    TDlgWijzigGroepnaam d(nullptr, condities, &g, boom.get());
    d.show();
    EXPECT_EQ(d.EdtNaam->text(), QStringLiteral("Oud"));
    d.EdtNaam->setText(QStringLiteral("Nieuw"));
    d.ButOK->click();
    // Cancel here does not mean that nothing was written: the new name is in the tree, while the
    // conditions are unchanged. A caller may read mrCancel only as the definition having stayed
    // the same.
    EXPECT_EQ(d.result(), mrCancel);
    EXPECT_EQ(Naam(g.Nummer()), QStringLiteral("Nieuw"));
    EXPECT_EQ(Opgeslagen(g.Nummer()).size(), 1u);
}

TEST_F(TDlgWijzigGroepnaamTest, ARefusedWriteKeepsTheFormerDefinitionAndNoHalfNewGroup)
{
    const QString fout = QStringLiteral("De groep kan niet worden opgeslagen.");
    // An existing group: the index refuses the change of its conditions.
    const GROEP g = Groep(GroepSoortRegels, QStringLiteral("Regels"), {Regel(kPersoon), Regel(kGeboorte)});
    std::vector<Conditie<char16_t>> condities = Opgeslagen(g.Nummer());
    TDlgWijzigGroepnaam d(nullptr, condities, &g, boom.get());
    d.show();
    d.EdtNaam->setText(QStringLiteral("Hernoemd"));
    d.GrdConditie->ZetRow(1);
    d.ButVerwijderenClick();
    // The rows are sorted by text, so row 1 was the birth rule and the person rule is what
    // remains. The removal is still only in condities; the tree holds both rules until OK.
    ASSERT_EQ(condities.size(), 1u);
    // Drops the question of the removal, so that after OK the list holds nothing but the error
    // message.
    m_vragen.clear();
    // Only the index of the conditions is made to fail. The group and its name could still be
    // written, so the checks below also prove that no part of the change gets through alone.
    boom->ConditieIdx.ZetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    d.ButOK->click();
    // The faults are lifted before the checks, so the later OK can go through.
    boom->ConditieIdx.ZetTestFaults({});
    EXPECT_EQ(m_vragen, QStringList{fout});
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open with the message";
    const auto opgeslagen = Opgeslagen(g.Nummer());
    ASSERT_EQ(opgeslagen.size(), 2u);
    EXPECT_EQ(opgeslagen[0].GetRegel(), kPersoon);
    EXPECT_EQ(opgeslagen[1].GetRegel(), kGeboorte);
    EXPECT_EQ(Naam(g.Nummer()), QStringLiteral("Regels")) << "nothing of the change is written";
    // Once the write goes through, the whole change is stored.
    d.ButOK->click();
    // The same dialog is used again: after a refusal it must still hold both the new name and the
    // removal.
    EXPECT_EQ(d.result(), mrOk);
    ASSERT_EQ(Opgeslagen(g.Nummer()).size(), 1u);
    EXPECT_EQ(Naam(g.Nummer()), QStringLiteral("Hernoemd"));

    // A new group whose conditions cannot be stored is not kept.
    const std::uint32_t groepen = boom->GroepIdx.Count();
    std::vector<Conditie<char16_t>> nieuw;
    TDlgWijzigGroepnaam n(nullptr, nieuw, nullptr, boom.get());
    n.show();
    WhenModal<TDlgSelectie>([](TDlgSelectie& s) { s.ButOKClick(); });
    n.ButToevoegen->click();
    ASSERT_EQ(nieuw.size(), 1u);
    ASSERT_TRUE(n.ButOK->isEnabled());
    m_vragen.clear();
    boom->ConditieIdx.ZetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    n.ButOK->click();
    boom->ConditieIdx.ZetTestFaults({});
    EXPECT_EQ(m_vragen, QStringList{fout});
    EXPECT_EQ(boom->GroepIdx.Count(), groepen) << "no group without a definition is left";
    // The dialog must not keep the number of the group it failed to store; otherwise the next OK
    // would work on a group that is not there.
    EXPECT_EQ(n.Groep().Nummer(), 0u);
    n.ButOK->click();
    EXPECT_EQ(n.result(), mrOk);
    ASSERT_NE(n.Groep().Nummer(), 0u);
    // Exactly one more than before, so the failed attempt and the successful one together leave a
    // single group.
    EXPECT_EQ(boom->GroepIdx.Count(), groepen + 1);
    ASSERT_EQ(Opgeslagen(n.Groep().Nummer()).size(), 1u);
    EXPECT_EQ(Opgeslagen(n.Groep().Nummer())[0].GetRegel(), nieuw[0].GetRegel());
}

TEST_F(TDlgWijzigGroepnaamTest, AKinshipGroupChangesItsSelectionsButAddsNone)
{
    // Group 0 is filled in later by Groep; 1 is the reference person, whose label must begin the
    // condition's text.
    Conditie<char16_t> verwanten(0, 1);
    VerwantenKeuze keuze;
    keuze.keuzes = VerwantenKeuzeDelen::Nageslacht;
    verwanten.SetVerwantenKeuze(keuze);
    const GROEP g = Groep(GroepSoortVerwanten, QStringLiteral("Nazaten"), {verwanten});
    std::vector<Conditie<char16_t>> condities = Opgeslagen(g.Nummer());
    TDlgWijzigGroepnaam d(nullptr, condities, &g, boom.get());
    d.show();
    EXPECT_FALSE(d.ButToevoegen->isEnabled());
    // The reference person's label comes first.
    const QString label = boom->PersoonLabel(boom->GeefPersoon(1), false);
    EXPECT_TRUE(d.ConditieTekst(condities[0]).startsWith(label + QStringLiteral(": ")));

    d.GrdConditie->ZetRow(1);
    bool zonderNaam = false;
    // The handler runs while the click on ButWijzigen is still busy, and the inner dialog may be
    // gone afterwards. What it saw of the panels is therefore kept in zonderNaam and checked
    // outside.
    WhenModal<TDlgGroepSelectie>([&zonderNaam](TDlgGroepSelectie& s) {
        zonderNaam = !s.PnlTop->isVisibleTo(&s) && s.PnlBottomLeft->isVisibleTo(&s);
        s.ChkPartners->setChecked(true);
        s.ButOK->click();
    });
    d.ButWijzigen->click();
    EXPECT_TRUE(zonderNaam);
    EXPECT_TRUE(d.Gewijzigd());
    // The changed selection is in the caller's list before OK is pressed; the tree gets it only
    // with OK, as the last check shows.
    EXPECT_EQ(condities[0].GetVerwantenKeuze().keuzes,
              VerwantenKeuzeDelen::Nageslacht | VerwantenKeuzeDelen::Partners);
    d.ButOK->click();
    EXPECT_EQ(d.result(), mrOk);
    ASSERT_EQ(Opgeslagen(g.Nummer()).size(), 1u);
    EXPECT_EQ(Opgeslagen(g.Nummer())[0].GetVerwantenKeuze().keuzes,
              VerwantenKeuzeDelen::Nageslacht | VerwantenKeuzeDelen::Partners);
}

TEST_F(TDlgWijzigGroepnaamTest, ConditionCellsEscapeTheirValues)
{
    // The value holds both something that looks like an entity and a tag, and must appear
    // literally. The ampersand has to be escaped before the angle brackets: the other way round,
    // <b> would become &amp;lt;b&amp;gt; and show as code.
    const ConditieRegel vreemd(81, 105, -1991, QStringLiteral("&lt;<b>"), false, false);
    std::vector<Conditie<char16_t>> condities{Regel(vreemd)};
    TDlgWijzigGroepnaam d(nullptr, condities, nullptr, boom.get());
    const QString cel = d.CelTekst(1);
    EXPECT_TRUE(cel.contains(QStringLiteral("&amp;lt;&lt;b&gt;"))) << cel.toStdString();
    EXPECT_FALSE(cel.contains(QStringLiteral("<b>")));
}

TEST_F(TDlgWijzigGroepnaamTest, TheHintLooksUpTheConditionUnderTheCursor)
{
    const GROEP g = Groep(GroepSoortRegels, QStringLiteral("Regels"), {Regel(kPersoon)});
    std::vector<Conditie<char16_t>> condities = Opgeslagen(g.Nummer());
    TDlgWijzigGroepnaam d(nullptr, condities, &g, boom.get());
    d.show();
    QWidget* vlak = d.GrdConditie->viewport();
    const QPoint binnen = vlak->mapToGlobal(QPoint(5, 3));
    // DoelOnder works with screen positions. Where the platform reports no widget at the point,
    // the look-up cannot be tested and the test is skipped.
    if (QApplication::widgetAt(binnen) != vlak) GTEST_SKIP() << "no window at the cursor on this platform";
    const std::optional<ZweefDoel> doel = d.DoelOnder(binnen);
    ASSERT_TRUE(doel);
    EXPECT_EQ(doel->groepTekst, ConditieTekst(condities[0]));
    // Two pixels above the lower edge lies beneath the only condition, so there must be no target.
    EXPECT_FALSE(d.DoelOnder(vlak->mapToGlobal(QPoint(5, vlak->height() - 2))));
}

} // namespace
