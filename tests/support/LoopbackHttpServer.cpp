/*
 * Runs an httplib server on a background thread and answers from a route table that tests can
 * change meanwhile. Each request that reaches the catch-all routes passes through Dispatch, which
 * records it, wakes waiting tests and runs the matching handler. One mutex guards the routes, the
 * recorded requests and the stop flag; one condition variable announces both new requests and the
 * stop. For HTTPS, the constructor first makes a server certificate signed by an authority that
 * the whole process shares.
 */
#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <stdexcept>

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree
{
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Turns a failed OpenSSL call into an exception, so that a server without a usable certificate is
// never constructed.
void Require(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The value is written in OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context
// supplies the certificates that computed values need: "hash" reads the subject's public key,
// "keyid" the issuer's key identifier.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    Require(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate of a day, for the subject's key, signed by the issuer's key (itself
// when no issuer is given).
Cert MakeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey,
                     long serial, const std::vector<std::pair<int, std::string>>& extensions)
{
    Cert cert(X509_new());
    Require(cert != nullptr, "X509_new");
    // X.509 counts versions from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago until a day ahead, 25 hours in all; the hour back tolerates a clock
    // that runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Stirwen tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // Without an issuer the certificate is its own signer, and the issuer name is copied from its
    // own subject. The subject must therefore be filled in before this point.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    for (const auto& [nid, value] : extensions)
        AddExtension(cert.get(), signer, nid, value);
    // Signing comes last because the signature covers the names, the key and the extensions; a
    // change made after it would invalidate the certificate.
    Require(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return cert;
}

std::string Pem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    // The BIO keeps ownership of these bytes, so they are copied into the string before it is
    // freed.
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, std::size_t(size));
    BIO_free(bio);
    return pem;
}

// The test certificate authority of this process, made on first use.
struct TestAuthority
{
    Key key;
    Cert cert;
    std::string pem;

    TestAuthority()
    {
        key.reset(EVP_EC_gen("P-256"));
        Require(key != nullptr, "EVP_EC_gen");
        // Both the issuer and its key are null, which makes this a self-signed root. Its subject
        // key identifier is what the "keyid" of the server certificates refers to.
        cert = MakeCertificate(key.get(), "Stirwen test CA", nullptr, nullptr, 1,
                               {{NID_basic_constraints, "critical,CA:TRUE"},
                                {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                {NID_subject_key_identifier, "hash"}});
        pem = Pem(cert.get());
    }
};

TestAuthority& Authority()
{
    // Built once, even when several threads ask at the same time. All servers are signed by this
    // one authority, so a client that trusts CaPem() can verify each of them.
    static TestAuthority authority;
    return authority;
}

} // namespace

// Answers the first value when a header occurs more than once, and an empty string when it is
// absent, which looks the same as a header with an empty value.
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

LoopbackHttpServer::LoopbackHttpServer(Options options) : m_options(std::move(options))
{
    if (m_options.https) {
        TestAuthority& ca = Authority();
        Key key(EVP_EC_gen("P-256"));
        Require(key != nullptr, "EVP_EC_gen");
        std::string names;
        for (const std::string& host : m_options.certificateHosts)
            names += (names.empty() ? "IP:" : ",IP:") + host;
        // Serial numbers start at 100, apart from the authority's own 1, and the atomic counter
        // keeps them distinct within the process.
        static std::atomic<long> serial{100};
        const Cert cert = MakeCertificate(
            key.get(), m_options.certificateHosts.empty() ? "none" : m_options.certificateHosts.front(),
            ca.cert.get(), ca.key.get(), serial++,
            {{NID_basic_constraints, "critical,CA:FALSE"},
             {NID_key_usage, "critical,digitalSignature"},
             {NID_ext_key_usage, "serverAuth"},
             {NID_subject_alt_name, names},
             {NID_authority_key_identifier, "keyid"}});
        // The server's context takes its own references to both.
        m_server = std::make_unique<httplib::SSLServer>(cert.get(), key.get());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }

    // Catch-all routes, fixed before listening; the test's own table sits behind
    // them under a lock, so tests may add handlers while the server runs. Routes of
    // httplib (not its pre-routing hook) see the request body already read.
    const auto all = [this](const httplib::Request& request, httplib::Response& response) {
        Dispatch(request, response);
    };
    // httplib sends HEAD requests to its GET routes as well, so they reach Dispatch without a
    // registration of their own.
    m_server->Get(".*", all);
    m_server->Post(".*", all);
    m_server->Put(".*", all);
    m_server->Patch(".*", all);
    m_server->Delete(".*", all);
    m_server->Options(".*", all);

    m_port = m_server->bind_to_any_port(m_options.host);
    // The failure is reported to the test but the object still exists, without a thread; the
    // destructor relies on joinable() to skip the stop in that case.
    if (m_port <= 0) {
        ADD_FAILURE() << "the loopback HTTP server cannot bind to " << m_options.host;
        return;
    }
    // The socket already listens; connections made before the thread accepts wait.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

const std::string& LoopbackHttpServer::CaPem()
{
    return Authority().pem;
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        // Handlers that never end by themselves see this and return, so that the
        // server's worker threads can be joined.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_received.notify_all();
    if (m_thread.joinable()) {
        // stop() is ignored until the accept loop runs; wait for it first.
        while (!m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_server->stop();
        m_thread.join();
    }
}

QString LoopbackHttpServer::Url(const QString& path) const
{
    // The path is appended after the last arg(), so that a percent sign in it, as in "/a%20b", is
    // not taken for a place marker.
    return QStringLiteral("%1://%2:%3")
               .arg(m_options.https ? QStringLiteral("https") : QStringLiteral("http"),
                    QString::fromStdString(m_options.host))
               .arg(m_port) +
           path;
}

bool LoopbackHttpServer::Pause(int ms) const
{
    std::unique_lock lock(m_mutex);
    // The wait releases the mutex, so Dispatch can go on recording meanwhile. Each new request
    // wakes this wait too, but the predicate sends it back to sleep for the remaining time. With 0
    // ms it only checks the flag.
    m_received.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stopping; });
    return !m_stopping;
}

