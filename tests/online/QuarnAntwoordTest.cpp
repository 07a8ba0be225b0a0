// Reading the replies of the broker and the matching service: the member
// readers, the envelope's markers, the token and match replies in any key order,
// and replies that are no reply at all.

#include "online/QuarnAntwoord.h"
#include "base/DeveloperLog.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

using namespace QuarnAntwoord;

namespace {

// Every expected moment below is counted from this fixed "now", 14 March 2026 at 10:20. The token
// cases depend on the hour: 13:30 later is 23:50 on the same day, 14:10 later is 00:30 on the
// next, so a changed time here moves which case crosses midnight.
const objDateTime kNu{objDate(objDate::Pack(2026, 3, 14, objDate::Exact, false)),
                      objTime(objTime::Pack(10, 20, 0, 0))};

// The readers take their clock as an argument, so the tests can compare expiry and call times
// exactly. The lambda needs no capture, because kNu has static storage.
Klok VasteKlok()
{
    return [] { return kNu; };
}

// Works on a copy of kNu. Hours and minutes are separate 16-bit values, so a long span has to be
// split: 40000 minutes does not fit in one of them and is written as Plus(666, 40).
objDateTime Plus(std::int16_t uren, std::int16_t minuten)
{
    objDateTime t = kNu;
    t.Add(uren, minuten, 0, 0);
    return t;
}

// Uses EXPECT and not ASSERT, since a fatal assertion can only stand in a function returning void.
// Text that does not parse marks the test as failed and goes on with an empty object, so the
// optional is never read while empty.
QJsonObject Object(const char* json)
{
    const std::optional<QJsonObject> o = LeesJsonObject(QByteArray(json));
    EXPECT_TRUE(o.has_value()) << json;
    return o.value_or(QJsonObject());
}

// The labels of the developer log's lines while it lives.
class DeveloperLines
{
public:
    // Keeps the writer that was set before, so that watchers can be nested as long as they end in
    // reverse order. The writer captures this, so the object must stay at its place while it
    // lives; a copy would leave the lines going to the first one.
    DeveloperLines()
    {
        // Only the label is kept. The text of a log line may change without breaking a test.
        m_previous =
            ZetDeveloperLogWriter([this](const QString& label, const QString&) { m_lines << label; });
    }
    // The body of the destructor runs before m_lines is destroyed, so the writer that refers to
    // this object is replaced while the list still exists.
    ~DeveloperLines() { ZetDeveloperLogWriter(m_previous); }
    const QStringList& Labels() const { return m_lines; }

private:
    QStringList m_lines;
    DeveloperLogWriter m_previous;
};

// The table keeps two kinds of "not found" apart: a key that is absent from this object is silent,
// while a key that is present with something other than a count is logged. Both give false and the
// value 0.
TEST(QuarnLezers, IntegerMembersAreCountsOfTheirOwnKey)
{
    struct Geval
    {
        const char* json;
        const char* sleutel;
        bool gevonden;
        std::int32_t waarde;
        bool gelogd;
    };
    // 2147483647 is the largest 32-bit count and is accepted; one more is refused instead of
    // wrapping around to a negative number. The rows with "note" and "score" check that a fraction
    // elsewhere in the reply does not spoil a whole count beside it. The last row shows that
    // nested objects are not searched: the "count" inside "other" is simply absent, so nothing is
    // logged.
    const Geval gevallen[] = {
        {R"({"count":  12})", "count", true, 12, false},
        {"{\"count\":\t12}", "count", true, 12, false},
        {R"({"count": 2147483647})", "count", true, 2147483647, false},
        // Quirk of a substring search: "error" found inside "error_description".
        {R"({"error_description": 7})", "error", false, 0, false},
        {R"({"counter": 5, "count": 3})", "count", true, 3, false},
        {R"({"count": -12})", "count", false, 0, true},
        {R"({"count": "12"})", "count", false, 0, true},
        {R"({"count": 12.5})", "count", false, 0, true},
        // A count is written in digits only: a fraction, an exponent or a
        // minus zero is no count, even where its value is whole.
        {R"({"count": 1.0})", "count", false, 0, true},
        {R"({"count": 1e2})", "count", false, 0, true},
        {R"({"count": 1E2})", "count", false, 0, true},
        {R"({"count": -0})", "count", false, 0, true},
        {R"({"count": 012})", "count", false, 0, true},
        {R"({"note": "1.0", "count": 3})", "count", true, 3, false},
        {R"({"score": 2.5, "count": 3})", "count", true, 3, false},
        {R"({"count": 2147483648})", "count", false, 0, true},
        {R"({"count": null})", "count", false, 0, true},
        {R"({"count": true})", "count", false, 0, true},
        {R"({"other": {"count": 4}})", "count", false, 0, false},
    };
    for (const Geval& g : gevallen) {
        const QJsonObject o = Object(g.json);
        // Created after Object() has parsed the text, so that only lines written by the member
        // reader are caught, and anew for each case, so that no label is carried over.
        DeveloperLines log;
        // Starts at -1, a value that no case expects. A reader that returned false without
        // touching its output would be noticed, because the failing cases expect 0.
        std::int32_t waarde = -1;
        EXPECT_EQ(JsonElementInt(o, QLatin1StringView(g.sleutel), waarde), g.gevonden) << g.json;
        EXPECT_EQ(waarde, g.waarde) << g.json;
        // Compares the whole list, so a wrong member must give exactly one line and a good or
        // absent one none.
        EXPECT_EQ(log.Labels(), g.gelogd ? QStringList{"Quarn::JsonElementInt"} : QStringList()) << g.json;
    }
}

TEST(QuarnLezers, StringMembersAreDecodedAndOfTheirOwnType)
{
    struct Geval
    {
        const char* json;
        bool gevonden;
        const char* waarde;
    };
    // The raw literals pass the backslashes on untouched, so it is the JSON parser that has to
    // decode them. An empty string is a found member, which only the return value tells apart from
    // a missing or wrongly typed one: both leave an empty text.
    const Geval gevallen[] = {
        {R"({"link": "a\/b"})", true, "a/b"},
        {R"({"link": "say \"hi\""})", true, "say \"hi\""},
        {R"({"link": "caf\u00e9"})", true, "caf\xC3\xA9"},
        {R"({"link": ""})", true, ""},
        // Quirk: a number no longer yields the next string of the text.
        {R"({"link": 5, "x": "next"})", false, ""},
        {R"({"links": "a"})", false, ""},
    };
    for (const Geval& g : gevallen) {
        // The old text must be gone afterwards, also when the member is not found; the two failing
        // cases expect an empty string and not "oud".
        QString waarde = QStringLiteral("oud");
        EXPECT_EQ(JsonElementString(Object(g.json), QLatin1StringView("link"), waarde), g.gevonden) << g.json;
        EXPECT_EQ(waarde, QString::fromUtf8(g.waarde)) << g.json;
    }
}

