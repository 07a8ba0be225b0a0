#pragma once
// A list of records (a GenericList) that fills on a worker of its own while the
// window is in use: opening a tree of millions of records reads and orders them
// in seconds, and the opening does not wait for that. Two steps:
// - Read: the records in use, into one block. From then on a record is found
//   by its number (Find, Get, HighestNumber, Count): what showing a person
//   needs.
// - Ordered: the list itself, in the list's order. The calls that walk or
//   change the order (operator[], AppendTo, pos, Sort, Insert, remove, Add,
//   Lijst) wait for it.
// The order waits for the program: its keys take more memory than the records
// themselves, and the window opened with the tree need not share the memory or
// the processor with them while it is built and first painted. The fill orders
// once the main thread's event loop first waits for events after the start, or
// at once when a reader needs the order (or no loop runs on the starting
// thread). Found by number, the records are there before that.
// A call waits until its step is done, so no reader sees an unfinished list. A
// fill that was stopped before it ended (the tree switched its files' mode, or
// a repair stopped the workers) is made again on the thread of the first call
// that needs the list. A fill that failed leaves the list empty; the tree
// reports it.
//
// The records a fill read are held in one block, not in a heap block each
// (a million persons' facts took 80 bytes each plus a call of the allocator,
// then 68). The list deletes only what was added to it one by one
// (Clear(true), remove(..., true)); the blocks go with Clear.
//
// The list is changed, as before, on the window thread under the tree's guard
// of that list (FeitenSlot, MateriaalSlot, where it has one); the fill takes no lock of the
// tree, so a reader that holds that lock may wait for it.
//
// The tree's lists of this kind: the facts (Feitenlijst, tree/Feitenlijst.h),
// the material (Materiaallijst) and the sources (Bronnenlijst).

#include "person/FeitBron.h"
#include "platform/StwThread.h"
#include "store/GenericList.h"
#include "store/StoredRecords.h"
#include "tree/BoomLezers.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

class Stamboom;

// Thrown inside a fill that was asked to stop (as the sorts of the facts and of
// the material do); caught by the fill itself.
using LijstVullingGestopt = FeitenSorterenGestopt;

