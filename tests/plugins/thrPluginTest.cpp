// The plug-in worker: the scan of the packages on disk and their signed version
// files, and the install of downloaded packages, against fixture folders and the
// loopback server over https.

#include "PakketSupport.h"

#include "base/Log.h"
#include "plugins/thrPlugin.h"

#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include "platform/FileAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Keeps the number of progress calls and the last position and maximum that came in. The two
// values start at -1, so a sink that was never called differs from one that was told 0.
struct Teller : PluginCallback
{
    void OnProgress(std::int64_t positie, std::int64_t maximum) override
    {
        ++aantal;
        laatste = positie;
        max = maximum;
    }
    int aantal = 0;
    std::int64_t laatste = -1;
    std::int64_t max = -1;
};

class thrPluginTest : public ::testing::Test
{
protected:
    // The options come from a lambda because the server is a member and needs https set when it is
    // constructed, before the body runs. The body needs the running server too: its address goes
    // into m_omgeving.web.site.
    thrPluginTest() : m_server([] {
        LoopbackHttpServer::Options o;
        o.https = true;
        return o;
    }())
    {
        // Downloads go to the temporary folder; give each test its own, so the check that a
        // download leaves nothing behind never sees the files of a test running beside it.
        m_vorigeTmp = qgetenv("TMPDIR");
        // qgetenv gives an empty array for an unset variable as well as for an empty one. This
        // flag keeps the two apart, so that the destructor can really unset TMPDIR instead of
        // leaving it empty.
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", m_dir.MakeDir(QStringLiteral("tmp")).toLocal8Bit());
        // The folders end in a slash because the tests paste file names straight behind them and
        // compare them with Folder(), which ends in a slash as well.
        m_omgeving.pluginMap = m_dir.MakeDir(QStringLiteral("plugins")) + QLatin1Char('/');
        m_omgeving.programmaMap = m_dir.MakeDir(QStringLiteral("programma")) + QLatin1Char('/');
        m_omgeving.uitvoerbaar = m_omgeving.programmaMap + QStringLiteral("stirwen");
        m_omgeving.web.site = m_server.Url();
        // The worker must trust the loopback server's own CA, or its https requests would fail. In
        // the same way the public key has to be the partner of the key that PubliceerVersie signs
        // with.
        m_omgeving.web.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
        m_omgeving.web.publiekeSleutel = TestSleutel::Instance().publiek;
        m_omgeving.web.verbonden = [] { return true; };
        m_omgeving.web.connectTimeoutMs = 2000;
        m_omgeving.web.tekstTimeoutMs = 3000;
        // Short limits keep the stall case quick: a server that goes silent is given up after
        // about a second, not after a time-out fit for real use.
        m_omgeving.web.stilstandTimeoutMs = 1000;
        m_omgeving.web.downloadTimeoutMs = 5000;
    }

    ~thrPluginTest() override
    {
        if (m_hadTmp)
            qputenv("TMPDIR", m_vorigeTmp);
        else
            qunsetenv("TMPDIR");
    }

    // Runs one worker from start to end, so the caller may read m_lijst afterwards without a lock.
    // Sinks that are left out are passed as null. An exception that ends the worker's thread does
    // not reach the test by itself, so it is asked for here and fails the test.
    void Run(std::int32_t modus, Teller* download = nullptr, Teller* uitpakken = nullptr, Teller* totaal = nullptr)
    {
        thrPlugin worker(m_lijst, modus, download, uitpakken, totaal, m_omgeving);
        worker.Start();
        worker.WaitFor();
        EXPECT_TRUE(worker.FatalException().isEmpty()) << worker.FatalException().toStdString();
    }

    // Puts name and kind in one text per entry, such as "help:1", so that one comparison checks
    // names, kinds, order and length of the list.
    QStringList Namen() const
    {
        QStringList namen;
        for (const Plugin& p : m_lijst)
            namen << p.Name() + QLatin1Char(':') + QString::number(p.Kind());
        return namen;
    }

