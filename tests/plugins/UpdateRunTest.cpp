// The update run: the program replaces its own executable only with a verified
// new one, keeps the old one as ".exeold" and puts it back when no new one came.

#include "PakketSupport.h"

#include "plugins/UpdateRun.h"

#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes a folder one the program may not write into, for the length of a test:
// its write permissions taken away, and where the test runs as a privileged
// user (who writes anyway) the file system's immutable mark set. Where neither
// can be done, the environment's hook answers "not writable" for that folder.
class NietSchrijfbaar
{
public:
    // The hook goes into the given environment only when the file system could not be made to
    // refuse, and it stays there after this object is gone. Pass the same environment object that
    // the run will use, and one that may be altered.
    NietSchrijfbaar(const QString& map, thrPlugin::Omgeving& omgeving) : m_map(map)
    {
        const QByteArray pad = QFile::encodeName(map);
        struct stat st{};
        if (::stat(pad.constData(), &st) == 0) {
            // Keeps the full permission bits, including set-id and sticky, so that the destructor
            // puts back exactly what was there.
            m_modus = st.st_mode & 07777;
            ::chmod(pad.constData(), 0555);
        }
        // A privileged user passes this check even with mode 0555, and only then is the immutable
        // mark needed.
        if (::access(pad.constData(), W_OK) == 0) {
            // Opening read-only is enough for the flag calls. The descriptor stays open because
            // the destructor uses it to take the mark away again.
            m_fd = ::open(pad.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int vlaggen = 0;
            // The present flags are read first and one bit is added, so that other marks on the
            // folder survive.
            if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &vlaggen) == 0) {
                vlaggen |= FS_IMMUTABLE_FL;
                // Setting the mark fails without the privilege or on a file system that does not
                // know it. The member then stays false and the destructor leaves the flags alone.
                m_onveranderlijk = ::ioctl(m_fd, FS_IOC_SETFLAGS, &vlaggen) == 0;
            }
        }
        // Measured afresh instead of concluded from the calls above, so it is right whichever step
        // did the work.
        echt = ::access(pad.constData(), W_OK) != 0;
        // Both paths are cleaned before the comparison, because one may end in a slash:
        // ".../programma/" and ".../programma" must count as the same folder. The path is captured
        // by value, so the hook stays valid after the constructor returns.
        if (!echt) omgeving.schrijfbaar = [map](const QString& m) { return QDir::cleanPath(m) != QDir::cleanPath(map); };
    }
    ~NietSchrijfbaar()
    {
        // The mark has to go before the permissions are restored, since an immutable folder
        // refuses chmod as well. Left in place, it would also keep the folder's contents from
        // being removed after the test.
        if (m_onveranderlijk) {
            int vlaggen = 0;
            if (::ioctl(m_fd, FS_IOC_GETFLAGS, &vlaggen) == 0) {
                vlaggen &= ~FS_IMMUTABLE_FL;
                ::ioctl(m_fd, FS_IOC_SETFLAGS, &vlaggen);
            }
        }
        if (m_fd >= 0) ::close(m_fd);
        ::chmod(QFile::encodeName(m_map).constData(), m_modus);
    }
    // A copy would restore the folder and close the same descriptor a second time.
    NietSchrijfbaar(const NietSchrijfbaar&) = delete;
    NietSchrijfbaar& operator=(const NietSchrijfbaar&) = delete;

    bool echt = false; // the file system itself refuses writes

private:
    QString m_map;
    // What the destructor sets if stat failed and no real mode was read.
    mode_t m_modus = 0755;
    // -1 means that nothing was opened and there is nothing to close.
    int m_fd = -1;
    bool m_onveranderlijk = false;
};

