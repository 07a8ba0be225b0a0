// The dialog that stores a group's kinship selections as its members, reached
// as the selection engine's storing: shown modal while the run goes, its bars,
// "Stop", and a run that stops when the program no longer shows its tree.

#include "ui/groepen/TDlgSelectiePersoonBewaar.h"

#include "groups/Selectie.h"
#include "groups/SelectieBoom.h"
#include "groups/SelectieDiensten.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>

namespace vk = VerwantenKeuzeDelen;

namespace {

// The fixture's line 1 → 3 → 4 → 5, with 2 the partner of 1, in a kinship
// group; the dialog installed as the engine's storing.
class TDlgSelectiePersoonBewaarTest : public SelectieBoom
{
protected:
    void SetUp() override
    {
        SelectieBoom::SetUp();
        if (HasFatalFailure()) return;
        GROEP g;
        g.SetSoort(GroepSoortVerwanten);
        ASSERT_TRUE(boom->GroepToevoegen(g));
        groep = g.Nummer();
        vorige = ZetVerwantenSelectieOpslag({});
        TDlgSelectiePersoonBewaar::Installeer();
    }
    void TearDown() override
    {
        TDlgSelectiePersoonBewaar::ZetBijWachten({});
        TDlgSelectiePersoonBewaar::ZetHuidigeBoom({});
        ZetVerwantenSelectieOpslag(vorige);
        SelectieBoom::TearDown();
    }

    Conditie<char16_t> Keuze(std::uint32_t persoon, std::uint32_t keuzes) const
    {
        Conditie<char16_t> c(groep, persoon);
        VerwantenKeuze k;
        k.keuzes = keuzes;
        c.SetVerwantenKeuze(k);
        return c;
    }
    // Runs the engine's storing as the commands do.
    void Bewaar(const std::vector<Conditie<char16_t>>& condities, std::uint32_t persoon)
    {
        Selectie selectie(*boom, condities);
        selectie.KeepSelection(persoon);
    }
    std::set<std::uint32_t> Leden()
    {
        std::set<std::uint32_t> uit;
        for (std::uint32_t n = 1; n <= 10; ++n)
            if (boom->IsGroepslid(n, groep)) uit.insert(n);
        return uit;
    }

    std::uint32_t groep = 0;
    VerwantenSelectieOpslag vorige;
};

TEST_F(TDlgSelectiePersoonBewaarTest, TheRunShowsTheModalDialogAndStoresTheMembers)
{
    int wachten = 0;
    bool zichtbaar = true;
    bool modaal = true;
    bool geheugen = true;
    int totaalMax = -1;
    QStringList teksten;
    TDlgSelectiePersoonBewaar::ZetBijWachten([&](TDlgSelectiePersoonBewaar& d) {
        if (wachten++ == 0)
            teksten << d.windowTitle() << d.lblBestand->text() << d.lblTotaal->text() << d.butStop->text();
        zichtbaar = zichtbaar && d.isVisible() && d.butStop->isEnabled();
        modaal = modaal && QApplication::activeModalWidget() == &d;
        geheugen = geheugen && !boom->IsDirect();
        totaalMax = d.total->maximum();
        EXPECT_TRUE(d.Lopend());
    });
    // The second selection is of another reference person: all selections run.
    Bewaar({Keuze(3, vk::Nageslacht), Keuze(1, vk::Persoon | vk::Partners)}, 0);
    EXPECT_EQ(Leden(), (std::set<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(teksten, (QStringList{QStringLiteral("Selectie samenstellen"), QStringLiteral("Selectie"),
                                    QStringLiteral("Totaal"), QStringLiteral("Stop")}));
    EXPECT_GT(wachten, 0);
    EXPECT_TRUE(zichtbaar);
    EXPECT_TRUE(modaal) << "other windows took input during the run";
    EXPECT_TRUE(geheugen);
    EXPECT_EQ(totaalMax, 3);
    EXPECT_TRUE(boom->IsDirect());
    EXPECT_FALSE(boom->LeesGroep(groep).IsVerouderd());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A reference person given: only its selections run.
    Bewaar({Keuze(4, vk::Persoon), Keuze(2, vk::Persoon)}, 4);
    EXPECT_EQ(Leden(), (std::set<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(totaalMax, 2);
}

TEST_F(TDlgSelectiePersoonBewaarTest, StopStoresWhatWasFoundAndMarksTheGroup)
{
    QString knop;
    bool aan = true;
    TDlgSelectiePersoonBewaar::ZetBijWachten([&](TDlgSelectiePersoonBewaar& d) {
        if (!d.Lopend()) return;
        d.butStop->click();
        knop = d.butStop->text();
        aan = d.butStop->isEnabled();
    });
    Bewaar({Keuze(1, vk::Nageslacht)}, 0);
    EXPECT_EQ(knop, QStringLiteral("Moment"));
    EXPECT_FALSE(aan);
    const std::set<std::uint32_t> leden = Leden();
    EXPECT_TRUE(leden.count(1));
    EXPECT_LT(leden.size(), 4u) << "the walk went on after the stop";
    EXPECT_TRUE(boom->LeesGroep(groep).IsVerouderd());
    EXPECT_TRUE(boom->IsDirect());
}

TEST_F(TDlgSelectiePersoonBewaarTest, ARunStopsWhenTheProgramNoLongerShowsItsTree)
{
    const Stamboom* getoond = boom.get();
    TDlgSelectiePersoonBewaar::ZetHuidigeBoom([&] { return getoond; });
    int wachten = 0;
    TDlgSelectiePersoonBewaar::ZetBijWachten([&](TDlgSelectiePersoonBewaar&) {
        if (++wachten == 2) getoond = nullptr;
    });
    Bewaar({Keuze(1, vk::Nageslacht)}, 0);
    EXPECT_LT(Leden().size(), 4u);
    EXPECT_TRUE(boom->LeesGroep(groep).IsVerouderd());

    // The same tree shown throughout: the run goes to its end.
    getoond = boom.get();
    wachten = -100;
    Bewaar({Keuze(1, vk::Nageslacht)}, 0);
    EXPECT_EQ(Leden(), (std::set<std::uint32_t>{1, 3, 4, 5}));
    EXPECT_FALSE(boom->LeesGroep(groep).IsVerouderd());
}

} // namespace
