#include "online/OnlineVerwerking.h"

#include "base/ExportBezig.h"
#include "base/Log.h"
#include "base/nsStirwen.h"
#include "online/BrokerBerichten.h"
#include "online/MatchResultaten.h"
#include "online/OnlineRedactie.h"
#include "online/OnlineStoring.h"
#include "online/Quarn.h"
#include "online/ThreadQuarn.h"
#include "online/Zoekwachtrij.h"
#include "settings/nsStirwenSettings.h"
#include "tree/Stamboom.h"

#include <optional>

namespace {

void Log(const QString& regel)
{
    StwLog::Log(OnlineRedactie::Maskeer(regel));
}

void TestLog(const char* regel)
{
    if (nsStirwen::TestMode && regel) StwLog::Log(QString::fromLatin1(regel));
}

// The test-mode line of a state, per completion (none: no line).
const char* MatchLijstRegel(std::int32_t state)
{
    switch (state) {
    case 1: return "Server: wait";
    case 2: return "Server: offline";
    case 4: return "Server: bad token";
    case 5: return "Server: bad request";
    case 6: return "Server: unknown error";
    default: return nullptr;
    }
}

const char* TokenRegel(std::int32_t state)
{
    switch (state) {
    case 1: return "Server: wait";
    case 2: return "Server: offline";
    case 3: return "Server: not used";
    case 4: return "Server: bad token";
    default: return nullptr;
    }
}

const char* BrokerRegel(std::int32_t state)
{
    switch (state) {
    case 1: return "Server: wait";
    case 2: return "Server: offline";
    case 4: return "Server: bad token";
    default: return nullptr;
    }
}

bool Monitor()
{
    return nsStirwen::MyHeritageMonitorOn;
}

bool PersoonBestaat(Stamboom& boom, std::int32_t persoon)
{
    const nsStirwen::PrivacyScope filterUit(false);
    return persoon > 0 && boom.GeefPersoon(std::uint32_t(persoon)).Persoon.Nummer != 0;
}

QByteArray Bytes(const std::vector<char>& body)
{
    return QByteArray(body.data(), qsizetype(body.size()));
}

} // namespace

OnlineVerwerking::OnlineVerwerking(ThreadQuarn& controller, Venster venster)
    : m_controller(controller), m_venster(std::move(venster))
{
}

void OnlineVerwerking::Stap()
{
    if (nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen)
        ProcessNextMatchRequest();
    else
        SendMatchingRequest();
}

Zoekwachtrij* OnlineVerwerking::MagStarten(Stamboom*& boom) const
{
    // Flag tests first: this runs on every idle pass.
    const std::int32_t state = nsStirwen::OnlineState;
    if (state == 2 || state == 3 || nsStirwen::ExportBezig || nsStirwen::ReadOnlyMode || OnlineZoeken::Gepauzeerd())
        return nullptr;
    if (!m_controller.IsStopped() || m_controller.IsClosing()) return nullptr;
    boom = m_venster.boom ? m_venster.boom() : nullptr;
    if (!boom || !boom->IsOpen()) return nullptr;
    Zoekwachtrij* rij = OnlineZoeken::Van(*boom);
    return rij && !rij->IsLeeg() ? rij : nullptr;
}

bool OnlineVerwerking::VerwijderdeKoppenWeg(Stamboom& boom, Zoekwachtrij& rij) const
{
    while (const QuarnEntry* kop = rij.Kop()) {
        if (PersoonBestaat(boom, kop->Person)) return true;
        Log(QStringLiteral("Quarn: persoon is inmiddels verwijderd"));
        rij.Verwijder(kop->Volgnummer);
    }
    return false;
}

struct OnlineVerwerking::StartKop
{
    Stamboom* boom = nullptr;
    Zoekwachtrij* rij = nullptr;
    QuarnEntry kop;
    QByteArray json;
};

std::optional<OnlineVerwerking::StartKop> OnlineVerwerking::KopKlaar() const
{
    StartKop start;
    start.rij = MagStarten(start.boom);
    if (!start.rij || !VerwijderdeKoppenWeg(*start.boom, *start.rij)) return std::nullopt;
    start.kop = *start.rij->Kop();
    // Read from the journal for an entry put back after a crash.
    start.json = start.rij->Document(start.kop);
    if (start.json.isEmpty()) {
        // Its request can no longer be made as it was admitted.
        start.rij->Verwijder(start.kop.Volgnummer);
        return std::nullopt;
    }
    return start;
}