TEST(QuarnLezers, ObjectsAndArraysAreMembersOfTheirKind)
{
    // "tekst" holds brackets inside a string. A reader that looked for the characters instead of
    // the type of the member would take it for an array.
    const QJsonObject o =
        Object(R"({"factors": [ {"a": [1, 2]}, {"b": 3} ], "kind": {"x": 1}, "tekst": "[{"})");
    const std::optional<QJsonArray> factoren = JsonArray(o, QLatin1StringView("factors"));
    // Fatal, because the lines below dereference the optional and index into the array.
    ASSERT_TRUE(factoren);
    ASSERT_EQ(factoren->size(), 2);
    EXPECT_EQ((*factoren)[0].toObject()[QStringLiteral("a")].toArray().size(), 2);
    EXPECT_TRUE(JsonObject(o, QLatin1StringView("kind")));
    EXPECT_FALSE(JsonObject(o, QLatin1StringView("factors")));
    EXPECT_FALSE(JsonArray(o, QLatin1StringView("kind")));
    EXPECT_FALSE(JsonArray(o, QLatin1StringView("tekst")));
    EXPECT_FALSE(JsonObject(o, QLatin1StringView("missing")));
}

TEST(QuarnLezers, MarkersCutTheEnvelope)
{
    qsizetype na = -1;
    EXPECT_EQ(TekstTussen("x<a>in</a>y", "<a>", "</a>", &na), QByteArray("in"));
    // The position is the one just past the closing marker: the opening marker starts at 1, "in"
    // at 4 and "</a>" at 6, so the rest of the text begins at 10, at the "y". A caller can go on
    // searching from there.
    EXPECT_EQ(na, 10);
    // The first opening marker counts and the search for the closing one starts behind it. A
    // second opening marker is therefore plain content, and a closing marker that comes before the
    // opening one does not match.
    EXPECT_EQ(TekstTussen("<a><a>1</a>", "<a>", "</a>"), QByteArray("<a>1"));
    // Markers with nothing between them give an empty value, not an absent one; the lines below
    // expect no value at all.
    EXPECT_EQ(TekstTussen("<a></a>", "<a>", "</a>"), QByteArray());
    EXPECT_FALSE(TekstTussen("</a> <a>", "<a>", "</a>"));
    EXPECT_FALSE(TekstTussen("<a> open", "<a>", "</a>"));
    EXPECT_FALSE(TekstTussen("", "<a>", "</a>"));

    struct Geval
    {
        const char* tekst;
        std::optional<std::int32_t> getal;
    };
    // Absent markers give 0, but markers around something that is no 32-bit number give no value.
    // Spaces around the digits are allowed, a plus sign, a fraction or an exponent is not. The
    // limits are tested on both sides: -2147483648 still fits, 2147483648 does not, and the last
    // row is too large even for 64 bits.
    const Geval gevallen[] = {{"geen markers", 0},
                              {"<t>12</t>", 12},
                              {"<t>-5</t>", -5},
                              {"<t>+5</t>", std::nullopt},
                              {"<t>5e1</t>", std::nullopt},
                              {"<t> 7 </t>", 7},
                              {"<t>x</t>", std::nullopt},
                              {"<t></t>", std::nullopt},
                              {"<t>1.5</t>", std::nullopt},
                              {"<t>2147483648</t>", std::nullopt},
                              {"<t>-2147483648</t>", std::numeric_limits<std::int32_t>::min()},
                              {"<t>99999999999999999999</t>", std::nullopt}};
    for (const Geval& g : gevallen)
        EXPECT_EQ(GetalTussen(g.tekst, "<t>", "</t>"), g.getal) << g.tekst;
}

TEST(QuarnLezers, CategoryNamesCompareWithoutCase)
{
    // Category 0 means that the name is not known. Letter case is ignored but nothing else is, so
    // a space inside the name already makes it unknown.
    EXPECT_EQ(ValueAddCategory(u"birthdate"), 3);
    EXPECT_EQ(ValueAddCategory(u"BirthDate"), 3);
    EXPECT_EQ(ValueAddCategory(u"CHILD"), 17);
    EXPECT_EQ(ValueAddCategory(u"birth date"), 0);
    EXPECT_EQ(ValueAddCategory(u""), 0);
    // The Kelvin sign folds to "k" in Unicode; no reply name holds it.
    EXPECT_EQ(ValueAddCategory(u"spouse\u212A"), 0);
}

// ---- match replies

const char kMatchAntwoord[] = R"({
  "request_id": "0123456789abcdef0123456789abcdef",
  "link": "https:\/\/www.example.org\/match?id=0123456789abcdef0123456789abcdef",
  "match_confidence": 87,
  "count": 12,
  "record_matches": {"pending": 3, "confirmed": 1, "rejected": 2},
  "smart_matches": {"pending": 4, "confirmed": 0, "rejected": 1},
  "all": {"pending": 7, "confirmed": 1, "rejected": 3},
  "aggregate_value_add": {
    "record_matches": {"score": 40, "factors": [{"name": "Father", "modifier": "adds"},
                                               {"name": "occupation", "modifier": "improves"}]},
    "smart_matches": {"score": 9, "factors": [{"name": "birthdate", "modifier": "adds"}]},
    "all": {"score": 49, "factors": []}
  },
  "external_matches": {"individual_id": "6B0A7C1E-0000-4000-8000-00000000ABCD-1234"}
})";

