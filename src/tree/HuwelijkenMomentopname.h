#pragma once
// A copy of a tree's whole relation-event file, read once in large blocks, for
// a batch of reads over a tree that does not change meanwhile (the online
// queue's large admissions, whose reading threads read the relation events of
// every couple in their documents). While a HuwelijkenMomentopname::Lezen of
// it lives on a thread, Stamboom::LeesHuwelijk of that tree takes the records
// from the copy: no positioned read of the file under its lock, which threads
// reading side by side waited on. A slot answers as the file does (in use,
// deleted); a slot past the copy, or any slot once a member file counted a
// change after the copy was taken (MemberFile::Wijzigingen), is read from the
// file under its lock, since the copy cannot answer for it. A Lezen made inside another one of the same thread takes
// over until it ends.

#include "store/StoredRecords.h"

#include <cstdint>
#include <vector>

class Stamboom;

class HuwelijkenMomentopname
{
public:
    explicit HuwelijkenMomentopname(Stamboom& boom);
    HuwelijkenMomentopname(const HuwelijkenMomentopname&) = delete;
    HuwelijkenMomentopname& operator=(const HuwelijkenMomentopname&) = delete;

    const Stamboom& Boom() const { return *m_boom; }
    std::size_t Aantal() const { return m_records.size(); }
    // Slot n as objDataFile::ReadSlot gives it: LeesOk (record filled) or
    // LeesVerwijderd; -1 (record untouched) when the copy does not answer.
    int Lees(std::uint32_t n, HUWELIJK& record) const;

    // Installs the copy for the reads of this thread while it lives (none: no copy).
    class Lezen
    {
    public:
        explicit Lezen(const HuwelijkenMomentopname* kopie);
        ~Lezen();
        Lezen(const Lezen&) = delete;
        Lezen& operator=(const Lezen&) = delete;

    private:
        const HuwelijkenMomentopname* m_vorige;
    };
    // The copy installed on this thread for the tree, or none.
    static const HuwelijkenMomentopname* Van(const Stamboom& boom);

private:
    const Stamboom* m_boom;
    std::vector<HUWELIJK> m_records;
    std::vector<std::uint8_t> m_inGebruik;
    std::uint64_t m_wijzigingen = 0;
};
