#pragma once
// The test a match page's address passes before it is opened or stored: an
// https address without user info on the host and port of the configured
// matching service (dienst).

#include <QString>

class QUrl;

// Why the address may not be used; empty when it may.
QString MatchAdresBezwaar(const QUrl& adres, const QString& dienst);
