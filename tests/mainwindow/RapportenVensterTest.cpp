// "Rapporten..." of the main window with the program's own hooks: the reports
// window, made once, whose reports start through the main window.
#include "BoomVensterFixture.h"

#include "mainwindow/Programma.h"
#include "mainwindow/ZijvensterSoorten.h"
#include "mainwindow/Zijvensters.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "ui/rapporten/TFrmRapporten.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Opens the reports window through the "Rapporten1" menu action and starts a report from its tree.
// SetUp installs the program's hooks in the fixture's main window services and points the report
// folder into the test's own directory, where the test puts a link file. The message raised by the
// missing template shows that the click reached the main window.
class RapportenVensterTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        *m_hoofdvensterDiensten = Programma::InstalleerHooks();
        // The path is joined with names directly, hence the closing slash; the link file written
        // to "plug/Eigen" lies under this folder.
        nsStirwenSettings::PreferencesReportPath.ReportAndPlugin =
            m_dir.MakeDir(QStringLiteral("plug")) + u'/';
    }
    void TearDown() override
    {
        // The path is a global setting, so it is emptied before the next test can read it.
        nsStirwenSettings::PreferencesReportPath.ReportAndPlugin.clear();
        BoomVensterFixture::TearDown();
    }
};

TEST_F(RapportenVensterTest, RapportenOpensTheReportsWindowWhoseReportsStartInTheMainWindow)
{
    // A link file whose template is missing: the main window reports it.
    m_dir.Write(QStringLiteral("plug/Eigen/Kwijt.qlnk"), "Kwijt.qsj\r\n");
    const QString boom = BewaardeBoom(QStringLiteral("rapporten.stwf"), 4);
    ASSERT_FALSE(boom.isEmpty());
    ASSERT_TRUE(Venster().OpenBestand(boom, false));
    auto* opdracht = qobject_cast<QAction*>(Venster().Control(QStringLiteral("Rapporten1")));
    ASSERT_NE(opdracht, nullptr);
    ASSERT_TRUE(opdracht->isEnabled());
    opdracht->trigger();
    auto* venster = dynamic_cast<TFrmRapporten*>(Zijvensters::Zoek(Zijvensters::kRapporten));
    ASSERT_NE(venster, nullptr);
    EXPECT_TRUE(venster->isVisible());
    EXPECT_EQ(venster->parentWidget(), &Venster());

    QTreeWidgetItem* groep = venster->TreeViewRapporten->topLevelItem(0);
    ASSERT_NE(groep, nullptr);
    ASSERT_EQ(groep->childCount(), 1);
    ASSERT_EQ(groep->child(0)->childCount(), 1);
    // The link sits on the third level: top item, its one child, and the report under that.
    venster->TreeViewRapporten->setCurrentItem(groep->child(0)->child(0));
    // Emptied so that the one message counted below comes from the click.
    m_meldingen.clear();
    venster->ButRapportClick();
    ASSERT_EQ(m_meldingen.size(), 1);
    EXPECT_TRUE(m_meldingen[0].startsWith(QStringLiteral("Rapport niet gevonden: ")))
        << m_meldingen[0].toStdString();

    // The command shows the same window again.
    venster->hide();
    opdracht->trigger();
    // The same pointer as before: the hidden window is shown again, no second one made.
    EXPECT_EQ(Zijvensters::Zoek(Zijvensters::kRapporten), venster);
    EXPECT_TRUE(venster->isVisible());
}

} // namespace
