#pragma once
// Bulk repairs of the open tree for the file check and repair
// ("Bestandscontrole en -reparatie", filemaint/Bestandreparatie.h): the same
// decisions as the tree's single operations, with every index and list changed
// once for the whole run instead of once per record.
//
// A record without a number (person 0) is removed with everything stored under
// number 0 by Stamboom::PersoonGegevensVerwijderen itself, which takes such a
// record only when its slot in the person file holds it in use.

#include "store/StoredRecords.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class Stamboom;

namespace StamboomReparatie {

// The relation-event records that occur twice (equal relation codes side by
// side in the relation-event index), as Stamboom::RepareerHuwelijk decides for
// each pair: the record that goes is described in the log ("Het volgende
// relatierecord ...") and its slot deleted. The index is left as it is, read
// where it stands: the positions of the entries whose records went are
// answered in ascending order, for the caller to take out of the index in one
// pass (also after a stop), together with entries of its own.
// Pairs are compared as the index runs: the record that stays meets the next
// one of its code. A pair whose records cannot both be read, or whose slot
// cannot be deleted, removes nothing. stoppen is asked before every entry;
// voortgang gets each index position compared.
struct HuwelijkDubbelPosities
{
    std::uint32_t gevonden = 0;          // pairs of equal codes met
    std::vector<std::uint32_t> posities; // index positions of the records removed
};
HuwelijkDubbelPosities ZoekHuwelijkDubbelen(Stamboom& boom, const std::function<bool()>& stoppen,
                                            const std::function<void(std::uint32_t positie)>& voortgang);

// Rewrites material records found in the material list (by number) into their
// slots, each as Stamboom::MateriaalWijzigen would (the slot is the list's), but
// with the list reordered once for all of them and the persons linked to any of
// them re-evaluated once each. A record whose number is not listed under that
// slot is written into the slot given with it. Stops at the first write that
// fails (gelukt false; the list then holds what the file holds).
struct MateriaalWijziging
{
    std::uint32_t slot = 0; // the slot the record was read from
    ARCHIVE record;
};
struct MateriaalUitkomst
{
    std::uint32_t geschreven = 0;
    bool gelukt = true;
};
MateriaalUitkomst MaterialenWijzigen(Stamboom& boom, const std::vector<MateriaalWijziging>& wijzigingen);

// Takes a material out of the tree: its record is deleted from the material
// data file (its slot stays empty) and then from the material list, as one
// operation; its links are not touched (the caller has removed them). False,
// with the record still in file and list, when the number is not listed or
// the file refused the deletion (logged).
bool MateriaalVerwijderen(Stamboom& boom, std::uint32_t nummer);

} // namespace StamboomReparatie
