/*
 * Checks the JSON document that BuildMatchingRequestJson makes of one person and the close family,
 * largely by comparing raw bytes, since key order and the blanks around the colons count. A test
 * puts persons in the tree, loads it, links parents and partners, and then builds through the
 * fixture, which makes the same document from three kinds of input and expects equal results. The
 * later tests turn to privacy: withheld relatives, the privacy entry of the calling thread, and
 * the scopes that keep relatives or decisions between builds. Those scopes are measured against
 * results taken beforehand without one, and changes to the tree are made after the scope has
 * ended.
 */
#include "online/MatchingRequestJson.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "online/OnlineBoom.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/StamboomOpslag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace {

// The tree's id in binary form, with the same digits as the text in G. SetUp gives it to the tree,
// so that the ids in the documents are known beforehand: person 2 is G followed by "-2".
constexpr StamboomGuid kGuid{0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
// A macro and not a constant, because the expected documents are put together from adjacent string
// literals, which the compiler joins only when they are literals.
#define G "0123ABCD-4567-89EF-0123-456789ABCDEF"

// A month or day left at 0 is a part that isn't known and drops out of the text: Datum(1820) reads
// "1820" in the document, Datum(1900, 6, 1) reads "1 JUN 1900". The last argument qualifies the
// date; objDate::About puts "ABT" in front.
std::uint32_t Datum(std::uint32_t jaar, std::uint32_t maand = 0, std::uint32_t dag = 0,
                    std::uint32_t bepaling = 0)
{
    return objDate::Pack(jaar, maand, dag, bepaling, false);
}

// Holds a tree, the options and the saved privacy preferences for one test. Tests change the
// options between builds, and the helpers read them at the moment of the call.
class MatchingRequest : public OnlineBoom
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the next line already writes to the tree.
        OnlineBoom::SetUp();
        boom->Eigenschappen.BoomId = kGuid;
        // A partner id must be there, because an empty or blank one gives no document at all.
        opties.PartnerId = QStringLiteral("partner-1");
        opties.Type = 0;
        nsStirwen::ZetPrivacyForCurrentThread(false);
        // The preferences are global to the process. This copy lets a test change them through
        // PrivacyAan without the change reaching the next test.
        privacy = nsStirwenSettings::PreferencesPrivacy;
    }
    void TearDown() override
    {
        // Undoes what PrivacyAan and the tests changed, also after a failed ASSERT, as the test
        // framework still calls TearDown then.
        nsStirwenSettings::PreferencesPrivacy = privacy;
        nsStirwen::ZetPrivacyForCurrentThread(false);
        OnlineBoom::TearDown();
    }

    // Links an image to a person. The number serves both as the archive number and as the place in
    // the order, so it must differ between the photos of one test.
    void Foto(std::uint32_t persoon, std::int32_t nummer, const QString& pad, bool publiceren)
    {
        ARCHIVE a(nummer);
        a.Pad = Tekst(stwf::MateriaalTekst, pad);
        a.Mediasoort = MediaAfbeelding;
        ARCHIVE_KOPPELING k;
        k.Volgorde = nummer;
        // The lowest bit marks the link for publication. Such a jpg goes into "images" and isn't
        // counted in "photos_count"; without the bit the photo is merely counted.
        k.Vlaggen = publiceren ? 1 : 0;
        // A failed ASSERT leaves this helper and not the test that called it.
        ASSERT_TRUE(boom->MateriaalToevoegen(persoon, LinkSoortPersoon, a, k));
    }
    // Builds the document in three ways from the current options and returns the first result. The
    // reader hook in the options therefore runs for three builds, and an exception from the first
    // build skips the other two.
    std::optional<QByteArray> Probeer(std::uint32_t persoon = 1)
    {
        auto pc = Laden(persoon);
        std::optional<QByteArray> doc = BuildMatchingRequestJson(*boom, *pc, opties);
        // The queue reads only the lists the document needs: the same bytes.
        const std::optional<QByteArray> licht = BuildMatchingRequestJson(
            *boom, MatchingRequestPersoon::Lees(*boom, boom->GeefPersoon(persoon)), opties);
        // Compares optionals, so a case without a document must be without one in each way of
        // reading; two empty results are equal.
        EXPECT_EQ(licht, doc) << persoon;
        // Read into one object again and again (its lists keep their room
        // from one person to the next): the same bytes.
        MatchingRequestPersoon::LeesIn(*boom, boom->GeefPersoon(persoon), hergebruikt);
        EXPECT_EQ(BuildMatchingRequestJson(*boom, hergebruikt, opties), doc) << persoon;
        return doc;
    }
    // For tests that expect a document. It adds to Probeer the check that the bytes parse as JSON,
    // but returns them unchanged, because callers look at blanks and key order that a parsed
    // object would lose.
    QByteArray Document(std::uint32_t persoon = 1)
    {
        const std::optional<QByteArray> doc = Probeer(persoon);
        // EXPECT with an early return instead of ASSERT, which can't be used in a function that
        // returns a value. The caller goes on with an empty array and fails its own checks.
        EXPECT_TRUE(doc.has_value());
        if (!doc) return QByteArray();
        QJsonParseError fout;
        QJsonDocument::fromJson(*doc, &fout);
        EXPECT_EQ(fout.error, QJsonParseError::NoError) << fout.errorString().toStdString() << "\n"
                                                        << doc->toStdString();
        return *doc;
    }
    static QJsonObject Json(const QByteArray& doc) { return QJsonDocument::fromJson(doc).object(); }

    // Privacy on with the hundred-year rule: the persons' flags decide.
    static void PrivacyAan()
    {
        // Changes the global preferences, which TearDown puts back. Whether the rules are applied
        // to a document still depends on PrivacyFilter in the options.
        nsStirwenSettings::PreferencesPrivacy.Active = true;
        nsStirwenSettings::PreferencesPrivacy.YearsAfterBirth = 100;
    }
    // Permission to publish, so the person stays visible with the filter on although no birth date
    // is given.
    static void Open(PERSOON& p) { p.ZetVlag(PersoonVlag::ToestemmingPublicatie, true); }
    // Withheld from publication: with the filter on the person drops out of the documents of
    // others.
    static void Dicht(PERSOON& p) { p.ZetVlag(PersoonVlag::NietPubliceren, true); }
    // Anna Bos (1) with her withheld father (2) and her mother (5), who also
    // has a daughter without a name (6); Anna's child (4) with Piet (3), whose
    // relation 40 began on 1 May 1875.
    void AnnasFamilie()
    {
        Mens(1, GeslachtVrouw, QStringLiteral("Anna"), QStringLiteral("Bos"), Open);
        Mens(2, GeslachtMan, QStringLiteral("Geheim"), QStringLiteral("Vadernaam"), Dicht);
        Mens(3, GeslachtMan, QStringLiteral("Piet"), QStringLiteral("Mannaam"), Open);
        Mens(4, GeslachtMan, QStringLiteral("Kind"), QStringLiteral("Mannaam"), Open);
        Mens(5, GeslachtVrouw, QStringLiteral("Moeder"), QStringLiteral("Bos"), Open);
        Mens(6, GeslachtVrouw, QString(), QString(), Open);
        // The persons are loaded before the links are made, since Ouder and Partner refer to them
        // by number.
        Laad();
        // The child comes first and the parent second: person 2 becomes a parent of person 1.
        Ouder(1, 2);
        Ouder(1, 5);
        Ouder(6, 5);
        // Names only the other partner and the relation's code. The relation is with person 1, in
        // whose documents the partner shows up as spouse.
        Partner(3, 40);
        HUWELIJK h = Huwelijk(40);
        h.RelatieDatum = Datum(1875, 5, 1);
        // Failing here skips the links below, yet the calling test would run on with half a
        // family. That is why callers ask HasFatalFailure right afterwards.
        ASSERT_TRUE(boom->HuwelijkWijzigen(h));
        Ouder(4, 1);
        Ouder(4, 3);
    }
    // Anna Bos (1) and her withheld father Geheim Dam (2), not yet linked.
    void AnnaEnHaarGeheimeVader()
    {
        Mens(1, GeslachtVrouw, QStringLiteral("Anna"), QStringLiteral("Bos"), Open);
        Mens(2, GeslachtMan, QStringLiteral("Geheim"), QStringLiteral("Dam"), Dicht);
        Laad();
    }

    MatchingRequestOpties opties;
    nsStirwenSettings::TPreferencesPrivacy privacy;
    // Keeps what it read from one Probeer call to the next within a test, so remains of an earlier
    // person would show up as a difference. The framework makes a new fixture for each test, so it
    // starts out fresh there.
    MatchingRequestPersoon hergebruikt;
};

} // namespace

