#pragma once
// The online matching service as the installation configures it (program settings
// section OnlineService): whether its information pages can be reached, and the
// address of its privacy page for partners.

#include <QString>
#include <QUrl>

namespace Nsprogrammasettings {

struct TOnlineService;

// Shown where matching is needed but the service's address or the partner id is
// missing from the program settings.
QString MatchingNotConfiguredText();

// The service's privacy page for matches: the path below the service's web
// address, with the partner id and the two-letter interface language as the query
// keys "partner" and "lang". Empty unless Address is an https address with a host
// and the partner id is set: nothing else is handed to the desktop.
QUrl MatchingPrivacyPage(const TOnlineService& service, const QString& language);

} // namespace Nsprogrammasettings
