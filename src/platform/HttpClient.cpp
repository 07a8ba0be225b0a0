/*
 * Runs HTTP exchanges through a libcurl that is loaded at run time. Perform checks the address,
 * fetches the function table from Curl, makes the multi handle on first use and drives one easy
 * handle in a loop until the transfer ends. Within that loop OnHeader and OnBody fill the result
 * through a shared Exchange, which also remembers why they stopped a transfer. Afterwards the
 * cancel state, those flags and libcurl's own code are turned into one error, in that order.
 * Cancel works from another thread through an atomic flag and a wake-up, with a mutex around the
 * making of the handle.
 */
#include "platform/HttpClient.h"

#include <QLibrary>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <type_traits>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

// libcurl is loaded at the first exchange, not with the program: it brings
// some thirty libraries along (TLS, Kerberos, LDAP, SSH, IDN) whose loading,
// and its global set-up of TLS, would otherwise be paid at every start, on
// the main thread, also by the runs that never go online.
struct CurlApi
{
    // The types come from curl's own header, so calls through the table are checked against the
    // real signatures. decltype does not evaluate its operand, so the program gets no link-time
    // need for the library.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The library with its functions and its global set-up done, once per
// process (on the thread of the first exchange); null when libcurl or one of
// its functions is missing.
const CurlApi* Curl()
{
    // The static is initialised once, also when threads race for it. A null answer is kept too:
    // after a failed load no later exchange tries again.
    static const CurlApi* const api = []() -> const CurlApi* {
        // libcurl.so.4: the library's interface number, the same since 2006. Kept
        // loaded for the rest of the run.
        static QLibrary library(QStringLiteral("curl"), 4);
        if (!library.load()) return nullptr;
        static CurlApi loaded;
        bool complete = true;
        // One missing function makes the table incomplete and Curl then answers null, so callers
        // test the table once and never a single pointer.
        const auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            complete = complete && function;
        };
        resolve(loaded.global_init, "curl_global_init");
        resolve(loaded.multi_init, "curl_multi_init");
        resolve(loaded.multi_cleanup, "curl_multi_cleanup");
        resolve(loaded.multi_wakeup, "curl_multi_wakeup");
        resolve(loaded.multi_add_handle, "curl_multi_add_handle");
        resolve(loaded.multi_remove_handle, "curl_multi_remove_handle");
        resolve(loaded.multi_perform, "curl_multi_perform");
        resolve(loaded.multi_poll, "curl_multi_poll");
        resolve(loaded.multi_info_read, "curl_multi_info_read");
        resolve(loaded.easy_init, "curl_easy_init");
        resolve(loaded.easy_setopt, "curl_easy_setopt");
        resolve(loaded.easy_getinfo, "curl_easy_getinfo");
        resolve(loaded.easy_cleanup, "curl_easy_cleanup");
        resolve(loaded.easy_strerror, "curl_easy_strerror");
        resolve(loaded.slist_append, "curl_slist_append");
        resolve(loaded.slist_free_all, "curl_slist_free_all");
        if (!complete || loaded.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &loaded;
    }();
    return api;
}

bool SameNoCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && QByteArrayView(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The loopback host: the environment's proxy must never see it.
bool IsLoopback(const QString& host)
{
    // QUrl gives an IPv6 host without its brackets, hence the bare form here.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    if (!host.startsWith(QLatin1String("127."))) return false;
    return std::all_of(host.begin(), host.end(),
                       [](QChar c) { return c == QLatin1Char('.') || (c >= u'0' && c <= u'9'); });
}

// What the callbacks of one exchange share with it.
struct Exchange
{
    const HttpRequest* request = nullptr;
    HttpResult* result = nullptr;
    std::int64_t received = 0;
    bool tooLarge = false;
    bool sinkRefused = false;

    // Counts bytes against the cap; false once it is passed.
    bool Count(std::size_t bytes)
    {
        // A reply of exactly maxReplyBytes still passes; one byte more sets tooLarge, which then
        // stays set. With the default cap that is 1,048,576 against 1,048,577 bytes.
        received += std::int64_t(bytes);
        if (received > request->maxReplyBytes) tooLarge = true;
        return !tooLarge;
    }
};

// Returning fewer bytes than were offered makes libcurl end the transfer with a write error. The
// flags in Exchange tell Perform the real cause. The piece that passes the cap is neither stored
// nor handed to the sink.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* ex = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    if (!ex->Count(bytes)) return 0;
    if (ex->request->bodySink) {
        if (!ex->request->bodySink(QByteArrayView(data, qsizetype(bytes)))) {
            ex->sinkRefused = true;
            return 0;
        }
    } else {
        ex->result->body.append(data, qsizetype(bytes));
    }
    return bytes;
}

// libcurl calls this once for each complete header line, the status line and the closing blank
// line included. All of them count towards the cap, also those of interim answers.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* ex = static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    if (!ex->Count(bytes)) return 0;
    QByteArray line(data, qsizetype(bytes));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) return bytes;
    if (line.startsWith("HTTP/")) {
        // An interim answer (100 Continue) is followed by the real one.
        ex->result->statusLine = line;
        ex->result->headers.clear();
        return bytes;
    }
    const qsizetype colon = line.indexOf(':');
    // A line without a colon, or with nothing before it, is skipped. "Content-Type: text/html"
    // becomes the pair "Content-Type" and "text/html".
    if (colon > 0)
        ex->result->headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    return bytes;
}