void OnlineVerwerking::Uitgeput()
{
    // Once: the state stays offline for the rest of the run (until the user or
    // the settings set it back).
    if (nsStirwen::OnlineState != 2 || OnlineStoring::Huidig() != OnlineStoring::Oorzaak::TeVeelPogingen)
        Log(QStringLiteral("[FOUT] Maximum aantal pogingen voor het verkrijgen van een access token bereikt"));
    nsStirwen::OnlineState = 2;
    OnlineStoring::Meld(OnlineStoring::Oorzaak::TeVeelPogingen);
}

void OnlineVerwerking::Gestopt(OnlineStoring::Oorzaak oorzaak)
{
    // One line in the log, also outside test mode, for each new cause.
    if (OnlineStoring::Huidig() == oorzaak) return;
    OnlineStoring::Meld(oorzaak);
    if (OnlineStoring::Huidig() == oorzaak && oorzaak != OnlineStoring::Oorzaak::TeVeelPogingen)
        Log(QStringLiteral("Online zoeken gestopt: ") + OnlineStoring::Tekst(oorzaak));
}

void OnlineVerwerking::StartFout(const QString& waarom, bool offline)
{
    Log(QStringLiteral("Quarn [FOUT]: ") + waarom);
    if (offline) nsStirwen::OnlineState = 2;
}

void OnlineVerwerking::ProcessNextMatchRequest()
{
    const std::optional<StartKop> start = KopKlaar();
    if (!start) return;
    const auto& [boom, rij, kop, json] = *start;
    if (Monitor()) {
        QuarnMonitorRegel(QStringLiteral("Request collection: ") + QString::number(kop.Collection));
        QuarnMonitorRegel(QStringLiteral("Start request matches for ") +
                          QString::fromLatin1(QuarnRelatieWoord(kop.Relationship)) + QStringLiteral(": ") +
                          QString::number(kop.Person) + QLatin1Char(' ') + kop.Label);
        QuarnMonitorRegel(QStringLiteral("Expected next request: ") + kop.ExpectedNext.Text());
        QuarnMonitorRegel(QStringLiteral("Reason for requiring match: ") +
                          QString::fromLatin1(QuarnRedenWoord(kop.Reason)));
    }
    rij->Start(kop.Volgnummer);
    m_volgnummer = kop.Volgnummer;
    m_verzoekId = kop.RequestId;
    if (m_controller.Gedeeld()->Token().IsValid())
        ReadMatchingRequest(kop.RequestId, json);
    else
        RequestAccessToken(kop.Person, kop.RequestId, json);
    if (m_venster.ververs) m_venster.ververs(std::uint32_t(kop.Person));
}

void OnlineVerwerking::SendMatchingRequest()
{
    const std::optional<StartKop> start = KopKlaar();
    if (!start) return;
    const auto& [boom, rij, kop, json] = *start;
    const BrokerBerichten::Verzoek verzoek = BrokerBerichten::MatchingVerzoek(*boom, std::uint32_t(kop.Person), json);
    if (verzoek.uitkomst == BrokerBerichten::Verzoek::Uitkomst::Geweigerd) {
        // It can never travel: dropped rather than asked for on every pass.
        StartFout(QStringLiteral("het verzoek van persoon %1 kan niet worden verstuurd").arg(kop.Person), false);
        rij->Verwijder(kop.Volgnummer);
        return;
    }
    if (verzoek.uitkomst != BrokerBerichten::Verzoek::Uitkomst::Klaar) {
        StartFout(QStringLiteral("geen adres van de broker ingesteld"), true);
        return;
    }
    // Marked as running, so an offer of the same person cannot replace it
    // while the broker answers.
    rij->Start(kop.Volgnummer);
    if (nsStirwen::TestSwitchGiven && m_venster.testMarkering) m_venster.testMarkering();
    ThreadQuarnData data;
    data.RequestKind = 4;
    data.EntrySerial = kop.Volgnummer;
    data.EntryRequestId = kop.RequestId;
    m_controller.Start(verzoek.adres, Bytes(verzoek.body), data, [this](Quarn& w) { OnRequestSent(w); });
}

