/*
 * Takes the reply to one person's matching request, decides whether it belongs to that person and
 * request, and stores it in the tree. ProcessMatchResults runs the whole path: refusals first,
 * then the new match and value-adds are completed with local data, compared with what is stored,
 * and written only when something differs or the caller or a server error calls for it. The
 * outcome is also marked on the person's own record, which is written after the match. The access
 * token of a reply takes a separate route into the shared token holder.
 */
#include "online/MatchResultaten.h"

#include "base/Log.h"
#include "base/nsStirwen.h"
#include "online/MatchingRequestJson.h"
#include "online/OnlineRedactie.h"
#include "online/Quarn.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/MatchAdres.h"
#include "tree/Stamboom.h"

#include <QUrl>

#include <algorithm>
#include <cstring>

namespace MatchResultaten {

namespace {

// Set on the received records and used to look up the stored match, so that old and new meet under
// the same kind.
constexpr std::int32_t kSoort = 1;
constexpr std::int32_t kFotoPersoonlijk = 9;
constexpr std::int32_t kFotoAanvullend = 10;

void Log(const QString& regel)
{
    StwLog::Log(OnlineRedactie::Maskeer(regel));
}

// The description comes from the reply, so its length is bounded before it reaches the log.
void FoutLog(const MyHeritageMatchComplete& reply)
{
    Log(QStringLiteral("Quarn [FOUT]: ") + QString::number(reply.error) + QStringLiteral(" - ") +
        reply.errorDescription.left(500));
}

bool MonitorAan()
{
    return nsStirwen::TestMode && nsStirwen::MyHeritageMonitorOn;
}

// Whether a value-add takes part in comparing and storing. One without a match type does not, nor
// does one of the two photo categories when the person already has photos.
bool Telt(const MyHeritageValueAdd& v, bool fotos)
{
    return v.matchType != 0 && !(fotos && (v.category == kFotoPersoonlijk || v.category == kFotoAanvullend));
}

// Why the reply is not the answer to the request that ran; empty when it is.
QString AnderVerzoek(const Stamboom& boom, const MyHeritageMatchComplete& reply, std::int32_t persoon,
                     const QByteArray& verzonden)
{
    // The identity checks run only on fields the reply fills in: an empty individualId or a
    // personNumber of 0 is no objection. The request id below is stricter and may be absent only
    // when the reply carries an error.
    if (!reply.individualId.isEmpty() && reply.individualId != IndividualId(boom, std::uint32_t(persoon)))
        return QStringLiteral("antwoord voor een andere persoon of stamboom (") + reply.individualId.left(80) +
               QLatin1Char(')');
    if (reply.match.personNumber != 0 && reply.match.personNumber != persoon)
        return QStringLiteral("antwoord voor persoon %1").arg(reply.match.personNumber);
    const std::string id = reply.match.GetRequestId();
    // A result must name the request; a server error (500) carries none.
    if ((reply.error == 0 || !id.empty()) && (id.empty() || QByteArray::fromStdString(id) != verzonden))
        return QStringLiteral("antwoord op een ander verzoek (request-id ") + QString::fromStdString(id) +
               QLatin1Char(')');
    return {};
}

// The match page's address up to the request id, stored when it passes the
// address test; its text number, 0 for none.
std::int32_t LinkTekst(Stamboom& boom, const MyHeritageMatchComplete& reply)
{
    const std::string id = reply.match.GetRequestId();
    if (id.empty()) return 0;
    // Only the part before the id is kept, since the id is stored with the match. An id that is
    // not found (-1) or stands at the very start (0) leaves no prefix to store.
    const qsizetype plek = reply.link.indexOf(QByteArrayView(id.data(), qsizetype(id.size())));
    if (plek <= 0) return 0;
    // The test is made on prefix and id together, the address as it can be rebuilt later; whatever
    // followed the id in the link is dropped.
    const QString prefix = QString::fromUtf8(reply.link.left(plek));
    const QString bezwaar =
        MatchAdresBezwaar(QUrl(prefix + QString::fromStdString(id), QUrl::StrictMode),
                          Nsprogrammasettings::ProgramSettings.OnlineService.Address);
    if (!bezwaar.isEmpty()) {
        Log(QStringLiteral("Quarn [FOUT]: adres van de matchpagina niet bewaard: ") + bezwaar);
        return 0;
    }
    return std::int32_t(boom.TekstToevoegen(stwf::MatchUrlPrefix, prefix));
}

} // namespace

void StoreAccessToken(const std::optional<MyHeritageMatchComplete>& reply, QuarnGedeeld& tokenHolder)
{
    if (!reply) {
        Log(QStringLiteral("Quarn [FOUT]: geen resultaat"));
        return;
    }
    if (reply->error != 0) {
        FoutLog(*reply);
        return;
    }
    // Starts from the held token, so that fields other than the four below keep their value. With
    // no reply or an error the holder is left as it was.
    MyHeritageAccessToken token = tokenHolder.Token();
    token.token = reply->accessToken.token;
    token.expires = reply->accessToken.expires;
    token.attempts = reply->accessToken.attempts;
    token.valid = reply->accessToken.valid;
    tokenHolder.ZetToken(token);
}

bool MatchesEqual(const MyHeritageMatch& a, const MyHeritageMatch& b)
{
    constexpr std::uint32_t kVerzoekBits = 0xFFFu;
    // The memcmp covers 56 bytes from matchConfidence on, so those 14 numbers must stay adjacent
    // and in the same order in the struct. Of requestBits only the low 12 count; a difference in
    // higher bits alone leaves the matches equal.
    return a.personNumber == b.personNumber && a.kind == b.kind && a.linkText == b.linkText &&
           a.GetRequestId() == b.GetRequestId() &&
           std::memcmp(&a.matchConfidence, &b.matchConfidence, 14 * sizeof(std::int32_t)) == 0 &&
           (a.requestBits & kVerzoekBits) == (b.requestBits & kVerzoekBits);
}

bool ValueAddsEqual(const MyHeritageValueAdd& a, const MyHeritageValueAdd& b)
{
    return a.personNumber == b.personNumber && a.kind == b.kind && a.matchType == b.matchType &&
           a.category == b.category && a.isAddition == b.isAddition && a.legacyValue == b.legacyValue;
}

// Looks one way only: true when a counted entry of a has no equal in b. Equality of two lists
// takes a call in each direction, and repeated entries are not counted: X, X against X shows
// nothing missing.
bool ValueAddMissing(const std::vector<MyHeritageValueAdd>& a, const std::vector<MyHeritageValueAdd>& b,
                     bool photosPresent)
{
    for (const MyHeritageValueAdd& v : a) {
        if (!Telt(v, photosPresent)) continue;
        if (std::none_of(b.begin(), b.end(), [&v](const MyHeritageValueAdd& w) { return ValueAddsEqual(v, w); }))
            return true;
    }
    return false;
}

bool MarkPersonOnlineResult(Stamboom& boom, std::int32_t persoon, std::int32_t matchCount, std::int32_t score,
                            bool failed, bool serverError)
{
    // The stored record itself: a copy the filter reduced is never written back.
    const nsStirwen::PrivacyScope filterUit(false);
    const PERSOON_REC oud = boom.GeefPersoon(std::uint32_t(persoon));
    // A record number of 0 means the person does not exist, so there is nothing to mark.
    if (oud.Persoon.Nummer == 0) return false;
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::OnlineGezocht, true);
    nieuw.Persoon.ZetVlag(PersoonVlag::OnlineFout, failed);
    nieuw.Persoon.ZetVlag(PersoonVlag::OnlineAntwoordFout, serverError);
    // A score of 300 is stored as 255 and a negative one as 0.
    nieuw.Persoon.AantalMatches = matchCount;
    // The low byte of 256 would read as "no value-adds".
    nieuw.Persoon.ValueAdds = std::uint8_t(std::clamp(score, 0, 255));
    if (boom.PersoonSchrijven(oud, nieuw, false)) return true;
    Log(QStringLiteral("Quarn [FOUT]: online resultaat van persoon %1 niet geschreven").arg(persoon));
    return false;
}

