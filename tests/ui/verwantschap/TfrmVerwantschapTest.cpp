// The kinship window: the computation on its worker, the labels and grids of
// both view modes, the generations edit, the settings kept on hide.
#include "VerwantschapBoom.h"

#include "kinship/Relation.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/nsStamboomSettings.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/TcmpPersonenlijst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Drives the real window against the small tree that the base class builds, calling its methods
// and reading back its labels, cells and edits. A test sets two persons and a number of
// generations, lets the worker finish while events are processed, and then checks what is shown.
// Program settings are shared global state, so the fixture saves them before each test and puts
// them back afterwards. One test swaps the computing function, which is static and would otherwise
// outlive its window.
class TfrmVerwantschapTest : public VerwantschapBoom
{
protected:
    void SetUp() override
    {
        // The base goes first, because it fills the tree whose pointer the window receives below.
        VerwantschapBoom::SetUp();
        m_bewaard = Nsprogrammasettings::ProgramSettings.Relationship;
        m_generaties = nsStamboomSettings::Settings().MaxRelationScreen;
        // Both settings get known values before the window exists, so the outcome doesn't depend
        // on what an earlier test or the program's defaults left there.
        Nsprogrammasettings::ProgramSettings.Relationship.AutomaticCalculation = false;
        nsStamboomSettings::Settings().MaxRelationScreen = 3;
        venster = std::make_unique<TfrmVerwantschap>(nullptr, boom.get());
    }
    void TearDown() override
    {
        // The window goes first: it holds a bare pointer to the tree, may still have a run going,
        // and writes settings when hidden. Restoring the settings or dropping the tree earlier
        // would leave room for either to be used or overwritten.
        venster.reset();
        // A replaced computing function can hold references to locals of the finished test, so it
        // must not stay behind for the next one.
        TfrmVerwantschap::ZetRekenaar({});
        Nsprogrammasettings::ProgramSettings.Relationship = m_bewaard;
        nsStamboomSettings::Settings().MaxRelationScreen = m_generaties;
        VerwantschapBoom::TearDown();
    }

    std::unique_ptr<TfrmVerwantschap> venster;
    Nsprogrammasettings::TRelationship m_bewaard;
    std::int32_t m_generaties = 3;
};