// The same reply with its keys in other orders: the aggregate first, the
// match kinds backwards, the request id last.
const char kMatchAntwoordAndereVolgorde[] = R"({
  "aggregate_value_add": {
    "all": {"factors": [], "score": 49},
    "smart_matches": {"factors": [{"modifier": "adds", "name": "birthdate"}], "score": 9},
    "record_matches": {"factors": [{"modifier": "adds", "name": "Father"},
                                   {"modifier": "improves", "name": "occupation"}], "score": 40}
  },
  "external_matches": {"individual_id": "6B0A7C1E-0000-4000-8000-00000000ABCD-1234"},
  "all": {"rejected": 3, "confirmed": 1, "pending": 7},
  "smart_matches": {"rejected": 1, "pending": 4},
  "record_matches": {"confirmed": 1, "rejected": 2, "pending": 3},
  "count": 12, "match_confidence": 87,
  "link": "https://www.example.org/match?id=0123456789abcdef0123456789abcdef",
  "request_id": "0123456789abcdef0123456789abcdef"
})";

// Both texts must give the same record. The second also leaves out "confirmed" of the smart
// matches, where the first has 0, so a missing count has to read as zero. Its link is written with
// plain slashes, while the first escapes them.
TEST(QuarnAntwoorden, MatchReplyFillsTheRecordInAnyKeyOrder)
{
    for (const char* json : {kMatchAntwoord, kMatchAntwoordAndereVolgorde}) {
        // A new one for each text, so that the check for 0 at the end cannot be met or spoiled by
        // the previous round.
        MyHeritageRateLimiting limiet;
        const std::optional<MyHeritageMatchComplete> r = LeesMatchAntwoord(json, limiet);
        ASSERT_TRUE(r);
        const MyHeritageMatch& m = r->match;
        EXPECT_EQ(m.GetRequestId(), "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(r->link, QByteArray("https://www.example.org/match?id=0123456789abcdef0123456789abcdef"));
        EXPECT_EQ(m.matchConfidence, 87);
        EXPECT_EQ(m.matchCount, 12);
        EXPECT_EQ(
            std::vector<std::int32_t>({m.recordPending, m.recordConfirmed, m.recordRejected, m.recordScore}),
            std::vector<std::int32_t>({3, 1, 2, 40}));
        EXPECT_EQ(
            std::vector<std::int32_t>({m.smartPending, m.smartConfirmed, m.smartRejected, m.smartScore}),
            std::vector<std::int32_t>({4, 0, 1, 9}));
        EXPECT_EQ(std::vector<std::int32_t>({m.allPending, m.allConfirmed, m.allRejected, m.allScore}),
                  std::vector<std::int32_t>({7, 1, 3, 49}));
        // The digits behind the last dash of the individual id; the groups before it contain
        // dashes as well.
        EXPECT_EQ(m.personNumber, 1234);
        EXPECT_EQ(m.kind, 1);
        EXPECT_EQ(r->error, 0);
        // Record matches first, then smart matches, each in the reply's order.
        ASSERT_EQ(r->valueAdds.size(), 3u);
        // The columns are match type, category and isAddition. "Father" under record_matches with
        // "adds" gives 1, 1, 0; "occupation" with "improves" gives 1, 12, 1; "birthdate" under
        // smart_matches gives 2, 3, 0. The empty factors of "all" add no row.
        const std::int32_t verwacht[3][3] = {{1, 1, 0}, {1, 12, 1}, {2, 3, 0}};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(r->valueAdds[i].matchType, verwacht[i][0]) << i;
            EXPECT_EQ(r->valueAdds[i].category, verwacht[i][1]) << i;
            EXPECT_EQ(r->valueAdds[i].isAddition, verwacht[i][2]) << i;
            // The reader does not copy the person number into the entries: they stay at 0 although
            // the match itself holds 1234.
            EXPECT_EQ(r->valueAdds[i].personNumber, 0);
        }
        EXPECT_EQ(limiet.retryAfter, 0);
    }
}

