// The stub of both online services serves each reply shape the program relies
// on, and the reply readers take each as they should.

#include "support/OnlineServiceStub.h"
#include "online/BrokerBerichten.h"
#include "online/QuarnAntwoord.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// What a POST brought back. A status of 0 means that no HTTP reply arrived at all, so it cannot be
// mistaken for an answer of the stub.
struct Ontvangen
{
    int status = 0;
    std::string body;
    httplib::Headers headers;
};

// A POST as the worker makes it: the body with Content-Type "UTF-8".
Ontvangen Post(const QString& adres, const std::string& body)
{
    const QUrl url(adres);
    httplib::Client client(url.host().toStdString(), url.port());
    std::string doel = url.path(QUrl::FullyEncoded).toStdString();
    // The client takes path and query as one target. Both stay percent-encoded, so that an escaped
    // character such as %26 does not turn into a separator on the way.
    if (url.hasQuery()) doel += "?" + url.query(QUrl::FullyEncoded).toStdString();
    const httplib::Result r = client.Post(doel, body, "UTF-8");
    Ontvangen o;
    if (!r) return o;
    o.status = r->status;
    o.body = r->body;
    o.headers = r->headers;
    return o;
}

// Gives a header's value, or an empty string when it is absent; a missing header and an empty one
// therefore look the same to the caller.
std::string Kop(const httplib::Headers& koppen, const std::string& naam)
{
    const auto it = koppen.find(naam);
    return it == koppen.end() ? std::string() : it->second;
}

QuarnAntwoord::Uitkomst Lees(const std::string& body, std::int32_t soort, bool callPublic,
                             MyHeritageRateLimiting& limiet)
{
    // The view does not copy the body, so the string must stay alive during the call. The size
    // goes along with the pointer, so reading does not depend on a closing zero.
    return QuarnAntwoord::VerwerkAntwoord(QByteArrayView(body.data(), qsizetype(body.size())), soort,
                                          callPublic, {}, limiet);
}

TEST(OnlineServiceStub, ServesTheBrokerScriptInOrderAndRecordsTheMessages)
{
    using S = OnlineServiceStub;
    S stub;
    stub.BrokerAntwoord(S::Xml(S::Envelop(5, S::Token("tok", 60))));
    stub.BrokerAntwoord(S::Xml(S::Envelop(4, S::Matches("00ff", "GUID-12"))));
    // The waits differ on purpose of telling them apart: 15 in the body and 20 in the header. The
    // check further down reads the header.
    S::Antwoord wacht = S::Json(S::Fout(429, "te veel", 15), 429);
    wacht.headers.emplace("Retry-After", "20");
    stub.BrokerAntwoord(wacht);
    stub.BrokerAntwoord(S::Xml(std::string(), 500));

    MyHeritageRateLimiting limiet;
    const Ontvangen token = Post(stub.BrokerUrl(), "<Message>5</Message>");
    EXPECT_EQ(token.status, 200);
    const QuarnAntwoord::Uitkomst t = Lees(token.body, 5, true, limiet);
    ASSERT_TRUE(t.antwoord);
    EXPECT_EQ(t.antwoord->accessToken.token, QStringLiteral("tok"));

    // The stub does not look at what is sent: the second POST gets the second scripted answer,
    // whatever its body says. The reader is told separately which kind of reply to expect, here 4.
    const Ontvangen matches = Post(stub.BrokerUrl(), "<Message>3</Message>");
    const QuarnAntwoord::Uitkomst m = Lees(matches.body, 4, false, limiet);
    ASSERT_TRUE(m.antwoord);
    // The person number is taken from the individual id in the reply: "GUID-12" gives 12.
    EXPECT_EQ(m.antwoord->match.personNumber, 12);
    EXPECT_EQ(m.antwoord->valueAdds.size(), 2u);

    const Ontvangen te_veel = Post(stub.BrokerUrl(), "x");
    EXPECT_EQ(te_veel.status, 429);
    EXPECT_EQ(Kop(te_veel.headers, "Retry-After"), "20");
    EXPECT_EQ(Kop(te_veel.headers, "Content-Type"), "application/json");
    // The last answer stays once the script runs out.
    EXPECT_EQ(Post(stub.BrokerUrl(), "y").status, 500);
    EXPECT_EQ(Post(stub.BrokerUrl(), "z").status, 500);

    const std::vector<S::Verzoek> verzoeken = stub.BrokerVerzoeken();
    // Five requests against four scripted answers, since the last one is served twice. The assert
    // comes first because the lines below index into the list.
    ASSERT_EQ(verzoeken.size(), 5u);
    EXPECT_EQ(verzoeken[0].pad, "/Quarnserver.ashx");
    EXPECT_EQ(verzoeken[0].body, "<Message>5</Message>");
    EXPECT_EQ(Kop(verzoeken[0].headers, "Content-Type"), "UTF-8");
    // The two services keep separate records, so traffic to the broker does not show up as
    // match-list requests.
    EXPECT_TRUE(stub.MatchLijstVerzoeken().empty());
}

