// The online requests of the main window end to end over the HTTPS loopback
// server, the services' stub acting as broker and matching service: showing a
// person queues it with its family, the window's idle step asks a token and
// the match lists (or the broker), the records are stored and the tab shows
// the result; the main thread never waits for the network, also not when the
// tree closes while a request hangs.

#include "mainwindow/TFrmPersoon.h"

#include "MainWindowFixture.h"
#include "base/nsStirwen.h"
#include "checks/afControle.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "mainwindow/PersoonPaginasKoppeling.h"
#include "mainwindow/PersoonvensterPlaatjes.h"
#include "ui/online/OnlineResultaat.h"
#include "online/MatchingRequestJson.h"
#include "online/OnlineDiensten.h"
#include "online/OnlineRedactie.h"
#include "online/OnlineStoring.h"
#include "online/ThreadQuarn.h"
#include "online/Zoekwachtrij.h"
#include "personmodel/PersonComplete.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/OnlineServiceStub.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Nsprogrammasettings::ProgramSettings;

LoopbackHttpServer::Options Https()
{
    LoopbackHttpServer::Options o;
    o.https = true;
    return o;
}

class OnlineVerwerkingVenster : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_online = nsStirwenSettings::PreferencesOnlineServices;
        m_mh = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
        m_partnerId = ProgramSettings.OnlineService.PartnerId;
        m_matching = ProgramSettings.OnlineService.MatchingUrl;
        m_publiek = nsStirwen::QuarnPublicUrl();
        m_adres = nsStirwen::QuarnServerUrl();
        nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
        nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
        nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter = false;
        nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = true;
        ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
        ProgramSettings.OnlineService.MatchingUrl = m_stub.MatchingBasis();
        nsStirwen::ZetQuarnPublicUrl(m_stub.BrokerUrl());
        nsStirwen::OnlineState = 3;
    }
    void TearDown() override
    {
        m_venster.reset();
        nsStirwenSettings::PreferencesOnlineServices = m_online;
        nsStirwenSettings::PreferencesOnlineServicesMyHeritage = m_mh;
        ProgramSettings.OnlineService.PartnerId = m_partnerId;
        ProgramSettings.OnlineService.MatchingUrl = m_matching;
        nsStirwen::ZetQuarnPublicUrl(m_publiek);
        nsStirwen::ZetQuarnServerUrl(m_adres);
        nsStirwen::OnlineState = 0;
        OnlineStoring::Wis();
        OnlineStoring::ZetWachttijd(-1);
        OnlineRedactie::Vergeet();
        MainWindowFixture::TearDown();
    }

    // Opens a generated tree with matching off, then switches it on as the
    // settings would, with the test CA trusted by the window's workers.
    Stamboom& OpenBoom()
    {
        auto boom = MaakGevuldeBoom(m_dir.FilePath(QStringLiteral("Online.stwf")), 30);
        EXPECT_NE(boom, nullptr);
        Stamboom& ref = *boom;
        m_venster = std::make_unique<TFrmPersoon>(m_hoofdvensterDiensten);
        m_venster->ZetStamboom(std::move(boom));
        m_venster->QuarnServer();
        EXPECT_EQ(nsStirwen::OnlineState, 0);
        nsStirwen::ZetQuarnServerUrl(m_stub.BrokerUrl());
        return ref;
    }

    void Vertrouw()
    {
        m_hoofdvensterDiensten->OnlineOpties = [] {
            Quarn::Opties o = Quarn::Opties::UitInstellingen();
            o.trustedCaPem = QByteArray::fromStdString(LoopbackHttpServer::CaPem());
            o.wachter = [](std::int64_t) { return true; };
            return o;
        };
    }

    // The services answer as the real ones: a token, and for each queued
    // request its matches naming the person sent.
    void Diensten(Stamboom& boom)
    {
        std::map<std::string, std::string> perId;
        std::map<std::string, std::string> perJson;
        for (const auto& [v, e] : OnlineZoeken::Van(boom)->Rij()) {
            perId[e.RequestId.toStdString()] = IndividualId(boom, std::uint32_t(e.Person)).toStdString();
            perJson[e.Json.toStdString()] = e.RequestId.toStdString();
        }
        m_stub.BrokerMaker([perId, perJson](const OnlineServiceStub::Verzoek& rq) {
            for (const auto& [json, id] : perJson)
                if (rq.body.find(json) != std::string::npos)
                    return OnlineServiceStub::Xml(
                        OnlineServiceStub::Envelop(4, OnlineServiceStub::Matches(id, perId.at(id))));
            return OnlineServiceStub::Xml(OnlineServiceStub::Envelop(5, OnlineServiceStub::Token("tk-v", 2 * 24 * 60)));
        });
        m_stub.MatchLijstMaker([perId](const OnlineServiceStub::Verzoek& rq) {
            const std::string id = rq.pad.substr(rq.pad.rfind('-') + 1);
            return OnlineServiceStub::Json(OnlineServiceStub::Matches(id, perId.at(id)));
        });
    }

    // The window's idle passes and the workers' main-thread calls until the condition holds.
    bool Tot(const std::function<bool()>& klaar, std::chrono::seconds max = std::chrono::seconds(20))
    {
        const auto grens = Clock::now() + max;
        while (!klaar()) {
            if (Clock::now() > grens) return false;
            if (const auto& stap = m_hoofdvensterDiensten->OnlineStap) stap(*m_venster);
            StwThread::CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    PersonComplete& Model() { return dynamic_cast<const PersoonCompleet*>(m_venster->Persoon())->Model(); }

    OnlineServiceStub m_stub{Https()};
    std::unique_ptr<TFrmPersoon> m_venster;
    nsStirwenSettings::TPreferencesOnlineServices m_online;
    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage m_mh;
    QString m_partnerId, m_matching, m_publiek, m_adres;
};

TEST_F(OnlineVerwerkingVenster, ShowingAPersonLeadsToTokenMatchListsStoredRecordsAndARefreshedTab)
{
    Stamboom& boom = OpenBoom();
    Vertrouw();
    m_venster->GaNaarPersoon(boom.Personenlijst().SortedAt(0), false);
    ASSERT_NE(m_venster->Persoon(), nullptr);
    const std::uint32_t getoond = m_venster->Persoon()->Nummer();
    Zoekwachtrij* rij = OnlineZoeken::Van(boom);
    ASSERT_NE(rij, nullptr);
    ASSERT_FALSE(rij->IsLeeg());
    std::vector<std::int32_t> personen;
    for (const auto& [v, e] : rij->Rij())
        personen.push_back(e.Person);
    ASSERT_NE(std::find(personen.begin(), personen.end(), std::int32_t(getoond)), personen.end());
    Diensten(boom);

    ASSERT_TRUE(Tot([&] { return rij->IsLeeg() && m_venster->QuarnController().IsStopped(); }));
    EXPECT_EQ(m_stub.BrokerVerzoeken().size(), 1u);
    EXPECT_EQ(m_stub.MatchLijstVerzoeken().size(), personen.size());
    for (const std::int32_t p : personen) {
        EXPECT_TRUE(boom.GeefPersoon(std::uint32_t(p)).Persoon.Vlag(PersoonVlag::OnlineGezocht)) << p;
        EXPECT_GT(boom.MatchVanPersoon(p, 1).GetMatchCount(), 0) << p;
    }
    // The tab's person shows its new result without being read anew by a navigation.
    EXPECT_TRUE(Model().Werk.Persoon.Vlag(PersoonVlag::OnlineGezocht));
    EXPECT_EQ(Model().Werk.Persoon.AantalMatches, boom.MatchVanPersoon(std::int32_t(getoond), 1).GetMatchCount());
    EXPECT_EQ(nsStirwen::OnlineState, 0);
}

TEST_F(OnlineVerwerkingVenster, TheBrokerWayAsksTheBrokerForEachPerson)
{
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = false;
    Stamboom& boom = OpenBoom();
    nsStirwen::OnlineState = 0;
    boom.ZetOnlineZoeken(true);
    Vertrouw();
    m_venster->GaNaarPersoon(boom.Personenlijst().SortedAt(0), false);
    ASSERT_NE(m_venster->Persoon(), nullptr);
    Zoekwachtrij* rij = OnlineZoeken::Van(boom);
    ASSERT_FALSE(rij->IsLeeg());
    const std::size_t aantal = rij->Aantal();
    Diensten(boom);
    // The relation dialog's idle handler goes through the tree's hook: the same step.
    ASSERT_TRUE(Tot([&] {
        boom.VerwerkZoekwachtrij();
        return rij->IsLeeg() && m_venster->QuarnController().IsStopped();
    }));
    EXPECT_EQ(m_stub.BrokerVerzoeken().size(), aantal);
    EXPECT_TRUE(m_stub.MatchLijstVerzoeken().empty());
    EXPECT_TRUE(Model().Werk.Persoon.Vlag(PersoonVlag::OnlineGezocht));
}

// With the test switch the online page shows the queue's image (21 of the
// window's list) while a request is with the broker, and the online image
// (22) once the queue is done.
TEST_F(OnlineVerwerkingVenster, TheTestSwitchMarksTheOnlinePageWhileTheBrokerWorks)
{
    struct Terug
    {
        bool was = nsStirwen::TestSwitchGiven;
        ~Terug() { nsStirwen::TestSwitchGiven = was; }
    } terug;
    nsStirwen::TestSwitchGiven = true;
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage.CallMyHeritageFromStirwen = false;
    Stamboom& boom = OpenBoom();
    nsStirwen::OnlineState = 0;
    boom.ZetOnlineZoeken(true);
    Vertrouw();
    m_venster->GaNaarPersoon(boom.Personenlijst().SortedAt(0), false);
    ASSERT_NE(m_venster->Persoon(), nullptr);
    Zoekwachtrij* rij = OnlineZoeken::Van(boom);
    ASSERT_FALSE(rij->IsLeeg());
    Diensten(boom);
    auto* pagina = m_venster->findChild<QWidget*>(QStringLiteral("TabOnlineInformatie"));
    ASSERT_NE(pagina, nullptr);
    const int tab = m_venster->PageMain->indexOf(pagina);
    ASSERT_GE(tab, 0);
    const auto beeld = [&] { return m_venster->PageMain->tabIcon(tab).pixmap(16, 16).toImage(); };
    const QImage wachtrij = PersoonvensterPlaatje(21).pixmap(16, 16).toImage();
    const QImage online = PersoonvensterPlaatje(22).pixmap(16, 16).toImage();
    ASSERT_FALSE(wachtrij.isNull());
    ASSERT_NE(wachtrij, online);
    m_venster->PageMain->setTabIcon(tab, QIcon());
    pagina->setProperty("ImageIndex", -1);

    // One pass starts the broker request and marks the page before any answer.
    m_hoofdvensterDiensten->OnlineStap(*m_venster);
    EXPECT_EQ(pagina->property("ImageIndex").toInt(), 21);
    EXPECT_EQ(beeld(), wachtrij);

    ASSERT_TRUE(Tot([&] { return rij->IsLeeg() && m_venster->QuarnController().IsStopped(); }));
    m_venster->RefreshOnlineFor(m_venster->Persoon()->Nummer());
    EXPECT_EQ(pagina->property("ImageIndex").toInt(), 22);
    EXPECT_EQ(beeld(), online);
}

TEST_F(OnlineVerwerkingVenster, TheMainThreadNeverWaitsThroughAStallAndAClose)
{
    Stamboom& boom = OpenBoom();
    Vertrouw();
    m_venster->GaNaarPersoon(boom.Personenlijst().SortedAt(0), false);
    ASSERT_NE(m_venster->Persoon(), nullptr);
    ASSERT_FALSE(OnlineZoeken::Van(boom)->IsLeeg());
    // A broker that takes the request and never answers.
    LoopbackHttpServer stil(Https());
    stil.Stall("POST", OnlineDiensten::kBrokerPad);
    nsStirwen::ZetQuarnServerUrl(stil.Url(QString::fromLatin1(OnlineDiensten::kBrokerPad)));

    // A 10 ms timer beside the idle passes: its longest gap while the request hangs.
    QEventLoop lus;
    QElapsedTimer klok;
    qint64 vorige = 0;
    qint64 langste = 0;
    int tikken = 0;
    QTimer tik;
    tik.setInterval(10);
    QObject::connect(&tik, &QTimer::timeout, [&] {
        const qint64 nu = klok.elapsed();
        langste = std::max(langste, nu - vorige);
        vorige = nu;
        ++tikken;
    });
    QTimer stap;
    stap.setInterval(1);
    QObject::connect(&stap, &QTimer::timeout, [&] {
        if (m_venster->Boom() && m_venster->Boom()->IsOpen())
            if (const auto& s = m_hoofdvensterDiensten->OnlineStap) s(*m_venster);
        StwThread::CheckSynchronize();
    });
    bool gesloten = false;
    qint64 sluitDuur = 0;
    QTimer::singleShot(10'000, &lus, [&] {
        // The tree closes while the broker still holds the request.
        EXPECT_FALSE(m_venster->QuarnController().IsStopped());
        QElapsedTimer s;
        s.start();
        m_venster->SluitStamboom();
        sluitDuur = s.elapsed();
        gesloten = true;
        // The close is measured on its own; the timer's gaps from here on again.
        vorige = klok.elapsed();
    });
    QTimer::singleShot(10'500, &lus, &QEventLoop::quit);
    klok.start();
    tik.start();
    stap.start();
    lus.exec();
    tik.stop();
    stap.stop();
    ASSERT_TRUE(gesloten);
    // A 10 ms timer keeps firing through the stall. A main thread that waited
    // for the hanging request would stop it for the whole stall (seconds); the
    // bound leaves room for a busy machine's scheduling, which is no wait. The
    // count of ticks catches short waits repeated at every step.
    EXPECT_GT(tikken, 200);
    EXPECT_LE(langste, 1000) << "the main thread waited";
    EXPECT_LT(sluitDuur, 1000);
    // The worker was cut off: nothing of it reaches the window any more.
    for (int i = 0; i < 200; ++i) {
        StwThread::CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(m_venster->QuarnController().IsStopped());
    EXPECT_FALSE(m_venster->Boom() && m_venster->Boom()->IsOpen());
}

// Without a network the search cannot run: the shown person's button says so
// ("!", with the cause) instead of a grey "0" that reads as "nothing found";
// the first display after the wait offers the person again and the search runs.
TEST_F(OnlineVerwerkingVenster, NoNetworkShowsTheCauseNotZeroAndTheNextDisplayAfterTheWaitRetries)
{
    Stamboom& boom = OpenBoom();
    Vertrouw();
    // Nothing listens there: the connection is refused.
    nsStirwen::ZetQuarnServerUrl(QStringLiteral("https://127.0.0.1:1/Quarnserver.ashx"));
    const std::uint32_t eerste = boom.Personenlijst().SortedAt(0);
    m_venster->GaNaarPersoon(eerste, false);
    ASSERT_NE(m_venster->Persoon(), nullptr);
    const std::uint32_t getoond = m_venster->Persoon()->Nummer();
    Zoekwachtrij* rij = OnlineZoeken::Van(boom);
    ASSERT_FALSE(rij->IsLeeg());
    ASSERT_TRUE(Tot([&] { return nsStirwen::OnlineState == 2 && m_venster->QuarnController().IsStopped(); }));
    EXPECT_TRUE(rij->IsLeeg());
    m_venster->RefreshOnlineFor(getoond);
    auto* knop = m_venster->findChild<OnlineResultaatKnop*>(QStringLiteral("ButOnlineResult"));
    ASSERT_NE(knop, nullptr);
    EXPECT_TRUE(knop->isVisibleTo(m_venster.get()));
    EXPECT_EQ(knop->text(), QStringLiteral("!"));
    EXPECT_NE(knop->text(), QStringLiteral("0"));
    EXPECT_TRUE(knop->toolTip().contains(QStringLiteral("geen verbinding"))) << knop->toolTip().toStdString();
    EXPECT_FALSE(Model().Werk.Persoon.Vlag(PersoonVlag::OnlineGezocht));

    // Before the wait a new display offers nothing.
    m_venster->GaNaarPersoon(eerste, false);
    EXPECT_TRUE(rij->IsLeeg());
    EXPECT_EQ(nsStirwen::OnlineState, 2);

    // After it the network is back and the next display searches again.
    OnlineStoring::ZetWachttijd(0);
    nsStirwen::ZetQuarnServerUrl(m_stub.BrokerUrl());
    m_venster->GaNaarPersoon(eerste, false);
    EXPECT_EQ(nsStirwen::OnlineState, 0);
    ASSERT_FALSE(rij->IsLeeg());
    // Asked for again, forced, though its record says it was asked for just now.
    ASSERT_NE(rij->Eerste(std::int32_t(getoond)), nullptr);
    EXPECT_EQ(rij->Eerste(std::int32_t(getoond))->Reason, 6);
    Diensten(boom);
    ASSERT_TRUE(Tot([&] { return rij->IsLeeg() && m_venster->QuarnController().IsStopped(); }));
    EXPECT_TRUE(Model().Werk.Persoon.Vlag(PersoonVlag::OnlineGezocht));
    EXPECT_EQ(OnlineStoring::Huidig(), OnlineStoring::Oorzaak::Geen);
    m_venster->RefreshOnlineFor(getoond);
    EXPECT_NE(knop->text(), QStringLiteral("!"));
}

// A broker that keeps refusing the token (403) stops after the attempt limit:
// offline for the rest of the run, and the button tells "te veel pogingen".
TEST_F(OnlineVerwerkingVenster, ARefusingBrokerStopsAfterTheAttemptLimitWithTheTabsMessage)
{
    Stamboom& boom = OpenBoom();
    Vertrouw();
    m_stub.BrokerAntwoord(OnlineServiceStub::Xml("verboden", 403));
    m_venster->GaNaarPersoon(boom.Personenlijst().SortedAt(0), false);
    ASSERT_NE(m_venster->Persoon(), nullptr);
    const std::uint32_t getoond = m_venster->Persoon()->Nummer();
    ASSERT_TRUE(Tot([&] { return nsStirwen::OnlineState == 2 && m_venster->QuarnController().IsStopped(); }));
    EXPECT_EQ(m_stub.BrokerVerzoeken().size(), 6u);
    EXPECT_TRUE(m_stub.MatchLijstVerzoeken().empty());
    EXPECT_EQ(OnlineStoring::Huidig(), OnlineStoring::Oorzaak::TeVeelPogingen);
    m_venster->RefreshOnlineFor(getoond);
    auto* knop = m_venster->findChild<OnlineResultaatKnop*>(QStringLiteral("ButOnlineResult"));
    ASSERT_NE(knop, nullptr);
    EXPECT_EQ(knop->text(), QStringLiteral("!"));
    EXPECT_TRUE(knop->toolTip().contains(QStringLiteral("te veel pogingen"))) << knop->toolTip().toStdString();
    // No wait lifts it: a later display sends nothing.
    OnlineStoring::ZetWachttijd(0);
    m_venster->GaNaarPersoon(boom.Personenlijst().SortedAt(0), false);
    EXPECT_EQ(nsStirwen::OnlineState, 2);
    for (int i = 0; i < 50; ++i) {
        m_hoofdvensterDiensten->OnlineStap(*m_venster);
        StwThread::CheckSynchronize();
    }
    EXPECT_EQ(m_stub.BrokerVerzoeken().size(), 6u);
}

// A person that the check repair changed (marked deceased) is offered with
// reason 3 (changed data), relationship 4, when the person window is activated.
TEST_F(OnlineVerwerkingVenster, APersonChangedByTheCheckRepairIsOfferedWhenTheWindowIsActivated)
{
    Stamboom& boom = OpenBoom();
    const std::uint32_t ander = boom.Personenlijst().SortedAt(20);
    // Searched once before: a match record exists, so a change is a change.
    ASSERT_TRUE(OnlineZoeken::ZoekOpdrachtToevoegen(boom, ander, 2, 4, false));
    Zoekwachtrij* rij = OnlineZoeken::Van(boom);
    ASSERT_NE(rij, nullptr);
    rij->Wis();
    ASSERT_TRUE(afControle::MarkeerOverleden(boom, OverlijdensVoorstel{ander, 110}));
    ASSERT_TRUE(rij->IsLeeg());
    m_venster->FormActivate();
    ASSERT_FALSE(rij->IsLeeg());
    const QuarnEntry* entry = rij->Eerste(std::int32_t(ander));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Reason, 3);
    EXPECT_EQ(entry->Relationship, 4);
    // The list is emptied: a second activation offers it no more.
    rij->Wis();
    m_venster->FormActivate();
    EXPECT_EQ(rij->Eerste(std::int32_t(ander)), nullptr);
}

} // namespace
