// The online-search queue of an open tree: who is admitted for which reason,
// the order and collections of an offer with the family, the replacement rules,
// the pauses, the tree's own offers (delete, relation event) and a queue put
// back after a crash.

#include "online/Zoekwachtrij.h"

#include "base/Md5.h"
#include "base/nsStirwen.h"
#include "online/MatchingRequestJson.h"
#include "online/OnlineBoom.h"
#include "online/ZoekwachtrijJournal.h"
#include "platform/CodePage.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/LogCapture.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomOpslag.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using nsStirwenSettings::PreferencesOnlineServices;
using nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
using Nsprogrammasettings::ProgramSettings;

objDateTime Dag(int dagen, std::uint32_t tijd = 0)
{
    const QDate d = QDate::currentDate().addDays(dagen);
    return objDateTime(objDate(std::uint8_t(d.day()), std::uint8_t(d.month()), std::uint16_t(d.year())), objTime(tijd));
}

// Person 1 (Jan Dam) with father 2, mother 3, partner 4, children 5 and 6 and
// brother 7; person 8 has no surname.
class Wachtrij : public OnlineBoom
{
protected:
    void SetUp() override
    {
        diensten = HuidigeStamboomDiensten();
        vraag = Stamboom::ZetZoekwachtrijVraag({});
        online = PreferencesOnlineServices;
        mh = PreferencesOnlineServicesMyHeritage;
        partnerId = ProgramSettings.OnlineService.PartnerId;
        PreferencesOnlineServices.UseOnlineServices = true;
        PreferencesOnlineServices.UseMyHeritage = true;
        PreferencesOnlineServices.PrivacyFilter = false;
        PreferencesOnlineServicesMyHeritage = {};
        ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
        nsStirwen::OnlineState = 0;
        OnlineZoeken::Installeer();
        OnlineBoom::SetUp();
        Mens(1, 1, QStringLiteral("Jan"), QStringLiteral("Dam"));
        Mens(2, 1, QStringLiteral("Piet"), QStringLiteral("Dam"));
        Mens(3, 2, QStringLiteral("Marie"), QStringLiteral("Berg"));
        Mens(4, 2, QStringLiteral("Anna"), QStringLiteral("Smit"));
        Mens(5, 1, QStringLiteral("Kees"), QStringLiteral("Dam"));
        Mens(6, 2, QStringLiteral("Lies"), QStringLiteral("Dam"));
        Mens(7, 1, QStringLiteral("Klaas"), QStringLiteral("Dam"));
        Mens(8, 1, QStringLiteral("Zonder"), QString());
        Ouder(1, 2);
        Ouder(1, 3);
        Ouder(7, 2);
        Ouder(7, 3);
        Partner(4, 1);
        Ouder(5, 1);
        Ouder(6, 1);
        Laad();
        ASSERT_NE(Rij(), nullptr);
    }
    void TearDown() override
    {
        if (boom) OnlineZoeken::Sluit(*boom);
        OnlineBoom::TearDown();
        OnlineZoeken::ZetPauze(false);
        OnlineZoeken::ZetStap({});
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::OnlineState = 0;
        PreferencesOnlineServices = online;
        PreferencesOnlineServicesMyHeritage = mh;
        ProgramSettings.OnlineService.PartnerId = partnerId;
        ZetStamboomDiensten(diensten);
        Stamboom::ZetZoekwachtrijVraag(vraag);
    }

    Zoekwachtrij* Rij() const { return OnlineZoeken::Van(*boom); }
    bool Bied(std::uint32_t p, std::int32_t reden, std::int32_t relatie = 4, bool geforceerd = false)
    {
        return OnlineZoeken::ZoekOpdrachtToevoegen(*boom, p, reden, relatie, geforceerd);
    }
    std::vector<std::int32_t> Personen() const
    {
        std::vector<std::int32_t> uit;
        for (const auto& [v, e] : Rij()->Rij())
            uit.push_back(e.Person);
        return uit;
    }
    // The request document of the person now, as the person window builds it.
    QByteArray HuidigJson(std::uint32_t p)
    {
        const PersonComplete persoon(boom.get(), p, true);
        return BuildMatchingRequestJson(*boom, persoon).value();
    }
    // The request id the admission gives the person now.
    QByteArray HuidigId(std::uint32_t p)
    {
        const QByteArray json = HuidigJson(p);
        return Md5HexDigest(UnicodeToCodePage(QString::fromUtf8(json), CodePage::Windows1252).constData()).toLatin1();
    }
    void Opgeslagen(std::uint32_t p, const std::function<void(MyHeritageMatch&)>& vul)
    {
        MyHeritageMatch m(std::int32_t(p), 1);
        m.ZetCallDateTime(Dag(-1));
        m.ZetNextDateTime(Dag(1));
        vul(m);
        ASSERT_TRUE(boom->MatchToevoegen(m, true));
    }