TEST(OnlineServiceStub, ServesTheMatchListWithItsQueryAndDelay)
{
    using S = OnlineServiceStub;
    S stub;
    S::Antwoord lijst = S::Json(S::Matches("0123456789abcdef0123456789abcdef", "GUID-7"));
    lijst.headers.emplace("X-Rate-Limit-Remaining", "7");
    lijst.vertragingMs = 50;
    stub.MatchLijstAntwoord(lijst);

    MyHeritageAccessToken token;
    // The ampersand tests the escaping: unescaped it would end the bearer_token value after "a"
    // and start a new parameter. In the recorded query it must read a%26b.
    token.token = QStringLiteral("a&b");
    token.valid = true;
    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage instellingen;
    instellingen.MatchesPending = true;
    instellingen.MinimalConfidence = 10;
    const QString adres = BrokerBerichten::MatchLijstAdres(
        stub.MatchingBasis(), "0123456789abcdef0123456789abcdef", token, instellingen);
    const Ontvangen o = Post(adres, R"({"a" : 1})");
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(Kop(o.headers, "X-Rate-Limit-Remaining"), "7");
    MyHeritageRateLimiting limiet;
    const QuarnAntwoord::Uitkomst u = Lees(o.body, 4, true, limiet);
    ASSERT_TRUE(u.antwoord);
    EXPECT_EQ(u.antwoord->match.personNumber, 7);
    // The id in the reply body comes back from the parsed match, next to the person number 7 out
    // of "GUID-7".
    EXPECT_EQ(u.antwoord->match.GetRequestId(), "0123456789abcdef0123456789abcdef");

    const std::vector<S::Verzoek> verzoeken = stub.MatchLijstVerzoeken();
    ASSERT_EQ(verzoeken.size(), 1u);
    EXPECT_EQ(verzoeken[0].pad, "/matchingrequest-0123456789abcdef0123456789abcdef");
    EXPECT_EQ(verzoeken[0].query,
              "bearer_token=a%26b&match_status=pending&minimal_match_confidence=10&list_matches=1");
    EXPECT_EQ(verzoeken[0].body, R"({"a" : 1})");
    // Without a script, and at any other path, the service is absent.
    EXPECT_EQ(Post(stub.BrokerUrl(), "x").status, 404);
    // The match list does have a script in this test, so this 404 comes from the path and not from
    // a lack of answers.
    EXPECT_EQ(Post(stub.MatchingBasis() + "/matchingrequest-XYZ", "x").status, 404);
}

TEST(OnlineServiceStub, ErrorRepliesOfBothServices)
{
    using S = OnlineServiceStub;
    struct Geval
    {
        S::Antwoord antwoord;
        int status;
    };
    S::Antwoord onbeschikbaar = S::Xml("", 503);
    onbeschikbaar.headers.emplace("Retry-After", "30");
    const Geval gevallen[] = {{S::Json(S::Fout(2, "ongeldig token"), 401), 401},
                              {S::Json(S::Fout(400, "slecht"), 400), 400},
                              {onbeschikbaar, 503},
                              {S::Xml("<html>500</html>", 500), 500}};
    for (const Geval& g : gevallen) {
        // A new stub for each case: scripted answers are served in order, so an answer left from
        // the case before would otherwise come first.
        S stub;
        stub.MatchLijstAntwoord(g.antwoord);
        const Ontvangen o = Post(stub.MatchingBasis() + "/matchingrequest-ab", "{}");
        EXPECT_EQ(o.status, g.status);
        // Error replies must arrive unchanged, body and headers included, because the readers take
        // their error number and waiting time from them. The 503 case has an empty body.
        EXPECT_EQ(o.body, g.antwoord.body);
        for (const auto& [naam, waarde] : g.antwoord.headers)
            EXPECT_EQ(Kop(o.headers, naam), waarde);
    }
    MyHeritageRateLimiting limiet;
    // No HTTP here: the error body goes straight to the reader. An error reply still counts as a
    // readable answer, with its number in the error field, and is not reported as a missing one.
    const QuarnAntwoord::Uitkomst u = Lees(S::Fout(2, "ongeldig token"), 4, true, limiet);
    ASSERT_TRUE(u.antwoord);
    EXPECT_EQ(u.antwoord->error, 2);
}

} // namespace