// Groups libcurl's codes into the few errors callers tell apart. A transfer stopped by OnBody or
// OnHeader does not get this far, because Perform looks at the Exchange flags first.
HttpResult::Error ErrorOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return HttpResult::Error::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpResult::Error::BadAddress;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return HttpResult::Error::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpResult::Error::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return HttpResult::Error::Certificate;
    default:
        return HttpResult::Error::Failed;
    }
}

} // namespace

bool HttpResult::HasHeader(QByteArrayView name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return SameNoCase(h.first, name); });
}

// An absent header and one with an empty value both give an empty array; HasHeader tells them
// apart. With duplicates the first one received wins.
QByteArray HttpResult::Header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers)
        if (SameNoCase(key, name)) return value;
    return {};
}

// Made at the first exchange, so that a client that never sends loads nothing.
struct HttpClient::Multi
{
    // Between the exchange that makes the handle and a Cancel from another thread.
    std::mutex mutex;
    CURLM* handle = nullptr;
    const CurlApi* curl = nullptr;
};

HttpClient::HttpClient() : m_multi(std::make_unique<Multi>()) {}

// Takes no lock, so no Perform or Cancel may still be running. The handle has no transfers left by
// then, as Perform removes its own before returning.
HttpClient::~HttpClient()
{
    if (m_multi->handle) m_multi->curl->multi_cleanup(m_multi->handle);
}

void HttpClient::Cancel()
{
    // The flag is set before the lock is taken. If the handle does not exist yet there is nothing
    // to wake, but Perform checks the flag again after making it. Nothing here clears the flag, so
    // a cancelled client stays cancelled.
    m_cancelled = true;
    const std::lock_guard<std::mutex> lock(m_multi->mutex);
    if (m_multi->handle) m_multi->curl->multi_wakeup(m_multi->handle);
}

