#include "online/OnlineRedactie.h"

#include "base/DeveloperLog.h"

#include <QRegularExpression>

#include <algorithm>
#include <mutex>

namespace OnlineRedactie {

namespace {

struct Geheimen
{
    std::mutex mutex;
    QStringList tokens;
    QString partnerId;
};

Geheimen& Bekend()
{
    static Geheimen geheimen;
    return geheimen;
}

// The query (and fragment) of every http or https address, up to the end of
// the address: white space, quotes or angle brackets.
const QRegularExpression& AdresVraag()
{
    static const QRegularExpression re(QStringLiteral(R"re((https?://[^\s"'<>?#]*)[?#][^\s"'<>]*)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A token or key as a query parameter outside an address.
const QRegularExpression& Parameter()
{
    static const QRegularExpression re(QStringLiteral(R"re(((?:bearer_token|client_key)=)[^&\s"'<>]*)re"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The string value of a JSON key that holds a secret.
const QRegularExpression& JsonWaarde()
{
    static const QRegularExpression re(
        QStringLiteral(R"re(("(?:bearer_token|client_key|access_token)"\s*:\s*")(?:[^"\\]|\\.)*")re"));
    return re;
}

} // namespace

void BekendToken(const QString& token)
{
    if (token.isEmpty()) return;
    Geheimen& g = Bekend();
    std::lock_guard lock(g.mutex);
    if (!g.tokens.contains(token)) g.tokens.append(token);
}

void BekendPartnerId(const QString& partnerId)
{
    Geheimen& g = Bekend();
    std::lock_guard lock(g.mutex);
    g.partnerId = partnerId.trimmed();
}

void Vergeet()
{
    Geheimen& g = Bekend();
    std::lock_guard lock(g.mutex);
    g.tokens.clear();
    g.partnerId.clear();
}

QString Maskeer(const QString& regel, const QStringList& geheimen)
{
    const QString masker = QLatin1String(kMasker);
    QStringList alle = geheimen;
    {
        Geheimen& g = Bekend();
        std::lock_guard lock(g.mutex);
        alle += g.tokens;
        alle.append(g.partnerId);
    }
    // The longest first, so that a secret inside another leaves no piece behind.
    std::sort(alle.begin(), alle.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString uit = regel;
    uit.replace(AdresVraag(), QStringLiteral("\\1?") + masker);
    uit.replace(Parameter(), QStringLiteral("\\1") + masker);
    uit.replace(JsonWaarde(), QStringLiteral("\\1") + masker + QLatin1Char('"'));
    for (const QString& geheim : alle) {
        const QString g = geheim.trimmed();
        if (!g.isEmpty()) uit.replace(g, masker);
    }
    return uit;
}

void DeveloperLog(const QString& label, const QString& tekst)
{
    DeveloperLogLine(label, Maskeer(tekst));
}

} // namespace OnlineRedactie