// The order of the checks matters: a removed person and read-only mode end it before anything is
// written, a missing reply or an error other than 500 marks the person as failed, and a reply to
// another request leaves the person unmarked. Error 500 goes on and is stored like a result, with
// its own flag on the person.
Uitkomst ProcessMatchResults(Stamboom& boom, const std::optional<MyHeritageMatchComplete>& reply,
                             std::int32_t persoon, std::int32_t reason, const QByteArray& sentRequestId)
{
    const nsStirwen::PrivacyScope filterUit(false);
    if (persoon <= 0 || boom.GeefPersoon(std::uint32_t(persoon)).Persoon.Nummer == 0) {
        Log(QStringLiteral("Quarn: persoon is inmiddels verwijderd"));
        return Uitkomst::Verwijderd;
    }
    if (nsStirwen::ReadOnlyMode) {
        Log(QStringLiteral("Quarn: alleen-lezen, resultaat van persoon %1 niet verwerkt").arg(persoon));
        return Uitkomst::AlleenLezen;
    }
    if (!reply) {
        MarkPersonOnlineResult(boom, persoon, 0, 0, true, false);
        Log(QStringLiteral("Quarn [FOUT]: geen resultaat"));
        return Uitkomst::GeenResultaat;
    }
    if (reply->error != 0 && reply->error != 500) {
        MarkPersonOnlineResult(boom, persoon, 0, 0, true, false);
        FoutLog(*reply);
        return Uitkomst::GeenResultaat;
    }
    if (const QString waarom = AnderVerzoek(boom, *reply, persoon, sentRequestId); !waarom.isEmpty()) {
        Log(QStringLiteral("Quarn [FOUT]: ") + waarom + QStringLiteral(", niet verwerkt"));
        return Uitkomst::AnderVerzoek;
    }

    // Works on copies. The person and kind are set here because the comparison with the stored
    // records includes both.
    MyHeritageMatch nieuw = reply->match;
    nieuw.personNumber = persoon;
    nieuw.kind = kSoort;
    std::vector<MyHeritageValueAdd> ontvangen = reply->valueAdds;
    for (MyHeritageValueAdd& v : ontvangen) {
        v.personNumber = persoon;
        v.kind = kSoort;
    }
    // Has to precede MatchesEqual, which compares linkText as well.
    nieuw.linkText = LinkTekst(boom, *reply);
    const auto& mh = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    // The three choices are packed as one number: pending and rejected without confirmed gives 4 +
    // 1 = 5.
    nieuw.ZetRequest(std::uint32_t(mh.Type),
                     (mh.MatchesPending ? 4u : 0u) + (mh.MatchesConfirmed ? 2u : 0u) + (mh.MatchesRejected ? 1u : 0u),
                     std::uint32_t(mh.MinimalConfidence));

    const bool fotos = boom.TelMateriaalMetVlag(std::uint32_t(persoon), 1) > 0;
    const MyHeritageMatch opgeslagen = boom.MatchLezen(MyHeritageMatch(persoon, kSoort));
    const bool bestaat = opgeslagen.personNumber != 0;
    // Reason 4 stores even an unchanged result, and an error reply never counts as unchanged, so
    // its flag still reaches the person.
    if (reply->error == 0 && reason != 4 && bestaat && MatchesEqual(opgeslagen, nieuw)) {
        const std::vector<MyHeritageValueAdd> lijst = boom.ValueAddLijst(opgeslagen, 0);
        // Both directions are needed: the first finds value-adds that have disappeared, the second
        // those that are new.
        if (!ValueAddMissing(lijst, ontvangen, fotos) && !ValueAddMissing(ontvangen, lijst, fotos)) {
            if (MonitorAan()) QuarnMonitorRegel(QStringLiteral("No new matches found"));
            return Uitkomst::NietsNieuw;
        }
    }

    // Filtered by the same rule as the comparison, so entries ignored there are not stored either.
    std::vector<MyHeritageValueAdd> bewaren;
    bewaren.reserve(ontvangen.size());
    for (const MyHeritageValueAdd& v : ontvangen)
        if (Telt(v, fotos)) bewaren.push_back(v);
    // The value-adds replaced in one index change, then the match record.
    const bool geschreven = boom.ValueAddsVervangen(nieuw, bewaren, true) &&
                            (bestaat ? boom.MatchWijzigen(nieuw, true) : boom.MatchToevoegen(nieuw, true));
    // The && skips the match record when the value-adds could not be replaced. Either failure
    // marks the person as failed, with counts of 0.
    if (!geschreven) {
        Log(QStringLiteral("Quarn [FOUT]: matches van persoon %1 niet opgeslagen").arg(persoon));
        MarkPersonOnlineResult(boom, persoon, 0, 0, true, false);
        return Uitkomst::SchrijfFout;
    }
    // Comes last, so the person shows the new counts only once the match is stored. A failure here
    // is reported as a write error although the match itself stays.
    if (!MarkPersonOnlineResult(boom, persoon, nieuw.matchCount, nieuw.allScore, false, reply->error == 500))
        return Uitkomst::SchrijfFout;
    if (MonitorAan()) {
        QuarnMonitorRegel(QStringLiteral("Matches found: ") + QString::number(nieuw.matchCount));
        QuarnMonitorRegel(QStringLiteral("    Value add: ") + QString::number(nieuw.allScore));
    }
    return Uitkomst::Opgeslagen;
}

} // namespace MatchResultaten
