// Offering a long list of persons at once (the activation list): the persons
// are read on threads beside the tree's thread and decided and queued there in
// the list's order. Whatever the number of threads, the queue, its documents,
// ids, labels, collections and journal bytes are those of the same persons
// offered one by one in one batch, also when a reader fails halfway.

#include "online/Zoekwachtrij.h"

#include "base/nsStirwen.h"
#include "online/ZoekwachtrijJournal.h"
#include "platform/StwError.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

using nsStirwenSettings::PreferencesOnlineServices;
using nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
using nsStirwenSettings::PreferencesPrivacy;
using Nsprogrammasettings::ProgramSettings;

constexpr std::uint32_t kPersonen = 400;
// The persons offered one by one, each through ZoekOpdrachtToevoegen.
constexpr std::size_t kEenVoorEen = std::size_t(-2);

objDateTime Dag(int dagen)
{
    const QDate d = QDate::currentDate().addDays(dagen);
    return objDateTime(objDate(std::uint8_t(d.day()), std::uint8_t(d.month()), std::uint16_t(d.year())), objTime(0));
}

struct Uitkomst
{
    std::size_t toegelaten = 0;
    bool gefaald = false;
    std::uint32_t teller = 0;
    std::vector<QuarnEntry> rij; // each with its document in Json
    QByteArray journal;
};

