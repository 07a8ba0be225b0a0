#pragma once
// Reading the replies of the broker and the matching service into a reply
// record. The replies come from a server: each JSON is parsed once as UTF-8
// (QJsonDocument) and its keys are looked up as members of the object they
// belong to, with their exact names and types; the XML envelope around a JSON is
// cut apart by two marker readers on the bytes. Nothing here changes the reply.
//
// A JSON that is not valid UTF-8 JSON, holds a NUL byte, nests deeper than
// kMaxDiepte levels or is not an object is no reply at all; a match reply must
// also hold a request id of 1-32 lower-case hex digits or an integer "error".
// Such a reply is an interpretation failure (server state 2), never an answer.

#include "online/MyHeritageAccessToken.h"
#include "store/OnlineRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

// The pace the services ask for, kept by the online controller across requests.
// The worker writes it while the main thread reads it for the monitor: each
// field on its own is atomic.
struct MyHeritageRateLimiting
{
    std::atomic<std::int32_t> windowSeconds{60};
    std::atomic<std::int32_t> limit{30};
    std::atomic<std::int32_t> remaining{30};
    std::atomic<std::int32_t> retryAfter{0};
};

// What one reply brought: a token, a match record with its value-adds, or a
// service error.
struct MyHeritageMatchComplete
{
    MyHeritageAccessToken accessToken;
    MyHeritageMatch match;
    std::vector<MyHeritageValueAdd> valueAdds;
    QByteArray link; // UTF-8
    // "external_matches" "individual_id" as sent (tree id, "-", person); empty when none.
    QString individualId;
    std::int32_t error = 0;
    QString errorDescription;
    std::int32_t retryAfter = 0;
};

namespace QuarnAntwoord {

using Klok = MyHeritageAccessToken::Klok;

inline constexpr int kMaxDiepte = 64;
// "life_time" counts minutes up to 30 days; "retry_after" seconds up to an hour.
inline constexpr std::int32_t kMaxLevensduur = 30 * 24 * 60;
inline constexpr std::int32_t kMaxWachttijd = 3600;

// The JSON as an object, or none with the reason in waarom.
std::optional<QJsonObject> LeesJsonObject(QByteArrayView json, QString* waarom = nullptr);

// The member key of object as a count: digits only, fitting 32 bits (a string,
// a sign, a fraction or an overflow is logged under "Quarn::JsonElementInt" and
// not found). waarde is 0 unless found.
bool JsonElementInt(const QJsonObject& object, QLatin1StringView sleutel, std::int32_t& waarde);
// The member key of object as a string (escapes decoded); waarde empty unless
// found. Another type is logged under "Quarn::JsonElementString" and not found.
bool JsonElementString(const QJsonObject& object, QLatin1StringView sleutel, QString& waarde);
// The member key of object when it is an object, or an array.
std::optional<QJsonObject> JsonObject(const QJsonObject& object, QLatin1StringView sleutel);
std::optional<QJsonArray> JsonArray(const QJsonObject& object, QLatin1StringView sleutel);

// The bytes between the first begin and the first end after it; na (when
// given) receives the position just after end. None when a marker is missing.
std::optional<QByteArray> TekstTussen(QByteArrayView tekst, QByteArrayView begin, QByteArrayView eind,
                                      qsizetype* na = nullptr);
// The integer between the markers: 0 when a marker is missing, none when the
// text between them is not an integer of 32 bits (optional sign, digits).
std::optional<std::int32_t> GetalTussen(QByteArrayView tekst, QByteArrayView begin, QByteArrayView eind);

// The category number of a reply name, compared without case; 0 for none.
std::int32_t ValueAddCategory(QStringView naam);

// The counts of the match kind key (match type 0 all, 1 record, 2 smart) and
// its value-adds from "aggregate_value_add".
bool JsonParseResponseMatch(const QJsonObject& antwoord, QLatin1StringView sleutel, std::int32_t matchType,
                            MyHeritageMatchComplete& record);
void JsonAggregateValueAdd(const QJsonObject& aggregaat, QLatin1StringView sleutel, std::int32_t matchType,
                           MyHeritageMatchComplete& record);
// The person number from "external_matches" "individual_id" (the text after
// its last "-").
void JsonExternalMatches(const QJsonObject& antwoord, MyHeritageMatchComplete& record);

// A token JSON; none when it is no JSON object.
std::optional<MyHeritageMatchComplete> LeesTokenAntwoord(QByteArrayView json, const Klok& klok,
                                                         QString* waarom = nullptr);
// A match JSON; none when it is no reply (see above). An error 429 or 503
// passes its wait to limiet.
std::optional<MyHeritageMatchComplete> LeesMatchAntwoord(QByteArrayView json, MyHeritageRateLimiting& limiet,
                                                         QString* waarom = nullptr);

// The outcome of reading a reply: a record or none, and whether the reply
// could not be interpreted (the exchange then failed).
struct Uitkomst
{
    std::optional<MyHeritageMatchComplete> antwoord;
    bool mislukt = false;
    QString waarom;
};

// The broker's envelope: type 4 a match reply, type 5 a token reply.
Uitkomst LeesBericht(QByteArrayView antwoord, const Klok& klok, MyHeritageRateLimiting& limiet);

// A reply of a request of kind requestKind (5 a token, anything else matches):
// an envelope for a token or when the broker is used (callPublic off), plain
// match JSON otherwise. A match record is dated now and next asked for in 30
// days.
Uitkomst VerwerkAntwoord(QByteArrayView antwoord, std::int32_t requestKind, bool callPublic, const Klok& klok,
                         MyHeritageRateLimiting& limiet);

} // namespace QuarnAntwoord
