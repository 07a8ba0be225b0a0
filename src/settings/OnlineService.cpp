#include "settings/OnlineService.h"

#include "base/Translate.h"
#include "settings/Nsprogrammasettings.h"

namespace Nsprogrammasettings {

namespace {

// The page path and the two query keys are what the service expects.
const QString kPrivacyPath = QStringLiteral("/FP/Company/matches-for-partners-privacy-policy.php");

} // namespace

QString MatchingNotConfiguredText()
{
    return Vertaal(
        QStringLiteral("Online matching is niet ingesteld: het adres van de dienst of het partner-id "
                       "ontbreekt in de programma-instellingen."));
}

QUrl MatchingPrivacyPage(const TOnlineService& service, const QString& language)
{
    const QString partner = service.PartnerId.trimmed();
    const QUrl address(service.Address.trimmed(), QUrl::StrictMode);
    if (partner.isEmpty() || !address.isValid() || address.scheme() != QLatin1String("https") ||
        address.host().isEmpty())
        return {};
    QString path = address.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QUrl page = address;
    page.setPath(path + kPrivacyPath);
    // The values are encoded, so that they cannot add keys or end the query.
    page.setQuery(QStringLiteral("partner=") + QString::fromLatin1(QUrl::toPercentEncoding(partner)) +
                      QStringLiteral("&lang=") + QString::fromLatin1(QUrl::toPercentEncoding(language)),
                  QUrl::StrictMode);
    page.setFragment(QString());
    return page;
}

} // namespace Nsprogrammasettings
