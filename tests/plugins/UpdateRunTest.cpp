// The update run: the program replaces its own executable only with a verified
// new one, keeps the old one as ".exeold" and puts it back when no new one came.

#include "PakketSupport.h"

#include "plugins/UpdateRun.h"

#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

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