// ---- the document

TEST_F(MatchingRequest, ProbandWithOneFatherHasTheFixedShape)
{
    // Places are stored as texts with a number; the person's record holds the number and the
    // document shows the text.
    const std::uint32_t leiden = Tekst(stwf::Plaats, QStringLiteral("Leiden"));
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"), [&](PERSOON& p) {
        p.GeboorteDatum = Datum(1850, 3, 5, objDate::About);
        p.GeboortePlaats = leiden;
    });
    // The prefix "de" is given apart from the surname and stands in front of it in the document,
    // both in the father's own "last_name" and in the son's "father_last_name".
    Mens(
        2, GeslachtMan, QStringLiteral("Kees"), QStringLiteral("Vries"),
        [](PERSOON& p) { p.GeboorteDatum = Datum(1820); }, QStringLiteral("de"));
    Laad();
    Ouder(1, 2);
    // Marked for publication and a jpg, whatever the case of the extension, so it appears as an
    // image and the count stays at 0.
    Foto(1, 1, QStringLiteral("portret.JPG"), true);

    // The whole document byte for byte: a change in key order, in the blanks around a colon or in
    // the omission of empty parts fails here. The father has no place of birth, so his event has
    // no "place" key.
    EXPECT_EQ(
        Document(),
        QByteArray(R"({"client_key" : "partner-1","match_type" : "all","individual_id" : ")" G R"(-1",)"
                   R"("first_name" : "Jan","last_name" : "Dam","father_last_name" : "de Vries",)"
                   R"("is_alive" : "true","gender" : "M","parent_ids" : [")" G R"(-2"],)"
                   R"("photos_count" : "0","images" : [{"url" : "data:image/jpg;base64,B3C7E4",)"
                   R"("width" : 96,"height" : 128}],)"
                   R"("events" : [{"event_type" : "BIRT","date" : "ABT 5 MAR 1850","place" : "Leiden"}],)"
                   R"("close_family" : [{"relationship_type" : "father","individual_id" : ")" G R"(-2",)"
                   R"("first_name" : "Kees","last_name" : "de Vries","is_alive" : "true","gender" : "M",)"
                   R"("events" : [{"event_type" : "BIRT","date" : "1820"}]}]})"));
}

// Follows the end of the document as parts come and go. Without parents, events or family their
// keys are missing altogether, while "photos_count" remains even at 0.
TEST_F(MatchingRequest, TheOuterObjectClosesAfterWhatTheProbandHas)
{
    Mens(1, GeslachtVrouw, QStringLiteral("Anna"), QStringLiteral("Bos"));
    Laad();
    // The part that stays equal in both documents below, up to and including the comma before
    // "photos_count".
    const QByteArray kop =
        R"({"client_key" : "partner-1","match_type" : "all","individual_id" : ")" G R"(-1",)"
        R"("first_name" : "Anna","last_name" : "Bos","is_alive" : "true","gender" : "F",)";
    EXPECT_EQ(Document(), kop + R"("photos_count" : "0"})");

    // Changes a copy of the record, writes it back to its own slot and loads the tree again before
    // the next document is built.
    PERSOON p = Rec(1).Persoon;
    p.DoopDatum = Datum(1900, 6, 1);
    ASSERT_TRUE(boom->Personen.Write(p, std::uint32_t(p.Slot), true));
    Laad();
    EXPECT_EQ(Document(),
              kop + R"("photos_count" : "0","events" : [{"event_type" : "BAPT","date" : "1 JUN 1900"}]})");

    // The type chooses the text of "match_type": 0 gives "all", 1 "record_matches" and 2
    // "smart_matches". For 3 the key is left out.
    opties.Type = 3;
    EXPECT_FALSE(Document().contains("match_type"));
    opties.Type = 2;
    EXPECT_TRUE(Document().contains(R"("match_type" : "smart_matches",)"));
    opties.Type = 1;
    EXPECT_TRUE(Document().contains(R"("match_type" : "record_matches",)"));
}

