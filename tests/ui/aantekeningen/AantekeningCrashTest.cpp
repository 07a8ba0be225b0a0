// A note stored by leaving it survives a run that is killed right after: the
// next opening of the tree finds the working folder marked as changed and
// offers the note again.

#include "base/nsStirwen.h"
#include "platform/StwThread.h"
#include "support/ChildRun.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/aantekeningen/TFrmAantekening.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace {

// The variable is both the child's input and its switch. It carries the folder with the container
// to open, and while it is empty Kind skips itself, so an ordinary run of all tests does not kill
// its own process.
const QString kMapVariabele = QStringLiteral("STW_AANTEKENING_CRASH_MAP");

// Looks at every depth of the tree, capitals included in the match. With equal titles the first
// match wins, and without a match the result is null.
QTreeWidgetItem* Zoek(const QTreeWidget* lijst, const QString& titel)
{
    const auto gevonden = lijst->findItems(titel, Qt::MatchExactly | Qt::MatchRecursive);
    return gevonden.isEmpty() ? nullptr : gevonden.first();
}

// Handling one event can post another, which a later round picks up. The fixed number of rounds
// keeps a window that goes on posting from hanging the test.
void Verwerk()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class AantekeningCrash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
    }
    void TearDown() override { nsStirwen::ZetProgramFolder(QString()); }
};

} // namespace

// The run that is killed: types a note, leaves the window (it loses activation)
// and dies.
TEST_F(AantekeningCrash, Kind)
{
    const QString map = qEnvironmentVariable(kMapVariabele.toLatin1().constData());
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of EenOpgeslagenNotitieOverleeftDeCrash";
    nsStirwen::ZetProgramFolder(map);
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(map + QStringLiteral("/Crash.stwf"), false));
    TFrmAantekening venster(nullptr);
    venster.ZetStamboom(&boom);
    venster.show();
    Verwerk();
    venster.tlList->setCurrentItem(Zoek(venster.tlList, QStringLiteral("Contacten")));
    venster.Memo1->setPlainText(QStringLiteral("Jan Jansen\nDorpsstraat 1"));
    venster.activateWindow();
    Verwerk();
    // Another window comes to the front.
    QWidget ander;
    // The new window has to be shown before it can take the activation away. The note is stored in
    // answer to that loss, which arrives only while the events are processed.
    ander.show();
    ander.activateWindow();
    Verwerk();
    // A failed assertion returns before the kill, so the child then ends normally and the parent
    // test fails on normalExit.
    ASSERT_FALSE(venster.Gewijzigd()) << "leaving the window stores the note";
    ::kill(::getpid(), SIGKILL);
}

TEST_F(AantekeningCrash, EenOpgeslagenNotitieOverleeftDeCrash)
{
    TempDir dir;
    const QString container = dir.FilePath(QStringLiteral("Crash.stwf"));
    {
        // The block ends the life of this tree before the child opens the same container.
        Stamboom nieuw(nullptr, true);
        ASSERT_TRUE(nieuw.BoomNieuw(container, QString()));
    }
    const ChildRunResult run =
        RunTestChild(QStringLiteral("AantekeningCrash.Kind"), {{kMapVariabele, dir.Path()}});
    // A normal exit means that the child skipped or failed before its kill, so nothing after this
    // point would say anything about a crash.
    ASSERT_FALSE(run.normalExit) << run.output.toStdString();

    nsStirwen::ZetProgramFolder(dir.Path());
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, false));
    TFrmAantekening venster(nullptr);
    venster.ZetStamboom(&boom);
    venster.show();
    Verwerk();
    QTreeWidgetItem* contacten = Zoek(venster.tlList, QStringLiteral("Contacten"));
    ASSERT_NE(contacten, nullptr);
    venster.tlList->setCurrentItem(contacten);
    EXPECT_EQ(venster.Memo1->toPlainText(), QStringLiteral("Jan Jansen\nDorpsstraat 1"));
    // The memo breaks lines with \n while the store keeps \r\n, so the same note is expected in
    // two spellings.
    EXPECT_EQ(boom.Tekstbestand(stwf::Aantekening)->Tekst(std::uint32_t(TFrmAantekening::TekstNr(contacten))),
              QStringLiteral("Jan Jansen\r\nDorpsstraat 1"));
    venster.hide();
}