// A small installation in a temporary folder: a plug-in folder, a program folder with an
// executable, and an https server on the loopback address. The hooks write down what the run would
// show, ask, save, start or end, so a test can check each step without a dialog or a second
// process.
class UpdateRunTest : public ::testing::Test
{
protected:
    UpdateRunTest() : m_server([] {
        LoopbackHttpServer::Options o;
        o.https = true;
        return o;
    }())
    {
        // The folder paths end in a slash because the tests append names such as "Kwartier/"
        // directly to them.
        m_omgeving.pluginMap = m_dir.MakeDir(QStringLiteral("plugins")) + QLatin1Char('/');
        m_omgeving.programmaMap = m_dir.MakeDir(QStringLiteral("programma")) + QLatin1Char('/');
        m_omgeving.uitvoerbaar = m_dir.Write(QStringLiteral("programma/stirwen"), "oud programma");
        m_omgeving.web.site = QStringLiteral("https://www.example.org");
        // The loopback server's certificate is signed by its own authority; without this the https
        // downloads would fail.
        m_omgeving.web.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
        // Answers "connected" whatever the state of the machine's network.
        m_omgeving.web.verbonden = [] { return true; };
        m_omgeving.testMode = true;
        m_haken.toonFout = [this](const QString& t) { m_fouten << t; };
        // Every question is answered yes, so a run that offers a restart goes on to the start and
        // end hooks.
        m_haken.vraag = [this](const QString& v) {
            m_vragen << v;
            return true;
        };
        m_haken.bewaar = [this] { ++m_bewaard; };
        // Returning true tells the run that the new program started, while nothing is launched.
        m_haken.start = [this](const QString& p, const QStringList& a) {
            m_gestart << p + QLatin1Char(' ') + a.join(QLatin1Char(' '));
            return true;
        };
        m_haken.einde = [this] { ++m_beeindigd; };
    }

    // Builds a program package, serves it and returns the entry that points to it. A null digest
    // means "use the right one"; a test passes another digest to make the check fail.
    Plugin Programma(const QString& digest)
    {
        const QString pad = m_dir.FilePath(QStringLiteral("stirwen-pakket.qplg"));
        SchrijfPakket(pad, {{QStringLiteral("stirwen"), "nieuw programma"}, {QStringLiteral("stirwen.qplg"), "version=6"}});
        // The bytes are read back from the written file, so the served package and the digest
        // computed below belong to the same data.
        m_pakket = m_dir.Read(QStringLiteral("stirwen-pakket.qplg"));
        m_server.Serve("GET", "/stirwen.qplg", 200, m_pakket.toStdString(), "application/zip");
        Plugin p(QStringLiteral("Stirwen"), m_omgeving.programmaMap);
        p.SetKind(Plugin::Programma);
        p.SetDownload(m_server.Url(QStringLiteral("/stirwen.qplg")));
        p.ZetSha256(digest.isNull() ? Sha256Hex(m_pakket) : digest);
        // Parse leaves the download and digest alone because this line does not mention them. The
        // 6.1 is the version that the question to the user shows.
        p.Parse({QStringLiteral("currentversion=6.1")});
        return p;
    }

    TempDir m_dir;
    LoopbackHttpServer m_server;
    thrPlugin::Omgeving m_omgeving;
    UpdateRunHaken m_haken;
    QByteArray m_pakket;
    // The error texts, the questions and the started command lines, in the order they came.
    QStringList m_fouten, m_vragen, m_gestart;
    int m_bewaard = 0, m_beeindigd = 0;
};

TEST_F(UpdateRunTest, VerifiedProgramReplacesItselfAndRestarts)
{
    PluginLijst lijst{Programma(QString())};
    const UpdateRunUitkomst uit =
        VoerUpdateUit(lijst, UpdateDialoog::Versiebeheer, m_haken, nullptr, nullptr, nullptr, m_omgeving);
    EXPECT_TRUE(uit.herstart);
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "nieuw programma");
    // The new file must be runnable itself, because the start hook is given this same path.
    EXPECT_TRUE(QFileInfo(m_omgeving.uitvoerbaar).isExecutable());
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen.exeold")), "oud programma");
    ASSERT_EQ(m_vragen.size(), 1);
    EXPECT_TRUE(m_vragen[0].startsWith(QStringLiteral("De nieuwe versie van Stirwen (6.1) is geïnstalleerd.")));
    // The restart uses the installed path, not a temporary one, with "TUNE" as its one argument.
    EXPECT_EQ(m_gestart, QStringList{m_omgeving.uitvoerbaar + QStringLiteral(" TUNE")});
    EXPECT_EQ(m_bewaard, 1);
    EXPECT_EQ(m_beeindigd, 1);
    EXPECT_TRUE(m_fouten.isEmpty());

    // At the next start the leftover goes.
    RuimOudUitvoerbaarOp(m_omgeving.uitvoerbaar);
    EXPECT_FALSE(m_dir.Exists(QStringLiteral("programma/stirwen.exeold")));
}

