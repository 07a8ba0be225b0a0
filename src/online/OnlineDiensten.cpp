/*
 * Decides which configured address may carry a request: ServiceBasis trims and parses the text,
 * AdresToegestaan tests host, user info and scheme, and IsLoopbackHost settles whether plain http
 * will do.
 */
#include "online/OnlineDiensten.h"

#include <QStringList>

namespace OnlineDiensten {

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1"))
        return true;
    const QStringList delen = host.split(QLatin1Char('.'));
    // The short form "127.1" splits into two parts and is refused.
    if (delen.size() != 4 || delen[0] != QLatin1String("127")) return false;
    for (const QString& deel : delen) {
        bool getal = false;
        const int waarde = deel.toInt(&getal);
        if (!getal || deel.isEmpty() || deel.size() > 3 || waarde < 0 || waarde > 255) return false;
        // toInt accepts a sign, so "+1" gets past the range test and is refused only here.
        for (const QChar c : deel)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

bool AdresToegestaan(const QUrl& adres)
{
    if (!adres.isValid() || adres.host().isEmpty() || !adres.userInfo().isEmpty()) return false;
    const QString schema = adres.scheme();
    if (schema == QLatin1String("https")) return true;
    return schema == QLatin1String("http") && IsLoopbackHost(adres.host());
}

QString ServiceBasis(const QString& ingesteld)
{
    const QString tekst = ingesteld.trimmed();
    if (tekst.isEmpty()) return {};
    const QUrl adres(tekst, QUrl::StrictMode);
    if (!AdresToegestaan(adres) || adres.hasQuery() || adres.hasFragment()) return {};
    const QString pad = adres.path();
    if (!pad.isEmpty() && pad != QLatin1String("/")) return {};
    return adres.toString(QUrl::RemovePath | QUrl::FullyEncoded);
}

} // namespace OnlineDiensten
