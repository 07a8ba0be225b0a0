// The groups window on a small tree: the grids, the set operations through the
// buttons and boxes, the sorting worker, and the group commands (copy, delete,
// refresh, recompute), the split-off and the GEDCOM export with everything
// they change put back.
#include "ui/groepen/TFrmGroep.h"

#include "base/ExportBezig.h"
#include "base/Log.h"
#include "base/nsStirwen.h"
#include "groups/Selectie.h"
#include "settings/nsStirwenSettings.h"
#include "store/JoinFile.h"
#include "store/TxtFile.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomKopie.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"
#include "ui/WhenModal.h"
#include "ui/grid/TAdvStringGrid.h"
#include "../grid/PersoonPlaatjes.h"
#include "tree/StamboomOpslag.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QImage>
#include <QIcon>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

namespace {

using Lijst = std::vector<std::uint32_t>;

// Matches every person of the fixture, so a group recomputed from it ends with members 1 to 6.
// Tests give such a group fewer members at first, which makes a recompute visible.
const ConditieRegel kZonderGeboorte(-982, 35, ConditieIsLeeg, QString(), false, false);

// Fixture for the groups window on a tree of six persons. Groups are put in the tree first, then
// Open makes the window and waits for its first sort; after each command that sorts again, a test
// calls Wacht before it reads the result. The question hook, the window's hooks and the privacy
// setting are global and are put back in TearDown.
class TFrmGroepTest : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        for (std::uint32_t n = 1; n <= 6; ++n)
            Persoon(n, n % 2);
        Laad();
        m_vraag = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            m_vragen.append(r.text);
            return QuestionAnswer{m_antwoord, false};
        });
        // Starts without hooks of any kind and keeps the former ones for TearDown.
        m_haken = TFrmGroep::ZetHaken({});
    }
    void TearDown() override
    {
        // The window goes first, because it works on the tree by pointer and on hooks that are
        // taken away below.
        venster.reset();
        TFrmGroep::ZetHaken(m_haken);
        ZetQuestionDialogHook(m_vraag);
        // Some tests switch the filter on and leave it so; without this line it would reach the
        // tests that follow.
        nsStirwenSettings::PreferencesPrivacy.Active = false;
        KleineBoom::TearDown();
    }

    GROEP Groep(std::int32_t soort, const QString& naam, const Lijst& leden, bool verouderd = false,
                const std::vector<ConditieRegel>& regels = {})
    {
        // The members are linked exactly as given and not computed from the rules, so a test can
        // make a rule group whose members do not fit its rule. The group must be added before its
        // links and rules, which need its number.
        GROEP g;
        g.SetSoort(std::uint32_t(soort));
        g.SetNaam(boom->Tekstbestand(stwf::GroepTekst)->SetText(naam, true));
        g.SetVerouderd(verouderd);
        EXPECT_TRUE(boom->GroepToevoegen(g));
        std::vector<GROEP_KOPPELING> links;
        for (const std::uint32_t p : leden)
            links.push_back(GROEP_KOPPELING{p, 1, g.Nummer(), 6});
        if (!links.empty()) {
            EXPECT_TRUE(boom->GroepKoppelingenToevoegen(links));
        }
        for (const ConditieRegel& regel : regels) {
            Conditie<char16_t> c(g.Nummer(), 0);
            c.SetRegel(regel);
            c.SetGroep(g.Nummer());
            EXPECT_TRUE(boom->ConditieToevoegen(c));
        }
        return g;
    }
    Lijst Leden(std::uint32_t groep)
    {
        Lijst leden;
        boom->GroepKoppelingen.GetLinked(groep, LinkSoortGroep, leden);
        // Sorted, so tests can compare with a plain list whatever the order of the links.
        std::sort(leden.begin(), leden.end());
        return leden;
    }
    QString Naam(const GROEP& g) { return boom->Tekstbestand(stwf::GroepTekst)->Tekst(g.Naam(), false); }
    int Rij(std::uint32_t groep) const
    {
        const auto& groepen = venster->Groepen();
        // Row 0 of the grid is the header, so the group at index 0 is on row 1. A group that is
        // not shown gives -1.
        for (std::size_t i = 0; i < groepen.size(); ++i)
            if (groepen[i].Nummer() == groep) return static_cast<int>(i) + 1;
        return -1;
    }
    TFrmGroep& Open()
    {
        venster = std::make_unique<TFrmGroep>(nullptr, boom.get());
        venster->LeesGroepen(0);
        // Reading the groups starts a sort of the first row's members, so the window is handed
        // over only when that has ended.
        Wacht();
        return *venster;
    }
    void Wacht()
    {
        QElapsedTimer klok;
        klok.start();
        // The end of a sort reaches the window through the event loop, so events must be handled
        // while waiting; merely sleeping would never see it finish. The limit of ten seconds keeps
        // a stuck sort from hanging the whole run.
        while (venster->Sorteert() && klok.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A failed ASSERT leaves only this helper; the calling test goes on after it.
        ASSERT_FALSE(venster->Sorteert());
    }
    Lijst Gesorteerd() const
    {
        // A sorted copy: tests that use it check who is in the result, not the order in which the
        // window shows them.
        Lijst uit = venster->Resultaat();
        std::sort(uit.begin(), uit.end());
        return uit;
    }
    // The person list of the tree itself, not the window's result. It is left in its own order, so
    // a comparison before and after a command notices a changed order too.
    Lijst Getoond() const { return boom->Personenlijst().BewaarWeergave().nummers; }

    std::unique_ptr<TFrmGroep> venster;
    int m_antwoord = 6;
    QStringList m_vragen;
    QuestionDialogHook m_vraag;
    TFrmGroep::Haken m_haken;
};

} // namespace

