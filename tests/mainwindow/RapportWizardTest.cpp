// "Rapportage Wizard..." of the main window opens the report wizard modally,
// on its first step; "Annuleer" closes it and writes nothing.

#include "BoomVensterFixture.h"

#include "settings/nsStirwenFolder.h"
#include "ui/WhenModal.h"
#include "ui/rapporten/TFrmWizzard.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using RapportWizardTest = BoomVensterFixture;

TEST_F(RapportWizardTest, TheMenuCommandOpensTheWizard)
{
    // The report commands work on an open tree.
    const QString boom = BewaardeBoom(QStringLiteral("wizard.stwf"), 6);
    ASSERT_FALSE(boom.isEmpty());
    ASSERT_TRUE(Venster().OpenBestand(boom, false));
    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("SjabloonWizard1")));
    ASSERT_NE(opdracht, nullptr);
    EXPECT_EQ(opdracht->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    QPointer<TFrmWizzard> gezien;
    int stap = 0;
    bool modaal = false;
    WhenModal<TFrmWizzard>([&](TFrmWizzard& wizard) {
        gezien = &wizard;
        stap = wizard.StepNumber;
        modaal = wizard.isModal();
        EXPECT_EQ(wizard.parentWidget(), &Venster());
        wizard.WizzardStop->click();
    });
    opdracht->trigger();
    EXPECT_EQ(stap, 1);
    EXPECT_TRUE(modaal);
    // Freed when closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gezien.isNull());
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(nsStirwenFolder::PluginFolder() + QStringLiteral("Mijn site.qsj")));
}

} // namespace