TEST_F(UpdateRunTest, WithoutAVerifiedProgramTheOldOneIsPutBack)
{
    // A leftover from an earlier update is already there. It must not be mistaken for the version
    // to put back: the check below wants "oud programma", not "een oude rest".
    m_dir.Write(QStringLiteral("programma/stirwen.exeold"), "een oude rest");
    // The digest is well formed but not that of the package, so the download succeeds and the
    // check after it fails.
    PluginLijst lijst{Programma(QString(64, QLatin1Char('0')))};
    VoerUpdateUit(lijst, UpdateDialoog::AutomatischBijwerken, m_haken, nullptr, nullptr, nullptr, m_omgeving);
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "oud programma");
    EXPECT_FALSE(m_dir.Exists(QStringLiteral("programma/stirwen.exeold")));
    // With nothing installed there is no restart to ask about; the user gets a single error and no
    // program is started.
    EXPECT_TRUE(m_vragen.isEmpty());
    EXPECT_TRUE(m_gestart.isEmpty());
    ASSERT_EQ(m_fouten.size(), 1);
    EXPECT_EQ(m_fouten[0], QStringLiteral("De nieuwe versie van Stirwen kan niet automatisch geïnstalleerd worden. "
                                          "Download Stirwen van https://www.example.org om het handmatig te kunnen "
                                          "installeren.\r\n\r\nReden: controle van het pakket mislukt"));
}

// Each failure reaches the user with its own reason; "in gebruik" is never said
// for a download or a check that failed, and the old version stays.
TEST_F(UpdateRunTest, FailedPluginsAreReportedWithTheirOwnReasons)
{
    // The installed version, which has to survive every combination of dialog and failure below.
    m_dir.Write(QStringLiteral("plugins/Kwartier/Rapport.qsj"), "oud");
    const QString bron = m_dir.FilePath(QStringLiteral("kwartier.qplg"));
    SchrijfPakket(bron, {{QStringLiteral("Rapport.qsj"), "nieuw"}});
    const QByteArray goed = m_dir.Read(QStringLiteral("kwartier.qplg"));
    m_server.Serve("GET", "/k.qplg", 200, goed.toStdString(), "application/zip");
    // The entry climbs one level out of plugins/Kwartier and would land in plugins/, which is
    // where the test looks for it at the end of each round.
    const QByteArray kwaad = RuwArchief({{"../buiten.txt", "kwaad"}});
    m_server.Serve("GET", "/kwaad.qplg", 200, kwaad.toStdString(), "application/zip");
    struct Geval
    {
        const char* naam;
        std::string pad;
        QString digest;
        QString reden;
    };
    // The third row gives no digest, and the package then fails its check instead of being
    // accepted unchecked. The last row gives the correct digest, so the archive passes that check
    // and is refused for its contents alone. Its reason is only the start of the text, as details
    // follow the colon.
    const Geval gevallen[] = {
        {"download 404", "/geen.qplg", Sha256Hex(goed), QStringLiteral("download mislukt: HTTP 404")},
        {"wrong digest", "/k.qplg", QString(64, QLatin1Char('1')), QStringLiteral("controle van het pakket mislukt")},
        {"unsigned (bad signature)", "/k.qplg", QString(), QStringLiteral("controle van het pakket mislukt")},
        {"refused archive", "/kwaad.qplg", Sha256Hex(kwaad), QStringLiteral("pakket geweigerd: ")},
    };
    for (const UpdateDialoog dialoog : {UpdateDialoog::AutomatischBijwerken, UpdateDialoog::Versiebeheer}) {
        for (const Geval& g : gevallen) {
            SCOPED_TRACE(std::string(g.naam) + (dialoog == UpdateDialoog::Versiebeheer ? " (versiebeheer)" : ""));
            // One fixture serves all rounds, so the errors of the round before must go or the
            // count of one below would be wrong.
            m_fouten.clear();
            Plugin a(QStringLiteral("Kwartier"), m_omgeving.pluginMap + QStringLiteral("Kwartier/"));
            a.SetDownload(m_server.Url(QString::fromStdString(g.pad)));
            a.ZetSha256(g.digest);
            PluginLijst lijst{a};
            const UpdateRunUitkomst uit = VoerUpdateUit(lijst, dialoog, m_haken, nullptr, nullptr, nullptr, m_omgeving);
            // The names and the reasons come back as two lists; here each holds the one failed
            // entry.
            EXPECT_EQ(uit.mislukt, QStringList{QStringLiteral("Kwartier")});
            ASSERT_EQ(uit.redenen.size(), 1);
            EXPECT_TRUE(uit.redenen[0].startsWith(g.reden)) << uit.redenen[0].toStdString();
            ASSERT_EQ(m_fouten.size(), 1);
            EXPECT_TRUE(m_fouten[0].contains(g.reden)) << m_fouten[0].toStdString();
            EXPECT_FALSE(m_fouten[0].contains(QStringLiteral("in gebruik"))) << m_fouten[0].toStdString();
            // The automatic update names each part with its reason, since its list can hold
            // several. The version-management dialog handles one entry and needs no name.
            if (dialoog == UpdateDialoog::AutomatischBijwerken)
                EXPECT_TRUE(m_fouten[0].startsWith(QStringLiteral("De volgende onderdelen zijn niet geïnstalleerd:\r\n"
                                                                  "Kwartier: ")));
            else
                EXPECT_TRUE(m_fouten[0].startsWith(QStringLiteral("De invoegtoepassing is niet geïnstalleerd: ")));
            EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapport.qsj")), "oud");
            EXPECT_FALSE(m_dir.Exists(QStringLiteral("plugins/buiten.txt")));
        }
    }
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "oud programma");
}