TEST_F(TFrmGroepTest, WithoutGroupsOneEmptyRowAndMostCommandsOff)
{
    TFrmGroep& v = Open();
    // The header and one blank row; the grid does not shrink to the header alone.
    EXPECT_EQ(v.GrdGroep->RowCount(), 2);
    EXPECT_TRUE(v.GroepCel(1, 0).isEmpty());
    EXPECT_TRUE(v.GroepCel(1, 1).isEmpty());
    EXPECT_EQ(v.StatusPaneel1->text(), QStringLiteral("Personen: 0"));
    for (QToolButton* b : {v.ButWijzig, v.ButVerwijder, v.ButKopieer, v.ButLijstGroep, v.ButLijstPersonen,
                           v.ButSplitst, v.ButGedcom, v.ButVereniging, v.ButRefresh})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(v.ButNieuw->isEnabled());
}

TEST_F(TFrmGroepTest, EveryToolButtonShowsItsPictureAndThePrivacyFilterSwapsTheSaveOnes)
{
    TFrmGroep& v = Open();
    const QList<QIcon>& plaatjes = TFrmGroep::KnopPlaatjes();
    // The buttons use 13 of these without the filter; 11 and 12 are the pictures that take the
    // place of 2 and 3 under it.
    ASSERT_EQ(plaatjes.size(), 15);
    std::set<int> nummers;
    for (QToolBar* balk : {v.ToolBar1, v.ToolBar2, v.ToolBar3, v.ToolBar4})
        for (QToolButton* b : balk->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (b->objectName().startsWith(QStringLiteral("qt_"))) continue; // the bar's own overflow button
            const int n = b->property("ImageIndex").toInt();
            SCOPED_TRACE(b->objectName().toStdString());
            // Checked first, because toInt on a missing property gives 0, which is a valid picture
            // number.
            ASSERT_TRUE(b->property("ImageIndex").isValid());
            EXPECT_FALSE(b->icon().isNull());
            EXPECT_EQ(b->icon().cacheKey(), plaatjes.value(n).cacheKey());
            EXPECT_EQ(b->toolTip(), b->text()) << "the hint stays";
            EXPECT_TRUE(nummers.insert(n).second) << "each button its own picture";
        }
    EXPECT_EQ(nummers.size(), 13u);
    EXPECT_EQ(v.ButSplitst->property("ImageIndex").toInt(), 3);
    EXPECT_EQ(v.ButGedcom->property("ImageIndex").toInt(), 2);

    nsStirwenSettings::PreferencesPrivacy.Active = true;
    // The new setting is taken over when ZetKnoppen runs, so the test calls it before looking at
    // the pictures again.
    v.ZetKnoppen();
    EXPECT_EQ(v.ButSplitst->property("ImageIndex").toInt(), 12);
    EXPECT_EQ(v.ButGedcom->property("ImageIndex").toInt(), 11);
    EXPECT_EQ(v.ButSplitst->icon().cacheKey(), plaatjes[12].cacheKey());
    EXPECT_EQ(v.ButGedcom->icon().cacheKey(), plaatjes[11].cacheKey());
    // The pictures under the filter differ from the plain ones.
    EXPECT_NE(plaatjes[12].pixmap(16, 16).toImage(), plaatjes[3].pixmap(16, 16).toImage());
    // Compared by pixels: two icons made separately have different cache keys even when they look
    // the same.
    EXPECT_NE(plaatjes[11].pixmap(16, 16).toImage(), plaatjes[2].pixmap(16, 16).toImage());
}

