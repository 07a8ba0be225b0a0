#pragma once
// A small HTTP server for one test: it listens on 127.0.0.1 on a free port in a
// background thread from construction until it goes out of scope. Tests register
// handlers (also while it runs) and read back the requests it received. Paths
// without a handler answer 404.

#include <httplib.h>

#include <QString>

#include <condition_variable>
#include <functional>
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

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path (which starts with '/').
    QString Url(const QString& path = QString()) const;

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

    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_received;
    std::vector<Route> m_routes;
    std::vector<Received> m_requests;
};