TEST_F(MatchingRequest, CloseFamilyInOrderWithPartnerEvents)
{
    const std::uint32_t gouda = Tekst(stwf::Plaats, QStringLiteral("Gouda"));
    // Jan's family gives one entry or more of each kind: father, mother, spouse, child and
    // sibling. Lea counts as his sister through their shared mother, person 2.
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"));
    Mens(2, GeslachtVrouw, QStringLiteral("Mia"), QStringLiteral("Dam")); // mother
    Mens(3, GeslachtVrouw, QStringLiteral("Eva"), QStringLiteral("Wit")); // wife
    Mens(4, GeslachtMan, QStringLiteral("Tom"), QStringLiteral("Dam"));   // child
    Mens(5, GeslachtVrouw, QStringLiteral("Lea"), QStringLiteral("Dam")); // sister
    // Without names of its own, but with the father's surname: sent.
    Mens(6, GeslachtVrouw, QString(), QString());
    // A sex that is neither man nor woman: as a parent this person is listed as "father", and the
    // gender is written as "U".
    Mens(7, 9, QStringLiteral("X"), QString()); // parent, unknown sex
    Laad();
    Ouder(1, 2);
    Ouder(5, 2);
    Ouder(1, 7);
    Partner(3, 40, RelatievormHuwelijk);
    HUWELIJK h = Huwelijk(40);
    h.RelatieDatum = Datum(1875, 5, 1);
    h.RelatiePlaats = gouda;
    ASSERT_TRUE(boom->HuwelijkWijzigen(h));
    Ouder(4, 1);
    Ouder(6, 1);

    const QJsonObject doc = Json(Document());
    const QJsonArray familie = doc.value(QStringLiteral("close_family")).toArray();
    QStringList soorten;
    // Turns each entry into kind and first name, such as "mother:Mia", so that one comparison
    // checks both order and content. The nameless child comes out as "child:".
    for (const QJsonValue& v : familie)
        soorten << v.toObject().value(QStringLiteral("relationship_type")).toString() + QLatin1Char(':') +
                       v.toObject().value(QStringLiteral("first_name")).toString();
    // Each list in the order the assembled person holds it (parents by sex).
    EXPECT_EQ(soorten, QStringList({QStringLiteral("father:X"), QStringLiteral("mother:Mia"),
                                    QStringLiteral("spouse:Eva"), QStringLiteral("child:Tom"),
                                    QStringLiteral("child:"), QStringLiteral("sibling:Lea")}));
    // Index 4 is the nameless child, person 6, who is kept for the surname of the father.
    EXPECT_EQ(familie[4].toObject().value(QStringLiteral("father_last_name")).toString(),
              QStringLiteral("Dam"));
    EXPECT_EQ(familie[0].toObject().value(QStringLiteral("gender")).toString(), QStringLiteral("U"));
    const QJsonArray gebeurtenissen = familie[2].toObject().value(QStringLiteral("family_events")).toArray();
    ASSERT_EQ(gebeurtenissen.size(), 1);
    // Writing the parsed event out again sorts its keys by name, so this checks the values and not
    // the order in the document itself.
    EXPECT_EQ(QJsonDocument(gebeurtenissen[0].toObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"date":"1 MAY 1875","event_type":"MARR","place":"Gouda"})"));
    EXPECT_EQ(doc.value(QStringLiteral("parent_ids")).toArray().size(), 2);
    // The references are joined by a comma and a blank.
    EXPECT_TRUE(Document().contains(R"("parent_ids" : [")" G R"(-2", ")" G R"(-7"])"));
}

TEST_F(MatchingRequest, RelationKindsAndDisposalKinds)
{
    // Deceased by the flag and with a burial date, but without a date of death. Eva below is the
    // reverse: a date of death without the flag.
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"), [](PERSOON& p) {
        p.ZetVlag(PersoonVlag::Overleden, true);
        p.BegraafDatum = Datum(1900);
    });
    Mens(3, GeslachtVrouw, QStringLiteral("Eva"), QStringLiteral("Wit"),
         [](PERSOON& p) { p.OverlijdensDatum = Datum(1910); });
    Laad();
    Partner(3, 40, RelatievormGeen);
    OVERLIJDEN o(1);
    // The manner of disposal sits in a separate record for person 1, while its date comes from the
    // person. Together they give the event "Science" with date 1900.
    o.Begraafwijze = BegraafwijzeWetenschap;
    ASSERT_TRUE(boom->OverlijdenSchrijven(o));

    QByteArray doc = Document();
    // Deceased without a death date: no DEAT, the disposal by its kind.
    EXPECT_TRUE(doc.contains(R"("is_alive" : "false","gender" : "M",)")) << doc.toStdString();
    EXPECT_TRUE(doc.contains(R"("events" : [{"event_type" : "Science","date" : "1900"}])"));
    // A death date without the flag leaves the person alive; kind 4 without a
    // start gives no family events.
    EXPECT_TRUE(doc.contains(
        R"("is_alive" : "true","gender" : "F","events" : [{"event_type" : "DEAT","date" : "1910"}]})"))
        << doc.toStdString();
    EXPECT_FALSE(doc.contains("family_events"));

    // Each case puts the same three dates, 1874, 1875 and 1880, on relation 40 and changes just
    // the kind. The notice of marriage, "MARL", shows up for a marriage alone, and "No partners"
    // has no "DIV" although the date is there.
    const struct
    {
        std::uint16_t vorm;
        const char* verwacht;
    } gevallen[] = {
        {RelatievormHuwelijk,
         R"("family_events" : [{"event_type" : "MARL","date" : "1874"},{"event_type" : "MARR","date" : "1875"},{"event_type" : "DIV","date" : "1880"}])"},
        {RelatievormPartnerschap,
         R"("family_events" : [{"event_type" : "Registered partnership","date" : "1875"},{"event_type" : "DIV","date" : "1880"}])"},
        {RelatievormSamenleven,
         R"("family_events" : [{"event_type" : "Live together","date" : "1875"},{"event_type" : "DIV","date" : "1880"}])"},
        {RelatievormOverig,
         R"("family_events" : [{"event_type" : "Partners","date" : "1875"},{"event_type" : "DIV","date" : "1880"}])"},
        {RelatievormGeen, R"("family_events" : [{"event_type" : "No partners","date" : "1875"}])"},
    };
    for (const auto& c : gevallen) {
        // Reads the relation afresh in each pass and writes it back, so the kinds follow one
        // another on the same record.
        HUWELIJK h = Huwelijk(40);
        h.Relatievorm = c.vorm;
        h.OndertrouwDatum = Datum(1874);
        h.RelatieDatum = Datum(1875);
        h.ScheidingDatum = Datum(1880);
        ASSERT_TRUE(boom->HuwelijkWijzigen(h));
        doc = Document();
        // The closing brackets belong to the check: the family events end the spouse's object,
        // which ends "close_family" and with it the document. Nothing may follow them.
        EXPECT_TRUE(doc.contains(QByteArray(c.verwacht) + "}]}")) << c.vorm << "\n" << doc.toStdString();
    }
}

