#include "ui/TDlgClose.h"

#include "tree/BoomVoortgang.h"
#include "tree/Stamboom.h"
#include "tree/StamboomDiensten.h"
#include "ui/WindowLayer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <memory>


TEST(TDlgCloseTest, TheWindowShowsTheTreeAndCountsSevenSteps)
{
    auto venster = MaakSluitVenster(QStringLiteral("Smit"));
    auto* dialog = dynamic_cast<TDlgClose*>(venster.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sluit Smit"));
    EXPECT_EQ(dialog->pbTotaal->maximum(), 7);
    EXPECT_EQ(dialog->pbTotaal->value(), 0);
    for (int i = 0; i < 5; ++i) venster->Stap();
    EXPECT_EQ(dialog->pbTotaal->value(), 5);

    // The user cannot close it; its owner takes it away.
    QCloseEvent close;
    QApplication::sendEvent(dialog, &close);
    EXPECT_FALSE(close.isAccepted());
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
}

// The window layer installs the closing window, which is on screen while the
// tree's close steps run and gone after them.
TEST(TDlgCloseTest, ClosingATreeShowsTheWindowDuringItsSteps)
{
    InstalleerWindowLayer();
    auto dialogs = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TDlgClose*>(w) && w->isVisible()) ++n;
        return n;
    };
    int duringSteps = -1;
    const Stamboom::SluitVensterMaker installed = HuidigeStamboomDiensten().SluitVenster;
    ASSERT_TRUE(installed);
    {
        Stamboom boom(nullptr, true);
        boom.ZetSluitVenster([&](const QString& naam) {
            auto venster = installed(naam);
            duringSteps = dialogs();
            return venster;
        });
        boom.BoomSluiten();
    }
    QApplication::processEvents();
    EXPECT_EQ(duringSteps, 1);
    EXPECT_EQ(dialogs(), 0);
}

// A tree without a closing window of its own closes behind the one the window
// layer installed; a tree's own maker holds for that tree instead.
TEST(TDlgCloseTest, ATreeWithoutItsOwnClosingWindowShowsTheInstalledOne)
{
    InstalleerWindowLayer();
    struct Getoond : QObject
    {
        int aantal = 0;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<TDlgClose*>(object)) ++aantal;
            return false;
        }
    } getoond;
    qApp->installEventFilter(&getoond);
    {
        Stamboom boom(nullptr, true);
        boom.BoomSluiten();
    }
    const int zonderEigen = getoond.aantal;
    int eigen = 0;
    {
        Stamboom boom(nullptr, true);
        boom.ZetSluitVenster([&eigen](const QString&) -> std::unique_ptr<BoomVoortgang> {
            ++eigen;
            return nullptr;
        });
        boom.BoomSluiten();
    }
    qApp->removeEventFilter(&getoond);
    QApplication::processEvents();
    // Each tree closes twice: on request and again as it goes.
    EXPECT_EQ(zonderEigen, 2);
    EXPECT_EQ(eigen, 2);
    EXPECT_EQ(getoond.aantal, zonderEigen);
}
