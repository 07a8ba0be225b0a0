// A process killed at any file-system change of a plug-in install, or of a
// program package into the program folder, leaves the old files or the new
// ones, never a mix, once the next scan (or start) has settled what the install
// left. The test runs this binary again as the installer and kills it at each
// change it makes in turn.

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

// The report package (kind 2): standard files replaced and removed, standard
// report folders swapped whole with their settings kept or emptied but for
// them, a new file beside them; the user's own file and the program untouched.
const QMap<QString, QByteArray>& OudProgramma()
{
    static const QMap<QString, QByteArray> oud{
        {QStringLiteral("stirwen"), "programma"},
        {QStringLiteral("eigen.txt"), "van de gebruiker"},
        {QStringLiteral("rapporten.qplg"), "version=1"},
        {QStringLiteral("Stirwen-sjablonen/stirwen.css"), "oude css"},
        {QStringLiteral("Stirwen-sjablonen/Hooks.html"), "oude hooks"},
        {QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/r1.qsj"), "oud r1"},
        {QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/keuze.cfg"), "keuze"},
        {QStringLiteral("Stirwen-sjablonen/Wizard/w.qsj"), "oude wizard"},
        {QStringLiteral("Stirwen-sjablonen/Wizard/w.cfg"), "wizardkeuze"}};
    return oud;
}

const QMap<QString, QByteArray>& RapportPakket()
{
    static const QMap<QString, QByteArray> nieuw{
        {QStringLiteral("rapporten.qplg"), "version=2"},
        {QStringLiteral("Stirwen-sjablonen/stirwen.css"), "nieuwe css"},
        {QStringLiteral("Stirwen-sjablonen/Nieuw.html"), "nieuw"},
        {QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/r1.qsj"), "nieuw r1"},
        {QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/r2.qsj"), "nieuw r2"}};
    return nieuw;
}

TEST(PluginCrashChild, ProgramInstallChild)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of a PluginCrash test";
    killAtStep = qEnvironmentVariable(kKillVariable).toLongLong();
    stepsArmed = true;
    PakketInstallatie::InstalleerInProgrammaMap(folder + QStringLiteral("/rapporten.zip"), 2,
                                                folder + QStringLiteral("/programma/"));
    stepsArmed = false;
    if (killAtStep == 0) WriteFileBytes(folder + QStringLiteral("/steps"), QByteArray::number(stepsTaken.load()));
}

TEST(PluginCrash, KillAtEveryStepOfAProgramPackageLeavesTheOldFilesOrTheNew)
{
    TempDir dir;
    const auto maak = [&](const QString& naam) {
        const QString folder = dir.MakeDir(naam);
        for (auto it = OudProgramma().begin(); it != OudProgramma().end(); ++it)
            WriteFileBytes(folder + QStringLiteral("/programma/") + it.key(), it.value());
        SchrijfPakket(folder + QStringLiteral("/rapporten.zip"), RapportPakket());
        return folder;
    };
    QMap<QString, QByteArray> nieuw = RapportPakket();
    nieuw.insert(QStringLiteral("stirwen"), "programma");
    nieuw.insert(QStringLiteral("eigen.txt"), "van de gebruiker");
    nieuw.insert(QStringLiteral("Stirwen-sjablonen/Stirwen-rapporten/keuze.cfg"), "keuze");
    nieuw.insert(QStringLiteral("Stirwen-sjablonen/Wizard/w.cfg"), "wizardkeuze");

    const QString telling = maak(QStringLiteral("telling"));
    const ChildRunResult heel = RunTestChild(QStringLiteral("PluginCrashChild.ProgramInstallChild"),
                                             {{kFolderVariable, telling}, {kKillVariable, "0"}});
    ASSERT_TRUE(heel.normalExit && heel.exitCode == 0) << heel.output.toStdString();
    const QMap<QString, QByteArray> heelGezien = Bestanden(telling + QStringLiteral("/programma"));
    // Beside the files, only what marks may leave (a side file where the file
    // system keeps no extended attributes).
    for (auto it = nieuw.begin(); it != nieuw.end(); ++it)
        EXPECT_EQ(heelGezien.value(it.key()), it.value()) << it.key().toStdString();
    const int stappen = ReadFileBytes(telling + QStringLiteral("/steps")).toInt();
    ASSERT_GT(stappen, 10);

    int oud = 0, nieuwGezien = 0;
    for (int stap = 1; stap <= stappen; ++stap) {
        SCOPED_TRACE(stap);
        const QString folder = maak(QStringLiteral("stap%1").arg(stap));
        const QMap<QString, QByteArray> voor = Bestanden(folder + QStringLiteral("/programma"));
        const ChildRunResult run = RunTestChild(QStringLiteral("PluginCrashChild.ProgramInstallChild"),
                                                {{kFolderVariable, folder}, {kKillVariable, QString::number(stap)}});
        EXPECT_FALSE(run.normalExit) << "not killed at step " << stap;
        // The next start settles what the install left.
        const QString programma = folder + QStringLiteral("/programma");
        PakketInstallatie::HerstelOnderbroken(programma);
        for (const QString& naam : QDir(programma).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            EXPECT_FALSE(PakketInstallatie::IsHulpNaam(naam)) << naam.toStdString();
        const QMap<QString, QByteArray> gezien = Bestanden(programma);
        if (gezien == voor)
            ++oud;
        else if (gezien == heelGezien)
            ++nieuwGezien;
        else
            ADD_FAILURE() << "a mix at step " << stap << ": " << QStringList(gezien.keys()).join(',').toStdString();
        QDir(folder).removeRecursively();
    }
    EXPECT_GT(oud, 0);
    EXPECT_GT(nieuwGezien, 0);
}

} // namespace
