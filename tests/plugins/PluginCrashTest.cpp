// A process killed at any file-system change of a plug-in install leaves the old
// plug-in or the new one, never a mix, once the next scan has settled what the
// install left. The test runs this binary again as the installer and kills it at
// each change it makes in turn.

#include "PakketSupport.h"

#include "plugins/PakketInstallatie.h"

// The installer's file-system changes, counted.
#include "support/ChildRun.h"
#include "support/FileSystemSteps.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const char* const kFolderVariable = "STW_PLUGIN_CRASH_FOLDER";
const char* const kKillVariable = "STW_PLUGIN_CRASH_KILL_AT";

const QMap<QString, QByteArray>& Oud()
{
    static const QMap<QString, QByteArray> oud{{QStringLiteral("kwartier.qplg"), "version=1"},
                                               {QStringLiteral("Rapport.qsj"), "oud"},
                                               {QStringLiteral("keuze.cfg"), "keuze"},
                                               {QStringLiteral("Lib/oud.qsj"), "lib oud"}};
    return oud;
}

const QMap<QString, QByteArray>& NieuwPakket()
{
    static const QMap<QString, QByteArray> nieuw{{QStringLiteral("kwartier.qplg"), "version=2"},
                                                 {QStringLiteral("Rapport.qsj"), "nieuw"},
                                                 {QStringLiteral("Lib/a.qsj"), "a"},
                                                 {QStringLiteral("Lib/b.qsj"), "b"}};
    return nieuw;
}

// The files of a plug-in folder (folders left out).
QMap<QString, QByteArray> Bestanden(const QString& map)
{
    QMap<QString, QByteArray> bestanden;
    const QMap<QString, QByteArray> alles = Inhoud(map);
    for (auto it = alles.begin(); it != alles.end(); ++it)
        if (!it.key().endsWith(QLatin1Char('/'))) bestanden.insert(it.key(), it.value());
    return bestanden;
}

TEST(PluginCrashChild, InstallChild)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of a PluginCrash test";
    killAtStep = qEnvironmentVariable(kKillVariable).toLongLong();
    stepsArmed = true;
    PakketInstallatie::InstalleerInvoeg(folder + QStringLiteral("/pakket.qplg"), folder + QStringLiteral("/plugins/Kwartier"),
                                        folder + QStringLiteral("/plugins"));
    stepsArmed = false;
    if (killAtStep == 0) WriteFileBytes(folder + QStringLiteral("/steps"), QByteArray::number(stepsTaken.load()));
}

TEST(PluginCrash, KillAtEveryStepLeavesTheOldPluginOrTheNew)
{
    TempDir dir;
    const auto maak = [&](const QString& naam) {
        const QString folder = dir.MakeDir(naam);
        for (auto it = Oud().begin(); it != Oud().end(); ++it)
            WriteFileBytes(folder + QStringLiteral("/plugins/Kwartier/") + it.key(), it.value());
        SchrijfPakket(folder + QStringLiteral("/pakket.qplg"), NieuwPakket());
        return folder;
    };
    QMap<QString, QByteArray> nieuw = NieuwPakket();
    nieuw.insert(QStringLiteral("keuze.cfg"), "keuze"); // kept from the old folder

    const QString telling = maak(QStringLiteral("telling"));
    const ChildRunResult heel =
        RunTestChild(QStringLiteral("PluginCrashChild.InstallChild"), {{kFolderVariable, telling}, {kKillVariable, "0"}});
    ASSERT_TRUE(heel.normalExit && heel.exitCode == 0) << heel.output.toStdString();
    ASSERT_EQ(Bestanden(telling + QStringLiteral("/plugins/Kwartier")), nieuw);
    const int stappen = ReadFileBytes(telling + QStringLiteral("/steps")).toInt();
    ASSERT_GT(stappen, 5);

    int oud = 0, nieuwGezien = 0;
    for (int stap = 1; stap <= stappen; ++stap) {
        SCOPED_TRACE(stap);
        const QString folder = maak(QStringLiteral("stap%1").arg(stap));
        const ChildRunResult run = RunTestChild(QStringLiteral("PluginCrashChild.InstallChild"),
                                                {{kFolderVariable, folder}, {kKillVariable, QString::number(stap)}});
        EXPECT_FALSE(run.normalExit) << "not killed at step " << stap;
        // The next scan settles what the install left.
        const QString plugins = folder + QStringLiteral("/plugins");
        PakketInstallatie::HerstelOnderbroken(plugins);
        EXPECT_EQ(QDir(plugins).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Kwartier")});
        const QMap<QString, QByteArray> gezien = Bestanden(plugins + QStringLiteral("/Kwartier"));
        if (gezien == Oud())
            ++oud;
        else if (gezien == nieuw)
            ++nieuwGezien;
        else
            ADD_FAILURE() << "a mix at step " << stap << ": " << QStringList(gezien.keys()).join(',').toStdString();
        QDir(folder).removeRecursively();
    }
    EXPECT_GT(oud, 0);
    EXPECT_GT(nieuwGezien, 0);
}

} // namespace
