#include "ui/TDlgClose.h"

#include "tree/Stamboom.h"
#include "ui/WindowLayer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <gtest/gtest.h>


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
    Stamboom::SluitVensterMaker installed = Stamboom::ZetSluitVensterMaker(nullptr);
    ASSERT_TRUE(installed);
    Stamboom::ZetSluitVensterMaker([&](const QString& naam) {
        auto venster = installed(naam);
        duringSteps = dialogs();
        return venster;
    });
    {
        Stamboom boom(nullptr, true);
        boom.BoomSluiten();
    }
    Stamboom::ZetSluitVensterMaker(installed);
    QApplication::processEvents();
    EXPECT_EQ(duringSteps, 1);
    EXPECT_EQ(dialogs(), 0);
}
