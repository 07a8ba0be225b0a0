// The check list as the program installs it: each hand-over of findings opens
// a window of its own with the rows, an arrow key in it shows the person in the
// main window, and closing the tree closes it and frees the idle slot.

#include "BoomVensterFixture.h"

#include "checks/Controlelijst.h"
#include "checks/ControleRegel.h"
#include "mainwindow/ControlelijstInstallatie.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "platform/IdleSlot.h"
#include "support/EventWait.h"
#include "support/KeyPress.h"
#include "tree/Stamboom.h"
#include "ui/TFrmVensters.h"
#include "ui/checks/TekstRapporten.h"
#include "ui/checks/TfrmControle.h"
#include "ui/grid/TAdvStringGrid.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ControlelijstInstallatieTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        if (!TFrmVensters::Instance()) m_lijst = std::make_unique<TFrmVensters>();
        InstalleerControlelijstEnTekstRapporten();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmControle*>(w)) delete w;
        InstalleerControlelijst({});
        ZetTekstRapporten({});
        m_lijst.reset();
        BoomVensterFixture::TearDown();
    }
    static std::vector<TfrmControle*> Lijsten()
    {
        std::vector<TfrmControle*> uit;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<TfrmControle*>(w); c && c->isVisible()) uit.push_back(c);
        return uit;
    }
    std::unique_ptr<TFrmVensters> m_lijst;
};

} // namespace

TEST_F(ControlelijstInstallatieTest, EachHandOverOpensAWindowThatClosesWithTheTree)
{
    ASSERT_TRUE(Venster().OpenBestand(BewaardeBoom(QStringLiteral("lijst.stwf"), 30), false));
    Stamboom& boom = *Venster().Boom();
    EXPECT_TRUE(ControlelijstBeschikbaar());
    EXPECT_TRUE(static_cast<bool>(Tekstrapporten()));
    const std::uint32_t a = boom.Personenlijst().SortedAt(3);
    const std::uint32_t b = boom.Personenlijst().SortedAt(7);

    // As the wizard's run hands its rows over: in their order.
    const std::vector<CONTROLE_REGEL> rijen = {{std::int32_t(a), 0, 0, QStringLiteral("A\r\nfout")},
                                               {std::int32_t(b), std::int32_t(a), 0, QStringLiteral("B\r\nA\r\ngelijk")}};
    ZetControlelijst(boom, rijen);
    // As the check of the current person hands its row over.
    const auto& stappen = m_hoofdvensterDiensten->Controles;
    ASSERT_TRUE(static_cast<bool>(stappen.bevindingen));
    stappen.bevindingen(Venster(), b, QStringLiteral("B\r\nnog een fout"));
    std::vector<TfrmControle*> lijsten = Lijsten();
    ASSERT_EQ(lijsten.size(), 2u);
    TfrmControle* wizard = lijsten[0]->Rijen().size() == 2 ? lijsten[0] : lijsten[1];
    TfrmControle* persoon = wizard == lijsten[0] ? lijsten[1] : lijsten[0];
    EXPECT_EQ(wizard->Rijen(), rijen);
    ASSERT_EQ(persoon->Rijen().size(), 1u);
    EXPECT_EQ(persoon->Rijen()[0].Persoon1, std::int32_t(b));
    EXPECT_EQ(wizard->Boom(), &boom);
    EXPECT_EQ(wizard->parentWidget(), &Venster());

    // An arrow key in the list shows the row's first person in the main window.
    wizard->List->ZetRow(1);
    wizard->List->setFocus();
    PressKey(wizard->List, Qt::Key_Down);
    ASSERT_NE(Venster().Persoon(), nullptr);
    EXPECT_EQ(Venster().Persoon()->Nummer(), b);

    // The idle slot is the list's while it is active; closing the tree closes both.
    wizard->activateWindow();
    EXPECT_TRUE(WaitUntil([&] { return wizard->isActiveWindow(); }));
    const void* eigenaar = IdleHandlerOwner();
    EXPECT_EQ(eigenaar, static_cast<const void*>(wizard));
    QPointer<TfrmControle> w1 = wizard, w2 = persoon;
    Venster().menuBestandSluitenClick();
    EXPECT_FALSE(boom.IsOpen() && Venster().Boom() == &boom);
    EXPECT_TRUE(w1.isNull() || !w1->isVisible());
    EXPECT_TRUE(w2.isNull() || !w2->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w1.isNull());
    EXPECT_TRUE(w2.isNull());
    EXPECT_NE(IdleHandlerOwner(), eigenaar);
}