    StamboomDiensten diensten;
    Stamboom::ZoekwachtrijVraag vraag;
    nsStirwenSettings::TPreferencesOnlineServices online;
    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage mh;
    QString partnerId;
};

// A batch that goes to the journal while it is made (here from its first
// entry on, its ids made when its block is written): the entries, documents
// and ids of the one kept in memory, each document left in the journal.
TEST_F(Wachtrij, FamilyStreamedToTheJournalHasTheSameDocumentsAndIds)
{
    Zoekwachtrij::ZetTestFouten({-1, {}, 0});
    OnlineZoeken::MarkeerVoorZoeken(*boom, 1, 1, false);
    Zoekwachtrij::ZetTestFouten({});
    ASSERT_EQ(Personen().size(), 7u);
    for (const auto& [v, e] : Rij()->Rij()) {
        SCOPED_TRACE(e.Person);
        EXPECT_GE(e.JsonPlek, 0);
        EXPECT_TRUE(e.Json.isEmpty());
        EXPECT_EQ(Rij()->Document(e), HuidigJson(std::uint32_t(e.Person)));
        EXPECT_EQ(e.RequestId, HuidigId(std::uint32_t(e.Person)));
        EXPECT_EQ(e.Reason, 2);
    }
    Zoekwachtrij terug(Rij()->JournalPad());
    terug.Herstel();
    EXPECT_EQ(terug.Rij(), Rij()->Rij());
}

TEST_F(Wachtrij, FamilyOfSevenIsOneCollectionInTheOrderOfTheOffer)
{
    const std::uint32_t teller = boom->ZoekBatch;
    OnlineZoeken::MarkeerVoorZoeken(*boom, 1, 1, false);
    // The parents in the order of the relation index.
    std::vector<std::int32_t> personen = Personen();
    ASSERT_EQ(personen.size(), 7u);
    std::sort(personen.begin() + 1, personen.begin() + 3);
    EXPECT_EQ(personen, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    std::vector<std::int32_t> relaties;
    const objDateTime voor = Dag(0);
    for (const auto& [v, e] : Rij()->Rij()) {
        relaties.push_back(e.Relationship);
        EXPECT_EQ(e.Collection, std::int32_t(teller));
        EXPECT_EQ(e.Reason, 2); // all seen for the first time
        EXPECT_FALSE(e.InProgress);
        // One batch: the documents share their relatives' objects, the bytes are those built alone.
        EXPECT_EQ(e.Json, HuidigJson(std::uint32_t(e.Person)));
        EXPECT_EQ(e.RequestId, HuidigId(std::uint32_t(e.Person)));
        EXPECT_EQ(e.Label, boom->PersoonLabel(boom->GeefPersoon(std::uint32_t(e.Person)), false));
        // Each got its match record, the next request ten minutes on.
        const MyHeritageMatch m = boom->MatchVanPersoon(e.Person, 1);
        ASSERT_EQ(m.personNumber, e.Person);
        objDateTime tien = m.GetCallDateTime();
        tien.Add(0, 10, 0, 0);
        EXPECT_EQ(m.GetNextDateTime(), tien);
        EXPECT_EQ(objDateTime::Compare(e.ExpectedNext, voor) >= 0, true);
    }
    EXPECT_EQ(relaties, (std::vector<std::int32_t>{0, 2, 2, 1, 3, 3, 6}));
    EXPECT_EQ(boom->ZoekBatch, teller + 1);
    EXPECT_FALSE(boom->MarkeertVerwanten);
    EXPECT_EQ(OnlineZoeken::InZoekwachtrij(*boom, 4), 4);
    EXPECT_TRUE(boom->InZoekwachtrij(7));
    EXPECT_FALSE(boom->InZoekwachtrij(8));

    // Shown again while they wait: nobody is admitted twice, the counter stays.
    OnlineZoeken::MarkeerVoorZoeken(*boom, 1, 1, false);
    EXPECT_EQ(Rij()->Aantal(), 7u);
    EXPECT_EQ(boom->ZoekBatch, teller + 1);
}

// The request id is the digest of the document's Windows-1252 bytes, also for a
// document that is not ASCII alone.
// A person seen for the first time is stamped with the time of its own
// admission: its new match record's last call and the entry's expected time
// lie between the clock read just before and just after the offer, also for an
// admission that follows an earlier one once the clock has moved on.
TEST_F(Wachtrij, FirstAdmissionIsStampedWithItsOwnTime)
{
    objDateTime vorige;
    for (const std::uint32_t persoon : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "person " << persoon);
        // Waits until the clock is past the previous admission by a hundredth.
        objDateTime voor;
        while (voor == vorige)
            voor = objDateTime();
        ASSERT_TRUE(Bied(persoon, 3));
        const objDateTime na;
        const MyHeritageMatch m = boom->MatchVanPersoon(std::int32_t(persoon), 1);
        ASSERT_EQ(m.personNumber, std::int32_t(persoon));
        EXPECT_GE(objDateTime::Compare(m.GetCallDateTime(), voor), 0);
        EXPECT_LE(objDateTime::Compare(m.GetCallDateTime(), na), 0);
        const QuarnEntry* e = Rij()->Eerste(std::int32_t(persoon));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Reason, 2);
        EXPECT_EQ(e->ExpectedNext, m.GetCallDateTime());
        vorige = na;
    }
}

