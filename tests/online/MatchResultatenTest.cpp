// Merging replies into a small tree: what is stored, what is left alone and
// which marks the person gets.

#include "online/MatchResultaten.h"

#include "base/nsStirwen.h"
#include "online/MatchingRequestJson.h"
#include "online/Quarn.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "support/LogCapture.h"
#include "tree/RecordBoom.h"
#include "tree/StamboomOpslag.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using MatchResultaten::ProcessMatchResults;
using MatchResultaten::Uitkomst;

// kId is in the reply, in its link and in the id given as sent, unless a test says otherwise;
// kAnderId is a well-formed id that belongs to neither.
const QByteArray kId = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
const QByteArray kAnderId = "ffffffffffffffffffffffffffffffff";

// The third argument alone tells Va(2, 5, 1) from Va(2, 5, 0), which have the same type and
// category.
MyHeritageValueAdd Va(std::int32_t type, std::int32_t categorie, std::int32_t aanvulling = 0)
{
    MyHeritageValueAdd v;
    v.matchType = type;
    v.category = categorie;
    v.isAddition = aanvulling;
    return v;
}

// Sorted, so that the order in which the tree returns the value-adds doesn't matter. Duplicates
// are kept, so one stored twice would show.
std::vector<std::int32_t> Categorieen(const std::vector<MyHeritageValueAdd>& lijst)
{
    std::vector<std::int32_t> uit;
    for (const MyHeritageValueAdd& v : lijst)
        uit.push_back(v.category);
    std::sort(uit.begin(), uit.end());
    return uit;
}

// A tree of three persons: 1 has a first name and consent to publication, 2 has consent only, 3
// has neither. The settings that merging reads are global, so the fixture saves them and puts them
// back around each test.
class MatchResultatenTest : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        m_mh = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
        m_adres = Nsprogrammasettings::ProgramSettings.OnlineService.Address;
        // The same host as in the links made by Antwoord; a link to another host yields no stored
        // prefix.
        Nsprogrammasettings::ProgramSettings.OnlineService.Address = QStringLiteral("https://www.example.org");
        PERSOON een(1);
        een.Voornamen = Tekst(stwf::Voornaam, "Aaltje");
        een.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
        PERSOON twee(2);
        twee.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
        Personen({een, twee, PERSOON(3)});
    }
    void TearDown() override
    {
        // The globals outlive the test. Without this, a confidence or status switch set in one
        // test would decide the outcome of the next one in the same process.
        nsStirwenSettings::PreferencesOnlineServicesMyHeritage = m_mh;
        Nsprogrammasettings::ProgramSettings.OnlineService.Address = m_adres;
        RecordBoom::TearDown();
    }

    // Builds a reply that passes every identity check for the given person: request id, person
    // number and individual id agree with what Verwerk passes by default. Tests of refusal then
    // spoil one of them.
    MyHeritageMatchComplete Antwoord(std::vector<MyHeritageValueAdd> vas, std::int32_t aantal = 4,
                                     std::int32_t score = 12, std::int32_t persoon = 1)
    {
        MyHeritageMatchComplete r;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(r.match.ZetRequestId(kId.toStdString()));
        r.match.kind = 1;
        r.match.personNumber = persoon;
        r.match.matchCount = aantal;
        r.match.allScore = score;
        r.match.recordPending = 3;
        r.valueAdds = std::move(vas);
        // The id stands in the middle of the link. Only the part before it is stored as the
        // prefix, so neither the id nor "?x=1" may turn up there.
        r.link = "https://www.example.org/matches/request-" + kId + "?x=1";
        r.individualId = IndividualId(*boom, std::uint32_t(persoon));
        return r;
    }

    // Reason 3 is the ordinary case here: an equal reply is then no news. Tests pass 4 when a
    // reply has to be stored even if it equals the stored one.
    Uitkomst Verwerk(const std::optional<MyHeritageMatchComplete>& r, std::int32_t reden = 3,
                     const QByteArray& id = kId, std::int32_t persoon = 1)
    {
        return ProcessMatchResults(*boom, r, persoon, reden, id);
    }

    PERSOON Opgeslagen(std::uint32_t nummer = 1)
    {
        // Reads with the privacy filter off, so the marks are checked on the whole record.
        const nsStirwen::PrivacyScope uit(false);
        return boom->GeefPersoon(nummer).Persoon;
    }
    // A personNumber of 0 in the result means that nothing is stored for this person; several
    // tests rely on that.
    MyHeritageMatch Match(std::int32_t persoon = 1) { return boom->MatchVanPersoon(persoon, 1); }
    std::vector<MyHeritageValueAdd> Vas(std::int32_t persoon = 1)
    {
        return boom->ValueAddLijst(MyHeritageMatch(persoon, 1), 0);
    }
    // Forgets person 1's match data between the cases of a table.
    void Vergeet() { boom->MatchVerwijderen(MyHeritageMatch(1, 1), true); }

    // A photo linked to the person, marked for publication or not.
    void Foto(std::uint32_t persoon, std::int32_t nummer, bool gemarkeerd)
    {
        // The ASSERT at the end leaves only this helper, not the test that called it.
        ARCHIVE a(nummer);
        a.Pad = Tekst(stwf::MateriaalTekst, "portret.jpg");
        a.Mediasoort = MediaAfbeelding;
        a.ZetPubliceren(gemarkeerd);
        ARCHIVE_KOPPELING k;
        k.Volgorde = 1;
        k.Vlaggen = 1;
        ASSERT_TRUE(boom->MateriaalToevoegen(persoon, LinkSoortPersoon, a, k));
    }

    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage m_mh;
    QString m_adres;
};

