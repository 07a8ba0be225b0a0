#pragma once
// The birth, death and relation-event records of a tree for a task over many
// persons (a selection run, a search of the tree). Each file is read whole,
// front to back in large blocks, the first time one of its records is asked;
// every answer is the one the tree's own read gives (Stamboom::LeesGeboorte,
// LeesOverlijden, LeesHuwelijk): the same privacy questions, the same index
// entries. A slot the whole read did not reach (stored later, or after a read
// error) is read from the file as the tree reads it.
//
// A reader belongs to one thread and one task: a record changed in between is
// not seen.

#include "store/StoredRecords.h"
#include "tree/StamboomIndexen.h"

#include <cstdint>
#include <vector>

class Stamboom;

class GebeurtenisLezer
{
public:
    explicit GebeurtenisLezer(Stamboom& boom) : m_boom(boom) {}

    void LeesGeboorte(std::uint32_t persoon, GEBOORTE& uit);
    void LeesOverlijden(std::uint32_t persoon, OVERLIJDEN& uit);
    void LeesHuwelijk(std::uint32_t code, HUWELIJK& uit, bool privacy);

    // The slots of a file held in memory.
    template <class Rec> struct Tabel
    {
        bool gelezen = false;
        std::vector<Rec> records;
        std::vector<std::uint8_t> inGebruik;

        // The data file's slots, read whole in blocks the first time. A failed
        // read keeps the slots it visited; the rest are read one by one. Room
        // for every slot the file holds is taken first, so that the read
        // moves no record.
        template <class Data> void Laad(Data& data)
        {
            if (gelezen) return;
            gelezen = true;
            const std::uint32_t slots = data.Count();
            records.reserve(slots);
            inGebruik.reserve(slots);
            static_cast<void>(data.ReadAll([this](const Rec& record, std::uint32_t n, bool bezet) {
                if (n != records.size()) return;
                records.push_back(record);
                inGebruik.push_back(bezet ? 1 : 0);
            }));
        }
    };

private:
    Stamboom& m_boom;
    Tabel<GEBOORTE> m_geboortes;
    Tabel<OVERLIJDEN> m_overlijdens;
    Tabel<HUWELIJK> m_huwelijken;
};

// What Stamboom::LeesHuwelijk hands out of the record h read for the index
// entry: with privacy only what the calling thread may see of the relation.
void HuwelijkNaPrivacy(const Stamboom& boom, const HUWELIJK_IDX& entry, const HUWELIJK& h, HUWELIJK& uit,
                       bool privacy);