TEST_F(Wachtrij, RequestIdOfANameBeyondAscii)
{
    Mens(9, 2, QStringLiteral("Zoë"), QStringLiteral("Ørsted"));
    Laad();
    ASSERT_TRUE(Bied(9, 3));
    const QuarnEntry* e = Rij()->Eerste(9);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->Json.contains(QStringLiteral("Ørsted").toUtf8()));
    EXPECT_EQ(e->Json, HuidigJson(9));
    EXPECT_EQ(e->RequestId, HuidigId(9));
    EXPECT_NE(e->RequestId, Md5HexDigest(e->Json.constData()).toLatin1());
}

// The decision for a person with a stored match record, offered alone.
TEST_F(Wachtrij, DecisionOnAStoredRecord)
{
    const QByteArray id = HuidigId(1);
    const struct
    {
        const char* naam;
        std::function<void(MyHeritageMatch&)> record;
        std::function<void()> instelling;
        std::int32_t reden;
        std::int32_t verwacht; // 0: refused
    } gevallen[] = {
        {"expired on an earlier day, whatever the time", [](MyHeritageMatch& m) { m.ZetNextDateTime(Dag(-1, 0x17000000u)); },
         {}, 1, 4},
        {"due later today is not expired",
         [&](MyHeritageMatch& m) {
             m.ZetNextDateTime(Dag(0, 0));
             m.ZetRequestId(id.toStdString());
         },
         {}, 1, 0},
        {"other minimal confidence", [](MyHeritageMatch&) {}, [] { PreferencesOnlineServicesMyHeritage.MinimalConfidence = 50; },
         1, 5},
        {"other match type", [](MyHeritageMatch&) {}, [] { PreferencesOnlineServicesMyHeritage.Type = 2; }, 1, 5},
        {"other statuses", [](MyHeritageMatch&) {}, [] { PreferencesOnlineServicesMyHeritage.MatchesPending = true; }, 1,
         5},
        {"same request id", [&](MyHeritageMatch& m) { m.ZetRequestId(id.toStdString()); }, {}, 1, 0},
        {"no change since the last call", [](MyHeritageMatch& m) { m.ZetRequestId("00ff"); }, {}, 1, 0},
        {"new data keeps its reason", [&](MyHeritageMatch& m) { m.ZetRequestId(id.toStdString()); }, {}, 2, 2},
        {"changed data keeps its reason", [&](MyHeritageMatch& m) { m.ZetRequestId(id.toStdString()); }, {}, 3, 3},
        {"forced keeps its reason", [&](MyHeritageMatch& m) { m.ZetRequestId(id.toStdString()); }, {}, 6, 6},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        OnlineZoeken::Leeg(*boom);
        (void)boom->MatchVerwijderen(MyHeritageMatch(1, 1), true);
        PreferencesOnlineServicesMyHeritage = {};
        Opgeslagen(1, g.record);
        if (g.instelling) g.instelling();
        const bool toegelaten = Bied(1, g.reden);
        EXPECT_EQ(toegelaten, g.verwacht != 0);
        if (toegelaten) {
            EXPECT_EQ(Rij()->Kop()->Reason, g.verwacht);
            EXPECT_EQ(Rij()->Kop()->ExpectedNext, boom->MatchVanPersoon(1, 1).GetNextDateTime());
        } else {
            EXPECT_TRUE(Rij()->IsLeeg());
        }
    }
}