    // A signed version file at the path, announcing the package at pakketPad.
    void PubliceerVersie(const std::string& pad, const QByteArray& tekst)
    {
        // The signature is made over the same bytes that are served, and it is found at the same
        // path with ".sig" behind it. A change to the text after signing, even in a line ending,
        // would make the worker turn the file down.
        m_server.Serve("GET", pad, 200, tekst.toStdString());
        m_server.Serve("GET", pad + ".sig", 200, TestSleutel::Instance().Onderteken(tekst).toStdString());
    }

    // The package is written in the root of the temporary folder, outside the plug-in and program
    // folders, so a scan does not come across it. It holds two files, which is where the 2 in the
    // progress checks comes from.
    QByteArray NieuwPakket()
    {
        const QString pad = m_dir.FilePath(QStringLiteral("bron.qplg"));
        SchrijfPakket(pad, {{QStringLiteral("kwartier.qplg"), "version=2.0"},
                            {QStringLiteral("Rapport.qsj"), "nieuw"}});
        return m_dir.Read(QStringLiteral("bron.qplg"));
    }

    // Sets up an installed version 1.0 that asks for automatic updates and points at /v.qplg on
    // the test server. A scan therefore makes requests for it, while an install has old contents
    // that must be replaced or kept.
    void OudePlugin()
    {
        m_dir.Write(QStringLiteral("plugins/Kwartier/kwartier.qplg"), "version=1.0\r\ncheckautoupdate=true\r\n"
                                                                       "versionfile=" +
                                                                           m_server.Url(QStringLiteral("/v.qplg")).toUtf8());
        m_dir.Write(QStringLiteral("plugins/Kwartier/Rapport.qsj"), "oud");
    }

    // Builds an entry with the download and digest a scan would have filled in, so that an install
    // can be tested without a version file. The kind stays as the constructor sets it; the install
    // of an unsigned local package depends on that.
    Plugin Entry(const QString& download, const QString& digest)
    {
        Plugin p(QStringLiteral("Kwartier"), m_omgeving.pluginMap + QStringLiteral("Kwartier/"));
        p.SetDownload(download);
        p.ZetSha256(digest);
        return p;
    }

    // Declared first and so destroyed last: the folders are still there while the server and the
    // list go. The destructor's body has put TMPDIR back before that.
    TempDir m_dir;
    QByteArray m_vorigeTmp;
    bool m_hadTmp = false;
    LoopbackHttpServer m_server;
    thrPlugin::Omgeving m_omgeving;
    PluginLijst m_lijst;
};

TEST_F(thrPluginTest, ProgramScanFindsOnlyThePackagesPresent)
{
    Run(thrPlugin::ZoekProgramma);
    EXPECT_TRUE(m_lijst.isEmpty());
    m_dir.Write(QStringLiteral("programma/help.qplg"), "version=1.1");
    Run(thrPlugin::ZoekProgramma);
    EXPECT_EQ(Namen(), QStringList{QStringLiteral("help:1")});
}

TEST_F(thrPluginTest, FullScanOrder)
{
    // The files are written in another order than the expected one, and "Help" and "Bee" take
    // their names from pluginname instead of from the file. The order of the result can therefore
    // not come from the order of writing.
    m_dir.Write(QStringLiteral("programma/rapporten.qplg"), "version=1");
    m_dir.Write(QStringLiteral("programma/stirwen.qplg"), "version=5.2");
    m_dir.Write(QStringLiteral("programma/help.qplg"), "pluginname=Help");
    m_dir.Write(QStringLiteral("plugins/B/b.qplg"), "pluginname=Bee");
    m_dir.Write(QStringLiteral("plugins/A/a.qplg"), "version=1");
    m_dir.Write(QStringLiteral("plugins/C/sub/c.qplg"), "version=1");
    Run(thrPlugin::ZoekAlles);
    // The program's own packages first (the program, help, reports), then the
    // plug-ins as found; a program package without a name is named by its file.
    EXPECT_EQ(Namen(), QStringList({QStringLiteral("stirwen:0"), QStringLiteral("Help:1"),
                                    QStringLiteral("rapporten:2"), QStringLiteral("a:3"), QStringLiteral("Bee:3"),
                                    QStringLiteral("c:3")}));
    EXPECT_EQ(m_lijst[3].Folder(), m_omgeving.pluginMap + QStringLiteral("A/"));
    // None of the descriptions asks for automatic updates, so no version file is fetched and the
    // newest version stays unknown.
    for (const Plugin& p : m_lijst)
        EXPECT_TRUE(p.NewestUnknown());
    // The same list is used again. Only the plug-ins may be in it now, which shows that a scan
    // fills the list anew and does not add to what an earlier scan left.
    Run(thrPlugin::ZoekInvoeg);
    EXPECT_EQ(Namen(), QStringList({QStringLiteral("a:3"), QStringLiteral("Bee:3"), QStringLiteral("c:3")}));
}

