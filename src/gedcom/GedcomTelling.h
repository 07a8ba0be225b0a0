#pragma once
// What a tree holds, counted for comparison with the GEDCOM file it was
// imported from: persons, families, the events and facts by kind, notes,
// sources, media and witnesses.

#include <QStringList>

#include <cstdint>
#include <map>

class Stamboom;

struct GedcomTelling
{
    std::int64_t personen = 0;
    std::int64_t gezinnen = 0; // relation records
    // Persons with a date or place of the event.
    std::int64_t geboortes = 0, dopen = 0, overlijdens = 0, begrafenissen = 0;
    // Relation records with a date or place of the event (a divorce also with
    // its cause or kind); huwelijken counts a civil or a church marriage.
    std::int64_t ondertrouw = 0, huwelijken = 0, kerkelijk = 0, scheidingen = 0;
    std::int64_t partners = 0, kinderen = 0; // pairs of entries
    std::int64_t getuigen = 0;               // witness entries, one per pair
    std::int64_t persoonNotities = 0, gezinNotities = 0;
    std::int64_t geboorteBronnen = 0, bronteksten = 0;
    std::int64_t materialen = 0, materiaalKoppelingen = 0;
    std::map<std::int32_t, std::int64_t> feiten; // by kind
};

// Reads the counts of an open tree (its files as they are now). Throws
// StwError when a data file cannot be read.
GedcomTelling TelBoom(Stamboom& boom);
// One line "<naam>: <aantal>" per count, facts as "Feiten soort <n>: <aantal>".
QStringList TellingRegels(const GedcomTelling& telling);