TEST_F(TFrmGroepTest, OneSelectedRowWithoutBoxShowsItsMembersAndNoHeader)
{
    const GROEP a = Groep(0, QStringLiteral("A"), {4, 2});
    Groep(0, QStringLiteral("B"), {1});
    TFrmGroep& v = Open();
    ASSERT_EQ(Rij(a.Nummer()), 1);
    EXPECT_EQ(Gesorteerd(), (Lijst{2, 4}));
    // The heading names a set operation; with no box ticked there is none, and the current row's
    // members are listed without it.
    EXPECT_TRUE(v.PersonenKop().isEmpty());
    EXPECT_FALSE(v.ButVereniging->isChecked());
    EXPECT_EQ(v.StatusPaneel0->text(), QStringLiteral("Groepen: 2"));
    EXPECT_EQ(v.StatusPaneel1->text(), QStringLiteral("Personen: 2"));
    EXPECT_FALSE(v.PersoonCel(1).isEmpty());
    EXPECT_TRUE(v.ButSplitst->isEnabled());
}

TEST_F(TFrmGroepTest, TheOperationButtonsOverCheckedGroups)
{
    const GROEP a = Groep(0, QStringLiteral("A"), {1, 2, 3});
    const GROEP b = Groep(0, QStringLiteral("B"), {2, 3, 4});
    const GROEP c = Groep(0, QStringLiteral("C"), {3, 5});
    Groep(0, QStringLiteral("D"), {});
    TFrmGroep& v = Open();
    for (const GROEP& g : {a, b, c})
        v.KlikVinkje(Rij(g.Nummer()));
    EXPECT_EQ(v.AantalAangevinkt(), 3);
    EXPECT_TRUE(v.ButDoorsnede->isEnabled());
    // Worked out from A {1,2,3}, B {2,3,4} and C {3,5}: only 3 is in all of them, and only 6 is in
    // none. In exactly one are 1, 4 and 5. Person 3 is the telling case, for taking the symmetric
    // difference group by group would keep a person found in three.
    const struct
    {
        QToolButton* knop;
        Lijst verwacht;
        const char* kop;
    } gevallen[] = {
        {v.ButVereniging, {1, 2, 3, 4, 5}, "Personen in minstens \u00c9\u00c9N van de geselecteerde groepen"},
        {v.ButDoorsnede, {3}, "Personen in ELK van de geselecteerde groepen"},
        {v.ButSymmetrischVerschil, {1, 4, 5}, "Personen in precies \u00c9\u00c9N van de geselecteerde groepen"},
        {v.ButComplement, {6}, "Personen in GEEN van de geselecteerde groepen"},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.kop);
        g.knop->click();
        Wacht();
        EXPECT_EQ(Gesorteerd(), g.verwacht);
        EXPECT_EQ(v.PersonenKop(), QString::fromUtf8(g.kop));
        // Of the four operation buttons just the clicked one may be down.
        for (QToolButton* k : {v.ButVereniging, v.ButDoorsnede, v.ButSymmetrischVerschil, v.ButComplement})
            EXPECT_EQ(k->isChecked(), k == g.knop);
    }
    // An intersection with the empty group is empty.
    v.KlikVinkje(Rij(4));
    // The box just ticked is that of D, the fourth group made and so number 4. It has no members,
    // so nobody can be in all four groups, and without persons there is nothing to split off.
    v.ButDoorsnede->click();
    Wacht();
    EXPECT_TRUE(v.Resultaat().empty());
    EXPECT_FALSE(v.ButSplitst->isEnabled());
}

