#pragma once
// The messages the program sends to the broker (the access-token request,
// type 5, and the matching request, type 3) and the address of the match list
// of one request at the matching service. All are texts built whole from the
// settings; the worker gets a message as its bytes followed by one NUL byte.
//
// A message is XML without any whitespace except the two bytes 0x0A 0x0D after
// </MessageType>. The request JSON goes into <JSON> unchanged: the document
// escapes "<", ">" and "&" itself, so a JSON that still holds "<" or "&" would
// make the message malformed and is refused.

#include "online/MyHeritageAccessToken.h"
#include "settings/nsStirwenSettings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Stamboom;

namespace BrokerBerichten {

inline constexpr int kTokenAanvraag = 5;
inline constexpr int kMatchingAanvraag = 3;

// The <QuarnSettings> element of the settings given.
QByteArray QuarnSettingsXml(const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen);
// ... of the current user settings.
QByteArray QuarnSettingsXml();

// The message of type 5 for the person of the tree named by its GUID text.
QByteArray TokenAanvraag(const QString& guidTekst, std::uint32_t persoon,
                         const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen);
// The message of type 3 with the request JSON; none when the JSON holds "<" or "&".
std::optional<QByteArray>
MatchingAanvraag(const QString& guidTekst, std::uint32_t persoon, const QByteArray& json,
                 const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen);

// The address of the match list: the service base (scheme and host, see
// OnlineDiensten::ServiceBasis), the request id and the query of the token and
// the filters. Every piece from data is percent-encoded; without a valid token
// nothing follows "bearer_token=". Empty when the base is empty or the request
// id is not 1-32 lower-case hex digits.
QString MatchLijstAdres(const QString& serviceBasis, const std::string& requestId,
                        const MyHeritageAccessToken& token,
                        const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen);

// A request ready for the worker: the address and the body with its NUL byte.
struct Verzoek
{
    enum class Uitkomst
    {
        Klaar,
        NietIngesteld, // no allowed address is configured: nothing is built
        Geweigerd      // the JSON cannot travel in a message
    };
    Uitkomst uitkomst = Uitkomst::NietIngesteld;
    QString adres;
    std::vector<char> body;
};

// The bytes of text followed by one NUL byte.
std::vector<char> MetNul(const QByteArray& tekst);

// From the current settings and the broker endpoint (nsStirwen::QuarnServerUrl).
Verzoek TokenVerzoek(const Stamboom& boom, std::uint32_t persoon);
Verzoek MatchingVerzoek(const Stamboom& boom, std::uint32_t persoon, const QByteArray& json);
// The match list at [OnlineService] MatchingUrl; the body is the request JSON.
Verzoek MatchLijstVerzoek(const std::string& requestId, const MyHeritageAccessToken& token,
                          const QByteArray& json);

} // namespace BrokerBerichten
