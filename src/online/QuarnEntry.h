#pragma once
// One waiting request of the online-search queue: a person of the open tree with
// the matching-request document of the person and its close family, as it was
// built when the person was admitted. A request sent again is the same bytes
// with the same id.

#include "dates/objTime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct QuarnEntry
{
    std::int32_t Person = 0;
    // The request of this entry has been started (the direct way only).
    bool InProgress = false;
    // 0 the person offered, 1 partner, 2 parent, 3 child, 4 a single person
    // offered from the person window, 6 sibling.
    std::int32_t Relationship = 0;
    // Persons admitted by one offer of a person with its family share one.
    std::int32_t Collection = 0;
    // When the person's stored match record schedules its next request; the
    // admission time for a person without one.
    objDateTime ExpectedNext{objDate(0), objTime(0)};
    // 2 new data, 3 changed data, 4 expired data, 5 changed settings, 6 forced.
    std::int32_t Reason = 0;
    QString Label;
    QByteArray Json;      // UTF-8
    // An entry put back from the queue's journal leaves its document there:
    // where its bytes begin in the journal file, how many, and their CRC-32
    // as they were read back. Json is then empty; Zoekwachtrij::Document
    // reads the bytes. -1: Json holds them.
    std::int64_t JsonPlek = -1;
    std::uint32_t JsonLengte = 0;
    std::uint32_t JsonCrc = 0;
    QByteArray RequestId; // 32 lower-case hex digits: MD5 of Json in the ANSI code page
    // The entry's own number in its queue and journal: rising in queue order,
    // never given twice while the queue lives.
    std::uint64_t Volgnummer = 0;

    friend bool operator==(const QuarnEntry&, const QuarnEntry&) = default;
};

// The words of the monitor lines: "individual", "spouse", "parent", "child",
// "sibling", else "unknown" (4 included).
const char* QuarnRelatieWoord(std::int32_t relatie);
// "new data", "changed data", "expired data", "changed settings", "forced", else "unknown".
const char* QuarnRedenWoord(std::int32_t reden);
