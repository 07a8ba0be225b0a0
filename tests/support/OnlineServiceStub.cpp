/*
 * Two POST routes on one loopback server lead to the same handler, each with its own state: a
 * script, an optional maker and a log of requests. The handler runs on the server's thread while
 * the test fills scripts and reads logs from its own, so one mutex guards the state of both
 * services. A test queues answers or sets a maker, lets the program call the URLs, then reads
 * copies of the logs. The static helpers build the reply texts and wrap them as answers.
 */
#include "support/OnlineServiceStub.h"

#include "online/OnlineDiensten.h"

#include <chrono>
#include <thread>

OnlineServiceStub::OnlineServiceStub(LoopbackHttpServer::Options options) : m_server(std::move(options))
{
    m_server.Post(
        std::string(OnlineDiensten::kBrokerPad),
        [this](const httplib::Request& rq, httplib::Response& rs) { Beantwoord(m_broker, rq, rs); });
    // The match list of any request id.
    std::string lijst = OnlineDiensten::kMatchLijstPad;
    // The server takes the path as a regular expression: one to 32 lowercase hex digits must
    // follow, so an id with capitals does not reach this handler.
    lijst += "[0-9a-f]{1,32}";
    m_server.Post(
        lijst, [this](const httplib::Request& rq, httplib::Response& rs) { Beantwoord(m_matching, rq, rs); });
}

QString OnlineServiceStub::BrokerUrl() const
{
    return m_server.Url(QString::fromLatin1(OnlineDiensten::kBrokerPad));
}

QString OnlineServiceStub::MatchingBasis() const
{
    return m_server.Url();
}

void OnlineServiceStub::BrokerAntwoord(Antwoord antwoord)
{
    std::lock_guard lock(m_mutex);
    m_broker.script.push_back(std::move(antwoord));
}

void OnlineServiceStub::MatchLijstAntwoord(Antwoord antwoord)
{
    std::lock_guard lock(m_mutex);
    m_matching.script.push_back(std::move(antwoord));
}

void OnlineServiceStub::BrokerMaker(Maker maker)
{
    std::lock_guard lock(m_mutex);
    m_broker.maker = std::move(maker);
}

void OnlineServiceStub::MatchLijstMaker(Maker maker)
{
    std::lock_guard lock(m_mutex);
    m_matching.maker = std::move(maker);
}

void OnlineServiceStub::WisScripts()
{
    std::lock_guard lock(m_mutex);
    m_broker.script.clear();
    m_matching.script.clear();
}

std::vector<OnlineServiceStub::Verzoek> OnlineServiceStub::BrokerVerzoeken() const
{
    std::lock_guard lock(m_mutex);
    return m_broker.verzoeken;
}

std::vector<OnlineServiceStub::Verzoek> OnlineServiceStub::MatchLijstVerzoeken() const
{
    std::lock_guard lock(m_mutex);
    return m_matching.verzoeken;
}

// A maker goes before the script and leaves it unconsumed; with neither, the answer is a 404. The
// request is logged before the answer is chosen, so unanswered ones are recorded too.
void OnlineServiceStub::Beantwoord(Dienst& dienst, const httplib::Request& request,
                                   httplib::Response& response)
{
    Antwoord antwoord;
    Maker maker;
    Verzoek verzoek;
    {
        std::lock_guard lock(m_mutex);
        // The target "/a?x=%20b" gives the query "x=%20b"; without a question mark the query is
        // empty.
        const std::size_t vraag = request.target.find('?');
        dienst.verzoeken.push_back(Verzoek{
            request.path, vraag == std::string::npos ? std::string() : request.target.substr(vraag + 1),
            request.body, request.headers});
        maker = dienst.maker;
        if (maker) {
            verzoek = dienst.verzoeken.back();
        } else if (!dienst.script.empty()) {
            antwoord = dienst.script.front();
            // The last answer stays in the queue: A, B answers three requests with A, B, B. An
            // answer queued after that comes behind B, which is given once more first, unless
            // WisScripts empties the queue.
            if (dienst.script.size() > 1) dienst.script.pop_front();
        } else {
            antwoord.status = 404;
        }
    }
    // Outside the lock, so that a maker may itself read the logs or queue answers, and a delay
    // holds up neither the test nor the other service.
    if (maker) antwoord = maker(verzoek);
    if (antwoord.vertragingMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(antwoord.vertragingMs));
    response.status = antwoord.status;
    for (const auto& [naam, waarde] : antwoord.headers)
        response.set_header(naam, waarde);
    response.set_content(antwoord.body, antwoord.contentType);
}

std::string OnlineServiceStub::Envelop(int type, const std::string& json)
{
    // The json goes in as it is, without XML escaping.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Message><MessageType>" + std::to_string(type) +
           "</MessageType>\n\r<ServiceProvider>1</ServiceProvider><JSON>" + json + "</JSON></Message>";
}

std::string OnlineServiceStub::Token(const std::string& token, int levensduurMinuten)
{
    return R"({"bearer_token": ")" + token + R"(", "life_time": )" + std::to_string(levensduurMinuten) + "}";
}

std::string OnlineServiceStub::Fout(int fout, const std::string& beschrijving, int wachtSeconden)
{
    // The closing brace waits until the optional field is in: Fout(7, "x", 30) ends in
    // "retry_after": 30}. A wait of 0 is written; a negative one leaves the field out.
    std::string json =
        R"({"error": )" + std::to_string(fout) + R"(, "error_description": ")" + beschrijving + "\"";
    if (wachtSeconden >= 0) json += R"(, "retry_after": )" + std::to_string(wachtSeconden);
    return json + "}";
}

std::string OnlineServiceStub::Matches(const std::string& requestId, const std::string& individualId)
{
    // The numbers agree with each other: 2 pending and 1 confirmed make the count of 3, and the
    // scores 20 and 5 make 25. The raw string keeps the backslashes, which JSON reads as escaped
    // slashes.
    return R"({"request_id": ")" + requestId + R"(", "link": "https:\/\/match.invalid\/m?id=)" + requestId +
           R"(", "match_confidence": 80, "count": 3,
  "record_matches": {"pending": 1, "confirmed": 1, "rejected": 0},
  "smart_matches": {"pending": 1, "confirmed": 0, "rejected": 0},
  "all": {"pending": 2, "confirmed": 1, "rejected": 0},
  "aggregate_value_add": {
    "record_matches": {"score": 20, "factors": [{"name": "father", "modifier": "adds"}]},
    "smart_matches": {"score": 5, "factors": [{"name": "occupation", "modifier": "improves"}]},
    "all": {"score": 25, "factors": []}},
  "external_matches": {"individual_id": ")" +
           individualId + R"("}})";
}

OnlineServiceStub::Antwoord OnlineServiceStub::Json(const std::string& body, int status)
{
    Antwoord a;
    a.status = status;
    a.contentType = "application/json";
    a.body = body;
    return a;
}

OnlineServiceStub::Antwoord OnlineServiceStub::Xml(const std::string& body, int status)
{
    Antwoord a;
    a.status = status;
    a.body = body;
    return a;
}
