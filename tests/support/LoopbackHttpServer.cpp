#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>

std::string LoopbackHttpServer::Received::Header(const std::string& name) const
{
    // Header names are compared without case, as HTTP wants.
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(a) == std::tolower(b);
            }))
            return value;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer()
{
    // Catch-all routes, fixed before listening; the test's own table sits behind
    // them under a lock, so tests may add handlers while the server runs. Routes of
    // httplib (not its pre-routing hook) see the request body already read.
    const auto all = [this](const httplib::Request& request, httplib::Response& response) {
        Dispatch(request, response);
    };
    m_server.Get(".*", all);
    m_server.Post(".*", all);
    m_server.Put(".*", all);
    m_server.Patch(".*", all);
    m_server.Delete(".*", all);
    m_server.Options(".*", all);

    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        ADD_FAILURE() << "the loopback HTTP server cannot bind to 127.0.0.1";
        return;
    }
    // The socket already listens; connections made before the thread accepts wait.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    if (m_thread.joinable()) {
        // stop() is ignored until the accept loop runs; wait for it first.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_server.stop();
        m_thread.join();
    }
}

QString LoopbackHttpServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}

void LoopbackHttpServer::Handle(const std::string& method, const std::string& pattern, Handler handler)
{
    std::lock_guard lock(m_mutex);
    for (Route& route : m_routes) {
        if (route.method == method && route.pattern == pattern) {
            route.handler = std::move(handler);
            return;
        }
    }
    m_routes.push_back(Route{method, pattern, std::regex(pattern), std::move(handler)});
}

void LoopbackHttpServer::Serve(const std::string& method, const std::string& pattern, int status,
                               const std::string& body, const std::string& contentType)
{
    Handle(method, pattern,
           [status, body, contentType](const httplib::Request&, httplib::Response& response) {
               response.status = status;
               response.set_content(body, contentType.c_str());
           });
}

void LoopbackHttpServer::Dispatch(const httplib::Request& request, httplib::Response& response)
{
    Handler handler;
    // httplib matched its catch-all route; the handler wants the groups of its own.
    httplib::Request matched = request;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(Received{request.method, request.path, request.body, request.headers,
                                      request.params, request.remote_addr});
        const auto find = [&](const std::string& method) -> Handler {
            for (const Route& route : m_routes)
                if (route.method == method && std::regex_match(matched.path, matched.matches, route.regex))
                    return route.handler;
            return {};
        };
        handler = find(request.method);
        if (!handler && request.method == "HEAD") handler = find("GET");
    }
    m_received.notify_all();
    if (handler)
        handler(matched, response);
    else
        response.status = 404;
}

std::vector<LoopbackHttpServer::Received> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t LoopbackHttpServer::RequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

bool LoopbackHttpServer::WaitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_requests.size() >= count; });
}