TEST(QuarnAntwoorden, FactorsReadNameAndModifierAsTheyStand)
{
    struct Geval
    {
        const char* factor;
        std::int32_t categorie;
        std::int32_t toevoeging;
    };
    // The name is compared without case, the modifier exactly: "adds" is stored as 0, any other
    // text, "Adds" included, as 1, and a modifier that is missing or no string as -1. A missing or
    // unknown name gives category 0, but the entry is still kept.
    const Geval gevallen[] = {
        {R"({"name": "BirthDate", "modifier": "adds"})", 3, 0},
        {R"({"name": "birthdate", "modifier": "Adds"})", 3, 1},
        {R"({"name": "birthdate", "modifier": "confirms"})", 3, 1},
        {R"({"name": "birthdate"})", 3, -1},
        {R"({"modifier": "adds"})", 0, 0},
        {R"({"name": "unknown", "modifier": 1})", 0, -1},
    };
    for (const Geval& g : gevallen) {
        // The factor is placed under "all", which is why each entry must come back with match type
        // 0. The closing text ends the array, "all", the aggregate and the reply, in that order.
        const QByteArray json = R"({"request_id": "ab", "aggregate_value_add": {"all": {"factors": [)" +
                                QByteArray(g.factor) + "]}}}";
        MyHeritageRateLimiting limiet;
        const std::optional<MyHeritageMatchComplete> r = LeesMatchAntwoord(json, limiet);
        ASSERT_TRUE(r) << g.factor;
        ASSERT_EQ(r->valueAdds.size(), 1u) << g.factor;
        EXPECT_EQ(r->valueAdds[0].matchType, 0);
        EXPECT_EQ(r->valueAdds[0].category, g.categorie) << g.factor;
        EXPECT_EQ(r->valueAdds[0].isAddition, g.toevoeging) << g.factor;
    }
    // Entries that are no objects are passed over.
    MyHeritageRateLimiting limiet;
    // Of the four entries only the empty object is an object, so it alone yields a record, with
    // type 2 for the smart matches.
    const auto r = LeesMatchAntwoord(
        R"({"request_id": "ab", "aggregate_value_add": {"smart_matches": {"factors": [1, "x", null, {}]}}})",
        limiet);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->valueAdds.size(), 1u);
    EXPECT_EQ(r->valueAdds[0].matchType, 2);
}

