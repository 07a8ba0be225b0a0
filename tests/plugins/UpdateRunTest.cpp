// The update run: the program replaces its own executable only with a verified
// new one, keeps the old one as ".exeold" and puts it back when no new one came.

#include "PakketSupport.h"

#include "plugins/UpdateRun.h"

#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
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
    NietSchrijfbaar(const QString& map, thrPlugin::Omgeving& omgeving) : m_map(map)
    {
        const QByteArray pad = QFile::encodeName(map);
        struct stat st{};
        if (::stat(pad.constData(), &st) == 0) {
            m_modus = st.st_mode & 07777;
            ::chmod(pad.constData(), 0555);
        }
        if (::access(pad.constData(), W_OK) == 0) {
            m_fd = ::open(pad.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int vlaggen = 0;
            if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &vlaggen) == 0) {
                vlaggen |= FS_IMMUTABLE_FL;
                m_onveranderlijk = ::ioctl(m_fd, FS_IOC_SETFLAGS, &vlaggen) == 0;
            }
        }
        echt = ::access(pad.constData(), W_OK) != 0;
        if (!echt) omgeving.schrijfbaar = [map](const QString& m) { return QDir::cleanPath(m) != QDir::cleanPath(map); };
    }
    ~NietSchrijfbaar()
    {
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
    NietSchrijfbaar(const NietSchrijfbaar&) = delete;
    NietSchrijfbaar& operator=(const NietSchrijfbaar&) = delete;

    bool echt = false; // the file system itself refuses writes

private:
    QString m_map;
    mode_t m_modus = 0755;
    int m_fd = -1;
    bool m_onveranderlijk = false;
};

class UpdateRunTest : public ::testing::Test
{
protected:
    UpdateRunTest() : m_server([] {
        LoopbackHttpServer::Options o;
        o.https = true;
        return o;
    }())
    {
        m_omgeving.pluginMap = m_dir.MakeDir(QStringLiteral("plugins")) + QLatin1Char('/');
        m_omgeving.programmaMap = m_dir.MakeDir(QStringLiteral("programma")) + QLatin1Char('/');
        m_omgeving.uitvoerbaar = m_dir.Write(QStringLiteral("programma/stirwen"), "oud programma");
        m_omgeving.web.site = QStringLiteral("https://www.example.org");
        m_omgeving.web.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
        m_omgeving.web.verbonden = [] { return true; };
        m_omgeving.testMode = true;
        m_haken.toonFout = [this](const QString& t) { m_fouten << t; };
        m_haken.vraag = [this](const QString& v) {
            m_vragen << v;
            return true;
        };
        m_haken.bewaar = [this] { ++m_bewaard; };
        m_haken.start = [this](const QString& p, const QStringList& a) {
            m_gestart << p + QLatin1Char(' ') + a.join(QLatin1Char(' '));
            return true;
        };
        m_haken.einde = [this] { ++m_beeindigd; };
    }

    Plugin Programma(const QString& digest)
    {
        const QString pad = m_dir.FilePath(QStringLiteral("stirwen-pakket.qplg"));
        SchrijfPakket(pad, {{QStringLiteral("stirwen"), "nieuw programma"}, {QStringLiteral("stirwen.qplg"), "version=6"}});
        m_pakket = m_dir.Read(QStringLiteral("stirwen-pakket.qplg"));
        m_server.Serve("GET", "/stirwen.qplg", 200, m_pakket.toStdString(), "application/zip");
        Plugin p(QStringLiteral("Stirwen"), m_omgeving.programmaMap);
        p.SetKind(Plugin::Programma);
        p.SetDownload(m_server.Url(QStringLiteral("/stirwen.qplg")));
        p.SetSha256(digest.isNull() ? Sha256Hex(m_pakket) : digest);
        p.Parse({QStringLiteral("currentversion=6.1")});
        return p;
    }

    TempDir m_dir;
    LoopbackHttpServer m_server;
    thrPlugin::Omgeving m_omgeving;
    UpdateRunHaken m_haken;
    QByteArray m_pakket;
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
    EXPECT_TRUE(QFileInfo(m_omgeving.uitvoerbaar).isExecutable());
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen.exeold")), "oud programma");
    ASSERT_EQ(m_vragen.size(), 1);
    EXPECT_TRUE(m_vragen[0].startsWith(QStringLiteral("De nieuwe versie van Stirwen (6.1) is geïnstalleerd.")));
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
    m_dir.Write(QStringLiteral("programma/stirwen.exeold"), "een oude rest");
    PluginLijst lijst{Programma(QString(64, QLatin1Char('0')))};
    VoerUpdateUit(lijst, UpdateDialoog::AutomatischBijwerken, m_haken, nullptr, nullptr, nullptr, m_omgeving);
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "oud programma");
    EXPECT_FALSE(m_dir.Exists(QStringLiteral("programma/stirwen.exeold")));
    EXPECT_TRUE(m_vragen.isEmpty());
    EXPECT_TRUE(m_gestart.isEmpty());
    ASSERT_EQ(m_fouten.size(), 1);
    EXPECT_EQ(m_fouten[0], QStringLiteral("De nieuwe versie van Stirwen kan niet automatisch geïnstalleerd worden. "
                                          "Download Stirwen van https://www.example.org om het handmatig te kunnen "
                                          "installeren."));
}

