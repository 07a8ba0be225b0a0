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
//
// Loading a tree: the tree's list loader reserves a vector of PERSOON for its
// person count, appends every stored record it reads (in any order, no
// ordering per record) and hands the vector to LaadPersonen, which takes it
// over without a copy, indexes it by number, orders it once and shows all
// persons. LaadPersonen and Laad give the same list and the same order as
// Clear, Add of each record, Sort(true) and HerstelVolledigeLijst, under one
// exclusive lock: a reader sees the list before or after, never half loaded.
//
// The list holds the stored records (PERSOON) alone, in blocks that never grow
// past their first capacity (the loaded vector is the first), so a record stays
// where it is while the list holds it; an index by number (a table by the
// number itself for the usual numbers from 1 up, no node per person) finds
// them. What a PERSOON_REC adds to the stored record (kin codes, numbering
// value, relation entry, kinship wording, privacy reason and mark) is kept
// beside it, by number, only for the persons that have any of it: the table
// for them is made when the first person gets one and goes when the last one
// lost them. Every copy handed out is the stored record with those fields, as
// the record was put in or last changed.

#include "person/NummerTabel.h"
#include "person/PersonenLijstBron.h"
#include "person/PersoonRec.h"

#include <cstdint>
#include <memory>
#include <mutex>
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
    // Replaces the whole list by the records (loading a tree; see above). The
    // records are taken over, not copied. A number that comes again is refused
    // as Add refuses it: the first record with the number stays. Afterwards the
    // list of all persons is in person order and the display order holds all
    // persons. Answers how many records were taken.
    std::size_t Laad(std::vector<PERSOON_REC> records);
    // The same for stored records without working fields: the vector becomes
    // the list's first block as it is.
    std::size_t LaadPersonen(std::vector<PERSOON> personen);
    // The indexing of LaadPersonen made beforehand, on any thread and without
    // the list: the records, keeping the first record of each number, with
    // their index by number. LaadGeindexeerd takes it whole (no record moves)
    // and gives the list and order that LaadPersonen gives for those records.
    struct Geindexeerd
    {
        std::vector<PERSOON> blok;
        NummerIndex<PERSOON*, nullptr> perNummer;
        std::vector<PERSOON*> alle;
        std::uint32_t hoogste = 0;
        // Records that stay where they lie (IndexeerInPlaats): kept alive by
        // houder, the record of slot k at basis + k * stap; blok is empty.
        std::shared_ptr<void> houder;
        unsigned char* basis = nullptr;
        std::size_t stap = 0;
        // The place in the load's order of the record in each slot and the slot
        // of each place, made only when some slot holds no record taken (a free
        // slot, a repeated number); else a place is its slot.
        std::vector<std::uint32_t> plaatsVanSlot;
        std::vector<std::uint32_t> slotVanPlaats;
    };
    static Geindexeerd Indexeer(std::vector<PERSOON> personen);
    // The same for records the list does not copy: the slots of a private map
    // of the person file (a change of a record copies its page, never reaching
    // the file), which houder keeps for as long as the list holds them.
    // records are those of the slots in use, in slot order; the slot of each
    // follows from its place (basis + slot * stap, slots slots in all). The
    // list and order are those Indexeer and LaadGeindexeerd give for copies of
    // the same records; a repeated number's record stays in its slot, unlisted.
    static Geindexeerd IndexeerInPlaats(std::shared_ptr<void> houder, unsigned char* basis, std::size_t stap,
                                        std::size_t slots, std::vector<PERSOON*> records);
    std::size_t LaadGeindexeerd(Geindexeerd geladen);
    // True when the loaded records lie where IndexeerInPlaats found them (a
    // map of the person file), not in blocks of the list's own.
    bool InKaart() const;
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
    // The display order becomes the persons of the numbers that the list holds,
    // in person order; others are passed by. One pass over the list of all
    // persons under one lock, no insert per person. Answers how many are shown.
    std::size_t ToonAlleen(std::vector<std::uint32_t> nummers);
    // The display order as it stands, to be put back whole by HerstelWeergave
    // (a person removed meanwhile is left out).
    struct Weergave
    {
        std::vector<std::uint32_t> nummers;
    };
    Weergave BewaarWeergave() const;
    void HerstelWeergave(const Weergave& weergave);

    // The position in the display order of the first entry not before the
    // record; the last position when it comes after all; -1 when empty.
    std::int32_t Pos(const PERSOON_REC& record) const;
    // An unfiltered copy of the person's record, or none.
    std::optional<PERSOON_REC> Find(std::uint32_t nummer) const;
    // A copy with the calling thread's privacy decision applied; a record with
    // number 0 when the number is not in the list.
    PERSOON_REC GetPersoon(std::uint32_t nummer, std::int32_t huidigJaar = 0) const;
    // Copies for scans in blocks, each block under one lock: as Find gives them,
    // or with besluit as GetPersoon gives them (the decision is taken outside
    // the lock). uit holds exactly the copies of the call.
    // The records at the positions [positie, positie + aantal) of the display
    // order, fewer when the order ends before; answers how many.
    std::size_t GetoondBlok(std::uint32_t positie, std::uint32_t aantal, std::vector<PERSOON_REC>& uit,
                            bool besluit) const;
    // The records of the persons with the numbers, in their order; a number not
    // in the list gives a record with number 0.
    void Blok(const std::uint32_t* nummers, std::size_t aantal, std::vector<PERSOON_REC>& uit,
              bool besluit) const;
    // True when the person, as GetPersoon hands it out, is in the display order.
    bool Bevat(std::uint32_t nummer) const;
    // True when a person with the number is in the list of all persons, shown
    // or not; no record is copied.
    bool Bestaat(std::uint32_t nummer) const;
    // Keeps of the numbers those of persons in the list of all persons, in
    // their order, under one lock.
    void HoudBestaande(std::vector<std::uint32_t>& nummers) const;
    // Sorts the list of all persons; then re-sorts a display order that holds
    // a part of the persons, or, with kopie, makes a display order that is empty
    // or holds all persons a copy of the list of all persons.
    void Sort(bool kopie);

    // Changes the record of a person in place, for fields the person order does
    // not read (the numbering value, kin codes); false when the person is absent.
    // The person's number files the record, so it stays what it was.
    template <class F> bool Wijzig(std::uint32_t nummer, F&& wijziging)
    {
        std::unique_lock lock(m_slot);
        PERSOON* const* at = m_perNummer.Zoek(nummer);
        if (at == nullptr) return false;
        PERSOON_REC record;
        Vul(**at, record);
        wijziging(record);
        Neem(**at, nummer, record);
        return true;
    }
    // The same for every person of the list, shown or not.
    template <class F> void WijzigAlle(F&& wijziging)
    {
        std::unique_lock lock(m_slot);
        PERSOON_REC record;
        for (PERSOON* p : m_alle) {
            const std::uint32_t nummer = p->Nummer;
            Vul(*p, record);
            wijziging(record);
            Neem(*p, nummer, record);
        }
    }