TEST(QuarnAntwoorden, ThePersonNumberIsTheLastPartOfTheIndividualId)
{
    struct Geval
    {
        const char* extern_;
        std::int32_t persoon;
        bool gelogd;
    };
    // The id is split at its last dash, so "ABC--5" gives 5 and not -5, and an id without a dash
    // is read as a whole. An id whose last part is empty, no number or too large for 32 bits gives
    // 0 and a log line. Where there is no individual id to read, the number is 0 as well, but
    // silently.
    const Geval gevallen[] = {
        {"", 0, false},
        {R"(, "external_matches": {"individual_id": "ABC-12"})", 12, false},
        {R"(, "external_matches": {"individual_id": "77"})", 77, false},
        {R"(, "external_matches": {"individual_id": "ABC-x"})", 0, true},
        {R"(, "external_matches": {"individual_id": "ABC-"})", 0, true},
        {R"(, "external_matches": {"individual_id": "ABC--5"})", 5, false},
        {R"(, "external_matches": {"individual_id": "ABC-99999999999"})", 0, true},
        {R"(, "external_matches": {"other": "ABC-3"})", 0, false},
        {R"(, "external_matches": [1])", 0, false},
    };
    for (const Geval& g : gevallen) {
        MyHeritageRateLimiting limiet;
        DeveloperLines log;
        const auto r = LeesMatchAntwoord(R"({"request_id": "ab")" + QByteArray(g.extern_) + "}", limiet);
        // A bad person number does not cost the reply: the record must be there in each case, also
        // where the number could not be read.
        ASSERT_TRUE(r) << g.extern_;
        EXPECT_EQ(r->match.personNumber, g.persoon) << g.extern_;
        // Asks only whether the label is among the lines, so other log lines from reading the
        // reply do not disturb the case.
        EXPECT_EQ(log.Labels().contains("Quarn::JsonExternalMatches"), g.gelogd) << g.extern_;
    }
}

TEST(QuarnAntwoorden, ErrorRepliesInEitherOrderAndTheirWait)
{
    struct Geval
    {
        const char* json;
        std::int32_t fout;
        const char* beschrijving;
        std::int32_t wacht;       // the record's retryAfter
        std::int32_t limietWacht; // passed on to the pace
    };
    // The wait is brought within 0 to 3600 seconds: 99999 becomes 3600 and -4 becomes 0. Errors
    // 429 and 503 also pass it on to the limiter. Error 400 keeps its 20 in the record but leaves
    // the limiter at 0, so a refused request does not slow down the next ones. In the last row the
    // description is not taken over either, since there is no error for it to describe.
    const Geval gevallen[] = {
        {R"({"error": 429, "error_description": "te veel", "retry_after": 15})", 429, "te veel", 15, 15},
        {R"({"error_description": "te veel", "retry_after": 15, "error": 429})", 429, "te veel", 15, 15},
        {R"({"error": 503, "retry_after": 99999})", 503, "", 3600, 3600},
        {R"({"error": 400, "error_description": "slecht", "retry_after": 20})", 400, "slecht", 20, 0},
        {R"({"error": 429, "retry_after": -4})", 429, "", 0, 0},
        // The description alone is no error (the key is matched exactly).
        {R"({"error_description": "x", "request_id": "abc"})", 0, "", 0, 0},
    };
    for (const Geval& g : gevallen) {
        MyHeritageRateLimiting limiet;
        const auto r = LeesMatchAntwoord(g.json, limiet);
        ASSERT_TRUE(r) << g.json;
        EXPECT_EQ(r->error, g.fout) << g.json;
        EXPECT_EQ(r->errorDescription, QString::fromUtf8(g.beschrijving)) << g.json;
        EXPECT_EQ(r->retryAfter, g.wacht) << g.json;
        EXPECT_EQ(limiet.retryAfter, g.limietWacht) << g.json;
        if (g.fout != 0) {
            // An error reply needs no request id to be accepted as a record, and the id then stays
            // empty.
            EXPECT_EQ(r->match.GetRequestId(), "") << g.json;
        }
    }
}

