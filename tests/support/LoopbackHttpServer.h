#pragma once
// A small HTTP server for one test: it listens on a loopback address (127.0.0.1,
// or 127.0.0.2 as a second host) on a free port in a background thread from
// construction until it goes out of scope. Tests register handlers (also while it
// runs) and read back the requests it received. Paths without a handler answer 404.
//
// Over HTTPS it shows a server certificate for 127.0.0.1 and 127.0.0.2 signed by a
// test certificate authority; both are made in memory the first time a test asks,
// so no key lives in the repository. A client trusts that authority only when the
// test hands it CaPem().

#include <httplib.h>

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    struct Received
    {
        std::string method;
        std::string path;
        std::string body;
        httplib::Headers headers;
        httplib::Params params;
        std::string remoteAddress;

        std::string Header(const std::string& name) const;
    };

    struct Options
    {
        bool https = false;
        std::string host = "127.0.0.1";
        // The hosts the server certificate names (IP addresses); the default names
        // both loopback hosts, another list makes a certificate for the wrong host.
        std::vector<std::string> certificateHosts{"127.0.0.1", "127.0.0.2"};
    };

    LoopbackHttpServer() : LoopbackHttpServer(Options{}) {}
    explicit LoopbackHttpServer(Options options);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https, or the other host) followed by the path
    // (which starts with '/').
    QString Url(const QString& path = QString()) const;

    // The test certificate authority in PEM, the same for every server of the process.
    static const std::string& CaPem();

    // The handler of requests with this method whose path matches the regular
    // expression as a whole. Registering a method and pattern again replaces the
    // handler; otherwise the first registered match answers. A HEAD request falls
    // back to the GET handler.
    void Handle(const std::string& method, const std::string& pattern, Handler handler);
    void Get(const std::string& pattern, Handler handler) { Handle("GET", pattern, std::move(handler)); }
    void Post(const std::string& pattern, Handler handler) { Handle("POST", pattern, std::move(handler)); }

    // A fixed answer: the status, the body and its content type.
    void Serve(const std::string& method, const std::string& pattern, int status, const std::string& body,
               const std::string& contentType = "text/plain");

    // Answers that do not end by themselves; each ends when the server stops (or
    // its client goes away). Stall reads the request and sends nothing; Drip sends
    // status 200 and then one byte per interval; Endless sends status 200 and
    // bytes without end, neither with a Content-Length.
    void Stall(const std::string& method, const std::string& pattern);
    void Drip(const std::string& method, const std::string& pattern, int intervalMs = 1000);
    void Endless(const std::string& method, const std::string& pattern);

    std::vector<Received> Requests() const;
    size_t RequestCount() const;
    // Waits until at least this many requests have come in; answers whether they did.
    bool WaitForRequests(size_t count, int timeoutMs = 5000) const;

private:
    struct Route
    {
        std::string method;
        std::string pattern;
        std::regex regex;
        Handler handler;
    };

    void Dispatch(const httplib::Request& request, httplib::Response& response);
    // Waits the time, or less when the server stops; false once it stops.
    bool Pause(int ms) const;

    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = -1;
    bool m_stopping = false; // under m_mutex
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_received;
    std::vector<Route> m_routes;
    std::vector<Received> m_requests;
};