// An order set by hand must reach the document by both routes, through the fully loaded person and
// through the lighter reading that Probeer compares with it.
TEST_F(MatchingRequest, ManualOrdersOfPartnersChildrenAndSiblingsAreKept)
{
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"));
    Mens(2, GeslachtVrouw, QStringLiteral("Eva"), QStringLiteral("Wit"));
    Mens(3, GeslachtVrouw, QStringLiteral("Ida"), QStringLiteral("Wit"));
    // Persons 4, 5 and 6 are the children; the odd one, 5, is a daughter.
    for (std::uint32_t k = 4; k <= 6; ++k)
        Mens(k, k % 2 ? GeslachtVrouw : GeslachtMan, QStringLiteral("Kind%1").arg(k), QStringLiteral("Dam"));
    Mens(7, GeslachtMan, QStringLiteral("Opa"), QStringLiteral("Dam"));
    Mens(8, GeslachtMan, QStringLiteral("Oom"), QStringLiteral("Dam"));
    Mens(9, GeslachtVrouw, QStringLiteral("Tante"), QStringLiteral("Dam"));
    Laad();
    Partner(2, 40);
    Partner(3, 41);
    // By relation date the partners show as 3, 2.
    for (const auto& [code, jaar] : {std::pair{40u, 1960u}, std::pair{41u, 1950u}}) {
        // Relation 40, with Eva, dates from 1960 and relation 41, with Ida, from 1950, so by date
        // Ida comes first although Eva was linked first.
        HUWELIJK h = Huwelijk(code);
        h.RelatieDatum = Datum(jaar, 1, 1);
        ASSERT_TRUE(boom->HuwelijkWijzigen(h));
    }
    for (std::uint32_t k = 4; k <= 6; ++k)
        Ouder(k, 1);
    for (std::uint32_t k : {1u, 8u, 9u}) // the grandfather's children: 1 and its siblings
        Ouder(k, 7);
    // Gives the first names of one kind of relative in document order. It builds through Document,
    // so each call also compares the ways of reading.
    const auto volgorde = [&](std::uint32_t persoon, const char* soort) {
        QStringList namen;
        for (const QJsonValue& v : Json(Document(persoon)).value(QStringLiteral("close_family")).toArray())
            if (v.toObject().value(QStringLiteral("relationship_type")).toString() == QLatin1String(soort))
                namen << v.toObject().value(QStringLiteral("first_name")).toString();
        return namen;
    };
    // The order of the children before anything is moved, kept to compare with afterwards.
    const QStringList kinderen = volgorde(1, "child");
    ASSERT_EQ(kinderen.size(), 3);
    {
        auto pc = Laden(1);
        // Going over to a manual order starts from the order shown, which is why the spouses are
        // still expected as Ida, Eva below.
        ASSERT_TRUE(pc->SwitchPartnersToManualOrder());
        ASSERT_TRUE(pc->SwitchChildrenToManualOrder());
        // Moves the first child one place down. In the grandfather's list below, the third child
        // goes one place up.
        ASSERT_TRUE(pc->MoveChild(0, 1));
        auto opa = Laden(7);
        ASSERT_TRUE(opa->SwitchChildrenToManualOrder());
        ASSERT_TRUE(opa->MoveChild(2, -1));
    }
    // The flag is on the parent whose children were ordered, read back from the stored record and
    // not from the objects used above.
    ASSERT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::EigenVolgordeKinderen));
    ASSERT_TRUE(Rec(7).Persoon.Vlag(PersoonVlag::EigenVolgordeKinderen));
    // Probeer compares both readings for every person.
    EXPECT_EQ(volgorde(1, "spouse"), QStringList({QStringLiteral("Ida"), QStringLiteral("Eva")}));
    EXPECT_NE(volgorde(1, "child"), kinderen);
    // Person 8 has the other two children of person 7 as siblings, 1 and 9.
    EXPECT_EQ(volgorde(8, "sibling").size(), 2);
    for (std::uint32_t p = 1; p <= 9; ++p)
        (void)Probeer(p);
}

