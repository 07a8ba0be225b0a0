// Short texts and downloads from the program's web site, over https against the
// loopback server: texts taken byte by byte as ANSI, signed version files, the
// published-versions check and downloads under their limits.

#include "PakketSupport.h"

#include "base/StwVersion.h"
#include "platform/CodePage.h"
#include "plugins/objWWW.h"

#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

LoopbackHttpServer::Options Https()
{
    LoopbackHttpServer::Options o;
    o.https = true;
    return o;
}

// Client settings that fit one test server: its address as the site, its certificate authority,
// and the public half of the key with which TestSleutel signs. The short time limits keep a
// failing test from hanging.
objWWW::Opties OptiesVoor(const LoopbackHttpServer& server)
{
    objWWW::Opties o;
    o.site = server.Url();
    o.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
    o.publiekeSleutel = TestSleutel::Instance().publiek;
    o.verbonden = [] { return true; };
    o.connectTimeoutMs = 2000;
    o.tekstTimeoutMs = 3000;
    return o;
}

// Copies by length and not up to the first zero byte, which the binary package in the last test
// needs.
std::string S(const QByteArray& b)
{
    return b.toStdString();
}

TEST(objWWWTest, TextsAreTakenByteByByteAsAnsi)
{
    LoopbackHttpServer server(Https());
    // Multi-byte UTF-8 across the old 1023-byte piece boundaries.
    QByteArray pagina;
    // Each repeat is 10 bytes. The header says UTF-8, yet each byte must become a character of its
    // own: C3 A9 reads as two characters and not as one "é".
    while (pagina.size() < 3000)
        pagina += "Jos\xC3\xA9 \xE2\x82\xAC ";
    server.Serve("GET", "/p", 200, S(pagina), "text/html; charset=utf-8");
    QByteArray precies(1023, 'x');
    // The last byte of a page of exactly 1023 is one that can be recognised, so losing it or
    // reading past it shows in the checks below.
    precies[1022] = '\xE9';
    server.Serve("GET", "/precies", 200, S(precies));
    objWWW www(OptiesVoor(server));
    EXPECT_EQ(www.Download(server.Url(QStringLiteral("/p"))), CodePageToUnicode(pagina, CodePage::Windows1252));
    const QString gelezen = www.Download(server.Url(QStringLiteral("/precies")));
    EXPECT_EQ(gelezen.size(), 1023);
    EXPECT_EQ(gelezen.back(), QChar(0xE9));
}

TEST(objWWWTest, FailuresGiveAnEmptyText)
{
    LoopbackHttpServer server(Https());
    LoopbackHttpServer plat;
    // This plain http server would give a good answer. Its request count of zero below shows that
    // the address is refused before anything is sent.
    plat.Serve("GET", "/p", 200, "version=1");
    server.Serve("GET", "/fout", 404, "version=1");
    // The redirect points to a page that exists and would be accepted, so an empty text means the
    // redirect was not followed.
    server.Get("/verder", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "https://127.0.0.1:" + std::to_string(server.Port()) + "/p");
    });
    server.Serve("GET", "/p", 200, "version=1");
    objWWW www(OptiesVoor(server));
    EXPECT_TRUE(www.Download(plat.Url(QStringLiteral("/p"))).isEmpty());
    EXPECT_EQ(plat.RequestCount(), 0u);
    EXPECT_TRUE(www.Download(server.Url(QStringLiteral("/fout"))).isEmpty());
    EXPECT_TRUE(www.Download(server.Url(QStringLiteral("/verder"))).isEmpty());
    // Only web addresses are read; another scheme or a local path gives an empty text as well.
    EXPECT_TRUE(www.Download(QStringLiteral("ftp://127.0.0.1/p")).isEmpty());
    EXPECT_TRUE(www.Download(QStringLiteral("/etc/passwd")).isEmpty());
    // An untrusted certificate: no text.
    objWWW::Opties zonderCa = OptiesVoor(server);
    // The same page on the same server, but without the test authority its certificate cannot be
    // verified.
    zonderCa.trustedCaPem.clear();
    objWWW vreemd(zonderCa);
    EXPECT_TRUE(vreemd.Download(server.Url(QStringLiteral("/p"))).isEmpty());
}

TEST(objWWWTest, SignedTextsCountOnlyWithAValidSignature)
{
    LoopbackHttpServer server(Https());
    const QByteArray tekst = "currentversion=2.0\r\ndownload=https://x/a.qplg\r\n";
    server.Serve("GET", "/goed.qplg", 200, S(tekst));
    server.Serve("GET", "/goed.qplg.sig", 200, S(TestSleutel::Instance().Onderteken(tekst)));
    // One byte longer than the text that was signed, so the signature itself is well formed but no
    // longer fits.
    server.Serve("GET", "/ander.qplg", 200, S(tekst + "x"));
    server.Serve("GET", "/ander.qplg.sig", 200, S(TestSleutel::Instance().Onderteken(tekst)));
    // No signature is served beside this one, and a missing signature counts the same as a wrong
    // one.
    server.Serve("GET", "/zonder.qplg", 200, S(tekst));
    server.Serve("GET", "/rommel.qplg", 200, S(tekst));
    server.Serve("GET", "/rommel.qplg.sig", 200, "niet base64 !!");
    objWWW www(OptiesVoor(server));
    EXPECT_EQ(www.LeesOndertekend(server.Url(QStringLiteral("/goed.qplg"))), QString::fromLatin1(tekst));
    EXPECT_TRUE(www.LeesOndertekend(server.Url(QStringLiteral("/ander.qplg"))).isEmpty());
    EXPECT_TRUE(www.LeesOndertekend(server.Url(QStringLiteral("/zonder.qplg"))).isEmpty());
    EXPECT_TRUE(www.LeesOndertekend(server.Url(QStringLiteral("/rommel.qplg"))).isEmpty());
    // Under the built-in release key the test signature is not valid.
    objWWW::Opties release = OptiesVoor(server);
    // Only the key differs from the first case, so the key alone turns a valid signature into an
    // empty result.
    release.publiekeSleutel = objWWW::Standaard().publiekeSleutel;
    objWWW echt(release);
    EXPECT_TRUE(echt.LeesOndertekend(server.Url(QStringLiteral("/goed.qplg"))).isEmpty());
}