HttpResult HttpClient::Perform(const HttpRequest& request)
{
    HttpResult result;
    // Fills in the error and returns a copy of the result, so whatever had arrived by then
    // (status, headers, part of the body) goes along with it.
    const auto fail = [&](HttpResult::Error error, const QString& text) {
        result.error = error;
        result.errorText = text;
        return result;
    };

    const QUrl url(request.url, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return fail(HttpResult::Error::BadAddress, QStringLiteral("geen http- of https-adres"));
    if (m_cancelled) return fail(HttpResult::Error::Cancelled, QStringLiteral("afgebroken"));
    const CurlApi* const curl = Curl();
    if (curl) {
        const std::lock_guard<std::mutex> lock(m_multi->mutex);
        if (!m_multi->handle) {
            m_multi->handle = curl->multi_init();
            m_multi->curl = curl;
        }
    }
    if (!m_multi->handle) return fail(HttpResult::Error::Failed, QStringLiteral("libcurl niet beschikbaar"));
    // Catches a Cancel that came while the library was loading or before the handle existed, when
    // no wake-up could be sent.
    if (m_cancelled) return fail(HttpResult::Error::Cancelled, QStringLiteral("afgebroken"));

    CURL* easy = curl->easy_init();
    if (!easy) return fail(HttpResult::Error::Failed, QStringLiteral("libcurl niet beschikbaar"));

    Exchange ex{&request, &result};
    // libcurl writes its message here during the transfer, so the buffer must outlive the easy
    // handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    curl_slist* headers = nullptr;

    curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl->easy_setopt(easy, CURLOPT_URL, address.constData());
    // Keeps libcurl from using signals for its time-outs, which would not suit a worker thread in
    // a larger program.
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect is therefore an ordinary answer: a 301 comes back with error None and its
    // Location header.
    curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The multi handle lives on between exchanges, but with these two options each exchange opens
    // its own connection and closes it afterwards.
    curl->easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl->easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    // easy_setopt is variadic and reads a long here, so the int must be converted explicitly. The
    // lower bound of 1 matters because libcurl takes 0 as its default or as no limit.
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, request.connectTimeoutMs)));
    curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::max(1, request.exchangeTimeoutMs)));
    if (request.stallTimeoutMs > 0) {
        curl->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // libcurl counts this in whole seconds: 2500 ms becomes 2 and 400 ms is raised from 0 to
        // 1, since 0 would switch the check off.
        curl->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(std::max(1, request.stallTimeoutMs / 1000)));
    }
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl->easy_setopt(easy, CURLOPT_WRITEDATA, &ex);
    curl->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl->easy_setopt(easy, CURLOPT_HEADERDATA, &ex);
    if (IsLoopback(url.host())) curl->easy_setopt(easy, CURLOPT_PROXY, "");
    if (!request.trustedCaPem.isEmpty()) {
        // With CURL_BLOB_COPY libcurl keeps its own copy, so the local blob may go out of scope.
        // Clearing CAPATH keeps a certificate directory from being consulted as well.
        curl_blob blob{const_cast<char*>(request.trustedCaPem.constData()),
                       std::size_t(request.trustedCaPem.size()), CURL_BLOB_COPY};
        curl->easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
        curl->easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    if (request.method == HttpRequest::Method::Post) {
        curl->easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes. POSTFIELDS is not copied: libcurl reads
        // from request.body, which must stay unchanged until Perform returns.
        curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl->easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        if (!request.contentType.isEmpty())
            headers = curl->slist_append(headers, ("Content-Type: " + request.contentType).constData());
        // No wait for "100 Continue": the body goes at once.
        headers = curl->slist_append(headers, "Expect:");
    } else {
        curl->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (headers) curl->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    CURLcode code = CURLE_OK;
    bool cancelled = false;
    curl->multi_add_handle(m_multi->handle, easy);
    for (;;) {
        // Checked before each step. A Cancel that comes after the last step no longer matters: the
        // finished answer is returned.
        if (m_cancelled) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl->multi_perform(m_multi->handle, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            // The transfer's outcome is only reported through this message queue, and must be read
            // before the easy handle is removed.
            while (CURLMsg* msg = curl->multi_info_read(m_multi->handle, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) code = msg->data.result;
            break;
        }
        // Sleeps until the socket moves, libcurl's own time-out is due or Cancel wakes it.
        curl->multi_poll(m_multi->handle, nullptr, 0, 1000, nullptr);
    }
    // Read while the easy handle still exists, also for failed exchanges; it stays 0 when no
    // status line arrived.
    long status = 0;
    curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    curl->multi_remove_handle(m_multi->handle, easy);
    curl->easy_cleanup(easy);
    // The list is freed last because libcurl uses it without copying; a null list is allowed.
    curl->slist_free_all(headers);

    if (cancelled) return fail(HttpResult::Error::Cancelled, QStringLiteral("afgebroken"));
    // These flags go before the code, which would only show a general write error for them.
    if (ex.tooLarge)
        return fail(HttpResult::Error::ReplyTooLarge,
                    QStringLiteral("antwoord groter dan %1 bytes").arg(request.maxReplyBytes));
    if (ex.sinkRefused)
        return fail(HttpResult::Error::Failed, QStringLiteral("ontvanger weigerde het antwoord"));
    if (code != CURLE_OK) {
        QString text = QString::fromUtf8(errorBuffer).trimmed();
        if (text.isEmpty()) text = QString::fromUtf8(curl->easy_strerror(code));
        return fail(ErrorOf(code), text);
    }
    return result;
}

bool HasActiveNetworkInterface()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An entry may have no address at all, so that is tested before sa_family is read. An
        // interface is listed once per address, and the first suitable entry ends the loop.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
            !(a->ifa_flags & IFF_RUNNING))
            continue;
        found = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}