// The facts are put into the loaded person and not into the tree. Probeer would load the person
// anew and lose them, so this test builds straight from its own object.
TEST_F(MatchingRequest, FactsOfTheProband)
{
    const std::uint32_t delft = Tekst(stwf::Plaats, QStringLiteral("Delft"));
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"));
    Laad();
    auto pc = Laden();
    FEIT adres(1);
    adres.Soort = FeitAdres;
    // The part between the brackets is secret text: without the option "Markt 1" remains, with it
    // "Markt 1 geheim", and the marks themselves disappear in both cases.
    adres.Tekst = Tekst(stwf::Straat, QStringLiteral("Markt 1[* geheim*]"));
    // Seven characters and the closing zero make the 8 bytes copied. Byte C9 is an É in a one-byte
    // character set and must come out as the two UTF-8 bytes C3 89.
    std::memcpy(adres.Postcode, "2611 \xC9X", 8);
    adres.Plaats = delft;
    adres.Land = Tekst(stwf::Land, QStringLiteral("Nederland"));
    FEIT beroep(2);
    beroep.Soort = FeitBeroep;
    beroep.Beroep = Tekst(stwf::Beroep, QStringLiteral("bakker"));
    beroep.EindDatum = Datum(1890); // only an end date: an empty date text
    FEIT functie(3);
    functie.Soort = FeitFunctie; // no event of its kind
    functie.BeginDatum = Datum(1880);
    FEIT leeg(4);
    leeg.Soort = FeitReligie; // nothing to say: left out
    pc->Feiten = {adres, beroep, functie, leeg};

    // Reads the options at each call, so the change to PublishSecretText below takes effect.
    // Without a document it gives an empty array, which fails the checks.
    const auto bouw = [&] { return BuildMatchingRequestJson(*boom, *pc, opties).value_or(QByteArray()); };
    // Of four facts two become events. The address joins street, postcode, place and country with
    // commas and has no "date" key, whereas the occupation with just an end date has an empty one.
    // The bytes of the É stand in an ordinary literal, as a raw one would keep the backslashes as
    // text.
    EXPECT_TRUE(bouw().endsWith(R"("events" : [{"event_type" : "RESI","header" : "Markt 1, 2611 )"
                                "\xC3\x89"
                                R"(X, Delft, Nederland"},)"
                                R"({"event_type" : "OCCU","date" : "","header" : "bakker"}]})"))
        << bouw().toStdString();
    opties.PublishSecretText = true;
    EXPECT_TRUE(bouw().contains(R"("header" : "Markt 1 geheim, 2611 )")) << bouw().toStdString();
}

TEST_F(MatchingRequest, PhotosCountAndTheImage)
{
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"));
    Laad();
    EXPECT_TRUE(Document().endsWith(R"("photos_count" : "0"})"));
    // Marked for publication but not a jpg, so it is counted as an ordinary photo; with the next
    // one the count is 2.
    Foto(1, 1, QStringLiteral("a.png"), true);
    Foto(1, 2, QStringLiteral("b.jpeg"), false); // not for publication: an ordinary photo
    EXPECT_TRUE(Document().endsWith(R"("photos_count" : "2"})"));
    // The published jpg goes to "images" and leaves the count at 2.
    Foto(1, 3, QStringLiteral("c.Jpg"), true);
    EXPECT_TRUE(Document().endsWith(
        R"("photos_count" : "2","images" : [{"url" : "data:image/jpg;base64,B3C7E4","width" : 96,"height" : 128}]})"));
}

TEST_F(MatchingRequest, NamesWithAwkwardCharactersReadBack)
{
    // Puts quotes, a backslash, a tab, a control character, markup signs, a character outside
    // Latin and a line break into one name. All but the carriage return and line feed must survive
    // being written and read back.
    const QString voornaam =
        QStringLiteral("Jo \"J\\o\"\tA<b>&c\x01 ") + QChar(0x4F1F) + QStringLiteral("\r\nZ");
    const QString achternaam = QStringLiteral("Ørsted-Ζωή");
    Mens(1, GeslachtMan, voornaam, achternaam);
    // The second person is the child of the first, so the names of a relative undergo the same
    // treatment.
    Mens(2, GeslachtMan, QStringLiteral("Ali</JSON>"), QStringLiteral("O'Brien & <Zn>"));
    Laad();
    Ouder(2, 1);
    const QByteArray doc = Document();
    EXPECT_TRUE(doc.contains(R"("first_name" : "Jo \"J\\o\"\tA\u003cb\u003e\u0026c\u0001 )"))
        << doc.toStdString();
    EXPECT_FALSE(doc.contains('\r'));
    EXPECT_FALSE(doc.contains('\n'));
    // These signs may not occur unescaped anywhere in the document, the names of the relative
    // included.
    for (char c : QByteArray("<>&"))
        EXPECT_FALSE(doc.contains(c)) << c;
    const QJsonObject json = Json(doc);
    EXPECT_EQ(json.value(QStringLiteral("first_name")).toString(),
              QString(voornaam).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).trimmed());
    EXPECT_EQ(json.value(QStringLiteral("last_name")).toString(), achternaam);
    const QJsonObject kind = json.value(QStringLiteral("close_family")).toArray()[0].toObject();
    EXPECT_EQ(kind.value(QStringLiteral("first_name")).toString(), QStringLiteral("Ali</JSON>"));
    EXPECT_EQ(kind.value(QStringLiteral("last_name")).toString(), QStringLiteral("O'Brien & <Zn>"));
}

TEST_F(MatchingRequest, NamelessRelativesAreLeftOut)
{
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"));
    Laad();
    // The document of Jan without relatives, as the measure for the one with a nameless mother and
    // a nameless partner.
    const QByteArray alleen = Document();
    Mens(2, GeslachtVrouw, QString(), QString());
    Mens(3, GeslachtMan, QString(), QString());
    Laad();
    Ouder(1, 2);
    Partner(3, 40);
    // Only the parent reference differs: no close_family array.
    QByteArray doc = Document();
    EXPECT_FALSE(doc.contains("close_family"));
    // Takes the parent reference out and expects the earlier bytes. A nameless parent thus still
    // counts in "parent_ids", but the nameless partner leaves nothing behind.
    EXPECT_EQ(doc.replace(R"(,"parent_ids" : [")" G R"(-2"])", ""), alleen);
}

// ---- no document

TEST_F(MatchingRequest, WithoutAPartnerIdNothingIsBuilt)
{
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"));
    Laad();
    for (const QString& id : {QString(), QStringLiteral("  ")}) {
        opties.PartnerId = id;
        EXPECT_FALSE(Probeer().has_value());
    }
    // The settings carry it; none is built in.
    const Nsprogrammasettings::TOnlineService vorig = Nsprogrammasettings::ProgramSettings.OnlineService;
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId.clear();
    EXPECT_TRUE(MatchingRequestOpties::UitInstellingen().PartnerId.isEmpty());
    auto pc = Laden();
    // Without options the build goes by the program settings, whose id was just cleared.
    EXPECT_FALSE(BuildMatchingRequestJson(*boom, *pc).has_value());
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral(" abc ");
    EXPECT_EQ(MatchingRequestOpties::UitInstellingen().PartnerId, QStringLiteral("abc"));
    Nsprogrammasettings::ProgramSettings.OnlineService = vorig;
}

