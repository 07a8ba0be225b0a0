#pragma once
// What the program relies on of the two online services, the broker and the
// matching service: their paths, the port of a broker on this computer and the
// query keys of the match list. Their hosts and the partner's key are
// configuration of the installation ([OnlineService] of the program settings),
// never part of the program.

#include <QString>
#include <QUrl>

#include <cstdint>

namespace OnlineDiensten {

// The broker takes its messages at this path, remote or on this computer.
inline constexpr char kBrokerPad[] = "/Quarnserver.ashx";
// The port of a broker on this computer (the loopback host).
inline constexpr std::uint16_t kLokaleBrokerPoort = 49874;

// The match list of one request: the path, the request id, then these keys in
// this order.
inline constexpr char kMatchLijstPad[] = "/matchingrequest-";
inline constexpr char kSleutelToken[] = "?bearer_token=";
inline constexpr char kSleutelStatus[] = "&match_status=";
inline constexpr char kSleutelVertrouwen[] = "&minimal_match_confidence=";
inline constexpr char kLijstMatches[] = "&list_matches=1";

// A loopback host: "localhost", 127.x.x.x or ::1.
bool IsLoopbackHost(const QString& host);

// An address may carry a request only when it is https with a host, or http
// on a loopback host; never with user info.
bool AdresToegestaan(const QUrl& adres);

// The scheme, host and port of a configured service address (no path other
// than "/", no query, no fragment), without a trailing slash; empty when the
// text is empty or the address is not allowed.
QString ServiceBasis(const QString& ingesteld);

} // namespace OnlineDiensten