// A generated tree of 400 persons; some carry the flag of a failed search,
// some were changed today.
// Before each offer the match records are laid down anew: persons without one
// (new), expired ones, ones asked with other settings, ones whose stored id is
// that of their document now, ones called after their last change and ones
// changed since.
class LijstAanbod : public ::testing::Test
{
protected:
    void SetUp() override
    {
        online = PreferencesOnlineServices;
        mh = PreferencesOnlineServicesMyHeritage;
        privacy = PreferencesPrivacy;
        partnerId = ProgramSettings.OnlineService.PartnerId;
        PreferencesOnlineServices.UseOnlineServices = true;
        PreferencesOnlineServices.UseMyHeritage = true;
        PreferencesOnlineServices.PrivacyFilter = false;
        PreferencesOnlineServicesMyHeritage = {};
        ProgramSettings.OnlineService.PartnerId = QStringLiteral("partner-1");
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::OnlineState = 0;
        nsStirwen::ZetPrivacyForCurrentThread(false);
        ASSERT_TRUE(map.isValid());
        boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Lijst.stwf")), kPersonen, 5);
        ASSERT_TRUE(boom);
        for (std::uint32_t n = 1; n <= kPersonen; ++n) {
            if (n % 11 != 6 && Soort(n) != 5) continue;
            const PERSOON_REC oud = boom->GeefPersoon(n);
            if (oud.Persoon.Nummer == 0) continue;
            PERSOON_REC nieuw = oud;
            if (n % 11 == 6) nieuw.Persoon.ZetVlag(PersoonVlag::OnlineFout, true);
            // Stamped: changed after the call its record tells.
            ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, Soort(n) == 5));
        }
        // Scattered, with the first forty offered again at the end and a number the tree does not hold.
        for (std::uint32_t k = 0; k < kPersonen; ++k)
            lijst.push_back(1 + (k * 263) % kPersonen);
        for (std::size_t k = 0; k < 40; ++k)
            lijst.push_back(lijst[k]);
        lijst.insert(lijst.begin() + 333, kPersonen + 50);
        // The ids of the documents now, for the records that carry them.
        const Uitkomst eerst = Ronde(kEenVoorEen, 6, 0);
        for (const QuarnEntry& e : eerst.rij)
            ids[e.Person] = e.RequestId;
        ASSERT_GT(ids.size(), kPersonen / 2);
    }
    void TearDown() override
    {
        Zoekwachtrij::ZetTestFouten({});
        if (boom) OnlineZoeken::Sluit(*boom);
        boom.reset();
        nsStirwen::ZetPrivacyForCurrentThread(false);
        PreferencesOnlineServices = online;
        PreferencesOnlineServicesMyHeritage = mh;
        PreferencesPrivacy = privacy;
        ProgramSettings.OnlineService.PartnerId = partnerId;
    }

    // The kind of match record person n has before an offer; 0: none.
    static int Soort(std::uint32_t n) { return int(n % 7); }

    // An offer adds records only for the persons without one: after the
    // first laying down only theirs go again.
    void LegMatchesNeer()
    {
        std::vector<MyHeritageMatch> records;
        for (std::uint32_t n = 1; n <= kPersonen; ++n) {
            const int soort = Soort(n);
            if (gelegd && soort != 0) continue;
            (void)boom->MatchVerwijderen(MyHeritageMatch(std::int32_t(n), 1), true);
            if (soort == 0) continue;
            MyHeritageMatch m(std::int32_t(n), 1);
            m.ZetCallDateTime(Dag(-1));
            m.ZetNextDateTime(Dag(1));
            const auto id = ids.find(std::int32_t(n));
            m.ZetRequestId(id != ids.end() ? id->second.toStdString() : std::string("00ff"));
            switch (soort) {
            case 1: m.ZetNextDateTime(Dag(-2)); break;                                       // expired
            case 2: m.ZetRequest(2, 0, 0); break;                                            // other settings
            case 4: m.ZetRequestId("00ff"); m.ZetCallDateTime(Dag(3000)); break;            // no change since
            case 5: m.ZetRequestId("00ff"); m.ZetCallDateTime(objDateTime(objDate(1, 1, 1901), objTime(0))); break;
            default: break;                                                                  // same id
            }
            records.push_back(m);
        }
        if (!records.empty()) {
            ASSERT_TRUE(boom->MatchesToevoegen(records, true));
        }
        gelegd = true;
    }

    // The list offered on a queue made anew, with the collection counter at 7.
    // stroomVanaf: as Zoekwachtrij::TestFouten (0: the batch goes to the
    // journal from its first entry on, -1: the program's threshold).
    Uitkomst Ronde(std::size_t draden, std::int32_t reden, std::int64_t stroomVanaf,
                   const std::function<void(std::uint32_t)>& voorPersoon = {})
    {
        Uitkomst u;
        OnlineZoeken::Sluit(*boom);
        boom->ZetOnlineZoeken(true);
        OnlineZoeken::Maak(*boom);
        Zoekwachtrij* rij = OnlineZoeken::Van(*boom);
        EXPECT_NE(rij, nullptr);
        if (!rij) return u;
        if (!ids.empty()) LegMatchesNeer();
        boom->ZoekBatch = 7;
        Zoekwachtrij::TestFouten fouten;
        fouten.stroomVanaf = stroomVanaf;
        fouten.voorPersoon = voorPersoon;
        Zoekwachtrij::ZetTestFouten(fouten);
        try {
            if (draden == kEenVoorEen) {
                const OnlineZoeken::Bundel bundel(*boom);
                for (const std::uint32_t p : lijst)
                    if (OnlineZoeken::ZoekOpdrachtToevoegen(*boom, p, reden, 4, false)) ++u.toegelaten;
            } else {
                u.toegelaten = OnlineZoeken::ZoekOpdrachtenToevoegen(*boom, lijst, reden, 4, false, draden);
            }
        } catch (const StwError&) {
            u.gefaald = true;
        }
        Zoekwachtrij::ZetTestFouten({});
        u.teller = boom->ZoekBatch;
        for (const auto& [v, e] : rij->Rij()) {
            QuarnEntry c = e;
            c.Json = rij->Document(e);
            EXPECT_EQ(c.Json.size(), e.JsonPlek >= 0 ? qsizetype(e.JsonLengte) : e.Json.size());
            c.JsonPlek = -1;
            c.JsonLengte = 0;
            c.JsonCrc = 0;
            u.rij.push_back(std::move(c));
        }
        QFile f(rij->JournalPad());
        if (f.open(QIODevice::ReadOnly)) u.journal = f.readAll();
        return u;
    }

    // The variant holds the reference's entries, the same documents and ids,
    // and its journal is byte for byte the one that holds them. A person seen
    // for the first time is stamped with the time of its admission, the one
    // field that differs between two offers (also when its second offer
    // replaces its entry: the next call is then due ten minutes after it).
    void VergelijkMet(const Uitkomst& ref, const Uitkomst& u)
    {
        EXPECT_EQ(u.gefaald, ref.gefaald);
        // An offer that throws answers no number.
        if (!ref.gefaald) {
            EXPECT_EQ(u.toegelaten, ref.toegelaten);
        }
        EXPECT_EQ(u.teller, ref.teller);
        ASSERT_EQ(u.rij.size(), ref.rij.size());
        std::vector<QuarnEntry> verwacht = ref.rij;
        for (std::size_t i = 0; i < verwacht.size(); ++i) {
            SCOPED_TRACE(verwacht[i].Person);
            if (Soort(std::uint32_t(verwacht[i].Person)) == 0 && u.rij[i].Person == verwacht[i].Person)
                verwacht[i].ExpectedNext = u.rij[i].ExpectedNext;
            EXPECT_EQ(u.rij[i].Json, verwacht[i].Json);
            EXPECT_EQ(u.rij[i].RequestId, verwacht[i].RequestId);
            EXPECT_EQ(u.rij[i].Label, verwacht[i].Label);
            EXPECT_EQ(u.rij[i], verwacht[i]);
        }
        ASSERT_FALSE(u.journal.isEmpty());
        const ZoekwachtrijJournal::Inhoud inhoud = ZoekwachtrijJournal::Lees(u.journal);
        ASSERT_TRUE(inhoud.Geldig);
        std::vector<const QuarnEntry*> wijzers;
        for (const QuarnEntry& e : verwacht)
            wijzers.push_back(&e);
        const QByteArray bytes = ZoekwachtrijJournal::Geheel(inhoud.Id, ref.teller, wijzers);
        EXPECT_EQ(u.journal.size(), bytes.size());
        EXPECT_TRUE(u.journal == bytes);
    }

    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
    std::vector<std::uint32_t> lijst;
    std::map<std::int32_t, QByteArray> ids;
    bool gelegd = false;
    nsStirwenSettings::TPreferencesOnlineServices online;
    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage mh;
    nsStirwenSettings::TPreferencesPrivacy privacy;
    QString partnerId;
};

