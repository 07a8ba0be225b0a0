/*
 * Runs HttpClient against LoopbackHttpServer instances on loopback and compares two views of an
 * exchange: the HttpResult the client returns and the requests the server recorded. Most tests are
 * parameterised over plain HTTP and HTTPS, so both schemes must behave alike; certificate,
 * address, proxy and library-loading checks stand apart. A typical test starts a server, registers
 * a route, builds a request with Post, calls Perform and then inspects both sides. Where a server
 * has to be unreachable, it is created in an inner scope and destroyed before its URL is used.
 */
#include "platform/HttpClient.h"

#include "support/LoopbackHttpServer.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// Every exchange here goes to 127.0.0.1 or 127.0.0.2, never to another host.

namespace {

using Error = HttpResult::Error;
using Clock = std::chrono::steady_clock;

LoopbackHttpServer::Options Https()
{
    LoopbackHttpServer::Options o;
    o.https = true;
    return o;
}

// Builds the request that the tests start from and adjust. The test CA is trusted by default,
// without which the HTTPS variants would end in a certificate error; passing false leaves
// trustedCaPem unset to provoke just that. Tests about time or size override exchangeTimeoutMs
// afterwards.
HttpRequest Post(const QString& url, const QByteArray& body = "{}", bool trustTestCa = true)
{
    HttpRequest r;
    r.url = url;
    r.body = body;
    r.contentType = "UTF-8";
    r.connectTimeoutMs = 3000;
    r.exchangeTimeoutMs = 5000;
    if (trustTestCa) r.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
    return r;
}

QByteArray Gzip(const QByteArray& data)
{
    z_stream z{};
    // Window bits 31 is 15 plus 16: the largest window, with a gzip header and trailer instead of
    // the zlib ones. Content-Encoding gzip needs that wrapper.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is asked after deflateInit2 so that it knows the chosen settings. The buffer
    // must hold the whole result, because deflate is called just once with Z_FINISH.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// The parameter is the scheme: true runs the test over HTTPS, false over plain HTTP.
class HttpClientBothSchemes : public testing::TestWithParam<bool>
{
protected:
    LoopbackHttpServer::Options Options() const
    {
        LoopbackHttpServer::Options o;
        o.https = GetParam();
        return o;
    }
};

TEST_P(HttpClientBothSchemes, PostsTheBodyWithItsContentTypeAndReadsTheWholeAnswer)
{
    LoopbackHttpServer server(Options());
    server.Post("/dienst", [](const httplib::Request&, httplib::Response& response) {
        response.status = 201;
        response.set_header("X-Rate-Limit-Remaining", "7");
        response.set_content("antwoord", "text/xml");
    });
    // The length is passed explicitly and the bytes 0x01 and 0xFF are included so that any
    // handling of the body as text would show up in the comparison with what the server received.
    const QByteArray body("<Message>\x01\xff</Message>", 20);
    HttpClient client;
    const HttpResult uit = client.Perform(Post(server.Url(QStringLiteral("/dienst")), body));

    ASSERT_EQ(uit.error, Error::None) << uit.errorText.toStdString();
    EXPECT_EQ(uit.status, 201);
    EXPECT_EQ(uit.statusLine, "HTTP/1.1 201 Created");
    // The lookups use a different letter case from the names as sent, since header names match
    // without case.
    EXPECT_EQ(uit.Header("x-rate-limit-remaining"), "7");
    EXPECT_TRUE(uit.HasHeader("CONTENT-TYPE"));
    EXPECT_FALSE(uit.HasHeader("Retry-After"));
    EXPECT_EQ(uit.body, "antwoord");
    ASSERT_EQ(server.RequestCount(), 1u);
    const auto ontvangen = server.Requests().front();
    EXPECT_EQ(ontvangen.method, "POST");
    EXPECT_EQ(QByteArray::fromStdString(ontvangen.body), body);
    EXPECT_EQ(ontvangen.Header("Content-Type"), "UTF-8");
    // An Expect: 100-continue header would make the client hold its body back until the server
    // sends an interim answer.
    EXPECT_EQ(ontvangen.Header("Expect"), "");
}

TEST_P(HttpClientBothSchemes, ErrorStatusesAreAnswersWithTheirStatusLine)
{
    LoopbackHttpServer server(Options());
    server.Serve("POST", "/weg", 404, "niet hier");
    HttpClient client;
    const HttpResult uit = client.Perform(Post(server.Url(QStringLiteral("/weg"))));
    // The error field covers the exchange, not the outcome the server reports. A 404 that arrives
    // in full is therefore Error::None, and callers must look at the status as well.
    EXPECT_EQ(uit.error, Error::None);
    EXPECT_EQ(uit.status, 404);
    EXPECT_EQ(uit.statusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(uit.body, "niet hier");
}

TEST_P(HttpClientBothSchemes, RedirectsAreNotFollowed)
{
    LoopbackHttpServer::Options ander = Options();
    ander.host = "127.0.0.2";
    // This target is declared before the redirecting server and so outlives it, which matters
    // because that server's handlers hold a reference to it.
    LoopbackHttpServer doel(ander);
    doel.Serve("POST", "/.*", 200, "gestolen");
    LoopbackHttpServer server(Options());
    for (const int status : {301, 302, 303, 307, 308}) {
        // The status is captured by value because the handler stays registered after the loop
        // variable is gone. The route is registered anew in each round, and the status check below
        // needs the latest registration to answer.
        server.Post("/om", [&, status](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_header("Location", doel.Url(QStringLiteral("/vang")).toStdString());
        });
        HttpClient client;
        const HttpResult uit = client.Perform(Post(server.Url(QStringLiteral("/om"))));
        EXPECT_EQ(uit.error, Error::None) << status;
        EXPECT_EQ(uit.status, status);
    }
    EXPECT_EQ(doel.RequestCount(), 0u) << "nothing reaches the other host";
}

TEST_P(HttpClientBothSchemes, ACompressedBodyIsHandedOverAsSent)
{
    LoopbackHttpServer server(Options());
    const QByteArray gz = Gzip(R"({"request_id":"ab"})");
    server.Post("/gz", [&](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(gz.toStdString(), "application/json");
    });
    HttpClient client;
    const HttpResult uit = client.Perform(Post(server.Url(QStringLiteral("/gz"))));
    ASSERT_EQ(uit.error, Error::None);
    // The body must equal the compressed bytes, not the JSON inside them: decoding is left to the
    // caller, even when Content-Encoding names gzip.
    EXPECT_EQ(uit.body, gz);
    EXPECT_EQ(server.Requests().front().Header("Accept-Encoding"), "") << "no compression is asked for";
}

TEST_P(HttpClientBothSchemes, ABodyWithoutEndIsCutAtTheCap)
{
    LoopbackHttpServer server(Options());
    server.Endless("POST", "/zee");
    HttpClient client;
    HttpRequest r = Post(server.Url(QStringLiteral("/zee")));
    // Raised from the 5 seconds of Post so that a slow machine still reaches the size cap before
    // the time limit.
    r.exchangeTimeoutMs = 30'000;
    const HttpResult uit = client.Perform(r);
    EXPECT_EQ(uit.error, Error::ReplyTooLarge);
    EXPECT_LE(uit.body.size(), HttpRequest::kMaxReplyBytes);
    EXPECT_GT(uit.body.size(), HttpRequest::kMaxReplyBytes / 2) << "the cap, not a time-out, ended it";
}

// The dripping server is the harder case: a limit that restarted with each byte received would
// never expire there. exchangeTimeoutMs therefore has to bound the exchange as a whole.
TEST_P(HttpClientBothSchemes, SilentAndDrippingServersRunIntoTheExchangeTimeOut)
{
    LoopbackHttpServer server(Options());
    server.Stall("POST", "/stil");
    server.Drip("POST", "/druppel", 100);
    for (const char* pad : {"/stil", "/druppel"}) {
        HttpClient client;
        HttpRequest r = Post(server.Url(QString::fromLatin1(pad)));
        r.exchangeTimeoutMs = 600;
        const HttpResult uit = client.Perform(r);
        EXPECT_EQ(uit.error, Error::TimedOut) << pad;
    }
}

TEST_P(HttpClientBothSchemes, ACancelFromAnotherThreadEndsAStalledExchangeAtOnce)
{
    LoopbackHttpServer server(Options());
    server.Stall("POST", "/stil");
    HttpClient client;
    Clock::time_point geannuleerd;
    std::thread stopper([&] {
        // Waiting until the server has seen the request ensures that Cancel hits an exchange in
        // progress, not one still to start. The time is stored before Cancel and read only after
        // join, so the two threads do not race on it.
        server.WaitForRequests(1);
        geannuleerd = Clock::now();
        client.Cancel();
    });
    const HttpResult uit = client.Perform(Post(server.Url(QStringLiteral("/stil"))));
    const auto klaar = Clock::now();
    stopper.join();
    EXPECT_EQ(uit.error, Error::Cancelled);
    // The 200 ms lies far below the 5000 ms exchange limit, so a client that noticed the cancel
    // only at its time-out would fail here.
    EXPECT_LT(klaar - geannuleerd, std::chrono::milliseconds(200));
    EXPECT_EQ(client.Perform(Post(server.Url(QStringLiteral("/stil")))).error, Error::Cancelled)
        << "a cancelled client starts nothing more";
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_P(HttpClientBothSchemes, ADownloadGoesToTheSink)
{
    LoopbackHttpServer server(Options());
    server.Serve("GET", "/pakket", 200, std::string(300'000, 'p'), "application/octet-stream");
    HttpClient client;
    // Post supplies the URL, CA and time limits; the method is then changed to GET.
    HttpRequest r = Post(server.Url(QStringLiteral("/pakket")));
    r.method = HttpRequest::Method::Get;
    qsizetype ontvangen = 0;
    // The sink adds up sizes, so the test does not depend on how the 300,000 bytes are divided
    // over calls. With a sink set, the result's own body stays empty.
    r.bodySink = [&](QByteArrayView stuk) {
        ontvangen += stuk.size();
        return true;
    };
    const HttpResult uit = client.Perform(r);
    EXPECT_EQ(uit.error, Error::None);
    EXPECT_EQ(ontvangen, 300'000);
    EXPECT_TRUE(uit.body.isEmpty());
}

// Parameterised tests defined further down are covered too, since googletest expands the
// instantiations when the run starts.
INSTANTIATE_TEST_SUITE_P(HttpEnHttps, HttpClientBothSchemes, testing::Bool(),
                         [](const auto& info) { return info.param ? "https" : "http"; });

TEST(HttpClient, CertificatesAreCheckedWithoutExceptionAndNeverRetriedInTheClear)
{
    struct Geval
    {
        const char* naam;
        bool vertrouwCa;
        std::vector<std::string> certificaatHosts;
    };
    const Geval gevallen[] = {
        {"untrusted", false, {"127.0.0.1", "127.0.0.2"}},
        {"other host", true, {"127.0.0.2"}},
    };
    for (const Geval& g : gevallen) {
        LoopbackHttpServer::Options o = Https();
        o.certificateHosts = g.certificaatHosts;
        LoopbackHttpServer server(o);
        server.Serve("POST", "/.*", 200, "geheim");
        HttpClient client;
        const HttpResult uit = client.Perform(Post(server.Url(QStringLiteral("/x")), "{}", g.vertrouwCa));
        EXPECT_EQ(uit.error, Error::Certificate) << g.naam << ": " << uit.errorText.toStdString();
        EXPECT_TRUE(uit.body.isEmpty()) << g.naam;
        // No request may be counted: the handshake has to fail before any part of the request is
        // sent.
        EXPECT_EQ(server.RequestCount(), 0u) << g.naam;
    }
}

TEST_P(HttpClientBothSchemes, ACancelBeforeTheFirstExchangeSendsNothing)
{
    LoopbackHttpServer server(Options());
    server.Serve("POST", "/ja", 200, "ja");
    HttpClient client;
    client.Cancel();
    EXPECT_EQ(client.Perform(Post(server.Url(QStringLiteral("/ja")))).error, Error::Cancelled);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_P(HttpClientBothSchemes, AClientMadeOnOneThreadSendsFromAnother)
{
    // As the program's workers do: made on the main thread, used on their own.
    LoopbackHttpServer server(Options());
    server.Serve("POST", "/ja", 200, "ja");
    HttpClient client;
    HttpResult uit;
    std::thread werker([&] { uit = client.Perform(Post(server.Url(QStringLiteral("/ja")))); });
    // The join comes before the checks because the worker writes the result they read.
    werker.join();
    EXPECT_EQ(uit.error, Error::None) << uit.errorText.toStdString();
    EXPECT_EQ(uit.body, "ja");
}

// True when a library whose file name holds the text is mapped into this process.
bool Geladen(const char* naam)
{
    // If the map cannot be opened the answer is false, which the library test below reports as
    // exit code 2.
    QFile kaart(QStringLiteral("/proc/self/maps"));
    return kaart.open(QIODevice::ReadOnly) && kaart.readAll().contains(naam);
}

TEST(HttpClient, TheHttpLibraryIsLoadedAtTheFirstExchangeNotBefore)
{
    // In a fresh process of its own: an earlier test's exchange would have loaded it here.
    const std::string stijl = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style starts the test binary again for the death test instead of only
    // forking. The previous style is put back at the end, as the flag holds for the whole process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step failed: 3 means the library was mapped from the start, 1 that
    // a bad address was accepted or already loaded it, 2 that the closed port gave another error
    // or left it unloaded. A refused connection is enough to need the library, so no server has to
    // run.
    EXPECT_EXIT(
        {
            if (Geladen("libcurl")) std::_Exit(3); // linked into the test: it cannot tell
            QString url;
            {
                LoopbackHttpServer weg;
                url = weg.Url(QStringLiteral("/"));
            }
            HttpClient client;
            const bool afgewezen = client.Perform(Post(QStringLiteral("geen adres"))).error == Error::BadAddress;
            if (!afgewezen || Geladen("libcurl")) std::_Exit(1);
            if (client.Perform(Post(url)).error != Error::Connect || !Geladen("libcurl")) std::_Exit(2);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, stijl);
}

TEST(HttpClient, OnlyHttpAndHttpsAddressesWithAHostAreTried)
{
    // The list covers other schemes, an http address with an empty host, text that is no URL and
    // an empty string.
    for (const char* adres : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1/", "http:///pad",
                              "geen adres", ""}) {
        HttpClient client;
        EXPECT_EQ(client.Perform(Post(QString::fromLatin1(adres))).error, Error::BadAddress) << adres;
    }
}

TEST(HttpClient, AClosedPortIsAConnectionFailure)
{
    QString url;
    {
        // The server lives only long enough to be given a port; once it is destroyed nothing
        // listens at the URL.
        LoopbackHttpServer server;
        url = server.Url(QStringLiteral("/"));
    }
    HttpClient client;
    const HttpResult uit = client.Perform(Post(url));
    EXPECT_EQ(uit.error, Error::Connect) << uit.errorText.toStdString();
    EXPECT_FALSE(uit.errorText.isEmpty());
}

TEST(HttpClient, TheEnvironmentsProxyIsNotUsedForTheLoopbackHost)
{
    // A proxy that does not exist: any use of it would fail the exchange.
    QString dood;
    {
        LoopbackHttpServer weg;
        dood = weg.Url();
    }
    LoopbackHttpServer server;
    server.Serve("POST", "/direct", 200, "ja");
    const QByteArray proxy = dood.toUtf8();
    // The http_proxy name is in lower case because libcurl ignores the upper-case form for plain
    // HTTP. The variables belong to the whole process, so they are removed right after the
    // exchange and before the checks.
    for (const char* naam : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"})
        setenv(naam, proxy.constData(), 1);
    HttpClient client;
    const HttpResult uit = client.Perform(Post(server.Url(QStringLiteral("/direct"))));
    for (const char* naam : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY"})
        unsetenv(naam);
    EXPECT_EQ(uit.error, Error::None) << uit.errorText.toStdString();
    EXPECT_EQ(uit.body, "ja");
}

} // namespace
