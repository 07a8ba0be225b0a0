// A process killed at any file-system change of a plug-in install, or of a
// program package into the program folder, leaves the old files or the new
// ones, never a mix, once the next scan (or start) has settled what the install
// left. The test runs this binary again as the installer and kills it at each
// change it makes in turn.

#include "PakketSupport.h"

#include "plugins/PakketInstallatie.h"
#include "plugins/UpdateRun.h"

// The installer's file-system changes, counted.
#include "support/ChildRun.h"
#include "support/FileSystemSteps.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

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

// Runs the child test once whole in maak("telling") (it writes the number of
// file-system steps it took) and checks that run with heel(folder); then once
// per step in a fresh maak("stap<n>") killed at that step, handing each folder
// to gezien(folder, stap), which settles what the kill left and answers 0 for
// the old state, 1 for the new one, -1 for a mix. Both states must be seen.
void KillAtEveryStep(const QString& child, int minSteps, const std::function<QString(const QString&)>& maak,
                     const QList<QPair<QString, QString>>& extra, const std::function<void(const QString&)>& heel,
                     const std::function<int(const QString&, int)>& gezien)
{
    const auto variabelen = [&](const QString& folder, int stap) {
        QList<QPair<QString, QString>> v{{kFolderVariable, folder}, {kKillVariable, QString::number(stap)}};
        for (const auto& [naam, waarde] : extra)
            v.append({naam, QString(waarde).replace(QStringLiteral("%folder%"), folder)});
        return v;
    };
    const QString telling = maak(QStringLiteral("telling"));
    const ChildRunResult heelRun = RunTestChild(child, variabelen(telling, 0));
    ASSERT_TRUE(heelRun.normalExit && heelRun.exitCode == 0) << heelRun.output.toStdString();
    heel(telling);
    if (::testing::Test::HasFatalFailure()) return;
    const int stappen = ReadFileBytes(telling + QStringLiteral("/steps")).toInt();
    ASSERT_GT(stappen, minSteps);

    int oud = 0, nieuw = 0;
    for (int stap = 1; stap <= stappen; ++stap) {
        SCOPED_TRACE(stap);
        const QString folder = maak(QStringLiteral("stap%1").arg(stap));
        const ChildRunResult run = RunTestChild(child, variabelen(folder, stap));
        EXPECT_FALSE(run.normalExit) << "not killed at step " << stap;
        const int uitkomst = gezien(folder, stap);
        if (uitkomst == 0)
            ++oud;
        else if (uitkomst == 1)
            ++nieuw;
        QDir(folder).removeRecursively();
    }
    EXPECT_GT(oud, 0);
    EXPECT_GT(nieuw, 0);
}

// Old, new or a mix (reported) of what a folder holds against the two states.
int OudOfNieuw(const QMap<QString, QByteArray>& gezien, const QMap<QString, QByteArray>& oud,
               const QMap<QString, QByteArray>& nieuw, int stap)
{
    if (gezien == oud) return 0;
    if (gezien == nieuw) return 1;
    ADD_FAILURE() << "a mix at step " << stap << ": " << QStringList(gezien.keys()).join(',').toStdString();
    return -1;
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

    KillAtEveryStep(
        QStringLiteral("PluginCrashChild.InstallChild"), 5, maak, {},
        [&](const QString& telling) { ASSERT_EQ(Bestanden(telling + QStringLiteral("/plugins/Kwartier")), nieuw); },
        [&](const QString& folder, int stap) {
            // The next scan settles what the install left.
            const QString plugins = folder + QStringLiteral("/plugins");
            PakketInstallatie::HerstelOnderbroken(plugins);
            EXPECT_EQ(QDir(plugins).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("Kwartier")});
            return OudOfNieuw(Bestanden(plugins + QStringLiteral("/Kwartier")), Oud(), nieuw, stap);
        });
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

    // What a fresh folder holds (marks included): the old state.
    const QMap<QString, QByteArray> voor = Bestanden(maak(QStringLiteral("voor")) + QStringLiteral("/programma"));
    QMap<QString, QByteArray> heelGezien;
    KillAtEveryStep(
        QStringLiteral("PluginCrashChild.ProgramInstallChild"), 10, maak, {},
        [&](const QString& telling) {
            heelGezien = Bestanden(telling + QStringLiteral("/programma"));
            // Beside the files, only what marks may leave (a side file where the
            // file system keeps no extended attributes).
            for (auto it = nieuw.begin(); it != nieuw.end(); ++it)
                EXPECT_EQ(heelGezien.value(it.key()), it.value()) << it.key().toStdString();
        },
        [&](const QString& folder, int stap) {
            // The next start settles what the install left.
            const QString programma = folder + QStringLiteral("/programma");
            PakketInstallatie::HerstelOnderbroken(programma);
            for (const QString& naam :
                 QDir(programma).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                EXPECT_FALSE(PakketInstallatie::IsHulpNaam(naam)) << naam.toStdString();
            return OudOfNieuw(Bestanden(programma), voor, heelGezien, stap);
        });
}