TEST_F(MatchResultatenTest, AFirstReplyIsStoredWithItsSettingsLinkAndMarks)
{
    // A reference to the global itself, so the values set here are the ones merging reads.
    auto& mh = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    mh.Type = 2;
    mh.MatchesPending = true;
    mh.MatchesConfirmed = false;
    mh.MatchesRejected = true;
    mh.MinimalConfidence = 40;
    EXPECT_EQ(Verwerk(Antwoord({Va(1, 3), Va(2, 5, 1), Va(0, 7)}, 4, 12)), Uitkomst::Opgeslagen);
    const MyHeritageMatch m = Match();
    EXPECT_EQ(m.personNumber, 1);
    EXPECT_EQ(m.GetRequestId(), kId.toStdString());
    EXPECT_EQ(m.GetRequestMatchType(), 2);
    // Two of the three status switches are on, pending and rejected, and 5 has two bits set, 4 and
    // 1. Confirmed is off and leaves the middle bit clear.
    EXPECT_EQ(m.GetRequestStatus(), 5);
    EXPECT_EQ(m.GetRequestConfidence(), 40);
    // linkText is a number in the text file of prefixes, where 0 means no link.
    ASSERT_GT(m.linkText, 0);
    EXPECT_EQ(QString(boom->Tekstbestand(stwf::MatchUrlPrefix)->Tekst(std::uint32_t(m.linkText))),
              QStringLiteral("https://www.example.org/matches/request-"));
    // Match type 0 is never stored.
    EXPECT_EQ(Categorieen(Vas()), (std::vector<std::int32_t>{3, 5}));
    const PERSOON p = Opgeslagen();
    EXPECT_TRUE(p.Vlag(PersoonVlag::OnlineGezocht));
    EXPECT_FALSE(p.Vlag(PersoonVlag::OnlineFout));
    EXPECT_FALSE(p.Vlag(PersoonVlag::OnlineAntwoordFout));
    EXPECT_EQ(p.AantalMatches, 4);
    // This is the score of the reply, 12, and not the number of stored value-adds, which is 2.
    EXPECT_EQ(p.ValueAdds, 12);
}

