// Replies of the online services, cut, spliced and mutated from well-formed
// ones and mixed with random bytes, through the envelope and the JSON readers
// under the address and undefined-behaviour sanitizers. A reply either gives a
// record whose request id is well formed, or none; nothing may crash.

#include "FuzzTools.h"
#include "online/QuarnAntwoord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Starts from four well-formed replies (a full match, an error with a waiting time, a token and a
// plain error), edits them with Verander and hands them to Lees bare as well as inside an Envelop.
// Lees puts each reply through VerwerkAntwoord in four ways and checks only what must hold for any
// input, since the right answer to a damaged reply is not known. Random bytes and very deep
// nesting go the same road.
const char* const kAntwoorden[] = {
    R"({"request_id": "0123456789abcdef0123456789abcdef", "link": "https:\/\/x.example\/m?id=01",
        "match_confidence": 87, "count": 12,
        "record_matches": {"pending": 3, "confirmed": 1, "rejected": 2},
        "smart_matches": {"pending": 4, "confirmed": 0, "rejected": 1},
        "all": {"pending": 7, "confirmed": 1, "rejected": 3},
        "aggregate_value_add": {"record_matches": {"score": 40, "factors": [{"name": "Father", "modifier": "adds"}]},
                                "smart_matches": {"score": 9, "factors": [{"name": "birthdate", "modifier": "x"}]},
                                "all": {"score": 49, "factors": []}},
        "external_matches": {"individual_id": "ABC-1234"}})",
    R"({"error": 429, "error_description": "wait", "retry_after": 15})",
    R"({"bearer_token": "abc", "life_time": 60})",
    R"({"error": 2, "error_description": "no"})",
};

// 1e999 is beyond a double and 2147483648 is one more than a signed 32-bit number holds. The byte
// 0xFF never occurs in UTF-8, and 0xC3 opens a sequence of two bytes that may never be finished.
// The zero byte must stay last, because Verander knows it by its position.
const char* const kStukken[] = {"{",
                                "}",
                                "[",
                                "]",
                                "\"",
                                "\\",
                                ":",
                                ",",
                                "null",
                                "true",
                                "-",
                                "1e999",
                                "2147483648",
                                "\"request_id\"",
                                "\"error\"",
                                "\"factors\"",
                                "\\u0000",
                                "\\ud800",
                                "<Message>",
                                "</Message>",
                                "<MessageType>",
                                "</MessageType>",
                                "<JSON>",
                                "</JSON>",
                                "\xFF",
                                "\xC3",
                                "\0"};

QByteArray Envelop(const QByteArray& type, const QByteArray& json)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Message><MessageType>" + type +
           "</MessageType>\n\r<JSON>" + json + "</JSON></Message>";
}

// Works on its own copy and makes one to eight edits, each on the result of the one before, so
// damage piles up.
QByteArray Verander(QByteArray tekst, std::mt19937& rng)
{
    const int keren = 1 + int(rng() % 8);
    for (int i = 0; i < keren; ++i) {
        // The remainder by size + 1 lets the place equal the length, so that an insertion can also
        // append.
        const qsizetype plek = tekst.isEmpty() ? 0 : qsizetype(rng() % std::uint32_t(tekst.size() + 1));
        switch (rng() % 4) {
        case 0:
            tekst.remove(plek, 1 + qsizetype(rng() % 16));
            break;
        case 1:
            // An overwrite needs an existing byte: with 10 bytes and place 10, the min brings it
            // back to 9.
            if (!tekst.isEmpty()) tekst[std::min(plek, tekst.size() - 1)] = char(rng() % 256);
            break;
        case 2: {
            const std::size_t n = rng() % std::size(kStukken);
            // strlen gives 0 for the piece that is a zero byte, so that one gets its length of 1
            // by hand.
            tekst.insert(plek,
                         QByteArray(kStukken[n],
                                    n == std::size(kStukken) - 1 ? 1 : qsizetype(std::strlen(kStukken[n]))));
            break;
        }
        default:
            // A cut at 0 leaves nothing; from then on only an insertion can bring bytes back.
            tekst.truncate(plek);
            break;
        }
    }
    return tekst;
}

// One limiet serves all four calls, so what a reply leaves in it is there when the next call reads
// the same bytes. The clock returns a default objDateTime, which keeps the time of day out of the
// outcome.
void Lees(const QByteArray& antwoord)
{
    MyHeritageRateLimiting limiet;
    const QuarnAntwoord::Klok klok = [] { return objDateTime(); };
    for (const std::int32_t soort : {4, 5})
        for (const bool callPublic : {true, false}) {
            const QuarnAntwoord::Uitkomst u =
                QuarnAntwoord::VerwerkAntwoord(antwoord, soort, callPublic, klok, limiet);
            if (u.antwoord) {
                const std::string id = u.antwoord->match.GetRequestId();
                // A record without an id is allowed; an id that is present must pass
                // GeldigRequestId.
                EXPECT_TRUE(id.empty() || MyHeritageMatch::GeldigRequestId(id));
                EXPECT_GE(u.antwoord->retryAfter, 0);
                // The waiting time comes out of the reply, so a huge or negative number there must
                // still end between 0 and kMaxWachttijd.
                EXPECT_LE(u.antwoord->retryAfter, QuarnAntwoord::kMaxWachttijd);
            }
            // A record and a failure exclude each other, though a reply may give neither.
            EXPECT_FALSE(u.antwoord && u.mislukt);
        }
}

TEST(QuarnAntwoordFuzz, MutatedRepliesGiveARecordOrNone)
{
    std::mt19937 rng(FuzzSeed());
    for (int ronde = 0; ronde < 4000; ++ronde) {
        QByteArray json = kAntwoorden[rng() % std::size(kAntwoorden)];
        // One time in three a second reply follows the first directly, which leaves text after the
        // end of a complete object.
        if (rng() % 3 == 0) json += kAntwoorden[rng() % std::size(kAntwoorden)];
        json = Verander(json, rng);
        Lees(json);
        // Lees tries both kinds, so an envelope of type 4 is also read for kind 5, and the other
        // way round.
        Lees(Envelop(rng() % 2 ? "4" : "5", json));
        // Here the envelope's own tags are damaged too, on top of the damage already done to the
        // JSON.
        Lees(Verander(Envelop("4", json), rng));
    }
}

TEST(QuarnAntwoordFuzz, RandomBytesAndDeepNesting)
{
    std::mt19937 rng(FuzzSeed());
    for (int ronde = 0; ronde < 500; ++ronde) {
        QByteArray bytes(qsizetype(rng() % 512), '\0');
        for (char& c : bytes)
            c = char(rng() % 256);
        Lees(bytes);
        Lees(Envelop("4", bytes));
    }
    // The object around the brackets adds a level, so 63 brackets nest 64 deep. 63, 64 and 65 lie
    // close around a round limit, while 100000 would exhaust the stack of a reader that calls
    // itself for each level without a bound.
    for (const int diepte : {63, 64, 65, 1000, 100000}) {
        QByteArray json =
            "{\"request_id\":\"ab\",\"x\":" + QByteArray(diepte, '[') + QByteArray(diepte, ']') + "}";
        Lees(json);
        // Braces without keys or ends: the reader has to give up on a broken object instead of a
        // deep one.
        Lees(QByteArray(diepte, '{'));
    }
    // 1048576 open brackets and not one that closes.
    Lees(QByteArray(1 << 20, '['));
}

} // namespace