TEST_F(Wachtrij, ChangedSinceTheLastCallIsReasonThree)
{
    PERSOON_REC oud = Rec(1), nieuw = oud;
    nieuw.Persoon.Roepnaam = Tekst(stwf::Voornaam, QStringLiteral("Jantje"));
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, true)); // stamps the change
    Opgeslagen(1, [](MyHeritageMatch& m) {
        m.ZetCallDateTime(objDateTime(objDate(1, 1, 2001), objTime(0)));
        m.ZetRequestId("00ff");
    });
    ASSERT_TRUE(Bied(1, 1));
    EXPECT_EQ(Rij()->Kop()->Reason, 3);
}

TEST_F(Wachtrij, RefusedPersons)
{
    // The last search failed: only a forced offer admits.
    PERSOON_REC oud = Rec(5), nieuw = oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::OnlineFout, true);
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    EXPECT_FALSE(Bied(5, 2));
    EXPECT_FALSE(Bied(5, 6));
    EXPECT_TRUE(Bied(5, 6, 4, true));
    // No surname at all: never, forced or not; no match record is made.
    EXPECT_FALSE(Bied(8, 2));
    EXPECT_FALSE(Bied(8, 6, 4, true));
    EXPECT_EQ(boom->MatchVanPersoon(8, 1).personNumber, 0);
    // Reason 0 and a person the tree does not hold.
    EXPECT_FALSE(Bied(1, 0));
    EXPECT_FALSE(Bied(99, 2));
    EXPECT_EQ(Personen(), (std::vector<std::int32_t>{5}));
}

TEST_F(Wachtrij, NothingIsAdmittedWhileMatchingCannotRun)
{
    const struct
    {
        const char* naam;
        std::function<void()> zet;
    } gevallen[] = {
        {"read-only", [] { nsStirwen::ReadOnlyMode = true; }},
        {"state offline", [] { nsStirwen::OnlineState = 2; }},
        {"state not used", [] { nsStirwen::OnlineState = 3; }},
        {"online services off", [] { PreferencesOnlineServices.UseOnlineServices = false; }},
        {"MyHeritage off", [] { PreferencesOnlineServices.UseMyHeritage = false; }},
        {"the tree's online search off", [this] { boom->ZetOnlineZoeken(false); }},
        {"text maintenance holds the queue", [] { OnlineZoeken::ZetPauze(true); }},
        {"no partner id", [] { ProgramSettings.OnlineService.PartnerId.clear(); }},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        g.zet();
        LogCapture log;
        EXPECT_FALSE(Bied(1, 6));
        OnlineZoeken::MarkeerVoorZoeken(*boom, 1, 2, false);
        EXPECT_TRUE(Rij()->IsLeeg());
        EXPECT_EQ(boom->MatchVanPersoon(1, 1).personNumber, 0); // the decision wrote nothing
        if (std::string(g.naam) == "no partner id") {
            EXPECT_TRUE(log.Contains(QStringLiteral("Quarn [FOUT]: ")));
        }
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::OnlineState = 0;
        PreferencesOnlineServices.UseOnlineServices = true;
        PreferencesOnlineServices.UseMyHeritage = true;
        boom->ZetOnlineZoeken(true);
        OnlineZoeken::ZetPauze(false);
        ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
    }
}