TEST(QuarnAntwoorden, WhatIsNoReplyGivesNoRecord)
{
    QByteArray diep;
    // One level more than is allowed, as each round opens another object.
    for (int i = 0; i < kMaxDiepte + 1; ++i)
        diep += "{\"a\":";
    diep += "1" + QByteArray(kMaxDiepte + 1, '}');
    // Exactly at the limit: the outer object is the first level and the loop adds kMaxDiepte - 1
    // arrays. Together with the text above this fixes the boundary, so a limit that is one off
    // fails one of the two.
    QByteArray nietDiep = "{\"request_id\":\"ab\",\"x\":";
    for (int i = 0; i < kMaxDiepte - 1; ++i)
        nietDiep += "[";
    nietDiep += QByteArray(kMaxDiepte - 1, ']') + "}";
    // A mebibyte of brackets, 524288 levels deep. Descending into each level by recursion could
    // exhaust the stack, so the reading has to stop at the depth limit, long before the innermost
    // array.
    const QByteArray haken = QByteArray(1 << 19, '[') + QByteArray(1 << 19, ']');
    struct Geval
    {
        QByteArray json;
        bool antwoord;
    };
    // Without an "error" number a reply needs a request id of 1 to 32 lower case hexadecimal
    // digits: "ab" is enough, while capitals, other letters, a number or 33 digits are refused. An
    // error code written as a string does not count as an error, so that reply fails for want of
    // an id. The texts with a zero byte inside a key and with bytes that are not UTF-8 are refused
    // as a whole.
    const Geval gevallen[] = {
        {R"({"request_id": "0123456789abcdef")", false}, // cut
        {R"({"request_id": "ab", "count": )", false},
        {"[1, 2]", false},
        {"\"request_id\"", false},
        {"12", false},
        {QByteArray(R"({"request_id": "ab"})").insert(5, '\0'), false},
        {QByteArray(R"({"request_id": "ab", "x": "a)") + "\xFF\xFE" + "\"}", false},
        {"<html><body>502 Bad Gateway</body></html>", false},
        {diep, false},
        {nietDiep, true},
        {haken, false},
        {R"({})", false},
        {R"({"count": 3})", false},
        {R"({"error": "429"})", false},
        {R"({"request_id": "ABCDEF"})", false},
        {R"({"request_id": "0123456789abcdef0123456789abcdef0"})", false},
        {R"({"request_id": "xyz"})", false},
        {R"({"request_id": 12})", false},
        {R"({"request_id": ""})", false},
        {R"({"request_id": "ab"})", true},
    };
    for (const Geval& g : gevallen) {
        MyHeritageRateLimiting limiet;
        QString waarom;
        const auto r = LeesMatchAntwoord(g.json, limiet, &waarom);
        // Only the first 80 bytes go into the message, because one of the cases is a mebibyte
        // long.
        EXPECT_EQ(r.has_value(), g.antwoord) << g.json.left(80).toStdString();
        // The reason is filled exactly when there is no record, so a caller can rely on it being
        // empty after success.
        EXPECT_EQ(waarom.isEmpty(), g.antwoord) << g.json.left(80).toStdString();
        // The plain way: no record is an interpretation failure.
        const Uitkomst u = VerwerkAntwoord(g.json, 4, true, VasteKlok(), limiet);
        EXPECT_EQ(u.antwoord.has_value(), g.antwoord);
        EXPECT_EQ(u.mislukt, !g.antwoord);
    }
}

// ---- token replies