// The failures of the plug-ins are told also when the program itself came along.
TEST_F(UpdateRunTest, APluginFailureIsToldBesideANewProgram)
{
    Plugin a(QStringLiteral("Kwartier"), m_omgeving.pluginMap + QStringLiteral("Kwartier/"));
    a.SetDownload(m_server.Url(QStringLiteral("/geen.qplg")));
    // Never compared: the 404 ends this entry before there is a package to check.
    a.ZetSha256(QString(64, QLatin1Char('1')));
    PluginLijst lijst{Programma(QString()), a};
    const UpdateRunUitkomst uit =
        VoerUpdateUit(lijst, UpdateDialoog::AutomatischBijwerken, m_haken, nullptr, nullptr, nullptr, m_omgeving);
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "nieuw programma");
    EXPECT_EQ(uit.mislukt, QStringList{QStringLiteral("Kwartier")});
    ASSERT_EQ(m_fouten.size(), 1);
    EXPECT_TRUE(m_fouten[0].contains(QStringLiteral("Kwartier: download mislukt: HTTP 404")));
    // The failed plug-in does not hold up the program's own update; the question about it is still
    // asked once.
    EXPECT_EQ(m_vragen.size(), 1);
}

// A slow download runs on the worker while the main thread's event loop goes
// on: a 10 ms timer keeps firing, and stopping the run ends the download within
// a second, with the installed version untouched.
TEST_F(UpdateRunTest, ASlowDownloadLeavesTheEventLoopRunningAndStopsWhenAsked)
{
    m_dir.Write(QStringLiteral("plugins/Kwartier/Rapport.qsj"), "oud");
    m_server.Drip("GET", "/traag.qplg", 20);
    // Both limits lie far above the one second allowed for stopping, so a quick end can only come
    // from BreekAf and not from a timeout.
    m_omgeving.web.stilstandTimeoutMs = 30'000;
    m_omgeving.web.downloadTimeoutMs = 60'000;
    Plugin a(QStringLiteral("Kwartier"), m_omgeving.pluginMap + QStringLiteral("Kwartier/"));
    a.SetDownload(m_server.Url(QStringLiteral("/traag.qplg")));
    a.ZetSha256(QString(64, QLatin1Char('1')));
    PluginLijst lijst{a};
    // The hooks hold only a pointer to this object, so it must live until VoerUpdateUit has
    // returned.
    UpdateRunAfbreker afbreker;
    m_haken.afbreker = &afbreker;

    QElapsedTimer klok;
    klok.start();
    // -1 means not stopped yet, and it also keeps the timer from asking for a stop twice.
    qint64 vorige = 0, grootsteGat = 0, afgebrokenOp = -1;
    int tikken = 0;
    QTimer tik;
    tik.setInterval(10);
    // The timer lives on this thread and fires from its event loop, so these plain variables need
    // no lock. It can only tick while VoerUpdateUit keeps that loop going.
    QObject::connect(&tik, &QTimer::timeout, [&] {
        const qint64 nu = klok.elapsed();
        // The first tick has no tick before it, so no gap is taken from it.
        if (tikken > 0) grootsteGat = std::max(grootsteGat, nu - vorige);
        vorige = nu;
        ++tikken;
        // Stop once the download has been running for a while.
        if (afgebrokenOp < 0 && nu > 600 && afbreker.Loopt()) {
            afgebrokenOp = nu;
            afbreker.BreekAf();
        }
    });
    tik.start();
    const UpdateRunUitkomst uit =
        VoerUpdateUit(lijst, UpdateDialoog::AutomatischBijwerken, m_haken, nullptr, nullptr, nullptr, m_omgeving);
    const qint64 klaar = klok.elapsed();
    tik.stop();
    // Checked first, because the subtraction below means nothing while the value is still -1.
    ASSERT_GE(afgebrokenOp, 0) << "the run ended before it could be stopped";
    EXPECT_LT(klaar - afgebrokenOp, 1000);
    // The stop comes after 600 ms, by which time a 10 ms timer could have fired about 60 times; 30
    // leaves room for a busy machine.
    EXPECT_GT(tikken, 30);
    // Five timer intervals: a main thread that waited for the worker would show a much longer gap.
    EXPECT_LE(grootsteGat, 50);
    EXPECT_TRUE(uit.afgebroken);
    EXPECT_TRUE(afbreker.Afgebroken());
    EXPECT_FALSE(afbreker.Loopt());
    EXPECT_TRUE(lijst[0].Failed());
    // A stopped entry counts as failed, with a reason of its own.
    EXPECT_EQ(lijst[0].Reden(), QStringLiteral("afgebroken"));
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapport.qsj")), "oud");
}