TEST_F(Wachtrij, QueuedPersonIsReplacedOnlyForChangedData)
{
    ASSERT_TRUE(Bied(1, 2, 4));
    ASSERT_TRUE(Bied(2, 2, 4));
    const QuarnEntry eerst = *Rij()->Kop();
    // First seen, then offered whenever due while waiting: refused, unchanged.
    for (const std::int32_t reden : {1, 2, 4, 5, 6}) {
        EXPECT_FALSE(Bied(1, reden, 4)) << reden;
        EXPECT_EQ(Personen(), (std::vector<std::int32_t>{1, 2})) << reden;
    }
    // Changed data with the same relationship: to the end with the new data.
    ASSERT_TRUE(Bied(1, 3, 4));
    EXPECT_EQ(Personen(), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(Rij()->Eerste(1)->Reason, 3);
    EXPECT_GT(Rij()->Eerste(1)->Collection, eerst.Collection);
    EXPECT_EQ(OnlineZoeken::InZoekwachtrij(*boom, 1), 2);
    // With another relationship the person is queued twice.
    ASSERT_TRUE(Bied(1, 3, 0));
    EXPECT_EQ(Personen(), (std::vector<std::int32_t>{2, 1, 1}));
    // A started request keeps its place whatever the reason.
    ASSERT_TRUE(Rij()->Start(Rij()->Kop()->Volgnummer));
    for (const std::int32_t reden : {1, 2, 3, 6})
        EXPECT_FALSE(Bied(2, reden, 4)) << reden;
    EXPECT_EQ(Personen(), (std::vector<std::int32_t>{2, 1, 1}));
}

TEST_F(Wachtrij, BothPausesHoldTheStep)
{
    int stappen = 0;
    OnlineZoeken::ZetStap([&](Stamboom&) { ++stappen; });
    boom->PersonenlijstActief = true;
    boom->VerwerkZoekwachtrij();
    EXPECT_EQ(stappen, 0);
    boom->PersonenlijstActief = false;
    boom->VerwerkZoekwachtrij();
    EXPECT_EQ(stappen, 1);
    // The text maintenance's hold goes through the hold installed for the tree.
    const auto pauze = HuidigeStamboomDiensten().OnlinePauze;
    ASSERT_TRUE(pauze);
    ASSERT_TRUE(Bied(1, 2));
    pauze(true);
    boom->VerwerkZoekwachtrij();
    EXPECT_EQ(stappen, 1);
    EXPECT_FALSE(Bied(2, 2));
    pauze(false);
    boom->VerwerkZoekwachtrij();
    EXPECT_EQ(stappen, 2);
}

// A tree without a hold of its own holds the queue through the one installed
// for the program while its texts are collected and released: no request is
// admitted meanwhile.
TEST_F(Wachtrij, TextMaintenanceHoldsTheQueueThroughTheInstalledHold)
{
    StamboomDiensten d = HuidigeStamboomDiensten();
    const auto pauze = d.OnlinePauze;
    ASSERT_TRUE(pauze);
    std::vector<bool> oproepen;
    std::vector<bool> toegelaten;
    d.OnlinePauze = [&](bool p) {
        pauze(p);
        oproepen.push_back(p);
        if (p) toegelaten.push_back(Bied(2, 2));
    };
    ZetStamboomDiensten(std::move(d)); // the fixture puts back what it found
    (void)boom->OverbodigeTekstenVerwijderen(25);
    EXPECT_EQ(oproepen, (std::vector<bool>{true, false}));
    EXPECT_EQ(toegelaten, std::vector<bool>{false});
    EXPECT_TRUE(Bied(2, 2));
}

TEST_F(Wachtrij, DeletingAPersonQueuesItsRelativesWithoutIt)
{
    ASSERT_TRUE(Bied(1, 2));
    ASSERT_TRUE(boom->PersoonVerwijderen(Rec(1)));
    std::map<std::int32_t, std::int32_t> relatie;
    for (const auto& [v, e] : Rij()->Rij()) {
        EXPECT_EQ(relatie.count(e.Person), 0u) << e.Person;
        relatie[e.Person] = e.Relationship;
        // Built after the person was gone: no request carries it.
        EXPECT_FALSE(e.Json.contains(IndividualId(*boom, 1).toUtf8() + "\"")) << e.Person;
    }
    EXPECT_EQ(relatie, (std::map<std::int32_t, std::int32_t>{{2, 2}, {3, 2}, {4, 1}, {5, 3}, {6, 3}, {7, 6}}));
    EXPECT_FALSE(Rij()->Bevat(1));
    EXPECT_FALSE(Bied(1, 6)); // a deleted person is never admitted
}

TEST_F(Wachtrij, ChangingARelationEventOffersBothPartnersWithTheirFamilies)
{
    HUWELIJK h = Huwelijk(1);
    h.Relatievorm = RelatievormSamenleven;
    ASSERT_TRUE(boom->HuwelijkWijzigen(h));
    ASSERT_FALSE(Rij()->IsLeeg());
    EXPECT_EQ(Rij()->Kop()->Person, 1);
    EXPECT_TRUE(Rij()->Bevat(4));
    EXPECT_TRUE(Rij()->Bevat(7)); // the sibling of the first partner
    std::set<std::int32_t> verzamelingen;
    for (const auto& [v, e] : Rij()->Rij())
        verzamelingen.insert(e.Collection);
    EXPECT_EQ(verzamelingen.size(), 2u); // one per partner's offer
}

// One batch reads each relation-event record once for the documents of both
// partners and makes each label from the partners it read for the document:
// labels and documents are those the person window and the tree give alone,
// with the partners in the index's order and in the person's own order; a
// relation event changed after the batch shows in the next one.
TEST_F(Wachtrij, LabelsAndRelationEventsOfABatchAreThoseReadAlone)
{
    Mens(9, 2, QStringLiteral("Els"), QStringLiteral("Veen"));
    Partner(9, 2, RelatievormSamenleven);
    Laad();
    HUWELIJK eerste = Huwelijk(1);
    eerste.RelatieDatum = objDate::Pack(1870, 5, 1, 0, false);
    eerste.ScheidingDatum = objDate::Pack(1878, 2, 3, 0, false);
    ASSERT_TRUE(boom->HuwelijkWijzigen(eerste));
    HUWELIJK tweede = Huwelijk(2);
    tweede.RelatieDatum = objDate::Pack(1880, 7, 9, 0, false);
    ASSERT_TRUE(boom->HuwelijkWijzigen(tweede));
    const auto batch = [&] {
        Rij()->Wis();
        const OnlineZoeken::Bundel bundel(*boom);
        for (std::uint32_t p = 1; p <= 9; ++p)
            Bied(p, 3);
    };
    for (const bool eigenVolgorde : {false, true}) {
        SCOPED_TRACE(eigenVolgorde ? "own order" : "index order");
        PERSOON jan = boom->GeefPersoon(1).Persoon;
        jan.ZetVlag(PersoonVlag::EigenVolgordePartners, eigenVolgorde);
        ASSERT_TRUE(boom->Personen.Write(jan, std::uint32_t(jan.Slot), true));
        Laad();
        batch();
        ASSERT_EQ(Personen(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 9}));
        for (const auto& [v, e] : Rij()->Rij()) {
            SCOPED_TRACE(e.Person);
            EXPECT_EQ(e.Label, boom->PersoonLabel(boom->GeefPersoon(std::uint32_t(e.Person)), false));
            EXPECT_EQ(e.Json, HuidigJson(std::uint32_t(e.Person)));
        }
        // Jan's label names both relations, each document of a partner its own.
        const QString label = Rij()->Eerste(1)->Label;
        EXPECT_TRUE(label.contains(QStringLiteral("1870")) && label.contains(QStringLiteral("1878")) &&
                    label.contains(QStringLiteral("1880")))
            << label.toStdString();
        EXPECT_TRUE(Rij()->Eerste(4)->Json.contains("1870"));
        EXPECT_FALSE(Rij()->Eerste(4)->Json.contains("1880"));
        EXPECT_TRUE(Rij()->Eerste(9)->Json.contains("1880"));
    }
    tweede.RelatieDatum = objDate::Pack(1881, 7, 9, 0, false);
    ASSERT_TRUE(boom->HuwelijkWijzigen(tweede));
    batch();
    EXPECT_TRUE(Rij()->Eerste(9)->Json.contains("1881"));
    EXPECT_TRUE(Rij()->Eerste(1)->Json.contains("1881"));
    EXPECT_EQ(Rij()->Eerste(9)->Json, HuidigJson(9));
    EXPECT_EQ(Rij()->Eerste(1)->Label, boom->PersoonLabel(boom->GeefPersoon(1), false));
}