TEST_F(MatchingRequest, AProbandWithoutNamesGivesNoDocument)
{
    Mens(1, GeslachtMan, QString(), QString());
    Laad();
    EXPECT_FALSE(Probeer().has_value());
}

// ---- privacy

TEST_F(MatchingRequest, AWithheldRelativeLeavesNoTrace)
{
    PrivacyAan();
    Mens(1, GeslachtVrouw, QStringLiteral("Anna"), QStringLiteral("Bos"), Open);
    Mens(2, GeslachtMan, QStringLiteral("Geheim"), QStringLiteral("Vadernaam"), Dicht);
    // Two partners, the withheld one in the first relation and the visible one in the second, to
    // see whose surname is used for Anna.
    Mens(3, GeslachtMan, QStringLiteral("Verborgen"), QStringLiteral("Mannaam"), Dicht);
    Mens(4, GeslachtMan, QStringLiteral("Open"), QStringLiteral("Zichtbaar"), Open);
    Mens(5, GeslachtVrouw, QStringLiteral("Moeder"), QStringLiteral("Bos"), Open);
    Laad();
    Ouder(1, 2);
    Ouder(1, 5);
    Partner(3, 40);
    Partner(4, 41);

    // With the filter off every trace must be there. This shows that the search below looks for
    // texts that really occur when nothing is withheld.
    opties.PrivacyFilter = false;
    QByteArray doc = Document();
    for (const char* spoor : {"Vadernaam", "Geheim", "Mannaam", "Verborgen", G "-2\"", G "-3\""})
        EXPECT_TRUE(doc.contains(spoor)) << spoor;

    opties.PrivacyFilter = true;
    doc = Document();
    // The names could also come in through "father_last_name" and "husband_last_name", not just
    // through the relatives' own entries. The quote after the id keeps "-2" from matching a longer
    // number.
    for (const char* spoor : {"Vadernaam", "Geheim", "Mannaam", "Verborgen", G "-2\"", G "-3\""})
        EXPECT_FALSE(doc.contains(spoor)) << spoor << "\n" << doc.toStdString();
    // The surname comes from a partner who may be shown: the withheld first partner is passed over
    // and the second one supplies "Zichtbaar".
    EXPECT_TRUE(doc.contains(R"("husband_last_name" : "Zichtbaar",)")) << doc.toStdString();
    EXPECT_TRUE(doc.contains(R"("parent_ids" : [")" G R"(-5"])"));
    EXPECT_TRUE(doc.contains(R"("relationship_type" : "mother")"));

    // Hiding by name only still withholds the person from the matching.
    nsStirwenSettings::PreferencesPrivacy.PublishNothing = false;
    nsStirwenSettings::PreferencesPrivacy.PublishName = true;
    doc = Document();
    for (const char* spoor : {"Vadernaam", "Mannaam", G "-2\"", G "-3\""})
        EXPECT_FALSE(doc.contains(spoor)) << spoor;
}

TEST_F(MatchingRequest, DocumentsOfOneReuseScopeAreThoseBuiltAlone)
{
    PrivacyAan();
    AnnasFamilie();
    if (HasFatalFailure()) return;

    // Every person with the filter off and on, built alone, then all of them
    // again inside one scope (relatives shared across documents and filters).
    std::map<std::pair<std::uint32_t, bool>, std::optional<QByteArray>> alleen;
    for (const bool filter : {false, true})
        for (std::uint32_t p = 1; p <= 6; ++p) {
            opties.PrivacyFilter = filter;
            alleen[{p, filter}] = Probeer(p);
        }
    // Makes sure that the filter changes person 1's document; otherwise mixing up kept pieces of
    // the two settings could go unnoticed. The extra parentheses keep the comma inside the braces
    // from splitting the macro's arguments.
    ASSERT_TRUE((alleen[{1, false}]->contains("Vadernaam")));
    ASSERT_FALSE((alleen[{1, true}]->contains("Vadernaam")));
    {
        const MatchingRequestHergebruik scope;
        const MatchingRequestHergebruik binnen; // nested: shares the outer one's pieces
        // The first round fills the scope and the second finds the pieces already there. The
        // filter starts with on, so filtered pieces are present before the unfiltered documents
        // are built.
        for (int ronde = 0; ronde < 2; ++ronde)
            for (const bool filter : {true, false})
                for (std::uint32_t p = 1; p <= 6; ++p) {
                    opties.PrivacyFilter = filter;
                    EXPECT_EQ(Probeer(p), (alleen[{p, filter}])) << p << " " << filter << " " << ronde;
                }
    }
    // The scope ended: a change of the tree shows at once.
    PERSOON piet = Rec(3).Persoon;
    piet.Voornamen = Tekst(stwf::Voornaam, QStringLiteral("Pieter"));
    ASSERT_TRUE(boom->Personen.Write(piet, std::uint32_t(piet.Slot), true));
    Laad();
    opties.PrivacyFilter = false;
    EXPECT_TRUE(Document(1).contains("Pieter"));
}