bool OnlineVerwerking::RequestAccessToken(std::int32_t persoon, const QByteArray& requestId, const QByteArray& json)
{
    const std::shared_ptr<QuarnGedeeld>& gedeeld = m_controller.Gedeeld();
    if (gedeeld->Token().attempts >= kMaxTokenPogingen) {
        Uitgeput();
        return false;
    }
    Stamboom* boom = m_venster.boom ? m_venster.boom() : nullptr;
    if (!boom) return false;
    const BrokerBerichten::Verzoek verzoek = BrokerBerichten::TokenVerzoek(*boom, std::uint32_t(persoon));
    if (verzoek.uitkomst != BrokerBerichten::Verzoek::Uitkomst::Klaar) {
        StartFout(QStringLiteral("geen adres van de broker ingesteld"), true);
        return false;
    }
    ThreadQuarnData data;
    data.RequestKind = 5;
    data.RequestId = requestId;
    data.Json = json;
    data.EntrySerial = m_volgnummer;
    data.EntryRequestId = m_verzoekId;
    return m_controller.Start(verzoek.adres, Bytes(verzoek.body), data, [this](Quarn& w) { OnTokenReceived(w); });
}

bool OnlineVerwerking::ReadMatchingRequest(const QByteArray& requestId, const QByteArray& json)
{
    const BrokerBerichten::Verzoek verzoek =
        BrokerBerichten::MatchLijstVerzoek(requestId.toStdString(), m_controller.Gedeeld()->Token(), json);
    if (verzoek.uitkomst != BrokerBerichten::Verzoek::Uitkomst::Klaar) {
        StartFout(verzoek.uitkomst == BrokerBerichten::Verzoek::Uitkomst::Geweigerd
                      ? QStringLiteral("ongeldig verzoek-id")
                      : QStringLiteral("geen adres van de matchingdienst ingesteld"),
                  true);
        return false;
    }
    ThreadQuarnData data;
    data.RequestKind = 4;
    data.EntrySerial = m_volgnummer;
    data.EntryRequestId = m_verzoekId;
    // The body is the document itself: the worker sends no trailing NUL.
    return m_controller.Start(verzoek.adres, Bytes(verzoek.body), data, [this](Quarn& w) { OnMatchesReceived(w); });
}

void OnlineVerwerking::OnTokenReceived(Quarn& worker)
{
    Voltooi(worker, Soort::Token);
}

void OnlineVerwerking::OnMatchesReceived(Quarn& worker)
{
    Voltooi(worker, Soort::Lijst);
}

void OnlineVerwerking::OnRequestSent(Quarn& worker)
{
    Voltooi(worker, Soort::Broker);
}