// The program replacing itself (kind 0 through the update run): downloaded
// from the site, its digest checked, the old executable kept as ".exeold" and
// the new one put in place. A kill at any file-system change leaves a whole
// executable, the old one or the new one, at the executable's name (the program
// can always be started again), and the next start settles the rest: the old
// program with its description or the new one with its own, no ".exeold", no
// helper folder.
TEST(PluginCrashChild, SelfUpdateChild)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the child of a PluginCrash test";
    thrPlugin::Omgeving omgeving;
    omgeving.pluginMap = folder + QStringLiteral("/plugins/");
    omgeving.programmaMap = folder + QStringLiteral("/programma/");
    omgeving.uitvoerbaar = folder + QStringLiteral("/programma/stirwen");
    omgeving.web.site = QStringLiteral("https://www.example.org");
    omgeving.web.trustedCaPem = ReadFileBytes(folder + QStringLiteral("/ca.pem"));
    omgeving.web.verbonden = [] { return true; };
    omgeving.testMode = true;
    Plugin programma(QStringLiteral("Stirwen"), omgeving.programmaMap);
    programma.SetKind(Plugin::Programma);
    programma.SetDownload(QString::fromUtf8(ReadFileBytes(folder + QStringLiteral("/adres"))));
    programma.ZetSha256(QString::fromLatin1(ReadFileBytes(folder + QStringLiteral("/digest"))));
    programma.Parse({QStringLiteral("currentversion=6.1")});
    PluginLijst lijst{programma};
    UpdateRunHaken haken;
    haken.vraag = [](const QString&) { return false; };
    killAtStep = qEnvironmentVariable(kKillVariable).toLongLong();
    stepsArmed = true;
    const UpdateRunUitkomst uit =
        VoerUpdateUit(lijst, UpdateDialoog::Versiebeheer, haken, nullptr, nullptr, nullptr, omgeving);
    stepsArmed = false;
    ASSERT_TRUE(uit.geinstalleerd);
    if (killAtStep == 0) WriteFileBytes(folder + QStringLiteral("/steps"), QByteArray::number(stepsTaken.load()));
}

TEST(PluginCrash, KillAtEveryStepOfASelfUpdateLeavesAWholeExecutable)
{
    TempDir dir;
    LoopbackHttpServer server([] {
        LoopbackHttpServer::Options o;
        o.https = true;
        return o;
    }());
    const QString pakketPad = dir.FilePath(QStringLiteral("stirwen-pakket.qplg"));
    SchrijfPakket(pakketPad, {{QStringLiteral("stirwen"), "nieuw programma"}, {QStringLiteral("stirwen.qplg"), "version=6"}});
    const QByteArray pakket = ReadFileBytes(pakketPad);
    server.Serve("GET", "/stirwen.qplg", 200, pakket.toStdString(), "application/zip");
    const QMap<QString, QByteArray> oud{{QStringLiteral("stirwen"), "oud programma"},
                                        {QStringLiteral("stirwen.qplg"), "version=5"}};
    const QMap<QString, QByteArray> nieuw{{QStringLiteral("stirwen"), "nieuw programma"},
                                          {QStringLiteral("stirwen.qplg"), "version=6"}};
    const auto maak = [&](const QString& naam) {
        const QString folder = dir.MakeDir(naam);
        for (auto it = oud.begin(); it != oud.end(); ++it)
            WriteFileBytes(folder + QStringLiteral("/programma/") + it.key(), it.value());
        QFile::setPermissions(folder + QStringLiteral("/programma/stirwen"),
                              QFile::permissions(folder + QStringLiteral("/programma/stirwen")) | QFile::ExeOwner);
        QDir().mkpath(folder + QStringLiteral("/plugins"));
        QDir().mkpath(folder + QStringLiteral("/tmp"));
        WriteFileBytes(folder + QStringLiteral("/ca.pem"), QByteArray::fromStdString(LoopbackHttpServer::CaPem()));
        WriteFileBytes(folder + QStringLiteral("/adres"), server.Url(QStringLiteral("/stirwen.qplg")).toUtf8());
        WriteFileBytes(folder + QStringLiteral("/digest"), Sha256Hex(pakket).toLatin1());
        return folder;
    };

    const QMap<QString, QByteArray> voor = Bestanden(maak(QStringLiteral("voor")) + QStringLiteral("/programma"));
    QMap<QString, QByteArray> heelGezien;
    // The child's temporary files (a download cut short) stay in its own folder.
    KillAtEveryStep(
        QStringLiteral("PluginCrashChild.SelfUpdateChild"), 5, maak,
        {{QStringLiteral("TMPDIR"), QStringLiteral("%folder%/tmp")}},
        [&](const QString& telling) {
            ASSERT_EQ(ReadFileBytes(telling + QStringLiteral("/programma/stirwen.exeold")), "oud programma");
            RuimOudUitvoerbaarOp(telling + QStringLiteral("/programma/stirwen"));
            // The new files, and only what marks may leave beside them (a side
            // file where the file system keeps no extended attributes).
            heelGezien = Bestanden(telling + QStringLiteral("/programma"));
            for (auto it = nieuw.begin(); it != nieuw.end(); ++it)
                EXPECT_EQ(heelGezien.value(it.key()), it.value()) << it.key().toStdString();
            ASSERT_FALSE(heelGezien.contains(QStringLiteral("stirwen.exeold")));
        },
        [&](const QString& folder, int stap) {
            const QString programma = folder + QStringLiteral("/programma");
            const QString exe = programma + QStringLiteral("/stirwen");
            // Right after the kill: a whole executable at its name.
            const QByteArray direct = ReadFileBytes(exe);
            EXPECT_TRUE(direct == "oud programma" || direct == "nieuw programma") << direct.toStdString();
            EXPECT_TRUE(QFileInfo(exe).isExecutable());
            // The next start settles the rest, in the program's order.
            RuimOudUitvoerbaarOp(exe);
            RondPakketInstallatieAf(exe);
            for (const QString& naam :
                 QDir(programma).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                EXPECT_FALSE(PakketInstallatie::IsHulpNaam(naam)) << naam.toStdString();
            EXPECT_FALSE(QFileInfo::exists(exe + QStringLiteral(".exeold")));
            EXPECT_TRUE(QFileInfo(exe).isExecutable());
            return OudOfNieuw(Bestanden(programma), voor, heelGezien, stap);
        });
}

} // namespace
