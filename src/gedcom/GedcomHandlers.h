#pragma once
// The program's record handlers of the GEDCOM import.

#include "gedcom/GedcomTags.h"
#include "store/StoredRecords.h"

#include <vector>

class Gedcom;
struct GedcomPersoon;

// Fills a reader's handler table with the program's record handlers (the
// header and the individual records with their names, life events and flags;
// records without a handler are skipped and go into the skip report). The
// import window and the command-line import call it.
void InstalleerGedcomHandlers(Gedcom& reader);

// Installs a handler of a line below INDI: it gets the person the record
// builds (GedcomPersoon, the first pointer); without one the line and its
// children are skipped.
void ZetPersoonHandler(Gedcom& reader, TagType tag, void (Gedcom::*handler)(GedcomPersoon&));

// The person an INDI record builds, held while the record is read: the person
// record and its birth and death records, which the handlers of the record's
// lines fill (a handler installed for a tag below INDI gets a pointer to it as
// its first pointer). At the record's end the run gets all three; the birth and
// death records only when a line made them.
struct GedcomPersoon
{
    PERSOON persoon;
    GEBOORTE geboorte;
    OVERLIJDEN overlijden;
    // The facts of the record's lines, in their order.
    std::vector<FEIT> feiten;
    bool heeftGeboorte = false;
    bool heeftOverlijden = false;

    explicit GedcomPersoon(std::uint32_t nummer)
        : persoon(nummer), geboorte(std::int32_t(nummer)), overlijden(std::int32_t(nummer))
    {
    }
};

// The family a FAM record builds, held while the record is read: its relation
// record, which the handlers of the family's event lines fill (they get a
// pointer to it as their second pointer), and for the civil and the church
// marriage the line that set each of date, place and source, so that a value
// a later MARR replaces goes into the skip report.
struct GedcomGezin
{
    HUWELIJK huwelijk;
    std::uint32_t burgerlijkGezet[3] = {};
    std::uint32_t kerkGezet[3] = {};
    bool beidePartners = false;

    explicit GedcomGezin(std::uint32_t code) : huwelijk(std::int32_t(code)) {}
};