TEST_F(TfrmVerwantschapTest, TheLabelsAndTheTotalGridShowTheCodes)
{
    // One pair of persons with the expected texts. An empty list of codes stands for a pair
    // without a common ancestor within the given generations.
    struct Geval
    {
        const char* naam;
        std::uint32_t links, rechts;
        int generaties;
        const char* label;              // empty: no kinship found
        std::vector<const char*> codes; // the "KinCode" cells, picture tag left out
        const char* omschrijving;
    };
    // The person counts as the first generation, so brothers share nothing within one and both
    // parents within two. Ancestor numbers double for a father and double plus one for a mother:
    // Neef reaches Opa through his mother 3, giving 6, and Zoon reaches him as 4, hence 4.06. Each
    // step up halves the share: four steps give 1/16 or 6.25%, and the brothers' two lines of two
    // steps give 25% + 25%.
    const Geval gevallen[] = {
        {"the person with itself", Zoon, Zoon, 3, "Verwantschap consanguïniteit: 100%", {"1"}, ""},
        {"brothers within one generation", Zoon, Broer, 1, "", {}, ""},
        {"brothers within two generations",
         Zoon,
         Broer,
         2,
         "Verwantschap (2 lijnen) consanguïniteit: 50%",
         {"2.02", "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;3.03"},
         "broer"},
        {"a half cousin through the aunt",
         Zoon,
         Neef,
         3,
         "Verwantschap consanguïniteit: 6.25%",
         {"4.06"},
         "neef"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The helper sets the persons before the generations, since choosing a person can reset
        // the generations edit.
        Bereken(*venster, g.links, g.rechts, g.generaties);
        EXPECT_EQ(venster->lblVerwantschap->text(), QString::fromUtf8(g.label));
        // One header row plus the codes; without a code one row still remains, so the count is 2
        // for both zero codes and one code.
        ASSERT_EQ(venster->GrdLinks->RowCount(), 1 + int(std::max<std::size_t>(g.codes.size(), 1)));
        EXPECT_EQ(venster->cmbVerwantschap->count(), int(g.codes.size()));
        EXPECT_EQ(venster->cmbVerwantschap->isVisibleTo(venster.get()), !g.codes.empty());
        for (std::size_t i = 0; i < g.codes.size(); ++i) {
            // Cells are addressed by column, then row, and row 0 is the header, so code i stands
            // on row i + 1.
            const QString cel = venster->CelLinks(0, int(i) + 1);
            EXPECT_TRUE(cel.startsWith(QStringLiteral("<IMG src=\"idx:0\">"))) << cel.toStdString();
            EXPECT_EQ(cel.mid(QStringLiteral("<IMG src=\"idx:0\">").size()), QString::fromUtf8(g.codes[i]));
        }
        if (!g.codes.empty()) {
            EXPECT_TRUE(venster->lblOmschrijving->text().contains(QString::fromUtf8(g.omschrijving)))
                << venster->lblOmschrijving->text().toStdString();
        }
    }
}

TEST_F(TfrmVerwantschapTest, TheSelfRowNamesThePersonAsAncestorWithItsPercentage)
{
    Bereken(*venster, Zoon, Zoon, 3);
    // The cell holds the bare number; the percent sign stands in the column header.
    EXPECT_EQ(venster->CelLinks(1, 1), QStringLiteral("100"));
    EXPECT_TRUE(venster->CelLinks(2, 1).startsWith(Escaped(Zoon)));
    EXPECT_EQ(venster->CelLinks(0, 0), QStringLiteral("KinCode"));
    EXPECT_EQ(venster->CelLinks(1, 0), QStringLiteral("Consanguïniteit %"));
}

TEST_F(TfrmVerwantschapTest, PersonLabelsInTheGridsAreEscaped)
{
    // Broer compared with himself makes him the ancestor on row 1, which puts his first names with
    // their markup characters in the grid.
    Bereken(*venster, Broer, Broer, 3);
    const QString cel = venster->CelLinks(2, 1);
    EXPECT_TRUE(cel.contains(QStringLiteral("&lt;b&gt;&quot;Kees&quot; &amp; Co&lt;/b&gt;")))
        << cel.toStdString();
    // Cells are HTML, so an unescaped name would turn bold instead of showing its own characters.
    EXPECT_FALSE(cel.contains(QStringLiteral("<b>\"Kees\"")));
}

TEST_F(TfrmVerwantschapTest, TheLinesOfTheChosenCodeInBothModes)
{
    Bereken(*venster, Zoon, Oom, 3); // code 4.02 through Opa
    ASSERT_NE(venster->HuidigeRelatie(), nullptr);
    ASSERT_EQ(venster->HuidigeRelatie()->Count(), 1u);
    // "Totaal": the right grid holds the left line upwards, then the right line downwards.
    ASSERT_EQ(venster->GrdRechts->RowCount(), 3 + 2 + 1);
    // Opa appears twice because he ends the left line and starts the right one.
    const std::uint32_t rechts[] = {Zoon, Vader, Opa, Opa, Oom};
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(venster->PersoonRechtsOpRij(r), rechts[r - 1]) << r;
    // The two compared persons are number 1 and in italics; the shared ancestor is in bold with
    // his number seen from the left person.
    EXPECT_EQ(venster->CelRechts(0, 1), QStringLiteral("<i><IMG src=\"idx:13\">1</i>"));
    EXPECT_EQ(venster->CelRechts(0, 3), QStringLiteral("<b><IMG src=\"idx:0\">4</b>"));
    EXPECT_EQ(venster->CelRechts(0, 5), QStringLiteral("<i><IMG src=\"idx:13\">1</i>"));

    // "Detail": the left grid from the ancestor down to the proband, the right to the relative.
    venster->butDetailClick();
    EXPECT_FALSE(venster->ModusTotaal());
    EXPECT_EQ(venster->GrdLinks->ColCount(), 2);
    ASSERT_EQ(venster->GrdLinks->RowCount(), 3 + 1);
    ASSERT_EQ(venster->GrdRechts->RowCount(), 2 + 1);
    // Going down the father line the number halves at each row: 4, 2, 1.
    EXPECT_EQ(venster->CelLinks(0, 1), QStringLiteral("<b><IMG src=\"idx:0\">4</b>"));
    EXPECT_EQ(venster->CelLinks(0, 2), QStringLiteral("<IMG src=\"idx:0\">2"));
    EXPECT_EQ(venster->CelLinks(0, 3), QStringLiteral("<i><IMG src=\"idx:13\">1</i>"));
    EXPECT_EQ(venster->PersoonLinksOpRij(1), Opa);
    EXPECT_EQ(venster->PersoonRechtsOpRij(2), Oom);

    // A double click shows the row's person in the main window.
    std::vector<std::uint32_t> getoond;
    venster->GaNaarPersoon = [&getoond](std::uint32_t p) { getoond.push_back(p); };
    venster->GrdLinks->ZetRow(1);
    venster->GrdLinksDblClick();
    venster->GrdRechts->ZetRow(2);
    venster->GrdRechtsDblClick();
    // The left grid's row 1 is the ancestor and the right grid's row 2 the relative, so the order
    // also proves that each grid looks up its own row.
    EXPECT_EQ(getoond, (std::vector<std::uint32_t>{Opa, Oom}));
}

TEST_F(TfrmVerwantschapTest, AncestorNumbersBeyond31GenerationsAreShownInFull)
{
    // Thirty-three father steps double the number 1 to 2^33 = 8589934592, and the next person down
    // has 2^32. Neither fits in 32 bits, so a narrower type anywhere on the way to the cell would
    // show here.
    Bereken(*venster, Lijn, Lijn + 33, 40);
    ASSERT_NE(venster->HuidigeRelatie(), nullptr);
    ASSERT_EQ(venster->HuidigeRelatie()->Count(), 1u);
    // The 1 is widened before the shift, as shifting a 32-bit value by 33 places is undefined.
    EXPECT_EQ(venster->HuidigeRelatie()->KinCodeAt(0), std::uint64_t(1) << 33);
    venster->butDetailClick();
    EXPECT_EQ(venster->CelLinks(0, 1), QStringLiteral("<b><IMG src=\"idx:0\">8589934592</b>"));
    EXPECT_EQ(venster->CelLinks(0, 2), QStringLiteral("<IMG src=\"idx:0\">4294967296"));
}

TEST_F(TfrmVerwantschapTest, TheGenerationsEditKeepsItsRange)
{
    venster->show();
    const std::pair<const char*, const char*> gevallen[] = {{"0", "1"},   {"", "1"},    {"100", "63"},
                                                            {"64", "63"}, {"63", "63"}, {"7", "7"}};
    for (const auto& [invoer, verwacht] : gevallen) {
        SCOPED_TRACE(invoer);
        // Setting the text from code isn't held back by the validator, so the window itself has to
        // correct it, and at once: no events are processed before the check. Empty and 0 become 1,
        // anything above 63 becomes 63.
        venster->edtGeneraties->setText(QString::fromLatin1(invoer));
        EXPECT_EQ(venster->edtGeneraties->text(), QString::fromLatin1(verwacht));
    }
    // Letters never get in.
    EXPECT_NE(venster->edtGeneraties->validator(), nullptr);
    // The validator takes both arguments by non-const reference, so they need to be variables.
    QString letters = QStringLiteral("x1");
    int plek = 0;
    EXPECT_EQ(venster->edtGeneraties->validator()->validate(letters, plek), QValidator::Invalid);
}

TEST_F(TfrmVerwantschapTest, WithoutAutomaticCalculationANewPersonResetsTheGenerations)
{
    venster->show();
    ASSERT_FALSE(venster->chkAutomatisch->isChecked());
    venster->edtGeneraties->setText(QStringLiteral("9"));
    // Disabled by hand, so that finding it enabled below proves the new person did it.
    venster->butBereken->setEnabled(false);
    venster->ToonTweedePersoon(Oom);
    // This is the value that SetUp put in the settings, not the 9 just entered.
    EXPECT_EQ(venster->edtGeneraties->text(), QStringLiteral("3"));
    EXPECT_TRUE(venster->butBereken->isEnabled());
    EXPECT_FALSE(venster->Bezig());
    EXPECT_EQ(venster->HuidigeRelatie(), nullptr);
}

TEST_F(TfrmVerwantschapTest, WithAutomaticCalculationANewPersonComputes)
{
    venster->show();
    venster->chkAutomatisch->click();
    ASSERT_TRUE(venster->chkAutomatisch->isChecked());
    EXPECT_FALSE(venster->butBereken->isVisibleTo(venster.get()));
    venster->ToonEerstePersoon(Zoon);
    venster->ToonTweedePersoon(Broer);
    venster->edtGeneraties->setText(QStringLiteral("2"));
    // No explicit call to compute: changing the persons and the generations has to start the run
    // by itself.
    Wacht(*venster);
    EXPECT_EQ(venster->PersoonRechts(), Broer);
    EXPECT_EQ(venster->lblVerwantschap->text(),
              QStringLiteral("Verwantschap (2 lijnen) consanguïniteit: 50%"));
}

TEST_F(TfrmVerwantschapTest, ANewChoiceStopsTheRunningComputation)
{
    // The first computation holds until it is told to stop.
    std::atomic<int> aanroepen{0};
    std::atomic<bool> gestopt{false};
    const auto zet = [&] {
        TfrmVerwantschap::ZetRekenaar([&](const Stamboom* b, std::uint32_t l, std::uint32_t r, int g,
                                          std::stop_token stop) -> std::unique_ptr<kinship::Relation> {
            // Only the first call since the counter was last zeroed holds; later ones compute
            // straight away.
            if (aanroepen++ == 0) {
                // The deadline ends the loop if no stop ever comes, so a failure shows up as a
                // failed check rather than a hanging test.
                const auto einde = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!stop.stop_requested() && std::chrono::steady_clock::now() < einde)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                gestopt = stop.stop_requested();
            }
            // The same token goes to the real computation, so a stopped run can break off there
            // too.
            return std::make_unique<kinship::Relation>(b, l, r, g, false, stop);
        });
    };
    venster->show();
    venster->ToonEerstePersoon(Zoon);
    venster->ToonTweedePersoon(Broer);
    zet();
    aanroepen = 0;
    // Ticked, the box computes: the first run holds.
    venster->chkAutomatisch->click();
    ASSERT_TRUE(venster->Bezig());
    EXPECT_TRUE(venster->lblBezig->isVisibleTo(venster.get()));
    // The new choice stops the first run; only the second one's result is shown.
    venster->ToonTweedePersoon(Zoon);
    // Checked without processing events: the worker sets this flag itself, so the choice of a new
    // person must wait for the old run to end before it returns.
    EXPECT_TRUE(gestopt);
    Wacht(*venster);
    // The held run and its successor, with nothing started in between.
    EXPECT_EQ(aanroepen, 2);
    EXPECT_FALSE(venster->lblBezig->isVisibleTo(venster.get()));
    ASSERT_NE(venster->HuidigeRelatie(), nullptr);
    EXPECT_EQ(venster->HuidigeRelatie()->PersonB, Zoon);
    EXPECT_EQ(venster->lblVerwantschap->text(), QStringLiteral("Verwantschap consanguïniteit: 100%"));

    // Closing the window stops a running computation too.
    aanroepen = 0;
    gestopt = false;
    venster->ToonTweedePersoon(Broer);
    ASSERT_TRUE(venster->Bezig());
    // Destruction has to wait for the worker as well, since the run refers to this test's locals
    // and to the tree.
    venster.reset();
    EXPECT_TRUE(gestopt);
}