private:
    struct Werkvelden;
    class WerkTabel;

    std::size_t OndergrensIn(const std::vector<PERSOON*>& lijst, const PERSOON& persoon) const;
    // The entry for the person's number at its place in the list, or end.
    std::vector<PERSOON*>::iterator Zoek(std::vector<PERSOON*>& lijst, const PERSOON& persoon) const;

    // The record as the list hands it out: the stored record with the
    // person's working fields, or with none.
    void Vul(const PERSOON& persoon, PERSOON_REC& uit) const;
    // Takes back a record handed out by Vul and changed: the stored record
    // under the number it is filed by, the working fields beside it.
    void Neem(PERSOON& persoon, std::uint32_t nummer, const PERSOON_REC& record);
    // Keeps the working fields of the record for the number, or drops those
    // kept when the record has none.
    void BewaarWerk(std::uint32_t nummer, const PERSOON_REC& record);
    // A place for a new record of the list, holding a copy of it.
    PERSOON* Plaats(const PERSOON_REC& record);
    // Gives up the place of a record that left the list.
    void GeefVrij(PERSOON* persoon);
    // Indexes the first block (loading), keeping the first record of each number.
    std::size_t IndexeerGeladen();
    void LeegAlles();
    void SorteerAlles(bool kopie);
    // SorteerAlles(true) of a load whose records lie in the slots of a map.
    void SorteerInPlaats(const Geindexeerd& geladen);

    const PersonenLijstBron& m_bron;
    mutable std::shared_mutex m_slot;
    // Own the records; a block never grows past its capacity.
    std::vector<std::vector<PERSOON>> m_blokken;
    // The map the loaded records lie in when they were not copied (see
    // IndexeerInPlaats); goes with the list's records.
    std::shared_ptr<void> m_kaart;
    std::vector<PERSOON*> m_vrij; // places of removed persons, used again first
    NummerIndex<PERSOON*, nullptr> m_perNummer;
    std::uint32_t m_hoogste = 0; // the highest number in the list, when not empty
    std::vector<PERSOON*> m_alle;
    std::vector<PERSOON*> m_getoond;
    // The working fields of the persons that have any; none while no one has.
    std::unique_ptr<WerkTabel> m_werk;
};