TEST_F(TFrmGroepTest, ANewOperationAbandonsTheRunningSort)
{
    const GROEP a = Groep(0, QStringLiteral("A"), {1, 2, 3});
    TFrmGroep& v = Open();
    v.KlikVinkje(Rij(a.Nummer()));
    const int voor = v.KeerGesorteerd();
    // No event is handled between the two: the first sort can only be abandoned.
    v.ButVereniging->click();
    // While a sort runs, the result and the cells are empty, so the former list is never shown
    // under a new operation.
    EXPECT_TRUE(v.Sorteert());
    EXPECT_TRUE(v.Resultaat().empty());
    EXPECT_TRUE(v.PersoonCel(1).isEmpty());
    v.ButComplement->click();
    Wacht();
    // Two operations were asked for but only one sort is counted: the abandoned one must neither
    // count nor deliver its result later.
    EXPECT_EQ(v.KeerGesorteerd(), voor + 1);
    // The complement of {1,2,3} within the six persons; the union would have been {1,2,3}.
    EXPECT_EQ(Gesorteerd(), (Lijst{4, 5, 6}));
}

TEST_F(TFrmGroepTest, BoxClicksDoNotRecomputeButShiftSetsAllAndDoes)
{
    const GROEP a = Groep(0, QStringLiteral("A"), {1});
    const GROEP b = Groep(0, QStringLiteral("B"), {2});
    TFrmGroep& v = Open();
    const int voor = v.KeerGesorteerd();
    // Group A is the current row, so person 1 is listed. Ticking B changes the boxes and buttons
    // but leaves that list as it is.
    v.KlikVinkje(Rij(b.Nummer()));
    EXPECT_EQ(v.KeerGesorteerd(), voor);
    EXPECT_EQ(Gesorteerd(), (Lijst{1}));
    // One box checked and no button down: union goes down.
    EXPECT_TRUE(v.ButVereniging->isChecked());
    v.KlikVinkje(Rij(b.Nummer()));
    EXPECT_EQ(v.AantalAangevinkt(), 0);
    EXPECT_FALSE(v.ButVereniging->isChecked());
    // The second argument stands for SHIFT: the box of A goes on and takes B along. Unlike a plain
    // click this computes at once, giving the union of both.
    v.KlikVinkje(Rij(a.Nummer()), true);
    Wacht();
    EXPECT_EQ(v.AantalAangevinkt(), 2);
    EXPECT_EQ(Gesorteerd(), (Lijst{1, 2}));
}

TEST_F(TFrmGroepTest, OneBoxLeftWhileIntersectionIsDownPutsUnionDown)
{
    const GROEP a = Groep(0, QStringLiteral("A"), {1, 2});
    const GROEP b = Groep(0, QStringLiteral("B"), {2});
    TFrmGroep& v = Open();
    v.KlikVinkje(Rij(a.Nummer()));
    v.KlikVinkje(Rij(b.Nummer()));
    v.ButDoorsnede->click();
    Wacht();
    EXPECT_EQ(Gesorteerd(), (Lijst{2}));
    v.KlikVinkje(Rij(b.Nummer()));
    EXPECT_TRUE(v.ButVereniging->isChecked());
    EXPECT_FALSE(v.ButDoorsnede->isChecked());
    // Only A is ticked now and its members are {1,2}, yet the list still holds the intersection.
    // The union button shows what the next computation will do, not what is listed.
    EXPECT_EQ(Gesorteerd(), (Lijst{2}));
}

