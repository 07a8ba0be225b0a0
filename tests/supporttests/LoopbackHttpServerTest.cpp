/*
 * Drives a LoopbackHttpServer with real libcurl requests and checks both sides: the reply the
 * client gets and the request the server recorded. Each test starts its own server, registers
 * handlers with Get or Serve, and builds the address with Url, since the port is known only from
 * the running server. Request blocks until the reply is in, so the recorded requests can be read
 * straight after it.
 */
#include "support/LoopbackHttpServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Look at code first: when no connection is made, status stays 0 and body stays empty.
struct Reply
{
    long status = 0;
    std::string body;
    CURLcode code = CURLE_OK;
};

// Called by libcurl once for each piece of the body, so it appends. Returning anything but the
// full byte count would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// A plain libcurl request; the tests only ever address 127.0.0.1.
Reply Request(const QString& url, const char* method = "GET", const std::string& body = {})
{
    Reply reply;
    CURL* curl = curl_easy_init();
    const std::string address = url.toStdString();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
    // The asterisk turns off proxies for all hosts, so a proxy set in the environment cannot catch
    // the loopback request.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_slist* headers = curl_slist_append(nullptr, "X-Stirwen: proef");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!body.empty()) {
        // libcurl keeps only the pointer, so body has to live until the transfer is done; the size
        // is counted in bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    reply.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    // The header list is used during the transfer and may be freed only after it.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

TEST(LoopbackHttpServer, AnswersWithTheRegisteredHandlerAndRecordsTheRequest)
{
    LoopbackHttpServer server;
    ASSERT_GT(server.Port(), 0);
    EXPECT_TRUE(server.Url(QStringLiteral("/a")).startsWith(QStringLiteral("http://127.0.0.1:")));
    // The group takes "kalender" from the path; the query "versie=3" is no part of the match and
    // arrives in params.
    server.Get(R"(/plugins/(\w+)\.xml)", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("<naam>" + request.matches[1].str() + "</naam>", "text/xml");
    });

    const Reply reply = Request(server.Url(QStringLiteral("/plugins/kalender.xml?versie=3")));
    ASSERT_EQ(reply.code, CURLE_OK);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "<naam>kalender</naam>");

    ASSERT_EQ(server.RequestCount(), 1u);
    const auto received = server.Requests().front();
    EXPECT_EQ(received.method, "GET");
    EXPECT_EQ(received.path, "/plugins/kalender.xml");
    EXPECT_EQ(received.params.find("versie")->second, "3");
    // Sent as "X-Stirwen", so the lookup has to ignore case.
    EXPECT_EQ(received.Header("x-stirwen"), "proef");
    EXPECT_EQ(received.remoteAddress, "127.0.0.1");
}

TEST(LoopbackHttpServer, RecordsThePostedBody)
{
    LoopbackHttpServer server;
    server.Serve("POST", "/api/match", 201, R"({"ok":true})", "application/json");
    const std::string body = "{\"persoon\":12,\"naam\":\"Jänsen\"}";
    const Reply reply = Request(server.Url(QStringLiteral("/api/match")), "POST", body);
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, R"({"ok":true})");
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests().front().body, body);
}

TEST(LoopbackHttpServer, UnknownPathsAndMethodsGet404AndAreStillRecorded)
{
    LoopbackHttpServer server;
    server.Serve("GET", "/bestaat", 200, "ja");
    EXPECT_EQ(Request(server.Url(QStringLiteral("/bestaat-niet"))).status, 404);
    EXPECT_EQ(Request(server.Url(QStringLiteral("/bestaat")), "DELETE").status, 404);
    EXPECT_EQ(Request(server.Url(QStringLiteral("/bestaat/x"))).status, 404)
        << "the pattern matches whole paths";
    // The two unknown paths and the DELETE, each answered with 404.
    EXPECT_EQ(server.RequestCount(), 3u);
}

TEST(LoopbackHttpServer, HandlersCanBeReplacedWhileItRuns)
{
    LoopbackHttpServer server;
    server.Serve("GET", "/versie", 200, "1.0");
    EXPECT_EQ(Request(server.Url(QStringLiteral("/versie"))).body, "1.0");
    server.Serve("GET", "/versie", 503, "bezig");
    const Reply reply = Request(server.Url(QStringLiteral("/versie")));
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body, "bezig");
}

TEST(LoopbackHttpServer, WaitForRequestsSeesRequestsFromOtherThreads)
{
    LoopbackHttpServer server;
    server.Serve("GET", "/ping", 200, "pong");
    std::thread client([&] { Request(server.Url(QStringLiteral("/ping"))); });
    EXPECT_TRUE(server.WaitForRequests(1));
    // Joined before the server goes, since the thread uses it by reference.
    client.join();
    // Only one request was made, so waiting for a second has to run out.
    EXPECT_FALSE(server.WaitForRequests(2, 50));
}

TEST(LoopbackHttpServer, StopsWhenItGoesOutOfScope)
{
    QString url;
    {
        LoopbackHttpServer server;
        url = server.Url(QStringLiteral("/"));
    }
    const Reply reply = Request(url);
    EXPECT_EQ(reply.code, CURLE_COULDNT_CONNECT);
}

} // namespace
