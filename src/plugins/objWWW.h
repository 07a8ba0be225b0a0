#pragma once
// Short texts from the web (version files, descriptions, the published-versions
// page) and package downloads, over https only, through the program's HTTP
// client. A text is taken byte by byte in the Windows "ANSI" code page. Each use
// is one blocking exchange; nothing is kept between uses.
//
// A version file counts only when its detached signature (the same address +
// ".sig") is valid under the release key: LeesOndertekend answers the text then,
// and an empty text otherwise, which is no description.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class HttpClient;
class QIODevice;

class objWWW
{
public:
    // What every use reads: the site, the key, the limits.
    struct Opties
    {
        // The program's web site, "https://host" (the program settings set it).
        QString site;
        // The 32-byte Ed25519 public key of version files.
        QByteArray publiekeSleutel;
        // Trusted certificates in place of the system's store (tests only).
        QByteArray trustedCaPem;
        int connectTimeoutMs = 15'000;
        int tekstTimeoutMs = 60'000;
        // A download ends when no byte has come for this long, or when it takes
        // longer than downloadTimeoutMs as a whole.
        int stilstandTimeoutMs = 60'000;
        int downloadTimeoutMs = 60 * 60'000;
        std::int64_t maxTekstBytes = 1 << 20;
        std::int64_t maxDownloadBytes = std::int64_t(1) << 30;
        // Replaces the system's answer to "connected?" (tests); empty: the system's.
        std::function<bool()> verbonden;
    };

    // The options of the running program; tests change them.
    static Opties& Standaard();

    objWWW();
    explicit objWWW(Opties opties);
    ~objWWW();
    objWWW(const objWWW&) = delete;
    objWWW& operator=(const objWWW&) = delete;

    // True when a network interface other than the loopback one is up and has an address.
    bool IsConnected() const;

    // The text at the address, or an empty text (not https, no answer, a status
    // other than 200, too large).
    QString Download(const QString& address);
    // The text only when address + ".sig" holds a valid signature of its bytes.
    QString LeesOndertekend(const QString& address);
    // The page's bytes as received, or empty (no answer, not 200, not https).
    QByteArray LeesBytes(const QString& address, QString* fout = nullptr);

    // Writes the body at the address into uit (a fresh file). voortgang gets the
    // bytes received and the expected total (0 when unknown). False with a reason
    // on any failure ("HTTP 404" for an answer other than 200); what was written
    // then is the caller's to throw away.
    bool DownloadNaarBestand(const QString& address, QIODevice& uit,
                             const std::function<void(std::int64_t, std::int64_t)>& voortgang, QString* fout);

    // Ends a running exchange from another thread.
    void Cancel();

    const Opties& Instellingen() const { return m_opties; }

    // The address of the published-versions page on the site.
    static QString VersiepaginaAdres(const QString& site);

private:
    Opties m_opties;
    std::unique_ptr<HttpClient> m_client;
};

// True when the published-versions page announces a program newer than the
// running one; false when not connected or the page is no description.
bool CheckForNewVersion();
// The same against a given version of the running program (tests).
bool CheckForNewVersion(objWWW& www, const class StwVersion& programma);
