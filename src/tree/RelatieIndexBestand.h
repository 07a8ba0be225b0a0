#pragma once
// The relation index file of the tree: an IndexFile<RELATIE_IDX> that also hands
// out a person's entries as a copy taken under the file's lock, so a worker that
// lists relations never walks an array that an edit on the main thread moves.

#include "person/RelatieIdx.h"
#include "store/IndexFile.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class RelatieIndexBestand : public IndexFile<RELATIE_IDX>
{
public:
    using IndexFile<RELATIE_IDX>::IndexFile;

    // Replaces the contents of uit with the person's entries in index order.
    void VanPersoon(std::uint32_t persoon, std::vector<RELATIE_IDX>& uit) const;
    std::vector<RELATIE_IDX> VanPersoon(std::uint32_t persoon) const
    {
        std::vector<RELATIE_IDX> uit;
        VanPersoon(persoon, uit);
        return uit;
    }
    // The entries of several persons under one lock of the index: for each
    // place i the entries of personen[i] in index order are appended to uit,
    // after begin gained the size uit had before them; begin gains the final
    // size last. Person 0 has none. plekken[i] is the position + 1 where the
    // caller found the person's entries to begin: they are read from there
    // while that position still begins them, else (and for 0) the index is
    // searched.
    void VanPersonen(const std::vector<std::uint32_t>& personen, const std::vector<std::uint32_t>& plekken,
                     std::vector<RELATIE_IDX>& uit, std::vector<std::uint32_t>& begin) const;
    // A copy of the stored entry equal to the entry by the full entry order
    // (person, other person, type, sub-kind, relation code), or none.
    std::optional<RELATIE_IDX> ZoekExact(const RELATIE_IDX& entry) const;
    // Whether any entry carries the relation code (a walk over the whole index).
    bool BevatCode(std::uint32_t code) const;
    // One change of the index, written once: the stored entries equal to those of
    // weg (by the full entry order) are taken out, the entries of erbij put in,
    // and the change written as one (objIndexFile::ChangeEntries: one group of
    // journal records or one rewrite), all under the lock; so the file and
    // every reader see both halves of a pair change or neither. False, with
    // memory and file as they were, when refused, out of memory or not written.
    bool Vervang(const std::vector<RELATIE_IDX>& weg, const std::vector<RELATIE_IDX>& erbij);
    // Sets the flag word of the stored entries equal to a and b by the full
    // entry order to a's flag word and writes it as one change (in direct mode
    // one group of journal records); when the write fails the old words are
    // put back. False when refused or not written.
    bool ZetZekerheid(const RELATIE_IDX& a, const RELATIE_IDX& b);
    // Sets the order number of each stored entry equal to one of the entries (by
    // the full entry order) to that entry's order number and writes them as one
    // change (in direct mode one group of journal records); an entry that is
    // not stored is passed over. When the write fails every old number is put
    // back. False when refused or not written.
    bool ZetVolgnummers(const std::vector<RELATIE_IDX>& entries);

    // Hands the whole index in index order to visit(entries, count), as one
    // array copied under the index's lock: for a reader that takes every entry
    // in one pass.
    template <class Visit> void Doorloop(Visit&& visit) const
    {
        std::vector<RELATIE_IDX> alle;
        {
            std::lock_guard lock(Mutex());
            const std::uint32_t n = const_cast<RelatieIndexBestand*>(this)->Count();
            alle.resize(n);
            CopyEntries(0, n, alle.data());
        }
        visit(static_cast<const RELATIE_IDX*>(alle.data()), static_cast<std::uint32_t>(alle.size()));
    }

    // The comparison of two whole entries, for finding and inserting one exact
    // entry (the index's own key comparison looks at the person alone).
    static IndexKeyCompare Volledig();

private:
    // Sets a field that no comparison reads in each stored entry equal to one of
    // the entries (by the full entry order), as one change.
    bool ZetVelden(const std::vector<RELATIE_IDX>& entries, void (*zet)(RELATIE_IDX& opgeslagen, const RELATIE_IDX& e));
    // Position of the first entry of the person, under the lock held by the caller.
    std::uint32_t Eerste(std::uint32_t persoon) const;
    const RELATIE_IDX& Op(std::uint32_t positie) const
    {
        return *static_cast<const RELATIE_IDX*>(EntryPtr(positie));
    }

public:
    // Replaces the contents of uit with the whole index in index order, copied
    // once under the index's lock straight into uit (Doorloop copies twice).
    void KopieerAlle(std::vector<RELATIE_IDX>& uit) const;
};
