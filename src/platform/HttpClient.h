#pragma once
// The program's HTTP client: one blocking exchange at a time on the calling
// (worker) thread, which another thread may cancel at any moment. It speaks http
// and https only, follows no redirect, unpacks no compressed body and always
// checks the server's certificate and host name. The environment's proxy is used
// for remote hosts, never for the loopback host. A reply larger than the cap is
// cut off while it arrives, also when the server announced no length.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// True when some network interface other than the loopback is up and running
// with an IPv4 or IPv6 address: without one no request can leave the machine.
bool HasActiveNetworkInterface();

// What to send.
struct HttpRequest
{
    enum class Method
    {
        Post,
        Get
    };

    // The time-outs and the reply cap of every exchange; a request may shorten them.
    static constexpr int kConnectTimeoutMs = 15'000;
    static constexpr int kExchangeTimeoutMs = 60'000;
    static constexpr std::int64_t kMaxReplyBytes = 1 << 20;

    Method method = Method::Post;
    QString url;
    QByteArray body;
    // Sent as the Content-Type header of a POST, as given.
    QByteArray contentType;
    int connectTimeoutMs = kConnectTimeoutMs;
    // The whole exchange, from the start of the connection to the last byte.
    int exchangeTimeoutMs = kExchangeTimeoutMs;
    // When above 0: fewer than one byte a second for this long ends the exchange
    // with TimedOut (long downloads, whose whole time may not be capped tightly).
    int stallTimeoutMs = 0;
    // Headers and body together; more ends the exchange with ReplyTooLarge.
    std::int64_t maxReplyBytes = kMaxReplyBytes;
    // When set, the body is handed here piece by piece in place of being kept
    // (a download to a file); answering false ends the exchange with Failed.
    std::function<bool(QByteArrayView piece)> bodySink;
    // PEM certificates trusted in place of the system's certificate store. Only
    // tests set it, for their own certificate authority.
    QByteArray trustedCaPem;
};

// What came back.
struct HttpResult
{
    enum class Error
    {
        None,          // an answer arrived (any status)
        BadAddress,    // not an http or https address with a host
        Connect,       // no connection (refused, unknown host, connect time-out)
        Certificate,   // the certificate or its host name was not accepted
        TimedOut,      // the exchange took longer than allowed
        Cancelled,     // Cancel was called
        ReplyTooLarge, // the reply grew past the cap
        Failed,        // any other failure of the exchange
    };

    Error error = Error::None;
    // The failure in words, for logs; empty without error.
    QString errorText;
    int status = 0;
    // The reply's status line without its line end ("HTTP/1.1 404 Not Found").
    QByteArray statusLine;
    // The reply's headers in the order received, names as sent.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool Answered() const { return error == Error::None; }
    // The first value of the header, its name compared without case.
    bool HasHeader(QByteArrayView name) const;
    QByteArray Header(QByteArrayView name) const;
};

class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Runs one exchange to its end. Not to be called from two threads at once.
    HttpResult Perform(const HttpRequest& request);

    // Ends a running exchange at once (it answers Cancelled) and every later one
    // before it starts. Callable from any thread.
    void Cancel();
    bool Cancelled() const { return m_cancelled.load(); }

private:
    struct Multi;
    std::unique_ptr<Multi> m_multi;
    std::atomic<bool> m_cancelled{false};
};
