#pragma once
// The record files of a tree read whole, for a task that copies once what it
// needs of them and then asks only its copy (the data check's image): each data
// file front to back in large blocks under one lock, the relation index in one
// pass, and look-ups in the event indexes and the fact links, every answer the
// one the file itself gives. It only reads, unfiltered: no privacy question is
// asked here.

#include "person/RelatieIdx.h"
#include "store/StoredRecords.h"
#include "tree/StamboomIndexen.h"

#include <cstdint>
#include <functional>
#include <vector>

class Stamboom;

class BoomRecordLezer
{
public:
    explicit BoomRecordLezer(Stamboom& boom) : m_boom(boom) {}

    // The visit of one slot of a data file: its record, its slot number and
    // whether it is in use. Answering false ends the read there.
    template <class Rec> using Bezoek = std::function<bool(const Rec& record, std::uint32_t slot, bool inGebruik)>;

    // Every slot of the file in slot order, deleted ones too. True when every
    // slot was visited or a visit ended the read (gestopt then tells so);
    // false when the file could not be opened or a read came up short or
    // failed (the slots before it were visited).
    bool LeesPersonen(const Bezoek<PERSOON>& bezoek, bool& gestopt);
    bool LeesHuwelijken(const Bezoek<HUWELIJK>& bezoek, bool& gestopt);
    bool LeesGeboortes(const Bezoek<GEBOORTE>& bezoek, bool& gestopt);
    bool LeesOverlijdens(const Bezoek<OVERLIJDEN>& bezoek, bool& gestopt);
    // The person record of one slot of the person file; false when it is
    // deleted or could not be read.
    bool LeesPersoon(std::uint32_t slot, PERSOON& uit);

    // The whole relation index in index order, handed to bezoek as one array
    // copied under the index's lock.
    void DoorloopRelaties(const std::function<void(const RELATIE_IDX* entries, std::uint32_t aantal)>& bezoek);

    // The index entry of the relation code, of the person's birth record and
    // of the person's death record; an empty entry when the index holds none.
    HUWELIJK_IDX HuwelijkIngang(std::uint32_t code);
    GEBOORTE_IDX GeboorteIngang(std::uint32_t persoon);
    OVERLIJDEN_IDX OverlijdenIngang(std::uint32_t persoon);

    // The numbers of the facts linked to the person, in link order, in feiten
    // (emptied first); false when there is none.
    bool FeitenVan(std::uint32_t persoon, std::vector<std::uint32_t>& feiten);

private:
    Stamboom& m_boom;
};
