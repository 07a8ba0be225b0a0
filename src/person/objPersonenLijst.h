#pragma once
// Every person of the open tree in memory: the list of all persons, which owns
// one record per person, and the display order, which refers to some or all of
// those records. Both are kept in the person order of the tree's sort table.
//
// Callers never get at a record of the list: GetPersoon hands out a copy with the
// calling thread's privacy decision applied, Find an unfiltered copy. The list is
// changed on the main thread while workers read it: every operation takes the
// list's lock (shared for reading), and the tree's answers (texts, relation
// entries) are read under it, so the tree must not call the list from them.

#include "person/PersonenLijstBron.h"
#include "person/PersoonRec.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

class objPersonenLijst
{
public:
    explicit objPersonenLijst(const PersonenLijstBron& bron);
    ~objPersonenLijst();
    objPersonenLijst(const objPersonenLijst&) = delete;
    objPersonenLijst& operator=(const objPersonenLijst&) = delete;

    // Persons in the list of all persons, and in the display order.
    std::uint32_t Count() const;
    std::uint32_t SortedCount() const;
    // The person number at a position of the display order; a position outside
    // it raises StwError "Onjuiste positie in GenericList[]".
    std::uint32_t SortedAt(std::uint32_t positie) const;
    // The highest person number plus one; 1 for an empty list.
    std::uint32_t NextFreeNumber() const;

    void Clear();
    // Appends to the list of all persons, unsorted (loading; Sort follows). A
    // number already in the list replaces nothing: the record is refused (false).
    bool Add(const PERSOON_REC& record);
    // Inserts into both lists at its place in person order; false (and nothing
    // changed) when the number is already in the list.
    bool AddSorted(const PERSOON_REC& record);
    // Puts a person of the list into the display order when it is not there yet.
    void ToonInLijst(const PERSOON_REC& record);
    // Takes the person out of the display order only.
    void Remove(const PERSOON_REC& record);
    // Takes the person out of both lists; its record goes.
    void RemoveSorted(const PERSOON_REC& record);
    // The display order becomes all persons.
    void HerstelVolledigeLijst();

    // The position in the display order of the first entry not before the
    // record; the last position when it comes after all; -1 when empty.
    std::int32_t Pos(const PERSOON_REC& record) const;
    // An unfiltered copy of the person's record, or none.
    std::optional<PERSOON_REC> Find(std::uint32_t nummer) const;
    // A copy with the calling thread's privacy decision applied; a record with
    // number 0 when the number is not in the list.
    PERSOON_REC GetPersoon(std::uint32_t nummer, std::int32_t huidigJaar = 0) const;
    // True when the person, as GetPersoon hands it out, is in the display order.
    bool Bevat(std::uint32_t nummer) const;
    // Sorts the list of all persons; then re-sorts a display order that holds
    // a part of the persons, or, with kopie, makes a display order that is empty
    // or holds all persons a copy of the list of all persons.
    void Sort(bool kopie);

    // Changes the record of a person in place, for fields the person order does
    // not read (the numbering value, kin codes); false when the person is absent.
    template <class F> bool Wijzig(std::uint32_t nummer, F&& wijziging)
    {
        std::unique_lock lock(m_slot);
        const auto at = m_perNummer.find(nummer);
        if (at == m_perNummer.end()) return false;
        wijziging(*at->second);
        return true;
    }

private:
    int Vergelijk(const PERSOON_REC& a, const PERSOON_REC& b) const;
    std::size_t OndergrensIn(const std::vector<PERSOON_REC*>& lijst, const PERSOON_REC& record) const;
    // The entry for the record's number at its place in the list, or end.
    std::vector<PERSOON_REC*>::iterator Zoek(std::vector<PERSOON_REC*>& lijst, const PERSOON_REC& record) const;

    const PersonenLijstBron& m_bron;
    mutable std::shared_mutex m_slot;
    std::map<std::uint32_t, std::unique_ptr<PERSOON_REC>> m_perNummer; // owns the records
    std::vector<PERSOON_REC*> m_alle;
    std::vector<PERSOON_REC*> m_getoond;
};
