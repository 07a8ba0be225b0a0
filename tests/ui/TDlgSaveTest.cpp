/*
 * Packs a small tree folder into one container file and unpacks it again, once by running the save
 * window directly and otherwise through PackTreeFile and UnpackTreeFile. The fixture builds a
 * fresh folder in a temporary directory for each test and keeps the expected bytes in members. Its
 * hook answers question dialogs at once and stores the requests in shown, so a test can check what
 * the user was told.
 */
#include "ui/TDlgSave.h"

#include "base/FileOperations.h"
#include "platform/FileSystem.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/TreeTestSupport.h"
#include "ui/TdlgQuestion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

class DlgSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHook = ZetQuestionDialogHook([this](const QuestionRequest& request) {
            shown.append(request);
            return QuestionAnswer{1, false};
        });
        record.InitNieuw(1, 0);
        werkmap = dir.FilePath(QStringLiteral("_0x5C3E1350_Smit"));
        members = MakeTreeFolder(werkmap, QStringLiteral("Smit"), SmallContent);
        container = dir.FilePath(QStringLiteral("Smit.stwf"));
    }
    // The hook captures this fixture, so the previous one must be back before the fixture is
    // destroyed.
    void TearDown() override { ZetQuestionDialogHook(previousHook); }

    TempDir dir;
    StamboomEigenschappen record{};
    QString werkmap;
    QString container;
    QMap<QString, QByteArray> members;
    QList<QuestionRequest> shown;
    QuestionDialogHook previousHook;
};

} // namespace

TEST_F(DlgSaveTest, TheWindowCannotBeClosedAndItsBarEndsFull)
{
    TDlgSave dialog(record, 3, werkmap, QStringLiteral("Smit"), container, ContainerDirection::Pack);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Opslaan"));
    dialog.show();
    QApplication::processEvents();
    // The range is set before the run starts: 0 of 41 is an empty bar, 41 of 41 a full one.
    EXPECT_EQ(dialog.pbBestand->maximum(), 41);
    EXPECT_EQ(dialog.pbBestand->value(), 0);
    ASSERT_TRUE(dialog.Uitvoeren());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Smit.stwf inpakken"));
    EXPECT_EQ(dialog.pbBestand->value(), 41);

    // A QCloseEvent starts out accepted, so a false below means the dialog itself refused it.
    QCloseEvent close;
    QApplication::sendEvent(&dialog, &close);
    EXPECT_FALSE(close.isAccepted());
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DlgSaveTest, PackAndUnpackThroughTheWindow)
{
    ASSERT_TRUE(PackTreeFile(record, 3, werkmap, QStringLiteral("Smit"), container));
    EXPECT_TRUE(shown.isEmpty());
    const QString target = dir.MakeDir(QStringLiteral("_0x5C3E1350_Kopie"));
    // Zeroed first, so the three persons found afterwards must have come out of the container.
    StamboomEigenschappen back{};
    ASSERT_TRUE(UnpackTreeFile(back, container, QStringLiteral("Kopie"), target + u'/'));
    EXPECT_EQ(back.AantalPersonen, 3u);
    for (const QString& suffix : TreeFileSuffixes())
        EXPECT_EQ(ReadFileBytes(target + QStringLiteral("/Kopie") + suffix), members[suffix]);
}

TEST_F(DlgSaveTest, APackFailureIsShownAndADamagedContainerIsLoggedForTheOpenersOneMessage)
{
    // One missing member is enough to fail the whole pack, and no container may be left behind.
    RemoveFile(werkmap + QStringLiteral("/Smit_sp.qdt"));
    EXPECT_FALSE(PackTreeFile(record, 3, werkmap, QStringLiteral("Smit"), container));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Fout"));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Kan bestand niet openen")));
    EXPECT_FALSE(QFileInfo::exists(container));

    const QString damaged = dir.Write(QStringLiteral("Kapot.stwf"), RecordWithMagic(0x5C3E1700) + "\x01\x00");
    StamboomEigenschappen back{};
    const QString target = dir.MakeDir(QStringLiteral("uit"));
    LogCapture log;
    // The list still holds the request from the failed pack, so a size of 1 after this call means
    // unpacking added none.
    EXPECT_FALSE(UnpackTreeFile(back, damaged, QStringLiteral("Kapot"), target));
    // The opening that asked for the unpack tells the user, once and in his
    // words; the reason is in the log.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(log.Contains(QStringLiteral("Leesfout")));
    EXPECT_TRUE(AllFilesBelow(target).isEmpty());
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TDlgSave*>(window), nullptr) << "the window outlived its run";
}
