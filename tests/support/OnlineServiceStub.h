#pragma once
// Both online services on one loopback server, for the online tests: the
// broker at its path and the match lists at theirs. Each service answers as the
// test scripts it (status, headers, content type, body, delay), one scripted
// answer per request in order, the last one again once the script runs out;
// every request is kept with its raw query. The reply shapes the program relies
// on are at hand as texts.

#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class OnlineServiceStub
{
public:
    struct Antwoord
    {
        int status = 200;
        httplib::Headers headers;
        std::string contentType = "text/xml";
        std::string body;
        int vertragingMs = 0;
    };
    struct Verzoek
    {
        std::string pad;
        std::string query; // as sent, still percent-encoded
        std::string body;
        httplib::Headers headers;
    };

    OnlineServiceStub() : OnlineServiceStub(LoopbackHttpServer::Options{}) {}
    // Over HTTPS, or on the other loopback host, as the options say.
    explicit OnlineServiceStub(LoopbackHttpServer::Options options);
    OnlineServiceStub(const OnlineServiceStub&) = delete;
    OnlineServiceStub& operator=(const OnlineServiceStub&) = delete;

    // The broker's endpoint, and the base of the match lists (scheme and host).
    QString BrokerUrl() const;
    QString MatchingBasis() const;

    void BrokerAntwoord(Antwoord antwoord);
    void MatchLijstAntwoord(Antwoord antwoord);
    // Answers made from each request (on the server's thread) in place of the
    // script; none: the script again.
    using Maker = std::function<Antwoord(const Verzoek& verzoek)>;
    void BrokerMaker(Maker maker);
    void MatchLijstMaker(Maker maker);
    // Drops the scripts of both services (the requests stay recorded).
    void WisScripts();

    // The server itself, for answers the script cannot give (a stall, a drip).
    LoopbackHttpServer& Server() { return m_server; }

    std::vector<Verzoek> BrokerVerzoeken() const;
    std::vector<Verzoek> MatchLijstVerzoeken() const;

    // ---- the reply shapes
    // The broker's envelope of type 4 (matches) or 5 (a token) around json.
    static std::string Envelop(int type, const std::string& json);
    static std::string Token(const std::string& token, int levensduurMinuten);
    static std::string Fout(int fout, const std::string& beschrijving, int wachtSeconden = -1);
    // A match reply of the request id with its counts and value-adds.
    static std::string Matches(const std::string& requestId, const std::string& individualId);
    static Antwoord Json(const std::string& body, int status = 200);
    static Antwoord Xml(const std::string& body, int status = 200);

private:
    struct Dienst
    {
        std::deque<Antwoord> script;
        Maker maker;
        std::vector<Verzoek> verzoeken;
    };
    void Beantwoord(Dienst& dienst, const httplib::Request& request, httplib::Response& response);

    mutable std::mutex m_mutex;
    Dienst m_broker;
    Dienst m_matching;
    LoopbackHttpServer m_server;
};