// A second reply against the first one stored: when it is news.
TEST_F(MatchResultatenTest, ASecondReplyIsStoredOnlyWhenItBringsNews)
{
    const std::vector<MyHeritageValueAdd> basis{Va(1, 3), Va(2, 5, 1), Va(0, 7)};
    struct Geval
    {
        const char* naam;
        std::vector<MyHeritageValueAdd> vas;
        std::int32_t reden;
        std::int32_t fout;
        std::int32_t aantal;
        Uitkomst verwacht;
        std::vector<std::int32_t> daarna;
    };
    // Rows compare by content: order and value-adds of type 0 make no difference, whereas Va(2, 5,
    // 0) against Va(2, 5, 1) is news although the categories afterwards are the same. Reason 4
    // stores even an equal reply, and so does error 500.
    const Geval gevallen[] = {
        {"the same", basis, 3, 0, 4, Uitkomst::NietsNieuw, {3, 5}},
        {"the same, order changed", {Va(0, 7), Va(2, 5, 1), Va(1, 3)}, 2, 0, 4, Uitkomst::NietsNieuw, {3, 5}},
        {"the same, another match type 0", {Va(1, 3), Va(2, 5, 1), Va(0, 8)}, 3, 0, 4, Uitkomst::NietsNieuw, {3, 5}},
        {"the same, expired data", basis, 4, 0, 4, Uitkomst::Opgeslagen, {3, 5}},
        {"one more", {Va(1, 3), Va(2, 5, 1), Va(1, 6)}, 3, 0, 4, Uitkomst::Opgeslagen, {3, 5, 6}},
        {"one less", {Va(1, 3)}, 3, 0, 4, Uitkomst::Opgeslagen, {3}},
        {"one different", {Va(1, 3), Va(2, 5, 0)}, 3, 0, 4, Uitkomst::Opgeslagen, {3, 5}},
        {"another count", basis, 3, 0, 5, Uitkomst::Opgeslagen, {3, 5}},
        {"error 500, never no news", basis, 3, 500, 4, Uitkomst::Opgeslagen, {3, 5}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Without this the basis reply could equal what the previous row left, and the ASSERT
        // below would get NietsNieuw.
        Vergeet();
        ASSERT_EQ(Verwerk(Antwoord(basis)), Uitkomst::Opgeslagen);
        const PERSOON voor = Opgeslagen();
        const std::uint32_t slotsVoor = boom->ValueAdds.Count();
        MyHeritageMatchComplete r = Antwoord(g.vas, g.aantal);
        r.error = g.fout;
        EXPECT_EQ(Verwerk(r, g.reden), g.verwacht);
        EXPECT_EQ(Categorieen(Vas()), g.daarna);
        if (g.verwacht == Uitkomst::NietsNieuw) {
            const PERSOON na = Opgeslagen();
            // Compares the whole record byte by byte, so a changed mark or count anywhere in it is
            // noticed.
            EXPECT_EQ(std::memcmp(&voor, &na, sizeof(PERSOON)), 0) << "the person was written";
            EXPECT_EQ(boom->ValueAdds.Count(), slotsVoor) << "value-adds were written";
        }
        // The mark must be there after error 500 and absent after every other row.
        EXPECT_EQ(Opgeslagen().Vlag(PersoonVlag::OnlineAntwoordFout), g.fout == 500);
        EXPECT_EQ(Opgeslagen().AantalMatches, g.aantal);
    }
}

TEST_F(MatchResultatenTest, AChangedMatchSettingMakesTheSameReplyNews)
{
    ASSERT_EQ(Verwerk(Antwoord({Va(1, 3)})), Uitkomst::Opgeslagen);
    // The stored match keeps the confidence it was requested with, so the same reply now differs
    // from it. The new value has to be stored too, or the next equal reply would count as news
    // again.
    nsStirwenSettings::PreferencesOnlineServicesMyHeritage.MinimalConfidence += 5;
    EXPECT_EQ(Verwerk(Antwoord({Va(1, 3)})), Uitkomst::Opgeslagen);
    EXPECT_EQ(Match().GetRequestConfidence(), nsStirwenSettings::PreferencesOnlineServicesMyHeritage.MinimalConfidence);
}

TEST_F(MatchResultatenTest, PhotoValueAddsCountOnlyWithoutAMarkedPhoto)
{
    // Categories 9 and 10 are the photo value-adds, and 3 is not one.
    const std::vector<MyHeritageValueAdd> vas{Va(1, 3), Va(1, 9), Va(2, 10)};
    Foto(1, 40, true);
    Foto(2, 41, false);
    for (const std::int32_t persoon : {1, 2}) {
        const bool gemarkeerd = persoon == 1;
        SCOPED_TRACE(gemarkeerd ? "marked photo" : "unmarked photo");
        // The person goes into the reply as well as into the call; if they differed, the reply
        // would be refused as one to another request.
        ASSERT_EQ(Verwerk(Antwoord(vas, 4, 12, persoon), 3, kId, persoon), Uitkomst::Opgeslagen);
        const std::vector<std::int32_t> verwacht =
            gemarkeerd ? std::vector<std::int32_t>{3} : std::vector<std::int32_t>{3, 9, 10};
        EXPECT_EQ(Categorieen(Vas(persoon)), verwacht);
        // A reply without the photo value-adds: no news only with the marked photo.
        EXPECT_EQ(Verwerk(Antwoord({Va(1, 3)}, 4, 12, persoon), 3, kId, persoon),
                  gemarkeerd ? Uitkomst::NietsNieuw : Uitkomst::Opgeslagen);
    }
}

TEST_F(MatchResultatenTest, FailedRepliesMarkThePersonFailed)
{
    LogCapture log;
    // Gives the person 4 matches and score 12 first, so the zeros below show that a failure resets
    // them.
    ASSERT_EQ(Verwerk(Antwoord({Va(1, 3)})), Uitkomst::Opgeslagen);
    EXPECT_EQ(Verwerk(std::nullopt), Uitkomst::GeenResultaat);
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn [FOUT]: geen resultaat")));
    MyHeritageMatchComplete fout;
    // Unlike error 500, which is stored, a 404 counts as no result. The reply has no request id or
    // person number and still isn't refused as belonging to another request.
    fout.error = 404;
    fout.errorDescription = QStringLiteral("niet gevonden");
    EXPECT_EQ(Verwerk(fout), Uitkomst::GeenResultaat);
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn [FOUT]: 404 - niet gevonden")));
    const PERSOON p = Opgeslagen();
    EXPECT_TRUE(p.Vlag(PersoonVlag::OnlineGezocht));
    EXPECT_TRUE(p.Vlag(PersoonVlag::OnlineFout));
    // The counts on the person are cleared while the stored match data is kept.
    EXPECT_EQ(p.AantalMatches, 0);
    EXPECT_EQ(p.ValueAdds, 0);
    // The stored matches stay as they were.
    EXPECT_EQ(Categorieen(Vas()), (std::vector<std::int32_t>{3}));
}

TEST_F(MatchResultatenTest, LinksWithoutTheRequestIdOrToAnotherHostGiveNoPrefix)
{
    LogCapture log;
    // A prefix needs the request id with text before it, https, the host of the service and no
    // user name in front of that host. Each row breaks one of these.
    const std::pair<const char*, QByteArray> links[] = {
        {"without the id", "https://www.example.org/matches/zonder"},
        {"id first", kId + "https://www.example.org/"},
        {"another host", "https://evil.example.net/m/" + kId},
        {"plain http", "http://www.example.org/m/" + kId},
        {"user info", "https://iemand@www.example.org/m/" + kId},
    };
    for (const auto& [naam, link] : links) {
        SCOPED_TRACE(naam);
        MyHeritageMatchComplete r = Antwoord({Va(1, 3)});
        r.link = link;
        r.match.matchCount += 1; // news each time
        // Reason 4 has every row stored. Otherwise a reply equal to the previous row's would end
        // as NietsNieuw and its link would tell nothing.
        ASSERT_EQ(Verwerk(r, 4), Uitkomst::Opgeslagen);
        // A refused link doesn't refuse the reply: the matches are stored, with link number 0.
        EXPECT_EQ(Match().linkText, 0);
    }
    EXPECT_TRUE(log.Contains(QStringLiteral("andere host dan die van de dienst")));
}

TEST_F(MatchResultatenTest, RepliesForAnotherPersonTreeOrRequestAreNotMerged)
{
    struct Geval
    {
        const char* naam;
        std::function<void(MyHeritageMatchComplete&)> wijzig;
        QByteArray verzonden;
    };
    // Three things tie a reply to its request: the individual id, the person number and the
    // request id. An empty sent id matches no reply instead of matching all, and error 500 doesn't
    // excuse a wrong id.
    const Geval gevallen[] = {
        {"another person", [&](MyHeritageMatchComplete& r) { r.individualId = IndividualId(*boom, 2); }, kId},
        {"another tree",
         [](MyHeritageMatchComplete& r) { r.individualId = QStringLiteral("00000000-0000-0000-0000-000000000000-1"); },
         kId},
        {"another person number", [](MyHeritageMatchComplete& r) { r.match.personNumber = 3; }, kId},
        {"another request id", [](MyHeritageMatchComplete&) {}, kAnderId},
        {"no request id sent", [](MyHeritageMatchComplete&) {}, QByteArray()},
        {"error 500 with another request id", [](MyHeritageMatchComplete& r) { r.error = 500; }, kAnderId},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // A new capture for each row, so a line logged by an earlier row can't satisfy the check.
        LogCapture log;
        MyHeritageMatchComplete r = Antwoord({Va(1, 3)});
        g.wijzig(r);
        const PERSOON voor = Opgeslagen();
        EXPECT_EQ(Verwerk(r, 3, g.verzonden), Uitkomst::AnderVerzoek);
        // No row may store anything, which is also why the tree needs no clearing between rows.
        EXPECT_EQ(Match().personNumber, 0);
        EXPECT_TRUE(Vas().empty());
        const PERSOON na = Opgeslagen();
        EXPECT_EQ(std::memcmp(&voor, &na, sizeof(PERSOON)), 0);
        EXPECT_TRUE(log.Contains(QStringLiteral("niet verwerkt")));
    }
    // A server error without a request id is the answer to the request that ran.
    MyHeritageMatchComplete fout;
    // Neither a request id nor a person number is filled in, so the reply is taken as belonging to
    // person 1 of the call.
    fout.error = 500;
    fout.match.kind = 1;
    EXPECT_EQ(Verwerk(fout), Uitkomst::Opgeslagen);
    EXPECT_TRUE(Opgeslagen().Vlag(PersoonVlag::OnlineAntwoordFout));
}

TEST_F(MatchResultatenTest, ADeletedPersonAndReadOnlyModeStoreNothing)
{
    LogCapture log;
    // Person 9 was never added, which looks the same to merging as a deleted one. The reply itself
    // is consistent, so the refusal comes from the missing person and not from the identity
    // checks.
    EXPECT_EQ(ProcessMatchResults(*boom, Antwoord({Va(1, 3)}, 4, 12, 9), 9, 3, kId), Uitkomst::Verwijderd);
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn: persoon is inmiddels verwijderd")));
    EXPECT_EQ(boom->MatchVanPersoon(9, 1).personNumber, 0);

    nsStirwen::ReadOnlyMode = true;
    EXPECT_EQ(Verwerk(Antwoord({Va(1, 3)})), Uitkomst::AlleenLezen);
    // Read-only mode has to be tested before the reply is: a missing reply would otherwise mark
    // the person as failed, which is a write.
    EXPECT_EQ(Verwerk(std::nullopt), Uitkomst::AlleenLezen);
    // The checks above are EXPECT, so this line is reached even when one fails and the global
    // doesn't stay on.
    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(Match().personNumber, 0);
    EXPECT_FALSE(Opgeslagen().Vlag(PersoonVlag::OnlineGezocht));
}

TEST_F(MatchResultatenTest, TheScoreByteSaturatesAt255)
{
    // The person keeps the score in one byte, the match in full. Plain truncation would turn 256
    // into 0, 70000 into 112 and -3 into 253; the byte must instead stop at 255 and at 0.
    const std::pair<std::int32_t, std::uint8_t> scores[] = {{0, 0}, {255, 255}, {256, 255}, {70000, 255}, {-3, 0}};
    for (const auto& [score, byte] : scores) {
        SCOPED_TRACE(score);
        ASSERT_EQ(Verwerk(Antwoord({Va(1, 3)}, 4, score), 4), Uitkomst::Opgeslagen);
        EXPECT_EQ(Opgeslagen().ValueAdds, byte);
        EXPECT_EQ(Match().allScore, score);
    }
}

TEST_F(MatchResultatenTest, APersonTheFilterReducesGetsItsMarksOnTheWholeRecord)
{
    PERSOON p = Opgeslagen();
    // Read and written back while the filter is still off, so the record stays whole apart from
    // the new flag.
    PERSOON_REC oud = boom->GeefPersoon(1);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    nsStirwenSettings::PreferencesPrivacy.PublishNothing = true;
    nsStirwen::ZetPrivacyForCurrentThread(true);
    const PERSOON_REC gefilterd = boom->GeefPersoon(1);
    // If the filter let person 1 through unchanged, the rest would pass without testing anything.
    ASSERT_TRUE(gefilterd.Verkleind() || gefilterd.Persoon.Nummer == 0) << "the fixture must be filtered";
    EXPECT_EQ(Verwerk(Antwoord({Va(1, 3)}, 6, 20)), Uitkomst::Opgeslagen);
    nsStirwen::ZetPrivacyForCurrentThread(false);
    const PERSOON na = Opgeslagen();
    // Had the marks been set on the filtered copy and that copy been written, the first name would
    // be lost from the tree.
    EXPECT_EQ(na.Voornamen, p.Voornamen);
    EXPECT_TRUE(na.Vlag(PersoonVlag::OnlineGezocht));
    EXPECT_EQ(na.AantalMatches, 6);
    EXPECT_EQ(na.ValueAdds, 20);
}

TEST_F(MatchResultatenTest, MonitorLinesTellWhatWasFound)
{
    // Both switches are global and are put back below, together with the previous sink.
    const bool test = nsStirwen::TestMode, monitor = nsStirwen::MyHeritageMonitorOn;
    nsStirwen::TestMode = true;
    nsStirwen::MyHeritageMonitorOn = true;
    QStringList regels;
    // The lambda holds a reference to regels, so the previous sink must be put back before the
    // list goes out of scope.
    QuarnMonitorSink vorige = ZetQuarnMonitorSink([&](const QDateTime&, const QString& r) { regels << r; });
    Verwerk(Antwoord({Va(1, 3)}, 4, 12));
    // The same reply again is no news, so it adds one line and doesn't repeat the counts.
    Verwerk(Antwoord({Va(1, 3)}, 4, 12));
    ZetQuarnMonitorSink(vorige);
    nsStirwen::TestMode = test;
    nsStirwen::MyHeritageMonitorOn = monitor;
    EXPECT_EQ(regels, (QStringList{QStringLiteral("Matches found: 4"), QStringLiteral("    Value add: 12"),
                                   QStringLiteral("No new matches found")}));
}

TEST_F(MatchResultatenTest, ATokenReplyFillsTheHolderAndAFailedOneLeavesIt)
{
    LogCapture log;
    QuarnGedeeld houder;
    MyHeritageMatchComplete r;
    r.accessToken.token = QStringLiteral("nieuw");
    r.accessToken.attempts = 0;
    r.accessToken.valid = true;
    r.accessToken.expires = objDateTime(objDate(1, 1, 2030), objTime(0));
    MatchResultaten::StoreAccessToken(r, houder);
    EXPECT_EQ(houder.Token().token, QStringLiteral("nieuw"));
    EXPECT_TRUE(houder.Token().valid);

    MatchResultaten::StoreAccessToken(std::nullopt, houder);
    MyHeritageMatchComplete fout;
    fout.error = 401;
    fout.errorDescription = QStringLiteral("geweigerd");
    // Neither the missing reply nor the refused one may wipe the token stored first; both are only
    // logged.
    MatchResultaten::StoreAccessToken(fout, houder);
    EXPECT_EQ(houder.Token().token, QStringLiteral("nieuw"));
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn [FOUT]: geen resultaat")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Quarn [FOUT]: 401 - geweigerd")));
}