TEST_F(TFrmGroepTest, NamesShowAsTypedAndEqualNamesGoByMemberCount)
{
    // The larger group is made first, so the expected order cannot come from the group numbers.
    // The names differ only in case and count as equal; then one member goes before three.
    const GROEP groot = Groep(0, QStringLiteral("Zelfde"), {1, 2, 3});
    const GROEP klein = Groep(0, QStringLiteral("zelfde"), {1});
    const GROEP teken = Groep(0, QStringLiteral("A & B <x>"), {});
    TFrmGroep& v = Open();
    EXPECT_EQ(Rij(teken.Nummer()), 1);
    EXPECT_EQ(Rij(klein.Nummer()), 2);
    EXPECT_EQ(Rij(groot.Nummer()), 3);
    // The name is escaped for the cell's markup, and the number in brackets is the member count.
    EXPECT_EQ(v.GroepCel(1, 1), QStringLiteral("<FONT><IMG src=\"idx:1\">A &amp; B &lt;x&gt; (0)</FONT>"));
    EXPECT_EQ(v.GroepCel(1, 0), QStringLiteral("Groep"));
    EXPECT_EQ(v.GroepCel(0, 1), QStringLiteral("<IMG src=\"idx:3\">"));
}

TEST_F(TFrmGroepTest, CopyTwoGroupsGivesNamedCopiesWithTheirMembers)
{
    const GROEP hand = Groep(0, QStringLiteral("Hand"), {1, 2});
    const GROEP regels = Groep(1, QStringLiteral("Regels"), {3}, false, {kZonderGeboorte});
    TFrmGroep& v = Open();
    v.KlikVinkje(Rij(hand.Nummer()));
    v.KlikVinkje(Rij(regels.Nummer()));
    // With the answer no, nothing may be copied; the two groups stay two. The boxes stay ticked as
    // well, which the second attempt relies on.
    m_antwoord = 7;
    v.ButKopieerClick();
    EXPECT_EQ(v.Groepen().size(), 2u);
    m_antwoord = 6;
    v.ButKopieerClick();
    Wacht();
    EXPECT_EQ(m_vragen.back(), QStringLiteral("Geselecteerde groepen kopi\u00ebren?"));
    ASSERT_EQ(v.Groepen().size(), 4u);
    EXPECT_EQ(v.AantalAangevinkt(), 0);
    std::map<QString, GROEP> perNaam;
    // The copies get new numbers that the test cannot know, so they are looked up by name.
    for (const GROEP& g : v.Groepen())
        perNaam[Naam(g)] = g;
    ASSERT_TRUE(perNaam.count(QStringLiteral("Kopie van Hand")));
    ASSERT_TRUE(perNaam.count(QStringLiteral("Kopie van Regels")));
    // The plain group's copy keeps its hand-chosen members; the rule group's
    // copy is computed from its rules over every person.
    EXPECT_EQ(Leden(perNaam[QStringLiteral("Kopie van Hand")].Nummer()), (Lijst{1, 2}));
    // The original holds only person 3, so six members prove that the copy was computed and its
    // links were not copied.
    EXPECT_EQ(Leden(perNaam[QStringLiteral("Kopie van Regels")].Nummer()), (Lijst{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(perNaam[QStringLiteral("Kopie van Hand")].Nummer(), hand.Nummer());
    std::vector<Conditie<char16_t>> condities;
    boom->GetCondities(perNaam[QStringLiteral("Kopie van Regels")].Nummer(), condities);
    EXPECT_EQ(condities.size(), 1u);
}

TEST_F(TFrmGroepTest, DeleteTakesTheCheckedGroupsElseTheCurrentRowOnly)
{
    const GROEP a = Groep(0, QStringLiteral("A"), {1});
    const GROEP b = Groep(0, QStringLiteral("B"), {2});
    const GROEP c = Groep(0, QStringLiteral("C"), {3});
    const GROEP d = Groep(0, QStringLiteral("D"), {4});
    TFrmGroep& v = Open();
    v.KlikVinkje(Rij(a.Nummer()));
    v.KlikVinkje(Rij(c.Nummer()));
    // The current row is put on the group without a tick, to show that ticked groups take
    // precedence and B is left alone.
    v.GrdGroep->ZetRow(Rij(b.Nummer()));
    v.ButVerwijderClick();
    Wacht();
    EXPECT_FALSE(boom->GroepBestaat(a.Nummer()));
    EXPECT_FALSE(boom->GroepBestaat(c.Nummer()));
    EXPECT_TRUE(boom->GroepBestaat(b.Nummer()));
    // Deleting a group has to take its member links along, or they would point to a number without
    // a group.
    EXPECT_TRUE(Leden(a.Nummer()).empty());
    EXPECT_EQ(v.AantalAangevinkt(), 0);
    // Two rows selected, no box: only the current row's group goes.
    v.GrdGroep->ZetRow(Rij(d.Nummer()));
    // B and D are the groups left, on adjoining rows, and both become selected while D was made
    // the current one. Only D may go, so a mere selection never deletes more than one group.
    v.GrdGroep->SelectRows(Rij(b.Nummer()), 2);
    v.ButVerwijderClick();
    Wacht();
    EXPECT_FALSE(boom->GroepBestaat(d.Nummer()));
    EXPECT_TRUE(boom->GroepBestaat(b.Nummer()));
}

TEST_F(TFrmGroepTest, RefreshRecomputesOnlyOutOfDateGroupsAndClearsTheirFlag)
{
    const GROEP oud = Groep(1, QStringLiteral("Oud"), {1}, true, {kZonderGeboorte});
    // Up to date, but with a member list that does not fit its rule. Were it recomputed by
    // mistake, it would get all six persons instead of {2}.
    const GROEP bij = Groep(1, QStringLiteral("Bij"), {2}, false, {kZonderGeboorte});
    const GROEP hand = Groep(0, QStringLiteral("Hand"), {5}, true);
    TFrmGroep& v = Open();
    v.KlikVinkje(Rij(bij.Nummer()));
    // Ticking only an up-to-date group leaves the command off; it comes on as soon as an
    // out-of-date group is among the ticked ones.
    EXPECT_FALSE(v.ButRefresh->isEnabled());
    v.KlikVinkje(Rij(oud.Nummer()));
    v.KlikVinkje(Rij(hand.Nummer()));
    EXPECT_TRUE(v.ButRefresh->isEnabled());
    v.ButRefreshClick();
    Wacht();
    EXPECT_EQ(Leden(oud.Nummer()), (Lijst{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Leden(bij.Nummer()), (Lijst{2}));
    // A plain group keeps the members chosen by hand.
    EXPECT_EQ(Leden(hand.Nummer()), (Lijst{5}));
    // The flag must be cleared for both kinds, also for the plain group, where there was nothing
    // to compute.
    EXPECT_FALSE(boom->LeesGroep(oud.Nummer()).IsVerouderd());
    EXPECT_FALSE(boom->LeesGroep(hand.Nummer()).IsVerouderd());
}

TEST_F(TFrmGroepTest, ARecomputeRunsOverEveryPersonWhateverTheShownList)
{
    const GROEP regels = Groep(1, QStringLiteral("Regels"), {}, true, {kZonderGeboorte});
    TFrmGroep& v = Open();
    // Narrows the shown list to two persons. If the recompute walked that list, the group would
    // get {2,3} and the bar would end at 2.
    boom->Personenlijst().ToonAlleen({2, 3});
    v.VoerSelectieUit(static_cast<std::int32_t>(regels.Nummer()));
    Wacht();
    EXPECT_EQ(Leden(regels.Nummer()), (Lijst{1, 2, 3, 4, 5, 6}));
    // The bar counted every person of the tree, not the two shown.
    const QProgressBar& balk = *ProgressWindow().pbTotaal;
    EXPECT_EQ(balk.maximum(), 6);
    EXPECT_EQ(balk.value(), 6);
    // A group the tree does not hold gets no links.
    v.VoerSelectieUit(99);
    // 99 is no group here. The call must return without storing links for that number.
    EXPECT_TRUE(Leden(99).empty());
}

TEST_F(TFrmGroepTest, ProposedNameOfTheSplitOffTree)
{
    TFrmGroep& v = Open();
    EXPECT_EQ(v.VoorgesteldeNaam(), boom->Map() + boom->Naam() + QStringLiteral(" [selectie].stwf"));
    EXPECT_TRUE(v.VoorgesteldeNaam().endsWith(QStringLiteral("/Klein1 [selectie].stwf")));
}

TEST_F(TFrmGroepTest, CancellingThePrivacyQuestionPutsEverythingBack)
{
    Groep(0, QStringLiteral("A"), {1, 2});
    TFrmGroep& v = Open();
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    // The commands may switch the privacy of this thread on; it starts off here, so the check in
    // the loop can see that it is put back.
    nsStirwen::ZetPrivacyForCurrentThread(false);
    const Lijst voor = Getoond();
    const bool logOpen = StwLog::IsStamboomLogOpen();
    bool geschreven = false;
    TFrmGroep::Haken haken;
    haken.opslaanAls = [&](const QString&, const QString&) { geschreven = true; };
    haken.gedcomDialoog = [&](QWidget*, Stamboom&) { geschreven = true; };
    TFrmGroep::ZetHaken(haken);
    // Split-off and export go through the same question, so both are run in turn against the same
    // expectations. The second also starts from whatever the first left behind.
    for (const auto& opdracht : {std::function<void()>([&] { v.ButSplitstClick(); }),
                                 std::function<void()>([&] { v.ButGedcomClick(); })}) {
        // Needed anew for each turn and before the command, which waits in the question until it
        // is closed.
        WhenModal<TDlgPrivacyfilter>([](TDlgPrivacyfilter& d) { d.BtnAnnuleer->click(); });
        opdracht();
        EXPECT_FALSE(geschreven);
        EXPECT_EQ(Getoond(), voor);
        EXPECT_FALSE(nsStirwen::ExportBezig.load());
        EXPECT_EQ(StwLog::IsStamboomLogOpen(), logOpen);
        EXPECT_FALSE(nsStirwen::PrivacyForCurrentThread());
    }
}

TEST_F(TFrmGroepTest, ASplitOfThreePersonsKeepsOnlyTheirRelations)
{
    // Of these four relations two lie within the group: 1 with 2, and 3 with 1. Those of 4 with 1
    // and of 3 with 5 have one end outside and must not reach the new tree.
    Link(1, 2, RelatiePartner);
    Ouder(3, 1);
    Ouder(4, 1);
    Ouder(3, 5);
    Groep(0, QStringLiteral("Drie"), {1, 2, 3});
    TFrmGroep& v = Open();
    const Lijst voor = Getoond();
    const QString doel = tmp.path() + QStringLiteral("/deel.stwf");
    Lijst tijdens;
    bool bezig = false;
    TFrmGroep::Haken haken;
    // Takes the place of the dialog that asks where to save: it checks the proposed name and
    // answers with a path in the temporary directory and an empty second text.
    haken.splitsLocatie = [&](QWidget*, Stamboom&, const QString& voorstel, const QString&) {
        EXPECT_EQ(voorstel, v.VoorgesteldeNaam());
        return std::optional<std::pair<QString, QString>>(std::in_place, doel, QString());
    };
    // Called in the middle of the split-off, so this is where the narrowed list and the busy flag
    // can be seen. It makes a real copy, because the test opens the new tree afterwards.
    haken.opslaanAls = [&](const QString& pad, const QString& map) {
        tijdens = Getoond();
        bezig = nsStirwen::ExportBezig.load();
        EXPECT_TRUE(map.isEmpty());
        EXPECT_TRUE(StamboomKopie::Kopieer(*boom, pad, map, nullptr));
    };
    TFrmGroep::ZetHaken(haken);
    v.ButSplitstClick();
    std::sort(tijdens.begin(), tijdens.end());
    EXPECT_EQ(tijdens, (Lijst{1, 2, 3}));
    EXPECT_TRUE(bezig);
    EXPECT_FALSE(nsStirwen::ExportBezig.load());
    // The order counts here too: the list must come back exactly as it was, not just with the same
    // persons.
    EXPECT_EQ(Getoond(), voor);

    Stamboom deel(nullptr, true);
    ASSERT_TRUE(deel.BoomOpenen(doel, false));
    Lijst personen = deel.Personenlijst().BewaarWeergave().nummers;
    std::sort(personen.begin(), personen.end());
    ASSERT_EQ(personen.size(), 3u);
    std::set<std::pair<std::uint32_t, std::uint32_t>> relaties;
    for (const std::uint32_t p : personen) {
        PERSOON_RELATIE lijst;
        deel.GetAlleRelaties(p, lijst);
        // A relation can be met from both of its persons. With the lower number first both give
        // the same pair, so the set counts it once: 1 with 3 and 3 with 1 become (1, 3).
        for (const PEREL& r : lijst)
            relaties.emplace(std::min(p, r.Relatie.AnderePersoon), std::max(p, r.Relatie.AnderePersoon));
    }
    const std::set<std::uint32_t> binnen(personen.begin(), personen.end());
    for (const auto& [x, y] : relaties) {
        EXPECT_TRUE(binnen.count(x) && binnen.count(y)) << x << "-" << y;
    }
    EXPECT_EQ(relaties.size(), 2u); // the partners and the child of one of them
}

TEST_F(TFrmGroepTest, AFailingExportDialogStillPutsListAndFlagBack)
{
    Groep(0, QStringLiteral("A"), {1, 2});
    TFrmGroep& v = Open();
    const Lijst voor = Getoond();
    Lijst tijdens;
    TFrmGroep::Haken haken;
    int stappen = 0;
    const StamboomDiensten vorige = HuidigeStamboomDiensten();
    // A copy of the present services with just the queue step replaced, so the rest keeps working.
    // The step counts in a local variable and must be taken out before the test ends; an ASSERT
    // that failed in between would return too early for that.
    StamboomDiensten diensten = vorige;
    diensten.ZoekwachtrijStap = [&](Stamboom&) { ++stappen; };
    ZetStamboomDiensten(diensten);
    haken.gedcomDialoog = [&](QWidget*, Stamboom& b) {
        tijdens = Getoond();
        EXPECT_TRUE(nsStirwen::ExportBezig.load());
        // The online queue takes no step meanwhile.
        b.VerwerkZoekwachtrij();
        // Leaves the export by an exception, so list and flag can only come back if the command
        // restores them on that way out as well.
        throw std::runtime_error("schijf vol");
    };
    TFrmGroep::ZetHaken(haken);
    EXPECT_THROW(v.ButGedcomClick(), std::runtime_error);
    EXPECT_EQ(stappen, 0);
    boom->VerwerkZoekwachtrij();
    // The same call takes a step now. This proves that the counter works and that the zero above
    // came from the running export.
    EXPECT_EQ(stappen, 1);
    ZetStamboomDiensten(vorige);
    EXPECT_EQ(tijdens.size(), 2u);
    EXPECT_EQ(Getoond(), voor);
    EXPECT_FALSE(nsStirwen::ExportBezig.load());
}

// The members' cells carry the tree's person pictures (note 7, material 8 ...):
// the members' grid draws for each number the picture it stands for.
TEST_F(TFrmGroepTest, EachPersonPictureOfAMemberCellDrawsWhatItStandsFor)
{
    TFrmGroep& v = Open();
    // An empty list means that no picture was drawn wrongly. The check uses the grid of the window
    // itself, so it covers the pictures this window has set on it; no group or member is needed.
    EXPECT_EQ(persoonplaatjes::VerkeerdePlaatjes(*v.GrdPersonen), QStringList());
}