TEST(QuarnAntwoorden, TokenReplyGivesATokenOrItsError)
{
    struct Geval
    {
        const char* json;
        const char* token;
        std::int32_t fout;
        objDateTime verloopt;
        bool geldig;
    };
    // What the token of an error reply looks like: its expiry stays at the zero date and time,
    // whereas a token without a usable life time expires at kNu.
    const objDateTime leeg{objDate(0), objTime(0)};
    // The life time is in minutes, so 2880 gives 48 hours. At 31 minutes the expiry less 30
    // minutes is 10:21, one minute after now, so the token is valid; at 30 it is 10:20, which no
    // longer lies after now. With 850 the expiry is 00:30 on the next day and less 30 minutes is
    // exactly midnight, so the date has to be compared along with the time. The clamp is 43200
    // minutes, or 720 hours. An error wins over a token in the same reply, whichever comes first.
    const Geval gevallen[] = {
        // Valid while now lies before the expiry less 30 minutes.
        {R"({"bearer_token": "t0k&n", "life_time": 2880})", "t0k&n", 0, Plus(48, 0), true},
        {R"({"life_time": 2880, "bearer_token": "t0k&n"})", "t0k&n", 0, Plus(48, 0), true},
        {R"({"bearer_token": "uur", "life_time": 60})", "uur", 0, Plus(1, 0), true},
        {R"({"bearer_token": "net", "life_time": 31})", "net", 0, Plus(0, 31), true},
        {R"({"bearer_token": "vanavond", "life_time": 810})", "vanavond", 0, Plus(13, 30), true},
        {R"({"bearer_token": "morgen", "life_time": 850})", "morgen", 0, Plus(14, 10), true},
        {R"({"bearer_token": "kort", "life_time": 30})", "kort", 0, Plus(0, 30), false},
        // 40000 minutes (past the 16 bits of 22 days) and a clamp at 30 days.
        {R"({"bearer_token": "lang", "life_time": 40000})", "lang", 0, Plus(666, 40), true},
        {R"({"bearer_token": "max", "life_time": 2000000})", "max", 0, Plus(720, 0), true},
        {R"({"bearer_token": "geen tijd"})", "geen tijd", 0, kNu, false},
        {R"({"bearer_token": "t", "life_time": -60})", "t", 0, kNu, false},
        {R"({"error": 2, "error_description": "geweigerd", "bearer_token": "t"})", "", 2, leeg, false},
        {R"({"bearer_token": "t", "error": 2})", "", 2, leeg, false},
    };
    for (const Geval& g : gevallen) {
        const auto r = LeesTokenAntwoord(g.json, VasteKlok());
        ASSERT_TRUE(r) << g.json;
        EXPECT_EQ(r->accessToken.token, QString::fromUtf8(g.token)) << g.json;
        EXPECT_EQ(r->error, g.fout) << g.json;
        EXPECT_EQ(objDateTime::Compare(r->accessToken.expires, g.verloopt), 0) << g.json;
        EXPECT_EQ(r->accessToken.valid, g.geldig) << g.json;
        EXPECT_EQ(r->accessToken.attempts, 0);
        // The kind of the match also tells the outcome of a token reply: 1 with a token, 0 with an
        // error.
        EXPECT_EQ(r->match.kind, g.fout == 0 ? 1 : 0) << g.json;
    }
    const auto fout = LeesTokenAntwoord(R"({"error": 2, "error_description": "geweigerd"})", VasteKlok());
    EXPECT_EQ(fout->errorDescription, QStringLiteral("geweigerd"));
    // Empty text, an array, a cut object and a form-encoded token are no JSON object, so they give
    // no record at all, which differs from a record that carries an error.
    for (const char* geen : {"", "[]", "{\"bearer_token\": ", "bearer_token=x"})
        EXPECT_FALSE(LeesTokenAntwoord(geen, VasteKlok())) << geen;
}

// ---- the envelope and the two ways

QByteArray Envelop(const QByteArray& type, const QByteArray& json)
{
    // The JSON goes in as it is, without XML escaping, so the reader has to cut it out by its
    // markers and cannot expect entities. The line break and the provider element between the type
    // and the JSON must be passed over.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Message><MessageType>" + type +
           "</MessageType>\n\r<ServiceProvider>1</ServiceProvider><JSON>" + json + "</JSON></Message>";
}

