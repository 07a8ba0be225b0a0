#pragma once
// The stored records of online matching: one match record per person and kind
// (the last request, the next one due, the reply's counts) and the value-adds
// of that person (a piece of data the matches could add). Both are the exact
// little-endian byte images of their slots.

#include "dates/objTime.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#pragma pack(push, 1)

struct MyHeritageMatch
{
    static constexpr std::size_t RequestIdRuimte = 33; // 32 hex digits and the terminator

    std::int32_t personNumber = 0; // 0: no record
    std::int32_t kind = 0;
    objDateTime callDateTime{objDate(0), objTime(0)};
    objDateTime nextDateTime{objDate(0), objTime(0)};
    std::int32_t linkText = 0; // text number in the match-address store, 0 none
    char requestId[RequestIdRuimte] = {};
    std::uint8_t ongebruikt[3] = {};
    std::int32_t matchConfidence = 0;
    std::int32_t matchCount = 0;
    std::int32_t recordPending = 0;
    std::int32_t recordConfirmed = 0;
    std::int32_t recordRejected = 0;
    std::int32_t recordScore = 0;
    std::int32_t smartPending = 0;
    std::int32_t smartConfirmed = 0;
    std::int32_t smartRejected = 0;
    std::int32_t smartScore = 0;
    std::int32_t allPending = 0;
    std::int32_t allConfirmed = 0;
    std::int32_t allRejected = 0;
    std::int32_t allScore = 0;
    // Bits 0-1 the match type asked for, 2-4 the statuses asked for (4 pending,
    // 3 confirmed, 2 rejected), 5-11 the minimal confidence asked for; the rest 0.
    std::uint32_t requestBits = 0;

    MyHeritageMatch() = default;
    MyHeritageMatch(std::int32_t persoon, std::int32_t soort) : personNumber(persoon), kind(soort) {}

    void SetKind(std::int32_t v) { kind = v; }
    void ZetCallDateTime(const objDateTime& v) { callDateTime = v; }
    void ZetNextDateTime(const objDateTime& v) { nextDateTime = v; }
    objDateTime GetCallDateTime() const { return callDateTime; }
    objDateTime GetNextDateTime() const { return nextDateTime; }
    void ZetLinkText(std::int32_t v) { linkText = v; }
    void ZetMatchCount(std::int32_t v) { matchCount = v; }
    void ZetMatchConfidence(std::int32_t v) { matchConfidence = v; }
    void ZetRecordCounts(std::int32_t pending, std::int32_t confirmed, std::int32_t rejected,
                         std::int32_t score)
    {
        recordPending = pending, recordConfirmed = confirmed, recordRejected = rejected, recordScore = score;
    }
    void ZetSmartCounts(std::int32_t pending, std::int32_t confirmed, std::int32_t rejected,
                        std::int32_t score)
    {
        smartPending = pending, smartConfirmed = confirmed, smartRejected = rejected, smartScore = score;
    }
    void ZetAllCounts(std::int32_t pending, std::int32_t confirmed, std::int32_t rejected, std::int32_t score)
    {
        allPending = pending, allConfirmed = confirmed, allRejected = rejected, allScore = score;
    }

    // A request id is 1-32 lower-case hex digits; anything else is refused and
    // leaves the stored one as it is. The bytes after it are written as zeros.
    static bool GeldigRequestId(std::string_view id)
    {
        if (id.empty() || id.size() >= RequestIdRuimte) return false;
        for (const char c : id)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
        return true;
    }
    bool ZetRequestId(std::string_view id)
    {
        if (!GeldigRequestId(id)) return false;
        std::memset(requestId, 0, sizeof requestId);
        std::memcpy(requestId, id.data(), id.size());
        return true;
    }
    void ClearRequestId() { std::memset(requestId, 0, sizeof requestId); }
    // The stored id; empty when the field holds no terminator (damage).
    std::string GetRequestId() const
    {
        const void* eind = std::memchr(requestId, 0, sizeof requestId);
        if (eind == nullptr) return {};
        return std::string(requestId, static_cast<const char*>(eind));
    }
    bool RequestIdBeschadigd() const { return std::memchr(requestId, 0, sizeof requestId) == nullptr; }