void LoopbackHttpServer::Stall(const std::string& method, const std::string& pattern)
{
    Handle(method, pattern, [this](const httplib::Request&, httplib::Response& response) {
        // Holds one of the server's worker threads until the stop. The length of the slice does
        // not delay that, since Pause returns as soon as it is notified; the 503 is set only then.
        while (Pause(1000)) {
        }
        response.status = 503;
    });
}

void LoopbackHttpServer::Drip(const std::string& method, const std::string& pattern, int intervalMs)
{
    Handle(method, pattern, [this, intervalMs](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        response.set_chunked_content_provider("text/plain",
                                              [this, intervalMs](size_t, httplib::DataSink& sink) {
                                                  // The pause comes before the byte, so the first one
                                                  // arrives a full interval after the request.
                                                  // Returning false breaks off the response, either
                                                  // because the server stops or because the client has
                                                  // gone.
                                                  if (!Pause(intervalMs) || !sink.is_writable()) return false;
                                                  return sink.write("x", 1);
                                              });
    });
}

void LoopbackHttpServer::Endless(const std::string& method, const std::string& pattern)
{
    Handle(method, pattern, [this](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        response.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
            // JSON allows white space before a value, so a client that parses as it reads finds no
            // error in these 16 KiB blocks and has to end the transfer for another reason.
            static const std::string block(16 * 1024, ' ');
            if (!Pause(0) || !sink.is_writable()) return false;
            return sink.write(block.data(), block.size());
        });
    });
}

void LoopbackHttpServer::Handle(const std::string& method, const std::string& pattern, Handler handler)
{
    std::lock_guard lock(m_mutex);
    for (Route& route : m_routes) {
        if (route.method == method && route.pattern == pattern) {
            // Replaced in place, so the route keeps its rank among overlapping patterns.
            route.handler = std::move(handler);
            return;
        }
    }
    // The expression is compiled once here, and a malformed pattern throws std::regex_error in the
    // registering test instead of in a worker thread.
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
        // Recorded before a handler is sought, so requests that end in a 404 count too, and a test
        // can see a request while its answer is still pending.
        m_requests.push_back(Received{request.method, request.path, request.body, request.headers,
                                      request.params, request.remote_addr});
        const auto find = [&](const std::string& method) -> Handler {
            // The match results refer into matched.path, which is why both belong to the same
            // copy. For the pattern "/item/([0-9]+)" and the path "/item/12" the handler finds
            // "12" in matches[1].
            for (const Route& route : m_routes)
                if (route.method == method && std::regex_match(matched.path, matched.matches, route.regex))
                    return route.handler;
            return {};
        };
        handler = find(request.method);
        // An explicit HEAD handler wins over the GET one.
        if (!handler && request.method == "HEAD") handler = find("GET");
    }
    m_received.notify_all();
    // The handler is a copy and runs without the lock: Stall and Drip call Pause, which takes the
    // same mutex, and a handler may itself register routes or be replaced while it runs.
    if (handler)
        handler(matched, response);
    else
        response.status = 404;
}

std::vector<LoopbackHttpServer::Received> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    // Answers a copy, so the caller can go through it while further requests come in.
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
    // The count runs from construction, not from this call: after two requests, waiting for one
    // more means asking for 3. It returns at once when enough have already arrived.
    return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m_requests.size() >= count; });
}