TEST(objWWWTest, CheckForNewVersion)
{
    struct Geval
    {
        const char* naam;
        int status;
        QByteArray pagina;
        bool nieuwer;
    };
    QByteArray lang = "currentversion=5.3\r\n";
    // The description line takes 20 bytes and 1003 blanks fill the page up to 1023. The blanks
    // form a later line without '=', which is skipped.
    lang += QByteArray(1023 - lang.size(), ' ');
    // Only "currentversion" counts, so "version=1" does not hide the 6 after it. In the html page
    // the text before the '=' is not a known key, so the 9 is not read. The malformed "9.x" gives
    // false here instead of an exception reaching the caller.
    const Geval gevallen[] = {
        {"the running version", 200, "currentversion=5.2\r\n", false},
        {"a newer release candidate", 200, "currentversion=5.2.1\r\n", true},
        {"a newer version", 200, "version=1\r\ncurrentversion=6\r\n", true},
        {"an older version", 200, "currentversion=5.1.9\r\n", false},
        {"no description", 200, "<html><body>currentversion=9</body></html>", false},
        {"no page", 404, "currentversion=9", false},
        {"a bad version text", 200, "currentversion=9.x", false},
        {"a page of 1023 bytes", 200, lang, true},
    };
    // Passed in, so the expected answers do not shift with the version of the program under test.
    const StwVersion programma(5, 2, 0, 0);
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // A new server for each row starts the request count at zero.
        LoopbackHttpServer server(Https());
        server.Serve("GET", "/site/files/downloads/stirwen.html", g.status, S(g.pagina), "text/html");
        objWWW www(OptiesVoor(server));
        EXPECT_EQ(CheckForNewVersion(www, programma), g.nieuwer);
        // One request and no second try, also after a 404.
        EXPECT_EQ(server.RequestCount(), 1u);
    }
    // Not connected: false without a request.
    LoopbackHttpServer server(Https());
    server.Serve("GET", "/site/files/downloads/stirwen.html", 200, "currentversion=9");
    objWWW::Opties los = OptiesVoor(server);
    // The page offers version 9, so the false below can only come from being offline.
    los.verbonden = [] { return false; };
    objWWW www(los);
    EXPECT_FALSE(CheckForNewVersion(www, programma));
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(objWWWTest, DownloadToAFileUnderItsLimits)
{
    LoopbackHttpServer server(Https());
    QByteArray pakket(300'000, '\0');
    for (int i = 0; i < pakket.size(); ++i)
        pakket[i] = char(i * 7);
    server.Serve("GET", "/a.qplg", 200, S(pakket), "application/zip");
    server.Stall("GET", "/stil.qplg");
    server.Endless("GET", "/eindeloos.qplg");

    objWWW::Opties o = OptiesVoor(server);
    // With one second for a silent connection and twenty for the whole download, the check on
    // under ten seconds tells which of the two ended it.
    o.stilstandTimeoutMs = 1000;
    o.downloadTimeoutMs = 20'000;
    // 1,048,576 bytes: the package of 300,000 fits, the endless answer does not.
    o.maxDownloadBytes = 1 << 20;
    objWWW www(o);
    QBuffer uit;
    // The target is opened by the caller before the download writes to it.
    uit.open(QIODevice::WriteOnly);
    // Starts at -1 so that a progress callback that never came would show. The last report has to
    // equal the full size.
    std::int64_t laatste = -1;
    QString fout;
    ASSERT_TRUE(www.DownloadNaarBestand(server.Url(QStringLiteral("/a.qplg")), uit,
                                        [&](std::int64_t n, std::int64_t) { laatste = n; }, &fout))
        << fout.toStdString();
    EXPECT_EQ(uit.data(), pakket);
    EXPECT_EQ(laatste, pakket.size());

    QElapsedTimer klok;
    klok.start();
    QBuffer stil;
    stil.open(QIODevice::WriteOnly);
    EXPECT_FALSE(www.DownloadNaarBestand(server.Url(QStringLiteral("/stil.qplg")), stil, {}, &fout));
    EXPECT_LT(klok.elapsed(), 10'000);

    QBuffer eindeloos;
    eindeloos.open(QIODevice::WriteOnly);
    EXPECT_FALSE(www.DownloadNaarBestand(server.Url(QStringLiteral("/eindeloos.qplg")), eindeloos, {}, &fout));
    // A failed download may leave data in the target, but never more than the limit, so the caller
    // must go by the return value and not by the contents.
    EXPECT_LE(eindeloos.size(), (1 << 20));

    QBuffer plat;
    plat.open(QIODevice::WriteOnly);
    // Plain http is refused for packages too, and the target stays empty.
    EXPECT_FALSE(www.DownloadNaarBestand(QStringLiteral("http://127.0.0.1:1/a.qplg"), plat, {}, &fout));
    EXPECT_TRUE(plat.data().isEmpty());
}

} // namespace