// A program installed where it may not write (a system install) is never
// replaced by itself: the user is sent to the package manager, the executable
// stays as it was and no ".exeold" appears; the
// automatic update still installs the other entries of its list.
TEST_F(UpdateRunTest, ProgramFolderNotWritableLeavesTheProgramToThePackageManager)
{
    const QString pakketbeheer = QStringLiteral("Stirwen is met het pakketbeheer van het systeem geïnstalleerd. "
                                                "Werk Stirwen bij met dat pakketbeheer.");
    for (const UpdateDialoog dialoog : {UpdateDialoog::Versiebeheer, UpdateDialoog::AutomatischBijwerken}) {
        SCOPED_TRACE(int(dialoog));
        m_fouten.clear();
        SchrijfPakket(m_dir.FilePath(QStringLiteral("kwartier.qplg")), {{QStringLiteral("Rapport.qsj"), "nieuw"}});
        m_server.Serve("GET", "/kwartier.qplg", 200, m_dir.Read(QStringLiteral("kwartier.qplg")).toStdString(),
                       "application/zip");
        Plugin kwartier(QStringLiteral("Kwartier"), m_omgeving.pluginMap + QStringLiteral("Kwartier/"));
        kwartier.SetDownload(m_server.Url(QStringLiteral("/kwartier.qplg")));
        kwartier.ZetSha256(Sha256Hex(m_dir.Read(QStringLiteral("kwartier.qplg"))));
        PluginLijst lijst{Programma(QString()), kwartier};
        // A copy, because the guard below may put its hook in it. The next round then starts again
        // from an environment without that hook.
        thrPlugin::Omgeving omgeving = m_omgeving;
        {
            // The inner block gives the folder its rights back before the checks and the clean-up
            // that follow. The path here has no closing slash, unlike programmaMap.
            const NietSchrijfbaar vast(QFileInfo(m_omgeving.uitvoerbaar).path(), omgeving);
            // Puts in the test report whether the file system really refused or the hook answered
            // in its place.
            RecordProperty("folder_really_read_only", vast.echt ? "yes" : "no (hook)");
            const UpdateRunUitkomst uit = VoerUpdateUit(lijst, dialoog, m_haken, nullptr, nullptr, nullptr, omgeving);
            EXPECT_FALSE(uit.herstart);
            EXPECT_EQ(uit.geinstalleerd, dialoog == UpdateDialoog::AutomatischBijwerken);
        }
        // Exactly one message, so the untouched plug-in in the version-management round is not
        // reported as a failure.
        EXPECT_EQ(m_fouten, QStringList{pakketbeheer});
        EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "oud programma");
        EXPECT_FALSE(m_dir.Exists(QStringLiteral("programma/stirwen.exeold")));
        // This file is part of the program package, so its absence shows that nothing was unpacked
        // into the folder.
        EXPECT_FALSE(m_dir.Exists(QStringLiteral("programma/stirwen.qplg")));
        EXPECT_TRUE(m_vragen.isEmpty());
        EXPECT_TRUE(m_gestart.isEmpty());
        // The version-management dialog installs its one entry or nothing; the
        // automatic update goes on with the rest of its list.
        EXPECT_EQ(m_dir.Exists(QStringLiteral("plugins/Kwartier/Rapport.qsj")), dialoog == UpdateDialoog::AutomatischBijwerken);
        // A plug-in left over from one round would spoil the check on Rapport.qsj in the next.
        QDir(m_omgeving.pluginMap + QStringLiteral("Kwartier")).removeRecursively();
    }
}