// Scopes of several threads that keep their relatives' objects in one shared
// store build the documents built alone, byte for byte: each thread builds
// every person with the filter off and on, in an order of its own, so that
// the threads take objects another one built (the nameless relative's absence
// too); a scope given no store keeps its own as before.
TEST_F(MatchingRequest, ScopesSharingTheirRelativesBuildTheDocumentsBuiltAlone)
{
    PrivacyAan();
    AnnasFamilie();
    if (HasFatalFailure()) return;
    // Gives person 4 the nameless person 6 as an extra parent, so that a relative without an
    // object of its own is looked up by several threads.
    Ouder(4, 6);

    // Works on its own copy of the options, since the threads set different filters at the same
    // time. The fixture's options are just read.
    const auto bouw = [&](std::uint32_t p, bool filter) {
        MatchingRequestOpties o = opties;
        o.PrivacyFilter = filter;
        return BuildMatchingRequestJson(*boom, MatchingRequestPersoon::Lees(*boom, boom->GeefPersoon(p)), o);
    };
    std::map<std::pair<std::uint32_t, bool>, std::optional<QByteArray>> alleen;
    for (const bool filter : {false, true})
        for (std::uint32_t p = 1; p <= 6; ++p)
            alleen[{p, filter}] = bouw(p, filter);
    ASSERT_TRUE((alleen[{1, false}]->contains("Vadernaam")));
    ASSERT_FALSE((alleen[{1, true}]->contains("Vadernaam")));
    ASSERT_TRUE((alleen[{4, false}].has_value()));

    // The privacy setting is kept per thread, so the new threads are given the value of this one.
    const bool privacy = nsStirwen::PrivacyForCurrentThread();
    const std::vector<std::vector<std::uint32_t>> volgordes = {
        {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {4, 1, 6, 3, 5, 2}, {3, 6, 1, 5, 2, 4}};
    struct Gebouwd
    {
        std::uint32_t persoon;
        bool filter;
        std::optional<QByteArray> document;
    };
    // Has its full size before the threads start, and each thread appends to its own element only,
    // so the lists need no lock.
    std::vector<std::vector<Gebouwd>> perDraad(volgordes.size());
    {
        // Declared outside the threads and joined with them in the same block: the scopes hold a
        // pointer to it, so it must outlive them.
        MatchingRequestGedeeld gedeeld;
        std::vector<std::thread> draden;
        for (std::size_t d = 0; d < volgordes.size(); ++d)
            draden.emplace_back([&, d] {
                nsStirwen::ZetPrivacyForCurrentThread(privacy);
                {
                    MatchingRequestHergebruik scope;
                    // The last thread keeps its own objects.
                    if (d + 1 < volgordes.size()) scope.ZetGedeeld(&gedeeld);
                    for (int ronde = 0; ronde < 2; ++ronde)
                        for (const bool filter : {ronde == 0, ronde != 0})
                            for (const std::uint32_t p : volgordes[d])
                                perDraad[d].push_back({p, filter, bouw(p, filter)});
                }
                // Takes away the entry made at the start of the thread, once the scope is gone.
                nsStirwen::RemovePrivacyEntry(CurrentThreadId());
            });
        for (std::thread& t : draden)
            t.join();
    }
    for (std::size_t d = 0; d < perDraad.size(); ++d) {
        // Two rounds of two filters and six persons make 24 documents. They are compared here,
        // after the join, so the threads themselves make no test checks.
        ASSERT_EQ(perDraad[d].size(), 24u);
        for (const Gebouwd& g : perDraad[d])
            EXPECT_EQ(g.document, (alleen[{g.persoon, g.filter}])) << "thread " << d << " person " << g.persoon
                                                                   << " filter " << g.filter;
    }
}

// Inside a scope the online matching decides each person once per privacy
// entry of the thread: the answers are those taken alone, with the filter on
// and off in turn, for persons shown, withheld and missing; once the scope
// ended a change of the tree shows at once.
TEST_F(MatchingRequest, OnlineDecisionsKeptInAScopeAreThoseTakenAlone)
{
    PrivacyAan();
    AnnaEnHaarGeheimeVader();
    Ouder(1, 2);
    // Missing persons numbered past those the scope keeps in its array too.
    const std::uint32_t gevraagd[] = {1, 2, 3, (1u << 24) - 1, 1u << 24, 0xFFFFFFFFu};
    std::map<std::pair<std::uint32_t, bool>, bool> alleen;
    for (const bool filter : {false, true}) {
        // Sets the privacy entry of this thread for the length of the block, which is how the
        // filter reaches OnlineToegestaan.
        const nsStirwen::PrivacyScope scope(filter);
        for (const std::uint32_t p : gevraagd)
            alleen[{p, filter}] = OnlineToegestaan(*boom, p);
    }
    // The withheld person 2 is allowed with the filter off and refused with it on, so an answer
    // kept under the wrong filter would be noticed. Person 1 is allowed even with it on, and the
    // missing person 3 is not.
    ASSERT_TRUE((alleen[{2, false}]));
    ASSERT_FALSE((alleen[{2, true}]));
    ASSERT_TRUE((alleen[{1, true}]));
    ASSERT_FALSE((alleen[{3, true}]));
    // Joins the three names with bars, so that an empty one stays visible: "Anna|Bos|" has no
    // surname of the father.
    const auto namen = [&](std::uint32_t p) {
        MMAPINames n;
        FillMatchNames(*boom, p, n);
        return n.FirstName + QLatin1Char('|') + n.LastName + QLatin1Char('|') + n.FatherLastName;
    };
    std::map<std::pair<std::uint32_t, bool>, QString> namenAlleen;
    for (const bool filter : {false, true}) {
        const nsStirwen::PrivacyScope scope(filter);
        for (std::uint32_t p = 1; p <= 3; ++p)
            namenAlleen[{p, filter}] = namen(p);
    }
    // The withheld father's surname shows only without the filter.
    ASSERT_EQ((namenAlleen[{1, false}]), QStringLiteral("Anna|Bos|Dam"));
    ASSERT_EQ((namenAlleen[{1, true}]), QStringLiteral("Anna|Bos|"));
    {
        const OnlineBesluitenOnthouden onthouden;
        const OnlineBesluitenOnthouden binnen; // nested: the outer one's decisions
        // The filter changes inside the scope, so decisions must be kept apart by filter. The
        // second round asks again for what the first one decided.
        for (int ronde = 0; ronde < 2; ++ronde)
            for (const bool filter : {true, false}) {
                const nsStirwen::PrivacyScope scope(filter);
                for (const std::uint32_t p : gevraagd)
                    EXPECT_EQ(OnlineToegestaan(*boom, p), (alleen[{p, filter}])) << p << " " << filter << " " << ronde;
                for (std::uint32_t p = 1; p <= 3; ++p) {
                    // Twice in a row, and after another person's.
                    EXPECT_EQ(namen(p), (namenAlleen[{p, filter}])) << p << " " << filter;
                    EXPECT_EQ(namen(p), (namenAlleen[{p, filter}])) << p << " " << filter;
                }
            }
    }
    // Both flags are turned around after the scope ended, and person 2, refused before, must now
    // be allowed with the filter on.
    PERSOON geheim = Rec(2).Persoon;
    geheim.ZetVlag(PersoonVlag::NietPubliceren, false);
    geheim.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
    ASSERT_TRUE(boom->Personen.Write(geheim, std::uint32_t(geheim.Slot), true));
    Laad();
    const nsStirwen::PrivacyScope scope(true);
    EXPECT_TRUE(OnlineToegestaan(*boom, 2));
}

// Scopes on several threads that share their decisions answer as taken
// alone, with the filter on and off; a person one thread decided is not
// decided again on another that shares them (the tree is taken to stand
// still meanwhile), while a scope of its own decides anew.
TEST_F(MatchingRequest, OnlineDecisionsSharedByThreadsAreThoseTakenAloneAndTakenOnce)
{
    PrivacyAan();
    AnnaEnHaarGeheimeVader();
    const std::uint32_t gevraagd[] = {1, 2, 3, (1u << 24) - 1, 1u << 24};
    std::map<std::pair<std::uint32_t, bool>, bool> alleen;
    for (const bool filter : {false, true}) {
        const nsStirwen::PrivacyScope scope(filter);
        for (const std::uint32_t p : gevraagd)
            alleen[{p, filter}] = OnlineToegestaan(*boom, p);
    }
    ASSERT_FALSE((alleen[{2, true}]));
    ASSERT_TRUE((alleen[{2, false}]));

    // Outlives the threads started below, as each call of opDraad joins its thread before
    // returning.
    OnlineBesluitenOnthouden::Gedeeld gedeeld;
    // What a thread answers for each person and filter, in the order asked.
    const auto opDraad = [&](OnlineBesluitenOnthouden::Gedeeld* delen) {
        std::map<std::pair<std::uint32_t, bool>, bool> uit;
        std::thread draad([&] {
            // The scope lives on the new thread. A null pointer, as passed further down, makes it
            // decide for itself without shared answers.
            OnlineBesluitenOnthouden onthouden;
            onthouden.ZetGedeeld(delen);
            for (int ronde = 0; ronde < 2; ++ronde)
                for (const bool filter : {true, false}) {
                    const nsStirwen::PrivacyScope scope(filter);
                    for (const std::uint32_t p : gevraagd) {
                        const bool ja = OnlineToegestaan(*boom, p);
                        // Compares the second round with the first: within one scope an answer may
                        // not change.
                        if (ronde == 1) EXPECT_EQ(ja, (uit[{p, filter}])) << p << " " << filter;
                        uit[{p, filter}] = ja;
                    }
                }
        });
        draad.join();
        return uit;
    };
    // The first thread fills the shared decisions and the second one finds them there; both must
    // give the answers taken without a scope.
    EXPECT_EQ(opDraad(&gedeeld), alleen);
    EXPECT_EQ(opDraad(&gedeeld), alleen);

    // Person 2 may now be published: alone, and in a scope of its own, it is
    // allowed; a thread sharing the decisions taken before keeps them.
    PERSOON geheim = Rec(2).Persoon;
    geheim.ZetVlag(PersoonVlag::NietPubliceren, false);
    geheim.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
    ASSERT_TRUE(boom->Personen.Write(geheim, std::uint32_t(geheim.Slot), true));
    Laad();
    {
        const nsStirwen::PrivacyScope scope(true);
        ASSERT_TRUE(OnlineToegestaan(*boom, 2));
    }
    EXPECT_TRUE((opDraad(nullptr)[{2, true}]));
    const auto gedeeldNa = opDraad(&gedeeld);
    // The old refusal shows that the shared answer was used and not decided again: the tree by now
    // allows person 2. This is why the tree must not change while decisions are shared.
    EXPECT_FALSE((gedeeldNa.at({2, true})));
    EXPECT_TRUE((gedeeldNa.at({1, true})));
}

TEST_F(MatchingRequest, TheThreadsPrivacyEntryIsBackAfterTheBuild)
{
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"));
    Mens(2, GeslachtMan, QStringLiteral("Kees"), QStringLiteral("Dam"));
    Laad();
    Ouder(1, 2);
    const std::uint32_t thread = CurrentThreadId();
    for (const bool voor : {false, true}) {
        for (const bool filter : {false, true}) {
            nsStirwen::ZetPrivacyForCurrentThread(voor);
            opties.PrivacyFilter = filter;
            // Starts at the opposite of what is expected, so the check also fails when the hook
            // isn't called.
            bool tijdens = !filter;
            // Runs during the build and reads the entry of the thread at that moment, which must
            // equal the filter whatever it was before.
            opties.VoorIndividu = [&](std::uint32_t) { tijdens = nsStirwen::PrivacyPerThread(thread); };
            EXPECT_TRUE(Probeer().has_value());
            EXPECT_EQ(tijdens, filter);
            EXPECT_EQ(nsStirwen::PrivacyPerThread(thread), voor) << voor << filter;

            // A reader that fails: the failure passes, the entry is back.
            opties.VoorIndividu = [](std::uint32_t persoon) {
                if (persoon == 2) throw StwError(QStringLiteral("leesfout"));
            };
            EXPECT_THROW(Probeer(), StwError);
            EXPECT_EQ(nsStirwen::PrivacyPerThread(thread), voor) << voor << filter;
            opties.VoorIndividu = nullptr;
        }
    }
    nsStirwen::ZetPrivacyForCurrentThread(false);
}

TEST_F(MatchingRequest, AThreadWithoutAnEntryHasNoneAfterwards)
{
    Mens(1, GeslachtMan, QStringLiteral("Jan"), QStringLiteral("Dam"));
    Laad();
    auto pc = Laden();
    // Set to the opposite of what is expected, so that a value the thread doesn't write fails the
    // first pass.
    bool hadVoor = true, hadNa = true, gebouwd = false;
    for (const bool filter : {false, true}) {
        opties.PrivacyFilter = filter;
        // A new thread has no privacy entry yet. The build has to remove the one it makes, and not
        // leave behind an entry that says false.
        std::thread t([&] {
            const std::uint32_t id = CurrentThreadId();
            hadVoor = nsStirwen::HasPrivacyEntry(id);
            gebouwd = BuildMatchingRequestJson(*boom, *pc, opties).has_value();
            hadNa = nsStirwen::HasPrivacyEntry(id);
        });
        // The join comes before the checks, as the thread writes to these local variables.
        t.join();
        EXPECT_FALSE(hadVoor);
        EXPECT_TRUE(gebouwd);
        EXPECT_FALSE(hadNa) << filter;
    }
}