template <class T> class Achtergrondlijst
{
public:
    enum class Staat
    {
        Klaar,       // the list is whole (or was emptied on purpose)
        Bezig,       // a fill reads the records
        Gelezen,     // a fill has the records and orders them
        Onderbroken, // a fill was stopped: the first call that needs it fills it
        Mislukt,     // a fill failed: the list is empty
    };
    // The fill that a stopped one leaves to the first call: Klaar or Mislukt.
    using Vuller = std::function<Staat()>;

    Achtergrondlijst() = default;
    Achtergrondlijst(const Achtergrondlijst&) = delete;
    Achtergrondlijst& operator=(const Achtergrondlijst&) = delete;
    ~Achtergrondlijst() { Stop(); }

    // ---- GenericList's calls; each waits for the step it needs

    std::uint32_t Count() const
    {
        return MetNummers<std::uint32_t>([this] { return static_cast<std::uint32_t>(m_gelezenAantal); },
                                         [this] { return m_lijst.Count(); });
    }
    std::uint32_t HighestNumber() const
    {
        return MetNummers<std::uint32_t>([this] { return m_hoogste; },
                                         [this] { return m_lijst.HighestNumber(); });
    }
    T* Find(std::uint32_t nummer) const
    {
        return MetNummers<T*>([this, nummer] { return ZoekGelezen(nummer); },
                              [this, nummer] { return m_lijst.Find(nummer); });
    }
    T Get(std::uint32_t nummer) const
    {
        if (const T* f = Find(nummer)) return *f;
        if constexpr (std::is_constructible_v<T, std::uint32_t>)
            return T(std::uint32_t{0});
        else
            return T();
    }
    T* operator[](std::uint32_t positie) const { return Lijst()[positie]; }
    void AppendTo(std::vector<T*>& uit) const { Lijst().AppendTo(uit); }
    template <class Less> std::int32_t pos(const T& key, Less less) const { return Lijst().pos(key, less); }
    template <class Less> void Sort(Less less)
    {
        Wacht();
        m_lijst.Sort(less);
    }
    template <class Less> void Insert(T* element, Less less)
    {
        Wacht();
        m_lijst.Insert(element, less);
    }
    void Add(T* element)
    {
        Wacht();
        m_lijst.Add(element);
    }
    // As GenericList's, but a record of a block is left to its block.
    template <class Less> void remove(const T& key, Less less, bool deleteElement)
    {
        Wacht();
        T* const doel = m_lijst.Find(GenericListNumber(key));
        m_lijst.remove(key, less, false);
        if (deleteElement && doel && !UitBlok(doel)) delete doel;
    }
    // Empties the list (a fill on a worker ends first; a stopped one is not
    // made): afterwards it is whole, and empty.
    void Clear(bool deleteElements);
    // The whole list, for code that takes a GenericList.
    const GenericList<T>& Lijst() const
    {
        Wacht();
        return m_lijst;
    }

    // Waits until the list is whole (or its fill failed); a stopped fill is
    // made first, on this thread.
    void Wacht() const;
    Staat Stand() const { return m_staat.load(std::memory_order_acquire); }

    // ---- the fill (the tree's)

    // Starts werk on a worker of its own, entered as a reader of boom: it
    // fills Ongewacht (empty) through Gelezen and answers Klaar or Mislukt,
    // polling the stop it is given (throwing LijstVullingGestopt). bijNood is
    // the fill of the first call after a stop. mislukt runs on the main
    // thread, from its event loop, after a fill failed (this one or one of
    // the first call), unless the list was stopped or emptied since. Callers
    // wait from now on.
    void Start(const Stamboom& boom, std::function<Staat(const std::atomic<bool>& stop)> werk, Vuller bijNood,
               std::function<void()> mislukt);
    // Stops a fill on a worker within a short while and waits for it; what it
    // filled is dropped (Onderbroken). Nothing when none runs.
    void Stop();
    // The records read, from then on found by number while they are ordered;
    // the block belongs to the list from now on. Answers the records' place.
    T* Gelezen(std::vector<T> blok);
    // Keeps a block whose records were added to the list.
    void NeemBlok(std::vector<T> blok) { m_blokken.push_back(std::move(blok)); }
    // The list, for the fill and for code that waited already.
    GenericList<T>& Ongewacht() { return m_lijst; }
    // Waits for a fill on a worker only (a stopped one is left empty).
    void WachtOpWerker() const;
    // The fill, between its steps: waits until the order may be made (see
    // above); throws LijstVullingGestopt when stopped meanwhile.
    void WachtOpOrdenen(const std::atomic<bool>& stop) const;
    // The order may be made from now on.
    void Orden() const;
    // The list was filled by its owner (after a stop or a failure).
    void Heel();

private:
    template <class R, class Gelezen, class Lijst> R MetNummers(Gelezen&& gelezen, Lijst&& lijst) const
    {
        if (Stand() != Staat::Klaar) {
            std::unique_lock slot(m_slot);
            WachtOp(slot, false);
            // Found among the records read while they are ordered, under the
            // lock the fill takes to hand over the list.
            if (m_staat.load() == Staat::Gelezen) return gelezen();
        }
        return lijst();
    }
    // Waits under slot until the state is past Bezig (heel: also past Gelezen);
    // Onderbroken is filled here.
    void WachtOp(std::unique_lock<std::mutex>& slot, bool heel) const;
    void Eind(Staat staat);
    // Under m_slot.
    void OrdenOnder() const;
    void VergeetRust();
    void Ongeldig();
    T* ZoekGelezen(std::uint32_t nummer) const;
    bool UitBlok(const T* f) const;

    GenericList<T> m_lijst;
    std::vector<std::vector<T>> m_blokken;
    // While the records are ordered: the block read, and its positions by
    // number when the block is not in number order already.
    const T* m_gelezenBegin = nullptr;
    std::size_t m_gelezenAantal = 0;
    std::vector<std::uint32_t> m_opNummer;
    std::uint32_t m_hoogste = 0;

    mutable std::mutex m_slot;
    mutable std::condition_variable m_veranderd;
    mutable std::atomic<Staat> m_staat{Staat::Klaar};
    Vuller m_bijNood;
    std::function<void()> m_mislukt;
    // Whether a report of a failure still concerns this list's fill.
    std::shared_ptr<std::atomic<bool>> m_geldig;
    std::atomic<bool> m_stop{false};
    // Whether the fill may order (under m_slot), and the watch on the main
    // thread's event loop that allows it.
    mutable bool m_ordenen = true;
    QMetaObject::Connection m_rust;
    std::unique_ptr<StwThread> m_werker;
    BoomLezers::Inschrijving m_lezer;
};

// The tree's material list, ordered by the material window's sort keys
// (StamboomDiensten::ArchiveSort).
using Materiaallijst = Achtergrondlijst<ARCHIVE>;

// The tree's source list, ordered by the source list's sort keys
// (SorteerBronLijst, tree/BronZoeken.h).
using Bronnenlijst = Achtergrondlijst<BRON>;
