/*
 * Builds the requests for the broker and the match list service from the current settings. The
 * lower functions make texts from what they are given; the three Verzoek functions fetch the
 * settings, choose the address and wrap the text as a body with a closing NUL byte. A Verzoek
 * starts as NietIngesteld and becomes Klaar only after its body is filled, so an early return
 * already carries the right outcome. Callers must look at the outcome before using address or
 * body.
 */
#include "online/BrokerBerichten.h"

#include "base/nsStirwen.h"
#include "online/OnlineDiensten.h"
#include "settings/Nsprogrammasettings.h"
#include "store/OnlineRecords.h"
#include "tree/Stamboom.h"
#include "tree/StamboomGuidTekst.h"

#include <QStringList>
#include <QUrl>

namespace BrokerBerichten {

namespace {

// The frame that both broker messages share. A null json leaves out the <JSON> element, whereas an
// empty one gives an empty element.
QByteArray Bericht(int type, const QString& guidTekst, std::uint32_t persoon, const QByteArray* json,
                   const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen)
{
    QByteArray b;
    // Only an estimate of the fixed part to spare reallocations; a longer message still grows as
    // needed.
    b.reserve(320 + (json ? json->size() : 0));
    b += "<?xml version=\"1.0\" encoding=\"utf-8\"?><Message><MessageType>";
    b += QByteArray::number(type);
    // Line feed first, then carriage return: the broker reads these two bytes.
    b += "</MessageType>\x0A\x0D";
    b += "<ServiceProvider>1</ServiceProvider><UserId>";
    b += guidTekst.toLatin1();
    b += "</UserId><Reference>";
    b += QByteArray::number(persoon);
    b += "</Reference>";
    b += QuarnSettingsXml(instellingen);
    if (json) {
        b += "<JSON>";
        b += *json;
        b += "</JSON>";
    }
    b += "</Message>";
    return b;
}

} // namespace

QByteArray QuarnSettingsXml(const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen)
{
    static const char* const kTypen[] = {"all", "record_matches", "smart_matches"};
    QByteArray x = "<QuarnSettings><Offline>";
    x += instellingen.MyHeritageOffline ? "true" : "false";
    x += "</Offline><Error>";
    x += QByteArray::number(instellingen.MyHeritageError);
    x += "</Error><MinimalMatchConfidence>";
    x += QByteArray::number(instellingen.MinimalConfidence);
    x += "</MinimalMatchConfidence>";
    // The test guards the index into kTypen. Type 1 gives "record_matches"; a value outside 0 to 2
    // leaves the element out and the rest of the settings stand.
    if (instellingen.Type >= 0 && instellingen.Type <= 2) {
        x += "<MatchType>";
        x += kTypen[instellingen.Type];
        x += "</MatchType>";
    }
    x += "</QuarnSettings>";
    return x;
}

QByteArray QuarnSettingsXml()
{
    return QuarnSettingsXml(nsStirwenSettings::PreferencesOnlineServicesMyHeritage);
}

QByteArray TokenAanvraag(const QString& guidTekst, std::uint32_t persoon,
                         const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen)
{
    return Bericht(kTokenAanvraag, guidTekst, persoon, nullptr, instellingen);
}

// An empty optional means refused, which MatchingVerzoek reports as Geweigerd. A lone ">" does not
// cause refusal, since it is allowed in XML text.
std::optional<QByteArray>
MatchingAanvraag(const QString& guidTekst, std::uint32_t persoon, const QByteArray& json,
                 const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen)
{
    // Carried unescaped: "<" or "&" (and so "</JSON>") would break the message.
    if (json.contains('<') || json.contains('&')) return std::nullopt;
    return Bericht(kMatchingAanvraag, guidTekst, persoon, &json, instellingen);
}

QString MatchLijstAdres(const QString& serviceBasis, const std::string& requestId,
                        const MyHeritageAccessToken& token,
                        const nsStirwenSettings::TPreferencesOnlineServicesMyHeritage& instellingen)
{
    // The id is checked before anything is built, so the Latin-1 conversion below meets only hex
    // digits.
    if (serviceBasis.isEmpty() || !MyHeritageMatch::GeldigRequestId(requestId)) return {};
    // Pending and rejected together give "pending,rejected"; with none chosen the status value is
    // empty.
    QStringList statussen;
    if (instellingen.MatchesPending) statussen << QStringLiteral("pending");
    if (instellingen.MatchesConfirmed) statussen << QStringLiteral("confirmed");
    if (instellingen.MatchesRejected) statussen << QStringLiteral("rejected");
    // Percent-encoding yields plain ASCII, so reading it back as Latin-1 loses nothing. It keeps
    // data from adding query parts of its own: "a&b" becomes "a%26b".
    const auto gecodeerd = [](const QString& tekst) {
        return QString::fromLatin1(QUrl::toPercentEncoding(tekst));
    };
    QString adres = serviceBasis + QLatin1String(OnlineDiensten::kMatchLijstPad) +
                    gecodeerd(QString::fromLatin1(requestId)) + QLatin1String(OnlineDiensten::kSleutelToken);
    // The key is already in the address, so an invalid token leaves its value empty and the later
    // keys keep their place.
    if (token.valid) adres += gecodeerd(token.token);
    // The statuses are the program's own words; the comma between them goes as
    // it is, as the service reads the list by it.
    adres += QLatin1String(OnlineDiensten::kSleutelStatus) + statussen.join(QLatin1Char(',')) +
             QLatin1String(OnlineDiensten::kSleutelVertrouwen) +
             QString::number(instellingen.MinimalConfidence) + QLatin1String(OnlineDiensten::kLijstMatches);
    return adres;
}

// The size is that of the text plus one, so an empty text gives a single NUL byte and never an
// empty body.
std::vector<char> MetNul(const QByteArray& tekst)
{
    std::vector<char> bytes(tekst.begin(), tekst.end());
    bytes.push_back('\0');
    return bytes;
}

namespace {

// The broker endpoint of this run, when it may carry a request.
QString BrokerAdres()
{
    // StrictMode makes a malformed address invalid, where the default mode would try to repair it.
    // The check thus judges the address as it is written.
    const QString adres = nsStirwen::QuarnServerUrl();
    return OnlineDiensten::AdresToegestaan(QUrl(adres, QUrl::StrictMode)) ? adres : QString();
}

} // namespace

Verzoek TokenVerzoek(const Stamboom& boom, std::uint32_t persoon)
{
    Verzoek v;
    v.adres = BrokerAdres();
    // The outcome is still NietIngesteld here, and no message has been built.
    if (v.adres.isEmpty()) return v;
    v.body = MetNul(TokenAanvraag(StamboomGuidTekst(boom.Eigenschappen.BoomId), persoon,
                                  nsStirwenSettings::PreferencesOnlineServicesMyHeritage));
    v.uitkomst = Verzoek::Uitkomst::Klaar;
    return v;
}

Verzoek MatchingVerzoek(const Stamboom& boom, std::uint32_t persoon, const QByteArray& json)
{
    Verzoek v;
    v.adres = BrokerAdres();
    if (v.adres.isEmpty()) return v;
    const std::optional<QByteArray> bericht =
        MatchingAanvraag(StamboomGuidTekst(boom.Eigenschappen.BoomId), persoon, json,
                         nsStirwenSettings::PreferencesOnlineServicesMyHeritage);
    if (!bericht) {
        // The address was already filled in, so it is cleared: a refused request carries neither
        // address nor body.
        v.adres.clear();
        v.uitkomst = Verzoek::Uitkomst::Geweigerd;
        return v;
    }
    v.body = MetNul(*bericht);
    v.uitkomst = Verzoek::Uitkomst::Klaar;
    return v;
}

Verzoek MatchLijstVerzoek(const std::string& requestId, const MyHeritageAccessToken& token,
                          const QByteArray& json)
{
    Verzoek v;
    // The base comes from the program settings, not from the broker endpoint, and an empty one
    // leaves the outcome at NietIngesteld.
    const QString basis =
        OnlineDiensten::ServiceBasis(Nsprogrammasettings::ProgramSettings.OnlineService.MatchingUrl);
    if (basis.isEmpty()) return v;
    v.adres =
        MatchLijstAdres(basis, requestId, token, nsStirwenSettings::PreferencesOnlineServicesMyHeritage);
    // The base is known to be filled here, so an empty address can only mean an invalid request
    // id.
    if (v.adres.isEmpty()) {
        v.uitkomst = Verzoek::Uitkomst::Geweigerd;
        return v;
    }
    // The JSON is the whole body here, not part of an XML message, so "<" and "&" are no reason to
    // refuse it.
    v.body = MetNul(json);
    v.uitkomst = Verzoek::Uitkomst::Klaar;
    return v;
}

} // namespace BrokerBerichten
