#pragma once
// Orders of persons for the group lists and the search of the tree.
//
// The name order decides by seven keys, each only when the ones before are
// equal: surname, prefix and first names (the call name standing in for
// missing first names), compared as the program's text comparison with flags
// 33 compares their sorting texts; the birth date (the baptism date standing
// in); the birth time as a signed number; the death date (the burial date
// standing in); the person number. A whole list is sorted with the keys
// computed once (one rank per distinct text number of each store), single
// comparisons compare the same keys, so both agree.

#include "person/PersonenLijstBron.h"
#include "person/PersoonRec.h"

#include <cstdint>
#include <vector>

class objPersonenLijst;

// The person number of a below that of b (unsigned).
bool PersoonNummerLess(const PERSOON_REC& a, const PERSOON_REC& b);

// a sorts before b in the name order.
bool PersoonNaamLess(const PersonenLijstBron& boom, const PERSOON_REC& a, const PERSOON_REC& b);

// Sorts the persons into the name order: the records stay where they are, the
// pointers are ordered. A stop test, when given, is asked between the steps of
// the work (each store's ranks, blocks of keys, the sort); once it answers true
// the sort ends with the pointers as they were, and false is returned.
bool SorteerOpNaam(const PersonenLijstBron& boom, std::vector<PERSOON_REC*>& personen,
                   bool (*gestopt)(void*) = nullptr, void* argument = nullptr);

// The same over stored records alone (a search keeps no more of the persons
// it found); no stop test.
void SorteerOpNaam(const PersonenLijstBron& boom, std::vector<const PERSOON*>& personen);

// Sorts person numbers into the name order of their records as the list's
// GetPersoon gives them on this thread (a number the list does not hold stands
// for an empty record); each person is read once, in blocks. The stop test and
// the answer as above.
bool SorteerOpNaam(const PersonenLijstBron& boom, const objPersonenLijst& lijst,
                   std::vector<std::uint32_t>& nummers, bool (*gestopt)(void*) = nullptr,
                   void* argument = nullptr);
