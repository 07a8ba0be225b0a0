// The messages to the broker byte for byte, the match-list address, which
// service addresses count as configured, and the request JSON inside a message.

#include "online/BrokerBerichten.h"
#include "support/BronMap.h"

#include "base/nsStirwen.h"
#include "online/MatchingRequestJson.h"
#include "online/OnlineBoom.h"
#include "online/OnlineDiensten.h"
#include "settings/Nsprogrammasettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace BrokerBerichten;

namespace {

// Checks the text sent to the broker, the addresses it is sent to and the conditions under which
// no request is made. The first tests pass settings and tokens as arguments and compare whole
// messages or addresses literally, so a change of one byte fails. The BrokerVerzoeken fixture then
// runs the same builders through a loaded tree and the program-wide settings, which it saves and
// restores around each test. The last test reads the program's own sources and looks for service
// hosts written into them.
#define G "0123ABCD-4567-89EF-0123-456789ABCDEF"
// The same value as the text in G, field by field; the last eight bytes are the final two groups
// in order. The fixture stores it in the tree, and the messages must then show G.
constexpr StamboomGuid kGuid{0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

// The defaults of the user settings.
nsStirwenSettings::TPreferencesOnlineServicesMyHeritage Standaard()
{
    // The fields are written out here so that the expected texts do not depend on the settings
    // present when the tests run. With these values a message holds Offline false, Error 200,
    // confidence 10 and match type all.
    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage s;
    s.Type = 0;
    s.MatchesPending = true;
    s.MatchesConfirmed = false;
    s.MatchesRejected = false;
    s.MinimalConfidence = 10;
    s.CallMyHeritageFromStirwen = true;
    s.MyHeritageOffline = false;
    s.MyHeritageError = 200;
    return s;
}

// The opening stops just before the type number: a token request continues with 5, a matching
// request with 3.
const char kKop[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Message><MessageType>";
// G is a macro because it has to be pasted into a string literal here. The hexadecimal escape ends
// at the "<" that follows it; a hexadecimal digit in that place would be read as part of the
// escape.
const char kAfzender[] = "</MessageType>\x0A\x0D<ServiceProvider>1</ServiceProvider><UserId>" G
                         "</UserId><Reference>12</Reference>";

TEST(BrokerBerichten, QuarnSettingsFollowTheSettings)
{
    struct Geval
    {
        // Changes the default settings for one row; left empty, the row tests the defaults.
        std::function<void(nsStirwenSettings::TPreferencesOnlineServicesMyHeritage&)> zet;
        const char* xml;
    };
    // Types 0, 1 and 2 give all, record_matches and smart_matches. For another number, here 3 and
    // -1, the MatchType element is left out altogether instead of being sent empty.
    const Geval gevallen[] = {
        {{},
         "<QuarnSettings><Offline>false</Offline><Error>200</Error><MinimalMatchConfidence>10</"
         "MinimalMatchConfidence>"
         "<MatchType>all</MatchType></QuarnSettings>"},
        {[](auto& s) { s.Type = 1; }, "<QuarnSettings><Offline>false</Offline><Error>200</"
                                      "Error><MinimalMatchConfidence>10</MinimalMatchConfidence>"
                                      "<MatchType>record_matches</MatchType></QuarnSettings>"},
        {[](auto& s) { s.Type = 2; }, "<QuarnSettings><Offline>false</Offline><Error>200</"
                                      "Error><MinimalMatchConfidence>10</MinimalMatchConfidence>"
                                      "<MatchType>smart_matches</MatchType></QuarnSettings>"},
        {[](auto& s) { s.Type = 3; }, "<QuarnSettings><Offline>false</Offline><Error>200</"
                                      "Error><MinimalMatchConfidence>10</MinimalMatchConfidence>"
                                      "</QuarnSettings>"},
        {[](auto& s) { s.Type = -1; }, "<QuarnSettings><Offline>false</Offline><Error>200</"
                                       "Error><MinimalMatchConfidence>10</MinimalMatchConfidence>"
                                       "</QuarnSettings>"},
        {[](auto& s) { s.MyHeritageOffline = true, s.MyHeritageError = 503, s.MinimalConfidence = 37; },
         "<QuarnSettings><Offline>true</Offline><Error>503</Error><MinimalMatchConfidence>37</"
         "MinimalMatchConfidence>"
         "<MatchType>all</MatchType></QuarnSettings>"},
        // The match statuses are filters of the match list, not of the message.
        {[](auto& s) { s.MatchesPending = false, s.MatchesConfirmed = true, s.MatchesRejected = true; },
         "<QuarnSettings><Offline>false</Offline><Error>200</Error><MinimalMatchConfidence>10</"
         "MinimalMatchConfidence>"
         "<MatchType>all</MatchType></QuarnSettings>"},
    };
    for (const Geval& g : gevallen) {
        nsStirwenSettings::TPreferencesOnlineServicesMyHeritage s = Standaard();
        // Calling an empty std::function throws, so the row without a change has to be skipped
        // here.
        if (g.zet) g.zet(s);
        EXPECT_EQ(QuarnSettingsXml(s), QByteArray(g.xml));
        EXPECT_EQ(TokenAanvraag(QStringLiteral(G), 12, s),
                  QByteArray(kKop) + "5" + kAfzender + g.xml + "</Message>");
        // The JSON goes in unescaped, behind the settings, which is why some texts have to be
        // refused further down.
        EXPECT_EQ(MatchingAanvraag(QStringLiteral(G), 12, R"({"a" : "b"})", s),
                  QByteArray(kKop) + "3" + kAfzender + g.xml + R"(<JSON>{"a" : "b"}</JSON></Message>)");
    }
    // The variant without an argument reads the program-wide settings. They are put back
    // afterwards, and the check in between is an EXPECT so that a failure does not skip the
    // restoring.
    const auto oud = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage = Standaard();
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage.Type = 2;
    EXPECT_TRUE(QuarnSettingsXml().contains("<MatchType>smart_matches</MatchType>"));
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage = oud;
}

TEST(BrokerBerichten, TheMessageTypeIsFollowedByLineFeedThenCarriageReturn)
{
    const QByteArray bericht = TokenAanvraag(QStringLiteral(G), 7, Standaard());
    // The sizeof of a literal counts its closing zero, hence the 1 taken off to land just behind
    // the tag.
    const qsizetype na = bericht.indexOf("</MessageType>") + qsizetype(sizeof "</MessageType>") - 1;
    EXPECT_EQ(bericht.mid(na, 2), QByteArray("\x0A\x0D"));
    // The pair after the message type is the one line break in the whole message, and its order is
    // the reverse of the usual carriage return and line feed.
    EXPECT_EQ(bericht.count('\n') + bericht.count('\r'), 2);
    EXPECT_EQ(bericht.count(' '), 2); // both inside the XML declaration

    // The buffer is one longer than the message: the text itself and a closing zero byte.
    const std::vector<char> buffer = MetNul(bericht);
    ASSERT_EQ(buffer.size(), std::size_t(bericht.size()) + 1);
    EXPECT_EQ(buffer.back(), '\0');
    EXPECT_EQ(QByteArray(buffer.data(), qsizetype(buffer.size() - 1)), bericht);
}

TEST(BrokerBerichten, AJsonThatWouldBreakTheMessageIsRefused)
{
    // A "<" or "&" would be read as markup, since the document is placed in the message as it is.
    // The answer is then empty rather than a repaired text.
    for (const char* json : {R"({"n" : "</JSON>"})", R"({"n" : "a<b"})", R"({"n" : "a & b"})"})
        EXPECT_FALSE(MatchingAanvraag(QStringLiteral(G), 1, json, Standaard())) << json;
    // ">" and escaped forms are carried as they stand.
    for (const char* json : {R"({"n" : "a>b"})", R"({"n" : "\u003c/JSON\u003e \u0026"})"}) {
        // A bare ">" is allowed in XML text. The escapes are written in raw literals, so the
        // message carries the backslash and the digits themselves and the XML reader sees no
        // markup in them.
        const auto bericht = MatchingAanvraag(QStringLiteral(G), 1, json, Standaard());
        ASSERT_TRUE(bericht) << json;
        EXPECT_TRUE(bericht->contains("<JSON>" + QByteArray(json) + "</JSON>"));
    }
}

TEST(BrokerBerichten, MatchListAddressCarriesTokenAndFilters)
{
    const std::string id = "0123456789abcdef0123456789abcdef";
    const QString basis = QStringLiteral("https://familygraph.example.org");
    // The part that the rows share, up to the token's value; staart supplies the rest.
    const QString voor = basis + "/matchingrequest-" + QString::fromStdString(id) + "?bearer_token=";
    MyHeritageAccessToken token;
    token.token = QStringLiteral("abc123");
    token.valid = true;
    struct Geval
    {
        std::function<void(nsStirwenSettings::TPreferencesOnlineServicesMyHeritage&, MyHeritageAccessToken&)>
            zet;
        const char* staart;
    };
    // The chosen statuses are joined by commas in the fixed order pending, confirmed, rejected;
    // with none chosen the key remains with an empty value. An invalid token is left out although
    // its text is still filled. Characters with a meaning in a query are percent-encoded, so "a&b"
    // becomes "a%26b".
    const Geval gevallen[] = {
        {{}, "abc123&match_status=pending&minimal_match_confidence=10&list_matches=1"},
        {[](auto& s, auto&) { s.MatchesPending = false; },
         "abc123&match_status=&minimal_match_confidence=10&list_matches=1"},
        {[](auto& s, auto&) { s.MatchesPending = false, s.MatchesRejected = true; },
         "abc123&match_status=rejected&minimal_match_confidence=10&list_matches=1"},
        {[](auto& s, auto&) {
             s.MatchesPending = false, s.MatchesConfirmed = true, s.MatchesRejected = true;
         },
         "abc123&match_status=confirmed,rejected&minimal_match_confidence=10&list_matches=1"},
        {[](auto& s, auto&) {
             s.MatchesConfirmed = true, s.MatchesRejected = true, s.MinimalConfidence = 55;
         },
         "abc123&match_status=pending,confirmed,rejected&minimal_match_confidence=55&list_matches=1"},
        {[](auto&, auto& t) { t.valid = false; },
         "&match_status=pending&minimal_match_confidence=10&list_matches=1"},
        {[](auto&, auto& t) { t.token = QStringLiteral("a&b#c+d=e f/g"); },
         "a%26b%23c%2Bd%3De%20f%2Fg&match_status=pending&minimal_match_confidence=10&list_matches=1"},
    };
    for (const Geval& g : gevallen) {
        nsStirwenSettings::TPreferencesOnlineServicesMyHeritage s = Standaard();
        MyHeritageAccessToken t = token;
        if (g.zet) g.zet(s, t);
        const QString adres = MatchLijstAdres(basis, id, t, s);
        EXPECT_EQ(adres, voor + QLatin1String(g.staart));
        // Whatever the token holds, the query keeps its keys.
        const QUrl url(adres, QUrl::StrictMode);
        // Strict mode makes a badly encoded address invalid instead of quietly repairing it. An
        // unencoded "#" would show up as a fragment, and an unencoded "&" would cut the token
        // short in the check after that.
        ASSERT_TRUE(url.isValid()) << adres.toStdString();
        EXPECT_FALSE(url.hasFragment());
        EXPECT_EQ(QUrlQuery(url).queryItemValue("bearer_token", QUrl::FullyDecoded),
                  t.valid ? t.token : QString());
        EXPECT_EQ(QUrlQuery(url).queryItemValue("list_matches"), QStringLiteral("1"));
    }
    // No base, or no proper request id: no address.
    EXPECT_TRUE(MatchLijstAdres(QString(), id, token, Standaard()).isEmpty());
    // The id becomes part of the path. Refused are an empty one, capitals, 33 characters where 32
    // are accepted above, and one with a slash.
    for (const std::string& fout :
         {std::string(), std::string("ABC"), std::string(33, 'a'), std::string("a/b")})
        EXPECT_TRUE(MatchLijstAdres(basis, fout, token, Standaard()).isEmpty()) << fout;
}

TEST(BrokerBerichten, OnlyHttpsOrTheLoopbackHostIsAServiceAddress)
{
    struct Geval
    {
        const char* ingesteld;
        const char* basis;
    };
    // Spaces around the address and a final slash are dropped, and a port is kept. Plain http
    // passes for a loopback host alone, compared as a whole: "localhost.example.org" merely begins
    // like one and is refused. A user name, path, query or fragment also gives an empty result,
    // the same as an address that was not configured.
    const Geval gevallen[] = {
        {"https://familygraph.example.org", "https://familygraph.example.org"},
        {" https://familygraph.example.org/ ", "https://familygraph.example.org"},
        {"https://familygraph.example.org:8443", "https://familygraph.example.org:8443"},
        {"http://localhost:49874", "http://localhost:49874"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"", ""},
        {"http://familygraph.example.org", ""},
        {"http://127.0.0.1.example.org", ""},
        {"http://localhost.example.org", ""},
        {"ftp://familygraph.example.org", ""},
        {"https://", ""},
        {"https:///pad", ""},
        {"familygraph.example.org", ""},
        {"https://user:pw@familygraph.example.org", ""},
        {"https://familygraph.example.org/api", ""},
        {"https://familygraph.example.org?x=1", ""},
        {"https://familygraph.example.org#x", ""},
        {"javascript:alert(1)", ""},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(OnlineDiensten::ServiceBasis(QString::fromUtf8(g.ingesteld)), QString::fromUtf8(g.basis))
            << g.ingesteld;
}

// The requests as the processing asks for them: only to allowed addresses.
class BrokerVerzoeken : public OnlineBoom
{
protected:
    void SetUp() override
    {
        // The base creates the tree, so its id can be set only after this call.
        OnlineBoom::SetUp();
        boom->Eigenschappen.BoomId = kGuid;
        m_url = nsStirwen::QuarnServerUrl();
        m_dienst = Nsprogrammasettings::ProgramSettings.OnlineService;
        m_mh = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
        // Set after the old values have been saved. The requests take no settings argument and
        // read these instead.
        nsStirwenSettings::PreferencesOnlineServicesMyHeritage = Standaard();
    }
    void TearDown() override
    {
        // The address and both settings are shared by the whole process; left changed, they would
        // leak into tests that run later.
        nsStirwen::ZetQuarnServerUrl(m_url);
        Nsprogrammasettings::ProgramSettings.OnlineService = m_dienst;
        nsStirwenSettings::PreferencesOnlineServicesMyHeritage = m_mh;
        OnlineBoom::TearDown();
    }

private:
    QString m_url;
    Nsprogrammasettings::TOnlineService m_dienst;
    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage m_mh;
};

TEST_F(BrokerVerzoeken, NothingIsBuiltWithoutAnAllowedAddress)
{
    using U = Verzoek::Uitkomst;
    struct Geval
    {
        const char* broker;
        U uitkomst;
    };
    // Unlike the base address tested above, the broker's address may have a path and is used
    // unchanged. The scheme rule is the same: https, or http to a loopback host.
    const Geval gevallen[] = {{"https://broker.example.org/Quarnserver.ashx", U::Klaar},
                              {"http://localhost:49874/Quarnserver.ashx", U::Klaar},
                              {"http://broker.example.org/Quarnserver.ashx", U::NietIngesteld},
                              {"ftp://broker.example.org/Quarnserver.ashx", U::NietIngesteld},
                              {"", U::NietIngesteld}};
    for (const Geval& g : gevallen) {
        nsStirwen::ZetQuarnServerUrl(QString::fromUtf8(g.broker));
        // Both requests are built while this row's address is set. Without an allowed address,
        // address and body stay empty, so there is nothing left to send by mistake.
        for (const Verzoek& v : {TokenVerzoek(*boom, 12), MatchingVerzoek(*boom, 12, R"({"a" : 1})")}) {
            EXPECT_EQ(v.uitkomst, g.uitkomst) << g.broker;
            EXPECT_EQ(v.adres, g.uitkomst == U::Klaar ? QString::fromUtf8(g.broker) : QString());
            EXPECT_EQ(v.body.empty(), g.uitkomst != U::Klaar);
        }
    }
    nsStirwen::ZetQuarnServerUrl(QStringLiteral("https://broker.example.org/Quarnserver.ashx"));
    const Verzoek token = TokenVerzoek(*boom, 12);
    // The body is the message with its closing zero byte, made from the tree's own id and the
    // program-wide settings.
    EXPECT_EQ(token.body, MetNul(TokenAanvraag(QStringLiteral(G), 12, Standaard())));
    // The address is allowed at this point, so the outcome is Geweigerd, about the content, and
    // not NietIngesteld, about the configuration.
    EXPECT_EQ(MatchingVerzoek(*boom, 12, "{\"n\" : \"</JSON>\"}").uitkomst, U::Geweigerd);

    MyHeritageAccessToken t;
    t.token = QStringLiteral("tok");
    t.valid = true;
    const std::string id = "00ff";
    struct Lijst
    {
        const char* matching;
        U uitkomst;
    };
    for (const Lijst& l : {Lijst{"https://familygraph.example.org", U::Klaar}, Lijst{"", U::NietIngesteld},
                           Lijst{"http://familygraph.example.org", U::NietIngesteld},
                           Lijst{"ftp://familygraph.example.org", U::NietIngesteld}}) {
        Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl = QString::fromUtf8(l.matching);
        const Verzoek v = MatchLijstVerzoek(id, t, R"({"a" : 1})");
        EXPECT_EQ(v.uitkomst, l.uitkomst) << l.matching;
        if (l.uitkomst == U::Klaar) {
            EXPECT_EQ(v.adres,
                      QStringLiteral("https://familygraph.example.org/matchingrequest-00ff?bearer_token=tok"
                                     "&match_status=pending&minimal_match_confidence=10&list_matches=1"));
            // The match list gets the bare JSON with a closing zero, not the XML message around
            // it.
            EXPECT_EQ(v.body, MetNul(R"({"a" : 1})"));
        }
    }
    // The loop ended on an ftp address. A usable one has to be set again, so that the refusal
    // below concerns the id "XYZ" and not the address.
    Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl =
        QStringLiteral("https://familygraph.example.org");
    EXPECT_EQ(MatchLijstVerzoek("XYZ", t, "{}").uitkomst, U::Geweigerd);
}

TEST_F(BrokerVerzoeken, AwkwardNamesLeaveTheMessageWellFormedWithTheDocumentInside)
{
    // The names hold the very characters that MatchingAanvraag refuses. That a message comes back
    // at all shows that the JSON builder has written them in escaped form.
    Mens(1, GeslachtMan, QStringLiteral("Ali</JSON>"), QStringLiteral("O'Brien & <Zn>"));
    Laad();
    MatchingRequestOpties opties;
    opties.PartnerId = QStringLiteral("partner-1");
    opties.PrivacyFilter = false;
    const std::optional<QByteArray> doc = BuildMatchingRequestJson(*boom, *Laden(1), opties);
    ASSERT_TRUE(doc);
    const std::optional<QByteArray> bericht = MatchingAanvraag(QStringLiteral(G), 1, *doc, Standaard());
    ASSERT_TRUE(bericht);
    QXmlStreamReader xml(*bericht);
    QString json;
    while (!xml.atEnd()) {
        xml.readNext();
        // If a raw end tag had slipped through, the element would stop halfway the name and json
        // would be shorter than the document. The comparison at the end therefore shows that the
        // document survives the trip through an XML reader unchanged.
        if (xml.isStartElement() && xml.name() == QLatin1String("JSON")) json = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(json.toUtf8(), *doc);
}

TEST(BrokerBerichten, TheSourcesHoldNoServiceHost)
{
    // Hosts of the services are configuration: no address of either service
    // with a host stands in the program's sources, except the loopback host of
    // a local broker, and the online library names no host at all.
    // As in MatchNamesTest: the source folder from the environment or from this file's place.
    const QString bron = BronMap();
    // An ASSERT, because a wrong folder would contain no sources and the test would pass without
    // having read one.
    ASSERT_TRUE(QFileInfo::exists(bron + QStringLiteral("/src/online"))) << bron.toStdString();
    const QRegularExpression adres(QStringLiteral(R"(https?://([A-Za-z0-9.-]+)([^\s"]*))"));
    QStringList gevonden;
    QDirIterator it(bron + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be read fails the test, since skipping it would hide whatever address
        // it holds.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const bool online = it.filePath().contains(QStringLiteral("/src/online/"));
        const QString tekst = QString::fromUtf8(f.readAll());
        for (auto m = adres.globalMatch(tekst); m.hasNext();) {
            const QRegularExpressionMatch treffer = m.next();
            const QString host = treffer.captured(1), rest = treffer.captured(2);
            // Outside the online folder an address counts when its remainder names one of the two
            // services, so unrelated links elsewhere are left alone.
            const bool dienst = rest.contains(QStringLiteral("Quarnserver")) ||
                                rest.contains(QStringLiteral("matchingrequest"));
            if ((online || dienst) && !OnlineDiensten::IsLoopbackHost(host))
                gevonden << it.filePath() + QStringLiteral(": ") + treffer.captured(0);
        }
    }
    // The addresses found are collected first, so one failure lists them all with their files.
    EXPECT_TRUE(gevonden.isEmpty()) << gevonden.join(QLatin1Char('\n')).toStdString();
}

} // namespace