TEST(MatchResultatenVergelijken, EqualityIgnoresDatesFlagsAndReservedBits)
{
    MyHeritageMatch a(1, 1);
    ASSERT_TRUE(a.ZetRequestId("0a"));
    a.ZetRequest(1, 4, 30);
    MyHeritageMatch b = a;
    b.ZetCallDateTime(objDateTime(objDate(1, 2, 2020), objTime(0)));
    // A bit outside the type, status and confidence that ZetRequest sets; it must not make two
    // matches differ.
    b.requestBits |= 1u << 20;
    EXPECT_TRUE(MatchResultaten::MatchesEqual(a, b));
    b.smartScore = 1;
    EXPECT_FALSE(MatchResultaten::MatchesEqual(a, b));
    // Starts again from a, so the smartScore set above can't be the cause of the next difference.
    b = a;
    b.ZetRequest(1, 4, 31);
    EXPECT_FALSE(MatchResultaten::MatchesEqual(a, b));

    MyHeritageValueAdd v = Va(1, 3);
    MyHeritageValueAdd w = v;
    // legacyFlags is left out of the comparison, but legacyValue next to it counts.
    w.legacyFlags = 7;
    EXPECT_TRUE(MatchResultaten::ValueAddsEqual(v, w));
    w.legacyValue = 1;
    EXPECT_FALSE(MatchResultaten::ValueAddsEqual(v, w));
    // Match type 0 never counts as missing; a photo only without marked photos.
    EXPECT_FALSE(MatchResultaten::ValueAddMissing({Va(0, 3)}, {}, false));
    // The last argument says whether the person has a marked photo; if so, photo category 9 is not
    // reported as missing from the empty second list.
    EXPECT_FALSE(MatchResultaten::ValueAddMissing({Va(1, 9)}, {}, true));
    EXPECT_TRUE(MatchResultaten::ValueAddMissing({Va(1, 9)}, {}, false));
}

} // namespace
