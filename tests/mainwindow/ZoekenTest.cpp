// "Zoeken..." and "Samenvatting..." of the main window with the program's own
// hooks, and the main window's hover popups.

#include "BoomVensterFixture.h"

#include "groups/BoomZoeken.h"
#include "platform/VclTypes.h"
#include "tree/Stamboom.h"
#include "ui/WhenModal.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/groepen/TDlgSelectie.h"
#include "ui/groepen/TcmpSelectie.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/personenlijst/TFrmZoekresultaat.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QCursor>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

constexpr std::int16_t Bevat = -1991;

class ZoekenTest : public BoomVensterFixture
{
protected:
    void TearDown() override
    {
        // The main window is destroyed before the base fixture takes down its own set-up, so the
        // window does not outlive anything removed there.
        m_venster.reset();
        BoomVensterFixture::TearDown();
    }

    // Counts visible results windows only, because findChildren also returns hidden ones that
    // still belong to the main window.
    QList<TFrmZoekresultaat*> Resultaten()
    {
        QList<TFrmZoekresultaat*> uit;
        for (TFrmZoekresultaat* r : Venster().findChildren<TFrmZoekresultaat*>())
            if (r->isVisible()) uit << r;
        return uit;
    }

    // Runs the search command; the dialog gets the rule (none: cancelled).
    void Zoek(const std::optional<ConditieRegel>& regel, ConditieRegel* getoond = nullptr)
    {
        // The handler has to be in place before the trigger: the dialog is modal, so the trigger
        // does not return until something closes it. The lambda captures by reference, which holds
        // because it runs while Zoek is still on the stack.
        WhenModal<TDlgSelectie>([&](TDlgSelectie& d) {
            // Read before SetConditie overwrites it, so the caller gets the rule the dialog opened
            // with and not the one entered here.
            if (getoond) *getoond = d.Selectie->GetConditie();
            if (!regel) {
                d.done(mrCancel);
                return;
            }
            d.Selectie->SetConditie(*regel);
            d.ButOKClick();
        });
        qobject_cast<QAction*>(Venster().Control(QStringLiteral("ActStamboomZoeken")))->trigger();
    }

    // The surname text of a person of the open tree.
    QString Achternaam(std::uint32_t nummer)
    {
        // Two steps: the person record holds only a number for the surname, and that number is
        // looked up in the surname texts.
        const PERSOON_REC p = Venster().Boom()->GeefPersoon(nummer);
        return Venster().Boom()->Tekst(TekstBestand::Achternaam,
                                       static_cast<std::uint32_t>(p.Persoon.Achternaam));
    }
};

TEST_F(ZoekenTest, EachSearchOpensItsOwnResultsWindowAndTheRuleIsRemembered)
{
    std::uint32_t start = 0;
    const QString pad = BewaardeBoom(QStringLiteral("zoeken.stwf"), 40, &start);
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    const QString naam = Achternaam(start);
    ASSERT_FALSE(naam.isEmpty());
    const ConditieRegel regel(81, 3, Bevat, naam, true, true);
    ConditieRegel getoond;
    Zoek(regel, &getoond);
    // No search has been made in this tree yet, so the dialog must open with the default rule.
    EXPECT_EQ(getoond, StandaardZoekRegel());
    ASSERT_EQ(Resultaten().size(), 1);
    TFrmZoekresultaat* eerste = Resultaten().front();
    EXPECT_EQ(eerste->ZoekRegel(), regel);
    EXPECT_EQ(Venster().ZoekRegel(), regel);
    // Every person of that surname, each once, and no other.
    const objPersonenLijst& lijst = Venster().Boom()->Personenlijst();
    // The expected persons are worked out separately by walking the whole person list, so the
    // check does not lean on the search code.
    std::vector<std::uint32_t> verwacht;
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
        if (Achternaam(lijst.SortedAt(i)) == naam) verwacht.push_back(lijst.SortedAt(i));
    std::vector<std::uint32_t> gevonden = eerste->Gevonden();
    // Both lists are sorted because the order of the results is not under test. Comparing whole
    // vectors still catches a missing person, an extra one and one that is listed twice.
    std::sort(gevonden.begin(), gevonden.end());
    std::sort(verwacht.begin(), verwacht.end());
    EXPECT_EQ(gevonden, verwacht);

    // The second search opens with the first one's rule and a window of its own.
    Zoek(regel, &getoond);
    EXPECT_EQ(getoond, regel);
    EXPECT_EQ(Resultaten().size(), 2);
}