// The worker's own guard, for a list that reaches it with the program in a
// folder it may not write: the entry fails with its log line, nothing changes.
TEST_F(UpdateRunTest, WorkerRefusesTheProgramInAFolderItMayNotWrite)
{
    PluginLijst lijst{Programma(QString())};
    thrPlugin::Omgeving omgeving = m_omgeving;
    // In place before the worker starts, so that its log lines are caught.
    LogCapture log;
    {
        const NietSchrijfbaar vast(QFileInfo(m_omgeving.uitvoerbaar).path(), omgeving);
        // Declared after the guard and so destroyed before it: the folder stays closed for as long
        // as the controller exists.
        ThreadPlugin controller;
        // Starts the worker directly, without VoerUpdateUit, so that the refusal has to come from
        // the worker. The outcome is written into the caller's list, which must therefore outlive
        // the run.
        ASSERT_TRUE(controller.Start(lijst, thrPlugin::Installeer, {}, nullptr, nullptr, nullptr, omgeving));
        // The list may be read only after this, when the worker no longer changes it.
        controller.WaitAndStop();
    }
    EXPECT_TRUE(lijst[0].Failed());
    // Only the fixed start of the line is compared, because the rest depends on the temporary
    // folder.
    EXPECT_EQ(log.Count(QStringLiteral("[FOUT] Invoegtoepassing Stirwen kan niet in de map ")), 1)
        << log.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "oud programma");
    EXPECT_FALSE(m_dir.Exists(QStringLiteral("programma/stirwen.qplg")));
}

TEST(RuimOudUitvoerbaarOpTest, OnlyBesideAPresentExecutable)
{
    TempDir dir;
    const QString exe = dir.FilePath(QStringLiteral("stirwen"));
    dir.Write(QStringLiteral("stirwen.exeold"), "oud");
    // Without an executable beside it, the ".exeold" may be the only copy of the program left, so
    // it stays.
    RuimOudUitvoerbaarOp(exe);
    EXPECT_TRUE(dir.Exists(QStringLiteral("stirwen.exeold")));
    dir.Write(QStringLiteral("stirwen"), "nieuw");
    RuimOudUitvoerbaarOp(exe);
    EXPECT_FALSE(dir.Exists(QStringLiteral("stirwen.exeold")));
}

} // namespace