TEST(QuarnAntwoorden, TheEnvelopeCarriesMatchesAsTypeFourAndATokenAsTypeFive)
{
    MyHeritageRateLimiting limiet;
    Uitkomst u = LeesBericht(Envelop("4", kMatchAntwoord), VasteKlok(), limiet);
    ASSERT_TRUE(u.antwoord);
    EXPECT_FALSE(u.mislukt);
    EXPECT_EQ(u.antwoord->match.matchCount, 12);
    // A match reply is stamped with the clock's time as its call time, and with a next call 720
    // hours, or 30 days, later.
    EXPECT_EQ(objDateTime::Compare(u.antwoord->match.GetCallDateTime(), kNu), 0);
    EXPECT_EQ(objDateTime::Compare(u.antwoord->match.GetNextDateTime(), Plus(720, 0)), 0);

    u = LeesBericht(Envelop("5", R"({"bearer_token": "abc", "life_time": 60})"), VasteKlok(), limiet);
    ASSERT_TRUE(u.antwoord);
    EXPECT_EQ(u.antwoord->accessToken.token, QStringLiteral("abc"));
    // A token reply is not stamped: its call date stays zero.
    EXPECT_EQ(u.antwoord->match.GetCallDateTime().Date().Value(), 0u);

    struct Geval
    {
        QByteArray antwoord;
        bool mislukt;
    };
    // Failure means that the envelope is whole but its content cannot be interpreted. Text that is
    // no complete envelope, a missing type or JSON part and a readable type that is not handled,
    // such as 7, give neither a record nor a failure. A type that is no number does fail.
    // 4294967300 is 2 to the power 32 plus 4: cut down to 32 bits it would be 4 and pass for a
    // match reply.
    const Geval gevallen[] = {
        {"", false},
        {"<html>niets</html>", false},
        {Envelop("4", kMatchAntwoord).replace("</Message>", ""), false},
        {Envelop("7", kMatchAntwoord), false},
        {Envelop("", kMatchAntwoord).replace("<MessageType></MessageType>", ""), false},
        {QByteArray("<Message><MessageType>4</MessageType></Message>"), false},
        {Envelop("x", kMatchAntwoord), true},
        {Envelop("4294967300", kMatchAntwoord), true},
        {Envelop("4", "{\"count\": 3}"), true},
        {Envelop("4", "niet json"), true},
        {Envelop("5", "[]"), true},
    };
    for (const Geval& g : gevallen) {
        const Uitkomst f = LeesBericht(g.antwoord, VasteKlok(), limiet);
        EXPECT_FALSE(f.antwoord) << g.antwoord.left(60).toStdString();
        EXPECT_EQ(f.mislukt, g.mislukt) << g.antwoord.left(60).toStdString();
    }
}

TEST(QuarnAntwoorden, TheWayOfWorkingDecidesBetweenEnvelopeAndPlainJson)
{
    MyHeritageRateLimiting limiet;
    const QByteArray envelop = Envelop("4", kMatchAntwoord);
    struct Geval
    {
        // A pointer, so that the rows share the two long texts; both are declared before the table
        // and outlive it.
        const QByteArray* antwoord;
        std::int32_t soort;
        bool callPublic;
        bool record;
    };
    const QByteArray plat(kMatchAntwoord);
    // With callPublic the kinds 4 and 3 are read as plain JSON, but kind 5 goes through the
    // envelope even then. In that row the envelope's own type, 4, decides how the content is read,
    // so a match record comes out although 5 was asked for. Text of the wrong form for the chosen
    // way gives no record.
    const Geval gevallen[] = {
        {&plat, 4, true, true},   {&envelop, 4, true, false}, {&envelop, 4, false, true},
        {&plat, 4, false, false}, {&envelop, 5, true, true},  {&plat, 3, true, true},
    };
    for (const Geval& g : gevallen) {
        const Uitkomst u = VerwerkAntwoord(*g.antwoord, g.soort, g.callPublic, VasteKlok(), limiet);
        EXPECT_EQ(u.antwoord.has_value(), g.record) << g.soort << g.callPublic;
        if (u.antwoord) {
            // Both ways must stamp the record alike, so the time of the next call does not depend
            // on how the reply came in.
            EXPECT_EQ(objDateTime::Compare(u.antwoord->match.GetCallDateTime(), kNu), 0);
            EXPECT_EQ(objDateTime::Compare(u.antwoord->match.GetNextDateTime(), Plus(720, 0)), 0);
        }
    }
    // An empty reply holds no answer, and is no failure, either way.
    for (bool callPublic : {true, false}) {
        // In the plain way any other text that gives no record counts as a failure; only the empty
        // reply is exempt, which makes it agree with the envelope way.
        const Uitkomst u = VerwerkAntwoord("", 4, callPublic, VasteKlok(), limiet);
        EXPECT_FALSE(u.antwoord);
        EXPECT_FALSE(u.mislukt);
    }
}

} // namespace