TEST_F(ZoekenTest, CancellingKeepsTheRuleAndAnotherTreeResetsIt)
{
    std::uint32_t start = 0;
    const QString pad = BewaardeBoom(QStringLiteral("een.stwf"), 12, &start);
    const QString ander = BewaardeBoom(QStringLiteral("twee.stwf"), 6);
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    // The surname comes from a person in the tree, so the search is certain to have something to
    // find and a results window opens.
    const ConditieRegel regel(81, 3, Bevat, Achternaam(start), false, false);
    Zoek(regel);
    ASSERT_EQ(Resultaten().size(), 1);
    // A cancelled dialog must change nothing: the stored rule stays and the window count stays at
    // one.
    Zoek(std::nullopt);
    EXPECT_EQ(Venster().ZoekRegel(), regel);
    EXPECT_EQ(Resultaten().size(), 1);
    ASSERT_TRUE(Venster().OpenBestand(ander, false));
    EXPECT_EQ(Venster().ZoekRegel(), StandaardZoekRegel());
}

TEST_F(ZoekenTest, NothingFoundSaysSoAndOpensNoWindow)
{
    const QString pad = BewaardeBoom(QStringLiteral("leeg.stwf"), 8);
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    // Messages gathered while the tree was opened are dropped, so the text checked below can only
    // come from the search.
    m_meldingen.clear();
    Zoek(ConditieRegel(81, 3, Bevat, QStringLiteral("Qzxqzx"), false, false));
    EXPECT_TRUE(Resultaten().isEmpty());
    EXPECT_TRUE(m_meldingen.contains(QStringLiteral("Geen personen gevonden")))
        << m_meldingen.join(u'|').toStdString();
}

TEST_F(ZoekenTest, TheSummaryCommandOpensASummaryWindowOfTheCurrentPerson)
{
    std::uint32_t start = 0;
    const QString pad = BewaardeBoom(QStringLiteral("samen.stwf"), 10, &start);
    ASSERT_TRUE(Venster().OpenBestand(pad, false));
    qobject_cast<QAction*>(Venster().Control(QStringLiteral("MenuVensterSamenvatting")))->trigger();
    const QList<TFrmSamenvatting*> vensters = Venster().findChildren<TFrmSamenvatting*>();
    ASSERT_EQ(vensters.size(), 1);
    EXPECT_TRUE(vensters[0]->isVisible());
    EXPECT_TRUE(vensters[0]->IsVenster());
    EXPECT_EQ(vensters[0]->Persoon(), Venster().Persoon()->Nummer());
    vensters[0]->close();
}

