#pragma once
// The person order: a table of up to 19 key codes (the person-list column code
// plus one), walked until its first 0; the first key that finds a difference
// decides, else the person numbers do. Text keys compare the sorting texts of
// their store as the program's text comparison does with flags 33 (ignore case,
// and diacritics when digit-aware compare is on); a missing text comes first.
//
// Two ways to the same order: ComparePersons for one comparison (an insertion,
// a search), which reads texts and relation entries as it goes; SorteerPersonen
// for a whole list, which computes every person's keys once (a rank per distinct
// text number of each store used, date sort keys, the generation depths once per
// person) and sorts on the packed keys without a text lookup.

#include "person/PersonenLijstBron.h"
#include "person/PersoonRec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The key codes that decide something.
inline constexpr std::int32_t SleutelTussenvoegsel = 1;
inline constexpr std::int32_t SleutelAchternaam = 2;
inline constexpr std::int32_t SleutelVoornaam = 3;
inline constexpr std::int32_t SleutelRoepnaam = 4;
inline constexpr std::int32_t SleutelGeboren = 5;
inline constexpr std::int32_t SleutelGeboortePlaats = 6;
inline constexpr std::int32_t SleutelOverleden = 8;
inline constexpr std::int32_t SleutelOverlijdensPlaats = 9;
inline constexpr std::int32_t SleutelUitzoeken = 11;
inline constexpr std::int32_t SleutelGeslacht = 12;
inline constexpr std::int32_t SleutelCode = 13;
inline constexpr std::int32_t SleutelGewijzigd = 15;
inline constexpr std::int32_t SleutelNummer = 16;
inline constexpr std::int32_t SleutelGeneratie = 18;
inline constexpr std::int32_t SleutelMatch = 19;

// The default table: surname, then first names.
PersoonSorteerTabel StandaardSorteerTabel();
// True when the table, up to its first 0, holds the key.
bool TabelBevat(const PersoonSorteerTabel& tabel, std::int32_t sleutel);

// -1 when a comes before b, 1 when after, 0 for the same person number.
int ComparePersons(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel, const PERSOON& a,
                   const PERSOON& b);

// Sorts the records into person order (ComparePersons order, ties impossible:
// the person numbers decide last).
void SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<PERSOON_REC*>& records);
// The same for stored records (the person list's own).
void SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<PERSOON*>& personen);
// The same for the records of a load that do not lie one after the other in
// one block (the slots of a map of the person file): personen is in the load's
// order, and lading tells each record's place in it and the record at each
// place, for a kept order (person/BewaardeVolgorde.h), which is taken or made
// as for records in a block.
struct LadingPlaatsen
{
    std::function<std::uint32_t(const PERSOON*)> plaatsVan;
    std::function<PERSOON*(std::uint32_t plaats)> recordOp;
};
void SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<PERSOON*>& personen, const LadingPlaatsen& lading);

// For a long ordering on a worker: told how many more persons were passed
// (about every 1,024 of each of the two passes over the persons, 2n in all);
// false stops the ordering.
using SorteerVoortgang = std::function<bool(std::size_t stappen)>;

// SorteerPersonen on the stored records alone; false when stopped (the order
// is then as it was).
bool SorteerPersonen(const PersonenLijstBron& bron, const PersoonSorteerTabel& tabel,
                     std::vector<const PERSOON*>& personen, const SorteerVoortgang& voortgang);