TEST_F(UpdateRunTest, FailedPluginsAreReported)
{
    Plugin a(QStringLiteral("Kwartier"), m_omgeving.pluginMap + QStringLiteral("Kwartier/"));
    a.SetDownload(m_server.Url(QStringLiteral("/k.qplg")));
    a.SetSha256(QString(64, QLatin1Char('1')));
    m_server.Serve("GET", "/k.qplg", 200, "PK\x03\x04 geen pakket");
    PluginLijst lijst{a};
    const UpdateRunUitkomst uit =
        VoerUpdateUit(lijst, UpdateDialoog::AutomatischBijwerken, m_haken, nullptr, nullptr, nullptr, m_omgeving);
    EXPECT_EQ(uit.mislukt, QStringList{QStringLiteral("Kwartier")});
    ASSERT_EQ(m_fouten.size(), 1);
    EXPECT_TRUE(m_fouten[0].endsWith(QStringLiteral("in gebruik zijn:\r\nKwartier\r\n")));
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "oud programma");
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
        kwartier.SetSha256(Sha256Hex(m_dir.Read(QStringLiteral("kwartier.qplg"))));
        PluginLijst lijst{Programma(QString()), kwartier};
        thrPlugin::Omgeving omgeving = m_omgeving;
        {
            const NietSchrijfbaar vast(QFileInfo(m_omgeving.uitvoerbaar).path(), omgeving);
            RecordProperty("folder_really_read_only", vast.echt ? "yes" : "no (hook)");
            const UpdateRunUitkomst uit = VoerUpdateUit(lijst, dialoog, m_haken, nullptr, nullptr, nullptr, omgeving);
            EXPECT_FALSE(uit.herstart);
            EXPECT_EQ(uit.geinstalleerd, dialoog == UpdateDialoog::AutomatischBijwerken);
        }
        EXPECT_EQ(m_fouten, QStringList{pakketbeheer});
        EXPECT_EQ(m_dir.Read(QStringLiteral("programma/stirwen")), "oud programma");
        EXPECT_FALSE(m_dir.Exists(QStringLiteral("programma/stirwen.exeold")));
        EXPECT_FALSE(m_dir.Exists(QStringLiteral("programma/stirwen.qplg")));
        EXPECT_TRUE(m_vragen.isEmpty());
        EXPECT_TRUE(m_gestart.isEmpty());
        // The version-management dialog installs its one entry or nothing; the
        // automatic update goes on with the rest of its list.
        EXPECT_EQ(m_dir.Exists(QStringLiteral("plugins/Kwartier/Rapport.qsj")), dialoog == UpdateDialoog::AutomatischBijwerken);
        QDir(m_omgeving.pluginMap + QStringLiteral("Kwartier")).removeRecursively();
    }
}

// The worker's own guard, for a list that reaches it with the program in a
// folder it may not write: the entry fails with its log line, nothing changes.
TEST_F(UpdateRunTest, WorkerRefusesTheProgramInAFolderItMayNotWrite)
{
    PluginLijst lijst{Programma(QString())};
    thrPlugin::Omgeving omgeving = m_omgeving;
    LogCapture log;
    {
        const NietSchrijfbaar vast(QFileInfo(m_omgeving.uitvoerbaar).path(), omgeving);
        ThreadPlugin controller;
        ASSERT_TRUE(controller.Start(lijst, thrPlugin::Installeer, {}, nullptr, nullptr, nullptr, omgeving));
        controller.WaitAndStop();
    }
    EXPECT_TRUE(lijst[0].Failed());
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
    RuimOudUitvoerbaarOp(exe);
    EXPECT_TRUE(dir.Exists(QStringLiteral("stirwen.exeold")));
    dir.Write(QStringLiteral("stirwen"), "nieuw");
    RuimOudUitvoerbaarOp(exe);
    EXPECT_FALSE(dir.Exists(QStringLiteral("stirwen.exeold")));
}

} // namespace
