#pragma once
// Every line the online matching writes to the log, the connection monitor or
// the developer log passes through here first, so that no secret of the run
// reaches a file or a window: the access token in use, the partner id, the
// query of any http(s) address (it carries the token) and the values of the
// keys that hold them in a JSON text all become "***". The known secrets are
// kept for the whole run, so that a line a caller forgot to mask is masked too.

#include <QString>
#include <QStringList>

namespace OnlineRedactie {

inline constexpr char kMasker[] = "***";

// Make a secret known (from any thread); an empty text is ignored. The tokens
// of the run are all kept, the partner id is replaced.
void BekendToken(const QString& token);
void BekendPartnerId(const QString& partnerId);
// Forgets all secrets (a test's start).
void Vergeet();

// The line with the known secrets and the given ones masked.
QString Maskeer(const QString& regel, const QStringList& geheimen = {});

// A developer-log line of the online matching, masked.
void DeveloperLog(const QString& label, const QString& tekst);

} // namespace OnlineRedactie