TEST_F(Wachtrij, ClosingLeavesNoQueueAndNoJournal)
{
    OnlineZoeken::MarkeerVoorZoeken(*boom, 1, 2, false);
    const QString journal = Rij()->JournalPad();
    ASSERT_TRUE(QFileInfo::exists(journal));
    EXPECT_TRUE(journal.startsWith(boom->Werkmap()));
    OnlineZoeken::Sluit(*boom);
    EXPECT_EQ(Rij(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_FALSE(boom->OnlineZoekenAan());
    EXPECT_FALSE(boom->InZoekwachtrij(1));
}

// A run that ended without closing: its working folder is kept and the queue
// comes back from the journal as it was, nothing rebuilt.
TEST_F(Wachtrij, CrashedFolderGivesTheQueueBack)
{
    OnlineZoeken::MarkeerVoorZoeken(*boom, 1, 2, false);
    ASSERT_TRUE(Bied(5, 3, 4)); // person 5 again, alone
    ASSERT_TRUE(Rij()->Start(Rij()->Kop()->Volgnummer));
    std::vector<QuarnEntry> voor;
    for (const auto& [v, e] : Rij()->Rij())
        voor.push_back(e);
    const std::uint32_t teller = boom->ZoekBatch;
    const QString werkmap = boom->Werkmap();
    const QString container = boom->Paden().Container();
    // The tree object goes without the main window's close (as in a crash):
    // its unsaved working folder stays, with the journal in it.
    boom.reset();
    ASSERT_TRUE(QFileInfo::exists(werkmap + QStringLiteral("/Klein1_zw.jnl")));
    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    ASSERT_NE(Rij(), nullptr);
    std::vector<QuarnEntry> na;
    for (const auto& [v, e] : Rij()->Rij()) {
        // Each document stays in the journal, read from there byte for byte.
        EXPECT_GE(e.JsonPlek, 0) << e.Person;
        na.push_back(e);
        na.back().Json = Rij()->Document(e);
        na.back().JsonPlek = -1;
        na.back().JsonLengte = 0;
        na.back().JsonCrc = 0;
    }
    voor.front().InProgress = false; // started requests wait again
    EXPECT_EQ(na, voor);
    EXPECT_EQ(boom->ZoekBatch, teller);
    // The next admission goes on from there.
    ASSERT_TRUE(Bied(4, 3, 0));
    EXPECT_EQ(Rij()->Rij().rbegin()->second.Collection, std::int32_t(teller));
}

TEST_F(Wachtrij, UnpackedFolderHasNoQueue)
{
    OnlineZoeken::MarkeerVoorZoeken(*boom, 1, 2, false);
    const QString werkmap = boom->Werkmap();
    const QString container = boom->Paden().Container();
    QFile bron(Rij()->JournalPad());
    ASSERT_TRUE(bron.open(QIODevice::ReadOnly));
    const QByteArray journal = bron.readAll();
    bron.close();
    const QString naam = QFileInfo(Rij()->JournalPad()).fileName();
    OnlineZoeken::Sluit(*boom);
    ASSERT_TRUE(boom->BoomBewaren());
    boom.reset();
    ASSERT_FALSE(QFileInfo::exists(werkmap));
    // A journal alone in the folder (no member file): the folder is no crashed
    // session, the tree is unpacked anew and the journal goes with the folder.
    ASSERT_TRUE(QDir().mkpath(werkmap));
    QFile f(werkmap + QLatin1Char('/') + naam);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(journal);
    f.close();
    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(container, false));
    ASSERT_NE(Rij(), nullptr);
    EXPECT_TRUE(Rij()->IsLeeg());
    EXPECT_FALSE(QFileInfo::exists(werkmap + QLatin1Char('/') + naam));
}

} // namespace
