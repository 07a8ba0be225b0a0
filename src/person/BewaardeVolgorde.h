#pragma once
// A kept order for the next whole-list sort of stored records on this thread
// (SorteerPersonen over PERSOON*, as objPersonenLijst::LaadPersonen runs it on
// the records of a load, which lie one after the other): the places of the
// records in that input, in list order, made by an earlier sort of the same
// records under the same settings (the caller proves that; see
// tree/StamboomVolgordes.h). The sort takes it instead of sorting when it
// names each record exactly once; else it sorts as ever and, for records that
// lie one after the other, tells the places in the order it made. Either way
// the offer is used up.

#include <cstdint>
#include <vector>

struct PersoonVolgordeAanbod
{
    const std::vector<std::uint32_t>* Rij = nullptr; // none: sort, only keep what was made
    bool Genomen = false;                             // set by the sort
    std::vector<std::uint32_t> Gemaakt;               // the places in order, when sorted
};

// Offers aanbod to the next sort on this thread (nullptr: no offer); the caller
// keeps it alive until that sort is done or the offer is withdrawn.
void BiedPersoonVolgordeAan(PersoonVolgordeAanbod* aanbod);