TEST_F(thrPluginTest, PluginFolderEdgeCases)
{
    struct Geval
    {
        const char* naam;
        QStringList bestanden;
        QStringList verwacht;
    };
    // A description that is found ends the search below its folder: A/x.qplg keeps A/sub/z.qplg
    // out, and top.qplg keeps the whole of A out. A skipped program name does not count as a find,
    // so A/sub/s.qplg is still reached. Names are compared without regard to case, as HELP.qplg
    // and "LIB USER" show.
    const Geval gevallen[] = {
        {"two descriptions in one folder: the first",
         {"A/x.qplg", "A/y.qplg", "A/sub/z.qplg"},
         {"x:3"}},
        {"a description in the plug-in folder itself", {"top.qplg", "A/a.qplg"}, {"top:3"}},
        {"folders that are never searched",
         {"LIB USER/a.qplg", "lib stirwen/b.qplg", "Stirwen-rapporten/c.qplg", "cbg-rapporten/d.qplg",
          "Grafische rapporten/e.qplg", "X/Lib User/f.qplg", "X/g.qplg"},
         {"g:3"}},
        {"program package names are skipped in plug-in folders",
         {"A/stirwen.qplg", "A/HELP.qplg", "A/Rapporten.qplg", "A/sub/s.qplg"},
         {"s:3"}},
        {"a bad version text skips only its entry", {"A/a.qplg", "B/b.qplg", "C/c.qplg"}, {"a:3", "c:3"}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Takes away the plug-in folder itself, so nothing of the previous case can turn up in the
        // next; the writes below make it again.
        QDir(m_omgeving.pluginMap).removeRecursively();
        // Files under B/ get the text "1.x", which is no version. Only the last case has such a
        // file, and there the scan must go on to C after leaving B out.
        for (const QString& b : g.bestanden)
            WriteFileBytes(m_omgeving.pluginMap + b, b.startsWith(QLatin1String("B/")) ? "version=1.x" : "version=1");
        Run(thrPlugin::ZoekInvoeg);
        EXPECT_EQ(Namen(), g.verwacht);
    }
    // The fallback given to value() makes an empty list fail the comparison below, where an index
    // into it would go out of range.
    const Plugin top = [&] {
        QDir(m_omgeving.pluginMap).removeRecursively();
        WriteFileBytes(m_omgeving.pluginMap + QStringLiteral("top.qplg"), "version=1");
        Run(thrPlugin::ZoekInvoeg);
        return m_lijst.value(0, Plugin({}, {}));
    }();
    EXPECT_EQ(top.Folder(), m_omgeving.pluginMap);
}

TEST_F(thrPluginTest, SearchedFoldersGetNormalAttributesAndSkippedOnesKeepTheirs)
{
    // A holds no description itself, so the scan has to pass through A to reach A/sub and touches
    // both. "lib user" is one of the names that are not searched.
    for (const char* b : {"A/sub/a.qplg", "lib user/u.qplg"})
        WriteFileBytes(m_omgeving.pluginMap + QString::fromUtf8(b), "version=1");
    const QString a = m_omgeving.pluginMap + QStringLiteral("A");
    const QString sub = a + QStringLiteral("/sub");
    const QString overgeslagen = m_omgeving.pluginMap + QStringLiteral("lib user");
    // The three folders get the same two bits, so the name alone decides which of them the scan
    // resets. A hidden or read-only folder is still searched: the entry "a" has to be found.
    for (const QString& map : {a, sub, overgeslagen})
        ASSERT_TRUE(WriteFileAttributes(map, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) << map.toStdString();
    Run(thrPlugin::ZoekInvoeg);
    EXPECT_EQ(Namen(), QStringList{QStringLiteral("a:3")});
    for (const QString& map : {a, sub})
        EXPECT_EQ(ReadFileAttributes(map) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u) << map.toStdString();
    EXPECT_EQ(ReadFileAttributes(overgeslagen) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(thrPluginTest, LinkedFoldersAndFilesAreNotFollowed)
{
    // The link leads to a folder with a description of its own and one in a subfolder, so
    // following it would add an entry. Folder B is real and only its file is a link, which tests
    // the other half of the rule.
    m_dir.Write(QStringLiteral("elders/Kwaad/kwaad.qplg"), "version=1");
    m_dir.Write(QStringLiteral("elders/los.qplg"), "version=1");
    ASSERT_TRUE(QFile::link(m_dir.FilePath(QStringLiteral("elders")), m_omgeving.pluginMap + QStringLiteral("link")));
    m_dir.MakeDir(QStringLiteral("plugins/B"));
    ASSERT_TRUE(QFile::link(m_dir.FilePath(QStringLiteral("elders/los.qplg")),
                            m_omgeving.pluginMap + QStringLiteral("B/b.qplg")));
    Run(thrPlugin::ZoekInvoeg);
    EXPECT_TRUE(m_lijst.isEmpty()) << Namen().join(',').toStdString();
}

TEST_F(thrPluginTest, ScanPutsBackAFolderLeftAsideByAKill)
{
    m_dir.Write(QStringLiteral("plugins/.Kwartier.oud-x1/kwartier.qplg"), "version=1");
    m_dir.Write(QStringLiteral("plugins/.Kwartier.nieuw-x2/kwartier.qplg"), "version=2");
    Run(thrPlugin::ZoekInvoeg);
    EXPECT_EQ(Namen(), QStringList{QStringLiteral("kwartier:3")});
    EXPECT_EQ(m_lijst[0].Folder(), m_omgeving.pluginMap + QStringLiteral("Kwartier/"));
    // Hidden entries are listed on purpose. The left-over folders start with a dot and would
    // otherwise stay out of sight, even if the scan had not cleared them.
    EXPECT_EQ(QDir(m_omgeving.pluginMap).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Kwartier")});
}

TEST_F(thrPluginTest, VersionFilesAreReadOnlyWhenSigned)
{
    OudePlugin();
    m_dir.Write(QStringLiteral("plugins/Zonder/zonder.qplg"), "version=1.0"); // no automatic update
    m_dir.Write(QStringLiteral("plugins/Vals/vals.qplg"), "version=1.0\r\ncheckautoupdate=true\r\nversionfile=" +
                                                              m_server.Url(QStringLiteral("/vals.qplg")).toUtf8());
    PubliceerVersie("/v.qplg", "currentversion=2.0\r\ndownload=https://x/k.qplg\r\nsha256=" +
                                   QByteArray(64, 'a') + "\r\n");
    m_server.Serve("GET", "/vals.qplg", 200, "currentversion=9.0\r\nsha256=" + std::string(64, 'b'));
    // This signature is made with the right key but over another text. It shows that the worker
    // checks the signature against the bytes it fetched, and not just that the key is known.
    m_server.Serve("GET", "/vals.qplg.sig", 200, TestSleutel::Instance().Onderteken("iets anders").toStdString());
    Run(thrPlugin::ZoekInvoeg);
    ASSERT_EQ(Namen(), QStringList({QStringLiteral("kwartier:3"), QStringLiteral("vals:3"), QStringLiteral("zonder:3")}));
    EXPECT_EQ(m_lijst[0].HuidigeVersie().ShortText(), QStringLiteral("2"));
    EXPECT_EQ(m_lijst[0].Sha256(), QString(64, QLatin1Char('a')));
    EXPECT_FALSE(m_lijst[0].NewestUnknown());
    EXPECT_TRUE(m_lijst[0].UpdateBeschikbaar());
    // A bad signature: nothing taken over, and the newest version is known to be unknown no more.
    EXPECT_EQ(m_lijst[1].HuidigeVersie().ShortText(), QStringLiteral("0"));
    EXPECT_TRUE(m_lijst[1].Sha256().isEmpty());
    EXPECT_FALSE(m_lijst[1].NewestUnknown());
    EXPECT_TRUE(m_lijst[2].NewestUnknown());
    // Two plug-ins ask for updates and each takes two requests, the version file and its ".sig",
    // which makes 4. Zonder adds none, and for that reason its newest version stays unknown.
    EXPECT_EQ(m_server.RequestCount(), 4u);
}

TEST_F(thrPluginTest, StopBeforeTheSecondEntryLeavesTheRestUnknown)
{
    for (const char* naam : {"A", "B", "C"})
        m_dir.Write(QStringLiteral("plugins/%1/p.qplg").arg(QLatin1String(naam)),
                    "checkautoupdate=true\r\nversionfile=" + m_server.Url(QStringLiteral("/v.qplg")).toUtf8());
    PubliceerVersie("/v.qplg", "currentversion=2.0");
    // The handler below needs the worker, which does not exist yet when the handler is registered.
    // The pointer is filled before Start, so it is set by the time a request can arrive.
    thrPlugin* lopend = nullptr;
    std::atomic<int> gelezen{0};
    // Registered after PubliceerVersie, this handler has to answer in place of the plain signature
    // served there; otherwise gelezen would stay 0. It runs on a thread of the server, hence the
    // atomic counter.
    m_server.Get("/v.qplg.sig", [&](const httplib::Request&, httplib::Response& res) {
        ++gelezen;
        // The stop comes while the first entry still waits for its signature. The answer is sent
        // all the same, so that entry is finished and becomes known; the worker looks at the stop
        // before it starts on B, and B and C stay unknown.
        lopend->Terminate();
        res.set_content(TestSleutel::Instance().Onderteken("currentversion=2.0").toStdString(), "text/plain");
    });
    thrPlugin worker(m_lijst, thrPlugin::ZoekInvoeg, nullptr, nullptr, nullptr, m_omgeving);
    lopend = &worker;
    worker.Start();
    worker.WaitFor();
    ASSERT_EQ(m_lijst.size(), 3);
    EXPECT_EQ(gelezen.load(), 1);
    EXPECT_FALSE(m_lijst[0].NewestUnknown());
    EXPECT_TRUE(m_lijst[1].NewestUnknown());
    EXPECT_TRUE(m_lijst[2].NewestUnknown());
}

TEST_F(thrPluginTest, SignedPackageInstalls)
{
    OudePlugin();
    const QByteArray pakket = NieuwPakket();
    m_server.Serve("GET", "/k.qplg", 200, pakket.toStdString(), "application/zip");
    PubliceerVersie("/v.qplg", "currentversion=2.0\r\ndownload=" + m_server.Url(QStringLiteral("/k.qplg")).toUtf8() +
                                   "\r\nsha256=" + Sha256Hex(pakket).toLatin1() + "\r\n");
    // The scan takes the address and the digest from the signed version file into m_lijst, and the
    // install below works from that same list. This is the whole path of an update, with nothing
    // filled in by hand.
    Run(thrPlugin::ZoekInvoeg);
    ASSERT_EQ(m_lijst.size(), 1);
    Teller download, uitpakken, totaal;
    Run(thrPlugin::Installeer, &download, &uitpakken, &totaal);
    EXPECT_FALSE(m_lijst[0].Failed());
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapport.qsj")), "nieuw");
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/kwartier.qplg")), "version=2.0");
    EXPECT_EQ(totaal.laatste, 2);
    EXPECT_EQ(totaal.max, 2);
    EXPECT_EQ(uitpakken.laatste, 2);
    EXPECT_EQ(download.laatste, 100);
    // The temporary download is gone.
    EXPECT_TRUE(QDir::temp().entryList({QStringLiteral("stirwen-pakket-*")}).isEmpty());
}

// Every way an install can fail marks the entry failed with its own reason and
// leaves the installed version as it was; nothing unchecked is unpacked.
TEST_F(thrPluginTest, EveryFailureMarksTheEntryWithItsOwnReasonAndKeepsTheOldVersion)
{
    OudePlugin();
    const QByteArray pakket = NieuwPakket();
    m_server.Serve("GET", "/k.qplg", 200, pakket.toStdString(), "application/zip");
    // The first address is https, so only a check on the redirect's target can refuse this
    // download.
    m_server.Get("/naar-http.qplg", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/k.qplg");
    });
    m_server.Stall("GET", "/stil.qplg");
    // An archive with an entry that climbs out of the plug-in's folder.
    const QByteArray kwaad = RuwArchief({{"kwartier.qplg", "version=2.0"}, {"../buiten.txt", "kwaad"}});
    m_server.Serve("GET", "/kwaad.qplg", 200, kwaad.toStdString(), "application/zip");
    // A server without https that does hold the good package. If the worker asked it, the digest
    // would match and the install would succeed, so the refusal must come from the address; the
    // request count of 0 at the end confirms that no request was made.
    LoopbackHttpServer plat;
    plat.Serve("GET", "/k.qplg", 200, pakket.toStdString(), "application/zip");
    const QString goed = Sha256Hex(pakket);
    QString fout = goed;
    // Changes only the first digit, to '1' if it was '0' and to '0' otherwise. The result still
    // looks like a digest but always differs from the good one.
    fout[0] = fout[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    struct Geval
    {
        const char* naam;
        QString adres;
        QString digest;
        QString reden; // the whole reason, or its beginning when it ends in '*'
        bool verbonden = true;
    };
    // The refused archive comes with its own correct digest, because a wrong one would end the
    // install before the archive is looked at. An empty digest gives the same reason as a wrong
    // one: a downloaded package without a signed digest is not unpacked.
    const Geval gevallen[] = {
        {"no such package", m_server.Url(QStringLiteral("/geen.qplg")), goed, QStringLiteral("download mislukt: HTTP 404")},
        {"a wrong digest", m_server.Url(QStringLiteral("/k.qplg")), fout, QStringLiteral("controle van het pakket mislukt")},
        {"no signed digest (a bad signature on the version file)", m_server.Url(QStringLiteral("/k.qplg")), QString(),
         QStringLiteral("controle van het pakket mislukt")},
        {"a refused archive", m_server.Url(QStringLiteral("/kwaad.qplg")), Sha256Hex(kwaad),
         QStringLiteral("pakket geweigerd: *")},
        {"plain http", plat.Url(QStringLiteral("/k.qplg")), goed, QStringLiteral("download mislukt: geen https-adres")},
        {"a redirect to http", m_server.Url(QStringLiteral("/naar-http.qplg")), goed, QStringLiteral("download mislukt: *")},
        {"a stall past the time-out", m_server.Url(QStringLiteral("/stil.qplg")), goed,
         QStringLiteral("download mislukt: *")},
        {"not connected", m_server.Url(QStringLiteral("/k.qplg")), goed, QStringLiteral("download mislukt: geen verbinding"),
         false},
    };
    // One picture of the plug-in folder serves for the whole loop. Every round must leave the
    // folder equal to it, so files left behind by one failure would show at once.
    const QMap<QString, QByteArray> voor = Inhoud(m_omgeving.pluginMap);
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        m_omgeving.web.verbonden = [v = g.verbonden] { return v; };
        // A new entry for each case, so a failure or reason from the previous round cannot make
        // this one pass.
        m_lijst = {Entry(g.adres, g.digest)};
        LogCapture log;
        Run(thrPlugin::Installeer);
        EXPECT_TRUE(m_lijst[0].Failed());
        if (g.reden.endsWith(QLatin1Char('*'))) {
            EXPECT_TRUE(m_lijst[0].Reden().startsWith(g.reden.chopped(1))) << m_lijst[0].Reden().toStdString();
            // The asterisk still counts in g.reden.size(). For "download mislukt: *" that is 19,
            // so the reason needs at least 20 characters: the fixed beginning of 18 and two or
            // more of detail.
            EXPECT_GT(m_lijst[0].Reden().size(), g.reden.size()) << "the detail is missing";
        } else {
            EXPECT_EQ(m_lijst[0].Reden(), g.reden);
        }
        EXPECT_EQ(Inhoud(m_omgeving.pluginMap), voor);
        EXPECT_EQ(log.Count(QStringLiteral("Invoegtoepassing Kwartier geïnstalleerd")), 0) << log.Lines().join(u'\n').toStdString();
    }
    EXPECT_EQ(plat.RequestCount(), 0u);
    // From the folder Kwartier, "../buiten.txt" would land here, directly in the plug-in folder.
    EXPECT_FALSE(m_dir.Exists(QStringLiteral("plugins/buiten.txt")));
    EXPECT_TRUE(QDir::temp().entryList({QStringLiteral("stirwen-pakket-*")}).isEmpty());
}

TEST_F(thrPluginTest, AFailedInstallIsToldApartFromARefusedPackage)
{
    // The plug-in's place holds a file: the checked package cannot go there.
    const QByteArray pakket = NieuwPakket();
    m_dir.Write(QStringLiteral("plugins/Kwartier"), "een bestand");
    m_server.Serve("GET", "/k.qplg", 200, pakket.toStdString(), "application/zip");
    m_lijst = {Entry(m_server.Url(QStringLiteral("/k.qplg")), Sha256Hex(pakket))};
    Run(thrPlugin::Installeer);
    EXPECT_TRUE(m_lijst[0].Failed());
    // The digest and the archive are good, so the reason has to name the install and not "pakket
    // geweigerd". The user can then tell a problem on disk from a bad package.
    EXPECT_TRUE(m_lijst[0].Reden().startsWith(QStringLiteral("installeren mislukt: "))) << m_lijst[0].Reden().toStdString();
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier")), "een bestand");
    // A good install clears an earlier failure.
    QFile::remove(m_dir.FilePath(QStringLiteral("plugins/Kwartier")));
    // The same entry goes in again, still marked as failed and with its old reason. The worker has
    // to clear both itself; only the file in the way was removed.
    Run(thrPlugin::Installeer);
    EXPECT_FALSE(m_lijst[0].Failed());
    EXPECT_TRUE(m_lijst[0].Reden().isEmpty());
}

TEST_F(thrPluginTest, LocalPackageInstallsOnlyAsAPluginAndIsKept)
{
    OudePlugin();
    const QString lokaal = m_dir.Write(QStringLiteral("gekozen.qplg"), NieuwPakket());
    // The download is a path on disk here and not an address. Such a package is accepted without a
    // digest, which the https cases above are not.
    m_lijst = {Entry(lokaal, QString())};
    Run(thrPlugin::Installeer);
    EXPECT_FALSE(m_lijst[0].Failed());
    EXPECT_EQ(m_dir.Read(QStringLiteral("plugins/Kwartier/Rapport.qsj")), "nieuw");
    EXPECT_TRUE(QFileInfo::exists(lokaal));
    // The program's own packages never install unsigned.
    m_dir.Write(QStringLiteral("programma/help.qplg"), "version=1");
    // The very same local package is offered again, now for an entry of kind Help in the program
    // folder. The kind makes the difference, and the existing help.qplg has to stay as it is.
    Plugin help(QStringLiteral("help"), m_omgeving.programmaMap);
    help.SetKind(Plugin::Help);
    help.SetDownload(lokaal);
    m_lijst = {help};
    Run(thrPlugin::Installeer);
    EXPECT_TRUE(m_lijst[0].Failed());
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/help.qplg")), "version=1");
}

TEST_F(thrPluginTest, AHelpPackageClosesTheHelpViewerFirstOnTheMainThread)
{
    m_dir.Write(QStringLiteral("programma/help.qplg"), "version=1.0");
    m_dir.Write(QStringLiteral("programma/Stirwen.chm"), "oude hulp");
    const QString bron = m_dir.FilePath(QStringLiteral("help-bron.qplg"));
    SchrijfPakket(bron, {{QStringLiteral("help.qplg"), "version=2.0"}, {QStringLiteral("Stirwen.chm"), "nieuwe hulp"}});
    const QByteArray pakket = m_dir.Read(QStringLiteral("help-bron.qplg"));
    m_server.Serve("GET", "/help.qplg", 200, pakket.toStdString(), "application/zip");
    Plugin help(QStringLiteral("help"), m_omgeving.programmaMap);
    help.SetKind(Plugin::Help);
    help.SetDownload(m_server.Url(QStringLiteral("/help.qplg")));
    help.ZetSha256(Sha256Hex(pakket));

    struct Gezien
    {
        bool hoofdthread = false;
        QByteArray hulpToen;
    };
    std::vector<Gezien> gezien;
    // The main thread is inside WaitFor when this is called, so the wait must carry out calls that
    // the worker sends to the main thread. The file is read at that moment to fix the order: close
    // first, then replace.
    m_omgeving.sluitHelp = [&] {
        gezien.push_back({IsMainThread(), m_dir.Read(QStringLiteral("programma/Stirwen.chm"))});
    };
    m_lijst = {help};
    Run(thrPlugin::Installeer);
    EXPECT_FALSE(m_lijst[0].Failed());
    ASSERT_EQ(gezien.size(), 1u);
    EXPECT_TRUE(gezien[0].hoofdthread);
    // Closed while the old file was still in place.
    EXPECT_EQ(gezien[0].hulpToen, "oude hulp");
    EXPECT_EQ(m_dir.Read(QStringLiteral("programma/Stirwen.chm")), "nieuwe hulp");

    // A plug-in leaves the help viewer alone.
    gezien.clear();
    OudePlugin();
    m_lijst = {Entry(m_dir.Write(QStringLiteral("gekozen.qplg"), NieuwPakket()), QString())};
    Run(thrPlugin::Installeer);
    EXPECT_FALSE(m_lijst[0].Failed());
    EXPECT_TRUE(gezien.empty());
}

TEST(thrPluginOmgevingTest, TheProgramsSetUpHandsOnTheHelpViewersCloser)
{
    int gesloten = 0;
    thrPlugin::ZetHelpSluiter([&] { ++gesloten; });
    const thrPlugin::Omgeving o = thrPlugin::Omgeving::VanProgramma();
    // The closer is kept for the whole program, so it is taken away again before other tests run
    // and before gesloten goes out of scope. It also shows that o holds its own copy, which still
    // works below.
    thrPlugin::ZetHelpSluiter({});
    ASSERT_TRUE(bool(o.sluitHelp));
    o.sluitHelp();
    EXPECT_EQ(gesloten, 1);
    EXPECT_FALSE(bool(thrPlugin::Omgeving::VanProgramma().sluitHelp));
}

TEST_F(thrPluginTest, WithoutSinksNoProgressIsReported)
{
    OudePlugin();
    const QString lokaal = m_dir.Write(QStringLiteral("gekozen.qplg"), NieuwPakket());
    m_lijst = {Entry(lokaal, QString())};
    Teller alleenTotaal;
    // The download and unpack sinks are null, and the worker must step over them without touching
    // the one that was given.
    Run(thrPlugin::Installeer, nullptr, nullptr, &alleenTotaal);
    // Only the bar that was given moves: the start, two steps.
    EXPECT_EQ(alleenTotaal.aantal, 3);
}

TEST_F(thrPluginTest, ControllerStartsOneWorkerAtATime)
{
    m_dir.Write(QStringLiteral("plugins/A/a.qplg"), "version=1");
    ThreadPlugin controller;
    bool klaar = false;
    ASSERT_TRUE(controller.Start(m_lijst, thrPlugin::ZoekInvoeg, [&] { klaar = true; }, nullptr, nullptr, nullptr,
                                 m_omgeving));
    PluginLijst ander;
    // The first scan is so small that its thread may already be done. The start must be refused
    // all the same, because this thread has not yet dealt with the end of that worker.
    EXPECT_FALSE(controller.Start(ander, thrPlugin::ZoekInvoeg, {}, nullptr, nullptr, nullptr, m_omgeving));
    controller.WaitAndStop();
    EXPECT_TRUE(controller.Gestopt());
    EXPECT_EQ(m_lijst.size(), 1);
    EXPECT_FALSE(klaar); // the wait takes the end notification away
    // A stopped controller starts again; the end notification comes through the event loop.
    ASSERT_TRUE(controller.Start(m_lijst, thrPlugin::ZoekInvoeg, [&] { klaar = true; }, nullptr, nullptr, nullptr,
                                 m_omgeving));
    // The notification waits until this thread calls CheckSynchronize, so sleeping alone would not
    // bring it. The loop gives up after 500 rounds of 10 ms, about five seconds, so that a lost
    // notification fails the test and does not hang it.
    for (int i = 0; i < 500 && !klaar; ++i) {
        StwThread::CheckSynchronize();
        QThread::msleep(10);
    }
    EXPECT_TRUE(klaar);
    EXPECT_TRUE(controller.Gestopt());
    controller.Stop(false); // stopped: nothing more
}

} // namespace