void OnlineVerwerking::Voltooi(Quarn& worker, Soort soort)
{
    // Taken over here and released on every way out.
    std::optional<MyHeritageMatchComplete> antwoord = worker.NeemAntwoord();
    const std::int32_t state = worker.ServerState();
    const ThreadQuarnData data = m_controller.Data();
    // The worker has done its work whatever follows, so the controller never
    // counts it as running again.
    m_controller.Stop(true);

    Stamboom* boom = m_venster.boom ? m_venster.boom() : nullptr;
    if (!boom || !boom->IsOpen() || nsStirwen::ProgramEnding || m_controller.IsClosing()) return;
    Zoekwachtrij* rij = OnlineZoeken::Van(*boom);
    const auto gevonden = rij ? rij->Rij().find(data.EntrySerial) : std::map<std::uint64_t, QuarnEntry>::const_iterator{};
    const QuarnEntry* entry = rij && gevonden != rij->Rij().end() ? &gevonden->second : nullptr;
    if (nsStirwen::ExportBezig) {
        // The export shows only its own persons: the entry waits until it has ended.
        if (entry) rij->ZetWachtend(entry->Volgnummer);
        return;
    }

    // A pause or switch-off of the user meanwhile stays; the worker's own
    // offline state counts always.
    const std::int32_t nu = nsStirwen::OnlineState;
    if (state == 2 || (nu != 2 && nu != 3)) nsStirwen::OnlineState = state;

    const auto leegEnToon = [&](bool navigeer) {
        if (nsStirwen::OnlineState == 2) {
            // The worker's own stop: the tab tells why, and the persons whose
            // search is dropped now show it instead of a result.
            Gestopt(m_controller.Gedeeld()->Token().attempts >= kMaxTokenPogingen
                        ? OnlineStoring::Oorzaak::TeVeelPogingen
                        : OnlineStoring::Oorzaak::GeenVerbinding);
            if (rij)
                for (const auto& [volgnummer, e] : rij->Rij())
                    OnlineStoring::NietGezocht(e.Person);
        }
        OnlineZoeken::Leeg(*boom);
        if (navigeer) {
            if (m_venster.toonOpnieuw) m_venster.toonOpnieuw();
        } else if (m_venster.ververs && m_venster.huidig) {
            m_venster.ververs(m_venster.huidig());
        }
    };

    if (soort == Soort::Token) {
        if (state != 0) {
            TestLog(TokenRegel(state));
            if (state == 2 || state == 3) {
                leegEnToon(true);
                return;
            }
            if (state == 5 || state == 6) {
                // A refused or unreadable token request (400, 403, 502, a
                // redirect) counts like any attempt without a token; the worker
                // counts only the unauthorised ones (4).
                MyHeritageAccessToken token = m_controller.Gedeeld()->Token();
                ++token.attempts;
                m_controller.Gedeeld()->ZetToken(token);
            }
            if (state == 4) OnlineStoring::Meld(OnlineStoring::Oorzaak::NietAangemeld);
            if (m_controller.Gedeeld()->Token().attempts >= kMaxTokenPogingen) {
                if (entry) OnlineStoring::NietGezocht(entry->Person);
                Uitgeput();
                leegEnToon(true);
                return;
            }
            // Otherwise the entry stays at the head, started, and is asked for
            // again after the worker's back-off.
            return;
        }
        const std::int32_t voor = m_controller.Gedeeld()->Token().attempts;
        MatchResultaten::StoreAccessToken(antwoord, *m_controller.Gedeeld());
        antwoord.reset();
        MyHeritageAccessToken token = m_controller.Gedeeld()->Token();
        if (token.IsValid()) {
            token.attempts = m_lijstWeigeringen;
            m_controller.Gedeeld()->ZetToken(token);
            ThreadQuarnData& blok = m_controller.Data();
            const QByteArray requestId = std::exchange(blok.RequestId, QByteArray());
            const QByteArray json = std::exchange(blok.Json, QByteArray());
            if (!entry) return; // the person went meanwhile
            m_volgnummer = data.EntrySerial;
            m_verzoekId = data.EntryRequestId;
            ReadMatchingRequest(requestId, json);
        } else {
            // Counted here only: the worker counts refusals, and this reply was none.
            token.attempts = voor + 1;
            m_controller.Gedeeld()->ZetToken(token);
            if (token.attempts >= kMaxTokenPogingen) {
                if (entry) OnlineStoring::NietGezocht(entry->Person);
                Uitgeput();
                leegEnToon(true);
            }
        }
        return;
    }

    // A match list, direct or through the broker.
    if (state == 0 && antwoord && entry) {
        MatchResultaten::ProcessMatchResults(*boom, antwoord, entry->Person, entry->Reason, data.EntryRequestId);
        if (soort == Soort::Lijst && Monitor()) {
            QuarnMonitorRegel(QStringLiteral("Planned next request: ") + antwoord->match.GetNextDateTime().Text());
            QuarnMonitorRegel(QStringLiteral("Finished request for matches"));
            QuarnMonitorRegel(QStringLiteral(" "), false);
        }
    }
    antwoord.reset();
    if (state != 0) TestLog(soort == Soort::Lijst ? MatchLijstRegel(state) : BrokerRegel(state));
    if (state == 2 || state == 3) {
        leegEnToon(false);
        return;
    }
    // A list that came through: whatever stopped the matching has passed.
    if (state == 0) OnlineStoring::Hervat();
    if (state == 0 && soort == Soort::Lijst && m_lijstWeigeringen != 0) {
        // The service took the token: its refusals are over.
        m_lijstWeigeringen = 0;
        MyHeritageAccessToken token = m_controller.Gedeeld()->Token();
        token.attempts = 0;
        m_controller.Gedeeld()->ZetToken(token);
    }
    if (!entry) return;
    const std::int32_t persoon = entry->Person;
    if (state == 1) {
        // Kept, started, at the head: asked again after the wait the service
        // named (the worker waits before its next exchange).
    } else if (state == 4) {
        // Kept as well. Direct way: the token was refused, so a new one is
        // asked for first; the refusal counts towards the attempt limit (the
        // worker counted it, and a new token does not undo that).
        if (soort == Soort::Lijst) {
            ++m_lijstWeigeringen;
            MyHeritageAccessToken token = m_controller.Gedeeld()->Token();
            token.token.clear();
            token.expires = objDateTime(objDate(0), objTime(0));
            token.valid = false;
            m_controller.Gedeeld()->ZetToken(token);
        }
    } else {
        rij->Verwijder(entry->Volgnummer);
    }
    if (m_venster.ververs) m_venster.ververs(std::uint32_t(persoon));
}
