#pragma once
// A copy of a tree's whole relation index, taken once under the index's lock,
// for a batch of reads over a tree that does not change meanwhile (the online
// queue's large admissions, whose reading threads list the relations of every
// person and relative of their documents many times over). While a
// RelatiesMomentopname::Lezen of it lives on a thread,
// RelatieIndexBestand::VanPersoon of that index answers there from the copy:
// no lock taken (threads reading side by side no longer wait on one another),
// one binary search in one array. The answers are those of the index itself,
// entries and order alike. Once any member file counted a change after the
// copy was taken (MemberFile::Wijzigingen) the copy answers nothing more and
// the index is read again, under its lock. A Lezen made inside another one of
// the same thread takes over until it ends.

#include "person/RelatieIdx.h"

#include <cstdint>
#include <vector>

class RelatieIndexBestand;
class Stamboom;

class RelatiesMomentopname
{
public:
    explicit RelatiesMomentopname(const RelatieIndexBestand& index);
    // The copy of the tree's relation index.
    explicit RelatiesMomentopname(const Stamboom& boom);
    RelatiesMomentopname(const RelatiesMomentopname&) = delete;
    RelatiesMomentopname& operator=(const RelatiesMomentopname&) = delete;

    const RelatieIndexBestand& Index() const { return *m_index; }
    std::size_t Aantal() const { return m_entries.size(); }
    // Whether no member file counted a change since the copy was taken.
    bool Geldig() const;
    // Replaces the contents of uit with the person's entries in index order;
    // false, uit untouched, when the copy is no longer valid.
    bool VanPersoon(std::uint32_t persoon, std::vector<RELATIE_IDX>& uit) const;

    // Installs the copy for the reads of this thread while it lives (none: no copy).
    class Lezen
    {
    public:
        explicit Lezen(const RelatiesMomentopname* kopie);
        ~Lezen();
        Lezen(const Lezen&) = delete;
        Lezen& operator=(const Lezen&) = delete;

    private:
        const RelatiesMomentopname* m_vorige;
    };
    // The copy installed on this thread for the index, or none.
    static const RelatiesMomentopname* Van(const RelatieIndexBestand& index);

private:
    const RelatieIndexBestand* m_index;
    std::vector<RELATIE_IDX> m_entries;
    std::uint64_t m_wijzigingen = 0;
};