TEST_F(LijstAanbod, QueueAndJournalAreThoseOfTheListOfferedOneByOne)
{
    const struct
    {
        const char* naam;
        std::int32_t reden;
        std::int64_t stroomVanaf;
        bool filter;        // the privacy filter of the online matching
        bool draadPrivacy;  // the privacy entry of the offering thread
    } gevallen[] = {
        {"every decision, kept in memory until the batch ends", 1, -1, false, false},
        {"every decision, streamed to the journal from the first entry", 1, 0, false, false},
        {"changed data: the ones offered again replace their entries", 3, 0, false, false},
        {"new data with the privacy filter on", 2, -1, true, false},
        {"new data read under the offering thread's privacy entry", 2, 0, false, true},
    };
    PreferencesPrivacy.Active = true;
    PreferencesPrivacy.YearsAfterBirth = 100;
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        PreferencesOnlineServices.PrivacyFilter = g.filter;
        nsStirwen::ZetPrivacyForCurrentThread(g.draadPrivacy);
        const Uitkomst ref = Ronde(kEenVoorEen, g.reden, g.stroomVanaf);
        // The list reaches the decisions it is meant to: refusals besides admissions for each reason.
        std::set<std::int32_t> redenen;
        for (const QuarnEntry& e : ref.rij)
            redenen.insert(e.Reason);
        EXPECT_LT(ref.toegelaten, lijst.size());
        EXPECT_GT(ref.toegelaten, lijst.size() / 3);
        if (g.reden == 1) {
            EXPECT_EQ(redenen, (std::set<std::int32_t>{2, 3, 4, 5}));
        }
        for (const std::size_t draden : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(4)}) {
            SCOPED_TRACE(draden);
            VergelijkMet(ref, Ronde(draden, g.reden, g.stroomVanaf));
        }
    }
}

// The thread's privacy entry decides what its reads of the records see: with
// the entry on, persons hidden by the rules are reduced and drop out; read on
// the other threads, the same ones do.
TEST_F(LijstAanbod, ThreadPrivacyEntryReachesTheReadingThreads)
{
    PreferencesPrivacy.Active = true;
    PreferencesPrivacy.YearsAfterBirth = 100;
    nsStirwen::ZetPrivacyForCurrentThread(false);
    const Uitkomst open = Ronde(2, 2, -1);
    nsStirwen::ZetPrivacyForCurrentThread(true);
    const Uitkomst dicht = Ronde(2, 2, -1);
    EXPECT_LT(dicht.toegelaten, open.toegelaten);
    VergelijkMet(Ronde(kEenVoorEen, 2, -1), dicht);
}

// A reader that fails for one person ends the offer at that person: the ones
// before it are admitted and written to the journal, none after it.
TEST_F(LijstAanbod, FailingReaderEndsTheOfferAtItsPerson)
{
    const std::uint32_t stuk = lijst[300];
    const auto faal = [stuk](std::uint32_t p) {
        if (p == stuk) throw StwError(QStringLiteral("leesfout"));
    };
    for (const std::int64_t stroomVanaf : {std::int64_t(-1), std::int64_t(0)}) {
        SCOPED_TRACE(stroomVanaf);
        const Uitkomst ref = Ronde(kEenVoorEen, 1, stroomVanaf, faal);
        ASSERT_TRUE(ref.gefaald);
        std::set<std::int32_t> voor(lijst.begin(), lijst.begin() + 300);
        for (const QuarnEntry& e : ref.rij)
            EXPECT_TRUE(voor.count(e.Person)) << e.Person;
        for (const std::size_t draden : {std::size_t(0), std::size_t(3)}) {
            SCOPED_TRACE(draden);
            VergelijkMet(ref, Ronde(draden, 1, stroomVanaf, faal));
        }
    }
}

} // namespace
