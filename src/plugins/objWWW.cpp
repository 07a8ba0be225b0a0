/*
 * Fetches texts and package files with blocking GET requests on the object's own HttpClient.
 * LeesBytes is the base for texts: Download decodes its bytes, and LeesOndertekend makes a second
 * request for the signature and checks it before decoding. DownloadNaarBestand hands the body
 * piece by piece to a device instead of collecting it in memory. The two CheckForNewVersion
 * functions parse the published-versions page into a Plugin record and compare its version with
 * the program's.
 */
#include "plugins/objWWW.h"

#include "base/DescriptionLine.h"
#include "base/StwVersion.h"
#include "platform/CodePage.h"
#include "platform/HttpClient.h"
#include "plugins/Ondertekening.h"
#include "plugins/Plugin.h"
#include "settings/WebSite.h"

#include <QIODevice>
#include <QUrl>


namespace {

bool IsHttps(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

objWWW::Opties& objWWW::Standaard()
{
    // Built once, on the first call. The constructor copies these options, so a change made
    // through the reference reaches objects made afterwards, not the existing ones.
    static Opties opties = [] {
        Opties o;
        o.publiekeSleutel = Ondertekening::ReleaseSleutel();
        return o;
    }();
    return opties;
}

objWWW::objWWW() : objWWW(Standaard())
{
    // Only this object's copy is filled in; the shared options keep their empty site, so the next
    // object asks for the address again.
    if (m_opties.site.isEmpty()) m_opties.site = WebSite::Address();
}

objWWW::objWWW(Opties opties) : m_opties(std::move(opties)), m_client(std::make_unique<HttpClient>()) {}

// Defined here because the unique_ptr needs the complete HttpClient type to destroy it, and the
// header only declares that type.
objWWW::~objWWW() = default;

bool objWWW::IsConnected() const
{
    return m_opties.verbonden ? m_opties.verbonden() : HasActiveNetworkInterface();
}

void objWWW::Cancel()
{
    m_client->Cancel();
}

QByteArray objWWW::LeesBytes(const QString& address, QString* fout)
{
    if (!IsHttps(address)) {
        if (fout) *fout = QStringLiteral("geen https-adres");
        return {};
    }
    HttpRequest request;
    request.method = HttpRequest::Method::Get;
    request.url = address;
    request.connectTimeoutMs = m_opties.connectTimeoutMs;
    request.exchangeTimeoutMs = m_opties.tekstTimeoutMs;
    request.maxReplyBytes = m_opties.maxTekstBytes;
    request.trustedCaPem = m_opties.trustedCaPem;
    const HttpResult result = m_client->Perform(request);
    if (!result.Answered() || result.status != 200) {
        if (fout)
            *fout = result.Answered() ? QString::fromLatin1(result.statusLine) : result.errorText;
        return {};
    }
    return result.body;
}

QString objWWW::Download(const QString& address)
{
    return CodePageToUnicode(LeesBytes(address), CodePage::Windows1252);
}

QString objWWW::LeesOndertekend(const QString& address)
{
    const QByteArray bytes = LeesBytes(address);
    // Without a text there is nothing to verify, so the second request is not made.
    if (bytes.isEmpty()) return {};
    const QByteArray handtekening = LeesBytes(address + QStringLiteral(".sig"));
    // The signature covers the bytes as received, so the check comes before the decoding to
    // Unicode.
    if (!Ondertekening::Geldig(bytes, handtekening, m_opties.publiekeSleutel)) return {};
    return CodePageToUnicode(bytes, CodePage::Windows1252);
}

bool objWWW::DownloadNaarBestand(const QString& address, QIODevice& uit,
                                 const std::function<void(std::int64_t, std::int64_t)>& voortgang, QString* fout)
{
    if (!IsHttps(address)) {
        if (fout) *fout = QStringLiteral("geen https-adres");
        return false;
    }
    HttpRequest request;
    request.method = HttpRequest::Method::Get;
    request.url = address;
    request.connectTimeoutMs = m_opties.connectTimeoutMs;
    request.exchangeTimeoutMs = m_opties.downloadTimeoutMs;
    request.stallTimeoutMs = m_opties.stilstandTimeoutMs;
    request.maxReplyBytes = m_opties.maxDownloadBytes;
    request.trustedCaPem = m_opties.trustedCaPem;
    std::int64_t ontvangen = 0;
    bool schrijffout = false;
    request.bodySink = [&](QByteArrayView piece) {
        // A short write counts as a failure. The flag records it, so that the reason given below
        // is the write and not the broken-off exchange that follows from it.
        if (uit.write(piece.data(), piece.size()) != piece.size()) {
            schrijffout = true;
            return false;
        }
        ontvangen += piece.size();
        if (voortgang) voortgang(ontvangen, 0);
        return true;
    };
    const HttpResult result = m_client->Perform(request);
    if (!result.Answered() || result.status != 200) {
        if (fout)
            *fout = schrijffout        ? QStringLiteral("schrijven mislukt")
                    : result.Answered() ? QStringLiteral("HTTP %1").arg(result.status)
                                        : result.errorText;
        return false;
    }
    // The calls from the sink pass 0 as total; this last one passes the received size twice, by
    // which the receiver can tell that the body is complete.
    if (voortgang) voortgang(ontvangen, ontvangen);
    return true;
}

QString objWWW::VersiepaginaAdres(const QString& site)
{
    QString basis = site;
    while (basis.endsWith(QLatin1Char('/')))
        basis.chop(1);
    return basis + QStringLiteral("/site/files/downloads/stirwen.html");
}

bool CheckForNewVersion(objWWW& www, const StwVersion& programma)
{
    Plugin record{QString(), QString()};
    if (!www.IsConnected()) return false;
    const QString text = www.Download(objWWW::VersiepaginaAdres(www.Instellingen().site));
    try {
        record.Parse(SplitDescriptionText(text));
    } catch (...) {
        // A version text that is no version: nothing newer is announced.
        return false;
    }
    record.SetNewestUnknown(false);
    return record.HuidigeVersie().IsNewerThan(programma);
}

bool CheckForNewVersion()
{
    objWWW www;
    return CheckForNewVersion(www, StwVersion::RunningProgram());
}