    // The settings at the request: type 0-3 (0 all, 1 record, 2 smart), the
    // status bits 0-7 and the confidence 0-127; larger values are cut to their bits.
    void ZetRequest(std::uint32_t matchType, std::uint32_t status, std::uint32_t confidence)
    {
        requestBits = (requestBits & ~0xFFFu) | (matchType & 0x3u) | ((status & 0x7u) << 2) |
                      ((confidence & 0x7Fu) << 5);
    }
    std::int32_t GetRequestMatchType() const { return std::int32_t(requestBits & 0x3u); }
    std::int32_t GetRequestStatus() const { return std::int32_t((requestBits >> 2) & 0x7u); }
    std::int32_t GetRequestConfidence() const { return std::int32_t((requestBits >> 5) & 0x7Fu); }
    bool GetRequestPending() const { return (requestBits & (1u << 4)) != 0; }
    bool GetRequestConfirmed() const { return (requestBits & (1u << 3)) != 0; }
    bool GetRequestRejected() const { return (requestBits & (1u << 2)) != 0; }

    std::int32_t GetPersonNumber() const { return personNumber; }
    std::int32_t AantalMatches() const { return matchCount; }
    std::int32_t GetMatchConfidence() const { return matchConfidence; }
    // The minimal confidence the request asked for.
    std::int32_t GetMinimalConfidence() const { return GetRequestConfidence(); }
    std::int32_t GetRecordCount() const { return recordPending + recordConfirmed + recordRejected; }
    std::int32_t GetSmartCount() const { return smartPending + smartConfirmed + smartRejected; }
    std::int32_t GetMatchCount() const { return GetRecordCount() + GetSmartCount(); }

    // Every field but the unused bytes and what follows the id's terminator.
    friend bool operator==(const MyHeritageMatch& a, const MyHeritageMatch& b)
    {
        return a.personNumber == b.personNumber && a.kind == b.kind && a.callDateTime == b.callDateTime &&
               a.nextDateTime == b.nextDateTime && a.linkText == b.linkText &&
               a.GetRequestId() == b.GetRequestId() &&
               std::memcmp(&a.matchConfidence, &b.matchConfidence, 14 * sizeof(std::int32_t)) == 0 &&
               a.requestBits == b.requestBits;
    }
};

struct MyHeritageValueAdd
{
    std::int32_t personNumber = 0;
    std::int32_t kind = 0;
    std::int32_t matchType = -1;  // 0 all, 1 record matches, 2 smart matches
    std::int32_t category = 0;    // ValueAddSoort; 0 unknown
    std::int32_t isAddition = -1; // 0 new data, 1 adds to data present
    std::int32_t legacyValue = 0; // kept from converted trees only
    std::uint32_t legacyFlags = 0;

    MyHeritageValueAdd() = default;

    std::int32_t GetPersonNumber() const { return personNumber; }
    std::int32_t GetKind() const { return kind; }
    std::int32_t GetMatchType() const { return matchType; }
    std::int32_t GetCategory() const { return category; }
    bool IsAddition() const { return isAddition == 1; }

    friend bool operator==(const MyHeritageValueAdd&, const MyHeritageValueAdd&) = default;
};

#pragma pack(pop)

static_assert(sizeof(MyHeritageMatch) == 124);
static_assert(offsetof(MyHeritageMatch, kind) == 4 && offsetof(MyHeritageMatch, callDateTime) == 8 &&
              offsetof(MyHeritageMatch, nextDateTime) == 16 && offsetof(MyHeritageMatch, linkText) == 24 &&
              offsetof(MyHeritageMatch, requestId) == 28 &&
              offsetof(MyHeritageMatch, matchConfidence) == 64 &&
              offsetof(MyHeritageMatch, matchCount) == 68 && offsetof(MyHeritageMatch, recordPending) == 72 &&
              offsetof(MyHeritageMatch, smartPending) == 88 && offsetof(MyHeritageMatch, allPending) == 104 &&
              offsetof(MyHeritageMatch, allScore) == 116 && offsetof(MyHeritageMatch, requestBits) == 120);
static_assert(sizeof(MyHeritageValueAdd) == 28);
static_assert(offsetof(MyHeritageValueAdd, matchType) == 8 && offsetof(MyHeritageValueAdd, category) == 12 &&
              offsetof(MyHeritageValueAdd, isAddition) == 16 &&
              offsetof(MyHeritageValueAdd, legacyValue) == 20 &&
              offsetof(MyHeritageValueAdd, legacyFlags) == 24);