TEST_F(TfrmVerwantschapTest, HidingKeepsTheSettings)
{
    venster->show();
    venster->chkAutomatisch->click();
    venster->edtGeneraties->setText(QStringLiteral("12"));
    // Lets the run started by the tick and the edit finish before the window is hidden.
    Wacht(*venster);
    venster->hide();
    // SetUp stored false and 3, so true and 12 can only have come from the window.
    EXPECT_TRUE(Nsprogrammasettings::ProgramSettings.Relationship.AutomaticCalculation);
    EXPECT_EQ(nsStamboomSettings::Settings().MaxRelationScreen, 12);
    EXPECT_GT(Nsprogrammasettings::ProgramSettings.Relationship.SplitHorizontal, 0);
    EXPECT_GT(Nsprogrammasettings::ProgramSettings.Relationship.ScreenWidth, 0);
    // Shown again, the window takes them back.
    venster->show();
    EXPECT_TRUE(venster->chkAutomatisch->isChecked());
    EXPECT_EQ(venster->edtGeneraties->text(), QStringLiteral("12"));
}

TEST_F(TfrmVerwantschapTest, PercentagesAreRoundedToFourDecimals)
{
    // The coefficient is multiplied by 100, rounded and stripped of trailing zeros: 0.0078125
    // becomes 0.78125 and then 0.7813, with the half rounded up. A tiny value gives a plain 0, not
    // an exponent.
    const std::pair<double, const char*> gevallen[] = {{1.0, "100"},    {0.5, "50"},  {0.0078125, "0.7813"},
                                                       {0.125, "12.5"}, {1e-12, "0"}, {0.0001, "0.01"}};
    for (const auto& [coefficient, tekst] : gevallen)
        EXPECT_EQ(TfrmVerwantschap::Procent(coefficient), QString::fromLatin1(tekst)) << coefficient;
}

} // namespace
