// A restore killed at any moment must leave the chosen tree file whole: the
// tree that was there or the restored one, never none and never a part; and the
// same-named tree of the archive beside it is never touched. The test runs this
// binary again as the restorer and kills it at each file-system change it makes
// in turn.

#include "filemaint/RestoreBackup.h"

#include "platform/ZipArchief.h"
// The restorer's file-system changes, counted.
#include "KillStappen.h"
#include "support/ChildRun.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const char* const kFolderVariable = "STW_RESTORE_CRASH_FOLDER";
const char* const kKillVariable = "STW_RESTORE_CRASH_KILL_AT";

// The chosen tree file as it was before the restore, and the archived one.
const QByteArray kOud = QByteArray("de boom die er stond ").repeated(3000);
const QByteArray kTerug = QByteArray("de teruggezette boom ").repeated(5000);
const QByteArray kAnder = QByteArray("een andere boom ").repeated(2000);

// The restorer: restores the archive's tree as "doel/Nieuw.stwf", killed at the
// step the parent chose. Without a step it writes down how many steps it took.
TEST(RestoreCrashChild, RestorerChild)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of AKilledRestoreLeavesTheChosenTreeWhole";
    killstappen::ZetKillStap(qEnvironmentVariable(kKillVariable).toLongLong());
    const QString doel = folder + QStringLiteral("/doel/");
    killstappen::Bewapen(true);
    const bool oud = Terugzetten::RestoreBackup(folder + QStringLiteral("/Familie.qix"),
                                                doel + QStringLiteral("Nieuw.stwf"), QString(), true, false,
                                                TerugzetDiensten{});
    killstappen::Bewapen(false);
    ASSERT_FALSE(oud);
    if (qEnvironmentVariable(kKillVariable).toLongLong() == 0) {
        QFile steps(folder + QStringLiteral("/steps"));
        ASSERT_TRUE(steps.open(QIODevice::WriteOnly));
        steps.write(QByteArray::number(killstappen::Genomen()));
    }
}

class RestoreCrash : public ::testing::Test
{
protected:
    static void Schrijf(const QString& pad, const QByteArray& bytes)
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray Lees(const QString& pad)
    {
        QFile f(pad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The archive beside the folder "doel", which holds the tree file the
    // restore replaces.
    QString Klaarzetten(const QString& naam)
    {
        const QString folder = m_dir.MakeDir(naam);
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/doel")));
        Schrijf(folder + QStringLiteral("/doel/Nieuw.stwf"), kOud);
        // Another tree with the archive's names.
        Schrijf(folder + QStringLiteral("/doel/Familie.stwf"), kAnder);
        Schrijf(folder + QStringLiteral("/doel/Familie.log"), "log van de andere boom");
        QFile::copy(m_dir.FilePath(QStringLiteral("Familie.qix")), folder + QStringLiteral("/Familie.qix"));
        return folder;
    }

    // Runs the restorer; false when it was killed.
    static bool RunRestorer(const QString& folder, std::int64_t killAt, QString& output)
    {
        const ChildRunResult run =
            RunTestChild(QStringLiteral("RestoreCrashChild.RestorerChild"),
                         {{kFolderVariable, folder}, {kKillVariable, QString::number(killAt)}});
        output = run.output;
        return run.normalExit && run.exitCode == 0;
    }

    TempDir m_dir;
};

TEST_F(RestoreCrash, AKilledRestoreLeavesTheChosenTreeWhole)
{
    const QString bron = m_dir.MakeDir(QStringLiteral("bron"));
    Schrijf(bron + QStringLiteral("/Familie.stwf"), kTerug);
    Schrijf(bron + QStringLiteral("/Familie.log"), "regels");
    {
        ZipSchrijver zip(m_dir.FilePath(QStringLiteral("Familie.qix")));
        zip.VoegToe(bron + QStringLiteral("/Familie.stwf"), QString());
        zip.VoegToe(bron + QStringLiteral("/Familie.log"), QString());
        zip.Sluit();
    }
    const QString heel = Klaarzetten(QStringLiteral("heel"));
    QString output;
    ASSERT_TRUE(RunRestorer(heel, 0, output)) << output.toStdString();
    ASSERT_EQ(Lees(heel + QStringLiteral("/doel/Nieuw.stwf")), kTerug);
    EXPECT_EQ(Lees(heel + QStringLiteral("/doel/Nieuw.log")), QByteArray("regels"));
    EXPECT_EQ(Lees(heel + QStringLiteral("/doel/Familie.stwf")), kAnder);
    EXPECT_EQ(QDir(heel + QStringLiteral("/doel"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              4);
    const std::int64_t steps = Lees(heel + QStringLiteral("/steps")).toLongLong();
    ASSERT_GT(steps, 3) << "the restore must reach the disk";

    bool oudGezien = false;
    bool nieuwGezien = false;
    for (std::int64_t step = 1; step <= steps; ++step) {
        const QString folder = Klaarzetten(QStringLiteral("kill%1").arg(step));
        ASSERT_FALSE(RunRestorer(folder, step, output)) << step << ": not killed\n" << output.toStdString();
        const QString gekozen = folder + QStringLiteral("/doel/Nieuw.stwf");
        ASSERT_TRUE(QFileInfo::exists(gekozen)) << "no tree at the chosen path after step " << step;
        const QByteArray gelezen = Lees(gekozen);
        EXPECT_TRUE(gelezen == kOud || gelezen == kTerug) << "a part of a tree after step " << step;
        EXPECT_EQ(Lees(folder + QStringLiteral("/doel/Familie.stwf")), kAnder) << "after step " << step;
        EXPECT_EQ(Lees(folder + QStringLiteral("/doel/Familie.log")), QByteArray("log van de andere boom"))
            << "after step " << step;
        oudGezien = oudGezien || gelezen == kOud;
        nieuwGezien = nieuwGezien || gelezen == kTerug;
        QDir(folder).removeRecursively();
    }
    EXPECT_TRUE(oudGezien);
    EXPECT_TRUE(nieuwGezien);
}

} // namespace