TEST_F(ZoekenTest, TheMainWindowsHoverFollowsOpensOneWindowWithShiftAndHidesOnRelease)
{
    // This popup has no parent, so the findChildren call further down does not count it and sees
    // only the free-standing summary window.
    TFrmSamenvatting gedeeld;
    const QString pad = BewaardeBoom(QStringLiteral("zweven.stwf"), 30);
    TFrmPersoon& w = Venster();
    w.resize(1000, 1000);
    w.show();
    ASSERT_TRUE(w.OpenBestand(pad, false));
    // A person with both parents, so that the parents grid has two rows.
    const objPersonenLijst& lijst = w.Boom()->Personenlijst();
    // Zero means that no one was found yet; it also ends the loop at the first person with exactly
    // two parents.
    std::uint32_t kind = 0;
    for (std::uint32_t i = 0; i < lijst.SortedCount() && kind == 0; ++i) {
        PERSOON_RELATIE ouders;
        if (w.Boom()->GetRelaties(lijst.SortedAt(i), RelatieOuder, false, ouders) && ouders.size() == 2)
            kind = lijst.SortedAt(i);
    }
    ASSERT_NE(kind, 0u);
    w.GaNaarPersoon(kind, false);
    auto* grid = w.findChild<TAdvStringGrid*>(QStringLiteral("GrdOuder"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible());
    QWidget* vlak = grid->viewport();
    const int h = grid->RowHeights(1);
    // If the panel were lower than two rows, the point for row 2 would fall outside it and the
    // hover would miss the grid.
    ASSERT_GE(vlak->height(), 2 * h) << "the parents panel must show both parents";
    // Gives the screen point in the middle of a data row, counted from 1. With a row height of 20,
    // row 1 gives y = 10 and row 2 gives y = 30 within the viewport. It assumes that both rows are
    // as high as row 1.
    const auto rij = [&](int r) { return vlak->mapToGlobal(QPoint(10, (r - 1) * h + h / 2)); };
    const std::uint32_t ouder1 = static_cast<std::uint32_t>(grid->Ints(2, 1));
    const std::uint32_t ouder2 = static_cast<std::uint32_t>(grid->Ints(2, 2));
    ASSERT_NE(ouder1, 0u);
    bool klaar = true;
    // One hover step: set the keys, move the pointer, then call the idle handler directly, so the
    // result does not depend on when the event loop becomes idle.
    const auto pas = [&](TShiftState toetsen, QPoint plek) {
        m_toetsen = toetsen;
        QCursor::setPos(plek);
        w.AppIdle(klaar);
    };
    // The popup is pulled back inside the main window and may then cover the rows below the pointer,
    // so the pointer moves upwards.
    pas(ssCtrl, rij(2));
    EXPECT_TRUE(gedeeld.isVisible());
    EXPECT_EQ(gedeeld.Persoon(), ouder2);
    // Beside the pointer, pulled back only as far as needed to stay inside the main window (the
    // family panels sit at its right edge) where it lies on the screen.
    const QRect hoofd = w.frameGeometry().intersected(w.screen()->availableGeometry());
    // The unhindered place of the popup is 10 pixels right of and below the pointer, the same
    // offset that Zweven::PopupPlek gives.
    const QPoint bij = rij(2) + QPoint(10, 10);
    EXPECT_TRUE(hoofd.contains(gedeeld.frameGeometry().bottomRight()));
    EXPECT_LE(gedeeld.x(), bij.x());
    EXPECT_LE(gedeeld.y(), bij.y());
    // A popup moved to the left must have needed it, so it has to end close to the right edge.
    // With the edge at 999, a popup 400 wide placed at x = 599 gives 1009, which is more than 989;
    // at x = 500 it gives 910 and fails. The vertical check works the same way.
    if (gedeeld.x() < bij.x()) {
        EXPECT_GT(gedeeld.x() + gedeeld.width() + 10, hoofd.right() - 10);
    }
    if (gedeeld.y() < bij.y()) {
        EXPECT_GT(gedeeld.y() + gedeeld.height() + 10, hoofd.bottom() - 10);
    }
    pas(ssCtrl, rij(1));
    EXPECT_EQ(gedeeld.Persoon(), ouder1);
    pas(0, rij(1));
    EXPECT_FALSE(gedeeld.isVisible());
    // The first step opens a free-standing summary for the parent in row 2. The keys stay down in
    // the second step, so moving to row 1 must neither open another window nor change the person
    // shown, as the checks below confirm.
    pas(ssCtrl | ssShift, rij(2));
    pas(ssCtrl | ssShift, rij(1));
    const QList<TFrmSamenvatting*> vensters = w.findChildren<TFrmSamenvatting*>();
    ASSERT_EQ(vensters.size(), 1);
    EXPECT_EQ(vensters[0]->Persoon(), ouder2);
    EXPECT_FALSE(gedeeld.isVisible());
    // With the free-standing window still open, pressing and releasing CONTROL must again leave
    // the shared popup hidden.
    pas(ssCtrl, rij(2));
    pas(0, rij(2));
    EXPECT_FALSE(gedeeld.isVisible());
    vensters[0]->close();
}

} // namespace
